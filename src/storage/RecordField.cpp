/*
 * Splits, reads and rewrites separator-delimited records. recordFields turns every separator into
 * CR and lets splitLines cut at line breaks, and joinRecord puts the separator after every field.
 * RecordField reads or replaces one field on top of these. A read of a numbered field, where
 * neither the record nor the separator holds a line break, scans the text in place instead of
 * splitting it.
 */
#include "storage/RecordField.h"

#include "platform/core/Component.h"
#include "storage/MainForm.h"

#include <QObject>

namespace storage {

namespace {

constexpr int kLastField = 999;
const QString kReadMarker = QStringLiteral("NULL");

QString effectiveSeparator(const QString& separator)
{
    return separator.isEmpty() ? QStringLiteral("|") : separator;
}

// Field n (from 1) of a record that holds no line break, read in place: there the fields are what lies
// between the separator's occurrences, taken from left to right as recordFields replaces them.
QString fieldInPlace(const QString& sep, QStringView record, int n)
{
    qsizetype from = 0;
    for (int k = 1; k < n; ++k) {
        const qsizetype at = record.indexOf(sep, from, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        from = at + sep.size();
    }
    const qsizetype end = record.indexOf(sep, from, Qt::CaseInsensitive);
    // With no further separator the field runs to the end, e.g. field 2 of "a|b" is "b".
    return record.mid(from, (end < 0 ? record.size() : end) - from).toString();
}

} // namespace

bool hasLineBreak(QStringView text) { return text.contains(u'\r') || text.contains(u'\n'); }

QString recordSeparator()
{
    const QString fromMenu = platform::hint(mainComponent<QObject>("FGF1"));
    return fromMenu.isEmpty() ? QString::fromLatin1(kRecordSeparator) : fromMenu;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one break, while each lone CR or LF ends a line, so "a\r\rb" gives
            // "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList recordFields(const QString& separator, const QString& record)
{
    QString text = record;
    text.replace(effectiveSeparator(separator), QStringLiteral("\r"), Qt::CaseInsensitive);
    return splitLines(text);
}

QString joinRecord(const QString& separator, const QStringList& fields)
{
    const QString sep = effectiveSeparator(separator);
    QString out;
    for (const QString& f : fields)
        out += f + sep;
    return out;
}

QString RecordField(const QString& separator, const QString& record, int n, const QString& value)
{
    // Reads are many (every index line of an archive): the common case splits nothing.
    if (value == kReadMarker && n >= 1 && n != kLastField) {
        // The in-place scan is valid only without CR or LF, since then each separator occurrence
        // is exactly one field boundary.
        const QString sep = effectiveSeparator(separator);
        if (!hasLineBreak(record) && !hasLineBreak(sep))
            return fieldInPlace(sep, record, n);
    }
    QStringList fields = recordFields(separator, record);
    // Example: for "a|b|c", n 999 picks index 2. n 5 picks nothing, so a read gives "" and a write
    // returns "a|b|c|" unchanged.
    qsizetype index = -1;
    if (n >= 1 && n <= fields.size())
        index = n - 1;
    else if (n == kLastField && !fields.isEmpty())
        index = fields.size() - 1;

    if (value == kReadMarker)
        return index >= 0 ? fields.at(index) : QString();

    // A write always re-joins the fields, so the result ends with a separator, and line breaks in
    // the original record come back as separators.
    if (index >= 0)
        fields[index] = value;
    return joinRecord(separator, fields);
}

} // namespace storage
