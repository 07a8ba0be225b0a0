/*
 * Keeps sets of persons, texts and events that stay addressable by position while they change. An
 * added element gets a slot, an order number and a running sequence; its entry goes into the
 * arrangement m_view and, where the set has an index, into a hash table or a tree that answers
 * whether an equal one is present. The arrangement is brought up to date lazily: changes only mark
 * it stale, dead or unsorted, and EnsureView, ToIdentity or Sort repair it when a position is
 * needed. Derived sets supply identity and sort keys, while SetSymbol and AllVariables own sets
 * and variables by name.
 */
#include "reports/TemplateSets.h"

#include "base/Symbol.h"
#include "base/nsStringTool.h"
#include "dates/DateOrder.h"
#include "person/PersonenLijstBron.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <numeric>
#include <tuple>

namespace {

// Ordinal order of UTF-16 code units as memcmp order of bytes.
QByteArray OrdinalKey(QStringView text)
{
    // Two bytes a code unit, high byte first. U+0141 gives 01 41 and sorts after U+007A, 00 7A;
    // with the low byte first, 41 would come before 7A.
    QByteArray key(text.size() * 2, Qt::Uninitialized);
    char* p = key.data();
    for (const QChar c : text) {
        *p++ = char(c.unicode() >> 8);
        *p++ = char(c.unicode() & 0xFF);
    }
    return key;
}

// Text that is not wholly a number, or too large for 64 bits, counts as 0: " 12 " gives 12 and
// "12a" gives 0, so it sorts level with "0".
std::int64_t WholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Compares instead of subtracting, so large or unsigned values cannot overflow or wrap into the
// wrong sign.
template <class N> int Sign(N a, N b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Rang is settled before the direction is applied, so elements with a higher Rang stay last when
// descending; only the numbers and the text are turned.
int CompareKeys(const BSet::SortKey& a, const BSet::SortKey& b, bool descending)
{
    if (a.Rang != b.Rang) return a.Rang < b.Rang ? -1 : 1;
    int r = Sign(a.Getal1, b.Getal1);
    if (r == 0) r = Sign(a.Getal2, b.Getal2);
    if (r == 0) {
        const int c = a.Tekst.compare(b.Tekst);
        r = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return descending ? -r : r;
}

// These casts check nothing: a set must be handed elements of its own type only.
const PersoonData& P(const void* e) { return *static_cast<const PersoonData*>(e); }
const QString& S(const void* e) { return *static_cast<const QString*>(e); }
const StwEvent& E(const void* e) { return *static_cast<const StwEvent*>(e); }

} // namespace

QString GeneratieTekst(const PersoonData& persoon)
{
    // Ancestor numbers of up to 40 digits right-justified; a longer one (past
    // about 133 generations) after all of those, by its length, then its digits.
    const QString& kwartier = persoon.Kwartiernummers[0];
    // The tilde sorts after spaces and digits in code unit order, which puts the long numbers
    // last; the padded length then makes 41 digits come before 42.
    if (kwartier.size() > 40) return u'~' + QString::number(kwartier.size()).rightJustified(10, u'0') + kwartier;
    // Right-justified, "12" comes before "100", because a space sorts before a digit.
    if (!kwartier.isEmpty()) return kwartier.rightJustified(40, u' ');
    // Without an ancestor number: generation 3 with path 1, 2 gives "003.01.02". The path ends at
    // its first zero and at most 100 steps are used.
    QString tekst = QString::asprintf("%03d", persoon.Generatie);
    const std::size_t n = std::min<std::size_t>(persoon.Pad.size(), 100);
    for (std::size_t i = 0; i < n && persoon.Pad[i] != 0; ++i)
        tekst += QString::asprintf(".%02d", int(persoon.Pad[i]));
    return tekst;
}

// Cuts the generation and its point: "003.01.02" becomes "01.02", and a bare "003" becomes empty.
QString TakTekst(const PersoonData& persoon) { return GeneratieTekst(persoon).mid(4); }

// ---- BSet ----

int BSet::IdentityOf(const Entry& a, const Entry& b) const
{
    // Numeric sets compare the number kept in the entry and do not have to read the elements.
    if (m_numeric) return Sign(a.Id, b.Id);
    return Identity(Element(a.Slot), Element(b.Slot));
}

// The adding sequence breaks ties, so entries of equal identity have a strict order, the earliest
// added first.
bool BSet::IdLess::operator()(const Entry& a, const Entry& b) const
{
    const int r = Set->IdentityOf(a, b);
    return r != 0 ? r < 0 : a.Seq < b.Seq;
}
// A probe has no sequence and therefore matches the whole run of entries with its identity; a
// lower bound lands on the earliest added.
bool BSet::IdLess::operator()(const Probe& a, const Entry& b) const
{
    if (Set->m_numeric) return a.Id < b.Id;
    return Set->Identity(a.Element, Set->Element(b.Slot)) < 0;
}
bool BSet::IdLess::operator()(const Entry& a, const Probe& b) const
{
    if (Set->m_numeric) return a.Id < b.Id;
    return Set->Identity(Set->Element(a.Slot), b.Element) < 0;
}

// ---- Memory of large sets ----

void* SetsGeheugen::Allocate(std::size_t& bytes)
{
    if (bytes < kLargeBlock) return ::operator new(bytes);
    // Rounds up to whole pages, which works only while kLargePage is a power of two. The caller
    // sees the larger size through the reference and can use the extra room.
    bytes = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* block = ::operator new(bytes, std::align_val_t(kLargePage));
    AdviseLargePages(block, bytes);
    return block;
}

// Must choose by the same limit as Allocate, since aligned memory has to go back through the
// aligned delete. Rounding only enlarges a size that is already past the limit, so the rounded
// size leads to the same branch.
void SetsGeheugen::Free(void* block, std::size_t bytes) noexcept
{
    if (!block) return;
    if (bytes < kLargeBlock)
        ::operator delete(block);
    else
        ::operator delete(block, std::align_val_t(kLargePage));
}

// Whole blocks go at once, whatever nodes lie in them, so a container that took nodes from this
// pool must be gone before it.
SetsGeheugen::NodePool::~NodePool()
{
    for (const Block& block : m_blocks)
        Free(block.Start, block.Bytes);
}

void SetsGeheugen::NodePool::Grow()
{
    // 256 places at first, doubling until a block is a whole large block; at
    // least the places reserved.
    std::size_t bytes = std::min(m_size * (std::size_t(256) << std::min<std::size_t>(m_blocks.size(), 16)),
                                 std::max(kLargeBlock, m_size));
    bytes = std::max(bytes, m_wanted * m_size);
    // A reservation counts for one block only; later blocks follow the doubling again.
    m_wanted = 0;
    // Room in the list comes before the allocation, so the push below cannot throw and lose the
    // new block.
    m_blocks.reserve(m_blocks.size() + 1);
    void* block = Allocate(bytes);
    m_blocks.push_back({block, bytes});
    m_next = static_cast<char*>(block);
    // Counted from the size after Allocate has rounded it, so the added room is used too.
    m_room = bytes / m_size;
}

// ---- BSet::IdTable ----

const BSet::Entry* BSet::IdTable::Find(std::uint64_t id) const
{
    // A table without entries may have no cells at all, and the mask would then be meaningless.
    // With entries, the loop ends because Insert leaves at least half of the cells empty.
    if (m_used == 0) return nullptr;
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t i = Home(id);; i = (i + 1) & mask) {
        const Entry& cell = m_cells[i];
        if (cell.Slot == kEmpty) return nullptr;
        if (cell.Id == id) return &cell;
    }
}

// Asks for one particular adding, not just the id: an element removed and added again has a new
// sequence, and its old entry is no longer found.
bool BSet::IdTable::Contains(std::uint64_t id, std::uint64_t seq) const
{
    if (m_used == 0) return false;
    const std::size_t mask = m_cells.size() - 1;
    for (std::size_t i = Home(id);; i = (i + 1) & mask) {
        const Entry& cell = m_cells[i];
        if (cell.Slot == kEmpty) return false;
        if (cell.Id == id && cell.Seq == seq) return true;
    }
}

// Does not look for an equal id, so a caller that wants none twice must call Find first.
void BSet::IdTable::Insert(const Entry& e)
{
    // Kept at most half full: with 16 cells the eighth entry still fits and the ninth doubles the
    // table.
    if ((m_used + 1) * 2 > m_cells.size()) Grow();
    const std::size_t mask = m_cells.size() - 1;
    std::size_t i = Home(e.Id);
    while (m_cells[i].Slot != kEmpty)
        i = (i + 1) & mask;
    m_cells[i] = e;
    ++m_used;
}

// Closes the gap instead of marking it, because Find and Contains stop at the first empty cell and
// would miss entries further along the run.
bool BSet::IdTable::Erase(std::uint64_t id, std::uint64_t seq)
{
    if (m_used == 0) return false;
    const std::size_t mask = m_cells.size() - 1;
    std::size_t i = Home(id);
    for (;; i = (i + 1) & mask) {
        if (m_cells[i].Slot == kEmpty) return false;
        if (m_cells[i].Id == id && m_cells[i].Seq == seq) break;
    }
    // Backward shift: a later cell of the run moves into the gap unless its home
    // lies cyclically after the gap, up to itself.
    for (std::size_t j = i;;) {
        j = (j + 1) & mask;
        if (m_cells[j].Slot == kEmpty) break;
        const std::size_t home = Home(m_cells[j].Id);
        // The second form is for a run that wraps round the end. With 16 cells, a gap at 14 and a
        // cell at 1, a home of 15 stays, while a home of 14 moves into the gap.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        m_cells[i] = m_cells[j];
        i = j;
    }
    m_cells[i].Slot = kEmpty;
    --m_used;
    return true;
}

void BSet::IdTable::Clear()
{
    m_cells.clear();
    m_used = 0;
    // The value for a table without cells; lookups stop at m_used being 0, and Insert grows the
    // table before it asks for a home.
    m_shift = 64;
}

// Each entry is placed anew, because its home depends on the number of cells.
void BSet::IdTable::Grow()
{
    SetsGeheugen::Vector<Entry> old;
    old.swap(m_cells);
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    m_cells.assign(size, Entry{kEmpty, 0, 0, 0});
    // 64 less the number of bits in a cell index: 16 cells give 60, 32 give 59. It must be set
    // before Home is called for the new size.
    m_shift = 64 - unsigned(std::countr_zero(size));
    const std::size_t mask = size - 1;
    for (const Entry& e : old) {
        if (e.Slot == kEmpty) continue;
        std::size_t i = Home(e.Id);
        while (m_cells[i].Slot != kEmpty)
            i = (i + 1) & mask;
        m_cells[i] = e;
    }
}

// ---- BSet ----

namespace {
// Atomic, so sets made on different threads get different serials. The first set gets 1, which
// leaves 0 for no set.
std::atomic<std::uint64_t> g_setSerial{0};
} // namespace

// The comparison holds this set's address and the tree's allocator that of m_treeNodes, so a set
// has to stay where it was built.
BSet::BSet(std::uint32_t kind, bool duplicates)
    : m_kind(kind), m_duplicates(duplicates), m_serial(++g_setSerial),
      m_tree(IdLess{this}, SetsGeheugen::PoolAllocator<Entry>(&m_treeNodes))
{
}

// Records which adding now occupies a slot; Live compares against it to tell whether a reference
// still means the same element.
void BSet::NoteSlot(std::uint32_t slot, std::uint64_t seq)
{
    if (slot >= m_slotSeq.size()) m_slotSeq.resize(std::size_t(slot) + 1, kNoSeq);
    m_slotSeq[slot] = seq;
}

BSet::~BSet() = default;

void BSet::ForgetKeys()
{
    for (auto& cache : m_cache)
        cache.clear();
    m_cacheValid.clear();
}

// Only declares identity order; EnsureView does the work later. A tree refills the view, and for a
// hash set m_sorted of 0 makes the whole view count as unsorted. When identity order was already
// current nothing is reset, so entries appended since are just a tail to merge.
void BSet::MakeIdentityCurrent()
{
    if (m_current == kVolgordeIdentiteit) return;
    m_current = kVolgordeIdentiteit;
    if (UsesTree()) m_viewStale = true;
    m_sorted = 0;
}

// The steps depend on each other: the view is filled first, then cleared of dead entries, and only
// then sorted, so that m_sorted counts living entries alone.
void BSet::EnsureView()
{
    if (m_viewStale) {
        m_view.assign(m_tree.begin(), m_tree.end());
        m_viewStale = false;
    }
    if (m_dead > 0) {
        // Drop the entries of removed elements; the order of the others stays.
        std::size_t kept = 0, sortedKept = 0;
        for (std::size_t i = 0; i < m_view.size(); ++i) {
            const Entry& e = m_view[i];
            if (!m_ids.Contains(e.Id, e.Seq)) continue;
            if (i < m_sorted) ++sortedKept;
            m_view[kept++] = e;
        }
        m_view.resize(kept);
        m_sorted = sortedKept;
        m_dead = 0;
    }
    // Only the tail added since the last time is sorted and then merged in: 10 additions to 1000
    // ordered entries sort 10 and merge once.
    if (m_current == kVolgordeIdentiteit && m_sorted < m_view.size() && UsesHash()) {
        const auto byId = [](const Entry& a, const Entry& b) { return a.Id != b.Id ? a.Id < b.Id : a.Seq < b.Seq; };
        const auto middle = m_view.begin() + std::ptrdiff_t(m_sorted);
        std::sort(middle, m_view.end(), byId);
        std::inplace_merge(m_view.begin(), middle, m_view.end(), byId);
        m_sorted = m_view.size();
    }
}

void BSet::ToIdentity()
{
    if (m_current == kVolgordeIdentiteit) {
        EnsureView();
        return;
    }
    if (UsesTree() || UsesHash()) {
        MakeIdentityCurrent();
        EnsureView();
        return;
    }
    // A set without an index has only the view, so the view itself is sorted. The sequence keeps
    // equal elements in the order of adding.
    m_current = kVolgordeIdentiteit;
    std::sort(m_view.begin(), m_view.end(), [this](const Entry& a, const Entry& b) {
        const int r = IdentityOf(a, b);
        return r != 0 ? r < 0 : a.Seq < b.Seq;
    });
}

const BSet::SortKey& BSet::KeyFor(int which, const Ref& ref, SortKey& scratch)
{
    const std::int32_t token = m_keys[std::size_t(which)];
    // A negative slot marks an element from outside the set: it has no place in the cache and its
    // key is built into the caller's scratch at each call.
    if (ref.Slot < 0) {
        scratch = MakeKey(token, ref.Element);
        return scratch;
    }
    const auto slot = std::size_t(ref.Slot);
    auto& cache = m_cache[std::size_t(which)];
    if (slot >= m_cacheValid.size()) m_cacheValid.resize(slot + 1, 0);
    if (slot >= cache.size()) cache.resize(slot + 1);
    // One bit for each of the three keys, so a slot can have its first key cached and not yet its
    // third. Drop clears the byte, so a reused slot does not answer with the key of its former
    // element.
    if (!(m_cacheValid[slot] & (1u << which))) {
        cache[slot] = MakeKey(token, ref.Element);
        m_cacheValid[slot] |= std::uint8_t(1u << which);
    }
    return cache[slot];
}

// Compares by the order the arrangement has now, which need not be the order the keys ask for.
// Descending flags 1, 2 and 4 belong to the first, second and third key, and a second or third key
// of 0 is left out.
int BSet::CompareAt(const Ref& a, const Ref& b)
{
    if (m_current == kVolgordeIdentiteit) return Identity(a.Element, b.Element);
    SortKey sa, sb;
    int r = 0;
    if (m_current == m_keys[0]) {
        r = CompareKeys(KeyFor(0, a, sa), KeyFor(0, b, sb), m_descending & 1);
        if (r == 0 && m_keys[1] != 0) r = CompareKeys(KeyFor(1, a, sa), KeyFor(1, b, sb), m_descending & 2);
        if (r == 0 && m_keys[2] != 0) r = CompareKeys(KeyFor(2, a, sa), KeyFor(2, b, sb), m_descending & 4);
    } else {
        r = CompareKeys(MakeKey(m_current, a.Element), MakeKey(m_current, b.Element), m_descending & 1);
    }
    if (r == 0) r = TieBreak(a.Element, b.Element);
    return r;
}

// Returns 1 when the element went in, 0 for null or when an index already holds an equal one. A
// set without an index takes every element that is not null.
int BSet::Add(const void* element)
{
    if (!element) return 0;
    KnowNumeric();
    const Probe probe = ProbeOf(element);
    if (UsesHash()) {
        if (m_ids.Find(probe.Id)) {
            // Present: the set is in identity order now, as after any lookup.
            MakeIdentityCurrent();
            return 0;
        }
        const std::uint32_t slot = NewSlot(element);
        // The order number is the count after this adding, so after a removal it can repeat one in
        // use: of three, drop the first, and the next is number 3 again. The sequence does not
        // repeat and settles such ties.
        const Entry e{slot, m_count + 1, m_nextSeq++, probe.Id};
        try {
            m_view.push_back(e);
            m_ids.Insert(e);
            NoteSlot(slot, e.Seq);
        } catch (...) {
            // The push itself may have been what threw, so the last entry goes only if it carries
            // this sequence.
            if (!m_view.empty() && m_view.back().Seq == e.Seq) m_view.pop_back();
            m_ids.Erase(e.Id, e.Seq);
            FreeSlot(slot);
            throw;
        }
        // The new entry stands at the end of the view, past m_sorted, and is merged in when the
        // arrangement is next needed.
        MakeIdentityCurrent();
        ++m_count;
        return 1;
    }
    if (!UsesTree()) {
        EnsureView();
        const std::uint32_t slot = NewSlot(element);
        NoteSlot(slot, m_nextSeq);
        m_view.push_back({slot, m_count + 1, m_nextSeq++, probe.Id});
        ++m_count;
        // The element was put at the end whatever order the view had, so no order can be claimed
        // any more.
        m_current = kVolgordeNietGesorteerd;
        return 1;
    }
    // One descent: the first entry not below the element is an equal one or
    // the place of the new entry.
    const auto at = m_tree.lower_bound(probe);
    // The bound says the entry is not below the probe; if the probe is not below the entry either,
    // they are equal.
    if (at != m_tree.end() && !IdLess{this}(probe, *at)) {
        // Present: the set is in identity order now, as after any lookup.
        if (m_current != kVolgordeIdentiteit) {
            m_current = kVolgordeIdentiteit;
            m_viewStale = true;
        }
        return 0;
    }
    const std::uint32_t slot = NewSlot(element);
    NoteSlot(slot, m_nextSeq);
    // The bound is exactly where the entry belongs, so as a hint it spares a second descent.
    m_tree.insert(at, {slot, m_count + 1, m_nextSeq++, probe.Id});
    ++m_count;
    m_current = kVolgordeIdentiteit;
    m_viewStale = true;
    return 1;
}

// Has the outcome of calling Add for each element in turn, but sorts a large batch once for the
// tree. Small batches, nulls and sets without a tree go through Add itself.
std::size_t BSet::AddMany(const std::vector<const void*>& elements)
{
    const std::size_t n = elements.size();
    const bool nulls = std::find(elements.begin(), elements.end(), nullptr) != elements.end();
    if (!UsesTree() || n < 64 || n >= 0xFFFFFFFFu || nulls) {
        std::size_t added = 0;
        for (const void* element : elements)
            added += std::size_t(Add(element));
        return added;
    }
    // The batch in identity order, equal ones in the order of adding: the first
    // of each run is the one Add would keep, unless the set holds it already.
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Must be stable: among equal elements the one given first has to lead its run, because that
    // is the one kept.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return Identity(elements[a], elements[b]) < 0;
    });
    std::vector<std::uint8_t> keep(n, 0);
    const bool empty = m_tree.empty();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t at = order[i];
        // Compares with the previous element in the sorted order, kept or not, so a run of equals
        // yields at most its first. For B A B A the order is 1, 3, 0, 2 and elements 1 and 0 are
        // kept.
        if (i > 0 && Identity(elements[order[i - 1]], elements[at]) == 0) continue;
        if (!empty && m_tree.find(ProbeOf(elements[at])) != m_tree.end()) continue;
        keep[at] = 1;
    }
    // Order numbers and adding sequences in the order of adding.
    std::vector<std::uint32_t> number(n, 0);
    std::vector<std::uint64_t> seq(n, 0);
    std::uint32_t count = m_count;
    // Numbered in the order given, not the sorted one: in B A B A the B gets the first number and
    // the A the second.
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep[i]) continue;
        number[i] = ++count;
        seq[i] = m_nextSeq++;
    }
    // Into the tree in identity order: an empty tree takes each at its end.
    m_slotSeq.reserve(m_slotSeq.size() + (count - m_count));
    ReserveSlots(count - m_count);
    m_treeNodes.Reserve(count - m_count);
    std::size_t added = 0;
    for (const std::uint32_t at : order) {
        if (!keep[at]) continue;
        const std::uint32_t slot = NewSlot(elements[at]);
        NoteSlot(slot, seq[at]);
        const Entry e{slot, number[at], seq[at], 0};
        // The batch comes in ascending order, so in a tree that began empty each entry belongs at
        // the end. Otherwise new entries can fall between old ones and need a search.
        if (empty)
            m_tree.insert(m_tree.end(), e);
        else
            m_tree.insert(e);
        ++m_count;
        ++added;
    }
    // Even when nothing was added the set goes to identity order, as Add does on finding an equal
    // element.
    if (added > 0 || m_current != kVolgordeIdentiteit) {
        m_current = kVolgordeIdentiteit;
        m_viewStale = true;
    }
    return added;
}

