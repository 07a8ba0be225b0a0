#pragma once
// The kinship benchmarks' tree: a million persons in pedigrees of 25
// generations of cousin marriages (every ancestor with both parents), each
// with two probands at the bottom who are double first cousins. Made once per
// process; a benchmark whose tree could not be made is skipped.

#include "reports/StamboomGeneratorFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

inline VerwantenBoom* GedeeldeVerwantenBoom(benchmark::State& state)
{
    struct Gedeeld
    {
        QTemporaryDir map;
        VerwantenBoom boom = MaakVerwantenBoom(map.filePath(QStringLiteral("Verwanten.stwf")), 1'000'000, 25);
    };
    static Gedeeld gedeeld;
    if (!gedeeld.boom.boom || gedeeld.boom.probanden.size() < 2) {
        state.SkipWithError("the tree could not be generated");
        return nullptr;
    }
    state.counters["personen"] = double(gedeeld.boom.boom->Personenlijst().Count());
    return &gedeeld.boom;
}
