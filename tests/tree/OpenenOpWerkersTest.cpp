// Opening a tree hands independent pieces to workers (the relation index, the
// text stores, the fact list) when it runs on the main thread of a writable
// run; a read-only run opens one step after the other. Both must give the same
// tree: the same person order, relation entries, facts in the same order and
// the same texts.

#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/FileStream.h"
#include "platform/StwThread.h"
#include "tree/OpenenVooruit.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomEigenschappen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace {

struct Beeld
{
    std::vector<std::uint32_t> volgorde; // the display order
    std::vector<std::array<std::uint32_t, 4>> relaties;
    std::vector<std::array<std::int32_t, 4>> feiten; // in list order: number, kind, begin, slot
    std::vector<QString> namen;                      // surname and first names of each person in order
    std::vector<std::int32_t> slots;                 // the person file's slot of each person in order
    std::array<std::uint32_t, 3> indexen{};          // birth, marriage, death index counts
};

Beeld Neem(Stamboom& boom)
{
    Beeld b;
    objPersonenLijst& lijst = boom.Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::uint32_t nummer = lijst.SortedAt(i);
        b.volgorde.push_back(nummer);
        const std::optional<PERSOON_REC> p = lijst.Find(nummer);
        b.namen.push_back(p ? boom.Tekst(TekstBestand::Achternaam, p->Persoon.Achternaam) + u'|' +
                                  boom.Tekst(TekstBestand::Voornamen, p->Persoon.Voornamen)
                            : QString());
        b.slots.push_back(p ? p->Persoon.Slot : -1);
        std::vector<RELATIE_IDX> entries;
        boom.Relaties(nummer, entries);
        for (const RELATIE_IDX& e : entries)
            b.relaties.push_back({e.Persoon, e.AnderePersoon, std::uint32_t(e.Type), e.RelatieCode});
    }
    for (std::uint32_t i = 0; i < boom.FeitenLijst.Count(); ++i) {
        const FEIT* f = boom.FeitenLijst[i];
        b.feiten.push_back({f->Nummer, f->Soort, std::int32_t(f->BeginDatum), f->Slot});
    }
    b.indexen = {boom.GeboorteIdx.Count(), boom.HuwelijkIdx.Count(), boom.OverlijdenIdx.Count()};
    return b;
}

// Opens the tree, read-only (one step after the other) or writable (with its
// workers), and takes what it shows.
Beeld OpenEnNeem(const QString& container, bool alleenLezen)
{
    nsStirwen::ReadOnlyMode = alleenLezen;
    Beeld b;
    {
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(container, false)) << alleenLezen;
        b = Neem(boom);
        boom.BoomSluiten();
    }
    nsStirwen::ReadOnlyMode = false;
    return b;
}

// A saved tree of aantal persons whose person file has every seventh slot
// deleted; weg gets those slots.
std::unique_ptr<Stamboom> MakeGevuldeBoomMetGaten(const QString& container, std::uint32_t aantal,
                                                  std::vector<std::int32_t>& weg)
{
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, aantal, 7);
    if (!boom) return nullptr;
    for (std::uint32_t slot = 3; slot < boom->Personen.Count(); slot += 7) {
        if (!boom->Personen.Delete(slot, true)) return nullptr;
        weg.push_back(static_cast<std::int32_t>(slot));
    }
    if (!boom->BoomBewaren()) return nullptr;
    return boom;
}

