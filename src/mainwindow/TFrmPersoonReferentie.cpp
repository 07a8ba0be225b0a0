// Deleting the shown person, forgetting a person the tree deletes, and the
// reference person of the tree: making it, lifting it, and bringing every
// person's kinship in line with it after links changed.
//
// The kinship value and codes of a person are no key of the person order (the
// list changes them in place, objPersonenLijst::Wijzig), so numbering from a
// reference person or clearing it moves no person in the display order: the
// order keys that follow links (key 18, generations) are brought up to date by
// the tree when the links change.

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/LijstPersoon.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"

#include "base/nsStirwen.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The reference person of the open tree's settings (0: none). A number above
// 2^31 is stored negative.
std::uint32_t Referentie()
{
    return static_cast<std::uint32_t>(nsStamboomSettings::Settings().Reference);
}

// True when the record holds a kinship code or numbering value, so that
// clearing it changes something. Clearing only those leaves the records of a
// tree without kinship untouched (a pass that reads them is much cheaper than
// one that writes them).
bool HoudtVerwantschap(const PERSOON_REC& r)
{
    const auto gezet = [](const KinPair& c) {
        return c.A != 0 || c.B != 0 || c.Reliability != 0 || c.FullBlood != 0 || c.Width != 0;
    };
    return r.Nummering() != 0 || gezet(r.CodeA()) || gezet(r.CodeB());
}

// Takes every entry of the person out of a history; the others keep their order.
void ZonderPersoon(std::stack<std::uint32_t>& stapel, std::uint32_t persoon)
{
    std::vector<std::uint32_t> boven;
    boven.reserve(stapel.size());
    for (; !stapel.empty(); stapel.pop())
        boven.push_back(stapel.top());
    for (auto it = boven.rbegin(); it != boven.rend(); ++it)
        if (*it != persoon) stapel.push(*it);
}

// The lift's progress is painted at most this often; between two paintings no
// event is handled, so the window takes no input meanwhile.
constexpr qint64 kVoortgangMs = 50;

} // namespace

void TFrmPersoon::VerbindPersoonOpdrachten()
{
    const auto verbind = [this](const char* naam, void (TFrmPersoon::*opdracht)()) {
        if (auto* actie = qobject_cast<QAction*>(Control(QString::fromLatin1(naam))))
            connect(actie, &QAction::triggered, this, opdracht);
    };
    verbind("ActPersoonVerwijder", &TFrmPersoon::MenuPersoonVerwijderClick);
    verbind("ActPersoonReferentieSet", &TFrmPersoon::MenuPersoonMaakReferentiepersoonClick);
    verbind("ActReferentieOpheffen", &TFrmPersoon::MenuStamboomReferentieOpheffenClick);
}

// ---- deleting and forgetting

void TFrmPersoon::MenuPersoonVerwijderClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon || nsStirwen::ReadOnlyMode) return;
    const std::uint32_t nummer = m_persoon->Nummer();
    if (nummer == 0) return;
    if (AskYesNo(QStringLiteral("Bent u zeker dat u de persoon in het hoofdvenster uit uw bestand wilt "
                                "verwijderen? Dit kan niet ongedaan gemaakt worden.")) != 1)
        return;
    // The field being edited is stored first; no worker reads the person while
    // the tree deletes it, and no person is current meanwhile.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    StopWerker(Werker::Verwanten);
    StopWerker(Werker::PersonenInGroep);
    const PERSOON_REC kopie = m_boom->ZoekPersoonRec(nummer).value_or(PERSOON_REC(nummer));
    m_persoon.reset();
    const std::int32_t positie = m_boom->PersoonPositie(nummer);
    // Kinship is numbered from the reference person only: without one before
    // the delete (and so none after it) every person's kinship is already
    // clear, and deleting changes nobody's.
    const bool metReferentie = Referentie() != 0;
    // The tree forgets the person through the window's hook (PersoonVergeten)
    // before it removes anything, and marks the slot deleted.
    if (!m_boom->PersoonVerwijderen(kopie) && m_boom->ZoekPersoonRec(nummer)) {
        // Refused: the same person again.
        GaNaarPersoon(nummer, false);
        return;
    }
    // The person now at the deleted one's place, else the one before it. A
    // person another list deleted meanwhile (the tree refuses it) cannot be
    // shown again: its place is gone, so the first of the list follows.
    const objPersonenLijst& lijst = m_boom->Personenlijst();
    const std::uint32_t aantal = lijst.SortedCount();
    const auto p = static_cast<std::uint32_t>(std::max(positie, 0));
    const std::uint32_t volgende = p < aantal   ? lijst.SortedAt(p)
                                   : aantal > 0 ? lijst.SortedAt(aantal - 1)
                                                : 0;
    // While the kinship is brought in line the next person is current by its
    // number only (the persons-list window follows it); the person is put
    // together once, by the display, and reads the new kinship there.
    if (metReferentie) {
        if (volgende != 0) m_persoon = std::make_unique<LijstPersoon>(*m_boom, volgende);
        ReferentieBijwerken();
    }
    GaNaarPersoon(volgende, false);
    // Without a person to show the display refreshes nothing: the empty window.
    if (!m_persoon) VerversScherm();
}

