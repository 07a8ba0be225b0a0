// The main window's commands on the tree as a whole, on a real tree opened in
// the window: the properties with the real dialog (what is stored in the
// per-tree settings and in the tree record), the name-particle conversion, the
// gating of the clean-up and the repair with their completion, and the entries
// whose dialogs come from elsewhere.

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "filemaint/Bestandherstel.h"
#include "gedcom/GedcomExport.h"
#include "store/TxtFile.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TDlgEigenschappen.h"
#include "ui/TfrmProgressbar.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Replies to put in m_antwoorden, which is keyed by the full text of the question. A test that
// compares m_meldingen with that same text also proves the question was asked once and in exactly
// that wording.
constexpr QuestionAnswer kJa{6, false};
constexpr QuestionAnswer kNee{7, false};
constexpr QuestionAnswer kAnnuleer{2, false};

// Copies the raw bytes of the whole record, so comparing two snapshots catches a change in any
// field and not just in those a test thinks of. The copy is deep: a snapshot taken before a
// command stays as it was when the command writes to the record.
QByteArray RecordBytes(const StamboomEigenschappen& e)
{
    return QByteArray(reinterpret_cast<const char*>(&e), sizeof e);
}

// The record with the changed word (offset 1184) set to 1 and nothing else.
QByteArray MetGewijzigd(QByteArray record)
{
    // Four bytes go in where four come out, so the length and everything behind the word stay put.
    // The offset and the byte order (lowest byte first) must follow the layout of
    // StamboomEigenschappen: a field added before the changed word moves it and makes these
    // comparisons fail. The record is passed by value, so the caller's snapshot is untouched.
    const char een[4] = {1, 0, 0, 0};
    record.replace(1184, 4, QByteArray(een, 4));
    return record;
}

// Drives the properties dialog the command is about to show: vul fills it
// while it is up, then OK or Annuleer is clicked.
void BijEigenschappen(std::function<void(TDlgEigenschappen&)> vul, bool ok)
{
    // Must be called before the command that shows the dialog. That command blocks in the dialog's
    // own event loop, and the timer is served by that loop, which is how the test gets its hands
    // on the dialog. The timer has no parent and removes itself, both after the click and after
    // giving up.
    auto* timer = new QTimer;
    // Shared, because the lambda lives on after this function has returned and has to count across
    // its calls.
    auto pogingen = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, vul, ok, pogingen] {
        auto* dialoog = qobject_cast<TDlgEigenschappen*>(QApplication::activeModalWidget());
        if (!dialoog) {
            // The 501st look without a dialog gives up: with one look per 10 ms that is about five
            // seconds of served events.
            if (++*pogingen > 500) {
                ADD_FAILURE() << "the properties dialog did not come up";
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        // Stopped before the dialog is touched: filling or clicking may serve events again, for
        // instance under a message, and a timer still running would then start a second round on
        // the same dialog. Deletion is deferred because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        // An empty function is allowed and leaves the dialog as it came up; the "nothing typed"
        // case uses that.
        if (vul) vul(*dialoog);
        (ok ? dialoog->butOK : dialoog->Button2)->click();
    });
    timer->start(10);
}

// A stand-in for the clean-up and repair dialog: it records how it was
// started and keeps the completion call.
struct HerstelOpname
{
    // Counts starts, so a test can tell a refused command (0) from a started one (1), and see that
    // a second request during a run adds nothing.
    int gestart = 0;
    bool opschonen = false;
    bool metKopie = false;
    // The program-wide read-only flag as it stood at the moment the dialog was asked for, which
    // shows that the flag goes on before the start and not after it.
    bool alleenLezen = false;
    QString achternaam; // of the watched person, in the tree as the dialog found it
    std::function<void(OnderhoudAfloop, bool)> gereed;
};

} // namespace

