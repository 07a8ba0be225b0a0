// The line reader, the structure pass, the record pass and the walk over the
// line table that the record handlers use.

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "gedcom/Gedcom.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr std::uint32_t kCheckpointEvery = 256;
constexpr std::int64_t kPumpMilliseconds = 50;

inline bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

inline bool IsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

inline char16_t Upper(char16_t c)
{
    if (c < 0x80) return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    return QChar(c).toUpper().unicode();
}

std::uint64_t HashOf(QStringView text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h ? h : 1;
}

// The line ends (CR LF, a lone CR, a lone LF) between two places of the text.
template <class C>
std::int64_t LineEndsBetween(const C* text, std::int64_t length, std::int64_t from, std::int64_t to)
{
    std::int64_t count = 0;
    for (std::int64_t i = from; i < to; ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= length || text[i + 1] != u'\n'))) ++count;
    return count;
}

// The text kept in bytes: each UTF-16 unit as UTF-8 writes a character of the
// basic plane (a surrogate as three bytes of its own), so that every unit has
// bytes of its own and blanks, line ends, at signs and zero characters are
// single bytes that no other unit's bytes contain. The bytes of a unit.
inline int UnitBytes(char16_t c)
{
    return c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
}

// The step from one unit to the next: one in UTF-16, the unit's bytes in bytes.
inline std::int64_t Step(const char16_t*, std::int64_t)
{
    return 1;
}

inline std::int64_t Step(const unsigned char* t, std::int64_t p)
{
    return t[p] < 0x80 ? 1 : (t[p] < 0xE0 ? 2 : 3);
}

inline unsigned char* PutUnit(unsigned char* out, char16_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The units of the bytes [from, to) into buffer; a view of them.
QStringView Decode(const unsigned char* t, std::int64_t from, std::int64_t to, std::u16string& buffer)
{
    buffer.resize(std::size_t(to - from));
    char16_t* out = buffer.data();
    for (std::int64_t p = from; p < to;) {
        const unsigned b = t[p];
        if (b < 0x80) {
            *out++ = char16_t(b);
            ++p;
        } else if (b < 0xE0) {
            *out++ = char16_t(((b & 0x1F) << 6) | (t[p + 1] & 0x3F));
            p += 2;
        } else {
            *out++ = char16_t(((b & 0x0F) << 12) | ((t[p + 1] & 0x3F) << 6) | (t[p + 2] & 0x3F));
            p += 3;
        }
    }
    buffer.resize(std::size_t(out - buffer.data()));
    return QStringView(buffer.data(), qsizetype(buffer.size()));
}

// From p: the end of a word (no blank, no line end) of at most units units.
template <class C>
std::int64_t WordEnd(const C* t, std::int64_t n, std::int64_t p, std::int64_t units)
{
    for (std::int64_t count = 0; p < n && count < units && !IsBlank(t[p]) && !IsLineEnd(t[p]); ++count)
        p += Step(t, p);
    return std::min(p, n);
}

// Where the tag of a line starts its value (as the line reader found it).
template <class C>
std::int64_t ValueStartIn(const C* t, std::int64_t n, const GedcomLineEntry& entry)
{
    std::int64_t p = entry.tagOffset;
    const bool identifier = p < n && t[p] == u'@';
    while (p < n && !IsBlank(t[p]) && !IsLineEnd(t[p]))
        ++p;
    if (identifier) {
        while (p < n && IsBlank(t[p]))
            ++p;
        while (p < n && !IsBlank(t[p]) && !IsLineEnd(t[p]))
            ++p;
    }
    if (entry.tag == TagCONC || entry.tag == TagCONT) {
        if (p < n && IsBlank(t[p])) ++p; // the one delimiter: further blanks belong to the value
    } else {
        while (p < n && IsBlank(t[p]))
            ++p;
    }
    return p;
}

// The end of a line's value from its start.
template <class C>
std::int64_t ValueEndIn(const C* t, std::int64_t n, const GedcomLineEntry& entry, std::int64_t start)
{
    if (entry.flags & GedcomLineEntry::HasPointer) return WordEnd(t, n, start, 254);
    std::int64_t p = start;
    while (p < n && !IsLineEnd(t[p]) && t[p] != 0)
        ++p;
    return p;
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The tags that have a handler, and the records that have one.
constexpr TagType kHandledTags[] = {
    TagADOP,         TagASSO,         TagBAPM,      TagCHR,  TagCHRA,  TagBIRT,       TagBURI,
    TagCREM,         TagDEAT,         TagDIV,       TagEDUC, TagEMIG,  TagEVEN,       TagFAMC,
    TagHEAD,         TagIMMI,         TagMARB,      TagMARL, TagMARR,  TagNAME,       TagNATU,
    TagOBJE,         TagOCCU,         TagPROP,      TagRELI, TagRESI,  TagTITL,       Tag_STIRWEN_TBS,
    Tag_STIRWEN_VRM, Tag_STIRWEN_ONB, Tag_PRIVACY,  Tag_NEW, Tag_MENT, TagRecordIndi, TagRecordFam,
    TagRecordSubm,   TagRecordSubn,   TagRecordRepo};

struct RecordWord
{
    const char16_t* text;
    TagType kind;
};
constexpr RecordWord kRecordWords[] = {
    {u"INDI", TagRecordIndi}, {u"FAM", TagRecordFam},   {u"NOTE", TagRecordNote}, {u"SOUR", TagRecordSour},
    {u"OBJE", TagRecordObje}, {u"SUBM", TagRecordSubm}, {u"SUBN", TagRecordSubn}, {u"REPO", TagRecordRepo}};

const char* const kMessageWhat[] = {"onleesbare regels",
                                    "onbekende tags",
                                    "lege regels",
                                    "ongedefinieerde verwijzingen",
                                    "dubbele verwijzingen",
                                    "nultekens",
                                    "de verwerking van records"};

} // namespace

Gedcom::Gedcom()
{
    for (const TagType tag : kHandledTags)
        m_handled[Slot(tag)] = true;
    for (const TagType tag : {TagRecordSubm, TagRecordSubn, TagRecordRepo})
        m_handlers[Slot(tag)] = &Gedcom::DefaultHandler;
}

// ---------------------------------------------------------------- handlers

void Gedcom::ZetHandler(TagType tag, TagHandler handler)
{
    if (Slot(tag) < 0 || Slot(tag) >= kTagSlots) return;
    m_handlers[Slot(tag)] = std::move(handler);
}

void Gedcom::AssignHandler(TagType tag, TagHandler handler)
{
    if (Slot(tag) < 0 || Slot(tag) >= kTagSlots) return;
    if (!m_handled[Slot(tag)]) m_assigned[Slot(tag)] = true;
    m_handled[Slot(tag)] = true;
    m_handlers[Slot(tag)] = std::move(handler);
}

bool Gedcom::HasHandler(TagType tag) const
{
    return Slot(tag) >= 0 && Slot(tag) < kTagSlots && m_handled[Slot(tag)];
}

bool Gedcom::DefaultHandler(Gedcom& gedcom, void*, void*, int)
{
    gedcom.SkipChildren();
    return true;
}

bool Gedcom::CallHandler(void* a, void* b, int n)
{
    if (HasHandler(current.tag)) {
        const TagHandler& handler = m_handlers[Slot(current.tag)];
        if (handler) return handler(*this, a, b, n);
    }
    const std::uint32_t from = curIndex;
    SkipChildren();
    skippedLines += std::int64_t(nextIndex) - from;
    if (!InHead(from))
        for (std::uint32_t i = from; i < nextIndex; ++i)
            if (lines[i].tag != TagCONC && lines[i].tag != TagCONT) PassOver(i);
    return false;
}

void Gedcom::ClearDrafts()
{
    // What the record's handler kept it has stored; the rest were steps on the
    // way (a note appended to another) and stay out of the store.
    m_drafts.clear();
}

// ---------------------------------------------------------------- skip report

void Gedcom::SkipLine(std::uint32_t index, SkipReason reason, bool toNote)
{
    if (index >= lines.size() || InHead(index)) return;
    m_skipped.push_back(std::uint64_t(index) << 8 | std::uint64_t(reason) << 1 | (toNote ? 1u : 0u));
}

void Gedcom::PassOver(std::uint32_t index)
{
    if (index >= lines.size()) return;
    const GedcomLineEntry& e = lines[index];
    if (e.tag == TagTRLR) return;
    SkipReason reason = SkipReason::Unsupported;
    if (e.tag == TagUnknown) {
        reason = SkipReason::UnknownTag;
    } else if (e.flags & GedcomLineEntry::HasPointer) {
        if (!FindXref(ValueView(e))) reason = SkipReason::Dangling;
    }
    // The FAM record carries a FAMS line, unless it names no record.
    if (e.tag == TagFAMS && reason != SkipReason::Dangling) return;
    SkipLine(index, reason);
}

QString Gedcom::SkipReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::Unsupported:
        return QStringLiteral("niet ondersteund");
    case SkipReason::UnknownTag:
        return QStringLiteral("onbekende tag");
    case SkipReason::Dangling:
        return QStringLiteral("verwijzing naar ontbrekend record");
    case SkipReason::Ring:
        return QStringLiteral("kring van verwijzingen");
    case SkipReason::NotWholeNumber:
        return QStringLiteral("geen geheel getal");
    case SkipReason::NotReached:
        return QStringLiteral("record nergens gebruikt");
    case SkipReason::DateInexact:
        return QStringLiteral("datum niet exact gelezen");
    default:
        return {};
    }
}

