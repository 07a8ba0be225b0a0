// Deleting the shown person, the window forgetting a deleted person, and the
// reference person, on the main window with a generated tree and its person
// pages.

#include "PersoonPaginasFixture.h"

#include "mainwindow/HoofdvensterLijst.h"
#include "settings/Nsprogrammasettings.h"
#include "store/objDataFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTabBar>

#include <algorithm>
#include <stack>
#include <vector>

namespace {

const QString kVraag = QStringLiteral("Bent u zeker dat u de persoon in het hoofdvenster uit uw bestand wilt "
                                      "verwijderen? Dit kan niet ongedaan gemaakt worden.");

class PersoonVerwijderen : public PersoonPaginasTest
{
protected:
    void TearDown() override
    {
        nsStamboomSettings::Settings().Reference = 0;
        PersoonPaginasTest::TearDown();
    }

    QAction* Actie(const char* naam)
    {
        auto* actie = qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
        EXPECT_NE(actie, nullptr) << naam;
        return actie;
    }
    // "Verwijder..." answered with Ja or Nee.
    void Verwijder(bool ja = true)
    {
        m_antwoorden.insert(kVraag, QuestionAnswer{ja ? 6 : 7, false});
        QAction* actie = Actie("ActPersoonVerwijder");
        ASSERT_TRUE(actie->isEnabled());
        actie->trigger();
    }
    std::uint32_t Getoond() { return Venster().Persoon() ? Venster().Persoon()->Nummer() : 0; }
    Stamboom& Boom() { return *Venster().Boom(); }
    std::uint32_t Op(std::uint32_t positie) { return Boom().Personenlijst().SortedAt(positie); }
    std::uint32_t Aantal() { return Boom().Personenlijst().SortedCount(); }
    // A history from the bottom up.
    static std::vector<std::uint32_t> Inhoud(std::stack<std::uint32_t> stapel)
    {
        std::vector<std::uint32_t> v;
        for (; !stapel.empty(); stapel.pop())
            v.insert(v.begin(), stapel.top());
        return v;
    }
    // The kinship value of every person of the list.
    std::vector<std::int64_t> Nummeringen()
    {
        std::vector<std::int64_t> v;
        for (std::uint32_t i = 0; i < Aantal(); ++i)
            v.push_back(Boom().Personenlijst().Find(Op(i))->Nummering());
        return v;
    }
    void Verwerk()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

// The person shown after a delete: the one now at the deleted person's place in
// the display order, else the one before it; a refused question deletes nothing.
TEST_F(PersoonVerwijderen, TheNextPersonShownIsTheOneNowAtTheDeletedPlace)
{
    Open(9);
    struct Geval
    {
        const char* naam;
        std::function<std::uint32_t(std::uint32_t aantal)> positie;
        bool ja;
        int volgendePositie; // before the delete; -1: the same person
    };
    const Geval gevallen[] = {
        {"a person in the middle: the one after it", [](std::uint32_t n) { return n / 2; }, true, 1},
        {"the first person: the one after it", [](std::uint32_t) { return 0u; }, true, 1},
        {"the last person: the one before it", [](std::uint32_t n) { return n - 1; }, true, -1},
        {"answered Nee: nothing deleted", [](std::uint32_t n) { return n / 2; }, false, 0},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const std::uint32_t aantal = Aantal();
        const std::uint32_t p = g.positie(aantal);
        const std::uint32_t weg = Op(p);
        const std::uint32_t verwacht = Op(std::uint32_t(std::int64_t(p) + g.volgendePositie));
        Venster().GaNaarPersoon(weg, false);
        m_meldingen.clear();
        Verwijder(g.ja);
        EXPECT_EQ(m_meldingen, QStringList{kVraag});
        EXPECT_EQ(Getoond(), verwacht);
        EXPECT_EQ(Boom().ZoekPersoonRec(weg).has_value(), !g.ja);
        EXPECT_EQ(Aantal(), g.ja ? aantal - 1 : aantal);
        EXPECT_TRUE(Venster().Terug().empty()) << "the next person is shown without a history entry";
    }
}

TEST_F(PersoonVerwijderen, DeletingTheOnlyPersonLeavesNoPersonShown)
{
    Open(9);
    // Every person but one deleted by the tree (the window forgets each).
    while (Aantal() > 1) {
        const std::uint32_t p = Op(1);
        ASSERT_TRUE(Boom().PersoonVerwijderen(*Boom().ZoekPersoonRec(p)));
    }
    const std::uint32_t laatste = Op(0);
    Venster().GaNaarPersoon(laatste, false);
    Verwijder();
    EXPECT_EQ(Venster().Persoon(), nullptr);
    EXPECT_EQ(Boom().Personenlijst().Count(), 0u);
    EXPECT_FALSE(Actie("ActPersoonVerwijder")->isEnabled());
    EXPECT_FALSE(Venster().PnlInvisible->isHidden()) << "the empty window";
}

TEST_F(PersoonVerwijderen, ReadOnlyModeAsksNothingAndDeletesNothing)
{
    Open(9);
    const std::uint32_t getoond = Getoond();
    nsStirwen::ReadOnlyMode = true;
    Venster().VerversScherm();
    EXPECT_FALSE(Actie("ActPersoonVerwijder")->isEnabled());
    m_antwoorden.insert(kVraag, QuestionAnswer{6, false});
    Venster().MenuPersoonVerwijderClick();
    EXPECT_TRUE(m_meldingen.isEmpty());
    EXPECT_TRUE(Boom().ZoekPersoonRec(getoond).has_value());
    EXPECT_EQ(Getoond(), getoond);
}

// Another list deleted the shown person meanwhile (without the window
// knowing): the tree refuses; the person is gone and cannot be shown again, so
// the first person of the list is shown and nobody else is deleted.
TEST_F(PersoonVerwijderen, APersonDeletedMeanwhileIsRefusedAndTheFirstIsShown)
{
    Open(9);
    const std::uint32_t getoond = Getoond();
    const std::uint32_t aantal = Aantal();
    ASSERT_TRUE(Boom().PersoonGegevensVerwijderen(*Boom().ZoekPersoonRec(getoond)));
    Verwijder();
    EXPECT_EQ(Getoond(), Op(0));
    EXPECT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Aantal(), aantal - 1) << "nobody else deleted";
}

TEST_F(PersoonVerwijderen, TheDeletedSlotReadsDeletedAfterReopening)
{
    Open(9);
    const std::uint32_t weg = Getoond();
    const std::int32_t slot = Boom().ZoekPersoonRec(weg)->Persoon.Slot;
    ASSERT_GE(slot, 0);
    Verwijder();
    ASSERT_TRUE(Venster().WijzigingenBewaren());
    Venster().SluitStamboom();
    ASSERT_TRUE(Venster().OpenBestand(m_pad, false));
    PERSOON gelezen;
    EXPECT_EQ(Boom().Personen.LeesRecordUitDataBestand(gelezen, std::uint32_t(slot)),
              objDataFile::LeesVerwijderd);
    EXPECT_FALSE(Boom().ZoekPersoonRec(weg).has_value());
}

TEST_F(PersoonVerwijderen, TheReferencePersonDeletedLiftsTheReference)
{
    Open(9);
    const std::uint32_t ref = Getoond();
    Actie("ActPersoonReferentieSet")->trigger();
    ASSERT_EQ(std::uint32_t(nsStamboomSettings::Settings().Reference), ref);
    ASSERT_TRUE(Actie("ActReferentieOpheffen")->isEnabled());
    ASSERT_EQ(Boom().Personenlijst().Find(ref)->Nummering(), -1);
    Verwijder();
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 0);
    EXPECT_FALSE(Actie("ActReferentieOpheffen")->isEnabled());
    for (const std::int64_t n : Nummeringen())
        EXPECT_EQ(n, 0);
    // The next person shown gets his relatives collected, which shows the
    // progress panel until the worker hands them over; then it is text again.
    EXPECT_TRUE(Venster().StatusVoortgang()->isHidden() || Venster().HeeftWerker(TFrmPersoon::Werker::Verwanten))
        << "only the relatives worker keeps the panel on";
    ASSERT_TRUE(WachtOpVerwanten());
    EXPECT_TRUE(Venster().StatusVoortgang()->isHidden()) << "the progress panel is text again";
}

