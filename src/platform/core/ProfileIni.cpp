/*
 * Looks up one key by reading the whole file on every call, decoding it by its leading mark, then
 * scanning its lines once. While scanning it remembers whether the current section is the one
 * asked for. The first matching key ends the scan, and no state is kept between calls.
 */
#include "platform/core/ProfileIni.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Text.h"

namespace platform {

namespace {

// A file starting with the UTF-16 LE mark is read as UTF-16 (the note-book's own INI files);
// any other as UTF-8, a UTF-8 mark skipped.
QString decodeProfileText(const QByteArray& bytes)
{
    // fromUtf16Le skips the FF FE mark itself, so the bytes are passed on whole.
    if (bytes.startsWith("\xFF\xFE"))
        return fromUtf16Le(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return fromAnsi(bytes.mid(3));
    return fromAnsi(bytes);
}

} // namespace

QString profileString(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue)
{
    QByteArray bytes;
    if (readWholeFile(path, bytes) != ReadStatus::Ok)
        return defaultValue;
    const QString text = decodeProfileText(bytes);

    bool inSection = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // start == n is still visited, so a last line without a line break is read; text ending in a
    // break just adds one empty line.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = trimBlanks(QStringView(text).mid(start, end - start));
        start = end + 1;
        // CR LF counts as one break and a lone CR or LF also ends a line, so "a\r\nb" gives the
        // lines "a" and "b".
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++start;

        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A missing ']' takes the rest of the line as the name. Every header resets inSection,
            // so a later section of the same name is searched too.
            const QStringView name = trimBlanks(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (trimBlanks(line.left(eq)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = trimBlanks(line.mid(eq + 1));
        // Only a matching pair is removed: "\"x\"" gives x, while a lone "\"" stays. Since the key
        // ends at the first '=', the value may itself hold '='.
        if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
            value = value.mid(1, value.size() - 2);
        return value.toString();
    }
    return defaultValue;
}

} // namespace platform
