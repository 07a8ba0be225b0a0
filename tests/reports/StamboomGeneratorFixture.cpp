/*
 * Builds family trees of a chosen shape and size, for tests that need descendants, ancestors, a
 * single line of fathers or much intermarriage. Each builder opens an empty tree with
 * NieuweLegeBoom, collects persons, marriages, links and facts in a BoomInhoud in memory, and
 * hands that to VulBoom, which writes it in one go. Persons and marriages are numbered from 1 in
 * order of creation, and the builders calculate with those numbers. When a step fails the caller
 * gets no tree: a null pointer, or a result whose boom is empty.
 */
#include "reports/StamboomGeneratorFixture.h"

#include "dates/objDate.h"
#include "person/PersonenLijstBron.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomOpslag.h"

#include <deque>
#include <random>

namespace {

std::uint32_t Datum(std::uint32_t jaar, std::uint32_t maand, std::uint32_t dag)
{
    return objDate::Pack(jaar, maand, dag, 0, false);
}

} // namespace

// The number is the position in personen plus one, so person n is found at personen[n - 1].
// MaakNageslachtBoom looks persons up that way, so entries must not be removed or reordered.
std::uint32_t BoomInhoud::NieuwePersoon(std::uint8_t geslacht)
{
    const std::uint32_t nummer = std::uint32_t(personen.size()) + 1;
    PERSOON p(nummer);
    p.Slot = std::int32_t(nummer - 1);
    p.Herkomst = 1;
    p.Geslacht = geslacht;
    personen.push_back(p);
    return nummer;
}

// The code is the position in relaties plus one, which leaves 0 free to mean no marriage. Only the
// link from man to vrouw is stored; VulBoom adds the one in the other direction.
std::uint32_t BoomInhoud::Relatie(std::uint32_t man, std::uint32_t vrouw, std::uint32_t datum, std::uint32_t plaats)
{
    const std::uint32_t code = std::uint32_t(relaties.size()) + 1;
    HUWELIJK h(static_cast<std::int32_t>(code));
    h.Persoon1 = std::int32_t(man);
    h.Persoon2 = std::int32_t(vrouw);
    h.RelatieDatum = datum;
    h.RelatiePlaats = plaats;
    relaties.push_back(h);
    RELATIE_IDX partner(man);
    partner.AnderePersoon = vrouw;
    partner.RelatieCode = code;
    partner.Type = RelatiePartner;
    koppelingen.push_back(partner);
    return code;
}

// Stores one link per known parent, from the child to that parent. A parent of 0 is unknown and
// gets no link, and a code of 0 means that the parents have no marriage record.
void BoomInhoud::Kind(std::uint32_t kind, std::uint32_t vader, std::uint32_t moeder, std::uint32_t code,
                      std::int32_t volgnummer)
{
    for (const std::uint32_t ouder : {vader, moeder}) {
        if (ouder == 0) continue;
        RELATIE_IDX e(kind);
        e.AnderePersoon = ouder;
        e.RelatieCode = code;
        e.Type = RelatieOuder;
        e.Subsoort = SubsoortBiologisch;
        e.Volgnummer = volgnummer;
        koppelingen.push_back(e);
    }
}

std::unique_ptr<Stamboom> NieuweLegeBoom(const QString& containerPath)
{
    {
        // The inner block destroys the object that created the container before a second object
        // opens the same path.
        Stamboom nieuw(nullptr, true);
        if (!nieuw.BoomNieuw(containerPath, QString())) return nullptr;
    }
    auto boom = std::make_unique<Stamboom>(nullptr, true);
    if (!boom->BoomOpenen(containerPath, false)) return nullptr;
    // VulBoom sets both status values to true again, as its last step and only when all writing
    // has succeeded.
    if (!boom->ZetStatus(false, false)) return nullptr;
    return boom;
}

