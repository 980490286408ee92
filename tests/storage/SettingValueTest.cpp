// The settings file and the language file through SettingValue: the file format, the ops and their results.
#include "StorageFixture.h"
#include "support/OrdinaryUser.h"
#include "platform/core/Text.h"
#include "storage/LanguageFileCheck.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace storage;
using qytest::StorageFixture;

namespace {

QByteArray utf16(const QString& text) { return platform::toUtf16LeWithBom(text); }

class SettingValueTest : public StorageFixture {
protected:
    QString settingsText() const { return platform::fromUtf16Le(readAll(paths().settingsFile)); }
    void writeLanguage(const QString& text) { ASSERT_TRUE(writeAll(paths().languageFile, utf16(text))); }
};

} // namespace

TEST_F(SettingValueTest, FirstVersionMarkIsByteExact)
{
    SettingValue('w', "SET", "VeskVer", "V21.03");
    const QByteArray expected = QByteArray::fromHex(
        "fffe5b005300450054005d000d000a005600650073006b005600650072003d005600320031002e00300033000d000a000d000a00");
    EXPECT_EQ(readAll(paths().settingsFile), expected);
    EXPECT_EQ(readAll(paths().settingsFile).size(), 52);
}

TEST_F(SettingValueTest, ReadGivesValueOrDefault)
{
    ASSERT_TRUE(writeAll(paths().settingsFile, utf16("[SET]\r\nW=1200\r\nH=\r\n")));
    EXPECT_EQ(SettingValue('r', "SET", "W", "800"), "1200");
    EXPECT_EQ(SettingValue('r', "SET", "H", "600"), "600");       // empty value counts as missing
    EXPECT_EQ(SettingValue('r', "SET", "LeftListW", "234"), "234"); // missing key
    EXPECT_EQ(SettingValue('r', "set", "w", "800"), "1200");       // names without letter case
    EXPECT_EQ(readSettingInt(settings::W, 5), 1200);
    EXPECT_EQ(readSettingInt(settings::H, 5), 5);
}

TEST_F(SettingValueTest, MissingSettingsFileGivesDefaultsAndNoFile)
{
    EXPECT_EQ(SettingValue('r', "SET", "W", "800"), "800");
    EXPECT_EQ(SettingValue('L', "SET", "", ""), "");
    EXPECT_FALSE(QFile::exists(paths().settingsFile)); // reading never writes
}

TEST_F(SettingValueTest, ListGivesKeyNamesWithLineBreaks)
{
    ASSERT_TRUE(writeAll(paths().settingsFile, utf16("[S]\r\na=1\r\nb=\r\n\r\n[Empty]\r\n")));
    EXPECT_EQ(SettingValue('L', "S", "", ""), "a\r\nb\r\n");
    EXPECT_EQ(SettingValue('L', "Empty", "", ""), "");
    EXPECT_EQ(SettingValue('L', "Nope", "", ""), "");
}

TEST_F(SettingValueTest, DeleteOfMissingKeyStillRewritesTheFile)
{
    // Written by another editor: comments, blanks around "=", no mark. The rewrite drops what it ignores.
    const QByteArray noMark = utf16("; comment\r\n[SET]\r\n  W = 1200 \r\n").mid(2);
    ASSERT_TRUE(writeAll(paths().settingsFile, noMark));
    EXPECT_EQ(SettingValue('r', "SET", "W", ""), "1200"); // read without the mark
    EXPECT_EQ(SettingValue('d', "SET", "Missing", ""), "");
    EXPECT_EQ(readAll(paths().settingsFile), utf16("[SET]\r\nW=1200\r\n\r\n"));
}

TEST_F(SettingValueTest, EraseThenWriteKeepsWriteOrder)
{
    ASSERT_TRUE(writeAll(paths().settingsFile, utf16("[ComboBoxSStr]\r\nold=\r\n\r\n[SET]\r\nW=1\r\n\r\n")));
    SettingValue('e', "ComboBoxSStr", "", "");
    for (const char* item : {"third", "second", "first"})
        SettingValue('w', "ComboBoxSStr", item, "");
    EXPECT_EQ(SettingValue('L', "ComboBoxSStr", "", ""), "third\r\nsecond\r\nfirst\r\n");
    EXPECT_EQ(settingsText(), "[SET]\r\nW=1\r\n\r\n[ComboBoxSStr]\r\nthird=\r\nsecond=\r\nfirst=\r\n\r\n");
}

