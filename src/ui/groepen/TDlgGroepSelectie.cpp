/*
 * Lets the user choose which relatives make up a group, and on OK can add a new group to the tree.
 * Two tables tie each choice bit to its control and its remembered setting; the loops that load,
 * read and save all run over them. The constructors build the controls and fill them from a
 * VerwantenKeuze, after which showEvent may replace that with the remembered settings. LeesOpties
 * turns the controls back into bits, and done writes them to the program settings whichever button
 * closed the dialog.
 */
#include "ui/groepen/TDlgGroepSelectie.h"

#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

namespace vk = VerwantenKeuzeDelen;
using Keuzes = Nsprogrammasettings::TGroupSelection;

// The main choices: the bit, its radio button and its remembered value.
struct Hoofdkeuze
{
    std::uint32_t bit;
    // A pointer to a member, not to a widget: the table is a compile-time constant shared by all
    // dialogs, and each dialog resolves it on itself with this->*.
    QRadioButton* TDlgGroepSelectie::*knop;
    bool Keuzes::*bewaard;
};
// The size must equal the number of rows: a larger one would add rows with null member pointers,
// which the loops would then follow. Row order matters as well, because ZetOpties and LeesBewaard
// check the buttons in this order.
constexpr std::array<Hoofdkeuze, 9> kHoofdkeuzes{{
    {vk::Persoon, &TDlgGroepSelectie::RadPersoon, &Keuzes::Person},
    {vk::Voorgeslacht, &TDlgGroepSelectie::RadVoorgeslacht, &Keuzes::Ancestor},
    {vk::Stamreeks, &TDlgGroepSelectie::RadStamreeks, &Keuzes::Lineage},
    {vk::MatrilineaireReeks, &TDlgGroepSelectie::RadMatrilineaireReeks, &Keuzes::Matrilineal},
    {vk::VoorEnNageslacht, &TDlgGroepSelectie::RadVoorEnNageslacht, &Keuzes::AncestorAndDescendant},
    {vk::Nageslacht, &TDlgGroepSelectie::RadNageslacht, &Keuzes::Descendant},
    {vk::Genealogie, &TDlgGroepSelectie::RadGenealogie, &Keuzes::Genealogy},
    {vk::NageslachtVrouwelijk, &TDlgGroepSelectie::RadNageslachtVrouwelijkeLijn, &Keuzes::DescendantFemale},
    {vk::Verwanten, &TDlgGroepSelectie::RadVerwanten, &Keuzes::Relationship},
}};

// The relatives included: the bit, its check box and its remembered value.
struct Inclusief
{
    std::uint32_t bit;
    QCheckBox* TDlgGroepSelectie::*knop;
    bool Keuzes::*bewaard;
};
constexpr std::array<Inclusief, 11> kInclusief{{
    {vk::Ouders, &TDlgGroepSelectie::ChkOuders, &Keuzes::Parent},
    {vk::BroersZusters, &TDlgGroepSelectie::ChkBroersEnZusters, &Keuzes::Sibling},
    {vk::BroersZustersPlusPartners, &TDlgGroepSelectie::ChkPartnersBroersEnZusters, &Keuzes::SiblingPartner},
    {vk::BroersZustersOudersVanPartners, &TDlgGroepSelectie::ChkOudersPartnersBroersEnZusters,
     &Keuzes::SiblingParentPartner},
    {vk::Partners, &TDlgGroepSelectie::ChkPartners, &Keuzes::Partner},
    {vk::PartnersPlusOuders, &TDlgGroepSelectie::ChkOudersPartners, &Keuzes::PartnerParent},
    {vk::Kinderen, &TDlgGroepSelectie::ChkKinderen, &Keuzes::Child},
    {vk::KinderenPlusPartners, &TDlgGroepSelectie::ChkPartnersKinderen, &Keuzes::ChildPartner},
    {vk::KinderenOudersVanPartners, &TDlgGroepSelectie::ChkOudersPartnersKinderen,
     &Keuzes::ChildPartnerParent},
    {vk::Getuigen, &TDlgGroepSelectie::ChkGetuigen, &Keuzes::Witness},
    {vk::KoppelingenGekoppelden, &TDlgGroepSelectie::ChkKoppelingenInclusief, &Keuzes::Connections},
}};

