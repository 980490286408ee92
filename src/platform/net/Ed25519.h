#pragma once
// Ed25519 signatures over whole files (OpenSSL libcrypto). Keys travel as PEM text, the way
// "openssl genpkey -algorithm ed25519" and "openssl pkey -pubout" write them; signatures are 64 raw bytes,
// as "openssl pkeyutl -sign -rawin" writes them.
#include <QByteArray>
#include <QString>

namespace platform {

inline constexpr int kEd25519SignatureSize = 64;

struct Ed25519KeyPair {
    QByteArray privatePem; // PKCS#8 "PRIVATE KEY"
    QByteArray publicPem;  // SubjectPublicKeyInfo "PUBLIC KEY"
};

// A fresh key pair; empty PEMs on failure.
Ed25519KeyPair generateEd25519KeyPair();
// The signature of message; empty with error text when the key is no Ed25519 private key.
QByteArray signEd25519(const QByteArray& message, const QByteArray& privatePem, QString* error = nullptr);
// The public key that belongs to a private key, as PEM; empty on failure.
QByteArray ed25519PublicFromPrivate(const QByteArray& privatePem);
// True only when signature is a valid signature of message under the public key.
bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicPem,
                   QString* error = nullptr);

} // namespace platform
