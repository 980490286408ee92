// Archive files read piece by piece give the texts the whole-file read gives, and any file the pieces
// cannot vouch for is read whole instead, so the search finds what it always found.
#include "SearchFixtures.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/ScrambledFile.h"
#include "platform/core/Text.h"
#include "platform/core/ZipArchive.h"
#include "search/FoldedArchive.h"
#include "search/PiecedArchiveFold.h"
#include "search/PiecedBundle.h"
#include "search/ResidentTexts.h"
#include "search/StoredTextArchive.h"
#include "storage/StorageError.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

using namespace search;
using namespace searchtest;

namespace {

// Mixed-case texts in several scripts, about `bytes` each.
TextArchive library(int notes, int bytes)
{
    return numberedLibrary(u'7', notes, bytes, QStringLiteral("第 %1 篇 Note ÄÖÜ ΣΟΦΙΑ İstanbul %2 行\r\n"));
}

// An archive file whose bundle is stored as the system stores it, with any index and table put beside it.
struct ArchiveFile {
    // The index lines are a list so cases can append bad lines before the file is written.
    QStringList index;
    PiecedBundle bundle;
    platform::ZipWriteEntry entry;
    // Holds one piece's deflated bytes after a case has changed them.
    QByteArray changedPiece;

    explicit ArchiveFile(const TextArchive& a)
        : index(a.indexLines), bundle(StoredTextArchive::fromTexts(a)->bundle),
          entry(bundle.zipEntry(QString::fromLatin1(TextArchive::kBundleEntry)))
    {
    }
    // Points at a piece's 16-byte record in the bundle entry's extra data, past one leading byte.
    // Cases read and write little-endian fields at offsets 0, 8 and 12.
    char* record(qsizetype piece) { return entry.extra.data.data() + 1 + 16 * piece; }

    void write(const QString& path) const
    {
        // Each index line gets a CRLF after it, the way the index entry holds lines.
        QByteArray indexText;
        for (const QString& line : index)
            indexText += line.toUtf8() + "\r\n";
        const platform::ZipWriteEntry indexEntry{QString::fromLatin1(TextArchive::kIndexEntry), indexText,
                                                 std::nullopt, StoredTextArchive::kIndexLevel, {}};
        QString error;
        // The index entry goes first and the possibly changed bundle entry second. On failure the
        // result is empty and error holds the message.
        const QByteArray zip = platform::writeZipEntries({indexEntry, entry}, &error);
        ASSERT_FALSE(zip.isEmpty()) << error.toStdString();
        ASSERT_TRUE(platform::writeScrambledFile(path, zip));
    }
};

// Every index line of both: the same error or the same text, and the same lines per note.
void expectSameTexts(const FoldedArchive& got, const FoldedArchive& whole, const QStringList& index,
                     const std::string& what)
{
    // raiseError throws ConvertError for a line whose text cannot be had. The message, prefixed
    // "error: ", stands in for the text, so an error on one side and a text on the other fail the
    // comparison.
    auto textOf = [](const FoldedArchive& f, int i) -> QByteArray {
        try {
            f.raiseError(f.line(i));
        } catch (const platform::ConvertError& e) {
            return "error: " + QByteArray(e.what());
        }
        return f.text(f.line(i)).toByteArray();
    };
    ASSERT_EQ(got.lineCount(), whole.lineCount()) << what;
    for (int i = 0; i < int(whole.lineCount()); ++i)
        ASSERT_EQ(textOf(got, i), textOf(whole, i)) << what << ", line " << i;
    for (const QString& line : index) {
        const QString note = line.section(u'|', 0, 0);
        // For each note named in the index, the lines kept for it must match. This covers notes
        // with several lines, such as kNote1 in the odd archive.
        EXPECT_EQ(got.linesOf(note), whole.linesOf(note)) << what;
    }
    // The total text bytes must agree as well.
    EXPECT_EQ(got.textBytes(), whole.textBytes()) << what;
}

} // namespace

