// The person pages in the main window: a field left for another control stores
// its value by its field code, the commit's refusals and marks, the mirrored
// fields, the caption and the family grids' unlink captions.

#include "PersoonPaginasFixture.h"
#include "support/KeyPress.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "mainwindow/LijstPersoon.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "tree/nsStamboomSettings.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/PersoonPaginaTeksten.h"
#include "ui/persoon/TFrmPersoonPaginas.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Drives the person pages of a real main window and checks what an edit leaves behind in the tree.
// The usual path is enter, type, commit: VeldEnter starts an edit on a control, a change of focus
// or a direct call of VeldGewijzigd commits it, and the result is read back through the model or
// the tree. VensterInOpbouw and ReadOnlyMode are switches outside the controls that change what a
// typed text or a commit does, so tests set them right around the step concerned. Further tests
// cover mirrored fields, the flag box, the sex label, menu commands and family grids, and the last
// ones call the text functions without a window.
TEST_F(PersoonPaginasTest, SurnameTypedAndLeftIsStoredAndThereAfterReopening)
{
    TFrmPersoonPaginas& p = Open();
    TFrmPersoon& w = Venster();
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    auto* voornamen = Veld<QLineEdit>(p, "_NAMEFIRS");
    // Qt gives the keyboard focus to a widget in the active window, so the window is activated
    // before setFocus. The assert on focusWidget stops the test if that failed, because leaving a
    // field that never had the focus would prove nothing.
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    achternaam->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), achternaam);
    // With the old surname selected, the first typed letter replaces it. Without this the letters
    // would be added to the name already there.
    achternaam->selectAll();
    // Qt's codes for letter keys equal the upper-case character, so 'r' is sent as key code 'R'
    // while the event's text stays "r". The field takes the text, which keeps "Vredenburgh" in the
    // case it was typed.
    for (const QChar c : QStringLiteral("Vredenburgh"))
        PressKey(achternaam, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(c));
    // No commit is called by hand here: the focus leaving the surname field has to store it by
    // itself.
    voornamen->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The blank before the name makes the check ask for a whole last word, so a surname stuck to
    // leftover text would fail. The first names of the person do not matter to it.
    EXPECT_TRUE(PersoonNaam(*w.Boom(), m_start).endsWith(QStringLiteral(" Vredenburgh")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" Vredenburgh"))) << w.windowTitle().toStdString();
    // Saving has to come before closing, and the tree is then read again from its file. The last
    // check therefore proves that the name reached the file and not just the tree in memory.
    ASSERT_TRUE(w.WijzigingenBewaren());
    w.SluitStamboom();
    ASSERT_TRUE(w.OpenBestand(m_pad, false));
    EXPECT_TRUE(PersoonNaam(*w.Boom(), m_start).endsWith(QStringLiteral(" Vredenburgh")));
}

