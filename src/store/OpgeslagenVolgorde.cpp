/*
 * Hashes data into labels, turns sets of orders into bytes and back, and passes a kept text order
 * to a store's load and the outcome back. Block, record and label hashes all rest on Hash, so a
 * change to its arithmetic changes the labels and no order saved before matches any more. The
 * hand-over goes through one map under one mutex. Its calls belong in this sequence:
 * BiedTekstVolgordeAan, then from the load ZetGeladenLabel, NeemAanbod and ZetUitslag, and at the
 * end TekstVolgordeUitslag, which removes the entry.
 */
#include "store/OpgeslagenVolgorde.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <thread>

namespace OpgeslagenVolgorde {

namespace {

// All three are odd, so multiplying by one modulo 2^64 maps different values to different values.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ull;

std::uint64_t Ronde(std::uint64_t acc, std::uint64_t woord)
{
    acc += woord * kP2;
    acc = std::rotl(acc, 31);
    return acc * kP1;
}

// A multiplication carries bits only upwards; the shifts bring the high bits back down, so that
// the low bits of the result depend on them too.
std::uint64_t Meng(std::uint64_t h)
{
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

// The copy allows any alignment of p, and the conversion gives the same word on hosts of either
// byte order.
std::uint64_t Woord(const unsigned char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof(w));
    return qFromLittleEndian(w);
}

// Takes the length as a size_t, where zlib's plain crc32 takes a narrower uInt.
std::uint32_t Crc(const char* data, std::size_t bytes)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(bytes)));
}

void ZetU32(QByteArray& uit, std::uint32_t waarde)
{
    char b[4];
    qToLittleEndian(waarde, b);
    uit.append(b, 4);
}

void ZetU64(QByteArray& uit, std::uint64_t waarde)
{
    char b[8];
    qToLittleEndian(waarde, b);
    uit.append(b, 8);
}

} // namespace

// Whole 32-byte stripes go through the lanes, then whole 8-byte words, then single bytes: 45 bytes
// make one stripe, one word and five bytes. Below 32 bytes the lanes hold only the seed.
std::uint64_t Hash(const void* data, std::size_t bytes, std::uint64_t seed)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // Four lanes side by side: one multiplication chain per lane.
    std::uint64_t v[4] = {seed + kP1 + kP2, seed + kP2, seed, seed - kP1};
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
        for (int l = 0; l < 4; ++l)
            v[l] = Ronde(v[l], Woord(p + i + 8 * std::size_t(l)));
    std::uint64_t h = std::rotl(v[0], 1) + std::rotl(v[1], 7) + std::rotl(v[2], 12) + std::rotl(v[3], 18);
    // The length goes in as well, so inputs of different lengths start their tail from different
    // states.
    h += bytes;
    for (; i + 8 <= bytes; i += 8)
        h = Ronde(h, Woord(p + i));
    for (; i < bytes; ++i)
        h = Ronde(h, p[i] + 0x100u);
    return Meng(h);
}

std::uint64_t HashInBlokken(const void* data, std::size_t bytes)
{
    return HashInBlokken(data, bytes, 4);
}

// Each block is hashed with its index as seed, and the block hashes, stored by index, are hashed
// with the total length as seed. So 20 MiB gives blocks of 8, 8 and 4 MiB on at most three
// threads. Empty data still counts as one block.
std::uint64_t HashInBlokken(const void* data, std::size_t bytes, unsigned maxDraden)
{
    constexpr std::size_t kBlok = std::size_t(8) << 20;
    const auto* p = static_cast<const unsigned char*>(data);
    const std::size_t blokken = std::max<std::size_t>(1, (bytes + kBlok - 1) / kBlok);
    std::vector<std::uint64_t> hashes(blokken);
    const auto blok = [&](std::size_t b) {
        const std::size_t van = b * kBlok;
        hashes[b] = Hash(p + van, std::min(bytes - std::min(bytes, van), kBlok), b);
    };
    const unsigned draden = static_cast<unsigned>(std::min<std::size_t>(blokken, std::max(maxDraden, 1u)));
    if (draden <= 1) {
        for (std::size_t b = 0; b < blokken; ++b)
            blok(b);
    } else {
        const auto werk = [&](unsigned d) {
            // Thread d takes blocks d, d + draden and so on; no two threads write the same element
            // of hashes, so no lock is needed.
            for (std::size_t b = d; b < blokken; b += draden)
                blok(b);
        };
        std::vector<std::thread> helpers;
        unsigned gestart = 1;
        // When a start fails, gestart stays at the first share without a thread, and the calling
        // thread works off the shares from there.
        try {
            for (; gestart < draden; ++gestart)
                helpers.emplace_back(werk, gestart);
        } catch (const std::system_error&) {
        }
        werk(0);
        // A thread that could not be started leaves its blocks to this one.
        for (unsigned d = gestart; d < draden; ++d)
            werk(d);
        for (std::thread& t : helpers)
            t.join();
    }
    return Hash(hashes.data(), hashes.size() * sizeof(std::uint64_t), bytes);
}

