#pragma once
// Update packages: a ZIP archive whose file members are AES-256 encrypted with the archive password and
// stored, deflated or bzip2-compressed, with a detached Ed25519 signature over the whole file.
// Opening a package checks, before anything is written anywhere: the signature, the archive's consistency,
// every member name (relative, below the target folder, no duplicates, no name that is a file and a folder),
// the member kinds (files and folders, no links), the encryption of every file member, the password, and
// every file member's authentication code.
// Installed modes keep the owner's write bit only: nothing is installed writable by others. The package bytes are read once into
// memory, so the bytes that were verified are the bytes that are extracted.
#include "PackageError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class StagedInstall;

struct PackageMember {
    qint64 index = 0;   // in the archive
    QString path;       // normalised relative path
    bool directory = false;
    qint64 size = 0;    // uncompressed size
    int mode = 0644;    // permission bits to give the installed file
};

// Percent (0..100) of the member being extracted.
using ExtractProgress = std::function<void(const QString& memberPath, int percent)>;

class UpdatePackage {
public:
    inline static const QString kSignatureSuffix = QStringLiteral(".sig");
    inline static const QString kReleaseNotes = QStringLiteral("xx.txt");
    // The member that names the package's version (one line of text); installed like every member, so the
    // installed folder records the version it holds.
    inline static const QString kVersionMember = QStringLiteral("QYSystem/PackageVersion.txt");
    static constexpr qint64 kMaxVersionBytes = 256;
    static constexpr qint64 kMaxPackageBytes = qint64(1) << 30;

    // Opens and checks the package at path with its signature file (path + ".sig" when empty). Throws PackageError.
    static UpdatePackage open(const QString& path, const QByteArray& publicKeyPem, const QByteArray& password,
                              const QString& signaturePath = {});

    UpdatePackage(UpdatePackage&&) noexcept;
    UpdatePackage& operator=(UpdatePackage&&) noexcept;
    ~UpdatePackage();

    const QList<PackageMember>& members() const;
    // The root member named "xx.txt" (letter case ignored), if any.
    std::optional<PackageMember> releaseNotes() const;
    // The version text of the member kVersionMember (first line, blanks trimmed); nullopt without that member.
    // Throws PackageError: DamagedMember when it does not read whole, WrongVersion when the member's name
    // differs from kVersionMember in letter case.
    std::optional<QString> versionText() const;
    // The content of a small file member, read whole into memory. Throws PackageError.
    QByteArray readMember(const PackageMember& member, qint64 limit) const;

    // Decrypts and decompresses one file member into a new file at target (written whole and synced,
    // mode applied), giving its SHA-256 in sha256. Throws PackageError: DamagedMember for the package,
    // WriteFailed for the target.
    void extractMember(const PackageMember& member, const QString& target, const ExtractProgress& progress = {},
                       QByteArray* sha256 = nullptr) const;
    // Extracts every member except those for which skip returns true into the staging area, the version
    // member last.
    void extractAll(StagedInstall& staging, const ExtractProgress& progress = {},
                    const std::function<bool(const PackageMember&)>& skip = {}) const;

private:
    // False when the member refuses the password; throws PackageError(DamagedMember) unless it then
    // decrypts whole and its authentication code matches.
    bool authenticate(const PackageMember& member) const;

    struct Impl;
    explicit UpdatePackage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
