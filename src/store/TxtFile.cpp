#include "store/TxtFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "platform/CodePage.h"
#include "platform/Collation.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/OpgeslagenVolgorde.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"
#include "store/TekstVooraf.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

using namespace store_support;

const std::array<TxtStoreDef, 26> kTxtStores = {{
    {0, "Code", false, true},
    {1, "Achternaam", false, true},
    {2, "Tussenvoegsel", true, true},
    {3, "Voornaam", false, true},
    {4, "Straat", false, true},
    {5, "Plaats", false, true},
    {6, "Land", false, true},
    {7, "Beroep", false, true},
    {8, "Religie", false, true},
    {9, "Reden scheiding", false, true},
    {10, "Oorzaak overlijden", false, true},
    {11, "Uitzoeken", false, true},
    {12, "Notitie", false, false},
    {13, "Bron", false, true},
    {14, "Materiaal", false, true},
    {15, "Functie", false, true},
    {16, "Heerlijkheid", false, true},
    {17, "Onderscheiding", false, true},
    {18, "Opleiding", false, true},
    {19, "Predikaat", false, true},
    {20, "Titel", false, true},
    {21, "Categorie", false, false},
    {22, "Aantekening", false, false},
    {23, "Groep", false, false},
    {24, "Vermeld", false, true},
    {25, "MyHeritage Match Url Prefix", false, false},
}};

namespace {

constexpr std::uint32_t kMaxBlock = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

// The label of the appends that wait for their place (AppendUnordered).
constexpr const char* kAppendUnordered = "objTxtFile::AppendUnordered";

bool IsMagic(std::uint32_t value)
{
    return value == objTxtFile::MagicIgnoreCase || value == objTxtFile::MagicCaseSensitive ||
           value == objTxtFile::MagicNext;
}

std::uint32_t Le32At(const char* p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

// The text field of a record: its bytes and how many of them make the text (up
// to the first terminator; a loaded record always has one at its end).
struct TextBytes
{
    const char* bytes;
    std::uint32_t size;
};

// Puts new records into the text order of count loaded entries in one pass:
// the new ones, taken in the order of byPlace, each go in front of the loaded
// entry at their place (placeAndOffset gives place and record offset). The
// order has room for them.
template <class PlaceAndOffset>
void MergeTextOrder(std::uint32_t* order, std::uint32_t count, const std::vector<std::uint32_t>& byPlace,
                    PlaceAndOffset placeAndOffset)
{
    std::vector<std::uint32_t> merged;
    merged.reserve(std::size_t{count} + byPlace.size());
    std::size_t next = 0;
    for (std::uint32_t p = 0; p <= count; ++p) {
        for (; next < byPlace.size() && placeAndOffset(byPlace[next]).first == p; ++next)
            merged.push_back(placeAndOffset(byPlace[next]).second);
        if (p < count) merged.push_back(order[p]);
    }
    std::memcpy(order, merged.data(), merged.size() * sizeof(std::uint32_t));
}

} // namespace

namespace tekst_vooraf {

// What loading makes of a store's bytes alone, before the text order: the
// offsets of the live records by id (a block as the store keeps it, of
// capacity entries), the record starts that run past the end, the highest id
// counted, the records with an id above MaxId and how many live texts name
// each id as their alias.
struct Voorbereid
{
    std::uint32_t* idOrder = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    std::vector<std::uint32_t> pastEnd;
    std::uint32_t highestId = 0;
    std::uint32_t damagedIds = 0;
    std::map<std::uint32_t, std::uint32_t> aliasRefs;

    Voorbereid() = default;
    Voorbereid(const Voorbereid&) = delete;
    Voorbereid& operator=(const Voorbereid&) = delete;
    ~Voorbereid() { MemFree(idOrder); }
};

struct Beeld
{
    char* buffer = nullptr; // a block of MemNew, handed to the store that takes it
    std::uint32_t grootte = 0;
    std::uint32_t charSize = 0;
    std::uint64_t hash = 0; // opgeslagen_volgorde::HashInBlokken of the bytes
    Voorbereid voorbereid;
    bool genomen = false; // a load took the bytes (and then the rest)

    Beeld() = default;
    Beeld(const Beeld&) = delete;
    Beeld& operator=(const Beeld&) = delete;
    ~Beeld() { MemFree(buffer); }
};

} // namespace tekst_vooraf

namespace {

// The record at p of a store's bytes, taken only when its header and its
// whole text lie inside them and the text ends in its terminator (magic, id,
// aliasId, length in fields).
bool RecordIn(const char* buffer, std::uint32_t size, std::uint32_t charSize, std::uint32_t p,
              std::uint32_t (&fields)[4])
{
    if (std::uint64_t{p} + objTxtFile::HeaderSize > size) return false;
    for (int i = 0; i < 4; ++i)
        fields[i] = Le32At(buffer + p + 4 * i);
    const std::uint32_t length = fields[3];
    if (length < charSize || length % charSize != 0) return false;
    if (std::uint64_t{p} + objTxtFile::HeaderSize + length > size) return false;
    const char* end = buffer + p + objTxtFile::HeaderSize + length;
    for (std::uint32_t i = 1; i <= charSize; ++i)
        if (end[-static_cast<std::int64_t>(i)] != 0) return false;
    return true;
}

// Walks the bytes as loading walks them. Bytes that start no record are
// stepped over one at a time, so after damage the scan picks up again at the
// next magic number; a record is stepped over whole, so a magic number inside
// a text is never mistaken for a record. Throws std::bad_alloc when the id
// order cannot grow.
void BereidVoor(const char* buffer, std::uint32_t size, std::uint32_t charSize, tekst_vooraf::Voorbereid& v)
{
    std::uint32_t capacity = std::max<std::uint32_t>(size / 100, 100);
    const auto grow = [&v](std::uint32_t entries) {
        const std::uint64_t bytes = std::uint64_t{entries} * sizeof(std::uint32_t);
        if (bytes > kMaxBlock || !MemResize(v.idOrder, 0, static_cast<std::int32_t>(bytes))) throw std::bad_alloc();
        v.capacity = entries;
    };
    grow(capacity);
    const auto countId = [&v](std::uint32_t id) {
        if (id <= objTxtFile::MaxId) v.highestId = std::max(v.highestId, id);
    };
    std::uint32_t p = 0;
    while (p < size) {
        if (std::uint64_t{p} + 4 <= size && IsMagic(Le32At(buffer + p))) {
            std::uint32_t fields[4];
            if (RecordIn(buffer, size, charSize, p, fields)) {
                countId(fields[1]);
                countId(fields[2]);
                if (fields[1] > objTxtFile::MaxId) ++v.damagedIds;
                if (fields[1] != 0) {
                    if (v.count == capacity) {
                        if (capacity > kMaxBlock / 8) throw std::bad_alloc();
                        capacity *= 2;
                        grow(capacity);
                    }
                    v.idOrder[v.count++] = p;
                }
                p += objTxtFile::HeaderSize + fields[3];
                continue;
            }
            // A header cut off by the end of the file, or a text that runs past it.
            const bool runsPastEnd =
                std::uint64_t{p} + objTxtFile::HeaderSize > size ||
                std::uint64_t{p} + objTxtFile::HeaderSize + Le32At(buffer + p + 12) > size;
            if (runsPastEnd) v.pastEnd.push_back(p);
        }
        ++p;
    }
    const auto idAt = [buffer](std::uint32_t offset) { return Le32At(buffer + offset + 4); };
    std::sort(v.idOrder, v.idOrder + v.count, [&idAt](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t ia = idAt(a), ib = idAt(b);
        return ia != ib ? ia < ib : a < b;
    });
    // Two live records with one id (a respelling whose release of the old record
    // was cut short, or damage): the later one in the file holds.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < v.count; ++i) {
        if (i + 1 < v.count && idAt(v.idOrder[i]) == idAt(v.idOrder[i + 1])) continue;
        v.idOrder[kept++] = v.idOrder[i];
    }
    v.count = kept;
    for (std::uint32_t i = 0; i < v.count; ++i)
        if (const std::uint32_t alias = Le32At(buffer + v.idOrder[i] + 8); alias != 0) ++v.aliasRefs[alias];
}

// The image offered to the load in hand on this thread (set by Init for its
// load, under the store's lock).
thread_local tekst_vooraf::Beeld* t_vooraf = nullptr;

class VoorafInHand
{
public:
    explicit VoorafInHand(tekst_vooraf::Beeld* beeld) : m_vorig(t_vooraf) { t_vooraf = beeld; }
    ~VoorafInHand() { t_vooraf = m_vorig; }
    VoorafInHand(const VoorafInHand&) = delete;
    VoorafInHand& operator=(const VoorafInHand&) = delete;

private:
    tekst_vooraf::Beeld* m_vorig;
};

std::mutex& VoorafSlot()
{
    static std::mutex slot;
    return slot;
}
std::map<const objTxtFile*, tekst_vooraf::BeeldPtr>& VoorafAanbod()
{
    static std::map<const objTxtFile*, tekst_vooraf::BeeldPtr> aanbod;
    return aanbod;
}

} // namespace

