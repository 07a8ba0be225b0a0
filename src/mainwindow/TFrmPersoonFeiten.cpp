// The fact commands of the main window: adding facts in a loop (each also to
// the relatives the dialog's four boxes name), changing and deleting the
// selected fact, the facts popup and the Delete key of the facts grid. A fact
// of a search kind that is added or deleted offers the person for a new online
// search.

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "person/FeitBron.h"
#include "personmodel/PersonComplete.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "store/TxtFile.h"
#include "tree/GewijzigdePersonen.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/TdlgQuestion.h"
#include "ui/aantekeningen/TDlgFeit.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <algorithm>

namespace {

// The kind of a fact's link to a person.
constexpr std::int32_t kPersoonLink = 1;

bool IsBroerOfZus(const PersonComplete& persoon, std::uint32_t nummer)
{
    for (const PEREL& p : persoon.BroersZussen)
        if (p.Persoon.Persoon.Nummer == nummer) return true;
    return false;
}
// The reasons of an online-search offer: a fact added, data changed.
constexpr std::int32_t kRedenFeitToegevoegd = 2;
constexpr std::int32_t kRedenGewijzigd = 3;

PersonComplete* Getoond(const TFrmPersoon& venster)
{
    const auto* persoon = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    return persoon ? &persoon->Model() : nullptr;
}

} // namespace

int TFrmPersoon::FeitDialoog(TDlgFeit& dialoog)
{
    if (const auto& run = Diensten().RunFeitDialoog) return run(dialoog);
    return dialoog.exec();
}

std::int32_t TFrmPersoon::FeitRij() const
{
    const auto* grid = qobject_cast<const TAdvStringGrid*>(Control(QStringLiteral("GrdFeit")));
    if (!grid) return -1;
    return std::max(grid->Row(), 1) - 1;
}

void TFrmPersoon::ZoekenNaFeit(std::int32_t reden)
{
    if (!m_boom || !m_persoon) return;
    const StamboomDiensten diensten = HuidigeStamboomDiensten();
    if (diensten.MarkeerVoorZoeken) diensten.MarkeerVoorZoeken(*m_boom, m_persoon->Nummer(), reden, false);
}

void TFrmPersoon::Feittoevoegen1Click()
{
    PersonComplete* persoon = Getoond(*this);
    if (!persoon || !m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode) return;
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    TDlgFeit dialoog(MainForm() ? MainForm() : this);
    const std::int32_t rij = FeitRij();
    // A selected fact other than the first gives the kind to start from.
    if (!persoon->Feiten.empty() && rij > 0 && std::size_t(rij) < persoon->Feiten.size()) {
        const FEIT& gekozen = persoon->Feiten[std::size_t(rij)];
        m_feitSoort = gekozen.Soort;
        if (gekozen.Soort == 3) {
            const int positie = TDlgFeit::Positie(3);
            TxtFile<char16_t>* store =
                positie >= 0 ? m_boom->Tekstbestand(TDlgFeit::kSoorten[std::size_t(positie)].store) : nullptr;
            dialoog.ZetStamboom(m_boom.get());
            if (store && dialoog.CmbCategorie) dialoog.CmbCategorie->setCurrentText(store->Tekst(gekozen.Tekst));
            m_feitCategorie = -1;
        }
    }
    ClearIdleHandler(this);
    const std::uint32_t nummer = persoon->Nummer();
    bool zoeken = false;
    FEIT_INVOER vorig;
    int resultaat = TDlgFeit::kVolgende;
    while (resultaat == TDlgFeit::kVolgende) {
        FEIT_INVOER invoer;
        invoer.Feit.Soort = m_feitSoort;
        invoer.CategoriePositie = m_feitCategorie;
        invoer.Toevoegen = 1;
        invoer.OokOuders = vorig.OokOuders;
        invoer.OokBroersZusters = vorig.OokBroersZusters;
        invoer.OokPartner = vorig.OokPartner;
        invoer.OokKinderen = vorig.OokKinderen;
        dialoog.ZetStamboom(m_boom.get());
        dialoog.Vul(invoer);
        resultaat = FeitDialoog(dialoog);
        if (resultaat != TDlgFeit::kOK && resultaat != TDlgFeit::kVolgende) break;
        dialoog.Bewaar(invoer);
        m_feitSoort = invoer.Feit.Soort;
        m_feitCategorie = invoer.CategoriePositie;
        vorig = invoer;
        // The targets: the person first, then the relatives the boxes name.
        persoon = Getoond(*this);
        if (!persoon) break;
        std::vector<std::uint32_t> doelen{nummer};
        const auto voegToe = [&doelen](const PERSOON_RELATIE& lijst, std::uint32_t zonder) {
            for (const PEREL& p : lijst)
                if (p.Persoon.Persoon.Nummer != zonder) doelen.push_back(p.Persoon.Persoon.Nummer);
        };
        if (invoer.OokOuders) voegToe(persoon->Ouders, 0);
        if (invoer.OokBroersZusters) voegToe(persoon->BroersZussen, nummer);
        if (invoer.OokPartner && !persoon->Partners.empty()) {
            const std::int32_t partner = PartnerRij();
            if (partner >= 0 && std::size_t(partner) < persoon->Partners.size())
                doelen.push_back(persoon->Partners[std::size_t(partner)].Persoon.Persoon.Nummer);
        }
        if (invoer.OokKinderen) voegToe(persoon->Kinderen, 0);
        int geschreven = 0;
        bool mislukt = false;
        for (const std::uint32_t doel : doelen) {
            // A relative deleted meanwhile is passed over.
            if (doel == 0 || !m_boom->Personenlijst().Bestaat(doel)) continue;
            FEIT kopie = invoer.Feit;
            if (m_boom->FeitToevoegen(doel, kPersoonLink, kopie, true) == 0) {
                mislukt = true;
                break;
            }
            // The search after the fact offers the person with its partners,
            // parents and children; a sibling that got the fact is offered
            // when the person window is active again.
            if (invoer.OokBroersZusters && IsZoekSoort(invoer.Feit) && IsBroerOfZus(*persoon, doel))
                GewijzigdePersonen::Voeg(*m_boom, doel);
            ++geschreven;
        }
        if (geschreven > 0 && IsZoekSoort(invoer.Feit)) zoeken = true;
        ToonPersoon(false, false, true);
        if (mislukt) {
            // What was written stays whole; the rest is not tried.
            ShowError(Vertaal(QStringLiteral("Het feit is niet bij iedereen toegevoegd: %1 van %2 feiten "
                                             "geschreven."))
                          .arg(geschreven)
                          .arg(doelen.size()));
            break;
        }
    }
    if (zoeken) ZoekenNaFeit(kRedenFeitToegevoegd);
}

