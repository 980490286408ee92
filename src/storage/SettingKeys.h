#pragma once
// The one table of every key of the settings file "SetWindows.SEK" and of every section and fixed key of the
// language file "CN.LNN". Code names a setting or a text only through these constants.
#include <QString>

namespace storage {

struct SettingKey {
    const char* section;
    const char* key;
    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(key); }
};

// ---- settings file ----------------------------------------------------------------------------------
namespace settings {

inline constexpr char kSet[] = "SET";
inline constexpr char kEditIS[] = "EditIS";

inline constexpr SettingKey W{kSet, "W"};                             // main window width (pixels)
inline constexpr SettingKey H{kSet, "H"};                             // main window height (pixels)
inline constexpr SettingKey LeftListW{kSet, "LeftListW"};             // left panel width, default 234
inline constexpr SettingKey WindowsMax{kSet, "WindowsMax"};           // note window limit, default 4
inline constexpr SettingKey SSFW{kSet, "SSFW"};                       // search-scope box index, default 2
inline constexpr SettingKey SSLX{kSet, "SSLX"};                       // search-type box index, default 0
inline constexpr SettingKey VeskVer{kSet, "VeskVer"};                 // version text of the last run
inline constexpr SettingKey ToolAlign{kSet, "ToolAlign"};             // "1": tool panel on the left
inline constexpr SettingKey ToolVisibleIsNo{kSet, "ToolVisibleIsNo"}; // "1": tool panel hidden
inline constexpr SettingKey KuShowTool{kSet, "KuShowTool"};           // "1": library tab bar shown
inline constexpr SettingKey L1{kSet, "L1"};                           // LastNoteKey: lib [!|3~ note
inline constexpr SettingKey ALLRed{kEditIS, "ALLRed"};                // "-1" all notes read-only, "0" not

inline constexpr int kLeftListWDefault = 234;
inline constexpr int kWindowsMaxDefault = 4;
inline constexpr int kSSFWDefault = 2;
inline constexpr int kSSLXDefault = 0;

// [EditIS] <note id> = "0" while that note is read-only; the key is removed when it is editable again.
inline constexpr char kNoteEditableDefault[] = "1";

// History sections named after their combo boxes: keys are the items, values empty, newest first.
inline constexpr char kHistorySearch[] = "ComboBoxSStr";
inline constexpr char kHistoryFind[] = "ComboBoxFind";
inline constexpr char kHistoryReplace[] = "ComboBoxTiHuan";
inline constexpr int kHistoryMax = 30;

} // namespace settings

// ---- language file ----------------------------------------------------------------------------------
namespace lang {

// Sections of component texts; keys are the component name followed by kCaption or kHint.
inline constexpr char kActions[] = "AT";
inline constexpr char kMenu[] = "Menu";
inline constexpr char kButtons[] = "BUTTON";
inline constexpr char kLabels[] = "Label";
inline constexpr char kCaption[] = "->C";
inline constexpr char kHint[] = "->H";

// Sections whose key names are list items (values not read).
inline constexpr char kTabTool[] = "TabTool";
inline constexpr char kSSFW[] = "SSFW";
inline constexpr char kSSLX[] = "SSLX";
// Template captions: key = the first two characters of the template's file name.
inline constexpr char kXCFA[] = "XCFA";

inline constexpr char kCap[] = "CAP";
inline constexpr char kMsg[] = "MSG";

inline constexpr SettingKey MoRenTxt{kCap, "MoRenTxt"};
inline constexpr SettingKey Ok{kCap, "Ok"};
inline constexpr SettingKey Cancel{kCap, "Cancel"};
inline constexpr SettingKey InsJMFN{kCap, "InsJMFN"};
inline constexpr SettingKey SAVEDone{kCap, "SAVEDone"};
inline constexpr SettingKey SAVEyesno{kCap, "SAVEyesno"};
inline constexpr SettingKey FNFileExists{kCap, "FNFileExists"};
inline constexpr SettingKey FANDel{kCap, "FANDel"};
inline constexpr SettingKey KuDel{kCap, "KuDel"};
inline constexpr SettingKey KuChMM{kCap, "KuChMM"};
inline constexpr SettingKey BJChMM{kCap, "BJChMM"};
inline constexpr SettingKey KuAllBDel{kCap, "KuAllBDel"};
inline constexpr SettingKey BJDelSel{kCap, "BJDelSel"};

inline constexpr SettingKey FILE_NOT_FOUND{kMsg, "FILE_NOT_FOUND"};
inline constexpr SettingKey MZBQ{kMsg, "MZBQ"};
inline constexpr SettingKey MZShouCang{kMsg, "MZShouCang"};
inline constexpr SettingKey MZxKU{kMsg, "MZxKU"};
inline constexpr SettingKey MZxBJ{kMsg, "MZxBJ"};
inline constexpr SettingKey MZxBJx{kMsg, "MZxBJx"};
inline constexpr SettingKey IsOpenYesNo{kMsg, "IsOpenYesNo"};

} // namespace lang

} // namespace storage