QString Gedcom::TagPath(std::uint32_t index) const
{
    auto tagOf = [this](std::uint32_t i) {
        const GedcomLineEntry& e = lines[i];
        if (e.flags & GedcomLineEntry::IsRecord) {
            for (const RecordWord& r : kRecordWords)
                if (r.kind == e.tag) return QString::fromUtf16(r.text);
        }
        QString out = TagView(e).toString();
        if (out.startsWith(u'@')) {
            // A record of a kind the reader does not know: its word after the identifier.
            const auto word = [&](const auto* t, std::int64_t n) {
                std::int64_t p = TagEnd(e);
                while (p < n && IsBlank(t[p]))
                    ++p;
                return std::make_pair(p, WordEnd(t, n, p, 254));
            };
            if (m_bytes) {
                const auto [start, end] = word(m_bytes.get(), m_byteLength);
                if (end > start) out = Decode(m_bytes.get(), start, end, m_tagScratch).toString();
            } else {
                const auto [start, end] = word(text, length);
                if (end > start) out = QStringView(text + start, qsizetype(end - start)).toString();
            }
        }
        for (QChar& c : out)
            c = QChar(Upper(c.unicode()));
        return out;
    };
    QString path = tagOf(index);
    std::int32_t need = LevelAt(index) - 1;
    for (std::uint32_t i = index; i-- > 0 && need >= 0;) {
        if (LevelAt(i) > need) continue;
        path.prepend(tagOf(i) + u'.');
        need = LevelAt(i) - 1;
    }
    return path;
}

