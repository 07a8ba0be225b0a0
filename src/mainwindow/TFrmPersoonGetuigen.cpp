// The relation form and the witnesses of the person window: changing the form
// of the selected relation (with what it means for the relation's witnesses),
// linking and unlinking witnesses of a birth, a relation or a death through the
// relation dialog, their certainty and event kind, and moving between a witness
// and the event he witnessed. The person pages hand the clicks over through
// their hooks (PersoonPaginasKoppeling).

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "personmodel/RelatiePaar.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "personmodel/PersonComplete.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/TFrmPersoonPaginas.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// The witness entries a form change removed or converted, so that a failed
// write of the relation puts them back: the change is one step. All pairs of a
// step go in one change of the relation index (the index is held in memory
// whole: each change moves its entries once, so ten witnesses cost one move,
// not ten); then the groups of the persons concerned are brought up to date,
// as a change of one pair does.
class GetuigenStap
{
public:
    explicit GetuigenStap(Stamboom& boom) : m_boom(boom) {}

    bool Verwijder(const PERSOON_RELATIE& getuigen)
    {
        std::vector<RELATIE_IDX> weg;
        for (const PEREL& g : getuigen)
            for (const RELATIE_IDX& e : {g.Relatie, g.Relatie.Spiegel()})
                if (const std::optional<RELATIE_IDX> opgeslagen = m_boom.ZoekRelatieExact(e))
                    weg.push_back(*opgeslagen);
        return Wijzig(std::move(weg), {});
    }

    // The witnesses get the kind; those kept under the person van move to the
    // person naar (the relation's new first person), so that they stay in view.
    bool ZetSoort(const PERSOON_RELATIE& getuigen, std::int16_t soort, std::uint32_t van = 0,
                  std::uint32_t naar = 0)
    {
        std::vector<RELATIE_IDX> weg;
        std::vector<RELATIE_IDX> erbij;
        for (const PEREL& g : getuigen) {
            RELATIE_IDX nieuw = g.Relatie;
            nieuw.Type = soort;
            if (van != 0 && naar != 0 && nieuw.Persoon == van) nieuw.Persoon = naar;
            const std::pair<RELATIE_IDX, RELATIE_IDX> paar[] = {{g.Relatie, nieuw},
                                                                {g.Relatie.Spiegel(), nieuw.Spiegel()}};
            for (const auto& [van, naar] : paar) {
                const std::optional<RELATIE_IDX> opgeslagen = m_boom.ZoekRelatieExact(van);
                if (!opgeslagen) continue;
                weg.push_back(*opgeslagen);
                // The entry keeps its certainty and order number.
                RELATIE_IDX wordt = *opgeslagen;
                wordt.Type = naar.Type;
                wordt.Persoon = naar.Persoon;
                wordt.AnderePersoon = naar.AnderePersoon;
                if (!m_boom.ZoekRelatieExact(wordt)) erbij.push_back(wordt);
            }
        }
        return Wijzig(std::move(weg), std::move(erbij));
    }

    // Undoes the steps taken, the last first.
    void Terug()
    {
        for (auto it = m_stappen.rbegin(); it != m_stappen.rend(); ++it) {
            (void)m_boom.RelatiesVervangen(it->second, it->first);
            Groepen(it->first);
        }
        m_stappen.clear();
    }

private:
    bool Wijzig(std::vector<RELATIE_IDX> weg, std::vector<RELATIE_IDX> erbij)
    {
        if (weg.empty() && erbij.empty()) return true;
        if (!m_boom.RelatiesVervangen(weg, erbij)) return false;
        Groepen(weg);
        m_stappen.emplace_back(std::move(weg), std::move(erbij));
        return true;
    }

    void Groepen(const std::vector<RELATIE_IDX>& entries)
    {
        std::set<std::uint32_t> personen;
        for (const RELATIE_IDX& e : entries)
            personen.insert(e.Persoon);
        for (const std::uint32_t persoon : personen)
            (void)m_boom.GroepenNaRelatiewijziging(persoon);
    }

    Stamboom& m_boom;
    // Per step: the entries taken out and the entries put in.
    std::vector<std::pair<std::vector<RELATIE_IDX>, std::vector<RELATIE_IDX>>> m_stappen;
};

