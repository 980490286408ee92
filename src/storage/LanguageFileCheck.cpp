#include "storage/LanguageFileCheck.h"

#include "platform/core/IniFile.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StorageTexts.h"

#include <QDir>
#include <QFileInfo>

namespace storage {

namespace {

// The sections the window's texts come from, in the order the build assembles them, each with at least
// one key; the file's last key ends the updater's section, which the build writes last: a file cut short
// lacks it.
constexpr const char* kSections[] = {lang::kTabTool, lang::kSSFW, lang::kSSLX, lang::kCap, lang::kMsg,
                                     lang::kXCFA, lang::kActions, lang::kMenu, lang::kButtons, lang::kLabels,
                                     "UP"};
constexpr const char* kLastSection = "UP";
constexpr const char* kLastKey = "UpDon";

} // namespace

QString languageFileProblem()
{
    const QString path = languageFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path))
        return storageText(StorageText::LanguageFileMissing, {shown});
    platform::IniFile language;
    try {
        language = loadLanguageFile();
    } catch (const std::exception& fault) {
        return storageText(StorageText::LanguageFileUnreadable, {shown, QString::fromUtf8(fault.what())});
    }
    bool whole = language.understood() && !language.readString(QLatin1String(kLastSection), QLatin1String(kLastKey)).isEmpty();
    for (const char* section : kSections)
        whole = whole && !language.keyNames(QLatin1String(section)).isEmpty();
    return whole ? QString() : storageText(StorageText::LanguageFileIncomplete, {shown});
}

} // namespace storage
