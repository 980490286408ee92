#pragma once
// What the updater's steps need of its window. The window TOrvaneSoftUp implements it with widgets;
// tests use a recording implementation, so the steps run without a display.
#include <QString>
#include <QUrl>

namespace updater {

class UpdaterView {
public:
    virtual ~UpdaterView() = default;

    virtual void showWindow() = 0;          // make the window visible and put it on top again
    virtual bool windowShown() const = 0;
    virtual void setCaption(const QString& text) = 0;      // the window's caption and the application's title
    virtual QString applicationTitle() const = 0;          // the title of error boxes
    virtual void setCloseCaption(const QString& text) = 0; // ButtonColse

    virtual void setDownloadProgress(qint64 received, qint64 total) = 0; // ProgressBar1: position and maximum
    virtual void fillDownloadBar() = 0;                                  // ProgressBar1 at its maximum
    virtual void resetDownloadBar() = 0;                                 // ProgressBar1 at 0
    virtual void setExtractProgress(int percent) = 0;                    // ProgressBar2 (0..100)

    virtual void showPage(const QUrl& address) = 0;          // the browser view; http and https only
    virtual void showReleaseNotes(const QString& file) = 0;  // a local text file, shown as plain text
    virtual void waitForPage(int timeoutMs) = 0;             // until the page asked for has loaded, bounded

    virtual void errorBox(const QString& title, const QString& message) = 0;
    virtual void beep() = 0;
    virtual void pump() = 0;                    // let the window handle pending messages once
    virtual void setBusyCursor(bool busy) = 0;  // the hourglass over the updater's windows
    virtual void closeWindow() = 0;             // ends the program
};

} // namespace updater
