// A tree made, filled, saved, closed and opened again: what opening reads is
// what was saved. And the crash cases that need both: a run killed while it
// closes, and a run killed with unsaved edits, on a generated tree.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/BoomVoortgang.h"
#include "tree/StamboomDiensten.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

template <class T> bool ZelfdeBytes(const T& a, const T& b)
{
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(T)) == 0;
}

// The first position where two lists of stored records differ, or -1.
template <class T> long long EersteVerschil(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size()) return static_cast<long long>(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ZelfdeBytes(a[i], b[i])) return static_cast<long long>(i);
    return -1;
}

struct TekstBeeld
{
    std::uint32_t aantal = 0;
    QByteArray bytes;           // the loaded store
    std::vector<QString> tekst; // by id, 1..aantal
};

// Everything of an open tree that saving and opening must carry over.
struct BoomBeeld
{
    std::vector<PERSOON> lijst;  // the person list in its order
    std::vector<PERSOON> slots;  // the person file, every slot
    std::vector<GEBOORTE> geboortes;
    std::vector<OVERLIJDEN> overlijdens;
    std::vector<HUWELIJK> huwelijken;
    std::vector<RELATIE_IDX> relaties;
    std::vector<GEBOORTE_IDX> geboorteIdx;
    std::vector<OVERLIJDEN_IDX> overlijdenIdx;
    std::vector<HUWELIJK_IDX> huwelijkIdx;
    std::vector<TekstBeeld> teksten; // the 26 stores in key order
    std::int32_t sortering = 0;
    QString materiaalMap;
};

template <class T> std::vector<T> Alles(DataFile<T>& file)
{
    std::vector<T> uit;
    EXPECT_EQ(file.ReadAll([&uit](const T& r, std::uint32_t, bool) { uit.push_back(r); }), objDataFile::LeesOk);
    return uit;
}

template <class T> std::vector<T> Alles(IndexFile<T>& index)
{
    std::vector<T> uit;
    for (std::uint32_t i = 0; i < index.Count(); ++i) uit.push_back(index[i]);
    return uit;
}

BoomBeeld Beeld(Stamboom& boom)
{
    BoomBeeld b;
    const objPersonenLijst& lijst = boom.Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::optional<PERSOON_REC> p = lijst.Find(lijst.SortedAt(i));
        EXPECT_TRUE(p.has_value()) << i;
        if (p) b.lijst.push_back(p->Persoon);
    }
    b.slots = Alles(boom.Personen);
    b.geboortes = Alles(boom.Geboortes);
    b.overlijdens = Alles(boom.Overlijdens);
    b.huwelijken = Alles(boom.Huwelijken);
    b.relaties = Alles(boom.RelatieIdx);
    b.geboorteIdx = Alles(boom.GeboorteIdx);
    b.overlijdenIdx = Alles(boom.OverlijdenIdx);
    b.huwelijkIdx = Alles(boom.HuwelijkIdx);
    for (std::int32_t k = kEersteTekstSleutel; k < kAantalSleutels; ++k) {
        TxtFile<char16_t>& store = *boom.Tekstbestand(static_cast<stwf>(k));
        TekstBeeld t;
        t.aantal = store.Count();
        t.bytes = QByteArray(store.Buffer(), qsizetype(store.BufferSize()));
        for (std::uint32_t id = 1; id <= t.aantal + 1; ++id) t.tekst.push_back(store.Tekst(id));
        b.teksten.push_back(std::move(t));
    }
    b.sortering = Nsprogrammasettings::ProgramSettings.PersonsList.Sort;
    b.materiaalMap = nsStamboomSettings::Settings().Path;
    return b;
}

