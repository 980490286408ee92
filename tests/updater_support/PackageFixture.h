#pragma once
// Update packages for tests, signed with a throwaway publisher key made once per test program.
#include "platform/net/Ed25519.h"
#include "platform/net/PackageWriter.h"

#include <QList>
#include <QPair>
#include <QString>

namespace qytest {

const platform::Ed25519KeyPair& testPublisherKey();
const platform::Ed25519KeyPair& otherPublisherKey(); // a second key, for "signed by someone else"

platform::PackageSource packageFile(const QString& name, const QByteArray& data, quint32 mode = 0100644);
// The member that names a package's version.
platform::PackageSource versionMember(const QString& version);

// Writes the package and, when signWith is not empty, its "<path>.sig". False (with a gtest failure) on error.
bool makePackage(const QString& path, const QList<platform::PackageSource>& members, const QByteArray& password,
                 platform::PackageCompression compression = platform::PackageCompression::Deflate,
                 const QByteArray& signWith = testPublisherKey().privatePem);

// Re-signs a file that a test changed after it was written.
bool resign(const QString& path, const QByteArray& privatePem = testPublisherKey().privatePem);

// Replaces every occurrence of from by to (same length) in a file: used to make duplicate member names,
// which the writer refuses to make.
bool patchBytes(const QString& path, const QByteArray& from, const QByteArray& to);

// Where the stored (encrypted) data of a member lies in a package file: the offset after its local header
// and its stored length (salt, verifier, data and authentication code). {-1, 0} when not found.
QPair<qint64, qint64> memberDataSpan(const QByteArray& package, const QByteArray& name);

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

} // namespace qytest
