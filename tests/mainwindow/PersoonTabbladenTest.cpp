// The pages "Feiten", "Diversen" and "Groepen" of the main window, the
// kinship-group submenus and "Huidige veld...": the commands with a real tree
// open, their dialogs answered by the test.

#include "PersoonPaginasFixture.h"

#include "base/nsStirwen.h"
#include "groups/Selectie.h"
#include "mainwindow/HuidigVeld.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "person/RelatieIdx.h"
#include "personmodel/VerwantenKoppelen.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "tree/StamboomDiensten.h"
#include "ui/aantekeningen/TDlgFeit.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

#include <chrono>
#include <set>
#include <thread>

namespace {

// A value-list window as the maintenance window answers it.
class ProefLijst : public StirwenForm, public Waardenlijst
{
public:
    // Keeps the arguments as they came, so that a test can see which list the window was opened
    // on. The list stays the property of the tree.
    void ZetLijst(TxtFile<char16_t>* lijst, const QString& label, int soort) override
    {
        m_lijst = lijst;
        m_label = label;
        // Is the index from HuidigVeld's choice: a place field hands over 6, the code list 0.
        m_soort = soort;
    }
    QString Label() const override { return m_label; }
    void ZetZoektekst(const QString& tekst) override { m_zoek = tekst; }
    TxtFile<char16_t>* m_lijst = nullptr;
    QString m_label;
    // Starts at -1 because 0 is a real value, that of the code list.
    int m_soort = -1;
    // Starts with a text of its own, so that a search text never handed over can be told from one
    // that was handed over empty. The check on a date field depends on it.
    QString m_zoek = QStringLiteral("<niet gezet>");
};

// The groups window as the person window asks it.
class ProefGroepen : public StirwenForm, public GroepVenster
{
public:
    // Notes the groups in order of the calls; a test compares the whole list and so also sees a
    // call too many.
    void LeesGroepen(std::int32_t groep) override { gelezen.push_back(groep); }
    void VoerSelectieUit(std::int32_t groep) override { uitgevoerd.push_back(groep); }
    void PasInstellingenToe() override { ++instellingen; }
    std::vector<std::int32_t> gelezen;
    std::vector<std::int32_t> uitgevoerd;
    int instellingen = 0;
};

// Extends the person pages fixture with a record of the search offers, with preferences that are
// put back after each test, and with helpers that build persons, a family and facts straight in
// the tree.
class PersoonTabbladenTest : public PersoonPaginasTest
{
protected:
    void SetUp() override
    {
        PersoonPaginasTest::SetUp();
        // The preferences are global and the tests change them, so copies are taken here and
        // restored in TearDown.
        m_scherm = nsStirwenSettings::PreferencesScreen;
        m_hoofd = nsStirwenSettings::PreferencesScreenMain;
        // Starts from the services now in use and replaces a single function, so that the rest
        // goes on working as the base fixture set it up.
        StamboomDiensten d = HuidigeStamboomDiensten();
        // Writes down the person and the reason and does nothing else, so the tests can count
        // offers without a search being marked.
        d.MarkeerVoorZoeken = [this](Stamboom&, std::uint32_t persoon, std::int32_t reden, bool) {
            m_zoeken.push_back({persoon, reden});
        };
        // Installing returns the services that were in place; they are kept for TearDown.
        m_diensten = ZetStamboomDiensten(d);
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreen = m_scherm;
        nsStirwenSettings::PreferencesScreenMain = m_hoofd;
        // The recorder holds a pointer to this fixture, so it has to be taken out before the
        // fixture goes. The base class is taken down last, in the reverse order of SetUp.
        ZetStamboomDiensten(m_diensten);
        PersoonPaginasTest::TearDown();
    }

    // Needs an open tree, so a test calls Open() before any helper that uses it.
    Stamboom& Boom() { return *Venster().Boom(); }

    // Adds a person with just a sex and a first name, hence without relatives or facts, and
    // returns the number. The name goes into the text store first, because the record holds the
    // key that SetText returns and not the text.
    std::uint32_t Nieuw(const QString& voornaam, std::int16_t geslacht = GeslachtMan)
    {
        PERSOON_REC nieuw;
        nieuw.Persoon.Geslacht = geslacht;
        nieuw.Persoon.Voornamen = Boom().Tekstbestand(stwf::Voornaam)->SetText(voornaam, true);
        return Boom().PersoonToevoegen(nieuw, true);
    }

    // A person with two parents, three brothers and sisters, a partner and two children.
    struct Familie
    {
        std::uint32_t persoon, vader, moeder, partner;
        std::vector<std::uint32_t> broers, kinderen;
    };
    // Builds nine persons and links them as a user would who answers yes to each question. It uses
    // EXPECT_ and not ASSERT_, because an ASSERT_ cannot leave a function that returns a value.
    Familie MaakFamilie()
    {
        Familie f{};
        f.persoon = Nieuw(QStringLiteral("Persoon"));
        f.vader = Nieuw(QStringLiteral("Vader"));
        f.moeder = Nieuw(QStringLiteral("Moeder"), GeslachtVrouw);
        f.partner = Nieuw(QStringLiteral("Partner"), GeslachtVrouw);
        for (const char* naam : {"Broer1", "Broer2", "Zus"}) f.broers.push_back(Nieuw(QString::fromLatin1(naam)));
        for (const char* naam : {"Kind1", "Kind2"}) f.kinderen.push_back(Nieuw(QString::fromLatin1(naam)));
        KoppelGesprek ja;
        // Accepts each offer, such as linking a child to the other parent as well. A test that
        // needs a refusal would need another answer here.
        ja.Vraag = [](const QString&) { return true; };
        VerwantenKoppelen k(Boom(), ja);
        // The parents become partners before a child is linked, so that linking one to the father
        // can offer the mother too.
        EXPECT_NE(k.PartnerKoppelen(f.vader, f.moeder, 0), 0u);
        for (std::uint32_t kind : {f.persoon, f.broers[0], f.broers[1], f.broers[2]}) {
            EXPECT_TRUE(k.KoppelOuderKind(f.vader, 0, -1, kind, 0));
            // Linked to the father's partner as well when it is not yet (the offer answered yes).
            if (Boom().ZoekRelatie(f.moeder, kind, RelatieKind).Persoon == 0) {
                EXPECT_TRUE(k.KoppelOuderKind(f.moeder, 0, -1, kind, 0));
            }
        }
        EXPECT_NE(k.PartnerKoppelen(f.persoon, f.partner, 0), 0u);
        for (std::uint32_t kind : f.kinderen) EXPECT_TRUE(k.KoppelOuderKind(f.persoon, 0, -1, kind, 0));
        return f;
    }

