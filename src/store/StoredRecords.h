#pragma once
// The stored record types of the record data files, each the exact byte image of
// one slot's record. Their sizes are fixed by existing tree files. The groups,
// conditions and online records are carried as opaque bytes until the models
// that own them describe them.
//
// DataFileTraits gives, per type, the slot size (a 32-bit status plus the record)
// and which operations its data file offers: the three layouts of older trees are
// only ever read, the sources file is never changed through its data file, and the
// value-add file is appended to and deleted from but never rewritten in place.

#include "store/OnlineRecords.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// Bits of a record that equality leaves out: reserved bytes, or single reserved
// bits of a byte that otherwise counts.
struct GenegeerdeBits
{
    std::uint32_t offset;
    std::uint32_t length;
    std::uint8_t mask = 0xFF;
};

// True when the two records are equal in every bit outside the given ones.
template <class T> bool GelijkBuiten(const T& a, const T& b, std::span<const GenegeerdeBits> genegeerd)
{
    unsigned char x[sizeof(T)], y[sizeof(T)];
    std::memcpy(x, static_cast<const void*>(&a), sizeof(T));
    std::memcpy(y, static_cast<const void*>(&b), sizeof(T));
    for (const GenegeerdeBits& g : genegeerd)
        for (std::uint32_t i = g.offset; i < g.offset + g.length && i < sizeof(T); ++i) {
            x[i] &= static_cast<unsigned char>(~g.mask);
            y[i] &= static_cast<unsigned char>(~g.mask);
        }
    return std::memcmp(x, y, sizeof(T)) == 0;
}

#pragma pack(push, 1)

// A flag bit of a person: the byte of the record (33 to 36) times 8 plus the bit.
enum class PersoonVlag : std::uint16_t
{
    Vet = 33 * 8 + 0,
    Cursief = 33 * 8 + 1,
    Onderstreept = 33 * 8 + 2,
    // bit 3 of byte 33 is reserved
    OnderzoekGeboorte = 33 * 8 + 4,
    OnderzoekRelaties = 33 * 8 + 5,
    OnderzoekKinderen = 33 * 8 + 6,
    OnderzoekOverlijden = 33 * 8 + 7,
    Onderzoek1 = 34 * 8 + 0, // with the research category texts Onderzoek[0..2]
    Onderzoek2 = 34 * 8 + 1,
    Onderzoek3 = 34 * 8 + 2,
    Overleden = 34 * 8 + 3,
    NietPubliceren = 34 * 8 + 4,
    NotitiesVerbergen = 34 * 8 + 5,
    Levenloos = 34 * 8 + 6,
    Kinderloos = 34 * 8 + 7,
    Ongehuwd = 35 * 8 + 0,
    EigenVolgordePartners = 35 * 8 + 1,
    EigenVolgordeKinderen = 35 * 8 + 2,
    UitsluitenControle = 35 * 8 + 5,
    ToestemmingPublicatie = 35 * 8 + 7,
    KleurGebruiken = 36 * 8 + 0,
    OnlineGezocht = 36 * 8 + 1,      // an online result is recorded for the person
    OnlineFout = 36 * 8 + 2,         // the last online search failed
    OnlineAntwoordFout = 36 * 8 + 3, // the last reply reported a service error
};

// Burial kinds, in the person record and in the death record.
inline constexpr std::uint8_t BegraafwijzeGecremeerd = 0;
inline constexpr std::uint8_t BegraafwijzeBegraven = 1;
inline constexpr std::uint8_t BegraafwijzeWetenschap = 2;
inline constexpr std::uint8_t BegraafwijzeVermist = 3;
inline constexpr std::uint8_t BegraafwijzeOnbekend = 4;

inline constexpr std::uint8_t GeslachtVrouw = 0;
inline constexpr std::uint8_t GeslachtMan = 1;
inline constexpr std::uint8_t GeslachtOnbekend = 2;

