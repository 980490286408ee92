/*
 * Wraps a QWebEngineView whose page loads about:blank and is edited in design mode, turning each
 * asynchronous script call, find, clipboard action and print into a synchronous one. Each
 * operation starts the engine's work with a callback that finishes a shared Waiter, then spins a
 * local event loop without user input until the Waiter is done, the bound runs out or a guarding
 * object is destroyed. The flags m_ready, m_loading, m_expectBlank and m_foreignDocument track
 * whether the page holds the program's blank document, and calls that need it fail with lastError
 * set. A static list of live browsers lets every page learn the latest copy's script.
 */
#include "platform/browser/NoteBrowser.h"

#include "platform/core/Text.h"
#include "platform/core/WhileEventsTurn.h"

#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScripts.h"
#include "platform/browser/EditCommandTable.h"
#include "platform/browser/PageChangeReports.h"
#include "platform/browser/PasteShapingScript.h"
#include "platform/browser/TColor.h"
#include "platform/browser/TextRangeScripts.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPageRanges>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineFindTextResult>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace platform {

namespace {

// The only address the program navigates to; isPlaceInPage compares link addresses, fragment
// removed, against it.
const QUrl kBlank(QStringLiteral("about:blank"));

// The page's change watch (PageChangeReports) holds back what the call itself changes.
QString wrap(const QString& functionBody)
{
    // The body runs as an inner function inside a try, so the answer always arrives as a map: a
    // body "return 1;" answers {ok:true,v:1}, and one that throws Error("x") answers
    // {ok:false,e:"x"}. The watch is used only when it belongs to the current document, and
    // leave() sits in finally so an exception cannot leave it entered.
    return QStringLiteral("(function(){var qyW=window.qyWatch&&window.qyWatch.doc===document?window.qyWatch:null;"
                          "if(qyW)qyW.enter();try{var qyV=(function(){\n%1\n})();return {ok:true,v:qyV};}"
                          "catch(qyE){return {ok:false,e:String((qyE&&qyE.message)||qyE)};}"
                          "finally{if(qyW)qyW.leave();}})()")
        .arg(functionBody);
}

} // namespace

// Something a call waits for: whoever answers calls finish(), which ends the wait at once.
struct Waiter {
    // Stays true once set, so a finish that comes before waitFor starts its loop is not lost.
    bool done = false;
    // Set only while waitFor runs its loop; a finish at any other time only marks done.
    QEventLoop* loop = nullptr;
    void finish()
    {
        done = true;
        if (loop)
            loop->quit();
    }
};

