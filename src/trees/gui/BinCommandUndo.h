#pragma once
// What a recycle-bin command changes on its way through the libraries, to put all of it back when it
// fails: the files it replaces (each kept before the command first writes it) and the trees in memory,
// the bin and the library that was open when it started (opened again when the command switched away
// from it). GUI thread only.
#include "trees/CommandFiles.h"
#include "trees/gui/TreeRollback.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;

namespace trees {

class BinCommandUndo {
public:
    // Remembers the bin and the open library, and keeps the bin's file.
    BinCommandUndo();

    CommandFiles& files() { return m_files; }
    // Keeps the open library's tree file (and with catalogue the catalogue) before it is saved.
    void keepOpenLibrary(bool catalogue);
    // Puts the files and the trees back; empty when all of it went back, else each file that did not (and
    // a failed switch back to the library that was open).
    QStringList undo();

private:
    CommandFiles m_files;
    std::optional<TreeSnapshot> m_bin;
    std::optional<TreeSnapshot> m_notes;
    QString m_descriptor;
    QString m_libraryId;
    QPointer<QAction> m_item;
};

} // namespace trees
