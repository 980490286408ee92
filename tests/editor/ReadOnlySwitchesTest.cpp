// The global and the per-note read-only switches, their settings and the note windows' design mode.
#include "EditorTestWindow.h"

#include "editor/EditGuards.h"
#include "editor/ReadOnlySwitches.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/SettingValue.h"

#include <QAction>
#include <QMdiArea>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using edtest::EditorTestWindow;

// Note keys for the per-note switch: each note's read-only state is stored in the "EditIS"
// settings section under its own key, as editIS(kA) reads it.
const QString kA = QStringLiteral("100000000000000001");
const QString kB = QStringLiteral("100000000000000002");
const QByteArray kPage = "<html><body><p>text</p></body></html>";

// Returns the browser's design mode as an optional, so a browser that gives no answer fails each
// comparison with std::optional<bool>(false) instead of passing as read-only.
std::optional<bool> design(TTXT1* w) { return w->Browser->designMode(); }
QString editIS(const QString& key) { return storage::SettingValue('r', "EditIS", key, "<none>"); }

class ReadOnlySwitchesTest : public ::testing::Test {
protected:
    // Both switches are looked up in the test window by object name, and NoteIsEditable reads its
    // answer from their checked states.
    QAction* global() const { return main.part<QAction>("WBOlRed"); }
    QAction* own() const { return main.part<QAction>("WB_OlRedO1"); }
    EditorTestWindow main;
};

TEST_F(ReadOnlySwitchesTest, EditableOnlyWhileBothSwitchesAreOff)
{
    // Every combination of the two switches: a note counts as editable only in the first row,
    // where both are off.
    const struct {
        bool global, own, editable;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        global()->setChecked(c.global);
        own()->setChecked(c.own);
        EXPECT_EQ(editor::NoteIsEditable(), c.editable) << c.global << c.own;
    }
}

TEST_F(ReadOnlySwitchesTest, GlobalSwitchTakesEveryNoteOutOfDesignModeAndIsRemembered)
{
    // With no note window open, trigger still flips the switch, stores it and latches its tool
    // button.
    global()->trigger(); // no note window: only the setting and the button
    EXPECT_TRUE(global()->isChecked());
    // The global switch is stored under "ALLRed", with "-1" for on and "0" for off.
    EXPECT_EQ(editIS("ALLRed"), "-1");
    EXPECT_TRUE(main.part<QToolButton>("SpeedButtonOlRed")->isChecked());
    global()->trigger();
    EXPECT_EQ(editIS("ALLRed"), "0");

    TTXT1* a = main.openNote("A", kA, kPage);
    TTXT1* b = main.openNote("B", kB, kPage);
    // Turning the global switch on applies to every open note window, not only the active one.
    global()->trigger();
    EXPECT_EQ(design(a), std::optional<bool>(false));
    EXPECT_EQ(design(b), std::optional<bool>(false));
    EXPECT_EQ(editIS("ALLRed"), "-1");

    // At the next start the switch is on again and notes open outside design mode.
    global()->setChecked(false);
    // The stored value is still "-1", because setChecked alone does not trigger the action, so
    // restoring from the setting checks the switch again.
    editor::ReadOnlySwitches::restoreGlobalSwitch();
    EXPECT_TRUE(global()->isChecked());
    TTXT1* c = main.openNote("C", "100000000000000003", kPage);
    EXPECT_EQ(design(c), std::optional<bool>(false));

    // Global off puts both A and C back into design mode, since neither has its own switch on.
    global()->trigger();
    EXPECT_EQ(design(a), std::optional<bool>(true));
    EXPECT_EQ(design(c), std::optional<bool>(true));
}

TEST_F(ReadOnlySwitchesTest, PerNoteSwitchIsKeptForThatNote)
{
    own()->trigger(); // no note window: nothing changes
    EXPECT_FALSE(own()->isChecked());

    TTXT1* a = main.openNote("A", kA, kPage);
    // A is now the active note window, so the per-note switch applies to it and clears its
    // modified flag.
    own()->trigger();
    EXPECT_TRUE(own()->isChecked());
    EXPECT_FALSE(a->IsEditable);
    EXPECT_FALSE(a->IsModified);
    EXPECT_EQ(design(a), std::optional<bool>(false));
    // The per-note switch stores "0" under the note's key, while the global switch stores "-1".
    EXPECT_EQ(editIS(kA), "0");
    EXPECT_TRUE(main.part<QToolButton>("SpeedButtonOlRedO1")->isChecked());

    TTXT1* b = main.openNote("B", kB, kPage); // B shows its own state
    // Opening B makes it active, and the per-note action is set from B's setting, which has no
    // stored value.
    EXPECT_FALSE(own()->isChecked());
    EXPECT_EQ(editIS(kA), "0");
    EXPECT_FALSE(editor::ReadOnlySwitches::noteEditableSetting(kA));
    EXPECT_TRUE(editor::ReadOnlySwitches::noteEditableSetting(kB));

    main.area->setActiveSubWindow(a);
    EXPECT_TRUE(own()->isChecked());
    global()->trigger(); // global on, then A's own switch off: A stays read-only until global is off
    own()->trigger();
    EXPECT_TRUE(a->IsEditable);
    EXPECT_EQ(editIS(kA), "<none>");
    // A is flagged editable but stays out of design mode while the global switch is on.
    EXPECT_EQ(design(a), std::optional<bool>(false));
    global()->trigger();
    EXPECT_EQ(design(a), std::optional<bool>(true));
    EXPECT_EQ(design(b), std::optional<bool>(true));
}

// A's per-note switch is on and B's is off; one round of global on and off brings only B back into
// design mode.
TEST_F(ReadOnlySwitchesTest, GlobalOffKeepsNotesWithTheirOwnSwitchReadOnly)
{
    TTXT1* a = main.openNote("A", kA, kPage);
    own()->trigger();
    TTXT1* b = main.openNote("B", kB, kPage);
    global()->trigger();
    global()->trigger();
    EXPECT_EQ(design(a), std::optional<bool>(false));
    EXPECT_EQ(design(b), std::optional<bool>(true));
}

TEST_F(ReadOnlySwitchesTest, StoredTextsReadAsBooleans)
{
    // In this table only "0", "00", "false" and "FALSE" read as read-only; every other text,
    // including the empty one, reads as editable.
    const struct {
        const char* value;
        bool editable;
    } cases[] = {{"0", false}, {"false", false}, {"FALSE", false}, {"00", false}, {"1", true},
                 {"-1", true}, {"true", true},   {"yes", true},     {"", true}};
    for (const auto& c : cases) {
        // Writes ('w') the text straight into the setting, without going through the switch
        // actions.
        storage::SettingValue('w', "EditIS", kA, c.value);
        EXPECT_EQ(editor::ReadOnlySwitches::noteEditableSetting(kA), c.editable) << c.value;
    }
}

} // namespace
