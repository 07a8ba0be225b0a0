/*
 * Runs one export of the tree to a GEDCOM file and keeps the caches and collections that are
 * shared while it runs. SchrijfBestand refuses a second run inside a running one, turns exceptions
 * into a message and clears the shared state; Schrijven does the work in phases: header, persons,
 * collections, trailer, commit. Lines go to the GedcomWriter, whose blocks pass through the thread
 * of BlokSchrijver into an StwAtomicFile, so the writer must end before the thread and the thread
 * before the file. The records themselves come from functions registered with
 * ZetGedcomRecordSchrijvers. Tekst and InLijst build their tables on first use, and these hold
 * until the run is cleaned up.
 */
#include "gedcom/GedcomExport.h"

#include "gedcom/GedcomExportLezer.h"

#include "base/Log.h"
#include "base/StwVersion.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace {

GedcomRecordSchrijvers& ProgrammaSchrijvers()
{
    // A local static is built at the first call, so a registration made during the start-up of
    // another source file already finds it.
    static GedcomRecordSchrijvers schrijvers;
    return schrijvers;
}

// The pump and the bar are served this often during the person loop.
constexpr qint64 kPompMs = 50;

// Sets a flag for the time of a scope, also on an exception.
class BezigVlag
{
public:
    explicit BezigVlag(bool& vlag) : m_vlag(vlag) { m_vlag = true; }
    ~BezigVlag() { m_vlag = false; }
    BezigVlag(const BezigVlag&) = delete;
    BezigVlag& operator=(const BezigVlag&) = delete;

private:
    bool& m_vlag;
};

// Writes the line writer's blocks to the file on a thread of its own, so that
// the system's copy of the bytes runs beside the making of the next block. A
// block is copied and queued; at most two wait, so memory stays flat. The
// first failed write is kept: every later block is refused with it, and Wacht
// answers it once the blocks before it are written. The thread ends with the
// object, after the last queued block.
class BlokSchrijver
{
public:
    // m_draad is declared last, so the thread starts when the lock, the queue and the flags it
    // uses are all built. Moving that field up would let Loop run on members that do not exist
    // yet.
    explicit BlokSchrijver(StwFileStream& stroom) : m_stroom(stroom), m_draad([this] { Loop(); }) {}
    ~BlokSchrijver()
    {
        {
            // The flag is set under the lock: otherwise Loop could test its condition, miss the
            // notification and sleep on, and join would never return.
            std::lock_guard lock(m_slot);
            m_stop = true;
        }
        m_wacht.notify_all();
        m_draad.join();
    }
    BlokSchrijver(const BlokSchrijver&) = delete;
    BlokSchrijver& operator=(const BlokSchrijver&) = delete;

    // Queues a copy of the bytes; false with the failure when a write failed.
    bool Geef(const char* data, qsizetype n, QString& fout)
    {
        std::unique_lock lock(m_slot);
        // Two blocks may wait while a third is being written; the caller blocks until one is
        // taken. A failure ends the wait too, so the caller gets the message instead of standing
        // still.
        m_wacht.wait(lock, [this] { return m_rij.size() < 2 || m_mislukt; });
        if (m_mislukt) {
            fout = m_fout;
            return false;
        }
        std::vector<char> blok;
        // Written blocks come back through m_vrij, so after the first few blocks the copy goes
        // into memory that is already allocated.
        if (!m_vrij.empty()) {
            blok = std::move(m_vrij.back());
            m_vrij.pop_back();
        }
        blok.assign(data, data + n);
        m_rij.push_back(std::move(blok));
        lock.unlock();
        m_wacht.notify_all();
        return true;
    }
    // Every queued block written: true, or false with the failure.
    bool Wacht(QString& fout)
    {
        std::unique_lock lock(m_slot);
        // An empty queue is not enough: the last block leaves m_rij before it is written, and
        // m_bezig covers that time. Loop sets it under the same lock as the removal, so no moment
        // shows both as done too early.
        m_wacht.wait(lock, [this] { return (m_rij.empty() && !m_bezig) || m_mislukt; });
        if (m_mislukt) fout = m_fout;
        return !m_mislukt;
    }

private:
    void Loop()
    {
        std::unique_lock lock(m_slot);
        while (true) {
            m_wacht.wait(lock, [this] { return !m_rij.empty() || m_stop; });
            // The wait ends on a block or on m_stop. Testing the queue and not the flag makes the
            // thread write what is still queued before it stops.
            if (m_rij.empty()) return;
            std::vector<char> blok = std::move(m_rij.front());
            m_rij.pop_front();
            // After a failure the remaining blocks are taken from the queue without being written,
            // so that nobody keeps waiting for room and the file gets no bytes behind a gap.
            if (!m_mislukt) {
                m_bezig = true;
                lock.unlock();
                QString fout;
                bool mislukt = false;
                // An exception that leaves a thread's function ends the program. Failures are
                // therefore caught here and kept as text, which Geef and Wacht hand over on the
                // caller's thread.
                try {
                    m_stroom.Write(blok.data(), qint64(blok.size()));
                } catch (const StwError& e) {
                    mislukt = true;
                    fout = e.Message();
                } catch (const std::exception& e) {
                    mislukt = true;
                    fout = QString::fromLocal8Bit(e.what());
                }
                lock.lock();
                m_bezig = false;
                if (mislukt) {
                    m_mislukt = true;
                    m_fout = fout;
                }
            }
            m_vrij.push_back(std::move(blok));
            m_wacht.notify_all();
        }
    }