namespace {

// Waits in a local loop (no user input) until the waiter is finished, the bound runs out or `guard`
// goes away. True when finished.
bool waitFor(const std::shared_ptr<Waiter>& waiter, std::chrono::milliseconds bound, const QObject* guard)
{
    // A callback that already ran needs no loop.
    if (waiter->done)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QMetaObject::Connection gone;
    // Quitting when the guard is destroyed stops the loop from running on until the bound for an
    // object that is gone; callers then check a QPointer before touching members.
    if (guard)
        gone = QObject::connect(guard, &QObject::destroyed, &loop, &QEventLoop::quit);
    waiter->loop = &loop;
    timer.start(bound);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop is a local that dies on return, so the pointer is cleared and a late finish cannot
    // quit a destroyed loop.
    waiter->loop = nullptr;
    QObject::disconnect(gone);
    // False on a timeout or when the guard went away.
    return waiter->done;
}

// Line breaks of any kind as CR LF.
QString withCrLf(QString text)
{
    // The order matters: CR LF first becomes LF so it is not doubled, then a lone CR becomes LF,
    // then each LF becomes CR LF; "a\r\nb\rc\nd" goes to "a\nb\rc\nd", then "a\nb\nc\nd", then
    // "a\r\nb\r\nc\r\nd".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// What tells a page the program's latest copy from a note page and the look of that page; the live
// browsers, which each are told it.
QString& latestCopy()
{
    // Shared by all browsers; while it is empty, tellLatestCopy sends nothing.
    static QString script;
    return script;
}
QList<NoteBrowser*>& liveBrowsers()
{
    // The constructor appends and the destructor removes, so rememberCopy reaches only browsers
    // that exist.
    static QList<NoteBrowser*> browsers;
    return browsers;
}

} // namespace

NoteBrowser::NoteBrowser(QWidget* parent) : QWidget(parent)
{
    // Registered at once, so a copy made in another browser reaches this one too; tellLatestCopy
    // ignores it until the page is ready, and onLoadFinished tells it later.
    liveBrowsers().append(this);
    setProperty("qyNoteBrowser", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    // The page is made on the note profile, with the view as its parent object.
    m_page = new BrowserPage(BrowserPage::noteProfile(), m_view);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu); // the engine's own menu never shows
    layout->addWidget(m_view);
    // Focus given to the browser widget goes on to the view.
    setFocusProxy(m_view);

    // Every document of the page reports the changes that no call of ours made (keys, input methods,
    // middle-click paste, drag and drop) through a channel that only the program's own script world sees.
    m_reports = new PageChangeReports(this);
    auto* channel = new QWebChannel(this);
    channel->registerObject(QLatin1String(PageChangeReports::channelName()), m_reports);
    m_page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    m_page->addProgramScript(QStringLiteral("qyChangeWatch"), PageChangeReports::watchScript(),
                             QWebEngineScript::DocumentReady);
    connect(m_reports, &PageChangeReports::contentChanged, this, &NoteBrowser::contentChanged);
    m_page->addProgramScript(QStringLiteral("qyRangeEvents"), scripts::rangeEvents(), QWebEngineScript::DocumentReady);

    connect(m_page, &QWebEnginePage::loadStarted, this, &NoteBrowser::onLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &NoteBrowser::onLoadFinished);
    // Queued: the engine waits for the refusal before the page answers calls again.
    connect(m_page, &BrowserPage::navigationRefused, this, &NoteBrowser::navigationRequested, Qt::QueuedConnection);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &NoteBrowser::closeRequested);
    // A dead render process leaves no page to call: readiness is dropped, so each call that needs
    // it fails with "not ready" until navigateBlank loads the blank page again.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_ready = false;
        m_loading = false;
        emit engineLost();
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position comes in the view's coordinates and is mapped to this widget's.
        emit contextMenuRequested(m_view->mapTo(this, pos));
    });
}

NoteBrowser::~NoteBrowser()
{
    // Removed before the wait below, because that wait runs a local loop in which a copy elsewhere
    // would otherwise call tellLatestCopy on this half-destroyed browser.
    liveBrowsers().removeOne(this);
    waitForStartedPdf(); // the engine fails when its page goes while it makes a PDF of it
}

NoteBrowser* NoteBrowser::fromWidget(const QObject* widget)
{
    // Starts at the object itself, so a NoteBrowser passed in is returned as it is; otherwise the
    // nearest NoteBrowser ancestor wins.
    for (const QObject* o = widget; o; o = o->parent()) {
        if (auto* b = qobject_cast<NoteBrowser*>(const_cast<QObject*>(o)))
            return b;
    }
    return nullptr;
}

NoteBrowser* NoteBrowser::fromDocumentView(const QObject* widget)
{
    // Stops at the first engine view met: it counts only when it is this browser's own view, not a
    // view of another browser nested deeper. Meeting the browser first means the widget lies
    // beside the view, and meeting a window first means a top-level window the browser owns.
    for (const QObject* o = widget; o; o = o->parent()) {
        if (auto* view = qobject_cast<const QWebEngineView*>(o)) {
            NoteBrowser* browser = fromWidget(view);
            return browser && browser->view() == view ? browser : nullptr;
        }
        if (qobject_cast<const NoteBrowser*>(o))
            return nullptr; // reached the browser without passing its view
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
            return nullptr;
    }
    return nullptr;
}

