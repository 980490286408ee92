#pragma once
// Lower-casing of UTF-8 text without a round trip through UTF-16 for the common case: the result equals
// QString::fromUtf8(text).toLower().toUtf8() byte for byte. Well-formed text is folded code point by code
// point (Chinese and other caseless scripts are copied through); text with anything the UTF-8 decoder
// would replace or drop (bad sequences, surrogates, a byte-order mark) takes Qt's own way.
#include <QByteArray>
#include <QByteArrayView>

namespace search {

// Appends the lower-cased text to out.
void appendLowerUtf8(QByteArrayView utf8, QByteArray& out);
QByteArray lowerUtf8(QByteArrayView utf8);
// Lower-cases the text where it lies: its new length (the bytes after it are then undefined), or -1 when
// some lower case is longer than the text it replaces could make room for, or the text needs Qt's decoder.
// After -1 the text is left partly lower-cased.
qsizetype lowerUtf8InPlace(char* text, qsizetype size);

} // namespace search
