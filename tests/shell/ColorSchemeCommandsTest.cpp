// The colour-scheme menu on the real main window: colours applied and written, presets, pictures, named
// schemes, and the file-size tool.
#include "ShellFixture.h"

#include "shell/ColorScheme.h"
#include "shell/ColorSchemeCommands.h"
#include "shell/ControlColor.h"
#include "shell/TabSet.h"
#include "shell/MainWindowUi.h"

#include "platform/browser/TColor.h"
#include "platform/core/Component.h"
#include "platform/core/IniFile.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace {

using shtest::ShellFixture;

// Opens the main window before each test. current() reads SetJMColor.See, the scheme file the
// commands write, and bytes() returns a file's raw bytes, or empty when it cannot be opened.
class Schemes : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        open();
    }
    platform::IniFile current() const
    {
        platform::IniFile ini;
        platform::IniFile::load(file("QYSystem/Skinlist/SetJMColor.See"), ini);
        return ini;
    }
    QByteArray bytes(const QString& relative) const
    {
        QFile f(file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A readable picture in the list pictures' folder, chosen in the list picture command's file box.
    QString chooseListPicture()
    {
        const QString picture = file("QYSystem/WallList/wall.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(picture));
        // The queued answer to the file box, taken by the command instead of asking.
        files = {picture};
        window->ui().JMLisBgImg->trigger();
        return picture;
    }
};

TEST_F(Schemes, AFrameColourIsAppliedAtOnceAndWritten)
{
    Ui::TZI2020Main& ui = window->ui();
    // The next colour dialog answers 123456. The frame command paints each frame edge and the
    // splitter with it and writes it as SetColor/BianKS.
    colours = {std::optional<int>(123456)};
    ui.JMBKSchg->trigger();
    for (QWidget* edge : {static_cast<QWidget*>(ui.LabelT), static_cast<QWidget*>(ui.LabelTL),
                          static_cast<QWidget*>(ui.LabelBR), static_cast<QWidget*>(ui.LabelML),
                          static_cast<QWidget*>(ui.Splitter1)})
        EXPECT_EQ(shell::controlColor(edge), 123456) << edge->objectName().toStdString();
    EXPECT_EQ(current().readInteger("SetColor", "BianKS", -1), 123456);

    // A cancelled dialog changes nothing.
    const QByteArray before = bytes("QYSystem/Skinlist/SetJMColor.See");
    // The only queued colour has been used, so this dialog counts as cancelled.
    ui.JMTITSe->trigger();
    EXPECT_EQ(bytes("QYSystem/Skinlist/SetJMColor.See"), before);

    // 0x0000FF is a TColor value; both tab sets must carry it after conversion by colorFromTColor.
    colours = {std::optional<int>(0x0000FF)};
    ui.JMSelS->trigger();
    EXPECT_EQ(ui.TabSet1->selectedColor(), platform::colorFromTColor(0x0000FF));
    EXPECT_EQ(ui.TabSetSetTXTFA->selectedColor(), platform::colorFromTColor(0x0000FF));
}

TEST_F(Schemes, APresetBecomesTheCurrentScheme)
{
    Ui::TZI2020Main& ui = window->ui();
    ui.JMFN3->trigger(); // grey
    const platform::IniFile grey = platform::IniFile::fromBytes(bytes("QYSystem/Skinlist/Huise1.see"));
    EXPECT_EQ(window->Colors.main, grey.readInteger("SetColor", "ZhuTiS", -1));
    EXPECT_EQ(shell::controlColor(ui.PanelTopT), grey.readInteger("SetColor", "ColorTitLS", -1));
    EXPECT_EQ(shell::controlColor(ui.TreeSS), grey.readInteger("SetColor", "List1S", -1));
    // A preset is copied over SetJMColor.See byte for byte.
    EXPECT_EQ(bytes("QYSystem/Skinlist/SetJMColor.See"), bytes("QYSystem/Skinlist/Huise1.see"));

    // Each preset colours the tool panel too.
    for (QAction* preset : {ui.JMFN1, ui.JMFN2, ui.JMFN3, ui.JMFN4}) {
        SCOPED_TRACE(platform::hint(preset).toStdString());
        preset->trigger();
        // Each preset's hint is the name of its file in Skinlist.
        const platform::IniFile scheme = platform::IniFile::fromBytes(bytes("QYSystem/Skinlist/" + platform::hint(preset)));
        const int tool = scheme.readInteger("SetColor", "Tool1S", -1);
        EXPECT_EQ(window->Colors.tool, tool);
        EXPECT_EQ(shell::controlColor(ui.PanelTxtToolT1), tool);
        EXPECT_EQ(current().readInteger("SetColor", "Tool1S", -1), tool);
    }
}

TEST_F(Schemes, AListPictureReplacesTheListColourAndBack)
{
    Ui::TZI2020Main& ui = window->ui();
    const QString picture = chooseListPicture();
    // The file box opens in WallList, titled with the command's text, and its filter lists every
    // image pattern.
    EXPECT_EQ(lastFileFolder, file("QYSystem/WallList/"));
    EXPECT_EQ(lastFileTitle, ui.JMLisBgImg->text());
    EXPECT_TRUE(lastFileFilter.contains("*.jpe ")); // every pattern with its star
    EXPECT_TRUE(lastFileFilter.contains("*.jfif"));
    EXPECT_EQ(platform::hint(ui.JMLisBgImg), picture);
    EXPECT_EQ(current().readString("SetColor", "List1BgI"), picture);
    // A picture removes List1S from the scheme; choosing a list colour later removes List1BgI in
    // turn.
    EXPECT_FALSE(current().keyNames("SetColor").contains("List1S"));

    colours = {std::optional<int>(4321)};
    ui.JMLisS->trigger();
    EXPECT_EQ(current().readInteger("SetColor", "List1S", -1), 4321);
    EXPECT_FALSE(current().keyNames("SetColor").contains("List1BgI"));
    EXPECT_EQ(shell::controlColor(ui.TreeBJ), 4321);
    EXPECT_NE(shell::controlColor(ui.TreeBQ), 4321); // the other trees follow at the next application

    // A picture that does not decode changes nothing.
    const QByteArray before = bytes("QYSystem/Skinlist/SetJMColor.See");
    QFile broken(file("QYSystem/WallList/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no jpeg");
    broken.close();
    files = {broken.fileName()};
    ui.JMLisBgImg->trigger();
    EXPECT_EQ(bytes("QYSystem/Skinlist/SetJMColor.See"), before);
    // Exactly one error box is shown for the picture that does not decode.
    EXPECT_EQ(errors.size(), 1);
}

// A list picture that has become unreadable since it was chosen ends every command that applies the
// scheme, with the error box, before the write.
TEST_F(Schemes, AListPictureTheLoaderCannotReadEndsTheCommandBeforeTheWrite)
{
    Ui::TZI2020Main& ui = window->ui();
    const QString picture = chooseListPicture();
    ASSERT_EQ(current().readString("SetColor", "List1BgI"), picture);
    QFile damaged(picture);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("no png");
    damaged.close();
    window->show();

    const QByteArray before = bytes("QYSystem/Skinlist/SetJMColor.See");
    // Both commands apply the scheme. Each stops at the unreadable picture with one error naming
    // it and leaves the scheme file as it was.
    for (QAction* command : {ui.JMBKSchg, ui.JMTITSe}) {
        SCOPED_TRACE(command->objectName().toStdString());
        errors.clear();
        colours = {std::optional<int>(4321)};
        command->trigger();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(picture));
        EXPECT_EQ(bytes("QYSystem/Skinlist/SetJMColor.See"), before);
    }
}

TEST_F(Schemes, ANamedSchemeIsSavedInTheUserFolderOnly)
{
    Ui::TZI2020Main& ui = window->ui();
    const int items = int(ui.PopupMenuJM->actions().size());
    // The queued answer to the question asking for the scheme's name.
    texts = {QStringLiteral("晚霞")};
    ui.SavJMFN->trigger();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("QYSystem/Skinlist/User/晚霞.ini"))));
    ASSERT_EQ(ui.PopupMenuJM->actions().size(), items + 1);
    EXPECT_EQ(ui.PopupMenuJM->actions().last()->text(), QStringLiteral("晚霞"));
    EXPECT_EQ(platform::hint(ui.PopupMenuJM->actions().last()), QStringLiteral("User/晚霞.ini"));

    // Names that would reach outside User, or that are not plain file names, are each refused with
    // a second box and add no menu item.
    for (const char* bad : {"../../Language/SetWindows", "a/b", "..", "trailing.", "x\\y"}) {
        texts = {QString::fromLatin1(bad)};
        const int shown = int(boxes.size());
        ui.SavJMFN->trigger();
        EXPECT_EQ(boxes.size(), shown + 2) << bad; // the question, then the refusal
        EXPECT_EQ(ui.PopupMenuJM->actions().size(), items + 1) << bad;
    }
    // The ../../Language/SetWindows attempt wrote no file.
    EXPECT_FALSE(QFile::exists(file("QYSystem/Language/SetWindows.ini")));
    EXPECT_EQ(QDir(file("QYSystem/Skinlist/User")).entryList({"*.ini"}, QDir::Files).size(), 1);

    // The saved scheme loads from its menu item.
    colours = {std::optional<int>(999)};
    // The main colour is first set to 999; loading the saved scheme from its menu item replaces
    // it.
    ui.JMMainS->trigger();
    ui.PopupMenuJM->actions().last()->trigger();
    EXPECT_NE(window->Colors.main, 999);
}

TEST_F(Schemes, ShiftOnTheMainColourRunsTheFileSizeTool)
{
    const QString sized = file("sized.bin");
    QFile f(sized);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.close();
    // With Shift reported held, the main-colour command measures the chosen file instead and puts
    // its size, 2048, on the clipboard; Shift is reported released again afterwards.
    shell::ColorSchemeCommands::shiftHeld() = [] { return true; };
    files = {sized};
    window->ui().JMMainS->trigger();
    shell::ColorSchemeCommands::shiftHeld() = [] { return false; };
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2048");
    // The file box is titled with the CesJieM text followed by a colon.
    EXPECT_EQ(lastFileTitle, window->ui().CesJieM->text() + ":");
}

} // namespace
