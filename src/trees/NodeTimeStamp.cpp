/*
 * Formats a given date-time, or the current local time, as a node record's stamp.
 */
#include "trees/NodeTimeStamp.h"

namespace trees {

QString NodeTimeStamp(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd hh:ss:mm")); }

QString NodeTimeStamp() { return NodeTimeStamp(QDateTime::currentDateTime()); }

} // namespace trees
