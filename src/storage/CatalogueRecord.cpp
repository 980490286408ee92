#include "storage/CatalogueRecord.h"

#include "platform/core/Text.h"
#include "storage/RecordField.h"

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
    return platform::strToIntDef(RecordField(kSeparator, record, 2, kRead), 0);
}

int CatalogueRecord::length(const QString& record)
{
    return platform::strToIntDef(RecordField(kSeparator, record, 3, kRead), 0);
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
