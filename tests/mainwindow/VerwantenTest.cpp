// The family commands of the main window driven through the real relation
// dialog: the first persons of a new tree, partners, children and a parent
// entered through the dialogs make a family of three generations, which is
// saved, opened again and found equal.

#include "BoomVensterFixture.h"
#include "RelatieDialoogSpel.h"

#include "mainwindow/PersoonPaginasKoppeling.h"
#include "personmodel/PersonComplete.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/StirwenForm.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

namespace {

// One filling of the dialog: the sex button, the names and the button pressed.
struct Invoer
{
    const char* geslacht; // "RbMan", "RbVrouw", "RbMV" or nullptr (keep the preset)
    const char* achternaam; // nullptr: keep the preset
    const char* voornaam;
    const char* knop; // "ButOK" or "ButVolgende"; nullptr: Escape
    std::uint32_t kies = 0; // a person taken with "Kies uit lijst" instead of the fields
    std::function<void()> kijk = {}; // called first, while the dialog shows
};

// Base of the tests in this file: a main window with an empty tree open from pad, plus one
// relation dialog in dlg that the family commands bring up. Tests hand Speel the fillings to play
// and the command to run, then read the result back with Nummer and Opname.
class Verwanten : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        // Goes first, because the lines below use members of the base: the message list, the
        // services that make the dialog, the temporary directory and the window.
        BoomVensterFixture::SetUp();
        // Every proposal to link the partner too is answered Ja.
        ZetQuestionDialogHook([this](const QuestionRequest& r) {
            // The text is kept whatever the answer, so a test can afterwards check which questions
            // were asked.
            m_meldingen.append(r.text);
            // 6 stands for Ja and 7 for Nee. A question that does not start with the link proposal
            // is thus answered Nee.
            return QuestionAnswer{r.text.startsWith(QStringLiteral("Ook koppelen aan ")) ? 6 : 7, false};
        });
        // The relation dialog as the program makes it (its list the person-list frame).
        dlg = qobject_cast<TDlgRelatie*>(
            m_hoofdvensterDiensten->Venster(QStringLiteral("TDlgRelatie"))(nullptr));
        ASSERT_NE(dlg, nullptr);
        pad = m_dir.FilePath(QStringLiteral("Familie.stwf"));
        {
            // The block ends the life of this tree before the window opens the same file, so that
            // two Stamboom objects never hold it at once.
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(pad, QString()));
        }
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
    }
    void TearDown() override
    {
        // The dialog was made with a null parent, so no Qt parent deletes it and the fixture has
        // to. When SetUp stopped before making it, dlg is still nullptr and the delete does
        // nothing.
        delete dlg;
        BoomVensterFixture::TearDown();
    }

    // Fills and closes the dialog once for each entry, each time it comes up
    // anew; the command runs while they are played.
    void Speel(std::vector<Invoer> invoer, const std::function<void()>& opdracht)
    {
        // Turns the entries into one step per appearance of the dialog, in the same order. Two
        // entries, the first with "ButVolgende" and the second with "ButOK", enter two persons in
        // one run of the command.
        std::vector<RelatieDialoogStap> stappen;
        for (const Invoer& i : invoer)
            stappen.push_back([this, i](TDlgRelatie& d) {
                // Runs before any field is touched, so it sees the dialog and the tree as the
                // command left them, without the person this entry is about to add.
                if (i.kijk) i.kijk();
                // Without a button the other members of the entry are not used: the dialog is
                // rejected as it stands.
                if (!i.knop) {
                    d.reject(); // what Escape does
                    return;
                }
                if (i.kies) {
                    // The list is first set on the wanted person, because the button on the next
                    // line takes the person the list stands on.
                    d.Lijst()->Vernieuw(m_venster->Boom()->GeefPersoon(i.kies));
                    d.ButKiesUitLijst->click();
                }
                // Clicking, rather than checking the radio button, also fires its clicked signal,
                // as a user's click does. A nullptr skips the line, which leaves the preset of the
                // command in force and lets a test check that preset in the stored person.
                if (i.geslacht) d.findChild<QRadioButton*>(QString::fromUtf8(i.geslacht))->click();
                if (i.achternaam) d.EdtNaam->setText(QString::fromUtf8(i.achternaam));
                if (i.voornaam) d.EdtVoornaam->setText(QString::fromUtf8(i.voornaam));
                // Pressed last, since it hands in what the lines above filled in. An entry with
                // kies needs it as well: choosing from the list does not replace the OK.
                d.findChild<QPushButton*>(QString::fromUtf8(i.knop))->click();
            });
        // The steps hold copies of their entries, so they do not depend on the loop variable
        // above, which is gone by the time they run.
        SpeelRelatieDialoog(*dlg, std::move(stappen), opdracht);
    }

    // Finds a person by first name and gives its number, or 0 when nobody matches. It takes the
    // first match in display order, so the tests give their persons distinct first names. A person
    // left out of the display order is not found.
    std::uint32_t Nummer(const QString& voornaam) const
    {
        Stamboom* boom = m_venster->Boom();
        const auto& lijst = boom->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
            const PERSOON_REC p = boom->GeefPersoon(lijst.SortedAt(i));
            // The record holds a number into the first name store, not the name itself, so the
            // text is fetched before comparing.
            if (boom->Tekstbestand(stwf::Voornaam)->Tekst(p.Persoon.Voornamen) == voornaam) return p.Persoon.Nummer;
        }
        return 0;
    }

    using Persoonbeeld = std::tuple<std::uint32_t, int, QString, QString, QString, std::uint32_t>;
    using Relatiebeeld = std::tuple<std::uint32_t, std::uint32_t, int, std::uint32_t, int, std::uint32_t, std::uint32_t>;
    // A tree's contents as plain values, detached from the tree, so that it can be compared after
    // that tree is closed. Names are held as text and not as store numbers, which makes two
    // snapshots differ when a text changes behind an unchanged number.
    struct Beeld
    {
        std::vector<Persoonbeeld> personen;
        std::vector<Relatiebeeld> relaties;
        std::vector<std::tuple<int, int, int, int>> huwelijken;
        // Compares the vectors element by element, so it needs both sides in the same order;
        // Opname sorts them for that reason.
        bool operator==(const Beeld&) const = default;
    };
    // Takes the tree as an argument and needs no window, so it serves the window's open tree and a
    // separately opened one alike.
    static Beeld Opname(Stamboom& boom)
    {
        Beeld b;
        const auto& lijst = boom.Personenlijst();
        // Number 0 means no text and gives an empty string without a look in the store.
        const auto tekst = [&boom](stwf s, std::uint32_t n) {
            return n ? QString(boom.Tekstbestand(s)->Tekst(n)) : QString();
        };
        // Partner relations turn up once from either side with the same code. The set keeps one
        // copy, so a marriage is read once.
        std::set<std::uint32_t> codes;
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
            const PERSOON p = boom.GeefPersoon(lijst.SortedAt(i)).Persoon;
            std::uint32_t vlaggen = 0;
            // Copies the four flag bytes into one number, so that a change in any single flag
            // makes the snapshots differ.
            std::memcpy(&vlaggen, p.Vlaggen, 4);
            // The surname number is signed, unlike the others. A negative one is raised to 0
            // before the conversion, which would otherwise turn it into a huge store number; the
            // snapshot then shows an empty surname.
            b.personen.emplace_back(p.Nummer, p.Geslacht, tekst(stwf::Voornaam, p.Voornamen),
                                    tekst(stwf::Achternaam, std::uint32_t(std::max(0, p.Achternaam))),
                                    tekst(stwf::Tussenvoegsel, p.Tussenvoegsel), vlaggen);
            // Relations are read from each person's own side, so a couple 1 and 2 gives both (1,
            // 2) and (2, 1). A link kept on one side only would therefore show up as a difference.
            for (const RELATIE_IDX& r : boom.RelatiesVan(p.Nummer)) {
                b.relaties.emplace_back(r.Persoon, r.AnderePersoon, r.Type, r.RelatieCode, r.Subsoort, r.Zekerheid,
                                        r.Volgnummer);
                if (r.Type == RelatiePartner) codes.insert(r.RelatieCode);
            }
        }
        // The persons arrive in display order, which may differ between two openings; sorting puts
        // them by number. The relations lose nothing by it, since their own sequence number is
        // part of the tuple.
        std::sort(b.personen.begin(), b.personen.end());
        std::sort(b.relaties.begin(), b.relaties.end());
        for (std::uint32_t c : codes) {
            // Only the code is set beforehand; it tells the read below which marriage record to
            // fetch. The codes come out of the set in ascending order, so this vector needs no
            // sort.
            HUWELIJK h{std::int32_t(c)};
            boom.LeesHuwelijkRecord(h);
            b.huwelijken.emplace_back(h.RelatieCode, h.Persoon1, h.Persoon2, h.Relatievorm);
        }
        return b;
    }

    // Made in SetUp and deleted in TearDown. The same object comes up for each command of a test.
    TDlgRelatie* dlg = nullptr;
    // Path of the tree file, kept so that a test can open it again after the window has closed it.
    QString pad;
};

