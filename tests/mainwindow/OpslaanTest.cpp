// Save, save-as and the partial copy from the main window: the target's name,
// the free-space rule, a tree saved under another name, the working folder of
// another tree at the target and failures that leave the open tree as it was.

#include "BoomVensterFixture.h"

#include "mainwindow/Opslaan.h"
#include "platform/FileLock.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/StamboomPaden.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <optional>

namespace {

// Reads a whole file for comparison. A file that cannot be opened gives the same empty result as
// an empty one, so tests that depend on the difference also check whether the file exists.
QByteArray Bytes(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Number and name of every person of the tree, in person order.
std::vector<std::pair<std::uint32_t, QString>> Personen(Stamboom& boom)
{
    // A named object, so that its effect lasts until the function returns and covers every name
    // read in the loop.
    const nsStirwen::PrivacyScope open(false);
    std::vector<std::pair<std::uint32_t, QString>> uit;
    const objPersonenLijst& lijst = boom.Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const PERSOON_REC r = *lijst.Find(lijst.SortedAt(i));
        uit.emplace_back(r.Persoon.Nummer, boom.PersoonRegel(r, true));
    }
    // Sorting by number, then by text, drops the order of the tree's own list. Two trees with the
    // same people then compare equal even if their lists are ordered differently.
    std::sort(uit.begin(), uit.end());
    return uit;
}

// Only an exact ".stwf" at the end counts as the extension; after anything else it is appended, so
// "Kopie.STWF" becomes "Kopie.STWF.stwf". A null second value means that no path may come back, as
// for a ".sqlite3" name.
TEST(OpslaanDoelPad, AppendsTheTreeExtensionCaseSensitively)
{
    const std::pair<const char*, const char*> gevallen[] = {
        {"/b/Kopie", "/b/Kopie.stwf"},
        {"/b/Kopie.stwf", "/b/Kopie.stwf"},
        {"/b/Kopie.STWF", "/b/Kopie.STWF.stwf"},
        {"/b/Kopie.stw", "/b/Kopie.stw.stwf"},
        {"/b/Kopie.sqlite3", nullptr},
    };
    for (const auto& [in, uit] : gevallen) {
        const auto pad = Opslaan::DoelPad(QString::fromUtf8(in));
        if (uit)
            EXPECT_EQ(pad.value_or(QString()), QString::fromUtf8(uit)) << in;
        else
            EXPECT_FALSE(pad.has_value()) << in;
    }
}

// The space needed is twice the tree's size with a floor of 5 MiB. Less free space than the size
// itself is Onvoldoende, less than the space needed is Krap, and the rest is Genoeg.
TEST(OpslaanRuimte, RefusesAsksOrWritesByTheFreeSpace)
{
    constexpr std::int64_t MiB = 1048576;
    struct Geval
    {
        std::int64_t grootte, vrij;
        Opslaan::Ruimte oordeel;
        std::int64_t nodig;
    };
    // The 4 MiB rows walk along both limits, with 8 MiB needed: 3 free is too little, 4 and 6 are
    // tight, 8 is enough. With size 0 and nothing free, 0 is not below 0, so the verdict is Krap
    // and not Onvoldoende. An unknown free space still reports the amount needed.
    const Geval gevallen[] = {
        {1 * MiB, 100 * MiB, Opslaan::Ruimte::Genoeg, 5 * MiB},
        {4 * MiB, 100 * MiB, Opslaan::Ruimte::Genoeg, 8 * MiB},
        {2 * MiB, 3 * MiB, Opslaan::Ruimte::Krap, 5 * MiB},     // below twice the size and below 5 MiB
        {1 * MiB, 4 * MiB, Opslaan::Ruimte::Krap, 5 * MiB},     // below the floor only
        {4 * MiB, 6 * MiB, Opslaan::Ruimte::Krap, 8 * MiB},     // below twice the size only
        {4 * MiB, 8 * MiB, Opslaan::Ruimte::Genoeg, 8 * MiB},
        {4 * MiB, 3 * MiB, Opslaan::Ruimte::Onvoldoende, 8 * MiB},
        {4 * MiB, 4 * MiB, Opslaan::Ruimte::Krap, 8 * MiB},
        {400 * MiB, -1, Opslaan::Ruimte::Genoeg, 800 * MiB},    // free space unknown: no test
        {0, 0, Opslaan::Ruimte::Krap, 5 * MiB},
    };
    for (const Geval& g : gevallen) {
        const Opslaan::RuimteOordeel r = Opslaan::BeoordeelRuimte(g.grootte, g.vrij);
        EXPECT_EQ(r.oordeel, g.oordeel) << g.grootte << " " << g.vrij;
        EXPECT_EQ(r.nodig, g.nodig) << g.grootte << " " << g.vrij;
    }
    // The amount goes in as bytes and appears in the text as whole units of 1048576.
    EXPECT_EQ(Opslaan::OnvoldoendeMelding(8 * MiB),
              QStringLiteral("Er is onvoldoende ruimte om de stamboom te bewaren. Maak ruimte op de schijf of bewaar "
                             "de stamboom op een schijf met minimaal 8 Mb beschikbare ruimte."));
    EXPECT_EQ(Opslaan::KrapVraag(5 * MiB),
              QStringLiteral("Er is voldoende ruimte om de stamboom te bewaren, maar er is onvoldoende ruimte om de "
                             "stamboom vanaf deze schijf te openen.\r\nOm het bestand te kunnen openen moet er "
                             "namelijk minimaal 5 Mb beschikbare ruimte zijn.\r\nHet bestand toch bewaren?"));
}

// Starts each test with Oud.stwf open and one added person that the file does not hold yet. That
// difference lets the tests tell an untouched file, compared with oudBytes, from a lost change,
// compared with stand.
class OpslaanVenster : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        oud = BewaardeBoom(QStringLiteral("Oud.stwf"), 30);
        ASSERT_FALSE(oud.isEmpty());
        ASSERT_TRUE(Venster().OpenBestand(oud, true));
        // Taken after opening and before the change, so a later difference means that the file was
        // written.
        oudBytes = Bytes(oud);
        // An unsaved change: a person added after the last save.
        PERSOON_REC nieuw;
        nieuw.Persoon.Geslacht = GeslachtVrouw;
        // The first name goes into the tree's text file, and the record keeps what SetText returns
        // for it.
        nieuw.Persoon.Voornamen = Venster().Boom()->Tekstbestand(stwf::Voornaam)->SetText(u"Aaltje", true);
        toegevoegd = Venster().Boom()->PersoonToevoegen(nieuw, true);
        ASSERT_NE(toegevoegd, 0u);
        ASSERT_TRUE(Venster().Boom()->HeeftWijzigingen());
        // Includes the unsaved person; a copy that was written from the open tree must show
        // exactly these people.
        stand = Personen(*Venster().Boom());
    }
    // Replaces the question for a location: it records the proposal the window makes and returns
    // the given choice. No value stands for a cancelled choice. The choice is captured by value,
    // because the service is called after this method has returned.
    void Kies(std::optional<Opslaan::Locatie> keuze)
    {
        m_hoofdvensterDiensten->VraagLocatie = [this, keuze](TFrmPersoon&, const Opslaan::Voorstel& v) {
            voorstel = v;
            return keuze;
        };
    }
    // Empty when no tree is open, so a comparison with a path then fails instead of reading a tree
    // that is not there.
    QString OpenPad() const { return m_venster->Boom() ? m_venster->Boom()->Paden().Container() : QString(); }

    QString oud;
    QByteArray oudBytes;
    std::uint32_t toegevoegd = 0;
    std::vector<std::pair<std::uint32_t, QString>> stand;
    // Stays empty until the window asks for a location, which lets a test check that it did ask.
    std::optional<Opslaan::Voorstel> voorstel;
};