namespace tekst_vooraf {

void BeeldWeg::operator()(Beeld* beeld) const
{
    delete beeld;
}

BeeldPtr Maak(std::uint32_t grootte, std::uint32_t charSize, const std::function<bool(char*, std::uint32_t)>& lees)
{
    if (grootte == 0 || grootte > kMaxBlock || charSize == 0) return nullptr;
    try {
        BeeldPtr beeld(new Beeld);
        beeld->buffer = static_cast<char*>(MemNew(static_cast<std::int32_t>(grootte)));
        if (!beeld->buffer) return nullptr;
        beeld->grootte = grootte;
        beeld->charSize = charSize;
        if (!lees(beeld->buffer, grootte)) return nullptr;
        // On this thread alone: the images are made on a few workers at once.
        beeld->hash = opgeslagen_volgorde::HashInBlokken(beeld->buffer, grootte, 1);
        BereidVoor(beeld->buffer, grootte, charSize, beeld->voorbereid);
        return beeld;
    } catch (const std::bad_alloc&) {
        // The store reads its file, and reports a shortage as ever.
        return nullptr;
    }
}

const char* Bytes(const Beeld& beeld)
{
    return beeld.buffer;
}

std::uint32_t Grootte(const Beeld& beeld)
{
    return beeld.grootte;
}

void BiedAan(const objTxtFile& store, BeeldPtr beeld)
{
    BeeldPtr vorig;
    std::lock_guard lock(VoorafSlot());
    BeeldPtr& plaats = VoorafAanbod()[&store];
    vorig = std::move(plaats);
    plaats = std::move(beeld);
}

void Vergeet(const objTxtFile& store)
{
    BeeldPtr weg;
    std::lock_guard lock(VoorafSlot());
    const auto it = VoorafAanbod().find(&store);
    if (it == VoorafAanbod().end()) return;
    weg = std::move(it->second);
    VoorafAanbod().erase(it);
}

BeeldPtr Neem(const objTxtFile* store)
{
    std::lock_guard lock(VoorafSlot());
    const auto it = VoorafAanbod().find(store);
    if (it == VoorafAanbod().end()) return nullptr;
    BeeldPtr beeld = std::move(it->second);
    VoorafAanbod().erase(it);
    return beeld;
}

} // namespace tekst_vooraf

objTxtFile::objTxtFile(const QString& fileName, const QString& alias, bool direct, std::uint32_t charSize)
    : MemberFile(direct, fileName, alias), m_charSize(charSize)
{
}

objTxtFile::~objTxtFile()
{
    // Nothing is flushed: a memory image that was not saved is given up.
    CloseStore();
}

// ---- the member-file interface

bool objTxtFile::SetDirect(bool direct)
{
    std::lock_guard lock(m_mutex);
    // Waiting texts of memory mode reach the image first, so that it is saved whole.
    OrderWaiting();
    if (!SaveBeforeSwitch(m_stream)) return false;
    m_direct = direct;
    if (!m_loaded || m_refused) {
        const bool wasLoaded = m_loaded || m_refused;
        CloseStore();
        return !wasLoaded || Init(m_storeNumber, m_caseSensitive);
    }
    // The loaded texts are the file: in direct mode every change reached it at
    // once, in memory mode the image was just written. So only the stream
    // changes mode; the texts and both orders stay, with no second load and
    // sort of the whole store.
    m_writeCount = 0;
    m_stream.Close(m_fileName);
    if (Open(StwOpenMode::Read)) return true;
    // As after a failed load: the store takes no changes until it is loaded again.
    m_refused = true;
    return false;
}

bool objTxtFile::Flush()
{
    std::lock_guard lock(m_mutex);
    // Waiting texts of memory mode are not in the image yet.
    return !m_stream.HasUnsavedImage() && (m_direct || m_unordered == 0);
}

// ---- simple fields

bool objTxtFile::IsAliasTarget(std::uint32_t id)
{
    std::lock_guard lock(m_mutex);
    return id != 0 && m_aliasRefs.count(id) != 0;
}

void objTxtFile::SetAutoComplete(bool on)
{
    std::lock_guard lock(m_mutex);
    m_autoComplete = on;
}

bool objTxtFile::AcceptsChanges()
{
    std::lock_guard lock(m_mutex);
    return ChangesAllowed();
}

bool objTxtFile::ChangesAllowed() const
{
    return m_loaded && !m_refused;
}

void objTxtFile::SetTestFaults(TestFaults faults)
{
    std::lock_guard lock(m_mutex);
    m_stream.Faults() = std::move(faults);
}

// ---- the file

bool objTxtFile::Create()
{
    std::lock_guard lock(m_mutex);
    return CreateEmpty(m_fileName);
}

bool objTxtFile::Init(std::int32_t storeNumber, bool caseSensitive)
{
    std::lock_guard lock(m_mutex);
    // Bytes read ahead for this store (store/TekstVooraf.h) are taken by this
    // load, whatever it does; it uses them only for a file of their length.
    const tekst_vooraf::BeeldPtr vooraf = tekst_vooraf::Neem(this);
    const VoorafInHand inHand(vooraf.get());
    m_storeNumber = storeNumber;
    m_caseSensitive = caseSensitive;
    m_stream.Release();
    ReleaseContents();
    m_loaded = false;
    m_refused = false;

    if (m_repairsCompanions && !SettlePackCompanions()) return false;
    if (!QFileInfo::exists(m_fileName)) {
        ReportMissingFile(m_fileName);
        return false;
    }
    // A store whose file cannot be opened or loaded refuses every change: its
    // texts are unknown, so any id given out now could already be in it.
    const bool loaded = Open(StwOpenMode::Read) && LoadContents();
    if (loaded)
        m_loaded = true;
    else
        m_refused = true;
    MarkInitialized(m_fileName, m_alias, m_repairsCompanions);
    return loaded;
}

bool objTxtFile::IsEmpty()
{
    std::lock_guard lock(m_mutex);
    return m_bufferSize == 0;
}

bool objTxtFile::LoadContents()
{
    const std::int64_t length = m_stream.Length();
    m_stream.Seek(0);
    if (length <= 0) {
        // An empty file records no rule: the surname store ignores case and the
        // prefix store keeps it, whatever the tree passed.
        if (m_storeNumber == 1) m_caseSensitive = false;
        if (m_storeNumber == 2) m_caseSensitive = true;
        return true;
    }
    const auto fail = [this](const QString& message) {
        DeveloperLogError(message);
        ShowError(message);
        ReleaseContents();
        return false;
    };
    const QString shortage = QStringLiteral("Te weinig geheugen voor bestand ") + m_alias;
    if (length > kMaxBlock) return fail(shortage);
    // The bytes read ahead stand for the file's only at its very length.
    tekst_vooraf::Beeld* const vooraf = t_vooraf;
    std::int64_t got = 0;
    if (vooraf && !vooraf->genomen && vooraf->buffer && std::int64_t{vooraf->grootte} == length &&
        vooraf->charSize == m_charSize) {
        m_buffer = vooraf->buffer;
        vooraf->buffer = nullptr;
        vooraf->genomen = true;
        got = length;
        // Where reading the file would have left the stream.
        m_stream.Seek(length);
    } else {
        m_buffer = static_cast<char*>(MemNew(static_cast<std::int32_t>(length)));
        if (!m_buffer) return fail(shortage);
        while (got < length) {
            const std::int64_t n = m_stream.Get(m_buffer + got, length - got);
            if (n <= 0) break;
            got += n;
        }
    }
    m_bufferSize = static_cast<std::uint32_t>(got);
    const bool voorafGenomen = vooraf && vooraf->genomen;
    if (m_bufferSize >= 4) {
        const std::uint32_t first = Le32At(m_buffer);
        if (first == MagicCaseSensitive) m_caseSensitive = true;
        if (first == MagicIgnoreCase) m_caseSensitive = false;
    }
    // A store whose order may be kept gets the label of what its order is made
    // from: these bytes, the case rule, the comparison setting and the collator.
    if (opgeslagen_volgorde::IsAangemeld(this))
        opgeslagen_volgorde::ZetGeladenLabel(
            this, opgeslagen_volgorde::LabelMaker()
                      .Voeg(voorafGenomen ? vooraf->hash
                                          : opgeslagen_volgorde::HashInBlokken(m_buffer, m_bufferSize))
                      .Voeg(m_bufferSize)
                      .Voeg(m_charSize)
                      .Voeg(static_cast<std::uint64_t>(Flags()))
                      .Voeg(nsStirwen::NaturalTextCompare.load(std::memory_order_relaxed) ? 1 : 0)
                      .Voeg(CollatorVersion())
                      .Label());
    try {
        BuildOrders();
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("Geen index gemaakt voor ") + m_alias);
    }
    return true;
}