void NoteBrowser::setCallTimeout(std::chrono::milliseconds bound) { m_timeout = bound; }
std::chrono::milliseconds NoteBrowser::callTimeout() const { return m_timeout; }
void NoteBrowser::setPrintTimeout(std::chrono::milliseconds bound) { m_printTimeout = bound; }
std::chrono::milliseconds NoteBrowser::printTimeout() const { return m_printTimeout; }
QWebEngineView* NoteBrowser::view() const { return m_view; }
QString NoteBrowser::lastError() const { return m_lastError; }
bool NoteBrowser::isReady() const { return m_ready; }
bool NoteBrowser::isBusy() const { return m_loading; }

// --- page life ---

void NoteBrowser::onLoadStarted()
{
    // Any load, the program's or the page's own, marks the browser busy until loadFinished.
    m_loading = true;
}

void NoteBrowser::onLoadFinished(bool ok)
{
    m_loading = false;
    // Only our own navigation to the blank page decides readiness; refused navigations end as failed
    // loads and leave the page as it was.
    if (!m_expectBlank) {
        // A load the program did not start that succeeded has replaced the note's document: the engine
        // lets the page itself reach about:blank (a link, a refresh) without asking the page object.
        if (ok)
            m_foreignDocument = true;
        return;
    }
    // Cleared before anything else, so a later load the page starts itself is seen as foreign.
    m_expectBlank = false;
    m_foreignDocument = false;
    // Readiness is exactly the outcome of our blank load; a failed one leaves the browser not
    // ready.
    m_ready = ok;
    // A design mode asked for before the page was ready takes effect now.
    if (ok && m_designMode)
        m_page->runJavaScript(wrap(scripts::setDesignMode(true)), QWebEngineScript::ApplicationWorld);
    // A freshly loaded blank page knows nothing of earlier copies, so it is told the latest one
    // now.
    tellLatestCopy();
}

void NoteBrowser::startNavigateBlank()
{
    // m_loading is set here rather than on loadStarted, so a waitUntilReady right after does not
    // see the old ready state and return at once.
    m_ready = false;
    m_loading = true;
    m_expectBlank = true;
    m_page->setUrl(kBlank);
}

bool NoteBrowser::waitUntilReady()
{
    // Any loadFinished or a dead render process ends the wait. The waiter's slot is connected
    // after onLoadFinished, so by the time it runs m_ready already holds the load's outcome; a
    // foreign load that finishes first ends the wait with m_ready unchanged.
    if (!(m_ready && !m_loading)) {
        auto waiter = std::make_shared<Waiter>();
        QPointer<NoteBrowser> self(this);
        const auto c = connect(m_page, &QWebEnginePage::loadFinished, this, [waiter] { waiter->finish(); });
        const auto lost = connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [waiter] { waiter->finish(); });
        waitFor(waiter, m_timeout, this);
        // The browser may have been destroyed during the loop; then its connections are gone with
        // it and no member may be touched.
        if (!self)
            return false;
        disconnect(c);
        disconnect(lost);
    }
    if (!m_ready) {
        m_lastError = QStringLiteral("not ready");
        return false;
    }
    return true;
}

bool NoteBrowser::navigateBlank()
{
    startNavigateBlank();
    // Design mode is set here again and its answer checked, unlike the unchecked set in
    // onLoadFinished.
    if (!waitUntilReady())
        return false;
    // Keep the design mode the page had been given before.
    return !m_designMode || setDesignMode(true);
}

// --- calls ---

NoteBrowser::Wait NoteBrowser::call(const QString& functionBody, QVariant* value, bool needReady)
{
    return callWrapped(wrap(functionBody), value, needReady);
}

