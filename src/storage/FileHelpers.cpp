/*
 * Helpers on files and folders for sizes, deletes, listings and system folders. Sizes go through
 * lowSize, which keeps only the low 32 bits and turns a size that cannot be read into 0. ListFiles
 * lets GUI events run only when it is called on the application's thread. storedFileState sorts a
 * path into absent, present or unreadable from its type, its size and a test open.
 */
#include "storage/FileHelpers.h"

#include "platform/core/FileErrorText.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/Text.h"
#include "storage/StorageError.h"
#include "storage/StoragePaths.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>

namespace storage {

namespace {

constexpr quint32 kSizeFailure = 0xFFFFFFFFu;

quint32 lowSize(const QString& path)
{
    const auto size = platform::fileSize(path);
    if (!size)
        return 0;
    // A file of 4 GiB plus 10 bytes gives 10; a low half of all ones gives 0, as does a size that
    // cannot be read.
    const quint32 low = quint32(quint64(*size) & 0xFFFFFFFFu);
    return low == kSizeFailure ? 0 : low;
}

QString withSlash(QString folder)
{
    // An empty folder stays empty instead of becoming "/".
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // False when no application object exists, so no events are pumped then.
    return app && QThread::currentThread() == app->thread();
}

} // namespace

QString FileSizeText(int mode, const QString& path)
{
    const quint32 size = lowSize(path);
    if (mode == 1)
        return FormatSize(double(size));
    return QString::number(size);
}

QString FormatSize(double bytes)
{
    QLocale locale;
    // Without group separators, 1023 shows as "1023B" rather than with a thousands mark.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes == 0 || bytes == double(kSizeFailure))
        return QStringLiteral("0B");
    if (bytes < 1024)
        return locale.toString(bytes, 'f', 0) + QStringLiteral("B");
    // 1536 gives "1.50KB"; 1048576 already falls to MB as "1.00MB".
    if (bytes < 1048576)
        return locale.toString(bytes / 1024, 'f', 2) + QStringLiteral("KB");
    return locale.toString(bytes / 1024 / 1024, 'f', 2) + QStringLiteral("MB");
}

bool DeleteFileForced(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symlink reports not existing but is still passed on for deletion.
    if (!info.exists() && !info.isSymLink())
        return true;
    return platform::deleteFileForced(path);
}

void DeleteLibraryFiles(const QString& libraryId)
{
    // The tree file goes first; a failure there throws before the text archive is tried.
    for (const QString& path : {libraryTreePath(libraryId), textArchivePath(libraryId)}) {
        // Reset so a failure that sets no error code is seen as 0 and reported as EISDIR.
        errno = 0;
        if (!DeleteFileForced(path)) // errno stays 0 for a folder in the file's place
            throw FileError(platform::fileErrorText(platform::FileAction::Remove, path, errno ? errno : EISDIR));
    }
}

void ListFiles(const QString& folder, QStringList& list, const QString& mask, int sort)
{
    list.clear();
    // Decided once before the loop rather than per entry.
    const bool pump = onGuiThread();
    QDirIterator it(withSlash(folder), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (pump)
            QCoreApplication::processEvents();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile())
            continue;
        const QString name = info.fileName();
        if (platform::maskMatches(mask, name))
            list.append(folder + name);
    }
    // Any sort value other than 1 leaves the iterator's order.
    if (sort == 1) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(list.begin(), list.end(),
                  [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    }
}

QString GetFolderPath(int code)
{
    auto shellFolder = [](QStandardPaths::StandardLocation where) {
        const QString p = QStandardPaths::writableLocation(where);
        // "0" instead of an empty path when the platform gives no such location.
        return p.isEmpty() ? QStringLiteral("0") : p;
    };
    switch (code) {
    case 1:
        return withSlash(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    case 2:
    case 3:
        return QStringLiteral("/usr/bin");
    case 11:
        return QString();
    case 21:
        return shellFolder(QStandardPaths::GenericCacheLocation);
    case 22: {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return config.isEmpty() ? QStringLiteral("0") : config + QStringLiteral("/autostart");
    }
    default:
        if (code > 10)
            return shellFolder(QStandardPaths::DesktopLocation);
        return QString();
    }
}

StoredFileState storedFileState(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symlink does not exist but is something there, so it counts as unreadable.
    if (!info.exists())
        return info.isSymLink() ? StoredFileState::Unreadable : StoredFileState::Absent;
    if (!info.isFile())
        return StoredFileState::Unreadable;
    const auto size = platform::fileSize(path);
    if (!size)
        return StoredFileState::Unreadable;
    // A zero-length file counts as nothing stored.
    if (*size == 0)
        return StoredFileState::Absent;
    QFile probe(path);
    // The open only tests readability; the file is closed again when probe goes out of scope.
    if (!probe.open(QIODevice::ReadOnly))
        return StoredFileState::Unreadable;
    return StoredFileState::Present;
}

} // namespace storage