// Deleting a person on the reference person's line renumbers from the
// reference: the descendants below the deleted person lose their number, the
// others keep theirs.
TEST_F(PersoonVerwijderen, DeletingAPersonOnTheReferencesLineRenumbersBelowIt)
{
    Open(9);
    const std::uint32_t ref = Getoond();
    const auto kind = [&](std::uint32_t ouder) {
        PERSOON_REC nieuw(0);
        nieuw.Persoon.Geslacht = GeslachtMan;
        const std::uint32_t k = Boom().PersoonToevoegen(nieuw, true);
        RELATIE_IDX link(ouder);
        link.AnderePersoon = k;
        link.Type = RelatieKind;
        link.RelatieCode = Boom().NieuweRelatiecode();
        EXPECT_TRUE(Boom().RelatieToevoegen(link, true));
        return k;
    };
    const std::uint32_t zoon = kind(ref), kleinzoon = kind(zoon), tweedeZoon = kind(ref);
    Venster().GaNaarPersoon(ref, false);
    Actie("ActPersoonReferentieSet")->trigger();
    const auto nummering = [&](std::uint32_t p) { return Boom().Personenlijst().Find(p)->Nummering(); };
    ASSERT_EQ(nummering(kleinzoon), 2);
    Venster().GaNaarPersoon(zoon, false);
    Verwijder();
    ASSERT_FALSE(Boom().ZoekPersoonRec(zoon).has_value());
    EXPECT_EQ(std::uint32_t(nsStamboomSettings::Settings().Reference), ref);
    EXPECT_EQ(nummering(ref), -1);
    EXPECT_EQ(nummering(tweedeZoon), 1);
    EXPECT_EQ(nummering(kleinzoon), 0) << "no longer a descendant";
    EXPECT_NE(Getoond(), 0u);
}

