// The relation dialog with its real widgets offscreen: the roles and their kind
// lists, the codes the kind list returns, the validation that keeps the dialog
// open, the new person as it is stored, choosing from the list, "Wis invoer",
// "Volgende" and the sex keys.

#include "ui/relatie/TDlgRelatie.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"

#include "support/KeyPress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "support/Passen.h"
#include "tree/StamboomOpslag.h"
#include <optional>
#include <set>
#include <stdexcept>

namespace {

// Drives the relation dialog over a small tree with a man, number 1, and a woman, number 2. A test
// fills a record with a role, a position in the kind list and a sex, shows the dialog through
// Toon, works its widgets, and reads the outcome from Controleer and from the tree. The question
// hook collects message texts instead of opening boxes. New persons get numbers from 3 up, and the
// counts checked in the tests rest on those two starting persons.
const QString kOnvolledig = QStringLiteral(
    "Voer in ieder geval de geslachtsaanduiding in en minimaal een van de volgende velden: achternaam, voornaam of "
    "roepnaam.");

class DlgRelatie : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        privacy.emplace(false);
        // Keeps the text of the question for the test to compare, and answers at once so that no
        // box waits for a user.
        vorigeHook = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            getoond << r.text;
            return QuestionAnswer{7, false};
        });
        Persoon(1, GeslachtMan, [this](PERSOON& p) {
            p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Jansen")));
            p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
            // Number 1 is deceased and number 2 is not, so a test that chooses number 1 can see
            // the flag arrive in the dialog.
            p.ZetVlag(PersoonVlag::Overleden, true);
        });
        Persoon(2, GeslachtVrouw, [this](PERSOON& p) {
            p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Bakker")));
            p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Anna"));
        });
        Laad();
        dlg = std::make_unique<TDlgRelatie>();
        dlg->Boom = boom.get();
    }
    void TearDown() override
    {
        // The dialog points to the tree and was made under the privacy setting, so it goes before
        // both.
        dlg.reset();
        ZetQuestionDialogHook(vorigeHook);
        privacy.reset();
        nsStirwen::ReadOnlyMode = false;
        // One test changes these two globals to make the tree refuse; they are put back here for
        // the tests that follow.
        nsStirwen::StoreThreadId = CurrentThreadId();
        KleineBoom::TearDown();
    }
    // positie is the place in the kind list, not the relation code: the record goes in with a
    // position, and Controleer gives it back with a code in the same field Soort.
    NieuwPersoon Record(std::int16_t rol, std::int32_t positie, std::uint8_t geslacht, bool alleen = false)
    {
        NieuwPersoon n;
        n.Rol = rol;
        n.Soort = positie;
        n.AlleenToevoegen = alleen;
        n.Persoon.Persoon.Geslacht = geslacht;
        return n;
    }
    void Toon(const NieuwPersoon& n)
    {
        // The role and its kind list are filled in before the dialog is shown.
        dlg->VulSoorten(n, true);
        dlg->show();
        QApplication::processEvents();
    }
    std::uint32_t PersonenAantal() const { return boom->Personenlijst().Count(); }

    std::optional<nsStirwen::PrivacyScope> privacy;
    QuestionDialogHook vorigeHook;
    QStringList getoond;
    std::unique_ptr<TDlgRelatie> dlg;
};

struct RolGeval
{
    const char* naam;
    std::int16_t rol;
    bool alleen;
    const char* opschrift;
    QStringList items;
    bool levenloos;
};

class Rollen : public DlgRelatie, public ::testing::WithParamInterface<RolGeval>
{};

TEST_P(Rollen, CaptionKindListAndStillbornBoxFollowTheRole)
{
    const RolGeval& g = GetParam();
    Toon(Record(g.rol, 0, GeslachtGeenKeuze, g.alleen));
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(g.opschrift));
    QStringList items;
    for (int i = 0; i < dlg->CmbSoort->count(); ++i) items << dlg->CmbSoort->itemText(i);
    EXPECT_EQ(items, g.items);
    // The kind can be chosen only when linking, and only for a role that has kinds. Adding a
    // partner fills the six kinds but leaves the list disabled.
    EXPECT_EQ(dlg->CmbSoort->isEnabled(), !g.alleen && !g.items.isEmpty());
    EXPECT_EQ(dlg->ChkLevenloos->isVisible(), g.levenloos);
    EXPECT_EQ(dlg->ButKiesUitLijst->isVisible(), !g.alleen);
    EXPECT_EQ(dlg->ButVolgende->text(),
              g.alleen ? QStringLiteral("Volgende toevoegen") : QStringLiteral("Volgende koppelen"));
}

