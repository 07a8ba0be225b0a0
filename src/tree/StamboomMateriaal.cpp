// Material of the tree: one record per file in the material data file and the
// material list, linked to persons with the person's own order, title and
// publish bit. Written before memory follows; a record this program stored for
// a link that then failed is taken out again, so none is left without a link.

#include "person/Privacy.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomRecordHulp.h"
#include "tree/StamboomReparatie.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <shared_mutex>

namespace {

// The order of the material list: the material window's when installed, else
// by number (as opening sorts it).
std::function<bool(const ARCHIVE*, const ARCHIVE*)> Volgorde(Stamboom& boom)
{
    // The comparator keeps its own copy of ArchiveLess but refers to boom, so it must not outlive
    // the tree.
    const StamboomDiensten d = HuidigeStamboomDiensten();
    if (d.ArchiveLess)
        return [less = d.ArchiveLess, &boom](const ARCHIVE* a, const ARCHIVE* b) { return less(boom, *a, *b); };
    return [](const ARCHIVE* a, const ARCHIVE* b) { return a->Nummer < b->Nummer; };
}

void LogToevoegen(const char* tekst)
{
    Stamboom::LogRegel(QStringLiteral("Materiaal toevoegen: [FOUT] ") + QString::fromUtf8(tekst));
}

// Turns a std::exception thrown by a write into false, so a thrown and a reported failure take the
// same path and the caller's undo steps still run.
template <class Write> bool Geschreven(Write&& write)
{
    try {
        return write();
    } catch (const std::exception&) {
        return false;
    }
}

// The path is put in capitals first, so "foto.Jpg" matches too; the name alone decides, the file
// is not opened.
bool IsJpeg(const QString& pad)
{
    const QString groot = pad.toUpper();
    return groot.endsWith(QStringLiteral(".JPG")) || groot.endsWith(QStringLiteral(".JPEG"));
}

} // namespace

// True means that the link was stored. When the list already holds the number, the stored record
// stays as it is and the given one serves for its number alone.
bool Stamboom::MateriaalToevoegen(std::uint32_t persoon, std::int32_t soort, const ARCHIVE& record,
                                  const ARCHIVE_KOPPELING& koppeling)
{
    const auto nummer = static_cast<std::uint32_t>(record.Nummer);
    if (nummer == 0) {
        ToonRecordFout(RecordTekst("Materiaalbestand heeft geen ID"));
        return false;
    }
    // A link the link file would refuse, or holds already, stores nothing.
    if (persoon == 0 || soort == 0 || MateriaalKoppelingen.Bestaat(persoon, soort, nummer, LinkSoortMateriaal))
        return false;

    bool aanwezig;
    {
        std::shared_lock lock(MateriaalSlot);
        aanwezig = Materiaal.Find(nummer) != nullptr;
    }
    ARCHIVE* nieuw = nullptr;
    std::uint32_t slot = 0;
    if (!aanwezig) {
        std::unique_ptr<ARCHIVE> kopie;
        try {
            kopie = std::make_unique<ARCHIVE>(record);
        } catch (const std::bad_alloc&) {
            LogToevoegen("Te weinig geheugen.");
            ToonRecordFout(RecordTekst("Te weinig geheugen."));
            return false;
        }
        // The count before the append is the slot of the new record: with 12 records in the file,
        // numbered 0 to 11, it gets slot 12. It must be read before Append raises it.
        slot = MateriaalRecords.Count();
        kopie->Slot = static_cast<std::int32_t>(slot);
        if (!Geschreven([&] { return MateriaalRecords.Append(*kopie, true); })) {
            LogToevoegen("Stirwen kan record niet schrijven.");
            ToonRecordFout(RecordTekst("Stirwen kan record niet schrijven"));
            return false;
        }
        // The copy is released after Insert has returned: if Insert runs out of memory, the
        // unique_ptr still owns it and frees it. A filled nieuw also tells the link step below
        // that the record was added by this call.
        try {
            std::unique_lock lock(MateriaalSlot);
            Materiaal.Insert(kopie.get(), Volgorde(*this));
            nieuw = kopie.release();
        } catch (const std::bad_alloc&) {
            // The file already holds the record at this point, so its slot is deleted again to
            // undo the append. If that fails too, the log names the slot that keeps it.
            if (!Geschreven([&] { return MateriaalRecords.Delete(slot, false); }))
                LogRegel(MateriaalRecords.GetAlias() + QStringLiteral(": materiaal zonder koppeling blijft staan in slot ") +
                         QString::number(slot));
            LogToevoegen("Te weinig geheugen.");
            ToonRecordFout(RecordTekst("Te weinig geheugen."));
            return false;
        }
    }

    // Order, title and flags come from the caller; the four key fields are overwritten, so the
    // link joins exactly this person and this material whatever koppeling held.
    ARCHIVE_KOPPELING link = koppeling;
    link.Nummer1 = persoon;
    link.Soort1 = soort;
    link.Nummer2 = nummer;
    link.Soort2 = LinkSoortMateriaal;
    if (!Geschreven([&] { return MateriaalKoppelingen.Add(link); })) {
        // A record that was there before this call stays, since other links may use it.
        if (nieuw) {
            // The record came with this link: it goes with it, from the file
            // first; when the file keeps it, the list does too.
            if (Geschreven([&] { return MateriaalRecords.Delete(slot, false); })) {
                std::unique_lock lock(MateriaalSlot);
                Materiaal.remove(*nieuw, Volgorde(*this), true);
            } else {
                LogRegel(MateriaalRecords.GetAlias() +
                         QStringLiteral(": materiaal zonder koppeling blijft staan in slot ") + QString::number(slot));
            }
        }
        return false;
    }
    NaPersoonWijziging(persoon);
    return true;
}

