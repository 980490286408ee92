#pragma once
// Writes update packages (the publisher's side): a ZIP archive whose file members are AES-256 encrypted
// with the archive password and deflated (fastest level), bzip2-compressed or stored, plus the detached
// Ed25519 signature "<package>.sig". Names are written as given: callers that take names from a folder
// walk check them with checkMemberName; tests use this to make refused packages too.
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

enum class PackageCompression { Store, Deflate, Bzip2 };

struct PackageSource {
    QString name;          // member name ("/" separated; a folder ends with "/")
    QByteArray data;       // the content, unless sourceFile is set
    QString sourceFile;    // read from this file when not empty
    quint32 unixMode = 0100644; // type and permission bits as stat() gives them
    bool encrypt = true;   // file members are encrypted unless a test says otherwise
};

// Writes the archive (replacing path only once it is complete). False with error text on failure.
bool writePackage(const QString& path, const QList<PackageSource>& members, const QByteArray& password,
                  PackageCompression compression, QString* error = nullptr);

// Signs the whole file at path with an Ed25519 private key (PEM) into path + ".sig" (64 raw bytes).
bool signPackageFile(const QString& path, const QByteArray& privatePem, QString* error = nullptr);

} // namespace platform
