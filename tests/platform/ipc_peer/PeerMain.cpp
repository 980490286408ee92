// Helper process for the ipc tests. Modes:
//   lock <name>              takes the named lock; prints "locked" and runs, or prints "busy" and ends with 1
//   window <class> <log>     serves a window; copy data is logged as "copydata <tag> <hex>" and answered with
//                            tag * 100000 + the sum of its bytes; tag 777 blocks the window for 3 s first;
//                            a close request is logged as "close" and ends the program with 0
//   idle                     prints "ready" and runs
//   stubborn                 like idle, but ignores SIGTERM
//   args <out>               writes its working folder and arguments, one a line, to <out>, then ends
// Every mode ends by itself after a minute, so that no process outlives a broken test.
#include "platform/ipc/NamedLock.h"
#include "platform/ipc/WindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void appendLine(const QString& path, const QByteArray& line)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);

    if (mode == QLatin1String("lock")) {
        static platform::NamedLock lock(args.value(1));
        if (!lock.tryAcquire()) {
            say(lock.failed() ? "failed" : "busy");
            return 1;
        }
        say("locked");
        return app.exec();
    }
    if (mode == QLatin1String("window")) {
        const QString log = args.value(2);
        platform::WindowEndpoint window(args.value(1));
        window.setCopyDataHandler([log](quint32 tag, const QByteArray& data) -> qint64 {
            appendLine(log, "copydata " + QByteArray::number(tag) + ' ' + data.toHex());
            if (tag == 777)
                QThread::sleep(3);
            qint64 sum = 0;
            for (char c : data)
                sum += static_cast<unsigned char>(c);
            return qint64(tag) * 100000 + sum;
        });
        window.setCloseHandler([log] {
            appendLine(log, "close");
            QCoreApplication::exit(0);
        });
        if (!window.listen()) {
            say("nolisten");
            return 2;
        }
        say("ready");
        return app.exec();
    }
    if (mode == QLatin1String("idle") || mode == QLatin1String("stubborn")) {
        if (mode == QLatin1String("stubborn"))
            std::signal(SIGTERM, SIG_IGN);
        say("ready");
        return app.exec();
    }
    if (mode == QLatin1String("args")) {
        QFile out(args.value(1));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(QDir::currentPath().toUtf8() + '\n');
        for (const QString& a : args.mid(2))
            out.write(a.toUtf8() + '\n');
        return 0;
    }
    say("unknown mode");
    return 1;
}
