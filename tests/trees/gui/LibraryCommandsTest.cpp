// Libraries on the main window: first run, new, switch, refresh, retitle, delete, the tab bar.
#include "TreesMainWindow.h"

#include "storage/CatalogueFile.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StoragePaths.h"
#include "storage/gui/CreateNote.h"
#include "storage/gui/SaveLibraryTree.h"
#include "trees/TreeFile.h"
#include "trees/TreeTexts.h"
#include "trees/gui/LibraryCommands.h"
#include "trees/gui/NewNoteCommands.h"

#include <QTest>

using namespace qytest;
using trees::LibraryCommands;

// Reuses TreesFixture's window, dialog answers and file helpers, and adds two shortcuts that the
// library tests below share.
class LibraryCommandsTest : public TreesFixture {
protected:
    storage::Catalogue catalogue() const
    {
        // A missing or unreadable catalogue file gives an empty Catalogue through value_or, so the
        // assertions compare against empty lists rather than touching an empty optional.
        return storage::CatalogueFile::load(paths().catalogueFile).value_or(storage::Catalogue{});
    }
    // A library with one saved note, made through the commands.
    QString newLibraryWithNote(const QString& title)
    {
        // KuNewExecute only opens an empty library and writes no tree file (the second test proves
        // that), so the note is saved explicitly; later switches then read it back from disk.
        LibraryCommands::KuNewExecute(nullptr);
        storage::CreateNote(1, title, QString());
        storage::SaveLibraryTree(0, openLibrary());
        // Returns the id of the library that is open after the save, which is the one just made.
        return openLibrary();
    }
};

TEST_F(LibraryCommandsTest, FirstRunMakesOneLibraryWithOneSavedNote)
{
    // On a fixture with no library yet, KuUpClick acts as the first run: one menu item captioned
    // 新库, checked, with one note captioned 新记.
    LibraryCommands::KuUpClick(nullptr);
    ASSERT_EQ(libraryItems().size(), 1);
    EXPECT_EQ(libraryItems()[0]->text(), QString::fromUtf8("新库"));
    EXPECT_TRUE(libraryItems()[0]->isChecked());
    const QString lib = openLibrary();
    // Library ids are expected to be 18 characters long; the deep-chain test below builds node ids
    // of the same length.
    ASSERT_EQ(lib.size(), 18);
    ASSERT_EQ(topTitles(window->notes), QStringList{QString::fromUtf8("新记")});
    // The note id is kept to check that the catalogue and the L1 setting both point at this note.
    const QString note = rec(window->notes->store().topLevel(0)).ID;

    // Tree file, catalogue slice and the remembered note.
    platform::NodeStore reread;
    // Loading into a separate store shows the note is in the tree file on disk, not only in the
    // window's store.
    trees::LoadTreeFile(reread, storage::libraryTreePath(lib), true);
    EXPECT_EQ(reread.totalCount(), 1);
    const storage::Catalogue c = catalogue();
    EXPECT_EQ(c.captions, QStringList{QString::fromUtf8("新库")});
    // The catalogue's index text begins with the note caption, a fixed separator and the note id.
    EXPECT_TRUE(c.indexText.startsWith(QString::fromUtf8("新记%&#=") + note));
    // L1 joins the library id and the note id with the same literal separator that LocateTest puts
    // into a menu hint.
    EXPECT_EQ(storage::readSetting(storage::settings::L1), lib + "[!|3~" + note);
    EXPECT_EQ(window->libraryTabs->count(), 1);
}