TEST_F(SettingValueTest, KeysDifferingInCaseAreOneKey)
{
    SettingValue('w', "SET", "W", "1");
    SettingValue('w', "set", "w", "2");
    EXPECT_EQ(settingsText(), "[SET]\r\nW=2\r\n\r\n");
}

TEST_F(SettingValueTest, EveryOpWithTheValueLWorksOnTheLanguageFile)
{
    writeLanguage("[CAP]\r\nKuDel=delete?\r\nEmpty=\r\n\r\n[TabTool]\r\nA=\r\nB=\r\n");
    EXPECT_EQ(SettingValue('r', "CAP", "KuDel", "L"), "delete?");
    EXPECT_EQ(SettingValue('r', "CAP", "Missing", "L"), ""); // not "L"
    EXPECT_EQ(SettingValue('r', "CAP", "Empty", "L"), "");
    EXPECT_EQ(SettingValue('L', "TabTool", "", "L"), "A\r\nB\r\n");
    EXPECT_EQ(languageText(lang::KuDel), "delete?");
    EXPECT_EQ(languageKeyNames("TabTool"), QStringList({"A", "B"}));

    // The text "L" never reaches the settings file: a write of it goes to the language file, and so do
    // 'd' and 'e' given it.
    SettingValue('w', "SET", "Mode", "L");
    SettingValue('d', "CAP", "Empty", "L");
    SettingValue('e', "TabTool", "", "L");
    EXPECT_FALSE(QFile::exists(paths().settingsFile));
    EXPECT_EQ(platform::fromUtf16Le(readAll(paths().languageFile)), "[CAP]\r\nKuDel=delete?\r\n\r\n[SET]\r\nMode=L\r\n\r\n");
    EXPECT_EQ(readAll(paths().languageFile).left(2), "\xFF\xFE");
    EXPECT_EQ(readSetting({"SET", "Mode"}, "x"), "x");
}

