// A command that has to switch to a note's library ends when that switch fails (a damaged tree file):
// it neither goes on in the part of the tree that was read nor touches the notes it could not find.
#include "TreesMainWindow.h"

#include "storage/StoragePaths.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RecycleBin.h"
#include "trees/gui/TagCommands.h"

#include <QTest>

#include <functional>

using namespace qytest;
using platform::TreeNode;

class FailedLibrarySwitchTest : public TreesFixture {
protected:
    struct Damaged {
        QString library;
        QString readNote;  // read before the fault
        QString lostNote;  // in the bin, in the part that is not read
    };
    // A library with a tagged note and a note in the bin whose tree file is then cut short, while
    // another library is open.
    Damaged damagedLibrary(const QString& prefix, bool openWindow)
    {
        Damaged d;
        d.library = newLibrary();
        TreeNode* read = newNote(prefix + "read");
        TreeNode* lost = newNote(prefix + "lost");
        saveLibrary();
        d.readNote = rec(read).ID;
        d.lostNote = rec(lost).ID;
        selectOnly(window->notes, {read});
        trees::TagCommands::BQInsBJClick(nullptr);
        selectOnly(window->notes, {lost});
        trees::RecycleBin::BJdelReClick(nullptr);
        if (openWindow)
            trees::NoteOpener::OpenNoteWindow(window->notes, read);
        newLibrary();
        const QString file = storage::libraryTreePath(d.library);
        const QByteArray bytes = readAll(file);
        EXPECT_TRUE(writeAll(file, bytes.left(bytes.size() - 12)));
        asked.clear();
        return d;
    }
    void clickRow(platform::VirtualTree* tree, TreeNode* node)
    {
        tree->store().selectOnly(node);
        tree->store().setFocusedNode(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->nodeRect(node).center());
    }
};

TEST_F(FailedLibrarySwitchTest, EndsTheCommandThatAskedForIt)
{
    struct Command {
        const char* name;
        bool window;
        std::function<void(const Damaged&)> run;
        int questions; // boxes before the error
    };
    const Command commands[] = {
        {"open from a tag", false,
         [this](const Damaged&) { clickRow(window->tags, nodeOf(window->tags, "tread")); }, 0},
        {"locate the active note", true, [this](const Damaged&) { window->act("BJgoLis")->trigger(); }, 0},
        {"retitle from the note", true,
         [this](const Damaged&) {
             answers = {{Answer::Text, "renamed"}};
             window->act("BJChgMM2DQ")->trigger();
         },
         1},
        {"restore from the bin", false,
         [this](const Damaged&) {
             selectOnly(window->bin, {nodeOf(window->bin, "rlost")});
             window->act("HuiFu1")->trigger();
         },
         0},
        {"delete from the bin", false,
         [this](const Damaged&) {
             selectOnly(window->bin, {nodeOf(window->bin, "dlost")});
             answers = {{Answer::Yes}};
             window->act("HuiDel")->trigger();
         },
         1},
    };
    const char* prefixes[] = {"t", "l", "n", "r", "d"};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const Command& c = commands[i];
        const Damaged d = damagedLibrary(prefixes[i], c.window);
        const int windowsBefore = int(editor::noteWindows().size());
        const QByteArray binFile = readAll(paths().recycleBinFile);
        const int binEntries = window->bin->store().totalCount();
        c.run(d);
        ASSERT_EQ(asked.size(), c.questions + 1) << c.name;
        EXPECT_EQ(asked.last().kind, storage::DialogKind::Info) << c.name;
        EXPECT_FALSE(asked.last().text.isEmpty()) << c.name;
        EXPECT_EQ(int(editor::noteWindows().size()), windowsBefore) << c.name;
        if (TTXT1* w = windowOf(d.readNote)) {
            EXPECT_EQ(w->windowTitle(), QString(prefixes[i]) + "read") << c.name;
        }
        // The notes it could not find keep their pages, and the bin is as it was.
        EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(d.lostNote))) << c.name;
        EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(d.readNote))) << c.name;
        EXPECT_EQ(window->bin->store().totalCount(), binEntries) << c.name;
        EXPECT_EQ(readAll(paths().recycleBinFile), binFile) << c.name;
        for (TTXT1* w : editor::noteWindows())
            delete w;
    }
}