void RecordHash::Voeg(const void* record, std::size_t bytes, std::uint32_t slot)
{
    VoegHash(Van(record, bytes, slot));
}

// The running hash is an input of each round, so the hashes must be added in record order, even
// when Van computed them on several threads.
void RecordHash::VoegHash(std::uint64_t recordHash)
{
    m_h = Ronde(m_h, recordHash);
    ++m_aantal;
}

std::uint64_t RecordHash::Van(const void* record, std::size_t bytes, std::uint32_t slot)
{
    return Hash(record, bytes, slot);
}

// Leaves the state alone, so more records may follow. Without any records the value is 0.
std::uint64_t RecordHash::Waarde() const
{
    return Meng(m_h ^ (m_aantal * kP3));
}

LabelMaker& LabelMaker::Voeg(std::uint64_t waarde)
{
    ZetU64(m_delen, waarde);
    return *this;
}

// The length in front keeps the borders between parts: "ab" then "c" gives other bytes than "a"
// then "bc".
LabelMaker& LabelMaker::Voeg(const QByteArray& bytes)
{
    ZetU64(m_delen, static_cast<std::uint64_t>(bytes.size()));
    m_delen.append(bytes);
    return *this;
}

std::uint64_t LabelMaker::Label() const
{
    return Hash(m_delen.constData(), static_cast<std::size_t>(m_delen.size()), kMagic);
}

QByteArray Schrijf(const Volgordes& volgordes)
{
    std::size_t grootte = 12;
    // 20 is the 16 bytes of kind, count and label plus the 4 of the CRC; one order of three
    // entries makes a file of 12 + 20 + 12 = 44 bytes.
    for (const auto& [soort, v] : volgordes)
        grootte += 20 + 4 * v.Rij.size();
    QByteArray uit;
    uit.reserve(static_cast<qsizetype>(grootte));
    ZetU32(uit, kMagic);
    ZetU32(uit, kVersie);
    ZetU32(uit, static_cast<std::uint32_t>(volgordes.size()));
    for (const auto& [soort, v] : volgordes) {
        // Kept as an offset, not a pointer, since appending may move the buffer.
        const qsizetype begin = uit.size();
        ZetU32(uit, soort);
        ZetU32(uit, static_cast<std::uint32_t>(v.Rij.size()));
        ZetU64(uit, v.Label);
        const qsizetype rij = uit.size();
        uit.resize(rij + static_cast<qsizetype>(4 * v.Rij.size()));
        for (std::size_t i = 0; i < v.Rij.size(); ++i)
            qToLittleEndian(v.Rij[i], uit.data() + rij + static_cast<qsizetype>(4 * i));
        ZetU32(uit, Crc(uit.constData() + begin, static_cast<std::size_t>(uit.size() - begin)));
    }
    return uit;
}