// Gives copies in the person's own order. An empty list can mean that nothing is linked or that
// the details of nummer may not be shown; callers cannot tell the two apart.
void Stamboom::GetMateriaal(std::uint32_t nummer, std::int32_t soort, std::vector<ARCHIVE>& lijst) const
{
    lijst.clear();
    if (!MagDetailsTonen(*this, nummer)) return;
    std::vector<ARCHIVE_KOPPELING> links;
    const_cast<Stamboom*>(this)->MateriaalKoppelingen.ZoekAlle(nummer, soort, links);
    lijst.reserve(links.size());
    {
        // Copies taken under the list's lock (the report worker reads here).
        std::shared_lock lock(MateriaalSlot);
        for (const ARCHIVE_KOPPELING& link : links) {
            ARCHIVE item = Materiaal.Get(link.Nummer2);
            // Order, title and publish bit belong to the link and replace those of the copy, so
            // one photo can be first and published with one person, fourth and unpublished with
            // another. Bit 0 of Vlaggen is the publish bit: 3 sets it, 2 clears it.
            item.Volgorde = link.Volgorde;
            item.Titel = link.Omschrijving;
            item.ZetPubliceren(link.Vlaggen & 1u);
            lijst.push_back(item);
        }
    }
    // Compared as unsigned, so an order of -1 becomes 4294967295 and comes last, after 0, 1 and 2.
    // Links with the same order keep the sequence in which they were found.
    std::stable_sort(lijst.begin(), lijst.end(), [](const ARCHIVE& a, const ARCHIVE& b) {
        return static_cast<std::uint32_t>(a.Volgorde) < static_cast<std::uint32_t>(b.Volgorde);
    });
}

