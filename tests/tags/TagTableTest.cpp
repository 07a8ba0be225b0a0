// The tag table against the records it is taken from: every token a record gives
// is checked against that record's own list, the table's shape against the kind
// table, and the lookups by name and by token at their edges.

#include "tags/TagTable.h"

#include <gtest/gtest.h>

#include <QSet>
#include <map>
#include <set>
#include <vector>

namespace {

// A tag name with the token its row must have, for sources that give no more than that. The kinds
// of such rows are checked through KindList.
struct NamedToken
{
    const char16_t* name;
    // Several lists may give the same name, such as _CODE with 106 in three of them. Each entry is
    // looked up by itself, so a token changed in the table has to be changed in all of them.
    std::int32_t token;
};

// A row given with its token, kind and flags. Some of these names, such as _SETEXP, also stand in
// kKindLists; the shape test joins both into sets, so the overlap does no harm.
struct FullRow
{
    const char16_t* name;
    std::int32_t token;
    std::int32_t kind;
    // Compared as a whole value, so one bit more or less fails: _SETEXP has to have 0x14 and _TRAN
    // 0x10.
    std::int32_t flags;
};

// A row that carries a caption besides its token and kind. Being left out of this list is a
// statement too: the caption test then demands that the row has none.
struct CaptionRow
{
    const char16_t* name;
    std::int32_t token;
    std::int32_t kind;
    // Compared letter for letter, with case, and set in every entry of the list.
    const char16_t* caption;
};

// The names that make up one kind, without tokens. The full set of a kind is this list joined with
// the rows of that kind in kStructuralRows; kinds 0, 7 to 12 and 99 have no list and rest on those
// rows alone.
struct KindList
{
    std::int32_t kind;
    // The order means nothing, because the test puts the names in a set.
    std::vector<const char16_t*> names;
};

// The tokens the person model uses, as its field-code list gives them.
const NamedToken kPersonModelTokens[] = {
    {u"_PERSBOLD", 459}, {u"_PERSITAL", 460}, {u"_PERSUNDE", 461}, {u"_PERSCOLO", 462}, {u"_PRIVREAS", 463},
    {u"_CHILSORT", 464}, {u"_RELASORT", 465}, {u"_GROU", 466}, {u"_PHOTPRIV", 467}, {u"_CODE", 106},
    {u"_SURN", 3}, {u"_NAMEPREF", 104}, {u"_NAMEFIRS", 105}, {u"_NAMENICK", 96}, {u"_SEX", 46}, {u"_NOTE", 69},
    {u"_STIL", 107}, {u"_BIRTDATE", 35}, {u"_BIRTPLAC", 38}, {u"_BIRTNOTE", 70}, {u"_BIRTTIME", 39},
    {u"_BIRTLENG", 37}, {u"_BIRTWEIG", 36}, {u"_BIRTSOUR", 34}, {u"_BIRRDATE", 2}, {u"_BIRRSOUR", 1},
    {u"_BAPTDATE", 17}, {u"_BAPTPLAC", 18}, {u"_BAPTSOUR", 16}, {u"_DEATDATE", 75}, {u"_DEATPLAC", 77},
    {u"_DEATNOTE", 72}, {u"_DEATTIME", 78}, {u"_DEATCAUS", 76}, {u"_DEATSOUR", 74}, {u"_DEARDATE", 114},
    {u"_DEARSOUR", 115}, {u"_BURIDATE", 9}, {u"_BURIPLAC", 10}, {u"_BURISOUR", 8}, {u"_BURI", 7},
    {u"_CREM", 14}, {u"_PHOTTITL", 21}, {u"_WITN", 40}, {u"_CHIL", 49}, {u"_AGE", 57}, {u"_CHILLESS", 61},
    {u"_RELALESS", 62}, {u"_FEMA", 63}, {u"_RELANOTE", 71}, {u"_DEAT", 73}, {u"_MALE", 79}, {u"_FAMI", 80},
    {u"_PRIV", 84}, {u"_RELA", 86}, {u"_RELASTAR", 89}, {u"_RELAPLAC", 93}, {u"_FATH", 100}, {u"_SCIE", 112},
    {u"_LOST", 113}, {u"_MARR", 123}, {u"_REGI", 124}, {u"_TOGE", 125}, {u"_OTHE", 126}, {u"_UNRE", 127},
    {u"_NORE", 128}, {u"_MARCDATE", 131}, {u"_MARCPLAC", 132}, {u"_MARCSOUR", 133}, {u"_FACT", 164},
    {u"_CODEINTE", 179}, {u"_INQUBIRT", 252}, {u"_INQURELA", 253}, {u"_INQUCHIL", 254}, {u"_INQUDEAT", 255},
    {u"_INQUVAR1", 256}, {u"_INQUVAR2", 257}, {u"_INQUVAR3", 258}, {u"_INQUVAR1CAT", 259},
    {u"_INQUVAR2CAT", 260}, {u"_INQUVAR3CAT", 261}, {u"_PERMCHCK", 262}, {u"_PERMNOTE", 263}, {u"_BIRW", 265},
    {u"_DERW", 269}, {u"_RELASOUR", 273}, {u"_MARLDATE", 274}, {u"_MARLPLAC", 275}, {u"_MARLSOUR", 276},
    {u"_DIVREAS", 279}, {u"_DIVSOUR", 280}, {u"_DIVSPOK", 281}, {u"_DIVREG", 282}, {u"_DIVDATE", 283},
    {u"_RELADIV", 283}, {u"_DIVPLAC", 284}, {u"_MARW", 287}, {u"_EXCLVERI", 458}, {u"_UNBU", 468},
    {u"_SEXUN", 490}, {u"_MHSRCH", 499}, {u"_MHSRCHERR", 500}, {u"_MHVLAD", 503}, {u"_MHALL", 504},
};

// The list codes of the person window's grids.
const NamedToken kListCodes[] = {
    {u"_GROU", 466}, {u"_WITN", 40}, {u"_CHIL", 49}, {u"_FAMI", 80}, {u"_RELA", 86}, {u"_FATH", 100},
    {u"_FACT", 164}, {u"_BIRW", 265}, {u"_DERW", 269}, {u"_MARW", 287},
};

// Sort keys of the template sets and the item kinds of question dialogs.
const NamedToken kSetKeyTokens[] = {
    {u"_CODE", 106}, {u"_SURN", 3}, {u"_NAMEPREF", 104}, {u"_NAMEFIRS", 105}, {u"_NAMENICK", 96},
    {u"_BIRTDATE", 35}, {u"_BIRTPLAC", 38}, {u"_BAPTDATE", 17}, {u"_BAPTPLAC", 18}, {u"_DEATDATE", 75},
    {u"_DEATPLAC", 77}, {u"_BURIPLAC", 10}, {u"_RELASTAR", 89}, {u"_CODEINTE", 179}, {u"_DIALRADIO", 221},
    {u"_DIALCHECK", 222}, {u"_DIALEDIT", 223}, {u"_DIALNEDI", 224}, {u"_NAMESORT", 471}, {u"_DESCGENE", 243},
    {u"_DESCBRAN", 244}, {u"_SORTCASE", 246}, {u"_SORTNOCA", 247}, {u"_SORTNUM", 248}, {u"_SORTDATE", 249},
    {u"_SORTORDE", 245},
};

// Field codes of the text-maintenance rows.
const NamedToken kFieldUseTokens[] = {
    {u"_CODE", 106}, {u"_SURN", 3}, {u"_NAMEPREF", 104}, {u"_NAMEFIRS", 105}, {u"_NAMENICK", 96},
    {u"_NOTE", 69}, {u"_BIRTPLAC", 38}, {u"_BIRTNOTE", 70}, {u"_BIRTSOUR", 34}, {u"_BIRRSOUR", 1},
    {u"_BAPTPLAC", 18}, {u"_BAPTSOUR", 16}, {u"_DEATPLAC", 77}, {u"_DEATNOTE", 72}, {u"_DEATCAUS", 76},
    {u"_DEATSOUR", 74}, {u"_DEARSOUR", 115}, {u"_BURIPLAC", 10}, {u"_BURISOUR", 8}, {u"_RELANOTE", 71},
    {u"_RELAPLAC", 93}, {u"_MARCPLAC", 132}, {u"_MARCSOUR", 133}, {u"_INQUVAR1CAT", 259},
    {u"_INQUVAR2CAT", 260}, {u"_INQUVAR3CAT", 261}, {u"_PERMNOTE", 263}, {u"_RELASOUR", 273},
    {u"_MARLPLAC", 275}, {u"_MARLSOUR", 276}, {u"_DIVREAS", 279}, {u"_DIVSOUR", 280}, {u"_DIVPLAC", 284},
    {u"_FACTNOTE", 144}, {u"_FACTCITY", 147}, {u"_FACTSTRE", 145}, {u"_FACTCOUN", 148}, {u"_FACTOCCU", 150},
    {u"_FACTRELI", 151}, {u"_FACTCAT", 159}, {u"_FACTSOCF", 157}, {u"_FACTESTA", 158}, {u"_FACTPROM", 153},
    {u"_FACTEDUC", 156}, {u"_FACTPRED", 154}, {u"_FACTTITL", 152}, {u"_MENT", 175}, {u"_FACTSOUR", 143},
};

// The four pairs of names that share one token.
const NamedToken kAliasTokens[] = {
    {u"_DIVDATE", 283}, {u"_RELADIV", 283}, {u"_RELACDAT", 299}, {u"_CONTDATE", 299}, {u"_FACTREMA", 144},
    {u"_FACTNOTE", 144}, {u"_PRIVFILT", 370}, {u"_PREFPRIVFILT", 370},
};

// Field codes and value words of the selection rules, by the tag their caption names.
const NamedToken kSelectionFieldTokens[] = {
    {u"_BURITYPE", 6}, {u"_WITNAMOU", 41}, {u"_CHILAMOU", 50}, {u"_CHILTYPE", 53}, {u"_PARETYPE", 54},
    {u"_RELAAMOU", 88}, {u"_RELATYPE", 95}, {u"_ADOP", 120}, {u"_FOST", 121}, {u"_BIOL", 122},
    {u"_FACTSTAR", 141}, {u"_FACTSTOP", 142}, {u"_FACTZIP", 146}, {u"_FACTAMOU", 149}, {u"_OCCU", 165},
    {u"_RELI", 166}, {u"_ADDR", 168}, {u"_TITL", 169}, {u"_PROM", 170}, {u"_PRED", 171}, {u"_EDUC", 172},
    {u"_SOCF", 173}, {u"_ESTA", 174}, {u"_MISC", 176}, {u"_BIRWAMOU", 266}, {u"_DERWAMOU", 270}, {u"_DIV", 278},
    {u"_MARWAMOU", 288}, {u"_REREPLAC", 290}, {u"_REREDATE", 291}, {u"_RERESOUR", 292}, {u"_CONTPLAC", 297},
    {u"_CONTSOUR", 298}, {u"_STEP", 417}, {u"_LEGA", 418}, {u"_MHALLP", 505}, {u"_MHALLC", 506},
    {u"_MHALLR", 507}, {u"_MHSMRT", 508}, {u"_MHSMRTP", 509}, {u"_MHSMRTC", 510}, {u"_MHSMRTR", 511},
    {u"_MHRCRD", 512}, {u"_MHRCRDP", 513}, {u"_MHRCRDC", 514}, {u"_MHRCRDR", 515},
};

// Structural rows and the value rows that need a parameter list: token, kind, flags.
const FullRow kStructuralRows[] = {
    {u"_METAINFO", 372, 0, 0x00},
    {u"_METAEND", 373, 0, 0x00},
    {u"_METAPATH", 374, 0, 0x00},
    {u"_METAWINDOW", 375, 0, 0x00},
    {u"_METAHOST", 376, 0, 0x00},
    {u"_METAHOSTID", 377, 0, 0x00},
    {u"_METAHOSTPW", 378, 0, 0x00},
    {u"_METALINK", 379, 0, 0x00},
    {u"_SJABINC", 386, 0, 0x00},
    {u"_METAPRIVATE", 389, 0, 0x00},
    {u"_ON", 402, 0, 0x00},
    {u"_OFF", 403, 0, 0x00},
    {u"_SETEXP", 203, 1, 0x14},
    {u"_TRAN", 368, 1, 0x10},
    {u"_KINCODE", 444, 1, 0x11},
    {u"_SETAMOU", 204, 2, 0x14},
    {u"_SETORDE", 213, 2, 0x14},
    {u"_DIALEXP", 218, 2, 0x11},
    {u"_USES", 371, 2, 0x14},
    {u"_KINSDEGRCIVI", 445, 2, 0x14},
    {u"_KINSDEGRCANO", 446, 2, 0x14},
    {u"_VAROUT", 453, 2, 0x14},
    {u"_SETORDESORT", 552, 2, 0x14},
    {u"_BEGI", 5, 7, 0x09},
    {u"_WITNBEGI", 42, 7, 0x01},
    {u"_PERSBEGI", 82, 7, 0x09},
    {u"_BIRWBEGI", 108, 7, 0x09},
    {u"_BAPWBEGI", 110, 7, 0x09},
    {u"_DERWBEGI", 116, 7, 0x09},
    {u"_BURWBEGI", 118, 7, 0x09},
    {u"_RERWBEGI", 135, 7, 0x09},
    {u"_MARWBEGI", 137, 7, 0x01},
    {u"_FACTBEGI", 139, 7, 0x01},
    {u"_LOOPBEGI", 183, 7, 0x09},
    {u"_SWAPBEGI", 225, 7, 0x09},
    {u"[&", 227, 7, 0x09},
    {u"[:", 229, 7, 0x09},
    {u"[?", 231, 7, 0x09},
    {u"_ANNOBEGI", 311, 7, 0x09},
    {u"_WRITBEGI", 391, 7, 0x09},
    {u"_CHILBEGI", 51, 8, 0x01},
    {u"_MOTHBEGI", 66, 8, 0x01},
    {u"_RELABEGI", 90, 8, 0x01},
    {u"_FATHBEGI", 102, 8, 0x01},
    {u"_PHOTBEGI", 177, 8, 0x01},
    {u"_FUNCBEGI", 180, 8, 0x11},
    {u"_SETBEGI", 201, 8, 0x11},
    {u"_MATBEGI", 544, 8, 0x01},
    {u"_ELSE", 4, 9, 0x29},
    {u"_END", 19, 9, 0x29},
    {u"_WITNEND", 44, 9, 0x29},
    {u"_RECOEND", 48, 9, 0x29},
    {u"_CHILEND", 52, 9, 0x29},
    {u"_LISTEND", 59, 9, 0x29},
    {u"_MOTHEND", 67, 9, 0x29},
    {u"_PERSEND", 83, 9, 0x29},
    {u"_RELAEND", 91, 9, 0x29},
    {u"_FATHEND", 103, 9, 0x29},
    {u"_BIRWEND", 109, 9, 0x29},
    {u"_BAPWEND", 111, 9, 0x29},
    {u"_DERWEND", 117, 9, 0x29},
    {u"_BURWEND", 119, 9, 0x29},
    {u"_RERWEND", 136, 9, 0x29},
    {u"_MARWEND", 138, 9, 0x29},
    {u"_FACTEND", 140, 9, 0x29},
    {u"_PHOTEND", 178, 9, 0x29},
    {u"_FUNCEND", 181, 9, 0x29},
    {u"_LOOPEND", 184, 9, 0x29},
    {u"_BRK", 185, 9, 0x09},
    {u"_SETEND", 202, 9, 0x29},
    {u"_SWAPEND", 226, 9, 0x29},
    {u"&]", 228, 9, 0x28},
    {u":]", 230, 9, 0x28},
    {u"?]", 232, 9, 0x28},
    {u"_ANNOEND", 312, 9, 0x29},
    {u"_SJABEFOR", 388, 9, 0x29},
    {u"_WRITEND", 392, 9, 0x29},
    {u"_MATEND", 545, 9, 0x29},
    {u"_SETDEF", 195, 10, 0x11},
    {u"_SETDEL", 196, 10, 0x11},
    {u"_SETADD", 197, 10, 0x11},
    {u"_SETSUB", 198, 10, 0x11},
    {u"_SETCLR", 199, 10, 0x11},
    {u"_SETSORT", 205, 10, 0x11},
    {u"_SETREVSORT", 206, 10, 0x11},
    {u"_SETTRUNPREV", 209, 10, 0x11},
    {u"_SETTRUNNEXT", 210, 10, 0x11},
    {u"_SETFILL", 211, 10, 0x11},
    {u"_SETSPLICE", 212, 10, 0x11},
    {u"_DIALDEF", 215, 10, 0x11},
    {u"_DIALERR", 216, 10, 0x11},
    {u"_DIALADD", 217, 10, 0x11},
    {u"_DIALCLR", 219, 10, 0x11},
    {u"_DIALDEL", 220, 10, 0x11},
    {u"_FILECOPY", 384, 10, 0x11},
    {u"_FILECOPYBACK", 385, 10, 0x11},
    {u"_PROGRESS", 390, 10, 0x01},
    {u"_DIFFDATE", 401, 10, 0x10},
    {u"_VARDEF", 447, 10, 0x11},
    {u"_VARADD", 448, 10, 0x11},
    {u"_VARSUB", 449, 10, 0x11},
    {u"_VARMUL", 450, 10, 0x11},
    {u"_VARDIV", 451, 10, 0x11},
    {u"_VARMOD", 452, 10, 0x11},
    {u"_VARIN", 454, 10, 0x11},
    {u"_VARDEL", 455, 10, 0x11},
    {u"_VARMIN", 456, 10, 0x11},
    {u"_VARMAX", 457, 10, 0x11},
    {u"_VARABS", 472, 10, 0x11},
    {u"_DIALINFO", 488, 10, 0x11},
    {u"_RECO", 47, 11, 0x11},
    {u"_LIST", 58, 11, 0x11},
    {u"_SORT", 97, 11, 0x11},
    {u"_SJABBEGI", 380, 11, 0x00},
    {u"_SJABEND", 381, 11, 0x00},
    {u"_SJABFOR", 387, 12, 0x00},
    {u"_PERSBOLD", 459, 99, 0x00},
    {u"_PERSITAL", 460, 99, 0x00},
    {u"_PERSUNDE", 461, 99, 0x00},
    {u"_PERSCOLO", 462, 99, 0x00},
    {u"_PRIVREAS", 463, 99, 0x00},
    {u"_CHILSORT", 464, 99, 0x00},
    {u"_RELASORT", 465, 99, 0x00},
    {u"_GROU", 466, 99, 0x00},
    {u"_PHOTPRIV", 467, 99, 0x00},
    {u"_ALLWAMOU", 470, 99, 0x00},
    {u"_PERSUSECOLO", 558, 99, 0x00},
};

// The rows with a caption.
const CaptionRow kCaptionRows[] = {
    {u"_CODE", 106, 1, u"Code"},
    {u"_SURN", 3, 1, u"Achternaam"},
    {u"_NAMEPREF", 104, 1, u"Tussenvoegsel"},
    {u"_NAMEFIRS", 105, 1, u"Voornaam"},
    {u"_NAMENICK", 96, 1, u"Roepnaam"},
    {u"_SEX", 46, 2, u"Geslacht"},
    {u"_NOTE", 69, 1, u"Notitie persoon"},
    {u"_NOTESECRET", 546, 1, u"Notitie persoon geheim"},
    {u"_STIL", 107, 2, u"Levenloos geboren"},
    {u"_BIRTDATE", 35, 3, u"Geboortedatum"},
    {u"_BIRTPLAC", 38, 1, u"Geboorteplaats"},
    {u"_BIRTNOTE", 70, 1, u"Geboortenotitie"},
    {u"_BIRTNOTESECRET", 547, 1, u"Geboortenotitie geheim"},
    {u"_BIRTTIME", 39, 4, u"Geboortetijd"},
    {u"_BIRTLENG", 37, 1, u"Lengte bij geboorte"},
    {u"_BIRTWEIG", 36, 1, u"Gewicht bij geboorte"},
    {u"_BIRTSOUR", 34, 1, u"Bron bij geboorte"},
    {u"_BIRRDATE", 2, 3, u"Datum geboorteregistratie"},
    {u"_BIRRSOUR", 1, 1, u"Bron geboorteregistratie"},
    {u"_BAPTDATE", 17, 3, u"Datum doop"},
    {u"_BAPTPLAC", 18, 1, u"Plaats doop"},
    {u"_BAPTSOUR", 16, 1, u"Bron doop"},
    {u"_DEATDATE", 75, 3, u"Datum overlijden"},
    {u"_DEATPLAC", 77, 1, u"Plaats overlijden"},
    {u"_DEATNOTE", 72, 1, u"Notitie overlijden"},
    {u"_DEATTIME", 78, 4, u"Tijdstip overlijden"},
    {u"_DEATCAUS", 76, 1, u"Oorzaak overlijden"},
    {u"_DEATSOUR", 74, 1, u"Bron overlijden"},
    {u"_DEARDATE", 114, 3, u"Datum overlijdenregistratie"},
    {u"_DEARSOUR", 115, 1, u"Bron overlijdenregistratie"},
    {u"_CREMDATE", 12, 3, u"Datum crematie"},
    {u"_BURIDATE", 9, 3, u"Datum begrafenis"},
    {u"_CREMPLAC", 13, 1, u"Plaats creatie"},
    {u"_BURIPLAC", 10, 1, u"Plaats begrafenis"},
    {u"_CREMSOUR", 11, 1, u"Bron crematie"},
    {u"_BURISOUR", 8, 1, u"Bron begrafenis"},
};

// The names of every value row, by kind.
const KindList kKindLists[] = {
    {1, {
        u"_CODEINTE", u"_CODE", u"_LINK", u"_SURN", u"_NAMEPREF", u"_NAMEFIRS", u"_NAMENICK", u"_NAMESORT",
        u"_NAME", u"_AGE", u"_NOTE", u"_NOTESECRET", u"_ASCENUM", u"_DESCNUM", u"_BIRTPLAC", u"_BIRTNOTE",
        u"_BIRTNOTESECRET", u"_BIRTLENG", u"_BIRTWEIG", u"_BIRTSOUR", u"_BIRRSOUR", u"_BAPTPLAC", u"_BAPTSOUR",
        u"_DEATPLAC", u"_DEATNOTE", u"_DEATNOTESECRET", u"_DEATCAUS", u"_DEATSOUR", u"_DEARSOUR", u"_CREMPLAC",
        u"_BURIPLAC", u"_CREMSOUR", u"_BURISOUR", u"_RELAINTE", u"_RELAPLAC", u"_RELASOUR", u"_RELANOTE",
        u"_RELANOTESECRET", u"_REREPLAC", u"_MARLPLAC", u"_RERESOUR", u"_MARLSOUR", u"_CONTPLAC", u"_MARCPLAC",
        u"_CONTSOUR", u"_MARCSOUR", u"_CODIPLAC", u"_OTDIPLAC", u"_REDIPLAC", u"_DIVPLAC", u"_CODISOUR",
        u"_OTDISOUR", u"_REDISOUR", u"_DIVSOUR", u"_CODIREAS", u"_OTDIREAS", u"_REDIREAS", u"_DIVREAS",
        u"_KINCODE", u"_FACTSOUR", u"_FACTDES1", u"_FACTREMA", u"_FACTNOTE", u"_FACTNOTESECRET", u"_FACTSTRE",
        u"_FACTZIP", u"_FACTCITY", u"_FACTCOUN", u"_FACTOCCU", u"_FACTRELI", u"_FACTTITL", u"_FACTPROM",
        u"_FACTPRED", u"_FACTMENT", u"_FACTEDUC", u"_FACTSOCF", u"_FACTESTA", u"_FACTCAT", u"_PHOT",
        u"_PHOTNOCY", u"_PHOTASISNOCY", u"_PHOTTITL", u"_PHOTFOLDER", u"_MAT", u"_MATNOCY", u"_MATASISNOCY",
        u"_MATTITL", u"_MATFOLDER", u"_SETEXP", u"_SETSTRI", u"_ANNONAME", u"_ANNONOTE", u"_FILEMODE",
        u"_FILENAME", u"_FILEPATH", u"_TRAN", u"_INQUVAR1CAT", u"_INQUVAR2CAT", u"_INQUVAR3CAT", u"_PERMNOTE",
        u"_PERMNOTESECRET", u"_MHVLADTEXT", u"_MHRSLT", u"_PREFPRIVINDITEXT", u"_PREFFONT", u"_PREFCERTAIN",
        u"_PREFPROBABLY", u"_PREFDOUBTFULL", u"_PREFUNRELIABLE", u"_PREFDEATTEXT", u"_PREFCOLOMALE",
        u"_PREFCOLOFEMA", u"_PREFCOLOUNKN", u"_CURRVERS", u"_WINDVERS", u"_USERNAME", u"_USERSTRE", u"_USERZIP",
        u"_USERCITY", u"_USERAREA", u"_USERCOUN", u"_USERTEL", u"_USERFAX", u"_USERMAIL", u"_USERURL",
        u"_DBASNAME", u"_DBASPATH", u"_SJABNAME", u"_SJABPATH", u"_MATPATH", u"_STIRWEN1PATH", u"_STIRWEN2PATH",
        u"_STIRWEN3PATH", u"_STIRWEN4PATH", u"_PLUGPATH",
    }},
    {2, {
        u"_SEX", u"_FEMA", u"_MALE", u"_SEXUN", u"_GENENUM", u"_PRIV", u"_PREFPROT", u"_WITN", u"_WITNAMOU",
        u"_WITNTYPE", u"_CHILLESS", u"_RELALESS", u"_STIL", u"_BIRW", u"_BIRWAMOU", u"_BAPT", u"_BAPW",
        u"_BAPWAMOU", u"_DEAT", u"_DERW", u"_DERWAMOU", u"_BURITYPE", u"_CREM", u"_BURI", u"_BURW",
        u"_BURWAMOU", u"_SCIE", u"_LOST", u"_UNBU", u"_RELATYPE", u"_MARR", u"_REGI", u"_TOGE", u"_OTHE",
        u"_UNRE", u"_NORE", u"_RELA", u"_RELAAMOU", u"_INRELA", u"_RERE", u"_MARL", u"_RERW", u"_RERWAMOU",
        u"_MARW", u"_MARWAMOU", u"_CIVI", u"_MARC", u"_RELACONT", u"_DIV", u"_DIVSPOK", u"_DIVREG", u"_CHIL",
        u"_CHILAMOU", u"_FATH", u"_FATHAMOU", u"_MOTH", u"_MOTHAMOU", u"_ADOP", u"_FOST", u"_BIOL", u"_STEP",
        u"_LEGA", u"_CHILTYPE", u"_PARETYPE", u"_KINSDEGRCIVI", u"_KINSDEGRCANO", u"_FACT", u"_FACTAMOU",
        u"_FACTDES2", u"_FACTDES3", u"_FACTDES4", u"_OCCU", u"_RELI", u"_ADDR", u"_TITL", u"_PROM", u"_PRED",
        u"_EDUC", u"_SOCF", u"_ESTA", u"_MENT", u"_MISC", u"_PHOTAMOU", u"_PHOTHEIG", u"_PHOTWIDT", u"_MATAMOU",
        u"_VAROUT", u"_SETAMOU", u"_SETORDE", u"_SETORDESORT", u"_DIALEXP", u"_ANNO", u"_ANNOAMOU",
        u"_HIDENOTE", u"_LEVL", u"_USES", u"_LANG", u"_INQU", u"_INQUBIRT", u"_INQURELA", u"_INQUCHIL",
        u"_INQUDEAT", u"_INQUVAR1", u"_INQUVAR2", u"_INQUVAR3", u"_EXCLPUBL", u"_PERMCHCK", u"_EXCLVERI",
        u"_MHVLAD", u"_MHSRCH", u"_MHSRCHERR", u"_MHALL", u"_MHALLP", u"_MHALLC", u"_MHALLR", u"_MHSMRT",
        u"_MHSMRTP", u"_MHSMRTC", u"_MHSMRTR", u"_MHRCRD", u"_MHRCRDP", u"_MHRCRDC", u"_MHRCRDR", u"_MHMINC",
        u"_NUMB", u"_QUAY", u"_LAST", u"_FIRS", u"_AMOU", u"_PRIVFILT", u"_PREFPRIVFILT", u"_PREFPRIVBIRT",
        u"_PREFPRIVRELA", u"_PREFPRIVDEAT", u"_PREFPRIVEXCL", u"_PREFPRIVINDI", u"_PREFPRIVNAME", u"_PREFMALE",
        u"_PREFFEMA", u"_PREFDESCROMA", u"_PREFDESCORDE", u"_PREFDESCSUBN", u"_PREFDESCGENE", u"_PREFASCEASCE",
        u"_PREFASCEDESC", u"_PREFDESCBRAN", u"_PREFNOTEPERS", u"_PREFNOTEBIRT", u"_PREFNOTERELA",
        u"_PREFNOTEDEAT", u"_PREFNOTEPERM", u"_PREFFACTADDR", u"_PREFFACTRELI", u"_PREFFACTOCCU",
        u"_PREFFACTMISC", u"_PREFFACTSOCF", u"_PREFFACTTITL", u"_PREFFACTPROM", u"_PREFFACTPRED",
        u"_PREFFACTEDUC", u"_PREFFACTESTA", u"_PREFFACTMENT", u"_PREFWITN", u"_PREFSOUR", u"_PREFCHIL",
        u"_PREFCODE", u"_PREFPHOT", u"_PREFPHOTPART", u"_PREFINDX", u"_PREFNUMBGENA", u"_PREFDAYNAME",
        u"_PREFMONTNAME", u"_PREFFONTSIZE", u"_PREFPHOTHEIG", u"_PREFPHOTWIDT", u"_PREFQUAY", u"_PREFDEAT",
        u"_PREFDEATAGE", u"_PREFKINSDEGR", u"_PREFASCEREGI", u"_PREFREPE", u"_PREFNUMB", u"_PREFSEX",
        u"_PREFGNDX", u"_PREFDATA", u"_PREFTEXTREPE", u"_PREFNGRDESCGENA", u"_PREFNGRASCEGENA",
        u"_PREFGRAPWIDT", u"_PREFGEDCFACTADDR", u"_PREFGEDCFACTOCCU", u"_PREFGEDCFACTSOCF",
        u"_PREFGEDCFACTESTA", u"_PREFGEDCFACTPROM", u"_PREFGEDCFACTEDUC", u"_PREFGEDCFACTPRED",
        u"_PREFGEDCFACTRELI", u"_PREFGEDCFACTTITL", u"_PREFGEDCFACTMENT", u"_PREFGEDCFACTMISC",
        u"_PREFGEDCPROT", u"_PREFGEDCSOUR", u"_PREFGEDCCODE", u"_PREFGEDCWITN", u"_PREFGEDCCHIL",
        u"_PREFGEDCPHOT", u"_PREFGEDCNOTEPERM", u"_PREFGEDCNOTEBIRT", u"_PREFGEDCNOTEDEAT",
        u"_PREFGEDCNOTEPERS", u"_PREFGEDCNOTERELA", u"_PREFGEDCEXT", u"_PREFGEDCCHAR", u"_E", u"_S", u"_D",
        u"_WD", u"_W", u"_M", u"_Y", u"_BETAVERS", u"_DBASAMOU", u"_CALLTYPE",
    }},
    {3, {
        u"_BIRTDATE", u"_BIRRDATE", u"_BAPTDATE", u"_DEATDATE", u"_DEARDATE", u"_CREMDATE", u"_BURIDATE",
        u"_RELASTAR", u"_REREDATE", u"_MARLDATE", u"_MARCDATE", u"_RELACDAT", u"_CONTDATE", u"_CODIDATE",
        u"_OTDIDATE", u"_REDIDATE", u"_DIVDATE", u"_RELADIV", u"_FACTSTAR", u"_FACTSTOP", u"_SETDATE",
        u"_MHCALLDATE", u"_MHNEXTDATE", u"_CURRDATE", u"_MODIDATE", u"_CREADATE",
    }},
    {4, {
        u"_BIRTTIME", u"_DEATTIME", u"_MHCALLTIME", u"_MHNEXTTIME", u"_CURRTIME", u"_MODITIME", u"_CREATIME",
    }},
    {5, {
        u"_DESCSUBN", u"_DESCORDE", u"_DESCROMA", u"_WITNBIRT", u"_WITNBAPT", u"_WITNCIVI", u"_WITNRELI",
        u"_WITNREGI", u"_WITNDEAT", u"_WITNBURI", u"_WITNMARL", u"_PHOTNOPUB", u"_MATNOPUB", u"_DESCGENE",
        u"_DESCBRAN", u"_SORTORDE", u"_SORTCASE", u"_SORTNOCA", u"_SORTNUM", u"_SORTDATE", u"_SORTTIME",
        u"_SETDUPL", u"_DIALRADIO", u"_DIALCHECK", u"_DIALEDIT", u"_DIALNEDI", u"_ASCE", u"_DESC", u"_PERS",
        u"_FAMIFILE", u"_FAMITREE", u"_FAMI", u"_GROUP", u"_GROUPNAMES",
    }},
    {6, {
        u"_QUOT", u"_UPPE", u"_LOWE", u"_SPAC", u"_FILL", u"_PATH", u"_ABBR", u"_SUBS", u"_ROMA", u"_ASCECHIL",
        u"_ASCEMOTH", u"_ASCEFATH",
    }},
};

// Turns a zero-terminated name into a QString, so that comparisons and sets work on the
// characters. The raw pointers would compare addresses, which may differ for equal literals.
QString Name(const char16_t* name)
{
    return QString::fromUtf16(name);
}

// Looks up each entry of one list by name and compares its token; source only labels the failure
// message. The function returns void, as a fatal gtest check requires. Such a failure leaves this
// function alone: the rest of that list is skipped, but the caller goes on with its next list.
void ExpectTokens(const char* source, std::span<const NamedToken> expected)
{
    for (const NamedToken& e : expected) {
        const TagRow* row = FindTagRow(QStringView(e.name));
        // Has to be fatal, because the lines below read through the pointer.
        ASSERT_NE(row, nullptr) << source << ": " << Name(e.name).toStdString();
        EXPECT_EQ(row->token, e.token) << source << ": " << Name(e.name).toStdString();
        // A token given by a source is a fixed number. Free rows are numbered in a run from
        // kFirstFreeToken, which the range test below checks, so a row listed here must not be
        // marked as one.
        EXPECT_NE(row->origin, TagOrigin::Free) << Name(e.name).toStdString();
    }
}

// Runs the six token lists, each under its own label, so that a failure tells which source
// disagrees with the table.
TEST(TagTableSources, EveryGivenTokenMatchesItsSource)
{
    ExpectTokens("person model", kPersonModelTokens);
    ExpectTokens("person window lists", kListCodes);
    ExpectTokens("set keys and dialog kinds", kSetKeyTokens);
    ExpectTokens("text maintenance", kFieldUseTokens);
    // Both names of a pair have their own row, so each must be found: _DIVDATE and _RELADIV both
    // give 283.
    ExpectTokens("aliases", kAliasTokens);
    // This list has names that extend another tag by one letter. _MHALLP must find its own row
    // with 505, not the 504 of _MHALL.
    ExpectTokens("selection rules", kSelectionFieldTokens);
}

// Checks kind and flags on top of the token, for rows where all three are given. The origin of
// these rows is not looked at here.
TEST(TagTableSources, StructuralRowsHaveTheirTokenKindAndFlags)
{
    for (const FullRow& e : kStructuralRows) {
        const TagRow* row = FindTagRow(QStringView(e.name));
        // Here a missing name ends the whole test, so later entries are not reported until it is
        // found.
        ASSERT_NE(row, nullptr) << Name(e.name).toStdString();
        EXPECT_EQ(row->token, e.token) << Name(e.name).toStdString();
        EXPECT_EQ(row->kind, e.kind) << Name(e.name).toStdString();
        EXPECT_EQ(row->flags, e.flags) << Name(e.name).toStdString();
    }
}

// Works in two directions: each listed row must have exactly the listed caption, and then each
// table row that was not listed must have none.
TEST(TagTableSources, CaptionRowsAndNoOthersCarryACaption)
{
    std::set<QString> withCaption;
    for (const CaptionRow& e : kCaptionRows) {
        const TagRow* row = FindTagRow(QStringView(e.name));
        ASSERT_NE(row, nullptr) << Name(e.name).toStdString();
        EXPECT_EQ(row->token, e.token);
        EXPECT_EQ(row->kind, e.kind);
        // A row without a caption has a null pointer here, not an empty text, so this is checked
        // before the text is read.
        ASSERT_NE(row->caption, nullptr) << Name(e.name).toStdString();
        EXPECT_EQ(Name(row->caption), Name(e.caption));
        // Reached only after the fatal checks of the entry, so the set holds the names whose rows
        // were found with a caption.
        withCaption.insert(Name(e.name));
    }
    // A name listed twice would fold into one entry of the set, and this count would then come out
    // below 36.
    EXPECT_EQ(withCaption.size(), 36u);
    // Walks the whole table, the nameless first row included. _NAME, for example, is not in the
    // set, so its caption must be null.
    for (const TagRow& row : StaticTagRows())
        if (!withCaption.count(Name(row.name)))
            EXPECT_EQ(row.caption, nullptr) << Name(row.name).toStdString();
}

// Builds one set of names per kind from the lists and one from the table, and compares them. A row
// moved to another kind fails twice: its name is missing from the old kind and surplus in the new
// one.
TEST(TagTableShape, KindsHoldExactlyTheirListedNames)
{
    std::map<std::int32_t, std::set<QString>> listed;
    for (const KindList& list : kKindLists)
        for (const char16_t* name : list.names)
            listed[list.kind].insert(Name(name));
    // Adds the kinds that have no list of their own. For kinds 1 and 2 it repeats names already
    // there, which the sets absorb.
    for (const FullRow& e : kStructuralRows)
        listed[e.kind].insert(Name(e.name));
    // The fourteen counts add up to 553, which with the nameless first row makes the 554 rows
    // expected by the next test. A new tag needs its kind's count raised here and the totals
    // raised there.
    const std::map<std::int32_t, std::size_t> rowsPerKind{{0, 12}, {1, 135}, {2, 223}, {3, 26}, {4, 7},
                                                          {5, 34}, {6, 12},  {7, 17},  {8, 8},  {9, 30},
                                                          {10, 32}, {11, 5}, {12, 1},  {99, 11}};
    std::map<std::int32_t, std::set<QString>> actual;
    // The first row is left out because it has kind 0 as well: its empty name would make 13 names
    // there instead of 12.
    for (const TagRow& row : StaticTagRows().subspan(1))
        actual[row.kind].insert(Name(row.name));
    for (const auto& [kind, count] : rowsPerKind) {
        // The count catches what the comparison of sets cannot: a name dropped from the table and
        // from its list alike.
        EXPECT_EQ(actual[kind].size(), count) << "kind " << kind;
        EXPECT_EQ(actual[kind], listed[kind]) << "kind " << kind;
    }
    // The loop visits only the kinds that have a count. A kind that occurs in the table alone
    // would make a fifteenth entry and is caught here.
    EXPECT_EQ(actual.size(), rowsPerKind.size());
}

// Checks the make-up of the table: one nameless row, 547 tag words and 6 brackets, 554 in all,
// with no name twice.
TEST(TagTableShape, NamesAreUniqueTagWordsOrTheSixBrackets)
{
    const auto rows = StaticTagRows();
    // Fatal, because the next lines read the first row.
    ASSERT_EQ(rows.size(), 554u);
    // The first row is a placeholder with an empty name and zeros. Token 0 is also what a lookup
    // by name gives when nothing is found, so no real tag may use it.
    EXPECT_EQ(Name(rows[0].name), QString());
    EXPECT_EQ(rows[0].token, 0);
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[0].flags, 0);
    const QSet<QString> brackets{"[&", "&]", "[:", ":]", "[?", "?]"};
    QSet<QString> names;
    int tagCount = 0;
    for (const TagRow& row : rows.subspan(1)) {
        const QString name = Name(row.name);
        // Asked before the insert; after it, each name would find itself.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        // The brackets take part in the check for duplicates but would fail the rules below, as
        // they do not start with an underscore.
        if (brackets.contains(name))
            continue;
        ++tagCount;
        // Both ends are in use: _E has 2 characters and _PREFGEDCFACTADDR has 17. A longer tag
        // needs this bound raised.
        EXPECT_TRUE(name.size() >= 2 && name.size() <= 17) << name.toStdString();
        EXPECT_EQ(name.front(), u'_') << name.toStdString();
        // Skips the leading underscore, so a second underscore further on fails, and so does a
        // lower-case letter.
        for (QChar c : name.mid(1))
            EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) << name.toStdString();
    }
    // The 553 named rows less the 6 brackets.
    EXPECT_EQ(tagCount, 547);
    // The loop above only steps over the brackets it meets; a missing one is noticed here.
    for (const QString& b : brackets)
        EXPECT_TRUE(names.contains(b)) << b.toStdString();
}

