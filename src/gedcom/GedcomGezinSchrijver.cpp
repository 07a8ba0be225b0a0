// Families in the GEDCOM export: the FAMS and FAMC lines of a person, the family
// map they fill while the INDI records are written, and the FAM records with
// their events and children written from that map.
//
// A family is the couple's relation number. Every family in the map holds at
// least one partner who is written himself, so FAMS, FAMC and CHIL pointers
// always meet a record the file holds.

#include "gedcom/GedcomSchrijvers.h"

#include "base/Translate.h"
#include "dates/DateOrder.h"
#include "gedcom/GedcomExportLezer.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomRecordHulp.h"

#include <algorithm>

namespace GedcomSchrijven {

namespace {

Regeltekst Verwijzing(const char* kop, std::uint32_t nummer, const char* staart = "@")
{
    Regeltekst regel;
    regel.Tekst(kop).Getal(nummer).Tekst(staart);
    return regel;
}

GedcomExportGezin& Gezin(GedcomExport& run, std::uint32_t relatie)
{
    return run.Lezer().Gezin(run.gezinnen, relatie);
}

const char* PediRegel(std::int32_t subsoort)
{
    switch (subsoort) {
    case SubsoortAdoptie:
        return "2 PEDI adopted";
    case SubsoortPleeg:
        return "2 PEDI foster";
    case SubsoortStief:
        return "2 PEDI steph";
    case SubsoortWettig:
        return "2 PEDI legal";
    default:
        return nullptr;
    }
}

// The slot the person takes in a family that holds him in neither: the one
// kept for him, else his own by sex when free and kept for no one, else (with
// ookAnder) the other one likewise; none when no slot is free.
std::uint32_t* VrijePlek(GedcomExportGezin& g, std::uint32_t nummer, bool vrouw, bool ookAnder)
{
    if (g.voorMan == nummer) return g.man == 0 ? &g.man : nullptr;
    if (g.voorVrouw == nummer) return g.vrouw == 0 ? &g.vrouw : nullptr;
    const auto vrij = [&g](std::uint32_t* plek) {
        return *plek == 0 && (plek == &g.man ? g.voorMan : g.voorVrouw) == 0;
    };
    std::uint32_t* eigen = vrouw ? &g.vrouw : &g.man;
    std::uint32_t* ander = vrouw ? &g.man : &g.vrouw;
    if (vrij(eigen)) return eigen;
    if (ookAnder && vrij(ander)) return ander;
    return nullptr;
}

// Whether the adoptive parent is the family's HUSB, made sure of: the slots
// the two parents hold, or were kept for them, decide; else the adoptive
// parent's sex. The slots still free are kept for the two, so the order in
// which the persons are written does not turn the side round.
bool AdoptantIsMan(const Stamboom& boom, GedcomExportGezin& g, std::uint32_t adoptant, std::uint32_t ander)
{
    bool man;
    if (g.man == adoptant || g.vrouw == ander || g.voorMan == adoptant || g.voorVrouw == ander) {
        man = true;
    } else if (g.vrouw == adoptant || g.man == ander || g.voorVrouw == adoptant || g.voorMan == ander) {
        man = false;
    } else {
        const auto p = boom.Personenlijst().Find(adoptant);
        man = !(p && p->Persoon.Geslacht == GeslachtVrouw);
    }
    if (g.man == 0 && g.voorMan == 0) g.voorMan = man ? adoptant : ander;
    if (g.vrouw == 0 && g.voorVrouw == 0) g.voorVrouw = man ? ander : adoptant;
    return man;
}

const char* TypeRegel(std::uint16_t vorm)
{
    switch (vorm) {
    case RelatievormPartnerschap:
        return "2 TYPE registered";
    case RelatievormSamenleven:
        return "2 TYPE partners";
    case RelatievormOverig:
        return "2 TYPE unknown";
    case RelatievormGeen:
        return "2 TYPE none";
    case RelatievormOnbekend:
        return "2 TYPE not given";
    default:
        return "2 TYPE civil";
    }
}

// The lines of one FAM record.
class Fam
{
public:
    explicit Fam(GedcomExport& run) : m_run(run) {}

