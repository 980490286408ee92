// Ending in-place title edits in the main window's editable trees.
#include "EditorTestWindow.h"

#include "editor/EditGuards.h"
#include "platform/tree/VirtualTree.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(EndTreeEdits, AcceptsTheTypedTitleInEveryEditableTree)
{
    edtest::EditorTestWindow main;
    QStringList accepted;
    QList<platform::VirtualTree*> trees;
    // Each of the four trees reports "old" as its title and logs every text it accepts under its
    // own name, so the log shows which trees committed an edit.
    for (const char* name : {"TreeBJ", "TreeShouCang", "TreeBQ", "TreeHuiShouZhan"}) {
        auto* tree = new platform::VirtualTree(&main);
        tree->setObjectName(QLatin1String(name));
        tree->setEditable(true);
        tree->onGetText = [](platform::VirtualTree*, platform::TreeNode*, int) { return QStringLiteral("old"); };
        tree->onNewText = [&accepted](platform::VirtualTree* t, platform::TreeNode*, int, const QString& text) {
            accepted.append(t->objectName() + ":" + text);
        };
        tree->store().addChild(nullptr);
        tree->show();
        trees.append(tree);
    }
    // Only TreeBJ and TreeBQ get an open editor holding "new"; the other two check that
    // EndTreeEdits passes idle trees by and logs nothing for them.
    for (platform::VirtualTree* tree : {trees[0], trees[2]}) {
        ASSERT_TRUE(tree->editNode(tree->store().firstNode()));
        auto* editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText("new");
    }
    EXPECT_TRUE(editor::EndTreeEdits());
    for (platform::VirtualTree* tree : trees)
        EXPECT_FALSE(tree->isEditing()) << tree->objectName().toStdString();
    // Each committed title reaches its tree's text handler once, in tree order.
    EXPECT_EQ(accepted, (QStringList{"TreeBJ:new", "TreeBQ:new"}));
}

} // namespace
