#pragma once
// SearchAllLibraries: the library half of a search. Walks the catalogue's libraries in order: a library
// whose caption matches gives one "xKU" row per usable line of its slice; otherwise each note whose title
// matches gives an "xBJ" row and, for search type 1, each note whose title did not match is tested against
// its texts in the library's text archive ("xBJx" rows, one per matching index line). Rows go to the sink
// in the order found, with the sink's stop request tested before every library and every row.
//
// The parsed catalogue and the lower-cased texts are kept between searches while their files are unchanged
// (ParsedCatalogue, ResidentTexts). Libraries whose texts are searched are walked ahead on worker threads;
// the GUI thread hands their rows over in library order and lets events run (SearchSink::working) while it
// waits. Rows, their order and the errors are those of walking the libraries one by one.
//
// Errors that end the search (the rows found so far stay): a start or length that is not a whole number
// in an index line of a tested note (platform::ConvertError), an entry of the catalogue or of a text
// archive that does not inflate (storage::FormatError). A catalogue or archive that is missing, empty,
// unreadable or no ZIP archive is passed over silently.
#include "search/SearchSink.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace search {

// A line of a library's slice as the search reads it (UTF-16 code units; p = position of "%&#=" from 1).
struct SliceLine {
    QString title;  // characters 1 to p - 1
    QString noteId; // field 1 of the rest (the L - p - 7 characters after the marker)
    int lx = 1;     // field 2; 1 when missing or no number
    int imgIn = 0;  // field 3; 0 when missing or no number
};
// nullopt for a line that is not usable (no marker, or the marker at its start: no title).
std::optional<SliceLine> parseSliceLine(const QString& line);

struct SearchFiles {
    QString catalogueFile;
    QString backupDir; // ends with "/"
};

// searchType: the item index of the type box (1 = note texts too). terms: at least one, as SplitQuery gave.
void SearchAllLibraries(int searchType, const QStringList& terms, int mode, SearchSink& sink,
                        const SearchFiles& files);
// The same over the main window's paths (storage::mainPaths()).
void SearchAllLibraries(int searchType, const QStringList& terms, int mode, SearchSink& sink);

} // namespace search
