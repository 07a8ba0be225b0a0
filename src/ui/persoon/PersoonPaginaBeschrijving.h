#pragma once
// The field pages of the person window as data: "Geboorte" (with the baptism),
// "Huwelijk" and "Overlijden" (with the burial). Each page is a vertical
// splitter with its upper panel (the fields, then the witnesses) above its note
// panel; the description names the panels and lists the controls of the upper
// panel in the order they are made, which is their order among the panel's
// children. TFrmPersoonPaginas builds every page from its description with one
// builder, so a control is added or changed here only; where the controls
// stand is PersoonIndeling's and RelatiePagina's.

#include "ui/persoon/PersoonIndeling.h"

#include <vector>

namespace PersoonPaginaBeschrijving {

// What a line of a description makes.
enum class Soort
{
    // A bold label: the caption of the group of its field, or its own text.
    Kop,
    // A label with a field's caption, then the field's edit box.
    Veld,
    // The field's check box with its caption; stored when it is left.
    Vinkje,
    // The field's radio button with its caption; stored when it is clicked.
    Rondje,
    // An empty label that shows a picture.
    Beeld,
    // A panel in the page (or sub-page); the controls after it go into it.
    Paneel,
};

struct Onderdeel
{
    Soort soort;
    // The name of the label or panel; the field controls are named by their code.
    const char* naam = nullptr;
    // The field (Veld, Vinkje, Rondje); of a Kop, the field of the group.
    const char* code = nullptr;
    // The edit box's completion list (its Tag) and maximum length (0: none).
    int tag = 0;
    int lengte = 0;
    // The field whose caption a Veld's label shows, when not its own.
    const char* opschrift = nullptr;
    // A Kop's own text (translated) in place of the group's caption.
    const char* tekst = nullptr;
    // The label's tooltip (translated).
    const char* hint = nullptr;
    // The label opens a popup: the pages watch its mouse.
    bool klik = false;
};

// A sub-page of the page's book of sub-pages (the relation's forms).
struct SubPagina
{
    const char* naam;
    const char* titel;
    std::vector<Onderdeel> onderdelen{};
};

struct VeldenPagina
{
    // The tab page, its splitter and the upper panel.
    const char* pagina;
    const char* splitter;
    const char* boven;
    std::vector<Onderdeel> onderdelen{};
    // The book of sub-pages below the fields (none: no book).
    const char* boek = nullptr;
    std::vector<SubPagina> subPaginas{};
    // The witness panel below the fields, the note panel and the note's field.
    const char* getuigen = nullptr;
    const char* notitie = nullptr;
    const char* notitieCode = nullptr;
    // The places of the fields for the font scale, the rows' least height and
    // the panel's width; none for a page with a rule of its own (RelatieTabIndeling).
    PersoonIndeling::Overlijden (*indeling)(double schaal, int regel, int breedte) = nullptr;
};

const VeldenPagina& Geboorte();
const VeldenPagina& Relatie();
const VeldenPagina& Overlijden();

} // namespace PersoonPaginaBeschrijving
