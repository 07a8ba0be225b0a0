#include "online/ZoekwachtrijJournal.h"

#include "base/libMemory.h"
#include "online/DocumentBlokken.h"
#include "online/Rekenploeg.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <new>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

namespace ZoekwachtrijJournal {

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

void Put64(QByteArray& uit, std::uint64_t waarde)
{
    char raw[8];
    qToLittleEndian(waarde, raw);
    uit.append(raw, 8);
}

// The fixed part of an entry (64 bytes): number, person, relationship,
// collection, ExpectedNext's date and time, reason, then the id in 32 bytes,
// cut or padded with zeros.
void VastDeel(const QuarnEntry& e, char* vast)
{
    qToLittleEndian(e.Volgnummer, vast);
    qToLittleEndian(std::uint32_t(e.Person), vast + 8);
    qToLittleEndian(std::uint32_t(e.Relationship), vast + 12);
    qToLittleEndian(std::uint32_t(e.Collection), vast + 16);
    qToLittleEndian(e.ExpectedNext.Date().Value(), vast + 20);
    qToLittleEndian(e.ExpectedNext.Time().Value(), vast + 24);
    qToLittleEndian(std::uint32_t(e.Reason), vast + 28);
    const qsizetype idLengte = std::min<qsizetype>(e.RequestId.size(), 32);
    std::memset(vast + 32, 0, 32);
    std::memcpy(vast + 32, e.RequestId.constData(), std::size_t(idLengte));
}

bool GeldigId(const char* p)
{
    // All 32 looked at, without a branch per digit.
    bool geldig = true;
    for (int i = 0; i < 32; ++i)
        geldig &= (p[i] >= '0' && p[i] <= '9') | (p[i] >= 'a' && p[i] <= 'f');
    return geldig;
}

// ---- replay in place: the bytes in memory, or a window of the file

// Past this many bytes the CRC of a stretch is worked out on several threads.
constexpr std::int64_t kSamenVanaf = std::int64_t(1) << 20;
// A journal file is read into a window of this many bytes, used again and again.
constexpr std::int64_t kVensterBytes = std::int64_t(2) << 20;

// The bytes of a journal as LeesInPlaats reads them: all of them in memory, or
// a window of the file read in large blocks into one buffer. A range asked for
// is made whole in the window; the bytes before the place to keep go.
class Venster
{
public:
    Venster(const char* p, std::int64_t n) : m_p(p), m_n(n), m_lengte(n) {}
    Venster(StwFileStream& in, std::int64_t n) : m_bestand(&in), m_n(n) {}
    Venster(const Venster&) = delete;
    Venster& operator=(const Venster&) = delete;
    ~Venster() { std::free(m_buffer); }

