#pragma once
// The named collections of a template run: sets of persons, texts and dated
// events, the question dialogs of a template, the name tables that hold the sets
// of one run (SetSymbol) and the process-wide whole-number variables
// (AllVariables).
//
// A set keeps its elements in slots that never move; what moves is a small
// arrangement of slot numbers in the set's current order. A set without
// duplicates whose identity is one number (persons, relations) finds presence in
// a hash of that number, so an add costs O(1); its identity arrangement is sorted
// only when it is next needed (the new entries alone, merged with the sorted
// rest). Other sets without duplicates keep their elements in a search tree in
// identity order (an add costs O(log n)); the identity arrangement is read out
// of the tree when it is next needed. A sort computes each element's keys once,
// turns each key into a rank (equal keys, equal ranks; texts ranked once per
// distinct text) and sorts small records of ranks.
//
// Orders are token numbers of the template tags: 0 identity, 245 order of adding
// (_SORTORDE), 214 not sorted, any other the key token the set was sorted by.

#include "base/libMemory.h"
#include "person/PersoonRec.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

class PersonenLijstBron;
class Symbol;

// Memory of large sets. Fresh memory is paid for page by page when first
// touched, so blocks of 4 MiB and more are whole large pages: aligned to 2 MiB,
// rounded up to a multiple of it and advised as large pages.
namespace SetsGeheugen {
inline constexpr std::size_t kLargePage = std::size_t(1) << 21;
inline constexpr std::size_t kLargeBlock = 2 * kLargePage;
// bytes may be rounded up (a large block); Free takes the rounded size.
void* Allocate(std::size_t& bytes);
void Free(void* block, std::size_t bytes) noexcept;

template <class T> struct Allocator
{
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(Allocate(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlock) bytes = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        Free(p, bytes);
    }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }
};
template <class T> using Vector = std::vector<T, Allocator<T>>;

// Places of one size for the nodes of one container, taken from blocks that
// double up to whole large pages and kept on a free list when given back; the
// blocks go with the pool. The first place taken fixes the size.
class NodePool
{
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool();

    // Whether places of bytes come from this pool.
    bool Serves(std::size_t bytes) noexcept
    {
        if (m_size == 0) m_size = PlaceSize(bytes);
        return PlaceSize(bytes) == m_size;
    }
    // The next block holds at least this many places when those left and
    // given back are fewer (a batch about to be added).
    void Reserve(std::size_t places) noexcept
    {
        m_wanted = places > m_room + m_freeCount ? places - m_freeCount : 0;
    }
    void* Take()
    {
        if (m_free) {
            FreePlace* place = m_free;
            m_free = place->Next;
            --m_freeCount;
            return place;
        }
        if (m_room == 0) Grow();
        void* place = m_next;
        m_next += m_size;
        --m_room;
        return place;
    }
    void Give(void* place) noexcept
    {
        auto* free = static_cast<FreePlace*>(place);
        free->Next = m_free;
        m_free = free;
        ++m_freeCount;
    }

private:
    struct FreePlace
    {
        FreePlace* Next;
    };
    struct Block
    {
        void* Start;
        std::size_t Bytes;
    };
    static std::size_t PlaceSize(std::size_t bytes) noexcept
    {
        constexpr std::size_t align = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
        return (std::max(bytes, sizeof(FreePlace)) + align - 1) & ~(align - 1);
    }
    void Grow();

    std::vector<Block> m_blocks;
    FreePlace* m_free = nullptr;
    std::size_t m_freeCount = 0;
    char* m_next = nullptr;
    std::size_t m_room = 0; // places left in the newest block
    std::size_t m_size = 0;
    std::size_t m_wanted = 0;
};

// Single objects from a pool (the nodes of a search tree); arrays from the heap.
template <class T> struct PoolAllocator
{
    using value_type = T;
    explicit PoolAllocator(NodePool* pool) noexcept : Pool(pool) {}
    template <class U> PoolAllocator(const PoolAllocator<U>& other) noexcept : Pool(other.Pool) {}
    T* allocate(std::size_t n)
    {
        if (n == 1 && Pool->Serves(sizeof(T))) return static_cast<T*>(Pool->Take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1 && Pool->Serves(sizeof(T)))
            Pool->Give(p);
        else
            ::operator delete(p);
    }
    template <class U> friend bool operator==(const PoolAllocator& a, const PoolAllocator<U>& b)
    {
        return a.Pool == b.Pool;
    }
    NodePool* Pool;
};
} // namespace SetsGeheugen

