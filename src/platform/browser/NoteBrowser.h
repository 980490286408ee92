#pragma once
// The note browser: an HTML page in editing (design) mode behind a synchronous interface.
//
// Each operation is one script call into the page, made in the program's own script world (page scripts
// are off), and waited for in a local event loop that takes no user input, for at most callTimeout().
// An operation that cannot answer (the blank page has not loaded yet, the page is busy, the engine
// went away, the bound ran out) reports failure: std::nullopt or false. An empty value is a real answer
// (an empty page, nothing selected), never a stand-in for failure.
#include <QByteArray>
#include <QColor>
#include <QPageRanges>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QPageLayout;
class QPrinter;
class QWebEngineView;
class QWebEnginePage;

namespace platform {

class BrowserPage;
class PageChangeReports;
struct Waiter;

// The font at the start of the selection (or at the caret) as the page names it.
struct SelectionFont {
    QString family;        // the first family of the computed font-family, unquoted ("宋体")
    double pixelSize = 0;  // computed font size in CSS pixels
    QColor color;          // computed text colour
};

// What a find over the page found.
struct BrowserFindResult {
    int matches = 0;     // number of matches in the page
    int activeMatch = 0; // 1-based index of the highlighted match, 0 when none
};

class NoteBrowser : public QWidget {
    Q_OBJECT
public:
    explicit NoteBrowser(QWidget* parent = nullptr);
    ~NoteBrowser() override;

    // The note browser a widget belongs to (the widget itself, or the browser that holds it, such as the
    // engine's widget that takes the keyboard focus); nullptr when the widget is not part of one.
    static NoteBrowser* fromWidget(const QObject* widget);
    // The note browser whose document view this widget is (the engine's view or a widget inside it, such
    // as the one that takes the keyboard focus); nullptr for anything else, windows the browser owns (its
    // find box) included.
    static NoteBrowser* fromDocumentView(const QObject* widget);

    // Bound of every synchronous call (default 5 s).
    void setCallTimeout(std::chrono::milliseconds bound);
    std::chrono::milliseconds callTimeout() const;

    // --- page life ---
    // Navigates to about:blank and waits (bounded) until it has loaded. True when the page is ready.
    bool navigateBlank();
    // Starts the navigation to about:blank and returns at once; isReady() turns true when it has loaded.
    void startNavigateBlank();
    // Waits (bounded) until a started navigation has loaded; true when the page is ready.
    bool waitUntilReady();
    // The blank page has loaded and the engine is alive: calls can be made.
    bool isReady() const;
    // A load is in progress.
    bool isBusy() const;
    // Asks the page for the changes it has made that contentChanged has not reported yet (their report may
    // still be on its way) and reports them now, once: whoever decides next whether the note changed sees
    // them. False when the page does not answer.
    bool takeChangeReports();

    // --- the document ---
    // Sets document.designMode ("on"/"off"); the mode is kept and set again after every writePage.
    // Before the page is ready the call fails, but the mode is remembered and set once it has loaded.
    bool setDesignMode(bool on);
    std::optional<bool> designMode();
    // Replaces the document's content with the page, parsed as HTML (no size limit; the document keeps
    // its rendering mode, quirks as for pages without a document type); an empty text leaves an empty
    // document. Design mode is set again afterwards.
    bool writePage(const QByteArray& utf8Html);
    // Outer HTML of the first element whose tag name is HTML (case ignored), as UTF-8; empty when none.
    // Both reads of the document fail while it is not one the program wrote: after a load the page
    // started itself, until the next writePage or navigateBlank.
    std::optional<QByteArray> outerHtmlUtf8();
    // Rendered text of the body with CR LF line breaks, every character up to U+0020 trimmed from both
    // ends, as UTF-8; empty when the document has no body.
    std::optional<QByteArray> bodyTextUtf8();