// Each test calls Start() itself, many of them once per case, and then issues a command directly
// or through its action. Questions and messages are caught by the fixture in m_meldingen and
// answered from m_antwoorden, so a test checks what the user would have seen as well as what
// happened to the tree.
class BoomOpdrachtenTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // Both settings belong to the program and not to a window, so a value left by one test
        // would decide whether another test's repair starts or its backup has a target. They are
        // therefore reset on both sides of the test.
        nsStirwen::RepairCorruptFile = false;
        nsStirwen::ZetLastBackupPath(QString());
    }
    void TearDown() override
    {
        nsStirwen::RepairCorruptFile = false;
        nsStirwen::ZetLastBackupPath(QString());
        BoomVensterFixture::TearDown();
        nsStamboomSettings::Reset();
    }

    // The window with a saved tree of 6 persons of its own, unchanged.
    void Start()
    {
        // The window of the previous case goes first, so that no two cases share a window or a
        // tree. The counter gives every start its own file (Opdracht1.stwf, Opdracht2.stwf and so
        // on), so what an earlier case saved cannot turn up in a later one.
        m_venster.reset();
        m_pad = BewaardeBoom(QStringLiteral("Opdracht%1.stwf").arg(++m_starts), 6);
        ASSERT_FALSE(m_pad.isEmpty());
        Venster().show();
        ASSERT_TRUE(Venster().Opstarten(m_pad));
        ASSERT_NE(Venster().Boom(), nullptr);
        // The tests read HeeftWijzigingen() as the effect of their command, which only means
        // something when the tree starts without changes.
        ASSERT_FALSE(Venster().Boom()->HeeftWijzigingen());
        // Drops whatever opening the tree reported, so a test can compare the complete list of
        // messages with what its command should say.
        m_meldingen.clear();
    }

    // Looks the tree up again on each call, because a command may close the tree and open it anew,
    // as answering "no" to saving does. Don't keep the reference across such a command. Needs an
    // open tree.
    Stamboom& Boom() { return *Venster().Boom(); }

    void Trigger(const char* naam)
    {
        // Goes through the action by its name instead of calling the handler, so the link between
        // menu entry and command is tested too. A wrong name fails here with that name in the
        // message.
        auto* action = qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
        ASSERT_NE(action, nullptr) << naam;
        action->trigger();
    }

    // Gives the person the surname text, without prefix.
    void ZetAchternaam(std::uint32_t nummer, const QString& naam)
    {
        // Writes to the person file only. AchternaamVan looks persons up through the persons list,
        // so the tests call VulPersonenlijst() after this before they read a name back or run a
        // command.
        Stamboom& boom = Boom();
        std::optional<PERSOON_REC> p = boom.Personenlijst().Find(nummer);
        ASSERT_TRUE(p.has_value());
        PERSOON record = p->Persoon;
        // A person record holds no text, only the number of a text in the surname file. The text
        // is stored first and the number it gets goes into the record.
        record.Achternaam = static_cast<std::int32_t>(boom.Tekstbestand(stwf::Achternaam)->SetText(naam, true));
        // Zero stands for no prefix. The particle conversion needs it: a person who already has a
        // prefix does not count as one to split.
        record.Tussenvoegsel = 0;
        ASSERT_TRUE(boom.Personen.Write(record, static_cast<std::uint32_t>(record.Slot), true));
    }

    QString AchternaamVan(std::uint32_t nummer)
    {
        std::optional<PERSOON_REC> p = Boom().Personenlijst().Find(nummer);
        // A person who is not in the list and a person without a surname both give an empty
        // string, so a text number of zero or less is never looked up.
        if (!p || p->Persoon.Achternaam <= 0) return {};
        return Boom().Tekstbestand(stwf::Achternaam)->Tekst(static_cast<std::uint32_t>(p->Persoon.Achternaam));
    }

    HerstelOpname& InstalleerHerstel()
    {
        m_herstel = HerstelOpname{};
        HoofdvensterDelen::ControleStappen stappen;
        stappen.bestandsherstel = [this](TFrmPersoon& venster, bool opschonen, bool kopie,
                                         std::function<void(OnderhoudAfloop, bool)> gereed) -> QWidget* {
            ++m_herstel.gestart;
            m_herstel.opschonen = opschonen;
            m_herstel.metKopie = kopie;
            m_herstel.alleenLezen = nsStirwen::ReadOnlyMode;
            // Read at the moment the dialog starts, because that is when it must be settled which
            // tree the work is done on: the saved changes or the reopened older state.
            if (venster.Boom()) m_herstel.achternaam = AchternaamVan(m_bekeken);
            m_herstel.gereed = std::move(gereed);
            // An empty widget serves as the dialog. As a child it goes with the window at the
            // latest; the completion is expected to release it sooner.
            return new QWidget(&venster);
        };
        // Replaces the whole set of steps, so besides the clean-up and repair no other check is
        // installed after this.
        m_hoofdvensterDiensten->Controles = stappen;
        return m_herstel;
    }

    QString m_pad;
    int m_starts = 0;
    HerstelOpname m_herstel;
    std::uint32_t m_bekeken = 0; // the person whose surname the dialog stand-in notes
};

// ---- tree properties

