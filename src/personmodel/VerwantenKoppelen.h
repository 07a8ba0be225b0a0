#pragma once
// Linking and unlinking parents, children and partners of a person, below the
// window: what is written to the tree for each command of the person window's
// family lists, with the messages and questions going through KoppelGesprek.
//
// Parent-child links obey the rules on biological parents (one biological
// father, one biological mother, two biological parents at most), keep the
// children of a couple under the couple's relation code, make a partner relation
// between the two biological parents of a child where none exists, and offer to
// extend a link or an unlink to the child's other parent. A link that is moved
// to another relation code keeps its order number.
//
// No link closes a circle in the pedigree: a parent-child link is refused when
// the parent is the child or descends from it by any parent link (MaaktKring),
// whichever command asks for it.

#include "person/Perel.h"
#include "person/RelatieIdx.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <set>

class Stamboom;

// How the linking talks to the user. Texts are whole messages (untranslated)
// for Informatie and Fout; a question arrives joined from translated fragments.
// Vraag answers true only for "Ja". Zoeken queues a person for a new online
// search (reason 3). An empty entry: messages are dropped, questions answer
// "Nee", nobody is queued.
struct KoppelGesprek
{
    std::function<void(const QString& tekst)> Informatie;
    std::function<void(const QString& tekst)> Fout;
    std::function<bool(const QString& vraag)> Vraag;
    std::function<void(std::uint32_t persoon)> Zoeken;
};

class VerwantenKoppelen
{
public:
    VerwantenKoppelen(Stamboom& boom, KoppelGesprek gesprek);

    // Links child to parent with the link kind (0 Biologisch .. 4 Wettig).
    // andereOuder: a partner of the parent proposed as second parent (0 none);
    // partnerRij: that partner's row in the parent's partner list (-1 none).
    // True when the parent's link was written.
    bool KoppelOuderKind(std::uint32_t ouder, std::uint32_t andereOuder, std::int32_t partnerRij,
                         std::uint32_t kind, std::int32_t soort);
    // Removes the parent-child link after the question; vanuitOuders: the
    // current person is the child (the parents list), else the parent. True
    // when the link was removed.
    bool OntkoppelOuderKind(const RELATIE_IDX& koppeling, bool vanuitOuders);

    // Writes the partner relation of huidig and partner with the relation form
    // and makes the offer about huidig's children; the relation code used, 0
    // when no relation exists afterwards. A couple has one relation: when the
    // two are partners already nothing is added and the offer uses that
    // relation's code. A relation-event record is written only for a code that
    // has none. A child of whom the partner descends is left out of the offer
    // and named.
    std::uint32_t PartnerKoppelen(std::uint32_t huidig, std::uint32_t partner, std::int32_t vorm);
    // Why partner may not become a partner of huidig; empty when it may.
    QString PartnerWeigering(std::uint32_t huidig, std::uint32_t partner) const;
    // Unlinks the partner of the entry (person = current person) with its
    // relation-event record and the relation's witnesses, after the question.
    bool PartnerOntkoppelen(const RELATIE_IDX& partner, const PERSOON_RELATIE& getuigen);

    // The reliability (0 to 3) of a link, in both halves.
    bool ZetZekerheid(const RELATIE_IDX& koppeling, std::uint32_t zekerheid);

    // The moves of the manual partner order over the list as shown.
    enum class Beweging { Bovenaan, NaarBoven, NaarOnderen, Onderaan };
    // Rewrites the order numbers of the person's own partner entries; false
    // when nothing was to be done or the index refused.
    bool PartnerVerplaatsen(const PERSOON_RELATIE& partners, std::int32_t rij, Beweging beweging);

    // The person as questions name it (display form 3, given names first).
    QString Regel(std::uint32_t persoon) const;

    // Whether a link of ouder as a parent of kind would close a circle: ouder is
    // kind or descends from kind by any parent link (any sub-kind). Walks up
    // from ouder, each person once, so a damaged index with a circle ends too.
    bool MaaktKring(std::uint32_t ouder, std::uint32_t kind) const;

private:
    void Informeer(const QString& tekst) const;
    void Meld(const QString& tekst) const;
    bool Vraag(const QString& vraag) const;
    void Zoek(const std::set<std::uint32_t>& personen) const;
    PERSOON_RELATIE Lijst(std::uint32_t persoon, std::int16_t soort, bool automatisch = false) const;
    std::uint8_t Geslacht(std::uint32_t persoon) const;
    bool Kinderloos(std::uint32_t persoon) const;
    // Writes the relation-event record unless its code has one; true when the
    // code has a record afterwards.
    bool HuwelijkZonderRecord(const HUWELIJK& h);

    Stamboom& m_boom;
    KoppelGesprek m_gesprek;
};
