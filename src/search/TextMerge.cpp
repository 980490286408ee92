#include "search/TextMerge.h"

#include "platform/core/Text.h"
#include "search/TextIndexLine.h"
#include "storage/RecordField.h"

namespace search {

namespace {

const QString kBar = QStringLiteral("|");
const QString kRead = QStringLiteral("NULL");

int fieldNumber(const QString& line, int n)
{
    return platform::strToIntDef(storage::RecordField(kBar, line, n, kRead), 0);
}

// The byte index of a 1-based position, kept inside the bundle.
qsizetype clampedIndex(qint64 position, qsizetype size)
{
    if (position < 1)
        return 0;
    return qsizetype(qMin<qint64>(position - 1, size));
}

} // namespace

TextMerge::TextMerge(TextArchive archive, Strategy strategy)
{
    if (strategy == Strategy::Auto && loadEntries(archive)) {
        m_entryMode = true;
        return;
    }
    m_entries.clear();
    m_byId.clear();
    m_archive = std::move(archive);
}

bool TextMerge::isCanonical(const TextArchive& archive)
{
    return TextMerge(archive).usesEntries();
}

bool TextMerge::loadEntries(const TextArchive& archive)
{
    m_entries.reserve(size_t(archive.indexLines.size()));
    qint64 expectedStart = 1;
    for (const QString& line : archive.indexLines) {
        const QStringList fields = storage::recordFields(kBar, line);
        if (fields.size() < 3 || storage::joinRecord(kBar, fields) != line)
            return false;
        const auto start = TextIndexLine::plainNumber(fields.at(1));
        const auto length = TextIndexLine::plainNumber(fields.at(2));
        if (!start || !length || *start != expectedStart || *length < 1)
            return false;
        if (*start - 1 + *length > archive.bundle.size())
            return false;
        const QString& id = fields.at(0);
        if (m_byId.contains(id))
            return false;
        Entry entry;
        entry.noteId = id;
        entry.tail = storage::joinRecord(kBar, fields.mid(3));
        entry.text = archive.bundle.mid(qsizetype(*start - 1), qsizetype(*length));
        m_byId.insert(id, qsizetype(m_entries.size()));
        m_entries.push_back(std::move(entry));
        expectedStart += *length;
    }
    return expectedStart - 1 == archive.bundle.size();
}

void TextMerge::merge(const QString& noteId, const QByteArray& storedText)
{
    if (!m_entryMode) {
        mergeLineByLine(m_archive.indexLines, m_archive.bundle, noteId, storedText);
        return;
    }
    const auto found = m_byId.constFind(noteId);
    if (found != m_byId.constEnd()) {
        Entry& entry = m_entries[size_t(*found)];
        if (storedText.isEmpty()) {
            entry.removed = true;
            entry.text.clear();
            m_byId.erase(found);
            ++m_removed;
        } else {
            entry.text = storedText;
        }
        return;
    }
    if (storedText.isEmpty())
        return;
    Entry entry;
    entry.noteId = noteId;
    entry.tail = QString(TextIndexLine::kFieldCount - 3, QLatin1Char('|'));
    entry.text = storedText;
    m_byId.insert(noteId, qsizetype(m_entries.size()));
    m_entries.push_back(std::move(entry));
}

TextArchive TextMerge::result() const
{
    if (!m_entryMode)
        return m_archive;
    TextArchive out;
    qsizetype bytes = 0;
    for (const Entry& e : m_entries)
        bytes += e.text.size();
    out.bundle.reserve(bytes);
    out.indexLines.reserve(qsizetype(m_entries.size()) - m_removed);
    for (const Entry& e : m_entries) {
        if (e.removed)
            continue;
        const qint64 start = out.bundle.size() + 1;
        out.indexLines.append(e.noteId + kBar + QString::number(start) + kBar + QString::number(e.text.size())
                              + kBar + e.tail);
        out.bundle += e.text;
    }
    return out;
}

void TextMerge::mergeLineByLine(QStringList& lines, QByteArray& bundle, const QString& noteId,
                                const QByteArray& storedText)
{
    const qint64 n = storedText.size();
    bool found = false;
    qint64 shift = 0;
    qsizetype toRemove = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        if (storage::RecordField(kBar, lines.at(i), 1, kRead) == noteId) {
            const qint64 s = fieldNumber(lines.at(i), 2);
            const qint64 o = fieldNumber(lines.at(i), 3);
            if (s > 0 && o > 0)
                bundle.remove(clampedIndex(s, bundle.size()), qsizetype(o));
            if (storedText.isEmpty()) {
                if (last) {
                    lines.removeAt(i);
                    found = true;
                    break; // it was the last line
                }
                toRemove = i;
            } else {
                bundle.insert(clampedIndex(s, bundle.size()), storedText);
                lines[i] = storage::RecordField(kBar, lines.at(i), 3, QString::number(n));
            }
            shift = n - o;
            found = true;
            continue;
        }
        if (!found)
            continue;
        const qint64 start = fieldNumber(lines.at(i), 2);
        if (start > 0)
            lines[i] = storage::RecordField(kBar, lines.at(i), 2, QString::number(start + shift));
        if (storedText.isEmpty() && toRemove >= 0 && last) {
            lines.removeAt(toRemove);
            break;
        }
    }
    if (!found && !storedText.isEmpty()) {
        lines.append(TextIndexLine::make(noteId, bundle.size() + 1, n));
        bundle += storedText;
    }
}

} // namespace search