TEST_F(PersoonVerwijderen, ABookmarkedPersonLosesItsTabAndTheLastTabHidesTheStrip)
{
    Open(9);
    TFrmPersoon& v = Venster();
    const std::uint32_t eerste = Op(2), tweede = Op(5);
    for (const std::uint32_t p : {eerste, tweede})
        nsStamboomSettings::Settings().Bladwijzers.push_back({std::int32_t(p), QString(), 0, false, true});
    v.BladwijzersOpbouwen();
    ASSERT_EQ(v.pagTabPersoon->count(), 2);
    v.GaNaarPersoon(tweede, false);
    Verwijder();
    EXPECT_EQ(v.pagTabPersoon->count(), 1);
    EXPECT_EQ(v.ZoekBladwijzerTab(tweede), -1);
    EXPECT_FALSE(v.pagTabPersoon->isHidden());
    v.GaNaarPersoon(eerste, false);
    Verwijder();
    EXPECT_EQ(v.pagTabPersoon->count(), 0);
    EXPECT_TRUE(v.pagTabPersoon->isHidden());
    EXPECT_TRUE(nsStamboomSettings::Settings().Bladwijzers.empty());
}

TEST_F(PersoonVerwijderen, APersonInBothHistoriesIsGoneFromBoth)
{
    Open(9);
    TFrmPersoon& v = Venster();
    const std::uint32_t a = Op(1), b = Op(3), c = Op(6), weg = Op(4);
    for (const std::uint32_t p : {a, weg, b, weg})
        v.Terug().push(p);
    for (const std::uint32_t p : {c, weg})
        v.Vooruit().push(p);
    v.GaNaarPersoon(weg, false);
    v.pupReferentiePopup();
    ASSERT_NE(v.ZoekReferentieItem(weg), nullptr);
    Verwijder();
    EXPECT_EQ(Inhoud(v.Terug()), (std::vector<std::uint32_t>{a, b}));
    EXPECT_EQ(Inhoud(v.Vooruit()), (std::vector<std::uint32_t>{c}));
    EXPECT_EQ(v.ZoekReferentieItem(weg), nullptr);
    EXPECT_NE(v.ZoekReferentieItem(a), nullptr);
}

