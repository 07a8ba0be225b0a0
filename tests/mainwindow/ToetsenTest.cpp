/*
 * Checks the way from a key press to the action it starts, first without a window and then in a
 * real one. The first tests feed plain values to the rule function, the page stepping and the
 * shortcut table. The later ones build a main window on first use and send it keys, either
 * straight into FormKeyDown or as key events through PressKey at the widget with the focus. Events
 * therefore also cover focus and Qt's own shortcut handling, which a direct call skips. Where a
 * test replaces the print dialog, it puts the previous one back as soon as the key has been
 * handled.
 */
#include "mainwindow/Toetsen.h"
#include "mainwindow/TFrmPersoon.h"

#include "MainWindowFixture.h"
#include "platform/VclTypes.h"
#include "support/KeyPress.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "ui/VensterAfdrukken.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

using Toetsen::Doe;

// Each row is one key state with the action and number it must give. The number counts from 1 and
// matters for children and partners: F3 lies two past F1, so Shift+F3 would be child 3. All other
// actions carry 0. The rows also fix the precedence: Shift is looked at before Control for the
// function keys, so Shift+Ctrl+F3 is a child and not a partner.
TEST(Toetsen, KeyHandlerRules)
{
    const struct
    {
        const char* wat;
        // The braces in a row fill this in the order given above the first row, so a field added
        // in the middle of Invoer would silently shift the meaning of the bools in every row.
        Toetsen::Invoer in;
        Doe doe;
        int n;
    } gevallen[] = {
        // vk, shift, control, test switch, text field
        {"Ctrl+L with the switch", {'L', false, true, true, false}, Doe::Historie, 0},
        {"Ctrl+L without the switch", {'L', false, true, false, false}, Doe::Niets, 0},
        {"L alone", {'L', false, false, true, false}, Doe::Niets, 0},
        {"Ctrl+G", {'G', false, true, false, false}, Doe::Geslacht, 0},
        {"Ctrl+H is no rule", {'H', false, true, false, false}, Doe::Niets, 0},
        {"Ctrl+Tab", {VK_TAB, false, true, false, false}, Doe::VolgendePagina, 0},
        {"Ctrl+Shift+Tab", {VK_TAB, true, true, false, false}, Doe::VorigePagina, 0},
        {"Tab alone", {VK_TAB, false, false, false, false}, Doe::Niets, 0},
        {"Left in a grid", {VK_LEFT, false, false, false, false}, Doe::VorigeFoto, 0},
        {"Left in a text field", {VK_LEFT, false, false, false, true}, Doe::Niets, 0},
        {"Right in a grid", {VK_RIGHT, false, false, false, false}, Doe::VolgendeFoto, 0},
        {"Right in a text field", {VK_RIGHT, false, false, false, true}, Doe::Niets, 0},
        {"Shift+Left", {VK_LEFT, true, false, false, false}, Doe::Niets, 0},
        {"F1", {VK_F1, false, false, false, false}, Doe::Help, 0},
        {"F12", {VK_F12, false, false, false, false}, Doe::Afdrukken, 0},
        {"F9", {VK_F9, false, false, false, false}, Doe::Vensterlijst, 0},
        {"Escape", {VK_ESCAPE, false, false, false, false}, Doe::Terug, 0},
        {"Shift+Escape", {VK_ESCAPE, true, false, false, false}, Doe::Terug, 0},
        {"F2", {VK_F2, false, false, false, false}, Doe::Vader, 0},
        {"F3", {VK_F3, false, false, false, false}, Doe::Moeder, 0},
        {"Shift+F1", {VK_F1, true, false, false, false}, Doe::Kind, 1},
        {"Shift+F9", {VK_F9, true, false, false, false}, Doe::Kind, 9},
        {"Shift+Ctrl+F3 is a child", {VK_F3, true, true, false, false}, Doe::Kind, 3},
        {"Ctrl+F3 is a partner", {VK_F3, false, true, false, false}, Doe::Partner, 3},
        {"Ctrl+F9", {VK_F9, false, true, false, false}, Doe::Partner, 9},
        {"Ctrl+F10 is nothing", {VK_F1 + 9, false, true, false, false}, Doe::Niets, 0},
        {"F4 is nothing", {VK_F4, false, false, false, false}, Doe::Niets, 0},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        const Toetsen::Actie a = Toetsen::Regel(g.in);
        EXPECT_EQ(a.doe, g.doe);
        EXPECT_EQ(a.n, g.n);
    }
}

