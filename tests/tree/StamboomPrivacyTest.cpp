// The publication privacy filter on an open tree: the per-thread table failing
// closed, the reads the decision makes from the tree's files, the refusal to
// write a reduced copy back, and the run that decides each person once.

#include "RecordBoom.h"

#include "base/DeveloperLog.h"
#include "person/Privacy.h"
#include "tree/PublicatieBesluiten.h"
#include "tree/StamboomOpslag.h"

#include <atomic>
#include <cstring>
#include <latch>
#include <mutex>
#include <thread>

namespace {

const std::int32_t Nu = objDate(objDate::Today()).SignedYear();

std::uint32_t JaarGeleden(int jaren)
{
    return Datum(1, 6, Nu - jaren);
}

RELATIE_IDX Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::uint32_t code)
{
    RELATIE_IDX e(persoon);
    e.AnderePersoon = ander;
    e.Type = type;
    e.RelatieCode = code;
    return e;
}

// Runs f on a thread of its own: with its privacy entry set when one is given,
// without any entry otherwise.
template <class F> void OpDraad(std::optional<bool> entry, F f)
{
    std::thread([&] {
        if (entry) nsStirwen::ZetPrivacyForCurrentThread(*entry);
        f();
    }).join();
}

// Persons of the table of decisions:
//   1 + 2 partners 82 years ago (code 200), 5 witnessed that relation;
//   3 + 4 partners 10 years ago (code 201);
//   6 + 7 partners 81 years ago (code 202), 8 witnessed it;
//   22 -> 10 -> 11 -> 12 -> 13 -> 14 a line of children (22 has a birth index
//   entry whose record cannot be read); 23 witnessed the birth of 22;
//   20 deceased, death registered 5 years ago; 21 birth registered 120 years ago;
//   30 excluded from publication; 40 born 5 years ago, 41 born in 1850.
constexpr std::uint32_t Jong = 40, Oud = 41;

class StamboomPrivacy : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        if (HasFatalFailure()) return;
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterBirth = 100;
        p.YearsAfterRelation = 75;
        p.YearsAfterDeath = 10;
        p.PublishNothing = true;
        p.PublishName = false;
        p.PublishText = false;
        p.TextToPublish = QStringLiteral("Niet publiceren");

        std::vector<PERSOON> personen;
        for (std::uint32_t n :
             {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u, 12u, 13u, 14u, 20u, 21u, 22u, 23u, 30u, Jong, Oud}) {
            PERSOON r(n);
            r.Achternaam = 1;
            if (n == 20) r.ZetVlag(PersoonVlag::Overleden, true);
            if (n == 30) r.ZetVlag(PersoonVlag::NietPubliceren, true);
            if (n == Jong) r.GeboorteDatum = JaarGeleden(5);
            if (n == Oud) r.GeboorteDatum = Datum(1, 1, 1850);
            personen.push_back(r);
        }
        Personen(personen);

        struct Paar { std::uint32_t a, b, code; int jaren; };
        for (const Paar& paar : {Paar{1, 2, 200, 82}, Paar{3, 4, 201, 10}, Paar{6, 7, 202, 81}}) {
            HUWELIJK h(static_cast<std::int32_t>(paar.code));
            h.Persoon1 = static_cast<std::int32_t>(paar.a);
            h.Persoon2 = static_cast<std::int32_t>(paar.b);
            h.RelatieDatum = JaarGeleden(paar.jaren);
            ASSERT_TRUE(boom->HuwelijkSchrijven(h));
            ASSERT_TRUE(boom->RelatieToevoegen(Link(paar.a, paar.b, RelatiePartner, paar.code), false));
        }
        ASSERT_TRUE(boom->RelatieToevoegen(Link(1, 5, RelatieGetuigeHuwelijk, 200), false));
        ASSERT_TRUE(boom->RelatieToevoegen(Link(6, 8, RelatieGetuigeHuwelijk, 202), false));
        ASSERT_TRUE(boom->RelatieToevoegen(Link(22, 23, RelatieGetuigeGeboorte, 0), false));
        std::uint32_t ouder = 22;
        for (std::uint32_t kind : {10u, 11u, 12u, 13u, 14u}) {
            ASSERT_TRUE(boom->RelatieToevoegen(Link(ouder, kind, RelatieKind, 0), false));
            ouder = kind;
        }
        OVERLIJDEN o(20);
        o.AangifteDatum = JaarGeleden(5);
        ASSERT_TRUE(boom->OverlijdenSchrijven(o));
        GEBOORTE g(21);
        g.AangifteDatum = JaarGeleden(120);
        ASSERT_TRUE(boom->GeboorteSchrijven(g));
        // An entry that names a slot the birth file does not have.
        ASSERT_GE(boom->GeboorteIdx.AddOwn(GEBOORTE_IDX{22, 999}), 0);
    }
};

