/*
 * Checks how MagPubliceren decides whether a person may be published and what it leaves of a
 * hidden record. Each case fills a BronFixture with settings, dates, parent links or read errors,
 * passes a PERSOON_REC with a fixed current year, and compares the result, the reason text and the
 * remaining fields. The third argument switches hiding: with false the record stays whole and
 * carries the reason, with true a hidden record is reduced in place. Whether the filter runs at
 * all depends on a per-thread entry, so tests set it on the gtest thread through the Privacy
 * fixture or start a thread per case.
 */
#include "person/Privacy.h"

#include "BronFixture.h"
#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "dates/objDate.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Passed as the current year, so that ages do not shift with the clock: Jaar(Nu - 99) is 1926 and
// stays one year short of the 100 year birth limit in every run.
constexpr std::int32_t Nu = 2025;

// Uses the same day and month for every year, so two of these dates always differ by whole years.
// The year must fit in 16 unsigned bits because of the cast.
std::uint32_t Jaar(std::int32_t jaar)
{
    return objDate(1, 6, static_cast<std::uint16_t>(jaar)).Value();
}

// The filter applies on this thread for the test's length.
struct Privacy : ::testing::Test
{
    Privacy() { nsStirwen::ZetPrivacyForCurrentThread(true); }
    // Leaves an entry holding false on the gtest thread instead of removing it. Tests without this
    // fixture therefore cannot count on that thread being filtered, and make their calls on
    // threads of their own.
    ~Privacy() override { nsStirwen::ZetPrivacyForCurrentThread(false); }
    BronFixture bron;
};

} // namespace

