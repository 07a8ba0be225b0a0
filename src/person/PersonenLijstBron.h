#pragma once
// What the person list, the person order, the privacy decision and the fact
// order need of the open tree. The tree object answers from its files and text
// stores; tests answer from a small fixture. Every answer is unfiltered: the
// privacy decision itself reads through here, so these reads never consult it.
// An implementation must not call back into the person list: the list may hold
// its lock while it asks.

#include "person/RelatieIdx.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The text stores read here.
enum class TekstBestand : std::uint8_t
{
    Code,           // _cd
    Achternaam,     // _an
    Tussenvoegsel,  // _vv
    Voornamen,      // first names and call names
    Straat,         // _st
    Plaats,         // _pl
    Land,           // _ld
    Beroep,         // _bp
    Religie,        // _rl
    Bron,           // _br
    Notitie,        // _nt
    Categorie,      // _ct
    Functie,        // _fu
    Heerlijkheid,   // _hh
    Onderscheiding, // _os
    Opleiding,      // _ol
    Predikaat,      // _pk
    Titel,          // _ti
    Vermelding,     // _mt
};
inline constexpr int AantalTekstBestanden = 19;

// The user's privacy settings (section PreferencesPrivacy), with their defaults.
struct PrivacyInstellingen
{
    bool Active = true;
    std::int32_t YearsAfterDeath = 0;
    std::int32_t YearsAfterRelation = 75;
    std::int32_t YearsAfterBirth = 100;
    bool PublishNothing = true;
    bool PublishName = false;
    bool PublishText = false;
    QString TextToPublish = QStringLiteral("Niet publiceren");
};

// The dates of a person that the privacy decision reads from the tree.
enum class PrivacyDatumSoort : std::uint8_t
{
    OverlijdenAangifte, // the registration date of the death record: one date or none
    GeboorteAangifte,   // the registration date of the birth record: one date or none
    PartnerRelaties,    // the date of each partner relation, as the relation list gives it
    Feiten,             // of each fact, in the tree's order: its start date, else its end date
    Getuigenissen,      // of each witness link: the date of the event witnessed
};

// The person sort table: up to 19 key codes, ending at the first 0.
using PersoonSorteerTabel = std::array<std::int32_t, 19>;

class PersonenLijstBron
{
public:
    virtual ~PersonenLijstBron() = default;

    // The stored text of a text number in a store; a null text for 0 or a number
    // the store does not hold.
    virtual QString Tekst(TekstBestand bestand, std::uint32_t nummer) const = 0;
    // The text to sort by: the text the number is sorted as when it has one, else
    // its own text; a null text as for Tekst.
    virtual QString SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const = 0;
    // Replaces the contents of entries with the person's relation-index entries
    // in index order (none when the person has none). The caller reuses the
    // vector, so a walk over many persons allocates almost nothing.
    virtual void Relaties(std::uint32_t persoon, std::vector<RELATIE_IDX>& entries) const = 0;
    // The person sort table of the program settings (PersonsList, ColumnSort0..18).
    virtual PersoonSorteerTabel SorteerTabel() const = 0;
    // The privacy settings as they are now.
    virtual PrivacyInstellingen Privacy() const = 0;
    // The dates of one kind that the privacy decision reads of a person; 0 for a
    // relation, fact or event without a date. A missing record is no date; a
    // record that is there but cannot be read throws (StwError), and the
    // decision then hides the person.
    virtual std::vector<std::uint32_t> PrivacyDatums(std::uint32_t persoon, PrivacyDatumSoort soort) const = 0;
    // The generations of descendants through child entries, at most grens
    // (GeneratiesType3). A run that decides many persons answers from what it
    // walked before.
    virtual std::int32_t NageslachtGeneraties(std::uint32_t persoon, std::int32_t grens) const;
};