// The last page is never a destination, so ten pages make a ring of 0 to 8: forward from 8 gives 0
// and back from 0 gives 8. The last page can still be the starting point, and 9 then leads to 0 or
// 8. With the skip on, page 2 drops out of the ring, so 1 steps to 3 and 3 steps back to 1.
TEST(Toetsen, ControlTabStepsThroughThePagesButTheLast)
{
    // Ten pages: 0 person, 1 birth, 2 relation, 3 death ... 9 the last.
    const struct
    {
        int huidig;
        bool overslaan;
        int volgende;
        int vorige;
    } gevallen[] = {
        {0, false, 1, 8}, {1, false, 2, 0}, {1, true, 3, 0}, {3, false, 4, 2}, {3, true, 4, 1},
        {7, false, 8, 6}, {8, false, 0, 7}, {9, false, 0, 8},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.huidig << (g.overslaan ? " without partners" : ""));
        EXPECT_EQ(Toetsen::VolgendePagina(g.huidig, 10, g.overslaan), g.volgende);
        EXPECT_EQ(Toetsen::VorigePagina(g.huidig, 10, g.overslaan), g.vorige);
    }
    // With four pages the page before the last is the relation page.
    EXPECT_EQ(Toetsen::VorigePagina(0, 4, true), 1);
}

// Both directions are checked: no key stands twice in the table, and no command has two keys.
TEST(Toetsen, EveryKeyBelongsToOneCommand)
{
    std::map<QKeySequence, const char*> gezien;
    std::set<std::string> acties;
    for (const Toetsen::Sneltoets& s : Toetsen::Sneltoetsen()) {
        const QKeySequence toets(s.toets);
        // emplace leaves an existing entry alone and reports false, so on a clash the message can
        // still name the command that had the key first. The lookup in the message runs only on
        // failure and so adds nothing to the map.
        EXPECT_TRUE(gezien.emplace(toets, s.actie).second)
            << toets.toString().toStdString() << ": " << s.actie << " and " << gezien[toets];
        EXPECT_TRUE(acties.insert(s.actie).second) << s.actie;
    }
    // The two keys that the window definition gave twice.
    EXPECT_STREQ(gezien[QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)], "ActBestandGedcomImport");
    // A key missing from the table gives a null pointer here, which EXPECT_STREQ reports as a
    // difference instead of reading it.
    EXPECT_STREQ(gezien[QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)], "ActVensterVerwantschap");
    EXPECT_STREQ(gezien[QKeySequence(Qt::Key_F9)], "ActVensterVenster");
}

// The shown person with its children and partners.
class ProefPersoon : public GetoondePersoon
{
public:
    ProefPersoon(std::uint32_t nummer, std::vector<Verwant> kinderen, std::vector<Verwant> partners)
        : m_nummer(nummer), m_kinderen(std::move(kinderen)), m_partners(std::move(partners))
    {
    }
    std::uint32_t Nummer() const override { return m_nummer; }
    // Nothing to load: the number and both lists come from the constructor, so the tests decide
    // exactly which relatives exist.
    void Laad(bool) override {}
    // Fills in the partner count and leaves the other fields as the caller passed them.
    void VulToestand(Scherm::PersoonToestand& t) const override { t.partners = static_cast<int>(m_partners.size()); }
    std::vector<Verwant> Kinderen() const override { return m_kinderen; }
    std::vector<Verwant> Partners() const override { return m_partners; }

private:
    std::uint32_t m_nummer;
    std::vector<Verwant> m_kinderen, m_partners;
};

class ToetsenVensterTest : public MainWindowFixture
{
protected:
    // The window goes before the base fixture cleans up, because it was built on that fixture's
    // services. Left to the member's destructor, it would outlive the base TearDown.
    void TearDown() override
    {
        m_venster.reset();
        MainWindowFixture::TearDown();
    }

    // Builds the window at the first call and returns the same one afterwards. A test that needs
    // its own hooks in the services, such as MaakPersoon, sets them before this call. The window
    // is made active explicitly because focusWidget() and window shortcuts depend on an active
    // window.
    TFrmPersoon& Venster()
    {
        if (!m_venster) {
            m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
            m_venster->show();
            m_venster->activateWindow();
            QApplication::setActiveWindow(m_venster.get());
        }
        return *m_venster;
    }

    std::unique_ptr<TFrmPersoon> m_venster;
};

