// Importing text files as notes, and giving notes icons.
#include "TreesMainWindow.h"

#include "storage/MainPaths.h"
#include "storage/NoteArchive.h"
#include "storage/StoragePaths.h"
#include "storage/gui/CreateNote.h"
#include "trees/TreeFile.h"
#include "trees/gui/IconCommands.h"
#include "trees/gui/ImportCommands.h"
#include "trees/gui/NoteOpener.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QSet>
#include <QTreeView>

using namespace qytest;
using platform::TreeNode;
using trees::IconCommands;
using trees::ImportCommands;
using trees::NoteOpener;

class ImportTest : public TreesFixture {
protected:
    void TearDown() override
    {
        ImportCommands::setFileChooser({});
        TreesFixture::TearDown();
    }
    QString textFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = source.filePath(name);
        writeAll(path, bytes);
        return path;
    }
    void choose(const QStringList& files)
    {
        ImportCommands::setFileChooser([this, files](QFileDialog& dialog) {
            dialogTitle = dialog.windowTitle();
            dialogFilters = dialog.nameFilters();
            return files;
        });
    }
    QTemporaryDir source;
    QString dialogTitle;
    QStringList dialogFilters;
};

TEST_F(ImportTest, EachFileBecomesATopLevelNoteAndTheTreeIsSavedOnce)
{
    const QString lib = newLibrary();
    TreeNode* existing = newNote("existing");
    saveLibrary();
    selectOnly(window->notes, {existing});
    choose({textFile("a.b.txt", "a\r\nb"), textFile("empty.log", ""), textFile("noext", "x")});
    editor::setProgramClosing(true); // no merge pass: the pending texts stay to be looked at
    ImportCommands::BJDaoRuExecute(nullptr);
    editor::setProgramClosing(false);
    EXPECT_EQ(dialogTitle, QString::fromUtf8("导入"));
    EXPECT_EQ(dialogFilters, QStringList{ImportCommands::kFilter});
    EXPECT_EQ(topTitles(window->notes), (QStringList{"existing", "a.b", "empty", "noext"}));
    EXPECT_EQ(window->notes->store().selectedNodes(), std::vector<TreeNode*>{existing});
    EXPECT_TRUE(editor::noteWindows().isEmpty());
    TreeNode* ab = window->notes->store().topLevel(1);
    EXPECT_EQ(readAll(storage::pendingTextPath(lib, rec(ab).ID)), QByteArray("\xEF\xBB\xBF" "a\r\nb\r\n"));
    EXPECT_FALSE(QFileInfo::exists(storage::pendingTextPath(lib, rec(window->notes->store().topLevel(2)).ID)));
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
    EXPECT_EQ(saved.topLevelCount(), 4);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ImportTest, EveryNameTypedIntoTheDialogIsImported)
{
    // The names typed into the file-name box, the list's selection left short of them (as the box's
    // completion can leave it): the import takes the names typed, and one that names no file is shown.
    newLibrary();
    const QStringList names{"秋天gbk.txt", "冬天gbk.txt", "生僻字gb18030.txt", "夏天utf8.txt"};
    for (const QString& name : names)
        textFile(name, name.toUtf8());
    struct Case {
        QString typed;
        QStringList titles;
        bool stopped;
    };
    const Case cases[] = {
        {QString::fromUtf8(R"("秋天gbk.txt" "冬天gbk.txt" "生僻字gb18030.txt" "夏天utf8.txt")"),
         {"秋天gbk", "冬天gbk", "生僻字gb18030", "夏天utf8"}, false},
        {QString::fromUtf8(R"("夏天utf8.txt" "没有这个.txt" "冬天gbk.txt")"), {"夏天utf8"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QStringList before = topTitles(window->notes);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            dialog->setDirectory(source.path());
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_TRUE(box && list);
            for (int waited = 0; waited < 20000 && list->model()->rowCount(list->rootIndex()) < 4; waited += 50)
                QTest::qWait(50); // the dialog reads the folder on a thread of its own
            // The box keeps its typed text only while it has the focus: the list's selection rewrites it otherwise.
            dialog->activateWindow();
            for (int waited = 0; waited < 20000 && !box->hasFocus(); waited += 20) {
                box->setFocus();
                QTest::qWait(20);
            }
            ASSERT_TRUE(box->hasFocus());
            QString chinese; // typed through an input method, the rest key by key
            const auto commit = [&] {
                QInputMethodEvent event;
                event.setCommitString(chinese);
                QApplication::sendEvent(box, &event);
                chinese.clear();
            };
            for (const QChar ch : c.typed) {
                if (ch.unicode() >= 0x80) {
                    chinese += ch;
                    continue;
                }
                if (!chinese.isEmpty())
                    commit();
                QTest::keyClick(box, ch.toLatin1());
            }
            // The list selects the typed names that it holds, all but one.
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r) {
                const QModelIndex row = list->model()->index(r, 0, root);
                const QString name = row.data().toString();
                const bool selected = c.typed.contains(u'"' + name + u'"') && name != QString::fromUtf8("冬天gbk.txt");
                list->selectionModel()->select(row, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                        | QItemSelectionModel::Rows);
            }
            // What the Open button does; a Return could go to the completion's popup instead.
            ASSERT_EQ(box->text(), c.typed);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the Open button runs it
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start(20);
        try {
            ImportCommands::BJDaoRuExecute(nullptr);
            EXPECT_FALSE(c.stopped);
        } catch (const storage::FileError& e) {
            EXPECT_TRUE(c.stopped);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8("没有这个.txt"))) << e.what();
        }
        EXPECT_EQ(topTitles(window->notes), before + c.titles);
    }
}

