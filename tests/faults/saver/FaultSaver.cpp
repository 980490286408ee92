// One save of one kind of file, run by the fault-injection test under the fault shim.
//   fault_saver <kind> <program folder> old|new   writes the old or the new content; exit 0 when the save
//                                                 reported success, 1 when it reported a failure
//   fault_saver <kind> <program folder> check     prints "<file> old|new|damaged|missing" per file of the kind
//   fault_saver <kind> <program folder> start     settles what the last run left, as the next start does
//                                                 (the bin's entries of gone notes, then the checks and one
//                                                 merge pass); exit 0 when that reported no problem
// Kinds: note (archive and pending text), tree (tree file and catalogue slice), catalogue, settings,
// firstsettings (the first save of the settings, where there was no file),
// textarchive, merge (a merge pass of one pending text into its text archive), binmove (the bin, then the
// library whose note moved there, as one save), binrestore (the library, then the bin), import (text files
// through the import command: "old" imports one, "new" three more), bindelete (the bin's deletion command:
// "old" imports the note "old" and moves it to the bin, "new" deletes it from there for good), libdelete
// (the library's deletion: "old" as for bindelete, "new" deletes the library with its binned note), retitle
// (the tree kind's note retitled in the notes tree), newcatalogue (the start's first library where the
// catalogue was lost after a library deletion killed before its catalogue save: "old" leaves that folder,
// "new" is the start, and "nextstart" the next start, without faults).
#include "bench/support/NotesWindow.h"
#include "editor/NoteWindows.h"
#include "platform/tree/VirtualTree.h"
#include "search/MergePass.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"
#include "storage/CatalogueFile.h"
#include "storage/MainPaths.h"
#include "storage/NoteArchive.h"
#include "storage/PendingTextFile.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/LibraryCatalogue.h"
#include "storage/gui/NoteContent.h"
#include "storage/gui/SaveLibraryTree.h"
#include "storage/LeftoverTemporaries.h"
#include "trees/BinSettling.h"
#include "trees/NodeRecord.h"
#include "trees/CommandFiles.h"
#include "trees/NoteChecks.h"
#include "trees/StartRecord.h"
#include "trees/TreeFile.h"
#include "trees/gui/ImportCommands.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/NoteDeletion.h"
#include "trees/gui/RecycleBin.h"
#include "trees/gui/RetitleCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

const QString kLib = QStringLiteral("101112202601010001");
const QString kNote = QStringLiteral("414243202604040004");

QString paddedText(const QString& word) { return word + QStringLiteral(" text of the note, long enough to index"); }

class FixedPage : public storage::NotePageAccess {
public:
    explicit FixedPage(QString word) : m_word(std::move(word)) {}
    std::optional<QByteArray> documentHtml() override { return ("<p>" + m_word + "</p>").toUtf8(); }
    std::optional<QByteArray> bodyText() override { return m_word.toUtf8(); }
    bool loadHtml(const QByteArray&) override { return true; }

private:
    QString m_word;
};

search::TextArchive archiveOf(const QString& word)
{
    search::TextArchive a;
    const QByteArray text = paddedText(word).toUtf8();
    a.indexLines = {search::TextIndexLine::make(kNote, 1, text.size())};
    a.bundle = text;
    return a;
}

// Saves: true when the save reported success.
bool saveNote(const QString& word)
{
    FixedPage page(word);
    return storage::NoteContent(0, page, kLib, kNote) > 0;
}

// The tree file and its catalogue slice, through the program's two-file save.
bool saveTree(const QString& word)
{
    platform::NodeStore store;
    platform::TreeNode* n = store.addChild(nullptr);
    trees::NoteNodeData& r = trees::nodeRecord(n);
    r.Cap = word;
    r.ID = kNote;
    r.XID = kLib;
    r.LX = 1;
    r.Ver = 1;
    const QString path = storage::mainPaths().catalogueFile;
    if (!QFileInfo::exists(path)) {
        storage::Catalogue c = storage::Catalogue::empty();
        c.addLibrary(kLib, QStringLiteral("library"));
        storage::CatalogueFile::save(path, c);
    }
    storage::SaveTreeAndSlice(store, kLib, true);
    return true;
}

