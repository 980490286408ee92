// The page set-up panel: scheme tabs, storing every change, new and deleted schemes, the background
// choice, applying the settings to a note, and new pages built from the panel.
#include "EditorTestWindow.h"

#include "editor/EditorTexts.h"
#include "editor/NoteHtml.h"
#include "editor/PageSetupControls.h"
#include "editor/PageSetupPanel.h"
#include "editor/TTXT1.h"
#include "editor/TextScheme.h"
#include "platform/core/Component.h"
#include "platform/core/IniFile.h"
#include "storage/SettingValue.h"
#include "storage/gui/CreateNote.h"
#include "support/WindowShot.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using edtest::EditorTestWindow;

QString stored(const QString& path, const QString& key)
{
    platform::IniFile ini;
    EXPECT_TRUE(platform::IniFile::load(path, ini));
    return ini.readString("SetText", key, "<none>");
}

// Encodes a 4×4 blue image as PNG in memory, so that tests can write a picture file that really
// loads, unlike the text file in the broken-picture test.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A user scheme written before the main window starts.
struct SchemeFiles {
    // Each name's left margin is 10 plus its place in the list: for {"A", "B", "C"} the files hold
    // 10, 11 and 12, which is how the delete test tells the schemes apart after a tab switch.
    SchemeFiles(const QString& folder, const QStringList& names)
    {
        for (const QString& name : names) {
            editor::PageSettings s;
            s.left = QString::number(10 + names.indexOf(name));
            // The file goes into the User scheme folder under the given folder, the same place the
            // fixture's user() names.
            editor::saveTextSchemeFile(folder + "/QYSystem/Skinlist/User/" + name + ".txs", s);
        }
    }
};

// Each test starts from a fresh EditorTestWindow; the helpers find the panel's widgets by their
// object names.
class PageSetupPanelTest : public ::testing::Test {
protected:
    QTabBar* tabs() const { return main.part<QTabBar>("TabSetSetTXTFA"); }
    // Going by the stored keys, box 1 is the left margin (TxtL), box 2 the right (TxtR) and box 3
    // the top (TxtT).
    QComboBox* box(int i) const { return main.part<QComboBox>(qPrintable(QStringLiteral("ComboBox%1").arg(i))); }
    QString defaultScheme() const { return main.programFile("QYSystem/Skinlist/SetText.Seb"); }
    QString user(const QString& name) const { return main.programFile("QYSystem/Skinlist/User/" + name + ".txs"); }
    EditorTestWindow main;
};

TEST_F(PageSetupPanelTest, StartsOnTheDefaultSchemeAndBuildsTheDefaultPage)
{
    ASSERT_EQ(tabs()->count(), 1);
    EXPECT_EQ(tabs()->tabText(0), storage::languageText(storage::lang::MoRenTxt));
    EXPECT_TRUE(editor::schemeLoaded());
    EXPECT_FALSE(main.part<QWidget>("SpeedButtonDelTGFN")->isEnabled());
    // The default page is identical to one built from default-constructed PageSettings.
    EXPECT_EQ(editor::BuildNoteHtml("x"), editor::buildNoteHtml(editor::PageSettings(), "x"));
    // New notes take the panel's page.
    box(1)->setEditText("20");
    EXPECT_TRUE(storage::defaultNoteHtml("x") != editor::BuildNoteHtml("x"));
    // The CSS order is top, right, bottom, left, so only the fourth value took the new 20; the
    // other three are the defaults.
    EXPECT_TRUE(editor::BuildNoteHtml("x").contains("MARGIN: 2% 5% 2% 20%"));
}

TEST_F(PageSetupPanelTest, ChangesGoToTheSchemeOfTheSelectedTab)
{
    editor::saveTextSchemeFile(user("Mine"), editor::PageSettings());
    editor::PageSetupPanel::fillSchemeTabs();
    ASSERT_EQ(tabs()->count(), 2);
    box(1)->setEditText("30");
    // On the default tab each edit is written to SetText.Seb at once, with no save step.
    EXPECT_EQ(stored(defaultScheme(), "TxtL"), "30");
    tabs()->setCurrentIndex(1);
    EXPECT_TRUE(main.part<QWidget>("SpeedButtonDelTGFN")->isEnabled());
    // Selecting the tab loads Mine's values into the boxes, so the 30 typed on the default tab is
    // replaced by the default 5.
    EXPECT_EQ(box(1)->currentText(), "5");
    box(2)->setEditText("abc"); // letters: the file keeps the default number, the box the letters
    EXPECT_EQ(stored(user("Mine"), "TxtR"), "5");
    box(2)->setEditText("20");
    EXPECT_EQ(stored(user("Mine"), "TxtR"), "20");
    // Edits on Mine's tab never reach the default scheme.
    EXPECT_EQ(stored(defaultScheme(), "TxtR"), "5");
    tabs()->setCurrentIndex(0);
    // Returning to tab 0 reloads the default scheme from its file: the 30 written earlier and the
    // untouched 5.
    EXPECT_EQ(box(1)->currentText(), "30");
    EXPECT_EQ(box(2)->currentText(), "5");
}

