// The window helpers of the editing commands, on real widgets offscreen.
#include "editor/document/WindowHelpers.h"

#include "platform/core/Component.h"
#include "storage/MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A main window registered as the program's main window for the test's duration.
struct MainWindow {
    // The destructor clears the registration, so later tests do not see a main window that no
    // longer exists.
    QWidget window;
    MainWindow()
    {
        window.resize(400, 300);
        storage::setZI2020Main(&window);
    }
    ~MainWindow() { storage::setZI2020Main(nullptr); }
};

// Two freezes followed by one thaw re-enable updates, so the raw calls keep no count; the child's
// updates follow its parent's.
TEST(FreezeMainRedraw, FreezingIsNotCounted)
{
    MainWindow main;
    auto* child = new QLabel(&main.window);
    editor::FreezeMainRedraw(true);
    editor::FreezeMainRedraw(true);
    EXPECT_FALSE(main.window.updatesEnabled());
    EXPECT_FALSE(child->updatesEnabled());
    editor::FreezeMainRedraw(false);
    EXPECT_TRUE(main.window.updatesEnabled());
    EXPECT_TRUE(child->updatesEnabled());
}

// The guards do count: the inner guard's destruction leaves the window frozen, and only the outer
// one thaws it.
TEST(FreezeMainRedraw, NestedGuardsThawAtTheOutermost)
{
    MainWindow main;
    {
        editor::MainRedrawFreeze outer;
        {
            editor::MainRedrawFreeze inner;
            EXPECT_FALSE(main.window.updatesEnabled());
        }
        EXPECT_FALSE(main.window.updatesEnabled());
    }
    EXPECT_TRUE(main.window.updatesEnabled());
}

// With no main window registered, the raw calls and the guard return without doing anything.
TEST(FreezeMainRedraw, WithoutAMainWindowNothingHappens)
{
    storage::setZI2020Main(nullptr);
    editor::FreezeMainRedraw(true);
    editor::FreezeMainRedraw(false);
    editor::MainRedrawFreeze guard;
}

TEST(WaitPumpingMessages, HandlesPendingEventsOnlyForPositiveCounts)
{
    // For 0 and -3 no events are handled, so the zero-delay timer fires only at the explicit
    // processEvents call.
    for (int n : {0, -3}) {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        editor::WaitPumpingMessages(n);
        EXPECT_FALSE(ran) << n;
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    editor::WaitPumpingMessages(1);
    EXPECT_TRUE(ran);
}

// Latching stores the button's tag as GroupIndex and sets AllowAllUp to false, so a click cannot
// release it; releasing resets GroupIndex to 0 and AllowAllUp to true, and clicks leave it
// unchecked.
TEST(SetToggleButton, LatchesToolButtonsByTheirTag)
{
    QToolButton button;
    platform::setTag(&button, 101);
    editor::SetToggleButton(&button, true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.property("GroupIndex").toInt(), 101);
    EXPECT_FALSE(button.property("AllowAllUp").toBool());
    button.click(); // a latched button stays down
    EXPECT_TRUE(button.isChecked());
    editor::SetToggleButton(&button, false);
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(button.property("GroupIndex").toInt(), 0);
    EXPECT_TRUE(button.property("AllowAllUp").toBool());
    button.click(); // released: a plain button again
    EXPECT_FALSE(button.isChecked());

    // A widget that is not a tool button gets no properties, and a null widget is accepted.
    QLabel label;
    editor::SetToggleButton(&label, true);
    EXPECT_FALSE(label.property("GroupIndex").isValid());
    editor::SetToggleButton(nullptr, true);
}

// Siblings that are hidden or far away do not cover the target.
TEST(WindowIsCovered, ChildWidgetsAndTheirSiblings)
{
    QWidget top;
    top.resize(300, 300);
    auto* target = new QWidget(&top);
    target->setGeometry(10, 10, 100, 100);
    auto* hidden = new QWidget(&top);
    hidden->setGeometry(20, 20, 50, 50);
    auto* apart = new QWidget(&top);
    apart->setGeometry(200, 200, 50, 50);
    top.show();
    hidden->hide();
    QApplication::setActiveWindow(&top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    EXPECT_FALSE(editor::WindowIsCovered(target)); // hidden and distant siblings do not cover
    auto* touching = new QWidget(&top);
    // The target spans x 10 to 109 and this sibling starts at 110, so only their edges meet, yet
    // this still counts as covered while the sibling is above the target.
    touching->setGeometry(110, 50, 20, 20); // starts right where the target ends
    touching->show();
    EXPECT_TRUE(editor::WindowIsCovered(target));
    touching->stackUnder(target); // below the target now
    EXPECT_FALSE(editor::WindowIsCovered(target));
    // A top-level window with no window above it and a null widget are never reported as covered.
    EXPECT_FALSE(editor::WindowIsCovered(&top));
    EXPECT_FALSE(editor::WindowIsCovered(nullptr));
}

// Another top-level window, when it is active and overlaps on screen, covers both this window and
// any child whose own rectangle lies under it.
TEST(WindowIsCovered, AWindowUnderTheActiveWindow)
{
    QWidget below;
    below.setGeometry(100, 100, 200, 200);
    auto* child = new QWidget(&below);
    child->setGeometry(150, 150, 50, 50);
    auto* clear = new QWidget(&below);
    clear->setGeometry(0, 0, 50, 50);
    QWidget above;
    above.setGeometry(250, 250, 100, 100);
    below.show();
    above.show();
    QApplication::setActiveWindow(&above);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&above));
    EXPECT_TRUE(editor::WindowIsCovered(&below));
    EXPECT_TRUE(editor::WindowIsCovered(child)); // through its window
    // This child sits at local 0..50, about 100..150 on screen, so it does not reach the active
    // window, which starts at 250.
    EXPECT_FALSE(editor::WindowIsCovered(clear)); // its own rectangle is not under the other window
    EXPECT_FALSE(editor::WindowIsCovered(&above));
    // Once the active window is moved away, the overlap is gone and nothing is covered.
    above.move(600, 600);
    EXPECT_FALSE(editor::WindowIsCovered(&below));
}