NoteBrowser::Wait NoteBrowser::callWrapped(const QString& script, QVariant* value, bool needReady)
{
    if (needReady && !m_ready) {
        m_lastError = QStringLiteral("not ready");
        return Wait::NotReady;
    }
    auto waiter = std::make_shared<Waiter>();
    auto result = std::make_shared<QVariant>();
    // The callback holds only shared pointers, not this, so an answer that arrives after a timeout
    // or after the browser is gone writes into objects it keeps alive.
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [waiter, result](const QVariant& v) {
        *result = v;
        waiter->finish();
    });
    QPointer<NoteBrowser> self(this);
    // Guarded by the page: if it is destroyed the loop ends before the bound.
    const bool answered = waitFor(waiter, m_timeout, m_page);
    // With the browser gone nothing may be written to it, so no lastError is set.
    if (!self)
        return Wait::Timeout;
    if (!answered) {
        m_lastError = QStringLiteral("timeout");
        return Wait::Timeout;
    }
    // An answer that is not a map, such as an invalid value when the engine gave none, reads as ok
    // false without "e" and yields "no answer".
    const QVariantMap map = result->toMap();
    if (!map.value(QStringLiteral("ok")).toBool()) {
        m_lastError = map.contains(QStringLiteral("e")) ? map.value(QStringLiteral("e")).toString()
                                                        : QStringLiteral("no answer");
        return Wait::ScriptError;
    }
    if (value)
        *value = map.value(QStringLiteral("v"));
    return Wait::Ok;
}

std::optional<QVariant> NoteBrowser::callValue(const QString& functionBody)
{
    QVariant v;
    if (call(functionBody, &v) != Wait::Ok)
        return std::nullopt;
    return v;
}

bool NoteBrowser::callOk(const QString& functionBody)
{
    QVariant v;
    // True only when the script answered and its value converts to true; a script that returns
    // nothing counts as failure.
    return call(functionBody, &v) == Wait::Ok && v.toBool();
}

std::optional<QVariant> NoteBrowser::runScript(const QString& functionBody)
{
    return callValue(functionBody);
}

bool NoteBrowser::takeChangeReports()
{
    const auto v = callValue(PageChangeReports::madeScript());
    if (!v)
        return false;
    const QVariantList made = v->toList();
    // Any answer that is not a two-item list reports nothing, yet the call still counts as
    // answered.
    if (made.size() == 2)
        m_reports->changed(made.at(0).toString(), made.at(1).toInt());
    return true;
}

// --- the document ---

bool NoteBrowser::setDesignMode(bool on)
{
    if (!m_ready)
        m_designMode = on; // applied once the blank page has loaded
    QVariant v;
    // Before readiness this call fails with "not ready", but m_designMode was already set above,
    // so onLoadFinished applies it.
    if (call(scripts::setDesignMode(on), &v) != Wait::Ok)
        return false;
    // The mode is kept after every answered call; the result is whether the page reported the mode
    // asked for, "on" for true and "off" for false.
    m_designMode = on;
    return v.toString() == (on ? QLatin1String("on") : QLatin1String("off"));
}

std::optional<bool> NoteBrowser::designMode()
{
    auto v = callValue(scripts::designMode());
    if (!v)
        return std::nullopt;
    return v->toBool();
}

