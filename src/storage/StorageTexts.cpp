#include "storage/StorageTexts.h"

#include "storage/SettingValue.h"

namespace storage {

QString storageText(const StorageTextKey& text, const QStringList& details)
{
    QString value;
    try {
        value = languageText(text.key);
    } catch (const std::exception&) {
        // An unreadable language file leaves the built-in text.
    }
    if (value.isEmpty())
        value = QString::fromUtf8(text.fallback);
    // One pass, so that a detail holding "%2" stays as it is.
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'%' && i + 1 < value.size() && value[i + 1] >= u'1' && value[i + 1] <= u'9') {
            const int n = value[i + 1].unicode() - u'1';
            if (n < details.size()) {
                out += details.at(n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace storage
