/*
 * Turns a media file into a double-quoted base64 data URI, choosing the MIME type from the file's
 * extension; bitmaps of 1048576 bytes or more are first converted with encodeJpeg. base64Mime
 * wraps the encoding into lines ending in CR LF.
 */
#include "editor/DataUri.h"

#include "editor/JpegWriter.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileHelpers.h"

#include <QImage>

namespace editor {

namespace {

constexpr qint64 kBitmapToJpegBytes = 1048576; // "FormatSize" writes "MB" from here on
constexpr int kBase64LineLength = 76;

struct Prefix {
    const char* extension;
    const char* mime;
};

// Tried in order; the first extension that matches decides.
constexpr Prefix kPrefixes[] = {
    {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},      {".jpe", "image/jpeg"},
    {".jfif", "image/jpeg"}, {".bmp", "image/bmp"},        {".dib", "image/bmp"},
    {".gif", "image/gif"},   {".png", "image/png"},        {".ico", "image/x-icon"},
    {".mp3", "audio/x-mpeg"}, {".wma", "audio/x-ms-wma"},  {".asf", "video/x-ms-asf"},
    {".mp4", "video/mp4"},   {".avi", "video/x-msvideo"},
};

QString lowerExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // No dot gives an empty extension, which matches no prefix; "a.tar.JPG" gives ".jpg".
    return dot < 0 ? QString() : path.mid(dot).toLower();
}

QByteArray mimeFor(const QString& extension, bool converted)
{
    // A converted bitmap is JPEG whatever its extension.
    if (converted)
        return "image/jpeg";
    for (const Prefix& p : kPrefixes)
        if (extension == QLatin1String(p.extension))
            return p.mime;
    return {};
}

} // namespace

QByteArray base64Mime(const QByteArray& data)
{
    const QByteArray plain = data.toBase64();
    QByteArray out;
    out.reserve(plain.size() + plain.size() / kBase64LineLength * 2 + 2);
    for (qsizetype i = 0; i < plain.size(); i += kBase64LineLength) {
        const QByteArray line = plain.mid(i, kBase64LineLength);
        out += line;
        // A final short line gets no CR LF; 100 base64 characters become 76, CR LF, then 24.
        if (line.size() == kBase64LineLength)
            out += "\r\n";
    }
    return out;
}

QByteArray FileToDataUri(const QString& path, QString* error)
{
    const std::optional<qint64> size = platform::fileSize(path);
    // A missing or empty file yields an empty result, as does an unknown extension below.
    if (!size || *size == 0)
        return {};
    const QString extension = lowerExtension(path);
    const bool bitmap = extension == QLatin1String(".bmp") || extension == QLatin1String(".dib");
    // A 1048576-byte .bmp is converted; one byte less keeps its bitmap MIME type.
    const bool converted = bitmap && *size >= kBitmapToJpegBytes;
    if (mimeFor(extension, converted).isEmpty())
        return {};

    QByteArray data;
    if (platform::readWholeFile(path, data, error) != platform::ReadStatus::Ok)
        return {};
    if (converted) {
        const QImage picture = QImage::fromData(data, "BMP");
        // An undecodable bitmap empties the data, which the size check then rejects.
        data = picture.isNull() ? QByteArray() : encodeJpeg(picture);
    }
    if (data.size() < 2)
        return {};
    // The URI comes back wrapped in double quotes.
    return '"' + QByteArray("data:") + mimeFor(extension, converted) + ";base64," + base64Mime(data) + '"';
}

} // namespace editor
