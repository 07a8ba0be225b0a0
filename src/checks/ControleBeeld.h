#pragma once
// The check image: a read-only copy of everything the person rules read, built
// once for a check run over the whole tree and then asked without touching the
// tree; the display labels too are composed from it. Persons are looked up by
// number in constant time; relation lists are held in the order of the
// tree's relation lists.
//
// It is built from every record of the person file (never the person list a
// filter may narrow), from the relation index in memory, and from the relation-
// event, birth and death files read in large blocks, and the fact list. The
// build reads unfiltered whatever the thread's privacy entry is.

#include "checks/ControleBron.h"
#include "person/PersoonRec.h"

#include <QString>

#include <atomic>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Stamboom;

// Milliseconds per phase of the build.
struct ControleBeeldTijden
{
    double personen = 0;
    double relatieIndex = 0;
    double relatieGebeurtenissen = 0;
    double geboortes = 0;
    double overlijdens = 0;
    double feiten = 0;
};

// What a run hands the build: its stop request, tested every 1,024 records of
// the person file, every 1,024 items inside each later phase and between the
// phases; and a count of the steps done (Stappen in all).
struct ControleBeeldVoortgang
{
    const std::atomic<bool>* afbreken = nullptr;
    std::atomic<std::uint64_t>* stappen = nullptr;
    // Called after each phase with its number (1 to 6); may throw.
    std::function<void(int fase)> naFase;
};

class ControleBeeld final : public ControleBron
{
public:
    static constexpr int kBeeldFasen = 6;
    // The steps of the bar a build counts: each record of the person file,
    // each person once more in the first phase (its names) and in every later
    // phase, and one per phase.
    static std::uint64_t Stappen(std::uint64_t slots, std::uint64_t personen)
    {
        return slots + kBeeldFasen * personen + kBeeldFasen;
    }

    // Builds the image of the open tree. False when a record file could not be
    // read (the reason in Fout()) or the build was stopped (Onderbroken()); the
    // image is then empty.
    bool Bouw(Stamboom& boom, ControleBeeldTijden* tijden = nullptr,
              const ControleBeeldVoortgang* voortgang = nullptr);
    const QString& Fout() const { return m_fout; }
    bool Onderbroken() const { return m_onderbroken; }

    // Every in-use record of the person file with a number: its number and slot,
    // in slot order (a number stored twice comes twice).
    struct Record
    {
        std::uint32_t Nummer = 0;
        std::uint32_t Slot = 0;
    };
    const std::vector<Record>& Records() const { return m_records; }
    // The number of every person the image holds, in slot order.
    std::vector<std::uint32_t> Nummers() const;
    // The label of the record in that slot: the person's label for the record the
    // image holds, the tree's label of the stored record for a number's later copy.
    QString RecordLabel(const Record& record) const;
    // The partner entries (kind 1) of the relation index, in index order.
    struct PartnerIngang
    {
        std::uint32_t Code = 0;
        std::uint32_t Persoon = 0;
        std::uint32_t Ander = 0;
    };
    const std::vector<PartnerIngang>& PartnerIngangen() const { return m_partnerIngangen; }
    std::size_t AantalPersonen() const { return m_personen.size(); }
    // The bytes the image holds (its arrays and tables).
    std::size_t Geheugen() const;

    bool Persoon(std::uint32_t nummer, ControlePersoon& uit) const override;
    void Relaties(std::uint32_t nummer, std::int16_t soort, bool opVolgnummer,
                  std::vector<ControleRelatie>& uit) const override;
    bool HeeftRelatie(std::uint32_t nummer) const override;
    ControleHuwelijk Huwelijk(std::uint32_t relatieCode) const override;
    std::uint32_t AangifteGeboorte(std::uint32_t nummer) const override;
    std::uint32_t AangifteOverlijden(std::uint32_t nummer) const override;
    void Feiten(std::uint32_t nummer, std::vector<ControleFeit>& uit) const override;
    std::uint32_t Vader(std::uint32_t nummer) const override;
    std::uint32_t Moeder(std::uint32_t nummer) const override;
    QString Voornaam(const ControlePersoon& persoon) const override;
    QString Label(std::uint32_t nummer) const override;
    bool Onveranderlijk() const override { return true; }

private:
    // One relation entry as the image holds it, with the order number of the
    // user's own order.
    struct Relatie
    {
        ControleRelatie r;
        std::uint32_t Volgnummer = 0;
    };
    // The link types held, in this order per person.
    static constexpr std::int16_t kSoorten[] = {1, 2, 3, 7, 9, 10};
    static constexpr int kAantalSoorten = 6;
    static int SoortPlaats(std::int16_t soort);

