#pragma once
// An UpdaterView that records what the steps ask of the window, so they run without a display.
#include "updater/UpdaterView.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace updatertest {

class RecordingView : public updater::UpdaterView {
public:
    QStringList events;
    bool shown = false;
    QString caption;
    QString title = QStringLiteral("OrvaneSoftUp");
    QString closeCaption;
    qint64 downloadMax = 100, downloadPos = 0;
    int extractPos = 0;
    QStringList errors;           // the messages of the error boxes
    QString notesShownContent;    // what the release-notes file held when it was shown ("<none>": missing)
    bool endedFlag = false;

    void showWindow() override { shown = true; events << "show"; }
    bool windowShown() const override { return shown; }
    void setCaption(const QString& text) override { caption = text; title = text; events << "caption:" + text; }
    QString applicationTitle() const override { return title; }
    void setCloseCaption(const QString& text) override { closeCaption = text; }
    void setDownloadProgress(qint64 received, qint64 total) override { downloadPos = received; downloadMax = total; }
    void fillDownloadBar() override { downloadPos = downloadMax; events << "download-full"; }
    void resetDownloadBar() override { downloadPos = 0; }
    void setExtractProgress(int percent) override { extractPos = percent; }
    void showPage(const QUrl& address) override { events << "page:" + address.toString(); }
    void showReleaseNotes(const QString& file) override
    {
        QFile f(file);
        notesShownContent = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
        events << "notes";
    }
    void waitForPage(int) override {}
    void errorBox(const QString& t, const QString& message) override
    {
        errors << message;
        events << "error:" + t + "|" + message;
    }
    void beep() override { events << "beep"; }
    void pump() override { QCoreApplication::processEvents(); }
    void setBusyCursor(bool busy) override
    {
        if (busy)
            events << "busy"; // around the launch of the note-book
    }
    void closeWindow() override
    {
        endedFlag = true;
        events << "end";
    }
};

} // namespace updatertest
