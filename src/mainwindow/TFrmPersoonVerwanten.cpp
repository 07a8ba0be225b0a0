// The family commands of the person window: adding or linking parents,
// children and partners through the relation dialog, unlinking them, their
// reliability and the manual order of children and partners, and the entry of
// the first persons of a new tree. What is written is decided below the window
// (personmodel/VerwantenKoppelen.h); the rows are those of the person's lists
// as the person pages show them.

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/PersoonPaginasKoppeling.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "personmodel/PersonComplete.h"
#include "personmodel/VerwantenKoppelen.h"
#include "platform/IdleSlot.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/relatie/TDlgRelatie.h"

#include <functional>
#include <optional>
#include <utility>

namespace {

// Turns the clicks on parents, children and partners into changes in the tree and then shows the
// person afresh. New relatives come in through RelatieDialoog, which asks maak for a prefilled
// entry and gives each accepted one to na, as often as the user asks for a next person. The other
// commands read the relations again from the tree and use the clicked row as an index, so that
// list must have the order shown on screen. They do nothing in read-only mode. Linking itself is
// left to VerwantenKoppelen, which talks to the user through the callbacks of Gesprek.
constexpr std::int32_t kReden = 3; // a relative changed

// Bundles the message boxes and the search mark as callbacks, so that the code that links needs no
// window. The tree is captured as a bare pointer: the result must not outlive it, and is therefore
// made anew for each command.
KoppelGesprek Gesprek(Stamboom* boom)
{
    KoppelGesprek g;
    g.Informatie = [](const QString& t) { ShowInformation(t); };
    g.Fout = [](const QString& t) { ShowError(t); };
    g.Vraag = [](const QString& t) { return AskQuestion(t) != 0; };
    // A linked person is searched online again with its family.
    g.Zoeken = [boom](std::uint32_t p) {
        // The service is optional; when it has not been filled in, the mark is left out.
        if (const auto markeer = HuidigeStamboomDiensten().MarkeerVoorZoeken) markeer(*boom, p, kReden, false);
    };
    return g;
}

// Children and partners can have a manual order, switched on by a flag of the person. That flag is
// passed along because the rows on screen follow it: with another order, row 2 would point to a
// different relative. Other kinds of relation are read without it.
PERSOON_RELATIE LijstVan(const Stamboom& boom, std::uint32_t persoon, std::int16_t soort)
{
    const PERSOON p = boom.GeefPersoon(persoon).Persoon;
    bool eigen = false;
    if (soort == RelatieKind) eigen = p.Vlag(PersoonVlag::EigenVolgordeKinderen);
    if (soort == RelatiePartner) eigen = p.Vlag(PersoonVlag::EigenVolgordePartners);
    PERSOON_RELATIE lijst;
    boom.GetRelaties(persoon, soort, eigen, lijst);
    return lijst;
}

} // namespace

// 0 means that no person is shown; the commands that add a relative stop on it.
std::uint32_t TFrmPersoon::HuidigNummer() const
{
    return m_persoon ? m_persoon->Nummer() : 0;
}

