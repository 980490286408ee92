#pragma once
// The few components of the main window that the import command reaches: the notes tree TreeBJ, the
// library menu with KuOP (the open library) and FGF1 (the record separator), and the actions EXEClose
// and BJDaoRu. For programs without the whole window: the crash saver and the import benchmark.
#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace qytest {

struct ImportWindow {
    ImportWindow()
    {
        main.setObjectName("ZI2020Main");
        storage::setZI2020Main(&main);
        tree = new platform::VirtualTree(&main);
        tree->setObjectName("TreeBJ");
        auto* menu = new QMenu(&main);
        menu->setObjectName("PopupMenuKu");
        kuOP = new QAction(menu);
        kuOP->setObjectName("KuOP");
        menu->addAction(kuOP);
        QAction* fgf1 = menu->addSeparator();
        fgf1->setObjectName("FGF1");
        platform::setHint(fgf1, QStringLiteral("[!|3~"));
        for (const char* name : {"EXEClose", "BJDaoRu"}) {
            auto* a = new QAction(&main);
            a->setObjectName(name);
        }
    }
    ~ImportWindow() { storage::setZI2020Main(nullptr); }

    // Makes library the open one (KuOP's hint "2[!|3~<id>").
    void open(const QString& library) { platform::setHint(kuOP, QStringLiteral("2[!|3~") + library); }

    QMainWindow main;
    platform::VirtualTree* tree = nullptr;
    QAction* kuOP = nullptr;
};

} // namespace qytest