// The new file takes over the open tree with its changes, while the old file keeps the state of
// its last save.
TEST_F(OpslaanVenster, SaveAsOpensTheNewFileWithTheUnsavedChangesAndKeepsTheOldOne)
{
    const QString doel = m_dir.FilePath(QStringLiteral("Nieuw"));
    // The name is chosen without an extension; the window has to add ".stwf", as the check of the
    // open path shows.
    Kies(Opslaan::Locatie{doel, true, false, QString()});
    qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitOpslaanAls")))->trigger();
    ASSERT_TRUE(voorstel);
    EXPECT_EQ(voorstel->Stamboom, m_dir.FilePath(QStringLiteral("Oud")));
    EXPECT_TRUE(voorstel->AlleenStamboom);
    EXPECT_FALSE(voorstel->MetMateriaal);

    EXPECT_EQ(OpenPad(), doel + QStringLiteral(".stwf"));
    ASSERT_TRUE(Venster().Boom());
    EXPECT_EQ(Personen(*Venster().Boom()), stand);
    // The changes go along into the new file, so switching to it must not ask about saving them.
    EXPECT_FALSE(m_meldingen.contains(QStringLiteral("Wijzigingen opslaan?")));
    EXPECT_EQ(Bytes(oud), oudBytes) << "the old file keeps its last saved state";
    // The old tree is really closed: its working folder may not stay behind.
    EXPECT_FALSE(QFileInfo::exists(WerkmapVan(oud)));

    // The old file still opens as it was saved: without the added person.
    ASSERT_TRUE(Venster().OpenBestand(oud, true));
    // The expected people of the old file are those of the open tree minus the one that was never
    // saved there.
    auto zonder = stand;
    std::erase_if(zonder, [&](const auto& p) { return p.first == toegevoegd; });
    EXPECT_EQ(Personen(*Venster().Boom()), zonder);
}

