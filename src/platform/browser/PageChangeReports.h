#pragma once
// The receiving end of the page's change reports: the watch script in the program's own script world
// calls changed() through the web channel whenever the page's content changed outside the browser's
// own calls; the browser calls it too with what it asked the page for itself.
#include <QObject>
#include <QString>

namespace platform {

class PageChangeReports : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The name the page's script finds this object by on the channel.
    static const char* channelName();
    // The script that watches each new document and reports to this object (qwebchannel.js included).
    static QString watchScript();

    // The script (a function body) that gives the document's name and its number of changes so far, as
    // [name, number], or null when the document has no watch.
    static QString madeScript();

    // The document has made `made` changes so far: contentChanged is emitted once for those not taken in yet.
    Q_INVOKABLE void changed(const QString& document, int made);

signals:
    void contentChanged();

private:
    QString m_document;
    int m_taken = 0;
};

} // namespace platform
