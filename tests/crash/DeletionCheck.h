#pragma once
// The crash test's own reader of what killed deletions left, after what the next start does (the bin's
// entries of gone notes dropped, a new catalogue made when there was none, the checks settled, one merge
// pass): every note the library's tree names has its page and its text in the text archive, and no text,
// page, pending text or check of any other note stays, but for those a missing or empty tree file leaves
// undecided; the tree file of a library the catalogue held stays, and that of one it no longer held is
// gone, unless a catalogue made anew left the library's deletion undecided; every bin entry names a note
// of the library's tree, no note has two, and every note hidden there has its entry.
#include "crash_support/CrashGenerations.h"
#include "ImportCheck.h"

#include "search/MergePass.h"
#include "search/TextArchive.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/StorageError.h"
#include "trees/BinSettling.h"
#include "trees/NodeRecord.h"
#include "trees/NoteChecks.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace crash {

struct DeletionFound {
    QString problem;
    bool midCommand = false; // the kill left checks or deletion markers: it met a command before its end
    bool lostMidDeletion = false; // the catalogue was lost while it still held a library being deleted
};

// What the start does, in its order: the bin's entries of gone notes dropped, a catalogue made where there
// was none (marking the library deletions left, as a new library does), the checks settled, one pass.
inline QString startOnce(const QString& catalogueFile, const QString& binFile, const QString& backupDir)
{
    platform::NodeStore bin;
    trees::LoadTreeFile(bin, binFile, false);
    const trees::StartRecord start = trees::StartRecord::read();
    trees::SettleRecycleBin(bin, binFile, start);
    if (!start.catalogued()) {
        storage::Catalogue made = storage::Catalogue::empty();
        made.addLibrary(QStringLiteral("100000000000000099"), QStringLiteral("made at the start"));
        trees::NoteChecks::keepLibraryDeletionsUndecided();
        storage::CatalogueFile::save(catalogueFile, made);
    }
    trees::NoteChecks::settleLeftOver(start);
    return search::MergePass(backupDir, [] { return false; }).run().problems.join(u'\n');
}

