#include "online/Zoekwachtrij.h"

#include "base/Log.h"
#include "base/Md5.h"
#include "base/nsStirwen.h"
#include "online/MatchNames.h"
#include "online/MatchingRequestJson.h"
#include "online/Rekenploeg.h"
#include "online/ZoekwachtrijJournaal.h"
#include "person/PersoonRec.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "settings/nsStirwenSettings.h"
#include "tree/HuwelijkenMomentopname.h"
#include "tree/PersoonLabel.h"
#include "tree/RelatiesMomentopname.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/TekstenOnthouden.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>

const char* QuarnRelatieWoord(std::int32_t relatie)
{
    switch (relatie) {
    case 0: return "individual";
    case 1: return "spouse";
    case 2: return "parent";
    case 3: return "child";
    case 6: return "sibling";
    default: return "unknown";
    }
}

const char* QuarnRedenWoord(std::int32_t reden)
{
    switch (reden) {
    case 2: return "new data";
    case 3: return "changed data";
    case 4: return "expired data";
    case 5: return "changed settings";
    case 6: return "forced";
    default: return "unknown";
    }
}

namespace {

Zoekwachtrij::TestFouten& Fouten()
{
    static Zoekwachtrij::TestFouten fouten;
    return fouten;
}

// Writes n bytes that follow al bytes already written for the same record; for
// the tests the write stops after byte knipNa of the record, runs na, and goes on.
void SchrijfMetKnip(StwFileStream& uit, const char* data, std::int64_t n, std::int64_t al)
{
    const Zoekwachtrij::TestFouten& fouten = Fouten();
    if (fouten.knipNa >= al && fouten.knipNa < al + n) {
        const std::int64_t deel = fouten.knipNa - al;
        if (deel > 0) uit.Write(data, deel);
        if (fouten.na) fouten.na();
        uit.Write(data + deel, n - deel);
    } else {
        uit.Write(data, n);
    }
}

void LogFout(const QString& tekst)
{
    StwLog::Log(QStringLiteral("Quarn [FOUT]: ") + tekst);
}

// A streamed batch starts the write-back of what it wrote in runs of this many
// bytes: each block as soon as it is written, so that the disk writes while the
// batch is made.
constexpr std::int64_t kStartSchrijvenVanaf = ZoekwachtrijJournaal::kBlokBytes;

// A journal bigger than this that holds mostly removed entries is written anew.
constexpr std::int64_t kHerschrijfVanaf = 256 * 1024;

// A batch whose documents pass this many bytes goes to the journal while it is
// made, in blocks of about this size (Zoekwachtrij::Stroom).
constexpr std::int64_t kStroomVanaf = ZoekwachtrijJournaal::kBlokBytes;

// The local date and time, as objDateTime() gives it. Reading the clock as
// local time asks the system for its time zone each time (a status read of the
// zone file); a batch of many admissions reads it once per hundredth of a
// second, the precision of the time kept, and takes the same value within it.
objDateTime Nu()
{
    thread_local std::int64_t honderdste = -1;
    thread_local objDateTime waarde{objDate(0), objTime(0)};
    const std::int64_t nu = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count() /
                            10;
    if (nu != honderdste) {
        waarde = objDateTime();
        honderdste = nu;
    }
    return waarde;
}

// Whether the bytes are ASCII alone: eight at a time.
bool Ascii(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    std::uint64_t of = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        of |= w;
    }
    for (; i < n; ++i)
        of |= std::uint8_t(p[i]);
    return (of & 0x8080808080808080ull) == 0;
}

// The 32 digits of the MD5 of n bytes (as Md5HexDigest takes them: up to a zero byte).
void Md5Cijfers(const char* data, std::size_t n, char uit[32])
{
    const char* nul = static_cast<const char*>(std::memchr(data, 0, n));
    const std::size_t lengte = nul ? std::size_t(nul - data) : n;
    MD5_CTX md5;
    MD5Init(md5);
    MD5Update(md5, data, std::uint32_t(lengte));
    std::uint8_t digest[16];
    MD5Final(digest, md5);
    static constexpr char kCijfers[] = "0123456789abcdef";
    for (int k = 0; k < 16; ++k) {
        uit[2 * k] = kCijfers[digest[k] >> 4];
        uit[2 * k + 1] = kCijfers[digest[k] & 0x0f];
    }
}

// The request id of a document: the MD5 of its Windows-1252 bytes; a
// document of ASCII alone is its own.
QByteArray VerzoekId(const QByteArray& json)
{
    const QByteArray ansi = Ascii(json) ? json : UnicodeToCodePage(QString::fromUtf8(json), CodePage::Windows1252);
    QByteArray id(32, Qt::Uninitialized);
    Md5Cijfers(ansi.constData(), std::size_t(ansi.size()), id.data());
    return id;
}

// One thread that runs one task at a time beside the calling one: Geef hands
// a task over (the one before it done), Wacht returns once it is done. The
// destructor waits for it and stops the thread.
class Achtergrond
{
public:
    Achtergrond() : m_draad([this] { Werk(); }) {}
    ~Achtergrond()
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_stop = true;
        }
        m_taakKlaar.notify_all();
        m_draad.join();
    }
    Achtergrond(const Achtergrond&) = delete;
    Achtergrond& operator=(const Achtergrond&) = delete;

    void Geef(std::function<void()> taak)
    {
        Wacht();
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_taak = std::move(taak);
            m_bezig = true;
        }
        m_taakKlaar.notify_all();
    }
    void Wacht()
    {
        std::unique_lock<std::mutex> slot(m_mutex);
        m_gedaan.wait(slot, [this] { return !m_bezig; });
    }

private:
    void Werk()
    {
        std::unique_lock<std::mutex> slot(m_mutex);
        for (;;) {
            m_taakKlaar.wait(slot, [this] { return m_stop || m_taak; });
            if (!m_taak) return;
            std::function<void()> taak = std::move(m_taak);
            m_taak = nullptr;
            slot.unlock();
            taak();
            slot.lock();
            m_bezig = false;
            m_gedaan.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_taakKlaar;
    std::condition_variable m_gedaan;
    std::function<void()> m_taak;
    bool m_bezig = false;
    bool m_stop = false;
    std::thread m_draad;
};

} // namespace

// ---- the queue

// A batch on its way to the journal. Its record is laid out in the file as it
// comes: room for the prefix, then each entry as it is admitted (gathered in
// one buffer and appended a block at a time); when the batch ends, the CRC
// after the entries and the prefix in its room, then one sync. Until the
// prefix is there the record is not whole (its room reads as zeros), so a run
// killed meanwhile leaves the queue as it was before the batch. An entry laid
// out keeps only the place of its document, as a replay does (Document reads
// it from the block until the block is written; a block that cannot be
// written gives its entries their documents back). Entries that came without
// their request id get it when their block is written. A batch that removes
// an entry (its prefix would be longer) or loses one of its own is not closed
// in place: the journal is then written anew whole, the documents read from
// where they were streamed.
struct Zoekwachtrij::Stroom
{
    std::uint64_t id = 0;
    std::int64_t begin = 0;       // where the record begins in the file
    std::int64_t eind = 0;        // the end of what is written of it
    std::int64_t entryBytes = 0;  // entries' bytes written
    std::uint32_t entriesCrc = 0; // their CRC-32
    std::uint32_t blokCrc = 0;    // the CRC-32 of the entries in blok
    std::size_t aantal = 0;       // entries laid out
    bool mislukt = false;         // a write failed: the rest stays in memory
    QByteArray blok;              // entries laid out, not yet written
    struct InBlok
    {
        std::uint64_t volgnummer;
        qsizetype begin;      // of the entry in blok
        qsizetype plek;       // of its document in blok
        std::uint32_t lengte; // of its document
        std::uint32_t crc;    // of its document
        bool zonderId;        // its RequestId is made when the block is written
    };
    std::vector<InBlok> inBlok;
    std::int64_t geschreven = 0;  // bytes written for the batch (tests cut there)
    // Where the write-back not yet started begins (the writer thread's alone).
    std::int64_t aangezet = 0;
    // The helpers of the digests, started at the first block that wants them.
    std::unique_ptr<Rekenploeg> ploeg;
    // A full block on its way to the file: its ids made, its CRC taken and
    // its bytes written on the writer thread while the next one is laid
    // out. One at a time; it is collected (Zoekwachtrij::VerzamelStroom)
    // before the next is handed over, once the next is half laid out, and
    // before the batch ends or anything else reads or writes the journal.
    struct Onderweg
    {
        QByteArray blok;
        std::vector<InBlok> inBlok;
        std::int64_t plek = 0;                // where blok goes in the file
        std::unique_ptr<StwFileStream> uit;   // opened for it, its size checked
        std::uint32_t blokCrc = 0;            // the entries' CRC of blok, once written
        bool gelukt = false;
        QString fout;
    };
    std::unique_ptr<Onderweg> onderweg;
    // Room of a block collected, for the block after the next.
    QByteArray reserve;
    std::vector<InBlok> reserveInBlok;
    // Last: stopped before the blocks it works on go.
    std::unique_ptr<Achtergrond> schrijver;
};

