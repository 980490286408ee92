#include "storage/SettingValue.h"

#include "platform/core/DamagedName.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/Text.h"
#include "storage/IniCache.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "storage/StorageTexts.h"

#include <QDir>

#include <optional>

namespace storage {

namespace {

const QString kLanguageMode = QStringLiteral("L");

platform::IniFile loadIni(const QString& path) { return cachedIni(path); }

// The settings file the start could not use as it stands (it cannot be read, or is no text and could not
// be set aside), once the user was told its changes are not saved: while it stays so, reads give the
// defaults and writes leave it alone without a word.
QString g_heldSettingsFile;

// The model of the held file while it stays unusable: nullopt.
std::optional<platform::IniFile> usableSettings(const QString& path)
{
    if (path != g_heldSettingsFile)
        return loadIni(path);
    try {
        platform::IniFile ini = loadIni(path);
        if (ini.understood())
            return ini;
    } catch (const FileError&) {
    }
    return std::nullopt;
}

bool writesHeld(const QString& path) { return !usableSettings(path); }

QString keyList(const platform::IniFile& ini, const QString& section)
{
    QString out;
    for (const QString& name : ini.keyNames(section))
        out += name + QStringLiteral("\r\n");
    return out;
}

} // namespace

QString settingsFilePath()
{
    const QString p = mainPaths().settingsFile;
    return p.isEmpty() ? platform::programDir() + QStringLiteral("/QYSystem/Language/SetWindows.SEK") : p;
}

QString languageFilePath()
{
    const QString p = mainPaths().languageFile;
    return p.isEmpty() ? platform::programDir() + QStringLiteral("/QYSystem/Language/CN.LNN") : p;
}

platform::IniFile loadLanguageFile()
{
    try {
        return loadIni(languageFilePath());
    } catch (const FileError&) {
        return platform::IniFile(); // the start names the file (languageFileProblem)
    }
}

platform::IniFile loadSettingsFile() { return usableSettings(settingsFilePath()).value_or(platform::IniFile()); }

void saveSettingsFile(const platform::IniFile& ini)
{
    const QString path = settingsFilePath();
    if (!writesHeld(path))
        saveCachedIni(path, ini);
}

QString setAsideUnreadableSettingsFile()
{
    const QString path = settingsFilePath();
    g_heldSettingsFile.clear();
    platform::IniFile ini;
    try {
        ini = loadIni(path); // kept for the reads that follow
    } catch (const FileError& e) {
        // Not to be read, so not to be moved or written either: the run goes on with the defaults.
        g_heldSettingsFile = path;
        return storageText(StorageText::SettingsUnreadable, {e.message()});
    }
    if (ini.understood())
        return QString();
    const QString native = QDir::toNativeSeparators(path);
    const QString aside = platform::damagedFileName(path);
    QString error;
    if (aside.isEmpty())
        error = QStringLiteral("旁边没有可用的新文件名");
    else if (platform::moveReplace(path, aside, &error))
        return storageText(StorageText::SettingsSetAside, {native, QDir::toNativeSeparators(aside)});
    g_heldSettingsFile = path;
    return storageText(StorageText::SettingsNotSetAside, {native, error});
}

QString SettingValue(QChar op, const QString& section, const QString& key, const QString& value)
{
    const bool languageMode = value == kLanguageMode;
    switch (op.unicode()) {
    case 'r':
        if (languageMode)
            return loadLanguageFile().readString(section, key, QString());
        return loadSettingsFile().readString(section, key, value);
    case 'L':
        return keyList(languageMode ? loadLanguageFile() : loadSettingsFile(), section);
    case 'w':
    case 'd':
    case 'e': {
        if (op == u'w' && !platform::IniFile::canStore(section, key, value))
            throw RefusedValueError(storageText(StorageText::SettingRefused, {key, section}));
        const QString path = languageMode ? languageFilePath() : settingsFilePath();
        if (!languageMode && writesHeld(path))
            return QString();
        platform::IniFile ini = loadIni(path);
        if (op == u'w')
            ini.writeString(section, key, value);
        else if (op == u'd')
            ini.deleteKey(section, key);
        else
            ini.eraseSection(section);
        saveCachedIni(path, ini);
        return QString();
    }
    default:
        return QString();
    }
}

QString readSetting(const SettingKey& key, const QString& defaultValue)
{
    // Not through SettingValue: a default of "L" must not switch to the language file.
    return loadSettingsFile().readString(key.sectionName(), key.keyName(), defaultValue);
}

int readSettingInt(const SettingKey& key, int defaultValue)
{
    return platform::strToIntDef(readSetting(key), defaultValue);
}

void writeSetting(const SettingKey& key, const QString& value)
{
    SettingValue(u'w', key.sectionName(), key.keyName(), value);
}

void deleteSetting(const SettingKey& key) { SettingValue(u'd', key.sectionName(), key.keyName(), QString()); }

QString languageText(const SettingKey& key) { return languageText(key.sectionName(), key.keyName()); }

QString languageText(const QString& section, const QString& key)
{
    return loadLanguageFile().readString(section, key, QString());
}

QStringList languageKeyNames(const QString& section) { return loadLanguageFile().keyNames(section); }

} // namespace storage