// Expects a tree fresh from NieuweLegeBoom, because the numbers and record positions in inhoud
// count from the start of empty tables. After the first failure ok stays false and the && chains
// skip the remaining writes.
bool VulBoom(Stamboom& boom, const BoomInhoud& inhoud)
{
    const std::uint32_t n = std::uint32_t(inhoud.personen.size());
    bool ok = boom.Personen.AppendAll(inhoud.personen.data(), n, true);
    if (ok) {
        std::vector<PERSOON_REC> lijst(n);
        for (std::uint32_t i = 0; i < n; ++i) lijst[i].Persoon = inhoud.personen[i];
        // The person list is filled separately from the table, and must report having taken in all
        // n persons.
        ok = boom.Personenlijst().Laad(std::move(lijst)) == n;
    }
    ok = ok && boom.Huwelijken.AppendAll(inhoud.relaties.data(), std::uint32_t(inhoud.relaties.size()), true);
    // Each link goes into the index twice, as stored and mirrored, so it can be found from either
    // person. Builders must therefore add a link in one direction only.
    std::vector<RELATIE_IDX> koppelingen;
    koppelingen.reserve(inhoud.koppelingen.size() * 2);
    for (const RELATIE_IDX& e : inhoud.koppelingen) {
        koppelingen.push_back(e);
        koppelingen.push_back(e.Spiegel());
    }
    std::vector<HUWELIJK_IDX> huwelijkIdx;
    for (std::size_t i = 0; i < inhoud.relaties.size(); ++i) {
        HUWELIJK_IDX hi;
        hi.Persoon1 = std::uint32_t(inhoud.relaties[i].Persoon1);
        hi.Persoon2 = std::uint32_t(inhoud.relaties[i].Persoon2);
        // Record counts from 0 while RelatieCode counts from 1: the first marriage has record 0
        // and code 1.
        hi.Record = std::uint32_t(i);
        hi.RelatieCode = std::uint32_t(inhoud.relaties[i].RelatieCode);
        huwelijkIdx.push_back(hi);
    }
    // Entries are appended in any order; the single SortAndWrite at the end puts them in order and
    // writes them.
    const auto vulIndex = [](auto& index, const auto& entries) {
        if (!index.Reserve(std::uint32_t(entries.size()))) return false;
        for (const auto& e : entries)
            if (!index.Append(e)) return false;
        return index.SortAndWrite();
    };
    ok = ok && vulIndex(boom.RelatieIdx, koppelingen);
    ok = ok && vulIndex(boom.HuwelijkIdx, huwelijkIdx);
    for (const auto& [persoon, feit] : inhoud.feiten) {
        FEIT f = feit;
        // A return value of 0 means the fact was not added.
        ok = ok && boom.FeitToevoegen(persoon, LinkSoortPersoon, f, false) != 0;
    }
    return ok && boom.ZetStatus(true, true);
}

