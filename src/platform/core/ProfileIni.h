#pragma once
// The updater's INI reader in the manner of the Windows profile functions: ANSI (UTF-8 here) text,
// read afresh at each call, section and key names without letter case.
#include <QString>

namespace platform {

// The value of key in section, surrounding blanks and one pair of enclosing quotes removed;
// defaultValue when the file, the section or the key is missing (a key present with an empty value gives "").
// A file starting with FF FE is read as UTF-16 LE (the note-book's own INI files); a UTF-8 mark is skipped.
// The first matching key wins; lines starting with ';' are ignored.
QString profileString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue = {});

} // namespace platform
