/*
 * Turns a libzip error into a short message for the user. The error codes met here get fixed
 * texts, and input and output errors that carry an operating system code are described by
 * systemReason. Everything else falls back to libzip's own wording.
 */
#include "platform/core/ZipErrorText.h"

#include "platform/core/FileErrorText.h"

namespace platform {

QString zipReason(zip_error_t* error)
{
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_CRC: return QStringLiteral("校验不符");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("压缩数据无效");
    case ZIP_ER_INCONS: return QStringLiteral("压缩包前后不一致");
    case ZIP_ER_NOZIP: return QStringLiteral("不是压缩包");
    case ZIP_ER_MULTIDISK: return QStringLiteral("不支持分卷压缩包");
    case ZIP_ER_EOF: return QStringLiteral("数据提前结束");
    case ZIP_ER_MEMORY: return QStringLiteral("内存不足");
    case ZIP_ER_NOENT: return QStringLiteral("没有这个条目");
    case ZIP_ER_EXISTS: return QStringLiteral("条目已存在");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("不支持的压缩或加密方式");
    case ZIP_ER_NOPASSWD: return QStringLiteral("需要密码");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("密码不对");
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
        // Only a system error with a nonzero code is handed to systemReason; otherwise the break
        // leads to libzip's text.
        if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
            return systemReason(zip_error_code_system(error));
        break;
    default: break;
    }
    // zip_error_strerror gives libzip's description, read as UTF-8.
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace platform
