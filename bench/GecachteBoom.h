#pragma once
// Generated trees kept between benchmark runs in a folder of the system's
// temporary folder, made when missing. A container is named by its folder's
// prefix, its size, the generator's version and its kind; a change of the
// generator that must not reuse old containers changes kGeneratorVersie.

#include "tree/BoomFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>

namespace bench_boom {

inline constexpr int kGeneratorVersie = 1;

// The kept container "<map>/<voorvoegsel><personen>v<versie>[g].stwf" of the
// generated tree of that many persons, closed; with gebruiker the tree as users
// keep them (BoomFixtureOpties::Gebruiker: facts, sources, pictures, births up
// to this year). Empty when it could not be made.
inline QString KeptTree(const QString& mapNaam, const QString& voorvoegsel, std::uint32_t personen,
                        bool gebruiker = false)
{
    const QString map = QDir::tempPath() + u'/' + mapNaam;
    QDir().mkpath(map);
    const QString container = map + u'/' + voorvoegsel + QStringLiteral("%1v%2%3.stwf")
                                                            .arg(personen)
                                                            .arg(kGeneratorVersie)
                                                            .arg(gebruiker ? QStringLiteral("g") : QString());
    if (QFileInfo::exists(container)) return container;
    {
        auto boom = MaakGevuldeBoom(container, personen, 1, nullptr,
                                    gebruiker ? BoomFixtureOpties::Gebruiker() : BoomFixtureOpties{});
        if (boom && boom->BoomBewaren()) return container;
    }
    QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(container);
    return {};
}

// The plain tree of the opening's benchmarks (bench_tree_open and those that
// open the same containers).
inline QString GecachteBoom(std::uint32_t personen)
{
    return KeptTree(QStringLiteral("stirwen-bench-tree-open"), QStringLiteral("Groot"), personen);
}

} // namespace bench_boom
