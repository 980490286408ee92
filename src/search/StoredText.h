#pragma once
// The form in which a pending text enters a text archive: the file's bytes read as UTF-8 (a leading
// byte-order mark skipped), cut at the first NUL, split into lines at CR LF, CR or LF (a break at the very
// end opens no further line) and written back as UTF-8 with CR LF after every line. The result is
// well-formed UTF-8; an empty result (a deletion marker, a file of only a byte-order mark) stores nothing.
#include <QByteArray>

namespace search {

QByteArray storedText(const QByteArray& pendingFileBytes);

} // namespace search