    // Position of the person in the arrays, or -1.
    std::int64_t Plaats(std::uint32_t nummer) const;
    void Wis();
    bool LeesPersonen(Stamboom& boom, const ControleBeeldVoortgang* voortgang);
    bool LeesNaamteksten(Stamboom& boom);
    bool LeesRelatieIndex(Stamboom& boom);
    bool LeesRelatieGebeurtenissen(Stamboom& boom);
    bool LeesGeboortes(Stamboom& boom);
    bool LeesOverlijdens(Stamboom& boom);
    bool LeesFeiten(Stamboom& boom);
    bool SorteerRelaties(const std::unordered_map<std::uint32_t, std::uint32_t>& partnerDatum);
    // Phases 3 to 6 side by side; an exception of one is thrown here once all ended.
    bool ParalleleFasen(Stamboom& boom, ControleBeeldTijden& t);

    const Stamboom* m_boom = nullptr;
    const ControleBeeldVoortgang* m_voortgang = nullptr; // during Bouw
    QString m_fout;
    QString m_faseFout[3]; // of the relation-event, birth and death reads, which may run side by side
    bool m_onderbroken = false;
    std::vector<Record> m_records;
    std::unordered_map<std::uint32_t, PERSOON_REC> m_laterKopieen; // slot: a number's later copy
    std::vector<PartnerIngang> m_partnerIngangen;

    // Number to position: a direct table when the numbers are dense enough,
    // else a hash table.
    std::vector<std::uint32_t> m_tabel; // position + 1, 0 none
    std::unordered_map<std::uint32_t, std::uint32_t> m_verspreid;
    bool m_dicht = true;

    std::vector<ControlePersoon> m_personen;
    std::vector<std::uint32_t> m_eersteDatum;  // the children order's first date
    std::vector<std::uint32_t> m_geboorteTijd; // and its tie-break
    std::vector<std::uint32_t> m_naamKlasse;   // index into m_namen; 0: no name
    std::vector<QString> m_namen;
    // The texts of one text file that the labels use, by text number: a direct
    // table when the numbers are dense enough, else a hash table.
    struct Teksten
    {
        std::vector<QString> direct;
        std::unordered_map<std::uint32_t, QString> verspreid;
        const QString& Van(std::uint32_t nummer) const;
        std::size_t Geheugen() const;
    };
    Teksten m_tussenvoegsels;
    Teksten m_achternamen;
    std::vector<std::uint32_t> m_relStart; // kAantalSoorten per person, plus the end
    std::vector<Relatie> m_relaties;
    std::vector<std::uint8_t> m_heeftRelatie;
    std::vector<std::uint32_t> m_vader;
    std::vector<std::uint32_t> m_moeder;
    // A relation-event record with the date the partner list takes over from it
    // (the list's order and the person label).
    struct HuwelijkRecord
    {
        ControleHuwelijk h;
        std::uint32_t lijstDatum = 0;
    };
    std::unordered_map<std::uint32_t, HuwelijkRecord> m_huwelijken;
    std::vector<std::uint32_t> m_aangifteGeboorte;
    std::vector<std::uint32_t> m_aangifteOverlijden;
    std::vector<std::uint32_t> m_feitStart; // per person, plus the end
    std::vector<ControleFeit> m_feiten;
};
