#pragma once
// A link file: links between two records (a person and a fact, a material item or
// a group), each held twice, as the link and as its mirror with the two ends
// exchanged. Entries are sorted with the first end in front, so one binary search
// finds all links of a record from either side: the facts of a person and the
// persons of a fact alike.
//
// The file is an index file of its own link entries (IndexFile.h) whose order the
// link file gives: first record number (unsigned), first kind (signed), second
// number (unsigned), second kind (signed). The fields after the key never count.
//
// Edits that touch a link and its mirror change memory for both and write once
// (adding and deleting as one journal change in direct mode); when the write
// fails both are put back, so the file never holds one side of a link without
// the other because of a failed write.
//
// Deleting every link of a record (DelKey) must also find links that hold the
// record only as their second end and lack their mirror (as a damaged file
// holds them), which only a pass over the whole index finds. The file keeps a
// balance for that: every link (a, b) adds h(a, b) - h(b, a) for two
// independent 64-bit mixes h of its key, so a link and its mirror cancel and
// the balance of a file whose links all have their mirrors is zero. It is
// kept up to date by recounting the keys an edit touches; while it is zero
// DelKey finds the record's links by their run and their mirrors by lookup,
// else it reads the whole index.
//
// The balance is taken without holding up the opening and without reading the
// pages of the file's map: the thread that takes the CRC of a mapped file
// (IndexFile.h) sums the entries of the file as it reads it, while the edits
// made meanwhile keep their part apart (m_verschil). The first use of the
// balance adds the two, waiting for the thread while it works. A file read
// into memory, one whose journal was replayed, or a thread that was stopped
// or could not read the file whole: then that first use takes the balance in
// one pass over the entries, and lets go of the map's pages it read.

#include "base/DeveloperLog.h"
#include "store/IndexFile.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QFileInfo>
#include <QString>

#include "platform/MemoryPages.h"
#include "platform/StwError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

// Record kinds that occur in links.
inline constexpr std::int32_t LinkSoortPersoon = 1;
inline constexpr std::int32_t LinkSoortFeit = 4;
inline constexpr std::int32_t LinkSoortMateriaal = 5;
inline constexpr std::int32_t LinkSoortGroep = 6;

#pragma pack(push, 1)

// A fact of a person: (person, 1, fact, 4).
struct FEIT_KOPPELING
{
    std::uint32_t Nummer1 = 0;
    std::int32_t Soort1 = 0;
    std::uint32_t Nummer2 = 0;
    std::int32_t Soort2 = 0;
};

// A person's membership of a group: (person, 1, group, 6).
struct GROEP_KOPPELING
{
    std::uint32_t Nummer1 = 0;
    std::int32_t Soort1 = 0;
    std::uint32_t Nummer2 = 0;
    std::int32_t Soort2 = 0;
};

// A source reference; no operation of the program adds one, the file is only
// carried along with the tree.
struct BRON_KOPPELING
{
    std::uint32_t Nummer1 = 0;
    std::int32_t Soort1 = 0;
    std::uint32_t Nummer2 = 0;
    std::int32_t Soort2 = 0;
    std::int32_t Waarde = -1;
};

// A material item shown with a person: (person, 1, material, 5), the item's place
// among the person's materials, the text number of the description shown for this
// link and the link's copy of the item's privacy flag (bit 0 of Vlaggen).
struct ARCHIVE_KOPPELING
{
    std::uint32_t Nummer1 = 0;
    std::int32_t Soort1 = 0;
    std::uint32_t Nummer2 = 0;
    std::int32_t Soort2 = 0;
    std::int32_t Volgorde = 0;
    std::uint32_t Omschrijving = 0;
    std::uint8_t Vlaggen = 0;
    std::uint8_t Opvulling[3] = {};

    ARCHIVE_KOPPELING() = default;
    ARCHIVE_KOPPELING(const ARCHIVE_KOPPELING&) = default;
    // Only the privacy bit of the flags is the link's to copy; the other bits of
    // the target stay.
    ARCHIVE_KOPPELING& operator=(const ARCHIVE_KOPPELING& other)
    {
        Nummer1 = other.Nummer1;
        Soort1 = other.Soort1;
        Nummer2 = other.Nummer2;
        Soort2 = other.Soort2;
        Volgorde = other.Volgorde;
        Omschrijving = other.Omschrijving;
        Vlaggen = static_cast<std::uint8_t>((Vlaggen & ~1u) | (other.Vlaggen & 1u));
        return *this;
    }
};

#pragma pack(pop)