    std::int64_t Grootte() const { return m_n; }
    // Byte plek of the journal, while it is in the window.
    const char* Bij(std::int64_t plek) const { return m_p + (plek - m_begin); }
    bool Bevat(std::int64_t plek, std::int64_t n) const
    {
        return plek >= m_begin && plek + n <= m_begin + m_lengte;
    }
    // Makes the n bytes at plek readable, those from behoud (not after plek)
    // kept; false when the file cannot be read there.
    bool Zorg(std::int64_t behoud, std::int64_t plek, std::int64_t n)
    {
        if (Bevat(plek, n)) return true;
        if (!m_bestand || n < 0 || plek + n > m_n || behoud > plek || behoud < m_begin) return false;
        const std::int64_t nodig = plek + n - behoud;
        const std::int64_t grootte = std::max(std::min(kVensterBytes, m_n - behoud), nodig);
        if (grootte > m_capaciteit) {
            // Large pages: a window of many megabytes touched for the first time
            // takes a few faults, not one per 4 KiB.
            constexpr std::size_t kGroot = std::size_t(2) << 20;
            const std::size_t bytes = (std::size_t(grootte) + kGroot - 1) / kGroot * kGroot;
            char* nieuw = static_cast<char*>(std::aligned_alloc(kGroot, bytes));
            // No memory is no damage of the file: the replay must not end here
            // and drop the rest of the journal as a cut tail.
            if (!nieuw) throw std::bad_alloc();
            AdviseLargePages(nieuw, bytes);
            if (m_lengte > 0 && behoud < m_begin + m_lengte)
                std::memcpy(nieuw, Bij(behoud), std::size_t(m_begin + m_lengte - behoud));
            std::free(m_buffer);
            m_buffer = nieuw;
            m_capaciteit = std::int64_t(bytes);
        } else if (behoud < m_begin + m_lengte) {
            std::memmove(m_buffer, Bij(behoud), std::size_t(m_begin + m_lengte - behoud));
        }
        const std::int64_t al = std::max<std::int64_t>(0, m_begin + m_lengte - behoud);
        m_p = m_buffer;
        m_begin = behoud;
        m_lengte = al;
        const std::int64_t lees = std::min(m_capaciteit, m_n - m_begin) - al;
        if (lees > 0) {
            try {
                const qint64 gelezen = m_bestand->ReadAt(m_buffer + al, lees, m_begin + al);
                if (gelezen > 0) m_lengte += gelezen;
            } catch (const StwError&) {
                return false;
            }
        }
        return Bevat(plek, n);
    }

private:
    StwFileStream* m_bestand = nullptr;
    const char* m_p = nullptr; // byte m_begin of the journal
    char* m_buffer = nullptr;  // the window's own memory (a file only)
    std::int64_t m_capaciteit = 0;
    std::int64_t m_n = 0;
    std::int64_t m_begin = 0;
    std::int64_t m_lengte = 0;
};

// Short texts of a replay (request ids, labels) side by side in a few blocks,
// as DocumentBlokken lays out documents: one allocation per block instead of
// one per text. Each text shares its block and ends in a zero.
template <class Tekst, class Teken> class TekstBlokken
{
public:
    Teken* Ruimte(qsizetype n, Tekst& uit)
    {
        const qsizetype nodig = (n + 1 + 7) & ~qsizetype(7);
        if (!m_blok.d_ptr() || m_blok.constAllocatedCapacity() - m_gebruikt < nodig) {
            qsizetype grootte = m_volgende;
            while (grootte < nodig)
                grootte *= 2;
            m_volgende = std::min<qsizetype>(grootte * 2, kMaxBlok);
            auto [kop, data] = QTypedArrayData<Teken>::allocate(grootte);
            if (!kop) qBadAlloc();
            AdviseLargePages(data, std::size_t(grootte) * sizeof(Teken));
            m_blok = typename Tekst::DataPointer(kop, data, 0);
            m_gebruikt = 0;
        }
        typename Tekst::DataPointer stuk = m_blok;
        stuk.ptr = m_blok.data() + m_gebruikt;
        stuk.size = n;
        stuk.ptr[n] = Teken(0);
        m_gebruikt += nodig;
        Teken* schrijf = stuk.ptr;
        uit = Tekst(std::move(stuk));
        return schrijf;
    }

private:
    static constexpr qsizetype kEersteBlok = 16 * 1024;
    static constexpr qsizetype kMaxBlok = qsizetype(4) << 20;
    typename Tekst::DataPointer m_blok;
    qsizetype m_gebruikt = 0;
    qsizetype m_volgende = kEersteBlok;
};

struct KorteTeksten
{
    TekstBlokken<QByteArray, char> ids;
    TekstBlokken<QString, char16_t> labels;

