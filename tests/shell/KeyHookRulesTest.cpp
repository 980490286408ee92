/*
 * Checks the pure rules behind the application's keyboard hook. decideKey maps a virtual key and
 * the Ctrl and Shift state to a KeyDecision, and isHandled says which decisions consume the key.
 * virtualKeyFromQt and isSystemKey translate Qt key codes and modifiers into the virtual-key space
 * that decideKey reads. The decision table runs as a parameterised suite with one KeyCase per row,
 * so each row passes or fails and is reported on its own. No window or event loop is needed, since
 * every call takes and returns plain values.
 */
#include "shell/KeyHookRules.h"

#include <gtest/gtest.h>

namespace {

using shell::KeyDecision;
namespace vk = shell::vk;

// One row of the decision table: a virtual key, whether Ctrl and Shift are held, and the decision
// decideKey must return for that combination.
struct KeyCase {
    int key;
    bool ctrl;
    bool shift;
    KeyDecision decision;
};

// gtest finds this overload by argument-dependent lookup when it names a parameter, so a failing
// row prints as "vk 65 ctrl" rather than as the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << "vk " << c.key << (c.ctrl ? " ctrl" : "") << (c.shift ? " shift" : "");
}

// Holds no state of its own; each KeyCase listed in the instantiation below becomes one separate
// test.
class KeyTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, DecidesAsTheHookTableSays)
{
    const KeyCase c = GetParam();
    // The streamed key and flags repeat the row in the assertion message itself, so the failing
    // combination shows beside the two decisions that differ.
    EXPECT_EQ(shell::decideKey(c.key, c.ctrl, c.shift), c.decision) << c.key << " ctrl " << c.ctrl << " shift " << c.shift;
}

// Ctrl+Home and Shift+Right still pass unmarked, so navigation keys are decided before modifiers
// are looked at. Shift turns Ctrl+Z into Redo, but it turns Ctrl+A from SetAll into a swallowed
// key. vk::F1 + 4 is F5, which is marked and passed so its shortcut can still run.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(
        // navigation keys pass untouched, with or without Ctrl
        KeyCase{vk::Tab, false, false, KeyDecision::PassUnmarked}, KeyCase{vk::Shift, false, true, KeyDecision::PassUnmarked},
        KeyCase{vk::Pause, false, false, KeyDecision::PassUnmarked}, KeyCase{vk::CapsLock, false, false, KeyDecision::PassUnmarked},
        KeyCase{vk::Escape, false, false, KeyDecision::PassUnmarked}, KeyCase{vk::PageUp, false, false, KeyDecision::PassUnmarked},
        KeyCase{vk::PageDown, false, false, KeyDecision::PassUnmarked}, KeyCase{vk::End, false, false, KeyDecision::PassUnmarked},
        KeyCase{vk::Home, true, false, KeyDecision::PassUnmarked}, KeyCase{vk::Left, false, false, KeyDecision::PassUnmarked},
        KeyCase{vk::Up, false, false, KeyDecision::PassUnmarked}, KeyCase{vk::Right, false, true, KeyDecision::PassUnmarked},
        KeyCase{vk::Down, false, false, KeyDecision::PassUnmarked},
        KeyCase{vk::Enter, false, false, KeyDecision::LineBreak}, KeyCase{vk::Enter, true, false, KeyDecision::LineBreak},
        KeyCase{vk::Delete, false, false, KeyDecision::Delete}, KeyCase{vk::LeftWin, false, false, KeyDecision::NoteMenu},
        KeyCase{vk::RightWin, false, false, KeyDecision::NoteMenu}, KeyCase{vk::Apps, false, false, KeyDecision::NoteMenu},
        // any other key without Ctrl marks the note and goes on (F5 reaches its action's shortcut)
        KeyCase{'A', false, false, KeyDecision::MarkAndPass}, KeyCase{'A', false, true, KeyDecision::MarkAndPass},
        KeyCase{vk::F1 + 4, false, false, KeyDecision::MarkAndPass}, KeyCase{vk::Other, false, false, KeyDecision::MarkAndPass},
        // Ctrl letters
        KeyCase{'A', true, false, KeyDecision::SetAll}, KeyCase{'B', true, false, KeyDecision::Bold},
        KeyCase{'C', true, false, KeyDecision::Copy}, KeyCase{'E', true, false, KeyDecision::Centre},
        KeyCase{'F', true, false, KeyDecision::Find}, KeyCase{'I', true, false, KeyDecision::Italic},
        KeyCase{'L', true, false, KeyDecision::AlignLeft}, KeyCase{'R', true, false, KeyDecision::AlignRight},
        KeyCase{'U', true, false, KeyDecision::Underline}, KeyCase{'V', true, false, KeyDecision::Paste},
        KeyCase{'X', true, false, KeyDecision::Cut}, KeyCase{'Z', true, false, KeyDecision::Undo},
        KeyCase{'Z', true, true, KeyDecision::Redo},
        // every other Ctrl combination is swallowed, Ctrl+S included
        KeyCase{'S', true, false, KeyDecision::Swallow}, KeyCase{'P', true, false, KeyDecision::Swallow},
        KeyCase{'N', true, false, KeyDecision::Swallow}, KeyCase{'A', true, true, KeyDecision::Swallow},
        KeyCase{vk::Control, true, false, KeyDecision::Swallow}));

// isHandled is false for both pass decisions and true for Swallow and LineBreak. The pass
// decisions leave the key to travel on after the hook, while the other two consume it.
TEST(KeyHook, HandledDecisions)
{
    EXPECT_FALSE(shell::isHandled(KeyDecision::PassUnmarked));
    EXPECT_FALSE(shell::isHandled(KeyDecision::MarkAndPass));
    EXPECT_TRUE(shell::isHandled(KeyDecision::Swallow));
    EXPECT_TRUE(shell::isHandled(KeyDecision::LineBreak));
}

// Letters and digits keep their character code. Return and keypad Enter both become Enter, F5
// lands four after F1, and Backtab folds into Tab. An unlisted key such as comma becomes
// vk::Other, which the table treats like any other plain key (marked and passed).
TEST(KeyHook, QtKeysMapToVirtualKeys)
{
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_B), 'B');
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_5), '5');
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_Return), vk::Enter);
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_Enter), vk::Enter);
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_F5), vk::F1 + 4);
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_Menu), vk::Apps);
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_Super_R), vk::RightWin);
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_Backtab), vk::Tab);
    EXPECT_EQ(shell::virtualKeyFromQt(Qt::Key_Comma), vk::Other);
    // Alt without Ctrl and F10 are system keys, which the hook does not examine.
    EXPECT_TRUE(shell::isSystemKey(Qt::Key_X, Qt::AltModifier));
    EXPECT_TRUE(shell::isSystemKey(Qt::Key_F10, Qt::NoModifier));
    // Adding Ctrl to Alt takes the key out of the system set, so Ctrl+Alt+X is not treated as a
    // system key.
    EXPECT_FALSE(shell::isSystemKey(Qt::Key_X, Qt::AltModifier | Qt::ControlModifier));
    // A plain letter with no modifier is not a system key either.
    EXPECT_FALSE(shell::isSystemKey(Qt::Key_X, Qt::NoModifier));
}

} // namespace