// The count of persons goes 2, 4, 5, 7: Jan and Anna, then Piet and Marie, then Hendrik, then Els
// and Tom. Two couples arise, Jan with Anna and Piet with Els; Hendrik enters as a single parent
// and adds no marriage.
TEST_F(Verwanten, AFamilyOfThreeGenerationsEnteredThroughTheDialogSurvivesSavingAndOpening)
{
    TFrmPersoon& v = Venster();
    // The first persons of the new tree: Jan, then Anna; the last one is shown.
    Speel({{"RbMan", "Smit", "Jan", "ButVolgende"}, {"RbVrouw", "Bos", "Anna", "ButOK"}},
          [&] { v.EerstePersoonInvoeren(); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    const std::uint32_t anna = Nummer(QStringLiteral("Anna"));
    // The numbers of a new tree start at 1 and follow the order of entry, which leaves 0 free to
    // mean nobody.
    ASSERT_EQ(jan, 1u);
    ASSERT_EQ(anna, 2u);
    EXPECT_EQ(v.Persoon()->Nummer(), anna);

    // Anna's partner: Jan, chosen from the list (the dialog presets a man).
    v.GaNaarPersoon(jan, true);
    // Jan is the person shown when the command runs. The number in the fifth place makes the step
    // pick Anna from the dialog's list, so no name fields are filled.
    Speel({{nullptr, nullptr, nullptr, "ButOK", anna}}, [&] { v.RelatieNieuwClick(); });
    Stamboom* boom = v.Boom();
    const RELATIE_IDX paar = boom->ZoekRelatie(jan, anna, RelatiePartner);
    // The record found carries the person it was looked up for, so this proves the link exists in
    // the direction from Jan to Anna.
    ASSERT_EQ(paar.Persoon, jan);
    EXPECT_EQ(Opname(*boom).personen.size(), 2u) << "choosing adds nobody";
    // Kept to show below that the children's parent links carry the code of this couple and not
    // one of their own.
    const std::uint32_t code = paar.RelatieCode;
    EXPECT_EQ(code, 1u) << "the tree's first relation";

    // Two children of Jan, proposed to Anna as well (answered Ja).
    Speel({{"RbMan", nullptr, "Piet", "ButVolgende"}, {"RbVrouw", nullptr, "Marie", "ButOK"}},
          [&] { v.KindNieuwClick(2, 0); });
    const std::uint32_t piet = Nummer(QStringLiteral("Piet"));
    const std::uint32_t marie = Nummer(QStringLiteral("Marie"));
    ASSERT_NE(piet, 0u);
    ASSERT_NE(marie, 0u);
    for (std::uint32_t kind : {piet, marie}) {
        EXPECT_EQ(boom->GetVader(kind), jan);
        EXPECT_EQ(boom->GetMoeder(kind), anna);
        // Both parent links of a child bear the code of the couple, which ties the child to this
        // marriage and not just to two separate persons.
        EXPECT_EQ(boom->ZoekRelatie(kind, jan, RelatieOuder).RelatieCode, code);
        EXPECT_EQ(boom->ZoekRelatie(kind, anna, RelatieOuder).RelatieCode, code);
    }
    EXPECT_EQ(Opname(*boom).personen.size(), 4u);
    // The person record holds only a number for the surname, hence the second lookup in the
    // surname store. Marie's entry left the surname at nullptr, so what is stored here is the
    // preset.
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(boom->GeefPersoon(marie).Persoon.Achternaam)),
              QStringLiteral("Smit"))
        << "a child of a man gets his surname as preset";

    // Anna's father enters through "Vader..." (the surname is not preset for her).
    v.GaNaarPersoon(anna, true);
    Speel({{nullptr, "Bos", "Hendrik", "ButOK"}}, [&] { v.Oudertoevoegen1Click(GeslachtMan); });
    const std::uint32_t hendrik = Nummer(QStringLiteral("Hendrik"));
    // The step chose no sex, so it is the one passed to the command that made Hendrik the father
    // and not the mother.
    EXPECT_EQ(boom->GetVader(anna), hendrik);

    // Piet's wife Els and their son Tom, who gets Piet's surname.
    v.GaNaarPersoon(piet, true);
    // The sex is left at its preset here, so that the check on Els below tests what the command
    // chose for a partner of Piet.
    Speel({{nullptr, "Wit", "Els", "ButOK"}}, [&] { v.RelatieNieuwClick(); });
    const std::uint32_t els = Nummer(QStringLiteral("Els"));
    ASSERT_NE(els, 0u);
    EXPECT_EQ(boom->GeefPersoon(els).Persoon.Geslacht, GeslachtVrouw) << "preset opposite to Piet";
    // The second argument is the partner's row counted from 0. Els is Piet's only partner, so row
    // 0 makes her the other parent, as the check on the mother confirms.
    Speel({{"RbMan", nullptr, "Tom", "ButOK"}}, [&] { v.KindNieuwClick(2, 0); });
    const std::uint32_t tom = Nummer(QStringLiteral("Tom"));
    ASSERT_NE(tom, 0u);
    EXPECT_EQ(boom->GetVader(tom), piet);
    EXPECT_EQ(boom->GetMoeder(tom), els);
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(boom->GeefPersoon(tom).Persoon.Achternaam)),
              QStringLiteral("Smit"));

    // Taken before saving and closing, as the window has no tree to compare with afterwards.
    const Beeld voor = Opname(*boom);
    EXPECT_EQ(voor.personen.size(), 7u);
    EXPECT_EQ(voor.huwelijken.size(), 2u);
    ASSERT_TRUE(v.WijzigingenBewaren());
    v.SluitStamboom();
    ASSERT_FALSE(v.Boom());

    // A fresh tree object that has only the file to go by, so equality with the snapshot shows
    // that everything in it reached the disk.
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(pad, false));
    EXPECT_EQ(Opname(weer), voor);
}

