#include "trees/gui/ImportCommands.h"

#include "editor/NoteWindows.h"
#include "platform/core/AtomicFile.h"
#include "search/MThread.h"
#include "storage/FileHelpers.h"
#include "storage/MainForm.h"
#include "storage/StorageError.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/TextImport.h"
#include "trees/TreeTexts.h"
#include "trees/gui/MainTrees.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

#include <memory>

namespace trees {

namespace {

ImportCommands::FileChooser& chooser()
{
    static ImportCommands::FileChooser c;
    return c;
}

// OP1, the main window's open dialog, prepared for the import (a dialog of its own without one).
QStringList chooseFiles()
{
    auto* main = qobject_cast<QWidget*>(storage::ZI2020Main());
    auto* action = storage::mainComponent<QAction>("BJDaoRu");
    std::unique_ptr<QFileDialog> own;
    QFileDialog* dialog = storage::mainComponent<QFileDialog>("OP1");
    if (!dialog) {
        own = std::make_unique<QFileDialog>(main);
        dialog = own.get();
    }
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(storage::GetFolderPath(20));
    dialog->selectFile(QString());
    dialog->setWindowTitle(action ? action->text() : QString());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QString::fromLatin1(ImportCommands::kFilter));
    if (chooser())
        return chooser()(*dialog);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

} // namespace

void ImportCommands::setFileChooser(FileChooser c) { chooser() = std::move(c); }

void ImportCommands::BJDaoRuExecute(QObject*)
{
    if (openLibraryDescriptor().isEmpty())
        return;
    const QStringList files = chooseFiles();
    if (files.isEmpty())
        return;
    QString failedFile;
    QString failure;
    {
        storage::BusyCursor busy;
        for (const QString& file : files) {
            try {
                QByteArray bytes;
                QString error;
                if (platform::readWholeFile(file, bytes, &error) != platform::ReadStatus::Ok)
                    throw storage::FileError(error.isEmpty() ? QDir::toNativeSeparators(file) : error);
                storage::CreateNote(1, ImportTitle(file), ImportText(bytes));
            } catch (const std::exception& e) {
                failedFile = file;
                failure = QString::fromUtf8(e.what());
                break;
            }
            // Keeps the window painting; user input waits, so nothing switches the library meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // What was made is kept, also when a file stopped the import.
        storage::SaveLibraryTree(0, openLibraryId());
        if (!editor::programClosing())
            search::StartMThread();
    }
    if (!failedFile.isEmpty())
        throw storage::FileError(treeMessage(TreeText::ImportFailed, {QDir::toNativeSeparators(failedFile), failure}));
}

} // namespace trees
