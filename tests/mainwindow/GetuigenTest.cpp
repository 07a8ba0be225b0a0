// The witnesses of the person window driven through the real relation dialog:
// linking (both sides of the link, the remembered event kind, a registered
// partnership's witnesses without event kind, the shown person refused as his
// own witness, a link that exists), unlinking after the question, the popups'
// states, certainty and event kind, and moving between a witness and the event.

#include "PersoonPaginasFixture.h"
#include "RelatieDialoogSpel.h"

#include "mainwindow/SchermStanden.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Stap = RelatieDialoogStap;

// Adds the relation dialog to the page fixture, with helpers that write and read relation records
// straight in the tree. A test can so compare what the window shows with what is stored on both
// sides of a link.
class GetuigenTest : public PersoonPaginasTest
{
protected:
    void SetUp() override
    {
        PersoonPaginasTest::SetUp();
        // The remembered event kinds live outside any one window. They are cleared before and
        // after each test, so a kind chosen in one test cannot be the preselection in the next.
        TFrmPersoon::GetuigeSoorten() = {};
        // The screen preferences are global, so they are copied whole before AutomaticTab is
        // changed, and TearDown puts the copy back.
        m_scherm = nsStirwenSettings::PreferencesScreenMain;
        nsStirwenSettings::PreferencesScreenMain.AutomaticTab = false;
        // The relation dialog as the program makes it (its list the person-list frame).
        dlg = qobject_cast<TDlgRelatie*>(
            m_hoofdvensterDiensten->Venster(QStringLiteral("TDlgRelatie"))(nullptr));
        // Speel dereferences dlg, so a factory that yields no TDlgRelatie has to stop the test
        // here. TearDown still runs after this failure, and deleting a null pointer does nothing.
        ASSERT_NE(dlg, nullptr);
    }
    void TearDown() override
    {
        // The fixture deletes the dialog itself, and does so before the base takes down its own
        // part, because the dialog was made from the services of the base.
        delete dlg;
        TFrmPersoon::GetuigeSoorten() = {};
        nsStirwenSettings::PreferencesScreenMain = m_scherm;
        PersoonPaginasTest::TearDown();
    }

    // Plays one step each time the dialog comes up anew while the command runs.
    void Speel(std::vector<Stap> stappen, const std::function<void()>& opdracht)
    {
        // Each step stands for one expected appearance of the dialog. An empty list belongs to a
        // command that should not open it.
        SpeelRelatieDialoog(*dlg, std::move(stappen), opdracht);
    }

    // Takes a person from the dialog's list, chooses the event kind at that
    // position (-1: the preselection) and presses OK.
    Stap Kies(std::uint32_t nummer, int soort = -1)
    {
        // The step runs later, while the command is busy, so the number and kind are captured by
        // value. The person must be in the list before the button can take him, and OK comes last
        // because it submits what was chosen.
        return [this, nummer, soort](TDlgRelatie& d) {
            d.Lijst()->Vernieuw(Boom().GeefPersoon(nummer));
            d.ButKiesUitLijst->click();
            // With -1 the combo box is not touched at all, which also makes the step usable when
            // the kind cannot be chosen.
            if (soort >= 0) d.CmbSoort->setCurrentIndex(soort);
            d.ButOK->click();
        };
    }

    // Dereferences the window's tree pointer, so a tree has to be open before this or any helper
    // built on it is used.
    Stamboom& Boom() { return *Venster().Boom(); }
    QString Pagina() const { return m_venster->PageMain->currentWidget()->objectName(); }
    QAction* Item(TFrmPersoonPaginas& p, const char* naam)
    {
        // An ASSERT needs a function that returns void, so a name that leads to no action is
        // recorded as a failure and null is returned.
        auto* a = qobject_cast<QAction*>(p.Control(QString::fromLatin1(naam)));
        EXPECT_NE(a, nullptr) << naam;
        return a;
    }
    QMenu* Menu(TFrmPersoonPaginas& p, const char* naam)
    {
        return qobject_cast<QMenu*>(p.Control(QString::fromLatin1(naam)));
    }

    // The person's entries of a kind.
    std::vector<RELATIE_IDX> Entries(std::uint32_t persoon, std::int16_t soort)
    {
        // Reads the stored entries of one person, not the window's model. For the witness's side
        // of a link, pass the witness as person and SpiegelType of the kind.
        std::vector<RELATIE_IDX> uit;
        for (const RELATIE_IDX& e : Boom().RelatiesVan(persoon))
            if (e.Type == soort) uit.push_back(e);
        return uit;
    }

