/*
 * Turns the search boxes into a record that can be looked up in the sorted material list, and
 * changes the publish bit and the description of a material together with its links. A search runs
 * in two steps: MateriaalZoekRecord fills a record from the boxes, and MateriaalZoekPositie finds
 * where that record sorts. The editing functions work on copies taken from the tree and hand them
 * back through its change calls, so altering a copy has no effect before that call. The links and
 * the record are written by separate calls, each with its own outcome.
 */
#include "media/MateriaalBewerken.h"

#include "base/PathTools.h"
#include "base/Translate.h"
#include "media/MateriaalOrde.h"
#include "store/JoinFile.h"
#include "tree/Stamboom.h"

#include <optional>

namespace Media {

namespace {

QString Tekst(Stamboom& boom, std::uint32_t nummer)
{
    if (nummer == 0) return QString();
    return boom.TekstVan(stwf::MateriaalTekst, nummer);
}

QString Type(const QString& naam)
{
    return FileExtension(FileNamePart(naam)).toLower();
}

// A whole number of digits only; none for any other text.
std::optional<std::int64_t> Getal(const QString& tekst)
{
    const QString t = tekst.trimmed();
    // Ten characters at most, leading zeros included, keeps the value at 9,999,999,999 or below,
    // so the conversion cannot overflow.
    if (t.isEmpty() || t.size() > 10) return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    return t.toLongLong();
}

// The first material in list order that passes; uit gets a copy.
template <class F> bool EersteMateriaal(Stamboom& boom, F&& past, ARCHIVE& uit)
{
    return boom.ZoekMateriaalDat(past, uit);
}

bool LijstRecord(Stamboom& boom, std::uint32_t nummer, ARCHIVE& uit)
{
    const std::optional<ARCHIVE> record = nummer == 0 ? std::nullopt : boom.ZoekMateriaal(nummer);
    if (!record) return false;
    uit = *record;
    return true;
}

} // namespace

MateriaalZoekopdracht MateriaalZoekRecord(Stamboom& boom, const std::vector<ZoekVeld>& velden)
{
    MateriaalZoekopdracht uit;
    ARCHIVE& r = uit.record;
    const bool teksten = boom.HeeftTekstbestand(stwf::MateriaalTekst);
    QString type;
    QString naam;
    const auto cijfers = [&uit] { uit.fout = Vertaal(QStringLiteral("Alleen cijfers zijn toegestaan.")); };
    // The boxes fill one shared record, so a later box that finds something replaces the Pad of an
    // earlier one; a lookup without a match leaves it as it was.
    for (const ZoekVeld& veld : velden) {
        const QString& tekst = veld.tekst;
        switch (veld.kolom) {
        case KolomNummer:
            if (tekst.isEmpty()) break;
            // Getal allows more than the field holds: 2,147,483,648 passes it but gets the same
            // message as letters do.
            if (const auto n = Getal(tekst); n && *n <= INT32_MAX)
                r.Nummer = std::int32_t(*n);
            else
                cijfers();
            break;
        case KolomType: {
            type = tekst;
            if (type.isEmpty()) break;
            ARCHIVE gevonden;
            // naam holds only what a name box earlier in the list gave. With the type box first,
            // it picks by type alone and the name box then picks by both.
            if (EersteMateriaal(boom,
                                [&](const ARCHIVE& a) {
                                    const QString n = Tekst(boom, a.Pad);
                                    return Type(n).startsWith(type) &&
                                           (naam.isEmpty() || FileNamePart(n).startsWith(naam));
                                },
                                gevonden))
                r.Pad = gevonden.Pad;
            break;
        }
        case KolomPad:
            if (teksten && !tekst.isEmpty()) r.Pad = boom.NaasteTekstNummer(stwf::MateriaalTekst, tekst);
            break;
        case KolomNaam: {
            naam = tekst;
            if (naam.isEmpty()) break;
            ARCHIVE gevonden;
            if (EersteMateriaal(boom,
                                [&](const ARCHIVE& a) {
                                    const QString n = Tekst(boom, a.Pad);
                                    return FileNamePart(n).startsWith(naam) &&
                                           (type.isEmpty() || Type(n).startsWith(type));
                                },
                                gevonden))
                r.Pad = gevonden.Pad;
            break;
        }
        case KolomOmschrijving:
            if (teksten && !tekst.isEmpty()) r.Titel = boom.NaasteTekstNummer(stwf::MateriaalTekst, tekst);
            break;
        case KolomPubliek:
            // Any other text, an empty one included, clears the bit.
            r.ZetPubliceren(tekst.toLower() == u"v");
            break;
        case KolomBestaand: {
            const QString t = tekst.toLower();
            // Anything but these two signs puts no condition on the record, so half-typed or empty
            // text is ignored.
            if (t != u"v" && t != u"-") break;
            const bool bestaat = t == u"v";
            ARCHIVE gevonden;
            if (EersteMateriaal(boom, [&](const ARCHIVE& a) { return MateriaalBestaat(boom, a) == bestaat; },
                                gevonden))
                r.Pad = gevonden.Pad;
            break;
        }
        case KolomKoppelingen: {
            if (tekst.isEmpty()) break;
            const auto n = Getal(tekst);
            if (!n) {
                cijfers();
                break;
            }
            ARCHIVE gevonden;
            if (EersteMateriaal(boom, [&](const ARCHIVE& a) { return MateriaalKoppelingen(boom, a) == *n; },
                                gevonden)) {
                // Here the number is taken along with the path, so the record matches the found
                // material on both.
                r.Nummer = gevonden.Nummer;
                r.Pad = gevonden.Pad;
            }
            break;
        }
        default:
            break;
        }
    }
    return uit;
}

std::int32_t MateriaalZoekPositie(Stamboom& boom, const ARCHIVE& zoek)
{
    return boom.MateriaalZoekPlaats(zoek, [&boom](const ARCHIVE& a, const ARCHIVE& b) { return ArchiveLess(boom, a, b); });
}

std::uint32_t AantalMetZelfdeWaarde(Stamboom& boom, std::int32_t positie, std::int32_t kolom)
{
    // MateriaalZoekPositie answers -1 for an empty list; the casts below would turn that into a
    // huge position.
    if (positie < 0) return 0;
    const bool tekst = kolom == KolomType || kolom == KolomPad || kolom == KolomNaam || kolom == KolomOmschrijving;
    if (!tekst && kolom != KolomPubliek) return 0;
    // Each record is copied under the list's lock and its value read outside it.
    const auto lees = [&boom](std::uint32_t i, ARCHIVE& uit) {
        const std::optional<ARCHIVE> record = boom.MateriaalOpPositie(i);
        if (!record) return false;
        uit = *record;
        return true;
    };
    ARCHIVE eerste;
    if (!lees(std::uint32_t(positie), eerste)) return 0;
    const QString waarde = tekst ? MateriaalKolomWaarde(boom, eerste, kolom) : QString();
    // Counts the start position itself. With types .jpg, .jpg, .png from position 4, aantal goes
    // to 2 and the loop stops at position 6.
    std::uint32_t aantal = 1;
    ARCHIVE volgende;
    while (lees(std::uint32_t(positie) + aantal, volgende)) {
        // Equal text numbers settle equality without reading texts. Different numbers do not
        // settle the opposite, since two paths can both end in .jpg, so the values are then
        // compared.
        bool zelfde = false;
        if (!tekst)
            zelfde = volgende.Publiceren() == eerste.Publiceren();
        else if (volgende.Pad == eerste.Pad && volgende.Titel == eerste.Titel)
            zelfde = true; // the texts every text column reads from
        else
            zelfde = MateriaalKolomWaarde(boom, volgende, kolom) == waarde;
        if (!zelfde) break;
        ++aantal;
    }
    return aantal;
}

std::vector<std::pair<std::uint32_t, ARCHIVE_KOPPELING>> MateriaalKoppelingenVan(Stamboom& boom,
                                                                                  std::uint32_t materiaal)
{
    std::vector<std::pair<std::uint32_t, ARCHIVE_KOPPELING>> uit;
    if (materiaal == 0) return uit;
    const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(materiaal);
    uit.reserve(links.size());
    // Only links to persons pass; the two editing functions below take the unfiltered list.
    for (const ARCHIVE_KOPPELING& link : links)
        if (link.Soort2 == LinkSoortPersoon) uit.emplace_back(link.Nummer2, link);
    return uit;
}

bool PubliceerVoorAlleKoppelingen(Stamboom& boom, std::uint32_t materiaal, bool publiceren)
{
    ARCHIVE record;
    if (!LijstRecord(boom, materiaal, record)) return false;
    const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(materiaal);
    std::vector<ARCHIVE_KOPPELING> anders;
    for (const ARCHIVE_KOPPELING& link : links) {
        // Links that already agree are left out. Turning the bit off in flags 5 gives 4, since the
        // other bits are kept.
        if (((link.Vlaggen & 1u) != 0) == publiceren) continue;
        ARCHIVE_KOPPELING nieuw(link);
        nieuw.Vlaggen = static_cast<std::uint8_t>(publiceren ? (nieuw.Vlaggen | 1u) : (nieuw.Vlaggen & ~1u));
        anders.push_back(nieuw);
    }
    try {
        if (!anders.empty() && !boom.MateriaalKoppelingenWijzigen(anders)) return false;
    } catch (const std::exception&) {
        return false;
    }
    // The links are written by now, so a false from the record's change leaves them changed;
    // calling again skips them and tries the record.
    if (record.Publiceren() == publiceren) return true;
    record.ZetPubliceren(publiceren);
    return boom.MateriaalWijzigen(record) == 2;
}

int ZetMateriaalOmschrijving(Stamboom& boom, std::uint32_t materiaal, const QString& tekst)
{
    ARCHIVE record;
    if (!LijstRecord(boom, materiaal, record)) return 0;
    // An empty description keeps number 0 and never reaches the text store.
    std::uint32_t nummer = 0;
    if (!tekst.isEmpty()) {
        // The store keeps one number per text; the old number stays, since
        // other records may share it. 0: refused, or the tree has no store.
        nummer = boom.TekstToevoegen(stwf::MateriaalTekst, tekst);
        if (nummer == 0) return 1;
    }
    record.Titel = nummer;
    const int uitkomst = boom.MateriaalWijzigen(record);
    if (uitkomst != 2) return uitkomst;
    const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(materiaal);
    if (links.size() == 1 && links.front().Omschrijving != nummer) {
        ARCHIVE_KOPPELING link(links.front());
        link.Omschrijving = nummer;
        try {
            // The answer tells about the record alone, which is written by this point, so a link
            // that cannot be changed does not alter it.
            static_cast<void>(boom.MateriaalKoppelingenWijzigen({link}));
        } catch (const std::exception&) {
        }
    }
    return uitkomst;
}

} // namespace Media
