// Windows found by class and their copy-data and close messages, within one process and between two.
#include "IpcFixture.h"

#include "platform/ipc/WindowMessage.h"
#include "platform/ipc/WindowRegistry.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// 12345 appears in decimal in the peer's log as "copydata 12345".
constexpr quint32 kNoticeTag = 12345;

class WindowRegistryTest : public ::testing::Test {
protected:
    ipctest::RuntimeFolder runtime;
};

// Bytes are read as unsigned, so bytes at or above 0x80 add positively. For example, "ab" gives 97
// + 98 = 195.
qint64 byteSum(const QByteArray& data)
{
    qint64 sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// The answer the peer gives to copy data.
qint64 peerAnswer(quint32 tag, const QByteArray& data) { return qint64(tag) * 100000 + byteSum(data); }

// A missing or unreadable log reads as empty, so a comparison fails instead of erroring.
QByteArray readLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window served by its own thread's event loop, as the note-book's GUI thread would serve it.
class ThreadWindow {
public:
    // The endpoint is created inside the anchor's thread, so it belongs to that thread and that
    // thread's loop serves its socket. BlockingQueuedConnection makes the constructor wait until
    // listen has returned. That makes listening() valid afterwards and lets the lambda capture the
    // arguments by reference.
    ThreadWindow(const QString& className, CopyDataHandler handler)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_window = new WindowEndpoint(className);
                m_window->setCopyDataHandler(std::move(handler));
                m_listening = m_window->listen();
            },
            Qt::BlockingQueuedConnection);
    }
    // The endpoint is deleted on its own thread before quit. A blocking call into a thread whose
    // loop has stopped would never return.
    ~ThreadWindow()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { delete m_window; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    QThread* thread() { return &m_thread; }

private:
    QThread m_thread;
    QObject m_anchor;
    WindowEndpoint* m_window = nullptr;
    bool m_listening = false;
};

} // namespace

TEST_F(WindowRegistryTest, NoWindowGivesNoAnswer)
{
    // With no window of that class, each query reports nothing: false, no value, false and no pid.
    EXPECT_FALSE(findWindow("TZI2020Main"));
    EXPECT_FALSE(sendCopyData("TZI2020Main", kNoticeTag, "#D1x").has_value());
    EXPECT_FALSE(sendCloseRequest("TZI2020Main"));
    EXPECT_FALSE(windowProcessId("TZI2020Main").has_value());
}