objTxtFile::Header objTxtFile::HeaderAt(std::int64_t offset) const
{
    const char* p = m_buffer + offset;
    return {Le32At(p), Le32At(p + 4), Le32At(p + 8), Le32At(p + 12)};
}

void objTxtFile::EncodeHeader(const Header& header, char* p)
{
    qToLittleEndian(header.magic, p);
    qToLittleEndian(header.id, p + 4);
    qToLittleEndian(header.aliasId, p + 8);
    qToLittleEndian(header.length, p + 12);
}

void objTxtFile::PutHeaderInBuffer(std::int64_t offset, const Header& header)
{
    EncodeHeader(header, m_buffer + offset);
}

// A record is taken only when its header and its whole text lie inside the file
// and the text ends in its terminator; a damaged or foreign file then never leads
// a lookup outside the buffer.
bool objTxtFile::ValidRecordAt(std::uint32_t p, Header& header) const
{
    std::uint32_t fields[4];
    if (!RecordIn(m_buffer, m_bufferSize, m_charSize, p, fields)) return false;
    header = {fields[0], fields[1], fields[2], fields[3]};
    return true;
}

void objTxtFile::BuildOrders()
{
    // What the bytes alone give, made here or by the read ahead of this load.
    tekst_vooraf::Voorbereid eigen;
    tekst_vooraf::Voorbereid& v = t_vooraf && t_vooraf->genomen ? t_vooraf->voorbereid : eigen;
    if (&v == &eigen) BereidVoor(m_buffer, m_bufferSize, m_charSize, eigen);
    MemFree(m_idOrder);
    m_idOrder = v.idOrder;
    v.idOrder = nullptr;
    m_count = v.count;
    if (std::uint64_t{v.capacity} * sizeof(std::uint32_t) > kMaxBlock ||
        !MemResize(m_textOrder, 0, static_cast<std::int32_t>(std::uint64_t{v.capacity} * sizeof(std::uint32_t))))
        throw std::bad_alloc();
    m_orderCapacity = v.capacity;
    m_highestId = std::max(m_highestId, v.highestId);
    if (v.damagedIds > 0)
        DeveloperLogError(m_alias +
                          QStringLiteral(": %1 tekst(en) met een onjuist nummer; nieuwe nummers tellen verder vanaf %2")
                              .arg(v.damagedIds)
                              .arg(m_highestId));
    // A record start that runs past the end of the file (the remains of an
    // append cut short, or damage) could swallow a record appended later, once
    // the file has grown past it.
    m_danglingStarts = std::move(v.pastEnd);
    // A kept order offered for this load (store/OpgeslagenVolgorde.h) is taken
    // when its label is the one of these bytes and settings and it holds each
    // loaded text exactly once (a bit per byte of the file marks the record
    // starts); else the order is made, and a label that matched is logged.
    std::optional<opgeslagen_volgorde::TekstAanbod> aanbod = opgeslagen_volgorde::NeemAanbod(this);
    bool genomen = false;
    if (aanbod && aanbod->Label != 0 && aanbod->Label == aanbod->GeladenLabel) {
        genomen = aanbod->Rij.size() == m_count;
        if (genomen) {
            std::vector<std::uint64_t> starts(std::size_t{m_bufferSize} / 64 + 1, 0);
            for (std::uint32_t i = 0; i < m_count; ++i)
                starts[m_idOrder[i] / 64] |= std::uint64_t{1} << (m_idOrder[i] % 64);
            for (const std::uint32_t offset : aanbod->Rij) {
                const std::uint64_t bit = std::uint64_t{1} << (offset % 64);
                if (offset >= m_bufferSize || (starts[offset / 64] & bit) == 0) {
                    genomen = false;
                    break;
                }
                starts[offset / 64] &= ~bit;
            }
        }
        if (genomen)
            std::memcpy(m_textOrder, aanbod->Rij.data(), std::size_t{m_count} * sizeof(std::uint32_t));
        else
            StwLog::Log(m_alias + QStringLiteral(": de bewaarde tekstvolgorde past niet bij de teksten; ") +
                        QStringLiteral("de volgorde wordt opnieuw gemaakt"));
    }
    if (!genomen) {
        std::memcpy(m_textOrder, m_idOrder, std::size_t{m_count} * sizeof(std::uint32_t));
        SortTextOrder();
    }
    if (aanbod) {
        if (!genomen) aanbod->Rij.assign(m_textOrder, m_textOrder + m_count);
        opgeslagen_volgorde::ZetUitslag(this, genomen, std::move(aanbod->Rij));
    }
    for (const auto& [alias, n] : v.aliasRefs)
        m_aliasRefs[alias] += n;
}

void objTxtFile::ReleaseContents()
{
    m_buffer = static_cast<char*>(MemFree(m_buffer));
    m_idOrder = static_cast<std::uint32_t*>(MemFree(m_idOrder));
    m_textOrder = static_cast<std::uint32_t*>(MemFree(m_textOrder));
    m_bufferSize = 0;
    m_count = 0;
    m_unordered = 0;
    m_orderCapacity = 0;
    m_writeCount = 0;
    m_danglingStarts.clear();
    m_aliasRefs.clear();
    m_highestId = 0;
}

void objTxtFile::CloseStore()
{
    std::lock_guard lock(m_mutex);
    ReleaseContents();
    m_loaded = false;
    m_refused = false;
    m_stream.Close(m_fileName);
}

bool objTxtFile::FlushStore()
{
    std::lock_guard lock(m_mutex);
    // Waiting texts that cannot reach the image were taken back (and shown).
    const bool refused = m_refused;
    OrderWaiting();
    if (m_refused && !refused) return false;
    return m_stream.Flush(m_fileName, m_direct);
}

// ---- the stream

bool objTxtFile::Open(StwOpenMode mode)
{
    std::lock_guard lock(m_mutex);
    return m_stream.Open(m_fileName, m_alias, mode, m_direct, m_realdirty, QStringLiteral("TxtFile::open"));
}

void objTxtFile::Put(const void* data, std::int64_t count)
{
    m_stream.Put(data, count, QStringLiteral("Schrijven mislukt naar ") + m_fileName);
}

// ---- reading

std::uint32_t objTxtFile::IdAt(std::int64_t offset) const
{
    return Le32At(m_buffer + offset + 4);
}

std::uint32_t objTxtFile::AliasIdAt(std::int64_t offset) const
{
    return Le32At(m_buffer + offset + 8);
}

std::uint32_t objTxtFile::IdPosition(std::uint32_t id, bool& found) const
{
    const std::uint32_t* begin = m_idOrder;
    const std::uint32_t* end = begin + m_count;
    // The id order holds distinct ids of 1 and up, ascending. So fewer than id
    // entries lie below id, and the entries from id upwards are distinct ids
    // up to the last one: the place of id lies within the number of ids the
    // order lacks below its last one. A store that gave its ids one after the
    // other (most do) answers without a search; one with gaps searches only
    // the stretch the gaps allow.
    if (m_count > 0) {
        const std::uint64_t last = IdAt(m_idOrder[m_count - 1]);
        if (id > last) {
            found = false;
            return m_count;
        }
        if (last >= m_count && id > 0) {
            const std::uint64_t gaten = last - m_count;
            const std::uint64_t hoog = std::min<std::uint64_t>(id - 1, m_count);
            const std::uint64_t laag = std::uint64_t{id} - 1 > gaten ? std::uint64_t{id} - 1 - gaten : 0;
            begin = m_idOrder + laag;
            end = m_idOrder + std::min<std::uint64_t>(hoog + 1, m_count);
        }
    }
    const std::uint32_t* at =
        std::partition_point(begin, end, [&](std::uint32_t offset) { return IdAt(offset) < id; });
    found = at != end && IdAt(*at) == id;
    return static_cast<std::uint32_t>(at - m_idOrder);
}

std::int64_t objTxtFile::OffsetOfId(std::uint32_t id) const
{
    if (id == 0 || m_count == 0) return -1;
    bool found = false;
    const std::uint32_t position = IdPosition(id, found);
    return found ? std::int64_t{m_idOrder[position]} : -1;
}

std::int64_t objTxtFile::TextOffset(std::uint32_t id, bool followAlias) const
{
    const std::int64_t own = OffsetOfId(id);
    if (own < 0 || !followAlias) return own;
    // One step only: the alias's own alias is not followed.
    const std::int64_t alias = OffsetOfId(AliasIdAt(own));
    return alias >= 0 ? alias : own;
}

std::int64_t objTxtFile::AliasOffset(std::uint32_t id) const
{
    const std::int64_t own = OffsetOfId(id);
    return own < 0 ? -1 : OffsetOfId(AliasIdAt(own));
}

