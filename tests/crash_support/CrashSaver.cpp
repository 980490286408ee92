// crash_saver <kind> <folder> <first generation>: saves one kind of file in the folder at generation
// g, g+1, ... and prints each generation on its own line once its save has returned, until it is killed.
// Kinds: note (archive, then pending text), tree (tree file, then its catalogue slice), catalogue,
// settings, merge (a pending text, then a merge pass), bin (a move to the bin: the bin, then the library,
// as one save), import (text files through the import command), delete and bindelete (imports deleted
// again for good from the notes tree or the bin, through the trees' commands), libdelete (the library
// with its imports deleted whole), binmove (imports moved to the bin, restored and deleted for good again,
// through the trees' commands).
#include "crash_support/CrashGenerations.h"
#include "crash_support/CrashImport.h"

#include "platform/core/IniFile.h"
#include "search/MergePass.h"
#include "storage/CatalogueFile.h"
#include "storage/NoteArchive.h"
#include "storage/PendingTextFile.h"
#include "trees/CommandFiles.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>

using namespace crash;

namespace {

void saveNote(const QDir& dir, qint64 g)
{
    storage::NoteArchive::save(dir.filePath(kNoteFile), kNoteId, page(g));
    storage::PendingTextFile::write(dir.filePath(kPendingFile), QByteArray::number(g));
}

void saveTree(const QDir& dir, qint64 g)
{
    platform::NodeStore store;
    for (int i = 0; i <= int(g % 40); ++i) {
        trees::NoteNodeData& r = trees::nodeRecord(store.addChild(nullptr));
        r.Cap = QStringLiteral("%1-%2").arg(g).arg(i);
        r.ID = QStringLiteral("2000000000000%1").arg(i, 5, 10, QLatin1Char('0'));
        r.XID = kLibraryId;
        r.LX = 1;
    }
    QString slice;
    trees::SaveTreeFile(store, dir.filePath(kTreeFile), &slice);
    const QString path = dir.filePath(kCatalogueFile);
    storage::Catalogue c = storage::CatalogueFile::load(path).value_or(storage::Catalogue::empty());
    if (c.find(kLibraryId) < 0)
        c.addLibrary(kLibraryId, QStringLiteral("library"));
    c.storeSlice(kLibraryId, slice);
    storage::CatalogueFile::save(path, c);
}

void saveCatalogue(const QDir& dir, qint64 g)
{
    storage::Catalogue c = storage::Catalogue::empty();
    for (int i = 0; i <= int(g % 20); ++i)
        c.addLibrary(QStringLiteral("1000000000000%1").arg(i, 5, 10, QLatin1Char('0')), QString::number(g));
    storage::CatalogueFile::save(dir.filePath(kCatalogueFile), c);
}

void saveSettings(const QDir& dir, qint64 g)
{
    platform::IniFile ini;
    for (int i = 0; i < 500; ++i)
        ini.writeString(QStringLiteral("EditIS"), QStringLiteral("2000000000000%1").arg(i, 5, 10, QLatin1Char('0')),
                        QString::number(g));
    QString error;
    if (!ini.save(dir.filePath(kSettingsFile), &error))
        throw storage::FileError(error);
}

void mergeOne(const QDir& dir, qint64 g)
{
    const QString file = kLibraryId + QLatin1Char('-') + mergeNoteId(int(g % kMergeNotes)) + QStringLiteral(".BUN");
    storage::PendingTextFile::write(dir.filePath(file), mergeText(g));
    const search::MergePass::Report report = search::MergePass(dir.path() + QLatin1Char('/'), [] { return false; }).run();
    if (!report.problems.isEmpty())
        throw storage::FileError(report.problems.join(QLatin1Char('\n')));
}

trees::NoteNodeData& binNode(platform::NodeStore& store, qint64 g, qint64 j, bool inBin)
{
    platform::TreeNode* n = store.addChild(nullptr);
    trees::NoteNodeData& r = trees::nodeRecord(n);
    r.Cap = QStringLiteral("%1-%2").arg(g).arg(j);
    r.ID = binNoteId(j);
    r.XID = kLibraryId;
    r.LX = inBin ? 100 : 1;
    store.setVisible(n, !inBin);
    return r;
}

void moveToBin(const QDir& dir, qint64 g)
{
    platform::NodeStore bin;
    for (qint64 j = g + kBinShownNotes - kBinEntries; j < g + kBinShownNotes; ++j)
        binNode(bin, g, j, true);
    platform::NodeStore library;
    for (qint64 j = g; j < g + kBinLibraryNotes; ++j)
        binNode(library, g, j, j < g + kBinLibraryNotes - kBinShownNotes);
    trees::SaveTreeFilesTogether({{&bin, dir.filePath(kBinFile)}, {&library, dir.filePath(kBinLibraryFile)}});
}

QtMessageHandler g_standardMessages = nullptr;

void quietAboutBoxes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text == u"This plugin does not support propagateSizeHints()")
        return;
    if (g_standardMessages)
        g_standardMessages(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString kind = QString::fromUtf8(argv[1]);
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    // Commands of the window need widgets (offscreen); the file savers do not.
    const bool deletion = kind == u"delete" || kind == u"bindelete" || kind == u"binmove" || kind == u"libdelete";
    const bool window = kind == u"import" || deletion;
    if (window) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = dir.filePath(QStringLiteral("../../runtime"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QDir::cleanPath(runtime)));
        }
    }
    if (deletion) // the questions are boxes, which the offscreen platform remarks on
        g_standardMessages = qInstallMessageHandler(quietAboutBoxes);
    const std::unique_ptr<QCoreApplication> app(window ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    const std::function<void(const QDir&, qint64)> save = kind == u"note"        ? saveNote
                                                         : kind == u"tree"      ? saveTree
                                                         : kind == u"catalogue" ? saveCatalogue
                                                         : kind == u"settings"  ? saveSettings
                                                         : kind == u"merge"     ? mergeOne
                                                         : kind == u"bin"       ? moveToBin
                                                         : kind == u"import"    ? +[](const QDir& d, qint64 g) { crash::importOnce(d, g); }
                                                         : kind == u"delete"    ? crash::deleteOnce
                                                         : kind == u"bindelete" ? crash::binDeleteOnce
                                                         : kind == u"binmove"   ? crash::binMoveOnce
                                                         : kind == u"libdelete" ? crash::libraryDeleteOnce
                                                                                : nullptr;
    if (!save)
        return 2;
    try {
        if (window)
            crash::openImportLibrary(QDir::cleanPath(dir.filePath(QStringLiteral("../.."))), deletion);
        for (qint64 g = QByteArray(argv[3]).toLongLong();; ++g) {
            save(dir, g);
            std::printf("%lld\n", static_cast<long long>(g));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