// A person. Names, places, codes and notes are text numbers into the tree's text
// stores (0: none); dates and times are packed values (0: none).
struct PERSOON
{
    // The person number: 1 or more and unique in the tree, 0 for an empty record.
    // It is not the slot; the slot is in Slot.
    std::uint32_t Nummer;
    std::uint32_t AanmaakDatum;
    std::uint32_t AanmaakTijd;
    std::uint32_t WijzigDatum;
    std::uint32_t WijzigTijd;
    // 0 not set, 1 entered in the program, 2 GEDCOM import, 3 adding keeps the
    // created date and time
    std::uint8_t Herkomst;
    std::uint8_t Begraafwijze; // meaningful only for a deceased person
    std::uint8_t Gereserveerd22[2];
    std::uint32_t GeboorteDatum;
    std::uint32_t OverlijdensDatum;
    std::uint8_t Geslacht;
    std::uint8_t Vlaggen[4]; // bytes 33 to 36, see PersoonVlag
    std::uint8_t Gereserveerd37[3];
    std::int32_t Slot;          // the record's slot in the person data file
    std::int32_t AantalMatches; // of the last online person search
    std::int32_t Kleur;         // used when KleurGebruiken is set
    std::uint32_t DoopDatum;
    std::uint32_t BegraafDatum;
    // Only on a privacy-filtered copy: the first and last date that were blanked.
    std::uint32_t VerborgenEersteDatum;
    std::uint32_t VerborgenLaatsteDatum;
    std::uint8_t ValueAdds; // value-add score of the last online reply (its low byte)
    std::uint8_t Gereserveerd69[3];
    std::uint32_t GeboorteTijd; // copy of the time in the birth record
    std::uint32_t Code;
    std::int32_t Achternaam; // -1 only on a filtered copy whose name is replaced
    std::uint32_t Tussenvoegsel;
    std::uint32_t Voornamen;
    std::uint32_t Roepnaam;
    std::uint32_t Gereserveerd96;
    std::uint32_t GeboortePlaats;
    std::uint32_t DoopPlaats;
    std::uint32_t OverlijdensPlaats;
    std::uint32_t BegraafPlaats;
    std::uint32_t Onderzoek[3]; // research categories 1 to 3
    std::uint32_t Notitie;
    std::uint32_t GeboorteNotitie;
    std::uint32_t OverlijdensNotitie;
    std::uint32_t ToestemmingNotitie; // goes with the permission to publish

    explicit PERSOON(std::uint32_t nummer = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        Nummer = nummer;
        Begraafwijze = BegraafwijzeBegraven;
        Geslacht = GeslachtOnbekend;
    }

    bool Vlag(PersoonVlag vlag) const
    {
        const unsigned v = static_cast<unsigned>(vlag);
        return (Vlaggen[(v >> 3) - 33] >> (v & 7)) & 1u;
    }
    void ZetVlag(PersoonVlag vlag, bool aan)
    {
        const unsigned v = static_cast<unsigned>(vlag);
        std::uint8_t& byte = Vlaggen[(v >> 3) - 33];
        const auto bit = static_cast<std::uint8_t>(1u << (v & 7));
        byte = static_cast<std::uint8_t>(aan ? (byte | bit) : (byte & ~bit));
    }
};

// What a change of a person must differ in to be written: the reserved bytes and
// the reserved bit 3 of byte 33 do not count; the reserved bits of bytes 35 and
// 36 do.
inline constexpr GenegeerdeBits kPersoonGenegeerd[] = {
    {22, 2}, {33, 1, 0x08}, {37, 3}, {69, 3}, {96, 4}};

inline bool PersoonGelijk(const PERSOON& a, const PERSOON& b)
{
    return GelijkBuiten(a, b, kPersoonGenegeerd);
}

// The birth details of a person.
struct GEBOORTE
{
    std::int32_t Persoon;
    std::uint32_t AangifteDatum;
    std::uint32_t DoopDatum; // copy of the person's baptism date
    std::int32_t Gewicht;
    std::int32_t Lengte;
    std::uint32_t GeboorteTijd; // kept in the person record too
    std::uint32_t DoopPlaats;   // copy of the person's baptism place
    std::uint32_t AangifteBron;
    std::uint32_t GeboorteBron;
    std::uint32_t DoopBron;

    explicit GEBOORTE(std::int32_t persoon = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        Persoon = persoon;
    }
    friend bool operator==(const GEBOORTE& a, const GEBOORTE& b) { return GelijkBuiten(a, b, {}); }
};

