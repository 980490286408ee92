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
// bundle, every line id|start|length with its empty fields) is merged as entries that point into the
// bundle read, and the new bundle is put together once, when it is written. Any other index is merged
// line by line with the record codec, exactly as the rule reads, so that whatever stands in a damaged
// index is treated the same way every time.
//
// Merged over a bundle in deflated pieces (StoredTextArchive), only the pieces that hold a changed text
// are inflated and deflated again; every other piece is written as it was read, once it has been checked
// to stand on its own (checkPiece), unless the pieces are known to be sound (a file as this process wrote
// it). When one does not (its texts are right but its data cuts a block), the archive is written whole anew;
// when a piece does not hold what its table says, the archive is damaged.
#include "search/PiecedBundle.h"
#include "search/StoredTextArchive.h"
#include "search/TextArchive.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace search {

// A piece read does not inflate to what the piece table says: the archive is damaged.
struct DamagedBundle : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TextMerge {
public:
    enum class Strategy { Auto, LineByLine };

    explicit TextMerge(TextArchive archive, Strategy strategy = Strategy::Auto);
    // Over stored pieces when the texts line up with them; otherwise over the inflated bundle. nullopt
    // when a piece does not inflate to what its table says. Pieces known to be sound are kept unchecked.
    static std::optional<TextMerge> fromPieces(QStringList indexLines, PiecedBundle pieces, bool piecesSound = false);

    void merge(const QString& noteId, const QByteArray& storedText);
    // The archive merged, with its texts.
    TextArchive result() const;
    // The archive merged, ready to be written; nullopt when `stop` said so while texts were compressed.
    // The pieces kept as they were read are checked while the archive is put together and written
    // (StoredTextArchive::keptPieces): its save replaces no file unless every one of them is Sound. After
    // a kept piece was found to cut a block, `anew` has every piece deflated again. Throws DamagedBundle
    // when a piece rewritten does not inflate to its size and CRC.
    std::optional<StoredTextArchive> stored(std::function<bool()> stop = {}, bool anew = false) const;

    // Whether the archive was taken as entries (it keeps the invariants).
    bool usesEntries() const { return m_entryMode; }
    // Whether the entries point into stored pieces.
    bool usesPieces() const { return m_pieceMode; }
    // Whether an archive keeps the invariants.
    static bool isCanonical(const TextArchive& archive);
    // Whether a line's start and length, read as the rule reads them, place its text past the bundle's end
    // (a cut text would be merged as though it were whole): such an index is damaged.
    static bool runsPastEnd(const QStringList& indexLines, qint64 bundleSize);
    // Whether the archive merged gives the note this text where its index says, as the search reads it:
    // one line whose text is exactly this one; no line for an empty text.
    bool holds(const QString& noteId, const QByteArray& storedText) const;

    // The line-by-line rule on an index and bundle (public for the comparison in tests).
    static void mergeLineByLine(QStringList& indexLines, QByteArray& bundle, const QString& noteId,
                                const QByteArray& storedText);

private:
    TextMerge() = default;
    struct Entry {
        QString noteId;
        QString tail;       // fields 4 and on, each followed by "|"
        qint64 offset = 0;  // of the text read, in the bundle read
        qint64 length = 0;
        QByteArray text;    // the new text, when changed
        qsizetype piece = -1; // the piece read that holds the text; -1 for a note added by the merge
        bool changed = false;
        bool removed = false;
    };
    bool loadEntries(const QStringList& lines, qint64 bundleSize);
    bool assignPieces();
    QStringList mergedLines() const;
    QByteArrayView textOf(const Entry& e, QByteArrayView pieceTexts, qint64 pieceStart) const;
    std::optional<PiecedBundle> rebuilt(const std::vector<bool>& dirty, const std::function<bool()>& stop) const;

    bool m_entryMode = false;
    bool m_pieceMode = false;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_byId;
    QByteArray m_bundle;         // the bundle read (entry mode without pieces)
    PiecedBundle m_pieces;       // the pieces read (piece mode)
    bool m_piecesSound = false;  // known to stand on their own: kept without a check
    std::vector<qint64> m_pieceStart;
    TextArchive m_archive;       // line-by-line mode only
};

} // namespace search
