/*
 * Turns a note's HTML into a one-entry ZIP and back, and stores it through the scrambled-file
 * layer. save encodes and then writes the scrambled bytes atomically. load reads and unscrambles
 * them, then decodes. A ZIP that cannot be built or read becomes a FormatError naming the note id,
 * so callers can tell a damaged archive from one that is simply absent.
 */
#include "storage/NoteArchive.h"

#include "platform/core/ZipArchive.h"
#include "storage/QuickDeflate.h"
#include "storage/ScrambledFile.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/StorageTexts.h"

namespace storage {

QString NoteArchive::entryName(const QString& noteId) { return noteId + QLatin1String(kNoteEntrySuffix); }

QByteArray NoteArchive::encode(const QString& noteId, const QByteArray& htmlUtf8)
{
    QString error;
    QuickDeflate page;
    page.add(entryName(noteId), htmlUtf8);
    const QByteArray zip = platform::writeZipEntries(page.entries(), &error);
    if (zip.isEmpty())
        throw FormatError(storageText(StorageText::ArchiveNotBuilt, {noteId, error}));
    return zip;
}

NoteArchive::Page NoteArchive::decode(const QString& noteId, const QByteArray& zipBytes)
{
    const platform::ZipReadResult read = platform::readZip(zipBytes);
    if (!read.ok())
        throw FormatError(storageText(StorageText::ArchiveDamaged, {noteId, read.message}));
    const QString name = entryName(noteId);
    for (const platform::ZipEntry& entry : read.entries) {
        // The entry is matched without letter case, so "n1.wee" still serves note "N1". The first
        // match wins, and any other entries are ignored.
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            Page page;
            page.stored = true;
            page.html = entry.data;
            page.uncompressedSize = entry.data.size();
            return page;
        }
    }
    throw FormatError(storageText(StorageText::ArchiveEntryMissing, {noteId, name}));
}

NoteArchive::Page NoteArchive::load(const QString& path, const QString& noteId)
{
    QByteArray plain;
    // A missing or empty file gives a default Page with stored false. A file that exists but
    // cannot be read throws from readScrambled instead.
    if (!readScrambled(path, plain))
        return Page{};
    return decode(noteId, plain);
}

void NoteArchive::save(const QString& path, const QString& noteId, const QByteArray& htmlUtf8,
                       platform::Durability durability)
{
    writeScrambled(path, encode(noteId, htmlUtf8), durability);
}

} // namespace storage
