/*
 * Carries out the main window's construction steps against the window reference w, each method
 * handling one part: button icons from the shared picture list, the window size from the primary
 * screen's work area, the colour slots, the menus and tabs filled from files under the program's
 * QYSystem/Skinlist folders, the stored window and search settings, the version mark and the three
 * fixed trees. Each step reads its own files or settings and puts the result straight on w's
 * controls; none returns a value. Problems that should not stop the start, such as a settings file
 * that cannot be written or a damaged tree file, are appended to w.startProblems instead of being
 * thrown.
 */
#include "shell/Construction.h"

#include "shell/ImageList.h"
#include "shell/MainWindowFrame.h"
#include "shell/StationeryTemplate.h"
#include "shell/TZI2020Main.h"
#include "shell/WindowGeometry.h"
#include "shell/WindowLimit.h"
#include "ui_TZI2020Main.h"

#include "editor/document/WindowHelpers.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "platform/tree/VirtualTree.h"
#include "storage/FileHelpers.h"
#include "storage/MainPaths.h"
#include "storage/ProgramVersion.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/StorageError.h"
#include "storage/gui/AddMenuItem.h"
#include "storage/gui/TabIndex.h"
#include "trees/TreeFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

namespace shell {

namespace {

const storage::SettingKey kTreeFileDamaged{storage::lang::kMsg, "TreeFileDamaged"};

// One row per button: the object name to look up, the index of its icon in ImageList1, and
// optionally the action whose hint it copies.
struct ButtonPicture {
    const char* button;
    int image;
    const char* action; // the action whose hint the button shows; nullptr for none
};

const ButtonPicture kButtonPictures[] = {
    {"SpeedButtonMin", 0, nullptr}, {"SpeedButtonMax", 3, nullptr}, {"SpeedButtonClose", 2, nullptr},
    {"SpeedButtonTit", 4, nullptr}, {"SpeedButtonKu", 15, nullptr}, {"BunJM", 34, nullptr},
    {"SBPLWli", 16, nullptr}, {"SpeedButtonGN", 8, nullptr},
    {"SpeedButtonOlRed", 37, "WBOlRed"}, {"SpeedButtonSAVE", 42, "WB_SAVE"},
    {"SpeedButtonOlRedO1", 45, "WB_OlRedO1"}, {"SpeedButtonSaveAll", 44, "WB_SaveAll"},
    {"SpeedButtonUndo", 29, "WB_Undo"}, {"SpeedButtonRedo", 30, "WB_Redo"},
    {"SpeedButtonBOLD", 23, "WB_BOLD"}, {"SpeedButtonITALIC", 24, "WB_ITALIC"},
    {"SpeedButtonUNDERLINE", 20, "WB_UNDERLINE"}, {"SpeedButtonSTRIKE", 35, "WB_STRIKE"},
    {"SpeedButtonTxtC", 33, "WBTxtC"}, {"SpeedButtonTxtR", 32, "WBTxtR"}, {"SpeedButtonTxtL", 31, "WBTxtL"},
    {"SpeedButtonLinDuan", 36, "WB_LinDuan"}, {"SpeedButtonSUPERSCRIPT", 18, "WB_SUPERSCRIPT"},
    {"SpeedButtonSUBSCRIPT", 19, "WB_SUBSCRIPT"}, {"SpeedButtonFIND", 22, "WB_FIND"},
    {"SpeedButtonReplace", 39, "WB_Replace"}, {"SpeedButtonFONT", 5, "WB_FONT"},
    {"SpeedButtonDelGeSh", 43, "WB_DelGeSh"}, {"SpeedButtonFONTColor", 40, "WB_FONTColor"},
    {"SpeedButtonFONTBgColor", 41, "WB_FONTBgColor"}, {"SpeedButtonFONTBig", 48, "WB_FONTBig"},
    {"SpeedButtonFONTSamll", 47, "WB_FONTSamll"}, {"SpeedButtonInsImg", 28, "WBInsImg"},
    {"SpeedButtonInsImgX", 46, "WBInsImgX"}, {"SpeedButtonSetPage", 49, "WB_SetPage"},
    {"SpeedButtonDYYuLan", 50, "WB_DYYuLan"}, {"SpeedButtonTxtPulX", 51, nullptr},
    {"SpeedButtonNewBJ", 13, "BJnew"}, {"SpeedButtonINDENT", 77, nullptr}, {"SpeedButtonOUTENT", 78, nullptr},
};

// The file name without its folder and its last extension.
QString baseName(const QString& path)
{
    // The last dot counts only past the first character, so "Blue.ini" gives "Blue", "a.b.ini"
    // gives "a.b", and ".ini" stays ".ini".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

void Construction::buttonPictures()
{
    for (const ButtonPicture& b : kButtonPictures) {
        // Buttons are found by object name; a row whose button does not exist is skipped, so the
        // table may name buttons a form lacks.
        auto* button = w.findChild<QToolButton*>(QLatin1String(b.button));
        if (!button)
            continue;
        button->setIcon(w.ImageList1->icon(b.image));
        if (b.action) {
            // A missing action leaves the button's hint as it was.
            if (auto* action = w.findChild<QAction*>(QLatin1String(b.action)))
                platform::setHint(button, platform::hint(action));
        }
    }
}

void Construction::initialSize()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    w.frame().setWindowSize(initialWindowSize(area));
}

void Construction::colourDefaults()
{
    // Resets every slot to ColorSlots' defaults, dropping whatever a scheme put there before.
    w.Colors = ColorSlots{};
    platform::setTag(w.ui().JMLisFontSe, 0);
    // JMToolSe's tag takes the tool colour from the freshly reset slots, so it follows the
    // default.
    platform::setTag(w.ui().JMToolSe, w.Colors.tool);
}

void Construction::userSchemeMenu()
{
    const QString folder = storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/User/");
    QStringList files;
    storage::ListFiles(folder, files, QStringLiteral("*.ini"), 1);
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        // For "Blue.ini" the item's caption is "Blue" and its value "User/Blue.ini"; the value
        // keeps the subfolder and the extension.
        storage::AddMenuItem(u'J', w.ui().PopupMenuJM, baseName(name), QStringLiteral("User/") + name);
    }
}

void Construction::pageStyleTabs()
{
    TabSet* tabs = w.ui().TabSetSetTXTFA;
    // Clearing first keeps a repeated call from duplicating tabs; the language's default-style tab
    // is always tab 0, before any .txs file.
    tabs->clearTabs();
    tabs->appendTab(storage::languageText(storage::lang::MoRenTxt));
    QStringList files;
    storage::ListFiles(storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/User/"), files,
                       QStringLiteral("*.txs"), 1);
    for (const QString& file : files)
        tabs->appendTab(baseName(file));
    storage::selectTabFiring(tabs, 0); // the tab set reports the selection: the default page style loads
}

void Construction::templateMenu()
{
    QStringList files;
    storage::ListFiles(storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/XCList/"), files,
                       QStringLiteral("*.hss"), 1);
    const platform::IniFile language = storage::loadLanguageFile();
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        // The caption is looked up in the language file's kXCFA section under a key made from the
        // file name; templateMenuCaption then gets the position, the name and that text.
        const QString caption =
            language.readString(QLatin1String(storage::lang::kXCFA), templateLanguageKey(name));
        // Unlike the scheme menu, the item's value is the bare file name with no subfolder.
        storage::AddMenuItem(u'X', w.ui().PopupMenuXuanCai, templateMenuCaption(i, name, caption), name);
    }
}

