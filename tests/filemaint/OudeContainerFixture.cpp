/*
 * Builds tree files of the older layout for tests: a fixed-size record, then for each member its
 * name length, name, content length and content. The members are the files of a temporary old tree
 * plus five files taken from a tree of the current layout. One route gathers the members in a map,
 * which can be changed before it is written; the other copies them from disk straight into the
 * target. Both make the old tree first, because its couples are what the relation index of the
 * second tree is built from.
 */
#include "OudeContainerFixture.h"

#include "person/RelatieIdx.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace oude_fixture {

namespace {

// Copies at most ruimte - 1 bytes and writes no terminator itself, so the record must already be
// zero-filled. A text of 300 bytes in a field of 256 keeps its first 255, and the last byte stays
// zero.
void ZetTekst(QByteArray& record, int offset, const QByteArray& tekst, int ruimte)
{
    for (int i = 0; i < std::min<int>(static_cast<int>(tekst.size()), ruimte - 1); ++i)
        record[offset + i] = tekst[i];
}

// A file that cannot be opened gives the same empty answer as an empty file.
QByteArray Lees(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QByteArray OudStamboomRecord(const OudRecord& r)
{
    // The zero fill supplies the unused fields and the text terminators. The last field starts at
    // 1700 and takes 256 bytes, which ends exactly at 1956.
    QByteArray record(1956, '\0');
    Zet32(record, 0, r.magic);
    Zet32(record, 4, r.huidigePersoon);
    Zet32(record, 136, r.maxGraad);
    Zet32(record, 140, r.maxGeneraties);
    ZetTekst(record, 396, r.alias1, 256);
    Zet32(record, 912, r.referentie);
    ZetTekst(record, 924, r.materiaalMap, 256);
    Zet32(record, 1180, r.aantalPersonen);
    ZetTekst(record, 1188, r.alias2, 256);
    ZetTekst(record, 1444, r.alias3, 256);
    ZetTekst(record, 1700, r.alias4, 256);
    return record;
}

QByteArray OudeContainer(const OudRecord& r, const std::map<QByteArray, QByteArray>& leden)
{
    QByteArray bytes = OudStamboomRecord(r);
    // The map hands out the members in byte order of their names, so equal input gives an equal
    // container.
    for (const auto& [naam, inhoud] : leden) {
        Put32(bytes, static_cast<std::uint32_t>(naam.size()));
        bytes += naam;
        Put32(bytes, static_cast<std::uint32_t>(inhoud.size()));
        bytes += inhoud;
    }
    return bytes;
}

std::map<QByteArray, QByteArray> GedeeldeBestanden(const std::vector<OudHuwelijk>& paren)
{
    std::map<QByteArray, QByteArray> uit;
    QTemporaryDir dir;
    const QString container = dir.path() + QStringLiteral("/Hulp.stwf");
    const nsStamboomSettings::TStamboomSettings bewaard = nsStamboomSettings::Settings();
    {
        Stamboom maker(nullptr, true);
        if (!maker.BoomNieuw(container, QString())) return uit;
    }
    {
        Stamboom boom(nullptr, true);
        if (!boom.BoomOpenen(container, false)) return uit;
        for (int g = 0; g < 3; ++g) {
            GROEP groep;
            if (!boom.GroepToevoegen(groep)) return uit;
        }
        if (!boom.GroepIdx.Write(true)) return uit;
        std::vector<RELATIE_IDX> koppels;
        for (const OudHuwelijk& h : paren) {
            RELATIE_IDX e(h.persoon1);
            e.AnderePersoon = h.persoon2;
            e.RelatieCode = h.code;
            e.Type = RelatiePartner;
            koppels.push_back(e);
            koppels.push_back(e.Spiegel());
        }
        if (!koppels.empty() && !boom.RelatieIdx.Vervang({}, koppels)) return uit;
        // Read while the tree is still open, because these are its working files under BasisNaam;
        // the changes are dropped only afterwards.
        for (const char* suffix : {"_gr.qdt", "_gri.qdt", "_kp.qdt", "_mm.qdt", "_mmi.qdt"})
            uit[QByteArray(suffix)] = Lees(boom.BasisNaam() + QLatin1String(suffix));
        boom.WijzigingenVerworpen();
    }
    nsStamboomSettings::Settings() = bewaard;
    return uit;
}

bool OudeLeden(std::uint32_t aantalPersonen, std::uint32_t zaad, std::map<QByteArray, QByteArray>& leden,
               OudeBoomInhoud* inhoud)
{
    leden.clear();
    QTemporaryDir dir;
    OudeBoomInhoud eigen;
    OudeBoomInhoud& in = inhoud ? *inhoud : eigen;
    if (!MaakOudeBoom(dir.path() + QStringLiteral("/Oud"), aantalPersonen, zaad, &in)) return false;
    QDirIterator it(dir.path(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString naam = it.fileName();
        if (!naam.startsWith(QStringLiteral("Oud_"))) return false;
        // Dropping the first three characters leaves the suffix: "Oud_sp.qdt" becomes "_sp.qdt"
        // and is stored as "file_sp.qdt".
        leden[QByteArray("file") + naam.mid(3).toLatin1()] = Lees(it.filePath());
    }
    const std::map<QByteArray, QByteArray> gedeeld = GedeeldeBestanden(in.huwelijken);
    // GedeeldeBestanden reports a failure by returning before its map is filled, so fewer than
    // five members means that it failed.
    if (gedeeld.size() != 5) return false;
    for (const auto& [suffix, bytes] : gedeeld)
        leden[QByteArray("file") + suffix] = bytes;
    return true;
}

bool MaakOudeContainer(const QString& pad, const OudRecord& r, const std::map<QByteArray, QByteArray>& leden)
{
    return SchrijfBestand(pad, OudeContainer(r, leden));
}

bool MaakOudeBoombestand(const QString& pad, const OudRecord& r, std::uint32_t aantalPersonen, std::uint32_t zaad,
                         OudeBoomInhoud* inhoud)
{
    QTemporaryDir dir;
    OudeBoomInhoud eigen;
    OudeBoomInhoud& in = inhoud ? *inhoud : eigen;
    if (!MaakOudeBoom(dir.path() + QStringLiteral("/Oud"), aantalPersonen, zaad, &in)) return false;
    const std::map<QByteArray, QByteArray> gedeeld = GedeeldeBestanden(in.huwelijken);
    if (gedeeld.size() != 5) return false;
    QFile uit(pad);
    if (!uit.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const auto schrijf = [&uit](const QByteArray& bytes) { return uit.write(bytes) == bytes.size(); };
    const auto kop = [&](const QByteArray& naam, qint64 grootte) {
        QByteArray b;
        Put32(b, static_cast<std::uint32_t>(naam.size()));
        b += naam;
        Put32(b, static_cast<std::uint32_t>(grootte));
        return schrijf(b);
    };
    if (!schrijf(OudStamboomRecord(r))) return false;
    QDirIterator it(dir.path(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        // This file hides the outer reference of the same name inside the loop. Its size goes out
        // first, since the entry's length precedes its content.
        QFile in(it.filePath());
        if (!in.open(QIODevice::ReadOnly) || !kop(QByteArray("file") + it.fileName().mid(3).toLatin1(), in.size()))
            return false;
        // Copying in pieces of 1 MiB keeps memory use independent of the size of a member.
        while (!in.atEnd())
            if (!schrijf(in.read(1 << 20))) return false;
    }
    for (const auto& [suffix, bytes] : gedeeld)
        if (!kop(QByteArray("file") + suffix, bytes.size()) || !schrijf(bytes)) return false;
    return true;
}

} // namespace oude_fixture
