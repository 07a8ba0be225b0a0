// Generation depth of a person and the numbering of the reference person's
// ancestors and descendants. Every walk keeps its own stack or queue, so a
// pedigree of any depth is walked without recursion, and each person is
// expanded once, so a pedigree that collapses (cousins who married) costs no
// more than the persons and links in it.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/Translate.h"
#include "tree/GenummerdePersonen.h"
#include "person/Generaties.h"
#include "person/NummerTabel.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <queue>
#include <unordered_map>

namespace {

constexpr std::int64_t kVaderGrens = -1073741823;
constexpr std::int64_t kDrempel = -1073741822;

QString Kant(std::int32_t diepte, std::int32_t grens, bool links)
{
    QString tekst = QString::number(std::min(diepte, grens - 1));
    if (diepte >= grens) tekst += QLatin1Char('+');
    const qsizetype punten = std::max<qsizetype>(0, 4 - tekst.size());
    const QString vulling(punten, QLatin1Char('.'));
    return links ? tekst + vulling : vulling + tekst;
}

QString Indicator(std::int32_t omhoog, std::int32_t omlaag, std::int32_t grens)
{
    return Kant(omhoog, grens, true) + QLatin1Char('.') + Kant(omlaag, grens, false);
}

// True when the record holds a kinship code or numbering value. Clearing only
// those leaves the records of persons outside the last numbering untouched.
bool HoudtVerwantschap(const PERSOON_REC& r)
{
    const auto gezet = [](const KinPair& c) {
        return c.A != 0 || c.B != 0 || c.Reliability != 0 || c.FullBlood != 0 || c.Width != 0;
    };
    return r.Nummering() != 0 || gezet(r.CodeA()) || gezet(r.CodeB());
}

struct Genummerd
{
    bool bekend = false;
    std::vector<std::uint32_t> personen;
};

std::mutex& GenummerdSlot()
{
    static std::mutex slot;
    return slot;
}

std::unordered_map<const Stamboom*, Genummerd>& GenummerdPerBoom()
{
    static std::unordered_map<const Stamboom*, Genummerd> tabel;
    return tabel;
}

} // namespace

void GenummerdePersonen::Voeg(const Stamboom& boom, std::uint32_t persoon)
{
    std::lock_guard lock(GenummerdSlot());
    Genummerd& g = GenummerdPerBoom()[&boom];
    if (g.bekend) g.personen.push_back(persoon);
}

std::optional<std::vector<std::uint32_t>> GenummerdePersonen::Neem(const Stamboom& boom)
{
    std::lock_guard lock(GenummerdSlot());
    Genummerd& g = GenummerdPerBoom()[&boom];
    std::optional<std::vector<std::uint32_t>> uit;
    if (g.bekend) uit = std::move(g.personen);
    g.personen.clear();
    g.bekend = true;
    return uit;
}

void GenummerdePersonen::Vergeet(const Stamboom& boom)
{
    std::lock_guard lock(GenummerdSlot());
    GenummerdPerBoom().erase(&boom);
}

QString Stamboom::GeneratieIndicator(std::uint32_t persoon, bool onbeperkt) const
{
    return GeneratieIndicatoren({persoon}, onbeperkt).front();
}

std::vector<QString> Stamboom::GeneratieIndicatoren(const std::vector<std::uint32_t>& personen,
                                                    bool onbeperkt) const
{
    const std::int32_t grens = onbeperkt ? 9999 : 4;
    LangstePad omhoog(*this, RelatieOuder), omlaag(*this, RelatieKind);
    std::vector<QString> uit;
    uit.reserve(personen.size());
    const QString geen = Vertaal(QStringLiteral("GR"));
    for (std::uint32_t p : personen) {
        const std::int32_t op = omhoog.Van(p, grens); // reads the person's entries first
        if (!omhoog.HeeftRelatie(p)) {
            uit.push_back(geen);
            continue;
        }
        uit.push_back(Indicator(op, omlaag.Van(p, grens), grens));
    }
    return uit;
}