TEST_F(PersoonPaginasTest, FocusTakenByAMenuOrAnotherWindowCommitsNothing)
{
    TFrmPersoonPaginas& p = Open();
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    const QString voor = PersoonNaam(*Venster().Boom(), m_start);
    // The edit is started by hand, since this test sends focus-out events itself and never moves
    // the real focus.
    p.VeldEnter(achternaam);
    achternaam->setText(QStringLiteral("Anders"));
    // For these three reasons the user has not finished with the field and returns to it. The name
    // in the tree must stay as it was and VeldVerwerkt must stay false, which means that the edit
    // is still pending.
    for (const Qt::FocusReason reden : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent uit(QEvent::FocusOut, reden);
        QApplication::sendEvent(achternaam, &uit);
        EXPECT_EQ(PersoonNaam(*Venster().Boom(), m_start), voor) << reden;
        EXPECT_FALSE(p.VeldVerwerkt());
    }
    // The same edit, neither entered again nor retyped, is stored as soon as the field is left by
    // Tab. This shows that the three earlier events did not drop it.
    QFocusEvent uit(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(achternaam, &uit);
    EXPECT_TRUE(PersoonNaam(*Venster().Boom(), m_start).endsWith(QStringLiteral(" Anders")));
}

// Entering a field with a text, typing another and committing.
struct CommitGeval
{
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters and digits.
    const char* naam;
    const char* code;
    const char* bijBinnenkomst; // the control's text when it is entered
    // May equal the text on entry: the rows LeadingBlankUntouched and Unchanged both leave the
    // field as it was, with opposite results.
    const char* getypt;
    // The expected return value of VeldGewijzigd: true when the commit counted as a change.
    bool bewaard;
    const char* opgeslagen;     // the stored text read back; none: the date's text
    // The expected first output of the commit. In the table it is set for the birth, baptism and
    // burial dates, but not for the registration date or for names and places.
    bool herbouw;
    // The expected second output of the commit. It is set for names, a place and the three life
    // dates; the code, the note and the registration date leave it off.
    bool zoek;
};

class CommitTabel : public PersoonPaginasTest, public ::testing::WithParamInterface<CommitGeval>
{
};

// Runs one row through a whole edit: store the starting value, show it, enter, type, commit, load
// again and compare.
TEST_P(CommitTabel, StoresByFieldCodeWithItsMarks)
{
    const CommitGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open();
    QObject* control = p.Control(QString::fromLatin1(g.code));
    ASSERT_NE(control, nullptr);
    // Fills the control as the window itself does, with VensterInOpbouw on, so that the new text
    // is not mirrored to a twin field. It serves line edits and memos; a control of another kind
    // keeps its content.
    const auto zet = [&](const QString& tekst) {
        TFrmPersoonPaginas::VensterInOpbouw = true;
        if (auto* e = qobject_cast<QLineEdit*>(control)) e->setText(tekst);
        if (auto* m = qobject_cast<QPlainTextEdit*>(control)) m->setPlainText(tekst);
        TFrmPersoonPaginas::VensterInOpbouw = false;
    };
    // The starting value is stored first, so that only the typed change counts.
    Model().SetTextProperty(QString::fromLatin1(g.code), QString::fromUtf8(g.bijBinnenkomst).trimmed());
    // The control gets the untrimmed text while the model got the trimmed one. In
    // LeadingBlankUntouched the field shows " Bakker" over a stored "Bakker", and leaving it
    // untouched must still count as a change.
    zet(QString::fromUtf8(g.bijBinnenkomst));
    // VeldEnter has to follow the starting text and precede the typed one, because the commit
    // judges the change from the moment of entry. CaseOnly shows that "bakker" to "Bakker" is a
    // change too.
    p.VeldEnter(control);
    zet(QString::fromUtf8(g.getypt));
    bool herbouw = false;
    bool zoek = false;
    EXPECT_EQ(p.VeldGewijzigd(control, &herbouw, &zoek), g.bewaard);
    EXPECT_EQ(herbouw, g.herbouw);
    EXPECT_EQ(zoek, g.zoek);
    // This holds for the Unchanged row as well: a commit that finds nothing to store still settles
    // the edit.
    EXPECT_TRUE(p.VeldVerwerkt());
    // The model is loaded again before the read, so that the comparison does not rest on what the
    // commit left in it.
    Model().Load(false);
    // For a row without a stored text the expectation is computed from the typed date by parsing
    // it and taking its text. The table thus does not depend on how a date such as "12-03-1850" is
    // displayed.
    const QString opgeslagen = g.opgeslagen ? QString::fromUtf8(g.opgeslagen)
                                            : objDate(objDate::Parse(QString::fromUtf8(g.getypt))).Text();
    // Guards the comparison below: if the typed date could not be parsed, two empty texts would
    // match and the row would pass for nothing.
    EXPECT_FALSE(opgeslagen.isEmpty());
    EXPECT_EQ(Model().TextProperty(false, QString::fromLatin1(g.code), QString()), opgeslagen);
    // A second leave without entering again stores nothing.
    zet(QStringLiteral("Nog iets anders"));
    // The commit above settled the edit and VeldEnter was not called since, so even a different
    // text is not stored.
    EXPECT_FALSE(p.VeldGewijzigd(control));
}

// Each row becomes a test of its own, such as
// Velden/CommitTabel.StoresByFieldCodeWithItsMarks/BirthDate. The rows ending in "2" commit
// through the second control for the same fact, which has to give the same marks as the first.
INSTANTIATE_TEST_SUITE_P(
    Velden, CommitTabel,
    ::testing::Values(
        CommitGeval{"LeadingBlankUntouched", "_SURN", " Bakker", " Bakker", true, "Bakker", false, true},
        CommitGeval{"CaseOnly", "_SURN", "bakker", "Bakker", true, "Bakker", false, true},
        CommitGeval{"Unchanged", "_SURN", "Bakker", "Bakker", false, "Bakker", false, false},
        CommitGeval{"TrailingControlCharacters", "_NAMEFIRS", "Jan", "Piet \t", true, "Piet", false, true},
        CommitGeval{"CodeHasNoMarks", "_CODE", "", "A12", true, "A12", false, false},
        CommitGeval{"BirthDate", "_BIRTDATE", "", "12-03-1850", true, nullptr, true, true},
        CommitGeval{"BaptismDateTwin", "_BAPTDATE2", "", "14-03-1850", true, nullptr, true, true},
        CommitGeval{"BurialDateTwin", "_BURIDATE2", "", "02-01-1900", true, nullptr, true, true},
        CommitGeval{"RegistrationDateNoMarks", "_BIRRDATE", "", "15-03-1850", true, nullptr, false, false},
        CommitGeval{"PlaceSearchOnly", "_BAPTPLAC2", "", "Leiden", true, "Leiden", false, true},
        CommitGeval{"CrashTextIsPlainText", "_NOTE", "", "btdpm hwtwlf", true, "btdpm hwtwlf", false, false}),
    [](const auto& info) { return std::string(info.param.naam); });

TEST_F(PersoonPaginasTest, RefusalsStoreNothingAndKeepTheTypedText)
{
    TFrmPersoonPaginas& p = Open();
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    const QString voor = PersoonNaam(*Venster().Boom(), m_start);
    // No control, or nothing entered since the last commit.
    EXPECT_FALSE(p.VeldGewijzigd(nullptr));
    p.VeldEnter(achternaam);
    achternaam->setText(QStringLiteral("Alleenlezen"));
    // The mode is switched on after the field was entered, so the refusal has to come from the
    // commit and not from the entry.
    nsStirwen::ReadOnlyMode = true;
    // Starts as true on purpose. A refusal that wrote false to its output would go unnoticed if
    // the variable had started as false.
    bool herbouw = true;
    EXPECT_FALSE(p.VeldGewijzigd(achternaam, &herbouw));
    EXPECT_TRUE(herbouw) << "the outputs stay untouched";
    // The edit stays pending after the refusal. That is why the later commit can store it without
    // another VeldEnter.
    EXPECT_FALSE(p.VeldVerwerkt());
    EXPECT_EQ(achternaam->text(), QStringLiteral("Alleenlezen"));
    EXPECT_EQ(PersoonNaam(*Venster().Boom(), m_start), voor);
    // Once the mode is off the same pending edit is stored.
    nsStirwen::ReadOnlyMode = false;
    EXPECT_TRUE(p.VeldGewijzigd(achternaam));
    EXPECT_TRUE(PersoonNaam(*Venster().Boom(), m_start).endsWith(QStringLiteral(" Alleenlezen")));
}

// A date that does not exist or is no date at all is refused in words; the
// field keeps the typed text and takes the focus back for the correction, and
// leaving it again unchanged is refused again rather than taken as stored.
struct DatumWeigeringGeval
{
    const char* naam;
    const char* code;
    // Typed as it stands into the field, and expected back word for word inside the message.
    const char* getypt;
    // The whole expected message. There are two forms: one for a readable date that is not in the
    // calendar, such as "31 februari 2020", and one for a text that is no date, such as "abc".
    const char* melding;
};

class DatumWeigeringTabel : public PersoonPaginasTest,
                            public ::testing::WithParamInterface<DatumWeigeringGeval>
{
};

// Leaves the date field three times by a real change of focus: with the bad text, again with the
// same text, and with a corrected date. The first two have to give a message and keep the stored
// date.
TEST_P(DatumWeigeringTabel, RefusedInWordsAndKeptForCorrection)
{
    const DatumWeigeringGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open();
    TFrmPersoon& w = Venster();
    const QString code = QString::fromLatin1(g.code);
    // A valid date is stored first, so that a refusal has something to lose. A bad text that
    // cleared or replaced it would show up in the comparisons with opgeslagen.
    Model().SetTextProperty(code, QStringLiteral("12-03-1850"));
    // Shows the person again so that the field holds the stored date before it is entered.
    w.ToonPersoon(false, false, 0);
    const QString opgeslagen = Model().TextProperty(false, code, QString());
    ASSERT_FALSE(opgeslagen.isEmpty());
    auto* datum = Veld<QLineEdit>(p, g.code);
    auto* ander = Veld<QLineEdit>(p, "_CODE");
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    // The field must be on a shown page to take the focus.
    for (QWidget* pagina = datum; pagina->parentWidget(); pagina = pagina->parentWidget()) {
        // QTabWidget keeps its pages in an inner stack, so the tab widget is two levels above a
        // page: page, stack, tab widget. The loop climbs on to the top and so also opens the outer
        // page when tab widgets are nested.
        QWidget* stapel = pagina->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stapel->parentWidget());
            tabs && tabs->indexOf(pagina) >= 0)
            tabs->setCurrentWidget(pagina);
    }
    datum->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), datum);
    datum->setText(QString::fromUtf8(g.getypt));
    // Emptied just before leaving, so that the comparison with a list of one proves that this
    // message came and no other.
    m_meldingen.clear();
    ander->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(m_meldingen, QStringList{QString::fromUtf8(g.melding)});
    Model().Load(false);
    EXPECT_EQ(Model().TextProperty(false, code, QString()), opgeslagen);
    EXPECT_EQ(datum->text(), QString::fromUtf8(g.getypt));
    EXPECT_EQ(QApplication::focusWidget(), datum) << "the field takes the focus back";
    // Left again without a change: refused again, still nothing stored.
    datum->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ander->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The list was not cleared, so one message from each refused leave makes two. It has to stay
    // at two after the corrected date, which must pass without a word.
    EXPECT_EQ(m_meldingen.size(), 2);
    Model().Load(false);
    EXPECT_EQ(Model().TextProperty(false, code, QString()), opgeslagen);
    // The corrected date is stored.
    datum->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // Typed with the month as a word and compared with the parsed "28-02-2020": both spellings
    // have to end in the same stored text.
    datum->setText(QStringLiteral("28 februari 2020"));
    ander->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(m_meldingen.size(), 2);
    Model().Load(false);
    EXPECT_EQ(Model().TextProperty(false, code, QString()),
              objDate(objDate::Parse(QStringLiteral("28-02-2020"))).Text());
}