// The bin's entry and the library's note, both titled word; the note is in the bin unless restored.
bool saveBinAndLibrary(const QString& word, bool binFirst)
{
    platform::NodeStore bin;
    trees::NoteNodeData& e = trees::nodeRecord(bin.addChild(nullptr));
    e.Cap = word;
    e.ID = kNote;
    e.XID = kLib;
    e.LX = 100;
    platform::NodeStore library;
    trees::NoteNodeData& n = trees::nodeRecord(library.addChild(nullptr));
    n = e;
    n.LX = binFirst ? 100 : 1;
    const std::pair<const platform::NodeStore*, QString> binFile{&bin, storage::mainPaths().recycleBinFile};
    const std::pair<const platform::NodeStore*, QString> libraryFile{&library, storage::libraryTreePath(kLib)};
    if (binFirst)
        trees::SaveTreeFilesTogether({binFile, libraryFile});
    else
        trees::SaveTreeFilesTogether({libraryFile, binFile});
    return true;
}

// The import's stand-in main window over the program folder, with the library open.
std::unique_ptr<bench::NotesWindow> openImportLibrary(const QString& programFolder)
{
    auto window = std::make_unique<bench::NotesWindow>(programFolder);
    for (const char* name : {"EXEClose", "BJDaoRu"})
        (new QAction(&window->main))->setObjectName(name);
    const std::optional<storage::Catalogue> c = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
    if (!c || c->find(kLib) < 0)
        storage::LibraryCatalogue(1, kLib, QStringLiteral("library"));
    window->library = kLib;
    platform::setHint(window->kuOP, QStringLiteral("2[!|3~") + kLib);
    trees::LoadTreeFile(window->tree->store(), storage::libraryTreePath(kLib), true);
    editor::setProgramClosing(true); // no merge pass: the files stay as the import left them
    return window;
}