// The death details of a person.
struct OVERLIJDEN
{
    std::int32_t Persoon;
    std::uint32_t OverlijdensTijd;
    std::uint32_t BegraafDatum; // copy of the person's burial date
    std::uint32_t AangifteDatum;
    std::uint8_t Begraafwijze;
    std::uint8_t Gereserveerd17[3];
    std::uint32_t Doodsoorzaak;
    std::uint32_t OverlijdensBron;
    std::uint32_t BegraafPlaats; // copy of the person's burial place
    std::uint32_t BegraafBron;
    std::uint32_t AangifteBron;

    explicit OVERLIJDEN(std::int32_t persoon = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        Persoon = persoon;
        Begraafwijze = BegraafwijzeBegraven;
    }
};

inline constexpr GenegeerdeBits kOverlijdenGenegeerd[] = {{17, 3}};

inline bool operator==(const OVERLIJDEN& a, const OVERLIJDEN& b)
{
    return GelijkBuiten(a, b, kOverlijdenGenegeerd);
}

// Relation forms of a relation-event record.
inline constexpr std::uint16_t RelatievormHuwelijk = 0;
inline constexpr std::uint16_t RelatievormPartnerschap = 1;
inline constexpr std::uint16_t RelatievormSamenleven = 2;
inline constexpr std::uint16_t RelatievormOverig = 3;
inline constexpr std::uint16_t RelatievormGeen = 4;
inline constexpr std::uint16_t RelatievormOnbekend = 5;

// The relation events of a couple; both partner entries of the couple carry its
// relation code.
struct HUWELIJK
{
    std::int32_t Persoon1;
    std::int32_t Persoon2; // the woman when the form was set from her side
    std::int32_t RelatieCode;
    std::uint16_t Relatievorm;
    // bits 0 and 1: 0 no divorce, 1 pronounced, 2 registered; bit 2 childless
    std::uint16_t Vlaggen;
    std::uint32_t OndertrouwDatum;
    std::uint32_t OndertrouwPlaats;
    std::uint32_t OndertrouwBron;
    std::uint32_t RelatieDatum; // civil marriage, registration or start
    std::uint32_t RelatiePlaats;
    std::uint32_t RelatieBron;
    std::uint32_t KerkDatum;
    std::uint32_t KerkPlaats;
    std::uint32_t KerkBron;
    std::uint32_t ScheidingDatum;
    std::uint32_t ScheidingPlaats;
    std::uint32_t ScheidingReden;
    std::uint32_t ScheidingBron;
    std::uint32_t Notitie;

    explicit HUWELIJK(std::int32_t relatieCode = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        RelatieCode = relatieCode;
    }

    std::uint16_t Scheiding() const { return Vlaggen & 3u; }
    void ZetScheiding(std::uint16_t soort) { Vlaggen = static_cast<std::uint16_t>((Vlaggen & ~3u) | (soort & 3u)); }
    bool Kinderloos() const { return Vlaggen & 4u; }
    void ZetKinderloos(bool aan) { Vlaggen = static_cast<std::uint16_t>(aan ? (Vlaggen | 4u) : (Vlaggen & ~4u)); }
};

// Fact kinds.
inline constexpr std::int32_t FeitAdres = 0;
inline constexpr std::int32_t FeitBeroep = 1;
inline constexpr std::int32_t FeitReligie = 2;
inline constexpr std::int32_t FeitEigen = 3; // named by the user: Tekst in the category store
inline constexpr std::int32_t FeitFunctie = 4;
inline constexpr std::int32_t FeitHeerlijkheid = 5;
inline constexpr std::int32_t FeitOnderscheiding = 6;
inline constexpr std::int32_t FeitOpleiding = 7;
inline constexpr std::int32_t FeitPredikaat = 8;
inline constexpr std::int32_t FeitTitel = 9;
inline constexpr std::int32_t FeitVermelding = 10;

// One fact of a person, linked to the person through the fact link file.
struct FEIT
{
    std::int32_t Nummer;
    std::int32_t Soort;
    std::uint32_t BeginDatum;
    // Postal code of an address: Windows-1252, at most 15 characters and a zero;
    // what follows the zero is of no meaning.
    char Postcode[16];
    std::int32_t Slot; // the record's slot in the fact data file
    std::uint32_t EindDatum;
    std::uint32_t Bron;
    std::uint32_t Tekst; // in the store of the kind: street, category, function ...
    std::uint32_t Plaats;
    std::uint32_t Land;
    std::uint32_t Beroep;
    std::uint32_t Religie;
    std::uint32_t Notitie;

