/*
 * Sets up each search page test on a program folder of its own. SetUp points the main paths at
 * that folder and writes empty settings. It also writes a catalogue with one library of two notes
 * and that library's text archive. It then builds a StandInMain, registers it with storage and
 * hooks the page's note locator and error reporter into the located and errors lists. TearDown
 * undoes those hooks, the pump interval, the dialog script and the registration before destroying
 * the window, so every test starts alike. Helpers drive a search through the page's own widgets
 * and read back the rows, the settings bytes and the idle state.
 */
#pragma once
// The search page's test fixture: a stand-in main window with the page's components, a program folder
// with settings and one library, and the notes the page opened and the errors it showed.
#include "support/ProgramFolder.h"
#include "support/WindowShot.h"

#include "platform/core/Component.h"
#include "platform/core/IniFile.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "platform/desktop/ComboBox.h"
#include "platform/tree/VirtualTree.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "search/gui/RememberInCombo.h"
#include "search/gui/SearchHandlers.h"
#include "search/gui/PageSearchSink.h"
#include "search/gui/SearchPage.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"
#include "editor/NoteFindDialog.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "storage/gui/Dialogs.h"
#include "trees/NodeRecord.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// Readable test output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace searchpagetest {

// Identifiers of the one library and its notes written by writeLibraries and put into tree nodes;
// tests build a node's XID as kLib followed by kSep.
inline const QString kLib = QStringLiteral("100000000000000001");
inline const QString kNote1 = QStringLiteral("111111111111111111");
inline const QString kNote2 = QStringLiteral("222222222222222222");
inline const QString kTagNote = QStringLiteral("333333333333333333");
inline const QString kSep = QStringLiteral("[!|3~");


// The main window with the components the search page works with.
class StandInMain : public QMainWindow {
public:
    // Gives each widget the object name the page looks for and stacks them in one column beside
    // the MDI area, which takes the spare width through stretch 1.
    StandInMain()
    {
        setObjectName("ZI2020Main");
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        query = add<platform::ComboBox>(layout, "ComboBoxSStr"); // as the main window's form makes it
        query->setEditable(true);
        scope = add<QComboBox>(layout, "ComboBoxSSFW");
        scope->addItems({"当前笔记库", "当前笔记", "全部笔记库"});
        type = add<QComboBox>(layout, "ComboBoxSSLX");
        type->addItems({"标题", "标题和内容"});
        label = add<QLabel>(layout, "LabelSS");
        label->setText("搜索");
        ok = add<QToolButton>(layout, "ButtonSSok");
        ok->setText("搜索");
        no = add<QToolButton>(layout, "ButtonSSno");
        no->setText("停止");
        results = add<platform::VirtualTree>(layout, "TreeSS");
        tags = add<platform::VirtualTree>(layout, "TreeBQ");
        favourites = add<platform::VirtualTree>(layout, "TreeShouCang");
        tabs = add<QTabBar>(layout, "TabSetTL");
        // Six tabs are added, so the last one has index 5, the index a row click is expected to
        // switch to.
        for (const char* t : {"笔记", "标签", "共享", "回收站", "收藏", "搜索"})
            tabs->addTab(QString::fromUtf8(t));
        // Tests raise this action's tag to signal that the program is closing.
        close = new QAction(this);
        close->setObjectName("EXEClose");
        auto* split = new QWidget(this);
        auto* row = new QHBoxLayout(split);
        row->addWidget(central);
        area = new QMdiArea(split);
        row->addWidget(area, 1);
        setCentralWidget(split);
        resize(320, 640);
    }

    // The new widget has no parent until the layout takes it, and the layout's widget then owns
    // it; the typed pointer is returned so the caller can configure it.
    template <class T>
    T* add(QVBoxLayout* layout, const char* name)
    {
        auto* w = new T;
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }

    // Non-owning pointers; Qt parenting ties every widget to this window, so they live exactly as
    // long as it does.
    QComboBox* query;
    QComboBox* scope;
    QComboBox* type;
    QLabel* label;
    QToolButton* ok;
    QToolButton* no;
    platform::VirtualTree* results;
    platform::VirtualTree* tags;
    platform::VirtualTree* favourites;
    QTabBar* tabs;
    QAction* close;
    QMdiArea* area;
};

