#pragma once
// The language texts of the storage layer's own messages (section "MSG" of the language file), each with
// the text used when the language file has none. "%1", "%2" take the message's details.
#include "storage/SettingKeys.h"

#include <QString>
#include <QStringList>

namespace storage {

struct StorageTextKey {
    SettingKey key;
    const char* fallback; // UTF-8
};

namespace StorageText {
// The window gave no page (+ note id).
inline constexpr StorageTextKey PageUnreadable{{lang::kMsg, "PageUnreadable"},
                                               "笔记 %1 的页面无法从窗口读取，没有保存任何内容。"};
// The window gave no body text for the search (+ note id).
inline constexpr StorageTextKey PageTextUnreadable{{lang::kMsg, "PageTextUnreadable"},
                                                   "笔记 %1 的文字无法从窗口读取，没有保存任何内容。"};
// The page could not be shown in its window (+ note id).
inline constexpr StorageTextKey PageNotShown{{lang::kMsg, "PageNotShown"}, "笔记 %1 的页面无法在窗口中显示。"};
// An id that is not 18 digits, where a note's or a library's id belongs (+ the id).
inline constexpr StorageTextKey InvalidNoteId{{lang::kMsg, "InvalidNoteId"}, "“%1” 不是笔记的编号 (应为 18 位数字)。"};
inline constexpr StorageTextKey InvalidLibraryId{{lang::kMsg, "InvalidLibraryId"},
                                                 "“%1” 不是笔记库的编号 (应为 18 位数字)。"};
// A failed save could not put back what it had replaced (+ the reason).
inline constexpr StorageTextKey NotPutBack{{lang::kMsg, "NotPutBack"}, "已替换的文件未能恢复原样：%1"};
// A note archive that does not decode (+ note id, the fault).
inline constexpr StorageTextKey ArchiveDamaged{{lang::kMsg, "ArchiveDamaged"}, "笔记 %1 的存档已损坏：%2"};
// A note archive without the note's entry (+ note id, entry name).
inline constexpr StorageTextKey ArchiveEntryMissing{{lang::kMsg, "ArchiveEntryMissing"},
                                                    "笔记 %1 的存档中没有 “%2”。"};
// A note archive that could not be built in memory (+ note id, the fault).
inline constexpr StorageTextKey ArchiveNotBuilt{{lang::kMsg, "ArchiveNotBuilt"}, "笔记 %1 的存档无法生成：%2"};
// A setting the settings file would read back otherwise (+ key, section).
inline constexpr StorageTextKey SettingRefused{
    {lang::kMsg, "SettingRefused"},
    "设置 [%2] %1 无法按原样保存 (含有换行、首尾空格、名称中的 \"=\"，或以 \";\" 或 \"[\" 开头)，没有写入任何内容。"};
// There is no notes tree to save (+ library id).
inline constexpr StorageTextKey NoNotesTree{{lang::kMsg, "NoNotesTree"}, "没有可保存的笔记列表 (笔记库 %1)。"};
// A catalogue record whose library id is no id (+ its number, the id).
inline constexpr StorageTextKey CatalogueBadId{{lang::kMsg, "CatalogueBadId"},
                                               "笔记库目录已损坏：第 %1 个笔记库的编号 “%2” 无效。"};
// The fault of a damaged catalogue, then its file (+ the fault, the file).
inline constexpr StorageTextKey CatalogueDamaged{{lang::kMsg, "CatalogueDamaged"}, "%1\r文件：%2"};
// A settings file whose bytes are no text, renamed at start (+ the file, its new name).
inline constexpr StorageTextKey SettingsSetAside{
    {lang::kMsg, "SettingsSetAside"},
    "设置文件 “%1” 的内容无法识别 (不是文字)，已改名保存为 “%2”。程序使用新的设置文件，各项设置恢复为默认值。"};
// The same when it could not be renamed (+ the file, the reason).
inline constexpr StorageTextKey SettingsNotSetAside{
    {lang::kMsg, "SettingsNotSetAside"},
    "设置文件 “%1” 的内容无法识别 (不是文字)，也无法改名保存：%2\r各项设置按默认值使用，更改无法保存。"};
// A settings file that exists but cannot be read (+ the read's error, which names the file).
inline constexpr StorageTextKey SettingsUnreadable{
    {lang::kMsg, "SettingsUnreadable"}, "无法读取设置文件，各项设置按默认值使用，更改无法保存：\r%1"};
// The language file is missing, cannot be read, or was cut short (+ the file; the reason).
inline constexpr StorageTextKey LanguageFileMissing{
    {lang::kMsg, "LanguageFileMissing"}, "找不到语言文件，界面上的部分文字将无法显示：\r%1"};
inline constexpr StorageTextKey LanguageFileUnreadable{
    {lang::kMsg, "LanguageFileUnreadable"}, "无法读取语言文件，界面上的部分文字将无法显示：\r%1\r%2"};
inline constexpr StorageTextKey LanguageFileIncomplete{
    {lang::kMsg, "LanguageFileIncomplete"}, "语言文件不完整 (可能已被截断)，界面上的部分文字将无法显示：\r%1"};
} // namespace StorageText

// The language file's text of the key (the fallback when the file has none or cannot be read), with
// "%1", "%2" ... replaced by the details in order.
QString storageText(const StorageTextKey& text, const QStringList& details = {});

} // namespace storage
