#include "tree/StamboomVolgordes.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/nsStirwen.h"
#include "person/BewaardeVolgorde.h"
#include "person/PersoonVolgorde.h"
#include "person/TekstRangen.h"
#include "platform/Collation.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/OpgeslagenVolgorde.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace StamboomVolgordes {

namespace {

using OpgeslagenVolgorde::Volgorde;
using OpgeslagenVolgorde::Volgordes;

// Kind 0 is the person list, kind 1 + p the text store at position p.
constexpr std::uint32_t kPersonen = 0;
// Raised whenever the person keys change meaning (VeldenVan, DateSortKey, the
// packing): an order of an older meaning is then made anew.
constexpr std::uint64_t kPersoonSleutelsVersie = 1;
// A file larger than this is no file of orders (four bytes per text and person).
constexpr qint64 kMaxBestand = qint64(1) << 31;

struct Staat
{
    Volgordes Gelezen;
    Volgordes Nieuw;
    bool Bruikbaar = true;
    bool TeSchrijven = false;
    std::size_t Omvang = 0;
    Verslag Uitslag;
    // The label of each store's load by position; 0 for an empty store.
    std::array<std::uint64_t, 26> TekstLabels{};
};

std::mutex& Slot()
{
    static std::mutex slot;
    return slot;
}

std::map<const Stamboom*, Staat>& Staten()
{
    static std::map<const Stamboom*, Staat> staten;
    return staten;
}

Verslag& Laatste()
{
    static Verslag verslag;
    return verslag;
}

std::atomic<std::size_t> g_drempel{20'000};

// The file as read: its orders (those before a damage), and why it was not
// taken whole ("niet te lezen", a damage); nothing at all when there is no file.
struct Gelezen
{
    Volgordes Orders;
    QString Fout;
};

Gelezen LeesBestand(const QString& pad)
{
    Gelezen gelezen;
    const QFileInfo info(pad);
    if (!info.exists() && !info.isSymLink()) return gelezen;
    // Opened without following a link: a link put in the file's place is not read.
    try {
        StwFileStream bestand(pad, StwOpenMode::Read);
        if (bestand.Size() > kMaxBestand)
            gelezen.Fout = QStringLiteral("niet te lezen");
        else
            gelezen.Orders = OpgeslagenVolgorde::Lees(bestand.ReadAll(), gelezen.Fout);
    } catch (const StwError&) {
        gelezen.Fout = QStringLiteral("niet te lezen");
    }
    return gelezen;
}

// The read started by LeesVooraf, with the path it reads.
struct Vooraf
{
    QString Pad;
    std::future<Gelezen> Uitslag;
};

Vooraf& VoorafGelezen()
{
    static Vooraf vooraf;
    return vooraf;
}

TxtFile<char16_t>* StoreOp(const Stamboom& boom, std::size_t positie)
{
    return boom.Tekstbestand(kStamboomTekstbestanden[positie].sleutel);
}

std::uint64_t PersoonLabel(const std::array<std::uint64_t, 26>& tekstLabels, std::uint64_t recordHash,
                           std::size_t aantal, const PersoonSorteerTabel& tabel)
{
    OpgeslagenVolgorde::LabelMaker maker;
    maker.Voeg(kPersoonSleutelsVersie)
        .Voeg(recordHash)
        .Voeg(aantal);
    for (const std::int32_t sleutel : tabel)
        maker.Voeg(static_cast<std::uint32_t>(sleutel));
    maker.Voeg(NatuurlijkVergelijken() ? 1 : 0).Voeg(CollatorVersion());
    // The stores whose texts the person keys read.
    for (const stwf sleutel : {stwf::Code, stwf::Achternaam, stwf::Tussenvoegsel, stwf::Voornaam, stwf::Plaats})
        for (std::size_t p = 0; p < kStamboomTekstbestanden.size(); ++p)
            if (kStamboomTekstbestanden[p].sleutel == sleutel) maker.Voeg(tekstLabels[p]);
    return maker.Label();
}

} // namespace

QString Pad(const StamboomPaden& paden)
{
    return paden.Map + paden.Naam + QStringLiteral(".volgorde");
}

void LeesVooraf(const StamboomPaden& paden)
{
    const QString pad = Pad(paden);
    std::lock_guard lock(Slot());
    Vooraf& vooraf = VoorafGelezen();
    if (vooraf.Uitslag.valid()) vooraf.Uitslag.wait();
    vooraf = Vooraf{};
    if (paden.Naam.isEmpty()) return;
    try {
        vooraf.Uitslag = std::async(std::launch::async, [pad] { return LeesBestand(pad); });
        vooraf.Pad = pad;
    } catch (const std::exception& e) {
        // Begin reads the file itself.
        DeveloperLogException(QStringLiteral("StamboomVolgordes::LeesVooraf"), e);
        vooraf = Vooraf{};
    }
}

void VergeetVooraf()
{
    std::lock_guard lock(Slot());
    Vooraf& vooraf = VoorafGelezen();
    if (vooraf.Uitslag.valid()) vooraf.Uitslag.wait();
    vooraf = Vooraf{};
}

void Begin(const Stamboom& boom)
{
    Staat staat;
    const QString pad = Pad(boom.Paden());
    // The read started during the unpack, taken once and only for this path.
    std::optional<Gelezen> vooraf;
    {
        std::lock_guard lock(Slot());
        Vooraf& v = VoorafGelezen();
        if (v.Uitslag.valid()) {
            const bool dezelfde = v.Pad == pad;
            try {
                Gelezen g = v.Uitslag.get();
                if (dezelfde) vooraf = std::move(g);
            } catch (const std::exception& e) {
                DeveloperLogException(QStringLiteral("StamboomVolgordes::Begin"), e);
            }
        }
        v = Vooraf{};
    }
    // A move of a text that a crash interrupted changes stores and records
    // after they are read: this opening neither takes nor keeps an order.
    if (boom.Paden().Naam.isEmpty() || QFileInfo::exists(boom.TekstVerhuizingBestand())) {
        staat.Bruikbaar = false;
    } else {
        Gelezen gelezen = vooraf ? std::move(*vooraf) : LeesBestand(pad);
        if (!gelezen.Fout.isEmpty())
            StwLog::Log(QStringLiteral("Bewaarde volgordes ") + pad + QStringLiteral(": ") + gelezen.Fout +
                        QStringLiteral("; de volgordes worden opnieuw gemaakt"));
        staat.Gelezen = std::move(gelezen.Orders);
    }
    std::lock_guard lock(Slot());
    Staten()[&boom] = std::move(staat);
}

void BiedAan(const Stamboom& boom, int positie, TxtFile<char16_t>& store)
{
    Volgorde v;
    {
        std::lock_guard lock(Slot());
        auto staat = Staten().find(&boom);
        if (staat == Staten().end() || !staat->second.Bruikbaar) return;
        auto gelezen = staat->second.Gelezen.find(1 + static_cast<std::uint32_t>(positie));
        if (gelezen != staat->second.Gelezen.end()) {
            v = std::move(gelezen->second);
            staat->second.Gelezen.erase(gelezen);
        }
    }
    // Also without an order on offer: the load then keeps the order it makes.
    OpgeslagenVolgorde::BiedTekstVolgordeAan(store, v.Label, std::move(v.Rij));
}

void NaTeksten(const Stamboom& boom)
{
    std::lock_guard lock(Slot());
    auto it = Staten().find(&boom);
    if (it == Staten().end()) return;
    Staat& staat = it->second;
    for (std::size_t p = 0; p < kStamboomTekstbestanden.size(); ++p) {
        TxtFile<char16_t>* store = StoreOp(boom, p);
        if (!store) continue;
        staat.Omvang += store->Count();
        OpgeslagenVolgorde::TekstUitslag u = OpgeslagenVolgorde::TekstVolgordeUitslag(*store);
        if (!u.Geladen || u.Label == 0) continue; // an empty store has no order to keep
        staat.TekstLabels[p] = u.Label;
        if (u.Genomen) {
            ++staat.Uitslag.TekstenGenomen;
        } else {
            ++staat.Uitslag.TekstenGemaakt;
            staat.TeSchrijven = true;
        }
        staat.Nieuw[1 + static_cast<std::uint32_t>(p)] = {u.Label, std::move(u.Rij)};
    }
}

std::size_t LaadPersonen(const Stamboom& boom, objPersonenLijst& lijst, std::vector<PERSOON> personen,
                         std::uint64_t recordHash)
{
    const std::size_t gelezen = personen.size();
    return LaadGeindexeerd(boom, lijst, objPersonenLijst::Indexeer(std::move(personen)), gelezen, recordHash);
}

std::size_t LaadGeindexeerd(const Stamboom& boom, objPersonenLijst& lijst,
                            objPersonenLijst::Geindexeerd geladen, std::size_t aantalGelezen,
                            std::uint64_t recordHash)
{
    const PersoonSorteerTabel tabel = boom.SorteerTabel();
    Volgorde gelezen;
    bool bruikbaar = false;
    std::array<std::uint64_t, 26> tekstLabels{};
    {
        std::lock_guard lock(Slot());
        auto it = Staten().find(&boom);
        if (it != Staten().end() && it->second.Bruikbaar) {
            bruikbaar = true;
            tekstLabels = it->second.TekstLabels;
            auto v = it->second.Gelezen.find(kPersonen);
            if (v != it->second.Gelezen.end()) gelezen = std::move(v->second);
        }
    }
    // The generation key reads the relation index, which no label covers.
    if (!bruikbaar || TabelBevat(tabel, SleutelGeneratie) || aantalGelezen == 0)
        return lijst.LaadGeindexeerd(std::move(geladen));
    const std::uint64_t label = PersoonLabel(tekstLabels, recordHash, aantalGelezen, tabel);
    const std::size_t gelezenAantal = aantalGelezen;
    const bool passend = gelezen.Label == label && !gelezen.Rij.empty();
    PersoonVolgordeAanbod aanbod;
    aanbod.Rij = passend ? &gelezen.Rij : nullptr;
    BiedPersoonVolgordeAan(&aanbod);
    std::size_t uit = 0;
    try {
        uit = lijst.LaadGeindexeerd(std::move(geladen));
    } catch (...) {
        BiedPersoonVolgordeAan(nullptr);
        throw;
    }
    BiedPersoonVolgordeAan(nullptr);
    if (passend && !aanbod.Genomen)
        StwLog::Log(QStringLiteral("De bewaarde volgorde van de personenlijst past niet bij de personen; ") +
                    QStringLiteral("de volgorde wordt opnieuw gemaakt"));
    std::lock_guard lock(Slot());
    auto it = Staten().find(&boom);
    if (it == Staten().end()) return uit;
    Staat& staat = it->second;
    staat.Omvang += gelezenAantal;
    staat.Uitslag.PersonenGenomen = aanbod.Genomen;
    Volgorde v;
    v.Label = label;
    if (aanbod.Genomen) {
        v.Rij = std::move(gelezen.Rij);
    } else {
        v.Rij = std::move(aanbod.Gemaakt);
        staat.TeSchrijven = true;
    }
    // A list that was not sorted (fewer than two persons after repeated
    // numbers) keeps no order.
    if (v.Rij.size() == lijst.Count()) staat.Nieuw[kPersonen] = std::move(v);
    return uit;
}

void Einde(const Stamboom& boom, bool geslaagd)
{
    Staat staat;
    {
        std::lock_guard lock(Slot());
        auto it = Staten().find(&boom);
        if (it == Staten().end()) return;
        staat = std::move(it->second);
        Staten().erase(it);
    }
    const bool schrijven = geslaagd && staat.Bruikbaar && staat.TeSchrijven &&
                           staat.Omvang >= g_drempel.load() && boom.HeeftLock() && !boom.ZonderLock() &&
                           !nsStirwen::ReadOnlyMode.load();
    if (schrijven) {
        try {
            WriteFileAtomic(Pad(boom.Paden()), OpgeslagenVolgorde::Schrijf(staat.Nieuw));
            staat.Uitslag.Geschreven = true;
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("StamboomVolgordes::Einde"), e);
        }
    }
    std::lock_guard lock(Slot());
    Laatste() = staat.Uitslag;
}

Verslag LaatsteVerslag()
{
    std::lock_guard lock(Slot());
    return Laatste();
}

std::size_t ZetDrempel(std::size_t drempel)
{
    return g_drempel.exchange(drempel);
}

} // namespace StamboomVolgordes