const RolGeval kRollen[] = {
    {"Persoon", RolPersoon, true, "Persoon toevoegen", {}, true},
    {"PartnerKoppelen", RolPartner, false, "Partner koppelen",
     {"Huwelijk", "Geregistreerd partnerschap", "Samenleven", "Relatie", "Onbekende relatievorm", "Geen relatie"},
     false},
    {"PartnerToevoegen", RolPartner, true, "Partner toevoegen",
     {"Huwelijk", "Geregistreerd partnerschap", "Samenleven", "Relatie", "Onbekende relatievorm", "Geen relatie"},
     false},
    {"Ouder", RolOuder, false, "Ouder koppelen",
     {"Biologische ouder", "Adoptieouder", "Pleegouder", "Stiefouder", "Wettige ouder"}, false},
    {"Kind", RolKind, false, "Kind koppelen",
     {"Biologisch kind", "Adoptiekind", "Pleegkind", "Stiefkind", "Wettig kind"}, true},
    {"Huwelijksgetuige", RolHuwelijksgetuige, false, "Getuige koppelen",
     {"Burgerlijk huwelijk", "Kerkelijk huwelijk", "Ondertrouw"}, false},
    {"Relatiegetuige", RolRelatiegetuige, false, "Getuige koppelen", {}, false},
    {"Geboortegetuige", RolGeboortegetuige, false, "Getuige koppelen", {"Aangifte geboorte", "Doop"}, false},
    {"Overlijdensgetuige", RolOverlijdensgetuige, true, "Getuige toevoegen",
     {"Aangifte overlijden", "Begrafenis of crematie"}, false},
};

// GoogleTest wants unique names of letters and digits here, which is why naam has no spaces.
INSTANTIATE_TEST_SUITE_P(Alle, Rollen, ::testing::ValuesIn(kRollen),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(DlgRelatie, APersonWithoutAChosenSexStartsOnTheSexPanel)
{
    Toon(Record(RolPersoon, 0, GeslachtGeenKeuze, true));
    dlg->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(dlg->focusWidget(), dlg->PnlGeslacht);
    EXPECT_EQ(dlg->GekozenGeslacht(), GeslachtGeenKeuze);
}

struct CodeGeval
{
    std::int16_t rol;
    int positie;
    std::int32_t code;
};

class Codes : public DlgRelatie, public ::testing::WithParamInterface<CodeGeval>
{};

TEST_P(Codes, TheKindListPositionGivesTheRelationCode)
{
    const CodeGeval& g = GetParam();
    Toon(Record(g.rol, g.positie, GeslachtMan));
    // The chosen person is returned as it is, so only the code is computed.
    dlg->Lijst()->Vernieuw(boom->GeefPersoon(1));
    // From here on the fields hold person 1 from the tree, so Controleer needs no valid input and
    // stores nobody.
    dlg->ButKiesUitLijstClick();
    ASSERT_FALSE(dlg->NieuwIngevoerd());
    NieuwPersoon uit;
    ASSERT_TRUE(dlg->Controleer(uit));
    EXPECT_EQ(uit.Soort, g.code);
}

// The code equals the position except for the last two partner kinds, which change places:
// position 4 gives 5 and position 5 gives 4.
INSTANTIATE_TEST_SUITE_P(Alle, Codes,
                         ::testing::Values(CodeGeval{RolPartner, 0, 0}, CodeGeval{RolPartner, 3, 3},
                                           CodeGeval{RolPartner, 4, 5}, CodeGeval{RolPartner, 5, 4},
                                           CodeGeval{RolOuder, 2, 2}, CodeGeval{RolKind, 4, 4},
                                           CodeGeval{RolHuwelijksgetuige, 2, 2}, CodeGeval{RolGeboortegetuige, 1, 1},
                                           CodeGeval{RolOverlijdensgetuige, 0, 0}));

TEST_F(DlgRelatie, PartnerPositionFourShowsUnknownFormAndReturnsFive)
{
    Toon(Record(RolPartner, 4, GeslachtVrouw));
    EXPECT_EQ(dlg->CmbSoort->currentText(), QStringLiteral("Onbekende relatievorm"));
    // The record already carries a sex, so a surname is all that is missing for a valid new
    // person.
    dlg->EdtNaam->setText(QStringLiteral("Visser"));
    dlg->ButOK->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), kResultaatOK);
    NieuwPersoon uit;
    ASSERT_TRUE(dlg->Controleer(uit));
    EXPECT_EQ(uit.Soort, 5);
    dlg->show();
    // The same dialog with the other one of the swapped pair: position 5 gives code 4.
    dlg->CmbSoort->setCurrentIndex(5);
    ASSERT_TRUE(dlg->Controleer(uit));
    EXPECT_EQ(uit.Soort, 4) << "Geen relatie";
}

