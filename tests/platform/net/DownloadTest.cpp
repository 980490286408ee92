/*
 * Tests downloadFile against a local test HTTP server whose routes the fixture sets up. A download
 * must either put the whole body under the target name or leave the folder as it was, with no
 * temporary file left behind. Each test passes a URL, a folder and a file name, and optionally
 * DownloadProgress callbacks (progress, pump, cancelled) and DownloadOptions limits (deadline,
 * minimum rate, rate window, stall time, size cap). It then checks the result's arrived,
 * cancelled, timedOut, httpStatus, bytes and error fields. The last test drives TransferPace
 * directly with hand-written samples of time and bytes.
 */
#include "platform/net/Download.h"
#include "platform/net/TransferPace.h"
#include "updater_support/PackageFixture.h"
#include "updater_support/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::downloadFile;
using qytest::HttpRoute;

namespace {

// Returns the file's bytes, or a marker text when the file cannot be opened. The marker differs
// from every expected content here, including the empty body of the 204 test, so a missing target
// fails the comparison instead of matching.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lists the local server in NO_PROXY so a proxy set in the environment is not used for
        // requests to it.
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        // The body is 200000 bytes of 'x' with a letter every 997 bytes, so a shifted, cut or
        // repeated body does not compare equal. For example, byte 997 becomes 'a' + 997 % 26 = 'a'
        // + 9 = 'j'.
        body = QByteArray(200000, 'x');
        for (int i = 0; i < body.size(); i += 997)
            body[i] = char('a' + i % 26);
        server.setRoute("/ok", HttpRoute::ok(body));
        server.setRoute("/missing", HttpRoute::withStatus(404, "gone"));
        server.setRoute("/error", HttpRoute::withStatus(500, "broken"));
        server.setRoute("/empty", HttpRoute::withStatus(204));
        // /moved redirects to /ok, and /moved-twice redirects with 301 to /moved, so two hops end
        // on the real body.
        server.setRoute("/moved", HttpRoute::redirect(server.url("/ok")));
        server.setRoute("/moved-twice", HttpRoute::redirect(server.url("/moved"), 301));
        // A redirect that leaves HTTP for a file: address; the failure test expects it to be
        // refused.
        server.setRoute("/to-file", HttpRoute::redirect("file:///etc/passwd"));
        // A response whose body is broken off before its end.
        server.setRoute("/broken", HttpRoute::breakOff(body));
        // Going by the comments of later tests (3 bytes every 50 ms is 60 bytes/s), this sends
        // 500-byte pieces every 40 ms: 4000 bytes in 8 pieces, roughly 320 ms.
        server.setRoute("/slow", HttpRoute::slow(body.left(4000), 500, 40));
        // Each test gets a fresh temporary folder, so the target does not exist until a test
        // writes it.
        target = dir.filePath("target.bin");
    }
    // Files left in the folder besides the target (a temporary name must never stay behind).
    QStringList strays() const
    {
        // Hidden entries are listed too, so a leftover whose name starts with a dot is still
        // found.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("target.bin");
        return names;
    }

    qytest::TestHttpServer server;
    QTemporaryDir dir;
    QString target;
    QByteArray body;
};

// A plain 200 download: whole body, status 200, no stray files, and the request headers the server
// recorded.
TEST_F(DownloadTest, ArrivesWholeWithTheAgentAndWithoutCache)
{
    const auto r = downloadFile(server.url("/ok"), dir.path(), "target.bin");
    EXPECT_TRUE(r.arrived) << r.error.toStdString();
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(fileBytes(target), body);
    EXPECT_TRUE(strays().isEmpty());
    // The first recorded request. Header names are looked up in lower case, as the test server
    // stores them.
    const auto req = server.requests().value(0);
    EXPECT_EQ(req.headers.value("user-agent"), "WebCopy");
    EXPECT_EQ(req.headers.value("cache-control"), "no-cache");
    EXPECT_EQ(req.headers.value("pragma"), "no-cache");
}

