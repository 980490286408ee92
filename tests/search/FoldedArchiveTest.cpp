// An archive's texts lower-cased once, line by line, whether in one block or several.
#include "SearchFixtures.h"

#include "platform/core/Text.h"
#include "search/FoldedArchive.h"
#include "search/SearchCatalogue.h"

#include <gtest/gtest.h>

using namespace searchtest;

TEST(FoldedArchive, EveryIndexLineItsOwnTextInIndexOrder)
{
    search::TextArchive a;
    a.bundle = "ÄBC 中文\r\nΣΟΦΙΑ\r\nMixed İ\r\n";
    a.indexLines = {
        indexLine(kNote1, 1, 13),
        indexLine(kNote2, 14, 12),
        kNote3 + "|x|5|",             // no number: kept as an error
        indexLine(kNote1, 26, 999),   // a second line of a note, cut at the end
        indexLine(kNote2, 0, 3),      // start 0 reads from the first byte
        indexLine(kNote3, 500, 4),    // past the end: empty
        kNote2 + "|1|",               // no length
    };
    for (qint64 bytesPerPart : {search::FoldedArchive::kBytesPerPart, qint64(1)}) {
        SCOPED_TRACE(bytesPerPart);
        const search::FoldedArchive folded = search::FoldedArchive::fold(a, bytesPerPart);
        struct Expected {
            QString note;
            QList<QByteArray> texts; // "!" for a line that raises
        };
        const QList<Expected> cases = {
            {kNote1, {"äbc 中文\r\n", "mixed i\xCC\x87\r\n"}},
            {kNote2, {"σοφια\r\n", "äb", "!"}},
            {kNote3, {"!", ""}},
            {"444444444444444444", {}},
        };
        for (const Expected& c : cases) {
            QList<QByteArray> got;
            for (int i : folded.linesOf(c.note)) {
                try {
                    folded.raiseError(folded.line(i));
                    got.append(folded.text(folded.line(i)).toByteArray());
                } catch (const platform::ConvertError&) {
                    got.append("!");
                }
            }
            EXPECT_EQ(got, c.texts) << c.note.toStdString();
        }
        EXPECT_GE(folded.residentBytes(), folded.textBytes());
    }
}
