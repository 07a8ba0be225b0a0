// Step 12 of the clean-up: the 26 text stores. The complete used sets of all
// kinds are read first, each record file once (AlleGebruikteTeksten, from the
// one table of text holders); per store the unused texts that no text sorts as
// are released as one batch, and the store is packed once its dead share
// reaches the pack factor or it holds damage.

#include "filemaint/OpschoonStappen.h"

#include "filemaint/Bestandherstel.h"
#include "base/Log.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "tree/AlleGebruikteTeksten.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <vector>

namespace {

struct TekstStap
{
    const char* regel; // logged before the store
    std::int32_t soort;
};

// The order of the clean-up.
constexpr TekstStap kTekstStappen[] = {
    {"Bestandsherstel teksten: bestand Code.", 0},
    {"Bestandsherstel teksten: bestand Achternaam.", 1},
    {"Bestandsherstel teksten: bestand tussenvoegsel.", 2},
    {"Bestandsherstel teksten: bestand Voornaam.", 3},
    {"Bestandsherstel teksten: bestand Straat.", 4},
    {"Bestandsherstel teksten: bestand Plaats.", 5},
    {"Bestandsherstel teksten: bestand Land.", 6},
    {"Bestandsherstel teksten: bestand Beroep.", 7},
    {"Bestandsherstel teksten: bestand Religie.", 8},
    {"Bestandsherstel teksten: bestand Bron.", 13},
    {"Bestandsherstel teksten: bestand Reden.", 9},
    {"Bestandsherstel teksten: bestand Oorzaak.", 10},
    {"Bestandsherstel teksten: bestand Opmerking.", 14},
    {"Bestandsherstel teksten: bestand Uitzoeken.", 11},
    {"Bestandsherstel teksten: bestand Notitie.", 12},
    {"Bestandsherstel teksten: bestand Heerlijkheid.", 16},
    {"Bestandsherstel teksten: bestand Onderscheiding.", 17},
    {"Bestandsherstel teksten: bestand Predikaat.", 19},
    {"Bestandsherstel teksten: bestand Titel.", 20},
    {"Bestandsherstel teksten: bestand Opleiding.", 18},
    {"Bestandsherstel teksten: bestand Functie.", 15},
    {"Bestandsherstel teksten: bestand Vermeld.", 24},
    {"Bestandsherstel teksten: bestand Categorie.", 21},
    {"Bestandsherstel teksten: bestand Groepsnaam.", 23},
    {"Bestandsherstel teksten: bestand MyHeritage URL prefix.", 25},
    {"Bestandsherstel teksten: bestand Aantekeningen.", 22},
};
static_assert(std::size(kTekstStappen) == 26);

// The texts a store releases, one after the other, with the end of each: the
// worker keeps one string instead of a line per text (fresh memory is costly),
// and the lines are made where they are logged.
struct VrijeTeksten
{
    std::vector<std::uint32_t> ids;
    QString teksten;
    std::vector<qsizetype> einden;
};

// Logs "Tekst (<id>) "<text>" verwijderd (wordt niet meer gebruikt)." per
// released text, in order, as one call queued to the main thread as every
// line of the run is.
void LogVrij(VrijeTeksten vrij)
{
    if (vrij.ids.empty()) return;
    StwThread::Queue([vrij = std::move(vrij)] {
        qsizetype begin = 0;
        for (std::size_t i = 0; i < vrij.ids.size(); ++i) {
            const qsizetype eind = vrij.einden[i];
            QString regel = QStringLiteral("Tekst (") + QString::number(vrij.ids[i]) + QStringLiteral(") \"");
            regel.append(QStringView(vrij.teksten).mid(begin, eind - begin));
            regel.append(QStringLiteral("\" verwijderd (wordt niet meer gebruikt)."));
            StwLog::Log(regel);
            begin = eind;
        }
    });
}

void HerstelTekstBestand(Bestandherstel& w, const AlleGebruikteTeksten& alleGebruikt, std::int32_t soort)
{
    Stamboom& boom = w.Boom();
    TxtFile<char16_t>* store = boom.TekstbestandVanSoort(soort);
    if (!store) throw StwError(QStringLiteral("Tekstbestand %1 is niet geopend").arg(soort));
    const QString alias = store->GetAlias();
    const std::uint32_t grootte = store->BufferSize();
    // The walk and the copy each move the bar once over the store's bytes.
    w.BeginStap(alias, std::int64_t{grootte} * 2);
    std::uint32_t gemeld = 0;
    const auto stap = [&](std::uint32_t positie) {
        if (positie > gemeld) {
            w.StapVerder(static_cast<std::int32_t>(positie - gemeld));
            gemeld = positie;
        }
        return !w.Gestopt();
    };
    const auto bewaar = [&] {
        if (!store->FlushStore()) throw StwError(QStringLiteral("Kan bestand niet schrijven: ") + alias);
    };

    bool volledig = false;
    objTxtFile::PackSurvey overzicht;
    {
        const std::vector<std::uint32_t> gebruikt = alleGebruikt.Van(soort);
        volledig = alleGebruikt.Volledig(soort);
        overzicht = store->SurveyForPack(gebruikt, stap);
    }
    if (overzicht.stopped) {
        bewaar();
        return;
    }
    // Only a used set read whole may release a text.
    std::vector<std::uint32_t> weg;
    if (volledig)
        weg = std::move(overzicht.unused);
    else
        w.Log(QStringLiteral("Bestandsherstel ") + alias +
              QStringLiteral(": niet alle records konden gelezen worden, geen tekst verwijderd"));
    // The released texts, taken while the store still holds them and logged
    // once they are released, as one call in id order.
    VrijeTeksten regels;
    regels.ids = weg;
    regels.einden.reserve(weg.size());
    for (const std::uint32_t id : weg) {
        regels.teksten += store->Tekst(id);
        regels.einden.push_back(regels.teksten.size());
    }
    // The release on its own, for a store that is not packed.
    const auto geefVrij = [&] {
        if (weg.empty()) return;
        const std::vector<std::uint32_t> gedaan = store->DeleteTexts(weg, true);
        if (gedaan.size() != weg.size())
            throw StwError(QStringLiteral("Kan teksten niet verwijderen in ") + alias);
        LogVrij(std::move(regels));
    };

    const std::uint32_t teksten = overzicht.texts;
    const auto vrijgegeven = static_cast<std::uint32_t>(weg.size());
    std::uint64_t dood = std::uint64_t{overzicht.released} + overzicht.shadowed + vrijgegeven;
    // Damage makes the pack certain: the packed store leaves it out.
    if (overzicht.damaged > 0) dood = std::max<std::uint64_t>(dood, teksten);
    const auto dood32 = static_cast<std::uint32_t>(std::min<std::uint64_t>(dood, 0xFFFFFFFFu));
    if (Bestandherstel::NeedsPack(dood32, teksten, w.PackFactor())) {
        if (w.Gestopt()) {
            geefVrij();
            bewaar();
            return;
        }
        // The release goes with the pack, so the store is written once. Stop
        // is looked at during the copy: nothing is written then, and the
        // texts are released on their own.
        const std::uint32_t basis = gemeld = grootte;
        const objTxtFile::PackOutcome uitkomst =
            store->PackStore([&](std::uint32_t positie) { return stap(basis + positie); }, weg);
        if (uitkomst.stopped) {
            geefVrij();
            bewaar();
            return;
        }
        if (uitkomst.released != vrijgegeven)
            throw StwError(QStringLiteral("Kan teksten niet verwijderen in ") + alias);
        if (!weg.empty()) LogVrij(std::move(regels));
        return;
    }
    geefVrij();
    w.Log(QStringLiteral("Bestandsherstel ") + alias + QStringLiteral(": geen pack, want ") +
          QString::number(dood32) + QStringLiteral(" verwijderde records van de ") + QString::number(teksten));
    bewaar();
}

} // namespace

namespace OpschoonStappen {

void PackTeksten(Bestandherstel& w)
{
    // No step changes a record that names a text, so the sets read here hold
    // for every store of the step.
    const AlleGebruikteTeksten gebruikt(w.Boom());
    for (const TekstStap& t : kTekstStappen) {
        w.Log(QString::fromLatin1(t.regel));
        HerstelTekstBestand(w, gebruikt, t.soort);
        w.TotaalVerder(1);
        if (w.Gestopt()) return;
    }
}

} // namespace OpschoonStappen
