/*
 * Lets the user type a new person or pick an existing one, with a kind that fits the role, and
 * keeps the result in m_invoer. VulSoorten() fills the controls from a NieuwPersoon; typing leads
 * through VulPersoon() to a probe record that moves the list to the matching place. A pick goes
 * the other way: the chosen record fills the fields and locks them. On OK, Controleer() turns
 * texts into store numbers and OKBtnClick() writes a new person to the tree before closing.
 * m_vullen mutes the handlers while filling, and m_nieuwIngevoerd tells typed from picked.
 */
#include "ui/relatie/TDlgRelatie.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "person/objPersonenLijst.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/KoppelKnoppen.h"
#include "ui/TdlgQuestion.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/WindowTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Becomes null by itself when the dialog is destroyed. With more than one dialog, the last one
// made is found here.
QPointer<TDlgRelatie> s_instance;

// The items of the kind list per role, with the code each position returns.
struct Soortitem
{
    const char* tekst;
    std::int32_t code;
};

// Position and code part ways for a partner: "Geen relatie" is at position 5 with code 4,
// "Onbekende relatievorm" at position 4 with code 5. A role without kinds gives an empty list,
// which callers take as a sign to disable the kind box.
std::vector<Soortitem> Soorten(std::int16_t rol)
{
    switch (rol) {
    case RolPartner:
        return {{"Huwelijk", 0}, {"Geregistreerd partnerschap", 1}, {"Samenleven", 2}, {"Relatie", 3},
                {"Onbekende relatievorm", 5}, {"Geen relatie", 4}};
    case RolOuder:
        return {{"Biologische ouder", 0}, {"Adoptieouder", 1}, {"Pleegouder", 2}, {"Stiefouder", 3},
                {"Wettige ouder", 4}};
    case RolKind:
        return {{"Biologisch kind", 0}, {"Adoptiekind", 1}, {"Pleegkind", 2}, {"Stiefkind", 3}, {"Wettig kind", 4}};
    case RolHuwelijksgetuige:
        return {{"Burgerlijk huwelijk", 0}, {"Kerkelijk huwelijk", 1}, {"Ondertrouw", 2}};
    case RolGeboortegetuige:
        return {{"Aangifte geboorte", 0}, {"Doop", 1}};
    case RolOverlijdensgetuige:
        return {{"Aangifte overlijden", 0}, {"Begrafenis of crematie", 1}};
    default:
        return {};
    }
}

QString Opschrift(std::int16_t rol, bool alleenToevoegen)
{
    const auto kies = [alleenToevoegen](const char* toevoegen, const char* koppelen) {
        return Vertaal(QString::fromUtf8(alleenToevoegen ? toevoegen : koppelen));
    };
    switch (rol) {
    case RolPersoon:
        return Vertaal(QStringLiteral("Persoon toevoegen"));
    case RolPartner:
        return kies("Partner toevoegen", "Partner koppelen");
    case RolOuder:
        return kies("Ouder toevoegen", "Ouder koppelen");
    case RolKind:
        return kies("Kind toevoegen", "Kind koppelen");
    case RolHuwelijksgetuige:
    case RolRelatiegetuige:
    case RolGeboortegetuige:
    case RolOverlijdensgetuige:
        return kies("Getuige toevoegen", "Getuige koppelen");
    default:
        return Vertaal(QStringLiteral("Relatie"));
    }
}

// The list of the tree's display order, positioned by the person order.
class EenvoudigeLijst : public QListWidget, public RelatieLijst
{
public:
    explicit EenvoudigeLijst(QWidget* eigenaar) : QListWidget(eigenaar)
    {
        setObjectName(QStringLiteral("Lijst"));
        connect(this, &QListWidget::itemDoubleClicked, this, [this] {
            if (BijKiezen) BijKiezen();
        });
    }
    void ZetStamboom(Stamboom* boom) override
    {
        m_boom = boom;
        clear();
    }
    void Vernieuw(const PERSOON_REC& probe) override
    {
        if (!m_boom) return;
        const objPersonenLijst& personen = m_boom->Personenlijst();
        const std::uint32_t aantal = personen.SortedCount();
        // Runs after every key, so the rows are rebuilt only when something changed. The row count
        // is compared too, because taking persons out of the display order or putting them back
        // changes the number of rows.
        if (std::uint32_t(count()) != aantal || m_wijziging != m_boom->Wijzigingsteller()) {
            clear();
            for (std::uint32_t i = 0; i < aantal; ++i) {
                // Rows are added in display order, so the position that Pos() gives below can
                // serve directly as a row number.
                const std::uint32_t nummer = personen.SortedAt(i);
                auto* item = new QListWidgetItem(m_boom->PersoonRegel(personen.GetPersoon(nummer).Persoon, 3, true), this);
                // The row number says nothing about who is shown, so each row carries its person's
                // number.
                item->setData(Qt::UserRole, nummer);
            }
            m_wijziging = m_boom->Wijzigingsteller();
        }
        const std::int32_t positie = personen.Pos(probe);
        // A position outside the list leaves the current row where it was.
        if (positie >= 0 && positie < count()) {
            setCurrentRow(positie);
            scrollToItem(item(positie));
        }
    }
    std::uint32_t HuidigePersoon() const override
    {
        const QListWidgetItem* i = currentItem();
        // 0 stands for no current row; ButKiesUitLijstClick() then does nothing.
        return i ? i->data(Qt::UserRole).toUInt() : 0;
    }
    void WisSelectie() override
    {
        // Clearing the selection alone would leave a current row, and HuidigePersoon() would still
        // return its person.
        setCurrentRow(-1);
        clearSelection();
    }

private:
    Stamboom* m_boom = nullptr;
    std::uint64_t m_wijziging = 0;
};

