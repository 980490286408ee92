#pragma once
// Small fixtures of the search tests: a temporary BackupDir, pending texts, text archives and catalogues.
#include "search/TextArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable test output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace searchtest {

// The list sorted, for comparing with fileNames().
inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

inline const QString kLibA = QStringLiteral("100000000000000001");
inline const QString kLibB = QStringLiteral("200000000000000002");
inline const QString kLibC = QStringLiteral("300000000000000003");
inline const QString kNote1 = QStringLiteral("111111111111111111");
inline const QString kNote2 = QStringLiteral("222222222222222222");
inline const QString kNote3 = QStringLiteral("333333333333333333");

// A canonical index line: id|start|length + 19 bars.
QString indexLine(const QString& noteId, qint64 start, qint64 length);

// A library of `notes` texts of at least `bytes` bytes each, with ids digit + 17 digits of n; text n is
// `line` (with %1 for n and %2 for the bytes so far) repeated, so that no two texts are alike.
search::TextArchive numberedLibrary(QChar digit, int notes, int bytes, const QString& line);
QString numberedNoteId(QChar digit, int n);
quint32 crc32Of(QByteArrayView bytes);

class BackupFolder {
public:
    BackupFolder();
    QString dir() const; // ends with "/"
    QString pendingPath(const QString& lib, const QString& note) const;
    QString archivePath(const QString& lib) const;
    // Writes a pending text the way the note-book does (temporary name, then rename).
    void writePending(const QString& lib, const QString& note, const QByteArray& bytes) const;
    void writeArchive(const QString& lib, const search::TextArchive& archive) const;
    search::TextArchive readArchive(const QString& lib) const; // fails the test unless it loads
    QStringList fileNames() const; // sorted

private:
    QTemporaryDir m_dir;
};

// The bytes of a file as they stand on disk ("" when it cannot be read).
QByteArray fileBytes(const QString& path);
// Entries of the unscrambled ZIP of a file, in archive order.
QList<QPair<QString, QByteArray>> zipEntriesOf(const QString& path);

// A catalogue file with the given libraries: caption, id and slice (" " for a never-saved library).
struct CatalogueLibrary {
    QString caption;
    QString id;
    QString slice;
};
void writeCatalogue(const QString& path, const QList<CatalogueLibrary>& libraries);
// A LibraryIndexLine with its CR.
QString sliceLine(const QString& title, const QString& noteId, int lx = 1, int imgIn = 0);

} // namespace searchtest
