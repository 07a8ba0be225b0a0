/*
 * Completes a list of relatives by walking the tree's relation entries outward from one person:
 * first the parents and their children, then the person's children and their descendants, then the
 * partners. The list doubles as the record of who was reached: a relative is looked up in it
 * before being added, so the first route to someone decides the wording and the relation entry,
 * and another order of steps can give other results. Entries are read with Lijst and relatives are
 * appended by Voeg.
 */
#include "personmodel/Aanverwanten.h"

#include "base/Translate.h"
#include "kinship/Verwanten.h"
#include "person/Perel.h"
#include "person/Woorden.h"
#include "tree/Stamboom.h"

namespace {

// The marker of a line whose links are of different kinds.
const QString kGemengd = QStringLiteral("[...] ");

// Number 0 also answers false here, so callers rule it out themselves before asking.
bool InLijst(const objVerwantenLijst& lijst, std::uint32_t nummer)
{
    return lijst.Zoek(nummer).Persoon.Nummer != 0;
}

PERSOON_RELATIE Lijst(const Stamboom& boom, std::uint32_t persoon, std::int16_t soort)
{
    PERSOON_RELATIE uit;
    boom.GetRelaties(persoon, soort, false, uit);
    return uit;
}

// The other person of the entry, read afresh, with its wording and the entry;
// its kin codes (to the tree's reference person) are cleared, so that the
// stored wording is used and the relative counts as one the worker did not place.
void Voeg(const Stamboom& boom, const PEREL& via, const QString& woord, objVerwantenLijst& lijst)
{
    PERSOON_REC r = boom.GeefPersoon(via.Relatie.AnderePersoon);
    if (r.Persoon.Nummer == 0) return;
    r.ZetCodeA(KinPair());
    r.ZetCodeB(KinPair());
    r.Verwantschap = woord;
    r.Relatie = via.Relatie;
    lijst.Toevoegen(r);
}

} // namespace

int GeneratiesHoofdscherm(int opgeslagen)
{
    if (opgeslagen < 1) return 3;
    return opgeslagen > 62 ? 62 : opgeslagen;
}

void BroersEnZussenToevoegen(const Stamboom& boom, std::uint32_t ouder, const QString& marker,
                             objVerwantenLijst& lijst, bool biologisch)
{
    for (const PEREL& kind : Lijst(boom, ouder, RelatieKind)) {
        if ((kind.Relatie.Subsoort == SubsoortBiologisch) != biologisch) continue;
        // The person whose list this is may be a child of this parent too; only being in the list
        // already keeps him from becoming his own brother or sister.
        if (kind.Relatie.AnderePersoon == 0 || InLijst(lijst, kind.Relatie.AnderePersoon)) continue;
        QString voor = marker;
        if (!biologisch) {
            const QString eigen = RelatieMarker(kind);
            if (marker.isEmpty())
                voor = eigen;
            else if (eigen != marker)
                voor = kGemengd;
        }
        const std::uint8_t geslacht = kind.Persoon.Persoon.Geslacht;
        const QString woord = geslacht == GeslachtMan     ? Vertaal(QStringLiteral("broer"))
                              : geslacht == GeslachtVrouw ? Vertaal(QStringLiteral("zus"))
                                                          : Vertaal(QStringLiteral("broer of zus"));
        Voeg(boom, kind, voor + woord, lijst);
    }
}

void NakomelingenToevoegen(const Stamboom& boom, std::uint32_t kind, const QString& marker, objVerwantenLijst& lijst,
                           int generaties, int maxGeneraties)
{
    if (generaties <= 0) return;
    for (const PEREL& d : Lijst(boom, kind, RelatieKind)) {
        const std::uint32_t nummer = d.Relatie.AnderePersoon;
        // A listed descendant is passed over with the whole branch below, as the descent goes on
        // only from those added here.
        if (nummer == 0 || InLijst(lijst, nummer)) continue;
        // The marker of this line: a link of another kind than the line so far
        // makes it mixed, for this descendant and those below it only.
        QString lijn = marker;
        const QString eigen = RelatieMarker(d);
        if (lijn.isEmpty())
            lijn = eigen;
        else if (lijn != eigen)
            lijn = kGemengd;
        // With maxGeneraties 4 the top call passes generaties 3, so a grandchild is worded for
        // generation 4 - 3 + 1 = 2, the next for 3, the last for 4.
        Voeg(boom, d, lijn + VerwantschapWoord(d, maxGeneraties - generaties + 1, false), lijst);
        NakomelingenToevoegen(boom, nummer, lijn, lijst, generaties - 1, maxGeneraties);
    }
}

void AanverwantenToevoegen(const Stamboom& boom, const PERSOON_REC& persoon, objVerwantenLijst& lijst,
                           int generaties)
{
    const std::uint32_t p = persoon.Persoon.Nummer;
    if (p == 0) return;
    for (const PEREL& ouder : Lijst(boom, p, RelatieOuder)) {
        const std::uint32_t nummer = ouder.Relatie.AnderePersoon;
        if (nummer == 0) continue;
        const QString marker = RelatieMarker(ouder);
        // A parent of another kind who is listed already skips both calls, so his biological
        // children are not looked for either.
        if (ouder.Relatie.Subsoort != SubsoortBiologisch && !InLijst(lijst, nummer)) {
            Voeg(boom, ouder, VerwantschapWoord(ouder, 1, true), lijst);
            BroersEnZussenToevoegen(boom, nummer, marker, lijst, true);
        }
        // Runs for biological parents as well, listed or not: they can have adopted or foster
        // children.
        BroersEnZussenToevoegen(boom, nummer, marker, lijst, false);
    }
    for (const PEREL& kind : Lijst(boom, p, RelatieKind)) {
        const std::uint32_t nummer = kind.Relatie.AnderePersoon;
        if (nummer == 0) continue;
        if (kind.Relatie.Subsoort != SubsoortBiologisch && !InLijst(lijst, nummer))
            Voeg(boom, kind, VerwantschapWoord(kind, 1, true), lijst);
        // The descent starts below every child with a number, also one not added here, since a
        // biological child can have descendants of another kind. With generaties 1 there is none.
        if (generaties > 1)
            NakomelingenToevoegen(boom, nummer, RelatieMarker(kind), lijst, generaties - 1, generaties);
    }
    for (const PEREL& partner : Lijst(boom, p, RelatiePartner))
        if (partner.Relatie.AnderePersoon != 0 && !InLijst(lijst, partner.Relatie.AnderePersoon))
            Voeg(boom, partner, VerwantschapWoord(partner, 0, false), lijst);
}
