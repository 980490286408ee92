#pragma once
// Where a file that cannot be read is kept: a name beside it that no file has yet.
#include <QString>

namespace platform {

// "<path>.damaged", then "<path>.damaged-2" and on; empty when none of the first hundred is free.
QString damagedFileName(const QString& path);

} // namespace platform
