// The borderless frame on the real main window: maximise and minimise with their flags, the close button
// and the tray, resizing from an edge label, the splitter's layout, the left page switch, the tool panel's
// side and visibility, and the greyed look of an inactive application.
#include "ShellFixture.h"
#include "support/WindowShot.h"

#include "shell/ColorScheme.h"
#include "shell/ColorSchemeCommands.h"
#include "shell/ControlColor.h"
#include "shell/MainWindowFrame.h"
#include "shell/TabSet.h"
#include "shell/MainWindowUi.h"

#include "platform/core/Component.h"
#include "platform/core/IniFile.h"
#include "platform/desktop/FontFamilies.h"
#include "storage/MainPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

namespace {

using shtest::ShellFixture;

// Fixture for the frame tests, with one helper that drives the frame's mouse handlers directly.
class Frame : public ShellFixture {
protected:
    // Builds the event at a point local to the target, with the global position taken from
    // mapToGlobal, and delivers it with sendEvent, so the handler has run when this returns. The
    // button is the one that changed and held is the set down after it: a press passes Left and
    // Left, a move NoButton and Left, a release Left and NoButton.
    void mouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

// Rows of clear space between a tab's label and the top edge of the tab's shape, and between the label and
// the tab's bottom, the least over the tab's inner columns; -1 when the tab shows no edge or no label.
struct Clearance {
    // Each field stays -1 when no column of the tab shows both the edge and some label ink.
    int top = -1;
    int bottom = -1;
};

// Scans each column of the tab from its top: the first pixel close to the edge colour marks the
// edge, and below it any pixel that is far from the tab's fill and not edge-coloured is label ink.
// Example: the edge at row 0 and the first ink at row 3 give a top clearance of 2; the last ink at
// row 18 with the last row 20 give a bottom clearance of 2. The smallest values over all columns
// are returned.
Clearance labelClearance(const shell::TabSet* tabs, const QImage& image, int index)
{
    const QRect r = tabs->tabRect(index);
    // The selected tab is filled with a different colour, so the fill used to tell ink from
    // background depends on the index.
    const QColor fill = index == tabs->tabIndex() ? tabs->selectedColor() : tabs->unselectedColor();
    const QColor edge = tabs->backgroundColor().darker(140);
    // Colours count as near when their channel differences add up to at most by: (10,20,30)
    // against (12,18,30) differ by 4.
    const auto near = [](QColor a, QColor b, int by) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= by;
    };
    // The tab's rectangle can reach below the grabbed image, so the scan stops at the image's last
    // row.
    const int last = std::min(r.bottom(), image.height() - 1);
    Clearance least;
    // The first value is taken as it is, and after that only a smaller one replaces it.
    const auto keep = [](int& into, int value) { into = into < 0 ? value : std::min(into, value); };
    // Three columns are skipped at each side so that the tab's rounded or slanted sides are not
    // read as its top edge.
    for (int x = r.left() + 3; x <= r.right() - 3; ++x) {
        int top = -1;
        int firstInk = -1;
        int lastInk = -1;
        for (int y = r.top(); y <= last; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Pixels above the edge line are ignored; the wide tolerance of 60 around the fill
            // keeps its slight shading from counting as ink.
            if (top < 0) {
                if (near(c, edge, 6))
                    top = y;
            } else if (!near(c, fill, 60) && !near(c, edge, 6)) {
                if (firstInk < 0)
                    firstInk = y;
                lastInk = y;
            }
        }
        // Columns with no ink, between glyphs or past the label, would give no clearance and are
        // left out of the minimum.
        if (firstInk < 0)
            continue;
        keep(least.top, firstInk - top - 1);
        keep(least.bottom, last - lastInk);
    }
    return least;
}

TEST_F(Frame, PageSwitchLabelsKeepClearOfTheTopEdgeOfTheirTabs)
{
    // The font mapping has to be in place before the window is built, so that the labels are
    // measured with the fonts the program uses.
    ASSERT_TRUE(platform::mapFontFamilies()); // the fonts of the Chinese desktop, as the program starts with
    TZI2020Main& w = open();
    w.showCentred();
    idle();
    Ui::TZI2020Main& ui = w.ui();
    shell::TabSet* tabs = ui.TabSetTL;
    ASSERT_EQ(tabs->count(), 6);
    const QImage image = tabs->grab().toImage();
    // A four-times enlargement is saved for looking at by eye; whether the save succeeds does not
    // affect the test.
    image.scaled(image.size() * 4).save(QString(QY_DEFAULT_BIN_DIR) + "/../test-shots/shell-page-switch-x4.png");
    qytest::saveWindowShot(ui.PanelLeft, "shell-left-panel");
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        const Clearance clear = labelClearance(tabs, image, i);
        // Each tab needs at least two clear rows above its label and one below.
        EXPECT_GE(clear.top, 2);
        EXPECT_GE(clear.bottom, 1);
    }
}

