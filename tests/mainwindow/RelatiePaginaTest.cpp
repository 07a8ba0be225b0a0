// The relation page and the relation form: what a form change does with the
// relation's witnesses and data (questions, removal, conversion between
// marriage and partnership witnesses, one step when the write fails), the page
// hidden for "Geen relatie" and coming back by itself, the sub-pages and their
// captions per form, the remembered sub-page across a settings round trip and
// the page's layout for the font size.

#include "PersoonPaginasFixture.h"

#include "personmodel/RelatiePaar.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "ui/persoon/RelatiePagina.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QTabWidget>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The tests change the form of a relation in the main window and compare the model, the stored
// record, the witness entries and the messages. ToonGetrouwdeMan chooses the couple and sets the
// code and first person the other helpers build on, so it runs before them. ZetVorm prepares a
// form through the model, while Klik goes through the menu item and can raise a question, which
// m_antwoorden answers by its text. The layout tables need no window: they check computed places,
// and one window test holds the real widgets against the same computation.
const QString kGetuigenVraag = QStringLiteral(
    "Door het wijzigen van de relatievorm worden de getuigen verwijderd. De relatievorm toch wijzigen?");
// Both questions are keys in m_antwoorden and are compared whole with m_meldingen, so they have to
// match the program's text to the letter, the line break included.
const QString kGeenRelatieVraag = QStringLiteral(
    "Door het wijzigen van de relatievorm in 'Geen relatie' worden de gegevens van de huidige "
    "relatievorm verwijderd. Data, plaatsen, bronnen, scheiding en getuigen vervallen; de notitie "
    "blijft bewaard.\nWilt u doorgaan?");

// Keeps the two groups of global settings the tests change, and the relation they work on.
// Getuigen, Aantal and Opgeslagen read m_code and m_persoon1, which stay 0 until ToonGetrouwdeMan
// has run.
class RelatiePaginaTest : public PersoonPaginasTest
{
protected:
    void SetUp() override
    {
        PersoonPaginasTest::SetUp();
        m_scherm = nsStirwenSettings::PreferencesScreenMain;
        m_programma = Nsprogrammasettings::ProgramSettings;
        // Off, so that a form change does not pick the page by itself; the test of this setting
        // turns it on. The copy above is taken first, so TearDown brings back the value from
        // before the test.
        nsStirwenSettings::PreferencesScreenMain.AutomaticTab = false;
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreenMain = m_scherm;
        Nsprogrammasettings::ProgramSettings = m_programma;
        PersoonPaginasTest::TearDown();
    }