    QByteArray Id(const char* p)
    {
        QByteArray id;
        std::memcpy(ids.Ruimte(32, id), p, 32);
        return id;
    }
    // The label's UTF-8 as QString::fromUtf8 reads it; ASCII alone widened into a block.
    QString Label(const char* p, qsizetype n)
    {
        bool ascii = n > 0;
        for (qsizetype i = 0; ascii && i < n; ++i)
            ascii = std::uint8_t(p[i]) < 0x80;
        if (!ascii) return QString::fromUtf8(p, n);
        QString label;
        char16_t* uit = labels.Ruimte(n, label);
        for (qsizetype i = 0; i < n; ++i)
            uit[i] = char16_t(std::uint8_t(p[i]));
        return label;
    }
};

// Little-endian fields of a record's payload read in place; any read past its end fails.
class Plaats
{
public:
    Plaats(Venster& v, std::int64_t begin, std::size_t n)
        : m_v(v), m_at(begin), m_eind(begin + std::int64_t(n))
    {
    }
    // Makes the next n bytes readable (those from behoud on kept); false, with
    // Fout set, when the file cannot be read.
    bool Zorg(std::int64_t behoud, std::size_t n)
    {
        if (std::uint64_t(m_eind - m_at) < n) return false;
        if (m_v.Bevat(m_at, std::int64_t(n))) return true;
        if (m_voorSchuiven) m_voorSchuiven(behoud);
        if (m_v.Zorg(behoud, m_at, std::int64_t(n))) return true;
        m_fout = true;
        return false;
    }
    bool U32(std::uint32_t& v)
    {
        if (m_eind - m_at < 4) return false;
        v = qFromLittleEndian<std::uint32_t>(m_v.Bij(m_at));
        m_at += 4;
        return true;
    }
    bool U64(std::uint64_t& v)
    {
        if (m_eind - m_at < 8) return false;
        v = qFromLittleEndian<std::uint64_t>(m_v.Bij(m_at));
        m_at += 8;
        return true;
    }
    // The place of the next n bytes, passed over; -1 when fewer are left.
    std::int64_t Neem(std::size_t n)
    {
        if (std::uint64_t(m_eind - m_at) < n) return -1;
        const std::int64_t plek = m_at;
        m_at += std::int64_t(n);
        return plek;
    }
    const char* Bij(std::int64_t plek) const { return m_v.Bij(plek); }
    std::int64_t Positie() const { return m_at; }
    bool Klaar() const { return m_at == m_eind; }
    std::size_t Rest() const { return std::size_t(m_eind - m_at); }
    bool Fout() const { return m_fout; }
    // Called with the place to keep before the window moves on (the bytes
    // before it are checked there).
    void ZetVoorSchuiven(std::function<void(std::int64_t)> voor) { m_voorSchuiven = std::move(voor); }

private:
    Venster& m_v;
    std::function<void(std::int64_t)> m_voorSchuiven;
    std::int64_t m_at;
    std::int64_t m_eind;
    bool m_fout = false;
};

// Where an entry's document lies in the journal, and the entry it is of.
struct DocumentPlek
{
    std::int64_t plek;
    std::uint32_t lengte;
    QuarnEntry* entry;
};

// The fields of one entry, as LeesEntry reads them, the entry whole in the
// window; the document's place is noted in doc (its CRC-32 comes when the
// record's bytes are checked).
bool LeesEntryInPlaats(Plaats& in, QuarnEntry& e, DocumentBlokken& documenten, KorteTeksten& teksten,
                       bool inBestand, DocumentPlek& doc)
{
    const std::int64_t begin = in.Positie();
    if (!in.Zorg(begin, 68)) return false;
    std::uint32_t persoon = 0, relatie = 0, verzameling = 0, datum = 0, tijd = 0, reden = 0, n = 0;
    if (!in.U64(e.Volgnummer) || !in.U32(persoon) || !in.U32(relatie) || !in.U32(verzameling) ||
        !in.U32(datum) || !in.U32(tijd) || !in.U32(reden))
        return false;
    const std::int64_t id = in.Neem(32);
    if (id < 0) return false;
    if (persoon == 0 || persoon > 0x7FFFFFFFu || verzameling > 0x7FFFFFFFu) return false;
    if (relatie > 6 || relatie == 5 || reden < 2 || reden > 6 || !GeldigId(in.Bij(id))) return false;
    e.Person = std::int32_t(persoon);
    e.Relationship = std::int32_t(relatie);
    e.Collection = std::int32_t(verzameling);
    e.ExpectedNext = objDateTime(objDate(datum), objTime(tijd));
    e.Reason = std::int32_t(reden);
    e.RequestId = teksten.Id(in.Bij(id));
    if (!in.U32(n) || n > kMaxLabelBytes || n > in.Rest()) return false;
    if (!in.Zorg(begin, std::size_t(n) + 4)) return false;
    const std::int64_t label = in.Neem(n);
    if (label < 0) return false;
    e.Label = teksten.Label(in.Bij(label), qsizetype(n));
    if (!in.U32(n) || n > kMaxJsonBytes || n > in.Rest()) return false;
    e.InProgress = false;
    // The whole entry in the window: its document's CRC is taken there.
    if (!in.Zorg(begin, n)) return false;
    const std::int64_t json = in.Neem(n);
    if (json < 0) return false;
    doc = {json, n, nullptr};
    if (inBestand) {
        // Left where it is: the queue reads it when the request is made.
        e.Json = QByteArray();
        e.JsonPlek = json;
        e.JsonLengte = n;
        return true;
    }
    e.Json = documenten.Kopie(in.Bij(json), qsizetype(n));
    return true;
}

// The CRC-32 of a record's bytes, taken in stretches as its entries are read
// (each stretch whole in the window): each document's own CRC-32 once (given
// to its entry when zetCrc), the record's continued from it, and a long
// stretch shared out over a few threads in shares that begin at a document.
class RecordCrc
{
public:
    RecordCrc(std::int64_t begin, std::uint32_t zaad) : m_klaar(begin), m_crc(zaad) {}

