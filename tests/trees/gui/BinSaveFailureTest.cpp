// A recycle-bin command whose save fails (a folder where the bin's or the library's tree file should be)
// leaves the trees in memory as they were before it and tells the user; no note's page is lost.
#include "TreesMainWindow.h"

#include "storage/StoragePaths.h"
#include "trees/TreeFile.h"
#include "trees/TreeTexts.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RetitleCommands.h"

#include <QMap>

using namespace qytest;
using platform::TreeNode;

class BinSaveFailureTest : public TreesFixture {
protected:
    // A folder in the file's place: no write can replace it.
    static void block(const QString& file)
    {
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkpath(file));
    }
    static void unblock(const QString& file) { QDir(file).removeRecursively(); }

    // Kind and visibility of every note of the open library, and the bin's titles in tree order.
    QStringList state() const
    {
        QStringList s;
        for (TreeNode* n : window->notes->store().nodes())
            s << QString("%1:%2:%3").arg(cap(n)).arg(rec(n).LX).arg(n->isVisible() ? "shown" : "hidden");
        s << "|";
        for (TreeNode* e : window->bin->store().nodes())
            s << cap(e);
        return s;
    }
};

TEST_F(BinSaveFailureTest, TreesStayAsTheyWere)
{
    enum Command { Move, Restore, Delete, DeleteFromNotes };
    enum Blocked { BinFile, LibraryFile };
    struct Case {
        const char* name;
        Command command;
        Blocked blocked;
        const trees::TreeTextKey* told; // the message's start, where the command has one
    };
    const Case cases[] = {
        {"move, bin file", Move, BinFile, &trees::TreeText::BinMoveFailed},
        {"move, library file", Move, LibraryFile, &trees::TreeText::BinMoveFailed},
        {"restore, library file", Restore, LibraryFile, &trees::TreeText::BinRestoreFailed},
        {"restore, bin file", Restore, BinFile, &trees::TreeText::BinRestoreFailed},
        {"delete, library file", Delete, LibraryFile, &trees::TreeText::BinDeleteFailed},
        {"delete, bin file", Delete, BinFile, &trees::TreeText::BinDeleteFailed},
        // The parent deleted from the notes tree takes its child, which lies in the bin, and its entry.
        {"delete from the notes tree, library file", DeleteFromNotes, LibraryFile, nullptr},
        {"delete from the notes tree, bin file", DeleteFromNotes, BinFile, nullptr},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString lib = newLibrary();
        const QString p = QString::number(++round);
        TreeNode* parent = newNote(p + "P");
        newNote(p + "C", parent);
        newNote(p + "O");
        saveLibrary();
        if (c.command == DeleteFromNotes) {
            TreeNode* child = nodeOf(window->notes, p + "C");
            selectOnly(window->notes, {child});
            window->act("BJdelRe")->trigger();
            ASSERT_FALSE(child->isVisible());
        } else if (c.command != Move) {
            selectOnly(window->notes, {parent});
            window->act("BJdelRe")->trigger();
            ASSERT_FALSE(parent->isVisible());
        }
        const QStringList before = state();
        QStringList archives;
        for (TreeNode* n : window->notes->store().nodes())
            archives << storage::noteArchivePath(rec(n).ID);
        const int binOnDisk = [this] {
            platform::NodeStore saved;
            trees::LoadTreeFile(saved, paths().recycleBinFile, false);
            return saved.totalCount();
        }();
        const QString file = c.blocked == BinFile ? paths().recycleBinFile : storage::libraryTreePath(lib);
        const QByteArray kept = readAll(file); // stands for the old file an atomic write leaves
        block(file);
        asked.clear();
        switch (c.command) {
        case Move:
            trees::NoteOpener::OpenNoteWindow(window->notes, parent);
            selectOnly(window->notes, {parent});
            window->act("BJdelRe")->trigger();
            break;
        case Restore:
            selectOnly(window->bin, {nodeOf(window->bin, p + "C")});
            window->act("HuiFu1")->trigger();
            break;
        case Delete:
            selectOnly(window->bin, {nodeOf(window->bin, p + "P")});
            answers = {{Answer::Yes}};
            window->act("HuiDel")->trigger();
            break;
        case DeleteFromNotes:
            selectOnly(window->notes, {parent});
            answers = {{Answer::Yes}};
            window->act("BJdel")->trigger();
            break;
        }
        unblock(file);
        ASSERT_TRUE(writeAll(file, kept));
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
        if (c.told) {
            EXPECT_TRUE(asked.last().text.startsWith(trees::treeText(*c.told))) << asked.last().text.toStdString();
        }
        EXPECT_EQ(state(), before);
        // What a restart would see: the bin's file holds the entries the library's hidden notes need.
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, paths().recycleBinFile, false);
        EXPECT_EQ(saved.totalCount(), binOnDisk);
        if (c.command == Move) { // the window of a note that did not move stays open
            EXPECT_NE(windowOf(rec(parent).ID), nullptr);
        }
        for (const QString& a : archives)
            EXPECT_TRUE(QFileInfo::exists(a)) << a.toStdString();
        // And the library's file keeps them hidden in their place.
        platform::NodeStore library;
        trees::LoadTreeFile(library, storage::libraryTreePath(lib), true);
        EXPECT_EQ(library.totalCount(), 3);
        for (TTXT1* w : editor::noteWindows())
            delete w;
    }
}

