#include "storage/NoteArchive.h"

#include "platform/core/ZipArchive.h"
#include "storage/ScrambledFile.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/StorageTexts.h"

#include <libdeflate.h>

#include <memory>

namespace storage {

QString NoteArchive::entryName(const QString& noteId) { return noteId + QLatin1String(kNoteEntrySuffix); }

namespace {

// The page deflated at the archives' level by libdeflate, in about half of zlib's time; empty when it cannot be.
QByteArray deflatePage(const QByteArray& html)
{
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    thread_local const std::unique_ptr<libdeflate_compressor, Free> compressor(
        libdeflate_alloc_compressor(platform::kDeflateLevel));
    if (!compressor)
        return {};
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor.get(), size_t(html.size()))), Qt::Uninitialized);
    const size_t n = libdeflate_deflate_compress(compressor.get(), html.constData(), size_t(html.size()), out.data(),
                                                 size_t(out.size()));
    out.truncate(qsizetype(n));
    return out;
}

} // namespace

QByteArray NoteArchive::encode(const QString& noteId, const QByteArray& htmlUtf8)
{
    QString error;
    platform::ZipWriteEntry entry{entryName(noteId), htmlUtf8, std::nullopt};
    const QByteArray deflated = htmlUtf8.isEmpty() ? QByteArray() : deflatePage(htmlUtf8);
    if (!deflated.isEmpty())
        entry.deflated = platform::ZipDeflatedData{{QByteArrayView(deflated)}, htmlUtf8.size(),
                                                   quint32(libdeflate_crc32(0, htmlUtf8.constData(), size_t(htmlUtf8.size())))};
    const QByteArray zip = platform::writeZipEntries({entry}, &error);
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
