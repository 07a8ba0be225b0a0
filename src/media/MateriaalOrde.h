#pragma once
// The eight material columns, the value each derives from a material record,
// and the material order by up to eight sort keys (the material list settings'
// "ColumnSort" keys: column index + 1, the first 0 ends them), with the
// material number last. The tree keeps its material list in this order through
// the hooks InstalleerMateriaalOrde installs.

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

class Stamboom;
struct ARCHIVE;

enum MateriaalKolom : std::int32_t
{
    KolomNummer = 0,
    KolomType = 1,
    KolomPad = 2,
    KolomNaam = 3,
    KolomOmschrijving = 4,
    KolomPubliek = 5,
    KolomBestaand = 6,
    KolomKoppelingen = 7,
};
inline constexpr int AantalMateriaalKolommen = 8;

struct MateriaalKolomTekst
{
    const char* kop;    // the grid's header
    const char* kiezer; // the column chooser's text
};
// Untranslated; translated where they are shown.
extern const std::array<MateriaalKolomTekst, AantalMateriaalKolommen> kMateriaalKolommen;

// Publish state: 0 the record's publish bit is clear, 1 set, 2 at least one
// person link carries another publish bit than the record.
std::int32_t Publiekstatus(Stamboom& boom, const ARCHIVE& record);
// "-", "✓" or "- / ✓".
QString PubliekTekst(std::int32_t status);
// A file exists at the material folder + the name text (inside the folder).
bool MateriaalBestaat(Stamboom& boom, const ARCHIVE& record);
// The number of person links of the material.
std::uint32_t MateriaalKoppelingen(Stamboom& boom, const ARCHIVE& record);
// The value of a column as the material window and the material list show it.
QString MateriaalKolomWaarde(Stamboom& boom, const ARCHIVE& record, std::int32_t kolom);

// a before b under the sort keys; after them, or without any, by number.
bool ArchiveLess(Stamboom& boom, const ARCHIVE& a, const ARCHIVE& b, std::span<const std::int32_t> sleutels);
// The same with the material list settings' keys.
bool ArchiveLess(Stamboom& boom, const ARCHIVE& a, const ARCHIVE& b);
// Orders a whole list the way ArchiveLess does, each record's values derived
// once (text sort keys, file existence, link count). With a stop that is set
// meanwhile it throws LijstVullingGestopt (tree/Achtergrondlijst.h), the list
// then in no particular order.
void SorteerMateriaal(Stamboom& boom, std::vector<ARCHIVE*>& lijst, std::span<const std::int32_t> sleutels,
                      const std::atomic<bool>* stop = nullptr);
void SorteerMateriaal(Stamboom& boom, std::vector<ARCHIVE*>& lijst, const std::atomic<bool>* stop = nullptr);
// Puts the tree's material list in the order of the settings' keys anew
// (after the keys changed).
void MateriaalOpnieuwOrdenen(Stamboom& boom);

// Installs both forms as the tree's material order (StamboomDiensten).
void InstalleerMateriaalOrde();