QString Getrimd(const QLineEdit* e)
{
    return e->text().trimmed();
}

// Date 0 means no date and gives an empty field.
QString DatumTekst(std::uint32_t datum)
{
    return datum ? objDate(datum).Text() : QString();
}

} // namespace

// One set of defaults for all dialogs. VulSoorten() fills it when asked to remember, and
// ButWisInvoerClick() puts it back.
TDlgRelatie::Voorinstelling TDlgRelatie::s_voorinstelling;

NieuwPersoon::NieuwPersoon()
{
    Persoon.Persoon.Geslacht = 0;
    Persoon.Persoon.Begraafwijze = 0;
}

TDlgRelatie* TDlgRelatie::Instance()
{
    return s_instance.data();
}

TDlgRelatie::TDlgRelatie(QWidget* owner, const LijstMaker& lijst) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgRelatie"));
    setWindowTitle(QStringLiteral("Relatie"));
    MaakControls(lijst);
    s_instance = this;
    StyleForm();
}

TDlgRelatie::~TDlgRelatie() = default;

// The list is held as a plain widget, so its RelatieLijst side is found with a cast at run time.
// Callers that may run without a list check for null.
RelatieLijst* TDlgRelatie::Lijst() const
{
    return dynamic_cast<RelatieLijst*>(m_lijst.data());
}

