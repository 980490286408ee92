// The page set-up panel as the real main window shows it: tab texts whole and clear of the tabs' edges,
// each label level with its box.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"
#include "shell/TabSet.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {

using shtest::ShellFixture;

// Rows and columns of `image` inside `area` that hold ink: pixels clearly darker than the area's lightest.
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
    bool found() const { return top >= 0; }
    double middle() const { return (top + bottom) / 2.0; }
};

Ink inkIn(const QImage& image, const QRect& area)
{
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) > lightest - 110)
                continue;
            if (!ink.found()) {
                ink.top = y;
                ink.left = x;
                ink.right = x;
            }
            ink.bottom = y;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    }
    return ink;
}

class PageSetupPanelLook : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        TZI2020Main& w = open();
        w.showCentred();
        idle(100);
        w.ui().WB_SetPage->trigger();
        idle(50);
        panel = w.ui().PanelSetPageTool;
        ASSERT_TRUE(panel->isVisible());
        shot = panel->grab().toImage();
    }
    QImage shot;
    QWidget* panel = nullptr;
};

TEST_F(PageSetupPanelLook, EachLabelIsLevelWithItsBox)
{
    const struct {
        const char* label;
        const char* box;
    } pairs[] = {{"LabelleftMargin", "ComboBox1"},   {"LabelrightMargin", "ComboBox2"},
                 {"LabeltopMargin", "ComboBox3"},    {"LabelbottomMargin", "ComboBox4"},
                 {"LabelLINEHEIGHT", "ComboBox5"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.label);
        auto* label = part<QLabel>(p.label);
        auto* box = part<QComboBox>(p.box);
        ASSERT_TRUE(label && box);
        QLineEdit* edit = box->lineEdit();
        ASSERT_TRUE(edit);
        const QRect editArea(edit->mapTo(panel, QPoint(0, 0)), edit->size());
        const Ink text = inkIn(shot, QRect(label->mapTo(panel, QPoint(0, 0)), label->size()));
        const Ink value = inkIn(shot, editArea.adjusted(2, 2, -2, -2));
        ASSERT_TRUE(text.found() && value.found());
        EXPECT_LE(std::abs(text.middle() - value.middle()), 2.0)
            << "label ink " << text.top << "-" << text.bottom << ", box text " << value.top << "-" << value.bottom;
        // The box's own middle, too: the label reads as beside the box, not beside its text alone.
        const double boxMiddle = box->geometry().top() + (box->height() - 1) / 2.0;
        EXPECT_LE(std::abs(text.middle() - boxMiddle), 2.0) << "label ink " << text.top << "-" << text.bottom
                                                            << ", box " << box->geometry().top() << "+" << box->height();
    }
}

TEST_F(PageSetupPanelLook, TabTextsAreWhole)
{
    auto* tabs = part<shell::TabSet>("TabSetSetTXTFA");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->tabText(0), QStringLiteral("默认样式"));
    const QImage strip = tabs->grab().toImage();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(i);
        const QRect r = tabs->tabRect(i);
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), tabs->width() - 1);
        // Ink inside the tab's shape with room to its side edges, and as wide as the text is drawn.
        const Ink ink = inkIn(strip, r.adjusted(1, 4, -2, -1));
        ASSERT_TRUE(ink.found());
        EXPECT_GE(ink.left, r.left() + 3) << "text starts on the tab's edge";
        EXPECT_LE(ink.right, r.right() - 3) << "text ends on the tab's edge";
        const int advance = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
        EXPECT_GE(ink.right - ink.left + 1, advance - 4) << "ink " << ink.left << "-" << ink.right;
    }
}

} // namespace
