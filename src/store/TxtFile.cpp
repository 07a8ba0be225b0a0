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
#include "store/TxtFileRecords.h"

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

using namespace StoreSupport;
using namespace TxtFileRecords;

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

// The text field of a record: its bytes and how many of them make the text (up
// to the first terminator; a loaded record always has one at its end).
struct TextBytes
{
    const char* bytes;
    std::uint32_t size;
};

} // namespace

namespace TekstVooraf {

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
    std::uint64_t hash = 0; // OpgeslagenVolgorde::HashInBlokken of the bytes
    Voorbereid voorbereid;
    bool genomen = false; // a load took the bytes (and then the rest)

    Beeld() = default;
    Beeld(const Beeld&) = delete;
    Beeld& operator=(const Beeld&) = delete;
    ~Beeld() { MemFree(buffer); }
};

} // namespace TekstVooraf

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
void BereidVoor(const char* buffer, std::uint32_t size, std::uint32_t charSize, TekstVooraf::Voorbereid& v)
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
thread_local TekstVooraf::Beeld* t_vooraf = nullptr;

class VoorafInHand
{
public:
    explicit VoorafInHand(TekstVooraf::Beeld* beeld) : m_vorig(t_vooraf) { t_vooraf = beeld; }
    ~VoorafInHand() { t_vooraf = m_vorig; }
    VoorafInHand(const VoorafInHand&) = delete;
    VoorafInHand& operator=(const VoorafInHand&) = delete;

private:
    TekstVooraf::Beeld* m_vorig;
};

std::mutex& VoorafSlot()
{
    static std::mutex slot;
    return slot;
}
std::map<const objTxtFile*, TekstVooraf::BeeldPtr>& VoorafAanbod()
{
    static std::map<const objTxtFile*, TekstVooraf::BeeldPtr> aanbod;
    return aanbod;
}

} // namespace

namespace TekstVooraf {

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
        beeld->hash = OpgeslagenVolgorde::HashInBlokken(beeld->buffer, grootte, 1);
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

} // namespace TekstVooraf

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

void objTxtFile::ZetTestFaults(TestFaults faults)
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
    const TekstVooraf::BeeldPtr vooraf = TekstVooraf::Neem(this);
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
    TekstVooraf::Beeld* const vooraf = t_vooraf;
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
    if (OpgeslagenVolgorde::IsAangemeld(this))
        OpgeslagenVolgorde::ZetGeladenLabel(
            this, OpgeslagenVolgorde::LabelMaker()
                      .Voeg(voorafGenomen ? vooraf->hash
                                          : OpgeslagenVolgorde::HashInBlokken(m_buffer, m_bufferSize))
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
    TekstVooraf::Voorbereid eigen;
    TekstVooraf::Voorbereid& v = t_vooraf && t_vooraf->genomen ? t_vooraf->voorbereid : eigen;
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
    std::optional<OpgeslagenVolgorde::TekstAanbod> aanbod = OpgeslagenVolgorde::NeemAanbod(this);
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
        OpgeslagenVolgorde::ZetUitslag(this, genomen, std::move(aanbod->Rij));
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

std::vector<std::uint32_t> objTxtFile::RanksInTextOrder(std::uint32_t idLimit, int flags,
                                                        const std::atomic<bool>* stop)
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
        if (stop && (i & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed)) return {};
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