bool NoteBrowser::writePage(const QByteArray& utf8Html)
{
    // A page holding pictures makes scripts of many megabytes: built while the window paints, and handed
    // to the engine one slice at a time, the window painting between them.
    const QStringList slices = whileEventsTurn([&utf8Html, on = m_designMode] {
        // The mode is passed in so the written page gets design mode again.
        QStringList wrapped = scripts::writePageInSlices(QString::fromUtf8(utf8Html), on);
        for (QString& script : wrapped)
            script = wrap(script);
        return wrapped;
    });
    // Checked after building, because events run while the slices are built and readiness may
    // change meanwhile.
    if (!m_ready) {
        m_lastError = QStringLiteral("not ready");
        return false;
    }
    // All slices but the last are sent without waiting for their answers; only the last is waited
    // for, and its true answer tells that the write took effect.
    for (qsizetype i = 0; i + 1 < slices.size(); ++i) {
        m_page->runJavaScript(slices[i], QWebEngineScript::ApplicationWorld);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QVariant written;
    if (callWrapped(slices.last(), &written) != Wait::Ok || !written.toBool())
        return false;
    // A written document is the program's again, so outerHtmlUtf8 and bodyTextUtf8 work after a
    // foreign load.
    m_foreignDocument = false;
    return true;
}

bool NoteBrowser::holdsProgramDocument()
{
    if (!m_foreignDocument)
        return true;
    m_lastError = QStringLiteral("the page replaced its document");
    return false;
}

std::optional<QByteArray> NoteBrowser::outerHtmlUtf8()
{
    if (!holdsProgramDocument())
        return std::nullopt;
    auto v = callValue(scripts::outerHtml());
    if (!v)
        return std::nullopt;
    return v->toString().toUtf8();
}

std::optional<QByteArray> NoteBrowser::bodyTextUtf8()
{
    if (!holdsProgramDocument())
        return std::nullopt;
    auto v = callValue(scripts::bodyText());
    if (!v)
        return std::nullopt;
    // Line breaks become CR LF before trimming, so leading and trailing line breaks are trimmed
    // too.
    return platform::trimBlanks(withCrLf(v->toString())).toUtf8();
}

// --- selection ---

std::optional<QString> NoteBrowser::selectionText()
{
    auto v = callValue(scripts::selectionText());
    if (!v)
        return std::nullopt;
    return withCrLf(v->toString());
}

bool NoteBrowser::pasteHtmlOverSelection(const QString& html) { return callOk(scripts::pasteHtml(html)); }
bool NoteBrowser::selectAll() { return callOk(scripts::selectAll()); }
bool NoteBrowser::clearSelection() { return callOk(scripts::clearSelection()); }

std::optional<bool> NoteBrowser::selectElementContents(const QString& elementId)
{
    auto v = callValue(scripts::selectElementContents(elementId));
    if (!v)
        return std::nullopt;
    return v->toBool();
}

// --- editing commands ---

std::optional<bool> NoteBrowser::runEditCommand(const QString& name, const QString& value)
{
    auto v = callValue(scripts::asOneStep(scripts::execCommand(name, value)));
    if (!v)
        return std::nullopt;
    return v->toBool();
}

bool NoteBrowser::setForeColor(const QColor& color)
{
    return runEditCommand(QStringLiteral("foreColor"), color.toRgb().name()).has_value();
}

bool NoteBrowser::setBackColor(const QColor& color)
{
    const QString value = color.isValid() ? color.toRgb().name() : QStringLiteral("transparent");
    return runEditCommand(QStringLiteral("backColor"), value).has_value();
}

bool NoteBrowser::setFontSize(int legacySize)
{
    return runEditCommand(QStringLiteral("fontSize"), QString::number(legacySize)).has_value();
}

bool NoteBrowser::setFontPixelSize(int pixels)
{
    const auto v = callValue(scripts::asOneStep(scripts::setFontPixelSize(pixels)));
    return v && v->toBool();
}

std::optional<int> NoteBrowser::queryFontSize()
{
    auto v = callValue(scripts::queryFontSize());
    if (!v)
        return std::nullopt;
    return v->toInt();
}

std::optional<SelectionFont> NoteBrowser::selectionFont()
{
    auto v = callValue(scripts::selectionFont());
    if (!v)
        return std::nullopt;
    const QVariantMap map = v->toMap();
    SelectionFont font;
    font.family = map.value(QStringLiteral("family")).toString();
    font.pixelSize = map.value(QStringLiteral("px")).toDouble();
    font.color = QColor(map.value(QStringLiteral("color")).toString());
    return font;
}

bool NoteBrowser::insertParagraphWithId(const QString& id)
{
    return callOk(scripts::asOneStep(scripts::insertParagraphWithId(id), id));
}

std::optional<bool> NoteBrowser::elementExists(const QString& id)
{
    auto v = callValue(scripts::elementExists(id));
    if (!v)
        return std::nullopt;
    return v->toBool();
}

std::optional<bool> NoteBrowser::insertHtmlAtElementStart(const QString& id, const QString& html)
{
    auto v = callValue(scripts::asOneStep(scripts::insertHtmlAtElementStart(id, html), {}, id));
    if (!v)
        return std::nullopt;
    return v->toBool();
}

bool NoteBrowser::triggerClipboardAction(int action)
{
    if (!m_ready) {
        m_lastError = QStringLiteral("not ready");
        return false;
    }
    // With nothing selected, copy or cut leaves the clipboard as it is, so there is nothing to
    // wait for.
    auto has = callValue(scripts::hasSelection());
    if (!has)
        return false;
    const bool expectChange = has->toBool();
    // A paste of the copy tells the source page's look from the copy's own formatting by it.
    QString look;
    if (expectChange)
        look = callValue(scripts::pageLook()).value_or(QVariant()).toString();
    auto waiter = std::make_shared<Waiter>();
    QMetaObject::Connection c;
    // Connected before the action is triggered, so no dataChanged is missed.
    if (expectChange)
        c = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [waiter] {
            // The engine empties the clipboard before it fills it.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            if (data && !data->formats().isEmpty())
                waiter->finish();
        });
    // Callers pass QWebEnginePage::Copy or Cut as the number.
    m_page->triggerAction(static_cast<QWebEnginePage::WebAction>(action));
    bool ok = true;
    if (expectChange) {
        QPointer<NoteBrowser> self(this);
        ok = waitFor(waiter, m_timeout, this);
        if (!self)
            return false;
        disconnect(c);
        if (!ok)
            m_lastError = QStringLiteral("timeout");
        else if (!look.isEmpty())
            rememberCopy(look);
    } else {
        // One round trip, so that the page has taken the action before the caller reads it.
        ok = call(QStringLiteral("return true;"), nullptr) == Wait::Ok;
    }
    return ok;
}