// Returns 0 when the number is 0 or not listed, 1 when nothing changed or the write failed, and 2
// when file and list hold the new values.
int Stamboom::MateriaalWijzigen(const ARCHIVE& record)
{
    const auto nummer = static_cast<std::uint32_t>(record.Nummer);
    ARCHIVE* element = nullptr;
    {
        std::shared_lock lock(MateriaalSlot);
        element = nummer == 0 ? nullptr : Materiaal.Find(nummer);
    }
    if (!element) return 0;
    ARCHIVE nieuw = record;
    // Set before the comparison as well, so a caller's record that differs in its slot alone does
    // not count as a change.
    nieuw.Slot = element->Slot; // the slot belongs to the file
    if (*element == nieuw) return 1;
    const auto slot = static_cast<std::uint32_t>(element->Slot);
    // The file goes first: when the write fails, the list still shows what the file was meant to
    // keep.
    if (!Geschreven([&] { return MateriaalRecords.Write(nieuw, slot, true); })) {
        ToonRecordFout(RecordTekst("Stirwen kan het record niet schrijven."));
        return 1;
    }
    {
        const auto less = Volgorde(*this);
        std::unique_lock lock(MateriaalSlot);
        // Taken out while it still has its old values, because the order depends on them; it then
        // gets the new ones and is inserted at its new place. The false keeps the element alive
        // for that.
        Materiaal.remove(*element, less, false);
        *element = nieuw;
        Materiaal.Insert(element, less);
    }
    std::vector<ARCHIVE_KOPPELING> links;
    MateriaalKoppelingen.ZoekAlle(nummer, LinkSoortMateriaal, links);
    // The search starts from the material, so the person is in Nummer2 here, although
    // MateriaalToevoegen stores the person in Nummer1.
    for (const ARCHIVE_KOPPELING& link : links) NaPersoonWijziging(link.Nummer2);
    return 2;
}

// Takes away the link; the material's record and its place in the list are not touched here.
bool Stamboom::MateriaalKoppelingVerwijderen(std::uint32_t persoon, std::int32_t soort, std::uint32_t materiaal)
{
    ARCHIVE_KOPPELING link;
    link.Nummer1 = persoon;
    link.Soort1 = soort;
    link.Nummer2 = materiaal;
    link.Soort2 = LinkSoortMateriaal;
    return Geschreven([&] { return MateriaalKoppelingen.Del(link, true); });
}

// Goes through GetMateriaal, so a person whose details may not be shown counts as having no
// material.
bool Stamboom::HeeftMateriaal(std::uint32_t persoon) const
{
    std::vector<ARCHIVE> lijst;
    GetMateriaal(persoon, LinkSoortPersoon, lijst);
    return !lijst.empty();
}

namespace {

// Reads the records again by slot, because the copies from GetMateriaal carry the link's publish
// bit. With metVlag the stored record's own bit decides: an image published in the link but not in
// its record is not counted. A record that cannot be read is skipped.
int TelAfbeeldingen(DataFile<ARCHIVE>& bestand, const std::vector<ARCHIVE>& lijst, bool metVlag)
{
    int aantal = 0;
    for (const ARCHIVE& item : lijst) {
        ARCHIVE opgeslagen;
        if (bestand.LeesRecordUitDataBestand(opgeslagen, static_cast<std::uint32_t>(item.Slot)) != objDataFile::LeesOk)
            continue;
        if (opgeslagen.Mediasoort != MediaAfbeelding) continue;
        if (metVlag && !opgeslagen.Publiceren()) continue;
        ++aantal;
    }
    return aantal;
}

} // namespace

int Stamboom::TelMateriaalMetVlag(std::uint32_t nummer, std::int32_t soort) const
{
    std::vector<ARCHIVE> lijst;
    GetMateriaal(nummer, soort, lijst);
    return TelAfbeeldingen(const_cast<Stamboom*>(this)->MateriaalRecords, lijst, true);
}

int Stamboom::TelMateriaal(std::uint32_t persoon) const
{
    std::vector<ARCHIVE> lijst;
    GetMateriaal(persoon, LinkSoortPersoon, lijst);
    return TelAfbeeldingen(const_cast<Stamboom*>(this)->MateriaalRecords, lijst, false);
}

// Takes the first match in the person's order, judged by the link's publish bit, unlike
// TelAfbeeldingen. When it returns false, uit is unchanged.
bool Stamboom::EersteJpegMateriaal(std::uint32_t persoon, ARCHIVE& uit) const
{
    std::vector<ARCHIVE> lijst;
    GetMateriaal(persoon, LinkSoortPersoon, lijst);
    TxtFile<char16_t>* teksten = Tekstbestand(stwf::MateriaalTekst);
    for (const ARCHIVE& item : lijst) {
        if (!item.Publiceren() || item.Mediasoort != MediaAfbeelding) continue;
        // Pad is a number in the material text store, with 0 for no path; without that store no
        // item can match.
        if (!teksten || item.Pad == 0 || !IsJpeg(teksten->Tekst(item.Pad))) continue;
        uit = item;
        return true;
    }
    return false;
}

