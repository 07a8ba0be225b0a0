#pragma once
// The overviews of the text-maintenance window: the window hands what is
// selected to whoever writes the pages. While none is installed the window
// hides its report buttons.

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class PersoonRegels;
class QWidget;
class RapportIntern;
class Stamboom;
template <class T> class TxtFile;

struct TekstRapportOpdracht
{
    enum class Soort
    {
        Totaaloverzicht, // the selected texts with the persons that use them ("Totaaloverzicht...")
        Overzicht,       // the selected texts with their sort-as texts ("Overzicht...")
        Gevonden,        // the selected found uses of the searched text ("Overzicht..." beside "Zoek")
    };
    Soort soort = Soort::Overzicht;
    QString titel; // the window's caption
    Stamboom* boom = nullptr;
    TxtFile<char16_t>* store = nullptr;
    int tabel = 0;              // the list choice (0 "Code" ... 24 "Match URL prefix")
    bool tweeKolommen = false;  // the list shows the sort-as column
    // The selected block: text positions in the store's order, or indexes into
    // gevonden, from eerste to laatste (equal for a single selected row).
    int eerste = 0;
    int laatste = 0;
    // Every selected block of the grid, in grid order, as {eerste, laatste}
    // pairs; when it holds more than one block, those blocks are the selection.
    std::vector<std::pair<int, int>> blokken;
    const PersoonRegels* gevonden = nullptr;
    std::uint32_t gezochteTekst = 0; // the number of the text whose uses gevonden holds
};

using TekstRapporten = std::function<void(QWidget& venster, const TekstRapportOpdracht& opdracht)>;
void ZetTekstRapporten(TekstRapporten rapporten);
const TekstRapporten& Tekstrapporten();

// The overviews themselves, installed by the program as the window's TekstRapporten.
namespace TekstRapport {

// The selected block as the report takes it: {first, last} positions (texts of
// the store, or found uses), every one when the block is a single row; {0, -1}
// when there is nothing.
std::pair<int, int> Bereik(const TekstRapportOpdracht& opdracht);

// Every position the report takes, in grid order: the rows of each selected
// block when there are several (each clamped to what exists), else those of
// Bereik.
std::vector<int> Posities(const TekstRapportOpdracht& opdracht);

// Writes the page of the order: its heading and table. stap gets (done,
// count); false from it stops the page (answered false). Every text, label and
// field name is escaped; persons that the calling thread's privacy decision
// hides, and persons gone, are left out.
bool Schrijf(RapportIntern& pagina, const TekstRapportOpdracht& opdracht, const std::function<bool(int, int)>& stap);

// The command: the privacy question for the reports that name persons (its
// answer holds while the page is made), the page under a modal progress
// window, then shown in the preview. A cancelled question or a stop writes no page.
void Maak(QWidget& venster, const TekstRapportOpdracht& opdracht);

} // namespace TekstRapport