std::int64_t objTxtFile::TextOrderAt(std::uint32_t position) const
{
    return position < m_count ? std::int64_t{m_textOrder[position]} : -1;
}

std::int64_t objTxtFile::IdOrderAt(std::uint32_t position) const
{
    return position < m_count ? std::int64_t{m_idOrder[position]} : -1;
}

static TextBytes TextField(const char* buffer, std::int64_t offset, std::uint32_t charSize)
{
    const char* bytes = buffer + offset + objTxtFile::HeaderSize;
    const std::uint32_t length = Le32At(buffer + offset + 12);
    std::uint32_t size = 0;
    // Up to the first terminator; the load made sure there is one at the end.
    while (size + charSize <= length) {
        bool zero = true;
        for (std::uint32_t i = 0; i < charSize; ++i)
            zero = zero && bytes[size + i] == 0;
        if (zero) break;
        size += charSize;
    }
    return {bytes, size};
}

QString objTxtFile::WideTextAt(std::int64_t offset) const
{
    if (offset < 0) return QString();
    const TextBytes field = TextField(m_buffer, offset, m_charSize);
    QString text(field.size / 2, Qt::Uninitialized);
    std::memcpy(text.data(), field.bytes, field.size);
    if (text.isNull()) text = QStringLiteral("");
    return text;
}

QByteArray objTxtFile::NarrowTextAt(std::int64_t offset) const
{
    if (offset < 0) return QByteArray();
    const TextBytes field = TextField(m_buffer, offset, m_charSize);
    QByteArray text(field.bytes, field.size);
    if (text.isNull()) text = QByteArray("");
    return text;
}

QStringView objTxtFile::ViewAt(std::int64_t offset, QString& scratch) const
{
    const TextBytes field = TextField(m_buffer, offset, m_charSize);
    if (m_charSize == 1) {
        scratch = CodePageToUnicode(QByteArrayView(field.bytes, field.size), CodePage::Windows1252);
        return scratch;
    }
    if (reinterpret_cast<std::uintptr_t>(field.bytes) % alignof(char16_t) == 0)
        return QStringView(reinterpret_cast<const char16_t*>(field.bytes), field.size / 2);
    scratch = QString(field.size / 2, Qt::Uninitialized);
    std::memcpy(scratch.data(), field.bytes, field.size);
    return scratch;
}

int objTxtFile::Flags() const
{
    return m_caseSensitive ? 0 : nsStringTool::CompareIgnoreCase;
}

int objTxtFile::CompareKeyWith(QStringView key, std::int64_t offset) const
{
    QString scratch;
    return nsStringTool::CompareText(key, ViewAt(offset, scratch), Flags());
}

std::uint32_t objTxtFile::LowerBound(QStringView key, bool& found) const
{
    // Texts waiting for their place (AppendUnordered) are not searched.
    const std::uint32_t* begin = m_textOrder;
    const std::uint32_t* end = begin + (m_count - m_unordered);
    const std::uint32_t* at = std::partition_point(
        begin, end, [&](std::uint32_t offset) { return CompareKeyWith(key, offset) > 0; });
    found = at != end && CompareKeyWith(key, *at) == 0;
    return static_cast<std::uint32_t>(at - m_textOrder);
}

std::vector<std::uint32_t> objTxtFile::RanksInTextOrder(std::uint32_t idLimit, int flags)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> ranks(idLimit, 0);
    // Each text against the one before it, starting from the empty text: the
    // order holds under the comparison exactly when no neighbour is out of
    // order, and a rank goes up wherever neighbours differ.
    QString scratch[2];
    QStringView previous = u"";
    std::uint32_t rank = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const std::int64_t offset = m_textOrder[i];
        const QStringView text = ViewAt(offset, scratch[i % 2]);
        // Texts with the same characters are equal under every comparison.
        if (text != previous) {
            const int c = nsStringTool::CompareText(previous, text, flags);
            if (c > 0) return {};
            if (c < 0) ++rank;
        }
        const std::uint32_t id = IdAt(offset);
        if (id < idLimit) ranks[id] = rank;
        previous = text;
    }
    return ranks;
}

std::uint32_t objTxtFile::FindTextId(QStringView text)
{
    std::lock_guard lock(m_mutex);
    if (text.isNull() || m_count == 0) return 0;
    bool found = false;
    const std::uint32_t position = LowerBound(text, found);
    return found ? IdAt(m_textOrder[position]) : 0;
}

std::uint32_t objTxtFile::FindNearestId(QStringView text)
{
    std::lock_guard lock(m_mutex);
    if (text.isEmpty() || m_count == 0) return 0;
    bool found = false;
    const std::uint32_t position = std::min(LowerBound(text, found), m_count - 1);
    return IdAt(m_textOrder[position]);
}

std::uint32_t objTxtFile::TextPositionOf(QStringView text)
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0) return 0;
    bool found = false;
    return LowerBound(text, found);
}

// ---- changes

std::uint32_t objTxtFile::NextId() const
{
    // Above every id the store has held, released ones and alias targets
    // included: records elsewhere (the notes tree, links) may still hold a
    // released number, and a new text must not take over another text's sort
    // order. A damaged id above MaxId is not counted, so it cannot make the
    // ids wrap.
    return m_highestId < MaxId ? m_highestId + 1 : 0;
}

void objTxtFile::CountId(std::uint32_t id)
{
    if (id <= MaxId) m_highestId = std::max(m_highestId, id);
}

void objTxtFile::AddAliasRef(std::uint32_t aliasId)
{
    if (aliasId != 0) ++m_aliasRefs[aliasId];
}

void objTxtFile::DropAliasRef(std::uint32_t aliasId)
{
    if (aliasId == 0) return;
    const auto it = m_aliasRefs.find(aliasId);
    if (it == m_aliasRefs.end()) return;
    if (--it->second == 0) m_aliasRefs.erase(it);
}

void objTxtFile::ReserveForAppend(std::uint32_t recordBytes)
{
    const std::uint64_t needed = std::uint64_t{m_bufferSize} + recordBytes;
    bool ok = needed <= kMaxBlock;
    if (ok && (!m_buffer || static_cast<std::uint64_t>(MemCapacity(m_buffer)) < needed)) {
        // Doubled each time, so that a run of appends grows the buffer only a
        // few times; a large buffer grows in place of the old one (its pages
        // remapped, not copied). The room behind the records is not filled:
        // nothing reads past the buffer's size, and untouched room costs no
        // memory.
        const std::uint64_t wanted = std::min<std::uint64_t>(needed * 2, kMaxBlock);
        ok = MemGrow(m_buffer, static_cast<std::int32_t>(m_bufferSize), static_cast<std::int32_t>(wanted));
        // A store of hundreds of megabytes (the notes of a large import) is
        // written in large pages: far fewer page faults as its room fills.
        if (ok) AdviseLargePages(m_buffer, static_cast<std::size_t>(MemCapacity(m_buffer)));
    }
    if (ok && m_count >= m_orderCapacity) {
        const std::uint64_t entries = std::max<std::uint64_t>(100, std::uint64_t{m_orderCapacity} * 2);
        const std::uint64_t bytes = entries * sizeof(std::uint32_t);
        ok = bytes <= kMaxBlock && MemResize(m_idOrder, 0, static_cast<std::int32_t>(bytes)) &&
             MemResize(m_textOrder, 0, static_cast<std::int32_t>(bytes));
        if (ok) m_orderCapacity = static_cast<std::uint32_t>(entries);
    }
    if (!ok) {
        ThrowOutOfMemory();
    }
}

void objTxtFile::ThrowOutOfMemory() const
{
    const QString message = QStringLiteral("Te weinig geheugen ") + m_alias;
    Log(message);
    DeveloperLogError(message);
    throw StwError(Vertaal(QStringLiteral("Te weinig geheugen")));
}

void objTxtFile::ReserveForBulk(std::uint32_t recordBytes, std::uint32_t entries)
{
    const std::uint64_t needed = std::uint64_t{m_bufferSize} + recordBytes;
    const std::uint64_t neededEntries = std::uint64_t{m_count} + entries;
    bool ok = needed <= kMaxBlock;
    // As ReserveForAppend: a large buffer grows in place (its pages remapped,
    // not copied) and the room behind the records is not filled.
    if (ok && (!m_buffer || static_cast<std::uint64_t>(MemCapacity(m_buffer)) < needed))
        ok = MemGrow(m_buffer, static_cast<std::int32_t>(m_bufferSize), static_cast<std::int32_t>(needed));
    if (ok && neededEntries > m_orderCapacity) {
        const std::uint64_t room = std::max<std::uint64_t>(100, neededEntries);
        const std::uint64_t size = room * sizeof(std::uint32_t);
        ok = size <= kMaxBlock && MemResize(m_idOrder, 0, static_cast<std::int32_t>(size)) &&
             MemResize(m_textOrder, 0, static_cast<std::int32_t>(size));
        if (ok) m_orderCapacity = static_cast<std::uint32_t>(room);
    }
    if (!ok) {
        ThrowOutOfMemory();
    }
}

