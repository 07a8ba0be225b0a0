/*
 * Fills a new family tree container with generated people, families and, on request, sources,
 * facts and pictures, and times the phases. Texts go into their stores first, because the records
 * refer to them by the ids that come back. The families are then worked out in plain vectors,
 * where a person's number is the slot plus one, and turned into records and index entries that are
 * appended in bulk. One seeded generator feeds the draws, so an added or removed draw changes
 * everything drawn after it. Any failing step makes the result nullptr.
 */
#include "tree/BoomFixture.h"

#include "dates/objDate.h"
#include "tree/StamboomOpslag.h"

#include <chrono>
#include <deque>
#include <random>
#include <vector>

namespace {

// The steady clock does not jump when the system time is changed. The result keeps fractions of a
// millisecond, so short phases do not round to zero.
double MsSinds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Name pools built from parts, so that a large tree has many distinct names.
QStringList Combinaties(const std::vector<const char*>& a, const std::vector<const char*>& b,
                        const std::vector<const char*>& c, std::size_t aantal)
{
    QStringList out;
    // The number of combinations is also the upper limit, so asking for more gives a shorter list
    // and not repeated combinations.
    const std::size_t totaal = a.size() * b.size() * c.size();
    // The index is read as a number whose digits pick from a, b and c, with a changing fastest. In
    // the list of men's names, with 15, 10 and 4 parts, i = 16 gives a[1], b[1] and c[0]: "Pieter
    // Jan". Different parts can still spell the same text, as "en" with "s" and "ens" with "" do.
    // None of the three lists may be empty when aantal is above 0 and the product is not.
    for (std::size_t i = 0; i < std::min(aantal, totaal); ++i)
        out.append(QString::fromUtf8(a[i % a.size()]) + QString::fromUtf8(b[(i / a.size()) % b.size()]) +
                   QString::fromUtf8(c[(i / (a.size() * b.size())) % c.size()]));
    return out;
}

// Copies the list into the container that ZetTexts is given, keeping the order, because the
// returned ids are used by position.
std::vector<QString> Vector(const QStringList& list)
{
    return std::vector<QString>(list.begin(), list.end());
}

// What the family step needs to know of a person. The number is not stored: it is the position in
// the vector plus one, so entries must not be moved or removed.
struct Persoon
{
    std::uint8_t geslacht;
    // May be shifted once the families are complete, so dates that depend on it are packed after
    // that.
    std::uint32_t geboorteJaar;
};

// One to three facts per person (occupation, religion, address), some with a
// source, and a picture for every fifth person.
template <class Bron, class Kies>
bool VoegGegevensToe(Stamboom& boom, const std::vector<Persoon>& personen, const std::vector<std::uint32_t>& plId,
                     const Bron& bron, const Kies& kies)
{
    const std::uint32_t n = std::uint32_t(personen.size());
    // 4 prefixes and 12 trades make exactly the 48 texts asked for. The ids are kept to be drawn
    // from below.
    const std::vector<std::uint32_t> beroepen = boom.Tekstbestand(stwf::Beroep)->ZetTexts(
        Vector(Combinaties({"", "Meester", "Hulp", "Leerling "}, {"landbouwer", "timmerman", "smid", "bakker",
                                                                  "schipper", "koopman", "arbeider", "wever",
                                                                  "onderwijzer", "kuiper", "molenaar", "veehouder"},
                           {""}, 48)),
        true);
    const std::vector<std::uint32_t> religies = boom.Tekstbestand(stwf::Religie)->ZetTexts(
        {QStringLiteral("Nederlands Hervormd"), QStringLiteral("Rooms-Katholiek"), QStringLiteral("Gereformeerd"),
         QStringLiteral("Doopsgezind"), QStringLiteral("Luthers"), QStringLiteral("Remonstrants")},
        true);
    const std::vector<std::uint32_t> straten = boom.Tekstbestand(stwf::Straat)->ZetTexts(
        Vector(Combinaties({"Kerk", "Molen", "Dorps", "Haven", "School", "Brug", "Markt", "Water", "Nieuwe ", "Oude "},
                           {"straat", "weg", "laan", "plein", "dijk", "gracht"}, {"", " A", " B"}, 180)),
        true);
    std::vector<FEIT> feiten;
    std::vector<std::uint32_t> eigenaars;
    // One to three facts make two on average, so this is an estimate, and the vectors grow if the
    // draws come out higher.
    feiten.reserve(std::size_t(n) * 2);
    eigenaars.reserve(std::size_t(n) * 2);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t geboren = personen[i].geboorteJaar;
        const std::uint32_t aantal = 1 + kies(3);
        for (std::uint32_t k = 0; k < aantal; ++k) {
            FEIT f;
            // The kind follows from the counter: a person with one fact has an occupation, with
            // two also a religion, and with three also an address.
            f.Soort = k == 0 ? FeitBeroep : k == 1 ? FeitReligie : FeitAdres;
            // Dated 18 to 37 years after the birth year. Days stop at 28, so that the date exists
            // in any month.
            f.BeginDatum = objDate::Pack(geboren + 18 + kies(20), 1 + kies(12), 1 + kies(28), 0, false);
            if (f.Soort == FeitBeroep) f.Beroep = beroepen[kies(std::uint32_t(beroepen.size()))];
            if (f.Soort == FeitReligie) f.Religie = religies[kies(std::uint32_t(religies.size()))];
            if (f.Soort == FeitAdres) {
                // For an address the text is the street and the place is kept separately, both as
                // ids.
                f.Tekst = straten[kies(std::uint32_t(straten.size()))];
                f.Plaats = plId[kies(std::uint32_t(plId.size()))];
            }
            // About one fact in four gets a source. This uses bron(), so the caller must have
            // filled the source texts.
            if (kies(4) == 0) f.Bron = bron();
            feiten.push_back(f);
            // The owner's number goes in at the same position as the fact. The two vectors must
            // stay equally long, as they are handed over together.
            eigenaars.push_back(i + 1);
        }
    }
    if (!boom.FeitenToevoegen(feiten, eigenaars)) return false;

