/*
 * Builds a ZIP update package with libzip and signs the finished file. writePackage adds each
 * member as a folder entry or as a file entry read from a file or from a buffer. It then sets each
 * file entry's compression and optional AES-256 encryption, and each entry's Unix mode. libzip
 * writes the archive only at zip_close, and any failure discards the archive. signPackageFile
 * signs the bytes on disk, so it runs after writePackage.
 */
#include "PackageWriter.h"

#include "Ed25519.h"
#include "UpdatePackage.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

namespace platform {

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Deflate falls out of the switch to the ZIP_CM_DEFLATE default.
zip_int32_t methodOf(PackageCompression c)
{
    switch (c) {
    case PackageCompression::Store: return ZIP_CM_STORE;
    case PackageCompression::Bzip2: return ZIP_CM_BZIP2;
    case PackageCompression::Deflate: break;
    }
    return ZIP_CM_DEFLATE;
}

} // namespace

bool writePackage(const QString& path, const QList<PackageSource>& members, const QByteArray& password,
                  PackageCompression compression, QString* error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t err;
        // zip_open gives only an error code, and there is no archive to ask, so the code is turned
        // into text through a zip_error_t.
        zip_error_init_with_code(&err, code);
        const QString msg = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, msg));
    }
    auto abandon = [&](const QString& why) {
        // The archive's error text is read before zip_discard frees z.
        const QString msg = why + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return fail(error, msg);
    };
    for (const PackageSource& m : members) {
        const QByteArray name = m.name.toUtf8();
        // A member counts as a folder only if its name ends with '/' and it has neither a source
        // file nor data; "a/" with data is added as a file.
        const bool directory = m.name.endsWith(u'/') && m.sourceFile.isEmpty() && m.data.isEmpty();
        zip_int64_t index = -1;
        if (directory) {
            index = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* src = nullptr;
            if (!m.sourceFile.isEmpty())
                src = zip_source_file(z, QFile::encodeName(m.sourceFile).constData(), 0, -1);
            else
                src = zip_source_buffer(z, m.data.constData(), zip_uint64_t(m.data.size()), 0);
            if (!src)
                return abandon(QStringLiteral("cannot read %1").arg(m.name));
            index = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // A source that zip_file_add refused still belongs to the caller, so it is freed
                // here.
                zip_source_free(src);
                return abandon(QStringLiteral("cannot add %1").arg(m.name));
            }
            const zip_int32_t method = methodOf(compression);
            // Deflate uses level 1, the fastest; the other methods get flags 0.
            if (zip_set_file_compression(z, zip_uint64_t(index), method, method == ZIP_CM_DEFLATE ? 1 : 0) != 0)
                return abandon(QStringLiteral("cannot compress %1").arg(m.name));
            if (m.encrypt
                && zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, password.constData()) != 0)
                return abandon(QStringLiteral("cannot encrypt %1").arg(m.name));
        }
        if (index < 0)
            return abandon(QStringLiteral("cannot add %1").arg(m.name));
        // A folder with the default regular-file mode 0100644 becomes S_IFDIR|0755 (040755); any
        // other mode is kept.
        const quint32 mode = directory && (m.unixMode & S_IFMT) == S_IFREG ? (S_IFDIR | 0755) : m.unixMode;
        // The Unix mode goes in the high 16 bits: 0100644 becomes 0x81A40000.
        if (zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16) != 0)
            return abandon(QStringLiteral("cannot set the attributes of %1").arg(m.name));
    }
    if (zip_close(z) != 0)
        return abandon(QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool signPackageFile(const QString& path, const QByteArray& privatePem, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString why;
    const QByteArray sig = signEd25519(bytes, privatePem, &why);
    if (sig.isEmpty())
        return fail(error, why);
    // QSaveFile replaces an existing "<path>.sig" only when commit succeeds.
    QSaveFile out(path + UpdatePackage::kSignatureSuffix);
    if (!out.open(QIODevice::WriteOnly) || out.write(sig) != sig.size() || !out.commit())
        return fail(error, QStringLiteral("cannot write the signature: %1").arg(out.errorString()));
    return true;
}

} // namespace platform