// Each case starts from a bare person 1 and sets only what its rule needs, so the expected reason
// shows which rule decided. Cases that leave the limits alone rely on the fixture's values: 0
// years after death, 75 after a relation and 100 after birth.
TEST_F(Privacy, RulesDecideInOrder)
{
    struct Geval
    {
        const char* naam;
        std::function<void(BronFixture&, PERSOON&)> zet;
        // 1 when the person may be published, 0 when not.
        int uitkomst;
        QString reden;
    };
    const Geval gevallen[] = {
        {"filter off", [](BronFixture& b, PERSOON& p) { b.privacy.Active = false; p.GeboorteDatum = Jaar(2000); }, 1,
         "Publiceren: privacyfilter staat uit"},
        {"permission", [](BronFixture&, PERSOON& p) { p.GeboorteDatum = Jaar(2000); p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true); },
         1, "Publiceren: toestemming tot publicatie verleend"},
        {"birth 0 years", [](BronFixture& b, PERSOON&) { b.privacy.YearsAfterBirth = 0; }, 1,
         "Publiceren: geboorte is 0 jaar of langer geleden"},
        {"deceased, death 0 years", [](BronFixture&, PERSOON& p) { p.ZetVlag(PersoonVlag::Overleden, true); }, 1,
         "Publiceren: persoon is overleden"},
        {"deceased long ago", [](BronFixture& b, PERSOON& p) {
             // The burial date takes the place of the missing death date: 2025 - 2010 = 15 years,
             // which meets the limit of 10.
             b.privacy.YearsAfterDeath = 10; p.ZetVlag(PersoonVlag::Overleden, true); p.BegraafDatum = Jaar(2010); },
         1, "Publiceren: (aangifte) overlijden is 10 jaar of langer geleden"},
        {"recent death, born long ago: the birth rule publishes", [](BronFixture& b, PERSOON& p) {
             b.privacy.YearsAfterDeath = 10; p.ZetVlag(PersoonVlag::Overleden, true);
             // A death 5 years ago misses the limit of 10 but does not end the decision; the birth
             // rule is still tried, and 120 years passes its limit of 100.
             p.OverlijdensDatum = Jaar(Nu - 5); p.GeboorteDatum = Jaar(Nu - 120); },
         1, "Publiceren: (aangifte) geboorte is 100 jaar of langer geleden"},
        {"recent death registration only: noted, hidden", [](BronFixture& b, PERSOON& p) {
             b.privacy.YearsAfterDeath = 10; p.ZetVlag(PersoonVlag::Overleden, true);
             // The later rules find nothing to decide on here, so the outcome falls back on the
             // recent death noted earlier, and not on the reason for unknown dates. The 1 in the
             // key is the person number of the record under test.
             b.datums[{1, PrivacyDatumSoort::OverlijdenAangifte}] = {Jaar(Nu - 5)}; },
         0, "Niet publiceren: (aangifte) overlijden is nog geen 10 jaar geleden"},
        {"relation 0 years", [](BronFixture& b, PERSOON&) {
             // With a limit of 0 a relation without a date is enough to publish; the list holds
             // only a 0.
             b.privacy.YearsAfterRelation = 0; b.datums[{1, PrivacyDatumSoort::PartnerRelaties}] = {0}; },
         1, "Publiceren: laatste relatie is 0 jaar of langer geleden"},
        {"latest relation counts", [](BronFixture& b, PERSOON&) {
             // 1900 alone would pass with 125 years, but the latest date is 10 years back and 10
             // is below 75. The trailing 0 is an unknown date and must not be taken as the latest.
             b.datums[{1, PrivacyDatumSoort::PartnerRelaties}] = {Jaar(1900), Jaar(Nu - 10), 0}; },
         0, "Niet publiceren: laatste relatie is nog geen 75 jaar geleden"},
        {"old relation", [](BronFixture& b, PERSOON&) { b.datums[{1, PrivacyDatumSoort::PartnerRelaties}] = {Jaar(1900)}; },
         1, "Publiceren: laatste relatie is 75 jaar of langer geleden"},
        {"baptism when no birth date", [](BronFixture&, PERSOON& p) { p.DoopDatum = Jaar(1900); }, 1,
         "Publiceren: (aangifte) geboorte is 100 jaar of langer geleden"},
        {"birth registration", [](BronFixture& b, PERSOON&) { b.datums[{1, PrivacyDatumSoort::GeboorteAangifte}] = {Jaar(Nu - 99)}; },
         0, "Niet publiceren: (aangifte) geboorte is nog geen 100 jaar geleden"},
        {"first fact with a year", [](BronFixture& b, PERSOON&) {
             // The 0 is skipped and the next date decides: 30 years is below 100. The date in 1800
             // would publish, so this fails if the oldest fact were used instead of the first
             // dated one.
             b.datums[{1, PrivacyDatumSoort::Feiten}] = {0, Jaar(Nu - 30), Jaar(1800)}; },
         0, "Niet publiceren: geschatte (aangifte) geboorte op basis van een feit is nog geen 100 jaar geleden"},
        {"witness 82 years back", [](BronFixture& b, PERSOON&) {
             // The estimate puts birth 18 years before the witnessing: 82 + 18 = 100 just meets
             // the limit. The date 50 years back gives only 68, so the older one has to be the one
             // that counts, although it is listed second.
             b.datums[{1, PrivacyDatumSoort::Getuigenissen}] = {Jaar(Nu - 50), Jaar(Nu - 82)}; },
         1, "Publiceren: geschatte geboorte (op basis van een getuigenis) is 100 jaar of langer geleden"},
        {"witness 81 years back", [](BronFixture& b, PERSOON&) {
             // One year less than the case above: 81 + 18 = 99, so the person stays hidden.
             b.datums[{1, PrivacyDatumSoort::Getuigenissen}] = {Jaar(Nu - 81)}; },
         0, "Niet publiceren: geschatte geboorte (op basis van een getuigenis) is nog geen 100 jaar geleden"},
        {"great-great-grandchildren", [](BronFixture& b, PERSOON&) {
             // The first argument is the child and the second its parent, so persons 2 to 5 form
             // four generations below person 1.
             b.Ouder(2, 1); b.Ouder(3, 2); b.Ouder(4, 3); b.Ouder(5, 4); },
         1, "Publiceren: nageslacht bestaat uit minstens 4 generaties"},
        {"only grandchildren", [](BronFixture& b, PERSOON&) { b.Ouder(2, 1); b.Ouder(3, 2); }, 0,
         "Niet publiceren: geboorte-, relatie- en overlijdensdatum niet bekend"},
    };
    for (const Geval& g : gevallen) {
        // Hides the fixture member of the same name on purpose of isolation: a case that sets
        // Active to false or changes a limit must not affect the next one.
        BronFixture bron;
        PERSOON_REC r(1);
        g.zet(bron, r.Persoon);
        // Called without hiding because the reason is dropped when a hiding setting reduces the
        // record, and the next check needs it.
        EXPECT_EQ(MagPubliceren(bron, r, false, Nu), g.uitkomst) << g.naam;
        EXPECT_EQ(r.PrivacyReden, g.reden) << g.naam;
        EXPECT_EQ(r.Persoon.Nummer, 1u) << g.naam << ": without hiding the record keeps its data";
    }
}