    // Reads the facts from the tree and not from the window's model, so it also works for persons
    // who are not shown. The scope object needs its name: it has to live until the facts have been
    // read.
    std::vector<FEIT> Feiten(std::uint32_t persoon)
    {
        const nsStirwen::PrivacyScope open(false);
        std::vector<FEIT> feiten;
        Boom().GetFeiten(persoon, 1, feiten, -1, true);
        return feiten;
    }

    // Looks the page up by its widget, so the caption is found wherever the page stands among the
    // tabs.
    QString TabTekst(const char* pagina)
    {
        QTabWidget* tabs = Venster().PageMain;
        return tabs->tabText(tabs->indexOf(qobject_cast<QWidget*>(Venster().Control(QString::fromLatin1(pagina)))));
    }
    // The icon is read from a property on the page. In these tests -1 means that the page has no
    // icon.
    int TabBeeld(const char* pagina)
    {
        return Venster().Control(QString::fromLatin1(pagina))->property("ImageIndex").toInt();
    }

    // A fact of the kind with a text, added to the person through the tree.
    std::uint32_t FeitVan(std::uint32_t persoon, std::int32_t soort)
    {
        FEIT feit;
        feit.Soort = soort;
        // Returns the number of the new fact; 0 means that it was not added, which callers check.
        // The window does not show the fact until the person is shown again.
        return Boom().FeitToevoegen(persoon, 1, feit, false);
    }