TEST(OpenenOpWerkers, GivesTheTreeThatTheOpeningStepByStepGives)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Werkers.stwf"));
    constexpr std::uint32_t kPersonen = 3000;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, kPersonen, 5);
        ASSERT_TRUE(boom);
        // Two facts for every other person, in an order unlike the list's.
        std::vector<FEIT> feiten;
        std::vector<FEIT_KOPPELING> links;
        for (std::uint32_t p = 1; p <= kPersonen; p += 2)
            for (std::int32_t k = 0; k < 2; ++k) {
                FEIT f(static_cast<std::int32_t>(feiten.size() + 1));
                f.Soort = k + 1;
                f.BeginDatum = objDate(std::uint8_t(1 + (p * 7) % 28), std::uint8_t(1 + p % 12),
                                       std::uint16_t(1950 - (p * 13) % 200))
                                   .Value();
                f.Slot = static_cast<std::int32_t>(feiten.size());
                feiten.push_back(f);
                links.push_back(FEIT_KOPPELING{p, LinkSoortPersoon, static_cast<std::uint32_t>(f.Nummer),
                                               LinkSoortFeit});
            }
        ASSERT_TRUE(boom->Feiten.AppendAll(feiten.data(), static_cast<std::uint32_t>(feiten.size()), true));
        ASSERT_TRUE(boom->FeitKoppelingen.AddAll(links));
        ASSERT_TRUE(boom->BoomBewaren());
    }
    const Beeld stap = OpenEnNeem(container, true);
    const Beeld werkers = OpenEnNeem(container, false);
    ASSERT_EQ(stap.volgorde.size(), kPersonen);
    ASSERT_EQ(stap.feiten.size(), kPersonen);
    EXPECT_GT(stap.relaties.size(), kPersonen / 2);
    EXPECT_FALSE(stap.namen.front().isEmpty());
    EXPECT_EQ(werkers.volgorde, stap.volgorde);
    EXPECT_EQ(werkers.namen, stap.namen);
    EXPECT_EQ(werkers.slots, stap.slots);
    EXPECT_EQ(werkers.relaties, stap.relaties);
    EXPECT_EQ(werkers.feiten, stap.feiten);
    EXPECT_EQ(werkers.indexen, stap.indexen);
}

// The opening reads the person records straight from the container while it
// unpacks it: deleted slots are passed over and each person keeps its slot, as
// when the unpacked person file is read (read-only, one step after the other).
TEST(OpenenOpWerkers, PersonsReadFromTheContainerKeepTheirSlotsPastDeletedOnes)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Gaten.stwf"));
    constexpr std::uint32_t kPersonen = 900;
    std::vector<std::int32_t> weg;
    {
        std::unique_ptr<Stamboom> boom = MakeGevuldeBoomMetGaten(container, kPersonen, weg);
        ASSERT_TRUE(boom);
    }
    const Beeld stap = OpenEnNeem(container, true);
    const Beeld werkers = OpenEnNeem(container, false);
    ASSERT_EQ(stap.volgorde.size(), kPersonen - weg.size());
    for (const std::int32_t slot : weg)
        EXPECT_EQ(std::count(stap.slots.begin(), stap.slots.end(), slot), 0) << slot;
    EXPECT_EQ(werkers.volgorde, stap.volgorde);
    EXPECT_EQ(werkers.namen, stap.namen);
    EXPECT_EQ(werkers.slots, stap.slots);
}

// The person records read from the container before the unpack are the
// unpacked file's only while the container's path still names the file read:
// a container put in its place before the unpack opened it gives the list of
// the tree that was unpacked.
TEST(OpenenOpWerkers, AContainerReplacedBeforeTheUnpackGivesTheUnpackedPersons)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Boom.stwf"));
    const QString ander = tmp.filePath(QStringLiteral("Ander.stwf"));
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, 400, 3);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(ander, 650, 9);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    // What the other tree shows, opened from a copy under the tree's own name.
    const QString kopieMap = tmp.filePath(QStringLiteral("kopie"));
    ASSERT_TRUE(QDir().mkpath(kopieMap));
    const QString kopie = kopieMap + QStringLiteral("/Boom.stwf");
    ASSERT_TRUE(QFile::copy(ander, kopie));
    Beeld verwacht;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(kopie, false));
        verwacht = Neem(boom);
        boom.BoomSluiten();
    }
    ASSERT_EQ(verwacht.volgorde.size(), 650u);

    StamboomDiensten d = HuidigeStamboomDiensten();
    bool vervangen = false;
    d.Uitpakken = [&](StamboomEigenschappen& record, const QString& pad, const QString& naam,
                      const QString& werkmap) {
        vervangen =
            std::rename(QFile::encodeName(ander).constData(), QFile::encodeName(pad).constData()) == 0;
        return StamboomContainer::UnPackVoorOpenen(record, pad, naam, werkmap);
    };
    const StamboomDiensten normaal = ZetStamboomDiensten(d);
    Beeld b;
    {
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(container, false));
        b = Neem(boom);
        boom.BoomSluiten();
    }
    ZetStamboomDiensten(normaal);
    ASSERT_TRUE(vervangen);
    EXPECT_EQ(b.volgorde, verwacht.volgorde);
    EXPECT_EQ(b.namen, verwacht.namen);
    EXPECT_EQ(b.slots, verwacht.slots);
}

