// The note-book's start on a library of 10,000 notes: from the process start to the main window's first
// paint, without and with a last note (a 20 KB page) to reopen, and until that note's page is shown.
// Each start runs in a process of its own; the baseline is a bare window of the same size shown by a
// process started the same way, in the same run; min / median / max and the ratios run by run. Run it on the desktop's display, or as is (offscreen).
#include "support/DataFolder.h"
#include "support/RealisticText.h"
#include "support/Spread.h"

#include "shell/ApplicationEvents.h"
#include "shell/ExceptionBox.h"
#include "shell/TZI2020Main.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/NodeStore.h"
#include "storage/MainPaths.h"
#include "storage/NoteArchive.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Measures how long the note-book takes to start on a large library, timing each start in a child
// process that this same program launches with "--start". The parent first builds a library of
// kNotes notes in a temporary folder. It then launches one child per scenario in each run and
// parses the two numbers each child prints. Each child shows its window, uses PaintProbe and a
// polling timer to record the first paint and, in last-note mode, the loaded page, prints both
// times and quits. Only runs in which every scenario succeeded go into the spreads and ratios.
constexpr int kNotes = 10000;

// Uses the monotonic clock, so the start time the parent passes in and the child's later readings
// can be subtracted.
double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// A first run makes the first library with one note; its tree then gets 10,000 notes of realistic titles
// and the remembered note a 20 KB page.
QString makeLibrary(const QString& folder)
{
    // Copies the shipped data into a QYSystem folder and stops the program if the copy fails.
    if (!bench::copyTree(QStringLiteral(QY_DATA_BUILD_DIR), folder + QStringLiteral("/QYSystem")))
        qFatal("The shipped data could not be copied.");
    // mkpath also succeeds when the folder already exists, so these folders are present either
    // way.
    for (const char* sub : {"QYSystem/KuData/BuData", "QYSystem/Language", "QYSystem/Skinlist/User",
                            "QYSystem/Skinlist/XCList", "QYSystem/WallList", "QYSystem/Smiley"})
        QDir(folder).mkpath(QLatin1String(sub));
    bench::useFolder(folder);
    { TZI2020Main first; }
    const QString last = storage::readSetting(storage::settings::L1);
    const QStringList fields = last.split(QStringLiteral("[!|3~")); // library id, note id
    if (fields.size() != 2)
        qFatal("The first run remembered no note.");
    const QString library = fields[0];
    const QString noteId = fields[1];
    platform::NodeStore store;
    trees::LoadTreeFile(store, storage::libraryTreePath(library), true);
    if (store.totalCount() != 1)
        qFatal("The first run made no first note.");
    // Every new node starts as a copy of the first note's record, and then gets its own title and
    // ID.
    const trees::NoteNodeData model = trees::nodeRecord(store.topLevel(0));
    bench::RealisticText text(3);
    platform::TreeNode* parent = nullptr;
    // Nodes i = 1..9 are top-level because parent is still null; from then on every tenth node is
    // top-level and the nine after it are its children (10 is top-level, 11..19 sit under it),
    // giving 10,000 nodes with the first note.
    for (int i = 1; i < kNotes; ++i) {
        platform::TreeNode* node = store.addChild(i % 10 == 0 ? nullptr : parent);
        if (i % 10 == 0)
            parent = node;
        trees::NoteNodeData& r = trees::nodeRecord(node);
        r = model;
        r.Cap = text.title();
        // Each ID is the base number plus i, written as 18 zero-padded digits, so the IDs are
        // distinct.
        r.ID = QStringLiteral("%1").arg(301213202605140000LL + i, 18, 10, QLatin1Char('0'));
    }
    trees::SaveTreeFile(store, storage::libraryTreePath(library));
    QByteArray page = "<HTML><BODY>";
    // Paragraphs are appended until the page reaches at least 20 KB, so it ends slightly past that
    // before the closing tags.
    while (page.size() < 20 * 1024)
        page += "<P>" + text.text(400).trimmed().toHtmlEscaped().toUtf8() + "</P>\r\n";
    storage::NoteArchive::save(storage::noteArchivePath(noteId), noteId, page + "</BODY></HTML>");
    // Returns the raw remembered-note setting so the parent can restore it before each last-note
    // start.
    return last;
}

// --- one start, in a child process ---

class PaintProbe : public QObject {
public:
    // The filter is installed on the whole application, so paints of any child widget reach it.
    PaintProbe(QWidget* window, double startedMs) : m_window(window), m_started(startedMs)
    {
        qApp->installEventFilter(this);
    }
    // -1 means no paint has been seen yet, 0 means the first paint was seen and the timer is
    // queued, and a positive value is the measured time in ms.
    double shownMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (shownMs < 0 && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            // Measured once the paint has been handled and the window's buffer flushed.
            QTimer::singleShot(0, this, [this] { shownMs = nowMs() - m_started; });
            // Setting 0 at once keeps later paints from queuing more timers before the first one
            // fires.
            shownMs = 0;
        }
        // The event is never consumed, so the paint goes ahead as usual.
        return false;
    }

private:
    QWidget* m_window;
    double m_started;
};