// Groups the names by token, keeps the groups of more than one, and expects exactly the four known
// pairs to be left. A new tag that takes a token already in use makes a fifth group, or a third
// name in one of the four.
TEST(TagTableShape, TokensAreUniqueButForTheFourAliasPairs)
{
    std::map<std::int32_t, std::vector<QString>> byToken;
    for (const TagRow& row : StaticTagRows().subspan(1))
        byToken[row.token].push_back(Name(row.name));
    std::map<std::int32_t, std::vector<QString>> shared;
    for (const auto& [token, names] : byToken)
        if (names.size() > 1)
            shared[token] = names;
    // The order within a pair is free, since the names are compared as sets below.
    const std::map<std::int32_t, std::vector<QString>> expected{{144, {"_FACTREMA", "_FACTNOTE"}},
                                                                {283, {"_DIVDATE", "_RELADIV"}},
                                                                {299, {"_RELACDAT", "_CONTDATE"}},
                                                                {370, {"_PRIVFILT", "_PREFPRIVFILT"}}};
    // With equal sizes and each expected token found below, there is no room for another shared
    // token.
    ASSERT_EQ(shared.size(), expected.size());
    for (const auto& [token, names] : expected) {
        // Asked with count first, because shared[token] would add an empty entry for a token that
        // is absent.
        ASSERT_TRUE(shared.count(token)) << token;
        EXPECT_EQ(std::set<QString>(shared[token].begin(), shared[token].end()),
                  std::set<QString>(names.begin(), names.end()));
    }
}

