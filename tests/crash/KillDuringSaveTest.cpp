// A child saves one kind of file over and over and is killed with SIGKILL at random moments. After every
// kill the files read back whole with the program's own readers, hold a generation no older than the
// last save the child had finished (nothing lost) and no newer than the one it was writing, and of files
// written one after the other none is newer than the one before it. What the killed saves left behind is
// only temporary files of the program's own, which the next start's clean-up removes. Killed deletions
// leave every note of the tree its page and its search text, and nothing of a deleted note after the
// next start. The kills per kind: QY_CRASH_KILLS (default 30).
#include "crash_support/CrashGenerations.h"
#include "DeletionCheck.h"
#include "ImportCheck.h"
#include "support/ProgramFolder.h"

#include "platform/core/IniFile.h"
#include "search/MergePass.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "platform/core/AtomicFile.h"
#include "storage/LeftoverTemporaries.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/NoteArchive.h"
#include "storage/StorageError.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

using namespace crash;

namespace {

// What one kill left: the generations found in the files, in the order the saver writes them.
struct Found {
    QList<qint64> generations;
    QString problem; // a torn, unreadable or inconsistent file
    bool midCommand = false; // a deletion or import was killed before its end
    bool lostMidDeletion = false; // the catalogue was lost while a library's deletion was under way
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 sameGeneration(const QStringList& texts, QString& problem)
{
    qint64 g = -1;
    for (const QString& t : texts) {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok || (g >= 0 && v != g)) {
            problem = QStringLiteral("mixed generations: %1").arg(texts.join(QLatin1Char(',')).left(200));
            return -1;
        }
        g = v;
    }
    return g;
}

Found checkNote(const QDir& dir)
{
    Found f;
    try {
        const storage::NoteArchive::Page page = storage::NoteArchive::load(dir.filePath(kNoteFile), kNoteId);
        if (!page.stored)
            return f;
        f.generations << pageGeneration(page.html);
        if (page.html != crash::page(f.generations.last()))
            f.problem = QStringLiteral("page differs from its generation");
    } catch (const storage::StorageError& e) {
        f.problem = e.message();
        return f;
    }
    if (QFile::exists(dir.filePath(kPendingFile)))
        f.generations << readFile(dir.filePath(kPendingFile)).toLongLong();
    return f;
}

Found checkTree(const QDir& dir)
{
    Found f;
    if (!QFile::exists(dir.filePath(kTreeFile)))
        return f;
    try {
        platform::NodeStore store;
        trees::LoadTreeFile(store, dir.filePath(kTreeFile), false);
        QStringList gens;
        for (int i = 0; i < store.topLevelCount(); ++i)
            gens << trees::nodeRecord(store.topLevel(i)).Cap.section(QLatin1Char('-'), 0, 0);
        const qint64 g = sameGeneration(gens, f.problem);
        if (g >= 0 && store.topLevelCount() != g % 40 + 1)
            f.problem = QStringLiteral("tree of generation %1 has %2 nodes").arg(g).arg(store.topLevelCount());
        f.generations << g;
        const std::optional<storage::Catalogue> c = storage::CatalogueFile::load(dir.filePath(kCatalogueFile));
        if (!c)
            return f;
        c->requireInStep();
        gens.clear();
        const QStringList lines = storage::LibraryIndexLine::splitSlice(c->slice(c->find(kLibraryId)));
        for (const QString& line : lines)
            if (const auto parsed = storage::LibraryIndexLine::parse(line))
                gens << parsed->title.section(QLatin1Char('-'), 0, 0);
        const qint64 s = sameGeneration(gens, f.problem);
        if (s >= 0 && gens.size() != s % 40 + 1)
            f.problem = QStringLiteral("slice of generation %1 has %2 lines").arg(s).arg(gens.size());
        f.generations << s;
    } catch (const storage::StorageError& e) {
        f.problem = e.message();
    }
    return f;
}

Found checkCatalogue(const QDir& dir)
{
    Found f;
    try {
        const std::optional<storage::Catalogue> c = storage::CatalogueFile::load(dir.filePath(kCatalogueFile));
        if (!c)
            return f;
        c->requireInStep();
        const qint64 g = sameGeneration(c->captions, f.problem);
        if (g >= 0 && c->libraryCount() != g % 20 + 1)
            f.problem = QStringLiteral("catalogue of generation %1 has %2 libraries").arg(g).arg(c->libraryCount());
        f.generations << g;
    } catch (const storage::StorageError& e) {
        f.problem = e.message();
    }
    return f;
}

Found checkSettings(const QDir& dir)
{
    Found f;
    if (!QFile::exists(dir.filePath(kSettingsFile)))
        return f;
    platform::IniFile ini;
    QString error;
    if (!platform::IniFile::load(dir.filePath(kSettingsFile), ini, &error)) {
        f.problem = error;
        return f;
    }
    QStringList values;
    for (const QString& key : ini.keyNames(QStringLiteral("EditIS")))
        values << ini.readString(QStringLiteral("EditIS"), key);
    if (values.size() != 500)
        f.problem = QStringLiteral("%1 keys instead of 500").arg(values.size());
    f.generations << sameGeneration(values, f.problem);
    return f;
}

// The next start's pass merges what the killed one left; then every note's text is in the archive, and
// for each note it is the text of one of its generations.
Found checkMerge(const QDir& dir)
{
    Found f;
    const search::MergePass::Report report = search::MergePass(dir.path() + QLatin1Char('/'), [] { return false; }).run();
    if (!report.problems.isEmpty()) {
        f.problem = report.problems.join(QLatin1Char('\n'));
        return f;
    }
    if (!dir.entryList({QStringLiteral("*.BUN")}, QDir::Files).isEmpty()) {
        f.problem = QStringLiteral("pending texts left after a pass");
        return f;
    }
    const search::TextArchiveLoad load =
        search::TextArchive::load(search::TextArchive::path(dir.path() + QLatin1Char('/'), kLibraryId));
    if (load.status == search::TextArchive::Status::Absent)
        return f;
    if (load.status != search::TextArchive::Status::Loaded) {
        f.problem = load.message;
        return f;
    }
    f.generations = QList<qint64>(kMergeNotes, -1);
    for (const QString& line : load.archive.indexLines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        const qint64 start = fields.value(1).toLongLong(), length = fields.value(2).toLongLong();
        const QByteArray text = load.archive.bundle.mid(start - 1, length);
        const qint64 g = text.mid(text.lastIndexOf(' ') + 1).trimmed().toLongLong();
        const int n = int(g % kMergeNotes);
        if (text != mergeText(g) || mergeNoteId(n) != fields.value(0) || f.generations[n] != -1)
            f.problem = QStringLiteral("note %1 holds \"%2\"").arg(fields.value(0), QString::fromUtf8(text.left(60)));
        f.generations[n] = g;
    }
    return f;
}

Found checkImport(const QDir& dir)
{
    const crash::ImportFound found = crash::checkImportFiles(dir);
    return Found{found.generations, found.problem};
}

// Deletions have no generations to compare: what counts is what the next start finds.
Found checkDeletion(const QDir& dir)
{
    const crash::DeletionFound found = crash::checkDeletionFiles(dir);
    return Found{{}, found.problem, found.midCommand};
}

// A library deletion besides: every third start finds the catalogue lost, and makes one of its own; so
// does every other start after a kill before the deletion's catalogue save, which is then followed by a
// second start.
Found checkLibraryDeletion(const QDir& dir)
{
    static int starts = 0;
    static int underWay = 0;
    const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(dir.filePath(kCatalogueFile));
    const bool deleting = catalogue && catalogue->find(kLibraryId) >= 0
                          && QFile::exists(dir.filePath(QStringLiteral("BuData/") + kLibraryId + QStringLiteral(".KUU.check")));
    const bool lose = deleting ? ++underWay % 2 == 1 : ++starts % 3 == 0;
    const crash::DeletionFound found = crash::checkDeletionFiles(dir, lose);
    return Found{{}, found.problem, found.midCommand, found.lostMidDeletion};
}

// The bin and the library after a move: each file of one generation, and every note hidden in the library
// has its entry in the bin (a hidden note without one could never come back).
Found checkBin(const QDir& dir)
{
    Found f;
    try {
        QSet<QString> entries;
        QStringList gens;
        platform::NodeStore bin;
        trees::LoadTreeFile(bin, dir.filePath(kBinFile), false);
        for (platform::TreeNode* e : bin.nodes()) {
            const trees::NoteNodeData& r = trees::nodeRecord(e);
            gens << r.Cap.section(QLatin1Char('-'), 0, 0);
            entries.insert(r.ID);
        }
        f.generations << (bin.isEmpty() ? -1 : sameGeneration(gens, f.problem));
        gens.clear();
        platform::NodeStore library;
        trees::LoadTreeFile(library, dir.filePath(kBinLibraryFile), false);
        int hidden = 0;
        for (platform::TreeNode* n : library.nodes()) {
            const trees::NoteNodeData& r = trees::nodeRecord(n);
            gens << r.Cap.section(QLatin1Char('-'), 0, 0);
            if (r.LX != 100 && n->isVisible())
                continue;
            ++hidden;
            if (r.LX != 100 || n->isVisible())
                f.problem = QStringLiteral("note %1 half in the bin").arg(r.ID);
            else if (!entries.contains(r.ID))
                f.problem = QStringLiteral("note %1 hidden without its bin entry").arg(r.ID);
        }
        const qint64 g = library.isEmpty() ? -1 : sameGeneration(gens, f.problem);
        if (g >= 0 && hidden != kBinLibraryNotes - kBinShownNotes)
            f.problem = QStringLiteral("library of generation %1 has %2 notes in the bin").arg(g).arg(hidden);
        f.generations << g;
    } catch (const storage::StorageError& e) {
        f.problem = e.message();
    }
    return f;
}

// The oldest generation file i may hold once generation g was reported saved.
qint64 everyFile(int, qint64 g) { return g; }
qint64 noteOfGeneration(int n, qint64 g) // the newest generation up to g that wrote note n
{
    const qint64 back = ((g - n) % kMergeNotes + kMergeNotes) % kMergeNotes;
    return g - back >= 1 ? g - back : -1;
}

struct Kind {
    const char* name;
    Found (*check)(const QDir&);
    qint64 (*oldestAfter)(int file, qint64 reported);
    bool inStep; // the files are written in order: none is newer than the one written before it
    QStringList files; // what the folder holds besides the temporary files of a killed save
    const char* folder; // below the program folder
    bool (*ownFile)(const QString& name) = nullptr; // other files the kind may leave, named by nothing
    bool slowStart = false; // a child with a window: killed only once its first save is done
};

const Kind kKinds[] = {
    {"note", checkNote, everyFile, true, {kNoteFile, kPendingFile}, "QYSystem/KuData"},
    {"tree", checkTree, everyFile, true, {kTreeFile, kCatalogueFile}, "QYSystem/KuData"},
    {"catalogue", checkCatalogue, everyFile, true, {kCatalogueFile}, "QYSystem/KuData"},
    {"settings", checkSettings, everyFile, true, {kSettingsFile}, "QYSystem/KuData"},
    {"merge", checkMerge, noteOfGeneration, false, {kLibraryId + QStringLiteral(".BUU")}, "QYSystem/KuData/BuData"},
    {"bin", checkBin, everyFile, true, {kBinFile, kBinLibraryFile}, "QYSystem/KuData"},
    {"import", checkImport, everyFile, true, {kLibraryId + QStringLiteral(".KUU"), kCatalogueFile}, "QYSystem/KuData",
     crash::isImportNoteFile, true},
    {"delete", checkDeletion, everyFile, true, {kLibraryId + QStringLiteral(".KUU"), kCatalogueFile}, "QYSystem/KuData",
     crash::isImportNoteFile, true},
    {"bindelete", checkDeletion, everyFile, true, {kLibraryId + QStringLiteral(".KUU"), kCatalogueFile}, "QYSystem/KuData",
     crash::isImportNoteFile, true},
    {"binmove", checkDeletion, everyFile, true, {kLibraryId + QStringLiteral(".KUU"), kCatalogueFile}, "QYSystem/KuData",
     crash::isImportNoteFile, true},
    {"libdelete", checkLibraryDeletion, everyFile, true, {kLibraryId + QStringLiteral(".KUU"), kCatalogueFile},
     "QYSystem/KuData", crash::isImportNoteFile, true},
};

bool isTemporaryName(const QString& name)
{
    return platform::isAtomicTempName(name) || name.endsWith(QStringLiteral(".BUN.tmp"));
}

// The temporary files in every folder the program writes; an import leaves those of pending texts in BuData.
int temporariesBelow(const QString& programDir)
{
    int count = 0;
    for (const QString& folder : storage::writtenFolders())
        for (const QString& name : QDir(programDir + u'/' + folder).entryList(QDir::Files | QDir::Hidden))
            count += isTemporaryName(name) ? 1 : 0;
    return count;
}

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class KillDuringSave : public ::testing::TestWithParam<Kind> {};

TEST_P(KillDuringSave, LeavesWholeFilesNoOlderThanTheLastFinishedSave)
{
    const Kind kind = GetParam();
    const QString saver = qytest::builtProgramsDir() + QStringLiteral("/crash_saver");
    ASSERT_TRUE(QFile::exists(saver)) << qPrintable(saver);
    // The files sit where the note-book keeps them, so that its start-up clean-up looks there.
    QTemporaryDir tmp;
    const QDir dir(tmp.filePath(QString::fromLatin1(kind.folder)));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    const int kills = qEnvironmentVariableIntValue("QY_CRASH_KILLS") > 0 ? qEnvironmentVariableIntValue("QY_CRASH_KILLS") : 30;

    qint64 next = 1;      // the generation the next child starts with
    QList<qint64> before; // what each file held after the previous kill
    int afterRename = 0;  // kills that left a newer generation than the child had reported
    int stale = 0;        // temporary files of killed saves
    int midCommand = 0;   // kills that met a command before its end
    int lostMidDeletion = 0; // kills before a library deletion's catalogue save, followed by a lost catalogue
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        child.start(saver, {QString::fromLatin1(kind.name), dir.path(), QString::number(next)});
        ASSERT_TRUE(child.waitForStarted());
        if (kind.slowStart)
            child.waitForReadyRead(30000);
        QThread::msleep(QRandomGenerator::global()->bounded(5, 80));
        child.kill();
        child.waitForFinished();
        qint64 reported = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                reported = line.toLongLong();
        ASSERT_EQ(child.readAllStandardError(), QByteArray()) << "kill " << k;

        const Found found = kind.check(dir);
        ASSERT_TRUE(found.problem.isEmpty()) << "kill " << k << ": " << qPrintable(found.problem);
        midCommand += found.midCommand;
        lostMidDeletion += found.lostMidDeletion;
        const qint64 newestBegun = std::max(reported, next - 1) + 1;
        qint64 newest = std::max(reported, next - 1);
        for (int i = 0; i < std::max(found.generations.size(), before.size()); ++i) {
            const qint64 g = found.generations.value(i, -1);
            const qint64 oldest = std::max(before.value(i, -1), reported > 0 ? kind.oldestAfter(i, reported) : -1);
            EXPECT_GE(g, oldest) << "kill " << k << ", file " << i << ": older than a finished save (-1: gone)";
            EXPECT_LE(g, newestBegun) << "kill " << k << ", file " << i << ": newer than any save begun";
            const qint64 ahead = found.generations.value(i - 1, -1);
            if (kind.inStep && i > 0 && g >= 0) {
                EXPECT_LE(g, ahead)
                    << "kill " << k << ": file " << i << " holds " << g << ", the one before it " << ahead;
            }
            if (g > reported && reported > 0)
                ++afterRename;
            newest = std::max(newest, g);
        }
        QStringList left = dir.entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : kind.files)
            left.removeAll(name);
        if (kind.ownFile)
            left.removeIf(kind.ownFile);
        for (const QString& name : left)
            EXPECT_TRUE(isTemporaryName(name))
                << "kill " << k << ": " << qPrintable(name) << " is no temporary of the program's own";
        stale = temporariesBelow(tmp.path()); // nothing removes them until the next start
        before = found.generations;
        next = newest + 1;
    }
    // The next start removes what the killed saves left behind, and only that.
    const storage::LeftoverRemoval removal = storage::removeLeftoverTemporaries(tmp.path() + QLatin1Char('/'));
    EXPECT_EQ(removal.removed, stale);
    EXPECT_TRUE(removal.failed.isEmpty());
    QStringList after = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : kind.files)
        after.removeAll(name);
    if (kind.ownFile)
        after.removeIf(kind.ownFile);
    EXPECT_EQ(after, QStringList()) << "stale files after the start-up clean-up";
    RecordProperty("kills", kills);
    RecordProperty("filesAheadOfTheReport", afterRename);
    RecordProperty("staleTemporaries", stale);
    std::printf("%s: %d kills, %d files ahead of the report, %d temporaries of killed saves, %d in a command\n",
                kind.name, kills, afterRename, stale, midCommand);
    if (kind.check == checkLibraryDeletion)
        std::printf("%s: %d kills before the catalogue let the library go, then the catalogue lost and two starts\n",
                    kind.name, lostMidDeletion);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KillDuringSave, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