// Imports the note "old", or the notes "new1" to "new3", from files outside the program folder.
bool importNotes(const QString& word)
{
    QTemporaryDir sources;
    QStringList files;
    const QStringList titles = word == QStringLiteral("old")
                                   ? QStringList{word}
                                   : QStringList{word + u'1', word + u'2', word + u'3'};
    for (const QString& title : titles) {
        const QString path = sources.filePath(title + QStringLiteral(".txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(paddedText(title).toUtf8()) < 0)
            return false;
        files << path;
    }
    trees::ImportCommands::setFileChooser([files](QFileDialog&) { return files; });
    trees::ImportCommands::BJDaoRuExecute(nullptr);
    return true;
}

bool saveCatalogue(const QString& word)
{
    storage::Catalogue c = storage::Catalogue::empty();
    c.addLibrary(kLib, word);
    storage::CatalogueFile::save(storage::mainPaths().catalogueFile, c);
    return true;
}

bool saveSettings(const QString& word)
{
    storage::SettingValue(u'w', QStringLiteral("SET"), QStringLiteral("W"), word);
    return true;
}

bool saveTextArchive(const QString& word)
{
    QString error;
    const bool ok = archiveOf(word).save(storage::textArchivePath(kLib), &error);
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return ok;
}

bool mergePass(const QString& word)
{
    if (word == QStringLiteral("old")) {
        storage::PendingTextFile::write(storage::pendingTextPath(kLib, kNote), paddedText(word).toUtf8());
        return saveTextArchive(word);
    }
    // The new text waits as a pending text; the pass merges it into the archive and removes it.
    storage::PendingTextFile::write(storage::pendingTextPath(kLib, kNote), paddedText(word).toUtf8());
    return true;
}

bool runMerge()
{
    search::MergePass pass(storage::mainPaths().backupDir, [] { return false; });
    const search::MergePass::Report report = pass.run();
    for (const QString& p : report.problems)
        std::fprintf(stderr, "%s\n", qPrintable(p));
    return report.problems.isEmpty();
}

// The next start's settling, in the start's order: leftover temporaries, then what the folder shows before
// anything writes (StartRecord), the bin's entries of gone notes, and the first merge pass's settling of
// the checks before it merges.
bool settleAsTheStartDoes()
{
    storage::removeLeftoverTemporaries();
    const trees::StartRecord start = trees::StartRecord::read();
    platform::NodeStore bin;
    trees::LoadTreeFile(bin, storage::mainPaths().recycleBinFile, false);
    trees::SettleRecycleBin(bin, storage::mainPaths().recycleBinFile, start);
    trees::NoteChecks::settleLeftOver(start);
    return runMerge();
}

// Checks: what each file of a kind holds.
QString wordIn(const QByteArray& bytes)
{
    if (bytes.contains("new"))
        return QStringLiteral("new");
    if (bytes.contains("old"))
        return QStringLiteral("old");
    return QStringLiteral("damaged");
}

template <class F>
QString state(const QString& path, F read)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("missing");
    try {
        return wordIn(read());
    } catch (const std::exception&) {
        return QStringLiteral("damaged");
    }
}

QString noteArchiveState()
{
    return state(storage::noteArchivePath(kNote),
                 [] { return storage::NoteArchive::load(storage::noteArchivePath(kNote), kNote).html; });
}

QString pendingState()
{
    const QString path = storage::pendingTextPath(kLib, kNote);
    return state(path, [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw storage::FileError(path);
        return f.readAll();
    });
}

QString treeState()
{
    return state(storage::libraryTreePath(kLib), [] {
        platform::NodeStore store;
        trees::LoadTreeFile(store, storage::libraryTreePath(kLib), false);
        if (store.topLevelCount() != 1)
            throw storage::FormatError(QStringLiteral("node count"));
        return trees::nodeRecord(store.topLevel(0)).Cap.toUtf8();
    });
}

QString binState()
{
    return state(storage::mainPaths().recycleBinFile, [] {
        platform::NodeStore store;
        trees::LoadTreeFile(store, storage::mainPaths().recycleBinFile, false);
        if (store.topLevelCount() != 1)
            throw storage::FormatError(QStringLiteral("entry count"));
        return trees::nodeRecord(store.topLevel(0)).Cap.toUtf8();
    });
}

// The titles of the library's top-level notes, and their note ids.
QString treeTitles(QStringList* noteIds = nullptr)
{
    platform::NodeStore store;
    trees::LoadTreeFile(store, storage::libraryTreePath(kLib), false);
    QStringList titles;
    for (int i = 0; i < store.topLevelCount(); ++i) {
        titles << trees::nodeRecord(store.topLevel(i)).Cap;
        if (noteIds)
            *noteIds << trees::nodeRecord(store.topLevel(i)).ID;
    }
    return titles.join(u' ');
}

QString importTreeState()
{
    return state(storage::libraryTreePath(kLib), [] { return treeTitles().toUtf8(); });
}

// "missing" when a note the tree file names has no page; else what the tree holds.
QString importPagesState()
{
    const QString tree = importTreeState();
    if (tree != QStringLiteral("old") && tree != QStringLiteral("new"))
        return tree;
    try {
        QStringList ids;
        treeTitles(&ids);
        for (const QString& id : ids)
            if (!storage::NoteArchive::load(storage::noteArchivePath(id), id).stored)
                return QStringLiteral("missing");
    } catch (const std::exception&) {
        return QStringLiteral("damaged");
    }
    return tree;
}

QString catalogueState()
{
    return state(storage::mainPaths().catalogueFile, [] {
        const auto c = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
        if (!c)
            throw storage::FormatError(QStringLiteral("empty"));
        c->requireInStep();
        return (c->captions.join(u' ') + u' ' + c->slice(0)).toUtf8();
    });
}

QString settingsState()
{
    return state(storage::settingsFilePath(), [] {
        return storage::readSetting({"SET", "W"}).toUtf8();
    });
}

// Before the first save of the settings there is no file: that is their old state.
QString firstSettingsState()
{
    const QString s = settingsState();
    return s == QStringLiteral("missing") ? QStringLiteral("old") : s;
}

QString textArchiveState()
{
    return state(storage::textArchivePath(kLib), [] {
        const search::TextArchive::LoadResult r = search::TextArchive::load(storage::textArchivePath(kLib));
        if (r.status != search::TextArchive::Status::Loaded || r.archive.indexLines.size() != 1)
            throw storage::FormatError(r.message);
        return r.archive.bundle;
    });
}

// The bin tree of the stand-in window, loaded from its file; every question is answered yes.
platform::VirtualTree* openBin(bench::NotesWindow& window)
{
    auto* bin = new platform::VirtualTree(&window.main);
    bin->setObjectName("TreeHuiShouZhan");
    trees::LoadTreeFile(bin->store(), storage::mainPaths().recycleBinFile, false);
    storage::setDialogScript([](QDialog* box, const storage::DialogRequest&) {
        auto* question = qobject_cast<QMessageBox*>(box);
        if (QAbstractButton* yes = question ? question->button(QMessageBox::Yes) : nullptr)
            yes->click();
        else
            box->reject();
    });
    return bin;
}

platform::VirtualTree* g_bin = nullptr;

// "old": the note "old", moved to the bin; "new": its entry deleted for good through the bin's command.
bool binDelete(const QString& word)
{
    platform::VirtualTree* notes = storage::mainComponent<platform::VirtualTree>("TreeBJ");
    platform::VirtualTree* tree = word == QStringLiteral("old") ? notes : g_bin;
    if (word == QStringLiteral("old") && !importNotes(word))
        return false;
    tree->store().clearSelection();
    for (platform::TreeNode* n : tree->store().nodes())
        tree->store().setSelected(n, true);
    if (word == QStringLiteral("old"))
        trees::RecycleBin::BJdelReClick(nullptr);
    else
        trees::RecycleBin::HuiDelClick(nullptr);
    return true;
}

// "old": as binDelete's; "new": the library deleted whole, with its note's bin entry.
bool libraryDelete(const QString& word)
{
    if (word == QStringLiteral("old"))
        return binDelete(word);
    return storage::LibraryCatalogue(12, kLib, QString()) == QStringLiteral("YES");
}

// "old" while the library's tree, the bin or the catalogue's slice name the note; "new" once they do not.
// Its page: "old" while it is there, "new" once it is gone.
QString namesNote(const QString& path, const std::function<bool()>& names)
{
    return state(path, [&] { return QByteArray(names() ? "old" : "new"); });
}

bool storeNamesOld(const QString& path)
{
    platform::NodeStore store;
    trees::LoadTreeFile(store, path, false);
    for (platform::TreeNode* n : store.nodes())
        if (trees::nodeRecord(n).Cap == QStringLiteral("old"))
            return true;
    return false;
}

QString binDeleteTreeState()
{
    const QString path = storage::libraryTreePath(kLib);
    return namesNote(path, [&] { return storeNamesOld(path); });
}

QString binDeleteBinState()
{
    const QString path = storage::mainPaths().recycleBinFile;
    return namesNote(path, [&] { return storeNamesOld(path); });
}

QString binDeleteCatalogueState()
{
    const QString path = storage::mainPaths().catalogueFile;
    return namesNote(path, [&] {
        const auto c = storage::CatalogueFile::load(path);
        if (!c)
            throw storage::FormatError(QStringLiteral("empty"));
        c->requireInStep();
        return c->slice(c->find(kLib)).contains(QStringLiteral("old"));
    });
}

QString libraryDeleteCatalogueState()
{
    const QString path = storage::mainPaths().catalogueFile;
    return namesNote(path, [&] {
        const auto c = storage::CatalogueFile::load(path);
        if (!c)
            throw storage::FormatError(QStringLiteral("empty"));
        c->requireInStep();
        return c->find(kLib) >= 0;
    });
}

QString binDeletePageState()
{
    const storage::MainPaths& paths = storage::mainPaths();
    const QDir data(paths.dataDir);
    // Besides the library's tree, the catalogue and the bin, the data folder holds only the note's page.
    for (const QString& name : data.entryList({QStringLiteral("*.KUU")}, QDir::Files)) {
        const QString path = data.filePath(name);
        if (path != storage::libraryTreePath(kLib) && path != paths.catalogueFile && path != paths.recycleBinFile)
            return QStringLiteral("old");
    }
    return QStringLiteral("new");
}

// "old" while a pending text or the library's text archive holds the text of the note "old".
QString binDeleteTextState()
{
    const QString backupDir = storage::mainPaths().backupDir;
    for (const QString& name : QDir(backupDir).entryList({QStringLiteral("*.BUN")}, QDir::Files)) {
        QFile f(backupDir + name);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(paddedText(QStringLiteral("old")).toUtf8()))
            return QStringLiteral("old");
    }
    const search::TextArchive::LoadResult r = search::TextArchive::load(storage::textArchivePath(kLib));
    if (r.status == search::TextArchive::Status::Loaded)
        return r.archive.bundle.contains(paddedText(QStringLiteral("old")).toUtf8()) ? QStringLiteral("old") : QStringLiteral("new");
    return r.status == search::TextArchive::Status::Absent ? QStringLiteral("new") : QStringLiteral("damaged");
}