void NoteBrowser::tellLatestCopy()
{
    if (m_ready && !latestCopy().isEmpty())
        m_page->runJavaScript(wrap(latestCopy() + QStringLiteral("return true;")), QWebEngineScript::ApplicationWorld);
}

void NoteBrowser::rememberCopy(const QString& lookJson)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Without HTML on the clipboard the script gets an empty HTML text.
    latestCopy() = scripts::rememberCopy(data && data->hasHtml() ? data->html() : QString(), lookJson);
    // Every live browser is told, this one included.
    for (NoteBrowser* browser : liveBrowsers())
        browser->tellLatestCopy();
}

bool NoteBrowser::copy() { return triggerClipboardAction(QWebEnginePage::Copy); }
bool NoteBrowser::cut() { return triggerClipboardAction(QWebEnginePage::Cut); }
bool NoteBrowser::paste()
{
    // The engine's own paste runs after our calls return; inserting the clipboard ourselves keeps the
    // order of commands.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!m_ready) {
        m_lastError = QStringLiteral("not ready");
        return false;
    }
    // No clipboard data is not a failure: nothing is pasted and the call succeeds.
    if (!data)
        return true;
    QString picture;
    // A picture is encoded only when the clipboard holds neither HTML nor text; a null image or a
    // failed PNG encoding leaves the picture empty.
    if (!data->hasHtml() && !data->hasText() && data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull() && image.save(&buffer, "PNG"))
            picture = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }
    return callValue(scripts::pasteClipboard(data->hasHtml() ? data->html() : QString(),
                                             data->hasText() ? data->text() : QString(), picture))
        .has_value();
}

