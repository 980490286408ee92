/*
 * Shared steps of every form. Each download takes its size limit and deadlines from its transfer
 * kind and reports progress and cancellation through the view and the cancel check. Notices go out
 * as copy data, and pause runs short event loops so that the window keeps handling events while it
 * waits.
 */
#include "UpdaterSteps.h"

#include "UpdaterView.h"
#include "platform/ipc/WindowRegistry.h"
#include "platform/net/Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace updater {

bool UpdaterSteps::EnsureDirectory(const QString& path) const
{
    if (QFileInfo(path).isDir())
        return true;
    // mkdir makes one level only; an empty path fails instead of making anything.
    return !path.isEmpty() && QDir().mkdir(path);
}

QString UpdaterSteps::DownloadToFile(const QString& address, const QString& folder, const QString& fileName,
                                     Transfer kind) const
{
    m_view.pump();
    platform::DownloadProgress callbacks;
    // Progress always reports file index 0; the callbacks pump the view so the window stays live
    // during the transfer.
    callbacks.progress = [this](qint64 received, qint64 total) { WebCopy1CopyProgress(0, received, total); };
    callbacks.pump = [this] { m_view.pump(); };
    callbacks.cancelled = [this] { return cancelled(); };
    const UpdaterTimings& t = m_context.timings;
    platform::DownloadOptions options;
    options.stallSeconds = t.downloadStallSeconds;
    switch (kind) {
    case Transfer::Text:
        options.maxBytes = kTextDownloadLimit;
        options.deadlineMs = t.textDeadlineMs;
        break;
    case Transfer::Signature:
        options.maxBytes = kSignatureDownloadLimit;
        options.deadlineMs = t.signatureDeadlineMs;
        break;
    case Transfer::File:
        options.maxBytes = kPackageDownloadLimit;
        options.deadlineMs = t.fileDeadlineMs;
        // Only file transfers get a minimum rate; text and signature transfers rely on their small
        // caps and their deadlines.
        options.minBytesPerSecond = t.fileMinBytesPerSecond;
        options.rateWindowMs = t.fileRateWindowMs;
        break;
    }
    return platform::downloadFile(address, folder, fileName, callbacks, options).error;
}

void UpdaterSteps::WebCopy1CopyProgress(int, qint64 received, qint64 total) const
{
    m_view.pump();
    m_view.setDownloadProgress(received, total);
}

void UpdaterSteps::SendNotice(const QString& windowClass, const QByteArray& text) const
{
    if (windowClass.isEmpty() || !platform::findWindow(windowClass))
        return;
    // The appended zero byte ends the text for the receiver.
    platform::sendCopyData(windowClass, kNoticeTag, text + '\0', platform::kMessageTimeoutMs);
}

void UpdaterSteps::pause(int ms) const
{
    // Zero or a negative value still pumps once, so every call lets pending events through.
    if (ms <= 0) {
        m_view.pump();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QEventLoop loop;
        // Each loop lasts at most 20 ms: with 50 ms left it waits 20, 20, then 10, rereading the
        // clock each time.
        QTimer::singleShot(int(qMin<qint64>(ms - clock.elapsed(), 20)), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool removeFile(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return true;
    return f.remove();
}

} // namespace updater