// Joins the bits of both tables, so a row added there counts as known here without further work.
// ZetOpties uses the result to split off the bits that no control shows.
constexpr std::uint32_t BekendeBits()
{
    std::uint32_t bits = 0;
    for (const Hoofdkeuze& k : kHoofdkeuzes)
        bits |= k.bit;
    for (const Inclusief& k : kInclusief)
        bits |= k.bit;
    return bits;
}

} // namespace

// Bouw has to come first, since ZetOpties follows the widget pointers it fills. The default
// choices set here last until showEvent, which loads the remembered ones if nieuweGroep or
// bewaardeKeuzes is set.
TDlgGroepSelectie::TDlgGroepSelectie(QWidget* owner, const QString& groepnaam, bool bewaardeKeuzes,
                                     bool nieuweGroep, bool hoofdkeuzes, Stamboom* boom)
    : StirwenForm(owner), m_boom(boom), m_nieuweGroep(nieuweGroep), m_bewaardeKeuzes(bewaardeKeuzes),
      m_hoofdkeuzes(hoofdkeuzes)
{
    Bouw();
    EdtGroepnaam->setText(groepnaam);
    ZetHelpContext(this, nieuweGroep ? kHelpNieuweGroep : kHelpBestaandeGroep);
    ZetOpties(VerwantenKeuze());
    StyleForm();
}

// Edits a given choice: with both m_nieuweGroep and m_bewaardeKeuzes false, showEvent leaves
// opties in place and OK adds no group. The main choices are always visible in this form.
TDlgGroepSelectie::TDlgGroepSelectie(QWidget* owner, const VerwantenKeuze& opties, Stamboom* boom)
    : StirwenForm(owner), m_boom(boom), m_nieuweGroep(false), m_bewaardeKeuzes(false), m_hoofdkeuzes(true)
{
    Bouw();
    ZetOpties(opties);
    StyleForm();
}

// The widgets have the dialog or one of its panels as parent, so Qt deletes them with it.
TDlgGroepSelectie::~TDlgGroepSelectie() = default;