TEST_F(DownloadTest, FollowsRedirectsToTheFinalBody)
{
    const auto r = downloadFile(server.url("/moved-twice"), dir.path(), "target.bin");
    EXPECT_TRUE(r.arrived);
    EXPECT_EQ(fileBytes(target), body);
    // hits counts requests per path. Exactly one request to /ok shows the chain of redirects ended
    // on the body and did not fetch it twice.
    EXPECT_EQ(server.hits("/ok"), 1);
}

TEST_F(DownloadTest, FailuresLeaveAnExistingTargetAsItWas)
{
    struct Case {
        const char* what;
        QString url;
    } cases[] = {
        {"404", server.url("/missing")},
        {"500", server.url("/error")},
        {"broken-off body", server.url("/broken")},
        {"redirect to file:", server.url("/to-file")},
        {"not http", QStringLiteral("file:///etc/hostname")},
        {"ftp", QStringLiteral("ftp://127.0.0.1:%1/x").arg(server.port())},
        {"empty address", QString()},
        {"nobody listening", QStringLiteral("http://127.0.0.1:1/x")},
    };
    // Every case covers a different kind of failure: HTTP error status, broken body, redirect to a
    // file, scheme other than HTTP, empty address, or a refused connection on port 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("old");
        }
        // The target is rewritten to "old" just before this call, so each case starts from a known
        // existing file that must survive the failure.
        const auto r = downloadFile(c.url, dir.path(), "target.bin");
        EXPECT_FALSE(r.arrived);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(fileBytes(target), "old");
        EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
    }
    // A base allowance shorter than the transfer is enough while the bytes keep arriving at the minimum rate:
    // 4000 bytes in about 1.6 s against 1 s plus 1 ms per byte that arrived.
    server.setRoute("/slower", HttpRoute::slow(body.left(4000), 100, 40));
    platform::DownloadOptions opt;
    opt.deadlineMs = 1000;
    // At 1000 bytes/s, each arrived byte adds 1 ms to the 1000 ms allowance, so after 4000 bytes
    // it is 5000 ms. The body arrives at 100 bytes per 40 ms, which is 2500 bytes/s, well above
    // the minimum rate.
    opt.minBytesPerSecond = 1000;
    EXPECT_TRUE(downloadFile(server.url("/slower"), dir.path(), "target.bin", {}, opt).arrived);
}

TEST_F(DownloadTest, BrokenOffBodyNeverLeavesAPartialFile)
{
    const auto r = downloadFile(server.url("/broken"), dir.path(), "target.bin");
    EXPECT_FALSE(r.arrived);
    // The target did not exist before, so its absence shows no partial body was moved into place.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(strays().isEmpty());
}

TEST_F(DownloadTest, NoContentGivesAnEmptyFile)
{
    // A 204 response with no body counts as arrived and produces an empty file, not a missing one.
    const auto r = downloadFile(server.url("/empty"), dir.path(), "target.bin");
    EXPECT_TRUE(r.arrived);
    EXPECT_EQ(fileBytes(target), QByteArray());
}

TEST_F(DownloadTest, MissingFolderOrNameWritesNothingAndMakesNoFolder)
{
    // The folder "nope" is never created; the download must neither make it nor write anywhere
    // else.
    const QString folder = dir.filePath("nope");
    EXPECT_FALSE(downloadFile(server.url("/ok"), folder, "target.bin").arrived);
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_FALSE(downloadFile(server.url("/ok"), dir.path(), QString()).arrived);
    // No hits on /ok shows that a missing folder or an empty name is refused before any request is
    // sent.
    EXPECT_EQ(server.hits("/ok"), 0);
}

TEST_F(DownloadTest, ReportsProgressAndPumpsWhileASlowBodyArrives)
{
    QList<QPair<qint64, qint64>> progress;
    int pumps = 0;
    platform::DownloadProgress cb;
    cb.progress = [&](qint64 got, qint64 total) { progress.append({got, total}); };
    cb.pump = [&] { ++pumps; };
    // /slow delivers its 4000 bytes in several pieces, so progress is reported more than once and
    // pump runs while waiting.
    const auto r = downloadFile(server.url("/slow"), dir.path(), "target.bin", cb);
    ASSERT_TRUE(r.arrived);
    EXPECT_EQ(fileBytes(target), body.left(4000));
    ASSERT_GE(progress.size(), 2);
    EXPECT_GT(pumps, 2);
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
    // The final report has both the received count and the total at 4000, the whole body.
    EXPECT_EQ(progress.last().first, 4000);
    EXPECT_EQ(progress.last().second, 4000);
}