TEST(PiecedArchiveFold, FoldsWhatTheWholeReadFoldsOrLeavesTheFileToIt)
{
    const TextArchive large = library(120, 20000); // 2.4 MB: about ten pieces
    const TextArchive odd = [] {
        TextArchive a;
        a.bundle = "ÄBC 中文\r\nΣΟΦΙΑ\r\nMixed İ\r\n";
        // The odd archive gives kNote1 two lines, the first and the third.
        a.indexLines = {indexLine(kNote1, 1, 13), indexLine(kNote2, 14, 12), indexLine(kNote1, 26, 11)};
        return a;
    }();
    // Lower cases shorter than their capitals (the Kelvin sign), then longer (U+023A) where the bytes saved
    // make room, lower-cased where they lie; one longer at a text's start, which has its piece copied.
    const auto texts = [](const QList<QByteArray>& list) {
        TextArchive a;
        for (const QByteArray& t : list) {
            // Ids count up from 1000, and each start is the bundle size so far plus one.
            a.indexLines.append(indexLine(QString::number(1000 + a.indexLines.size()), a.bundle.size() + 1, t.size()));
            a.bundle += t;
        }
        return a;
    };
    const TextArchive shorter = texts({"\xE2\x84\xAA\xC8\xBA AB\r\n", "\xE4\xB8\xAD ABC\r\n"});
    const TextArchive longer = texts({"\xE4\xB8\xAD ABC\r\n", "\xC8\xBA" "AB\r\n"});
    // This is the size of the first piece as the store cuts it. It is smaller than the bundle, so
    // the large archive spans more than one piece.
    const qint64 firstPiece = StoredTextArchive::fromTexts(large)->bundle.pieces.front().size;
    ASSERT_LT(firstPiece, large.bundle.size());
    const struct {
        const char* what;
        const TextArchive* archive;
        std::function<void(ArchiveFile&)> change;
        bool pieced; // read piece by piece, not whole
    } cases[] = {
        {"many pieces", &large, {}, true},
        {"one piece", &odd, {}, true},
        {"lower cases shorter, then longer", &shorter, {}, true},
        {"a lower case longer at a text's start", &longer, {}, true},
        {"lines whose numbers are no numbers, cut, empty, past the end or read twice", &odd,
         [](ArchiveFile& f) {
             // The appended lines are: a non-numeric start, a length of 999, start 0, start 500, a
             // line with too few fields, and kNote2's line repeated. The pieced read must handle
             // each one as the whole read does.
             f.index += {kNote3 + "|x|5|", indexLine(kNote1, 26, 999), indexLine(kNote2, 0, 3),
                         indexLine(kNote3, 500, 4), kNote2 + "|1|", indexLine(kNote2, 14, 12)};
         },
         true},
        {"a line across two pieces", &large,
         [&](ArchiveFile& f) { f.index.append(indexLine(kNote1, firstPiece - 10, 20)); }, false},
        {"a piece's deflate data damaged, its table CRC made to agree", &large,
         [](ArchiveFile& f) {
             f.changedPiece = f.bundle.pieces[3].deflated().toByteArray();
             f.changedPiece[100] = char(f.changedPiece[100] ^ 0x20);
             f.entry.deflated->pieces[3] = f.changedPiece;
             // The CRC at offset 12 is recomputed over the changed bytes, so only inflating piece
             // 3 can reveal the flipped bit.
             qToLittleEndian<quint32>(crc32Of(f.changedPiece), f.record(3) + 12);
         },
         false},
        {"a piece's CRC of deflated bytes wrong in the table", &large,
         [](ArchiveFile& f) { qToLittleEndian<quint32>(0x12345678, f.record(5) + 12); }, false},
        {"a piece's text CRC wrong in the table", &large,
         [](ArchiveFile& f) { qToLittleEndian<quint32>(0x12345678, f.record(2) + 8); }, false},
        {"the last piece longer in the table", &large,
         [](ArchiveFile& f) {
             const qsizetype last = qsizetype(f.bundle.pieces.size()) - 1;
             // One is added to the field at offset 0 of the last record.
             qToLittleEndian<quint32>(qFromLittleEndian<quint32>(f.record(last)) + 1, f.record(last));
         },
         false},
        {"no piece table", &large, [](ArchiveFile& f) { f.entry.extra = {}; }, false},
        {"the entry's CRC wrong", &large, [](ArchiveFile& f) { f.entry.deflated->crc ^= 1; }, false},
    };
    BackupFolder folder;
    const QString path = folder.archivePath(kLibA);
    ResidentTexts& resident = ResidentTexts::instance();
    for (const auto& c : cases) {
        ArchiveFile file(*c.archive);
        if (c.change)
            c.change(file);
        file.write(path);
        const TextArchive::LoadResult whole = TextArchive::load(path);
        // Each case is folded with 1, 3 and 0 threads, and every run must agree on whether the
        // file is read in pieces.
        for (int threads : {1, 3, 0}) {
            const std::optional<PiecedFold> pieced = foldArchivePieces(path, threads);
            ASSERT_EQ(pieced.has_value(), c.pieced) << c.what << ", " << threads << " threads";
            if (pieced) {
                ASSERT_EQ(int(whole.status), int(TextArchive::Status::Loaded)) << c.what;
                // A pieced fold must count as many plain bytes as the whole read's bundle holds
                // and give the same texts as folding the whole archive.
                EXPECT_EQ(pieced->plainBytes, whole.archive.bundle.size()) << c.what;
                expectSameTexts(pieced->texts, FoldedArchive::fold(whole.archive), file.index, c.what);
            }
        }
        // What the search holds: the same texts, or the same error.
        resident.clear();
        if (whole.status == TextArchive::Status::DamagedEntry) {
            // An entry the whole read finds damaged must make the resident read throw FormatError.
            EXPECT_THROW(resident.texts(path), storage::FormatError) << c.what;
            continue;
        }
        ASSERT_EQ(int(whole.status), int(TextArchive::Status::Loaded)) << c.what;
        const auto held = resident.texts(path);
        ASSERT_TRUE(held) << c.what;
        expectSameTexts(*held, FoldedArchive::fold(whole.archive), whole.archive.indexLines, c.what);
        EXPECT_EQ(resident.plainBytes(), whole.archive.bundle.size()) << c.what;
    }
    // The instance is cleared again so later tests do not see this file's texts.
    resident.clear();
}

TEST(PiecedArchiveFold, FilesWithNothingToReadInPiecesAreLeftToTheWholeRead)
{
    BackupFolder folder;
    const QString path = folder.archivePath(kLibA);
    EXPECT_FALSE(foldArchivePieces(path)) << "missing";
    ASSERT_TRUE(platform::writeScrambledFile(path, QByteArray()));
    EXPECT_FALSE(foldArchivePieces(path)) << "empty";
    ASSERT_TRUE(platform::writeScrambledFile(path, "not a zip"));
    EXPECT_FALSE(foldArchivePieces(path)) << "no ZIP";
    ASSERT_TRUE(platform::writeScrambledFile(path, platform::writeZip({{"titx.sss", "x"}, {"txbu.sss", "y"}})));
    // A ZIP from writeZip carries no piece table, so there is nothing to read in pieces.
    EXPECT_FALSE(foldArchivePieces(path)) << "entries of another writer";
    // writeFileAtomic stores the ZIP without scrambling.
    ASSERT_TRUE(platform::writeFileAtomic(path, library(3, 100).toZip())); // not scrambled
    EXPECT_FALSE(foldArchivePieces(path)) << "not scrambled";
}