void VerwachtGelijk(const BoomBeeld& a, const BoomBeeld& b)
{
    EXPECT_EQ(EersteVerschil(a.lijst, b.lijst), -1) << "person list (" << a.lijst.size() << ", " << b.lijst.size() << ")";
    EXPECT_EQ(EersteVerschil(a.slots, b.slots), -1) << "person file";
    EXPECT_EQ(EersteVerschil(a.geboortes, b.geboortes), -1) << "births";
    EXPECT_EQ(EersteVerschil(a.overlijdens, b.overlijdens), -1) << "deaths";
    EXPECT_EQ(EersteVerschil(a.huwelijken, b.huwelijken), -1) << "relations";
    EXPECT_EQ(EersteVerschil(a.relaties, b.relaties), -1) << "relation index";
    EXPECT_EQ(EersteVerschil(a.geboorteIdx, b.geboorteIdx), -1) << "birth index";
    EXPECT_EQ(EersteVerschil(a.overlijdenIdx, b.overlijdenIdx), -1) << "death index";
    EXPECT_EQ(EersteVerschil(a.huwelijkIdx, b.huwelijkIdx), -1) << "relation-record index";
    ASSERT_EQ(a.teksten.size(), b.teksten.size());
    for (std::size_t s = 0; s < a.teksten.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "text store " << kStamboomTekstbestanden[s].suffix);
        EXPECT_EQ(a.teksten[s].aantal, b.teksten[s].aantal);
        EXPECT_TRUE(a.teksten[s].bytes == b.teksten[s].bytes);
        EXPECT_TRUE(a.teksten[s].tekst == b.teksten[s].tekst);
    }
    EXPECT_EQ(a.sortering, b.sortering);
    EXPECT_EQ(a.materiaalMap, b.materiaalMap);
}

class BoomRondgang : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen.append(m); });
        m_vorigeDiensten = ZetStamboomDiensten({});
        m_vorigeSort = Nsprogrammasettings::ProgramSettings.PersonsList.Sort;
        nsStirwen::StoreThreadId = CurrentThreadId();
        container = dir.FilePath(QStringLiteral("Rond.stwf"));
    }
    void TearDown() override
    {
        StoreSupport::ZetErrorSink(std::move(m_vorigeSink));
        ZetStamboomDiensten(m_vorigeDiensten);
        Nsprogrammasettings::ProgramSettings.PersonsList.Sort = m_vorigeSort;
    }

    // A generated tree of n persons, saved and closed; its image as saved.
    BoomBeeld MaakBewaardeBoom(std::uint32_t n)
    {
        Nsprogrammasettings::ProgramSettings.PersonsList.Sort = 4;
        auto boom = MaakGevuldeBoom(container, n, 23);
        EXPECT_TRUE(boom);
        if (!boom) return {};
        EXPECT_EQ(boom->Personenlijst().Count(), n);
        nsStamboomSettings::Settings().Path = QStringLiteral("/data/beelden");
        // The user picked another order before saving.
        Nsprogrammasettings::ProgramSettings.PersonsList.Sort = 6;
        BoomBeeld beeld = Beeld(*boom);
        EXPECT_TRUE(boom->BoomBewaren());
        EXPECT_TRUE(boom->BoomSluiten());
        EXPECT_FALSE(QFileInfo::exists(WerkmapVan(container)));
        return beeld;
    }

    // Settings that opening must put back, changed in between.
    static void VerstoorInstellingen()
    {
        Nsprogrammasettings::ProgramSettings.PersonsList.Sort = 0;
        nsStamboomSettings::Settings().Path = QStringLiteral("iets anders");
    }

    static QString WerkmapVan(const QString& c)
    {
        return QFileInfo(c).path() + QStringLiteral("/_0x5C3E1350_") + QFileInfo(c).completeBaseName();
    }

    TempDir dir;
    QString container;
    QStringList meldingen;

private:
    StoreSupport::MessageSink m_vorigeSink;
    StamboomDiensten m_vorigeDiensten;
    std::int32_t m_vorigeSort = 0;
};

// The edit a killed run leaves unsaved: a new person with a new surname.
constexpr std::uint32_t kNieuwNummer = 900001;
const QString kNieuweNaam = QStringLiteral("Onbewaard-Achternaam");