TEST_F(DownloadTest, StalledTransferIsAbandoned)
{
    // 10 bytes every 4000 ms: the gap between pieces is longer than the 1 s stall limit set below.
    server.setRoute("/stall", HttpRoute::slow(QByteArray(100, 's'), 10, 4000));
    platform::DownloadOptions opt;
    opt.stallSeconds = 1;
    const auto r = downloadFile(server.url("/stall"), dir.path(), "target.bin", {}, opt);
    EXPECT_FALSE(r.arrived);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(DownloadTest, BodyOverTheLimitIsRefused)
{
    platform::DownloadOptions opt;
    // A 1000-byte cap against a 200000-byte body.
    opt.maxBytes = 1000;
    const auto r = downloadFile(server.url("/ok"), dir.path(), "target.bin", {}, opt);
    EXPECT_FALSE(r.arrived);
    EXPECT_FALSE(QFile::exists(target));
    // The same body sent without an announced length, so the cap has to be enforced on the bytes
    // as they arrive rather than on a header.
    server.setRoute("/chunky", [&] {
        auto route = HttpRoute::ok(body);
        route.announceLength = false;
        return route;
    }());
    EXPECT_FALSE(downloadFile(server.url("/chunky"), dir.path(), "target.bin", {}, opt).arrived);
    EXPECT_FALSE(QFile::exists(target));
}

// A server that trickles faster than the stall limit is ended by the transfer's deadline, which grows with the
// bytes that arrived at the minimum rate; the target stays as it was and no temporary file is left.
TEST_F(DownloadTest, TricklingTransferEndsAtItsDeadline)
{
    qytest::writeAll(target, "old");
    // 3 bytes every 100 ms is 30 bytes/s; the 3000 bytes would need about 100 s, far longer than
    // either deadline below.
    server.setRoute("/trickle", HttpRoute::slow(QByteArray(3000, 't'), 3, 100));
    struct Case {
        const char* what;
        qint64 deadlineMs;
        qint64 minRate;
    } cases[] = {
        {"fixed deadline", 800, 0},
        {"arrived bytes at the minimum rate", 300, 6000}, // 300 ms + what arrived at 6000 bytes/s
    };
    // With a 6000 bytes/s minimum rate, each arrived byte adds only about 0.17 ms. About 9 bytes
    // arrive in the first 300 ms, so the deadline stays near 300 ms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DownloadOptions opt;
        opt.deadlineMs = c.deadlineMs;
        opt.minBytesPerSecond = c.minRate;
        const auto r = downloadFile(server.url("/trickle"), dir.path(), "target.bin", {}, opt);
        EXPECT_FALSE(r.arrived);
        EXPECT_TRUE(r.timedOut);
        // bytes counts what arrived; fewer than 3000 shows the transfer ended before the body was
        // complete.
        EXPECT_LT(r.bytes, 3000);
        EXPECT_EQ(fileBytes(target), "old");
        EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
    }
}

TEST_F(DownloadTest, CancelEndsTheTransferAtOnceAndStartsNone)
{
    qytest::writeAll(target, "old");
    server.setRoute("/trickle", HttpRoute::slow(QByteArray(3000, 't'), 3, 100));
    int pumps = 0;
    platform::DownloadProgress cb;
    cb.pump = [&] { ++pumps; };
    // cancelled turns true once pump has run three times.
    cb.cancelled = [&] { return pumps >= 3; };
    const auto r = downloadFile(server.url("/trickle"), dir.path(), "target.bin", cb);
    EXPECT_FALSE(r.arrived);
    EXPECT_TRUE(r.cancelled);
    // Exactly three pumps shows the transfer stopped at the first poll that saw the cancellation,
    // without pumping again.
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(fileBytes(target), "old");
    EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
    // Asked before it starts: no request at all.
    const int before = server.hits("/ok");
    // A cancellation already true on entry must return cancelled without sending any request; the
    // hit count for /ok stays unchanged.
    cb.cancelled = [] { return true; };
    EXPECT_TRUE(downloadFile(server.url("/ok"), dir.path(), "target.bin", cb).cancelled);
    EXPECT_EQ(server.hits("/ok"), before);
}

