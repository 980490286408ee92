/*
 * Opens signed, password-encrypted ZIP update packages held whole in memory and extracts their
 * members. open() reads the file and verifies its signature before libzip parses anything. It then
 * checks each member's name, kind, size, encryption and compression, rejects a name used as both
 * file and folder, and authenticates every file member with the password. After that,
 * readMember(), versionText() and extractMember() decrypt members from the same buffer.
 * extractAll() streams each member into a StagedInstall and registers it with its SHA-256,
 * deferring the version member to the end.
 */
#include "UpdatePackage.h"

#include "Ed25519.h"
#include "PackageMemberName.h"
#include "StagedInstall.h"
#include "platform/core/FileErrorText.h"
#include "platform/core/ZipErrorText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace platform {

namespace {

using Kind = PackageError::Kind;

// Bits of the low (DOS) byte of a member's external attributes: read-only and directory.
constexpr quint32 kDosReadOnly = 0x01;
constexpr quint32 kDosDirectory = 0x10;
// Read and copy buffer size, 256 KiB.
constexpr qint64 kChunk = 256 * 1024;

// Reads a whole file, but never one larger than limit. An oversized file is always reported as
// NotPackage, whatever kind the caller passed for a missing or unreadable file.
QByteArray readLimited(const QString& path, qint64 limit, Kind kind, const QString& what)
{
    QFile f(path);
    if (!f.exists())
        throw PackageError(kind, QStringLiteral("%1不存在：%2").arg(what, path));
    if (!f.open(QIODevice::ReadOnly))
        throw PackageError(kind, QStringLiteral("无法读取%1：%2").arg(what, f.errorString()));
    if (f.size() > limit)
        throw PackageError(Kind::NotPackage, QStringLiteral("%1过大：%2").arg(what, path));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw PackageError(kind, QStringLiteral("无法读取%1：%2").arg(what, f.errorString()));
    return bytes;
}

[[noreturn]] void wrongPassword()
{
    throw PackageError(Kind::WrongPassword, QStringLiteral("升级包的压缩包密码不对。"));
}

[[noreturn]] void damaged(const QString& member, const QString& why)
{
    throw PackageError(Kind::DamagedMember, QStringLiteral("升级包中的“%1”已损坏：%2。").arg(member, why));
}

[[noreturn]] void cannotWrite(const QString& target, int err)
{
    throw PackageError(Kind::WriteFailed, QStringLiteral("无法写入“%1”：%2。").arg(target, systemReason(err)));
}

// A wrong password and a missing password both count as refusal, so callers can tell a password
// problem from damaged data.
bool passwordRefused(zip_error_t* error)
{
    const int code = zip_error_code_zip(error);
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
}

// Writes all of data to fd; false with errno set when the file system refuses.
bool writeAll(int fd, const char* data, qint64 size)
{
    // Loops over partial writes and retries after a signal. A write that returns 0 is turned into
    // EIO so the caller always gets a meaningful errno.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The archive is opened read-only, so discarding it closes it without writing anything back.
struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Example: a Unix file with mode 0666 gives 0666, owner read is already set, and clearing group
// and other write gives 0644. A DOS read-only file with no Unix mode goes 0644 to 0444. A Unix
// folder with mode 0500 becomes 0700.
int modeFor(zip_uint8_t opsys, zip_uint32_t attributes, bool directory)
{
    int mode = directory ? 0755 : 0644;
    if (opsys == ZIP_OPSYS_UNIX && (attributes >> 16) != 0)
        mode = int((attributes >> 16) & 0777);
    if (attributes & kDosReadOnly)
        mode &= ~0222;
    mode |= directory ? 0700 : 0400; // the owner can always read what is installed (and enter folders)
    return mode & ~0022;             // only the owner may write what is installed
}

} // namespace

// bytes is the buffer the zip source reads directly. Because it is declared before zip, it is
// destroyed after the archive that reads it.
struct UpdatePackage::Impl {
    QByteArray bytes;
    QByteArray password;
    std::unique_ptr<zip_t, ZipClose> zip;
    QList<PackageMember> members;
};

UpdatePackage::UpdatePackage(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
UpdatePackage::UpdatePackage(UpdatePackage&&) noexcept = default;
UpdatePackage& UpdatePackage::operator=(UpdatePackage&&) noexcept = default;
UpdatePackage::~UpdatePackage() = default;

const QList<PackageMember>& UpdatePackage::members() const { return d->members; }

std::optional<PackageMember> UpdatePackage::releaseNotes() const
{
    for (const PackageMember& m : d->members) {
        if (!m.directory && m.path.compare(kReleaseNotes, Qt::CaseInsensitive) == 0)
            return m;
    }
    return std::nullopt;
}

UpdatePackage UpdatePackage::open(const QString& path, const QByteArray& publicKeyPem, const QByteArray& password,
                                  const QString& signaturePath)
{
    auto impl = std::make_unique<Impl>();
    impl->password = password;
    // Signature first: nothing of the archive is parsed before it proves to be the publisher's.
    const QString sigPath = signaturePath.isEmpty() ? path + kSignatureSuffix : signaturePath;
    impl->bytes = readLimited(path, kMaxPackageBytes, Kind::NotPackage, QStringLiteral("升级包"));
    // A detached signature larger than 4096 bytes is refused as not a package.
    const QByteArray signature = readLimited(sigPath, 4096, Kind::NoSignature, QStringLiteral("升级包的签名"));
    if (publicKeyPem.isEmpty())
        throw PackageError(Kind::NoSignature, QStringLiteral("没有用来检查升级包的公钥。"));
    QString why;
    if (!verifyEd25519(impl->bytes, signature, publicKeyPem, &why))
        throw PackageError(Kind::BadSignature, QStringLiteral("升级包的签名无效：%1。").arg(why));

    zip_error_t err;
    zip_error_init(&err);
    // Passing 0 as freep means libzip reads impl->bytes in place and never frees them.
    zip_source_t* src = zip_source_buffer_create(impl->bytes.constData(), zip_uint64_t(impl->bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        throw PackageError(Kind::NotPackage, QStringLiteral("无法打开升级包。"));
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    // On failure the error code is taken before the source is freed. The caller still owns the
    // source when zip_open_from_source fails, so it is freed here. ZIP_ER_EXISTS is reported as a
    // duplicate member; every other failure means the file is not a package.
    if (!z) {
        const bool duplicate = zip_error_code_zip(&err) == ZIP_ER_EXISTS;
        const QString msg = zipReason(&err);
        zip_source_free(src);
        zip_error_fini(&err);
        if (duplicate)
            throw PackageError(Kind::UnsafeMember, QStringLiteral("拒绝安装升级包：其中有重复的成员。"));
        throw PackageError(Kind::NotPackage, QStringLiteral("该文件不是升级包：%1。").arg(msg));
    }
    // From here the archive owns the source, and impl->zip closes both.
    zip_error_fini(&err);
    impl->zip.reset(z);

    const auto refuse = [](const QString& why) {
        throw PackageError(Kind::UnsafeMember, QStringLiteral("拒绝安装升级包：%1。").arg(why));
    };
    const zip_int64_t count = zip_get_num_entries(z, 0);
    QSet<QString> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The name comes as raw bytes, so checkMemberName sees exactly what the archive stores.
        const char* rawName = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!rawName)
            throw PackageError(Kind::NotPackage, QStringLiteral("升级包中有一个成员没有名称。"));
        QString reason;
        const auto name = checkMemberName(QByteArray(rawName), &reason);
        if (!name)
            refuse(reason);
        // Duplicates are found by memberNameKey, so two names that map to the same key collide
        // even if they are not identical.
        if (seen.contains(memberNameKey(name->path)))
            refuse(QStringLiteral("成员“%1”重复").arg(name->path));
        seen.insert(memberNameKey(name->path));

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attributes);
        // A member is a folder if its checked name says so or its DOS directory bit is set. Unix
        // type bits can also make it one.
        bool directory = name->directory || (attributes & kDosDirectory);
        // The high 16 bits hold a Unix st_mode only when the member was made on Unix. A type of 0
        // is taken as a regular file.
        if (opsys == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const quint32 type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                refuse(QStringLiteral("“%1”是链接").arg(name->path));
            if (type == S_IFDIR)
                directory = true;
            else if (type != 0 && type != S_IFREG)
                refuse(QStringLiteral("“%1”不是普通文件").arg(name->path));
        }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            throw PackageError(Kind::NotPackage, zipReason(z));
        // Folders must carry no data.
        if (directory && st.size != 0)
            refuse(QStringLiteral("文件夹“%1”含有数据").arg(name->path));
        if (!directory) {
            // Any file member not encrypted with AES-256 is refused, so no file can bypass the
            // password check.
            if (st.encryption_method != ZIP_EM_AES_256)
                throw PackageError(Kind::WrongPassword,
                                   QStringLiteral("成员“%1”没有用压缩包密码加密。").arg(name->path));
            if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE && st.comp_method != ZIP_CM_BZIP2)
                throw PackageError(Kind::NotPackage,
                                   QStringLiteral("成员“%1”的压缩方式未知。").arg(name->path));
        }
        PackageMember m;
        m.index = i;
        m.path = name->path;
        m.directory = directory;
        // The recorded uncompressed size is the exact length every later read enforces.
        m.size = directory ? 0 : qint64(st.size);
        m.mode = modeFor(opsys, attributes, directory);
        impl->members.append(m);
    }
    // A name that is a file in the package cannot also be a folder of another member.
    QSet<QString> fileKeys;
    for (const PackageMember& m : impl->members) {
        if (!m.directory)
            fileKeys.insert(memberNameKey(m.path));
    }
    for (const PackageMember& m : impl->members) {
        // Walks each slash of the path. For "a/b/c.txt" it checks "a" and then "a/b" against the
        // file names.
        for (qsizetype slash = m.path.indexOf(u'/'); slash > 0; slash = m.path.indexOf(u'/', slash + 1)) {
            if (fileKeys.contains(memberNameKey(m.path.left(slash))))
                refuse(QStringLiteral("“%1”在包中既是文件又是文件夹").arg(m.path.left(slash)));
        }
    }
    // The package is built here because authenticate() needs it. If a check below throws, its
    // destructor releases the archive.
    UpdatePackage package(std::move(impl));
    // One password opens every member: a member that refuses it while another takes it has a damaged salt
    // or password check.
    const PackageMember* refused = nullptr;
    bool accepted = false;
    for (const PackageMember& m : package.d->members) {
        if (m.directory)
            continue;
        if (package.authenticate(m))
            accepted = true;
        else if (!refused)
            refused = &m;
    }
    // Example: three file members where the second refuses the password and the others accept it.
    // That is damage reported for the second member. If all three refuse, the password is wrong. A
    // package with no file members passes.
    if (refused && accepted)
        damaged(refused->path, QStringLiteral("密码校验值不符"));
    if (refused)
        wrongPassword();
    return package;
}