// Returns true only when the last round was closed with OK. Cancelling after one or more rounds of
// "Volgende" gives false, although na has already handled the persons entered before. The result
// tells how the dialog ended, not whether somebody was linked.
bool TFrmPersoon::RelatieDialoog(int help, const std::function<NieuwPersoon()>& maak,
                                 const std::function<void(NieuwPersoon&, int)>& na)
{
    TDlgRelatie* dlg = TDlgRelatie::Instance();
    if (!dlg || !m_boom || !m_boom->IsOpen()) {
        if (!dlg) StwLog::Log(QStringLiteral("Relatievenster niet getoond (niet beschikbaar)"));
        return false;
    }
    // The field with the focus is reported as changed before the dialog opens, because the
    // callbacks may reload the person while that field still holds an edit.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    dlg->Boom = m_boom.get();
    ZetHelpContext(dlg, help);
    int resultaat = 0;
    do {
        // Made anew in each round, so a next person starts from the prefilled values and not from
        // the previous entry.
        const NieuwPersoon invoer = maak();
        dlg->VulSoorten(invoer, true);
        // While the dialog is up the queue goes on through the tree's idle hook.
        ZetIdleHandler(
            [this](bool&) {
                // The tree is tested on each call, as this handler runs on its own whenever the
                // dialog is idle.
                if (m_boom && m_boom->IsOpen()) m_boom->VerwerkZoekwachtrij();
            },
            dlg);
        {
            // The chooser of a parent, partner or child leaves out the shown
            // person's own line (its ancestors and descendants) while it shows.
            std::optional<TDlgRelatie::ZonderPersonen> zonderEigenLijn;
            // Asked for in each round, since na may have reloaded the person in between. The
            // exclusion lives in an optional that ends with this block, so it is lifted before the
            // entry is checked.
            const auto* getoond = dynamic_cast<const PersoonCompleet*>(Persoon());
            if (getoond && (invoer.Rol == RolOuder || invoer.Rol == RolPartner || invoer.Rol == RolKind))
                zonderEigenLijn.emplace(*dlg, getoond->Model().Voorouders(), getoond->Model().Nazaten());
            resultaat = dlg->exec();
        }
        if (resultaat == kResultaatOK || resultaat == kResultaatVolgende) {
            NieuwPersoon uit;
            // An entry that Controleer turns down never reaches na.
            if (dlg->Controleer(uit)) na(uit, resultaat);
        }
    } while (resultaat == kResultaatVolgende);
    // Hands idle time back to the window's own handler once the last round is over.
    ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
    return resultaat == kResultaatOK;
}

// Enters one or more persons without any relation. Afterwards the last one accepted is shown, even
// if the final round was cancelled: after three persons, the third.
void TFrmPersoon::EerstePersoonInvoeren()
{
    std::uint32_t laatste = 0;
    RelatieDialoog(
        11411000,
        [] {
            NieuwPersoon n;
            n.Rol = RolPersoon;
            n.AlleenToevoegen = true;
            n.Persoon.Persoon.Geslacht = GeslachtGeenKeuze;
            return n;
        },
        [&laatste](NieuwPersoon& uit, int) { laatste = uit.Persoon.Persoon.Nummer; });
    if (laatste != 0)
        GaNaarPersoon(laatste, true);
    else
        ToonPersoon(false, false, true);
}

