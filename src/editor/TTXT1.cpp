/*
 * The window of one note, built as a panel whose layout holds the note's browser. The constructor
 * joins the owner's MDI area and creates the browser, and bindBrowser routes the browser's
 * navigation, close and content-change signals to the handlers below. A close goes through
 * closeEvent, which runs FormClose under a guard; FormClose may ask to save and can keep the
 * window open. Destruction runs FormDestroy once, deleting the browser and calling the shared idle
 * handler. After bindFormActivate, each activation selects the window's tab and brings the
 * read-only action into line. Outside program exit only.
 */
#include "editor/TTXT1.h"

#include "editor/BrowserDialogs.h"
#include "editor/EditorTexts.h"
#include "editor/HandlerGuard.h"
#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/TabSetAccess.h"
#include "editor/document/BrowserDocument.h"
#include "editor/document/WindowHelpers.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "storage/SettingValue.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/ShellOpenPath.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A single handler shared by every note window, held in a function-local static so it exists
// before any window does; setNoteClosedIdleHandler replaces it and FormDestroy calls it only when
// one is set.
std::function<void()>& noteClosedIdleHandler()
{
    static std::function<void()> handler;
    return handler;
}

// A script address runs code rather than naming something to open: it is never handed to the desktop.
bool isScriptAddress(const QUrl& url)
{
    // Lower-cased so that "JavaScript:" or "VBScript:" match as well.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript");
}

// Looked up by component name and may be null; the tab helpers accept null.
QObject* tabBar() { return storage::mainComponent<QObject>("TabSet1"); }

} // namespace

// The base gets no parent here: the window is either added to the owner's MDI area or parented to
// the owner once it is set up.
TTXT1::TTXT1(QWidget* owner) : QMdiSubWindow(nullptr)
{
    setObjectName(QStringLiteral("TXT1"));
    setWindowTitle(QStringLiteral("TXT1"));
    // A close that is not ignored frees the window, which runs the destructor and with it
    // FormDestroy.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    PanelWB = new QWidget;
    PanelWB->setObjectName(QStringLiteral("PanelWB"));
    auto* layout = new QVBoxLayout(PanelWB);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(PanelWB);
    resize(635, 299);

    // The owner's first QMdiArea descendant takes the window; without one it becomes a plain child
    // of the owner, and without an owner it stays top-level.
    if (QMdiArea* area = owner ? owner->findChild<QMdiArea*>() : nullptr)
        area->addSubWindow(this);
    else if (owner)
        setParent(owner);
    // Last, because it adds the browser to PanelWB's layout, which must exist by then.
    CreateBrowser();
}

TTXT1::~TTXT1() { FormDestroy(); }

void TTXT1::setNodeData(const trees::NoteNodeData& node)
{
    Cap = node.Cap;
    ID = node.ID;
    XID = node.XID;
    LX = node.LX;
    Ver = node.Ver;
    ImgIn = node.ImgIn;
    mm = node.mm;
    Size = node.Size;
    ModifyTime = node.ModifyTime;
    CreateTime = node.CreateTime;
}

trees::NoteNodeData TTXT1::nodeData() const
{
    trees::NoteNodeData node;
    node.Cap = Cap;
    node.ID = ID;
    node.XID = XID;
    node.LX = LX;
    node.Ver = Ver;
    node.ImgIn = ImgIn;
    node.mm = mm;
    node.Size = Size;
    node.ModifyTime = ModifyTime;
    node.CreateTime = CreateTime;
    return node;
}

QString TTXT1::libraryId() const
{
    // Field 1 of XID, split on storage::recordSeparator().
    return storage::RecordField(storage::recordSeparator(), XID, 1, QStringLiteral("NULL"));
}

// Kept as the dynamic property "ShowHint", so code that reads the property by name sees the same
// flag.
bool TTXT1::pinned() const { return property("ShowHint").toBool(); }