struct Verwacht
{
    std::uint32_t nummer;
    int uitkomst;
    const char* reden;
};

// The order matters for the run: 22 is asked before the persons below it, so
// their depth comes from what the run walked for 22, and both partners of a
// relation are asked, so its date is read once.
const Verwacht kBesluiten[] = {
    {1, 1, "Publiceren: laatste relatie is 75 jaar of langer geleden"},
    {2, 1, "Publiceren: laatste relatie is 75 jaar of langer geleden"},
    {5, 1, "Publiceren: geschatte geboorte (op basis van een getuigenis) is 100 jaar of langer geleden"},
    {3, 0, "Niet publiceren: laatste relatie is nog geen 75 jaar geleden"},
    {4, 0, "Niet publiceren: laatste relatie is nog geen 75 jaar geleden"},
    {6, 1, "Publiceren: laatste relatie is 75 jaar of langer geleden"},
    {8, 0, "Niet publiceren: geschatte geboorte (op basis van een getuigenis) is nog geen 100 jaar geleden"},
    {22, 0, "Niet publiceren: gegevens konden niet gelezen worden"},
    // A witnessed birth whose registration cannot be read is no "no date".
    {23, 0, "Niet publiceren: gegevens konden niet gelezen worden"},
    {10, 1, "Publiceren: nageslacht bestaat uit minstens 4 generaties"},
    {11, 0, "Niet publiceren: geboorte-, relatie- en overlijdensdatum niet bekend"},
    {14, 0, "Niet publiceren: geboorte-, relatie- en overlijdensdatum niet bekend"},
    {20, 0, "Niet publiceren: (aangifte) overlijden is nog geen 10 jaar geleden"},
    {21, 1, "Publiceren: (aangifte) geboorte is 100 jaar of langer geleden"},
    {30, 0, "Uitsluiten van publicatie: optie 'uitsluiten van publicatie' is aangevinkt"},
    {Jong, 0, "Niet publiceren: (aangifte) geboorte is nog geen 100 jaar geleden"},
    {Oud, 1, "Publiceren: (aangifte) geboorte is 100 jaar of langer geleden"},
};

} // namespace

// The decision reads births, deaths, relations, witnessed events and children
// from the tree's files; a record the index names but the file cannot give
// hides the person and is logged.
TEST_F(StamboomPrivacy, DecisionsReadTheTreeAsTheRulesSay)
{
    std::mutex m;
    QStringList regels;
    const DeveloperLogWriter vorige = ZetDeveloperLogWriter([&](const QString& label, const QString& tekst) {
        std::lock_guard lock(m);
        regels << label + QStringLiteral(": ") + tekst;
    });
    OpDraad(true, [&] {
        for (const Verwacht& v : kBesluiten) {
            SCOPED_TRACE(testing::Message() << "person " << v.nummer);
            PERSOON_REC r = *boom->Personenlijst().Find(v.nummer);
            EXPECT_EQ(boom->MagPubliceren(r, false), v.uitkomst);
            EXPECT_EQ(r.PrivacyReden, QString::fromUtf8(v.reden));
            EXPECT_FALSE(r.Verkleind()) << "without hiding nothing is reduced";
        }
    });
    ZetDeveloperLogWriter(vorige);
    EXPECT_EQ(regels.filter(QStringLiteral("Stamboom::MagPubliceren: persoon 22: [FOUT]")).size(), 1) << regels.join('\n').toStdString();
}

