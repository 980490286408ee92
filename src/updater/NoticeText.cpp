/*
 * Builds the notice text: the notice prefix, then each line of the file ended with CRLF, whatever
 * ending the file used. For example "a\nb\r\nc" becomes the prefix followed by "a\r\nb\r\nc\r\n".
 */
#include "NoticeText.h"

#include "UpdaterNames.h"

namespace updater {

QByteArray noticeText(const QByteArray& fileBytes)
{
    QByteArray out = kNoticePrefix;
    qsizetype start = 0;
    const qsizetype n = fileBytes.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && fileBytes[end] != '\r' && fileBytes[end] != '\n')
            ++end;
        out += fileBytes.mid(start, end - start);
        out += "\r\n";
        // A CR directly followed by LF counts as one break; a lone CR or LF each end a line, so
        // "a\r\rb" gives an empty line between a and b.
        if (end < n && fileBytes[end] == '\r' && end + 1 < n && fileBytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return out;
}

bool noticeWorthSending(const QByteArray& notice)
{
    // The length includes the prefix, so a file with few or no bytes may give a notice too short
    // to send.
    return notice.size() >= kMinNoticeLength;
}

} // namespace updater