// The person chooser of the parent, partner and child commands leaves out the
// shown person's own line (its ancestors and descendants) while the dialog
// shows; after OK and after Escape the display order, and so the persons
// window, holds everyone again.
TEST_F(Verwanten, TheChooserOfParentsPartnersAndChildrenLeavesTheOwnLineOut)
{
    TFrmPersoon& v = Venster();
    Speel({{"RbMan", "Smit", "Jan", "ButVolgende"}, {"RbVrouw", "Bos", "Els", "ButOK"}},
          [&] { v.EerstePersoonInvoeren(); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    const std::uint32_t els = Nummer(QStringLiteral("Els"));
    v.GaNaarPersoon(jan, true);
    // With -1 no partner row is given, so the child is entered for the shown person alone.
    Speel({{"RbMan", nullptr, "Piet", "ButOK"}}, [&] { v.KindNieuwClick(2, -1); });
    const std::uint32_t piet = Nummer(QStringLiteral("Piet"));
    v.GaNaarPersoon(piet, true);
    Speel({{"RbMan", nullptr, "Tom", "ButOK"}}, [&] { v.KindNieuwClick(2, -1); });
    const std::uint32_t tom = Nummer(QStringLiteral("Tom"));
    ASSERT_TRUE(jan && els && piet && tom);
    Stamboom* boom = v.Boom();
    ASSERT_EQ(boom->GetVader(tom), piet);

    // The numbers in the display order as a set: who is listed counts here, not in which order.
    const auto getoond = [boom] {
        std::set<std::uint32_t> uit;
        const auto& lijst = boom->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            uit.insert(lijst.SortedAt(i));
        return uit;
    };
    // Everyone the tree holds, found by trying the numbers below the next free one. It does not go
    // through the display order, so it can serve as the measure for what that order leaves out.
    const auto alle = [boom] {
        std::set<std::uint32_t> uit;
        for (std::uint32_t n = 1; n < boom->Personenlijst().NextFreeNumber(); ++n)
            if (boom->Personenlijst().Find(n)) uit.insert(n);
        return uit;
    };
    // The persons to be left out for Piet: his father Jan and his son Tom. Piet himself is not
    // among them, nor is Els, who has no link to him in this test. The loop below adds the
    // relatives it enters.
    std::set<std::uint32_t> eigenLijn{jan, tom};
    int gekeken = 0;
    // While the dialog shows: the display order and the dialog's list hold
    // everyone but the own line; Piet himself stays.
    const auto kijk = [&] {
        // Counts the calls, so that checks which never ran cannot pass for checks that succeeded.
        ++gekeken;
        std::set<std::uint32_t> verwacht;
        // In the first round the tree holds Jan, Els, Piet and Tom. Taking out Jan and Tom leaves
        // Els and Piet as the expected list.
        for (std::uint32_t n : alle())
            if (!eigenLijn.count(n)) verwacht.insert(n);
        EXPECT_TRUE(verwacht.count(piet));
        EXPECT_EQ(getoond(), verwacht);
        // The dialog's list is the person-list frame over that display order.
        ASSERT_NE(dynamic_cast<TcmpPersonenlijst*>(dlg->Lijst()), nullptr);
    };
    // One row for each command that opens the chooser. The rows build on each other: a person
    // added in one is part of the tree, and possibly of the own line, in the next.
    const struct
    {
        const char* naam;
        std::function<void()> opdracht;
        const char* geslacht;
        const char* nieuw; // the person added with OK
        bool eigen;        // it joins the own line
    } opdrachten[] = {
        {"ouder", [&] { v.Oudertoevoegen1Click(GeslachtVrouw); }, "RbVrouw", "Greet", true},
        {"partner", [&] { v.RelatieNieuwClick(); }, "RbVrouw", "Anna", false},
        {"kind", [&] { v.KindNieuwClick(2, -1); }, "RbMan", "Kees", true},
    };
    for (const auto& o : opdrachten) {
        SCOPED_TRACE(o.naam);
        // Escape comes first because it adds nobody, so the OK round starts from the same tree and
        // expects the same list.
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(ok ? "OK" : "Escape");
            // The own line is that of the shown person, so each round first returns to Piet,
            // whoever the previous command left on show.
            v.GaNaarPersoon(piet, true);
            gekeken = 0;
            if (ok)
                Speel({{o.geslacht, "Smit", o.nieuw, "ButOK", 0, kijk}}, o.opdracht);
            else
                Speel({{nullptr, nullptr, nullptr, nullptr, 0, kijk}}, o.opdracht);
            EXPECT_EQ(gekeken, 1);
            // The persons window reads its rows from the display order.
            EXPECT_EQ(getoond(), alle()) << "everyone is listed again";
            // The sets above would hide a person listed twice; equal counts rule that out.
            EXPECT_EQ(boom->Personenlijst().SortedCount(), boom->Personenlijst().Count());
        }
        const std::uint32_t nieuw = Nummer(QString::fromUtf8(o.nieuw));
        ASSERT_NE(nieuw, 0u);
        // Only after both rounds, since the new person did not exist yet when kijk looked. Greet,
        // a parent, is left out from the partner round on. Anna, a partner, is not, so the child
        // round expects Els, Piet and Anna.
        if (o.eigen) eigenLijn.insert(nieuw);
    }
    EXPECT_EQ(boom->GetMoeder(piet), Nummer(QStringLiteral("Greet")));
    EXPECT_EQ(boom->GetVader(Nummer(QStringLiteral("Kees"))), piet);
    EXPECT_EQ(boom->ZoekRelatie(piet, Nummer(QStringLiteral("Anna")), RelatiePartner).Persoon, piet);
}

// ---- the family menus: the main menu "Persoon > Gezin", the panels' popups and
// the row popups, driven as a new user drives them

// The presets of the relation dialog each time it comes up.
class Voorinstellingen : public QObject
{
public:
    // The state of the dialog at one appearance: the surname field, the chosen sex and the help
    // number.
    struct Beeld
    {
        QString achternaam;
        int geslacht;
        int help;
    };
    // Watches the dialog without owning it. The dialog must outlive this object, as the destructor
    // still reaches for it; the tests keep it as a local, which is gone before TearDown deletes
    // the dialog.
    explicit Voorinstellingen(TDlgRelatie* dlg) : m_dlg(dlg) { m_dlg->installEventFilter(this); }
    ~Voorinstellingen() override { m_dlg->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The show event comes before the played step fills anything in, so these values are the
        // presets of the command and not the test's own input.
        if (e->type() == QEvent::Show)
            beelden.push_back({m_dlg->EdtNaam->text(), m_dlg->GekozenGeslacht(), HelpContext(m_dlg)});
        // False passes the event on; true would keep the show event from the dialog itself.
        return false;
    }
    // One element per appearance in order of time, so back() is the latest dialog.
    std::vector<Beeld> beelden;

private:
    TDlgRelatie* m_dlg;
};

// Adds to Verwanten a visible window and the means to work its menus, grids and popups. Item and
// Menu find an action, RechtsKlik opens a popup on a grid row, and Kies triggers the action found.
class GezinMenus : public Verwanten
{
protected:
    void SetUp() override
    {
        Verwanten::SetUp();
        // Linking the other parent and unlinking are answered Ja, every other
        // question Nee.
        ZetQuestionDialogHook([this](const QuestionRequest& r) {
            m_meldingen.append(r.text);
            // ookKoppelen is read when the question comes, not when the hook is set, so a test can
            // switch it at any moment.
            const bool ja = (ookKoppelen && r.text.startsWith(QStringLiteral("Ook koppelen aan "))) ||
                            r.text.startsWith(QStringLiteral("Koppeling opheffen"));
            return QuestionAnswer{ja ? 6 : 7, false};
        });
        // RechtsKlik works with real positions in the grids, which need a laid-out window tall
        // enough to leave room below the last row.
        Venster().resize(1000, 800);
        Venster().show();
    }
    void TearDown() override
    {
        // The mode is a global that would carry over into the next test. Resetting it here also
        // covers a test that stopped at a failed ASSERT while the mode was on.
        nsStirwen::ReadOnlyMode = false;
        Verwanten::TearDown();
    }

    // The item of the main menu at the path of captions.
    QAction* Menu(std::initializer_list<const char*> pad)
    {
        // The search starts at the menu bar and goes down one level for each caption: in
        // "Persoon", "Gezin", "Zoon..." the first two replace items with the contents of their
        // submenu and the last is the result.
        QList<QAction*> items = Venster().Binnen->menuBar()->actions();
        QAction* gevonden = nullptr;
        for (const char* tekst : pad) {
            // Cleared for each caption, so that a failed search on one level does not pass off the
            // item of the level above as found.
            gevonden = nullptr;
            for (QAction* a : items)
                if (a->text().trimmed() == QString::fromUtf8(tekst)) gevonden = a;
            if (!gevonden) {
                ADD_FAILURE() << "no menu item " << tekst;
                return nullptr;
            }
            if (gevonden->menu()) items = gevonden->menu()->actions();
        }
        return gevonden;
    }
    QAction* Item(const char* naam)
    {
        auto* item = qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The
        // caller gets the null pointer, and Kies stops on it.
        EXPECT_NE(item, nullptr) << naam;
        return item;
    }
    TAdvStringGrid* Grid(const char* naam)
    {
        return qobject_cast<TAdvStringGrid*>(Venster().Control(QString::fromLatin1(naam)));
    }
    // A right click in the grid on a row (1 the first; 0 below the last row):
    // the popup that opens, none when none does.
    QMenu* RechtsKlik(TAdvStringGrid* grid, int rij)
    {
        QWidget* vlak = grid->viewport();
        std::optional<QPoint> plek;
        if (rij > 0) {
            // Row 0 of the grid is the heading, which the model does not count, so grid row 1 is
            // model row 0.
            const QModelIndex cel = grid->model()->index(rij - 1, 1);
            // Must come before visualRect, which depends on the scroll position and gives an empty
            // rectangle for a cell out of view.
            grid->scrollTo(cel);
            plek = grid->visualRect(cel).center();
        } else {
            // A point just above the bottom edge, halfway across. It counts as below the last row
            // only when the grid finds no cell there; a list that fills the viewport leaves plek
            // empty.
            const QPoint onder(vlak->width() / 2, vlak->height() - 2);
            if (grid->CellAt(onder).second < 0) plek = onder;
        }
        // Asks the grid itself whether the point lies on the wanted row, so a wrong place is
        // reported here and not as a puzzling failure further on. For rij 0 the expected answer is
        // -1, no row.
        if (!plek || grid->CellAt(*plek).second != (rij > 0 ? rij : -1)) {
            ADD_FAILURE() << "no place for row " << rij << " in a viewport of height " << vlak->height();
            return nullptr;
        }
        Q_EMIT grid->customContextMenuRequested(*plek);
        // Works because the popup is already up when the signal returns. It is closed at once, so
        // that it does not stand in the way of the dialog a chosen item opens; the menu and its
        // items remain usable, and so does the row it was opened on.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) menu->close();
        return menu;
    }
    // Compares the full caption without trimming, among the direct items of this menu only.
    QAction* ItemMetTekst(QMenu* menu, const char* tekst)
    {
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(tekst)) return a;
        ADD_FAILURE() << "no item " << tekst << " in " << menu->objectName().toStdString();
        return nullptr;
    }
    void Kies(QAction* item)
    {
        ASSERT_NE(item, nullptr);
        // QAction::trigger does nothing on a disabled item. This check names the item, where
        // otherwise only a missing result would show.
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
    }
    // Looks from the side of a, and soort says what b is to a: with RelatieOuder b is a parent of
    // a, with RelatieKind a child.
    bool Gekoppeld(std::uint32_t a, std::uint32_t b, std::int16_t soort)
    {
        for (const RELATIE_IDX& r : m_venster->Boom()->RelatiesVan(a))
            if (r.AnderePersoon == b && r.Type == soort) return true;
        return false;
    }
    // Jan, shown, with the persons entered through the commands.
    std::uint32_t Jan()
    {
        Speel({{"RbMan", "Smit", "Jan", "ButOK"}}, [&] { Venster().EerstePersoonInvoeren(); });
        return Nummer(QStringLiteral("Jan"));
    }

    // A test sets it to false to have relatives linked to the shown person only and not to each
    // other.
    bool ookKoppelen = true;
};

