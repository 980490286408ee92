/*
 * Reads and writes page text schemes held in a platform::IniFile, in the section "SetText". Keys
 * match without letter case and fall back to the values of a default-constructed PageSettings. A
 * load reads the whole file and maps the twelve keys. A save first refuses free texts the file
 * cannot store, then loads the existing file, overwrites the twelve keys and saves the whole file,
 * so other keys and sections remain.
 */
#include "editor/TextScheme.h"

#include "editor/EditorTexts.h"

#include "platform/core/FileHelpers.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"

#include <QDir>

#include <optional>

namespace editor {

namespace {

const QString kSection = QStringLiteral("SetText");
const QString kTxtL = QStringLiteral("TxtL");
const QString kTxtR = QStringLiteral("TxtR");
const QString kTxtT = QStringLiteral("TxtT");
const QString kTxtB = QStringLiteral("TxtB");
const QString kTxtLinJ = QStringLiteral("TxtLinJ");
const QString kTxtBGS = QStringLiteral("TxtBGS");
const QString kTxtBGTu = QStringLiteral("TxtBGTu");
const QString kTxtBGSIS = QStringLiteral("TxtBGSIS");
const QString kTxtBGTuIS = QStringLiteral("TxtBGTuIS");
const QString kFontName = QStringLiteral("FONTName");
const QString kFontSize = QStringLiteral("FONTSIZE");
const QString kFontColor = QStringLiteral("FONTCOLOR");

// The stored text of a key, empty values included; nullopt when the key is missing.
std::optional<QString> storedText(const platform::IniFile& ini, const QString& key)
{
    // Every section named SetText in any letter case is searched in file order; the first matching
    // key wins, so later duplicates are ignored.
    for (const auto& section : ini.sections()) {
        if (section.name.compare(kSection, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& k : section.keys)
            if (k.name.compare(key, Qt::CaseInsensitive) == 0)
                return k.value;
    }
    return std::nullopt;
}

QString readText(const platform::IniFile& ini, const QString& key, const QString& defaultValue)
{
    return storedText(ini, key).value_or(defaultValue);
}

int readInt(const platform::IniFile& ini, const QString& key, int defaultValue)
{
    const std::optional<QString> text = storedText(ini, key);
    // Trimmed before parsing, so " 12 " reads as 12; an empty or unparsable value gives the
    // default.
    return text ? platform::strToIntDef(text->trimmed(), defaultValue) : defaultValue;
}

QString wholeNumber(const QString& text, int defaultValue)
{
    // Example: "5" stays "5", while "3.5" or "" becomes the given default.
    return QString::number(platform::strToIntDef(text, defaultValue));
}

} // namespace

QString defaultSchemeFile() { return storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/SetText.Seb"); }

QString userSchemeFolder() { return storage::mainPaths().programDir + QStringLiteral("QYSystem/Skinlist/User/"); }

QString userSchemeFile(const QString& name)
{
    const QString wanted = name + QStringLiteral(".txs");
    const QDir folder(userSchemeFolder());
    // Example: for "Blue", an existing "blue.TXS" matches without case and its path is returned;
    // otherwise the path is built from the name as typed.
    for (const QString& existing : folder.entryList(QDir::Files))
        if (existing.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(existing);
    return userSchemeFolder() + wanted;
}

bool isValidSchemeName(const QString& name)
{
    // Only the blank test trims, so a name with leading blanks can still pass.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Characters below U+0020 are control characters; the nine listed are the ones file names
        // refuse.
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

PageSettings readTextScheme(const platform::IniFile& ini)
{
    // The defaults come from d, except that the picture path defaults to an empty text and both
    // flags default to 0.
    const PageSettings d;
    PageSettings s;
    s.left = readText(ini, kTxtL, d.left);
    s.right = readText(ini, kTxtR, d.right);
    s.top = readText(ini, kTxtT, d.top);
    s.bottom = readText(ini, kTxtB, d.bottom);
    s.lineHeight = readText(ini, kTxtLinJ, d.lineHeight);
    s.backgroundColour = readInt(ini, kTxtBGS, d.backgroundColour);
    s.backgroundPicture = readText(ini, kTxtBGTu, QString());
    // Any non-zero integer, such as "2" or "0x1", counts as set.
    s.byPicture = readInt(ini, kTxtBGTuIS, 0) != 0;
    s.byColour = readInt(ini, kTxtBGSIS, 0) != 0;
    s.fontName = readText(ini, kFontName, d.fontName);
    s.fontSize = readInt(ini, kFontSize, d.fontSize);
    s.fontColour = readInt(ini, kFontColor, d.fontColour);
    return s;
}

void resolveBackground(PageSettings& s)
{
    // Example: both flags set gives colour; colour off and picture on with a missing file gives
    // colour; only colour off, picture on, a non-empty path and an existing file gives picture.
    const bool picture = !s.byColour && s.byPicture && !s.backgroundPicture.isEmpty()
                         && platform::fileExists(s.backgroundPicture);
    s.byColour = !picture;
    s.byPicture = picture;
}

void writeTextScheme(platform::IniFile& ini, const PageSettings& s)
{
    // Example: a left margin of "12" is written as "12", and "30%" is written as the default 5.
    ini.writeString(kSection, kTxtL, wholeNumber(s.left, 5));
    ini.writeString(kSection, kTxtR, wholeNumber(s.right, 5));
    ini.writeString(kSection, kTxtT, wholeNumber(s.top, 2));
    ini.writeString(kSection, kTxtB, wholeNumber(s.bottom, 2));
    ini.writeString(kSection, kTxtLinJ, wholeNumber(s.lineHeight, 150));
    ini.writeString(kSection, kTxtBGS, QString::number(s.backgroundColour));
    ini.writeString(kSection, kTxtBGTu, s.backgroundPicture);
    ini.writeString(kSection, kTxtBGSIS, s.byColour ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(kSection, kTxtBGTuIS, s.byPicture ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(kSection, kFontName, s.fontName);
    ini.writeString(kSection, kFontSize, QString::number(s.fontSize));
    ini.writeString(kSection, kFontColor, QString::number(s.fontColour));
}

bool loadTextSchemeFile(const QString& path, PageSettings& out, QString* error)
{
    platform::IniFile ini;
    if (!platform::IniFile::load(path, ini, error))
        return false;
    out = readTextScheme(ini);
    return true;
}

std::optional<QString> unstorableSchemeText(const PageSettings& settings)
{
    // The picture path is checked before the font name, so when both fail the picture path is
    // reported.
    for (const auto& [key, value] : {std::pair{kTxtBGTu, settings.backgroundPicture}, std::pair{kFontName, settings.fontName}})
        if (!platform::IniFile::canStore(kSection, key, value))
            return value;
    return std::nullopt;
}

bool saveTextSchemeFile(const QString& path, const PageSettings& settings, QString* error)
{
    // The refusal comes before the file is loaded, so the file on disk is not touched.
    if (const std::optional<QString> refused = unstorableSchemeText(settings)) {
        if (error)
            *error = storage::languageText(texts::SchemeTextRefused) + QStringLiteral("\r\r") + *refused;
        return false;
    }
    platform::IniFile ini;
    // The existing file is loaded first so that keys outside the twelve survive; a load error
    // stops the save before anything is written.
    if (!platform::IniFile::load(path, ini, error))
        return false;
    writeTextScheme(ini, settings);
    return ini.save(path, error);
}

} // namespace editor
