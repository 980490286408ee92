#pragma once
// The time stamp kept in node records: "yyyy-mm-dd hh:ss:nn", the SECONDS before the MINUTES
// (14:07:09 on 5 March 2021 reads "2021-03-05 14:09:07"). Only shown, never parsed.
#include <QDateTime>
#include <QString>

namespace trees {

QString NodeTimeStamp(const QDateTime& at);
QString NodeTimeStamp(); // the current local time

} // namespace trees