// Builds the form from top to bottom, with r as the grid row in use. Items that share a row use r
// as it is, and the last one steps it.
void TDlgRelatie::MaakControls(const LijstMaker& lijst)
{
    auto* hoofd = new QVBoxLayout(this);
    auto* boven = new QGridLayout();
    hoofd->addLayout(boven);
    int r = 0;
    CmbSoort = new QComboBox(this);
    CmbSoort->setObjectName(QStringLiteral("CmbSoort"));
    boven->addWidget(new QLabel(QStringLiteral("Type"), this), r, 0);
    boven->addWidget(CmbSoort, r++, 1, 1, 3);
    connect(CmbSoort, &QComboBox::currentIndexChanged, this, [this](int p) { CmbSoortChange(p); });

    PnlGeslacht = new QFrame(this);
    PnlGeslacht->setObjectName(QStringLiteral("PnlGeslacht"));
    PnlGeslacht->setFocusPolicy(Qt::StrongFocus);
    auto* geslacht = new QHBoxLayout(PnlGeslacht);
    geslacht->setSpacing(5);
    const auto knop = [&](QRadioButton*& b, const char* naam, const char* tekst) {
        b = new QRadioButton(QString::fromUtf8(tekst), PnlGeslacht);
        b->setObjectName(QString::fromUtf8(naam));
        // An exclusive group could not go back to no button checked, which the dialog needs to see
        // that no sex was chosen. GeslachtGeklikt() keeps the buttons exclusive by hand instead.
        b->setAutoExclusive(false);
        geslacht->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, b] { GeslachtGeklikt(b); });
    };
    knop(RbMan, "RbMan", "Man");
    knop(RbVrouw, "RbVrouw", "Vrouw");
    knop(RbMV, "RbMV", "M/V");
    geslacht->addStretch();
    boven->addWidget(PnlGeslacht, r++, 1, 1, 3);

    const auto edit = [&](QLineEdit*& e, const char* naam, const char* hint, int tag) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(naam));
        e->setFrame(false);
        e->setToolTip(QString::fromUtf8(hint));
        // The tag tells eventFilter() which text store completes the field: 1 surname, 2 prefix, 3
        // first names and call name, 4 places, 10 code. Dates get 0 and are not completed.
        ZetTag(e, tag);
        e->installEventFilter(this);
    };
    edit(EdtCode, "EdtCode", "Eigen code van de persoon", 10);
    boven->addWidget(new QLabel(QStringLiteral("Code"), this), r, 0);
    boven->addWidget(EdtCode, r++, 1);
    edit(EdtNaam, "EdtNaam", "Achternaam", 1);
    edit(EdtTussenvoegsel, "EdtTussenvoegsel", "Tussenvoegsel(s)", 2);
    boven->addWidget(new QLabel(QStringLiteral("Naam"), this), r, 0);
    boven->addWidget(EdtNaam, r, 1, 1, 2);
    boven->addWidget(EdtTussenvoegsel, r++, 3);
    edit(EdtVoornaam, "EdtVoornaam", "Voornamen", 3);
    edit(EdtRoepnaam, "EdtRoepnaam", "Roepnaam", 3);
    boven->addWidget(EdtVoornaam, r, 1, 1, 2);
    boven->addWidget(EdtRoepnaam, r++, 3);
    // The name boxes show what they hold while empty, as on the person pages.
    for (QLineEdit* e : {EdtNaam, EdtTussenvoegsel, EdtVoornaam, EdtRoepnaam})
        e->setPlaceholderText(e->toolTip());
    // Leaves r alone, because the birth row still gets the stillborn box in its last column. The
    // caller steps to the next row.
    const auto datumRij = [&](QWidget* label, QLineEdit*& datum, const char* dnaam, const char* dhint,
                              QLineEdit*& plaats, const char* pnaam, const char* phint) {
        edit(datum, dnaam, dhint, 0);
        edit(plaats, pnaam, phint, 4);
        boven->addWidget(label, r, 0);
        auto* rij = new QHBoxLayout();
        rij->addWidget(datum);
        rij->addWidget(new QLabel(QStringLiteral("te"), this));
        boven->addLayout(rij, r, 1);
        boven->addWidget(plaats, r, 2);
    };
    datumRij(new QLabel(QStringLiteral("Geb"), this), EdtGeborenDatum, "EdtGeborenDatum", "Datum geboorte",
             EdtGeborenPlaats, "EdtGeborenPlaats", "Plaats geboorte");
    ChkLevenloos = new QCheckBox(QStringLiteral("Levenloos"), this);
    ChkLevenloos->setObjectName(QStringLiteral("ChkLevenloos"));
    boven->addWidget(ChkLevenloos, r++, 3);
    datumRij(new QLabel(QStringLiteral("Ged"), this), EdtDoopDatum, "EdtDoopDatum", "Datum doop", EdtDoopPlaats,
             "EdtDoopPlaats", "Plaats gedoopt");
    ++r;
    // The check box takes the place of the label in its row.
    ChkOvl = new QCheckBox(QStringLiteral("Ovl"), this);
    ChkOvl->setObjectName(QStringLiteral("ChkOvl"));
    datumRij(ChkOvl, EdtOverlijdenDatum, "EdtOverlijdenDatum", "Datum overlijden", EdtOverlijdenPlaats,
             "EdtOverlijdenPlaats", "Plaats overlijden");
    ++r;
    datumRij(new QLabel(QStringLiteral("Bgr"), this), EdtBegravenDatum, "EdtBegravenDatum", "Datum begraven",
             EdtBegravenPlaats, "EdtBegravenPlaats", "Plaats begraven");
    ++r;

    auto* snel = new QHBoxLayout();
    const KeuzeKnoppen keuze = MaakKeuzeKnoppen(
        this, snel, QStringLiteral("ButKiesUitLijst"), [this] { ButWisInvoerClick(); },
        [this] { ButKiesUitLijstClick(); });
    ButWisInvoer = keuze.WisInvoer;
    ButKiesUitLijst = keuze.KiesUitLijst;
    hoofd->addLayout(snel);

    auto* midden = new QFrame(this);
    midden->setObjectName(QStringLiteral("PnlMidden"));
    auto* middenLayout = new QVBoxLayout(midden);
    middenLayout->setContentsMargins(10, 0, 10, 10);
    m_lijst = lijst ? lijst(midden) : nullptr;
    // The maker may be absent or may give a widget that is no RelatieLijst. Either way the simple
    // list takes over, so that Lijst() can be used without a check just below.
    if (!dynamic_cast<RelatieLijst*>(m_lijst.data())) {
        delete m_lijst.data();
        m_lijst = new EenvoudigeLijst(midden);
    }
    middenLayout->addWidget(m_lijst);
    // A double click in the list and the pick button end in the same handler.
    Lijst()->BijKiezen = [this] { ButKiesUitLijstClick(); };
    hoofd->addWidget(midden, 1);

    const KoppelKnoppen knoppen =
        MaakKoppelKnoppen(this, hoofd, [this](int resultaat) { OKBtnClick(resultaat); });
    ButVolgende = knoppen.Volgende;
    ButOK = knoppen.OK;
    CancelBtn = knoppen.Annuleer;
    setMinimumSize(400, 500);
}

// The edit boxes that are locked and unlocked together. The sex buttons and check boxes are no
// edit boxes and are handled beside this list.
QList<QLineEdit*> TDlgRelatie::PersoonVelden() const
{
    return {EdtCode,          EdtNaam,          EdtTussenvoegsel,    EdtVoornaam,         EdtRoepnaam,
            EdtGeborenDatum,  EdtGeborenPlaats, EdtDoopDatum,        EdtDoopPlaats,       EdtOverlijdenDatum,
            EdtOverlijdenPlaats, EdtBegravenDatum, EdtBegravenPlaats};
}

QString TDlgRelatie::Tekst(int store, std::uint32_t nummer) const
{
    if (!Boom || nummer == 0) return {};
    return Boom->TekstVan(static_cast<stwf>(store), nummer);
}