TEST_F(PageSetupPanelTest, ADeletedUserSchemeLoadsNothingAndStoresNothing)
{
    editor::saveTextSchemeFile(user("Gone"), editor::PageSettings());
    editor::PageSetupPanel::fillSchemeTabs();
    box(3)->setEditText("7");
    // The file disappears after its tab was listed, so the tab outlives its scheme.
    QFile::remove(user("Gone"));
    tabs()->setCurrentIndex(1);
    // Nothing was loaded, so the boxes keep the default scheme's values.
    EXPECT_EQ(box(3)->currentText(), "7");
    box(3)->setEditText("9");
    EXPECT_FALSE(QFile::exists(user("Gone")));
    // The edit neither recreated the deleted file nor went into the default scheme, which still
    // holds 7.
    EXPECT_EQ(stored(defaultScheme(), "TxtT"), "7");
}

TEST_F(PageSetupPanelTest, APictureThatCannotBeLoadedStopsTheRead)
{
    // A file that has a picture's name but holds only text.
    const QString broken = edtest::writeFile(main.programFile("QYSystem/WallList/broken.png"), "not a picture");
    editor::PageSettings s;
    s.backgroundPicture = broken;
    s.fontSize = 20;
    s.left = "1";
    editor::saveTextSchemeFile(user("Broken"), s);
    editor::PageSetupPanel::fillSchemeTabs();
    // Only the message boxes raised by the tab switch are counted.
    main.boxes.clear();
    tabs()->setCurrentIndex(1);
    EXPECT_EQ(main.boxes.size(), 1);
    // The read stopped at the picture, so the scheme counts as not loaded.
    EXPECT_FALSE(editor::schemeLoaded());
    EXPECT_EQ(box(1)->currentText(), "1");                                 // read before the picture
    EXPECT_EQ(editor::pageFontSize(main.part<QWidget>("SpeedButtonPageFont")), 12); // not reached
    box(1)->setEditText("3"); // nothing is stored until a scheme was read completely
    EXPECT_EQ(stored(user("Broken"), "TxtL"), "1");
    tabs()->setCurrentIndex(0);
    // Selecting a scheme that reads completely makes the panel loaded again.
    EXPECT_TRUE(editor::schemeLoaded());
}

TEST_F(PageSetupPanelTest, NewSchemesGetATabOnceAndNamesStayInTheFolder)
{
    main.textAnswers = {"Blue"};
    main.part<QToolButton>("SpeedButtonSYeSAVE")->click();
    EXPECT_TRUE(QFile::exists(user("Blue")));
    ASSERT_EQ(tabs()->count(), 2);
    EXPECT_EQ(tabs()->tabText(1), "Blue");
    // The new scheme gets a tab, but the selection stays on the default scheme.
    EXPECT_EQ(tabs()->currentIndex(), 0);

    // A name differing only in case is taken as the existing file: the exists message shows, no
    // second tab appears, and the folder still holds only "Blue.txs".
    main.textAnswers = {"BLUE"};
    main.yesNoAnswers = {true};
    main.part<QToolButton>("SpeedButtonSYeSAVE")->click();
    EXPECT_EQ(tabs()->count(), 2);
    EXPECT_EQ(main.boxes.last().text, storage::languageText(storage::lang::FNFileExists));
    EXPECT_EQ(QDir(main.programFile("QYSystem/Skinlist/User")).entryList(QDir::Files), QStringList{"Blue.txs"});

    // Names that hold a path separator of either kind, or that are "..", are refused before any
    // file is written.
    for (const char* bad : {"../evil", "a/b", "a\\b", ".."}) {
        main.boxes.clear();
        main.textAnswers = {bad};
        main.part<QToolButton>("SpeedButtonSYeSAVE")->click();
        EXPECT_EQ(main.boxes.size(), 2) << bad; // the name box, then the refusal
        EXPECT_EQ(tabs()->count(), 2) << bad;
    }
    // The "../evil" answer did not create a file one folder up.
    EXPECT_FALSE(QFile::exists(main.programFile("QYSystem/Skinlist/evil.txs")));

    main.textAnswers = {}; // cancelled
    main.part<QToolButton>("SpeedButtonSYeSAVE")->click();
    EXPECT_EQ(tabs()->count(), 2);
}