bench::NotesWindow* g_window = nullptr; // the window kinds' stand-in main window

// The note of the tree kind retitled in place to word through the notes tree's handler, in a stand-in
// window; with QY_FAULT_HEAL set, a failed retitle is tried once more after that file is made (the disk
// writable again), as the user does.
bool retitle(const QString& word)
{
    if (word == QStringLiteral("old"))
        return saveTree(word);
    platform::VirtualTree* tree = g_window->tree;
    auto once = [&] {
        trees::RetitleCommands::TreeBJNewText(tree, tree->store().topLevel(0), 0, word);
    };
    try {
        once();
    } catch (const std::exception& e) {
        const QByteArray heal = qgetenv("QY_FAULT_HEAL");
        if (heal.isEmpty())
            throw;
        std::fprintf(stderr, "%s\n", e.what());
        QFile(QString::fromLocal8Bit(heal)).open(QIODevice::WriteOnly);
        once();
    }
    return true;
}

// "old": the note "old" in the library, with the checks a library deletion killed before its catalogue
// save leaves, and then no catalogue. "new" and "nextstart": the start in its order, on what it read
// first: the bin's settling, a new library where there is no catalogue (what the refresh does then: the
// stand-in window cannot open it), the checks settled.
bool catalogueMadeAnew(const QString& word)
{
    if (word == QStringLiteral("old")) {
        if (!importNotes(word))
            return false;
        platform::NodeStore store;
        trees::LoadTreeFile(store, storage::libraryTreePath(kLib), false);
        for (platform::TreeNode* n : store.nodes())
            trees::NoteChecks::write(kLib, trees::nodeRecord(n).ID);
        trees::NoteChecks::writeLibraryDeletion(kLib);
        return QFile::remove(storage::mainPaths().catalogueFile);
    }
    const trees::StartRecord start = trees::StartRecord::read();
    trees::SettleRecycleBin(g_bin->store(), storage::mainPaths().recycleBinFile, start);
    if (!storage::CatalogueFile::load(storage::mainPaths().catalogueFile))
        trees::LibraryCommands::KuNewExecute(nullptr);
    trees::NoteChecks::settleLeftOver(start);
    return true;
}

