// The main window's one way to change the shown person (GaNaarPersoon), the
// history, the family buttons with their menus, the display-order neighbours
// and the workers that fill lists of the shown person.

#include "mainwindow/LijstPersoon.h"
#include "mainwindow/MenuOpschrift.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/Translate.h"
#include "platform/StwThread.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <tuple>

// ---- workers

void TFrmPersoon::ZetWerker(Werker soort, std::unique_ptr<StwThread> werker)
{
    StopWerker(soort);
    if (werker && m_boom)
        m_werkerLezers[soort == Werker::Verwanten ? 0 : 1] =
            BoomLezers::Inschrijving(*m_boom, BoomLezers::Soort::Werker, [this, soort] { StopWerker(soort); });
    (soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker) = std::move(werker);
}

const StwThread* TFrmPersoon::HuidigeWerker(Werker soort) const
{
    return (soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker).get();
}

bool TFrmPersoon::HeeftWerker(Werker soort) const
{
    if (soort == Werker::PersonenInGroep && !m_groepLeden.IsIdle()) return true;
    return (soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker) != nullptr;
}

void TFrmPersoon::StopWerker(Werker soort)
{
    if (soort == Werker::PersonenInGroep) m_groepLeden.Stop(false);
    m_werkerLezers[soort == Werker::Verwanten ? 0 : 1].Los();
    std::unique_ptr<StwThread> werker =
        std::move(soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker);
    if (!werker) return;
    werker->ZetFreeOnTerminate(false);
    werker->Terminate();
    // WaitFor runs the worker's synchronised calls while it waits, so a worker
    // that asks the main thread for something on its way out still ends.
    werker->WaitFor();
    // A stopped relatives worker hands nothing over: the progress panel it
    // put on is text again.
    if (soort == Werker::Verwanten) StatusVoortgangUit();
}

// ---- the shown person

void TFrmPersoon::ZetPersoon(std::uint32_t nummer)
{
    m_persoon.reset();
    // No person: an empty relatives tab and no worker.
    if (nummer == 0 || !m_boom) return VerwantenLijst(PERSOON_REC());
    if (const auto& maker = m_diensten->MaakPersoon)
        m_persoon = maker(*m_boom, nummer);
    else
        m_persoon = std::make_unique<LijstPersoon>(*m_boom, nummer);
    if (!m_persoon) VerwantenLijst(PERSOON_REC());
}

void TFrmPersoon::GaNaarPersoon(std::uint32_t nummer, bool push)
{
    StopWerker(Werker::Verwanten);
    StopWerker(Werker::PersonenInGroep);
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    if (m_persoon && m_persoon->Nummer() != 0 && push) {
        m_vooruit = {};
        m_terug.push(m_persoon->Nummer());
    }
    ZetPersoon(nummer);
    VensterOpbouwen(true, true, true);
}

QString TFrmPersoon::PersoonNaam(std::uint32_t nummer) const
{
    return m_boom ? ::PersoonNaam(*m_boom, nummer) : QString();
}

void TFrmPersoon::ZetBoomTitel(const QString& titel)
{
    m_boomTitel = titel;
    setWindowTitle(titel);
}

void TFrmPersoon::ZetPersoonTitel()
{
    if (!m_boom || m_boomTitel.isEmpty()) return;
    const QString naam = m_persoon ? PersoonNaam(m_persoon->Nummer()) : QString();
    setWindowTitle(naam.isEmpty() ? m_boomTitel : m_boomTitel + QStringLiteral(" - ") + naam);
}

// ---- history and reference person

void TFrmPersoon::ButHomeOldClick()
{
    if (!m_boom) return;
    const std::uint32_t referentie = nsStamboomSettings::Settings().Reference;
    if (referentie != 0) GaNaarPersoon(referentie, true);
}

void TFrmPersoon::ButPrevOudClick()
{
    if (!m_persoon || m_terug.empty()) return;
    const std::uint32_t nummer = m_terug.top();
    m_terug.pop();
    m_vooruit.push(m_persoon->Nummer());
    GaNaarPersoon(nummer, false);
}

void TFrmPersoon::ButNextOudClick()
{
    if (!m_persoon || m_vooruit.empty()) return;
    const std::uint32_t nummer = m_vooruit.top();
    m_vooruit.pop();
    m_terug.push(m_persoon->Nummer());
    GaNaarPersoon(nummer, false);
}

// ---- family

std::vector<Verwant> TFrmPersoon::Lijst(Familie lijst) const
{
    if (!m_persoon) return {};
    switch (lijst) {
    case Familie::Vader:
    case Familie::Moeder:
        return m_persoon->Ouders();
    case Familie::Partner:
        return m_persoon->Partners();
    case Familie::Kind:
        return m_persoon->Kinderen();
    case Familie::Gezin:
        return m_persoon->Gezin();
    }
    return {};
}

