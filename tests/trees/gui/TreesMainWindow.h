/*
 * Builds a main window whose widgets, menus and actions carry the object names the tree and
 * storage commands look up, and a fixture that gives each test a fresh program folder, scripted
 * replies to dialogs and helpers for libraries, notes, selection and files. SetUp creates the data
 * folders, sets the program folder and main paths, and installs the dialog script before it
 * creates and shows the window. TearDown undoes this in reverse. Every dialog request goes into
 * asked, and answers is used up from the front. The open library's ID is read back from the KuOP
 * action's hint.
 */
#pragma once
// A stand-in for the main window holding the named components the tree commands reach, in a temporary
// program folder, with scripted answers for the program's boxes.
#include "support/ProgramFolder.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/NodeRecord.h"
#include "trees/gui/IconCommands.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/TreeHandlers.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <deque>

namespace qytest {

// ImageList1: 79 plain pictures.
class TestImageList : public QObject {
    Q_OBJECT
public:
    // Seventy-nine 16×16 pictures, one per hue step of 4 (0 to 312, inside QColor's 0–359 range),
    // each with a different hue. The list is found as the window's child named ImageList1.
    explicit TestImageList(QObject* parent)
        : QObject(parent)
    {
        setObjectName("ImageList1");
        for (int i = 0; i < 79; ++i) {
            QPixmap p(16, 16);
            p.fill(QColor::fromHsv(i * 4, 200, 200));
            m_icons.append(QIcon(p));
        }
    }
    // Q_INVOKABLE so it can be called through the meta-object by name, and it returns the list by
    // value.
    Q_INVOKABLE QList<QIcon> icons() const { return m_icons; }

private:
    QList<QIcon> m_icons;
};

class TreesMainWindow : public QMainWindow {
    Q_OBJECT
public:
    TreesMainWindow()
    {
        setObjectName("ZI2020Main");
        // The window is registered with storage::setZI2020Main here, and the destructor sets it
        // back to nullptr.
        storage::setZI2020Main(this);
        resize(900, 600);
        auto* left = new QWidget(this);
        left->setObjectName("PanelLeft");
        auto* layout = new QVBoxLayout(left);
        auto* dock = new QWidget(this);
        auto* split = new QHBoxLayout(dock);
        mdi = new QMdiArea(dock);
        split->addWidget(left);
        // Stretch 1 gives the MDI area the space the left column does not use.
        split->addWidget(mdi, 1);
        setCentralWidget(dock);

        // The widget helper creates, names and appends to the left layout, so the order of these
        // calls is the column's top-to-bottom order.
        titleRow = widget<QWidget>("PanelTopT", left, layout);
        titleRow->setFixedHeight(24);
        auto* titleLayout = new QHBoxLayout(titleRow);
        speedButtonKu = new QToolButton(titleRow);
        speedButtonKu->setObjectName("SpeedButtonKu");
        titleLayout->addWidget(speedButtonKu);
        widget<QWidget>("PanelTopL", left, layout);
        widget<QWidget>("TabSetTopLin", left, layout);
        toolPanel = widget<QWidget>("PanelTxtTool", left, layout);
        speedButtonNewBJ = new QToolButton(toolPanel);
        speedButtonNewBJ->setObjectName("SpeedButtonNewBJ");
        // This button has toolPanel as parent but is in no layout, so it is reached only by its
        // name.
        auto* readOnly = new QToolButton(toolPanel);
        readOnly->setObjectName("SpeedButtonOlRedO1");

        pages = widget<QTabBar>("TabSetTL", left, layout);
        for (const char* t : {"笔记", "标签", "共享", "回收站", "收藏", "搜索"})
            pages->addTab(QString::fromUtf8(t));
        // pageChanges logs each index currentChanged reports, so a test can see which pages a
        // command passed through.
        connect(pages, &QTabBar::currentChanged, this, [this](int i) { pageChanges.append(i); });
        libraryTabs = widget<QTabBar>("TabSetBiJiKU", left, layout);
        windowTabs = widget<QTabBar>("TabSet1", left, layout);
        notes = widget<platform::VirtualTree>("TreeBJ", left, layout);
        tags = widget<platform::VirtualTree>("TreeBQ", left, layout);
        favourites = widget<platform::VirtualTree>("TreeShouCang", left, layout);
        bin = widget<platform::VirtualTree>("TreeHuiShouZhan", left, layout);
        search = widget<platform::VirtualTree>("TreeSS", left, layout);
        new TestImageList(this);

        // kuOP is added first and the FGF1 separator second, so per-library entries begin at index
        // 2, which libraryItems relies on.
        libraryMenu = menu("PopupMenuKu");
        kuOP = new QAction(QString::fromUtf8("库操"), libraryMenu);
        kuOP->setObjectName("KuOP");
        QMenu* ops = menu("PopupMenuKuOP");
        kuOP->setMenu(ops);
        libraryMenu->addAction(kuOP);
        QAction* fgf1 = libraryMenu->addSeparator();
        fgf1->setObjectName("FGF1");
        // FGF1's hint is "[!|3~", the same string the tests find between a library ID and a parent
        // note ID in entry XIDs.
        platform::setHint(fgf1, QStringLiteral("[!|3~"));
        ops->addAction(action("KuNew", "新库"));
        ops->addAction(action("KuChMM", "重"));
        ops->addAction(action("KuDel", "删"));
        ops->addAction(action("KuUp", "刷"));
        ops->addAction(action("KuShowTool", "显库", true));

        QMenu* bj = menu("PopupMenuBJ");
        // Each action takes its own name as caption. BJnew and BJDaoRu are then given real
        // captions, and two actions get ImageIndex properties.
        for (const char* name : {"BJnew", "BJ_NewGeng", "BJ_ChongMM", "BQInsBJ", "SCIns", "BJdel", "BJdelRe", "BJDaoRu"})
            bj->addAction(action(name, name));
        find<QAction>("BJnew")->setText(QString::fromUtf8("新记"));
        find<QAction>("BJDaoRu")->setText(QString::fromUtf8("导入"));
        find<QAction>("BQInsBJ")->setProperty("ImageIndex", 9);
        find<QAction>("SCIns")->setProperty("ImageIndex", 55);
        QMenu* icons = menu("BJchgICO");
        // One captionless action is created for each item of trees::IconCommands::kIconItems,
        // named after it.
        for (const auto& item : trees::IconCommands::kIconItems)
            icons->addAction(action(item.name, ""));
        QMenu* bq = menu("PopupMenuBQ");
        for (const char* name : {"BQchgmm", "BQnew", "BQdel"})
            bq->addAction(action(name, name));
        QMenu* sc = menu("PopupMenuShouCang");
        for (const char* name : {"SCchgMM", "SCdel"})
            sc->addAction(action(name, name));
        QMenu* hs = menu("PopupMenuHuiShouZhan");
        for (const char* name : {"HuiFu1", "HuiDel"})
            hs->addAction(action(name, name));
        QMenu* newNote = menu("PopupMenuNewBJ");
        // The same two action objects are added again, not copies, so both menus share one action.
        newNote->addAction(find<QAction>("BJnew"));
        newNote->addAction(find<QAction>("BJ_NewGeng"));
        for (const char* name : {"BJChgMM2DQ", "BJgoLis", "EXEClose"})
            addAction(action(name, name));
        addAction(action("WBOlRed", "只读", true));
        addAction(action("WB_OlRedO1", "1读", true));
        QAction* limit = action("WindowsMax", "几窗");
        platform::setTag(limit, 4);
        addAction(limit);

        // Runs after every named widget, menu and action above exists.
        trees::installTreeHandlers(this);
    }
    ~TreesMainWindow() override
    {
        // Program closing is set before the note windows are deleted, and is not cleared here.
        editor::setProgramClosing(true);
        for (TTXT1* w : editor::noteWindows())
            delete w;
        storage::setZI2020Main(nullptr);
    }

