#pragma once
// The window of one open note: an MDI child window of the main window whose whole client area is the
// note's browser in editing mode. It carries a copy of the note's node record and the two flags the
// main window's commands read and set; every editing command lives on the main window.
//
// The class is declared outside any namespace so that its class name is exactly "TTXT1"
// (metaObject()->className()); test for it with qobject_cast<TTXT1*>.
//
// Opening (done by the note trees' opener), in this order: construct with the main window as owner
// (the window joins the main window's MDI area), setNodeData, caption and icon, IsEditable from the
// settings, SetDesignMode, WB_OlRedO1 brought into line (syncReadOnlyAction), bindFormActivate,
// showMaximized, load the page (NoteContent mode 1), IsModified = false.
#include "trees/NoteNodeData.h"

#include <QMdiSubWindow>
#include <QString>

#include <cstdint>
#include <functional>

class QUrl;

namespace platform {
class NoteBrowser;
}

class TTXT1 : public QMdiSubWindow {
    Q_OBJECT
public:
    // Joins the MDI area of the owner when it has one. The browser exists (on its ready blank page when
    // the engine answered in time) when the constructor returns.
    explicit TTXT1(QWidget* owner = nullptr);
    ~TTXT1() override;

    // --- a copy of the note's node record ---
    QString Cap;
    QString ID;
    QString XID; // field 1 (separator "[!|3~") the library id
    std::int32_t LX = 0;
    std::int32_t Ver = 0;
    std::int32_t ImgIn = 0;
    QString mm;
    std::int32_t Size = 0;
    QString ModifyTime;
    QString CreateTime;

    bool IsModified = false; // the page changed since it was loaded or last saved
    bool IsEditable = false; // this note's own read-only switch is off
    platform::NoteBrowser* Browser = nullptr; // owned; null after FormDestroy

    QWidget* PanelWB = nullptr; // fills the client area; parent of the browser

    void setNodeData(const trees::NoteNodeData& node); // the ten fields
    trees::NoteNodeData nodeData() const;
    QString libraryId() const; // field 1 of XID

    // Pinned windows (ShowHint) are never closed by the window limit. Kept as the property "ShowHint".
    bool pinned() const;
    void setPinned(bool pinned);

    // Creates the browser in PanelWB, binds its events and loads the blank page (bounded wait).
    void CreateBrowser();
    // Replaces the browser by a fresh one holding the page, in design mode; the old browser (with its
    // undo history) goes only when the new one took the page. False (old browser kept) otherwise.
    bool ReplaceBrowserWithPage(const QByteArray& utf8Html);

    // From now on activation runs FormActivate.
    void bindFormActivate();
    // WB_OlRedO1 shows this window's state: checked exactly when the note is not editable.
    void syncReadOnlyAction();

    static bool UrlDiffers(const QUrl& url, const QString& text);

    // The handler the main window installs for the moment after a note window is destroyed outside the
    // program's exit (the shell: rebuild the tab bar and start a merge pass at the next idle moment).
    static void setNoteClosedIdleHandler(std::function<void()> handler);

    // --- handlers ---
    enum class CloseAction { None, Free };
    void WBBeforeNavigate2(const QUrl& url, bool isMainFrame);
    void WBWindowClosing();
    void FormClose(CloseAction& action);
    void FormDestroy();
    void FormActivate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void bindBrowser(platform::NoteBrowser* browser);
    bool m_activateBound = false;
    bool m_destroyed = false;
};
