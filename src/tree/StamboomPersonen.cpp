// Adding, writing and deleting the persons of the tree: the person file, the
// person list and the groups kept in step; deleting removes what hangs on the
// person in a fixed order.

#include "base/Translate.h"
#include "dates/objTime.h"
#include "person/PersoonVolgorde.h"
#include "person/Privacy.h"
#include "store/JournalSyncGroup.h"
#include "store/StoreFileSupport.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomIndexen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace {

// The reason of an online search queued because a relative was deleted.
constexpr std::int32_t kRedenVerwantVerwijderd = 3;
// The relationship given for a sibling of a deleted person.
constexpr std::int32_t kRelatieBroerZus = 6;

QString Nummer(std::uint32_t nummer)
{
    return QString::number(nummer);
}

} // namespace

void Stamboom::PersoonFout(const QString& log, const QString& melding, bool stil)
{
    LogRegel(log);
    if (!stil) StoreSupport::ShowError(Vertaal(melding));
}

// ---- adding and writing

std::uint32_t Stamboom::PersoonToevoegen(const PERSOON_REC& record, bool stil)
{
    const QString kop = QStringLiteral("Persoon toevoegen (");
    std::optional<PERSOON_REC> nieuw;
    try {
        nieuw.emplace(record);
    } catch (const std::bad_alloc&) {
        PersoonFout(kop + Nummer(record.Persoon.Nummer) + QStringLiteral("): [FOUT] Te weinig geheugen."),
                    QStringLiteral("Te weinig geheugen."), stil);
        return 0;
    }
    PERSOON& p = nieuw->Persoon;
    if (p.Nummer == 0) p.Nummer = m_personen.NextFreeNumber();
    // NextFreeNumber answers 0 when every number is used.
    if (p.Nummer == 0 || m_personen.Find(p.Nummer)) {
        PersoonFout(kop + Nummer(p.Nummer) + QStringLiteral("): [FOUT] intern nummer is niet uniek."),
                    QStringLiteral("Intern nummer is niet uniek."), stil);
        return 0;
    }
    if (p.AanmaakDatum == 0 && p.Herkomst != 3) {
        const objDateTime nu;
        p.AanmaakDatum = nu.Date().Value();
        p.AanmaakTijd = nu.Time().Value();
    }
    if (p.Herkomst == 0) p.Herkomst = 1;
    p.Slot = static_cast<std::int32_t>(Personen.Count());
    // Kinship comes from the numbering alone: a new person, linked to nobody,
    // has none, whatever the copy it was made from held.
    nieuw->WisReferentie();
    if (!m_personen.AddSorted(*nieuw)) {
        PersoonFout(kop + Nummer(p.Nummer) + QStringLiteral("): [FOUT] intern nummer is niet uniek."),
                    QStringLiteral("Intern nummer is niet uniek."), stil);
        return 0;
    }
    if (!Personen.Append(p, true)) {
        // A person that is not in the file is not in the list either.
        m_personen.RemoveSorted(*nieuw);
        PersoonFout(kop + Nummer(p.Nummer) + QStringLiteral("): [FOUT] Stirwen kan record niet schrijven."),
                    QStringLiteral("Stirwen kan record niet schrijven."), stil);
        return 0;
    }
    HersorteerNaRelatiewijziging();
    return p.Nummer;
}

