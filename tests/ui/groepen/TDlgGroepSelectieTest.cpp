// The kinship selection dialog: the controls and VerwantenKeuze, SHIFT on the
// check boxes, the dependent boxes, the degree's range, the remembered choices
// and the kinship group made for a new group.
#include "ui/groepen/TDlgGroepSelectie.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "store/TxtFile.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

namespace vk = VerwantenKeuzeDelen;

// Fixture for the dialog tests. The program settings and the source of the SHIFT state are both
// global, so SetUp saves them and gives every test the same start: person as the remembered
// choice, degree 3 and no key held. TearDown puts both back, since closing a dialog writes into
// the settings.
class TDlgGroepSelectieTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // The whole settings record is saved, not just GroupSelection, because one test reads all
        // the program settings anew from a path.
        m_instellingen = Nsprogrammasettings::ProgramSettings;
        // As the start-up read leaves them without the section.
        Nsprogrammasettings::ProgramSettings.GroupSelection = {};
        Nsprogrammasettings::ProgramSettings.GroupSelection.Person = true;
        Nsprogrammasettings::ProgramSettings.GroupSelection.RelationshipGenerations = 3;
        // The lambda reads m_toetsen at each call, so a test can change the held keys while its
        // dialog is open. It captures this fixture, so TearDown has to take it out again before
        // the fixture goes.
        m_shift = ZetShiftStateSource([this] { return m_toetsen; });
    }
    void TearDown() override
    {
        ZetShiftStateSource(m_shift);
        Nsprogrammasettings::ProgramSettings = m_instellingen;
        KleineBoom::TearDown();
    }
    // The three flags are, in order: offer the remembered choices, treat the dialog as one for a
    // new group (name panel shown, group made on OK), and show the main choices. Tests that need a
    // dialog for an existing group pass false for the second.
    std::unique_ptr<TDlgGroepSelectie> Nieuw(bool bewaard = true, bool nieuweGroep = true,
                                             bool hoofdkeuzes = true)
    {
        auto d = std::make_unique<TDlgGroepSelectie>(nullptr, QStringLiteral("Familie"), bewaard, nieuweGroep,
                                                     hoofdkeuzes, boom.get());
        d->show();
        return d;
    }

    TShiftState m_toetsen = 0;
    ShiftStateSource m_shift;
    Nsprogrammasettings::TProgramSettings m_instellingen;
};

TEST_F(TDlgGroepSelectieTest, WithoutTheSectionTheDialogOpensOnPersonDegreeThreeAndNoBox)
{
    QTemporaryDir leeg;
    // The path lies in a fresh temporary directory, so there is no file to read. This replaces
    // what SetUp filled in, and the defaults checked below come from the read itself and not from
    // the fixture.
    Nsprogrammasettings::ReadProgramSettings(leeg.filePath(QStringLiteral("geen.iniprogram")));
    auto d = Nieuw();
    EXPECT_TRUE(d->RadPersoon->isChecked());
    EXPECT_EQ(d->EdtGraad->text(), QStringLiteral("3"));
    EXPECT_FALSE(d->EdtGraad->isEnabled());
    for (QCheckBox* vak : d->findChildren<QCheckBox*>())
        EXPECT_FALSE(vak->isChecked()) << vak->objectName().toStdString();
    // Ties the defaults of VerwantenKeuze to those of the dialog; a change of one without the
    // other fails here.
    EXPECT_EQ(d->LeesOpties(), VerwantenKeuze());
    EXPECT_TRUE(d->PnlTop->isVisibleTo(d.get()));
    EXPECT_EQ(d->EdtGroepnaam->text(), QStringLiteral("Familie"));
}