// Takes an entry out of everything but the view, which the caller must handle. Pass false for
// fromIndex when the index entry is already gone or is about to be cleared.
void BSet::Drop(const Entry& e, bool fromIndex)
{
    if (fromIndex && UsesHash()) m_ids.Erase(e.Id, e.Seq);
    if (fromIndex && UsesTree()) {
        // The search reads the element through its slot, so the slot may be freed only after this.
        // Within the equal range the slot number picks out exactly this entry.
        auto range = m_tree.equal_range(Probe{Element(e.Slot), e.Id});
        for (auto it = range.first; it != range.second; ++it)
            if (it->Slot == e.Slot) {
                m_tree.erase(it);
                break;
            }
    }
    if (e.Slot < m_cacheValid.size()) m_cacheValid[e.Slot] = 0;
    // From here on Live returns null for references to this element.
    if (e.Slot < m_slotSeq.size()) m_slotSeq[e.Slot] = kNoSeq;
    FreeSlot(e.Slot);
    --m_count;
}

// Gives the first position with this identity, so the earliest added among equals, or -1. It
// leaves the set in identity order, and an earlier key order is lost.
std::int32_t BSet::FindIdentity(const void* element)
{
    ToIdentity();
    KnowNumeric();
    const Probe probe = ProbeOf(element);
    const IdLess less{this};
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), probe, less);
    if (it == m_view.end() || less(probe, *it)) return -1;
    return std::int32_t(it - m_view.begin());
}

