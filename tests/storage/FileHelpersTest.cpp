// Sizes as text, forced deletes, folder listings and the existence test of stored files.
#include "StorageFixture.h"
#include "storage/FileHelpers.h"

#include <QLocale>

using namespace storage;
using qytest::StorageFixture;

// Each test runs in the storage fixture's folder with the default locale set to C, so formatted
// sizes always use a dot as the decimal separator.
class FileHelpersTest : public StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        QLocale::setDefault(QLocale::c());
    }
    // The trailing slash lets the tests append a file name directly.
    QString dir() const { return folder.path() + "/"; }
};

// Mode 0 gives the plain byte count as text, while mode 1 formats it like FormatSize. A missing
// file and a folder both count as zero bytes, so mode 1 on a missing file gives "0B".
TEST_F(FileHelpersTest, FileSizeText)
{
    ASSERT_TRUE(writeAll(dir() + "empty", QByteArray()));
    ASSERT_TRUE(writeAll(dir() + "f1536", QByteArray(1536, 'x')));
    EXPECT_EQ(FileSizeText(0, dir() + "missing"), "0");
    EXPECT_EQ(FileSizeText(0, dir() + "empty"), "0");
    EXPECT_EQ(FileSizeText(0, dir() + "f1536"), "1536");
    // 1536 / 1024 = 1.5, which is shown with two decimals as "1.50KB".
    EXPECT_EQ(FileSizeText(1, dir() + "f1536"), "1.50KB");
    EXPECT_EQ(FileSizeText(1, dir() + "missing"), "0B");
    EXPECT_EQ(FileSizeText(0, dir()), "0"); // a folder has no size here
}

// Sizes under 1024 are whole bytes. From 1024 they are divided by 1024 and shown with two
// decimals. From 1048576 they are divided by 1048576, and MB stays the largest unit, so 1073741824
// gives "1024.00MB". 1048575 / 1024 = 1023.999, which rounds to "1024.00KB" and not "1.00MB".
TEST(FormatSizeTest, Table)
{
    // A plain TEST has no fixture, so it sets the C locale itself.
    QLocale::setDefault(QLocale::c());
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0B"},          {4294967295.0, "0B"},     {512, "512B"},         {1023, "1023B"},
        {1024, "1.00KB"},   {1536, "1.50KB"},         {1048575, "1024.00KB"}, {1048576, "1.00MB"},
        {3407872, "3.25MB"}, {1073741824.0, "1024.00MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST_F(FileHelpersTest, DeleteFileForced)
{
    const QString f = dir() + "ro.txt";
    ASSERT_TRUE(writeAll(f, "x"));
    // Only the owner's read permission is left, so the forced delete has to handle a read-only
    // file.
    QFile::setPermissions(f, QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFileForced(f));
    EXPECT_FALSE(QFile::exists(f));
    // A path that was never there counts as deleted and returns true.
    EXPECT_TRUE(DeleteFileForced(dir() + "never-there"));
}

TEST_F(FileHelpersTest, ListFilesSkipsFoldersAndSortsWithoutCase)
{
    const QString d = dir() + "list/";
    QDir().mkpath(d + "sub.ini");
    ASSERT_TRUE(writeAll(d + "b.ini", "b"));
    ASSERT_TRUE(writeAll(d + "A.ini", "a"));
    ASSERT_TRUE(writeAll(d + "c.INI", "c"));
    ASSERT_TRUE(writeAll(d + "d.txt", "d"));
    // The "stale" entry shows that ListFiles replaces the list instead of appending to it.
    QStringList list{"stale"};
    // In mode 1 the names are sorted without regard to case (A, b, c). The mask matches "c.INI"
    // regardless of case, "sub.ini" is skipped because it is a folder, and each entry is the
    // folder plus the file name.
    ListFiles(d, list, "*.ini", 1);
    EXPECT_EQ(list, QStringList({d + "A.ini", d + "b.ini", d + "c.INI"}));

    // Mode 0 promises no order, so the list is sorted before it is compared.
    ListFiles(d, list, "*.ini", 0);
    list.sort();
    EXPECT_EQ(list, QStringList({d + "A.ini", d + "b.ini", d + "c.INI"}));

    // A missing folder yields an empty list and clears the previous results.
    ListFiles(dir() + "nope/", list, "*", 1);
    EXPECT_TRUE(list.isEmpty());
}

// A missing file and an empty one both mean nothing is stored. A folder, or a link whose target
// does not exist, is reported as Unreadable instead.
TEST_F(FileHelpersTest, StoredFileStateTellsNothingStoredFromUnreadable)
{
    ASSERT_TRUE(writeAll(dir() + "empty", QByteArray()));
    ASSERT_TRUE(writeAll(dir() + "full", "x"));
    QDir().mkpath(dir() + "folder");
    // The target "gone" is never created, so the link dangles.
    QFile::link(dir() + "gone", dir() + "dangling");
    EXPECT_EQ(storedFileState(dir() + "missing"), StoredFileState::Absent);
    EXPECT_EQ(storedFileState(dir() + "empty"), StoredFileState::Absent);
    EXPECT_EQ(storedFileState(dir() + "full"), StoredFileState::Present);
    EXPECT_EQ(storedFileState(dir() + "folder"), StoredFileState::Unreadable);
    EXPECT_EQ(storedFileState(dir() + "dangling"), StoredFileState::Unreadable);
}

// Codes 11, 0 and 5 give an empty path, code 1 gives a path ending in a slash, and codes 20 and 2
// give a non-empty path.
TEST(GetFolderPathTest, Codes)
{
    EXPECT_EQ(GetFolderPath(11), "");
    EXPECT_EQ(GetFolderPath(0), "");
    EXPECT_EQ(GetFolderPath(5), "");
    EXPECT_TRUE(GetFolderPath(1).endsWith('/'));
    EXPECT_FALSE(GetFolderPath(20).isEmpty());
    EXPECT_FALSE(GetFolderPath(2).isEmpty());
}
