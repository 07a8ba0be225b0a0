/*
 * Ties files on disk to a person's material in the tree, keeping stored paths, order numbers and
 * publish flags in step. A chosen path is first reduced to a path below the material folder, or
 * the file is copied there; that stored path leads to a record, and a new record takes the text
 * number of its path as its own number. The commands take the list as loaded earlier and an index
 * in it, write through Stamboom, and give back the index to select after a reload.
 * BestandenKoppelen, Ontkoppelen and Verplaats share Hernummeren for the order numbers.
 */
#include "media/MateriaalKoppelen.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "store/JoinFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomReparatie.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace Media {

namespace {

constexpr std::int32_t kPersoon = 1;
constexpr int kMaxOpgeslagen = 1000;

void Fout(const KoppelHulp& hulp, const QString& melding)
{
    StwLog::Log(melding);
    if (hulp.fout) hulp.fout(melding);
}

QString Slashes(QString pad)
{
    pad.replace(u'\\', u'/');
    return pad;
}

// The record of the material from the tree's list, or none.
bool LijstRecord(Stamboom& boom, std::uint32_t nummer, ARCHIVE& uit)
{
    const std::optional<ARCHIVE> record = boom.ZoekMateriaal(nummer);
    if (!record) return false;
    uit = *record;
    return true;
}

// The record's flag from the links that remain: set only while every one is
// public (none: unchanged).
void RecordVlagBijwerken(Stamboom& boom, std::uint32_t materiaal)
{
    ARCHIVE record;
    if (!LijstRecord(boom, materiaal, record)) return;
    // Read after the caller's removal, so the link that went no longer counts: flags 1, 1, 0 with
    // the 0 removed leave 1, 1, and the record turns public.
    const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(materiaal);
    if (links.empty()) return;
    const bool allemaal =
        std::all_of(links.begin(), links.end(), [](const ARCHIVE_KOPPELING& l) { return (l.Vlaggen & 1u) != 0; });
    if (record.Publiceren() == allemaal) return;
    record.ZetPubliceren(allemaal);
    boom.MateriaalWijzigen(record);
}

} // namespace

std::int32_t SoortVanBestand(const QString& pad)
{
    const QString ext = QFileInfo(pad).suffix().toLower();
    if (ext == QLatin1String("avi") || ext == QLatin1String("mpe")) return MediaFilm;
    if (ext == QLatin1String("wav")) return MediaGeluid;
    for (const char* foto : {"bmp", "gif", "jpg", "jpeg", "png", "tif"})
        if (ext == QLatin1String(foto)) return MediaAfbeelding;
    return 1;
}

QString PadInMateriaalmap(const QString& map, const QString& bestand)
{
    if (map.trimmed().isEmpty() || bestand.isEmpty()) return {};
    QString wortel = RealPath(Slashes(map));
    if (wortel.isEmpty()) return {};
    // Both paths are resolved before they are compared, and the closing slash makes mid() drop the
    // separator too: with "/data/Foto/" and "/data/Foto/1950/oma.jpg" the rest is "1950/oma.jpg",
    // stored as "1950\oma.jpg".
    if (!wortel.endsWith(u'/')) wortel += u'/';
    const QString echt = RealPath(Slashes(bestand));
    if (echt.isEmpty() || !IsInsideFolder(echt, wortel)) return {};
    QString onder = echt.mid(wortel.size());
    onder.replace(u'/', u'\\');
    return onder;
}

QString VolledigeNaam(const QString& map, const QString& opgeslagen)
{
    if (opgeslagen.size() > kMaxOpgeslagen) return {};
    for (const QChar c : opgeslagen)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    return StoredPathInside(Slashes(map), opgeslagen);
}

QString TeOpenen(const QString& map, const QString& volledig)
{
    return TeOpenenIn(QStringList{map}, volledig);
}