// Takes out one element, not all equal ones; where duplicates are kept it is the earliest added.
// Returns 1 if one went, otherwise 0.
int BSet::Remove(const void* element)
{
    if (!element || NeverEqual()) return 0;
    KnowNumeric();
    if (UsesHash()) {
        const Entry* found = m_ids.Find(ProbeOf(element).Id);
        if (!found) return 0;
        // A copy, because the erase below may shift another entry into the cell that found points
        // to.
        const Entry e = *found;
        m_ids.Erase(e.Id, e.Seq);
        ++m_dead; // its place in the arrangement goes when that is next needed
        Drop(e, false);
        MakeIdentityCurrent();
        return 1;
    }
    if (UsesTree()) {
        const auto it = m_tree.find(ProbeOf(element));
        if (it == m_tree.end()) return 0;
        const Entry e = *it;
        m_tree.erase(it);
        Drop(e, false);
        m_current = kVolgordeIdentiteit;
        m_viewStale = true;
        return 1;
    }
    const std::int32_t index = FindIdentity(element);
    if (index < 0) return 0;
    // Copied before the view closes up, as Drop still needs the slot.
    const Entry e = m_view[std::size_t(index)];
    m_view.erase(m_view.begin() + index);
    Drop(e, false);
    return 1;
}

// The index counts from 0 in the arrangement as it now stands; one out of range removes nothing
// and gives 0.
int BSet::RemoveAt(std::int32_t index)
{
    EnsureView();
    if (index < 0 || std::uint32_t(index) >= m_count) return 0;
    RemoveRange(std::size_t(index), std::size_t(index) + 1);
    return 1;
}