// The library's deletion check: "old" while it is there as the deletion wrote it, "new" once marked
// undecided, "missing" when gone.
QString deletionCheckState()
{
    const QString path = trees::NoteChecks::libraryDeletionPath(kLib);
    return state(path, [] { return QByteArray(trees::NoteChecks::isLibraryDeletionUndecided(kLib) ? "new" : "old"); });
}

struct Kind {
    std::function<bool(const QString&)> save;
    std::map<QString, std::function<QString()>> files;
};

std::map<QString, Kind> kinds()
{
    return {
        {"note", {saveNote, {{"archive", noteArchiveState}, {"pending", pendingState}}}},
        {"tree", {saveTree, {{"tree", treeState}, {"catalogue", catalogueState}}}},
        {"retitle", {retitle, {{"tree", treeState}, {"catalogue", catalogueState}}}},
        {"catalogue", {saveCatalogue, {{"catalogue", catalogueState}}}},
        {"settings", {saveSettings, {{"settings", settingsState}}}},
        {"firstsettings",
         {[](const QString& w) { return w == QStringLiteral("old") || saveSettings(w); }, {{"settings", firstSettingsState}}}},
        {"textarchive", {saveTextArchive, {{"textarchive", textArchiveState}}}},
        {"merge", {mergePass, {{"textarchive", textArchiveState}, {"pending", pendingState}}}},
        {"binmove", {[](const QString& w) { return saveBinAndLibrary(w, true); }, {{"bin", binState}, {"tree", treeState}}}},
        {"binrestore", {[](const QString& w) { return saveBinAndLibrary(w, false); }, {{"bin", binState}, {"tree", treeState}}}},
        {"import", {importNotes, {{"tree", importTreeState}, {"catalogue", catalogueState}, {"pages", importPagesState}}}},
        {"bindelete",
         {binDelete,
          {{"tree", binDeleteTreeState}, {"bin", binDeleteBinState}, {"catalogue", binDeleteCatalogueState},
           {"page", binDeletePageState}, {"text", binDeleteTextState}}}},
        {"libdelete",
         {libraryDelete,
          {{"tree", [] { return QFileInfo::exists(storage::libraryTreePath(kLib)) ? binDeleteTreeState() : QStringLiteral("new"); }},
           {"bin", binDeleteBinState}, {"catalogue", libraryDeleteCatalogueState}, {"page", binDeletePageState}}}},
        {"newcatalogue",
         {catalogueMadeAnew,
          {{"tree", importTreeState}, {"pages", importPagesState}, {"check", deletionCheckState},
           {"catalogue", [] { return state(storage::mainPaths().catalogueFile, [] { return QByteArray("new"); }); }}}}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 3;
    // The import is a command of the window: it needs widgets (offscreen).
    const bool window = std::strcmp(argv[1], "import") == 0 || std::strcmp(argv[1], "bindelete") == 0
                        || std::strcmp(argv[1], "libdelete") == 0 || std::strcmp(argv[1], "retitle") == 0
                        || std::strcmp(argv[1], "newcatalogue") == 0;
    if (window)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app(window ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    const auto all = kinds();
    const auto kind = all.find(QString::fromUtf8(argv[1]));
    const QString phase = QString::fromUtf8(argv[3]);
    if (kind == all.end())
        return 3;
    storage::initMainPaths(QString::fromUtf8(argv[2]));
    std::unique_ptr<bench::NotesWindow> importWindow;
    // A start finds the catalogue as it is: the window adds no library to it.
    const bool starting = kind->first == QStringLiteral("newcatalogue") && phase != QStringLiteral("old");
    if (window && phase != QStringLiteral("check") && phase != QStringLiteral("start"))
        importWindow = starting ? std::make_unique<bench::NotesWindow>(QString::fromUtf8(argv[2]))
                                : openImportLibrary(QString::fromUtf8(argv[2]));
    if (starting)
        editor::setProgramClosing(true); // no merge pass: the files stay as the start left them
    g_window = importWindow.get();
    if (importWindow && (kind->first == QStringLiteral("bindelete") || kind->first == QStringLiteral("libdelete")
                         || kind->first == QStringLiteral("newcatalogue"))) {
        g_bin = openBin(*importWindow);
        storage::setLibraryNotesDeletion(&trees::NoteDeletion::DeleteLibraryNotes);
    }

    if (phase == QStringLiteral("check")) {
        for (const auto& [name, read] : kind->second.files)
            std::printf("%s %s\n", qPrintable(name), qPrintable(read()));
        return 0;
    }
    try {
        if (phase == QStringLiteral("start"))
            return settleAsTheStartDoes() ? 0 : 1;
        bool ok = kind->second.save(phase);
        if (ok && kind->first == QStringLiteral("merge") && phase == QStringLiteral("new"))
            ok = runMerge();
        if (!ok && kind->first == QStringLiteral("note"))
            std::fprintf(stderr, "%s\n", qPrintable(storage::lastNoteSaveError()));
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
