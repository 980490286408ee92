#pragma once
// Writing one key of an INI file in the manner of the profile functions, for the updater's settings
// accessor: the file keeps its encoding (UTF-16 LE with its mark, or 8-bit text, a UTF-8 mark kept), and
// every line but the one written, added or deleted stays byte for byte. A section, key or value that would
// not read back as written (a line break or other control character, "=" in a key, a key starting with
// ";" or "[", "]" in a section) is refused before the file is touched.
#include <QString>
#include <stdexcept>

namespace updater {

class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Sets key of section to value, adding the section or the key where missing (the file too; its folder
// must exist). Throws SettingsError.
void writeProfileString(const QString& path, const QString& section, const QString& key, const QString& value);
// Removes key from section; nothing is written when the file, section or key is missing. Throws SettingsError.
void deleteProfileKey(const QString& path, const QString& section, const QString& key);

} // namespace updater