    // --- selection ---
    // Text of the current selection, line breaks as CR LF, untrimmed; empty when nothing is selected.
    std::optional<QString> selectionText();
    // Replaces the selection with the HTML fragment, or inserts it at the caret when nothing is selected.
    bool pasteHtmlOverSelection(const QString& html);
    // Selects the whole document / removes the selection.
    bool selectAll();
    bool clearSelection();
    // Selects the contents of the element with this id; false when there is none.
    std::optional<bool> selectElementContents(const QString& elementId);

    // --- editing commands ---
    // Runs an editing command of the system's numbering (see EditCommandTable.h) with its argument text.
    // The result is empty for every number but 36 (the font size of the selection as decimal text, "0"
    // when mixed or unknown). Numbers without a command do nothing and give an empty text; they answer
    // even before the page is ready. Numbers 41, 42 and 44 emit fontDialogRequested, findRequested and
    // printPreviewRequested: the program shows its own dialogs.
    std::optional<QString> execCommand(int number, const QString& argument = {});
    // document.execCommand(name, false, value) for commands without a number (strikeThrough, fontName,
    // insertOrderedList, insertUnorderedList, insertHorizontalRule, insertImage, createLink, unlink,
    // removeFormat, ...). The value is the engine's answer (false: the engine refused the command). The
    // commands that style the selection (fontName, fontSize, foreColor, backColor) leave the BODY's own
    // style on the BODY.
    std::optional<bool> runEditCommand(const QString& name, const QString& value = {});
    // Typed forms of the commands with an argument.
    bool setForeColor(const QColor& color);
    bool setBackColor(const QColor& color); // an invalid colour clears the text background
    bool setFontSize(int legacySize);       // 1 to 7
    // Sizes the selected text in CSS pixels (a font-size on spans); false on a bare caret.
    bool setFontPixelSize(int pixels);
    // Legacy font size (1 to 7) of the selection; 0 when the selection mixes sizes or has none.
    std::optional<int> queryFontSize();
    std::optional<SelectionFont> selectionFont();
    // Inserts a paragraph at the caret and gives the block holding the caret the id.
    bool insertParagraphWithId(const QString& id);
    // Does an element with this id exist?
    std::optional<bool> elementExists(const QString& id);
    // insertAdjacentHTML("afterbegin", html) on the element with the id; false when there is none.
    std::optional<bool> insertHtmlAtElementStart(const QString& id, const QString& html);
    // Clipboard commands. Copy and cut go through the engine and, for a non-empty selection, wait
    // (bounded) until the clipboard holds the copy; every note browser's page then knows the look of the
    // page it came from (see PasteShapingScript.h). Paste inserts the clipboard's HTML, else its text,
    // else its picture (as a PNG data address) over the selection; an empty clipboard pastes nothing.
    bool copy();
    bool cut();
    bool paste();

    // --- body style ---
    // The body's inline style (cssText); empty when it has none.
    std::optional<QString> bodyInlineStyle();
    // One property of the body's inline style by its CSS name ("margin-left"); empty when unset.
    std::optional<QString> bodyStyleProperty(const QString& cssName);
    // Sets properties of the body's inline style in the given order; a bare number is taken as pixels.
    bool setBodyStyleProperties(const QList<QPair<QString, QString>>& cssNameValues);