// The rows cover both messages on a birth date, a registration date and the second burial field,
// so the refusal is not tied to one control. "31-04-1850" fails because April has 30 days.
INSTANTIATE_TEST_SUITE_P(
    Datums, DatumWeigeringTabel,
    ::testing::Values(DatumWeigeringGeval{"ImpossibleBirth", "_BIRTDATE", "31 februari 2020",
                                          "Deze datum bestaat niet (31 februari 2020)"},
                      DatumWeigeringGeval{"UnreadableBirth", "_BIRTDATE", "abc", "Geen datum: abc"},
                      DatumWeigeringGeval{"ImpossibleRegistration", "_BIRRDATE", "31-04-1850",
                                          "Deze datum bestaat niet (31-04-1850)"},
                      DatumWeigeringGeval{"UnreadableBurialTwin", "_BURIDATE2", "gisteren",
                                          "Geen datum: gisteren"}),
    [](const auto& info) { return std::string(info.param.naam); });

// Counterpart of the refusals: an incomplete, approximate or cleared date is accepted. Each text
// is stored in the form that parsing it gives.
TEST_F(PersoonPaginasTest, PartialAndUncertainDatesPassWithoutAWord)
{
    TFrmPersoonPaginas& p = Open();
    auto* datum = Veld<QLineEdit>(p, "_DEATDATE");
    for (const QString& getypt :
         {QStringLiteral("voor 1850"), QStringLiteral("?-03-1850"), QStringLiteral("maart 1850"),
          QStringLiteral("ca. 5 mei 1850"), QStringLiteral("")}) {
        m_meldingen.clear();
        // The field is entered anew in each round, because the commit of the round before settled
        // the edit and a second one would store nothing.
        p.VeldEnter(datum);
        datum->setText(getypt);
        p.VeldGewijzigd(datum);
        EXPECT_TRUE(m_meldingen.isEmpty()) << getypt.toStdString();
        Model().Load(false);
        EXPECT_EQ(Model().TextProperty(false, QStringLiteral("_DEATDATE"), QString()),
                  objDate(objDate::Parse(getypt)).Text())
            << getypt.toStdString();
    }
}

