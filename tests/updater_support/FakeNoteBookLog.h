#pragma once
// Reading the log of the fake note-book (see FakeNoteBook.cpp): one record per line, fields split by tabs.
#include <QList>
#include <QString>
#include <QStringList>

namespace qytest {

QList<QStringList> readFakeLog(const QString& path);
// Waits (pumping events) until a record whose first field is kind appears; false on timeout.
bool waitForFakeRecord(const QString& path, const QString& kind, int timeoutMs);
// The records of one kind, in order.
QList<QStringList> fakeRecords(const QString& path, const QString& kind);
// The first fields of all records, in order (e.g. "start", "argv", "ready", "copydata", "close").
QStringList fakeKinds(const QString& path);

// The built fake note-book program.
QString fakeNoteBookProgram();

} // namespace qytest
