/*
 * Holds the note-library catalogue: kReservedLines leading record lines, then one record per
 * library, a parallel list of captions, and one index text. Each record names its slice of that
 * text by a 1-based start and a length. Library i is caption i and record line i + kReservedLines.
 * Storing or removing a slice edits the index text in place and shifts the starts of the records
 * listed after it by the size change. addLibrary, storeSlice and removeLibrary first check that no
 * slice runs past the text, and they throw FormatError otherwise.
 */
#include "storage/Catalogue.h"

#include "storage/CatalogueRecord.h"
#include "storage/StorageError.h"

#include <QtNumeric>

#include <algorithm>

namespace storage {

Catalogue Catalogue::empty()
{
    Catalogue c;
    for (int i = 0; i < kReservedLines; ++i)
        c.records.append(QString());
    return c;
}

QString Catalogue::libraryId(int i) const
{
    // The sum is taken in qsizetype so that a large i cannot overflow int.
    const qsizetype line = qsizetype(i) + kReservedLines;
    if (i < 0 || line >= records.size())
        return QString();
    return CatalogueRecord::libraryId(records.at(line));
}

QStringList Catalogue::libraryIds() const
{
    QStringList ids;
    for (qsizetype line = kReservedLines; line < records.size(); ++line)
        ids.append(CatalogueRecord::libraryId(records.at(line)));
    return ids;
}

int Catalogue::find(const QString& id) const
{
    for (qsizetype line = kReservedLines; line < records.size(); ++line) {
        if (CatalogueRecord::libraryId(records.at(line)) == id)
            return int(line - kReservedLines);
    }
    return -1;
}

QString Catalogue::slice(int i) const
{
    const qsizetype line = qsizetype(i) + kReservedLines;
    if (i < 0 || line >= records.size())
        return QString();
    const int start = CatalogueRecord::start(records.at(line));
    const int length = CatalogueRecord::length(records.at(line));
    // A start or length below 1 means the record has no slice, which reads as empty text.
    if (start < 1 || length < 1)
        return QString();
    // Starts are 1-based: start 5 with length 3 covers characters 4 to 6 of the index text.
    return indexText.mid(start - 1, length);
}

int Catalogue::recordCount() const { return int(std::max<qsizetype>(records.size() - kReservedLines, 0)); }

void Catalogue::requireInStep() const
{
    if (records.size() < kReservedLines)
        throw FormatError(QStringLiteral("笔记库目录已损坏：缺少保留的行。"));
    if (recordCount() != captions.size())
        throw FormatError(QStringLiteral("笔记库目录已损坏：有 %1 个名称，却有 %2 条记录。")
                              .arg(captions.size())
                              .arg(recordCount()));
}

void Catalogue::requireLibrary(int i) const
{
    // The full check runs only when i falls outside the captions or the records; an index in range
    // of both skips it.
    if (i >= captions.size() || i >= recordCount())
        requireInStep();
}

void Catalogue::requireSlicesInText() const
{
    for (qsizetype line = kReservedLines; line < records.size(); ++line) {
        const QString& record = records.at(line);
        const qint64 start = CatalogueRecord::start(record);
        const qint64 length = CatalogueRecord::length(record);
        // Text appended or grown later would become part of such a slice, whether it starts inside the
        // text or beyond its end.
        if (start >= 1 && length >= 1 && start - 1 + length > indexText.size())
            throw FormatError(QStringLiteral("笔记库目录已损坏：笔记库 %1 的索引段超出了索引文本的末尾。")
                                  .arg(CatalogueRecord::libraryId(record)));
    }
}

void Catalogue::addLibrary(const QString& id, const QString& caption)
{
    requireSlicesInText();
    captions.append(caption);
    // The new record starts one past the current end of the text, where a space is appended. For
    // example, with 40 characters the start is 41.
    records.append(CatalogueRecord::make(id, int(indexText.size()) + 1));
    indexText += u' ';
}

bool Catalogue::hasValidSlice(int start, int length) const
{
    // An empty index text holds no slice, whatever the record says.
    return start >= 1 && length >= 1 && !indexText.isEmpty() && qsizetype(start) - 1 + length <= indexText.size();
}

QStringList Catalogue::shiftedStartsAfter(int index, int delta) const
{
    QStringList shifted;
    // Only records listed after index are shifted; the record at index keeps its own start.
    for (qsizetype line = qsizetype(index) + kReservedLines + 1; line < records.size(); ++line) {
        const QString& record = records.at(line);
        const int start = CatalogueRecord::start(record);
        int moved = start;
        // A start of 0 or less marks no slice and is not moved. An addition that overflows int
        // throws instead of wrapping.
        if (start > 0 && delta != 0 && qAddOverflow(start, delta, &moved))
            throw FormatError(QStringLiteral("笔记库目录已损坏：笔记库 %1 的记录起点超出了索引文本。")
                                  .arg(CatalogueRecord::libraryId(record)));
        // A record whose start does not change is kept as the same string.
        shifted.append(moved == start ? record : CatalogueRecord::withStart(record, moved));
    }
    return shifted;
}

void Catalogue::replaceRecordsAfter(int index, const QStringList& shifted)
{
    const qsizetype first = qsizetype(index) + kReservedLines + 1;
    for (qsizetype k = 0; k < shifted.size(); ++k)
        records[first + k] = shifted.at(k);
}

void Catalogue::storeSlice(const QString& id, const QString& text)
{
    // Empty text is never stored, and an unknown id is ignored.
    if (text.isEmpty())
        return;
    const int i = find(id);
    if (i < 0)
        return;
    requireSlicesInText();
    QString& record = records[qsizetype(i) + kReservedLines];
    const int start = CatalogueRecord::start(record);
    const int length = CatalogueRecord::length(record);
    // A record without a valid slice gets one appended at the end of the text, and no other record
    // moves. For example, with 40 characters and 6 new ones the record becomes start 41, length 6.
    if (!hasValidSlice(start, length)) {
        const int appended = int(indexText.size()) + 1;
        indexText += text;
        record = CatalogueRecord::withLength(CatalogueRecord::withStart(record, appended), int(text.size()));
        return;
    }
    // The shifted records are worked out before anything changes, so an overflow throws while the
    // catalogue is still as it was. For example, replacing 3 characters with 7 moves the later
    // starts by 4.
    const QStringList shifted = shiftedStartsAfter(i, int(text.size()) - length);
    indexText.replace(start - 1, length, text);
    record = CatalogueRecord::withLength(CatalogueRecord::withStart(record, start), int(text.size()));
    replaceRecordsAfter(i, shifted);
}

bool Catalogue::retitle(const QString& id, const QString& caption)
{
    const int i = find(id);
    if (i < 0)
        return false;
    requireLibrary(i);
    captions[i] = caption;
    return true;
}

bool Catalogue::removeLibrary(const QString& id)
{
    const int i = find(id);
    if (i < 0)
        return false;
    requireLibrary(i);
    requireSlicesInText();
    const QString record = records.at(qsizetype(i) + kReservedLines);
    const int start = CatalogueRecord::start(record);
    const int length = CatalogueRecord::length(record);
    if (hasValidSlice(start, length)) {
        // As in storeSlice, the shifts are computed before the text is cut, so a throw leaves the
        // text and the records unchanged.
        const QStringList shifted = shiftedStartsAfter(i, -length);
        indexText.remove(start - 1, length);
        replaceRecordsAfter(i, shifted);
    }
    // The caption at i and the record at line i + kReservedLines are removed together, which keeps
    // the two lists parallel.
    captions.removeAt(i);
    records.removeAt(qsizetype(i) + kReservedLines);
    return true;
}

} // namespace storage
