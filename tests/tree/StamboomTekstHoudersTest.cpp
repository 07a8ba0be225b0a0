// The text holders of a tree: the usage scan, the used set, the removal of
// texts and the move of a text from one number to another, on a tree where one
// number is in every text field of every record; and the completeness of the
// table against the record layouts.

#include "KleineBoom.h"

#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "support/TempDir.h"
#include "tree/BoomVoortgang.h"
#include "tree/AlleGebruikteTeksten.h"
#include "tree/TekstHouders.h"
#include "tree/TekstenGebruik.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// The record fields that hold a text number, by layout: the reference the table
// must cover. A field missing from the table fails the completeness test.
struct Veld
{
    TekstRecord record;
    std::uint32_t offset;
    const char* naam;
};
#define STW_V(R, T, veld)                                                                                    \
    Veld                                                                                                     \
    {                                                                                                        \
        TekstRecord::R, static_cast<std::uint32_t>(offsetof(T, veld)), #T "." #veld                          \
    }
const Veld kTekstVelden[] = {
    STW_V(Persoon, PERSOON, Code),
    STW_V(Persoon, PERSOON, Achternaam),
    STW_V(Persoon, PERSOON, Tussenvoegsel),
    STW_V(Persoon, PERSOON, Voornamen),
    STW_V(Persoon, PERSOON, Roepnaam),
    STW_V(Persoon, PERSOON, GeboortePlaats),
    STW_V(Persoon, PERSOON, DoopPlaats),
    STW_V(Persoon, PERSOON, OverlijdensPlaats),
    STW_V(Persoon, PERSOON, BegraafPlaats),
    STW_V(Persoon, PERSOON, Onderzoek[0]),
    STW_V(Persoon, PERSOON, Onderzoek[1]),
    STW_V(Persoon, PERSOON, Onderzoek[2]),
    STW_V(Persoon, PERSOON, Notitie),
    STW_V(Persoon, PERSOON, GeboorteNotitie),
    STW_V(Persoon, PERSOON, OverlijdensNotitie),
    STW_V(Persoon, PERSOON, ToestemmingNotitie),
    STW_V(Geboorte, GEBOORTE, DoopPlaats),
    STW_V(Geboorte, GEBOORTE, AangifteBron),
    STW_V(Geboorte, GEBOORTE, GeboorteBron),
    STW_V(Geboorte, GEBOORTE, DoopBron),
    STW_V(Overlijden, OVERLIJDEN, Doodsoorzaak),
    STW_V(Overlijden, OVERLIJDEN, OverlijdensBron),
    STW_V(Overlijden, OVERLIJDEN, BegraafPlaats),
    STW_V(Overlijden, OVERLIJDEN, BegraafBron),
    STW_V(Overlijden, OVERLIJDEN, AangifteBron),
    STW_V(Huwelijk, HUWELIJK, OndertrouwPlaats),
    STW_V(Huwelijk, HUWELIJK, OndertrouwBron),
    STW_V(Huwelijk, HUWELIJK, RelatiePlaats),
    STW_V(Huwelijk, HUWELIJK, RelatieBron),
    STW_V(Huwelijk, HUWELIJK, KerkPlaats),
    STW_V(Huwelijk, HUWELIJK, KerkBron),
    STW_V(Huwelijk, HUWELIJK, ScheidingPlaats),
    STW_V(Huwelijk, HUWELIJK, ScheidingReden),
    STW_V(Huwelijk, HUWELIJK, ScheidingBron),
    STW_V(Huwelijk, HUWELIJK, Notitie),
    STW_V(Feit, FEIT, Bron),
    STW_V(Feit, FEIT, Tekst),
    STW_V(Feit, FEIT, Plaats),
    STW_V(Feit, FEIT, Land),
    STW_V(Feit, FEIT, Beroep),
    STW_V(Feit, FEIT, Religie),
    STW_V(Feit, FEIT, Notitie),
    STW_V(Bron, BRON, Archief),
    STW_V(Bron, BRON, Notitie),
    STW_V(Materiaal, ARCHIVE, Pad),
    STW_V(Materiaal, ARCHIVE, Titel),
    STW_V(MateriaalKoppeling, ARCHIVE_KOPPELING, Omschrijving),
    STW_V(Groep, GROEP, naam),
    STW_V(Match, MyHeritageMatch, linkText),
};
#undef STW_V

