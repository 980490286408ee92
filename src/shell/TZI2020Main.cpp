#include "shell/TZI2020Main.h"

#include "search/MThread.h"

#include "shell/AboutBox.h"
#include "shell/ApplicationEvents.h"
#include "shell/ColorSchemeCommands.h"
#include "shell/Construction.h"
#include "shell/ExceptionBox.h"
#include "shell/ImageList.h"
#include "shell/MainWindowFrame.h"
#include "shell/MessageHook.h"
#include "shell/NoteWindowFrames.h"
#include "shell/Shutdown.h"
#include "shell/StartUp.h"
#include "shell/TemplateCommands.h"
#include "shell/WindowManagement.h"
#include "shell/WindowTabBar.h"
#include "ui_TZI2020Main.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "storage/LanguageFileCheck.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"
#include "storage/gui/ApplyLanguage.h"
#include "storage/gui/Dialogs.h"
#include "platform/tree/VirtualTree.h"
#include "trees/NodeSaving.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/TreeHandlers.h"

#include "editor/EditorHandlers.h"
#include "search/gui/SearchHandlers.h"
#include "search/gui/SearchPage.h"
#include "platform/tree/VirtualTree.h"
#include "trees/gui/NoteLocator.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QQuickWidget>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>

TZI2020Main::TZI2020Main(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::TZI2020Main>())
{
    // Every helper reaches the main window through the global reference, also during construction.
    storage::setZI2020Main(this);
    storage::initMainPaths();
    setObjectName(QStringLiteral("ZI2020Main"));
    // Before anything reads the settings file: one that is no text is set aside, and the program goes on
    // with a new one; one that cannot be read, or set aside, gives the defaults and takes no write.
    if (const QString notice = storage::setAsideUnreadableSettingsFile(); !notice.isEmpty())
        startProblems.append(notice);

    // 1. The components of the form description.
    m_ui->setupUi(this);
    QFont formFont(QStringLiteral("宋体")); // the program maps the family to an installed Song font
    formFont.setPixelSize(13);
    setFont(formFont);
    createCodeComponents();
    m_frame = std::make_unique<shell::MainWindowFrame>(*this);
    m_tabs = std::make_unique<shell::WindowTabBar>(*this);
    m_hook = std::make_unique<shell::MessageHook>(*this);
    m_windows = std::make_unique<shell::WindowManagement>(*this);
    m_schemes = std::make_unique<shell::ColorSchemeCommands>(*this);
    m_templates = std::make_unique<shell::TemplateCommands>(*this);
    m_startUp = std::make_unique<shell::StartUp>(*this);
    m_shutdown = std::make_unique<shell::Shutdown>(*this);
    bindForm();
    installHandlersOfOtherSubsystems();
    // Whoever starts a worker pass, the field names the worker that runs it.
    connect(search::mThread(), &QThread::started, this, [this] { WorkerThread = search::mThread(); });

    // 3. The two command-less buttons at the foot of the tool panel lie outside its visible part.
    m_ui->PanelTxtToolT1->setFixedHeight(383);

    // 4. The paths, before any language or settings access.
    const storage::MainPaths& paths = storage::mainPaths();
    CatalogueFile = paths.catalogueFile;
    BackupDir = paths.backupDir;
    RecycleBinFile = paths.recycleBinFile;
    TagTreeFile = paths.tagTreeFile;
    FavouritesFile = paths.favouritesFile;
    LanguageFile = paths.languageFile;

    // 5.-15.
    storage::ApplyLanguage(this);
    if (const QString problem = storage::languageFileProblem(); !problem.isEmpty())
        startProblems.append(problem);
    shell::Construction steps(*this);
    steps.buttonPictures();
    steps.initialSize();
    steps.colourDefaults();
    m_ui->TabSet1->clearTabs();
    QString error;
    if (!m_schemes->ColorSchemeFile(0, QString(), &error))
        startProblems.append(error);
    m_schemes->ApplyColorScheme();
    steps.userSchemeMenu();
    steps.pageStyleTabs();
    steps.templateMenu();
    steps.windowSettings();
    steps.versionMark();
    steps.fixedTrees();

    // The form's OnCreate runs after the constructor body.
    FormCreate();
}

