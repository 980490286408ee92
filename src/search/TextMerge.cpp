/*
 * Merges changed note texts into a text archive. When the index is canonical (each text starts
 * right after the one before, lengths positive, ids unique, the texts covering the bundle
 * exactly), the lines become an entry table: merge only marks entries, and result and stored write
 * the texts back to back. Otherwise the lines and bundle are edited in place, line by line.
 * fromPieces adds a piece mode: the bundle stays deflated, each entry knows its piece, and stored
 * deflates anew only the pieces whose texts changed.
 */
#include "search/TextMerge.h"

#include "platform/core/ParallelFor.h"
#include "platform/core/Text.h"
#include "search/FoldedArchive.h"
#include "search/TextIndexLine.h"
#include "storage/RecordField.h"

#include <QThread>

#include <atomic>
#include <map>
#include <set>
#include <stdexcept>

namespace search {

namespace {

const QString kBar = QStringLiteral("|");
const QString kRead = QStringLiteral("NULL");

// Field n counted from 1 (1 id, 2 start, 3 length), as a number; strToIntDef falls back to 0 when
// the field is not one.
int fieldNumber(const QString& line, int n)
{
    return platform::strToIntDef(storage::RecordField(kBar, line, n, kRead), 0);
}

// The byte index of a 1-based position, kept inside the bundle.
qsizetype clampedIndex(qint64 position, qsizetype size)
{
    // Position 0 gives 0; position 5 in a bundle of 3 bytes gives 3, the end.
    if (position < 1)
        return 0;
    return qsizetype(qMin<qint64>(position - 1, size));
}

} // namespace

TextMerge::TextMerge(TextArchive archive, Strategy strategy)
{
    // Entry mode takes over the bundle; m_archive stays empty and is never read in that mode.
    if (strategy == Strategy::Auto && loadEntries(archive.indexLines, archive.bundle.size())) {
        m_entryMode = true;
        m_bundle = std::move(archive.bundle);
        return;
    }
    // A failed loadEntries can leave the entries and ids read before the bad line: they are
    // dropped before falling back to line-by-line editing.
    m_entries.clear();
    m_byId.clear();
    m_archive = std::move(archive);
}

std::optional<TextMerge> TextMerge::fromPieces(QStringList indexLines, PiecedBundle pieces, bool piecesSound)
{
    TextMerge merge;
    // Piece mode needs both a canonical index and pieces that split only at text ends.
    if (merge.loadEntries(indexLines, pieces.size())) {
        merge.m_pieces = std::move(pieces);
        if (merge.assignPieces()) {
            merge.m_entryMode = merge.m_pieceMode = true;
            merge.m_piecesSound = piecesSound;
            return merge;
        }
        // The pieces go back out of the discarded merge so they can still be inflated.
        pieces = std::move(merge.m_pieces);
    }
    std::optional<QByteArray> bundle = pieces.inflateAll();
    // nullopt when any piece does not inflate.
    if (!bundle)
        return std::nullopt;
    TextArchive archive;
    archive.indexLines = std::move(indexLines);
    archive.bundle = std::move(*bundle);
    return TextMerge(std::move(archive));
}

bool TextMerge::isCanonical(const TextArchive& archive)
{
    // True when the constructor, with its default strategy, takes the entry table for this
    // archive.
    return TextMerge(archive).usesEntries();
}

// Lines whose start or length is not positive are passed over. Start 5 with length 4 against a
// 7-byte bundle: 5 - 1 + 4 = 8 > 7, so true.
bool TextMerge::runsPastEnd(const QStringList& indexLines, qint64 bundleSize)
{
    for (const QString& line : indexLines) {
        const qint64 s = fieldNumber(line, 2);
        const qint64 o = fieldNumber(line, 3);
        if (s > 0 && o > 0 && s - 1 + o > bundleSize)
            return true;
    }
    return false;
}

bool TextMerge::holds(const QString& noteId, const QByteArray& storedText) const
{
    // In entry mode a note holds a text only once it was merged with those bytes: an unchanged
    // entry gives false even when its bytes are equal, and a removed note is out of m_byId.
    if (m_entryMode) {
        const auto found = m_byId.constFind(noteId);
        if (found == m_byId.constEnd())
            return storedText.isEmpty();
        const Entry& e = m_entries[size_t(*found)];
        return e.changed && e.text == storedText;
    }
    int lines = 0;
    bool same = false;
    for (const QString& line : m_archive.indexLines) {
        if (TextIndexLine::noteId(line) != noteId)
            continue;
        ++lines;
        QString badField;
        const auto span = FoldedArchive::spanOf(line, m_archive.bundle.size(), badField);
        // When several lines name the note, same reflects the last; the count then makes the
        // answer false anyway.
        same = span && QByteArrayView(m_archive.bundle).sliced(span->from, span->length) == storedText;
    }
    return storedText.isEmpty() ? lines == 0 : lines == 1 && same;
}

bool TextMerge::loadEntries(const QStringList& lines, qint64 bundleSize)
{
    // Example: "a|1|3|…" and "b|4|2|…" over a 5-byte bundle: expectedStart goes 1, 4, 6, and 6 - 1
    // == 5 holds. A gap, an overlap, a zero length, a repeated id or bytes left over after the
    // last text fail.
    m_entries.reserve(size_t(lines.size()));
    qint64 expectedStart = 1;
    for (const QString& line : lines) {
        // Only a line written back as it was read: three fields or more, each followed by "|", and no
        // line break (which would part fields too).
        if (!line.endsWith(u'|') || storage::hasLineBreak(line))
            return false;
        const qsizetype idEnd = line.indexOf(u'|');
        const qsizetype startEnd = line.indexOf(u'|', idEnd + 1);
        const qsizetype lengthEnd = startEnd < 0 ? -1 : line.indexOf(u'|', startEnd + 1);
        if (lengthEnd < 0)
            return false;
        const QStringView view(line);
        const auto start = TextIndexLine::plainNumber(view.mid(idEnd + 1, startEnd - idEnd - 1));
        const auto length = TextIndexLine::plainNumber(view.mid(startEnd + 1, lengthEnd - startEnd - 1));
        if (!start || !length || *start != expectedStart || *length < 1)
            return false;
        if (*start - 1 + *length > bundleSize)
            return false;
        const QString id = line.left(idEnd);
        if (m_byId.contains(id))
            return false;
        Entry entry;
        entry.noteId = id;
        // Everything after the length field's bar; mergedLines writes it back unchanged.
        entry.tail = line.mid(lengthEnd + 1);
        entry.offset = *start - 1;
        entry.length = *length;
        m_byId.insert(id, qsizetype(m_entries.size()));
        m_entries.push_back(std::move(entry));
        expectedStart += *length;
    }
    return expectedStart - 1 == bundleSize;
}

// Every piece must begin where a text begins and end where a text ends.
bool TextMerge::assignPieces()
{
    // Pieces of 5 and 3 bytes with texts of 3, 2 and 3: starts {0, 5}. The first text ends at 3,
    // inside piece 0. The second ends at 5, the end of piece 0, so it moves on to piece 1. The
    // third ends at 8, the end of piece 1. The count then reaches 2, all pieces. A text that
    // crosses a piece's end fails.
    m_pieceStart.clear();
    qint64 start = 0;
    for (const DeflatePiece& p : m_pieces.pieces) {
        m_pieceStart.push_back(start);
        start += p.size;
    }
    size_t piece = 0;
    for (Entry& e : m_entries) {
        if (piece >= m_pieces.pieces.size())
            return false;
        const qint64 end = m_pieceStart[piece] + m_pieces.pieces[piece].size;
        if (e.offset + e.length > end)
            return false;
        e.piece = qsizetype(piece);
        if (e.offset + e.length == end)
            ++piece;
    }
    // Also fails when pieces are left over after the last text.
    return piece == m_pieces.pieces.size();
}

void TextMerge::merge(const QString& noteId, const QByteArray& storedText)
{
    if (!m_entryMode) {
        mergeLineByLine(m_archive.indexLines, m_archive.bundle, noteId, storedText);
        return;
    }
    const auto found = m_byId.constFind(noteId);
    if (found != m_byId.constEnd()) {
        Entry& entry = m_entries[size_t(*found)];
        // A removed entry stays in the table, so the indices in m_byId stay valid; it leaves
        // m_byId, so merging the same id again appends a new entry.
        if (storedText.isEmpty()) {
            entry.removed = true;
            entry.text.clear();
            m_byId.erase(found);
        } else {
            entry.text = storedText;
            entry.changed = true;
        }
        return;
    }
    // An empty text for a note not indexed changes nothing.
    if (storedText.isEmpty())
        return;
    Entry entry;
    entry.noteId = noteId;
    // 21 - 3 = 18 bars, the empty fields after the length.
    entry.tail = QString(TextIndexLine::kFieldCount - 3, QLatin1Char('|'));
    entry.text = storedText;
    entry.length = storedText.size();
    entry.changed = true;
    m_byId.insert(noteId, qsizetype(m_entries.size()));
    m_entries.push_back(std::move(entry));
}

// Starts are recomputed from 1 over the entries kept. Lengths 3 (removed) and 2 give a single line
// starting at 1.
QStringList TextMerge::mergedLines() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_entries.size()));
    qint64 start = 1;
    for (const Entry& e : m_entries) {
        if (e.removed)
            continue;
        const qint64 length = e.changed ? e.text.size() : e.length;
        lines.append(e.noteId + kBar + QString::number(start) + kBar + QString::number(length) + kBar + e.tail);
        start += length;
    }
    return lines;
}

