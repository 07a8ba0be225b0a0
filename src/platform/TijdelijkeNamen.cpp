/*
 * Turns the beginnings and tails of the program's temporary names into a table of whole-name
 * patterns and tests a file name against it. Lijst builds the table, Uitdrukkingen compiles it,
 * and Zoek hands back the matching row. Both lists are made on first use and then kept unchanged,
 * so a row pointer from Zoek stays good.
 */
#include "platform/TijdelijkeNamen.h"

#include <QRegularExpression>

namespace TijdelijkeNamen {

namespace {

// Without the escape a dot would match other characters too: ".tmp" has to become "\.tmp".
QString E(const char* letterlijk)
{
    return QRegularExpression::escape(QString::fromLatin1(letterlijk));
}

struct Gecompileerd
{
    const Soort* soort;
    QRegularExpression uitdrukking;
};

const std::vector<Gecompileerd>& Uitdrukkingen()
{
    static const std::vector<Gecompileerd> lijst = [] {
        std::vector<Gecompileerd> uit;
        // By reference, because the address of s is kept: it must be the row inside Lijst, not a
        // loop copy.
        for (const Soort& s : Lijst())
            uit.push_back({&s, QRegularExpression(QRegularExpression::anchoredPattern(s.patroon))});
        return uit;
    }();
    return lijst;
}

} // namespace

const std::vector<Soort>& Lijst()
{
    static const QString willekeurig = QStringLiteral("[0-9A-Za-z]+");
    // Lower case only, so a tail such as "3F" does not match.
    static const QString hex = QStringLiteral("[0-9a-f]+");
    static const std::vector<Soort> lijst{
        {"herschrijving, markering, kopie", E(kBestand) + hex, false},
        {"uitpakken", E(kUitpak) + QStringLiteral(".+\\.") + willekeurig, true},
        {"terugzetten", E(kTerugzet) + QStringLiteral(".+\\.") + willekeurig, true},
        {"conversie", E(kConversie) + QStringLiteral(".+\\.") + willekeurig, true},
        {"nieuwe stamboom", E(kNieuw) + willekeurig, true},
        {"kopie van een stamboom", E(kKopie) + willekeurig, true},
        {"alleen-lezen geopende stamboom", E(kAlleenLezen) + willekeurig, true},
        {"GEDCOM-import", E(kImport) + willekeurig, true},
        {"archief (stamboom, back-up)", QStringLiteral("\\..+") + E(kArchiefStaart) + hex, false},
        {"stamboom bewaren", QStringLiteral(".+") + E(kContainerStaart) + hex, false},
    };
    return lijst;
}

const Soort* Zoek(const QString& naam)
{
    // Every name of ours has one of two beginnings or one of two tails; most
    // names are none of ours and are passed over without a pattern.
    if (!naam.startsWith(u'.') && !naam.contains(QLatin1String(kContainerStaart))) return nullptr;
    // The first match wins, and rows can overlap: ".stirwen-tmp.nieuw.tmp3ab" fits both the
    // new-tree row (a folder) and the archive row (a file), so the order in Lijst decides.
    for (const Gecompileerd& g : Uitdrukkingen())
        if (g.uitdrukking.match(naam).hasMatch()) return g.soort;
    return nullptr;
}

} // namespace TijdelijkeNamen
