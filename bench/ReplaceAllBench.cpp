// Replace all over a note of 20 KB to 1 MB with 1,000 / 5,000 / 20,000 matches, as the replace dialog runs
// it (one call of the note browser, one undo step), and the one Undo that takes it back; beside the same
// number of plain string replacements in the page's text, run by run.
#include "bench/support/OffscreenBrowser.h"
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"

#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>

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
    for (const auto& size : sizes) {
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
    return 0;
}