int runOnce(int argc, char** argv, const QString& mode, const QString& folder, double startedMs)
{
    QApplication app(argc, argv);
    bench::useFolder(folder);
    std::unique_ptr<QWidget> window;
    TZI2020Main* main = nullptr;
    if (mode == QLatin1String("bare")) {
        window = std::make_unique<QWidget>();
        window->resize(1800, 928);
    } else {
        auto made = std::make_unique<TZI2020Main>();
        main = made.get();
        window = std::move(made);
    }
    // The probe is created before the window is shown, so the window's first paint cannot be
    // missed.
    PaintProbe probe(window.get(), startedMs);
    if (main)
        main->showCentred();
    else
        window->show();
    double noteMs = -1;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool shown = probe.shownMs > 0;
        if (mode == QLatin1String("last-note") && noteMs < 0) {
            const QList<TTXT1*> notes = editor::noteWindows();
            // The note counts as shown once the first note window is unmodified and its browser
            // body has more than 1000 bytes; a body that is not yet available counts as empty.
            if (!notes.isEmpty() && !notes.first()->IsModified && notes.first()->Browser
                && notes.first()->Browser->bodyTextUtf8().value_or(QByteArray()).size() > 1000)
                noteMs = nowMs() - startedMs;
        }
        if (shown && (mode != QLatin1String("last-note") || noteMs > 0))
            app.quit();
    });
    poll.start();
    // After 30 s the child quits regardless; any time still at -1 or 0 makes the parent reject the
    // start.
    QTimer::singleShot(30000, &app, &QApplication::quit);
    app.exec();
    // Prints two numbers in ms, which the parent parses with sscanf.
    std::printf("%.1f %.1f\n", probe.shownMs, noteMs);
    std::fflush(stdout);
    if (main)
        platform::setTag(main->findChild<QObject*>(QStringLiteral("EXEClose")), 100); // no save at the end
    window.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // An error message exits with status 1, and the parent then fails that run because the output
    // lacks the two numbers.
    shell::setExceptionBoxHandler([](const QString& message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
        std::exit(1);
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // In child mode only argc 1 is handed to QApplication, so Qt sees the program name and none of
    // the child's own arguments.
    if (argc == 5 && QByteArray(argv[1]) == "--start")
        return runOnce(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atof(argv[4]));

    QTemporaryDir folder;
    QString last;
    {
        // This QApplication is destroyed at the end of the block, before the QCoreApplication
        // below is created.
        QApplication app(argc, argv);
        last = makeLibrary(folder.path());
    }
    // A non-numeric or non-positive argument gives 1 run; with no argument there are 5.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("library of %d notes; %d starts each, in ms from the process start\n", kNotes, runs);
    std::fflush(stdout);
    const struct {
        const char* mode;
        const char* label;
    } scenarios[] = {{"bare", "baseline: a bare window of the same size"},
                     {"plain", "note-book, no note to reopen"},
                     {"last-note", "note-book, a 20 KB last note to reopen"}};
    constexpr int kScenarios = int(std::size(scenarios));
    // The scenarios take turns within each run, so that the ratios to the baseline are taken run by run.
    std::vector<double> shown[kScenarios];
    std::vector<double> note;
    QCoreApplication core(argc, argv);
    bench::useFolder(folder.path());
    for (int i = 0; i < runs; ++i) {
        double times[kScenarios] = {};
        double noteTime = -1;
        bool ok = true;
        for (int k = 0; k < kScenarios && ok; ++k) {
            const QByteArray mode(scenarios[k].mode);
            // The remembered-note setting decides what the child reopens: it is removed for plain
            // and restored for last-note, and bare ignores it.
            if (mode == "plain")
                storage::deleteSetting(storage::settings::L1);
            else if (mode == "last-note")
                storage::writeSetting(storage::settings::L1, last);
            QProcess child;
            // The clock is read just before the launch, so the child's times include process
            // creation; it is passed in ms with three decimals.
            const double started = nowMs();
            child.start(QString::fromLocal8Bit(argv[0]),
                        {QStringLiteral("--start"), QString::fromLatin1(mode), folder.path(),
                         QString::number(started, 'f', 3)});
            // On a timeout the child is killed and waited for again before the run is marked
            // failed.
            if (!child.waitForFinished(60000)) {
                child.kill();
                child.waitForFinished();
                ok = false;
                break;
            }
            double a = -1;
            double b = -1;
            // For example, output "-1.0 -1.0" fails, and a last-note start also needs a positive
            // note time.
            ok = std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &a, &b) == 2 && a > 0
                && (mode != "last-note" || b > 0);
            times[k] = a / 1000;
            if (mode == "last-note")
                noteTime = b / 1000;
        }
        // A failed start drops the whole run, so every vector stays index-aligned with the
        // baseline for the run-by-run ratios.
        if (!ok) {
            std::printf("run %d: a start failed or timed out; left out\n", i + 1);
            continue;
        }
        for (int k = 0; k < kScenarios; ++k)
            shown[k].push_back(times[k]);
        note.push_back(noteTime);
    }
    std::printf("%-48s %9s / %9s / %9s\n", "window shown", "min", "median", "max");
    for (int k = 0; k < kScenarios; ++k)
        bench::printSpread(scenarios[k].label, bench::spreadOf(shown[k]));
    bench::printSpread("note-book, until the last note's page is shown", bench::spreadOf(note));
    // Starting at k = 1 leaves out the baseline's ratio to itself.
    for (int k = 1; k < kScenarios; ++k)
        bench::printRatio((std::string(scenarios[k].label) + " / baseline").c_str(),
                          bench::ratioSpread(shown[k], shown[0]));
    bench::printRatio("last note's page shown / baseline", bench::ratioSpread(note, shown[0]));
    return 0;
}
