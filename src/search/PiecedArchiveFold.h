#pragma once
// The searchable texts of an archive file read piece by piece: the bundle's pieces (PiecedBundle) are read
// from the file in order, and each is unscrambled, checked, inflated and lower-cased on whichever worker
// thread takes it, its index lines folded as soon as it is inflated. No step goes over the whole file on one
// thread, and neither the file nor the whole bundle is ever held in memory.
//
// Taken only when every check holds: the entries read, the piece table describes the bundle exactly, every
// piece inflates to its size and CRCs, and the text of every index line lies inside one piece. nullopt
// otherwise, and for a missing, empty or foreign file: the archive is then read whole
// (TextArchive::load), which gives what the pieces would have given whenever they could.
#include "search/FoldedArchive.h"

#include <QString>

#include <optional>

namespace search {

struct PiecedFold {
    FoldedArchive texts;
    qint64 plainBytes = 0; // of the bundle
};

// threads: workers for this archive (0: one per 32 pieces; never more than one per core). Pieces of all
// archives read at once share one worker per core.
std::optional<PiecedFold> foldArchivePieces(const QString& path, int threads = 0);

} // namespace search