// Deleting the person and linking material stand in the Persoon menu with
// their keys, so that they are reached with the person tool bar hidden; in a
// text field Ctrl+Del deletes the next word and not the person.
TEST_F(PersoonPaginasTest, DeleteAndLinkMaterialStandInThePersonMenuWithTheirKeys)
{
    TFrmPersoonPaginas& p = Open();
    TFrmPersoon& w = Venster();
    auto* menu = qobject_cast<QMenu*>(w.Control(QStringLiteral("MenuPersoon")));
    ASSERT_NE(menu, nullptr);
    const struct
    {
        const char* actie;
        const char* tekst;
        QKeySequence toets;
    } items[] = {
        {"ActPersoonVerwijder", "Verwijder...", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"ActPersoonMateriaalToevoegen", "Toevoegen afbeelding, video of geluid...",
         QKeySequence(Qt::CTRL | Qt::Key_M)},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.actie);
        auto* actie = qobject_cast<QAction*>(w.Control(QString::fromLatin1(item.actie)));
        ASSERT_NE(actie, nullptr);
        // Asks for the very same action object in the menu, so a separate item with an equal text
        // would not do.
        EXPECT_TRUE(menu->actions().contains(actie));
        EXPECT_EQ(actie->text(), QString::fromUtf8(item.tekst));
        EXPECT_EQ(actie->shortcut(), item.toets);
        EXPECT_TRUE(actie->isEnabled());
    }
    auto* verwijder = qobject_cast<QAction*>(w.Control(QStringLiteral("ActPersoonVerwijder")));
    // Entering a text field takes the shortcut off the action and entering a check box puts it
    // back. With the shortcut in place the action would catch Ctrl+Del before the field could
    // delete a word.
    p.VeldEnter(Veld<QLineEdit>(p, "_SURN"));
    EXPECT_TRUE(verwijder->shortcut().isEmpty());
    p.VeldEnter(Veld<QCheckBox>(p, "_PRIV"));
    EXPECT_EQ(verwijder->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The menu item runs the command: it asks before it deletes (answered Nee).
    const std::uint32_t getoond = w.Persoon()->Nummer();
    m_meldingen.clear();
    verwijder->trigger();
    EXPECT_EQ(m_meldingen.size(), 1) << m_meldingen.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(w.Persoon(), nullptr);
    EXPECT_EQ(w.Persoon()->Nummer(), getoond);
    // The window and the tree are checked apart, as the window could go on showing a person that
    // had already left the list.
    EXPECT_TRUE(w.Boom()->Personenlijst().Bevat(getoond));
}