// Works on positions in the view, so callers must have run EnsureView and keep the end within the
// view. The order of what stays is unchanged.
void BSet::RemoveRange(std::size_t from, std::size_t to)
{
    if (from >= to) return;
    const bool tree = UsesTree();
    if (tree && to - from > m_view.size() / 2) {
        // Most go: rebuild the tree from what stays.
        for (std::size_t i = from; i < to; ++i)
            Drop(m_view[i], false);
        m_view.erase(m_view.begin() + std::ptrdiff_t(from), m_view.begin() + std::ptrdiff_t(to));
        // The tree still holds entries of freed slots here; clearing compares nothing, so those
        // elements are not read.
        m_tree.clear();
        for (const Entry& e : m_view)
            m_tree.insert(m_tree.end(), e);
        return;
    }
    // One by one, each entry is also looked up in the index; Drop does nothing there for a set
    // without one.
    const bool hash = UsesHash();
    for (std::size_t i = from; i < to; ++i)
        Drop(m_view[i], tree || hash);
    m_view.erase(m_view.begin() + std::ptrdiff_t(from), m_view.begin() + std::ptrdiff_t(to));
    // Keeps the count of sorted entries right: 10 sorted less places 4 and 5 leaves 8; with 5
    // sorted and places 4 to 7 gone, 4 remain.
    if (m_sorted >= to)
        m_sorted -= to - from;
    else if (m_sorted > from)
        m_sorted = from;
}

void BSet::Clear()
{
    // The view is what lists the slots to free, so it must be complete. Dead entries are passed
    // over below: Drop has freed their slots, and a newer element may hold them by now.
    if (m_viewStale) {
        m_view.assign(m_tree.begin(), m_tree.end());
        m_viewStale = false;
    }
    // No arrangement is put in order for elements that all go.
    for (const Entry& e : m_view)
        if (m_dead == 0 || m_ids.Contains(e.Id, e.Seq)) FreeSlot(e.Slot);
    // m_nextSeq is left running, so a reference taken before this does not match an element added
    // afterwards. The chosen keys stay as well.
    m_view.clear();
    m_slotSeq.clear();
    m_tree.clear();
    m_ids.Clear();
    m_sorted = 0;
    m_dead = 0;
    m_count = 0;
    ForgetKeys();
}

// Reads the arrangement as it stands and does not sort by key; call Sort first for key order. Null
// outside the range.
const void* BSet::At(std::int32_t index)
{
    EnsureView();
    if (index < 0 || std::uint32_t(index) >= m_count) return nullptr;
    return Element(m_view[std::size_t(index)].Slot);
}

