#include "search/gui/RememberInCombo.h"

#include "platform/core/Text.h"

#include "platform/core/IniFile.h"
#include "search/SearchQuery.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"

#include <QComboBox>
#include <QLineEdit>

namespace search {

namespace {

void saveHistory(QComboBox* combo)
{
    const QString section = combo->objectName();
    platform::IniFile settings = storage::loadSettingsFile();
    settings.eraseSection(section);
    for (int i = 0; i < combo->count() && i < kHistoryKept; ++i)
        settings.writeString(section, combo->itemText(i), QString());
    QString error;
    if (!settings.save(storage::settingsFilePath(), &error))
        throw storage::FileError(error);
}

} // namespace

void RememberInCombo(const QString& text, QComboBox* combo)
{
    if (!combo)
        return;
    const QString key = platform::trimBlanks(text).toLower();
    if (key.isEmpty())
        return;
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).toLower() == key) {
            found = i;
            break;
        }
    }
    if (found == 0)
        return;
    if (found > 0) {
        const QString entry = combo->itemText(found);
        combo->removeItem(found);
        combo->insertItem(0, entry);
        combo->setCurrentIndex(0);
    } else {
        const QString shown = combo->currentText();
        combo->insertItem(0, text);
        if (combo->isEditable())
            combo->setEditText(shown);
    }
    saveHistory(combo);
}

void restoreComboHistory(QComboBox* combo)
{
    if (!combo || combo->count() > 0)
        return;
    const QStringList keys = storage::loadSettingsFile().keyNames(combo->objectName());
    const QString shown = combo->currentText();
    combo->addItems(keys);
    if (combo->isEditable())
        combo->setEditText(shown);
}

} // namespace search