QString TeOpenenIn(const QStringList& mappen, const QString& volledig, QString* reden)
{
    const auto weiger = [reden](const char* waarom) {
        if (reden) *reden = QString::fromUtf8(waarom);
        return QString();
    };
    QStringList echteMappen;
    for (const QString& map : mappen)
        if (!map.trimmed().isEmpty()) echteMappen.append(Slashes(map));
    if (echteMappen.isEmpty()) return weiger("de stamboom heeft geen mappen");
    if (volledig.isEmpty()) return weiger("geen bestand");
    const QString echt = RealPath(Slashes(volledig));
    if (echt.isEmpty() || std::none_of(echteMappen.begin(), echteMappen.end(),
                                       [&](const QString& map) { return IsInsideFolder(echt, map); }))
        return weiger("buiten de mappen van de stamboom");
    if (!QFileInfo(echt).isFile()) return weiger("geen bestand");
    // Both names are tested because resolving hides a link: for a link to a plain photo inside the
    // folder echt is an ordinary file, and only volledig still shows the link.
    if (IsProgramOrLink(echt) || IsProgramOrLink(volledig)) return weiger("een programma of koppeling");
    return echt;
}

QString WeergaveNaam(const QString& map, const QString& opgeslagen)
{
    QString naam = map;
    if (!naam.endsWith(u'/') && !naam.endsWith(u'\\')) naam += u'/';
    if (opgeslagen.startsWith(u'\\') || opgeslagen.startsWith(u'/')) return naam + opgeslagen.mid(1);
    return naam + opgeslagen;
}

std::uint32_t BestandKoppelen(Stamboom& boom, std::uint32_t persoon, const QString& map, const QString& bestand,
                              int modus, std::int32_t volgorde, const KoppelHulp& hulp)
{
    // Works in three stages: settle the stored path (copying when needed), find or make the
    // record, then add the link. Refusals that need no copy come first, since a copied file is not
    // removed again when a later stage returns 0.
    const QFileInfo info(bestand);
    if (info.suffix().toLower() == QLatin1String("gif") && IsAnimatedGif(bestand)) {
        Fout(hulp, Vertaal(QStringLiteral("Stirwen ondersteunt geen animatie in een gif-bestand.")));
        return 0;
    }
    QString opgeslagen = PadInMateriaalmap(map, bestand);
    if (nsStirwen::TestMode) {
        StwLog::Log(QStringLiteral("Bestand koppelen"));
        StwLog::Log(QStringLiteral("Padnaam bestand  : ") + bestand);
        StwLog::Log(QStringLiteral("Padnaam materiaal: ") + map);
        StwLog::Log(QStringLiteral("Overeenkomst op  : ") + QString::number(opgeslagen.isEmpty() ? 0 : 1));
    }
    if (!boom.HeeftTekstbestand(stwf::MateriaalTekst)) return 0;
    // A file the person shows already is refused before anything is copied.
    const QString naam = opgeslagen.isEmpty() ? info.fileName() : opgeslagen;
    // The text number of a path serves as material number here, because a new record below is
    // numbered by its path text; 0 means the tree does not know the path yet.
    if (const std::uint32_t al = boom.TekstNummer(stwf::MateriaalTekst, naam);
        al != 0 && boom.PersoonMateriaalGekoppeld(persoon, al)) {
        Fout(hulp, Vertaal(QStringLiteral("Bestand ")) + naam +
                       Vertaal(QStringLiteral(" is al aan deze persoon gekoppeld.")));
        return 0;
    }
    if (opgeslagen.isEmpty()) {
        // From outside: a copy into the folder under the file's own name.
        QString wortel = Slashes(map);
        if (!wortel.endsWith(u'/')) wortel += u'/';
        const QString doel = wortel + info.fileName();
        const QFileInfo doelInfo(doel);
        if (doelInfo.isSymLink() || doelInfo.isDir()) {
            Fout(hulp, Vertaal(QStringLiteral("Bestand ")) + doel +
                           Vertaal(QStringLiteral(" kan niet overschreven worden.")));
            return 0;
        }
        // Never a copy of a file onto itself: the same real file is linked in place.
        const bool zelfde = doelInfo.exists() && RealPath(doel) == RealPath(Slashes(bestand));
        // A file that already is the target skips the question, the copy and also the delete: with
        // kVerplaats, deleting the source would remove the only file.
        if (!zelfde) {
            if (doelInfo.exists() && (!hulp.overschrijven || !hulp.overschrijven(doel))) return 0;
            if (!CopyFileTo(bestand, doel, false)) {
                Fout(hulp, Vertaal(QStringLiteral("Bestand ")) + bestand +
                               Vertaal(QStringLiteral(" kan niet gekopieerd worden naar ")) + doel);
                return 0;
            }
            if (modus == kVerplaats) DeleteFileLogged(bestand);
        }
        opgeslagen = info.fileName();
    }

    ARCHIVE record;
    const std::uint32_t bekend = boom.TekstNummer(stwf::MateriaalTekst, opgeslagen);
    // A path text can exist without a material record, so both are checked; a known record is
    // taken as it is, with its own title, kind and flag.
    if (bekend == 0 || !LijstRecord(boom, bekend, record)) {
        const std::uint32_t pad = boom.TekstToevoegen(stwf::MateriaalTekst, opgeslagen);
        if (pad == 0) return 0;
        record = ARCHIVE(static_cast<std::int32_t>(pad));
        record.Pad = pad;
        record.ZetPubliceren(true);
        record.Mediasoort = SoortVanBestand(opgeslagen);
        // Backslashes become slashes so that QFileInfo sees the folders on every platform;
        // completeBaseName cuts at the last dot only: "1950\oma.tuin.jpg" gives "oma.tuin".
        QString titel = opgeslagen;
        titel.replace(u'\\', u'/');
        record.Titel = boom.TekstToevoegen(stwf::MateriaalTekst, QFileInfo(titel).completeBaseName());
    }
    const auto nummer = static_cast<std::uint32_t>(record.Nummer);
    if (boom.PersoonMateriaalGekoppeld(persoon, nummer)) {
        Fout(hulp, Vertaal(QStringLiteral("Bestand ")) + opgeslagen +
                       Vertaal(QStringLiteral(" is al aan deze persoon gekoppeld.")));
        return 0;
    }
    ARCHIVE_KOPPELING link;
    link.Volgorde = volgorde;
    link.Omschrijving = record.Titel;
    link.Vlaggen = record.Publiceren() ? 1 : 0;
    if (!boom.MateriaalToevoegen(persoon, kPersoon, record, link)) return 0;
    return nummer;
}