TEST_F(GezinMenus, ANewUserBuildsAFamilyThroughTheMenusAndPopups)
{
    TFrmPersoon& v = Venster();
    // Made before the first command, so beelden[0] belongs to Jan's own dialog and beelden[1] to
    // his father's.
    Voorinstellingen voor(dlg);

    Speel({{"RbMan", "Smit", "Jan", "ButOK"}}, [&] { Kies(Menu({"Persoon", "Nieuw..."})); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    ASSERT_NE(jan, 0u);
    ASSERT_NE(v.Persoon(), nullptr);
    EXPECT_EQ(v.Persoon()->Nummer(), jan);

    // Surname and sex stay at their presets, so the father is stored with what the command
    // proposed.
    Speel({{nullptr, nullptr, "Piet", "ButOK"}}, [&] {
        Kies(Menu({"Persoon", "Gezin", "Gezin koppelen", "Vader..."}));
    });
    const std::uint32_t piet = Nummer(QStringLiteral("Piet"));
    // ASSERT, because the lines below read element 1.
    ASSERT_EQ(voor.beelden.size(), 2u);
    EXPECT_EQ(voor.beelden[1].achternaam, QStringLiteral("Smit"))
        << "the father gets Jan's surname as preset";
    EXPECT_EQ(voor.beelden[1].geslacht, GeslachtMan);
    EXPECT_EQ(v.Boom()->GetVader(jan), piet);

    // Below the father's row the parents' popup opens.
    QMenu* popup = RechtsKlik(Grid("GrdOuder"), 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), QStringLiteral("PupOuderKop"));
    // Marie is proposed to Piet as well and the hook says Ja, which makes the two partners; the
    // list of links at the end of the test contains that pair.
    Speel({{nullptr, "Bos", "Marie", "ButOK"}}, [&] { Kies(ItemMetTekst(popup, "Moeder koppelen...")); });
    const std::uint32_t marie = Nummer(QStringLiteral("Marie"));
    EXPECT_EQ(voor.beelden.back().geslacht, GeslachtVrouw);
    EXPECT_EQ(v.Boom()->GetMoeder(jan), marie);

    Speel({{nullptr, "Wit", "Els", "ButOK"}}, [&] {
        Kies(Menu({"Persoon", "Gezin", "Gezin koppelen", "Partner..."}));
    });
    const std::uint32_t els = Nummer(QStringLiteral("Els"));
    EXPECT_EQ(voor.beelden.back().geslacht, GeslachtVrouw) << "a man's partner is preset a woman";
    EXPECT_TRUE(Gekoppeld(jan, els, RelatiePartner));

    Speel({{nullptr, nullptr, "Tom", "ButOK"}}, [&] {
        Kies(Menu({"Persoon", "Gezin", "Gezin koppelen", "Zoon..."}));
    });
    const std::uint32_t tom = Nummer(QStringLiteral("Tom"));
    EXPECT_EQ(voor.beelden.back().geslacht, GeslachtMan);
    EXPECT_EQ(v.Boom()->GetVader(tom), jan);
    EXPECT_EQ(v.Boom()->GetMoeder(tom), els) << "the selected partner is the son's other parent";

    // Emptied so that the first message below is the question of the unlink command and not an
    // earlier link proposal.
    m_meldingen.clear();
    // Breaks only the link between Jan and Tom. Tom stays a child of Els, as the links read back
    // from the file show.
    Kies(Menu({"Persoon", "Gezin", "Gezin ontkoppelen", "Kind"}));
    ASSERT_FALSE(m_meldingen.isEmpty());
    EXPECT_TRUE(m_meldingen.front().startsWith(QStringLiteral("Koppeling opheffen tussen")))
        << m_meldingen.front().toStdString();
    EXPECT_EQ(v.Boom()->GetVader(tom), 0u);

    ASSERT_TRUE(v.WijzigingenBewaren());
    v.SluitStamboom();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(pad, false));
    // Cuts each relation down to person, other person and type. Codes, reliability and sequence
    // numbers are no concern of this test.
    std::set<std::tuple<std::uint32_t, std::uint32_t, int>> links;
    for (const Relatiebeeld& r : Opname(weer).relaties)
        links.insert({std::get<0>(r), std::get<1>(r), std::get<2>(r)});
    // Five pairs, each written from both sides, which makes ten links. Jan and Tom are absent
    // because they were unlinked before saving.
    const std::set<std::tuple<std::uint32_t, std::uint32_t, int>> verwacht = {
        {jan, piet, RelatieOuder},  {piet, jan, RelatieKind},      {jan, marie, RelatieOuder},
        {marie, jan, RelatieKind},  {piet, marie, RelatiePartner}, {marie, piet, RelatiePartner},
        {jan, els, RelatiePartner}, {els, jan, RelatiePartner},    {tom, els, RelatieOuder},
        {els, tom, RelatieKind}};
    EXPECT_EQ(links, verwacht);
}

