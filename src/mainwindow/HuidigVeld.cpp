/*
 * Turns a control's field code into the value list that goes with it. The code is compared with
 * the codes of a fixed table, where several codes can share one row. A match hands on that row's
 * list, caption word and index with the search flag set, and a code without a row falls back on
 * the defaults of Keuze.
 */
#include "mainwindow/HuidigVeld.h"

#include <initializer_list>

namespace HuidigVeld {

namespace {

struct Regel
{
    std::initializer_list<const char*> codes;
    stwf lijst;
    const char* woord;
    // Set by hand and independent of the row order: _SURN stands in the second row but gives 3.
    int index;
};

const Regel kRegels[] = {
    {{"_CODE"}, stwf::Code, "Code", 0},
    {{"_SURN"}, stwf::Achternaam, "Achternaam", 3},
    {{"_NAMEPREF"}, stwf::Tussenvoegsel, "Tussenvoegsel", 2},
    {{"_NAMEFIRS", "_NAMENICK"}, stwf::Voornaam, "Voor- of roepnaam", 1},
    {{"_BIRTPLAC", "_BAPTPLAC", "_DEATPLAC", "_BURIPLAC", "_RELAPLAC", "_MARLPLAC", "_MARCPLAC", "_DIVPLAC",
      "_BURIPLAC2", "_BAPTPLAC2"},
     stwf::Plaats,
     "Plaats",
     6},
    {{"_BIRTSOUR", "_BIRRSOUR", "_BAPTSOUR", "_RELASOUR", "_MARLSOUR", "_MARCSOUR", "_DIVSOUR", "_DEATSOUR",
      "_DEARSOUR", "_BURISOUR"},
     stwf::Bron,
     "Bron",
     19},
    {{"_INQUVAR1CAT", "_INQUVAR2CAT", "_INQUVAR3CAT"}, stwf::Uitzoeken, "Uitzoeken", 18},
    {{"_DEATCAUS"}, stwf::OorzaakOverlijden, "Oorzaak overlijden", 16},
    {{"_DIVREAS"}, stwf::RedenScheiding, "Reden scheiding", 17},
    {{"_NOTE", "_BIRTNOTE", "_RELANOTE", "_DEATNOTE", "_PERMNOTE"}, stwf::Notitie, "Notitie", 20},
    // The material texts: the caption says "Diversen" while the selector shows "Materiaal".
    {{"_PHOTTITL"}, stwf::MateriaalTekst, "Diversen", 22},
};

} // namespace

Keuze VoorVeld(const QString& code)
{
    // Whole strings are compared, case included, so _BURIPLAC does not catch _BURIPLAC2 and both
    // need an entry.
    for (const Regel& r : kRegels)
        for (const char* c : r.codes)
            if (code == QLatin1String(c)) return {r.lijst, r.woord, r.index, true};
    return {};
}

} // namespace HuidigVeld