TEST_F(TDlgGroepSelectieTest, EachControlGivesItsOption)
{
    auto d = Nieuw();
    const std::pair<QAbstractButton*, std::uint32_t> knoppen[] = {
        {d->RadVoorgeslacht, vk::Voorgeslacht},
        {d->RadStamreeks, vk::Stamreeks},
        {d->RadMatrilineaireReeks, vk::MatrilineaireReeks},
        {d->RadVoorEnNageslacht, vk::VoorEnNageslacht},
        {d->RadNageslacht, vk::Nageslacht},
        {d->RadGenealogie, vk::Genealogie},
        {d->RadNageslachtVrouwelijkeLijn, vk::NageslachtVrouwelijk},
        {d->RadVerwanten, vk::Verwanten},
        {d->RadPersoon, vk::Persoon}};
    // Each turn expects exactly one main bit, so a click must also release the button of the turn
    // before. RadPersoon comes last on purpose: the loop over the boxes below counts on
    // vk::Persoon being the main choice.
    for (const auto& [knop, bit] : knoppen) {
        knop->click();
        EXPECT_EQ(d->LeesOpties().keuzes, bit) << knop->objectName().toStdString();
        EXPECT_EQ(d->EdtGraad->isEnabled(), bit == vk::Verwanten) << knop->objectName().toStdString();
    }
    const std::pair<QCheckBox*, std::uint32_t> vakken[] = {
        {d->ChkOuders, vk::Ouders},
        {d->ChkBroersEnZusters, vk::BroersZusters},
        {d->ChkPartnersBroersEnZusters, vk::BroersZustersPlusPartners},
        {d->ChkOudersPartnersBroersEnZusters, vk::BroersZustersOudersVanPartners},
        {d->ChkPartners, vk::Partners},
        {d->ChkOudersPartners, vk::PartnersPlusOuders},
        {d->ChkKinderen, vk::Kinderen},
        {d->ChkPartnersKinderen, vk::KinderenPlusPartners},
        {d->ChkOudersPartnersKinderen, vk::KinderenOudersVanPartners},
        {d->ChkGetuigen, vk::Getuigen},
        {d->ChkKoppelingenInclusief, vk::KoppelingenGekoppelden}};
    for (const auto& [vak, bit] : vakken) {
        // setChecked and not click, because dependent boxes such as ChkPartnersKinderen are
        // disabled while their main box is clear, and click does nothing on a disabled button. The
        // option must be read from such a box all the same.
        vak->setChecked(true);
        EXPECT_EQ(d->LeesOpties().keuzes, vk::Persoon | bit) << vak->objectName().toStdString();
        vak->setChecked(false);
    }
    // Loaded options come back as they were, unknown bits included.
    VerwantenKeuze opties;
    opties.keuzes = vk::Nageslacht | vk::Partners | vk::PartnersPlusOuders | vk::Getuigen | (1u << 28);
    // The degree must survive too, although the main choice here is Nageslacht, under which the
    // degree box is disabled.
    opties.graad = 5;
    TDlgGroepSelectie wijzig(nullptr, opties, boom.get());
    EXPECT_EQ(wijzig.LeesOpties(), opties);
    EXPECT_FALSE(wijzig.PnlTop->isVisibleTo(&wijzig));
}

TEST_F(TDlgGroepSelectieTest, ShiftTicksOrClearsEveryBox)
{
    auto d = Nieuw();
    m_toetsen = ssShift;
    // The clicked box goes from clear to ticked, and with SHIFT held that new state is carried to
    // all boxes. The dependent boxes must come out enabled as well, since their main boxes are now
    // ticked.
    d->ChkKinderen->click();
    for (QCheckBox* vak : d->findChildren<QCheckBox*>()) {
        EXPECT_TRUE(vak->isChecked()) << vak->objectName().toStdString();
        EXPECT_TRUE(vak->isEnabled()) << vak->objectName().toStdString();
    }
    // ChkGetuigen was ticked by the step before, so this click clears it and with it every box.
    // Any ticked box would do; which one is clicked only decides the new state.
    d->ChkGetuigen->click();
    for (QCheckBox* vak : d->findChildren<QCheckBox*>())
        EXPECT_FALSE(vak->isChecked()) << vak->objectName().toStdString();
    for (QCheckBox* vak : {d->ChkPartnersBroersEnZusters, d->ChkOudersPartners, d->ChkPartnersKinderen})
        EXPECT_FALSE(vak->isEnabled()) << vak->objectName().toStdString();
}

TEST_F(TDlgGroepSelectieTest, ADependentBoxKeepsItsStateWhenItsMainBoxIsCleared)
{
    auto d = Nieuw();
    d->ChkPartners->click();
    ASSERT_TRUE(d->ChkOudersPartners->isEnabled());
    d->ChkOudersPartners->click();
    d->ChkPartners->click();
    EXPECT_FALSE(d->ChkOudersPartners->isEnabled());
    EXPECT_TRUE(d->ChkOudersPartners->isChecked());
    // The parents' bit stays without the partners' bit: a ticked box counts in LeesOpties even
    // while it is disabled.
    EXPECT_EQ(d->LeesOpties().keuzes, vk::Persoon | vk::PartnersPlusOuders);
    d->ChkKinderen->click();
    EXPECT_TRUE(d->ChkPartnersKinderen->isEnabled());
    EXPECT_TRUE(d->ChkOudersPartnersKinderen->isEnabled());
    EXPECT_FALSE(d->ChkPartnersBroersEnZusters->isEnabled());
}

