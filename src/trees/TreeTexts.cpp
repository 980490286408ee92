/*
 * Looks up the trees' message texts in the language file, falling back to each key's built-in
 * UTF-8 text, and joins a text with its details.
 */
#include "trees/TreeTexts.h"

#include "storage/SettingValue.h"

namespace trees {

QString treeText(const TreeTextKey& text)
{
    QString value;
    try {
        value = storage::languageText(text.key);
    } catch (const std::exception&) {
        // An unreadable language file leaves the built-in text.
    }
    // An empty language text counts as missing.
    return value.isEmpty() ? QString::fromUtf8(text.fallback) : value;
}

QString treeMessage(const TreeTextKey& text, const QStringList& details)
{
    QString message = treeText(text);
    for (const QString& d : details)
        message += u'\r' + d;
    return message;
}

} // namespace trees
