// FileId layout, id checks, and ids that are never handed out twice.
#include "StorageFixture.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/FileId.h"
#include "storage/StorageError.h"

#include <QSet>

using namespace storage;
using qytest::StorageFixture;

// The 18 digits run: seconds, month, hour, four-digit year, minutes, day, then the number padded
// to four digits. At 13:05:09, the 09, 13 and 05 fill the seconds, hour and minutes slots, and 42
// becomes "0042".
TEST(FileIdTest, LayoutIsSecondsMonthHourYearMinutesDayNumber)
{
    const QDateTime at(QDate(2026, 12, 14), QTime(13, 5, 9));
    EXPECT_EQ(formatFileId(at, 42), "091213202605140042");
    // At midnight the three time slots are "00", and 9998 fills all four number digits.
    EXPECT_EQ(formatFileId(QDateTime(QDate(2021, 3, 5), QTime(0, 0, 0)), 9998), "000300202100059998");
}

// Only exactly 18 ASCII digits count as an id. Seventeen or nineteen characters, a letter, a
// slash, a path, or full-width digits are all rejected, and requireFileId throws InvalidIdError
// for the same inputs.
TEST(FileIdTest, OnlyEighteenAsciiDigitsAreIds)
{
    EXPECT_TRUE(isFileId("091213202605140042"));
    for (const char* bad : {"", "09121320260514004", "0912132026051400421", "09121320260514004a",
                            "../../../etc/passwd", "0912132026/5140042", "０９1213202605140042"}) {
        EXPECT_FALSE(isFileId(QString::fromUtf8(bad))) << bad;
        EXPECT_THROW(requireFileId(QString::fromUtf8(bad), IdOf::Note), InvalidIdError) << bad;
    }
    // Checks the exact message for a library id, which quotes the rejected text.
    try {
        requireFileId("1234", IdOf::Library);
        ADD_FAILURE();
    } catch (const InvalidIdError& e) {
        EXPECT_STREQ(e.what(), "“1234” 不是笔记库的编号 (应为 18 位数字)。");
    }
}

// With the clock frozen, 2000 draws share the 14-digit time prefix, never use the numbers 0000 or
// 9999, and never repeat.
TEST(FileIdTest, DrawsInOneSecondAreAllDifferent)
{
    const QDateTime frozen(QDate(2026, 12, 14), QTime(13, 5, 9));
    // The fixed seed 12345 makes the drawn numbers the same on every run.
    FileIdGenerator generator([&] { return frozen; }, 12345);
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = generator.draw();
        ASSERT_TRUE(isFileId(id));
        EXPECT_TRUE(id.startsWith("09121320260514")) << qPrintable(id);
        EXPECT_FALSE(id.endsWith("0000")) << qPrintable(id);
        EXPECT_FALSE(id.endsWith("9999")) << qPrintable(id);
        EXPECT_FALSE(seen.contains(id)) << qPrintable(id);
        seen.insert(id);
    }
}

// The predicate passed to draw returns true for ids already in use. With all but three numbers
// taken, three draws return exactly those three. The clock is read only once per draw, so the
// generator searches the same second instead of waiting for the next one.
TEST(FileIdTest, SkipsIdsInUseWithoutWaitingForTheClock)
{
    const QDateTime frozen(QDate(2026, 12, 14), QTime(13, 5, 9));
    int clockReads = 0;
    FileIdGenerator generator([&] { ++clockReads; return frozen; }, 7);
    // Everything but three numbers is taken.
    const QSet<QString> free = {formatFileId(frozen, 17), formatFileId(frozen, 4711), formatFileId(frozen, 9998)};
    QSet<QString> got;
    for (int i = 0; i < 3; ++i)
        got.insert(generator.draw([&](const QString& id) { return !free.contains(id); }));
    EXPECT_EQ(got, free);
    EXPECT_EQ(clockReads, 3);
}

// Both generators use the default seed and the same frozen clock. Fewer than 3 equal pairs in 20
// draws shows that the numbers do not follow the clock.
TEST(FileIdTest, SeededGeneratorsDoNotRepeatTheClockSeed)
{
    // Two runs in the same second no longer make the same ids (the numbers are not seeded by the clock).
    const QDateTime frozen(QDate(2026, 12, 14), QTime(13, 5, 9));
    FileIdGenerator a([&] { return frozen; });
    FileIdGenerator b([&] { return frozen; });
    int equal = 0;
    for (int i = 0; i < 20; ++i)
        equal += a.draw() == b.draw();
    EXPECT_LT(equal, 3);
}

class NewFileIdTest : public StorageFixture {};

// fileIdsInUse returns a predicate. It treats a catalogue library id and a note archive as in use,
// even when the archive is empty, and treats an unused id such as kLib2 as free.
TEST_F(NewFileIdTest, ModeOneTakesFilesAndCatalogueLibrariesAsInUse)
{
    // Library ids of the catalogue have no tree file until their first save: mode 1 skips them too.
    Catalogue catalogue = Catalogue::empty();
    catalogue.addLibrary(qytest::kLib1, "one");
    CatalogueFile::save(paths().catalogueFile, catalogue);
    ASSERT_TRUE(writeAll(paths().dataDir + qytest::kNote1 + ".KUU", QByteArray())); // empty counts too

    const auto inUse = fileIdsInUse();
    EXPECT_TRUE(inUse(qytest::kLib1));
    EXPECT_TRUE(inUse(qytest::kNote1));
    EXPECT_FALSE(inUse(qytest::kLib2));
}

TEST_F(NewFileIdTest, ModeOneNeverRepeatsAndAvoidsFiles)
{

    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        // Mode 1 returns an 18-digit id that has no archive and has not been handed out earlier in
        // the loop.
        const QString id = NewFileId(1);
        ASSERT_TRUE(isFileId(id));
        ASSERT_FALSE(QFile::exists(paths().dataDir + id + ".KUU"));
        ASSERT_NE(id, qytest::kLib1);
        ASSERT_FALSE(seen.contains(id));
        seen.insert(id);
        // The next draw finds this id's file, as a new note's archive would be.
        ASSERT_TRUE(writeAll(paths().dataDir + id + ".KUU", QByteArray()));
    }
    // Mode 0 also gives a valid id, and it is not one of the 200 ids above.
    const QString mode0 = NewFileId(0);
    EXPECT_TRUE(isFileId(mode0));
    EXPECT_FALSE(seen.contains(mode0));
}