// Order tokens.
inline constexpr std::int32_t kVolgordeIdentiteit = 0;
inline constexpr std::int32_t kVolgordeNietGesorteerd = 214;
inline constexpr std::int32_t kVolgordeToevoegen = 245; // _SORTORDE

// Person keys.
inline constexpr std::int32_t kSleutelSurn = 3;       // _SURN
inline constexpr std::int32_t kSleutelBaptDate = 17;  // _BAPTDATE
inline constexpr std::int32_t kSleutelBaptPlac = 18;  // _BAPTPLAC
inline constexpr std::int32_t kSleutelBuriPlac = 10;  // _BURIPLAC
inline constexpr std::int32_t kSleutelBirtDate = 35;  // _BIRTDATE
inline constexpr std::int32_t kSleutelBirtPlac = 38;  // _BIRTPLAC
inline constexpr std::int32_t kSleutelDeatDate = 75;  // _DEATDATE
inline constexpr std::int32_t kSleutelDeatPlac = 77;  // _DEATPLAC
inline constexpr std::int32_t kSleutelRelaStar = 89;  // _RELASTAR
inline constexpr std::int32_t kSleutelNameNick = 96;  // _NAMENICK
inline constexpr std::int32_t kSleutelNamePref = 104; // _NAMEPREF
inline constexpr std::int32_t kSleutelNameFirs = 105; // _NAMEFIRS
inline constexpr std::int32_t kSleutelCode = 106;     // _CODE
inline constexpr std::int32_t kSleutelCodeInte = 179; // _CODEINTE
inline constexpr std::int32_t kSleutelDescGene = 243; // _DESCGENE
inline constexpr std::int32_t kSleutelDescBran = 244; // _DESCBRAN
inline constexpr std::int32_t kSleutelNameSort = 471; // _NAMESORT
// Event and text keys.
inline constexpr std::int32_t kSleutelSortCase = 246; // _SORTCASE
inline constexpr std::int32_t kSleutelSortNoCa = 247; // _SORTNOCA
inline constexpr std::int32_t kSleutelSortNum = 248;  // _SORTNUM
inline constexpr std::int32_t kSleutelSortDate = 249; // _SORTDATE
// Dialog item kinds.
inline constexpr std::int32_t kDialRadio = 221; // _DIALRADIO
inline constexpr std::int32_t kDialCheck = 222; // _DIALCHECK
inline constexpr std::int32_t kDialEdit = 223;  // _DIALEDIT
inline constexpr std::int32_t kDialNEdi = 224;  // _DIALNEDI

// A person as a template sees it. A plain record without a byte layout of its own.
struct PersoonData
{
    PERSOON_REC Persoon;
    // The relation entry through which the person was reached; its relation
    // number is the identity of a relation set.
    RELATIE_IDX Relatie;
    std::int32_t Generatie = 0;
    std::int32_t NummerInGeneratie = 0;
    std::int32_t Volgnummer = 0;
    // Branch numbers of the descendant path; a 0 ends it; at most 100 count.
    std::vector<std::uint16_t> Pad;
    // Ancestor-number texts; a non-empty first one stands in the generation text.
    std::array<QString, 3> Kwartiernummers;
    std::uint32_t RelatieStart = 0; // packed date
    std::int32_t Getal = 0;
    std::int32_t GetuigeSoort = 0; // token of the kind of witness
    // The tree through which texts are read (the tree object is one); not owned.
    const PersonenLijstBron* Boom = nullptr;
};

// "%40s" of the first ancestor number, else "%03d" of the generation followed by
// ".%02d" of each branch number.
QString GeneratieTekst(const PersoonData& persoon);
// The generation text without its first four characters.
QString TakTekst(const PersoonData& persoon);

struct StwEvent
{
    std::uint32_t Datum = 0; // packed date
    QString Tekst;
    // The text is a user's text (a group name) and is escaped by the output's
    // rules when written; otherwise it is report text already (a template text
    // or a piece of one) and written as it is. No part of the identity.
    bool Gebruikerstekst = false;
};

inline constexpr std::int32_t kGeenNummer = std::int32_t(0x80000000u);

