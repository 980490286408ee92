#pragma once
// The updater's settings and language texts. Both are INI files read through the profile functions
// (the language file may be UTF-16 with its mark, as the note-book's; the settings file is plain text).
#include "UpdaterContext.h"

#include <QByteArray>
#include <QString>

namespace updater {

// The file is the language file when value is "L" ("" and nothing else when that file is missing), else the
// settings file. 'r' reads key of section, leading and trailing blanks and control characters removed;
// 'w' writes value under key, 'd' deletes key (both give ""); any other operation does nothing.
// Throws SettingsError when 'w' or 'd' cannot write, or is asked for a text that would not read back.
QString UpdaterSettingValue(const UpdaterContext& context, QChar operation, const QString& section,
                            const QString& key, const QString& value);

// A text of section "UP" of the language file.
QString languageText(const UpdaterContext& context, const QString& key);

// The archive password of update packages (setting "ArchivePassword", with its default).
QByteArray archivePassword(const UpdaterContext& context);
// The page shown when the version file names none (setting "HomePage", with its default).
QString homePage(const UpdaterContext& context);
// The publisher's public key (PEM) shipped beside the updater; empty when missing or unreadable.
QByteArray publisherKey(const UpdaterContext& context);

} // namespace updater