// The witness grid, its popup and its list kind.
struct GetuigenGrid
{
    const char* grid;
    const char* menu;
    std::int16_t soort; // 9 birth, 7 relation, 10 death
};
constexpr GetuigenGrid kGrids[] = {
    {"GrdGetuigen", "PupGebGetuigen", RelatieGetuigeGeboorte},
    {"GrdHuwGetuigen", "PupHuwGetuigen", RelatieGetuigeHuwelijk},
    {"GrdOvlGetuigen", "PupOvlGetuigen", RelatieGetuigeOverlijden},
};

const GetuigenGrid* GridVan(const QString& naam)
{
    for (const GetuigenGrid& g : kGrids)
        if (naam == QLatin1String(g.grid) || naam == QLatin1String(g.menu)) return &g;
    return nullptr;
}

TFrmPersoonPaginas* Paginas(const TFrmPersoon& venster)
{
    auto* paginas = qobject_cast<TFrmPersoonPaginas*>(venster.findChild<TFrmPersoonPaginas*>());
    return paginas;
}

PersonComplete* Model(const TFrmPersoon& venster)
{
    const auto* getoond = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    return getoond ? &getoond->Model() : nullptr;
}

} // namespace

TFrmPersoon::OnthoudenSoorten& TFrmPersoon::GetuigeSoorten()
{
    static OnthoudenSoorten soorten;
    return soorten;
}

// ---- the relation form

