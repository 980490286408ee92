#pragma once
// The language texts of the trees' own messages (section "MSG" of the language file), each with the
// text used when the language file has none.
#include "storage/SettingKeys.h"

#include <QString>
#include <QStringList>

namespace trees {

struct TreeTextKey {
    storage::SettingKey key;
    const char* fallback; // UTF-8
};

namespace TreeText {
// A library's tree file could not be read in full and is not saved over (+ the file).
inline constexpr TreeTextKey NotSavedOverUnread{{storage::lang::kMsg, "TreeNotLoaded"},
                                                "此笔记库的树文件未能完整读取，程序不会用不完整的列表覆盖它："};
// A tree file exists but cannot be read (+ the file).
inline constexpr TreeTextKey FileUnreadable{{storage::lang::kMsg, "TreeFileUnreadable"}, "无法读取文件："};
// A note's page could not be loaded into its window (+ the fault).
inline constexpr TreeTextKey NoteNotLoaded{{storage::lang::kMsg, "NoteNotLoaded"}, "笔记内容无法读取，笔记未打开："};
// An import stopped at a file (+ the file and the fault).
inline constexpr TreeTextKey ImportFailed{{storage::lang::kMsg, "ImportFailed"},
                                          "导入在以下文件处停止，之前导入的笔记已保存："};
// The files of an import's notes could not be made durable; the import was taken back (+ the fault).
inline constexpr TreeTextKey ImportNotDurable{{storage::lang::kMsg, "ImportNotDurable"},
                                              "导入的笔记未能写入磁盘，本次导入已撤销："};
// Notes moved to the bin whose open windows could not be saved stay open (+ the notes).
inline constexpr TreeTextKey MovedUnsaved{{storage::lang::kMsg, "BinMoveUnsaved"},
                                          "以下笔记已移到回收站，但它们的修改未能保存，窗口仍然打开："};
// The start dropped bin entries of notes that are gone but could not save the bin (+ the fault).
inline constexpr TreeTextKey BinNotSettled{
    {storage::lang::kMsg, "BinNotSettled"},
    "回收站中已删除笔记的条目未能从回收站文件中去掉 (文件无法保存)，没有丢失任何内容，下次启动时再处理："};
// A recycle-bin command whose save failed left the trees and their files as they were (+ the fault).
inline constexpr TreeTextKey BinMoveFailed{{storage::lang::kMsg, "BinMoveFailed"},
                                           "笔记未能移到回收站，笔记树保持原样："};
inline constexpr TreeTextKey BinRestoreFailed{{storage::lang::kMsg, "BinRestoreFailed"},
                                              "笔记未能从回收站恢复，回收站保持原样："};
inline constexpr TreeTextKey BinDeleteFailed{{storage::lang::kMsg, "BinDeleteFailed"},
                                             "回收站的删除未能完成，回收站保持原样："};
// The same commands when some replaced files could not be put back (+ the fault, then each such file).
inline constexpr TreeTextKey BinMoveNotUndone{{storage::lang::kMsg, "BinMoveNotUndone"},
                                              "笔记未能移到回收站，而且以下文件未能恢复原样："};
inline constexpr TreeTextKey BinRestoreNotUndone{{storage::lang::kMsg, "BinRestoreNotUndone"},
                                                 "笔记未能从回收站恢复，而且以下文件未能恢复原样："};
inline constexpr TreeTextKey BinDeleteNotUndone{{storage::lang::kMsg, "BinDeleteNotUndone"},
                                                "回收站的删除未能完成，而且以下文件未能恢复原样："};
// A bin entry whose note is no longer in its library cannot be restored (+ the entries' titles).
inline constexpr TreeTextKey BinNoteGone{{storage::lang::kMsg, "BinNoteGone"},
                                         "以下回收站条目的笔记已不在它的笔记库中，无法恢复（可从回收站删除这些条目）："};
// A tree file's stream is not one: too short for its header, another format, another version, cut short
// inside a node, a node without its anchor chunk, data past a node's end, an integer item that is no number
// (+ the item).
inline constexpr TreeTextKey StreamNotEnoughData{{storage::lang::kMsg, "TreeStreamNotEnoughData"},
                                                 "树文件无法读取：文件太短，不是完整的树文件。"};
inline constexpr TreeTextKey StreamWrongFormat{{storage::lang::kMsg, "TreeStreamWrongFormat"},
                                               "树文件无法读取：文件格式不正确。"};
inline constexpr TreeTextKey StreamUnknownVersion{{storage::lang::kMsg, "TreeStreamUnknownVersion"},
                                                  "树文件无法读取：文件的版本未知。"};
inline constexpr TreeTextKey StreamCutShort{{storage::lang::kMsg, "TreeStreamCutShort"},
                                            "树文件已损坏：文件在数据结束之前中断。"};
inline constexpr TreeTextKey StreamAnchorMissing{{storage::lang::kMsg, "TreeStreamAnchorMissing"},
                                                 "树文件已损坏：缺少节点的起始数据块。"};
inline constexpr TreeTextKey StreamDataAfterNodeEnd{{storage::lang::kMsg, "TreeStreamDataAfterNodeEnd"},
                                                    "树文件已损坏：节点的结束位置之后还有数据。"};
inline constexpr TreeTextKey StreamBadInteger{{storage::lang::kMsg, "TreeStreamBadInteger"},
                                              "树文件已损坏：节点记录中应为整数的一项不是整数："};
// The tree file a load fault speaks of (+ the file).
inline constexpr TreeTextKey FaultyTreeFile{{storage::lang::kMsg, "FaultyTreeFile"}, "文件："};
// A tree file's stream is damaged: a chunk's size out of range, a record that does not fit its chunk,
// fewer top-level nodes than its header declares, bytes after its last declared top-level node.
inline constexpr TreeTextKey StreamBadChunkSize{{storage::lang::kMsg, "TreeStreamBadChunkSize"},
                                                "树文件已损坏：数据块的大小超出范围。"};
inline constexpr TreeTextKey StreamBadRecord{{storage::lang::kMsg, "TreeStreamBadRecord"},
                                             "树文件已损坏：节点的记录与其数据块不符。"};
inline constexpr TreeTextKey StreamNodesMissing{{storage::lang::kMsg, "TreeStreamNodesMissing"},
                                                "树文件已损坏：文件在最后一个顶层节点之前结束。"};
inline constexpr TreeTextKey StreamDataAfterLast{{storage::lang::kMsg, "TreeStreamDataAfterLast"},
                                                 "树文件已损坏：最后一个顶层节点之后还有数据。"};
} // namespace TreeText

// The language file's text of the key, or the fallback when the file has none.
QString treeText(const TreeTextKey& text);
// The text, then each detail on a line of its own.
QString treeMessage(const TreeTextKey& text, const QStringList& details);

} // namespace trees
