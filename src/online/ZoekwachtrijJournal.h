#pragma once
// The journal of the online-search queue: a file in the tree's working folder
// (not a member file: it is never packed into the container) from which the
// queue is put back after a run that ended without closing the tree.
//
// Layout, little-endian. A 32-byte header: "STWZWJ01", the header size (32),
// four zero bytes, the journal's 64-bit id (random, chosen when the file is
// written whole), four zero bytes, and the CRC-32 of the 28 bytes before it.
// Then records: the payload length (32 bits), the kind (32 bits), the payload,
// and the CRC-32 of the length, kind and payload, begun from the CRC-32 of the
// journal's id, so that no record of another journal fits.
//
// Kinds:
//  1 batch:  the collection counter after it, the number of entries it removes
//            and their numbers (64 bits each), the number of entries it appends
//            and the entries. One admission call is one batch, written and
//            synced in one write.
//  2 start:  the number of the entry whose request was started.
//  3 remove: a count and the numbers of the entries removed.
// An entry: its number (64 bits), person, relationship, collection, the date
// and time of ExpectedNext (packed), reason, the 32 digits of RequestId, then
// the label and the document, each as a 32-bit byte count and its UTF-8 bytes.
//
// Writing and reading go in blocks (Schrijver, Lees of a file): a batch of
// many thousands of documents is never held a second time in memory.
//
// Reading replays records in order. A record that is cut, fails its CRC or
// does not fit the queue (an entry removed that is not there, a number not
// above the last, a field out of range) ends the replay: what came before holds,
// the rest is dropped and reported. A file above kMaxBytes, or whose header is
// not this layout, is dropped whole. Started requests come back waiting.

#include "online/QuarnEntry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class StwFileStream;

namespace ZoekwachtrijJournal {

inline constexpr char kMagic[8] = {'S', 'T', 'W', 'Z', 'W', 'J', '0', '1'};
inline constexpr std::int64_t kHeaderBytes = 32;
// Far above any queue the program writes (a million requests of a few KiB each
// is a few GiB, read back in blocks); a file above it is not a journal of ours.
inline constexpr std::int64_t kMaxBytes = std::int64_t(1) << 40;
inline constexpr std::uint32_t kMaxLabelBytes = 1u << 20;
inline constexpr std::uint32_t kMaxJsonBytes = 64u << 20;

enum class Soort : std::uint32_t
{
    Bundel = 1,
    Start = 2,
    Verwijder = 3,
};

QByteArray Header(std::uint64_t id);
// A record of that kind around its payload, with its CRC.
QByteArray Record(std::uint64_t id, Soort soort, const QByteArray& inhoud);
// One record, ready to append to the journal of that id.
QByteArray BundelRecord(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                        const std::vector<const QuarnEntry*>& nieuw);
QByteArray StartRecord(std::uint64_t id, std::uint64_t volgnummer);
QByteArray VerwijderRecord(std::uint64_t id, const std::vector<std::uint64_t>& weg);
// A whole journal holding the queue as one batch.
QByteArray Geheel(std::uint64_t id, std::uint32_t teller, const std::vector<const QuarnEntry*>& rij);

// Writes the same bytes as the functions above through uit in blocks of at
// most kBlokBytes (a document larger than that in one piece), each record's
// CRC computed on the way. Klaar hands over what is still held; the bytes
// handed over so far are Geschreven.
inline constexpr std::int64_t kBlokBytes = std::int64_t(1) << 20;
class Schrijver
{
public:
    using Uit = std::function<void(const char* data, std::int64_t n)>;
    explicit Schrijver(Uit uit);
    void Header(std::uint64_t id);
    void Record(std::uint64_t id, Soort soort, const QByteArray& inhoud);
    void Bundel(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                const std::vector<const QuarnEntry*>& nieuw);
    // The same, the document of an entry left in the journal (JsonPlek) taken
    // from document (it must be JsonLengte bytes; else StwError), and the
    // place of each entry's document in the bytes written so far appended to
    // plekken when given.
    using DocumentBron = std::function<QByteArray(const QuarnEntry&)>;
    void Bundel(std::uint64_t id, std::uint32_t teller, const std::vector<std::uint64_t>& weg,
                const std::vector<const QuarnEntry*>& nieuw, const DocumentBron& document,
                std::vector<std::int64_t>* plekken);
    // Bytes laid out already (a record of the functions above).
    void Ruw(const QByteArray& bytes) { Zet(bytes.constData(), bytes.size()); }
    void Klaar();
    std::int64_t Geschreven() const { return m_geschreven; }

private:
    void Zet(const char* data, std::int64_t n);
    void Put32(std::uint32_t waarde);
    void Put64(std::uint64_t waarde);
    void Leeg();