TEST(TekstHouders, EveryTextFieldOfEveryRecordIsInTheTable)
{
    for (const Veld& v : kTekstVelden) {
        const bool gevonden =
            std::any_of(TekstHouders().begin(), TekstHouders().end(),
                        [&](const TekstHouder& h) { return h.record == v.record && h.offset == v.offset; });
        EXPECT_TRUE(gevonden) << v.naam << " is missing from the holder table";
    }
    // The fact's own text is in the store of its kind, for every kind that has one.
    std::set<std::int32_t> feitSoorten;
    for (const TekstHouder& h : TekstHouders())
        if (h.record == TekstRecord::Feit && h.offset == offsetof(FEIT, Tekst))
            feitSoorten.insert(h.feitSoort);
    EXPECT_EQ(feitSoorten,
              (std::set<std::int32_t>{FeitAdres, FeitEigen, FeitFunctie, FeitHeerlijkheid, FeitOnderscheiding,
                                      FeitOpleiding, FeitPredikaat, FeitTitel, FeitVermelding}));
    // The notes tree, and a holder for every store kind.
    for (std::int32_t soort = 0; soort < 26; ++soort)
        EXPECT_FALSE(TekstHoudersVan(soort).empty()) << "store kind " << soort;
}

// Every store holds the same texts under the same numbers, and one number is in
// every text field of every record: a person with all its fields, its birth,
// death and relation event, a fact of every kind, a material with its link, a
// group with its member, a match record and a node of the notes tree.
class TekstHoudersBoom : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        for (const StamboomTekstbestand& t : kStamboomTekstbestanden) {
            TxtFile<char16_t>& store = *boom->Tekstbestand(t.sleutel);
            const std::uint32_t o = store.SetText(u"Oud", true), a = store.SetText(u"Ander", true),
                                s = store.SetText(u"Sorteer", true), l = store.SetText(u"Los", true);
            if (oud == 0) oud = o, ander = a, sorteer = s, los = l;
            ASSERT_TRUE(o == oud && a == ander && s == sorteer && l == los) << t.suffix;
            ASSERT_TRUE(store.SetAlias(sorteer, oud, true));
        }
        const std::uint32_t n = oud;
        Persoon(1, GeslachtMan, [&](PERSOON& p) {
            p.Code = p.Tussenvoegsel = p.Voornamen = p.Roepnaam = n;
            p.Achternaam = static_cast<std::int32_t>(n);
            p.GeboortePlaats = p.DoopPlaats = p.OverlijdensPlaats = p.BegraafPlaats = n;
            p.Onderzoek[0] = p.Onderzoek[1] = p.Onderzoek[2] = n;
            p.Notitie = p.GeboorteNotitie = p.OverlijdensNotitie = p.ToestemmingNotitie = n;
        });
        Persoon(2, GeslachtVrouw);
        Laad();
        GEBOORTE g(1);
        g.DoopPlaats = g.AangifteBron = g.GeboorteBron = g.DoopBron = n;
        ASSERT_TRUE(boom->GeboorteWijzigen(g));
        OVERLIJDEN o(1);
        o.Doodsoorzaak = o.OverlijdensBron = o.BegraafPlaats = o.BegraafBron = o.AangifteBron = n;
        ASSERT_TRUE(boom->OverlijdenWijzigen(o));
        HUWELIJK h(700);
        h.Persoon1 = 1;
        h.Persoon2 = 2;
        h.OndertrouwPlaats = h.OndertrouwBron = h.RelatiePlaats = h.RelatieBron = h.KerkPlaats = h.KerkBron =
            n;
        h.ScheidingPlaats = h.ScheidingReden = h.ScheidingBron = h.Notitie = n;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        for (std::int32_t soort = FeitAdres; soort <= FeitVermelding; ++soort) {
            FEIT f;
            f.Soort = soort;
            f.Bron = f.Tekst = f.Plaats = f.Land = f.Beroep = f.Religie = f.Notitie = n;
            ASSERT_NE(boom->FeitToevoegen(1, LinkSoortPersoon, f, false), 0u);
        }
        ARCHIVE a(10);
        a.Pad = a.Titel = n;
        ARCHIVE_KOPPELING k;
        k.Omschrijving = n;
        ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, a, k));
        GROEP groep;
        groep.SetNaam(n);
        ASSERT_TRUE(boom->GroepToevoegen(groep));
        ASSERT_TRUE(boom->GroepKoppelingToevoegen(1, KoppelSoortPersoon, groep.Nummer()));
        MyHeritageMatch m(1, 1);
        m.ZetLinkText(static_cast<std::int32_t>(n));
        ASSERT_TRUE(boom->MatchToevoegen(m, true));
        AantekeningBoom notities;
        notities.VoegToe(-1, QStringLiteral("Map"), static_cast<std::int32_t>(n), false);
        ASSERT_TRUE(AantekeningFile(boom->BasisNaam(), &notities).WriteTree());
    }

    // The field codes of the rows of a scan, all of person 1, sorted.
    std::multiset<std::int32_t> Codes(std::int32_t soort, std::uint32_t nummer)
    {
        std::vector<TekstGebruik> rijen;
        EXPECT_TRUE(boom->ZoekGebruik(soort, nummer, rijen));
        std::multiset<std::int32_t> codes;
        for (const TekstGebruik& r : rijen) {
            EXPECT_EQ(r.persoon, 1u) << "code " << r.veldcode;
            codes.insert(r.veldcode);
        }
        return codes;
    }
    bool Gebruikt(std::int32_t soort, std::uint32_t nummer)
    {
        bool volledig = false;
        const std::vector<std::uint32_t> set = boom->GebruikteTeksten(soort, &volledig);
        EXPECT_TRUE(volledig);
        return std::binary_search(set.begin(), set.end(), nummer);
    }

    std::uint32_t oud = 0, ander = 0, sorteer = 0, los = 0;
};