TEST_F(OpslaanVenster, ASqliteNameOrACancelledChoiceDoesNothing)
{
    // The first choice is a cancelled question, the second a name for which no target path exists.
    // Both have to end before anything is written.
    for (const std::optional<Opslaan::Locatie>& keuze :
         {std::optional<Opslaan::Locatie>(), std::optional(Opslaan::Locatie{m_dir.FilePath(QStringLiteral("X.sqlite3")), true, false, {}})}) {
        Kies(keuze);
        Venster().MitOpslaanAlsClick();
        EXPECT_EQ(OpenPad(), oud);
        EXPECT_TRUE(Venster().Boom()->HeeftWijzigingen());
        // The filter also catches an "X.sqlite3.stwf", which would appear if the extension were
        // simply appended.
        EXPECT_EQ(QDir(m_dir.Path()).entryList(QDir::Files).filter(QStringLiteral("X.")), QStringList());
    }
}

// The working folder of another tree at the target: refused while a run holds
// it; otherwise removed only when the user agrees.
TEST_F(OpslaanVenster, AnotherTreesWorkingFolderIsNeverRemovedUnasked)
{
    struct Geval
    {
        const char* naam;
        bool vastgehouden;
        int antwoord; // 6 Ja, 7 Nee
        bool geschreven;
    };
    // "Ja" has to come last: it saves the change and moves the window to the new file, after which
    // oud is no longer the open tree. In "Vast" no question is asked, so its answer plays no part.
    const Geval gevallen[] = {
        {"Vast", true, 6, false},
        {"Nee", false, 7, false},
        {"Ja", false, 6, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const QString doel = m_dir.FilePath(QString::fromUtf8(g.naam) + QStringLiteral(".stwf"));
        const StamboomPaden paden = StamboomPaden::Van(doel);
        // Only the working folder exists, without a tree file beside it. The "WERK" in its data
        // file serves as a mark that shows later whether the folder was left alone.
        ASSERT_TRUE(QDir().mkpath(paden.Werkmap));
        QFile werk(paden.Prefix + QStringLiteral("_sp.qdt"));
        ASSERT_TRUE(werk.open(QIODevice::WriteOnly));
        werk.write("WERK");
        werk.close();
        // Declared inside the loop, so the lock is held during the save and released at the end of
        // the case.
        std::optional<StwFileLock> lock;
        if (g.vastgehouden) {
            lock.emplace(NeemBoomLock(paden));
            ASSERT_TRUE(lock->IsHeld());
        }
        m_meldingen.clear();
        m_antwoorden.clear();
        // In the cases without a lock this first call serves to learn the exact text of the
        // question, which is the key under which the answer is stored. The second call then runs
        // with that answer.
        m_venster->OpslaanAls(doel, QString(), true);
        // The question names the folder; answer it as the case says.
        if (!g.vastgehouden) {
            ASSERT_EQ(m_meldingen.size(), 1);
            EXPECT_TRUE(m_meldingen[0].contains(paden.Werkmap));
            m_antwoorden.insert(m_meldingen[0], QuestionAnswer{g.antwoord, false});
            m_meldingen.clear();
            m_venster->OpslaanAls(doel, QString(), true);
        } else {
            ASSERT_EQ(m_meldingen.size(), 1);
            // A held folder gives a refusal instead of a question, so the user cannot agree to its
            // removal.
            EXPECT_EQ(m_meldingen[0], doel + QStringLiteral(" is momenteel geopend en kan niet overschreven worden."));
        }
        EXPECT_EQ(QFileInfo::exists(doel), g.geschreven);
        EXPECT_EQ(OpenPad(), g.geschreven ? doel : oud);
        if (!g.geschreven) {
            // After a refusal the other tree's data is unchanged and the open tree still has its
            // unsaved change.
            EXPECT_EQ(Bytes(paden.Prefix + QStringLiteral("_sp.qdt")), QByteArray("WERK"));
            EXPECT_TRUE(Venster().Boom()->HeeftWijzigingen());
        } else {
            EXPECT_EQ(Personen(*Venster().Boom()), stand);
            return;
        }
    }
}

TEST_F(OpslaanVenster, AFailedPackKeepsTheTreeOpenUnderItsOldName)
{
    const QString doel = m_dir.FilePath(QStringLiteral("Map.stwf"));
    // A folder with the target's own name makes it impossible to put a file there, which forces
    // the failure.
    ASSERT_TRUE(QDir().mkpath(doel));
    m_meldingen.clear();
    Venster().OpslaanAls(doel, QString(), true);
    ASSERT_FALSE(m_meldingen.isEmpty());
    // Only the last message is compared; others may come before it.
    EXPECT_EQ(m_meldingen.last(), QStringLiteral("Bestand is niet onder een andere naam bewaard. Controleer of de "
                                                 "schijf vol is, of dat er niet op de schijf geschreven mag worden."));
    // The obstacle itself must not be cleared away to make room for the file.
    EXPECT_TRUE(QFileInfo(doel).isDir());
    EXPECT_EQ(OpenPad(), oud);
    EXPECT_TRUE(Venster().Boom()->HeeftWijzigingen());
    EXPECT_EQ(Personen(*Venster().Boom()), stand);
}

// With false as the last argument a copy is written next to the open tree. The window does not
// move to it, and the change still counts as unsaved afterwards.
TEST_F(OpslaanVenster, ThePartialCopyKeepsTheOpenTreeAndRemovesAStwOfTheName)
{
    const QString stw = m_dir.FilePath(QStringLiteral("Deel.stw"));
    {
        QFile f(stw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Switched off before the copy is made, because the last check expects all people with their
    // full names.
    nsStirwenSettings::PreferencesPrivacy.Active = false;
    Venster().OpslaanAls(m_dir.FilePath(QStringLiteral("Deel")), QString(), false);
    EXPECT_EQ(OpenPad(), oud);
    EXPECT_TRUE(Venster().Boom()->HeeftWijzigingen());
    EXPECT_FALSE(QFileInfo::exists(stw));
    EXPECT_TRUE(Venster().isEnabled());
    // A tree separate from the window opens the copy, so its contents can be checked while the
    // original stays open. The copy also holds the person that was not saved in the original.
    Stamboom kopie(nullptr, true);
    ASSERT_TRUE(kopie.BoomOpenen(m_dir.FilePath(QStringLiteral("Deel.stwf")), false));
    EXPECT_EQ(Personen(kopie), stand);
}

TEST_F(OpslaanVenster, AFailedPartialCopyIsReportedAndTheStwStillRemoved)
{
    const QString stw = m_dir.FilePath(QStringLiteral("Oud.stw"));
    {
        QFile f(stw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The open tree itself is never the copy's target.
    m_meldingen.clear();
    // "Oud" becomes Oud.stwf, the file of the open tree, and is refused for that reason. The bytes
    // and the unsaved change have to stay as they were.
    Venster().OpslaanAls(m_dir.FilePath(QStringLiteral("Oud")), QString(), false);
    EXPECT_EQ(m_meldingen, QStringList({QStringLiteral("Bestand is niet als nieuw stamboombestand bewaard. Controleer "
                                                       "of de schijf vol is, of dat er niet op de schijf geschreven "
                                                       "mag worden.")}));
    EXPECT_EQ(Bytes(oud), oudBytes);
    EXPECT_EQ(OpenPad(), oud);
    EXPECT_TRUE(Venster().Boom()->HeeftWijzigingen());
    // The .stw file of the same name goes even when the copy fails.
    EXPECT_FALSE(QFileInfo::exists(stw));
}

TEST_F(OpslaanVenster, SaveWritesTheTreeAndCloseForgetsTheLastTree)
{
    // Brings the state of the commands up to date with the open tree before the save command is
    // checked.
    Venster().VerversScherm();
    auto* opslaan = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActBestandSave")));
    ASSERT_TRUE(opslaan->isEnabled());
    EXPECT_EQ(opslaan->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    opslaan->trigger();
    EXPECT_FALSE(Venster().Boom()->HeeftWijzigingen());
    EXPECT_NE(Bytes(oud), oudBytes);
    // Set by hand, so that the checks below can tell a kept value from a cleared one.
    Nsprogrammasettings::ProgramSettings.Main.Recent = oud;

    // Cancel in the save question keeps the tree and the last-tree value.
    ASSERT_NE(Venster().Boom()->PersoonToevoegen(PERSOON_REC(), true), 0u);
    // 2 is the answer for cancel; the tree has to stay open.
    m_antwoorden.insert(QStringLiteral("Wijzigingen opslaan?"), QuestionAnswer{2, false});
    Venster().menuBestandSluitenClick();
    EXPECT_EQ(OpenPad(), oud);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Main.Recent, oud);

    // The answer under the same question is replaced: 7 means no, so the tree closes without
    // saving. Only this completed close empties the last-tree value.
    m_antwoorden.insert(QStringLiteral("Wijzigingen opslaan?"), QuestionAnswer{7, false});
    Venster().menuBestandSluitenClick();
    EXPECT_FALSE(Venster().Boom());
    EXPECT_TRUE(Nsprogrammasettings::ProgramSettings.Main.Recent.isEmpty());
}

} // namespace