void objTxtFile::AddRecordToMemory(const Header& header, const char* textBytes, std::uint32_t insertAt)
{
    const std::uint32_t offset = m_bufferSize;
    PutHeaderInBuffer(offset, header);
    // The text's characters, then its closing zero character (the caller's
    // bytes need not hold it).
    std::memcpy(m_buffer + offset + HeaderSize, textBytes, header.length - 2);
    m_buffer[offset + HeaderSize + header.length - 2] = 0;
    m_buffer[offset + HeaderSize + header.length - 1] = 0;
    m_bufferSize += HeaderSize + header.length;
    std::memmove(m_textOrder + insertAt + 1, m_textOrder + insertAt,
                 std::size_t{m_count - insertAt} * sizeof(std::uint32_t));
    m_textOrder[insertAt] = offset;
    // Ids are handed out above every live one, so the id order only grows at its
    // end (looked at first: a bulk run appends many); a converted tree may still
    // give them in any order.
    bool found = false;
    const std::uint32_t idAt = m_count == 0 || IdAt(m_idOrder[m_count - 1]) < header.id
                                   ? m_count
                                   : IdPosition(header.id, found);
    std::memmove(m_idOrder + idAt + 1, m_idOrder + idAt, std::size_t{m_count - idAt} * sizeof(std::uint32_t));
    m_idOrder[idAt] = offset;
    ++m_count;
    AddAliasRef(header.aliasId);
    CountId(header.id);
    CountId(header.aliasId);
}

void objTxtFile::RemoveFromOrders(std::int64_t offset)
{
    QString scratch;
    const QString key = ViewAt(offset, scratch).toString();
    bool found = false;
    std::uint32_t at = LowerBound(key, found);
    // Texts that compare equal sit side by side; the record's own entry is the one.
    while (at < m_count && m_textOrder[at] != offset && CompareKeyWith(key, m_textOrder[at]) == 0)
        ++at;
    if (at >= m_count || m_textOrder[at] != offset)
        at = static_cast<std::uint32_t>(std::find(m_textOrder, m_textOrder + m_count, offset) - m_textOrder);
    const std::uint32_t idAt = IdPosition(IdAt(offset), found);
    if (at >= m_count || !found || m_idOrder[idAt] != offset) return;
    std::memmove(m_textOrder + at, m_textOrder + at + 1,
                 std::size_t{m_count - at - 1} * sizeof(std::uint32_t));
    std::memmove(m_idOrder + idAt, m_idOrder + idAt + 1,
                 std::size_t{m_count - idAt - 1} * sizeof(std::uint32_t));
    --m_count;
}

void objTxtFile::SortTextOrder()
{
    m_unordered = 0;
    if (m_count < 2) return;
    // One sort key per text, made once: comparing two keys is a memcmp, where a
    // comparison inside the sort would run the collation on both texts each
    // time. The keys order exactly as the collation does. Texts that compare
    // equal (possible only in a loaded file, or after a switch of the case rule)
    // keep their file order.
    // Many texts (a tree's notes, a GEDCOM import) get their keys made on a
    // few threads at once, each over a run of the text order with keys of its
    // own; the buffer is only read meanwhile (the caller holds the lock).
    const int flags = Flags();
    constexpr std::uint32_t kPerThread = 32768;
    const std::uint32_t threads = std::clamp<std::uint32_t>(
        std::min<std::uint32_t>(std::thread::hardware_concurrency(), 4), 1,
        std::max<std::uint32_t>(m_count / kPerThread, 1));
    const std::uint32_t perRun = (m_count + threads - 1) / threads;
    struct Run
    {
        std::vector<char> keys;
        std::vector<std::size_t> starts;
        std::exception_ptr failure;
    };
    std::vector<Run> runs(threads);
    const auto makeKeys = [&](std::uint32_t run) {
        Run& r = runs[run];
        try {
            const std::uint32_t from = run * perRun;
            const std::uint32_t to = std::min(m_count, from + perRun);
            if (from >= to) {
                r.starts.assign(1, 0);
                return;
            }
            // A key takes about as many bytes as its text has characters, fewer
            // than the text's bytes in the buffer: one block for the run.
            r.keys.reserve(std::max<std::size_t>(std::size_t{to - from} * 24,
                                                 std::size_t{m_bufferSize} / threads + 4096));
            AdviseLargePages(r.keys.data(), r.keys.capacity());
            r.starts.resize(std::size_t{to - from} + 1);
            QString scratch;
            for (std::uint32_t i = from; i < to; ++i) {
                r.starts[i - from] = r.keys.size();
                const QByteArray key = nsStringTool::CompareSortKey(ViewAt(m_textOrder[i], scratch), flags);
                r.keys.insert(r.keys.end(), key.cbegin(), key.cend());
            }
            r.starts[to - from] = r.keys.size();
        } catch (...) {
            r.failure = std::current_exception();
        }
    };
    {
        // A thread that cannot be started leaves its run, and the runs after
        // it, to this one.
        std::vector<std::thread> helpers;
        std::uint32_t started = 1;
        try {
            helpers.reserve(threads - 1);
            for (; started < threads; ++started)
                helpers.emplace_back(makeKeys, started);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        makeKeys(0);
        for (std::uint32_t run = started; run < threads; ++run)
            makeKeys(run);
        for (std::thread& helper : helpers)
            helper.join();
    }
    for (const Run& r : runs)
        if (r.failure) std::rethrow_exception(r.failure);
    const auto keyOf = [&](std::uint32_t i) {
        const Run& r = runs[i / perRun];
        const std::uint32_t k = i % perRun;
        return std::string_view(r.keys.data() + r.starts[k], r.starts[k + 1] - r.starts[k]);
    };
    std::vector<std::uint32_t> positions(m_count);
    std::iota(positions.begin(), positions.end(), 0u);
    std::sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = keyOf(a).compare(keyOf(b));
        return c != 0 ? c < 0 : m_textOrder[a] < m_textOrder[b];
    });
    std::vector<std::uint32_t> sorted(m_count);
    for (std::uint32_t i = 0; i < m_count; ++i)
        sorted[i] = m_textOrder[positions[i]];
    std::memcpy(m_textOrder, sorted.data(), std::size_t{m_count} * sizeof(std::uint32_t));
}

bool objTxtFile::AppendToFile(const char* data, std::int64_t count, const char* label)
{
    try {
        // A start of a record that ran past the end is no record now, so the scan
        // steps over it byte by byte; with its magic number made unreadable it
        // stays that way however far the file grows. Nothing else is cut or
        // changed: the bytes overwritten hold no zero and no magic number, so
        // every other start reads as it did.
        static const char kNoMagic[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
        while (!m_danglingStarts.empty()) {
            const std::uint32_t start = m_danglingStarts.back();
            m_stream.Seek(start);
            Put(kNoMagic, 4);
            std::memcpy(m_buffer + start, kNoMagic, 4);
            m_danglingStarts.pop_back();
        }
        m_stream.Seek(m_bufferSize);
        Put(data, count);
    } catch (const StwError& e) {
        DeveloperLogException(QString::fromLatin1(label), e);
        // Whatever part of the records reached the file is cut away again, so the
        // file keeps matching the store; when even that fails, the store takes no
        // further changes until it is loaded again.
        try {
            m_stream.CutTo(m_bufferSize);
        } catch (const StwError& cut) {
            DeveloperLogException(QString::fromLatin1(label), cut);
            m_refused = true;
        }
        ReportWriteFailure();
        return false;
    }
    return true;
}

void objTxtFile::ReportWriteFailure()
{
    const QString message = QStringLiteral("Kan recordinformatie niet schrijven naar ") + m_alias;
    Log(message);
    ShowError(message);
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
}

std::uint32_t objTxtFile::AppendRecord(const Header& header, const QByteArray& text, const char* label)
{
    ReserveForAppend(HeaderSize + header.length);
    if (!Open(StwOpenMode::Write)) return 0;
    ++m_writeCount;
    QByteArray record(static_cast<qsizetype>(HeaderSize + header.length), '\0');
    EncodeHeader(header, record.data());
    std::memcpy(record.data() + HeaderSize, text.constData(), header.length);
    return AppendToFile(record.constData(), record.size(), label) ? 1 : 0;
}

std::uint32_t objTxtFile::FindOrAppendText(QStringView text, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return 0;
    OrderWaiting();
    if (text.isEmpty()) return 0;
    bool found = false;
    const std::uint32_t insertAt = LowerBound(text, found);
    if (found) return IdAt(m_textOrder[insertAt]);
    if (!ChangesAllowed()) return 0;
    return AppendNewText(text, markDirty, insertAt, "objTxtFile::indexCreate");
}

std::uint32_t objTxtFile::AppendNewText(QStringView text, bool markDirty, std::uint32_t insertAt,
                                        const char* label)
{
    const std::uint32_t id = NextId();
    if (id == 0) {
        const QString message = m_alias + QStringLiteral(": alle tekstnummers zijn vergeven, tekst niet opgeslagen");
        DeveloperLogError(message);
        Log(message);
        ShowError(message);
        return 0;
    }
    const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
    if (length > kMaxBlock) return 0;

    const Header header{MagicAt(m_bufferSize), id, 0, static_cast<std::uint32_t>(length)};
    if (nsStirwen::TestMode.load()) TestLog(m_alias + QStringLiteral(": write ") + text.toString());
    // In memory mode a text that waits for its place reaches the image with the
    // other waiting ones (OrderWaiting): until then a run holds it once, and
    // its characters go straight into the buffer.
    if (!m_direct && label == kAppendUnordered) {
        ReserveForAppend(HeaderSize + header.length);
        ++m_writeCount;
        MarkChanged(markDirty);
        AddRecordToMemory(header, reinterpret_cast<const char*>(text.utf16()), insertAt);
        return id;
    }
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    std::memcpy(bytes.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);
    if (!AppendRecord(header, bytes, label)) return 0;
    MarkChanged(markDirty);
    AddRecordToMemory(header, bytes.constData(), insertAt);
    // The record is in the file and in the store; only the reopening failed.
    if (!Open(StwOpenMode::Read)) return 0;
    return id;
}

std::uint32_t objTxtFile::AppendUnorderedText(QStringView text, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || text.isEmpty() || !ChangesAllowed()) return 0;
    // At the end of the text order, behind the ordered texts, until OrderWaiting.
    // A record that reached memory waits, also when only the reopening failed.
    const std::uint32_t before = m_count;
    const std::uint32_t id = AppendNewText(text, markDirty, m_count, kAppendUnordered);
    m_unordered += m_count - before;
    return id;
}

