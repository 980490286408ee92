#pragma once
// One access to the settings file "QYSystem/Language/SetWindows.SEK" or, with the value "L", to the
// language file "QYSystem/Language/CN.LNN". Every access sees the file as it is on disk (the parsed file
// is kept only while the file is unchanged, see IniCache); every write rewrites its file whole
// (atomically, UTF-16 LE with its mark). The program itself only reads the language file.
//
// Errors: a settings file that exists but cannot be read, or a file that cannot be written (read-only,
// or not understood, see IniFile), raises storage::FileError; a key or value the file would not read back
// exactly raises RefusedValueError before the file is touched. The file on disk is then unchanged. A
// language file that cannot be read gives no texts, as a missing one (languageFileProblem names it).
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
// op 'L': the key names of section, each followed by CR LF; "" when missing or empty.
// Every op with the value "L" works on the language file: the text "L" is never written into the
// settings file.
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

// The whole language file, for readers that take many texts at once (one load). A missing file, or one
// that cannot be read, is empty.
platform::IniFile loadLanguageFile();
// The whole settings file, for readers that take a batch of settings at once. A missing file is empty,
// and so is one whose writes are held (setAsideUnreadableSettingsFile).
platform::IniFile loadSettingsFile();
// At start, before anything reads the settings file: a file whose bytes are no text (IniFile::understood)
// is renamed to a free name beside it (platform::damagedFileName), so that the program goes on with a new
// one. Returns the text that tells the user which file was set aside, once; "" when the file is missing
// or understood. A file that cannot be read at all, or cannot be renamed, stays as it is: the text then
// names it and says that the settings are the defaults and changes are not saved, and while the file
// stays so every read of this run gives the defaults and every write leaves it alone without raising.
QString setAsideUnreadableSettingsFile();
// Rewrites the settings file whole from ini (entries go in through IniFile::writeString, which refuses
// what would not read back). FileError when it cannot be written; the file is then unchanged. Nothing
// happens to a file whose writes are held (setAsideUnreadableSettingsFile).
void saveSettingsFile(const platform::IniFile& ini);

} // namespace storage
