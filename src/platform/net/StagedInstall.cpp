#include "StagedInstall.h"

#include "PackageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace platform {

namespace {

using Kind = PackageError::Kind;

[[noreturn]] void writeFailed(const QString& what)
{
    throw PackageError(Kind::WriteFailed, what);
}

bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool pathExists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isRealDirectory(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name beside target that nothing uses yet.
QString asideName(const QString& target, const char* tag)
{
    for (;;) {
        const QString name = target + QStringLiteral(".%1-%2").arg(QLatin1String(tag),
                                                                   QUuid::createUuid().toString(QUuid::Id128).left(8));
        if (!pathExists(name))
            return name;
    }
}

// Moves a staged file to target's folder under a temporary name. A rename within one file system is enough;
// across file systems (a folder of the install linked elsewhere) the file is copied beside the target.
QString bringBeside(const QString& staged, const QString& target)
{
    const QString beside = asideName(target, "new");
    if (renamePath(staged, beside))
        return beside;
    if (errno == EXDEV && QFile::copy(staged, beside)) {
        QFile::setPermissions(beside, QFile::permissions(staged));
        QFile f(beside);
        if (f.open(QIODevice::ReadWrite) && f.flush())
            return beside;
        QFile::remove(beside);
    }
    return {};
}

} // namespace

StagedInstall::StagedInstall(const QString& baseDir) : m_base(QDir(baseDir).absolutePath())
{
    if (!isRealDirectory(m_base))
        writeFailed(QStringLiteral("The folder \"%1\" does not exist.").arg(m_base));
    m_staging = std::make_unique<QTemporaryDir>(QDir(m_base).filePath(QStringLiteral(".OrvaneSoftUp-staging-XXXXXX")));
    if (!m_staging->isValid())
        writeFailed(QStringLiteral("Cannot write into \"%1\": %2.").arg(m_base, m_staging->errorString()));
}

StagedInstall::~StagedInstall() = default;

QString StagedInstall::prepareFile(const QString& relativePath)
{
    const QString path = m_staging->filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).path()))
        writeFailed(QStringLiteral("Cannot write into \"%1\".").arg(m_staging->path()));
    return path;
}

void StagedInstall::addFile(const QString& relativePath)
{
    m_entries.append({relativePath, false, 0});
}

void StagedInstall::addDirectory(const QString& relativePath, int mode)
{
    m_entries.append({relativePath, true, mode});
}

void StagedInstall::makeTargetFolders(const QString& relativeFolder)
{
    if (relativeFolder.isEmpty() || relativeFolder == u".")
        return;
    QString path = m_base;
    for (const QString& part : relativeFolder.split(u'/')) {
        path += u'/' + part;
        if (isRealDirectory(path))
            continue;
        if (pathExists(path) || !QDir().mkdir(path))
            writeFailed(QStringLiteral("Cannot make the folder \"%1\".").arg(path));
        m_createdFolders.append(path);
    }
}

void StagedInstall::checkTargets() const
{
    const auto clash = [](const QString& what) {
        throw PackageError(Kind::UnsafeMember, QStringLiteral("The package does not fit the installed folder: %1.").arg(what));
    };
    for (const Entry& e : m_entries) {
        QString path = m_base;
        const QStringList parts = e.path.split(u'/');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += u'/' + parts[i];
            const bool last = i + 1 == parts.size();
            if (!pathExists(path))
                break;
            const bool folder = isRealDirectory(path);
            if (!last && !folder)
                clash(QStringLiteral("\"%1\" is a file, not a folder").arg(path));
            if (last && e.directory && !folder)
                clash(QStringLiteral("\"%1\" is a file, not a folder").arg(path));
            if (last && !e.directory && folder)
                clash(QStringLiteral("\"%1\" is a folder, not a file").arg(path));
        }
    }
}

void StagedInstall::commit()
{
    try {
        for (const Entry& e : m_entries) {
            if (e.directory) {
                const qsizetype before = m_createdFolders.size();
                makeTargetFolders(e.path);
                if (m_createdFolders.size() > before) // the member's own folder is new: give it its mode
                    ::chmod(QFile::encodeName(m_createdFolders.last()).constData(), mode_t(e.mode));
                continue;
            }
            const QString target = m_base + u'/' + e.path;
            makeTargetFolders(QFileInfo(e.path).path());
            if (isRealDirectory(target))
                writeFailed(QStringLiteral("Cannot replace the folder \"%1\" with a file.").arg(target));
            const QString beside = bringBeside(m_staging->filePath(e.path), target);
            if (beside.isEmpty())
                writeFailed(QStringLiteral("Cannot write \"%1\".").arg(target));
            Done done{target, {}};
            if (pathExists(target)) {
                done.backup = asideName(target, "old");
                if (!renamePath(target, done.backup)) {
                    QFile::remove(beside);
                    writeFailed(QStringLiteral("Cannot replace \"%1\".").arg(target));
                }
            }
            if (!renamePath(beside, target)) {
                if (!done.backup.isEmpty())
                    renamePath(done.backup, target);
                QFile::remove(beside);
                writeFailed(QStringLiteral("Cannot replace \"%1\".").arg(target));
            }
            m_done.append(done);
        }
    } catch (const PackageError&) {
        rollback();
        throw;
    }
    // Every file is in place: the replaced ones can go.
    for (const Done& d : std::as_const(m_done)) {
        if (!d.backup.isEmpty())
            QFile::remove(d.backup);
    }
    m_done.clear();
    m_createdFolders.clear();
}

void StagedInstall::rollback()
{
    for (auto it = m_done.crbegin(); it != m_done.crend(); ++it) {
        QFile::remove(it->target);
        if (!it->backup.isEmpty())
            renamePath(it->backup, it->target);
    }
    m_done.clear();
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it);
    m_createdFolders.clear();
}

} // namespace platform