struct SjabDialog
{
    QString Label;
    QString Waarde;
    std::int32_t Nummer = kGeenNummer;
};

class BSet
{
public:
    enum SetKind : std::uint32_t
    {
        PersonSet = 0,
        TextSet = 1,
        EventSet = 2,
        DialogSet = 3,
    };

    virtual ~BSet();
    BSet(const BSet&) = delete;
    BSet& operator=(const BSet&) = delete;

    // 1 added (a copy is stored), 0 refused (present in a set without duplicates).
    int Add(const void* element);
    // Adds the elements in their order with the result of Add one by one (the
    // same elements, order numbers and order of adding); a set without
    // duplicates kept in a search tree sorts the batch once instead of searching
    // the tree per element. Answers the number added.
    std::size_t AddMany(const std::vector<const void*>& elements);
    // 1 when an equal element was removed.
    int Remove(const void* element);
    int RemoveAt(std::int32_t index);
    void Clear();
    // In the current order; null outside 0..Count()-1.
    const void* At(std::int32_t index);
    std::uint32_t OrderNumber(std::int32_t index);
    // Place in identity order, -1 when absent.
    std::int32_t IndexOf(const void* element);
    // The stored element equal to element (the first in the current order), or
    // null; the set's order is left as it is. O(1) for a set without duplicates
    // whose identity is one number, else a walk over the set.
    const void* Stored(const void* element);
    std::uint32_t OrderNumberOf(const void* element);
    // 1-based place in key order; the order number when key 1 is the order of
    // adding; 0 when absent.
    std::int32_t Position(const void* element);
    void Sort();
    // Number of elements removed.
    std::int32_t TruncateAfter(const void* element);
    std::int32_t TruncateBefore(const void* element);

    void SetKey1(std::int32_t token);
    void SetKey2(std::int32_t token);
    void SetKey3(std::int32_t token);
    void SetDescending(std::uint16_t flags);
    std::int32_t Key1() const { return m_keys[0]; }
    std::int32_t Key2() const { return m_keys[1]; }
    std::int32_t Key3() const { return m_keys[2]; }
    std::uint16_t Descending() const { return m_descending; }
    std::int32_t CurrentOrder() const { return m_current; }

    std::uint32_t Kind() const { return m_kind; }
    std::uint32_t Count() const { return m_count; }
    bool DuplicatesAllowed() const { return m_duplicates; }
    virtual std::uint16_t ElementSize() const = 0;

    // Makes this set a copy of another of the same kind and element size;
    // otherwise nothing happens. The duplicates flag stays.
    void Assign(BSet& other);

    // An element as a loop holds it: its slot and its adding sequence, which no
    // later element of the slot shares.
    struct SlotRef
    {
        std::uint32_t Slot;
        std::uint64_t Seq;
    };
    // The set sorted by its keys, as slot references in that order.
    std::vector<SlotRef> Snapshot();
    // The element of a reference while it is still in the set, else null.
    const void* Live(const SlotRef& ref) const;
    // Raised by every change of the keys or the descending bits.
    std::uint64_t KeyVersion() const { return m_keyVersion; }
    // Unique in the process: tells a set from a later one made at the same address.
    std::uint64_t Serial() const { return m_serial; }

    // A key of one element under one token: rank first (never turned by the
    // descending bit), then the numbers, then the bytes.
    struct SortKey
    {
        std::int8_t Rang = 0;
        std::int64_t Getal1 = 0;
        std::int64_t Getal2 = 0;
        QByteArray Tekst;
    };

protected:
    BSet(std::uint32_t kind, bool duplicates);

    // Stable element slots, kept by the typed sets.
    virtual std::uint32_t NewSlot(const void* element) = 0;
    virtual void FreeSlot(std::uint32_t slot) = 0;
    virtual const void* Element(std::uint32_t slot) const = 0;