// Every add item presets the sex of its Tag and opens the dialog under the help
// of its list; the partner items preset the sex opposite to the person's.
TEST_F(GezinMenus, EachAddItemPresetsItsSexAndHelp)
{
    ASSERT_NE(Jan(), 0u);
    struct Geval
    {
        const char* item;
        int geslacht;
        int help;
    };
    // Jan is the only person and a man, so the two partner items are expected to preset a woman.
    // In the other rows the sex is the item's own Tag.
    const Geval gevallen[] = {
        {"GezinToevoegenOuder", GeslachtOnbekend, 11412000},
        {"Vader1", GeslachtMan, 11412000},
        {"Moeder1", GeslachtVrouw, 11412000},
        {"Ouderkoppelen1", GeslachtGeenKeuze, 11412000},
        {"Vaderkoppelen1", GeslachtMan, 11412000},
        {"Moederkoppelen1", GeslachtVrouw, 11412000},
        {"MenuGezinToevoegenPartner", GeslachtVrouw, 11413000},
        {"RelatieNieuw", GeslachtVrouw, 11413000},
        {"MenuGezinToevoegenKind", GeslachtOnbekend, 11414000},
        {"Zoon1", GeslachtMan, 11414000},
        {"Dochter2", GeslachtVrouw, 11414000},
        {"KindNieuw", GeslachtOnbekend, 11414000},
        {"Zoontoevoegen1", GeslachtMan, 11414000},
        {"Dochter1", GeslachtVrouw, 11414000},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.item);
        QAction* item = Item(g.item);
        ASSERT_NE(item, nullptr);
        // The partner items take their preset from the shown person, so their Tag is not compared.
        if (g.help != 11413000) {
            EXPECT_EQ(Tag(item), g.geslacht);
        }
        // A new recorder for each item, so that exactly one appearance is expected and index 0 is
        // this item's dialog.
        Voorinstellingen voor(dlg);
        Speel({{nullptr, nullptr, nullptr, "CancelBtn"}}, [&] { Kies(item); });
        ASSERT_EQ(voor.beelden.size(), 1u);
        EXPECT_EQ(voor.beelden[0].geslacht, g.geslacht);
        EXPECT_EQ(voor.beelden[0].help, g.help);
    }
    EXPECT_EQ(Opname(*m_venster->Boom()).personen.size(), 1u) << "cancelled dialogs add nobody";
}

// The unlink item of a row popup acts on the row that was clicked, not on the
// first one.
TEST_F(GezinMenus, AnUnlinkItemActsOnTheRowClicked)
{
    TFrmPersoon& v = Venster();
    const std::uint32_t jan = Jan();
    // Keeps Jan's relatives unlinked from one another, so that each of the three lists holds just
    // his own two links of that kind.
    ookKoppelen = false;
    Speel({{nullptr, nullptr, "Piet", "ButVolgende"}, {"RbVrouw", "Bos", "Marie", "ButOK"}},
          [&] { v.Oudertoevoegen1Click(GeslachtOnbekend); });
    Speel({{nullptr, "Wit", "Els", "ButVolgende"}, {nullptr, "Zwart", "Ans", "ButOK"}},
          [&] { v.RelatieNieuwClick(); });
    Speel({{"RbMan", nullptr, "Tom", "ButVolgende"}, {"RbVrouw", nullptr, "Eva", "ButOK"}},
          [&] { v.KindNieuwClick(GeslachtOnbekend, -1); });
    // The type is the relative's role as seen from Jan, the person who stays on show throughout.
    const struct
    {
        const char* grid;
        const char* popup;
        const char* item;
        std::int16_t soort;
    } gevallen[] = {{"GrdOuder", "pupOuder", "Ouderverwijderen1", RelatieOuder},
                    {"GrdPartner", "PupPartner", "RelatieVerwijderen", RelatiePartner},
                    {"GrdKind", "PupKind", "KindVerwijderen", RelatieKind}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.grid);
        TAdvStringGrid* grid = Grid(g.grid);
        // The heading counts as a row, so two relatives make three.
        ASSERT_EQ(grid->RowCount(), 3) << "two persons in the list";
        // Column 2 holds the person's number. Reading it from the grid spares the test an
        // assumption about the order in which the two are listed.
        const auto eerste = std::uint32_t(grid->Ints(2, 1));
        const auto tweede = std::uint32_t(grid->Ints(2, 2));
        ASSERT_TRUE(Gekoppeld(jan, eerste, g.soort));
        ASSERT_TRUE(Gekoppeld(jan, tweede, g.soort));
        // The first row is selected; the popup is opened on the second.
        grid->ZetRow(1);
        QMenu* popup = RechtsKlik(grid, 2);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->objectName(), QString::fromLatin1(g.popup));
        Kies(Item(g.item));
        // Had the item followed the selection, the first relative would be gone and the second
        // still linked.
        EXPECT_FALSE(Gekoppeld(jan, tweede, g.soort));
        EXPECT_TRUE(Gekoppeld(jan, eerste, g.soort));
    }
}