// Eleven facts, one of each kind: the fields any fact may hold give eleven rows.
std::multiset<std::int32_t> Elf(std::int32_t code)
{
    std::multiset<std::int32_t> elf;
    for (int i = 0; i < 11; ++i)
        elf.insert(code);
    return elf;
}

std::multiset<std::int32_t> Met(std::multiset<std::int32_t> a, const std::multiset<std::int32_t>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

struct Geval
{
    std::int32_t soort;
    std::multiset<std::int32_t> codes;
};

const std::vector<Geval>& Gevallen()
{
    static const std::vector<Geval> gevallen = {
        {0, {106}},
        {1, {3}},
        {2, {104}},
        {3, {105, 96}},
        {4, {145}},
        {5, Met({38, 18, 77, 10, 18, 10, 275, 93, 132, 284}, Elf(147))},
        {6, Elf(148)},
        {7, Elf(150)},
        {8, Elf(151)},
        {9, {279}},
        {10, {76}},
        {11, {259, 260, 261}},
        {12, Met({69, 70, 72, 263, 71}, Elf(144))},
        {13, Met({1, 34, 16, 276, 273, 133, 280, 74, 8, 115}, Elf(143))},
        {14, {26, 26, 25}},
        {15, {157}},
        {16, {158}},
        {17, {153}},
        {18, {156}},
        {19, {154}},
        {20, {152}},
        {21, {159}},
        {22, {}}, // the notes tree names no person
        {23, {0}},
        {24, {175}},
        {25, {517}},
    };
    return gevallen;
}

TEST_F(TekstHoudersBoom, EveryHolderOfEveryStoreKindIsScannedCountedRewrittenAndGuarded)
{
    // What every kind sees before anything moves.
    std::map<std::int32_t, std::multiset<std::int32_t>> voor;
    for (const Geval& g : Gevallen())
        voor[g.soort] = Codes(g.soort, oud);

    for (const Geval& g : Gevallen()) {
        SCOPED_TRACE(testing::Message() << "store kind " << g.soort);
        TxtFile<char16_t>& store = *boom->TekstbestandVanSoort(g.soort);
        EXPECT_EQ(Codes(g.soort, oud), g.codes);
        EXPECT_TRUE(Gebruikt(g.soort, oud));
        EXPECT_FALSE(Gebruikt(g.soort, los));
        EXPECT_EQ(boom->TekstVerwijderen(g.soort, oud), Stamboom::TekstVerwijdering::InGebruik);
        EXPECT_EQ(store.Tekst(oud), "Oud");

        // A rename to a new spelling reaches every holder of this kind and no other.
        const std::uint32_t nieuw = store.SetText(u"Nieuw", true);
        ASSERT_NE(nieuw, 0u);
        const TekstAanpassing hernoemd = boom->BestandenAanpassen(g.soort, oud, nieuw);
        EXPECT_TRUE(hernoemd.volledig);
        EXPECT_TRUE(hernoemd.mislukt.empty());
        EXPECT_EQ(Codes(g.soort, nieuw), g.codes);
        EXPECT_TRUE(Codes(g.soort, oud).empty());
        EXPECT_TRUE(store.Tekst(oud).isNull()) << "released";
        EXPECT_EQ(store.SorteerTekst(sorteer), "Nieuw") << "the sort-as link follows";
        for (const Geval& later : Gevallen()) {
            if (later.soort <= g.soort) continue;
            EXPECT_EQ(Codes(later.soort, oud), voor[later.soort]) << later.soort;
        }

        // A merge into a text the store has: no holder names the merged number.
        const TekstAanpassing samen = boom->BestandenAanpassen(g.soort, nieuw, ander);
        EXPECT_TRUE(samen.volledig);
        EXPECT_EQ(Codes(g.soort, ander), g.codes);
        EXPECT_FALSE(Gebruikt(g.soort, nieuw));
        EXPECT_TRUE(Gebruikt(g.soort, ander));
        EXPECT_TRUE(store.Tekst(nieuw).isNull());

        // The bulk removal keeps what is used and what another text sorts as:
        // "Los" goes only once "Sorteer", which sorts as it, is gone.
        ASSERT_TRUE(store.SetAlias(sorteer, los, true));
        EXPECT_EQ(boom->OverbodigeTekstenVerwijderen(g.soort), (std::vector<std::uint32_t>{sorteer}));
        EXPECT_EQ(store.Tekst(ander), "Ander");
        EXPECT_EQ(store.Tekst(los), "Los");
        EXPECT_EQ(boom->OverbodigeTekstenVerwijderen(g.soort), (std::vector<std::uint32_t>{los}));
        EXPECT_TRUE(boom->OverbodigeTekstenVerwijderen(g.soort).empty()) << "nothing left the last time";
        EXPECT_EQ(store.Tekst(ander), "Ander");
    }
    // The person list was read again from the rewritten records.
    EXPECT_EQ(boom->Personenlijst().Find(1)->Persoon.GeboortePlaats, ander);
}

TEST_F(TekstHoudersBoom, OnePassOverASetOfTextsAnswersWhatEachTextsOwnScanAnswers)
{
    // The used text twice, an unused one, 0 and a number the store never gave
    // (a far one makes the places a hash table, a near one a direct table).
    for (const std::uint32_t vreemd : {4000000000u, oud + 7})
    for (const Geval& g : Gevallen()) {
        const std::vector<std::uint32_t> nummers = {los, oud, 0, ander, oud, vreemd};
        SCOPED_TRACE(testing::Message() << "store kind " << g.soort << ", " << vreemd);
        std::vector<std::vector<TekstGebruik>> samen;
        ASSERT_TRUE(ZoekGebruikVan(*boom, g.soort, nummers, samen));
        ASSERT_EQ(samen.size(), nummers.size());
        std::vector<TekstGebruik> alleen;
        ASSERT_TRUE(boom->ZoekGebruik(g.soort, oud, alleen));
        EXPECT_EQ(samen[1], alleen);
        EXPECT_EQ(samen[1].size(), g.codes.size());
        for (const std::size_t leeg : {0u, 2u, 3u, 4u, 5u})
            EXPECT_TRUE(samen[leeg].empty()) << "place " << leeg;
    }
}

// The used sets of every kind at once, each record file read once, are each
// kind's own used set: with a holder of every kind, and with numbers above
// what a store ever gave (far and near) in two fields of one record.
TEST_F(TekstHoudersBoom, AllUsedSetsInOnePassAreEachKindsOwnUsedSet)
{
    const std::uint32_t ver = 4000000000u, dichtbij = oud + 50;
    GEBOORTE g(1);
    g.DoopPlaats = ver;
    g.AangifteBron = dichtbij;
    g.GeboorteBron = g.DoopBron = oud;
    ASSERT_TRUE(boom->GeboorteWijzigen(g));
    const AlleGebruikteTeksten alle(*boom);
    for (std::int32_t soort = 0; soort < 26; ++soort) {
        SCOPED_TRACE(testing::Message() << "store kind " << soort);
        bool volledig = false;
        const std::vector<std::uint32_t> eigen = boom->GebruikteTeksten(soort, &volledig);
        const std::vector<std::uint32_t> samen = alle.Van(soort);
        EXPECT_EQ(samen, eigen);
        EXPECT_EQ(alle.Volledig(soort), volledig);
        EXPECT_TRUE(alle.Volledig(soort));
        EXPECT_TRUE(std::binary_search(samen.begin(), samen.end(), oud));
        EXPECT_FALSE(std::binary_search(samen.begin(), samen.end(), los));
        EXPECT_EQ(std::binary_search(samen.begin(), samen.end(), ver), soort == 5);
        EXPECT_EQ(std::binary_search(samen.begin(), samen.end(), dichtbij), soort == 13);
    }
    EXPECT_TRUE(alle.Van(-1).empty());
    EXPECT_TRUE(alle.Van(26).empty());
}

// A note text that persons, facts and a source name moves everywhere, the
// source record and the tree's source list too, and the old text goes.
TEST_F(TekstHoudersBoom, ANoteNamedByPersonsFactsAndSourcesMovesEverywhere)
{
    constexpr std::int32_t kNotitie = 12;
    // The source file as an older program wrote it: a live slot (status 0, then
    // the record) whose archive and note name the text.
    BRON bron(3);
    bron.Type = 1;
    bron.Archief = oud;
    bron.Akte = 77;
    bron.Notitie = oud;
    BRON andere(4);
    andere.Notitie = ander;
    {
        const QString pad = boom->BronRecords.GetFileName();
        QFile::setPermissions(pad, QFile::permissions(pad) | QFileDevice::WriteOwner);
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::Append));
        for (const BRON* b : {&bron, &andere}) {
            f.write(QByteArray(4, '\0'));
            f.write(reinterpret_cast<const char*>(b), sizeof *b);
        }
    }
    ASSERT_EQ(boom->BronRecords.Count(), 2u);
    ASSERT_TRUE(boom->VulBronnenlijst());
    ASSERT_NE(boom->Bronnen.Find(3), nullptr);
    EXPECT_TRUE(Gebruikt(kNotitie, oud));

    TxtFile<char16_t>& store = *boom->TekstbestandVanSoort(kNotitie);
    const std::uint32_t nieuw = store.SetText(u"Nieuwe notitie", true);
    ASSERT_NE(nieuw, 0u);
    const TekstAanpassing a = boom->BestandenAanpassen(kNotitie, oud, nieuw);
    EXPECT_TRUE(a.volledig) << (a.mislukt.empty() ? std::string() : a.mislukt[0].toStdString());
    EXPECT_TRUE(store.Tekst(oud).isNull());
    EXPECT_FALSE(Gebruikt(kNotitie, oud));
    EXPECT_EQ(Codes(kNotitie, nieuw), Met({69, 70, 72, 263, 71}, Elf(144)));

    std::vector<BRON> gelezen;
    ASSERT_EQ(boom->BronRecords.ReadAll([&](const BRON& r, std::uint32_t, bool inUse) {
        if (inUse) gelezen.push_back(r);
    }),
              objDataFile::LeesOk);
    ASSERT_EQ(gelezen.size(), 2u);
    EXPECT_EQ(gelezen[0].Nummer, 3);
    EXPECT_EQ(gelezen[0].Archief, nieuw);
    EXPECT_EQ(gelezen[0].Notitie, nieuw);
    EXPECT_EQ(gelezen[0].Akte, 77);
    EXPECT_EQ(gelezen[0].Type, 1);
    EXPECT_EQ(gelezen[1].Notitie, ander) << "a source naming another text keeps it";
    const BRON* inLijst = boom->Bronnen.Find(3);
    ASSERT_NE(inLijst, nullptr);
    EXPECT_EQ(inLijst->Notitie, nieuw);
    EXPECT_EQ(inLijst->Archief, nieuw);
}