TEST_F(PersoonVerwijderen, AListDeleteOfThreePersonsRefreshesTheScreenOnce)
{
    Open(9);
    TFrmPersoon& v = Venster();
    auto* lijst = dynamic_cast<HoofdvensterLijst*>(v.Kader());
    ASSERT_NE(lijst, nullptr);
    m_antwoorden.insert(QStringLiteral("Bent u zeker dat u de geselecteerde personen uit uw bestand wilt "
                                       "verwijderen? Dit kan niet ongedaan gemaakt worden."),
                        QuestionAnswer{6, false});
    const std::uint32_t blijft = Op(6);
    v.GaNaarPersoon(blijft, false);
    const std::vector<std::uint32_t> weg = {Op(1), Op(2), Op(3)};
    for (const std::uint32_t p : weg)
        v.Terug().push(p);
    Verwerk();
    const int voor = v.Verversingen();
    lijst->Grid->ClearRowSelect();
    lijst->Grid->SelectRows(2, 4); // positions 1 to 3
    lijst->VerwijderPersonen();
    Verwerk();
    EXPECT_EQ(v.Verversingen() - voor, 1);
    for (const std::uint32_t p : weg)
        EXPECT_FALSE(Boom().ZoekPersoonRec(p).has_value()) << p;
    EXPECT_TRUE(v.Terug().empty()) << "each forgotten";
    EXPECT_EQ(Getoond(), blijft);
}