// pieceTexts: the inflated piece that holds the text read, starting at pieceStart in the bundle read.
QByteArrayView TextMerge::textOf(const Entry& e, QByteArrayView pieceTexts, qint64 pieceStart) const
{
    if (e.changed)
        return e.text;
    return pieceTexts.sliced(qsizetype(e.offset - pieceStart), qsizetype(e.length));
}

TextArchive TextMerge::result() const
{
    if (!m_entryMode)
        return m_archive;
    TextArchive out;
    out.indexLines = mergedLines();
    QByteArray read = m_bundle;
    // Piece mode holds no inflated bundle: all pieces are inflated here, and one that fails
    // throws.
    if (m_pieceMode) {
        std::optional<QByteArray> all = m_pieces.inflateAll();
        if (!all)
            throw std::runtime_error("a piece of the text bundle does not inflate");
        read = std::move(*all);
    }
    for (const Entry& e : m_entries)
        if (!e.removed)
            out.bundle += textOf(e, read, 0);
    return out;
}

std::optional<StoredTextArchive> TextMerge::stored(std::function<bool()> stop, bool anew) const
{
    // Line-by-line mode has no table to reuse: every text is deflated anew.
    if (!m_entryMode)
        return StoredTextArchive::fromTexts(m_archive, std::move(stop));
    std::optional<PiecedBundle> bundle;
    std::shared_future<PieceCheck> keptCheck;
    if (!m_pieceMode) {
        // Entry mode without pieces: the texts kept, in table order, go through PieceBuilder.
        PieceBuilder builder(std::move(stop));
        for (const Entry& e : m_entries)
            if (!e.removed)
                builder.addText(textOf(e, m_bundle, 0));
        bundle = builder.finish();
    } else {
        const std::vector<DeflatePiece>& pieces = m_pieces.pieces;
        std::vector<bool> dirty(pieces.size(), false);
        bool added = false;
        // A piece is dirty when any of its texts changed or was removed; entries with a negative
        // piece were added by merge.
        for (const Entry& e : m_entries) {
            if (e.piece < 0)
                added = true;
            else if (e.changed || e.removed)
                dirty[size_t(e.piece)] = true;
        }
        // Texts added at the end fill up a last piece that is short, rather than start one of their own.
        if (added && !pieces.empty() && pieces.back().size < PiecedBundle::kPieceBytes)
            dirty.back() = true;
        // anew marks every piece dirty, so none is kept and no check of kept pieces is started.
        if (anew)
            dirty.assign(dirty.size(), true);
        bundle = rebuilt(dirty, stop);
        // The pieces rewritten were checked as they were inflated. Every piece kept is checked on threads
        // of its own while the archive is written and synced, unless all are known to be sound: the new
        // pieces are made first, at full speed, and the write leaves the cores free.
        if (bundle && !anew && !m_piecesSound) {
            // The pieces kept are exactly those not dirty.
            std::vector<bool> kept(dirty.size());
            for (size_t i = 0; i < dirty.size(); ++i)
                kept[i] = !dirty[i];
            keptCheck = m_pieces.checkLater(kept);
        }
    }
    if (!bundle)
        return std::nullopt;
    StoredTextArchive out;
    out.indexLines = mergedLines();
    out.bundle = std::move(*bundle);
    // Every piece was either built here or is covered by keptPieces, which save waits on before
    // replacing the file.
    out.piecesSound = true;
    out.keptPieces = std::move(keptCheck);
    return out;
}

