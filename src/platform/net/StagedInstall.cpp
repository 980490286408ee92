#include "StagedInstall.h"

#include "PackageError.h"
#include "PackageMemberName.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Kind = PackageError::Kind;

const QString kJournalName = QStringLiteral("journal");
const QString kMarkerName = QStringLiteral("committed");
// The folders a commit makes, made empty inside the staging folder first so the journal can name them:
// "journal.folder-<n>".
const QString kFolderPrefix = QStringLiteral("journal.folder-");
// A journal set aside, as refused packages are: the staging folder renamed, its reason beside it.
const QString kRejectedSuffix = QStringLiteral(".rejected");
const QString kReasonSuffix = QStringLiteral(".txt");
// Version 1 recorded no identities: what it names cannot be told from a user's files.
const QByteArray kJournalHeadV1 = QByteArrayLiteral("OrvaneSoftUp commit 1");
const QByteArray kJournalHead = QByteArrayLiteral("OrvaneSoftUp commit 2");
constexpr qint64 kMaxJournalBytes = qint64(16) << 20;

[[noreturn]] void writeFailed(const QString& what)
{
    throw PackageError(Kind::WriteFailed, what);
}

[[noreturn]] void failedOn(const QString& what, const QString& path, int err)
{
    writeFailed(what.arg(path, systemReason(err)));
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool lstatPath(const QString& path, struct stat& st) { return ::lstat(native(path).constData(), &st) == 0; }

bool pathExists(const QString& path)
{
    struct stat st;
    return lstatPath(path, st);
}

bool isRealDirectory(const QString& path)
{
    struct stat st;
    return ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0, or the errno of the failed rename.
int renamePath(const QString& from, const QString& to)
{
    return std::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

int unlinkPath(const QString& path)
{
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// The SHA-256 of a regular file, not followed through a link; empty when it cannot be read.
QByteArray fileHash(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QFile f;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&f) ? hash.result() : QByteArray();
}

// Which file a path held: the file replaced (device, inode, size, modification) is the same file when
// kept under a second name.
struct FileId {
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;

    static std::optional<FileId> of(const QString& path)
    {
        struct stat st;
        if (!lstatPath(path, st) || !S_ISREG(st.st_mode))
            return std::nullopt;
        return FileId{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                      qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    bool operator==(const FileId&) const = default;
};

// What a commit does, as its journal records it.
struct Journal {
    struct Folder {
        QString path;
        int mode = 0755;  // only for a folder that must be made in place (not written to the journal)
        quint64 dev = 0; // the folder made for it, inside the staging folder until it moves into place
        quint64 ino = 0;
    };
    struct File {
        QString path;
        std::optional<FileId> old; // the file in its place when the commit began
        qint64 size = 0;           // the new file
        QByteArray sha256;
    };
    QString base;
    QString staging;
    QString id;
    bool fromDisk = false;  // read back by recover(): nothing it names is taken on trust
    QList<Folder> folders;  // that the commit makes, in creation order
    QList<File> files;      // in the order they move into place
    struct Removal {
        QString path; // absolute
        FileId id;
    };
    QList<Removal> removals; // files that go once the install is in, each only while it is the file named
    QStringList leftAlone;  // what recover() found not to be the install's, or beyond its reach

    QString target(const QString& rel) const { return base + u'/' + rel; }
    QString staged(const QString& rel) const { return staging + u'/' + rel; }
    QString fresh(const QString& rel) const { return target(rel) + QStringLiteral(".new-") + id; }
    QString kept(const QString& rel) const { return target(rel) + QStringLiteral(".old-") + id; }
    QString prepared(qsizetype folder) const { return staging + u'/' + kFolderPrefix + QString::number(folder); }
    QString journalFile() const { return staging + u'/' + kJournalName; }
    QString markerFile() const { return staging + u'/' + kMarkerName; }
    QStringList targets() const
    {
        QStringList out;
        for (const File& f : files)
            out.append(target(f.path));
        return out;
    }

    // Whether recovery may act on rel: every folder above it a real folder, no link. A folder that is
    // missing (one the commit had still to move into place) holds nothing to act on: false, and nothing
    // is left alone for it.
    bool reachable(const QString& rel)
    {
        if (!fromDisk)
            return true;
        QString path = base;
        const QStringList parts = rel.split(u'/');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            path += u'/' + parts[i];
            struct stat st;
            if (!lstatPath(path, st)) {
                if (errno != ENOENT)
                    leftAlone.append(target(rel));
                return false;
            }
            if (!S_ISDIR(st.st_mode)) {
                leftAlone.append(target(rel));
                return false;
            }
        }
        return true;
    }
    // The new file, by size and hash.
    static bool isNew(const File& f, const QString& path)
    {
        const auto id = FileId::of(path);
        return id && id->size == f.size && fileHash(path) == f.sha256;
    }
    bool isFolder(const Folder& f, const QString& path) const
    {
        struct stat st;
        return lstatPath(path, st) && S_ISDIR(st.st_mode) && quint64(st.st_dev) == f.dev && quint64(st.st_ino) == f.ino;
    }

    QByteArray text() const
    {
        QByteArray out = kJournalHead + '\n';
        for (const Folder& f : folders)
            out += "folder " + QByteArray::number(f.dev) + ':' + QByteArray::number(f.ino) + ' ' + f.path.toUtf8() + '\n';
        for (const File& f : files) {
            const QByteArray old = !f.old ? QByteArray("-")
                                          : QByteArray::number(f.old->dev) + ':' + QByteArray::number(f.old->ino) + ':'
                                                + QByteArray::number(f.old->size) + ':' + QByteArray::number(f.old->mtimeNs);
            out += "file " + old + ' ' + QByteArray::number(f.size) + ':' + f.sha256.toHex() + ' ' + f.path.toUtf8() + '\n';
        }
        for (const Removal& r : removals)
            out += "remove " + QByteArray::number(r.id.dev) + ':' + QByteArray::number(r.id.ino) + ':'
                   + QByteArray::number(r.id.size) + ':' + QByteArray::number(r.id.mtimeNs) + ' ' + r.path.toUtf8().toHex()
                   + '\n';
        return out;
    }

    // Empty, or why the text is no journal this build can act on.
    QString parse(const QByteArray& bytes)
    {
        const QList<QByteArray> lines = bytes.split('\n');
        if (!lines.isEmpty() && lines.first() == kJournalHeadV1)
            return QStringLiteral("记录来自旧版本，无法核对其中的文件");
        if (lines.isEmpty() || lines.first() != kJournalHead)
            return QStringLiteral("记录的格式不对");
        static const QRegularExpression folderLine(QStringLiteral("^folder (\\d{1,20}):(\\d{1,20}) (.+)$"));
        static const QRegularExpression fileLine(
            QStringLiteral("^file (-|(\\d{1,20}):(\\d{1,20}):(\\d{1,18}):(-?\\d{1,19})) (\\d{1,18}):([0-9a-f]{64}) (.+)$"));
        static const QRegularExpression removeLine(
            QStringLiteral("^remove (\\d{1,20}):(\\d{1,20}):(\\d{1,18}):(-?\\d{1,19}) ((?:[0-9a-f]{2})+)$"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines[i]);
            if (line.isEmpty())
                continue;
            const auto bad = [&] { return QStringLiteral("第 %1 行不对").arg(i + 1); };
            if (const QRegularExpressionMatch r = removeLine.match(line); r.hasMatch()) {
                const QString path = QString::fromUtf8(QByteArray::fromHex(r.captured(5).toLatin1()));
                if (!QDir::isAbsolutePath(path))
                    return bad();
                removals.append({path, FileId{r.captured(1).toULongLong(), r.captured(2).toULongLong(),
                                              r.captured(3).toLongLong(), r.captured(4).toLongLong()}});
                continue;
            }
            QRegularExpressionMatch m = folderLine.match(line);
            const bool folder = m.hasMatch();
            if (!folder)
                m = fileLine.match(line);
            if (!m.hasMatch())
                return bad();
            QString why;
            const auto name = checkMemberName(m.captured(m.lastCapturedIndex()).toUtf8(), &why);
            if (!name || name->directory)
                return bad() + QStringLiteral("：") + (why.isEmpty() ? QStringLiteral("不是文件名") : why);
            if (folder) {
                folders.append({name->path, 0755, m.captured(1).toULongLong(), m.captured(2).toULongLong()});
                continue;
            }
            File f{name->path, std::nullopt, m.captured(6).toLongLong(), QByteArray::fromHex(m.captured(7).toLatin1())};
            if (m.captured(1) != u"-")
                f.old = FileId{m.captured(2).toULongLong(), m.captured(3).toULongLong(), m.captured(4).toLongLong(),
                               m.captured(5).toLongLong()};
            files.append(f);
        }
        return {};
    }
};

void writeSmallFile(const QString& path, const QByteArray& bytes)
{
    errno = 0;
    if (!writeFileAtomic(path, bytes))
        failedOn(QStringLiteral("无法写入“%1”：%2。"), path, errno ? errno : EIO);
}

// Syncs the folders of these paths that exist (a commit cut short may not have made them all).
bool syncExistingFoldersOf(const QStringList& paths)
{
    QStringList present;
    for (const QString& path : paths) {
        if (isRealDirectory(QFileInfo(path).absolutePath()))
            present.append(path);
    }
    return syncFoldersOf(present);
}

void syncTargetFolders(const Journal& j)
{
    errno = 0;
    if (!syncFoldersOf(j.targets()))
        failedOn(QStringLiteral("无法写入“%1”：%2。"), j.base, errno ? errno : EIO);
}

// Moves the folders the journal names into place (all of them at the first run). Across file systems
// (below a folder of the install linked elsewhere) a folder is made in place; only this run knows it.
// recover() makes none: the commit marker comes after every folder is in place. False when one is not
// (left alone).
bool makeFolders(Journal& j)
{
    for (qsizetype i = 0; i < j.folders.size(); ++i) {
        Journal::Folder& f = j.folders[i];
        const QString path = j.target(f.path);
        if (j.fromDisk) {
            if (j.reachable(f.path) && j.isFolder(f, path))
                continue;
            j.leftAlone.append(path);
            return false;
        }
        if (isRealDirectory(path))
            continue;
        if (pathExists(path))
            failedOn(QStringLiteral("无法建立文件夹“%1”：%2。"), path, EEXIST);
        const int err = renamePath(j.prepared(i), path);
        if (err == 0)
            continue;
        if (err != EXDEV)
            failedOn(QStringLiteral("无法建立文件夹“%1”：%2。"), path, err);
        struct stat st;
        if (::mkdir(native(path).constData(), 0700) != 0 || !lstatPath(path, st))
            failedOn(QStringLiteral("无法建立文件夹“%1”：%2。"), path, errno);
        ::chmod(native(path).constData(), mode_t(f.mode));
        f.dev = quint64(st.st_dev);
        f.ino = quint64(st.st_ino);
    }
    return true;
}

// Moves a staged file beside its target. A rename within one file system is enough; across file systems
// (a folder of the install linked elsewhere) the file is copied beside the target and synced.
void bringBeside(const QString& staged, const QString& beside)
{
    const int err = renamePath(staged, beside);
    if (err == 0)
        return;
    if (err == EXDEV && QFile::copy(staged, beside)) {
        QFile::setPermissions(beside, QFile::permissions(staged));
        if (syncFiles({beside}))
            return;
        const int syncErr = errno;
        unlinkPath(beside);
        failedOn(QStringLiteral("无法写入“%1”：%2。"), beside, syncErr ? syncErr : EIO);
    }
    failedOn(QStringLiteral("无法写入“%1”：%2。"), beside, err);
}

// Keeps the file at target under a second name: a hard link where the file system has them (the target
// stays in place), else a rename.
int keepAside(const QString& target, const QString& kept)
{
    if (::link(native(target).constData(), native(kept).constData()) == 0)
        return 0;
    return renamePath(target, kept);
}

// Whether the file kept beside a target is the one the commit replaced (this run made it, or its identity
// is the one recorded).
bool isKept(const Journal& j, const Journal::File& f, const QString& kept)
{
    return f.old && (!j.fromDisk || FileId::of(kept) == f.old);
}

// Step 4 of a commit, also when a crash cut it short: each file whose new version still waits beside its
// target moves into place, its predecessor kept first. Throws PackageError(WriteFailed). False, having
// moved nothing more, when recover() finds a file that is not the install's (left alone).
bool rollForward(Journal& j)
{
    if (!makeFolders(j))
        return false;
    for (const Journal::File& f : std::as_const(j.files)) {
        const QString target = j.target(f.path);
        const QString fresh = j.fresh(f.path);
        const QString kept = j.kept(f.path);
        if (!pathExists(fresh))
            continue; // already in place
        if (isRealDirectory(target))
            writeFailed(QStringLiteral("无法以文件替换文件夹“%1”。").arg(target));
        if (j.fromDisk) {
            // The new file, and in its place the file it replaces or none, else it is not the install's.
            const bool keptThere = pathExists(kept);
            const auto now = FileId::of(target);
            const bool placeAsPlanned = keptThere ? isKept(j, f, kept) && (!pathExists(target) || now == f.old)
                                                  : (f.old ? now == f.old : !pathExists(target));
            if (!j.reachable(f.path) || !Journal::isNew(f, fresh) || !placeAsPlanned) {
                j.leftAlone.append(target);
                return false;
            }
        }
        if (pathExists(target) && !pathExists(kept)) {
            if (const int err = keepAside(target, kept))
                failedOn(QStringLiteral("无法替换“%1”：%2。"), target, err);
        }
        if (const int err = renamePath(fresh, target))
            failedOn(QStringLiteral("无法替换“%1”：%2。"), target, err);
    }
    syncTargetFolders(j);
    return true;
}

// Puts back what a commit that did not finish changed: every kept file into its place, every new file
// removed, the folders it made removed. Also after a crash at any point. Only files and folders that are
// the install's are touched: the kept file by its identity, the new file by its size and hash (and, in its
// place, only once its staged copy has left the staging folder). False when a step failed.
bool undo(Journal& j)
{
    bool ok = true;
    for (auto it = j.files.crbegin(); it != j.files.crend(); ++it) {
        const Journal::File& f = *it;
        if (!j.reachable(f.path))
            continue;
        const QString target = j.target(f.path);
        const QString fresh = j.fresh(f.path);
        const QString kept = j.kept(f.path);
        if (pathExists(kept)) {
            // In the place: nothing, the same file (a second name), or the new file.
            const bool mayReplace = !j.fromDisk
                                    || (isKept(j, f, kept)
                                        && (!pathExists(target) || FileId::of(target) == f.old || Journal::isNew(f, target)));
            if (mayReplace) {
                // A kept file that is a second name of the target stays after the rename: it goes then.
                ok = renamePath(kept, target) == 0 && unlinkPath(kept) == 0 && ok;
            } else {
                j.leftAlone.append(kept);
            }
        } else if (!f.old && !pathExists(fresh) && !(j.fromDisk && pathExists(j.staged(f.path))) && pathExists(target)) {
            // The new file had moved into an empty place, unless another file is there now.
            if (Journal::isNew(f, target))
                ok = unlinkPath(target) == 0 && ok;
            else
                j.leftAlone.append(target);
        }
        if (pathExists(fresh)) {
            if (Journal::isNew(f, fresh))
                ok = unlinkPath(fresh) == 0 && ok;
            else
                j.leftAlone.append(fresh);
        }
    }
    ok = syncExistingFoldersOf(j.targets()) && ok;
    for (qsizetype i = j.folders.size() - 1; i >= 0; --i) {
        const QString path = j.target(j.folders[i].path);
        if (!j.reachable(j.folders[i].path) || !pathExists(path))
            continue;
        if (j.isFolder(j.folders[i], path))
            ::rmdir(native(path).constData()); // stays when something else is in it
        else if (!pathExists(j.prepared(i)))
            j.leftAlone.append(path); // moved into place, yet another folder is there
    }
    return ok;
}

// Step 5: the kept files go, then the journal, then the marker, then the staging folder. A crash in between
// leaves a commit that recover() finishes again (with nothing left to move) or a staging folder without journal.
bool cleanUp(Journal& j)
{
    bool ok = true;
    for (const Journal::File& f : std::as_const(j.files)) {
        const QString kept = j.kept(f.path);
        if (!pathExists(kept) || !j.reachable(f.path))
            continue;
        if (isKept(j, f, kept))
            ok = unlinkPath(kept) == 0 && ok;
        else
            j.leftAlone.append(kept);
    }
    if (!ok)
        return false;
    // The files the install came from, before the journal that names them: a crash in between finds them
    // again. One that cannot be removed stays; it is not the install's.
    QStringList removed;
    for (const Journal::Removal& r : std::as_const(j.removals)) {
        if (FileId::of(r.path) == r.id && unlinkPath(r.path) == 0)
            removed.append(r.path);
    }
    syncFoldersOf(removed);
    if (unlinkPath(j.journalFile()) != 0)
        return false;
    syncFoldersOf({j.journalFile()});
    unlinkPath(j.markerFile());
    return QDir(j.staging).removeRecursively();
}

// A journal recover() cannot wholly act on: its staging folder renamed and its reason written beside it,
// so that later installs run. Returns the message that tells of it.
QString setAside(const QString& staging, const QString& reason)
{
    const QString aside = staging + kRejectedSuffix;
    if (pathExists(aside) && !QDir(aside).removeRecursively())
        writeFailed(QStringLiteral("无法删除“%1”。").arg(aside));
    if (const int err = renamePath(staging, aside))
        failedOn(QStringLiteral("无法移动“%1”：%2。"), staging, err);
    writeSmallFile(aside + kReasonSuffix, reason.toUtf8() + '\n');
    return QStringLiteral("上次中断的安装记录无法使用（%1），已另存为“%2”。").arg(reason, aside);
}

// Why recovery could not act on everything the journal names.
QString leftAloneReason(const Journal& j)
{
    QStringList paths = j.leftAlone;
    paths.removeDuplicates();
    return QStringLiteral("以下文件或文件夹不是那次安装放的，或在链接的文件夹中，未动：%1").arg(paths.join(QStringLiteral("、")));
}

// A staging folder's own part of its name, as the constructor makes it.
bool isStagingId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{6}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

StagedInstall::StagedInstall(const QString& baseDir) : m_base(QDir(baseDir).absolutePath())
{
    if (!isRealDirectory(m_base))
        writeFailed(QStringLiteral("文件夹“%1”不存在。").arg(m_base));
    errno = 0;
    QTemporaryDir staging(QDir(m_base).filePath(kStagingPrefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        writeFailed(QStringLiteral("无法写入“%1”：%2。").arg(m_base, errno ? systemReason(errno) : staging.errorString()));
    staging.setAutoRemove(false);
    m_staging = staging.path();
    m_id = QFileInfo(m_staging).fileName().mid(kStagingPrefix.size());
}

StagedInstall::~StagedInstall()
{
    if (!m_keepStaging)
        QDir(m_staging).removeRecursively();
}

QString StagedInstall::prepareFile(const QString& relativePath)
{
    const QString path = m_staging + u'/' + relativePath;
    if (!QDir().mkpath(QFileInfo(path).path()))
        writeFailed(QStringLiteral("无法写入“%1”。").arg(m_staging));
    return path;
}

void StagedInstall::addFile(const QString& relativePath, const QByteArray& sha256)
{
    const QString staged = m_staging + u'/' + relativePath;
    const QByteArray hash = sha256.isEmpty() ? fileHash(staged) : sha256;
    if (hash.isEmpty())
        writeFailed(QStringLiteral("无法读取“%1”。").arg(staged));
    m_entries.append({relativePath, false, 0, QFileInfo(staged).size(), hash});
}

void StagedInstall::addDirectory(const QString& relativePath, int mode)
{
    m_entries.append({relativePath, true, mode});
}

void StagedInstall::removeOnceInstalled(const QString& path)
{
    m_removals.append(QFileInfo(path).absoluteFilePath());
}

QStringList StagedInstall::files() const
{
    QStringList out;
    for (const Entry& e : m_entries) {
        if (!e.directory)
            out.append(e.path);
    }
    return out;
}

void StagedInstall::checkTargets() const
{
    const auto clash = [](const QString& what) {
        throw PackageError(Kind::UnsafeMember, QStringLiteral("升级包与已安装的文件夹不符：%1。").arg(what));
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
            if ((!last || e.directory) && !folder)
                clash(QStringLiteral("“%1”是文件，不是文件夹").arg(path));
            if (last && !e.directory && folder)
                clash(QStringLiteral("“%1”是文件夹，不是文件").arg(path));
        }
    }
}

void StagedInstall::commit()
{
    // The plan: which folders are missing, which files have a predecessor. Nothing outside the staging
    // folder has changed when it fails.
    Journal j;
    j.base = m_base;
    j.staging = m_staging;
    j.id = m_id;
    for (const QString& path : std::as_const(m_removals)) {
        if (const auto id = FileId::of(path))
            j.removals.append({path, *id});
    }
    QHash<QString, qsizetype> planned;
    const auto planFolders = [&](const QString& folder, int ownMode) {
        if (folder.isEmpty() || folder == u".")
            return;
        QString rel;
        const QStringList parts = folder.split(u'/');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            rel += (rel.isEmpty() ? QString() : QStringLiteral("/")) + parts[i];
            const int mode = i + 1 == parts.size() ? ownMode : 0;
            if (const auto at = planned.constFind(rel); at != planned.cend()) {
                if (mode != 0)
                    j.folders[*at].mode = mode;
                continue;
            }
            const QString path = j.target(rel);
            if (isRealDirectory(path))
                continue;
            if (pathExists(path))
                writeFailed(QStringLiteral("无法建立文件夹“%1”：%2。").arg(path, systemReason(EEXIST)));
            planned.insert(rel, j.folders.size());
            j.folders.append({rel, mode != 0 ? mode : 0755});
        }
    };
    for (const Entry& e : std::as_const(m_entries)) {
        if (e.directory) {
            planFolders(e.path, e.mode);
            continue;
        }
        planFolders(QFileInfo(e.path).path(), 0);
        const QString target = j.target(e.path);
        if (isRealDirectory(target))
            writeFailed(QStringLiteral("无法以文件替换文件夹“%1”。").arg(target));
        for (const QString& beside : {j.fresh(e.path), j.kept(e.path)}) {
            if (pathExists(beside))
                writeFailed(QStringLiteral("无法写入“%1”：%2。").arg(beside, systemReason(EEXIST)));
        }
        std::optional<FileId> old = FileId::of(target);
        if (!old && pathExists(target))
            writeFailed(QStringLiteral("“%1”不是普通文件。").arg(target));
        j.files.append({e.path, old, e.size, e.sha256});
    }
    // The new folders, made empty in the staging folder, so that the journal names them.
    for (qsizetype i = 0; i < j.folders.size(); ++i) {
        const QString prepared = j.prepared(i);
        struct stat st;
        if (::mkdir(native(prepared).constData(), 0700) != 0
            || ::chmod(native(prepared).constData(), mode_t(j.folders[i].mode & 0755)) != 0 || !lstatPath(prepared, st))
            failedOn(QStringLiteral("无法写入“%1”：%2。"), prepared, errno);
        j.folders[i].dev = quint64(st.st_dev);
        j.folders[i].ino = quint64(st.st_ino);
    }

    writeSmallFile(j.journalFile(), j.text());
    try {
        makeFolders(j);
        for (const Journal::File& f : std::as_const(j.files))
            bringBeside(j.staged(f.path), j.fresh(f.path));
        syncTargetFolders(j);
        writeSmallFile(j.markerFile(), {});
    } catch (const PackageError& e) {
        if (!undo(j)) {
            m_keepStaging = true;
            writeFailed(e.message() + QStringLiteral(" 已做的改动未能全部撤销，下次启动时再撤销。"));
        }
        throw;
    }
    try {
        rollForward(j);
    } catch (const PackageError& e) {
        // The marker goes first, so that a crash while the files are put back undoes rather than finishes.
        if (unlinkPath(j.markerFile()) != 0 || !syncFoldersOf({j.markerFile()}) || !undo(j)) {
            m_keepStaging = true;
            writeFailed(e.message() + QStringLiteral(" 已移动的文件未能全部放回，下次启动时再放回。"));
        }
        throw;
    }
    // Installed. What cannot be removed now is removed by the next start's recover().
    if (!cleanUp(j))
        m_keepStaging = true;
}

int StagedInstall::recover(const QString& baseDir, QStringList* notices)
{
    const QString base = QDir(baseDir).absolutePath();
    QStringList names = QDir(base).entryList({kStagingPrefix + u'*'},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    names.removeIf([](const QString& name) { return name.endsWith(kRejectedSuffix); });
    const auto tell = [&](const QString& notice) {
        if (notices)
            notices->append(notice);
    };
    for (const QString& name : std::as_const(names)) {
        const QString staging = base + u'/' + name;
        if (!pathExists(staging + u'/' + kJournalName)) {
            // Never committed (or already cleaned up but for the folder): nothing of it is outside.
            if (!QDir(staging).removeRecursively())
                writeFailed(QStringLiteral("无法删除“%1”。").arg(staging));
            continue;
        }
        Journal j;
        j.base = base;
        j.staging = staging;
        j.id = name.mid(kStagingPrefix.size());
        j.fromDisk = true;
        // A journal that cannot be read as this build writes them names nothing that may be touched.
        QString damage;
        struct stat st;
        if (!isStagingId(j.id))
            damage = QStringLiteral("文件夹名不对");
        else if (!lstatPath(j.journalFile(), st) || !S_ISREG(st.st_mode) || st.st_size > kMaxJournalBytes)
            damage = QStringLiteral("记录不是普通文件，或过大");
        if (damage.isEmpty()) {
            QByteArray bytes;
            QString error;
            if (readWholeFile(j.journalFile(), bytes, &error) != ReadStatus::Ok)
                writeFailed(QStringLiteral("上次中断的安装无法完成：无法读取“%1”：%2").arg(j.journalFile(), error));
            damage = j.parse(bytes);
        }
        if (!damage.isEmpty()) {
            tell(setAside(staging, damage));
            continue;
        }
        bool done = false;
        if (pathExists(j.markerFile())) {
            try {
                done = rollForward(j);
            } catch (const PackageError& e) {
                writeFailed(QStringLiteral("上次中断的安装无法完成：%1").arg(e.message()));
            }
            if (done && !cleanUp(j))
                writeFailed(QStringLiteral("上次中断的安装已完成，但无法删除“%1”。").arg(staging));
            if (done && !j.leftAlone.isEmpty())
                tell(QStringLiteral("上次中断的安装已完成。%1。").arg(leftAloneReason(j)));
        }
        if (done)
            continue;
        // Not committed, or what it would finish is not the install's: what is the install's is put back.
        if (!undo(j))
            writeFailed(QStringLiteral("上次中断的安装无法撤销：无法放回“%1”中的文件。").arg(base));
        if (!j.leftAlone.isEmpty()) {
            tell(setAside(staging, leftAloneReason(j)));
        } else if (!QDir(staging).removeRecursively()) {
            writeFailed(QStringLiteral("无法删除“%1”。").arg(staging));
        }
    }
    return int(names.size());
}

} // namespace platform
