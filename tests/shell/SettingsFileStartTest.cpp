// The main window over a settings file it cannot use as it stands: one without any section starts as
// an empty one and is rewritten at the first write; one whose bytes are no text is set aside, named once
// in a box, and the program goes on with a new file; one that cannot be read, cannot be set aside, or is
// read-only stays as it is and the program starts all the same. A stray byte, a lone surrogate or an odd
// character of UTF-16 without its mark sets nothing aside.
#include "ShellFixture.h"
#include "support/OrdinaryUser.h"

#include "shell/MainWindowUi.h"

#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "shell/ApplicationEvents.h"
#include "storage/MainPaths.h"

#include <QComboBox>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shtest {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SettingsFileStart : public ShellFixture {};

TEST_F(SettingsFileStart, AFileWithoutASectionStartsEmptyAndIsRewrittenAtTheFirstWrite)
{
    const QByteArray cases[] = {platform::toUtf16LeWithBom(QStringLiteral("W=300\r\nH=200\r\n")),
                                platform::toUtf16LeWithBom(QStringLiteral("; only a comment")),
                                QByteArray("LeftListW=100\r\n")};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString settings = storage::mainPaths().settingsFile;
        writeAll(settings, bytes);
        TZI2020Main& w = open();
        EXPECT_TRUE(w.startProblems.isEmpty());
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(setting("SET", "VeskVer"), "V21.03");
        EXPECT_EQ(setting("SET", "W"), "<missing>"); // the key outside a section was not kept
        EXPECT_FALSE(QFile::exists(settings + ".damaged"));
        w.reportStartProblems();
        EXPECT_TRUE(boxes.isEmpty());
        window.reset();
    }
}

TEST_F(SettingsFileStart, AFileThatIsNoTextIsSetAsideAndNamedInOneBox)
{
    const QByteArray cases[] = {QByteArray("[SET]\r\nW=300\0\r\n", 15), QByteArray::fromHex("504b03041400000008000000"),
                                QByteArray("[SET]\r\nW=\x80\xFF\r\n"),
                                // UTF-8 of an even length whose only NUL stands at an odd offset.
                                QByteArray("[SET]\r\nW=1200\r\nH=800\r\nL1=ab\0\r\n", 30)};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString settings = storage::mainPaths().settingsFile;
        const QString aside = settings + ".damaged";
        QFile::remove(aside);
        writeAll(settings, bytes);
        boxes.clear();
        TZI2020Main& w = open();
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(readAll(aside), bytes);
        EXPECT_EQ(setting("SET", "VeskVer"), "V21.03"); // a new file
        w.reportStartProblems();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().text.contains(QDir::toNativeSeparators(settings)));
        EXPECT_TRUE(boxes.first().text.contains(QDir::toNativeSeparators(aside)));
        w.reportStartProblems(); // said once
        EXPECT_EQ(boxes.size(), 1);
        window.reset();
    }
}

// A file that cannot be read (a folder in its place; a file of mode 0600 of another user, as a start
// with sudo leaves behind), or that is no text and cannot be set aside (every name beside it taken): the
// start goes on with the defaults, says so once, and nothing of the run is written over the file. As root
// the program runs as the ordinary user "nobody" for the file of another user (qytest::AsOrdinaryUser).
TEST_F(SettingsFileStart, AFileThatCannotBeReadOrSetAsideStartsWithDefaultsSaidOnceAndIsNeverWritten)
{
    const QString settings = storage::mainPaths().settingsFile;
    const QByteArray damaged("[SET]\r\nWindowsMax=77\0\r\n", 23);
    const QByteArray stored = platform::toUtf16LeWithBom(QStringLiteral("[SET]\r\nWindowsMax=7\r\nVeskVer=V21.03\r\n\r\n"));
    enum Kind { FolderInPlace, AnotherUsersFile, NoNameBesideIt };
    for (const Kind kind : {FolderInPlace, AnotherUsersFile, NoNameBesideIt}) {
        SCOPED_TRACE(kind);
        QDir(file("QYSystem/KuData")).removeRecursively(); // a first start each time
        ASSERT_TRUE(QDir().mkpath(file("QYSystem/KuData/BuData")));
        ASSERT_TRUE(qytest::handToOrdinaryUser(folder.path()));
        boxes.clear();
        errors.clear();
        QByteArray expected;
        switch (kind) {
        case FolderInPlace:
            ASSERT_TRUE(QDir().mkpath(settings));
            break;
        case AnotherUsersFile:
            writeAll(settings, stored);
            ASSERT_TRUE(qytest::makeUnreadableToTheProgram(settings));
            expected = stored;
            break;
        case NoNameBesideIt:
            writeAll(settings, damaged);
            for (int n = 1; n <= 100; ++n)
                writeAll(settings + ".damaged" + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)), "taken");
            expected = damaged;
            break;
        }
        {
            const qytest::AsOrdinaryUser user;
            TZI2020Main& w = open();
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
            EXPECT_TRUE(w.ui().WindowsMax->text().endsWith(": 4")) << w.ui().WindowsMax->text().toStdString();
            w.reportStartProblems();
            w.reportStartProblems();
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8("各项设置按默认值使用，更改无法保存"))) << boxes[0].text.toStdString();
            EXPECT_EQ(boxes[0].text.count(QDir::toNativeSeparators(settings)), 1) << boxes[0].text.toStdString();
            w.ui().ToolSetLe->trigger(); // a setting the user changes
            window.reset();
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        }
        EXPECT_EQ(QFileInfo(settings).isDir(), kind == FolderInPlace);
        EXPECT_EQ(readAll(settings), expected);
        QDir(settings).removeRecursively();
        QFile::remove(settings);
    }
}

