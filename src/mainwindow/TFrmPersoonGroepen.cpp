// Group membership on the main window: the kinship-group submenus (menu
// "Persoon > Groep" and the groups grid's popup), the new group around the
// shown person, the groups grid and the members of the selected group, which
// the window's PersonenInGroep worker collects. The worker fills a list of its
// own; the window takes it over on the main thread when the worker ended by
// itself, and a hand-over of an earlier collection is dropped. The members grid
// shows text, and acts on clicks and keys, only once the list is complete.

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "groups/PersonenInGroep.h"
#include "groups/Selectie.h"
#include "personmodel/PersonComplete.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>

namespace {

PersonComplete* Getoond(const TFrmPersoon& venster)
{
    const auto* persoon = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    return persoon ? &persoon->Model() : nullptr;
}

TAdvStringGrid* Rooster(const TFrmPersoon& venster, const char* naam)
{
    return qobject_cast<TAdvStringGrid*>(venster.Control(QString::fromLatin1(naam)));
}

GroepVenster* OpenGroepVenster()
{
    return dynamic_cast<GroepVenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
}

// A menu caption shows an ampersand as itself.
QString MenuTekst(const QString& tekst)
{
    QString uit = tekst;
    return uit.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The caption of a panel of the groups page: a label at the panel's top, made
// on first use.
QLabel* PaneelKop(const TFrmPersoon& venster, const char* paneel)
{
    auto* p = qobject_cast<QWidget*>(venster.Control(QString::fromLatin1(paneel)));
    if (!p) return nullptr;
    const QString naam = p->objectName() + QStringLiteral("Kop");
    if (auto* kop = p->findChild<QLabel*>(naam, Qt::FindDirectChildrenOnly)) return kop;
    auto* kop = new QLabel(p);
    kop->setObjectName(naam);
    kop->setTextFormat(Qt::PlainText);
    if (auto* lijn = qobject_cast<QBoxLayout*>(p->layout())) lijn->insertWidget(0, kop);
    return kop;
}

int TFrmPersoon::GroepDialoog(TDlgGroepSelectie& dialoog)
{
    if (const auto& run = Diensten().RunGroepDialoog) return run(dialoog);
    return dialoog.exec();
}

// ---- the kinship-group submenus

void TFrmPersoon::VulVerwantengroepMenu(QMenu* menu)
{
    if (!menu) return;
    // The old items go, with their actions (the menu owns them: clearing it
    // deletes them).
    menu->clear();
    if (m_boom && m_boom->IsOpen()) {
        for (const Stamboom::GroepMenuKeuze& keuze : m_boom->GroepMenu(0, false)) {
            QAction* item = menu->addAction(MenuTekst(keuze.Titel));
            ZetTag(item, static_cast<int>(keuze.Groep));
            connect(item, &QAction::triggered, this, [this, item] { GroepKiezen(item); });
        }
    }
    menu->setEnabled(!menu->actions().isEmpty());
    menu->menuAction()->setEnabled(!menu->actions().isEmpty());
}

void TFrmPersoon::MenuPersoonClick()
{
    auto* menu = qobject_cast<QMenu*>(Control(QStringLiteral("MitToevoegenBestaandeGroep")));
    if (!menu) return;
    menu->setUpdatesEnabled(false);
    VulVerwantengroepMenu(menu);
    menu->setUpdatesEnabled(true);
}

void TFrmPersoon::GroepConditieToevoegen(std::uint32_t groep, TDlgGroepSelectie& dialoog)
{
    const std::uint32_t persoon = HuidigNummer();
    if (!m_boom || persoon == 0 || groep == 0) return;
    const VerwantenKeuze keuze = dialoog.LeesOpties();
    if (!m_boom->NieuweConditie(groep, persoon, keuze)) {
        ShowError(Vertaal(QStringLiteral("De voorwaarde kon niet aan de groep toegevoegd worden.")));
        return;
    }
    // The relatives become members; a failure marks the group out of date.
    Selectie selectie(*m_boom, groep);
    selectie.KeepSelection(persoon);
    ToonGroepVenster(static_cast<std::int32_t>(groep));
}

void TFrmPersoon::GroepKiezen(QAction* item)
{
    if (!item || !m_boom || !m_boom->IsOpen() || HuidigNummer() == 0) return;
    const auto groep = static_cast<std::uint32_t>(Tag(item));
    TDlgGroepSelectie dialoog(MainForm() ? MainForm() : this, QString(), true, false, true, m_boom.get());
    if (GroepVenster* venster = OpenGroepVenster()) venster->PasInstellingenToe();
    if (GroepDialoog(dialoog) != mrOk) return;
    GroepConditieToevoegen(groep, dialoog);
    if (m_persoon) ToonPersoon(false, false, true);
}

void TFrmPersoon::MitSelectieAanNieuweGroepClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    const PERSOON_REC persoon = m_boom->GeefPersoon(HuidigNummer());
    TDlgGroepSelectie dialoog(MainForm() ? MainForm() : this, m_boom->PersoonLabel(persoon, false), true, true, true,
                              m_boom.get());
    if (GroepVenster* venster = OpenGroepVenster()) venster->PasInstellingenToe();
    if (GroepDialoog(dialoog) != mrOk) return;
    const std::uint32_t groep = dialoog.Groep().Nummer();
    if (groep == 0) return;
    GroepConditieToevoegen(groep, dialoog);
    if (m_persoon) ToonPersoon(false, false, true);
}

void TFrmPersoon::ActVensterGroepExecute()
{
    if (GroepVenster* venster = OpenGroepVenster()) venster->PasInstellingenToe();
    ToonZijvenster(Zijvensters::kGroepen);
}

// ---- the groups grid

std::int32_t TFrmPersoon::GroepRij() const
{
    const TAdvStringGrid* grid = Rooster(*this, "GrdGroep");
    return grid ? std::max(grid->Row(), 0) : -1;
}

std::int32_t TFrmPersoon::GroepPersoonRij() const
{
    const TAdvStringGrid* grid = Rooster(*this, "GrdGroepPersonen");
    return grid ? std::max(grid->Row(), 0) : -1;
}

void TFrmPersoon::GroepGekozen()
{
    const PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    const std::int32_t rij = GroepRij();
    std::uint32_t groep = 0;
    if (rij >= 0 && std::size_t(rij) < persoon->Groepen.size()) groep = persoon->Groepen[std::size_t(rij)].Nummer();
    GroepPersonenTonen(groep);
}

void TFrmPersoon::GrdGroepDblClick()
{
    const PersonComplete* persoon = Getoond(*this);
    const std::int32_t rij = GroepRij();
    if (!persoon || rij < 0 || std::size_t(rij) >= persoon->Groepen.size()) return;
    ToonGroepVenster(static_cast<std::int32_t>(persoon->Groepen[std::size_t(rij)].Nummer()));
}

void TFrmPersoon::PupGroepPopup(QMenu* menu)
{
    if (!menu) return;
    VulVerwantengroepMenu(menu->findChild<QMenu*>(QStringLiteral("MitToevoegenGroepBestaand")));
    const PersonComplete* persoon = Getoond(*this);
    const std::int32_t rij = GroepRij();
    const bool verouderd = persoon && rij >= 0 && std::size_t(rij) < persoon->Groepen.size() &&
                           persoon->Groepen[std::size_t(rij)].IsVerouderd();
    for (QAction* item : menu->actions())
        if (item->objectName() == QLatin1String("MitGroepVerversen")) item->setEnabled(verouderd);
}

void TFrmPersoon::MitGroepVerversenClick()
{
    const PersonComplete* persoon = Getoond(*this);
    const std::int32_t rij = GroepRij();
    if (!persoon || rij < 0 || std::size_t(rij) >= persoon->Groepen.size()) return;
    const auto groep = static_cast<std::int32_t>(persoon->Groepen[std::size_t(rij)].Nummer());
    // Made and registered when it is not open, without being shown.
    auto* venster = dynamic_cast<GroepVenster*>(ZoekOfMaakZijvenster(Zijvensters::kGroepen));
    if (!venster) return;
    venster->VoerSelectieUit(groep);
    venster->LeesGroepen(groep);
    ToonPersoon(false, false, true);
}

// ---- the members of the selected group

void TFrmPersoon::GroepPersonenTonen(std::uint32_t groep)
{
    StopWerker(Werker::PersonenInGroep);
    m_getoondeGroep = groep;
    const std::uint64_t opdracht = ++m_groepOpdracht;
    m_groepLedenKlaar = false;
    PersonComplete* persoon = Getoond(*this);
    if (persoon) persoon->GroepPersonenOvernemen(persoon->GroepPersonenOpdracht(), {});
    if (TAdvStringGrid* grid = Rooster(*this, "GrdGroepPersonen")) {
        grid->ZetRowCount(2);
        grid->viewport()->update();
    }
    if (QLabel* kop = PaneelKop(*this, "pnlGroepPersonen"))
        kop->setText(Vertaal(QStringLiteral("Personen (lijst samenstellen...)")));
    if (!m_boom || !m_boom->IsOpen()) return;
    // A group number that no longer exists lists nobody.
    if (groep != 0 && !m_boom->GroepBestaat(groep)) groep = 0;
    // The controller enters its worker among the tree's readers; a stopped
    // worker hands nothing over.
    m_groepLeden.StartForPersoon(groep, *m_boom, [this, opdracht](std::vector<std::uint32_t>&& leden) {
        GroepPersonenKlaar(opdracht, std::move(leden));
    });
}

void TFrmPersoon::GroepPersonenKlaar(std::uint64_t opdracht, std::vector<std::uint32_t>&& leden)
{
    if (opdracht != m_groepOpdracht) return;
    m_groepLedenKlaar = true;
    PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    persoon->GroepPersonenOvernemen(persoon->GroepPersonenOpdracht(), std::move(leden));
    const std::size_t aantal = persoon->GroepPersonen().size();
    if (TAdvStringGrid* grid = Rooster(*this, "GrdGroepPersonen")) {
        grid->ZetRowCount(static_cast<int>(std::max<std::size_t>(aantal, 1)));
        grid->viewport()->update();
    }
    if (QLabel* kop = PaneelKop(*this, "pnlGroepPersonen")) {
        QString tekst = Vertaal(QStringLiteral("Personen"));
        if (aantal > 0) tekst += QStringLiteral(" (") + QString::number(aantal) + QLatin1Char(')');
        kop->setText(tekst);
    }
}

void TFrmPersoon::GrdGroepPersonenGetDisplText(int kolom, int rij, QString& tekst) const
{
    tekst.clear();
    const PersonComplete* persoon = Getoond(*this);
    if (!persoon || !m_boom || !m_groepLedenKlaar || kolom != 0) return;
    const std::vector<std::uint32_t>& leden = persoon->GroepPersonen();
    if (rij < 0 || std::size_t(rij) >= leden.size()) return;
    const std::uint32_t nummer = leden[std::size_t(rij)];
    // Read with the filter on, as the worker read the records it ordered.
    const nsStirwen::PrivacyScope filter(true);
    const PERSOON_REC lid = m_boom->GeefPersoon(nummer);
    QString label = m_boom->PersoonLabel(lid, true);
    label.replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    tekst = m_boom->PersoonKleurTag(lid) + label + m_boom->PersoonIconen(nummer, false) + QStringLiteral("</FONT>");
}

void TFrmPersoon::GrdGroepPersonenDblClick()
{
    const PersonComplete* persoon = Getoond(*this);
    if (!persoon || !m_groepLedenKlaar) return;
    const std::vector<std::uint32_t>& leden = persoon->GroepPersonen();
    const std::int32_t rij = GroepPersoonRij();
    if (rij < 0 || std::size_t(rij) >= leden.size()) return;
    GaNaarPersoon(leden[std::size_t(rij)], true);
}

void TFrmPersoon::GroepPersoonToets(int toets)
{
    if (toets != VK_UP && toets != VK_DOWN && toets != VK_PRIOR && toets != VK_NEXT && toets != VK_END &&
        toets != VK_HOME)
        return;
    if (TFrmPersoonPaginas::VensterInOpbouw || !m_groepLedenKlaar) return;
    const PersonComplete* persoon = Getoond(*this);
    if (!persoon || persoon->GroepPersonen().empty()) return;
    const std::int32_t rij = GroepPersoonRij();
    if (rij < 0 || std::size_t(rij) >= persoon->GroepPersonen().size()) return;
    const std::uint32_t lid = persoon->GroepPersonen()[std::size_t(rij)];
    // The groups page stays in front while the member is shown.
    bool& automatisch = nsStirwenSettings::PreferencesScreenMain.AutomaticTab;
    const bool was = automatisch;
    automatisch = false;
    GaNaarPersoon(lid, true);
    automatisch = was;
}
