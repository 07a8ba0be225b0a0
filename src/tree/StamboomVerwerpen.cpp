// Leaving memory mode without writing: what a failed or stopped import uses to
// put the open tree back as its files hold it. In direct mode the files are
// read again all the same (after a failed flush some were switched already).

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "settings/Nsprogrammasettings.h"

bool Stamboom::VerwerpGeheugen()
{
    m_direct = true;
    bool ok = true;
    // Data files: closing drops the memory image unwritten; the switch then has
    // nothing to save.
    for (objDataFile* file : std::initializer_list<objDataFile*>{
             &Personen, &Geboortes, &Huwelijken, &Overlijdens, &BronRecords, &Feiten, &MateriaalRecords, &Groepen,
             &Condities, &Matches, &ValueAdds}) {
        file->Close();
        ok = file->SetDirect(true) && ok;
    }
    // Index and link files write nothing in memory mode: they are read again.
    for (objIndexFile* file : std::initializer_list<objIndexFile*>{&RelatieIdx, &GeboorteIdx, &HuwelijkIdx,
                                                                 &OverlijdenIdx, &GroepIdx, &ConditieIdx, &MatchIdx,
                                                                 &ValueAddIdx})
        ok = file->SetDirect(true) && file->Read() && ok;
    for (auto* file : {&MateriaalKoppelingen}) ok = file->SetDirect(true) && file->Read() && ok;
    for (auto* file : {&FeitKoppelingen}) ok = file->SetDirect(true) && file->Read() && ok;
    for (auto* file : {&BronKoppelingen}) ok = file->SetDirect(true) && file->Read() && ok;
    for (auto* file : {&GroepKoppelingen}) ok = file->SetDirect(true) && file->Read() && ok;
    // Text stores: a store given up drops its image; fresh ones load the files.
    for (std::size_t i = 0; i < m_tekstbestanden.size(); ++i) {
        m_bestanden.erase(kStamboomTekstbestanden[i].sleutel);
        if (m_tekstbestanden[i]) m_tekstbestanden[i]->CloseStore();
        m_tekstbestanden[i].reset();
    }
    ok = OpenTekstbestanden() && ok;
    if (!Nsprogrammasettings::ProgramSettings.Main.NotAutoComplete) ZetTekstbestandenVlag(true);
    Materiaal.Clear(true);
    FeitenLijst.Clear(true);
    Bronnen.Clear(true);
    ok = VulMateriaallijst() && ok;
    ok = VulFeitenlijst() && ok;
    ok = VulBronnenlijst() && ok;
    ok = VulPersonenlijst() && ok;
    return ok;
}
