#include "search/LibraryWalk.h"

#include "search/HelperThreads.h"
#include "search/HitKind.h"
#include "search/LibrarySearch.h"
#include "search/ParsedCatalogue.h"
#include "search/ResidentTexts.h"

#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

namespace search {

namespace {

// The notes of a library are tested in blocks of about this many bytes of text, taken one after the other
// by the calling thread and helpers (a block stays on one thread).
constexpr qint64 kDefaultBlockBytes = 1024 * 1024;
std::atomic<qint64> blockBytes = kDefaultBlockBytes;

SearchHit hitOf(const SliceLine& line, const QString& libraryId, const char* kind)
{
    return {libraryId, line.noteId, line.lx, line.title, line.imgIn, QLatin1String(kind)};
}

// The title through the texts' byte matcher where its UTF-8 holds the same text.
bool titleMatches(const ParsedNote& note, const LibraryMatchers& matchers)
{
    return note.lowerTitleUtf8.isNull() ? matchers.titles.matchesLowered(note.lowerTitle)
                                        : matchers.texts.matches(note.lowerTitleUtf8);
}

// What a note gives: its title row, or the rows of its texts that match.
struct Note {
    bool titleMatched = false;
    LibraryRows textRows;
};

void testNotes(std::vector<Note>& notes, size_t from, size_t to, const ParsedLibrary& library,
               const FoldedArchive& texts, const FoldedArchive::NoteLines& lines, const LibraryMatchers& matchers,
               const std::atomic<bool>& cancel)
{
    for (size_t n = from; n < to && !cancel; ++n) {
        Note& note = notes[n];
        const ParsedNote& parsed = library.notes[n];
        note.titleMatched = titleMatches(parsed, matchers);
        if (note.titleMatched)
            continue;
        try {
            for (size_t i = lines.first[n]; i < lines.first[n + 1]; ++i) {
                const FoldedArchive::Line& line = lines.lines[i];
                texts.raiseError(line);
                if (matchers.texts.matches(texts.text(line)))
                    note.textRows.rows.append(hitOf(parsed.line, library.id, HitKind::Text));
            }
        } catch (...) {
            note.textRows.error = std::current_exception();
            return; // nothing after an error is shown
        }
    }
}

// Tests the notes (titles, then texts) in blocks of about equal bytes of text, on the calling thread and
// helpers; the notes keep their order.
std::vector<Note> testAllNotes(const ParsedLibrary& library, const FoldedArchive& texts,
                               const LibraryMatchers& matchers, const std::atomic<bool>& cancel)
{
    const std::shared_ptr<const FoldedArchive::NoteLines> lines = texts.linesOfNotes(
        library.serial, library.notes.size(), [&](size_t n) -> const QString& { return library.notes[n].line.noteId; });
    std::vector<Note> notes(library.notes.size());
    const std::vector<qint64>& before = lines->before;
    const qint64 total = before.back();
    const size_t blocks = size_t(qBound<qint64>(1, total / blockBytes + 1, qMax<qint64>(1, qint64(notes.size()))));
    std::vector<size_t> bounds{0};
    for (size_t b = 1; b < blocks; ++b) {
        const auto at = std::lower_bound(before.begin(), before.end(), total * qint64(b) / qint64(blocks));
        bounds.push_back(qMax(bounds.back(), size_t(at - before.begin())));
    }
    bounds.push_back(notes.size());
    std::atomic<size_t> next = 0;
    runOnHelpers(
        [&] {
            for (size_t b; (b = next++) < blocks;)
                testNotes(notes, bounds[b], bounds[b + 1], library, texts, *lines, matchers, cancel);
        },
        int(qMin<qint64>(qint64(blocks), QThread::idealThreadCount())));
    return notes;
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
    if (!texts) {
        for (const ParsedNote& note : library.notes)
            if (titleMatches(note, matchers))
                out.rows.append(hitOf(note.line, library.id, HitKind::Title));
        return out;
    }
    std::vector<Note> notes = testAllNotes(library, *texts, matchers, cancel);
    for (size_t n = 0; n < notes.size(); ++n) {
        Note& note = notes[n];
        if (note.titleMatched) {
            out.rows.append(hitOf(library.notes[n].line, library.id, HitKind::Title));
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
