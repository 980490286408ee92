#pragma once
// The text of a fetched notice: "#D1" followed by every line of the downloaded file, each line followed by
// CR LF. A line ends at CR, LF or CR LF; a final line break does not start another line.
#include <QByteArray>

namespace updater {

QByteArray noticeText(const QByteArray& fileBytes);
// True when the notice is long enough to be sent (more than five characters).
bool noticeWorthSending(const QByteArray& notice);

} // namespace updater