TEST_F(BoomOpdrachtenTest, PropertiesStoreWhatChangedAndMarkTheRecord)
{
    // The separator at the end matters: folders are stored with it, and the cases compare the
    // stored text literally.
    const QString bestaand = m_dir.MakeDir(QStringLiteral("bestaand")) + QLatin1Char('/');
    struct Geval
    {
        const char* naam;
        std::function<void(TDlgEigenschappen&)> vul;
        QString pad;       // the material folder afterwards
        QString alias3;    // alias folder 3 afterwards
        int graad;         // the kinship degree afterwards
        bool gewijzigd;    // the changed word set
        bool graadOpnieuw; // the degree counts as changed
    };
    // Neither this folder nor the nested one exists yet, so finding them afterwards proves that
    // the command made them, parents included.
    const QString nieuw = m_dir.FilePath(QStringLiteral("nieuw"));
    const QString diep = m_dir.FilePath(QStringLiteral("a/b/c"));
    // The degree is kept within 1 to 62, and the result is compared with the stored 3 to decide
    // whether anything changed. So "100" becomes 62, differs from 3 and marks the record, while
    // "3" leaves it unmarked. A folder gets its separator before the comparison: the stored path
    // typed without it comes out equal and is no change.
    const Geval gevallen[] = {
        {"nothing typed", {}, bestaand, QString(), 3, false, false},
        {"degree 0 becomes 1", [](TDlgEigenschappen& d) { d.edtVerwantschapGeneraties->setText("0"); }, bestaand,
         QString(), 1, true, true},
        {"degree 100 becomes 62", [](TDlgEigenschappen& d) { d.edtVerwantschapGeneraties->setText("100"); }, bestaand,
         QString(), 62, true, true},
        {"degree -4 becomes 1", [](TDlgEigenschappen& d) { d.edtVerwantschapGeneraties->setText("-4"); }, bestaand,
         QString(), 1, true, true},
        {"degree 12 stays 12", [](TDlgEigenschappen& d) { d.edtVerwantschapGeneraties->setText("12"); }, bestaand,
         QString(), 12, true, true},
        {"the stored degree again", [](TDlgEigenschappen& d) { d.edtVerwantschapGeneraties->setText("3"); },
         bestaand, QString(), 3, false, false},
        {"material without separator", [&](TDlgEigenschappen& d) { d.EdtMapMateriaal->setText(nieuw); },
         nieuw + "/", QString(), 3, true, false},
        {"the stored material without its separator",
         [&](TDlgEigenschappen& d) { d.EdtMapMateriaal->setText(bestaand.chopped(1)); }, bestaand, QString(), 3,
         false, false},
        {"material emptied", [](TDlgEigenschappen& d) { d.EdtMapMateriaal->clear(); }, QString(), QString(), 3, true,
         false},
        {"alias folder made with its parents", [&](TDlgEigenschappen& d) { d.EdtStirwen[2]->setText(diep); },
         bestaand, diep + "/", 3, true, false},
    };
    Start();
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        auto& s = nsStamboomSettings::Settings();
        // Every case starts from the same stored values, since the cases share one tree and one
        // set of settings and the previous case has just changed them. The expected column in the
        // table counts from these values.
        s.Path = bestaand;
        for (QString& alias : s.Alias)
            alias.clear();
        s.MaxMainScreen = 3;
        Boom().SetAllFilesDirty(false);
        // Taken after the change marks are cleared, so any difference found later comes from the
        // command.
        const QByteArray voor = RecordBytes(Boom().Eigenschappen);
        m_meldingen.clear();

        BijEigenschappen(g.vul, true);
        Venster().Eigenschappen1Click();

        EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join('|').toStdString();
        EXPECT_EQ(s.Path, g.pad);
        EXPECT_EQ(s.Alias[2], g.alias3);
        // Alias folder 3 is typed in box 2 and must land in entry 2. The empty first entry shows
        // that the boxes are not shifted.
        EXPECT_EQ(s.Alias[0], QString());
        EXPECT_EQ(s.MaxMainScreen, g.graad);
        // The settings themselves are not part of the tree record: only its changed word may
        // differ. Comparing all bytes also catches a command that writes one of them into the
        // record by mistake.
        EXPECT_EQ(RecordBytes(Boom().Eigenschappen), g.gewijzigd ? MetGewijzigd(voor) : voor);
        EXPECT_EQ(Boom().HeeftWijzigingen(), g.gewijzigd);
        if (!g.pad.isEmpty()) {
            EXPECT_TRUE(QFileInfo(g.pad).isDir());
        }
        if (!g.alias3.isEmpty()) {
            EXPECT_TRUE(QFileInfo(g.alias3).isDir());
        }
    }
    // A typed folder is taken as the full path it is and not made below the material folder that
    // was stored.
    EXPECT_FALSE(QFileInfo::exists(m_dir.FilePath(QStringLiteral("bestaand/nieuw"))));
}

TEST_F(BoomOpdrachtenTest, PropertiesStopAtTheFieldThatFails)
{
    // An ordinary file under this name makes it impossible to create a folder below it, which
    // gives a failure that does not depend on the rights of the user running the test.
    m_dir.Write(QStringLiteral("blok"), "geen map");
    const QString nieuw = m_dir.FilePath(QStringLiteral("materiaal"));
    const QString onmogelijk = m_dir.FilePath(QStringLiteral("blok/sub"));
    struct Geval
    {
        const char* naam;
        QString alias2;   // typed into alias folder 2
        QString graad;    // typed as degree
        QString melding;
        QString alias4Na; // alias folder 4 afterwards
    };
    const QString later = m_dir.FilePath(QStringLiteral("later"));
    // The fields are taken over in order: material, the alias folders, then the degree. In the
    // first case alias 2 fails, so alias 4 stays empty and the valid degree 9 is not stored. In
    // the second the empty alias 2 is accepted, alias 4 is stored with its separator, and only the
    // degree at the end fails.
    const Geval gevallen[] = {
        {"folder under a file", onmogelijk, QStringLiteral("9"),
         QStringLiteral("Kan de volgende map niet maken: ") + onmogelijk + "/", QString()},
        {"degree not a number", QString(), QStringLiteral("abc"), QStringLiteral("'abc' is geen geldig geheel getal"),
         later + "/"},
    };
    Start();
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        auto& s = nsStamboomSettings::Settings();
        s.Path.clear();
        for (QString& alias : s.Alias)
            alias.clear();
        s.MaxMainScreen = 3;
        Boom().SetAllFilesDirty(false);
        const QByteArray voor = RecordBytes(Boom().Eigenschappen);
        m_meldingen.clear();

        BijEigenschappen(
            [&](TDlgEigenschappen& d) {
                d.EdtMapMateriaal->setText(nieuw);
                d.EdtStirwen[1]->setText(g.alias2);
                d.EdtStirwen[3]->setText(later);
                d.edtVerwantschapGeneraties->setText(g.graad);
            },
            true);
        Venster().Eigenschappen1Click();

        EXPECT_EQ(m_meldingen, QStringList{g.melding});
        EXPECT_EQ(s.Path, nieuw + "/") << "the fields before the failing one stay taken over";
        EXPECT_EQ(s.Alias[1], QString());
        EXPECT_EQ(s.Alias[3], g.alias4Na) << "the fields after the failing one are not taken over";
        // The folder of alias 4 may only be made once its turn comes: it exists in the second case
        // and not in the first.
        EXPECT_EQ(QFileInfo(later).isDir(), !g.alias4Na.isEmpty());
        EXPECT_EQ(s.MaxMainScreen, 3);
        // The material folder was taken over before the failure, so the record is marked as
        // changed even though the command did not get through all the fields.
        EXPECT_EQ(RecordBytes(Boom().Eigenschappen), MetGewijzigd(voor));
        // Both cases type the same folder names, so what one made is removed to let the next start
        // without it.
        ASSERT_TRUE(QDir(nieuw).removeRecursively());
        QDir(later).removeRecursively();
    }
}

