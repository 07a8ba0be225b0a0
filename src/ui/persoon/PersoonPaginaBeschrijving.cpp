/*
 * Describes three pages as constant tables of controls, with their fields, captions and completion
 * lists, and holds no window code. Small helpers each fill one kind of line, while RelatieRegels
 * and Samen put longer lists together. A page function builds its table at the first call and
 * returns a reference to that same object from then on. The birth and death tables also point to
 * their placing function in PersoonIndeling, which knows the controls by name only, so the names
 * on both sides must agree.
 */
#include "ui/persoon/PersoonPaginaBeschrijving.h"

namespace PersoonPaginaBeschrijving {

namespace {

// The completion lists of the edit boxes (TFrmPersoonPaginas::Autoaanvullen).
constexpr int kGeenLijst = 0;
constexpr int kPlaatsen = 4;
constexpr int kRedenen = 5;
constexpr int kOorzaken = 6;
constexpr int kBronnen = 8;
// The longest text of a date field.
constexpr int kDatum = 31;

Onderdeel Kop(const char* naam, const char* code, bool klik = false)
{
    // C++ wants designated members in the order in which Onderdeel declares them, so moving a
    // member in the header means reordering these helpers too. Members not named keep their
    // defaults.
    return {.soort = Soort::Kop, .naam = naam, .code = code, .klik = klik};
}

// The field code doubles as the name of the edit box, which is how a layout refers to it; naam is
// the label's name only.
Onderdeel Veld(const char* naam, const char* code, int tag, int lengte = 0, const char* opschrift = nullptr)
{
    return {.soort = Soort::Veld, .naam = naam, .code = code, .tag = tag, .lengte = lengte, .opschrift = opschrift};
}

// naam stays null, because the check box is named by its code and carries its own caption.
Onderdeel Vinkje(const char* code)
{
    return {.soort = Soort::Vinkje, .code = code};
}

Onderdeel Rondje(const char* code)
{
    return {.soort = Soort::Rondje, .code = code};
}

// klik is set for each picture made here, so one that opens no popup cannot be made with this
// helper.
Onderdeel Beeld(const char* naam, const char* hint = nullptr)
{
    return {.soort = Soort::Beeld, .naam = naam, .hint = hint, .klik = true};
}

// The place in the list decides what the panel holds, so moving a line across a Paneel gives that
// control another parent.
Onderdeel Paneel(const char* naam)
{
    return {.soort = Soort::Paneel, .naam = naam};
}

// The date, place and source of an event of the relation with their labels,
// captioned as the relation's own.
std::vector<Onderdeel> RelatieRegels(const char* datum, const char* plaats, const char* bron, const char* datumLabel,
                                     const char* plaatsLabel, const char* bronLabel)
{
    // The last argument lets a label borrow a caption, so _MARLDATE is labelled as _RELASTAR is.
    // For the relation's own three fields both codes are the same. Only the date gets a maximum
    // length.
    return {
        Veld(datumLabel, datum, kGeenLijst, kDatum, "_RELASTAR"),
        Veld(plaatsLabel, plaats, kPlaatsen, 0, "_RELAPLAC"),
        Veld(bronLabel, bron, kBronnen, 0, "_RELASOUR"),
    };
}

// Joins what one braced list cannot, since RelatieRegels returns a whole vector. The first list is
// taken by value, so it can grow and be returned without changing the caller's. The lines of b
// come after those of a and are therefore made later.
std::vector<Onderdeel> Samen(std::vector<Onderdeel> a, const std::vector<Onderdeel>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The baptism fields carry the codes ending in 2, the twins of _BAPTDATE and _BAPTPLAC in the top
// panel, so the two sets keep different names. A field added here also needs a place and a tab
// position in GeboorteIndeling.
const VeldenPagina& Geboorte()
{
    // The static is built once and lives until the program ends, so references to the page and its
    // lists stay valid.
    static const VeldenPagina pagina{
        .pagina = "TabPersGeboorte",
        .splitter = "splitGeboorteBottom",
        .boven = "pnlGeboorteTop",
        .onderdelen =
            {
                Kop("LblGeboorteGroep", "_BIRTTIME"),
                Veld("LblGebTijd", "_BIRTTIME", kGeenLijst, 6),
                Veld("LblGebLengte", "_BIRTLENG", kGeenLijst, 6),
                Veld("LblGebGewicht", "_BIRTWEIG", kGeenLijst, 6),
                Vinkje("_STIL"),
                Veld("LblGebBron", "_BIRTSOUR", kBronnen),
                Kop("LblGebAangifteGroep", "_BIRRDATE"),
                Veld("LblGebAangifteDatum", "_BIRRDATE", kGeenLijst, kDatum),
                Veld("LblGebAangifteBron", "_BIRRSOUR", kBronnen),
                Kop("LblDoopGroep", "_BAPTDATE2"),
                Veld("LblDoopDatum", "_BAPTDATE2", kGeenLijst, kDatum),
                Veld("LblDoopPlaats", "_BAPTPLAC2", kPlaatsen),
                Veld("LblDoopBron", "_BAPTSOUR", kBronnen),
            },
        .getuigen = "pnlGeboorteGetuigen",
        .notitie = "pnlGeboorteNotitie",
        .notitieCode = "_BIRTNOTE",
        .indeling = &PersoonIndeling::GeboorteIndeling,
    };
    return pagina;
}

const VeldenPagina& Relatie()
{
    // The heading (the form's name) and its picture open the form's popup.
    static const char* const kVorm = "Klik op muisknop voor wijzigen van relatievorm";
    // The heading is written out in full because Kop has no parameter for a text or a hint. In the
    // last sub-page the order alone puts _DIVSPOK and _DIVREG into pnlBeeindiging, and the date,
    // place, source and reason into PnlScheiding.
    static const VeldenPagina pagina{
        .pagina = "TabPersHuwelijk",
        .splitter = "splitHuwelijkBottom",
        .boven = "PnlTabHuwelijk",
        .onderdelen = Samen(
            {
                {.soort = Soort::Kop, .naam = "lblHuwelijk", .tekst = "Huwelijk", .hint = kVorm, .klik = true},
                Beeld("imgHuwelijk", kVorm),
            },
            RelatieRegels("_RELASTAR", "_RELAPLAC", "_RELASOUR", "LblTHHDatum1", "LblTHHPlaats1", "LblTHHBron1")),
        .boek = "PageHuwelijk",
        .subPaginas =
            {
                {"TabTHHOndertrouw", "Ondertrouw",
                 RelatieRegels("_MARLDATE", "_MARLPLAC", "_MARLSOUR", "LblTHHDatum2", "LblTHHPlaats2",
                               "LblTHHBron2")},
                {"TabTHHKHuwelijk", "Kerkelijk huwelijk",
                 RelatieRegels("_MARCDATE", "_MARCPLAC", "_MARCSOUR", "LblTHHDatum3", "LblTHHPlaats3",
                               "LblTHHBron3")},
                {"TabTHHOntbintenis", "Beëindiging",
                 Samen(Samen({Paneel("pnlBeeindiging"), Rondje("_DIVSPOK"), Rondje("_DIVREG"), Paneel("PnlScheiding")},
                             RelatieRegels("_DIVDATE", "_DIVPLAC", "_DIVSOUR", "LblTHHDatum4", "Label7",
                                           "LblTHHBron4")),
                       {Veld("LblTHOReden", "_DIVREAS", kRedenen)})},
            },
        .getuigen = "pnlHuwelijkGetuigen",
        .notitie = "pnlHuwelijkNotitie",
        .notitieCode = "_RELANOTE",
    };
    return pagina;
}

// _DEAT occurs twice: in the heading it only points to the group whose caption is shown, and in
// the check box it is the field itself.
const VeldenPagina& Overlijden()
{
    // The names and codes are those that OverlijdenIndeling places. One that stood on a single
    // side would be a control without a place, or a place without a control.
    static const VeldenPagina pagina{
        .pagina = "TabPersOverlijden",
        .splitter = "splitOverlijden",
        .boven = "pnlOverlijdenTop",
        .onderdelen =
            {
                Kop("LblOverlijdenGroep", "_DEAT"),
                Vinkje("_DEAT"),
                Veld("LblOvlTijd", "_DEATTIME", kGeenLijst, 12),
                Veld("LblOvlOorzaak", "_DEATCAUS", kOorzaken),
                Veld("LblOvlBron", "_DEATSOUR", kBronnen),
                Kop("LblAangifteGroep", "_DEARDATE"),
                Veld("LblAangifteDatum", "_DEARDATE", kGeenLijst, kDatum),
                Veld("LblAangifteBron", "_DEARSOUR", kBronnen),
                // The burial heading opens the burial-kind popup, as its picture does.
                Kop("LblBegrafenisGroep", "_BURIDATE2", true),
                Beeld("imgBegrafenis"),
                Veld("LblBgrDatum", "_BURIDATE2", kGeenLijst, kDatum),
                Veld("LblBgrPlaats", "_BURIPLAC2", kPlaatsen),
                Veld("LblBgrBron", "_BURISOUR", kBronnen),
            },
        .getuigen = "pnlOverlijdenGetuigen",
        .notitie = "pnlOverlijdenNotitie",
        .notitieCode = "_DEATNOTE",
        .indeling = &PersoonIndeling::OverlijdenIndeling,
    };
    return pagina;
}

} // namespace PersoonPaginaBeschrijving