std::optional<QString> NoteBrowser::execCommand(int number, const QString& argument)
{
    using namespace EditCommand;
    auto done = [](bool ok) -> std::optional<QString> {
        if (!ok)
            return std::nullopt;
        return QString();
    };
    // Decimal after trimming: " 5 " gives 5, while "x" or an empty argument gives the fallback, 3
    // for SetFontSize.
    auto number_ = [&](int fallback) {
        bool ok = false;
        const int v = argument.trimmed().toInt(&ok, 10);
        return ok ? v : fallback;
    };
    // An out-of-range number answers an empty text without touching the page, even before it is
    // ready.
    if (number > LastNumber || number < 0)
        return QString();
    if (number == Undo || number == Redo) // the page's one history of the engine's steps and the program's
        return done(callValue(number == Undo ? scripts::undo() : scripts::redo()).has_value());
    // Numbers with a plain engine command get a name from the table; an empty name means the
    // number is handled by the switch below.
    const QString name = engineCommandName(number);
    if (!name.isEmpty())
        return done(runEditCommand(name).has_value());
    switch (number) {
    case ParagraphWithId: return done(insertParagraphWithId(argument));
    case Copy: return done(copy());
    case Cut: return done(cut());
    case Paste: return done(paste());
    case SelectAll: return done(selectAll());
    case ForeColor: return done(setForeColor(colorFromTColorText(argument, 0)));
    case BackColor: return done(setBackColor(colorFromTColorText(argument, 0)));
    case EraseBackColor: return done(setBackColor(QColor()));
    case SetFontSize: return done(setFontSize(number_(3)));
    case QueryFontSize: {
        auto size = queryFontSize();
        if (!size)
            return std::nullopt;
        // A zero or negative size, as for mixed sizes, is reported as "0".
        return QString::number(*size > 0 ? *size : 0);
    }
    case FontDialog: emit fontDialogRequested(); return QString();
    case FindDialog: emit findRequested(); return QString();
    case PrintPreview: emit printPreviewRequested(); return QString();
    default: return QString();
    }
}

// --- body style ---

std::optional<QString> NoteBrowser::bodyInlineStyle()
{
    auto v = callValue(scripts::bodyInlineStyle());
    if (!v)
        return std::nullopt;
    return v->toString();
}

std::optional<QString> NoteBrowser::bodyStyleProperty(const QString& cssName)
{
    auto v = callValue(scripts::bodyStyleProperty(cssName));
    if (!v)
        return std::nullopt;
    return v->toString();
}

bool NoteBrowser::setBodyStyleProperties(const QList<QPair<QString, QString>>& cssNameValues)
{
    return callOk(scripts::asOneStep(scripts::setBodyStyleProperties(cssNameValues)));
}

// --- find, replace, print, focus ---

std::optional<BrowserFindResult> NoteBrowser::findText(const QString& text, bool caseSensitive, bool backward)
{
    if (!m_ready) {
        m_lastError = QStringLiteral("not ready");
        return std::nullopt;
    }
    QWebEnginePage::FindFlags flags;
    if (caseSensitive)
        flags |= QWebEnginePage::FindCaseSensitively;
    if (backward)
        flags |= QWebEnginePage::FindBackward;
    // A search with other options than the running one starts afresh (the engine would go on with the
    // old options otherwise).
    const QString key = text + QLatin1Char('\n') + QString::number(int(flags));
    // The key joins text and flags with a newline, so "abc" searched forward and then backward
    // gives two keys, and the second search first clears the old one.
    if (!m_lastFind.isEmpty() && key != m_lastFind)
        m_page->findText(QString());
    // An empty search cleared the highlight, so no key is kept and the next search does not clear
    // again.
    m_lastFind = text.isEmpty() ? QString() : key;
    auto waiter = std::make_shared<Waiter>();
    auto result = std::make_shared<BrowserFindResult>();
    m_page->findText(text, flags, [waiter, result](const QWebEngineFindTextResult& r) {
        result->matches = r.numberOfMatches();
        result->activeMatch = r.activeMatch();
        waiter->finish();
    });
    QPointer<NoteBrowser> self(this);
    if (!waitFor(waiter, m_timeout, m_page)) {
        if (self)
            m_lastError = QStringLiteral("timeout");
        return std::nullopt;
    }
    return *result;
}

std::optional<bool> NoteBrowser::replaceText(const QString& findText, const QString& replacementHtml, bool all)
{
    // An empty find text answers false without calling the page.
    if (findText.isEmpty())
        return false;
    const auto replaced = callValue(scripts::replaceText(findText, replacementHtml, all));
    if (!replaced)
        return std::nullopt;
    // The script answers how many replacements it made.
    return replaced->toInt() > 0;
}

