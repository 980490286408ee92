// What the start says before the user acts: a language file that is missing, cut short or unreadable is
// said once, in a box naming it; one that is whole but lacks a section says nothing.
#include "ShellFixture.h"
#include "support/OrdinaryUser.h"

#include "shell/MainWindowUi.h"
#include "shell/TZI2020Main.h"

#include "platform/core/Text.h"

#include <QDir>
#include <QFile>

namespace {

using shtest::ShellFixture;

class StartUpLanguageAndBin : public ShellFixture {
protected:
    QString language() const { return file("QYSystem/Language/CN.LNN"); }
    // The shipped language file as the fixture copied it.
    QByteArray shippedLanguage() const
    {
        QFile f(language());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A language file that is missing, cut short or cannot be read (a folder in its place; a file of mode 0600
// of another user, read as the ordinary user "nobody" when the test runs as root, qytest::AsOrdinaryUser):
// the window starts with its built-in texts and the start says so once, in a box naming the file.
TEST_F(StartUpLanguageAndBin, AMissingCutOrUnreadableLanguageFileIsSaidOnceInABoxNamingIt)
{
    const QString language = this->language();
    const QByteArray whole = shippedLanguage();
    enum Kind { Missing, Cut, FolderInPlace, AnotherUsersFile };
    for (const Kind kind : {Missing, Cut, FolderInPlace, AnotherUsersFile}) {
        SCOPED_TRACE(kind);
        window.reset();
        boxes.clear();
        QFile::remove(language);
        ASSERT_TRUE(qytest::handToOrdinaryUser(folder.path()));
        if (kind == Cut || kind == AnotherUsersFile) {
            QFile c(language);
            ASSERT_TRUE(c.open(QIODevice::WriteOnly));
            c.write(kind == Cut ? whole.left(whole.size() / 2 & ~qsizetype(1)) : whole);
            c.close();
            if (kind == AnotherUsersFile) {
                ASSERT_TRUE(qytest::makeUnreadableToTheProgram(language));
            }
        } else if (kind == FolderInPlace) {
            ASSERT_TRUE(QDir().mkpath(language));
        }
        {
            const qytest::AsOrdinaryUser user;
            TZI2020Main& w = open();
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
            if (kind != Cut) {
                EXPECT_EQ(w.ui().TabSetTL->count(), 0); // the lists that only the language file gives
                EXPECT_EQ(w.ui().ComboBoxSSLX->count(), 0);
            }
            w.reportStartProblems();
            w.reportStartProblems();
            window.reset();
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(language))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8("语言文件"))) << boxes[0].text.toStdString();
        if (kind == FolderInPlace || kind == AnotherUsersFile) {
            EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("无法读取语言文件，界面上的部分文字将无法显示")))
                << boxes[0].text.toStdString();
        }
        QDir(language).removeRecursively();
    }
    // The whole file says nothing.
    window.reset();
    boxes.clear();
    QFile::remove(language);
    QFile w(language);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
    w.write(whole);
    w.close();
    open().reportStartProblems();
    EXPECT_TRUE(boxes.isEmpty());
}

// The shipped language file with a section left out, or with its keys only left out.
QByteArray withoutSection(const QByteArray& whole, const QString& section, bool keepHeader)
{
    const QStringList lines = platform::fromUtf16Le(whole).split(QStringLiteral("\r\n"));
    QStringList kept;
    bool inside = false;
    for (const QString& line : lines) {
        if (line.startsWith(u'['))
            inside = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
        if (!inside || (keepHeader && line.startsWith(u'[')))
            kept.append(line);
    }
    return platform::toUtf16LeWithBom(kept.join(QStringLiteral("\r\n")));
}

// A whole language file that lacks a section, or carries a stray byte or a lone surrogate, says nothing:
// the forms keep their own texts for what it lacks, and the rest of the file is used.
TEST_F(StartUpLanguageAndBin, AWholeLanguageFileThatLacksASectionOrHasAStrayByteSaysNothing)
{
    const QString language = this->language();
    const QByteArray whole = shippedLanguage();
    ASSERT_TRUE(whole.endsWith(QByteArray("\r\0\n\0", 4)));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no [UP]", withoutSection(whole, "UP", false)},
        {"no [Label]", withoutSection(whole, "Label", false)},
        {"an empty [XCFA]", withoutSection(whole, "XCFA", true)},
        {"a stray byte", whole + 'x'},
        {"a lone surrogate", whole + platform::toUtf16LeWithBom(QStringLiteral("[Extra]\r\nk=") + QChar(0xDC00) + "\r\n").mid(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        boxes.clear();
        ASSERT_NE(c.bytes, whole);
        QFile w(language);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(w.write(c.bytes), c.bytes.size());
        w.close();
        TZI2020Main& main = open();
        main.reportStartProblems();
        EXPECT_TRUE(boxes.isEmpty()) << (boxes.isEmpty() ? "" : boxes[0].text.toStdString());
        EXPECT_GT(main.ui().TabSetTL->count(), 0);
        EXPECT_GT(main.ui().ComboBoxSSLX->count(), 0);
    }
}

} // namespace