    // The whole postal code is cleared, not only its first bytes, so a new
    // record never carries stray bytes into the file.
    explicit FEIT(std::int32_t nummer = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        Nummer = nummer;
    }
};

inline constexpr std::int32_t BronTypeOnbekend = -1;

// A source.
struct BRON
{
    std::int32_t Nummer;
    std::int32_t Type; // event type 0 to 12, BronTypeOnbekend when undetermined
    std::uint32_t Archief;
    std::int32_t Akte;
    std::uint32_t Notitie;
    std::int32_t Slot; // the record's slot in the source data file

    explicit BRON(std::int32_t nummer = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        Nummer = nummer;
        Type = BronTypeOnbekend;
    }
};

// Media kinds of a material item.
inline constexpr std::int32_t MediaAfbeelding = 0;
inline constexpr std::int32_t MediaAnder = 1;
inline constexpr std::int32_t MediaFilm = 2;
inline constexpr std::int32_t MediaGeluid = 3;
inline constexpr std::int32_t MediaNietBepaald = 4;

// A material item: a picture, film, sound or other file.
struct ARCHIVE
{
    std::int32_t Nummer;
    std::uint32_t Pad;
    std::uint32_t Titel;
    std::uint8_t Vlaggen; // bit 0: publish the item in output
    std::uint8_t Gereserveerd13[3];
    std::int32_t Mediasoort;
    std::int32_t Volgorde; // in a person's material list: the order of that person's link
    std::int32_t Slot;     // the record's slot in the material data file

    explicit ARCHIVE(std::int32_t nummer = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        Nummer = nummer;
        Mediasoort = MediaNietBepaald;
    }

    bool Publiceren() const { return Vlaggen & 1u; }
    void ZetPubliceren(bool aan) { Vlaggen = static_cast<std::uint8_t>(aan ? (Vlaggen | 1u) : (Vlaggen & ~1u)); }

    // Of the flag byte only the publish bit counts; the reserved bytes never.
    friend bool operator==(const ARCHIVE& a, const ARCHIVE& b)
    {
        return a.Nummer == b.Nummer && a.Pad == b.Pad && a.Titel == b.Titel && a.Publiceren() == b.Publiceren() &&
               a.Mediasoort == b.Mediasoort && a.Volgorde == b.Volgorde && a.Slot == b.Slot;
    }
};

// Group kinds (the kind word's signed remainder by 16); any other value is a
// group whose members were chosen by hand.
inline constexpr std::int32_t GroepSoortHandmatig = 0;
inline constexpr std::int32_t GroepSoortRegels = 1;
inline constexpr std::int32_t GroepSoortVerwanten = 2;

// Record kinds of the membership links: (person, 1, group, 6).
inline constexpr std::int32_t KoppelSoortPersoon = 1;
inline constexpr std::int32_t KoppelSoortGroep = 6;

// A named group of persons of the tree; its members are membership links.
struct GROEP
{
    std::uint32_t nummer;  // unique in the tree; 0 in an empty record
    std::uint32_t naam;    // text number in the group-name store
    std::uint32_t vlaggen; // bit 0: out of date; the other bits are written as 0
    std::uint32_t soort;   // kind word, see Soort
    std::uint32_t reserve; // written as 0; no part of equality

    GROEP() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

    std::uint32_t Nummer() const { return nummer; }
    void ZetNummer(std::uint32_t waarde) { nummer = waarde; }
    std::uint32_t Naam() const { return naam; }
    void SetNaam(std::uint32_t tekst) { naam = tekst; }
    // The stored members may no longer follow from the conditions.
    bool IsVerouderd() const { return vlaggen & 1u; }
    void SetVerouderd(bool aan) { vlaggen = aan ? (vlaggen | 1u) : (vlaggen & ~1u); }
    // 1 rule group, 2 kinship group, 0 any other kind word.
    std::int32_t Soort() const
    {
        const std::int32_t rest = static_cast<std::int32_t>(soort) % 16;
        return rest == GroepSoortRegels || rest == GroepSoortVerwanten ? rest : GroepSoortHandmatig;
    }
    void SetSoort(std::uint32_t woord) { soort = woord; }

    // Number, name, the out-of-date bit and the kind word; the other flag bits
    // and the reserved word take no part.
    friend bool operator==(const GROEP& a, const GROEP& b)
    {
        return a.nummer == b.nummer && a.naam == b.naam && ((a.vlaggen ^ b.vlaggen) & 1u) == 0 && a.soort == b.soort;
    }
};

