/*
 * Turns the linking commands for parents, children and partners into writes on the Stamboom,
 * asking and reporting through the callbacks in KoppelGesprek. A command first reads the persons
 * and relations it needs, refuses with a message where a rule is broken, asks its questions and
 * then writes. The relation code is the shared thread: the links of a child to both parents and
 * the partner relation of those parents are brought under one code, and later commands find the
 * family by it. The object keeps no state between calls apart from the tree reference and the
 * callbacks.
 */
#include "personmodel/VerwantenKoppelen.h"

#include "base/Translate.h"
#include "tree/Stamboom.h"

#include <QStringList>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::int32_t kSubsoortOuderpaar = 5; // the partner relation made between two biological parents
// The relation form stored when the relation follows only from two persons being parents of the
// same child, so that nobody has chosen a form.
constexpr std::uint16_t kVormOnbekend = 5;

// Both commands that can close a circle use this text. It is built once, at the first call, and is
// still untranslated: callers pass it through Vertaal.
const QString& KringWeigering()
{
    static const QString tekst =
        QStringLiteral("Nageslacht van de persoon kan niet als ouder gekoppeld worden");
    return tekst;
}

// Builds the parent's half of a parent-child link, with the parent as Persoon. A code of 0 means
// not decided yet; the caller must fill one in before writing.
RELATIE_IDX Koppeling(std::uint32_t ouder, std::uint32_t kind, std::uint32_t code, std::int32_t soort)
{
    RELATIE_IDX e(ouder);
    e.AnderePersoon = kind;
    e.RelatieCode = code;
    e.Type = RelatieKind;
    e.Zekerheid = 0;
    e.Subsoort = soort;
    // The order number starts as the child's person number, so child 120 gets order number 120
    // whatever number of children the parent already has.
    e.Volgnummer = kind;
    return e;
}

} // namespace

// The tree is held by reference and must outlive this object; the callbacks are moved in.
VerwantenKoppelen::VerwantenKoppelen(Stamboom& boom, KoppelGesprek gesprek) : m_boom(boom), m_gesprek(std::move(gesprek))
{}

void VerwantenKoppelen::Informeer(const QString& tekst) const
{
    if (m_gesprek.Informatie) m_gesprek.Informatie(tekst);
}

void VerwantenKoppelen::Meld(const QString& tekst) const
{
    if (m_gesprek.Fout) m_gesprek.Fout(tekst);
}

// Without a callback the answer is no. The two unlink commands then change nothing and return
// false, while PartnerKoppelen still writes the relation and only leaves the children alone.
bool VerwantenKoppelen::Vraag(const QString& vraag) const
{
    return m_gesprek.Vraag && m_gesprek.Vraag(vraag);
}

// The set makes sure that a person who was added twice is queued once, in ascending order of
// person number.
void VerwantenKoppelen::Zoek(const std::set<std::uint32_t>& personen) const
{
    if (!m_gesprek.Zoeken) return;
    for (std::uint32_t p : personen) m_gesprek.Zoeken(p);
}

QString VerwantenKoppelen::Regel(std::uint32_t persoon) const
{
    return m_boom.PersoonRegel(m_boom.GeefPersoon(persoon).Persoon, 3, false);
}

std::uint8_t VerwantenKoppelen::Geslacht(std::uint32_t persoon) const
{
    return m_boom.GeefPersoon(persoon).Persoon.Geslacht;
}

bool VerwantenKoppelen::Kinderloos(std::uint32_t persoon) const
{
    return m_boom.GeefPersoon(persoon).Persoon.Vlag(PersoonVlag::Kinderloos);
}

