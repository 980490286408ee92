#pragma once
// CatalogueRecord: the catalogue's record of one library, 20 fields each followed by "|": the library id,
// the start (from 1) and the length of its slice in UTF-16 code units, then 17 empty fields.
#include <QString>

namespace storage {

class CatalogueRecord {
public:
    // id + "|" + start + "|1||||||||||||||||||" (length 1 and the empty fields).
    static QString make(const QString& libraryId, int start);

    static QString libraryId(const QString& record);
    static int start(const QString& record);  // not a decimal number: 0
    static int length(const QString& record); // not a decimal number: 0
    // A start or length field: a whole number in decimal digits (a sign allowed), else 0; "$A" or "0xA"
    // is no start.
    static int number(const QString& field);
    static QString withStart(const QString& record, int start);
    static QString withLength(const QString& record, int length);
};

} // namespace storage
