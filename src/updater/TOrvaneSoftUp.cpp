/*
 * The updater's window: a banner, a lazily made browser view, a download bar, an extract bar and a
 * hidden close button. The constructor builds these first, then hands the window to the controller
 * as its view, and only then opens the window endpoint and calls FormCreate. The view methods the
 * installer calls drive the bars, the page, the caption, the cursor and the error box. Closing
 * passes through closeEvent, which defers to the controller while it is busy, and m_closing keeps
 * requestClose from being asked twice.
 */
#include "TOrvaneSoftUp.h"

#include "ErrorBox.h"
#include "JpegImage.h"
#include "UpdaterController.h"
#include "platform/desktop/WindowCaption.h"
#include "platform/desktop/WindowDrag.h"
#include "platform/ipc/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <climits>

namespace {

// Pages shown in the updater may lead only to web addresses; local files are shown only when the updater
// itself asks for them (the release notes).
class UpdaterPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // A typed navigation, which includes setUrl, may open a local file, while a link inside a page
    // may not.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(isMainFrame);
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https" || scheme == u"about" || scheme == u"data")
            return true;
        return scheme == u"file" && type == NavigationTypeTyped;
    }
};

// The client area is fixed; the children's geometries below are laid out within 500 by 447.
constexpr int kClientWidth = 500;
constexpr int kClientHeight = 447;

} // namespace

TOrvaneSoftUp::TOrvaneSoftUp(updater::UpdaterContext context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("OrvaneSoftUp"));
    platform::setWindowCaption(this, QString()); // no caption of its own
    buildComponents();
    m_controller = std::make_unique<updater::UpdaterController>(std::move(context), *this);

    m_endpoint = new platform::WindowEndpoint(updater::kWindowClass, this);
    // A close asked for by another process goes through the controller, as a close from the window
    // does.
    m_endpoint->setCloseHandler([this] { m_controller->requestClose(); });
    m_endpoint->listen();

    m_controller->FormCreate();
}

TOrvaneSoftUp::~TOrvaneSoftUp() = default;

void TOrvaneSoftUp::buildComponents()
{
    setFixedSize(kClientWidth, kClientHeight);
    // Resources compiled into a static library must be registered before they can be read.
    Q_INIT_RESOURCE(updater); // the banner, compiled into this static library

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 500, 80);
    QFile banner(QStringLiteral(":/updater/banner.jpg"));
    // Without a readable banner the label stays empty.
    if (banner.open(QIODevice::ReadOnly))
        Image1->setPixmap(QPixmap::fromImage(updater::decodeJpeg(banner.readAll())));
    // Presses on the banner start a window drag through eventFilter.
    Image1->installEventFilter(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(25, 372, 448, 31);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setGeometry(25, 412, 448, 17);
    ProgressBar2->setRange(0, 100);
    ProgressBar2->setValue(0);
    ProgressBar2->setTextVisible(false);

    ButtonColse = new QPushButton(this);
    ButtonColse->setObjectName(QStringLiteral("ButtonColse"));
    ButtonColse->setGeometry(337, 438, 135, 25);
    ButtonColse->setCursor(Qt::PointingHandCursor);
    ButtonColse->setVisible(false);
    connect(ButtonColse, &QPushButton::clicked, this, &TOrvaneSoftUp::ButtonColseClick);
}

void TOrvaneSoftUp::ensureBrowser()
{
    // The browser engine starts with its first view: only a window that is shown gets one.
    if (WebBrowser1)
        return;
    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setPage(new UpdaterPage(WebBrowser1));
    // Release notes are UTF-8 text files, which declare no encoding of their own.
    WebBrowser1->settings()->setDefaultTextEncoding(QStringLiteral("utf-8"));
    WebBrowser1->setGeometry(0, 80, 500, 276);
    WebBrowser1->show();
    // m_pageLoading, read by waitForPage, follows the page's loads.
    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] { m_pageLoading = true; });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this] { m_pageLoading = false; });
}

void TOrvaneSoftUp::ButtonColseClick()
{
    close();
}