// Searches upwards from ouder with a stack of persons still to visit. Example: 3 has parent 8 and
// 8 has parent 5. MaaktKring(3, 5) visits 3, then 8, meets 5 and returns true, because 5 as a
// child of 3 would be its own ancestor.
bool VerwantenKoppelen::MaaktKring(std::uint32_t ouder, std::uint32_t kind) const
{
    if (ouder == kind) return true;
    std::vector<std::uint32_t> rij{ouder};
    std::unordered_set<std::uint32_t> gezien{ouder};
    std::vector<RELATIE_IDX> entries;
    while (!rij.empty()) {
        const std::uint32_t p = rij.back();
        rij.pop_back();
        entries = m_boom.RelatiesVan(p);
        for (const RELATIE_IDX& e : entries) {
            if (e.Type != RelatieOuder) continue;
            if (e.AnderePersoon == kind) return true;
            // A person enters the stack only at the first meeting. Ancestors reached along several
            // lines are therefore expanded once, and the loop ends even when the stored links
            // already contain a circle.
            if (gezien.insert(e.AnderePersoon).second) rij.push_back(e.AnderePersoon);
        }
    }
    return false;
}

// Asks for an existing record first, so one that the code already has is left as it is and h is
// dropped.
bool VerwantenKoppelen::HuwelijkZonderRecord(const HUWELIJK& h)
{
    if (m_boom.HeeftRelatieGebeurtenis(std::uint32_t(h.RelatieCode))) return true;
    return m_boom.HuwelijkSchrijven(h);
}

// Gives the relations of one kind in the order the person is shown with: the manual order if the
// person's flag for that kind is set, else the automatic one. Kinds other than children and
// partners have no such flag here, and automatisch switches the manual order off.
PERSOON_RELATIE VerwantenKoppelen::Lijst(std::uint32_t persoon, std::int16_t soort, bool automatisch) const
{
    const PERSOON p = m_boom.GeefPersoon(persoon).Persoon;
    bool eigen = false;
    if (!automatisch && soort == RelatieKind) eigen = p.Vlag(PersoonVlag::EigenVolgordeKinderen);
    if (!automatisch && soort == RelatiePartner) eigen = p.Vlag(PersoonVlag::EigenVolgordePartners);
    PERSOON_RELATIE lijst;
    m_boom.GetRelaties(persoon, soort, eigen, lijst);
    return lijst;
}

