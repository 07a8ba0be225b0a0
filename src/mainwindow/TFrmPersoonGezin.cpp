// The family menus of the person window: "Persoon > Nieuw...", the submenu
// "Gezin" of the main menu with "Gezin koppelen" and "Gezin ontkoppelen", and
// the family items of the person pages' popups, which reach the window through
// the pages' one family hook. Each item is served by its name; the commands are
// those of TFrmPersoonVerwanten.cpp. The popups' item states are set as they
// open (mainwindow/GezinPopups.h).

#include "mainwindow/GezinPopups.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"

#include "base/nsStirwen.h"
#include "personmodel/PersonComplete.h"
#include "ui/StirwenForm.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

enum class Gezin
{
    Ouder,
    Partner,
    Kind,
    OuderWeg,
    PartnerWeg,
    KindWeg,
    // The items the person pages make, each with its own Tag: the certainty
    // (0-3), the order (0 automatic, 1 manual), the move (a VerwantenKoppelen::Beweging).
    OuderZeker,
    KindZeker,
    PartnerZeker,
    KindVolgorde,
    PartnerVolgorde,
    KindBeweging,
    PartnerBeweging
};

// Every family item by name: the main menu's with the Tag (the sex the
// relation dialog preselects: 0 woman, 1 man, 2 unknown, 4 none; -1 for the
// items the person pages make, which carry their own).
struct GezinItem
{
    const char* naam;
    Gezin opdracht;
    int tag;
};

constexpr GezinItem kGezinItems[] = {
    // "Gezin koppelen" and the parents' popup.
    {"GezinToevoegenOuder", Gezin::Ouder, 2},
    {"Vader1", Gezin::Ouder, 1},
    {"Moeder1", Gezin::Ouder, 0},
    {"Ouderkoppelen1", Gezin::Ouder, -1},
    {"Vaderkoppelen1", Gezin::Ouder, -1},
    {"Moederkoppelen1", Gezin::Ouder, -1},
    {"MenuGezinToevoegenPartner", Gezin::Partner, 0},
    {"RelatieNieuw", Gezin::Partner, -1},
    {"MenuGezinToevoegenKind", Gezin::Kind, 2},
    {"Zoon1", Gezin::Kind, 1},
    {"Dochter2", Gezin::Kind, 0},
    {"KindNieuw", Gezin::Kind, -1},
    {"Zoontoevoegen1", Gezin::Kind, -1},
    {"Dochter1", Gezin::Kind, -1},
    // "Gezin ontkoppelen" and the unlink items of the row popups.
    {"MenuGezinVerwijderenOuder", Gezin::OuderWeg, 0},
    {"Ouderverwijderen1", Gezin::OuderWeg, -1},
    {"MenuGezinVerwijderenPartner", Gezin::PartnerWeg, 0},
    {"RelatieVerwijderen", Gezin::PartnerWeg, -1},
    {"MenuGezinVerwijderenKind", Gezin::KindWeg, 0},
    {"KindVerwijderen", Gezin::KindWeg, -1},
    // The reliability, order and move items of the pages' popups.
    {"OuderZeker", Gezin::OuderZeker, -1},
    {"OuderWaarschijnlijk", Gezin::OuderZeker, -1},
    {"OuderTwijfelachtig", Gezin::OuderZeker, -1},
    {"OuderOnbetrouwbaar", Gezin::OuderZeker, -1},
    {"KindZeker", Gezin::KindZeker, -1},
    {"KindWaarschijnlijk", Gezin::KindZeker, -1},
    {"KindTwijfelachtig", Gezin::KindZeker, -1},
    {"KindOnbetrouwbaar", Gezin::KindZeker, -1},
    {"PartnerZeker", Gezin::PartnerZeker, -1},
    {"PartnerWaarschijnlijk", Gezin::PartnerZeker, -1},
    {"PartnerTwijfelachtig", Gezin::PartnerZeker, -1},
    {"PartnerOnbetrouwbaar", Gezin::PartnerZeker, -1},
    {"MitKindAutomatisch", Gezin::KindVolgorde, -1},
    {"MitKindHandmatig", Gezin::KindVolgorde, -1},
    {"MitPartnerAutomatisch", Gezin::PartnerVolgorde, -1},
    {"MitPartnerHandmatig", Gezin::PartnerVolgorde, -1},
    {"MitKindBovenaan", Gezin::KindBeweging, -1},
    {"MitKindNaarboven", Gezin::KindBeweging, -1},
    {"MitKindNaaronderen", Gezin::KindBeweging, -1},
    {"MitKindOnderaan", Gezin::KindBeweging, -1},
    {"MitPartnerBovenaan", Gezin::PartnerBeweging, -1},
    {"MitPartnerNaarboven", Gezin::PartnerBeweging, -1},
    {"MitPartnerNaaronderen", Gezin::PartnerBeweging, -1},
    {"MitPartnerOnderaan", Gezin::PartnerBeweging, -1},
};

const GezinItem* ItemVan(const QAction* item)
{
    for (const GezinItem& g : kGezinItems)
        if (item && item->objectName() == QLatin1String(g.naam)) return &g;
    return nullptr;
}

} // namespace

