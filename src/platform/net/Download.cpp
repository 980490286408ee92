#include "Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr long kPollMs = 50;

struct Transfer {
    CURL* easy = nullptr;
    QSaveFile* out = nullptr;
    const DownloadProgress* callbacks = nullptr;
    qint64 maxBytes = 0;
    qint64 received = 0;
    bool refusedStatus = false;
    bool writeFailed = false;
    bool tooLarge = false;
};

bool isSuccess(long status) { return status >= 200 && status < 300; }

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status)) {
        t->refusedStatus = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (t->received + qint64(n) > t->maxBytes) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (t->out->write(data, qint64(n)) != qint64(n)) {
        t->writeFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += qint64(n);
    if (t->callbacks->progress) {
        curl_off_t total = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        t->callbacks->progress(t->received, total > 0 ? qint64(total) : 0);
    }
    return n;
}

struct EasyFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiFree {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

DownloadResult downloadFile(const QString& url, const QString& folder, const QString& fileName,
                            const DownloadProgress& callbacks, const DownloadOptions& options)
{
    DownloadResult result;
    if (fileName.isEmpty() || fileName.contains(u'/')) {
        result.error = QStringLiteral("no target file name");
        return result;
    }
    if (folder.isEmpty() || !QDir(folder).exists()) {
        result.error = QStringLiteral("the target folder does not exist");
        return result;
    }
    QSaveFile out(QDir(folder).filePath(fileName));
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = out.errorString();
        return result;
    }

    globalInit();
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!easy || !multi) {
        out.cancelWriting();
        result.error = QStringLiteral("libcurl could not start");
        return result;
    }
    curl_slist* raw = nullptr;
    raw = curl_slist_append(raw, "Cache-Control: no-cache");
    raw = curl_slist_append(raw, "Pragma: no-cache");
    std::unique_ptr<curl_slist, SlistFree> headers(raw);

    if (callbacks.cancelled && callbacks.cancelled()) {
        result.cancelled = true;
        result.error = QStringLiteral("the transfer was cancelled");
        return result;
    }
    Transfer t;
    t.easy = easy.get();
    t.out = &out;
    t.callbacks = &callbacks;
    t.maxBytes = options.maxBytes;

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

    // The allowance grows with the length the server announced, or with what it sent when it announced none.
    const auto allowanceMs = [&]() -> qint64 {
        if (options.minBytesPerSecond <= 0)
            return options.deadlineMs;
        curl_off_t announced = -1;
        curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        const qint64 length = qMin(qMax(qint64(announced), t.received), options.maxBytes);
        return options.deadlineMs + length * 1000 / options.minBytesPerSecond;
    };
    QElapsedTimer clock;
    clock.start();
    curl_multi_add_handle(multi.get(), e);
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (!running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, int(kPollMs), nullptr);
        if (callbacks.pump)
            callbacks.pump();
        if (callbacks.cancelled && callbacks.cancelled()) {
            result.cancelled = true;
            break;
        }
        if (clock.elapsed() > allowanceMs()) {
            result.timedOut = true;
            break;
        }
    }
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e)
            code = msg->data.result;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    curl_multi_remove_handle(multi.get(), e);

    result.curlCode = int(code);
    result.bytes = t.received;
    if (result.cancelled || result.timedOut) {
        out.cancelWriting();
        result.error = result.cancelled ? QStringLiteral("the transfer was cancelled")
                                        : QStringLiteral("the transfer took longer than %1 s").arg(clock.elapsed() / 1000);
        return result;
    }
    if (code == CURLE_OK && isSuccess(result.httpStatus)) {
        if (out.commit()) {
            result.arrived = true;
            return result;
        }
        result.error = out.errorString();
        return result;
    }
    out.cancelWriting();
    if (t.refusedStatus || (code == CURLE_OK && !isSuccess(result.httpStatus)))
        result.error = QStringLiteral("the server answered with status %1").arg(result.httpStatus);
    else if (t.tooLarge)
        result.error = QStringLiteral("the file is larger than %1 bytes").arg(options.maxBytes);
    else if (t.writeFailed)
        result.error = out.errorString();
    else
        result.error = QString::fromUtf8(curl_easy_strerror(code));
    return result;
}

} // namespace platform