// A settings file left read-only stays as it is: the version mark that cannot be written is said in the
// start's box and the start goes on; a later write fails with the file's error.
TEST_F(SettingsFileStart, AReadOnlyFileStaysAsItIsAndEachFailedWriteIsSaid)
{
    const QString settings = storage::mainPaths().settingsFile;
    const QByteArray stored = platform::toUtf16LeWithBom(QStringLiteral("[SET]\r\nWindowsMax=7\r\n\r\n"));
    writeAll(settings, stored);
    ASSERT_TRUE(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TZI2020Main& w = open(true);
    EXPECT_TRUE(w.ui().WindowsMax->text().endsWith(": 7")) << w.ui().WindowsMax->text().toStdString();
    // The first library's note to reopen, which the start makes in an empty folder, is such a write too:
    // the same error is said once, and the start goes on to its last step.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(w.ApplicationEvents1->onIdleName(), "StartupIdleHandler");
    w.ApplicationEvents1->clearOnIdle();
    w.reportStartProblems();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text.count(QDir::toNativeSeparators(settings)), 1) << boxes[0].text.toStdString();
    w.ui().ToolSetLe->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.last().contains(QDir::toNativeSeparators(settings))) << errors.last().toStdString();
    EXPECT_EQ(readAll(settings), stored);
    window.reset();
    EXPECT_EQ(readAll(settings), stored);
    EXPECT_FALSE(QFile::permissions(settings) & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// One stray byte, a surrogate without its partner, or in UTF-16 without its mark a character that looks like
// a swapped line break, in one value sets nothing aside: every setting reads as stored, the odd value as it
// stands.
TEST_F(SettingsFileStart, AStrayByteOrAnOddCharacterKeepsEverySetting)
{
    auto text = [](const QString& odd) {
        return platform::toUtf16LeWithBom(QStringLiteral("[SET]\r\nWindowsMax=7\r\nVeskVer=V21.03\r\n\r\n[ComboBoxSStr]\r\n")
                                          + odd + QStringLiteral("=\r\n\r\n"));
    };
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("abc");
    const QString swappedCr = QString(QChar(0x0D00)) + QStringLiteral("abc");
    const QString swappedLf = QStringLiteral("abc") + QChar(0x0A00);
    const struct {
        QByteArray bytes;
        QString item;
    } cases[] = {
        {text(lone) + 'x', lone},
        {text(lone), lone},
        {text(lone).mid(2), lone},
        {text(swappedCr).mid(2), swappedCr},
        {text(swappedLf).mid(2), swappedLf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString settings = storage::mainPaths().settingsFile;
        writeAll(settings, c.bytes);
        boxes.clear();
        TZI2020Main& w = open();
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_FALSE(QFile::exists(settings + ".damaged"));
        EXPECT_TRUE(w.ui().WindowsMax->text().endsWith(": 7")) << w.ui().WindowsMax->text().toStdString();
        ASSERT_EQ(w.ui().ComboBoxSStr->count(), 1);
        EXPECT_EQ(w.ui().ComboBoxSStr->itemText(0), c.item);
        w.reportStartProblems();
        EXPECT_TRUE(boxes.isEmpty());
        window.reset();
    }
}

// However recently the settings and language files were changed (a start right after a run that wrote its
// settings on closing), the start parses each of them once: as many parses as over files a minute old.
TEST_F(SettingsFileStart, TheStartParsesEachFileOnceWhateverItsAge)
{
    const QString settings = storage::mainPaths().settingsFile;
    const QString language = file("QYSystem/Language/CN.LNN");
    const QByteArray languageBytes = readAll(language);
    const QByteArray settingsBytes = platform::toUtf16LeWithBom(
        QStringLiteral("[SET]\r\nWindowsMax=7\r\nVeskVer=V21.03\r\n\r\n[ComboBoxSStr]\r\na=\r\nb=\r\n\r\n"));
    quint64 parses[2] = {0, 0};
    for (const int age : {60, 0}) {
        SCOPED_TRACE(age);
        QDir(file("QYSystem/KuData")).removeRecursively(); // a first start each time
        ASSERT_TRUE(QDir().mkpath(file("QYSystem/KuData/BuData")));
        for (const auto& [path, bytes] : {std::pair{settings, settingsBytes}, std::pair{language, languageBytes}}) {
            writeAll(path, bytes); // a new stamp: not the file the last window parsed
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
        }
        const quint64 before = platform::IniFile::parseCount();
        TZI2020Main& w = open();
        parses[age == 0] = platform::IniFile::parseCount() - before;
        EXPECT_TRUE(w.ui().WindowsMax->text().endsWith(": 7")) << w.ui().WindowsMax->text().toStdString();
        EXPECT_EQ(w.ui().ComboBoxSStr->count(), 2);
        EXPECT_GT(w.ui().TabSetTL->count(), 0);
        window.reset();
    }
    EXPECT_GT(parses[0], 0u);
    EXPECT_EQ(parses[1], parses[0]);
}

} // namespace
} // namespace shtest