    Stamboom& Boom() { return *Venster().Boom(); }
    QString Pagina() const { return m_venster->PageMain->currentWidget()->objectName(); }
    // Gives null when the control found under this name is no widget, so the names in the tests
    // have to be those of widgets and not of actions.
    QWidget* Widget(TFrmPersoonPaginas& p, const char* naam)
    {
        return qobject_cast<QWidget*>(p.Control(QString::fromLatin1(naam)));
    }
    void KiesPagina(TFrmPersoonPaginas& p, const char* naam)
    {
        m_venster->PageMain->setCurrentWidget(Widget(p, naam));
    }
    // Asks the tab and not the page: a page behind another tab is not visible as a widget, yet its
    // tab shows.
    bool RelatiePaginaZichtbaar(TFrmPersoonPaginas& p)
    {
        return m_venster->PageMain->isTabVisible(m_venster->PageMain->indexOf(Widget(p, "TabPersHuwelijk")));
    }
    // A missing item ends this helper but not the calling test, which goes on with its own checks.
    // The trigger runs the command before it returns, so the result can be checked directly after
    // the call.
    void Klik(TFrmPersoonPaginas& p, const char* item)
    {
        auto* a = qobject_cast<QAction*>(p.Control(QString::fromLatin1(item)));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    // Shows a man with one partner whose relation is a marriage; its code and
    // first person (the man) are kept.
    std::uint32_t ToonGetrouwdeMan(std::uint32_t behalve = 0)
    {
        // The filter wants exactly one partner, so that the current relation is the one meant.
        // With behalve given, both that person and whoever has that person as partner are passed
        // over. The tests take a result of 0 as "nobody found".
        const std::uint32_t man = ToonEerste([behalve](PersonComplete& m) {
            return m.Partners.size() == 1 && m.Werk.Persoon.Geslacht == GeslachtMan &&
                   m.Nummer() != behalve && m.Partners.front().Relatie.AnderePersoon != behalve &&
                   m.CurrentRelation().Relatievorm == RelatievormHuwelijk;
        });
        // Read from the model, which now stands on the person just found. Both values stay as they
        // are when a test moves on to another person.
        m_code = Model().CurrentPartner().Relatie.RelatieCode;
        m_persoon1 = std::uint32_t(Model().CurrentRelation().Persoon1);
        return man;
    }

    // Sets the form of the shown relation directly through the model.
    void ZetVorm(const char* code)
    {
        // No menu item is involved, so no question comes up. The redisplay after it makes the
        // page, its captions and its sub-pages follow the new form.
        ASSERT_TRUE(Model().SetFlagProperty(QString::fromLatin1(code), true)) << code;
        Venster().ToonPersoon(false, false, true);
    }

    // Links n witnesses of kind soort to the shown relation: persons that are
    // neither of the couple.
    void Getuigen(int n, std::int16_t soort)
    {
        // The first person of the relation can be the shown person or the partner, so all three
        // numbers are passed over. With a couple 1 and 2 and n = 3, the witnesses become persons
        // 3, 4 and 5. The tree must hold at least n persons besides the couple.
        const std::uint32_t partner = Model().CurrentPartner().Relatie.AnderePersoon;
        for (std::uint32_t nummer = 1; n > 0; ++nummer) {
            if (nummer == m_persoon1 || nummer == partner || nummer == Model().Nummer()) continue;
            // The entry belongs to the first person and points to the witness; the relation code
            // ties it to this one relation. The mirror at the witness is not written here, but
            // Aantal counts on it.
            RELATIE_IDX e(m_persoon1);
            e.AnderePersoon = nummer;
            e.RelatieCode = m_code;
            e.Type = soort;
            ASSERT_TRUE(Boom().RelatieToevoegen(e, false));
            --n;
        }
        // Once after the loop: the model shows the new witnesses when the person has been read
        // again.
        Venster().ToonPersoon(false, false, true);
    }

    // The witness entries of the relation of a kind, and their mirrors.
    std::size_t Aantal(std::int16_t soort)
    {
        // Looks the witnesses up under m_persoon1, then searches each witness's own entries for
        // the one of the mirrored kind with the same code that points back. Three witnesses must
        // give three mirrors; a removal or conversion that handles one side alone makes the two
        // numbers differ. The result is the number of entries at the first person.
        PERSOON_RELATIE lijst;
        Boom().GetRelatiesMetCode(m_persoon1, soort, m_code, lijst);
        std::size_t spiegels = 0;
        for (const PEREL& g : lijst)
            for (const RELATIE_IDX& e : Boom().RelatiesVan(g.Relatie.AnderePersoon))
                if (e.Type == SpiegelType(soort) && e.RelatieCode == m_code && e.AnderePersoon == m_persoon1)
                    ++spiegels;
        EXPECT_EQ(spiegels, lijst.size()) << "every witness entry has its mirror";
        return lijst.size();
    }

    // The relation-event record as the tree holds it.
    HUWELIJK Opgeslagen()
    {
        // The code selects the record. Reading it from the tree and not from the model shows
        // whether a change was really written, which the model's own copy could not prove.
        HUWELIJK h{static_cast<std::int32_t>(m_code)};
        Boom().LeesHuwelijkRecord(h);
        return h;
    }

    // Whole copies of the settings, so a test may change whichever fields it likes in these two
    // groups.
    nsStirwenSettings::TPreferencesScreenMain m_scherm;
    Nsprogrammasettings::TProgramSettings m_programma;
    std::uint32_t m_code = 0;
    // The person under whom the witness entries stand. A test that changes the stored order of the
    // pair has to set this along with it, or Getuigen and Aantal look under the wrong person.
    std::uint32_t m_persoon1 = 0;
};

// ---- form changes

struct VormGeval
{
    // Becomes part of the test's name, so it holds letters and digits and differs from row to row.
    const char* naam;
    const char* van;      // the form set first ("_MARR" or "_REGI")
    const char* item;     // the item clicked
    // Has a meaning when vraag is set; the rows without a question give 0.
    int antwoord;         // 6 Ja, 7 Nee
    const QString* vraag; // the question asked, none
    // The number stored in the record. By the rows below 0 is marriage, 1 partnership, 2 living
    // together, 3 another relation, 4 no relation and 5 an unknown form.
    int naVorm;
    std::size_t zeven;  // witnesses of kind 7 afterwards (with mirrors)
    std::size_t achten; // of kind 8
};

// Adds the table row to the fixture, so the rows share its helpers and the restoring of the
// settings.
class RelatievormTabel : public RelatiePaginaTest, public ::testing::WithParamInterface<VormGeval>
{
};

// Each row starts with three witnesses of the kind that fits the first form, clicks one item and
// checks the question, the form and both kinds of witnesses. After "Nee" the numbers must be those
// from before the click.
TEST_P(RelatievormTabel, WitnessesAreAskedForRemovedOrConvertedAsTheNewFormNeeds)
{
    const VormGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    // Compares the texts; two char pointers with the same text need not be equal. A marriage needs
    // no preparation, as the man was chosen for having one.
    const bool partnerschap = QLatin1String(g.van) == QLatin1String("_REGI");
    if (partnerschap) ZetVorm("_REGI");
    Getuigen(3, partnerschap ? RelatieGetuigeRegistratie : RelatieGetuigeHuwelijk);
    ASSERT_EQ(Model().CurrentRelationWitnesses().size(), 3u);
    // Cleared after the preparation, so the list compared below holds what the click caused.
    m_meldingen.clear();
    if (g.vraag) m_antwoorden.insert(*g.vraag, QuestionAnswer{g.antwoord, false});

    Klik(p, g.item);

    // The whole list is compared: a second question or an error message fails the row just as a
    // missing question does.
    EXPECT_EQ(m_meldingen, g.vraag ? QStringList{*g.vraag} : QStringList{});
    EXPECT_EQ(Model().CurrentRelation().Relatievorm, g.naVorm);
    // Both kinds are counted in each row. A conversion turns 3 and 0 into 0 and 3, a removal into
    // 0 and 0, and witnesses left behind under the old kind would show up here.
    EXPECT_EQ(Aantal(RelatieGetuigeHuwelijk), g.zeven);
    EXPECT_EQ(Aantal(RelatieGetuigeRegistratie), g.achten);
    // The stored record agrees with what the window shows.
    const HUWELIJK opgeslagen = Opgeslagen();
    EXPECT_EQ(opgeslagen.Relatievorm, g.naVorm);
    // The one row that ends here is the "Ja" to no relation. Besides the stored date and place,
    // the date box on the page has to be empty, or it would still show what was wiped.
    if (g.naVorm == RelatievormGeen) {
        EXPECT_EQ(opgeslagen.RelatieDatum, 0u);
        EXPECT_EQ(opgeslagen.RelatiePlaats, 0u);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(p.Control(QStringLiteral("_RELASTAR")))->text().isEmpty());
    }
}

