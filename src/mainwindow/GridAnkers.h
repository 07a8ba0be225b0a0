#pragma once
// The links inside the person window's grids. A link is a person number (the
// person's online match page) or a text with the placeholders of the tree's
// folders. Links come from tree data, which may come from anyone: only http and
// https addresses and existing files inside the tree's folders that are no
// program or link are opened.

#include <QString>

#include <cstdint>

namespace GridAnkers {

// The folders a link may name: the material folder ("$MATERIAAL") and the four
// aliases ("$STIRWEN1" to "$STIRWEN4"); empty ones count for nothing.
struct Mappen
{
    QString materiaal;
    QString alias[4];
};

// The person number of a link: a whole number from 1 to 4294967295 written in
// digits only; 0 for any other text.
std::uint32_t PersoonNummer(const QString& anker);

// Every placeholder replaced by its folder, without regard to case: first
// "$MATERIAAL", then "$STIRWEN1" to "$STIRWEN4".
QString Uitwerken(const QString& anker, const Mappen& mappen);

enum class Soort
{
    Persoon, // the match page of the person
    Adres,   // an http or https address
    Bestand, // a file inside the tree's folders
    Geweigerd,
};

struct Besluit
{
    Soort soort = Soort::Geweigerd;
    std::uint32_t persoon = 0;
    // The address, or the file's real path (every symbolic link resolved).
    QString doel;
    // Why a link is refused (for the log).
    QString reden;
};

// What a click on the link opens. A file name without a folder is taken in the
// material folder; stored backslashes are separators.
Besluit Beslis(const QString& anker, const Mappen& mappen);

} // namespace GridAnkers
