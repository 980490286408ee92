#include "platform/core/LaunchTimeCode.h"
#include "platform/core/Text.h"
#include "updater/JpegImage.h"
#include "updater/NoticeText.h"
#include "updater/UpdaterCommandLine.h"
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
    EXPECT_EQ(versionNumber("-2147483648"), -2147483647 - 1);
    EXPECT_FALSE(versionNumber("0x10").has_value()); // decimal only
    EXPECT_FALSE(versionNumber(" 1").has_value());
}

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
}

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
    QSet<QString> year;
    for (int i = 0; i < 366; ++i)
        year.insert(platform::LaunchTimeCode(day.addDays(i)));
    EXPECT_EQ(year.size(), 366);
}

class LanguageTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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

TEST_F(LanguageTextTest, SettingsHaveTheirDefaults)
{
    EXPECT_EQ(archivePassword(ctx), QByteArray("Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F"));
    EXPECT_EQ(homePage(ctx), kDefaultHomePage);
    EXPECT_TRUE(publisherKey(ctx).isEmpty());
    QDir().mkpath(dir.filePath("Language/VeskSystem"));
    qytest::writeAll(ctx.settingsFile(), "[UP]\r\nArchivePassword=other\r\nHomePage=https://example.org/news\r\n");
    EXPECT_EQ(archivePassword(ctx), QByteArray("other"));
    EXPECT_EQ(homePage(ctx), QStringLiteral("https://example.org/news"));
}

TEST(JpegImage, DecodesTheBannerAndRefusesOtherBytes)
{
    QFile banner(QStringLiteral(QY_SOURCE_DIR "/src/updater/banner.jpg"));
    ASSERT_TRUE(banner.open(QIODevice::ReadOnly));
    const QByteArray bytes = banner.readAll();
    const QImage image = decodeJpeg(bytes);
    EXPECT_EQ(image.size(), QSize(500, 80));
    EXPECT_TRUE(decodeJpeg("not a picture").isNull());
    EXPECT_TRUE(decodeJpeg(bytes.left(bytes.size() / 3)).isNull() || decodeJpeg(bytes.left(bytes.size() / 3)).size() == QSize(500, 80));
    EXPECT_TRUE(decodeJpeg({}).isNull());
}

} // namespace