    // Takes the bytes up to eind in; docs: the documents not yet taken, in
    // order, those before eind whole (no document crosses it).
    void Tot(const Venster& v, std::int64_t eind, std::vector<DocumentPlek>& docs, bool zetCrc,
             std::unique_ptr<Rekenploeg>& ploeg)
    {
        if (eind <= m_klaar) return;
        std::size_t aantal = 0;
        while (aantal < docs.size() && docs[aantal].plek + std::int64_t(docs[aantal].lengte) <= eind)
            ++aantal;
        const bool samen = eind - m_klaar >= kSamenVanaf && aantal >= 2;
        if (samen && !ploeg) {
            // The helpers of the replay, started at its first long stretch.
            const std::size_t helpers =
                std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
            if (helpers > 0) ploeg = std::make_unique<Rekenploeg>(helpers);
        }
        const std::size_t delen = samen && ploeg ? std::min(ploeg->Delen(), aantal) : 1;
        // Share k: from the start (k = 0) or the document that begins it, to the next share.
        std::vector<std::size_t> eerste(delen + 1);
        std::vector<std::int64_t> grens(delen + 1);
        for (std::size_t k = 0; k <= delen; ++k) {
            eerste[k] = aantal * k / delen;
            grens[k] = k == 0 ? m_klaar : k == delen ? eind : docs[eerste[k]].plek;
        }
        std::vector<std::uint32_t> crc(delen, 0);
        const auto deel = [&](std::size_t k) {
            if (k >= delen) return;
            std::uint32_t c = 0;
            std::int64_t at = grens[k];
            for (std::size_t i = eerste[k]; i < eerste[k + 1]; ++i) {
                const DocumentPlek& d = docs[i];
                c = Crc(c, v.Bij(at), std::size_t(d.plek - at));
                const std::uint32_t eigen = Crc(0, v.Bij(d.plek), d.lengte);
                if (zetCrc) d.entry->JsonCrc = eigen;
                c = static_cast<std::uint32_t>(::crc32_combine(c, eigen, z_off_t(d.lengte)));
                at = d.plek + d.lengte;
            }
            crc[k] = Crc(c, v.Bij(at), std::size_t(grens[k + 1] - at));
        };
        if (delen > 1)
            ploeg->Voer(deel);
        else
            deel(0);
        for (std::size_t k = 0; k < delen; ++k)
            m_crc =
                static_cast<std::uint32_t>(::crc32_combine(m_crc, crc[k], z_off_t(grens[k + 1] - grens[k])));
        m_klaar = eind;
        // Those done go; the list holds no more than the entries of a window.
        docs.erase(docs.begin(), docs.begin() + std::ptrdiff_t(aantal));
    }
    std::int64_t Klaar() const { return m_klaar; }
    std::uint32_t Waarde() const { return m_crc; }

private:
    std::int64_t m_klaar;
    std::uint32_t m_crc;
};

// Replays the journal, each field read in place: from memory, or from a
// window of the file read in large blocks, the CRCs of many documents on a few
// threads. The entries go to naar when given (each node made once), else to
// the answer's Rij.
Inhoud LeesInPlaats(Venster& v, bool inBestand, std::map<std::uint64_t, QuarnEntry>* naar)
{
    Inhoud uit;
    const std::int64_t eind = v.Grootte();
    if (eind > kMaxBytes) {
        uit.Reden = QStringLiteral("het journaal is te groot");
        return uit;
    }
    if (eind < kHeaderBytes || !v.Zorg(0, 0, kHeaderBytes)) {
        uit.Reden = QStringLiteral("het journaal heeft een onbekende opbouw");
        return uit;
    }
    const char* d = v.Bij(0);
    if (std::memcmp(d, kMagic, 8) != 0 ||
        qFromLittleEndian<std::uint32_t>(d + 8) != std::uint32_t(kHeaderBytes) ||
        qFromLittleEndian<std::uint32_t>(d + 12) != 0 || qFromLittleEndian<std::uint32_t>(d + 24) != 0 ||
        qFromLittleEndian<std::uint32_t>(d + 28) != Crc(0, d, 28)) {
        uit.Reden = QStringLiteral("het journaal heeft een onbekende opbouw");
        return uit;
    }
    uit.Geldig = true;
    uit.Id = qFromLittleEndian<std::uint64_t>(d + 16);
    const std::uint32_t zaad = Zaad(uit.Id);

    // The living entries by number (each batch appends above the last one).
    std::map<std::uint64_t, QuarnEntry> rij;
    DocumentBlokken documenten;
    KorteTeksten teksten;
    const auto levend = [&](std::uint64_t nummer) { return rij.find(nummer) != rij.end(); };
    std::uint64_t laatste = 0;
    std::int64_t at = kHeaderBytes;
    std::vector<DocumentPlek> docs;
    std::unique_ptr<Rekenploeg> ploeg;
    while (at < eind) {
        if (eind - at < 12) {
            uit.Reden = QStringLiteral("het laatste record is afgebroken");
            break;
        }
        if (!v.Zorg(at, at, 8)) {
            uit.Reden = QStringLiteral("het journaal kan niet worden gelezen");
            break;
        }
        const std::uint32_t lengte = qFromLittleEndian<std::uint32_t>(v.Bij(at));
        if (std::int64_t(lengte) > eind - at - 12) {
            uit.Reden = QStringLiteral("het laatste record is afgebroken");
            break;
        }
        // The payload is read in place; what it changes holds only once the
        // record's CRC has matched.
        const std::uint32_t soort = qFromLittleEndian<std::uint32_t>(v.Bij(at + 4));
        const std::int64_t recordEind = at + 8 + std::int64_t(lengte);
        Plaats in(v, at + 8, lengte);
        RecordCrc crc(at, zaad);
        docs.clear();
        bool past = false;
        std::vector<std::uint64_t> weg;
        std::map<std::uint64_t, QuarnEntry> nieuw;
        std::uint32_t teller = 0;
        std::uint64_t vorige = laatste;
        // Before the window moves on, the bytes it leaves (fields and whole
        // entries) are checked; each field is made readable as it comes.
        in.ZetVoorSchuiven([&](std::int64_t behoud) { crc.Tot(v, behoud, docs, inBestand, ploeg); });
        const auto zorg = [&in](std::size_t n) { return in.Zorg(in.Positie(), n); };
        if (soort == static_cast<std::uint32_t>(Soort::Bundel)) {
            std::uint32_t n = 0;
            past = zorg(8) && in.U32(teller) && teller != 0 && in.U32(n) && n <= in.Rest() / 8;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                std::uint64_t nummer = 0;
                past = zorg(8) && in.U64(nummer) && levend(nummer);
                weg.push_back(nummer);
            }
            past = past && zorg(4) && in.U32(n) && n <= in.Rest() / 72;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                QuarnEntry e;
                DocumentPlek doc{};
                past = LeesEntryInPlaats(in, e, documenten, teksten, inBestand, doc) && e.Volgnummer > vorige;
                if (!past) break;
                vorige = e.Volgnummer;
                doc.entry = &nieuw.emplace_hint(nieuw.end(), e.Volgnummer, std::move(e))->second;
                docs.push_back(doc);
            }
            past = past && in.Klaar();
        } else if (soort == static_cast<std::uint32_t>(Soort::Start)) {
            std::uint64_t nummer = 0;
            past = zorg(8) && in.U64(nummer) && in.Klaar() && levend(nummer);
        } else if (soort == static_cast<std::uint32_t>(Soort::Verwijder)) {
            std::uint32_t n = 0;
            past = zorg(4) && in.U32(n) && n <= in.Rest() / 8;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                std::uint64_t nummer = 0;
                past = zorg(8) && in.U64(nummer) && levend(nummer);
                weg.push_back(nummer);
            }
            past = past && in.Klaar();
        }
        in.ZetVoorSchuiven({});
        // What was read is in the window; then the rest of the record (what was
        // not read: no document in it) and its CRC, in shares of the window.
        bool gelezen = !in.Fout();
        if (gelezen) crc.Tot(v, in.Positie(), docs, inBestand, ploeg);
        while (gelezen) {
            const std::int64_t stuk = std::min<std::int64_t>(recordEind + 4 - crc.Klaar(), kVensterBytes);
            if (!v.Zorg(crc.Klaar(), crc.Klaar(), stuk)) {
                gelezen = false;
                break;
            }
            if (crc.Klaar() + stuk == recordEind + 4) {
                crc.Tot(v, recordEind, docs, inBestand, ploeg);
                break;
            }
            crc.Tot(v, crc.Klaar() + stuk, docs, inBestand, ploeg);
        }
        if (!gelezen) {
            uit.Reden = QStringLiteral("het journaal kan niet worden gelezen");
            break;
        }
        if (qFromLittleEndian<std::uint32_t>(v.Bij(recordEind)) != crc.Waarde()) {
            uit.Reden = QStringLiteral("een record klopt niet met zijn controlegetal");
            break;
        }
        if (!past) {
            uit.Reden = QStringLiteral("een record past niet bij de wachtrij");
            break;
        }
        for (const std::uint64_t nummer : weg)
            rij.erase(nummer);
        if (soort == static_cast<std::uint32_t>(Soort::Bundel)) {
            // The batch's nodes go over as they are, each above the last.
            if (rij.empty())
                rij.swap(nieuw);
            else
                while (!nieuw.empty())
                    rij.insert(rij.end(), nieuw.extract(nieuw.begin()));
            laatste = vorige;
            uit.Teller = teller;
        }
        at = recordEind + 4;
        ++uit.Records;
    }
    uit.GoedeBytes = at;
    uit.Afgekapt = at < eind;
    uit.Volgende = laatste + 1;
    if (naar) {
        *naar = std::move(rij);
    } else {
        uit.Rij.reserve(rij.size());
        for (auto& [nummer, e] : rij)
            uit.Rij.push_back(std::move(e));
    }
    return uit;
}

} // namespace