// 0 means no such position, since order numbers start at 1.
std::uint32_t BSet::OrderNumber(std::int32_t index)
{
    EnsureView();
    if (index < 0 || std::uint32_t(index) >= m_count) return 0;
    return m_view[std::size_t(index)].Order;
}

std::int32_t BSet::IndexOf(const void* element)
{
    if (!element || NeverEqual()) return -1;
    return FindIdentity(element);
}

const void* BSet::Stored(const void* element)
{
    if (!element || NeverEqual()) return nullptr;
    KnowNumeric();
    if (UsesHash()) {
        const Entry* found = m_ids.Find(ProbeOf(element).Id);
        return found ? Element(found->Slot) : nullptr;
    }
    EnsureView();
    const Probe probe = ProbeOf(element);
    const IdLess less{this};
    // The view may be in any order here, so it is walked in full instead of searched by halves,
    // and its order is left alone. Equal means that neither is less than the other.
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const Entry& e = m_view[std::size_t(i)];
        if (!less(e, probe) && !less(probe, e)) return Element(e.Slot);
    }
    return nullptr;
}

std::uint32_t BSet::OrderNumberOf(const void* element)
{
    if (!element || NeverEqual()) return 0;
    // Sets without duplicates answer from their index: the arrangement (a key
    // order, say) stays as it is.
    if (UsesHash()) {
        const Entry* found = m_ids.Find(ProbeOf(element).Id);
        return found ? found->Order : 0;
    }
    if (UsesTree()) {
        const auto it = m_tree.find(ProbeOf(element));
        return it == m_tree.end() ? 0 : it->Order;
    }
    // Without an index the search needs identity order, so this call does rearrange the set.
    const std::int32_t index = FindIdentity(element);
    return index < 0 ? 0 : m_view[std::size_t(index)].Order;
}

// Counts from 1, with 0 for an element that is absent. In adding order the answer is the stored
// order number, not the place in the view, so the two can differ after a removal.
std::int32_t BSet::Position(const void* element)
{
    if (!element) return 0;
    if (m_keys[0] == kVolgordeToevoegen) return std::int32_t(OrderNumberOf(element));
    Sort();
    const Ref probe{element, -1};
    const auto it = std::lower_bound(m_view.begin(), m_view.end(), probe,
                                     [this](const Entry& e, const Ref& p) { return CompareAt(RefOf(e), p) < 0; });
    // A result of 0 needs equal keys and an equal tie-break, so an element that merely shares the
    // sort keys is not taken for this one.
    if (it == m_view.end() || CompareAt(RefOf(*it), probe) != 0) return 0;
    return std::int32_t(it - m_view.begin()) + 1;
}

void BSet::Sort()
{
    EnsureView();
    // Adding and removing change m_current where they disturb the order, so an unchanged set is
    // not sorted twice.
    if (m_current == m_keys[0]) return;
    m_current = m_keys[0];
    if (m_current == kVolgordeToevoegen) {
        std::sort(m_view.begin(), m_view.end(), [](const Entry& a, const Entry& b) {
            return a.Order != b.Order ? a.Order < b.Order : a.Seq < b.Seq;
        });
        return;
    }
    if (m_current == kVolgordeIdentiteit) {
        // Reset because ToIdentity would otherwise take the order just noted in m_current as
        // already reached.
        m_current = kVolgordeNietGesorteerd;
        ToIdentity();
        return;
    }
    // Every key once, as a dense rank; the sort reads only small records of ranks.
    KnowNumeric();
    BeginKeys();
    const std::size_t n = m_view.size();
    // The arrangement in the order of the last tie-breaks first, so that a place
    // in it settles every tie that the keys leave.
    if (m_numeric) {
        std::sort(m_view.begin(), m_view.end(),
                  [](const Entry& a, const Entry& b) { return a.Id != b.Id ? a.Id < b.Id : a.Seq < b.Seq; });
    } else {
        std::sort(m_view.begin(), m_view.end(), [this](const Entry& a, const Entry& b) {
            const int r = TieBreak(Element(a.Slot), Element(b.Slot));
            return r != 0 ? r < 0 : a.Seq < b.Seq;
        });
    }
    struct Rec
    {
        std::uint32_t Rank[3];
        std::uint32_t At;
    };
    SetsGeheugen::Vector<Rec> recs(n);
    for (std::size_t k = 0; k < 3; ++k) {
        // A second or third key of 0 gives everyone the same rank and so decides nothing.
        if (k != 0 && m_keys[k] == 0) {
            for (std::size_t i = 0; i < n; ++i)
                recs[i].Rank[k] = 0;
            continue;
        }
        // The ranks are by place in the view, so the view must not move until all three are filled
        // in. Flags of 5 turn the first and third key.
        const SetsGeheugen::Vector<std::uint32_t> ranks = KeyRanks(m_keys[k], (m_descending >> k) & 1);
        for (std::size_t i = 0; i < n; ++i)
            recs[i].Rank[k] = ranks[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        recs[i].At = std::uint32_t(i);
    // At is the place in the tie-break order made above; as no two are the same, the result does
    // not depend on how the sort treats equals.
    std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
        for (std::size_t k = 0; k < 3; ++k)
            if (a.Rank[k] != b.Rank[k]) return a.Rank[k] < b.Rank[k];
        return a.At < b.At;
    });
    // Into that order in place: place i takes the entry at recs[i].At, cycle by cycle.
    constexpr std::uint32_t kDone = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        if (recs[i].At == kDone) continue;
        // Only one entry is set aside per cycle. With At of 2, 0, 1: place 0 takes entry 2, place
        // 2 takes entry 1, and place 1 takes the one set aside.
        const Entry first = m_view[i];
        std::size_t j = i;
        for (;;) {
            const std::size_t from = recs[j].At;
            recs[j].At = kDone;
            if (from == i) {
                m_view[j] = first;
                break;
            }
            m_view[j] = m_view[from];
            j = from;
        }
    }
}