void TTXT1::setPinned(bool pinned) { setProperty("ShowHint", pinned); }

namespace {
// A whole note page (pictures as data addresses included) can take seconds to write or read back.
constexpr std::chrono::seconds kNoteCallTimeout{20};
} // namespace

void TTXT1::CreateBrowser()
{
    Browser = new platform::NoteBrowser(PanelWB);
    Browser->setObjectName(QStringLiteral("WB"));
    PanelWB->layout()->addWidget(Browser);
    bindBrowser(Browser);
    // The opener sets design mode and writes the page right after: wait (bounded) for the blank page.
    Browser->navigateBlank();
}

bool TTXT1::ReplaceBrowserWithPage(const QByteArray& utf8Html)
{
    // The fresh browser stays hidden and must pass three steps in order (blank page, page written,
    // design mode on). Any failure deletes it and leaves Browser, its bindings and its page as
    // they were.
    auto* fresh = new platform::NoteBrowser(PanelWB);
    fresh->setObjectName(QStringLiteral("WB"));
    fresh->hide();
    fresh->setCallTimeout(kNoteCallTimeout);
    if (!fresh->navigateBlank() || !editor::LoadHtmlIntoBrowser(fresh, utf8Html)
        || !editor::SetDesignMode(fresh, true)) {
        delete fresh;
        return false;
    }
    platform::NoteBrowser* old = Browser;
    // Browser points at the fresh browser before the old one is deleted, so it never refers to a
    // deleted object; the old browser's connections end with its deletion.
    Browser = fresh;
    bindBrowser(fresh);
    // replaceWidget keeps the old browser's place in the layout; with no old browser the fresh one
    // is appended.
    if (old)
        PanelWB->layout()->replaceWidget(old, fresh);
    else
        PanelWB->layout()->addWidget(fresh);
    fresh->show();
    // Deleted only after the fresh browser is shown; deleting null does nothing.
    delete old;
    return true;
}

void TTXT1::bindBrowser(platform::NoteBrowser* browser)
{
    browser->setCallTimeout(kNoteCallTimeout);
    connect(browser, &platform::NoteBrowser::navigationRequested, this, &TTXT1::WBBeforeNavigate2);
    // Queued, so close() runs after the browser's own signal has returned: closing frees the
    // window, and FormDestroy deletes this very browser.
    connect(browser, &platform::NoteBrowser::closeRequested, this, &TTXT1::WBWindowClosing, Qt::QueuedConnection);
    // Whatever the user changes in the page without a key (a middle-click paste, a drop) counts like a key.
    connect(browser, &platform::NoteBrowser::contentChanged, this, [this] { IsModified = true; });
    editor::bindBrowserDialogs(browser, this);
}

void TTXT1::bindFormActivate()
{
    // Connecting twice would run FormActivate twice on each activation.
    if (m_activateBound)
        return;
    m_activateBound = true;
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Only the step from inactive to active counts; a state change while already active, such
        // as maximizing, does not call it again.
        if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
            FormActivate();
    });
}

void TTXT1::syncReadOnlyAction()
{
    auto* action = storage::mainComponent<QAction>("WB_OlRedO1");
    // Returns when the action is missing or is already in line. Example: IsEditable true and the
    // action unchecked gives false != true, so nothing changes; an update happens only when
    // checked equals IsEditable.
    if (!action || action->isChecked() != IsEditable)
        return;
    action->setCheckable(true);
    action->setChecked(!IsEditable);
    // The speed button follows the action's new checked state.
    editor::SetToggleButton(storage::mainComponent<QObject>("SpeedButtonOlRedO1"), action->isChecked());
}

// An exact comparison of the URL's whole string form, so "about:blank#x" differs from
// "about:blank".
bool TTXT1::UrlDiffers(const QUrl& url, const QString& text) { return url.toString() != text; }

void TTXT1::setNoteClosedIdleHandler(std::function<void()> handler) { noteClosedIdleHandler() = std::move(handler); }

