/*
 * Builds catalogue record lines and reads or replaces their first three fields through
 * RecordField. The calls pass kRead where the field is wanted and a new value where the record
 * should come back with that field replaced. Start and length are read through number, so a field
 * that is not plain decimal gives 0.
 */
#include "storage/CatalogueRecord.h"

#include "platform/core/Text.h"
#include "storage/RecordField.h"

#include <algorithm>

namespace storage {

namespace {
const QString kRead = QStringLiteral("NULL");
const QString kSeparator; // "" selects "|"
}

QString CatalogueRecord::make(const QString& libraryId, int start)
{
    return libraryId + u'|' + QString::number(start) + QStringLiteral("|1||||||||||||||||||");
}

QString CatalogueRecord::libraryId(const QString& record) { return RecordField(kSeparator, record, 1, kRead); }

int CatalogueRecord::start(const QString& record)
{
    return number(RecordField(kSeparator, record, 2, kRead));
}

int CatalogueRecord::length(const QString& record)
{
    return number(RecordField(kSeparator, record, 3, kRead));
}

int CatalogueRecord::number(const QString& field)
{
    // The class library's reader also takes hexadecimal; only decimal digits count here.
    const QStringView digits = QStringView(field).sliced(field.startsWith(u'-') || field.startsWith(u'+') ? 1 : 0);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    return platform::strToIntDef(field, 0);
}

QString CatalogueRecord::withStart(const QString& record, int start)
{
    return RecordField(kSeparator, record, 2, QString::number(start));
}

QString CatalogueRecord::withLength(const QString& record, int length)
{
    return RecordField(kSeparator, record, 3, QString::number(length));
}

} // namespace storage
