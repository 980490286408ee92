/*
 * Formats the pending text files read by the merge worker, and writes them through a ".tmp"
 * sibling that is renamed over the target.
 */
#include "storage/PendingTextFile.h"

#include "platform/core/AtomicFile.h"
#include "storage/RecordField.h"
#include "storage/StorageError.h"

namespace storage {

QByteArray PendingTextFile::createdContent(const QString& text)
{
    QByteArray out("\xEF\xBB\xBF");
    // Example: "a\r\nb\n" gives EF BB BF, "a\r\n", "b\r\n". Each line ends in CR LF, whatever
    // break it had before.
    for (const QString& line : splitLines(text))
        out += line.toUtf8() + "\r\n";
    return out;
}

QString PendingTextFile::tempPath(const QString& path) { return path + QStringLiteral(".tmp"); }

void PendingTextFile::write(const QString& path, const QByteArray& bytes, platform::Durability durability)
{
    QString error;
    if (!platform::writeFileAtomicVia(path, tempPath(path), bytes, &error, durability))
        throw FileError(error);
}

} // namespace storage