Schrijver::Schrijver(Uit uit) : m_uit(std::move(uit)) {}

void Schrijver::Leeg()
{
    if (m_blok.isEmpty()) return;
    m_uit(m_blok.constData(), m_blok.size());
    m_geschreven += m_blok.size();
    m_blok.resize(0);
}

void Schrijver::Zet(const char* data, std::int64_t n)
{
    m_crc = Crc(m_crc, data, std::size_t(n));
    if (m_blok.size() + n > kBlokBytes) {
        Leeg();
        if (n >= kBlokBytes) {
            m_uit(data, n);
            m_geschreven += n;
            return;
        }
    }
    m_blok.append(data, qsizetype(n));
}

void Schrijver::Put32(std::uint32_t waarde)
{
    char raw[4];
    qToLittleEndian(waarde, raw);
    Zet(raw, 4);
}

void Schrijver::Put64(std::uint64_t waarde)
{
    char raw[8];
    qToLittleEndian(waarde, raw);
    Zet(raw, 8);
}

void Schrijver::Klaar()
{
    Leeg();
}

void Schrijver::Header(std::uint64_t id)
{
    m_crc = 0;
    Zet(kMagic, 8);
    Put32(std::uint32_t(kHeaderBytes));
    Put32(0);
    Put64(id);
    Put32(0);
    const std::uint32_t crc = m_crc;
    Put32(crc);
}

