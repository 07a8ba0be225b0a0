// Publication privacy of the tree: the decision for the calling thread and the
// unfiltered reads the decision makes.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "person/Privacy.h"
#include "platform/StwError.h"

// Passes the question whether a person may be published to the free function MagPubliceren, with
// the tree itself as its source, and reads the dates that bear on that decision. For births,
// deaths and partner relations an index lookup gives the slot, and the record is then read from
// its data file. An index entry that does not match gives no date or 0, while a record that is
// named but cannot be read throws StwError. A caller must therefore keep "nothing recorded" apart
// from an exception.
std::uint64_t Stamboom::Wijzigingsteller() const
{
    // Adds two counters, so a step of either one shows in the sum. The acquire load keeps later
    // reads of this thread from moving before it.
    return MemberFile::Wijzigingen() + m_ladingen.load(std::memory_order_acquire);
}

int Stamboom::MagPubliceren(PERSOON_REC& persoon, bool verbergen) const
{
    // The leading :: is needed: without it name lookup stops at this member, which does not take
    // three arguments.
    return ::MagPubliceren(*this, persoon, verbergen);
}

std::uint32_t Stamboom::PrivacyRelatieDatum(const RELATIE_IDX& partner) const
{
    const std::uint32_t code = partner.RelatieCode;
    if (code == 0) return 0;
    auto* self = const_cast<Stamboom*>(this);
    const HUWELIJK_IDX entry = self->HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
    // The lookup may answer with another entry, so the code is compared before its Record is used
    // as a slot.
    if (entry.RelatieCode != code) return 0;
    HUWELIJK h;
    if (self->Huwelijken.LeesRecordUitDataBestand(h, entry.Record) != objDataFile::LeesOk)
        throw StwError(QStringLiteral("relatie ") + QString::number(code) + QStringLiteral(" niet leesbaar"));
    PEREL perel;
    perel.Relatie = partner;
    // Set before NeemRelatieOver, so the record is taken over as a partner relation whatever type
    // the caller's entry carried.
    perel.Relatie.Type = RelatiePartner;
    perel.NeemRelatieOver(h);
    return perel.RelatieDatum;
}

// Gives one element per event or relation found, and a 0 in the list stands for one without a
// date. An empty list means that nothing of this kind was found.
std::vector<std::uint32_t> Stamboom::PrivacyDatums(std::uint32_t persoon, PrivacyDatumSoort soort) const
{
    auto* self = const_cast<Stamboom*>(this);
    std::vector<std::uint32_t> datums;
    // A record the index names must be read; a failed read is an error of the
    // decision, never "no date".
    const auto lees = [](auto& bestand, auto& record, std::uint32_t slot, const char* wat) {
        if (bestand.LeesRecordUitDataBestand(record, slot) != objDataFile::LeesOk)
            throw StwError(QString::fromUtf8(wat) + QStringLiteral(" niet leesbaar"));
    };
    switch (soort) {
    case PrivacyDatumSoort::GeboorteAangifte: {
        const GEBOORTE_IDX e = self->GeboorteIdx.Lookup(GEBOORTE_IDX{persoon, 0});
        // Without the test on 0, an entry whose Persoon is 0 would pass as a match for person 0.
        if (persoon == 0 || e.Persoon != persoon) break;
        GEBOORTE record{};
        lees(self->Geboortes, record, e.Record, "geboorte");
        datums.push_back(record.AangifteDatum);
        break;
    }
    case PrivacyDatumSoort::OverlijdenAangifte: {
        const OVERLIJDEN_IDX e = self->OverlijdenIdx.Lookup(OVERLIJDEN_IDX{persoon, 0});
        if (persoon == 0 || e.Persoon != persoon) break;
        OVERLIJDEN record{};
        lees(self->Overlijdens, record, e.Record, "overlijden");
        datums.push_back(record.AangifteDatum);
        break;
    }
    case PrivacyDatumSoort::Feiten:
        // A fact with only an end date counts with that date; with neither it adds 0.
        for (const FEIT& feit : FeitenOngefilterd(persoon, LinkSoortPersoon))
            datums.push_back(feit.BeginDatum != 0 ? feit.BeginDatum : feit.EindDatum);
        break;
    case PrivacyDatumSoort::PartnerRelaties:
        for (const RELATIE_IDX& r : RelatiesVan(persoon))
            if (r.Type == RelatiePartner) datums.push_back(PrivacyRelatieDatum(r));
        break;
    case PrivacyDatumSoort::Getuigenissen:
        for (const RELATIE_IDX& r : RelatiesVan(persoon)) {
            if (r.Type < RelatieAlsGetuigeHuwelijk || r.Type > RelatieAlsGetuigeBegrafenis) continue;
            // The registration of a witnessed birth or death that the index
            // names must be readable too: an unreadable one is no "no date".
            const bool geboorte = r.Type == RelatieAlsGetuigeHuwelijk + 2,
                       overlijden = r.Type == RelatieAlsGetuigeHuwelijk + 3;
            // The records read here are discarded: reading them only lets a failure throw. The
            // date itself comes from GetuigenisDatum below, also for links that skip this check.
            if (r.Subsoort == 0 && (geboorte || overlijden) && m_personen.Find(r.AnderePersoon)) {
                if (geboorte) {
                    const GEBOORTE_IDX e = self->GeboorteIdx.Lookup(GEBOORTE_IDX{r.AnderePersoon, 0});
                    GEBOORTE record{};
                    if (e.Persoon == r.AnderePersoon) lees(self->Geboortes, record, e.Record, "geboorte");
                } else {
                    const OVERLIJDEN_IDX e = self->OverlijdenIdx.Lookup(OVERLIJDEN_IDX{r.AnderePersoon, 0});
                    OVERLIJDEN record{};
                    if (e.Persoon == r.AnderePersoon) lees(self->Overlijdens, record, e.Record, "overlijden");
                }
            }
            datums.push_back(GetuigenisDatum(r));
        }
        break;
    }
    return datums;
}