    nsStirwenSettings::TPreferencesScreen m_scherm;
    nsStirwenSettings::TPreferencesScreenMain m_hoofd;
    // The services found at SetUp, which go back in at TearDown.
    StamboomDiensten m_diensten;
    // The offers in the order they came, each as a person number and a reason.
    std::vector<std::pair<std::uint32_t, std::int32_t>> m_zoeken;
};

// ---- "Huidige veld..."

TEST(HuidigVeldTest, EveryFieldCodeOpensItsListAndOtherControlsTheCodes)
{
    struct Geval
    {
        const char* code;
        stwf lijst;
        const char* woord;
        // Goes on to the value list window as its kind. Codes that share a list also share this
        // number, so the places in the table all have 6 and the sources all have 19.
        int index;
    };
    const Geval gevallen[] = {
        {"_CODE", stwf::Code, "Code", 0},
        {"_SURN", stwf::Achternaam, "Achternaam", 3},
        {"_NAMEPREF", stwf::Tussenvoegsel, "Tussenvoegsel", 2},
        {"_NAMEFIRS", stwf::Voornaam, "Voor- of roepnaam", 1},
        {"_NAMENICK", stwf::Voornaam, "Voor- of roepnaam", 1},
        {"_BIRTPLAC", stwf::Plaats, "Plaats", 6},
        {"_BAPTPLAC", stwf::Plaats, "Plaats", 6},
        {"_DEATPLAC", stwf::Plaats, "Plaats", 6},
        {"_BURIPLAC", stwf::Plaats, "Plaats", 6},
        {"_RELAPLAC", stwf::Plaats, "Plaats", 6},
        {"_MARLPLAC", stwf::Plaats, "Plaats", 6},
        {"_MARCPLAC", stwf::Plaats, "Plaats", 6},
        {"_DIVPLAC", stwf::Plaats, "Plaats", 6},
        {"_BURIPLAC2", stwf::Plaats, "Plaats", 6},
        {"_BAPTPLAC2", stwf::Plaats, "Plaats", 6},
        {"_BIRTSOUR", stwf::Bron, "Bron", 19},
        {"_BIRRSOUR", stwf::Bron, "Bron", 19},
        {"_BAPTSOUR", stwf::Bron, "Bron", 19},
        {"_RELASOUR", stwf::Bron, "Bron", 19},
        {"_MARLSOUR", stwf::Bron, "Bron", 19},
        {"_MARCSOUR", stwf::Bron, "Bron", 19},
        {"_DIVSOUR", stwf::Bron, "Bron", 19},
        {"_DEATSOUR", stwf::Bron, "Bron", 19},
        {"_DEARSOUR", stwf::Bron, "Bron", 19},
        {"_BURISOUR", stwf::Bron, "Bron", 19},
        {"_INQUVAR1CAT", stwf::Uitzoeken, "Uitzoeken", 18},
        {"_INQUVAR2CAT", stwf::Uitzoeken, "Uitzoeken", 18},
        {"_INQUVAR3CAT", stwf::Uitzoeken, "Uitzoeken", 18},
        {"_DEATCAUS", stwf::OorzaakOverlijden, "Oorzaak overlijden", 16},
        {"_DIVREAS", stwf::RedenScheiding, "Reden scheiding", 17},
        {"_NOTE", stwf::Notitie, "Notitie", 20},
        {"_BIRTNOTE", stwf::Notitie, "Notitie", 20},
        {"_RELANOTE", stwf::Notitie, "Notitie", 20},
        {"_DEATNOTE", stwf::Notitie, "Notitie", 20},
        {"_PERMNOTE", stwf::Notitie, "Notitie", 20},
        {"_PHOTTITL", stwf::MateriaalTekst, "Diversen", 22},
    };
    for (const Geval& g : gevallen) {
        const HuidigVeld::Keuze k = HuidigVeld::VoorVeld(QString::fromLatin1(g.code));
        EXPECT_EQ(k.lijst, g.lijst) << g.code;
        // The word is a C string, so the characters are compared; a plain EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(k.woord, g.woord) << g.code;
        EXPECT_EQ(k.index, g.index) << g.code;
        // True means that the text of the field is used as the search text in the list that opens.
        EXPECT_TRUE(k.zoeken) << g.code;
    }
    // Whatever is no known field code falls back to the code list, with searching off. That flag
    // is all that sets it apart from "_CODE" itself. The lower-case "_code" shows that case
    // counts.
    for (const char* ander : {"_BIRTDATE", "GrdFeit", "", "_SEX", "_code"}) {
        const HuidigVeld::Keuze k = HuidigVeld::VoorVeld(QString::fromLatin1(ander));
        EXPECT_EQ(k.lijst, stwf::Code) << ander;
        EXPECT_STREQ(k.woord, "Code") << ander;
        EXPECT_EQ(k.index, 0) << ander;
        EXPECT_FALSE(k.zoeken) << ander;
    }
}

TEST_F(PersoonTabbladenTest, CurrentFieldOpensANewValueListOnTheFocusedFieldsText)
{
    TFrmPersoonPaginas& p = Open();
    std::vector<ProefLijst*> lijsten;
    // Takes the place of the function that makes the real window and keeps each window made, so
    // the test can count them and look inside.
    m_hoofdvensterDiensten->MaakWaardenlijst = [&lijsten](TFrmPersoon& v, Stamboom&) -> StirwenForm* {
        auto* lijst = new ProefLijst;
        // The person window becomes the owner and deletes the list with itself, so the pointers in
        // lijsten hold as long as that window does. Qt::Window keeps the list a window of its own
        // in spite of the parent.
        lijst->setParent(&v, Qt::Window);
        lijsten.push_back(lijst);
        return lijst;
    };
    // The page has to be in front before its field can take the focus, and the command goes by the
    // focused field.
    p.KiesPagina("TabPersGeboorte");
    auto* plaats = Veld<QLineEdit>(p, "_BAPTPLAC2");
    ASSERT_NE(plaats, nullptr);
    plaats->setFocus();
    // The text is typed but not committed. The search text checked below must therefore come from
    // the control and not from the stored place.
    plaats->setText(QStringLiteral("Tiel"));
    auto* item = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitHuidigVeld")));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    item->trigger();
    ASSERT_EQ(lijsten.size(), 1u);
    EXPECT_EQ(lijsten[0]->m_lijst, Boom().Tekstbestand(stwf::Plaats));
    EXPECT_EQ(lijsten[0]->m_soort, 6);
    EXPECT_EQ(lijsten[0]->m_zoek, QStringLiteral("Tiel"));
    // The title is built from the word that goes with the list, behind "Onderhoud".
    EXPECT_EQ(lijsten[0]->windowTitle(), QStringLiteral("Onderhoud Plaats"));
    EXPECT_TRUE(lijsten[0]->isVisible());

    // A date field: the codes, the search box left alone; each use a window of its own.
    auto* datum = Veld<QLineEdit>(p, "_BIRRDATE");
    datum->setFocus();
    item->trigger();
    ASSERT_EQ(lijsten.size(), 2u);
    EXPECT_NE(lijsten[0], lijsten[1]);
    EXPECT_EQ(lijsten[1]->m_lijst, Boom().Tekstbestand(stwf::Code));
    EXPECT_EQ(lijsten[1]->m_soort, 0);
    EXPECT_EQ(lijsten[1]->m_zoek, QStringLiteral("<niet gezet>"));
    EXPECT_EQ(lijsten[1]->windowTitle(), QStringLiteral("Onderhoud Code"));
}

// ---- facts

TEST_F(PersoonTabbladenTest, AddingWithAllFourBoxesGivesEveryRelativeAFactOfItsOwn)
{
    Open();
    const Familie f = MaakFamilie();
    // The window has to show this person first, as the command adds to the person shown and to the
    // relatives known to the model.
    Venster().GaNaarPersoon(f.persoon, false);
    // The family must be complete in the model; otherwise a missing relative would look like a
    // fault in handing out the facts.
    ASSERT_EQ(Model().Ouders.size(), 2u);
    ASSERT_EQ(Model().Partners.size(), 1u);
    ASSERT_EQ(Model().Kinderen.size(), 2u);
    int rondes = 0;
    // Plays the user: it fills in the controls of the real dialog object and returns the button
    // pressed, so no dialog waits for input.
    m_hoofdvensterDiensten->RunFeitDialoog = [&rondes](TDlgFeit& d) {
        ++rondes;
        // Positie turns the kind of a fact into its place in the combo box; the two numbers need
        // not be the same.
        d.CmbSoort->setCurrentIndex(TDlgFeit::Positie(1));
        d.EdtReligie->setText(QStringLiteral("Smid"));
        // Together the four boxes reach parents, brothers and sisters, partner and children: 2 + 3
        // + 1 + 2 = 8 relatives besides the person.
        for (QCheckBox* box : {d.ChkOuders, d.ChkGezin, d.ChkPartner, d.ChkKinderen}) box->setChecked(true);
        return TDlgFeit::kOK;
    };
    Venster().Feittoevoegen1Click();
    EXPECT_EQ(rondes, 1);
    // A set drops duplicates, so nine numbers at the end prove nine separate facts: 1 person, 2
    // parents, 1 partner, 3 brothers and sisters and 2 children.
    std::set<std::int32_t> nummers;
    std::vector<std::uint32_t> iedereen = {f.persoon, f.vader, f.moeder, f.partner};
    iedereen.insert(iedereen.end(), f.broers.begin(), f.broers.end());
    iedereen.insert(iedereen.end(), f.kinderen.begin(), f.kinderen.end());
    for (std::uint32_t p : iedereen) {
        const std::vector<FEIT> feiten = Feiten(p);
        // Exactly one each: a child linked to both father and mother must not get the fact twice.
        ASSERT_EQ(feiten.size(), 1u) << "person " << p;
        EXPECT_EQ(feiten[0].Soort, 1);
        nummers.insert(feiten[0].Nummer);
    }
    EXPECT_EQ(nummers.size(), 9u) << "each fact has its own number";
    // An occupation is a search kind: one offer, reason 2.
    ASSERT_EQ(m_zoeken.size(), 1u);
    // The offer is for the person shown; the eight relatives who got the same fact bring no offers
    // of their own.
    EXPECT_EQ(m_zoeken[0], std::make_pair(f.persoon, std::int32_t{2}));
    EXPECT_EQ(Model().Feiten.size(), 1u) << "the person is shown again";
}

TEST_F(PersoonTabbladenTest, NextAddsAgainWithTheRememberedKindAndCancelAddsNothing)
{
    Open();
    const std::uint32_t p = Nieuw(QStringLiteral("Alleen"));
    Venster().GaNaarPersoon(p, false);
    std::vector<int> soorten;
    int ronde = 0;
    m_hoofdvensterDiensten->RunFeitDialoog = [&](TDlgFeit& d) {
        // The position is noted before the test changes it, so the second entry is what the window
        // itself had preset.
        soorten.push_back(d.CmbSoort->currentIndex());
        // The first round asks for another one and the second cancels. Without the counter each
        // round would ask for a next and the command would not end.
        if (++ronde == 1) {
            d.CmbSoort->setCurrentIndex(TDlgFeit::Positie(2));
            d.EdtReligie->setText(QStringLiteral("Doopsgezind"));
            return TDlgFeit::kVolgende;
        }
        return TDlgFeit::kAnnuleer;
    };
    Venster().Feittoevoegen1Click();
    ASSERT_EQ(soorten.size(), 2u);
    EXPECT_EQ(soorten[1], TDlgFeit::Positie(2)) << "the second round starts from the kind chosen";
    // Cancelling the second round adds nothing and does not take back the fact of the first.
    EXPECT_EQ(Feiten(p).size(), 1u);
}

TEST_F(PersoonTabbladenTest, FactsCaptionCountsFactsAndWitnessedEvents)
{
    Open();
    nsStirwenSettings::PreferencesScreen.ShowTabFact = true;
    const std::uint32_t getuige = Nieuw(QStringLiteral("Getuige"));
    const std::uint32_t a = Nieuw(QStringLiteral("A"));
    const std::uint32_t b = Nieuw(QStringLiteral("B"));
    // Each link goes from the witness to the other person. The two types differ, and both must
    // count as a witnessed event.
    for (const auto& [ander, type] : {std::pair{a, std::int16_t{15}}, std::pair{b, std::int16_t{16}}}) {
        RELATIE_IDX link(getuige);
        link.AnderePersoon = ander;
        link.Type = type;
        ASSERT_TRUE(Boom().RelatieToevoegen(link, true));
    }
    Venster().GaNaarPersoon(getuige, false);
    ASSERT_EQ(Model().Getuigenissen.size(), 2u);
    // The number of own facts stands before the colon and that of witnessed events after it.
    EXPECT_EQ(TabTekst("TabFeiten"), QStringLiteral("Feiten 0:2"));
    // Witnessed events alone do not bring the icon; it appears below once there is a fact of the
    // person's own.
    EXPECT_EQ(TabBeeld("TabFeiten"), -1);
    ASSERT_NE(FeitVan(getuige, 1), 0u);
    // The fact went straight into the tree, so the caption changes when the person is shown again.
    Venster().ToonPersoon(false, false, true);
    EXPECT_EQ(TabTekst("TabFeiten"), QStringLiteral("Feiten 1:2"));
    EXPECT_EQ(TabBeeld("TabFeiten"), 4);
    Venster().GaNaarPersoon(a, false);
    // The other end of the link does not count as a witness. Without facts and witnessed events
    // there are no numbers, but the blank behind the word stays.
    EXPECT_EQ(TabTekst("TabFeiten"), QStringLiteral("Feiten "));
}

TEST_F(PersoonTabbladenTest, DeleteAsksAndNoKeepsTheFactAlsoByTheDeleteKey)
{
    TFrmPersoonPaginas& p = Open();
    const std::uint32_t persoon = Nieuw(QStringLiteral("Feitloos"));
    ASSERT_NE(FeitVan(persoon, 1), 0u);
    Venster().GaNaarPersoon(persoon, false);
    p.KiesPagina("TabFeiten");
    TAdvStringGrid* grid = p.Grid(QStringLiteral("GrdFeit"));
    // The command works on the selected row, so the row of the fact is chosen first.
    grid->ZetRow(1);
    Venster().FeitVerwijderenClick();
    EXPECT_EQ(m_meldingen.count(QStringLiteral("Feit verwijderen?")), 1);
    EXPECT_EQ(Feiten(persoon).size(), 1u);
    QKeyEvent delete_(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key is sent to the grid itself and has to take the same road as the command, with the
    // same question; the count goes from 1 to 2.
    QApplication::sendEvent(grid, &delete_);
    EXPECT_EQ(m_meldingen.count(QStringLiteral("Feit verwijderen?")), 2);
    EXPECT_EQ(Feiten(persoon).size(), 1u);
    EXPECT_TRUE(m_zoeken.empty());
    // Until here the question was answered with no. From this line on it gets the answer that lets
    // the deletion go through, and the same key event is sent once more.
    m_antwoorden.insert(QStringLiteral("Feit verwijderen?"), QuestionAnswer{6, false});
    QApplication::sendEvent(grid, &delete_);
    EXPECT_TRUE(Feiten(persoon).empty());
    // The two refused attempts offered nothing, so this single entry belongs to the real deletion.
    ASSERT_EQ(m_zoeken.size(), 1u);
    EXPECT_EQ(m_zoeken[0].second, 3) << "an occupation deleted: data changed";
}

TEST_F(PersoonTabbladenTest, ChangingRewritesTheSelectedFactAndQueuesNoSearch)
{
    TFrmPersoonPaginas& p = Open();
    const std::uint32_t persoon = Nieuw(QStringLiteral("Wisselaar"));
    ASSERT_NE(FeitVan(persoon, 1), 0u);
    Venster().GaNaarPersoon(persoon, false);
    p.Grid(QStringLiteral("GrdFeit"))->ZetRow(1);
    m_hoofdvensterDiensten->RunFeitDialoog = [](TDlgFeit& d) {
        // The boxes are set, but a change never fans out.
        d.ChkKinderen->setChecked(true);
        d.EdtReligie->setText(QStringLiteral("Molenaar"));
        return TDlgFeit::kOK;
    };
    Venster().FeitWijzigenClick();
    const std::vector<FEIT> feiten = Feiten(persoon);
    // Still one fact: the change rewrote the selected one and did not add another beside it.
    ASSERT_EQ(feiten.size(), 1u);
    // The text was typed in the edit named EdtReligie, but for a fact of kind 1 it is stored in
    // the list Beroep, so it is looked up there.
    EXPECT_EQ(QString(Boom().Tekstbestand(stwf::Beroep)->Tekst(feiten[0].Beroep)), QStringLiteral("Molenaar"));
    EXPECT_TRUE(m_zoeken.empty());
    // Cancelled: the fact stays as it is.
    m_hoofdvensterDiensten->RunFeitDialoog = [](TDlgFeit& d) {
        d.EdtReligie->setText(QStringLiteral("Bakker"));
        return TDlgFeit::kAnnuleer;
    };
    Venster().FeitWijzigenClick();
    // The dialog did hold "Bakker" when it was cancelled, so this shows that its controls are read
    // on OK and not before.
    EXPECT_EQ(QString(Boom().Tekstbestand(stwf::Beroep)->Tekst(Feiten(persoon)[0].Beroep)), QStringLiteral("Molenaar"));
}

TEST_F(PersoonTabbladenTest, FactsPopupReadsViewInReadOnlyMode)
{
    Open();
    const std::uint32_t persoon = Nieuw(QStringLiteral("Kijker"));
    ASSERT_NE(FeitVan(persoon, 1), 0u);
    Venster().GaNaarPersoon(persoon, false);
    auto* pup = Venster().findChild<QMenu*>(QStringLiteral("PupFeit"));
    ASSERT_NE(pup, nullptr);
    const auto item = [pup](const char* naam) { return pup->findChild<QAction*>(QString::fromLatin1(naam)); };
    // Calls the handler that prepares the menu without opening it. Texts and enabled states are
    // set there, so it has to run again after each change of mode or person.
    Venster().PupFeitPopup(pup);
    EXPECT_EQ(item("FeitWijzigen")->text(), QStringLiteral("Wijzigen"));
    EXPECT_TRUE(item("FeitVerwijderen")->isEnabled());
    nsStirwen::ReadOnlyMode = true;
    Venster().PupFeitPopup(pup);
    EXPECT_EQ(item("FeitWijzigen")->text(), QStringLiteral("Bekijken"));
    // In read-only mode the item stays usable under its other text, because looking at a fact
    // changes nothing.
    EXPECT_TRUE(item("FeitWijzigen")->isEnabled());
    EXPECT_FALSE(item("FeitVerwijderen")->isEnabled());
    Venster().GaNaarPersoon(Nieuw(QStringLiteral("Leeg")), false);
    // The mode goes off before the last call, so the two items can only be off because this person
    // has no fact.
    nsStirwen::ReadOnlyMode = false;
    Venster().PupFeitPopup(pup);
    EXPECT_FALSE(item("FeitWijzigen")->isEnabled());
    EXPECT_FALSE(item("FeitVerwijderen")->isEnabled());
}

// ---- "Geboorte" and "Diversen"

TEST_F(PersoonTabbladenTest, BirthNoteFollowsShowNoteAndMarksThePage)
{
    TFrmPersoonPaginas& p = Open();
    nsStirwenSettings::PreferencesScreen.ShowTabNote = true;
    nsStirwenSettings::PreferencesScreenMain.ShowNote = false;
    Venster().GaNaarPersoon(Nieuw(QStringLiteral("Notitie")), false);
    // isVisible is false for any widget on a hidden page, so the page is brought to the front
    // first. After that the answer depends on the setting.
    p.KiesPagina("TabPersGeboorte");
    auto* memo = Veld<QWidget>(p, "_BIRTNOTE");
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(TabBeeld("TabPersGeboorte"), -1);
    nsStirwenSettings::PreferencesScreenMain.ShowNote = true;
    Model().SetTextProperty(QStringLiteral("_BIRTNOTE"), QStringLiteral("Geboren in de storm"));
    // Both the setting and the note were changed behind the window's back; showing the person
    // again brings them in.
    Venster().ToonPersoon(false, false, true);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(TabBeeld("TabPersGeboorte"), 1);
    nsStirwenSettings::PreferencesScreen.ShowTabNote = false;
    Venster().ToonPersoon(false, false, true);
    // The note is still stored and the memo setting still on. ShowTabNote on its own decides
    // whether the page is marked.
    EXPECT_EQ(TabBeeld("TabPersGeboorte"), -1);
}

TEST_F(PersoonTabbladenTest, MiscellaneousIconFollowsPrivacyPermissionAndResearchMarks)
{
    Open();
    nsStirwenSettings::PreferencesScreen.ShowTabTodo = true;
    Venster().GaNaarPersoon(Nieuw(QStringLiteral("Merk")), false);
    EXPECT_EQ(TabBeeld("TabDiversen"), -1);
    // The marks are added one by one and none is taken away, so each step shows which one wins:
    // permission (22) over research (5), and privacy (21) over both.
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_INQUBIRT"), true));
    Venster().ToonPersoon(false, false, true);
    EXPECT_EQ(TabBeeld("TabDiversen"), 5);
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_PERMCHCK"), true));
    Venster().ToonPersoon(false, false, true);
    EXPECT_EQ(TabBeeld("TabDiversen"), 22);
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_PRIV"), true));
    Venster().ToonPersoon(false, false, true);
    EXPECT_EQ(TabBeeld("TabDiversen"), 21);
    nsStirwenSettings::PreferencesScreen.ShowTabTodo = false;
    Venster().ToonPersoon(false, false, true);
    // All three marks are still set, so the icon is gone because of the setting alone.
    EXPECT_EQ(TabBeeld("TabDiversen"), -1);
}

TEST_F(PersoonTabbladenTest, ResearchLabelTurnsRedOnlyWithoutPrivacyOrPermission)
{
    TFrmPersoonPaginas& p = Open();
    nsStirwenSettings::PreferencesScreen.ShowTabTodo = true;
    Venster().GaNaarPersoon(Nieuw(QStringLiteral("Merk")), false);
    auto* label = Veld<QLabel>(p, "LblUitzoeken");
    // The normal colour depends on the style in use, so it is remembered here and compared with
    // later instead of a fixed colour.
    const QColor gewoon = label->palette().color(QPalette::WindowText);
    ASSERT_NE(gewoon, QColor(Qt::red));
    // A click toggles the box, so a second klik with the same code takes the mark off again.
    const auto klik = [this, &p](const char* code) { Veld<QCheckBox>(p, code)->click(); };
    // A research mark: red label, icon 5.
    klik("_INQUDEAT");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(TabBeeld("TabDiversen"), 5);
    // Excluded from publication as well: icon 21, the label keeps its red.
    klik("_PRIV");
    EXPECT_EQ(TabBeeld("TabDiversen"), 21);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    klik("_PRIV");
    klik("_INQUDEAT");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), gewoon);
    EXPECT_EQ(TabBeeld("TabDiversen"), -1);
    // Permission granted over a fresh research mark: 22, the label as it was.
    klik("_PERMCHCK");
    // The order matters: permission is given before the research mark, so the label does not turn
    // red. In the privacy case above it was red already when the other box was clicked, and stayed
    // so.
    klik("_INQUVAR2");
    EXPECT_EQ(TabBeeld("TabDiversen"), 22);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), gewoon);
    // Without ShowTabTodo no icon, but the label still turns red.
    nsStirwenSettings::PreferencesScreen.ShowTabTodo = false;
    // This second click takes the permission off. The mark _INQUVAR2 is still set, so the label
    // now turns red.
    klik("_PERMCHCK");
    EXPECT_EQ(TabBeeld("TabDiversen"), -1);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(PersoonTabbladenTest, PreviewShowsThePersonAsTheListsDo)
{
    TFrmPersoonPaginas& p = Open();
    // Set before the person is shown, because the preview takes its colour at that moment.
    nsStirwenSettings::PreferencesScreen.ColorStandard = 0x00112233;
    Venster().GaNaarPersoon(Nieuw(QStringLiteral("Voorbeeld")), false);
    auto* voorbeeld = Veld<QLabel>(p, "LblVoorbeeld");
    EXPECT_EQ(voorbeeld->text(), QStringLiteral("Voorbeeld"));
    EXPECT_EQ(voorbeeld->palette().color(QPalette::WindowText), TColorToQColor(0x00112233));
    EXPECT_FALSE(voorbeeld->font().bold() || voorbeeld->font().italic() || voorbeeld->font().underline());
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_PERSBOLD"), true));
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_PERSUNDE"), true));
    // One code carries two values: the number is the person's own colour and the flag tells
    // whether it is used. Both are needed for the preview to take it.
    Model().SetNumberProperty(QStringLiteral("_PERSCOLO"), 0x000000FF);
    ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_PERSCOLO"), true));
    Venster().ToonPersoon(false, false, true);
    EXPECT_TRUE(voorbeeld->font().bold());
    EXPECT_FALSE(voorbeeld->font().italic());
    EXPECT_TRUE(voorbeeld->font().underline());
    EXPECT_EQ(voorbeeld->palette().color(QPalette::WindowText), TColorToQColor(0x000000FF));
    // The colour flag off: the standard colour again.
    Model().SetFlagProperty(QStringLiteral("_PERSCOLO"), false);
    Venster().ToonPersoon(false, false, true);
    // The number was not cleared, so the return to the standard colour comes from the flag alone.
    EXPECT_EQ(voorbeeld->palette().color(QPalette::WindowText), TColorToQColor(0x00112233));
}