// Serves the probe, which is rebuilt at every key, so it searches where Bewaar() adds: half-typed
// names must not end up in the store. 0 means an empty text, no tree or no store.
std::uint32_t TDlgRelatie::Dichtstbij(int store, const QString& tekst) const
{
    if (!Boom || tekst.isEmpty()) return 0;
    TxtFile<char16_t>* t = Boom->Tekstbestand(static_cast<stwf>(store));
    return t ? t->FindNearest(tekst) : 0;
}

// Returns 0 for an empty text or without a tree. For any other text Controleer() reads 0 as a
// refusal by the store.
std::uint32_t TDlgRelatie::Bewaar(int store, const QString& tekst) const
{
    if (!Boom || tekst.isEmpty()) return 0;
    return Boom->TekstToevoegen(static_cast<stwf>(store), tekst);
}

// No button checked is something else than the M/V button: the first gives GeslachtGeenKeuze,
// which Controleer() rejects, the second GeslachtOnbekend, which it accepts.
std::uint8_t TDlgRelatie::GekozenGeslacht() const
{
    if (RbMan->isChecked()) return GeslachtMan;
    if (RbVrouw->isChecked()) return GeslachtVrouw;
    if (RbMV->isChecked()) return GeslachtOnbekend;
    return GeslachtGeenKeuze;
}

// A value that matches none of the three clears all buttons. Setting them from code does not emit
// clicked, so GeslachtGeklikt() does not run.
void TDlgRelatie::ZetGeslacht(std::uint8_t geslacht)
{
    RbMan->setChecked(geslacht == GeslachtMan);
    RbVrouw->setChecked(geslacht == GeslachtVrouw);
    RbMV->setChecked(geslacht == GeslachtOnbekend);
}

// Shows a person with role and kind, and makes it the current m_invoer. The argument may be
// m_invoer itself, as after a pick, so nothing here may change m_invoer before the argument has
// been read.
void TDlgRelatie::VulSoorten(const NieuwPersoon& persoon, bool onthoud)
{
    // Clearing the kind box sets its index to -1 and the first added item sets it to 0. Without
    // this flag CmbSoortChange() would write that 0 into m_invoer.Soort, possibly the very value
    // about to be read.
    m_vullen = true;
    CmbSoort->clear();
    setWindowTitle(Opschrift(persoon.Rol, persoon.AlleenToevoegen));
    const auto items = Soorten(persoon.Rol);
    for (const Soortitem& s : items) CmbSoort->addItem(Vertaal(QString::fromUtf8(s.tekst)));
    // A kind outside the list is pulled to its nearest end: with three kinds, 7 selects position
    // 2.
    if (!items.empty()) CmbSoort->setCurrentIndex(std::clamp<int>(persoon.Soort, 0, int(items.size()) - 1));
    CmbSoort->setEnabled(!items.empty());
    ChkLevenloos->setVisible(persoon.Rol == RolPersoon || persoon.Rol == RolKind);
    m_invoer = persoon;
    // A pick and a cleared form pass false, so the remembered sex, surname and prefix stay those
    // of the last call that asked to keep them.
    if (onthoud)
        s_voorinstelling = {persoon.Persoon.Persoon.Geslacht, persoon.Persoon.Persoon.Achternaam,
                            persoon.Persoon.Persoon.Tussenvoegsel};
    const PERSOON& p = persoon.Persoon.Persoon;
    ZetGeslacht(p.Geslacht);
    EdtCode->setText(Tekst(int(stwf::Code), p.Code));
    // The surname number is signed, and only a value above 0 is looked up as a text.
    EdtNaam->setText(p.Achternaam > 0 ? Tekst(int(stwf::Achternaam), std::uint32_t(p.Achternaam)) : QString());
    EdtTussenvoegsel->setText(Tekst(int(stwf::Tussenvoegsel), p.Tussenvoegsel));
    EdtVoornaam->setText(Tekst(int(stwf::Voornaam), p.Voornamen));
    // The call name shares the store of the first names.
    EdtRoepnaam->setText(Tekst(int(stwf::Voornaam), p.Roepnaam));
    EdtGeborenPlaats->setText(Tekst(int(stwf::Plaats), p.GeboortePlaats));
    EdtDoopPlaats->setText(Tekst(int(stwf::Plaats), p.DoopPlaats));
    EdtOverlijdenPlaats->setText(Tekst(int(stwf::Plaats), p.OverlijdensPlaats));
    EdtBegravenPlaats->setText(Tekst(int(stwf::Plaats), p.BegraafPlaats));
    EdtGeborenDatum->setText(DatumTekst(p.GeboorteDatum));
    EdtDoopDatum->setText(DatumTekst(p.DoopDatum));
    EdtOverlijdenDatum->setText(DatumTekst(p.OverlijdensDatum));
    EdtBegravenDatum->setText(DatumTekst(p.BegraafDatum));
    ChkOvl->setChecked(persoon.Overleden);
    ChkLevenloos->setChecked(persoon.Levenloos);
    m_vullen = false;
}

