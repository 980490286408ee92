#pragma once
// Update packages: a ZIP archive whose file members are AES-256 encrypted with the archive password and
// stored, deflated or bzip2-compressed, with a detached Ed25519 signature over the whole file.
// Opening a package checks, before anything is written anywhere: the signature, the archive's consistency,
// every member name (relative, below the target folder, no duplicates), the member kinds (files and folders,
// no links), the encryption of every file member and the password. The package bytes are read once into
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

    // Decrypts and decompresses one file member into a new file at target (written whole and synced,
    // mode applied). Throws PackageError: DamagedMember for the package, WriteFailed for the target.
    void extractMember(const PackageMember& member, const QString& target, const ExtractProgress& progress = {}) const;
    // Extracts every member except those for which skip returns true into the staging area.
    void extractAll(StagedInstall& staging, const ExtractProgress& progress = {},
                    const std::function<bool(const PackageMember&)>& skip = {}) const;

private:
    struct Impl;
    explicit UpdatePackage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
