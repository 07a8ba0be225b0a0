// Groups, their conditions and memberships of the tree, and the upkeep that
// keeps the memberships of rule groups in step with the persons.

#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "person/Privacy.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"

#include <algorithm>
#include <tuple>
#include <array>
#include <set>

namespace {

// The field code of the test whether the privacy filter lets a person be
// published.
constexpr std::int32_t kVeldPrivacy = -999;

// The group always goes on side 2 and the member on side 1, the same way round as the arguments of
// the Bestaat calls below. The numbers are not checked here.
GROEP_KOPPELING Lidmaatschap(std::uint32_t persoon, std::int32_t soort, std::uint32_t groep)
{
    GROEP_KOPPELING link;
    link.Nummer1 = persoon;
    link.Soort1 = soort;
    link.Nummer2 = groep;
    link.Soort2 = LinkSoortGroep;
    return link;
}

// The group record as it is stored: the reserved word is written as 0.
GROEP AlsOpgeslagen(GROEP groep)
{
    groep.reserve = 0;
    return groep;
}

} // namespace

// ---- the index

std::vector<GROEP_IDX> Stamboom::GroepIndex()
{
    // A copy in index order, thus by ascending group number, so a caller can walk it while it
    // writes group records.
    std::vector<GROEP_IDX> uit;
    const std::uint32_t n = GroepIdx.Count();
    uit.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) uit.push_back(GroepIdx[i]);
    return uit;
}

// Group 0 asks for the whole index. For another group the walk starts at its first entry and stops
// at the first entry of a different group, which works because the index is ordered by group
// number.
std::vector<CONDITIE_IDX> Stamboom::ConditieIndex(std::uint32_t groep)
{
    std::vector<CONDITIE_IDX> uit;
    const std::uint32_t n = ConditieIdx.Count();
    if (groep == 0) {
        for (std::uint32_t i = 0; i < n; ++i) uit.push_back(ConditieIdx[i]);
        return uit;
    }
    // The record 0 in the key plays no part: the order of this index compares the group number
    // alone.
    const std::int32_t eerste = ConditieIdx.Find(CONDITIE_IDX{groep, 0});
    if (eerste < 0) return uit;
    for (std::uint32_t i = static_cast<std::uint32_t>(eerste); i < n && ConditieIdx[i].Groep == groep; ++i)
        uit.push_back(ConditieIdx[i]);
    return uit;
}

// ---- groups

bool Stamboom::GroepToevoegen(GROEP& groep)
{
    const std::uint32_t aantal = GroepIdx.Count();
    // The last index entry holds the highest number, so the new one is one higher. With groups 1,
    // 2 and 7 the next is 8; once 7 has been deleted it is 3. After 4294967295 the sum wraps to 0,
    // the number that stands for no group.
    const std::uint32_t nummer = aantal == 0 ? 1 : GroepIdx[aantal - 1].Groep + 1;
    if (nummer == 0) return false; // every number used
    GROEP nieuw = AlsOpgeslagen(groep);
    nieuw.ZetNummer(nummer);
    // The slot is read before the append, because the new record lands at the end and the index
    // entry must point to it. The record goes first: if the index then fails, no entry leads to a
    // missing record, and the record is deleted again.
    const std::uint32_t slot = Groepen.Count();
    if (!Groepen.Append(nieuw, true)) return false;
    if (GroepIdx.AddOwn(GROEP_IDX{nummer, slot}) < 0) {
        if (!Groepen.Delete(slot, true))
            LogRegel(Groepen.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                     QString::number(slot));
        return false;
    }
    // The caller's object gets its number after both files have accepted the group; on failure it
    // is left as it was.
    groep.ZetNummer(nummer);
    return true;
}