// The first row traced: three marriage witnesses, "_TOGE2" clicked, the question answered with 6,
// and then form 2 with no witnesses of either kind. With answer 7 the form stays 0 and the three
// remain. Between marriage and partnership vraag is null: the witnesses change kind and nothing is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Vormen, RelatievormTabel,
    ::testing::Values(
        VormGeval{"MarriageToLivingTogetherYesRemoves", "_MARR", "_TOGE2", 6, &kGetuigenVraag, 2, 0, 0},
        VormGeval{"MarriageToLivingTogetherNoKeepsAll", "_MARR", "_TOGE2", 7, &kGetuigenVraag, 0, 3, 0},
        VormGeval{"MarriageToUnknownFormFromThePartnerPopup", "_MARR", "_UNRE", 6, &kGetuigenVraag, 5, 0, 0},
        VormGeval{"MarriageToPartnershipConverts", "_MARR", "_REGI2", 0, nullptr, 1, 0, 3},
        VormGeval{"PartnershipToMarriageConvertsBack", "_REGI", "_MARR2", 0, nullptr, 0, 3, 0},
        VormGeval{"PartnershipToRelationYesRemoves", "_REGI", "_OTHE", 6, &kGetuigenVraag, 3, 0, 0},
        VormGeval{"MarriageToNoRelationYesWipes", "_MARR", "_NORE2", 6, &kGeenRelatieVraag, 4, 0, 0},
        VormGeval{"MarriageToNoRelationNoKeepsAll", "_MARR", "_NORE2", 7, &kGeenRelatieVraag, 0, 3, 0}),
    [](const auto& info) { return std::string(info.param.naam); });

TEST_F(RelatiePaginaTest, ForNoRelationOrBetweenFormsWithoutWitnessesNothingIsAsked)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    // Living together has no witnesses to lose, so the step to another relation has nothing to ask
    // about.
    ZetVorm("_TOGE");
    m_meldingen.clear();
    Klik(p, "_OTHE2");
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
    EXPECT_EQ(Model().CurrentRelation().Relatievorm, RelatievormOverig);

    // A relation without a date, place, source or note: "Geen relatie" asks nothing.
    HUWELIJK leeg = Model().CurrentRelation();
    // These four fields are cleared in a copy of the current record, which is then written back
    // whole; the code in it keeps pointing to the same relation.
    leeg.RelatieDatum = leeg.RelatiePlaats = leeg.RelatieBron = 0;
    leeg.Notitie = 0;
    ASSERT_TRUE(Boom().HuwelijkWijzigen(leeg));
    Venster().ToonPersoon(false, false, true);
    // Guards the test itself: with data left in the relation, silence after the click would mean
    // something else.
    ASSERT_FALSE(Model().CurrentRelationHasData());
    Klik(p, "_NORE2");
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
    EXPECT_EQ(Model().CurrentRelation().Relatievorm, RelatievormGeen);
}

// A form change redisplays the person with online-search reason 1: the person
// is offered for a new search with that reason.
TEST_F(RelatiePaginaTest, AFormChangeOffersThePersonWithReasonOne)
{
    std::vector<std::pair<std::uint32_t, std::int32_t>> gemarkeerd;
    // A copy of the services in use, so that the marking is replaced and the rest keeps working.
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.MarkeerVoorZoeken = [&gemarkeerd](Stamboom&, std::uint32_t persoon, std::int32_t reden, bool) {
        gemarkeerd.emplace_back(persoon, reden);
    };
    const StamboomDiensten vorige = ZetStamboomDiensten(d);
    // Taken before the window opens, because opening sets the state anew.
    const std::int32_t staat = nsStirwen::OnlineState;
    TFrmPersoonPaginas& p = Open(60);
    nsStirwen::OnlineState = 0; // matching on; the opening reads the state from the settings
    const std::uint32_t man = ToonGetrouwdeMan();
    ASSERT_NE(man, 0u);
    // Showing the man can offer him as well; those entries must not pass for the result of the
    // form change.
    gemarkeerd.clear();
    Klik(p, "_TOGE2");
    EXPECT_EQ(Model().CurrentRelation().Relatievorm, RelatievormSamenleven);
    // Other persons or reasons may be in the list too; what counts is that the pair of this man
    // and reason 1 is among them.
    EXPECT_NE(std::find(gemarkeerd.begin(), gemarkeerd.end(), std::make_pair(man, std::int32_t(1))),
              gemarkeerd.end())
        << [&] {
               // Built when the check fails: the state and then each offer as person/reason, such
               // as "state 0: 12/1".
               std::string uit = "state " + std::to_string(nsStirwen::OnlineState) + ":";
               for (const auto& [persoon, reden] : gemarkeerd)
                   uit += " " + std::to_string(persoon) + "/" + std::to_string(reden);
               return uit;
           }();
    nsStirwen::OnlineState = staat;
    // The hook holds a reference to gemarkeerd, so the earlier services are put back while that
    // list still exists.
    ZetStamboomDiensten(vorige);
}

// "Geen relatie" on a relation that holds only a note: nothing goes, so nothing
// is asked; the note stays stored and on the page.
TEST_F(RelatiePaginaTest, NoRelationWithOnlyANoteAsksNothingAndKeepsTheNote)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    HUWELIJK alleenNotitie = Model().CurrentRelation();
    alleenNotitie.RelatieDatum = alleenNotitie.RelatiePlaats = alleenNotitie.RelatieBron = 0;
    alleenNotitie.OndertrouwDatum = alleenNotitie.KerkDatum = alleenNotitie.ScheidingDatum = 0;
    // Clears the three lowest bits and leaves the others: 15 becomes 8. The cast brings the result
    // back to the 16 bits of the field.
    alleenNotitie.Vlaggen = std::uint16_t(alleenNotitie.Vlaggen & ~7u);
    ASSERT_TRUE(Boom().HuwelijkWijzigen(alleenNotitie));
    Venster().ToonPersoon(false, false, true);
    // The call gives back the text as the model now has it; an equal text means the note was taken
    // over unchanged.
    ASSERT_TRUE(Model().SetTextProperty(QStringLiteral("_RELANOTE"), QStringLiteral("Alleen een notitie")) ==
                QStringLiteral("Alleen een notitie"));
    Venster().ToonPersoon(false, false, true);
    // The pair of conditions this test is about: the relation does have data, namely the note, but
    // changing to no relation would lose none of it. Asking on the first condition alone would put
    // a needless question.
    ASSERT_TRUE(Model().CurrentRelationHasData());
    ASSERT_FALSE(RelatieVerliestGegevens(Model()));
    m_meldingen.clear();
    Klik(p, "_NORE2");
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
    EXPECT_EQ(Model().CurrentRelation().Relatievorm, RelatievormGeen);
    // Not 0 means that the record still refers to a note; the page is checked separately, as it
    // could show an old text.
    EXPECT_NE(Opgeslagen().Notitie, 0u);
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(p.Control(QStringLiteral("_RELANOTE")))->toPlainText(),
              QStringLiteral("Alleen een notitie"));
}