TEST_F(PersoonTabbladenTest, PrivacyBoxQueuesNoSearchOtherBoxesDo)
{
    TFrmPersoonPaginas& p = Open();
    const std::uint32_t persoon = Nieuw(QStringLiteral("Stil"));
    Venster().GaNaarPersoon(persoon, false);
    // The edits' offers go through the online tab, which offers while matching runs.
    const int status = nsStirwen::OnlineState;
    nsStirwen::OnlineState = 0;
    // Dropped so that the counts below concern just the two clicks.
    m_zoeken.clear();
    auto* prive = Veld<QCheckBox>(p, "_PRIV");
    prive->click();
    EXPECT_TRUE(Model().GetFlag(QStringLiteral("_PRIV"), false));
    EXPECT_TRUE(m_zoeken.empty());
    auto* uitzoeken = Veld<QCheckBox>(p, "_INQUBIRT");
    uitzoeken->click();
    // Put back before the assert, because a failing ASSERT_ leaves the test at once and the
    // changed state would go on into other tests.
    nsStirwen::OnlineState = status;
    ASSERT_EQ(m_zoeken.size(), 1u);
    EXPECT_EQ(m_zoeken[0].first, persoon);
}

// ---- kinship groups

class GroepenTest : public PersoonTabbladenTest
{
protected:
    // Adds a group and returns its number, read after adding. As with persons, the name is stored
    // as a text first and the record holds its key. Kind 2 is the one listed in the submenu; 0 and
    // 1 serve as other kinds.
    std::uint32_t Groep(const QString& naam, std::uint32_t soort)
    {
        GROEP g;
        g.SetNaam(Boom().Tekstbestand(stwf::GroepTekst)->SetText(naam, true));
        g.SetSoort(soort);
        EXPECT_TRUE(Boom().GroepToevoegen(g));
        return g.Nummer();
    }
    QMenu* Submenu() { return Venster().findChild<QMenu*>(QStringLiteral("MitToevoegenBestaandeGroep")); }
    // Gives the raw texts of the items, so a doubled "&" is still seen as two characters.
    QStringList Titels(QMenu* menu)
    {
        QStringList uit;
        for (QAction* a : menu->actions()) uit << a->text();
        return uit;
    }
    ProefGroepen* InstalleerGroepen()
    {
        // The window is made when it is first asked for and not here. Until then m_groepen is
        // null, which lets a test see that no groups window was opened.
        m_hoofdvensterDiensten->ZijvensterMakers[Zijvensters::kGroepen] = [this](TFrmPersoon& v,
                                                                                 Stamboom*) -> StirwenForm* {
            m_groepen = new ProefGroepen;
            m_groepen->setParent(&v, Qt::Window);
            return m_groepen;
        };
        return nullptr;
    }
    // Waits until the members of the shown group have been collected. The assert at the end leaves
    // this helper but not the calling test, which goes on after a failure.
    void WachtOpLeden()
    {
        // The collection ends by itself; a loaded machine may take its time.
        QElapsedTimer klok;
        klok.start();
        while (!Venster().GroepLedenKlaar() && klok.elapsed() < 60'000) {
            // The loop handles events because the collected members reach the window through them;
            // sleeping alone would wait in vain. The short pause keeps it from using a whole
            // processor for up to 60 seconds.
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Venster().GroepLedenKlaar());
    }
    QString Kop(const char* paneel)
    {
        auto* kop = Venster().findChild<QLabel*>(QString::fromLatin1(paneel) + QStringLiteral("Kop"));
        // A missing label gives a text of its own, so it cannot be taken for a caption that is
        // empty.
        return kop ? kop->text() : QStringLiteral("<geen kop>");
    }
    ProefGroepen* m_groepen = nullptr;
};