TEST_F(Frame, MaximiseToggleAndFlagsFollowTheRealWindowState)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    w.showCentred();
    idle();
    // Tag 1 on the maximise button marks the maximised state, and the edge label's arrow cursor
    // shows that resizing is off.
    w.frame().SpeedButtonMaxClick();
    EXPECT_EQ(platform::tag(ui.SpeedButtonMax), 1);
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(ui.LabelBR->cursor().shape(), Qt::ArrowCursor);

    // A press on an edge label of a maximised window resizes nothing.
    const QSize maxSize = w.size();
    mouse(ui.LabelBR, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    mouse(ui.LabelBR, QEvent::MouseMove, QPoint(-40, -40), Qt::NoButton, Qt::LeftButton);
    mouse(ui.LabelBR, QEvent::MouseButtonRelease, QPoint(-40, -40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.size(), maxSize);
    // The width key stays absent from the settings: a drag on a maximised window stores no size.
    EXPECT_EQ(setting("SET", "W"), "<missing>");

    // The window manager or the task bar restores it: the flag follows.
    w.showNormal();
    idle();
    EXPECT_EQ(platform::tag(ui.SpeedButtonMax), 0);
    EXPECT_EQ(ui.LabelBR->cursor().shape(), Qt::SizeFDiagCursor);
    w.showMinimized();
    idle();
    EXPECT_EQ(platform::tag(ui.SpeedButtonMin), 1);
    w.showNormal();
    idle();
    EXPECT_EQ(platform::tag(ui.SpeedButtonMin), 0);

    // A double click on the title label maximises, a second one restores.
    mouse(ui.LabelTI, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(platform::tag(ui.SpeedButtonMax), 1);
    mouse(ui.LabelTI, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(platform::tag(ui.SpeedButtonMax), 0);
}

// The window first gets a known normal size, so the drag's change can be measured from it.
TEST_F(Frame, DraggingTheBottomRightLabelResizesAndStoresTheSize)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    w.showCentred();
    idle();
    w.resize(600, 430);
    idle();
    const QSize before = w.size();
    // The press at (2,2) and the release at (32,12) are a drag of 30 across and 10 down, which the
    // checks below expect as the growth in width and height.
    mouse(ui.LabelBR, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    mouse(ui.LabelBR, QEvent::MouseMove, QPoint(32, 12), Qt::NoButton, Qt::LeftButton);
    mouse(ui.LabelBR, QEvent::MouseButtonRelease, QPoint(32, 12), Qt::LeftButton, Qt::NoButton);
    idle();
    EXPECT_EQ(w.width(), before.width() + 30);
    EXPECT_EQ(w.height(), before.height() + 10);
    EXPECT_EQ(setting("SET", "W"), QString::number(w.width()));
    EXPECT_EQ(setting("SET", "H"), QString::number(w.height()));
}

TEST_F(Frame, TheCloseButtonHidesToTheTrayOnlyWhileTheIconIsInOne)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    w.showCentred();
    idle();
    // No tray: the window only minimises, so that it can always be reached.
    EXPECT_FALSE(w.TrayIcon1->isVisible());
    w.frame().SpeedButtonCloseMouseUp(Qt::LeftButton);
    idle();
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(platform::tag(ui.SpeedButtonMin), 1);
    w.frame().TrayIcon1MouseUp(Qt::LeftButton);
    idle();
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(platform::tag(ui.SpeedButtonMin), 0);

    // A tray appears later: until the icon is shown in it the window still only minimises.
    shell::MainWindowFrame::trayAvailable() = [] { return true; };
    w.frame().SpeedButtonCloseMouseUp(Qt::LeftButton);
    idle();
    EXPECT_FALSE(w.isHidden());
    w.frame().TrayIcon1MouseUp(Qt::LeftButton);
    idle();
    // watchTray is what shows the icon once a tray is reported; only after that does the close
    // button hide the window.
    w.frame().watchTray();
    EXPECT_TRUE(w.TrayIcon1->isVisible());
    w.frame().SpeedButtonCloseMouseUp(Qt::LeftButton);
    idle();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(platform::tag(ui.SpeedButtonMin), 1);
    w.frame().TrayIcon1MouseUp(Qt::LeftButton);
    idle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(platform::tag(ui.SpeedButtonMin), 0);

    // The tray goes away: the icon is no longer in one and the window only minimises again.
    shell::MainWindowFrame::trayAvailable() = [] { return false; };
    w.frame().SpeedButtonCloseMouseUp(Qt::LeftButton);
    idle();
    EXPECT_FALSE(w.isHidden());
    w.frame().TrayIcon1MouseUp(Qt::LeftButton);
    idle();

    // Another button closes the program.
    w.frame().SpeedButtonCloseMouseUp(Qt::RightButton);
    // A close with any other button sets EXEClose's tag to 100 and hides the window.
    EXPECT_EQ(platform::tag(ui.EXEClose), 100);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Frame, TheSplitterLaysOutTheLeftSideAndStoresItsWidth)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    // A fixed width stands in for a splitter drag, and Splitter1Moved lays out the left side from
    // it.
    ui.PanelLeft->setFixedWidth(200);
    w.frame().Splitter1Moved();
    // The title block is the panel's width plus 4: 200 gives 204.
    EXPECT_EQ(ui.PanelTopL->minimumWidth(), 204);
    EXPECT_EQ(ui.TabSetTL->minimumWidth(), 200);
    EXPECT_EQ(setting("SET", "LeftListW"), "200");
    ui.PanelLeft->setFixedWidth(300);
    w.frame().Splitter1Moved();
    // At 300 the page switch gets 234, not 300, while the thin line below it does take the full
    // width.
    EXPECT_EQ(ui.TabSetTL->minimumWidth(), 234);
    // The query and search-kind boxes end 59 short of the title block's 304, which is 245; OK sits
    // 87 from its right, and the other button sits left of OK with a gap of 6.
    EXPECT_EQ(ui.ComboBoxSStr->width(), 304 - 59);
    EXPECT_EQ(ui.ComboBoxSSLX->width(), 304 - 59);
    EXPECT_EQ(ui.ButtonSSok->x(), 304 - 87);
    EXPECT_EQ(ui.ButtonSSno->x(), 304 - 87 - ui.ButtonSSno->width() - 6);
    EXPECT_EQ(ui.TabSetTopLin->minimumWidth(), 300);
    EXPECT_EQ(setting("SET", "LeftListW"), "300");
}

// A narrow left panel keeps the title block at its least width, so the title stays whole.
TEST_F(Frame, TheTitleBlockKeepsItsLeastWidthBesideANarrowLeftPanel)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    w.showCentred();
    idle();
    // The user drags the splitter until the left panel is 65 wide.
    const int from = ui.PanelLeft->width();
    // The drag starts in the middle of the splitter and moves left by the panel's width less 65,
    // so the panel ends at 65.
    const QPoint grip(ui.Splitter1->width() / 2, ui.Splitter1->height() / 2);
    QTest::mousePress(ui.Splitter1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(ui.Splitter1, grip - QPoint(from - 65, 0));
    QTest::mouseRelease(ui.Splitter1, Qt::LeftButton, {}, grip - QPoint(from - 65, 0));
    idle();
    ASSERT_EQ(ui.PanelLeft->width(), 65);
    EXPECT_EQ(setting("SET", "LeftListW"), "65");
    EXPECT_EQ(ui.TabSetTL->width(), 65);
    // Beside a 65-wide panel, 65 plus 4 would be 69, so the title block holds its least width of
    // 170 instead, and the boxes and buttons are laid out from 170.
    EXPECT_EQ(ui.PanelTopL->width(), 170);
    EXPECT_EQ(ui.TabSetTopLin->width(), 166);
    EXPECT_EQ(ui.ComboBoxSStr->width(), 170 - 59);
    EXPECT_EQ(ui.ButtonSSok->x(), 170 - 87);
    EXPECT_GE(ui.LabelTI->width(), ui.LabelTI->fontMetrics().horizontalAdvance(ui.LabelTI->text()))
        << ui.LabelTI->text().toStdString();
    // Wider again, the block follows the panel.
    ui.PanelLeft->setFixedWidth(180);
    w.frame().Splitter1Moved();
    idle();
    // At 180 the panel's width plus 4, 184, is more than 170, so the block follows the panel
    // again.
    EXPECT_EQ(ui.PanelTopL->width(), 184);
}

TEST_F(Frame, TheLeftPageSwitchShowsThePageAndCollapsesTheThinLine)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    // Tab 5 shows the search page, where the thin line collapses to 0; at tab 3 it comes back to
    // the title block's least width less 4.
    ui.TabSetTL->setTabIndex(5);
    EXPECT_EQ(ui.NotebookLis->currentWidget(), ui.NodeSS);
    EXPECT_EQ(ui.TabSetTopLin->minimumWidth(), 0);
    EXPECT_FALSE(ui.ButtonSSok->autoRaise());
    EXPECT_FALSE(ui.ButtonSSno->autoRaise());
    ui.TabSetTL->setTabIndex(3);
    EXPECT_EQ(ui.NotebookLis->currentWidget(), ui.NodeHS);
    EXPECT_EQ(ui.TabSetTopLin->minimumWidth(), ui.PanelTopL->minimumWidth() - 4);
}