void Gedcom::FinishSkipReport(bool recordPassWhole)
{
    skipCounts.fill(0);
    skipReportWritten = false;
    if (recordPassWhole) {
        // Records nothing reached, with their lines.
        for (std::uint32_t i = 0; i < lines.size(); ++i) {
            if (lines[i].level != 0 || m_reached[i] || lines[i].tag == TagTRLR || InHead(i)) continue;
            SkipLine(i, SkipReason::NotReached);
            while (i + 1 < lines.size() && lines[i + 1].level != 0) {
                ++i;
                if (lines[i].tag != TagCONC && lines[i].tag != TagCONT) SkipLine(i, SkipReason::NotReached);
            }
        }
    }
    std::sort(m_skipped.begin(), m_skipped.end());
    // One entry per line: none when another reading of its record used it; the
    // first reason; into a note when any entry put it there.
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_skipped.size();) {
        const std::uint64_t index = m_skipped[i] >> 8;
        std::size_t j = i;
        bool used = false, toNote = false;
        for (; j < m_skipped.size() && (m_skipped[j] >> 8) == index; ++j) {
            used |= SkipReason((m_skipped[j] >> 1) & 0x7F) == SkipReason::Used;
            toNote |= m_skipped[j] & 1;
        }
        if (!used) {
            m_skipped[out++] = (m_skipped[i] & ~std::uint64_t(1)) | (toNote ? 1u : 0u);
            ++skipCounts[(m_skipped[i] >> 1) & 0x7F];
        }
        i = j;
    }
    m_skipped.resize(out);
    if (!skipReportPath.isEmpty()) skipReportWritten = WriteSkipReport(m_skipped);
}

bool Gedcom::WriteSkipReport(std::vector<std::uint64_t>& entries)
{
    try {
        StwAtomicFile file(skipReportPath);
        QByteArray block;
        constexpr qsizetype kBlock = 1 << 20;
        block.reserve(kBlock + 4096);
        block.append("Regel\tTag\tReden\tGegevens\n");
        // File lines counted on from the entry before, within a block of the table.
        std::uint32_t lastIndex = 0;
        std::int64_t lastLine = -1;
        // Unreadable lines have no entry: listed by their file line among the others.
        std::size_t unreadable = 0;
        const auto unreadableBefore = [&](std::int64_t line) {
            for (; unreadable < m_unreadable.size() && m_unreadable[unreadable] < line; ++unreadable) {
                block.append(QByteArray::number(m_unreadable[unreadable]));
                block.append("\t\tonleesbare regel\t\n");
            }
        };
        for (const std::uint64_t entry : entries) {
            const std::uint32_t index = std::uint32_t(entry >> 8);
            std::int64_t line;
            if (lastLine >= 0 && index / kCheckpointEvery == lastIndex / kCheckpointEvery &&
                !m_fileLines.empty()) {
                line = lastLine + LineEnds(lines[lastIndex].tagOffset, lines[index].tagOffset);
            } else {
                line = FileLineNumber(index);
            }
            lastIndex = index;
            lastLine = line;
            unreadableBefore(line);
            block.append(QByteArray::number(line));
            block.append('\t');
            block.append(TagPath(index).toUtf8());
            block.append('\t');
            block.append(SkipReasonText(SkipReason((entry >> 1) & 0x7F)).toUtf8());
            block.append('\t');
            if (entry & 1) block.append("in notitie");
            block.append('\n');
            if (block.size() >= kBlock) {
                file.Stream().Write(block);
                block.clear();
            }
        }
        unreadableBefore(std::numeric_limits<std::int64_t>::max());
        if (!block.isEmpty()) file.Stream().Write(block);
        file.Commit();
        return true;
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const StwError*>(&error);
        Log(QStringLiteral("Kan overzicht van overgeslagen regels niet schrijven: ") + skipReportPath +
                (own ? QStringLiteral(" (") + own->Message() + u')' : QString()),
            1);
        return false;
    }
}

// ---------------------------------------------------------------- messages

void Gedcom::Report(GedcomMessage kind, const QString& text)
{
    if (++m_messages[int(kind)] <= kMessagesShown) Log(text, 1);
}

std::int64_t Gedcom::FileLineNumber(std::uint32_t index) const
{
    if (index >= lines.size() || m_fileLines.empty()) return std::int64_t(index) + 1;
    const std::uint32_t block = index / kCheckpointEvery;
    if (block >= m_fileLines.size()) return std::int64_t(index) + 1;
    return m_fileLines[block] +
           LineEnds(lines[std::size_t(block) * kCheckpointEvery].tagOffset, lines[index].tagOffset);
}

std::int64_t Gedcom::LineEnds(std::int64_t from, std::int64_t to) const
{
    return m_bytes ? LineEndsBetween(m_bytes.get(), m_byteLength, from, to)
                   : LineEndsBetween(text, length, from, to);
}

// ---------------------------------------------------------------- identifiers

namespace {

constexpr std::uint64_t SlotOf(std::uint64_t hash, std::uint32_t xrefIndex)
{
    return (hash & 0xFFFFFFFF00000000ull) | (std::uint64_t(xrefIndex) + 1);
}

} // namespace

Xreference* Gedcom::Lookup(std::uint64_t hash, QStringView id)
{
    if (m_slots.empty()) return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t high = hash & 0xFFFFFFFF00000000ull;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = m_slots[at];
        if (!slot) return nullptr;
        if ((slot & 0xFFFFFFFF00000000ull) != high) continue;
        Xreference& x = xrefs[std::uint32_t(slot) - 1];
        if (x.hash != hash || x.idLength != id.size()) continue;
        if (!m_bytes) {
            if (QStringView(text + x.idOffset, qsizetype(x.idLength)) == id) return &x;
            continue;
        }
        // The identifier's units from its bytes, one by one.
        const unsigned char* t = m_bytes.get();
        std::int64_t p = x.idOffset;
        qsizetype i = 0;
        for (; i < id.size() && p < m_byteLength; ++i) {
            const std::int64_t step = Step(t, p);
            char16_t c = t[p];
            if (step == 2)
                c = char16_t(((t[p] & 0x1F) << 6) | (t[p + 1] & 0x3F));
            else if (step == 3)
                c = char16_t(((t[p] & 0x0F) << 12) | ((t[p + 1] & 0x3F) << 6) | (t[p + 2] & 0x3F));
            if (c != id[i].unicode()) break;
            p += step;
        }
        if (i == id.size()) return &x;
    }
}