// A generated tree with one surname of so many letters more: each letter
// moves the members behind the surname store, the person member among them,
// by two bytes in the container.
std::unique_ptr<Stamboom> MaakBoomMetNaam(const QString& container, std::uint32_t aantal, int letters)
{
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, aantal, 3);
    if (!boom) return nullptr;
    if (letters > 0 && boom->Tekstbestand(stwf::Achternaam)->SetText(QString(letters, u'Q'), true) == 0)
        return nullptr;
    return boom;
}

// Where the person member starts in the container.
std::optional<StamboomContainer::LidPlaats> PersoonLidPlaats(const QString& container)
{
    const QString naam = QFileInfo(container).completeBaseName();
    StwFileStream in(container, StwOpenMode::Read);
    return StamboomContainer::ZoekLid(in, naam, naam + QStringLiteral("_sp.qdt"));
}

// Writes another slot number (900000 + slot) into the stored records of these
// slots of the container's person member, as a file written elsewhere may hold.
bool ZetVreemdeSlots(const QString& pad, const StamboomContainer::LidPlaats& plaats,
                     const std::vector<std::uint32_t>& slots)
{
    constexpr std::uint32_t kSlot = DataFile<PERSOON>::SlotSize;
    QFile::setPermissions(pad, QFile::ReadOwner | QFile::WriteOwner);
    QFile f(pad);
    if (!f.open(QIODevice::ReadWrite)) return false;
    for (const std::uint32_t slot : slots) {
        const std::int32_t vreemd = 900000 + static_cast<std::int32_t>(slot);
        if (!f.seek(plaats.offset + objDataFile::HeaderSize + qint64{slot} * kSlot + (kSlot - sizeof(PERSOON)) +
                    offsetof(PERSOON, Slot)))
            return false;
        if (f.write(reinterpret_cast<const char*>(&vreemd), sizeof vreemd) != qint64(sizeof vreemd)) return false;
    }
    return true;
}

QByteArray PersoonLid(const QString& container)
{
    const QString naam = QFileInfo(container).completeBaseName();
    const std::optional<StamboomContainer::LidPlaats> plaats = PersoonLidPlaats(container);
    if (!plaats) return {};
    return StamboomContainer::LeesLid(container, naam, naam + QStringLiteral("_sp.qdt"), 0, plaats->lengte)
        .value_or(QByteArray());
}

QByteArray Bytes(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The person records an opening reads from the container stay where they lie,
// in a private map of the container, wherever the person member starts in it
// (the records are packed: they need no alignment), deleted slots among them;
// the list is the one the unpacked person file gives.
TEST(OpenenOpWerkers, PersonsReadInPlaceFromTheContainerGiveTheTreeTheUnpackedFileGives)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    std::set<qint64> begins; // the person member's offsets modulo 4
    for (const int letters : {0, 1, 2, 3}) {
        const QString pad = tmp.filePath(QStringLiteral("Kaart%1.stwf").arg(letters));
        std::uint32_t weg = 0;
        {
            std::unique_ptr<Stamboom> boom = MaakBoomMetNaam(pad, 500, letters);
            ASSERT_TRUE(boom);
            for (std::uint32_t slot = 3; slot < boom->Personen.Count(); slot += 7, ++weg)
                ASSERT_TRUE(boom->Personen.Delete(slot, true));
            ASSERT_TRUE(boom->BoomBewaren());
        }
        const std::optional<StamboomContainer::LidPlaats> plaats = PersoonLidPlaats(pad);
        ASSERT_TRUE(plaats);
        begins.insert(plaats->offset % 4);
        const Beeld stap = OpenEnNeem(pad, true);
        Beeld werkers;
        {
            Stamboom boom(nullptr, true);
            ASSERT_TRUE(boom.BoomOpenen(pad, false));
            EXPECT_TRUE(boom.Personenlijst().InKaart()) << letters;
            werkers = Neem(boom);
            boom.BoomSluiten();
        }
        EXPECT_EQ(stap.volgorde.size(), 500u - weg);
        EXPECT_EQ(werkers.volgorde, stap.volgorde) << letters;
        EXPECT_EQ(werkers.namen, stap.namen) << letters;
        EXPECT_EQ(werkers.slots, stap.slots) << letters;
        EXPECT_EQ(werkers.relaties, stap.relaties) << letters;
    }
    EXPECT_EQ(begins, (std::set<qint64>{0, 2})) << "the member started on and off a 4-byte boundary";
}

