#pragma once
// The receiving end of the page's change reports: the watch script in the program's own script world
// calls changed() through the web channel whenever the page's content changed outside the browser's
// own calls.
#include <QObject>

namespace platform {

class PageChangeReports : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The name the page's script finds this object by on the channel.
    static const char* channelName();
    // The script that watches each new document and reports to this object (qwebchannel.js included).
    static QString watchScript();

    Q_INVOKABLE void changed() { emit contentChanged(); }

signals:
    void contentChanged();
};

} // namespace platform