// The run gives for every person what GeefPersoon gives, byte for byte, while
// deciding each person once.
TEST_F(StamboomPrivacy, ARunServesWhatGeefPersoonGives)
{
    OpDraad(true, [&] {
        PublicatieBesluiten run(*boom);
        for (int ronde = 0; ronde < 2; ++ronde) {
            for (const Verwacht& v : kBesluiten) {
                SCOPED_TRACE(testing::Message() << "person " << v.nummer << " round " << ronde);
                const PERSOON_REC los = boom->GeefPersoon(v.nummer);
                const PERSOON_REC& kopie = run.Persoon(v.nummer);
                EXPECT_EQ(std::memcmp(&kopie.Persoon, &los.Persoon, sizeof(PERSOON)), 0);
                EXPECT_EQ(kopie.PrivacyReden, los.PrivacyReden);
                EXPECT_EQ(kopie.Verkleind(), los.Verkleind());
                EXPECT_EQ(kopie.Verkleind(), v.uitkomst == 0);
                EXPECT_EQ(run.DetailsTonen(v.nummer), v.uitkomst == 1);
                EXPECT_EQ(run.Besluit(v.nummer), v.uitkomst);
            }
            EXPECT_EQ(run.AantalBesluiten(), std::size(kBesluiten));
        }
    });
}

// A decision is reused until the tree changes or the thread's entry is
// another: a changed setting alone does not reach a decision already taken.
TEST_F(StamboomPrivacy, ARunDecidesAgainOnlyAfterAChange)
{
    OpDraad(true, [&] {
        PublicatieBesluiten run(*boom);
        EXPECT_EQ(run.Besluit(Jong), 0);
        nsStirwenSettings::PreferencesPrivacy.YearsAfterBirth = 0;
        EXPECT_EQ(run.Besluit(Jong), 0) << "decided once for the run";
        EXPECT_EQ(run.AantalBesluiten(), 1u);
    });
    PublicatieBesluiten* gedeeld = nullptr;
    PublicatieBesluiten run(*boom);
    OpDraad(true, [&] {
        gedeeld = &run;
        ASSERT_EQ(run.Besluit(Jong), 1);
        nsStirwenSettings::PreferencesPrivacy.YearsAfterBirth = 100;
        ASSERT_EQ(run.Besluit(Jong), 1);
    });
    // A change of the tree (another person written on the owner's thread).
    const PERSOON_REC oud = *boom->Personenlijst().Find(Oud);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.Achternaam = 2;
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    OpDraad(true, [&] {
        EXPECT_EQ(gedeeld->Besluit(Jong), 0) << "decided again after the change";
        EXPECT_EQ(gedeeld->AantalBesluiten(), 1u);
    });
    // Another entry on the asking thread.
    OpDraad(false, [&] {
        EXPECT_EQ(gedeeld->Besluit(Jong), 1);
        EXPECT_EQ(gedeeld->Persoon(Jong).PrivacyReden, QStringLiteral("Publiceren: geen controle op privacyfilter"));
    });
    gedeeld->Wis();
    EXPECT_EQ(gedeeld->AantalBesluiten(), 0u);
}

// A thread nobody entered gets filtered copies and no entry; the main thread,
// entered at start-up, reads unfiltered.
TEST_F(StamboomPrivacy, AThreadWithoutAnEntryGetsFilteredCopiesAndNoEntry)
{
    struct Geval { std::optional<bool> entry; bool jongGetoond; };
    const Geval gevallen[] = {{std::nullopt, false}, {true, false}, {false, true}};
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.entry ? (*g.entry ? "entry true" : "entry false") : "no entry");
        PERSOON_REC jong, oud;
        bool heeftEntry = true;
        OpDraad(g.entry, [&] {
            jong = boom->GeefPersoon(Jong);
            oud = boom->GeefPersoon(Oud);
            heeftEntry = nsStirwen::HasPrivacyEntry(CurrentThreadId());
        });
        EXPECT_EQ(heeftEntry, g.entry.has_value());
        EXPECT_EQ(jong.Persoon.Nummer, g.jongGetoond ? Jong : 0u);
        EXPECT_EQ(jong.Persoon.GeboorteDatum, g.jongGetoond ? JaarGeleden(5) : 0u);
        EXPECT_EQ(jong.Verkleind(), !g.jongGetoond);
        EXPECT_EQ(oud.Persoon.GeboorteDatum, Datum(1, 1, 1850)) << "an old person is shown either way";
    }
    // The main thread of the test binary is entered as the program's is.
    ASSERT_TRUE(nsStirwen::HasPrivacyEntry(CurrentThreadId()));
    const PERSOON_REC hier = boom->GeefPersoon(Jong);
    EXPECT_EQ(hier.Persoon.GeboorteDatum, JaarGeleden(5));
    EXPECT_EQ(hier.PrivacyReden, QStringLiteral("Publiceren: geen controle op privacyfilter"));
}

