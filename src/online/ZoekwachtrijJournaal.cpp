/*
 * Turns the queue's changes into journal bytes and replays such bytes into a queue. Schrijver
 * passes a header and its records through one buffer to a callback, and the free functions collect
 * that output in memory. For reading, Bron hands out bytes and keeps the running CRC, Lezer keeps
 * reads within one record's payload, and LeesUit applies a record only after its CRC and its
 * contents have passed. The CRC of a record starts from the journal's id, which ties the record to
 * its own journal. Replay ends at the first record that fails and reports how far the good bytes
 * reach.
 */
#include "online/ZoekwachtrijJournaal.h"

#include "online/DocumentBlokken.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ZoekwachtrijJournaal {

namespace {

// Continues crc over n more bytes; 0 starts a new one. With n zero crc comes back unchanged, but
// zlib answers a null pointer with 0, so data must point somewhere even when it is empty, as
// QByteArray::constData does.
std::uint32_t Crc(std::uint32_t crc, const char* data, std::size_t n)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(data), n));
}

// The CRC of the id's eight little-endian bytes, from which a record's CRC starts. A record
// written under another id thus fails the check although its own bytes are whole. The header has
// the id in its bytes and starts from 0.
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

// The bytes of a journal, from memory or from a file read in blocks; every
// byte taken feeds the running CRC.
class Bron
{
public:
    // Only borrows p: the bytes have to outlive the Bron.
    Bron(const char* p, std::int64_t n) : m_geheugen(p), m_grootte(n) {}
    // The stream must stand at its first byte, since m_uitBestand counts from 0 and there is no
    // seek here.
    Bron(StwFileStream& in, std::int64_t n) : m_bestand(&in), m_grootte(n) {}

    std::int64_t Grootte() const { return m_grootte; }
    std::int64_t Positie() const { return m_positie; }
    void BeginCrc(std::uint32_t zaad) { m_crc = zaad; }
    std::uint32_t CrcNu() const { return m_crc; }

    // n bytes into uit; false (and nothing sure about uit) when fewer are left.
    bool Neem(char* uit, std::int64_t n, bool crc = true)
    {
        // Compared by subtraction, so a huge n cannot overflow a sum. A refused call leaves the
        // position and the CRC as they were.
        if (n < 0 || m_grootte - m_positie < n) return false;
        if (n == 0) return true;
        if (!m_bestand) {
            std::memcpy(uit, m_geheugen + m_positie, std::size_t(n));
        } else if (!LeesBestand(uit, n)) {
            return false;
        }
        // Left out for the header, for a record's stored CRC and for bytes whose CRC is added
        // afterwards with VoegCrcToe.
        if (crc) m_crc = Crc(m_crc, uit, std::size_t(n));
        m_positie += n;
        return true;
    }
    // The running CRC continued over n bytes whose own CRC-32 is crc (taken
    // without feeding it).
    void VoegCrcToe(std::uint32_t crc, std::int64_t n)
    {
        // Gives the CRC of A followed by B from the CRC of A, the CRC of B and the length of B,
        // without seeing the bytes. Right only if those n bytes were the last ones taken and were
        // taken with crc false; otherwise they count twice.
        m_crc = static_cast<std::uint32_t>(::crc32_combine(m_crc, crc, z_off_t(n)));
    }
    // Skips n bytes, still feeding the CRC.
    bool SlaOver(std::int64_t n)
    {
        // Goes through the bytes in pieces of at most 64 KB, so a long stretch costs no more
        // memory than a short one.
        char tijdelijk[64 * 1024];
        while (n > 0) {
            const std::int64_t deel = std::min<std::int64_t>(n, sizeof tijdelijk);
            if (!Neem(tijdelijk, deel)) return false;
            n -= deel;
        }
        return true;
    }

private:
    bool LeesBestand(char* uit, std::int64_t n)
    {
        // What the block holds, then more blocks; a large piece straight into uit.
        while (n > 0) {
            if (m_in == m_blok.size()) {
                // The block is used up here, so reading past it keeps the order of the bytes. It
                // stays used up afterwards, and the next small read fills it anew.
                if (n >= kBlokBytes) {
                    if (m_bestand->Read(uit, n) != n) return false;
                    m_uitBestand += n;
                    return true;
                }
                // Cut to what the file has left, so that a shorter read than asked for is a
                // failure and not the normal end of the file.
                m_blok.resize(qsizetype(std::min<std::int64_t>(kBlokBytes, m_grootte - m_uitBestand)));
                if (m_blok.isEmpty() || m_bestand->Read(m_blok.data(), m_blok.size()) != m_blok.size()) return false;
                m_uitBestand += m_blok.size();
                m_in = 0;
            }
            const std::int64_t deel = std::min<std::int64_t>(n, m_blok.size() - m_in);
            std::memcpy(uit, m_blok.constData() + m_in, std::size_t(deel));
            m_in += deel;
            uit += deel;
            n -= deel;
        }
        return true;
    }

