/*
 * Checks the Ed25519 helpers: signing with a private key in PEM form, verifying against a public
 * key in PEM form, and deriving the public PEM from the private one. When the openssl command is
 * installed, it also checks that signatures made by either side verify on the other. Signatures
 * are raw bytes of kEd25519SignatureSize. A change to the message, a shortened signature or a
 * wrong key makes verification fail.
 */
#include "platform/net/Ed25519.h"
#include "updater_support/PackageFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Ed25519, SignsAndVerifiesWholeMessages)
{
    const auto& key = qytest::testPublisherKey();
    ASSERT_FALSE(key.privatePem.isEmpty());
    ASSERT_TRUE(key.publicPem.startsWith("-----BEGIN PUBLIC KEY-----"));
    const QByteArray message(100000, 'm');
    // The message is 100000 bytes, so the whole of a long message is signed, not just its start.
    const QByteArray sig = platform::signEd25519(message, key.privatePem);
    ASSERT_EQ(sig.size(), platform::kEd25519SignatureSize);
    EXPECT_TRUE(platform::verifyEd25519(message, sig, key.publicPem));
    // Deriving the public key from the private one must give the same PEM text byte for byte.
    EXPECT_EQ(platform::ed25519PublicFromPrivate(key.privatePem), key.publicPem);

    QByteArray changed = message;
    changed[5] = 'x';
    QString why;
    // When the optional out-parameter is given, a failed verification fills it with a reason.
    EXPECT_FALSE(platform::verifyEd25519(changed, sig, key.publicPem, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(platform::verifyEd25519(message + "!", sig, key.publicPem));
    EXPECT_FALSE(platform::verifyEd25519(message, sig, qytest::otherPublisherKey().publicPem));
    // 63 bytes is one short of the 64-byte Ed25519 signature.
    EXPECT_FALSE(platform::verifyEd25519(message, sig.left(63), key.publicPem));
    EXPECT_FALSE(platform::verifyEd25519(message, sig, "not a key"));
    // A private key passed where a public key is expected is refused; likewise, signing with a
    // public key gives an empty result.
    EXPECT_FALSE(platform::verifyEd25519(message, sig, key.privatePem));
    EXPECT_TRUE(platform::signEd25519(message, key.publicPem).isEmpty());
}

// A publisher may sign with the stock openssl command line instead of the project's tool.
TEST(Ed25519, AcceptsSignaturesMadeByTheOpensslCommand)
{
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty())
        GTEST_SKIP() << "no openssl command";
    QTemporaryDir dir;
    // Runs openssl with a 20 s limit; a timeout or a nonzero exit both count as failure.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(openssl, args);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    };
    const QString priv = dir.filePath("priv.pem"), pub = dir.filePath("pub.pem"), file = dir.filePath("f.pkq");
    ASSERT_TRUE(run({"genpkey", "-algorithm", "ed25519", "-out", priv}));
    ASSERT_TRUE(run({"pkey", "-in", priv, "-pubout", "-out", pub}));
    ASSERT_TRUE(qytest::writeAll(file, QByteArray(3000, 'p')));
    // -rawin makes pkeyutl sign the file's bytes themselves, which Ed25519 requires since it does
    // its own hashing.
    ASSERT_TRUE(run({"pkeyutl", "-sign", "-rawin", "-inkey", priv, "-in", file, "-out", file + ".sig"}));
    const QByteArray sig = qytest::readAll(file + ".sig");
    EXPECT_TRUE(platform::verifyEd25519(qytest::readAll(file), sig, qytest::readAll(pub)));
    // And the other way round: our signature verifies with openssl.
    ASSERT_TRUE(qytest::writeAll(file + ".sig", platform::signEd25519(qytest::readAll(file), qytest::readAll(priv))));
    // The reverse direction: a signature written by signEd25519 must pass openssl's own check
    // against the public PEM.
    EXPECT_TRUE(run({"pkeyutl", "-verify", "-rawin", "-pubin", "-inkey", pub, "-in", file, "-sigfile", file + ".sig"}));
}

} // namespace
