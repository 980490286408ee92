#pragma once
// The catalogue as the search walks it: per library its id, caption and slice lines, parsed once, with
// the captions and titles also lower-cased once. Kept between searches while the catalogue file keeps its
// stamp (every write replaces it by a rename); read again otherwise. GUI thread.
#include "search/FileStamp.h"
#include "search/LibrarySearch.h"

#include <QString>

#include <memory>
#include <vector>

namespace search {

struct ParsedNote {
    SliceLine line;
    QString lowerTitle;
    // lowerTitle in UTF-8 when that holds the same text (no lone surrogate, no byte-order mark at the
    // start), for LoweredTextMatcher; else null.
    QByteArray lowerTitleUtf8;
};

struct ParsedLibrary {
    quint64 serial = 0; // unique to this parse of this library in the process
    QString id;
    QString caption;
    QString lowerCaption;
    qsizetype lineCount = 0;       // lines of the slice, usable or not
    std::vector<ParsedNote> notes; // the usable lines, in order
};

class ParsedCatalogue {
public:
    std::vector<ParsedLibrary> libraries;

    // nullptr when there is nothing to search (the file missing, empty, unreadable or no ZIP archive).
    // Throws storage::FormatError when an entry does not inflate.
    static std::shared_ptr<const ParsedCatalogue> load(const QString& path);
    // The same, reusing the last catalogue read from the path while its file is unchanged.
    static std::shared_ptr<const ParsedCatalogue> kept(const QString& path);
    static void dropKept();
};

} // namespace search