TEST_F(LibraryCommandsTest, NewLibraryWritesNoTreeFileAndOpensEmpty)
{
    const QString a = newLibraryWithNote("a");
    // A second library opens next to a: a new id, an empty tree, no tree file yet, and its tab
    // (index 1) becomes current.
    LibraryCommands::KuNewExecute(nullptr);
    const QString b = openLibrary();
    EXPECT_NE(a, b);
    EXPECT_TRUE(window->notes->store().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(storage::libraryTreePath(b)));
    EXPECT_EQ(window->libraryTabs->currentIndex(), 1);

    // Switching away and back: a's note, then b empty again.
    libraryItems()[0]->trigger();
    EXPECT_EQ(openLibrary(), a);
    EXPECT_EQ(topTitles(window->notes), QStringList{"a"});
    EXPECT_EQ(window->libraryTabs->currentIndex(), 0);
    EXPECT_TRUE(libraryItems()[0]->isChecked());
    EXPECT_FALSE(libraryItems()[1]->isChecked());
    // Changing the tab bar's current index acts like a click: b opens again empty and the pages go
    // back to page 0.
    window->libraryTabs->setCurrentIndex(1); // a click on the tab
    EXPECT_EQ(openLibrary(), b);
    EXPECT_TRUE(window->notes->store().isEmpty());
    EXPECT_EQ(window->pages->currentIndex(), 0);
}

TEST_F(LibraryCommandsTest, EveryClickOnALibraryTabOpensItsLibraryAlsoOnTheSelectedTab)
{
    const QString a = newLibraryWithNote("a");
    const QString b = newLibraryWithNote("b");
    QTabBar* tabs = window->libraryTabs;
    ASSERT_EQ(tabs->currentIndex(), 1);
    // A node that was never saved shows whether the tree came from its file again.
    storage::CreateNote(1, "unsaved", QString());
    const struct {
        int tab;
        QString library;
        QStringList titles;
    } clicks[] = {{1, b, {"b"}}, {0, a, {"a"}}, {0, a, {"a"}}};
    for (const auto& c : clicks) {
        // Page 3 is set before each click so that the switch back to page 0 can be observed every
        // time.
        window->pages->setCurrentIndex(3);
        // A real mouse click is needed here: setCurrentIndex on the tab that is already current
        // emits no change in QTabBar, and these clicks must reload all the same.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
        EXPECT_EQ(openLibrary(), c.library) << c.tab;
        EXPECT_EQ(topTitles(window->notes), c.titles) << c.tab;
        EXPECT_EQ(tabs->currentIndex(), c.tab);
        EXPECT_EQ(window->pages->currentIndex(), 0);
        // Another unsaved note is added for the next round, so each round again tells a reload
        // apart from a kept tree.
        storage::CreateNote(1, "unsaved", QString());
    }
}

TEST_F(LibraryCommandsTest, RefreshOpensTheFirstLibraryWhateverWasOpen)
{
    const QString a = newLibraryWithNote("a");
    newLibraryWithNote("b");
    // With b open, KuUpClick still opens a, the first library, and adds no item.
    LibraryCommands::KuUpClick(nullptr);
    EXPECT_EQ(openLibrary(), a);
    EXPECT_EQ(topTitles(window->notes), QStringList{"a"});
    EXPECT_EQ(libraryItems().size(), 2);
}

TEST_F(LibraryCommandsTest, TabWithoutMenuItemOnlyClearsTheTree)
{
    newLibraryWithNote("a");
    const QString lib = openLibrary();
    // This tab has no matching menu item: switching to it clears the notes tree, but the open
    // library id stays that of the last real library.
    window->libraryTabs->addTab("stray");
    window->libraryTabs->setCurrentIndex(1);
    EXPECT_TRUE(window->notes->store().isEmpty());
    EXPECT_EQ(openLibrary(), lib);
}

TEST_F(LibraryCommandsTest, RetitleChangesMenuTabAndCatalogueTogether)
{
    newLibraryWithNote("a");
    // The catalogue bytes are kept to show that cancelling, and answering with the caption it
    // already has, write nothing.
    const QByteArray before = readAll(paths().catalogueFile);
    // Each entry of answers replies to one dialog, in order; here the retitle question is
    // cancelled.
    answers = {{Answer::Cancel}};
    LibraryCommands::KuChMMClick(nullptr);
    answers = {{Answer::Text, QString::fromUtf8("新库")}}; // unchanged
    LibraryCommands::KuChMMClick(nullptr);
    EXPECT_EQ(readAll(paths().catalogueFile), before);

    answers = {{Answer::Text, "Work"}};
    // A new caption changes the menu item, the tab text and the catalogue caption together.
    LibraryCommands::KuChMMClick(nullptr);
    EXPECT_EQ(libraryItems()[0]->text(), "Work");
    EXPECT_EQ(window->libraryTabs->tabText(0), "Work");
    EXPECT_EQ(catalogue().captions, QStringList{"Work"});
}