void Gedcom::Insert(std::uint32_t xrefIndex)
{
    if ((xrefs.size() + 1) * 2 > m_slots.size()) {
        std::vector<std::uint64_t> grown(std::max<std::size_t>(1024, m_slots.size() * 2), 0);
        AdviseLargePages(grown.data(), grown.size() * sizeof(std::uint64_t));
        const std::size_t mask = grown.size() - 1;
        for (const std::uint64_t slot : m_slots) {
            if (!slot) continue;
            std::size_t at = xrefs[std::uint32_t(slot) - 1].hash & mask;
            while (grown[at])
                at = (at + 1) & mask;
            grown[at] = slot;
        }
        m_slots.swap(grown);
    }
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t hash = xrefs[xrefIndex].hash;
    std::size_t at = hash & mask;
    while (m_slots[at])
        at = (at + 1) & mask;
    m_slots[at] = SlotOf(hash, xrefIndex);
}

Xreference* Gedcom::FindXref(QStringView id)
{
    if (id.size() > 254) id = id.first(254);
    char16_t upper[254];
    for (qsizetype i = 0; i < id.size(); ++i)
        upper[i] = Upper(id[i].unicode());
    const QStringView view(upper, id.size());
    return Lookup(HashOf(view), view);
}

Xreference* Gedcom::RecordXref(std::uint32_t index)
{
    const auto at = std::lower_bound(xrefs.begin(), xrefs.end(), index,
                                     [](const Xreference& x, std::uint32_t i) { return x.line < i; });
    return at != xrefs.end() && at->line == index ? &*at : nullptr;
}

void Gedcom::AddRecord(TagType kind, QStringView id, std::uint32_t index, std::int64_t fileLine)
{
    Xreference x;
    x.hash = HashOf(id);
    x.line = index;
    x.kind = std::int8_t(kind);
    if (kind == TagRecordIndi) {
        indiLines.push_back(index);
        ++personCount;
        x.number = nextPersonNumber++;
    } else if (kind == TagRecordFam) {
        SettleLinkCounts(); // the family before this one
        famLines.push_back(index);
        ++familyCount;
        x.number = newRelationCode ? newRelationCode() : std::int32_t(familyCount);
    }
    x.idOffset = std::uint32_t(id.utf16() - reinterpret_cast<const char16_t*>(text));
    x.idLength = std::uint8_t(id.size());
    xrefs.push_back(x);
    // The new entry is not in the table yet: a hit is an earlier record.
    const Xreference* first = Lookup(x.hash, id);
    if (first) {
        Report(GedcomMessage::Duplicate, QStringLiteral("Verwijzing ") + id.toString() +
                                             QStringLiteral(" op regel ") + QString::number(fileLine) +
                                             QStringLiteral(" is al gebruikt op regel ") +
                                             QString::number(FileLineNumber(first->line)) +
                                             QStringLiteral("; dit record wordt apart ingelezen"));
        return;
    }
    Insert(std::uint32_t(xrefs.size() - 1));
}

void Gedcom::CheckPointers()
{
    // In batches: the hashes of a batch are taken and their table slots fetched
    // ahead, then the batch is looked up in line order. The views of a batch
    // point into the UTF-16 text: this runs before KeepTextAsBytes.
    constexpr int kBatch = 16;
    struct Pointer
    {
        std::uint32_t line;
        QStringView id;
        std::uint64_t hash;
    };
    std::array<Pointer, kBatch> batch;
    const std::size_t mask = m_slots.empty() ? 0 : m_slots.size() - 1;
    std::uint32_t i = 0;
    const std::uint32_t count = std::uint32_t(lines.size());
    while (i < count) {
        int size = 0;
        for (; i < count && size < kBatch; ++i) {
            const GedcomLineEntry& e = lines[i];
            if (!(e.flags & GedcomLineEntry::HasPointer)) continue;
            const QStringView id = ValueView(e);
            const std::uint64_t hash = HashOf(id);
            if (!m_slots.empty()) __builtin_prefetch(&m_slots[hash & mask]);
            batch[size++] = Pointer{i, id, hash};
        }
        if (!m_slots.empty()) {
            std::array<const Xreference*, kBatch> found{};
            for (int k = 0; k < size; ++k) {
                const std::uint64_t slot = m_slots[batch[k].hash & mask];
                if ((slot & 0xFFFFFFFF00000000ull) == (batch[k].hash & 0xFFFFFFFF00000000ull) && slot) {
                    found[k] = &xrefs[std::uint32_t(slot) - 1];
                    __builtin_prefetch(found[k]);
                }
            }
            for (int k = 0; k < size; ++k)
                if (found[k]) __builtin_prefetch(text + found[k]->idOffset);
        }
        for (int k = 0; k < size; ++k) {
            const Pointer& p = batch[k];
            if (Lookup(p.hash, p.id)) continue;
            if (!m_reportedUndefined.insert(p.hash).second) continue;
            ++undefinedCount;
            Report(GedcomMessage::Undefined, QStringLiteral("Verwijzing ") + p.id.toString() +
                                                 QStringLiteral(" op regel ") +
                                                 QString::number(FileLineNumber(p.line)) +
                                                 QStringLiteral(" naar een record dat niet bestaat"));
        }
    }
}

// ---------------------------------------------------------------- the line table

std::int64_t Gedcom::TagEnd(const GedcomLineEntry& entry) const
{
    return m_bytes ? WordEnd(m_bytes.get(), m_byteLength, entry.tagOffset, 254)
                   : WordEnd(text, length, entry.tagOffset, 254);
}

QStringView Gedcom::TagViewInto(const GedcomLineEntry& entry, std::u16string& buffer) const
{
    const std::int64_t end = TagEnd(entry);
    if (m_bytes) return Decode(m_bytes.get(), entry.tagOffset, end, buffer);
    return QStringView(text + entry.tagOffset, qsizetype(end - entry.tagOffset));
}

std::int64_t Gedcom::ValueStart(const GedcomLineEntry& entry) const
{
    return m_bytes ? ValueStartIn(m_bytes.get(), m_byteLength, entry) : ValueStartIn(text, length, entry);
}

