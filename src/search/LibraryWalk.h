#pragma once
// The rows of one library, in the order the search adds them: "xKU" for every usable slice line when the
// caption matched; else "xBJ" for a line whose title matches and, with an archive to read, "xBJx" for each
// of the note's index lines whose text matches. Runs on any thread; the rows are handed to the sink later,
// in library order, with the stop test before each.
#include "search/SearchQuery.h"
#include "search/SearchSink.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>

namespace search {

struct ParsedLibrary;

struct LibraryWork {
    const ParsedLibrary* library = nullptr;
    bool captionMatched = false;
    QString archivePath; // empty: the note texts are not searched
    bool needsWorker() const { return !archivePath.isEmpty(); }
};

struct LibraryRows {
    QList<SearchHit> rows;
    // What ended the walk after these rows (a damaged archive, an index number that is not one), or null.
    std::exception_ptr error;
};

struct LibraryMatchers {
    const TermMatcher& titles;
    const LoweredTextMatcher& texts;
};

// A library's notes are tested in blocks of about this many bytes of text, shared out among the calling
// thread and helpers as each takes the next (1 MiB; tests make it small). A value of 0 or less restores
// the default.
void setTextBlockBytes(qint64 bytes);

// cancel: the search has ended; the rows are no longer wanted.
LibraryRows walkLibrary(const LibraryWork& work, const LibraryMatchers& matchers, const std::atomic<bool>& cancel);

} // namespace search