void Construction::windowSettings()
{
    namespace s = storage::settings;
    const platform::IniFile ini = storage::loadSettingsFile();
    auto readInt = [&ini](const storage::SettingKey& key, int def) {
        // A missing key or section gives def.
        return ini.readInteger(key.sectionName(), key.keyName(), def);
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize first = initialWindowSize(area);
    // The default height comes from the default width, also when a width is stored.
    const int width = readInt(s::W, first.width());
    const int height = readInt(s::H, first.height());
    w.frame().setWindowSize({width, height});

    w.ui().PanelLeft->setFixedWidth(readInt(s::LeftListW, s::kLeftListWDefault));
    // The splitter's tag is set before Splitter1Moved runs, so that handler sees 1.
    platform::setTag(w.ui().Splitter1, 1);
    w.frame().Splitter1Moved();

    const bool allRead = ini.readBool(s::ALLRed.sectionName(), s::ALLRed.keyName(), false);
    // The action's check mark and the toolbar toggle are both set from the one stored value, so
    // the two agree.
    w.ui().WBOlRed->setChecked(allRead);
    editor::SetToggleButton(w.ui().SpeedButtonOlRed, allRead);

    const int limit = readInt(s::WindowsMax, s::kWindowsMaxDefault);
    platform::setTag(w.ui().WindowsMax, limit);
    // The limit is appended to the action's current caption: a caption "Max" with a limit of 5
    // becomes "Max: 5".
    w.ui().WindowsMax->setText(w.ui().WindowsMax->text() + QStringLiteral(": ") + QString::number(limit));

    {
        // The blockers keep the combos' change handlers from running while stored indexes are put
        // in; they end at the closing brace.
        const QSignalBlocker blockScope(w.ui().ComboBoxSSFW);
        const QSignalBlocker blockType(w.ui().ComboBoxSSLX);
        w.ui().ComboBoxSSFW->setCurrentIndex(readInt(s::SSFW, s::kSSFWDefault));
        w.ui().ComboBoxSSFW->setEnabled(false);
        w.ui().ComboBoxSSLX->setCurrentIndex(readInt(s::SSLX, s::kSSLXDefault));
    }

    QComboBox* history = w.ui().ComboBoxSStr;
    const QSignalBlocker blockHistory(history);
    history->clear();
    // Each key name of the history section becomes one item, in the order the settings file gives
    // them.
    history->addItems(ini.keyNames(QLatin1String(s::kHistorySearch)));
    // Index -1 selects none of the items, so no search text is shown at start.
    history->setCurrentIndex(-1);
}

void Construction::versionMark()
{
    // Writes only when the stored version differs, so an unchanged version does not touch the
    // settings file.
    if (storage::readSetting(storage::settings::VeskVer) == QLatin1String(storage::kVersionText))
        return;
    try {
        storage::writeSetting(storage::settings::VeskVer, QLatin1String(storage::kVersionText));
    } catch (const storage::FileError& e) {
        // A settings file that cannot be written (read-only) does not stop the start: said once.
        w.startProblems.append(e.message());
    }
}

void Construction::fixedTrees()
{
    struct Fixed {
        platform::VirtualTree* tree;
        QString file;
    };
    // The file names come from the window's own members, set before this step runs.
    const Fixed fixed[] = {{w.ui().TreeHuiShouZhan, w.RecycleBinFile},
                           {w.ui().TreeBQ, w.TagTreeFile},
                           {w.ui().TreeShouCang, w.FavouritesFile}};
    for (const Fixed& f : fixed) {
        // A file whose size text is "0" is skipped, unless its stored state is Unreadable; that
        // case still goes to the load, so its failure is reported.
        if (storage::FileSizeText(0, f.file) == QLatin1String("0")
            && storage::storedFileState(f.file) != storage::StoredFileState::Unreadable)
            continue;
        try {
            // Only std::exception and its subclasses are caught here; any other kind leaves this
            // method.
            trees::LoadTreeFile(f.tree->store(), f.file, trees::takesLoadedCaptions(f.tree->objectName()));
        } catch (const std::exception& e) {
            // The tree starts empty; the store remembers the unread file, so nothing saves over it.
            f.tree->store().clear();
            // The message joins the language's damaged-file text, the file name and the error text
            // with blank lines between them.
            w.startProblems.append(storage::languageText(kTreeFileDamaged) + QStringLiteral("\r\r") + f.file
                                   + QStringLiteral("\r\r") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace shell
