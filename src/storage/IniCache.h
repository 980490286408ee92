#pragma once
// The parsed settings and language files, kept between accesses while the file on disk is the one that
// was parsed (same device, inode, size, modification and change time) or the one this process wrote
// last. Any change of the file by another program is seen at the next access: a file read within two
// seconds of its last change is read again at the next access, and a file this process wrote less than
// two seconds ago is compared with the bytes written, since a change inside the stamps' granularity may
// keep them. Thread-safe.
#include "platform/core/IniFile.h"

#include <QString>

namespace storage {

// The model of path (empty when the file is missing); FileError when the file exists but cannot be read.
platform::IniFile cachedIni(const QString& path);
// Rewrites path whole from ini and keeps ini as its model; FileError when it cannot be written or the
// file on disk was not understood (the file then unchanged).
void saveCachedIni(const QString& path, const platform::IniFile& ini);

} // namespace storage
