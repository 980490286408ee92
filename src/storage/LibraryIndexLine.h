#pragma once
// LibraryIndexLine: one line per note in a library's slice of the catalogue's index text:
// Cap "%&#=" ID "@|$" LX "@|$" ImgIn "@|$@|$@|$@|$@|$@|$=#&%" CR (eight fields, each followed by "@|$").
// Written while the library's tree is saved, children before their parent; parsed by the search.
#include <QString>
#include <QStringList>
#include <optional>

namespace storage {

class LibraryIndexLine {
public:
    static constexpr char16_t kLineEnd = u'\r';
    static QString titleMarker(); // "%&#="
    static QString fieldSeparator(); // "@|$"
    static QString endMarker();   // "=#&%"

    static QString build(const QString& cap, const QString& noteId, int lx, int imgIn);

    struct Parsed {
        QString title;      // the text before the first "%&#="
        QStringList fields; // the text after it without the last four code units, split at "@|$"
        QString noteId() const { return fields.value(0); }
        QString lx() const { return fields.value(1); }
        QString imgIn() const { return fields.value(2); }
    };
    // nullopt when the line holds no "%&#=" (for example the " " of a never-saved slice).
    static std::optional<Parsed> parse(const QString& line);

    // The lines of a slice (split at CR, LF and CR LF; no empty line after the last break).
    static QStringList splitSlice(const QString& slice);
};

} // namespace storage