void TFrmPersoon::FeitWijzigenClick()
{
    PersonComplete* persoon = Getoond(*this);
    if (!persoon || persoon->Feiten.empty() || !m_boom) return;
    const std::int32_t rij = FeitRij();
    if (rij < 0 || std::size_t(rij) >= persoon->Feiten.size()) return;
    FEIT_INVOER invoer;
    invoer.Feit = persoon->Feiten[std::size_t(rij)];
    invoer.Toevoegen = 0;
    TDlgFeit dialoog(MainForm() ? MainForm() : this);
    dialoog.ZetStamboom(m_boom.get());
    dialoog.Vul(invoer);
    ClearIdleHandler(this);
    // Read-only, the dialog's OK ends as cancelled: the fact is only shown.
    if (FeitDialoog(dialoog) == TDlgFeit::kOK) {
        dialoog.Bewaar(invoer);
        if (!m_boom->FeitWijzigen(invoer.Feit))
            StwLog::Log(QStringLiteral("Feit %1 niet gewijzigd").arg(invoer.Feit.Nummer));
    }
    ToonPersoon(false, false, true);
}

void TFrmPersoon::FeitVerwijderenClick()
{
    PersonComplete* persoon = Getoond(*this);
    if (!persoon || persoon->Feiten.empty() || !m_boom || nsStirwen::ReadOnlyMode) return;
    const std::int32_t rij = FeitRij();
    if (rij < 0 || std::size_t(rij) >= persoon->Feiten.size()) return;
    if (AskQuestionRememberedDefault(3, 6, Vertaal(QStringLiteral("Feit verwijderen?"))) == 0) return;
    const FEIT feit = persoon->Feiten[std::size_t(rij)];
    if (!m_boom->FeitVerwijderen(persoon->Nummer(), kPersoonLink, static_cast<std::uint32_t>(feit.Nummer))) {
        ShowError(Vertaal(QStringLiteral("Het feit kon niet verwijderd worden.")));
        ToonPersoon(false, false, true);
        return;
    }
    if (IsZoekSoort(feit)) ZoekenNaFeit(kRedenGewijzigd);
    ToonPersoon(false, false, true);
}

void TFrmPersoon::PupFeitPopup(QMenu* menu)
{
    if (!menu) return;
    const PersonComplete* persoon = Getoond(*this);
    const bool feiten = persoon && !persoon->Feiten.empty();
    for (QAction* item : menu->actions()) {
        if (item->objectName() == QLatin1String("FeitWijzigen")) {
            item->setText(Vertaal(nsStirwen::ReadOnlyMode ? QStringLiteral("Bekijken") : QStringLiteral("Wijzigen")));
            item->setEnabled(feiten);
        } else if (item->objectName() == QLatin1String("FeitVerwijderen")) {
            item->setEnabled(feiten && !nsStirwen::ReadOnlyMode);
        }
    }
}
