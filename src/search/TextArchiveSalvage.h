#pragma once
// What can still be read from a damaged text archive (its unscrambled bytes): each entry is found by its
// local header, which usually survives a damaged directory or end record, and inflated as far as its data
// goes; every index line that came out whole and whose text lies whole in the bundle that came out is
// kept, with its text, in a new archive that keeps the invariants (texts back to back in index order).
#include "search/TextArchive.h"

#include <QByteArray>
#include <QString>

namespace search {

TextArchive salvageTextArchive(const QByteArray& zipBytes);

// A name beside the archive, taken by no file yet, for keeping a damaged archive: "<archive>.damaged",
// then "<archive>.damaged-2" and on. Empty when none of the first hundred is free.
QString damagedArchiveName(const QString& archivePath);

} // namespace search