TZI2020Main::~TZI2020Main()
{
    m_shutdown->FormDestroy();
    qApp->removeEventFilter(m_hook.get());
    TTXT1::setNoteClosedIdleHandler({});
    // The note windows go before the handler objects they may still call.
    if (QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* child : area->subWindowList())
            delete child;
    }
    if (storage::ZI2020Main() == this)
        storage::setZI2020Main(nullptr);
}

void TZI2020Main::createCodeComponents()
{
    ImageList1 = new shell::ImageList(this);
    ApplicationEvents1 = new shell::ApplicationEvents(this);

    TrayIcon1 = new QSystemTrayIcon(ImageList1->icon(4), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setContextMenu(m_ui->PopupMenuTyI); // shown by the frame once a tray is there
    setWindowIcon(ImageList1->icon(4));

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    OP1 = new QFileDialog(this);
    OP1->setObjectName(QStringLiteral("OP1"));

    // The note windows' browsers draw through the graphics card. A window shown without such a child is
    // made anew on the display when the first one comes in, and a click in that moment is lost; with
    // this hidden one the window is made for them from the start.
    auto* browserSurface = new QQuickWidget(this);
    browserSurface->setObjectName(QStringLiteral("BrowserSurface"));
    browserSurface->hide();
}

void TZI2020Main::bindForm()
{
    Ui::TZI2020Main& ui = *m_ui;
    // Menu items the form marks as separators; submenus answer to their own name as menu items too.
    for (QAction* action : findChildren<QAction*>()) {
        if (action->property("IsSeparator").toBool())
            action->setSeparator(true);
        const QVariant image = action->property("ImageIndex");
        if (image.isValid())
            action->setIcon(ImageList1->icon(image.toInt()));
    }
    for (QMenu* sub : {ui.KuOP, ui.HtmBai, ui.BJchgICO}) {
        sub->menuAction()->setObjectName(sub->objectName());
        storage::markMenuItem(sub->menuAction());
        const QVariant image = sub->property("ImageIndex");
        if (image.isValid())
            sub->setIcon(ImageList1->icon(image.toInt()));
    }
    auto* side = new QActionGroup(ui.PopupMenuToolSET);
    side->addAction(ui.ToolSetRe);
    side->addAction(ui.ToolSetLe);
    side->setExclusive(true);

    // Menu items that stand for an action show its caption and picture. The note editor binds the items
    // of its own commands (N11, N2, ...) itself; the others run their action here.
    static const char* const kForwarded[] = {"N8", "N3", "N19"};
    for (QAction* item : findChildren<QAction*>()) {
        const QString name = item->property("ActionName").toString();
        QAction* action = name.isEmpty() ? nullptr : findChild<QAction*>(name);
        if (!action)
            continue;
        auto mirror = [item, action] {
            item->setText(action->text());
            item->setIcon(action->icon());
            item->setEnabled(action->isEnabled());
        };
        mirror();
        connect(action, &QAction::changed, item, mirror);
        for (const char* forwarded : kForwarded)
            if (item->objectName() == QLatin1String(forwarded))
                connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    }
    // The tool buttons' clicks are bound with the editing commands (installEditorHandlers).
    // Context menus the form gives its components.
    auto contextMenu = [](QWidget* widget, QMenu* menu) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, widget,
                [widget, menu](const QPoint& at) { menu->popup(widget->mapToGlobal(at)); });
    };
    for (QWidget* line : {static_cast<QWidget*>(ui.TabSet1), static_cast<QWidget*>(ui.TabSetRL),
                          static_cast<QWidget*>(ui.TabSetTopLin)})
        contextMenu(line, ui.PopupMenuBJTIT);
    contextMenu(ui.LabelMR, ui.PopupMenuToolSET);
    contextMenu(ui.PanelTxtTool, ui.PopupMenuToolSET);

    new shell::NoteWindowFrames(ui.MDIClient);
    m_frame->bind();
    m_tabs->bind();
    m_windows->bind();
    m_schemes->bind();
    m_hook->install();
    m_shutdown->bind();

    connect(ui.EXEClose, &QAction::triggered, this, &TZI2020Main::EXECloseExecute);
    connect(ui.AboutZV, &QAction::triggered, this, [this] { shell::guarded([this] { shell::AboutZVExecute(*this); }); });
    connect(ui.RedMe, &QAction::triggered, this, [this] { shell::guarded([this] { shell::RedMeExecute(*this); }); });

    // A note window destroyed while the program runs asks for the tab rebuild at the next idle moment.
    TTXT1::setNoteClosedIdleHandler([this] {
        ApplicationEvents1->setOnIdle(QStringLiteral("NoteClosedIdleHandler"), [this] { NoteClosedIdleHandler(); });
    });
}

