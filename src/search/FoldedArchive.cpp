/*
 * Makes a lower-cased copy of an archive's texts for searching. fold cuts the index lines into
 * contiguous ranges and folds each range into its own byte block on its own thread. It then joins
 * the blocks' error lists and maps each note id to its line numbers. Each Line names its block,
 * offset and length, or an error that raiseError throws later. linesOfNotes keeps one flattened
 * list of lines per caller's key.
 */
#include "search/FoldedArchive.h"

#include "platform/core/Text.h"
#include "search/LowerUtf8.h"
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
    // Set by spanOf to the field that failed to convert; cleared when both fields convert.
    QString badField;
    for (qsizetype i = from; i < to; ++i) {
        FoldedArchive::Line& line = lines[size_t(i)];
        line.part = part;
        const std::optional<FoldedArchive::Span> span =
            FoldedArchive::spanOf(archive.indexLines.at(i), archive.bundle.size(), badField);
        // Such a line gets no text; its error index counts within this block's list until fold
        // shifts it.
        if (!span) {
            line.error = int(errors.size());
            errors.append(badField);
            continue;
        }
        // The offset is within this block; the length is measured after lowering, not taken from
        // the span.
        line.offset = texts.size();
        appendLowerUtf8(QByteArrayView(archive.bundle).sliced(span->from, span->length), texts);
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
    // One block per bytesPerPart bytes plus one, at most one per thread and per line, at least
    // one: 10 MB at 4 MB per part, 8 threads, 1000 lines give 3.
    const int parts = int(qBound<qint64>(1, qMin<qint64>(archive.bundle.size() / qMax<qint64>(1, bytesPerPart) + 1,
                                                         QThread::idealThreadCount()),
                                         qMax<qint64>(1, lineCount)));
    folded.m_parts.resize(size_t(parts));
    std::vector<QStringList> errors(static_cast<size_t>(parts));
    std::vector<std::future<void>> running;
    // Rounded up, so the blocks cover every line: 1000 lines in 3 blocks make ranges of 334, 334
    // and 332.
    const qsizetype step = (lineCount + parts - 1) / parts;
    for (int part = 0; part < parts; ++part) {
        const qsizetype from = qMin(lineCount, part * step);
        const qsizetype to = qMin(lineCount, from + step);
        // Each task writes only its own block, its own error list and its own range of m_lines,
        // which was sized beforehand, so no lock is needed.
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
        // Errors of the earlier blocks come first: if block 0 had 2, block 1's error 0 becomes 2.
        const int shift = int(folded.m_errors.size());
        for (qsizetype i = part * step; i < qMin(lineCount, (part + 1) * step); ++i)
            if (folded.m_lines[size_t(i)].error >= 0)
                folded.m_lines[size_t(i)].error += shift;
        folded.m_errors += errors[size_t(part)];
    }
    folded.indexNotes(archive.indexLines);
    return folded;
}

std::optional<FoldedArchive::Span> FoldedArchive::spanOf(const QString& indexLine, qint64 bundleSize,
                                                         QString& badField)
{
    const QString startField = storage::RecordField(kBar, indexLine, 2, kRead);
    const QString lengthField = storage::RecordField(kBar, indexLine, 3, kRead);
    qint64 start = 0;
    qint64 length = 0;
    try {
        // Set before each conversion, so that on ConvertError badField names the one that failed.
        badField = startField;
        start = platform::strToInt(startField);
        badField = lengthField;
        length = platform::strToInt(lengthField);
    } catch (const platform::ConvertError&) {
        return std::nullopt;
    }
    badField.clear();
    // As cutSlice cuts: nothing for no length or a start past the end, a start below 1 counts as 1, a
    // length past the end stops there.
    if (length <= 0 || start > bundleSize)
        return Span{};
    start = qMax<qint64>(start, 1);
    // With a bundle of 100 bytes, start 0 and length 10 give from 0, length 10; start 95 and
    // length 10 give from 94, length 6.
    return Span{start - 1, qMin(length, bundleSize - (start - 1))};
}

FoldedArchive FoldedArchive::fromParts(const QStringList& indexLines, std::vector<QByteArray> parts,
                                       std::vector<Line> lines, QStringList errors,
                                       platform::HugePageBuffer memory)
{
    FoldedArchive folded;
    // memory is kept with the archive, so blocks that live in it stay valid; only the note map is
    // rebuilt here.
    folded.m_memory = std::move(memory);
    folded.m_parts = std::move(parts);
    folded.m_lines = std::move(lines);
    folded.m_errors = std::move(errors);
    folded.indexNotes(indexLines);
    return folded;
}

void FoldedArchive::indexNotes(const QStringList& indexLines)
{
    m_byNote.reserve(indexLines.size());
    for (qsizetype i = 0; i < indexLines.size(); ++i)
        m_byNote[TextIndexLine::noteId(indexLines.at(i)).toString()].push_back(int(i));
}

qint64 FoldedArchive::textBytes() const
{
    qint64 bytes = 0;
    for (const Line& line : m_lines)
        bytes += line.length;
    return bytes;
}

const std::vector<int>& FoldedArchive::linesOf(const QString& noteId) const
{
    // An unknown id gets a shared empty list, so callers can always iterate.
    static const std::vector<int> none;
    const auto found = m_byNote.constFind(noteId);
    return found == m_byNote.constEnd() ? none : *found;
}

std::shared_ptr<const FoldedArchive::NoteLines>
FoldedArchive::linesOfNotes(quint64 key, size_t count, const std::function<const QString&(size_t)>& noteId) const
{
    std::lock_guard lock(m_kept->mutex);
    // The key alone decides reuse: a different set of notes under the same key gets the lines kept
    // before.
    if (!m_kept->lines || m_kept->key != key) {
        auto made = std::make_shared<NoteLines>();
        made->first.reserve(count + 1);
        made->before.reserve(count + 1);
        qint64 total = 0;
        // first[n] is where note n's lines start and before[n] the text bytes ahead of them, plus
        // one closing entry: lines of 5+7 and 3 bytes give first {0,2,3}, before {0,12,15}.
        for (size_t n = 0; n < count; ++n) {
            made->first.push_back(made->lines.size());
            made->before.push_back(total);
            for (int i : linesOf(noteId(n))) {
                made->lines.push_back(line(i));
                total += line(i).length;
            }
        }
        made->first.push_back(made->lines.size());
        made->before.push_back(total);
        m_kept->key = key;
        m_kept->lines = std::move(made);
    }
    return m_kept->lines;
}

void FoldedArchive::raiseError(const Line& line) const
{
    if (line.error >= 0)
        throw platform::ConvertError(m_errors.at(line.error));
}

qint64 FoldedArchive::residentBytes() const
{
    qint64 bytes = qint64(m_lines.capacity() * sizeof(Line) + m_memory.size());
    for (const QByteArray& part : m_parts)
        bytes += part.capacity(); // 0 for a part in m_memory
    for (auto it = m_byNote.constBegin(); it != m_byNote.constEnd(); ++it)
        bytes += 2 * it.key().capacity() + qint64(it->capacity() * sizeof(int)) + 64;
    for (const QString& e : m_errors)
        bytes += 2 * e.capacity();
    return bytes;
}

} // namespace search