// Sorts the rows by origin: a fixed token must lie from 1 up to kLastFixedToken, while the free
// ones must form a run without gaps that starts at kFirstFreeToken.
TEST(TagTableShape, FixedTokensLieInTheirRangeAndFreeOnesFollowIt)
{
    std::vector<std::int32_t> free;
    for (const TagRow& row : StaticTagRows().subspan(1)) {
        // This value is kept out of the table; the lookup by token must find no row for it either.
        EXPECT_NE(row.token, kTokenFunction);
        if (row.origin == TagOrigin::Free) {
            free.push_back(row.token);
        } else {
            // Starts at 1 because 0 belongs to the nameless row, which this walk leaves out.
            EXPECT_GE(row.token, 1) << Name(row.name).toStdString();
            EXPECT_LE(row.token, kLastFixedToken) << Name(row.name).toStdString();
        }
    }
    // Needed because the table need not list its free rows by rising token, while the check below
    // goes by position.
    std::sort(free.begin(), free.end());
    // Three free rows would have to hold kFirstFreeToken, the next number and the one after that.
    // A gap or a repeated token puts a value out of step with its position and fails there.
    for (std::size_t i = 0; i < free.size(); ++i)
        EXPECT_EQ(free[i], kFirstFreeToken + std::int32_t(i));
}

