#pragma once
// The texts of failed file operations as the user reads them: what could not be done to which file, and
// the system's reason, in Chinese. The platform layer cannot read the language file (the language file is
// read through it), so these texts are built in.
#include <QString>

namespace platform {

enum class FileAction { Read, Create, Write, Replace, SyncFolder, Move, SetPermissions, Remove };

// The system's reason for errno err: "磁盘空间不足" for a full disk, and so on; a code without a text of
// its own gives the system's own text with the code ("错误 5: ...").
QString systemReason(int err);

// "无法写入文件 “<path>”: <reason>" and the like; path is shown with native separators.
QString fileErrorText(FileAction action, const QString& path, int err);
// The same with a reason given as text.
QString fileErrorText(FileAction action, const QString& path, const QString& reason);

} // namespace platform
