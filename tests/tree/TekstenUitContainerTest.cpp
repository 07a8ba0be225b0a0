// The text stores of an opening that unpacks are read from the container on
// workers while the members are unpacked, and a store takes those bytes only
// while the container's path still names the file read, unchanged. Whatever
// path the opening takes, the stores must be the ones reading the unpacked
// files gives: the same texts, ids, aliases and case rules, the same messages
// about damage, and the next text appended gets the same id and leaves the
// same bytes in the file.

#include "tree/BoomFixture.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/TekstenVooruit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

QByteArray Le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray WideRecord(std::uint32_t magic, std::uint32_t id, std::uint32_t alias, const QString& text)
{
    QByteArray body;
    for (const QChar c : text) {
        body.append(static_cast<char>(c.unicode() & 0xFF));
        body.append(static_cast<char>(c.unicode() >> 8));
    }
    body.append(2, '\0');
    return Le32(magic) + Le32(id) + Le32(alias) + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// What the stores of an open tree show.
struct Teksten
{
    // Per store in member order: (id, alias, text) in text order, the case
    // rule, and the alias targets among the ids.
    std::vector<std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>>> rijen;
    std::vector<bool> hoofdletters;
    std::vector<std::vector<std::uint32_t>> aliasDoelen;
    int beschadigdMeldingen = 0; // the developer log's lines about damaged ids
    // After opening (writable only): the id a new text gets in the notes and
    // the place store, and the notes file's bytes after it.
    std::uint32_t nieuwNotitie = 0;
    std::uint32_t nieuwPlaats = 0;
    QByteArray notitieNa;
};

Teksten NeemTeksten(Stamboom& boom)
{
    Teksten t;
    for (const StamboomTekstbestand& def : kStamboomTekstbestanden) {
        TxtFile<char16_t>* store = boom.Tekstbestand(def.sleutel);
        t.rijen.emplace_back();
        t.aliasDoelen.emplace_back();
        t.hoofdletters.push_back(store && store->IsCaseSensitive());
        if (!store) continue;
        for (std::uint32_t i = 0; i < store->Count(); ++i) {
            std::uint32_t id = 0, alias = 0;
            const QString tekst = store->TextAndAliasBySortedPosition(i, id, alias);
            t.rijen.back().emplace_back(id, alias, tekst);
            if (store->IsAliasTarget(id)) t.aliasDoelen.back().push_back(id);
        }
    }
    return t;
}

void Voeg(Teksten& t, Stamboom& boom)
{
    TxtFile<char16_t>* notities = boom.Tekstbestand(stwf::Notitie);
    TxtFile<char16_t>* plaatsen = boom.Tekstbestand(stwf::Plaats);
    ASSERT_TRUE(notities && plaatsen);
    t.nieuwNotitie = notities->SetText(QStringLiteral("Een notitie na het openen"), true);
    t.nieuwPlaats = plaatsen->SetText(QStringLiteral("Nieuwplaats na het openen"), true);
    QFile f(notities->GetFileName());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    t.notitieNa = f.readAll();
}

// A saved tree; beschadigd adds to its notes store a record with an id above
// the highest one allowed and a record start that runs past the end, and to
// its place store an alias, all saved into the container.
bool MaakBoom(const QString& container, std::uint32_t zaad, bool beschadigd)
{
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, 300, zaad);
    if (!boom) return false;
    if (beschadigd) {
        TxtFile<char16_t>* plaatsen = boom->Tekstbestand(stwf::Plaats);
        if (!plaatsen || plaatsen->Count() < 3) return false;
        std::uint32_t eerste = 0, derde = 0, alias = 0;
        plaatsen->TextAndAliasBySortedPosition(0, eerste, alias);
        plaatsen->TextAndAliasBySortedPosition(2, derde, alias);
        if (!plaatsen->SetAlias(eerste, derde, true)) return false;
        const QString pad = boom->Tekstbestand(stwf::Notitie)->GetFileName();
        QFile::setPermissions(pad, QFile::ReadOwner | QFile::WriteOwner);
        QFile f(pad);
        if (!f.open(QIODevice::Append)) return false;
        const QByteArray schade = WideRecord(0x0C4E7B12, 0x80000005u, 0, QStringLiteral("Onjuist nummer")) +
                                  Le32(0x0C4E7B12) + Le32(4242) + Le32(0) + Le32(0x7FFFFFF0);
        if (f.write(schade) != schade.size()) return false;
        f.close();
    }
    return boom->BoomBewaren();
}

// How an opening goes.
enum class Weg
{
    Ongewijzigd,          // writable, nothing changes
    AangeraaktNaUitpakken, // the container's modification time changes after the unpack
    VervangenVoorUitpakken, // another container is put in its place before the unpack
    AlleenLezen,           // read-only: one step after the other
    NaMisluktUitpakken,    // writable, after an opening whose unpack failed
};