// Grows a tree downwards from one man born in 1700, generation by generation, until there are doel
// descendants. Partners are extra and do not count. If writing fails, stamvader and zonderDatums
// are already filled in while boom is empty, so callers must test boom.
NageslachtBoom MaakNageslachtBoom(const QString& containerPath, std::uint32_t doel, std::uint32_t zaad)
{
    NageslachtBoom uit;
    std::unique_ptr<Stamboom> boom = NieuweLegeBoom(containerPath);
    if (!boom) return uit;
    std::mt19937 rnd(zaad);
    // Gives 0 up to bovengrens - 1, so bovengrens must not be 0. All choices draw from this one
    // generator: an added or removed draw changes everything that follows it, even with the same
    // zaad.
    const auto kies = [&rnd](std::uint32_t bovengrens) { return std::uint32_t(rnd() % bovengrens); };

    std::vector<QString> achternamen, mannen, vrouwen, plaatsen;
    for (const char* a : {"Bakker", "Visser", "Mol", "de Jong", "Smit", "Bos", "Dekker", "Hol", "Meijer", "Kok"})
        for (const char* b : {"", "-Ros", "-Veen", "-Dijk"})
            achternamen.push_back(QString::fromUtf8(a) + QString::fromUtf8(b));
    for (const char* a : {"Jan", "Pieter", "Hendrik", "Cornelis", "Willem", "Gerrit", "Dirk", "Klaas"})
        for (const char* b : {"", " Jacobus", " Frederik"}) mannen.push_back(QString::fromUtf8(a) + QString::fromUtf8(b));
    for (const char* a : {"Maria", "Anna", "Johanna", "Cornelia", "Hendrika", "Geertje", "Aaltje", "Grietje"})
        for (const char* b : {"", " Elisabeth", " Christina"}) vrouwen.push_back(QString::fromUtf8(a) + QString::fromUtf8(b));
    for (const char* a : {"Oude", "Nieuw", "Groot", "Klein", "Noord", "Zuid", "Oost", "West"})
        for (const char* b : {"dorp", "kerk", "veen", "wijk", "dam", "broek", "horn", "zand"})
            plaatsen.push_back(QString::fromUtf8(a) + QString::fromUtf8(b));
    // The texts are stored before any person is made, because persons and marriages refer to them
    // by the numbers returned here.
    const std::vector<std::uint32_t> an = boom->Tekstbestand(stwf::Achternaam)->ZetTexts(achternamen, true);
    const std::vector<std::uint32_t> vm = boom->Tekstbestand(stwf::Voornaam)->ZetTexts(mannen, true);
    const std::vector<std::uint32_t> vv = boom->Tekstbestand(stwf::Voornaam)->ZetTexts(vrouwen, true);
    const std::vector<std::uint32_t> pl = boom->Tekstbestand(stwf::Plaats)->ZetTexts(plaatsen, true);
    const auto uit_ = [&](const std::vector<std::uint32_t>& v) { return v[kies(std::uint32_t(v.size()))]; };

    BoomInhoud inhoud;
    std::vector<std::uint32_t> geboren; // the birth year of each person, dated or not
    // A person with names; with dates unless `zonderDatums`.
    const auto persoon = [&](std::uint8_t geslacht, std::uint32_t jaar, std::uint32_t achternaam, bool datums) {
        const std::uint32_t n = inhoud.NieuwePersoon(geslacht);
        geboren.push_back(jaar);
        PERSOON& p = inhoud.personen.back();
        p.Achternaam = std::int32_t(achternaam);
        p.Voornamen = geslacht == GeslachtMan ? uit_(vm) : uit_(vv);
        if (!datums) {
            ++uit.zonderDatums;
            return n;
        }
        // Days stop at 28, so that every month gives a valid date.
        p.GeboorteDatum = Datum(jaar, 1 + kies(12), 1 + kies(28));
        p.GeboortePlaats = uit_(pl);
        if (jaar < 1925) {
            p.ZetVlag(PersoonVlag::Overleden, true);
            // Death comes 40 to 89 years after birth: someone born in 1700 dies between 1740 and
            // 1789.
            p.OverlijdensDatum = Datum(jaar + 40 + kies(50), 1 + kies(12), 1 + kies(28));
            p.OverlijdensPlaats = uit_(pl);
        }
        return n;
    };

    // A person whose own marriages and children are still to be made. The year travels along
    // because an undated person has no birth date to read it from.
    struct Wacht
    {
        std::uint32_t nummer;
        std::uint32_t jaar;
    };
    std::deque<Wacht> rij;
    uit.stamvader = persoon(GeslachtMan, 1700, an[0], true);
    rij.push_back({uit.stamvader, 1700});
    std::uint32_t nakomelingen = 0;
    // The queue can run dry before doel is reached, when the remaining persons draw no marriage.
    // One in twelve does, and if the first man is among them the tree holds only him. That is why
    // the number reached is returned.
    while (!rij.empty() && nakomelingen < doel) {
        const Wacht ouder = rij.front();
        rij.pop_front();
        const std::uint8_t sekse = inhoud.personen[ouder.nummer - 1].Geslacht;
        // One in twelve has no marriage; of the others one in eight has two and the rest have one.
        const std::uint32_t relaties = kies(12) == 0 ? 0 : (kies(8) == 0 ? 2 : 1);
        for (std::uint32_t r = 0; r < relaties && nakomelingen < doel; ++r) {
            // One partner in four has no dates of their own: known through a
            // fact, through a witness link, or only through the descendants.
            const std::uint32_t soort = kies(12);
            const bool zonder = soort < 3;
            // Within three years of the spouse: 1697 to 1703 for someone born in 1700.
            const std::uint32_t partnerJaar = ouder.jaar - 3 + kies(7);
            const std::uint32_t partner =
                persoon(sekse == GeslachtMan ? GeslachtVrouw : GeslachtMan, partnerJaar, uit_(an), !zonder);
            // For someone born in 1700 the first marriage falls in 1722 to 1726 and the second in
            // 1730 to 1734.
            const std::uint32_t trouwJaar = ouder.jaar + 22 + 8 * r + kies(5);
            const std::uint32_t man = sekse == GeslachtMan ? ouder.nummer : partner;
            const std::uint32_t vrouw = sekse == GeslachtMan ? partner : ouder.nummer;
            // An undated partner gets an undated marriage as well, though still with a place.
            const std::uint32_t code =
                inhoud.Relatie(man, vrouw, zonder ? 0 : Datum(trouwJaar, 1 + kies(12), 1 + kies(28)), uit_(pl));
            // 0 adds a fact thirty years after the partner's birth year and 1 a witness link from
            // the spouse; with 2 nothing is added, and only the descendants remain.
            if (soort == 0) {
                FEIT f;
                f.Soort = 0;
                f.BeginDatum = Datum(partnerJaar + 30, 1, 1);
                inhoud.feiten.emplace_back(partner, f);
            } else if (soort == 1) {
                RELATIE_IDX getuige(ouder.nummer);
                getuige.AnderePersoon = partner;
                getuige.Type = RelatieGetuigeGeboorte;
                inhoud.koppelingen.push_back(getuige);
            }
            // The loop condition guarantees that at least one descendant is still wanted here, so
            // the subtraction cannot wrap and each marriage has a child.
            const std::uint32_t kinderen = std::min(1 + kies(5), doel - nakomelingen);
            // Children take the man's surname, also when the line runs through the woman. The
            // person is looked up by number because persoon() can reallocate personen, which would
            // invalidate a reference kept across the loop.
            const std::uint32_t achternaam = inhoud.personen[man - 1].Achternaam;
            for (std::uint32_t k = 0; k < kinderen; ++k) {
                // Each child has its own two-year window, so birth years within a marriage
                // strictly increase and agree with the sequence number k + 1. After a wedding in
                // 1722 the first is born in 1723 or 1724, the second in 1725 or 1726.
                const std::uint32_t jaar = trouwJaar + 1 + 2 * k + kies(2);
                const std::uint32_t kind =
                    persoon(kies(2) ? GeslachtMan : GeslachtVrouw, jaar, achternaam, kies(15) != 0);
                inhoud.Kind(kind, man, vrouw, code, std::int32_t(k + 1));
                rij.push_back({kind, jaar});
                ++nakomelingen;
            }
        }
    }
    if (!VulBoom(*boom, inhoud)) return uit;
    uit.nakomelingen = nakomelingen;
    uit.personen = std::uint32_t(inhoud.personen.size());
    uit.boom = std::move(boom);
    return uit;
}