void objTxtFile::OrderWaiting()
{
    if (m_unordered == 0) return;
    if (!m_direct) {
        // Memory mode: the waiting records, the last ones of the buffer from the
        // first waiting one on, reach the image in one write. When they cannot,
        // they are taken back out of the store, whose ids stay used, and the
        // store takes no further changes until it is loaded again: ids of them
        // may have been handed out.
        const std::uint32_t first = m_textOrder[m_count - m_unordered];
        const std::uint32_t end = m_bufferSize;
        bool written = false;
        if (Open(StwOpenMode::Write)) {
            m_bufferSize = first;
            written = AppendToFile(m_buffer + first, std::int64_t{end} - first, kAppendUnordered);
            m_bufferSize = end;
        }
        if (!written) {
            for (std::uint32_t i = m_count - m_unordered; i < m_count; ++i)
                DropAliasRef(AliasIdAt(m_textOrder[i]));
            m_count -= m_unordered;
            m_unordered = 0;
            m_bufferSize = first;
            m_refused = true;
            return;
        }
        static_cast<void>(Open(StwOpenMode::Read));
    }
    // One sort over the keys of all texts; every waiting text differs from
    // every other text under the store's comparison (the caller's table saw
    // to that), so the order is the one insertions one by one would make.
    SortTextOrder();
}

void objTxtFile::OrderTexts()
{
    std::lock_guard lock(m_mutex);
    OrderWaiting();
}

std::vector<std::uint32_t> objTxtFile::FindOrAppendTexts(const std::vector<QString>& texts, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> ids(texts.size(), 0);
    if (!StoreAccessAllowed()) return ids;
    OrderWaiting();

    // A text new to the store: where it goes in the text order as it stands, and
    // its sort key, which orders it among the other new texts of that place.
    struct Fresh
    {
        std::uint32_t insertAt;
        QByteArray key;
        std::uint32_t offset; // in the buffer, once placed
        std::uint32_t length;
        const QString* text;
    };
    std::vector<Fresh> fresh;
    // Texts equal under the store's comparison have equal keys, so a text met
    // twice in the batch is found again by its key.
    QHash<QByteArray, std::size_t> freshByKey;
    std::vector<std::size_t> freshOf(texts.size(), SIZE_MAX);
    const int flags = Flags();
    const bool accepts = ChangesAllowed();
    std::uint64_t bytes = 0;
    bool idsUsedUp = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        if (text.isEmpty()) continue;
        bool found = false;
        const std::uint32_t insertAt = m_count > 0 ? LowerBound(text, found) : 0;
        if (found) {
            ids[i] = IdAt(m_textOrder[insertAt]);
            continue;
        }
        if (!accepts) continue;
        QByteArray key = nsStringTool::CompareSortKey(text, flags);
        const auto known = freshByKey.constFind(key);
        if (known != freshByKey.cend()) {
            freshOf[i] = known.value();
            continue;
        }
        const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
        if (length > kMaxBlock) continue;
        const std::uint64_t highest = std::uint64_t{m_highestId} + fresh.size() + 1;
        if (highest > MaxId) {
            idsUsedUp = true;
            continue;
        }
        freshByKey.emplace(key, fresh.size());
        freshOf[i] = fresh.size();
        fresh.push_back({insertAt, std::move(key), 0, static_cast<std::uint32_t>(length), &text});
        bytes += HeaderSize + length;
    }
    if (idsUsedUp) {
        const QString message = m_alias + QStringLiteral(": alle tekstnummers zijn vergeven, tekst niet opgeslagen");
        DeveloperLogError(message);
        Log(message);
        ShowError(message);
    }
    if (fresh.empty()) return ids;
    if (bytes > kMaxBlock) {
        // More than one block can hold: nothing of the batch is stored.
        ThrowOutOfMemory();
    }
    ReserveForBulk(static_cast<std::uint32_t>(bytes), static_cast<std::uint32_t>(fresh.size()));
    if (!Open(StwOpenMode::Write)) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (freshOf[i] != SIZE_MAX) ids[i] = 0;
        return ids;
    }

    // The records go behind the loaded ones in the buffer, in the order the
    // texts came, with the ids one by one would have given them; the buffer
    // counts them only once the file holds them all.
    const bool testMode = nsStirwen::TestMode.load();
    std::uint32_t at = m_bufferSize;
    const std::uint32_t firstId = m_highestId + 1;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        Fresh& f = fresh[k];
        const Header header{MagicAt(at), firstId + static_cast<std::uint32_t>(k), 0, f.length};
        PutHeaderInBuffer(at, header);
        std::memcpy(m_buffer + at + HeaderSize, f.text->utf16(), std::size_t(f.length) - 2);
        m_buffer[at + HeaderSize + f.length - 2] = 0;
        m_buffer[at + HeaderSize + f.length - 1] = 0;
        f.offset = at;
        at += HeaderSize + f.length;
        if (testMode) TestLog(m_alias + QStringLiteral(": write ") + *f.text);
    }
    m_writeCount += static_cast<std::int32_t>(fresh.size());
    if (!AppendToFile(m_buffer + m_bufferSize, static_cast<std::int64_t>(bytes), "objTxtFile::indexCreate")) {
        // None of the new texts is stored.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (freshOf[i] != SIZE_MAX) ids[i] = 0;
        return ids;
    }
    MarkChanged(markDirty);

    // Both orders once. New ids are above every id held, so the id order grows
    // at its end. In the text order each new text goes where the search put it
    // among the loaded texts, and the new texts of one place go in key order:
    // the order one insertion after the other would have made.
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        m_idOrder[m_count + k] = fresh[k].offset;
        CountId(firstId + static_cast<std::uint32_t>(k));
    }
    std::vector<std::uint32_t> byPlace(fresh.size());
    std::iota(byPlace.begin(), byPlace.end(), 0u);
    std::sort(byPlace.begin(), byPlace.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (fresh[a].insertAt != fresh[b].insertAt) return fresh[a].insertAt < fresh[b].insertAt;
        return fresh[a].key < fresh[b].key;
    });
    MergeTextOrder(m_textOrder, m_count, byPlace, [&](std::uint32_t k) {
        return std::pair{fresh[k].insertAt, fresh[k].offset};
    });
    m_count += static_cast<std::uint32_t>(fresh.size());
    m_bufferSize = at;

    for (std::size_t i = 0; i < texts.size(); ++i)
        if (freshOf[i] != SIZE_MAX) ids[i] = firstId + static_cast<std::uint32_t>(freshOf[i]);
    // The records are in the file and in the store; a failed reopening was shown.
    static_cast<void>(Open(StwOpenMode::Read));
    return ids;
}

std::uint32_t objTxtFile::MagicAt(std::uint32_t offset) const
{
    if (offset > 0) return MagicNext;
    return m_caseSensitive ? MagicCaseSensitive : MagicIgnoreCase;
}