struct OnvolledigGeval
{
    const char* naam;
    const char* achternaam;
    const char* voornaam;
    const char* roepnaam;
    std::uint8_t geslacht;
};

class Onvolledig : public DlgRelatie, public ::testing::WithParamInterface<OnvolledigGeval>
{};

TEST_P(Onvolledig, IncompleteInputKeepsTheDialogOpenAndStoresNothing)
{
    const OnvolledigGeval& g = GetParam();
    Toon(Record(RolPersoon, 0, g.geslacht, true));
    dlg->EdtNaam->setText(QString::fromUtf8(g.achternaam));
    dlg->EdtVoornaam->setText(QString::fromUtf8(g.voornaam));
    dlg->EdtRoepnaam->setText(QString::fromUtf8(g.roepnaam));
    const std::uint32_t voor = PersonenAantal();
    // Both buttons store and close when the input is complete, so both must run the check first.
    for (QPushButton* knop : {dlg->ButOK, dlg->ButVolgende}) {
        // Emptied for each button, so that the comparison below proves exactly one message per
        // click.
        getoond.clear();
        knop->click();
        QApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible()) << knop->objectName().toStdString();
        EXPECT_EQ(getoond, QStringList{kOnvolledig});
    }
    EXPECT_EQ(PersonenAantal(), voor);
    EXPECT_EQ(boom->Geboortes.Count(), 0u);
}

// Spaces do not count as a name, and a full name does not make up for a sex that was not chosen.
INSTANTIATE_TEST_SUITE_P(Alle, Onvolledig,
                         ::testing::Values(OnvolledigGeval{"GeenNaam", "", "", "", GeslachtMan},
                                           OnvolledigGeval{"AlleenSpaties", "  ", " ", "   ", GeslachtVrouw},
                                           OnvolledigGeval{"GeenGeslacht", "Visser", "Jan", "", GeslachtGeenKeuze}),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(DlgRelatie, ASurnameAndUnknownSexAreEnoughForANewPerson)
{
    Toon(Record(RolPersoon, 0, GeslachtGeenKeuze, true));
    // Unknown is a choice of its own and passes the check; GeslachtGeenKeuze, with which the
    // dialog starts here, does not.
    dlg->RbMV->click();
    // The spaces around the name must be gone in what is stored, as the comparison with "Visser"
    // shows.
    dlg->EdtNaam->setText(QStringLiteral("  Visser "));
    dlg->ButOK->click();
    EXPECT_EQ(dlg->result(), kResultaatOK);
    EXPECT_TRUE(getoond.isEmpty());
    NieuwPersoon uit;
    // OK has already stored the person; Controleer gives it back with its number, the first one
    // free after 1 and 2.
    ASSERT_TRUE(dlg->Controleer(uit));
    EXPECT_EQ(uit.Persoon.Persoon.Nummer, 3u);
    const auto p = boom->Personenlijst().Find(3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Persoon.Geslacht, GeslachtOnbekend);
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(p->Persoon.Achternaam)),
              QStringLiteral("Visser"));
    EXPECT_FALSE(p->Persoon.Vlag(PersoonVlag::Overleden));
}