// Checks the persons, the circle and, for a biological link, the number of parents. Then it
// settles the relation code, through the other biological parent if there is one, else through a
// proposed partner, else through the parent's other children. The parent's own link is written
// last, once its code is known.
bool VerwantenKoppelen::KoppelOuderKind(std::uint32_t ouder, std::uint32_t andereOuder, std::int32_t partnerRij,
                                        std::uint32_t kind, std::int32_t soort)
{
    const PERSOON_REC ouderRec = m_boom.GeefPersoon(ouder);
    // Person number 0 means nobody, both as an argument and in the record that comes back for an
    // unknown person.
    if (ouder == 0 || ouderRec.Persoon.Nummer == 0) {
        Informeer(Vertaal(QStringLiteral("Ouder niet gevonden")));
        return false;
    }
    if (kind == 0 || m_boom.GeefPersoon(kind).Persoon.Nummer == 0) {
        Informeer(Vertaal(QStringLiteral("Kind niet gevonden")));
        return false;
    }
    // Both lists are read before anything is written. The partner list must be in the shown order,
    // because partnerRij is a row in it, and its size later gives the next order number.
    const PERSOON_RELATIE kinderen = Lijst(ouder, RelatieKind);
    const PERSOON_RELATIE partners = Lijst(ouder, RelatiePartner);
    RELATIE_IDX link = Koppeling(ouder, kind, 0, soort);
    // MaaktKring would also refuse this case; testing it first gives the user the more precise
    // message.
    if (ouder == kind) {
        Informeer(Vertaal(QStringLiteral("Ouder en kind zijn gelijk")));
        return false;
    }
    if (MaaktKring(ouder, kind)) {
        Informeer(Vertaal(KringWeigering()));
        return false;
    }
    // The limits on parents and the sharing of codes concern biological links only. Another kind
    // of link gets a code of its own, makes no partner relation, asks nothing and queues nobody
    // for a search.
    if (soort != SubsoortBiologisch) {
        link.RelatieCode = m_boom.NieuweRelatiecode();
        return m_boom.RelatieToevoegen(link, true);
    }

    const std::uint32_t vader = m_boom.GetVader(kind);
    const std::uint32_t moeder = m_boom.GetMoeder(kind);
    const std::uint32_t onbekend = m_boom.GetOuder(kind, SubsoortBiologisch, GeslachtOnbekend, 0);
    const std::int32_t biologisch = m_boom.TelRelaties(kind, SubsoortBiologisch);
    // A parent who is not recorded as a woman is treated like a father, so a parent of unknown sex
    // is refused when the child already has a father.
    const bool vrouw = ouderRec.Persoon.Geslacht == GeslachtVrouw;
    if (!vrouw && vader != 0) {
        Informeer(Vertaal(QStringLiteral("Er is al een biologische vader aanwezig.")));
        return false;
    }
    if (vrouw && moeder != 0) {
        Informeer(Vertaal(QStringLiteral("Er is al een biologische moeder aanwezig.")));
        return false;
    }
    // Catches what the two tests above let through: a child with a mother and a parent of unknown
    // sex has no father, yet a man cannot be added as a third.
    if (biologisch >= 2) {
        Informeer(Vertaal(QStringLiteral("Er zijn al twee biologische ouders aanwezig.")));
        return false;
    }

    std::set<std::uint32_t> zoeken{ouder, kind};
    std::uint32_t ander = 0;
    // Takes the first biological parent found, in the order mother, father, unknown sex. The new
    // parent itself is passed over, so it cannot become its own partner below.
    for (std::uint32_t kandidaat : {moeder, vader, onbekend})
        if (kandidaat != 0 && kandidaat != ouder) {
            ander = kandidaat;
            break;
        }

    if (ander != 0) {
        // The other biological parent's link to the child, in automatic order.
        std::optional<RELATIE_IDX> andersLink;
        for (const PEREL& k : Lijst(ander, RelatieKind, true))
            if (k.Relatie.AnderePersoon == kind) {
                andersLink = k.Relatie;
                break;
            }
        // Looks for a partner relation of sub-kind 0 with the other parent; its code is the one
        // the child should come under.
        const auto paar = std::find_if(partners.begin(), partners.end(), [ander](const PEREL& p) {
            return p.Relatie.AnderePersoon == ander && p.Relatie.Subsoort == 0;
        });
        if (paar != partners.end()) {
            // The couple's code wins over the one on the other parent's link. If the couple has
            // code 7 and the mother's link to the child has 12, the new link takes 7 and the
            // mother's link is moved from 12 to 7.
            link.RelatieCode = paar->Relatie.RelatieCode;
            // If the caller named this same parent with a valid row, that row decides the code,
            // which matters when the parent has several entries with one partner. Only the range
            // is tested here, so the row must belong to andereOuder.
            if (ander == andereOuder && partnerRij >= 0 && std::size_t(partnerRij) < partners.size())
                link.RelatieCode = partners[std::size_t(partnerRij)].Relatie.RelatieCode;
            // The stored entry keeps its sub-kind, certainty and order number.
            if (andersLink && andersLink->RelatieCode != link.RelatieCode)
                (void)m_boom.OuderKindCodeWijzigen(*andersLink, link.RelatieCode);
        } else {
            // Without such a relation the code on the other parent's link is kept, so that link
            // need not change; the new link and the new partner relation both take it over.
            link.RelatieCode = andersLink ? andersLink->RelatieCode : 0;
            if (link.RelatieCode == 0) {
                // A relation-event record needs a code: the family gets a new one.
                link.RelatieCode = m_boom.NieuweRelatiecode();
                if (andersLink) (void)m_boom.OuderKindCodeWijzigen(*andersLink, link.RelatieCode);
            }
            RELATIE_IDX relatie(ouder);
            relatie.AnderePersoon = ander;
            relatie.RelatieCode = link.RelatieCode;
            relatie.Type = RelatiePartner;
            relatie.Subsoort = kSubsoortOuderpaar;
            // Places the new partner after the existing ones: with two partners it gets order
            // number 3.
            relatie.Volgnummer = std::uint32_t(partners.size() + 1);
            // The relation-event record and the search for the other parent follow only when the
            // partner relation was really added.
            if (m_boom.RelatieToevoegen(relatie, true)) {
                HUWELIJK h{std::int32_t(link.RelatieCode)};
                // The record puts a woman second: if ouder is a woman, the other parent becomes
                // Persoon1, otherwise ouder does.
                h.Persoon1 = std::int32_t(vrouw ? ander : ouder);
                h.Persoon2 = std::int32_t(vrouw ? ouder : ander);
                h.Relatievorm = kVormOnbekend;
                (void)HuwelijkZonderRecord(h);
                zoeken.insert(ander);
            }
        }
    } else {
        // The child has no other biological parent, so a partner may be proposed. That is the only
        // partner when the caller gave no row, or the partner in the given row. With row -1 and
        // two partners there is no telling which one is meant, and nothing is asked.
        std::optional<PEREL> voorstel;
        bool haakjes = false;
        if (partnerRij == -1 && partners.size() == 1) {
            voorstel = partners.front();
            haakjes = voorstel->Relatie.Subsoort != 4;
        } else if (partnerRij >= 0 && std::size_t(partnerRij) < partners.size()) {
            voorstel = partners[std::size_t(partnerRij)];
            haakjes = voorstel->Relatie.Subsoort == 4;
        }
        if (voorstel) {
            // A partner who descends from the child is not proposed: the link
            // would be refused.
            const std::uint32_t p = voorstel->Relatie.AnderePersoon;
            // A partner marked as childless is not proposed, nor one with the same recorded sex,
            // which includes two persons whose sex is unknown.
            if (!Kinderloos(p) && Geslacht(p) != ouderRec.Persoon.Geslacht && !MaaktKring(p, kind)) {
                QString vraag = Vertaal(QStringLiteral("Ook koppelen aan ")) + Regel(p);
                if (haakjes)
                    vraag += Vertaal(QStringLiteral(" (de partner van ")) + Regel(ouder) + QStringLiteral(")");
                vraag += QStringLiteral("?");
                if (Vraag(vraag)) {
                    // After a yes the parent's link comes under the couple's code, even if writing
                    // the partner's link fails. After a no the code stays 0 and is settled further
                    // down.
                    link.RelatieCode = voorstel->Relatie.RelatieCode;
                    if (m_boom.RelatieToevoegen(Koppeling(p, kind, link.RelatieCode, soort), true))
                        zoeken.insert(p);
                }
            }
        }
    }

    // No couple supplied a code. The new link joins the first listed child with exactly one
    // biological parent: if the first child has two parents and the second has one under code 12,
    // the new link gets 12. Only when no such child exists is a new code made.
    if (link.RelatieCode == 0) {
        for (const PEREL& k : kinderen)
            if (m_boom.TelRelaties(k.Relatie.AnderePersoon, soort) == 1) {
                link.RelatieCode = k.Relatie.RelatieCode;
                break;
            }
        if (link.RelatieCode == 0) link.RelatieCode = m_boom.NieuweRelatiecode();
    }
    const bool geschreven = m_boom.RelatieToevoegen(link, true);
    // The search is queued whether or not the last write succeeded; the return value speaks only
    // about the parent's own link.
    Zoek(zoeken);
    return geschreven;
}

