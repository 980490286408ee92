/*
 * Turns a Catalogue into the unscrambled ZIP bytes and back, and reads or writes it through the
 * scrambled file layer. encode writes the captions and records as UTF-8 lines and the index text
 * whole; decode finds the entries by name, splits the two line entries with splitLines and takes
 * the index text as it is. load and save wrap the two with readScrambled and writeScrambled, and
 * load turns decode's FormatError into one that names the file.
 */
#include "storage/CatalogueFile.h"

#include "platform/core/ZipArchive.h"
#include "storage/QuickDeflate.h"
#include "storage/RecordField.h"
#include "storage/ScrambledFile.h"
#include "storage/StorageError.h"
#include "storage/StorageTexts.h"

#include <QDir>

#include <QStringDecoder>

namespace storage {

namespace {

// Every line gets its CR LF, the last one too: an empty list gives no bytes, and a list of one
// empty line gives just CR LF.
QByteArray listText(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

const platform::ZipEntry* findEntry(const QList<platform::ZipEntry>& entries, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    for (const platform::ZipEntry& e : entries) {
        // The first entry that matches wins when the archive holds names that differ only in
        // letter case.
        if (e.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

// An entry's text. Bytes that are no UTF-8 make the catalogue damaged: read as U+FFFD they would be
// written back as U+FFFD.
QString entryText(const platform::ZipEntry& entry)
{
    // ConvertInitialBom keeps a leading byte order mark as U+FEFF instead of dropping it, so it is
    // written back with the text.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(entry.data);
    if (utf8.hasError())
        throw FormatError(QStringLiteral("笔记库目录已损坏：条目 “%1” 不是 UTF-8 文本。").arg(entry.name));
    return text;
}

} // namespace

QByteArray CatalogueFile::encode(const Catalogue& catalogue)
{
    // Filled by writeZipEntries and read only when it returns no bytes.
    QString error;
    QuickDeflate entries;
    entries.add(QString::fromLatin1(kCaptionsEntry), listText(catalogue.captions));
    entries.add(QString::fromLatin1(kRecordsEntry), listText(catalogue.records));
    entries.add(QString::fromLatin1(kIndexEntry), catalogue.indexText.toUtf8());
    const QByteArray zip = platform::writeZipEntries(entries.entries(), &error);
    if (zip.isEmpty())
        throw FormatError(QStringLiteral("无法生成笔记库目录：%1").arg(error));
    return zip;
}

Catalogue CatalogueFile::decode(const QByteArray& zipBytes)
{
    const platform::ZipReadResult read = platform::readZip(zipBytes);
    if (!read.ok())
        throw FormatError(QStringLiteral("笔记库目录已损坏：%1").arg(read.message));
    const platform::ZipEntry* captions = findEntry(read.entries, kCaptionsEntry);
    const platform::ZipEntry* records = findEntry(read.entries, kRecordsEntry);
    // When both entries are missing, the captions entry is the one named.
    if (!captions || !records)
        throw FormatError(QStringLiteral("笔记库目录已损坏：缺少条目 “%1”。")
                              .arg(QLatin1String(captions ? kRecordsEntry : kCaptionsEntry)));
    Catalogue c;
    // Captions are not checked against the records here: a count mismatch passes decode.
    c.captions = splitLines(entryText(*captions));
    c.records = splitLines(entryText(*records));
    if (const platform::ZipEntry* index = findEntry(read.entries, kIndexEntry))
        c.indexText = entryText(*index);
    return c;
}

std::optional<Catalogue> CatalogueFile::load(const QString& path)
{
    QByteArray plain;
    if (!readScrambled(path, plain))
        return std::nullopt;
    try {
        // Only FormatError is caught and renamed; a FileError from readScrambled reaches the
        // caller unchanged.
        return decode(plain);
    } catch (const FormatError& fault) {
        throw damaged(path, fault.message());
    }
}

FormatError CatalogueFile::damaged(const QString& path, const QString& fault)
{
    return FormatError(storageText(StorageText::CatalogueDamaged, {fault, QDir::toNativeSeparators(path)}));
}

void CatalogueFile::save(const QString& path, const Catalogue& catalogue)
{
    // encode runs before the write, so a catalogue that cannot be built throws before the file is
    // touched.
    writeScrambled(path, encode(catalogue));
}

} // namespace storage
