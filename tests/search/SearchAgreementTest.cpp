// The library search against a plain reading of its rules (every index line scanned for every tested
// note, every text decoded and lower-cased as it is tested) over randomized catalogues and archives of
// mixed Chinese, Latin, full-width, Greek and Cyrillic text, with damaged bytes and irregular indexes.
#include "SearchFixtures.h"

#include "platform/core/Text.h"
#include "search/ArchiveGeneration.h"
#include "search/LibrarySearch.h"
#include "search/LibraryWalk.h"
#include "search/ResidentTexts.h"
#include "search/SearchCatalogue.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "storage/RecordField.h"

#include <gtest/gtest.h>

#include <random>

using namespace searchtest;
using search::SearchHit;

namespace {

struct Outcome {
    QList<SearchHit> rows;
    QString error; // the exception's type, or empty
    bool operator==(const Outcome&) const = default;
};

// A sink that keeps every hit in order and never asks the search to stop, so both searches run to
// their end.
class Collect : public search::SearchSink {
public:
    QList<SearchHit> rows;
    void addHit(const SearchHit& hit) override { rows.append(hit); }
    bool stopRequested() override { return false; }
};

// Runs one search and records its rows and how it ended; rows reported before a throw are kept, so
// the two searches must agree on those too. A ConvertError is named apart, and any other
// std::exception counts as "FormatError", which lets the plain rules' runtime_error stand for the
// library search's format failure.
template <class Search>
Outcome outcomeOf(Search&& search)
{
    Collect sink;
    Outcome out;
    try {
        search(sink);
    } catch (const platform::ConvertError&) {
        out.error = "ConvertError";
    } catch (const std::exception& e) {
        out.error = "FormatError";
    }
    out.rows = sink.rows;
    return out;
}

QString field(const QString& record, int n) { return storage::RecordField("|", record, n, "NULL"); }

// The rules as written, step by step.
void plainSearch(int type, const QStringList& terms, int mode, search::SearchSink& sink, const QString& catalogueFile,
                 const QString& backupDir)
{
    // With no loadable catalogue there is nothing to report.
    const auto catalogue = search::SearchCatalogue::load(catalogueFile);
    if (!catalogue)
        return;
    for (int i = 0; i < catalogue->libraryCount(); ++i) {
        const QString libraryId = catalogue->libraryId(i);
        const QStringList lines = storage::splitLines(catalogue->slice(i));
        // A library whose caption matches reports every slice line that parses as an "xKU" hit,
        // and none of its titles or texts is tested.
        if (search::TextMatches(mode, catalogue->captions.at(i), terms)) {
            for (const QString& text : lines)
                if (const auto line = search::parseSliceLine(text))
                    sink.addHit({libraryId, line->noteId, line->lx, line->title, line->imgIn, "xKU"});
            continue;
        }
        if (lines.isEmpty())
            continue;
        search::TextArchive archive;
        if (type == 1) {
            auto loaded = search::TextArchive::load(search::TextArchive::path(backupDir, libraryId));
            // Any load status other than a damaged entry, such as a missing file, leaves the
            // archive empty, so its notes can still hit by title; a damaged entry ends the whole
            // search.
            if (loaded.status == search::TextArchive::Status::DamagedEntry)
                throw std::runtime_error("damaged");
            archive = loaded.archive;
        }
        for (const QString& text : lines) {
            const auto line = search::parseSliceLine(text);
            if (!line)
                continue;
            if (search::TextMatches(mode, line->title, terms)) {
                sink.addHit({libraryId, line->noteId, line->lx, line->title, line->imgIn, "xBJ"});
                continue;
            }
            if (type != 1)
                continue;
            // Every index line is scanned, so a note named by two lines can give two "xBJx" hits,
            // in index order; a start or length that is not a number goes through strToInt as it
            // stands.
            for (const QString& indexLine : archive.indexLines) {
                if (field(indexLine, 1) != line->noteId)
                    continue;
                const int start = platform::strToInt(field(indexLine, 2));
                const int length = platform::strToInt(field(indexLine, 3));
                // Bytes that are not valid UTF-8 are decoded here as fromUtf8 does, before
                // TextMatches tests them.
                const QString noteText = QString::fromUtf8(search::cutSlice(archive.bundle, start, length));
                if (search::TextMatches(mode, noteText, terms))
                    sink.addHit({libraryId, line->noteId, line->lx, line->title, line->imgIn, "xBJx"});
            }
        }
    }
}

// Words of the generated texts: the same words turn up in other cases in other notes.
const QStringList kWords = {
    "会议", "记录", "预算", "搜索", "笔记本", "内容", "Budget", "MEETING", "notes", "Straße", "İstanbul", "ǅemal",
    "ＡＢＣ", "ａｂｃ", "ΑΣΦΑΛΕΙΑ", "ασφάλεια", "МОСКВА", "москва", "Kelvin", "\u212A", "\U00010400x",
    "\U00020000", "tab\there", "a|b", "*", "。", "x"};

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Reduces the generator's output modulo n, which must be positive.
    int below(int n) { return int(m_rng() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }

    QString word()
    {
        QString w = kWords.at(below(int(kWords.size())));
        // Two of the four cases keep the word as listed, so upper, lower and listed cases all
        // occur.
        switch (below(4)) {
        case 0: return w.toUpper();
        case 1: return w.toLower();
        default: return w;
        }
    }
    QString phrase(int words)
    {
        QStringList out;
        for (int i = 0; i < words; ++i)
            out.append(word());
        // Half the phrases join their words without a space, which puts terms inside longer runs.
        return out.join(chance(50) ? "" : " ");
    }
    QByteArray text()
    {
        // Besides its 1 to 12 words, a text may carry a stray 0xFF byte at any position, a UTF-8
        // byte order mark in front or a trailing NUL, and it always ends in CRLF.
        QByteArray bytes = phrase(1 + below(12)).toUtf8();
        if (chance(10))
            bytes.insert(below(int(bytes.size()) + 1), "\xFF");
        if (chance(5))
            bytes.prepend("\xEF\xBB\xBF");
        if (chance(5))
            bytes.append(QByteArray(1, '\0'));
        return bytes + "\r\n";
    }
    // Ids of 18 digits, e.g. n = 5 gives "100000000000000005".
    QString noteId(int n) { return QString::number(100000000000000000LL + n); }

    // A library's archive: mostly canonical, sometimes with duplicated, overlapping or odd lines.
    search::TextArchive archive(const QStringList& notes, bool withBadNumber)
    {
        search::TextArchive a;
        for (const QString& id : notes) {
            if (chance(10))
                continue; // a note without a text
            const QByteArray t = text();
            // Starts are 1-based: the first text of an empty bundle starts at 1, each next one at
            // the bundle's size plus one.
            a.indexLines.append(indexLine(id, a.bundle.size() + 1, t.size()));
            a.bundle += t;
            if (chance(5))
                a.indexLines.append(indexLine(id, below(int(a.bundle.size()) + 3) - 1, below(20)));
        }
        if (chance(10))
            a.indexLines.append(indexLine(noteId(999), 1, a.bundle.size())); // an id no slice names
        if (withBadNumber && !notes.isEmpty())
            a.indexLines.insert(below(int(a.indexLines.size()) + 1), notes.at(below(int(notes.size()))) + "|x|3|");
        return a;
    }

    QStringList query()
    {
        QStringList terms;
        const int n = 1 + below(3);
        for (int i = 0; i < n; ++i) {
            QString w = word();
            // For a word longer than two code units, half the time a piece of one or two units is
            // cut from it; its start is at most size - 2, so the piece stays inside the word,
            // though it may split a surrogate pair.
            if (w.size() > 2 && chance(50))
                w = w.mid(below(int(w.size()) - 1), 1 + below(2));
            terms.append(w);
        }
        return terms;
    }

private:
    std::mt19937 m_rng;
};

} // namespace