bool Stamboom::Nummering(const PERSOON_REC& persoon, std::int64_t nummer)
{
    // The numbers given in this walk to persons the list does not hold.
    NummerTabel<std::int64_t> buitenLijst;
    // Gives the person the number unless it holds one at least as close to -1
    // (not below it); true when it was given. One look into the list per
    // person, which gives the number held and sets the new one at once.
    const auto geef = [&](std::uint32_t p, std::int64_t n, bool altijd) {
        bool gegeven = false;
        const bool inLijst = m_personen.Wijzig(p, [&](PERSOON_REC& r) {
            const std::int64_t v = r.Nummering();
            if (!altijd && v != 0 && v >= n) return;
            r.SetReferentie(n);
            gegeven = true;
        });
        if (gegeven) GenummerdePersonen::Voeg(*this, p);
        if (inLijst) return gegeven;
        std::int64_t* b = buitenLijst.Zoek(p);
        if (!altijd && b != nullptr && *b != 0 && *b >= n) return false;
        if (b != nullptr)
            *b = n;
        else
            buitenLijst.Zet(p, n);
        return true;
    };
    std::int64_t start = persoon.Nummering();
    m_personen.Wijzig(persoon.Persoon.Nummer, [&](const PERSOON_REC& r) { start = r.Nummering(); });
    if (start != 0 && start >= nummer) return false;

    // Closest numbers first: a parent's number is never closer to -1 than its
    // child's, so the first number a person is taken out with is its best and
    // each person's parents are read once.
    using Aanbod = std::pair<std::int64_t, std::uint32_t>;
    std::priority_queue<Aanbod> wachtrij;
    wachtrij.push({nummer, persoon.Persoon.Nummer});
    bool eerste = true;
    std::vector<RELATIE_IDX> entries;
    while (!wachtrij.empty()) {
        const auto [n, p] = wachtrij.top();
        wachtrij.pop();
        if (!geef(p, n, eerste)) continue;
        eerste = false;
        const std::int64_t vader = n < kDrempel ? kVaderGrens : 2 * n;
        const std::int64_t moeder = vader - 1;
        Relaties(p, entries);
        for (const RELATIE_IDX& e : entries) {
            if (e.Type != RelatieOuder || e.Subsoort != SubsoortBiologisch) continue;
            wachtrij.push({Geslacht(e.AnderePersoon) != GeslachtVrouw ? vader : moeder, e.AnderePersoon});
        }
    }
    return true;
}

bool Stamboom::NummeringRelaties(const PERSOON_REC& persoon, std::int64_t diepte)
{
    NummerIndex<std::uint8_t, 0> gezien;
    // Numbers a descendant neither numbered yet nor seen in this walk; true
    // when its children are to be walked (a person the list does not hold is
    // walked through). One look into the list per person.
    const auto nummer = [&](std::uint32_t p, std::int64_t d) {
        if (gezien.Zoek(p)) return false;
        bool genummerd = false;
        m_personen.Wijzig(p, [&](PERSOON_REC& r) {
            if (r.Nummering() != 0)
                genummerd = true;
            else
                r.SetReferentie(d);
        });
        if (genummerd) return false;
        GenummerdePersonen::Voeg(*this, p);
        gezien.Zet(p, 1);
        return true;
    };
    const std::uint32_t start = persoon.Persoon.Nummer;
    if (diepte != -1) {
        bool genummerd = false;
        m_personen.Wijzig(start, [&](const PERSOON_REC& r) { genummerd = r.Nummering() != 0; });
        if (genummerd) return false;
        if (m_personen.Wijzig(start, [&](PERSOON_REC& r) { r.SetReferentie(diepte); }))
            GenummerdePersonen::Voeg(*this, start);
    } else {
        diepte = 0;
    }
    gezien.Zet(start, 1);

    // Generation by generation, so that a descendant reached along several
    // lines gets the closest generation.
    std::deque<std::pair<std::uint32_t, std::int64_t>> rij{{start, diepte}};
    std::vector<RELATIE_IDX> entries;
    while (!rij.empty()) {
        const auto [p, d] = rij.front();
        rij.pop_front();
        Relaties(p, entries);
        for (const RELATIE_IDX& e : entries) {
            if (e.Type != RelatieKind || e.Subsoort != SubsoortBiologisch) continue;
            if (!nummer(e.AnderePersoon, d + 1)) continue;
            rij.emplace_back(e.AnderePersoon, d + 1);
        }
    }
    return true;
}

void Stamboom::NummerVanafReferentie(std::uint32_t referentie)
{
    // Only the persons the last numbering reached hold a value; every record
    // is looked at when they are not known (the first numbering of a list).
    const auto wis = [](PERSOON_REC& r) {
        if (HoudtVerwantschap(r)) r.WisReferentie();
    };
    if (const std::optional<std::vector<std::uint32_t>> vorige = GenummerdePersonen::Neem(*this))
        for (const std::uint32_t p : *vorige)
            m_personen.Wijzig(p, wis);
    else
        m_personen.WijzigAlle(wis);
    const PERSOON_REC ref = GeefPersoon(referentie);
    if (ref.Persoon.Nummer == 0) return;
    Nummering(ref, -1);
    NummeringRelaties(ref, -1);
}