TEST_F(TekstHoudersBoom, UnusedTextIsRemovedAndAReleasedIdNeverComesBack)
{
    TxtFile<char16_t>& plaatsen = *boom->Tekstbestand(stwf::Plaats);
    EXPECT_EQ(boom->TekstVerwijderen(5, los), Stamboom::TekstVerwijdering::Verwijderd);
    EXPECT_EQ(boom->TekstVerwijderen(5, los), Stamboom::TekstVerwijdering::Onbekend);
    // A text serving only as a sort-as key goes; its referrer sorts by itself.
    ASSERT_TRUE(plaatsen.SetAlias(sorteer, ander, true));
    EXPECT_EQ(boom->TekstVerwijderen(5, ander), Stamboom::TekstVerwijdering::Verwijderd);
    EXPECT_EQ(plaatsen.SorteerTekst(sorteer), "Sorteer");
    // No text is left naming the released one as its sort form.
    EXPECT_TRUE(plaatsen.AliasTekst(sorteer).isNull());
    EXPECT_FALSE(plaatsen.IsAliasTarget(ander));
    {
        std::uint32_t verwijzing = 1;
        for (std::uint32_t p = 0, n = plaatsen.Count(); p < n; ++p) {
            std::uint32_t id = 0, alias = 0;
            plaatsen.TextAndAliasBySortedPosition(p, id, alias);
            if (id == sorteer) verwijzing = alias;
        }
        EXPECT_EQ(verwijzing, 0u);
    }
    EXPECT_NE(plaatsen.SetText(u"Later", true), los);
}