TEST_F(Privacy, OnAThreadWithoutTheFilterEveryoneIsPublished)
{
    // Replaces the true set by the fixture's constructor. A birth in 2020 is 5 years ago and would
    // be hidden by the birth rule, so a result of 1 shows that no rule was applied.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    PERSOON_REC r(1);
    r.Persoon.GeboorteDatum = Jaar(2020);
    EXPECT_EQ(MagPubliceren(bron, r, true, Nu), 1);
    EXPECT_EQ(r.PrivacyReden, "Publiceren: geen controle op privacyfilter");
    EXPECT_EQ(r.Persoon.GeboorteDatum, Jaar(2020));
}

// Sets the permission flag as well, to show that exclusion is tested before it, and turns
// PublishName on, to show that an excluded person does not even keep a name.
TEST_F(Privacy, ExcludedPersonIsEmptiedWhateverTheHidingSetting)
{
    bron.privacy.PublishNothing = false;
    bron.privacy.PublishName = true;
    PERSOON_REC r(1);
    r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    r.Persoon.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
    r.Persoon.Achternaam = 4;
    // This call has to come first: it leaves the record whole, while the hiding call below empties
    // the same record.
    EXPECT_EQ(MagPubliceren(bron, r, false, Nu), 0);
    EXPECT_EQ(r.PrivacyReden, "Uitsluiten van publicatie: optie 'uitsluiten van publicatie' is aangevinkt");
    EXPECT_EQ(MagPubliceren(bron, r, true, Nu), 0);
    EXPECT_EQ(r.Persoon.Nummer, 0u);
    EXPECT_EQ(r.Persoon.Achternaam, 0);
}

TEST_F(Privacy, HidingKeepsWhatTheSettingAllows)
{
    PERSOON_REC origineel(7);
    PERSOON& o = origineel.Persoon;
    o.Achternaam = 3;
    o.Tussenvoegsel = 4;
    o.Voornamen = 5;
    o.Roepnaam = 6;
    o.Geslacht = GeslachtVrouw;
    // With no birth or death date set, baptism and burial become the first and last dates that a
    // reduced record keeps. Baptism 20 years ago is also what hides this person under the birth
    // rule.
    o.DoopDatum = Jaar(Nu - 20);
    o.BegraafDatum = Jaar(Nu - 1);
    o.GeboortePlaats = 8;
    o.Notitie = 9;
    o.ZetVlag(PersoonVlag::EigenVolgordeKinderen, true);
    o.ZetVlag(PersoonVlag::Vet, true);

    struct Geval
    {
        const char* naam;
        bool niets, naamZichtbaar, tekst;
        int uitkomst;
        std::uint32_t nummer;
        // PublishText is expected to leave -1 here, which sets it apart from the 0 of an emptied
        // record.
        std::int32_t achternaam;
        std::uint32_t voornamen;
    } gevallen[] = {
        {"PublishNothing", true, true, true, 0, 0, 0, 0},
        {"PublishName", false, true, true, 1, 7, 3, 5},
        {"PublishText", false, false, true, 1, 7, -1, 0},
    };
    for (const Geval& g : gevallen) {
        bron.privacy.PublishNothing = g.niets;
        bron.privacy.PublishName = g.naamZichtbaar;
        bron.privacy.PublishText = g.tekst;
        // Works on a copy because hiding changes the record in place; every row must start from
        // the full person.
        PERSOON_REC r = origineel;
        // With hiding on, 1 does not mean that the rules allow publication: it is also returned
        // for a hidden person whose reduced record may be shown.
        EXPECT_EQ(MagPubliceren(bron, r, true, Nu), g.uitkomst) << g.naam;
        const PERSOON& p = r.Persoon;
        EXPECT_EQ(p.Nummer, g.nummer) << g.naam;
        EXPECT_EQ(p.Achternaam, g.achternaam) << g.naam;
        EXPECT_EQ(p.Voornamen, g.voornamen) << g.naam;
        EXPECT_TRUE(r.PrivacyReden.isEmpty()) << g.naam;
        EXPECT_TRUE(r.Verkleind()) << g.naam;
        EXPECT_EQ(p.GeboortePlaats, 0u) << g.naam;
        EXPECT_EQ(p.Notitie, 0u) << g.naam;
        EXPECT_EQ(p.DoopDatum, 0u) << g.naam;
        EXPECT_FALSE(p.Vlag(PersoonVlag::Vet)) << g.naam;
        // An emptied record keeps none of this. A reduced one keeps sex, the flag for the order of
        // children and the two hidden dates, while the real date fields are already 0.
        if (g.uitkomst == 1) {
            EXPECT_EQ(p.Geslacht, GeslachtVrouw) << g.naam;
            EXPECT_TRUE(p.Vlag(PersoonVlag::EigenVolgordeKinderen)) << g.naam;
            EXPECT_EQ(p.VerborgenEersteDatum, o.DoopDatum) << g.naam;
            EXPECT_EQ(p.VerborgenLaatsteDatum, o.BegraafDatum) << g.naam;
        }
    }
    // No hiding setting on: emptied as by PublishNothing, the reason kept.
    bron.privacy.PublishNothing = bron.privacy.PublishName = bron.privacy.PublishText = false;
    PERSOON_REC r = origineel;
    EXPECT_EQ(MagPubliceren(bron, r, true, Nu), 0);
    EXPECT_EQ(r.Persoon.Nummer, 0u);
    EXPECT_EQ(r.Persoon.Achternaam, 0);
    EXPECT_EQ(r.Persoon.Notitie, 0u);
    EXPECT_EQ(r.Persoon.VerborgenEersteDatum, 0u);
    EXPECT_TRUE(r.Verkleind());
    EXPECT_EQ(r.PrivacyReden, "Niet publiceren: (aangifte) geboorte is nog geen 100 jaar geleden");
}

