// Step 7 of the clean-up: the four link files. Each file is decided in one
// pass and rewritten at most once; the lists consulted are the ones the record
// steps before rebuilt (persons) and the ones the tree holds (sources, facts,
// material), each number looked up once.

#include "filemaint/OpschoonStappen.h"

#include "filemaint/Bestandherstel.h"
#include "platform/StwError.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Answers per number, looked up once: a table by the number itself for the
// usual numbers from 1 up, a map for the rest.
class Geheugen
{
public:
    explicit Geheugen(std::uint32_t grens) : m_tabel(std::min<std::uint32_t>(grens, kMaxTabel), 0) {}

    template <class Zoek> bool Vraag(std::uint32_t nummer, Zoek&& zoek)
    {
        if (nummer < m_tabel.size()) {
            std::uint8_t& antwoord = m_tabel[nummer];
            if (antwoord == 0) antwoord = zoek(nummer) ? 1 : 2;
            return antwoord == 1;
        }
        const auto [plek, nieuw] = m_rest.try_emplace(nummer, false);
        if (nieuw) plek->second = zoek(nummer);
        return plek->second;
    }

private:
    static constexpr std::uint32_t kMaxTabel = 1u << 26;
    std::vector<std::uint8_t> m_tabel; // 0 not asked, 1 present, 2 absent
    std::unordered_map<std::uint32_t, bool> m_rest;
};

// Whether the record at a link's end exists, by the kind of the end.
class Bestaan
{
public:
    explicit Bestaan(Stamboom& boom)
        : m_boom(boom), m_personen(boom.Personenlijst().NextFreeNumber()),
          m_bronnen(boom.Bronnen.HighestNumber() + 1), m_feiten(Hoogste(boom.FeitenSlot, boom.FeitenLijst) + 1),
          m_materiaal(Hoogste(boom.MateriaalSlot, boom.Materiaal) + 1), m_groepen(0)
    {
    }

    // Kind 0 never; 1 person, 3 source, 4 fact, 5 material by their lists;
    // 6 (a group, see GroepOntbreekt), 2 and every other kind always.
    bool Record(std::int32_t soort, std::uint32_t nummer)
    {
        switch (soort) {
        case 0:
            return false;
        case 1:
            // The list files each person by its own number, so a number it
            // holds other than 0 is a person; no record is copied.
            return m_personen.Vraag(
                nummer, [this](std::uint32_t n) { return n != 0 && m_boom.Personenlijst().Bestaat(n); });
        case 3:
            return m_bronnen.Vraag(nummer, [this](std::uint32_t n) { return m_boom.Bronnen.Find(n) != nullptr; });
        case 4:
            return m_feiten.Vraag(nummer, [this](std::uint32_t n) {
                std::shared_lock lock(m_boom.FeitenSlot);
                return m_boom.FeitenLijst.Find(n) != nullptr;
            });
        case 5:
            return m_materiaal.Vraag(nummer, [this](std::uint32_t n) {
                std::shared_lock lock(m_boom.MateriaalSlot);
                return m_boom.Materiaal.Find(n) != nullptr;
            });
        default:
            return true;
        }
    }

    // A group end whose group the group index lacks.
    bool GroepOntbreekt(std::int32_t soort, std::uint32_t nummer)
    {
        if (soort != LinkSoortGroep) return false;
        return !m_groepen.Vraag(nummer, [this](std::uint32_t n) { return m_boom.GroepBestaat(n); });
    }

private:
    template <class List> static std::uint32_t Hoogste(std::shared_mutex& slot, const List& lijst)
    {
        std::shared_lock lock(slot);
        return lijst.HighestNumber();
    }

    Stamboom& m_boom;
    Geheugen m_personen, m_bronnen, m_feiten, m_materiaal, m_groepen;
};

// The 16 key bytes of a link, for counting the mirrors already taken with a
// logged link.
template <class T> std::array<std::uint32_t, 4> Sleutel(const T& link)
{
    return {link.Nummer1, static_cast<std::uint32_t>(link.Soort1), link.Nummer2,
            static_cast<std::uint32_t>(link.Soort2)};
}