TEST_F(TekstHoudersBoom, FailedRecordWriteKeepsTheOldTextAndARepeatCompletes)
{
    TxtFile<char16_t>& plaatsen = *boom->Tekstbestand(stwf::Plaats);
    // The death file refuses every write: the persons, births and relation
    // events are rewritten, the death record keeps the old place.
    boom->Overlijdens.ZetTestFaults(MemberFaults::Writes(0));
    const TekstAanpassing half = boom->BestandenAanpassen(5, oud, ander);
    boom->Overlijdens.ZetTestFaults({});
    EXPECT_FALSE(half.volledig);
    ASSERT_EQ(half.mislukt.size(), 1u);
    EXPECT_TRUE(half.mislukt[0].startsWith("Overlijdens ")) << half.mislukt[0].toStdString();
    EXPECT_EQ(plaatsen.Tekst(oud), "Oud") << "still named by the death record";
    EXPECT_EQ(Codes(5, oud), (std::multiset<std::int32_t>{10}));
    EXPECT_FALSE(QFile::exists(boom->TekstVerhuizingBestand()));

    const TekstAanpassing heel = boom->BestandenAanpassen(5, oud, ander);
    EXPECT_TRUE(heel.volledig);
    EXPECT_TRUE(Codes(5, oud).empty());
    EXPECT_TRUE(plaatsen.Tekst(oud).isNull());
}

