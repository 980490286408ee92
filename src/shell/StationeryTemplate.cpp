/*
 * Turns a template file's bytes into CR LF text and escapes a note's plain text into HTML. It then
 * places that HTML in the template at the mark, or before the end of the body. The menu helpers
 * derive an item caption and a language key from the file name.
 */
#include "shell/StationeryTemplate.h"

#include "platform/core/Text.h"

#include <QStringDecoder>

namespace shell {

namespace {
const QString kMark = QStringLiteral("&nbsp;&nbsp;");

QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return platform::fromUtf16Le(bytes);
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    return platform::fromAnsi(bytes);
}
} // namespace

QString templateTextFromBytes(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    QString joined;
    joined.reserve(text.size() + 64);
    qsizetype start = 0;
    // Lines end at CR LF, CR or LF; a last line without an ending still counts, an empty tail does not.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // Example: "a\r\nb\rc" yields "a", "b" and "c", each followed by CR LF; a trailing "\n"
        // adds no empty line, because start then equals the size.
        joined += QStringView(text).mid(start, i - start);
        joined += QLatin1String("\r\n");
        // A CR directly followed by an LF is one line ending, so the LF is skipped.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size()) {
        joined += QStringView(text).mid(start);
        joined += QLatin1String("\r\n");
    }
    return joined;
}

QString noteTextToHtml(const QString& text)
{
    QString html;
    // The extra eighth is only reserved room for escapes and <BR> tags; longer output still grows
    // the string.
    html.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&': html += QLatin1String("&amp;"); break;
        case '<': html += QLatin1String("&lt;"); break;
        case '>': html += QLatin1String("&gt;"); break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            html += QLatin1String("<BR>");
            break;
        case '\n': html += QLatin1String("<BR>"); break;
        default: html += c;
        }
    }
    return html;
}

QString fillTemplate(const QString& templateText, const QString& bodyHtml)
{
    QString page = templateText;
    const qsizetype at = templateText.indexOf(kMark);
    if (at >= 0) {
        // Only the first mark is replaced; any later "&nbsp;&nbsp;" in the template stays as it
        // is.
        page.replace(at, kMark.size(), bodyHtml);
        return page;
    }
    // No place marked: the text follows the template's body content, so that nothing of the note is lost.
    const qsizetype end = templateText.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive);
    page.insert(end < 0 ? page.size() : end, bodyHtml);
    return page;
}

QString templateMenuCaption(int index, const QString& fileName, const QString& languageCaption)
{
    QString caption = languageCaption;
    if (caption.isEmpty()) {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        caption = dot < 0 ? fileName : fileName.left(dot);
    }
    // Example: index 4 and "report.hss" with no language caption give "05 report"; index 99 gives
    // "100 …", since two digits is only the minimum width.
    return QStringLiteral("%1 %2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(caption);
}

QString templateLanguageKey(const QString& fileName)
{
    // A name shorter than two characters yields the whole name.
    return fileName.left(2);
}

} // namespace shell
