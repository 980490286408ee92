// Pictures and media as quoted data URIs.
#include "editor/DataUri.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture gives each test its own temporary directory, so every file a test writes is gone
// when the fixture is destroyed and names can repeat between tests.
class DataUriTest : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the test's directory and returns the full path; a
    // failed open is recorded as a test failure but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A valid 24-bit bitmap padded with zero bytes to exactly `size` bytes.
    QByteArray bitmapOfSize(qint64 size)
    {
        // At 24 bits a pixel, 512 × 682 is 1,047,552 bytes of pixels. So the saved file comes in
        // just under the 1048576 bytes asked for below, and the check that follows confirms it
        // fits before the zero tail is added.
        QImage image(512, 682, QImage::Format_RGB888);
        image.fill(QColor(200, 30, 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "BMP"));
        EXPECT_LE(bytes.size(), size);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return bytes;
    }
    // Drops everything up to the first comma and the last character, the closing quote. For
    // "\"data:image/bmp;base64,YWI=\"" it returns "YWI=".
    static QByteArray payload(const QByteArray& uri)
    {
        const qsizetype comma = uri.indexOf(',');
        return uri.mid(comma + 1, uri.size() - comma - 2);
    }
    QTemporaryDir dir;
};

// 57 input bytes encode to one full 76-character line, which is followed by CRLF (78 in all). 58
// bytes give that line, CRLF, then "YQ==" with no break after it. 114 bytes are two full lines and
// so two CRLFs.
TEST_F(DataUriTest, Base64LinesBreakAfterEveryCompleteLine)
{
    EXPECT_EQ(editor::base64Mime(QByteArray(2, 'a')), "YWE=");
    const QByteArray full = editor::base64Mime(QByteArray(57, 'a'));
    EXPECT_EQ(full.size(), 78);
    EXPECT_TRUE(full.endsWith("\r\n"));
    const QByteArray longer = editor::base64Mime(QByteArray(58, 'a'));
    EXPECT_EQ(longer.size(), 76 + 2 + 4);
    EXPECT_EQ(longer.mid(76, 2), "\r\n");
    EXPECT_FALSE(longer.endsWith("\r\n"));
    EXPECT_EQ(editor::base64Mime(QByteArray(114, 'a')).count("\r\n"), 2);
}

// Every file holds "ab", whose base64 is "YWI=". Comparing the whole quoted URI shows that only
// the extension picks the media type, whatever its case.
TEST_F(DataUriTest, PrefixFollowsTheExtensionInAnyCase)
{
    const struct {
        const char* name;
        const char* prefix;
    } cases[] = {
        {"PHOTO.PNG", "\"data:image/png;base64,"},   {"a.jpg", "\"data:image/jpeg;base64,"},
        {"a.JPE", "\"data:image/jpeg;base64,"},      {"a.jfif", "\"data:image/jpeg;base64,"},
        {"a.gif", "\"data:image/gif;base64,"},       {"small.bmp", "\"data:image/bmp;base64,"},
        {"small.dib", "\"data:image/bmp;base64,"},   {"a.ico", "\"data:image/x-icon;base64,"},
        {"a.mp3", "\"data:audio/x-mpeg;base64,"},    {"a.wma", "\"data:audio/x-ms-wma;base64,"},
        {"a.asf", "\"data:video/x-ms-asf;base64,"},  {"a.mp4", "\"data:video/mp4;base64,"},
        {"a.avi", "\"data:video/x-msvideo;base64,"},
    };
    for (const auto& c : cases) {
        const QByteArray uri = editor::FileToDataUri(write(c.name, "ab"));
        EXPECT_EQ(uri, QByteArray(c.prefix) + "YWI=\"") << c.name;
    }
}

// Missing, empty, one-byte and unrecognised files all give an empty URI, not a URI with an empty
// payload.
TEST_F(DataUriTest, NothingForMissingTinyOrUnknownFiles)
{
    EXPECT_EQ(editor::FileToDataUri(dir.filePath("missing.png")), "");
    EXPECT_EQ(editor::FileToDataUri(write("empty.png", "")), "");
    EXPECT_EQ(editor::FileToDataUri(write("one.png", "a")), "");
    EXPECT_EQ(editor::FileToDataUri(write("notes.txt", "abc")), "");
    EXPECT_EQ(editor::FileToDataUri(write("noextension", "abc")), "");
}

// 1048576 bytes is the line: one byte below it the bytes pass through unread as a bitmap, and at
// it they are decoded and re-encoded as a JPEG of the same size.
TEST_F(DataUriTest, LargeBitmapsBecomeJpegSmallerOnesStayBitmaps)
{
    // Just under the limit: the raw bytes with the bitmap prefix, whatever they hold.
    const QByteArray below = editor::FileToDataUri(write("below.bmp", QByteArray(1048575, 'x')));
    EXPECT_TRUE(below.startsWith("\"data:image/bmp;base64,"));
    EXPECT_EQ(QByteArray::fromBase64(payload(below)).size(), 1048575);

    for (const char* name : {"large.bmp", "large.DIB"}) {
        const QByteArray uri = editor::FileToDataUri(write(name, bitmapOfSize(1048576)));
        ASSERT_TRUE(uri.startsWith("\"data:image/jpeg;base64,")) << name;
        const QByteArray jpeg = QByteArray::fromBase64(payload(uri));
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << name;
        const QImage decoded = QImage::fromData(jpeg, "JPEG");
        EXPECT_EQ(decoded.size(), QSize(512, 682)) << name;
    }
}

// Over the limit, a bitmap that cannot be decoded gives no URI at all, rather than its raw bytes.
TEST_F(DataUriTest, LargeBitmapThatDoesNotDecodeGivesNothing)
{
    EXPECT_EQ(editor::FileToDataUri(write("broken.bmp", QByteArray(2 * 1048576, 'x'))), "");
}

} // namespace
