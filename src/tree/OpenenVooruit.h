#pragma once
// The read ahead of opening a tree: the workers that read the person records,
// the text stores and the relation index while the rest of the opening goes
// on, and what the opening (tree/StamboomOpenen.cpp) takes from them.

#include "base/DeveloperLog.h"
#include "person/objPersonenLijst.h"
#include "platform/DescriptorCalls.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/DataFile.h"
#include "store/IndexFile.h"
#include "store/TekstVooraf.h"
#include "tree/StamboomContainer.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Stamboom;

namespace OpenenVooruit {

// Whether the opening hands work to workers: only on the main thread, which
// serves what a worker must have done there (a message) while it waits for it,
// and only while the store may be changed from any thread (not read-only: a
// worker that reads an index journal may fold it, which in read-only mode only
// one registered thread may).
bool MetWerkers();

// A piece of the opening's work on a worker of its own.
class Opdracht final : public StwThread
{
public:
    explicit Opdracht(std::function<void()> werk) : m_werk(std::move(werk)) {}
    ~Opdracht() override { WaitFor(); }

protected:
    void Execute() override { m_werk(); }

private:
    std::function<void()> m_werk;
};

// Reads one index file on a worker of its own.
class IndexLezer final : public StwThread
{
public:
    explicit IndexLezer(objIndexFile& index) : m_index(index) {}
    ~IndexLezer() override { WaitFor(); }
    bool Gelezen() const { return m_gelezen.load(); }

protected:
    void Execute() override
    {
        StwThread::NameThreadForDebugging(QStringLiteral("Index lezen"));
        m_gelezen.store(m_index.Read());
    }

private:
    objIndexFile& m_index;
    std::atomic<bool> m_gelezen{false};
};

// The person records as the file holds them, read for the person list: the
// records in use with their slot, and the hash of them that labels a kept
// person order.
struct GelezenPersonen
{
    std::vector<PERSOON> personen;
    std::uint64_t hash = 0;
    // The records indexed by number, once they are (then personen is empty),
    // and how many were read.
    std::optional<objPersonenLijst::Geindexeerd> geindexeerd;
    std::size_t aantal = 0;
    int uitkomst = objDataFile::LeesFout;
};

// The person records of bestand as the file holds them.
GelezenPersonen LeesPersoonRecords(DataFile<PERSOON>& bestand);

// Whether the person records read from the container may stay in a map of it
// (on unless a test turns it off, to compare with the records copied).
std::atomic<bool>& PersonenInKaartToegestaan();

// The person member's bytes as the container holds them, read as
// DataFile::ReadAll reads the unpacked member: the whole slots after the
// header, indexed in place in a private map of them (the list then holds the
// map, and a change of a record copies its page only), or, where they cannot
// be mapped, copied about a mebibyte per positioned read. Nothing when the
// container is not sound or holds no person member; lengte is the member's
// length.
std::optional<GelezenPersonen> LeesPersoonRecordsUitContainer(StwFileStream& in, const QString& baseName,
                                                              const QString& lidNaam, qint64& lengte);

// The container file as one descriptor saw it: a read of its members is a read
// of the file the unpack copied only while its path still names this file,
// unchanged.
struct ContainerStand
{
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::int64_t grootte = 0;
    std::int64_t gewijzigdNs = 0;

