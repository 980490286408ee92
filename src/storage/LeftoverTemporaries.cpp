/*
 * Deletes temporary files that a write left behind in the folders the program writes below its
 * program folder. A file is removed when the atomic writer recognises its name, or when the name
 * is two 18-digit ids joined by "-" and ended by ".BUN.tmp" in any case. Deleted files are
 * counted, and files that could not be deleted are listed by path.
 */
#include "storage/LeftoverTemporaries.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileHelpers.h"
#include "storage/MainPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace storage {

namespace {

bool isPendingTemp(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{18}-[0-9]{18}\\.BUN\\.tmp$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

QStringList writtenFolders()
{
    // Relative to the program folder, each ending in "/" so that root + folder + name forms a
    // path.
    return {QStringLiteral("QYSystem/KuData/"), QStringLiteral("QYSystem/KuData/BuData/"),
            QStringLiteral("QYSystem/Language/"), QStringLiteral("QYSystem/Skinlist/"),
            QStringLiteral("QYSystem/Skinlist/User/"),
            // The updater's settings, beside its program file in the program folder.
            QStringLiteral("Language/VeskSystem/")};
}

LeftoverRemoval removeLeftoverTemporaries(const QString& programDir)
{
    // An empty argument means the program folder from mainPaths.
    QString root = programDir.isEmpty() ? mainPaths().programDir : programDir;
    if (!root.endsWith(u'/'))
        root += u'/';
    LeftoverRemoval result;
    for (const QString& folder : writtenFolders()) {
        const QDir dir(root + folder);
        // A folder that does not exist gives an empty list and is passed over.
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString name = entry.fileName();
            if (!platform::isAtomicTempName(name) && !isPendingTemp(name))
                continue;
            // Symlinks and anything that is not a regular file are left alone, even with a
            // matching name.
            if (entry.isSymLink() || !entry.isFile())
                continue;
            if (platform::deleteFileForced(entry.filePath()))
                ++result.removed;
            else
                result.failed.append(entry.filePath());
        }
    }
    return result;
}

} // namespace storage