TEST_F(BoomOpdrachtenTest, CaseBoxesAreUndoneOnCancelAndKeptOnOk)
{
    struct Geval
    {
        const char* naam;
        // A pointer to a member, since the dialog does not exist yet when the table is made. It is
        // applied to the real dialog at the moment of the click.
        QCheckBox* TDlgEigenschappen::*box;
        stwf sleutel;
        bool ok;
    };
    const Geval gevallen[] = {
        {"prefixes, cancel", &TDlgEigenschappen::chkTussenvoegsel, stwf::Tussenvoegsel, false},
        {"surnames, cancel", &TDlgEigenschappen::chkAchternaam, stwf::Achternaam, false},
        {"codes, ok", &TDlgEigenschappen::chkCode, stwf::Code, true},
        {"prefixes, ok", &TDlgEigenschappen::chkTussenvoegsel, stwf::Tussenvoegsel, true},
    };
    Start();
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        TxtFile<char16_t>& store = *Boom().Tekstbestand(g.sleutel);
        // Read again in each case, because the cases share one tree and the prefixes box comes up
        // twice: cancelled in the first case, accepted in the last. The click reverses the box, so
        // the test expects the opposite of this value after OK and the same value after cancel,
        // whatever the tree started with.
        const bool voor = store.IsCaseSensitive();
        Boom().SetAllFilesDirty(false);
        const QByteArray record = RecordBytes(Boom().Eigenschappen);

        BijEigenschappen([&](TDlgEigenschappen& d) { (d.*(g.box))->click(); }, g.ok);
        Venster().Eigenschappen1Click();

        EXPECT_EQ(store.IsCaseSensitive(), g.ok ? !voor : voor);
        EXPECT_EQ(Boom().HeeftWijzigingen(), g.ok);
        EXPECT_EQ(RecordBytes(Boom().Eigenschappen), g.ok ? MetGewijzigd(record) : record);
    }
}

TEST_F(BoomOpdrachtenTest, PropertiesCommandHasItsShortcut)
{
    Start();
    auto* action = qobject_cast<QAction*>(Venster().Control(QStringLiteral("Eigenschappen1")));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    BijEigenschappen([](TDlgEigenschappen& d) { d.edtVerwantschapGeneraties->setText("7"); }, true);
    // Triggering the action, where the other tests call the handler, proves that the entry
    // carrying the shortcut opens the dialog: the 7 typed there arrives in the settings.
    action->trigger();
    EXPECT_EQ(nsStamboomSettings::Settings().MaxMainScreen, 7);
}

// ---- name particles

TEST_F(BoomOpdrachtenTest, ParticleConversionRunsOnlyAfterYes)
{
    const QString vraag = QStringLiteral("Tussenvoegsels converteren? Dit kan niet ongedaan gemaakt worden.");
    struct Geval
    {
        const char* naam;
        QuestionAnswer antwoord;
        bool omgezet;
    };
    const Geval gevallen[] = {{"yes", kJa, true}, {"no", kNee, false}};
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A fresh tree for each answer, since the conversion cannot be undone and the second case
        // needs the unsplit names again.
        Start();
        // The numbers are noted before the names change. The list is sorted, so after the refill
        // these positions may belong to other persons.
        const std::uint32_t een = Boom().Personenlijst().SortedAt(1);
        const std::uint32_t drie = Boom().Personenlijst().SortedAt(3);
        ZetAchternaam(een, QStringLiteral("van der Berg"));
        ZetAchternaam(drie, QStringLiteral("de Vries"));
        ASSERT_TRUE(Boom().VulPersonenlijst());
        m_meldingen.clear();
        m_antwoorden = {{vraag, g.antwoord}};

        Trigger("MenuSTamboomTussenvoegselsConverteren");

        EXPECT_EQ(m_meldingen, QStringList{vraag});
        EXPECT_TRUE(Venster().isEnabled());
        // Gives the text of the prefix. For the number 0, no prefix, the "no" case expects an
        // empty string.
        const auto voorvoegsel = [this](std::uint32_t nummer) {
            const std::optional<PERSOON_REC> p = Boom().Personenlijst().Find(nummer);
            return p ? Boom().Tekstbestand(stwf::Tussenvoegsel)->Tekst(p->Persoon.Tussenvoegsel) : QString();
        };
        if (g.omgezet) {
            // All particles go to the prefix and not just the first word: "van der Berg" becomes
            // "van der" and "Berg", and "de Vries" becomes "de" and "Vries".
            EXPECT_EQ(AchternaamVan(een), "Berg");
            EXPECT_EQ(voorvoegsel(een), "van der");
            EXPECT_EQ(AchternaamVan(drie), "Vries");
            EXPECT_EQ(voorvoegsel(drie), "de");
        } else {
            EXPECT_EQ(AchternaamVan(een), "van der Berg");
            EXPECT_EQ(AchternaamVan(drie), "de Vries");
            EXPECT_EQ(voorvoegsel(een), QString());
        }
    }
}

namespace {

// Calls back each time the watched widget is shown.
class ShowWaarnemer : public QObject
{
public:
    explicit ShowWaarnemer(std::function<void()> getoond) : m_getoond(std::move(getoond)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The result is false for every event, so the filter only watches and the window still
        // handles its own showing.
        if (e->type() == QEvent::Show) m_getoond();
        return false;
    }

private:
    std::function<void()> m_getoond;
};

} // namespace

