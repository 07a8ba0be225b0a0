#pragma once
// A person in memory: the stored record plus what one view of the tree adds to
// it, the kinship to the reference person, the relation entry through which the
// person was reached and the reason of the privacy decision taken on this copy.
// Persons travel by value as copies of this record.

#include "person/KinPair.h"
#include "person/RelatieIdx.h"
#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>

// What a person is to the reference person; the display colour follows it.
inline constexpr std::int32_t PersoonSoortGeen = 0;
inline constexpr std::int32_t PersoonSoortReferentie = 1;
inline constexpr std::int32_t PersoonSoortVoorouder = 2;
inline constexpr std::int32_t PersoonSoortNazaat = 3;

class PERSOON_REC
{
public:
    explicit PERSOON_REC(std::uint32_t nummer = 0);

    // The stored record, first so that it is written to the person file as it is.
    PERSOON Persoon;
    // The entry through which the person was reached (partner, parent, child,
    // witness); cleared when none.
    RELATIE_IDX Relatie;
    // A ready kinship wording, used when kinship code A is empty.
    QString Verwantschap;
    // The reason of the last privacy decision taken on this copy.
    QString PrivacyReden;

    // The privacy filter reduced this copy (emptied it or kept only some fields).
    // Not in the stored record: the tree refuses to write a marked copy
    // back, so what the filter left out never overwrites the stored person.
    bool Verkleind() const { return m_verkleind; }
    void MarkeerVerkleind() { m_verkleind = true; }

    const KinPair& CodeA() const { return m_codeA; }
    const KinPair& CodeB() const { return m_codeB; }
    void ZetCodeA(const KinPair& code);
    void ZetCodeB(const KinPair& code) { m_codeB = code; }

    // Clears both kin codes and the numbering value.
    void WisReferentie();
    // The numbering value relative to the reference person: -1 the reference
    // person, below -1 ancestors, above 0 descendants, 0 not numbered.
    void SetReferentie(std::int64_t waarde);
    std::int64_t Nummering() const { return m_nummering; }
    std::int32_t Soort() const { return m_soort; }

    // The type of the relation entry while the person has no kin code, else 0.
    std::int32_t RelatieType() const;
    // The certainty of the person's link: the reliability of kinship code A when it is set, else
    // of the relation entry.
    std::int32_t Zekerheid() const;
    // The kinship wording: the stored wording without kin code, else the
    // installed kinship service's wording (empty while none is installed).
    QString VerwantschapTekst(bool vorm, bool metPad, int modus) const;

private:
    void BepaalSoort();

    KinPair m_codeA;
    KinPair m_codeB;
    std::int64_t m_nummering = 0;
    std::int32_t m_soort = PersoonSoortGeen;
    bool m_verkleind = false;
};

// A date with its time, both packed; 0 for none.
struct DatumTijd
{
    std::uint32_t Datum = 0;
    std::uint32_t Tijd = 0;
    friend bool operator==(const DatumTijd&, const DatumTijd&) = default;
};

// The first date known of a person: birth, baptism, the hidden first date, and
// for a stillborn person the death and burial date; 0 when none.
std::uint32_t EersteDatum(const PERSOON& persoon);
// As EersteDatum with the baptism date before the birth date.
std::uint32_t EersteDatumDoop(const PERSOON& persoon);
// The last date known: death, burial, the hidden last date; 0 when none.
std::uint32_t EindDatum(const PERSOON& persoon);
// When the record was last changed, else when it was created.
DatumTijd LaatsteWijziging(const PERSOON& persoon);
