#pragma once
// Text encodings and small parsing rules shared by both programs.
#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {

// The system's "ANSI code page" of a Chinese desktop. Bytes that are valid UTF-8 are read as UTF-8,
// any others as GB18030 (the superset of the GBK code page). Text is written as UTF-8, so a round trip
// through toAnsi and fromAnsi is lossless. fromAnsi throws std::runtime_error where Qt has no GB18030
// codec (a Qt built without ICU) and the bytes are not UTF-8.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
// The same, but nullopt where the bytes are neither UTF-8 nor GB18030 (fromAnsi puts U+FFFD there).
std::optional<QString> fromAnsiIfText(const QByteArray& bytes);

// UTF-16 little-endian with or without a byte-order mark (FF FE) on reading; with it on writing.
QString fromUtf16Le(const QByteArray& bytes);
QByteArray toUtf16LeWithBom(const QString& text);

// The class library's Trim: removes every character up to the blank (control characters included) from both ends.
QString trimBlanks(const QString& text);
QStringView trimBlanks(QStringView text);

// File masks such as "*.BUN" or "a?c.ini", matched against a file name without regard to letter case.
// '*' and '?' are the only wildcards; "*.*" matches every name, also one without a dot.
bool maskMatches(const QString& mask, const QString& fileName);

// The class library's conversion error: "'<text>' is not a valid integer value".
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& text);
};

// Whole-number parsing as the class library does it (optional sign, decimal or "$"/"0x" hexadecimal,
// surrounding blanks refused); throws ConvertError. Decimal values must fit an int; hexadecimal ones may
// use all 32 bits ("$FFFFFFFF" is -1).
int strToInt(const QString& text);
// Same rule, without an exception: the default when the text is not a whole number.
int strToIntDef(const QString& text, int defaultValue);

} // namespace platform