    const char* m_geheugen = nullptr;
    StwFileStream* m_bestand = nullptr;
    QByteArray m_blok;
    qsizetype m_in = 0;
    std::int64_t m_grootte = 0;
    std::int64_t m_positie = 0;    // bytes taken
    // Runs ahead of m_positie by the part of m_blok not handed out yet.
    std::int64_t m_uitBestand = 0; // bytes read from the file
    std::uint32_t m_crc = 0;
};

// Reads little-endian fields from a record's payload; any read past its end fails.
class Lezer
{
public:
    // n is the payload's length from the record's prefix; bron must stand at the payload's first
    // byte.
    Lezer(Bron& bron, std::size_t n) : m_bron(bron), m_n(n) {}
    bool U32(std::uint32_t& v)
    {
        char raw[4];
        if (!Bytes(4, raw)) return false;
        v = qFromLittleEndian<std::uint32_t>(raw);
        return true;
    }
    bool U64(std::uint64_t& v)
    {
        char raw[8];
        if (!Bytes(8, raw)) return false;
        v = qFromLittleEndian<std::uint64_t>(raw);
        return true;
    }
    bool Bytes(std::size_t n, char* uit)
    {
        // m_at does not pass m_n, so the unsigned subtraction cannot wrap around.
        if (m_n - m_at < n || !m_bron.Neem(uit, std::int64_t(n))) return false;
        m_at += n;
        return true;
    }
    // Passes over n bytes (still feeding the record's CRC); crc: their own
    // CRC-32. Each byte goes through one CRC: the record's is continued from
    // theirs.
    bool SlaOver(std::size_t n, std::uint32_t& crc)
    {
        if (m_n - m_at < n) return false;
        char tijdelijk[64 * 1024];
        crc = 0;
        for (std::size_t rest = n; rest > 0;) {
            const std::size_t deel = std::min(rest, sizeof tijdelijk);
            // Taken without feeding the record's CRC: the bytes go into crc alone, and the
            // record's CRC is brought up to date after the loop.
            if (!m_bron.Neem(tijdelijk, std::int64_t(deel), false)) return false;
            crc = Crc(crc, tijdelijk, deel);
            rest -= deel;
        }
        m_bron.VoegCrcToe(crc, std::int64_t(n));
        m_at += n;
        return true;
    }
    // The place of the next byte in the journal.
    std::int64_t Positie() const { return m_bron.Positie(); }
    bool Klaar() const { return m_at == m_n; }
    // What LeesUit must still pass over when it stopped early in a payload, so that the record's
    // CRC covers it whole.
    std::size_t Rest() const { return m_n - m_at; }

private:
    Bron& m_bron;
    std::size_t m_n;
    std::size_t m_at = 0;
};

// The fixed part of an entry (64 bytes): number, person, relationship,
// collection, ExpectedNext's date and time, reason, then the id in 32 bytes,
// cut or padded with zeros.
void VastDeel(const QuarnEntry& e, char* vast)
{
    // The offsets are the file format: number at 0, three fields from 8, date at 20, time at 24,
    // reason at 28, id at 32 to 63. LeesEntry reads the same order, so both change together.
    qToLittleEndian(e.Volgnummer, vast);
    qToLittleEndian(std::uint32_t(e.Person), vast + 8);
    qToLittleEndian(std::uint32_t(e.Relationship), vast + 12);
    qToLittleEndian(std::uint32_t(e.Collection), vast + 16);
    qToLittleEndian(e.ExpectedNext.Date().Value(), vast + 20);
    qToLittleEndian(e.ExpectedNext.Time().Value(), vast + 24);
    qToLittleEndian(std::uint32_t(e.Reason), vast + 28);
    const qsizetype idLengte = std::min<qsizetype>(e.RequestId.size(), 32);
    // The zeros come first so that a short id leaves no stray stack bytes in the file. Replay
    // takes only a full id, so an entry needs its RequestId before it is laid out.
    std::memset(vast + 32, 0, 32);
    std::memcpy(vast + 32, e.RequestId.constData(), std::size_t(idLengte));
}

