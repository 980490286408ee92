// The Windows font families resolve to installed Chinese fonts of the same kind, in widgets and in note
// pages on the real browser engine, never to a Latin fallback.
#include "platform/browser/NoteBrowser.h"
#include "platform/desktop/FontFamilies.h"

#include "support/WindowShot.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kSample = QStringLiteral("永和九年 笔记 Quillory 123");
// A family that no machine has: what it renders is the engine's or toolkit's fallback.
const QString kUnknown = QStringLiteral("QyNoSuchFamily");

// What each named family must turn into, independently of the mapping table.
struct Expected {
    const char* family;
    const char* resolvesTo; // pattern over the family that renders
} const kNamed[] = {
    {"宋体", "^(Noto Serif CJK SC|AR PL UMing CN)$"},
    {"新宋体", "^(Noto Serif CJK SC|AR PL UMing CN)$"},
    {"SimSun", "^(Noto Serif CJK SC|AR PL UMing CN)$"},
    {"NSimSun", "^(Noto Serif CJK SC|AR PL UMing CN)$"},
    {"楷体", "^AR PL UKai CN( QY)?$"}, // the copy without the blank glyphs (InkedFonts.h)
    {"KaiTi", "^AR PL UKai CN( QY)?$"},
    {"Tahoma", "^(Noto Sans CJK SC|WenQuanYi Micro Hei)$"},
    {"黑体", "^(Noto Sans CJK SC|WenQuanYi Micro Hei)$"},
    {"微软雅黑", "^(Noto Sans CJK SC|WenQuanYi Micro Hei)$"},
};

class FontFamilies : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        s_mapped = platform::mapFontFamilies(&error);
        EXPECT_TRUE(s_mapped) << error.toStdString();
    }
    static bool s_mapped;
};
bool FontFamilies::s_mapped = false;

QImage labelImage(const QString& family)
{
    QLabel label(kSample);
    QFont font(family);
    font.setPixelSize(24);
    label.setFont(font);
    label.setAutoFillBackground(true);
    label.resize(420, 40);
    return label.grab().toImage();
}

TEST_F(FontFamilies, WidgetsResolveEachNamedFamilyToAChineseFontOfItsKind)
{
    for (const Expected& e : kNamed) {
        const QString family = QString::fromUtf8(e.family);
        SCOPED_TRACE(family.toStdString());
        QFont font(family);
        font.setPixelSize(24);
        const QString resolved = QFontInfo(font).family();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(e.resolvesTo)).match(resolved).hasMatch()) << resolved.toStdString();
        EXPECT_TRUE(QFontDatabase::writingSystems(resolved).contains(QFontDatabase::SimplifiedChinese)) << resolved.toStdString();
        // The text is drawn in that font, not glyph by glyph in a fallback.
        EXPECT_TRUE(labelImage(family) == labelImage(resolved)) << "not drawn in " << resolved.toStdString();
        EXPECT_FALSE(labelImage(family) == labelImage(kUnknown)) << "drawn in the fallback";
    }
}

// A note page on the real engine, offscreen; what it shows is compared pixel for pixel.
class PageFonts : public FontFamilies {
protected:
    static void SetUpTestSuite()
    {
        FontFamilies::SetUpTestSuite();
        s_browser = new platform::NoteBrowser;
        s_browser->resize(640, 120);
        s_browser->show();
        s_browser->setCallTimeout(10s);
        ASSERT_TRUE(s_browser->navigateBlank());
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }

    // The page drawn once it has settled (two equal grabs in a row). A blank page is shown first, so that
    // two grabs of the previous page on a slow machine are not taken for the new one.
    static QImage pageIn(const QString& family)
    {
        const auto settled = [](bool blank) {
            QImage last;
            for (int i = 0; i < 100; ++i) {
                QTest::qWait(50);
                const QImage now = s_browser->grab().toImage();
                QImage white(now.size(), now.format());
                white.fill(Qt::white);
                if (!last.isNull() && now == last && now.pixelColor(0, 0) == QColor(Qt::white) && (now == white) == blank)
                    return now;
                last = now;
            }
            return QImage();
        };
        if (!s_browser->writePage("<html><body style=\"margin:0;background:#fff\"></body></html>") || settled(true).isNull())
            return {};
        const QString html = QStringLiteral("<html><body style=\"margin:0;background:#fff\"><div style=\"FONT-SIZE: 32px; "
                                            "FONT-FAMILY: %1; COLOR: #000\">%2</div></body></html>")
                                 .arg(family, kSample);
        if (!s_browser->writePage(html.toUtf8()))
            return {};
        return settled(false);
    }

    static platform::NoteBrowser* s_browser;
};
platform::NoteBrowser* PageFonts::s_browser = nullptr;

TEST_F(PageFonts, NotePagesResolveEachNamedFamilyToAChineseFontOfItsKind)
{
    const QImage fallback = pageIn(kUnknown);
    ASSERT_FALSE(fallback.isNull());
    for (const Expected& e : kNamed) {
        const QString family = QString::fromUtf8(e.family);
        SCOPED_TRACE(family.toStdString());
        QFont font(family);
        const QString resolved = QFontInfo(font).family();
        ASSERT_TRUE(QRegularExpression(QString::fromUtf8(e.resolvesTo)).match(resolved).hasMatch()) << resolved.toStdString();
        const QImage page = pageIn(family);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(page == pageIn(QStringLiteral("'%1'").arg(resolved))) << "not drawn in " << resolved.toStdString();
        EXPECT_FALSE(page == fallback) << "drawn in the fallback";
        qytest::saveWindowShot(s_browser, QStringLiteral("font-%1").arg(QString::fromUtf8(e.family)));
    }
}

// Every family that a shipped file or the program's page defaults name is one that is mapped.
TEST_F(FontFamilies, EveryFamilyNamedInShippedFilesIsMapped)
{
    QSet<QString> mapped;
    for (const platform::FamilyAlias& a : platform::familyAliases())
        mapped << a.family.toCaseFolded();
    const QRegularExpression named(QStringLiteral("(?:FONT-FAMILY:\\s*|FONTName=)([^;\"\\r\\n<>]+)"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList seen;
    QDirIterator files(QStringLiteral(QY_SOURCE_DIR "/data/QYSystem"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text = bytes.startsWith("\xFF\xFE") ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                                               (bytes.size() - 2) / 2)
                                                          : QString::fromUtf8(bytes);
        for (const QRegularExpressionMatch& m : named.globalMatch(text)) {
            for (QString family : m.captured(1).split(u',')) {
                family = family.trimmed().remove(u'\'').remove(u'"');
                seen << family;
                EXPECT_TRUE(mapped.contains(family.toCaseFolded())) << family.toStdString() << " in " << f.fileName().toStdString();
            }
        }
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("宋体"))); // the templates and the page scheme name it
}

TEST(FontconfigRules, PreferTheFamiliesOfEachKind)
{
    const QString rules = QString::fromUtf8(platform::fontconfigRules());
    EXPECT_TRUE(rules.contains(QStringLiteral("<family>楷体</family>\n    <prefer><family>%1</family>"
                                              "<family>Noto Serif CJK SC</family><family>Noto Sans CJK SC</family></prefer>")
                                   .arg(platform::preferredFamilies(platform::FontKind::Kai).value(0))))
        << rules.toStdString();
    for (const platform::FamilyAlias& a : platform::familyAliases())
        EXPECT_TRUE(rules.contains(QStringLiteral("<family>%1</family>").arg(a.family))) << a.family.toStdString();
}

} // namespace
