// Commands on the selection of the notes tree act on the notes the user sees: a note in the recycle bin
// (hidden in its library) that select-all or an earlier move left selected is not touched.
#include "TreesMainWindow.h"

#include "storage/StoragePaths.h"

#include <QTest>

#include <functional>

using namespace qytest;
using platform::TreeNode;

class CommandsActOnVisibleNotesTest : public TreesFixture {};

TEST_F(CommandsActOnVisibleNotesTest, HiddenNotesStayOutOfEveryCommand)
{
    struct Command {
        const char* name;
        std::function<void()> run;
        // What the command did to the visible note A, and that it left the hidden note H alone.
        std::function<void(TreeNode* a, TreeNode* h)> check;
    };
    const Command commands[] = {
        {"move to the bin", [this] { window->act("BJdelRe")->trigger(); },
         [this](TreeNode* a, TreeNode* h) {
             EXPECT_FALSE(a->isVisible());
             int copiesOfH = 0;
             for (TreeNode* e : window->bin->store().nodes())
                 copiesOfH += rec(e).ID == rec(h).ID;
             EXPECT_EQ(copiesOfH, 1);
         }},
        {"tag", [this] { window->act("BQInsBJ")->trigger(); },
         [this](TreeNode* a, TreeNode* h) {
             EXPECT_NE(nodeOf(window->tags, cap(a)), nullptr);
             EXPECT_EQ(nodeOf(window->tags, cap(h)), nullptr);
         }},
        {"favourite", [this] { window->act("SCIns")->trigger(); },
         [this](TreeNode* a, TreeNode* h) {
             EXPECT_NE(nodeOf(window->favourites, cap(a)), nullptr);
             EXPECT_EQ(nodeOf(window->favourites, cap(h)), nullptr);
         }},
        {"icon", [this] { window->act("ICO4")->trigger(); },
         [](TreeNode* a, TreeNode* h) {
             EXPECT_EQ(rec(a).ImgIn, 56);
             EXPECT_EQ(rec(h).ImgIn, 0);
         }},
        {"delete",
         [this] {
             answers = {{Answer::Yes}};
             window->act("BJdel")->trigger();
         },
         [this](TreeNode*, TreeNode*) { // A is gone, H alone is left
             ASSERT_FALSE(asked.isEmpty());
             EXPECT_TRUE(asked.last().text.contains("]:1\r\r")) << asked.last().text.toStdString();
             EXPECT_EQ(window->notes->store().totalCount(), 1);
         }},
        {"new note", [this] { window->act("BJnew")->trigger(); },
         [this](TreeNode*, TreeNode* h) {
             EXPECT_EQ(h->childCount(), 0);
             TreeNode* made = window->notes->store().focusedNode();
             ASSERT_NE(made, nullptr);
             EXPECT_TRUE(window->notes->store().isEffectivelyVisible(made));
         }},
    };
    int i = 0;
    for (const Command& c : commands) {
        newLibrary();
        const QString prefix = QString::number(++i);
        TreeNode* h = newNote(prefix + "H"); // first in tree order
        TreeNode* a = newNote(prefix + "A");
        saveLibrary();
        selectOnly(window->notes, {h});
        window->act("BJdelRe")->trigger(); // H stays selected, hidden
        ASSERT_FALSE(h->isVisible());
        window->notes->setFocus();
        QTest::keyClick(window->notes, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(a->isSelected()) << c.name;
        const QString hidden = cap(h);
        const QString hiddenId = rec(h).ID;
        asked.clear();
        c.run();
        SCOPED_TRACE(c.name);
        h = nodeOf(window->notes, hidden);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(QFileInfo::exists(storage::noteArchivePath(hiddenId)));
        c.check(a, h);
        EXPECT_FALSE(h->isVisible());
        EXPECT_EQ(rec(h).LX, 100);
        for (TTXT1* w : editor::noteWindows())
            delete w;
    }
}
