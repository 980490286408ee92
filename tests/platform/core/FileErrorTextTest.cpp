// The texts of failed file operations: Chinese, naming the file and the system's reason.
#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace platform;

TEST(FileErrorText, NamesTheSystemsReasonInChinese)
{
    struct Case {
        int err;
        const char* reason;
    };
    const Case cases[] = {
        {ENOSPC, "磁盘空间不足"}, {EDQUOT, "超出磁盘配额"}, {EROFS, "磁盘为只读"},
        {EACCES, "没有访问权限"}, {EIO, "磁盘读写错误"},   {ENOENT, "文件或文件夹不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(systemReason(c.err), QString::fromUtf8(c.reason));
        EXPECT_EQ(fileErrorText(FileAction::Write, "/a/b.KUU", c.err),
                  QString::fromUtf8("无法写入文件 “/a/b.KUU”: ") + QString::fromUtf8(c.reason));
    }
    // A code without a text of its own still says what the system said, with its number.
    EXPECT_TRUE(systemReason(EOVERFLOW).startsWith(QStringLiteral("错误 %1: ").arg(EOVERFLOW)));
}

TEST(FileErrorText, FailedWritesAndReadsSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(writeFileAtomic(dir.filePath("gone/x.KUU"), "bytes", &error));
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("无法创建文件"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QString::fromUtf8("文件或文件夹不存在"))) << error.toStdString();
    QByteArray bytes;
    EXPECT_EQ(readWholeFile(dir.path(), bytes, &error), ReadStatus::Unreadable);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("无法读取文件"))) << error.toStdString();
}