std::uint32_t objTxtFile::AppendWithId(QStringView text, std::uint32_t id, std::uint32_t aliasId)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || text.isEmpty() || id == 0 || id > MaxId || !ChangesAllowed()) return 0;
    OrderWaiting();
    // A second record with an id already held would make the two texts fight
    // over it when the store is loaded again.
    if (OffsetOfId(id) >= 0) return 0;
    bool found = false;
    const std::uint32_t insertAt = LowerBound(text, found);
    const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
    if (length > kMaxBlock) return 0;
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    std::memcpy(bytes.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);
    // The first record of the file records the case rule, as every append does.
    const Header header{MagicAt(m_bufferSize), id, aliasId, static_cast<std::uint32_t>(length)};
    if (!AppendRecord(header, bytes, "objTxtFile::AppendText")) return 0;
    AddRecordToMemory(header, bytes.constData(), insertAt);
    if (!Open(StwOpenMode::Read)) return 0;
    return id;
}

std::vector<std::uint32_t> objTxtFile::AppendWithIds(const std::vector<TextWithId>& texts)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> ids(texts.size(), 0);
    if (!StoreAccessAllowed() || !ChangesAllowed()) return ids;
    OrderWaiting();

    // The texts the single appends would store: not empty, an id of their own
    // that neither the store nor an earlier text of the batch holds.
    std::vector<std::size_t> taken;
    taken.reserve(texts.size());
    std::vector<std::uint32_t> batchIds;
    batchIds.reserve(texts.size());
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TextWithId& t = texts[i];
        if (t.text.isEmpty() || t.id == 0 || t.id > MaxId || OffsetOfId(t.id) >= 0) continue;
        const std::uint64_t length = (std::uint64_t(t.text.size()) + 1) * 2;
        if (length > kMaxBlock) continue;
        taken.push_back(i);
        batchIds.push_back(t.id);
        bytes += HeaderSize + length;
    }
    // An id met twice in the batch: the first text keeps it.
    {
        std::vector<std::uint32_t> sorted = batchIds;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            QHash<std::uint32_t, bool> seen;
            seen.reserve(static_cast<qsizetype>(taken.size()));
            std::vector<std::size_t> unique;
            unique.reserve(taken.size());
            bytes = 0;
            for (const std::size_t i : taken) {
                if (seen.contains(texts[i].id)) continue;
                seen.insert(texts[i].id, true);
                unique.push_back(i);
                bytes += HeaderSize + (std::uint64_t(texts[i].text.size()) + 1) * 2;
            }
            taken = std::move(unique);
        }
    }
    if (taken.empty()) return ids;
    if (bytes > kMaxBlock) ThrowOutOfMemory();
    ReserveForBulk(static_cast<std::uint32_t>(bytes), static_cast<std::uint32_t>(taken.size()));
    if (!Open(StwOpenMode::Write)) return ids;

    // The records go behind the loaded ones, in the order the texts came; the
    // buffer counts them only once the file holds them all.
    struct Fresh
    {
        std::uint32_t offset;
        std::uint32_t insertAt; // among the loaded texts, as a single append finds it
        QByteArray key;
    };
    std::vector<Fresh> fresh;
    fresh.reserve(taken.size());
    const int flags = Flags();
    std::uint32_t at = m_bufferSize;
    for (const std::size_t i : taken) {
        const TextWithId& t = texts[i];
        const auto length = static_cast<std::uint32_t>((t.text.size() + 1) * 2);
        const Header header{MagicAt(at), t.id, t.aliasId, length};
        PutHeaderInBuffer(at, header);
        std::memcpy(m_buffer + at + HeaderSize, t.text.utf16(), std::size_t(length) - 2);
        m_buffer[at + HeaderSize + length - 2] = 0;
        m_buffer[at + HeaderSize + length - 1] = 0;
        bool found = false;
        const std::uint32_t insertAt = m_count > 0 ? LowerBound(t.text, found) : 0;
        fresh.push_back({at, insertAt, nsStringTool::CompareSortKey(t.text, flags)});
        at += HeaderSize + length;
    }
    if (!AppendToFile(m_buffer + m_bufferSize, static_cast<std::int64_t>(bytes), "objTxtFile::AppendText"))
        return ids;

    // The text order once. A single append puts its text in front of the texts
    // that compare equal to it, loaded or appended before: so the new texts of
    // one place go by key, and equal keys the last appended first.
    std::vector<std::uint32_t> byPlace(fresh.size());
    std::iota(byPlace.begin(), byPlace.end(), 0u);
    std::sort(byPlace.begin(), byPlace.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (fresh[a].insertAt != fresh[b].insertAt) return fresh[a].insertAt < fresh[b].insertAt;
        if (fresh[a].key != fresh[b].key) return fresh[a].key < fresh[b].key;
        return fresh[a].offset > fresh[b].offset;
    });
    MergeTextOrder(m_textOrder, m_count, byPlace, [&](std::uint32_t k) {
        return std::pair{fresh[k].insertAt, fresh[k].offset};
    });

    // The id order once: the new ids sorted, merged with the held ones.
    std::vector<std::uint32_t> newById(fresh.size());
    for (std::size_t k = 0; k < fresh.size(); ++k)
        newById[k] = fresh[k].offset;
    std::sort(newById.begin(), newById.end(),
              [this](std::uint32_t a, std::uint32_t b) { return IdAt(a) < IdAt(b); });
    std::vector<std::uint32_t> merged;
    merged.reserve(std::size_t{m_count} + fresh.size());
    std::merge(m_idOrder, m_idOrder + m_count, newById.begin(), newById.end(), std::back_inserter(merged),
               [this](std::uint32_t a, std::uint32_t b) { return IdAt(a) < IdAt(b); });
    std::memcpy(m_idOrder, merged.data(), merged.size() * sizeof(std::uint32_t));
    m_count += static_cast<std::uint32_t>(fresh.size());
    m_bufferSize = at;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        const Header header = HeaderAt(fresh[k].offset);
        AddAliasRef(header.aliasId);
        CountId(header.id);
        CountId(header.aliasId);
        ids[taken[k]] = header.id;
    }
    // The records are in the file and in the store; a failed reopening was shown.
    static_cast<void>(Open(StwOpenMode::Read));
    return ids;
}

bool objTxtFile::WriteHeaderAt(std::int64_t offset, const Header& header, const char* label)
{
    char bytes[HeaderSize];
    EncodeHeader(header, bytes);
    return WriteInPlace(offset, bytes, HeaderSize, label);
}

bool objTxtFile::WriteInPlace(std::int64_t offset, const char* bytes, std::uint32_t count, const char* label)
{
    try {
        m_stream.Seek(offset);
        Put(bytes, count);
    } catch (const StwError& e) {
        DeveloperLogException(QString::fromLatin1(label), e);
        // Put the bytes back as the store holds them, so that file and store
        // agree; when even that fails, the store takes no further changes.
        try {
            m_stream.Seek(offset);
            Put(m_buffer + offset, count);
        } catch (const StwError& back) {
            DeveloperLogException(QString::fromLatin1(label), back);
            m_refused = true;
        }
        ReportWriteFailure();
        return false;
    }
    return true;
}

std::uint32_t objTxtFile::ReleaseId(std::uint32_t id, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || !ChangesAllowed()) return 0;
    OrderWaiting();
    const std::int64_t offset = OffsetOfId(id);
    if (offset < 0) return 0;
    // Nothing changes in the store before the file has taken the change: ids
    // stay in order and none is given out twice.
    if (!Open(StwOpenMode::Write)) return 0;
    TestLog(m_alias + QStringLiteral(": del text id") + QString::number(id));
    ++m_writeCount;
    const Header before = HeaderAt(offset);
    const Header header = ReleasedHeader(before);
    // The text stays; its former id moves into the alias field.
    if (!WriteHeaderAt(offset, header, "objTxtFile::DeleteTextId")) return id;
    MarkChanged(markDirty);
    RemoveFromOrders(offset);
    DropAliasRef(before.aliasId);
    PutHeaderInBuffer(offset, header);
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
    return 0;
}

objTxtFile::Header objTxtFile::ReleasedHeader(const Header& live)
{
    // The alias field of a released record keeps its former id: nothing reads
    // it as an alias, and loading counts it, so the id is never given out again.
    return {live.magic, 0, live.id, live.length};
}