TEST_F(Frame, ToolPanelSideAndVisibilityAreStored)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    ui.ToolSetLe->trigger();
    EXPECT_TRUE(ui.ToolSetLe->isChecked());
    EXPECT_FALSE(ui.ToolSetRe->isChecked());
    // On the left, the tool panel sits just after the splitter in the client layout, the
    // right-hand page switch needs 146, and ToolAlign is stored as 1.
    EXPECT_EQ(ui.LayoutClient->indexOf(ui.PanelTxtTool), ui.LayoutClient->indexOf(ui.Splitter1) + 1);
    EXPECT_EQ(ui.TabSetRL->minimumWidth(), 146);
    EXPECT_EQ(setting("SET", "ToolAlign"), "1");
    ui.ToolSetRe->trigger();
    // On the right, it sits just before LabelMR, the page switch needs only 95, and ToolAlign is
    // removed.
    EXPECT_EQ(ui.LayoutClient->indexOf(ui.PanelTxtTool), ui.LayoutClient->indexOf(ui.LabelMR) - 1);
    EXPECT_EQ(ui.TabSetRL->minimumWidth(), 95);
    EXPECT_EQ(setting("SET", "ToolAlign"), "<missing>");

    // Hiding the tool panel disables both side choices and removes the stored key again when
    // shown.
    ui.ToolShow->trigger();
    EXPECT_FALSE(ui.ToolShow->isChecked());
    EXPECT_TRUE(ui.PanelTxtTool->isHidden());
    EXPECT_FALSE(ui.ToolSetRe->isEnabled());
    EXPECT_FALSE(ui.ToolSetLe->isEnabled());
    EXPECT_EQ(ui.TabSetRL->minimumWidth(), 146);
    EXPECT_EQ(setting("SET", "ToolVisibleIsNo"), "1");
    ui.ToolShow->trigger();
    EXPECT_FALSE(ui.PanelTxtTool->isHidden());
    EXPECT_TRUE(ui.ToolSetLe->isEnabled());
    EXPECT_EQ(setting("SET", "ToolVisibleIsNo"), "<missing>");
}

TEST_F(Frame, TheStartPlacesTheToolPanelAtTheFirstIdleMomentWithoutStoringIt)
{
    open();
    // The first window is destroyed so that the settings file can be edited before the next start
    // reads it.
    window.reset();
    platform::IniFile ini;
    ASSERT_TRUE(platform::IniFile::load(storage::mainPaths().settingsFile, ini));
    ini.writeString("SET", "ToolAlign", "1");
    ini.writeString("SET", "ToolVisibleIsNo", "1");
    ini.deleteKey("SET", "L1");
    ASSERT_TRUE(ini.save(storage::mainPaths().settingsFile));
    QFile settings(storage::mainPaths().settingsFile);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The file's bytes are kept so that anything written at the start would show.
    const QByteArray before = settings.readAll();
    settings.close();

    TZI2020Main& w = open(true);
    Ui::TZI2020Main& ui = w.ui();
    // Before the first idle moment the panel is still shown, whatever the settings say.
    EXPECT_FALSE(ui.ToolShow->isChecked()); // only the tick so far
    EXPECT_FALSE(ui.PanelTxtTool->isHidden());
    w.showCentred();
    idle();
    EXPECT_TRUE(ui.ToolSetLe->isChecked());
    EXPECT_EQ(platform::tag(ui.ToolSetLe), 0);
    EXPECT_TRUE(ui.PanelTxtTool->isHidden());
    EXPECT_EQ(ui.TabSetRL->minimumWidth(), 146);
    EXPECT_FALSE(ui.ToolSetLe->isEnabled());
    EXPECT_FALSE(ui.ToolSetRe->isEnabled());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // Placing and hiding the panel at the start leaves the settings file byte for byte as it was.
    EXPECT_EQ(settings.readAll(), before);
}

TEST_F(Frame, AnInactiveApplicationGreysTheChrome)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    // Inactive, the frame's labels and the splitter turn silver, the title panels cream, and the
    // title text silver.
    w.schemes().SetActiveLook(false);
    EXPECT_EQ(shell::controlColor(ui.LabelT), shell::kColorSilver);
    EXPECT_EQ(shell::controlColor(ui.Splitter1), shell::kColorSilver);
    EXPECT_EQ(shell::controlColor(ui.PanelTopT), shell::kColorCream);
    EXPECT_EQ(shell::controlColor(ui.PanelTxtToolT1), shell::kColorCream);
    EXPECT_EQ(shell::fontColor(ui.LabelTI), shell::kColorSilver);
    const shell::ColorSlots kept = w.Colors;
    // The scheme's colours themselves are untouched, so becoming active again paints the chrome
    // from them.
    w.schemes().SetActiveLook(true);
    EXPECT_EQ(w.Colors, kept);
    EXPECT_EQ(shell::controlColor(ui.LabelT), w.Colors.frame);
    EXPECT_EQ(shell::controlColor(ui.PanelTopT), w.Colors.title);
    EXPECT_EQ(shell::fontColor(ui.LabelTI), 0);
}

TEST_F(Frame, TheStartInstallsWhatAnUpdateStaged)
{
    // An updater staged in the Upgrade folder must replace the one beside the program at the
    // start, leaving Upgrade empty.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Upgrade"));
    QFile staged(file("Upgrade/OrvaneSoftUp"));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.write("new updater");
    staged.close();
    QFile old(file("OrvaneSoftUp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old updater");
    old.close();
    open();
    QFile installed(file("OrvaneSoftUp"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "new updater");
    EXPECT_TRUE(QDir(file("Upgrade")).isEmpty());
}

} // namespace

// At 200 pixels the six page tabs do not fit: arrows at the strip's end, on a face of their own over the
// tabs beneath, bring every tab within reach of a click.
TEST_F(Frame, EveryPageTabIsReachableInANarrowLeftPanel)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    w.showCentred();
    idle();
    ui.PanelLeft->setFixedWidth(200);
    w.frame().Splitter1Moved();
    idle();
    shell::TabSet* tabs = ui.TabSetTL;
    ASSERT_EQ(tabs->count(), 6);
    // The last tab ends past the strip's right side, so at least one tab cannot be clicked without
    // scrolling.
    ASSERT_GT(tabs->tabRect(5).right(), tabs->width());
    auto* back = tabs->findChild<QToolButton*>("ScrollLeftButton");
    auto* forward = tabs->findChild<QToolButton*>("ScrollRightButton");
    ASSERT_TRUE(back && forward && forward->isVisible());

    const QImage image = tabs->grab().toImage();
    for (const QToolButton* button : {back, forward}) {
        SCOPED_TRACE(button->objectName().toStdString());
        int face = 0;
        int other = 0;
        // Pixels under each arrow button equal to the strip's background make up its face; others
        // are the arrow or tabs that show through.
        const QRect area = button->geometry().intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++(image.pixelColor(x, y) == tabs->backgroundColor() ? face : other);
        EXPECT_GT(face, area.width() * area.height() * 3 / 4); // no tab shows through
        EXPECT_GT(other, 0); // the arrow
    }

    // From the last tab to the first, the strip is scrolled with the arrows until the tab lies
    // wholly left of the back button, which starts the pair of arrows.
    for (int i = tabs->count() - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        // The loop is capped at one press per tab, so a scroll that never brings the tab in still
        // ends.
        for (int presses = 0; presses < tabs->count(); ++presses) {
            const QRect r = tabs->tabRect(i);
            if (r.left() >= 0 && r.right() < back->x())
                break;
            (r.left() < 0 ? back : forward)->click();
        }
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(tabs->tabIndex(), i);
    }
}
