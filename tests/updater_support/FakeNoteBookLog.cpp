/*
 * Reads the tab-separated log written by the fake note-book and lets tests wait for records in it.
 * readFakeLog reopens and rereads the whole file on each call, so fakeRecords, fakeKinds and
 * waitForFakeRecord see everything the fake program has appended so far. waitForFakeRecord polls
 * the file every 20 ms while pumping the caller's events.
 */
#include "FakeNoteBookLog.h"

#include "support/ProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace qytest {

QList<QStringList> readFakeLog(const QString& path)
{
    QList<QStringList> out;
    QFile f(path);
    // A missing or unreadable file gives an empty list, so reading before the fake program has
    // started just sees no records.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Blank lines are skipped, including the empty piece after the final newline.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            out.append(QString::fromUtf8(line).split(u'\t'));
    }
    return out;
}

QList<QStringList> fakeRecords(const QString& path, const QString& kind)
{
    QList<QStringList> out;
    for (const QStringList& r : readFakeLog(path)) {
        if (r.value(0) == kind)
            out.append(r);
    }
    return out;
}

QStringList fakeKinds(const QString& path)
{
    QStringList out;
    for (const QStringList& r : readFakeLog(path))
        out.append(r.value(0));
    return out;
}

bool waitForFakeRecord(const QString& path, const QString& kind, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!fakeRecords(path, kind).isEmpty())
            return true;
        // Pumps the calling thread's events so its own timers and sockets keep running while it
        // waits.
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // One last read after the deadline, so a record written during the final sleep still counts.
    return !fakeRecords(path, kind).isEmpty();
}

QString fakeNoteBookProgram()
{
    return builtProgramsDir() + QStringLiteral("/fake_notebook");
}

} // namespace qytest
