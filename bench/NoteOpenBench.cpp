// Opening a note that holds a pasted photograph (2400 x 1800 pixels, a PNG of about 5.8 MB as a data
// address beside 5 KB of text; the note's archive about 7.8 MB): the archive read and unpacked, the page
// written into the browser, and the longest wait of the event loop meanwhile and in the 1.5 s after,
// while the engine shows the picture (a timer ticking every millisecond), beside reading and unpacking
// the archive alone.
// As is, one note browser offscreen. "display": the note-book's own main window on an X display of the
// benchmark's own (Xvfb 1920 x 1080, with openbox when it is installed), the note opened from the notes
// tree into a new note window as a click opens it, with the engine's default settings: once as the program
// chooses its rendering (editor/BrowserRendering.h), once composed through the display's OpenGL whatever
// it is. The run on the display is the same program with "window"; with QY_GAPS set it lists every wait
// over 8 ms and every event handled for over 5 ms.
#include "bench/support/DataFolder.h"
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "editor/BrowserRendering.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "shell/ExceptionBox.h"
#include "shell/TZI2020Main.h"
#include "storage/MainPaths.h"
#include "storage/NoteArchive.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "storage/gui/NoteContent.h"
#include "trees/gui/NoteOpener.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRuns = 5;

// A photograph-like picture: smooth shades with grain, which PNG hardly compresses.
QByteArray photoPng()
{
    QImage image(2400, 1800, QImage::Format_RGB32);
    std::mt19937 grain(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(grain() % 48);
            line[x] = qRgb((x / 10 + n) & 255, (y / 8 + n) & 255, ((x + y) / 16 + n) & 255);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The longest stretch between two turns of the event loop while `work` runs.
template <class Work>
double longestWait(Work&& work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        if (qEnvironmentVariableIsSet("QY_GAPS") && now - last > 8000000)
            std::fprintf(stderr, "gap %.1f ms ending at +%.3f s\n", (now - last) / 1e6, now / 1e9);
        last = now;
    });
    tick.start(1);
    work();
    // The engine decodes and paints the picture after the page is written.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e9;
}

// The note page: 5 KB of text and the picture.
QByteArray picturePage()
{
    const QByteArray text = bench::RealisticText(3).notePage(5 * 1024);
    const QByteArray picture = "<P><IMG src=\"data:image/png;base64," + photoPng().toBase64() + "\"></P>";
    return QByteArray(text).replace("</BODY>", picture + "</BODY>");
}

void printFigures(const char* what, const std::vector<double>& open, const std::vector<double>& wait,
                  const std::vector<double>& read)
{
    bench::printSpread(what, bench::spreadOf(open));
    bench::printSpread("  longest wait of the event loop", bench::spreadOf(wait));
    bench::printRatio("  ratio to the archive read alone, run by run", bench::ratioSpread(wait, read));
    bench::printSpread("  baseline: the archive read and unpacked alone", bench::spreadOf(read));
}

// --- the note-book's window on a display ---

// Lets the window's events run for `ms` milliseconds.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// With QY_GAPS set: every event handled for longer than 5 ms, with its receiver.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_timed)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const int type = event->type();
        const QByteArray cls = receiver->metaObject()->className();
        const QByteArray name = receiver->objectName().toUtf8();
        ++m_depth;
        const bool r = QApplication::notify(receiver, event);
        --m_depth;
        if (t.nsecsElapsed() > 5000000)
            std::fprintf(stderr, "  event %d to %s \"%s\" (depth %d) took %.1f ms\n", type, cls.constData(),
                         name.constData(), m_depth, t.nsecsElapsed() / 1e6);
        return r;
    }

private:
    const bool m_timed = qEnvironmentVariableIsSet("QY_GAPS");
    int m_depth = 0;
};

