/*
 * Sets up and tears down the scripted environment that ShellFixture tests run in. SetUp points the
 * program and its paths at the temporary folder, then replaces dialogs, exception boxes, colour
 * and file pickers, the tray check and shell launches with lambdas that record each request in the
 * fixture's lists and answer it from the fixture's queues. TearDown destroys the window first,
 * drains events, then removes those hooks. The other helpers build the main window, open a note
 * window, read a page back and read one setting straight from disk.
 */
#include "ShellFixture.h"

#include "shell/ApplicationEvents.h"
#include "shell/ExceptionBox.h"
#include "shell/MainWindowFrame.h"

#include "editor/EditorDialogs.h"
#include "editor/ReadOnlySwitches.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/IniFile.h"
#include "storage/MainPaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/ShellOpenPath.h"
#include "trees/NoteNodeData.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace shtest {

void ShellFixture::SetUp()
{
    // Stops the test before any path is pointed into a folder that was never made.
    ASSERT_TRUE(folder.valid());
    // Without this, closing the main window would quit the application that hosts every later
    // test.
    qApp->setQuitOnLastWindowClosed(false);
    platform::setProgramDir(folder.path());
    storage::initMainPaths(folder.path());
    storage::setDialogScript([this](QDialog* dialog, const storage::DialogRequest& request) {
        boxes.append({int(request.kind), request.caption, request.text, request.proposed});
        switch (request.kind) {
        case storage::DialogKind::Info:
            dialog->accept();
            break;
        case storage::DialogKind::YesNo: {
            // An empty yesNo queue answers No; each queued answer is used once, in the order the
            // boxes appear.
            const bool yes = !yesNo.isEmpty() && yesNo.takeFirst();
            // Clicked, as a person does: a box is read by the button clicked as well as by its result.
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // A QMessageBox without that button, or a dialog of another type, falls back to done()
            // with the same code.
            if (QAbstractButton* button = box ? box->button(yes ? QMessageBox::Yes : QMessageBox::No) : nullptr)
                button->click();
            else
                dialog->done(yes ? QMessageBox::Yes : QMessageBox::No);
            break;
        }
        case storage::DialogKind::Text:
            // With no queued text the input box is rejected, as if cancelled.
            if (texts.isEmpty()) {
                dialog->reject();
            } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
                input->setTextValue(texts.takeFirst());
                input->accept();
            }
            break;
        }
    });
    shell::setExceptionBoxHandler([this](const QString& message) { errors.append(message); });
    editor::EditorDialogs& dialogs = editor::editorDialogs();
    // The starting colour passed in is ignored; an empty queue returns nullopt, as a cancel.
    dialogs.pickColour = [this](std::optional<int>) -> std::optional<int> {
        return colours.isEmpty() ? std::nullopt : colours.takeFirst();
    };
    dialogs.openFiles = [this](const editor::OpenFileRequest& r) -> QStringList {
        lastFileTitle = r.title;
        lastFileFolder = r.folder;
        lastFileFilter = r.filter;
        // Only one queued path is returned per request, even when several are queued.
        return files.isEmpty() ? QStringList() : QStringList{files.takeFirst()};
    };
    dialogs.printPreview = [](platform::NoteBrowser*) {};
    shell::MainWindowFrame::trayAvailable() = [] { return false; };
    storage::setShellLauncher([](const storage::ShellOpenRequest&) { return true; });
}

void ShellFixture::TearDown()
{
    // The window goes while the hooks are still set, so anything its destruction asks still
    // reaches the script; idle then runs the deletes it posted.
    window.reset();
    idle(10);
    storage::setDialogScript({});
    storage::setShellLauncher({});
    shell::setExceptionBoxHandler({});
    editor::resetEditorDialogs();
    shell::MainWindowFrame::trayAvailable() = [] { return false; };
    platform::setProgramDir({});
}

TZI2020Main& ShellFixture::open(bool keepIdle)
{
    window = std::make_unique<TZI2020Main>();
    // Clearing the handler right after construction keeps the start-up step from running during
    // the test.
    if (!keepIdle)
        window->ApplicationEvents1->clearOnIdle();
    return *window;
}

void ShellFixture::idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    // A nested loop does not run deleteLater requests posted outside it, so they are sent here;
    // after idle returns, those objects are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TTXT1* ShellFixture::openNote(const QString& title, const QString& noteId, const QByteArray& page)
{
    // Parented to the main window, so window.reset() destroys it too.
    auto* note = new TTXT1(window.get());
    trees::NoteNodeData node;
    node.Cap = title;
    node.ID = noteId;
    // The Closing tests expect this fixed XID as the prefix of the note remembered under SET/L1.
    node.XID = QStringLiteral("111111111111111111[!|3~");
    node.LX = 1;
    note->setNodeData(node);
    note->setWindowTitle(title);
    // Editability and design mode come from the note's stored read-only setting.
    note->IsEditable = editor::ReadOnlySwitches::noteEditableSetting(noteId);
    editor::SetDesignMode(note->Browser, editor::ReadOnlySwitches::designModeFor(note->IsEditable));
    note->syncReadOnlyAction();
    note->bindFormActivate();
    note->showMaximized();
    // An empty page gives a minimal HTML page whose body is the title.
    const QByteArray html = page.isEmpty() ? QByteArray("<HTML><BODY>" + title.toUtf8() + "</BODY></HTML>") : page;
    EXPECT_TRUE(editor::LoadHtmlIntoBrowser(note->Browser, html));
    // Reset after loading, so the note starts unmodified whatever the load did.
    note->IsModified = false;
    QCoreApplication::processEvents();
    window->RebuildWindowTabs();
    return note;
}

QString ShellFixture::pageOf(TTXT1* note)
{
    // An empty optional becomes "<no answer>", so a failed read is told apart from an empty page.
    return QString::fromUtf8(editor::GetDocumentHtmlUtf8(note->Browser).value_or(QByteArray("<no answer>")));
}

QString ShellFixture::bodyTextOf(TTXT1* note)
{
    return QString::fromUtf8(editor::GetBodyTextUtf8(note->Browser).value_or(QByteArray("<no answer>")));
}

QString ShellFixture::setting(const char* section, const char* key) const
{
    platform::IniFile ini;
    platform::IniFile::load(storage::mainPaths().settingsFile, ini);
    // The file is reloaded on each call, so this reports what is on disk, not what the window
    // holds; an absent key gives "<missing>".
    return ini.readString(QLatin1String(section), QLatin1String(key), QStringLiteral("<missing>"));
}

} // namespace shtest
