#include "online/ZoekwachtrijJournaal.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <map>

namespace ZoekwachtrijJournaal {

namespace {

std::uint32_t Crc(std::uint32_t crc, const char* data, std::size_t n)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(data), n));
}

std::uint32_t Zaad(std::uint64_t id)
{
    char raw[8];
    qToLittleEndian(id, raw);
    return Crc(0, raw, 8);
}

void Put32(QByteArray& uit, std::uint32_t waarde)
{
    char raw[4];
    qToLittleEndian(waarde, raw);
    uit.append(raw, 4);
}

void Put64(QByteArray& uit, std::uint64_t waarde)
{
    char raw[8];
    qToLittleEndian(waarde, raw);
    uit.append(raw, 8);
}

void PutEntry(QByteArray& uit, const QuarnEntry& e)
{
    Put64(uit, e.Volgnummer);
    Put32(uit, std::uint32_t(e.Person));
    Put32(uit, std::uint32_t(e.Relationship));
    Put32(uit, std::uint32_t(e.Collection));
    Put32(uit, e.ExpectedNext.Date().Value());
    Put32(uit, e.ExpectedNext.Time().Value());
    Put32(uit, std::uint32_t(e.Reason));
    QByteArray id = e.RequestId.left(32);
    id.append(QByteArray(32 - id.size(), '\0'));
    uit += id;
    const QByteArray label = e.Label.toUtf8();
    Put32(uit, std::uint32_t(label.size()));
    uit += label;
    Put32(uit, std::uint32_t(e.Json.size()));
    uit += e.Json;
}


// Reads little-endian fields from a payload; any read past its end fails.
class Lezer
{
public:
    Lezer(const char* p, std::size_t n) : m_p(p), m_n(n) {}
    bool U32(std::uint32_t& v)
    {
        if (m_n - m_at < 4) return false;
        v = qFromLittleEndian<std::uint32_t>(m_p + m_at);
        m_at += 4;
        return true;
    }
    bool U64(std::uint64_t& v)
    {
        if (m_n - m_at < 8) return false;
        v = qFromLittleEndian<std::uint64_t>(m_p + m_at);
        m_at += 8;
        return true;
    }
    bool Bytes(std::size_t n, const char*& uit)
    {
        if (m_n - m_at < n) return false;
        uit = m_p + m_at;
        m_at += n;
        return true;
    }
    bool Klaar() const { return m_at == m_n; }
    std::size_t Rest() const { return m_n - m_at; }

private:
    const char* m_p;
    std::size_t m_n;
    std::size_t m_at = 0;
};

bool GeldigId(const char* p)
{
    for (int i = 0; i < 32; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f'))) return false;
    return true;
}

bool LeesEntry(Lezer& in, QuarnEntry& e)
{
    std::uint32_t persoon = 0, relatie = 0, verzameling = 0, datum = 0, tijd = 0, reden = 0, n = 0;
    const char* p = nullptr;
    if (!in.U64(e.Volgnummer) || !in.U32(persoon) || !in.U32(relatie) || !in.U32(verzameling) || !in.U32(datum) ||
        !in.U32(tijd) || !in.U32(reden) || !in.Bytes(32, p))
        return false;
    if (persoon == 0 || persoon > 0x7FFFFFFFu || verzameling > 0x7FFFFFFFu) return false;
    if (relatie > 6 || relatie == 5 || reden < 2 || reden > 6 || !GeldigId(p)) return false;
    e.Person = std::int32_t(persoon);
    e.Relationship = std::int32_t(relatie);
    e.Collection = std::int32_t(verzameling);
    e.ExpectedNext = objDateTime(objDate(datum), objTime(tijd));
    e.Reason = std::int32_t(reden);
    e.RequestId = QByteArray(p, 32);
    if (!in.U32(n) || n > kMaxLabelBytes || !in.Bytes(n, p)) return false;
    e.Label = QString::fromUtf8(p, qsizetype(n));
    if (!in.U32(n) || n > kMaxJsonBytes || !in.Bytes(n, p)) return false;
    e.Json = QByteArray(p, qsizetype(n));
    e.InProgress = false;
    return true;
}

} // namespace

QByteArray Header(std::uint64_t id)
{
    QByteArray uit(kMagic, 8);
    Put32(uit, std::uint32_t(kHeaderBytes));
    Put32(uit, 0);
    Put64(uit, id);
    Put32(uit, 0);
    Put32(uit, Crc(0, uit.constData(), std::size_t(uit.size())));
    return uit;
}

QByteArray Record(std::uint64_t id, Soort soort, const QByteArray& inhoud)
{
    QByteArray uit;
    uit.reserve(inhoud.size() + 12);
    Put32(uit, std::uint32_t(inhoud.size()));
    Put32(uit, static_cast<std::uint32_t>(soort));
    uit += inhoud;
    Put32(uit, Crc(Zaad(id), uit.constData(), std::size_t(uit.size())));
    return uit;
}

namespace {

// Appends a whole bundle record (length, kind, payload, CRC) to uit, its
// payload written in place: a bundle of many entries is not copied again.
void VoegBundelToe(QByteArray& uit, std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                   const std::vector<const QuarnEntry*>& nieuw)
{
    qsizetype grootte = 12 + qsizetype(weg.size()) * 8;
    for (const QuarnEntry* e : nieuw)
        grootte += 72 + e->Label.size() * 3 + e->Json.size();
    uit.reserve(uit.size() + 12 + grootte);
    const qsizetype begin = uit.size();
    Put32(uit, 0);
    Put32(uit, static_cast<std::uint32_t>(Soort::Bundel));
    Put32(uit, teller);
    Put32(uit, std::uint32_t(weg.size()));
    for (const std::uint64_t v : weg)
        Put64(uit, v);
    Put32(uit, std::uint32_t(nieuw.size()));
    for (const QuarnEntry* e : nieuw)
        PutEntry(uit, *e);
    qToLittleEndian<std::uint32_t>(std::uint32_t(uit.size() - begin - 8), uit.data() + begin);
    Put32(uit, Crc(Zaad(id), uit.constData() + begin, std::size_t(uit.size() - begin)));
}

} // namespace

