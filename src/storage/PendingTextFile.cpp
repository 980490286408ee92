#include "storage/PendingTextFile.h"

#include "platform/core/FileHelpers.h"
#include "storage/RecordField.h"
#include "storage/StorageError.h"

#include <QFile>

#include <unistd.h>

namespace storage {

QByteArray PendingTextFile::createdContent(const QString& text)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& line : splitLines(text))
        out += line.toUtf8() + "\r\n";
    return out;
}

QString PendingTextFile::tempPath(const QString& path) { return path + QStringLiteral(".tmp"); }

void PendingTextFile::write(const QString& path, const QByteArray& bytes, platform::Durability durability)
{
    const QString temp = tempPath(path);
    QFile file(temp);
    auto fail = [&](const QString& why) {
        file.close();
        QFile::remove(temp);
        throw FileError(QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()
        || (durability == platform::Durability::Synced && ::fsync(file.handle()) != 0))
        fail(file.errorString());
    file.close();
    QString error;
    if (!platform::moveReplace(temp, path, &error))
        fail(error);
}

} // namespace storage
