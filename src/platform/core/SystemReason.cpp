/*
 * Maps an errno value to a fixed Chinese text for common file errors, some values sharing one
 * text; any other value falls back to the C library's text.
 */
#include "platform/core/SystemReason.h"

#include <cerrno>
#include <cstring>

namespace platform {

QString systemReason(int err)
{
    switch (err) {
    case ENOSPC: return QStringLiteral("磁盘空间不足");
    case EDQUOT: return QStringLiteral("超出磁盘配额");
    case EACCES:
    case EPERM: return QStringLiteral("权限不够");
    case EROFS: return QStringLiteral("文件系统是只读的");
    case EIO: return QStringLiteral("输入/输出错误");
    case ENOENT: return QStringLiteral("没有那个文件或目录");
    case ENOTDIR: return QStringLiteral("不是目录");
    case EISDIR: return QStringLiteral("是一个目录");
    case EEXIST: return QStringLiteral("文件已存在");
    case ENOTEMPTY: return QStringLiteral("目录非空");
    case EXDEV: return QStringLiteral("无效的跨设备链接");
    case EBUSY: return QStringLiteral("设备或资源忙");
    case ETXTBSY: return QStringLiteral("文本文件忙");
    case EFBIG: return QStringLiteral("文件过大");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件过多");
    case ENAMETOOLONG: return QStringLiteral("文件名过长");
    case ELOOP: return QStringLiteral("符号连接的层数过多");
    case EINVAL: return QStringLiteral("无效的参数");
    case ENOMEM: return QStringLiteral("无法分配内存");
    case EINTR: return QStringLiteral("被中断的系统调用");
    default: break;
    }
    // strerror gives text in the locale's 8-bit encoding, hence fromLocal8Bit. The number is
    // appended, so an unlisted 9999 reads as the library text followed by " (错误 9999)".
    return QStringLiteral("%1 (错误 %2)").arg(QString::fromLocal8Bit(std::strerror(err))).arg(err);
}

} // namespace platform