TEST_F(ImportTest, EveryFileChosenInTheDialogIsImportedHoweverMany)
{
    // 5,000 files all selected in the dialog's list: their names fill the name box far past the 32,767
    // characters that Qt lets it hold. Then 2,500 of them pasted into the box, one name in two, which Qt
    // would select in the list one by one, walking the whole selection at each. Every one is imported.
    newLibrary();
    constexpr int kFiles = 5000;
    QStringList titles;
    for (int i = 0; i < kFiles; ++i) {
        titles << QString::fromUtf8("批量%1").arg(i, 4, 10, QChar(u'0'));
        textFile(titles.last() + QStringLiteral(".txt"), "x");
    }
    QStringList pasted;
    QStringList pastedTitles;
    for (int i = 1; i < kFiles; i += 2) {
        pasted << u'"' + titles.at(i) + QStringLiteral(".txt\"");
        pastedTitles << titles.at(i);
    }
    enum class Choice { AllInTheList, PastedIntoTheBox };
    struct Case {
        Choice choice;
        QStringList titles; // sorted for the list, which gives them in its own order
    };
    const Case cases[] = {{Choice::AllInTheList, titles}, {Choice::PastedIntoTheBox, pastedTitles}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        const QStringList before = topTitles(window->notes);
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            dialog->setDirectory(source.path());
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(list && box);
            for (int waited = 0; waited < 60000 && list->model()->rowCount(list->rootIndex()) < kFiles; waited += 50)
                QTest::qWait(50); // the dialog reads the folder on a thread of its own
            // The view the dialog shows (a list or a detail view, on one selection), or the name box.
            QWidget* target = box;
            if (c.choice == Choice::AllInTheList)
                target = list->isVisible() ? static_cast<QWidget*>(list) : dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_TRUE(target && target->isVisible());
            dialog->activateWindow();
            for (int waited = 0; waited < 20000 && !target->hasFocus(); waited += 20) {
                target->setFocus();
                QTest::qWait(20);
            }
            ASSERT_TRUE(target->hasFocus());
            if (c.choice == Choice::PastedIntoTheBox)
                QGuiApplication::clipboard()->setText(pasted.join(u' '));
            QTest::keyClick(target, c.choice == Choice::AllInTheList ? Qt::Key_A : Qt::Key_V, Qt::ControlModifier);
            QTimer::singleShot(0, [&] { answered = true; });
            for (int i = 0; i < 100 && !answered; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Open));
            buttons->button(QDialogButtonBox::Open)->click(); // 打开
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start(20);
        editor::setProgramClosing(true); // no merge pass over the thousands of texts
        ImportCommands::BJDaoRuExecute(nullptr);
        editor::setProgramClosing(false);
        EXPECT_TRUE(answered); // the dialog kept running its event loop
        QStringList imported = topTitles(window->notes).mid(before.size());
        if (c.choice == Choice::AllInTheList)
            imported.sort();
        ASSERT_EQ(imported.size(), c.titles.size());
        EXPECT_EQ(imported.first(), c.titles.first());
        EXPECT_EQ(imported.last(), c.titles.last());
        EXPECT_TRUE(imported == c.titles); // in the order pasted
    }
}

