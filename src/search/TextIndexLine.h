#pragma once
// TextIndexLine: one line of a text archive's index, a "|" record of 21 fields, each followed by "|":
// the note id, the start of the note's text in the bundle (bytes, from 1), its length in bytes, then
// 18 empty fields.
#include <QString>
#include <QStringView>
#include <optional>

namespace search {

class TextIndexLine {
public:
    static constexpr int kFieldCount = 21;

    // id + "|" + start + "|" + length + 19 "|".
    static QString make(const QString& noteId, qint64 start, qint64 length);

    // Field 1, read the way the record codec reads it: the text before the first "|" (the whole line
    // when it has none).
    static QStringView noteId(QStringView line);

    // A number as the writer puts it: decimal digits without sign or leading zeros, at most what an
    // int holds. nullopt for anything else.
    static std::optional<qint64> plainNumber(QStringView text);
};

} // namespace search