// Choosing the marriage form orders the pair; the witnesses kept under the
// first person stay in view: a pair of one sex keeps its order, and a man and
// a woman stored with the woman first take their witnesses along when the man
// becomes the first.
class PaarVolgorde : public RelatiePaginaTest, public ::testing::WithParamInterface<bool>
{
};

// Stores the partner first, hangs two witnesses under the partner and then chooses marriage. The
// witnesses are found through the first person, so a change of order that left them where they
// were would make them vanish from view.
TEST_P(PaarVolgorde, TheMarriageFormKeepsTheRelationWitnessesInView)
{
    const bool gelijk = GetParam();
    TFrmPersoonPaginas& p = Open(60);
    const std::uint32_t man = ToonGetrouwdeMan();
    ASSERT_NE(man, 0u);
    const std::uint32_t partner = Model().CurrentPartner().Relatie.AnderePersoon;
    if (gelijk) {
        // The write takes the old and the new record, so the original is kept beside the changed
        // copy. Making the partner a man gives a pair of one sex without needing such a pair in
        // the tree.
        const PERSOON_REC oud = Boom().GeefPersoon(partner);
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.Geslacht = GeslachtMan;
        ASSERT_TRUE(Boom().PersoonSchrijven(oud, nieuw, false));
    }
    // The pair is stored with the partner first; the witnesses under him.
    HUWELIJK h = Opgeslagen();
    h.Persoon1 = std::int32_t(partner);
    h.Persoon2 = std::int32_t(man);
    ASSERT_TRUE(Boom().HuwelijkWijzigen(h));
    // Reads the man again after the direct writes, so the model knows the turned order before the
    // witnesses are added.
    Venster().GaNaarPersoon(man, false);
    // Getuigen hangs the entries under this person, who is now the partner.
    m_persoon1 = partner;
    Getuigen(2, RelatieGetuigeHuwelijk);
    ASSERT_EQ(Model().CurrentRelationWitnesses().size(), 2u);
    m_meldingen.clear();
    // The relation is a marriage already, so the way through partnership makes the second click a
    // real change of form. The witnesses are converted there and back as well, both times without
    // a question.
    Klik(p, "_REGI2");
    Klik(p, "_MARR2");
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
    const HUWELIJK na = Opgeslagen();
    EXPECT_EQ(na.Relatievorm, RelatievormHuwelijk);
    // With man 12 and partner 15 the pair is stored as 15, 12. Two men keep 15 first; for a man
    // and a woman 12 comes first.
    EXPECT_EQ(std::uint32_t(na.Persoon1), gelijk ? partner : man);
    EXPECT_EQ(Model().CurrentRelationWitnesses().size(), 2u);
    // Follows the order as stored now, so that Aantal looks where the entries should have gone and
    // checks their mirrors against the new first person.
    m_persoon1 = std::uint32_t(na.Persoon1);
    EXPECT_EQ(Aantal(RelatieGetuigeHuwelijk), 2u);
    // Shown from the partner's side the same witnesses stand.
    Venster().GaNaarPersoon(partner, false);
    EXPECT_EQ(Model().CurrentRelationWitnesses().size(), 2u);
}

// False gives the man and the woman, true the two men.
INSTANTIATE_TEST_SUITE_P(Paren, PaarVolgorde, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "TwoMen" : "ManAndWoman"); });

// One way in which the witnesses are touched before the write of the form fails.
struct FoutGeval
{
    const char* naam;
    const char* item;
    std::int16_t voor; // the witnesses' kind before
};

class MisluktSchrijven : public RelatiePaginaTest, public ::testing::WithParamInterface<FoutGeval>
{
};

// The relation record cannot be written, so the change has to end where it began: two marriage
// witnesses with their mirrors, none of the other kind, and the old record. The model is checked
// apart from the store, as the window must not show the form that was refused.
TEST_P(MisluktSchrijven, AFailedWriteOfTheFormPutsTheWitnessesBackAndSaysSo)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    Getuigen(2, RelatieGetuigeHuwelijk);
    // Both answers stand ready for all rows, though the conversion asks nothing. With "Ja" each
    // row gets past its question and on to the write.
    m_antwoorden.insert(kGetuigenVraag, QuestionAnswer{6, false});
    m_antwoorden.insert(kGeenRelatieVraag, QuestionAnswer{6, false});
    m_meldingen.clear();
    // The fault is set on the relation records alone; the witness entries are kept apart from
    // these and can still be written.
    Boom().Huwelijken.ZetTestFaults(MemberFaults::Writes(0));
    Klik(p, GetParam().item);
    // Lifted before the checks, so that these work on a store that behaves normally.
    Boom().Huwelijken.ZetTestFaults({});

    // Looks for the message among the others, because two of the three rows have a question in the
    // list as well.
    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("De relatievorm is niet gewijzigd.")))
        << m_meldingen.join(u'|').toStdString();
    EXPECT_EQ(Aantal(RelatieGetuigeHuwelijk), 2u);
    EXPECT_EQ(Aantal(RelatieGetuigeRegistratie), 0u);
    const HUWELIJK opgeslagen = Opgeslagen();
    EXPECT_EQ(opgeslagen.Relatievorm, RelatievormHuwelijk);
    // The date must have survived too: in the "Wiped" row the change would have cleared it
    // together with the form.
    EXPECT_NE(opgeslagen.RelatieDatum, 0u);
    EXPECT_EQ(Model().CurrentRelation().Relatievorm, RelatievormHuwelijk);
    EXPECT_EQ(Model().CurrentRelationWitnesses().size(), 2u);
}

