#pragma once
// Merging pending texts into one library's text archive, in memory.
//
// The rule, for a note id and its new stored text (empty = take the note out):
// - the index line whose field 1 is the note id: its old text leaves the bundle, the new one takes its
//   place and the line its new length; every later line's start moves by the change in length; an empty
//   text removes the line;
// - no such line and a text: a line is appended (start = bundle length + 1) and the text goes to the end;
// - no such line and no text: nothing changes.
//
// An index that keeps the archive's invariants (unique ids, texts back to back from 1 and covering the
// bundle, every line id|start|length with its empty fields) is merged as entries and rebuilt once by
// result(). Any other index is merged line by line with the record codec, exactly as the rule reads, so
// that whatever stands in a damaged index is treated the same way every time.
#include "search/TextArchive.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace search {

class TextMerge {
public:
    enum class Strategy { Auto, LineByLine };

    explicit TextMerge(TextArchive archive, Strategy strategy = Strategy::Auto);

    void merge(const QString& noteId, const QByteArray& storedText);
    TextArchive result() const;

    // Whether the archive was taken as entries (it keeps the invariants).
    bool usesEntries() const { return m_entryMode; }
    // Whether an archive keeps the invariants.
    static bool isCanonical(const TextArchive& archive);

    // The line-by-line rule on an index and bundle (public for the comparison in tests).
    static void mergeLineByLine(QStringList& indexLines, QByteArray& bundle, const QString& noteId,
                                const QByteArray& storedText);

private:
    struct Entry {
        QString noteId;
        QString tail;   // fields 4 and on, each followed by "|"
        QByteArray text;
        bool removed = false;
    };
    bool loadEntries(const TextArchive& archive);

    bool m_entryMode = false;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_byId;
    qsizetype m_removed = 0;
    TextArchive m_archive; // line-by-line mode only
};

} // namespace search