    // The element's key under a token; an empty key for tokens the kind does not sort by.
    virtual SortKey MakeKey(std::int32_t token, const void* element) const = 0;
    // The order at current order 0.
    virtual int Identity(const void* a, const void* b) const = 0;
    // The last step of the comparison at a key order.
    virtual int TieBreak(const void* a, const void* b) const = 0;
    // Dialog items are never equal: every add is kept, in the order of adding.
    virtual bool NeverEqual() const { return false; }
    // Sets whose identity is one number (its order is Identity's and it is also the
    // last tie-break) give it here, so searches and sorts need not read elements.
    virtual bool NumericIdentity() const { return false; }
    // Called before the keys of a sort are computed.
    virtual void BeginKeys() {}
    // Room for n more elements without further blocks (a batch about to be added).
    virtual void ReserveSlots(std::size_t n) = 0;
    virtual std::uint64_t IdentityNumber(const void*) const { return 0; }

private:
    struct Entry
    {
        std::uint32_t Slot;
        std::uint32_t Order;
        std::uint64_t Seq; // the true order of adding, for ties
        std::uint64_t Id;  // the identity number where the set has one
    };
    struct Probe
    {
        const void* Element;
        std::uint64_t Id;
    };
    Probe ProbeOf(const void* element) const
    {
        return {element, m_numeric ? IdentityNumber(element) : 0};
    }
    int IdentityOf(const Entry& a, const Entry& b) const;
    // Entries by identity number: open addressing with linear probing, at most
    // half full. An identity number may be held more than once (a copy of a set
    // with duplicates); an entry is known by its number and adding sequence.
    class IdTable
    {
    public:
        const Entry* Find(std::uint64_t id) const;
        bool Contains(std::uint64_t id, std::uint64_t seq) const;
        void Insert(const Entry& e);
        bool Erase(std::uint64_t id, std::uint64_t seq);
        void Clear();
        std::size_t Size() const { return m_used; }

    private:
        static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu; // Slot of a free cell
        std::size_t Home(std::uint64_t id) const
        {
            return std::size_t((id * 0x9E3779B97F4A7C15ull) >> m_shift);
        }
        void Grow();

        SetsGeheugen::Vector<Entry> m_cells;
        std::size_t m_used = 0;
        unsigned m_shift = 64;
    };
    struct IdLess
    {
        using is_transparent = void;
        const BSet* Set;
        bool operator()(const Entry& a, const Entry& b) const;
        bool operator()(const Probe& a, const Entry& b) const;
        bool operator()(const Entry& a, const Probe& b) const;
    };
    // An element in the set (slot) or a probe from outside (slot -1).
    struct Ref
    {
        const void* Element;
        std::int64_t Slot;
    };

    // Without duplicates: a hash of the identity number, or the search tree.
    bool UsesHash() const
    {
        KnowNumeric();
        return !m_duplicates && m_numeric;
    }
    bool UsesTree() const
    {
        KnowNumeric();
        return !m_duplicates && !NeverEqual() && !m_numeric;
    }
    // The current order becomes identity order (after an add, remove or lookup).
    void MakeIdentityCurrent();
    // Each element's key under the token as a dense rank in the order of the key
    // (turned when descending), by place in m_view.
    SetsGeheugen::Vector<std::uint32_t> KeyRanks(std::int32_t token, bool descending);
    void EnsureView();
    void ToIdentity();
    const SortKey& KeyFor(int which, const Ref& ref, SortKey& scratch);
    int CompareAt(const Ref& a, const Ref& b);
    Ref RefOf(const Entry& e) const { return {Element(e.Slot), std::int64_t(e.Slot)}; }
    void Drop(const Entry& e, bool fromIndex);
    void RemoveRange(std::size_t from, std::size_t to);
    void ForgetKeys();
    std::int32_t FindIdentity(const void* element); // index in the identity view or -1

    std::uint32_t m_kind;
    bool m_duplicates;
    mutable int m_numericKnown = -1;
    mutable bool m_numeric = false;
    void KnowNumeric() const
    {
        if (m_numericKnown < 0) {
            m_numeric = NumericIdentity();
            m_numericKnown = 1;
        }
    }
    std::uint32_t m_count = 0;
    std::array<std::int32_t, 3> m_keys = {kVolgordeToevoegen, 0, 0};
    std::int32_t m_current = kVolgordeToevoegen;
    std::uint16_t m_descending = 0;
    std::uint64_t m_nextSeq = 0;
    std::uint64_t m_keyVersion = 0;
    std::uint64_t m_serial;
    // The adding sequence of the element in each slot; kNoSeq for a free slot.
    static constexpr std::uint64_t kNoSeq = ~std::uint64_t(0);
    std::vector<std::uint64_t> m_slotSeq;
    void NoteSlot(std::uint32_t slot, std::uint64_t seq);

