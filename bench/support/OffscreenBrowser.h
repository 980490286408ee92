#pragma once
// Benchmarks that run the browser engine: offscreen and without the sandbox (as root) unless the
// environment says otherwise. Call before the application object is made.
#include "platform/browser/NoteBrowser.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

namespace bench {

inline void useOffscreenBrowser()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

// Shows the browser on a blank page in design mode, with calls bound generously for big pages.
inline void startEditing(platform::NoteBrowser& browser)
{
    browser.resize(800, 600);
    browser.show();
    browser.setCallTimeout(std::chrono::seconds(60));
    if (!browser.navigateBlank() || !browser.setDesignMode(true))
        qFatal("The note browser did not start.");
}

} // namespace bench