bool Stamboom::PersoonSchrijven(const PERSOON_REC& oud, const PERSOON_REC& nieuw, bool stempel)
{
    const std::uint32_t nummer = oud.Persoon.Nummer;
    if (nummer == 0) return false;
    // A copy the privacy filter reduced lacks what it hid: written back, it
    // would erase that from the stored person.
    if (nieuw.Verkleind() || oud.Verkleind()) {
        LogRegel(QStringLiteral("Persoon schrijven (") + Nummer(nummer) +
                 QStringLiteral("): [FOUT] door het privacyfilter verkleinde kopie niet geschreven"));
        return false;
    }
    if (nieuw.Persoon.Nummer != nummer) {
        LogRegel(QStringLiteral("Persoon schrijven (") + Nummer(nummer) + QStringLiteral("): [FOUT] ander nummer ") +
                 Nummer(nieuw.Persoon.Nummer));
        return false;
    }
    // The slot never changes: the list's record knows it.
    const std::optional<PERSOON_REC> inLijst = m_personen.Find(nummer);
    const std::int32_t slot = inLijst ? inLijst->Persoon.Slot : oud.Persoon.Slot;
    PERSOON_REC record = nieuw;
    if (stempel) {
        const objDateTime nu;
        record.Persoon.WijzigDatum = nu.Date().Value();
        record.Persoon.WijzigTijd = nu.Time().Value();
    }
    record.Persoon.Slot = slot;
    // The kinship is the list's (the numbering's), not that of the copy, which
    // may have been taken before the last numbering.
    if (inLijst) {
        record.ZetCodeA(inLijst->CodeA());
        record.ZetCodeB(inLijst->CodeB());
        record.SetReferentie(inLijst->Nummering());
    } else {
        record.WisReferentie();
    }
    // The file first: a write that fails leaves the list as it was.
    if (slot < 0 || !Personen.Write(record.Persoon, static_cast<std::uint32_t>(slot), stempel)) {
        LogRegel(QStringLiteral("Persoon schrijven (") + Nummer(nummer) +
                 QStringLiteral("): [FOUT] Stirwen kan het record niet schrijven."));
        StoreSupport::ShowError(Vertaal(QStringLiteral("Stirwen kan het record niet schrijven.")));
        return false;
    }
    // A record that sorts as the list's one did keeps its place in both lists
    // (in a list of a million no entries move); it is shown as a placed one
    // would be. Otherwise it is taken out and put in at its new place.
    if (inLijst && ComparePersons(*this, SorteerTabel(), inLijst->Persoon, record.Persoon) == 0 &&
        m_personen.Wijzig(nummer, [&record](PERSOON_REC& r) { r = record; })) {
        m_personen.ToonInLijst(record);
    } else {
        if (inLijst) m_personen.RemoveSorted(*inLijst);
        static_cast<void>(m_personen.AddSorted(record));
    }
    HerberekenGroepen(oud, record);
    return true;
}

bool Stamboom::PersoonSchrijvenIndienGewijzigd(const PERSOON_REC& oud, const PERSOON_REC& nieuw)
{
    if (!IsOpen() || PersoonGelijk(oud.Persoon, nieuw.Persoon)) return true;
    return PersoonSchrijven(oud, nieuw, true);
}

// ---- deleting

bool Stamboom::PersoonVerwijderen(const PERSOON_REC& record)
{
    const std::optional<PERSOON_REC> kopie = m_personen.Find(record.Persoon.Nummer);
    if (!kopie || kopie->Persoon.Nummer == 0) return false;
    const std::uint32_t nummer = kopie->Persoon.Nummer;
    LogRegel(QStringLiteral("Persoon verwijderen (") + Nummer(nummer) + QStringLiteral(")"));

    // The siblings (children of the parents) are searched online again; the
    // main window forgets the person.
    const StamboomDiensten diensten = HuidigeStamboomDiensten();
    if (diensten.OnlineZoekOpdracht) {
        PERSOON_RELATIE ouders, kinderen;
        if (GetRelaties(nummer, RelatieOuder, false, ouders) && KinderenVanRelaties(ouders, kinderen, false))
            for (const PEREL& kind : kinderen)
                if (kind.Persoon.Persoon.Nummer != nummer)
                    diensten.OnlineZoekOpdracht(*this, kind.Persoon.Persoon.Nummer, kRedenVerwantVerwijderd,
                                                kRelatieBroerZus);
    }
    if (diensten.PersoonVergeten) diensten.PersoonVergeten(*this, nummer);
    return PersoonGegevensVerwijderen(*kopie);
}

namespace {

// Removes a person's index entry, then marks its record deleted; a record that
// cannot be marked is unreachable and is reported.
template <class Rec, class Idx>
bool VerwijderPersoonRecord(DataFile<Rec>& data, IndexFile<Idx>& index, std::uint32_t persoon)
{
    // By position: an empty entry must not pass for the record of person 0.
    const std::int32_t positie = index.Find(Idx{persoon, 0});
    if (positie < 0) return true;
    const Idx entry = index[static_cast<std::uint32_t>(positie)];
    if (!index.Delete(positie, true)) return false;
    if (!data.Delete(entry.Record, true))
        Stamboom::LogRegel(data.GetAlias() + QStringLiteral(": record zonder index blijft staan in slot ") +
                           QString::number(entry.Record));
    return true;
}

} // namespace

