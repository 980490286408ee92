#pragma once
// A text archive's bundle entry as it is stored: note texts deflated in pieces of about kPieceBytes, each
// piece holding whole texts (DeflatePiece), written one after the other and ended by the final block, so
// that the entry is one standard deflate stream. The piece table (per piece: deflated length, inflated
// size, CRC-32 of the texts, CRC-32 of the deflated bytes) stands in an extra field of the entry's
// central directory record, which ZIP readers pass over. A merge keeps the deflated bytes of every piece
// whose texts did not change.
#include "platform/core/ZipArchive.h"
#include "search/DeflatePiece.h"

#include <QByteArray>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace search {

class PiecedBundle {
public:
    static constexpr quint16 kExtraId = 0x5154;
    // The table in that extra field: a version byte, then per piece its deflated length, inflated size,
    // CRC-32 of the texts and CRC-32 of the deflated bytes (32 bits each, little-endian).
    static constexpr char kTableVersion = 1;
    static constexpr qsizetype kRecordBytes = 16;
    // Texts are gathered into one piece until it holds at least this many bytes; a text this long makes a
    // piece of its own. A merge compresses again the pieces that hold a changed text: smaller pieces
    // compress less of what did not change (128 KB store 0.9 % more than 256 KB, and fit the table up to
    // the largest bundle read).
    static constexpr qint64 kPieceBytes = 128 * 1024;

    std::vector<DeflatePiece> pieces;

    qint64 size() const;
    quint32 crc() const;

    // The entry to write; it refers to the pieces, which must outlive the write. The table is left out
    // when it does not fit an extra field (the next merge then writes the bundle anew).
    platform::ZipWriteEntry zipEntry(const QString& name) const;
    // The pieces of a stored entry when its table describes the entry exactly (sizes, CRCs, the deflated
    // bytes of every piece, the final block); nullopt otherwise, and for an entry with no table.
    static std::optional<PiecedBundle> fromStored(const platform::ZipRawEntry& entry);
    // The same for an entry located in the archive (platform::locateZipEntryRaw): the pieces refer to the
    // archive's bytes, which are not copied.
    static std::optional<PiecedBundle> fromStored(const QByteArray& archive, const platform::ZipRawEntry& entry);
    // The pieces a stored entry's table names, as far as each lies in the entry's data, whether or not
    // they hold what the table says (for reading what is left of a damaged archive); the CRC-32 of each
    // piece's deflate data as the table gives it in deflatedCrcs when asked.
    static std::vector<DeflatePiece> tableOf(const QByteArray& archive, const platform::ZipRawEntry& entry,
                                             std::vector<quint32>* deflatedCrcs = nullptr);
    // Each piece asked for checked on its own (checkPiece), on up to `threads` threads (0: one per core);
    // the others count as Sound.
    std::vector<PieceCheck> check(const std::vector<bool>& which, int threads = 0) const;
    // The same check begun on threads of its own, for work to go on meanwhile: the future gives the worst
    // finding (Damaged, then CutBlock, then Sound). It holds the pieces it checks.
    std::shared_future<PieceCheck> checkLater(const std::vector<bool>& which) const;
    // All texts, the pieces inflated on up to `threads` threads (0: one per core); nullopt when a piece
    // does not inflate to what the table says.
    std::optional<QByteArray> inflateAll(int threads = 0) const;
};

// Builds a PiecedBundle from texts in order and pieces kept as they are. Compressing stops when `stop`
// says so: finish() then gives nullopt.
class PieceBuilder {
public:
    explicit PieceBuilder(std::function<bool()> stop = {});

    void addText(QByteArrayView text);
    void keep(const DeflatePiece& piece);
    std::optional<PiecedBundle> finish();

private:
    void endPiece();

    PieceDeflater m_deflater;
    std::function<bool()> m_stop;
    PiecedBundle m_out;
    bool m_stopped = false;
};

} // namespace search