    StwFileStream& m_stroom;
    std::mutex m_slot;
    std::condition_variable m_wacht;
    std::deque<std::vector<char>> m_rij;
    std::vector<std::vector<char>> m_vrij;
    bool m_bezig = false;
    bool m_stop = false;
    bool m_mislukt = false;
    QString m_fout;
    std::thread m_draad;
};

// A stored text comes out of the tree's preparation for output unchanged when
// it holds no mark of a protected passage ("[*", "*]") and no folder macro
// (each begins with "$"); most texts do not, and are then not copied again.
bool OngewijzigdVoorUitvoer(const QString& tekst, int modus)
{
    // A mode outside 0 to 2 is not judged here; such a text takes the full preparation.
    if (modus < 0 || modus > 2) return false;
    const char16_t* t = reinterpret_cast<const char16_t*>(tekst.utf16());
    const qsizetype n = tekst.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i];
        // One comparison passes over everything above "[", lower-case letters included. A lone
        // bracket or star does no harm: "a[b]" and "2*3" count as unchanged, "[*x*]" and any text
        // with "$" do not.
        if (c > u'[' || (c != u'$' && c != u'*' && c != u'[')) continue;
        if (c == u'$') return false;
        if (i + 1 < n && ((c == u'[' && t[i + 1] == u'*') || (c == u'*' && t[i + 1] == u']'))) return false;
    }
    return true;
}