bool Stamboom::PersoonGegevensVerwijderen(const PERSOON_REC& record)
{
    const std::uint32_t nummer = record.Persoon.Nummer;
    if (nummer == 0) {
        // A record without a number (the file check removes it with everything
        // stored under number 0) is taken only when its slot holds it in use;
        // an empty record handed in for "no person" deletes nothing.
        PERSOON opgeslagen;
        if (record.Persoon.Slot < 0 ||
            Personen.LeesRecordUitDataBestand(opgeslagen, static_cast<std::uint32_t>(record.Persoon.Slot)) !=
                objDataFile::LeesOk ||
            opgeslagen.Nummer != 0)
            return false;
    }
    const StamboomDiensten diensten = HuidigeStamboomDiensten();
    // Every data file the cascade changes is opened for writing once.
    SchrijfSessie sessie{&Personen, &Geboortes, &Overlijdens, &Huwelijken, &Condities};
    // The journals of the indexes it changes are synced together at its end
    // (on the way out also when a step refuses), not one after the other.
    JournalSyncGroup syncs;

    // 1, 2: the slot, then the list.
    if (record.Persoon.Slot < 0 || !Personen.Delete(static_cast<std::uint32_t>(record.Persoon.Slot), true))
        return false;
    m_personen.RemoveSorted(record);
    HersorteerNaRelatiewijziging();

    // 3, 4: birth and death.
    if (!VerwijderPersoonRecord(Geboortes, GeboorteIdx, nummer)) return false;
    if (!VerwijderPersoonRecord(Overlijdens, OverlijdenIdx, nummer)) return false;

    // 5, 6: fact and material links, both directions, one write each.
    if (FeitKoppelingen.AantalMetSleutel(nummer, LinkSoortPersoon) > 0 &&
        !FeitKoppelingen.DelKey(nummer, LinkSoortPersoon))
        return false;
    if (MateriaalKoppelingen.AantalMetSleutel(nummer, LinkSoortPersoon) > 0 &&
        !MateriaalKoppelingen.DelKey(nummer, LinkSoortPersoon))
        return false;

    // 7: every kinship condition around the person.
    std::vector<Conditie<char16_t>> condities;
    GetCondities(0, condities);
    for (const Conditie<char16_t>& c : condities)
        if (c.Soort() == ConditieSoortVerwanten && c.Persoon() == nummer &&
            !ConditieVerwijderen(c.GroepNummer(), c.RecordNummer()))
            return false;

    // 8: memberships.
    if (GroepKoppelingen.AantalMetSleutel(nummer, LinkSoortPersoon) > 0) {
        if (!GroepKoppelingen.DelKey(nummer, LinkSoortPersoon)) return false;
        MeldGroepenGewijzigd();
    }

    // 9, 10: the witness links of the person's relations on both partners'
    // sides and every relation of the person, each with its mirror, taken out
    // in one change of the relation index (one group of journal records), so a
    // refusal ends the cascade at once and no walk can repeat an entry.
    const std::vector<RELATIE_IDX> eigen = RelatiesVan(nummer);
    std::vector<RELATIE_IDX> weg;
    const auto neem = [&weg](const RELATIE_IDX& e) {
        for (const RELATIE_IDX& helft : {e, e.Spiegel()})
            if (std::none_of(weg.begin(), weg.end(),
                             [&](const RELATIE_IDX& w) { return std::memcmp(&w, &helft, sizeof w) == 0; }))
                weg.push_back(helft);
    };
    // Witnesses belong to partner relations only: a parent or child entry
    // carries the code of the parents' relation, whose witnesses stay with it.
    // Each partner's entries are read once.
    for (const RELATIE_IDX& relatie : eigen) {
        if (relatie.Type != RelatiePartner) continue;
        std::vector<RELATIE_IDX> kanten[2] = {RelatiesVan(relatie.Persoon), RelatiesVan(relatie.AnderePersoon)};
        for (const std::int16_t soort : {RelatieGetuigeHuwelijk, RelatieGetuigeRegistratie})
            for (const std::vector<RELATIE_IDX>& kant : kanten)
                for (const RELATIE_IDX& getuige : kant)
                    if (getuige.Type == soort && getuige.RelatieCode == relatie.RelatieCode) neem(getuige);
    }
    for (const RELATIE_IDX& e : eigen) neem(e);
    for (const RELATIE_IDX& e : eigen) {
        const bool zoeken = e.Type == RelatiePartner || ((e.Type == RelatieOuder || e.Type == RelatieKind) &&
                                                         e.Subsoort == SubsoortBiologisch);
        if (zoeken && diensten.OnlineZoekOpdracht)
            diensten.OnlineZoekOpdracht(*this, e.AnderePersoon, kRedenVerwantVerwijderd, e.Type);
    }
    if (!weg.empty() && !RelatieIdx.Vervang(weg, {})) return false;
    // The partners' relation-event records after their entries, so no entry
    // is left leading to a removed record: their index entries in one change
    // (one group of journal records), then the records, as HuwelijkVerwijderen
    // does for one.
    std::vector<HUWELIJK_IDX> huwelijken;
    std::vector<const RELATIE_IDX*> partners;
    for (const RELATIE_IDX& e : eigen) {
        if (e.Type != RelatiePartner) continue;
        LogRegel(QStringLiteral("Verwijder huwelijk ID ") + Nummer(e.RelatieCode));
        const HUWELIJK_IDX entry = HuwelijkIdx.Lookup(HUWELIJK_IDX(e.RelatieCode));
        const bool al = std::any_of(huwelijken.begin(), huwelijken.end(),
                                    [&](const HUWELIJK_IDX& h) { return h.RelatieCode == e.RelatieCode; });
        if (e.RelatieCode == 0 || entry.RelatieCode != e.RelatieCode || al) {
            LogRegel(QStringLiteral("Niet gevonden"));
            continue;
        }
        huwelijken.push_back(entry);
        partners.push_back(&e);
    }
    const IndexKeyCompare opCode{[](void*, const void* key, const void* entry) -> std::int16_t {
                                     return StamboomOrde::Huwelijk(*static_cast<const HUWELIJK_IDX*>(key),
                                                                    *static_cast<const HUWELIJK_IDX*>(entry));
                                 },
                                 nullptr};
    if (!huwelijken.empty() && !HuwelijkIdx.Change(huwelijken, {}, opCode)) return false;
    for (std::size_t i = 0; i < huwelijken.size(); ++i) {
        if (!Huwelijken.Delete(huwelijken[i].Record, true)) {
            // This record and those after it stay, with their entries back.
            for (std::size_t j = i; j < huwelijken.size(); ++j)
                if (HuwelijkIdx.AddOwn(huwelijken[j]) < 0)
                    LogRegel(Huwelijken.GetAlias() +
                             QStringLiteral(": record zonder index blijft staan in slot ") +
                             Nummer(huwelijken[j].Record));
            return false;
        }
        NaPersoonWijziging(partners[i]->Persoon);
        NaPersoonWijziging(partners[i]->AnderePersoon);
    }
    // The groups of everyone whose relations changed, one notification.
    std::set<std::uint32_t> anderen;
    for (const RELATIE_IDX& e : weg)
        if (e.Persoon != nummer) anderen.insert(e.Persoon);
    bool groepen = false;
    for (const std::uint32_t ander : anderen)
        if (GroepenNaRelatiewijzigingIntern(ander)) groepen = true;
    if (groepen) MeldGroepenGewijzigd();

    // 12: the online match record with its value-adds, then the person's
    // entries of the online-search queue.
    (void)MatchVerwijderen(MyHeritageMatch(std::int32_t(nummer), 1), true);
    if (diensten.MatchVerwijderen) diensten.MatchVerwijderen(*this, nummer);
    return syncs.Finish();
}

