// The search page driven offscreen on a stand-in main window with the page's components.
#include "SearchPageFixture.h"

using namespace searchpagetest;

// Scope and type come back from SSFW and SSLX. The history is taken from the key names of section
// ComboBoxSStr in order, so "a=b" gives "a". Restoring must leave the file byte for byte
// unchanged.
TEST_F(SearchPageTest, RestoresTheSettingsWithoutWritingAndRemembersChanges)
{
    writeSettings({{"SET", {"SSFW=1", "SSLX=1"}}, {"ComboBoxSStr", {"newest", "older", "a=b"}}});
    const QByteArray before = settingsBytes();
    search::installSearchHandlers(main.get());
    EXPECT_EQ(main->scope->currentIndex(), 1);
    EXPECT_EQ(main->type->currentIndex(), 1);
    EXPECT_FALSE(main->scope->isEnabled());
    EXPECT_FALSE(main->no->isEnabled());
    QStringList history;
    for (int i = 0; i < main->query->count(); ++i)
        history.append(main->query->itemText(i));
    EXPECT_EQ(history, QStringList({"newest", "older", "a"}));
    EXPECT_EQ(settingsBytes(), before);

    // A change of type is written to SSLX at once.
    main->type->setCurrentIndex(0);
    EXPECT_EQ(storage::readSetting(storage::settings::SSLX), "0");
    // A second install returns the page already on this window rather than making another.
    EXPECT_EQ(search::searchPage(main.get()), search::installSearchHandlers(main.get())); // once
}

TEST_F(SearchPageTest, MissingSettingsGiveTheDefaultsAndAnIndexPastTheListNone)
{
    // SSLX=7 is past the two type entries, so no type is selected (-1); SSFW=x is not a number, so
    // scope falls back to index 2.
    writeSettings({{"SET", {"SSLX=7", "SSFW=x"}}});
    search::installSearchHandlers(main.get());
    EXPECT_EQ(main->scope->currentIndex(), 2);
    EXPECT_EQ(main->type->currentIndex(), -1);
}

TEST_F(SearchPageTest, ASearchListsTagsFavouritesAndLibraryHitsInOrder)
{
    // Of these tag rows only the ones whose caption holds abc, in any case, are listed.
    addNode(main->tags, "tag ABC", kTagNote + "-444444444444444444", kLib + kSep);
    addNode(main->tags, "other tag", kTagNote + "-555555555555555555", kLib + kSep);
    // A child of the non-matching "other tag", so the walk goes through children whatever their
    // parent's caption.
    addNode(main->tags, "nested abc", kNote1, kLib + kSep, main->tags->store().topLevel(1));
    addNode(main->favourites, "Fav abc", kNote1, kLib + kSep);
    search::installSearchHandlers(main.get());

    // The query is trimmed to abc before it is matched and remembered. Rows come in this order:
    // tags, then favourites, then library title hits (xBJ), then text hits (xBJx).
    search("  abc ", 1);
    EXPECT_EQ(rows(), QStringList({"TreeBQ tag ABC", "TreeBQ nested abc", "TreeShouCang Fav abc", "xBJ Abc 会议",
                                   "xBJx 周报"}));
    EXPECT_EQ(platform::hint(main->label), "abc");
    EXPECT_EQ(main->query->itemText(0), "abc");
    // The history goes to the settings file as key names of ComboBoxSStr.
    EXPECT_EQ(storage::loadSettingsFile().keyNames("ComboBoxSStr"), QStringList({"abc"}));
    expectIdle();
    qytest::saveWindowShot(main.get(), "search-page");

    // Titles only: no text hits. A new search replaces the rows.
    search("abc", 0);
    EXPECT_EQ(rows(), QStringList({"TreeBQ tag ABC", "TreeBQ nested abc", "TreeShouCang Fav abc", "xBJ Abc 会议"}));
    // The library's own name 工作 lists each of its notes under the kind xKU.
    search("工作");
    EXPECT_EQ(rows(), QStringList({"xKU Abc 会议", "xKU 周报"}));
}

TEST_F(SearchPageTest, EmptyAndBarOnlyQueriesSearchNothing)
{
    search::installSearchHandlers(main.get());
    search("周报");
    ASSERT_EQ(rows(), QStringList({"xBJ 周报"}));
    // A blank query changes nothing and is not added to the history.
    search("   ");
    EXPECT_EQ(rows(), QStringList({"xBJ 周报"}));
    EXPECT_EQ(main->query->count(), 1);
    // "||" is remembered but searches nothing, so the rows and the hint still come from 周报.
    search("||");
    EXPECT_EQ(rows(), QStringList({"xBJ 周报"}));
    EXPECT_EQ(main->query->itemText(0), "||");
    EXPECT_EQ(platform::hint(main->label), "周报");
    expectIdle();
}