void TDlgGroepSelectie::Bouw()
{
    setObjectName(QStringLiteral("DlgGroepSelectie"));
    BorderStyle = bsSizeable;
    setWindowTitle(QStringLiteral("Groep"));
    setModal(true);

    auto* laag = new QVBoxLayout(this);
    PnlTop = new QWidget(this);
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    auto* boven = new QHBoxLayout(PnlTop);
    boven->setContentsMargins(0, 0, 0, 0);
    LblGroepnaam = new QLabel(QStringLiteral("Groepnaam"), PnlTop);
    LblGroepnaam->setObjectName(QStringLiteral("LblGroepnaam"));
    EdtGroepnaam = new QLineEdit(PnlTop);
    EdtGroepnaam->setObjectName(QStringLiteral("EdtGroepnaam"));
    boven->addWidget(LblGroepnaam);
    boven->addWidget(EdtGroepnaam, 1);
    laag->addWidget(PnlTop);

    auto* midden = new QHBoxLayout();
    PnlBottomLeft = new QGroupBox(QStringLiteral("Samenstelling"), this);
    PnlBottomLeft->setObjectName(QStringLiteral("PnlBottomLeft"));
    auto* keuzes = new QVBoxLayout(PnlBottomLeft);
    // One exclusive group for all radio buttons, so a single main choice holds across the headings
    // that divide them on screen.
    auto* groep = new QButtonGroup(this);
    const auto titel = [&](const char* tekst) {
        auto* label = new QLabel(QString::fromUtf8(tekst), PnlBottomLeft);
        QFont vet = label->font();
        vet.setBold(true);
        label->setFont(vet);
        keuzes->addWidget(label);
    };
    // The connected slot uses RadVerwanten, LblGraad and EdtGraad, which are created after most
    // buttons. No button may therefore be checked before Bouw has made them all; toggled also
    // fires when code calls setChecked.
    const auto radio = [&](const char* naam, const char* tekst) {
        auto* knop = new QRadioButton(QString::fromUtf8(tekst), PnlBottomLeft);
        knop->setObjectName(QString::fromLatin1(naam));
        groep->addButton(knop);
        keuzes->addWidget(knop);
        // Every main choice decides whether the degree can be given.
        connect(knop, &QRadioButton::toggled, this, [this] { RadVerwantenClick(); });
        return knop;
    };
    titel("Individu");
    RadPersoon = radio("RadPersoon", "Persoon");
    titel("Voorgeslacht");
    RadVoorgeslacht = radio("RadVoorgeslacht", "Kwartierstaat");
    RadStamreeks = radio("RadStamreeks", "Stamreeks");
    RadMatrilineaireReeks = radio("RadMatrilineaireReeks", "Matrilineaire reeks");
    titel("Voor- en nageslacht");
    RadVoorEnNageslacht = radio("RadVoorEnNageslacht", "Kwartierstaat en Parenteel");
    titel("Nageslacht");
    RadNageslacht = radio("RadNageslacht", "Parenteel");
    RadGenealogie = radio("RadGenealogie", "Genealogie");
    RadNageslachtVrouwelijkeLijn = radio("RadNageslachtVrouwelijkeLijn", "Nageslacht vrouwelijke lijn");
    titel("Overig");
    RadVerwanten = radio("RadVerwanten", "Verwanten");
    auto* graad = new QHBoxLayout();
    LblGraad = new QLabel(QStringLiteral("Graad"), PnlBottomLeft);
    LblGraad->setObjectName(QStringLiteral("LblGraad"));
    EdtGraad = new QLineEdit(PnlBottomLeft);
    EdtGraad->setObjectName(QStringLiteral("EdtGraad"));
    EdtGraad->setFixedWidth(40);
    // Digits only: a text the conversion could not read never gets in.
    EdtGraad->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), EdtGraad));
    graad->addSpacing(16);
    graad->addWidget(LblGraad);
    graad->addWidget(EdtGraad);
    graad->addStretch(1);
    keuzes->addLayout(graad);
    keuzes->addStretch(1);
    midden->addWidget(PnlBottomLeft);

    auto* rechts = new QGroupBox(QStringLiteral("Inclusief koppelingen met"), this);
    rechts->setObjectName(QStringLiteral("PnlBottomRight"));
    auto* vakjes = new QVBoxLayout(rechts);
    // inspringen only indents the box, by 16 pixels a level; which box enables which is decided in
    // ZetAfhankelijk.
    const auto vak = [&](const char* naam, const char* tekst, int inspringen) {
        auto* knop = new QCheckBox(QString::fromUtf8(tekst), rechts);
        knop->setObjectName(QString::fromLatin1(naam));
        if (inspringen == 0) {
            vakjes->addWidget(knop);
        } else {
            auto* rij = new QHBoxLayout();
            rij->addSpacing(16 * inspringen);
            rij->addWidget(knop, 1);
            vakjes->addLayout(rij);
        }
        // Uses clicked and not toggled: setChecked does not emit it, so loading the boxes or
        // setting them all with Shift does not call the handler again.
        connect(knop, &QCheckBox::clicked, this, [this, knop] { ChkOudersClick(knop); });
        return knop;
    };
    ChkOuders = vak("ChkOuders", "Ouders", 0);
    ChkBroersEnZusters = vak("ChkBroersEnZusters", "Broers en zusters", 0);
    ChkPartnersBroersEnZusters = vak("ChkPartnersBroersEnZusters", "Partners van broers en zusters", 1);
    ChkOudersPartnersBroersEnZusters = vak("ChkOudersPartnersBroersEnZusters", "Ouders van partners", 2);
    ChkPartners = vak("ChkPartners", "Partners", 0);
    ChkOudersPartners = vak("ChkOudersPartners", "Ouders van partners", 1);
    ChkKinderen = vak("ChkKinderen", "Kinderen", 0);
    ChkPartnersKinderen = vak("ChkPartnersKinderen", "Partners van kinderen", 1);
    ChkOudersPartnersKinderen = vak("ChkOudersPartnersKinderen", "Ouders van partners", 2);
    ChkGetuigen = vak("ChkGetuigen", "Getuigen", 0);
    ChkKoppelingenInclusief =
        vak("ChkKoppelingenInclusief", "Inclusief koppelingen van gekoppelde personen", 0);
    vakjes->addStretch(1);
    midden->addWidget(rechts, 1);
    laag->addLayout(midden, 1);

    auto* knoppen = new QHBoxLayout();
    knoppen->addStretch(1);
    ButOK = new QPushButton(QStringLiteral("OK"), this);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setDefault(true);
    ButAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    // Without this, Annuleer would become the default button when it gets the focus; now OK
    // remains the default.
    ButAnnuleer->setAutoDefault(false);
    knoppen->addWidget(ButOK);
    knoppen->addWidget(ButAnnuleer);
    laag->addLayout(knoppen);
    connect(ButOK, &QPushButton::clicked, this, [this] { ButOKClick(); });
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { done(mrCancel); });

    PnlTop->setVisible(m_nieuweGroep);
    PnlBottomLeft->setVisible(m_hoofdkeuzes);
    // Hiding the name row or the main choices shrinks the dialog in proportion. The multiplication
    // must come first: in whole numbers 430 / 470 is 0, while a design height of 470 gives 470 *
    // 430 / 470 = 430.
    const int hoogte = m_nieuweGroep ? kOntwerpHoogte : kOntwerpHoogte * 430 / 470;
    const int breedte = m_hoofdkeuzes ? kOntwerpBreedte : kOntwerpBreedte * 300 / 480;
    ZetClientSize(breedte, hoogte);
}

