/*
 * Builds the inputs of the search tests through the storage and search writers themselves: index
 * lines, numbered libraries, catalogues, pending texts and scrambled archives, placed in a
 * BackupFolder's temporary directory that goes away with it. Failures inside the helpers are
 * reported through gtest checks, and the readers still return what they got, so a test goes on
 * with empty or partial data.
 */
#include "SearchFixtures.h"

#include "platform/core/ScrambledFile.h"
#include "platform/core/ZipArchive.h"
#include "search/TextIndexLine.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/PendingTextFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

namespace searchtest {

QString indexLine(const QString& noteId, qint64 start, qint64 length)
{
    return search::TextIndexLine::make(noteId, start, length);
}

// The digit is followed by n zero-padded to 17 digits, e.g. '6' and 42 give "600000000000000042".
QString numberedNoteId(QChar digit, int n) { return digit + QStringLiteral("%1").arg(n, 17, 10, QLatin1Char('0')); }

search::TextArchive numberedLibrary(QChar digit, int notes, int bytes, const QString& line)
{
    search::TextArchive a;
    for (int i = 0; i < notes; ++i) {
        QByteArray t;
        // Each repetition is formatted with the bytes gathered so far, so no two repeats or texts
        // are alike; a text can run past bytes by up to one repetition.
        while (t.size() < bytes)
            t += line.arg(i).arg(t.size()).toUtf8();
        // Starts are 1-based: the first text starts at 1, each next one at the bundle's size plus
        // one.
        a.indexLines.append(indexLine(numberedNoteId(digit, i), a.bundle.size() + 1, t.size()));
        a.bundle += t;
    }
    return a;
}

quint32 crc32Of(QByteArrayView bytes)
{
    // crc32_z(0, nullptr, 0) yields zlib's initial value, from which the CRC of the whole view is
    // computed.
    return quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
}

BackupFolder::BackupFolder() { EXPECT_TRUE(m_dir.isValid()); }

// The trailing slash lets callers append file names directly.
QString BackupFolder::dir() const { return m_dir.path() + "/"; }

QString BackupFolder::pendingPath(const QString& lib, const QString& note) const
{
    return dir() + lib + "-" + note + ".BUN";
}

QString BackupFolder::archivePath(const QString& lib) const { return search::TextArchive::path(dir(), lib); }

void BackupFolder::writePending(const QString& lib, const QString& note, const QByteArray& bytes) const
{
    storage::PendingTextFile::write(pendingPath(lib, note), bytes);
}

void BackupFolder::writeArchive(const QString& lib, const search::TextArchive& archive) const
{
    QString error;
    // An ASSERT in a void helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(archive.save(archivePath(lib), &error)) << error.toStdString();
}

search::TextArchive BackupFolder::readArchive(const QString& lib) const
{
    const auto loaded = search::TextArchive::load(archivePath(lib));
    EXPECT_EQ(loaded.status, search::TextArchive::Status::Loaded) << loaded.message.toStdString();
    return loaded.archive;
}

QStringList BackupFolder::fileNames() const
{
    QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QPair<QString, QByteArray>> zipEntriesOf(const QString& path)
{
    QByteArray plain;
    EXPECT_EQ(platform::readScrambledFile(path, plain), platform::FileReadStatus::Ok);
    const platform::ZipReadResult read = platform::readZip(plain);
    EXPECT_TRUE(read.ok()) << read.message.toStdString();
    QList<QPair<QString, QByteArray>> out;
    for (const auto& e : read.entries)
        out.append({e.name, e.data});
    return out;
}

void writeCatalogue(const QString& path, const QList<CatalogueLibrary>& libraries)
{
    storage::Catalogue catalogue = storage::Catalogue::empty();
    for (const CatalogueLibrary& lib : libraries) {
        catalogue.addLibrary(lib.id, lib.caption);
        // " " marks a never-saved library, which gets its caption but no stored slice.
        if (lib.slice != " ")
            catalogue.storeSlice(lib.id, lib.slice);
    }
    storage::CatalogueFile::save(path, catalogue);
}

QString sliceLine(const QString& title, const QString& noteId, int lx, int imgIn)
{
    return storage::LibraryIndexLine::build(title, noteId, lx, imgIn);
}

} // namespace searchtest