    // A person other than the ones given.
    std::uint32_t Ander(std::initializer_list<std::uint32_t> behalve)
    {
        // Takes the lowest existing number that is not excluded, so equal arguments give the same
        // person as long as the tree is unchanged. The loop has no upper bound: the tree must hold
        // at least one person besides the excluded ones.
        for (std::uint32_t n = 1;; ++n)
            if (std::find(behalve.begin(), behalve.end(), n) == behalve.end() &&
                Boom().Personenlijst().Find(n))
                return n;
    }

    void Link(std::uint32_t subject, std::uint32_t getuige, std::int16_t soort, std::uint32_t code = 0,
              std::int32_t subsoort = 0, std::uint32_t zekerheid = 0)
    {
        // Goes round the dialog and the window: one call stores the link in the tree, and the test
        // then has to show the person again before the grids and the model contain it. The
        // defaults give certainty 0 and event kind 0.
        RELATIE_IDX e(subject);
        e.AnderePersoon = getuige;
        e.RelatieCode = code;
        e.Type = soort;
        e.Subsoort = subsoort;
        e.Zekerheid = zekerheid;
        ASSERT_TRUE(Boom().RelatieToevoegen(e, false));
    }

    QString Ontkoppelvraag(std::uint32_t getuige)
    {
        // This text is both the expected message and the key under which an answer is registered,
        // so it has to equal the program's question to the character.
        return QStringLiteral("Koppeling opheffen met getuige ") +
               Boom().PersoonRegel(Boom().GeefPersoon(getuige).Persoon, 3, false) + QStringLiteral(" ?");
    }

    // Null until SetUp has made the dialog, so TearDown can delete it whatever point SetUp
    // reached.
    TDlgRelatie* dlg = nullptr;
    nsStirwenSettings::TPreferencesScreenMain m_scherm;
};

TEST_F(GetuigenTest, ABirthWitnessShowsInBothGridsAndUnlinkingRemovesBothEntries)
{
    TFrmPersoonPaginas& p = Open(30);
    const std::uint32_t subject = m_start;
    const std::uint32_t getuige = Ander({subject});
    // Position 1 in the kind list is what the entry must carry as Subsoort. The step does not
    // touch the certainty, which is therefore expected to be 0.
    Speel({Kies(getuige, 1)}, [&] { Venster().GetuigeGNieuwClick(); });

    ASSERT_EQ(Model().GeboorteGetuigen.size(), 1u);
    const RELATIE_IDX entry = Model().GeboorteGetuigen.front().Relatie;
    EXPECT_EQ(entry.AnderePersoon, getuige);
    EXPECT_EQ(entry.Type, RelatieGetuigeGeboorte);
    EXPECT_EQ(entry.Subsoort, 1) << "Doop";
    EXPECT_EQ(entry.Zekerheid, 0u);
    EXPECT_FALSE(p.Grid(QStringLiteral("GrdGetuigen"))->Cells(0, 1).isEmpty());
    // The same link is stored a second time under the witness, with the mirrored type. That entry
    // fills the list of events he witnessed once he is the shown person.
    ASSERT_EQ(Entries(getuige, SpiegelType(RelatieGetuigeGeboorte)).size(), 1u);

    Venster().GaNaarPersoon(getuige, true);
    ASSERT_EQ(Model().Getuigenissen.size(), 1u);
    EXPECT_EQ(Model().Getuigenissen.front().Relatie.AnderePersoon, subject);
    EXPECT_FALSE(p.Grid(QStringLiteral("GrdWasGetuige"))->Cells(0, 1).isEmpty());

    // "Nee" keeps the link; "Ja" removes it with its mirror.
    Venster().GaNaarPersoon(subject, true);
    // Emptied first, so that the comparison below sees nothing but the question about unlinking.
    m_meldingen.clear();
    // No answer is registered for the question yet, and the link must then stay. The second
    // attempt, with an answer registered, goes through the menu item and so covers its connection
    // to the command as well.
    Venster().GetuigeVerwijderen(QStringLiteral("GrdGetuigen"));
    EXPECT_EQ(m_meldingen, QStringList{Ontkoppelvraag(getuige)});
    EXPECT_EQ(Entries(subject, RelatieGetuigeGeboorte).size(), 1u);
    m_antwoorden.insert(Ontkoppelvraag(getuige), QuestionAnswer{6, false});
    Item(p, "GetuigeGVerwijderen")->trigger();
    EXPECT_TRUE(Entries(subject, RelatieGetuigeGeboorte).empty());
    EXPECT_TRUE(Entries(getuige, SpiegelType(RelatieGetuigeGeboorte)).empty());
    EXPECT_TRUE(Model().GeboorteGetuigen.empty());
}