// Removes one link and then, for a biological link, deals with the remaining parent who was a
// partner of the removed one: that link is removed as well or moved away from the couple's code.
bool VerwantenKoppelen::OntkoppelOuderKind(const RELATIE_IDX& koppeling, bool vanuitOuders)
{
    // An entry from the parents list has the child as Persoon. Mirroring it gives one direction
    // for the rest of the method: Persoon is the parent, AnderePersoon the child.
    const RELATIE_IDX link = koppeling.Type == RelatieOuder ? koppeling.Spiegel() : koppeling;
    const std::uint32_t ouder = link.Persoon;
    const std::uint32_t kind = link.AnderePersoon;
    if (m_boom.GeefPersoon(ouder).Persoon.Nummer == 0) {
        Informeer(Vertaal(QStringLiteral("Ouder niet gevonden")));
        return false;
    }
    if (m_boom.GeefPersoon(kind).Persoon.Nummer == 0) {
        Informeer(Vertaal(QStringLiteral("Kind niet gevonden")));
        return false;
    }
    // Only the wording depends on the list the user came from: the current person is named first.
    // The removal itself uses link.
    const std::uint32_t huidig = vanuitOuders ? kind : ouder;
    const std::uint32_t ander = vanuitOuders ? ouder : kind;
    const QString blank = QStringLiteral(" ");
    const QString rol1 = Vertaal(vanuitOuders ? QStringLiteral("kind") : QStringLiteral("ouder"));
    const QString rol2 = Vertaal(vanuitOuders ? QStringLiteral("ouder") : QStringLiteral("kind"));
    const QString vraag = Vertaal(QStringLiteral("Koppeling opheffen tussen")) + blank + rol1 + blank + Regel(huidig) +
                          blank + Vertaal(QStringLiteral("en")) + blank + rol2 + blank + Regel(ander) +
                          QStringLiteral("?");
    if (!Vraag(vraag)) return false;
    if (!m_boom.RelatieVerwijderen(link, true)) return false;
    std::set<std::uint32_t> zoeken{ouder, kind};

    if (link.Subsoort == SubsoortBiologisch) {
        // Read after the removal, so these are the parents the child still has. The comparison
        // with ouder keeps the person just unlinked from being taken for the other parent.
        const std::uint32_t moeder = m_boom.GetMoeder(kind);
        const std::uint32_t vader = m_boom.GetVader(kind);
        std::uint32_t o = 0;
        if (moeder != 0 && moeder != ouder)
            o = moeder;
        else if (vader != 0 && vader != ouder)
            o = vader;
        // Stays empty unless the remaining parent is also a partner of the removed one. Without a
        // couple there is no shared code to clear up, and no second question follows.
        std::optional<std::uint32_t> code;
        if (o != 0)
            for (const PEREL& p : Lijst(ouder, RelatiePartner))
                if (p.Relatie.AnderePersoon == o) {
                    code = p.Relatie.RelatieCode;
                    break;
                }
        if (code) {
            QString tweede = Vertaal(QStringLiteral("Ook de koppeling opheffen tussen")) + blank;
            if (vanuitOuders)
                tweede += Vertaal(QStringLiteral("kind")) + blank + Regel(huidig) + blank +
                          Vertaal(QStringLiteral("en")) + blank + Vertaal(QStringLiteral("de andere ouder")) + blank +
                          Regel(o);
            else
                tweede += Vertaal(QStringLiteral("de andere ouder")) + QStringLiteral(" (") + Regel(o) +
                          QStringLiteral(") ") + Vertaal(QStringLiteral("en")) + blank +
                          Vertaal(QStringLiteral("kind")) + blank + Regel(kind);
            tweede += QStringLiteral("?");
            // The remaining parent's own link to this child, and only if it carries the couple's
            // code. A link under another code is not touched.
            std::optional<RELATIE_IDX> zijn;
            for (const RELATIE_IDX& r : m_boom.RelatiesVan(o))
                if (r.Type == RelatieKind && r.AnderePersoon == kind && r.RelatieCode == *code &&
                    r.Subsoort == SubsoortBiologisch) {
                    zijn = r;
                    break;
                }
            // After a yes the second link goes too. After a no it stays but gets a new code,
            // because under the old one the child would still count with the couple it no longer
            // belongs to.
            if (Vraag(tweede)) {
                if (zijn && m_boom.RelatieVerwijderen(*zijn, true)) zoeken.insert(o);
            } else if (zijn) {
                (void)m_boom.OuderKindCodeWijzigen(*zijn, m_boom.NieuweRelatiecode());
            }
        }
    }
    Zoek(zoeken);
    return true;
}