int windowRuns(int argc, char** argv)
{
    shell::setExceptionBoxHandler([](const QString& message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
        std::exit(1);
    });
    TimedApplication app(argc, argv);
    editor::chooseBrowserRendering(); // as the program does
    QTemporaryDir folder;
    if (!bench::copyTree(QStringLiteral(QY_DATA_BUILD_DIR), folder.path() + QStringLiteral("/QYSystem")))
        qFatal("The shipped data could not be copied.");
    for (const char* sub : {"QYSystem/KuData/BuData", "QYSystem/Language", "QYSystem/Skinlist/User",
                            "QYSystem/Skinlist/XCList", "QYSystem/WallList", "QYSystem/Smiley"})
        QDir(folder.path()).mkpath(QLatin1String(sub));
    bench::useFolder(folder.path());
    { TZI2020Main first; } // the first library, with its first note
    const QStringList last = storage::readSetting(storage::settings::L1).split(QStringLiteral("[!|3~"));
    if (last.size() != 2)
        qFatal("The first run remembered no note.");
    storage::deleteSetting(storage::settings::L1); // the window opens no note by itself
    const QString id = last[1];
    const QString path = storage::noteArchivePath(id);
    const QByteArray page = picturePage();
    storage::NoteArchive::save(path, id, page);
    std::printf("the note-book's window on display %s; note page %.1f MB, archive %.1f MB; %d runs, min / median / max\n",
                qgetenv("DISPLAY").constData(), page.size() / 1e6, QFileInfo(path).size() / 1e6, kRuns);

    auto main = std::make_unique<TZI2020Main>();
    main->showCentred();
    settle(3000);
    auto* tree = main->findChild<platform::VirtualTree*>(QStringLiteral("TreeBJ"));
    if (!tree || tree->store().topLevelCount() == 0)
        qFatal("The notes tree shows no note.");
    platform::TreeNode* node = tree->store().topLevel(0);
    std::vector<double> open, wait, read;
    for (int run = 0; run <= kRuns; ++run) {
        double opened = 0;
        const double longest = longestWait([&] {
            opened = bench::timeRuns(1, [&] { trees::NoteOpener::OpenNoteWindow(tree, node); })[0];
        });
        if (editor::noteWindows().size() != 1)
            qFatal("The note did not open in a window.");
        const double alone = bench::timeRuns(1, [&] { storage::NoteArchive::load(path, id); })[0];
        for (TTXT1* w : editor::noteWindows())
            w->close();
        settle(1000);
        if (run == 0)
            continue; // the first open starts the engine's caches
        open.push_back(opened);
        wait.push_back(longest);
        read.push_back(alone);
    }
    printFigures("note opened from the tree (window made, page written)", open, wait, read);
    platform::setTag(main->findChild<QObject*>(QStringLiteral("EXEClose")), 100); // no save at the end
    main.reset();
    return 0;
}

// Runs this program with "window" on an X server of its own.
int onOwnDisplay(const char* program)
{
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!server.waitForStarted() || !server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess manager;
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        manager.setProcessEnvironment(env);
        manager.start("openbox", {"--sm-disable"});
        manager.waitForStarted();
        QThread::sleep(1);
    }
    // The program's own choice of rendering, then the browsers' frames composed through the display's
    // OpenGL whatever it is (as before the choice).
    int code = 0;
    for (const char* rhi : {"", "opengl"}) {
        QProcessEnvironment runEnv = env;
        if (*rhi)
            runEnv.insert("QSG_RHI_BACKEND", rhi);
        std::printf("\n%s\n", *rhi ? "composed through the display's OpenGL (QSG_RHI_BACKEND=opengl)"
                                     : "the program's choice of rendering");
        std::fflush(stdout);
        QProcess run;
        run.setProcessEnvironment(runEnv);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromLocal8Bit(program), {"window"});
        run.waitForFinished(-1);
        code = std::max(code, run.exitCode());
    }
    for (QProcess* p : {&manager, &server}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "display") {
        QCoreApplication core(argc, argv);
        return onOwnDisplay(argv[0]);
    }
    if (mode == "window") {
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        return windowRuns(argc, argv);
    }
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    storage::initMainPaths(dir.path());
    QDir().mkpath(storage::mainPaths().dataDir);
    const QString library = QStringLiteral("101112202601010001");
    const QString id = QStringLiteral("101112202601010002");
    const QString path = storage::noteArchivePath(id);
    const QByteArray page = picturePage();
    storage::NoteArchive::save(path, id, page);
    std::printf("note page %.1f MB, archive %.1f MB; %d runs, min / median / max\n", page.size() / 1e6,
                QFileInfo(path).size() / 1e6, kRuns);
    {
        platform::NoteBrowser browser;
        bench::startEditing(browser);
        std::vector<double> open, wait, read;
        for (int run = 0; run <= kRuns; ++run) {
            double opened = 0;
            const double longest = longestWait([&] {
                opened = bench::timeRuns(1, [&] {
                    if (storage::NoteContent(1, &browser, library, id) != page.size())
                        qFatal("The note browser did not take the page.");
                })[0];
            });
            const double alone = bench::timeRuns(1, [&] { storage::NoteArchive::load(path, id); })[0];
            if (run == 0)
                continue; // the first open starts the engine's caches
            open.push_back(opened);
            wait.push_back(longest);
            read.push_back(alone);
            if (!browser.navigateBlank())
                qFatal("The note browser did not come back.");
        }
        printFigures("note opened (archive read, page written)", open, wait, read);
    }
    return 0;
}
