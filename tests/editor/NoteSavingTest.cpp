// Saving the active note, saving every changed note, and the exit's silent save with the note to reopen.
#include "EditorTestWindow.h"

#include "editor/document/BrowserDocument.h"

#include "editor/EditorTexts.h"
#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "storage/SettingValue.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

using edtest::EditorTestWindow;

// Eighteen-digit note ids, for which a save writes an archive file, unlike "12345" or "x", which
// are not ids.
const QString kA = QStringLiteral("100000000000000001");
const QString kB = QStringLiteral("100000000000000002");
// The library id that the exit's stored setting starts with.
const QString kLib = QStringLiteral("111111111111111111");
const QByteArray kPage = "<html><body><p>text</p></body></html>";

// Each test gets a new EditorTestWindow: its boxes list the message boxes shown, yesNoAnswers
// answer its questions in order, and mergePasses shows how many merge passes the saves ran.
class NoteSavingTest : public ::testing::Test {
protected:
    // A note's stored archive; its presence shows that a save wrote the note.
    QString archive(const QString& id) const { return main.programFile("QYSystem/KuData/" + id + ".KUU"); }
    QString saveDone() const { return storage::languageText(storage::lang::SAVEDone); }
    EditorTestWindow main;
};

// Three saves that must store nothing: one with no window, one on a clean note and one on a
// modified note in read-only mode; the last keeps IsModified set.
TEST_F(NoteSavingTest, SaveDoesNothingOnACleanReadOnlyOrMissingNote)
{
    main.part<QAction>("WB_SAVE")->trigger(); // no note window
    TTXT1* w = main.openNote("A", kA, kPage);
    main.part<QAction>("WB_SAVE")->trigger(); // clean
    w->IsModified = true;
    main.part<QAction>("WBOlRed")->trigger(); // read-only on
    main.part<QAction>("WB_SAVE")->trigger();
    EXPECT_TRUE(main.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(archive(kA)));
    // No write means no merge pass either.
    EXPECT_EQ(main.mergePasses, 0);
    EXPECT_TRUE(w->IsModified);
}

TEST_F(NoteSavingTest, SaveStoresTheActiveNoteAndConfirms)
{
    TTXT1* w = main.openNote("A", kA, kPage);
    w->IsModified = true;
    main.part<QAction>("WB_SAVE")->trigger();
    // A successful save clears IsModified, writes the archive, runs one merge pass and confirms
    // with "[A]: " and the language file's text.
    EXPECT_FALSE(w->IsModified);
    EXPECT_TRUE(QFile::exists(archive(kA)));
    EXPECT_EQ(main.mergePasses, 1);
    ASSERT_EQ(main.boxes.size(), 1);
    EXPECT_EQ(main.boxes[0].text, "[A]: " + saveDone());
}

TEST_F(NoteSavingTest, ASaveThatStoresNothingKeepsTheNoteModifiedAndSaysSo)
{
    TTXT1* w = main.openNote("A", QStringLiteral("12345"), kPage); // not an id: nothing is written
    w->IsModified = true;
    main.part<QAction>("WB_SAVE")->trigger();
    // The failure keeps IsModified set so the change is not lost, and the box starts with the
    // SaveFailed text.
    EXPECT_TRUE(w->IsModified);
    EXPECT_EQ(main.mergePasses, 0);
    ASSERT_EQ(main.boxes.size(), 1);
    EXPECT_TRUE(main.boxes[0].text.startsWith(storage::languageText(editor::texts::SaveFailed)));
}

TEST_F(NoteSavingTest, SaveAllListsTheSavedNotesMostRecentFirst)
{
    // With no note windows, save-all shows nothing and runs no merge pass.
    main.part<QAction>("WB_SaveAll")->trigger();
    EXPECT_TRUE(main.boxes.isEmpty());
    EXPECT_EQ(main.mergePasses, 0);

    TTXT1* b = main.openNote("B", kB, kPage);
    TTXT1* a = main.openNote("A", kA, kPage);
    // A, opened last and made active, is listed before B.
    main.area->setActiveSubWindow(a);
    a->IsModified = true;
    b->IsModified = true;
    main.part<QAction>("WBOlRed")->trigger(); // save-all ignores the switches
    main.part<QAction>("WB_SaveAll")->trigger();
    ASSERT_EQ(main.boxes.size(), 1);
    // Each saved title goes in brackets on its own line, followed by an empty line and the
    // confirmation.
    EXPECT_EQ(main.boxes[0].text, "[A]\r[B]\r\r" + saveDone());
    EXPECT_FALSE(a->IsModified);
    EXPECT_FALSE(b->IsModified);
    EXPECT_TRUE(QFile::exists(archive(kA)));
    EXPECT_TRUE(QFile::exists(archive(kB)));
    // Two saved notes still take a single merge pass.
    EXPECT_EQ(main.mergePasses, 1);
}

