#include "search/FoldedArchive.h"

#include "platform/core/Text.h"
#include "search/LowerUtf8.h"
#include "search/SearchCatalogue.h"
#include "search/TextIndexLine.h"
#include "storage/RecordField.h"

namespace search {

namespace {

const QString kBar = QStringLiteral("|");
const QString kRead = QStringLiteral("NULL");

} // namespace

FoldedArchive FoldedArchive::fold(const TextArchive& archive)
{
    FoldedArchive folded;
    folded.m_lines.reserve(size_t(archive.indexLines.size()));
    folded.m_texts.reserve(archive.bundle.size());
    folded.m_byNote.reserve(archive.indexLines.size());
    for (const QString& indexLine : archive.indexLines) {
        Line line;
        const QString startField = storage::RecordField(kBar, indexLine, 2, kRead);
        const QString lengthField = storage::RecordField(kBar, indexLine, 3, kRead);
        int start = 0;
        int length = 0;
        const QString* field = &startField;
        try {
            start = platform::strToInt(startField);
            field = &lengthField;
            length = platform::strToInt(lengthField);
            field = nullptr;
        } catch (const platform::ConvertError&) {
            line.error = int(folded.m_errors.size());
            folded.m_errors.append(*field);
        }
        if (!field) {
            line.offset = folded.m_texts.size();
            appendLowerUtf8(cutSliceView(archive.bundle, start, length), folded.m_texts);
            line.length = folded.m_texts.size() - line.offset;
        }
        folded.m_byNote[TextIndexLine::noteId(indexLine).toString()].push_back(int(folded.m_lines.size()));
        folded.m_lines.push_back(line);
    }
    folded.m_texts.squeeze();
    return folded;
}

const std::vector<int>& FoldedArchive::linesOf(const QString& noteId) const
{
    static const std::vector<int> none;
    const auto found = m_byNote.constFind(noteId);
    return found == m_byNote.constEnd() ? none : *found;
}

void FoldedArchive::raiseError(const Line& line) const
{
    if (line.error >= 0)
        throw platform::ConvertError(m_errors.at(line.error));
}

qint64 FoldedArchive::residentBytes() const
{
    qint64 bytes = m_texts.capacity() + qint64(m_lines.capacity() * sizeof(Line));
    for (auto it = m_byNote.constBegin(); it != m_byNote.constEnd(); ++it)
        bytes += 2 * it.key().capacity() + qint64(it->capacity() * sizeof(int)) + 64;
    for (const QString& e : m_errors)
        bytes += 2 * e.capacity();
    return bytes;
}

} // namespace search
