#pragma once
// The crash test's own reader of what killed imports left: the library's tree file and catalogue slice,
// and the archive and pending text of every note they name.
#include "crash_support/CrashGenerations.h"
#include "crash_support/CrashImport.h"

#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/NoteArchive.h"
#include "storage/StorageError.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <map>

namespace crash {

struct ImportFound {
    QList<qint64> generations; // the newest generation in the tree, then in the slice (-1: none)
    QString problem;
};

// The newest generation of titles "g-i" when they are exactly generations 1..g with every file of each;
// a problem otherwise.
inline qint64 wholeGenerations(const QStringList& titles, QString& problem)
{
    std::map<qint64, int> notes;
    for (const QString& t : titles) {
        bool ok = false;
        const qint64 g = t.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok) {
            problem = QStringLiteral("a note titled \"%1\"").arg(t);
            return -1;
        }
        ++notes[g];
    }
    qint64 expected = 1;
    for (const auto& [g, count] : notes) {
        if (g != expected || count != kImportFiles) {
            problem = QStringLiteral("generation %1 has %2 notes, or one before it is missing").arg(g).arg(count);
            return -1;
        }
        ++expected;
    }
    return expected - 1 > 0 ? expected - 1 : -1;
}

inline ImportFound checkImportFiles(const QDir& dataDir)
{
    ImportFound f;
    const QString treePath = dataDir.filePath(kLibraryId + QStringLiteral(".KUU"));
    try {
        platform::NodeStore store;
        trees::LoadTreeFile(store, treePath, false);
        QStringList titles;
        for (int n = 0; n < store.topLevelCount(); ++n) {
            const trees::NoteNodeData& r = trees::nodeRecord(store.topLevel(n));
            titles << r.Cap;
            const qint64 g = r.Cap.section(QLatin1Char('-'), 0, 0).toLongLong();
            const int i = r.Cap.section(QLatin1Char('-'), 1, 1).toInt();
            // Every note the tree names has its page and its pending text, whole.
            const storage::NoteArchive::Page page = storage::NoteArchive::load(dataDir.filePath(r.ID + ".KUU"), r.ID);
            if (!page.stored || !page.html.contains(importText(g, i)))
                f.problem = QStringLiteral("note %1 has no page of its text").arg(r.Cap);
            QFile pending(dataDir.filePath(QStringLiteral("BuData/") + kLibraryId + u'-' + r.ID + QStringLiteral(".BUN")));
            if (!pending.open(QIODevice::ReadOnly) || pending.readAll() != "\xEF\xBB\xBF" + importText(g, i) + "\r\n")
                f.problem = QStringLiteral("note %1 has no pending text of its text").arg(r.Cap);
        }
        if (!f.problem.isEmpty())
            return f;
        f.generations << wholeGenerations(titles, f.problem);
        const std::optional<storage::Catalogue> c = storage::CatalogueFile::load(dataDir.filePath(kCatalogueFile));
        if (!c || c->find(kLibraryId) < 0) {
            f.generations << -1;
            return f;
        }
        c->requireInStep();
        QStringList sliceTitles;
        for (const QString& line : storage::LibraryIndexLine::splitSlice(c->slice(c->find(kLibraryId))))
            if (const auto parsed = storage::LibraryIndexLine::parse(line))
                sliceTitles << parsed->title;
        f.generations << wholeGenerations(sliceTitles, f.problem);
    } catch (const std::exception& e) {
        f.problem = QString::fromUtf8(e.what());
    }
    return f;
}

// A note's archive or pending text that a killed import wrote before its tree named them: not a loss,
// and nothing names it.
inline bool isImportNoteFile(const QString& name)
{
    return name.size() == 22 && name.endsWith(QStringLiteral(".KUU")) && name != kCatalogueFile
           && name != kLibraryId + QStringLiteral(".KUU");
}

} // namespace crash