// The progress window while the particles convert: caption, empty label, a bar
// of 2 x the listed persons + 1, shown while it runs and hidden after, also
// after a write that failed.
TEST_F(BoomOpdrachtenTest, ParticleConversionShowsItsProgressAndHidesItWhateverTheOutcome)
{
    const QString vraag = QStringLiteral("Tussenvoegsels converteren? Dit kan niet ongedaan gemaakt worden.");
    struct Geval
    {
        const char* naam;
        bool schrijffout;
    };
    for (const Geval g : {Geval{"written", false}, Geval{"the person file refuses the write", true}}) {
        SCOPED_TRACE(g.naam);
        Start();
        ZetAchternaam(Boom().Personenlijst().SortedAt(1), QStringLiteral("van der Berg"));
        ASSERT_TRUE(Boom().VulPersonenlijst());
        const objPersonenLijst& lijst = Boom().Personenlijst();
        const int n = static_cast<int>(lijst.SortedCount());
        ASSERT_GT(n, 2);
        // The first person in display order whose surname gives a prefix: the
        // first write.
        int eersteSchrijf = 0;
        for (int i = 0; i < n && !eersteSchrijf; ++i) {
            const std::optional<PERSOON_REC> p = lijst.Find(lijst.SortedAt(static_cast<std::uint32_t>(i)));
            // The same condition the conversion meets: no prefix yet, a surname, and a split that
            // yields a prefix. Persons who fail it take a step of the bar without a write.
            if (p && p->Persoon.Tussenvoegsel == 0 && p->Persoon.Achternaam > 0 &&
                !Stamboom::VoorvoegselSplitsing(
                     Boom()
                         .Tekstbestand(stwf::Achternaam)
                         ->Tekst(static_cast<std::uint32_t>(p->Persoon.Achternaam)))
                     .first.isEmpty())
                eersteSchrijf = i + 1;
        }
        ASSERT_GT(eersteSchrijf, 0);
        TfrmProgressbar& venster = ProgressWindow();
        // A leftover text in the shared progress window; finding the label empty later shows that
        // the command cleared it.
        venster.Label->setText(QStringLiteral("vorige"));
        int getoond = 0;
        QString titel;
        QString label;
        // Caption and label are read at the moment of showing, because by the time the command
        // returns the window is hidden again.
        ShowWaarnemer filter([&] {
            ++getoond;
            titel = venster.windowTitle();
            label = venster.Label->text();
        });
        venster.installEventFilter(&filter);
        // Set only now, because ZetAchternaam above needs its own write to succeed. The bar's
        // final value confirms that the first write of the conversion is the one refused.
        if (g.schrijffout) Boom().Personen.ZetTestFaults(MemberFaults::Writes(0));
        m_antwoorden = {{vraag, kJa}};

        Trigger("MenuSTamboomTussenvoegselsConverteren");

        // Faults and filter are taken off before the checks, so neither reaches into the next
        // case; the filter refers to variables of this one.
        Boom().Personen.ZetTestFaults({});
        venster.removeEventFilter(&filter);
        EXPECT_EQ(getoond, 1);
        EXPECT_EQ(titel, QStringLiteral("Tussenvoegsels converteren"));
        EXPECT_EQ(label, QString());
        EXPECT_EQ(venster.pbTotaal->maximum(), 2 * n + 1);
        EXPECT_FALSE(venster.isVisible());
        EXPECT_TRUE(Venster().isEnabled());
        // After a good run the bar ends one short of its maximum: with six listed persons it
        // stands at 12 of 13. After the failed write it keeps the position of the person
        // concerned.
        if (g.schrijffout)
            EXPECT_EQ(venster.pbTotaal->value(), eersteSchrijf) << "the bar stops at the failed write";
        else
            EXPECT_EQ(venster.pbTotaal->value(), 2 * n) << "a step per person, then one per person read";
    }
}

// ---- clean-up and file check and repair

TEST_F(BoomOpdrachtenTest, CleanUpAndRepairSayPlainlyWhenNotAvailable)
{
    Start();
    // No worker installed for any of these commands.
    m_hoofdvensterDiensten->Controles = {};
    // Different entries may lead to the same function and then give the same message, as the first
    // two and the two GEDCOM export entries do.
    const std::pair<const char*, const char*> gevallen[] = {
        {"MenuStamboomIntegriteit", "Bestand opschonen: deze functie is niet beschikbaar."},
        {"ActBestandscontrole", "Bestand opschonen: deze functie is niet beschikbaar."},
        {"MenuStamboomReparatie", "Bestandscontrole en -reparatie: deze functie is niet beschikbaar."},
        {"MenuStamboomControleer", "Controleer gegevens: deze functie is niet beschikbaar."},
        {"MenuBestandExportGedcom", "GEDCOM...: deze functie is niet beschikbaar."},
        {"ActBestandGedcomExport", "GEDCOM...: deze functie is niet beschikbaar."},
        {"ActBestandGedcomImport", "Importeer GEDCOM: deze functie is niet beschikbaar."},
    };
    for (const auto& [naam, melding] : gevallen) {
        SCOPED_TRACE(naam);
        m_meldingen.clear();
        Trigger(naam);
        EXPECT_EQ(m_meldingen, QStringList{QString::fromUtf8(melding)});
        // The refusal has to come before anything is switched: read-only mode left on or a
        // disabled window would block the user after a command that did nothing.
        EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
        EXPECT_TRUE(Venster().isEnabled());
        EXPECT_FALSE(Boom().HeeftWijzigingen());
    }
}

