#pragma once
// The ids a node record holds, read the way every tree command reads them.
#include <QString>

namespace trees {

// The note id of a node: field 1 of its ID split at "-" (a tag entry's ID is "<note id>-<entry id>").
QString noteIdOf(const QString& id);

// Field 1 of an XID, the library id, split with the record separator.
QString libraryIdOf(const QString& xid);

} // namespace trees