// A list standing in for a tree: marked as the tree library marks its trees.
class FakeTree : public QListWidget {
public:
    explicit FakeTree(const char* name, QWidget* parent) : QListWidget(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setProperty("qyVirtualTree", true);
    }
    void selectAll() override
    {
        ++selectAllCalls;
        QListWidget::selectAll();
    }
    int selectAllCalls = 0;
};

// For a line edit the helper carries out each command on the control itself and returns false,
// which leaves the caller nothing to do.
TEST(EditCommandForFocus, ControlsGetTheCommandThemselves)
{
    MainWindow main;
    auto* edit = new QLineEdit(&main.window);
    main.window.show();
    QApplication::setActiveWindow(&main.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main.window));
    edit->setFocus();
    edit->setText(QStringLiteral("hello world"));
    edit->setSelection(0, 5);
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Copy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::SelectAll));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("hello world"));
    // Selecting six characters covers "hello " and its space, so Delete leaves "world" and Undo
    // then restores the full text.
    edit->setSelection(0, 6);
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Delete));
    EXPECT_EQ(edit->text(), QStringLiteral("world"));
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Undo));
    EXPECT_EQ(edit->text(), QStringLiteral("hello world"));
    edit->selectAll();
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Cut));
    EXPECT_EQ(edit->text(), QString());
    // Cut put the whole text on the clipboard, so Paste restores "hello world".
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Paste));
    EXPECT_EQ(edit->text(), QStringLiteral("hello world"));
}

// With focus in the TreeBQ tree, Delete changes nothing, while SelectAll goes to the TreeBJ tree,
// selects both of its items and moves the focus there.
TEST(EditCommandForFocus, InATreeOnlySelectAllActsAndItSelectsTheNotesTree)
{
    MainWindow main;
    auto* notes = new FakeTree("TreeBJ", &main.window);
    auto* tags = new FakeTree("TreeBQ", &main.window);
    notes->addItems({QStringLiteral("a"), QStringLiteral("b")});
    notes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tags->addItems({QStringLiteral("t")});
    main.window.show();
    QApplication::setActiveWindow(&main.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main.window));
    tags->setFocus();
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Delete));
    EXPECT_EQ(tags->count(), 1);
    EXPECT_EQ(notes->selectAllCalls, 0);
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::SelectAll));
    EXPECT_EQ(notes->selectAllCalls, 1);
    EXPECT_EQ(tags->selectAllCalls, 0);
    EXPECT_EQ(notes->selectedItems().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), notes);
}

TEST(EditCommandForFocus, NoFocusNoCommand)
{
    // Any focus left over from earlier tests is cleared, so there is no focus widget and the
    // helper returns false.
    if (QWidget* w = QApplication::focusWidget())
        w->clearFocus();
    EXPECT_FALSE(editor::EditCommandForFocus(editor::FocusCommand::Copy));
}

} // namespace
