#pragma once
// NoteArchive: a note's page stored as <data>/<note id>.KUU, a scrambled ZIP with the one deflated entry
// "<note id>.WEE" holding the page's HTML in UTF-8 without a byte-order mark.
#include "platform/core/AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace storage {

class NoteArchive {
public:
    static QString entryName(const QString& noteId); // "<note id>.WEE"

    // The archive's bytes before scrambling. Throws FormatError when the archive cannot be built.
    static QByteArray encode(const QString& noteId, const QByteArray& htmlUtf8);

    struct Page {
        bool stored = false;     // false: the file is missing or zero-length (no page stored)
        QByteArray html;         // the entry's bytes
        qint64 uncompressedSize = 0;
    };
    // Decodes unscrambled archive bytes. Throws FormatError when they are no ZIP, lack the note's entry
    // (looked up without ASCII letter case) or do not inflate.
    static Page decode(const QString& noteId, const QByteArray& zipBytes);

    // Loads <path>. Missing or empty: stored = false. Throws FileError for a file that cannot be read
    // and FormatError for a damaged one: neither is "nothing stored".
    static Page load(const QString& path, const QString& noteId);
    // Writes the page atomically. Throws FormatError / FileError; the old archive is then unchanged.
    // Deferred: the data reaches the disk with a later platform::syncFiles (batches of new notes).
    static void save(const QString& path, const QString& noteId, const QByteArray& htmlUtf8,
                     platform::Durability durability = platform::Durability::Synced);
};

} // namespace storage