bool BewerkZonderBewaren(Stamboom& boom)
{
    PERSOON_REC nieuw;
    nieuw.Persoon = PERSOON(kNieuwNummer);
    nieuw.Persoon.Slot = static_cast<std::int32_t>(boom.Personen.Count());
    nieuw.Persoon.Achternaam =
        static_cast<std::int32_t>(boom.Tekstbestand(stwf::Achternaam)->ZetTexts({kNieuweNaam}, true)[0]);
    return nieuw.Persoon.Achternaam != 0 && boom.Personen.Append(nieuw.Persoon, true) &&
           boom.Personenlijst().Add(nieuw);
}

// Closes the tree in a child process that is killed with SIGKILL at a close
// step (1 to 5, the steps of the closing window), or, with stap 0, once the
// removal of the working folder has begun (its person file is gone). With
// bewerken the child first makes an edit it does not save. *gedood tells
// whether the kill came; with stap 0 the removal may outrun the watching
// thread, and the child then ends its close normally.
void SluitEnDood(const QString& container, int stap, bool bewerken, bool* gedood = nullptr)
{
    int klaar[2];
    ASSERT_EQ(::pipe(klaar), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::close(klaar[0]);
        auto* boom = new Stamboom(nullptr, true); // never destroyed: the process is killed
        const bool ok = boom->BoomOpenen(container, false) && (!bewerken || BewerkZonderBewaren(*boom));
        const char antwoord = ok ? 'K' : 'F';
        if (::write(klaar[1], &antwoord, 1) != 1 || !ok) ::_exit(2);
        const QString persoonBestand = boom->BestandsNaam(stwf::Persoon);
        boom->ZetSluitVenster([stap, persoonBestand](const QString&) -> std::unique_ptr<BoomVoortgang> {
            struct Doder : BoomVoortgang
            {
                int teller = 0;
                int stap;
                QString bestand;
                void ZetMaximum(int) override {}
                void Stap() override
                {
                    ++teller;
                    if (teller == stap) ::kill(::getpid(), SIGKILL);
                    // Before the removal: watch for the first file to go.
                    if (stap == 0 && teller == 4) {
                        const QByteArray pad = QFile::encodeName(bestand);
                        std::atomic<bool> kijkt{false};
                        std::thread([pad, &kijkt] {
                            kijkt = true;
                            for (;;)
                                if (::access(pad.constData(), F_OK) != 0) ::kill(::getpid(), SIGKILL);
                        }).detach();
                        while (!kijkt) std::this_thread::yield();
                        // The removing thread yields the processor to the watcher.
                        sched_param geen{};
                        ::sched_setscheduler(0, SCHED_IDLE, &geen);
                    }
                }
            };
            auto d = std::make_unique<Doder>();
            d->stap = stap;
            d->bestand = persoonBestand;
            return d;
        });
        boom->BoomSluiten();
        ::_exit(3); // the close ran to its end: no kill happened
    }
    ::close(klaar[1]);
    char a = 0;
    ASSERT_EQ(::read(klaar[0], &a, 1), 1);
    ::close(klaar[0]);
    ASSERT_EQ(a, 'K');
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    const bool dood = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (gedood)
        *gedood = dood;
    else
        ASSERT_TRUE(dood) << "exit " << WEXITSTATUS(status);
    if (!dood) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "the close did not end";
    }
}

} // namespace

TEST_F(BoomRondgang, ASavedClosedAndReopenedTreeReadsBackEqual)
{
    const BoomBeeld bewaard = MaakBewaardeBoom(4000);
    ASSERT_FALSE(bewaard.lijst.empty());
    EXPECT_EQ(bewaard.lijst.size(), 4000u);
    EXPECT_GT(bewaard.relaties.size(), 4000u);
    EXPECT_FALSE(bewaard.geboortes.empty());
    EXPECT_FALSE(bewaard.overlijdens.empty());

    VerstoorInstellingen();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(container, true));
    EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'|').toStdString();
    EXPECT_FALSE(weer.IsGewijzigd());
    EXPECT_EQ(weer.Eigenschappen.AantalPersonen, 4000u);
    VerwachtGelijk(bewaard, Beeld(weer));
}