TEST_F(GetuigenTest, TheChosenEventKindIsPreselectedAtTheNextLinkAlsoForAnotherPerson)
{
    Open(30);
    const std::uint32_t eerste = m_start;
    const std::uint32_t getuige = Ander({eerste});
    Speel({Kies(getuige, 1)}, [&] { Venster().GetuigeGNieuwClick(); });
    const std::uint32_t tweede = Ander({eerste, getuige});
    Venster().GaNaarPersoon(tweede, true);
    // Both start at -1, a value neither check accepts, so a dialog that never came up cannot pass
    // for a preselection of 0 or 1.
    int geboorte = -1;
    int overlijden = -1;
    // Reads the preselection and leaves by rejecting, so nothing is linked and the kind chosen
    // earlier stays the last one used.
    Speel({[&](TDlgRelatie& d) {
              geboorte = d.CmbSoort->currentIndex();
              d.reject();
          }},
          [&] { Venster().GetuigeGNieuwClick(); });
    Speel({[&](TDlgRelatie& d) {
              overlijden = d.CmbSoort->currentIndex();
              d.reject();
          }},
          [&] { Venster().GetuigeOvlNieuwClick(); });
    EXPECT_EQ(geboorte, 1) << "the birth witness kind chosen before";
    EXPECT_EQ(overlijden, 0) << "death witnesses remember their own kind";
}

TEST_F(GetuigenTest, ALinkThatExistsAddsNothingAndTheShownPersonIsRefusedAsHisOwnWitness)
{
    Open(30);
    const std::uint32_t subject = m_start;
    const std::uint32_t getuige = Ander({subject});
    Speel({Kies(getuige, 0)}, [&] { Venster().GetuigeOvlNieuwClick(); });
    m_meldingen.clear();
    // The same person and kind once more: the command must end without a message, and the subject
    // must still have one entry, not two.
    Speel({Kies(getuige, 0)}, [&] { Venster().GetuigeOvlNieuwClick(); });
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
    EXPECT_EQ(Entries(subject, RelatieGetuigeOverlijden).size(), 1u);

    Speel({Kies(subject, 0)}, [&] { Venster().GetuigeOvlNieuwClick(); });
    EXPECT_EQ(m_meldingen,
              QStringList{QStringLiteral("Een persoon kan geen getuige van zijn eigen gebeurtenis zijn.")});
    EXPECT_EQ(Entries(subject, RelatieGetuigeOverlijden).size(), 1u);
    // The refusal must come before anything is stored; a half-made link would show here as a
    // mirror entry under the subject.
    EXPECT_TRUE(Entries(subject, SpiegelType(RelatieGetuigeOverlijden)).empty());
}