// Only bytes that arrived count: a server that announces a huge length and trickles is ended once its rate
// over the last window stays below the minimum, long before the length at that rate would have run out.
TEST_F(DownloadTest, TransferBelowItsPaceIsEndedAfterTheFirstWindow)
{
    qytest::writeAll(target, "old");
    server.setRoute("/huge", HttpRoute::slow(QByteArray(1 << 20, 'h'), 3, 50)); // announces 1 MiB, sends 60 bytes/s
    platform::DownloadOptions opt;
    // With a 60 s deadline, only the pace check can end the transfer within the 10 s bound below.
    // At 60 bytes/s, a 400 ms window holds about 24 bytes, against the 400 that 1000 bytes/s would
    // need.
    opt.deadlineMs = 60000;
    opt.minBytesPerSecond = 1000;
    opt.rateWindowMs = 400;
    QElapsedTimer clock;
    clock.start();
    const auto r = downloadFile(server.url("/huge"), dir.path(), "target.bin", {}, opt);
    EXPECT_FALSE(r.arrived);
    EXPECT_TRUE(r.timedOut);
    EXPECT_LT(clock.elapsed(), 10000);
    // The error must carry the slow-transfer message rather than a generic timeout text.
    EXPECT_TRUE(r.error.contains(QStringLiteral("传输过慢"))) << r.error.toStdString();
    EXPECT_EQ(fileBytes(target), "old");
    EXPECT_TRUE(strays().isEmpty()) << strays().join(",").toStdString();
    // A transfer that keeps the pace is not ended by it.
    opt.minBytesPerSecond = 10;
    opt.deadlineMs = 100;
    EXPECT_TRUE(downloadFile(server.url("/slow"), dir.path(), "target.bin", {}, opt).arrived);
}

// The pace: the bytes of the last window against the minimum rate, from the end of the first window on.
TEST(TransferPace, MeasuresTheLastWindowOnly)
{
    struct Case {
        const char* what;
        // Each sample is a time in ms and the total bytes received by then, recorded in increasing
        // order of time.
        QList<QPair<qint64, qint64>> samples; // time (ms), bytes received so far
        qint64 now;
        qint64 received;
        bool tooSlow;
    } cases[] = {
        {"first window not over", {{500, 0}}, 999, 0, false},
        {"nothing in the first window", {{500, 0}}, 1000, 0, true},
        {"just the rate", {{500, 50}}, 1000, 100, false},
        {"under the rate", {{500, 50}}, 1000, 99, true},
        {"fast start, then a trickle", {{500, 10000}, {1000, 10000}, {1500, 10010}}, 2000, 10020, true},
        {"a trickle, then fast", {{500, 1}, {1000, 2}, {1500, 60}}, 2000, 110, false},
        {"only the bytes that arrived count", {{1000, 0}}, 2000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For 100 bytes/s over 1000 ms: from 1000 ms on, the bytes gained since the sample one
        // window earlier must reach 100. At 2000 ms, 10020 − 10000 = 20 is too slow, while 110 − 2
        // = 108 is enough.
        platform::TransferPace pace(100, 1000); // 100 bytes/s over 1 s
        for (const auto& [ms, bytes] : c.samples)
            pace.record(ms, bytes);
        // The current reading is recorded before tooSlow is asked, in every case, so the check
        // compares it with the sample a window back.
        pace.record(c.now, c.received);
        EXPECT_EQ(pace.tooSlow(c.now, c.received), c.tooSlow);
    }
    // A minimum rate of 0 turns the pace check off, however long nothing arrives.
    EXPECT_FALSE(platform::TransferPace(0, 1000).tooSlow(5000, 0)); // no rate: no pace
}

} // namespace
