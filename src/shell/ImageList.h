#pragma once
// ImageList1: the main window's 79 pictures of 16 by 16 pixels (frame buttons, tool buttons, note and
// tree icons, the icons a user may give a note). Drawn once at start; other forms reach them by name.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

namespace shell {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr); // objectName "ImageList1"

    static constexpr int kCount = 79;

    Q_INVOKABLE int count() const { return int(m_icons.size()); }
    // The picture at an index; a null icon for an index out of range.
    Q_INVOKABLE QIcon icon(int index) const;
    Q_INVOKABLE QPixmap pixmap(int index) const;
    Q_INVOKABLE QList<QIcon> icons() const { return m_icons; }

private:
    QList<QIcon> m_icons;
};

} // namespace shell
