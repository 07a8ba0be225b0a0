#pragma once
// A sequence of pointers held in blocks of a bounded size with a directory of
// where each block starts, so that putting one in or taking one out at any
// position moves the pointers of one block and the directory, never the whole
// sequence: a list of millions in a window's order (the facts of a tree) takes
// one insert without shifting tens of megabytes. A position is found by a
// binary search of the directory, or at once in the block of the position
// asked before or the one after it (a walk over the positions in order);
// searches under an ordering run over the blocks' last elements first, then
// inside one block.
//
// Every block holds at least one pointer; an empty sequence has no block. A
// block that grows beyond twice the block size is split in two.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <class P> class BlockedSequence
{
public:
    explicit BlockedSequence(std::size_t blockSize = 2048) : m_blockSize(std::max<std::size_t>(blockSize, 1)) {}

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // The pointer at position (below size).
    P At(std::size_t position) const
    {
        // The block of the last answer, at once when it holds the position.
        const std::size_t b = m_hint.load(std::memory_order_relaxed);
        if (b < m_starts.size() && m_starts[b] <= position && position - m_starts[b] < m_blocks[b].size())
            return m_blocks[b][position - m_starts[b]];
        const std::size_t c = BlockOf(position);
        return m_blocks[c][position - m_starts[c]];
    }

    void push_back(P element)
    {
        if (m_blocks.empty() || m_blocks.back().size() >= m_blockSize) {
            m_blocks.emplace_back();
            try {
                m_blocks.back().reserve(m_blockSize);
                m_starts.push_back(m_count);
            } catch (...) {
                m_blocks.pop_back();
                throw;
            }
        }
        m_blocks.back().push_back(element);
        ++m_count;
    }

    // Puts the element in at position (at most size), in front of the one there.
    // Throws bad_alloc with the sequence as it was.
    void insert(std::size_t position, P element)
    {
        if (position >= m_count) {
            push_back(element);
            return;
        }
        const std::size_t b = BlockOf(position);
        std::vector<P>& block = m_blocks[b];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(position - m_starts[b]), element);
        ++m_count;
        for (std::size_t i = b + 1; i < m_starts.size(); ++i)
            ++m_starts[i];
        if (block.size() > 2 * m_blockSize) Split(b);
    }

    void erase(std::size_t position)
    {
        const std::size_t b = BlockOf(position);
        std::vector<P>& block = m_blocks[b];
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(position - m_starts[b]));
        --m_count;
        for (std::size_t i = b + 1; i < m_starts.size(); ++i)
            --m_starts[i];
        if (block.empty()) {
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b));
            m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }

    // The position of the first pointer equal to element; size when none.
    std::size_t find(P element) const
    {
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const auto at = std::find(m_blocks[b].begin(), m_blocks[b].end(), element);
            if (at != m_blocks[b].end()) return m_starts[b] + static_cast<std::size_t>(at - m_blocks[b].begin());
        }
        return m_count;
    }
    template <class Pred> std::size_t find_if(Pred pred) const
    {
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const auto at = std::find_if(m_blocks[b].begin(), m_blocks[b].end(), pred);
            if (at != m_blocks[b].end()) return m_starts[b] + static_cast<std::size_t>(at - m_blocks[b].begin());
        }
        return m_count;
    }

    // The first position whose pointer e has before(e) false, for a sequence
    // ordered so that before holds for a leading part only (std::partition_point).
    template <class Before> std::size_t PartitionPoint(Before before) const
    {
        const auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                                [&before](const std::vector<P>& k) { return before(k.back()); });
        if (block == m_blocks.end()) return m_count;
        const auto b = static_cast<std::size_t>(block - m_blocks.begin());
        return m_starts[b] +
               static_cast<std::size_t>(std::partition_point(block->begin(), block->end(), before) - block->begin());
    }

    // Orders the whole sequence (not stable) and lays it out in full blocks.
    template <class Less> void Sort(Less less)
    {
        std::vector<P> all = Flat();
        std::sort(all.begin(), all.end(), less);
        Assign(all);
    }

    std::vector<P> Flat() const
    {
        std::vector<P> all;
        all.reserve(m_count);
        AppendTo(all);
        return all;
    }
    void AppendTo(std::vector<P>& out) const
    {
        for (const std::vector<P>& block : m_blocks)
            out.insert(out.end(), block.begin(), block.end());
    }

    void clear()
    {
        m_blocks.clear();
        m_starts.clear();
        m_count = 0;
    }

private:
    // The block that holds position (below size).
    std::size_t BlockOf(std::size_t position) const
    {
        // The block of the last answer, or the next one, when it holds the
        // position; only a hint, so readers on several threads may share it.
        std::size_t b = m_hint.load(std::memory_order_relaxed);
        if (b < m_starts.size() && m_starts[b] <= position) {
            if (position - m_starts[b] < m_blocks[b].size()) return b;
            if (++b < m_starts.size() && position - m_starts[b] < m_blocks[b].size()) {
                m_hint.store(b, std::memory_order_relaxed);
                return b;
            }
        }
        b = static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), position) -
                                     m_starts.begin()) -
            1;
        m_hint.store(b, std::memory_order_relaxed);
        return b;
    }

    // Halves block b; a split that finds no memory leaves the block whole.
    void Split(std::size_t b)
    {
        try {
            std::vector<P>& block = m_blocks[b];
            const std::size_t half = block.size() / 2;
            std::vector<P> tail(block.begin() + static_cast<std::ptrdiff_t>(half), block.end());
            m_starts.reserve(m_starts.size() + 1);
            m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
            m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(b + 1), m_starts[b] + half);
            m_blocks[b].resize(half);
        } catch (const std::bad_alloc&) {
        }
    }

    void Assign(const std::vector<P>& all)
    {
        std::vector<std::vector<P>> blocks;
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < all.size(); i += m_blockSize) {
            const std::size_t end = std::min(all.size(), i + m_blockSize);
            blocks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(i), all.begin() + static_cast<std::ptrdiff_t>(end));
            starts.push_back(i);
        }
        m_blocks = std::move(blocks);
        m_starts = std::move(starts);
        m_count = all.size();
    }

    std::size_t m_blockSize;
    std::vector<std::vector<P>> m_blocks;
    std::vector<std::size_t> m_starts; // the position of each block's first pointer
    std::size_t m_count = 0;
    mutable std::atomic<std::size_t> m_hint{0}; // see BlockOf
};
