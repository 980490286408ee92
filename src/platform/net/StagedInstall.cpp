#include "StagedInstall.h"

#include "PackageError.h"
#include "PackageMemberName.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using Kind = PackageError::Kind;

const QString kJournalName = QStringLiteral("journal");
const QString kMarkerName = QStringLiteral("committed");
const QByteArray kJournalHead = QByteArrayLiteral("OrvaneSoftUp commit 1");

[[noreturn]] void writeFailed(const QString& what)
{
    throw PackageError(Kind::WriteFailed, what);
}

[[noreturn]] void failedOn(const QString& what, const QString& path, int err)
{
    writeFailed(what.arg(path, systemReason(err)));
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool pathExists(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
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

// What a commit does, as its journal records it.
struct Journal {
    struct Folder {
        QString path;
        int mode = 0; // given to the new folder; 0 keeps the default
    };
    struct File {
        QString path;
        bool replaces = false; // a file was in its place when the commit began
    };
    QString base;
    QString staging;
    QString id;
    QList<Folder> folders; // that the commit makes, in creation order
    QList<File> files;     // in the order they move into place

    QString target(const QString& rel) const { return base + u'/' + rel; }
    QString fresh(const QString& rel) const { return target(rel) + QStringLiteral(".new-") + id; }
    QString kept(const QString& rel) const { return target(rel) + QStringLiteral(".old-") + id; }
    QString journalFile() const { return staging + u'/' + kJournalName; }
    QString markerFile() const { return staging + u'/' + kMarkerName; }
    QStringList targets() const
    {
        QStringList out;
        for (const File& f : files)
            out.append(target(f.path));
        return out;
    }

    QByteArray text() const
    {
        QByteArray out = kJournalHead + '\n';
        for (const Folder& f : folders)
            out += "folder " + QByteArray::number(f.mode, 8) + ' ' + f.path.toUtf8() + '\n';
        for (const File& f : files)
            out += QByteArray("file ") + (f.replaces ? '1' : '0') + ' ' + f.path.toUtf8() + '\n';
        return out;
    }

    // False when the text is no journal of this kind (or names a path outside the folder).
    bool parse(const QByteArray& bytes)
    {
        const QList<QByteArray> lines = bytes.split('\n');
        if (lines.isEmpty() || lines.first() != kJournalHead)
            return false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            if (line.isEmpty())
                continue;
            const qsizetype a = line.indexOf(' ');
            const qsizetype b = a < 0 ? -1 : line.indexOf(' ', a + 1);
            if (b < 0)
                return false;
            const QByteArray kind = line.left(a);
            const QByteArray field = line.mid(a + 1, b - a - 1);
            const auto name = checkMemberName(line.mid(b + 1));
            if (!name || name->directory)
                return false;
            bool ok = false;
            if (kind == "folder") {
                const int mode = field.toInt(&ok, 8);
                if (!ok || mode < 0 || mode > 07777)
                    return false;
                folders.append({name->path, mode});
            } else if (kind == "file" && (field == "0" || field == "1")) {
                files.append({name->path, field == "1"});
            } else {
                return false;
            }
        }
        return true;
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

// Makes the folders the journal names that are missing (all of them at the first run, none after).
void makeFolders(const Journal& j)
{
    for (const Journal::Folder& f : j.folders) {
        const QString path = j.target(f.path);
        if (isRealDirectory(path))
            continue;
        if (::mkdir(native(path).constData(), 0755) != 0)
            failedOn(QStringLiteral("无法建立文件夹“%1”：%2。"), path, errno);
        if (f.mode != 0)
            ::chmod(native(path).constData(), mode_t(f.mode));
    }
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

// Step 4 of a commit, also when a crash cut it short: each file whose new version still waits beside its
// target moves into place, its predecessor kept first. Throws PackageError(WriteFailed).
void rollForward(const Journal& j)
{
    makeFolders(j);
    for (const Journal::File& f : j.files) {
        const QString target = j.target(f.path);
        const QString fresh = j.fresh(f.path);
        const QString kept = j.kept(f.path);
        if (!pathExists(fresh))
            continue; // already in place
        if (isRealDirectory(target))
            writeFailed(QStringLiteral("无法以文件替换文件夹“%1”。").arg(target));
        if (pathExists(target) && !pathExists(kept)) {
            if (const int err = keepAside(target, kept))
                failedOn(QStringLiteral("无法替换“%1”：%2。"), target, err);
        }
        if (const int err = renamePath(fresh, target))
            failedOn(QStringLiteral("无法替换“%1”：%2。"), target, err);
    }
    syncTargetFolders(j);
}

// Puts back what a commit that did not finish changed: every kept file into its place, every new file
// removed, the folders it made removed. Also after a crash at any point. False when a step failed.
bool undo(const Journal& j)
{
    bool ok = true;
    for (auto it = j.files.crbegin(); it != j.files.crend(); ++it) {
        const QString target = j.target(it->path);
        const QString fresh = j.fresh(it->path);
        const QString kept = j.kept(it->path);
        if (pathExists(kept)) {
            // A kept file that is a second name of the target stays after the rename: it goes then.
            ok = renamePath(kept, target) == 0 && unlinkPath(kept) == 0 && ok;
        } else if (!it->replaces && !pathExists(fresh) && pathExists(target)) {
            ok = unlinkPath(target) == 0 && ok; // the new file had moved into an empty place
        }
        ok = unlinkPath(fresh) == 0 && ok;
    }
    ok = syncExistingFoldersOf(j.targets()) && ok;
    for (auto it = j.folders.crbegin(); it != j.folders.crend(); ++it)
        ::rmdir(native(j.target(it->path)).constData()); // stays when something else is in it
    return ok;
}

// Step 5: the kept files go, then the journal, then the marker, then the staging folder. A crash in between
// leaves a commit that recover() finishes again (with nothing left to move) or a staging folder without journal.
bool cleanUp(const Journal& j)
{
    bool ok = true;
    for (const Journal::File& f : j.files)
        ok = unlinkPath(j.kept(f.path)) == 0 && ok;
    if (!ok)
        return false;
    if (unlinkPath(j.journalFile()) != 0)
        return false;
    syncFoldersOf({j.journalFile()});
    unlinkPath(j.markerFile());
    return QDir(j.staging).removeRecursively();
}

Journal readJournal(const QString& base, const QString& staging, const QString& id)
{
    Journal j;
    j.base = base;
    j.staging = staging;
    j.id = id;
    QByteArray bytes;
    if (readWholeFile(j.journalFile(), bytes) != ReadStatus::Ok || !j.parse(bytes))
        writeFailed(QStringLiteral("上次中断的安装无法完成：无法读取“%1”。").arg(j.journalFile()));
    return j;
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

void StagedInstall::addFile(const QString& relativePath)
{
    m_entries.append({relativePath, false, 0});
}

void StagedInstall::addDirectory(const QString& relativePath, int mode)
{
    m_entries.append({relativePath, true, mode});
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
            j.folders.append({rel, mode});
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
        j.files.append({e.path, pathExists(target)});
    }

    writeSmallFile(j.journalFile(), j.text());
    try {
        makeFolders(j);
        for (const Journal::File& f : std::as_const(j.files))
            bringBeside(m_staging + u'/' + f.path, j.fresh(f.path));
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

int StagedInstall::recover(const QString& baseDir)
{
    const QString base = QDir(baseDir).absolutePath();
    const QStringList names = QDir(base).entryList({kStagingPrefix + u'*'},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString staging = base + u'/' + name;
        if (!pathExists(staging + u'/' + kJournalName)) {
            // Never committed (or already cleaned up but for the folder): nothing of it is outside.
            if (!QDir(staging).removeRecursively())
                writeFailed(QStringLiteral("无法删除“%1”。").arg(staging));
            continue;
        }
        const Journal j = readJournal(base, staging, name.mid(kStagingPrefix.size()));
        if (pathExists(j.markerFile())) {
            try {
                rollForward(j);
            } catch (const PackageError& e) {
                writeFailed(QStringLiteral("上次中断的安装无法完成：%1").arg(e.message()));
            }
            if (!cleanUp(j))
                writeFailed(QStringLiteral("上次中断的安装已完成，但无法删除“%1”。").arg(staging));
        } else {
            if (!undo(j))
                writeFailed(QStringLiteral("上次中断的安装无法撤销：无法放回“%1”中的文件。").arg(base));
            if (!QDir(staging).removeRecursively())
                writeFailed(QStringLiteral("无法删除“%1”。").arg(staging));
        }
    }
    return int(names.size());
}

} // namespace platform
