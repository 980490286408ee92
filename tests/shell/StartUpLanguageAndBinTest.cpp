// What the start says and settles before the user acts: a language file that is missing or cut short is
// said once, in a box naming it; bin entries of notes a killed run deleted for good leave the bin.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"
#include "shell/TZI2020Main.h"

#include "platform/tree/VirtualTree.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QDir>
#include <QFile>

namespace {

using shtest::ShellFixture;

class StartUpLanguageAndBin : public ShellFixture {};

TEST_F(StartUpLanguageAndBin, AMissingOrCutLanguageFileIsSaidOnceInABoxNamingIt)
{
    const QString language = file("QYSystem/Language/CN.LNN");
    QFile f(language);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut short" : "missing");
        window.reset();
        boxes.clear();
        QFile::remove(language);
        if (cut) {
            QFile c(language);
            ASSERT_TRUE(c.open(QIODevice::WriteOnly));
            c.write(whole.left(whole.size() / 2 & ~qsizetype(1)));
        }
        TZI2020Main& w = open();
        w.reportStartProblems();
        w.reportStartProblems();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(language))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8("语言文件"))) << boxes[0].text.toStdString();
    }
    // The whole file says nothing.
    window.reset();
    boxes.clear();
    QFile w(language);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    w.write(whole);
    w.close();
    open().reportStartProblems();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StartUpLanguageAndBin, TheStartDropsBinEntriesOfALibraryNoCatalogueHolds)
{
    // A library's deletion killed between the catalogue and the bin: its notes' entries stay in the file.
    storage::initMainPaths(folder.path());
    storage::Catalogue catalogue = storage::Catalogue::empty();
    catalogue.addLibrary(QStringLiteral("100000000000000001"), QStringLiteral("kept"));
    storage::CatalogueFile::save(storage::mainPaths().catalogueFile, catalogue);
    platform::NodeStore bin;
    trees::NoteNodeData& gone = trees::nodeRecord(bin.addChild(nullptr));
    gone.Cap = QStringLiteral("of a deleted library");
    gone.ID = QStringLiteral("300000000000000001");
    gone.XID = QStringLiteral("100000000000000009");
    gone.LX = 100;
    const QString binFile = file("QYSystem/KuData/406813691812123081.KUU");
    trees::SaveTreeFile(bin, binFile);
    TZI2020Main& w = open();
    EXPECT_TRUE(w.ui().TreeHuiShouZhan->store().isEmpty());
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, binFile, false);
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace
