// The tab bar of note windows and the group commands on them, with real note windows.
#include "ShellFixture.h"
#include "support/WindowShot.h"

#include "shell/ApplicationEvents.h"
#include "shell/TabSet.h"
#include "shell/WindowManagement.h"
#include "shell/WindowTabBar.h"
#include "shell/MainWindowUi.h"

#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "trees/gui/NoteLocator.h"
#include "storage/gui/Dialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QImage>
#include <QStyle>
#include <QScreen>

namespace {

using shtest::ShellFixture;

class NoteWindows : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        open();
        window->showCentred();
        idle();
    }
    // Tab titles in order.
    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < window->ui().TabSet1->count(); ++i)
            titles << window->ui().TabSet1->tabText(i);
        return titles;
    }
    QStringList windowTitles() const
    {
        QStringList titles;
        for (QMdiSubWindow* child : window->MDIChildren())
            titles << child->windowTitle();
        return titles;
    }
    void click(const QPoint& at)
    {
        shell::TabSet* tabs = window->ui().TabSet1;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(tabs->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tabs, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(tabs->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tabs, &release);
    }
    // Opens A, B, C, D one after the other; the tabs then run D, C, B, A.
    void openFour()
    {
        for (const char* title : {"A", "B", "C", "D"})
            openNote(title, QStringLiteral("10000000000000000%1").arg(title[0] - 'A'));
        window->RebuildWindowTabs();
    }
};

TEST_F(NoteWindows, TabsFollowTheActivationOrder)
{
    openNote("first", "100000000000000001");
    openNote("second", "100000000000000002");
    TTXT1* third = openNote("third", "100000000000000003");
    EXPECT_EQ(tabTitles(), (QStringList{"third", "second", "first"}));
    EXPECT_EQ(window->ui().TabSet1->tabIndex(), 0);
    QList<int> tags;
    for (QMdiSubWindow* child : window->MDIChildren())
        tags << platform::tag(child);
    EXPECT_EQ(tags, (QList<int>{1, 2, 3}));

    // A click on the tab of "first" activates it; the order of the tabs changes only at a rebuild.
    const QRect firstTab = window->ui().TabSet1->tabRect(2);
    click(QPoint(firstTab.left() + 25, firstTab.center().y()));
    EXPECT_EQ(window->ActiveMDIChild()->windowTitle(), "first");
    EXPECT_EQ(tabTitles(), (QStringList{"third", "second", "first"}));
    window->RebuildWindowTabs();
    EXPECT_EQ(tabTitles(), (QStringList{"first", "third", "second"}));
    EXPECT_EQ(platform::tag(third), 2);
}

TEST_F(NoteWindows, TheCloseMarkIsTheRightMostTenPixels)
{
    openNote("keep", "100000000000000001");
    openNote("close me", "100000000000000002");
    shell::TabSet* tabs = window->ui().TabSet1;
    const QRect keep = tabs->tabRect(1);
    click(QPoint(keep.right() - 10, keep.center().y())); // 10 pixels left of the edge: activates
    EXPECT_EQ(window->MDIChildren().size(), 2);
    EXPECT_EQ(window->ActiveMDIChild()->windowTitle(), "keep");
    window->RebuildWindowTabs(); // "keep" first now
    const QRect closing = tabs->tabRect(1);
    click(QPoint(closing.right() - 9, closing.center().y())); // 9 pixels: closes
    idle();
    EXPECT_EQ(windowTitles(), QStringList{"keep"});
    // The note window's destruction asked for the rebuild at the next idle moment.
    idle();
    EXPECT_EQ(tabTitles(), QStringList{"keep"});
    EXPECT_TRUE(window->ApplicationEvents1->onIdleName().isEmpty());
}

TEST_F(NoteWindows, TabIconsFollowTheNoteWindows)
{
    TTXT1* binned = openNote("binned", "100000000000000001");
    TTXT1* chosen = openNote("chosen", "100000000000000002");
    TTXT1* plain = openNote("plain", "100000000000000003");
    binned->LX = 100;
    binned->ImgIn = 60;
    chosen->ImgIn = 51;
    plain->ImgIn = 50;
    shell::WindowTabBar& bar = window->windowTabs();
    EXPECT_EQ(bar.tabIcon(0), 14); // plain
    EXPECT_EQ(bar.tabIcon(1), 51); // chosen
    EXPECT_EQ(bar.tabIcon(2), 17); // binned
    EXPECT_EQ(bar.tabIcon(7), 14); // no window
}

TEST_F(NoteWindows, CloseLeftRightAndAllButTheActive)
{
    openFour();
    shell::TabSet* tabs = window->ui().TabSet1;
    ASSERT_EQ(tabTitles(), (QStringList{"D", "C", "B", "A"}));
    tabs->setTabIndex(2); // B selected: D and C lie left of it
    window->windows().MDIChildLeftCloseClick();
    idle();
    EXPECT_EQ(windowTitles().size(), 2);
    EXPECT_FALSE(windowTitles().contains("D"));
    EXPECT_FALSE(windowTitles().contains("C"));

    window->RebuildWindowTabs();
    tabs->setTabIndex(tabs->count() - 1); // the last tab: nothing right of it
    window->windows().MDIChildRcloseClick();
    idle();
    EXPECT_EQ(windowTitles().size(), 2);
    tabs->setTabIndex(0);
    window->windows().MDIChildRcloseClick();
    idle();
    EXPECT_EQ(windowTitles().size(), 1);
}

TEST_F(NoteWindows, CloseAllButTheActiveLeavesOnlyIt)
{
    openFour();
    const QString active = window->ActiveMDIChild()->windowTitle();
    qobject_cast<TTXT1*>(window->ActiveMDIChild())->setPinned(true);
    window->windows().MDIChildCUcloseClick();
    idle();
    EXPECT_EQ(windowTitles(), QStringList{active});
}

TEST_F(NoteWindows, CloseAllAsksForEveryModifiedNoteAndClosesEveryWindow)
{
    openFour();
    for (QMdiSubWindow* child : window->MDIChildren()) {
        auto* note = qobject_cast<TTXT1*>(child);
        note->IsModified = note->Cap == "B" || note->Cap == "D";
        note->setPinned(note->Cap == "A"); // pinned windows close too
    }
    yesNo = {false, false};
    window->windows().MDIChildAllCloseClick();
    idle();
    EXPECT_TRUE(windowTitles().isEmpty());
    int questions = 0;
    for (const shtest::Box& box : boxes)
        questions += box.kind == int(storage::DialogKind::YesNo);
    EXPECT_EQ(questions, 2);
}

// The tab menu acts on the active window and the selected tab: a right click on another tab opens the
// menu and leaves both as they were, so the menu's "不关" mark and its commands are those of the tab shown
// as selected.
TEST_F(NoteWindows, ARightClickOnAnotherTabOpensTheTabMenuForTheActiveWindow)
{
    openNote("first", "100000000000000001");
    TTXT1* active = openNote("second", "100000000000000002");
    window->RebuildWindowTabs();
    idle();
    Ui::TZI2020Main& ui = window->ui();
    shell::TabSet* tabs = ui.TabSet1;
    ASSERT_EQ(window->ActiveMDIChild(), active);
    const int selected = tabs->tabIndex();
    const int other = selected == 0 ? 1 : 0;
    active->setPinned(true);

    // A right click as the window system gives it: the press, the context menu request, the release.
    const QPoint at = tabs->tabRect(other).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(tabs->mapToGlobal(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &press);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
    QApplication::sendEvent(tabs, &request);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(tabs->mapToGlobal(at)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &release);
    idle();
    EXPECT_TRUE(ui.PopupMenuBJTIT->isVisible());
    EXPECT_EQ(tabs->tabIndex(), selected);
    EXPECT_EQ(window->ActiveMDIChild(), active);
    EXPECT_TRUE(ui.MDIChildNoclose->isChecked()); // the active window's mark
    ui.PopupMenuBJTIT->close();
}

TEST_F(NoteWindows, PinningTogglesTheActiveWindow)
{
    TTXT1* note = openNote("pin", "100000000000000001");
    Ui::TZI2020Main& ui = window->ui();
    window->windows().PopupMenuBJTITPopup();
    EXPECT_FALSE(ui.MDIChildNoclose->isChecked());
    ui.MDIChildNoclose->trigger();
    EXPECT_TRUE(note->pinned());
    window->windows().PopupMenuBJTITPopup();
    EXPECT_TRUE(ui.MDIChildNoclose->isChecked());
    ui.MDIChildNoclose->trigger();
    EXPECT_FALSE(note->pinned());
}

TEST_F(NoteWindows, TheWindowLimitTakesEveryWholeNumberOfZeroOrMore)
{
    Ui::TZI2020Main& ui = window->ui();
    texts = {"6"};
    ui.WindowsMax->trigger();
    EXPECT_EQ(platform::tag(ui.WindowsMax), 6);
    EXPECT_EQ(setting("SET", "WindowsMax"), "6");
    EXPECT_TRUE(ui.WindowsMax->text().endsWith(": 6"));
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last().proposed, "4");

    texts = {"0"};
    ui.WindowsMax->trigger();
    EXPECT_EQ(platform::tag(ui.WindowsMax), 0);
    EXPECT_EQ(setting("SET", "WindowsMax"), "0");
    EXPECT_TRUE(ui.WindowsMax->text().endsWith(": 0"));
    texts = {"6"};
    ui.WindowsMax->trigger();

    for (const char* refused : {"-2", "99999999999999"}) {
        const int shown = int(boxes.size());
        texts = {refused};
        ui.WindowsMax->trigger();
        EXPECT_EQ(platform::tag(ui.WindowsMax), 6) << refused;
        EXPECT_EQ(setting("SET", "WindowsMax"), "6");
        EXPECT_EQ(boxes.size(), shown + 2) << refused; // the question, then the refusal
    }
    texts.clear(); // cancelled
    ui.WindowsMax->trigger();
    EXPECT_EQ(platform::tag(ui.WindowsMax), 6);
    texts = {"6"}; // the proposed number: left as it was
    ui.WindowsMax->trigger();
    EXPECT_TRUE(ui.WindowsMax->text().endsWith(": 6"));
    EXPECT_FALSE(ui.WindowsMax->text().contains(": 6: "));
}

TEST_F(NoteWindows, RemovingTheActiveMaximisedWindowKeepsTheOthersMaximised)
{
    // Deleting a note and moving it to the bin both take its window away without its close path.
    openFour();
    ASSERT_TRUE(window->ActiveMDIChild()->isMaximized());
    for (const QString& removed : {QStringLiteral("D"), QStringLiteral("C")}) {
        auto* active = qobject_cast<TTXT1*>(window->ActiveMDIChild());
        ASSERT_TRUE(active);
        ASSERT_EQ(active->Cap, removed);
        EXPECT_TRUE(trees::NoteLocator::NoteWindowOp(1, active->ID, QString()));
        idle();
        ASSERT_EQ(windowTitles().size(), removed == "D" ? 3 : 2);
        QMdiSubWindow* now = window->ActiveMDIChild();
        ASSERT_TRUE(now) << removed.toStdString();
        EXPECT_TRUE(now->isMaximized()) << removed.toStdString();
    }
    // The maximised layout goes on: the window chosen next shows maximised as well.
    QMdiSubWindow* chosen = window->MDIChildren().last();
    window->mdiArea()->setActiveSubWindow(chosen);
    idle();
    EXPECT_TRUE(chosen->isMaximized());
    // A window that is not the active one goes without changing the active one's state.
    auto* other = qobject_cast<TTXT1*>(window->MDIChildren().last());
    QMdiSubWindow* active = window->ActiveMDIChild();
    ASSERT_NE(other, active);
    EXPECT_TRUE(trees::NoteLocator::NoteWindowOp(1, other->ID, QString()));
    idle();
    EXPECT_EQ(window->ActiveMDIChild(), active);
    EXPECT_TRUE(active->isMaximized());
}

TEST_F(NoteWindows, APressOnTheEmptyStripLeavesNoDragBehind)
{
    // Offscreen the desktop cannot move the window: the program moves it while the button is held.
    window->resize(700, 500);
    idle();
    openNote("only", "100000000000000001");
    shell::TabSet* tabs = window->ui().TabSet1;
    const QPoint empty(tabs->width() - 5, tabs->height() / 2);
    ASSERT_LT(tabs->tabAtPoint(empty), 0);
    auto send = [](QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                   Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(tabs, QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    send(tabs, QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);

    // A later drag on the bottom-right edge label resizes; the window's place stays.
    QWidget* edge = window->findChild<QWidget*>(QStringLiteral("LabelBR"));
    ASSERT_TRUE(edge);
    const QPoint place = window->pos();
    const QSize size = window->size();
    send(edge, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    send(edge, QEvent::MouseMove, QPoint(-38, -28), Qt::NoButton, Qt::LeftButton);
    send(edge, QEvent::MouseButtonRelease, QPoint(-38, -28), Qt::LeftButton, Qt::NoButton);
    idle();
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->size(), size - QSize(40, 30));
}

TEST_F(NoteWindows, TheArrangementButtonCascadesThenTilesAndItsRightButtonClosesAll)
{
    openFour();
    window->windows().SBPLWliMouseUp(Qt::LeftButton);
    EXPECT_EQ(platform::tag(window->ui().SBPLWli), 1);
    EXPECT_FALSE(window->ActiveMDIChild()->isMaximized());
    window->windows().SBPLWliMouseUp(Qt::LeftButton);
    EXPECT_EQ(platform::tag(window->ui().SBPLWli), 0);
    const QList<QMdiSubWindow*> children = window->MDIChildren();
    for (QMdiSubWindow* child : children)
        EXPECT_EQ(child->height(), window->mdiArea()->viewport()->height());
    window->windows().SBPLWliMouseUp(Qt::MiddleButton);
    EXPECT_EQ(windowTitles().size(), 4);
    window->windows().SBPLWliMouseUp(Qt::RightButton);
    idle();
    EXPECT_TRUE(windowTitles().isEmpty());
}

// True when some row of the area holds more than one colour: a title, an icon or a button is drawn there,
// not a bare gradient.
bool drawsMoreThanAGradient(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left() + 1; x <= area.right(); ++x)
            if (image.pixel(x, y) != image.pixel(area.left(), y))
                return true;
    return false;
}

TEST_F(NoteWindows, WindowsCascadedFromMaximisedShowTheirWholeTitleBarsOnScreen)
{
    openFour(); // the front window is maximised, without a frame of its own
    window->resize(900, 650);
    idle();
    ASSERT_TRUE(window->ActiveMDIChild()->isMaximized());
    window->windows().SBPLWliMouseUp(Qt::LeftButton);
    idle(800); // past the frames' own resize delay
    // What the screen shows (the window's backing store), not a fresh rendering.
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    qytest::saveWindowShot(window.get(), "shell-cascaded-from-maximised");
    for (QMdiSubWindow* child : window->mdiArea()->subWindowList(QMdiArea::StackingOrder)) {
        SCOPED_TRACE(child->windowTitle().toStdString());
        EXPECT_FALSE(child->isMaximized());
        EXPECT_FALSE(child->windowFlags().testFlag(Qt::FramelessWindowHint));
        const int bar = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
        const QPoint at = child->mapTo(window.get(), QPoint(0, 0)) * screen.devicePixelRatio();
        const QRect title(at + QPoint(6, 4), QSize(std::min(child->width(), 200) - 12, bar - 8));
        ASSERT_TRUE(screen.rect().contains(title));
        EXPECT_TRUE(drawsMoreThanAGradient(screen, title));
    }
}

TEST_F(NoteWindows, CascadedWindowsKeepAUsableSizeAndEachShowsItsTitleBar)
{
    openFour();
    window->resize(900, 650);
    idle();
    window->windows().SBPLWliMouseUp(Qt::LeftButton);
    idle();
    qytest::saveWindowShot(window.get(), "shell-cascaded-notes");
    const QSize frame = window->mdiArea()->viewport()->size();
    QList<QPoint> corners;
    for (QMdiSubWindow* child : window->mdiArea()->subWindowList(QMdiArea::StackingOrder)) {
        SCOPED_TRACE(child->windowTitle().toStdString());
        EXPECT_FALSE(child->isMinimized() || child->isMaximized());
        EXPECT_GE(child->width(), frame.width() / 2);
        EXPECT_GE(child->height(), frame.height() / 2);
        EXPECT_TRUE(QRect(QPoint(), frame).contains(child->geometry()));
        if (!corners.isEmpty()) {
            // Each window lies lower and further right than the one under it, so every title bar shows.
            EXPECT_GT(child->x(), corners.last().x());
            EXPECT_GT(child->y(), corners.last().y());
        }
        corners << child->pos();
    }
    EXPECT_EQ(corners.size(), 4);
}

} // namespace