    void Gebeurtenissen(const HUWELIJK& h, std::uint32_t man, std::uint32_t vrouw);

private:
    bool Aanwezig(stwf store, std::uint32_t nummer) { return !m_run.Tekst(store, nummer).isEmpty(); }
    // "2 PLAC " and the place with its alias, when the place is present.
    void Plaats(std::uint32_t plaats)
    {
        const QString& tekst = m_run.Tekst(stwf::Plaats, plaats);
        if (tekst.isEmpty()) return;
        m_run.SchrijfRegel(2, QStringLiteral("2 PLAC ") + tekst, true);
        m_run.SchrijfAlias(3, u"_PLAC", plaats, stwf::Plaats);
    }
    // Date, place and source of an event.
    void Gebeurtenis(std::uint32_t datum, std::uint32_t plaats, std::uint32_t bron)
    {
        m_run.SchrijfDatum(2, datum);
        Plaats(plaats);
        SchrijfBronVerwijzing(m_run, bron);
    }

    GedcomExport& m_run;
};

void Fam::Gebeurtenissen(const HUWELIJK& h, std::uint32_t man, std::uint32_t vrouw)
{
    const std::uint16_t vorm = h.Relatievorm;
    const bool huwelijk = vorm == RelatievormHuwelijk;
    const bool ondertrouw = huwelijk && (h.OndertrouwDatum != 0 || Aanwezig(stwf::Plaats, h.OndertrouwPlaats) ||
                                         BronAanwezig(m_run, h.OndertrouwBron));
    const bool burgerlijk =
        h.RelatieDatum != 0 || Aanwezig(stwf::Plaats, h.RelatiePlaats) || BronAanwezig(m_run, h.RelatieBron);
    const bool kerk =
        huwelijk && (h.KerkDatum != 0 || Aanwezig(stwf::Plaats, h.KerkPlaats) || BronAanwezig(m_run, h.KerkBron));
    const bool scheiding = h.Scheiding() == 1 || h.Scheiding() == 2 || h.ScheidingDatum != 0 ||
                           BronAanwezig(m_run, h.ScheidingBron) || Aanwezig(stwf::Plaats, h.ScheidingPlaats) ||
                           Aanwezig(stwf::RedenScheiding, h.ScheidingReden);
    // Only the TYPE line of a marriage event carries the form of a relation
    // other than a marriage: it is written also beside other events.
    const bool andereVorm = vorm >= RelatievormPartnerschap && vorm <= RelatievormOnbekend;

    if (ondertrouw) {
        m_run.SchrijfRegel(1, "1 MARL");
        Gebeurtenis(h.OndertrouwDatum, h.OndertrouwPlaats, h.OndertrouwBron);
    }
    // A relation whose form was not given is no marriage: MARR only with
    // data of its own, or to carry the form beside a divorce (whose line alone
    // reads back as a marriage).
    const bool marr = burgerlijk || (andereVorm && (vorm != RelatievormOnbekend || scheiding)) ||
                      (huwelijk && !(ondertrouw || kerk || scheiding));
    if (marr) {
        m_run.SchrijfRegel(1, "1 MARR");
        m_run.SchrijfRegel(2, TypeRegel(vorm));
        Gebeurtenis(h.RelatieDatum, h.RelatiePlaats, h.RelatieBron);
    }
    // The relation note, when either partner is written.
    if (m_run.voorkeuren.ExportNoteRelation && h.Notitie != 0 &&
        (m_run.InLijst(man) || m_run.InLijst(vrouw)) && NotitieAanwezig(m_run, h.Notitie)) {
        if (marr || huwelijk) {
            if (!marr) m_run.SchrijfRegel(1, "1 MARR");
            SchrijfNotitieVerwijzing(m_run, 2, h.Notitie);
        } else {
            // No marriage to hang it on: the family's own note.
            SchrijfNotitieVerwijzing(m_run, 1, h.Notitie);
        }
    }
    if (kerk) {
        m_run.SchrijfRegel(1, "1 MARR");
        m_run.SchrijfRegel(2, "2 TYPE religious");
        Gebeurtenis(h.KerkDatum, h.KerkPlaats, h.KerkBron);
    }
    if (scheiding) {
        m_run.SchrijfRegel(1, "1 DIV");
        m_run.SchrijfDatum(2, h.ScheidingDatum);
        if (h.Scheiding() == 1) m_run.SchrijfRegel(2, "2 TYPE uitgesproken");
        if (h.Scheiding() == 2) m_run.SchrijfRegel(2, "2 TYPE geregistreerd");
        Plaats(h.ScheidingPlaats);
        const QString& reden = m_run.Tekst(stwf::RedenScheiding, h.ScheidingReden);
        if (!reden.isEmpty()) {
            m_run.SchrijfRegel(2, QStringLiteral("2 CAUS ") + reden, true);
            m_run.SchrijfAlias(3, u"_CAUS", h.ScheidingReden, stwf::RedenScheiding);
        }
        SchrijfBronVerwijzing(m_run, h.ScheidingBron);
    }
}

} // namespace

void SchrijfPersoonGezinnen(GedcomExport& run, const PERSOON_REC& persoon)
{
    const Stamboom& boom = *run.Boom();
    GedcomExportLezer& lezer = run.Lezer();
    const PERSOON& p = persoon.Persoon;
    const std::uint32_t nummer = p.Nummer;
    if (nummer == 0) return;
    // Female goes to the wife's slot, male and not given to the husband's.
    const bool vrouw = p.Geslacht == GeslachtVrouw;

    // The entries of one type whose other person the tree's relation list
    // holds (GeefPersoon keeps its number), in index order.
    const std::vector<RELATIE_IDX>& alle = lezer.Relaties(nummer);
    std::vector<RELATIE_IDX>& partners = lezer.partners;
    std::vector<RELATIE_IDX>& kinderen = lezer.kinderen;
    partners.clear();
    kinderen.clear();
    for (const RELATIE_IDX& r : alle) {
        if (r.Type != RelatiePartner && r.Type != RelatieKind) continue;
        if (!lezer.Getoond(r.AnderePersoon)) continue;
        (r.Type == RelatiePartner ? partners : kinderen).push_back(r);
    }
    // The order of Stamboom::GetRelaties: by order number when the person
    // orders by hand; else partners by the date of their relation (the
    // tree's own order is asked, as it reads the relation records) and
    // children by first date, birth time and number.
    const auto opVolgnummer = [](std::vector<RELATIE_IDX>& lijst) {
        std::stable_sort(lijst.begin(), lijst.end(),
                         [](const RELATIE_IDX& a, const RELATIE_IDX& b) { return a.Volgnummer < b.Volgnummer; });
    };
    if (partners.size() > 1) {
        if (p.Vlag(PersoonVlag::EigenVolgordePartners)) {
            opVolgnummer(partners);
        } else {
            PERSOON_RELATIE lijst;
            boom.GetRelaties(nummer, RelatiePartner, false, lijst);
            partners.clear();
            for (const PEREL& r : lijst)
                partners.push_back(r.Relatie);
        }
    }
    if (kinderen.size() > 1) {
        if (p.Vlag(PersoonVlag::EigenVolgordeKinderen)) {
            opVolgnummer(kinderen);
        } else {
            std::stable_sort(kinderen.begin(), kinderen.end(), [&lezer](const RELATIE_IDX& a, const RELATIE_IDX& b) {
                if (const int c = CompareDateValues(lezer.EersteDatum(a.AnderePersoon),
                                                    lezer.EersteDatum(b.AnderePersoon)))
                    return c < 0;
                const std::uint32_t ta = lezer.GeboorteTijd(a.AnderePersoon);
                const std::uint32_t tb = lezer.GeboorteTijd(b.AnderePersoon);
                if (ta != tb) return ta < tb;
                return a.AnderePersoon < b.AnderePersoon;
            });
        }
    }

    // Partners: the person takes its own slot, or the other one when a partner
    // of its own sex holds it already.
    for (const RELATIE_IDX& r : partners) {
        const std::uint32_t relatie = r.RelatieCode;
        if (relatie == 0 || !run.InLijst(r.AnderePersoon)) continue;
        GedcomExportGezin& gezin = Gezin(run, relatie);
        // Once per family; never over a slot another person holds, so every
        // FAMS line has the person in its family.
        if (gezin.man == nummer || gezin.vrouw == nummer) continue;
        std::uint32_t* plek = VrijePlek(gezin, nummer, vrouw, true);
        if (!plek) continue;
        *plek = nummer;
        gezin.zekerheid = r.Zekerheid;
        run.SchrijfRegel(1, Verwijzing("1 FAMS @F", relatie).View(), false);
    }

    // Children: the family of each child, the person in its own slot when that
    // is free, the child's certainty on the side the person holds.
    for (const RELATIE_IDX& r : kinderen) {
        const std::uint32_t relatie = r.RelatieCode;
        if (relatie == 0 || !run.InLijst(r.AnderePersoon)) continue;
        GedcomExportGezin& gezin = Gezin(run, relatie);
        std::uint32_t* plek =
            gezin.man == nummer || gezin.vrouw == nummer ? nullptr : VrijePlek(gezin, nummer, vrouw, false);
        if (plek) {
            *plek = nummer;
            run.SchrijfRegel(1, Verwijzing("1 FAMS @F", relatie).View(), false);
        }
        // The side is the slot the person holds (two partners of one sex hold
        // both); by sex when the person holds none.
        const bool kantMan = gezin.man == nummer ? true : gezin.vrouw == nummer ? false : !vrouw;
        const std::uint32_t kind = r.AnderePersoon;
        const std::uint32_t zekerheid = r.Zekerheid;
        if (GedcomKind* bekend = gezin.ZoekKind(kind))
            (kantMan ? bekend->zekerheidMan : bekend->zekerheidVrouw) = zekerheid;
        else
            gezin.kinderen.push_back(kantMan ? GedcomKind{kind, zekerheid, 0} : GedcomKind{kind, 0, zekerheid});
    }

    // Families of which the person is the only partner and that have no
    // children: no entry reaches them, the relation record names the person.
    std::vector<std::uint32_t>& eenPartner = lezer.eenPartner;
    lezer.EenPartnerGezinnen(nummer, eenPartner);
    for (const std::uint32_t relatie : eenPartner) {
        GedcomExportGezin& gezin = Gezin(run, relatie);
        if (gezin.man == nummer || gezin.vrouw == nummer) continue;
        std::uint32_t* plek = VrijePlek(gezin, nummer, vrouw, true);
        if (!plek) continue;
        *plek = nummer;
        run.SchrijfRegel(1, Verwijzing("1 FAMS @F", relatie).View(), false);
    }

    // Parents, in stored order: one FAMC line per family. Its pedigree word
    // speaks for the link to the whole family, so when the two parents of one
    // family differ in kind, an adoption by one of them goes first as an ADOP
    // event naming that parent's side (the reader lets the first kind given
    // for a link stand) and the FAMC line carries the other parent's kind.
    // Two kinds of which neither is an adoption have no form in the file.
    const auto ouder = [&run, &lezer](const RELATIE_IDX& e) {
        return run.InLijst(e.AnderePersoon) && lezer.Getoond(e.AnderePersoon);
    };
    std::vector<std::uint32_t>& gezien = lezer.gezien;
    gezien.clear();
    for (std::size_t i = 0; i < alle.size(); ++i) {
        const RELATIE_IDX& r = alle[i];
        const std::uint32_t relatie = r.RelatieCode;
        if (r.Type != RelatieOuder || relatie == 0) continue;
        if (std::find(gezien.begin(), gezien.end(), relatie) != gezien.end()) continue;
        if (!ouder(r)) continue;
        gezien.push_back(relatie);
        const RELATIE_IDX* tweede = nullptr;
        for (std::size_t j = i + 1; j < alle.size() && !tweede; ++j)
            if (alle[j].Type == RelatieOuder && alle[j].RelatieCode == relatie &&
                alle[j].AnderePersoon != r.AnderePersoon && ouder(alle[j]))
                tweede = &alle[j];
        std::int32_t soort = r.Subsoort;
        if (tweede && tweede->Subsoort != r.Subsoort) {
            const bool eersteAdoptief = r.Subsoort == SubsoortAdoptie;
            if (eersteAdoptief || tweede->Subsoort == SubsoortAdoptie) {
                const RELATIE_IDX& adoptant = eersteAdoptief ? r : *tweede;
                const RELATIE_IDX& overig = eersteAdoptief ? *tweede : r;
                const bool man = AdoptantIsMan(boom, Gezin(run, relatie), adoptant.AnderePersoon,
                                               overig.AnderePersoon);
                run.SchrijfRegel(1, "1 ADOP");
                run.SchrijfRegel(2, Verwijzing("2 FAMC @F", relatie).View(), false);
                run.SchrijfRegel(3, man ? "3 ADOP HUSB" : "3 ADOP WIFE");
                soort = overig.Subsoort;
            } else {
                run.Log(Vertaal(QStringLiteral("Ouders van persoon ")) + QString::number(nummer) +
                        Vertaal(QStringLiteral(" in gezin F")) + QString::number(relatie) +
                        Vertaal(QStringLiteral(" verschillen in soort; GEDCOM kent één soort per gezin, "
                                               "geschreven is die van de eerste ouder")));
            }
        }
        run.SchrijfRegel(1, Verwijzing("1 FAMC @F", relatie).View(), false);
        if (const char* pedi = PediRegel(soort)) run.SchrijfRegel(2, pedi);
    }
}

bool SchrijfGezin(GedcomExport& run, std::uint32_t man, std::uint32_t vrouw, std::uint32_t relatie,
                  std::uint32_t zekerheid)
{
    if (man == 0 && vrouw == 0) return false;
    run.SchrijfRegel(0, Verwijzing("0 @F", relatie, "@ FAM").View(), false);
    run.recordSoort = 'F';
    run.recordNummer = relatie;
    if (man != 0) run.SchrijfRegel(1, Verwijzing("1 HUSB @I", Stamboom::ExportNummer(man)).View(), false);
    if (vrouw != 0) run.SchrijfRegel(1, Verwijzing("1 WIFE @I", Stamboom::ExportNummer(vrouw)).View(), false);
    if (run.voorkeuren.ExportNonStandardTags && zekerheid != 0)
        run.SchrijfRegel(2, Verwijzing("2 _QUAY ", zekerheid, "").View(), false);
    GedcomExportLezer& lezer = run.Lezer();
    // Events only when the details of the partners may be shown: a record
    // the privacy decision withholds, wholly or in part, writes none. A
    // family of one partner keeps its events and notes as well.
    if ((man != 0 && !lezer.MagDetails(man)) || (vrouw != 0 && !lezer.MagDetails(vrouw))) return true;
    HUWELIJK h;
    lezer.LeesHuwelijk(relatie, h);
    if (h.RelatieCode == 0 || std::uint32_t(h.RelatieCode) != relatie) return true;
    // With one slot filled, only a record of that one partner: the events of
    // a couple whose other partner is not written stay out.
    if ((man == 0 || vrouw == 0) &&
        !(std::uint32_t(h.Persoon1) + std::uint32_t(h.Persoon2) == man + vrouw && (h.Persoon1 == 0 || h.Persoon2 == 0)))
        return true;
    Fam(run).Gebeurtenissen(h, man, vrouw);
    return true;
}

void SchrijfGezinnen(GedcomExport& run)
{
    const bool extensies = run.voorkeuren.ExportNonStandardTags;
    for (const GedcomExportGezin& gezin : run.gezinnen) {
        if (!run.Schrijver().Ok()) break;
        const std::uint32_t relatie = gezin.relatie;
        if (SchrijfGezin(run, gezin.man, gezin.vrouw, relatie, gezin.zekerheid)) {
            for (const GedcomKind& kind : gezin.kinderen) {
                run.SchrijfRegel(1, Verwijzing("1 CHIL @I", Stamboom::ExportNummer(kind.persoon)).View(), false);
                if (!extensies) continue;
                if (kind.zekerheidMan != 0)
                    run.SchrijfRegel(2, Verwijzing("2 _QUAYHUSB ", kind.zekerheidMan, "").View(), false);
                if (kind.zekerheidVrouw != 0)
                    run.SchrijfRegel(2, Verwijzing("2 _QUAYWIFE ", kind.zekerheidVrouw, "").View(), false);
            }
        }
        run.Stap();
    }
    run.gezinnen.clear();
}

} // namespace GedcomSchrijven