// "Materiaal..." has nothing to show in a tree without material: it is off.
TEST_F(PersoonPaginasTest, TheMaterialWindowCommandIsOffInATreeWithoutMaterial)
{
    Open();
    TFrmPersoon& w = Venster();
    ASSERT_EQ(w.Boom()->Materiaal.Count(), 0u);
    // The state of the commands is brought up to date by the refresh, so it has to run before they
    // are looked at.
    w.VerversScherm();
    for (const char* naam : {"MitMateriaal", "ActVensterMateriaal"}) {
        SCOPED_TRACE(naam);
        auto* actie = qobject_cast<QAction*>(w.Control(QString::fromLatin1(naam)));
        ASSERT_NE(actie, nullptr);
        EXPECT_FALSE(actie->isEnabled());
    }
}

TEST_F(PersoonPaginasTest, TwinsMirrorDatesAsShownAndPlacesAsTyped)
{
    TFrmPersoonPaginas& p = Open();
    const struct
    {
        const char* van;
        const char* naar;
        const char* getypt;
        bool datum;
    } gevallen[] = {
        {"_BAPTDATE", "_BAPTDATE2", "3 mei 1901", true},   {"_BAPTDATE2", "_BAPTDATE", "4-5-1902", true},
        {"_BURIDATE", "_BURIDATE2", "ca 1950", true},      {"_BURIDATE2", "_BURIDATE", "7 jun 1951", true},
        {"_BAPTPLAC", "_BAPTPLAC2", " Delft ", false},     {"_BURIPLAC2", "_BURIPLAC", "Gouda", false},
    };
    for (const auto& g : gevallen) {
        auto* van = Veld<QLineEdit>(p, g.van);
        auto* naar = Veld<QLineEdit>(p, g.naar);
        // Setting the text is enough to fill the twin; no entry or commit is involved. For "3 mei
        // 1901" the twin gets the text of the parsed date, while " Delft " arrives with its
        // blanks.
        van->setText(QString::fromUtf8(g.getypt));
        const QString verwacht = g.datum ? objDate(objDate::Parse(QString::fromUtf8(g.getypt))).Text()
                                         : QString::fromUtf8(g.getypt);
        EXPECT_EQ(naar->text(), verwacht) << g.van;
        EXPECT_FALSE(verwacht.isEmpty()) << g.van;
        // The twin's own text was not mirrored back.
        EXPECT_EQ(van->text(), QString::fromUtf8(g.getypt)) << g.van;
    }
    // While the window fills its controls nothing is mirrored.
    auto* doop = Veld<QLineEdit>(p, "_BAPTPLAC");
    auto* doop2 = Veld<QLineEdit>(p, "_BAPTPLAC2");
    // Switched on for one setText and off again, so that later changes are mirrored as usual.
    TFrmPersoonPaginas::VensterInOpbouw = true;
    doop->setText(QStringLiteral("Elders"));
    TFrmPersoonPaginas::VensterInOpbouw = false;
    // " Delft " is still there from the fifth row of the table; "Elders" must not have reached the
    // twin.
    EXPECT_EQ(doop2->text(), QStringLiteral(" Delft "));
}