// The three rows convert the witnesses, remove them, and remove them together with the data of the
// relation.
INSTANTIATE_TEST_SUITE_P(Fouten, MisluktSchrijven,
                         ::testing::Values(FoutGeval{"Converted", "_REGI2", RelatieGetuigeHuwelijk},
                                           FoutGeval{"Removed", "_TOGE2", RelatieGetuigeHuwelijk},
                                           FoutGeval{"Wiped", "_NORE2", RelatieGetuigeHuwelijk}),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(RelatiePaginaTest, AutomaticTabShowsTheRelationPageAfterAFormChange)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    // Turned on after the man is shown, so the page changes seen below come from the clicks.
    // TearDown puts the setting back.
    nsStirwenSettings::PreferencesScreenMain.AutomaticTab = true;
    // Starts on another page, or the jump to the relation page could not be told from staying
    // there.
    KiesPagina(p, "TabPersGeboorte");
    Klik(p, "_TOGE2");
    EXPECT_EQ(Pagina(), QStringLiteral("TabPersHuwelijk"));
    m_antwoorden.insert(kGeenRelatieVraag, QuestionAnswer{6, false});
    Klik(p, "_NORE2");
    // The relation page is hidden for this form, so the window cannot stay on it and falls back to
    // the person page.
    EXPECT_EQ(Pagina(), QStringLiteral("TabPersoon"));
    EXPECT_FALSE(RelatiePaginaZichtbaar(p));
}

// ---- the page shown or hidden

TEST_F(RelatiePaginaTest, HiddenForNoRelationAndBackByItselfUnlessTheUserChangedPages)
{
    TFrmPersoonPaginas& p = Open(60);
    const std::uint32_t getrouwd = ToonGetrouwdeMan();
    ASSERT_NE(getrouwd, 0u);
    const std::uint32_t partner = Model().CurrentPartner().Relatie.AnderePersoon;
    // A second person with one partner, outside the first couple, so that changing this relation
    // leaves the first one a marriage.
    const std::uint32_t zonder = ToonEerste([getrouwd, partner](PersonComplete& m) {
        return m.Partners.size() == 1 && m.Nummer() != getrouwd && m.Nummer() != partner &&
               m.Partners.front().Relatie.AnderePersoon != getrouwd;
    });
    ASSERT_NE(zonder, 0u);
    // Works on the person shown last, which is the second one.
    ZetVorm("_NORE");

    // Both rounds go from the married man to the person without a relation and back. In the first
    // round nobody touches the tabs in between and the relation page returns; in the second the
    // birth page is chosen on the way and has to stay, although the relation page can be seen
    // again.
    for (const bool wisselen : {false, true}) {
        SCOPED_TRACE(wisselen ? "the user changed pages" : "no page change");
        Venster().GaNaarPersoon(getrouwd, true);
        ASSERT_TRUE(RelatiePaginaZichtbaar(p));
        // Chosen anew in each round, so the second does not depend on the page where the first
        // ended.
        KiesPagina(p, "TabPersHuwelijk");
        Venster().GaNaarPersoon(zonder, true);
        EXPECT_FALSE(RelatiePaginaZichtbaar(p));
        EXPECT_EQ(Pagina(), QStringLiteral("TabPersoon"));
        if (wisselen) KiesPagina(p, "TabPersGeboorte");
        Venster().GaNaarPersoon(getrouwd, true);
        EXPECT_TRUE(RelatiePaginaZichtbaar(p));
        EXPECT_EQ(Pagina(), wisselen ? QStringLiteral("TabPersGeboorte") : QStringLiteral("TabPersHuwelijk"));
    }
}

// ---- sub-pages and captions

struct PaginaGeval
{
    // The form to set; without its underscore it is the name of the test, "_MARR" giving "MARR".
    const char* code;
    // Expected twice: as the caption of the main tab and as the title on the page.
    const char* titel;
    bool ondertrouw;
    // Compared when the sub-page shows; rows that hide it leave the caption empty. The same goes
    // for kerkTitel.
    const char* ondertrouwTitel;
    bool kerk;
    const char* kerkTitel;
    // Whether the panel with the divorce kinds shows. The sub-page it stands on is there for each
    // form in the table, so this is about the panel and not the tab.
    bool beeindiging;
    bool getuigen;
};

// Sub-pages are tested per form with the same couple and helpers as the form changes.
class SubPaginaTabel : public RelatiePaginaTest, public ::testing::WithParamInterface<PaginaGeval>
{
};

// Sets one form through the model and checks what the page makes of it: the title in two places,
// which sub-pages show and under which caption, and the two panels that depend on the form.
TEST_P(SubPaginaTabel, EachFormShowsItsSubPagesWithTheirCaptions)
{
    const PaginaGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    ZetVorm(g.code);
    auto* boek = qobject_cast<QTabWidget*>(p.Control(QStringLiteral("PageHuwelijk")));
    ASSERT_NE(boek, nullptr);
    // The indices are asked from the book by page, so the checks do not lean on the order of the
    // tabs.
    const int ondertrouw = boek->indexOf(Widget(p, "TabTHHOndertrouw"));
    const int kerk = boek->indexOf(Widget(p, "TabTHHKHuwelijk"));
    const int einde = boek->indexOf(Widget(p, "TabTHHOntbintenis"));
    QTabWidget* main = Venster().PageMain;
    EXPECT_EQ(main->tabText(main->indexOf(Widget(p, "TabPersHuwelijk"))), QString::fromUtf8(g.titel));
    EXPECT_EQ(qobject_cast<QLabel*>(p.Control(QStringLiteral("lblHuwelijk")))->text(),
              QString::fromUtf8(g.titel));
    // The whole name shows, the picture right of it.
    QWidget* titel = Widget(p, "lblHuwelijk");
    EXPECT_GE(titel->width(), titel->sizeHint().width());
    EXPECT_EQ(Widget(p, "imgHuwelijk")->x(), titel->x() + titel->width());
    EXPECT_EQ(boek->isTabVisible(ondertrouw), g.ondertrouw);
    if (g.ondertrouw) {
        EXPECT_EQ(boek->tabText(ondertrouw), QString::fromUtf8(g.ondertrouwTitel));
    }
    EXPECT_EQ(boek->isTabVisible(kerk), g.kerk);
    if (g.kerk) {
        EXPECT_EQ(boek->tabText(kerk), QString::fromUtf8(g.kerkTitel));
    }
    EXPECT_TRUE(boek->isTabVisible(einde));
    EXPECT_EQ(boek->tabText(einde), QStringLiteral("Beëindiging"));
    // Uses isHidden, as isVisible is also false for a panel that merely stands on a sub-page
    // behind another tab.
    EXPECT_EQ(!Widget(p, "pnlBeeindiging")->isHidden(), g.beeindiging);
    EXPECT_EQ(!Widget(p, "pnlHuwelijkGetuigen")->isHidden(), g.getuigen);
    // A form can hide the sub-page that was open before; the book must then have moved to another
    // one.
    EXPECT_TRUE(boek->isTabVisible(boek->currentIndex())) << "the active sub-page is one that shows";
}