void TDlgGroepSelectie::ZetOpties(const VerwantenKeuze& opties)
{
    m_laden = true;
    // The group is exclusive, so if several main bits are set, the last one in table order stays
    // checked. If none is set, a button that was already checked stays so, because Qt does not
    // uncheck the checked button of an exclusive group.
    for (const Hoofdkeuze& k : kHoofdkeuzes)
        (this->*k.knop)->setChecked((opties.keuzes & k.bit) != 0);
    for (const Inclusief& k : kInclusief)
        (this->*k.knop)->setChecked((opties.keuzes & k.bit) != 0);
    EdtGraad->setText(QString::number(opties.graad));
    // Keeps the bits that no control stands for, so LeesOpties can hand them back unchanged
    // instead of dropping them.
    m_overigeBits = opties.keuzes & ~BekendeBits();
    m_laden = false;
    ZetAfhankelijk();
}

// Leaves m_overigeBits as ZetOpties set it and does not update the dependent boxes; showEvent
// calls ZetAfhankelijk afterwards for that.
void TDlgGroepSelectie::LeesBewaard()
{
    const Keuzes& bewaard = Nsprogrammasettings::ProgramSettings.GroupSelection;
    m_laden = true;
    for (const Hoofdkeuze& k : kHoofdkeuzes)
        (this->*k.knop)->setChecked(bewaard.*k.bewaard);
    for (const Inclusief& k : kInclusief)
        (this->*k.knop)->setChecked(bewaard.*k.bewaard);
    EdtGraad->setText(QString::number(bewaard.RelationshipGenerations));
    m_laden = false;
}

// An empty field does not convert and counts as 0. The clamp comes after that, so the result lies
// between kMinGraad and kMaxGraad whatever was typed.
int TDlgGroepSelectie::Graad() const
{
    bool ok = false;
    const int graad = EdtGraad->text().toInt(&ok);
    return std::clamp(ok ? graad : 0, kMinGraad, kMaxGraad);
}

VerwantenKeuze TDlgGroepSelectie::LeesOpties() const
{
    VerwantenKeuze opties;
    opties.graad = static_cast<std::uint32_t>(Graad());
    std::uint32_t bits = m_overigeBits;
    if (m_hoofdkeuzes) {
        for (const Hoofdkeuze& k : kHoofdkeuzes)
            if ((this->*k.knop)->isChecked()) bits |= k.bit;
    } else {
        // With the main choices hidden, the radio buttons are not consulted and the choice always
        // starts from the person alone.
        bits |= vk::Persoon;
    }
    // A disabled box still counts: unticking its main box does not clear it.
    for (const Inclusief& k : kInclusief)
        if ((this->*k.knop)->isChecked()) bits |= k.bit;
    opties.keuzes = bits;
    return opties;
}

