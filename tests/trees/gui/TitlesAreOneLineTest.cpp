// Every text that becomes a title or a library caption reaches the stored files as one line: in-place
// edits of the three editable trees, the retitle from the note window and the library commands.
#include "TreesMainWindow.h"

#include "editor/document/BrowserDocument.h"
#include "platform/browser/NoteBrowser.h"
#include "storage/CatalogueFile.h"
#include "storage/StoragePaths.h"
#include "storage/gui/LibraryCatalogue.h"
#include "trees/TreeFile.h"
#include "trees/gui/NoteOpener.h"
#include "trees/gui/RetitleCommands.h"
#include "trees/gui/TagCommands.h"

#include <QLineEdit>

using namespace qytest;
using platform::TreeNode;
using platform::VirtualTree;
using trees::NoteOpener;

namespace {

struct Entry {
    QString typed;
    QString stored;
};

// What a user can paste into a one-line entry, and the title that is kept.
const Entry kEntries[] = {
    {"a\r\nb", "ab"},
    {"line\none", "lineone"},
    {"cr\ronly", "cronly"},
    {QString::fromUtf8("制\t表"), QString::fromUtf8("制表")},
    {QString("x") + QChar(0x85) + "y" + QChar(0x7F), "xy"},
    {QString::fromUtf8("无 控制 字符"), QString::fromUtf8("无 控制 字符")},
};

} // namespace

class TitlesAreOneLineTest : public TreesFixture {
protected:
    storage::Catalogue catalogue() const
    {
        return storage::CatalogueFile::load(paths().catalogueFile).value_or(storage::Catalogue{});
    }
    // Types into the tree's own in-place editor and ends the edit as Enter does.
    void typeInPlace(VirtualTree* tree, TreeNode* node, const QString& text)
    {
        ASSERT_TRUE(tree->editNode(node));
        QLineEdit* editor = nullptr; // the open one: an ended edit's editor goes later
        for (QLineEdit* e : tree->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(text);
        ASSERT_TRUE(tree->endEditNode());
    }
    static QString savedTitle(const QString& file)
    {
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, file, false);
        return saved.topLevelCount() > 0 ? cap(saved.topLevel(0)) : QString("<none>");
    }
};

TEST_F(TitlesAreOneLineTest, InPlaceEditsOfEveryTree)
{
    newLibrary();
    TreeNode* note = newNote("note");
    saveLibrary();
    selectOnly(window->notes, {note});
    trees::TagCommands::BQInsBJClick(nullptr);
    trees::TagCommands::SCInsExecute(nullptr);
    TreeNode* tag = window->tags->store().topLevel(0);
    TreeNode* favourite = window->favourites->store().topLevel(0);
    struct Tree {
        VirtualTree* tree;
        TreeNode* node;
        QString file;
    };
    const Tree trees[] = {{window->notes, note, storage::libraryTreePath(openLibrary())},
                          {window->tags, tag, paths().tagTreeFile},
                          {window->favourites, favourite, paths().favouritesFile}};
    for (const Tree& t : trees) {
        for (const Entry& e : kEntries) {
            typeInPlace(t.tree, t.node, e.typed);
            EXPECT_EQ(cap(t.node), e.stored) << t.tree->objectName().toStdString();
            EXPECT_EQ(savedTitle(t.file), e.stored) << t.tree->objectName().toStdString();
        }
    }
    // The library's index text holds one line per note, and the catalogue still opens.
    const QString index = catalogue().indexText;
    EXPECT_EQ(index.count(u'\r'), 1);
    EXPECT_FALSE(index.contains(u'\n'));
    EXPECT_NO_THROW(storage::LibraryCatalogue(10, QString(), QString()));
    EXPECT_EQ(libraryItems().size(), 1);
}

TEST_F(TitlesAreOneLineTest, RetitleFromTheNoteWindow)
{
    newLibrary();
    TreeNode* n = newNote("old");
    saveLibrary();
    NoteOpener::OpenNoteWindow(window->notes, n);
    TTXT1* w = windowOf(rec(n).ID);
    ASSERT_NE(w, nullptr);
    for (const Entry& e : kEntries) {
        answers = {{Answer::Text, e.typed}};
        window->act("BJChgMM2DQ")->trigger();
        const QString expected = e.stored.trimmed();
        EXPECT_EQ(cap(n), expected);
        EXPECT_EQ(w->windowTitle(), expected);
        EXPECT_EQ(savedTitle(storage::libraryTreePath(openLibrary())), expected);
    }
    // A selection with a tab is proposed without it.
    ASSERT_TRUE(editor::LoadHtmlIntoBrowser(w->Browser, "<HTML><BODY><PRE>sel\ttab</PRE></BODY></HTML>"));
    ASSERT_TRUE(w->Browser->selectAll());
    asked.clear();
    answers = {{Answer::Text, ""}};
    window->act("BJChgMM2DQ")->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].proposed.contains(u'\t'));
    EXPECT_FALSE(cap(n).contains(u'\t'));
}

TEST_F(TitlesAreOneLineTest, LibraryRetitleAndNewLibrary)
{
    newLibrary();
    for (const Entry& e : kEntries) {
        answers = {{Answer::Text, e.typed}};
        window->act("KuChMM")->trigger();
        const QString expected = e.stored.trimmed();
        EXPECT_EQ(libraryItems()[0]->text(), expected);
        EXPECT_EQ(window->libraryTabs->tabText(0), expected);
        EXPECT_EQ(catalogue().captions, QStringList{expected});
    }
    // A library made while KuNew's caption holds a line break.
    window->act("KuNew")->setText("new\r\nlibrary");
    window->act("KuNew")->trigger();
    EXPECT_EQ(catalogue().captions.value(1), "newlibrary");
    EXPECT_EQ(libraryItems().value(1)->text(), "newlibrary");
    EXPECT_NO_THROW(storage::LibraryCatalogue(10, QString(), QString()));
    EXPECT_EQ(libraryItems().size(), 2);
    EXPECT_TRUE(asked.size() == int(std::size(kEntries)));
}