// Gives each place in the view a rank that compares as CompareKeys would: equal keys share a rank,
// so the next key can still decide between them. The direction is already worked into the rank.
SetsGeheugen::Vector<std::uint32_t> BSet::KeyRanks(std::int32_t token, bool descending)
{
    const std::size_t n = m_view.size();
    // Texts by their data: elements that share a stored text share its key, so
    // the distinct texts are few and each is ordered once. text[i] is the index
    // of element i's text (from 1; 0 the empty text).
    SetsGeheugen::Vector<std::uint32_t> text(n);
    std::vector<QByteArray> texts;
    std::unordered_map<const char*, std::uint32_t> textIndex;
    // The numbers and rank of the keys: while all elements have those of the
    // first, only the texts order them and no record of them is kept.
    struct Numbers
    {
        std::int64_t Getal1;
        std::int64_t Getal2;
        std::int8_t Rang;
        bool operator==(const Numbers&) const = default;
    };
    Numbers first{};
    SetsGeheugen::Vector<Numbers> numbers;
    for (std::size_t i = 0; i < n; ++i) {
        const SortKey key = MakeKey(token, Element(m_view[i].Slot));
        if (!key.Tekst.isEmpty()) {
            // A kept text keeps its data alive, so no other text can take its address.
            const auto [it, added] = textIndex.try_emplace(key.Tekst.constData(), std::uint32_t(texts.size() + 1));
            if (added) texts.push_back(key.Tekst);
            text[i] = it->second;
        } else {
            text[i] = 0;
        }
        const Numbers these{key.Getal1, key.Getal2, key.Rang};
        if (i == 0) {
            first = these;
        } else if (numbers.empty() && !(these == first)) {
            // The first difference makes the record, with all places preset to the first value: 5,
            // 5, 7 becomes 5, 5, 5 and then gets its 7. Until then the vector stays empty, which
            // is also the test further on.
            numbers.assign(n, first);
            numbers[i] = these;
        } else if (!numbers.empty()) {
            numbers[i] = these;
        }
    }
    // The texts' own ranks (1 up; equal texts equal ranks), 0 the empty text.
    std::vector<std::uint32_t> rankOf(texts.size() + 1, 0);
    std::uint32_t textRanks = 0;
    if (!texts.empty()) {
        std::vector<std::uint32_t> order(texts.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&texts](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
        // Equal texts can still arrive under different addresses, so the rank rises only when the
        // content changes: a, b, a get ranks 1, 2, 1.
        for (std::size_t j = 0; j < order.size(); ++j) {
            if (j == 0 || texts[order[j - 1]] != texts[order[j]]) ++textRanks;
            rankOf[order[j] + 1] = textRanks;
        }
    }
    if (numbers.empty()) {
        // Turned by subtraction: with two ranks the empty text goes from 0 to 2 and the last text
        // from 2 to 0.
        for (std::size_t i = 0; i < n; ++i)
            text[i] = descending ? textRanks - rankOf[text[i]] : rankOf[text[i]];
        return text;
    }
    // Carries the rank of the text instead of the text, so the sort compares only numbers.
    struct KeyRec
    {
        std::int64_t Getal1;
        std::int64_t Getal2;
        std::uint32_t Tekst;
        std::int8_t Rang;
        std::uint32_t At;
    };
    SetsGeheugen::Vector<KeyRec> keys(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = KeyRec{numbers[i].Getal1, numbers[i].Getal2, rankOf[text[i]], numbers[i].Rang, std::uint32_t(i)};
    // Swapping with an empty vector gives the memory back before the sort; clear would keep it.
    SetsGeheugen::Vector<Numbers>().swap(numbers);
    std::sort(keys.begin(), keys.end(), [descending](const KeyRec& a, const KeyRec& b) {
        if (a.Rang != b.Rang) return a.Rang < b.Rang; // never turned
        const auto ka = std::tie(a.Getal1, a.Getal2, a.Tekst);
        const auto kb = std::tie(b.Getal1, b.Getal2, b.Tekst);
        return descending ? kb < ka : ka < kb;
    });
    std::uint32_t rank = 0;
    // Ranks rise only where a key differs from the one before: 4, 4, 9 become 0, 0, 1.
    for (std::size_t j = 0; j < n; ++j) {
        const KeyRec& a = keys[j];
        if (j > 0) {
            const KeyRec& b = keys[j - 1];
            if (a.Rang != b.Rang || a.Getal1 != b.Getal1 || a.Getal2 != b.Getal2 || a.Tekst != b.Tekst) ++rank;
        }
        text[a.At] = rank;
    }
    return text;
}

// Cuts in the current arrangement and returns how many went. In a sorted one the element need not
// be present and its equals stay: 2 4 4 7 after 4 loses only the 7. In adding order the cut comes
// after the first match, and without a match nothing goes.
std::int32_t BSet::TruncateAfter(const void* element)
{
    if (!element) return 0;
    EnsureView();
    const Ref probe{element, -1};
    std::size_t from = m_view.size();
    for (std::size_t i = 0; i < m_view.size(); ++i) {
        const int r = CompareAt(RefOf(m_view[i]), probe);
        if (m_current == kVolgordeToevoegen ? r == 0 : r > 0) {
            from = m_current == kVolgordeToevoegen ? i + 1 : i;
            break;
        }
    }
    const auto removed = std::int32_t(m_view.size() - from);
    RemoveRange(from, m_view.size());
    return removed;
}

// In a sorted arrangement 2 4 4 7 before 4 loses only the 2. In adding order the walk ends at the
// first match, so when there is none the whole set is emptied.
std::int32_t BSet::TruncateBefore(const void* element)
{
    if (!element) return 0;
    EnsureView();
    const Ref probe{element, -1};
    std::size_t to = 0;
    while (to < m_view.size()) {
        const int r = CompareAt(RefOf(m_view[to]), probe);
        if (m_current == kVolgordeToevoegen ? r == 0 : r >= 0) break;
        ++to;
    }
    RemoveRange(0, to);
    return std::int32_t(to);
}

// Changes only the setting; the sorting waits for Sort. Cached keys were made for the old token
// and have to go, or KeyFor would return them for the new one.
void BSet::SetKey1(std::int32_t token)
{
    m_keys[0] = token;
    ++m_keyVersion;
    m_current = kVolgordeNietGesorteerd;
    ForgetKeys();
    EnsureView();
}
void BSet::SetKey2(std::int32_t token)
{
    m_keys[1] = token;
    ++m_keyVersion;
    m_current = kVolgordeNietGesorteerd;
    ForgetKeys();
    EnsureView();
}
void BSet::SetKey3(std::int32_t token)
{
    m_keys[2] = token;
    ++m_keyVersion;
    m_current = kVolgordeNietGesorteerd;
    ForgetKeys();
    EnsureView();
}
// The cached keys stay valid, because the direction is applied when comparing and is not part of a
// key.
void BSet::SetDescending(std::uint16_t flags)
{
    m_descending = flags;
    ++m_keyVersion;
    EnsureView();
    m_current = kVolgordeNietGesorteerd;
}

// Does nothing for another kind or element size, nor for the set itself, which Clear would empty
// before it was read. Order numbers, keys, directions and the present arrangement all come along.
void BSet::Assign(BSet& other)
{
    if (&other == this || other.Kind() != Kind() || other.ElementSize() != ElementSize()) return;
    other.EnsureView();
    Clear();
    KnowNumeric();
    // The copies' adding sequences follow every earlier one of this set (their
    // order kept), so no reference a loop holds can take a copy for its element.
    const std::uint64_t base = m_nextSeq;
    for (const Entry& e : other.m_view) {
        const std::uint32_t slot = NewSlot(other.Element(e.Slot));
        // With a base of 10, sequences 2 and 5 become 12 and 15. Setting m_nextSeq to the base
        // plus the other set's next one keeps later additions above them.
        const Entry copy{slot, e.Order, base + e.Seq, m_numeric ? IdentityNumber(Element(slot)) : 0};
        NoteSlot(slot, copy.Seq);
        m_view.push_back(copy);
        if (UsesTree()) m_tree.insert(copy);
        if (UsesHash()) m_ids.Insert(copy);
    }
    m_count = other.m_count;
    m_nextSeq = base + other.m_nextSeq;
    m_keys = other.m_keys;
    m_descending = other.m_descending;
    ++m_keyVersion;
    m_current = other.m_current;
    m_sorted = 0; // identity order by this set's own identity when next needed
    ForgetKeys();
}

// Records slots with their sequences in key order, so a loop can go on while the set changes,
// asking Live for each one.
std::vector<BSet::SlotRef> BSet::Snapshot()
{
    Sort();
    std::vector<SlotRef> refs;
    refs.reserve(m_view.size());
    for (const Entry& e : m_view)
        refs.push_back({e.Slot, e.Seq});
    return refs;
}

const void* BSet::Live(const SlotRef& ref) const
{
    // A slot may have been emptied or reused since; a reused one carries another sequence and so
    // does not pass for the old element.
    if (ref.Slot >= m_slotSeq.size() || m_slotSeq[ref.Slot] != ref.Seq) return nullptr;
    return Element(ref.Slot);
}

// ---- Person sets ----

int USet::Identity(const void* a, const void* b) const { return Sign(Nummer(P(a)), Nummer(P(b))); }

// Fields that a token does not use keep their defaults and compare equal. An unknown token makes
// all keys equal, which leaves the order to the tie-break.
BSet::SortKey USet::MakeKey(std::int32_t token, const void* element) const
{
    const PersoonData& p = P(element);
    const PERSOON& r = p.Persoon.Persoon;
    SortKey key;
    auto tekst = [&](TekstBestand bestand, std::uint32_t nummer, bool sorteer) {
        key.Tekst = TekstSleutel(p.Boom, int(bestand), nummer, sorteer);
    };
    switch (token) {
    case kSleutelSurn: tekst(TekstBestand::Achternaam, std::uint32_t(r.Achternaam), false); break;
    case kSleutelNameSort: tekst(TekstBestand::Achternaam, std::uint32_t(r.Achternaam), true); break;
    case kSleutelNamePref: tekst(TekstBestand::Tussenvoegsel, r.Tussenvoegsel, false); break;
    case kSleutelNameFirs: tekst(TekstBestand::Voornamen, r.Voornamen, false); break;
    case kSleutelNameNick: tekst(TekstBestand::Voornamen, r.Roepnaam, false); break;
    case kSleutelCode: {
        const QString code = (r.Code != 0 && p.Boom) ? p.Boom->SorteerTekst(TekstBestand::Code, r.Code) : QString();
        if (code.isEmpty()) {
            key.Rang = 1; // without a code: after those with one, in both directions
        } else {
            key.Tekst = nsStringTool::CompareSortKey(
                code, nsStringTool::CompareIgnoreCase | nsStringTool::CompareIgnoreDiacritics);
        }
        break;
    }
    case kSleutelBirtPlac: tekst(TekstBestand::Plaats, r.GeboortePlaats, false); break;
    case kSleutelBaptPlac: tekst(TekstBestand::Plaats, r.DoopPlaats, false); break;
    case kSleutelDeatPlac: tekst(TekstBestand::Plaats, r.OverlijdensPlaats, false); break;
    case kSleutelBuriPlac: tekst(TekstBestand::Plaats, r.BegraafPlaats, false); break;
    case kSleutelBirtDate:
        // Persons with the same date are ordered by GeboorteTijd, as the second number is compared
        // only when the first is equal.
        key.Getal1 = std::int64_t(DateSortKey(EersteDatum(r)));
        key.Getal2 = r.GeboorteTijd;
        break;
    case kSleutelBaptDate: key.Getal1 = std::int64_t(DateSortKey(EersteDatumDoop(r))); break;
    case kSleutelDeatDate: key.Getal1 = std::int64_t(DateSortKey(EindDatum(r))); break;
    case kSleutelRelaStar: key.Getal1 = std::int64_t(DateSortKey(p.RelatieStart)); break;
    case kSleutelCodeInte: key.Getal1 = r.Nummer; break;
    // An ordinal key, because the padding relies on a space sorting before digits and the tilde
    // after them.
    case kSleutelDescGene: key.Tekst = OrdinalKey(GeneratieTekst(p)); break;
    case kSleutelDescBran: key.Tekst = OrdinalKey(TakTekst(p)); break;
    default: break;
    }
    return key;
}

QByteArray USet::TekstSleutel(const PersonenLijstBron* boom, int bestand, std::uint32_t nummer, bool sorteer) const
{
    // Packs number, sort flag and file into separate bits: file 2 with the flag set and number 7
    // gives 0x500000007. The source pointer is part of the id, since the same number may mean
    // another text elsewhere.
    const TekstId id{boom, (std::uint64_t(bestand) << 33) | (std::uint64_t(sorteer) << 32) | nummer};
    const auto it = m_tekstSleutels.find(id);
    if (it != m_tekstSleutels.end()) return it->second;
    QString t;
    if (boom) t = sorteer ? boom->SorteerTekst(TekstBestand(bestand), nummer) : boom->Tekst(TekstBestand(bestand), nummer);
    QByteArray key =
        nsStringTool::CompareSortKey(t, nsStringTool::CompareIgnoreCase | nsStringTool::CompareIgnoreDiacritics);
    // The stored and the returned array share their data, so persons with the same text number
    // give the same address, which KeyRanks uses to order each text once.
    m_tekstSleutels.emplace(id, key);
    return key;
}

// ---- Text sets ----

int SSet::Identity(const void* a, const void* b) const
{
    // Case counts, so "Jan" and "jan" are two different elements. Code units are compared, not the
    // rules of a language.
    const int c = QStringView(S(a)).compare(QStringView(S(b)), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Follows the direction of the first key, so "A" and "a", level when case is ignored, also change
// places when descending.
int SSet::TieBreak(const void* a, const void* b) const
{
    const int r = Identity(a, b);
    return (Descending() & 1) ? -r : r;
}

BSet::SortKey SSet::MakeKey(std::int32_t token, const void* element) const
{
    const QString& s = S(element);
    SortKey key;
    if (token == kSleutelSortNoCa)
        key.Tekst = OrdinalKey(s.toLower());
    else if (token == kSleutelSortNum)
        key.Getal1 = WholeNumber(s);
    else
        key.Tekst = OrdinalKey(s);
    return key;
}

// ---- Event sets ----

int ESet::Identity(const void* a, const void* b) const
{
    // The date decides first and the text only on the same date, so two events on one day with
    // different texts are both kept.
    const int d = CompareDateValues(E(a).Datum, E(b).Datum);
    if (d != 0) return d < 0 ? -1 : 1;
    const int c = QStringView(E(a).Tekst).compare(QStringView(E(b).Tekst), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

BSet::SortKey ESet::MakeKey(std::int32_t token, const void* element) const
{
    const StwEvent& e = E(element);
    SortKey key;
    switch (token) {
    // Mirrors Identity: the number with the date is compared before the text.
    case kVolgordeIdentiteit:
        key.Getal1 = std::int64_t(DateSortKey(e.Datum));
        key.Tekst = OrdinalKey(e.Tekst);
        break;
    case kSleutelSortCase: key.Tekst = OrdinalKey(e.Tekst); break;
    case kSleutelSortNoCa: key.Tekst = OrdinalKey(e.Tekst.toLower()); break;
    case kSleutelSortNum: key.Getal1 = WholeNumber(e.Tekst); break;
    case kSleutelSortDate: key.Getal1 = std::int64_t(DateSortKey(e.Datum)); break;
    default: break;
    }
    return key;
}

// ---- SetSymbol ----

namespace {

// The table holds a bare pointer to Name's characters, so the row must stay at one address and
// outlive its entry.
struct ZetRow
{
    std::u16string Name;
    std::unique_ptr<BSet> Set;
};

std::u16string Key(const QString& name) { return std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), std::size_t(name.size())); }

} // namespace

SetSymbol::SetSymbol() : m_table(std::make_unique<Symbol>(16)) {}

// The table knows the rows only as integers and cannot delete them, so they are freed here.
SetSymbol::~SetSymbol() { ClearAll(); }

// Takes ownership either way: when the name is taken or the insert fails, the set is destroyed and
// false returned.
bool SetSymbol::Enter(const QString& name, std::unique_ptr<BSet> set)
{
    const std::u16string key = Key(name);
    if (m_table->Find(key.c_str()) >= 0) return false;
    auto row = std::make_unique<ZetRow>(ZetRow{key, std::move(set)});
    // The name is taken from the row on the heap, not from the local key, which ends with this
    // call.
    SymbolEntry entry{row->Name.c_str(), {reinterpret_cast<std::intptr_t>(row.get()), 0, 0, 0}};
    if (m_table->Insert(&entry) != 1) return false;
    // Ownership passes to the table only once the insert has succeeded; before that the row still
    // frees itself.
    row.release();
    return true;
}

bool SetSymbol::DefinePersonSet(const QString& name, bool duplicates)
{
    return Enter(name, std::make_unique<USet>(duplicates));
}
bool SetSymbol::DefineTextSet(const QString& name, bool duplicates)
{
    return Enter(name, std::make_unique<SSet>(duplicates));
}
bool SetSymbol::DefineEventSet(const QString& name, bool duplicates)
{
    return Enter(name, std::make_unique<ESet>(duplicates));
}
// A dialog shares its names with the sets, so it cannot take one in use, and FindSet returns it as
// well.
bool SetSymbol::DefineDialog(const QString& name, std::int32_t itemKind, const QString& title, const QString& text,
                             std::int32_t width)
{
    auto dialog = std::make_unique<DSet>();
    dialog->ItemSoort = itemKind;
    dialog->Titel = title;
    dialog->Tekst = text;
    dialog->Breedte = width;
    return Enter(name, std::move(dialog));
}

// The set stays owned by the table; the pointer holds until the set is deleted or the table
// cleared.
BSet* SetSymbol::FindSet(const QString& name) const
{
    const std::int32_t at = m_table->Find(reinterpret_cast<const char16_t*>(name.utf16()));
    if (at < 0) return nullptr;
    return reinterpret_cast<ZetRow*>(m_table->At(at)->data[0])->Set.get();
}

int SetSymbol::DeleteSet(const QString& name)
{
    const std::u16string key = Key(name);
    const std::int32_t at = m_table->Find(key.c_str());
    if (at < 0) return 0;
    // The row is held to the end of the function, so the name that the entry points to still
    // exists while Remove runs.
    std::unique_ptr<ZetRow> row(reinterpret_cast<ZetRow*>(m_table->At(at)->data[0]));
    m_table->Remove(key.c_str());
    return 1;
}

void SetSymbol::ClearAll()
{
    // Ends only because Remove lowers the count each time, so every row's name has to be found
    // under its own key.
    while (m_table->Count() > 0) {
        SymbolEntry* entry = m_table->At(std::int32_t(m_table->Count()) - 1);
        std::unique_ptr<ZetRow> row(reinterpret_cast<ZetRow*>(entry->data[0]));
        const std::u16string key = row->Name;
        m_table->Remove(key.c_str());
    }
}

std::uint32_t SetSymbol::Count() const { return m_table->Count(); }

// ---- AllVariables ----

namespace {
// Guards making and destroying the one instance, not the use of it: a reference from Instance must
// not be in use when Destroy runs.
std::mutex g_variablesLock;
std::unique_ptr<AllVariables> g_variables;
} // namespace

AllVariables::AllVariables() : m_table(std::make_unique<Symbol>(16)) {}

AllVariables::~AllVariables()
{
    while (m_table->Count() > 0) {
        SymbolEntry* entry = m_table->At(std::int32_t(m_table->Count()) - 1);
        std::unique_ptr<Row> row(reinterpret_cast<Row*>(entry->data[0]));
        const std::u16string key = row->Name;
        m_table->Remove(key.c_str());
    }
}

// Made at the first call, and made anew, without variables, at the first call after Destroy.
AllVariables& AllVariables::Instance()
{
    const std::lock_guard lock(g_variablesLock);
    if (!g_variables) g_variables.reset(new AllVariables());
    return *g_variables;
}

void AllVariables::Destroy()
{
    const std::lock_guard lock(g_variablesLock);
    g_variables.reset();
}

// A new variable starts at 0. Defining an existing name returns false and leaves its value alone.
bool AllVariables::Define(const QString& name)
{
    const std::u16string key = Key(name);
    if (m_table->Find(key.c_str()) >= 0) return false;
    auto row = std::make_unique<Row>(Row{key, 0});
    SymbolEntry entry{row->Name.c_str(), {reinterpret_cast<std::intptr_t>(row.get()), 0, 0, 0}};
    if (m_table->Insert(&entry) != 1) return false;
    row.release();
    return true;
}

// Null when the name is unknown. Rows live on the heap by themselves, so the pointer holds while
// others are defined, until this one is removed.
AllVariables::Row* AllVariables::Find(const QString& name) const
{
    // The name's own zero-terminated text: a lookup makes no copy.
    const std::int32_t at = m_table->Find(reinterpret_cast<const char16_t*>(name.utf16()));
    return at < 0 ? nullptr : reinterpret_cast<Row*>(m_table->At(at)->data[0]);
}

bool AllVariables::Remove(const QString& name)
{
    const std::u16string key = Key(name);
    const std::int32_t at = m_table->Find(key.c_str());
    if (at < 0) return false;
    // Kept until the return, because the table entry points to the name inside this row while
    // Remove looks it up.
    std::unique_ptr<Row> row(reinterpret_cast<Row*>(m_table->At(at)->data[0]));
    m_table->Remove(key.c_str());
    return true;
}

std::uint32_t AllVariables::Count() const { return m_table->Count(); }