static_assert(sizeof(FEIT_KOPPELING) == 16 && sizeof(GROEP_KOPPELING) == 16);
static_assert(sizeof(BRON_KOPPELING) == 20 && offsetof(BRON_KOPPELING, Waarde) == 16);
static_assert(sizeof(ARCHIVE_KOPPELING) == 28 && offsetof(ARCHIVE_KOPPELING, Volgorde) == 16 &&
              offsetof(ARCHIVE_KOPPELING, Omschrijving) == 20 && offsetof(ARCHIVE_KOPPELING, Vlaggen) == 24);
static_assert(offsetof(FEIT_KOPPELING, Soort1) == 4 && offsetof(FEIT_KOPPELING, Nummer2) == 8 &&
              offsetof(FEIT_KOPPELING, Soort2) == 12);

template <class T>
concept LinkEntry = requires(T link)
{
    link.Nummer1;
    link.Soort1;
    link.Nummer2;
    link.Soort2;
};

// The link orders, shared by every link type.
namespace LinkOrder {

template <class A, class B> std::int16_t Three(A a, B b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template <LinkEntry T> std::int16_t FirstPair(const T& a, const T& b)
{
    if (const std::int16_t r = Three(a.Nummer1, b.Nummer1)) return r;
    return Three(a.Soort1, b.Soort1);
}

template <LinkEntry T> std::int16_t SecondPair(const T& a, const T& b)
{
    if (const std::int16_t r = Three(a.Nummer2, b.Nummer2)) return r;
    return Three(a.Soort2, b.Soort2);
}

template <LinkEntry T> std::int16_t Key(const T& a, const T& b)
{
    if (const std::int16_t r = FirstPair(a, b)) return r;
    return SecondPair(a, b);
}

} // namespace LinkOrder

template <class T> class JoinFile : public abcFile
{
    static_assert(LinkEntry<T>, "a link begins with two (number, kind) pairs");

public:
    // Asked after every link that ZoekAlle collects; true stops the collection.
    using AbortCallback = bool (*)(void* argument);

    explicit JoinFile(bool direct) : m_index(CompareLinkKey(), CompareLinks(), SwapLinks(), direct)
    {
        m_index.ZetEntrySum(&SomVan);
    }
    JoinFile(const JoinFile&) = delete;
    JoinFile& operator=(const JoinFile&) = delete;

    // ---- the link callbacks; they use no state, so they bind to nothing

    static IndexKeyCompare CompareLinkKey()
    {
        return {[](void*, const void* key, const void* entry) -> std::int16_t {
                    return LinkOrder::Key(*static_cast<const T*>(key), *static_cast<const T*>(entry));
                },
                nullptr};
    }
    static IndexKeyCompare CompareLinkPair()
    {
        return {[](void*, const void* key, const void* entry) -> std::int16_t {
                    return LinkOrder::FirstPair(*static_cast<const T*>(key), *static_cast<const T*>(entry));
                },
                nullptr};
    }
    static IndexKeyCompare CompareLinkSecondPair()
    {
        return {[](void*, const void* key, const void* entry) -> std::int16_t {
                    return LinkOrder::SecondPair(*static_cast<const T*>(key), *static_cast<const T*>(entry));
                },
                nullptr};
    }
    static IndexEntryCompare CompareLinks()
    {
        return {[](void*, std::int32_t i, std::int32_t j, void* entries) -> std::int16_t {
                    const T* links = static_cast<const T*>(entries);
                    return LinkOrder::Key(links[i], links[j]);
                },
                nullptr};
    }
    static IndexEntryCompare CompareLinksSecondPair()
    {
        return {[](void*, std::int32_t i, std::int32_t j, void* entries) -> std::int16_t {
                    const T* links = static_cast<const T*>(entries);
                    return LinkOrder::SecondPair(links[i], links[j]);
                },
                nullptr};
    }
    static IndexEntrySwap SwapLinks()
    {
        return {[](void*, std::int32_t i, std::int32_t j, void* entries) {
                    T* links = static_cast<T*>(entries);
                    // Whole entries change places, flags and all.
                    unsigned char temp[sizeof(T)];
                    std::memcpy(temp, &links[i], sizeof(T));
                    std::memcpy(static_cast<void*>(&links[i]), &links[j], sizeof(T));
                    std::memcpy(static_cast<void*>(&links[j]), temp, sizeof(T));
                },
                nullptr};
    }

    // ---- the member-file slots: the inner index's, except the alias

    std::uint32_t Size() override { return m_index.Size(); }
    bool IsDirty() override { return m_index.IsDirty(); }
    void SetDirty(bool value) override { m_index.SetDirty(value); }
    [[nodiscard]] bool SetDirect(bool direct) override { return m_index.SetDirect(direct); }
    void Close() override
    {
        std::lock_guard lock(m_index.Mutex());
        m_index.Close();
        m_balansBekend = false;
        m_balansKomt = false;
    }
    [[nodiscard]] bool Flush() override { return m_index.Flush(); }
    QString GetFileName() override { return m_index.GetFileName(); }
    QString GetAlias() override
    {
        std::lock_guard lock(m_index.Mutex());
        return m_alias;
    }
    void SetAlias(const QString& alias) override
    {
        std::lock_guard lock(m_index.Mutex());
        m_alias = alias;
    }

    // ---- binding

    bool Create(const QString& path) { return m_index.Create(path); }
    // See MemberFile::ZetRepairsCompanions: only the tree's writer says so.
    void ZetRepairsCompanions(bool repairs) { m_index.ZetRepairsCompanions(repairs); }

    // Binds and reads the file. A missing file is made empty first by the tree's
    // writer (ZetRepairsCompanions); a reader makes nothing, takes it as empty
    // and logs it. False when
    // the file cannot be bound (shown by the index) or read: then "Leesfout in
    // bestand <alias>" is logged and shown, and the links must not be used, since
    // an index left empty by a failed read would lose every link at its next write.
    [[nodiscard]] bool Init(const QString& path, const QString& alias)
    {
        SetAlias(alias);
        if (!InitIndex(path)) return false;
        if (Read()) return true;
        const QString message = QStringLiteral("Leesfout in bestand ") + alias;
        DeveloperLogError(message);
        StoreSupport::ShowError(message);
        return false;
    }
    [[nodiscard]] bool InitIndex(const QString& path)
    {
        {
            std::lock_guard lock(m_index.Mutex());
            m_balansBekend = false;
            m_balansKomt = false;
        }
        // A missing file with an "old" companion is a rewrite cut short: the
        // index's own Init puts the companion back, so no empty file may take its place.
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + QStringLiteral("old"))) {
            if (!m_index.RepairsCompanions()) {
                m_index.BindMissing(path, GetAlias());
                return true;
            }
            m_index.Create(path);
        }
        return m_index.Init(path, GetAlias());
    }
    [[nodiscard]] bool Read()
    {
        std::lock_guard lock(m_index.Mutex());
        const bool ok = m_index.Read();
        m_balansBekend = false;
        m_verschil = Balans{};
        m_lezing = m_index.Reads();
        // The thread that takes the file's CRC sums its entries; else the
        // balance is taken at its first use.
        m_balansKomt = ok && m_index.FileSumComing();
        return ok;
    }

    bool IsDirtyFlag() { return m_index.IsDirtyFlag(); }
    bool GetDirect() { return m_index.IsDirect(); }
    std::uint32_t Count() { return m_index.Count(); }
    T& operator[](std::uint32_t position) { return m_index[position]; }
    bool Write() { return m_index.Write(false); }
    // Folds the journal of single changes into the file (IndexFile.h).
    [[nodiscard]] bool FoldJournal() { return !m_index.HasJournal() || m_index.FoldJournal(); }

    // For the tests of this folder.
    void ZetTestFaults(MemberFaults shared, objIndexFile::TestFaults own = {})
    {
        m_index.ZetTestFaults(std::move(shared), std::move(own));
    }

    // ---- finding

    std::int32_t GetPosition(const T& link) { return m_index.GetPosition(link, CompareLinkKey()); }

    static void KeerSleutelOm(T& link)
    {
        std::swap(link.Nummer1, link.Nummer2);
        std::swap(link.Soort1, link.Soort2);
    }

    bool Zoek(std::uint32_t nummer1, std::int32_t soort1, std::uint32_t nummer2, std::int32_t soort2, T& link)
    {
        return m_index.Zoek(nummer1, soort1, nummer2, soort2, link);
    }

    bool Bestaat(std::uint32_t nummer1, std::int32_t soort1, std::uint32_t nummer2, std::int32_t soort2)
    {
        return m_index.Contains(Key(nummer1, soort1, nummer2, soort2), CompareLinkKey());
    }

    bool HeeftTegenhanger(const T& link)
    {
        T mirror = link;
        KeerSleutelOm(mirror);
        return m_index.Contains(mirror, CompareLinkKey());
    }

    // Every link of record (nummer, soort), in link order. False when there is
    // none, or when abort answered true (the links collected so far stay).
    bool ZoekAlle(std::uint32_t nummer, std::int32_t soort, std::vector<T>& links,
                  AbortCallback abort = nullptr, void* argument = nullptr)
    {
        links.clear();
        std::lock_guard lock(m_index.Mutex());
        const T key = Key(nummer, soort, 0, 0);
        std::int32_t position = m_index.GetPosition(key, CompareLinkPair());
        if (position < 0) return false;
        for (; static_cast<std::uint32_t>(position) < m_index.Count(); ++position) {
            const T& link = LinkAt(position);
            if (link.Nummer1 != nummer || link.Soort1 != soort) break;
            links.push_back(link);
            if (abort && abort(argument)) return false;
        }
        return true;
    }

    // As ZoekAlle without abort, for a caller that asks record after record in
    // link order (a run over the persons by number): plek is where the previous
    // call ended. When the entries on either side of plek border the record's
    // links they are read from there, else they are found by a binary search
    // (the file changed meanwhile, or the records come out of order), so any
    // plek gives the same links. plek is set to the position after them.
    bool ZoekAlleVanaf(std::uint32_t nummer, std::int32_t soort, std::vector<T>& links, std::uint32_t& plek)
    {
        links.clear();
        std::lock_guard lock(m_index.Mutex());
        const T key = Key(nummer, soort, 0, 0);
        const std::uint32_t count = m_index.Count();
        std::uint32_t position = plek;
        const bool grens = position <= count &&
                           (position == 0 || LinkOrder::FirstPair(LinkAt(static_cast<std::int32_t>(position - 1)), key) < 0) &&
                           (position == count || LinkOrder::FirstPair(LinkAt(static_cast<std::int32_t>(position)), key) >= 0);
        if (!grens) {
            const std::int32_t gevonden = m_index.GetPosition(key, CompareLinkPair());
            if (gevonden < 0) {
                plek = static_cast<std::uint32_t>(std::max(m_index.GetInsertPosition(key, CompareLinkPair()), 0));
                return false;
            }
            position = static_cast<std::uint32_t>(gevonden);
        }
        for (; position < count; ++position) {
            const T& link = LinkAt(static_cast<std::int32_t>(position));
            if (link.Nummer1 != nummer || link.Soort1 != soort) break;
            links.push_back(link);
        }
        plek = position;
        return !links.empty();
    }

    std::uint32_t AantalMetSleutel(std::uint32_t nummer, std::int32_t soort)
    {
        std::lock_guard lock(m_index.Mutex());
        const auto [first, end] = Run(nummer, soort);
        return static_cast<std::uint32_t>(end - first);
    }

    // The second record numbers of the links of (nummer, soort).
    bool GetLinked(std::uint32_t nummer, std::int32_t soort, std::vector<std::uint32_t>& numbers)
    {
        numbers.clear();
        std::lock_guard lock(m_index.Mutex());
        const auto [first, end] = Run(nummer, soort);
        if (first == end) return false;
        for (std::int32_t i = first; i < end; ++i)
            numbers.push_back(LinkAt(i).Nummer2);
        return true;
    }

    // ---- editing

    // Adds the link and its mirror as one change (IndexFile<T>::Change): in
    // direct mode one group of journal records, else a rewrite. False for a link
    // with an empty key field, when refused, without memory or when the write
    // failed; then nothing is added.
    bool Add(const T& link)
    {
        if (link.Nummer1 == 0 || link.Soort1 == 0 || link.Nummer2 == 0 || link.Soort2 == 0) return false;
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        T mirror = link;
        KeerSleutelOm(mirror);
        return m_index.Change({}, {link, mirror}, CompareLinkKey());
    }

    // Adds every link with its mirror, with one sort and one write.
    bool AddAll(const std::vector<T>& links)
    {
        std::vector<T> both;
        both.reserve(links.size() * 2);
        for (const T& link : links) {
            both.push_back(link);
            both.push_back(link);
            KeerSleutelOm(both.back());
        }
        // Links with their mirrors leave the balance as it was; a failed
        // write may have read the index back from its file.
        std::lock_guard lock(m_index.Mutex());
        const bool ok = m_index.AddAll(both);
        if (!ok && m_balansBekend) NeemBalans();
        if (!ok) m_balansKomt = false;
        return ok;
    }

    // Takes out every link of weg and puts in every link of erbij, each with its
    // mirror, as one change (IndexFile<T>::Change: in direct mode one group of
    // journal records): the memberships one person write changes in several
    // groups. A link of weg that is not there, or of erbij that is, is passed
    // over. False when refused, for a link of erbij with an empty key field,
    // without memory or when the write failed; then nothing changed.
    bool Wijzig(const std::vector<T>& weg, const std::vector<T>& erbij)
    {
        for (const T& link : erbij)
            if (link.Nummer1 == 0 || link.Soort1 == 0 || link.Nummer2 == 0 || link.Soort2 == 0) return false;
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        std::vector<T> uit, in;
        for (const T& link : weg)
            for (const T& half : {link, Mirror(link)})
                if (GetPosition(half) >= 0) uit.push_back(half);
        for (const T& link : erbij)
            for (const T& half : {link, Mirror(link)}) {
                if (GetPosition(half) >= 0) continue;
                bool dubbel = false;
                for (const T& al : in) dubbel = dubbel || LinkOrder::Key(al, half) == 0;
                if (!dubbel) in.push_back(half);
            }
        if (uit.empty() && in.empty()) return true;
        std::vector<T> geraakt = uit;
        geraakt.insert(geraakt.end(), in.begin(), in.end());
        return Bijgehouden(geraakt, [&] { return m_index.Change(uit, in, CompareLinkKey()); });
    }

    // Deletes the link and its mirror; with write, as one change (IndexFile<T>::
    // Change: in direct mode one group of journal records), put back whole when
    // the write fails. A link or mirror that is not there is reported and
    // answers false; a link whose mirror is missing is deleted all the same.
    // Without write, memory alone changes and a later write stores it.
    bool Del(const T& link, bool write)
    {
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        return Bijgehouden({link}, [&] { return DelBeide(link, write); });
    }

    // Replaces the fields after the key of the link and of its mirror and writes
    // them as one change (in direct mode one group of journal records). All or
    // nothing: when the link or its mirror is missing, or the write is
    // refused or fails, memory holds the old links and file and journal are as
    // they were.
    bool Change(const T& link)
    {
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        const std::int32_t first = GetPosition(link);
        if (first < 0) return NotFound("objJoin::Change (1) ");
        const T mirror = Mirror(link);
        const std::int32_t second = GetPosition(mirror);
        if (second < 0) return NotFound("objJoin::Change (2) ");
        // Out and in again as one change: in direct mode one group of journal
        // records, never a rewrite of the whole file; a link that is its own
        // mirror is one entry.
        std::vector<T> uit{LinkAt(first)}, in{link};
        if (LinkOrder::Key(link, mirror) != 0) {
            uit.push_back(LinkAt(second));
            in.push_back(mirror);
        }
        return m_index.Change(uit, in, CompareLinkKey());
    }

    // Replaces the fields after the key of every link and of its mirror as one
    // change (IndexFile<T>::Change: in direct mode one group of journal records,
    // never a rewrite of the whole file). All or nothing: when a link or its
    // mirror is missing (reported), the change is refused, or the write fails,
    // memory and file hold the old links. Renumbering many links goes this way.
    bool WijzigVelden(const std::vector<T>& links)
    {
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        std::vector<T> uit, in;
        uit.reserve(links.size() * 2);
        in.reserve(links.size() * 2);
        for (const T& link : links) {
            const T mirror = Mirror(link);
            const std::int32_t first = GetPosition(link);
            if (first < 0) return NotFound("objJoin::WijzigVelden (1) ");
            const std::int32_t second = GetPosition(mirror);
            if (second < 0) return NotFound("objJoin::WijzigVelden (2) ");
            if (std::memcmp(&LinkAt(first), &link, sizeof(T)) == 0 &&
                std::memcmp(&LinkAt(second), &mirror, sizeof(T)) == 0)
                continue;
            uit.push_back(LinkAt(first));
            in.push_back(link);
            if (LinkOrder::Key(link, mirror) != 0) {
                uit.push_back(LinkAt(second));
                in.push_back(mirror);
            }
        }
        if (uit.empty()) return true;
        return m_index.Change(uit, in, CompareLinkKey());
    }

    // Deletes every link that has (nummer, soort) as its first or its second record
    // (a link whose mirror is missing too) as one change (IndexFile<T>::Change:
    // in direct mode one group of journal records, no rewrite of the file); the
    // rest keep their order. While every link has its mirror (the balance, see
    // the top) the links are the record's run and the mirrors of its links,
    // found by lookup; else one pass reads the whole index. Either way nothing
    // moves until the change. True when none was there; false when refused or
    // when the write failed (then nothing is deleted).
    bool DelKey(std::uint32_t nummer, std::int32_t soort)
    {
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        BalansNodig();
        std::vector<T> uit;
        if (m_balans == Balans{}) {
            // In index order, as the pass over the whole index finds them.
            std::vector<std::pair<std::uint32_t, T>> gevonden;
            const auto [first, end] = Run(nummer, soort);
            for (std::int32_t i = first; i < end; ++i) {
                const T& link = LinkAt(i);
                gevonden.emplace_back(static_cast<std::uint32_t>(i), link);
                // The mirrors of a second end once, all of its entries.
                if ((link.Nummer2 == nummer && link.Soort2 == soort) ||
                    (i > first && LinkOrder::SecondPair(LinkAt(i - 1), link) == 0))
                    continue;
                const T mirror = Mirror(link);
                for (std::int32_t j = GetPosition(mirror);
                     j >= 0 && static_cast<std::uint32_t>(j) < m_index.Count() && LinkOrder::Key(LinkAt(j), mirror) == 0;
                     ++j)
                    gevonden.emplace_back(static_cast<std::uint32_t>(j), LinkAt(j));
            }
            std::sort(gevonden.begin(), gevonden.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            uit.reserve(gevonden.size());
            for (const auto& [positie, link] : gevonden)
                uit.push_back(link);
        } else {
            m_index.ForEachRun(0, m_index.Count(), [&](const char* bytes, std::uint32_t n) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    T link;
                    std::memcpy(static_cast<void*>(&link), bytes + std::size_t{i} * sizeof(T), sizeof(T));
                    if ((link.Nummer1 == nummer && link.Soort1 == soort) ||
                        (link.Nummer2 == nummer && link.Soort2 == soort))
                        uit.push_back(link);
                }
            });
        }
        if (uit.empty()) return true;
        return Bijgehouden(uit, [&] { return m_index.Change(uit, {}, CompareLinkKey()); });
    }

    bool Delete(std::int32_t first, std::int32_t end, bool write)
    {
        std::lock_guard lock(m_index.Mutex());
        std::vector<T> geraakt;
        if (first >= 0 && first < end && static_cast<std::uint32_t>(end) <= m_index.Count())
            for (std::int32_t i = first; i < end; ++i)
                geraakt.push_back(LinkAt(i));
        return Bijgehouden(geraakt, [&] { return m_index.Delete(first, end, write); });
    }

    // Takes out the entries whose flag in weg is set (one flag per entry) in one
    // pass that keeps the rest in their order, and writes once. False when
    // refused, when weg does not hold one flag per entry, or when the write
    // failed: then every entry is back at its place.
    bool DelPositions(const std::vector<bool>& weg)
    {
        std::lock_guard lock(m_index.Mutex());
        if (!StoreAccessAllowed()) return false;
        const std::uint32_t countBefore = m_index.Count();
        if (weg.size() != countBefore) return false;
        if (std::find(weg.begin(), weg.end(), true) == weg.end()) return true;
        // What the leaving links add to the balance, which is their sum.
        Balans uit;
        for (std::uint32_t i = 0; i < countBefore; ++i) {
            if (!weg[i]) continue;
            const T& link = LinkAt(static_cast<std::int32_t>(i));
            const Balans d = Bijdrage(Eind(link.Nummer1, link.Soort1), Eind(link.Nummer2, link.Soort2));
            uit.a += d.a;
            uit.b += d.b;
        }
        // One compaction over the blocks and one write; on a failure every
        // entry is back at its place.
        const bool ok = m_index.RemoveMarkedAndWrite(weg);
        if (ok && (m_balansBekend || m_balansKomt)) {
            Balans& balans = m_balansBekend ? m_balans : m_verschil;
            balans.a -= uit.a;
            balans.b -= uit.b;
        } else {
            m_balansKomt = false;
            NeemBalans();
        }
        return ok;
    }

    // The links first..first+n-1 (as far as there are) copied into links, under
    // the lock: for a caller that reads the whole file block by block and holds
    // no lock of the file between the blocks.
    void LeesBlok(std::uint32_t first, std::uint32_t n, std::vector<T>& links)
    {
        std::lock_guard lock(m_index.Mutex());
        const std::uint32_t count = m_index.Count();
        const std::uint32_t end = first < count ? first + std::min(n, count - first) : first;
        links.resize(end > first ? end - first : 0);
        if (!links.empty()) m_index.CopyEntries(first, end, links.data());
    }

    // True while every link has its mirror (the balance is zero, see the top):
    // then HeeftTegenhanger answers true for every link of the file without a
    // search. False says only that some link may lack it.
    bool IederHeeftTegenhanger()
    {
        std::lock_guard lock(m_index.Mutex());
        BalansNodig();
        return m_balans == Balans{};
    }

    // For the tests of this folder: how the balance stands now.
    enum class BalansStand
    {
        Onbekend, // taken in one pass at its first use
        Komt,     // the file's sum from the CRC's thread, with m_verschil
        Bekend,
    };
    BalansStand StandVanBalans()
    {
        std::lock_guard lock(m_index.Mutex());
        if (m_balansBekend) return BalansStand::Bekend;
        return m_balansKomt && m_index.Reads() == m_lezing && m_index.FileSumComing() ? BalansStand::Komt
                                                                                      : BalansStand::Onbekend;
    }