// A language file that exists but cannot be read gives no texts, as a missing one; the start's check
// names it.
TEST_F(SettingValueTest, ALanguageFileThatCannotBeReadGivesNoTextsAndIsNamedByTheCheck)
{
    QDir().mkpath(paths().languageFile);
    EXPECT_EQ(SettingValue('r', "CAP", "KuDel", "L"), "");
    EXPECT_EQ(languageText(lang::KuDel), "");
    EXPECT_TRUE(languageKeyNames("TabTool").isEmpty());
    EXPECT_TRUE(loadLanguageFile().sectionNames().isEmpty());
    const QString problem = languageFileProblem();
    EXPECT_TRUE(problem.startsWith(QString::fromUtf8("无法读取语言文件，界面上的部分文字将无法显示"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(paths().languageFile))) << problem.toStdString();
    EXPECT_TRUE(QFileInfo(paths().languageFile).isDir());
}

TEST_F(SettingValueTest, UnwritableSettingsFileRaises)
{
    // A program folder without its data folders: the settings file cannot be created.
    storage::initMainPaths(folder.file("elsewhere"));
    EXPECT_THROW(SettingValue('w', "SET", "W", "2"), FileError);
    EXPECT_FALSE(QFile::exists(paths().settingsFile));
}

// A read-only file (the mode says so, also to a superuser) is never replaced: a write raises and the file
// stays as it was; writable again, it is written.
TEST_F(SettingValueTest, AReadOnlySettingsFileRaisesAtAWriteAndStaysAsItIs)
{
    const QByteArray before = utf16("[SET]\r\nW=1200\r\n\r\n");
    ASSERT_TRUE(writeAll(paths().settingsFile, before));
    ASSERT_TRUE(QFile::setPermissions(paths().settingsFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(SettingValue('r', "SET", "W", "640"), "1200");
    for (const QChar op : {u'w', u'd', u'e'})
        EXPECT_THROW(SettingValue(op, "SET", "W", "2"), FileError);
    EXPECT_EQ(readAll(paths().settingsFile), before);
    ASSERT_TRUE(QFile::setPermissions(paths().settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    SettingValue('w', "SET", "W", "2");
    EXPECT_EQ(readAll(paths().settingsFile), utf16("[SET]\r\nW=2\r\n\r\n"));
}

TEST_F(SettingValueTest, UnreadableSettingsFileIsAnErrorNotMissing)
{
    QDir().mkpath(paths().settingsFile); // something is there that cannot be read as a file
    EXPECT_THROW(SettingValue('r', "SET", "W", "800"), FileError);
    EXPECT_THROW(SettingValue('w', "SET", "W", "800"), FileError);
    EXPECT_TRUE(QFileInfo(paths().settingsFile).isDir()); // nothing was written over it
}

// At start, a settings file that exists but cannot be read (a folder in its place; a file of mode 0600
// of another user, as a start with sudo leaves behind) is named once with the defaults said; the run's
// reads give the defaults and its writes leave the file alone without raising, until it can be read.
TEST_F(SettingValueTest, AFileThatCannotBeReadAtStartGivesTheDefaultsAndHoldsEveryWrite)
{
    const QByteArray stored = utf16("[SET]\r\nW=1200\r\n\r\n");
    for (const bool folderInPlace : {true, false}) {
        SCOPED_TRACE(folderInPlace ? "a folder in its place" : "another user's file");
        QDir(paths().settingsFile).removeRecursively();
        QFile::remove(paths().settingsFile);
        ASSERT_TRUE(qytest::handToOrdinaryUser(folder.path()));
        if (folderInPlace) {
            ASSERT_TRUE(QDir().mkpath(paths().settingsFile));
        } else {
            ASSERT_TRUE(writeAll(paths().settingsFile, stored));
            ASSERT_TRUE(qytest::makeUnreadableToTheProgram(paths().settingsFile));
        }
        const qytest::AsOrdinaryUser user;
        const QString notice = setAsideUnreadableSettingsFile();
        EXPECT_TRUE(notice.contains(QString::fromUtf8("各项设置按默认值使用，更改无法保存"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(paths().settingsFile))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QString::fromUtf8(folderInPlace ? "不是普通文件" : "没有访问权限"))) << notice.toStdString();
        EXPECT_EQ(SettingValue('r', "SET", "W", "640"), "640");
        EXPECT_EQ(readSetting(settings::W, "640"), "640");
        EXPECT_TRUE(loadSettingsFile().sectionNames().isEmpty());
        for (const QChar op : {u'w', u'd', u'e'})
            EXPECT_NO_THROW(SettingValue(op, "SET", "VeskVer", "V21.03"));
        EXPECT_NO_THROW(saveSettingsFile(platform::IniFile()));
        EXPECT_FALSE(QFile::exists(paths().settingsFile + ".damaged"));
        EXPECT_EQ(QFileInfo(paths().settingsFile).isDir(), folderInPlace);
    }
    EXPECT_EQ(readAll(paths().settingsFile), stored);
    // Readable again meanwhile: written again.
    ASSERT_TRUE(QFile::setPermissions(paths().settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ReadOther | QFileDevice::WriteOther));
    const qytest::AsOrdinaryUser user;
    EXPECT_EQ(readSetting(settings::W), "1200");
    SettingValue('w', "SET", "H", "800");
    EXPECT_EQ(settingsText(), "[SET]\r\nW=1200\r\nH=800\r\n\r\n");
}

TEST_F(SettingValueTest, OtherOpsDoNothing)
{
    EXPECT_EQ(SettingValue('x', "SET", "W", "1"), "");
    EXPECT_FALSE(QFile::exists(paths().settingsFile));
}

TEST_F(SettingValueTest, AWriteTheFileWouldReadOtherwiseIsRefusedBeforeTheFileIsTouched)
{
    SettingValue('w', "SET", "WindowsMax", "4");
    SettingValue('w', "ComboBoxFind", "kept", "");
    const QByteArray before = readAll(paths().settingsFile);
    const QChar nul(u'\0');
    const struct {
        QString section;
        QString key;
        QString value;
    } refused[] = {
        {"ComboBoxFind", "x\r\n[SET]\r\nWindowsMax", ""},
        {"ComboBoxFind", "a=b", ""},
        {"ComboBoxFind", ";a", ""},
        {"ComboBoxFind", "[a", "b]"},
        {"SET", "L1", "lib\nnote"},
        {"SET", "W", " 1"},
        {"ComboBoxFind", QStringLiteral("pasted") + nul + "query", ""},
        {"TxtFontSet", "FontName", QStringLiteral("宋体") + nul},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.key.toStdString());
        EXPECT_THROW(SettingValue('w', r.section, r.key, r.value), RefusedValueError);
        EXPECT_EQ(readAll(paths().settingsFile), before);
    }
    EXPECT_EQ(readSettingInt(settings::WindowsMax, 0), 4);
}

TEST_F(SettingValueTest, AUtf8SettingsFileKeepsEveryKeyAtTheNextWrite)
{
    // Edited by hand and saved as UTF-8: a note's read-only flag among the keys.
    ASSERT_TRUE(writeAll(paths().settingsFile, "[SET]\r\nW=1200\r\nVeskVer=V21.03\r\n[EditIS]\r\n"
                                               "414243202604040004=0\r\n[ComboBoxSStr]\r\n\xE7\xAC\x94\xE8\xAE\xB0=\r\n"));
    EXPECT_EQ(SettingValue('r', "EditIS", "414243202604040004", "1"), "0");
    SettingValue('w', "SET", "H", "800");
    EXPECT_EQ(settingsText(), QString::fromUtf8("[SET]\r\nW=1200\r\nVeskVer=V21.03\r\nH=800\r\n\r\n[EditIS]\r\n"
                                                "414243202604040004=0\r\n\r\n[ComboBoxSStr]\r\n笔记=\r\n\r\n"));
    EXPECT_TRUE(readAll(paths().settingsFile).startsWith("\xFF\xFE"));
}

TEST_F(SettingValueTest, AFileWithoutASectionIsRewrittenFromWhatWasReadAtTheNextWrite)
{
    const QByteArray cases[] = {utf16("W=1200\r\n414243202604040004=0\r\n"), utf16("; [SET]\r\n;W=1200\r\n"),
                                QByteArray("W=1200\r\n"), utf16("; a lone comment")};
    for (const QByteArray& bytes : cases) {
        ASSERT_TRUE(writeAll(paths().settingsFile, bytes));
        EXPECT_EQ(SettingValue('r', "SET", "W", "640"), "640");
        EXPECT_EQ(SettingValue('L', "SET", "", ""), "");
        EXPECT_EQ(setAsideUnreadableSettingsFile(), ""); // understood: nothing to set aside
        SettingValue('w', "SET", "VeskVer", "V21.03");
        EXPECT_EQ(readAll(paths().settingsFile), utf16("[SET]\r\nVeskVer=V21.03\r\n\r\n"));
        ASSERT_TRUE(writeAll(paths().settingsFile, bytes));
        SettingValue('d', "SET", "H", "");
        EXPECT_EQ(readAll(paths().settingsFile), utf16(""));
    }
}

TEST_F(SettingValueTest, AFileThatIsNoTextIsSetAsideOnceAndANewOneFollows)
{
    const QByteArray cases[] = {QByteArray("[SET]\r\nW=1\0\r\n", 13), QByteArray::fromHex("504b0304140000000800"),
                                QByteArray("[SET]\r\nW=\x80\xFF\r\n")};
    for (const QByteArray& bytes : cases) {
        const QString aside = paths().settingsFile + ".damaged";
        QFile::remove(aside);
        ASSERT_TRUE(writeAll(paths().settingsFile, bytes));
        EXPECT_EQ(SettingValue('r', "SET", "W", "640"), "640");
        EXPECT_THROW(SettingValue('w', "SET", "H", "800"), FileError); // never written over
        const QString notice = setAsideUnreadableSettingsFile();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(paths().settingsFile))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(aside))) << notice.toStdString();
        EXPECT_EQ(readAll(aside), bytes);
        EXPECT_FALSE(QFile::exists(paths().settingsFile));
        EXPECT_EQ(setAsideUnreadableSettingsFile(), ""); // said once
        SettingValue('w', "SET", "VeskVer", "V21.03");
        EXPECT_EQ(readAll(paths().settingsFile), utf16("[SET]\r\nVeskVer=V21.03\r\n\r\n"));
    }
    // A second damaged file takes the next free name.
    ASSERT_TRUE(writeAll(paths().settingsFile, cases[0]));
    EXPECT_TRUE(setAsideUnreadableSettingsFile().contains(QDir::toNativeSeparators(paths().settingsFile + ".damaged-2")));
    EXPECT_EQ(readAll(paths().settingsFile + ".damaged-2"), cases[0]);
}

// A file that is no text and cannot be set aside (every name beside it taken) stays: the notice says the
// settings are the defaults and changes are not saved, and every write of the run then leaves the file
// alone without raising, until the file is a readable one again.
TEST_F(SettingValueTest, AFileThatCannotBeSetAsideHoldsEveryWriteWithoutAWord)
{
    const QByteArray damaged("[SET]\r\nW=1\0\r\n", 13);
    ASSERT_TRUE(writeAll(paths().settingsFile, damaged));
    for (int n = 1; n <= 100; ++n)
        ASSERT_TRUE(writeAll(paths().settingsFile + ".damaged" + (n == 1 ? QString() : QString("-%1").arg(n)), "taken"));
    const QString notice = setAsideUnreadableSettingsFile();
    EXPECT_TRUE(notice.contains(QString::fromUtf8("各项设置按默认值使用，更改无法保存"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(paths().settingsFile))) << notice.toStdString();
    EXPECT_EQ(SettingValue('r', "SET", "W", "640"), "640");
    for (const QChar op : {u'w', u'd', u'e'})
        EXPECT_NO_THROW(SettingValue(op, "SET", "VeskVer", "V21.03"));
    platform::IniFile edited = loadSettingsFile();
    edited.writeString("ComboBoxSStr", "abc", "");
    EXPECT_NO_THROW(saveSettingsFile(edited));
    EXPECT_EQ(readAll(paths().settingsFile), damaged);

    // Mended by hand meanwhile: written again.
    ASSERT_TRUE(writeAll(paths().settingsFile, utf16("[SET]\r\nW=1200\r\n")));
    SettingValue('w', "SET", "H", "800");
    EXPECT_EQ(readAll(paths().settingsFile), utf16("[SET]\r\nW=1200\r\nH=800\r\n\r\n"));
}

// The start's accesses to an unchanged settings file (the check for a damaged file, then the readers)
// parse it once, however recently it was changed: also right after a run that wrote it had closed.
TEST_F(SettingValueTest, TheStartsAccessesToAnUnchangedFileParseItOnce)
{
    for (const int age : {60, 0}) {
        SCOPED_TRACE(age);
        ASSERT_TRUE(writeAll(paths().settingsFile, utf16(QString("[SET]\r\nW=%1\r\nVeskVer=V21.03\r\n").arg(1200 + age))));
        QFile file(paths().settingsFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
        file.close();
        const quint64 before = platform::IniFile::parseCount();
        EXPECT_EQ(setAsideUnreadableSettingsFile(), "");
        for (int access = 0; access < 7; ++access) {
            EXPECT_EQ(loadSettingsFile().readString("SET", "W"), QString::number(1200 + age));
            EXPECT_EQ(readSetting(settings::VeskVer), "V21.03");
        }
        EXPECT_EQ(platform::IniFile::parseCount() - before, 1u);
    }
}

TEST_F(SettingValueTest, ChangesByAnotherProgramAreSeenAtTheNextAccess)
{
    SettingValue('w', "SET", "W", "1200");
    EXPECT_EQ(readSetting(settings::W), "1200");

    // Replaced by a new file, then rewritten in place with the same size.
    const QString other = paths().settingsFile + ".other";
    ASSERT_TRUE(writeAll(other, utf16("[SET]\r\nW=1300\r\n")));
    ASSERT_TRUE(platform::moveReplace(other, paths().settingsFile));
    EXPECT_EQ(readSetting(settings::W), "1300");
    ASSERT_TRUE(writeAll(paths().settingsFile, utf16("[SET]\r\nW=1400\r\n")));
    EXPECT_EQ(readSetting(settings::W), "1400");

    // Removed: defaults again.
    ASSERT_TRUE(QFile::remove(paths().settingsFile));
    EXPECT_EQ(readSetting(settings::W, "640"), "640");

    // The program's own writes are seen without another program in between.
    SettingValue('w', "SET", "W", "1500");
    SettingValue('w', "SET", "H", "900");
    EXPECT_EQ(readSetting(settings::W), "1500");
    EXPECT_EQ(settingsText(), "[SET]\r\nW=1500\r\nH=900\r\n\r\n");
}

TEST_F(SettingValueTest, AUtf16BigEndianFileKeepsEveryKeyAtTheNextWrite)
{
    const QString text = QStringLiteral("[SET]\r\nW=1200\r\n[EditIS]\r\n414243202604040004=0\r\n");
    QByteArray bigEndian("\xFE\xFF");
    for (const QChar c : text)
        bigEndian += char(c.unicode() >> 8), bigEndian += char(c.unicode() & 0xFF);
    ASSERT_TRUE(writeAll(paths().settingsFile, bigEndian));
    EXPECT_EQ(SettingValue('r', "EditIS", "414243202604040004", "1"), "0");
    SettingValue('w', "SET", "H", "800");
    EXPECT_EQ(settingsText(), "[SET]\r\nW=1200\r\nH=800\r\n\r\n[EditIS]\r\n414243202604040004=0\r\n\r\n");
}

TEST_F(SettingValueTest, AFileThatDecodesToNulCharactersIsNeverRewritten)
{
    // UTF-16 big-endian without its mark: read by the ANSI rule it has a NUL before every letter.
    const QByteArray bytes = QByteArray::fromHex("005b005300450054005d000d000a0057003d0031000d000a");
    ASSERT_TRUE(writeAll(paths().settingsFile, bytes));
    EXPECT_EQ(SettingValue('r', "SET", "W", "640"), "640");
    EXPECT_THROW(SettingValue('w', "SET", "H", "800"), FileError);
    EXPECT_EQ(readAll(paths().settingsFile), bytes);
}

namespace {

// A file system whose time stamps count whole seconds (ext2 with small inodes), mounted for one test.
// Needs mkfs.ext2 and the right to mount a loop device; empty path() when either is missing.
class CoarseStampFolder {
public:
    CoarseStampFolder()
    {
        if (!m_dir.isValid())
            return;
        const QString image = m_dir.filePath("fs.img");
        m_mount = m_dir.filePath("mnt");
        QDir().mkpath(m_mount);
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(8 << 20))
            return;
        f.close();
        if (run("mkfs.ext2", {"-q", "-F", "-I", "128", image}) && run("mount", {"-o", "loop", image, m_mount}))
            m_mounted = true;
    }
    ~CoarseStampFolder()
    {
        if (m_mounted)
            run("umount", {m_mount});
    }
    QString path() const { return m_mounted ? m_mount : QString(); }

private:
    static bool run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    QString m_mount;
    bool m_mounted = false;
};

} // namespace

// Another program's edit in place, in the second of the program's own write or of its read of the file,
// keeps every time stamp and the size: it is seen all the same.
TEST_F(SettingValueTest, AnEditInTheSecondOfTheProgramsOwnWriteOrReadIsSeen)
{
    const CoarseStampFolder coarse;
    if (coarse.path().isEmpty())
        GTEST_SKIP() << "no file system with whole-second time stamps could be mounted";
    QDir().mkpath(coarse.path() + "/QYSystem/Language");
    platform::setProgramDir(coarse.path());
    storage::initMainPaths(coarse.path());
    const QString file = paths().settingsFile;
    ASSERT_TRUE(file.startsWith(coarse.path()));

    for (const bool ownWrite : {true, false}) {
        SCOPED_TRACE(ownWrite ? "after the program's write" : "after the program's read");
        bool sameSecond = false;
        for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
            if (ownWrite) {
                SettingValue('w', "SET", "W", "1500");
            } else {
                ASSERT_TRUE(writeAll(file, utf16("[SET]\r\nW=1500\r\n\r\n")));
                ASSERT_EQ(readSetting(settings::W), "1500");
            }
            const QFileInfo before(file);
            // Another program rewrites the file in place: the same size, the same second.
            QFile other(file);
            ASSERT_TRUE(other.open(QIODevice::ReadWrite));
            ASSERT_EQ(other.write(utf16("[SET]\r\nW=1600\r\n\r\n")), other.size());
            other.close();
            const QFileInfo edited(file);
            sameSecond = before.lastModified() == edited.lastModified()
                         && before.metadataChangeTime() == edited.metadataChangeTime() && before.size() == edited.size();
            if (sameSecond) {
                EXPECT_EQ(readSetting(settings::W), "1600");
                SettingValue('w', "SET", "H", "900"); // the next write keeps the edit
                EXPECT_EQ(settingsText(), "[SET]\r\nW=1600\r\nH=900\r\n\r\n");
            }
        }
        EXPECT_TRUE(sameSecond) << "the edit never fell into the second of the program's access";
    }
    platform::setProgramDir(folder.path());
    storage::initMainPaths(folder.path());
}