    static ContainerStand Van(const StwFileStatus& st)
    {
        return ContainerStand{st.device, st.inode, st.size, st.modifiedNs};
    }
    bool operator==(const ContainerStand& o) const
    {
        return dev == o.dev && ino == o.ino && grootte == o.grootte && gewijzigdNs == o.gewijzigdNs;
    }
};

// The person records of an opening, read on a worker while the text stores and
// indexes load: nothing of the opening reads or writes the person file before
// the person list is filled, unless a text move that a crash interrupted must
// be finished first (then nothing is read ahead). The list takes the records
// only from the opening that started the read; any other fill reads the file.
class PersonenVooruit
{
public:
    PersonenVooruit(const Stamboom* boom, DataFile<PERSOON>& bestand)
        : PersonenVooruit(boom,
                          [&bestand] { return std::optional<GelezenPersonen>(LeesPersoonRecords(bestand)); })
    {
    }
    // Reads the person member from the container while it is unpacked: the
    // container, opened here, before the unpack opens it.
    PersonenVooruit(const Stamboom* boom, const QString& container, const QString& baseName,
                    const QString& lidNaam)
        : m_boom(boom)
    {
        auto in = std::make_shared<StwFileStream>(container, StwOpenMode::Read);
        const StwFileStatus st = FileStatusOf(in->NativeHandle());
        if (!st.Exists())
            throw StwError(QStringLiteral("Geen stand van ") + container);
        m_container = container;
        m_stand = ContainerStand::Van(st);
        Begin([this, in, baseName, lidNaam] {
            return LeesPersoonRecordsUitContainer(*in, baseName, lidNaam, m_lidLengte);
        });
    }
    ~PersonenVooruit() { Wacht(); }
    const Stamboom* Boom() const { return m_boom; }
    bool UitContainer() const { return m_stand.has_value(); }
    void Wacht()
    {
        if (m_werk) m_werk->WaitFor();
    }
    // Whether what the read from the container gives is what the unpacked
    // person file holds: the container's path still names the file that was
    // read, unchanged (the unpack opened that path in between), and the
    // member's length is that of the file at lid. Waits for the read.
    bool PastBij(const QString& lid)
    {
        Wacht();
        if (!m_stand || !m_klaar) return false;
        const StwFileStatus st = FileStatusFollow(m_container);
        if (!st.Exists() || !(ContainerStand::Van(st) == *m_stand))
            return false;
        const StwFileStatus bestand = FileStatusFollow(lid);
        return bestand.IsRegular() && qint64(bestand.size) == m_lidLengte;
    }
    // The records read, once; nothing when the read failed.
    std::optional<GelezenPersonen> Neem()
    {
        Wacht();
        if (!m_klaar || !m_werk->FatalException().isEmpty() || m_gelezen.uitkomst != objDataFile::LeesOk)
            return std::nullopt;
        m_klaar = false;
        return std::move(m_gelezen);
    }

private:
    PersonenVooruit(const Stamboom* boom, std::function<std::optional<GelezenPersonen>()> lees) : m_boom(boom)
    {
        Begin(std::move(lees));
    }
    void Begin(std::function<std::optional<GelezenPersonen>()> lees)
    {
        m_werk = std::make_unique<Opdracht>([this, lees = std::move(lees)] {
            StwThread::NameThreadForDebugging(QStringLiteral("Personen lezen"));
            try {
                if (std::optional<GelezenPersonen> gelezen = lees()) {
                    m_gelezen = std::move(*gelezen);
                    // Indexed by number here too (a read in place already is):
                    // the fill only orders them.
                    if (m_gelezen.uitkomst == objDataFile::LeesOk && !m_gelezen.geindexeerd) {
                        m_gelezen.aantal = m_gelezen.personen.size();
                        m_gelezen.geindexeerd = objPersonenLijst::Indexeer(std::move(m_gelezen.personen));
                        m_gelezen.personen = {};
                    }
                    m_klaar = true;
                }
            } catch (const std::exception& e) {
                // The fill reads the file itself, as without a worker.
                DeveloperLogException(QStringLiteral("Stamboom::VulPersonenlijst"), e);
            }
        });
        m_werk->Start();
    }