    Uit m_uit;
    QByteArray m_blok;
    std::uint32_t m_crc = 0;
    std::int64_t m_geschreven = 0;
};

// A batch record written while its entries come (a batch of many thousands
// of documents goes to the journal in blocks as they are made, none of them
// held until the batch ends): first kBundelKopBytes of room, then the entries'
// bytes (EntryBytes), then the CRC (BundelCrc) after them and the prefix
// (BundelKop) in the room. The same bytes as Bundel for a batch that removes
// nothing.
inline constexpr std::int64_t kBundelKopBytes = 20;
// Appends one entry of a batch record as Bundel lays it out, its label given
// in UTF-8 and its document as json; answers where in uit the document begins.
qsizetype EntryBytes(QByteArray& uit, const QuarnEntry& e, const QByteArray& label, const QByteArray& json);
// The length, kind, counter, no removals and the number of entries of a batch
// record whose entries take entryBytes bytes.
QByteArray BundelKop(std::uint32_t teller, std::uint32_t aantal, std::int64_t entryBytes);
// The CRC that closes that record, from its prefix and the CRC-32 of its
// entries' bytes (Crc32 of them, computed block by block).
std::uint32_t BundelCrc(std::uint64_t id, const QByteArray& kop, std::uint32_t entriesCrc, std::int64_t entryBytes);
// The CRC-32 of n bytes continued from crc (0 to begin).
std::uint32_t Crc32(std::uint32_t crc, const char* data, std::int64_t n);
// The CRC-32 of bytes whose CRC-32 is crc, continued over n more bytes whose
// own CRC-32 is verder.
std::uint32_t VoegCrcToe(std::uint32_t crc, std::uint32_t verder, std::int64_t n);

struct Inhoud
{
    bool Geldig = false;          // the header is this layout (else nothing was read)
    std::uint64_t Id = 0;
    std::vector<QuarnEntry> Rij;  // in queue order, none InProgress
    std::uint32_t Teller = 1;     // the collection counter (1 when no batch was read)
    std::uint64_t Volgende = 1;   // the next entry number
    std::int64_t GoedeBytes = 0;  // header and whole records replayed
    std::int32_t Records = 0;
    bool Afgekapt = false;        // bytes after GoedeBytes were dropped
    QString Reden;                // why it was dropped or cut, for the log
};

// The CRC-32 of the bytes (zlib's).
std::uint32_t Crc32(const QByteArray& bytes);

// Replays the bytes of a journal.
Inhoud Lees(const QByteArray& bytes);
// Replays the journal open in the stream from its start, read in blocks.
// inBestand: the documents are checked (CRC) but left in the file: each entry
// gets the place of its document (JsonPlek, JsonLengte) instead of its bytes.
Inhoud Lees(StwFileStream& in, bool inBestand = false);
// The same as Lees(in, true), the entries put in rij by their number (Rij of
// the answer left empty): the queue takes them as they are, none moved again.
Inhoud LeesOpNummer(StwFileStream& in, std::map<std::uint64_t, QuarnEntry>& rij);

} // namespace ZoekwachtrijJournal
