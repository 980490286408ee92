#pragma once
// The find box of a note browser (editing command 42): a small tool window that highlights the matches
// of its text in the note. One per browser; it goes with the browser. Its marks in the note go when it
// is hidden.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace platform {
class NoteBrowser;
}

namespace editor {

class NoteFindDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the browser's find box (made on first use) and gives it the focus.
    static NoteFindDialog* open(platform::NoteBrowser* browser);
    // The browser's find box when one was made, else nullptr.
    static NoteFindDialog* of(platform::NoteBrowser* browser);
    // Opens the find box with the text in it (the selection of the note, for instance).
    static NoteFindDialog* openWithText(platform::NoteBrowser* browser, const QString& text);

    QString findText() const;
    void setFindText(const QString& text);
    // Highlights the next (or previous) match; the number of matches is shown.
    void findNext();
    void findPrevious();

private:
    explicit NoteFindDialog(platform::NoteBrowser* browser);
    void find(bool backward);
    void hideEvent(QHideEvent* event) override;

    platform::NoteBrowser* m_browser;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace editor
