/*
 * Builds a test's program folder. The data and program locations come from QY_TEST_DATA and
 * QY_BIN_DIR when set, and otherwise from the build's defaults. The constructor copies the shipped
 * QYSystem tree into the temporary folder, and installPrograms copies the built executables beside
 * it with their own permissions.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qytest {

QString shippedDataDir()
{
    const QString env = qEnvironmentVariable("QY_TEST_DATA");
    return env.isEmpty() ? QStringLiteral(QY_DEFAULT_DATA_DIR) : env;
}

QString builtProgramsDir()
{
    const QString env = qEnvironmentVariable("QY_BIN_DIR");
    return env.isEmpty() ? QStringLiteral(QY_DEFAULT_BIN_DIR) : env;
}

bool copyTree(const QString& from, const QString& to)
{
    QDir src(from);
    if (!src.exists())
        return false;
    QDir().mkpath(to);
    // Hidden lets dot files be copied too, and Subdirectories walks the whole tree.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString target = to + "/" + src.relativeFilePath(fi.filePath());
        if (fi.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else {
            // The parent folder is made before each file is copied, so the order of the walk does
            // not matter.
            QDir().mkpath(QFileInfo(target).path());
            // QFile::copy will not overwrite an existing file, so any earlier copy is removed
            // first.
            QFile::remove(target);
            if (!QFile::copy(fi.filePath(), target))
                return false;
            // Adding owner write lets the copied files be changed or replaced later, even when the
            // shipped ones are read-only.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        }
    }
    return true;
}

ProgramFolder::ProgramFolder(bool withData)
{
    if (withData)
        copyTree(shippedDataDir() + "/QYSystem", path() + "/QYSystem");
}

QString ProgramFolder::path() const { return m_dir.path(); }

QString ProgramFolder::file(const QString& relative) const { return m_dir.path() + "/" + relative; }

bool ProgramFolder::installPrograms(bool withUpdater) const
{
    bool ok = true;
    QStringList names{"quillory"};
    if (withUpdater)
        names << "OrvaneSoftUp";
    for (const QString& name : names) {
        const QString src = builtProgramsDir() + "/" + name;
        const QString dst = file(name);
        QFile::remove(dst);
        // The copy stands before && ok, so it still runs after an earlier failure; ok then stays
        // false once any program is missing.
        ok = QFile::copy(src, dst) && ok;
        // The copy gets the built program's permissions, execute bits included.
        QFile::setPermissions(dst, QFile::permissions(src));
    }
    return ok;
}

} // namespace qytest