INSTANTIATE_TEST_SUITE_P(
    Vormen, SubPaginaTabel,
    ::testing::Values(
        PaginaGeval{"_MARR", "Huwelijk", true, "Ondertrouw", true, "Kerkelijk huwelijk", true, true},
        PaginaGeval{"_REGI", "Geregistreerd partnerschap", true, "Aangifte", false, "", false, true},
        PaginaGeval{"_TOGE", "Samenleven", false, "", true, "Contract", false, false},
        PaginaGeval{"_OTHE", "Relatie", false, "", false, "", false, false},
        PaginaGeval{"_UNRE", "Onbekende relatievorm", false, "", false, "", false, false}),
    [](const auto& info) { return std::string(info.param.code).substr(1); });

// The sub-page is remembered per form: marriage gets 1, partnership 2 and living together 2. Each
// value is set while its form is shown, and the next change of form must not carry it over to the
// other form.
TEST_F(RelatiePaginaTest, EachFormReopensItsSubPageAlsoAfterTheSettingsAreReadAgain)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    auto* boek = qobject_cast<QTabWidget*>(p.Control(QStringLiteral("PageHuwelijk")));
    boek->setCurrentIndex(1); // "Kerkelijk huwelijk"
    ZetVorm("_REGI");
    EXPECT_EQ(boek->currentIndex(), 0) << "a partnership has never been opened on another sub-page";
    boek->setCurrentIndex(2); // "Beëindiging"
    ZetVorm("_TOGE");
    boek->setCurrentIndex(2);

    Nsprogrammasettings::WriteProgramSettings();
    // Wipes the values in memory between writing and reading, so the numbers checked below can
    // have come from nowhere but the stored settings.
    Nsprogrammasettings::ProgramSettings.MainScreen = Nsprogrammasettings::TMainScreen{};
    Nsprogrammasettings::ReadProgramSettings();
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabMarriage, 1);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabRegistration, 2);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabLivingTogether, 2);
    // Beyond the numbers in the settings, the book itself has to open on them when the form comes
    // back.
    ZetVorm("_MARR");
    EXPECT_EQ(boek->currentIndex(), 1);
    ZetVorm("_REGI");
    EXPECT_EQ(boek->currentIndex(), 2);

    // A stored sub-page outside 0 to 2 opens the first one.
    Nsprogrammasettings::ProgramSettings.MainScreen.TabMarriage = 7;
    // The form before this was partnership, so the change to marriage looks up the stored 7 and
    // has to reject it.
    ZetVorm("_MARR");
    EXPECT_EQ(boek->currentIndex(), 0);
}

// ---- layout

// The place of a control in the layout; none when the layout has no such control.
std::optional<RelatiePagina::Plek> PlekVan(const RelatiePagina::Indeling& indeling, const char* naam)
{
    // Compares the texts of the names and returns a copy of the place, so its numbers stay usable
    // when the layout passed in was a temporary.
    for (const RelatiePagina::Plek& plek : indeling.plekken)
        if (QLatin1String(plek.naam) == QLatin1String(naam)) return plek;
    return std::nullopt;
}

// One font size with the places expected for it.
struct IndelingGeval
{
    const char* naam;
    // The font size divided by 10: 1.0 for size 10 and 1.2 for size 12.
    double schaal;
    int regel; // the least height of the font's edit boxes
    // Each place is written as name, left, top, height, width, with the height before the width.
    // Controls left out of the list are not checked.
    std::vector<RelatiePagina::Plek> plekken;
};

// Works on the computation alone, so it needs neither the main window nor a tree.
class IndelingTabel : public ::testing::TestWithParam<IndelingGeval>
{
};

// Looks up each expected place by name and compares all its values; the message on failure prints
// the place that was computed.
TEST_P(IndelingTabel, ControlsStandWhereTheFontSizeAndThePanelWidthPutThem)
{
    const IndelingGeval& g = GetParam();
    // The panel is 600 wide and 400 high. In the first row the book ends at 81 + 116 = 197, the
    // witnesses start 3 lower at 200 and get the 200 that are left; in the second they start at
    // 235 and get 165. "_RELAPLAC" runs to the edge: 168 + 432 = 600.
    const RelatiePagina::Indeling indeling = RelatiePagina::RelatieTabIndeling(g.schaal, g.regel, 600, 400);
    for (const RelatiePagina::Plek& verwacht : g.plekken) {
        const std::optional<RelatiePagina::Plek> plek = PlekVan(indeling, verwacht.naam);
        // Stops here when the control is missing, since the comparison below reads the place.
        ASSERT_TRUE(plek) << verwacht.naam;
        EXPECT_EQ(*plek, verwacht) << verwacht.naam << ": " << plek->links << "," << plek->boven << ","
                                   << plek->hoogte << "," << plek->breedte;
    }
    // Turned into strings so that texts are compared. The order is the same for all font sizes and
    // goes through the sub-pages before the witnesses and the note.
    std::vector<std::string> volgorde(indeling.tabvolgorde.begin(), indeling.tabvolgorde.end());
    EXPECT_EQ(volgorde, (std::vector<std::string>{
                            "_RELASTAR", "_RELAPLAC", "_RELASOUR", "_MARLDATE", "_MARLPLAC", "_MARLSOUR",
                            "_MARCDATE", "_MARCPLAC", "_MARCSOUR", "_DIVSPOK", "_DIVREG", "_DIVDATE",
                            "_DIVPLAC", "_DIVSOUR", "_DIVREAS", "pnlHuwelijkGetuigen", "_RELANOTE"}));
}