// Five tag hits and a favourite. The Stop click is queued when the first row goes in, and with
// pump interval 0 it arrives right after that row. So only tag 0 is listed, and the favourites are
// never walked.
TEST_F(SearchPageTest, StopDuringTheTagWalkEndsTheWholeSearch)
{
    for (int i = 0; i < 5; ++i)
        addNode(main->tags, QString("tag %1 abc").arg(i), kTagNote + "-44444444444444444" + QString::number(i),
                kLib + kSep);
    addNode(main->favourites, "Fav abc", kNote1, kLib + kSep);
    search::installSearchHandlers(main.get());
    // Events run after every row here: the Stop click arrives with the events that run after the first.
    search::PageSearchSink::setPumpInterval(0);
    // main->no is the context object, so the later disconnect by that receiver removes this
    // handler.
    QObject::connect(&main->results->store(), &platform::NodeStore::nodeInserted, main->no, [this] {
        if (main->results->store().totalCount() == 1)
            QMetaObject::invokeMethod(main->no, [this] { QTest::mouseClick(main->no, Qt::LeftButton); },
                                      Qt::QueuedConnection);
    });
    search("abc");
    EXPECT_EQ(rows(), QStringList({"TreeBQ tag 0 abc"}));
    // The stop leaves 1 in the Stop button's tag.
    EXPECT_EQ(platform::tag(main->no), 1);
    expectIdle();

    QObject::disconnect(&main->results->store(), &platform::NodeStore::nodeInserted, main->no, nullptr);
    // With the hook gone, a new search runs to its end; "fav" matches only the favourite.
    search("fav");
    EXPECT_EQ(rows(), QStringList({"TreeShouCang Fav abc"}));

    // The program starting to close ends a search the same way.
    QObject::connect(&main->results->store(), &platform::NodeStore::nodeInserted, main->close, [this] {
        if (main->results->store().totalCount() == 2)
            QMetaObject::invokeMethod(main->close, [this] { platform::setTag(main->close, 100); }, Qt::QueuedConnection);
    });
    search("abc");
    platform::setTag(main->close, 0);
    EXPECT_EQ(rows(), QStringList({"TreeBQ tag 0 abc", "TreeBQ tag 1 abc"}));
    expectIdle();
}