TEST_F(LibraryCommandsTest, DeletingTheOnlyLibraryAsksTwiceAndStartsAfresh)
{
    const QString a = newLibraryWithNote("a");
    const QString note = rec(window->notes->store().topLevel(0)).ID;
    // Deletion asks twice and both questions are answered Yes; the first names the library in
    // brackets and the second contains the note title a.
    answers = {{Answer::Yes}, {Answer::Yes}};
    LibraryCommands::KuDelClick(nullptr);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].text.contains(QString::fromUtf8("[新库]")));
    EXPECT_TRUE(asked[1].text.contains("a"));
    // Both the library's tree file and its note's archive are removed.
    EXPECT_FALSE(QFileInfo::exists(storage::libraryTreePath(a)));
    EXPECT_FALSE(QFileInfo::exists(storage::noteArchivePath(note)));
    // A new first library with one note.
    ASSERT_EQ(libraryItems().size(), 1);
    EXPECT_NE(openLibrary(), a);
    EXPECT_EQ(topTitles(window->notes), QStringList{QString::fromUtf8("新记")});
}

TEST_F(LibraryCommandsTest, DeclinedDeletionChangesNothing)
{
    newLibraryWithNote("a");
    const auto before = snapshot();
    // The second question is refused, so the snapshot, the single item and an empty selection must
    // be unchanged.
    answers = {{Answer::Yes}, {Answer::No}};
    LibraryCommands::KuDelClick(nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(window->notes->store().selectedCount(), 0);
    EXPECT_EQ(libraryItems().size(), 1);
}

TEST_F(LibraryCommandsTest, ShowingTheTabBarIsRemembered)
{
    QAction* toggle = window->act("KuShowTool");
    // The first trigger checks the action, shows the tab bar and stores "1"; the second clears the
    // setting to an empty value and hides the bar.
    toggle->trigger(); // checked: shown
    EXPECT_EQ(storage::readSetting(storage::settings::KuShowTool), "1");
    EXPECT_TRUE(window->libraryTabs->isVisible());
    toggle->trigger();
    EXPECT_EQ(storage::readSetting(storage::settings::KuShowTool), "");
    EXPECT_FALSE(window->libraryTabs->isVisible());
}

TEST_F(LibraryCommandsTest, LibraryWhoseTreeFailedToLoadIsNeverSavedOver)
{
    const QString a = newLibraryWithNote("a");
    // A second note is saved so that the file holds more than one node before its last 4 bytes are
    // cut off.
    storage::CreateNote(1, "b", QString());
    storage::SaveLibraryTree(0, a);
    QByteArray damaged = readAll(storage::libraryTreePath(a));
    damaged.chop(4);
    ASSERT_TRUE(writeAll(storage::libraryTreePath(a), damaged));
    // Another library is opened so that triggering the first item has to read a's damaged file.
    LibraryCommands::KuNewExecute(nullptr);

    libraryItems()[0]->trigger(); // the load fails: the error is shown
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, storage::DialogKind::Info);
    // In Chinese, naming the file.
    EXPECT_EQ(asked[0].text, trees::treeText(trees::TreeText::StreamCutShort) + u'\r'
                                 + trees::treeText(trees::TreeText::FaultyTreeFile)
                                 + QDir::toNativeSeparators(storage::libraryTreePath(a)));
    // The failed library stays open, and failedTreeFile on its store is not empty; every save of
    // this library then throws.
    EXPECT_EQ(openLibrary(), a);
    EXPECT_FALSE(trees::failedTreeFile(window->notes->store()).isEmpty());

    // Every command that saves the library refuses now: a new note is made but the file stays.
    EXPECT_THROW(trees::NewNoteCommands::BJnewExecute(nullptr), storage::FileError);
    EXPECT_THROW(storage::SaveLibraryTree(1, a), storage::FileError);
    EXPECT_EQ(readAll(storage::libraryTreePath(a)), damaged);
}

