#pragma once
// The updater's only window: the banner, the page of the version file (or the release notes), the
// download and extraction bars and a hidden close button. Creating it runs FormCreate; Timer1's first
// tick runs the install-and-launch form or the update check. Closing it, by any means, ends the program
// (the signal ended); a close during a running step takes effect when the step has returned.
//
// Declared outside any namespace so that the class name is exactly "TOrvaneSoftUp".
#include "UpdaterContext.h"
#include "UpdaterView.h"

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineView;

namespace platform {
class WindowEndpoint;
}
namespace updater {
class UpdaterController;
}

class TOrvaneSoftUp final : public QWidget, public updater::UpdaterView {
    Q_OBJECT
public:
    explicit TOrvaneSoftUp(updater::UpdaterContext context, QWidget* parent = nullptr);
    ~TOrvaneSoftUp() override;

    updater::UpdaterController& controller() { return *m_controller; }

    QLabel* Image1 = nullptr;
    QWebEngineView* WebBrowser1 = nullptr; // made when the window is first shown
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QPushButton* ButtonColse = nullptr;

    void ButtonColseClick();

    // updater::UpdaterView
    void showWindow() override;
    bool windowShown() const override;
    void setCaption(const QString& text) override;
    QString applicationTitle() const override { return m_title; }
    void setCloseCaption(const QString& text) override;
    void setDownloadProgress(qint64 received, qint64 total) override;
    void fillDownloadBar() override;
    void resetDownloadBar() override;
    void setExtractProgress(int percent) override;
    void showPage(const QUrl& address) override;
    void showReleaseNotes(const QString& file) override;
    void waitForPage(int timeoutMs) override;
    void errorBox(const QString& title, const QString& message) override;
    void beep() override;
    void pump() override;
    void setBusyCursor(bool busy) override;
    void closeWindow() override;

signals:
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    void ensureBrowser();
    void Image1MouseDown(QMouseEvent* event);

    std::unique_ptr<updater::UpdaterController> m_controller;
    platform::WindowEndpoint* m_endpoint = nullptr;
    QString m_title = updater::kDefaultTitle;
    bool m_closing = false;
    bool m_pageLoading = false;
};