TEST_F(ImportTest, CancelledOrNoLibraryChangesNothing)
{
    choose({textFile("a.txt", "a")});
    const auto before = snapshot();
    ImportCommands::BJDaoRuExecute(nullptr); // no library open
    EXPECT_EQ(snapshot(), before);
    newLibrary();
    choose({});
    ImportCommands::BJDaoRuExecute(nullptr);
    EXPECT_TRUE(window->notes->store().isEmpty());
}

TEST_F(ImportTest, FailurePartWayKeepsWhatWasMadeAndSavesIt)
{
    const QString lib = newLibrary();
    choose({textFile("one.txt", "1"), source.filePath("missing.txt"), textFile("three.txt", "3")});
    EXPECT_THROW(ImportCommands::BJDaoRuExecute(nullptr), storage::FileError);
    EXPECT_EQ(topTitles(window->notes), QStringList{"one"});
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
    EXPECT_EQ(saved.topLevelCount(), 1);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ImportTest, ANoteWhosePendingTextCannotBeWrittenIsTakenBack)
{
    const QString lib = newLibrary();
    // A file in place of the pending texts' folder: the first note's text cannot be written.
    QDir(storage::mainPaths().backupDir).removeRecursively();
    ASSERT_TRUE(writeAll(storage::mainPaths().backupDir.chopped(1), "in the way"));
    const QStringList archivesBefore = QDir(storage::mainPaths().dataDir).entryList(QDir::Files);
    choose({textFile("one.txt", "1"), textFile("two.txt", "2")});
    EXPECT_THROW(ImportCommands::BJDaoRuExecute(nullptr), storage::FileError);
    EXPECT_TRUE(window->notes->store().isEmpty());
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
    EXPECT_TRUE(saved.isEmpty());
    // No page of a note that is not kept stays behind: the saved tree file is the only new file.
    QStringList archivesAfter = QDir(storage::mainPaths().dataDir).entryList(QDir::Files);
    QStringList expected = archivesBefore;
    for (QStringList* names : {&archivesAfter, &expected})
        names->removeAll(QFileInfo(storage::libraryTreePath(lib)).fileName());
    EXPECT_EQ(archivesAfter, expected);
}

TEST_F(ImportTest, ALibraryThatCannotBeSavedTakesTheWholeImportBack)
{
    const QString lib = newLibrary();
    newNote("before");
    const QByteArray treeBefore = readAll(storage::libraryTreePath(lib));
    const QStringList archivesBefore = QDir(storage::mainPaths().dataDir).entryList(QDir::Files);
    // The catalogue is damaged: the slice of the saved tree cannot be stored.
    const QByteArray damaged("not a catalogue");
    ASSERT_TRUE(writeAll(storage::mainPaths().catalogueFile, damaged));
    choose({textFile("one.txt", "1"), textFile("two.txt", "2")});
    editor::setProgramClosing(true); // no merge pass
    EXPECT_THROW(ImportCommands::BJDaoRuExecute(nullptr), storage::StorageError);
    editor::setProgramClosing(false);
    EXPECT_EQ(topTitles(window->notes), QStringList{"before"});
    EXPECT_EQ(readAll(storage::libraryTreePath(lib)), treeBefore);
    EXPECT_EQ(readAll(storage::mainPaths().catalogueFile), damaged);
    EXPECT_EQ(QDir(storage::mainPaths().dataDir).entryList(QDir::Files), archivesBefore);
    EXPECT_TRUE(QDir(storage::mainPaths().backupDir).entryList({"*.BUN"}, QDir::Files).isEmpty());
}

