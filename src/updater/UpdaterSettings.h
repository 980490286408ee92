#pragma once
// The updater's settings and language texts. Both are INI files read through the profile functions
// (the language file may be UTF-16 with its mark, as the note-book's; the settings file is plain text).
#include "UpdaterContext.h"

#include <QByteArray>
#include <QString>

namespace updater {

// 'r' reads key of section: from the language file when value is "L" ("" when that file is missing),
// else from the settings file. Leading and trailing blanks and control characters are removed.
// The updater writes no settings: the other operations give "" and change nothing.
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