    // --- find, replace, print, focus, own scripts ---
    // Highlights the next (or previous) match of the text; an empty text clears the highlight.
    std::optional<BrowserFindResult> findText(const QString& text, bool caseSensitive = false,
                                              bool backward = false);
    // Replaces text in the document: the first match from the top, or every match from the top down
    // (text that a replacement inserted is not searched again). Case is ignored and matches inside words
    // count; the replacement is parsed as HTML (empty deletes). A match lies within one line: a line break,
    // the edge of a block or an embedded object (a picture) is never part of one, so a replacement never
    // removes it. In design mode each replacement is a step of the page's undo. The value tells whether
    // anything was replaced. An empty find text replaces nothing.
    std::optional<bool> replaceText(const QString& findText, const QString& replacementHtml, bool all);
    // Prints the page to the printer and waits until it is done (bounded by printTimeout()).
    bool print(QPrinter* printer);
    // The engine's own PDF of the page laid out on pages of this layout (the pages in `ranges`, every
    // page when empty), waited for like print(); std::nullopt when the engine made none.
    std::optional<QByteArray> printToPdf(const QPageLayout& layout, const QPageRanges& ranges = {});
    // Starts the same PDF and returns at once; `done` gets it (empty when the engine made none). A print
    // or PDF asked for meanwhile, and the browser's end, wait for this one. False when not started.
    bool startPrintToPdf(const QPageLayout& layout, const QPageRanges& ranges,
                         std::function<void(const QByteArray&)> done);
    void setPrintTimeout(std::chrono::milliseconds bound);
    std::chrono::milliseconds printTimeout() const;
    // Gives the keyboard focus to the page.
    void focusDocument();
    // A link to a place in the page itself: the blank page's address with a fragment and no query.
    static bool isPlaceInPage(const QUrl& url);
    // Scrolls the place a fragment names into view: the element with that id, else the first anchor (A)
    // of that name; an empty name or "top" is the top of the page. False when nothing has that name.
    std::optional<bool> scrollToPlace(const QString& name);
    // Runs the program's own script: `functionBody` is the body of a JavaScript function (use return);
    // the value is its return value (invalid for undefined/null). A script that throws fails; its message
    // is then in lastError().
    std::optional<QVariant> runScript(const QString& functionBody);
    // Why the last failed call failed ("timeout", "not ready", "the page replaced its document", or the
    // script's exception text).
    QString lastError() const;

    // The engine's view, for hosting, printing and tests.
    QWebEngineView* view() const;

signals:
    // The page's content changed other than through a call of this browser: the user typed, composed,
    // pasted (a middle click included), dragged or dropped something, or the engine acted on its own (a
    // cut). Reported a moment after the change. Loading a page, writing one and setting design mode are
    // never reported, nor is anything the browser's own calls change.
    void contentChanged();
    // The page wants to navigate somewhere other than about:blank; the navigation has been refused.
    // Reported from the event loop once the engine has the refusal, so that handlers can call the page.
    void navigationRequested(const QUrl& url, bool isMainFrame);
    // The page asked to close its window (the window stays; the owner decides).
    void closeRequested();
    // The engine's render process ended; calls fail until navigateBlank() succeeds again.
    void engineLost();
    // A right click or the menu key in the page (position in this widget's coordinates).
    void contextMenuRequested(const QPoint& pos);
    // Numbers 41, 42, 44 of execCommand.
    void fontDialogRequested();
    void findRequested();
    void printPreviewRequested();

private:
    enum class Wait { Ok, NotReady, Timeout, ScriptError };
    // Runs a wrapped script and waits for it; on Ok, `value` holds the returned value.
    Wait call(const QString& functionBody, QVariant* value, bool needReady = true);
    Wait callWrapped(const QString& script, QVariant* value, bool needReady = true);
    std::optional<QVariant> callValue(const QString& functionBody);
    bool callOk(const QString& functionBody);
    bool triggerClipboardAction(int action);
    void rememberCopy(const QString& lookJson); // the clipboard's copy came from this page with this look
    void tellLatestCopy();                      // the page learns the program's latest copy
    bool holdsProgramDocument(); // false (lastError set) while the page's own load replaced the document
    bool waitForStartedPdf();    // false (lastError set, unless the browser went) when it did not end
    void onLoadStarted();
    void onLoadFinished(bool ok);

    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    PageChangeReports* m_reports = nullptr;
    std::chrono::milliseconds m_timeout{5000};
    std::chrono::milliseconds m_printTimeout{60000};
    std::shared_ptr<Waiter> m_startedPdf; // the PDF started last, until it has been waited for
    bool m_ready = false;
    bool m_loading = false;
    bool m_designMode = false;
    bool m_expectBlank = false;
    bool m_foreignDocument = false;
    QString m_lastFind;
    QString m_lastError;
};

} // namespace platform