void TFrmPersoon::_MARR2Click(QAction* item)
{
    if (!item || TFrmPersoonPaginas::VensterInOpbouw || Vullen) return;
    PersonComplete* model = Model(*this);
    TFrmPersoonPaginas* paginas = Paginas(*this);
    if (!m_boom || !m_boom->IsOpen() || !model || nsStirwen::ReadOnlyMode) return;
    const std::int32_t index = model->HuidigeRelatieIndex();
    if (index < 0 || std::size_t(index) >= model->Relaties.size()) return;
    const int vorm = Tag(item);
    if (vorm < RelatievormHuwelijk || vorm > RelatievormOnbekend) return;
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    QString code = item->objectName();
    if (code.endsWith(QLatin1Char('2'))) code.chop(1);
    const int huidig = model->CurrentRelation().Relatievorm;
    const PERSOON_RELATIE getuigen = model->CurrentRelationWitnesses();
    const auto control = [paginas](const char* naam) {
        return paginas ? paginas->Control(QString::fromLatin1(naam)) : nullptr;
    };
    const auto geenScheiding = [&] {
        for (const char* naam : {"_DIVSPOK", "_DIVREG"})
            if (auto* knop = qobject_cast<QAbstractButton*>(control(naam))) {
                const QSignalBlocker stil(knop);
                const bool exclusief = knop->autoExclusive();
                knop->setAutoExclusive(false);
                knop->setChecked(false);
                knop->setAutoExclusive(exclusief);
            }
    };
    const auto relatiePaginaActief = [this, paginas] {
        return paginas && PageMain &&
               PageMain->currentWidget() == paginas->Control(QStringLiteral("TabPersHuwelijk"));
    };
    // A command that ends early leaves the item as the stored form checks it.
    const auto zoalsOpgeslagen = [item, model, &code] {
        const QSignalBlocker stil(item);
        item->setChecked(model->GetFlag(code, false));
    };
    GetuigenStap stap(*m_boom);
    bool gelukt = true;
    if (vorm == RelatievormGeen) {
        // Asked only when something goes: the note stays with the pair.
        if (RelatieVerliestGegevens(*model) &&
            AskQuestion(
                Vertaal(QStringLiteral("Door het wijzigen van de relatievorm in 'Geen relatie' worden de "
                                       "gegevens van de huidige relatievorm verwijderd.")) +
                QLatin1Char(' ') +
                Vertaal(QStringLiteral("Data, plaatsen, bronnen, scheiding en getuigen vervallen; de notitie "
                                       "blijft bewaard.")) +
                QLatin1Char('\n') + Vertaal(QStringLiteral("Wilt u doorgaan?"))) == 0) {
            zoalsOpgeslagen();
            return;
        }
        gelukt = stap.Verwijder(getuigen);
        if (gelukt) {
            for (const char* naam :
                 {"_RELASTAR", "_RELAPLAC", "_RELASOUR", "_MARLDATE", "_MARLPLAC", "_MARLSOUR", "_MARCDATE",
                  "_MARCPLAC", "_MARCSOUR", "_DIVDATE", "_DIVPLAC", "_DIVSOUR", "_DIVREAS"}) {
                QObject* veld = control(naam);
                const QSignalBlocker stil(veld);
                if (auto* e = qobject_cast<QLineEdit*>(veld)) e->clear();
                if (auto* m = qobject_cast<QPlainTextEdit*>(veld)) m->clear();
            }
            geenScheiding();
            if (relatiePaginaActief()) paginas->KiesPagina("TabPersoon");
        }
    } else {
        const bool metGetuigen = huidig == RelatievormHuwelijk || huidig == RelatievormPartnerschap;
        const bool zonderGetuigen =
            vorm == RelatievormSamenleven || vorm == RelatievormOverig || vorm == RelatievormOnbekend;
        if (metGetuigen && zonderGetuigen && !getuigen.empty()) {
            if (AskQuestion(Vertaal(QStringLiteral("Door het wijzigen van de relatievorm worden de getuigen "
                                                   "verwijderd. De relatievorm toch wijzigen?"))) == 0) {
                zoalsOpgeslagen();
                return;
            }
            gelukt = stap.Verwijder(getuigen);
        }
        // A marriage orders the pair; witnesses kept under the first person
        // move with a change of that person.
        const auto oudEerste = std::uint32_t(model->CurrentRelation().Persoon1);
        const auto nieuwEerste =
            vorm == RelatievormHuwelijk ? std::uint32_t(HuwelijkEerstePersoon(*model)) : oudEerste;
        const bool verhuizen = metGetuigen && !zonderGetuigen && oudEerste != 0 && nieuwEerste != oudEerste;
        if (gelukt && huidig == RelatievormHuwelijk && vorm == RelatievormPartnerschap)
            gelukt = stap.ZetSoort(getuigen, RelatieGetuigeRegistratie);
        else if (gelukt && huidig == RelatievormPartnerschap && vorm == RelatievormHuwelijk)
            gelukt = stap.ZetSoort(getuigen, RelatieGetuigeHuwelijk, oudEerste, nieuwEerste);
        else if (gelukt && verhuizen && huidig == RelatievormHuwelijk && vorm == RelatievormHuwelijk)
            gelukt = stap.ZetSoort(getuigen, RelatieGetuigeHuwelijk, oudEerste, nieuwEerste);
        if (gelukt) geenScheiding();
    }
    // The form itself: the relation-event record is written; when that fails
    // the witnesses are as they were before the command.
    if (gelukt) gelukt = model->SetFlagProperty(code, true) && model->CurrentRelation().Relatievorm == vorm;
    if (!gelukt) {
        stap.Terug();
        ShowError(Vertaal(QStringLiteral("De relatievorm is niet gewijzigd.")));
        ToonPersoon(false, false, true);
        return;
    }
    if (nsStirwenSettings::PreferencesScreenMain.AutomaticTab && paginas) {
        if (vorm != RelatievormGeen)
            paginas->KiesPagina("TabPersHuwelijk");
        else if (relatiePaginaActief())
            paginas->KiesPagina("TabPersoon");
        paginas->VergeetRelatiePagina();
    }
    if (const auto& bouwer = Diensten().BouwLevensloop) bouwer(*this);
    ToonPersoon(false, false, true);
}

// ---- linking and unlinking witnesses

void TFrmPersoon::GetuigeKoppelen(std::uint32_t relatie, std::uint32_t subject, int* onthouden,
                                  std::int16_t soort, int help)
{
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode || subject == 0) return;
    if (soort < RelatieGetuigeHuwelijk || soort > RelatieGetuigeOverlijden) return;
    const std::uint32_t getoond = HuidigNummer();
    const auto maak = [this, onthouden, soort] {
        NieuwPersoon n;
        n.Rol = soort;
        n.Soort = onthouden ? *onthouden : 0;
        n.Persoon.Persoon.Geslacht = GeslachtOnbekend;
        n.Overleden = false;
        n.Levenloos = false;
        n.AlleenToevoegen = false;
        m_boom->Personenlijst().HerstelVolledigeLijst();
        return n;
    };
    RelatieDialoog(help, maak, [&](NieuwPersoon& uit, int) {
        const std::uint32_t getuige = uit.Persoon.Persoon.Nummer;
        // Nobody witnesses his own event.
        if (getuige == getoond || getuige == subject) {
            ShowError(
                Vertaal(QStringLiteral("Een persoon kan geen getuige van zijn eigen gebeurtenis zijn.")));
            return;
        }
        RELATIE_IDX entry(subject);
        entry.AnderePersoon = getuige;
        entry.RelatieCode = relatie;
        entry.Type = soort;
        entry.Zekerheid = 0;
        entry.Subsoort = soort == RelatieGetuigeRegistratie ? 0 : uit.Soort;
        // A link that exists already adds nothing and says nothing.
        (void)m_boom->RelatieToevoegen(entry, false);
        if (onthouden) *onthouden = entry.Subsoort;
        ToonPersoon(false, false, true);
    });
}

