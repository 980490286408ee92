#include "platform/desktop/WindowCaption.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>

namespace platform {

void setWindowCaption(QWidget* window, const QString& text)
{
    // Qt names an untitled window after the application unless a display name is set, and adds a display
    // name to other titles unless they end with it. An empty display name adds nothing; a title given as a
    // null text then reaches the system as an empty one (an empty text that is not null would not).
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        QGuiApplication::setApplicationDisplayName(QStringLiteral(""));
    window->setWindowTitle(text.isEmpty() ? QString() : text);
}

int captionWidth(const QWidget* window)
{
    const QFontMetrics metrics(window->font());
    return metrics.horizontalAdvance(window->windowTitle()) * 6 / 5 + 8 * metrics.height();
}

} // namespace platform