void Schrijver::Record(std::uint64_t id, Soort soort, const QByteArray& inhoud)
{
    m_crc = Zaad(id);
    Put32(std::uint32_t(inhoud.size()));
    Put32(static_cast<std::uint32_t>(soort));
    Zet(inhoud.constData(), inhoud.size());
    const std::uint32_t crc = m_crc;
    Put32(crc);
}

void Schrijver::Bundel(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                       const std::vector<const QuarnEntry*>& nieuw)
{
    Bundel(id, teller, weg, nieuw, {}, nullptr);
}

void Schrijver::Bundel(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                       const std::vector<const QuarnEntry*>& nieuw, const DocumentBron& document,
                       std::vector<std::int64_t>* plekken)
{
    const auto lengte = [](const QuarnEntry& e) {
        return e.JsonPlek >= 0 ? std::int64_t(e.JsonLengte) : std::int64_t(e.Json.size());
    };
    // The length goes first: the labels in UTF-8 are measured before anything is written.
    std::vector<QByteArray> labels;
    labels.reserve(nieuw.size());
    std::int64_t totaal = 12 + std::int64_t(weg.size()) * 8;
    for (const QuarnEntry* e : nieuw) {
        labels.push_back(e->Label.toUtf8());
        totaal += 72 + labels.back().size() + lengte(*e);
    }
    m_crc = Zaad(id);
    Put32(std::uint32_t(totaal));
    Put32(static_cast<std::uint32_t>(Soort::Bundel));
    Put32(teller);
    Put32(std::uint32_t(weg.size()));
    for (const std::uint64_t v : weg)
        Put64(v);
    Put32(std::uint32_t(nieuw.size()));
    for (std::size_t i = 0; i < nieuw.size(); ++i) {
        const QuarnEntry& e = *nieuw[i];
        char vast[64];
        VastDeel(e, vast);
        Zet(vast, 64);
        Put32(std::uint32_t(labels[i].size()));
        Zet(labels[i].constData(), labels[i].size());
        Put32(std::uint32_t(lengte(e)));
        if (plekken) plekken->push_back(m_geschreven + m_blok.size());
        if (e.JsonPlek >= 0) {
            const QByteArray json = document ? document(e) : QByteArray();
            if (json.size() != lengte(e))
                throw StwError(QStringLiteral("Het verzoek van persoon %1 staat niet meer in het journaal").arg(e.Person));
            Zet(json.constData(), json.size());
        } else {
            Zet(e.Json.constData(), e.Json.size());
        }
    }
    const std::uint32_t crc = m_crc;
    Put32(crc);
}