// A change of a person read in place goes to the working file and the list,
// never into the container it was read from, and the save that follows holds
// the person member that the same changes of copied records give.
TEST(OpenenOpWerkers, ChangesOfPersonsReadInPlaceNeverReachTheContainerTheyWereReadFrom)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString origineel = tmp.filePath(QStringLiteral("Wijzig.stwf"));
    constexpr std::uint32_t kPersonen = 600;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(origineel, kPersonen, 3);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    const QByteArray voor = Bytes(origineel);
    // The same tree under the same name elsewhere, opened with its records copied.
    const QString kopieMap = tmp.filePath(QStringLiteral("kopie"));
    ASSERT_TRUE(QDir().mkpath(kopieMap));
    const QString kopie = kopieMap + u'/' + QFileInfo(origineel).fileName();
    ASSERT_TRUE(QFile::copy(origineel, kopie));
    QFile::setPermissions(kopie, QFile::ReadOwner | QFile::WriteOwner);

    const auto wijzig = [](Stamboom& boom, const QString& pad, bool inKaart) {
        std::vector<std::uint32_t> volgorde;
        objPersonenLijst& lijst = boom.Personenlijst();
        EXPECT_EQ(lijst.InKaart(), inKaart);
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            volgorde.push_back(lijst.SortedAt(i));
        const QByteArray opDeSchijf = Bytes(pad);
        for (std::size_t i = 0; i < volgorde.size(); i += 37) {
            const PERSOON_REC oud = boom.GeefPersoon(volgorde[i]);
            PERSOON_REC nieuw = oud;
            nieuw.Persoon.Kleur = static_cast<std::int32_t>(1000 + i);
            nieuw.Persoon.ZetVlag(PersoonVlag::KleurGebruiken, true);
            EXPECT_TRUE(boom.PersoonSchrijven(oud, nieuw, false)) << volgorde[i];
            EXPECT_EQ(boom.GeefPersoon(volgorde[i]).Persoon.Kleur, nieuw.Persoon.Kleur);
        }
        EXPECT_TRUE(boom.PersoonVerwijderen(boom.GeefPersoon(volgorde[5])));
        EXPECT_FALSE(lijst.Bestaat(volgorde[5]));
        EXPECT_EQ(Bytes(pad), opDeSchijf) << "the container is read, never written in place";
        EXPECT_TRUE(boom.BoomBewaren());
    };
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(origineel, false));
        wijzig(boom, origineel, true);
        boom.BoomSluiten();
    }
    OpenenVooruit::PersonenInKaartToegestaan() = false;
    {
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(kopie, false));
        wijzig(boom, kopie, false);
        boom.BoomSluiten();
    }
    OpenenVooruit::PersonenInKaartToegestaan() = true;
    const QByteArray gemapt = PersoonLid(origineel);
    ASSERT_FALSE(gemapt.isEmpty());
    EXPECT_NE(Bytes(origineel), voor) << "the save replaced the container";
    EXPECT_EQ(gemapt, PersoonLid(kopie));
    // Opened again, the changes are there.
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(origineel, false));
    std::uint32_t gekleurd = 0;
    for (std::uint32_t i = 0; i < boom.Personenlijst().SortedCount(); ++i)
        gekleurd += boom.GeefPersoon(boom.Personenlijst().SortedAt(i)).Persoon.Kleur >= 1000 ? 1 : 0;
    EXPECT_EQ(gekleurd, (kPersonen + 36u) / 37u);
    boom.BoomSluiten();
}