void Gedcom::KeepTextAsBytes()
{
    if (m_bytes || !text || length <= 0) return;
    const char16_t* const t = text;
    const std::int64_t n = length;
    std::int64_t bytes = 0;
    for (std::int64_t i = 0; i < n; ++i)
        bytes += UnitBytes(t[i]);
    // The tables hold 32-bit offsets: a text whose bytes pass them stays as it is.
    if (bytes >= std::int64_t(UINT32_MAX)) return;
    std::unique_ptr<unsigned char[]> kept(new unsigned char[std::size_t(bytes) + 1]);
    AdviseLargePages(kept.get(), std::size_t(bytes) + 1);
    // The offsets of the lines and of the identifiers grow along the text:
    // each moves to the bytes of its unit as the units are written.
    std::size_t line = 0, record = 0;
    unsigned char* out = kept.get();
    for (std::int64_t i = 0; i < n; ++i) {
        const auto at = std::uint32_t(out - kept.get());
        for (; line < lines.size() && lines[line].tagOffset <= i; ++line)
            lines[line].tagOffset = at;
        for (; record < xrefs.size() && xrefs[record].idOffset <= i; ++record)
            xrefs[record].idOffset = at;
        out = PutUnit(out, t[i]);
    }
    for (; line < lines.size(); ++line)
        lines[line].tagOffset = std::uint32_t(bytes);
    for (; record < xrefs.size(); ++record)
        xrefs[record].idOffset = std::uint32_t(bytes);
    *out = 0;
    m_bytes = std::move(kept);
    m_byteLength = bytes;
    if (releaseText) {
        releaseText();
        text = nullptr;
    }
}

QStringView Gedcom::ValueViewInto(const GedcomLineEntry& entry, std::u16string& buffer) const
{
    const std::int64_t start = ValueStart(entry);
    if (m_bytes) {
        const std::int64_t end = (entry.flags & GedcomLineEntry::HasValue)
                                     ? ValueEndIn(m_bytes.get(), m_byteLength, entry, start)
                                     : start;
        return Decode(m_bytes.get(), start, end, buffer);
    }
    const std::int64_t end =
        (entry.flags & GedcomLineEntry::HasValue) ? ValueEndIn(text, length, entry, start) : start;
    return QStringView(text + start, qsizetype(end - start));
}

std::int32_t Gedcom::DeepLevel(std::uint32_t index) const
{
    const auto at = std::lower_bound(
        m_deepLevels.begin(), m_deepLevels.end(), index,
        [](const std::pair<std::uint32_t, std::int32_t>& deep, std::uint32_t i) { return deep.first < i; });
    return at != m_deepLevels.end() && at->first == index ? at->second : GedcomLineEntry::kDeepLevel;
}