// Adds a child to the shown person and, where possible, to a partner as second parent. A
// partnerRij outside the list falls back to the first partner, or to -1 when there are none.
void TFrmPersoon::KindNieuwClick(int geslacht, std::int32_t partnerRij)
{
    if (!m_boom) return;
    const std::uint32_t huidig = HuidigNummer();
    if (huidig == 0) return;
    const PERSOON_REC ik = m_boom->GeefPersoon(huidig);
    const PERSOON_RELATIE partners = LijstVan(*m_boom, huidig, RelatiePartner);
    std::uint32_t andere = 0;
    std::optional<PERSOON_REC> partner;
    if (partnerRij >= 0 && std::size_t(partnerRij) < partners.size()) {
        partner = m_boom->GeefPersoon(partners[std::size_t(partnerRij)].Relatie.AnderePersoon);
        // A partner marked as childless is not linked as second parent: andere stays 0. He is
        // still kept in partner, as the surname below may come from him.
        if (!partner->Persoon.Vlag(PersoonVlag::Kinderloos)) andere = partner->Persoon.Nummer;
    } else {
        // Corrected here because the row itself is passed on to KoppelOuderKind.
        partnerRij = partners.empty() ? -1 : 0;
        if (!partners.empty()) {
            partner = m_boom->GeefPersoon(partners.front().Relatie.AnderePersoon);
            if (!partner->Persoon.Vlag(PersoonVlag::Kinderloos)) andere = partner->Persoon.Nummer;
        }
    }
    // The captures by reference hold because RelatieDialoog makes all its calls before it returns.
    const auto maak = [&] {
        NieuwPersoon n;
        n.Rol = RolKind;
        n.Soort = 0;
        n.Persoon.Persoon.Geslacht = std::uint8_t(geslacht);
        const PERSOON* naam = nullptr;
        // The child gets the shown person's surname, unless that is a woman with partners. Then
        // the chosen partner's name is used if the partner is not a woman; with two women the name
        // stays empty for the user to fill in.
        if (ik.Persoon.Geslacht != GeslachtVrouw || partners.empty())
            naam = &ik.Persoon;
        else if (partner && partner->Persoon.Geslacht != GeslachtVrouw)
            naam = &partner->Persoon;
        if (naam) {
            n.Persoon.Persoon.Achternaam = naam->Achternaam;
            n.Persoon.Persoon.Tussenvoegsel = naam->Tussenvoegsel;
        }
        return n;
    };
    RelatieDialoog(11414000, maak, [&](NieuwPersoon& uit, int) {
        // A person of the shown person's own line (an ancestor or a descendant)
        // never becomes its child: the tree would run in a circle.
        if (const auto* getoond = dynamic_cast<const PersoonCompleet*>(Persoon())) {
            // An empty text means there is no objection. The test is repeated here on the person
            // finally chosen, besides the exclusion in the dialog's chooser.
            const QString weigering = getoond->Model().KindKoppelingWeigering(uit.Persoon.Persoon.Nummer);
            if (!weigering.isEmpty()) {
                ShowError(weigering);
                ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
                // Leaves only this callback: if the user had asked for a next person, the dialog
                // still opens again.
                return;
            }
        }
        VerwantenKoppelen(*m_boom, Gesprek(m_boom.get()))
            .KoppelOuderKind(huidig, andere, partnerRij, uit.Persoon.Persoon.Nummer, uit.Soort);
        // Reloading within the callback lets the next round take its excluded persons from the
        // reloaded person.
        HerlaadHuidigePersoon();
    });
}

// The surname is filled in for a father only; for a mother it stays empty.
void TFrmPersoon::Oudertoevoegen1Click(int geslacht)
{
    if (!m_boom) return;
    const std::uint32_t huidig = HuidigNummer();
    if (huidig == 0) return;
    const PERSOON_REC ik = m_boom->GeefPersoon(huidig);
    const auto maak = [&] {
        NieuwPersoon n;
        n.Rol = RolOuder;
        n.Persoon.Persoon.Geslacht = std::uint8_t(geslacht);
        if (geslacht == GeslachtMan) {
            n.Persoon.Persoon.Achternaam = ik.Persoon.Achternaam;
            n.Persoon.Persoon.Tussenvoegsel = ik.Persoon.Tussenvoegsel;
        }
        return n;
    };
    RelatieDialoog(11412000, maak, [&](NieuwPersoon& uit, int) {
        // The roles are turned round compared with KindNieuwClick: the new person is the parent
        // and the shown person the child. There is no second parent (0) and no partner row (-1).
        VerwantenKoppelen(*m_boom, Gesprek(m_boom.get()))
            .KoppelOuderKind(uit.Persoon.Persoon.Nummer, 0, -1, huidig, uit.Soort);
        HerlaadHuidigePersoon();
    });
}

