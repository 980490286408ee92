/*
 * Builds signed update packages for tests and edits package files in place. makePackage writes
 * through the platform package writer and then signs the result. Tests that change bytes
 * afterwards with patchBytes or writeAll call resign so the signature matches again. The two
 * publisher keys are generated on first use and kept in function-local statics, so every package
 * made in one test program shares the same keys.
 */
#include "PackageFixture.h"

#include "platform/net/UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qytest {

const platform::Ed25519KeyPair& testPublisherKey()
{
    // Generated on the first call; later calls return the same pair.
    static const platform::Ed25519KeyPair key = platform::generateEd25519KeyPair();
    return key;
}

const platform::Ed25519KeyPair& otherPublisherKey()
{
    static const platform::Ed25519KeyPair key = platform::generateEd25519KeyPair();
    return key;
}

platform::PackageSource packageFile(const QString& name, const QByteArray& data, quint32 mode)
{
    platform::PackageSource s;
    s.name = name;
    s.data = data;
    s.unixMode = mode;
    return s;
}

platform::PackageSource versionMember(const QString& version)
{
    return packageFile(platform::UpdatePackage::kVersionMember, version.toUtf8() + "\n");
}

bool makePackage(const QString& path, const QList<platform::PackageSource>& members, const QByteArray& password,
                 platform::PackageCompression compression, const QByteArray& signWith)
{
    QString error;
    // Creates the package's parent folder first; mkpath also succeeds when it already exists.
    QDir().mkpath(QFileInfo(path).path());
    if (!platform::writePackage(path, members, password, compression, &error)) {
        ADD_FAILURE() << "writePackage: " << error.toStdString();
        return false;
    }
    // An empty signWith skips signing, so this call writes no signature file.
    if (!signWith.isEmpty() && !platform::signPackageFile(path, signWith, &error)) {
        ADD_FAILURE() << "signPackageFile: " << error.toStdString();
        return false;
    }
    return true;
}

bool resign(const QString& path, const QByteArray& privatePem)
{
    QString error;
    const bool ok = platform::signPackageFile(path, privatePem, &error);
    if (!ok)
        ADD_FAILURE() << "signPackageFile: " << error.toStdString();
    return ok;
}

QPair<qint64, qint64> memberDataSpan(const QByteArray& package, const QByteArray& name)
{
    // Little-endian readers over the raw bytes, as ZIP headers store numbers; u32 over bytes 01 00
    // 02 00 gives 1 | 2<<16 = 131073.
    const auto u16 = [&](qint64 at) { return qint64(quint8(package[at])) | qint64(quint8(package[at + 1])) << 8; };
    const auto u32 = [&](qint64 at) { return u16(at) | u16(at + 2) << 16; };
    // Visits each local header signature in turn; a header needs 30 fixed bytes, so a match too
    // close to the end stops the scan.
    for (qint64 at = package.indexOf("PK\x03\x04"); at >= 0 && at + 30 <= package.size();
         at = package.indexOf("PK\x03\x04", at + 4)) {
        // Offset 26 holds the name length, 28 the extra-field length and 18 the stored size; a
        // header at 100 with a 10-byte name and no extra field has its data at 140.
        const qint64 nameLength = u16(at + 26);
        if (package.mid(at + 30, nameLength) == name)
            return {at + 30 + nameLength + u16(at + 28), u32(at + 18)};
    }
    return {-1, 0};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool patchBytes(const QString& path, const QByteArray& from, const QByteArray& to)
{
    // Equal lengths keep every other offset in the file unchanged.
    if (from.size() != to.size())
        return false;
    QByteArray bytes = readAll(path);
    // Returns false when from is absent, so a patch that matched nothing is reported instead of
    // silently rewriting the file.
    if (!bytes.contains(from))
        return false;
    bytes.replace(from, to);
    return writeAll(path, bytes);
}

} // namespace qytest
