#pragma once
// The searchable form of one library's text archive: every index line's text, lower-cased once (UTF-8,
// back to back), with the index lines grouped by note id in index order. A line whose start or length is
// no number keeps the conversion error, raised only when that note's texts are tested, as a walk of the
// index would raise it.
#include "search/TextArchive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <vector>

namespace search {

class FoldedArchive {
public:
    struct Line {
        qsizetype offset = 0; // into the folded texts
        qsizetype length = 0;
        int error = -1;       // into errors: the line's start or length is no number
    };

    static FoldedArchive fold(const TextArchive& archive);

    // The index lines of a note, in index order (empty when it has none).
    const std::vector<int>& linesOf(const QString& noteId) const;
    const Line& line(int i) const { return m_lines[size_t(i)]; }
    QByteArrayView text(const Line& line) const { return QByteArrayView(m_texts).sliced(line.offset, line.length); }
    // Throws platform::ConvertError for a line that holds no number where one belongs.
    void raiseError(const Line& line) const;

    qsizetype textBytes() const { return m_texts.size(); }
    // Bytes held in memory, bookkeeping included (approximate).
    qint64 residentBytes() const;

private:
    QByteArray m_texts;
    std::vector<Line> m_lines;
    QHash<QString, std::vector<int>> m_byNote;
    QStringList m_errors; // the fields that hold no number
};

} // namespace search