TEST_F(ImportTest, ManyFilesKeepTheirOrderAndAFailureStopsAtItsFile)
{
    // More files than are built together, with a page builder that wraps the body and with one that
    // does more (its pages are then built on the window's thread).
    struct Case {
        const char* what;
        storage::NoteHtmlBuilder builder;
        QByteArray (*expected)(const QByteArray& body);
    };
    const Case cases[] = {
        {"a builder that wraps", {}, [](const QByteArray& body) { return storage::defaultNoteHtml(body); }},
        {"a builder that counts",
         [](const QByteArray& body) { return "<HTML>" + QByteArray::number(body.size()) + ":" + body + "</HTML>"; },
         [](const QByteArray& body) { return "<HTML>" + QByteArray::number(body.size()) + ":" + body + "</HTML>"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString lib = newLibrary();
        storage::setNoteHtmlBuilder(c.builder);
        const QStringList archivesBefore = QDir(storage::mainPaths().dataDir).entryList({"*.KUU"}, QDir::Files);
        QStringList files;
        for (int i = 0; i < 600; ++i)
            files << (i == 570 ? source.filePath("missing.txt") : textFile(QStringLiteral("%1.txt").arg(i), QByteArray::number(i)));
        choose(files);
        editor::setProgramClosing(true);
        EXPECT_THROW(ImportCommands::BJDaoRuExecute(nullptr), storage::FileError);
        editor::setProgramClosing(false);
        storage::setNoteHtmlBuilder({});
        const platform::NodeStore& store = window->notes->store();
        ASSERT_EQ(store.topLevelCount(), 570);
        for (int i = 0; i < 570; i += 41) {
            const trees::NoteNodeData& r = rec(store.topLevel(i));
            EXPECT_EQ(r.Cap, QString::number(i));
            EXPECT_EQ(storage::NoteArchive::load(storage::noteArchivePath(r.ID), r.ID).html,
                      c.expected(QByteArray::number(i) + "<BR>\n")) << i;
        }
        platform::NodeStore saved;
        trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
        EXPECT_EQ(saved.topLevelCount(), 570);
        // Notes made after the file that stopped leave no file behind, and no check stays.
        const QDir backup(storage::mainPaths().backupDir);
        EXPECT_EQ(backup.entryList({QStringLiteral("%1-*.BUN").arg(lib)}, QDir::Files).size(), 570);
        EXPECT_TRUE(backup.entryList({"*.check"}, QDir::Files).isEmpty());
        EXPECT_EQ(QDir(storage::mainPaths().dataDir).entryList({"*.KUU"}, QDir::Files).size(),
                  archivesBefore.size() + 570 + (archivesBefore.contains(QFileInfo(storage::libraryTreePath(lib)).fileName()) ? 0 : 1));
    }
}

TEST_F(ImportTest, ABatchOfFilesGetsDistinctIdsAndEveryNoteItsFilesWhole)
{
    const QString lib = newLibrary();
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << textFile(QStringLiteral("笔记%1.txt").arg(i), QStringLiteral("第%1行\r\nline %1").arg(i).toUtf8());
    choose(files);
    editor::setProgramClosing(true); // no merge pass: the pending texts stay to be looked at
    ImportCommands::BJDaoRuExecute(nullptr);
    editor::setProgramClosing(false);
    const platform::NodeStore& store = window->notes->store();
    ASSERT_EQ(store.topLevelCount(), 40);
    QSet<QString> ids;
    for (int i = 0; i < 40; ++i) {
        const trees::NoteNodeData& r = rec(store.topLevel(i));
        ids.insert(r.ID);
        const auto page = storage::NoteArchive::load(storage::noteArchivePath(r.ID), r.ID);
        ASSERT_TRUE(page.stored) << i;
        EXPECT_TRUE(QString::fromUtf8(page.html).contains(QStringLiteral("line %1").arg(i))) << i;
        EXPECT_EQ(r.Size, page.html.size()) << i;
        EXPECT_EQ(readAll(storage::pendingTextPath(lib, r.ID)),
                  "\xEF\xBB\xBF" + QStringLiteral("第%1行\r\nline %1\r\n").arg(i).toUtf8()) << i;
    }
    EXPECT_EQ(ids.size(), 40);
    // Nothing of the writes is left behind under a temporary name.
    for (const QString& dir : {storage::mainPaths().dataDir, storage::mainPaths().backupDir}) {
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(name.endsWith(".KUU") || name.endsWith(".BUN")) << name.toStdString();
    }
}

TEST_F(ImportTest, TitlesLoseLineBreaksAndControlCharacters)
{
    newLibrary();
    choose({textFile("bad\rname\n\x01.txt", "x")});
    ImportCommands::BJDaoRuExecute(nullptr);
    EXPECT_EQ(topTitles(window->notes), QStringList{"badname"});
}

class IconsTest : public TreesFixture {};

TEST_F(IconsTest, SelectedNotesAndTheirWindowsTakeTheIconInOneSave)
{
    const QString lib = newLibrary();
    TreeNode* a = newNote("a");
    TreeNode* child = newNote("child", a);
    TreeNode* b = newNote("b");
    saveLibrary();
    const QByteArray catalogue = readAll(paths().catalogueFile);
    NoteOpener::OpenNoteWindow(window->notes, b);
    selectOnly(window->notes, {a, b});
    window->act("ICO1")->trigger(); // image 53
    EXPECT_EQ(rec(a).ImgIn, 53);
    EXPECT_EQ(rec(b).ImgIn, 53);
    EXPECT_EQ(rec(child).ImgIn, 0); // children are not implied
    EXPECT_EQ(windowOf(rec(b).ID)->ImgIn, 53);
    EXPECT_EQ(readAll(paths().catalogueFile), catalogue); // tree only
    platform::NodeStore saved;
    trees::LoadTreeFile(saved, storage::libraryTreePath(lib), true);
    EXPECT_EQ(rec(saved.topLevel(0)).ImgIn, 53);

    window->act("ICO0")->trigger(); // the plain icon is stored as 0
    EXPECT_EQ(rec(a).ImgIn, 0);
    EXPECT_EQ(windowOf(rec(b).ID)->ImgIn, 0);
}

TEST_F(IconsTest, TheIconMenuStandsInTwoColumnsAndAClickSetsTheIcon)
{
    newLibrary();
    TreeNode* a = newNote("a");
    saveLibrary();
    selectOnly(window->notes, {a});
    auto* menu = window->find<QMenu>("BJchgICO");
    QMap<QString, QToolButton*> buttons;
    for (auto* b : menu->findChildren<QToolButton*>())
        if (b->defaultAction())
            buttons.insert(b->defaultAction()->objectName(), b);
    ASSERT_EQ(buttons.size(), 22);
    menu->popup(window->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const auto place = [&](int i) { return buttons[IconCommands::kIconItems[i].name]->mapTo(menu, QPoint(0, 0)); };
    for (int i = 0; i < 22; ++i) {
        const QPoint at = place(i);
        const QPoint top = place(i < 11 ? 0 : 11);
        EXPECT_EQ(at.x(), top.x()) << IconCommands::kIconItems[i].name;
        if (i % 11 > 0)
            EXPECT_GT(at.y(), place(i - 1).y()) << IconCommands::kIconItems[i].name;
    }
    EXPECT_GT(place(11).x(), place(0).x()); // the twelfth item starts the second column
    EXPECT_EQ(place(11).y(), place(0).y());
    EXPECT_LT(menu->height(), 11 * 30);

    QTest::mouseClick(buttons["ICO3"], Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(rec(a).ImgIn, 73);
}

TEST_F(IconsTest, NothingWhileEditingOrWithoutSelection)
{
    newLibrary();
    TreeNode* a = newNote("a");
    saveLibrary();
    window->act("ICO1")->trigger();
    EXPECT_EQ(rec(a).ImgIn, 0);
    selectOnly(window->notes, {a});
    window->notes->editNode(a);
    window->act("ICO1")->trigger();
    EXPECT_EQ(rec(a).ImgIn, 0);
    window->notes->cancelEditNode();
    EXPECT_EQ(IconCommands::iconItemImage(window->act("ICO15")), 68);
}