    Q_INVOKABLE void KuCK(QObject* item) { trees::KuCK(item); }
    // Called by name through Q_INVOKABLE. tabRebuilds counts the calls. Signals are blocked so
    // clearing and refilling the bar emits no currentChanged. Each window's tag is its 1-based
    // position, one more than its tab's index.
    Q_INVOKABLE void RebuildWindowTabs()
    {
        ++tabRebuilds;
        const QSignalBlocker block(windowTabs);
        while (windowTabs->count() > 0)
            windowTabs->removeTab(0);
        int i = 0;
        for (TTXT1* w : editor::noteWindows()) {
            windowTabs->addTab(w->Cap);
            platform::setTag(w, ++i);
        }
    }

    template <class T>
    T* find(const char* name) const
    {
        // findChild searches all descendants and returns nullptr when no child has that name and
        // type.
        return findChild<T*>(QString::fromLatin1(name));
    }
    QAction* act(const char* name) const { return find<QAction>(name); }

    QMdiArea* mdi;
    QWidget* titleRow;
    QWidget* toolPanel;
    QToolButton* speedButtonKu;
    QToolButton* speedButtonNewBJ;
    QTabBar* pages;
    QTabBar* libraryTabs;
    QTabBar* windowTabs;
    platform::VirtualTree* notes;
    platform::VirtualTree* tags;
    platform::VirtualTree* favourites;
    platform::VirtualTree* bin;
    platform::VirtualTree* search;
    QMenu* libraryMenu;
    QAction* kuOP;
    QList<int> pageChanges;
    int tabRebuilds = 0;

private:
    template <class T>
    T* widget(const char* name, QWidget* parent, QVBoxLayout* layout)
    {
        auto* w = new T(parent);
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }
    QMenu* menu(const char* name)
    {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        return m;
    }
    // The parent is the window, so find locates the action even when it sits only in a menu.
    QAction* action(const char* name, const char* caption, bool checkable = false)
    {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        return a;
    }
};

// The answers the scripted boxes give, in order; a box without an answer is refused.
struct Answer {
    // Yes and No choose those message-box buttons, and every other kind chooses Ok. Only Text
    // accepts an input dialog, with its text.
    enum Kind { Yes, No, Text, Cancel, Ok } kind;
    QString text;
};

class TreesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion ends SetUp before any folder or window is made.
        ASSERT_TRUE(folder.valid());
        QDir().mkpath(folder.file("QYSystem/KuData/BuData"));
        QDir().mkpath(folder.file("QYSystem/Language"));
        platform::setProgramDir(folder.path());
        storage::initMainPaths(folder.path());
        // The request is recorded before it is answered, so refused boxes count too. An empty
        // queue rejects the box. A message box without the wanted button is rejected, and any
        // other dialog type is accepted.
        storage::setDialogScript([this](QDialog* box, const storage::DialogRequest& request) {
            asked.append(request);
            if (answers.empty()) {
                box->reject();
                return;
            }
            const Answer a = answers.front();
            answers.pop_front();
            if (auto* mb = qobject_cast<QMessageBox*>(box)) {
                QAbstractButton* b = mb->button(a.kind == Answer::Yes ? QMessageBox::Yes
                                                : a.kind == Answer::No ? QMessageBox::No
                                                                       : QMessageBox::Ok);
                if (b)
                    b->click();
                else
                    box->reject();
            } else if (auto* ib = qobject_cast<QInputDialog*>(box)) {
                if (a.kind == Answer::Text) {
                    ib->setTextValue(a.text);
                    ib->accept();
                } else {
                    ib->reject();
                }
            } else {
                box->accept();
            }
        });
        // The window is created after the script is installed, so any box it opens is scripted.
        window = std::make_unique<TreesMainWindow>();
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, so its destructor runs while the dialog script and program folder
        // are still set.
        window.reset();
        storage::setDialogScript({});
        platform::setProgramDir(QString());
    }

    const storage::MainPaths& paths() const { return storage::mainPaths(); }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // Every file of the data folders with its content, to show that nothing was written.
    QMap<QString, QByteArray> snapshot() const
    {
        // Only the files directly in the data and backup folders are taken, keyed by folder plus
        // name.
        QMap<QString, QByteArray> files;
        for (const QString& dir : {paths().dataDir, paths().backupDir})
            for (const QString& name : QDir(dir).entryList(QDir::Files))
                files.insert(dir + name, readAll(dir + name));
        return files;
    }
    static trees::NoteNodeData& rec(platform::TreeNode* n) { return trees::nodeRecord(n); }
    // A node with no record gives an empty title.
    static QString cap(const platform::TreeNode* n) { return trees::findRecord(n) ? trees::findRecord(n)->Cap : QString(); }
    QString openLibrary() const
    {
        // Field 2 of KuOP's hint, split by the record separator, or "NULL" when the field is
        // absent.
        return storage::RecordField(storage::recordSeparator(), platform::hint(window->kuOP), 2, "NULL");
    }
    // A new library, opened.
    QString newLibrary()
    {
        trees::LibraryCommands::KuNewExecute(nullptr);
        return openLibrary();
    }
    // A new note of the open library, under parent or at the top level; nothing stays selected.
    platform::TreeNode* newNote(const QString& title, platform::TreeNode* parent = nullptr, const QString& text = {})
    {
        platform::NodeStore& s = window->notes->store();
        // Selection is cleared before and after, so the parent is the only node selected while
        // CreateNote runs (0 when a parent is given, 1 otherwise) and no selection leaks into the
        // test.
        s.clearSelection();
        if (parent)
            s.setSelected(parent, true);
        platform::TreeNode* n = storage::CreateNote(parent ? 0 : 1, title, text);
        s.clearSelection();
        return n;
    }
    void saveLibrary() { storage::SaveLibraryTree(0, openLibrary()); }
    platform::TreeNode* nodeOf(platform::VirtualTree* tree, const QString& title) const
    {
        // Returns the first match in nodes() order, or nullptr, so duplicate titles resolve to the
        // first one found.
        for (platform::TreeNode* n : tree->store().nodes())
            if (cap(n) == title)
                return n;
        return nullptr;
    }
    void selectOnly(platform::VirtualTree* tree, std::initializer_list<platform::TreeNode*> nodes)
    {
        tree->store().clearSelection();
        for (platform::TreeNode* n : nodes)
            tree->store().setSelected(n, true);
    }
    TTXT1* windowOf(const QString& noteId) const
    {
        for (TTXT1* w : editor::noteWindows())
            if (w->ID == noteId)
                return w;
        return nullptr;
    }
    // Skips kuOP and the FGF1 separator, the first two actions of the library menu.
    QList<QAction*> libraryItems() const { return window->libraryMenu->actions().mid(2); }
    // The top-level titles of a tree.
    static QStringList topTitles(platform::VirtualTree* tree)
    {
        QStringList t;
        for (int i = 0; i < tree->store().topLevelCount(); ++i)
            t << cap(tree->store().topLevel(i));
        return t;
    }

    // Each fixture gets a fresh ProgramFolder, whose path SetUp uses as the program folder.
    ProgramFolder folder{true};
    std::unique_ptr<TreesMainWindow> window;
    std::deque<Answer> answers;
    // Every dialog request in the order shown, including those refused for want of an answer.
    QList<storage::DialogRequest> asked;
};

} // namespace qytest
