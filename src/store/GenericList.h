#pragma once
// The program's list of records that carry their own number in their first field
// (an unsigned 32-bit value): an ordered sequence of element pointers, in the
// order a window shows them, and a map from number to element. Every element is
// in both exactly once, and no two share a number; the callers keep it so.
//
// The list does not own its elements: Clear and remove delete them only when
// asked, the destructor never. One thread at a time uses a list.

#include "base/DeveloperLog.h"
#include "platform/StwError.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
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
    GenericList(const GenericList&) = delete;
    GenericList& operator=(const GenericList&) = delete;

    // Callers add a number only after they found it absent.
    void Add(T* element)
    {
        const std::uint32_t number = GenericListNumber(*element);
        if constexpr (GenericListAddsInNumberOrder<T>::value) {
            const auto at =
                std::lower_bound(m_order.begin(), m_order.end(), number,
                                 [](const T* e, std::uint32_t n) { return GenericListNumber(*e) < n; });
            m_order.insert(at, element);
        } else {
            m_order.push_back(element);
        }
        m_index[number] = element;
    }

    // Puts the element into the sequence in front of the first element that
    // orders after it (the sequence is sorted by less) and into the map.
    // Callers add a number only after they found it absent.
    template <class Less> void Insert(T* element, Less less)
    {
        const auto at = std::upper_bound(m_order.begin(), m_order.end(), element,
                                         [&less](const T* k, const T* e) { return less(k, e); });
        const auto [entry, added] = m_index.emplace(GenericListNumber(*element), element);
        try {
            m_order.insert(at, element);
        } catch (...) {
            if (added) m_index.erase(entry);
            throw;
        }
    }

    // The highest number in the list; 0 for an empty list.
    std::uint32_t HighestNumber() const { return m_index.empty() ? 0 : m_index.rbegin()->first; }

    T* Find(std::uint32_t number) const
    {
        const auto found = m_index.find(number);
        return found == m_index.end() ? nullptr : found->second;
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
        if (position < m_order.size()) return m_order[position];
        const QString text = QStringLiteral("Onjuiste positie in GenericList[]");
        DeveloperLogError(text);
        throw StwError(text);
    }

    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_order.size()); }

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
            const auto found = m_index.find(number);
            const T* target = found == m_index.end() ? nullptr : found->second;
            if (!m_order.empty()) {
                auto at = m_order.begin() + static_cast<std::ptrdiff_t>(LowerBound(key, less));
                while (at != m_order.end() && !less(&key, *at) && !hasNumber(*at))
                    ++at;
                if (at == m_order.end() || !hasNumber(*at) || (target && *at != target))
                    at = target ? std::find(m_order.begin(), m_order.end(), target)
                                : std::find_if(m_order.begin(), m_order.end(), hasNumber);
                if (at != m_order.end()) m_order.erase(at);
            }
            if (found != m_index.end()) {
                if (deleteElement) delete found->second;
                m_index.erase(found);
            }
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("objGenericList::remove"), e);
            throw;
        }
    }

    // Sorts the sequence; the map is not affected. Not stable.
    template <class Less> void Sort(Less less) { std::sort(m_order.begin(), m_order.end(), less); }

    void Clear(bool deleteElements)
    {
        if (deleteElements)
            for (auto& [number, element] : m_index)
                delete element;
        m_order.clear();
        m_index.clear();
    }

private:
    template <class Less> std::size_t LowerBound(const T& key, Less& less) const
    {
        const auto at = std::lower_bound(m_order.begin(), m_order.end(), &key,
                                         [&less](const T* e, const T* k) { return less(e, k); });
        return static_cast<std::size_t>(at - m_order.begin());
    }

    std::vector<T*> m_order;
    std::map<std::uint32_t, T*> m_index;
};
