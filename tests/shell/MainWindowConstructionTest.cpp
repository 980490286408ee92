// The main window built on a first run and on later runs: size, settings, language texts, menus
// from folder listings, the fixed trees, and starts that survive damaged files.
#include "ShellFixture.h"

#include "shell/ApplicationEvents.h"
#include "shell/ColorScheme.h"
#include "shell/ControlColor.h"
#include "shell/ImageList.h"
#include "shell/TabSet.h"
#include "shell/WindowGeometry.h"
#include "support/WindowShot.h"
#include "shell/MainWindowUi.h"

#include "editor/TTXT1.h"
#include "platform/core/Component.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/tree/VirtualTree.h"
#include "trees/gui/FixedTrees.h"

#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

using shtest::ShellFixture;

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file
// simply compares unequal to any expected content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE here ends only this helper when the open fails. The calling test carries on with the
// failure recorded.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Adds nothing to ShellFixture; it only groups the construction tests under one name.
class Construction : public ShellFixture {};

TEST_F(Construction, FirstRunBuildsTheWindowAndOpensTheFirstNote)
{
    TZI2020Main& w = open(true);
    Ui::TZI2020Main& ui = w.ui();
    // The expected size comes from the same function the window uses, applied to the primary
    // screen's available area, so the check holds on any screen.
    const QSize expected = shell::initialWindowSize(QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(w.size(), expected);
    EXPECT_EQ(ui.PanelLeft->minimumWidth(), 234);
    EXPECT_EQ(ui.PanelTopL->minimumWidth(), 238);
    // The window limit lives in the action's tag and is echoed at the end of its caption; a first
    // run starts at 4.
    EXPECT_EQ(platform::tag(ui.WindowsMax), 4);
    EXPECT_TRUE(ui.WindowsMax->text().endsWith(": 4"));
    EXPECT_EQ(ui.ComboBoxSSFW->currentIndex(), 2);
    EXPECT_FALSE(ui.ComboBoxSSFW->isEnabled());
    EXPECT_EQ(ui.ComboBoxSSLX->currentIndex(), 0);
    EXPECT_EQ(ui.PanelTxtToolT1->height(), 383);
    EXPECT_EQ(setting("SET", "VeskVer"), "V21.03");
    EXPECT_EQ(setting("SET", "LeftListW"), "<missing>"); // the constructor's own layout stores nothing
    EXPECT_EQ(w.CatalogueFile, file("QYSystem/KuData/206914691112923006.KUU"));
    EXPECT_EQ(w.BackupDir, file("QYSystem/KuData/BuData/"));
    EXPECT_EQ(w.TagTreeFile, file("QYSystem/KuData/906918691112993906.KUU"));

    // Language texts: captions, the page tabs, the titles.
    EXPECT_EQ(ui.WB_BOLD->text(), QStringLiteral("粗"));
    EXPECT_EQ(ui.TabSetTL->count(), 6);
    EXPECT_EQ(ui.TabSetTL->tabIndex(), 0);
    EXPECT_EQ(w.windowTitle(), ui.LabelTI->text());
    EXPECT_TRUE(w.windowTitle().endsWith(" V21.03"));
    // The title ends in " V21.03", which is seven characters. chopped(7) removes exactly that
    // suffix, and the product name and version are then appended in their place to form the tray
    // hint.
    EXPECT_EQ(platform::hint(w.TrayIcon1), ui.LabelTI->text().chopped(7) + "(Quillory) V21.03");
    // The speed button shares the bold action's hint, and that hint is not empty, so the language
    // text reached both of them.
    EXPECT_EQ(platform::hint(ui.SpeedButtonBOLD), platform::hint(ui.WB_BOLD));
    EXPECT_FALSE(platform::hint(ui.WB_BOLD).isEmpty());

    // Templates from Skinlist/XCList, numbered, captioned from [XCFA], after the hidden test items.
    const QList<QAction*> templates = ui.PopupMenuXuanCai->actions();
    // Index 0 is a hidden test item and the templates begin at index 3. Each template is numbered
    // "01", "02" and so on, captioned from [XCFA], and keeps its file name as its hint.
    ASSERT_GE(templates.size(), 5);
    EXPECT_FALSE(templates[0]->isVisible());
    EXPECT_EQ(templates[3]->text(), QStringLiteral("01 信笺模板一"));
    EXPECT_EQ(platform::hint(templates[3]), "01XinJian.hss");
    EXPECT_EQ(templates[4]->text(), QStringLiteral("02 信笺模板二"));
    // The page-style tabs: the default style first, selected.
    EXPECT_EQ(ui.TabSetSetTXTFA->tabText(0), QStringLiteral("默认样式"));
    EXPECT_EQ(ui.TabSetSetTXTFA->tabIndex(), 0);

    // The first library with its first note; the first idle moment opens it.
    EXPECT_NE(setting("SET", "L1"), "<missing>");
    // Before the window is shown, the startup idle handler is set. The first idle pause after
    // showing runs it and clears it, and it opens the first note as the only MDI child, maximised,
    // with one tab.
    EXPECT_EQ(w.ApplicationEvents1->onIdleName(), "StartupIdleHandler");
    w.showCentred();
    idle(200);
    EXPECT_TRUE(w.ApplicationEvents1->onIdleName().isEmpty());
    ASSERT_EQ(w.MDIChildren().size(), 1);
    EXPECT_TRUE(qobject_cast<TTXT1*>(w.MDIChildren().first()));
    EXPECT_TRUE(w.MDIChildren().first()->isMaximized());
    EXPECT_EQ(ui.TabSet1->count(), 1);
    EXPECT_EQ(ui.TabSet1->tabIndex(), 0);
    // A second pause lets painting settle before the screenshot is saved; an empty result means no
    // shot was written.
    idle(300);
    EXPECT_FALSE(qytest::saveWindowShot(&w, "main-window-first-run").isEmpty());
    // errors gathers the messages the fixture captured; joining them shows every one of them if
    // any appear.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Construction, ALaterRunRestoresTheSettingsAndWritesNothing)
{
    // The first open creates the data files. Dropping the window leaves those files on disk to be
    // edited before the second open.
    open();
    window.reset();
    const QString settings = file("QYSystem/Language/SetWindows.SEK");
    platform::IniFile ini;
    ASSERT_TRUE(platform::IniFile::load(settings, ini));
    ini.writeString("SET", "W", "700");   // no H: the height comes from the default width
    ini.writeString("SET", "LeftListW", "200");
    // Each value differs from its first-run default (4 windows, index 0), so every restored
    // setting shows up in the checks below.
    ini.writeString("SET", "WindowsMax", "6");
    ini.writeString("SET", "SSLX", "1");
    // An ALLRed value of -1 comes back as the read-only action WBOlRed being checked.
    ini.writeString("EditIS", "ALLRed", "-1");
    // The keys are written as zebra and then apple. Item 0 reads back as zebra, so the search list
    // keeps the file's order rather than sorting it.
    ini.writeString("ComboBoxSStr", "zebra", "");
    ini.writeString("ComboBoxSStr", "apple", "");
    ASSERT_TRUE(ini.save(settings));
    // This byte snapshot is compared after construction to show that a later run rewrites nothing
    // in the settings file.
    const QByteArray before = readAll(settings);

    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A stored width of 700 is capped at the available screen width.
    EXPECT_EQ(w.width(), std::min(700, area.width()));
    EXPECT_EQ(w.height(), shell::initialWindowSize(area).height());
    EXPECT_EQ(ui.PanelLeft->minimumWidth(), 200);
    EXPECT_EQ(ui.TabSetTL->minimumWidth(), 200); // narrower than 234: the page switch fills its bar
    EXPECT_EQ(platform::tag(ui.WindowsMax), 6);
    EXPECT_TRUE(ui.WindowsMax->text().endsWith(": 6"));
    EXPECT_EQ(ui.ComboBoxSSLX->currentIndex(), 1);
    EXPECT_TRUE(ui.WBOlRed->isChecked());
    ASSERT_EQ(ui.ComboBoxSStr->count(), 2);
    EXPECT_EQ(ui.ComboBoxSStr->itemText(0), "zebra");
    EXPECT_EQ(readAll(settings), before);
}

TEST_F(Construction, UserSchemesAndPageStylesAreListedByName)
{
    // The default colour slots are written to b.ini before a.ini. The menu still lists a before b,
    // so its order follows the names and not the creation order.
    shell::ColorSlots colors;
    ASSERT_TRUE(shell::writeColorScheme(file("QYSystem/Skinlist/User/b.ini"), colors, false));
    ASSERT_TRUE(shell::writeColorScheme(file("QYSystem/Skinlist/User/a.ini"), colors, false));
    // The page-style file is UTF-16LE with a byte-order mark. Its base name, Wide, becomes the
    // second tab after the default style.
    writeAll(file("QYSystem/Skinlist/User/Wide.txs"), platform::toUtf16LeWithBom("[SetText]\r\n\r\n"));
    TZI2020Main& w = open();
    const QList<QAction*> items = w.ui().PopupMenuJM->actions();
    ASSERT_GE(items.size(), 2);
    // The user schemes are the last two menu items. Each is captioned with its base name, and its
    // hint is the path relative to Skinlist.
    EXPECT_EQ(items[items.size() - 2]->text(), "a");
    EXPECT_EQ(platform::hint(items[items.size() - 2]), "User/a.ini");
    EXPECT_EQ(items.last()->text(), "b");
    EXPECT_EQ(platform::hint(items.last()), "User/b.ini");
    EXPECT_EQ(w.ui().TabSetSetTXTFA->count(), 2);
    EXPECT_EQ(w.ui().TabSetSetTXTFA->tabText(1), "Wide");
}

TEST_F(Construction, ADamagedTreeFileIsReportedLeftEmptyAndNeverSavedOver)
{
    const QString tags = file("QYSystem/KuData/906918691112993906.KUU");
    const QByteArray garbage("this is no tree stream at all, just bytes");
    writeAll(tags, garbage);
    TZI2020Main& w = open();
    // An unreadable tag tree loads as empty and produces exactly one start problem naming the
    // file.
    EXPECT_TRUE(w.ui().TreeBQ->store().isEmpty());
    ASSERT_EQ(w.startProblems.size(), 1);
    EXPECT_TRUE(w.startProblems.first().contains(tags));
    // Saving the tag tree throws instead of writing, so the damaged bytes stay exactly as they
    // were.
    EXPECT_THROW(trees::FixedTrees::SaveTagTree(), std::exception);
    EXPECT_EQ(readAll(tags), garbage);
    // The other fixed trees still load and save.
    EXPECT_NO_THROW(trees::FixedTrees::SaveFavourites());
    // Once the window is up the problem is shown.
    w.reportStartProblems();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().text.contains(tags));
}

TEST_F(Construction, AListPictureThatCannotBeDecodedIsNoPicture)
{
    const QString picture = file("QYSystem/WallList/broken.png");
    writeAll(picture, "not a picture");
    shell::ColorSlots colors;
    colors.listPicture = picture;
    ASSERT_TRUE(shell::writeColorScheme(file("QYSystem/Skinlist/SetJMColor.See"), colors, true));
    TZI2020Main& w = open();
    EXPECT_EQ(w.Colors.listPicture, picture); // the scheme keeps naming it
    ASSERT_EQ(w.startProblems.size(), 1);
    EXPECT_TRUE(w.startProblems.first().contains(picture));
    // With no usable list picture, the tag tree ends up with the same control colour as the notes
    // tree.
    EXPECT_EQ(shell::controlColor(w.ui().TreeBQ), shell::controlColor(w.ui().TreeBJ));
}

TEST_F(Construction, MenuItemsThatStandForActionsShowAndRunThem)
{
    TZI2020Main& w = open();
    Ui::TZI2020Main& ui = w.ui();
    // Menu items that stand for actions take the action's text. N35 and FGF1 become separators,
    // and FGF1's hint is kept as it stands.
    EXPECT_EQ(ui.N19->text(), ui.BJChgMM2DQ->text());
    EXPECT_EQ(ui.N11->text(), ui.WB_Copy->text());
    EXPECT_TRUE(ui.N35->isSeparator());
    EXPECT_TRUE(ui.FGF1->isSeparator());
    EXPECT_EQ(platform::hint(ui.FGF1), "[!|3~");
    // The library menu is counted before triggering N8 so the single added entry can be seen.
    const int libraries = int(ui.PopupMenuKu->actions().size());
    ui.N8->trigger(); // the new-library item runs KuNew
    EXPECT_EQ(ui.PopupMenuKu->actions().size(), libraries + 1);
}

TEST_F(Construction, TagAndFavouriteItemsShowTheirIcons)
{
    TZI2020Main& w = open();
    // Each case names an action by object name and gives the ImageList1 index of the icon it
    // should show.
    const struct {
        const char* item;
        int image; // -1: no icon
    } cases[] = {{"BQInsBJ", 9}, {"SCIns", 55}, {"BQchgmm", -1}, {"BQnew", 25},
                 {"BQdel", 6},   {"SCchgMM", -1}, {"SCdel", 6}};
    for (const auto& c : cases) {
        const auto* item = w.findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        if (c.image < 0) {
            EXPECT_TRUE(item->icon().isNull()) << c.item;
            continue;
        }
        // QIcon has no equality operator, so both sides are rendered at 16 by 16 and compared as
        // images.
        EXPECT_EQ(item->icon().pixmap(16, 16).toImage(), w.ImageList1->pixmap(c.image).toImage()) << c.item;
    }
}

// Every text of the shell's language fragment belongs to a component of the main window or the about box.
TEST_F(Construction, TheLanguageFragmentNamesExistingComponents)
{
    TZI2020Main& w = open();
    QFile fragment(QStringLiteral(QY_SOURCE_DIR) + "/data/lang/20-shell.ini");
    ASSERT_TRUE(fragment.open(QIODevice::ReadOnly));
    // These components live in the about box rather than under the main window, so findChild would
    // not reach them; they are accepted by name instead.
    const QStringList aboutBox = {"LabelCaptain", "LabelZZVJJ", "LabelZZVJJ1", "LabelZZVJJ2", "SpeedButtonPH",
                                  "SpeedButtonQQ", "SpeedButtonHP", "SpeedButtonClose1", "SpeedButtonIco"};
    QString section;
    // A line starting with '[' sets the current section. Blank lines, ';' comments, everything in
    // [MSG] and lines without "->" are skipped. From a line such as "Name->text", the part before
    // the arrow, "Name", must name an existing object.
    for (const QString& raw : QString::fromUtf8(fragment.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        const qsizetype arrow = line.indexOf("->");
        if (line.isEmpty() || line.startsWith(';') || section == "[MSG]" || arrow < 0)
            continue;
        const QString name = line.left(arrow);
        EXPECT_TRUE(w.findChild<QObject*>(name) || aboutBox.contains(name)) << name.toStdString();
    }
}

} // namespace