bool Stamboom::GroepSchrijven(const GROEP& groep)
{
    if (groep.Nummer() == 0) return false;
    const GROEP_IDX entry = GroepIdx.Lookup(GROEP_IDX{groep.Nummer(), 0});
    // Lookup can hand back an entry of another number when there is no match, so the number is
    // compared before the slot is used.
    if (entry.Groep != groep.Nummer()) return false;
    GROEP opgeslagen;
    if (Groepen.LeesRecordUitDataBestand(opgeslagen, entry.Record) != objDataFile::LeesOk) return false;
    // A record equal to the stored one counts as written, without a write to the file.
    if (opgeslagen == groep) return true;
    return Groepen.Write(AlsOpgeslagen(groep), entry.Record, true);
}

bool Stamboom::GroepVerwijderen(std::uint32_t nummer)
{
    const std::int32_t positie = GroepIdx.Find(GROEP_IDX{nummer, 0});
    if (nummer == 0 || positie < 0) return false;
    const GROEP_IDX entry = GroepIdx[static_cast<std::uint32_t>(positie)];
    // The entry first, so that no entry leads to a deleted record; a record
    // that cannot be marked gets its entry back.
    if (!GroepIdx.Delete(positie, true)) return false;
    if (!Groepen.Delete(entry.Record, true)) {
        if (GroepIdx.AddOwn(entry) < 0)
            LogRegel(Groepen.GetAlias() + QStringLiteral(": groep ") + QString::number(nummer) +
                     QStringLiteral(" zonder index blijft staan in slot ") + QString::number(entry.Record));
        return false;
    }
    // Both results are kept in variables so that the memberships are removed even if removing the
    // conditions fails. The group itself is already gone here, so false can also mean that it was
    // deleted but some of its conditions or memberships remain.
    const bool condities = ConditiesVerwijderen(nummer);
    const bool leden = GroepKoppelingenVerwijderen(nummer);
    MeldGroepenGewijzigd();
    return condities && leden;
}

GROEP Stamboom::LeesGroep(std::uint32_t nummer)
{
    const GROEP_IDX entry = GroepIdx.Lookup(GROEP_IDX{nummer, 0});
    GROEP groep;
    // Number 0, an unknown number and a failed read all give a fresh GROEP; callers recognise it
    // by testing Nummer() for 0.
    if (nummer == 0 || entry.Groep != nummer) return GROEP();
    if (Groepen.LeesRecordUitDataBestand(groep, entry.Record) != objDataFile::LeesOk) return GROEP();
    return groep;
}

GROEP Stamboom::ZoekGroepOpNaam(std::uint32_t naamTekst)
{
    // The argument is the number of the name's text, not the text itself. The whole data file is
    // walked, deleted records included, hence the test on inGebruik; the first match is kept, and
    // no match gives a fresh GROEP.
    std::optional<GROEP> gevonden;
    static_cast<void>(Groepen.ReadAll([&](const GROEP& groep, std::uint32_t, bool inGebruik) {
        if (!gevonden && inGebruik && groep.Naam() == naamTekst) gevonden = groep;
    }));
    return gevonden.value_or(GROEP());
}

bool Stamboom::GroepBestaat(std::uint32_t nummer)
{
    return nummer != 0 && GroepIdx.Contains(GROEP_IDX{nummer, 0});
}

std::vector<GROEP> Stamboom::AlleGroepen()
{
    std::vector<GROEP> uit;
    for (const GROEP_IDX& entry : GroepIndex()) {
        GROEP groep;
        // A record that cannot be read is left out, so the list can be shorter than the index.
        if (Groepen.LeesRecordUitDataBestand(groep, entry.Record) == objDataFile::LeesOk) uit.push_back(groep);
    }
    return uit;
}

// ---- memberships

bool Stamboom::GroepKoppelingToevoegen(std::uint32_t persoon, std::int32_t soort, std::uint32_t groep)
{
    // Adding a link that exists already returns false, just as a failed write does. This form does
    // not call MeldGroepenGewijzigd, whereas the batch form below does.
    if (GroepKoppelingen.Bestaat(persoon, soort, groep, LinkSoortGroep)) return false;
    return GroepKoppelingen.Add(Lidmaatschap(persoon, soort, groep));
}

