/*
 * Checks how the commands of the main window open, reuse and fill its side windows, using small
 * test windows made through the ZijvensterMakers hook. Each maker notes its kind in the test's
 * Verslag and returns a ProefVenster, which notes the persons and trees it is handed later. The
 * tests then compare that record with the window Zijvensters::Zoek finds for the kind. Open()
 * comes before the commands, as it loads a saved tree and sets m_start; a hook that is needed
 * during loading, such as MaakKader, has to be set before it.
 */
#include "BoomVensterFixture.h"

#include "mainwindow/ZijvensterSoorten.h"
#include "tree/nsStamboomSettings.h"
#include "ui/StirwenForm.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace {

// What the commands did to the windows of the test's makers.
struct Verslag
{
    std::map<int, int> gemaakt;            // kind -> windows made
    std::vector<std::uint32_t> gevolgd;    // VolgPersoon of the person list
    std::vector<Stamboom*> bomen;          // trees handed to the notes window
    std::vector<std::pair<std::uint32_t, std::uint32_t>> vergeleken; // kinship
    std::vector<int> volgorde;             // kinds in the order they were made
};

// One class carries all three interfaces, so it can serve each kind in kSoorten. It does not know
// its own kind; the maker records that. It keeps a reference to the Verslag, which must therefore
// outlive the calls it receives.
class ProefVenster : public StirwenForm,
                     public ZijvensterVolgt,
                     public ZijvensterBoom,
                     public VerwantschapVenster
{
public:
    ProefVenster(QWidget* eigenaar, Verslag& v) : StirwenForm(eigenaar), m_verslag(v)
    {
        // The window flag makes it a top-level window although it has a parent, and being
        // non-modal it leaves the main window free for the next command.
        setWindowFlags(Qt::Window);
        setModal(false);
    }
    void VolgPersoon(std::uint32_t persoon) override { m_verslag.gevolgd.push_back(persoon); }
    void ZetStamboom(Stamboom* boom) override { m_verslag.bomen.push_back(boom); }
    // Only remembered here; the pair is recorded when the second person arrives. The first person
    // must thus be set before the second, or the pair carries the one from an earlier call, or 0
    // if there was none.
    void ToonEerstePersoon(std::uint32_t persoon) override { m_eerste = persoon; }
    void ToonTweedePersoon(std::uint32_t persoon) override { m_verslag.vergeleken.emplace_back(m_eerste, persoon); }

private:
    Verslag& m_verslag;
    std::uint32_t m_eerste = 0;
};

// The person-list frame of the left panel: it reports a chosen row.
class ProefKader : public QWidget, public PersonenlijstKader
{
public:
    using QWidget::QWidget;
    // Tree and refresh calls are ignored, because the tests use this frame only to report a chosen
    // row.
    void ZetStamboom(Stamboom*) override {}
    void Vernieuw(std::uint32_t) override {}
    void ZetRijKeuze(std::function<void(int rij)> keuze) override { m_keuze = std::move(keuze); }
    // Plays the user's click by calling the stored callback directly. ZetRijKeuze must have been
    // called before, since an empty std::function throws.
    void Kies(int rij) { m_keuze(rij); }

private:
    std::function<void(int rij)> m_keuze;
};

// Kind 19 has a maker too, so the material test can show that the command itself held back and not
// that a maker was lacking.
constexpr int kSoorten[] = {2, 4, 5, 10, 13, 14, 15, 19, 20};

class ZijvensterOpdrachtenTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // The kind is captured by value, because the loop variable is gone when a maker runs. The
        // record is reached through this and so gathers the calls of all kinds in one place.
        for (const int soort : kSoorten)
            m_hoofdvensterDiensten->ZijvensterMakers[soort] = [this, soort](TFrmPersoon& venster,
                                                                             Stamboom*) -> StirwenForm* {
                ++m_verslag.gemaakt[soort];
                m_verslag.volgorde.push_back(soort);
                return new ProefVenster(&venster, m_verslag);
            };
    }

    // May be called twice in one test with different names, to replace the open tree; m_start then
    // holds the number belonging to the latest one.
    void Open(std::uint32_t n = 6, const QString& naam = QStringLiteral("zij.stwf"))
    {
        const QString pad = BewaardeBoom(naam, n, &m_start);
        ASSERT_FALSE(pad.isEmpty());
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
    }

    Verslag m_verslag;
    std::uint32_t m_start = 0;
};

} // namespace