QString TweeCijfers(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

void ZetGedcomRecordSchrijvers(GedcomRecordSchrijvers schrijvers)
{
    ProgrammaSchrijvers() = std::move(schrijvers);
}

const GedcomRecordSchrijvers& GedcomRecordSchrijversVanProgramma()
{
    return ProgrammaSchrijvers();
}

// Numbers below kGrens are one bit each, the others go to m_rest. Number 130 is bit 2 of word 2.
// The answer is true only for a number that was not yet in the set, and only then does m_aantal
// rise. The bit table at least doubles when it grows, up to the words kGrens needs, so rising
// numbers do not cause a resize each time.
bool GedcomNummerSet::insert(std::uint32_t nummer)
{
    if (nummer >= kGrens) {
        if (!m_rest.insert(nummer).second) return false;
        ++m_aantal;
        return true;
    }
    const std::size_t woord = nummer / 64;
    if (woord >= m_bits.size()) m_bits.resize(std::min<std::size_t>(std::max(woord + 1, m_bits.size() * 2), kGrens / 64), 0);
    const std::uint64_t bit = std::uint64_t(1) << (nummer % 64);
    if (m_bits[woord] & bit) return false;
    m_bits[woord] |= bit;
    ++m_aantal;
    return true;
}

void GedcomNummerSet::clear()
{
    // The swap gives the memory back; clear() on the vector would keep its capacity.
    std::vector<std::uint64_t>().swap(m_bits);
    m_rest.clear();
    m_aantal = 0;
}

GedcomNummerSet::const_iterator GedcomNummerSet::begin() const
{
    const_iterator it;
    it.m_set = this;
    it.Zoek(0);
    return it;
}

GedcomNummerSet::const_iterator GedcomNummerSet::end() const
{
    const_iterator it;
    it.m_set = this;
    it.m_rest = m_rest.end();
    return it;
}

// Finds the first number at or above the given one. The mask drops the lower bits of the first
// word only: with 5 and 70 in the set, Zoek(6) finds word 0 empty after masking and then bit 6 of
// word 1, which is 70. When the bits are used up the iterator moves to the start of m_rest; if
// that is empty it stands at the same place as end(). The walk thus gives the bit numbers in
// rising order and then the rest.
void GedcomNummerSet::const_iterator::Zoek(std::uint32_t nummer)
{
    const std::vector<std::uint64_t>& bits = m_set->m_bits;
    std::size_t woord = nummer / 64;
    if (woord < bits.size()) {
        std::uint64_t rest = bits[woord] & (~std::uint64_t(0) << (nummer % 64));
        while (true) {
            if (rest != 0) {
                m_inBits = true;
                m_nummer = std::uint32_t(woord * 64 + std::size_t(std::countr_zero(rest)));
                return;
            }
            if (++woord >= bits.size()) break;
            rest = bits[woord];
        }
    }
    m_inBits = false;
    m_nummer = 0;
    m_rest = m_set->m_rest.begin();
}

GedcomNummerSet::const_iterator& GedcomNummerSet::const_iterator::operator++()
{
    if (m_inBits) {
        if (m_nummer + 1 < kGrens)
            Zoek(m_nummer + 1);
        else {
            m_inBits = false;
            m_nummer = 0;
            m_rest = m_set->m_rest.begin();
        }
    } else {
        ++m_rest;
    }
    return *this;
}

// Families live in blocks of fixed size that are never moved: a full block gets a new one beside
// it. References handed out earlier therefore stay valid while families are added, until clear().
// The high bits of the serial number choose the block, the low kBlokBits the place in it.
GedcomExportGezin& GedcomGezinnen::Nieuw(std::uint32_t relatie)
{
    const std::uint32_t i = m_aantal;
    if ((i >> kBlokBits) >= m_blokken.size())
        m_blokken.push_back(std::make_unique<GedcomExportGezin[]>(std::size_t(1) << kBlokBits));
    ++m_aantal;
    GedcomExportGezin& gezin = m_blokken[i >> kBlokBits][i & ((1u << kBlokBits) - 1)];
    gezin.relatie = relatie;
    return gezin;
}

GedcomExportGezin* GedcomGezinnen::Zoek(std::uint32_t relatie)
{
    if (relatie < kGrens) {
        // m_plek holds the serial number plus one, as 0 marks a relation without a family. The
        // first family made, say for relation 12, gives m_plek[12] = 1 and is found at place 0.
        if (relatie >= m_plek.size() || m_plek[relatie] == 0) return nullptr;
        return const_cast<GedcomExportGezin*>(&Op(m_plek[relatie] - 1));
    }
    const auto it = m_rest.find(relatie);
    return it == m_rest.end() ? nullptr : const_cast<GedcomExportGezin*>(&Op(it->second));
}

// Gives the family of a relation and makes it when there is none yet; use Zoek to ask without
// making one. The table is enlarged before the family is made, so a failed allocation there leaves
// no family that cannot be found. With 100 places, relation 150 makes it max(151, 200) = 200
// places, unless kGrens is lower.
GedcomExportGezin& GedcomGezinnen::operator[](std::uint32_t relatie)
{
    if (GedcomExportGezin* bekend = Zoek(relatie)) return *bekend;
    const std::uint32_t plek = m_aantal;
    if (relatie < kGrens) {
        if (relatie >= m_plek.size())
            m_plek.resize(std::min<std::size_t>(std::max<std::size_t>(std::size_t(relatie) + 1, m_plek.size() * 2),
                                                kGrens),
                          0);
        GedcomExportGezin& gezin = Nieuw(relatie);
        m_plek[relatie] = plek + 1;
        return gezin;
    }
    GedcomExportGezin& gezin = Nieuw(relatie);
    m_rest.emplace(relatie, plek);
    return gezin;
}

void GedcomGezinnen::clear()
{
    std::vector<std::unique_ptr<GedcomExportGezin[]>>().swap(m_blokken);
    std::vector<std::uint32_t>().swap(m_plek);
    m_rest.clear();
    m_aantal = 0;
}

GedcomGezinnen::const_iterator GedcomGezinnen::begin() const
{
    const_iterator it;
    it.m_set = this;
    it.Zoek(0);
    return it;
}

GedcomGezinnen::const_iterator GedcomGezinnen::end() const
{
    const_iterator it;
    it.m_set = this;
    it.m_rest = m_rest.end();
    return it;
}

// Walks the table by relation number, so families below kGrens come out in rising order of
// relation and not in the order they were made; those in m_rest follow.
void GedcomGezinnen::const_iterator::Zoek(std::uint32_t nummer)
{
    const std::vector<std::uint32_t>& plek = m_set->m_plek;
    for (; nummer < plek.size(); ++nummer)
        if (plek[nummer] != 0) {
            m_inTabel = true;
            m_nummer = nummer;
            return;
        }
    m_inTabel = false;
    m_nummer = 0;
    m_rest = m_set->m_rest.begin();
}

GedcomGezinnen::const_iterator& GedcomGezinnen::const_iterator::operator++()
{
    if (m_inTabel)
        Zoek(m_nummer + 1);
    else
        ++m_rest;
    return *this;
}

GedcomKind* GedcomExportGezin::ZoekKind(std::uint32_t persoon)
{
    // Up to this many children a search is cheaper than an index.
    constexpr std::size_t kZonderIndex = 16;
    // Once an index exists it stays in use, also when the list shrinks to 16 children or fewer.
    if (kinderen.size() <= kZonderIndex && !m_kindIndex) {
        for (GedcomKind& kind : kinderen)
            if (kind.persoon == persoon) return &kind;
        return nullptr;
    }
    if (!m_kindIndex) {
        m_kindIndex = std::make_unique<std::unordered_map<std::uint32_t, std::uint32_t>>();
        m_geindexeerd = 0;
    }
    if (m_geindexeerd > kinderen.size()) {
        // The children were replaced from outside: index them again.
        m_kindIndex->clear();
        m_geindexeerd = 0;
    }
    // Only the children added since the last call are indexed. emplace keeps an entry that is
    // already there, so a person listed twice gives the first child, as the plain search does.
    for (; m_geindexeerd < kinderen.size(); ++m_geindexeerd)
        m_kindIndex->emplace(kinderen[m_geindexeerd].persoon, std::uint32_t(m_geindexeerd));
    const auto it = m_kindIndex->find(persoon);
    // The index is not told of changes to kinderen, so a hit counts only when the child at that
    // place is still this person.
    if (it == m_kindIndex->end() || it->second >= kinderen.size() || kinderen[it->second].persoon != persoon)
        return nullptr;
    return &kinderen[it->second];
}

const QString GedcomExport::kOrganisatie = QStringLiteral("Stirwen");
const QString GedcomExport::kOrganisatieAdres = QStringLiteral("https://www.stirwen.nl");

GedcomExport::GedcomExport(Stamboom* boom)
    : voorkeuren(nsStirwenSettings::PreferencesGedcom), gebruiker(nsStirwenSettings::PreferencesUser),
      schrijvers(ProgrammaSchrijvers()), m_boom(boom)
{
    ZetBeschermdeTekstModus();
}

GedcomExport::~GedcomExport() = default;

void GedcomExport::ZetBeschermdeTekstModus()
{
    // 0 when secret text is not exported, 1 when it is exported without its marks, 2 when it is
    // exported and the marks are not left out. The mode is calculated here and not followed: after
    // a change of voorkeuren this must be called again, before texts are cached under the old
    // mode.
    beschermdeTekstModus = !voorkeuren.ExportSecretText ? 0 : voorkeuren.ExportSecretTextWithoutMarks ? 1 : 2;
}

QString GedcomExport::MetExtensie(const QString& pad)
{
    const QString naam = QFileInfo(pad).fileName();
    const qsizetype punt = naam.lastIndexOf(u'.');
    // Only the file name is searched, so a dot in a folder name does not count. "boom.GED" stays
    // as it is; "boom.txt" becomes "boom.txt.ged".
    if (punt >= 0 && naam.sliced(punt).compare(QStringLiteral(".GED"), Qt::CaseInsensitive) == 0) return pad;
    return pad + QStringLiteral(".ged");
}

// The folder stands beside the file and is named after the name as given: "/x/boom" gives "/x/boom
// (Materiaal)", with the last word translated. Schrijven passes the typed path, before an
// extension is added.
QString GedcomExport::MediaMapVan(const QString& pad)
{
    const QFileInfo info(pad);
    QString map = info.path();
    if (!map.endsWith(u'/')) map += u'/';
    return map + info.fileName() + QStringLiteral(" (") + Vertaal(QStringLiteral("Materiaal")) + u')';
}

// Gives the table of a store, made at first use, or nullptr for a store outside the array. A store
// of 8000 texts gets 8000 + 2000 + 1024 = 11024 places, with 2^24 as the upper limit. Since the
// table keeps its size, the references that Tekst and TekstStaat give into it hold until
// VergeetTeksten.
GedcomExport::Tekstvak* GedcomExport::Vak(stwf store)
{
    const auto s = static_cast<std::int32_t>(store);
    if (s < 0 || s >= std::int32_t(m_tekstvakken.size())) return nullptr;
    Tekstvak& vak = m_tekstvakken[std::size_t(s)];
    if (!vak.gemaakt) {
        vak.gemaakt = true;
        // Numbers run from 1 to about the count of the store; the table is
        // never made larger afterwards.
        std::size_t grootte = 0;
        if (TxtFile<char16_t>* bestand = m_boom ? m_boom->Tekstbestand(store) : nullptr) {
            const std::size_t aantal = bestand->Count();
            grootte = std::min<std::size_t>(aantal + aantal / 4 + 1024, std::size_t(1) << 24);
        }
        vak.teksten.resize(grootte);
        vak.staat.assign(grootte, 0);
    }
    return &vak;
}

// The state of a text is a set of bits: 1 the text is in the table or map, 2 its alias was looked
// up, 4 it has one. Numbers beyond the table use a map whose key has the store in the upper 32
// bits, so equal numbers of two stores stay apart.
std::uint8_t& GedcomExport::TekstStaat(stwf store, std::uint32_t nummer)
{
    Tekstvak* vak = Vak(store);
    if (vak && nummer < vak->staat.size()) return vak->staat[nummer];
    return m_tekstStaten[(std::uint64_t(std::uint32_t(store)) << 32) | nummer];
}

void GedcomExport::VergeetTeksten()
{
    for (Tekstvak& vak : m_tekstvakken)
        vak = Tekstvak();
    m_teksten.clear();
    m_tekstStaten.clear();
}

// Gives the text ready for output, prepared once per run. Number 0 and an export without a tree
// give an empty text. The reference ends with VergeetTeksten, so a caller must not keep it beyond
// the run.
const QString& GedcomExport::Tekst(stwf store, std::uint32_t nummer)
{
    static const QString leeg;
    if (nummer == 0 || !m_boom) return leeg;
    std::uint8_t& staat = TekstStaat(store, nummer);
    Tekstvak* vak = Vak(store);
    const bool inVak = vak && nummer < vak->teksten.size();
    // An empty text is a valid result, so the bit and not the content tells whether the place was
    // filled. In the map the presence of the key tells it.
    if (inVak && (staat & 1)) return vak->teksten[nummer];
    const std::uint64_t sleutel = (std::uint64_t(std::uint32_t(store)) << 32) | nummer;
    if (!inVak) {
        const auto it = m_teksten.find(sleutel);
        if (it != m_teksten.end()) return it->second;
    }
    QString tekst;
    if (TxtFile<char16_t>* bestand = m_boom->Tekstbestand(store)) tekst = VoorUitvoer(bestand->Tekst(nummer));
    staat |= 1;
    if (inVak) return vak->teksten[nummer] = std::move(tekst);
    return m_teksten.emplace(sleutel, std::move(tekst)).first->second;
}

// The same result as Tekst, but read anew each time and returned by value: it neither reads nor
// fills the tables.
QString GedcomExport::LosseTekst(stwf store, std::uint32_t nummer) const
{
    if (nummer == 0 || !m_boom) return {};
    TxtFile<char16_t>* bestand = m_boom->Tekstbestand(store);
    if (!bestand) return {};
    return VoorUitvoer(bestand->Tekst(nummer));
}

// Needs m_boom for texts that hold marks or macros; both callers here test it first.
QString GedcomExport::VoorUitvoer(const QString& opgeslagen) const
{
    if (opgeslagen.isEmpty()) return {};
    if (OngewijzigdVoorUitvoer(opgeslagen, beschermdeTekstModus)) return opgeslagen;
    return m_boom->TekstVoorUitvoer(opgeslagen, beschermdeTekstModus, false);
}

// Tells whether a person is in the sorted person list, from a copy of the numbers made at the
// first question. Changes to the list after that are not seen until VergeetLijst.
bool GedcomExport::InLijst(std::uint32_t persoon)
{
    if (!m_boom || persoon == 0) return false;
    if (!m_inLijstGemaakt) {
        m_inLijstGemaakt = true;
        const objPersonenLijst& lijst = m_boom->Personenlijst();
        const std::uint32_t aantal = lijst.SortedCount();
        std::vector<std::uint32_t> nummers;
        nummers.reserve(aantal);
        for (std::uint32_t i = 0; i < aantal; ++i)
            nummers.push_back(lijst.SortedAt(i));
        std::uint32_t hoogste = 0;
        for (const std::uint32_t n : nummers)
            hoogste = std::max(hoogste, n);
        // A bit per number while that costs no more than a few words per person.
        if (hoogste / 64 <= std::size_t(aantal) * 4 + 1024) {
            // For 1000 persons the limit is 5024 words, so numbers up to 321599 get the bit table.
            // With a higher number a sorted list is smaller. The bit table has at least one word,
            // also for an empty list, so whether it is empty later tells which form was chosen.
            m_inLijstBits.assign(std::size_t(hoogste) / 64 + 1, 0);
            for (const std::uint32_t n : nummers)
                m_inLijstBits[n / 64] |= std::uint64_t(1) << (n % 64);
        } else {
            std::sort(nummers.begin(), nummers.end());
            m_inLijstNummers = std::move(nummers);
        }
    }
    if (!m_inLijstBits.empty())
        return persoon / 64 < m_inLijstBits.size() && (m_inLijstBits[persoon / 64] >> (persoon % 64) & 1);
    return std::binary_search(m_inLijstNummers.begin(), m_inLijstNummers.end(), persoon);
}

// The message names the record by recordSoort and recordNummer, for instance "@I12@", so both must
// be set for the current record before this is called.
void GedcomExport::DatumWeggelaten(std::uint32_t datum)
{
    Log(Vertaal(QStringLiteral("Datum ")) + objDate(datum).Text() +
        Vertaal(QStringLiteral(" heeft zonder uitbreidingstags geen vorm in GEDCOM en is niet geschreven (@")) +
        QChar::fromLatin1(recordSoort) + QString::number(recordNummer) + QStringLiteral("@)"));
}

void GedcomExport::Log(const QString& regel)
{
    if (onLog)
        onLog(regel);
    else
        StwLog::Log(regel);
}

// Writes the alias of a text as a line of its own with "AS" behind the tag: level 2, tag PLAC and
// alias Delft give "2 PLACAS Delft". It is an extension tag, so nothing is written when those are
// off.
void GedcomExport::SchrijfAlias(int level, QStringView tag, std::uint32_t nummer, stwf store)
{
    if (!voorkeuren.ExportNonStandardTags || nummer == 0 || !m_boom) return;
    TxtFile<char16_t>* bestand = m_boom->Tekstbestand(store);
    if (!bestand) return;
    // Most texts have no alias: that is looked up once per run.
    std::uint8_t& staat = TekstStaat(store, nummer);
    if ((staat & 2) && !(staat & 4)) return;
    const QString alias = bestand->AliasTekst(nummer);
    // 2 records that there is no alias, 6 that there is one. Only the first answer saves a later
    // lookup; an existing alias is read again for each line.
    staat |= alias.isEmpty() ? 2 : 6;
    if (alias.isEmpty()) return;
    QString regel = QString::number(level);
    regel += u' ';
    regel += tag;
    regel += QStringLiteral("AS ");
    regel += alias;
    m_schrijver->SchrijfRegel(level, regel, true);
}

// Made at the first call and dropped by VergeetLijst. It dereferences m_boom, so it may only be
// called for an export that has a tree.
GedcomExportLezer& GedcomExport::Lezer()
{
    if (!m_lezer) m_lezer = std::make_unique<GedcomExportLezer>(*m_boom);
    return *m_lezer;
}

void GedcomExport::VergeetLijst()
{
    m_lezer.reset();
    std::vector<std::uint64_t>().swap(m_inLijstBits);
    std::vector<std::uint32_t>().swap(m_inLijstNummers);
    m_inLijstGemaakt = false;
}

void GedcomExport::Stap()
{
    ++m_positie;
    if ((m_positie & 63) == 0) Pomp();
}

// May be called often: it returns at once until the next moment is reached.
void GedcomExport::Pomp()
{
    if (m_klok.elapsed() < m_volgendePomp) return;
    // The reader's thread is idle before anything may change the tree.
    if (m_lezer) m_lezer->Wacht();
    Voortgang();
    if (onPomp) onPomp();
    // Counted from after the handler, so a handler that takes 200 ms still leaves 50 ms for
    // writing before the next one.
    m_volgendePomp = m_klok.elapsed() + kPompMs;
}

void GedcomExport::LeegVerzamelingen()
{
    bronnen.clear();
    notities.clear();
    gezinnen.clear();
}

void GedcomExport::Voortgang()
{
    // The position is held at the maximum, because steps may outnumber the estimate.
    if (onVoortgang) onVoortgang(m_maximum, std::min(m_positie, m_maximum));
}

void GedcomExport::SchrijfHeader()
{
    GedcomWriter& w = *m_schrijver;
    const bool extensies = voorkeuren.ExportNonStandardTags;
    w.SchrijfRegel(0, "0 HEAD");
    w.SchrijfRegel(1, "1 SOUR STIRWEN");
    QString tekst = versie;
    // The version set on the object goes first, then that of the running program; "-" keeps the
    // line from having no value.
    if (tekst.isEmpty()) tekst = StwVersion::RunningProgram().Text(QStringLiteral("-"));
    if (tekst.isEmpty()) tekst = QStringLiteral("-");
    w.SchrijfRegel(2, QStringLiteral("2 VERS ") + tekst, true);
    w.SchrijfRegel(2, "2 NAME Stirwen");
    w.SchrijfRegel(2, QStringLiteral("2 CORP ") + kOrganisatie, false);
    w.SchrijfRegel(3, QStringLiteral("3 ADDR ") + kOrganisatieAdres, false);
    // The moment is read once, so date and time belong together around midnight; klok can replace
    // the system clock.
    const QDateTime nu = klok ? klok() : QDateTime::currentDateTime();
    const QDate datum = nu.date();
    w.SchrijfDatum(1, objDate(std::uint8_t(datum.day()), std::uint8_t(datum.month()), std::uint16_t(datum.year())).Value());
    const QTime tijd = nu.time();
    w.SchrijfRegel(2, QStringLiteral("2 TIME ") + TweeCijfers(tijd.hour()) + u':' + TweeCijfers(tijd.minute()) + u':' +
                          TweeCijfers(tijd.second()),
                   false);

    const auto& u = gebruiker;
    if (!u.Name.isEmpty()) w.SchrijfRegel(1, QStringLiteral("1 SUBM ") + u.Name, true);
    else w.SchrijfRegel(1, "1 SUBM Unknown");
    bool adres = false;
    // The first filled part becomes the ADDR line and the later ones its CONT lines, so the
    // address has no empty lines. Without a street, postcode and place form the ADDR line and the
    // county the first CONT.
    const auto adresRegel = [&](const QString& waarde) {
        if (waarde.isEmpty()) return;
        if (adres) w.SchrijfRegel(3, QStringLiteral("3 CONT ") + waarde, true);
        else w.SchrijfRegel(2, QStringLiteral("2 ADDR ") + waarde, true);
        adres = true;
    };
    adresRegel(u.Street);
    if (!u.Zip.isEmpty() && !u.Place.isEmpty()) adresRegel(u.Zip + u' ' + u.Place);
    else adresRegel(u.Zip.isEmpty() ? u.Place : u.Zip);
    adresRegel(u.County);
    adresRegel(u.Land);
    if (!u.Telephone.isEmpty()) w.SchrijfRegel(2, QStringLiteral("2 PHON ") + u.Telephone, true);
    if (extensies) {
        if (!u.Fax.isEmpty()) w.SchrijfRegel(2, QStringLiteral("2 _FAX ") + u.Fax, true);
        if (!u.Email.isEmpty()) w.SchrijfRegel(2, QStringLiteral("2 _EMAI ") + u.Email, true);
        if (!u.WWW.isEmpty()) w.SchrijfRegel(2, QStringLiteral("2 _WWW ") + u.WWW, true);
    }
    w.SchrijfRegel(1, "1 GEDC");
    w.SchrijfRegel(2, "2 VERS 5.5");
    w.SchrijfRegel(2, "2 FORM Lineage-Linked");
    // A set outside 0 to 6 is written as ASCII, and says so.
    QString woord = GedcomWriter::CharacterSetWord(w.CharacterSet());
    if (woord.isEmpty()) woord = GedcomWriter::CharacterSetWord(GedcomAscii);
    w.SchrijfRegel(1, QStringLiteral("1 CHAR ") + woord, false);
}

void GedcomExport::SchrijfTrailer()
{
    m_schrijver->SchrijfRegel(0, "0 TRLR");
}

// The only way into Schrijven. Handlers such as onPomp and onVraag run during the export and may
// end up here again: they get AlBezig, and the running export keeps its state. The cleanup after
// the try block runs for each outcome, and an exception leaves the outcome at Mislukt.
GedcomExport::Uitkomst GedcomExport::SchrijfBestand(const QString& pad, int vraagStandaard)
{
    if (m_bezig) return Uitkomst::AlBezig;
    BezigVlag vlag(m_bezig);
    Uitkomst uitkomst = Uitkomst::Mislukt;
    try {
        uitkomst = Schrijven(pad, vraagStandaard);
    } catch (const std::bad_alloc&) {
        Fout(Vertaal(QStringLiteral("Onvoldoende geheugen")));
    } catch (const StwError& e) {
        Fout(e.Message());
    } catch (const std::exception& e) {
        Fout(QString::fromLocal8Bit(e.what()));
    }
    LeegVerzamelingen();
    VergeetTeksten();
    nietGekopieerd.clear();
    VergeetLijst();
    return uitkomst;
}

// Checks the path and asks before replacing a file, then opens the file, writes all phases and
// commits as the last step. Each earlier return leaves Commit uncalled. The resets at the start
// make a run independent of what was collected on the object before it.
GedcomExport::Uitkomst GedcomExport::Schrijven(const QString& getypt, int vraagStandaard)
{
    VergeetTeksten();
    LeegVerzamelingen();
    nietGekopieerd.clear();
    VergeetLijst();
    m_positie = 0;
    m_maximum = 0;
    m_geschreven = 0;
    m_schrijffout.clear();
    m_klok.start();
    m_volgendePomp = kPompMs;

    const auto fase = [this](Fase f) {
        if (onFase) onFase(f);
    };
    fase(Fase::Kop);
    m_mediaMap = MediaMapVan(getypt);
    m_pad = MetExtensie(getypt);
    // A path without a file name (empty, or a folder) names no GEDCOM file.
    if (QFileInfo(getypt).fileName().isEmpty()) {
        // The test is on the typed path, because MetExtensie has already turned an empty path into
        // ".ged", which does have a file name.
        Fout(Vertaal(QStringLiteral("De opgegeven padnaam is niet correct.")));
        return Uitkomst::Mislukt;
    }
    const QFileInfo info(m_pad);
    const QString map = info.absolutePath();
    if (!QDir().mkpath(map) || !QFileInfo(map).isDir()) {
        Fout(Vertaal(QStringLiteral("De opgegeven padnaam is niet correct.")) + QStringLiteral("\r\n") +
             Vertaal(QStringLiteral("Map ")) + QDir::toNativeSeparators(map) +
             Vertaal(QStringLiteral(" kan niet gemaakt worden.")));
        return Uitkomst::Mislukt;
    }
    // exists() follows links and is false for a link whose target is gone; isSymLink makes the
    // question come up for that case too. Without onVraag the answer is no, so nothing is replaced
    // unasked.
    if (QFileInfo::exists(m_pad) || info.isSymLink()) {
        const QString vraag = m_pad + Vertaal(QStringLiteral(" bestaat al.")) + QStringLiteral("\r\n") +
                              Vertaal(QStringLiteral("Wilt u het vervangen?"));
        if (!onVraag || !onVraag(vraag, vraagStandaard)) return Uitkomst::Geweigerd;
    }

    std::unique_ptr<StwAtomicFile> bestand;
    // Made with the file; ends before it, after the writer handed over its
    // last bytes (the writer goes first).
    std::optional<BlokSchrijver> blokken;
    // The writer goes before the file, on every way out: it hands what it holds
    // to the file's stream.
    struct SchrijverWeg
    {
        std::unique_ptr<GedcomWriter>& schrijver;
        ~SchrijverWeg() { schrijver.reset(); }
    } schrijverWeg{m_schrijver};
    try {
        bestand = std::make_unique<StwAtomicFile>(m_pad);
    } catch (const StwError& e) {
        Fout(Vertaal(QStringLiteral("GEDCOM-bestand ")) + m_pad + Vertaal(QStringLiteral(" kan niet geschreven worden: ")) +
             e.Message());
        return Uitkomst::Mislukt;
    }
    blokken.emplace(bestand->Stream());
    m_schrijver = std::make_unique<GedcomWriter>(voorkeuren.CharacterSet, [this, &blokken](const char* data, qsizetype n) {
        // After the first failure every block is refused, so m_schrijffout keeps the first
        // message.
        if (!m_schrijffout.isEmpty()) return false;
        // A negative testFoutNaBytes turns this off. With 1000, 900 bytes accepted and a block of
        // 200, the block is refused as if the disk were full. m_geschreven counts bytes handed to
        // the queue, which may not be on disk yet.
        if (testFoutNaBytes >= 0 && m_geschreven + n > testFoutNaBytes) {
            m_schrijffout = StwError(QStringLiteral("Er is onvoldoende ruimte op de schijf.")).Message();
            return false;
        }
        if (!blokken->Geef(data, n, m_schrijffout)) return false;
        m_geschreven += n;
        return true;
    });
    m_schrijver->exportNonStandardTags = voorkeuren.ExportNonStandardTags;

    const std::uint32_t aantal = m_boom ? m_boom->Personenlijst().SortedCount() : 0;
    // At first the maximum is an estimate that counts every note, source and relation of the tree.
    // After the persons it is replaced by the numbers really collected.
    m_maximum = aantal;
    if (m_boom) {
        if (auto* t = m_boom->Tekstbestand(stwf::Notitie)) m_maximum += t->Count();
        if (auto* t = m_boom->Tekstbestand(stwf::Bron)) m_maximum += t->Count();
        m_maximum += m_boom->RelatieIdx.Count();
    }
    Voortgang();

    m_schrijver->SchrijfBOM(m_schrijver->CharacterSet());
    SchrijfHeader();

    fase(Fase::Personen);
    for (std::uint32_t positie = 0; positie < aantal && m_schrijver->Ok(); ++positie) {
        if ((positie & 63) == 0) Pomp();
        // positie is a place in the sorted list and not a person number. Each record writer may be
        // unset; with none of them the file holds only header and trailer.
        if (schrijvers.persoon) schrijvers.persoon(*this, positie);
        ++m_positie;
    }

    if (m_lezer) m_lezer->Wacht();
    fase(Fase::Verzamelingen);
    m_maximum = std::int64_t(aantal) + std::int64_t(bronnen.size()) + std::int64_t(notities.size()) +
                std::int64_t(gezinnen.size());
    Voortgang();
    if (schrijvers.gezinnen) schrijvers.gezinnen(*this);
    if (schrijvers.bronnen) schrijvers.bronnen(*this);
    if (schrijvers.notities) schrijvers.notities(*this);
    SchrijfTrailer();
    if (!nietGekopieerd.empty())
        Log(Vertaal(QStringLiteral("Materiaalbestanden niet gekopieerd: ")) +
            QString::number(nietGekopieerd.size()));
    m_positie = m_maximum;
    Voortgang();

    fase(Fase::Bewaren);
    // Flush must come first: it hands the last lines to the queue, and Wacht then waits until the
    // thread has written them. A write error of an earlier block may show up only here.
    if (!m_schrijver->Flush() || !blokken->Wacht(m_schrijffout)) {
        Fout(Vertaal(QStringLiteral("GEDCOM-bestand ")) + m_pad + Vertaal(QStringLiteral(" kan niet geschreven worden: ")) +
             m_schrijffout);
        return Uitkomst::Mislukt;
    }
    // The writer goes now, while its target still accepts blocks, so nothing can follow the
    // commit; the guard above then finds it already empty.
    m_schrijver.reset();
    try {
        bestand->Commit();
    } catch (const StwError& e) {
        Fout(Vertaal(QStringLiteral("GEDCOM-bestand ")) + m_pad + Vertaal(QStringLiteral(" kan niet geschreven worden: ")) +
             e.Message());
        return Uitkomst::Mislukt;
    }
    fase(Fase::Klaar);
    return Uitkomst::Gereed;
}