// A copy of the container whose person member has extra bytes behind its last
// whole slot (a member cut or grown by a damage): the entries are written
// again with that member's length.
bool MetStukSlot(const QString& van, const QString& naar, int extra)
{
    const QByteArray in = Bytes(van);
    if (in.size() < qsizetype(sizeof(StamboomEigenschappen))) return false;
    QByteArray uit = in.left(qsizetype(sizeof(StamboomEigenschappen)));
    qsizetype pos = uit.size();
    const auto u32 = [&in](qsizetype at) {
        std::uint32_t v = 0;
        std::memcpy(&v, in.constData() + at, sizeof v);
        return v;
    };
    bool gevonden = false;
    while (pos + 4 <= in.size()) {
        const std::uint32_t n = u32(pos);
        const QByteArray naam = in.mid(pos + 4, qsizetype(n) * 2);
        const std::uint32_t lengte = u32(pos + 4 + qsizetype(n) * 2);
        const qsizetype data = pos + 8 + qsizetype(n) * 2;
        QByteArray lid = in.mid(data, qsizetype(lengte));
        if (QString::fromUtf16(reinterpret_cast<const char16_t*>(naam.constData()), n) ==
            QStringLiteral("file_sp.qdt")) {
            lid.append(QByteArray(extra, '\x5A'));
            gevonden = true;
        }
        const std::uint32_t nieuw = static_cast<std::uint32_t>(lid.size());
        uit.append(in.mid(pos, 4 + qsizetype(n) * 2));
        uit.append(reinterpret_cast<const char*>(&nieuw), sizeof nieuw);
        uit.append(lid);
        pos = data + qsizetype(lengte);
    }
    QFile f(naar);
    return gevonden && f.open(QIODevice::WriteOnly) && f.write(uit) == uit.size();
}

// A person member with a piece of a slot behind its whole slots opens as it
// does with the records copied: the same result, list and lines in the tree's
// log (the whole slots are read either way).
TEST(OpenenOpWerkers, APersonMemberWithAPieceOfASlotOpensAsWithTheRecordsCopied)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString heel = tmp.filePath(QStringLiteral("Heel.stwf"));
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(heel, 300, 4);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    for (const int extra : {70, 147}) {
        struct Uitkomst
        {
            bool open = false;
            bool inKaart = false;
            Beeld beeld;
            QStringList log;
        };
        std::array<Uitkomst, 2> uitkomsten;
        for (const bool kaart : {true, false}) {
            // The same folder for both, so the log names the same paths.
            const QString map = tmp.filePath(QStringLiteral("stuk"));
            QDir(map).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(map));
            const QString pad = map + QStringLiteral("/Stuk.stwf");
            ASSERT_TRUE(MetStukSlot(heel, pad, extra));
            OpenenVooruit::PersonenInKaartToegestaan() = kaart;
            Uitkomst& u = uitkomsten[kaart ? 0 : 1];
            {
                Stamboom boom(nullptr, true);
                u.open = boom.BoomOpenen(pad, false);
                u.inKaart = boom.Personenlijst().InKaart();
                if (u.open) u.beeld = Neem(boom);
                boom.BoomSluiten();
            }
            OpenenVooruit::PersonenInKaartToegestaan() = true;
            QFile log(map + QStringLiteral("/Stuk.log"));
            if (log.open(QIODevice::ReadOnly)) {
                const QByteArray b = log.readAll();
                // Each line without its time stamp.
                for (const QString& regel :
                     QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2)
                         .split(u'\n'))
                    u.log.push_back(regel.mid(regel.indexOf(QStringLiteral("->"))).trimmed());
            }
        }
        EXPECT_EQ(uitkomsten[0].open, uitkomsten[1].open) << extra;
        EXPECT_TRUE(uitkomsten[0].inKaart) << "the whole slots stay in the map";
        EXPECT_FALSE(uitkomsten[1].inKaart);
        EXPECT_EQ(uitkomsten[0].beeld.volgorde.size(), 300u) << "every whole slot is read";
        EXPECT_EQ(uitkomsten[0].beeld.volgorde, uitkomsten[1].beeld.volgorde) << extra;
        EXPECT_EQ(uitkomsten[0].beeld.slots, uitkomsten[1].beeld.slots) << extra;
        EXPECT_EQ(uitkomsten[0].beeld.namen, uitkomsten[1].beeld.namen) << extra;
        EXPECT_EQ(uitkomsten[0].log, uitkomsten[1].log) << extra;
    }
}

} // namespace

