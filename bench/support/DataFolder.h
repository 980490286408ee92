#pragma once
// A program folder of a benchmark's own: the built data copied in, and the program's paths pointed at it.
#include "platform/core/FileHelpers.h"
#include "storage/MainPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace bench {

inline bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

inline void useFolder(const QString& folder)
{
    platform::setProgramDir(folder);
    storage::initMainPaths(folder);
}

} // namespace bench