TEST_F(TekstHoudersBoom, OpeningFinishesAMoveACrashInterrupted)
{
    // A crash after the entry was written and before any record moved.
    WriteFileBytes(boom->TekstVerhuizingBestand(), QByteArray::number(5) + ' ' + QByteArray::number(oud) +
                                                       ' ' + QByteArray::number(ander) + '\n');
    EXPECT_TRUE(boom->TekstVerhuizingAfmaken());
    EXPECT_FALSE(QFile::exists(boom->TekstVerhuizingBestand()));
    EXPECT_TRUE(Codes(5, oud).empty());
    EXPECT_EQ(Codes(5, ander), Gevallen()[5].codes);
    EXPECT_TRUE(boom->Tekstbestand(stwf::Plaats)->Tekst(oud).isNull());

    // An entry naming a text the store never got moves nothing.
    WriteFileBytes(boom->TekstVerhuizingBestand(), "3 " + QByteArray::number(oud) + " 999\n");
    EXPECT_TRUE(boom->TekstVerhuizingAfmaken());
    EXPECT_EQ(Codes(3, oud), Gevallen()[3].codes);
    // A damaged entry is dropped without a change.
    WriteFileBytes(boom->TekstVerhuizingBestand(), "5 x");
    EXPECT_TRUE(boom->TekstVerhuizingAfmaken());
    EXPECT_FALSE(QFile::exists(boom->TekstVerhuizingBestand()));
}