TEST_F(DlgRelatie, ABurialPlaceAloneMarksTheNewPersonDeceased)
{
    Toon(Record(RolKind, 0, GeslachtMan));
    dlg->EdtVoornaam->setText(QStringLiteral("Kees"));
    // No death date is given and the box for deceased is not ticked. The place alone must set the
    // flag and the way of burial.
    dlg->EdtBegravenPlaats->setText(QStringLiteral("Utrecht"));
    dlg->EdtDoopDatum->setText(QStringLiteral("3-4-1901"));
    dlg->EdtDoopPlaats->setText(QStringLiteral("Zeist"));
    dlg->ButOK->click();
    ASSERT_EQ(dlg->result(), kResultaatOK);
    NieuwPersoon uit;
    ASSERT_TRUE(dlg->Controleer(uit));
    EXPECT_TRUE(uit.Overleden);
    const auto p = boom->Personenlijst().Find(uit.Persoon.Persoon.Nummer);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_FALSE(p->Persoon.Vlag(PersoonVlag::Levenloos));
    EXPECT_EQ(p->Persoon.Begraafwijze, BegraafwijzeBegraven);
    // Burial and baptism are not in the person record: they are looked up by person number in the
    // death and birth records. Places are stored there as numbers of texts, so the text has to be
    // fetched before it can be compared.
    OVERLIJDEN o{};
    boom->LeesOverlijden(p->Persoon.Nummer, o);
    EXPECT_EQ(boom->Tekstbestand(stwf::Plaats)->Tekst(o.BegraafPlaats), QStringLiteral("Utrecht"));
    GEBOORTE g{};
    boom->LeesGeboorte(p->Persoon.Nummer, g);
    EXPECT_EQ(g.DoopDatum, objDate::Parse(QStringLiteral("3-4-1901")));
    EXPECT_EQ(boom->Tekstbestand(stwf::Plaats)->Tekst(g.DoopPlaats), QStringLiteral("Zeist"));
}

TEST_F(DlgRelatie, AChosenPersonIsReadOnlyAndOkWritesNothing)
{
    Toon(Record(RolPartner, 4, GeslachtVrouw));
    // Moves the list to person 1, since the button takes whoever is current there.
    dlg->Lijst()->Vernieuw(boom->GeefPersoon(1));
    ASSERT_EQ(dlg->Lijst()->HuidigePersoon(), 1u);
    dlg->ButKiesUitLijst->click();
    EXPECT_FALSE(dlg->EdtNaam->isEnabled());
    EXPECT_FALSE(dlg->ChkOvl->isEnabled());
    EXPECT_EQ(dlg->EdtNaam->text(), QStringLiteral("Jansen"));
    EXPECT_TRUE(dlg->ChkOvl->isChecked());
    // Counted before OK: a person who was chosen exists already, and a second copy would show up
    // as one more.
    const std::uint32_t voor = PersonenAantal();
    dlg->ButOK->click();
    EXPECT_EQ(dlg->result(), kResultaatOK);
    EXPECT_EQ(PersonenAantal(), voor);
    NieuwPersoon uit;
    ASSERT_TRUE(dlg->Controleer(uit));
    EXPECT_EQ(uit.Persoon.Persoon.Nummer, 1u);
    EXPECT_TRUE(uit.Overleden);
    // No empty birth record may be written for the chosen person either.
    EXPECT_EQ(boom->Geboortes.Count(), 0u);
}

TEST_F(DlgRelatie, WisInvoerRestoresTheCallersPresetAndEnablesTheFields)
{
    NieuwPersoon n = Record(RolKind, 0, GeslachtMan);
    // The caller's preset is a surname, a prefix and a sex. Choosing Anna Bakker overwrites all of
    // it, so the clearing has to bring back "de Smit" and the man, and not merely empty the
    // fields.
    n.Persoon.Persoon.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Smit")));
    n.Persoon.Persoon.Tussenvoegsel = Tekst(stwf::Tussenvoegsel, QStringLiteral("de"));
    Toon(n);
    dlg->Lijst()->Vernieuw(boom->GeefPersoon(2));
    dlg->ButKiesUitLijst->click();
    ASSERT_EQ(dlg->EdtNaam->text(), QStringLiteral("Bakker"));
    ASSERT_TRUE(dlg->RbVrouw->isChecked());
    dlg->ButWisInvoer->click();
    EXPECT_TRUE(dlg->NieuwIngevoerd());
    EXPECT_TRUE(dlg->EdtNaam->isEnabled());
    EXPECT_EQ(dlg->EdtNaam->text(), QStringLiteral("Smit"));
    EXPECT_EQ(dlg->EdtTussenvoegsel->text(), QStringLiteral("de"));
    // Empty because the preset had no first name; "Anna" left standing would mean that the chosen
    // person was still partly there.
    EXPECT_EQ(dlg->EdtVoornaam->text(), QString());
    EXPECT_TRUE(dlg->RbMan->isChecked());
    EXPECT_FALSE(dlg->RbVrouw->isChecked());
}

