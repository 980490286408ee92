/*
 * When a bin command starts, remembers snapshots of the bin and notes trees, the open library's
 * descriptor, id and menu item, and keeps the bin's file. undo puts the files back first, then the
 * trees, switching back to the remembered library before the notes tree.
 */
#include "trees/gui/BinCommandUndo.h"

#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/RecordField.h"
#include "storage/StoragePaths.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/MainTrees.h"

#include <QAction>

namespace trees {

BinCommandUndo::BinCommandUndo()
    : m_descriptor(openLibraryDescriptor())
    , m_libraryId(openLibraryId())
{
    if (platform::VirtualTree* bin = TreeHuiShouZhan())
        m_bin.emplace(bin->store());
    if (platform::VirtualTree* notes = TreeBJ())
        m_notes.emplace(notes->store());
    bool ok = false;
    // Field 1 of the descriptor, read as a number, indexes the library menu; when it is not a
    // number, m_item stays null.
    const int index = storage::RecordField(storage::recordSeparator(), m_descriptor, 1, QStringLiteral("NULL")).toInt(&ok);
    if (ok)
        m_item = libraryMenuItems().value(index);
    m_files.keep(storage::mainPaths().recycleBinFile);
}

void BinCommandUndo::keepOpenLibrary(bool catalogue)
{
    m_files.keep(storage::libraryTreePath(openLibraryId()));
    if (catalogue)
        m_files.keep(storage::mainPaths().catalogueFile);
}

QStringList BinCommandUndo::undo()
{
    QStringList left = m_files.restore();
    if (m_bin)
        m_bin->restore();
    // A failed switch back is reported along with the files that stayed changed, and the rest of
    // the undo still runs.
    if (openLibraryId() != m_libraryId) {
        if (m_item) {
            try {
                LibraryCommands::clickLibraryItem(m_item);
            } catch (const std::exception& fault) {
                left << QString::fromUtf8(fault.what());
            }
        }
        platform::setHint(storage::mainComponent<QObject>("KuOP"), m_descriptor);
    }
    if (m_notes)
        m_notes->restore();
    return left;
}

} // namespace trees
