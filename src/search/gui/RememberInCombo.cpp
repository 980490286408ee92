/*
 * Keeps a combo box's history of typed texts and its copy in the settings file. RememberInCombo
 * puts the text's one-line form first, or moves a matching entry up. saveHistory then rewrites the
 * combo's section whole from the list, and restoreComboHistory reads the section's keys back.
 * historyKey gives each entry's key in the same form the file reads it back as.
 */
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
    // Erasing the section first drops entries that left the list or fell past the first
    // kHistoryKept places; the file is written once, at the end.
    settings.eraseSection(section);
    for (int i = 0; i < combo->count() && i < kHistoryKept; ++i) {
        // An entry the file cannot hold as a key (";" at its start) stays in the list only.
        settings.writeString(section, historyKey(combo->itemText(i)), QString());
    }
    storage::saveSettingsFile(settings);
}

} // namespace

QString oneLineForm(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out += u' ';
            // CR LF is one break: "a\r\nb" gives "a b", while "a\n\nb" gives "a  b" with two
            // blanks.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString historyKey(const QString& entry)
{
    const QString line = oneLineForm(entry);
    const qsizetype eq = line.indexOf(u'=');
    // Example: the entry " a = b" has "=" at index 3, so the key is " a " trimmed to "a".
    return platform::trimBlanks(eq < 0 ? line : line.left(eq));
}

void RememberInCombo(const QString& typed, QComboBox* combo)
{
    if (!combo)
        return;
    const QString text = oneLineForm(typed);
    // The typed text is trimmed and lowered before matching, and each entry is lowered, so "Foo "
    // matches an entry "foo".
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
    // An entry already first leaves the list and the file untouched, so nothing is written.
    if (found == 0)
        return;
    if (found > 0) {
        const QString entry = combo->itemText(found);
        combo->removeItem(found);
        combo->insertItem(0, entry);
        combo->setCurrentIndex(0);
    } else {
        // The shown text is kept and put back after the insert, so inserting the new entry does
        // not change what the editable box shows.
        const QString shown = combo->currentText();
        combo->insertItem(0, text);
        if (combo->isEditable())
            combo->setEditText(shown);
    }
    saveHistory(combo);
}

void restoreComboHistory(QComboBox* combo)
{
    // A list that already has entries is never filled again, so repeated calls add no duplicates.
    if (!combo || combo->count() > 0)
        return;
    const QStringList keys = storage::loadSettingsFile().keyNames(combo->objectName());
    const QString shown = combo->currentText();
    combo->addItems(keys);
    if (combo->isEditable())
        combo->setEditText(shown);
}

} // namespace search
