/*
 * Every switch applies only when the effective uid is 0, and the ordinary user is nobody, with
 * 65534 as uid and gid if the lookup fails. lchown hands over symbolic links themselves rather
 * than what they point to.
 */
#include "support/OrdinaryUser.h"

#include <QDirIterator>
#include <QFile>
#include <QThreadPool>

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qytest {

namespace {

uid_t ordinaryUid()
{
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_uid : 65534;
}

gid_t ordinaryGid()
{
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_gid : 65534;
}

bool handOver(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), ordinaryUid(), ordinaryGid()) == 0;
}

} // namespace

bool handToOrdinaryUser(const QString& folder)
{
    if (::geteuid() != 0)
        return true;
    bool handed = handOver(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        handed = handOver(it.next()) && handed;
    return handed;
}

AsOrdinaryUser::AsOrdinaryUser()
    : m_root(::geteuid() == 0)
{
    if (!m_root)
        return;
    ::setfsgid(ordinaryGid());
    ::setfsuid(ordinaryUid());
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    if (!m_root)
        return;
    QThreadPool::globalInstance()->waitForDone(); // its threads leave the pool
    ::setfsuid(0);
    ::setfsgid(0);
}

bool makeUnreadableToTheProgram(const QString& file)
{
    const QByteArray native = QFile::encodeName(file);
    if (::geteuid() == 0)
        return ::chown(native.constData(), 0, 0) == 0 && ::chmod(native.constData(), 0600) == 0;
    return ::chmod(native.constData(), 0) == 0;
}

} // namespace qytest
