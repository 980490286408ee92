#include "UpdatePackage.h"

#include "Ed25519.h"
#include "PackageMemberName.h"
#include "StagedInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace platform {

namespace {

using Kind = PackageError::Kind;

constexpr quint32 kDosReadOnly = 0x01;
constexpr quint32 kDosDirectory = 0x10;
constexpr qint64 kChunk = 256 * 1024;

QByteArray readLimited(const QString& path, qint64 limit, Kind kind, const QString& what)
{
    QFile f(path);
    if (!f.exists())
        throw PackageError(kind, QStringLiteral("%1 is missing: %2").arg(what, path));
    if (!f.open(QIODevice::ReadOnly))
        throw PackageError(kind, QStringLiteral("%1 cannot be read: %2").arg(what, f.errorString()));
    if (f.size() > limit)
        throw PackageError(Kind::NotPackage, QStringLiteral("%1 is too large: %2").arg(what, path));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw PackageError(kind, QStringLiteral("%1 cannot be read: %2").arg(what, f.errorString()));
    return bytes;
}

struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString zipMessage(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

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
    impl->bytes = readLimited(path, kMaxPackageBytes, Kind::NotPackage, QStringLiteral("The package"));
    const QByteArray signature = readLimited(sigPath, 4096, Kind::NoSignature, QStringLiteral("The package signature"));
    if (publicKeyPem.isEmpty())
        throw PackageError(Kind::NoSignature, QStringLiteral("No public key to check the package with."));
    QString why;
    if (!verifyEd25519(impl->bytes, signature, publicKeyPem, &why))
        throw PackageError(Kind::BadSignature, QStringLiteral("The package signature is not valid: %1.").arg(why));

    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(impl->bytes.constData(), zip_uint64_t(impl->bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        throw PackageError(Kind::NotPackage, QStringLiteral("The package cannot be opened."));
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        const bool duplicate = zip_error_code_zip(&err) == ZIP_ER_EXISTS;
        const QString msg = QString::fromUtf8(zip_error_strerror(&err));
        zip_source_free(src);
        zip_error_fini(&err);
        if (duplicate)
            throw PackageError(Kind::UnsafeMember, QStringLiteral("The package is refused: it holds a member twice."));
        throw PackageError(Kind::NotPackage, QStringLiteral("The file is not an update package: %1.").arg(msg));
    }
    zip_error_fini(&err);
    impl->zip.reset(z);

    const zip_int64_t count = zip_get_num_entries(z, 0);
    QSet<QString> seen;
    qint64 firstEncrypted = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!rawName)
            throw PackageError(Kind::NotPackage, QStringLiteral("A member of the package has no name."));
        QString reason;
        const auto name = checkMemberName(QByteArray(rawName), &reason);
        if (!name)
            throw PackageError(Kind::UnsafeMember, QStringLiteral("The package is refused: %1.").arg(reason));
        if (seen.contains(memberNameKey(name->path)))
            throw PackageError(Kind::UnsafeMember,
                               QStringLiteral("The package is refused: duplicate member \"%1\".").arg(name->path));
        seen.insert(memberNameKey(name->path));

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attributes);
        bool directory = name->directory || (attributes & kDosDirectory);
        if (opsys == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const quint32 type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                throw PackageError(Kind::UnsafeMember,
                                   QStringLiteral("The package is refused: \"%1\" is a link.").arg(name->path));
            if (type == S_IFDIR)
                directory = true;
            else if (type != 0 && type != S_IFREG)
                throw PackageError(Kind::UnsafeMember,
                                   QStringLiteral("The package is refused: \"%1\" is no plain file.").arg(name->path));
        }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            throw PackageError(Kind::NotPackage, zipMessage(z));
        if (directory && st.size != 0)
            throw PackageError(Kind::UnsafeMember,
                               QStringLiteral("The package is refused: folder \"%1\" holds data.").arg(name->path));
        if (!directory) {
            if (st.encryption_method != ZIP_EM_AES_256)
                throw PackageError(Kind::WrongPassword,
                                   QStringLiteral("The member \"%1\" is not protected by the archive password.")
                                       .arg(name->path));
            if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE && st.comp_method != ZIP_CM_BZIP2)
                throw PackageError(Kind::NotPackage,
                                   QStringLiteral("The member \"%1\" uses an unknown compression.").arg(name->path));
            if (firstEncrypted < 0)
                firstEncrypted = i;
        }
        PackageMember m;
        m.index = i;
        m.path = name->path;
        m.directory = directory;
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
        for (qsizetype slash = m.path.indexOf(u'/'); slash > 0; slash = m.path.indexOf(u'/', slash + 1)) {
            if (fileKeys.contains(memberNameKey(m.path.left(slash))))
                throw PackageError(Kind::UnsafeMember,
                                   QStringLiteral("The package is refused: \"%1\" is a file and a folder in it.")
                                       .arg(m.path.left(slash)));
        }
    }
    // Opening a member checks the password against the member's verifier.
    if (firstEncrypted >= 0) {
        std::unique_ptr<zip_file_t, ZipFileClose> f(
            zip_fopen_index_encrypted(z, zip_uint64_t(firstEncrypted), 0, password.constData()));
        if (!f) {
            const int code = zip_error_code_zip(zip_get_error(z));
            if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
                throw PackageError(Kind::WrongPassword, QStringLiteral("The archive password is wrong for this package."));
            throw PackageError(Kind::DamagedMember, zipMessage(z));
        }
    }
    return UpdatePackage(std::move(impl));
}