bool Stamboom::GroepKoppelingenToevoegen(const std::vector<GROEP_KOPPELING>& links)
{
    std::vector<GROEP_KOPPELING> nieuw;
    nieuw.reserve(links.size());
    for (const GROEP_KOPPELING& link : links) {
        // Unsuitable links are skipped and do not make the batch fail. Side 1 must have the lower
        // kind, so a link is stored one way round and a link between two equal kinds is dropped.
        if (link.Soort1 >= link.Soort2) continue;
        if (link.Nummer1 == 0 || link.Nummer2 == 0 || link.Soort1 == 0) continue;
        nieuw.push_back(link);
    }
    // The same link twice in the batch counts once: ordered by key, so a large
    // batch is not compared with every link before it.
    const auto sleutel = [](const GROEP_KOPPELING& k) {
        return std::tuple(k.Nummer1, k.Soort1, k.Nummer2, k.Soort2);
    };
    std::sort(nieuw.begin(), nieuw.end(),
              [&sleutel](const GROEP_KOPPELING& a, const GROEP_KOPPELING& b) { return sleutel(a) < sleutel(b); });
    // std::unique removes neighbours only, which is why the sort comes first: persons 5, 3, 5 for
    // one group become 3, 5, 5 and then 3, 5.
    nieuw.erase(std::unique(nieuw.begin(), nieuw.end(),
                            [&sleutel](const GROEP_KOPPELING& a, const GROEP_KOPPELING& b) {
                                return sleutel(a) == sleutel(b);
                            }),
                nieuw.end());
    std::erase_if(nieuw, [this](const GROEP_KOPPELING& link) {
        return GroepKoppelingen.Bestaat(link.Nummer1, link.Soort1, link.Nummer2, link.Soort2);
    });
    // If every link was skipped or present already, that is a success without a write and without
    // a change report.
    if (nieuw.empty()) return true;
    if (!GroepKoppelingen.AddAll(nieuw)) return false;
    MeldGroepenGewijzigd();
    return true;
}

bool Stamboom::GroepKoppelingenVerwijderen(std::uint32_t groep)
{
    // A group without memberships counts as done, so DelKey is called only when there is something
    // to remove.
    if (GroepKoppelingen.AantalMetSleutel(groep, LinkSoortGroep) == 0) return true;
    return GroepKoppelingen.DelKey(groep, LinkSoortGroep);
}

bool Stamboom::IsGroepslid(std::uint32_t persoon, std::uint32_t groep)
{
    return GroepKoppelingen.Bestaat(persoon, LinkSoortPersoon, groep, LinkSoortGroep);
}

void Stamboom::GetGroepen(std::uint32_t persoon, std::vector<GROEP>& lijst)
{
    lijst.clear();
    PERSOON_REC kopie = GeefPersoon(persoon);
    // An unknown person, or one whom MagTonen refuses, gets an empty list. The upkeep further down
    // therefore reads the links itself and does not use this method.
    if (kopie.Persoon.Nummer == 0 || !MagTonen(kopie, false)) return;
    std::vector<GROEP_KOPPELING> links;
    if (!GroepKoppelingen.ZoekAlle(persoon, LinkSoortPersoon, links)) return;
    for (const GROEP_KOPPELING& link : links) {
        const GROEP groep = LeesGroep(link.Nummer2);
        if (groep.Nummer() != 0) lijst.push_back(groep);
    }
    // GroepLess answers -1, 0 or 1, so its result must be compared with 0; used directly as a
    // predicate, -1 and 1 would both count as true.
    std::sort(lijst.begin(), lijst.end(), [this](const GROEP& a, const GROEP& b) { return GroepLess(a, b) < 0; });
}