// Font size 10 with edit boxes of 23: r 23, d 35, e 83, h 48, m 55, f 432,
// g 559, y1 29, y2 55, x2 41, x3 130, x4 168; the divorce kinds 29 high (r + 6
// over 22), the divorce's lines 81 (y2 + r + 3 over 66), the book below the
// panel's lines at 81 (over 66), 116 high, the witnesses at 200; the panel's
// least height 200 + 3r = 269. Font size 12 with boxes of 27: r 27, d 42, e 99,
// h 57, m 66, f 402, g 552, y1 33, y2 63, x2 48, x3 153, x4 198; kinds 33, lines
// 93, book at 93 and 139 high, witnesses at 235, least height 316. Edit boxes
// lower than the designed 14 x s leave the designed rows: font size 10 with
// boxes of 12 gives rows of 14 and the book at 66.
INSTANTIATE_TEST_SUITE_P(Lettergroottes, IndelingTabel,
                         ::testing::Values(IndelingGeval{"Tien",
                                                         1.0,
                                                         23,
                                                         {{"PnlTabHuwelijk", 0, 0, 269, 410},
                                                          {"lblHuwelijk", 3, 3, 23, 48},
                                                          {"imgHuwelijk", 54, 3, 17, 17},
                                                          {"PageHuwelijk", 2, 81, 116, 593},
                                                          {"pnlBeeindiging", 0, 0, 29, 575},
                                                          {"PnlScheiding", 0, 29, 81, 575},
                                                          {"LblTHHDatum2", 3, 29, 23, 35},
                                                          {"_MARLDATE", 41, 29, 23, 83},
                                                          {"LblTHHPlaats3", 130, 29, 23, 35},
                                                          {"_RELAPLAC", 168, 29, 23, 432},
                                                          {"LblTHHBron1", 3, 55, 23, 35},
                                                          {"_MARCSOUR", 41, 55, 23, 559},
                                                          {"_DIVSPOK", 35, 3, 23, 89},
                                                          {"_DIVREG", 130, 3, 23, 89},
                                                          {"LblTHHDatum4", 3, 3, 23, 55},
                                                          {"_DIVDATE", 61, 3, 23, 83},
                                                          {"Label7", 150, 3, 23, 55},
                                                          {"_DIVPLAC", 208, 3, 23, 432},
                                                          {"LblTHHBron4", 3, 29, 23, 55},
                                                          {"_DIVSOUR", 61, 29, 23, 559},
                                                          {"LblTHOReden", 3, 55, 23, 55},
                                                          {"_DIVREAS", 61, 55, 23, 559},
                                                          {"pnlHuwelijkGetuigen", 0, 200, 200, 600}}},
                                           IndelingGeval{"Twaalf",
                                                         1.2,
                                                         27,
                                                         {{"PnlTabHuwelijk", 0, 0, 316, 492},
                                                          {"lblHuwelijk", 3, 3, 27, 57},
                                                          {"imgHuwelijk", 63, 3, 20, 20},
                                                          {"PageHuwelijk", 2, 93, 139, 592},
                                                          {"pnlBeeindiging", 0, 0, 33, 570},
                                                          {"PnlScheiding", 0, 33, 93, 570},
                                                          {"LblTHHDatum2", 3, 33, 27, 42},
                                                          {"_MARLDATE", 48, 33, 27, 99},
                                                          {"LblTHHPlaats3", 153, 33, 27, 42},
                                                          {"_RELAPLAC", 198, 33, 27, 402},
                                                          {"LblTHHBron1", 3, 63, 27, 42},
                                                          {"_MARCSOUR", 48, 63, 27, 552},
                                                          {"_DIVSPOK", 35, 3, 27, 106},
                                                          {"_DIVREG", 147, 3, 27, 106},
                                                          {"LblTHHDatum4", 3, 3, 27, 66},
                                                          {"_DIVDATE", 72, 3, 27, 99},
                                                          {"Label7", 177, 3, 27, 66},
                                                          {"_DIVPLAC", 246, 3, 27, 402},
                                                          {"LblTHHBron4", 3, 33, 27, 66},
                                                          {"_DIVSOUR", 72, 33, 27, 552},
                                                          {"LblTHOReden", 3, 63, 27, 66},
                                                          {"_DIVREAS", 72, 63, 27, 552},
                                                          {"pnlHuwelijkGetuigen", 0, 235, 165, 600}}},
                                           IndelingGeval{"LageVakken",
                                                         1.0,
                                                         12,
                                                         {{"lblHuwelijk", 3, 3, 14, 48},
                                                          {"PageHuwelijk", 2, 66, 116, 593},
                                                          {"pnlBeeindiging", 0, 0, 22, 575},
                                                          {"PnlScheiding", 0, 22, 66, 575},
                                                          {"_MARLDATE", 41, 20, 14, 83},
                                                          {"_MARCSOUR", 41, 37, 14, 559},
                                                          {"pnlHuwelijkGetuigen", 0, 185, 215, 600}}}),
                         [](const auto& info) { return std::string(info.param.naam); });

