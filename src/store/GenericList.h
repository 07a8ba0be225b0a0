#pragma once
// The program's list of records that carry their own number in their first field
// (an unsigned 32-bit value): an ordered sequence of element pointers, in the
// order a window shows them, and an index from number to element. Every element
// is in both exactly once, and no two share a number; the callers keep it so.
//
// The index is a table by number for the numbers up to a bound that grows with
// the list (the tree hands out numbers one above the highest, so they lie
// close together), and a map for numbers beyond it (a damaged or foreign
// record): a lookup in a list of millions reads one slot instead of walking a
// tree of nodes. The table is held in pages of 65,536 slots, each made when a
// number in it is first indexed: the table grows without its slots being
// copied, so adding one record to a list of millions never moves tens of
// megabytes (which froze the edit that crossed the table's end). The sequence
// is held in blocks (BlockedSequence.h) for the same reason: one element put in
// at its place in a sequence of millions moves one block of pointers.
//
// The list does not own its elements: Clear and remove delete them only when
// asked, the destructor never. One thread at a time uses a list.

#include "base/DeveloperLog.h"
#include "platform/StwError.h"
#include "store/BlockedSequence.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

// Lists whose Add keeps the sequence in ascending number order (the side
// windows of the main window) specialise this as true; record lists append.
template <class T> struct GenericListAddsInNumberOrder : std::false_type
{
};

// The number of an element: its first field.
template <class T> std::uint32_t GenericListNumber(const T& element)
{
    static_assert(std::is_standard_layout_v<T>, "the number is the element's first field");
    std::uint32_t number;
    std::memcpy(&number, static_cast<const void*>(&element), sizeof number);
    return number;
}

template <class T> class GenericList
{
public:
    GenericList() = default;
    // With the sequence in blocks of this many pointers (the tests' small ones).
    explicit GenericList(std::size_t orderBlock) : m_order(orderBlock) {}
    GenericList(const GenericList&) = delete;
    GenericList& operator=(const GenericList&) = delete;

    // Callers add a number only after they found it absent.
    void Add(T* element)
    {
        const std::uint32_t number = GenericListNumber(*element);
        if constexpr (GenericListAddsInNumberOrder<T>::value) {
            m_order.insert(m_order.PartitionPoint([number](const T* e) { return GenericListNumber(*e) < number; }),
                           element);
        } else {
            m_order.push_back(element);
        }
        try {
            Put(number, element, true);
        } catch (...) {
            m_order.erase(m_order.find(element));
            throw;
        }
    }

    // Puts the element into the sequence in front of the first element that
    // orders after it (the sequence is sorted by less) and into the map.
    // Callers add a number only after they found it absent.
    template <class Less> void Insert(T* element, Less less)
    {
        const std::size_t at = m_order.PartitionPoint([&less, element](const T* e) { return !less(element, e); });
        const std::uint32_t number = GenericListNumber(*element);
        const bool added = Put(number, element, false);
        try {
            m_order.insert(at, element);
        } catch (...) {
            if (added) Take(number);
            throw;
        }
    }

    // The highest number in the list; 0 for an empty list.
    std::uint32_t HighestNumber() const { return m_highest; }

    T* Find(std::uint32_t number) const
    {
        if (number < m_tableSize) return TableAt(number);
        if (m_far.empty()) return nullptr;
        const auto found = m_far.find(number);
        return found == m_far.end() ? nullptr : found->second;
    }

    // A copy of the element, or an empty element (number 0) when there is none.
    T Get(std::uint32_t number) const
    {
        if (const T* element = Find(number)) return *element;
        if constexpr (std::is_constructible_v<T, std::uint32_t>)
            return T(std::uint32_t{0});
        else
            return T();
    }

    T* operator[](std::uint32_t position) const
    {
        if (position < m_order.size()) return m_order.At(position);
        const QString text = QStringLiteral("Onjuiste positie in GenericList[]");
        DeveloperLogError(text);
        throw StwError(text);
    }

    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_order.size()); }

    // Appends the sequence, in order, to out: block by block, faster than a
    // walk over the positions.
    void AppendTo(std::vector<T*>& out) const { m_order.AppendTo(out); }

    // The first position whose element does not order before the key; the last
    // position when every element does; -1 for an empty list.
    template <class Less> std::int32_t pos(const T& key, Less less) const
    {
        try {
            if (m_order.empty()) return -1;
            const std::size_t at = LowerBound(key, less);
            return static_cast<std::int32_t>(at < m_order.size() ? at : m_order.size() - 1);
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("objGenericList::pos"), e);
            throw;
        }
    }

    // Takes the element with the key's number out of the sequence and the map,
    // deleting it when asked. The element is looked for among those equal to the
    // key under the ordering, and anywhere in the sequence when the ordering does
    // not find it there (its sort fields changed since the last sort): a deleted
    // element must never stay behind in the sequence.
    template <class Less> void remove(const T& key, Less less, bool deleteElement)
    {
        try {
            const std::uint32_t number = GenericListNumber(key);
            const auto hasNumber = [number](const T* e) { return GenericListNumber(*e) == number; };
            T* const target = Find(number);
            if (!m_order.empty()) {
                const std::size_t end = m_order.size();
                std::size_t at = LowerBound(key, less);
                while (at != end && !less(&key, m_order.At(at)) && !hasNumber(m_order.At(at)))
                    ++at;
                if (at == end || !hasNumber(m_order.At(at)) || (target && m_order.At(at) != target))
                    at = target ? m_order.find(target) : m_order.find_if(hasNumber);
                if (at != end) m_order.erase(at);
            }
            if (target) {
                Take(number);
                if (deleteElement) delete target;
            }
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("objGenericList::remove"), e);
            throw;
        }
    }

    // Sorts the sequence; the index is not affected. Not stable.
    template <class Less> void Sort(Less less) { m_order.Sort(less); }

    void Clear(bool deleteElements)
    {
        if (deleteElements) {
            for (const auto& page : m_pages)
                if (page)
                    for (std::size_t i = 0; i < kPageSlots; ++i)
                        delete page[i];
            for (auto& [number, element] : m_far)
                delete element;
        }
        m_order.clear();
        m_pages.clear();
        m_tableSize = 0;
        m_far.clear();
        m_indexed = 0;
        m_highest = 0;
    }