TEST_F(ToetsenVensterTest, EveryShortcutOfTheTableReachesItsOwnCommand)
{
    TFrmPersoon& w = Venster();
    ASSERT_EQ(QApplication::activeWindow(), &w);
    // Only the key's way to the command is under test: every command of the
    // window is taken off its handler and counted instead.
    std::map<QString, int> geteld;
    for (QAction* a : w.findChildren<QAction*>()) {
        // Takes every receiver off the signal, so no command opens a dialog or changes a tree
        // during the test. Qt ignores the shortcut of a disabled or hidden action, hence the two
        // calls that follow.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        a->setEnabled(true);
        a->setVisible(true);
        const QString naam = a->objectName();
        QObject::connect(a, &QAction::triggered, [&geteld, naam] { ++geteld[naam]; });
    }
    for (const Toetsen::Sneltoets& s : Toetsen::Sneltoetsen()) {
        const QString naam = QString::fromLatin1(s.actie);
        SCOPED_TRACE(s.actie);
        auto* action = qobject_cast<QAction*>(w.Control(naam));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(s.toets));
        geteld.clear();
        // The focus is set again for each key, so one key's effect on it cannot decide where the
        // next one lands. If no widget takes the focus, the window itself receives the key.
        w.setFocus();
        QWidget* doel = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        PressKey(doel, s.toets.key(), s.toets.keyboardModifiers());
        // Comparing the whole map proves more than a count for one name: the right command ran
        // once and no other ran. A key claimed by two actions would leave the map empty, since Qt
        // triggers neither when a shortcut is ambiguous.
        EXPECT_EQ(geteld, (std::map<QString, int>{{naam, 1}}));
    }
}

TEST_F(ToetsenVensterTest, FunctionKeysGoToChildrenPartnersAndParents)
{
    auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Proef.stwf")), 12);
    ASSERT_NE(boom, nullptr);
    const objPersonenLijst& lijst = boom->Personenlijst();
    // One person with both parents, one without any.
    std::uint32_t ik = 0, wees = 0;
    // Number 0 stands for "no person", both for a missing parent and for a search that has found
    // nothing yet. The first match in sorted order is kept for each of the two.
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::uint32_t nr = lijst.SortedAt(i);
        const bool ouders = boom->GetVader(nr) && boom->GetMoeder(nr);
        if (!ik && ouders) ik = nr;
        if (!wees && !boom->GetVader(nr) && !boom->GetMoeder(nr)) wees = nr;
    }
    ASSERT_TRUE(ik && wees);
    const std::uint32_t vader = boom->GetVader(ik), moeder = boom->GetMoeder(ik);
    std::vector<std::uint32_t> anderen;
    // Six different persons, none of them a starting point of the cases below. A key that does
    // nothing can therefore not pass as a jump to a child or partner.
    for (std::uint32_t i = 0; i < lijst.SortedCount() && anderen.size() < 6; ++i)
        if (const std::uint32_t nr = lijst.SortedAt(i); nr != ik && nr != wees) anderen.push_back(nr);
    ASSERT_EQ(anderen.size(), 6u);
    const std::vector<Verwant> kinderen = {{anderen[0], 1}, {anderen[1], 0}, {anderen[2], 1}};
    const std::vector<Verwant> partners = {{anderen[3], 0}, {anderen[4], 0}, {anderen[5], 1}};
    // Only the person with both parents gets relatives; everyone else is shown with empty lists.
    // The hook is set before the window exists.
    m_hoofdvensterDiensten->MaakPersoon = [&](Stamboom&, std::uint32_t nr) {
        return nr == ik ? std::make_unique<ProefPersoon>(nr, kinderen, partners)
                        : std::make_unique<ProefPersoon>(nr, std::vector<Verwant>{}, std::vector<Verwant>{});
    };
    TFrmPersoon& w = Venster();
    // The window takes ownership of the tree, which empties the local pointer. The parents'
    // numbers were read beforehand for that reason.
    w.ZetStamboom(std::move(boom));
    // Besides the jumps, the rows cover the edge just past the lists: with three partners Ctrl+F4
    // asks for a fourth, and the window must stay on the same person. The same holds for a fourth
    // child and for a parent that is not there.
    const struct
    {
        const char* wat;
        std::uint32_t van;
        int vk;
        bool shift, control;
        std::uint32_t naar;
    } gevallen[] = {
        {"Shift+Ctrl+F3: third child", ik, VK_F3, true, true, kinderen[2].nummer},
        {"Shift+F1: first child", ik, VK_F1, true, false, kinderen[0].nummer},
        {"Ctrl+F3: third partner", ik, VK_F3, false, true, partners[2].nummer},
        {"Ctrl+F4 with three partners", ik, VK_F4, false, true, ik},
        {"Shift+F4 with three children", ik, VK_F4, true, false, ik},
        {"F2: father", ik, VK_F2, false, false, vader},
        {"F3: mother", ik, VK_F3, false, false, moeder},
        {"F2 without a father", wees, VK_F2, false, false, wees},
        {"F3 without a mother", wees, VK_F3, false, false, wees},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // Each row sets its own starting person, because the row before may have moved the window
        // to another one.
        w.ZetPersoon(g.van);
        w.FormKeyDown(g.vk, g.shift, g.control);
        ASSERT_NE(w.Persoon(), nullptr);
        EXPECT_EQ(w.Persoon()->Nummer(), g.naar);
    }
}