// A person record whose stored slot is not the slot it lies in gets its slot
// in the map (a change the container never sees); the opening lets go of the
// pages it read, never of such a change: the list holds every record's own
// slot, as the opening step by step gives it.
TEST(OpenenOpWerkers, PersonsReadInPlaceWithAnotherStoredSlotKeepTheirOwnSlot)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.filePath(QStringLiteral("Slots.stwf"));
    constexpr std::uint32_t kPersonen = 700;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(pad, kPersonen, 3);
        ASSERT_TRUE(boom && boom->BoomBewaren());
    }
    const std::optional<StamboomContainer::LidPlaats> plaats = PersoonLidPlaats(pad);
    ASSERT_TRUE(plaats);
    // The first and last slot, and slots on both sides of page boundaries.
    const std::vector<std::uint32_t> anders{0, 27, 28, 55, 56, 400, kPersonen - 1};
    ASSERT_TRUE(ZetVreemdeSlots(pad, *plaats, anders));
    const Beeld stap = OpenEnNeem(pad, true);
    Beeld werkers;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(pad, false));
        EXPECT_TRUE(boom.Personenlijst().InKaart());
        werkers = Neem(boom);
        boom.BoomSluiten();
    }
    ASSERT_EQ(stap.slots.size(), std::size_t{kPersonen});
    EXPECT_EQ(werkers.slots, stap.slots);
    EXPECT_EQ(werkers.namen, stap.namen);
    std::vector<std::int32_t> gezien = werkers.slots;
    std::sort(gezien.begin(), gezien.end());
    for (std::uint32_t i = 0; i < kPersonen; ++i)
        ASSERT_EQ(gezien[i], static_cast<std::int32_t>(i)) << "every slot once, none as stored";
}

// A tree large enough that its person slots are read in place in several
// stretches side by side: the records, their slots (deleted ones and ones
// stored with another slot on both sides of each stretch's border among them)
// and the label of the kept order are those of the records copied one by one.
TEST(OpenenOpWerkers, PersonsReadInPlaceInStretchesGiveTheRecordsAndLabelOfOnePass)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.filePath(QStringLiteral("Stukken.stwf"));
    constexpr std::uint32_t kPersonen = 9001;
    std::uint32_t weg = 0;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(pad, kPersonen, 3);
        ASSERT_TRUE(boom);
        for (std::uint32_t slot = 5; slot < boom->Personen.Count(); slot += 97, ++weg)
            ASSERT_TRUE(boom->Personen.Delete(slot, true));
        ASSERT_TRUE(boom->BoomBewaren());
    }
    const std::optional<StamboomContainer::LidPlaats> plaats = PersoonLidPlaats(pad);
    ASSERT_TRUE(plaats);
    ASSERT_TRUE(ZetVreemdeSlots(pad, *plaats, {0, 2249, 2250, 2251, 4499, 4500, 6749, 6750, kPersonen - 1}));
    const QString naam = QFileInfo(pad).completeBaseName();
    const auto lees = [&](bool inKaart) {
        OpenenVooruit::PersonenInKaartToegestaan().store(inKaart);
        StwFileStream in(pad, StwOpenMode::Read);
        qint64 lengte = 0;
        std::optional<OpenenVooruit::GelezenPersonen> gelezen =
            OpenenVooruit::LeesPersoonRecordsUitContainer(in, naam, naam + QStringLiteral("_sp.qdt"), lengte);
        OpenenVooruit::PersonenInKaartToegestaan().store(true);
        return gelezen;
    };
    const std::optional<OpenenVooruit::GelezenPersonen> gekopieerd = lees(false);
    const std::optional<OpenenVooruit::GelezenPersonen> inPlaats = lees(true);
    ASSERT_TRUE(gekopieerd && inPlaats);
    ASSERT_TRUE(inPlaats->geindexeerd) << "read in place";
    EXPECT_EQ(gekopieerd->personen.size(), std::size_t{kPersonen - weg});
    EXPECT_EQ(inPlaats->aantal, std::size_t{kPersonen - weg});
    EXPECT_EQ(inPlaats->hash, gekopieerd->hash);
    // And the opened tree holds what the opening step by step gives.
    const Beeld stap = OpenEnNeem(pad, true);
    Beeld werkers;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(pad, false));
        EXPECT_TRUE(boom.Personenlijst().InKaart());
        werkers = Neem(boom);
        boom.BoomSluiten();
    }
    ASSERT_EQ(stap.slots.size(), std::size_t{kPersonen - weg});
    EXPECT_EQ(werkers.slots, stap.slots);
    EXPECT_EQ(werkers.namen, stap.namen);
    EXPECT_EQ(werkers.volgorde, stap.volgorde);
}

