/*
 * Normalises a pending file's bytes into the stored text form: decoded, cut at the first NUL, and
 * each line rewritten with CR LF.
 */
#include "search/StoredText.h"

#include <QString>

namespace search {

QByteArray storedText(const QByteArray& pendingFileBytes)
{
    QByteArrayView bytes(pendingFileBytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QString text = QString::fromUtf8(bytes);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);

    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16 + 2);
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        out += QStringView(text).sliced(start, i - start).toUtf8();
        out += "\r\n";
        // A CR followed by an LF counts as one break, so "a", CR, LF, "b" becomes two lines, not
        // three.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) {
        out += QStringView(text).sliced(start).toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace search