// PartnerKoppelen does not make these tests itself, so a caller asks here first and shows the text
// if it is not empty.
QString VerwantenKoppelen::PartnerWeigering(std::uint32_t huidig, std::uint32_t partner) const
{
    if (partner == huidig) return Vertaal(QStringLiteral("Persoon kan geen partner van zichzelf zijn"));
    if (m_boom.GeefPersoon(partner).Persoon.Vlag(PersoonVlag::Ongehuwd))
        return Vertaal(QStringLiteral("Partner is gekenmerkt als ongehuwd"));
    return {};
}

// Works in two stages: first it makes sure the relation exists and finds its code, then it offers
// to link the partner to huidig's children. A refusal in the second stage leaves the relation in
// place, and its code is still returned. For a couple already linked, vorm is not used.
std::uint32_t VerwantenKoppelen::PartnerKoppelen(std::uint32_t huidig, std::uint32_t partner, std::int32_t vorm)
{
    std::uint32_t code = 0;
    // One relation per couple: partners who are linked already get no second one.
    const RELATIE_IDX bestaand = m_boom.ZoekRelatie(huidig, partner, RelatiePartner);
    if (bestaand.Persoon != 0) {
        code = bestaand.RelatieCode;
    } else {
        const PERSOON_RELATIE partners = Lijst(huidig, RelatiePartner);
        const bool vrouw = m_boom.GeefPersoon(huidig).Persoon.Geslacht == GeslachtVrouw;
        RELATIE_IDX relatie(huidig);
        // Only the partner's half stored: the pair is completed under its code.
        const RELATIE_IDX half = m_boom.ZoekRelatie(partner, huidig, RelatiePartner);
        if (half.Persoon != 0) {
            // The mirrored entry has huidig as Persoon and keeps the stored code, so whatever
            // already refers to that code stays connected.
            relatie = half.Spiegel();
            code = half.RelatieCode;
        } else {
            // The first relation of a tree gets code 1 (unless a link carries it already).
            code = 1;
            if (m_boom.AantalRelatieGebeurtenissen() != 0 || m_boom.RelatiecodeGekoppeld(1))
                code = m_boom.NieuweRelatiecode();
            relatie.AnderePersoon = partner;
            relatie.RelatieCode = code;
            relatie.Type = RelatiePartner;
        }
        // Set for a completed half as well, since its place must follow from huidig's own partners
        // and not from the partner's list.
        relatie.Volgnummer = std::uint32_t(partners.size() + 1);
        // The pair was not whole, so false means nothing was written.
        if (!m_boom.RelatieToevoegen(relatie, true)) return 0;
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = std::int32_t(vrouw ? partner : huidig);
        h.Persoon2 = std::int32_t(vrouw ? huidig : partner);
        h.Relatievorm = std::uint16_t(vorm);
        (void)HuwelijkZonderRecord(h);
    }

    const PERSOON_RELATIE kinderen = Lijst(huidig, RelatieKind);
    if (kinderen.empty()) return code;
    // The offer is made only if each of huidig's children is linked biologically. One foster child
    // among three is enough to skip the question.
    const bool allesBiologisch = std::all_of(kinderen.begin(), kinderen.end(),
                                             [](const PEREL& k) { return k.Relatie.Subsoort == SubsoortBiologisch; });
    // A child is open while it has fewer than two biological parents. This is tested again for
    // each child in the loop, where links have been written meanwhile.
    const auto openKind = [this](const PEREL& k) {
        return m_boom.TelRelaties(k.Relatie.AnderePersoon, SubsoortBiologisch) < 2;
    };
    if (!allesBiologisch || std::none_of(kinderen.begin(), kinderen.end(), openKind)) return code;
    // A partner of unknown sex is asked about as the father, in line with the rule in
    // KoppelOuderKind.
    const bool partnerVrouw = Geslacht(partner) == GeslachtVrouw;
    const QString vraag =
        Vertaal(QStringLiteral("Is ")) + Regel(partner) +
        Vertaal(partnerVrouw ? QStringLiteral(" de biologische moeder van die kinderen van ")
                             : QStringLiteral(" de biologische vader van die kinderen van ")) +
        Regel(huidig) +
        Vertaal(partnerVrouw ? QStringLiteral(" aan wie nog geen biologische moeder is gekoppeld?")
                             : QStringLiteral(" aan wie nog geen biologische vader is gekoppeld?"));
    if (!Vraag(vraag)) return code;
    QStringList overgeslagen;
    for (const PEREL& k : kinderen) {
        if (!openKind(k)) continue;
        const std::uint32_t kind = k.Relatie.AnderePersoon;
        if (!m_boom.HeeftKind(partner, kind, SubsoortBiologisch)) {
            // The child is an ancestor of the partner. It is left out and its name kept for the
            // message at the end, while the remaining children are still handled.
            if (MaaktKring(partner, kind)) {
                overgeslagen << Regel(kind);
                continue;
            }
            RELATIE_IDX nieuw = Koppeling(partner, kind, code, k.Relatie.Subsoort);
            // If the partner's link is not written, huidig's link keeps its old code. Otherwise
            // the child would stand under the couple with only one of its parents.
            if (!m_boom.RelatieToevoegen(nieuw, true)) continue;
            if (const auto rec = m_boom.Personenlijst().Find(kind))
                (void)m_boom.PersoonSchrijven(*rec, *rec, true);
            (void)m_boom.OuderKindCodeWijzigen(k.Relatie, code);
        } else {
            (void)m_boom.OuderKindCodeWijzigen(k.Relatie, code);
            // The partner has the link already, so none is added. The partner's entry is looked
            // up, given the certainty of huidig's link and brought under the couple's code as
            // well.
            for (const RELATIE_IDX& r : m_boom.RelatiesVan(partner))
                if (r.Type == RelatieKind && r.AnderePersoon == kind && r.Subsoort == SubsoortBiologisch) {
                    RELATIE_IDX zijn = r;
                    zijn.Subsoort = k.Relatie.Subsoort;
                    zijn.Zekerheid = k.Relatie.Zekerheid;
                    (void)m_boom.OuderKindCodeWijzigen(zijn, code);
                    break;
                }
        }
    }
    if (!overgeslagen.isEmpty())
        Informeer(Vertaal(KringWeigering()) + QStringLiteral(":\n") + overgeslagen.join(QLatin1Char('\n')));
    return code;
}

