/*
 * Carries out the main window's colour-scheme menu commands. A command changes w.Colors and
 * mirrors the slots into the components that hold them. Most commands then repaint through
 * ApplyColorScheme and save the slots to SetJMColor.See in the skin folder. Presets and saved user
 * schemes pass through the same ColorSchemeFile. chrome paints frames, title rows, main areas and
 * tab sets from six values, serving both the scheme and the fixed inactive look.
 */
#include "shell/ColorSchemeCommands.h"

#include "shell/ControlColor.h"
#include "shell/ExceptionBox.h"
#include "shell/SchemeName.h"
#include "shell/TZI2020Main.h"
#include "shell/TabSet.h"
#include "ui_TZI2020Main.h"

#include "editor/EditorDialogs.h"
#include "platform/browser/TColor.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "storage/FileHelpers.h"
#include "storage/MainPaths.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/Dialogs.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

namespace shell {

namespace {
const storage::SettingKey kSchemeNameInvalid{storage::lang::kMsg, "JMFNInvalid"};
const storage::SettingKey kPictureDamaged{storage::lang::kMsg, "PictureDamaged"};

// Scheme paths are built on this folder: presets from their hint, user schemes under User/, and
// the current scheme as SetJMColor.See.
QString skinFolder()
{
    return storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/");
}
} // namespace

ColorSchemeCommands::ColorSchemeCommands(TZI2020Main& window)
    : w(window)
{
}

// Returns a modifiable static, so the Shift test can be replaced by assigning to it. The default
// asks for the live modifier state rather than the state of the last event.
std::function<bool()>& ColorSchemeCommands::shiftHeld()
{
    static std::function<bool()> held = [] {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
    return held;
}

void ColorSchemeCommands::bind()
{
    Ui::TZI2020Main& ui = w.ui();
    connect(ui.JMMainS, &QAction::triggered, this, guardedSlot([this] { JMMainSClick(); }));
    connect(ui.JMBKSchg, &QAction::triggered, this, guardedSlot([this] { JMBKSchgClick(); }));
    connect(ui.JMTITSe, &QAction::triggered, this, guardedSlot([this] { JMTITSeClick(); }));
    connect(ui.JMSelS, &QAction::triggered, this, guardedSlot([this] { JMSelSClick(); }));
    connect(ui.JMUnSelS, &QAction::triggered, this, guardedSlot([this] { JMUnSelSClick(); }));
    connect(ui.JMLisS, &QAction::triggered, this, guardedSlot([this] { JMLisSClick(); }));
    connect(ui.JMLisBgImg, &QAction::triggered, this, guardedSlot([this] { JMLisBgImgClick(); }));
    connect(ui.JMLisFontSe, &QAction::triggered, this, guardedSlot([this] { JMLisFontSeClick(); }));
    connect(ui.JMToolSe, &QAction::triggered, this, guardedSlot([this] { JMToolSeClick(); }));
    connect(ui.SavJMFN, &QAction::triggered, this, guardedSlot([this] { SavJMFNClick(); }));
    connect(ui.CesJieM, &QAction::triggered, this, guardedSlot([this] { CesJieMClick(); }));
    // Presets go through the window's JMFN1Click with the triggering action, not through
    // guardedSlot.
    for (QAction* preset : {ui.JMFN1, ui.JMFN2, ui.JMFN3, ui.JMFN4})
        connect(preset, &QAction::triggered, this, [this, preset] { w.JMFN1Click(preset); });
}

QString ColorSchemeCommands::currentSchemePath() const
{
    return skinFolder() + QStringLiteral("SetJMColor.See");
}

bool ColorSchemeCommands::listPictureExists() const
{
    // An empty path counts as no picture without asking the file system.
    return !w.Colors.listPicture.isEmpty() && platform::fileExists(w.Colors.listPicture);
}

// Mirrors the slots that the form also keeps in component hints and tags. TreeBJ takes the list
// colour here at once, while the other trees get it only in ApplyColorScheme.
void ColorSchemeCommands::syncSlotComponents()
{
    platform::setHint(w.ui().JMLisBgImg, w.Colors.listPicture);
    platform::setTag(w.ui().JMLisFontSe, w.Colors.listFont);
    platform::setTag(w.ui().JMToolSe, w.Colors.tool);
    setControlColor(w.ui().TreeBJ, w.Colors.listColor);
    w.ui().TreeBJ->setBackgroundColor(platform::colorFromTColor(w.Colors.listColor));
}

// An empty path means the current scheme. Mode 0 counts Missing as success and fails only on
// Unreadable. Modes other than 0 and 1 do nothing and return true.
bool ColorSchemeCommands::ColorSchemeFile(int mode, const QString& path, QString* error)
{
    const QString file = path.isEmpty() ? currentSchemePath() : path;
    if (mode == 0) {
        const SchemeRead read = readColorScheme(file, w.Colors, error);
        // Runs even on failure; the slots are then unchanged, so this only reasserts them.
        syncSlotComponents();
        return read != SchemeRead::Unreadable;
    }
    if (mode == 1)
        return writeColorScheme(file, w.Colors, listPictureExists(), error);
    return true;
}

void ColorSchemeCommands::writeCurrent()
{
    QString error;
    if (!ColorSchemeFile(1, QString(), &error))
        showExceptionBox(error);
}

void ColorSchemeCommands::chrome(int frame, int title, int main, int selected, int unselected, int tool)
{
    Ui::TZI2020Main& ui = w.ui();
    // The edges and the splitter copy LabelT's colour as read back, rather than the frame argument
    // directly.
    setControlColor(ui.LabelT, frame);
    for (QWidget* edge : {static_cast<QWidget*>(ui.LabelTL), static_cast<QWidget*>(ui.LabelTR),
                          static_cast<QWidget*>(ui.LabelML), static_cast<QWidget*>(ui.LabelMR),
                          static_cast<QWidget*>(ui.LabelBC), static_cast<QWidget*>(ui.LabelBL),
                          static_cast<QWidget*>(ui.LabelBR), static_cast<QWidget*>(ui.Splitter1)})
        setControlColor(edge, controlColor(ui.LabelT));
    for (QWidget* row : {ui.PanelTopT, ui.PanelTopL, ui.PanelTopR})
        setControlColor(row, title);
    for (QWidget* area : {static_cast<QWidget*>(&w), static_cast<QWidget*>(ui.PanelLeftTool),
                          static_cast<QWidget*>(ui.PanelBJKuTool), static_cast<QWidget*>(ui.PanelTxtTool),
                          static_cast<QWidget*>(ui.PanelTxtToolT1)})
        setControlColor(area, main);
    const QColor mainColour = platform::colorFromTColor(main);
    ui.TabSetTL->setBackgroundColor(mainColour);
    ui.TabSetBiJiKU->setBackgroundColor(mainColour);
    for (TabSet* tabs : {ui.TabSet1, ui.TabSetTL, ui.TabSetBiJiKU, ui.TabSetSetTXTFA}) {
        tabs->setSelectedColor(platform::colorFromTColor(selected));
        tabs->setUnselectedColor(platform::colorFromTColor(unselected));
    }
    // Set after the loop: TabSet1 sits on the title row, so it takes the title colour, not the
    // main one.
    ui.TabSet1->setBackgroundColor(platform::colorFromTColor(title));
    setControlColor(ui.PanelTxtToolT1, tool);
    // PanelSetPageTool follows whatever colour PanelTxtToolT1 now shows.
    setControlColor(ui.PanelSetPageTool, controlColor(ui.PanelTxtToolT1));
}

// Returns false only when a picture is named and exists but cannot be decoded; callers then skip
// writing the scheme.
bool ColorSchemeCommands::ApplyColorScheme()
{
    Ui::TZI2020Main& ui = w.ui();
    const ColorSlots& c = w.Colors;
    chrome(c.frame, c.title, c.main, c.tabSelected, c.tabUnselected, c.tool);

    platform::VirtualTree* const others[] = {ui.TreeHuiShouZhan, ui.TreeBQ, ui.TreeShouCang, ui.TreeSS};
    QPixmap picture;
    bool readable = true;
    if (listPictureExists()) {
        QImageReader reader(c.listPicture);
        picture = QPixmap::fromImage(reader.read());
        readable = !picture.isNull();
        // Before the window is shown, the message is queued in startProblems instead of opening a
        // box.
        if (!readable) {
            // Shown as none; the scheme keeps naming it.
            const QString message = storage::languageText(kPictureDamaged) + QStringLiteral("\r\r") + c.listPicture;
            if (w.isVisible())
                showExceptionBox(message);
            else
                w.startProblems.append(message);
        }
    }
    // A null pixmap, for no picture or a damaged one, clears any picture shown before.
    ui.TreeBJ->setBackgroundPicture(picture);
    ui.TreeBJ->viewport()->update();
    for (platform::VirtualTree* tree : others) {
        tree->setBackgroundPicture(picture);
        // Trees without a picture take the colour TreeBJ shows, with the list slot as the second
        // argument.
        if (picture.isNull()) {
            setControlColor(tree, controlColor(ui.TreeBJ, c.listColor));
            tree->setBackgroundColor(platform::colorFromTColor(controlColor(ui.TreeBJ, c.listColor)));
        }
        tree->viewport()->update();
    }
    for (platform::VirtualTree* tree : {ui.TreeBJ, ui.TreeHuiShouZhan, ui.TreeBQ, ui.TreeShouCang, ui.TreeSS}) {
        tree->setFontColor(platform::colorFromTColor(c.listFont));
        // The TColor integer is kept in a property beside the QColor.
        tree->setProperty("FontColor", c.listFont);
    }
    return readable;
}

void ColorSchemeCommands::SetActiveLook(bool active)
{
    const ColorSlots& c = w.Colors;
    if (active) {
        chrome(c.frame, c.title, c.main, c.tabSelected, c.tabUnselected, c.tool);
        setFontColor(w.ui().LabelTI, 0);
    } else {
        // The inactive look uses fixed silver and cream whatever the scheme holds; trees and the
        // scheme file are left untouched.
        chrome(kColorSilver, kColorCream, kColorCream, kColorCream, kColorCream, kColorCream);
        setFontColor(w.ui().LabelTI, kColorSilver);
    }
}

// A cancelled dialog changes nothing. With apply false the file is written without repainting.
// With apply true it is written only if ApplyColorScheme succeeds. For example, a damaged list
// picture leaves the new slot set and synced but the scheme file unwritten.
void ColorSchemeCommands::chooseColour(int initial, const std::function<void(int)>& take, bool apply)
{
    const std::optional<int> chosen = editor::editorDialogs().pickColour(initial);
    if (!chosen)
        return;
    take(*chosen);
    syncSlotComponents();
    if (!apply || ApplyColorScheme())
        writeCurrent();
}

void ColorSchemeCommands::JMMainSClick()
{
    // Shift with this command runs CesJieM instead of picking a colour.
    if (shiftHeld()()) {
        CesJieMClick();
        return;
    }
    chooseColour(w.Colors.main, [this](int v) { w.Colors.main = v; }, true);
}

void ColorSchemeCommands::JMBKSchgClick()
{
    chooseColour(w.Colors.frame, [this](int v) { w.Colors.frame = v; }, true);
}

void ColorSchemeCommands::JMTITSeClick()
{
    chooseColour(w.Colors.title, [this](int v) { w.Colors.title = v; }, true);
}

void ColorSchemeCommands::JMSelSClick()
{
    // The starting colour is the tab set's shown colour, converted back to a TColor.
    chooseColour(platform::tcolorFromColor(w.ui().TabSet1->selectedColor()),
                 [this](int v) { w.Colors.tabSelected = v; }, true);
}

void ColorSchemeCommands::JMUnSelSClick()
{
    chooseColour(platform::tcolorFromColor(w.ui().TabSet1->unselectedColor()),
                 [this](int v) { w.Colors.tabUnselected = v; }, true);
}

void ColorSchemeCommands::JMToolSeClick()
{
    chooseColour(controlColor(w.ui().PanelTxtToolT1, w.Colors.tool), [this](int v) { w.Colors.tool = v; }, true);
}

void ColorSchemeCommands::JMLisSClick()
{
    // The notes tree changes at once; the other trees follow at the next application of the scheme.
    chooseColour(controlColor(w.ui().TreeBJ, w.Colors.listColor), [this](int v) {
        w.Colors.listPicture.clear();
        w.Colors.listColor = v;
    }, false);
}

void ColorSchemeCommands::JMLisFontSeClick()
{
    // Only TreeBJ takes the font now; the other trees follow at the next ApplyColorScheme.
    chooseColour(w.Colors.listFont, [this](int v) {
        w.Colors.listFont = v;
        w.ui().TreeBJ->setFontColor(platform::colorFromTColor(v));
        w.ui().TreeBJ->setProperty("FontColor", v);
    }, false);
}

void ColorSchemeCommands::JMLisBgImgClick()
{
    editor::OpenFileRequest request;
    request.title = w.ui().JMLisBgImg->text();
    request.folder = storage::mainPaths().programDir + QStringLiteral("QYSystem/WallList/");
    request.filter = editor::pictureFileFilter();
    // Several files may be chosen, but only the first is used.
    request.multiple = true;
    const QStringList files = editor::editorDialogs().openFiles(request);
    if (files.isEmpty())
        return;
    const QString file = files.first();
    QImageReader reader(file);
    // Decoding is tried before the slot changes, so a damaged file leaves the current picture in
    // place.
    if (reader.read().isNull()) {
        // The picture cannot be shown: nothing changes and nothing is written.
        showExceptionBox(storage::languageText(kPictureDamaged) + QStringLiteral("\r\r") + file);
        return;
    }
    w.Colors.listPicture = file;
    syncSlotComponents();
    if (ApplyColorScheme())
        writeCurrent();
}

void ColorSchemeCommands::SavJMFNClick()
{
    const QString name = storage::AskText(u's', storage::languageText(storage::lang::InsJMFN), QString());
    // A cancelled or empty name ends the command quietly.
    if (name == storage::kAskTextCancelled || name.isEmpty())
        return;
    // A name that isValidSchemeName rejects is shown back to the user, and nothing is written.
    if (!isValidSchemeName(name)) {
        storage::ShowInfo(storage::languageText(kSchemeNameInvalid) + QStringLiteral("\r\r") + name);
        return;
    }
    const QString fileName = name + QStringLiteral(".ini");
    const QString path = skinFolder() + QStringLiteral("User/") + fileName;
    QString error;
    if (!ColorSchemeFile(1, path, &error)) {
        showExceptionBox(error);
        return;
    }
    // The menu entry is added only once the file is present, with its path relative to the skin
    // folder. JMFN1Click joins a preset's hint to that same folder.
    if (platform::fileExists(path))
        storage::AddMenuItem(u'J', w.ui().PopupMenuJM, name, QStringLiteral("User/") + fileName);
}

// For example, a hint of "User/Dark.ini" reads skinFolder() + "User/Dark.ini". A null item or an
// empty hint does nothing.
void ColorSchemeCommands::JMFN1Click(QObject* item)
{
    if (!item)
        return;
    const QString hint = platform::hint(item);
    if (hint.isEmpty())
        return;
    QString error;
    // A missing preset file counts as success: the current slots are reapplied and written again.
    if (!ColorSchemeFile(0, skinFolder() + hint, &error)) {
        showExceptionBox(error);
        return;
    }
    if (ApplyColorScheme())
        writeCurrent();
}

void ColorSchemeCommands::CesJieMClick()
{
    editor::OpenFileRequest request;
    request.title = w.ui().CesJieM->text() + QStringLiteral(":");
    // Any file may be chosen, not only pictures.
    request.filter = QStringLiteral("*.* (*)");
    request.multiple = true;
    const QStringList files = editor::editorDialogs().openFiles(request);
    if (files.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared first; its new text is FileSizeText in mode 0 for the first chosen
    // file.
    clipboard->clear();
    clipboard->setText(storage::FileSizeText(0, files.first()));
}

} // namespace shell