TEST_F(BoomOpdrachtenTest, DamagedSizesRefuseUnlessTheRepairOptionIsOn)
{
    struct Geval
    {
        const char* naam;
        bool opschonen;
        bool optie;
        const char* melding; // nullptr: it starts
    };
    const Geval gevallen[] = {
        {"clean-up refused", true, false,
         "Dit bestand is de vorige keer niet goed opgeslagen. Bestand opschonen kan niet uitgevoerd worden."},
        {"repair refused", false, false,
         "Dit bestand is de vorige keer niet goed opgeslagen. Bestandscontrole en -reparatie kan niet "
         "uitgevoerd "
         "worden."},
        {"clean-up with the option", true, true, nullptr},
        {"repair with the option", false, true, nullptr},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start();
        HerstelOpname& herstel = InstalleerHerstel();
        // Three bytes added outside the store make the size of the person file wrong, as an
        // interrupted save might. The check below confirms that the tree notices it before the
        // command is tried.
        QFile data(Boom().BestandsNaam(stwf::Persoon));
        ASSERT_TRUE(data.open(QIODevice::Append));
        ASSERT_EQ(data.write("abc"), 3);
        data.close();
        ASSERT_FALSE(Boom().ControleerBestandsgroottes());
        nsStirwen::RepairCorruptFile = g.optie;

        EXPECT_EQ(Venster().BestandsControle(g.opschonen, false), g.melding == nullptr);
        EXPECT_EQ(m_meldingen, g.melding ? QStringList{QString::fromUtf8(g.melding)} : QStringList{});
        EXPECT_EQ(herstel.gestart, g.melding ? 0 : 1);
        EXPECT_EQ(nsStirwen::ReadOnlyMode.load(), g.melding == nullptr);
        // Ends the run where there was one; after a refusal no completion call was handed over,
        // and calling an empty function would throw. The completion also takes read-only mode off,
        // which the next case relies on.
        if (herstel.gereed) herstel.gereed(OnderhoudAfloop::Gelukt, false);
        EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
        m_venster.reset();
    }
}