TEST_F(ToetsenVensterTest, EnterMovesOnInAnEditAndStaysInAMemo)
{
    TFrmPersoon& w = Venster();
    auto* pagina = new QWidget;
    // The tab widget takes ownership of the page, and with it of the fields on it. Index 0 is made
    // current below, so that the fields can take the focus.
    w.PageMain->insertTab(0, pagina, QStringLiteral("Proef"));
    auto* veld = new QLineEdit(pagina);
    auto* memo = new QPlainTextEdit(pagina);
    // Gives the focus somewhere to go after the memo, so that staying in the memo is a real result
    // and not the lack of a next field.
    auto* volgende = new QLineEdit(pagina);
    auto* layout = new QVBoxLayout(pagina);
    for (QWidget* v : {static_cast<QWidget*>(veld), static_cast<QWidget*>(memo), static_cast<QWidget*>(volgende)})
        layout->addWidget(v);
    for (QWidget* v : {static_cast<QWidget*>(veld), static_cast<QWidget*>(memo), static_cast<QWidget*>(volgende)})
        v->show();
    QWidget::setTabOrder(veld, memo);
    w.PnlAlignRechts->show(); // the pages show without a tree here
    w.PageMain->setCurrentIndex(0);
    veld->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), veld);
    // The text "\r" is passed along because a memo inserts its new line from a real Return event,
    // and both fields should get the same one.
    PressKey(veld, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), memo);
    PressKey(memo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->blockCount(), 2); // a new line
}

// F12: the print dialog, and on "print" the window's image on one page; the
// dialog is answered here, printing to a PDF file.
TEST_F(ToetsenVensterTest, F12PrintsTheWindowsImageOnOnePageAndCancelPrintsNothing)
{
    TFrmPersoon& w = Venster();
    w.resize(900, 560);
    // Lets the resize and layout finish before the window's image is taken and its size compared.
    QApplication::processEvents();
    const QString pdf = m_dir.FilePath(QStringLiteral("Venster.pdf"));
    // Counts matches in the raw PDF. Latin-1 turns every byte into one character, so binary
    // stretches cannot upset the search.
    const auto aantal = [](const QByteArray& tekst, const char* patroon) {
        int n = 0;
        for (auto it =
                 QRegularExpression(QString::fromLatin1(patroon)).globalMatch(QString::fromLatin1(tekst));
             it.hasNext(); it.next())
            ++n;
        return n;
    };
    // Cancel comes first: the path is still unused then, so a missing file shows that nothing was
    // printed. In the other order the file of the printing round would be there already.
    for (const bool afdrukken : {false, true}) {
        SCOPED_TRACE(afdrukken ? "print" : "Cancel");
        int gevraagd = 0;
        const VensterAfdrukken::Dialoog vorige = VensterAfdrukken::ZetDialoog([&](QWidget* venster) {
            ++gevraagd;
            EXPECT_EQ(venster, &w);
            return VensterAfdrukken::Antwoord{afdrukken, pdf};
        });
        w.FormKeyDown(VK_F12, false, false);
        // Put back before the first assertion that can leave the test, since the replacement
        // refers to variables of this round.
        VensterAfdrukken::ZetDialoog(vorige);
        EXPECT_EQ(gevraagd, 1);
        if (!afdrukken) {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        const QByteArray bytes = ReadFileBytes(pdf);
        ASSERT_TRUE(bytes.startsWith("%PDF"));
        // The [^s] keeps the "/Type /Pages" node, which every PDF has as well, out of the page
        // count.
        EXPECT_EQ(aantal(bytes, "/Type\\s*/Page[^s]"), 1);
        EXPECT_EQ(aantal(bytes, "/Subtype\\s*/Image"), 1);
        const QRegularExpressionMatch maat =
            QRegularExpression(QStringLiteral("/Width\\s+(\\d+)\\s*/Height\\s+(\\d+)"))
                .match(QString::fromLatin1(bytes));
        ASSERT_TRUE(maat.hasMatch());
        // The image is the window's own: its proportions, pixel for pixel.
        EXPECT_EQ(maat.captured(1).toInt(), w.width());
        EXPECT_EQ(maat.captured(2).toInt(), w.height());
    }
}

// A real F12 at a field of the window: one print dialog, also when the dialog
// took the focus away (as a modal dialog does) before the key went on.
TEST_F(ToetsenVensterTest, OneF12OpensOnePrintDialog)
{
    TFrmPersoon& w = Venster();
    auto* pagina = new QWidget;
    w.PageMain->insertTab(0, pagina, QStringLiteral("Proef"));
    auto* veld = new QLineEdit(pagina);
    (new QVBoxLayout(pagina))->addWidget(veld);
    veld->show();
    w.PnlAlignRechts->show(); // the pages show without a tree here
    w.PageMain->setCurrentIndex(0);
    veld->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), veld);
    int gevraagd = 0;
    const VensterAfdrukken::Dialoog vorige = VensterAfdrukken::ZetDialoog([&](QWidget*) {
        ++gevraagd;
        // Dropping the focus while the key is still being handled imitates a modal dialog. If the
        // key were then handled a second time on its way up from the field, the counter would
        // reach 2.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        return VensterAfdrukken::Antwoord{false, QString()};
    });
    PressKey(veld, Qt::Key_F12);
    VensterAfdrukken::ZetDialoog(vorige);
    EXPECT_EQ(gevraagd, 1);
}

