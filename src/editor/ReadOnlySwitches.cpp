/*
 * Runs the global and per-note read-only switches of the main window. Each switch is a checkable
 * QAction found by name, and its state goes into a note window's design mode, a toggle button and
 * the settings. A note window is in design mode only while the global switch is off and the
 * window's IsEditable holds. boolText() reads stored per-note values so that unparseable text
 * falls back to editable.
 */
#include "editor/ReadOnlySwitches.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "editor/document/WindowHelpers.h"
#include "platform/core/Text.h"
#include "storage/MainForm.h"
#include "storage/SettingValue.h"

#include <QAction>

#include <optional>

namespace editor {

namespace {

QAction* action(const char* name)
{
    // The action is made checkable on every lookup, so setChecked() toggles it even when it was
    // created plain.
    QAction* a = storage::mainComponent<QAction>(name);
    if (a)
        a->setCheckable(true);
    return a;
}

bool globalOn()
{
    const QAction* a = action("WBOlRed");
    // A missing action counts as off.
    return a && a->isChecked();
}

// A boolean text as the class library reads one: a whole number (0 false, others true), "true"/"false"
// in any case; std::nullopt for any other text.
std::optional<bool> boolText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const int n = platform::strToIntDef(t, 0);
    // Text that is not "true", "false" or a number gives nullopt, which noteEditableSetting()
    // turns into editable.
    if (platform::strToIntDef(t, 1) == n) // a whole number
        return n != 0;
    return std::nullopt;
}

} // namespace

bool ReadOnlySwitches::designModeFor(bool isEditable) { return !globalOn() && isEditable; }

void ReadOnlySwitches::WBOlRedExecute()
{
    QAction* global = action("WBOlRed");
    if (!global)
        return;
    // The action is toggled by hand, so each call flips the state once whatever it was before.
    global->setChecked(!global->isChecked());
    const bool on = global->isChecked();
    for (TTXT1* note : noteWindows())
        SetDesignMode(note->Browser, !on && note->IsEditable);
    // Any non-zero value reads back as on in restoreGlobalSwitch(), so "-1" restores the switch.
    storage::writeSetting(storage::settings::ALLRed, on ? QStringLiteral("-1") : QStringLiteral("0"));
    SetToggleButton(storage::mainComponent<QObject>("SpeedButtonOlRed"), on);
}

void ReadOnlySwitches::WB_OlRedO1Execute()
{
    TTXT1* window = activeNoteWindow();
    QAction* own = action("WB_OlRedO1");
    if (!window || !own)
        return;
    own->setChecked(!own->isChecked());
    // The note's own switch being checked means the note is read-only.
    window->IsEditable = !own->isChecked();
    // The global switch still wins, so clearing the note's switch gives design mode only while the
    // global one is off.
    SetDesignMode(window->Browser, window->IsEditable && !globalOn());
    SetToggleButton(storage::mainComponent<QObject>("SpeedButtonOlRedO1"), own->isChecked());
    const QString section = QString::fromLatin1(storage::settings::kEditIS);
    if (window->IsEditable)
        storage::SettingValue(QLatin1Char('d'), section, window->ID, QString());
    else
        storage::SettingValue(QLatin1Char('w'), section, window->ID, QStringLiteral("0"));
}

void ReadOnlySwitches::restoreGlobalSwitch()
{
    QAction* global = action("WBOlRed");
    if (!global)
        return;
    // Only a stored 0, or no value at all, leaves the global switch off.
    global->setChecked(storage::readSettingInt(storage::settings::ALLRed, 0) != 0);
    SetToggleButton(storage::mainComponent<QObject>("SpeedButtonOlRed"), global->isChecked());
}

bool ReadOnlySwitches::noteEditableSetting(const QString& noteId)
{
    const QString value = storage::SettingValue(QLatin1Char('r'), QString::fromLatin1(storage::settings::kEditIS),
                                                noteId, QString::fromLatin1(storage::settings::kNoteEditableDefault));
    // An unreadable value counts as editable, as does the default.
    return boolText(value).value_or(true);
}

} // namespace editor