bool NoteBrowser::print(QPrinter* printer)
{
    if (!printer || !m_ready) {
        m_lastError = QStringLiteral("not ready");
        return false;
    }
    // A PDF still being made is waited for first, since the engine makes one at a time.
    if (!waitForStartedPdf())
        return false;
    auto waiter = std::make_shared<Waiter>();
    auto success = std::make_shared<bool>(false);
    QPointer<NoteBrowser> self(this);
    const auto c = connect(m_view, &QWebEngineView::printFinished, this, [waiter, success](bool ok) {
        *success = ok;
        waiter->finish();
    });
    m_view->print(printer);
    // Bounded by the print timeout, not the call timeout, and guarded by the view.
    const bool finished = waitFor(waiter, m_printTimeout, m_view);
    if (!self)
        return false;
    disconnect(c);
    if (!finished)
        m_lastError = QStringLiteral("timeout");
    return finished && *success;
}

std::optional<QByteArray> NoteBrowser::printToPdf(const QPageLayout& layout, const QPageRanges& ranges)
{
    auto pdf = std::make_shared<QByteArray>();
    QPointer<NoteBrowser> self(this);
    // The PDF just started is at once waited for through waitForStartedPdf, which finds its waiter
    // in m_startedPdf; the callback has then filled pdf.
    if (!startPrintToPdf(layout, ranges, [pdf](const QByteArray& bytes) { *pdf = bytes; }) ||
        !waitForStartedPdf() || !self)
        return std::nullopt;
    // An empty result is how the engine reports that it made no PDF.
    if (pdf->isEmpty()) {
        m_lastError = QStringLiteral("the engine made no PDF");
        return std::nullopt;
    }
    return *pdf;
}

bool NoteBrowser::isPlaceInPage(const QUrl& url)
{
    // "about:blank#top" is a place in the page; "about:blank?x#top" and a fragment on any other
    // address are not.
    return url.hasFragment() && !url.hasQuery() && url.adjusted(QUrl::RemoveFragment) == kBlank;
}

std::optional<bool> NoteBrowser::scrollToPlace(const QString& name)
{
    auto v = callValue(scripts::scrollToPlace(name));
    if (!v)
        return std::nullopt;
    return v->toBool();
}

bool NoteBrowser::startPrintToPdf(const QPageLayout& layout, const QPageRanges& ranges,
                                  std::function<void(const QByteArray&)> done)
{
    if (!m_ready) {
        m_lastError = QStringLiteral("not ready");
        return false;
    }
    if (!waitForStartedPdf())
        return false;
    auto waiter = std::make_shared<Waiter>();
    // Stored so a later print, PDF or the destructor waits for this one.
    m_startedPdf = waiter;
    QPointer<NoteBrowser> self(this);
    m_page->printToPdf(
        [waiter, self, done = std::move(done)](const QByteArray& bytes) {
            // The waiter is finished even when the browser is gone, and done is called only while
            // the browser lives.
            waiter->finish();
            if (self)
                done(bytes);
        },
        layout, ranges);
    return true;
}

// The engine makes one PDF at a time: a started one is waited for before the next print.
bool NoteBrowser::waitForStartedPdf()
{
    const std::shared_ptr<Waiter> started = m_startedPdf;
    if (!started)
        return true;
    QPointer<NoteBrowser> self(this);
    const bool finished = waitFor(started, m_printTimeout, m_view);
    if (!self)
        return false;
    // On a timeout m_startedPdf stays set, so the next print or PDF waits for it again.
    if (!finished) {
        m_lastError = QStringLiteral("timeout");
        return false;
    }
    // Cleared only when no newer PDF replaced it during the wait.
    if (m_startedPdf == started)
        m_startedPdf.reset();
    return true;
}

void NoteBrowser::focusDocument()
{
    m_view->setFocus(Qt::OtherFocusReason);
    // The view's focus proxy is the engine's inner widget that takes the keys, so it is given
    // focus as well.
    if (QWidget* proxy = m_view->focusProxy())
        proxy->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