private:
    template <class Less> std::size_t LowerBound(const T& key, Less& less) const
    {
        return m_order.PartitionPoint([&less, &key](const T* e) { return less(e, &key); });
    }

    // The table reaches at most this far: twice the numbers indexed and a
    // little, so a list whose numbers lie close wastes at most half its slots.
    std::size_t TableBound() const { return 2 * (m_indexed + 1) + 1024; }

    // Indexes the element under number: replaces an element already there when
    // asked, else leaves it. True when the number was not indexed before.
    // Throws bad_alloc with the index as it was.
    bool Put(std::uint32_t number, T* element, bool replace)
    {
        if (number >= m_tableSize && number < TableBound()) {
            // Grown by halves at least, so appending numbers grows it seldom; the
            // map's numbers that the table now reaches move into it. Pages are
            // made as numbers come into them, so a page that cannot be made
            // leaves the table as it was.
            const std::size_t size =
                std::min(TableBound(), std::max<std::size_t>(std::size_t{number} + 1, m_tableSize * 3 / 2));
            const auto end = m_far.lower_bound(static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)));
            m_pages.reserve((size + kPageSlots - 1) / kPageSlots);
            for (auto it = m_far.begin(); it != end; ++it)
                MakePage(it->first);
            MakePage(number);
            m_pages.resize(std::max(m_pages.size(), (size + kPageSlots - 1) / kPageSlots));
            m_tableSize = size;
            for (auto it = m_far.begin(); it != end; it = m_far.erase(it))
                TableSlot(it->first) = it->second;
        }
        bool added = false;
        if (number < m_tableSize) {
            MakePage(number);
            T*& slot = TableSlot(number);
            added = slot == nullptr;
            if (added || replace) slot = element;
        } else {
            const auto [entry, nieuw] = m_far.emplace(number, element);
            added = nieuw;
            if (!added && replace) entry->second = element;
        }
        if (added) {
            ++m_indexed;
            m_highest = std::max(m_highest, number);
        }
        return added;
    }

    // Takes the number out of the index (it is there).
    void Take(std::uint32_t number)
    {
        if (number < m_tableSize)
            TableSlot(number) = nullptr;
        else
            m_far.erase(number);
        --m_indexed;
        if (number != m_highest) return;
        if (!m_far.empty()) {
            m_highest = m_far.rbegin()->first;
            return;
        }
        // Down from the old highest to the next number in the table.
        std::size_t n = std::min<std::size_t>(number, m_tableSize);
        while (n > 0 && TableAt(n - 1) == nullptr)
            --n;
        m_highest = n == 0 ? 0 : static_cast<std::uint32_t>(n - 1);
    }

    static constexpr std::size_t kPageSlots = std::size_t{1} << 16;

    // The slot of a number below m_tableSize: nullptr also where its page was
    // never made.
    T* TableAt(std::size_t number) const
    {
        const std::size_t page = number / kPageSlots;
        return page < m_pages.size() && m_pages[page] ? m_pages[page][number % kPageSlots] : nullptr;
    }
    // Makes the page of a number (all slots empty) unless it is there; throws
    // bad_alloc with the table as it was.
    void MakePage(std::size_t number)
    {
        const std::size_t page = number / kPageSlots;
        if (page >= m_pages.size()) m_pages.resize(page + 1);
        if (!m_pages[page]) m_pages[page] = std::make_unique<T*[]>(kPageSlots);
    }
    // The slot of a number whose page is made.
    T*& TableSlot(std::size_t number) { return m_pages[number / kPageSlots][number % kPageSlots]; }

    BlockedSequence<T*> m_order;
    std::vector<std::unique_ptr<T*[]>> m_pages; // the table by number; nullptr where none
    std::size_t m_tableSize = 0;                // numbers below it are in the table
    std::map<std::uint32_t, T*> m_far; // the numbers at or beyond the table's size
    std::size_t m_indexed = 0;
    std::uint32_t m_highest = 0;
};