TEST_F(TekstHoudersBoom, OnlineQueueIsHeldWhileTextsAreCollectedAndReleased)
{
    const auto oproepen = std::make_shared<std::vector<bool>>();
    boom->ZetOnlinePauze([oproepen](bool p) { oproepen->push_back(p); });
    EXPECT_TRUE(boom->BestandenAanpassen(25, oud, ander).volledig);
    EXPECT_EQ(boom->OverbodigeTekstenVerwijderen(25).size(), 2u);
    EXPECT_EQ(*oproepen, (std::vector<bool>{true, false, true, false}));
}

// The bar of a move: a maximum, then a step per record slot it visits; a new
// maximum, then a step per text of the store.
struct BalkOpname : BoomVoortgang
{
    struct Fase
    {
        int maximum = 0;
        int stappen = 0;
    };
    std::vector<Fase> fasen;
    int stappenZonderMaximum = 0;
    void ZetMaximum(int maximum) override { fasen.push_back({maximum, 0}); }
    void Stap() override
    {
        if (fasen.empty())
            ++stappenZonderMaximum;
        else
            ++fasen.back().stappen;
    }
};

TEST_F(TekstHoudersBoom, MoveAdvancesTheBarPerRecordThenPerText)
{
    // Places (held in several files), surnames (persons only) and material
    // (records and links); each store moves its own "Oud".
    for (const std::int32_t soort : {5, 1, 14}) {
        SCOPED_TRACE(testing::Message() << "store kind " << soort);
        TxtFile<char16_t>& store = *boom->TekstbestandVanSoort(soort);
        const std::uint32_t nieuw = store.SetText(u"Verhuisd", true);
        ASSERT_NE(nieuw, 0u);
        const std::uint32_t teksten = store.Count();
        BalkOpname balk;
        ASSERT_TRUE(boom->BestandenAanpassen(soort, oud, nieuw, &balk).volledig);
        EXPECT_EQ(balk.stappenZonderMaximum, 0);
        ASSERT_EQ(balk.fasen.size(), 2u);
        EXPECT_GT(balk.fasen[0].maximum, 0);
        EXPECT_EQ(balk.fasen[0].stappen, balk.fasen[0].maximum) << "the bar ends full";
        EXPECT_EQ(balk.fasen[1].maximum, static_cast<int>(teksten));
        EXPECT_EQ(balk.fasen[1].stappen, static_cast<int>(teksten));
        EXPECT_TRUE(store.Tekst(oud).isNull());
        if (soort == 1) {
            EXPECT_EQ(balk.fasen[0].maximum, static_cast<int>(boom->Personen.Count()));
        }
        if (soort == 5) {
            EXPECT_GE(balk.fasen[0].maximum, static_cast<int>(boom->Personen.Count() + boom->Feiten.Count()));
        }
        if (soort == 14) {
            EXPECT_EQ(balk.fasen[0].maximum,
                      static_cast<int>(boom->MateriaalRecords.Count() + boom->MateriaalKoppelingen.Count()));
        }
    }
}

} // namespace