// Read-only mode disables every add and unlink item; "Kinderloos" the child
// items.
TEST_F(GezinMenus, ReadOnlyAndChildlessDisableTheirItems)
{
    TFrmPersoon& v = Venster();
    const std::uint32_t jan = Jan();
    ookKoppelen = false;
    // One parent, one partner and one child, so that the unlink items too have something to work
    // on and start out enabled. Without that, finding them disabled later would say nothing about
    // read-only mode.
    Speel({{nullptr, nullptr, "Piet", "ButOK"}}, [&] { v.Oudertoevoegen1Click(GeslachtMan); });
    Speel({{nullptr, "Wit", "Els", "ButOK"}}, [&] { v.RelatieNieuwClick(); });
    Speel({{"RbMan", nullptr, "Tom", "ButOK"}}, [&] { v.KindNieuwClick(GeslachtOnbekend, -1); });
    const char* const items[] = {"GezinToevoegenOuder",
                                 "Vader1",
                                 "Moeder1",
                                 "Ouderkoppelen1",
                                 "Vaderkoppelen1",
                                 "Moederkoppelen1",
                                 "MenuGezinVerwijderenOuder",
                                 "Ouderverwijderen1",
                                 "MenuGezinToevoegenPartner",
                                 "RelatieNieuw",
                                 "MenuGezinVerwijderenPartner",
                                 "RelatieVerwijderen",
                                 "MenuGezinToevoegenKind",
                                 "Zoon1",
                                 "Dochter2",
                                 "KindNieuw",
                                 "Zoontoevoegen1",
                                 "Dochter1",
                                 "MenuGezinVerwijderenKind",
                                 "KindVerwijderen"};
    v.GaNaarPersoon(jan, false);
    for (const char* naam : items)
        EXPECT_TRUE(Item(naam)->isEnabled()) << naam;
    nsStirwen::ReadOnlyMode = true;
    // The items take over the new mode when the screen is refreshed, so the refresh has to come
    // between the switch and the checks.
    v.VerversScherm();
    for (const char* naam : items)
        EXPECT_FALSE(Item(naam)->isEnabled()) << "read-only " << naam;
    // Switched off before the second half, as the mode would otherwise disable the child items and
    // hide the effect of the flag.
    nsStirwen::ReadOnlyMode = false;

    // Els has no child: marked childless, she is offered none.
    const std::uint32_t els = Nummer(QStringLiteral("Els"));
    v.GaNaarPersoon(els, false);
    // The flag belongs to the person's model, which is reached through the concrete class and not
    // through what Persoon() returns.
    const auto* getoond = dynamic_cast<const PersoonCompleet*>(v.Persoon());
    ASSERT_NE(getoond, nullptr);
    ASSERT_TRUE(getoond->Model().SetFlagProperty(QStringLiteral("_CHILLESS"), true));
    // Shows the person anew, so that the items are set according to the flag just stored.
    v.ToonPersoon(false, false, true);
    for (const char* naam :
         {"MenuGezinToevoegenKind", "Zoon1", "Dochter2", "KindNieuw", "Zoontoevoegen1", "Dochter1"})
        EXPECT_FALSE(Item(naam)->isEnabled()) << "childless " << naam;
    // The parent and partner items must stay enabled; this tells the effect of the flag apart from
    // a general shutdown such as read-only mode.
    for (const char* naam :
         {"GezinToevoegenOuder", "Vaderkoppelen1", "MenuGezinToevoegenPartner", "RelatieNieuw"})
        EXPECT_TRUE(Item(naam)->isEnabled()) << "childless " << naam;
}

// The reliability, order and move items of the family popups call their
// command with the row the popup was opened on (a panel's popup: the grid's
// selected row); the popups' states follow the lists as they open.
TEST_F(GezinMenus, TheReliabilityOrderAndMoveItemsActOnTheirRow)
{
    TFrmPersoon& v = Venster();
    const std::uint32_t jan = Jan();
    ookKoppelen = false;
    Speel({{nullptr, nullptr, "Piet", "ButVolgende"}, {"RbVrouw", "Bos", "Marie", "ButOK"}},
          [&] { v.Oudertoevoegen1Click(GeslachtOnbekend); });
    Speel({{nullptr, "Wit", "Els", "ButVolgende"},
           {nullptr, "Zwart", "Ans", "ButVolgende"},
           {nullptr, "Geel", "Ria", "ButOK"}},
          [&] { v.RelatieNieuwClick(); });
    Speel({{"RbMan", nullptr, "Tom", "ButVolgende"},
           {"RbVrouw", nullptr, "Eva", "ButVolgende"},
           {"RbMan", nullptr, "Bas", "ButOK"}},
          [&] { v.KindNieuwClick(GeslachtOnbekend, -1); });
    v.GaNaarPersoon(jan, false);
    Stamboom* boom = v.Boom();
    // Gives the stored reliability of Jan's link to a relative, or -1 without such a link, a value
    // outside the 0 to 3 used below.
    const auto zekerheid = [&](std::int16_t soort, std::uint32_t ander) {
        for (const RELATIE_IDX& r : boom->RelatiesVan(jan))
            if (r.AnderePersoon == ander && r.Type == soort) return int(r.Zekerheid);
        return -1;
    };

    // Reliability: only the row the popup was opened on; its item then checked.
    const struct
    {
        const char* grid;
        const char* item;
        std::int16_t soort;
        // The value the item stores, which is also its place in vier: "OuderTwijfelachtig" is at
        // index 2 and stores 2. The loop over the four items relies on this.
        int tag;
        const char* vier[4];
    } zeker[] = {
        {"GrdOuder",
         "OuderTwijfelachtig",
         RelatieOuder,
         2,
         {"OuderZeker", "OuderWaarschijnlijk", "OuderTwijfelachtig", "OuderOnbetrouwbaar"}},
        {"GrdPartner",
         "PartnerWaarschijnlijk",
         RelatiePartner,
         1,
         {"PartnerZeker", "PartnerWaarschijnlijk", "PartnerTwijfelachtig", "PartnerOnbetrouwbaar"}},
        {"GrdKind",
         "KindOnbetrouwbaar",
         RelatieKind,
         3,
         {"KindZeker", "KindWaarschijnlijk", "KindTwijfelachtig", "KindOnbetrouwbaar"}},
    };
    for (const auto& z : zeker) {
        SCOPED_TRACE(z.item);
        TAdvStringGrid* grid = Grid(z.grid);
        const auto eerste = std::uint32_t(grid->Ints(2, 1));
        const auto tweede = std::uint32_t(grid->Ints(2, 2));
        // Selection on row 1 and popup on row 2, so that an item working on the selected row would
        // change the wrong relative.
        grid->ZetRow(1);
        ASSERT_NE(RechtsKlik(grid, 2), nullptr);
        Kies(Item(z.item));
        EXPECT_EQ(zekerheid(z.soort, tweede), z.tag);
        // The first relative keeps 0, the value its link was made with.
        EXPECT_EQ(zekerheid(z.soort, eerste), 0);
        // Opened a second time because the check marks are set as the popup opens; those of the
        // first opening date from before the change.
        ASSERT_NE(RechtsKlik(grid, 2), nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Item(z.vier[i])->isChecked(), i == z.tag) << z.vier[i];
    }

    // Manual order from the panels' popups, then the moves of the row popups.
    const auto rij = [&](const char* grid) {
        std::vector<std::uint32_t> nummers;
        // Starts at 1 to skip the heading.
        for (int r = 1; r < Grid(grid)->RowCount(); ++r)
            nummers.push_back(std::uint32_t(Grid(grid)->Ints(2, r)));
        return nummers;
    };
    const struct
    {
        const char* grid;
        const char* kop;
        const char* handmatig;
        const char* automatisch;
        const char* boven;
        const char* onder;
        PersoonVlag vlag;
    } volgorden[] = {
        {"GrdKind", "PupKindKop", "MitKindHandmatig", "MitKindAutomatisch", "MitKindBovenaan",
         "MitKindNaaronderen", PersoonVlag::EigenVolgordeKinderen},
        {"GrdPartner", "PupPartnerKop", "MitPartnerHandmatig", "MitPartnerAutomatisch", "MitPartnerBovenaan",
         "MitPartnerNaaronderen", PersoonVlag::EigenVolgordePartners},
    };
    for (const auto& o : volgorden) {
        SCOPED_TRACE(o.grid);
        auto* kop = qobject_cast<QMenu*>(v.Control(QString::fromLatin1(o.kop)));
        ASSERT_NE(kop, nullptr);
        // Emitting the signal runs the code that updates the items, without putting the menu on
        // the screen.
        Q_EMIT kop->aboutToShow();
        EXPECT_TRUE(Item(o.automatisch)->isChecked());
        EXPECT_FALSE(Item(o.boven)->isVisible()) << "no moves in automatic order";
        Kies(Item(o.handmatig));
        // The person is fetched again, so the flag is read as stored and not from an older copy.
        EXPECT_TRUE(boom->GeefPersoon(jan).Persoon.Vlag(o.vlag));
        Q_EMIT kop->aboutToShow();
        EXPECT_TRUE(Item(o.handmatig)->isChecked());
        EXPECT_FALSE(Item(o.automatisch)->isChecked());

        // The order at the switch to manual, whatever it is; the expected orders below are built
        // from it by position.
        const std::vector<std::uint32_t> voor = rij(o.grid);
        ASSERT_EQ(voor.size(), 3u);
        Grid(o.grid)->ZetRow(1);
        ASSERT_NE(RechtsKlik(Grid(o.grid), 3), nullptr);
        EXPECT_TRUE(Item(o.boven)->isVisible());
        Kies(Item(o.boven));
        // With the rows a, b, c the third goes to the top, giving c, a, b. Moving c one down then
        // gives a, c, b, the order expected after the second move.
        EXPECT_EQ(rij(o.grid), (std::vector<std::uint32_t>{voor[2], voor[0], voor[1]}))
            << "the last row on top";
        ASSERT_NE(RechtsKlik(Grid(o.grid), 1), nullptr);
        Kies(Item(o.onder));
        EXPECT_EQ(rij(o.grid), (std::vector<std::uint32_t>{voor[0], voor[2], voor[1]}))
            << "the first row one down";

        // The panel's popup is brought up to date again before its item for automatic order is
        // used.
        Q_EMIT kop->aboutToShow();
        Kies(Item(o.automatisch));
        EXPECT_FALSE(boom->GeefPersoon(jan).Persoon.Vlag(o.vlag));
    }

    // Read-only mode: no item of the six popups is enabled.
    nsStirwen::ReadOnlyMode = true;
    v.VerversScherm();
    for (const char* naam :
         {"pupOuder", "PupOuderKop", "PupKind", "PupKindKop", "PupPartner", "PupPartnerKop"}) {
        auto* menu = qobject_cast<QMenu*>(v.Control(QString::fromLatin1(naam)));
        ASSERT_NE(menu, nullptr) << naam;
        Q_EMIT menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->isEnabled()) << naam << " " << a->objectName().toStdString();
            }
    }
}