// Every combination of the three hiding choices, crossed with the ways a person
// comes to be hidden. Whatever the choices, a hidden person is never handed out
// whole: a name is kept only under PublishName, the record is emptied when
// PublishNothing or no choice is on, and an excluded person is always emptied.
TEST(PrivacyHidingChoices, NoCombinationHandsOutAHiddenPersonWhole)
{
    // The form in which a hidden person is expected back: emptied, with the name kept, or with -1
    // as family name.
    enum class Kopie
    {
        Leeg,
        Naam,
        Tekst
    };
    struct Keuze
    {
        const char* naam;
        bool niets, naamZichtbaar, tekst;
        Kopie kopie;
    };
    const Keuze keuzes[] = {
        {"PublishNothing", true, false, false, Kopie::Leeg}, {"PublishName", false, true, false, Kopie::Naam},
        {"PublishText", false, false, true, Kopie::Tekst},   {"none", false, false, false, Kopie::Leeg},
        {"Nothing+Name", true, true, false, Kopie::Leeg},    {"Nothing+Text", true, false, true, Kopie::Leeg},
        {"Name+Text", false, true, true, Kopie::Naam},
    };
    struct Persoon
    {
        const char* naam;
        bool uitgesloten;
        std::uint32_t geboren;
        // True leaves out the call that sets the thread's entry; the filter must then behave as if
        // it held true.
        bool draadZonderEntry;
        const char* reden; // the reason of a hidden person left whole (not reduced)
    };
    // The excluded person is born in 1800, which passes the birth rule, so only the flag can be
    // what hides it.
    const Persoon personen[] = {
        {"excluded by flag", true, Jaar(1800), false,
         "Uitsluiten van publicatie: optie 'uitsluiten van publicatie' is aangevinkt"},
        {"hidden by the birth rule", false, Jaar(Nu - 20), false,
         "Niet publiceren: (aangifte) geboorte is nog geen 100 jaar geleden"},
        {"without dates", false, 0, false,
         "Niet publiceren: geboorte-, relatie- en overlijdensdatum niet bekend"},
        {"thread without entry", false, Jaar(Nu - 20), true,
         "Niet publiceren: (aangifte) geboorte is nog geen 100 jaar geleden"},
    };
    for (const Keuze& k : keuzes) {
        for (const Persoon& pp : personen) {
            SCOPED_TRACE(std::string(k.naam) + ", " + pp.naam);
            BronFixture bron;
            bron.privacy.PublishNothing = k.niets;
            bron.privacy.PublishName = k.naamZichtbaar;
            bron.privacy.PublishText = k.tekst;
            PERSOON_REC r(7);
            // Refers into r, so the checks after the call see the reduced fields and not the
            // values set here.
            PERSOON& p = r.Persoon;
            p.Achternaam = 3;
            p.Voornamen = 5;
            p.Geslacht = GeslachtMan;
            p.GeboorteDatum = pp.geboren;
            p.GeboortePlaats = 8;
            p.Notitie = 9;
            p.ZetVlag(PersoonVlag::NietPubliceren, pp.uitgesloten);
            // Neither valid result, so the check fails if the thread never stored one.
            int uitkomst = -1;
            // A thread per case keeps the outcome free of the entry that earlier tests left on the
            // gtest thread. The join must come before the checks, since the lambda writes to r and
            // uitkomst by reference.
            std::thread([&] {
                if (!pp.draadZonderEntry) nsStirwen::ZetPrivacyForCurrentThread(true);
                uitkomst = MagPubliceren(bron, r, true, Nu);
            }).join();

            // Exclusion overrides the choice: even under PublishName the copy must be empty.
            const Kopie kopie = pp.uitgesloten ? Kopie::Leeg : k.kopie;
            EXPECT_TRUE(r.Verkleind());
            EXPECT_EQ(p.GeboorteDatum, 0u);
            EXPECT_EQ(p.GeboortePlaats, 0u);
            EXPECT_EQ(p.Notitie, 0u);
            EXPECT_EQ(p.Voornamen, kopie == Kopie::Naam ? 5u : 0u);
            EXPECT_EQ(p.Achternaam, kopie == Kopie::Naam ? 3 : kopie == Kopie::Tekst ? -1 : 0);
            EXPECT_EQ(uitkomst, kopie == Kopie::Leeg ? 0 : 1);
            EXPECT_EQ(p.Nummer, kopie == Kopie::Leeg ? 0u : 7u);
            EXPECT_EQ(p.Geslacht, kopie == Kopie::Leeg ? GeslachtOnbekend : GeslachtMan);
            // The reason stays only when no choice is on and the rules hid the person.
            const bool redenBlijft = !k.niets && !k.naamZichtbaar && !k.tekst && !pp.uitgesloten;
            EXPECT_EQ(r.PrivacyReden, redenBlijft ? QString::fromUtf8(pp.reden) : QString());

            // Without hiding the copy stays whole and carries the reason.
            PERSOON_REC heel(7);
            heel.Persoon.GeboorteDatum = pp.geboren;
            heel.Persoon.Notitie = 9;
            heel.Persoon.ZetVlag(PersoonVlag::NietPubliceren, pp.uitgesloten);
            int zonder = -1;
            std::thread([&] {
                if (!pp.draadZonderEntry) nsStirwen::ZetPrivacyForCurrentThread(true);
                zonder = MagPubliceren(bron, heel, false, Nu);
            }).join();
            EXPECT_EQ(zonder, 0);
            EXPECT_EQ(heel.Persoon.Notitie, 9u);
            EXPECT_FALSE(heel.Verkleind());
            EXPECT_EQ(heel.PrivacyReden, QString::fromUtf8(pp.reden));
        }
    }
}

