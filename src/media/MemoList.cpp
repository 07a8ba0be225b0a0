/*
 * Turns a person's material records into media objects that the list owns. The public fill methods
 * differ only in the filter and object form they pass to Vullen, which selects records, has
 * VolledigPad check and build each path, and appends the result. Filling does not clear the list
 * first, so successive fills add up until Wis.
 */
#include "media/MemoList.h"

#include "base/DeveloperLog.h"
#include "base/PathTools.h"
#include "store/JoinFile.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

MemoList::~MemoList() { Wis(); }

void MemoList::Toevoegen(Memo* memo)
{
    // Ownership is taken before the vector grows, so the object is freed if push_back throws.
    std::unique_ptr<Memo> eigen(memo);
    m_items.push_back(std::move(eigen));
}

void MemoList::Wis() { m_items.clear(); }

QString MemoList::VolledigPad(const QString& materiaalmap, const QString& naam)
{
    // The check serves only as a test; the result is built from the stored texts, not from the
    // resolved path.
    if (StoredPathInside(materiaalmap, naam).isEmpty()) {
        DeveloperLogLine(QStringLiteral("MemoList::Vul"),
                         QStringLiteral("materiaal buiten de materiaalmap niet gebruikt: ") + naam);
        return QString();
    }
    // One leading slash goes and the folder gets a closing one, so that "C:/M" and "/jan/a.jpg"
    // join as "C:/M/jan/a.jpg".
    QString relatief = ToSlashes(naam);
    if (relatief.startsWith(u'/')) relatief.remove(0, 1);
    QString map = ToSlashes(materiaalmap);
    if (!map.endsWith(u'/')) map += u'/';
    return map + relatief;
}

void MemoList::Vullen(std::uint32_t persoon, std::int32_t soort, bool publiceren, bool filter, Vorm vorm)
{
    if (!m_boom) return;
    std::vector<ARCHIVE> lijst;
    m_boom->GetMateriaal(persoon, LinkSoortPersoon, lijst);
    if (lijst.empty()) return;
    // The names and titles come from this text file, so without it no object can be made.
    if (!m_boom->HeeftTekstbestand(stwf::MateriaalTekst)) return;
    const QString materiaalmap = nsStamboomSettings::Path();
    for (const ARCHIVE& record : lijst) {
        if (filter && record.Publiceren() != publiceren) continue;
        const std::int32_t kind = record.Mediasoort;
        // Applies without the filter too, so the default of the switch below can only be a sound.
        if (kind < MediaAfbeelding || kind > MediaGeluid) continue;
        if (filter && soort != MediaNietBepaald && soort != kind) continue;
        const QString pad = VolledigPad(materiaalmap, m_boom->TekstVan(stwf::MateriaalTekst, record.Pad));
        if (pad.isEmpty()) continue;
        // A Titel of 0 means there is no title.
        const QString omschrijving = record.Titel ? m_boom->TekstVan(stwf::MateriaalTekst, record.Titel) : QString();
        if (vorm == Vorm::Gewoon) {
            Toevoegen(new Memo(m_boom, pad, omschrijving));
            continue;
        }
        // Only the photo takes the description along; in this form the other classes leave it
        // empty.
        switch (kind) {
        case MediaAfbeelding: Toevoegen(new MemoPhoto(m_boom, pad, omschrijving)); break;
        case MediaAnder: Toevoegen(new MemoText(m_boom, pad)); break;
        case MediaFilm: Toevoegen(new MemoMovie(m_boom, pad)); break;
        default: Toevoegen(new MemoSound(m_boom, pad)); break;
        }
    }
}

void MemoList::Vul(std::uint32_t persoon, std::int32_t soort, bool publiceren)
{
    Vullen(persoon, soort, publiceren, true, Vorm::Eigen);
}

void MemoList::VulMemo(std::uint32_t persoon, std::int32_t soort, bool publiceren)
{
    Vullen(persoon, soort, publiceren, true, Vorm::Gewoon);
}

void MemoList::VulAlles(std::uint32_t persoon) { Vullen(persoon, MediaNietBepaald, false, false, Vorm::Gewoon); }
