/*
 * Text helpers sharing no state. 8-bit text is written as UTF-8 and read as UTF-8, or else
 * GB18030. UTF-16 LE is taken and written code unit by code unit. File masks with '*' and '?' are
 * matched without letter case, whole numbers are parsed in decimal or hexadecimal, and blanks are
 * trimmed.
 */
#include "platform/core/Text.h"

#include <QStringDecoder>
#include <QtEndian>

#include <limits>

namespace platform {

QByteArray toAnsi(const QString& text)
{
    return text.toUtf8();
}

namespace {

// UTF-8 when valid, else GB18030; `clean` says whether the bytes were text in one of the two.
QString decodeAnsi(const QByteArray& bytes, bool& clean)
{
    // The decoders are stateless, so hasError speaks of these bytes alone. Bytes valid as UTF-8
    // never reach GB18030. The GB18030 text is returned even with errors, and only clean marks it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    clean = !utf8.hasError();
    if (clean)
        return text;
    QStringDecoder gb18030("GB18030", QStringConverter::Flag::Stateless);
    if (!gb18030.isValid())
        throw std::runtime_error("the GB18030 text codec is not available");
    text = gb18030.decode(bytes);
    clean = !gb18030.hasError();
    return text;
}

} // namespace

QString fromAnsi(const QByteArray& bytes)
{
    bool clean = false;
    return decodeAnsi(bytes, clean);
}

std::optional<QString> fromAnsiIfText(const QByteArray& bytes)
{
    bool clean = false;
    QString text = decodeAnsi(bytes, clean);
    if (!clean)
        return std::nullopt;
    return text;
}

QString fromUtf16Le(const QByteArray& bytes)
{
    qsizetype start = 0;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        start = 2;
    // Example: 7 bytes with the mark leave 5, giving 2 units. No unit is checked, so a lone
    // surrogate stays as read.
    const qsizetype units = (bytes.size() - start) / 2; // a trailing odd byte is dropped
    QString text(units, Qt::Uninitialized);
    const char* src = bytes.constData() + start;
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(src + 2 * i));
    return text;
}

QByteArray toUtf16LeWithBom(const QString& text)
{
    // The inverse of fromUtf16Le, so text read by it writes back byte for byte, apart from a
    // dropped odd byte.
    QByteArray bytes(2 + 2 * text.size(), Qt::Uninitialized);
    bytes[0] = char(0xFF);
    bytes[1] = char(0xFE);
    char* dst = bytes.data() + 2;
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), dst + 2 * i);
    return bytes;
}

namespace {

// '*' matches any run of characters, '?' exactly one; everything else stands for itself.
bool wildcardMatch(const QString& mask, const QString& name)
{
    qsizetype m = 0, n = 0;
    // starM and starN remember the last '*' and where its match began; on a mismatch the star
    // takes one more character. Example: "a*c" on "abbc" retries at n = 2 and then 3, then
    // matches.
    qsizetype starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the mask's end match nothing, so "abc*" matches "abc".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace

// Without the exact "*.*" test, the match would need a '.' and reject "readme". Case folding lets
// "*.TXT" match "a.txt".
bool maskMatches(const QString& mask, const QString& fileName)
{
    // "*.*" stands for every file, also one without an extension.
    if (mask == QLatin1String("*.*"))
        return true;
    return wildcardMatch(mask.toCaseFolded(), fileName.toCaseFolded());
}

ConvertError::ConvertError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString())
{
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Decimal values must lie in the range of int. Hexadecimal values may use all 32 bits
// ("$FFFFFFFF" is -1), as the class library reads them.
bool parseInt(const QString& text, int& out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits, such as "-", "$" or "0x", fails; blanks are not skipped, so
    // " 5" fails.
    if (i >= text.size())
        return false;

    if (hex) {
        quint32 value = 0;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            // Above 0x0FFFFFFF the shift would lose the top digit, so at most eight significant
            // digits pass, plus any leading zeros.
            if (d < 0 || value > 0x0FFFFFFFu)
                return false;
            value = (value << 4) | quint32(d);
        }
        const qint32 signedValue = qint32(value);
        // Negation wraps in 32 bits: "-$1" gives -1, and "-$FFFFFFFF" gives 1.
        out = negative ? qint32(0u - quint32(signedValue)) : signedValue;
        return true;
    }

    qint64 value = 0;
    // The limit is 2147483648 when negative, so "-2147483648" passes and "2147483648" fails.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            return false;
        value = value * 10 + (u - '0');
        if (value > limit)
            return false;
    }
    out = int(negative ? -value : value);
    return true;
}

} // namespace

int strToInt(const QString& text)
{
    int value = 0;
    if (!parseInt(text, value))
        throw ConvertError(text);
    return value;
}

int strToIntDef(const QString& text, int defaultValue)
{
    int value = 0;
    return parseInt(text, value) ? value : defaultValue;
}

QStringView trimBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    // Every code unit up to U+0020 is blank, tabs and control characters included. The view points
    // into text and must not outlive it.
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.mid(b, e - b);
}

QString trimBlanks(const QString& text)
{
    return trimBlanks(QStringView(text)).toString();
}

} // namespace platform
