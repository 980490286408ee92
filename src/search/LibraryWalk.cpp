#include "search/LibraryWalk.h"

#include "search/HitKind.h"
#include "search/LibrarySearch.h"
#include "search/ParsedCatalogue.h"
#include "search/ResidentTexts.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <optional>
#include <vector>

namespace search {

namespace {

// Texts tested on one thread at least: below this a library is not split.
constexpr qint64 kDefaultBlockBytes = 8 * 1024 * 1024;
std::atomic<qint64> blockBytes = kDefaultBlockBytes;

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

// Tests the notes' texts, on several threads for a large library (blocks of about equal bytes of text);
// the notes keep their order.
void testAllTexts(std::vector<Note>& notes, const QString& libraryId, const FoldedArchive& texts,
                  const LoweredTextMatcher& matcher, const std::atomic<bool>& cancel)
{
    std::vector<qint64> before; // bytes of text to test before note n
    before.reserve(notes.size() + 1);
    qint64 total = 0;
    for (const Note& note : notes) {
        before.push_back(total);
        if (!note.titleMatched)
            for (int i : texts.linesOf(note.line.noteId))
                total += texts.line(i).length;
    }
    before.push_back(total);
    const int parts = int(qBound<qint64>(1, qMin<qint64>(total / blockBytes + 1, QThread::idealThreadCount()),
                                         qMax<qint64>(1, qint64(notes.size()))));
    std::vector<size_t> bounds{0};
    for (int p = 1; p < parts; ++p) {
        const auto at = std::lower_bound(before.begin(), before.end(), total * p / parts);
        bounds.push_back(qMax(bounds.back(), size_t(at - before.begin())));
    }
    bounds.push_back(notes.size());
    std::vector<std::future<void>> others;
    for (size_t p = 1; p + 1 < bounds.size(); ++p)
        others.push_back(std::async(std::launch::async, [&, p] {
            testTexts(notes, bounds[p], bounds[p + 1], libraryId, texts, matcher, cancel);
        }));
    testTexts(notes, bounds[0], bounds[1], libraryId, texts, matcher, cancel);
    for (auto& f : others)
        f.get();
}

} // namespace

void setTextBlockBytes(qint64 bytes) { blockBytes = bytes > 0 ? bytes : kDefaultBlockBytes; }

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