TEST_F(ZijvensterOpdrachtenTest, EachCommandReusesTheWindowOfItsKind)
{
    Open();
    // The number beside each command is the kind it must open. Kind 5 is asked for by number
    // through ToonZijvenster.
    const std::pair<int, std::function<void(TFrmPersoon&)>> opdrachten[] = {
        {2, [](TFrmPersoon& v) { v.MenuVensterPersonenlijstClick(); }},
        {4, [](TFrmPersoon& v) { v.Kalender1Click(); }},
        {10, [](TFrmPersoon& v) { v.MenuExtraNotitiesClick(); }},
        {13, [](TFrmPersoon& v) { v.MitVerwantschapClick(); }},
        {14, [](TFrmPersoon& v) { v.ToonGroepVenster(3); }},
        {15, [](TFrmPersoon& v) { v.Rapporten1Click(); }},
        {20, [](TFrmPersoon& v) { v.MitFeitenClick(); }},
        {5, [](TFrmPersoon& v) { v.ToonZijvenster(5); }},
    };
    for (const auto& [soort, opdracht] : opdrachten) {
        SCOPED_TRACE(soort);
        opdracht(Venster());
        StirwenForm* eerste = Zijvensters::Zoek(static_cast<std::uint32_t>(soort));
        ASSERT_NE(eerste, nullptr);
        EXPECT_TRUE(eerste->isVisible());
        // Closed by the user: hidden, and the next command shows the same window.
        eerste->hide();
        opdracht(Venster());
        EXPECT_EQ(Zijvensters::Zoek(static_cast<std::uint32_t>(soort)), eerste);
        EXPECT_TRUE(eerste->isVisible());
        // Equal pointers alone could also come from a new window at a freed address; the count of
        // one rules that out.
        EXPECT_EQ(m_verslag.gemaakt[soort], 1);
    }
}

TEST_F(ZijvensterOpdrachtenTest, PersonListFollowsTheCurrentPersonAndNotesTakeTheTreeEachTime)
{
    Open();
    Venster().MenuVensterPersonenlijstClick();
    Venster().MenuVensterPersonenlijstClick();
    // Two entries for two commands: the current person is passed on again when the window is
    // reused, not just when it is made.
    EXPECT_EQ(m_verslag.gevolgd, (std::vector<std::uint32_t>{m_start, m_start}));
    Venster().MenuExtraNotitiesClick();
    Venster().MenuExtraNotitiesClick();
    EXPECT_EQ(m_verslag.bomen, (std::vector<Stamboom*>{Venster().Boom(), Venster().Boom()}));
}

TEST_F(ZijvensterOpdrachtenTest, AnotherTreeGetsFreshWindows)
{
    Open(4, QStringLiteral("een.stwf"));
    Venster().Kalender1Click();
    // A QPointer turns null when its window is destroyed, so the comparison at the end never
    // touches a stale address.
    QPointer<StirwenForm> eerste = Zijvensters::Zoek(4);
    ASSERT_FALSE(eerste.isNull());
    Open(4, QStringLiteral("twee.stwf"));
    // Opening the second tree already removes the window of the first from the register, before a
    // command asks for a new one.
    EXPECT_EQ(Zijvensters::Zoek(4), nullptr);
    Venster().Kalender1Click();
    EXPECT_EQ(m_verslag.gemaakt[4], 2);
    ASSERT_NE(Zijvensters::Zoek(4), nullptr);
    EXPECT_NE(Zijvensters::Zoek(4), eerste.data());
}

