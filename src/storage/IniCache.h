#pragma once
// The parsed settings and language files, kept between accesses while the file on disk is the one that
// was parsed (same device, inode, size, modification and change time) or the one this process wrote
// last. Any change of the file by another program is seen at the next access: while the file's last
// change is less than two seconds older than the model, each access compares the file's bytes with those
// the model was made from, since a change inside the stamps' granularity may keep them; the file is
// parsed again only when they differ. Thread-safe.
#include "platform/core/IniFile.h"

#include <QString>

namespace storage {

// The model of path (empty when the file is missing); FileError when the file exists but cannot be read.
platform::IniFile cachedIni(const QString& path);
// Rewrites path whole from ini and keeps ini as its model; FileError when it cannot be written or the
// file on disk was not understood (the file then unchanged).
void saveCachedIni(const QString& path, const platform::IniFile& ini);

} // namespace storage