struct Uitkomst
{
    bool geopend = false;
    int aangeboden = -1;
    Teksten teksten;
};

Uitkomst Open(const QString& container, Weg weg, const QString& ander = QString())
{
    Uitkomst u;
    int meldingen = 0;
    std::mutex slot;
    const DeveloperLogWriter vorig = ZetDeveloperLogWriter([&](const QString&, const QString& tekst) {
        std::lock_guard lock(slot);
        if (tekst.contains(QStringLiteral("met een onjuist nummer"))) ++meldingen;
    });
    StamboomDiensten d = HuidigeStamboomDiensten();
    if (weg == Weg::AangeraaktNaUitpakken)
        d.Uitpakken = [](StamboomEigenschappen& record, const QString& pad, const QString& naam,
                         const QString& werkmap) {
            const bool ok = StamboomContainer::UnPackVoorOpenen(record, pad, naam, werkmap);
            const timespec tijden[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(pad).constData(), tijden, 0), 0);
            return ok;
        };
    if (weg == Weg::VervangenVoorUitpakken)
        d.Uitpakken = [ander](StamboomEigenschappen& record, const QString& pad, const QString& naam,
                              const QString& werkmap) {
            EXPECT_EQ(std::rename(QFile::encodeName(ander).constData(), QFile::encodeName(pad).constData()), 0);
            return StamboomContainer::UnPackVoorOpenen(record, pad, naam, werkmap);
        };
    const StamboomDiensten normaal = ZetStamboomDiensten(d);
    if (weg == Weg::NaMisluktUitpakken) {
        StamboomDiensten mislukt = normaal;
        mislukt.Uitpakken = [](StamboomEigenschappen&, const QString&, const QString&, const QString&) {
            return false;
        };
        mislukt.Fout = [](const QString&) {};
        ZetStamboomDiensten(mislukt);
        {
            Stamboom boom(nullptr, true);
            EXPECT_FALSE(boom.BoomOpenen(container, false));
        }
        ZetStamboomDiensten(normaal);
    }
    nsStirwen::ReadOnlyMode = weg == Weg::AlleenLezen;
    {
        Stamboom boom(nullptr, true);
        u.geopend = boom.BoomOpenen(container, false);
        u.aangeboden = TekstenAanbod::AangebodenBijLaatsteUitpak();
        if (u.geopend) {
            u.teksten = NeemTeksten(boom);
            if (weg != Weg::AlleenLezen) Voeg(u.teksten, boom);
            boom.BoomSluiten();
        }
    }
    nsStirwen::ReadOnlyMode = false;
    ZetStamboomDiensten(normaal);
    ZetDeveloperLogWriter(vorig);
    u.teksten.beschadigdMeldingen = meldingen;
    return u;
}

void VergelijkTeksten(const Teksten& a, const Teksten& b, const char* wat)
{
    ASSERT_EQ(a.rijen.size(), b.rijen.size()) << wat;
    for (std::size_t i = 0; i < a.rijen.size(); ++i) {
        EXPECT_EQ(a.rijen[i], b.rijen[i]) << wat << " store " << i;
        EXPECT_EQ(a.aliasDoelen[i], b.aliasDoelen[i]) << wat << " store " << i;
    }
    EXPECT_EQ(a.hoofdletters, b.hoofdletters) << wat;
    EXPECT_EQ(a.beschadigdMeldingen, b.beschadigdMeldingen) << wat;
}

struct Pad
{
    const char* wat;
    Weg weg;
    bool uitContainer; // stores were offered the container's bytes
    bool anderGeopend; // the stores are those of the other tree
};

class TekstenUitContainer : public ::testing::TestWithParam<bool>
{
};