void TFrmPersoon::GetuigeGNieuwClick()
{
    GetuigeKoppelen(0, HuidigNummer(), &GetuigeSoorten().geboorte, RelatieGetuigeGeboorte, 12211000);
}

void TFrmPersoon::GetuigeOvlNieuwClick()
{
    GetuigeKoppelen(0, HuidigNummer(), &GetuigeSoorten().overlijden, RelatieGetuigeOverlijden, 12411000);
}

void TFrmPersoon::GetuigeHNieuwClick()
{
    PersonComplete* model = Model(*this);
    if (!model) return;
    // Only a selected marriage or registered partnership has witnesses: without
    // one there is no relation (0) and no first person to link them to.
    const std::int32_t index = model->HuidigeRelatieIndex();
    if (index < 0 || std::size_t(index) >= model->Relaties.size()) return;
    const HUWELIJK& relatie = model->CurrentRelation();
    if (relatie.Relatievorm != RelatievormHuwelijk && relatie.Relatievorm != RelatievormPartnerschap) return;
    if (relatie.RelatieCode == 0 || relatie.Persoon1 <= 0) return;
    const bool huwelijk = relatie.Relatievorm == RelatievormHuwelijk;
    GetuigeKoppelen(std::uint32_t(relatie.RelatieCode), std::uint32_t(relatie.Persoon1),
                    huwelijk ? &GetuigeSoorten().huwelijk : nullptr,
                    huwelijk ? RelatieGetuigeHuwelijk : RelatieGetuigeRegistratie, 12311000);
}

namespace {

// The entry of the grid's current row in its list; none for an empty list.
std::optional<RELATIE_IDX> HuidigeGetuige(const TFrmPersoon& venster, const QString& gridNaam)
{
    TFrmPersoonPaginas* paginas = Paginas(venster);
    TAdvStringGrid* grid = paginas ? paginas->Grid(gridNaam) : nullptr;
    PERSOON_RELATIE kladblok;
    const PERSOON_RELATIE* lijst = paginas ? paginas->GetuigenLijst(grid, kladblok) : nullptr;
    if (!lijst || lijst->empty()) return std::nullopt;
    const int rij = TFrmPersoonPaginas::GetuigeRij(grid);
    if (rij < 0 || std::size_t(rij) >= lijst->size()) return std::nullopt;
    return (*lijst)[std::size_t(rij)].Relatie;
}

} // namespace

void TFrmPersoon::GetuigeVerwijderen(const QString& grid)
{
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode) return;
    const std::optional<RELATIE_IDX> entry = HuidigeGetuige(*this, grid);
    if (!entry) return;
    const PERSOON_REC getuige = m_boom->GeefPersoon(entry->AnderePersoon);
    const QString vraag = Vertaal(QStringLiteral("Koppeling opheffen met getuige")) + QLatin1Char(' ') +
                          m_boom->PersoonRegel(getuige.Persoon, 3, false) + QStringLiteral(" ?");
    if (AskQuestion(vraag) == 0) return;
    (void)m_boom->RelatieVerwijderen(*entry, false);
    ToonPersoon(false, false, true);
}

void TFrmPersoon::GetuigeEigenschap(const QString& grid, int tag)
{
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode) return;
    std::optional<RELATIE_IDX> entry = HuidigeGetuige(*this, grid);
    if (!entry) return;
    const bool relatie = grid == QLatin1String("GrdHuwGetuigen");
    if (tag >= 0 && tag <= 3) {
        entry->Zekerheid = std::uint32_t(tag);
        (void)m_boom->RelatieVlaggenWijzigen(*entry);
    } else if (tag == 4 || tag == 5 || (relatie && tag == 6)) {
        // Only a marriage's witnesses have a kind of event to choose.
        if (relatie && entry->Type != RelatieGetuigeHuwelijk) return;
        (void)m_boom->RelatieWijzigen(*entry, tag - 4);
    } else {
        return;
    }
    ToonPersoon(false, false, true);
}