TEST_F(ZijvensterOpdrachtenTest, MaterialWithoutMaterialRecordsDoesNothing)
{
    Open();
    ASSERT_EQ(Venster().Boom()->Materiaal.Count(), 0u);
    Venster().MitMateriaalClick();
    // Uses count() and not the index operator, which would add an entry for 19. No entry at all
    // means the maker never ran.
    EXPECT_EQ(m_verslag.gemaakt.count(19), 0u);
    EXPECT_EQ(Zijvensters::Zoek(19), nullptr);
}

TEST_F(ZijvensterOpdrachtenTest, KinshipComparesThePersonsTheSituationNames)
{
    Open();
    const std::uint32_t ander = Venster().Boom()->Personenlijst().SortedAt(0);
    const std::uint32_t derde = Venster().Boom()->Personenlijst().SortedAt(1);
    // The expected pairs could not tell the reference person from the shown one if both had the
    // same number.
    ASSERT_NE(ander, m_start);
    struct Geval
    {
        // The relative has three states: no value means another page is active, 0 means the
        // relatives page has nobody selected, and another number is the selected person.
        const char* naam;
        std::optional<std::uint32_t> verwant; // none: another page is active
        std::int32_t referentie;
        std::pair<std::uint32_t, std::uint32_t> verwacht;
    };
    // A selected relative goes on the right of the shown person and beats the reference. If it is
    // the shown person, the reference takes the left side. Without a relative the reference stands
    // left, and a reference of 0 puts the shown person on both sides. The tree has no person
    // 987654, so the left side gets 0.
    const Geval gevallen[] = {
        {"relative selected", derde, static_cast<std::int32_t>(ander), {m_start, derde}},
        {"relatives list empty", 0u, static_cast<std::int32_t>(ander), {m_start, m_start}},
        {"relative is the person", m_start, static_cast<std::int32_t>(ander), {ander, m_start}},
        {"other page, reference", std::nullopt, static_cast<std::int32_t>(ander), {ander, m_start}},
        {"other page, no reference", std::nullopt, 0, {m_start, m_start}},
        {"reference vanished", std::nullopt, 987654, {0, m_start}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The window is reused from case to case, so its pairs would otherwise pile up in the
        // record.
        m_verslag.vergeleken.clear();
        nsStamboomSettings::Settings().Reference = g.referentie;
        m_hoofdvensterDiensten->GekozenVerwant = [&g](const TFrmPersoon&) { return g.verwant; };
        Venster().MitVerwantschapClick();
        ASSERT_EQ(m_verslag.vergeleken.size(), 1u);
        EXPECT_EQ(m_verslag.vergeleken[0], g.verwacht);
    }
    EXPECT_EQ(m_verslag.gemaakt[13], 1);
}

TEST_F(ZijvensterOpdrachtenTest, MenuItemsAndKeysReachTheCommands)
{
    Open();
    const std::pair<const char*, int> items[] = {{"ActVensterPersonenlijst", 2}, {"ActVensterKalender", 4},
                                                 {"MenuExtraNotities", 10},     {"MitVerwantschap", 13},
                                                 {"MitGroepen", 14},            {"Rapporten1", 15},
                                                 {"MitFeiten", 20}};
    for (const auto& [naam, soort] : items) {
        SCOPED_TRACE(naam);
        auto* item = qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
        ASSERT_NE(item, nullptr);
        // Whether the item can be chosen is the enabling rules' affair.
        item->setEnabled(true);
        item->trigger();
        // An item tied to the wrong command leaves the count of its own kind at 0, or raises that
        // of another to 2.
        EXPECT_EQ(m_verslag.gemaakt[soort], 1);
    }
    // No two actions of the window share a key.
    std::map<QString, QString> toetsen;
    for (QAction* a : Venster().findChildren<QAction*>()) {
        // Actions without a key would all collide on the empty text.
        if (a->shortcut().isEmpty()) continue;
        // emplace() does not overwrite, so on a clash plek still points to the first action and
        // the message can name both.
        const auto [plek, nieuw] = toetsen.emplace(a->shortcut().toString(), a->objectName());
        EXPECT_TRUE(nieuw) << a->shortcut().toString().toStdString() << ": " << plek->second.toStdString() << " and "
                           << a->objectName().toStdString();
    }
}

TEST_F(ZijvensterOpdrachtenTest, KindWithoutMakerSaysSoAndRegistersNothing)
{
    Open();
    m_hoofdvensterDiensten->ZijvensterMakers.erase(4);
    // Messages from loading the tree are dropped, so the list can be compared whole and must hold
    // exactly this one.
    m_meldingen.clear();
    Venster().Kalender1Click();
    EXPECT_EQ(Zijvensters::Zoek(4), nullptr);
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Kalender...: deze functie is niet beschikbaar.")});
}

TEST_F(ZijvensterOpdrachtenTest, StartUpReopensTheRememberedKindsInOrder)
{
    Open();
    auto& s = Nsprogrammasettings::ProgramSettings;
    s.Calendar.Visible = true;
    s.ReportScreen.Visible = true;
    s.PersonsList.Visible = false;
    const auto& opener = m_hoofdvensterDiensten->OpenZijvenster;
    // Calling an empty hook would throw, so its presence is checked before the loop.
    ASSERT_TRUE(opener);
    for (const int soort : Programma::HeropenSoorten(s))
        opener(Venster(), soort);
    // The record lists the kinds in the order of making, so this checks the sequence as well as
    // the absence of kind 2, whose Visible is off.
    EXPECT_EQ(m_verslag.volgorde, (std::vector<int>{4, 15}));
    EXPECT_TRUE(Zijvensters::Zoek(4)->isVisible());
    EXPECT_TRUE(Zijvensters::Zoek(15)->isVisible());
}

TEST_F(ZijvensterOpdrachtenTest, StartUpPassesKindsWithoutAWindowByInSilence)
{
    Open();
    m_hoofdvensterDiensten->ZijvensterMakers.erase(4);
    m_meldingen.clear();
    // The same lack of a maker gives a message when the user's command asks for the window;
    // through this hook it must stay silent, and kind 15 must still open after it.
    m_hoofdvensterDiensten->OpenZijvenster(Venster(), 4);
    m_hoofdvensterDiensten->OpenZijvenster(Venster(), 15);
    EXPECT_TRUE(m_meldingen.isEmpty());
    EXPECT_EQ(Zijvensters::Zoek(4), nullptr);
    EXPECT_EQ(m_verslag.volgorde, std::vector<int>{15});
}

TEST_F(ZijvensterOpdrachtenTest, ChoosingARowOfTheEmbeddedListShowsThatPerson)
{
    ProefKader* kader = nullptr;
    // Set before Open(), and kader stays null until the hook has been called. The frame gets the
    // given widget as its parent, which then owns it.
    m_hoofdvensterDiensten->MaakKader = [&kader](QWidget* eigenaar) {
        kader = new ProefKader(eigenaar);
        return kader;
    };
    Open();
    ASSERT_NE(kader, nullptr);
    const objPersonenLijst& lijst = Venster().Boom()->Personenlijst();
    // Rows count from 1 below the header, the sorted list from 0: row 3 is SortedAt(2), and the
    // last row, SortedCount(), is the last entry.
    for (const std::uint32_t rij : {1u, 3u, lijst.SortedCount()}) {
        SCOPED_TRACE(rij);
        kader->Kies(static_cast<int>(rij));
        EXPECT_EQ(Venster().Persoon()->Nummer(), lijst.SortedAt(rij - 1));
    }
    const std::uint32_t getoond = Venster().Persoon()->Nummer();
    kader->Kies(0); // the header row
    // One past the last row. Neither this nor the header stands for a person, so the shown person
    // must stay the same.
    kader->Kies(static_cast<int>(lijst.SortedCount()) + 1);
    EXPECT_EQ(Venster().Persoon()->Nummer(), getoond);
}