// Reads one line at pos into the table (or passes an empty or blank line over);
// false at the end of the text. fileLine is the file's line number at pos and
// moves with it.
bool Gedcom::ReadLine(std::int64_t& fileLine)
{
    char16_t* const t = text;
    const std::int64_t n = length;
    std::int64_t p = pos;
    auto skipLineEnds = [&] {
        while (p < n && (IsLineEnd(t[p]) || t[p] == 0)) {
            if (t[p] == u'\n' || (t[p] == u'\r' && (p + 1 >= n || t[p + 1] != u'\n'))) ++fileLine;
            ++p;
        }
    };
    auto toLineEnd = [&] {
        while (p < n && !IsLineEnd(t[p]))
            ++p;
    };
    auto skipBlanks = [&] {
        while (p < n && IsBlank(t[p]))
            ++p;
    };
    auto fail = [&] {
        ++unreadableLines;
        m_unreadable.push_back(fileLine);
        Report(GedcomMessage::Structure,
               QStringLiteral("GEDCOM-structuur onjuist op regel ") + QString::number(fileLine));
        toLineEnd();
        skipLineEnds();
        pos = p;
        return true;
    };

    skipBlanks();
    if (p < n && (IsLineEnd(t[p]) || t[p] == 0)) { // an empty line, or blanks only
        skipLineEnds();
        pos = p;
        return true;
    }
    if (p >= n) {
        pos = p;
        return false;
    }

    // The level: up to 255 digits that fit a 32-bit number.
    std::int64_t level = 0;
    int digits = 0;
    bool fits = true;
    while (p < n && digits < 255 && t[p] >= u'0' && t[p] <= u'9') {
        level = level * 10 + (t[p] - u'0');
        if (level > 2147483647) {
            fits = false;
            level = 0;
        }
        ++digits;
        ++p;
    }
    if (!digits || !fits) return fail();

    GedcomLineEntry entry;
    const std::uint32_t index = std::uint32_t(lines.size());
    if (level >= GedcomLineEntry::kDeepLevel) {
        entry.level = GedcomLineEntry::kDeepLevel;
        m_deepLevels.emplace_back(index, std::int32_t(level));
    } else {
        entry.level = std::uint8_t(level);
    }

    // The tag, upper case in place; past 254 characters the rest of it is passed over.
    skipBlanks();
    const std::int64_t tagStart = p;
    while (p < n && !IsBlank(t[p]) && !IsLineEnd(t[p])) {
        if (p - tagStart < 254) t[p] = Upper(t[p]);
        ++p;
    }
    entry.tagOffset = std::uint32_t(tagStart);
    const QStringView tagText(t + tagStart, qsizetype(std::min<std::int64_t>(p - tagStart, 254)));
    TagType tag = tagText.isEmpty() ? TagUnknown : LookupTag(tagText);
    bool unknown = tag == TagUnknown;
    if (unknown && !tagText.isEmpty() && tagText[0] == u'@') {
        // A record with an identifier: the record tag follows.
        skipBlanks();
        char16_t word[8];
        int size = 0;
        const std::int64_t wordStart = p;
        while (p < n && !IsBlank(t[p]) && !IsLineEnd(t[p])) {
            if (size < 8) word[size] = Upper(t[p]);
            ++size;
            ++p;
        }
        const std::u16string_view recordTag(word, std::size_t(std::min(size, 8)));
        TagType kind = TagUnknown;
        if (size <= 4)
            for (const RecordWord& r : kRecordWords)
                if (recordTag == r.text) kind = r.kind;
        if (kind != TagUnknown) {
            tag = kind;
            unknown = false;
            entry.flags |= GedcomLineEntry::IsRecord;
        } else if (size > 0) {
            QString whole(qsizetype(std::min<std::int64_t>(p - wordStart, 254)), Qt::Uninitialized);
            for (qsizetype i = 0; i < whole.size(); ++i)
                whole[i] = QChar(Upper(t[wordStart + i]));
            if (LookupTag(whole) != TagUnknown) return fail();
        }
    }
    if (unknown) {
        if (tagText.isEmpty()) {
            Report(GedcomMessage::EmptyTag,
                   QStringLiteral("Regel ") + QString::number(fileLine) + QStringLiteral(" is leeg"));
        } else if (m_reportedTags
                       .insert(std::u16string(reinterpret_cast<const char16_t*>(tagText.utf16()),
                                              std::size_t(tagText.size())))
                       .second) {
            Report(GedcomMessage::UnknownTag, QStringLiteral("Onbekende tag ") + tagText.toString() +
                                                  QStringLiteral(" op regel ") + QString::number(fileLine));
        }
    }
    entry.tag = std::int16_t(tag);

    // The value. CONC and CONT lose only the one delimiter after the tag; their
    // value is always text.
    const bool continuation = tag == TagCONC || tag == TagCONT;
    if (continuation) {
        if (p < n && IsBlank(t[p])) ++p;
    } else {
        skipBlanks();
    }
    if (p < n && !IsLineEnd(t[p])) {
        entry.flags |= GedcomLineEntry::HasValue;
        const char16_t next = p + 1 < n ? t[p + 1] : u'\0';
        if (!continuation && t[p] == u'@' && next != u'@' && next != u'#' && !IsBlank(next) &&
            !IsLineEnd(next) && p + 1 < n) {
            // A pointer: what follows it on the line is dropped.
            entry.flags |= GedcomLineEntry::HasPointer;
            const std::int64_t start = p;
            while (p < n && !IsBlank(t[p]) && !IsLineEnd(t[p])) {
                if (p - start < 254) t[p] = Upper(t[p]);
                ++p;
            }
            toLineEnd();
        } else {
            // Text: "@@" becomes "@" and zero characters are taken out, in place.
            std::int64_t out = p;
            bool zeros = false;
            while (p < n && !IsLineEnd(t[p])) {
                const char16_t c = t[p++];
                if (c == 0) {
                    zeros = true;
                    continue;
                }
                t[out++] = c;
                if (c == u'@' && p < n && t[p] == u'@') ++p;
            }
            // A value made shorter ends at a zero character (none is left inside it).
            if (out < p) t[out] = 0;
            if (zeros)
                Report(GedcomMessage::ZeroCharacter,
                       QStringLiteral("Nultekens weggelaten op regel ") + QString::number(fileLine));
        }
    }
    lines.push_back(entry);
    if (index % kCheckpointEvery == 0) m_fileLines.push_back(std::uint32_t(fileLine));
    if (entry.flags & GedcomLineEntry::IsRecord)
        AddRecord(tag, tagText, index, fileLine);
    else if (tag != TagUnknown)
        TagAction(tag, index);
    skipLineEnds();
    pos = p;
    return true;
}

void Gedcom::TagAction(TagType tag, std::uint32_t index)
{
    switch (tag) {
    case TagCHIL:
        ++chilCount;
        break;
    case TagHUSB:
        ++husbCount;
        break;
    case TagWIFE:
        ++wifeCount;
        break;
    case TagNOTE:
        ++noteCount;
        break;
    case TagOBJE:
        ++mediaCount;
        break;
    case TagSOUR:
        ++sourceCount;
        break;
    case TagHEAD:
        headIndex = index;
        haveHead = true;
        break;
    case TagTRLR:
        sawTrailer = true;
        break;
    default:
        break;
    }
}

void Gedcom::SettleLinkCounts()
{
    if (husbCount && chilCount) linkCount += 2 * chilCount;
    if (wifeCount && chilCount) linkCount += 2 * chilCount;
    if (husbCount && wifeCount) linkCount += 2;
    husbCount = wifeCount = chilCount = 0;
}

void Gedcom::Pump()
{
    if (!onPump) return;
    const std::int64_t now = NowMs();
    if (now - m_lastPump < kPumpMilliseconds) return;
    m_lastPump = now;
    onPump();
}

// ---------------------------------------------------------------- the passes

