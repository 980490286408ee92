// The about box in the form's sizes shows its texts whole in the fonts in use: nothing overlaps, and the
// box holds them all.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"
#include "platform/desktop/FontFamilies.h"
#include "shell/TZVAbout.h"
#include "support/WindowShot.h"

#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

using shtest::ShellFixture;

QList<QWidget*> textWidgets(TZVAbout& box)
{
    return {box.LabelCaptain, box.LabelZZVJJ, box.LabelZZVJJ1, box.LabelZZVJJ2,
            box.SpeedButtonPH, box.SpeedButtonQQ, box.SpeedButtonHP, box.SpeedButtonClose1};
}

// Every text is drawn whole: no clipped line, no elided caption, no overlap, all inside the edges.
void expectTextsWhole(TZVAbout& box)
{
    const QRect inside = QRect(QPoint(0, 0), box.size()).adjusted(4, 29, -4, -4);
    QList<QWidget*> body = textWidgets(box);
    body << box.Image1 << box.Image2;
    for (QWidget* w : textWidgets(box)) {
        SCOPED_TRACE(w->objectName().toStdString());
        const auto* label = qobject_cast<QLabel*>(w);
        if (label && label->wordWrap())
            EXPECT_GE(w->height(), label->heightForWidth(w->width()));
        else
            EXPECT_TRUE(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height())
                << w->size().width() << "x" << w->size().height() << " < " << w->sizeHint().width() << "x"
                << w->sizeHint().height();
    }
    for (QWidget* w : body) {
        EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* other : body)
            if (other != w) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
            }
    }
    EXPECT_EQ(box.Panel1->width(), box.width());
    EXPECT_EQ(box.Label2->x(), box.width() - 4);
    EXPECT_EQ(box.Label4->geometry(), QRect(0, box.height() - 4, box.width(), 4));
    EXPECT_EQ(box.SpeedButtonClose->geometry().right(), box.width() - 5);
}

// On the Chinese desktop the program sets up at start: the forms' families mapped to installed fonts.
class AboutTexts : public ShellFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::mapFontFamilies()); }
};

TEST_F(AboutTexts, TheFormsFamiliesResolveToFontsOfTheirKind)
{
    open();
    TZVAbout box(window.get());
    struct Case {
        const char* what;
        QFont font;
        platform::FontKind kind;
    } cases[] = {
        {"main window", window->font(), platform::FontKind::Song},
        {"about box", box.font(), platform::FontKind::Sans},
        {"title strip", box.Panel1->font(), platform::FontKind::Song},
        {"program title", box.LabelCaptain->font(), platform::FontKind::Kai},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(platform::preferredFamilies(c.kind).contains(QFontInfo(c.font).family()))
            << c.what << ": " << QFontInfo(c.font).family().toStdString();
}

TEST_F(AboutTexts, TheShownBoxHoldsItsTextsWhole)
{
    open();
    window->showCentred();
    bool shown = false;
    TZVAbout::onShown() = [&](TZVAbout* box) {
        shown = true;
        EXPECT_TRUE(box->LabelCaptain->text().endsWith("Quillory"));
        EXPECT_TRUE(box->SpeedButtonQQ->text().contains("@")); // the contact line from the language file
        expectTextsWhole(*box);
        // The form's sizes: the labels and buttons do not size themselves to their texts, but for the
        // title's height (its three lines in the Kai font in use).
        EXPECT_EQ(box->size(), QSize(554, 316));
        const int titleHeight = std::max(59, box->LabelCaptain->sizeHint().height());
        const struct {
            QWidget* widget;
            QRect geometry;
        } places[] = {
            {box->LabelCaptain, QRect(152, 56, 161, titleHeight)},
            {box->LabelZZVJJ, QRect(32, 140, 338, 59)},
            {box->LabelZZVJJ1, QRect(32, 208, 338, 42)},
            {box->LabelZZVJJ2, QRect(32, 261, 338, 34)},
            {box->SpeedButtonPH, QRect(403, 135, 122, 29)},
            {box->SpeedButtonQQ, QRect(403, 170, 122, 29)},
            {box->SpeedButtonHP, QRect(403, 214, 122, 36)},
            {box->SpeedButtonClose1, QRect(403, 262, 122, 36)},
        };
        for (const auto& p : places)
            EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->objectName().toStdString();
        qytest::saveWindowShot(box, "about-box");
    };
    window->ui().AboutZV->trigger();
    TZVAbout::onShown() = {};
    EXPECT_TRUE(shown);
}

} // namespace