QByteArray UpdatePackage::readMember(const PackageMember& member, qint64 limit) const
{
    if (member.directory || member.size > limit)
        throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is too large.").arg(member.path));
    zip_t* z = d->zip.get();
    std::unique_ptr<zip_file_t, ZipFileClose> in(
        zip_fopen_index_encrypted(z, zip_uint64_t(member.index), 0, d->password.constData()));
    if (!in)
        throw PackageError(Kind::DamagedMember,
                           QStringLiteral("The member \"%1\" cannot be read: %2.").arg(member.path, zipMessage(z)));
    QByteArray bytes(member.size + 1, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (n < 0)
            throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is damaged: %2.")
                                                        .arg(member.path, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (n == 0)
            break;
        done += n;
        if (done > member.size)
            throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is larger than it says.").arg(member.path));
    }
    if (done != member.size)
        throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is incomplete.").arg(member.path));
    bytes.truncate(done);
    return bytes;
}

std::optional<QString> UpdatePackage::versionText() const
{
    for (const PackageMember& m : d->members) {
        if (m.directory || memberNameKey(m.path) != memberNameKey(kVersionMember))
            continue;
        const QByteArray bytes = readMember(m, kMaxVersionBytes);
        QString text = QString::fromUtf8(bytes);
        const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (end >= 0)
            text.truncate(end);
        return text.trimmed();
    }
    return std::nullopt;
}

void UpdatePackage::extractMember(const PackageMember& member, const QString& target,
                                  const ExtractProgress& progress) const
{
    zip_t* z = d->zip.get();
    std::unique_ptr<zip_file_t, ZipFileClose> in(
        zip_fopen_index_encrypted(z, zip_uint64_t(member.index), 0, d->password.constData()));
    if (!in) {
        const int code = zip_error_code_zip(zip_get_error(z));
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            throw PackageError(Kind::WrongPassword, QStringLiteral("The archive password is wrong for this package."));
        throw PackageError(Kind::DamagedMember,
                           QStringLiteral("The member \"%1\" cannot be read: %2.").arg(member.path, zipMessage(z)));
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PackageError(Kind::WriteFailed, QStringLiteral("Cannot write \"%1\": %2.").arg(target, out.errorString()));
    QByteArray buf(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    if (progress)
        progress(member.path, 0);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buf.data(), zip_uint64_t(buf.size()));
        if (n < 0) {
            const QString msg = QString::fromUtf8(zip_file_strerror(in.get()));
            out.close();
            out.remove();
            if (zip_error_code_zip(zip_file_get_error(in.get())) == ZIP_ER_WRONGPASSWD)
                throw PackageError(Kind::WrongPassword, QStringLiteral("The archive password is wrong for this package."));
            throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is damaged: %2.").arg(member.path, msg));
        }
        if (n == 0)
            break;
        done += n;
        if (done > member.size) {
            out.close();
            out.remove();
            throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is larger than it says.").arg(member.path));
        }
        if (out.write(buf.constData(), n) != n) {
            const QString msg = out.errorString();
            out.close();
            out.remove();
            throw PackageError(Kind::WriteFailed, QStringLiteral("Cannot write \"%1\": %2.").arg(target, msg));
        }
        if (progress)
            progress(member.path, member.size > 0 ? int(done * 100 / member.size) : 100);
    }
    if (done != member.size) {
        out.close();
        out.remove();
        throw PackageError(Kind::DamagedMember, QStringLiteral("The member \"%1\" is incomplete.").arg(member.path));
    }
    const bool synced = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!synced || ::chmod(QFile::encodeName(target).constData(), mode_t(member.mode)) != 0) {
        out.remove();
        throw PackageError(Kind::WriteFailed, QStringLiteral("Cannot write \"%1\".").arg(target));
    }
    if (progress)
        progress(member.path, 100);
}

void UpdatePackage::extractAll(StagedInstall& staging, const ExtractProgress& progress,
                               const std::function<bool(const PackageMember&)>& skip) const
{
    for (const PackageMember& m : d->members) {
        if (skip && skip(m))
            continue;
        if (m.directory) {
            staging.addDirectory(m.path, m.mode);
            continue;
        }
        extractMember(m, staging.prepareFile(m.path), progress);
        staging.addFile(m.path);
    }
}

} // namespace platform
