/*
 * Writes a tree as INDI and FAM records in two passes that share the run's gezinnen. The person
 * pass writes one person per call and files that person under each relation code as partner or
 * child. The family pass reads only what was filed, so it must come after the last person.
 */
#include "GedcomExportFixture.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

namespace {

// The prefix carries level, tag and opening at-sign: "1 FAMS @F" with 12 gives "1 FAMS @F12@".
QString Pointer(const char* voor, std::uint32_t nummer)
{
    return QLatin1String(voor) + QString::number(nummer) + u'@';
}

void SchrijfPersoon(GedcomExport& run, std::uint32_t positie)
{
    Stamboom& boom = *run.Boom();
    const std::uint32_t nummer = boom.Personenlijst().SortedAt(positie);
    const PERSOON_REC record = boom.Personenlijst().GetPersoon(nummer);
    // A record numbered 0 leaves no INDI and adds nothing to a family.
    if (record.Persoon.Nummer == 0) return;
    const PERSOON& p = record.Persoon;
    run.SchrijfRegel(0, Pointer("0 @I", nummer) + QStringLiteral(" INDI"), false);
    run.SchrijfRegel(1,
                     QStringLiteral("1 NAME ") + run.Tekst(stwf::Voornaam, p.Voornamen) + QStringLiteral(" /") +
                         run.Tekst(stwf::Achternaam, std::uint32_t(p.Achternaam)) + u'/',
                     true);
    if (p.Geslacht == GeslachtMan) run.SchrijfRegel(1, "1 SEX M");
    else if (p.Geslacht == GeslachtVrouw) run.SchrijfRegel(1, "1 SEX F");
    for (const RELATIE_IDX& r : boom.RelatiesVan(nummer)) {
        // Code 0 would give no family number to point to.
        if (r.RelatieCode == 0) continue;
        GedcomExportGezin& gezin = run.gezinnen[r.RelatieCode];
        gezin.relatie = r.RelatieCode;
        if (r.Type == RelatiePartner) {
            run.SchrijfRegel(1, Pointer("1 FAMS @F", r.RelatieCode), false);
            // A partner who is not a woman takes man first, then a free vrouw, so of two men the
            // second is written as WIFE.
            if (p.Geslacht == GeslachtVrouw ? !gezin.vrouw : gezin.man == 0) {
                (p.Geslacht == GeslachtVrouw ? gezin.vrouw : gezin.man) = nummer;
            } else if (!gezin.vrouw) {
                gezin.vrouw = nummer;
            }
        } else if (r.Type == RelatieOuder) {
            bool nieuw = true;
            // Two parent entries with code 3 must give one FAMC @F3@ and one CHIL.
            for (const GedcomKind& k : gezin.kinderen)
                nieuw = nieuw && k.persoon != nummer;
            if (!nieuw) continue;
            run.SchrijfRegel(1, Pointer("1 FAMC @F", r.RelatieCode), false);
            gezin.kinderen.push_back({nummer, r.Zekerheid, r.Zekerheid});
        }
    }
}

void SchrijfGezinnen(GedcomExport& run)
{
    for (const GedcomExportGezin& gezin : run.gezinnen) {
        run.SchrijfRegel(0, Pointer("0 @F", gezin.relatie) + QStringLiteral(" FAM"), false);
        if (gezin.man) run.SchrijfRegel(1, Pointer("1 HUSB @I", gezin.man), false);
        if (gezin.vrouw) run.SchrijfRegel(1, Pointer("1 WIFE @I", gezin.vrouw), false);
        for (const GedcomKind& kind : gezin.kinderen)
            run.SchrijfRegel(1, Pointer("1 CHIL @I", kind.persoon), false);
        run.Stap();
    }
}

} // namespace

GedcomRecordSchrijvers TestRecordSchrijvers()
{
    GedcomRecordSchrijvers s;
    s.persoon = &SchrijfPersoon;
    s.gezinnen = &SchrijfGezinnen;
    return s;
}