TEST_F(GroepenTest, SubmenuIsEmptyAndDisabledWithoutKinshipGroups)
{
    Open();
    // A group of another kind is present, so the empty submenu proves the choice by kind and not
    // just a tree without groups.
    Groep(QStringLiteral("Regels"), 1);
    Venster().MenuPersoonClick();
    ASSERT_NE(Submenu(), nullptr);
    EXPECT_TRUE(Submenu()->actions().isEmpty());
    EXPECT_FALSE(Submenu()->menuAction()->isEnabled());
}

TEST_F(GroepenTest, SubmenuOrdersKinshipGroupsIgnoringCaseTiesInStoredOrder)
{
    Open();
    // Added first, yet expected third. Without ignoring case "beta" would come after "Gamma",
    // since lower-case letters follow the capitals.
    const std::uint32_t b = Groep(QStringLiteral("beta & co"), 2);
    Groep(QStringLiteral("Regelgroep"), 1);
    const std::uint32_t a1 = Groep(QStringLiteral("Alfa"), 2);
    // The text store keeps one spelling of a name: two groups of one name tie.
    const std::uint32_t a2 = Groep(QStringLiteral("Alfa"), 2);
    const std::uint32_t c = Groep(QStringLiteral("Gamma"), 2);
    Venster().MenuPersoonClick();
    QMenu* menu = Submenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
    // A single "&" in a Qt menu text marks the next character as a key, so the one in the name is
    // doubled to be shown.
    EXPECT_EQ(Titels(menu), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Alfa"),
                                          QStringLiteral("beta && co"), QStringLiteral("Gamma")}));
    std::vector<int> tags;
    for (QAction* a : menu->actions()) tags.push_back(Tag(a));
    // The tag holds the number of the group. With two groups called "Alfa" the text cannot tell
    // them apart, so the numbers prove that the one added first stands first.
    EXPECT_EQ(tags, (std::vector<int>{int(a1), int(a2), int(b), int(c)}));
    // Opened again (the menu is rebuilt each time it opens): the same items once.
    const QPointer<QAction> eerste = menu->actions().front();
    Venster().MenuPersoonClick();
    Venster().MenuPersoonClick();
    // The QPointer becomes null when its object is deleted, so the old items were really destroyed
    // and not merely taken out of the menu.
    EXPECT_TRUE(eerste.isNull()) << "the old items are gone";
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(Titels(menu).front(), QStringLiteral("Alfa"));
}