// Reads exactly 32 characters and takes lowercase digits only; an id padded with zeros is refused.
bool GeldigId(const char* p)
{
    for (int i = 0; i < 32; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f'))) return false;
    return true;
}

// Reads one entry in the layout of VastDeel, then label and document, each behind its length.
// False leaves e half filled, and the record it came from is then not applied.
bool LeesEntry(Lezer& in, QuarnEntry& e, DocumentBlokken& documenten, bool inBestand)
{
    std::uint32_t persoon = 0, relatie = 0, verzameling = 0, datum = 0, tijd = 0, reden = 0, n = 0;
    char id[32];
    if (!in.U64(e.Volgnummer) || !in.U32(persoon) || !in.U32(relatie) || !in.U32(verzameling) || !in.U32(datum) ||
        !in.U32(tijd) || !in.U32(reden) || !in.Bytes(32, id))
        return false;
    // The upper bounds keep the casts to a signed 32-bit number below from turning negative.
    if (persoon == 0 || persoon > 0x7FFFFFFFu || verzameling > 0x7FFFFFFFu) return false;
    if (relatie > 6 || relatie == 5 || reden < 2 || reden > 6 || !GeldigId(id)) return false;
    e.Person = std::int32_t(persoon);
    e.Relationship = std::int32_t(relatie);
    e.Collection = std::int32_t(verzameling);
    e.ExpectedNext = objDateTime(objDate(datum), objTime(tijd));
    e.Reason = std::int32_t(reden);
    e.RequestId = QByteArray(id, 32);
    // Each text its exact size: a queue of many documents carries no slack.
    if (!in.U32(n) || n > kMaxLabelBytes || n > in.Rest()) return false;
    // A label of usual length passes through the stack on its way to the text.
    char kort[256];
    QByteArray lang;
    char* label = kort;
    // A label of 256 bytes still fits in kort; one of 257 goes through lang.
    if (n > sizeof kort) {
        lang.resize(qsizetype(n));
        label = lang.data();
    }
    if (!in.Bytes(n, label)) return false;
    e.Label = QString::fromUtf8(label, qsizetype(n));
    // Checked against what the record has left before room is asked for, so a damaged length
    // cannot claim memory beyond the record.
    if (!in.U32(n) || n > kMaxJsonBytes || n > in.Rest()) return false;
    e.InProgress = false;
    if (inBestand) {
        // Left where it is: the queue reads it when the request is made.
        e.Json = QByteArray();
        // Noted before SlaOver moves the position past the document.
        e.JsonPlek = in.Positie();
        e.JsonLengte = n;
        // Fills JsonCrc with the document's own CRC, while the record's CRC still covers those
        // bytes too.
        return in.SlaOver(n, e.JsonCrc);
    }
    // The documents of a replay side by side in a few large blocks.
    char* json = nullptr;
    // Ruimte points json at the room behind e.Json; the read below fills it.
    e.Json = documenten.Ruimte(qsizetype(n), json);
    return in.Bytes(n, json);
}

// Without a good header Geldig stays false and Reden says why. After that Geldig is true even if
// replay stops early: the result then holds the queue as of the last good record, with Afgekapt
// and Reden set.
Inhoud LeesUit(Bron& bron, bool inBestand)
{
    Inhoud uit;
    const std::int64_t eind = bron.Grootte();
    if (eind > kMaxBytes) {
        uit.Reden = QStringLiteral("het journaal is te groot");
        return uit;
    }
    char d[kHeaderBytes];
    // The header: magic at 0, its own length at 8, zero at 12, the id at 16, zero at 24, and at 28
    // the CRC of the 28 bytes before it.
    if (eind < kHeaderBytes || !bron.Neem(d, kHeaderBytes, false) || std::memcmp(d, kMagic, 8) != 0 ||
        qFromLittleEndian<std::uint32_t>(d + 8) != std::uint32_t(kHeaderBytes) ||
        qFromLittleEndian<std::uint32_t>(d + 12) != 0 || qFromLittleEndian<std::uint32_t>(d + 24) != 0 ||
        qFromLittleEndian<std::uint32_t>(d + 28) != Crc(0, d, 28)) {
        uit.Reden = QStringLiteral("het journaal heeft een onbekende opbouw");
        return uit;
    }
    uit.Geldig = true;
    uit.Id = qFromLittleEndian<std::uint64_t>(d + 16);
    const std::uint32_t zaad = Zaad(uit.Id);

    // The entries in rising number (each batch appends above the last one),
    // those removed marked; an entry is found by its number in a binary search,
    // and the living ones are gathered once at the end.
    std::vector<QuarnEntry> rij;
    // Runs parallel to rij, index for index. Removed entries stay in rij until the end, so the
    // binary search and the indices hold.
    std::vector<bool> levend;
    DocumentBlokken documenten;
    std::size_t weggehaald = 0;
    // The index of a living entry, or -1 for a number that is unknown or already removed.
    const auto plek = [&](std::uint64_t v) -> std::ptrdiff_t {
        const auto it = std::lower_bound(rij.begin(), rij.end(), v,
                                         [](const QuarnEntry& e, std::uint64_t x) { return e.Volgnummer < x; });
        if (it == rij.end() || it->Volgnummer != v || !levend[std::size_t(it - rij.begin())]) return -1;
        return it - rij.begin();
    };
    std::uint64_t laatste = 0;
    std::int64_t at = kHeaderBytes;
    while (at < eind) {
        // The least a record takes: 4 bytes of length, 4 of kind and 4 of CRC.
        if (eind - at < 12) {
            uit.Reden = QStringLiteral("het laatste record is afgebroken");
            break;
        }
        // Before the prefix is read, because length and kind count in the CRC.
        bron.BeginCrc(zaad);
        char kop[8];
        if (!bron.Neem(kop, 8)) {
            uit.Reden = QStringLiteral("het journaal kan niet worden gelezen");
            break;
        }
        const std::uint32_t lengte = qFromLittleEndian<std::uint32_t>(kop);
        // With 100 bytes left a payload may be 88 at most. Compared in 64 bits, so a damaged
        // length near 4 GiB does not wrap.
        if (std::int64_t(lengte) > eind - at - 12) {
            uit.Reden = QStringLiteral("het laatste record is afgebroken");
            break;
        }
        // The payload is read as it comes; what it changes holds only once the
        // record's CRC has matched.
        const std::uint32_t soort = qFromLittleEndian<std::uint32_t>(kop + 4);
        Lezer in(bron, lengte);
        // Starts false, so a record of an unknown kind is refused even if its CRC matches.
        bool past = false;
        std::vector<std::uint64_t> weg;
        std::vector<QuarnEntry> nieuw;
        std::uint32_t teller = 0;
        // The rising order is checked on from the last accepted number; laatste itself moves only
        // once the record is accepted.
        std::uint64_t vorige = laatste;
        if (soort == static_cast<std::uint32_t>(Soort::Bundel)) {
            std::uint32_t n = 0;
            // A number takes 8 bytes, so a count the payload cannot hold is refused before the
            // loop runs.
            past = in.U32(teller) && teller != 0 && in.U32(n) && n <= in.Rest() / 8;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                std::uint64_t v = 0;
                past = in.U64(v) && plek(v) >= 0;
                weg.push_back(v);
            }
            // An entry takes at least 72 bytes, 64 fixed and two lengths of 4. With 720 bytes
            // left, a count above 10 is refused before reserve sees it.
            past = past && in.U32(n) && n <= in.Rest() / 72;
            if (past) nieuw.reserve(n);
            for (std::uint32_t i = 0; past && i < n; ++i) {
                QuarnEntry e;
                past = LeesEntry(in, e, documenten, inBestand) && e.Volgnummer > vorige;
                vorige = e.Volgnummer;
                nieuw.push_back(std::move(e));
            }
            past = past && in.Klaar();
        } else if (soort == static_cast<std::uint32_t>(Soort::Start)) {
            std::uint64_t v = 0;
            // A start record must name a living entry but changes nothing in the queue: after a
            // replay InProgress is false for that entry as well.
            past = in.U64(v) && in.Klaar() && plek(v) >= 0;
        } else if (soort == static_cast<std::uint32_t>(Soort::Verwijder)) {
            std::uint32_t n = 0;
            past = in.U32(n) && n <= in.Rest() / 8;
            for (std::uint32_t i = 0; past && i < n; ++i) {
                std::uint64_t v = 0;
                past = in.U64(v) && plek(v) >= 0;
                weg.push_back(v);
            }
            past = past && in.Klaar();
        }
        char staart[4];
        // The unread rest is fed to the CRC even when past is false. Damage is thus reported as a
        // wrong CRC, and only a whole record can be said not to fit. The stored CRC itself is not
        // fed.
        const bool heel = bron.SlaOver(std::int64_t(in.Rest())) && bron.Neem(staart, 4, false);
        if (!heel) {
            uit.Reden = QStringLiteral("het journaal kan niet worden gelezen");
            break;
        }
        if (qFromLittleEndian<std::uint32_t>(staart) != bron.CrcNu()) {
            uit.Reden = QStringLiteral("een record klopt niet met zijn controlegetal");
            break;
        }
        if (!past) {
            uit.Reden = QStringLiteral("een record past niet bij de wachtrij");
            break;
        }
        // Looked up again, since a number listed twice in one record passes the check above twice.
        // With 7 and 7, the second finds nothing and weggehaald goes up by one, which the size
        // reserved at the end relies on.
        for (const std::uint64_t v : weg)
            if (const std::ptrdiff_t i = plek(v); i >= 0) {
                levend[std::size_t(i)] = false;
                ++weggehaald;
            }
        if (soort == static_cast<std::uint32_t>(Soort::Bundel)) {
            if (rij.empty()) {
                rij = std::move(nieuw);
            } else {
                rij.reserve(rij.size() + nieuw.size());
                std::move(nieuw.begin(), nieuw.end(), std::back_inserter(rij));
            }
            // Only the flags of the new entries are set; the older ones keep theirs.
            levend.resize(rij.size(), true);
            // After a batch without entries this is still the old number.
            laatste = vorige;
            uit.Teller = teller;
        }
        at += std::int64_t(lengte) + 12;
        ++uit.Records;
    }
    // The end of the last accepted record, or of the header if there was none.
    uit.GoedeBytes = at;
    uit.Afgekapt = at < eind;
    // Counted from the highest number read, removed entries included; 1 for a journal without
    // entries.
    uit.Volgende = laatste + 1;
    if (weggehaald == 0) {
        uit.Rij = std::move(rij);
    } else {
        uit.Rij.reserve(rij.size() - weggehaald);
        for (std::size_t i = 0; i < rij.size(); ++i)
            if (levend[i]) uit.Rij.push_back(std::move(rij[i]));
    }
    return uit;
}

} // namespace

