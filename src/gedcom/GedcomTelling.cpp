/*
 * Walks the data files of an open tree once each, adding to a single set of counters, and turns
 * that set into lines of text. TelBoom fills the counters through callbacks that the files call
 * per record, or per block of entries for the relation index. A failed record read ends the count
 * with an exception, so a caller gets no partial result from it. TellingRegels works on the
 * finished counters alone and doesn't touch the tree.
 */
#include "gedcom/GedcomTelling.h"

#include "platform/StwError.h"
#include "tree/RelatieIndexBestand.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

namespace {

// The read is the argument of this call, so its callbacks have run by the time the result is
// tested. A failure on the persons gives "Kan personen niet lezen".
void Gelezen(int resultaat, const QString& wat)
{
    if (resultaat != objDataFile::LeesOk)
        throw StwError(QStringLiteral("Kan ") + wat + QStringLiteral(" niet lezen"));
}

} // namespace

GedcomTelling TelBoom(Stamboom& boom)
{
    GedcomTelling t;
    Gelezen(boom.Personen.ReadAll([&t](const PERSOON& p, std::uint32_t, bool inUse) {
        if (!inUse || p.Nummer == 0) return;
        ++t.personen;
        // The test yields 0 or 1, so a person with both a date and a place adds one, not two.
        t.geboortes += p.GeboorteDatum || p.GeboortePlaats;
        t.dopen += p.DoopDatum || p.DoopPlaats;
        t.overlijdens += p.OverlijdensDatum || p.OverlijdensPlaats;
        t.begrafenissen += p.BegraafDatum || p.BegraafPlaats;
        t.persoonNotities += p.Notitie != 0;
    }),
            QStringLiteral("personen"));
    Gelezen(boom.Geboortes.ReadAll([&t](const GEBOORTE& g, std::uint32_t, bool inUse) {
        if (inUse) t.geboorteBronnen += g.GeboorteBron != 0;
    }),
            QStringLiteral("geboortes"));
    Gelezen(boom.Huwelijken.ReadAll([&t](const HUWELIJK& h, std::uint32_t, bool inUse) {
        if (!inUse || h.RelatieCode == 0) return;
        ++t.gezinnen;
        t.ondertrouw += h.OndertrouwDatum || h.OndertrouwPlaats;
        // A record with only a church date adds one here and one to kerkelijk, so the two counts
        // overlap and must not be summed.
        t.huwelijken += h.RelatieDatum || h.RelatiePlaats || h.KerkDatum || h.KerkPlaats;
        t.kerkelijk += h.KerkDatum || h.KerkPlaats;
        t.scheidingen += h.ScheidingDatum || h.ScheidingPlaats || h.ScheidingReden || h.Scheiding();
        t.gezinNotities += h.Notitie != 0;
    }),
            QStringLiteral("huwelijken"));
    Gelezen(boom.Feiten.ReadAll([&t](const FEIT& f, std::uint32_t, bool inUse) {
        // The map makes an entry at the first fact of a kind; a kind without facts has none.
        if (inUse && f.Nummer) ++t.feiten[f.Soort];
    }),
            QStringLiteral("feiten"));
    Gelezen(boom.MateriaalRecords.ReadAll([&t](const ARCHIVE& m, std::uint32_t, bool inUse) {
        if (inUse && m.Nummer) ++t.materialen;
    }),
            QStringLiteral("materiaal"));
    boom.RelatieIdx.Doorloop([&t](const RELATIE_IDX* e, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // Each pair once: a partner pair from its lower number, a parent
            // link from the parent, a witness from the person witnessed.
            if (e[i].Type == RelatiePartner && e[i].Persoon < e[i].AnderePersoon) ++t.partners;
            if (e[i].Type == RelatieKind) ++t.kinderen;
            // The range test needs the witness types to stay consecutive, with no other type
            // between these two.
            if (e[i].Type >= RelatieGetuigeHuwelijk && e[i].Type <= RelatieGetuigeBegrafenis) ++t.getuigen;
        }
    });
    // Two entries make one link; the division rounds down, so 7 entries give 3.
    t.materiaalKoppelingen = boom.MateriaalKoppelingen.Count() / 2;
    // Without a source text file the count stays 0.
    if (TxtFile<char16_t>* bronnen = boom.Tekstbestand(stwf::Bron)) t.bronteksten = bronnen->Count();
    return t;
}

QStringList TellingRegels(const GedcomTelling& t)
{
    QStringList regels;
    const auto regel = [&regels](const char* naam, std::int64_t aantal) {
        regels << QLatin1String(naam) + QStringLiteral(": ") + QString::number(aantal);
    };
    regel("Personen", t.personen);
    regel("Gezinnen", t.gezinnen);
    regel("Geboortes", t.geboortes);
    regel("Dopen", t.dopen);
    regel("Overlijdens", t.overlijdens);
    regel("Begrafenissen", t.begrafenissen);
    regel("Ondertrouw", t.ondertrouw);
    regel("Huwelijken", t.huwelijken);
    regel("Kerkelijke huwelijken", t.kerkelijk);
    regel("Scheidingen", t.scheidingen);
    regel("Partnerrelaties", t.partners);
    regel("Ouder-kindrelaties", t.kinderen);
    regel("Getuigen", t.getuigen);
    regel("Persoonsnotities", t.persoonNotities);
    regel("Gezinsnotities", t.gezinNotities);
    regel("Geboortebronnen", t.geboorteBronnen);
    regel("Bronteksten", t.bronteksten);
    regel("Materiaal", t.materialen);
    regel("Materiaalkoppelingen", t.materiaalKoppelingen);
    // Ascending by kind, and only kinds that occur, whereas the counts above get a line even at 0.
    for (const auto& [soort, aantal] : t.feiten)
        regels << QStringLiteral("Feiten soort ") + QString::number(soort) + QStringLiteral(": ") +
                      QString::number(aantal);
    return regels;
}