// Escape while a tool bar shows its overflowing buttons under "»" is left to
// the tool bar; otherwise it is the window's "back".
TEST_F(ToetsenVensterTest, EscapeInAToolBarsOverflowListClosesOnlyThatList)
{
    TFrmPersoon& w = Venster();
    auto* balk = qobject_cast<QToolBar*>(w.Control(QStringLiteral("TBFamilie")));
    ASSERT_NE(balk, nullptr);
    balk->show();
    w.resize(240, 500);
    // Too narrow for the buttons of the bar, which makes Qt show its extension button. Qt does so
    // during layout, hence the event round that follows.
    balk->setMaximumWidth(60);
    QApplication::processEvents();
    // This is the object name that Qt itself gives the extension button of a tool bar.
    auto* uitklap = balk->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(uitklap, nullptr);
    ASSERT_TRUE(uitklap->isVisible());
    EXPECT_FALSE(w.UitgeklapteWerkbalk());
    // The return value tells whether the window used the key. The same call must give false while
    // the list is open, so that Escape can still reach the tool bar and close it.
    EXPECT_TRUE(w.FormKeyDown(VK_ESCAPE, false, false)); // "back" uses the key
    uitklap->click();
    QApplication::processEvents();
    ASSERT_TRUE(w.UitgeklapteWerkbalk());
    EXPECT_FALSE(w.FormKeyDown(VK_ESCAPE, false, false)); // passed on to the tool bar
    uitklap->click();
    QApplication::processEvents();
    EXPECT_FALSE(w.UitgeklapteWerkbalk());
}

