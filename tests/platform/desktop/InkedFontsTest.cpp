// Characters that some installed font draws are drawn in every family the program maps, in widgets and in
// note pages on the real engine: also those that the font of the family's kind maps to an empty glyph
// (AR PL UKai's 䶮 and other ideographs, WenQuanYi Micro Hei's tone-marked pinyin letters).
#include "platform/browser/NoteBrowser.h"
#include "platform/desktop/FontFamilies.h"
#include "platform/desktop/InkedFonts.h"

#include "support/WindowShot.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// GB18030 characters, each drawn by some installed font: ideographs of the BMP, of extension A and B,
// pinyin with tone marks and symbols.
const char32_t kCharacters[] = {
    0x6C38,  // 永
    0x9F98,  // 龘
    0x4DAE,  // 䶮, blank in AR PL UKai
    0x359E,  // 㖞, blank in AR PL UKai
    0x4337,  // 䌷, blank in AR PL UKai
    0x20089, // 𠂉, blank in AR PL UKai
    0x20BB7, // 𠮷, in no Kai font
    0x01CE,  // ǎ, blank in WenQuanYi Micro Hei
    0x01DC,  // ǜ, blank in WenQuanYi Micro Hei
    0x2103,  // ℃, blank in WenQuanYi Micro Hei
};

QString text(char32_t c) { return QString::fromUcs4(&c, 1); }

class InkedFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        EXPECT_TRUE(platform::mapFontFamilies(&error)) << error.toStdString();
    }
};

// What a label in the family draws for the character: the glyphs the toolkit lays it out with.
bool widgetDrawsInk(const QString& family, char32_t c)
{
    QFont font(family);
    font.setPixelSize(32);
    QTextLayout layout(text(c), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool ink = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes())
            ink = ink || (glyph != 0 && !run.rawFont().pathForGlyph(glyph).isEmpty());
    }
    return ink;
}

TEST_F(InkedFonts, WidgetsDrawEveryCharacterInEveryMappedFamily)
{
    for (const platform::FamilyAlias& alias : platform::familyAliases()) {
        SCOPED_TRACE(alias.family.toStdString());
        for (const char32_t c : kCharacters)
            EXPECT_TRUE(widgetDrawsInk(alias.family, c)) << "U+" << std::hex << unsigned(c);
    }
}

TEST_F(InkedFonts, TheKaiFamilyKeepsItsOwnFontForWhatThatFontDraws)
{
    QFont font(QStringLiteral("楷体"));
    const QString resolved = QFontInfo(font).family();
    EXPECT_TRUE(resolved.startsWith(QStringLiteral("AR PL UKai CN"), Qt::CaseInsensitive)) << resolved.toStdString();
    QTextLayout layout(QStringLiteral("永和"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        EXPECT_TRUE(run.rawFont().familyName().startsWith(QStringLiteral("AR PL UKai CN"), Qt::CaseInsensitive))
            << run.rawFont().familyName().toStdString();
}

// The copy lacks exactly the blank characters; it is made once and found again.
TEST(InkedFontCopy, LeavesOutOnlyTheBlankCharactersAndIsMadeOnce)
{
    const platform::FontFace face = platform::installedFace(QStringLiteral("AR PL UKai CN"));
    if (face.file.isEmpty())
        GTEST_SKIP() << "needs AR PL UKai CN";
    const QList<char32_t> blank = platform::blankCharacters(face);
    EXPECT_TRUE(blank.contains(0x4DAE));
    EXPECT_FALSE(blank.contains(0x6C38));
    QTemporaryDir cache;
    QString error;
    const QString family = platform::inkedFamily(QStringLiteral("AR PL UKai CN"), cache.path(), &error);
    ASSERT_EQ(family, QStringLiteral("AR PL UKai CN QY")) << error.toStdString();
    const QStringList made = QDir(cache.path()).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    const QRawFont copy(cache.filePath(made[0]), 32);
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.familyName(), family);
    EXPECT_FALSE(copy.supportsCharacter(0x4DAE));
    EXPECT_TRUE(copy.supportsCharacter(0x6C38));
    const QFileInfo before(cache.filePath(made[0]));
    EXPECT_EQ(platform::inkedFamily(QStringLiteral("AR PL UKai CN"), cache.path(), &error), family);
    EXPECT_EQ(QFileInfo(cache.filePath(made[0])).lastModified(), before.lastModified());
    // A font that draws all it maps gets no copy.
    EXPECT_EQ(platform::inkedFamily(QStringLiteral("Noto Sans CJK SC"), cache.path(), &error), QString());
}

// Note pages on the real engine, offscreen: each character in a cell of its own, which must show ink.
class InkedPages : public InkedFonts {
protected:
    static void SetUpTestSuite()
    {
        InkedFonts::SetUpTestSuite();
        s_browser = new platform::NoteBrowser;
        s_browser->resize(kCell * int(std::size(kCharacters)) + 20, 100);
        s_browser->show();
        s_browser->setCallTimeout(10s);
        ASSERT_TRUE(s_browser->navigateBlank());
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        s_browser = nullptr;
    }

    static constexpr int kCell = 48;

    // The page once it shows all its cells' ink, or after a few seconds what it shows then.
    static QImage pageIn(const QString& family, QList<bool>* inked)
    {
        QString cells;
        for (const char32_t c : kCharacters)
            cells += QStringLiteral("<span style=\"display:inline-block;width:%1px;height:60px\">%2</span>")
                         .arg(kCell)
                         .arg(text(c));
        const QString html = QStringLiteral("<html><body style=\"margin:0;background:#fff\"><div style=\"FONT-SIZE: 32px; "
                                            "FONT-FAMILY: %1; COLOR: #000; white-space: nowrap\">%2</div></body></html>")
                                 .arg(family, cells);
        if (!s_browser->writePage(html.toUtf8()))
            return {};
        QImage page;
        for (int i = 0; i < 60; ++i) {
            QTest::qWait(50);
            page = s_browser->grab().toImage();
            *inked = cellsWithInk(page);
            if (!inked->contains(false))
                break;
        }
        return page;
    }

    static QList<bool> cellsWithInk(const QImage& page)
    {
        QList<bool> inked;
        for (int cell = 0; cell < int(std::size(kCharacters)); ++cell) {
            int dark = 0;
            for (int x = cell * kCell; x < (cell + 1) * kCell && x < page.width(); ++x)
                for (int y = 0; y < 60 && y < page.height(); ++y)
                    dark += qGray(page.pixel(x, y)) < 128;
            inked.append(dark >= 20);
        }
        return inked;
    }

    static platform::NoteBrowser* s_browser;
};
platform::NoteBrowser* InkedPages::s_browser = nullptr;

TEST_F(InkedPages, PagesDrawEveryCharacterInEveryMappedFamily)
{
    for (const platform::FamilyAlias& alias : platform::familyAliases()) {
        SCOPED_TRACE(alias.family.toStdString());
        QList<bool> inked;
        const QImage page = pageIn(alias.family, &inked);
        ASSERT_FALSE(page.isNull());
        ASSERT_EQ(inked.size(), int(std::size(kCharacters)));
        for (int i = 0; i < inked.size(); ++i)
            EXPECT_TRUE(inked[i]) << "U+" << std::hex << unsigned(kCharacters[i]);
        if (alias.family == QStringLiteral("楷体"))
            qytest::saveWindowShot(s_browser, QStringLiteral("inked-kai"));
    }
}

} // namespace