// A run killed while it closes a saved tree, at each step and while the working
// folder is half removed: the next opening gives the saved tree, unchanged.
TEST_F(BoomRondgang, AKillDuringTheCloseOfASavedTreeGivesTheSavedTree)
{
    const BoomBeeld bewaard = MaakBewaardeBoom(1500);
    for (const int stap : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(testing::Message() << "kill at close step " << stap);
        meldingen.clear();
        const QString werkmap = WerkmapVan(container);
        if (stap == 0) {
            // Killed while the folder was being removed: tried until the kill
            // fell inside the removal (the watcher may come too late).
            bool halfWeg = false;
            for (int poging = 0; poging < 20 && !halfWeg; ++poging) {
                bool gedood = false;
                SluitEnDood(container, stap, false, &gedood);
                halfWeg = gedood && QFileInfo::exists(werkmap);
            }
            ASSERT_TRUE(halfWeg) << "no kill fell inside the removal of the folder";
            EXPECT_FALSE(QFileInfo::exists(werkmap + QStringLiteral("/Rond_sp.qdt")));
        } else {
            SluitEnDood(container, stap, false);
        }
        VerstoorInstellingen();
        Stamboom weer(nullptr, true);
        ASSERT_TRUE(weer.BoomOpenen(container, true));
        EXPECT_FALSE(weer.IsGewijzigd());
        VerwachtGelijk(bewaard, Beeld(weer));
        if (stap == 0) {
            EXPECT_TRUE(meldingen.join(u'|').contains(QStringLiteral("Stirwen is de vorige keer niet goed afgesloten")));
        }
    }
}

// A run killed with unsaved edits, while it works and at each step of its close:
// the edits are offered again as changed on the next opening, on top of the
// saved tree, and nothing is set aside or removed.
TEST_F(BoomRondgang, UnsavedEditsOfAKilledRunAreOfferedAgainAtEveryCloseStep)
{
    const BoomBeeld bewaard = MaakBewaardeBoom(1500);
    for (const int stap : {-1, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "kill at close step " << stap);
        meldingen.clear();
        if (stap < 0) {
            // Killed while editing, before any close.
            const pid_t kind = ::fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) {
                auto* boom = new Stamboom(nullptr, true);
                if (!boom->BoomOpenen(container, false) || !BewerkZonderBewaren(*boom)) ::_exit(2);
                ::kill(::getpid(), SIGKILL);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(kind, &status, 0), kind);
            ASSERT_TRUE(WIFSIGNALED(status));
        } else {
            SluitEnDood(container, stap, true);
        }
        {
            VerstoorInstellingen();
            Stamboom weer(nullptr, true);
            ASSERT_TRUE(weer.BoomOpenen(container, true));
            EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'|').toStdString();
            EXPECT_TRUE(weer.IsGewijzigd());
            const std::optional<PERSOON_REC> nieuw = weer.Personenlijst().Find(kNieuwNummer);
            ASSERT_TRUE(nieuw.has_value());
            EXPECT_EQ(weer.Tekst(TekstBestand::Achternaam, std::uint32_t(nieuw->Persoon.Achternaam)), kNieuweNaam);
            BoomBeeld nu = Beeld(weer);
            EXPECT_EQ(nu.lijst.size(), bewaard.lijst.size() + 1);
            EXPECT_EQ(nu.slots.size(), bewaard.slots.size() + 1);
            // Apart from the edit, the saved tree.
            nu.slots.pop_back();
            std::erase_if(nu.lijst, [](const PERSOON& p) { return p.Nummer == kNieuwNummer; });
            nu.teksten[static_cast<std::size_t>(static_cast<std::int32_t>(stwf::Achternaam) - kEersteTekstSleutel)] = bewaard.teksten[static_cast<std::size_t>(static_cast<std::int32_t>(stwf::Achternaam) - kEersteTekstSleutel)];
            VerwachtGelijk(bewaard, nu);
            EXPECT_TRUE(QDir(dir.Path())
                            .entryList({QStringLiteral("Stirwen-onvolledig-*")}, QDir::Dirs | QDir::Hidden)
                            .isEmpty());
            // The user gives the edits up: the next case starts from the saved tree.
            weer.WijzigingenVerworpen();
        }
        ASSERT_FALSE(QFileInfo::exists(WerkmapVan(container)));
    }
}
