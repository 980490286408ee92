#pragma once
// Benchmarks that run the browser engine: offscreen and without the sandbox (as root) unless the
// environment says otherwise. Call before the application object is made.
#include <QByteArray>
#include <QtGlobal>

namespace bench {

inline void useOffscreenBrowser()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

} // namespace bench
