// Generation depth of a person and the numbering of the reference person's
// ancestors and descendants. Every walk keeps its own stack or queue, so a
// pedigree of any depth is walked without recursion, and each person is
// expanded once, so a pedigree that collapses (cousins who married) costs no
// more than the persons and links in it.

#include "tree/Stamboom.h"

#include "base/Translate.h"
#include "person/Generaties.h"
#include "person/NummerTabel.h"

#include <algorithm>
#include <deque>
#include <queue>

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

} // namespace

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
    // The number held now: the list's, else one given in this walk to a person
    // the list does not hold.
    NummerTabel<std::int64_t> buitenLijst;
    const auto huidig = [&](std::uint32_t p) {
        std::int64_t v = 0;
        if (!m_personen.Wijzig(p, [&](const PERSOON_REC& r) { v = r.Nummering(); })) {
            if (const std::int64_t* b = buitenLijst.Zoek(p)) v = *b;
        }
        return v;
    };
    const auto zet = [&](std::uint32_t p, std::int64_t n) {
        if (!m_personen.Wijzig(p, [&](PERSOON_REC& r) { r.SetReferentie(n); })) {
            if (std::int64_t* b = buitenLijst.Zoek(p))
                *b = n;
            else
                buitenLijst.Zet(p, n);
        }
    };
    const std::int64_t start =
        m_personen.Find(persoon.Persoon.Nummer) ? huidig(persoon.Persoon.Nummer) : persoon.Nummering();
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
        if (!eerste) {
            const std::int64_t v = huidig(p);
            if (v != 0 && v >= n) continue;
        }
        eerste = false;
        zet(p, n);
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
    const auto genummerd = [&](std::uint32_t p) {
        if (gezien.Zoek(p)) return true;
        std::int64_t v = 0;
        m_personen.Wijzig(p, [&](const PERSOON_REC& r) { v = r.Nummering(); });
        return v != 0;
    };
    const std::uint32_t start = persoon.Persoon.Nummer;
    if (diepte != -1 && genummerd(start)) return false;
    if (diepte == -1)
        diepte = 0;
    else
        m_personen.Wijzig(start, [&](PERSOON_REC& r) { r.SetReferentie(diepte); });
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
            if (genummerd(e.AnderePersoon)) continue;
            gezien.Zet(e.AnderePersoon, 1);
            m_personen.Wijzig(e.AnderePersoon, [&](PERSOON_REC& r) { r.SetReferentie(d + 1); });
            rij.emplace_back(e.AnderePersoon, d + 1);
        }
    }
    return true;
}

void Stamboom::NummerVanafReferentie(std::uint32_t referentie)
{
    m_personen.WijzigAlle([](PERSOON_REC& r) {
        if (HoudtVerwantschap(r)) r.WisReferentie();
    });
    const PERSOON_REC ref = GeefPersoon(referentie);
    if (ref.Persoon.Nummer == 0) return;
    Nummering(ref, -1);
    NummeringRelaties(ref, -1);
}