private:
    // The balance of links and mirrors (see the top): zero while every link
    // has its mirror. Sums wrap around.
    struct Balans
    {
        std::uint64_t a = 0, b = 0;
        bool operator==(const Balans&) const = default;
    };

    static std::uint64_t Meng(std::uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9u;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBu;
        return x ^ (x >> 31);
    }
    static std::uint64_t Eind(std::uint32_t nummer, std::int32_t soort)
    {
        return std::uint64_t{nummer} << 32 | static_cast<std::uint32_t>(soort);
    }
    // What a link with this key adds to the balance; its mirror adds the
    // opposite, a link that is its own mirror nothing.
    static Balans Bijdrage(std::uint64_t van, std::uint64_t naar)
    {
        return {Meng(Meng(van ^ 0x243F6A8885A308D3u) + naar) - Meng(Meng(naar ^ 0x243F6A8885A308D3u) + van),
                Meng(naar * 0x9E3779B97F4A7C15u ^ Meng(van + 0x13198A2E03707344u)) -
                    Meng(van * 0x9E3779B97F4A7C15u ^ Meng(naar + 0x13198A2E03707344u))};
    }

    // What n entries in their file image add to the balance: the sum the
    // CRC's thread takes of the file (objIndexFile::ZetEntrySum).
    static void SomVan(const char* bytes, std::uint32_t n, std::uint64_t (&som)[2])
    {
        for (std::uint32_t i = 0; i < n; ++i) {
            T link;
            std::memcpy(static_cast<void*>(&link), bytes + std::size_t{i} * sizeof(T), sizeof(T));
            const Balans d = Bijdrage(Eind(link.Nummer1, link.Soort1), Eind(link.Nummer2, link.Soort2));
            som[0] += d.a;
            som[1] += d.b;
        }
    }

    // The balance of the whole index, in one pass; under the lock.
    void NeemBalans()
    {
        std::uint64_t som[2] = {};
        m_index.ForEachRun(0, m_index.Count(), [&](const char* bytes, std::uint32_t n) { SomVan(bytes, n, som); });
        m_balans = {som[0], som[1]};
        m_balansBekend = true;
        m_balansKomt = false;
    }

    // Makes the balance known, under the lock: the file's sum from the CRC's
    // thread (waited for) with the edits' part since, when that sum belongs
    // to the entries this file read; else one pass over the entries, after
    // which the map's pages it read are let go.
    void BalansNodig()
    {
        if (m_balansBekend) return;
        std::uint64_t som[2] = {};
        if (m_balansKomt && m_index.Reads() == m_lezing && m_index.FileSum(som)) {
            m_balans = {som[0] + m_verschil.a, som[1] + m_verschil.b};
            m_balansBekend = true;
            m_balansKomt = false;
            return;
        }
        NeemBalans();
        LaatKaartGaan();
    }

    // After a pass of NeemBalans, which read every entry, while from now on
    // a search reads a few pages: the pages of a map of the file (IndexFile.h)
    // are let go again, to be read from the file where they are used; a page a
    // change copied keeps it, and entries read into memory keep theirs (the
    // system tells them apart). Under the lock.
    void LaatKaartGaan()
    {
        m_index.ForEachRun(0, m_index.Count(), [](const char* bytes, std::uint32_t n) {
            (void)LetGoOfFilePages(const_cast<char*>(bytes), std::size_t{n} * sizeof(T));
        });
    }

    // The entries with exactly this key.
    std::uint32_t AantalMetKey(const T& key)
    {
        std::int32_t i = GetPosition(key);
        if (i < 0) return 0;
        std::uint32_t n = 0;
        for (; static_cast<std::uint32_t>(i) < m_index.Count() && LinkOrder::Key(LinkAt(i), key) == 0; ++i)
            ++n;
        return n;
    }

    // What the links with the keys of geraakt and their mirrors add to the
    // balance, each pair of keys once.
    Balans Deel(const std::vector<T>& geraakt)
    {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> paren;
        paren.reserve(geraakt.size());
        for (const T& link : geraakt) {
            const std::uint64_t van = Eind(link.Nummer1, link.Soort1), naar = Eind(link.Nummer2, link.Soort2);
            if (van != naar) paren.emplace_back(std::min(van, naar), std::max(van, naar));
        }
        std::sort(paren.begin(), paren.end());
        paren.erase(std::unique(paren.begin(), paren.end()), paren.end());
        Balans deel;
        for (const auto& [van, naar] : paren) {
            const T heen = Key(static_cast<std::uint32_t>(van >> 32), static_cast<std::int32_t>(van),
                               static_cast<std::uint32_t>(naar >> 32), static_cast<std::int32_t>(naar));
            const std::uint64_t verschil = std::uint64_t{AantalMetKey(heen)} - AantalMetKey(Mirror(heen));
            const Balans d = Bijdrage(van, naar);
            deel.a += verschil * d.a;
            deel.b += verschil * d.b;
        }
        return deel;
    }

    // Runs an edit that changes links with the keys of geraakt only, and
    // keeps the balance: the part of those keys is counted again after it.
    // While the file's sum is still coming, the part goes to m_verschil.
    template <class Edit> bool Bijgehouden(const std::vector<T>& geraakt, Edit edit)
    {
        if (!m_balansBekend && !m_balansKomt) return edit();
        const Balans voor = Deel(geraakt);
        const bool ok = edit();
        const Balans na = Deel(geraakt);
        Balans& balans = m_balansBekend ? m_balans : m_verschil;
        balans.a += na.a - voor.a;
        balans.b += na.b - voor.b;
        return ok;
    }

    // Del under the lock, without the balance.
    bool DelBeide(const T& link, bool write)
    {
        T mirror = link;
        KeerSleutelOm(mirror);
        if (write) {
            if (GetPosition(link) < 0) return NotFound("objJoin::Del (1) ");
            const bool heeftSpiegel = HeeftTegenhangerNaast(link, mirror);
            if (!m_index.Change({link, mirror}, {}, CompareLinkKey())) return false;
            return heeftSpiegel || NotFound("objJoin::Del (2) ");
        }
        const std::int32_t first = GetPosition(link);
        if (first < 0) return NotFound("objJoin::Del (1) ");
        m_index.RemoveEntries(first, first + 1);
        const std::int32_t second = GetPosition(mirror);
        if (second < 0) return NotFound("objJoin::Del (2) ");
        m_index.RemoveEntries(second, second + 1);
        return true;
    }

    static T Key(std::uint32_t nummer1, std::int32_t soort1, std::uint32_t nummer2, std::int32_t soort2)
    {
        T key;
        key.Nummer1 = nummer1;
        key.Soort1 = soort1;
        key.Nummer2 = nummer2;
        key.Soort2 = soort2;
        return key;
    }

    // The stored link at position, under the index's lock.
    T& LinkAt(std::int32_t position)
    {
        return *static_cast<T*>(const_cast<void*>(m_index.EntryPtr(static_cast<std::uint32_t>(position))));
    }

    static T Mirror(T link)
    {
        std::swap(link.Nummer1, link.Nummer2);
        std::swap(link.Soort1, link.Soort2);
        return link;
    }

    // The mirror is there besides the link itself: a link that is its own
    // mirror needs a second entry of its key.
    bool HeeftTegenhangerNaast(const T& link, const T& mirror)
    {
        const std::int32_t position = GetPosition(mirror);
        if (position < 0) return false;
        if (LinkOrder::Key(link, mirror) != 0) return true;
        return static_cast<std::uint32_t>(position) + 1 < m_index.Count() &&
               LinkOrder::Key(LinkAt(position + 1), link) == 0;
    }

    // Positions first..end-1 of the links of (nummer, soort).
    std::pair<std::int32_t, std::int32_t> Run(std::uint32_t nummer, std::int32_t soort)
    {
        const std::int32_t first = m_index.GetPosition(Key(nummer, soort, 0, 0), CompareLinkPair());
        if (first < 0) return {0, 0};
        std::int32_t end = first;
        while (static_cast<std::uint32_t>(end) < m_index.Count() && LinkAt(end).Nummer1 == nummer &&
               LinkAt(end).Soort1 == soort)
            ++end;
        return {first, end};
    }

    bool NotFound(const char* label)
    {
        DeveloperLogError(QString::fromLatin1(label) + m_alias + QStringLiteral(" record niet gevonden"));
        StoreSupport::Log(m_alias + QStringLiteral(" record niet gevonden"));
        return false;
    }

    IndexFile<T> m_index;
    QString m_alias;
    // Under the index's lock. While m_balansKomt, the balance is the sum of
    // the file read (m_lezing: which Read of the index) and m_verschil.
    Balans m_balans;
    bool m_balansBekend = false;
    bool m_balansKomt = false;
    Balans m_verschil;
    std::uint64_t m_lezing = 0;
};