TEST(SearchAgreement, RandomCorporaGiveTheRowsOfThePlainRules)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Generator gen(seed);
        // Every other corpus has its libraries' texts tested in blocks of a few bytes on several threads.
        search::setTextBlockBytes(seed % 2 ? 16 : 0);
        BackupFolder folder;
        const QString catalogue = folder.dir() + "catalogue.KUU";
        QList<CatalogueLibrary> libraries;
        const int libraryCount = 1 + gen.below(5);
        int noteNumber = 0;
        for (int l = 0; l < libraryCount; ++l) {
            // Library ids differ from seed to seed and from library to library.
            const QString libraryId = QString::number(900000000000000000LL + seed * 10 + l);
            QString slice;
            QStringList notes;
            // From 0 to 11 notes; noteNumber keeps counting across libraries, so no note id
            // repeats within a corpus.
            const int noteCount = gen.below(12);
            for (int n = 0; n < noteCount; ++n) {
                const QString id = gen.noteId(++noteNumber);
                notes.append(id);
                slice += sliceLine(gen.chance(10) ? QString() : gen.phrase(1 + gen.below(3)), id, 1 + gen.below(2),
                                   gen.below(60));
            }
            // A library without slice lines is given " ", which writeCatalogue takes as never
            // saved.
            libraries.append({gen.phrase(1 + gen.below(2)), libraryId, slice.isEmpty() ? QString(" ") : slice});
            // About one library in ten gets no archive at all, and about one archive in twelve
            // carries a line with a bad number.
            if (gen.chance(90))
                folder.writeArchive(libraryId, gen.archive(notes, gen.chance(8)));
        }
        writeCatalogue(catalogue, libraries);

        for (int q = 0; q < 30; ++q) {
            const QStringList terms = gen.query();
            const int mode = gen.below(3);
            const int type = gen.chance(75) ? 1 : 0;
            const Outcome expected = outcomeOf([&](search::SearchSink& sink) {
                plainSearch(type, terms, mode, sink, catalogue, folder.dir());
            });
            // Twice: the second search works on the texts kept from the first.
            for (int pass = 0; pass < 2; ++pass) {
                const Outcome got = outcomeOf([&](search::SearchSink& sink) {
                    search::SearchAllLibraries(type, terms, mode, sink, {catalogue, folder.dir()});
                });
                ASSERT_EQ(got.error, expected.error) << "seed " << seed << " terms " << terms.join('/').toStdString();
                ASSERT_EQ(got.rows.size(), expected.rows.size())
                    << "seed " << seed << " mode " << mode << " terms " << terms.join('/').toStdString();
                ASSERT_EQ(got.rows, expected.rows) << "seed " << seed;
            }
        }
    }
    // Restores the default block size and empties the shared resident texts, so later tests start
    // without this test's state.
    search::setTextBlockBytes(0);
    search::ResidentTexts::instance().clear();
}