TEST_P(TekstenUitContainer, GiveTheStoresThatTheUnpackedFilesGive)
{
    const bool beschadigd = GetParam();
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString bron = tmp.filePath(QStringLiteral("bron/Boom.stwf"));
    const QString anderBron = tmp.filePath(QStringLiteral("ander/Boom.stwf"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("bron"))));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("ander"))));
    ASSERT_TRUE(MaakBoom(bron, 3, beschadigd));
    ASSERT_TRUE(MaakBoom(anderBron, 11, false));

    // Each opening on a copy of its own, so that no working folder of an
    // earlier one is met.
    int volgnummer = 0;
    const auto kopie = [&](const QString& van) {
        const QString map = tmp.filePath(QStringLiteral("kopie%1").arg(++volgnummer));
        EXPECT_TRUE(QDir().mkpath(map));
        const QString naar = map + QStringLiteral("/Boom.stwf");
        EXPECT_TRUE(QFile::copy(van, naar));
        return naar;
    };

    // What reading the unpacked files gives: read-only, one step after the
    // other, and writable with the container touched after its unpack.
    const Uitkomst stap = Open(kopie(bron), Weg::AlleenLezen);
    const Uitkomst anderStap = Open(kopie(anderBron), Weg::AlleenLezen);
    const Uitkomst bestand = Open(kopie(bron), Weg::AangeraaktNaUitpakken);
    ASSERT_TRUE(stap.geopend && anderStap.geopend && bestand.geopend);
    EXPECT_EQ(bestand.aangeboden, 0);
    VergelijkTeksten(bestand.teksten, stap.teksten, "file");
    EXPECT_EQ(stap.teksten.beschadigdMeldingen, beschadigd ? 1 : 0);
    ASSERT_FALSE(stap.teksten.rijen[0].empty() && stap.teksten.rijen[1].empty());
    EXPECT_NE(stap.teksten.rijen, anderStap.teksten.rijen);
    EXPECT_NE(bestand.teksten.nieuwNotitie, 0u);
    EXPECT_NE(bestand.teksten.nieuwPlaats, 0u);

    const Pad paden[] = {
        {"unchanged", Weg::Ongewijzigd, true, false},
        {"touched after the unpack", Weg::AangeraaktNaUitpakken, false, false},
        {"replaced before the unpack", Weg::VervangenVoorUitpakken, false, true},
        {"read-only", Weg::AlleenLezen, false, false},
        {"after a failed unpack", Weg::NaMisluktUitpakken, true, false},
    };
    for (const Pad& p : paden) {
        const QString container = kopie(bron);
        const QString ander = p.anderGeopend ? kopie(anderBron) : QString();
        const Uitkomst u = Open(container, p.weg, ander);
        ASSERT_TRUE(u.geopend) << p.wat;
        if (p.uitContainer)
            EXPECT_GT(u.aangeboden, 0) << p.wat;
        else
            EXPECT_EQ(u.aangeboden, 0) << p.wat;
        VergelijkTeksten(u.teksten, p.anderGeopend ? anderStap.teksten : stap.teksten, p.wat);
        if (p.weg != Weg::AlleenLezen && !p.anderGeopend) {
            EXPECT_EQ(u.teksten.nieuwNotitie, bestand.teksten.nieuwNotitie) << p.wat;
            EXPECT_EQ(u.teksten.nieuwPlaats, bestand.teksten.nieuwPlaats) << p.wat;
            EXPECT_EQ(u.teksten.notitieNa, bestand.teksten.notitieNa) << p.wat;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bomen, TekstenUitContainer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "damaged" : "intact"; });

} // namespace

namespace {

// An opening whose unpack ends in an exception leaves no read ahead behind: a
// later opening of the same tree object that takes up the work of a crashed
// run (no unpack) shows that work, never what the container held.
TEST(TekstenUitContainerNaUitzondering, AReadAheadEndsWithItsOpening)
{
    nsStirwen::StoreThreadId = CurrentThreadId();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString container = tmp.filePath(QStringLiteral("Boom.stwf"));
    {
        std::unique_ptr<Stamboom> b = MaakGevuldeBoom(container, 200, 5);
        ASSERT_TRUE(b && b->BoomBewaren());
        b->BoomSluiten();
    }
    // The work of a run that changed a surname's spelling in place and ended
    // without saving, kept aside.
    std::uint32_t id = 0;
    QString nieuw;
    QString werkmap;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, false));
        werkmap = boom.Paden().Werkmap;
        TxtFile<char16_t>* namen = boom.Tekstbestand(stwf::Achternaam);
        ASSERT_TRUE(namen && namen->Count() > 0);
        std::uint32_t alias = 0;
        const QString oud = namen->TextAndAliasBySortedPosition(0, id, alias);
        nieuw = oud.toUpper();
        ASSERT_NE(nieuw, oud);
        const qint64 lengte = QFileInfo(namen->GetFileName()).size();
        ASSERT_EQ(namen->ChangeText(nieuw, true), id);
        ASSERT_EQ(QFileInfo(namen->GetFileName()).size(), lengte);
        boom.BoomSluiten();
    }
    ASSERT_TRUE(QFileInfo::exists(werkmap));
    const QString opzij = tmp.filePath(QStringLiteral("opzij"));
    ASSERT_TRUE(QDir().rename(werkmap, opzij));

    Stamboom boom(nullptr, true);
    {
        StamboomDiensten d = HuidigeStamboomDiensten();
        d.Uitpakken = [](StamboomEigenschappen&, const QString&, const QString&, const QString&) -> bool {
            throw std::runtime_error("proef");
        };
        const StamboomDiensten normaal = ZetStamboomDiensten(d);
        EXPECT_THROW(static_cast<void>(boom.BoomOpenen(container, false)), std::runtime_error);
        ZetStamboomDiensten(normaal);
    }
    ASSERT_TRUE(QDir(werkmap).removeRecursively());
    ASSERT_TRUE(QDir().rename(opzij, werkmap));
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    EXPECT_EQ(boom.Tekst(TekstBestand::Achternaam, id), nieuw);
    boom.BoomSluiten();
}

} // namespace
