/*
 * Runs one libcurl easy transfer through a multi handle, in a polling loop on the caller's thread,
 * and streams the body through onBody into a QSaveFile that is committed only on a complete 2xx
 * transfer. The Transfer record links the loop and the write callback. The callback counts the
 * bytes written and records why it refused data; the loop reads the count for its pace and
 * deadline checks and, at the end, reads the reasons to pick the error text. Each turn performs,
 * polls, pumps, checks for cancellation and then tests the pace and the growing allowance. After
 * the loop, the final CURLcode comes from the multi handle's messages.
 */
#include "Download.h"

#include "TransferPace.h"
#include "platform/core/FileErrorText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// This bound on each poll sets the longest gap between pump calls when the socket is quiet.
constexpr long kPollMs = 50;

struct Transfer {
    CURL* easy = nullptr;
    QSaveFile* out = nullptr;
    const DownloadProgress* callbacks = nullptr;
    qint64 maxBytes = 0;
    qint64 received = 0;
    bool refusedStatus = false;
    int writeErrno = 0; // the system's reason when the target could not be written
    bool tooLarge = false;
};

// Why a transfer failed, as the user reads it.
QString transferFailure(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("不支持该地址的协议");
    case CURLE_URL_MALFORMAT: return QStringLiteral("地址的格式不对");
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("无法解析代理服务器的名称");
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("无法解析服务器的名称");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("无法连接到服务器");
    case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("服务器的回答无法理解");
    case CURLE_PARTIAL_FILE: return QStringLiteral("传输中断，文件不完整");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("连接超时或传输停滞");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("重定向次数过多");
    case CURLE_GOT_NOTHING: return QStringLiteral("服务器没有返回任何数据");
    case CURLE_SEND_ERROR: return QStringLiteral("发送数据失败");
    case CURLE_RECV_ERROR: return QStringLiteral("接收数据失败，连接已断开");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("无法建立安全连接");
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("无法验证服务器的证书");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("文件过大");
    default: break;
    }
    return QStringLiteral("传输失败：%1").arg(QString::fromUtf8(curl_easy_strerror(code)));
}

bool isSuccess(long status) { return status >= 200 && status < 300; }