Zoekwachtrij::Zoekwachtrij(QString journaal) : m_pad(std::move(journaal)) {}

Zoekwachtrij::~Zoekwachtrij() = default;

void Zoekwachtrij::ZetTestFouten(TestFouten fouten)
{
    Fouten() = std::move(fouten);
}

std::int64_t Zoekwachtrij::Gewicht(const QuarnEntry& e)
{
    return 80 + e.Label.size() * 2 + (e.JsonPlek >= 0 ? std::int64_t(e.JsonLengte) : e.Json.size());
}

QByteArray Zoekwachtrij::Document(const QuarnEntry& e) const
{
    QByteArray json;
    return LeesDocument(e, json) ? json : QByteArray();
}

bool Zoekwachtrij::LeesDocument(const QuarnEntry& e, QByteArray& json) const
{
    if (e.JsonPlek < 0) {
        json = e.Json;
        return true;
    }
    if (m_stroom && e.JsonPlek >= m_stroom->eind) {
        // In the block of a streaming batch, not yet written.
        const std::int64_t plek = e.JsonPlek - m_stroom->eind;
        if (plek + std::int64_t(e.JsonLengte) > m_stroom->blok.size()) return false;
        json = QByteArray(m_stroom->blok.constData() + plek, qsizetype(e.JsonLengte));
        return ZoekwachtrijJournaal::Crc32(json) == e.JsonCrc;
    }
    if (m_stroom && m_stroom->onderweg && e.JsonPlek >= m_stroom->onderweg->plek) {
        // In the block on its way to the file (the writer does not change documents' bytes).
        const Stroom::Onderweg& o = *m_stroom->onderweg;
        const std::int64_t plek = e.JsonPlek - o.plek;
        if (plek + std::int64_t(e.JsonLengte) > o.blok.size()) return false;
        json = QByteArray(o.blok.constData() + plek, qsizetype(e.JsonLengte));
        return ZoekwachtrijJournaal::Crc32(json) == e.JsonCrc;
    }
    try {
        StwFileStream in(m_pad, StwOpenMode::Read);
        json = Document(in, e);
        return json.size() == qsizetype(e.JsonLengte) && ZoekwachtrijJournaal::Crc32(json) == e.JsonCrc;
    } catch (const StwError& fout) {
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden gelezen: ") + fout.Message());
        return false;
    }
}

QByteArray Zoekwachtrij::Document(StwFileStream& in, const QuarnEntry& e) const
{
    if (e.JsonPlek < 0) return e.Json;
    QByteArray json;
    if (in.Size() >= e.JsonPlek + std::int64_t(e.JsonLengte)) {
        json.resize(qsizetype(e.JsonLengte));
        if (in.ReadAt(json.data(), json.size(), e.JsonPlek) != json.size()) json.clear();
    }
    // Only the bytes read back for it: the same CRC-32.
    if (json.size() != qsizetype(e.JsonLengte) || ZoekwachtrijJournaal::Crc32(json) != e.JsonCrc) {
        LogFout(QStringLiteral("het verzoek van persoon %1 staat niet meer in het journaal: ").arg(e.Person) + m_pad);
        return QByteArray();
    }
    return json;
}

std::size_t Zoekwachtrij::VerwijderOnleesbare()
{
    std::vector<std::uint64_t> weg;
    for (const auto& [v, e] : m_rij)
        if (QByteArray json; !LeesDocument(e, json)) weg.push_back(v);
    for (const std::uint64_t v : weg)
        Haal(v);
    return weg.size();
}

const QuarnEntry* Zoekwachtrij::Kop() const
{
    return m_rij.empty() ? nullptr : &m_rij.begin()->second;
}

const QuarnEntry* Zoekwachtrij::Eerste(std::int32_t persoon) const
{
    const auto it = m_perPersoon.find(persoon);
    if (it == m_perPersoon.end() || it->second.empty()) return nullptr;
    return &m_rij.at(it->second.front());
}

std::int32_t Zoekwachtrij::Positie(std::int32_t persoon) const
{
    const auto it = m_perPersoon.find(persoon);
    if (it == m_perPersoon.end() || it->second.empty()) return 0;
    return std::int32_t(std::distance(m_rij.begin(), m_rij.find(it->second.front()))) + 1;
}

MyHeritageMatch Zoekwachtrij::NieuweMatchRecord(std::int32_t persoon, const objDateTime& nu)
{
    MyHeritageMatch m(persoon, 1);
    m.SetCallDateTime(nu);
    objDateTime volgende = nu;
    volgende.Add(0, 10, 0, 0);
    m.SetNextDateTime(volgende);
    return m;
}

void Zoekwachtrij::NieuweMatchToevoegen(std::int32_t persoon, const objDateTime& nu)
{
    if (m_nieuweMatchPlek.emplace(persoon, m_nieuweMatches.size()).second) m_nieuweMatches.push_back({persoon, nu});
}

std::optional<MyHeritageMatch> Zoekwachtrij::NieuweMatch(std::int32_t persoon) const
{
    const auto it = m_nieuweMatchPlek.find(persoon);
    if (it == m_nieuweMatchPlek.end()) return std::nullopt;
    const NieuwGezien& n = m_nieuweMatches[it->second];
    return NieuweMatchRecord(n.persoon, n.nu);
}

std::vector<MyHeritageMatch> Zoekwachtrij::NeemNieuweMatches()
{
    m_nieuweMatchPlek.clear();
    const std::vector<NieuwGezien> gezien = std::exchange(m_nieuweMatches, {});
    // Made whole once, at their exact number.
    std::vector<MyHeritageMatch> uit;
    uit.reserve(gezien.size());
    for (const NieuwGezien& n : gezien)
        uit.push_back(NieuweMatchRecord(n.persoon, n.nu));
    return uit;
}

void Zoekwachtrij::BeginBundel()
{
    // With a journal each document is allocated alone: a large batch leaves its
    // documents in the journal as it goes, and the memory of those written is
    // used again for the next ones.
    if (m_bundelDiepte++ == 0) m_hergebruik = std::make_unique<MatchingRequestHergebruik>(m_pad.isEmpty());
}

void Zoekwachtrij::EindBundel(std::uint32_t teller)
{
    if (m_bundelDiepte == 0 || --m_bundelDiepte > 0) return;
    m_hergebruik.reset();
    const bool veranderd = !m_bundelNieuw.empty() || !m_bundelWeg.empty() || teller != m_teller;
    m_teller = teller;
    if (m_stroom) {
        if (!SluitStroom())
            SchrijfGeheel();
        else if (m_bytes > kHerschrijfVanaf && m_bytes > 2 * m_levend + ZoekwachtrijJournaal::kHeaderBytes)
            SchrijfGeheel();
    } else if (veranderd) {
        std::vector<const QuarnEntry*> nieuw;
        nieuw.reserve(m_bundelNieuw.size());
        for (const std::uint64_t v : m_bundelNieuw)
            nieuw.push_back(&m_rij.at(v));
        std::int64_t groei = 0;
        for (const QuarnEntry* e : nieuw)
            groei += Gewicht(*e);
        if (!m_bundelNieuw.empty() || !m_bundelWeg.empty())
            Schrijf([&](ZoekwachtrijJournaal::Schrijver& s) { s.Bundel(m_id, m_teller, m_bundelWeg, nieuw); }, true,
                    groei);
    }
    m_bundelNieuw.clear();
    m_bundelWeg.clear();
    m_bundelBytes = 0;
    // Starts made while the batch streamed, after its record.
    for (const std::uint64_t v : std::exchange(m_stroomStarts, {}))
        if (const auto it = m_rij.find(v); it != m_rij.end() && it->second.InProgress)
            Schrijf(ZoekwachtrijJournaal::StartRecord(m_id, v), false);
}

