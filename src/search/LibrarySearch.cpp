#include "search/LibrarySearch.h"

#include "platform/core/Text.h"
#include "search/LibraryWalk.h"
#include "search/ParsedCatalogue.h"
#include "search/ResidentTexts.h"
#include "search/SearchCatalogue.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "storage/FileId.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"

#include <QSet>
#include <QThread>

#include <chrono>
#include <deque>
#include <future>

namespace search {

namespace {

const QString kTitleMarker = QStringLiteral("%&#=");
const QString kFieldSeparator = QStringLiteral("@|$");

// How long the search waits for a library's rows before it lets the page's events run.
constexpr std::chrono::milliseconds kWaitStep(10);

// Libraries whose texts are searched are walked ahead on worker threads, a few at a time; the rows are
// still handed over in library order. Ending the search (stop, error, return) cancels the walks ahead.
class LibrariesAhead {
public:
    LibrariesAhead(std::vector<LibraryWork> work, const LibraryMatchers& matchers)
        : m_work(std::move(work)), m_matchers(matchers),
          m_window(size_t(qMax(2, QThread::idealThreadCount())))
    {
    }
    ~LibrariesAhead()
    {
        m_cancel = true;
        m_running.clear(); // waits for the walks still running
    }

    size_t size() const { return m_work.size(); }

    // The rows of library i (called for i = 0, 1, ...); lets events run through the sink while it waits.
    // nullopt when the sink asked to stop meanwhile.
    std::optional<LibraryRows> rows(size_t i, SearchSink& sink)
    {
        launchUpTo(i + m_window);
        if (!m_work[i].needsWorker())
            return walkLibrary(m_work[i], m_matchers, m_cancel);
        std::future<LibraryRows>& f = m_running.front();
        while (f.wait_for(kWaitStep) != std::future_status::ready) {
            sink.working();
            if (sink.stopRequested())
                return std::nullopt;
        }
        LibraryRows out = f.get();
        m_running.pop_front();
        return out;
    }

private:
    void launchUpTo(size_t end)
    {
        for (; m_launched < qMin(end, m_work.size()); ++m_launched)
            if (m_work[m_launched].needsWorker())
                m_running.push_back(std::async(std::launch::async, [this, i = m_launched] {
                    return walkLibrary(m_work[i], m_matchers, m_cancel);
                }));
    }

    const std::vector<LibraryWork> m_work;
    const LibraryMatchers m_matchers;
    const size_t m_window;
    size_t m_launched = 0;
    std::deque<std::future<LibraryRows>> m_running; // of the libraries launched and not yet handed over
    std::atomic<bool> m_cancel = false;
};

} // namespace

std::optional<SliceLine> parseSliceLine(const QString& line)
{
    const qsizetype marker = line.indexOf(kTitleMarker);
    if (marker < 1)
        return std::nullopt;
    const qsizetype p = marker + 1;
    const qsizetype restLength = line.size() - p - 7;
    const QString rest = restLength > 0 ? line.mid(p + 3, restLength) : QString();
    const QStringList fields = storage::recordFields(kFieldSeparator, rest);
    SliceLine parsed;
    parsed.title = line.left(marker);
    parsed.noteId = fields.value(0);
    parsed.lx = platform::strToIntDef(fields.value(1), 1);
    parsed.imgIn = platform::strToIntDef(fields.value(2), 0);
    return parsed;
}

void SearchAllLibraries(int searchType, const QStringList& terms, int mode, SearchSink& sink,
                        const SearchFiles& files)
{
    const std::shared_ptr<const ParsedCatalogue> catalogue = ParsedCatalogue::kept(files.catalogueFile);
    if (!catalogue)
        return;
    const TermMatcher titles(mode, terms);
    const LoweredTextMatcher texts(mode, terms);
    const bool withTexts = searchType == 1;

    std::vector<LibraryWork> work;
    QSet<QString> archives;
    for (const ParsedLibrary& library : catalogue->libraries) {
        LibraryWork w;
        w.library = &library;
        w.captionMatched = titles.matchesLowered(library.lowerCaption);
        // The archive's path is built only from a real id.
        if (storage::isFileId(library.id)) {
            const QString path = TextArchive::path(files.backupDir, library.id);
            archives.insert(path);
            if (withTexts && !w.captionMatched && library.lineCount > 0)
                w.archivePath = path;
        }
        work.push_back(std::move(w));
    }
    if (withTexts)
        ResidentTexts::instance().keepOnly(archives);

    // Once the walks have ended (however the search ends), the memory their reads freed goes back.
    struct GiveBack {
        ~GiveBack() { ResidentTexts::instance().giveBackReadBuffers(); }
    } giveBack;
    LibrariesAhead ahead(std::move(work), {titles, texts});
    for (size_t i = 0; i < ahead.size(); ++i) {
        sink.working();
        if (sink.stopRequested())
            return;
        std::optional<LibraryRows> library = ahead.rows(i, sink);
        if (!library)
            return;
        for (const SearchHit& hit : library->rows) {
            sink.working();
            if (sink.stopRequested())
                return;
            sink.addHit(hit);
        }
        if (library->error) {
            if (sink.stopRequested())
                return;
            std::rethrow_exception(library->error);
        }
    }
}

void SearchAllLibraries(int searchType, const QStringList& terms, int mode, SearchSink& sink)
{
    const storage::MainPaths& paths = storage::mainPaths();
    SearchAllLibraries(searchType, terms, mode, sink, {paths.catalogueFile, paths.backupDir});
}

} // namespace search
