#pragma once
// JPEG encoding with libjpeg at the encoder's default settings (no quality or other option set).
#include <QByteArray>

class QImage;

namespace editor {

// The JPEG file bytes of an image; empty when the image is null or the encoder fails.
QByteArray encodeJpeg(const QImage& image);

} // namespace editor