// After a move to the top or the bottom the children's grid stands on the moved
// child; a one-place move keeps the row the redisplay gives. Setting the row
// leaves the person's current relation alone, also when the moved child is of
// another partner.
TEST_F(GezinMenus, AMovedChildKeepsItsRowAndTheRelationStays)
{
    TFrmPersoon& v = Venster();
    const std::uint32_t jan = Jan();
    Speel({{nullptr, "Wit", "Els", "ButVolgende"}, {nullptr, "Zwart", "Ans", "ButOK"}},
          [&] { v.RelatieNieuwClick(); });
    const std::uint32_t els = Nummer(QStringLiteral("Els"));
    const std::uint32_t ans = Nummer(QStringLiteral("Ans"));
    v.GaNaarPersoon(jan, false);
    // Gives the partner's row counted from 0, the form KindNieuwClick expects, or -1 when the
    // partner is not in the grid. The grid itself counts its heading, so ZetRow needs one more.
    const auto partnerRij = [&](std::uint32_t partner) {
        TAdvStringGrid* grid = Grid("GrdPartner");
        for (int r = 1; r < grid->RowCount(); ++r)
            if (std::uint32_t(grid->Ints(2, r)) == partner) return r - 1;
        return -1;
    };
    ASSERT_GE(partnerRij(els), 0);
    ASSERT_GE(partnerRij(ans), 0);
    // Tom and Bas with Els, Eva with Ans.
    Speel({{"RbMan", nullptr, "Tom", "ButOK"}}, [&] { v.KindNieuwClick(GeslachtOnbekend, partnerRij(els)); });
    // The children are entered one command at a time, since the partner row applies to a whole
    // command. The order Tom, Eva, Bas puts Ans's child between those of Els, and the moves below
    // depend on it.
    Speel({{"RbVrouw", nullptr, "Eva", "ButOK"}}, [&] { v.KindNieuwClick(GeslachtOnbekend, partnerRij(ans)); });
    Speel({{"RbMan", nullptr, "Bas", "ButOK"}}, [&] { v.KindNieuwClick(GeslachtOnbekend, partnerRij(els)); });
    const std::uint32_t tom = Nummer(QStringLiteral("Tom"));
    const std::uint32_t eva = Nummer(QStringLiteral("Eva"));
    const std::uint32_t bas = Nummer(QStringLiteral("Bas"));
    ASSERT_EQ(v.Boom()->GetMoeder(tom), els);
    ASSERT_EQ(v.Boom()->GetMoeder(eva), ans);
    ASSERT_EQ(v.Boom()->GetMoeder(bas), els);
    v.GaNaarPersoon(jan, false);
    // The moves exist only in manual order, and this also fixes the starting order checked below.
    Kies(Item("MitKindHandmatig"));
    const auto kinderen = [&] {
        std::vector<std::uint32_t> nummers;
        for (int r = 1; r < Grid("GrdKind")->RowCount(); ++r)
            nummers.push_back(std::uint32_t(Grid("GrdKind")->Ints(2, r)));
        return nummers;
    };
    ASSERT_EQ(kinderen(), (std::vector<std::uint32_t>{tom, eva, bas}));
    // Els's relation is the current one.
    Grid("GrdPartner")->ZetRow(partnerRij(els) + 1);
    // The index of the current relation in the person's model; -2 if the shown person has no such
    // model, a value no partner row can have.
    const auto relatie = [&] {
        const auto* getoond = dynamic_cast<const PersoonCompleet*>(v.Persoon());
        return getoond ? getoond->Model().HuidigeRelatieIndex() : -2;
    };
    const std::int32_t relatieEls = relatie();
    // The relation index and the partner row count alike from 0, so the two can be compared
    // directly after each move.
    ASSERT_EQ(relatieEls, partnerRij(els));

    // Each move starts from the order the one before it left: Tom, Eva, Bas becomes Eva, Tom, Bas,
    // then Eva, Bas, Tom, then Bas, Eva, Tom, and at last Eva, Tom, Bas. The rows can therefore
    // not be reordered or dropped singly.
    const struct
    {
        std::uint32_t kind; // the row right-clicked
        const char* item;
        std::vector<std::uint32_t> volgorde;
        std::uint32_t geselecteerd; // the child of the grid's row afterwards
    } zetten[] = {
        // Eva is Ans's child: the row goes to her, the relation stays Els's.
        {eva, "MitKindBovenaan", {eva, tom, bas}, eva},
        {tom, "MitKindOnderaan", {eva, bas, tom}, tom},
        // One place: the row the redisplay gives, that of Els's first child.
        {eva, "MitKindNaaronderen", {bas, eva, tom}, bas},
        {bas, "MitKindOnderaan", {eva, tom, bas}, bas},
    };
    for (const auto& z : zetten) {
        SCOPED_TRACE(z.item);
        const std::vector<std::uint32_t> voor = kinderen();
        // The row is looked up anew for each move, as the previous one shifted the children. A
        // child not found gives the size of the list, which the next line catches.
        const auto rij = int(std::find(voor.begin(), voor.end(), z.kind) - voor.begin());
        ASSERT_LT(rij, int(voor.size()));
        ASSERT_NE(RechtsKlik(Grid("GrdKind"), rij + 1), nullptr);
        Kies(Item(z.item));
        ASSERT_EQ(kinderen(), z.volgorde);
        const std::int32_t geselecteerd = v.KindRij();
        // Guards the index below: -1 would turn into a huge number when converted to size_t.
        ASSERT_GE(geselecteerd, 0);
        EXPECT_EQ(z.volgorde[std::size_t(geselecteerd)], z.geselecteerd);
        EXPECT_EQ(relatie(), relatieEls) << "the current relation stays";
        // The partners' grid must agree with the model, or the screen would mark another partner
        // than the one new children are proposed to.
        EXPECT_EQ(v.PartnerRij(), relatieEls);
    }
}

