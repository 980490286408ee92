/*
 * Compresses a QImage to JPEG in memory with libjpeg. encodeJpeg converts the image to 24-bit RGB
 * and frees the buffer libjpeg fills. compressRgb installs an error handler that longjmps back
 * instead of exiting the process, so a libjpeg failure becomes a false return.
 */
#include "editor/JpegWriter.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace editor {

namespace {

// base must stay the first member, because onJpegError casts libjpeg's error pointer back to the
// whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

// Drops libjpeg's warning and trace messages, which the default handler writes to stderr.
void onJpegMessage(j_common_ptr) {}

// The buffer lives in the caller's frame, so that it stays well defined across the error jump;
// the caller frees it in every case.
bool compressRgb(const QImage& rgb, jpeg_compress_struct* cinfo, ErrorManager* err, unsigned char** out,
                 unsigned long* outSize)
{
    cinfo->err = jpeg_std_error(&err->base);
    err->base.error_exit = onJpegError;
    err->base.output_message = onJpegMessage;
    // setjmp returns nonzero when onJpegError jumps back here; the compressor is destroyed and
    // false returned.
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, out, outSize);
    cinfo->image_width = JDIMENSION(rgb.width());
    cinfo->image_height = JDIMENSION(rgb.height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // Format_RGB888 rows hold 3 bytes per pixel, matching input_components. libjpeg only reads
        // the row, so the const_cast just fits its signature.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    QByteArray result;
    if (compressRgb(rgb, &cinfo, &err, &out, &outSize) && out)
        result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return result;
}

} // namespace editor
