#include "platform/browser/PageChangeReports.h"

#include <QFile>
#include <QtDebug>

namespace platform {

namespace {
// One watch per document. Changes made while one of the browser's own calls runs (writing a page,
// commands the program runs itself) are dropped when the call ends: only what the user or the engine
// does on its own is reported. The document as it stands when the watch starts (a fresh blank page) is
// never reported. Each report carries the document's name and the number of changes so far, which the
// program can also ask for itself (madeScript) instead of waiting for the report.
const char* kWatch = R"JS(
(function () {
  if (window.qyWatch && window.qyWatch.doc === document) return;
  var depth = 0, made = 0, pending = false, sink = null, name = String(Math.random()).slice(2);
  function report() {
    made++;
    if (sink) sink.changed(name, made); else pending = true;
  }
  var observer = new MutationObserver(function () { if (!depth) report(); });
  observer.observe(document, {childList: true, subtree: true, characterData: true, attributes: true});
  window.qyWatch = {
    doc: document,
    name: name,
    made: function () { return made; },
    // What changed before a call began is the user's, even if the observer has not told yet.
    enter: function () { if (!depth++ && observer.takeRecords().length) report(); },
    leave: function () { if (--depth === 0) observer.takeRecords(); }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    sink = channel.objects[%1];
    if (pending) { pending = false; sink.changed(name, made); }
  });
})();
)JS";
} // namespace

const char* PageChangeReports::channelName() { return "qyPageChanges"; }

QString PageChangeReports::madeScript()
{
    return QStringLiteral("var w = window.qyWatch; return w && w.doc === document ? [w.name, w.made()] : null;");
}

void PageChangeReports::changed(const QString& document, int made)
{
    if (document != m_document) {
        m_document = document;
        m_taken = 0;
    }
    if (made <= m_taken)
        return; // taken in already
    m_taken = made;
    emit contentChanged();
}

QString PageChangeReports::watchScript()
{
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelJs.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelJs.readAll());
    else
        qWarning("qwebchannel.js is missing: changes made in note pages are not reported");
    return source + QLatin1Char('\n')
           + QString::fromLatin1(kWatch).arg(QLatin1Char('\'') + QLatin1String(channelName()) + QLatin1Char('\''));
}

} // namespace platform
