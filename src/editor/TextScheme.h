#pragma once
// Page text scheme files: the default scheme "QYSystem/Skinlist/SetText.Seb" and the user schemes
// "QYSystem/Skinlist/User/<name>.txs"; UTF-16LE INI files with one section "SetText".
#include "editor/PageSettings.h"

#include <QString>

#include <optional>

namespace platform {
class IniFile;
}

namespace editor {

QString defaultSchemeFile();  // in the program folder of storage::mainPaths()
QString userSchemeFolder();   // "/"-terminated
// The file of a user scheme. Names match without letter case, as the tab names do: an existing file
// whose name differs only in case is that scheme's file.
QString userSchemeFile(const QString& name);

// A name typed for a new scheme may become a file name: no path separators, no characters that file
// names refuse, no "." or "..", no control characters, and not blank.
bool isValidSchemeName(const QString& name);

// Reads the twelve keys: margins and line height as texts (a key present with an empty value gives an
// empty text), integers in decimal or "0x" hexadecimal (anything else gives the default), flags true
// when their integer is not 0. byColour/byPicture are the stored flags, not yet resolved.
PageSettings readTextScheme(const platform::IniFile& ini);
// The radio rule after reading: a picture background only when the colour flag is off, the picture
// flag is on and the picture file exists; a colour background otherwise. Exactly one flag is set after.
void resolveBackground(PageSettings& settings);

// Writes the twelve keys into the section (other keys and sections stay): margins and line height as
// integers (5, 5, 2, 2, 150 for texts that are not whole numbers), flags as "1"/"0".
void writeTextScheme(platform::IniFile& ini, const PageSettings& settings);
// The first text of the settings that a scheme file cannot hold as given (a picture path or font name
// with a line break or surrounding blanks); nullopt when every one can be stored.
std::optional<QString> unstorableSchemeText(const PageSettings& settings);

// Whole-file load and atomic save. A missing file loads as an empty scheme (all defaults); a file that
// exists but cannot be read is an error and is never written over. Settings holding a text the file
// cannot store are refused (the file stays as it was; the error names the text).
bool loadTextSchemeFile(const QString& path, PageSettings& out, QString* error = nullptr);
bool saveTextSchemeFile(const QString& path, const PageSettings& settings, QString* error = nullptr);

} // namespace editor