TEST_F(PersoonPaginasTest, FlagCheckBoxStoresOnClickAndLeavingFindsNothingPending)
{
    TFrmPersoonPaginas& p = Open();
    auto* vet = Veld<QCheckBox>(p, "_PERSBOLD");
    const bool voor = vet->isChecked();
    p.VeldEnter(vet);
    vet->click();
    EXPECT_EQ(Model().GetFlag(QStringLiteral("_PERSBOLD"), voor), !voor);
    EXPECT_EQ(vet->isChecked(), !voor);
    // The click has stored the flag already, so the commit on leaving finds nothing to do although
    // the box was entered.
    EXPECT_FALSE(p.VeldGewijzigd(vet));
    // Read-only: a click is turned back and nothing is stored.
    nsStirwen::ReadOnlyMode = true;
    // Qt toggles the box before anyone hears of the click, so in read-only mode the page has to
    // set it back itself.
    vet->click();
    EXPECT_EQ(vet->isChecked(), !voor);
    EXPECT_EQ(Model().GetFlag(QStringLiteral("_PERSBOLD"), voor), !voor);
}

TEST_F(PersoonPaginasTest, SexLabelCyclesThroughTheThreeWords)
{
    TFrmPersoonPaginas& p = Open();
    auto* geslacht = Veld<QLabel>(p, "_SEX");
    // Clicks on until the label reads "Man", whatever the person started with. The limit of three
    // keeps a broken cycle from looping for ever; in a working one two clicks are enough.
    for (int i = 0; i < 3 && geslacht->text() != QStringLiteral("Man"); ++i) p.SexClick();
    ASSERT_EQ(geslacht->text(), QStringLiteral("Man"));
    EXPECT_EQ(Model().Werk.Persoon.Geslacht, 1);
    // The order of the clicks differs from that of the numbers: from Man (1) to Vrouw (0), to M/V
    // (2) and back to Man (1).
    const std::pair<const char*, int> volgorde[] = {{"Vrouw", 0}, {"M/V", 2}, {"Man", 1}};
    for (const auto& [woord, code] : volgorde) {
        p.SexClick();
        EXPECT_EQ(geslacht->text(), QString::fromLatin1(woord));
        EXPECT_EQ(Model().Werk.Persoon.Geslacht, code) << woord;
    }
}