// With loseCatalogue the catalogue is lost before the start when it holds the library: the start then
// makes a catalogue of its own, with another library, before the first pass settles the checks (as the
// main window does). When the library's deletion was under way (killed before the catalogue's save), a
// second start follows, which reads the catalogue the first made: the deletion stays undecided, and the
// library keeps all it had.
inline DeletionFound checkDeletionFiles(const QDir& dataDir, bool loseCatalogue = false)
{
    DeletionFound f;
    try {
        storage::initMainPaths(QDir::cleanPath(dataDir.filePath(QStringLiteral("../.."))));
        const QString backupDir = dataDir.filePath(QStringLiteral("BuData")) + u'/';
        for (const QFileInfo& file : QDir(backupDir).entryInfoList(QDir::Files))
            f.midCommand |= file.fileName().endsWith(QStringLiteral(".check"))
                            || (file.fileName().endsWith(QStringLiteral(".BUN")) && file.size() == 0);
        const QString catalogueFile = dataDir.filePath(kCatalogueFile);
        const QString treeFile = dataDir.filePath(kLibraryId + QStringLiteral(".KUU"));
        const std::optional<storage::Catalogue> before = storage::CatalogueFile::load(catalogueFile);
        const QString deletionCheck = trees::NoteChecks::libraryDeletionPath(kLibraryId);
        // A deletion left undecided by a catalogue made anew keeps the library as it was.
        const bool undecided = before && before->find(kLibraryId) < 0 && QFile::exists(deletionCheck)
                               && trees::NoteChecks::isLibraryDeletionUndecided(kLibraryId);
        const bool live = !before || before->find(kLibraryId) >= 0 || undecided;
        const bool treeBefore = QFile::exists(treeFile);
        // Notes with checks while the tree file tells nothing (missing or empty, as after a library made
        // anew and a killed import): undecided, they keep their files for a later start.
        QSet<QString> undecidedNotes;
        if (live && QFileInfo(treeFile).size() == 0)
            for (const QString& name : QDir(backupDir).entryList(QDir::Files))
                if (trees::NoteChecks::isCheckName(name) && name.startsWith(kLibraryId))
                    undecidedNotes.insert(name.mid(19, 18));
        if (loseCatalogue && before && live) {
            QFile::remove(catalogueFile);
            f.lostMidDeletion = QFile::exists(deletionCheck) && before->find(kLibraryId) >= 0;
        }
        const QString binFile = dataDir.filePath(kBinFile);
        for (int starts = f.lostMidDeletion ? 2 : 1; starts > 0; --starts)
            if (const QString problems = startOnce(catalogueFile, binFile, backupDir); !problems.isEmpty()) {
                f.problem = problems;
                return f;
            }
        // The checks of a deletion left undecided wait, with the library.
        if (QFile::exists(deletionCheck) && trees::NoteChecks::isLibraryDeletionUndecided(kLibraryId))
            for (const QString& name : QDir(backupDir).entryList(QDir::Files))
                if (trees::NoteChecks::isCheckName(name) && name.startsWith(kLibraryId))
                    undecidedNotes.insert(name.mid(19, 18));
        const QStringList left = QDir(backupDir).entryList(QDir::Files);
        for (const QString& name : left)
            if (name.endsWith(QStringLiteral(".BUN"))
                || (trees::NoteChecks::isCheckName(name) && !undecidedNotes.contains(name.mid(19, 18)))) {
                f.problem = QStringLiteral("%1 left after the start").arg(name);
                return f;
            }

        auto fail = [&f](const QString& problem) {
            f.problem = problem;
            return f;
        };
        if (live && treeBefore && !QFile::exists(treeFile))
            return fail(QStringLiteral("the tree file of a library the catalogue held was deleted"));
        if (!live && QFile::exists(treeFile))
            return fail(QStringLiteral("the tree file of the deleted library stays"));

        QMap<QString, QString> named; // note id -> title
        platform::NodeStore store;
        trees::LoadTreeFile(store, treeFile, false);
        for (platform::TreeNode* n : store.nodes())
            named.insert(trees::nodeRecord(n).ID, trees::nodeRecord(n).Cap);

        QMap<QString, QByteArray> texts;
        const search::TextArchiveLoad load =
            search::TextArchive::load(search::TextArchive::path(backupDir, kLibraryId));
        if (load.status != search::TextArchive::Status::Loaded && load.status != search::TextArchive::Status::Absent) {
            f.problem = load.message;
            return f;
        }
        for (const QString& line : load.archive.indexLines) {
            const QStringList fields = line.split(u'|');
            const qint64 start = fields.value(1).toLongLong(), length = fields.value(2).toLongLong();
            texts.insert(fields.value(0), load.archive.bundle.mid(start - 1, length));
        }
        for (auto note = named.cbegin(); note != named.cend(); ++note) {
            const QString& title = note.value();
            const QByteArray text =
                importText(title.section(u'-', 0, 0).toLongLong(), title.section(u'-', 1, 1).toInt());
            if (!texts.value(note.key()).contains(text + "\r\n"))
                return fail(QStringLiteral("note %1 of the tree has lost its search text").arg(title));
            if (!QFile::exists(dataDir.filePath(note.key() + QStringLiteral(".KUU"))))
                return fail(QStringLiteral("note %1 of the tree has lost its page").arg(title));
        }
        for (auto text = texts.cbegin(); text != texts.cend(); ++text)
            if (!named.contains(text.key()) && !undecidedNotes.contains(text.key()))
                return fail(QStringLiteral("the text of deleted note %1 stays").arg(text.key()));
        for (const QString& name : dataDir.entryList({QStringLiteral("*.KUU")}, QDir::Files))
            if (isImportNoteFile(name) && name != kBinFile && !named.contains(name.left(18)) && !undecidedNotes.contains(name.left(18)))
                return fail(QStringLiteral("the page of deleted note %1 stays").arg(name.left(18)));

        // The bin as the next start leaves it, in its file.
        platform::NodeStore bin;
        trees::LoadTreeFile(bin, binFile, false);
        QSet<QString> entries;
        for (platform::TreeNode* e : bin.nodes()) {
            const trees::NoteNodeData& r = trees::nodeRecord(e);
            if (!live)
                return fail(QStringLiteral("bin entry %1 of a deleted library stays").arg(r.Cap));
            if (!named.contains(r.ID))
                return fail(QStringLiteral("bin entry %1 stays without its note").arg(r.Cap));
            if (entries.contains(r.ID))
                return fail(QStringLiteral("note %1 has two bin entries").arg(r.Cap));
            entries.insert(r.ID);
        }
        for (platform::TreeNode* n : store.nodes())
            if (trees::nodeRecord(n).LX == 100 && !entries.contains(trees::nodeRecord(n).ID))
                return fail(QStringLiteral("note %1 hidden without its bin entry").arg(trees::nodeRecord(n).Cap));
    } catch (const std::exception& e) {
        f.problem = QString::fromUtf8(e.what());
    }
    return f;
}

} // namespace crash