// Retitling the note of an open window that lies in the bin names it anew in the library and in the bin:
// when either file cannot be written, both files, both trees and the window keep the old title.
TEST_F(BinSaveFailureTest, RetitleInTheBinChangesBothFilesOrNeither)
{
    const QString lib = newLibrary();
    TreeNode* note = newNote("old");
    saveLibrary();
    const QString id = rec(note).ID;
    selectOnly(window->notes, {note});
    window->act("BJdelRe")->trigger();
    TreeNode* entry = nodeOf(window->bin, "old");
    ASSERT_NE(entry, nullptr);
    trees::NoteOpener::OpenNoteWindow(window->bin, entry);
    TTXT1* noteWindow = windowOf(id);
    ASSERT_NE(noteWindow, nullptr);
    ASSERT_EQ(noteWindow->LX, 100);
    const QStringList files = {storage::libraryTreePath(lib), paths().catalogueFile, paths().recycleBinFile};
    for (const QString& blocked : {paths().recycleBinFile, storage::libraryTreePath(lib)}) {
        SCOPED_TRACE(blocked.toStdString());
        QMap<QString, QByteArray> before;
        for (const QString& f : files)
            before.insert(f, readAll(f));
        block(blocked);
        asked.clear();
        answers = {{Answer::Text, "new"}};
        window->act("BJChgMM2DQ")->trigger();
        unblock(blocked);
        ASSERT_TRUE(writeAll(blocked, before.value(blocked)));
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().kind, storage::DialogKind::Info);
        for (const QString& f : files)
            EXPECT_EQ(readAll(f), before.value(f)) << f.toStdString();
        EXPECT_EQ(cap(note), "old");
        EXPECT_EQ(cap(entry), "old");
        EXPECT_EQ(noteWindow->windowTitle(), "old");
    }
    answers = {{Answer::Text, "new"}};
    window->act("BJChgMM2DQ")->trigger();
    EXPECT_EQ(cap(entry), "new");
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, paths().recycleBinFile, false);
    EXPECT_EQ(cap(saved.topLevel(0)), "new");
}

// A title edited in the tree whose save fails goes back to the old one, in the tree and its window.
TEST_F(BinSaveFailureTest, EditedTitleThatCannotBeSavedGoesBack)
{
    const QString lib = newLibrary();
    TreeNode* note = newNote("old");
    saveLibrary();
    trees::NoteOpener::OpenNoteWindow(window->notes, note);
    const QString file = storage::libraryTreePath(lib);
    const QByteArray kept = readAll(file);
    block(file);
    EXPECT_ANY_THROW(trees::RetitleCommands::TreeBJNewText(window->notes, note, 0, "new"));
    unblock(file);
    EXPECT_EQ(cap(note), "old");
    EXPECT_EQ(windowOf(rec(note).ID)->windowTitle(), "old");
    ASSERT_TRUE(writeAll(file, kept));
}
