#include "search/LibraryWalk.h"

#include "search/HitKind.h"
#include "search/LibrarySearch.h"
#include "search/ParsedCatalogue.h"
#include "search/ResidentTexts.h"

#include <QThread>

#include <future>
#include <optional>
#include <vector>

namespace search {

namespace {

// Texts tested on one thread at least: below this a library is not split.
constexpr qsizetype kBytesPerThread = 16 * 1024 * 1024;

SearchHit hitOf(const SliceLine& line, const QString& libraryId, const char* kind)
{
    return {libraryId, line.noteId, line.lx, line.title, line.imgIn, QLatin1String(kind)};
}

// A slice line and what it gives: a title row, or the note's texts to test.
struct Note {
    const SliceLine& line;
    bool titleMatched = false;
    LibraryRows textRows;
};

void testTexts(std::vector<Note>& notes, size_t from, size_t to, const QString& libraryId,
               const FoldedArchive& texts, const LoweredTextMatcher& matcher, const std::atomic<bool>& cancel)
{
    for (size_t n = from; n < to && !cancel; ++n) {
        Note& note = notes[n];
        if (note.titleMatched)
            continue;
        try {
            for (int i : texts.linesOf(note.line.noteId)) {
                const FoldedArchive::Line& line = texts.line(i);
                texts.raiseError(line);
                if (matcher.matches(texts.text(line)))
                    note.textRows.rows.append(hitOf(note.line, libraryId, HitKind::Text));
            }
        } catch (...) {
            note.textRows.error = std::current_exception();
            return; // nothing after an error is shown
        }
    }
}

// Tests the notes' texts, on several threads for a large library; notes keep their order.
void testAllTexts(std::vector<Note>& notes, const QString& libraryId, const FoldedArchive& texts,
                  const LoweredTextMatcher& matcher, const std::atomic<bool>& cancel)
{
    const qsizetype wanted = texts.textBytes() / kBytesPerThread + 1;
    const size_t parts = size_t(qBound<qsizetype>(1, qMin<qsizetype>(wanted, QThread::idealThreadCount()),
                                                  qsizetype(notes.size())));
    std::vector<std::future<void>> others;
    const size_t step = (notes.size() + parts - 1) / qMax<size_t>(parts, 1);
    for (size_t from = step; from < notes.size(); from += step)
        others.push_back(std::async(std::launch::async, [&, from] {
            testTexts(notes, from, qMin(from + step, notes.size()), libraryId, texts, matcher, cancel);
        }));
    testTexts(notes, 0, qMin(step, notes.size()), libraryId, texts, matcher, cancel);
    for (auto& f : others)
        f.get();
}

} // namespace

LibraryRows walkLibrary(const LibraryWork& work, const LibraryMatchers& matchers, const std::atomic<bool>& cancel)
{
    LibraryRows out;
    const ParsedLibrary& library = *work.library;
    if (work.captionMatched) {
        for (const ParsedNote& note : library.notes)
            out.rows.append(hitOf(note.line, library.id, HitKind::Library));
        return out;
    }
    if (library.lineCount == 0)
        return out;
    std::shared_ptr<const FoldedArchive> texts;
    if (!work.archivePath.isEmpty()) {
        try {
            texts = ResidentTexts::instance().texts(work.archivePath);
        } catch (...) {
            out.error = std::current_exception();
            return out;
        }
    }
    std::vector<Note> notes;
    notes.reserve(library.notes.size());
    for (const ParsedNote& note : library.notes)
        notes.push_back({note.line, matchers.titles.matchesLowered(note.lowerTitle), {}});
    if (texts)
        testAllTexts(notes, library.id, *texts, matchers.texts, cancel);
    for (Note& note : notes) {
        if (note.titleMatched) {
            out.rows.append(hitOf(note.line, library.id, HitKind::Title));
            continue;
        }
        out.rows.append(note.textRows.rows);
        if (note.textRows.error) {
            out.error = note.textRows.error;
            break;
        }
    }
    return out;
}

} // namespace search
