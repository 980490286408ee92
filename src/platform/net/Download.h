#pragma once
// Downloads one URL into one file with libcurl, on the calling thread. The transfer runs in small steps
// between which the caller's pump runs, so a GUI stays responsive. The body goes to a temporary file in the
// target folder that is renamed over the target only when the whole transfer arrived with a 2xx status;
// anything else leaves the target as it was. Only http and https are spoken, also after redirects.
// Every transfer has an overall deadline (a base allowance, plus, with a minimum rate, the time the bytes
// that arrived take at that rate), ends when it stalls, and, with a minimum rate, ends when its average rate
// over the last window stays below it after a first window: a server that trickles, whatever length it
// announces, cannot hold a transfer open for long.
#include <QString>
#include <functional>

namespace platform {

struct DownloadOptions {
    QString userAgent = QStringLiteral("WebCopy");
    long connectTimeoutSeconds = 30;
    long stallSeconds = 60;              // abort when under 1 byte/s for this long
    qint64 deadlineMs = 120000;          // overall allowance of a transfer, whatever its length
    qint64 minBytesPerSecond = 0;        // when > 0: the pace a transfer must keep, and the allowance grows
                                         // by the bytes received / this rate
    qint64 rateWindowMs = 30000;         // the window over which the pace is measured
    qint64 maxBytes = qint64(1) << 30;   // bodies larger than this are refused
    long maxRedirects = 5;
};

struct DownloadProgress {
    // After each block: bytes received so far and the announced length (0 when none was announced).
    std::function<void(qint64 received, qint64 total)> progress;
    // Runs between transfer steps (at least every 50 ms), e.g. to let a window handle its messages.
    std::function<void()> pump;
    // Asked between transfer steps; true ends the transfer at once (the target stays as it was).
    std::function<bool()> cancelled;
};

struct DownloadResult {
    bool arrived = false; // the target file now holds the whole body
    long httpStatus = 0;  // final status after redirects, 0 when none was received
    int curlCode = 0;     // CURLcode of the transfer
    qint64 bytes = 0;     // body bytes received
    bool timedOut = false;  // ended by its deadline or for falling below its pace
    bool cancelled = false; // ended because the caller asked
    QString error;        // why it did not arrive; empty when it did
};

// Fetches url anew (no cache) into folder/fileName. An empty fileName or a missing folder writes nothing.
DownloadResult downloadFile(const QString& url, const QString& folder, const QString& fileName,
                            const DownloadProgress& callbacks = {}, const DownloadOptions& options = {});

} // namespace platform
