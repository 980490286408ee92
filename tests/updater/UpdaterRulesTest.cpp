/*
 * Checks the updater's rules directly, without starting a program: how version texts become
 * numbers and which one is newer, the error for a newest version that is no number, signature
 * addresses, notice text, which form a command line takes, the daily launch code, and reading and
 * editing language and settings files. The file tests share a fixture whose UpdaterContext points
 * at a temporary folder, so the files they read and write sit there and go away with the test.
 * Most tests are tables of cases run in a loop, with SCOPED_TRACE naming the failing case.
 */
#include "platform/core/LaunchTimeCode.h"
#include "platform/core/Text.h"
#include "updater/JpegImage.h"
#include "updater/NoticeText.h"
#include "updater/UpdaterCommandLine.h"
#include "updater/ProfileWriter.h"
#include "updater/UpdateCheck.h"
#include "updater/UpdaterSettings.h"
#include "updater/VersionRule.h"
#include "updater_support/PackageFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace updater;

namespace {

// Points and a leading v or V are dropped before the digits are read. The result is compared as
// one integer, so "1.10" becomes 110 and beats "2.0" as 20.
TEST(VersionRule, PointsAndLettersVCarryNoWeight)
{
    struct Case {
        const char* newest;
        const char* installed;
        bool newer;
    } cases[] = {
        {"1.3.0", "V1.2.9", true},   // 130 > 129
        {"2.0", "1.9", true},        // 20 > 19
        {"2.0", "1.10", false},      // 20 < 110: the points carry no weight
        {"1.3.0", "1.3.0", false},   // equal
        {"v2.1", "2.0", true},
        {"0", "", false},            // no "Ver" reads "0"; an empty installed text is 0
        {"5", "1.2a", true},         // not a number once the points are gone: 0
        {"1", "99999999999", true},  // installed out of range: 0
        {"-1", "", false},
        {"+7", "6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newest) + " vs " + c.installed);
        EXPECT_EQ(isNewerVersion(c.newest, c.installed), c.newer);
    }
    EXPECT_EQ(versionNumber("1.10"), 110);
    EXPECT_EQ(versionNumber("2147483647"), 2147483647);
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int, so
    // negating it would give a wider type.
    EXPECT_EQ(versionNumber("-2147483648"), -2147483647 - 1);
    EXPECT_FALSE(versionNumber("0x10").has_value()); // decimal only
    // Surrounding space is not skipped: " 1" is refused rather than read as 1.
    EXPECT_FALSE(versionNumber(" 1").has_value());
}

// The newest version must parse or VersionError is thrown. The message quotes the text after
// points and v/V are removed, so "v.V" quotes '' and "1.2 beta" quotes '12 beta' with its space
// kept. A value one past INT_MAX, 2147483648, is refused like a word.
TEST(VersionRule, NewestMustBeANumber)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "'abc' is not a valid integer value."},
        {"", "'' is not a valid integer value."},
        {"v.V", "'' is not a valid integer value."},
        {"2147483648", "'2147483648' is not a valid integer value."},
        {"1.2 beta", "'12 beta' is not a valid integer value."},
        {"21.03 build of the first of December, two thousand and twenty-six",
         "'2103 build of the first of December, two thousand and twenty-six' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            newestVersionNumber(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const VersionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // A huge value, more than a box can show, is cut.
    try {
        newestVersionNumber(QString(900 * 1024, u'9'));
        ADD_FAILURE() << "accepted";
    } catch (const VersionError& e) {
        // The quoted text keeps only its first kWholeVersionChars characters and is followed by an
        // ellipsis (U+2026), so a 900 KiB value still gives a message of bounded length.
        EXPECT_EQ(e.message(), QStringLiteral("'%1\u2026' is not a valid integer value.").arg(QString(kWholeVersionChars, u'9')));
    }
}

// ".sig" is added to the end of the path only. The query and fragment stay after it, and percent
// escapes such as %2F and %20 are kept as written instead of being decoded. A non-ASCII path keeps
// its characters.
TEST(SignatureUrl, AddsTheSuffixToThePathAsWritten)
{
    const QList<QPair<QString, QString>> cases = {
        {"https://x.org/p/a.pkq", "https://x.org/p/a.pkq.sig"},
        {"https://x.org/my%20pkg.pkq", "https://x.org/my%20pkg.pkq.sig"},
        {"https://x.org/a%2Fb.pkq?token=1%202", "https://x.org/a%2Fb.pkq.sig?token=1%202"},
        {"http://x.org/a.pkq#part", "http://x.org/a.pkq.sig#part"},
        {"http://127.0.0.1:8080/包.pkq", "http://127.0.0.1:8080/包.pkq.sig"},
    };
    for (const auto& [package, signature] : cases)
        EXPECT_EQ(signatureUrl(package), signature) << package.toStdString();
}

// A lone CR, a lone LF and a CRLF each count as one line break, and a last line without a break
// still gets CRLF; so "a\rb\nc\r\nd" becomes four CRLF lines. Per these cases a notice holding
// nothing or a single empty line is not sent, while two empty lines are.
TEST(NoticeText, LinesEachEndWithCrLf)
{
    struct Case {
        QByteArray file;
        QByteArray notice;
        bool sent;
    } cases[] = {
        {"ok", "#D1ok\r\n", true},
        {"ok\r\n", "#D1ok\r\n", true},
        {"", "#D1", false},
        {"\r\n", "#D1\r\n", false},
        {"\n", "#D1\r\n", false},
        {"a\rb\nc\r\nd", "#D1a\r\nb\r\nc\r\nd\r\n", true},
        {"\n\n", "#D1\r\n\r\n", true},
        {"\xe4\xbd\xa0", "#D1\xe4\xbd\xa0\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(noticeText(c.file), c.notice);
        EXPECT_EQ(noticeWorthSending(noticeText(c.file)), c.sent);
    }
}

// The "#D1"/"#D2" markers are matched case-sensitively, so "#d1" is taken as a language file name.
// A second argument of exactly "1" selects install-and-launch; "01" does not. An empty command
// line falls back to an update check.
TEST(UpdaterCommandLine, TellsTheFormsApart)
{
    using F = UpdaterCommandLine::Form;
    struct Case {
        QStringList args;
        F form;
    } cases[] = {
        {{"#D1", "http://x/n", "TZI2020Main"}, F::NoticeFetch},
        {{"#D2", "http://x/f", "/tmp/f"}, F::PlainDownload},
        {{"#d1", "http://x/n", "TZI2020Main"}, F::UpdateCheck}, // a language file name
        {{"#d2", "1"}, F::InstallAndLaunch},
        {{"lang", "1", "/p/quillory", "/p/Upgrade/QY20.pkq"}, F::InstallAndLaunch},
        {{"lang", "01", "/p/quillory"}, F::UpdateCheck},
        {{"lang", "http://x/UPVer.ini", "/p/quillory", "1.0", "TZI2020Main"}, F::UpdateCheck},
        {{}, F::UpdateCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(UpdaterCommandLine(c.args).form(), c.form);
    }
    // A default command line has no arguments, and arg() past the end gives an empty string
    // instead of failing.
    const UpdaterCommandLine none;
    EXPECT_EQ(none.arg(1), QString());
    EXPECT_EQ(none.arg(5), QString());
}

TEST(LaunchTimeCode, EightDigitsThatChangeByTheDay)
{
    const QDate day(2024, 3, 15);
    const QString code = platform::LaunchTimeCode(day);
    ASSERT_EQ(code.size(), 8);
    for (const QChar c : code)
        EXPECT_TRUE(c.isDigit());
    EXPECT_EQ(code, platform::LaunchTimeCode(QDate(2024, 3, 15)));
    EXPECT_NE(code, platform::LaunchTimeCode(day.addDays(1)));
    EXPECT_NE(code, QStringLiteral("20240315"));
    // The rule is fixed: both programs must compute exactly this.
    EXPECT_EQ(platform::LaunchTimeCode(QDate(2000, 1, 1)), QStringLiteral("%1").arg((2451545LL * 7919 + 36541) % 100000000, 8, 10, QChar('0')));
    EXPECT_EQ(platform::LaunchTimeCode(), platform::LaunchTimeCode(QDate::currentDate()));
    // 366 consecutive days from 2024-03-15 must give 366 distinct codes, so no two days in that
    // span share a code.
    QSet<QString> year;
    for (int i = 0; i < 366; ++i)
        year.insert(platform::LaunchTimeCode(day.addDays(i)));
    EXPECT_EQ(year.size(), 366);
}

class LanguageTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language file named on the command line is taken relative to updaterDir, which is
        // why the fixture creates QYSystem/Language inside the temporary folder.
        ctx.updaterDir = dir.path();
        ctx.commandLine = UpdaterCommandLine({"QYSystem/Language/CN.LNN"});
        QDir().mkpath(dir.filePath("QYSystem/Language"));
    }
    void write(const QByteArray& bytes) { qytest::writeAll(ctx.languageFile(), bytes); }
    QTemporaryDir dir;
    UpdaterContext ctx;
};

TEST_F(LanguageTextTest, ReadsSectionUpOfUtf16AndPlainFiles)
{
    // The section and key are matched case-insensitively ("[up]", "cap"). Spaces and tabs around
    // the value are trimmed, and a key with an empty value reads the same as a missing one.
    write(platform::toUtf16LeWithBom("[up]\r\ncap= 升级 \t\r\nClose=\r\nUpDon=完成\r\n"));
    EXPECT_EQ(languageText(ctx, kCaptionKey), QStringLiteral("升级"));
    EXPECT_EQ(languageText(ctx, kCloseKey), QString());
    EXPECT_EQ(languageText(ctx, kDoneKey), QStringLiteral("完成"));
    EXPECT_EQ(languageText(ctx, QStringLiteral("Missing")), QString());
    write("[UP]\nCap=Updater\n");
    EXPECT_EQ(languageText(ctx, kCaptionKey), QStringLiteral("Updater"));
    QFile::remove(ctx.languageFile());
    EXPECT_EQ(languageText(ctx, kCaptionKey), QString());
    // Argument 1 empty names the updater's folder itself, which is no language file.
    ctx.commandLine = UpdaterCommandLine(QStringList());
    EXPECT_EQ(languageText(ctx, kCaptionKey), QString());
}

// With no settings file, the defaults hold: the built-in archive password, kDefaultHomePage and no
// publisher key. Once the file exists, its [UP] values replace the first two.
TEST_F(LanguageTextTest, SettingsHaveTheirDefaults)
{
    EXPECT_EQ(archivePassword(ctx), QByteArray("Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F"));
    EXPECT_EQ(homePage(ctx), kDefaultHomePage);
    EXPECT_TRUE(publisherKey(ctx).isEmpty());
    // The settings file sits under Language/VeskSystem, and that folder must exist before the file
    // can be written.
    QDir().mkpath(dir.filePath("Language/VeskSystem"));
    qytest::writeAll(ctx.settingsFile(), "[UP]\r\nArchivePassword=other\r\nHomePage=https://example.org/news\r\n");
    EXPECT_EQ(archivePassword(ctx), QByteArray("other"));
    EXPECT_EQ(homePage(ctx), QStringLiteral("https://example.org/news"));
}

// The settings operations 'w' and 'd': every other line of the file stays byte for byte, the encoding is
// kept, and what would not read back as written is refused before the file is touched.
TEST_F(LanguageTextTest, SettingsAreWrittenAndDeletedInPlace)
{
    QDir().mkpath(dir.filePath("Language/VeskSystem"));
    const QString file = ctx.settingsFile();
    const auto value = [&](const QString& section, const QString& key) {
        return UpdaterSettingValue(ctx, u'r', section, key, {});
    };
    struct Case {
        const char* what;
        QByteArray before;
        QChar op;
        QString section, key, value;
        QByteArray after;
    } cases[] = {
        {"new file", {}, u'w', "UP", "HomePage", "https://a.org/", "[UP]\r\nHomePage=https://a.org/\r\n"},
        {"replace in place", "; note\r\n[UP]\r\nhomepage = old\r\nOther=1\r\n", u'w', "up", "HomePage", "new",
         "; note\r\n[UP]\r\nHomePage=new\r\nOther=1\r\n"},
        {"add to a section", "[UP]\nA=1\n\n[X]\nB=2\n", u'w', "UP", "C", "3", "[UP]\nA=1\nC=3\r\n\n[X]\nB=2\n"},
        {"add a section after a last line without end", "[X]\nB=2", u'w', "UP", "C", "中文",
         "[X]\nB=2\r\n[UP]\r\nC=\xe4\xb8\xad\xe6\x96\x87\r\n"},
        {"other bytes stay", "[X]\r\nGB=\xc4\xe3\r\n[UP]\r\nA=1\r\n", u'w', "UP", "A", "2",
         "[X]\r\nGB=\xc4\xe3\r\n[UP]\r\nA=2\r\n"},
        {"delete", "[UP]\r\nA=1\r\nB=2\r\n", u'd', "UP", "A", {}, "[UP]\r\nB=2\r\n"},
        {"delete a missing key", "[UP]\r\nB=2", u'd', "UP", "A", {}, "[UP]\r\nB=2"},
        {"other operation", "[UP]\r\nB=2", u'x', "UP", "B", "3", "[UP]\r\nB=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        // A default QByteArray is null, which marks the new-file case: there no file is written at
        // all, rather than an empty one.
        if (!c.before.isNull())
            qytest::writeAll(file, c.before);
        // Both 'w' and 'd' return an empty string, and so does an unknown operation, which leaves
        // the file untouched.
        EXPECT_EQ(UpdaterSettingValue(ctx, c.op, c.section, c.key, c.value), QString());
        EXPECT_EQ(qytest::readAll(file), c.after);
        if (c.op == u'w') {
            // Reading back with 'r' proves the written value parses again exactly as given.
            EXPECT_EQ(value(c.section, c.key), c.value);
        }
    }
    // A UTF-16 file stays UTF-16.
    qytest::writeAll(file, platform::toUtf16LeWithBom("[UP]\r\nA=1\r\n"));
    UpdaterSettingValue(ctx, u'w', "UP", "B", "二");
    EXPECT_EQ(qytest::readAll(file), platform::toUtf16LeWithBom("[UP]\r\nA=1\r\nB=二\r\n"));

    // Texts that would change other settings are refused and the file stays as it was.
    const QByteArray kept = "[UP]\r\nA=1\r\n";
    qytest::writeAll(file, kept);
    // Refused in turn: a value with line breaks that would add a section, a key holding '=', a key
    // starting with ';' or '[', a section holding ']', an empty key or section, and a key with a
    // line break.
    const QList<QStringList> refused = {
        {"UP", "A", "x\r\n[SET]\r\nB=2"}, {"UP", "A=B", "1"}, {"UP", ";A", "1"}, {"UP", "[A", "1"},
        {"U]P", "A", "1"}, {"UP", "", "1"}, {"", "A", "1"}, {"UP", "A\nB", "1"},
    };
    for (const QStringList& r : refused) {
        SCOPED_TRACE(r.join('|').toStdString());
        EXPECT_THROW(UpdaterSettingValue(ctx, u'w', r[0], r[1], r[2]), SettingsError);
        EXPECT_EQ(qytest::readAll(file), kept);
    }
    // The language file is written only where it exists.
    QFile::remove(ctx.languageFile());
    EXPECT_EQ(UpdaterSettingValue(ctx, u'w', "UP", "Cap", "L"), QString());
    EXPECT_FALSE(QFile::exists(ctx.languageFile()));
}

TEST(JpegImage, DecodesTheBannerAndRefusesOtherBytes)
{
    // The banner's 500x80 size matches the place of Image1 in the window.
    QFile banner(QStringLiteral(QY_SOURCE_DIR "/src/updater/banner.jpg"));
    ASSERT_TRUE(banner.open(QIODevice::ReadOnly));
    const QByteArray bytes = banner.readAll();
    const QImage image = decodeJpeg(bytes);
    EXPECT_EQ(image.size(), QSize(500, 80));
    EXPECT_TRUE(decodeJpeg("not a picture").isNull());
    // A cut-off JPEG may either fail or decode to an image of full size, so both outcomes are
    // accepted.
    EXPECT_TRUE(decodeJpeg(bytes.left(bytes.size() / 3)).isNull() || decodeJpeg(bytes.left(bytes.size() / 3)).size() == QSize(500, 80));
    EXPECT_TRUE(decodeJpeg({}).isNull());
}

} // namespace