void TFrmPersoon::RelatieNieuwClick()
{
    if (!m_boom) return;
    const std::uint32_t huidig = HuidigNummer();
    if (huidig == 0) return;
    const std::uint8_t eigen = m_boom->GeefPersoon(huidig).Persoon.Geslacht;
    const auto maak = [eigen] {
        NieuwPersoon n;
        n.Rol = RolPartner;
        n.Soort = 4; // "Onbekende relatievorm"
        // Proposes the opposite sex; when the shown person's own is neither man nor woman, the
        // proposal is unknown.
        n.Persoon.Persoon.Geslacht = eigen == GeslachtVrouw ? GeslachtMan
                                     : eigen == GeslachtMan ? GeslachtVrouw
                                                            : GeslachtOnbekend;
        return n;
    };
    const bool ok = RelatieDialoog(11413000, maak, [&](NieuwPersoon& uit, int) {
        VerwantenKoppelen koppelen(*m_boom, Gesprek(m_boom.get()));
        // Asked before anything is written, so a refused partner leaves the tree unchanged.
        const QString weigering = koppelen.PartnerWeigering(huidig, uit.Persoon.Persoon.Nummer);
        if (!weigering.isEmpty()) {
            ShowError(weigering);
            ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
            return;
        }
        koppelen.PartnerKoppelen(huidig, uit.Persoon.Persoon.Nummer, uit.Soort);
        HerlaadHuidigePersoon();
    });
    // Marks the shown person for the online search through the same callback that the linking code
    // gets.
    if (ok) Gesprek(m_boom.get()).Zoeken(huidig);
}

void TFrmPersoon::Ouderverwijderen1Click(std::int32_t rij)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    PERSOON_RELATIE ouders;
    // Parents have no manual order, hence false, the same as LijstVan would pass.
    m_boom->GetRelaties(HuidigNummer(), RelatieOuder, false, ouders);
    // The list has just been read again, so a row from an older display may no longer exist; the
    // command then does nothing.
    if (rij < 0 || std::size_t(rij) >= ouders.size()) return;
    VerwantenKoppelen(*m_boom, Gesprek(m_boom.get())).OntkoppelOuderKind(ouders[std::size_t(rij)].Relatie, true);
    HerlaadHuidigePersoon();
}

void TFrmPersoon::KindVerwijderenClick(std::int32_t rij)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    const PERSOON_RELATIE kinderen = LijstVan(*m_boom, HuidigNummer(), RelatieKind);
    if (rij < 0 || std::size_t(rij) >= kinderen.size()) return;
    // The last argument is false here and true in Ouderverwijderen1Click, where the link is cut
    // from the child's side.
    VerwantenKoppelen(*m_boom, Gesprek(m_boom.get())).OntkoppelOuderKind(kinderen[std::size_t(rij)].Relatie, false);
    HerlaadHuidigePersoon();
}

// Collects the witnesses that belong to this one partnership, found by its RelatieCode, and passes
// them along so that they can be handled together with the partner.
void TFrmPersoon::RelatieVerwijderenClick(std::int32_t rij)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    const PERSOON_RELATIE partners = LijstVan(*m_boom, HuidigNummer(), RelatiePartner);
    if (rij < 0 || std::size_t(rij) >= partners.size()) return;
    // A reference into partners, which is why that list has to stay unchanged until
    // PartnerOntkoppelen is done.
    const RELATIE_IDX& partner = partners[std::size_t(rij)].Relatie;
    PERSOON_RELATIE getuigen;
    m_boom->GetRelatiesMetCode(HuidigNummer(), RelatieGetuigeHuwelijk, partner.RelatieCode, getuigen);
    PERSOON_RELATIE registratie;
    m_boom->GetRelatiesMetCode(HuidigNummer(), RelatieGetuigeRegistratie, partner.RelatieCode, registratie);
    getuigen.insert(getuigen.end(), registratie.begin(), registratie.end());
    // The person is reloaded only if the partner was really unlinked.
    if (VerwantenKoppelen(*m_boom, Gesprek(m_boom.get())).PartnerOntkoppelen(partner, getuigen))
        HerlaadHuidigePersoon();
}

// lijst is the kind of relation and picks the list that rij counts in; a row from one list used
// with another would grade the wrong relative.
void TFrmPersoon::ZekerheidClick(std::int16_t lijst, std::int32_t rij, std::uint32_t zekerheid)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    const PERSOON_RELATIE relaties = LijstVan(*m_boom, HuidigNummer(), lijst);
    if (rij < 0 || std::size_t(rij) >= relaties.size()) return;
    VerwantenKoppelen(*m_boom, Gesprek(m_boom.get())).ZetZekerheid(relaties[std::size_t(rij)].Relatie, zekerheid);
    ToonPersoon(false, false, true);
}