TEST_F(DlgRelatie, VolgendeGivesTheNextPersonTheNextFreeNumber)
{
    std::vector<std::uint32_t> nummers;
    for (const char* naam : {"Eva", "Bram"}) {
        Toon(Record(RolKind, 0, GeslachtVrouw));
        dlg->EdtVoornaam->setText(QString::fromUtf8(naam));
        // Stores this person and closes with a result of its own, by which the caller knows to
        // open the dialog again. Eva must be in the tree before Bram gets his number, or both
        // would be 3.
        dlg->ButVolgende->click();
        EXPECT_EQ(dlg->result(), kResultaatVolgende);
        NieuwPersoon uit;
        ASSERT_TRUE(dlg->Controleer(uit));
        nummers.push_back(uit.Persoon.Persoon.Nummer);
    }
    EXPECT_EQ(nummers, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(PersonenAantal(), 4u);
}

TEST_F(DlgRelatie, ARefusedNewPersonKeepsTheDialogOpenAndWritesNoRecords)
{
    Toon(Record(RolPersoon, 0, GeslachtMan, true));
    dlg->EdtNaam->setText(QStringLiteral("Visser"));
    dlg->EdtBegravenPlaats->setText(QStringLiteral("Utrecht"));
    // With these two settings the tree refuses the new person, although the input itself is
    // complete.
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = 0;
    dlg->ButOK->click();
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_TRUE(dlg->isVisible());
    // A result of 0 means that the dialog has not ended. A burial place was typed, so a death
    // record written before the person was accepted would show in the count below.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(PersonenAantal(), 2u);
    EXPECT_EQ(boom->Overlijdens.Count(), 0u);
    // Once the tree accepts, the same input is stored.
    dlg->ButOK->click();
    EXPECT_EQ(dlg->result(), kResultaatOK);
    EXPECT_EQ(PersonenAantal(), 3u);
}

TEST_F(DlgRelatie, CtrlGCyclesTheSex)
{
    Toon(Record(RolPersoon, 0, GeslachtGeenKeuze, true));
    std::vector<std::uint8_t> reeks;
    // Four presses for three choices, so that the step from unknown back to man is seen as well.
    for (int i = 0; i < 4; ++i) {
        PressKey(dlg->EdtNaam, Qt::Key_G, Qt::ControlModifier);
        reeks.push_back(dlg->GekozenGeslacht());
    }
    EXPECT_EQ(reeks, (std::vector<std::uint8_t>{GeslachtMan, GeslachtVrouw, GeslachtOnbekend, GeslachtMan}));
    EXPECT_EQ(dlg->EdtNaam->text(), QString()) << "the key types nothing";
    dlg->RbMV->click();
    // Sent to the dialog itself this time: the key must work without the focus in an edit, and go
    // on from a choice made with the mouse.
    PressKey(dlg.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(dlg->RbMan->isChecked());
    EXPECT_FALSE(dlg->RbMV->isChecked());
}

// Only Ctrl with G cycles the sex, Shift held or not; every other Ctrl+Shift key
// and the keypad's 7 act as in any edit box.
TEST_F(DlgRelatie, OnlyCtrlGCyclesTheSexWhetherShiftIsHeldOrNot)
{
    const struct
    {
        const char* naam;
        int toets;
        Qt::KeyboardModifiers mods;
        bool wisselt;
    } gevallen[] = {
        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, true},
        {"Ctrl+Shift+G", Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Shift alone", Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+Numpad 7", Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier, false},
    };
    Toon(Record(RolKind, 0, GeslachtVrouw));
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The key is sent to the edit and to the dialog, because each can receive it first.
        for (QWidget* doel : {static_cast<QWidget*>(dlg->EdtNaam), static_cast<QWidget*>(dlg.get())}) {
            // Every case starts from the woman, so a key that cycles gives unknown and any other
            // leaves her chosen.
            dlg->RbVrouw->click();
            dlg->EdtNaam->setText(QStringLiteral("de Vries"));
            // Position 8 is the end of "de Vries", from where Ctrl+Shift+Left must select the word
            // "Vries".
            dlg->EdtNaam->setCursorPosition(8);
            PressKey(doel, g.toets, g.mods);
            EXPECT_EQ(dlg->GekozenGeslacht(), g.wisselt ? GeslachtOnbekend : GeslachtVrouw);
            if (doel == dlg->EdtNaam && g.toets == Qt::Key_Left) {
                EXPECT_EQ(dlg->EdtNaam->selectedText(), QStringLiteral("Vries"))
                    << "the field selected a word";
            }
        }
    }
}

