#pragma once
// The note-book's main window: the borderless MDI frame with the title row and tab bar of note windows,
// the left panel with its five trees, the tool panel, the page set-up panel, every action, menu and dialog
// of the program, and the note windows as MDI children. Its components come from TZI2020Main.ui; other
// subsystems reach them by objectName through storage::ZI2020Main().
//
// The class is declared outside any namespace so that its class name is exactly "TZI2020Main". Its
// handlers forward to small classes by concern (frame, tab bar, hook, window management, colour schemes,
// templates, start-up, shutdown); the handler names are the ones the rest of the program uses.
#include "shell/ColorScheme.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

namespace Ui {
class TZI2020Main;
}

class QColorDialog;
class QFileDialog;
class QFontDialog;
class QMdiArea;
class QMdiSubWindow;
class QSystemTrayIcon;

namespace platform {
class TreeNode;
class VirtualTree;
} // namespace platform

namespace shell {
class ApplicationEvents;
class ColorSchemeCommands;
class ImageList;
class MainWindowFrame;
class MessageHook;
class Shutdown;
class StartUp;
class TemplateCommands;
class WindowManagement;
class WindowTabBar;
} // namespace shell

class TZI2020Main : public QMainWindow {
    Q_OBJECT
    // Reached by name by the library tree save (storage::SaveLibraryTree).
    Q_PROPERTY(QString LibraryIndexText MEMBER LibraryIndexText)
public:
    // Builds the window (the constructor steps of the main window). storage::ZI2020Main() points to it
    // from the first step on. An unreadable fixed tree is reported and left empty; it never ends the start.
    explicit TZI2020Main(QWidget* parent = nullptr);
    ~TZI2020Main() override;

    Ui::TZI2020Main& ui() const { return *m_ui; }

    // --- fields ---
    QObject* WorkerThread = nullptr; // the worker of the pass started last; only recorded, a pass ends by itself
    QString CatalogueFile;
    QString LanguageFile;
    QString BackupDir;
    QString RecycleBinFile;
    QString TagTreeFile;
    QString FavouritesFile;
    QString LibraryIndexText; // the LibraryIndexLines of TreeBJ while it is saved, else empty
    shell::ColorSlots Colors; // FrameColor, TitleColor, MainColor, the tab colours, list and tool colours

    // --- components made in code (each with its objectName) ---
    shell::ImageList* ImageList1 = nullptr;
    shell::ApplicationEvents* ApplicationEvents1 = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QColorDialog* ColorDialog1 = nullptr;
    QFontDialog* FontDialog1 = nullptr;
    QFileDialog* OP1 = nullptr;

    // --- the handlers by concern ---
    shell::MainWindowFrame& frame() const { return *m_frame; }
    shell::WindowTabBar& windowTabs() const { return *m_tabs; }
    shell::MessageHook& hook() const { return *m_hook; }
    shell::WindowManagement& windows() const { return *m_windows; }
    shell::ColorSchemeCommands& schemes() const { return *m_schemes; }
    shell::TemplateCommands& templates() const { return *m_templates; }
    shell::StartUp& startUp() const { return *m_startUp; }
    shell::Shutdown& shutdown() const { return *m_shutdown; }

    // --- the note windows ---
    QMdiArea* mdiArea() const;
    // MDIChildren: the most recently activated first.
    QList<QMdiSubWindow*> MDIChildren() const;
    // ActiveMDIChild: the current child window, also while the application is inactive.
    QMdiSubWindow* ActiveMDIChild() const;

    // The closing flag: the Tag of EXEClose is 100 from the close query on.
    bool closing() const;

    // Problems met while the window was built (unreadable tree files, pictures); shown once it is up.
    QStringList startProblems;

    // The save-node event of the five trees: writes the node's payload into the stream and, for TreeBJ,
    // appends its LibraryIndexLine to LibraryIndexText.
    void TreeBJSaveNode(platform::VirtualTree* tree, platform::TreeNode* node, QByteArray& stream);

public slots:
    void FormCreate();
    void RebuildWindowTabs();
    void StartupIdleHandler();
    void NoteClosedIdleHandler();
    void EXECloseExecute();

    // Handlers that menu items made at run time invoke by name (AddMenuItem).
    void JMFN1Click(QObject* sender);
    void XCFN1Click(QObject* sender);
    void KuCK(QObject* sender);

    // The search page (search::SearchPage); its widgets are bound to these.
    void ButtonSSokClick();
    void ButtonSSnoClick();
    void TreeSSColumnClick(int column);
    void ComboBoxSSFWChange();
    void ComboBoxSSLXChange();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    // Shows what went wrong while the window was built (once it is up).
    void reportStartProblems();
    // The window's first showing: centred on the screen's work area.
    void showCentred();

private:
    void createCodeComponents();
    void bindForm();
    void installHandlersOfOtherSubsystems();

    std::unique_ptr<Ui::TZI2020Main> m_ui;
    std::unique_ptr<shell::MainWindowFrame> m_frame;
    std::unique_ptr<shell::WindowTabBar> m_tabs;
    std::unique_ptr<shell::MessageHook> m_hook;
    std::unique_ptr<shell::WindowManagement> m_windows;
    std::unique_ptr<shell::ColorSchemeCommands> m_schemes;
    std::unique_ptr<shell::TemplateCommands> m_templates;
    std::unique_ptr<shell::StartUp> m_startUp;
    std::unique_ptr<shell::Shutdown> m_shutdown;
};
