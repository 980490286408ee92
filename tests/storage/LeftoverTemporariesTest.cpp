// What a killed save leaves behind goes at the next start; nothing else in the data folders does.
#include "StorageFixture.h"
#include "storage/LeftoverTemporaries.h"

#include <QFileInfo>

using namespace qytest;

namespace {

class LeftoverTemporariesTest : public StorageFixture {
protected:
    void put(const QString& relative)
    {
        const QString path = folder.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeAll(path, "x"));
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(folder.file(relative)); }
};

TEST_F(LeftoverTemporariesTest, RemovesOnlyItsOwnTemporaryNamesInTheFoldersItWrites)
{
    const QString pendingTemp = kLib1 + "-" + kNote1 + ".BUN.tmp";
    const QStringList removed = {
        "QYSystem/KuData/." + kNote1 + ".KUU.qysave-a1B2c3",
        "QYSystem/KuData/BuData/." + kLib1 + ".BUU.qysave-ZZZZZZ",
        "QYSystem/KuData/BuData/" + pendingTemp,
        "QYSystem/KuData/BuData/" + kLib1 + "-" + kNote1 + ".bun.TMP",
        "QYSystem/Language/.SetWindows.SEK.qysave-000000",
        "QYSystem/Skinlist/.SetJMColor.See.qysave-abcdef",
        "QYSystem/Skinlist/User/.green.see.qysave-abcdef",
        "Language/VeskSystem/.SetWindows.SEK.qysave-Q1w2E3",   // the updater's settings
    };
    const QStringList kept = {
        "QYSystem/KuData/" + kNote1 + ".KUU",
        "QYSystem/KuData/BuData/" + kLib1 + "-" + kNote1 + ".BUN",
        "QYSystem/KuData/BuData/notes.tmp",                    // not a pending text's name
        "QYSystem/KuData/BuData/" + kLib1 + "-12345.BUN.tmp",  // ids are 18 digits
        "QYSystem/KuData/.x.qysave-abcde",                     // five characters
        "QYSystem/Language/SetWindows.SEK.qysave-abcdef",      // not hidden
        "QYSystem/Language/my.tmp",
        "QYSystem/WallList/.a.jpg.qysave-abcdef",              // a folder the program does not write
        ".quillory.qysave-abcdef",                             // the program folder itself
        "Language/.SetWindows.SEK.qysave-abcdef",              // above the updater's settings folder
        "Language/VeskSystem/SetWindows.SEK",
    };
    for (const QString& f : removed + kept)
        put(f);
    QDir().mkpath(folder.file("QYSystem/KuData/.d.qysave-abcdef")); // a folder of that name stays

    const storage::LeftoverRemoval result = storage::removeLeftoverTemporaries();
    EXPECT_EQ(result.removed, removed.size());
    EXPECT_TRUE(result.failed.isEmpty());
    for (const QString& f : removed)
        EXPECT_FALSE(exists(f)) << f.toStdString();
    for (const QString& f : kept)
        EXPECT_TRUE(exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo(folder.file("QYSystem/KuData/.d.qysave-abcdef")).isDir());
}

TEST_F(LeftoverTemporariesTest, MissingFoldersAreNothingToDo)
{
    QDir(folder.file("QYSystem")).removeRecursively();
    const storage::LeftoverRemoval result = storage::removeLeftoverTemporaries();
    EXPECT_EQ(result.removed, 0);
    EXPECT_TRUE(result.failed.isEmpty());
}

} // namespace