// While a ZonderPersonen lives the list leaves its persons out, through every
// reset of the list; when it ends, also through an exception, everyone is
// listed again.
TEST_F(DlgRelatie, PersonsLeftOutStayOutUntilTheGuardEnds)
{
    Persoon(3, GeslachtMan);
    Laad();
    // Reads the persons from the rows of the list widget. If the list is of another class the cast
    // gives null and the set stays empty, which fails the comparisons.
    const auto inLijst = [this] {
        std::set<std::uint32_t> uit;
        auto* lijst = dynamic_cast<QListWidget*>(dlg->Lijst());
        for (int r = 0; lijst && r < lijst->count(); ++r) uit.insert(lijst->item(r)->data(Qt::UserRole).toUInt());
        return uit;
    };
    // Reads the same from the tree's sorted list, which the dialog's list is compared with. The
    // two are checked apart because one could be reset without the other.
    const auto getoond = [this] {
        std::set<std::uint32_t> uit;
        const auto& lijst = boom->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) uit.insert(lijst.SortedAt(i));
        return uit;
    };
    try {
        // Leaves out person 1 through the first set and person 3 through the second, so that both
        // are tried and only 2 remains.
        TDlgRelatie::ZonderPersonen zonder(*dlg, {{1, Rec(1)}}, {{3, Rec(3)}});
        Toon(Record(RolKind, 0, GeslachtVrouw));
        EXPECT_EQ(inLijst(), (std::set<std::uint32_t>{2}));
        // Each reset of the list keeps them out.
        dlg->RbMan->click();
        dlg->CmbSoort->setCurrentIndex(2);
        dlg->ButWisInvoer->click();
        dlg->VulPersoon();
        EXPECT_EQ(getoond(), (std::set<std::uint32_t>{2}));
        EXPECT_EQ(inLijst(), (std::set<std::uint32_t>{2}));
        dlg->hide();
        EXPECT_EQ(getoond(), (std::set<std::uint32_t>{2})) << "until the guard ends";
        // Leaves the block by an exception: zonder is destroyed while the stack unwinds, before
        // the handler runs, and the lists are checked after that.
        throw std::runtime_error("onderbroken");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(getoond(), (std::set<std::uint32_t>{1, 2, 3}));
    // The dialog was hidden, so it is shown anew before its rows are read.
    Toon(Record(RolKind, 0, GeslachtVrouw));
    EXPECT_EQ(inLijst(), (std::set<std::uint32_t>{1, 2, 3}));
}

TEST_F(DlgRelatie, TheListFollowsTheTypedName)
{
    Toon(Record(RolKind, 0, GeslachtVrouw));
    dlg->EdtNaam->setText(QStringLiteral("Jans"));
    // Called by hand, as setText does not stand for typing here. The start of a surname is enough:
    // "Jans" finds person 1 and "Bak" person 2.
    dlg->VulPersoon();
    EXPECT_EQ(dlg->Lijst()->HuidigePersoon(), 1u);
    dlg->EdtNaam->setText(QStringLiteral("Bak"));
    dlg->VulPersoon();
    EXPECT_EQ(dlg->Lijst()->HuidigePersoon(), 2u);
}

TEST_F(DlgRelatie, FitsTheScreenAndCutsNoText)
{
    // Its stored size is taller than a laptop's screen: it is kept on the screen.
    Nsprogrammasettings::ProgramSettings.Connect.ScreenHeight = 800;
    Nsprogrammasettings::ProgramSettings.Connect.ScreenWidth = 600;
    dlg->VulSoorten(Record(1, 0, 4), true);
    dlg->show();
    QApplication::processEvents();
    EXPECT_TRUE(passen::PastOp(*dlg));
    EXPECT_EQ(passen::Afgesneden(*dlg), QStringList());
    const QRect vrij = dlg->screen()->availableGeometry();
    // The dialog may be taller than the screen only when its own minimum already is; it then has
    // to be exactly that minimum.
    EXPECT_TRUE(dlg->height() <= vrij.height() || dlg->height() == dlg->minimumSizeHint().height());
    dlg->hide();
}

TEST_F(DlgRelatie, TheTreesDialogFlagIsSetWhileShown)
{
    EXPECT_EQ(boom->DialoogVlag, 0);
    Toon(Record(RolPersoon, 0, GeslachtMan, true));
    // The flag belongs to the tree and not to the dialog, so it must return to 0 on Cancel too, or
    // the tree would go on saying that a dialog is open.
    EXPECT_EQ(boom->DialoogVlag, 1);
    dlg->CancelBtn->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(boom->DialoogVlag, 0);
}

} // namespace
