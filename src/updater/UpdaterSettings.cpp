/*
 * Reads and writes the updater's INI files through the profile functions. Language texts are reads
 * of the language file, while the archive password and the home page come from the settings file
 * with their defaults, and the publisher key is read whole from its own file.
 */
#include "UpdaterSettings.h"

#include "ProfileWriter.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/ProfileIni.h"
#include "platform/core/Text.h"

namespace updater {

QString UpdaterSettingValue(const UpdaterContext& context, QChar operation, const QString& section,
                            const QString& key, const QString& value)
{
    QString file = context.settingsFile();
    // The value "L" selects the language file; when that file is missing every operation yields
    // "", so nothing is written to it and no file is created.
    if (value == u"L") {
        file = context.languageFile();
        if (!platform::fileExists(file))
            return {};
    }
    switch (operation.unicode()) {
    case u'r':
        return platform::trimBlanks(platform::profileString(file, section, key));
    case u'w':
        writeProfileString(file, section, key, value);
        return {};
    case u'd':
        deleteProfileKey(file, section, key);
        return {};
    default:
        return {};
    }
}

QString languageText(const UpdaterContext& context, const QString& key)
{
    return UpdaterSettingValue(context, u'r', kTextSection, key, QStringLiteral("L"));
}

QByteArray archivePassword(const UpdaterContext& context)
{
    return platform::toAnsi(
        platform::profileString(context.settingsFile(), kSettingsSection, kArchivePasswordKey, kDefaultArchivePassword));
}

QString homePage(const UpdaterContext& context)
{
    return platform::profileString(context.settingsFile(), kSettingsSection, kHomePageKey, kDefaultHomePage);
}

QByteArray publisherKey(const UpdaterContext& context)
{
    QByteArray bytes;
    // Any read status other than Ok, including a missing file, gives an empty key.
    if (platform::readWholeFile(context.publicKeyFile(), bytes) != platform::ReadStatus::Ok)
        return {};
    return bytes;
}

} // namespace updater
