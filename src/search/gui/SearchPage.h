#pragma once
// The search page of the main window's left panel: the handlers of its query box, type box, Search and
// Stop buttons and result tree. Made by installSearchHandlers, which finds the components by objectName;
// the widgets are bound to the main window's handlers of the same names where it publishes them (they
// forward here), else to the page's own. Opening a hit goes through the NoteLocator the program installs,
// so the page depends on no tree commands. GUI thread only.
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QMainWindow;
class QMetaMethod;

namespace platform {
class VirtualTree;
}

namespace search {

class SearchPage : public QObject {
    Q_OBJECT
public:
    explicit SearchPage(QMainWindow* main);

    // Restores the page from the settings (scope and type box indexes, query history) without writing.
    void restoreSettings();
    // Connects the handlers (after restoreSettings, so that restoring writes nothing).
    void connectHandlers();

public slots:
    // --- handlers (the main window's handlers of the same names forward here) ---
    void ButtonSSokClick();
    void ButtonSSnoClick();
    void TreeSSColumnClick(int column);
    // An error writing the setting is shown like a search's; it never leaves the handler.
    void ComboBoxSSFWChange();
    void ComboBoxSSLXChange();

public:

    bool searching() const { return m_searching; }

    // How a hit's note is opened and selected (the program gives the note trees' LocateNote: open, library
    // id, TreeBJ, by note id). Without one a click opens nothing; the page then acts by column as usual.
    using NoteLocator = std::function<void(const QString& libraryId, const QString& noteId)>;
    static void setNoteLocator(NoteLocator locator);
    // How an error that ends a search is shown: by default the error box titled with the application title.
    using ErrorReporter = std::function<void(const QString& message)>;
    static void setErrorReporter(ErrorReporter reporter); // empty = the default again

private:
    QMetaMethod slotMethod(const char* signature) const;
    void runSearch();
    void setIdle();
    void openHit(const QString& xid, const QString& id);

    QPointer<QComboBox> m_query;  // ComboBoxSStr
    QPointer<QComboBox> m_scope;  // ComboBoxSSFW
    QPointer<QComboBox> m_type;   // ComboBoxSSLX
    QPointer<QAbstractButton> m_ok; // ButtonSSok
    QPointer<QAbstractButton> m_no; // ButtonSSno
    QPointer<QLabel> m_label;     // LabelSS: its Hint is the find word
    QPointer<platform::VirtualTree> m_results; // TreeSS
    QPointer<platform::VirtualTree> m_tags;    // TreeBQ
    QPointer<platform::VirtualTree> m_favourites; // TreeShouCang
    bool m_searching = false;
    std::exception_ptr m_historyError; // of the running search
};

} // namespace search