std::vector<std::uint32_t> objTxtFile::ReleaseIds(std::vector<std::uint32_t> ids, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || !ChangesAllowed()) return {};
    OrderWaiting();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    struct Release
    {
        std::uint32_t offset;
        Header before;
    };
    std::vector<Release> releases;
    releases.reserve(ids.size());
    std::vector<std::uint32_t> released;
    for (const std::uint32_t id : ids) {
        const std::int64_t offset = OffsetOfId(id);
        if (offset < 0) continue;
        releases.push_back({static_cast<std::uint32_t>(offset), HeaderAt(offset)});
        released.push_back(id);
    }
    if (releases.empty()) return {};
    TestLog(m_alias + QStringLiteral(": del texts ") + QString::number(releases.size()));
    ++m_writeCount;

    bool written = true;
    if (m_direct) {
        // The file anew, with the released headers, published by one rename:
        // a crash leaves every id of the batch released or none.
        QByteArray bytes(m_buffer, static_cast<qsizetype>(m_bufferSize));
        for (const Release& r : releases)
            EncodeHeader(ReleasedHeader(r.before), bytes.data() + r.offset);
        try {
            if (m_stream.Faults().FailsOpen(StwOpenMode::Write) ||
                m_stream.Allowed(bytes.size()) < bytes.size())
                throw StwError(QStringLiteral("Schrijven mislukt naar ") + m_fileName);
            // The handle goes first: the file under the name is replaced.
            m_stream.Release();
            SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
            WriteFileAtomic(m_fileName, bytes);
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("objTxtFile::DeleteTexts"), e);
            written = false;
        }
        if (written) {
            SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        } else {
            SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_READONLY);
            ReportWriteFailure();
        }
    } else {
        // The image takes the headers one by one; a write that fails puts back
        // the ones before it (WriteHeaderAt puts back its own).
        if (!Open(StwOpenMode::Write)) return {};
        for (std::size_t i = 0; i < releases.size() && written; ++i) {
            if (WriteHeaderAt(releases[i].offset, ReleasedHeader(releases[i].before),
                              "objTxtFile::DeleteTexts"))
                continue;
            written = false;
            for (std::size_t j = 0; j < i; ++j) {
                try {
                    m_stream.Seek(releases[j].offset);
                    Put(m_buffer + releases[j].offset, HeaderSize);
                } catch (const StwError& back) {
                    DeveloperLogException(QStringLiteral("objTxtFile::DeleteTexts"), back);
                    m_refused = true;
                }
            }
        }
    }
    if (!written) return {};
    MarkChanged(markDirty);

    // Both orders in one pass each: the released offsets are dropped, the rest
    // keep their places.
    std::vector<std::uint32_t> gone;
    gone.reserve(releases.size());
    for (const Release& r : releases) {
        gone.push_back(r.offset);
        PutHeaderInBuffer(r.offset, ReleasedHeader(r.before));
        DropAliasRef(r.before.aliasId);
    }
    std::sort(gone.begin(), gone.end());
    const std::uint32_t before = m_count;
    const auto isGone = [&](std::uint32_t offset) {
        return std::binary_search(gone.begin(), gone.end(), offset);
    };
    m_count = static_cast<std::uint32_t>(std::remove_if(m_idOrder, m_idOrder + m_count, isGone) - m_idOrder);
    static_cast<void>(std::remove_if(m_textOrder, m_textOrder + before, isGone));
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
    return released;
}

bool objTxtFile::FindCasePair(QString& first, QString& second)
{
    std::lock_guard lock(m_mutex);
    if (m_count < 2) return false;
    // The order the store would have when it ignores case, from one sort key
    // per text (ties in file order, as SortTextOrder keeps them); the first
    // two neighbours with equal keys are the pair. Nothing is switched.
    struct Key
    {
        QByteArray key;
        std::uint32_t offset;
    };
    std::vector<Key> keys;
    keys.reserve(m_count);
    QString scratch;
    for (std::uint32_t i = 0; i < m_count; ++i)
        keys.push_back(
            {nsStringTool::CompareSortKey(ViewAt(m_textOrder[i], scratch), nsStringTool::CompareIgnoreCase),
             m_textOrder[i]});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        const int c = std::string_view(a.key.constData(), a.key.size())
                          .compare(std::string_view(b.key.constData(), b.key.size()));
        return c != 0 ? c < 0 : a.offset < b.offset;
    });
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].key != keys[i - 1].key) continue;
        first = WideTextAt(keys[i - 1].offset);
        second = WideTextAt(keys[i].offset);
        return true;
    }
    return false;
}

bool objTxtFile::SetAliasId(std::uint32_t id, std::uint32_t aliasId, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (id == aliasId) return true;
    const std::int64_t offset = OffsetOfId(id);
    if (offset < 0 || !ChangesAllowed()) return false;
    // A waiting record of memory mode is not in the image yet: it takes the
    // alias with it when it goes there.
    const bool waiting = !m_direct && m_unordered > 0 && offset >= m_textOrder[m_count - m_unordered];
    if (!waiting && !Open(StwOpenMode::Write)) return false;
    ++m_writeCount;
    Header header = HeaderAt(offset);
    const std::uint32_t before = header.aliasId;
    header.aliasId = aliasId;
    if (!waiting && !WriteHeaderAt(offset, header, "objTxtFile::SetAlias")) return false;
    PutHeaderInBuffer(offset, header);
    DropAliasRef(before);
    AddAliasRef(aliasId);
    CountId(aliasId);
    MarkChanged(markDirty);
    return Open(StwOpenMode::Read);
}

std::uint32_t objTxtFile::ChangeSpelling(QStringView text, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || text.isEmpty() || m_count == 0) return 0;
    OrderWaiting();
    bool found = false;
    const std::uint32_t position = LowerBound(text, found);
    if (!found) return 0;
    const std::int64_t offset = m_textOrder[position];
    Header header = HeaderAt(offset);
    const std::uint32_t id = header.id;
    if (!ChangesAllowed()) return 0;
    const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
    if (length > kMaxBlock) return 0;
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    std::memcpy(bytes.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);

    if (length == header.length) {
        if (!Open(StwOpenMode::Write)) return id;
        ++m_writeCount;
        TestLog(m_alias + QStringLiteral(": change ") + text.toString());
        if (!WriteInPlace(offset + HeaderSize, bytes.constData(), header.length, "objTxtFile::ChangeText"))
            return 0;
        MarkChanged(markDirty);
        std::memcpy(m_buffer + offset + HeaderSize, bytes.constData(), header.length);
        if (!Open(StwOpenMode::Read)) return 0;
        return id;
    }

    // A spelling of another length cannot take the old one's place: it is
    // appended under the same id and the old record is released after it, so a
    // crash in between leaves both (the later one holds at loading), never neither.
    TestLog(m_alias + QStringLiteral(": change ") + text.toString());
    const Header fresh{MagicNext, id, header.aliasId, static_cast<std::uint32_t>(length)};
    if (!AppendRecord(fresh, bytes, "objTxtFile::ChangeText")) return 0;
    const std::uint32_t newOffset = m_bufferSize;
    PutHeaderInBuffer(newOffset, fresh);
    std::memcpy(m_buffer + newOffset + HeaderSize, bytes.constData(), fresh.length);
    m_bufferSize += HeaderSize + fresh.length;
    m_textOrder[position] = newOffset;
    bool idFound = false;
    m_idOrder[IdPosition(id, idFound)] = newOffset;
    MarkChanged(markDirty);
    const Header released = ReleasedHeader(header);
    ++m_writeCount;
    // When the old record cannot be released the new one still holds the id at
    // the next load, being the later one.
    static_cast<void>(WriteHeaderAt(offset, released, "objTxtFile::ChangeText"));
    PutHeaderInBuffer(offset, released);
    if (!Open(StwOpenMode::Read)) return 0;
    return id;
}

void objTxtFile::SwitchCaseRule(bool caseSensitive)
{
    std::lock_guard lock(m_mutex);
    if (caseSensitive == m_caseSensitive) return;
    OrderWaiting();
    if (!ChangesAllowed()) return;
    // The rule lives in the first record; a store without one (empty, or a
    // damaged start) keeps it in memory until its first text is written, so no
    // partial record is ever left in the file.
    if (m_bufferSize < HeaderSize || !IsMagic(Le32At(m_buffer))) {
        m_caseSensitive = caseSensitive;
        if (m_count > 1) SortTextOrder();
        return;
    }
    if (!Open(StwOpenMode::Write)) return;
    char magic[4];
    qToLittleEndian(caseSensitive ? MagicCaseSensitive : MagicIgnoreCase, magic);
    if (!WriteInPlace(0, magic, 4, "objTxtFile::SetCaseSensitive")) return;
    MarkChanged(true);
    // Equal to loading the store again: the buffer is the file, only the order of
    // the texts follows the new rule. The reload is done in place so that a
    // memory image whose saving the store guard refuses is not lost with it.
    std::memcpy(m_buffer, magic, 4);
    m_caseSensitive = caseSensitive;
    SortTextOrder();
    m_writeCount = 0;
    // In memory mode the switch goes to the disk at once; when that is refused
    // the image keeps it until the next save.
    if (Open(StwOpenMode::Read) && !FlushStore())
        Log(m_alias + QStringLiteral(": hoofdlettergebruik nog niet opgeslagen"));
}
