#include "search/FoldedArchive.h"

#include "platform/core/Text.h"
#include "search/LowerUtf8.h"
#include "search/SearchCatalogue.h"
#include "search/TextIndexLine.h"
#include "storage/RecordField.h"

#include <QThread>

#include <future>

namespace search {

namespace {

const QString kBar = QStringLiteral("|");
const QString kRead = QStringLiteral("NULL");

} // namespace

namespace {

// Folds index lines [from, to) into block `part`; errors are kept as the fields that hold no number.
void foldLines(const TextArchive& archive, qsizetype from, qsizetype to, int part, QByteArray& texts,
               std::vector<FoldedArchive::Line>& lines, QStringList& errors)
{
    for (qsizetype i = from; i < to; ++i) {
        const QString& indexLine = archive.indexLines.at(i);
        FoldedArchive::Line& line = lines[size_t(i)];
        line.part = part;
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
            line.error = int(errors.size());
            errors.append(*field);
            continue;
        }
        line.offset = texts.size();
        appendLowerUtf8(cutSliceView(archive.bundle, start, length), texts);
        line.length = texts.size() - line.offset;
    }
    texts.squeeze();
}

} // namespace

FoldedArchive FoldedArchive::fold(const TextArchive& archive, qint64 bytesPerPart)
{
    FoldedArchive folded;
    const qsizetype lineCount = archive.indexLines.size();
    folded.m_lines.resize(size_t(lineCount));
    const int parts = int(qBound<qint64>(1, qMin<qint64>(archive.bundle.size() / qMax<qint64>(1, bytesPerPart) + 1,
                                                         QThread::idealThreadCount()),
                                         qMax<qint64>(1, lineCount)));
    folded.m_parts.resize(size_t(parts));
    std::vector<QStringList> errors(static_cast<size_t>(parts));
    std::vector<std::future<void>> running;
    const qsizetype step = (lineCount + parts - 1) / parts;
    for (int part = 0; part < parts; ++part) {
        const qsizetype from = qMin(lineCount, part * step);
        const qsizetype to = qMin(lineCount, from + step);
        auto work = [&, from, to, part] {
            folded.m_parts[size_t(part)].reserve(archive.bundle.size() / parts + 64);
            foldLines(archive, from, to, part, folded.m_parts[size_t(part)], folded.m_lines, errors[size_t(part)]);
        };
        if (part + 1 < parts)
            running.push_back(std::async(std::launch::async, work));
        else
            work();
    }
    for (auto& r : running)
        r.get();
    // The blocks' errors in one list.
    for (int part = 0; part < parts; ++part) {
        const int shift = int(folded.m_errors.size());
        for (qsizetype i = part * step; i < qMin(lineCount, (part + 1) * step); ++i)
            if (folded.m_lines[size_t(i)].error >= 0)
                folded.m_lines[size_t(i)].error += shift;
        folded.m_errors += errors[size_t(part)];
    }
    folded.m_byNote.reserve(lineCount);
    for (qsizetype i = 0; i < lineCount; ++i)
        folded.m_byNote[TextIndexLine::noteId(archive.indexLines.at(i)).toString()].push_back(int(i));
    return folded;
}

qint64 FoldedArchive::textBytes() const
{
    qint64 bytes = 0;
    for (const QByteArray& part : m_parts)
        bytes += part.size();
    return bytes;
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
    qint64 bytes = qint64(m_lines.capacity() * sizeof(Line));
    for (const QByteArray& part : m_parts)
        bytes += part.capacity();
    for (auto it = m_byNote.constBegin(); it != m_byNote.constEnd(); ++it)
        bytes += 2 * it.key().capacity() + qint64(it->capacity() * sizeof(int)) + 64;
    for (const QString& e : m_errors)
        bytes += 2 * e.capacity();
    return bytes;
}

} // namespace search