void TZI2020Main::installHandlersOfOtherSubsystems()
{
    trees::installTreeHandlers(this);
    for (const char* name : {"TreeBJ", "TreeBQ", "TreeHuiShouZhan", "TreeShouCang", "TreeSS"}) {
        if (auto* tree = findChild<platform::VirtualTree*>(QString::fromLatin1(name))) {
            tree->store().onSaveNode = [this, tree](const platform::TreeNode* node, QByteArray& stream) {
                TreeBJSaveNode(tree, const_cast<platform::TreeNode*>(node), stream);
            };
        }
    }
    editor::installEditorHandlers(this);
    search::SearchPage::setNoteLocator([](const QString& libraryId, const QString& noteId) {
        trees::LocateNote(1, libraryId, storage::mainComponent<platform::VirtualTree>("TreeBJ"), 1, noteId);
    });
    search::installSearchHandlers(this);
}

void TZI2020Main::TreeBJSaveNode(platform::VirtualTree* tree, platform::TreeNode* node, QByteArray& stream)
{
    trees::saveNodeEvent(tree->objectName(), node, stream, LibraryIndexText);
}

QMdiArea* TZI2020Main::mdiArea() const
{
    return m_ui->MDIClient;
}

QList<QMdiSubWindow*> TZI2020Main::MDIChildren() const
{
    QList<QMdiSubWindow*> children = m_ui->MDIClient->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(children.begin(), children.end());
    return children;
}

QMdiSubWindow* TZI2020Main::ActiveMDIChild() const
{
    return m_ui->MDIClient->currentSubWindow();
}

bool TZI2020Main::closing() const
{
    return editor::programClosing();
}

void TZI2020Main::FormCreate()
{
    m_startUp->FormCreate();
}

void TZI2020Main::RebuildWindowTabs()
{
    m_tabs->RebuildWindowTabs();
}

void TZI2020Main::StartupIdleHandler()
{
    m_startUp->StartupIdleHandler();
}

void TZI2020Main::NoteClosedIdleHandler()
{
    m_startUp->NoteClosedIdleHandler();
}

void TZI2020Main::EXECloseExecute()
{
    close();
}

void TZI2020Main::JMFN1Click(QObject* sender)
{
    shell::guarded([&] { m_schemes->JMFN1Click(sender); });
}

void TZI2020Main::XCFN1Click(QObject* sender)
{
    shell::guarded([&] { m_templates->XCFN1Click(sender); });
}

void TZI2020Main::KuCK(QObject* sender)
{
    shell::guarded([&] { trees::KuCK(sender); });
}

namespace {

// Runs a handler of the search page, if the window has one.
template <class Fn>
void onSearchPage(TZI2020Main* main, Fn&& fn)
{
    if (search::SearchPage* page = search::searchPage(main))
        shell::guarded([&] { fn(*page); });
}

} // namespace

void TZI2020Main::ButtonSSokClick()
{
    onSearchPage(this, [](search::SearchPage& page) { page.ButtonSSokClick(); });
}

void TZI2020Main::ButtonSSnoClick()
{
    onSearchPage(this, [](search::SearchPage& page) { page.ButtonSSnoClick(); });
}

void TZI2020Main::TreeSSColumnClick(int column)
{
    onSearchPage(this, [column](search::SearchPage& page) { page.TreeSSColumnClick(column); });
}

void TZI2020Main::ComboBoxSSFWChange()
{
    onSearchPage(this, [](search::SearchPage& page) { page.ComboBoxSSFWChange(); });
}

void TZI2020Main::ComboBoxSSLXChange()
{
    onSearchPage(this, [](search::SearchPage& page) { page.ComboBoxSSLXChange(); });
}

void TZI2020Main::closeEvent(QCloseEvent* event)
{
    m_shutdown->closeEvent(event);
}

void TZI2020Main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_frame->windowStateChanged();
}

void TZI2020Main::reportStartProblems()
{
    if (startProblems.isEmpty())
        return;
    const QStringList problems = startProblems;
    startProblems.clear();
    storage::ShowInfo(problems.join(QStringLiteral("\r\r")));
}

void TZI2020Main::showCentred()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
    show();
    m_frame->windowStateChanged();
}
