#pragma once
// The library catalogue as the search reads it, once per search: the captions (library i on line i), the
// records (library i on line i + 5) and the index text from which each library's slice is cut by the start
// and length of its record, in UTF-16 code units from 1. Entry names are found without ASCII letter case;
// a missing entry reads as empty. Nothing is ever written.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace search {

class SearchCatalogue {
public:
    static constexpr int kReservedLines = 5;

    QStringList captions;
    QStringList records;
    QString indexText;

    // nullopt when there is nothing to search: the file is missing, empty or unreadable, or its content
    // is no ZIP archive. Throws storage::FormatError when an entry does not inflate.
    static std::optional<SearchCatalogue> load(const QString& path);
    static std::optional<SearchCatalogue> fromZip(const QByteArray& zipBytes);

    int libraryCount() const { return int(captions.size()); }
    // Record line i + 5; "" when the records are too short (such a library has an empty slice).
    QString record(int i) const;
    QString libraryId(int i) const;
    // The slice by the record's start and length (0 when not numbers).
    QString slice(int i) const;
};

// Cuts [start, start + length) counted from 1: a length of 0 or less or a start beyond the end gives
// nothing, a start below 1 counts as 1, a length past the end stops at the end.
QString cutSlice(const QString& text, qint64 start, qint64 length);
QByteArray cutSlice(const QByteArray& bytes, qint64 start, qint64 length);
QByteArrayView cutSliceView(QByteArrayView bytes, qint64 start, qint64 length);

} // namespace search
