/*
 * Builds user-facing error texts from an action phrase, the path with native separators and a
 * reason. The reason for an errno comes from a fixed table, or else from the system's own text
 * prefixed with the code.
 */
#include "platform/core/FileErrorText.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

struct Reason {
    int err;
    const char* text; // UTF-8
};

// Searched front to back by systemReason, so the first entry for a code wins; distinct codes may
// share one text, as EBUSY and ETXTBSY do.
constexpr Reason kReasons[] = {
    {ENOSPC, "磁盘空间不足"},
    {EDQUOT, "超出磁盘配额"},
    {EFBIG, "文件过大"},
    {EROFS, "磁盘为只读"},
    {EACCES, "没有访问权限"},
    {EPERM, "不允许此操作"},
    {ENOENT, "文件或文件夹不存在"},
    {ENOTDIR, "路径中的某一部分不是文件夹"},
    {EISDIR, "目标是一个文件夹"},
    {EEXIST, "文件已存在"},
    {ENOTEMPTY, "文件夹不是空的"},
    {ENAMETOOLONG, "文件名过长"},
    {EIO, "磁盘读写错误"},
    {EBUSY, "文件正被占用"},
    {ETXTBSY, "文件正被占用"},
    {EMFILE, "打开的文件过多"},
    {ENFILE, "打开的文件过多"},
    {ENOMEM, "内存不足"},
    {EXDEV, "不能跨磁盘移动"},
    {ELOOP, "符号链接层数过多"},
    {EINVAL, "参数无效"},
    {ENXIO, "设备不存在"},
    {ENODEV, "设备不存在"},
};

QString actionText(FileAction action)
{
    switch (action) {
    case FileAction::Read:
        return QStringLiteral("无法读取文件");
    case FileAction::Create:
        return QStringLiteral("无法创建文件");
    case FileAction::Write:
        return QStringLiteral("无法写入文件");
    case FileAction::Replace:
        return QStringLiteral("无法替换文件");
    case FileAction::SyncFolder:
        return QStringLiteral("无法将文件夹写入磁盘");
    case FileAction::Move:
        return QStringLiteral("无法移动文件");
    case FileAction::SetPermissions:
        return QStringLiteral("无法设置文件的权限");
    case FileAction::Remove:
        return QStringLiteral("无法删除文件");
    }
    // Reached only for a value outside the enumerators, since the switch has a case for each of
    // them.
    return QString();
}

} // namespace

QString systemReason(int err)
{
    for (const Reason& r : kReasons)
        if (r.err == err)
            return QString::fromUtf8(r.text);
    // An unlisted code gives its number and strerror's text, decoded with the local 8-bit
    // encoding.
    return QStringLiteral("错误 %1: %2").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
}

QString fileErrorText(FileAction action, const QString& path, int err)
{
    return fileErrorText(action, path, systemReason(err));
}

QString fileErrorText(FileAction action, const QString& path, const QString& reason)
{
    return actionText(action) + QStringLiteral(" “") + QDir::toNativeSeparators(path) + QStringLiteral("”: ")
           + reason;
}

} // namespace platform