// The new bundle from the pieces read: each piece not dirty is kept as it is; the texts of the others, and
// the texts added, are gathered into new pieces as PieceBuilder gathers them. The new pieces are made a
// window at a time, their sources inflated and the pieces deflated on several threads.
std::optional<PiecedBundle> TextMerge::rebuilt(const std::vector<bool>& dirty, const std::function<bool()>& stop) const
{
    // The plan lists, in table order, pieces kept as read and new pieces made of entries' texts.
    struct Planned {
        qsizetype keep = -1;       // a piece read, kept
        std::vector<size_t> texts; // else the entries whose texts make a new piece
    };
    std::vector<Planned> plan;
    Planned open;
    qint64 openSize = 0;
    // Only a new piece that has bytes is planned.
    auto close = [&] {
        if (openSize > 0)
            plan.push_back(std::move(open));
        open = Planned();
        openSize = 0;
    };
    qsizetype lastKept = -1;
    for (size_t k = 0; k < m_entries.size(); ++k) {
        const Entry& e = m_entries[k];
        if (e.piece >= 0 && !dirty[size_t(e.piece)]) {
            // Consecutive entries of one kept piece add that piece once.
            if (lastKept != e.piece) {
                close();
                plan.push_back({e.piece, {}});
                lastKept = e.piece;
            }
            continue;
        }
        // Removed entries add nothing; changed ones count their new size, others their size as
        // read.
        const qint64 n = e.removed ? 0 : e.changed ? e.text.size() : e.length;
        if (n == 0)
            continue;
        // With kPieceBytes as K, a text of K or more closes the open piece and then, at K or more,
        // closes its own. Two texts of K/2 close one piece together.
        if (n >= PiecedBundle::kPieceBytes)
            close(); // a piece of its own, as PieceBuilder gives it
        open.texts.push_back(k);
        openSize += n;
        if (openSize >= PiecedBundle::kPieceBytes)
            close();
    }
    close();

    const std::vector<DeflatePiece>& pieces = m_pieces.pieces;
    PiecedBundle out;
    out.pieces.reserve(plan.size());
    std::map<qsizetype, QByteArray> sources; // dirty pieces read, inflated
    // At most four new pieces per thread are made per round, which bounds how many inflated
    // sources are held at once.
    const size_t window = size_t(qMax(1, QThread::idealThreadCount())) * 4;
    for (size_t from = 0; from < plan.size();) {
        // A window holds `window` new pieces, and the kept pieces between them.
        size_t to = from;
        std::vector<size_t> made;
        std::set<qsizetype> needed;
        for (; to < plan.size() && made.size() < window; ++to) {
            const size_t i = to;
            if (plan[i].keep >= 0)
                continue;
            made.push_back(i);
            for (size_t k : plan[i].texts)
                if (!m_entries[k].changed && m_entries[k].piece >= 0)
                    needed.insert(m_entries[k].piece);
        }
        if (!made.empty() && stop && stop())
            return std::nullopt;
        // Sources not needed by this window are freed; one still needed stays, so a dirty piece
        // whose texts span windows is inflated once.
        for (auto it = sources.begin(); it != sources.end();)
            it = needed.count(it->first) ? std::next(it) : sources.erase(it);
        std::vector<qsizetype> missing;
        for (qsizetype p : needed)
            if (!sources.count(p))
                missing.push_back(p);
        // Missing sources are inflated and checked in parallel; any damaged one throws
        // DamagedBundle after the loop.
        std::vector<QByteArray> inflated(missing.size());
        std::atomic<bool> damaged{false};
        platform::parallelFor(qsizetype(missing.size()), [&](size_t m) {
            const DeflatePiece& piece = pieces[size_t(missing[m])];
            inflated[m] = QByteArray(qsizetype(piece.size), Qt::Uninitialized);
            // Its texts are what counts: a piece that cuts a block is rewritten here anyway.
            if (checkPiece(piece, inflated[m].data()) != PieceCheck::Damaged)
                return true;
            damaged = true;
            return false;
        });
        if (damaged)
            throw DamagedBundle("a piece of the text bundle does not inflate");
        for (size_t m = 0; m < missing.size(); ++m)
            sources[missing[m]] = std::move(inflated[m]);

        std::vector<DeflatePiece> deflated(made.size());
        // Each new piece is deflated on its own thread. Changed and added texts come from the
        // entry; others come from their inflated source.
        platform::parallelFor(qsizetype(made.size()), [&](size_t m) {
            PieceDeflater deflater;
            for (size_t k : plan[made[m]].texts) {
                const Entry& e = m_entries[k];
                deflater.add(e.changed || e.piece < 0 ? QByteArrayView(e.text)
                                                      : textOf(e, sources.at(e.piece), m_pieceStart[size_t(e.piece)]));
            }
            deflated[m] = deflater.finish();
        });
        // Pieces are appended in plan order: kept ones as read, new ones in the order they were
        // made.
        for (size_t i = from, m = 0; i < to; ++i)
            out.pieces.push_back(plan[i].keep >= 0 ? pieces[size_t(plan[i].keep)] : std::move(deflated[m++]));
        from = to;
    }
    return out;
}

