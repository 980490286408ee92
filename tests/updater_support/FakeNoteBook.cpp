// A stand-in for the note-book in updater tests. It registers its main window class, records its arguments,
// the copy-data notices and close requests it gets in a log file, answers copy data with 0, and ends on a
// close request (unless told to ignore it) or after a timeout.
//   FAKE_NOTEBOOK_LOG           log file (default: "fake-notebook.log" beside the program)
//   FAKE_NOTEBOOK_CLASS         window class (default "TZI2020Main")
//   FAKE_NOTEBOOK_IGNORE_CLOSE  "1": stay running after a close request
//   FAKE_NOTEBOOK_TIMEOUT_MS    ends by itself after this long (default 20000)
#include "platform/ipc/WindowRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

namespace {

QString g_log;

void logLine(const QStringList& fields)
{
    QFile f(g_log);
    if (f.open(QIODevice::Append | QIODevice::WriteOnly))
        f.write(fields.join(u'\t').toUtf8() + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_log = qEnvironmentVariable("FAKE_NOTEBOOK_LOG", QCoreApplication::applicationDirPath() + "/fake-notebook.log");
    const QString className = qEnvironmentVariable("FAKE_NOTEBOOK_CLASS", QStringLiteral("TZI2020Main"));
    const bool ignoreClose = qEnvironmentVariable("FAKE_NOTEBOOK_IGNORE_CLOSE") == u"1";
    const int timeoutMs = qEnvironmentVariableIntValue("FAKE_NOTEBOOK_TIMEOUT_MS") > 0
                              ? qEnvironmentVariableIntValue("FAKE_NOTEBOOK_TIMEOUT_MS")
                              : 20000;

    QStringList args{QStringLiteral("argv")};
    args += app.arguments().mid(1);
    logLine({QStringLiteral("start"), QString::number(QCoreApplication::applicationPid())});
    logLine(args);

    platform::WindowEndpoint window(className);
    window.setCopyDataHandler([](quint32 tag, const QByteArray& data) -> qint64 {
        logLine({QStringLiteral("copydata"), QString::number(tag), QString::fromLatin1(data.toHex())});
        return 0;
    });
    window.setCloseHandler([ignoreClose] {
        logLine({QStringLiteral("close")});
        if (!ignoreClose)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    if (!window.listen()) {
        logLine({QStringLiteral("exit"), QStringLiteral("no-window")});
        return 3;
    }
    logLine({QStringLiteral("ready")});
    QTimer::singleShot(timeoutMs, qApp, [] {
        logLine({QStringLiteral("exit"), QStringLiteral("timeout")});
        QCoreApplication::exit(0);
    });
    const int rc = app.exec();
    logLine({QStringLiteral("exit"), QStringLiteral("normal")});
    return rc;
}
