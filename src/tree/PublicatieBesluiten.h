#pragma once
// One privacy decision per person per run. A report or an export that shows
// many persons owns one of these: each person is decided once (the decision of
// the calling thread, as Stamboom::GeefPersoon takes it) and the result and the
// copy are served again for every later read of that person. What the rules
// read across persons is kept too: the generations of descendants (to 4) walk
// each person's child entries once for the whole run, and the date of a partner
// relation is read once for both partners.
//
// Everything is forgotten, and decided again when asked, when
//   - the tree reports a change (Stamboom::Wijzigingsteller moved: a write to
//     any of its files, a reload of its lists),
//   - the calling thread's privacy entry is not the one the decisions were
//     taken under,
//   - the owner calls Wis.
// The privacy settings and the current year are taken when the run starts and
// at each of these.
//
// Not locked: one run belongs to one thread at a time (the report worker, or
// the user-interface thread for an export). The tree must outlive it.

#include "person/Generaties.h"
#include "person/PersonenLijstBron.h"
#include "person/PersoonRec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class Stamboom;

class PublicatieBesluiten final : private PersonenLijstBron
{
public:
    // huidigJaar 0 takes the year of today's date (tests pass one).
    explicit PublicatieBesluiten(const Stamboom& boom, std::int32_t huidigJaar = 0);
    ~PublicatieBesluiten() override;
    PublicatieBesluiten(const PublicatieBesluiten&) = delete;
    PublicatieBesluiten& operator=(const PublicatieBesluiten&) = delete;

    // The person's copy as the run shows it: the person list's record with the
    // decision applied and hidden data removed (MagPubliceren with hiding on),
    // equal to what GeefPersoon gives; an empty record (number 0) for a number
    // the list does not hold. The reference holds until the next call on this
    // object.
    const PERSOON_REC& Persoon(std::uint32_t nummer);
    // The decision with hiding on: 1 the copy may be shown (whole or reduced to
    // the name or the replacement text), 0 not.
    int Besluit(std::uint32_t nummer);
    // The decision without hiding: whether the person's details may be shown
    // (births, deaths, relation events, facts; MagDetailsTonen).
    bool DetailsTonen(std::uint32_t nummer);

    // The reason of the decision, also for a person whose copy the decision
    // emptied or reduced (the copy then carries none); empty for a number the
    // list does not hold.
    QString Reden(std::uint32_t nummer);

    // Decides under these privacy settings from now on instead of the
    // program's (a report run's copy); forgets what was decided.
    void ZetInstellingen(const PrivacyInstellingen& instellingen);

    // Forgets every decision and everything read.
    void Wis();
    // How many persons are decided now (for the owner's statistics and tests).
    std::size_t AantalBesluiten() const { return m_besluiten.size(); }

private:
    struct Besluit_
    {
        PERSOON_REC Kopie;
        int Uitkomst = 0;
        std::optional<QString> Reden; // asked once, then kept
    };
    Besluit_& Beslis(std::uint32_t nummer);
    void BijWerken();

    // The tree's view for the rules, with what is kept across persons.
    QString Tekst(TekstBestand bestand, std::uint32_t nummer) const override;
    QString SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const override;
    void Relaties(std::uint32_t persoon, std::vector<RELATIE_IDX>& entries) const override;
    PersoonSorteerTabel SorteerTabel() const override;
    PrivacyInstellingen Privacy() const override { return m_instellingen; }
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t persoon, PrivacyDatumSoort soort) const override;
    std::int32_t NageslachtGeneraties(std::uint32_t persoon, std::int32_t grens) const override;

    const Stamboom& m_boom;
    std::int32_t m_vastJaar;
    std::int32_t m_jaar = 0;
    PrivacyInstellingen m_instellingen;
    std::optional<PrivacyInstellingen> m_vasteInstellingen;
    std::uint64_t m_teller = 0;
    bool m_filter = false;
    bool m_begonnen = false;
    std::unordered_map<std::uint32_t, Besluit_> m_besluiten;
    mutable std::unordered_map<std::uint32_t, std::uint32_t> m_relatieDatums;
    mutable std::optional<LangstePad> m_nageslacht;
    mutable std::vector<RELATIE_IDX> m_entries;
};