void TDlgGroepSelectie::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Lets the next done save again, so a dialog shown a second time also remembers its choices.
    m_gesloten = false;
    if (m_nieuweGroep || m_bewaardeKeuzes) LeesBewaard();
    ZetAfhankelijk();
}

// Only enables and disables, ticks stay as they are. Both boxes below the siblings depend on the
// siblings box itself, not on each other, so the parents of partners can be chosen while the
// partners box is clear; the children work the same way.
void TDlgGroepSelectie::ZetAfhankelijk()
{
    RadVerwantenClick();
    const bool broers = ChkBroersEnZusters->isChecked();
    ChkPartnersBroersEnZusters->setEnabled(broers);
    ChkOudersPartnersBroersEnZusters->setEnabled(broers);
    ChkOudersPartners->setEnabled(ChkPartners->isChecked());
    const bool kinderen = ChkKinderen->isChecked();
    ChkPartnersKinderen->setEnabled(kinderen);
    ChkOudersPartnersKinderen->setEnabled(kinderen);
}

void TDlgGroepSelectie::RadVerwantenClick()
{
    const bool verwanten = RadVerwanten->isChecked();
    LblGraad->setEnabled(verwanten);
    EdtGraad->setEnabled(verwanten);
}

void TDlgGroepSelectie::ChkOudersClick(QCheckBox* sender)
{
    if (m_laden || !sender) return;
    if ((CurrentShiftState() & ssShift) != 0) {
        // clicked comes after the box has changed, so this is the new state: Shift-clicking an
        // empty box ticks every box, Shift-clicking a ticked one clears them all.
        const bool aan = sender->isChecked();
        for (const Inclusief& k : kInclusief)
            (this->*k.knop)->setChecked(aan);
        // The boxes these depend on have all just become aan, so they get the same value and
        // ZetAfhankelijk can be skipped.
        for (QCheckBox* afhankelijk : {ChkPartnersBroersEnZusters, ChkOudersPartnersBroersEnZusters,
                                       ChkOudersPartners, ChkPartnersKinderen, ChkOudersPartnersKinderen})
            afhankelijk->setEnabled(aan);
        return;
    }
    ZetAfhankelijk();
}

// Writes to the settings shared by the whole program, where LeesBewaard of a later dialog finds
// them. The degree is stored after clamping, not as typed.
void TDlgGroepSelectie::FormClose()
{
    Keuzes& bewaard = Nsprogrammasettings::ProgramSettings.GroupSelection;
    for (const Hoofdkeuze& k : kHoofdkeuzes)
        bewaard.*k.bewaard = (this->*k.knop)->isChecked();
    for (const Inclusief& k : kInclusief)
        bewaard.*k.bewaard = (this->*k.knop)->isChecked();
    bewaard.RelationshipGenerations = Graad();
}

// The flag is set before saving, so a repeated call in the same showing goes straight to the base
// class and leaves the settings alone.
void TDlgGroepSelectie::done(int result)
{
    // OK and Cancel alike remember the choices, once per showing.
    if (!m_gesloten) {
        m_gesloten = true;
        FormClose();
    }
    StirwenForm::done(result);
}

void TDlgGroepSelectie::ButOKClick()
{
    if (m_nieuweGroep && m_boom) {
        GROEP groep;
        groep.SetSoort(GroepSoortVerwanten);
        // The name is stored before the group, because the group record holds only the value
        // SetText returns for it. Without a text file no group is added and m_groep is reset.
        TxtFile<char16_t>* namen = m_boom->Tekstbestand(stwf::GroepTekst);
        // The name is taken as it stands; an empty one too.
        groep.SetNaam(namen ? namen->SetText(EdtGroepnaam->text(), true) : 0);
        // A refused group keeps number 0: the callers then add nothing.
        if (namen && m_boom->GroepToevoegen(groep))
            m_groep = groep;
        else
            m_groep = GROEP();
    }
    // Comes last, so m_groep is already final when the dialog closes.
    done(mrOk);
}