// Stops at the first failed write and sets gelukt to false, but the records written before it
// still go on to the list and their persons, so the list keeps up with the file.
StamboomReparatie::MateriaalUitkomst StamboomReparatie::MaterialenWijzigen(Stamboom& boom,
                                                           const std::vector<MateriaalWijziging>& wijzigingen)
{
    MateriaalUitkomst uit;
    // Each record into its slot first; the list follows for those written.
    std::vector<std::pair<ARCHIVE*, ARCHIVE>> gelijst;
    gelijst.reserve(wijzigingen.size());
    for (const MateriaalWijziging& w : wijzigingen) {
        const auto nummer = static_cast<std::uint32_t>(w.record.Nummer);
        ARCHIVE* element = nullptr;
        {
            std::shared_lock lock(boom.MateriaalSlot);
            element = nummer == 0 ? nullptr : boom.Materiaal.Find(nummer);
        }
        ARCHIVE nieuw = w.record;
        // The listed record's slot when the list holds the number (as
        // MateriaalWijzigen writes), else the slot it was read from.
        const bool lijst = element && static_cast<std::uint32_t>(element->Slot) == w.slot;
        nieuw.Slot = static_cast<std::int32_t>(w.slot);
        // An unchanged listed record is neither written nor counted in geschreven.
        if (lijst && *element == nieuw) continue;
        if (!Geschreven([&] { return boom.MateriaalRecords.Write(nieuw, w.slot, true); })) {
            uit.gelukt = false;
            break;
        }
        ++uit.geschreven;
        if (lijst) gelijst.emplace_back(element, nieuw);
    }
    if (gelijst.empty()) return uit;

    // The list: the changed elements take their new values, then the order is
    // made once.
    {
        const auto less = Volgorde(boom);
        std::unique_lock lock(boom.MateriaalSlot);
        // Not while a fill on a worker still orders the records.
        boom.Materiaal.Wacht();
        // Between the first assignment and the end of Sort the list is out of order; the exclusive
        // lock keeps readers that take MateriaalSlot out until then.
        for (const auto& [element, nieuw] : gelijst) *element = nieuw;
        boom.Materiaal.Sort(less);
    }
    // The persons linked to any of them, once each.
    std::set<std::uint32_t> personen;
    std::vector<ARCHIVE_KOPPELING> links;
    for (const auto& [element, nieuw] : gelijst) {
        boom.MateriaalKoppelingen.ZoekAlle(static_cast<std::uint32_t>(nieuw.Nummer), LinkSoortMateriaal, links);
        // The set joins repeats: a person linked to three changed records is reported once.
        for (const ARCHIVE_KOPPELING& link : links)
            if (link.Soort2 == LinkSoortPersoon) personen.insert(link.Nummer2);
    }
    for (const std::uint32_t persoon : personen) boom.NaPersoonWijziging(persoon);
    return uit;
}

// The file goes first, so a failed delete leaves the element listed. False also means number 0 or
// a number not in the list. The links to the number are not changed here.
bool StamboomReparatie::MateriaalVerwijderen(Stamboom& boom, std::uint32_t nummer)
{
    ARCHIVE* element = nullptr;
    {
        std::shared_lock lock(boom.MateriaalSlot);
        element = nummer == 0 ? nullptr : boom.Materiaal.Find(nummer);
    }
    if (!element) return false;
    const auto slot = static_cast<std::uint32_t>(element->Slot);
    if (!Geschreven([&] { return boom.MateriaalRecords.Delete(slot, true); })) {
        Stamboom::LogRegel(boom.MateriaalRecords.GetAlias() + QStringLiteral(": materiaal ") + QString::number(nummer) +
                           QStringLiteral(" kan niet verwijderd worden uit slot ") + QString::number(slot));
        return false;
    }
    const auto less = Volgorde(boom);
    std::unique_lock lock(boom.MateriaalSlot);
    boom.Materiaal.remove(*element, less, true);
    return true;
}