void TTXT1::WBBeforeNavigate2(const QUrl& url, bool isMainFrame)
{
    // The blank page's own load is let through without a question.
    if (!UrlDiffers(url, QStringLiteral("about:blank")))
        return;
    // The browser has refused the navigation already; the page stays whatever the answer.
    if (!isMainFrame || isScriptAddress(url))
        return;
    const QString question =
        storage::languageText(storage::lang::IsOpenYesNo) + QStringLiteral("\r\r") + url.toString();
    if (!storage::AskYesNo(question))
        return;
    // A place in the note's own page has no file to open: the page scrolls there.
    if (platform::NoteBrowser::isPlaceInPage(url)) {
        if (Browser)
            Browser->scrollToPlace(url.fragment(QUrl::FullyDecoded));
        return;
    }
    // Any other address, once confirmed, is handed to the shell to open.
    storage::ShellOpenPath(url.toString(), QString());
}

// close() goes through closeEvent, so FormClose runs for a page-initiated close too.
void TTXT1::WBWindowClosing() { close(); }

void TTXT1::FormClose(CloseAction& action)
{
    // At program exit the action stays as the caller set it, and nothing is asked or saved.
    if (editor::programClosing())
        return;
    // The page's pending changes are taken in first, so IsModified is up to date before it is
    // tested.
    editor::NoteSaving::takeInPageChanges(this);
    if (IsModified) {
        // The tag is the window's 1-based tab position; its tab is selected so the user sees which
        // note the question is about.
        const int tag = platform::tag(this);
        editor::setTabIndex(tabBar(), tag - 1);
        const QString question = QStringLiteral("[") + Cap + QStringLiteral("]:\r\r")
                                 + storage::languageText(storage::lang::SAVEyesno);
        // Answering no to saving falls through and the window closes without storing. Only a no to
        // the question after a failed save keeps the window open.
        if (storage::AskYesNo(question)) {
            QString reason;
            if (!editor::NoteSaving::saveNote(this, &reason)) {
                // Nothing was stored: closing now would drop the changes, so ask first.
                const QString keep = QStringLiteral("[") + Cap + QStringLiteral("]: ")
                                     + storage::languageText(editor::texts::SaveFailedClose)
                                     + QStringLiteral("\r\r") + reason;
                if (!storage::AskYesNo(keep)) {
                    action = CloseAction::None;
                    return;
                }
            }
        }
        IsModified = false;
    }
    action = CloseAction::Free;
}

void TTXT1::FormDestroy()
{
    // The destructor calls this; the flag makes any later call return at once.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // At program exit the flag is still set, but the browser is not deleted here and the handler
    // is not called.
    if (editor::programClosing())
        return;
    delete Browser;
    Browser = nullptr;
    if (noteClosedIdleHandler())
        noteClosedIdleHandler()();
}

void TTXT1::FormActivate()
{
    if (editor::programClosing())
        return;
    const int tag = platform::tag(this);
    // Example: tag 3 with 5 tabs and index 0 selects index 2; tag 3 with 2 tabs changes nothing,
    // and tag 0 skips the tab bar entirely.
    if (QObject* tabs = tabBar(); tabs && tag > 0) {
        const int count = editor::tabCount(tabs);
        if (editor::tabIndex(tabs) != tag - 1 && count >= 1 && count >= tag)
            editor::setTabIndex(tabs, tag - 1);
    }
    syncReadOnlyAction();
}

void TTXT1::closeEvent(QCloseEvent* event)
{
    CloseAction action = CloseAction::Free;
    // An error ends the handler: the window stays open with its modified mark.
    if (!editor::runGuarded([&] { FormClose(action); }))
        action = CloseAction::None;
    if (action == CloseAction::None) {
        // Ignoring keeps the window open. Otherwise the base accepts the event and
        // WA_DeleteOnClose frees the window.
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
