/*
 * Reads field 1 of a record ID split at "-", or of an XID split at the record separator, through
 * storage::RecordField.
 */
#include "trees/NoteIds.h"

#include "storage/RecordField.h"

namespace trees {

QString noteIdOf(const QString& id) { return storage::RecordField(QStringLiteral("-"), id, 1, QStringLiteral("NULL")); }

QString libraryIdOf(const QString& xid)
{
    return storage::RecordField(storage::recordSeparator(), xid, 1, QStringLiteral("NULL"));
}

} // namespace trees