void TFrmPersoon::PersoonVergeten(std::uint32_t persoon)
{
    if (persoon == 0) return;
    if (m_boom && Referentie() == persoon) ReferentieOpheffen();
    ZonderPersoon(m_terug, persoon);
    ZonderPersoon(m_vooruit, persoon);
    BladwijzerVanPersoonWeg(persoon);
    if (QAction* item = ZoekReferentieItem(persoon)) {
        pupReferentie->removeAction(item);
        item->deleteLater();
    }
    // One refresh for every person one command deletes: the command's own
    // display does it; the one queued here only when none came.
    if (!m_verversNaVergeten) {
        m_verversNaVergeten = true;
        QTimer::singleShot(0, this, [this] {
            if (m_verversNaVergeten) VerversScherm();
        });
    }
}

// ---- the reference person

void TFrmPersoon::HerlaadHuidigePersoon()
{
    // The relatives and group persons of the person as it was are of no use
    // any more: their workers stop before the kinship is rewritten, so that
    // none reads the list meanwhile (the display starts them anew).
    StopWerker(Werker::Verwanten);
    StopWerker(Werker::PersonenInGroep);
    ReferentieBijwerken();
    ToonPersoon(true, false, true);
}

void TFrmPersoon::ReferentieBijwerken()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t referentie = Referentie();
    const std::optional<PERSOON_REC> record =
        referentie != 0 ? m_boom->ZoekPersoonRec(referentie) : std::nullopt;
    if (record) {
        ZetReferentiepersoon(*record);
        return;
    }
    // No reference, or a stored one that names no person (read as none,
    // without a message): every person's kinship codes, value and kind cleared.
    nsStamboomSettings::Settings().Reference = 0;
    m_boom->Personenlijst().WijzigAlle([](PERSOON_REC& r) {
        if (HoudtVerwantschap(r)) r.WisReferentie();
    });
}

void TFrmPersoon::ZetReferentiepersoon(const PERSOON_REC& persoon)
{
    if (!m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t nummer = persoon.Persoon.Nummer;
    if (nummer == 0) return;
    if (nummer != Referentie()) m_boom->Eigenschappen.Gewijzigd = 1;
    nsStamboomSettings::Settings().Reference = static_cast<std::int32_t>(nummer);
    // Every number cleared, then the ancestors and descendants numbered from it.
    m_boom->NummerVanafReferentie(nummer);
    if (const auto& stap = Diensten().VerversMateriaalKnoppen) stap(*this);
    if (const auto& stap = Diensten().HerstartVerwanten) stap(*this);
    if (auto* personen = dynamic_cast<ZijvensterVolgt*>(Zijvensters::Zoek(Zijvensters::kPersonen)))
        personen->VolgPersoon(HuidigNummer());
    PasStandenToe(
        {{QStringLiteral("ActReferentieOpheffen"), {!nsStirwen::ReadOnlyMode, std::nullopt, std::nullopt}}});
}

void TFrmPersoon::MenuPersoonMaakReferentiepersoonClick()
{
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode) return;
    const std::optional<PERSOON_REC> record = m_boom->ZoekPersoonRec(HuidigNummer());
    if (!record) return;
    ZetReferentiepersoon(*record);
    ToonPersoon(false, false, true);
}

void TFrmPersoon::MenuStamboomReferentieOpheffenClick()
{
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode) return;
    ReferentieOpheffen();
    ToonPersoon(false, false, true);
}

void TFrmPersoon::ReferentieOpheffen()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    // Only a reference that was set makes the empty one worth saving.
    if (Referentie() != 0) m_boom->Eigenschappen.Gewijzigd = 1;
    nsStamboomSettings::Settings().Reference = 0;
    objPersonenLijst& lijst = m_boom->Personenlijst();
    StatusVoortgangAan();
    m_voortgang->setRange(0, static_cast<int>(std::min<std::uint32_t>(lijst.Count(), INT_MAX)));
    m_voortgang->setValue(0);
    QElapsedTimer klok;
    klok.start();
    int gedaan = 0;
    lijst.WijzigAlle([&](PERSOON_REC& r) {
        if (r.Nummering() != 0) r.SetReferentie(0);
        ++gedaan;
        // The clock is read every 4096 persons, the bar painted at most every 50 ms.
        if ((gedaan & 0xFFF) == 0 && klok.elapsed() >= kVoortgangMs) {
            m_voortgang->setValue(gedaan);
            m_voortgang->repaint();
            klok.restart();
        }
    });
    PasStandenToe({{QStringLiteral("ActReferentieOpheffen"), {false, std::nullopt, std::nullopt}}});
    StatusVoortgangUit();
}
