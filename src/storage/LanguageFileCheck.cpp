#include "storage/LanguageFileCheck.h"

#include "platform/core/IniFile.h"
#include "storage/IniCache.h"
#include "storage/SettingValue.h"
#include "storage/StorageTexts.h"

#include <QDir>
#include <QFileInfo>

namespace storage {

QString languageFileProblem()
{
    const QString path = languageFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path))
        return storageText(StorageText::LanguageFileMissing, {shown});
    platform::IniFile language;
    try {
        language = cachedIni(path); // the reads give no texts then; here the fault is named
    } catch (const std::exception& fault) {
        return storageText(StorageText::LanguageFileUnreadable, {shown, QString::fromUtf8(fault.what())});
    }
    // Every line of the built file ends with a line break: one that ends inside a line was cut short. A
    // section it lacks is only missing, and the forms keep their own texts for it.
    const bool whole = language.understood() && !language.endsInsideALine() && !language.sectionNames().isEmpty();
    return whole ? QString() : storageText(StorageText::LanguageFileIncomplete, {shown});
}

} // namespace storage