TEST_F(PersoonPaginasTest, EmptyFamilyRowsDoNothingOnDoubleAndRightClick)
{
    TFrmPersoonPaginas& p = Open(1);
    TFrmPersoon& w = Venster();
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"}) {
        TAdvStringGrid* grid = p.Grid(QString::fromLatin1(naam));
        ASSERT_NE(grid, nullptr);
        // The condition of the test: row 1 holds no person number in any of the four grids.
        ASSERT_EQ(grid->Ints(2, 1), 0) << naam;
        grid->ZetRow(1);
        p.GrdPersonenDblClick(grid);
        EXPECT_EQ(w.Persoon()->Nummer(), m_start);
        // A double click that leads nowhere must not leave a step in the history either.
        EXPECT_TRUE(w.Terug().empty());
        p.FamilieRechtsKlik(grid, 1, 1);
        EXPECT_EQ(p.Popup(grid), nullptr) << naam;
        p.FamilieRechtsKlik(grid, -1, -1);
        EXPECT_EQ(p.Popup(grid), nullptr) << naam;
    }
    // Without a row popup the grid opens the popup of its panel, the family grid none.
    const std::pair<const char*, const char*> koppen[] = {{"GrdOuder", "PupOuderKop"},
                                                          {"GrdPartner", "PupPartnerKop"},
                                                          {"GrdKind", "PupKindKop"},
                                                          {"GrdGezin", ""}};
    for (const auto& [naam, kop] : koppen) {
        QMenu* menu = p.KopPopup(p.Grid(QString::fromLatin1(naam)));
        // A grid without a panel popup returns null, which is turned into an empty name so that it
        // can be compared with the "" in the table.
        EXPECT_EQ(menu ? menu->objectName() : QString(), QString::fromLatin1(kop)) << naam;
    }
}

TEST(PersoonVensterTitel, CaptionParts)
{
    struct Geval
    {
        const char* naam;
        // The profile name stands in front between brackets when there is more than one profile,
        // as in "[Thuis]". One row shows a name that is left out even with three profiles.
        int profielen;
        const char* profiel;
        const char* tussenvoegsel;
        // A negative number is shown without its sign, so -3 gives [3]; a positive one gives no
        // mark. From -1073741823 downwards the mark is [...], which also covers the smallest
        // 64-bit value, whose sign cannot be turned without overflow.
        std::int64_t nummering;
        bool referentie;
        const char* verwacht;
        // Stands last with a default, so that rows about other parts can leave it out. The last
        // two rows set it to see "1 persoon" against "2 personen".
        std::uint32_t aantal = 12;
    };
    const Geval gevallen[] = {
        {"OneProfile", 1, "Thuis", "", 0, false, "/bomen/Familie (12 personen) - Jan Bakker"},
        {"ProfileStirwen", 3, "StirWen", "", 0, false, "/bomen/Familie (12 personen) - Jan Bakker"},
        {"TwoProfiles", 2, "Thuis", "", 0, false, "[Thuis] /bomen/Familie (12 personen) - Jan Bakker"},
        {"Prefix", 1, "x", "van der", 0, false, "/bomen/Familie (12 personen) - Jan van der Bakker"},
        {"BelowLimit", 1, "x", "", -1073741822, false,
         "/bomen/Familie (12 personen) - Jan Bakker [1073741822]"},
        {"AtLimit", 1, "x", "", -1073741823, false, "/bomen/Familie (12 personen) - Jan Bakker [...]"},
        {"Smallest", 1, "x", "", std::numeric_limits<std::int64_t>::min(), true,
         "/bomen/Familie (12 personen) - Jan Bakker [...]"},
        {"NegativeReference", 1, "x", "", -3, true, "/bomen/Familie (12 personen) - Jan Bakker [3]"},
        {"Reference", 1, "x", "", 0, true, "/bomen/Familie (12 personen) - Jan Bakker [1]"},
        {"PositiveNotReference", 1, "x", "", 5, false, "/bomen/Familie (12 personen) - Jan Bakker"},
        {"OnePerson", 1, "x", "", 0, false, "/bomen/Familie (1 persoon) - Jan Bakker", 1},
        {"TwoPersons", 1, "x", "", 0, false, "/bomen/Familie (2 personen) - Jan Bakker", 2},
    };
    for (const Geval& g : gevallen) {
        TitelDelen d;
        d.profielen = g.profielen;
        d.profiel = QString::fromLatin1(g.profiel);
        d.map = QStringLiteral("/bomen/");
        d.naam = QStringLiteral("Familie");
        d.aantal = g.aantal;
        d.voornamen = QStringLiteral("Jan");
        d.tussenvoegsel = QString::fromLatin1(g.tussenvoegsel);
        d.achternaam = QStringLiteral("Bakker");
        d.nummering = g.nummering;
        d.referentie = g.referentie;
        EXPECT_EQ(PersoonVensterTitel(d), QString::fromLatin1(g.verwacht)) << g.naam;
    }
}

