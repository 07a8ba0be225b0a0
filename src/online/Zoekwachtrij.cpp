/*
 * Keeps the ordered queue of persons to ask about online, in memory and in step with its journal.
 * m_rij holds the entries by rising number, m_perPersoon the numbers of each person, and m_levend
 * the summed weight of what is queued; Voegtoe and Haal change the three together. Outside a batch
 * a change is written at once; inside one it is gathered in m_bundelNieuw and m_bundelWeg until
 * the outermost EindBundel, or streamed when the batch grows large. Documents may lie in the
 * entry, in a block in memory or in the journal file, and LeesDocument finds them by offset.
 */
#include "online/Zoekwachtrij.h"
#include "online/ZoekwachtrijHulp.h"

#include "base/Log.h"
#include "base/Md5.h"
#include "base/nsStirwen.h"
#include "online/MatchNames.h"
#include "online/MatchingRequestJson.h"
#include "online/Rekenploeg.h"
#include "online/ZoekwachtrijJournal.h"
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

using namespace ZoekwachtrijHulp;

const char* QuarnRelatieWoord(std::int32_t relatie)
{
    switch (relatie) {
    case 0: return "individual";
    case 1: return "spouse";
    case 2: return "parent";
    case 3: return "child";
    case 6: return "sibling";
    // Also the answer for 4 and 5, which have no word of their own.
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

// A batch whose documents pass this many bytes goes to the journal while it is
// made, in blocks of about this size (Zoekwachtrij::Stroom).
constexpr std::int64_t kStroomVanaf = ZoekwachtrijJournal::kBlokBytes;

} // namespace

// ---- the queue

Zoekwachtrij::Zoekwachtrij(QString journal) : m_pad(std::move(journal)) {}

// Defaulted here because the header only declares Stroom and MatchingRequestHergebruik, and
// unique_ptr needs the complete types to delete them.
Zoekwachtrij::~Zoekwachtrij() = default;

void Zoekwachtrij::ZetTestFouten(TestFouten fouten)
{
    Fouten() = std::move(fouten);
}

// Estimates the bytes an entry takes: a fixed 80, two per label character, and its document. A
// label of 20 characters with a document of 3000 bytes weighs 80 + 40 + 3000 = 3120. The document
// counts the same in memory or in the journal, so that Haal takes off m_levend what Voegtoe added,
// also when the document has moved in between.
std::int64_t Zoekwachtrij::Gewicht(const QuarnEntry& e)
{
    return 80 + e.Label.size() * 2 + (e.JsonPlek >= 0 ? std::int64_t(e.JsonLengte) : e.Json.size());
}

QByteArray Zoekwachtrij::Document(const QuarnEntry& e) const
{
    QByteArray json;
    return LeesDocument(e, json) ? json : QByteArray();
}

// Tries the places from the newest bytes back: the entry itself, the block being filled, the block
// being written, then the file. Offsets count from the start of the journal in all but the first,
// where JsonPlek is negative.
bool Zoekwachtrij::LeesDocument(const QuarnEntry& e, QByteArray& json) const
{
    if (e.JsonPlek < 0) {
        json = e.Json;
        return true;
    }
    // eind is the journal offset at which the block begins. With eind 5000, a document at 5200 of
    // 300 bytes is found at 200 up to 500 in the block.
    if (m_stroom && e.JsonPlek >= m_stroom->eind) {
        // In the block of a streaming batch, not yet written.
        const std::int64_t plek = e.JsonPlek - m_stroom->eind;
        if (plek + std::int64_t(e.JsonLengte) > m_stroom->blok.size()) return false;
        // A copy of its own, so that the caller's document does not depend on the block's later
        // life.
        json = QByteArray(m_stroom->blok.constData() + plek, qsizetype(e.JsonLengte));
        return ZoekwachtrijJournal::Crc32(json) == e.JsonCrc;
    }
    if (m_stroom && m_stroom->onderweg && e.JsonPlek >= m_stroom->onderweg->plek) {
        // In the block on its way to the file (the writer does not change documents' bytes).
        const Stroom::Onderweg& o = *m_stroom->onderweg;
        const std::int64_t plek = e.JsonPlek - o.plek;
        if (plek + std::int64_t(e.JsonLengte) > o.blok.size()) return false;
        json = QByteArray(o.blok.constData() + plek, qsizetype(e.JsonLengte));
        return ZoekwachtrijJournal::Crc32(json) == e.JsonCrc;
    }
    try {
        StwFileStream in(m_pad, StwOpenMode::Read);
        json = Document(in, e);
        // The call above answers an empty array when it fails; the length tells that apart from a
        // document that was read.
        return json.size() == qsizetype(e.JsonLengte) && ZoekwachtrijJournal::Crc32(json) == e.JsonCrc;
    } catch (const StwError& fout) {
        LogFout(QStringLiteral("het journaal van de wachtrij kan niet worden gelezen: ") + fout.Message());
        return false;
    }
}

QByteArray Zoekwachtrij::Document(StwFileStream& in, const QuarnEntry& e) const
{
    if (e.JsonPlek < 0) return e.Json;
    QByteArray json;
    // Tested before the resize, so that an offset or length past the end of the file allocates
    // nothing.
    if (in.Size() >= e.JsonPlek + std::int64_t(e.JsonLengte)) {
        json.resize(qsizetype(e.JsonLengte));
        if (in.ReadAt(json.data(), json.size(), e.JsonPlek) != json.size()) json.clear();
    }
    // Only the bytes read back for it: the same CRC-32.
    if (json.size() != qsizetype(e.JsonLengte) || ZoekwachtrijJournal::Crc32(json) != e.JsonCrc) {
        LogFout(QStringLiteral("het verzoek van persoon %1 staat niet meer in het journaal: ").arg(e.Person) + m_pad);
        return QByteArray();
    }
    return json;
}

std::size_t Zoekwachtrij::VerwijderOnleesbare()
{
    // Gathered first, because Haal erases from the map this loop walks. Haal changes memory alone,
    // so the journal still holds the dropped entries afterwards.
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
    // Numbers are appended in rising order, so the front is the person's oldest entry. at() relies
    // on both maps holding the same numbers.
    return &m_rij.at(it->second.front());
}

std::int32_t Zoekwachtrij::Positie(std::int32_t persoon) const
{
    const auto it = m_perPersoon.find(persoon);
    if (it == m_perPersoon.end() || it->second.empty()) return 0;
    // Walks the map from the head, so the cost grows with the position. In a queue of numbers 5, 8
    // and 9, a person whose first entry is 8 is at distance 1 and gets position 2.
    return std::int32_t(std::distance(m_rij.begin(), m_rij.find(it->second.front()))) + 1;
}

MyHeritageMatch Zoekwachtrij::NieuweMatchRecord(std::int32_t persoon, const objDateTime& nu)
{
    MyHeritageMatch m(persoon, 1);
    m.ZetCallDateTime(nu);
    objDateTime volgende = nu;
    volgende.Add(0, 10, 0, 0);
    m.ZetNextDateTime(volgende);
    return m;
}

void Zoekwachtrij::NieuweMatchToevoegen(std::int32_t persoon, const objDateTime& nu)
{
    // The index stored is the place the record is about to take. For a person already present
    // emplace fails and the list stays as it was, so the first time seen is kept.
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
    // Cleared together with the list, since its values are places in that list.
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
    // Without an open batch nothing happens, and the depth cannot fall below zero. An inner batch
    // stops here and its teller is ignored; the value given by the outermost one counts.
    if (m_bundelDiepte == 0 || --m_bundelDiepte > 0) return;
    m_hergebruik.reset();
    // Compared before m_teller takes the new value on the next line.
    const bool veranderd = !m_bundelNieuw.empty() || !m_bundelWeg.empty() || teller != m_teller;
    m_teller = teller;
    if (m_stroom) {
        // A stream that did not end as one whole record is replaced by writing the entire queue.
        // After a good one the journal is still rewritten when it is past kHerschrijfVanaf and
        // more than twice the live weight plus the header: with 10 MB live, beyond some 20 MB.
        if (!SluitStroom())
            SchrijfGeheel();
        else if (m_bytes > kHerschrijfVanaf && m_bytes > 2 * m_levend + ZoekwachtrijJournal::kHeaderBytes)
            SchrijfGeheel();
    } else if (veranderd) {
        // Pointers into m_rij stay valid while it is not changed, and Verwijder takes a removed
        // entry out of m_bundelNieuw, so at() finds each number.
        std::vector<const QuarnEntry*> nieuw;
        nieuw.reserve(m_bundelNieuw.size());
        for (const std::uint64_t v : m_bundelNieuw)
            nieuw.push_back(&m_rij.at(v));
        std::int64_t groei = 0;
        for (const QuarnEntry* e : nieuw)
            groei += Gewicht(*e);
        if (!m_bundelNieuw.empty() || !m_bundelWeg.empty())
            Schrijf([&](ZoekwachtrijJournal::Schrijver& s) { s.Bundel(m_id, m_teller, m_bundelWeg, nieuw); }, true,
                    groei);
    }
    // Emptied only after the write, which reads both lists.
    m_bundelNieuw.clear();
    m_bundelWeg.clear();
    m_bundelBytes = 0;
    // Starts made while the batch streamed, after its record.
    for (const std::uint64_t v : std::exchange(m_stroomStarts, {}))
        if (const auto it = m_rij.find(v); it != m_rij.end() && it->second.InProgress)
            Schrijf(ZoekwachtrijJournal::StartRecord(m_id, v), false);
}

std::uint64_t Zoekwachtrij::Voegtoe(QuarnEntry entry)
{
    const std::uint64_t v = m_volgende++;
    entry.Volgnummer = v;
    // Taken before the entry is moved into the map, which may leave its label and document empty.
    const std::int64_t gewicht = Gewicht(entry);
    m_levend += gewicht;
    m_perPersoon[entry.Person].push_back(v);
    m_rij.emplace(v, std::move(entry));
    if (m_bundelDiepte > 0) {
        m_bundelNieuw.push_back(v);
        // Adds the whole weight, label and fixed part included, so the threshold is reached
        // slightly before the documents alone would reach it.
        m_bundelBytes += gewicht;
        if (m_stroom)
            StroomEntry(v);
        else if (m_bundelBytes >= (Fouten().stroomVanaf >= 0 ? Fouten().stroomVanaf : kStroomVanaf))
            BeginStroom();
    } else {
        // Outside a batch the entry is written as a batch of one, synced by default.
        const QuarnEntry* e = &m_rij.at(v);
        Schrijf([&](ZoekwachtrijJournal::Schrijver& s) { s.Bundel(m_id, m_teller, {}, {e}); });
    }
    return v;
}

// Takes an entry out of memory without touching the journal. The number must be in the queue, as
// the iterator is not tested; Verwijder checks this first, and VerwijderOnleesbare passes numbers
// it read from m_rij.
void Zoekwachtrij::Haal(std::uint64_t v)
{
    const auto it = m_rij.find(v);
    auto& lijst = m_perPersoon[it->second.Person];
    lijst.erase(std::find(lijst.begin(), lijst.end(), v));
    // A person without entries must leave the map, because Bevat only looks whether the key
    // exists.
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
        Schrijf(ZoekwachtrijJournal::VerwijderRecord(m_id, {v}), false);
    }
    return true;
}

std::size_t Zoekwachtrij::VerwijderPersoon(std::int32_t persoon)
{
    const auto it = m_perPersoon.find(persoon);
    if (it == m_perPersoon.end()) return 0;
    // A copy, since Verwijder shortens this list and finally erases it from the map.
    const std::vector<std::uint64_t> weg = it->second;
    BeginBundel();
    for (const std::uint64_t v : weg)
        Verwijder(v);
    // Passes the current counter, so this removal leaves it unchanged.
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
    Schrijf(ZoekwachtrijJournal::StartRecord(m_id, v), false);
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
    // The batch depth and m_volgende are left alone: a batch open around this call still ends
    // normally, with empty lists, and later entries keep getting higher numbers.
    m_stroom.reset();
    m_stroomStarts.clear();
    m_bundelBytes = 0;
    m_rij.clear();
    m_perPersoon.clear();
    m_levend = 0;
    m_bundelNieuw.clear();
    m_bundelWeg.clear();
    // Records not yet handed over are dropped too, so a surrounding batch has none of them left to
    // add to the tree.
    m_nieuweMatches.clear();
    m_nieuweMatchPlek.clear();
    VerwijderJournal();
}