// Switched off after a pick, because the fields then show an existing person that OK does not
// write back. The list, its buttons and the kind box are left alone.
void TDlgRelatie::VeldenInschakelen(bool aan)
{
    for (QLineEdit* e : PersoonVelden()) e->setEnabled(aan);
    ChkOvl->setEnabled(aan);
    ChkLevenloos->setEnabled(aan);
    PnlGeslacht->setEnabled(aan);
}

// Brings the tree's display order to its proper starting state: without the two groups while a
// ZonderPersonen is alive, otherwise complete. The order belongs to the tree and not to this
// dialog, so it has to be put back when the dialog hides.
void TDlgRelatie::HerstelLijst()
{
    if (!Boom) return;
    if (m_zonder)
        Boom->PersonenUitLijstVerwijderen(m_zonderEerste, m_zonderTweede);
    else
        Boom->Personenlijst().HerstelVolledigeLijst();
}

// Keeps two groups of persons out of the list for as long as this object lives. The groups and the
// flag are set first, since HerstelLijst() reads them.
TDlgRelatie::ZonderPersonen::ZonderPersonen(TDlgRelatie& dlg, Personen eerste, Personen tweede) : m_dlg(&dlg)
{
    dlg.m_zonderEerste = std::move(eerste);
    dlg.m_zonderTweede = std::move(tweede);
    dlg.m_zonder = true;
    dlg.HerstelLijst();
}

TDlgRelatie::ZonderPersonen::~ZonderPersonen()
{
    if (!m_dlg) return;
    // With the flag down, HerstelLijst() below takes the branch that restores the complete list.
    m_dlg->m_zonder = false;
    m_dlg->m_zonderEerste.clear();
    m_dlg->m_zonderTweede.clear();
    m_dlg->HerstelLijst();
}

// Prepares the dialog anew at each showing, since the same object can be shown again. The display
// order is restored before the list gets its tree, and the list has its tree before VulPersoon()
// positions it.
void TDlgRelatie::showEvent(QShowEvent* event)
{
    const auto& plek = Nsprogrammasettings::ProgramSettings.Connect;
    // A size of 0 counts as not stored: with nothing stored the window becomes 600 by 800 at 30,
    // 30. Small sizes are raised, so a stored width of 100 becomes 150.
    const int breedte = std::max(150, plek.ScreenWidth > 0 ? plek.ScreenWidth : 600);
    const int hoogte = std::max(150, plek.ScreenHeight > 0 ? plek.ScreenHeight : 800);
    // The stored position is used only together with a full stored size, because a position of 0
    // cannot be told from one that was not stored.
    const bool bekend = plek.ScreenWidth > 0 && plek.ScreenHeight > 0;
    move(std::max(0, bekend ? plek.ScreenLeft : 30), std::max(0, bekend ? plek.ScreenTop : 30));
    resize(breedte, hoogte);
    KeepFormOnScreen(this);
    if (Boom) Boom->DialoogVlag = 1;
    StirwenForm::showEvent(event);
    ApplyEnabled();
    ButKiesUitLijst->setVisible(!m_invoer.AlleenToevoegen);
    // Goes further than VulSoorten(), which looks only at whether the role has kinds: when only
    // adding, the kind is fixed as well.
    CmbSoort->setEnabled(!m_invoer.AlleenToevoegen && !Soorten(m_invoer.Rol).empty());
    ButVolgende->setText(Vertaal(m_invoer.AlleenToevoegen ? QStringLiteral("Volgende toevoegen")
                                                           : QStringLiteral("Volgende koppelen")));
    m_nieuwIngevoerd = true;
    m_getypt = false;
    VeldenInschakelen(true);
    HerstelLijst();
    if (RelatieLijst* lijst = Lijst()) {
        lijst->ZetStamboom(Boom);
        lijst->WisSelectie();
    }
    VulPersoon();
    // The focus goes to the first thing still to be filled in: the sex, else the first names when
    // a surname is already given, else the surname.
    if (GekozenGeslacht() == GeslachtGeenKeuze)
        PnlGeslacht->setFocus();
    else if (!EdtNaam->text().isEmpty())
        EdtVoornaam->setFocus();
    else
        EdtNaam->setFocus();
}

// Keeps the place for the next showEvent(). x() and y() count the window frame, as move() does,
// and width() and height() leave it out, as resize() does, so the window does not creep from one
// showing to the next.
void TDlgRelatie::hideEvent(QHideEvent* event)
{
    auto& plek = Nsprogrammasettings::ProgramSettings.Connect;
    plek.ScreenLeft = x();
    plek.ScreenTop = y();
    plek.ScreenWidth = width();
    plek.ScreenHeight = height();
    HerstelLijst();
    if (Boom) Boom->DialoogVlag = 0;
    StirwenForm::hideEvent(event);
}

// Without write access neither clearing the form nor picking a person is offered.
void TDlgRelatie::ApplyEnabled()
{
    const bool schrijven = !nsStirwen::ReadOnlyMode;
    ButWisInvoer->setEnabled(schrijven);
    ButKiesUitLijst->setEnabled(schrijven);
}