void TFrmPersoon::GetuigeItemClick(QAction* item)
{
    if (!item) return;
    const QString naam = item->objectName();
    if (naam == QLatin1String("GetuigeGNieuw")) return GetuigeGNieuwClick();
    if (naam == QLatin1String("GetuigeHNieuw")) return GetuigeHNieuwClick();
    if (naam == QLatin1String("MenuItem4")) return GetuigeOvlNieuwClick();
    const auto* menu = qobject_cast<const QMenu*>(item->parent());
    const GetuigenGrid* grid = menu ? GridVan(menu->objectName()) : nullptr;
    if (!grid) return;
    const QString gridNaam = QString::fromLatin1(grid->grid);
    if (naam.endsWith(QLatin1String("Verwijderen")))
        GetuigeVerwijderen(gridNaam);
    else
        GetuigeEigenschap(gridNaam, Tag(item));
}

// ---- between a witness and the event

void TFrmPersoon::GetuigeDubbelklik(const QString& gridNaam)
{
    TFrmPersoonPaginas* paginas = Paginas(*this);
    PersonComplete* model = Model(*this);
    if (!paginas || !model) return;
    const std::uint32_t van = HuidigNummer();
    // The first row of a witness grid whose other person is wie.
    const auto kiesRij = [this](const char* grid, std::uint32_t wie) {
        TFrmPersoonPaginas* p = Paginas(*this);
        TAdvStringGrid* g = p ? p->Grid(QString::fromLatin1(grid)) : nullptr;
        PERSOON_RELATIE kladblok;
        const PERSOON_RELATIE* lijst = p ? p->GetuigenLijst(g, kladblok) : nullptr;
        if (!lijst) return;
        for (std::size_t i = 0; i < lijst->size(); ++i)
            if ((*lijst)[i].Relatie.AnderePersoon == wie) {
                g->ZetRow(TFrmPersoonPaginas::GetuigeGridRij(int(i)));
                return;
            }
    };
    if (gridNaam != QLatin1String("GrdWasGetuige")) {
        const std::optional<RELATIE_IDX> entry = HuidigeGetuige(*this, gridNaam);
        if (!entry) return;
        GaNaarPersoon(entry->AnderePersoon, true);
        if (HuidigNummer() != entry->AnderePersoon) return;
        paginas->KiesPagina("TabFeiten");
        kiesRij("GrdWasGetuige", van);
        return;
    }
    const std::optional<RELATIE_IDX> entry = HuidigeGetuige(*this, gridNaam);
    if (!entry) return;
    const std::int16_t soort = entry->Type;
    const std::uint32_t code = entry->RelatieCode;
    const std::uint32_t subject = entry->AnderePersoon;
    GaNaarPersoon(subject, true);
    model = Model(*this);
    if (!model || HuidigNummer() != subject) return;
    // The witnessed relation becomes the selected one (birth and death carry 0,
    // which no partner has).
    for (std::size_t i = 0; i < model->Partners.size(); ++i)
        if (model->Partners[i].Relatie.RelatieCode == code && code != 0) {
            if (TAdvStringGrid* partners = paginas->Grid(QStringLiteral("GrdPartner")))
                partners->ZetRow(int(i) + 1);
            paginas->GrdPartnerSelectCell(int(i) + 1);
            break;
        }
    switch (soort) {
    case RelatieAlsGetuigeHuwelijk:
        paginas->KiesPagina("TabPersHuwelijk");
        kiesRij("GrdHuwGetuigen", van);
        break;
    case RelatieAlsGetuigeHuwelijk + 2: // birth
    case RelatieAlsGetuigeHuwelijk + 4: // baptism
        paginas->KiesPagina("TabPersGeboorte");
        kiesRij("GrdGetuigen", van);
        break;
    case RelatieAlsGetuigeHuwelijk + 3: // death
    case RelatieAlsGetuigeBegrafenis:
        paginas->KiesPagina("TabPersOverlijden");
        kiesRij("GrdOvlGetuigen", van);
        break;
    default: // a registered partnership keeps the page
        break;
    }
}