KoppelUitkomst BestandenKoppelen(Stamboom& boom, std::uint32_t persoon, const QString& map,
                                 const QStringList& bestanden, int modus, const std::vector<ARCHIVE>& lijst,
                                 std::int32_t huidig, const KoppelHulp& hulp)
{
    KoppelUitkomst uit;
    const std::int32_t aantal = static_cast<std::int32_t>(lijst.size());
    if (aantal == 0) huidig = -1;
    // The order number grows only with files that were linked, so a refused file leaves no gap.
    // With huidig 1 and three files of which the second is refused, the others get 2 and 3.
    for (const QString& bestand : bestanden)
        if (BestandKoppelen(boom, persoon, map, bestand, modus, huidig + 1 + uit.gekoppeld, hulp) != 0)
            ++uit.gekoppeld;
    if (uit.gekoppeld > 0) {
        std::vector<std::pair<std::uint32_t, std::int32_t>> later;
        // Later items are numbered by list position, not by their stored Volgorde. In a list of
        // five with huidig 1 and two files linked, positions 2, 3, 4 become 4, 5, 6, right behind
        // the new 2 and 3.
        for (std::int32_t i = huidig + 1; i < aantal; ++i)
            later.emplace_back(static_cast<std::uint32_t>(lijst[std::size_t(i)].Nummer), i + uit.gekoppeld);
        if (!later.empty()) uit.hernummerd = Hernummeren(boom, persoon, later);
    }
    uit.nieuweIndex = uit.gekoppeld > 0 ? huidig + 1 : std::max(huidig, 0);
    return uit;
}