TEST_F(PageSetupPanelTest, DeletingATabSelectsTheNextOrTheNewLastOne)
{
    // A, B and C get left margins 10, 11 and 12; with the default tab that makes four tabs.
    SchemeFiles files(main.folder.path(), {"A", "B", "C"});
    editor::PageSetupPanel::fillSchemeTabs();
    ASSERT_EQ(tabs()->count(), 4);
    tabs()->setCurrentIndex(2); // B
    main.yesNoAnswers = {true};
    main.part<QToolButton>("SpeedButtonDelTGFN")->click();
    EXPECT_FALSE(QFile::exists(user("B")));
    EXPECT_EQ(tabs()->count(), 3);
    // Deleting tab 2 moves C into index 2, so the next tab is selected.
    EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "C");
    EXPECT_EQ(box(1)->currentText(), "12");
    main.yesNoAnswers = {true};
    // C is now last; deleting it selects the new last tab, A.
    main.part<QToolButton>("SpeedButtonDelTGFN")->click();
    EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "A");
    EXPECT_EQ(box(1)->currentText(), "10");
    // Answering no to the question leaves the file in place.
    main.yesNoAnswers = {false};
    main.part<QToolButton>("SpeedButtonDelTGFN")->click();
    EXPECT_TRUE(QFile::exists(user("A")));
}