TEST_F(SearchPageTest, AnErrorIsShownAndThePageReturnsToIdle)
{
    // A damaged index entry in the library's text archive.
    QByteArray zip = platform::writeZip({{"titx.sss", QByteArray(3000, 'x')}, {"txbu.sss", "b"}});
    // In a ZIP local header, bytes 26–27 and 28–29 hold the name and extra-field lengths (little
    // endian) after 30 fixed bytes. So start is where the first entry's data begins, and its first
    // 8 bytes are inverted.
    const int start = 30 + (uchar(zip[26]) | uchar(zip[27]) << 8) + (uchar(zip[28]) | uchar(zip[29]) << 8);
    for (int i = start; i < start + 8; ++i)
        zip[i] = char(~zip[i]);
    // Replaces the archive that writeLibraries wrote at the library's path.
    ASSERT_TRUE(platform::writeScrambledFile(search::TextArchive::path(storage::mainPaths().backupDir, kLib), zip));
    addNode(main->tags, "tag abc", kTagNote, kLib + kSep);
    search::installSearchHandlers(main.get());
    // The tag row is already listed before the archive fails; exactly one error, naming the entry
    // titx.sss, is reported.
    search("abc", 1);
    EXPECT_EQ(rows(), QStringList({"TreeBQ tag abc"}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("titx.sss"));
    expectIdle();
}

TEST_F(SearchPageTest, ClickingARowOpensItsNoteAndTellsOrFinds)
{
    // This XID holds a parent between separators.
    addNode(main->tags, "tag abc", kTagNote + "-444444444444444444", kLib + kSep + "parent" + kSep);
    search::installSearchHandlers(main.get());
    search("abc", 1);
    ASSERT_EQ(rows().size(), 3);
    QStringList shown;
    // Every dialog is recorded and accepted at once, so no box blocks the test.
    storage::setDialogScript([&](QDialog* box, const storage::DialogRequest& request) {
        shown.append(request.text);
        box->accept();
    });
    // Starts on tab 0 so that the switch to tab 5 shows.
    main->tabs->setCurrentIndex(0);

    // A real click on the tag row's kind column.
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    platform::TreeNode* tagRow = main->results->store().topLevel(0);
    const QRect cell = main->results->nodeRect(tagRow, 1);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(main->results->viewport(), Qt::LeftButton, {}, cell.center());
    // The note is located by kTagNote without its "-…" suffix. The click switches to tab 5 and
    // shows the MZBQ language text.
    EXPECT_EQ(located, QStringList({kLib + "/" + kTagNote}));
    EXPECT_EQ(main->tabs->currentIndex(), 5);
    EXPECT_EQ(shown, QStringList({storage::languageText(storage::lang::MZBQ)}));
    EXPECT_FALSE(shown.first().isEmpty());

    // Column 0 only opens; the text hit tells its own kind. Locating may clear the rows meanwhile.
    shown.clear();
    main->results->store().setFocusedNode(main->results->store().topLevel(0));
    search::searchPage(main.get())->TreeSSColumnClick(0);
    EXPECT_TRUE(shown.isEmpty());
    // The locator now also clears the rows, yet the page must still show the kind text of the row
    // that was clicked.
    search::SearchPage::setNoteLocator([this](const QString& lib, const QString& note) {
        located.append(lib + "/" + note);
        main->results->store().clear();
    });
    // Row 2 is the text hit 周报 (kNote2), whose kind text is MZxBJx.
    main->results->store().setFocusedNode(main->results->store().topLevel(2));
    search::searchPage(main.get())->TreeSSColumnClick(1);
    EXPECT_EQ(located.last(), kLib + "/" + kNote2);
    EXPECT_EQ(shown, QStringList({storage::languageText(storage::lang::MZxBJx)}));
}

TEST_F(SearchPageTest, RememberInComboKeepsANewestFirstHistory)
{
    auto* combo = main->query;
    combo->addItems({"first", "second", "abc", "fourth"});
    // "ABC" matches the existing "abc" whatever its case; that entry moves to the front with its
    // stored spelling, and the whole list is written.
    search::RememberInCombo("ABC", combo);
    EXPECT_EQ(combo->itemText(0), "abc");
    EXPECT_EQ(combo->currentText(), "abc");
    EXPECT_EQ(storage::loadSettingsFile().keyNames("ComboBoxSStr"), QStringList({"abc", "first", "second", "fourth"}));
    const QByteArray before = settingsBytes();
    search::RememberInCombo(" abc ", combo); // already first: nothing is written
    EXPECT_EQ(settingsBytes(), before);

    combo->clear();
    // 31 different queries: the combo keeps all 31, but the settings keep only the newest 30, from
    // query 30 down to query 1.
    for (int i = 0; i < 31; ++i) {
        combo->setEditText(QString("typed %1").arg(i));
        search::RememberInCombo(QString("query %1").arg(i), combo);
    }
    EXPECT_EQ(combo->currentText(), "typed 30"); // a new entry leaves the edit box as typed
    EXPECT_EQ(combo->count(), 31);
    const QStringList saved = storage::loadSettingsFile().keyNames("ComboBoxSStr");
    ASSERT_EQ(saved.size(), 30);
    EXPECT_EQ(saved.first(), "query 30");
    EXPECT_EQ(saved.last(), "query 1");
    // An empty query adds nothing.
    search::RememberInCombo("", combo);
    EXPECT_EQ(combo->count(), 31);
}

TEST_F(SearchPageTest, TheFindColumnOpensTheActiveNotesFindBoxWithTheFindWord)
{
    search::installSearchHandlers(main.get());
    search("周报");
    ASSERT_EQ(rows(), QStringList({"xBJ 周报"}));

    // Without a note window nothing more happens.
    main->results->store().setFocusedNode(main->results->store().topLevel(0));
    // Column 2 still locates the row's note, which makes the one entry, but there is no note
    // window to open a find box in.
    search::searchPage(main.get())->TreeSSColumnClick(2);
    EXPECT_EQ(located.size(), 1);

    // Made the active MDI window; its find box is looked up through its Browser.
    auto* note = new TTXT1(main.get());
    note->showMaximized();
    main->area->setActiveSubWindow(note);
    ASSERT_EQ(main->area->activeSubWindow(), note);
    search::searchPage(main.get())->TreeSSColumnClick(2);
    editor::NoteFindDialog* box = editor::NoteFindDialog::of(note->Browser);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findText(), "周报");

    // An open find box is closed and opened again with the word.
    box->setFindText("typed meanwhile");
    search::searchPage(main.get())->TreeSSColumnClick(2);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findText(), "周报");
    // The note is deleted with the closing flag set, and the flag is cleared again straight after.
    editor::setProgramClosing(true);
    delete note;
    editor::setProgramClosing(false);
}
