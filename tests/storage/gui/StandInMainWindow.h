/*
 * Builds a main window whose children carry the object names listed below, and registers it with
 * setZI2020Main until it is destroyed. The three handlers only log their names in clicks, except
 * that KuCK also copies the sender's hint to kuOP and checks the sender. Tab changes on pages go
 * to pageChanges, and dress events go to dressMessages. MainWindowFixture creates a fresh window
 * after the storage folder is set up and drops it, together with any dialog script, before the
 * folder goes.
 */
#pragma once
// A small stand-in for the main window: the named components the storage services reach, the three
// handlers that AddMenuItem binds, and a record of the posted input-box dressing messages.
#include "../StorageFixture.h"
#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "storage/gui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QVBoxLayout>

namespace qytest {

class StandInMainWindow : public QMainWindow {
    Q_OBJECT
public:
    StandInMainWindow()
    {
        setObjectName("ZI2020Main");
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        setCentralWidget(central);

        title = new QLabel(QStringLiteral("小记"), central);
        title->setObjectName("LabelTI");
        layout->addWidget(title);

        libraryMenu = new QMenu(this);
        libraryMenu->setObjectName("PopupMenuKu");
        kuOP = new QAction(QStringLiteral("库操"), libraryMenu);
        kuOP->setObjectName("KuOP");
        libraryMenu->addAction(kuOP);
        fgf1 = libraryMenu->addSeparator();
        fgf1->setObjectName("FGF1");
        // The same separator text that ImportWindow sets on FGF1 as a literal.
        platform::setHint(fgf1, QString::fromLatin1(storage::kRecordSeparator));

        pages = new QTabBar(central);
        pages->setObjectName("TabSetTL");
        for (const char* t : {"N", "T", "S"})
            pages->addTab(t);
        layout->addWidget(pages);
        // Connected after the three tabs are added, so only later changes are logged.
        connect(pages, &QTabBar::currentChanged, this, [this](int i) { pageChanges.append(i); });

        libraryTabs = new QTabBar(central);
        libraryTabs->setObjectName("TabSetBiJiKU");
        layout->addWidget(libraryTabs);

        tree = new platform::VirtualTree(central);
        tree->setObjectName("TreeBJ");
        layout->addWidget(tree);

        scope = new QComboBox(central);
        scope->setObjectName("ComboBoxSSFW");
        kind = new QComboBox(central);
        kind->setObjectName("ComboBoxSSLX");
        layout->addWidget(scope);
        layout->addWidget(kind);

        tray = new QSystemTrayIcon(this);
        tray->setObjectName("TrayIcon1");

        // Cleared again by the destructor, so the pointer never outlives the window.
        storage::setZI2020Main(this);
    }
    ~StandInMainWindow() override { storage::setZI2020Main(nullptr); }

    Q_INVOKABLE void KuCK(QObject* sender)
    {
        clicks.append("KuCK");
        // Opening a library: its descriptor becomes KuOP's hint.
        platform::setHint(kuOP, platform::hint(sender));
        // Only a QAction sender is checked; any other sender just passes on its hint.
        if (auto* item = qobject_cast<QAction*>(sender))
            item->setChecked(true);
    }
    Q_INVOKABLE void JMFN1Click(QObject*) { clicks.append("JMFN1Click"); }
    Q_INVOKABLE void XCFN1Click(QObject*) { clicks.append("XCFN1Click"); }

    QLabel* title;
    QMenu* libraryMenu;
    QAction* kuOP;
    QAction* fgf1;
    QTabBar* pages;
    QTabBar* libraryTabs;
    platform::VirtualTree* tree;
    QComboBox* scope;
    QComboBox* kind;
    QSystemTrayIcon* tray;
    QStringList clicks;
    QList<int> pageChanges;
    QList<QPair<int, int>> dressMessages;

protected:
    bool event(QEvent* e) override
    {
        // Dress events are logged as wParam and lParam pairs, in order of arrival, and consumed;
        // every other event goes on to QMainWindow.
        if (e->type() == storage::InputBoxDressEvent::eventType()) {
            auto* dress = static_cast<storage::InputBoxDressEvent*>(e);
            dressMessages.append({dress->wParam, dress->lParam});
            return true;
        }
        return QMainWindow::event(e);
    }
};

// A program folder and a stand-in main window.
class MainWindowFixture : public StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        // Created after the storage setup and destroyed before its teardown, so the window's life
        // lies inside the folder's.
        window = std::make_unique<StandInMainWindow>();
    }
    void TearDown() override
    {
        // Clears any scripted dialog answers so that none carry over into the next test.
        storage::setDialogScript({});
        window.reset();
        StorageFixture::TearDown();
    }
    void openLibrary(const QString& libraryId, int menuIndex = 2)
    {
        // Field 2 of this hint is the id that callers read back with RecordField, as the
        // first-start test does.
        platform::setHint(window->kuOP, QString::number(menuIndex) + storage::recordSeparator() + libraryId);
    }
    std::unique_ptr<StandInMainWindow> window;
};

} // namespace qytest
