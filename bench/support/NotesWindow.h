#pragma once
// The main-window components the notes commands reach, for benchmarks: a program folder, the notes tree
// TreeBJ and the library menu with KuOP and FGF1. openLibrary() adds a library to the catalogue and makes
// it the open one.
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "storage/FileId.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/NodeRecord.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace bench {

struct NotesWindow {
    explicit NotesWindow(const QString& programFolder)
    {
        QDir().mkpath(programFolder + "/QYSystem/KuData/BuData");
        QDir().mkpath(programFolder + "/QYSystem/Language");
        platform::setProgramDir(programFolder);
        storage::initMainPaths(programFolder);
        main.setObjectName("ZI2020Main");
        storage::setZI2020Main(&main);
        tree = new platform::VirtualTree(&main);
        tree->setObjectName("TreeBJ");
        menu = new QMenu(&main);
        menu->setObjectName("PopupMenuKu");
        kuOP = new QAction(menu);
        kuOP->setObjectName("KuOP");
        menu->addAction(kuOP);
        QAction* fgf1 = menu->addSeparator();
        fgf1->setObjectName("FGF1");
        platform::setHint(fgf1, QStringLiteral("[!|3~"));
    }
    ~NotesWindow() { storage::setZI2020Main(nullptr); }

    QString openLibrary()
    {
        library = storage::NewFileId(1);
        storage::LibraryCatalogue(1, library, QStringLiteral("bench"));
        platform::setHint(kuOP, QStringLiteral("2[!|3~") + library);
        return library;
    }

    // A top-level note of the open library with the record of a note in use.
    trees::NoteNodeData& addNote(const QString& title, const QString& id)
    {
        trees::NoteNodeData& r = trees::nodeRecord(tree->store().addChild(nullptr));
        r.Cap = title;
        r.ID = id;
        r.XID = library;
        r.LX = 1;
        r.Ver = 1;
        r.Size = 4000;
        r.ModifyTime = QStringLiteral("2021-03-05 14:09:07");
        r.CreateTime = r.ModifyTime;
        return r;
    }

    QMainWindow main;
    platform::VirtualTree* tree;
    QMenu* menu;
    QAction* kuOP;
    QString library;
};

// Every question a command asks is answered yes, every other box accepted, until the script is reset.
inline void answerEveryQuestionYes()
{
    storage::setDialogScript([](QDialog* box, const storage::DialogRequest&) {
        if (auto* mb = qobject_cast<QMessageBox*>(box); mb && mb->button(QMessageBox::Yes))
            mb->button(QMessageBox::Yes)->click();
        else
            box->accept();
    });
}

} // namespace bench