void TFrmPersoon::ButGotoVaderClick()
{
    for (const Verwant& ouder : Lijst(Familie::Vader))
        if (ouder.geslacht != 0) return GaNaarPersoon(ouder.nummer, true);
}

void TFrmPersoon::ButGotoMoederClick()
{
    for (const Verwant& ouder : Lijst(Familie::Moeder))
        if (ouder.geslacht == 0) return GaNaarPersoon(ouder.nummer, true);
}

void TFrmPersoon::GotoLijstClick(Familie lijst, int index)
{
    const std::vector<Verwant> personen = Lijst(lijst);
    if (index >= 0 && index < static_cast<int>(personen.size())) GaNaarPersoon(personen[index].nummer, true);
}

void TFrmPersoon::FamilieKnopIngedrukt(Familie knop, Qt::MouseButton muis)
{
    const std::vector<Verwant> personen = Lijst(knop);
    if (personen.empty()) return;
    if (muis == Qt::RightButton) {
        if (QMenu* menu = FamilieMenu(knop)) menu->popup(QCursor::pos());
        return;
    }
    switch (knop) {
    case Familie::Vader:
        return ButGotoVaderClick();
    case Familie::Moeder:
        return ButGotoMoederClick();
    case Familie::Partner:
    case Familie::Kind:
        return GaNaarPersoon(personen.front().nummer, true);
    case Familie::Gezin: {
        // The next sibling after the shown person, the first after the last.
        const std::uint32_t nu = m_persoon->Nummer();
        for (std::size_t i = 0; i < personen.size(); ++i)
            if (personen[i].nummer == nu)
                return GaNaarPersoon(personen[(i + 1) % personen.size()].nummer, true);
        return;
    }
    }
}

QMenu* TFrmPersoon::FamilieMenu(Familie lijst) const
{
    return m_familieMenus.value(static_cast<int>(lijst));
}

void TFrmPersoon::MaakFamilieMenus()
{
    const std::pair<Familie, const char*> menus[] = {{Familie::Vader, "PupGotoVader"},
                                                     {Familie::Moeder, "PupGotoMoeder"},
                                                     {Familie::Partner, "PupGotoPartner"},
                                                     {Familie::Kind, "PupGotoKind"},
                                                     {Familie::Gezin, "PupGotoGezin"}};
    for (const auto& [lijst, naam] : menus) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(naam));
        m_familieMenus.insert(static_cast<int>(lijst), menu);
        m_controls.insert(menu->objectName(), menu);
        connect(menu, &QMenu::aboutToShow, this, [this, lijst] { VulFamilieMenu(lijst); });
    }
    // The submenus of "Ga naar" list partners, children and brothers and sisters too.
    auto* ganaar = qobject_cast<QMenu*>(m_controls.value(QStringLiteral("MenuVensterGanaar")));
    for (const auto& [lijst, naam, tekst] : {std::tuple{Familie::Partner, "PupGotoPartner2", "Partner"},
                                             std::tuple{Familie::Kind, "PupGotoKind2", "Kind"},
                                             std::tuple{Familie::Gezin, "PupGotoGezin2", "Gezin"}}) {
        auto* menu = new QMenu(Vertaal(QString::fromLatin1(tekst)), this);
        menu->setObjectName(QString::fromLatin1(naam));
        menu->menuAction()->setObjectName(QString::fromLatin1(naam));
        if (ganaar) ganaar->addMenu(menu);
        m_controls.insert(menu->objectName(), menu);
        connect(menu, &QMenu::aboutToShow, this, [this, lijst] { VulFamilieMenu(lijst); });
    }
}

namespace {

// An item of a go-to menu: the position in the person's list and the caption.
struct GaNaarItem
{
    int tag;
    QString tekst;
};

// The items of a list: the relatives whose sex is filter (2: every relative),
// each worded by mode and labelled.
std::vector<GaNaarItem> GaNaarItems(const Stamboom& boom, const PERSOON_REC& getoond,
                                    const std::vector<Verwant>& lijst, int modus, int filter)
{
    std::vector<GaNaarItem> uit;
    for (int i = 0; i < static_cast<int>(lijst.size()); ++i) {
        // A relative of undetermined sex is in neither the father's nor the mother's menu.
        if (filter != 2 && lijst[i].geslacht != filter) continue;
        const PERSOON_REC verwant = boom.GeefPersoon(lijst[i].nummer);
        // Without its word the wording is the qualifier and a blank ("[adoptie] "):
        // one blank stands between it and the label.
        const QString woord = boom.RelatieOmschrijving(verwant, getoond, static_cast<std::int16_t>(modus),
                                                       QString(), false, false)
                                  .trimmed();
        const QString label = boom.PersoonLabel(verwant, false);
        uit.push_back({i, MenuOpschrift(woord.isEmpty() ? label : woord + QLatin1Char(' ') + label)});
    }
    return uit;
}

} // namespace