    std::vector<QString> namen;
    for (std::uint32_t i = 0; i < n; i += 5) namen.push_back(QStringLiteral("foto's\\Persoon %1.jpg").arg(i + 1));
    const std::vector<std::uint32_t> paden = boom.Tekstbestand(stwf::MateriaalTekst)->ZetTexts(namen, true);
    std::vector<ARCHIVE> records;
    std::vector<ARCHIVE_KOPPELING> links;
    // i walks the people in steps of five and m counts the pictures. At i = 10 this is person 11
    // with m = 2, so path paden[2], slot 2 and picture number 3.
    for (std::uint32_t i = 0, m = 0; i < n; i += 5, ++m) {
        ARCHIVE a{std::int32_t(m + 1)};
        a.Pad = paden[m];
        a.Mediasoort = MediaAfbeelding;
        a.Slot = std::int32_t(m);
        a.ZetPubliceren(true);
        records.push_back(a);
        ARCHIVE_KOPPELING l;
        // The link joins the two by number, both counted from 1, and not by slot.
        l.Nummer1 = i + 1;
        l.Soort1 = LinkSoortPersoon;
        l.Nummer2 = m + 1;
        l.Soort2 = LinkSoortMateriaal;
        l.Volgorde = 1;
        l.Vlaggen = 1;
        links.push_back(l);
    }
    // The order matters: the records and their links must be in before the material list is
    // filled, and the first failure skips the rest.
    return boom.MateriaalRecords.AppendAll(records.data(), std::uint32_t(records.size()), true) &&
           boom.MateriaalKoppelingen.AddAll(links) && boom.VulMateriaallijst();
}

} // namespace

