#pragma once
// The program's message boxes show the caller's text as written: plain text (Qt would guess rich text
// from a "<" and show "<table>" as a table or "<u>" underlined) with the line breaks CR, LF or CR LF.
// Every box of both programs is one of these.
#include <QMessageBox>

class QSpacerItem;

namespace platform {

class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
               QWidget* parent = nullptr);

    // The text as the box shows it: CR LF and lone CR become LF.
    static QString shownText(QString text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpacerItem* m_captionRoom = nullptr; // a row of the box's grid as wide as the caption needs
};

} // namespace platform