TEST_F(NoteSavingTest, SaveAllKeepsAndReportsTheNotesItCouldNotSave)
{
    TTXT1* bad = main.openNote("Bad", QStringLiteral("x"), kPage);
    TTXT1* a = main.openNote("A", kA, kPage);
    bad->IsModified = true;
    a->IsModified = true;
    // One unsavable note does not stop the others: the confirmation names only A, and a second box
    // names Bad, which stays modified.
    main.part<QAction>("WB_SaveAll")->trigger();
    EXPECT_FALSE(a->IsModified);
    EXPECT_TRUE(bad->IsModified);
    ASSERT_EQ(main.boxes.size(), 2);
    EXPECT_EQ(main.boxes[0].text, "[A]\r\r" + saveDone());
    EXPECT_TRUE(main.boxes[1].text.contains("[Bad]"));
}

TEST_F(NoteSavingTest, ExitSavesSilentlyAndRemembersTheFirstNoteWindow)
{
    TTXT1* changed = main.openNote("B", kB, kPage);
    TTXT1* clean = main.openNote("A", kA, kPage);
    main.area->setActiveSubWindow(clean);
    changed->IsModified = true;
    // FormCloseQuery sets the program-closing flag; FormClose then saves each changed note with no
    // box and no merge pass, and leaves the clean note unwritten.
    editor::NoteSaving::FormCloseQuery();
    EXPECT_TRUE(editor::programClosing());
    EXPECT_TRUE(editor::NoteSaving::FormClose());
    EXPECT_TRUE(main.boxes.isEmpty());
    EXPECT_EQ(main.mergePasses, 0);
    EXPECT_FALSE(changed->IsModified);
    EXPECT_TRUE(QFile::exists(archive(kB)));
    EXPECT_FALSE(QFile::exists(archive(kA)));
    // Setting L1 holds the library id, the "[!|3~" separator and the id of note A.
    EXPECT_EQ(storage::SettingValue('r', "SET", "L1", ""), kLib + "[!|3~" + kA);
    // The exit leaves the save-all action's tag at zero.
    EXPECT_EQ(platform::tag(main.part<QAction>("WB_SaveAll")), 0);
}

TEST_F(NoteSavingTest, ExitWithANoteThatCannotBeSavedLetsTheUserStay)
{
    TTXT1* bad = main.openNote("Bad", QStringLiteral("x"), kPage);
    bad->IsModified = true;
    editor::NoteSaving::FormCloseQuery();
    main.yesNoAnswers = {false};
    // A failed exit save asks whether to quit anyway; answering no makes FormClose return false
    // and clears the closing flag, so the user stays and the note is still modified.
    EXPECT_FALSE(editor::NoteSaving::FormClose());
    EXPECT_FALSE(editor::programClosing());
    EXPECT_TRUE(bad->IsModified);
    ASSERT_EQ(main.boxes.size(), 1);
    EXPECT_TRUE(main.boxes[0].text.startsWith(storage::languageText(editor::texts::SaveFailedExit)));

    // The same exit with a yes answer goes on closing.
    editor::NoteSaving::FormCloseQuery();
    main.yesNoAnswers = {true};
    EXPECT_TRUE(editor::NoteSaving::FormClose());
    EXPECT_TRUE(editor::programClosing());
    // The closing flag is program-wide, so it is reset for the tests that follow.
    editor::setProgramClosing(false);
}

TEST_F(NoteSavingTest, APageThatEmptiedItselfIsNotSavedOverTheArchive)
{
    TTXT1* w = main.openNote("A", kA, kPage);
    w->IsModified = true;
    main.part<QAction>("WB_SAVE")->trigger();
    ASSERT_FALSE(w->IsModified);
    QFile stored(archive(kA));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    // The note's page holds a refresh to about:blank: once it has run, the document is not the note's.
    QSignalSpy loads(w->Browser->view()->page(), &QWebEnginePage::loadFinished);
    // Loads a page whose refresh moves the document to about:blank, so the window no longer shows
    // the note.
    ASSERT_TRUE(editor::LoadHtmlIntoBrowser(
        w->Browser, "<html><head><meta http-equiv=refresh content=\"0;url=about:blank\"></head><body><p>text</p>"
                    "</body></html>"));
    // loadFinished may already have fired, so the spy is checked before it waits.
    ASSERT_TRUE(!loads.isEmpty() || loads.wait(5000));
    // Drops the first save's confirmation so that only the refused save's box is counted.
    main.boxes.clear();
    w->IsModified = true;

    main.part<QAction>("WB_SAVE")->trigger();
    EXPECT_TRUE(w->IsModified);
    ASSERT_EQ(main.boxes.size(), 1);
    EXPECT_TRUE(main.boxes[0].text.startsWith(storage::languageText(editor::texts::SaveFailed)));
    // The reason is the language file's, naming the note.
    EXPECT_TRUE(main.boxes[0].text.endsWith("[A] 笔记 " + kA + " 的页面无法从窗口读取，没有保存任何内容。"))
        << main.boxes[0].text.toStdString();
    // The exit's silent save leaves the archive as it was, too, and lets the user stay.
    editor::NoteSaving::FormCloseQuery();
    main.yesNoAnswers = {false};
    // The exit's silent save refuses this page too, and answering no keeps the program open.
    EXPECT_FALSE(editor::NoteSaving::FormClose());
    EXPECT_TRUE(w->IsModified);
    QFile after(archive(kA));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The archive bytes still equal those written by the first save.
    EXPECT_EQ(after.readAll(), before);
}

} // namespace
