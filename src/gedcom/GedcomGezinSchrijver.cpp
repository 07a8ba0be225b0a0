// Families in the GEDCOM export: the FAMS and FAMC lines of a person, the family
// map they fill while the INDI records are written, and the FAM records with
// their events and children written from that map.
//
// A family is the couple's relation number. Every family in the map holds at
// least one partner who is written himself, so FAMS, FAMC and CHIL pointers
// always meet a record the file holds.

#include "gedcom/GedcomSchrijvers.h"

#include "tree/Stamboom.h"
#include "tree/StamboomRecordHulp.h"

#include <algorithm>

namespace GedcomSchrijven {

namespace {

QString Verwijzing(const char* kop, std::uint32_t nummer)
{
    QString regel = QLatin1String(kop);
    regel += QString::number(nummer);
    regel += u'@';
    return regel;
}

// A related person counts as exported when the privacy decision left the copy
// in the entry (a refused person has none) and the person is in the person list.
bool Geexporteerd(GedcomExport& run, const PEREL& relatie)
{
    return relatie.Persoon.Persoon.Nummer != 0 && run.InLijst(relatie.Relatie.AnderePersoon);
}

GedcomExportGezin& Gezin(GedcomExport& run, std::uint32_t relatie)
{
    GedcomExportGezin& gezin = run.gezinnen[relatie];
    gezin.relatie = relatie;
    return gezin;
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
    const bool marr = burgerlijk || andereVorm || !(ondertrouw || kerk || scheiding);
    if (marr) {
        m_run.SchrijfRegel(1, "1 MARR");
        m_run.SchrijfRegel(2, TypeRegel(vorm));
        Gebeurtenis(h.RelatieDatum, h.RelatiePlaats, h.RelatieBron);
    }
    // The relation note, when either partner is written.
    if (m_run.voorkeuren.ExportNoteRelation && h.Notitie != 0 &&
        (m_run.InLijst(man) || m_run.InLijst(vrouw)) && NotitieAanwezig(m_run, h.Notitie)) {
        if (!marr) m_run.SchrijfRegel(1, "1 MARR");
        SchrijfNotitieVerwijzing(m_run, 2, h.Notitie);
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
    const PERSOON& p = persoon.Persoon;
    const std::uint32_t nummer = p.Nummer;
    if (nummer == 0) return;
    // Female goes to the wife's slot, male and not given to the husband's.
    const bool vrouw = p.Geslacht == GeslachtVrouw;
    const auto eigen = [vrouw](GedcomExportGezin& g) -> std::uint32_t& { return vrouw ? g.vrouw : g.man; };
    const auto ander = [vrouw](GedcomExportGezin& g) -> std::uint32_t& { return vrouw ? g.man : g.vrouw; };
    PERSOON_RELATIE relaties;

    // Partners: the person takes its own slot, or the other one when a partner
    // of its own sex holds it already.
    boom.GetRelaties(nummer, RelatiePartner, p.Vlag(PersoonVlag::EigenVolgordePartners), relaties);
    for (const PEREL& r : relaties) {
        const std::uint32_t relatie = r.Relatie.RelatieCode;
        if (relatie == 0 || !Geexporteerd(run, r)) continue;
        GedcomExportGezin& gezin = Gezin(run, relatie);
        // Once per family; never over a slot another person holds, so every
        // FAMS line has the person in its family.
        if (gezin.man == nummer || gezin.vrouw == nummer) continue;
        if (eigen(gezin) == 0)
            eigen(gezin) = nummer;
        else if (ander(gezin) == 0)
            ander(gezin) = nummer;
        else
            continue;
        gezin.zekerheid = r.Relatie.Zekerheid;
        run.SchrijfRegel(1, Verwijzing("1 FAMS @F", relatie), false);
    }

    // Children: the family of each child, the person in its own slot when that
    // is free, the child's certainty on the side the person holds.
    boom.GetRelaties(nummer, RelatieKind, p.Vlag(PersoonVlag::EigenVolgordeKinderen), relaties);
    for (const PEREL& r : relaties) {
        const std::uint32_t relatie = r.Relatie.RelatieCode;
        if (relatie == 0 || !Geexporteerd(run, r)) continue;
        GedcomExportGezin& gezin = Gezin(run, relatie);
        if (eigen(gezin) == 0 && ander(gezin) != nummer) {
            eigen(gezin) = nummer;
            run.SchrijfRegel(1, Verwijzing("1 FAMS @F", relatie), false);
        }
        // The side is the slot the person holds (two partners of one sex hold
        // both); by sex when the person holds none.
        const bool kantMan = gezin.man == nummer ? true : gezin.vrouw == nummer ? false : !vrouw;
        const std::uint32_t kind = r.Relatie.AnderePersoon;
        const std::uint32_t zekerheid = r.Relatie.Zekerheid;
        if (GedcomKind* bekend = gezin.ZoekKind(kind))
            (kantMan ? bekend->zekerheidMan : bekend->zekerheidVrouw) = zekerheid;
        else
            gezin.kinderen.push_back(kantMan ? GedcomKind{kind, zekerheid, 0} : GedcomKind{kind, 0, zekerheid});
    }

    // Parents, in stored order: one FAMC line per family, the pedigree of its
    // first entry.
    std::vector<std::uint32_t> gezien;
    for (const RELATIE_IDX& r : boom.RelatiesVan(nummer)) {
        const std::uint32_t relatie = r.RelatieCode;
        if (r.Type != RelatieOuder || relatie == 0) continue;
        if (std::find(gezien.begin(), gezien.end(), relatie) != gezien.end()) continue;
        if (!run.InLijst(r.AnderePersoon) || boom.GeefPersoon(r.AnderePersoon).Persoon.Nummer == 0) continue;
        gezien.push_back(relatie);
        run.SchrijfRegel(1, Verwijzing("1 FAMC @F", relatie), false);
        if (const char* pedi = PediRegel(r.Subsoort)) run.SchrijfRegel(2, pedi);
    }
}

bool SchrijfGezin(GedcomExport& run, std::uint32_t man, std::uint32_t vrouw, std::uint32_t relatie,
                  std::uint32_t zekerheid)
{
    if (man == 0 && vrouw == 0) return false;
    run.SchrijfRegel(0, Verwijzing("0 @F", relatie) + QStringLiteral(" FAM"), false);
    if (man != 0) run.SchrijfRegel(1, Verwijzing("1 HUSB @I", Stamboom::ExportNummer(man)), false);
    if (vrouw != 0) run.SchrijfRegel(1, Verwijzing("1 WIFE @I", Stamboom::ExportNummer(vrouw)), false);
    if (run.voorkeuren.ExportNonStandardTags && zekerheid != 0)
        run.SchrijfRegel(2, QStringLiteral("2 _QUAY ") + QString::number(zekerheid), false);
    if (man == 0 || vrouw == 0) return true;

    Stamboom& boom = *run.Boom();
    // Events only when the details of both partners may be shown: a record
    // the privacy decision withholds, wholly or in part, writes none.
    if (!MagDetailsTonen(boom, man) || !MagDetailsTonen(boom, vrouw)) return true;
    HUWELIJK h;
    boom.LeesHuwelijk(relatie, man, vrouw, h, true);
    if (h.RelatieCode == 0 || std::uint32_t(h.RelatieCode) != relatie) return true;
    Fam(run).Gebeurtenissen(h, man, vrouw);
    return true;
}

void SchrijfGezinnen(GedcomExport& run)
{
    const bool extensies = run.voorkeuren.ExportNonStandardTags;
    for (const auto& [relatie, gezin] : run.gezinnen) {
        if (!run.Schrijver().Ok()) break;
        if (SchrijfGezin(run, gezin.man, gezin.vrouw, relatie, gezin.zekerheid)) {
            for (const GedcomKind& kind : gezin.kinderen) {
                run.SchrijfRegel(1, Verwijzing("1 CHIL @I", Stamboom::ExportNummer(kind.persoon)), false);
                if (!extensies) continue;
                if (kind.zekerheidMan != 0)
                    run.SchrijfRegel(2, QStringLiteral("2 _QUAYHUSB ") + QString::number(kind.zekerheidMan), false);
                if (kind.zekerheidVrouw != 0)
                    run.SchrijfRegel(2, QStringLiteral("2 _QUAYWIFE ") + QString::number(kind.zekerheidVrouw),
                                     false);
            }
        }
        run.Stap();
    }
    run.gezinnen.clear();
}

} // namespace GedcomSchrijven
