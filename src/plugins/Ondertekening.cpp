#include "plugins/Ondertekening.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace Ondertekening {

QByteArray ReleaseSleutel()
{
    return QByteArray::fromHex("ef901505d600280167eb674afaae8d345ba3fcf711c9c5919c98d0c287ba9f2e");
}

bool Geldig(QByteArrayView data, QByteArrayView handtekening, QByteArrayView publiekeSleutel)
{
    if (publiekeSleutel.size() != 32) return false;
    QByteArray sig = handtekening.toByteArray();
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
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), 64,
                            reinterpret_cast<const unsigned char*>(data.data()), std::size_t(data.size())) == 1;
}

QString Sha256VanBestand(const QString& pad)
{
    QFile file(pad);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace Ondertekening