TEST_F(LibraryCommandsTest, NewLibraryWhoseCatalogueCannotBeWrittenAddsNoItem)
{
    const QString a = newLibraryWithNote("a");
    // A folder where the catalogue should be: the catalogue cannot take the new library.
    ASSERT_TRUE(QFile::remove(paths().catalogueFile));
    // A folder in the catalogue's place makes every write to the catalogue fail.
    ASSERT_TRUE(QDir().mkpath(paths().catalogueFile));
    // The action is triggered rather than KuNewExecute called, so the failure has to end in one
    // info dialog, not in an exception out of the slot.
    window->act("KuNew")->trigger();
    ASSERT_EQ(asked.size(), 1); // the user is told
    EXPECT_EQ(asked[0].kind, storage::DialogKind::Info);
    // No item or tab is added, and a stays open with its note.
    EXPECT_EQ(libraryItems().size(), 1);
    EXPECT_EQ(window->libraryTabs->count(), 1);
    EXPECT_EQ(openLibrary(), a);
    EXPECT_EQ(topTitles(window->notes), QStringList{"a"});
}

// A library whose tree is a chain of 30,000 levels saved open is shown when it is opened: the notes tree
// opens it as deep as it can lay out, paints, and a save keeps every node's saved state.
TEST_F(LibraryCommandsTest, ADeepChainSavedOpenIsShownAndSavedAsItWas)
{
    const QString deep = newLibrary();
    platform::NodeStore& store = window->notes->store();
    // beginUpdate and endUpdate wrap the 30,000 insertions so they are applied as one batch.
    store.beginUpdate();
    platform::TreeNode* parent = nullptr;
    for (int i = 0; i < 30000; ++i) {
        // Each node is added under the previous one, so the chain is 30,000 levels deep, and each
        // level is stored expanded.
        parent = store.addChild(parent);
        trees::NoteNodeData& r = rec(parent);
        // The id is 13 fixed digits followed by the index padded to 5 digits; i = 42 gives
        // 600000000000000042, 18 characters.
        r.ID = QStringLiteral("6000000000000%1").arg(i, 5, 10, QChar('0'));
        r.XID = deep;
        r.Cap = QString::number(i);
        r.LX = 1;
        store.setExpanded(parent, true);
    }
    store.endUpdate();
    // The bytes of this first save are the reference for the save at the end.
    saveLibrary();
    const QByteArray saved = readAll(storage::libraryTreePath(deep));
    // Opening another library closes the deep one, so the trigger below must read it back from its
    // file.
    newLibrary();
    // value(2) yields a null pointer rather than undefined behaviour if the menu has fewer
    // actions; the assertion after it checks that the deep library opened.
    window->libraryMenu->actions().value(2)->trigger(); // the deep library again, read from its file
    ASSERT_EQ(openLibrary(), deep);
    ASSERT_EQ(store.totalCount(), 30000);
    // Events are processed so that layout and painting happen before the window is grabbed.
    QApplication::processEvents();
    EXPECT_FALSE(window->grab().isNull());
    platform::TreeNode* n = store.firstNode();
    // Walks down kMaxOpenLevels children from the top node, to the first node below the depth the
    // view opens.
    for (int level = 0; level < platform::VirtualTree::kMaxOpenLevels; ++level)
        n = n->firstChild();
    // That node shows collapsed in the view while its parent shows expanded, even though every
    // node in the store is expanded.
    EXPECT_FALSE(window->notes->isExpanded(window->notes->nodeModel()->indexOf(n)));
    EXPECT_TRUE(window->notes->isExpanded(window->notes->nodeModel()->indexOf(n->parent())));
    saveLibrary();
    // A second save gives identical bytes, so nodes below the view's depth keep their stored
    // expanded state.
    EXPECT_EQ(readAll(storage::libraryTreePath(deep)), saved);
}