// Two threads reading the same persons at the same time, one filtered and one
// not, each get the answer of their own entry every time. (Meaningful without a
// thread sanitizer: the latch makes the reads overlap; the table is locked.)
TEST_F(StamboomPrivacy, TwoThreadsWithOppositeAnswersDecideIndependently)
{
    std::latch start(2);
    std::atomic<int> fouten{0};
    const auto lezer = [&](bool filter) {
        nsStirwen::ZetPrivacyForCurrentThread(filter);
        start.arrive_and_wait();
        for (int k = 0; k < 300; ++k) {
            const PERSOON_REC r = boom->GeefPersoon(Jong);
            fouten += (r.Persoon.Nummer == Jong) == filter;
            fouten += nsStirwen::PrivacyForCurrentThread() != filter;
        }
    };
    std::thread a(lezer, true), b(lezer, false);
    a.join();
    b.join();
    EXPECT_EQ(fouten.load(), 0);
}

// A copy the filter reduced is never written back: the stored person keeps
// what the filter left out.
TEST_F(StamboomPrivacy, WritingBackAReducedCopyIsRefused)
{
    for (bool naam : {true, false}) {
        SCOPED_TRACE(naam ? "PublishName" : "PublishText");
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.PublishNothing = false;
        p.PublishName = naam;
        p.PublishText = !naam;
        const PERSOON_REC opgeslagen = *boom->Personenlijst().Find(Jong);
        const auto slot = static_cast<std::uint32_t>(opgeslagen.Persoon.Slot);
        PERSOON voor(0);
        ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(voor, slot), objDataFile::LeesOk);
        ASSERT_EQ(voor.GeboorteDatum, JaarGeleden(5));
        PERSOON_REC verkleind;
        OpDraad(std::nullopt, [&] { verkleind = boom->GeefPersoon(Jong); });
        ASSERT_EQ(verkleind.Persoon.Nummer, Jong);
        ASSERT_TRUE(verkleind.Verkleind());
        ASSERT_EQ(verkleind.Persoon.GeboorteDatum, 0u);

        PERSOON_REC bewerkt = verkleind;
        bewerkt.Persoon.Roepnaam = 7;
        EXPECT_FALSE(boom->PersoonSchrijven(opgeslagen, bewerkt, false));
        EXPECT_FALSE(boom->PersoonSchrijven(verkleind, verkleind, true));
        EXPECT_FALSE(boom->PersoonSchrijvenIndienGewijzigd(opgeslagen, verkleind));

        PERSOON na(0);
        ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(na, slot), objDataFile::LeesOk);
        EXPECT_EQ(std::memcmp(&na, &voor, sizeof(PERSOON)), 0) << "not a byte changed";
        const PERSOON_REC inLijst = *boom->Personenlijst().Find(Jong);
        EXPECT_EQ(std::memcmp(&inLijst.Persoon, &opgeslagen.Persoon, sizeof(PERSOON)), 0);
    }
    // The whole copy of the main thread is written as before.
    const PERSOON_REC heel = boom->GeefPersoon(Jong);
    ASSERT_FALSE(heel.Verkleind());
    PERSOON_REC nieuw = heel;
    nieuw.Persoon.Roepnaam = 7;
    EXPECT_TRUE(boom->PersoonSchrijven(heel, nieuw, false));
    EXPECT_EQ(boom->Personenlijst().Find(Jong)->Persoon.Roepnaam, 7u);
}