std::uint64_t Zoekwachtrij::Voegtoe(QuarnEntry entry)
{
    const std::uint64_t v = m_volgende++;
    entry.Volgnummer = v;
    const std::int64_t gewicht = Gewicht(entry);
    m_levend += gewicht;
    m_perPersoon[entry.Person].push_back(v);
    m_rij.emplace(v, std::move(entry));
    if (m_bundelDiepte > 0) {
        m_bundelNieuw.push_back(v);
        m_bundelBytes += gewicht;
        if (m_stroom)
            StroomEntry(v);
        else if (m_bundelBytes >= (Fouten().stroomVanaf >= 0 ? Fouten().stroomVanaf : kStroomVanaf))
            BeginStroom();
    } else {
        const QuarnEntry* e = &m_rij.at(v);
        Schrijf([&](ZoekwachtrijJournaal::Schrijver& s) { s.Bundel(m_id, m_teller, {}, {e}); });
    }
    return v;
}

void Zoekwachtrij::Haal(std::uint64_t v)
{
    const auto it = m_rij.find(v);
    auto& lijst = m_perPersoon[it->second.Person];
    lijst.erase(std::find(lijst.begin(), lijst.end(), v));
    if (lijst.empty()) m_perPersoon.erase(it->second.Person);
    m_levend -= Gewicht(it->second);
    m_rij.erase(it);
}

bool Zoekwachtrij::Verwijder(std::uint64_t v)
{
    if (m_rij.count(v) == 0) return false;
    Haal(v);
    if (m_bundelDiepte > 0) {
        // One added in this batch leaves no trace in it.
        const auto nieuw = std::find(m_bundelNieuw.begin(), m_bundelNieuw.end(), v);
        if (nieuw != m_bundelNieuw.end())
            m_bundelNieuw.erase(nieuw);
        else
            m_bundelWeg.push_back(v);
    } else {
        // Not synced: a removal lost with the machine only asks a person again.
        Schrijf(ZoekwachtrijJournaal::VerwijderRecord(m_id, {v}), false);
    }
    return true;
}

std::size_t Zoekwachtrij::VerwijderPersoon(std::int32_t persoon)
{
    const auto it = m_perPersoon.find(persoon);
    if (it == m_perPersoon.end()) return 0;
    const std::vector<std::uint64_t> weg = it->second;
    BeginBundel();
    for (const std::uint64_t v : weg)
        Verwijder(v);
    EindBundel(m_teller);
    return weg.size();
}

bool Zoekwachtrij::Start(std::uint64_t v)
{
    const auto it = m_rij.find(v);
    if (it == m_rij.end()) return false;
    it->second.InProgress = true;
    if (m_stroom) {
        // Not between the streamed batch's bytes: after its record.
        m_stroomStarts.push_back(v);
        return true;
    }
    // Not synced: a replay puts started entries back to waiting anyway.
    Schrijf(ZoekwachtrijJournaal::StartRecord(m_id, v), false);
    return true;
}

bool Zoekwachtrij::ZetWachtend(std::uint64_t v)
{
    const auto it = m_rij.find(v);
    if (it == m_rij.end()) return false;
    it->second.InProgress = false;
    return true;
}

void Zoekwachtrij::Wis()
{
    if (m_stroom && m_hergebruik) m_hergebruik->ZetDocumentenDoorgeven(false);
    // The block on its way is written out first (the journal goes below).
    if (m_stroom && m_stroom->schrijver) m_stroom->schrijver->Wacht();
    m_stroom.reset();
    m_stroomStarts.clear();
    m_bundelBytes = 0;
    m_rij.clear();
    m_perPersoon.clear();
    m_levend = 0;
    m_bundelNieuw.clear();
    m_bundelWeg.clear();
    m_nieuweMatches.clear();
    m_nieuweMatchPlek.clear();
    VerwijderJournaal();
}

// ---- the journal

void Zoekwachtrij::VerwijderJournaal()
{
    if (m_pad.isEmpty()) return;
    const QFileInfo info(m_pad);
    if ((info.exists() || info.isSymLink()) && !RemoveFile(m_pad))
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden verwijderd: ") + m_pad);
    m_bestaat = false;
    m_bytes = 0;
}

void Zoekwachtrij::SchrijfGeheel()
{
    if (SchrijfGeheelOpnieuw()) return;
    // A document left in the journal that is no longer there as written
    // stops the rewrite: the entries without one go, and it is tried again.
    if (VerwijderOnleesbare() > 0) SchrijfGeheelOpnieuw();
}

bool Zoekwachtrij::SchrijfGeheelOpnieuw()
{
    if (m_rij.empty()) {
        VerwijderJournaal();
        return true;
    }
    const std::uint64_t id = QRandomGenerator::system()->generate64();
    std::vector<const QuarnEntry*> rij;
    rij.reserve(m_rij.size());
    for (const auto& [v, e] : m_rij)
        rij.push_back(&e);
    const bool uitJournaal = std::any_of(rij.begin(), rij.end(), [](const QuarnEntry* e) { return e->JsonPlek >= 0; });
    std::vector<std::int64_t> plekken;
    plekken.reserve(rij.size());
    try {
        // Written in blocks into a temporary file that takes the journal's
        // place; the documents left in the old journal are read from it on the way.
        StwAtomicFile bestand(m_pad);
        // Opened after the new file was made and closed before it takes the
        // journal's place: a file open here counts as in use and is not replaced.
        std::unique_ptr<StwFileStream> oud;
        if (uitJournaal) oud = std::make_unique<StwFileStream>(m_pad, StwOpenMode::Read);
        ZoekwachtrijJournaal::Schrijver s(
            [&bestand](const char* data, std::int64_t n) { bestand.Stream().Write(data, n); });
        s.Header(id);
        s.Bundel(id, m_teller, {}, rij, [&](const QuarnEntry& e) { return Document(*oud, e); }, &plekken);
        s.Klaar();
        oud.reset();
        bestand.Commit();
        m_id = id;
        m_bestaat = true;
        m_bytes = s.Geschreven();
    } catch (const StwError& e) {
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden geschreven: ") + e.Message());
        m_bestaat = false;
        return false;
    }
    // The documents left in the journal are now at their places in the new one.
    std::size_t i = 0;
    for (auto& [v, e] : m_rij) {
        if (e.JsonPlek >= 0) e.JsonPlek = plekken[i];
        ++i;
    }
    return true;
}

void Zoekwachtrij::Schrijf(const QByteArray& record, bool sync)
{
    Schrijf([&record](ZoekwachtrijJournaal::Schrijver& s) { s.Ruw(record); }, sync);
}

void Zoekwachtrij::Schrijf(const std::function<void(ZoekwachtrijJournaal::Schrijver&)>& maak, bool sync,
                          std::int64_t groei)
{
    if (m_pad.isEmpty()) return;
    if (m_rij.empty()) {
        // Nothing waits: nothing to put back after a crash.
        VerwijderJournaal();
        return;
    }
    if (!m_bestaat) {
        // A new journal holds the whole queue, this change included.
        SchrijfGeheel();
        return;
    }
    if (m_bytes + groei > kHerschrijfVanaf && m_bytes + groei > 2 * m_levend + ZoekwachtrijJournaal::kHeaderBytes) {
        // The append would leave the journal mostly removed entries, and it
        // would be written anew right after: written anew at once instead,
        // this change included (one write and sync, not two).
        SchrijfGeheel();
        return;
    }
    try {
        StwFileStream uit(m_pad, StwOpenMode::Write);
        // Only our own journal, as we left it, is appended to.
        if (uit.Size() != m_bytes) throw StwError(QStringLiteral("Journaal is gewijzigd: ") + m_pad);
        uit.Seek(m_bytes);
        std::int64_t geschreven = 0;
        ZoekwachtrijJournaal::Schrijver s([&](const char* data, std::int64_t n) {
            SchrijfMetKnip(uit, data, n, geschreven);
            geschreven += n;
        });
        maak(s);
        s.Klaar();
        if (sync) uit.Sync();
        m_bytes += s.Geschreven();
    } catch (const StwError& e) {
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld: ") + e.Message());
        SchrijfGeheel();
        return;
    }
    if (m_bytes > kHerschrijfVanaf && m_bytes > 2 * m_levend + ZoekwachtrijJournaal::kHeaderBytes) SchrijfGeheel();
}