Schrijver::Schrijver(Uit uit) : m_uit(std::move(uit)) {}

// Hands the gathered bytes to m_uit and empties the block while keeping its room. If m_uit throws,
// the bytes are still in m_blok and not counted in m_geschreven.
void Schrijver::Leeg()
{
    if (m_blok.isEmpty()) return;
    m_uit(m_blok.constData(), m_blok.size());
    m_geschreven += m_blok.size();
    m_blok.resize(0);
}

// Small pieces gather in m_blok; one of kBlokBytes or more goes straight out. What was waiting
// leaves first, or the bytes would change order. The CRC takes them here, whether or not they have
// left yet.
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

// Must follow the last record: until then its tail may still be waiting in m_blok.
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
    // Taken after 28 bytes. Writing it feeds m_crc as well, so each record sets m_crc anew before
    // its first byte.
    const std::uint32_t crc = m_crc;
    Put32(crc);
}

// The length written is that of inhoud alone; the 12 bytes around it are not counted.
void Schrijver::Record(std::uint64_t id, Soort soort, const QByteArray& inhoud)
{
    m_crc = Zaad(id);
    Put32(std::uint32_t(inhoud.size()));
    Put32(static_cast<std::uint32_t>(soort));
    Zet(inhoud.constData(), inhoud.size());
    const std::uint32_t crc = m_crc;
    Put32(crc);
}