bool UpdatePackage::authenticate(const PackageMember& member) const
{
    // The encrypted data read whole, still compressed: the decryption checks the password against the
    // member's verifier and, at the end, the data against its authentication code. Reading the member
    // uncompressed would stop where its compressed stream ends, before that code is looked at.
    zip_t* z = d->zip.get();
    std::unique_ptr<zip_file_t, ZipFileClose> in(
        zip_fopen_index_encrypted(z, zip_uint64_t(member.index), ZIP_FL_COMPRESSED, d->password.constData()));
    // Refusal when opening or while reading means the password failed. Any other failure throws as
    // damage to this member.
    if (!in) {
        if (passwordRefused(zip_get_error(z)))
            return false;
        damaged(member.path, zipReason(z));
    }
    QByteArray buf(kChunk, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buf.data(), zip_uint64_t(buf.size()));
        // Reaching the end without an error means the verifier and the authentication code both
        // matched.
        if (n == 0)
            return true;
        if (n < 0) {
            if (passwordRefused(zip_file_get_error(in.get())))
                return false;
            damaged(member.path, zipReason(in.get()));
        }
    }
}

QByteArray UpdatePackage::readMember(const PackageMember& member, qint64 limit) const
{
    // The limit is checked against the recorded size before anything is decrypted.
    if (member.directory || member.size > limit)
        damaged(member.path, QStringLiteral("过大"));
    zip_t* z = d->zip.get();
    std::unique_ptr<zip_file_t, ZipFileClose> in(
        zip_fopen_index_encrypted(z, zip_uint64_t(member.index), 0, d->password.constData()));
    if (!in)
        damaged(member.path, zipReason(z));
    // One spare byte lets a stream longer than recorded show up. Example: with size 10, an
    // eleventh byte makes done 11 and the member is reported damaged. Once done reaches 10, the
    // next read asks for one byte and must get 0.
    QByteArray bytes(member.size + 1, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (n < 0)
            damaged(member.path, zipReason(in.get()));
        if (n == 0)
            break;
        done += n;
        if (done > member.size)
            damaged(member.path, QStringLiteral("比压缩包所记的大"));
    }
    // A stream that ends early is reported as incomplete.
    if (done != member.size)
        damaged(member.path, QStringLiteral("不完整"));
    bytes.truncate(done);
    return bytes;
}