int Stamboom::GroepenVensterVolgorde(const GROEP& a, const GROEP& b)
{
    TxtFile<char16_t>* namen = Tekstbestand(stwf::GroepTekst);
    // Without the text file or a name number the name counts as empty, so such groups compare
    // equal on name and the number of links decides.
    const QString na = namen && a.Naam() ? QString(namen->SorteerTekst(a.Naam())) : QString();
    const QString nb = namen && b.Naam() ? QString(namen->SorteerTekst(b.Naam())) : QString();
    if (const int r = nsStringTool::CompareText(na, nb, 1)) return r < 0 ? -1 : 1;
    // Equal names are ordered by how many links the group has, fewest first: of two groups with
    // the same name, one with 3 links comes before one with 8.
    const std::uint32_t la = GroepKoppelingen.AantalMetSleutel(a.Nummer(), LinkSoortGroep);
    const std::uint32_t lb = GroepKoppelingen.AantalMetSleutel(b.Nummer(), LinkSoortGroep);
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

int Stamboom::GroepLess(const GROEP& a, const GROEP& b)
{
    // The group number settles what the window order leaves equal. GetGroepen needs this, since
    // std::sort does not keep equal elements in a fixed order.
    if (const int r = GroepenVensterVolgorde(a, b)) return r;
    return a.Nummer() < b.Nummer() ? -1 : (a.Nummer() > b.Nummer() ? 1 : 0);
}

// ---- conditions

bool Stamboom::ConditieToevoegen(Conditie<char16_t>& conditie)
{
    // The work is done on a copy, so the caller's condition receives its slot only when both the
    // record and the index entry are stored.
    Conditie<char16_t> nieuw = conditie;
    const std::uint32_t slot = Condities.Count();
    // A condition carries its own slot number inside the record, so the slot must be known before
    // the append. The padding is cleared because the record goes to the file with it.
    nieuw.SetRecordNummer(slot);
    std::memset(nieuw.opvulling, 0, sizeof nieuw.opvulling);
    if (!Condities.Append(nieuw, true)) return false;
    if (ConditieIdx.AddOwn(CONDITIE_IDX{nieuw.GroepNummer(), slot}) < 0) {
        if (!Condities.Delete(slot, true))
            LogRegel(Condities.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                     QString::number(slot));
        return false;
    }
    conditie.SetRecordNummer(slot);
    return true;
}

bool Stamboom::NieuweConditie(std::uint32_t groep, std::uint32_t persoon, const VerwantenKeuze& keuze)
{
    // The slot stays in this local object; a caller that needs it has to use ConditieToevoegen.
    Conditie<char16_t> conditie(groep, persoon);
    conditie.SetVerwantenKeuze(keuze);
    return ConditieToevoegen(conditie);
}

void Stamboom::GetCondities(std::uint32_t groep, std::vector<Conditie<char16_t>>& lijst)
{
    lijst.clear();
    // With group 0 this takes the conditions of all groups, group by group. Within a group the
    // index treats entries as equal, so their slot order has to be made here.
    std::vector<CONDITIE_IDX> entries = ConditieIndex(groep);
    // The order in which they were added, which is the order of their slots.
    std::stable_sort(entries.begin(), entries.end(), [](const CONDITIE_IDX& a, const CONDITIE_IDX& b) {
        return a.Groep != b.Groep ? a.Groep < b.Groep : a.Record < b.Record;
    });
    for (const CONDITIE_IDX& entry : entries) {
        Conditie<char16_t> conditie;
        if (Condities.LeesRecordUitDataBestand(conditie, entry.Record) == objDataFile::LeesOk)
            lijst.push_back(conditie);
    }
}

bool Stamboom::ConditieVerwijderen(std::uint32_t groep, std::uint32_t slot)
{
    const std::int32_t eerste = ConditieIdx.Find(CONDITIE_IDX{groep, 0});
    if (groep == 0 || eerste < 0) return false;
    for (std::uint32_t i = static_cast<std::uint32_t>(eerste); i < ConditieIdx.Count() && ConditieIdx[i].Groep == groep;
         ++i) {
        // The slot must belong to the given group: the search stays within that group's entries,
        // and a slot of another group gives false.
        if (ConditieIdx[i].Record != slot) continue;
        // Copied before the deletion, since position i no longer holds this entry afterwards; the
        // copy serves to put the entry back if the record cannot be deleted.
        const CONDITIE_IDX entry = ConditieIdx[i];
        if (!ConditieIdx.Delete(static_cast<std::int32_t>(i), true)) return false;
        if (!Condities.Delete(slot, true)) {
            if (ConditieIdx.AddOwn(entry) < 0)
                LogRegel(Condities.GetAlias() + QStringLiteral(": conditie zonder index blijft staan in slot ") +
                         QString::number(slot));
            return false;
        }
        return true;
    }
    return false;
}

bool Stamboom::ConditiesVerwijderen(std::uint32_t groep)
{
    const std::int32_t eerste = ConditieIdx.Find(CONDITIE_IDX{groep, 0});
    // Nothing to delete is a success here, unlike in ConditieVerwijderen, so a group without
    // conditions can be removed.
    if (groep == 0 || eerste < 0) return true;
    // Ends up one past the group's last entry: with entries at positions 5, 6 and 7, eerste is 5
    // and eind is 8. The slots are collected meanwhile, because they can no longer be found once
    // the entries are gone.
    std::uint32_t eind = static_cast<std::uint32_t>(eerste);
    std::vector<std::uint32_t> slots;
    while (eind < ConditieIdx.Count() && ConditieIdx[eind].Groep == groep) slots.push_back(ConditieIdx[eind++].Record);
    // The entries in one change, then the records; a record that cannot be
    // marked deleted is unreachable and is reported.
    if (!ConditieIdx.Delete(eerste, static_cast<std::int32_t>(eind), true)) return false;
    // One failure does not stop the loop; the remaining records are still deleted and the result
    // becomes false.
    bool goed = true;
    for (const std::uint32_t slot : slots) {
        if (Condities.Delete(slot, true)) continue;
        LogRegel(Condities.GetAlias() + QStringLiteral(": conditie zonder index blijft staan in slot ") +
                 QString::number(slot));
        goed = false;
    }
    return goed;
}

// ---- the groups menu

std::vector<Stamboom::GroepMenuKeuze> Stamboom::GroepMenu(std::uint32_t persoon, bool leden)
{
    std::vector<GroepMenuKeuze> uit;
    std::vector<GROEP> groepen;
    static_cast<void>(Groepen.ReadAll([&](const GROEP& groep, std::uint32_t, bool inGebruik) {
        if (inGebruik && groep.Soort() == GroepSoortVerwanten) groepen.push_back(groep);
    }));
    TxtFile<char16_t>* namen = Tekstbestand(stwf::GroepTekst);
    std::vector<QString> sleutels;
    for (const GROEP& groep : groepen) {
        // Person 0 switches this filter off and leden then has no effect. Otherwise true keeps the
        // groups the person is in, and false those the person is not in.
        if (persoon != 0 && IsGroepslid(persoon, groep.Nummer()) != leden) continue;
        GroepMenuKeuze keuze;
        keuze.Titel = Vertaal(namen && groep.Naam() ? QString(namen->Tekst(groep.Naam())) : QString());
        keuze.Groep = groep.Nummer();
        // The keys and the items grow in step, so one index refers to the same group in both; the
        // filter above skips both together.
        sleutels.push_back(keuze.Titel.toLower());
        uit.push_back(std::move(keuze));
    }
    // Each item before the first whose lower-cased caption is greater (ordinal),
    // ties in stored order: a stable sort on keys made once.
    std::vector<std::size_t> volgorde(uit.size());
    // Positions are sorted, not the items, because the keys are in a separate list. Captions
    // "beta", "Alfa", "Beta" give the keys beta, alfa, beta and the order 1, 0, 2.
    for (std::size_t i = 0; i < volgorde.size(); ++i) volgorde[i] = i;
    std::stable_sort(volgorde.begin(), volgorde.end(), [&sleutels](std::size_t a, std::size_t b) {
        return QString::compare(sleutels[a], sleutels[b], Qt::CaseSensitive) < 0;
    });
    std::vector<GroepMenuKeuze> gesorteerd;
    gesorteerd.reserve(uit.size());
    for (const std::size_t i : volgorde) gesorteerd.push_back(std::move(uit[i]));
    return gesorteerd;
}

// ---- upkeep

bool Stamboom::MarkeerVerouderd(GROEP groep)
{
    // The group is passed by value, so the caller's object keeps its old flag after a successful
    // mark; a caller that must know has to remember it itself.
    groep.SetVerouderd(true);
    return GroepSchrijven(groep);
}

bool Stamboom::HerberekenGroepenIntern(const PERSOON_REC& oud, const PERSOON_REC& nieuw)
{
    // Only the number is taken from the old record; the rules are judged on the new one. No change
    // report is made here, so that a caller can combine several changes into one.
    const std::uint32_t persoon = oud.Persoon.Nummer;
    if (persoon == 0) return false;
    return RegelgroepenHerbeoordelen({{persoon, &nieuw}});
}

bool Stamboom::RegelgroepenHerbeoordelen(const std::vector<Herbeoordeling>& personen)
{
    const StamboomDiensten diensten = HuidigeStamboomDiensten();
    // Without a service that builds selections no rule can be judged, and the memberships stay as
    // they are. The same goes below for a group whose selection cannot be made.
    if (!diensten.Selectie || personen.empty()) return false;
    bool gewijzigd = false;
    std::vector<Conditie<char16_t>> condities;
    // The memberships that change, written together afterwards: one rewrite of
    // the link file however many groups and persons change.
    std::vector<GROEP_KOPPELING> weg, erbij;
    for (const GROEP_IDX& entry : GroepIndex()) {
        GROEP groep;
        if (Groepen.LeesRecordUitDataBestand(groep, entry.Record) != objDataFile::LeesOk) continue;
        if (groep.Soort() != GroepSoortRegels) continue;
        GetCondities(groep.Nummer(), condities);
        const std::unique_ptr<GroepSelectie> selectie = diensten.Selectie(*this, condities);
        if (!selectie) continue;
        bool verouderd = groep.IsVerouderd();
        for (const Herbeoordeling& p : personen) {
            const bool lid = IsGroepslid(p.nummer, groep.Nummer());
            // Membership and outcome agree, so nothing changes. Otherwise a member who no longer
            // meets the rules goes to weg and a non-member who does goes to erbij.
            if (lid == selectie->Voldoet(*p.persoon)) continue;
            // A selection that uses relations also gets its group marked as outdated. The mark is
            // written at once, while the memberships wait; after a successful mark the group is
            // not written again for the next persons, after a failed one it is tried again.
            if (selectie->GebruiktRelaties() && !verouderd && MarkeerVerouderd(groep)) {
                verouderd = true;
                gewijzigd = true;
            }
            (lid ? weg : erbij).push_back(Lidmaatschap(p.nummer, LinkSoortPersoon, groep.Nummer()));
        }
    }
    // If person 12 drops out of group 3 and enters group 5, weg holds (12, 3) and erbij (12, 5),
    // and one call writes both. If that call fails, the result can still be true because of a mark
    // made above.
    if ((!weg.empty() || !erbij.empty()) && GroepKoppelingen.Wijzig(weg, erbij)) gewijzigd = true;
    return gewijzigd;
}

bool Stamboom::HerberekenGroepen(const PERSOON_REC& oud, const PERSOON_REC& nieuw)
{
    const bool gewijzigd = HerberekenGroepenIntern(oud, nieuw);
    if (gewijzigd) MeldGroepenGewijzigd();
    return gewijzigd;
}

bool Stamboom::NaPersoonWijziging(const PERSOON_REC& persoon)
{
    // The same record serves as old and new, since the old one supplies nothing but the number.
    return HerberekenGroepen(persoon, persoon);
}

bool Stamboom::NaPersoonWijziging(std::uint32_t persoon)
{
    const std::optional<PERSOON_REC> kopie = m_personen.Find(persoon);
    // A person who is not in m_personen gives false, and no group is looked at.
    return kopie ? NaPersoonWijziging(*kopie) : false;
}

bool Stamboom::GroepenNaRelatiewijzigingIntern(std::uint32_t persoon)
{
    if (persoon == 0) return false;
    bool gewijzigd = false;
    std::vector<GROEP_KOPPELING> links;
    std::vector<Conditie<char16_t>> condities;
    // Every group of the person, also one the privacy filter hides: its
    // members are stored all the same.
    if (GroepKoppelingen.ZoekAlle(persoon, LinkSoortPersoon, links)) {
        for (const GROEP_KOPPELING& link : links) {
            const GROEP groep = LeesGroep(link.Nummer2);
            // A group that is already outdated needs no second mark, so its conditions are not
            // read.
            if (groep.Nummer() == 0 || groep.IsVerouderd()) continue;
            GetCondities(groep.Nummer(), condities);
            const bool verwanten = std::any_of(condities.begin(), condities.end(), [](const Conditie<char16_t>& c) {
                return c.Soort() == ConditieSoortVerwanten;
            });
            if (verwanten && MarkeerVerouderd(groep)) gewijzigd = true;
        }
    }
    const std::optional<PERSOON_REC> kopie = m_personen.Find(persoon);
    // The first step looked at groups the person is in; this one judges all rule groups, so the
    // person can also enter one. It reads the groups afresh and thus sees the marks just made.
    if (kopie && HerberekenGroepenIntern(*kopie, *kopie)) gewijzigd = true;
    return gewijzigd;
}

bool Stamboom::GroepenNaRelatiewijziging(std::uint32_t persoon)
{
    const bool gewijzigd = GroepenNaRelatiewijzigingIntern(persoon);
    if (gewijzigd) MeldGroepenGewijzigd();
    return gewijzigd;
}

bool Stamboom::PrivacyGroepen()
{
    bool gewijzigd = false;
    std::vector<Conditie<char16_t>> condities;
    for (const GROEP_IDX& entry : GroepIndex()) {
        GROEP groep;
        if (Groepen.LeesRecordUitDataBestand(groep, entry.Record) != objDataFile::LeesOk) continue;
        if (groep.IsVerouderd()) continue;
        GetCondities(groep.Nummer(), condities);
        // One rule on the privacy field is enough, whatever the kind of group. The group is only
        // marked; its memberships are not changed here.
        const bool privacy = std::any_of(condities.begin(), condities.end(), [](const Conditie<char16_t>& c) {
            return c.Soort() == ConditieSoortRegel && c.GetRegel().Token() == kVeldPrivacy;
        });
        if (privacy && MarkeerVerouderd(groep)) gewijzigd = true;
    }
    if (gewijzigd) MeldGroepenGewijzigd();
    return gewijzigd;
}

bool Stamboom::GroepenNaTekstwijziging(const QString& oud, const QString& nieuw)
{
    const StamboomDiensten diensten = HuidigeStamboomDiensten();
    if (!diensten.RegelTekst) return false;
    bool gewijzigd = false;
    std::vector<Conditie<char16_t>> condities;
    for (const GROEP_IDX& entry : GroepIndex()) {
        GROEP groep;
        if (Groepen.LeesRecordUitDataBestand(groep, entry.Record) != objDataFile::LeesOk) continue;
        if (groep.Soort() != GroepSoortRegels) continue;
        GetCondities(groep.Nummer(), condities);
        for (const Conditie<char16_t>& c : condities) {
            // GetRegel is asked of rule conditions alone, and a rule with an empty value is passed
            // over.
            if (c.Soort() != ConditieSoortRegel || c.GetRegel().Waarde().isEmpty()) continue;
            const bool voorOud = diensten.RegelTekst(c.GetRegel(), oud);
            const bool voorNieuw = diensten.RegelTekst(c.GetRegel(), nieuw);
            // What counts is whether the outcome differs, not whether the text does: a rule that
            // accepts both texts leaves the group alone, one that accepts the old and refuses the
            // new marks it.
            if (voorOud == voorNieuw) continue;
            if (!groep.IsVerouderd() && MarkeerVerouderd(groep)) gewijzigd = true;
            // One differing rule settles the matter for the group, also when it was outdated
            // already or the mark failed.
            break;
        }
    }
    if (gewijzigd) MeldGroepenGewijzigd();
    return gewijzigd;
}
