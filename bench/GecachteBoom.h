#pragma once
// The container of n generated persons in the benchmarks' cache folder of the
// opening (the system's temporary folder), made when missing, shared by the
// benchmarks that open it. Named by the generator's seed and size; a change of
// the generator that must not reuse old containers changes kGeneratorVersie.

#include "tree/BoomFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>

namespace bench_boom {

inline constexpr int kGeneratorVersie = 1;

// The path of the kept container; empty when it could not be made.
inline QString GecachteBoom(std::uint32_t personen)
{
    const QString map = QDir::tempPath() + QStringLiteral("/stirwen-bench-tree-open");
    QDir().mkpath(map);
    const QString naam = QStringLiteral("Groot%1v%2").arg(personen).arg(kGeneratorVersie);
    const QString container = map + u'/' + naam + QStringLiteral(".stwf");
    if (QFileInfo::exists(container)) return container;
    auto boom = MaakGevuldeBoom(container, personen, 1);
    if (!boom || !boom->BoomBewaren()) {
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(container);
        return {};
    }
    return container;
}

} // namespace bench_boom