void Zoekwachtrij::BeginStroom()
{
    // Only a batch that removes nothing (so far): appended to the journal as
    // we left it, or a new journal for a queue that was empty before it.
    if (m_pad.isEmpty() || m_stroom || !m_bundelWeg.empty()) return;
    const bool nieuw = !m_bestaat;
    if (nieuw && m_rij.size() != m_bundelNieuw.size()) return;
    auto s = std::make_unique<Stroom>();
    try {
        if (nieuw) {
            s->id = QRandomGenerator::system()->generate64();
            StwFileStream uit(m_pad, StwOpenMode::Create);
            const QByteArray kop = ZoekwachtrijJournaal::Header(s->id);
            uit.Write(kop);
            s->begin = kop.size();
        } else {
            StwFileStream uit(m_pad, StwOpenMode::Write);
            // Only our own journal, as we left it, is appended to.
            if (uit.Size() != m_bytes) throw StwError(QStringLiteral("Journaal is gewijzigd: ") + m_pad);
            s->id = m_id;
            s->begin = m_bytes;
        }
    } catch (const StwError& e) {
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld: ") + e.Message());
        return;
    }
    if (nieuw) {
        // The file now holds a header and nothing whole: as an empty queue.
        m_bestaat = false;
        m_bytes = 0;
    }
    s->eind = s->begin;
    s->blok.reserve(qsizetype(ZoekwachtrijJournaal::kBlokBytes + 64 * 1024));
    // The prefix's room; zeros until the batch ends.
    s->blok.fill('\0', qsizetype(ZoekwachtrijJournaal::kBundelKopBytes));
    m_stroom = std::move(s);
    for (const std::uint64_t v : m_bundelNieuw)
        StroomEntry(v);
    // Each document is let go as soon as it is laid out: no copy of it is made.
    if (m_hergebruik && !m_stroom->mislukt) m_hergebruik->ZetDocumentenDoorgeven(true);
}

bool Zoekwachtrij::IdsLater() const
{
    return m_stroom && !m_stroom->mislukt;
}

void Zoekwachtrij::StroomEntry(std::uint64_t v)
{
    Stroom& s = *m_stroom;
    QuarnEntry& e = m_rij.at(v);
    if (!s.mislukt && e.JsonPlek >= 0) {
        // A document not in memory: this batch is written otherwise.
        s.mislukt = true;
        if (m_hergebruik) m_hergebruik->ZetDocumentenDoorgeven(false);
    }
    if (s.mislukt) {
        // Kept in memory, at its size, with its id.
        if (e.JsonPlek < 0) {
            if (e.Json.capacity() > e.Json.size()) e.Json = QByteArray(e.Json.constData(), e.Json.size());
            if (e.RequestId.isEmpty()) e.RequestId = VerzoekId(e.Json);
        }
        return;
    }
    const qsizetype begin = s.blok.size();
    const bool zonderId = e.RequestId.isEmpty();
    const qsizetype plek = ZoekwachtrijJournaal::EntryBytes(s.blok, e, e.Label.toUtf8(), e.Json);
    // The document's own CRC; the entries' CRC is continued from it when the block is written.
    const std::uint32_t crc = ZoekwachtrijJournaal::Crc32(0, e.Json.constData(), e.Json.size());
    s.inBlok.push_back({v, begin, plek, std::uint32_t(e.Json.size()), crc, zonderId});
    ++s.aantal;
    // The document's place in the journal once the block is written; till
    // then Document reads it from the block. Let go at once, its memory
    // serves the next document.
    e.JsonLengte = std::uint32_t(e.Json.size());
    e.JsonCrc = crc;
    e.JsonPlek = s.eind + plek;
    e.Json = QByteArray();
    if (s.onderweg && s.blok.size() >= ZoekwachtrijJournaal::kBlokBytes / 2) VerzamelStroom();
    if (s.blok.size() >= ZoekwachtrijJournaal::kBlokBytes) SpoelStroom();
}

void Zoekwachtrij::SchrijfStroom(std::int64_t plek, const char* data, std::int64_t n)
{
    StwFileStream uit(m_pad, StwOpenMode::Write);
    // Appends follow what this batch wrote, in our own journal.
    if (plek >= m_stroom->eind && uit.Size() != m_stroom->eind)
        throw StwError(QStringLiteral("Journaal is gewijzigd: ") + m_pad);
    uit.Seek(plek);
    SchrijfMetKnip(uit, data, n, m_stroom->geschreven);
    m_stroom->geschreven += n;
}

namespace {

// The request ids of the block's entries that came without one, into the
// block's bytes: the documents of ASCII alone are their own bytes for the
// digest, taken side by side by the helpers, each writing only its own
// entries' digits.
template <class InBlok>
void MaakIds(QByteArray& blokBytes, const std::vector<InBlok>& inBlok, std::unique_ptr<Rekenploeg>& ploeg)
{
    std::vector<std::size_t> ascii;
    char* blok = blokBytes.data();
    for (std::size_t i = 0; i < inBlok.size(); ++i) {
        const InBlok& w = inBlok[i];
        if (!w.zonderId) continue;
        const QByteArray json = QByteArray::fromRawData(blok + w.plek, qsizetype(w.lengte));
        if (Ascii(json)) {
            ascii.push_back(i);
        } else {
            const QByteArray id = VerzoekId(QByteArray(json.constData(), json.size()));
            std::memcpy(blok + w.begin + 32, id.constData(), 32);
        }
    }
    const auto reken = [&](std::size_t van, std::size_t tot) {
        for (std::size_t k = van; k < tot; ++k) {
            const InBlok& w = inBlok[ascii[k]];
            Md5Cijfers(blok + w.plek, w.lengte, blok + w.begin + 32);
        }
    };
    // A few entries are hashed here alone; more are shared with the helpers
    // of the batch, in parts of about the same count.
    const std::size_t helpers = std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    if (helpers > 0 && ascii.size() >= 64 && !ploeg) ploeg = std::make_unique<Rekenploeg>(helpers);
    if (ascii.size() < 64 || !ploeg || ploeg->Delen() == 1) {
        reken(0, ascii.size());
    } else {
        const std::size_t delen = ploeg->Delen();
        ploeg->Voer([&](std::size_t deel) { reken(ascii.size() * deel / delen, ascii.size() * (deel + 1) / delen); });
    }
}

// The documents of laid-out entries back into memory (a block not written);
// metIds: their ids are in the block's bytes, else they are made here.
template <class InBlok>
void GeefDocumentenTerug(std::map<std::uint64_t, QuarnEntry>& rij, const QByteArray& blok,
                         const std::vector<InBlok>& inBlok, bool metIds)
{
    for (const InBlok& w : inBlok) {
        const auto it = rij.find(w.volgnummer);
        if (it == rij.end()) continue;
        QuarnEntry& entry = it->second;
        entry.Json = QByteArray(blok.constData() + w.plek, qsizetype(w.lengte));
        entry.JsonPlek = -1;
        entry.JsonLengte = 0;
        entry.JsonCrc = 0;
        if (w.zonderId) entry.RequestId = metIds ? QByteArray(blok.constData() + w.begin + 32, 32) : VerzoekId(entry.Json);
    }
}

} // namespace

void Zoekwachtrij::VerzamelStroom()
{
    Stroom& s = *m_stroom;
    if (!s.onderweg) return;
    s.schrijver->Wacht();
    std::unique_ptr<Stroom::Onderweg> o = std::move(s.onderweg);
    if (o->gelukt) {
        // Its entries get the ids made for them.
        for (const Stroom::InBlok& w : o->inBlok) {
            if (!w.zonderId) continue;
            if (const auto it = m_rij.find(w.volgnummer); it != m_rij.end())
                it->second.RequestId = QByteArray(o->blok.constData() + w.begin + 32, 32);
        }
        // The prefix's room is not among the entries' bytes.
        const qsizetype kamer = o->plek == s.begin ? qsizetype(ZoekwachtrijJournaal::kBundelKopBytes) : 0;
        s.entriesCrc = ZoekwachtrijJournaal::VoegCrcToe(s.entriesCrc, o->blokCrc, o->blok.size() - kamer);
        s.entryBytes += o->blok.size() - kamer;
    } else {
        // The entries not written keep their documents in memory; so do those
        // laid out since, and the batch is written otherwise.
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld: ") + o->fout);
        GeefDocumentenTerug(m_rij, o->blok, o->inBlok, true);
        GeefDocumentenTerug(m_rij, s.blok, s.inBlok, false);
        s.blok.resize(0);
        s.inBlok.clear();
        s.eind = o->plek;
        s.mislukt = true;
        if (m_hergebruik) m_hergebruik->ZetDocumentenDoorgeven(false);
    }
    o->blok.resize(0);
    o->inBlok.clear();
    s.reserve = std::move(o->blok);
    s.reserveInBlok = std::move(o->inBlok);
}

