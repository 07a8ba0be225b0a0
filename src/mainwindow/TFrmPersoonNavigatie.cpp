// The main window's one way to change the shown person (GaNaarPersoon), the
// history, the family buttons with their menus, the display-order neighbours
// and the workers that fill lists of the shown person.

#include "mainwindow/LijstPersoon.h"
#include "mainwindow/TFrmPersoon.h"

#include "platform/StwThread.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

// ---- workers

void TFrmPersoon::ZetWerker(Werker soort, std::unique_ptr<StwThread> werker)
{
    StopWerker(soort);
    (soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker) = std::move(werker);
}

bool TFrmPersoon::HeeftWerker(Werker soort) const
{
    return (soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker) != nullptr;
}

void TFrmPersoon::StopWerker(Werker soort)
{
    std::unique_ptr<StwThread> werker = std::move(soort == Werker::Verwanten ? m_verwantenWerker : m_groepWerker);
    if (!werker) return;
    werker->SetFreeOnTerminate(false);
    werker->Terminate();
    // WaitFor runs the worker's synchronised calls while it waits, so a worker
    // that asks the main thread for something on its way out still ends.
    werker->WaitFor();
}

// ---- the shown person

void TFrmPersoon::ZetPersoon(std::uint32_t nummer)
{
    m_persoon.reset();
    if (nummer == 0 || !m_boom) return;
    if (const auto& maker = HoofdvensterDelen::Persoonmaker())
        m_persoon = maker(*m_boom, nummer);
    else
        m_persoon = std::make_unique<LijstPersoon>(*m_boom, nummer);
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
            if (personen[i].nummer == nu) return GaNaarPersoon(personen[(i + 1) % personen.size()].nummer, true);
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
    }
}

void TFrmPersoon::VulFamilieMenus()
{
    for (QMenu* menu : std::as_const(m_familieMenus))
        menu->clear();
    if (!m_persoon) return;
    for (const Familie lijst : {Familie::Vader, Familie::Moeder, Familie::Partner, Familie::Kind, Familie::Gezin}) {
        const std::vector<Verwant> personen = Lijst(lijst);
        for (int i = 0; i < static_cast<int>(personen.size()); ++i) {
            // The father menu lists the parents of sex 1, the mother menu those of sex 0.
            if (lijst == Familie::Vader && personen[i].geslacht != 1) continue;
            if (lijst == Familie::Moeder && personen[i].geslacht != 0) continue;
            QString tekst = PersoonNaam(personen[i].nummer);
            if (tekst.isEmpty()) tekst = QString::number(personen[i].nummer);
            QAction* item = FamilieMenu(lijst)->addAction(tekst);
            connect(item, &QAction::triggered, this, [this, lijst, i] { GotoLijstClick(lijst, i); });
        }
    }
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
    if (positie >= 0 && positie < aantal) GaNaarPersoon(lijst.SortedAt(static_cast<std::uint32_t>(positie)), true);
}