// Making, lifting and reloading the reference person.
TEST_F(PersoonVerwijderen, TheReferencePersonIsMadeLiftedAndFollowed)
{
    Open(9);
    TFrmPersoon& v = Venster();
    auto& instellingen = nsStamboomSettings::Settings();
    const auto gewijzigd = [&] { return Boom().Eigenschappen.Gewijzigd != 0; };
    const std::uint32_t ref = Getoond();

    // Another person made the reference: the tree changed, everyone numbered from it.
    Boom().Eigenschappen.Gewijzigd = 0;
    Actie("ActPersoonReferentieSet")->trigger();
    EXPECT_TRUE(gewijzigd());
    EXPECT_EQ(std::uint32_t(instellingen.Reference), ref);
    EXPECT_EQ(Boom().Personenlijst().Find(ref)->Nummering(), -1);
    const std::vector<std::int64_t> genummerd = Nummeringen();

    // The same person again: nothing marked changed, all renumbered.
    Boom().Eigenschappen.Gewijzigd = 0;
    Boom().Personenlijst().WijzigAlle([](PERSOON_REC& r) { r.SetReferentie(0); });
    Actie("ActPersoonReferentieSet")->trigger();
    EXPECT_FALSE(gewijzigd());
    EXPECT_EQ(Nummeringen(), genummerd);

    // Lifted: changed, every value 0, the item disabled.
    Actie("ActReferentieOpheffen")->trigger();
    EXPECT_TRUE(gewijzigd());
    EXPECT_EQ(instellingen.Reference, 0);
    EXPECT_FALSE(Actie("ActReferentieOpheffen")->isEnabled());
    EXPECT_EQ(Nummeringen(), std::vector<std::int64_t>(Aantal(), 0));
    // The panel is the relatives' while the restart the reference made runs.
    EXPECT_TRUE(v.StatusVoortgang()->isHidden() || v.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    ASSERT_TRUE(WachtOpVerwanten());
    EXPECT_TRUE(v.StatusVoortgang()->isHidden());

    // Lifted with none set: nothing marked changed, every value 0 all the same.
    Boom().Eigenschappen.Gewijzigd = 0;
    Boom().Personenlijst().Wijzig(Op(3), [](PERSOON_REC& r) { r.SetReferentie(5); });
    v.MenuStamboomReferentieOpheffenClick();
    EXPECT_FALSE(gewijzigd());
    EXPECT_EQ(Nummeringen(), std::vector<std::int64_t>(Aantal(), 0));
}

TEST_F(PersoonVerwijderen, ReloadingWithoutReferenceClearsEveryKinship)
{
    Open(9);
    TFrmPersoon& v = Venster();
    struct Geval
    {
        const char* naam;
        std::int32_t referentie;
    };
    // A stored reference that names no person reads as none, without a message.
    for (const Geval& g : {Geval{"no reference", 0}, Geval{"a reference naming no person", 999'999}}) {
        SCOPED_TRACE(g.naam);
        for (const std::uint32_t p : {Op(0), Op(4)})
            Boom().Personenlijst().Wijzig(p, [](PERSOON_REC& r) {
                r.ZetCodeA(KinPair(4, 1));
                r.ZetCodeB(KinPair(2, 3));
                r.SetReferentie(-4);
            });
        nsStamboomSettings::Settings().Reference = g.referentie;
        Boom().Eigenschappen.Gewijzigd = 0;
        m_meldingen.clear();
        v.HerlaadHuidigePersoon();
        EXPECT_EQ(nsStamboomSettings::Settings().Reference, 0);
        EXPECT_EQ(Boom().Eigenschappen.Gewijzigd, 0);
        EXPECT_TRUE(m_meldingen.isEmpty());
        for (std::uint32_t i = 0; i < Aantal(); ++i) {
            const PERSOON_REC r = *Boom().Personenlijst().Find(Op(i));
            EXPECT_TRUE(r.CodeA().Leeg()) << i;
            EXPECT_TRUE(r.CodeB().Leeg()) << i;
            EXPECT_EQ(r.Nummering(), 0) << i;
            EXPECT_EQ(r.Soort(), PersoonSoortGeen) << i;
        }
    }
}

// With the list ordered on the generations key, a link re-sorts it in the tree;
// the reload after it renumbers the kinship, which is no key of the order, so
// nobody moves: the order stays the one a whole re-sort gives.
TEST_F(PersoonVerwijderen, TheReloadAfterALinkKeepsTheOrderOnTheGenerationsKey)
{
    auto& sortering = Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort;
    std::fill(std::begin(sortering), std::end(sortering), 0);
    sortering[0] = 18;
    sortering[1] = 2;
    Open(30);
    TFrmPersoon& v = Venster();
    const auto volgorde = [&] {
        std::vector<std::uint32_t> nummers;
        for (std::uint32_t i = 0; i < Aantal(); ++i)
            nummers.push_back(Op(i));
        return nummers;
    };
    nsStamboomSettings::Settings().Reference = std::int32_t(Getoond());
    // A new person, without relations, becomes the shown person's child.
    PERSOON_REC nieuw(0);
    nieuw.Persoon.Geslacht = GeslachtMan;
    const std::uint32_t los = Boom().PersoonToevoegen(nieuw, true);
    ASSERT_NE(los, 0u);
    RELATIE_IDX link(Getoond());
    link.AnderePersoon = los;
    link.Type = RelatieKind;
    link.RelatieCode = Boom().NieuweRelatiecode();
    ASSERT_TRUE(Boom().RelatieToevoegen(link, true));
    const std::vector<std::uint32_t> naKoppeling = volgorde();
    v.HerlaadHuidigePersoon();
    EXPECT_EQ(volgorde(), naKoppeling);
    EXPECT_EQ(Boom().Personenlijst().Find(los)->Nummering(), 1) << "the new child numbered";
    Boom().Personenlijst().Sort(true);
    EXPECT_EQ(volgorde(), naKoppeling);
    std::fill(std::begin(sortering), std::end(sortering), 0);
}

// The material buttons and the relatives are restarted when the reference is
// made, through the steps their parts install.
TEST_F(PersoonVerwijderen, MakingTheReferenceRestartsMaterialAndRelatives)
{
    Open(9);
    int materiaal = 0, verwanten = 0;
    m_hoofdvensterDiensten->VerversMateriaalKnoppen = [&](TFrmPersoon&) { ++materiaal; };
    m_hoofdvensterDiensten->HerstartVerwanten = [&](TFrmPersoon&) { ++verwanten; };
    Actie("ActPersoonReferentieSet")->trigger();
    Venster().HerlaadHuidigePersoon();
    EXPECT_EQ(materiaal, 2);
    EXPECT_EQ(verwanten, 2);
}

} // namespace