// Numbers the persons as in an ancestor table: the father of n is 2n and the mother 2n + 1. Hence
// even numbers are men and odd ones women, except person 1, who is a man.
std::unique_ptr<Stamboom> MaakVoorouderBoom(const QString& containerPath, std::uint32_t personen)
{
    std::unique_ptr<Stamboom> boom = NieuweLegeBoom(containerPath);
    if (!boom) return nullptr;
    BoomInhoud inhoud;
    for (std::uint32_t n = 1; n <= personen; ++n) inhoud.NieuwePersoon(n == 1 || n % 2 == 0 ? GeslachtMan : GeslachtVrouw);
    for (std::uint32_t n = 1; 2 * n <= personen; ++n) {
        // The last couple can be incomplete. With 6 persons, person 3 has father 6, but 7 does not
        // exist, so there is no mother and no marriage.
        const std::uint32_t moeder = 2 * n + 1 <= personen ? 2 * n + 1 : 0;
        const std::uint32_t code = moeder ? inhoud.Relatie(2 * n, moeder, 0, 0) : 0;
        inhoud.Kind(n, 2 * n, moeder, code, 1);
    }
    return VulBoom(*boom, inhoud) ? std::move(boom) : nullptr;
}

// A line of fathers only, without marriages: person n + 1 is the father of n. Person 1 is the
// youngest, and 3 generations give the links 1 to 2 and 2 to 3.
std::unique_ptr<Stamboom> MaakKetenBoom(const QString& containerPath, std::uint32_t generaties)
{
    std::unique_ptr<Stamboom> boom = NieuweLegeBoom(containerPath);
    if (!boom) return nullptr;
    BoomInhoud inhoud;
    for (std::uint32_t n = 1; n <= generaties; ++n) inhoud.NieuwePersoon(GeslachtMan);
    for (std::uint32_t n = 1; n < generaties; ++n) inhoud.Kind(n, n + 1, 0, 0, 1);
    return VulBoom(*boom, inhoud) ? std::move(boom) : nullptr;
}

