#pragma once
// The overviews of the text-maintenance window: the window hands what is
// selected to whoever writes the pages. While none is installed the window
// hides its report buttons.

#include <QString>

#include <cstdint>
#include <functional>

class PersoonRegels;
class QWidget;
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
    const PersoonRegels* gevonden = nullptr;
    std::uint32_t gezochteTekst = 0; // the number of the text whose uses gevonden holds
};

using TekstRapporten = std::function<void(QWidget& venster, const TekstRapportOpdracht& opdracht)>;
void ZetTekstRapporten(TekstRapporten rapporten);
const TekstRapporten& Tekstrapporten();