// The endpoint lives on the test's own thread, which is blocked inside each send. That is why the
// answer must come directly, not through the event loop.
TEST_F(WindowRegistryTest, WindowOfThisThreadIsAnsweredDirectly)
{
    auto window = std::make_unique<WindowEndpoint>("TZI2020Main");
    ASSERT_TRUE(window->listen());
    EXPECT_TRUE(findWindow("TZI2020Main"));
    EXPECT_TRUE(findWindow("tzi2020MAIN")); // letter case of class names does not count
    EXPECT_FALSE(findWindow("TZI2020Main2"));
    EXPECT_EQ(windowProcessId("TZI2020Main"), qint64(::getpid()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(windowSocketPath("TZI2020Main")).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u); // only this user may connect

    // Without a handler the answer is 0. With the handler it is tag plus size, 12345 + 3 = 12348.
    EXPECT_EQ(sendCopyData("TZI2020Main", kNoticeTag, "abc"), 0); // no handler yet
    window->setCopyDataHandler([](quint32 tag, const QByteArray& data) { return qint64(tag) + data.size(); });
    EXPECT_EQ(sendCopyData("TZI2020Main", kNoticeTag, "abc"), kNoticeTag + 3);

    int closes = 0;
    window->setCloseHandler([&] { ++closes; });
    EXPECT_TRUE(sendCloseRequest("TZI2020Main"));
    // spinUntil runs the event loop so that the queued close handler can fire.
    EXPECT_EQ(closes, 0); // runs from the event loop, after the sender has its answer
    EXPECT_TRUE(ipctest::spinUntil([&] { return closes == 1; }));

    // A second endpoint whose class differs only in letter case is refused while the first
    // listens.
    WindowEndpoint twin("tzi2020main");
    EXPECT_FALSE(twin.listen()); // one window per class

    const QString socketPath = windowSocketPath("TZI2020Main");
    EXPECT_TRUE(QFile::exists(socketPath));
    // Destroying the endpoint removes its socket file, and the class is no longer found.
    window.reset();
    EXPECT_FALSE(QFile::exists(socketPath));
    EXPECT_FALSE(findWindow("TZI2020Main"));
}

TEST_F(WindowRegistryTest, WindowOfAnotherThreadIsAnsweredOverItsSocket)
{
    // Atomic because the handler writes it on the window's thread while the test reads it here.
    std::atomic<QThread*> handledOn{nullptr};
    ThreadWindow window("TOrvaneSoftUp", [&](quint32 tag, const QByteArray& data) {
        handledOn = QThread::currentThread();
        return peerAnswer(tag, data);
    });
    ASSERT_TRUE(window.listening());

    // 3 MiB of varied bytes, each i*7 cut to a char, so the byte sum checks that the whole payload
    // arrived in order. The answer is 9 * 100000 plus that sum.
    QByteArray big(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    EXPECT_EQ(sendCopyData("TOrvaneSoftUp", 9, big), peerAnswer(9, big));
    EXPECT_EQ(handledOn.load(), window.thread());
    // Tag 0 with no data gives 0 * 100000 + 0 = 0.
    EXPECT_EQ(sendCopyData("TOrvaneSoftUp", 0, QByteArray()), 0);
    EXPECT_TRUE(sendCloseRequest("TOrvaneSoftUp")); // no close handler: answered, nothing else
}

TEST_F(WindowRegistryTest, DamagedInputIsDroppedAndTheWindowGoesOn)
{
    ThreadWindow window("TZI2020Main", [](quint32 tag, const QByteArray& data) { return peerAnswer(tag, data); });
    ASSERT_TRUE(window.listening());
    const QByteArray damaged[] = {
        QByteArray("GET / HTTP/1.1\r\n\r\n"),
        QByteArray::fromHex("515957310000000100000000ffffffff"), // claims 4 GiB
    };
    // Each damaged input goes through its own raw connection. The window must close it without
    // replying, either at once or within five seconds, and must still answer a proper request
    // afterwards.
    for (const QByteArray& bytes : damaged) {
        QLocalSocket raw;
        raw.connectToServer(windowSocketPath("TZI2020Main"));
        ASSERT_TRUE(raw.waitForConnected(5000));
        raw.write(bytes);
        raw.waitForBytesWritten(5000);
        EXPECT_TRUE(raw.state() == QLocalSocket::UnconnectedState || raw.waitForDisconnected(5000));
        EXPECT_EQ(raw.readAll(), QByteArray()); // no answer
    }
    EXPECT_EQ(sendCopyData("TZI2020Main", 1, "ok"), peerAnswer(1, "ok"));
}

// The window has a handler and listens, so a missing answer can only mean the oversized message
// was never delivered.
TEST_F(WindowRegistryTest, OversizedCopyDataIsNotSent)
{
    int calls = 0;
    WindowEndpoint window("TZI2020Main");
    window.setCopyDataHandler([&](quint32, const QByteArray&) { return qint64(++calls); });
    ASSERT_TRUE(window.listen());
    // One byte over kMaxData is refused, and the handler count stays 0.
    EXPECT_FALSE(sendCopyData("TZI2020Main", 1, QByteArray(WindowMessage::kMaxData + 1, 'x')).has_value());
    EXPECT_EQ(calls, 0);
}

TEST_F(WindowRegistryTest, WindowThatNeverAnswersTimesOut)
{
    // Listens, but its thread never runs the event loop while the sender waits: a hung window.
    QLocalServer hung;
    // A plain QLocalServer on the window's socket path is enough for findWindow. It never reads or
    // answers, so both sends give up after their 300 ms timeout.
    ASSERT_TRUE(hung.listen(windowSocketPath("TZI2020Main")));
    EXPECT_TRUE(findWindow("TZI2020Main"));
    EXPECT_FALSE(sendCopyData("TZI2020Main", kNoticeTag, "close", 300).has_value());
    EXPECT_FALSE(sendCloseRequest("TZI2020Main", 300));
}

TEST_F(WindowRegistryTest, CopyDataAndCloseBetweenTwoProcesses)
{
    const QString log = runtime.file("peer.log");
    // The peer logs each message to the runtime folder and prints "ready" once its window listens.
    auto peer = ipctest::startPeer({"window", "TZI2020Main", log}, runtime.path(), "ready");
    ASSERT_TRUE(peer->output().contains("ready")) << peer->output().toStdString();

    EXPECT_TRUE(findWindow("TZI2020Main"));
    EXPECT_EQ(windowProcessId("TZI2020Main"), peer->process().processId());
    // Eight bytes: seven characters and the terminating zero.
    const QByteArray notice("#D1ok\r\n", 8); // with its terminating zero
    // A lowercase class name reaches the peer's window.
    EXPECT_EQ(sendCopyData("tzi2020main", kNoticeTag, notice), peerAnswer(kNoticeTag, notice));
    EXPECT_EQ(sendCopyData("TZI2020Main", 0, QByteArray()), 0);

    WindowEndpoint mine("TZI2020Main");
    EXPECT_FALSE(mine.listen()); // the live peer keeps its socket

    // The close request makes the peer exit with code 0. Its log then shows the two copy-data
    // messages and the close in the order they were sent.
    EXPECT_TRUE(sendCloseRequest("TZI2020Main"));
    ASSERT_TRUE(peer->waitForExit(10000));
    EXPECT_EQ(peer->exitCode(), 0);
    EXPECT_EQ(readLog(log), "copydata 12345 2344316f6b0d0a00\ncopydata 0 \nclose\n");
    EXPECT_FALSE(findWindow("TZI2020Main"));
}

// The first request times out after 300 ms. The next request must get its own answer, not the late
// answer to the slow one.
TEST_F(WindowRegistryTest, BusyPeerTimesOutAndLaterAnswers)
{
    const QString log = runtime.file("peer.log");
    auto peer = ipctest::startPeer({"window", "TZI2020Main", log}, runtime.path(), "ready");
    ASSERT_TRUE(peer->output().contains("ready")) << peer->output().toStdString();

    EXPECT_FALSE(sendCopyData("TZI2020Main", 777, "slow", 300).has_value()); // the peer blocks for 3 s
    EXPECT_EQ(sendCopyData("TZI2020Main", 5, "x"), peerAnswer(5, "x"));
}

TEST_F(WindowRegistryTest, SocketOfAKilledWindowIsReplaced)
{
    auto peer = ipctest::startPeer({"window", "TZI2020Main", runtime.file("peer.log")}, runtime.path(), "ready");
    ASSERT_TRUE(peer->output().contains("ready")) << peer->output().toStdString();
    // SIGKILL gives the peer no chance to remove its socket file.
    peer->process().kill();
    ASSERT_TRUE(peer->waitForExit(10000));
    ASSERT_TRUE(QFile::exists(windowSocketPath("TZI2020Main"))); // left behind

    // The stale socket file alone does not count as a window, and nothing answers a send through
    // it.
    EXPECT_FALSE(findWindow("TZI2020Main"));
    EXPECT_FALSE(sendCopyData("TZI2020Main", kNoticeTag, "x").has_value());

    // A new window of the same class can listen on the left-behind path and answers normally.
    ThreadWindow window("TZI2020Main", [](quint32 tag, const QByteArray& data) { return peerAnswer(tag, data); });
    ASSERT_TRUE(window.listening());
    EXPECT_EQ(sendCopyData("TZI2020Main", 2, "y"), peerAnswer(2, "y"));
}
