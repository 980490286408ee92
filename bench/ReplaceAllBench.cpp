// Replace all over a note of 20 KB to 1 MB with 1,000 / 5,000 / 20,000 matches, as the replace dialog runs
// it (one call of the note browser, one undo step), and the one Undo that takes it back; beside the same
// number of plain string replacements in the page's text, run by run. Then 5,000 matches again on a page
// that went through something first: Replace all / Undo cycles on one page, a page made by pasting the
// note, a page typed in; each beside the first Replace all on a fresh page of the same run ("--after" runs
// only these).
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>

namespace {

constexpr int kRuns = 7;
const QString kMark = QStringLiteral("qymark");
const QString kReplacement = QStringLiteral("<b>\u66ff\u6362</b>");

// A note page of about `bytes` bytes whose paragraphs hold `matches` marks between their words, one in
// four inside a bold element.
QByteArray markedPage(int bytes, int matches)
{
    bench::RealisticText text(7);
    const int paragraphs = std::max(1, bytes / 600);
    QByteArray page = "<HTML><HEAD><META content=\"text/html; charset=utf-8\"></HEAD><BODY style=\"FONT-SIZE: 12px\">";
    int placed = 0;
    for (int p = 0; p < paragraphs; ++p) {
        const int here = (matches * (p + 1)) / paragraphs - placed;
        const int partBytes = std::max(4, 400 / (here + 1));
        QByteArray para = "<P>";
        for (int k = 0; k < here; ++k) {
            para += text.text(partBytes).trimmed().toHtmlEscaped().toUtf8();
            para += (placed + k) % 4 ? " " + kMark.toUtf8() + " " : " <B>" + kMark.toUtf8() + "</B> ";
        }
        placed += here;
        page += para + text.text(partBytes).trimmed().toHtmlEscaped().toUtf8() + "</P>\r\n";
    }
    return page + "</BODY></HTML>";
}

void layOut(platform::NoteBrowser& browser)
{
    if (!browser.runScript(QStringLiteral("return document.body.offsetHeight;")))
        qFatal("The page did not lay out.");
}

// One Replace all of the marks until the page is laid out again: its seconds, and the longest the window's
// event loop went without turning meanwhile (the window is live while it turns).
struct Timed {
    double seconds = 0;
    double pause = 0;
};

Timed replaceAllLaidOut(platform::NoteBrowser& browser)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    tick.start(2);
    const double seconds = bench::timeRuns(1, [&] {
        if (!browser.replaceText(kMark, kReplacement, true).value_or(false))
            qFatal("Nothing was replaced: %s", qPrintable(browser.lastError()));
        layOut(browser);
    })[0];
    tick.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return {seconds, double(longest) / 1e9};
}

struct Figures {
    std::vector<double> seconds, pauses;
    void add(const Timed& t)
    {
        seconds.push_back(t.seconds);
        pauses.push_back(t.pause);
    }
    void print(const char* label, const std::vector<double>& baseline) const
    {
        bench::printSpread(label, bench::spreadOf(seconds));
        bench::printRatio("    / baseline, run by run", bench::ratioSpread(seconds, baseline));
        bench::printSpread("    longest pause of the window meanwhile", bench::spreadOf(pauses));
    }
};

void undoAll(platform::NoteBrowser& browser, int matches)
{
    if (!browser.execCommand(platform::EditCommand::Undo))
        qFatal("Undo failed.");
    const auto left = browser.runScript(QStringLiteral("return document.body.innerHTML.split(%1).length - 1;")
                                            .arg(QLatin1Char('\'') + kMark + QLatin1Char('\'')));
    if (!left || left->toInt() != matches)
        qFatal("Undo left %d of %d marks.", left ? left->toInt() : -1, matches);
}

// The note's body as the engine copies it: selected in the page and copied.
QMimeData* copiedBody(platform::NoteBrowser& browser, const QByteArray& page)
{
    if (!browser.writePage(page) || !browser.selectAll() || !browser.copy())
        qFatal("The note could not be copied: %s", qPrintable(browser.lastError()));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    auto* copy = new QMimeData;
    if (data && data->hasHtml())
        copy->setHtml(data->html());
    if (data && data->hasText())
        copy->setText(data->text());
    return copy;
}