void Zoekwachtrij::SpoelStroom()
{
    Stroom& s = *m_stroom;
    if (s.mislukt || s.blok.isEmpty()) return;
    // The block before it is written (its entries get their ids), so that this one follows it in the file.
    VerzamelStroom();
    if (s.mislukt) return;
    auto o = std::make_unique<Stroom::Onderweg>();
    try {
        // Opened here: a journal that cannot be written or was changed is
        // found when the block is handed over.
        o->uit = std::make_unique<StwFileStream>(m_pad, StwOpenMode::Write);
        // Appends follow what this batch wrote, in our own journal.
        if (o->uit->Size() != s.eind) throw StwError(QStringLiteral("Journaal is gewijzigd: ") + m_pad);
        o->uit->Seek(s.eind);
    } catch (const StwError& e) {
        // The entries not written keep their documents in memory.
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld: ") + e.Message());
        MaakIds(s.blok, s.inBlok, s.ploeg);
        GeefDocumentenTerug(m_rij, s.blok, s.inBlok, true);
        s.inBlok.clear();
        s.blok.resize(0);
        s.mislukt = true;
        if (m_hergebruik) m_hergebruik->ZetDocumentenDoorgeven(false);
        return;
    }
    o->plek = s.eind;
    o->blok = std::move(s.blok);
    o->inBlok = std::move(s.inBlok);
    s.eind += o->blok.size();
    // The next block in the room of one written before.
    s.blok = std::move(s.reserve);
    s.inBlok = std::move(s.reserveInBlok);
    s.reserve = QByteArray();
    s.reserveInBlok = {};
    if (s.blok.capacity() < qsizetype(ZoekwachtrijJournaal::kBlokBytes + 64 * 1024))
        s.blok.reserve(qsizetype(ZoekwachtrijJournaal::kBlokBytes + 64 * 1024));
    s.blok.resize(0);
    s.inBlok.clear();
    if (!s.schrijver) s.schrijver = std::make_unique<Achtergrond>();
    Stroom::Onderweg* weg = o.get();
    s.onderweg = std::move(o);
    s.schrijver->Geef([weg, &s] {
        MaakIds(weg->blok, weg->inBlok, s.ploeg);
        // The entries' CRC: each entry's bytes before its document, then the document's own CRC continued into it.
        std::uint32_t crc = 0;
        for (const Stroom::InBlok& w : weg->inBlok) {
            crc = ZoekwachtrijJournaal::Crc32(crc, weg->blok.constData() + w.begin, w.plek - w.begin);
            crc = ZoekwachtrijJournaal::VoegCrcToe(crc, w.crc, w.lengte);
        }
        try {
            SchrijfMetKnip(*weg->uit, weg->blok.constData(), weg->blok.size(), s.geschreven);
            s.geschreven += weg->blok.size();
            weg->blokCrc = crc;
            weg->gelukt = true;
            // The disk is given what gathered in runs of a few blocks at a
            // time (not waited for), so that the sync that ends the batch
            // waits for little more than its last run.
            const std::int64_t eind = weg->plek + weg->blok.size();
            // The record's blocks follow each other in the file: a run goes from
            // where the last one ended (the record's start at first).
            if (s.aangezet < s.begin) s.aangezet = s.begin;
            if (const int fd = weg->uit->NativeHandle(); fd >= 0 && eind - s.aangezet >= kStartSchrijvenVanaf) {
                static_cast<void>(::sync_file_range(fd, static_cast<off_t>(s.aangezet),
                                                    static_cast<off_t>(eind - s.aangezet), SYNC_FILE_RANGE_WRITE));
                s.aangezet = eind;
            }
        } catch (const StwError& e) {
            weg->fout = e.Message();
        }
        weg->uit.reset();
    });
}

bool Zoekwachtrij::SluitStroom()
{
    SpoelStroom();
    VerzamelStroom();
    const Stroom& s = *m_stroom;
    // Whole in place only when the record is the entries laid out, no more, no fewer.
    bool heel = !s.mislukt && m_bundelWeg.empty() && !m_bundelNieuw.empty() && m_bundelNieuw.size() == s.aantal &&
                s.eind > s.begin;
    if (heel) {
        const QByteArray kop = ZoekwachtrijJournaal::BundelKop(m_teller, std::uint32_t(s.aantal), s.entryBytes);
        char crc[4];
        qToLittleEndian(ZoekwachtrijJournaal::BundelCrc(s.id, kop, s.entriesCrc, s.entryBytes), crc);
        try {
            SchrijfStroom(s.eind, crc, 4);
            SchrijfStroom(s.begin, kop.constData(), kop.size());
            StwFileStream uit(m_pad, StwOpenMode::Write);
            uit.Sync();
            m_id = s.id;
            m_bestaat = true;
            m_bytes = s.eind + 4;
        } catch (const StwError& e) {
            LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld: ") + e.Message());
            heel = false;
        }
    }
    m_stroom.reset();
    return heel;
}

std::uint32_t Zoekwachtrij::Herstel()
{
    if (m_pad.isEmpty()) return 0;
    const QFileInfo info(m_pad);
    if (!info.exists() && !info.isSymLink()) return 0;
    ZoekwachtrijJournaal::Inhoud inhoud;
    std::map<std::uint64_t, QuarnEntry> terug;
    bool gelezen = false;
    try {
        // Read in blocks. The documents stay in the journal (a queue of many thousands takes
        // no memory for them); each is read when its request is made.
        StwFileStream in(m_pad, StwOpenMode::Read);
        if (in.Size() <= ZoekwachtrijJournaal::kMaxBytes) {
            inhoud = ZoekwachtrijJournaal::LeesOpNummer(in, terug);
            gelezen = true;
        }
    } catch (const StwError& e) {
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden gelezen: ") + e.Message());
    }
    if (!gelezen) {
        terug.clear();
        inhoud = {};
        inhoud.Reden = QStringLiteral("het journaal is te groot of onleesbaar");
    }
    if (!inhoud.Geldig) {
        LogFout(QStringLiteral("het journaal van de wachtrij is niet gebruikt (") + inhoud.Reden +
                QStringLiteral("): ") + m_pad);
    } else if (inhoud.Afgekapt) {
        LogFout(QStringLiteral("het journaal van de wachtrij is na ") + QString::number(inhoud.Records) +
                QStringLiteral(" records afgebroken (") + inhoud.Reden + QStringLiteral("); de rest is weggelaten: ") +
                m_pad);
    }
    m_rij.clear();
    m_perPersoon.clear();
    m_levend = 0;
    m_volgende = inhoud.Volgende;
    const std::uint32_t teller = inhoud.Geldig && inhoud.Records > 0 ? inhoud.Teller : 0;
    if (teller != 0) m_teller = teller;
    m_perPersoon.reserve(terug.size());
    // The entries as they were read back, in rising number.
    for (const auto& [v, e] : terug) {
        m_levend += Gewicht(e);
        m_perPersoon[e.Person].push_back(v);
    }
    m_rij = std::move(terug);
    if (inhoud.Geldig && !m_rij.empty())
        StwLog::Log(QStringLiteral("Quarn: wachtrij teruggezet uit het journaal: ") + QString::number(m_rij.size()) +
                    QStringLiteral(" verzoeken"));
    if (inhoud.Geldig && !inhoud.Afgekapt && !m_rij.empty()) {
        // Read whole: appended to as it is (a journal of mostly removed
        // entries is written anew at the next append).
        m_id = inhoud.Id;
        m_bytes = inhoud.GoedeBytes;
        m_bestaat = true;
        return teller;
    }
    // A damaged tail or another layout: written anew whole from what came back
    // (deleted when nothing did), so appends follow whole records.
    m_bestaat = false;
    SchrijfGeheel();
    return teller;
}

// ---- the queue of the open tree

