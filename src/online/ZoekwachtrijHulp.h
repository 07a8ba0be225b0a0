#pragma once

// What the files of the online-search queue share: its test faults, its log,
// the request ids of documents, the writer thread and a batch on its way to
// the journal. For the queue's own sources only.

#include "base/Log.h"
#include "base/Md5.h"
#include "online/Rekenploeg.h"
#include "online/Zoekwachtrij.h"
#include "online/ZoekwachtrijJournal.h"
#include "platform/CodePage.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ZoekwachtrijHulp {

inline Zoekwachtrij::TestFouten& Fouten()
{
    static Zoekwachtrij::TestFouten fouten;
    return fouten;
}

inline void LogFout(const QString& tekst)
{
    StwLog::Log(QStringLiteral("Quarn [FOUT]: ") + tekst);
}

// A journal bigger than this that holds mostly removed entries is written anew.
constexpr std::int64_t kHerschrijfVanaf = 256 * 1024;

// Whether the bytes are ASCII alone: eight at a time.
inline bool Ascii(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    std::uint64_t of = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        of |= w;
    }
    for (; i < n; ++i)
        of |= std::uint8_t(p[i]);
    return (of & 0x8080808080808080ull) == 0;
}

// The 32 digits of the MD5 of n bytes (as Md5HexDigest takes them: up to a zero byte).
inline void Md5Cijfers(const char* data, std::size_t n, char uit[32])
{
    const char* nul = static_cast<const char*>(std::memchr(data, 0, n));
    const std::size_t lengte = nul ? std::size_t(nul - data) : n;
    MD5_CTX md5;
    MD5Init(md5);
    MD5Update(md5, data, std::uint32_t(lengte));
    std::uint8_t digest[16];
    MD5Final(digest, md5);
    static constexpr char kCijfers[] = "0123456789abcdef";
    for (int k = 0; k < 16; ++k) {
        uit[2 * k] = kCijfers[digest[k] >> 4];
        uit[2 * k + 1] = kCijfers[digest[k] & 0x0f];
    }
}

// The request id of a document: the MD5 of its Windows-1252 bytes; a
// document of ASCII alone is its own.
inline QByteArray VerzoekId(const QByteArray& json)
{
    const QByteArray ansi = Ascii(json) ? json : UnicodeToCodePage(QString::fromUtf8(json), CodePage::Windows1252);
    QByteArray id(32, Qt::Uninitialized);
    Md5Cijfers(ansi.constData(), std::size_t(ansi.size()), id.data());
    return id;
}

// One thread that runs one task at a time beside the calling one: Geef hands
// a task over (the one before it done), Wacht returns once it is done. The
// destructor waits for it and stops the thread.
class Achtergrond
{
public:
    Achtergrond() : m_draad([this] { Werk(); }) {}
    ~Achtergrond()
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_stop = true;
        }
        m_taakKlaar.notify_all();
        m_draad.join();
    }
    Achtergrond(const Achtergrond&) = delete;
    Achtergrond& operator=(const Achtergrond&) = delete;

    void Geef(std::function<void()> taak)
    {
        Wacht();
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_taak = std::move(taak);
            m_bezig = true;
        }
        m_taakKlaar.notify_all();
    }
    void Wacht()
    {
        std::unique_lock<std::mutex> slot(m_mutex);
        m_gedaan.wait(slot, [this] { return !m_bezig; });
    }

private:
    void Werk()
    {
        std::unique_lock<std::mutex> slot(m_mutex);
        for (;;) {
            m_taakKlaar.wait(slot, [this] { return m_stop || m_taak; });
            if (!m_taak) return;
            std::function<void()> taak = std::move(m_taak);
            m_taak = nullptr;
            slot.unlock();
            taak();
            slot.lock();
            m_bezig = false;
            m_gedaan.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_taakKlaar;
    std::condition_variable m_gedaan;
    std::function<void()> m_taak;
    bool m_bezig = false;
    bool m_stop = false;
    std::thread m_draad;
};

} // namespace ZoekwachtrijHulp

// A batch on its way to the journal. Its record is laid out in the file as it
// comes: room for the prefix, then each entry as it is admitted (gathered in
// one buffer and appended a block at a time); when the batch ends, the CRC
// after the entries and the prefix in its room, then one sync. Until the
// prefix is there the record is not whole (its room reads as zeros), so a run
// killed meanwhile leaves the queue as it was before the batch. An entry laid
// out keeps only the place of its document, as a replay does (Document reads
// it from the block until the block is written; a block that cannot be
// written gives its entries their documents back). Entries that came without
// their request id get it when their block is written. A batch that removes
// an entry (its prefix would be longer) or loses one of its own is not closed
// in place: the journal is then written anew whole, the documents read from
// where they were streamed.
struct Zoekwachtrij::Stroom
{
    std::uint64_t id = 0;
    std::int64_t begin = 0;       // where the record begins in the file
    std::int64_t eind = 0;        // the end of what is written of it
    std::int64_t entryBytes = 0;  // entries' bytes written
    std::uint32_t entriesCrc = 0; // their CRC-32
    std::uint32_t blokCrc = 0;    // the CRC-32 of the entries in blok
    std::size_t aantal = 0;       // entries laid out
    bool mislukt = false;         // a write failed: the rest stays in memory
    QByteArray blok;              // entries laid out, not yet written
    struct InBlok
    {
        std::uint64_t volgnummer;
        qsizetype begin;      // of the entry in blok
        qsizetype plek;       // of its document in blok
        std::uint32_t lengte; // of its document
        std::uint32_t crc;    // of its document
        bool zonderId;        // its RequestId is made when the block is written
    };
    std::vector<InBlok> inBlok;
    std::int64_t geschreven = 0;  // bytes written for the batch (tests cut there)
    // Where the write-back not yet started begins (the writer thread's alone).
    std::int64_t aangezet = 0;
    // The helpers of the digests, started at the first block that wants them.
    std::unique_ptr<Rekenploeg> ploeg;
    // A full block on its way to the file: its ids made, its CRC taken and
    // its bytes written on the writer thread while the next one is laid
    // out. One at a time; it is collected (Zoekwachtrij::VerzamelStroom)
    // before the next is handed over, once the next is half laid out, and
    // before the batch ends or anything else reads or writes the journal.
    struct Onderweg
    {
        QByteArray blok;
        std::vector<InBlok> inBlok;
        std::int64_t plek = 0;                // where blok goes in the file
        std::unique_ptr<StwFileStream> uit;   // opened for it, its size checked
        std::uint32_t blokCrc = 0;            // the entries' CRC of blok, once written
        bool gelukt = false;
        QString fout;
    };
    std::unique_ptr<Onderweg> onderweg;
    // Room of a block collected, for the block after the next.
    QByteArray reserve;
    std::vector<InBlok> reserveInBlok;
    // Last: stopped before the blocks it works on go.
    std::unique_ptr<ZoekwachtrijHulp::Achtergrond> schrijver;
};