    const Stamboom* m_boom;
    GelezenPersonen m_gelezen;
    bool m_klaar = false;
    QString m_container;
    std::optional<ContainerStand> m_stand;
    qint64 m_lidLengte = -1;
    std::unique_ptr<Opdracht> m_werk;
};

// The read ahead of the opening on the main thread (openings run there only).
std::unique_ptr<PersonenVooruit>& Vooruit();

// The text stores of an opening that unpacks, read from the container on a
// few workers while the unpack copies the members: each member's bytes with
// positioned reads of the descriptor opened here (before the unpack opens the
// container), and with them what the store's load makes of the bytes alone
// (store/TekstVooraf.h). A store takes its member's bytes only while the
// container's path still names the file read, unchanged, and its own file has
// the member's length; anything else reads its file as before.
class TekstenVooruit
{
public:
    TekstenVooruit(const Stamboom* boom, const QString& container, const QString& baseName,
                   std::vector<QString> lidNamen)
        : m_boom(boom), m_container(container), m_leden(lidNamen.size())
    {
        m_in = std::make_shared<StwFileStream>(container, StwOpenMode::Read);
        const StwFileStatus st = FileStatusOf(m_in->NativeHandle());
        if (!st.Exists())
            throw StwError(QStringLiteral("Geen stand van ") + container);
        m_stand = ContainerStand::Van(st);
        // The first worker finds the members (one stream, read from its
        // start), then all read them, the longest first.
        const auto werk = [this, baseName, lidNamen] {
            StwThread::NameThreadForDebugging(QStringLiteral("Teksten lezen"));
            std::call_once(m_gezocht, [&] {
                for (std::size_t i = 0; i < m_leden.size(); ++i)
                    if (const std::optional<StamboomContainer::LidPlaats> plaats =
                            StamboomContainer::ZoekLid(*m_in, baseName, lidNamen[i]))
                        m_leden[i].plaats = *plaats;
                for (std::size_t i = 0; i < m_leden.size(); ++i)
                    m_rij.push_back(i);
                std::stable_sort(m_rij.begin(), m_rij.end(), [this](std::size_t a, std::size_t b) {
                    return m_leden[a].plaats.lengte > m_leden[b].plaats.lengte;
                });
            });
            for (std::size_t k; (k = m_volgende.fetch_add(1)) < m_rij.size();)
                Lees(m_leden[m_rij[k]]);
        };
        for (int n = 0; n < 3; ++n) {
            m_werkers.push_back(std::make_unique<Opdracht>(werk));
            m_werkers.back()->Start();
        }
    }
    ~TekstenVooruit() { Wacht(); }
    const Stamboom* Boom() const { return m_boom; }
    void Wacht()
    {
        for (const auto& w : m_werkers)
            w->WaitFor();
    }
    // The bytes of the member at positie, once, for the store file at lid.
    TekstVooraf::BeeldPtr Neem(std::size_t positie, const QString& lid)
    {
        Wacht();
        if (positie >= m_leden.size() || !m_leden[positie].beeld) return nullptr;
        if (!m_ongewijzigd) {
            const StwFileStatus st = FileStatusFollow(m_container);
            m_ongewijzigd = st.Exists() && ContainerStand::Van(st) == m_stand;
        }
        TekstVooraf::BeeldPtr beeld = std::move(m_leden[positie].beeld);
        if (!*m_ongewijzigd) return nullptr;
        const StwFileStatus st = FileStatusFollow(lid);
        if (!st.IsRegular() || qint64(st.size) != m_leden[positie].plaats.lengte)
            return nullptr;
        return beeld;
    }

private:
    struct Lid
    {
        StamboomContainer::LidPlaats plaats{0, -1};
        TekstVooraf::BeeldPtr beeld;
    };
    void Lees(Lid& lid)
    {
        if (lid.plaats.lengte <= 0 || lid.plaats.lengte > std::numeric_limits<std::int32_t>::max()) return;
        const int fd = m_in->NativeHandle();
        const qint64 begin = lid.plaats.offset;
        try {
            lid.beeld = TekstVooraf::Maak(
                static_cast<std::uint32_t>(lid.plaats.lengte), sizeof(char16_t),
                [fd, begin](char* naar, std::uint32_t bytes) {
                    return ReadAtOffset(fd, naar, qint64(bytes), begin) == qint64(bytes);
                });
        } catch (const std::exception& e) {
            // The store reads its file itself.
            DeveloperLogException(QStringLiteral("Stamboom::OpenTekstbestanden"), e);
            lid.beeld.reset();
        }
    }

    const Stamboom* m_boom;
    QString m_container;
    ContainerStand m_stand;
    std::optional<bool> m_ongewijzigd;
    std::shared_ptr<StwFileStream> m_in;
    std::vector<Lid> m_leden;
    std::once_flag m_gezocht;
    std::vector<std::size_t> m_rij;
    std::atomic<std::size_t> m_volgende{0};
    std::vector<std::unique_ptr<Opdracht>> m_werkers;
};

// The read ahead of the text stores of the opening on the main thread.
std::unique_ptr<TekstenVooruit>& TekstenVooraf();

// How many stores the last opening that unpacked was offered bytes read from
// the container.
int& Aangeboden();

// Waits for and drops the read ahead of boom's opening.
void VergeetVooruit(const Stamboom* boom);

} // namespace OpenenVooruit