    SetsGeheugen::Vector<Entry> m_view; // the current arrangement
    bool m_viewStale = false;  // identity arrangement to be read out of m_tree
    SetsGeheugen::NodePool m_treeNodes; // before m_tree: it outlives the tree's nodes
    std::multiset<Entry, IdLess, SetsGeheugen::PoolAllocator<Entry>> m_tree;
    // Hash sets: the entries by identity number; in m_view the leading m_sorted
    // entries are in identity order (the rest added since), and m_dead entries
    // are of removed elements, dropped when the arrangement is next needed.
    IdTable m_ids;
    std::size_t m_sorted = 0;
    std::size_t m_dead = 0;

    // Keys by slot for the tokens of keys 1 to 3, computed once when a search or a
    // truncation compares an element.
    std::array<std::vector<SortKey>, 3> m_cache;
    std::vector<std::uint8_t> m_cacheValid;
};

template <class T> class TypedSet : public BSet
{
public:
    int Add(const T& element) { return BSet::Add(&element); }
    int Remove(const T& element) { return BSet::Remove(&element); }
    const T* At(std::int32_t index) { return static_cast<const T*>(BSet::At(index)); }
    std::int32_t IndexOf(const T& element) { return BSet::IndexOf(&element); }
    std::uint32_t OrderNumberOf(const T& element) { return BSet::OrderNumberOf(&element); }
    std::int32_t Position(const T& element) { return BSet::Position(&element); }
    std::int32_t TruncateAfter(const T& element) { return BSet::TruncateAfter(&element); }
    std::int32_t TruncateBefore(const T& element) { return BSet::TruncateBefore(&element); }
    using BSet::At;
    std::uint16_t ElementSize() const override { return std::uint16_t(sizeof(T)); }

protected:
    TypedSet(std::uint32_t kind, bool duplicates) : BSet(kind, duplicates) {}

    std::uint32_t NewSlot(const void* element) override
    {
        const T& source = *static_cast<const T*>(element);
        std::uint32_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            if (m_room == 0) Grow();
            slot = std::uint32_t(m_places.size());
            m_places.push_back(m_next++);
            --m_room;
        }
        new (m_places[slot]) T(source);
        return slot;
    }
    void FreeSlot(std::uint32_t slot) override
    {
        m_places[slot]->~T(); // releases what the element owns; the place stays
        m_free.push_back(slot);
    }
    const void* Element(std::uint32_t slot) const override { return m_places[slot]; }
    void ReserveSlots(std::size_t n) override
    {
        if (n <= m_free.size() + m_room) return;
        const std::size_t fresh = n - m_free.size();
        m_places.reserve(m_places.size() + fresh);
        if (fresh > m_room) Grow(fresh);
    }

public:
    ~TypedSet() override
    {
        Clear();
        for (const Block& block : m_blocks)
            SetsGeheugen::Free(block.Start, block.Bytes);
    }

private:
    // Blocks of raw places that double up to 16384 places (over 4 MiB for persons:
    // whole large pages, the places of the rounding added), or hold a reserved
    // batch whole; an element is built in its place when added. What was left of
    // the previous block stays unused.
    void Grow(std::size_t atLeast = 0)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        std::size_t bytes =
            std::max<std::size_t>(std::size_t(64) << std::min<std::size_t>(m_blocks.size(), 8), atLeast) *
            sizeof(T);
        void* block = SetsGeheugen::Allocate(bytes);
        try {
            m_blocks.push_back({block, bytes});
        } catch (...) {
            SetsGeheugen::Free(block, bytes);
            throw;
        }
        m_next = static_cast<T*>(block);
        m_room = bytes / sizeof(T);
    }

    struct Block
    {
        void* Start;
        std::size_t Bytes;
    };
    std::vector<Block> m_blocks;
    std::vector<T*> m_places; // by slot
    std::vector<std::uint32_t> m_free;
    T* m_next = nullptr;
    std::size_t m_room = 0;
};