void Stamboom::PersonenUitLijstVerwijderen(const std::map<std::uint32_t, PERSOON_REC>& eerste,
                                           const std::map<std::uint32_t, PERSOON_REC>& tweede)
{
    m_personen.HerstelVolledigeLijst();
    for (const auto* set : {&eerste, &tweede})
        for (const auto& [nummer, record] : *set) {
            const std::optional<PERSOON_REC> kopie = m_personen.Find(nummer);
            if (kopie) m_personen.Remove(*kopie);
        }
}

// ---- small reads

QString Stamboom::RoepnaamOfVoornaam(const PERSOON_REC& record) const
{
    TxtFile<char16_t>* namen = Tekstbestand(stwf::Voornaam);
    if (!namen) return QString();
    const std::uint32_t tekst = record.Persoon.Roepnaam != 0 ? record.Persoon.Roepnaam : record.Persoon.Voornamen;
    return tekst != 0 ? QString(namen->Tekst(tekst)) : QString();
}

std::int32_t Stamboom::PersoonPositie(std::uint32_t nummer) const
{
    const std::optional<PERSOON_REC> kopie = m_personen.Find(nummer);
    return kopie ? m_personen.Pos(*kopie) : -1;
}

bool Stamboom::NietPubliceren(std::uint32_t nummer) const
{
    const PERSOON_REC kopie = GeefPersoon(nummer);
    return kopie.Persoon.Nummer != 0 && kopie.Persoon.Vlag(PersoonVlag::NietPubliceren);
}

bool Stamboom::ToestemmingPubliceren(std::uint32_t nummer) const
{
    const PERSOON_REC kopie = GeefPersoon(nummer);
    return kopie.Persoon.Nummer != 0 && kopie.Persoon.Vlag(PersoonVlag::ToestemmingPublicatie);
}