void Gedcom::CheckStructure()
{
    Log(QStringLiteral("GEDCOM-bestand controleren"), 0);
    if (onStatus) onStatus(Vertaal(QStringLiteral("GEDCOM-bestand controleren")));
    if (onProgress) onProgress(length + 1, pos);
    if (length > kMaxLength)
        throw StwError(QStringLiteral("GEDCOM-bestand is te groot: meer dan 2147483647 tekens."));

    // Room for every line at once: a line ends at each CR or LF. Lines that
    // start with "0 " are about the records: their entries and the table of
    // identifiers get their room at once too, so neither is copied or hashed
    // again while it grows.
    std::int64_t breaks = 1;
    std::int64_t records = length > 1 && text[0] == u'0' && IsBlank(text[1]) ? 1 : 0;
    for (std::int64_t i = 0; i < length; ++i) {
        if (!IsLineEnd(text[i])) continue;
        ++breaks;
        records += i + 2 < length && text[i + 1] == u'0' && IsBlank(text[i + 2]);
    }
    lines.reserve(std::size_t(std::min<std::int64_t>(breaks, length + 1)));
    AdviseLargePages(lines.data(), lines.capacity() * sizeof(GedcomLineEntry));
    xrefs.reserve(std::size_t(records));
    if (records > 0 && m_slots.empty()) {
        std::size_t slots = 1024;
        while (slots < std::size_t(records + 1) * 2)
            slots *= 2;
        m_slots.assign(slots, 0);
        AdviseLargePages(m_slots.data(), m_slots.size() * sizeof(std::uint64_t));
    }

    std::int64_t fileLine = 1;
    std::int64_t lastProgress = 0;
    std::uint32_t sinceCheck = 0;
    m_lastPump = NowMs();
    while (!sawTrailer && state != 2) {
        if (++sinceCheck == 256) {
            sinceCheck = 0;
            Pump();
            if (state == 2) break;
        }
        if (!ReadLine(fileLine)) break;
        if (onProgress && (pos >> 16) != lastProgress) {
            lastProgress = pos >> 16;
            onProgress(length + 1, pos);
        }
    }
    if (state == 2) return;
    SettleLinkCounts();
    CheckPointers();
    KeepTextAsBytes();

    if (linkCount != 0 && reserveRelations && !reserveRelations(linkCount)) {
        DeveloperLogError(QStringLiteral("Onvoldoende geheugen"));
        Log(QStringLiteral("Onvoldoende geheugen"), 1);
        throw StwError(QStringLiteral("Onvoldoende geheugen"));
    }
    Log(QStringLiteral("GEDCOM-bestand controleren gereed"), 0);
    Log(QStringLiteral("Personen: ") + QString::number(personCount), 0);
    Log(QStringLiteral("Families: ") + QString::number(familyCount), 0);
    Log(QStringLiteral("Notities: ") + QString::number(noteCount), 0);
    Log(QStringLiteral("Bronnen: ") + QString::number(sourceCount), 0);
    Log(QStringLiteral("Materiaal: ") + QString::number(mediaCount), 0);
    Log(QStringLiteral("Koppelingen: ") + QString::number(linkCount / 2), 0);
}

void Gedcom::ProcessRecords()
{
    Log(QStringLiteral("GEDCOM-bestand verwerken"), 0);
    if (onStatus) onStatus(Vertaal(QStringLiteral("GEDCOM-bestand verwerken")));
    const std::int64_t total = personCount + familyCount;
    std::int64_t done = 0;
    if (lines.empty()) {
        Log(QStringLiteral("Kan GEDCOM-bestand niet verwerken"), 1);
        return;
    }
    m_reached.assign(lines.size(), false);
    m_headEnd = headIndex;
    if (haveHead) {
        m_headEnd = headIndex + 1;
        while (m_headEnd < lines.size() && lines[m_headEnd].level != 0)
            ++m_headEnd;
    }
    m_recordPass = true;
    nextIndex = headIndex;
    if (haveHead && lines[headIndex].tag == TagHEAD && NextLine()) {
        CallHandler(nullptr, nullptr, 0);
        ClearDrafts();
    } else {
        Log(QStringLiteral("GEDCOM-bestand heeft geen HEADER record"), 1);
    }

    m_lastPump = NowMs();
    auto records = [&](const std::vector<std::uint32_t>& which) {
        for (const std::uint32_t index : which) {
            Pump();
            if (state == 2) return;
            nextIndex = index;
            if (!NextLine()) return;
            CallHandler(nullptr, nullptr, 0);
            ClearDrafts();
            if (onProgress) onProgress(total, ++done);
        }
    };
    records(famLines);
    if (state == 2) return;
    if (familiesDone) familiesDone();
    records(indiLines);
    m_recordPass = false;
    if (state != 2) {
        m_recordPassWhole = true;
        Log(QStringLiteral("GEDCOM-bestand verwerken gereed"), 0);
    }
}

