#pragma once
// JPEG pictures decoded with libjpeg (the window's banner).
#include <QByteArray>
#include <QImage>

namespace updater {

// The picture, or a null image when the bytes are no JPEG picture libjpeg can read.
QImage decodeJpeg(const QByteArray& bytes);

} // namespace updater