// The two rows of a pair may differ in name, but must agree in token, kind and flags, with one
// flag left out of the comparison.
TEST(TagTableShape, AliasesExecuteAlike)
{
    // The first pair is spelled out so that the element type of the list can be deduced; the bare
    // braces after it are converted to that type.
    for (auto [a, b] : {std::pair{u"_FACTNOTE", u"_FACTREMA"}, {u"_DIVDATE", u"_RELADIV"},
                        {u"_RELACDAT", u"_CONTDATE"}, {u"_PRIVFILT", u"_PREFPRIVFILT"}}) {
        const TagRow* x = FindTagRow(QStringView(a));
        const TagRow* y = FindTagRow(QStringView(b));
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->token, y->token);
        EXPECT_EQ(x->kind, y->kind);
        // The Word bit is cleared on both sides, so a pair may differ in that bit and in no other.
        EXPECT_EQ(x->flags & ~TagFlag::Word, y->flags & ~TagFlag::Word);
    }
}

// Checks that the sorted view has as many rows as the table and that each name is smaller than the
// next.
TEST(TagTableShape, SortedRowsAreInOrdinalOrderWithTheEmptyRowFirst)
{
    const auto sorted = SortedTagRows();
    // As the names rise strictly below, 554 entries must be 554 different rows, so none is lost or
    // doubled by the sorting.
    ASSERT_EQ(sorted.size(), 554u);
    // The empty name comes before all others.
    EXPECT_EQ(sorted[0]->token, 0);
    // Compares by character code, with case. That puts the brackets before the tag words, since
    // '&', ':', '?' and '[' all have lower codes than '_'. A result of 0, from two equal names,
    // fails as well.
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(QStringView(sorted[i - 1]->name).compare(QStringView(sorted[i]->name)), 0);
}