TEST_F(GetuigenTest, APartnershipWitnessHasKindEightWithoutEventKindAndOtherFormsTakeNone)
{
    TFrmPersoonPaginas& p = Open(60);
    // Exactly one partner is required, so there can be no doubt which relation is the current one.
    // A result of 0 means that nobody in the tree fits.
    ASSERT_NE(ToonEerste([](PersonComplete& m) {
                  return m.Partners.size() == 1 && m.CurrentRelation().Relatievorm == RelatievormHuwelijk;
              }),
              0u);
    // Turns the marriage that was found into a registered partnership. The person is shown again
    // afterwards, so that the item states follow the new form.
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_REGI"), true));
    Venster().ToonPersoon(false, false, true);
    const HUWELIJK relatie = Model().CurrentRelation();
    // The entry is looked up under the first person of the relation, which need not be the person
    // on the screen.
    const std::uint32_t eerste = std::uint32_t(relatie.Persoon1);
    const std::uint32_t getuige =
        Ander({eerste, Model().Nummer(), Model().CurrentPartner().Relatie.AnderePersoon});
    EXPECT_TRUE(Item(p, "GetuigeHNieuw")->isEnabled());
    bool soortAan = true;
    Speel({[&](TDlgRelatie& d) {
              // The state is read before Kies presses OK. Kies gets no kind here, so the combo box
              // keeps the value the dialog gave it.
              soortAan = d.CmbSoort->isEnabled();
              Kies(getuige)(d);
          }},
          [&] { Item(p, "GetuigeHNieuw")->trigger(); });
    EXPECT_FALSE(soortAan);
    const std::vector<RELATIE_IDX> entries = Entries(eerste, RelatieGetuigeRegistratie);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().AnderePersoon, getuige);
    EXPECT_EQ(entries.front().RelatieCode, std::uint32_t(relatie.RelatieCode));
    EXPECT_EQ(entries.front().Subsoort, 0);
    // SetUp made this 0, and a link without event kind must not change what is remembered for
    // marriages.
    EXPECT_EQ(TFrmPersoon::GetuigeSoorten().huwelijk, 0);

    // The popup takes its states from the current row, so the row is set first. Row 0 is the
    // heading, row 1 the witness just linked.
    p.Grid(QStringLiteral("GrdHuwGetuigen"))->ZetRow(1);
    p.GetuigenPopup(Menu(p, "PupHuwGetuigen"));
    for (const char* naam : {"GetuigeHBurgerlijk", "GetuigeHKerkelijk", "GetuigeHOndertrouw"})
        EXPECT_FALSE(Item(p, naam)->isEnabled()) << naam;
    // A link made without choosing a certainty has certainty 0, which belongs to the first of the
    // reliability items.
    EXPECT_TRUE(Item(p, "Primairebron5")->isChecked());

    // Living together has no witnesses: the item is off and the command shows no dialog.
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_TOGE"), true));
    Venster().ToonPersoon(false, false, true);
    EXPECT_FALSE(Item(p, "GetuigeHNieuw")->isEnabled());
    Speel({}, [&] { Venster().GetuigeHNieuwClick(); });
    EXPECT_TRUE(Entries(eerste, RelatieGetuigeHuwelijk).empty());
}

TEST(GetuigenStanden, LinkingARelationWitnessNeedsAMarriageOrAPartnership)
{
    for (const int vorm : {-1, 0, 1, 2, 3, 4, 5})
        for (const bool ro : {false, true}) {
            // All other conditions are filled in favourably, so only the form and read-only can
            // decide the outcome. Form -1 stands for a person without partners. Form 1 gives true
            // when writable and false when read-only; form 2 gives false in both cases.
            Scherm::Toestand t;
            t.boom = t.open = true;
            t.personen = 3;
            t.readOnly = ro;
            t.persoon = Scherm::PersoonToestand{};
            t.persoon->partners = vorm < 0 ? 0 : 1;
            t.persoon->relatievorm = vorm;
            const Scherm::Stand stand = Scherm::PersoonStanden(t).at(QStringLiteral("GetuigeHNieuw"));
            // Reading an optional without a value is undefined, so the test stops when the rules
            // leave the item's state open.
            ASSERT_TRUE(stand.enabled.has_value());
            EXPECT_EQ(*stand.enabled, !ro && (vorm == 0 || vorm == 1))
                << "form " << vorm << (ro ? " read-only" : "");
        }
}

TEST_F(GetuigenTest, PopupsWithAnEmptyListOfferOnlyLinking)
{
    TFrmPersoonPaginas& p = Open(30);
    ASSERT_TRUE(Model().GeboorteGetuigen.empty());
    // Checked beforehand on purpose: the popup has to remove a check mark left by an earlier row,
    // and not merely refrain from setting one.
    Item(p, "Twijfelachtig7")->setChecked(true);
    p.GetuigenPopup(Menu(p, "PupGebGetuigen"));
    EXPECT_TRUE(Item(p, "GetuigeGNieuw")->isEnabled());
    for (const char* naam : {"GetuigeGVerwijderen", "Primairebron7", "Secundairebron7", "Twijfelachtig7",
                             "Onbetrouwbaar7", "GetuigeGAangifte", "GetuigeGDoop"}) {
        EXPECT_FALSE(Item(p, naam)->isEnabled()) << naam;
        EXPECT_FALSE(Item(p, naam)->isChecked()) << naam;
    }
}

struct PopupGeval
{
    // Also becomes the name of the generated test, so it may hold letters, digits and underscores
    // but no spaces.
    const char* naam;
    std::uint32_t zekerheid;
    std::int32_t subsoort;
    // The items that must be checked; the others of the six that the test looks at must be
    // unchecked.
    std::vector<const char*> aangevinkt;
};