// Without a source for documents: an entry whose document lies in the file (JsonPlek not negative)
// makes this throw, unless its length is 0.
void Schrijver::Bundel(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                       const std::vector<const QuarnEntry*>& nieuw)
{
    Bundel(id, teller, weg, nieuw, {}, nullptr);
}

// Writes a batch straight from the entries. For LeesUit to accept it, teller must not be 0, weg
// must name living entries, and nieuw must rise in number above what came before.
void Schrijver::Bundel(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                       const std::vector<const QuarnEntry*>& nieuw, const DocumentBron& document,
                       std::vector<std::int64_t>* plekken)
{
    // An entry left in the file has an empty Json, so its length comes from JsonLengte.
    const auto lengte = [](const QuarnEntry& e) {
        return e.JsonPlek >= 0 ? std::int64_t(e.JsonLengte) : std::int64_t(e.Json.size());
    };
    // The length goes first: the labels in UTF-8 are measured before anything is written.
    std::vector<QByteArray> labels;
    labels.reserve(nieuw.size());
    // The 12 bytes are teller and the two counts. One removal and one entry with a label of 5
    // bytes and a document of 100 give 12 + 8 + 72 + 5 + 100 = 197.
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
        // Bytes handed out plus bytes still waiting: the document's place counted from the first
        // byte this Schrijver was given. It is a place in the file only if the writing began at
        // the file's start.
        if (plekken) plekken->push_back(m_geschreven + m_blok.size());
        if (e.JsonPlek >= 0) {
            const QByteArray json = document ? document(e) : QByteArray();
            // The length is already written, so a document of another size would shift whatever
            // follows. The throw leaves half a record in the output, which the caller has to
            // discard.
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

// Appends one entry in the layout Bundel uses and returns where its document begins in uit. With
// uit empty and a label of 5 bytes that is 68 + 5 + 4 = 77.
qsizetype EntryBytes(QByteArray& uit, const QuarnEntry& e, const QByteArray& label, const QByteArray& json)
{
    char vast[72];
    VastDeel(e, vast);
    // Placed right behind the 64 fixed bytes, so one append of 68 takes both.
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

// The first 20 bytes of a batch without removals, for entries laid out by EntryBytes. The length
// counts teller and both counts but not itself or the kind: 1000 bytes of entries give 1012.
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

// The CRC that closes such a batch. entriesCrc must be started from 0 over the entries alone;
// joining it behind the prefix lets the entries be written before their number is known.
std::uint32_t BundelCrc(std::uint64_t id, const QByteArray& kop, std::uint32_t entriesCrc, std::int64_t entryBytes)
{
    const std::uint32_t voor = Crc(Zaad(id), kop.constData(), std::size_t(kop.size()));
    return static_cast<std::uint32_t>(::crc32_combine(voor, entriesCrc, z_off_t(entryBytes)));
}

std::uint32_t Crc32(std::uint32_t crc, const char* data, std::int64_t n)
{
    return Crc(crc, data, std::size_t(n));
}

// verder is the CRC, started from 0, of the n bytes that follow those of crc.
std::uint32_t VoegCrcToe(std::uint32_t crc, std::uint32_t verder, std::int64_t n)
{
    return static_cast<std::uint32_t>(::crc32_combine(crc, verder, z_off_t(n)));
}

namespace {

// Runs maak on a Schrijver that appends to a byte array. verwacht only reserves room; a wrong
// guess does not change the result.
QByteArray InGeheugen(const std::function<void(Schrijver&)>& maak, qsizetype verwacht = 0)
{
    QByteArray uit;
    uit.reserve(verwacht);
    Schrijver s([&uit](const char* data, std::int64_t n) { uit.append(data, qsizetype(n)); });
    maak(s);
    // Without this the bytes still in the block would be missing from uit.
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

// The payload is a 32-bit count and then the numbers, 8 bytes each, as LeesUit expects.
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

// A whole journal as a header and one batch. With rij empty the batch is still written, so teller
// survives a replay.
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

// The documents are copied out, so the result does not lean on bytes.
Inhoud Lees(const QByteArray& bytes)
{
    Bron bron(bytes.constData(), bytes.size());
    return LeesUit(bron, false);
}

Inhoud Lees(StwFileStream& in, bool inBestand)
{
    // Bron counts from the file's start, and so do the places it gives for documents. With
    // inBestand those places hold only while the file keeps its present layout.
    in.Seek(0);
    Bron bron(in, in.Size());
    return LeesUit(bron, inBestand);
}

} // namespace ZoekwachtrijJournaal