// The popups of a person without parents, partners or children offer only the
// add items and the two flags; the main menu's unlink items are hidden.
TEST_F(GezinMenus, APersonWithoutFamilyGetsOnlyTheAddItems)
{
    TFrmPersoon& v = Venster();
    const std::uint32_t jan = Jan();
    v.GaNaarPersoon(jan, false);
    for (const char* naam : {"pupOuder", "PupKind", "PupPartner"}) {
        auto* menu = qobject_cast<QMenu*>(v.Control(QString::fromLatin1(naam)));
        ASSERT_NE(menu, nullptr) << naam;
        // The items get their visibility as the popup opens, so the signal has to come before the
        // checks, even though no popup is shown.
        Q_EMIT menu->aboutToShow();
    }
    for (const char* naam :
         {"Ouderverwijderen1", "OuderZeker", "KindVerwijderen", "KindZeker", "MitKindAutomatisch",
          "MitKindHandmatig", "MitKindBovenaan", "RelatieVerwijderen", "PartnerZeker",
          "MitPartnerAutomatisch", "MitPartnerNaarboven", "MenuGezinVerwijderenOuder",
          "MenuGezinVerwijderenKind", "MenuGezinVerwijderenPartner"})
        EXPECT_FALSE(Item(naam)->isVisible()) << naam;
    for (const char* naam : {"_CHILLESS", "_RELALESS", "KindNieuw", "RelatieNieuw", "Ouderkoppelen1"})
        EXPECT_TRUE(Item(naam)->isVisible()) << naam;
}

// A write cut short while a new partner is entered: the store shows why, the
// dialog stays open with nothing stored, and OK pressed again once the fault
// is gone stores the partner and links the relation.
TEST_F(Verwanten, AWriteCutShortKeepsTheDialogOpenAndTheRetryIsStored)
{
    TFrmPersoon& v = Venster();
    Speel({{"RbMan", "Smit", "Jan", "ButOK"}}, [&] { v.EerstePersoonInvoeren(); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    ASSERT_NE(jan, 0u);
    Stamboom* boom = v.Boom();
    // One place where the write can fail: zet puts the faults into that store or, given an empty
    // set, takes them out again. melding is the message expected from it.
    struct Geval
    {
        const char* naam;
        std::function<void(MemberFaults)> zet;
        const char* achternaam;
        const char* voornaam;
        const char* melding;
    };
    // The two cases hit different files of the same entry, the person record itself and the text
    // of the surname. Neither may leave a part of the partner behind.
    const Geval gevallen[] = {
        {"person file", [&](MemberFaults f) { boom->Personen.ZetTestFaults(std::move(f)); }, "Bos", "Anna",
         "Kan record niet toevoegen aan Persoon"},
        {"surname store",
         [&](MemberFaults f) { boom->Tekstbestand(stwf::Achternaam)->ZetTestFaults(std::move(f)); }, "Wit",
         "Els", "Kan recordinformatie niet schrijven naar Achternaam"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        v.GaNaarPersoon(jan, true);
        // Taken before the faults are set, as the measure for "nothing stored". In the second case
        // it already includes Anna from the first.
        const Beeld voor = Opname(*boom);
        m_meldingen.clear();
        g.zet(MemberFaults::Writes(10));
        bool geweigerd = false;
        // Filled once the refusal has been seen. It also tells the timer that its work is done.
        std::optional<Beeld> naWeigering;
        // RelatieNieuwClick returns only when the dialog closes, so the test has to act from
        // inside the dialog's event loop. Speel plays one filling per appearance, whereas here OK
        // is pressed twice in the same one.
        QTimer klok;
        klok.setInterval(10);
        QObject::connect(&klok, &QTimer::timeout, [&] {
            // Waits until the dialog is up and is itself the active modal window, so nothing is
            // typed while another window lies over it. The last condition limits the work to one
            // round, however often the timer fires.
            if (!dlg->isVisible() || QApplication::activeModalWidget() != dlg || naWeigering) return;
            dlg->RbVrouw->click();
            dlg->EdtNaam->setText(QString::fromUtf8(g.achternaam));
            dlg->EdtVoornaam->setText(QString::fromUtf8(g.voornaam));
            dlg->ButOK->click();
            // Read directly after the click and before the second one, the only moment at which a
            // refused OK can be told from an accepted one.
            geweigerd = dlg->isVisible();
            naWeigering = Opname(*boom);
            // The faults are lifted only after the snapshot, so that the second click meets a
            // working store. The fields are not filled again: the retry must work with what the
            // dialog still holds.
            g.zet({});
            dlg->ButOK->click();
        });
        klok.start();
        v.RelatieNieuwClick();
        klok.stop();
        EXPECT_TRUE(geweigerd) << "the dialog stays open";
        EXPECT_TRUE(m_meldingen.contains(QString::fromUtf8(g.melding)))
            << m_meldingen.join(u'|').toStdString();
        // Stays empty if the timer never found the dialog ready; the next line could then not read
        // it.
        ASSERT_TRUE(naWeigering);
        EXPECT_EQ(*naWeigering, voor) << "nothing stored";
        // The same pointer shows that the failed write did not make the window close or reopen its
        // tree. The code below also goes on using boom.
        ASSERT_EQ(v.Boom(), boom) << "the tree stays open";
        const std::uint32_t partner = Nummer(QString::fromUtf8(g.voornaam));
        ASSERT_NE(partner, 0u);
        EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)
                      ->Tekst(std::uint32_t(boom->GeefPersoon(partner).Persoon.Achternaam)),
                  QString::fromUtf8(g.achternaam));
        // A lookup that finds no relation gives a record with person 0.
        EXPECT_NE(boom->ZoekRelatie(jan, partner, RelatiePartner).Persoon, 0u);
    }
    // Holds both partners from the retries. Comparing it with the reopened file shows that the
    // refused writes left nothing behind that spoils the saved tree.
    const Beeld na = Opname(*boom);
    ASSERT_TRUE(v.WijzigingenBewaren());
    v.SluitStamboom();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(pad, false));
    EXPECT_EQ(Opname(weer), na);
}

} // namespace
