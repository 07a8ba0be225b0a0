#pragma once
// The report description that the report wizard writes: a template of the
// report language assembled from fixed header lines and the page parts
// "sj1.dat" ... "sj8.dat" of the wizard folder, in which the wizard words
// ("_WIZBEREIK", "_WIZKLEUR" ...) are replaced by the user's choices. Nothing
// here shows a window: the wizard window shows the messages collected here.

#include "platform/VclTypes.h"

#include <QString>
#include <QStringList>

struct WizardKeuzes
{
    enum class Bereik
    {
        Geen,
        Volledig, // "Volledig bestand"
        Deel,     // "Deel van het bestand"
        Persoon,  // "Alleen huidige persoon"
    };
    enum class Lijn
    {
        Beide,
        Mannen,
        Vrouwen,
    };

    QString map;           // where the site is generated, as typed
    bool genereer = true;  // "Maak de map aan indien nodig"
    Bereik bereik = Bereik::Volledig;
    bool voorgeslacht = false;
    bool nageslacht = true;
    Lijn lijn = Lijn::Beide;
    bool extraNaam = false;  // the surname index
    bool extraHoofd = false; // the index on initial letters
    QString letters = QStringLiteral("1");
    // Stored colour values, red in the lowest byte.
    TColor linkKleur = 0xFF0000;
    TColor bezochtKleur = 0x990000;
    TColor muisKleur = 0x0000FF;
    TColor achtergrondKleur = 0xCCFFFF;
    TColor bladKleur = 0x99FFFF;
    TColor letterKleur = clWindowText;
    QString lettertype = QStringLiteral("Tahoma");
    int lettergrootte = 10; // points
};

namespace WizardBeschrijving {

// The wizard words in their numbered order.
inline constexpr int kWoorden = 14;
const char16_t* Woord(int nummer);

// The value of "_WIZBEREIK": "_FAMIFILE", "_ASCE", "_DESC", "_FAMITREE" or
// "_PERS", the part range followed by ",_MALE" or ",_FEMA"; empty without a range.
QString BereikExpressie(const WizardKeuzes& keuzes);
// "#RRGGBB" of a stored colour; a system colour is resolved first.
QString Kleur(TColor kleur);
// The value of a wizard word.
QString Waarde(int woord, const WizardKeuzes& keuzes);

// Copies a page part's text with every wizard word replaced by its value; a
// word is a letter A-Z, a-z or "_" followed by letters, digits and "_", and is
// looked up whole and with case; all else is copied as it stands.
QString Vervang(const QString& deel, const WizardKeuzes& keuzes);

// The file name of the description for the name typed: the name trimmed, its
// extension (after a last dot) replaced by ".qsj", or ".qsj" added.
QString Bestandsnaam(const QString& naam);
// Why the name cannot be used (empty: it can): a path separator, "..", a
// double quote, a control character, or a file name over 200 characters.
// An empty name gives an empty text too: it only keeps "Volgende" disabled.
QString NaamBezwaar(const QString& naam);
// Why the folder cannot be written into the description: it holds a double quote.
QString MapBezwaar(const QString& map);
// The folder with a trailing delimiter, written with "\" as separator.
QString MapInBeschrijving(QString map);

struct Uitkomst
{
    bool gelukt = false;
    QString tekst;        // the whole description when gelukt
    QStringList fouten;   // the messages, in order, untranslated parts translated
    QStringList gelezen;  // the page parts read, in order
};

// Appends one page part with its header and trailer (without an extension:
// the part alone). False, with the message in fouten, when the part is missing
// or cannot be read.
bool SchrijfDeel(QString& tekst, const QString& extensie, const QString& naam, const QString& modus,
                 const QString& deel, const WizardKeuzes& keuzes, const QString& wizardMap, Uitkomst& uitkomst);

// The whole description from the choices and the parts in wizardMap. Stops at
// the first part that fails.
Uitkomst Maak(const WizardKeuzes& keuzes, const QString& wizardMap);

} // namespace WizardBeschrijving