// Rule 1 in its fail-closed form: only an entry holding false skips the filter;
// a thread nobody entered is filtered like one entered with true.
TEST(PrivacyPerThread, OnlyAnEntryHoldingFalseSkipsTheFilter)
{
    // An empty entry means that the thread never sets one, which differs from setting false.
    struct Geval { std::optional<bool> entry; int uitkomst; const char* reden; bool verkleind; };
    const Geval gevallen[] = {
        {std::nullopt, 0, "", true},
        {true, 0, "", true},
        {false, 1, "Publiceren: geen controle op privacyfilter", false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.entry ? (*g.entry ? "entry true" : "entry false") : "no entry");
        BronFixture bron;
        PERSOON_REC r(1);
        r.Persoon.GeboorteDatum = Jaar(Nu - 5);
        r.Persoon.Achternaam = 3;
        int uitkomst = -1;
        // Starts as true so that the case without an entry passes only if the thread really stored
        // false.
        bool hadEntry = true;
        std::thread([&] {
            if (g.entry) nsStirwen::ZetPrivacyForCurrentThread(*g.entry);
            uitkomst = MagPubliceren(bron, r, true, Nu);
            // Has to run inside the thread, as the entry is looked up by the current thread's id,
            // and after the call, to catch a decision that adds an entry itself.
            hadEntry = nsStirwen::HasPrivacyEntry(CurrentThreadId());
        }).join();
        EXPECT_EQ(uitkomst, g.uitkomst);
        EXPECT_EQ(r.PrivacyReden, QString::fromUtf8(g.reden));
        EXPECT_EQ(r.Verkleind(), g.verkleind);
        EXPECT_EQ(r.Persoon.Achternaam, g.verkleind ? 0 : 3);
        EXPECT_EQ(hadEntry, g.entry.has_value()) << "the decision adds no entry";
    }
}

