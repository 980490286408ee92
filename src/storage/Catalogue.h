#pragma once
// The library catalogue in memory: captions (library i on line i), records (five reserved lines, then
// library i on line i + 5) and the index text holding every library's slice back to back. Positions count
// UTF-16 code units from 1. The operations keep the slices contiguous and covering the whole text.
#include <QString>
#include <QStringList>

namespace storage {

class Catalogue {
public:
    static constexpr int kReservedLines = 5;

    QStringList captions;
    QStringList records;
    QString indexText;

    // No library: five empty reserved lines, no caption, empty index text.
    static Catalogue empty();

    int libraryCount() const { return int(captions.size()); }
    QString libraryId(int i) const;     // field 1 of record line i + 5; "" when there is none
    QStringList libraryIds() const;     // of every record line after the reserved ones
    // The index of the first record whose id equals libraryId exactly; -1 when none.
    int find(const QString& libraryId) const;
    // Library i's slice; what lies inside the text when start or length reach past it.
    QString slice(int i) const;

    int recordCount() const;            // record lines after the reserved ones

    // Throws FormatError unless there are the reserved lines and one record per caption.
    void requireInStep() const;
    // Throws the same FormatError when library i lacks its caption or its record line.
    void requireLibrary(int i) const;

    // Appends the caption, the record (start = text length + 1, length 1) and the slice " ".
    // A record whose slice (start and length both at least 1) runs past the end of the index text, or starts
    // beyond it, is damaged: FormatError, and nothing has changed (so for storeSlice and removeLibrary too).
    void addLibrary(const QString& libraryId, const QString& caption);
    // Replaces the library's slice with text and moves the later starts by the change in length.
    // Empty text or no such library: no change. A record without a valid slice gets its slice appended.
    // A later start that the move would take past the whole numbers marks a damaged record: FormatError,
    // and nothing has changed.
    void storeSlice(const QString& libraryId, const QString& text);
    // Replaces the library's caption; false when there is no such library, FormatError (nothing changed)
    // when its record has no caption.
    bool retitle(const QString& libraryId, const QString& caption);
    // Removes caption, record and slice, moving the later starts down; false when there is no such library.
    // FormatError (nothing changed) as for storeSlice, and when its record has no caption.
    bool removeLibrary(const QString& libraryId);

    bool operator==(const Catalogue&) const = default;

private:
    bool hasValidSlice(int start, int length) const;
    // FormatError for a record whose slice runs past the end of the index text or starts beyond it.
    void requireSlicesInText() const;
    // The records after index with their starts moved by delta; FormatError when a start would overflow.
    QStringList shiftedStartsAfter(int index, int delta) const;
    void replaceRecordsAfter(int index, const QStringList& shifted);
};

} // namespace storage