// Builds a record from what is in the fields now and lets the list go to the place where such a
// person would stand. The record is a search key and is not stored. Without a tree or list nothing
// happens.
void TDlgRelatie::VulPersoon()
{
    RelatieLijst* lijst = Lijst();
    if (!lijst || !Boom) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PERSOON_REC probe;
    PERSOON& p = probe.Persoon;
    const std::uint8_t geslacht = GekozenGeslacht();
    // The probe cannot carry "no choice yet", so that is searched as unknown.
    p.Geslacht = geslacht == GeslachtGeenKeuze ? GeslachtOnbekend : geslacht;
    // Half-typed text is matched to the nearest stored one, so the list follows before the name is
    // complete.
    p.Achternaam = std::int32_t(Dichtstbij(int(stwf::Achternaam), Getrimd(EdtNaam)));
    p.Tussenvoegsel = Dichtstbij(int(stwf::Tussenvoegsel), Getrimd(EdtTussenvoegsel));
    p.Voornamen = Dichtstbij(int(stwf::Voornaam), Getrimd(EdtVoornaam));
    p.Roepnaam = Dichtstbij(int(stwf::Voornaam), Getrimd(EdtRoepnaam));
    p.Code = Dichtstbij(int(stwf::Code), Getrimd(EdtCode));
    p.GeboortePlaats = Dichtstbij(int(stwf::Plaats), Getrimd(EdtGeborenPlaats));
    p.DoopPlaats = Dichtstbij(int(stwf::Plaats), Getrimd(EdtDoopPlaats));
    p.OverlijdensPlaats = Dichtstbij(int(stwf::Plaats), Getrimd(EdtOverlijdenPlaats));
    p.BegraafPlaats = Dichtstbij(int(stwf::Plaats), Getrimd(EdtBegravenPlaats));
    p.GeboorteDatum = objDate::Parse(Getrimd(EdtGeborenDatum));
    p.DoopDatum = objDate::Parse(Getrimd(EdtDoopDatum));
    p.OverlijdensDatum = objDate::Parse(Getrimd(EdtOverlijdenDatum));
    p.BegraafDatum = objDate::Parse(Getrimd(EdtBegravenDatum));
    lijst->Vernieuw(probe);
    QApplication::restoreOverrideCursor();
}

// Keeps the three buttons exclusive, which Qt does not do here, and moves the list to the new sex.
void TDlgRelatie::GeslachtGeklikt(QRadioButton* knop)
{
    if (m_vullen) return;
    for (QRadioButton* b : {RbMan, RbVrouw, RbMV})
        if (b != knop) b->setChecked(false);
    // A click on the button that was already checked has just unchecked it. Setting it again means
    // a user cannot click a choice away.
    knop->setChecked(true);
    HerstelLijst();
    VulPersoon();
}

void TDlgRelatie::CmbSoortChange(int positie)
{
    // A negative position means the box has no current item, so there is no kind to keep.
    if (m_vullen || positie < 0) return;
    m_invoer.Soort = positie;
    if ((m_invoer.Rol == RolOuder || m_invoer.Rol == RolKind) && positie != 0) HerstelLijst();
    VulPersoon();
}

// Takes over the person on the list's current row, without closing the dialog: the user still
// confirms with OK.
void TDlgRelatie::ButKiesUitLijstClick()
{
    // The button is hidden when only adding, but a double click in the list also comes here and
    // has to be refused.
    if (m_invoer.AlleenToevoegen || !Boom) return;
    RelatieLijst* lijst = Lijst();
    const std::uint32_t nummer = lijst ? lijst->HuidigePersoon() : 0;
    if (nummer == 0) return;
    const PERSOON_REC gekozen = Boom->GeefPersoon(nummer);
    // Number 0 marks an empty record, so there is nobody to take over.
    if (gekozen.Persoon.Nummer == 0) return;
    m_invoer.Persoon = gekozen;
    // VulSoorten() sets the two check boxes from these fields and not from the record's flags, so
    // they must be copied first.
    m_invoer.Overleden = gekozen.Persoon.Vlag(PersoonVlag::Overleden);
    m_invoer.Levenloos = gekozen.Persoon.Vlag(PersoonVlag::Levenloos);
    VulSoorten(m_invoer, false);
    // From here on OK hands this person on and writes no new one to the tree.
    m_nieuwIngevoerd = false;
    VeldenInschakelen(false);
}

// Starts a new person with the same role and kind and the remembered sex, surname and prefix. The
// number starts over too, so the picked person is no longer involved.
void TDlgRelatie::ButWisInvoerClick()
{
    NieuwPersoon schoon;
    schoon.Rol = m_invoer.Rol;
    schoon.Soort = CmbSoort->isEnabled() ? std::max(0, CmbSoort->currentIndex()) : m_invoer.Soort;
    schoon.AlleenToevoegen = m_invoer.AlleenToevoegen;
    schoon.Persoon.Persoon.Geslacht = s_voorinstelling.geslacht;
    schoon.Persoon.Persoon.Achternaam = s_voorinstelling.achternaam;
    schoon.Persoon.Persoon.Tussenvoegsel = s_voorinstelling.tussenvoegsel;
    VulSoorten(schoon, false);
    VeldenInschakelen(true);
    HerstelLijst();
    VulPersoon();
    // After a pick this was false; left so, OK would close without storing what the user typed
    // next.
    m_nieuwIngevoerd = true;
}