TEST_F(GroepenTest, ChoosingAGroupAddsTheConditionAndShowsTheGroupsWindow)
{
    Open();
    // Has to be in place before an item is chosen, because the choice asks this maker for the
    // window.
    InstalleerGroepen();
    const std::uint32_t groep = Groep(QStringLiteral("Familie"), 2);
    const std::uint32_t persoon = Venster().Persoon()->Nummer();
    Venster().MenuPersoonClick();
    // value(0) gives null on an empty menu, which the assert catches, where front() would be
    // undefined.
    QAction* item = Submenu()->actions().value(0);
    ASSERT_NE(item, nullptr);
    // Cancelled: nothing changes.
    m_hoofdvensterDiensten->RunGroepDialoog = [](TDlgGroepSelectie&) { return mrCancel; };
    item->trigger();
    std::vector<Conditie<char16_t>> condities;
    Boom().GetCondities(groep, condities);
    EXPECT_TRUE(condities.empty());
    // After cancelling, the window was not even made.
    EXPECT_EQ(m_groepen, nullptr);
    m_hoofdvensterDiensten->RunGroepDialoog = [](TDlgGroepSelectie&) { return mrOk; };
    item->trigger();
    Boom().GetCondities(groep, condities);
    ASSERT_EQ(condities.size(), 1u);
    // Membership is checked next to the condition: the person belongs to the group as well,
    // besides being the start of the selection.
    EXPECT_TRUE(Boom().IsGroepslid(persoon, groep)) << "the kinship selection is kept";
    ASSERT_NE(m_groepen, nullptr);
    EXPECT_EQ(m_groepen->gelezen, std::vector<std::int32_t>{std::int32_t(groep)});
    EXPECT_TRUE(m_groepen->isVisible());
}