namespace OnlineZoeken {

namespace {

struct Open
{
    const Stamboom* boom = nullptr;
    std::unique_ptr<Zoekwachtrij> rij;
};

Open& Huidige()
{
    static Open open;
    return open;
}

bool& PauzeVlag()
{
    static bool pauze = false;
    return pauze;
}

StapHaak& StapVlag()
{
    static StapHaak stap;
    return stap;
}

QString JournaalVan(const Stamboom& boom)
{
    return boom.BasisNaam() + QStringLiteral("_zw.jnl");
}

struct UitgesteldAanbod
{
    std::uint32_t persoon;
    std::int32_t reden;
    std::int32_t relatie;
};

std::vector<UitgesteldAanbod>& Uitgesteld()
{
    static std::vector<UitgesteldAanbod> lijst;
    return lijst;
}

bool& PartnerGemeld()
{
    static bool gemeld = false;
    return gemeld;
}

} // namespace

Zoekwachtrij* Van(const Stamboom& boom)
{
    Open& open = Huidige();
    return open.boom == &boom ? open.rij.get() : nullptr;
}

void Maak(Stamboom& boom)
{
    Open& open = Huidige();
    Uitgesteld().clear();
    const bool alleenLezen = nsStirwen::ReadOnlyMode.load();
    open.boom = &boom;
    open.rij = std::make_unique<Zoekwachtrij>(alleenLezen ? QString() : JournaalVan(boom));
    PartnerGemeld() = false;
    if (alleenLezen) return;
    if (const std::uint32_t teller = open.rij->Herstel(); teller != 0) boom.ZoekBatch = teller;
}

void Leeg(Stamboom& boom)
{
    if (Zoekwachtrij* rij = Van(boom)) rij->Wis();
}

void Sluit(Stamboom& boom)
{
    Leeg(boom);
    boom.ZetOnlineZoeken(false);
    Open& open = Huidige();
    if (open.boom == &boom) {
        open.rij.reset();
        open.boom = nullptr;
    }
}

Bundel::Bundel(Stamboom& boom) : m_boom(boom), m_rij(Van(boom))
{
    if (m_rij) m_rij->BeginBundel();
}

Bundel::~Bundel()
{
    if (!m_rij || Van(m_boom) != m_rij) return;
    // The journal first: after a crash between the two the requests are back,
    // and a missing match record is made again at the next admission.
    m_rij->EindBundel(m_boom.ZoekBatch);
    // Only the outermost batch adds them.
    if (m_rij->InBundel()) return;
    const std::vector<MyHeritageMatch> nieuw = m_rij->NeemNieuweMatches();
    if (nieuw.empty()) return;
    try {
        if (!m_boom.MatchesToevoegen(nieuw, true))
            LogFout(QStringLiteral("de matchgegevens van nieuwe personen zijn niet geschreven"));
    } catch (const StwError& e) {
        LogFout(QStringLiteral("de matchgegevens van nieuwe personen zijn niet geschreven: ") + e.Message());
    }
}

namespace {

// What the admission decision reads of the tree for one person (steps 2 to 5,
// the label and, when asked, the request id): reads alone, the same on any
// thread that has the calling thread's privacy entry, so that a large offer
// reads them for many persons side by side.
struct Voorbereid
{
    bool geschikt = false; // steps 2 to 5 passed: the person has a document
    QByteArray json;       // or, read on another thread, in the bytes of its stretch:
    qsizetype plek = -1;   // where it begins there
    qsizetype lengte = 0;
    QByteArray id;         // empty: made later (Zoekwachtrij::IdsLater) or when step 9 compares it
    QString label;
    DatumTijd gewijzigd{};
    std::exception_ptr fout; // a reader failed on another thread: thrown where the person is decided
};

// The privacy of the decision's reads: the filter of the online matching. A
// thread whose own entry is that already (filterAlGezet) reads as it stands:
// switching it back and forth for each person changes the privacy table twice
// and makes every thread read its entry under the table's lock again.
class FilterPrivacy
{
public:
    FilterPrivacy(bool filter, bool filterAlGezet)
    {
        if (!filterAlGezet) m_scope.emplace(filter);
    }

private:
    std::optional<nsStirwen::PrivacyScope> m_scope;
};

void Voorbereiden(const Stamboom& boom, std::uint32_t persoon, bool geforceerd, bool metId,
                  const MatchingRequestOpties& opties, Voorbereid& uit, bool filterAlGezet = false)
{
    using nsStirwenSettings::PreferencesOnlineServices;
    uit.geschikt = false;
    if (const auto& voor = Fouten().voorPersoon) voor(persoon);
    // 2: the person's record and the privacy filter of the online matching.
    const PERSOON_REC record = boom.GeefPersoon(persoon);
    if (record.Persoon.Nummer == 0) return;
    {
        const FilterPrivacy scope(PreferencesOnlineServices.PrivacyFilter, filterAlGezet);
        if (!OnlineToegestaan(boom, record.Persoon.Nummer)) return;
    }
    // 3
    if (!geforceerd && record.Persoon.Vlag(PersoonVlag::OnlineFout)) return;
    // 4
    MMAPINames namen;
    {
        const FilterPrivacy scope(PreferencesOnlineServices.PrivacyFilter, filterAlGezet);
        FillMatchNames(boom, record.Persoon.Nummer, namen);
    }
    if (!namen.HasSurname()) return;
    // 5: read into lists of this thread that keep their room from one person
    // to the next (a batch of thousands takes and gives back no memory per person).
    thread_local MatchingRequestPersoon gelezen;
    MatchingRequestPersoon::LeesIn(boom, record, gelezen);
    // The names of step 4, filled with the filter the document is built with.
    gelezen.Namen = namen;
    gelezen.NamenMetFilter = PreferencesOnlineServices.PrivacyFilter;
    std::optional<QByteArray> json = BuildMatchingRequestJson(boom, gelezen, opties);
    if (!json) return;
    uit.id = metId ? VerzoekId(*json) : QByteArray();
    // Of its exact size (BuildMatchingRequestJson): the queue keeps it as long as it waits.
    uit.json = std::move(*json);
    // The label as Stamboom::PersoonLabel makes it, from the partners read for
    // the document above (the same list that call would read again).
    thread_local std::vector<LabelPartner> labelPartners;
    labelPartners.clear();
    for (const PEREL& r : gelezen.Partners)
        labelPartners.push_back({r.Relatievorm, r.RelatieDatum, r.EindDatum});
    // Composed in a text of this thread that keeps its room (the label grows
    // past its name line without moving), then kept at its exact size for as
    // long as the entry waits.
    thread_local QString labelKlad;
    labelKlad.resize(0);
    labelKlad += boom.PersoonRegel(record, false);
    labelKlad = PersoonLabelTekst(std::move(labelKlad), record.Persoon, labelPartners,
                                  boom.AantalKinderen(record.Persoon.Nummer));
    uit.label = QString(labelKlad.constData(), labelKlad.size());
    uit.gewijzigd = LaatsteWijziging(record.Persoon);
    uit.geschikt = true;
}

// Steps 6 to 9 for a person that passed steps 2 to 5, on the tree's thread.
bool Afronden(Stamboom& boom, QuarnEntry& entry, std::int32_t reden, Voorbereid&& v)
{
    using nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    Zoekwachtrij* rij = Van(boom);
    QByteArray id = std::move(v.id);
    // 6
    std::optional<MyHeritageMatch> nieuw = rij ? rij->NieuweMatch(entry.Person) : std::nullopt;
    const MyHeritageMatch opgeslagen = nieuw ? *nieuw : boom.MatchVanPersoon(entry.Person, 1);
    const objDateTime nu = Nu();
    QuarnEntry uit = entry;
    uit.Json = std::move(v.json);
    uit.RequestId = id;
    uit.ExpectedNext = opgeslagen.personNumber != 0 ? opgeslagen.GetNextDateTime() : nu;
    uit.Label = std::move(v.label);
    // 7: a person seen for the first time.
    if (opgeslagen.personNumber == 0) {
        if (rij)
            rij->NieuweMatchToevoegen(entry.Person, nu);
        else if (!boom.MatchToevoegen(Zoekwachtrij::NieuweMatchRecord(entry.Person, nu), true))
            return false;
        uit.Reason = 2;
        entry = std::move(uit);
        return true;
    }
    // 8
    if (reden == 2 || reden == 3 || reden == 6) {
        uit.Reason = reden;
        entry = std::move(uit);
        return true;
    }
    // 9: whenever due.
    const auto& mh = PreferencesOnlineServicesMyHeritage;
    if (objDate::Compare(nu.Date(), opgeslagen.GetNextDateTime().Date()) > 0) {
        uit.Reason = 4;
    } else if (opgeslagen.GetRequestMatchType() != mh.Type || opgeslagen.GetRequestPending() != mh.MatchesPending ||
               opgeslagen.GetRequestConfirmed() != mh.MatchesConfirmed ||
               opgeslagen.GetRequestRejected() != mh.MatchesRejected ||
               opgeslagen.GetMinimalConfidence() != mh.MinimalConfidence) {
        uit.Reason = 5;
    } else if (QByteArray::fromStdString(opgeslagen.GetRequestId()) ==
               (id.isEmpty() ? (uit.RequestId = id = VerzoekId(uit.Json)) : id)) {
        return false;
    } else {
        if (objDateTime::Compare(opgeslagen.GetCallDateTime(),
                                 objDateTime(objDate(v.gewijzigd.Datum), objTime(v.gewijzigd.Tijd))) > 0)
            return false;
        uit.Reason = 3;
    }
    entry = std::move(uit);
    return true;
}

// Step 1 of an offer: the queue of the tree when it admits now; none in
// read-only mode (the decision writes match records), during the text
// maintenance's hold, with the service off or without a partner id.
Zoekwachtrij* Toelatend(Stamboom& boom)
{
    using nsStirwenSettings::PreferencesOnlineServices;
    Zoekwachtrij* rij = Van(boom);
    if (!rij || !boom.IsOpen() || !boom.OnlineZoekenAan() || PauzeVlag() || nsStirwen::ReadOnlyMode.load())
        return nullptr;
    const std::int32_t status = nsStirwen::OnlineState.load();
    if (status == 2 || status == 3 || !PreferencesOnlineServices.UseOnlineServices ||
        !PreferencesOnlineServices.UseMyHeritage)
        return nullptr;
    if (MatchingRequestOpties::UitInstellingen().PartnerId.trimmed().isEmpty()) {
        if (!std::exchange(PartnerGemeld(), true))
            LogFout(QStringLiteral("er is geen partner-id ingesteld; er worden geen personen aan de wachtrij "
                                   "toegevoegd"));
        return nullptr;
    }
    return rij;
}

// Steps 3 to 5 of an offer for an entry the decision admitted.
bool Plaats(Stamboom& boom, Zoekwachtrij& rij, QuarnEntry&& entry, std::int32_t reden, std::int32_t relatie)
{
    // 3
    if (const QuarnEntry* oud = rij.Eerste(entry.Person)) {
        if (reden != 3 || oud->InProgress) return false;
        if (oud->Relationship == relatie) rij.Verwijder(oud->Volgnummer);
    }
    // 4
    entry.Collection = std::int32_t(boom.ZoekBatch);
    if (!boom.MarkeertVerwanten) ++boom.ZoekBatch;
    // 5
    rij.Voegtoe(std::move(entry));
    return true;
}

// A large offer reads from copies of the relation index and the relation-event
// file when each holds at most this many entries for each person offered (a
// person has a few; a copy costs a pass over its file, which the reads of so
// many persons repay).
constexpr std::size_t kRelatiesPerPersoonVoorKopie = 64;

// The reads of a large offer, a stretch of persons at a time, on a few threads
// of their own beside the tree's thread, which decides and queues the persons
// in their order as their stretches are done. Each thread reads with the
// privacy entry of the thread that made the object and shares the objects of
// relatives among its own documents (MatchingRequestHergebruik), as the
// tree's thread does in a batch: the documents' bytes are those built there.
// Threads read at most a few stretches ahead of the one decided, so the
// documents waiting take little memory. The destructor stops and joins them.
class Vooruitlezen
{
public:
    static constexpr std::size_t kStrook = 128;