TEST_F(TDlgGroepSelectieTest, TheDegreeStaysWithinOneTo62)
{
    auto d = Nieuw();
    d->RadVerwanten->click();
    // Values outside the range are pulled to its nearest end and not refused: 0 and an empty text
    // give 1, 63 and 999 give 62. The correction belongs to the reading, because setText accepts
    // text that the validator would not let a user type.
    const std::pair<const char*, std::uint32_t> gevallen[] = {{"0", 1},   {"", 1},    {"1", 1},   {"7", 7},
                                                              {"62", 62}, {"63", 62}, {"999", 62}};
    for (const auto& [tekst, graad] : gevallen) {
        d->EdtGraad->setText(QString::fromLatin1(tekst));
        EXPECT_EQ(d->LeesOpties().graad, graad) << tekst;
    }
    QString letters = QStringLiteral("3a");
    int plek = 0;
    EXPECT_EQ(d->EdtGraad->validator()->validate(letters, plek), QValidator::Invalid);
    // The remembered degree too.
    d->EdtGraad->setText(QStringLiteral("0"));
    // Cancelling remembers the choices too, so the 0 in the box must pass through the same
    // correction and be kept as 1.
    d->reject();
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.GroupSelection.RelationshipGenerations, 1);
}

TEST_F(TDlgGroepSelectieTest, WithoutMainChoicesOnlyThePersonCounts)
{
    auto d = Nieuw(true, false, false);
    EXPECT_FALSE(d->PnlBottomLeft->isVisibleTo(d.get()));
    EXPECT_FALSE(d->PnlTop->isVisibleTo(d.get()));
    // The main choice is set on a hidden button and must be ignored, giving Persoon instead of
    // Nageslacht. The boxes still count, hence Persoon with Ouders.
    d->RadNageslacht->setChecked(true);
    d->ChkOuders->setChecked(true);
    EXPECT_EQ(d->LeesOpties().keuzes, vk::Persoon | vk::Ouders);
}

TEST_F(TDlgGroepSelectieTest, EveryCloseRemembersTheChoicesAndTheNextDialogOffersThem)
{
    VerwantenKeuze opties;
    opties.keuzes = vk::Verwanten | vk::BroersZusters | vk::Getuigen;
    opties.graad = 4;
    {
        // Changing a selection, then Cancel: its options are remembered all the same.
        TDlgGroepSelectie wijzig(nullptr, opties, boom.get());
        wijzig.show();
        EXPECT_EQ(wijzig.LeesOpties(), opties);
        wijzig.ButAnnuleer->click();
    }
    const auto& bewaard = Nsprogrammasettings::ProgramSettings.GroupSelection;
    EXPECT_TRUE(bewaard.Relationship);
    // SetUp remembered person as the choice, so this shows that the former main choice is cleared
    // and not merely joined by the new one.
    EXPECT_FALSE(bewaard.Person);
    EXPECT_TRUE(bewaard.Sibling);
    EXPECT_TRUE(bewaard.Witness);
    EXPECT_EQ(bewaard.RelationshipGenerations, 4);
    // Offered again by a dialog that asks for the remembered choices, not by one that does not.
    EXPECT_EQ(Nieuw(true, false, true)->LeesOpties(), opties);
    // The settings still hold the choices of the cancelled dialog here, yet with the first flag
    // false the defaults are offered.
    EXPECT_EQ(Nieuw(false, false, true)->LeesOpties(), VerwantenKeuze());
}

TEST_F(TDlgGroepSelectieTest, OkMakesAKinshipGroupForANewGroupOnly)
{
    auto d = Nieuw();
    d->EdtGroepnaam->setText(QStringLiteral("Nazaten van Jan"));
    d->ButOK->click();
    EXPECT_EQ(d->result(), mrOk);
    const GROEP groep = d->Groep();
    ASSERT_NE(groep.Nummer(), 0u);
    EXPECT_EQ(groep.Soort(), GroepSoortVerwanten);
    // Read back from the tree, so that the kind and the name are checked as stored and not as the
    // dialog holds them.
    const GROEP opgeslagen = boom->LeesGroep(groep.Nummer());
    EXPECT_EQ(opgeslagen.Soort(), GroepSoortVerwanten);
    EXPECT_EQ(boom->Tekstbestand(stwf::GroepTekst)->Tekst(opgeslagen.Naam(), false),
              QStringLiteral("Nazaten van Jan"));

    const std::size_t groepen = boom->AlleGroepen().size();
    auto bestaand = Nieuw(true, false, true);
    bestaand->ButOK->click();
    // Number 0 means that no group was made. OK on a dialog for an existing group only hands over
    // the options; the count below confirms that the tree gained nothing.
    EXPECT_EQ(bestaand->Groep().Nummer(), 0u);
    EXPECT_EQ(boom->AlleGroepen().size(), groepen);
}

} // namespace