// The entry must have the current person as Persoon, and getuigen must hold the witnesses of this
// same relation, since each entry passed in is removed.
bool VerwantenKoppelen::PartnerOntkoppelen(const RELATIE_IDX& partner, const PERSOON_RELATIE& getuigen)
{
    const std::uint32_t huidig = partner.Persoon;
    const std::uint32_t ander = partner.AnderePersoon;
    // Children under this code block the removal. They have to be unlinked or moved to another
    // code first, as OntkoppelOuderKind does.
    if (m_boom.HeeftGemeenschappelijkeKinderen(huidig, ander, partner.RelatieCode)) {
        Informeer(Vertaal(QStringLiteral("Er zijn kinderen aan deze relatie gekoppeld.")) + QStringLiteral("\n") +
                  Vertaal(QStringLiteral("Verwijderen is niet mogelijk.")));
        return false;
    }
    const QString vraag =
        getuigen.empty()
            ? Vertaal(QStringLiteral("Koppeling opheffen met partner")) + QStringLiteral(" ") + Regel(ander) +
                  QStringLiteral(" ?")
            : Vertaal(QStringLiteral("De informatie die u bij deze relatie hebt ingevoerd zal ook worden verwijderd.")) +
                  QStringLiteral("\n") + Vertaal(QStringLiteral("Wilt u doorgaan?"));
    if (!Vraag(vraag)) return false;
    // Witnesses go first, then the partner link, then the relation-event record. A failure stops
    // the sequence, so after false some witnesses may already be gone while the partner link
    // remains.
    for (const PEREL& g : getuigen)
        if (!m_boom.RelatieVerwijderen(g.Relatie, true)) return false;
    if (!m_boom.RelatieVerwijderen(partner, true)) return false;
    (void)m_boom.HuwelijkVerwijderen(huidig, ander, partner.RelatieCode);
    Zoek({huidig, ander});
    return true;
}