TEST_F(BoomOpdrachtenTest, UnsavedChangesAreSavedDroppedOrStopTheCommand)
{
    const QString vraag = QStringLiteral("Voor het uitvoeren van deze actie dient u eerst de wijzigingen op te "
                                         "slaan. Als u dit niet doet verliest u de wijzigingen.\n\nWijzigingen "
                                         "opslaan?");
    struct Geval
    {
        const char* naam;
        QuestionAnswer antwoord;
        bool gestart;
        bool wijzigingBlijft; // the tree the dialog works on holds the change
    };
    // After "no" the command goes on with the tree as last saved, so the dialog already sees the
    // old surname. Cancel also leaves the change in place, but unsaved and without a start.
    const Geval gevallen[] = {
        {"yes saves first", kJa, true, true},
        {"no reopens the saved tree", kNee, true, false},
        {"cancel runs nothing", kAnnuleer, false, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start();
        HerstelOpname& herstel = InstalleerHerstel();
        const std::uint32_t eerste = Boom().Personenlijst().SortedAt(0);
        m_bekeken = eerste;
        // Noted before the change, to recognise the saved state when the tree is reopened.
        const QString oud = AchternaamVan(eerste);
        ZetAchternaam(eerste, QStringLiteral("Gewijzigd"));
        ASSERT_TRUE(Boom().VulPersonenlijst());
        ASSERT_TRUE(Boom().HeeftWijzigingen());
        m_antwoorden = {{vraag, g.antwoord}};

        Venster().MenuStamboomReparatieClick();
        EXPECT_EQ(m_meldingen, QStringList{vraag});
        EXPECT_EQ(herstel.gestart, g.gestart ? 1 : 0);
        ASSERT_NE(Venster().Boom(), nullptr);
        EXPECT_EQ(AchternaamVan(eerste), g.wijzigingBlijft ? "Gewijzigd" : oud);
        if (g.gestart) {
            EXPECT_FALSE(herstel.opschonen);
            EXPECT_TRUE(herstel.alleenLezen) << "the read-only flag is on when the dialog starts";
            EXPECT_EQ(herstel.achternaam, g.wijzigingBlijft ? "Gewijzigd" : oud);
            // Whichever answer let the command start, the dialog gets a tree without unsaved
            // changes: they were either saved or dropped.
            EXPECT_FALSE(Boom().HeeftWijzigingen());
            herstel.gereed(OnderhoudAfloop::Gelukt, false);
        } else {
            EXPECT_TRUE(Boom().HeeftWijzigingen()) << "cancel keeps the changes unsaved";
            EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
        }
        m_venster.reset();
    }
}

TEST_F(BoomOpdrachtenTest, CompletionSavesReleasesAndBacksUpWhenAsked)
{
    struct Geval
    {
        const char* naam;
        bool metKopie;
        bool doel;  // a manual backup target is known
        bool maker; // the backup maker is installed
        QStringList meldingen;
    };
    // A backup is made only when it is asked for, its target is known and a maker is installed. If
    // the target or the maker is lacking, the same message appears, and the other work of the
    // completion is done all the same.
    const Geval gevallen[] = {
        {"no backup", false, true, true, {}},
        {"backup to the manual target", true, true, true, {}},
        {"backup without a maker", true, true, false, {"Veiligheidskopie maken: deze functie is niet beschikbaar."}},
        {"backup without a target", true, false, true, {"Veiligheidskopie maken: deze functie is niet beschikbaar."}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start();
        HerstelOpname& herstel = InstalleerHerstel();
        QStringList kopieen;
        if (g.maker)
            m_hoofdvensterDiensten->MaakKopie = [&](TFrmPersoon&, const QString& archief) {
                kopieen << archief;
                return true;
            };
        nsStirwen::ZetLastBackupPath(g.doel ? m_dir.FilePath(QStringLiteral("handmatig.qix")) : QString());

        ASSERT_TRUE(Venster().BestandsControle(true, g.metKopie));
        EXPECT_TRUE(herstel.opschonen);
        EXPECT_EQ(herstel.metKopie, g.metKopie);
        // Becomes null by itself when the dialog is deleted, which makes the release visible
        // further on.
        QPointer<QWidget> dialoog = Venster().Bestandsherstel();
        ASSERT_FALSE(dialoog.isNull());
        EXPECT_FALSE(Venster().BestandsControle(false, false)) << "one at a time";
        EXPECT_EQ(herstel.gestart, 1);

        // What the worker changed is saved by the completion.
        Boom().Eigenschappen.Gewijzigd = 1;
        ASSERT_FALSE(Boom().IsBewaard());
        herstel.gereed(OnderhoudAfloop::Gelukt, g.metKopie);
        EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
        EXPECT_EQ(Venster().Bestandsherstel(), nullptr);
        EXPECT_FALSE(Boom().HeeftWijzigingen());
        EXPECT_TRUE(Boom().IsBewaard()) << "the tree was saved into its container";
        // The window forgets the dialog at once, but the dialog itself is deleted later. No event
        // loop runs here, so the pending deletion is carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialoog.isNull()) << "the dialog is released";
        EXPECT_EQ(m_meldingen, g.meldingen);
        const bool gemaakt = g.metKopie && g.doel && g.maker;
        EXPECT_EQ(kopieen, gemaakt ? QStringList{nsStirwen::LastBackupPath()} : QStringList{});
        // The installed maker refers to the list of this case, so it is taken out before that list
        // goes.
        m_hoofdvensterDiensten->MaakKopie = {};
        m_venster.reset();
    }
}

TEST_F(BoomOpdrachtenTest, StoppedRunStaysUnsavedFailedRunReopensTheSavedTree)
{
    for (const OnderhoudAfloop afloop : {OnderhoudAfloop::Gestopt, OnderhoudAfloop::Mislukt}) {
        SCOPED_TRACE(afloop == OnderhoudAfloop::Gestopt ? "stopped" : "failed");
        Start();
        HerstelOpname& herstel = InstalleerHerstel();
        // The mode before the run, which the completion must bring back whatever the outcome.
        const bool leesVoor = nsStirwen::ReadOnlyMode;
        ASSERT_TRUE(Venster().BestandsControle(true, true));
        EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
        // The worker changed a record and then ended without success.
        const std::uint32_t eerste = Boom().Personenlijst().SortedAt(0);
        const QString oud = AchternaamVan(eerste);
        // The test makes the change in the worker's place. Read-only mode is lifted for that one
        // write and then set again, so the completion finds the state of a run in progress.
        nsStirwen::ReadOnlyMode = false;
        ZetAchternaam(eerste, QStringLiteral("Half"));
        ASSERT_TRUE(Boom().VulPersonenlijst());
        nsStirwen::ReadOnlyMode = true;
        QStringList kopieen;
        m_hoofdvensterDiensten->MaakKopie = [&](TFrmPersoon&, const QString& archief) {
            kopieen << archief;
            return true;
        };
        nsStirwen::ZetLastBackupPath(m_dir.FilePath(QStringLiteral("handmatig.qix")));

        // A backup is asked for, and a maker and a target are present, so only the outcome can be
        // what prevents it.
        herstel.gereed(afloop, true);
        EXPECT_EQ(nsStirwen::ReadOnlyMode.load(), leesVoor) << "the mode before the run is back";
        EXPECT_EQ(Venster().Bestandsherstel(), nullptr);
        ASSERT_NE(Venster().Boom(), nullptr);
        ASSERT_TRUE(Boom().IsOpen());
        EXPECT_FALSE(Boom().IsBewaard()) << "nothing is saved";
        EXPECT_TRUE(kopieen.isEmpty()) << "no backup after a run that did not end well";
        // A stopped run leaves its work in the open tree as unsaved changes, for the user to keep
        // or drop. A failed run may have left a record half done, so there the window goes back to
        // the saved tree and "Half" is gone.
        if (afloop == OnderhoudAfloop::Gestopt) {
            EXPECT_EQ(AchternaamVan(eerste), QStringLiteral("Half")) << "the work stays in the working files";
            EXPECT_TRUE(Boom().HeeftWijzigingen());
        } else {
            EXPECT_EQ(AchternaamVan(eerste), oud) << "the tree as saved before the run";
            EXPECT_FALSE(Boom().HeeftWijzigingen());
        }
        m_hoofdvensterDiensten->MaakKopie = {};
        m_venster.reset();
    }
}

// ---- entries whose dialogs come from elsewhere

// The program's GEDCOM record writers for the time of a test.
class RecordSchrijversTijdens
{
public:
    // The current writers are put aside before the new ones go in, and the destructor puts them
    // back, also when an ASSERT leaves the test early. Objects in nested scopes undo their changes
    // in reverse order.
    explicit RecordSchrijversTijdens(GedcomRecordSchrijvers schrijvers)
        : m_vorige(GedcomRecordSchrijversVanProgramma())
    {
        ZetGedcomRecordSchrijvers(std::move(schrijvers));
    }
    ~RecordSchrijversTijdens() { ZetGedcomRecordSchrijvers(std::move(m_vorige)); }

private:
    GedcomRecordSchrijvers m_vorige;
};

GedcomRecordSchrijvers MetPersoonSchrijver()
{
    GedcomRecordSchrijvers s;
    // Does nothing: its presence alone makes the export available.
    s.persoon = [](GedcomExport&, std::uint32_t) {};
    return s;
}

TEST_F(BoomOpdrachtenTest, InstalledEntriesAreCalledWithTheWindow)
{
    Start();
    // Without a person writer the two export entries would report that they are not available and
    // the installed function would not be reached.
    const RecordSchrijversTijdens schrijvers{MetPersoonSchrijver()};
    QStringList geroepen;
    HoofdvensterDelen::ControleStappen stappen;
    // Compares addresses, so a call with any window but the one under test shows up in the list as
    // "vreemd".
    stappen.gegevens = [&](TFrmPersoon& v) { geroepen << (&v == &Venster() ? "controle" : "vreemd"); };
    m_hoofdvensterDiensten->Controles = stappen;
    m_hoofdvensterDiensten->ExporteerGedcom = [&](TFrmPersoon& v) { geroepen << (&v == &Venster() ? "export" : "vreemd"); };
    Trigger("MenuStamboomControleer");
    Trigger("MenuBestandExportGedcom");
    Trigger("ActBestandGedcomExport");
    EXPECT_EQ(geroepen, (QStringList{"controle", "export", "export"}));
    EXPECT_TRUE(m_meldingen.isEmpty());
    struct Toets
    {
        const char* naam;
        QKeySequence toets;
    };
    const Toets toetsen[] = {{"MenuStamboomIntegriteit", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                             {"MenuStamboomReparatie", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
                             {"MenuStamboomControleer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                             {"ActBestandGedcomImport", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
                             {"MenuBestandExportGedcom", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}};
    for (const Toets& t : toetsen)
        EXPECT_EQ(qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(t.naam)))->shortcut(), t.toets)
            << t.naam;
}

// While no person writer is installed the export would write HEAD and TRLR only:
// the command says it is not available and nothing is written. With one, the
// export runs.
TEST_F(BoomOpdrachtenTest, ExportWithoutAPersonWriterIsNotAvailable)
{
    Start();
    const QString pad = m_dir.FilePath(QStringLiteral("uitvoer.ged"));
    // Leaves a file behind, so the existence of that file tells whether the installed export was
    // reached at all.
    m_hoofdvensterDiensten->ExporteerGedcom = [&pad](TFrmPersoon&) {
        QFile bestand(pad);
        ASSERT_TRUE(bestand.open(QIODevice::WriteOnly));
        bestand.write("0 HEAD\r\n0 TRLR\r\n");
    };
    for (const char* actie : {"ActBestandGedcomExport", "MenuBestandExportGedcom"}) {
        SCOPED_TRACE(actie);
        // Lives for one pass of the loop, so the writers from before are back each time and again
        // before the person writer goes in below.
        const RecordSchrijversTijdens zonder{GedcomRecordSchrijvers{}};
        m_meldingen.clear();
        Trigger(actie);
        EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("GEDCOM...: deze functie is niet beschikbaar.")});
        EXPECT_FALSE(QFileInfo::exists(pad));
        EXPECT_TRUE(Venster().isEnabled());
    }
    const RecordSchrijversTijdens met{MetPersoonSchrijver()};
    m_meldingen.clear();
    Trigger("ActBestandGedcomExport");
    EXPECT_TRUE(m_meldingen.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(pad));
}

TEST_F(BoomOpdrachtenTest, ExportLeavesTheMainThreadsPrivacyEntryAsItWas)
{
    Start();
    const RecordSchrijversTijdens schrijvers{MetPersoonSchrijver()};
    // The thread's entry as the test run had it comes back after the test.
    const nsStirwen::PrivacyScope behoud(false);
    for (const bool voor : {false, true}) {
        for (const bool gooit : {false, true}) {
            SCOPED_TRACE(std::string(voor ? "filtered" : "unfiltered") + (gooit ? ", throws" : ""));
            nsStirwen::ZetPrivacyForCurrentThread(voor);
            // Starts as the old value, so the check after the call fails if the export never ran
            // or its change did not take effect.
            bool tijdens = voor;
            m_hoofdvensterDiensten->ExporteerGedcom = [&](TFrmPersoon&) {
                // The export turns the entry the other way. With voor false it becomes true during
                // the export and must be false again afterwards, also when the export throws; the
                // exception itself must still reach the caller.
                nsStirwen::ZetPrivacyForCurrentThread(!voor);
                tijdens = nsStirwen::PrivacyForCurrentThread();
                if (gooit) throw std::runtime_error("export stopped");
            };
            if (gooit)
                EXPECT_THROW(Venster().MitExportGedcomClick(), std::runtime_error);
            else
                Venster().MitExportGedcomClick();
            EXPECT_EQ(tijdens, !voor);
            EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), voor);
        }
    }
}

