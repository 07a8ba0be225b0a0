/*
 * Checks Ed25519 signatures over data held in memory and computes the SHA-256 of a file on disk.
 * The two checks share no state and may be called in any order; the public key is passed in by the
 * caller. Failures are not thrown: they come back as false or as an empty string.
 */
#include "plugins/Ondertekening.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace Ondertekening {

QByteArray ReleaseSleutel()
{
    return QByteArray::fromHex("ef901505d600280167eb674afaae8d345ba3fcf711c9c5919c98d0c287ba9f2e");
}

bool Geldig(QByteArrayView data, QByteArrayView handtekening, QByteArrayView publiekeSleutel)
{
    if (publiekeSleutel.size() != 32) return false;
    QByteArray sig = handtekening.toByteArray();
    // Exactly 64 bytes counts as a raw signature and stays untrimmed, since its end bytes may look
    // like whitespace. Other lengths are tried as Base64: 88 characters plus a newline trim to 88
    // and decode to 64 bytes.
    if (sig.size() != 64) {
        const auto decoded =
            QByteArray::fromBase64Encoding(sig.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return false;
        sig = *decoded;
    }
    if (sig.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publiekeSleutel.data()), 32),
        &EVP_PKEY_free);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 hashes internally; OpenSSL takes the message
    // in one call, not in updates.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), 64,
                            reinterpret_cast<const unsigned char*>(data.data()), std::size_t(data.size())) == 1;
}

QString Sha256VanBestand(const QString& pad)
{
    // OpenSSL's digest uses the processor's SHA instructions where it has them:
    // a package of hundreds of megabytes is checked at the speed of reading it.
    QFile file(pad);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
    std::vector<char> blok(1 << 20);
    for (;;) {
        const qint64 n = file.read(blok.data(), qint64(blok.size()));
        // A read error must not pass for end of file, or the hash of a truncated file would be
        // returned.
        if (n < 0) return {};
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), blok.data(), std::size_t(n)) != 1) return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int lengte = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &lengte) != 1 || lengte != 32) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(lengte)).toHex());
}

} // namespace Ondertekening