bool Gedcom::NextLine()
{
    if (nextIndex >= lines.size()) return false;
    curIndex = nextIndex;
    const GedcomLineEntry& e = lines[curIndex];
    if (e.level == 0 && m_recordPass) m_reached[curIndex] = true;
    if (current.valueOwned) {
        current.joined = QString();
        current.valueOwned = false;
    }
    current.level = e.level != GedcomLineEntry::kDeepLevel ? e.level : DeepLevel(curIndex);
    current.tag = TagType(e.tag);
    current.isRecord = e.flags & GedcomLineEntry::IsRecord;
    current.tagText = TagViewInto(e, m_lineTag);
    current.hasValue = e.flags & GedcomLineEntry::HasValue;
    current.date1 = current.date2 = 0;
    const QStringView own = ValueViewInto(e, m_lineValue);
    if (e.flags & GedcomLineEntry::HasPointer) {
        current.pointer = own;
        current.value = QStringView(own.utf16(), qsizetype(0));
    } else {
        current.pointer = QStringView();
        current.value = own;
    }
    ++nextIndex;

    // CONC joins directly, CONT with CR LF; the joined value is sized once.
    auto continues = [this](std::uint32_t i) {
        return i < lines.size() && LevelAt(i) > current.level &&
               (lines[i].tag == TagCONC || lines[i].tag == TagCONT);
    };
    if (continues(nextIndex)) {
        std::int64_t size = current.value.size();
        std::uint32_t i = nextIndex;
        for (; continues(i); ++i)
            size += (lines[i].tag == TagCONT ? 2 : 0) + std::int64_t(ValueView(lines[i]).size());
        if (size > kMaxLength)
            throw StwError(QStringLiteral("Waarde op regel ") + QString::number(FileLineNumber(curIndex)) +
                           QStringLiteral(" is te lang"));
        QString joined(qsizetype(size), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(joined.data());
        auto append = [&out](QStringView part) {
            std::copy(part.utf16(), part.utf16() + part.size(), out);
            out += part.size();
        };
        append(current.value);
        for (; nextIndex < i; ++nextIndex) {
            const GedcomLineEntry& c = lines[nextIndex];
            if (c.tag == TagCONT) {
                *out++ = u'\r';
                *out++ = u'\n';
            }
            append(ValueView(c));
        }
        current.joined = std::move(joined);
        current.valueOwned = true;
        current.hasValue = true;
        current.value = current.joined;
    }
    while (!current.value.isEmpty() && IsBlank(current.value.back().unicode()))
        current.value.chop(1);
    if ((current.tag == TagDATE || current.tag == Tag_DATE) && !current.value.isEmpty()) {
        bool exact = true;
        ParseDateRange(current.value, current.date1, current.date2, exact);
        // What the dates do not hold of the value is listed.
        if (!exact) SkipLine(curIndex, SkipReason::DateInexact);
    }
    return true;
}

void Gedcom::SkipChildren()
{
    const std::int32_t level = current.level;
    while (nextIndex < lines.size() && LevelAt(nextIndex) > level)
        NextLine();
}

void Gedcom::SkipSubLines()
{
    SkipChildren();
    if (nextIndex < lines.size()) {
        NextLine();
        StepBack();
    }
}

// ---------------------------------------------------------------- the import

bool Gedcom::Import(std::int32_t firstPersonNumber)
{
    skipCounts.fill(0);
    skipReportWritten = false;
    Log(QStringLiteral("Initialiseer GEDCOM-import"), 0);
    InitTagMap();
    nextPersonNumber = firstPersonNumber;
    Log(QStringLiteral("Initialiseer GEDCOM-import gereed"), 0);
    bool ok = true;
    bool structureRan = false;
    bool recordPass = false;
    try {
        if (length > kMaxLength)
            throw StwError(QStringLiteral("GEDCOM-bestand is te groot: meer dan 2147483647 tekens."));
        CheckCharacterSet();
        structureRan = true;
        CheckStructure();
        if (state == 2) {
            ok = false;
        } else {
            recordPass = true;
            ProcessRecords();
            if (state == 2) ok = false;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        DeveloperLogError(QStringLiteral("Gedcom::Import: Onvoldoende geheugen"));
        Log(QStringLiteral("Onvoldoende geheugen"), 1);
        Log(QStringLiteral("Het importeren van de GEDCOM is gestopt op regel ") +
                QString::number(recordPass ? FileLineNumber(curIndex) : 0),
            1);
    } catch (const std::exception& error) {
        ok = false;
        DeveloperLogException(QStringLiteral("Gedcom::Import"), error);
        const auto* own = dynamic_cast<const StwError*>(&error);
        Log(own ? own->Message() : QString::fromLocal8Bit(error.what()), 1);
        Log(QStringLiteral("Het importeren van de GEDCOM is gestopt op regel ") +
                QString::number(recordPass ? FileLineNumber(curIndex) : 0),
            1);
    }
    if (state == 2) Log(QStringLiteral("GEDCOM-import afgebroken"), 1);
    m_recordPass = false;
    if (structureRan) {
        LogClosing();
        FinishSkipReport(ok && m_recordPassWhole);
    }
    if (onProgress) onProgress(0, 0);
    Reset();
    return ok;
}

void Gedcom::LogClosing()
{
    for (int kind = 0; kind < int(GedcomMessage::Count); ++kind) {
        const std::int64_t hidden = m_messages[kind] - kMessagesShown;
        if (hidden > 0)
            Log(QStringLiteral("Nog ") + QString::number(hidden) + QStringLiteral(" meldingen over ") +
                    QLatin1String(kMessageWhat[kind]) + QStringLiteral(" niet getoond"),
                1);
    }
    Log(QStringLiteral("Onleesbare regels overgeslagen: ") + QString::number(unreadableLines),
        unreadableLines ? 1 : 0);
    Log(QStringLiteral("Regels zonder verwerking overgeslagen: ") + QString::number(skippedLines), 0);
    Log(QStringLiteral("Verwijzingen naar ontbrekende records: ") + QString::number(undefinedCount),
        undefinedCount ? 1 : 0);
    if (!sawTrailer && state != 2)
        Log(QStringLiteral("GEDCOM-bestand eindigt zonder 0 TRLR: het is mogelijk onvolledig"), 1);
}

void Gedcom::Reset()
{
    std::vector<GedcomLineEntry>().swap(lines);
    std::vector<std::uint32_t>().swap(indiLines);
    std::vector<std::uint32_t>().swap(famLines);
    std::vector<Xreference>().swap(xrefs);
    std::vector<std::uint64_t>().swap(m_slots);
    std::vector<std::uint32_t>().swap(m_fileLines);
    std::vector<std::pair<std::uint32_t, std::int32_t>>().swap(m_deepLevels);
    m_bytes.reset();
    m_byteLength = 0;
    std::u16string().swap(m_lineTag);
    std::u16string().swap(m_lineValue);
    std::u16string().swap(m_tagScratch);
    std::u16string().swap(m_valueScratch);
    m_reportedTags.clear();
    m_reportedUnsupported.clear();
    m_prefixSplits.clear();
    std::vector<std::uint64_t>().swap(m_skipped);
    std::vector<std::int64_t>().swap(m_unreadable);
    std::vector<bool>().swap(m_reached);
    m_recordPass = m_recordPassWhole = false;
    m_headEnd = 0;
    m_depth = 0;
    m_drafts.clear();
    m_reportedUndefined.clear();
    m_messages.fill(0);
    current = GedcomLine();
    pos = 0;
    headIndex = curIndex = nextIndex = 0;
    haveHead = sawTrailer = false;
    atEnd = atLineEnd = true;
    convertPrefix = true;
    nameCase = unknownToNote = false;
    personCount = familyCount = noteCount = sourceCount = mediaCount = 0;
    husbCount = wifeCount = chilCount = linkCount = 0;
    skippedLines = unreadableLines = undefinedCount = 0;
    relationIndexCount = 0;
    sourceProgram.clear();
    cohabitationNoted = false;
    for (int slot = 0; slot < kTagSlots; ++slot) {
        if (!m_assigned[slot]) continue;
        m_assigned[slot] = false;
        m_handled[slot] = false;
        m_handlers[slot] = nullptr;
    }
}