// A code to look up, with the token and the caption expected for it.
struct LookupCase
{
    const char16_t* code;
    // Zero means that no tag is found; a negative number means that some tag must be found,
    // whatever its token.
    std::int32_t token;
    // Empty when no tag is found and also when the tag has no caption, so the caption alone does
    // not tell these apart.
    const char16_t* caption;
};

// Runs both lookups by name over the same codes. One extra character at the end is ignored,
// whether digit or letter, while a shorter, longer or lower-case form finds nothing.
TEST(TagTableLookup, ByNameWithOneTrailingCharacterAllowed)
{
    // The longer tag wins where it exists: _NOTESECRET gives its own 546, not the 69 of _NOTE.
    const LookupCase cases[] = {
        {u"_SURN", 3, u"Achternaam"},
        {u"_SURN7", 3, u"Achternaam"},   // a numbered second control of the field
        {u"_SURNX", 3, u"Achternaam"},
        {u"_SURN77", 0, u""},            // two characters more is no field
        {u"_SUR", 0, u""},
        {u"_surn", 0, u""},              // names compare with case
        {u"_NAME", -1, u""},             // a tag (any token) without a caption
        {u"_BAPTDATE2", 17, u"Datum doop"},
        {u"_CREMPLAC", 13, u"Plaats creatie"},
        {u"_NOTESECRET", 546, u"Notitie persoon geheim"},
        {u"[&", 227, u""},
        {u"[", 0, u""},
        {u"", 0, u""},
        {u"_", 0, u""},
    };
    for (const LookupCase& c : cases) {
        const QString code = Name(c.code);
        // No row has a negative token, so -1 is free to serve as a mark in the list.
        if (c.token < 0)
            EXPECT_NE(TagTokenByName(code), 0) << code.toStdString();
        else
            EXPECT_EQ(TagTokenByName(code), c.token) << code.toStdString();
        // QString treats null and empty as equal, so either will do for a missing caption.
        EXPECT_EQ(TagCaption(code), Name(c.caption)) << code.toStdString();
    }
    // A name past the longest word looked up is no tag, however it ends.
    EXPECT_EQ(TagTokenByName(QString(kMaxTagNameLength + 1, u'A')), 0);
}

