// Update packages: any bytes, signed with a key made for the run so that the reader gets past the
// signature, open or fail with the package error; an opened package extracts into a scratch folder or
// fails the same way. Nothing is written outside that folder.
#include "platform/net/Ed25519.h"
#include "platform/net/PackageError.h"
#include "platform/net/StagedInstall.h"
#include "platform/net/UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray kPassword = QByteArrayLiteral("fuzz-password");

struct Fixture {
    QTemporaryDir dir;
    platform::Ed25519KeyPair keys = platform::generateEd25519KeyPair();
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = fixture();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString package = f.dir.filePath(QStringLiteral("p.pkq"));
    QFile out(package);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        std::abort();
    out.close();
    QFile sig(package + platform::UpdatePackage::kSignatureSuffix);
    if (!sig.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    sig.write(platform::signEd25519(bytes, f.keys.privatePem));
    sig.close();
    try {
        const platform::UpdatePackage p = platform::UpdatePackage::open(package, f.keys.publicPem, kPassword);
        const QString target = f.dir.filePath(QStringLiteral("target"));
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        platform::StagedInstall staging(target);
        p.extractAll(staging);
    } catch (const platform::PackageError&) {
    }
    return 0;
}
