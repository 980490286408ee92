#pragma once
// The updater's INI reader in the manner of the Windows profile functions: ANSI (UTF-8 here) text,
// read afresh at each call, section and key names without letter case.
#include <QString>

namespace platform {

// The value of key in section, surrounding blanks and one pair of enclosing quotes removed;
// defaultValue when the file, the section or the key is missing.
QString profileString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue = {});

} // namespace platform