// First asks for the token of each row, then pins which name of a pair is answered, and last tries
// numbers that belong to no row.
TEST(TagTableLookup, ByTokenAnswersTheRowAndTheNamedAliasOfAPair)
{
    for (const TagRow& row : StaticTagRows().subspan(1)) {
        const TagRow* found = TagRowByToken(row.token);
        ASSERT_NE(found, nullptr) << Name(row.name).toStdString();
        // Only the token is compared, not the row itself: for the second name of a pair the lookup
        // answers the other row.
        EXPECT_EQ(found->token, row.token);
    }
    // Fixes the choice within each pair, so 144 has to answer _FACTNOTE and not _FACTREMA. The
    // last two entries are plain tokens with a single name.
    for (auto [token, name] : {std::pair{144, u"_FACTNOTE"}, {283, u"_DIVDATE"}, {299, u"_CONTDATE"},
                               {370, u"_PRIVFILT"}, {3, u"_SURN"}, {21, u"_PHOTTITL"}}) {
        ASSERT_NE(TagRowByToken(token), nullptr);
        EXPECT_EQ(Name(TagRowByToken(token)->name), Name(name));
    }
    EXPECT_EQ(TagRowByToken(kTokenFunction), nullptr);
    // Numbers below and far above the table's tokens must give null, so the lookup has to check
    // its range.
    EXPECT_EQ(TagRowByToken(-1), nullptr);
    EXPECT_EQ(TagRowByToken(1 << 30), nullptr);
    // Zero is no miss here: it finds the nameless row, so a caller that tests only for null will
    // take it for a tag.
    EXPECT_EQ(Name(TagRowByToken(0)->name), QString());
    // Stored field codes no tag carries find nothing.
    for (std::int32_t token : {25, 26, 517})
        EXPECT_EQ(TagRowByToken(token), nullptr) << token;
}

// Ties the constants used in code to the table, by looking up the name and comparing the token.
// The lists above give 3, 231 and 180 for these three names.
TEST(TagTableLookup, TheNamedConstantsAreTheTableTokens)
{
    EXPECT_EQ(TagTokenByName(u"_SURN"), TagToken::SURN);
    EXPECT_EQ(TagTokenByName(u"[?"), TagToken::TestOpen);
    EXPECT_EQ(TagTokenByName(u"_FUNCBEGI"), TagToken::FUNCBEGI);
    // A pair shares one number, so code that compares with either constant covers both tags.
    EXPECT_EQ(TagToken::FACTREMA, TagToken::FACTNOTE);
}

} // namespace
