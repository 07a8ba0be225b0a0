#pragma once
// The relatives of the person window's person, made off the window: the
// relatives worker collects the blood relatives, then the same worker completes
// the list (AanverwantenToevoegen), builds the life course over it, orders the
// list (CompareVerwantschap) and keeps only the relatives it placed, and hands
// list and life course over in one call on the main thread.
//
// Every read of the tree runs in a synchronised call on the main thread, each a
// bounded slice (the life course takes relatives until a few milliseconds have
// passed), so the window stays responsive also when the relatives are most of a
// large tree. Ordering and trimming the worker's own list run on the worker's
// thread, which asks Terminated between steps. A stopped worker hands nothing
// over.

#include "kinship/Verwanten.h"
#include "person/Levensloop.h"

#include <cstdint>
#include <functional>
#include <vector>

// The worker's own list, made before the collecting part that fills it.
struct VerwantenWerkerLijst
{
    objVerwantenLijst eigenLijst;
};

class VerwantenWerker : private VerwantenWerkerLijst, public Reference
{
public:
    struct Uitkomst
    {
        std::uint32_t persoon = 0;
        objVerwantenLijst lijst;
        std::vector<Levensloop> levensloop;
    };
    using Klaar = std::function<void(Uitkomst& uitkomst)>;

    // Collects and completes the relatives of the person; generaties as
    // GeneratiesHoofdscherm gives them. weg: a list that is no longer needed,
    // freed on the worker's thread.
    VerwantenWerker(const Stamboom& boom, const PERSOON_REC& persoon, int generaties, Voortgang voortgang,
                    Klaar klaar, objVerwantenLijst weg = objVerwantenLijst());
    // Completes a list at hand (already ordered and trimmed once) without
    // collecting again: the rebuild after a change of a relation form.
    static VerwantenWerker* Voltooien(const Stamboom& boom, const PERSOON_REC& persoon, int generaties,
                                      objVerwantenLijst lijst, Voortgang voortgang, Klaar klaar);

    std::uint32_t Persoon() const { return m_persoon.Persoon.Nummer; }
    // The main thread's part: the longest synchronised call and all of them
    // together, in microseconds.
    std::int64_t LangsteHoofddraad() const;
    std::int64_t TotaalHoofddraad() const;

protected:
    void Execute() override;

private:
    void Hoofddraad(const std::function<void()>& call);

    const Stamboom& m_boom;
    PERSOON_REC m_persoon;
    int m_generaties;
    Voortgang m_voortgang;
    Klaar m_klaar;
    objVerwantenLijst m_weg;
    bool m_verzamelen = true;
    std::int64_t m_langste = 0;
    std::int64_t m_totaal = 0;
};