TEST_F(GroepenTest, PersonInNoGroupListsGroupZeroAndDisablesRefresh)
{
    TFrmPersoonPaginas& p = Open();
    Venster().GaNaarPersoon(Nieuw(QStringLiteral("Eenling")), false);
    p.KiesPagina("TabGroepen");
    EXPECT_EQ(TabTekst("TabGroepen"), QStringLiteral("Groepen"));
    // Group 0 stands for no group, and its members are still collected in the same way as those of
    // a real one.
    EXPECT_EQ(Venster().GetoondeGroep(), 0u);
    // The collection of group 0 ends by itself.
    WachtOpLeden();
    // Without members or groups both headings lack the count between brackets.
    EXPECT_EQ(Kop("pnlGroepPersonen"), QStringLiteral("Personen"));
    EXPECT_EQ(Kop("pnlGroep"), QStringLiteral("Groepen"));
    auto* pup = Venster().findChild<QMenu*>(QStringLiteral("PupGroep"));
    ASSERT_NE(pup, nullptr);
    Venster().PupGroepPopup(pup);
    EXPECT_FALSE(pup->findChild<QAction*>(QStringLiteral("MitGroepVerversen"))->isEnabled());
    Venster().GrdGroepDblClick();
    EXPECT_EQ(m_groepen, nullptr);
}