// "Vensters" and "Zoek" hold the buttons of their commands, each running the
// action of its menu item and enabled with it.
TEST_F(ToetsenVensterTest, TheWindowAndSearchToolBarsHoldTheirCommandsButtons)
{
    TFrmPersoon& w = Venster();
    const struct
    {
        const char* balk;
        const char* knop;
        const char* actie;
    } knoppen[] = {{"TBVenster", "ButGroep", "ActVensterGroep"},
                   {"TBVenster", "ButVerwantschap", "ActVensterVerwantschap"},
                   {"TBVenster", "Butkalender", "ActVensterKalender"},
                   {"TBZoek", "ButZoek", "ActStamboomZoeken"}};
    for (const auto& k : knoppen) {
        SCOPED_TRACE(k.knop);
        auto* balk = qobject_cast<QToolBar*>(w.Control(QString::fromLatin1(k.balk)));
        auto* knop = qobject_cast<QToolButton*>(w.Control(QString::fromLatin1(k.knop)));
        auto* actie = qobject_cast<QAction*>(w.Control(QString::fromLatin1(k.actie)));
        ASSERT_TRUE(balk && knop && actie);
        EXPECT_TRUE(balk->isAncestorOf(knop));
        // The shared default action is what ties the button to the menu item: the enabled state,
        // the tool tip and the click all come from it.
        EXPECT_EQ(knop->defaultAction(), actie);
        EXPECT_FALSE(knop->toolTip().isEmpty());
        // Without a tree the command, and so its button, is off.
        EXPECT_FALSE(actie->isEnabled());
        EXPECT_FALSE(knop->isEnabled());
        int gestart = 0;
        // The counter is added beside whatever the window has connected and is removed again
        // before its variable goes out of scope.
        const auto verbinding = QObject::connect(actie, &QAction::triggered, [&] { ++gestart; });
        actie->setEnabled(true);
        EXPECT_TRUE(knop->isEnabled());
        knop->click();
        QObject::disconnect(verbinding);
        EXPECT_EQ(gestart, 1);
        // Switches the command off again, as it was found without a tree.
        actie->setEnabled(false);
    }
    // The tool bars are no longer empty.
    for (const char* naam : {"TBVenster", "TBZoek"})
        EXPECT_FALSE(qobject_cast<QToolBar*>(w.Control(QString::fromLatin1(naam)))->actions().isEmpty()) << naam;
}

// Without a tree the report commands cannot act: their menu, its items and the
// report buttons are off.
TEST_F(ToetsenVensterTest, WithoutATreeTheReportMenuAndButtonsAreOff)
{
    TFrmPersoon& w = Venster();
    QApplication::processEvents();
    for (const char* naam : {"ButRapporten", "ButPrnKwartier", "ButPrnPersoon"}) {
        auto* knop = qobject_cast<QWidget*>(w.Control(QString::fromLatin1(naam)));
        ASSERT_NE(knop, nullptr) << naam;
        EXPECT_FALSE(knop->isEnabled()) << naam;
    }
    auto* menu = qobject_cast<QMenu*>(w.Control(QStringLiteral("MenuOverzichten")));
    ASSERT_NE(menu, nullptr);
    // The entry that opens the menu has its own enabled state, separate from the items, so both
    // are checked.
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    for (const char* naam : {"Voorgeslacht1", "Persoonskaart1", "Nageslacht1", "Voorgeslacht2", "Nageslachtgrafisch1"})
        EXPECT_FALSE(qobject_cast<QAction*>(w.Control(QString::fromLatin1(naam)))->isEnabled()) << naam;
}

TEST_F(ToetsenVensterTest, ToolbarItemsShowAndHideTheirToolbarFromBothMenus)
{
    TFrmPersoon& w = Venster();
    auto* balk = qobject_cast<QToolBar*>(w.Control(QStringLiteral("TBZoek")));
    auto* popup = qobject_cast<QAction*>(w.Control(QStringLiteral("MitTBZoek")));
    auto* menu = qobject_cast<QAction*>(w.Control(QStringLiteral("MitTBZoek2")));
    ASSERT_TRUE(balk && popup && menu);
    EXPECT_EQ(Tag(popup), 9);
    // The item in the second menu carries the tag of the first plus 100: 9 and 109 both stand for
    // this tool bar.
    EXPECT_EQ(Tag(menu), 109);
    balk->show();
    // The check marks are brought in line with the tool bars when the popup is about to open, so
    // the test calls this before it reads a mark.
    w.PupTBPopup();
    EXPECT_TRUE(popup->isChecked());
    popup->trigger();
    // isHidden() looks at the tool bar's own state, whatever its parents do, so it shows exactly
    // what the command changed.
    EXPECT_TRUE(balk->isHidden());
    w.PupTBPopup();
    EXPECT_FALSE(popup->isChecked());
    menu->trigger();
    EXPECT_FALSE(balk->isHidden());
    // Tag 1 and unknown tags change nothing.
    for (const int tag : {1, 101, 42}) {
        // All three tool bars are showing at this point, so a tag that hid one of them would be
        // noticed.
        w.MitTBBestandClick(tag);
        for (const char* naam : {"TBBestand", "TBExtra", "TBZoek"})
            EXPECT_FALSE(qobject_cast<QWidget*>(w.Control(QString::fromLatin1(naam)))->isHidden()) << tag << naam;
    }
}

} // namespace
