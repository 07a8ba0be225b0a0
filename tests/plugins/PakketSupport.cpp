/*
 * Builds the raw material for plug-in tests: ZIP archives, signatures and folder snapshots. One
 * route assembles an archive in memory from little-endian fields, so a test can put values in the
 * headers that don't match the data; the other passes ordinary contents through the ZIP writer.
 * Signatures come from one key shared by the whole process, so they verify only against the public
 * key of that same run.
 */
#include "PakketSupport.h"

#include "platform/ZipArchief.h"

#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <openssl/evp.h>
#include <zlib.h>

#include <stdexcept>

namespace {

// Keeps only the low 16 bits: 0x12345 is written as the bytes 45 23.
void Le16(QByteArray& b, std::uint32_t v)
{
    char r[2];
    qToLittleEndian(static_cast<std::uint16_t>(v), r);
    b.append(r, 2);
}

void Le32(QByteArray& b, std::uint32_t v)
{
    char r[4];
    qToLittleEndian(v, r);
    b.append(r, 4);
}

QByteArray RawDeflate(const QByteArray& data)
{
    z_stream z{};
    // The negative window size makes zlib leave out its own header and checksum, as a ZIP entry
    // needs a bare deflate stream.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single Z_FINISH call has enough room; the spare
    // bytes are cut off afterwards.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

QByteArray RuwArchief(const std::vector<RuweEntry>& entries)
{
    QByteArray uit, cd;
    for (const RuweEntry& e : entries) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), static_cast<uInt>(e.data.size())));
        const QByteArray opgeslagen = e.deflate ? RawDeflate(e.data) : e.data;
        // With gemeld 10 and 5 bytes of data both headers say 10, while the checksum and the
        // stored size still describe the real bytes. Zero counts as a reported size too.
        const auto grootte = static_cast<std::uint32_t>(e.gemeld >= 0 ? e.gemeld : e.data.size());
        const std::uint16_t methode = e.deflate ? 8 : 0;
        // Must be taken before the local header is appended, as the central directory points at
        // that header's first byte.
        const auto offset = static_cast<std::uint32_t>(uit.size());
        Le32(uit, 0x04034b50);
        Le16(uit, 20);
        Le16(uit, 0);
        Le16(uit, methode);
        Le32(uit, 0x00210000);
        Le32(uit, crc);
        Le32(uit, static_cast<std::uint32_t>(opgeslagen.size()));
        Le32(uit, grootte);
        Le16(uit, static_cast<std::uint32_t>(e.naam.size()));
        Le16(uit, 0);
        uit += e.naam + opgeslagen;
        Le32(cd, 0x02014b50);
        // The high byte 3 marks the entry as made on Unix, which gives the mode in the external
        // attributes its meaning.
        Le16(cd, e.koppeling ? 0x0314 : 20);
        Le16(cd, 20);
        Le16(cd, 0);
        Le16(cd, methode);
        Le32(cd, 0x00210000);
        Le32(cd, crc);
        Le32(cd, static_cast<std::uint32_t>(opgeslagen.size()));
        Le32(cd, grootte);
        Le16(cd, static_cast<std::uint32_t>(e.naam.size()));
        Le32(cd, 0);
        Le32(cd, 0);
        // The upper half, 0xA1FF, is octal 120777: a symbolic link with full permissions. The
        // link's target is the entry's data.
        Le32(cd, e.koppeling ? 0xA1FF0000u : 0);
        Le32(cd, offset);
        cd += e.naam;
    }
    const auto cdStart = static_cast<std::uint32_t>(uit.size());
    uit += cd;
    Le32(uit, 0x06054b50);
    Le32(uit, 0);
    // Held at the field's maximum: 70000 entries give 65535, where plain truncation would give
    // 4464. The directory itself still lists them all.
    const std::uint32_t aantal = entries.size() > 0xFFFF ? 0xFFFF : std::uint32_t(entries.size());
    Le16(uit, aantal);
    Le16(uit, aantal);
    Le32(uit, static_cast<std::uint32_t>(cd.size()));
    Le32(uit, cdStart);
    Le16(uit, 0);
    return uit;
}

void SchrijfPakket(const QString& pad, const QMap<QString, QByteArray>& bestanden)
{
    QTemporaryDir bron;
    ZipSchrijver schrijver(pad);
    int n = 0;
    for (auto it = bestanden.begin(); it != bestanden.end(); ++it) {
        // Numbered source files keep the package names off the disk, so a key such as "Lib/a.qsj"
        // needs no subfolder here.
        const QString bestand = bron.filePath(QString::number(n++));
        WriteFileBytes(bestand, it.value());
        schrijver.VoegToe(bestand, it.key());
    }
    schrijver.Sluit();
}

const TestSleutel& TestSleutel::Instance()
{
    // Built on the first call. A throw leaves it unset, so the next call tries again.
    static const TestSleutel sleutel = [] {
        TestSleutel s;
        EVP_PKEY* key = nullptr;
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1)
            throw std::runtime_error("no Ed25519 key");
        EVP_PKEY_CTX_free(ctx);
        unsigned char raw[32];
        size_t len = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &len);
        s.publiek = QByteArray(reinterpret_cast<const char*>(raw), qsizetype(len));
        s.m_key = key;
        return s;
    }();
    return sleutel;
}

QByteArray TestSleutel::Onderteken(const QByteArray& data) const
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char sig[64];
    size_t len = sizeof sig;
    // Ed25519 hashes internally, so the digest must be null and the data is signed in one call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_key));
    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<const char*>(sig), qsizetype(len)).toBase64() + "\n";
}

QMap<QString, QByteArray> Inhoud(const QString& map)
{
    QMap<QString, QByteArray> inhoud;
    const QDir basis(map);
    // Hidden and System bring in dot files and broken links, which a snapshot would otherwise
    // miss.
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        const QFileInfo info(pad);
        const QString rel = basis.relativeFilePath(pad);
        // Tested before isDir, which follows links and would record a link to a folder as a
        // folder.
        if (info.isSymLink())
            inhoud[rel] = "->" + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            inhoud[rel + QLatin1Char('/')] = {};
        else
            inhoud[rel] = ReadFileBytes(pad);
    }
    return inhoud;
}

QString Sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}