// Edits in place. Lines "a|1|3|…" and "b|4|2|…", merging "xy" into a: bytes 0–3 are removed and xy
// inserted at 0, a's length becomes 2, shift = 2 - 3 = -1, and b's start becomes 3.
void TextMerge::mergeLineByLine(QStringList& lines, QByteArray& bundle, const QString& noteId,
                                const QByteArray& storedText)
{
    const qint64 n = storedText.size();
    bool found = false;
    qint64 shift = 0;
    qsizetype toRemove = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        if (storage::RecordField(kBar, lines.at(i), 1, kRead) == noteId) {
            const qint64 s = fieldNumber(lines.at(i), 2);
            const qint64 o = fieldNumber(lines.at(i), 3);
            if (s > 0 && o > 0)
                bundle.remove(clampedIndex(s, bundle.size()), qsizetype(o));
            if (storedText.isEmpty()) {
                if (last) {
                    lines.removeAt(i);
                    found = true;
                    break; // it was the last line
                }
                // A removed line that is not last is remembered and dropped on reaching the last
                // line, after the starts below it are shifted.
                toRemove = i;
            } else {
                bundle.insert(clampedIndex(s, bundle.size()), storedText);
                lines[i] = storage::RecordField(kBar, lines.at(i), 3, QString::number(n));
            }
            // For a removal n is 0, so the later starts move back by the old length.
            shift = n - o;
            found = true;
            continue;
        }
        if (!found)
            continue;
        const qint64 start = fieldNumber(lines.at(i), 2);
        if (start > 0)
            lines[i] = storage::RecordField(kBar, lines.at(i), 2, QString::number(start + shift));
        if (storedText.isEmpty() && toRemove >= 0 && last) {
            lines.removeAt(toRemove);
            break;
        }
    }
    // A note not indexed is appended, starting right after the bundle's last byte.
    if (!found && !storedText.isEmpty()) {
        lines.append(TextIndexLine::make(noteId, bundle.size() + 1, n));
        bundle += storedText;
    }
}

} // namespace search