// A set of persons; a person is present once (by person number).
class USet : public TypedSet<PersoonData>
{
public:
    explicit USet(bool duplicates) : TypedSet(PersonSet, duplicates) {}

protected:
    SortKey MakeKey(std::int32_t token, const void* element) const override;
    int Identity(const void* a, const void* b) const override;
    int TieBreak(const void* a, const void* b) const override { return Identity(a, b); }
    bool NumericIdentity() const override { return true; }
    std::uint64_t IdentityNumber(const void* e) const override
    {
        return Nummer(*static_cast<const PersoonData*>(e));
    }
    virtual std::uint32_t Nummer(const PersoonData& p) const { return p.Persoon.Persoon.Nummer; }
    void BeginKeys() override { m_tekstSleutels.clear(); }

private:
    // The key of a stored text, once per text and sort: many persons share one.
    QByteArray TekstSleutel(const PersonenLijstBron* boom, int bestand, std::uint32_t nummer, bool sorteer) const;
    struct TekstId
    {
        const PersonenLijstBron* Boom;
        std::uint64_t Code;
        bool operator==(const TekstId&) const = default;
    };
    struct TekstIdHash
    {
        std::size_t operator()(const TekstId& t) const
        {
            return std::hash<const void*>()(t.Boom) ^ std::hash<std::uint64_t>()(t.Code * 0x9E3779B97F4A7C15ull);
        }
    };
    mutable std::unordered_map<TekstId, QByteArray, TekstIdHash> m_tekstSleutels;
};

// A set of persons reached through relations: one element per relation number.
class RSet : public USet
{
public:
    explicit RSet(bool duplicates) : USet(duplicates) {}

protected:
    std::uint32_t Nummer(const PersoonData& p) const override { return p.Relatie.RelatieCode; }
};

class SSet : public TypedSet<QString>
{
public:
    explicit SSet(bool duplicates) : TypedSet(TextSet, duplicates) {}

protected:
    SortKey MakeKey(std::int32_t token, const void* element) const override;
    int Identity(const void* a, const void* b) const override;
    int TieBreak(const void* a, const void* b) const override;
};

class ESet : public TypedSet<StwEvent>
{
public:
    explicit ESet(bool duplicates) : TypedSet(EventSet, duplicates) {}

protected:
    SortKey MakeKey(std::int32_t token, const void* element) const override;
    int Identity(const void* a, const void* b) const override;
    int TieBreak(const void*, const void*) const override { return 0; }
};

// A question dialog of a template and its items.
class DSet : public TypedSet<SjabDialog>
{
public:
    DSet(bool duplicates = false) : TypedSet(DialogSet, duplicates) {}

    std::uint8_t Vlag = 0;
    QString Titel;
    QString Tekst;
    std::int32_t Breedte = 0;
    std::int32_t ItemSoort = 0; // kDialRadio .. kDialNEdi

protected:
    SortKey MakeKey(std::int32_t, const void*) const override { return {}; }
    int Identity(const void*, const void*) const override { return 0; }
    int TieBreak(const void*, const void*) const override { return 0; }
    bool NeverEqual() const override { return true; }
};

// The sets (or the dialogs) of one template run, by name.
class SetSymbol
{
public:
    SetSymbol();
    ~SetSymbol();
    SetSymbol(const SetSymbol&) = delete;
    SetSymbol& operator=(const SetSymbol&) = delete;

    // True when a new empty set was entered; false when the name exists (the
    // existing set stays).
    bool DefinePersonSet(const QString& name, bool duplicates);
    bool DefineTextSet(const QString& name, bool duplicates);
    bool DefineEventSet(const QString& name, bool duplicates);
    bool DefineDialog(const QString& name, std::int32_t itemKind, const QString& title, const QString& text,
                      std::int32_t width);
    BSet* FindSet(const QString& name) const;
    int DeleteSet(const QString& name);
    void ClearAll();
    std::uint32_t Count() const;

private:
    bool Enter(const QString& name, std::unique_ptr<BSet> set);
    std::unique_ptr<Symbol> m_table;
};

// The whole-number variables of templates, one table in the process.
class AllVariables
{
public:
    struct Row
    {
        std::u16string Name;
        std::int64_t Value = 0;
    };

    // The table, made when it does not exist.
    static AllVariables& Instance();
    // Destroys the table (with the template engine); a later Instance starts empty.
    static void Destroy();

    // True when a new row with value 0 was entered, false when the name exists.
    bool Define(const QString& name);
    Row* Find(const QString& name) const;
    // True when the variable was there and is removed.
    bool Remove(const QString& name);
    std::uint32_t Count() const;

    ~AllVariables();

private:
    AllVariables();
    std::unique_ptr<Symbol> m_table;
};
