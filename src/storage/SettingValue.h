#pragma once
// One access to the settings file "QYSystem/Language/SetWindows.SEK" or a read of the language file
// "QYSystem/Language/CN.LNN". Every access sees the file as it is on disk (the parsed file is kept only
// while the file is unchanged, see IniCache); every write rewrites the settings file whole (atomically,
// UTF-16 LE with its mark). The language file is only ever read.
//
// Errors: a file that exists but cannot be read, or a settings file that cannot be written (read-only,
// or not understood, see IniFile), raises storage::FileError; a key or value the file would not read back
// exactly raises RefusedValueError before the file is touched. The file on disk is then unchanged.
#include "platform/core/IniFile.h"
#include "storage/SettingKeys.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace storage {

// op 'r': the value of key in section, or `value` (the default) when missing or empty;
//         with value "L" (exact case) the language file is read and a missing or empty key gives "".
// op 'w': sets key to value and rewrites the settings file; result "".
// op 'd': removes key and rewrites the settings file (also when the key did not exist); result "".
// op 'e': removes the section and rewrites the settings file; result "".
// op 'L': the key names of section, each followed by CR LF; "" when missing or empty
//         (the language file when value is "L").
// Writes ('w', 'd', 'e') always go to the settings file: there "L" is an ordinary value.
// Any other op does nothing and gives "".
QString SettingValue(QChar op, const QString& section, const QString& key, const QString& value);

// Paths: the main window's paths when set, else built from the program folder.
QString settingsFilePath();
QString languageFilePath();

// Typed forms of the same accesses.
QString readSetting(const SettingKey& key, const QString& defaultValue = {});
int readSettingInt(const SettingKey& key, int defaultValue); // not a whole number -> default
void writeSetting(const SettingKey& key, const QString& value);
void deleteSetting(const SettingKey& key);

QString languageText(const SettingKey& key);                        // "" when missing
QString languageText(const QString& section, const QString& key);   // "" when missing
QStringList languageKeyNames(const QString& section);               // in file order

// The whole language file, for readers that take many texts at once (one load). A missing file is empty.
platform::IniFile loadLanguageFile();
// The whole settings file, for readers that take a batch of settings at once. A missing file is empty.
platform::IniFile loadSettingsFile();
// At start, before anything reads the settings file: a file whose bytes are no text (IniFile::understood)
// is renamed to a free name beside it (platform::damagedFileName), so that the program goes on with a new
// one. Returns the text that tells the user which file was set aside, once; "" when the file is missing,
// understood, or cannot be read at all (its reads then raise FileError). A file that cannot be renamed
// stays as it is: the text then says that the settings are the defaults and changes are not saved, and
// while the file stays unreadable every write of this run leaves it alone without raising.
QString setAsideUnreadableSettingsFile();
// Rewrites the settings file whole from ini (entries go in through IniFile::writeString, which refuses
// what would not read back). FileError when it cannot be written; the file is then unchanged. Nothing
// happens to a file whose writes are held (setAsideUnreadableSettingsFile).
void saveSettingsFile(const platform::IniFile& ini);

} // namespace storage