TEST_F(GroepenTest, MembersShowOnlyOnceTheCollectionEndedAndAnOldHandOverIsDropped)
{
    TFrmPersoonPaginas& p = Open();
    const std::uint32_t a = Nieuw(QStringLiteral("Anna"), GeslachtVrouw);
    // The name contains what looks like markup, for the check further on that it is escaped in the
    // list.
    const std::uint32_t b = Nieuw(QStringLiteral("Bert <de> Bakker"));
    const std::uint32_t een = Groep(QStringLiteral("Een"), 0);
    const std::uint32_t twee = Groep(QStringLiteral("Twee"), 0);
    for (std::uint32_t lid : {a, b}) ASSERT_TRUE(Boom().GroepKoppelingToevoegen(lid, 1, een));
    // Anna is in both groups and Bert in one, so the tab shows 2 for Anna while group Een has two
    // members.
    ASSERT_TRUE(Boom().GroepKoppelingToevoegen(a, 1, twee));
    Venster().GaNaarPersoon(a, false);
    p.KiesPagina("TabGroepen");
    EXPECT_EQ(TabTekst("TabGroepen"), QStringLiteral("Groepen 2"));
    EXPECT_EQ(Kop("pnlGroep"), QStringLiteral("Groepen (2)"));
    TAdvStringGrid* leden = p.Grid(QStringLiteral("GrdGroepPersonen"));
    Venster().GroepPersonenTonen(een);
    QString tekst;
    Venster().GrdGroepPersonenGetDisplText(0, 0, tekst);
    // The collection has been started but no events have been handled since, so the list must
    // still hide its rows and the heading must say that it is being made.
    EXPECT_TRUE(tekst.isEmpty()) << "no text while the members are collected";
    EXPECT_EQ(Kop("pnlGroepPersonen"), QStringLiteral("Personen (lijst samenstellen...)"));
    EXPECT_EQ(leden->RowCount(), 2);
    // A hand-over of an earlier collection is dropped.
    Venster().GroepPersonenKlaar(0, {b});
    // The hand-over with number 0 belongs to no running collection. Had it been taken, the list
    // would count as ready with Bert alone; the heading with 2 below comes from the real one.
    EXPECT_FALSE(Venster().GroepLedenKlaar());
    WachtOpLeden();
    EXPECT_EQ(Kop("pnlGroepPersonen"), QStringLiteral("Personen (2)"));
    EXPECT_EQ(leden->RowCount(), 2);
    QStringList teksten;
    for (int rij = 0; rij < 2; ++rij) {
        Venster().GrdGroepPersonenGetDisplText(0, rij, tekst);
        teksten << tekst;
    }
    // The rows are joined before searching, so the test does not depend on which of the two
    // members comes first.
    EXPECT_TRUE(teksten.join(QString()).contains(QStringLiteral("&lt;de&gt;"))) << teksten.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(teksten.join(QString()).contains(QStringLiteral("<de>")));
    Venster().GrdGroepPersonenGetDisplText(1, 0, tekst);
    EXPECT_TRUE(tekst.isEmpty()) << "only column 0 has text";
    // A double click on a member shows it, with the shown person in the history.
    const std::uint32_t tweede = Model().GroepPersonen()[1];
    leden->ZetRow(1);
    // Goes by the selected row: row 1 is entry 1 of the member list, as the rows count from 0.
    Venster().GrdGroepPersonenDblClick();
    EXPECT_EQ(Venster().Persoon()->Nummer(), tweede);
    // A letter key does nothing; Down shows the member of the new row.
    Venster().GaNaarPersoon(a, false);
    Venster().GroepPersonenTonen(een);
    // Asking for the group again starts a new collection, so the rows have to be waited for before
    // one is chosen.
    WachtOpLeden();
    leden->ZetRow(1);
    Venster().GroepPersoonToets('A');
    EXPECT_EQ(Venster().Persoon()->Nummer(), a);
    // The handler gets the key and not the move. The test has put the grid on row 1 itself, and
    // Down then shows the member of that row.
    Venster().GroepPersoonToets(VK_DOWN);
    EXPECT_EQ(Venster().Persoon()->Nummer(), tweede);
}

} // namespace
