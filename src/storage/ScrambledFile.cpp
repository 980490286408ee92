/*
 * Reads and writes whole files whose bytes pass through platform::scramble in both directions.
 * ScrambledFile reports every failure as false. readScrambled and writeScrambled tell a missing or
 * empty file apart from one that cannot be read or written, and throw FileError for the latter.
 */
#include "storage/ScrambledFile.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"
#include "platform/core/ScrambledFile.h"
#include "storage/FileHelpers.h"
#include "storage/StorageError.h"

namespace storage {

bool ScrambledFile(int mode, const QString& path, QByteArray& stream)
{
    if (mode == 1) {
        if (FileSizeText(0, path) == QStringLiteral("0"))
            return false;
        QByteArray bytes;
        if (platform::readWholeFile(path, bytes) != platform::ReadStatus::Ok)
            return false;
        stream = platform::scramble(std::move(bytes));
        return true;
    }
    if (mode == 2) {
        // The caller's stream itself is replaced, so it holds the scrambled bytes even when the
        // write fails.
        stream = platform::scramble(std::move(stream));
        return platform::writeFileAtomic(path, stream);
    }
    return false;
}

bool readScrambled(const QString& path, QByteArray& plain)
{
    switch (storedFileState(path)) {
    case StoredFileState::Absent:
        return false;
    case StoredFileState::Unreadable: {
        QByteArray ignored;
        QString reason;
        // The re-read only obtains the system's reason. If it succeeds or gives no reason, a fixed
        // reason text is used.
        if (platform::readWholeFile(path, ignored, &reason) == platform::ReadStatus::Ok || reason.isEmpty())
            reason = platform::fileErrorText(platform::FileAction::Read, path, QStringLiteral("不是可读的文件"));
        throw FileError(reason);
    }
    case StoredFileState::Present:
        break;
    }
    QByteArray bytes;
    QString error;
    // A file that vanished since the state check counts as nothing stored, not as an error.
    switch (platform::readWholeFile(path, bytes, &error)) {
    case platform::ReadStatus::Ok:
        break;
    case platform::ReadStatus::Missing:
        return false;
    case platform::ReadStatus::Unreadable:
        throw FileError(error);
    }
    if (bytes.isEmpty())
        return false;
    plain = platform::scramble(std::move(bytes));
    return true;
}

void writeScrambled(const QString& path, const QByteArray& plain, platform::Durability durability)
{
    QString error;
    if (!platform::writeFileAtomic(path, platform::scramble(plain), &error, durability))
        throw FileError(error);
}

} // namespace storage
