#pragma once
// What can still be verified in a damaged text archive (its unscrambled bytes). Each entry is read through
// the directory, or else by its local header (which usually survives a damaged directory or end record),
// and counts only when it inflates to its size and CRC. The bundle's pieces, when its piece table reads,
// count each on its own: a piece whose texts come out of its size and CRC is kept, one whose bytes are
// damaged is not. Every line of a verified index whose text lies whole in verified bytes is kept, with
// its text, in a new archive that keeps the invariants (texts back to back in index order).
#include "search/TextArchive.h"

#include <QByteArray>
#include <QString>

namespace search {

TextArchive salvageTextArchive(const QByteArray& zipBytes);

} // namespace search
