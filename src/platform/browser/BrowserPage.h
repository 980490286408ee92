#pragma once
// The engine page behind a NoteBrowser: it stays on about:blank (every other navigation is refused and
// reported, links the user follows included), opens no windows and keeps its console to itself.
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace platform {

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    // The profile shared by all note browsers: off the record, page scripts off.
    static QWebEngineProfile* noteProfile();
    // Runs `source` in the program's own script world of every new document of the page's main frame.
    void addProgramScript(const QString& name, const QString& source, QWebEngineScript::InjectionPoint when);

signals:
    void navigationRefused(const QUrl& url, bool isMainFrame);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
};

} // namespace platform