void TFrmPersoon::VulGaNaarPopup(QMenu* menu, const std::vector<Verwant>& lijst,
                                 const std::function<void(int)>& klik, int modus, int filter)
{
    menu->clear();
    if (!m_boom || !m_persoon) return;
    const PERSOON_REC getoond = m_boom->GeefPersoon(m_persoon->Nummer());
    for (const GaNaarItem& g : GaNaarItems(*m_boom, getoond, lijst, modus, filter)) {
        QAction* item = menu->addAction(g.tekst);
        ZetTag(item, g.tag);
        connect(item, &QAction::triggered, this, [klik, tag = g.tag] { klik(tag); });
    }
}

void TFrmPersoon::VulGaNaarMenu(QMenu* item, const std::vector<Verwant>& lijst,
                                const std::function<void(int)>& klik, int modus, int filter)
{
    VulGaNaarPopup(item, lijst, klik, modus, filter);
}

namespace {

// How a go-to list is worded and filtered, and the name of its "Ga naar" submenu.
struct GaNaarVulling
{
    int modus;
    int filter;
    const char* submenu;
};

GaNaarVulling Vulling(TFrmPersoon::Familie lijst)
{
    switch (lijst) {
    case TFrmPersoon::Familie::Vader:
        return {2, 1, nullptr};
    case TFrmPersoon::Familie::Moeder:
        return {2, 0, nullptr};
    case TFrmPersoon::Familie::Partner:
        return {1, 2, "PupGotoPartner2"};
    case TFrmPersoon::Familie::Kind:
        return {3, 2, "PupGotoKind2"};
    case TFrmPersoon::Familie::Gezin:
        break;
    }
    return {6, 2, "PupGotoGezin2"};
}

} // namespace

void TFrmPersoon::VulFamilieMenus()
{
    // Wording every relative of a large family costs more than a display may
    // take; the enabling needs only the counts, so the items wait for the menu
    // to open.
    for (const Familie lijst :
         {Familie::Vader, Familie::Moeder, Familie::Partner, Familie::Kind, Familie::Gezin}) {
        const GaNaarVulling v = Vulling(lijst);
        // The popup and its submenu show the same items, owned by the popup:
        // the submenu lets go of them first, so that the popup's clear deletes them.
        if (v.submenu)
            if (auto* sub = qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(v.submenu))))
                sub->clear();
        if (QMenu* popup = FamilieMenu(lijst)) popup->clear();
        int aantal = 0;
        if (m_boom && m_persoon)
            for (const Verwant& verwant : Lijst(lijst))
                if (v.filter == 2 || verwant.geslacht == v.filter) ++aantal;
        m_familieAantallen.insert(static_cast<int>(lijst), aantal);
        m_familieTeVullen.insert(static_cast<int>(lijst), aantal > 0);
    }
}

void TFrmPersoon::VulFamilieMenu(Familie lijst)
{
    if (!m_familieTeVullen.value(static_cast<int>(lijst))) return;
    m_familieTeVullen.insert(static_cast<int>(lijst), false);
    QMenu* popup = FamilieMenu(lijst);
    if (!m_boom || !m_persoon || !popup) return;
    const GaNaarVulling v = Vulling(lijst);
    auto* submenu =
        v.submenu ? qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(v.submenu))) : nullptr;
    const PERSOON_REC getoond = m_boom->GeefPersoon(m_persoon->Nummer());
    const std::vector<GaNaarItem> items = GaNaarItems(*m_boom, getoond, Lijst(lijst), v.modus, v.filter);
    QList<QAction*> acties;
    acties.reserve(static_cast<qsizetype>(items.size()));
    for (const GaNaarItem& g : items) {
        auto* item = new QAction(g.tekst, popup);
        ZetTag(item, g.tag);
        connect(item, &QAction::triggered, this, [this, lijst, tag = g.tag] { GotoLijstClick(lijst, tag); });
        acties.append(item);
    }
    popup->addActions(acties);
    if (submenu) submenu->addActions(acties);
}

// ---- display order

void TFrmPersoon::GaNaarBuur(int stap)
{
    if (!m_boom || !m_persoon) return;
    const objPersonenLijst& lijst = m_boom->Personenlijst();
    const std::uint32_t aantal = lijst.SortedCount();
    if (aantal == 0) return;
    const std::optional<PERSOON_REC> record = lijst.Find(m_persoon->Nummer());
    if (!record) return;
    const std::int64_t positie = static_cast<std::int64_t>(lijst.Pos(*record)) + stap;
    if (positie >= 0 && positie < aantal)
        GaNaarPersoon(lijst.SortedAt(static_cast<std::uint32_t>(positie)), true);
}