// Operators of a field rule that need no value text.
inline constexpr std::int16_t ConditieGeenOperator = -2000;
inline constexpr std::int16_t ConditieIsLeeg = -1989;
inline constexpr std::int16_t ConditieIsNietLeeg = -1988;

// One field rule of a rule group: a category, a field, an operator and a value.
struct ConditieRegel
{
    static constexpr int kMaxTekst = 64;

    std::int32_t rubriek;  // category code of the selection table
    std::int32_t token;    // field code of that category
    std::int16_t conditie; // operator code; ConditieGeenOperator for none
    char16_t waarde[kMaxTekst + 1]; // zero-terminated; empty when a number is compared
    std::int32_t getal;    // yes/no, coded value, packed date or time, count
    std::uint32_t opties;  // bit 0 case-sensitive, bit 1 whole words

    ConditieRegel()
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        conditie = ConditieGeenOperator;
    }
    // A text rule: the text is left empty for "is leeg" and "is niet leeg" and
    // cut to 64 characters otherwise.
    ConditieRegel(std::int32_t categorie, std::int32_t veld, std::int16_t op, const QString& tekst, bool hoofdletters,
                  bool heleWoorden)
        : ConditieRegel()
    {
        rubriek = categorie;
        token = veld;
        conditie = op;
        opties = (hoofdletters ? 1u : 0u) | (heleWoorden ? 2u : 0u);
        if (op != ConditieIsLeeg && op != ConditieIsNietLeeg) {
            const qsizetype n = std::min<qsizetype>(tekst.size(), kMaxTekst);
            std::memcpy(waarde, tekst.utf16(), std::size_t(n) * sizeof(char16_t));
        }
    }
    // A rule that compares a number: the text stays empty.
    static ConditieRegel MetGetal(std::int32_t categorie, std::int32_t veld, std::int16_t op, std::int32_t waarde,
                                  bool hoofdletters, bool heleWoorden)
    {
        ConditieRegel r(categorie, veld, op, QString(), hoofdletters, heleWoorden);
        r.getal = waarde;
        return r;
    }

    std::int32_t Rubriek() const { return rubriek; }
    std::int32_t Token() const { return token; }
    std::int16_t Operator() const { return conditie; }
    // The value text up to its zero (at most 64 characters).
    QString Waarde() const
    {
        int n = 0;
        while (n < kMaxTekst && waarde[n] != 0) ++n;
        return QString::fromUtf16(waarde, n);
    }
    std::int32_t Getal() const { return getal; }
    bool Hoofdlettergevoelig() const { return opties & 1u; }
    bool HeleWoorden() const { return opties & 2u; }

    // The three codes, the text up to its zero, the number and the two option
    // bits.
    friend bool operator==(const ConditieRegel& a, const ConditieRegel& b)
    {
        return a.rubriek == b.rubriek && a.token == b.token && a.conditie == b.conditie && a.Waarde() == b.Waarde() &&
               a.getal == b.getal && ((a.opties ^ b.opties) & 3u) == 0;
    }
};

// Choice bits of a kinship selection (VerwantenKeuze::keuzes): byte 0 bits 0-4
// and byte 2 bits 0-3 are the main choices, the others add relatives.
namespace VerwantenKeuzeDelen {
inline constexpr std::uint32_t Persoon = 1u << 0;
inline constexpr std::uint32_t Voorgeslacht = 1u << 1;
inline constexpr std::uint32_t VoorEnNageslacht = 1u << 2;
inline constexpr std::uint32_t Nageslacht = 1u << 3;
inline constexpr std::uint32_t Verwanten = 1u << 4;
inline constexpr std::uint32_t PartnersPlusOuders = 1u << 5;
inline constexpr std::uint32_t Ouders = 1u << 6;
inline constexpr std::uint32_t BroersZusters = 1u << 7;
inline constexpr std::uint32_t Partners = 1u << 8;
inline constexpr std::uint32_t Kinderen = 1u << 9;
inline constexpr std::uint32_t KinderenPlusPartners = 1u << 10;
inline constexpr std::uint32_t KinderenOudersVanPartners = 1u << 11;
inline constexpr std::uint32_t BroersZustersPlusPartners = 1u << 12;
inline constexpr std::uint32_t BroersZustersOudersVanPartners = 1u << 13;
inline constexpr std::uint32_t Getuigen = 1u << 14;
inline constexpr std::uint32_t KoppelingenGekoppelden = 1u << 15;
inline constexpr std::uint32_t Stamreeks = 1u << 16;
inline constexpr std::uint32_t MatrilineaireReeks = 1u << 17;
inline constexpr std::uint32_t Genealogie = 1u << 18;
inline constexpr std::uint32_t NageslachtVrouwelijk = 1u << 19;
} // namespace VerwantenKeuzeDelen