// Checks the input and completes m_invoer; the output is filled only when the result is true. A
// picked person passes with just its kind worked out, because its fields were locked.
bool TDlgRelatie::Controleer(NieuwPersoon& uit)
{
    // The code of the kind list's position.
    const auto items = Soorten(m_invoer.Rol);
    if (!items.empty()) {
        const int positie = CmbSoort->currentIndex();
        std::int32_t code = 0;
        if (positie >= 0 && positie < int(items.size())) code = items[std::size_t(positie)].code;
        // Soort held a position in the list and now holds the code of that kind: for a partner,
        // position 5 becomes 4.
        m_invoer.Soort = code;
    }
    if (m_nieuwIngevoerd) {
        const std::uint8_t geslacht = GekozenGeslacht();
        // A call name alone with M/V checked is enough; a surname without any sex is not. Fields
        // with only spaces count as empty.
        if ((Getrimd(EdtNaam).isEmpty() && Getrimd(EdtRoepnaam).isEmpty() && Getrimd(EdtVoornaam).isEmpty()) ||
            geslacht == GeslachtGeenKeuze) {
            ShowError(QStringLiteral("Voer in ieder geval de geslachtsaanduiding in en minimaal een van de volgende "
                                     "velden: achternaam, voornaam of roepnaam."));
            return false;
        }
        PERSOON& p = m_invoer.Persoon.Persoon;
        // A number that is already set is kept, so only a person without one draws a new one.
        if (p.Nummer == 0 && Boom) p.Nummer = Boom->Personenlijst().NextFreeNumber();
        // A text its store refused (the store told the user why) keeps the
        // dialog open with nothing stored: the person would lose that field.
        bool geweigerd = false;
        const auto bewaar = [&](stwf store, const QLineEdit* veld) {
            const QString tekst = Getrimd(veld);
            const std::uint32_t id = Bewaar(int(store), tekst);
            // An empty field also gives 0 and is fine. Without a tree every text gives 0, which is
            // no refusal either.
            if (id == 0 && !tekst.isEmpty() && Boom) geweigerd = true;
            return id;
        };
        p.Code = bewaar(stwf::Code, EdtCode);
        p.Achternaam = std::int32_t(bewaar(stwf::Achternaam, EdtNaam));
        p.Tussenvoegsel = bewaar(stwf::Tussenvoegsel, EdtTussenvoegsel);
        p.Roepnaam = bewaar(stwf::Voornaam, EdtRoepnaam);
        p.Voornamen = bewaar(stwf::Voornaam, EdtVoornaam);
        p.GeboortePlaats = bewaar(stwf::Plaats, EdtGeborenPlaats);
        p.OverlijdensPlaats = bewaar(stwf::Plaats, EdtOverlijdenPlaats);
        p.DoopPlaats = bewaar(stwf::Plaats, EdtDoopPlaats);
        p.BegraafPlaats = bewaar(stwf::Plaats, EdtBegravenPlaats);
        // Tested after all texts have been offered, so one refused text does not keep the others
        // from being tried.
        if (geweigerd) {
            p.Nummer = 0;
            return false;
        }
        p.GeboorteDatum = objDate::Parse(Getrimd(EdtGeborenDatum));
        p.OverlijdensDatum = objDate::Parse(Getrimd(EdtOverlijdenDatum));
        p.DoopDatum = objDate::Parse(Getrimd(EdtDoopDatum));
        p.BegraafDatum = objDate::Parse(Getrimd(EdtBegravenDatum));
        const bool levenloos = ChkLevenloos->isChecked();
        // Death follows from the data as well as from the box: a burial place alone is enough, and
        // so is a stillbirth. The dates are tested as typed text, so one that cannot be parsed
        // still counts. Baptism says nothing about death.
        const bool overleden = levenloos || ChkOvl->isChecked() || !Getrimd(EdtOverlijdenDatum).isEmpty() ||
                               !Getrimd(EdtOverlijdenPlaats).isEmpty() || !Getrimd(EdtBegravenDatum).isEmpty() ||
                               !Getrimd(EdtBegravenPlaats).isEmpty();
        p.ZetVlag(PersoonVlag::Levenloos, levenloos);
        p.ZetVlag(PersoonVlag::Overleden, overleden);
        p.ZetVlag(PersoonVlag::NietPubliceren, false);
        p.ZetVlag(PersoonVlag::NotitiesVerbergen, false);
        p.Begraafwijze = BegraafwijzeBegraven;
        p.Kleur = 0;
        p.Geslacht = geslacht;
        // Kept equal to the record's flags, since VulSoorten() shows these fields and not the
        // flags.
        m_invoer.Levenloos = levenloos;
        m_invoer.Overleden = overleden;
    }
    uit = m_invoer;
    return true;
}