void TFrmPersoon::VerbindGezin()
{
    auto* nieuw = qobject_cast<QAction*>(Control(QStringLiteral("ActPersoonNieuw")));
    connect(nieuw, &QAction::triggered, this, &TFrmPersoon::MenuPersoonNieuwClick);
    VerbindPersoonOpdrachten();
    for (const GezinItem& g : kGezinItems) {
        if (g.tag < 0) continue;
        auto* item = qobject_cast<QAction*>(Control(QString::fromLatin1(g.naam)));
        if (!item) continue;
        ZetTag(item, g.tag);
        // A main-menu item acts on the selected row of its grid.
        connect(item, &QAction::triggered, this, [this, item, opdracht = g.opdracht] {
            const std::int32_t rij = opdracht == Gezin::OuderWeg     ? OuderRij()
                                     : opdracht == Gezin::PartnerWeg ? PartnerRij()
                                     : opdracht == Gezin::KindWeg    ? KindRij()
                                                                     : -1;
            GezinItemClick(item, rij);
        });
    }
}

void TFrmPersoon::MenuPersoonNieuwClick()
{
    if (nsStirwen::ReadOnlyMode) return;
    EerstePersoonInvoeren();
}

void TFrmPersoon::GezinItemClick(QAction* item, std::int32_t rij)
{
    const GezinItem* g = ItemVan(item);
    if (!g || nsStirwen::ReadOnlyMode) return;
    // An item of a popup opened without a row acts on the selected row of its grid.
    const auto rijVan = [rij](std::int32_t geselecteerd) { return rij >= 0 ? rij : geselecteerd; };
    const int tag = Tag(item);
    switch (g->opdracht) {
    case Gezin::OuderZeker:
        ZekerheidClick(RelatieOuder, rijVan(OuderRij()), std::uint32_t(tag));
        break;
    case Gezin::KindZeker:
        ZekerheidClick(RelatieKind, rijVan(KindRij()), std::uint32_t(tag));
        break;
    case Gezin::PartnerZeker:
        ZekerheidClick(RelatiePartner, rijVan(PartnerRij()), std::uint32_t(tag));
        break;
    case Gezin::KindVolgorde:
        HandmatigeVolgorde(true, tag == 1);
        break;
    case Gezin::PartnerVolgorde:
        HandmatigeVolgorde(false, tag == 1);
        break;
    case Gezin::KindBeweging:
        KindVerplaatsen(rijVan(KindRij()), tag);
        break;
    case Gezin::PartnerBeweging:
        PartnerVolgorde(rijVan(PartnerRij()), tag);
        break;
    case Gezin::Ouder:
        Oudertoevoegen1Click(Tag(item));
        break;
    case Gezin::Partner:
        RelatieNieuwClick();
        break;
    case Gezin::Kind:
        KindNieuwClick(Tag(item), PartnerRij());
        break;
    case Gezin::OuderWeg:
        Ouderverwijderen1Click(rij);
        break;
    case Gezin::PartnerWeg:
        RelatieVerwijderenClick(rij);
        break;
    case Gezin::KindWeg:
        KindVerwijderenClick(rij);
        break;
    }
}

std::int32_t TFrmPersoon::GridRij(const char* naam) const
{
    // The grids show one row per entry below their header row; a grid without
    // a current row stands on its first row.
    const auto* grid = qobject_cast<const TAdvStringGrid*>(Control(QString::fromLatin1(naam)));
    if (!grid) return -1;
    return std::max(grid->Row(), 1) - 1;
}

std::int32_t TFrmPersoon::OuderRij() const
{
    return GridRij("GrdOuder");
}

std::int32_t TFrmPersoon::PartnerRij() const
{
    return GridRij("GrdPartner");
}

std::int32_t TFrmPersoon::KindRij() const
{
    return GridRij("GrdKind");
}

// ---- the popups' item states

void TFrmPersoon::GezinPopupStanden(QMenu* menu, int lijst)
{
    Scherm::GezinPopupToestand t;
    t.readOnly = nsStirwen::ReadOnlyMode;
    if (const auto* getoond = dynamic_cast<const PersoonCompleet*>(Persoon())) {
        PersonComplete& model = getoond->Model();
        const PERSOON_RELATIE& relaties = lijst == RelatieOuder  ? model.Ouders
                                          : lijst == RelatieKind ? model.Kinderen
                                                                 : model.Partners;
        t.aantal = static_cast<int>(relaties.size());
        // A row popup is for the row it was opened on; a panel's popup for the
        // selected row of its grid.
        bool metRij = false;
        const int rij = menu ? menu->property("Rij").toInt(&metRij) : -1;
        t.rij = metRij && rij >= 0      ? rij
                : lijst == RelatieOuder ? OuderRij()
                : lijst == RelatieKind  ? KindRij()
                                        : PartnerRij();
        if (t.rij >= 0 && t.rij < t.aantal)
            t.zekerheid = static_cast<int>(relaties[std::size_t(t.rij)].Relatie.Zekerheid);
        else
            t.rij = -1;
        if (lijst == RelatieKind) t.handmatig = model.GetFlag(QStringLiteral("_CHILSORT"), false);
        if (lijst == RelatiePartner) t.handmatig = model.GetFlag(QStringLiteral("_RELASORT"), false);
    }
    PasStandenToe(lijst == RelatieOuder  ? Scherm::OuderPopupStanden(t)
                  : lijst == RelatieKind ? Scherm::KindPopupStanden(t)
                                         : Scherm::PartnerPopupStanden(t));
}

void TFrmPersoon::pupOuderPopup(QMenu* menu)
{
    GezinPopupStanden(menu, RelatieOuder);
}

void TFrmPersoon::PupKindPopup(QMenu* menu)
{
    GezinPopupStanden(menu, RelatieKind);
}

void TFrmPersoon::PupPartnerPopup(QMenu* menu)
{
    GezinPopupStanden(menu, RelatiePartner);
}