void TFrmPersoon::PartnerVolgorde(std::int32_t rij, int beweging)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    const PERSOON_RELATIE partners = LijstVan(*m_boom, HuidigNummer(), RelatiePartner);
    // beweging has to be the numeric value of a VerwantenKoppelen::Beweging, since it is cast
    // without a test.
    VerwantenKoppelen(*m_boom, Gesprek(m_boom.get()))
        .PartnerVerplaatsen(partners, rij, static_cast<VerwantenKoppelen::Beweging>(beweging));
    ToonPersoon(false, false, true);
}

void TFrmPersoon::HandmatigeVolgorde(bool kinderen, bool handmatig)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    // Works on a model of its own, read fresh from the tree, and not on the one being shown; the
    // redisplay at the end brings the change to the screen.
    PersonComplete persoon(m_boom.get(), HuidigNummer(), false);
    if (kinderen) {
        if (handmatig) {
            persoon.SwitchChildrenToManualOrder();
        } else if (persoon.SetFlagProperty(QStringLiteral("_CHILSORT"), false)) {
            // Reached only when SetFlagProperty returned true; then the manual order is also taken
            // off each child separately. For partners clearing the flag is all that happens here.
            for (std::size_t i = 0; i < persoon.Kinderen.size(); ++i) persoon.SetChildManualOrder(std::int32_t(i), false);
        }
    } else if (handmatig) {
        persoon.SwitchPartnersToManualOrder();
    } else {
        persoon.SetFlagProperty(QStringLiteral("_RELASORT"), false);
    }
    ToonPersoon(false, false, true);
}

// Moves a child by steps of one place, so that the other children keep their order among
// themselves.
void TFrmPersoon::KindVerplaatsen(std::int32_t rij, int beweging)
{
    if (!m_boom || nsStirwen::ReadOnlyMode) return;
    PersonComplete persoon(m_boom.get(), HuidigNummer(), false);
    const auto n = std::int32_t(persoon.Kinderen.size());
    if (rij < 0 || rij >= n) return;
    using Beweging = VerwantenKoppelen::Beweging;
    const auto zet = static_cast<Beweging>(beweging);
    switch (zet) {
    case VerwantenKoppelen::Beweging::NaarBoven:
        persoon.MoveChild(rij, -1);
        break;
    case VerwantenKoppelen::Beweging::NaarOnderen:
        persoon.MoveChild(rij, +1);
        break;
    case VerwantenKoppelen::Beweging::Bovenaan:
        // From row 3 this moves rows 3, 2 and 1 up in turn, which brings the child to row 0; on
        // row 0 nothing happens.
        for (std::int32_t r = rij; r > 0; --r) persoon.MoveChild(r, -1);
        break;
    case VerwantenKoppelen::Beweging::Onderaan:
        // With five children and row 1 this moves rows 1, 2 and 3 down, and the child ends on row
        // 4, the last.
        for (std::int32_t r = rij; r < n - 1; ++r) persoon.MoveChild(r, +1);
        break;
    }
    ToonPersoon(false, false, true);
    // The moved child's row after a move to the top or the bottom; a one-place
    // move keeps the row the redisplay left. The grid's selection handler is
    // detached meanwhile, so that the person's current relation stays.
    auto* grid = qobject_cast<TAdvStringGrid*>(Control(QStringLiteral("GrdKind")));
    if (!grid) return;
    const std::int32_t naar = zet == Beweging::Bovenaan ? 0 : zet == Beweging::Onderaan ? n - 1 : KindRij();
    // exchange takes the handler out and leaves the grid without one, so setting the row calls
    // nothing.
    std::function<void()> melding = std::exchange(grid->OnSelectionChanged, nullptr);
    // Children are counted from 0, while the first child is on grid row 1, below the heading.
    grid->ZetRow(naar + 1);
    // Has to follow on the row change, or the grid would no longer react to the user's choices.
    grid->OnSelectionChanged = std::move(melding);
}
