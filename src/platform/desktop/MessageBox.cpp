/*
 * Builds message boxes that set their text as plain text with LF line breaks, and widen themselves
 * at each show so the caption fits.
 */
#include "platform/desktop/MessageBox.h"

#include "platform/desktop/WindowCaption.h"

#include <QGridLayout>
#include <QSpacerItem>

namespace platform {

MessageBox::MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                       QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent)
{
    // The format is fixed before the text is set, so Qt never treats the text as rich text.
    setTextFormat(Qt::PlainText);
    setText(shownText(text));
}

QString MessageBox::shownText(QString text)
{
    // CR LF goes first; the lone-CR pass would otherwise turn it into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void MessageBox::showEvent(QShowEvent* event)
{
    // The box sizes itself to its grid when it is shown; the caption may have changed since it was made.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const QMargins margins = grid->contentsMargins();
        const int room = captionWidth(this) - margins.left() - margins.right();
        if (!m_captionRoom) {
            m_captionRoom = new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            // The spacer goes in a new last row that spans every column, so only the box's width
            // grows.
            grid->addItem(m_captionRoom, grid->rowCount(), 0, 1, grid->columnCount());
        } else {
            m_captionRoom->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        grid->invalidate();
    }
    QMessageBox::showEvent(event);
}

} // namespace platform