// Which relatives of a reference person a kinship selection takes.
struct VerwantenKeuze
{
    std::uint32_t keuzes; // see VerwantenKeuzeDelen; unknown bits are carried along
    std::uint32_t graad;  // the degree for the choice "verwanten"

    VerwantenKeuze() : keuzes(VerwantenKeuzeDelen::Persoon), graad(3) {}
    friend bool operator==(const VerwantenKeuze&, const VerwantenKeuze&) = default;
};

// Condition kinds.
inline constexpr std::uint8_t ConditieSoortGeen = 0;
inline constexpr std::uint8_t ConditieSoortRegel = 1;
inline constexpr std::uint8_t ConditieSoortVerwanten = 2;

// A group condition: char16_t is the current layout with 16-bit texts, char the
// layout of older trees with 8-bit texts.
template <class C> struct Conditie;

template <> struct Conditie<char16_t>
{
    std::uint32_t groep;
    std::uint32_t persoon;      // reference person of a kinship selection; 0 for a field rule
    std::uint32_t recordnummer; // the condition's own slot, filled in when the tree adds it
    std::uint8_t soort;         // ConditieSoort...
    std::uint8_t opvulling[3];  // written as 0
    ConditieRegel regel;        // kind 1
    VerwantenKeuze keuze;       // kind 2

    explicit Conditie(std::uint32_t groepNummer = 0, std::uint32_t referentie = 0)
    {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        groep = groepNummer;
        persoon = referentie;
        regel = ConditieRegel();
        keuze = VerwantenKeuze();
    }

    void SetRegel(const ConditieRegel& r)
    {
        soort = ConditieSoortRegel;
        regel = r;
    }
    void SetVerwantenKeuze(const VerwantenKeuze& k)
    {
        soort = ConditieSoortVerwanten;
        keuze = k;
    }
    void SetGroep(std::uint32_t nummer) { groep = nummer; }
    std::uint32_t GroepNummer() const { return groep; }
    std::uint32_t Persoon() const { return persoon; }
    std::uint8_t Soort() const { return soort; }
    const ConditieRegel& GetRegel() const { return regel; }
    const VerwantenKeuze& GetVerwantenKeuze() const { return keuze; }
    void SetRecordNummer(std::uint32_t slot) { recordnummer = slot; }
    std::uint32_t RecordNummer() const { return recordnummer; }

    // Every field but the filler; the rule as its own equality says.
    friend bool operator==(const Conditie& a, const Conditie& b)
    {
        return a.groep == b.groep && a.persoon == b.persoon && a.recordnummer == b.recordnummer &&
               a.soort == b.soort && a.regel == b.regel && a.keuze == b.keuze;
    }
};

template <> struct Conditie<char>
{
    std::uint8_t Bytes[108];
};

struct ARCHIVE_UNTIL_61
{
    std::uint8_t Bytes[28];
};

struct MyHeritageValueAddVersie6
{
    std::uint8_t Bytes[16];
};

#pragma pack(pop)

struct DataFileTraits
{
    std::uint32_t slotSize;
    bool append;
    bool write;
    bool remove; // Delete and the deleted-slot counter
    bool create;
    bool checkSize;
    bool dirtyFlag; // IsDirtyFlag
};

// Only the types below have a data file; any other type fails to compile.
template <class T> inline constexpr DataFileTraits kDataFileTraits = T::no_data_file_for_this_type;