TEST(PersoonPaginaTeksten, UnlinkCaptionsAndPanelTexts)
{
    const struct
    {
        // Chooses the word before the name: 0 for a parent, 1 for a partner, 2 for a child.
        int rol;
        // Picks between the two words of a role, such as Vader for 1 and Moeder for 0. With 2 a
        // parent or child gets the bare name, while a partner is still called Partner.
        int geslacht;
        const char* verwacht;
    } gevallen[] = {
        {0, 1, "Vader Jan Bakker ontkoppelen..."},  {0, 0, "Moeder Jan Bakker ontkoppelen..."},
        {0, 2, "Jan Bakker ontkoppelen..."},        {1, 2, "Partner Jan Bakker ontkoppelen..."},
        {2, 1, "Zoon Jan Bakker ontkoppelen..."},   {2, 0, "Dochter Jan Bakker ontkoppelen..."},
        {2, 2, "Jan Bakker ontkoppelen..."},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(OntkoppelTekst(g.rol, g.geslacht, QStringLiteral("Jan Bakker")), QString::fromLatin1(g.verwacht));
    // Just the "<" is escaped, which is enough to stop "<b>" from being read as markup; the ">"
    // stays as it is.
    EXPECT_EQ(PaneelTekst(QStringLiteral("Huwelijk <1900 te <b>")), QStringLiteral("Huwelijk &lt;1900 te &lt;b>"));
    EXPECT_EQ(KinderenTitel(false, 0), QStringLiteral("Kinderen"));
    EXPECT_EQ(KinderenTitel(true, 0), QStringLiteral("Kinderloos"));
    // A person marked childless who does have children keeps the word and gets the count behind
    // it.
    EXPECT_EQ(KinderenTitel(true, 2), QStringLiteral("Kinderloos (2)"));
    EXPECT_EQ(VeldTrim(QStringLiteral("\t Jan \n")), QStringLiteral("Jan"));
}

TEST(PersoonPaginaTeksten, BurialLineByKind)
{
    const char* labels[] = {"Crm", "Bgr", "Wtn", "Vrm", "Onb"};
    const char* groepen[] = {"Crematie", "Begrafenis", "Wetenschap", "Vermist", "Onbekend"};
    for (int soort = 0; soort < 5; ++soort) {
        const auto t = BegrafenisTeksten(soort);
        // The result may be empty, so it is tested before it is dereferenced.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->label, QString::fromLatin1(labels[soort]));
        EXPECT_EQ(t->groep, QString::fromLatin1(groepen[soort]));
    }
    EXPECT_EQ(BegrafenisTeksten(0)->datumHint, QStringLiteral("Datum crematie"));
    EXPECT_EQ(BegrafenisTeksten(4)->plaatsHint, QStringLiteral("Plaats"));
    // The kinds run from 0 to 4. The first number past either end has to give an empty result and
    // no text of a neighbouring kind.
    EXPECT_FALSE(BegrafenisTeksten(5));
    EXPECT_FALSE(BegrafenisTeksten(-1));
}

} // namespace
