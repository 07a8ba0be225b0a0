#pragma once
// The generated tree of the fact and edit benchmarks: the generator of the tree
// tests with three facts per person (an occupation, a religion and an address),
// stored in blocks, linked in one write and listed as opening lists them. Made
// once per size and kept for the benchmarks of that size.

#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

namespace feiten_boom {

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

inline std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// Fact 3(p-1)+1 is the occupation of person p, +2 the religion, +3 the address.
inline bool VoegFeitenToe(Stamboom& boom, std::uint32_t personen)
{
    std::vector<FEIT> feiten;
    std::vector<FEIT_KOPPELING> links;
    feiten.reserve(std::size_t{personen} * 3);
    links.reserve(std::size_t{personen} * 3);
    for (std::uint32_t p = 1; p <= personen; ++p) {
        for (std::int32_t k = 0; k < 3; ++k) {
            FEIT f(static_cast<std::int32_t>(feiten.size() + 1));
            f.Soort = k == 2 ? 0 : k + 1;
            f.BeginDatum = Datum(1 + int(p % 28), 1 + int(p % 12), 1800 + int(p % 200));
            f.EindDatum = k == 0 ? Datum(1, 1, 1900 + int(p % 100)) : 0;
            f.Slot = static_cast<std::int32_t>(feiten.size());
            feiten.push_back(f);
            links.push_back(
                FEIT_KOPPELING{p, LinkSoortPersoon, static_cast<std::uint32_t>(f.Nummer), LinkSoortFeit});
        }
    }
    return boom.Feiten.AppendAll(feiten.data(), static_cast<std::uint32_t>(feiten.size()), true) &&
           boom.FeitKoppelingen.AddAll(links) && boom.FeitKoppelingen.FoldJournal() && boom.VulFeitenlijst();
}

inline Stamboom* Boom(std::uint32_t personen)
{
    static std::map<std::uint32_t, std::unique_ptr<GegenereerdeBoom>> bomen;
    // The trees close while the application still stands: a fold's worker of
    // an index may still be at work, and must be given up before the
    // program's other statics go.
    static const bool sluiten = (qAddPostRoutine([] { bomen.clear(); }), true);
    (void)sluiten;
    auto& b = bomen[personen];
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Feiten.stwf")), personen);
        if (b->boom && !(b->boom->VulPersonenlijst() && VoegFeitenToe(*b->boom, personen))) b->boom.reset();
    }
    return b->boom && b->boom->IsDirect() ? b->boom.get() : nullptr;
}

} // namespace feiten_boom