// clang-format off
//                                                          slot  append write  remove create check  dirtyFlag
template <> inline constexpr DataFileTraits kDataFileTraits<PERSOON>                   {148, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<GEBOORTE>                  { 44, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<HUWELIJK>                  { 76, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<OVERLIJDEN>                { 44, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<BRON>                      { 28, false, true,  false, true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<FEIT>                      { 68, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<ARCHIVE>                   { 32, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<GROEP>                     { 24, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<Conditie<char16_t>>        {176, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<MyHeritageMatch>           {128, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<MyHeritageValueAdd>        { 32, true,  false, true,  true,  false, true};
template <> inline constexpr DataFileTraits kDataFileTraits<Conditie<char>>            {112, false, false, false, false, false, false};
template <> inline constexpr DataFileTraits kDataFileTraits<ARCHIVE_UNTIL_61>          { 32, false, false, false, false, false, false};
template <> inline constexpr DataFileTraits kDataFileTraits<MyHeritageValueAddVersie6> { 20, false, false, false, false, false, false};
// clang-format on

static_assert(sizeof(PERSOON) == 144);
static_assert(sizeof(GEBOORTE) == 40);
static_assert(sizeof(OVERLIJDEN) == 40);
static_assert(sizeof(HUWELIJK) == 72);
static_assert(sizeof(FEIT) == 64);
static_assert(sizeof(BRON) == 24);
static_assert(sizeof(ARCHIVE) == 28);
static_assert(sizeof(GROEP) == 20);
static_assert(sizeof(Conditie<char16_t>) == 172);
static_assert(sizeof(Conditie<char>) == 108);
static_assert(sizeof(MyHeritageMatch) == 124);
static_assert(sizeof(MyHeritageValueAdd) == 28);
static_assert(sizeof(ARCHIVE_UNTIL_61) == 28);
static_assert(sizeof(MyHeritageValueAddVersie6) == 16);

// The offsets existing tree files fix.
static_assert(offsetof(PERSOON, Herkomst) == 20 && offsetof(PERSOON, GeboorteDatum) == 24 &&
              offsetof(PERSOON, Geslacht) == 32 && offsetof(PERSOON, Vlaggen) == 33 &&
              offsetof(PERSOON, Slot) == 40 && offsetof(PERSOON, DoopDatum) == 52 &&
              offsetof(PERSOON, ValueAdds) == 68 && offsetof(PERSOON, GeboorteTijd) == 72 &&
              offsetof(PERSOON, Achternaam) == 80 && offsetof(PERSOON, GeboortePlaats) == 100 &&
              offsetof(PERSOON, Onderzoek) == 116 && offsetof(PERSOON, ToestemmingNotitie) == 140);
static_assert(offsetof(GEBOORTE, GeboorteTijd) == 20 && offsetof(GEBOORTE, DoopBron) == 36);
static_assert(offsetof(OVERLIJDEN, Begraafwijze) == 16 && offsetof(OVERLIJDEN, Doodsoorzaak) == 20 &&
              offsetof(OVERLIJDEN, AangifteBron) == 36);
static_assert(offsetof(HUWELIJK, Relatievorm) == 12 && offsetof(HUWELIJK, OndertrouwDatum) == 16 &&
              offsetof(HUWELIJK, RelatieDatum) == 28 && offsetof(HUWELIJK, KerkDatum) == 40 &&
              offsetof(HUWELIJK, ScheidingDatum) == 52 && offsetof(HUWELIJK, Notitie) == 68);
static_assert(offsetof(FEIT, Postcode) == 12 && offsetof(FEIT, Slot) == 28 && offsetof(FEIT, Notitie) == 60);
static_assert(offsetof(BRON, Akte) == 12 && offsetof(BRON, Slot) == 20);
static_assert(sizeof(ConditieRegel) == 148 && sizeof(VerwantenKeuze) == 8);
static_assert(offsetof(GROEP, vlaggen) == 8 && offsetof(GROEP, soort) == 12 && offsetof(GROEP, reserve) == 16);
static_assert(offsetof(ConditieRegel, conditie) == 8 && offsetof(ConditieRegel, waarde) == 10 &&
              offsetof(ConditieRegel, getal) == 140 && offsetof(ConditieRegel, opties) == 144);
static_assert(offsetof(Conditie<char16_t>, soort) == 12 && offsetof(Conditie<char16_t>, regel) == 16 &&
              offsetof(Conditie<char16_t>, keuze) == 164);
static_assert(offsetof(ARCHIVE, Vlaggen) == 12 && offsetof(ARCHIVE, Mediasoort) == 16 &&
              offsetof(ARCHIVE, Slot) == 24);