// Returns the tree still open, owned by the caller, or nullptr when a step fails. tijden may be
// null, in which case no times are kept. The options decide whether sources, facts and pictures
// are added and what the latest birth or marriage year may be.
std::unique_ptr<Stamboom> MaakGevuldeBoom(const QString& containerPath, std::uint32_t n, std::uint32_t zaad,
                                          BoomFixtureTijden* tijden, const BoomFixtureOpties& opties)
{
    auto start = std::chrono::steady_clock::now();
    auto boom = std::make_unique<Stamboom>(nullptr, true);
    if (!boom->BoomNieuw(containerPath, QString())) return nullptr;
    // Opened as the program opens it, then switched to memory mode for the fill.
    boom = std::make_unique<Stamboom>(nullptr, true);
    // The assignment above has already destroyed the Stamboom that made the container, so it is
    // not open in two objects at once.
    if (!boom->BoomOpenen(containerPath, false)) return nullptr;
    // Undone by ZetStatus(true, true) at the end, once everything has been added.
    if (!boom->ZetStatus(false, false)) return nullptr;
    if (tijden) tijden->nieuwMs = MsSinds(start);
    start = std::chrono::steady_clock::now();

    std::mt19937 rnd(zaad);
    // Draws a number from 0 up to but not including bovengrens. The bound must not be 0, because
    // that would divide by zero, so lists drawn from must not be empty.
    const auto kies = [&rnd](std::uint32_t bovengrens) { return std::uint32_t(rnd() % bovengrens); };

    // ---- texts: each pool in one batch per store
    const QStringList achternamen = Combinaties(
        {"Bak", "Vis", "Mol", "Jans", "Smi", "Ber", "Kor", "Dek", "Hol", "Wou", "Mei", "Bos", "Pie", "Lam", "Ros",
         "Ha", "Ste", "Win", "Gro", "Kui", "Brou", "Ver", "Hui", "Bloe", "Post", "Dij", "Zan", "Kra", "Hen", "Tim",
         "Wil", "Aal", "Hoek", "Ree", "Sto", "Graa", "Mul", "Veen", "Lin", "Oos"},
        {"ker", "ser", "en", "sen", "t", "g", "ma", "stra", "man", "ing", "dijk", "berg", "hof", "veld", "hout",
         "kamp", "broek", "inga", "ens", "ert", "stee", "ter", "ius", "ers", "werf", "hage", "mond", "horst", "rijk",
         "loo", "meer", "zijl", "wold", "ham", "um", "ink", "el", "is", "o", "e"},
        {"", "s", "e", "er", "ink", "a", "en", "huis", "ma", "ing"}, std::max<std::size_t>(50, n / 16));
    // 15, 10 and 4 parts give exactly 600 names, and so does the list for women.
    const QStringList mannen = Combinaties({"Jan", "Pieter", "Hendrik", "Cornelis", "Willem", "Gerrit", "Dirk", "Klaas",
                                            "Johannes", "Jacob", "Arie", "Teunis", "Evert", "Hermanus", "Albert"},
                                           {"", " Jan", " Pieter", " Hendrik", " Willem", " Johannes", " Cornelis",
                                            " Gerardus", " Antonius", " Marinus"},
                                           {"", " Jacobus", " Frederik", " Theodorus"}, 600);
    const QStringList vrouwen = Combinaties({"Maria", "Anna", "Johanna", "Cornelia", "Hendrika", "Geertje", "Aaltje",
                                             "Grietje", "Willemina", "Jannetje", "Elisabeth", "Trijntje", "Neeltje",
                                             "Catharina", "Dirkje"},
                                            {"", " Maria", " Anna", " Johanna", " Cornelia", " Wilhelmina",
                                             " Geertruida", " Petronella", " Adriana", " Jacoba"},
                                            {"", " Elisabeth", " Margaretha", " Christina"}, 600);
    const QStringList voorvoegsels = {QStringLiteral("van"), QStringLiteral("de"), QStringLiteral("van der"),
                                      QStringLiteral("van de"), QStringLiteral("ten"), QStringLiteral("in 't")};
    // 16, 16 and 6 parts could give 1536 names, of which the first 1500 are used.
    const QStringList plaatsen = Combinaties({"Oude", "Nieuw", "Groot", "Klein", "Noord", "Zuid", "Oost", "West", "Hoog",
                                              "Laag", "Sint ", "Ter ", "Den ", "Over", "Neder", "Boven"},
                                             {"dorp", "kerk", "veen", "wijk", "dam", "broek", "horn", "zand", "loo",
                                              "rade", "hem", "beek", "woude", "burg", "sluis", "haven"},
                                             {"", " aan de Rijn", " aan Zee", " (Gld)", " (NB)", " bij Utrecht"}, 1500);

    TxtFile<char16_t>& anStore = *boom->Tekstbestand(stwf::Achternaam);
    TxtFile<char16_t>& vnStore = *boom->Tekstbestand(stwf::Voornaam);
    TxtFile<char16_t>& vvStore = *boom->Tekstbestand(stwf::Tussenvoegsel);
    TxtFile<char16_t>& plStore = *boom->Tekstbestand(stwf::Plaats);
    TxtFile<char16_t>& ntStore = *boom->Tekstbestand(stwf::Notitie);
    const std::vector<std::uint32_t> anId = anStore.ZetTexts(Vector(achternamen), true);
    // Men's and women's names go into one batch, men first. The records later rely on that
    // boundary to pick a name that fits the sex.
    std::vector<QString> voornamen(mannen.begin(), mannen.end());
    voornamen.insert(voornamen.end(), vrouwen.begin(), vrouwen.end());
    const std::vector<std::uint32_t> vnId = vnStore.ZetTexts(voornamen, true);
    const std::vector<std::uint32_t> vvId = vvStore.ZetTexts(Vector(voorvoegsels), true);
    const std::vector<std::uint32_t> plId = plStore.ZetTexts(Vector(plaatsen), true);

    // ---- families: couples with children; who has no partner yet waits in
    // the queue of their sex, and a founder fills in when it is empty.
    std::vector<Persoon> personen;
    personen.reserve(n);
    // People without a partner, by number. New children join at the back and partners are taken
    // from the front, so whoever waits longest marries first.
    std::deque<std::uint32_t> vrijeMannen, vrijeVrouwen;
    std::vector<RELATIE_IDX> relaties;
    // A child takes four entries, two for each parent, and a couple takes two, so this is a rough
    // size and not a limit.
    relaties.reserve(std::size_t(n) * 4);
    std::vector<HUWELIJK> huwelijken;
    std::vector<HUWELIJK_IDX> huwelijkIdx;
    // The marriage year of each relation record, for pressing the years together.
    std::vector<std::uint32_t> trouwJaren;
    // The number is the size after adding, which is the new slot plus one. Subtract one before
    // using it as an index in personen.
    const auto nieuwePersoon = [&](std::uint8_t geslacht, std::uint32_t jaar) {
        personen.push_back(Persoon{geslacht, jaar});
        return std::uint32_t(personen.size()); // the number: slot + 1
    };
    const auto haal = [&](std::deque<std::uint32_t>& rij, std::uint8_t geslacht) {
        // A founder, born from 1650 to 1799, comes in when nobody waits and otherwise about once
        // in twenty times, so that new families keep entering the tree. With an empty queue the
        // draw from 20 is skipped.
        if (rij.empty() || kies(20) == 0) return nieuwePersoon(geslacht, 1650 + kies(150));
        const std::uint32_t p = rij.front();
        rij.pop_front();
        return p;
    };
    // A round may need two new founders, so it starts only while there is room for both. At most
    // one person is then still lacking, who is added after the loop without a family.
    while (personen.size() + 2 <= n) {
        const std::uint32_t man = haal(vrijeMannen, GeslachtMan);
        const std::uint32_t vrouw = haal(vrijeVrouwen, GeslachtVrouw);
        // Counts from 1 and ties the marriage, its index entry and the relations of the couple and
        // their children together. The index field Record is the position, counted from 0, so one
        // lower.
        const std::uint32_t code = std::uint32_t(huwelijken.size()) + 1;
        HUWELIJK h{};
        h.Persoon1 = std::int32_t(man);
        h.Persoon2 = std::int32_t(vrouw);
        h.RelatieCode = std::int32_t(code);
        // Counted from the younger partner, so both are at least 20. Birth years 1700 and 1712
        // give a marriage from 1732 to 1741.
        const std::uint32_t trouwJaar = std::max(personen[man - 1].geboorteJaar, personen[vrouw - 1].geboorteJaar) + 20 + kies(10);
        h.RelatieDatum = objDate::Pack(trouwJaar, 1 + kies(12), 1 + kies(28), 0, false);
        h.RelatiePlaats = plId[kies(std::uint32_t(plId.size()))];
        HUWELIJK_IDX hi;
        hi.Persoon1 = man;
        hi.Persoon2 = vrouw;
        hi.Record = std::uint32_t(huwelijken.size());
        hi.RelatieCode = code;
        huwelijken.push_back(h);
        huwelijkIdx.push_back(hi);
        trouwJaren.push_back(trouwJaar);
        RELATIE_IDX partner(man);
        partner.AnderePersoon = vrouw;
        partner.RelatieCode = code;
        partner.Type = RelatiePartner;
        relaties.push_back(partner);
        // A relation is stored as two entries, this one and the one Spiegel() makes from it. The
        // parent entries below do the same.
        relaties.push_back(partner.Spiegel());
        // Zero to five children, but never more than still fit. The loop condition keeps the size
        // at n or below here, so the unsigned subtraction cannot wrap.
        const std::uint32_t kinderen = std::min<std::uint32_t>(kies(6), n - std::uint32_t(personen.size()));
        for (std::uint32_t k = 0; k < kinderen; ++k) {
            const std::uint8_t geslacht = kies(2) ? GeslachtMan : GeslachtVrouw;
            // Each child gets its own pair of years: after a marriage in 1740 the first is born in
            // 1741 or 1742 and the third in 1745 or 1746. Volgnummer therefore follows the order
            // of birth.
            const std::uint32_t kind = nieuwePersoon(geslacht, trouwJaar + 1 + 2 * k + kies(2));
            // Both parents get a relation with the child under the couple's code.
            for (const std::uint32_t ouder : {man, vrouw}) {
                RELATIE_IDX e(kind);
                e.AnderePersoon = ouder;
                e.RelatieCode = code;
                e.Type = RelatieOuder;
                e.Volgnummer = k + 1;
                relaties.push_back(e);
                relaties.push_back(e.Spiegel());
            }
            (geslacht == GeslachtMan ? vrijeMannen : vrijeVrouwen).push_back(kind);
        }
    }
    while (personen.size() < n) nieuwePersoon(kies(2) ? GeslachtMan : GeslachtVrouw, 1700 + kies(200));

    // ---- the years pressed together and shifted back to end in laatsteJaar
    std::uint32_t maxJaar = 0;
    // The latest year may be a marriage without children, so births and marriages are both
    // searched.
    for (const Persoon& p : personen) maxJaar = std::max(maxJaar, p.geboorteJaar);
    for (const std::uint32_t j : trouwJaren) maxJaar = std::max(maxJaar, j);
    const bool persen = opties.laatsteJaar != 0 && maxJaar > opties.laatsteJaar;
    // Distances to the latest year shrink to three quarters. With 2100 pressed to 2000, 1700 stays
    // 1700 and 1650 becomes 1663. Rounding can make neighbouring years equal, as 2099 also becomes
    // 2000, but never changes their order. No j may exceed maxJaar, or the subtraction would wrap.
    const auto jaar = [&](std::uint32_t j) {
        return persen ? opties.laatsteJaar - (maxJaar - j) * 3 / 4 : j;
    };
    if (persen) {
        // This must come before the person records are made, because they take the birth date from
        // here.
        for (Persoon& p : personen) p.geboorteJaar = jaar(p.geboorteJaar);
        for (std::size_t i = 0; i < huwelijken.size(); ++i) {
            // The marriages are already packed, so the date is taken apart and packed again with
            // the same month and day. The year comes from trouwJaren, which runs parallel to
            // huwelijken.
            const std::uint32_t oud = huwelijken[i].RelatieDatum;
            const objDate datum(oud);
            huwelijken[i].RelatieDatum = objDate::Pack(jaar(trouwJaren[i]), datum.Month(), datum.Day(), 0, false);
        }
    }

    // ---- person, birth and death records; one person in ten has a note
    std::vector<QString> notities;
    // The slots of the people with a note, ascending and in step with notities and so with ntId.
    std::vector<std::uint32_t> metNotitie;
    for (std::uint32_t i = 0; i < n; ++i)
        if (kies(10) == 0) {
            notities.push_back(QStringLiteral("Notitie bij persoon %1: gegevens uit het bevolkingsregister, blad %2.")
                                   .arg(i + 1)
                                   .arg(kies(900) + 1));
            metNotitie.push_back(i);
        }
    const std::vector<std::uint32_t> ntId = ntStore.ZetTexts(notities, true);

    // Source texts, as registers and deeds name them.
    std::vector<std::uint32_t> bronId;
    if (opties.gegevens) {
        std::vector<QString> bronnen;
        const char* registers[] = {"BS Geboorte", "BS Huwelijk", "BS Overlijden", "DTB Dopen", "DTB Trouwen",
                                   "Bevolkingsregister", "Notariele akte", "Lidmatenregister"};
        // At least 64 texts and otherwise one for every 50 people. For i = 9 the text is "BS
        // Huwelijk Laagdorp, inv.nr. 101, akte 334".
        for (std::uint32_t i = 0; i < std::max<std::uint32_t>(64, n / 50); ++i)
            bronnen.push_back(QStringLiteral("%1 %2, inv.nr. %3, akte %4")
                                  .arg(QString::fromLatin1(registers[i % 8]), plaatsen[int(i % plaatsen.size())])
                                  .arg(100 + i / 8)
                                  .arg(1 + (i * 37) % 400));
        bronId = boom->Tekstbestand(stwf::Bron)->ZetTexts(bronnen, true);
    }
    // bronId stays empty when opties.gegevens is off, and a draw from it would then divide by
    // zero. Each use of bron is therefore behind a test of that option.
    const auto bron = [&]() { return bronId[kies(std::uint32_t(bronId.size()))]; };

    std::vector<PERSOON> records;
    records.reserve(n);
    std::vector<GEBOORTE> geboortes;
    std::vector<GEBOORTE_IDX> geboorteIdx;
    std::vector<OVERLIJDEN> overlijdens;
    std::vector<OVERLIJDEN_IDX> overlijdenIdx;
    // The next note to hand out. It moves along with i, which works because metNotitie is
    // ascending.
    std::size_t notitie = 0;
    const std::uint32_t mannenAantal = std::uint32_t(mannen.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const Persoon& p = personen[i];
        PERSOON r(i + 1);
        r.Slot = std::int32_t(i);
        r.Herkomst = 1;
        r.Geslacht = p.geslacht;
        r.Achternaam = std::int32_t(anId[kies(std::uint32_t(anId.size()))]);
        // The first mannenAantal ids are men's names and the rest women's, in the order of the
        // batch above.
        r.Voornamen = p.geslacht == GeslachtMan ? vnId[kies(mannenAantal)]
                                               : vnId[mannenAantal + kies(std::uint32_t(vrouwen.size()))];
        if (kies(5) == 0) r.Tussenvoegsel = vvId[kies(std::uint32_t(vvId.size()))];
        r.GeboorteDatum = objDate::Pack(p.geboorteJaar, 1 + kies(12), 1 + kies(28), 0, false);
        r.GeboortePlaats = plId[kies(std::uint32_t(plId.size()))];
        // People born from 1920 on get no death. The others die 1 to 90 years after the birth year
        // as it stands after the pressing.
        if (p.geboorteJaar < 1920) {
            r.OverlijdensDatum = objDate::Pack(p.geboorteJaar + 1 + kies(90), 1 + kies(12), 1 + kies(28), 0, false);
            r.OverlijdensPlaats = plId[kies(std::uint32_t(plId.size()))];
            OVERLIJDEN o(std::int32_t(i + 1));
            if (opties.gegevens && kies(2) == 0) o.OverlijdensBron = bron();
            // The index entry is made before the record is added, so the size is the position that
            // the record is about to get. The births below work the same way.
            overlijdenIdx.push_back(OVERLIJDEN_IDX{i + 1, std::uint32_t(overlijdens.size())});
            overlijdens.push_back(o);
        }
        if (notitie < metNotitie.size() && metNotitie[notitie] == i) r.Notitie = ntId[notitie++];
        if (kies(2) == 0) {
            GEBOORTE g(std::int32_t(i + 1));
            g.AangifteDatum = r.GeboorteDatum;
            if (opties.gegevens) g.GeboorteBron = bron();
            geboorteIdx.push_back(GEBOORTE_IDX{i + 1, std::uint32_t(geboortes.size())});
            geboortes.push_back(g);
        }
        records.push_back(r);
    }

    if (opties.gegevens)
        for (HUWELIJK& h : huwelijken)
            if (kies(3) != 0) h.RelatieBron = bron();

    // From here on ok carries the result: after a failure the later steps are skipped, but the
    // function still runs on to the single check at the end.
    bool ok = boom->Personen.AppendAll(records.data(), n, true);
    // The tree's person list holds what its file holds, as after an opening.
    if (ok) {
        std::vector<PERSOON_REC> lijst(n);
        for (std::uint32_t i = 0; i < n; ++i) lijst[i].Persoon = records[i];
        // Loading must accept all n people. A lower count is treated as a failure.
        ok = boom->Personenlijst().Laad(std::move(lijst)) == n;
    }
    ok = ok && boom->Geboortes.AppendAll(geboortes.data(), std::uint32_t(geboortes.size()), true);
    ok = ok && boom->Overlijdens.AppendAll(overlijdens.data(), std::uint32_t(overlijdens.size()), true);
    ok = ok && boom->Huwelijken.AppendAll(huwelijken.data(), std::uint32_t(huwelijken.size()), true);
    // Shared by the four indexes, whose entry types differ. The entries come in the order they
    // were made, and one sort at the end puts them right and writes them.
    const auto vulIndex = [](auto& index, const auto& entries) {
        if (!index.Reserve(std::uint32_t(entries.size()))) return false;
        for (const auto& e : entries)
            if (!index.Append(e)) return false;
        return index.SortAndWrite();
    };
    ok = ok && vulIndex(boom->RelatieIdx, relaties);
    ok = ok && vulIndex(boom->GeboorteIdx, geboorteIdx);
    ok = ok && vulIndex(boom->OverlijdenIdx, overlijdenIdx);
    ok = ok && vulIndex(boom->HuwelijkIdx, huwelijkIdx);
    // Facts and pictures come last, as they refer to people by number. They continue with the same
    // generator.
    if (ok && opties.gegevens) ok = VoegGegevensToe(*boom, personen, plId, bron, kies);
    // Counts from the first text pool to the last fact, so the drawing is included as well as the
    // storing.
    if (tijden) tijden->vullenMs = MsSinds(start);
    start = std::chrono::steady_clock::now();
    // Skipped after a failure, so a half-filled tree is not switched back. Its time is measured
    // apart from the filling.
    ok = ok && boom->ZetStatus(true, true);
    if (tijden) tijden->flushMs = MsSinds(start);
    if (!ok) return nullptr;
    return boom;
}
