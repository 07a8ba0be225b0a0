// The family menus of the person window: "Persoon > Nieuw...", the submenu
// "Gezin" of the main menu with "Gezin koppelen" and "Gezin ontkoppelen", and
// the family items of the person pages' popups, which reach the window through
// the pages' one family hook. Each item is served by its name; the commands are
// those of TFrmPersoonVerwanten.cpp.

#include "mainwindow/TFrmPersoon.h"

#include "base/nsStirwen.h"
#include "ui/StirwenForm.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QAction>

#include <algorithm>

namespace {

enum class Gezin
{
    Ouder,
    Partner,
    Kind,
    OuderWeg,
    PartnerWeg,
    KindWeg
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
    for (const GezinItem& g : kGezinItems) {
        if (g.tag < 0) continue;
        auto* item = qobject_cast<QAction*>(Control(QString::fromLatin1(g.naam)));
        if (!item) continue;
        SetTag(item, g.tag);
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
    switch (g->opdracht) {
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
