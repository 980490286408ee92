#include "search/LibrarySearch.h"

#include "platform/core/Text.h"
#include "search/HitKind.h"
#include "search/SearchCatalogue.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "storage/FileId.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"
#include "storage/StorageError.h"

#include <QHash>

namespace search {

namespace {

const QString kTitleMarker = QStringLiteral("%&#=");
const QString kFieldSeparator = QStringLiteral("@|$");
const QString kBar = QStringLiteral("|");
const QString kRead = QStringLiteral("NULL");

// One library's text archive, with its index lines grouped by note id (in index order) once.
class LibraryTexts {
public:
    void load(const QString& path)
    {
        TextArchive::LoadResult loaded = TextArchive::load(path);
        if (loaded.status == TextArchive::Status::DamagedEntry)
            throw storage::FormatError(loaded.message);
        if (loaded.status != TextArchive::Status::Loaded)
            return;
        m_archive = std::move(loaded.archive);
        for (qsizetype i = 0; i < m_archive.indexLines.size(); ++i)
            m_byId[TextIndexLine::noteId(m_archive.indexLines.at(i)).toString()].append(i);
    }

    // Adds an "xBJx" row for every index line of the note whose text matches.
    void testNote(const SliceLine& note, const QString& libraryId, const TermMatcher& matcher,
                  SearchSink& sink) const
    {
        const auto found = m_byId.constFind(note.noteId);
        if (found == m_byId.constEnd())
            return;
        for (qsizetype i : *found) {
            sink.working();
            if (sink.stopRequested())
                return;
            const QString& line = m_archive.indexLines.at(i);
            const int start = platform::strToInt(storage::RecordField(kBar, line, 2, kRead));
            const int length = platform::strToInt(storage::RecordField(kBar, line, 3, kRead));
            const QString text = QString::fromUtf8(cutSlice(m_archive.bundle, start, length));
            if (matcher.matches(text))
                sink.addHit({libraryId, note.noteId, note.lx, note.title, note.imgIn, QLatin1String(HitKind::Text)});
        }
    }

private:
    TextArchive m_archive;
    QHash<QString, QList<qsizetype>> m_byId;
};

SearchHit hitOf(const SliceLine& line, const QString& libraryId, const char* kind)
{
    return {libraryId, line.noteId, line.lx, line.title, line.imgIn, QLatin1String(kind)};
}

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
    const std::optional<SearchCatalogue> catalogue = SearchCatalogue::load(files.catalogueFile);
    if (!catalogue)
        return;
    const TermMatcher matcher(mode, terms);
    const bool withTexts = searchType == 1;

    for (int i = 0; i < catalogue->libraryCount(); ++i) {
        sink.working();
        if (sink.stopRequested())
            return;
        const QString libraryId = catalogue->libraryId(i);
        const QStringList lines = storage::splitLines(catalogue->slice(i));

        if (matcher.matches(catalogue->captions.at(i))) {
            for (const QString& text : lines) {
                sink.working();
                if (sink.stopRequested())
                    break;
                if (const auto line = parseSliceLine(text))
                    sink.addHit(hitOf(*line, libraryId, HitKind::Library));
            }
            continue;
        }
        if (lines.isEmpty())
            continue;

        LibraryTexts texts;
        // The archive's path is built only from a real id.
        if (withTexts && storage::isFileId(libraryId))
            texts.load(TextArchive::path(files.backupDir, libraryId));
        for (const QString& text : lines) {
            sink.working();
            if (sink.stopRequested())
                break;
            const auto line = parseSliceLine(text);
            if (!line)
                continue;
            if (matcher.matches(line->title))
                sink.addHit(hitOf(*line, libraryId, HitKind::Title));
            else if (withTexts)
                texts.testNote(*line, libraryId, matcher, sink);
        }
    }
}

void SearchAllLibraries(int searchType, const QStringList& terms, int mode, SearchSink& sink)
{
    const storage::MainPaths& paths = storage::mainPaths();
    SearchAllLibraries(searchType, terms, mode, sink, {paths.catalogueFile, paths.backupDir});
}

} // namespace search