// A book that needs more than its designed height for its tabs and sub-pages
// gets it; the witnesses move down below it.
TEST(RelatiePaginaIndeling, TheBookIsAsHighAsItsSubPagesNeed)
{
    // The last argument is the height the book needs; the larger of this and the designed 116
    // counts. With 150 the witnesses start at 81 + 150 + 3 = 234 and the panel needs 234 + 69 =
    // 303; with 90 the height remains 116.
    const RelatiePagina::Indeling indeling = RelatiePagina::RelatieTabIndeling(1.0, 23, 600, 400, 150);
    EXPECT_EQ(PlekVan(indeling, "PageHuwelijk")->hoogte, 150);
    EXPECT_EQ(PlekVan(indeling, "pnlHuwelijkGetuigen")->boven, 81 + 150 + 3);
    EXPECT_EQ(PlekVan(indeling, "PnlTabHuwelijk")->hoogte, 81 + 150 + 3 + 3 * 23);
    // A smaller need keeps the designed height.
    EXPECT_EQ(PlekVan(RelatiePagina::RelatieTabIndeling(1.0, 23, 600, 400, 90), "PageHuwelijk")->hoogte, 116);
}

// Lays out the real page for size 12 and compares the widgets with the places computed from the
// panel's actual size, so the test does not depend on how large the window happens to be.
TEST_F(RelatiePaginaTest, TheWindowLaysThePageOutForTheConfiguredFontSize)
{
    TFrmPersoonPaginas& p = Open(20);
    // The fixture does not keep this group of settings, so the test saves the font size and puts
    // it back itself.
    const int vorig = nsStirwenSettings::PreferencesMain.FontSize;
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    KiesPagina(p, "TabPersHuwelijk");
    QApplication::processEvents();
    // The setting was changed directly, so the layout is asked for by hand. The events handled
    // before and after let pending resizes finish before anything is measured.
    p.RelatieTabIndeling();
    QApplication::processEvents();
    QWidget* paneel = Widget(p, "PnlTabHuwelijk");
    auto* boek = qobject_cast<QTabWidget*>(Widget(p, "PageHuwelijk"));
    ASSERT_NE(boek, nullptr);
    // The height of an edit box depends on the font and style in use, so it is measured here and
    // not written as a number.
    const int regel = Widget(p, "_RELASTAR")->minimumSizeHint().height();
    const RelatiePagina::Indeling indeling = RelatiePagina::RelatieTabIndeling(
        1.2, regel, paneel->width(), paneel->height(), boek->minimumSizeHint().height());
    const std::optional<RelatiePagina::Plek> boekPlek = PlekVan(indeling, "PageHuwelijk");
    ASSERT_TRUE(boekPlek);
    // QRect wants the width before the height, the reverse of the order in Plek.
    EXPECT_EQ(boek->geometry(), QRect(boekPlek->links, boekPlek->boven, boekPlek->breedte, boekPlek->hoogte));
    // The lines of a sub-page stand on the layout's rows, as high as their edit
    // boxes need, and end 3 pixels inside the sub-page (or the divorce's panel).
    for (const char* naam : {"_MARCPLAC", "_MARCSOUR", "_DIVREAS", "_DIVPLAC", "_DIVSPOK", "_DIVREG"}) {
        const std::optional<RelatiePagina::Plek> plek = PlekVan(indeling, naam);
        ASSERT_TRUE(plek) << naam;
        QWidget* w = Widget(p, naam);
        EXPECT_EQ(w->y(), plek->boven) << naam;
        EXPECT_EQ(w->height(), plek->hoogte) << naam;
        EXPECT_GE(w->height(), regel) << naam;
        // QRect::right() is the last pixel inside: a box at 48 that is 552 wide gives 599, and
        // adding 1 gives its real edge, 600.
        EXPECT_LE(w->geometry().right() + 1, w->parentWidget()->width() - 3) << naam;
    }
    for (const char* naam : {"_MARCPLAC", "_MARCSOUR", "_DIVREAS"}) {
        QWidget* w = Widget(p, naam);
        // The exact margin holds when the parent is wider than its minimum; at the minimum the
        // upper bound from the loop above is what remains.
        if (w->parentWidget()->width() > w->parentWidget()->minimumWidth())
            EXPECT_EQ(w->geometry().right() + 1, w->parentWidget()->width() - 3) << naam;
    }
    // The divorce kinds are never cut.
    for (const char* naam : {"_DIVSPOK", "_DIVREG"})
        EXPECT_GE(Widget(p, naam)->width(), Widget(p, naam)->sizeHint().width()) << naam;
    // 492 is the least panel width the layout table has for font size 12, that is 410 times 1.2.
    EXPECT_GE(paneel->minimumWidth(), 492);
    // The title grows with the form's name; the picture stands right of it.
    QWidget* titel = Widget(p, "lblHuwelijk");
    EXPECT_EQ(titel->pos(), QPoint(3, 3));
    // 57 is the width the layout gives the title at this font size; a longer name of the form
    // makes it wider.
    EXPECT_GE(titel->width(), std::max(57, titel->sizeHint().width()));
    EXPECT_EQ(Widget(p, "imgHuwelijk")->x(), titel->x() + titel->width());
    nsStirwenSettings::PreferencesMain.FontSize = vorig;
}

// Goes from shown to hidden and back to shown, so a panel that was hidden once must also return.
// The setting takes effect at the next display of the person, hence the call after each change.
TEST_F(RelatiePaginaTest, WithoutShowNoteTheNotePanelIsHidden)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonGetrouwdeMan(), 0u);
    nsStirwenSettings::PreferencesScreenMain.ShowNote = true;
    Venster().ToonPersoon(false, false, true);
    EXPECT_FALSE(Widget(p, "pnlHuwelijkNotitie")->isHidden());
    nsStirwenSettings::PreferencesScreenMain.ShowNote = false;
    Venster().ToonPersoon(false, false, true);
    EXPECT_TRUE(Widget(p, "pnlHuwelijkNotitie")->isHidden());
    nsStirwenSettings::PreferencesScreenMain.ShowNote = true;
    Venster().ToonPersoon(false, false, true);
    EXPECT_FALSE(Widget(p, "pnlHuwelijkNotitie")->isHidden());
}

} // namespace
