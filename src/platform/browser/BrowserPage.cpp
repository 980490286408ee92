#include "platform/browser/BrowserPage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace platform {

namespace {
const QUrl kBlank(QStringLiteral("about:blank"));

// The engine never asks about some links a user follows: a file address from the blank page is blocked
// inside the page, and a link to the blank page with an anchor or a query stays in the document. So every
// link the engine would follow (not in editable content, plain left click or key, no other target) is
// held back in the page and sent as a navigation to kLinkScheme, which carries the link's address.
const QString kLinkScheme = QStringLiteral("qy-link");
const char* kLinkWatch = R"JS(
(function () {
  document.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.shiftKey || e.altKey || e.metaKey) return;
    var link = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;
    if (!link || link.isContentEditable || (link.parentNode && link.parentNode.isContentEditable)) return;
    var target = (link.getAttribute('target') || '').toLowerCase();
    if (target && target !== '_self' && target !== '_top' && target !== '_parent') return;
    var href = link.href;
    if (!href || href === 'about:blank') return;
    e.preventDefault();
    location.assign('qy-link:' + encodeURIComponent(href));
  }, true);
})();
)JS";

// A printed page shows no caret (the engine draws the one of the focused page into its PDF). The sheet is
// adopted, so it is no part of the document the program reads and saves.
const char* kPrintStyle = R"JS(
(function () {
  var sheet = new CSSStyleSheet();
  sheet.replaceSync('@media print { * { caret-color: transparent !important; } }');
  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
})();
)JS";

// The address a held-back link carries, or an empty address for any other.
QUrl heldBackLink(const QUrl& url)
{
    if (url.scheme() != kLinkScheme)
        return QUrl();
    return QUrl(QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()));
}
} // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    addProgramScript(QStringLiteral("qyLinkWatch"), QString::fromLatin1(kLinkWatch), QWebEngineScript::DocumentCreation);
    addProgramScript(QStringLiteral("qyPrintStyle"), QString::fromLatin1(kPrintStyle), QWebEngineScript::DocumentCreation);
}

void BrowserPage::addProgramScript(const QString& name, const QString& source, QWebEngineScript::InjectionPoint when)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(when);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    scripts().insert(script);
}

QWebEngineProfile* BrowserPage::noteProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance()); // no storage name: off the record
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }
    return profile;
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (url == kBlank)
        return true;
    const QUrl link = heldBackLink(url);
    emit navigationRefused(link.isEmpty() ? url : link, isMainFrame);
    return false;
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    return nullptr;
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {}

} // namespace platform