qsizetype EntryBytes(QByteArray& uit, const QuarnEntry& e, const QByteArray& label, const QByteArray& json)
{
    char vast[72];
    VastDeel(e, vast);
    qToLittleEndian(std::uint32_t(label.size()), vast + 64);
    uit.append(vast, 68);
    uit.append(label);
    char n[4];
    qToLittleEndian(std::uint32_t(json.size()), n);
    uit.append(n, 4);
    const qsizetype plek = uit.size();
    uit.append(json);
    return plek;
}

QByteArray BundelKop(std::uint32_t teller, std::uint32_t aantal, std::int64_t entryBytes)
{
    char kop[kBundelKopBytes];
    qToLittleEndian(std::uint32_t(12 + entryBytes), kop);
    qToLittleEndian(static_cast<std::uint32_t>(Soort::Bundel), kop + 4);
    qToLittleEndian(teller, kop + 8);
    qToLittleEndian(std::uint32_t(0), kop + 12);
    qToLittleEndian(aantal, kop + 16);
    return QByteArray(kop, kBundelKopBytes);
}

std::uint32_t BundelCrc(std::uint64_t id, const QByteArray& kop, std::uint32_t entriesCrc, std::int64_t entryBytes)
{
    const std::uint32_t voor = Crc(Zaad(id), kop.constData(), std::size_t(kop.size()));
    return static_cast<std::uint32_t>(::crc32_combine(voor, entriesCrc, z_off_t(entryBytes)));
}