namespace {

struct Ladder
{
    // neef stays 0 without metNeef. voorouders counts distinct persons and includes the youngest.
    std::uint32_t jongste = 0, neef = 0, voorouders = 0;
};

// Two couples per generation, A and B. A son of A marries a daughter of B
// and a son of B a daughter of A: every marriage below the top is between
// first cousins. The youngest is the child of the last A couple; with metNeef
// the last B couple has a son too, the youngest's double first cousin.
Ladder NeefNichtLadder(BoomInhoud& inhoud, std::uint32_t generaties, bool metNeef)
{
    struct Paar
    {
        std::uint32_t man, vrouw, code;
    };
    const auto paar = [&](std::uint32_t man, std::uint32_t vrouw) {
        return Paar{man, vrouw, inhoud.Relatie(man, vrouw, 0, 0)};
    };
    Ladder uit;
    // The youngest is made first, so that in a tree of one ladder it is person 1.
    uit.jongste = inhoud.NieuwePersoon(GeslachtVrouw);
    Paar a = paar(inhoud.NieuwePersoon(GeslachtMan), inhoud.NieuwePersoon(GeslachtVrouw));
    Paar b = paar(inhoud.NieuwePersoon(GeslachtMan), inhoud.NieuwePersoon(GeslachtVrouw));
    std::uint32_t aantal = 4;
    for (std::uint32_t g = 1; g <= generaties; ++g) {
        const std::uint32_t zoonA = inhoud.NieuwePersoon(GeslachtMan),
                            dochterA = inhoud.NieuwePersoon(GeslachtVrouw);
        const std::uint32_t zoonB = inhoud.NieuwePersoon(GeslachtMan),
                            dochterB = inhoud.NieuwePersoon(GeslachtVrouw);
        inhoud.Kind(zoonA, a.man, a.vrouw, a.code, 1);
        inhoud.Kind(dochterA, a.man, a.vrouw, a.code, 2);
        inhoud.Kind(zoonB, b.man, b.vrouw, b.code, 1);
        inhoud.Kind(dochterB, b.man, b.vrouw, b.code, 2);
        // Both couples are replaced only after all four children have been linked to the old ones.
        a = paar(zoonA, dochterB);
        b = paar(zoonB, dochterA);
        aantal += g < generaties ? 4 : 2; // the last B couple is no ancestor of the youngest
    }
    inhoud.Kind(uit.jongste, a.man, a.vrouw, a.code, 1);
    if (metNeef) {
        uit.neef = inhoud.NieuwePersoon(GeslachtMan);
        inhoud.Kind(uit.neef, b.man, b.vrouw, b.code, 1);
    }
    // With generaties 1 this is 4 at the top, 2 parents and the youngest: 7. With 2 it is 11.
    uit.voorouders = aantal + 1;
    return uit;
}

} // namespace

std::unique_ptr<Stamboom> MaakNeefNichtBoom(const QString& containerPath, std::uint32_t generaties,
                                            std::uint32_t* voorouders)
{
    std::unique_ptr<Stamboom> boom = NieuweLegeBoom(containerPath);
    if (!boom) return nullptr;
    BoomInhoud inhoud;
    const Ladder ladder = NeefNichtLadder(inhoud, generaties, false);
    // Filled in before the tree is written, so it is also set when VulBoom fails, but not when the
    // empty tree could not be made. The pointer may be null.
    if (voorouders) *voorouders = ladder.voorouders;
    return VulBoom(*boom, inhoud) ? std::move(boom) : nullptr;
}

// Fills the tree with separate ladders that share no persons, and returns the youngest and the
// cousin of each as a pair.
VerwantenBoom MaakVerwantenBoom(const QString& containerPath, std::uint32_t personen,
                                std::uint32_t generaties)
{
    VerwantenBoom uit;
    std::unique_ptr<Stamboom> boom = NieuweLegeBoom(containerPath);
    if (!boom) return uit;
    BoomInhoud inhoud;
    // Must equal what NeefNichtLadder creates with metNeef: the youngest, 4 at the top, 4 per
    // generation and the cousin. Only whole ladders are added: 100 persons with 5 generaties gives
    // 26 per ladder, so 3 ladders and 78 persons.
    const std::uint32_t perLadder = 4 * generaties + 6;
    inhoud.personen.reserve(personen);
    while (inhoud.personen.size() + perLadder <= personen) {
        const Ladder ladder = NeefNichtLadder(inhoud, generaties, true);
        uit.probanden.emplace_back(ladder.jongste, ladder.neef);
    }
    if (!VulBoom(*boom, inhoud)) {
        // The pairs would otherwise refer to persons in a tree that the caller does not get.
        uit.probanden.clear();
        return uit;
    }
    uit.boom = std::move(boom);
    return uit;
}

// One object for the whole program, constructed at the first call. What one test changes in it,
// later tests see.
GedeeldNageslacht& NageslachtVan10000()
{
    static GedeeldNageslacht t;
    return t;
}

// Overwrites the global privacy preferences with the values of a default-constructed
// PrivacyInstellingen. The fields are copied one by one, so a field not named here keeps whatever
// an earlier test set.
void StandaardPrivacy()
{
    const PrivacyInstellingen standaard;
    auto& settings = nsStirwenSettings::PreferencesPrivacy;
    settings.Active = standaard.Active;
    settings.YearsAfterDeath = standaard.YearsAfterDeath;
    settings.YearsAfterRelation = standaard.YearsAfterRelation;
    settings.YearsAfterBirth = standaard.YearsAfterBirth;
    settings.PublishNothing = standaard.PublishNothing;
    settings.PublishName = standaard.PublishName;
    settings.PublishText = standaard.PublishText;
    settings.TextToPublish = standaard.TextToPublish;
}
