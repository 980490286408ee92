/*
 * Null-checked wrappers that turn the editor's page calls into NoteBrowser calls, giving nullopt
 * or false without a browser and passing on the browser's answer otherwise. InsertHtmlAtCaret
 * chains three browser calls: a script finds a free element id, the paragraph edit command creates
 * a paragraph with that id, and the fragment is inserted at that element's start.
 */
#include "editor/document/BrowserDocument.h"

#include "platform/core/Text.h"

#include "platform/browser/EditCommandTable.h"
#include "platform/browser/BrowserScripts.h"
#include "platform/browser/NoteBrowser.h"

namespace editor {

bool SetDesignMode(platform::NoteBrowser* browser, bool on)
{
    return browser && browser->setDesignMode(on);
}

std::optional<QByteArray> GetDocumentHtmlUtf8(platform::NoteBrowser* browser)
{
    if (!browser)
        return std::nullopt;
    return browser->outerHtmlUtf8();
}

std::optional<QByteArray> GetBodyTextUtf8(platform::NoteBrowser* browser)
{
    if (!browser)
        return std::nullopt;
    return browser->bodyTextUtf8();
}

bool LoadHtmlIntoBrowser(platform::NoteBrowser* browser, const QByteArray& utf8Html)
{
    return browser && browser->writePage(utf8Html);
}

std::optional<QString> ExecEditCommand(platform::NoteBrowser* browser, int number, const QString& argument)
{
    // The number is checked before the browser. Example: 301 gives an empty text even when the
    // browser is null.
    if (number > platform::EditCommand::LastNumber)
        return QString();
    if (!browser)
        return std::nullopt;
    return browser->execCommand(number, argument);
}

bool InsertHtmlAtCaret(platform::NoteBrowser* browser, const QString& idPrefix, const QString& html)
{
    if (!browser)
        return false;
    // An empty fragment returns before any script runs, so no paragraph is made.
    if (html.isEmpty())
        return true;
    // Example: with prefix "p" and ids p1 and p2 already in use, the script returns "p3";
    // literal() quotes the prefix as a script string.
    const auto id = browser->runScript(
        QStringLiteral("var p = %1; for (var n = 1; ; n++) if (!document.getElementById(p + n)) return p + n;")
            .arg(platform::scripts::literal(idPrefix)));
    if (!id)
        return false;
    // Only nullopt counts as failure here; an empty answer text is success.
    if (!ExecEditCommand(browser, platform::EditCommand::ParagraphWithId, id->toString()))
        return false;
    // No answer from the insert (nullopt) counts as false.
    return browser->insertHtmlAtElementStart(id->toString(), html).value_or(false);
}

std::optional<QString> SelectionRangeOp(platform::NoteBrowser* browser, int mode, const QString& html)
{
    if (!browser)
        return std::nullopt;
    if (mode == 1) {
        auto text = browser->selectionText();
        if (!text)
            return std::nullopt;
        return TrimControlAndSpace(*text);
    }
    if (mode == 2) {
        if (!browser->pasteHtmlOverSelection(html))
            return std::nullopt;
        return QString();
    }
    // Modes other than 1 and 2 leave the page untouched.
    return QString();
}

bool SetBodyStyle(platform::NoteBrowser* browser, int mode, const QByteArray& left, const QByteArray& right,
                  const QByteArray& top, const QByteArray& bottom)
{
    // Only mode 1 is handled; a busy browser gives false without setting anything.
    if (!browser || mode != 1 || browser->isBusy())
        return false;
    return browser->setBodyStyleProperties({{QStringLiteral("margin-left"), QString::fromUtf8(left)},
                                            {QStringLiteral("margin-right"), QString::fromUtf8(right)},
                                            {QStringLiteral("margin-top"), QString::fromUtf8(top)},
                                            {QStringLiteral("margin-bottom"), QString::fromUtf8(bottom)}});
}

QString TrimControlAndSpace(const QString& text)
{
    return platform::trimBlanks(text);
}

QString StripLineBreaks(const QString& text)
{
    // Trims the ends first, then removes CR and LF inside. Example: " a\r\nb " becomes "ab".
    QString out = TrimControlAndSpace(text);
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

} // namespace editor
