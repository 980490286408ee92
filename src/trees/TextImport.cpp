/*
 * Turns an imported file's name into a one-line title and its bytes into text whose lines each end
 * with CR LF.
 */
#include "trees/TextImport.h"

#include "platform/core/Text.h"
#include "trees/TitleText.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace trees {

QString ImportTitle(const QString& filePath)
{
    QString title = QFileInfo(filePath).fileName();
    // Only the last extension goes: "a.b.txt" becomes "a.b", and ".txt" becomes an empty title.
    const qsizetype dot = title.lastIndexOf(u'.');
    if (dot >= 0)
        title.truncate(dot);
    return TitleText(title);
}

QString ImportText(const QByteArray& bytes)
{
    QString text;
    // The UTF-8 mark is three bytes and each UTF-16 mark is two. Each mark is stripped before
    // decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.sliced(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
    else
        text = platform::fromAnsi(bytes);

    QString out;
    // This is room for about one added LF per sixteen characters, plus a final CR LF.
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] != u'\r' && text[j] != u'\n')
            ++j;
        out += QStringView(text).sliced(i, j - i);
        out += QLatin1String("\r\n");
        // A CR LF pair counts as one break. For example, "a\r\nb\rc" gives "a\r\nb\r\nc\r\n",
        // "a\n\nb" keeps an empty line, and a trailing break adds no extra line.
        if (j < n && text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n')
            ++j;
        i = j + 1;
    }
    return out;
}

} // namespace trees