std::uint32_t Crc32(std::uint32_t crc, const char* data, std::int64_t n)
{
    return Crc(crc, data, std::size_t(n));
}

std::uint32_t VoegCrcToe(std::uint32_t crc, std::uint32_t verder, std::int64_t n)
{
    return static_cast<std::uint32_t>(::crc32_combine(crc, verder, z_off_t(n)));
}

namespace {

QByteArray InGeheugen(const std::function<void(Schrijver&)>& maak, qsizetype verwacht = 0)
{
    QByteArray uit;
    uit.reserve(verwacht);
    Schrijver s([&uit](const char* data, std::int64_t n) { uit.append(data, qsizetype(n)); });
    maak(s);
    s.Klaar();
    return uit;
}

} // namespace

QByteArray Header(std::uint64_t id)
{
    return InGeheugen([&](Schrijver& s) { s.Header(id); }, kHeaderBytes);
}

QByteArray Record(std::uint64_t id, Soort soort, const QByteArray& inhoud)
{
    return InGeheugen([&](Schrijver& s) { s.Record(id, soort, inhoud); }, inhoud.size() + 12);
}

QByteArray BundelRecord(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                        const std::vector<const QuarnEntry*>& nieuw)
{
    return InGeheugen([&](Schrijver& s) { s.Bundel(id, teller, weg, nieuw); });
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
    char raw[4];
    qToLittleEndian(std::uint32_t(weg.size()), raw);
    inhoud.append(raw, 4);
    for (const std::uint64_t v : weg)
        Put64(inhoud, v);
    return Record(id, Soort::Verwijder, inhoud);
}

QByteArray Geheel(std::uint64_t id, std::uint32_t teller, const std::vector<const QuarnEntry*>& rij)
{
    return InGeheugen([&](Schrijver& s) {
        s.Header(id);
        s.Bundel(id, teller, {}, rij);
    });
}

std::uint32_t Crc32(const QByteArray& bytes)
{
    return Crc(0, bytes.constData(), std::size_t(bytes.size()));
}

Inhoud Lees(const QByteArray& bytes)
{
    Venster v(bytes.constData(), bytes.size());
    return LeesInPlaats(v, false, nullptr);
}

Inhoud Lees(StwFileStream& in, bool inBestand)
{
    Venster v(in, in.Size());
    return LeesInPlaats(v, inBestand, nullptr);
}

Inhoud LeesOpNummer(StwFileStream& in, std::map<std::uint64_t, QuarnEntry>& rij)
{
    Venster v(in, in.Size());
    return LeesInPlaats(v, true, &rij);
}

} // namespace ZoekwachtrijJournal