bool VerwantenKoppelen::ZetZekerheid(const RELATIE_IDX& koppeling, std::uint32_t zekerheid)
{
    // Works on a copy in which only the certainty differs. The other fields go along as passed in,
    // so the entry should be the current one.
    RELATIE_IDX e = koppeling;
    e.Zekerheid = zekerheid;
    return m_boom.RelatieVlaggenWijzigen(e);
}

// Works out new order numbers in a copy of the list and hands them over in one call. Moving the
// first row up or the last row down returns false without writing.
bool VerwantenKoppelen::PartnerVerplaatsen(const PERSOON_RELATIE& partners, std::int32_t rij, Beweging beweging)
{
    const auto n = std::int32_t(partners.size());
    if (rij < 0 || rij >= n) return false;
    std::vector<RELATIE_IDX> nieuw;
    for (const PEREL& p : partners) nieuw.push_back(p.Relatie);
    // o reads the old numbers from the untouched list and zet writes to the copy, so a number
    // already changed cannot influence a later step.
    const auto o = [&](std::int32_t i) { return partners[std::size_t(i)].Relatie.Volgnummer; };
    const auto zet = [&](std::int32_t i, std::uint32_t v) { nieuw[std::size_t(i)].Volgnummer = v; };
    switch (beweging) {
    // Numbers the whole list afresh, which also closes gaps: for rows A, B, C, moving C gives C 1,
    // A 2 and B 3.
    case Beweging::Bovenaan: {
        if (rij == 0) return false;
        zet(rij, 1);
        std::uint32_t v = 2;
        for (std::int32_t i = 0; i < n; ++i)
            if (i != rij) zet(i, v++);
        break;
    }
    // Changes places with the row above, provided the numbers are consecutive: with 1, 2, 3 and
    // the third row moved, the second row gets 3 and the third gets 2.
    case Beweging::NaarBoven:
        if (rij == 0) return false;
        zet(rij - 1, o(rij));
        zet(rij, o(rij) - 1);
        break;
    // The mirror image: with 1, 2, 3 and the first row moved, the second row gets 1 and the first
    // gets 2.
    case Beweging::NaarOnderen:
        if (rij == n - 1) return false;
        zet(rij + 1, o(rij));
        zet(rij, o(rij) + 1);
        break;
    case Beweging::Onderaan: {
        if (rij == n - 1) return false;
        // The rows below move up, starting from the moved row's old number, and the moved row
        // takes the number after them. With 1, 2, 3, 4 and the second row moved, the third gets 2,
        // the fourth 3 and the second 4. Rows above keep their numbers.
        std::uint32_t v = o(rij);
        for (std::int32_t i = rij + 1; i < n; ++i) zet(i, v++);
        zet(rij, v);
        break;
    }
    }
    return m_boom.RelatieVolgnummersZetten(nieuw);
}
