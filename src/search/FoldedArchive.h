#pragma once
// The searchable form of one library's text archive: every index line's text, lower-cased once (UTF-8,
// back to back in blocks), with the index lines grouped by note id in index order. A line whose start or length is
// no number keeps the conversion error, raised only when that note's texts are tested, as a walk of the
// index would raise it.
#include "platform/core/HugePageBuffer.h"
#include "search/TextArchive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace search {

class FoldedArchive {
public:
    struct Line {
        int part = 0;         // which block of folded texts
        qsizetype offset = 0; // into that block
        qsizetype length = 0;
        int error = -1;       // into errors: the line's start or length is no number
    };

    // Archives beyond this many bytes of text are lower-cased in blocks on several threads.
    static constexpr qint64 kBytesPerPart = 4 * 1024 * 1024;
    static FoldedArchive fold(const TextArchive& archive, qint64 bytesPerPart = kBytesPerPart);

    // Where an index line's text lies in a bundle of bundleSize bytes: its start and length cut as the
    // search cuts slices (an empty span when there is nothing inside). nullopt, with the field that holds no
    // number in badField, when the start or the length is no number.
    struct Span {
        qint64 from = 0; // from 0
        qint64 length = 0;
    };
    static std::optional<Span> spanOf(const QString& indexLine, qint64 bundleSize, QString& badField);
    // From blocks folded elsewhere: lines[i] places index line i in parts (or names its entry in errors).
    // Parts that merely point into `memory` (QByteArray::fromRawData) are kept alive by it.
    static FoldedArchive fromParts(const QStringList& indexLines, std::vector<QByteArray> parts,
                                   std::vector<Line> lines, QStringList errors,
                                   platform::HugePageBuffer memory = {});

    // The index lines of a note, in index order (empty when it has none).
    const std::vector<int>& linesOf(const QString& noteId) const;
    // The lines of each of a list of notes (linesOf), back to back in that order, so that a search reads
    // them one after the other: note n's are lines[first[n]] to lines[first[n + 1]] (one more entry, the
    // count, at the end); before[n] is the bytes of text before note n's (the total at the end). Worked out
    // once and kept for the last key asked: a search asks for the notes of the same library again and
    // again. Thread-safe.
    struct NoteLines {
        std::vector<Line> lines;
        std::vector<size_t> first;
        std::vector<qint64> before;
    };
    std::shared_ptr<const NoteLines> linesOfNotes(quint64 key, size_t count,
                                                  const std::function<const QString&(size_t)>& noteId) const;
    const Line& line(int i) const { return m_lines[size_t(i)]; }
    qsizetype lineCount() const { return qsizetype(m_lines.size()); }
    QByteArrayView text(const Line& line) const
    {
        return QByteArrayView(m_parts[size_t(line.part)]).sliced(line.offset, line.length);
    }
    // Throws platform::ConvertError for a line that holds no number where one belongs.
    void raiseError(const Line& line) const;

    // The lower-cased texts' bytes, line by line.
    qint64 textBytes() const;
    // Bytes held in memory, bookkeeping included (approximate).
    qint64 residentBytes() const;

private:
    void indexNotes(const QStringList& indexLines);

    // Large archives are lower-cased in blocks of index lines, on several threads.
    std::vector<QByteArray> m_parts;
    platform::HugePageBuffer m_memory; // what parts read from other places point into
    std::vector<Line> m_lines;
    QHash<QString, std::vector<int>> m_byNote;
    QStringList m_errors; // the fields that hold no number
    struct KeptNoteLines {
        std::mutex mutex;
        quint64 key = 0;
        std::shared_ptr<const NoteLines> lines;
    };
    std::unique_ptr<KeptNoteLines> m_kept = std::make_unique<KeptNoteLines>();
};

} // namespace search