Volgordes Lees(const QByteArray& bytes, QString& fout)
{
    Volgordes uit;
    fout.clear();
    const auto* p = bytes.constData();
    const std::size_t n = static_cast<std::size_t>(bytes.size());
    if (n < 12 || qFromLittleEndian<std::uint32_t>(p) != kMagic) {
        fout = QStringLiteral("geen bestand met volgordes");
        return uit;
    }
    if (qFromLittleEndian<std::uint32_t>(p + 4) != kVersie) return uit;
    const std::uint32_t aantal = qFromLittleEndian<std::uint32_t>(p + 8);
    std::size_t at = 12;
    for (std::uint32_t k = 0; k < aantal; ++k) {
        // at never passes n here, so the unsigned subtraction cannot wrap.
        if (n - at < 16) {
            fout = QStringLiteral("volgorde %1 is afgebroken").arg(k + 1);
            return uit;
        }
        const std::uint32_t soort = qFromLittleEndian<std::uint32_t>(p + at);
        const std::uint64_t telling = qFromLittleEndian<std::uint32_t>(p + at + 4);
        // The 1 is the CRC behind the entries. With 32 bytes left, (32 - 16) / 4 = 4 admits three
        // entries and refuses four. Dividing the rest and counting in 64 bits avoids overflow, and
        // the test comes before the resize, so a damaged count cannot ask for a huge allocation.
        if ((n - at - 16) / 4 < telling + 1) {
            fout = QStringLiteral("volgorde %1 is afgebroken").arg(k + 1);
            return uit;
        }
        const std::size_t eind = at + 16 + 4 * static_cast<std::size_t>(telling);
        if (Crc(p + at, eind - at) != qFromLittleEndian<std::uint32_t>(p + eind)) {
            fout = QStringLiteral("volgorde %1 is beschadigd").arg(k + 1);
            return uit;
        }
        Volgorde v;
        v.Label = qFromLittleEndian<std::uint64_t>(p + at + 8);
        v.Rij.resize(static_cast<std::size_t>(telling));
        for (std::size_t i = 0; i < v.Rij.size(); ++i)
            v.Rij[i] = qFromLittleEndian<std::uint32_t>(p + at + 16 + 4 * i);
        // If a kind occurs twice, the later order replaces the earlier one.
        uit[soort] = std::move(v);
        at = eind + 4;
    }
    return uit;
}

namespace {

struct Aanmelding
{
    TekstAanbod Aanbod;
    // True until NeemAanbod has handed out the offer; the entry itself stays, so that ZetUitslag
    // still finds it.
    bool Aangeboden = true;
    TekstUitslag Uitslag;
};

// Held around every use of Aanmeldingen(). It is not recursive, so the functions below must not
// call each other while holding it.
std::mutex& AanmeldSlot()
{
    static std::mutex slot;
    return slot;
}

std::map<const objTxtFile*, Aanmelding>& Aanmeldingen()
{
    static std::map<const objTxtFile*, Aanmelding> aanmeldingen;
    return aanmeldingen;
}

} // namespace

// A second call for the same store replaces its entry, including any outcome not yet collected.
void BiedTekstVolgordeAan(const objTxtFile& store, std::uint64_t label, std::vector<std::uint32_t> rij)
{
    Aanmelding a;
    a.Aanbod.Label = label;
    a.Aanbod.Rij = std::move(rij);
    std::lock_guard lock(AanmeldSlot());
    Aanmeldingen()[&store] = std::move(a);
}

// A store that is not registered, or whose outcome was already collected, gives a default outcome
// with Geladen false.
TekstUitslag TekstVolgordeUitslag(const objTxtFile& store)
{
    std::lock_guard lock(AanmeldSlot());
    auto it = Aanmeldingen().find(&store);
    if (it == Aanmeldingen().end()) return {};
    TekstUitslag uit = std::move(it->second.Uitslag);
    Aanmeldingen().erase(it);
    return uit;
}

bool IsAangemeld(const objTxtFile* store)
{
    std::lock_guard lock(AanmeldSlot());
    return Aanmeldingen().count(store) != 0;
}

// Stored twice: in the offer, which carries it to the load only if this runs before NeemAanbod,
// and in the outcome for whoever registered the store.
void ZetGeladenLabel(const objTxtFile* store, std::uint64_t label)
{
    std::lock_guard lock(AanmeldSlot());
    auto it = Aanmeldingen().find(store);
    if (it == Aanmeldingen().end()) return;
    it->second.Aanbod.GeladenLabel = label;
    it->second.Uitslag.Label = label;
}

std::optional<TekstAanbod> NeemAanbod(const objTxtFile* store)
{
    std::lock_guard lock(AanmeldSlot());
    auto it = Aanmeldingen().find(store);
    if (it == Aanmeldingen().end() || !it->second.Aangeboden) return std::nullopt;
    it->second.Aangeboden = false;
    return std::move(it->second.Aanbod);
}

// Leaves the outcome's Label as ZetGeladenLabel set it.
void ZetUitslag(const objTxtFile* store, bool genomen, std::vector<std::uint32_t> rij)
{
    std::lock_guard lock(AanmeldSlot());
    auto it = Aanmeldingen().find(store);
    if (it == Aanmeldingen().end()) return;
    TekstUitslag& u = it->second.Uitslag;
    u.Geladen = true;
    u.Genomen = genomen;
    u.Rij = std::move(rij);
}

} // namespace OpgeslagenVolgorde