template <class T>
void ControleerKoppelbestand(Bestandherstel& w, Bestaan& bestaan, JoinFile<T>& bestand, const char* opschrift,
                             bool lidmaatschappen)
{
    const std::uint32_t aantal = bestand.Count();
    w.BeginStap(QString::fromLatin1(opschrift), aantal);
    const QString regel = QStringLiteral("Bestandsherstel ") + bestand.GetAlias() + QStringLiteral(": record verwijderd");
    const QString zonderSpiegel = bestand.GetAlias() + QStringLiteral(" record niet gevonden");
    std::vector<bool> weg(aantal, false);
    // A logged link takes its mirror with it: the mirror, met later, is not
    // logged again.
    std::map<std::array<std::uint32_t, 4>, std::uint32_t> meegenomen;
    bool iets = false;
    // The lines go to the log in batches, each handed over as one call.
    constexpr std::size_t kRegelsPerKeer = 1u << 16;
    std::vector<QString> regels;
    const auto meld = [&](const QString& r) {
        regels.push_back(r);
        if (regels.size() >= kRegelsPerKeer) w.Log(std::exchange(regels, {}));
    };
    // While the balance says every link has its mirror, none is looked for.
    const bool alleGespiegeld = bestand.IederHeeftTegenhanger();
    // Read in blocks; no lock of the file is held while the lists are asked.
    constexpr std::uint32_t kBlok = 4096;
    std::vector<T> blok;
    for (std::uint32_t i = 0; i < aantal; ++i) {
        if (i % kBlok == 0) bestand.LeesBlok(i, kBlok, blok);
        if (i % kBlok >= blok.size())
            throw StwError(QStringLiteral("Kan koppelbestand niet lezen: ") + bestand.GetAlias());
        const T& link = blok[i % kBlok];
        w.StapVerder();
        // Every membership of a group that is gone leaves without a line, as
        // the group's removal itself would have taken it.
        if (lidmaatschappen &&
            (bestaan.GroepOntbreekt(link.Soort1, link.Nummer1) || bestaan.GroepOntbreekt(link.Soort2, link.Nummer2))) {
            weg[i] = iets = true;
            continue;
        }
        const bool spiegel = alleGespiegeld || bestand.HeeftTegenhanger(link);
        if (spiegel && bestaan.Record(link.Soort1, link.Nummer1) && bestaan.Record(link.Soort2, link.Nummer2))
            continue;
        weg[i] = iets = true;
        const auto genomen = meegenomen.find(Sleutel(link));
        if (genomen != meegenomen.end() && genomen->second > 0) {
            --genomen->second;
            continue;
        }
        meld(regel);
        if (spiegel) {
            T kant = link;
            JoinFile<T>::KeerSleutelOm(kant);
            ++meegenomen[Sleutel(kant)];
        } else {
            meld(zonderSpiegel);
        }
    }
    w.Log(std::move(regels));
    if (iets) {
        if (!bestand.DelPositions(weg))
            throw StwError(QStringLiteral("Kan koppelbestand niet schrijven: ") + bestand.GetAlias());
    } else if (!bestand.FoldJournal()) {
        // Nothing changed: only a journal of single changes is written into the file.
        throw StwError(QStringLiteral("Kan koppelbestand niet schrijven: ") + bestand.GetAlias());
    }
}

} // namespace

namespace OpschoonStappen {

void ControleerKoppelingen(Bestandherstel& w)
{
    Stamboom& boom = w.Boom();
    // The link check is never interrupted: a started check runs through all four files.
    w.StopMag(false);
    struct StopWeer
    {
        Bestandherstel& w;
        ~StopWeer() { w.StopMag(true); }
    } stopWeer{w};
    Bestaan bestaan(boom);
    ControleerKoppelbestand(w, bestaan, boom.MateriaalKoppelingen, "Materialenkoppeling", false);
    ControleerKoppelbestand(w, bestaan, boom.FeitKoppelingen, "Feitenkoppeling", false);
    ControleerKoppelbestand(w, bestaan, boom.BronKoppelingen, "Bronnenkoppeling", false);
    ControleerKoppelbestand(w, bestaan, boom.GroepKoppelingen, "Groepenkoppeling", true);
    w.TotaalVerder(3);
}

void Installeer()
{
    Bestandherstel::ZetKoppelingenStap(&ControleerKoppelingen);
    Bestandherstel::ZetTekstenStap(&PackTeksten);
}

} // namespace OpschoonStappen