QByteArray BundelRecord(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                        const std::vector<const QuarnEntry*>& nieuw)
{
    QByteArray uit;
    VoegBundelToe(uit, id, teller, weg, nieuw);
    return uit;
}

QByteArray StartRecord(std::uint64_t id, std::uint64_t volgnummer)
{
    QByteArray inhoud;
    Put64(inhoud, volgnummer);
    return Record(id, Soort::Start, inhoud);
}

QByteArray VerwijderRecord(std::uint64_t id, const std::vector<std::uint64_t>& weg)
{
    QByteArray inhoud;
    Put32(inhoud, std::uint32_t(weg.size()));
    for (const std::uint64_t v : weg)
        Put64(inhoud, v);
    return Record(id, Soort::Verwijder, inhoud);
}

QByteArray Geheel(std::uint64_t id, std::uint32_t teller, const std::vector<const QuarnEntry*>& rij)
{
    QByteArray uit = Header(id);
    VoegBundelToe(uit, id, teller, {}, rij);
    return uit;
}

Inhoud Lees(const QByteArray& bytes)
{
    Inhoud uit;
    if (bytes.size() > kMaxBytes) {
        uit.Reden = QStringLiteral("het journaal is te groot");
        return uit;
    }
    const char* d = bytes.constData();
    if (bytes.size() < kHeaderBytes || std::memcmp(d, kMagic, 8) != 0 ||
        qFromLittleEndian<std::uint32_t>(d + 8) != std::uint32_t(kHeaderBytes) ||
        qFromLittleEndian<std::uint32_t>(d + 12) != 0 || qFromLittleEndian<std::uint32_t>(d + 24) != 0 ||
        qFromLittleEndian<std::uint32_t>(d + 28) != Crc(0, d, 28)) {
        uit.Reden = QStringLiteral("het journaal heeft een onbekende opbouw");
        return uit;
    }
    uit.Geldig = true;
    uit.Id = qFromLittleEndian<std::uint64_t>(d + 16);
    const std::uint32_t zaad = Zaad(uit.Id);

    std::map<std::uint64_t, QuarnEntry> rij;
    std::uint64_t laatste = 0;
    std::int64_t at = kHeaderBytes;
    const std::int64_t eind = bytes.size();
    while (at < eind) {
        if (eind - at < 12) {
            uit.Reden = QStringLiteral("het laatste record is afgebroken");
            break;
        }
        const std::uint32_t lengte = qFromLittleEndian<std::uint32_t>(d + at);
        if (std::int64_t(lengte) > eind - at - 12) {
            uit.Reden = QStringLiteral("het laatste record is afgebroken");
            break;
        }
        const std::size_t geheel = 8 + std::size_t(lengte);
        if (qFromLittleEndian<std::uint32_t>(d + at + std::int64_t(geheel)) != Crc(zaad, d + at, geheel)) {
            uit.Reden = QStringLiteral("een record klopt niet met zijn controlegetal");
            break;
        }
        const std::uint32_t soort = qFromLittleEndian<std::uint32_t>(d + at + 4);
        Lezer in(d + at + 8, lengte);
        bool past = false;
        if (soort == static_cast<std::uint32_t>(Soort::Bundel)) {
            std::uint32_t teller = 0, n = 0;
            std::vector<std::uint64_t> weg;
            std::vector<QuarnEntry> nieuw;
            past = in.U32(teller) && teller != 0 && in.U32(n) && n <= in.Rest() / 8;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                std::uint64_t v = 0;
                past = in.U64(v) && rij.count(v) == 1;
                weg.push_back(v);
            }
            past = past && in.U32(n) && n <= in.Rest() / 72;
            std::uint64_t vorige = laatste;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                QuarnEntry e;
                past = LeesEntry(in, e) && e.Volgnummer > vorige;
                vorige = e.Volgnummer;
                nieuw.push_back(std::move(e));
            }
            if (past && in.Klaar()) {
                for (const std::uint64_t v : weg)
                    rij.erase(v);
                for (QuarnEntry& e : nieuw)
                    rij.emplace(e.Volgnummer, std::move(e));
                laatste = vorige;
                uit.Teller = teller;
            } else {
                past = false;
            }
        } else if (soort == static_cast<std::uint32_t>(Soort::Start)) {
            std::uint64_t v = 0;
            past = in.U64(v) && in.Klaar() && rij.count(v) == 1;
        } else if (soort == static_cast<std::uint32_t>(Soort::Verwijder)) {
            std::uint32_t n = 0;
            std::vector<std::uint64_t> weg;
            past = in.U32(n) && n <= in.Rest() / 8;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                std::uint64_t v = 0;
                past = in.U64(v) && rij.count(v) == 1;
                weg.push_back(v);
            }
            past = past && in.Klaar();
            if (past)
                for (const std::uint64_t v : weg)
                    rij.erase(v);
        }
        if (!past) {
            uit.Reden = QStringLiteral("een record past niet bij de wachtrij");
            break;
        }
        at += std::int64_t(geheel) + 4;
        ++uit.Records;
    }
    uit.GoedeBytes = at;
    uit.Afgekapt = at < eind;
    uit.Volgende = laatste + 1;
    uit.Rij.reserve(rij.size());
    for (auto& [v, e] : rij)
        uit.Rij.push_back(std::move(e));
    return uit;
}

} // namespace ZoekwachtrijJournaal