bool Hernummeren(Stamboom& boom, std::uint32_t persoon,
                 const std::vector<std::pair<std::uint32_t, std::int32_t>>& volgorde)
{
    std::vector<ARCHIVE_KOPPELING> links;
    links.reserve(volgorde.size());
    // All links are collected before the single write, so one that is missing ends the call while
    // the tree is still unchanged.
    for (const auto& [materiaal, nummer] : volgorde) {
        ARCHIVE_KOPPELING link;
        if (!boom.ZoekPersoonMateriaalKoppeling(persoon, materiaal, link)) {
            StwLog::Log(boom.BestandAlias(stwf::MateriaalKoppeling) + QStringLiteral(" record niet gevonden"));
            return false;
        }
        link.Volgorde = nummer;
        links.push_back(link);
    }
    // An exception and a plain refusal end the same way, in the log line below and false; a
    // std::exception does not reach the commands.
    try {
        if (boom.MateriaalKoppelingenWijzigen(links)) return true;
    } catch (const std::exception&) {
    }
    StwLog::Log(boom.BestandAlias(stwf::MateriaalKoppeling) +
                QStringLiteral(": volgorde van het materiaal niet geschreven"));
    return false;
}

OntkoppelUitkomst Ontkoppelen(Stamboom& boom, std::uint32_t persoon, const std::vector<ARCHIVE>& lijst,
                              std::int32_t huidig)
{
    OntkoppelUitkomst uit;
    if (huidig < 0 || std::size_t(huidig) >= lijst.size()) return uit;
    const bool hadFoto = boom.TelMateriaalMetVlag(persoon, kPersoon) > 0;
    const auto materiaal = static_cast<std::uint32_t>(lijst[std::size_t(huidig)].Nummer);
    if (!boom.MateriaalKoppelingVerwijderen(persoon, kPersoon, materiaal)) return uit;
    uit.gelukt = true;
    // The count is asked by material alone, so a link of another owner keeps the record; its flag
    // is then worked out again from the links left.
    if (boom.AantalMateriaalKoppelingen(materiaal) != 0) {
        RecordVlagBijwerken(boom, materiaal);
    } else {
        uit.recordWeg = StamboomReparatie::MateriaalVerwijderen(boom, materiaal);
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> later;
    for (std::size_t i = std::size_t(huidig) + 1; i < lijst.size(); ++i)
        later.emplace_back(static_cast<std::uint32_t>(lijst[i].Nummer), lijst[i].Volgorde - 1);
    if (!later.empty()) uit.hernummerd = Hernummeren(boom, persoon, later);
    const auto over = static_cast<std::int32_t>(lijst.size()) - 1;
    // The index stays for the item that moved up, or steps back from a removed last one: of four
    // items, removing index 1 gives 1, removing index 3 gives 2; removing a sole item gives 0.
    uit.nieuweIndex = huidig < over ? huidig : std::max(over - 1, 0);
    if (hadFoto && boom.TelMateriaalMetVlag(persoon, kPersoon) == 0) {
        uit.zoeken = true;
        if (const auto markeer = HuidigeStamboomDiensten().MarkeerVoorZoeken) markeer(boom, persoon, 3, false);
    }
    return uit;
}

Herordening Herorden(const std::vector<std::int32_t>& volgorde, std::int32_t huidig, Verplaatsing zet)
{
    // Works on numbers alone, without the tree. Each early return leaves iets false with the old
    // numbers, which Verplaats takes as nothing to write.
    Herordening uit;
    const auto n = static_cast<std::int32_t>(volgorde.size());
    uit.volgorde = volgorde;
    uit.herschrijven.assign(volgorde.size(), false);
    uit.nieuweIndex = huidig;
    if (huidig < 0 || huidig >= n) return uit;
    const std::int32_t k = volgorde[std::size_t(huidig)];
    const auto h = std::size_t(huidig);
    switch (zet) {
    case Verplaatsing::Vooraan: {
        if (k == 0) return uit;
        // The moved item takes 0 and the rest count up from 1 in list order: {0, 1, 2, 3} with
        // huidig 2 becomes {1, 2, 0, 3}. All links are rewritten, which also closes gaps in the
        // old numbers.
        std::int32_t volgende = 1;
        for (std::size_t i = 0; i < volgorde.size(); ++i)
            uit.volgorde[i] = i == h ? 0 : volgende++;
        uit.herschrijven.assign(volgorde.size(), true);
        uit.nieuweIndex = 0;
        break;
    }
    case Verplaatsing::NaarVoren:
        if (huidig == 0 || k == 0) return uit;
        // Only two links change: the neighbour takes k and the item k - 1, both derived from k and
        // not from the neighbour's old number. {0, 1, 2} with huidig 2 becomes {0, 2, 1}.
        uit.volgorde[h - 1] = k;
        uit.volgorde[h] = k - 1;
        uit.herschrijven[h - 1] = uit.herschrijven[h] = true;
        uit.nieuweIndex = huidig - 1;
        break;
    case Verplaatsing::NaarAchteren:
        if (huidig == n - 1 || k == n - 1) return uit;
        uit.volgorde[h + 1] = k;
        uit.volgorde[h] = k + 1;
        uit.herschrijven[h + 1] = uit.herschrijven[h] = true;
        uit.nieuweIndex = huidig + 1;
        break;
    case Verplaatsing::Achteraan:
        if (k == n - 1) return uit;
        // Items with a higher number go down by one and the moved item takes the last number: {0,
        // 1, 2, 3} with huidig 1 becomes {0, 3, 1, 2}.
        for (std::size_t i = 0; i < volgorde.size(); ++i) {
            if (volgorde[i] > k) uit.volgorde[i] = volgorde[i] - 1;
            else if (volgorde[i] == k) uit.volgorde[i] = n - 1;
        }
        uit.herschrijven.assign(volgorde.size(), true);
        uit.nieuweIndex = n - 1;
        break;
    }
    uit.iets = true;
    return uit;
}

bool Verplaats(Stamboom& boom, std::uint32_t persoon, const std::vector<ARCHIVE>& lijst, std::int32_t huidig,
               Verplaatsing zet, std::int32_t& nieuweIndex)
{
    std::vector<std::int32_t> volgorde;
    volgorde.reserve(lijst.size());
    for (const ARCHIVE& item : lijst) volgorde.push_back(item.Volgorde);
    const Herordening orde = Herorden(volgorde, huidig, zet);
    if (!orde.iets) return false;
    std::vector<std::pair<std::uint32_t, std::int32_t>> links;
    for (std::size_t i = 0; i < lijst.size(); ++i)
        if (orde.herschrijven[i]) links.emplace_back(static_cast<std::uint32_t>(lijst[i].Nummer), orde.volgorde[i]);
    if (!Hernummeren(boom, persoon, links)) return false;
    nieuweIndex = orde.nieuweIndex;
    return true;
}

bool PubliceerMateriaal(Stamboom& boom, std::uint32_t persoon, std::uint32_t materiaal, bool publiceren)
{
    ARCHIVE_KOPPELING link;
    if (!boom.ZoekMateriaalKoppeling(materiaal, persoon, link)) return false;
    // The link is written only when its flag differs; the record below is compared in either case,
    // so a record flag out of step with its links is brought in line too.
    if (((link.Vlaggen & 1u) != 0) != publiceren) {
        // This link was looked up with the material first, while Hernummeren looks up with the
        // person first and writes without this step; here the key is turned round before the
        // write.
        JoinFile<ARCHIVE_KOPPELING>::KeerSleutelOm(link);
        link.Vlaggen = static_cast<std::uint8_t>(publiceren ? (link.Vlaggen | 1u) : (link.Vlaggen & ~1u));
        try {
            if (!boom.MateriaalKoppelingWijzigen(link)) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    ARCHIVE record;
    if (!LijstRecord(boom, materiaal, record)) return false;
    bool vlag = false;
    // Turning off needs no reading: this link is no longer public, so not every link is. Turning
    // on reads the links after the write, with the new flag included.
    if (publiceren) {
        const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(materiaal);
        vlag = std::all_of(links.begin(), links.end(),
                           [](const ARCHIVE_KOPPELING& l) { return (l.Vlaggen & 1u) != 0; });
    }
    if (record.Publiceren() == vlag) return true;
    record.ZetPubliceren(vlag);
    return boom.MateriaalWijzigen(record) == 2;
}

std::vector<std::uint32_t> GekoppeldePersonen(Stamboom& boom, std::uint32_t materiaal, std::uint32_t persoon)
{
    std::vector<std::uint32_t> uit;
    if (materiaal == 0) return uit;
    const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(materiaal);
    uit.reserve(links.size());
    // Links whose other end is not a person are skipped, and so is the person asked about.
    for (const ARCHIVE_KOPPELING& link : links)
        if (link.Soort2 == kPersoon && link.Nummer2 != persoon) uit.push_back(link.Nummer2);
    return uit;
}

} // namespace Media