TEST_F(PageSetupPanelTest, AReadOnlySchemeFileStaysWithItsTab)
{
    SchemeFiles files(main.folder.path(), {"Locked"});
    // Read permission only, so that deleting the file fails.
    ASSERT_TRUE(QFile::setPermissions(user("Locked"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    editor::PageSetupPanel::fillSchemeTabs();
    tabs()->setCurrentIndex(1);
    main.yesNoAnswers = {true};
    main.part<QToolButton>("SpeedButtonDelTGFN")->click();
    EXPECT_EQ(main.boxes.size(), 1); // the question only
    EXPECT_TRUE(QFile::exists(user("Locked")));
    EXPECT_EQ(tabs()->count(), 2);
    // When the file cannot be removed, its tab stays and stays selected.
    EXPECT_EQ(tabs()->currentIndex(), 1);
    // Write permission returns, so the file can be removed after the test.
    QFile::setPermissions(user("Locked"), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(PageSetupPanelTest, AnEmptyFontNameIsTheNameTheSchemeGives)
{
    editor::PageSettings noFont;
    noFont.fontName.clear();
    editor::saveTextSchemeFile(user("NoFont"), noFont);
    editor::PageSetupPanel::fillSchemeTabs();
    tabs()->setCurrentIndex(1);
    // An empty font name goes into the page as it is, with no family put in its place.
    EXPECT_TRUE(editor::BuildNoteHtml("x").contains("FONT-FAMILY: ; COLOR: ")) << editor::BuildNoteHtml("x").toStdString();
    box(1)->setEditText("9");
    editor::PageSettings reread;
    ASSERT_TRUE(editor::loadTextSchemeFile(user("NoFont"), reread));
    EXPECT_EQ(reread.left, "9");
    // Storing a change to another field keeps the font name empty rather than filling one in.
    EXPECT_EQ(reread.fontName, "");
}

TEST_F(PageSetupPanelTest, BackgroundRadiosOpenTheirDialogsOnlyWhenNeeded)
{
    auto* byColour = main.part<QRadioButton>("RadioButtonBJSe");
    auto* byPicture = main.part<QRadioButton>("RadioButtonBJTu");
    EXPECT_TRUE(byColour->isChecked());
    byPicture->click(); // no picture yet: the picture dialog (cancelled)
    EXPECT_EQ(main.fileDialogs, 1);
    EXPECT_TRUE(main.lastFileDialogFolder.endsWith("QYSystem/WallList/"));
    byColour->click(); // white and no colour picked yet: the colour dialog
    EXPECT_EQ(main.colourDialogs, 1);
    // Picking a colour with the button stores it as a number under TxtBGS at once.
    main.colours = {255};
    main.part<QToolButton>("SpeedButtonBJse1")->click();
    EXPECT_EQ(stored(defaultScheme(), "TxtBGS"), "255");
    // 16777215 is 0xFFFFFF, white again.
    main.colours = {16777215};
    main.part<QToolButton>("SpeedButtonBJse1")->click();
    byPicture->click();
    main.files = {};
    byColour->click(); // a colour was picked in this run: only stored
    // Three dialogs: the radio's one, then the two button clicks; the radio click after a colour
    // was picked opened none.
    EXPECT_EQ(main.colourDialogs, 3);

    const QString picture = edtest::writeFile(main.programFile("QYSystem/WallList/wall.png"), pngBytes());
    main.files = {picture};
    main.part<QToolButton>("SpeedButtonBJTu1")->click();
    // The label's hint holds the chosen picture's path.
    EXPECT_EQ(platform::hint(main.part<QLabel>("ImageBJtu1")), picture);
    byPicture->click();
    EXPECT_EQ(stored(defaultScheme(), "TxtBGTuIS"), "1");
    // The picture is embedded in the page as base64 data, not linked by its path.
    EXPECT_TRUE(editor::BuildNoteHtml("x").contains("background=\"data:image/png;base64,"));
    qytest::saveWindowShot(main.part<QWidget>("PanelSetPageTool"), "editor-page-panel");
}

TEST_F(PageSetupPanelTest, APicturePathTheSchemeCannotHoldIsRefusedAndTakenBack)
{
    const QString wall = edtest::writeFile(main.programFile("QYSystem/WallList/wall.png"), pngBytes());
    main.files = {wall};
    main.part<QToolButton>("SpeedButtonBJTu1")->click();
    ASSERT_EQ(stored(defaultScheme(), "TxtBGTu"), wall);

    // Each of these names ends in a blank or tab, or holds a line break or carriage return.
    for (const char* name : {"trailing blank.png ", "trailing tab.png\t", "line\nbreak.png", "return\rin it.png"}) {
        SCOPED_TRACE(name);
        const QString picture = edtest::writeFile(main.programFile("QYSystem/WallList/") + name, pngBytes());
        // The scheme file's bytes are kept, to show below that a refusal leaves them unchanged.
        const QByteArray before = edtest::readFile(defaultScheme());
        main.boxes.clear();
        main.files = {picture};
        main.part<QToolButton>("SpeedButtonBJTu1")->click();
        ASSERT_EQ(main.boxes.size(), 1);
        // One box only: the refusal text followed by the refused path.
        EXPECT_TRUE(main.boxes[0].text.startsWith(storage::languageText(editor::texts::SchemeTextRefused)));
        EXPECT_TRUE(main.boxes[0].text.endsWith(picture));
        EXPECT_EQ(edtest::readFile(defaultScheme()), before);
        // The panel shows what the scheme holds, and so do the pages it builds.
        EXPECT_EQ(platform::hint(main.part<QLabel>("ImageBJtu1")), wall);
        EXPECT_EQ(editor::BuildNoteHtml("x"), editor::buildNoteHtml(editor::currentPageSettings(), "x"));
        EXPECT_EQ(editor::currentPageSettings().backgroundPicture, wall);
    }
}

TEST_F(PageSetupPanelTest, ShowingThePanelPlacesItBesideTheTabBar)
{
    QWidget* panel = main.part<QWidget>("PanelSetPageTool");
    main.part<QAction>("WB_SetPage")->trigger();
    EXPECT_TRUE(main.part<QAction>("WB_SetPage")->isChecked());
    EXPECT_TRUE(panel->isVisible());
    const int tabsLeft = main.part<QTabBar>("TabSet1")->mapTo(&main, QPoint(0, 0)).x();
    // In window coordinates the panel's left edge sits 30 pixels right of the left edge of
    // TabSet1.
    EXPECT_EQ(panel->mapTo(&main, QPoint(0, 0)).x(), tabsLeft + 30);
    // The panel's top is the PanelTopT height plus the set-page button's own y.
    EXPECT_EQ(panel->y(), main.part<QWidget>("PanelTopT")->height() + main.part<QWidget>("SpeedButtonSetPage")->y());
    EXPECT_FALSE(main.part<QToolButton>("SpeedButtonSETok")->autoRaise());
    qytest::saveWindowShot(&main, "editor-main-with-panel");
    // Closing hides the panel and unchecks the action that showed it.
    main.part<QToolButton>("SpeedButtonSETclose")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(main.part<QAction>("WB_SetPage")->isChecked());
}

TEST_F(PageSetupPanelTest, ApplyRestylesTheActiveNoteOnly)
{
    TTXT1* w = main.openNote("A", "100000000000000001",
                             "<html><head><title>my body</title></head><body class=\"c\"><p>text</p></body></html>");
    // Box 5 is the line height, as the "line-height: 300%" found in the page shows.
    box(5)->setEditText("300");
    main.part<QAction>("WBOlRed")->trigger();
    main.part<QToolButton>("SpeedButtonSETok")->click();
    // With WBOlRed triggered once, OK leaves the note unmodified.
    EXPECT_FALSE(w->IsModified);
    main.part<QAction>("WBOlRed")->trigger();
    main.part<QToolButton>("SpeedButtonSETok")->click();
    // Triggered a second time, OK restyles the note and marks it modified.
    EXPECT_TRUE(w->IsModified);
    const QString page = edtest::pageOf(w);
    // Restyling keeps the title and the body's content, adds the line height and drops the body's
    // own class.
    EXPECT_TRUE(page.contains("<title>my body</title>")) << page.toStdString();
    EXPECT_TRUE(page.contains("line-height: 300%", Qt::CaseInsensitive)) << page.toStdString();
    EXPECT_FALSE(page.contains("class=\"c\""));
    EXPECT_TRUE(page.contains("<p>text</p>"));
}

} // namespace
