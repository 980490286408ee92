/*
 * Decodes a JPEG from memory with libjpeg. libjpeg's default error exit ends the process, so
 * onError jumps back into decodeInto instead, which destroys the decompressor and reports failure.
 * decodeJpeg turns any failure into a null QImage.
 */
#include "JpegImage.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace updater {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info)
{
    // err points at the first member of ErrorManager, so the cast reaches the jump buffer placed
    // right after it.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings and trace messages are discarded rather than printed.
void onMessage(j_common_ptr) {}

// Holds no object with a destructor of its own, so that libjpeg's error jump skips none.
bool decodeInto(const unsigned char* data, unsigned long size, QImage* out)
{
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    // setjmp returns 0 on the first pass and nonzero when onError jumps back; after the jump only
    // libjpeg's struct is cleaned up.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Asking for RGB output makes every row three bytes per pixel, matching Format_RGB888.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Anything not three components, empty, or over 16384 pixels on a side is refused before any
    // memory is allocated; a 20000 by 100 picture returns false here.
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0
        || info.output_width > 16384 || info.output_height > 16384) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into the image's own row buffer, one row at a time.
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& bytes)
{
    QImage image;
    // Empty input never reaches libjpeg.
    if (bytes.isEmpty()
        || !decodeInto(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()),
                       &image))
        return {};
    return image;
}

} // namespace updater