TEST_F(BoomOpdrachtenTest, ImportAnswersTheTreePathOnlyAfterOk)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        Start();
        bool uitgeschakeld = false;
        bool vullen = false;
        m_hoofdvensterDiensten->ImporteerGedcom = [&](TFrmPersoon& v) {
            // Noted during the import, because the window is enabled and the filling flag is off
            // again by the time the command returns.
            uitgeschakeld = !v.isEnabled();
            vullen = TFrmPersoon::Vullen;
            return ok;
        };
        // The answer after cancel is the text "0" and not an empty string, so callers have to
        // compare with that.
        EXPECT_EQ(Venster().ImporteerGedcom(), ok ? m_pad : QStringLiteral("0"));
        EXPECT_TRUE(uitgeschakeld) << "the window is disabled while the dialog is up";
        EXPECT_TRUE(vullen);
        EXPECT_TRUE(Venster().isEnabled());
        EXPECT_FALSE(TFrmPersoon::Vullen.load());
        ASSERT_NE(Venster().Persoon(), nullptr);
        // After an import the window shows the first person in display order; after a cancel it
        // stays with the current person noted in the tree record.
        EXPECT_EQ(Venster().Persoon()->Nummer(),
                  ok ? Boom().Personenlijst().SortedAt(0) : Boom().Eigenschappen.HuidigePersoon);
        m_venster.reset();
    }
}