// The opening leaves the balance of a mapped link file to the thread that
// reads the file after it (store/JoinFile.h): a person deleted right after the
// opening takes every link that holds it, also one whose mirror the file
// lacks, and the links left all have their mirrors.
TEST(OpenenOpWerkers, APersonDeletedRightAfterTheOpeningTakesALinkWithoutItsMirrorToo)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ReadOnlyMode = false;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Balans.stwf"));
    // Three facts a person: links enough for a file that is mapped.
    constexpr std::uint32_t kPersonen = 3000;
    constexpr std::uint32_t kAlleen = 11; // its first fact's link from the person is cut
    constexpr std::uint32_t kGewoon = 12;
    std::uint32_t feitAlleen = 0;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, kPersonen, 3);
        ASSERT_TRUE(boom);
        std::vector<FEIT> feiten;
        std::vector<FEIT_KOPPELING> links;
        for (std::uint32_t p = 1; p <= kPersonen; ++p)
            for (std::int32_t k = 0; k < 3; ++k) {
                FEIT f(static_cast<std::int32_t>(feiten.size() + 1));
                f.Soort = k + 1;
                f.Slot = static_cast<std::int32_t>(feiten.size());
                feiten.push_back(f);
                links.push_back(FEIT_KOPPELING{p, LinkSoortPersoon, static_cast<std::uint32_t>(f.Nummer),
                                               LinkSoortFeit});
                if (p == kAlleen && k == 0) feitAlleen = static_cast<std::uint32_t>(f.Nummer);
            }
        ASSERT_TRUE(boom->Feiten.AppendAll(feiten.data(), static_cast<std::uint32_t>(feiten.size()), true));
        ASSERT_TRUE(boom->FeitKoppelingen.AddAll(links));
        const std::int32_t weg =
            boom->FeitKoppelingen.GetPosition(FEIT_KOPPELING{kAlleen, LinkSoortPersoon, feitAlleen, LinkSoortFeit});
        ASSERT_GE(weg, 0);
        ASSERT_TRUE(boom->FeitKoppelingen.Delete(weg, weg + 1, true));
        ASSERT_TRUE(boom->BoomBewaren());
    }
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    EXPECT_EQ(boom.FeitKoppelingen.StandVanBalans(), JoinFile<FEIT_KOPPELING>::BalansStand::Komt);
    for (const std::uint32_t nummer : {kAlleen, kGewoon}) {
        const std::optional<PERSOON_REC> persoon = boom.Personenlijst().Find(nummer);
        ASSERT_TRUE(persoon) << nummer;
        ASSERT_TRUE(boom.PersoonVerwijderen(*persoon)) << nummer;
    }
    std::uint32_t overgebleven = 0;
    for (std::uint32_t i = 0; i < boom.FeitKoppelingen.Count(); ++i) {
        const FEIT_KOPPELING link = boom.FeitKoppelingen[i];
        for (const std::uint32_t nummer : {kAlleen, kGewoon}) {
            EXPECT_FALSE(link.Nummer1 == nummer && link.Soort1 == LinkSoortPersoon) << i;
            EXPECT_FALSE(link.Nummer2 == nummer && link.Soort2 == LinkSoortPersoon) << i;
        }
        ++overgebleven;
    }
    EXPECT_EQ(overgebleven, 2 * 3 * (kPersonen - 2));
    EXPECT_TRUE(boom.FeitKoppelingen.IederHeeftTegenhanger());
    boom.BoomSluiten();
}