    Vooruitlezen(const Stamboom& boom, const std::vector<std::uint32_t>& personen, bool geforceerd,
                 std::size_t draden, const RelatiesMomentopname* relaties, const HuwelijkenMomentopname* huwelijken)
        : m_boom(boom), m_personen(personen), m_geforceerd(geforceerd), m_relaties(relaties),
          m_huwelijken(huwelijken),
          m_opties(MatchingRequestOpties::UitInstellingen()), m_privacy(nsStirwen::PrivacyForCurrentThread()),
          m_stroken((personen.size() + kStrook - 1) / kStrook), m_vooruit(4 * draden)
    {
        for (std::size_t i = 0; i < draden; ++i) {
            try {
                m_draden.emplace_back([this] { Werk(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~Vooruitlezen()
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_stop = true;
        }
        m_werk.notify_all();
        for (std::thread& d : m_draden)
            d.join();
    }
    Vooruitlezen(const Vooruitlezen&) = delete;
    Vooruitlezen& operator=(const Vooruitlezen&) = delete;

    bool Loopt() const { return !m_draden.empty(); }

    // The reads of a stretch: each person's in the order of the list, their
    // documents side by side in one block.
    struct Strook
    {
        std::vector<Voorbereid> lijst;
        QByteArray documenten;
    };

    // The stretch's reads, once done; the stretch before it must have been
    // let go (Klaar).
    Strook& Wacht(std::size_t k)
    {
        std::unique_lock<std::mutex> slot(m_mutex);
        m_gedaan.wait(slot, [&] { return m_stroken[k].klaar; });
        return m_stroken[k].strook;
    }
    // The stretch has been decided: the threads may read further, its room
    // serves a stretch after it (no fresh memory for each).
    void Klaar(std::size_t k)
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            Strook& strook = m_stroken[k].strook;
            strook.lijst.clear();
            strook.documenten.resize(0);
            m_vrij.push_back(std::move(strook));
            strook = Strook();
            m_beslist = k + 1;
        }
        m_werk.notify_all();
    }

private:
    struct Stuk
    {
        Strook strook;
        bool klaar = false;
    };

    void Werk()
    {
        const nsStirwen::PrivacyScope privacy(m_privacy);
        // This thread's entry is its own: nothing but this scope sets it.
        const bool filterAlGezet = m_privacy == nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter;
        const RelatiesMomentopname::Lezen relaties(m_relaties);
        const HuwelijkenMomentopname::Lezen huwelijken(m_huwelijken);
        // The texts each thread reads kept for its later documents.
        const TekstenOnthouden teksten;
        // Each document built in this thread's own buffer and handed out
        // sharing it, then copied into the stretch's block.
        MatchingRequestHergebruik hergebruik(false);
        hergebruik.ZetDocumentenDoorgeven(true);
        // The relatives' objects built once for all the reading threads.
        hergebruik.ZetGedeeld(&m_gedeeld);
        std::unique_lock<std::mutex> slot(m_mutex);
        for (;;) {
            m_werk.wait(slot, [this] {
                return m_stop || m_volgende >= m_stroken.size() || m_volgende < m_beslist + m_vooruit;
            });
            if (m_stop || m_volgende >= m_stroken.size()) return;
            const std::size_t k = m_volgende++;
            Strook strook;
            if (!m_vrij.empty()) {
                strook = std::move(m_vrij.back());
                m_vrij.pop_back();
            }
            slot.unlock();
            const std::size_t van = k * kStrook;
            const std::size_t tot = std::min(m_personen.size(), van + kStrook);
            strook.lijst.resize(tot - van);
            if (strook.documenten.capacity() == 0) strook.documenten.reserve(qsizetype(kStrook) * 4096);
            for (std::size_t i = van; i < tot; ++i) {
                Voorbereid& v = strook.lijst[i - van];
                try {
                    Voorbereiden(m_boom, m_personen[i], m_geforceerd, false, m_opties, v, filterAlGezet);
                    if (v.geschikt) {
                        v.plek = strook.documenten.size();
                        v.lengte = v.json.size();
                        strook.documenten.append(v.json);
                        v.json = QByteArray();
                    }
                } catch (...) {
                    v = Voorbereid();
                    v.fout = std::current_exception();
                }
            }
            slot.lock();
            m_stroken[k].strook = std::move(strook);
            m_stroken[k].klaar = true;
            m_gedaan.notify_all();
        }
    }

    const Stamboom& m_boom;
    const std::vector<std::uint32_t>& m_personen;
    const bool m_geforceerd;
    const RelatiesMomentopname* const m_relaties;
    const HuwelijkenMomentopname* const m_huwelijken;
    MatchingRequestGedeeld m_gedeeld;
    const MatchingRequestOpties m_opties;
    const bool m_privacy;
    std::mutex m_mutex;
    std::condition_variable m_werk;
    std::condition_variable m_gedaan;
    std::vector<Stuk> m_stroken;
    const std::size_t m_vooruit;
    std::size_t m_volgende = 0;
    std::size_t m_beslist = 0;
    std::vector<Strook> m_vrij;
    bool m_stop = false;
    std::vector<std::thread> m_draden;
};

} // namespace

bool MaakZoekOpdracht(Stamboom& boom, QuarnEntry& entry, std::int32_t reden, bool geforceerd)
{
    // 1
    if (reden == 0) return false;
    Zoekwachtrij* rij = Van(boom);
    // A batch on its way to the journal makes the ids a block at a time
    // (Zoekwachtrij::IdsLater); made here only when step 9 compares it.
    const bool metId = !(rij && rij->IdsLater());
    Voorbereid v;
    Voorbereiden(boom, std::uint32_t(entry.Person), geforceerd, metId, MatchingRequestOpties::UitInstellingen(), v);
    if (!v.geschikt) return false;
    return Afronden(boom, entry, reden, std::move(v));
}

bool ZoekOpdrachtToevoegen(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, std::int32_t relatie,
                           bool geforceerd)
{
    Zoekwachtrij* rij = Toelatend(boom);
    if (!rij) return false;
    const Bundel bundel(boom);
    // 2
    QuarnEntry entry;
    entry.Person = std::int32_t(persoon);
    entry.Relationship = relatie;
    if (!MaakZoekOpdracht(boom, entry, reden, geforceerd)) return false;
    return Plaats(boom, *rij, std::move(entry), reden, relatie);
}

std::size_t ZoekOpdrachtenToevoegen(Stamboom& boom, const std::vector<std::uint32_t>& personen,
                                    std::int32_t reden, std::int32_t relatie, bool geforceerd, std::size_t draden)
{
    Zoekwachtrij* rij = Toelatend(boom);
    if (!rij || personen.empty()) return 0;
    const Bundel bundel(boom);
    std::size_t toegelaten = 0;
    // Up to three reading threads beside this one by default (one on a machine
    // of two processors, two on one of three): they read from copies of the
    // relation index and events and from texts each keeps, without the stores'
    // locks, and share their relatives' objects. Building the documents costs
    // more than this thread's queue and journal work, so with two readers this
    // thread still waits for them about half the time; a fourth reader gains
    // little once this thread's own work sets the pace.
    const std::size_t helpers =
        draden != kDradenVanzelf
            ? draden
            : std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    // The reading threads list the relations of every person and relative of
    // their documents from one copy of the relation index, and read the
    // relation events from one copy of their file, without the files' locks,
    // when the offer is large beside them (a few persons of a large tree read
    // them under the locks as before). The batch admits only, so the tree
    // stands still while it reads; the copies check that too.
    std::optional<RelatiesMomentopname> relaties;
    std::optional<HuwelijkenMomentopname> huwelijken;
    std::optional<Vooruitlezen> vooruit;
    if (reden != 0 && helpers > 0 && personen.size() >= 2 * Vooruitlezen::kStrook) {
        if (boom.RelatieIdx.Count() / kRelatiesPerPersoonVoorKopie <= personen.size()) relaties.emplace(boom.RelatieIdx);
        if (boom.Huwelijken.Count() / kRelatiesPerPersoonVoorKopie <= personen.size()) huwelijken.emplace(boom);
        vooruit.emplace(boom, personen, geforceerd, helpers, relaties ? &*relaties : nullptr,
                        huwelijken ? &*huwelijken : nullptr);
    }
    if (!vooruit || !vooruit->Loopt()) {
        vooruit.reset();
        for (const std::uint32_t p : personen)
            if (ZoekOpdrachtToevoegen(boom, p, reden, relatie, geforceerd)) ++toegelaten;
        return toegelaten;
    }
    for (std::size_t k = 0; k * Vooruitlezen::kStrook < personen.size(); ++k) {
        Vooruitlezen::Strook& strook = vooruit->Wacht(k);
        for (std::size_t i = 0; i < strook.lijst.size(); ++i) {
            Voorbereid& v = strook.lijst[i];
            // A reader that failed ends the offer here, as it would on this thread.
            if (v.fout) std::rethrow_exception(v.fout);
            if (!v.geschikt) continue;
            // A batch on its way to the journal lays the document out as it
            // is appended and lets it go (Zoekwachtrij::StroomEntry): it is
            // handed over where it lies. Else the entry keeps a copy.
            const char* document = strook.documenten.constData() + v.plek;
            const bool later = rij->IdsLater();
            v.json = later ? QByteArray::fromRawData(document, v.lengte) : QByteArray(document, v.lengte);
            // The id as a person decided on this thread gets it: made here
            // unless the batch makes it with its block (on its own helpers).
            if (!later) v.id = VerzoekId(v.json);
            QuarnEntry entry;
            entry.Person = std::int32_t(personen[k * Vooruitlezen::kStrook + i]);
            entry.Relationship = relatie;
            if (Afronden(boom, entry, reden, std::move(v)) && Plaats(boom, *rij, std::move(entry), reden, relatie))
                ++toegelaten;
        }
        vooruit->Klaar(k);
    }
    return toegelaten;
}

void MarkeerVoorZoeken(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, bool geforceerd)
{
    if (!Van(boom)) return;
    const Bundel bundel(boom);
    // Cleared also when a reader throws; the admitted ones stay and are written.
    struct Verzamel
    {
        Stamboom& boom;
        bool toegelaten = false;
        ~Verzamel()
        {
            boom.MarkeertVerwanten = false;
            if (toegelaten) ++boom.ZoekBatch;
        }
    } verzamel{boom};
    boom.MarkeertVerwanten = true;
    const auto bied = [&](std::uint32_t p, std::int32_t relatie) {
        if (ZoekOpdrachtToevoegen(boom, p, reden, relatie, geforceerd)) verzamel.toegelaten = true;
    };
    bied(persoon, 0);
    PERSOON_RELATIE ouders, partners, kinderen, broersZussen;
    boom.GetRelaties(persoon, RelatieOuder, false, ouders);
    for (const PEREL& r : ouders)
        bied(r.Persoon.Persoon.Nummer, 2);
    boom.GetRelaties(persoon, RelatiePartner, false, partners);
    for (const PEREL& r : partners)
        bied(r.Persoon.Persoon.Nummer, 1);
    boom.GetRelaties(persoon, RelatieKind, false, kinderen);
    for (const PEREL& r : kinderen)
        bied(r.Persoon.Persoon.Nummer, 3);
    if (!ouders.empty() && boom.KinderenVanRelaties(ouders, broersZussen, false))
        for (const PEREL& r : broersZussen)
            if (r.Persoon.Persoon.Nummer != persoon) bied(r.Persoon.Persoon.Nummer, 6);
}

std::int32_t InZoekwachtrij(const Stamboom& boom, std::uint32_t persoon)
{
    const Zoekwachtrij* rij = Van(boom);
    return rij ? rij->Positie(std::int32_t(persoon)) : 0;
}

void VerwijderPersoon(Stamboom& boom, std::uint32_t persoon)
{
    if (Zoekwachtrij* rij = Van(boom)) rij->VerwijderPersoon(std::int32_t(persoon));
}

void Stap(Stamboom& boom)
{
    if (boom.PersonenlijstActief || PauzeVlag() || !Van(boom)) return;
    // Offers of a delete that stopped before its last step.
    BiedUitgesteld(boom);
    if (const StapHaak& stap = StapVlag()) stap(boom);
}

StapHaak ZetStap(StapHaak stap)
{
    return std::exchange(StapVlag(), std::move(stap));
}

void ZetPauze(bool pauze)
{
    PauzeVlag() = pauze;
}

bool Gepauzeerd()
{
    return PauzeVlag();
}

void BiedUitgesteld(Stamboom& boom)
{
    std::vector<UitgesteldAanbod> lijst;
    std::swap(lijst, Uitgesteld());
    if (lijst.empty() || !Van(boom)) return;
    const Bundel bundel(boom);
    for (const UitgesteldAanbod& a : lijst)
        ZoekOpdrachtToevoegen(boom, a.persoon, a.reden, a.relatie, false);
}

void Installeer()
{
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.OnlineWachtrij = [](Stamboom* boom) {
        if (boom) Maak(*boom);
    };
    // The delete cascade offers the relatives while the person's relations
    // are still there; their requests are built once it is gone (its entries
    // removed, the last step of the delete), so none carries the deleted person.
    d.OnlineZoekOpdracht = [](Stamboom& boom, std::uint32_t persoon, std::int32_t reden, std::int32_t relatie) {
        if (Van(boom)) Uitgesteld().push_back({persoon, reden, relatie});
    };
    d.MatchVerwijderen = [](Stamboom& boom, std::uint32_t persoon) {
        VerwijderPersoon(boom, persoon);
        BiedUitgesteld(boom);
    };
    d.MarkeerVoorZoeken = [](Stamboom& boom, std::uint32_t persoon, std::int32_t reden, bool geforceerd) {
        MarkeerVoorZoeken(boom, persoon, reden, geforceerd);
    };
    d.ZoekwachtrijStap = [](Stamboom& boom) { Stap(boom); };
    ZetStamboomDiensten(std::move(d));
    Stamboom::SetZoekwachtrijVraag([](const Stamboom& boom, std::uint32_t persoon) {
        const Zoekwachtrij* rij = Van(boom);
        return rij && rij->Bevat(std::int32_t(persoon));
    });
    Stamboom::SetOnlinePauze([](bool pauze) { ZetPauze(pauze); });
}

} // namespace OnlineZoeken
