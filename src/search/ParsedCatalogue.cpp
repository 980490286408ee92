/*
 * Parses the catalogue into per-library parsed notes and keeps the last parse behind a mutex. load
 * reads the SearchCatalogue, splits each library's slice into lines and keeps only the lines
 * parseSliceLine accepts. kept returns the cached parse while the path's FileStamp is unchanged
 * and otherwise parses again; dropKept empties the cache.
 */
#include "search/ParsedCatalogue.h"

#include "search/SearchCatalogue.h"
#include "storage/RecordField.h"

#include <atomic>
#include <mutex>

namespace search {

namespace {

struct Kept {
    QString path;
    FileStamp stamp;
    std::shared_ptr<const ParsedCatalogue> catalogue;
};

std::mutex keptMutex;
// Pre-incremented in load, so the first serial is 1 and none equals ParsedLibrary's default of 0,
// across every load in the process.
std::atomic<quint64> lastSerial = 0;
Kept& keptCatalogue()
{
    static Kept k;
    return k;
}

} // namespace

std::shared_ptr<const ParsedCatalogue> ParsedCatalogue::load(const QString& path)
{
    const std::optional<SearchCatalogue> catalogue = SearchCatalogue::load(path);
    if (!catalogue)
        return nullptr;
    auto parsed = std::make_shared<ParsedCatalogue>();
    parsed->libraries.reserve(size_t(catalogue->libraryCount()));
    for (int i = 0; i < catalogue->libraryCount(); ++i) {
        ParsedLibrary library;
        library.serial = ++lastSerial;
        library.id = catalogue->libraryId(i);
        library.caption = catalogue->captions.at(i);
        library.lowerCaption = library.caption.toLower();
        const QStringList lines = storage::splitLines(catalogue->slice(i));
        library.lineCount = lines.size();
        library.notes.reserve(size_t(lines.size()));
        for (const QString& text : lines)
            if (auto line = parseSliceLine(text)) {
                QString lower = line->title.toLower();
                QByteArray utf8 = lower.toUtf8();
                // A lone surrogate does not survive the UTF-8 round trip, so the comparison fails
                // and the byte form is left null.
                if (lower.startsWith(QChar(0xFEFF)) || QString::fromUtf8(utf8) != lower)
                    utf8 = QByteArray();
                library.notes.push_back({std::move(*line), std::move(lower), std::move(utf8)});
            }
        parsed->libraries.push_back(std::move(library));
    }
    return parsed;
}

std::shared_ptr<const ParsedCatalogue> ParsedCatalogue::kept(const QString& path)
{
    const std::optional<FileStamp> before = FileStamp::ofPath(path);
    {
        std::lock_guard lock(keptMutex);
        Kept& k = keptCatalogue();
        if (before && k.catalogue && k.path == path && k.stamp == *before)
            return k.catalogue;
        // Cleared before the unlocked load, so a failed or changed read leaves no stale entry
        // behind.
        k = Kept();
    }
    std::shared_ptr<const ParsedCatalogue> parsed = load(path);
    // Stamped again after the read: a file replaced meanwhile, or one with no stamp, is returned
    // but not cached.
    if (parsed && before && FileStamp::ofPath(path) == before) {
        std::lock_guard lock(keptMutex);
        keptCatalogue() = {path, *before, parsed};
    }
    return parsed;
}

void ParsedCatalogue::dropKept()
{
    std::lock_guard lock(keptMutex);
    keptCatalogue() = Kept();
}

} // namespace search