// Validates, stores a newly typed person and closes with the given result. Either failure returns
// before done(), which leaves the dialog open with the input still in it. A picked person is
// already in the tree, so nothing is written for it.
void TDlgRelatie::OKBtnClick(int resultaat)
{
    NieuwPersoon kladblok;
    if (!Controleer(kladblok)) return; // stays open
    if (m_nieuwIngevoerd && Boom) {
        const std::uint32_t nummer = Boom->PersoonToevoegen(kladblok.Persoon, false);
        if (nummer == 0) {
            // The tree told why; the person is not stored, so nothing hangs on
            // it and the next try draws its number afresh.
            m_invoer.Persoon.Persoon.Nummer = 0;
            return;
        }
        // The number the tree returns is the one that counts, even where Controleer() had proposed
        // another. The birth and death records below are tied to the person by it, so they can be
        // written only now.
        m_invoer.Persoon.Persoon.Nummer = nummer;
        GEBOORTE geboorte{std::int32_t(nummer)};
        // Baptism is written with the birth record and burial with the death record, next to the
        // same values in the person.
        geboorte.DoopDatum = kladblok.Persoon.Persoon.DoopDatum;
        geboorte.DoopPlaats = kladblok.Persoon.Persoon.DoopPlaats;
        OVERLIJDEN overlijden{std::int32_t(nummer)};
        overlijden.BegraafDatum = kladblok.Persoon.Persoon.BegraafDatum;
        overlijden.BegraafPlaats = kladblok.Persoon.Persoon.BegraafPlaats;
        (void)Boom->GeboorteSchrijven(geboorte);
        (void)Boom->OverlijdenSchrijven(overlijden);
    }
    done(resultaat);
}

namespace {

// Ctrl with the letter G, Shift or not, cycles the sex; every other key, Ctrl+Shift
// ones too, does what it does in any edit box. The numeric keypad's 7 is no G.
bool GeslachtToets(const QKeyEvent* toets)
{
    return (toets->modifiers() & Qt::ControlModifier) && !(toets->modifiers() & Qt::KeypadModifier) &&
           toets->key() == Qt::Key_G;
}

} // namespace

// Steps the sex from man to woman to M/V and back to man; with nothing chosen it starts at man.
void TDlgRelatie::keyPressEvent(QKeyEvent* event)
{
    if (GeslachtToets(event)) {
        switch (GekozenGeslacht()) {
        case GeslachtMan:
            ZetGeslacht(GeslachtVrouw);
            break;
        case GeslachtVrouw:
            ZetGeslacht(GeslachtOnbekend);
            break;
        default:
            ZetGeslacht(GeslachtMan);
            break;
        }
        event->accept();
        return;
    }
    StirwenForm::keyPressEvent(event);
}

// Watches the edit boxes for three things: the sex shortcut on a key press, completion and list
// movement on a key release, and a fresh start of the list when a changed field loses the focus.
bool TDlgRelatie::eventFilter(QObject* watched, QEvent* event)
{
    auto* veld = qobject_cast<QLineEdit*>(watched);
    if (veld && event->type() == QEvent::KeyPress) {
        // Ctrl+G in a field changes the sex, as on the form.
        auto* toets = static_cast<QKeyEvent*>(event);
        if (GeslachtToets(toets)) {
            keyPressEvent(toets);
            // Swallowed, so that the edit box does not handle the key too and the sex does not
            // move two steps.
            return true;
        }
    }
    // Waits for the release, because at the press the new character is not in the field yet.
    if (veld && event->type() == QEvent::KeyRelease) {
        auto* toets = static_cast<QKeyEvent*>(event);
        const int k = toets->key();
        // After deleting, completion would put back the very letters the user just took away.
        const bool wissen = k == Qt::Key_Backspace || k == Qt::Key_Clear || k == Qt::Key_Delete || k == Qt::Key_End;
        const int tag = Tag(veld);
        static const std::map<int, stwf> kStores = {{1, stwf::Achternaam}, {2, stwf::Tussenvoegsel},
                                                    {3, stwf::Voornaam},   {4, stwf::Plaats},
                                                    {10, stwf::Code}};
        // The tag must name a store, so date fields drop out here. Keys without text, such as the
        // arrows, do not complete, nor does a key released while Shift is still down.
        if (!wissen && !Nsprogrammasettings::ProgramSettings.Main.NotAutoComplete && Boom && kStores.count(tag) &&
            toets->modifiers() == Qt::NoModifier && !toets->text().isEmpty())
            if (TxtFile<char16_t>* t = Boom->Tekstbestand(kStores.at(tag))) AutoComplete(*t, veld);
        // The release of Tab arrives in the field that was just entered, where nothing has been
        // typed yet.
        if (k != Qt::Key_Tab) m_getypt = true;
        VulPersoon();
    } else if (veld && event->type() == QEvent::FocusOut && m_getypt) {
        // Done once per changed field: the flag is lowered, so moving on through untouched fields
        // does not rebuild the order.
        HerstelLijst();
        m_getypt = false;
        VulPersoon();
    }
    // The field still gets its own events; apart from the sex shortcut, this filter only looks on.
    return StirwenForm::eventFilter(watched, event);
}