// Appends a node under parent, or at top level when parent is null, and fills its note record; LX
// is 1 for every node made here.
inline void addNode(platform::VirtualTree* tree, const QString& cap, const QString& id, const QString& xid,
             platform::TreeNode* parent = nullptr)
{
    platform::TreeNode* node = tree->store().addChild(parent);
    trees::NoteNodeData& r = trees::nodeRecord(node);
    r.Cap = cap;
    r.ID = id;
    r.XID = xid;
    r.LX = 1;
}

class SearchPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body before any path or file is set up.
        ASSERT_TRUE(program.valid());
        // Must come before writeSettings and writeLibraries, which both write through
        // storage::mainPaths().
        storage::initMainPaths(program.path());
        writeSettings({});
        writeLibraries();
        main = std::make_unique<StandInMain>();
        storage::setZI2020Main(main.get());
        // Each note the page opens is recorded as library/note, e.g. kLib + "/" + kNote2.
        search::SearchPage::setNoteLocator([this](const QString& lib, const QString& note) {
            located.append(lib + "/" + note);
        });
        search::SearchPage::setErrorReporter([this](const QString& message) { errors.append(message); });
    }

    void TearDown() override
    {
        // The hooks are static on SearchPage and capture this, so they must be cleared before the
        // fixture is gone.
        search::SearchPage::setNoteLocator({});
        search::SearchPage::setErrorReporter({});
        search::PageSearchSink::setPumpInterval(-1);
        storage::setDialogScript({});
        storage::setZI2020Main(nullptr);
        // Destroyed last, after storage no longer refers to it.
        main.reset();
    }

    // Splits each string at its first '=': "a=b" stores key a with value b, and a string without
    // '=' becomes a key with an empty value. Passing no sections saves a file with no entries.
    void writeSettings(const QList<QPair<QString, QStringList>>& sections)
    {
        platform::IniFile ini;
        for (const auto& [section, keys] : sections)
            for (const QString& key : keys) {
                const int eq = key.indexOf('=');
                ini.writeString(section, eq < 0 ? key : key.left(eq), eq < 0 ? QString() : key.mid(eq + 1));
            }
        ASSERT_TRUE(ini.save(storage::mainPaths().settingsFile));
    }

    // Empty if the file cannot be opened; tests compare these bytes to prove that nothing was
    // written.
    QByteArray settingsBytes() const
    {
        QFile f(storage::mainPaths().settingsFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The library lists Abc 会议 as kNote1 and 周报 as kNote2, while the archive indexes text "abc
    // text" only for kNote2. A title-and-content search for abc therefore finds kNote1 by title
    // and kNote2 by text.
    void writeLibraries()
    {
        storage::Catalogue catalogue = storage::Catalogue::empty();
        catalogue.addLibrary(kLib, "工作");
        catalogue.storeSlice(kLib, storage::LibraryIndexLine::build("Abc 会议", kNote1, 1, 0)
                                       + storage::LibraryIndexLine::build("周报", kNote2, 1, 0));
        storage::CatalogueFile::save(storage::mainPaths().catalogueFile, catalogue);
        search::TextArchive archive;
        archive.indexLines = {search::TextIndexLine::make(kNote2, 1, 10)};
        archive.bundle = "abc text\r\n";
        QString error;
        ASSERT_TRUE(archive.save(search::TextArchive::path(storage::mainPaths().backupDir, kLib), &error))
            << error.toStdString();
    }

    // Each row reads as the part of ModifyTime before the first '|', a space and the caption, e.g.
    // "TreeBQ tag ABC".
    QStringList rows() const
    {
        QStringList out;
        for (platform::TreeNode* node : main->results->store().nodes()) {
            const trees::NoteNodeData* r = trees::findRecord(node);
            out.append(r->ModifyTime.section('|', 0, 0) + " " + r->Cap);
        }
        return out;
    }

    // Sets the type before the text, then clicks OK, so the rows are complete when this returns.
    void search(const QString& text, int type = 0)
    {
        main->type->setCurrentIndex(type);
        main->query->setEditText(text);
        QTest::mouseClick(main->ok, Qt::LeftButton);
    }

    // Idle means OK and the type list enabled and Stop disabled; the scope list stays disabled
    // even when idle.
    void expectIdle() const
    {
        EXPECT_TRUE(main->ok->isEnabled());
        EXPECT_FALSE(main->no->isEnabled());
        EXPECT_TRUE(main->type->isEnabled());
        EXPECT_FALSE(main->scope->isEnabled());
    }

    qytest::ProgramFolder program;
    std::unique_ptr<StandInMain> main;
    QStringList located;
    QStringList errors;
};

} // namespace searchpagetest
