// The read ahead of opening a tree (tree/OpenenVooruit.h).

#include "tree/OpenenVooruit.h"

#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "platform/DescriptorCalls.h"
#include "platform/FileStretchMap.h"
#include "store/OpgeslagenVolgorde.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/TekstenVooruit.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

namespace OpenenVooruit {

namespace {

// Touches each page of a fresh block once, on up to four threads at once, before
// it is written. The kernel clears a page of fresh memory at its first touch;
// for the hundreds of megabytes of a large person list that clearing, done on
// one thread while the records were written, took most of the time of filling
// the list. A block below the bound is left alone (the threads would cost more than
// they save); a thread that cannot be started leaves its share to the writes.
void RaakPaginasAan(void* blok, std::size_t bytes)
{
    constexpr std::size_t kVanaf = std::size_t{16} << 20;
    constexpr std::size_t kPagina = 4096;
    constexpr std::size_t kDelen = 4;
    if (!blok || bytes < kVanaf) return;
    volatile char* const begin = static_cast<char*>(blok);
    const auto raak = [begin, bytes](std::size_t deel) {
        const std::size_t van = bytes / kDelen * deel;
        const std::size_t tot = deel + 1 == kDelen ? bytes : bytes / kDelen * (deel + 1);
        for (std::size_t p = van; p < tot; p += kPagina)
            begin[p] = 0;
    };
    std::vector<std::thread> draden;
    try {
        for (std::size_t deel = 1; deel < kDelen; ++deel)
            draden.emplace_back(raak, deel);
    } catch (const std::system_error&) {
    }
    raak(0);
    for (std::thread& draad : draden)
        draad.join();
}

// The records of aantal slots that lees hands to its visit(record, n, inUse),
// slot by slot, answering a read code of objDataFile.
template <class Lees> GelezenPersonen LeesPersoonRecordsMet(std::size_t aantal, Lees&& lees)
{
    GelezenPersonen gelezen;
    std::vector<PERSOON>& personen = gelezen.personen;
    personen.reserve(aantal);
    // The records are written for the first time here: on 2 MiB pages that is
    // a few hundred page faults for a million persons instead of tens of
    // thousands, and those pages are cleared on a few threads first.
    AdviseLargePages(personen.data(), personen.capacity() * sizeof(PERSOON));
    RaakPaginasAan(personen.data(), personen.capacity() * sizeof(PERSOON));
    // The records as read, for the label of a kept person order: hashed while
    // each is at hand.
    OpgeslagenVolgorde::RecordHash hash;
    gelezen.uitkomst = lees([&](const PERSOON& record, std::uint32_t n, bool inUse) {
        if (!inUse) return;
        PERSOON& persoon = personen.emplace_back(record);
        persoon.Slot = static_cast<std::int32_t>(n);
        hash.Voeg(&persoon, sizeof(PERSOON), n);
    });
    gelezen.hash = hash.Waarde();
    return gelezen;
}

// The person records in place in a private map of the member's slots (which
// start at begin of the container open at fd): no copy, and no fresh memory
// the kernel must clear; a record changed later copies its page, which the
// container never sees (the program never writes a container in place: it is
// replaced whole). Each record in use is visited as the positioned reads visit
// it: its slot set in Slot (written only where the file holds another, so
// pages stay the file's own), hashed, and indexed by number on this worker.
// Nothing when the slots cannot be mapped: the caller then reads them into
// memory.
std::optional<GelezenPersonen> LeesPersoonRecordsInKaart(int fd, qint64 begin, std::uint32_t aantal)
{
    constexpr std::uint32_t kSlot = DataFile<PERSOON>::SlotSize;
    if (aantal == 0 || begin < 0 || !PersonenInKaartToegestaan().load()) return std::nullopt;
    auto kaart = std::make_shared<FileStretchMap>(
        FileStretchMap::Map(fd, static_cast<std::uint64_t>(begin), std::size_t{aantal} * kSlot));
    if (!*kaart) return std::nullopt;
    unsigned char* const slots = kaart->Data();
    unsigned char* const eerste = slots + (kSlot - sizeof(PERSOON));
    // A member starts anywhere in the container (after texts of any even
    // length): the stored records are packed, so a record is one wherever it lies.
    static_assert(alignof(PERSOON) == 1);
    GelezenPersonen gelezen;
    // The slots in up to four stretches side by side, one thread each: the
    // first touch of a million persons' pages and their hashes were most of
    // this worker's time, and the opening waits for it. Each stretch keeps its
    // records, their hashes and the slots it wrote in slot order; they are
    // joined in that order, so the label is the one a single pass gives.
    struct Stuk
    {
        std::uint32_t van = 0;
        std::uint32_t tot = 0;
        std::vector<PERSOON*> records;
        std::vector<std::uint64_t> hashes;
        // The slots whose Slot was written (their pages are the process's own now).
        std::vector<std::uint32_t> geschreven;
        std::exception_ptr fout;
    };
    constexpr std::uint32_t kMinstPerStuk = 2048;
    constexpr std::uint32_t kStukken = 4;
    const std::uint32_t stukken = std::clamp<std::uint32_t>(aantal / kMinstPerStuk, 1, kStukken);
    std::vector<Stuk> stuk(stukken);
    for (std::uint32_t i = 0; i < stukken; ++i) {
        stuk[i].van = static_cast<std::uint32_t>(std::uint64_t{aantal} * i / stukken);
        stuk[i].tot = static_cast<std::uint32_t>(std::uint64_t{aantal} * (i + 1) / stukken);
    }
    const auto lees = [&](Stuk& s) {
        try {
            s.records.reserve(s.tot - s.van);
            s.hashes.reserve(s.tot - s.van);
            for (std::uint32_t n = s.van; n < s.tot; ++n) {
                const unsigned char* slot = slots + std::size_t{n} * kSlot;
                if (slot[0] != 0 || slot[1] != 0 || slot[2] != 0 || slot[3] != 0) continue;
                auto* persoon = std::launder(reinterpret_cast<PERSOON*>(eerste + std::size_t{n} * kSlot));
                if (persoon->Slot != static_cast<std::int32_t>(n)) {
                    persoon->Slot = static_cast<std::int32_t>(n);
                    s.geschreven.push_back(n);
                }
                s.hashes.push_back(OpgeslagenVolgorde::RecordHash::Van(persoon, sizeof(PERSOON), n));
                s.records.push_back(persoon);
            }
        } catch (...) {
            s.fout = std::current_exception();
        }
    };
    {
        std::vector<std::thread> draden;
        try {
            for (std::uint32_t i = 1; i < stukken; ++i)
                draden.emplace_back(lees, std::ref(stuk[i]));
        } catch (const std::system_error&) {
            // A thread that cannot be started: its stretch and those after it
            // are read here.
        }
        lees(stuk[0]);
        for (std::size_t i = draden.size() + 1; i < stukken; ++i)
            lees(stuk[i]);
        for (std::thread& draad : draden)
            draad.join();
    }
    std::size_t alle = 0;
    for (const Stuk& s : stuk) {
        if (s.fout) std::rethrow_exception(s.fout);
        alle += s.records.size();
    }
    std::vector<PERSOON*> records;
    records.reserve(alle);
    std::vector<std::uint32_t> geschreven;
    OpgeslagenVolgorde::RecordHash hash;
    for (Stuk& s : stuk) {
        records.insert(records.end(), s.records.begin(), s.records.end());
        geschreven.insert(geschreven.end(), s.geschreven.begin(), s.geschreven.end());
        for (const std::uint64_t h : s.hashes)
            hash.VoegHash(h);
        std::vector<PERSOON*>().swap(s.records);
        std::vector<std::uint64_t>().swap(s.hashes);
    }
    gelezen.hash = hash.Waarde();
    gelezen.uitkomst = objDataFile::LeesOk;
    gelezen.aantal = records.size();
    const FileStretchMap& map = *kaart;
    gelezen.geindexeerd =
        objPersonenLijst::IndexeerInPlaats(std::move(kaart), eerste, kSlot, aantal, std::move(records));
    // Every slot was read once, here and by the index; from now on a few are
    // read at a time (a person shown, a row of a list). The pages read are let
    // go, to be read again from the system's cache where needed: else all of a
    // million persons' slots stayed in the program's memory. Not the pages of
    // a slot written above, nor anything written from now on.
    std::size_t van = 0;
    for (const std::uint32_t n : geschreven) {
        map.LaatVrij(van, std::size_t{n} * kSlot - van);
        van = std::size_t{n + 1} * kSlot;
    }
    map.LaatVrij(van, std::size_t{aantal} * kSlot - van);
    return gelezen;
}

} // namespace

std::atomic<bool>& PersonenInKaartToegestaan()
{
    static std::atomic<bool> toegestaan{true};
    return toegestaan;
}

bool MetWerkers()
{
    return IsMainThread() && !nsStirwen::ReadOnlyMode.load();
}

GelezenPersonen LeesPersoonRecords(DataFile<PERSOON>& bestand)
{
    return LeesPersoonRecordsMet(bestand.Count(),
                                 [&bestand](auto&& bezoek) { return bestand.ReadAll(bezoek); });
}

std::optional<GelezenPersonen> LeesPersoonRecordsUitContainer(StwFileStream& in, const QString& baseName,
                                                              const QString& lidNaam, qint64& lengte)
{
    const std::optional<StamboomContainer::LidPlaats> plaats =
        StamboomContainer::ZoekLid(in, baseName, lidNaam);
    if (!plaats) return std::nullopt;
    lengte = plaats->lengte;
    constexpr std::uint32_t kSlot = DataFile<PERSOON>::SlotSize;
    const qint64 slots = plaats->lengte < qint64{objDataFile::HeaderSize}
                             ? 0
                             : (plaats->lengte - qint64{objDataFile::HeaderSize}) / kSlot;
    const auto aantal =
        static_cast<std::uint32_t>(std::min<qint64>(slots, std::numeric_limits<std::uint32_t>::max()));
    const int fd = in.NativeHandle();
    const qint64 begin = plaats->offset + objDataFile::HeaderSize;
    if (std::optional<GelezenPersonen> inKaart = LeesPersoonRecordsInKaart(fd, begin, aantal)) return inKaart;
    return LeesPersoonRecordsMet(aantal, [&](auto&& bezoek) {
        constexpr std::uint32_t perBlok = (1u << 20) / kSlot;
        std::vector<unsigned char> blok(std::size_t{perBlok} * kSlot);
        for (std::uint32_t n = 0; n < aantal;) {
            const std::uint32_t deze = std::min(perBlok, aantal - n);
            const std::size_t gewild = std::size_t{deze} * kSlot;
            if (ReadAtOffset(fd, blok.data(), qint64(gewild), begin + qint64{n} * kSlot) < qint64(gewild))
                return int(objDataFile::LeesFout);
            for (std::uint32_t i = 0; i < deze; ++i) {
                const unsigned char* slot = blok.data() + std::size_t{i} * kSlot;
                PERSOON record;
                std::memcpy(static_cast<void*>(&record), slot + 4, sizeof(PERSOON));
                const bool inUse = slot[0] == 0 && slot[1] == 0 && slot[2] == 0 && slot[3] == 0;
                bezoek(static_cast<const PERSOON&>(record), n + i, inUse);
            }
            n += deze;
        }
        return int(objDataFile::LeesOk);
    });
}

std::unique_ptr<PersonenVooruit>& Vooruit()
{
    static std::unique_ptr<PersonenVooruit> vooruit;
    return vooruit;
}

std::unique_ptr<TekstenVooruit>& TekstenVooraf()
{
    static std::unique_ptr<TekstenVooruit> vooruit;
    return vooruit;
}

int& Aangeboden()
{
    static int aangeboden = 0;
    return aangeboden;
}

void VergeetVooruit(const Stamboom* boom)
{
    if (Vooruit() && Vooruit()->Boom() == boom) Vooruit().reset();
    if (TekstenVooraf() && TekstenVooraf()->Boom() == boom) TekstenVooraf().reset();
}

} // namespace OpenenVooruit

using namespace OpenenVooruit;

namespace TekstenAanbod {

void BiedAan(const Stamboom& boom, int positie, objTxtFile& store)
{
    std::unique_ptr<TekstenVooruit>& vooruit = TekstenVooraf();
    if (!vooruit || vooruit->Boom() != &boom || positie < 0) return;
    if (TekstVooraf::BeeldPtr beeld = vooruit->Neem(static_cast<std::size_t>(positie), store.GetFileName())) {
        TekstVooraf::BiedAan(store, std::move(beeld));
        ++Aangeboden();
    }
}

void Vergeet(const Stamboom& boom)
{
    if (TekstenVooraf() && TekstenVooraf()->Boom() == &boom) TekstenVooraf().reset();
}

int AangebodenBijLaatsteUitpak()
{
    return Aangeboden();
}

} // namespace TekstenAanbod
