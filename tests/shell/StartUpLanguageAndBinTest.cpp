// What the start says before the user acts: a language file that is missing or cut short is said once, in
// a box naming it.
#include "ShellFixture.h"

#include "shell/TZI2020Main.h"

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

} // namespace