std::optional<QString> UpdatePackage::versionText() const
{
    for (const PackageMember& m : d->members) {
        // The version member is found by name key first, so a different letter case is caught and
        // reported rather than silently skipped.
        if (m.directory || memberNameKey(m.path) != memberNameKey(kVersionMember))
            continue;
        // Only the exact name is the version: another letter case installs as another file, which the
        // folder's record would not follow.
        if (m.path != kVersionMember)
            throw PackageError(Kind::WrongVersion, QStringLiteral("升级包的版本文件名“%1”与“%2”大小写不同。")
                                                       .arg(m.path, kVersionMember));
        const QByteArray bytes = readMember(m, kMaxVersionBytes);
        QString text = QString::fromUtf8(bytes);
        // Keeps the text up to the first CR or LF. Example: "1.2.3\r\n" becomes "1.2.3" before
        // trimming.
        const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (end >= 0)
            text.truncate(end);
        return text.trimmed();
    }
    return std::nullopt;
}

void UpdatePackage::extractMember(const PackageMember& member, const QString& target,
                                  const ExtractProgress& progress, QByteArray* sha256) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    zip_t* z = d->zip.get();
    std::unique_ptr<zip_file_t, ZipFileClose> in(
        zip_fopen_index_encrypted(z, zip_uint64_t(member.index), 0, d->password.constData()));
    if (!in) {
        if (passwordRefused(zip_get_error(z)))
            wrongPassword();
        damaged(member.path, zipReason(z));
    }
    const QByteArray nativeTarget = QFile::encodeName(target);
    int fd;
    // O_NOFOLLOW refuses a link at the target's last component, and O_TRUNC empties an existing
    // file. The file stays owner-only until all data is written and the member's mode is applied.
    do
        fd = ::open(nativeTarget.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        cannotWrite(target, errno);
    // Every way out before the file is whole removes it; a failed close counts as a failed write.
    const auto abandon = [&](bool open) {
        const int err = errno;
        if (open)
            ::close(fd);
        ::unlink(nativeTarget.constData());
        errno = err;
    };
    QByteArray buf(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    if (progress)
        progress(member.path, 0);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buf.data(), zip_uint64_t(buf.size()));
        if (n < 0) {
            abandon(true);
            if (passwordRefused(zip_file_get_error(in.get())))
                wrongPassword();
            damaged(member.path, zipReason(in.get()));
        }
        if (n == 0)
            break;
        done += n;
        // The size check comes before the write, so bytes beyond the recorded size never reach the
        // file.
        if (done > member.size) {
            abandon(true);
            damaged(member.path, QStringLiteral("比压缩包所记的大"));
        }
        if (!writeAll(fd, buf.constData(), n)) {
            abandon(true);
            cannotWrite(target, errno);
        }
        // Only bytes that were written are hashed, so sha256 describes the file as it is on disk.
        hash.addData(QByteArrayView(buf.constData(), n));
        if (progress)
            progress(member.path, member.size > 0 ? int(done * 100 / member.size) : 100);
    }
    if (done != member.size) {
        abandon(true);
        damaged(member.path, QStringLiteral("不完整"));
    }
    // The mode is applied and the data synced before close, so a file reported complete is durable
    // with its final mode.
    if (::fchmod(fd, mode_t(member.mode)) != 0 || ::fsync(fd) != 0) {
        abandon(true);
        cannotWrite(target, errno);
    }
    if (::close(fd) != 0) {
        abandon(false);
        cannotWrite(target, errno);
    }
    if (progress)
        progress(member.path, 100);
    // The hash is handed out only once the file is closed and whole.
    if (sha256)
        *sha256 = hash.result();
}

void UpdatePackage::extractAll(StagedInstall& staging, const ExtractProgress& progress,
                               const std::function<bool(const PackageMember&)>& skip) const
{
    // The version member goes last, so that the folder records a version only once all its files are in.
    std::optional<PackageMember> version;
    const auto add = [&](const PackageMember& m) {
        if (m.directory) {
            staging.addDirectory(m.path, m.mode);
            return;
        }
        QByteArray sha256;
        extractMember(m, staging.prepareFile(m.path), progress, &sha256);
        staging.addFile(m.path, sha256);
    };
    // Members other than the version go in archive order, which is the order StagedInstall moves
    // files into place.
    for (const PackageMember& m : d->members) {
        if (skip && skip(m))
            continue;
        // Only the exact name is deferred.
        if (!m.directory && m.path == kVersionMember)
            version = m;
        else
            add(m);
    }
    if (version)
        add(*version);
}

} // namespace platform