bool TOrvaneSoftUp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress)
        Image1MouseDown(static_cast<QMouseEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void TOrvaneSoftUp::Image1MouseDown(QMouseEvent* event)
{
    // A double click arrives as its own event type, so a press here is never the second click.
    platform::WindowDrag::of(this)->press(event);
}

void TOrvaneSoftUp::closeEvent(QCloseEvent* event)
{
    // A close from outside while the controller is busy is refused and passed to the controller,
    // which closes the window later through closeWindow.
    if (!m_closing && m_controller->busy()) {
        event->ignore();
        m_controller->requestClose();
        return;
    }
    // closeWindow sets m_closing before close(), so only a close from outside reaches requestClose
    // here.
    const bool fromOutside = !m_closing;
    m_closing = true;
    m_controller->FormClose();
    event->accept();
    if (fromOutside)
        m_controller->requestClose(); // ends the run: closeWindow only reports the end now
}

void TOrvaneSoftUp::closeWindow()
{
    if (!m_closing) {
        m_closing = true;
        close();
    }
    // ended is emitted on every call, also when the window was already closing.
    emit ended();
}

void TOrvaneSoftUp::showWindow()
{
    ensureBrowser();
    if (!isVisible()) {
        // The window is centred on the primary screen only when it is first shown.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
    raise();
    activateWindow();
}

bool TOrvaneSoftUp::windowShown() const
{
    return isVisible();
}

void TOrvaneSoftUp::setCaption(const QString& text)
{
    platform::setWindowCaption(this, text);
    m_title = text;
}

void TOrvaneSoftUp::setCloseCaption(const QString& text)
{
    ButtonColse->setText(text);
}

void TOrvaneSoftUp::setDownloadProgress(qint64 received, qint64 total)
{
    // The bar counts in int; very large files are shown in KiB.
    const int shift = total > INT_MAX || received > INT_MAX ? 10 : 0;
    // A negative total gives a maximum of 0.
    ProgressBar1->setMaximum(int(qMax<qint64>(total, 0) >> shift));
    ProgressBar1->setValue(int(qMin(received >> shift, qint64(ProgressBar1->maximum()))));
}

void TOrvaneSoftUp::fillDownloadBar()
{
    ProgressBar1->setValue(ProgressBar1->maximum());
}

void TOrvaneSoftUp::resetDownloadBar()
{
    ProgressBar1->setValue(0);
}

void TOrvaneSoftUp::setExtractProgress(int percent)
{
    ProgressBar2->setValue(qBound(0, percent, 100));
}

void TOrvaneSoftUp::showPage(const QUrl& address)
{
    ensureBrowser();
    const QString scheme = address.scheme().toLower();
    // Set before loading, so a waitForPage that comes before loadStarted still waits.
    m_pageLoading = true;
    // Any address other than http or https shows an empty page.
    WebBrowser1->setUrl(scheme == u"http" || scheme == u"https" ? address : QUrl(QStringLiteral("about:blank")));
}

void TOrvaneSoftUp::showReleaseNotes(const QString& file)
{
    ensureBrowser();
    m_pageLoading = true;
    WebBrowser1->setUrl(QUrl::fromLocalFile(file));
}

void TOrvaneSoftUp::waitForPage(int timeoutMs)
{
    if (!WebBrowser1)
        return;
    // Waits in slices of at most 20 ms, each ended early by loadFinished, until the page is loaded
    // or timeoutMs has passed.
    const QDeadlineTimer deadline(timeoutMs);
    while (m_pageLoading && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        connect(WebBrowser1, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void TOrvaneSoftUp::errorBox(const QString& title, const QString& message)
{
    // A hidden window is not used as the box's parent.
    updater::showErrorBox(isVisible() ? this : nullptr, title, message);
}

void TOrvaneSoftUp::beep()
{
    QApplication::beep();
}

void TOrvaneSoftUp::pump()
{
    QCoreApplication::processEvents();
}

void TOrvaneSoftUp::setBusyCursor(bool busy)
{
    // Override cursors stack, so each true must be matched by a false.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