// Repeated Replace all on pages that went through something first, 5,000 matches in about 120 KB: each
// beside the first Replace all on the fresh page of the same run.
void afterEarlierEdits(platform::NoteBrowser& browser)
{
    constexpr int kMatches = 5000, kCycles = 5, kAfterRuns = kRuns;
    const QByteArray page = markedPage(120 * 1024, kMatches);
    const QByteArray empty = "<HTML><BODY style=\"FONT-SIZE: 12px\"></BODY></HTML>";
    const QString countMarks = QStringLiteral("return document.body.textContent.split('%1').length - 1;").arg(kMark);
    std::vector<Figures> cycles(kCycles);
    Figures pastedHtml, pastedText, typed;
    auto fresh = [&] {
        if (!browser.writePage(page))
            qFatal("The note browser did not take the page.");
        layOut(browser);
    };
    auto pasted = [&](QMimeData* data) {
        QGuiApplication::clipboard()->setMimeData(data);
        if (!browser.writePage(empty) || !browser.execCommand(platform::EditCommand::Paste))
            qFatal("The note could not be pasted.");
        layOut(browser);
        const auto marks = browser.runScript(countMarks);
        if (!marks || marks->toInt() != kMatches)
            qFatal("The pasted page holds %d of %d marks.", marks ? marks->toInt() : -1, kMatches);
    };
    for (int run = 0; run < kAfterRuns; ++run) {
        fresh();
        for (int c = 0; c < kCycles; ++c) {
            cycles[c].add(replaceAllLaidOut(browser));
            undoAll(browser, kMatches);
        }
        QMimeData* html = copiedBody(browser, page);
        auto* text = new QMimeData;
        text->setText(html->text());
        pasted(html);
        pastedHtml.add(replaceAllLaidOut(browser));
        pasted(text);
        pastedText.add(replaceAllLaidOut(browser));
        // Words typed at three places, each a step of the history.
        fresh();
        browser.focusDocument();
        QWidget* keys = browser.view()->focusProxy();
        for (const char* place : {"0", "Math.floor(ps.length / 2)", "ps.length - 1"}) {
            if (!browser.runScript(QStringLiteral("var ps = document.body.getElementsByTagName('p'), p = ps[%1];"
                                                  "getSelection().collapse(p, p.childNodes.length); return true;")
                                       .arg(QLatin1String(place))))
                qFatal("The caret could not be placed.");
            for (const QChar c : QStringLiteral(" typed")) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(keys, &press);
                QApplication::sendEvent(keys, &release);
            }
        }
        const QString countWords = QStringLiteral("return document.body.textContent.split('typed').length - 1;");
        std::optional<QVariant> words;
        for (int wait = 0; wait < 500 && (words = browser.runScript(countWords)) && words->toInt() < 3; ++wait)
            QThread::msleep(10); // the page takes keys a moment after they were sent
        if (!words || words->toInt() != 3)
            qFatal("The page took %d of 3 typed words.", words ? words->toInt() : -1);
        typed.add(replaceAllLaidOut(browser));
    }
    std::printf("%d matches in a %d KB note after earlier edits (%d runs each; until laid out again)\n", kMatches,
                int(page.size() / 1024), kAfterRuns);
    const std::vector<double>& first = cycles[0].seconds;
    bench::printSpread("  baseline: the first Replace all on a fresh page", bench::spreadOf(first));
    bench::printSpread("    longest pause of the window meanwhile", bench::spreadOf(cycles[0].pauses));
    for (int c = 1; c < kCycles; ++c) {
        const QByteArray label = "  after " + QByteArray::number(c) + " Replace all and Undo on the page";
        cycles[c].print(label.constData(), first);
    }
    pastedHtml.print("  on a page pasted from the engine's copy", first);
    pastedText.print("  on a page pasted from the copy's text", first);
    typed.print("  on the page typed in at three places", first);
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenBrowser();
    QApplication app(argc, argv);
    platform::NoteBrowser browser;
    bench::startEditing(browser);

    const struct {
        int bytes;
        int matches;
    } sizes[] = {{20 * 1024, 1000}, {200 * 1024, 5000}, {1024 * 1024, 20000}};
    const bool onlyAfter = argc > 1 && QByteArray(argv[1]) == "--after";
    for (const auto& size : sizes) {
        if (onlyAfter)
            break;
        const QByteArray page = markedPage(size.bytes, size.matches);
        std::vector<double> replaceAll, laidOut, undo, plain;
        for (int run = 0; run < kRuns; ++run) {
            if (!browser.writePage(page))
                qFatal("The note browser did not take the page.");
            // A note is laid out on the screen before anyone replaces in it.
            if (!browser.runScript(QStringLiteral("return document.body.offsetHeight;")))
                qFatal("The page did not lay out.");
            replaceAll.push_back(bench::timeRuns(1, [&] {
                if (!browser.replaceText(kMark, kReplacement, true).value_or(false))
                    qFatal("Nothing was replaced: %s", qPrintable(browser.lastError()));
            })[0]);
            // The engine lays the changed page out once the call has answered; the window takes input meanwhile.
            laidOut.push_back(replaceAll.back() + bench::timeRuns(1, [&] {
                if (!browser.runScript(QStringLiteral("return document.body.offsetHeight;")))
                    qFatal("The page did not lay out.");
            })[0]);
            undo.push_back(bench::timeRuns(1, [&] {
                if (!browser.execCommand(platform::EditCommand::Undo))
                    qFatal("Undo failed.");
            })[0]);
            const auto left = browser.runScript(QStringLiteral("return document.body.innerHTML.split(%1).length - 1;")
                                                    .arg(QLatin1Char('\'') + kMark + QLatin1Char('\'')));
            if (!left || left->toInt() != size.matches)
                qFatal("Undo left %d of %d marks.", left ? left->toInt() : -1, size.matches);
            QString text = QString::fromUtf8(page);
            plain.push_back(bench::timeRuns(1, [&] {
                text.replace(kMark, kReplacement);
            })[0]);
        }
        std::printf("%d matches in a %d KB note (%d runs)\n", size.matches, int(page.size() / 1024), kRuns);
        bench::printSpread("  replace all (one call, one undo step)", bench::spreadOf(replaceAll));
        bench::printSpread("  the same until the page is laid out again", bench::spreadOf(laidOut));
        bench::printSpread("  its undo", bench::spreadOf(undo));
        bench::printSpread("  baseline: as many plain string replacements", bench::spreadOf(plain));
        bench::printRatio("  replace all / baseline, run by run", bench::ratioSpread(replaceAll, plain));
    }
    afterEarlierEdits(browser);
    return 0;
}