// A read of the filter that fails hides the person by the hiding setting and is
// logged; it never publishes. The person would be published by its descendants
// if every read succeeded, and is deceased so that every read is made.
TEST_F(Privacy, AReadErrorHidesThePersonAndIsLogged)
{
    // Either one kind of date fails to read, or, with no kind given, the read of the relations
    // does.
    struct Geval { std::optional<PrivacyDatumSoort> soort; bool relaties; };
    const Geval gevallen[] = {
        {PrivacyDatumSoort::OverlijdenAangifte, false}, {PrivacyDatumSoort::PartnerRelaties, false},
        {PrivacyDatumSoort::GeboorteAangifte, false},   {PrivacyDatumSoort::Feiten, false},
        {PrivacyDatumSoort::Getuigenissen, false},      {std::nullopt, true},
    };
    struct Verbergen { bool niets, naam; int uitkomst; std::uint32_t nummer; std::int32_t achternaam; };
    const Verbergen instellingen[] = {{true, false, 0, 0, 0}, {false, true, 1, 1, 3}};
    for (const Geval& g : gevallen) {
        for (const Verbergen& v : instellingen) {

            SCOPED_TRACE(testing::Message() << "kind " << (g.soort ? int(*g.soort) : -1) << " name " << v.naam);
            BronFixture b;
            // With a limit of 0 a deceased person is published at once and the reads under test
            // would not be reached.
            b.privacy.YearsAfterDeath = 10;
            b.privacy.PublishNothing = v.niets;
            b.privacy.PublishName = v.naam;
            b.Ouder(2, 1); b.Ouder(3, 2); b.Ouder(4, 3); b.Ouder(5, 4);
            PERSOON_REC r(1);
            r.Persoon.ZetVlag(PersoonVlag::Overleden, true);
            r.Persoon.Achternaam = 3;
            r.Persoon.Notitie = 9;
            PERSOON_REC zonderFout = r;
            // Control run before any error is set: it proves that the person is published
            // otherwise, so the later 0 can only come from the failed read.
            ASSERT_EQ(MagPubliceren(b, zonderFout, true, Nu), 1);
            ASSERT_EQ(zonderFout.PrivacyReden, "Publiceren: nageslacht bestaat uit minstens 4 generaties");

            if (g.soort) b.fouten.insert(*g.soort);
            b.relatieFout = g.relaties;
            std::mutex m;
            QStringList regels;
            const DeveloperLogWriter vorige = ZetDeveloperLogWriter([&](const QString& label, const QString& tekst) {
                std::lock_guard lock(m);
                regels << label + QStringLiteral(": ") + tekst;
            });
            PERSOON_REC zonderVerbergen = r;
            const int zonder = MagPubliceren(b, zonderVerbergen, false, Nu);
            const int met = MagPubliceren(b, r, true, Nu);
            // Put back before the checks: a failing ASSERT leaves the test at once, and the writer
            // would then still refer to m and regels after they are gone.
            ZetDeveloperLogWriter(vorige);

            EXPECT_EQ(zonder, 0);
            EXPECT_EQ(zonderVerbergen.Persoon.Notitie, 9u);
            EXPECT_EQ(zonderVerbergen.PrivacyReden, "Niet publiceren: gegevens konden niet gelezen worden");
            EXPECT_EQ(met, v.uitkomst);
            EXPECT_TRUE(r.Verkleind());
            EXPECT_EQ(r.Persoon.Nummer, v.nummer);
            EXPECT_EQ(r.Persoon.Achternaam, v.achternaam);
            EXPECT_EQ(r.Persoon.Notitie, 0u);
            // Two decisions were made with the error in place, one without and one with hiding,
            // and each logs one line.
            ASSERT_EQ(regels.size(), 2);
            for (const QString& regel : regels) {
                // The line names person 1 even where PublishNothing has set the number in the
                // record to 0.
                EXPECT_TRUE(regel.startsWith(QStringLiteral("Stamboom::MagPubliceren: persoon 1: [FOUT] ")))
                    << regel.toStdString();
            }
        }
    }
}
