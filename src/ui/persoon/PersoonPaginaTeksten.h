#pragma once
// The texts the person pages compute from the shown person: the window
// caption, the burial line's five texts, the children panel's caption, the
// unlink captions of the family grids, and the field-code rules of the commit
// (which codes rebuild the life course, which mark a new online search, which
// fields mirror each other).

#include <QString>

#include <cstdint>
#include <optional>

// The parts of the main window's caption while a person is shown.
struct TitelDelen
{
    int profielen = 1;         // the number of settings profiles
    QString profiel;           // the name of the profile in use
    QString map;               // the tree's folder, with its trailing separator
    QString naam;              // the tree's base name
    std::uint32_t aantal = 0;  // persons in the tree
    QString voornamen;         // the texts of _NAMEFIRS, _NAMEPREF and _SURN
    QString tussenvoegsel;
    QString achternaam;
    std::int64_t nummering = 0; // the person's numbering value
    bool referentie = false;    // the person is the tree's reference person
};

QString PersoonVensterTitel(const TitelDelen& delen);

// The burial line by the burial kind (0 cremation, 1 burial, 2 science,
// 3 missing, 4 unknown), translated; none for any other kind.
struct BegrafenisTekst
{
    QString labelHint;  // hint of the top panel's label
    QString datumHint;  // hint of _BURIDATE
    QString label;      // the top panel's label
    QString plaatsHint; // hint of _BURIPLAC
    QString groep;      // the group label of the page "Overlijden"
};
std::optional<BegrafenisTekst> BegrafenisTeksten(int soort);

// "Kinderloos" or "Kinderen", with " (n)" when the person has children.
QString KinderenTitel(bool kinderloos, int aantal);

// The caption of an unlink item: role 0 parent, 1 partner, 2 child; sex 0
// female, 1 male, 2 undetermined (no role word); naam in natural order.
QString OntkoppelTekst(int rol, int geslacht, const QString& naam);

// A panel caption is HTML: "<" is written as "&lt;".
QString PaneelTekst(const QString& tekst);

// The commit's marks by field code: a date field rebuilds the life course and
// the relatives, a name, date or place field marks a new online search.
bool HerbouwVeld(const QString& code);
bool ZoekVeld(const QString& code);
// The twin of a mirrored field ("_BAPTDATE" <-> "_BAPTDATE2" ...), empty for none.
QString Tweeling(const QString& code);
bool IsDatumTweeling(const QString& code);
// The fields that hold a date: the rebuilding ones and the two registration dates.
bool DatumVeld(const QString& code);
// The message that refuses a typed date ("Deze datum bestaat niet (31 februari
// 2020)", "Geen datum: abc"); empty when the text may be stored.
QString DatumWeigering(const QString& tekst);

// An edit box's text as it is stored: without leading and trailing blanks and
// control characters.
QString VeldTrim(const QString& tekst);
