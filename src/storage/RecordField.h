#pragma once
// Records: texts made of fields, each followed by a separator (the last one optionally).
#include <QString>
#include <QStringList>

namespace storage {

// The separator of node locations, library descriptors and the remembered note. At run time it is the hint
// of the library menu's separator item FGF1; recordSeparator() gives that hint, or this text when there
// is no main window (or the item has no hint).
inline constexpr char kRecordSeparator[] = "[!|3~";
QString recordSeparator();

// Reads (value "NULL", exact case) or writes field n (from 1; 999 = the last field) of record.
// separator "" stands for "|". Every occurrence of the separator (letters without case) and every line
// break parts fields; a break at the very end adds no field, and "" has no fields.
// Read: field n, the last field for 999 when there are fewer fields, else "".
// Write: sets field n (or the last for 999), then returns every field followed by the separator.
QString RecordField(const QString& separator, const QString& record, int n, const QString& value);

// Whether a text holds a line break (CR or LF), which parts fields as the separator does.
bool hasLineBreak(QStringView text);

// The fields of a record by the same splitting rule.
QStringList recordFields(const QString& separator, const QString& record);
// Every field followed by the separator ("" = "|").
QString joinRecord(const QString& separator, const QStringList& fields);

// Splits a text into lines as a string list does: at CR, LF and CR LF; a break at the end adds no line.
QStringList splitLines(const QString& text);

} // namespace storage
