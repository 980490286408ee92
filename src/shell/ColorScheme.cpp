/*
 * Reads and writes the SetColor section of a scheme file through platform::IniFile, mapping each
 * ColorSlots field to one fixed key. Reading lays the file's values over the slots passed in, so
 * whatever the slots held serves as the defaults. Writing loads the existing file first, so keys
 * outside this set are kept, and then saves it.
 */
#include "shell/ColorScheme.h"

#include "platform/core/FileHelpers.h"
#include "platform/core/IniFile.h"

namespace shell {

namespace {
// These key names are the file format: renaming one makes existing scheme files lose that value on
// read.
const QString kSection = QStringLiteral("SetColor");
const QString kMain = QStringLiteral("ZhuTiS");
const QString kFrame = QStringLiteral("BianKS");
const QString kTitle = QStringLiteral("ColorTitLS");
const QString kSelected = QStringLiteral("AnNiuSel1S");
const QString kUnselected = QStringLiteral("AnNiuUnSel1S");
const QString kPicture = QStringLiteral("List1BgI");
const QString kList = QStringLiteral("List1S");
const QString kListFont = QStringLiteral("ListFont1S");
const QString kTool = QStringLiteral("Tool1S");
} // namespace

SchemeRead readColorScheme(const QString& path, ColorSlots& colors, QString* error)
{
    // Existence is tested before loading, so an absent file gives Missing rather than Unreadable.
    if (!platform::fileExists(path))
        return SchemeRead::Missing;
    platform::IniFile ini;
    if (!platform::IniFile::load(path, ini, error))
        return SchemeRead::Unreadable;
    colors.main = ini.readInteger(kSection, kMain, colors.main);
    colors.frame = ini.readInteger(kSection, kFrame, colors.frame);
    colors.title = ini.readInteger(kSection, kTitle, colors.title);
    colors.tabSelected = ini.readInteger(kSection, kSelected, colors.tabSelected);
    colors.tabUnselected = ini.readInteger(kSection, kUnselected, colors.tabUnselected);
    // readString is given no fallback, so unlike the integer slots the old picture is not kept: a
    // file without List1BgI clears it.
    colors.listPicture = ini.readString(kSection, kPicture);
    colors.listColor = ini.readInteger(kSection, kList, colors.listColor);
    colors.listFont = ini.readInteger(kSection, kListFont, colors.listFont);
    colors.tool = ini.readInteger(kSection, kTool, colors.tool);
    return SchemeRead::Ok;
}

bool writeColorScheme(const QString& path, const ColorSlots& colors, bool listPictureExists, QString* error)
{
    platform::IniFile ini;
    // A load failure returns false before anything is written.
    if (!platform::IniFile::load(path, ini, error))
        return false;
    ini.writeString(kSection, kMain, QString::number(colors.main));
    ini.writeString(kSection, kFrame, QString::number(colors.frame));
    ini.writeString(kSection, kTitle, QString::number(colors.title));
    ini.writeString(kSection, kSelected, QString::number(colors.tabSelected));
    ini.writeString(kSection, kUnselected, QString::number(colors.tabUnselected));
    if (listPictureExists) {
        ini.writeString(kSection, kPicture, colors.listPicture);
        ini.deleteKey(kSection, kList);
    } else {
        ini.writeString(kSection, kList, QString::number(colors.listColor));
        ini.deleteKey(kSection, kPicture);
    }
    ini.writeString(kSection, kListFont, QString::number(colors.listFont));
    ini.writeString(kSection, kTool, QString::number(colors.tool));
    return ini.save(path, error);
}

} // namespace shell