// TEST_P needs a class with a parameter. Adding the parameter interface here keeps GetuigenTest
// usable for the plain tests.
class PopupTabel : public GetuigenTest, public ::testing::WithParamInterface<PopupGeval>
{
};

TEST_P(PopupTabel, TheCurrentRowsCertaintyAndEventKindAreChecked)
{
    const PopupGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open(30);
    Link(m_start, Ander({m_start}), RelatieGetuigeGeboorte, 0, g.subsoort, g.zekerheid);
    Venster().ToonPersoon(false, false, true);
    p.Grid(QStringLiteral("GrdGetuigen"))->ZetRow(1);
    p.GetuigenPopup(Menu(p, "PupGebGetuigen"));
    for (const char* naam : {"Primairebron7", "Secundairebron7", "Twijfelachtig7", "Onbetrouwbaar7",
                             "GetuigeGAangifte", "GetuigeGDoop"}) {
        // Compared as text, because comparing two const char pointers would compare addresses.
        const bool verwacht = std::any_of(g.aangevinkt.begin(), g.aangevinkt.end(), [naam](const char* a) {
            return QLatin1String(a) == QLatin1String(naam);
        });
        EXPECT_EQ(Item(p, naam)->isChecked(), verwacht) << naam;
        // The items stay enabled even for certainty 9, which checks none of the four reliability
        // items; event kind 0 still checks GetuigeGAangifte in that case.
        EXPECT_TRUE(Item(p, naam)->isEnabled()) << naam;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Standen, PopupTabel,
    ::testing::Values(PopupGeval{"CertainRegistration", 0, 0, {"Primairebron7", "GetuigeGAangifte"}},
                      PopupGeval{"DoubtfulBaptism", 2, 1, {"Twijfelachtig7", "GetuigeGDoop"}},
                      PopupGeval{"CertaintyOutsideTheTableChecksNone", 9, 0, {"GetuigeGAangifte"}}),
    [](const auto& info) { return std::string(info.param.naam); });

TEST_F(GetuigenTest, CertaintyAndEventKindAreWrittenToBothEntries)
{
    TFrmPersoonPaginas& p = Open(30);
    const std::uint32_t getuige = Ander({m_start});
    Link(m_start, getuige, RelatieGetuigeOverlijden);
    Venster().ToonPersoon(false, false, true);
    p.Grid(QStringLiteral("GrdOvlGetuigen"))->ZetRow(1);
    // Reads both entries afresh at each call, requires them to agree and returns their certainty
    // and event kind as one pair.
    const auto beide = [&] {
        const std::vector<RELATIE_IDX> heen = Entries(m_start, RelatieGetuigeOverlijden);
        const std::vector<RELATIE_IDX> terug = Entries(getuige, SpiegelType(RelatieGetuigeOverlijden));
        EXPECT_EQ(heen.size(), 1u);
        EXPECT_EQ(terug.size(), 1u);
        // Keeps front() away from an empty list. The pair 99, 99 equals none of the expected
        // values, so the comparison in the test fails too.
        if (heen.size() != 1 || terug.size() != 1) return std::pair<std::uint32_t, std::int32_t>{99, 99};
        EXPECT_EQ(heen.front().Zekerheid, terug.front().Zekerheid);
        EXPECT_EQ(heen.front().Subsoort, terug.front().Subsoort);
        return std::pair{heen.front().Zekerheid, heen.front().Subsoort};
    };
    Item(p, "Onbetrouwbaar8")->trigger();
    EXPECT_EQ(beide(), (std::pair<std::uint32_t, std::int32_t>{3, 0}));
    // Each command may change its own field only: the certainty went from 0 to 3 while the kind
    // stayed 0, and now the kind becomes 1 while the certainty stays 3.
    Item(p, "OvlGBegrafenis")->trigger();
    EXPECT_EQ(beide(), (std::pair<std::uint32_t, std::int32_t>{3, 1}));
    // A tag outside the table changes nothing.
    Venster().GetuigeEigenschap(QStringLiteral("GrdOvlGetuigen"), 9);
    EXPECT_EQ(beide(), (std::pair<std::uint32_t, std::int32_t>{3, 1}));
}

TEST_F(GetuigenTest, DoubleClicksGoFromTheWitnessToTheEventAndBack)
{
    TFrmPersoonPaginas& p = Open(30);
    const std::uint32_t subject = m_start;
    const std::uint32_t getuige = Ander({subject});
    const std::uint32_t ander = Ander({subject, getuige});
    // The witness witnessed another birth too, and the subject has another witness,
    // so the rows to find are not simply the first.
    Link(ander, getuige, RelatieGetuigeGeboorte);
    Link(subject, ander, RelatieGetuigeGeboorte);
    Link(subject, getuige, RelatieGetuigeGeboorte);
    Venster().ToonPersoon(false, false, true);
    const auto rijVan = [](const PERSOON_RELATIE& lijst, std::uint32_t wie) {
        // The grid row of the list entry (row 0 is the grid's heading).
        for (std::size_t i = 0; i < lijst.size(); ++i)
            if (lijst[i].Relatie.AnderePersoon == wie) return int(i) + 1;
        return -1;
    };
    TAdvStringGrid* getuigen = p.Grid(QStringLiteral("GrdGetuigen"));
    getuigen->ZetRow(rijVan(Model().GeboorteGetuigen, getuige));
    // Runs the handler attached to the grid, whereas the way back calls the window's method
    // directly, so both entrances are used.
    getuigen->OnDblClick();

    ASSERT_EQ(Venster().Persoon()->Nummer(), getuige);
    EXPECT_EQ(Pagina(), QStringLiteral("TabFeiten"));
    ASSERT_EQ(Model().Getuigenissen.size(), 2u);
    TAdvStringGrid* was = p.Grid(QStringLiteral("GrdWasGetuige"));
    // The witness has two entries here. The selected one must be the birth the double click came
    // from, found by the subject's number.
    EXPECT_EQ(was->Row(), rijVan(Model().Getuigenissen, subject));

    Venster().GetuigeDubbelklik(QStringLiteral("GrdWasGetuige"));
    ASSERT_EQ(Venster().Persoon()->Nummer(), subject);
    EXPECT_EQ(Pagina(), QStringLiteral("TabPersGeboorte"));
    // Going back must select the witness who was left, although the subject has another witness as
    // well.
    EXPECT_EQ(getuigen->Row(), rijVan(Model().GeboorteGetuigen, getuige));
}

TEST_F(GetuigenTest, AWitnessedPartnershipShowsTheRelationButKeepsThePage)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonEerste([](PersonComplete& m) {
                  return m.Partners.size() >= 1 && m.Werk.Persoon.Geslacht == GeslachtMan &&
                         m.CurrentRelation().Relatievorm == RelatievormHuwelijk;
              }),
              0u);
    const std::uint32_t man = Model().Nummer();
    // The last partner is taken, so that for someone with several partners the relation to be
    // shown is not simply the first.
    const std::size_t laatste = Model().Partners.size() - 1;
    const std::uint32_t code = Model().Partners[laatste].Relatie.RelatieCode;
    const std::uint32_t getuige = Ander({man, Model().Partners[laatste].Relatie.AnderePersoon});
    Link(man, getuige, RelatieGetuigeRegistratie, code);
    Venster().GaNaarPersoon(getuige, true);
    // The page is chosen explicitly, so that finding the same page at the end says something. A
    // birth witness does change the page, to TabPersGeboorte.
    m_venster->PageMain->setCurrentWidget(qobject_cast<QWidget*>(p.Control(QStringLiteral("TabFeiten"))));
    // Stays -1 when the model has no mirrored partnership entry; the assertion below then stops
    // the test before that value is used as a row.
    int rij = -1;
    for (std::size_t i = 0; i < Model().Getuigenissen.size(); ++i)
        if (Model().Getuigenissen[i].Relatie.Type == SpiegelType(RelatieGetuigeRegistratie)) rij = int(i) + 1;
    ASSERT_GE(rij, 0);
    p.Grid(QStringLiteral("GrdWasGetuige"))->ZetRow(rij);
    Venster().GetuigeDubbelklik(QStringLiteral("GrdWasGetuige"));
    ASSERT_EQ(Venster().Persoon()->Nummer(), man);
    // Finding the right person is not enough: the relation code must be that of the witnessed
    // partnership, also when he has more than one.
    EXPECT_EQ(Model().HuidigeRelatieCode(), code);
    EXPECT_EQ(Pagina(), QStringLiteral("TabFeiten"));
}

} // namespace
