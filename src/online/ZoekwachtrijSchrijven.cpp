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
#include "platform/FileStatus.h"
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

namespace {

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

// A streamed batch starts the write-back of what it wrote in runs of this many
// bytes: each block as soon as it is written, so that the disk writes while the
// batch is made.
constexpr std::int64_t kStartSchrijvenVanaf = ZoekwachtrijJournal::kBlokBytes;

} // namespace

// ---- the journal

void Zoekwachtrij::VerwijderJournal()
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
        VerwijderJournal();
        return true;
    }
    const std::uint64_t id = QRandomGenerator::system()->generate64();
    std::vector<const QuarnEntry*> rij;
    rij.reserve(m_rij.size());
    for (const auto& [v, e] : m_rij)
        rij.push_back(&e);
    const bool uitJournal = std::any_of(rij.begin(), rij.end(), [](const QuarnEntry* e) { return e->JsonPlek >= 0; });
    std::vector<std::int64_t> plekken;
    plekken.reserve(rij.size());
    try {
        // Written in blocks into a temporary file that takes the journal's
        // place; the documents left in the old journal are read from it on the way.
        StwAtomicFile bestand(m_pad);
        // Opened after the new file was made and closed before it takes the
        // journal's place: a file open here counts as in use and is not replaced.
        std::unique_ptr<StwFileStream> oud;
        if (uitJournal) oud = std::make_unique<StwFileStream>(m_pad, StwOpenMode::Read);
        ZoekwachtrijJournal::Schrijver s(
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
    Schrijf([&record](ZoekwachtrijJournal::Schrijver& s) { s.Ruw(record); }, sync);
}

void Zoekwachtrij::Schrijf(const std::function<void(ZoekwachtrijJournal::Schrijver&)>& maak, bool sync,
                          std::int64_t groei)
{
    if (m_pad.isEmpty()) return;
    if (m_rij.empty()) {
        // Nothing waits: nothing to put back after a crash.
        VerwijderJournal();
        return;
    }
    if (!m_bestaat) {
        // A new journal holds the whole queue, this change included.
        SchrijfGeheel();
        return;
    }
    if (m_bytes + groei > kHerschrijfVanaf && m_bytes + groei > 2 * m_levend + ZoekwachtrijJournal::kHeaderBytes) {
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
        ZoekwachtrijJournal::Schrijver s([&](const char* data, std::int64_t n) {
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
    if (m_bytes > kHerschrijfVanaf && m_bytes > 2 * m_levend + ZoekwachtrijJournal::kHeaderBytes) SchrijfGeheel();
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
            const QByteArray kop = ZoekwachtrijJournal::Header(s->id);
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
    s->blok.reserve(qsizetype(ZoekwachtrijJournal::kBlokBytes + 64 * 1024));
    // The prefix's room; zeros until the batch ends.
    s->blok.fill('\0', qsizetype(ZoekwachtrijJournal::kBundelKopBytes));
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
    const qsizetype plek = ZoekwachtrijJournal::EntryBytes(s.blok, e, e.Label.toUtf8(), e.Json);
    // The document's own CRC; the entries' CRC is continued from it when the block is written.
    const std::uint32_t crc = ZoekwachtrijJournal::Crc32(0, e.Json.constData(), e.Json.size());
    s.inBlok.push_back({v, begin, plek, std::uint32_t(e.Json.size()), crc, zonderId});
    ++s.aantal;
    // The document's place in the journal once the block is written; till
    // then Document reads it from the block. Let go at once, its memory
    // serves the next document.
    e.JsonLengte = std::uint32_t(e.Json.size());
    e.JsonCrc = crc;
    e.JsonPlek = s.eind + plek;
    e.Json = QByteArray();
    if (s.onderweg && s.blok.size() >= ZoekwachtrijJournal::kBlokBytes / 2) VerzamelStroom();
    if (s.blok.size() >= ZoekwachtrijJournal::kBlokBytes) SpoelStroom();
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
        const qsizetype kamer = o->plek == s.begin ? qsizetype(ZoekwachtrijJournal::kBundelKopBytes) : 0;
        s.entriesCrc = ZoekwachtrijJournal::VoegCrcToe(s.entriesCrc, o->blokCrc, o->blok.size() - kamer);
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
    if (s.blok.capacity() < qsizetype(ZoekwachtrijJournal::kBlokBytes + 64 * 1024))
        s.blok.reserve(qsizetype(ZoekwachtrijJournal::kBlokBytes + 64 * 1024));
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
            crc = ZoekwachtrijJournal::Crc32(crc, weg->blok.constData() + w.begin, w.plek - w.begin);
            crc = ZoekwachtrijJournal::VoegCrcToe(crc, w.crc, w.lengte);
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
                StartWriteBack(fd, static_cast<std::uint64_t>(s.aangezet), static_cast<std::uint64_t>(eind - s.aangezet));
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
        const QByteArray kop = ZoekwachtrijJournal::BundelKop(m_teller, std::uint32_t(s.aantal), s.entryBytes);
        char crc[4];
        qToLittleEndian(ZoekwachtrijJournal::BundelCrc(s.id, kop, s.entriesCrc, s.entryBytes), crc);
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
    ZoekwachtrijJournal::Inhoud inhoud;
    std::map<std::uint64_t, QuarnEntry> terug;
    bool gelezen = false;
    try {
        // Read in blocks. The documents stay in the journal (a queue of many thousands takes
        // no memory for them); each is read when its request is made.
        StwFileStream in(m_pad, StwOpenMode::Read);
        if (in.Size() <= ZoekwachtrijJournal::kMaxBytes) {
            inhoud = ZoekwachtrijJournal::LeesOpNummer(in, terug);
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
