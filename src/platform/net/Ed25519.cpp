/*
 * Wraps OpenSSL's EVP calls for Ed25519 key generation, signing, public-key derivation and
 * verification, with keys passed as PEM bytes through memory BIOs. readPrivate and readPublic
 * parse PEM and drop any key that is not Ed25519; publicPemOf and bioBytes turn a key back into
 * PEM bytes. Failure paths clear OpenSSL's per-thread error queue so later calls do not pick up
 * stale entries. Ed25519 signs the message in one pass with no separate digest, hence the null
 * digest in the init calls and the one-shot DigestSign and DigestVerify.
 */
#include "Ed25519.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace platform {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

QString lastOpensslError()
{
    // The earliest queued error is reported and the rest of the queue is discarded;
    // ERR_error_string_n truncates the text to fit the buffer.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("未知的 OpenSSL 错误");
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

Bio memoryBio(const QByteArray& bytes)
{
    // BIO_new_mem_buf reads straight from bytes without copying, so bytes must outlive the BIO.
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    // BIO_get_mem_data returns the length and a pointer into the BIO's own buffer, which is copied
    // before the BIO is freed.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? QByteArray(data, int(n)) : QByteArray();
}

Pkey readPrivate(const QByteArray& pem)
{
    Bio bio = memoryBio(pem);
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A readable key of another type, such as RSA, is dropped so that callers see nullptr.
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

Pkey readPublic(const QByteArray& pem)
{
    Bio bio = memoryBio(pem);
    Pkey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

QByteArray publicPemOf(EVP_PKEY* key)
{
    Bio out(BIO_new(BIO_s_mem()));
    if (!out || PEM_write_bio_PUBKEY(out.get(), key) != 1)
        return {};
    return bioBytes(out.get());
}

} // namespace

Ed25519KeyPair generateEd25519KeyPair()
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        ERR_clear_error();
        return {};
    }
    Pkey key(raw);
    Bio priv(BIO_new(BIO_s_mem()));
    // With no cipher given, the private key is written unencrypted.
    if (!priv || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        ERR_clear_error();
        return {};
    }
    // When the public part cannot be written, its PEM is empty while the private PEM is still
    // returned.
    return {bioBytes(priv.get()), publicPemOf(key.get())};
}

QByteArray signEd25519(const QByteArray& message, const QByteArray& privatePem, QString* error)
{
    Pkey key = readPrivate(privatePem);
    if (!key) {
        if (error)
            *error = QStringLiteral("不是 Ed25519 私钥");
        ERR_clear_error();
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // len goes in as the buffer's size and comes back as the signature's length, to which sig is
    // then trimmed.
    QByteArray sig(kEd25519SignatureSize, '\0');
    size_t len = size_t(sig.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
               != 1) {
        if (error)
            *error = lastOpensslError();
        return {};
    }
    sig.resize(qsizetype(len));
    return sig;
}

QByteArray ed25519PublicFromPrivate(const QByteArray& privatePem)
{
    Pkey key = readPrivate(privatePem);
    // No reason is reported here, so the queue is cleared whatever the outcome.
    ERR_clear_error();
    return key ? publicPemOf(key.get()) : QByteArray();
}

bool verifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicPem,
                   QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        ERR_clear_error();
        return false;
    };
    Pkey key = readPublic(publicPem);
    if (!key)
        return fail(QStringLiteral("不是 Ed25519 公钥"));
    // A signature of the wrong length is refused before OpenSSL sees it.
    if (signature.size() != kEd25519SignatureSize)
        return fail(QStringLiteral("签名不是 %1 字节").arg(kEd25519SignatureSize));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail(lastOpensslError());
    const int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                    size_t(signature.size()),
                                    reinterpret_cast<const unsigned char*>(message.constData()),
                                    size_t(message.size()));
    // Zero (mismatch) and negative (other failure) results both produce the same message.
    if (rc != 1)
        return fail(QStringLiteral("签名与升级包不符"));
    return true;
}

} // namespace platform
