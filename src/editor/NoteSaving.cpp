/*
 * Saves note windows through storage::NoteContent and decides whether the main window may close.
 * saveNote is the single save path: WB_SAVEExecute uses it for the active note, and saveAll walks
 * the windows in noteWindows order. Each path first takes in pending page change reports, so a
 * change whose report has not arrived still marks the note modified before the IsModified check.
 * At exit, one deadline bounds the browser call timeouts of the whole walk. The order there is
 * FormCloseQuery setting the closing flag, then FormClose running a silent saveAll and clearing
 * the flag again if the user chooses to stay.
 */
#include "editor/NoteSaving.h"

#include "editor/EditGuards.h"
#include "editor/EditorTexts.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "search/MThread.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/NoteContent.h"

#include "platform/browser/NoteBrowser.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>

namespace editor {

namespace {

// The Tag of WB_SaveAll is the silent flag; any nonzero value suppresses save-all's messages.
QObject* saveAllAction() { return storage::mainComponent<QObject>("WB_SaveAll"); }

QString bracketed(const QString& title) { return QStringLiteral("[") + title + QStringLiteral("]"); }

// At exit the engine calls of the whole walk share one limit: a renderer that is stuck or gone costs it
// once, not 20 s for every window; the notes past it are reported as not saved.
constexpr std::chrono::milliseconds kExitSaveLimit{45000};

// A page that does not say within this whether it changed is taken as unchanged: a renderer that is stuck
// or gone costs a clean note no more than this.
constexpr std::chrono::milliseconds kChangeQueryLimit{5000};

// Runs `work` with the note's engine calls bounded by `bound` and what is left of the limit.
bool bounded(TTXT1* note, const QDeadlineTimer& limit, std::chrono::milliseconds bound,
             const std::function<bool()>& work)
{
    // A QPointer is used because the browser may be gone after work runs; the old timeout is
    // restored only if the browser still exists.
    const QPointer<platform::NoteBrowser> browser = note->Browser;
    if (!browser)
        return work();
    const std::chrono::milliseconds before = browser->callTimeout();
    // The bound can only narrow the browser's current timeout, never widen it. A finite limit also
    // shrinks it to the time left: a 20000 ms timeout, a 5000 ms bound and 3000 ms left give 3000
    // ms, and an expired limit gives 0.
    bound = std::min(bound, before);
    if (!limit.isForever())
        bound = std::min(bound, std::chrono::milliseconds(limit.remainingTime()));
    browser->setCallTimeout(bound);
    const bool done = work();
    if (browser)
        browser->setCallTimeout(before);
    return done;
}

bool saveWithin(TTXT1* note, QString* reason, const QDeadlineTimer& limit)
{
    // milliseconds::max() leaves only the browser's own timeout and the shared limit to bound the
    // save.
    return bounded(note, limit, std::chrono::milliseconds::max(), [&] { return NoteSaving::saveNote(note, reason); });
}

void takeInPageChangesWithin(TTXT1* note, const QDeadlineTimer& limit)
{
    // The result is dropped; callers read IsModified afterwards instead.
    bounded(note, limit, kChangeQueryLimit, [note] { return note->Browser && note->Browser->takeChangeReports(); });
}

} // namespace

std::function<void()>& NoteSaving::mergePassStarter()
{
    // Callers check that the starter is non-empty before calling it, so clearing it starts no
    // merge pass.
    static std::function<void()> starter = [] { search::StartMThread(); };
    return starter;
}

bool NoteSaving::saveNote(TTXT1* window, QString* reason)
{
    // A missing window or browser fails with an empty reason.
    if (!window || !window->Browser) {
        if (reason)
            *reason = QString();
        return false;
    }
    try {
        // A result of 1 or more counts as stored. A lower result takes its reason from
        // lastNoteSaveError, and a StorageError takes its reason from the exception.
        if (storage::NoteContent(0, window->Browser, window->libraryId(), window->ID) >= 1)
            return true;
        if (reason)
            *reason = storage::lastNoteSaveError();
    } catch (const storage::StorageError& e) {
        if (reason)
            *reason = e.message();
    }
    return false;
}

void NoteSaving::takeInPageChanges(TTXT1* window)
{
    if (window)
        takeInPageChangesWithin(window, QDeadlineTimer(QDeadlineTimer::Forever));
}

void NoteSaving::WB_SAVEExecute()
{
    if (!NoteIsEditable())
        return;
    TTXT1* window = activeNoteWindow();
    // Done before the IsModified check, so a page change whose report is still pending causes a
    // save; a null window is accepted here.
    takeInPageChanges(window);
    if (!window || !window->IsModified)
        return;
    QString reason;
    if (!saveNote(window, &reason)) {
        storage::ShowInfo(storage::languageText(texts::SaveFailed) + QStringLiteral("\r") + bracketed(window->Cap)
                          + QStringLiteral(" ") + reason);
        return;
    }
    // Cleared only after a successful save; a failed save keeps the note modified.
    window->IsModified = false;
    // No merge pass is started while the program is closing.
    if (!programClosing() && mergePassStarter())
        mergePassStarter()();
    storage::ShowInfo(bracketed(window->Cap) + QStringLiteral(": ") + storage::languageText(storage::lang::SAVEDone));
}

QString NoteSaving::saveAll()
{
    QString saved;
    QString failed;
    bool firstMet = false;
    // At exit the whole walk shares one deadline; otherwise only each browser's own timeout
    // applies.
    const QDeadlineTimer limit(programClosing() ? QDeadlineTimer(kExitSaveLimit) : QDeadlineTimer::Forever);
    for (TTXT1* note : noteWindows()) {
        if (note->ID.isEmpty())
            continue; // a window still being opened holds no note yet
        // Only the first note that has an ID is written as the note to reopen; noteWindows lists
        // the most recently focused window first.
        if (programClosing() && !firstMet) {
            try {
                storage::writeSetting(storage::settings::L1,
                                      note->libraryId() + storage::recordSeparator() + note->ID);
            } catch (const storage::StorageError&) {
                // Only the note to reopen is lost; the notes themselves are saved below.
            }
        }
        firstMet = true;
        // Pending changes are asked for only when the note is not already modified, and the second
        // check then skips notes that are still clean.
        if (!note->IsModified)
            takeInPageChangesWithin(note, limit);
        if (!note->IsModified)
            continue;
        QString reason;
        // A note that fails, including one whose engine call ran past the shared limit, stays
        // modified and is listed with its reason.
        if (saveWithin(note, &reason, limit)) {
            saved += bracketed(note->Cap) + QStringLiteral("\r");
            note->IsModified = false;
        } else {
            failed += bracketed(note->Cap) + QStringLiteral(" ") + reason + QStringLiteral("\r");
        }
    }
    QObject* action = saveAllAction();
    // The Tag is reset to 0 only when at least one note was saved; a silent run that saves nothing
    // leaves the Tag as it was.
    const bool silent = platform::tag(action) != 0;
    if (!saved.isEmpty()) {
        if (!programClosing() && mergePassStarter())
            mergePassStarter()();
        if (!silent)
            storage::ShowInfo(saved + QStringLiteral("\r") + storage::languageText(storage::lang::SAVEDone));
        platform::setTag(action, 0);
    }
    if (!failed.isEmpty() && !silent)
        storage::ShowInfo(storage::languageText(texts::SaveFailed) + QStringLiteral("\r") + failed);
    // An empty result means every modified note was saved.
    return failed;
}

void NoteSaving::WB_SaveAllExecute() { saveAll(); }

void NoteSaving::FormCloseQuery() { setProgramClosing(true); }

bool NoteSaving::FormClose()
{
    // Makes saveAll silent. The Tag goes back to 0 on every path out; if saveAll throws, the
    // closing flag is also cleared before the exception is rethrown.
    platform::setTag(saveAllAction(), 1);
    QString failed;
    try {
        failed = saveAll();
    } catch (...) {
        setProgramClosing(false);
        platform::setTag(saveAllAction(), 0);
        throw;
    }
    platform::setTag(saveAllAction(), 0);
    if (failed.isEmpty())
        return true;
    // If the user confirms the exit despite failures, the close goes ahead; declining clears the
    // closing flag, so saves and merge passes work as they do while the program runs.
    if (storage::AskYesNo(storage::languageText(texts::SaveFailedExit) + QStringLiteral("\r\r") + failed))
        return true;
    setProgramClosing(false);
    return false;
}

} // namespace editor