// As the write callback, it checks the status on every block, so the body of a non-2xx reply is
// never written. Returning CURL_WRITEFUNC_ERROR makes libcurl abort the transfer.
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
    // This catches bodies that announce no length or a false one. For example, with maxBytes 1000,
    // received 900 and a 200-byte block, 1100 exceeds the limit, so the block is refused and
    // nothing of it is written.
    if (t->received + qint64(n) > t->maxBytes) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (t->out->write(data, qint64(n)) != qint64(n)) {
        // Because the file is unbuffered, errno still holds the reason from the failed write; EIO
        // stands in when errno is unset.
        t->writeErrno = errno ? errno : EIO;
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
    // curl_global_init must run once before any easy handle is made, and it is not thread-safe, so
    // the call goes through call_once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

DownloadResult downloadFile(const QString& url, const QString& folder, const QString& fileName,
                            const DownloadProgress& callbacks, const DownloadOptions& options)
{
    DownloadResult result;
    if (fileName.isEmpty() || fileName.contains(u'/')) {
        result.error = QStringLiteral("没有目标文件名");
        return result;
    }
    if (folder.isEmpty() || !QDir(folder).exists()) {
        result.error = QStringLiteral("目标文件夹不存在");
        return result;
    }
    // Unbuffered, so that a write that fails says why at once.
    QSaveFile out(QDir(folder).filePath(fileName));
    // errno is reset so that a stale value is not reported as the reason for a failed open.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = errno ? systemReason(errno) : out.errorString();
        return result;
    }

    globalInit();
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!easy || !multi) {
        out.cancelWriting();
        result.error = QStringLiteral("无法开始传输");
        return result;
    }
    curl_slist* raw = nullptr;
    // These headers ask caches along the way not to serve a stored copy.
    raw = curl_slist_append(raw, "Cache-Control: no-cache");
    raw = curl_slist_append(raw, "Pragma: no-cache");
    // libcurl does not copy a header list, so it must outlive the transfer; the unique_ptr keeps
    // it alive until return.
    std::unique_ptr<curl_slist, SlistFree> headers(raw);

    // On an early return the QSaveFile is destroyed without a commit, which discards its temporary
    // file.
    if (callbacks.cancelled && callbacks.cancelled()) {
        result.cancelled = true;
        result.error = QStringLiteral("传输已取消");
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
    // Under 1 byte/s for stallSeconds, libcurl ends the transfer with CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    // An announced length above the limit is refused before any body arrives
    // (CURLE_FILESIZE_EXCEEDED).
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    // This stops libcurl from using signals for its timeouts, which matters in a multithreaded
    // program.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

    // Only bytes that arrived count: the overall allowance grows with them at the minimum rate, and a
    // transfer that falls below that rate over a whole window is ended.
    const auto allowanceMs = [&]() -> qint64 {
        if (options.minBytesPerSecond <= 0)
            return options.deadlineMs;
        // For example, with deadlineMs 120000, a rate of 1000 B/s and 50000 bytes received, the
        // allowance is 120000 + 50000 × 1000 / 1000 = 170000 ms.
        return options.deadlineMs + t.received * 1000 / options.minBytesPerSecond;
    };
    TransferPace pace(options.minBytesPerSecond, options.rateWindowMs);
    bool tooSlow = false;
    QElapsedTimer clock;
    clock.start();
    curl_multi_add_handle(multi.get(), e);
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        // Stopping right after perform spares a finished transfer one more poll.
        if (!running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, int(kPollMs), nullptr);
        if (callbacks.pump)
            callbacks.pump();
        if (callbacks.cancelled && callbacks.cancelled()) {
            result.cancelled = true;
            break;
        }
        const qint64 now = clock.elapsed();
        // The pace tracker is given the same clock reading and byte count that the checks below
        // use.
        pace.record(now, t.received);
        if (pace.tooSlow(now, t.received)) {
            result.timedOut = tooSlow = true;
            break;
        }
        if (now > allowanceMs()) {
            result.timedOut = true;
            break;
        }
    }
    // CURLE_FAILED_INIT remains when no DONE message arrived, as after a cancel, a timeout or a
    // multi error.
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e)
            code = msg->data.result;
    }
    // The status is read before the handle is removed; it stays 0 when no response came.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    curl_multi_remove_handle(multi.get(), e);

    result.curlCode = int(code);
    result.bytes = t.received;
    if (result.cancelled || result.timedOut) {
        out.cancelWriting();
        if (result.cancelled)
            result.error = QStringLiteral("传输已取消");
        else if (tooSlow)
            result.error = QStringLiteral("传输过慢：最近 %1 秒内平均每秒不到 %2 字节")
                               .arg(pace.windowMs() / 1000.0, 0, 'g', 3)
                               .arg(pace.minBytesPerSecond());
        else
            result.error = QStringLiteral("传输超过了限时 %1 秒").arg(QString::number(allowanceMs() / 1000.0, 'g', 4));
        return result;
    }
    if (code == CURLE_OK && isSuccess(result.httpStatus)) {
        errno = 0;
        if (out.commit()) {
            result.arrived = true;
            return result;
        }
        // A commit failure comes from the final flush or from renaming the temporary file over the
        // target.
        result.error = errno ? systemReason(errno) : out.errorString();
        return result;
    }
    out.cancelWriting();
    // A non-2xx reply with an empty body never reaches onBody, so code can be CURLE_OK while the
    // status is an error. The status is checked before the size and write reasons.
    if (t.refusedStatus || (code == CURLE_OK && !isSuccess(result.httpStatus)))
        result.error = QStringLiteral("服务器回答状态 %1").arg(result.httpStatus);
    else if (t.tooLarge)
        result.error = QStringLiteral("文件大于 %1 字节").arg(options.maxBytes);
    else if (t.writeErrno)
        result.error = systemReason(t.writeErrno);
    else
        result.error = transferFailure(code);
    return result;
}

} // namespace platform
