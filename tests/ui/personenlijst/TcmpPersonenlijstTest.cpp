/*
 * Drives a live person list widget against a tree of five persons and checks what a user would
 * see: titles, cell texts, icons, row heights, sorting, picking, searching and deleting. The
 * Personenlijst fixture fills the tree through KleineBoom, puts program-wide settings in a known
 * state and restores them afterwards; Kiezen adds mouse input. Tests create the widget with
 * Lijst(), which routes its callbacks into fixture members, and read it back through Cel(),
 * Zichtbaar() and Kolom(). Many cases change settings or records while the list exists and read
 * the new text at once, whereas an added person or a new column order is followed by Vernieuw().
 */
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "platform/IdleSlot.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "support/QtPrinters.h"
#include "tree/KleineBoom.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/GridMarkup.h"
#include "ui/grid/TAdvStringGrid.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Delivers one left-button mouse event synchronously: the widget has handled it when this returns,
// but anything it posted still waits for the event loop. The position is in the coordinates of the
// receiving widget.
void Muis(QWidget* doel, QEvent::Type soort, QPoint plek)
{
    // Qt reports the buttons held after the event, so a release carries none while a press or
    // double click carries the left one.
    const Qt::MouseButtons knoppen =
        soort == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(soort, QPointF(plek), QPointF(doel->mapToGlobal(plek)), Qt::LeftButton, knoppen,
                      Qt::NoModifier);
    QApplication::sendEvent(doel, &event);
}

// Person numbers of the fixture tree.
enum : std::uint32_t { Anna = 1, Bart = 2, Cor = 3, Dirk = 4, Eva = 5 };

// Fixture whose tests share global state with the whole test program: column settings,
// preferences, online state, question hook, locale and date separator. SetUp() gives each of them
// a fixed value or remembers it, and TearDown() undoes that, so the tests do not depend on their
// order.
class Personenlijst : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // Remembered before anything below changes them, because TearDown() copies these values
        // back.
        m_lijstInstellingen = ProgramSettings.PersonsList;
        m_scherm = nsStirwenSettings::PreferencesScreen;
        m_online = nsStirwen::OnlineState.load();
        // Installing a hook returns the previous one, which is kept for TearDown(). The lambda
        // reads the answer when a question is asked, so a test can change it between two
        // questions.
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            vragen << request.text;
            return QuestionAnswer{antwoord, false};
        });
        // The default locale decides the digit grouping, such as 1.234.567, and the separator
        // below gives dates their 03-04-1850 form; the expected texts depend on both.
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        objDate::ZetDateSeparator(QStringLiteral("-"));
        Nsprogrammasettings::ResetPersonListColumns();
        ProgramSettings.PersonsList.NoSortColumns[0] = 13;
        ProgramSettings.PersonsList.NoSortColumns[1] = 16;
        ProgramSettings.PersonsList.NoSortColumns[2] = 0;
        auto& s = nsStirwenSettings::PreferencesScreen;
        // With these four on, the symbols cell has its full row of six icons; SexAndSymbolIcons
        // switches them off one group at a time.
        s.ShowListTodo = s.ShowListNote = s.ShowListFact = s.ShowListFile = true;

        // Texts that no person uses yet. A record refers to a text by number, so tests can assign
        // these later without storing anything new.
        dijk = Tekst(stwf::Achternaam, QStringLiteral("Dijk"));
        van = Tekst(stwf::Tussenvoegsel, QStringLiteral("van"));
        ancona = Tekst(stwf::Achternaam, QStringLiteral("Ancona"));
        dApostrof = Tekst(stwf::Tussenvoegsel, QStringLiteral("d'"));
        // Stores both names first and then writes the person, since the record holds only the text
        // numbers. The surname field is signed, hence the cast.
        const auto naam = [this](std::uint32_t nummer, const char* voornaam, const char* achternaam,
                                 std::uint8_t geslacht) {
            const std::uint32_t v = Tekst(stwf::Voornaam, QString::fromUtf8(voornaam));
            const std::uint32_t a = Tekst(stwf::Achternaam, QString::fromUtf8(achternaam));
            Persoon(nummer, geslacht, [&](PERSOON& p) {
                p.Voornamen = v;
                p.Achternaam = static_cast<std::int32_t>(a);
            });
        };
        // Surname order: Bakker, Jansen, Mulder, Visser, Zwart; first-name order: Anna..Eva.
        naam(Anna, "Anna", "Visser", GeslachtVrouw);
        naam(Bart, "Bart", "Bakker", GeslachtMan);
        naam(Cor, "Cor", "Zwart", GeslachtMan);
        naam(Dirk, "Dirk", "Jansen", GeslachtMan);
        naam(Eva, "Eva", "Mulder", GeslachtVrouw);
        // Comes after the five persons are written, and before any list is created on the tree.
        Laad();
        host.resize(900, 500);
        host.show();
    }

    // Undoes SetUp() from the widgets down: the lists go first because they were given the tree
    // and the host, and the tree is closed last.
    void TearDown() override
    {
        lijsten.clear();
        ProgramSettings.PersonsList = m_lijstInstellingen;
        nsStirwenSettings::PreferencesScreen = m_scherm;
        nsStirwen::OnlineState = m_online;
        // Put back to a fixed false instead of a remembered value; the deletion test is the one
        // that switches it on.
        nsStirwen::ReadOnlyMode = false;
        // The hook installed by SetUp() captures this fixture, so it must be gone before the
        // fixture is destroyed.
        ZetQuestionDialogHook(m_vraag);
        QLocale::setDefault(QLocale::c());
        objDate::ZetDateSeparator(QString());
        KleineBoom::TearDown();
    }

    // Every column shown in the order of its id, so that position and id agree.
    void AlleKolommen()
    {
        // Call this before Lijst(), so that the list is built with this layout. Tests that pass a
        // Kol constant to Cel() or Zichtbaar() depend on it, because those take a display
        // position.
        auto& k = ProgramSettings.PersonsList.Columns;
        for (int i = 0; i < TcmpPersonenlijst::Kolommen; ++i) {
            k.ColumnOrder[i] = i;
            // The width must be above zero: a column of width 0 counts as hidden and its cells
            // give an empty text.
            k.ColumnVWidth[i] = 60;
        }
    }

    // Creates a visible, filled list with no person asked for as current. The returned reference
    // stays valid when more lists are made, because the vector moves only the owning pointers; it
    // ends when that list is popped or the vector is cleared.
    TcmpPersonenlijst& Lijst(bool kiesModus = false)
    {
        auto lijst = std::make_unique<TcmpPersonenlijst>(&host, kiesModus, boom.get());
        lijst->resize(900, 500);
        // The callbacks of several lists write to the same members, so a count covers every list
        // of the test together.
        lijst->Haak.Toon = [this](std::uint32_t p) { getoond.push_back(p); };
        lijst->Haak.KiesUitLijst = [this] { ++gekozen; };
        lijst->Haak.NaVerwijderen = [this] { ++naVerwijderen; };
        lijst->show();
        lijst->Vernieuw(nullptr);
        // Lets pending layout and paint work finish, so that geometry and cell positions can be
        // read straight away.
        QApplication::processEvents();
        lijsten.push_back(std::move(lijst));
        return *lijsten.back();
    }

    // What the reader sees of a cell of the person at a display position.
    QString Zichtbaar(TcmpPersonenlijst& lijst, int kolom, std::uint32_t persoon)
    {
        return GridMarkup::PlainText(Cel(lijst, kolom, persoon));
    }
    // Gives the cell text with its markup, for tests that look at colours, icons or links. The
    // column is passed to the grid unchanged as a display position.
    QString Cel(TcmpPersonenlijst& lijst, int kolom, std::uint32_t persoon)
    {
        // Looked up again on each call, since sorting, deleting or reloading can move a person to
        // another row. Row 0 holds the titles, so a person is at row 1 or lower down.
        const int rij = RijVan(persoon);
        EXPECT_GE(rij, 1) << persoon;
        return lijst.Grid->DisplayText(kolom, rij);
    }
    // The row of a person, read from the display order (a record changed in place
    // may stand out of order, where a search by order would not find it).
    int RijVan(std::uint32_t persoon) const
    {
        // The display order counts from 0 and the grid rows from 1 below the titles: the person at
        // index 0 is on row 1. A person who is not in the list gives -1.
        const objPersonenLijst& l = boom->Personenlijst();
        for (std::uint32_t i = 0; i < l.SortedCount(); ++i)
            if (l.SortedAt(i) == persoon) return int(i) + 1;
        return -1;
    }
    // The column read down the rows.
    QStringList Kolom(TcmpPersonenlijst& lijst, int positie)
    {
        QStringList uit;
        // Starts at 1 to leave out the title row, so the result holds one entry per person in
        // display order.
        for (int rij = 1; rij < lijst.Grid->RowCount(); ++rij)
            uit << GridMarkup::PlainText(lijst.Grid->DisplayText(positie, rij));
        return uit;
    }
    // Changes a record in place without refreshing any list. The assertion leaves only this helper
    // when it fails; the calling test records the failure and runs on.
    void Wijzig(std::uint32_t nummer, const std::function<void(PERSOON_REC&)>& f)
    {
        ASSERT_TRUE(boom->Personenlijst().Wijzig(nummer, f));
    }

    std::uint32_t dijk = 0, van = 0, ancona = 0, dApostrof = 0;
    // Declared before the lists on purpose: members are destroyed in reverse order, so the lists
    // go before their parent. The other way round, the host would delete its children and the
    // owning pointers would delete them again.
    QWidget host;
    std::vector<std::unique_ptr<TcmpPersonenlijst>> lijsten;
    // Filled by the callbacks set in Lijst(): the persons the list asked to show, in order, and
    // how often it reported a choice or a finished deletion.
    std::vector<std::uint32_t> getoond;
    int gekozen = 0;
    int naVerwijderen = 0;
    QStringList vragen;
    int antwoord = 6; // the question's modal result: 6 Ja, 7 Nee

private:
    Nsprogrammasettings::TPersonsList m_lijstInstellingen;
    nsStirwenSettings::TPreferencesScreen m_scherm;
    std::int32_t m_online = 0;
    QuestionDialogHook m_vraag;
};

// ---- pictures

// The list draws the shared symbol pictures, and they are still the pictures the
// list drew itself before they moved there: the nine pictures side by side
// (ARGB32) had this SHA-256 then.
TEST_F(Personenlijst, PicturesAreTheSharedOnesAsBefore)
{
    // Compares the pictures in two ways: one digest over all nine fixes their pixels and order,
    // and a direct comparison ties the first four indexes to named symbols.
    TcmpPersonenlijst& lijst = Lijst();
    const QList<QPixmap>& plaatjes = lijst.Grid->GridImages();
    // Fatal on purpose, because the strip width, the digest and the indexes below all count on
    // nine pictures.
    ASSERT_EQ(plaatjes.size(), 9);
    const int maat = SymboolPlaatjes::Maat;
    QImage rij(maat * int(plaatjes.size()), maat, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything is copied in.
    rij.fill(Qt::transparent);
    for (int i = 0; i < int(plaatjes.size()); ++i) {
        // Converted to one fixed format, since a pixmap may hold its pixels in another layout and
        // the digest works on raw bytes.
        const QImage beeld = plaatjes[i].toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(beeld.size(), QSize(maat, maat)) << i;
        for (int y = 0; y < maat; ++y)
            for (int x = 0; x < maat; ++x)
                rij.setPixel(maat * i + x, y, beeld.pixel(x, y));
    }
    // ARGB32 takes four bytes per pixel, so the scan lines have no padding bytes that could make
    // the digest vary.
    EXPECT_EQ(QCryptographicHash::hash(
                  QByteArray(reinterpret_cast<const char*>(rij.constBits()), rij.sizeInBytes()),
                  QCryptographicHash::Sha256)
                  .toHex(),
              QByteArray("f66a63a216e23130df954ddf331e076b41e07ae1f2e57af6d28bfc183a7873d3"));

    using SymboolPlaatjes::Symbool;
    const std::pair<int, Symbool> symbolen[] = {
        {0, Symbool::Privacy}, {1, Symbool::Notitie}, {2, Symbool::Bestand}, {3, Symbool::Feiten}};
    for (const auto& [index, symbool] : symbolen)
        EXPECT_EQ(plaatjes[index].toImage(), SymboolPlaatjes::Symboolplaatje(symbool).toImage()) << index;
}

// ---- column titles

TEST_F(Personenlijst, DefaultHeadersFollowTheStoredOrderAndMarkTheSortKeys)
{
    // Runs without AlleKolommen(), so positions are those of the default layout. Sort keys appear
    // in bold with their rank, here surname 1 and first name 2; two columns have no title at all.
    TcmpPersonenlijst& lijst = Lijst();
    // Display position -> header text, from the default layout.
    const QStringList verwacht = {"Symbolen",       "Match",
                                  "Intern#",        "Code",
                                  "M/V",            "Tussenvoegsel",
                                  "Generatie",      "<b>Achternaam (1)</b>",
                                  "<b>Voornaam (2)</b>", "Roepnaam",
                                  "Geboren/gedoopt", "Plaats geboren/gedoopt",
                                  "Relatie",        "",
                                  "Overleden/begraven", "Plaats overleden/begraven",
                                  "",               "Uitzoeken",
                                  "Gewijzigd"};
    // Indexes the expected titles by position, so a column added to the list needs an entry there
    // as well.
    for (int positie = 0; positie < TcmpPersonenlijst::Kolommen; ++positie)
        EXPECT_EQ(lijst.Grid->DisplayText(positie, 0), verwacht[positie]) << positie;
}

TEST_F(Personenlijst, HeaderRankFollowsTheSortKeys)
{
    // Sort keys are stored as column id plus one, and zero means no key. Key 5 therefore marks the
    // column with id 4, and its place in the array gives the rank shown in the title.
    AlleKolommen();
    struct Geval
    {
        const char* naam;
        std::vector<int> sleutels;
        std::vector<std::pair<int, QString>> koppen;
    };
    // In the last case key 7 falls on column 6, which has no title. It shows no rank but still
    // uses up the first one, so the first name, key 3, gets (2).
    const std::vector<Geval> gevallen = {
        {"one key", {5}, {{4, "<b>Geboren/gedoopt (1)</b>"}, {1, "Achternaam"}, {2, "Voornaam"}}},
        {"three keys", {16, 2, 18}, {{15, "<b>Intern# (1)</b>"}, {1, "<b>Achternaam (2)</b>"},
                                     {17, "<b>Generatie (3)</b>"}, {2, "Voornaam"}}},
        {"a key on an untitled column", {7, 3}, {{6, ""}, {2, "<b>Voornaam (2)</b>"}, {9, ""}}},
    };
    TcmpPersonenlijst& lijst = Lijst();
    for (const Geval& g : gevallen) {
        auto& sorteer = ProgramSettings.PersonsList.Columns.ColumnSort;
        // Cleared first, because a shorter case would otherwise keep the tail of a longer one:
        // after {16, 2, 18}, the keys {7, 3} would still be followed by 18.
        std::fill(std::begin(sorteer), std::end(sorteer), 0);
        std::copy(g.sleutels.begin(), g.sleutels.end(), sorteer);
        for (const auto& [positie, tekst] : g.koppen)
            EXPECT_EQ(lijst.Grid->DisplayText(positie, 0), tekst) << g.naam << " " << positie;
    }
}

// ---- cell texts

TEST_F(Personenlijst, SurnameCellWithPrefixAndNumbering)
{
    // The surname cell takes over the prefix only when the prefix column is hidden, and adds a
    // number in brackets only for a negative reference.
    AlleKolommen();
    struct Geval
    {
        const char* naam;
        std::uint32_t voorvoegsel;
        std::uint32_t achternaam;
        bool voorvoegselKolom;
        std::int64_t nummering;
        QString verwacht;
    };
    // A reference of -5 gives [5], and 3 gives nothing. The last number written out is 1073741822,
    // which is 2^30 - 2; one further gives [...]. The prefix "van" is followed by a space, while
    // "d'" joins the name directly.
    const std::vector<Geval> gevallen = {
        {"prefix column hidden", van, dijk, false, 0, "van Dijk"},
        {"prefix column shown", van, dijk, true, 0, "Dijk"},
        {"two-character prefix with apostrophe", dApostrof, ancona, false, 0, "d'Ancona"},
        {"no prefix", 0, dijk, false, 0, "Dijk"},
        {"numbered -5", van, dijk, true, -5, "Dijk [5]"},
        {"largest number shown", 0, dijk, false, -1073741822, "Dijk [1073741822]"},
        {"beyond the largest number", 0, dijk, false, -1073741823, "Dijk [...]"},
        {"descendant numbers add nothing", 0, dijk, false, 3, "Dijk"},
    };
    TcmpPersonenlijst& lijst = Lijst();
    for (const Geval& g : gevallen) {
        // Column id 0 is the prefix column; width 0 hides it, and any other width counts as shown.
        ProgramSettings.PersonsList.Columns.ColumnVWidth[0] = g.voorvoegselKolom ? 55 : 0;
        // Sets all three fields in each case, so nothing of the previous case remains.
        Wijzig(Anna, [&](PERSOON_REC& r) {
            r.Persoon.Tussenvoegsel = g.voorvoegsel;
            r.Persoon.Achternaam = static_cast<std::int32_t>(g.achternaam);
            r.SetReferentie(g.nummering);
        });
        EXPECT_EQ(Zichtbaar(lijst, TcmpPersonenlijst::KolAchternaam, Anna), g.verwacht) << g.naam;
    }
}

TEST_F(Personenlijst, DataTextsAreShownAsTextNeverAsMarkup)
{
    // Names and places may hold characters that mean something in the markup of the grid. They
    // have to come back unchanged: tags, a bare ampersand and even a ready-made &amp; must be
    // readable as typed.
    AlleKolommen();
    const QString naam = QStringLiteral("Berg & Co <b>vet</b> <a href=\"7\">hier</a> &amp;");
    const QString plaats = QStringLiteral("<i>Leiden</i> & Co");
    const std::uint32_t n = Tekst(stwf::Achternaam, naam);
    const std::uint32_t v = Tekst(stwf::Voornaam, naam);
    const std::uint32_t pl = Tekst(stwf::Plaats, plaats);
    const std::uint32_t code = Tekst(stwf::Code, QStringLiteral("<br>C&1"));
    Wijzig(Anna, [&](PERSOON_REC& r) {
        r.Persoon.Achternaam = static_cast<std::int32_t>(n);
        r.Persoon.Voornamen = v;
        r.Persoon.GeboortePlaats = pl;
        r.Persoon.OverlijdensPlaats = pl;
        r.Persoon.Code = code;
    });
    TcmpPersonenlijst& lijst = Lijst();
    // The death place carries its "+" marker in front of the data, while the birth place has none.
    const std::vector<std::pair<int, QString>> gevallen = {
        {TcmpPersonenlijst::KolAchternaam, naam}, {TcmpPersonenlijst::KolVoornaam, naam},
        {TcmpPersonenlijst::KolGeboorteplaats, plaats}, {TcmpPersonenlijst::KolOverlijdensplaats, "+" + plaats},
        {TcmpPersonenlijst::KolCode, "<br>C&1"}};
    for (const auto& [kolom, verwacht] : gevallen) {
        // Looking at the parsed document as well as the plain text catches data that took effect
        // as markup: a link would appear in the anchors, <b> or <i> in the style, and <br> as a
        // break run.
        const GridMarkup::Document doc = GridMarkup::Parse(Cel(lijst, kolom, Anna));
        EXPECT_EQ(GridMarkup::PlainText(doc), verwacht) << kolom;
        EXPECT_TRUE(doc.anchors.isEmpty()) << kolom;
        for (const GridMarkup::Run& run : doc.runs) {
            EXPECT_FALSE(run.style.bold || run.style.italic) << kolom;
            EXPECT_NE(run.kind, GridMarkup::RunKind::Break) << kolom;
        }
    }
}

TEST_F(Personenlijst, DateAndPlaceCellsWithTheirMarkers)
{
    // The birth cells fall back on baptism and the death cells on burial. The marker in front
    // tells which was used: * birth, ~ baptism, + death and [] burial, with none for a birth
    // place.
    AlleKolommen();
    const std::uint32_t geboren = objDate(3, 4, 1850).Value();
    const std::uint32_t gedoopt = objDate(5, 4, 1850).Value();
    // Pack() takes year, month, day, whereas the constructor takes day, month, year. This value
    // reads 07-06-1900, with < in front because of Before.
    const std::uint32_t voor = objDate::Pack(1900, 6, 7, objDate::Before, false);
    const std::uint32_t begraven = objDate(9, 6, 1900).Value();
    const std::uint32_t leiden = Tekst(stwf::Plaats, QStringLiteral("Leiden"));
    const std::uint32_t delft = Tekst(stwf::Plaats, QStringLiteral("Delft"));
    struct Geval
    {
        const char* naam;
        std::function<void(PERSOON&)> vul;
        int kolom;
        QString verwacht;
    };
    const std::vector<Geval> gevallen = {
        {"birth date", [&](PERSOON& p) { p.GeboorteDatum = geboren; p.DoopDatum = gedoopt; },
         TcmpPersonenlijst::KolGeboren, "*03-04-1850"},
        {"baptism date without birth date", [&](PERSOON& p) { p.DoopDatum = gedoopt; },
         TcmpPersonenlijst::KolGeboren, "~05-04-1850"},
        {"neither", [](PERSOON&) {}, TcmpPersonenlijst::KolGeboren, ""},
        {"birth place has no marker", [&](PERSOON& p) { p.GeboortePlaats = leiden; p.DoopPlaats = delft; },
         TcmpPersonenlijst::KolGeboorteplaats, "Leiden"},
        {"baptism place", [&](PERSOON& p) { p.DoopPlaats = delft; }, TcmpPersonenlijst::KolGeboorteplaats,
         "~Delft"},
        {"death date before", [&](PERSOON& p) { p.OverlijdensDatum = voor; p.BegraafDatum = begraven; },
         TcmpPersonenlijst::KolOverleden, "+<07-06-1900"},
        {"burial date", [&](PERSOON& p) { p.BegraafDatum = begraven; }, TcmpPersonenlijst::KolOverleden,
         "[]09-06-1900"},
        {"death place", [&](PERSOON& p) { p.OverlijdensPlaats = leiden; p.BegraafPlaats = delft; },
         TcmpPersonenlijst::KolOverlijdensplaats, "+Leiden"},
        {"burial place", [&](PERSOON& p) { p.BegraafPlaats = delft; }, TcmpPersonenlijst::KolOverlijdensplaats,
         "[]Delft"},
        {"no death", [](PERSOON&) {}, TcmpPersonenlijst::KolOverlijdensplaats, ""},
    };
    TcmpPersonenlijst& lijst = Lijst();
    for (const Geval& g : gevallen) {
        // Clears all eight fields before filling in the case. A birth date left from the first
        // case would otherwise hide the baptism date of the second.
        Wijzig(Anna, [&](PERSOON_REC& r) {
            PERSOON& p = r.Persoon;
            p.GeboorteDatum = p.DoopDatum = p.OverlijdensDatum = p.BegraafDatum = 0;
            p.GeboortePlaats = p.DoopPlaats = p.OverlijdensPlaats = p.BegraafPlaats = 0;
            g.vul(p);
        });
        EXPECT_EQ(Zichtbaar(lijst, g.kolom, Anna), g.verwacht) << g.naam;
    }
}

TEST_F(Personenlijst, ChangeDateNumberSexAndInquiryCells)
{
    // Covers cells whose text is put together from several fields, and ends with the colours of
    // the inquiry letters and the grouping of a large person number.
    AlleKolommen();
    const std::uint32_t dag = objDate(2, 1, 2020).Value();
    const std::uint32_t tijd = objTime::Parse(QStringLiteral("9:05:07"));
    const std::uint32_t ander = objDate(1, 12, 2019).Value();
    struct Geval
    {
        const char* naam;
        std::function<void(PERSOON&)> vul;
        int kolom;
        QString verwacht;
    };
    // A change date is shown without a suffix, and the creation date is then ignored. Without one
    // the creation date appears, followed by [NA] for origin 1 and [NG] for origin 2.
    const std::vector<Geval> gevallen = {
        {"change date wins", [&](PERSOON& p) {
             p.WijzigDatum = dag; p.WijzigTijd = tijd; p.AanmaakDatum = ander; p.Herkomst = 2; },
         TcmpPersonenlijst::KolGewijzigd, "02-01-2020 09:05:07"},
        {"created in the program", [&](PERSOON& p) { p.AanmaakDatum = dag; p.AanmaakTijd = tijd; p.Herkomst = 1; },
         TcmpPersonenlijst::KolGewijzigd, "02-01-2020 09:05:07[NA]"},
        {"read from GEDCOM", [&](PERSOON& p) { p.AanmaakDatum = dag; p.AanmaakTijd = tijd; p.Herkomst = 2; },
         TcmpPersonenlijst::KolGewijzigd, "02-01-2020 09:05:07[NG]"},
        {"no dates", [](PERSOON&) {}, TcmpPersonenlijst::KolGewijzigd, ""},
        {"undetermined sex", [](PERSOON& p) { p.Geslacht = GeslachtOnbekend; }, TcmpPersonenlijst::KolGeslacht, "?"},
        {"inquiry letters", [](PERSOON& p) {
             p.ZetVlag(PersoonVlag::OnderzoekGeboorte, true);
             p.ZetVlag(PersoonVlag::Onderzoek2, true);
             p.ZetVlag(PersoonVlag::Onderzoek3, true); },
         TcmpPersonenlijst::KolUitzoeken, "GRKO!!"},
    };
    TcmpPersonenlijst& lijst = Lijst();
    for (const Geval& g : gevallen) {
        Wijzig(Anna, [&](PERSOON_REC& r) {
            // The person is replaced by a blank one, so no field of an earlier case survives.
            // Number and slot are carried over because they identify the person and the place in
            // the data file.
            const std::uint32_t nummer = r.Persoon.Nummer;
            const std::int32_t slot = r.Persoon.Slot;
            r.Persoon = PERSOON(nummer);
            r.Persoon.Slot = slot;
            g.vul(r.Persoon);
        });
        EXPECT_EQ(Zichtbaar(lijst, g.kolom, Anna), g.verwacht) << g.naam;
    }
    // The inquiry letters: black when set, grey when not.
    const GridMarkup::Document doc = GridMarkup::Parse(Cel(lijst, TcmpPersonenlijst::KolUitzoeken, Anna));
    std::vector<std::pair<QString, std::int64_t>> kleuren;
    for (const GridMarkup::Run& run : doc.runs)
        kleuren.emplace_back(run.text, run.style.color);
    // Relies on the last case still being in the record. Neighbouring letters of one colour form
    // one run, so the three unset letters come back together as RKO.
    EXPECT_EQ(kleuren, (std::vector<std::pair<QString, std::int64_t>>{
                           {"G", 0x000000}, {"RKO", 0x808080}, {"!!", 0x000000}}));
    // The person number in the locale's grouping.
    Wijzig(Anna, [](PERSOON_REC& r) { r.Persoon.Nummer = Anna; });
    const std::uint32_t groot = 1234567;
    // A new person needs more than a changed record does: it is written, the tree is loaded again
    // and the list is rebuilt before the row can be found.
    Persoon(groot, GeslachtMan);
    Laad();
    lijst.Vernieuw(nullptr);
    EXPECT_EQ(Zichtbaar(lijst, TcmpPersonenlijst::KolIntern, groot), "1.234.567");
}

// Picture indexes of a cell from left to right, with text runs left out. They are the same indexes
// as in GridImages(), so 0 is the privacy symbol and 1 the note symbol.
std::vector<int> Plaatjes(const QString& cel)
{
    std::vector<int> uit;
    for (const GridMarkup::Run& run : GridMarkup::Parse(cel).runs)
        if (run.kind == GridMarkup::RunKind::Image) uit.push_back(run.image);
    return uit;
}

TEST_F(Personenlijst, SexAndSymbolIcons)
{
    // Icons keep fixed places: a symbol that does not apply is drawn as the empty picture 4, so
    // the icons of different rows stay in line.
    AlleKolommen();
    Wijzig(Anna, [](PERSOON_REC& r) {
        r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
        r.Persoon.ZetVlag(PersoonVlag::OnderzoekKinderen, true);
        r.Persoon.Notitie = 1;
    });
    Wijzig(Bart, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::ToestemmingPublicatie, true); });
    TcmpPersonenlijst& lijst = Lijst();
    EXPECT_EQ(Plaatjes(Cel(lijst, TcmpPersonenlijst::KolGeslacht, Anna)), std::vector<int>{6});
    EXPECT_EQ(Plaatjes(Cel(lijst, TcmpPersonenlijst::KolGeslacht, Bart)), std::vector<int>{5});

    struct Geval
    {
        const char* naam;
        bool todo, notitie, feit, bestand;
        std::uint32_t persoon;
        std::vector<int> verwacht;
    };
    const std::vector<Geval> gevallen = {
        {"all on, private with inquiry and note", true, true, true, true, Anna, {7, 4, 0, 1, 4, 4}},
        {"all on, permission only", true, true, true, true, Bart, {4, 8, 4, 4, 4, 4}},
        {"todo off: two empty icons, no inquiry slot", false, true, true, true, Anna, {4, 4, 1, 4, 4}},
        {"only todo", true, false, false, false, Anna, {7, 4, 0}},
        {"all off", false, false, false, false, Anna, {4, 4}},
    };
    for (const Geval& g : gevallen) {
        // The settings are changed without a rebuild, as the cell text follows them the next time
        // it is asked for.
        auto& s = nsStirwenSettings::PreferencesScreen;
        s.ShowListTodo = g.todo;
        s.ShowListNote = g.notitie;
        s.ShowListFact = g.feit;
        s.ShowListFile = g.bestand;
        EXPECT_EQ(Plaatjes(Cel(lijst, TcmpPersonenlijst::KolSymbolen, g.persoon)), g.verwacht) << g.naam;
    }
}

TEST_F(Personenlijst, MarksOfThePersonWrapTheCell)
{
    // Marks set on a person apply to the text of that person alone: Anna becomes bold and
    // underlined but not italic, and Bart stays plain.
    AlleKolommen();
    Wijzig(Anna, [](PERSOON_REC& r) {
        r.Persoon.ZetVlag(PersoonVlag::Vet, true);
        r.Persoon.ZetVlag(PersoonVlag::Onderstreept, true);
    });
    TcmpPersonenlijst& lijst = Lijst();
    const GridMarkup::Document doc = GridMarkup::Parse(Cel(lijst, TcmpPersonenlijst::KolVoornaam, Anna));
    // Fatal, because taking the front of an empty list is undefined.
    ASSERT_FALSE(doc.runs.isEmpty());
    EXPECT_TRUE(doc.runs.front().style.bold);
    EXPECT_TRUE(doc.runs.front().style.underline);
    EXPECT_FALSE(doc.runs.front().style.italic);
    const GridMarkup::Document gewoon = GridMarkup::Parse(Cel(lijst, TcmpPersonenlijst::KolVoornaam, Bart));
    ASSERT_FALSE(gewoon.runs.isEmpty());
    EXPECT_FALSE(gewoon.runs.front().style.bold);
}

TEST_F(Personenlijst, PartnerCellLinesAndRowHeight)
{
    // Checks that the relation cell has one line per partner shown, that the row grows with those
    // lines, and that the relation is found from both sides.
    AlleKolommen();
    const auto relatie = [this](std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint16_t vorm,
                                std::uint32_t begin) {
        // Writes the relation record under its code and then links the two persons with that same
        // code, which is how the date in the record reaches the cell.
        HUWELIJK h(static_cast<std::int32_t>(code));
        h.Persoon1 = static_cast<std::int32_t>(a);
        h.Persoon2 = static_cast<std::int32_t>(b);
        h.Relatievorm = vorm;
        h.RelatieDatum = begin;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        Link(a, b, RelatiePartner, 0, code);
    };
    // Bart gets three relations but two lines. The one with Eva, of form 4 and without a start
    // date, adds none.
    relatie(Bart, Anna, 11, 0, objDate(1, 5, 1875).Value());
    relatie(Bart, Eva, 12, 4, 0);
    relatie(Bart, Dirk, 13, 2, objDate(2, 6, 1880).Value());
    Wijzig(Cor, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::Ongehuwd, true); });
    // Stored with blue first: 0x336699 means blue 33, green 66, red 99, so the run further down
    // has the RGB colour 0x996633.
    nsStirwenSettings::PreferencesScreen.ColorStandard = 0x00336699; // BGR
    TcmpPersonenlijst& lijst = Lijst();
    const int hoogte = lijst.Grid->DefaultRowHeight();

    const QString cel = Cel(lijst, TcmpPersonenlijst::KolRelatie, Bart);
    const QStringList regels = GridMarkup::PlainText(cel).split(QLatin1Char('\n'));
    ASSERT_EQ(regels.size(), 2) << cel.toStdString();
    // Only the start and the end are compared for this line, the label of the partner and the
    // date; the line for Dirk is compared whole.
    EXPECT_TRUE(regels[0].startsWith(boom->PersoonLabel(Rec(Anna), false))) << regels[0].toStdString();
    EXPECT_TRUE(regels[0].endsWith(QStringLiteral(" 01-05-1875"))) << regels[0].toStdString();
    EXPECT_EQ(regels[1], boom->PersoonLabel(Rec(Dirk), false) + " 02-06-1880");
    const int rijBart = RijVan(Bart);
    // Two lines of text make the row twice the default height.
    EXPECT_EQ(lijst.Grid->RowHeights(rijBart), 2 * hoogte);

    const GridMarkup::Document ongehuwd = GridMarkup::Parse(Cel(lijst, TcmpPersonenlijst::KolRelatie, Cor));
    EXPECT_EQ(GridMarkup::PlainText(ongehuwd), "Ongehuwd");
    ASSERT_FALSE(ongehuwd.runs.isEmpty());
    EXPECT_EQ(ongehuwd.runs.front().style.color, 0x996633);

    // The link was made once, from Bart to Dirk, and the cell of Dirk names Bart with the same
    // date. One line keeps the default height.
    EXPECT_EQ(Zichtbaar(lijst, TcmpPersonenlijst::KolRelatie, Dirk),
              boom->PersoonLabel(Rec(Bart), false) + " 02-06-1880");
    EXPECT_EQ(lijst.Grid->RowHeights(RijVan(Dirk)), hoogte);
}

TEST_F(Personenlijst, MatchCellByOnlineState)
{
    // The cell shows a count only when matching is on and the person has been searched, and it is
    // a link only when there is something to open.
    AlleKolommen();
    TcmpPersonenlijst& lijst = Lijst();
    struct Geval
    {
        const char* naam;
        std::int32_t online;
        bool gezocht;
        std::int32_t matches;
        QString zichtbaar;
        QStringList ankers;
    };
    // The count is padded with no-break spaces, two before and one after, so they belong to the
    // expected text.
    const QString nb = QString(QChar(0xA0));
    // Online state 3 hides even 4 matches. With state 0 the count 4 carries an anchor holding the
    // person number, while a count of 0 is shown without one.
    const std::vector<Geval> gevallen = {
        {"matching switched off", 3, true, 4, "", {}},
        {"not searched", 0, false, 0, "", {}},
        {"searched, matches", 0, true, 4, nb + nb + "4" + nb, {QString::number(Anna)}},
        {"searched, none", 0, true, 0, nb + nb + "0" + nb, {}},
    };
    for (const Geval& g : gevallen) {
        nsStirwen::OnlineState = g.online;
        Wijzig(Anna, [&](PERSOON_REC& r) {
            r.Persoon.ZetVlag(PersoonVlag::OnlineGezocht, g.gezocht);
            r.Persoon.AantalMatches = g.matches;
        });
        const GridMarkup::Document doc = GridMarkup::Parse(Cel(lijst, TcmpPersonenlijst::KolMatch, Anna));
        EXPECT_EQ(GridMarkup::PlainText(doc), g.zichtbaar) << g.naam;
        EXPECT_EQ(doc.anchors, g.ankers) << g.naam;
    }
    // Waiting in the queue.
    nsStirwen::OnlineState = 0;
    // The hook decides which persons count as queued, here only Anna. She was left as searched
    // with 0 matches by the last case, so the question mark takes precedence over that count.
    const auto vorige = Stamboom::ZetZoekwachtrijVraag([](const Stamboom&, std::uint32_t p) { return p == Anna; });
    EXPECT_EQ(Zichtbaar(lijst, TcmpPersonenlijst::KolMatch, Anna), nb + nb + "?" + nb);
    // The hook is static and would answer for the trees of later tests too, so the previous one is
    // put back.
    Stamboom::ZetZoekwachtrijVraag(vorige);
}

TEST_F(Personenlijst, HiddenColumnsHaveEmptyCells)
{
    AlleKolommen();
    // Gives Anna a text in the relation column; without it that cell would be empty even when
    // visible and the check would prove nothing.
    Wijzig(Anna, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::Ongehuwd, true); });
    TcmpPersonenlijst& lijst = Lijst();
    for (int id : {int(TcmpPersonenlijst::KolVoornaam), int(TcmpPersonenlijst::KolRelatie),
                   int(TcmpPersonenlijst::KolIntern)}) {
        // Each column is first read while visible, which shows that the empty text afterwards
        // comes from the width and not from missing data.
        ProgramSettings.PersonsList.Columns.ColumnVWidth[id] = 60;
        EXPECT_FALSE(Zichtbaar(lijst, id, Anna).isEmpty()) << id;
        ProgramSettings.PersonsList.Columns.ColumnVWidth[id] = 0;
        EXPECT_EQ(Cel(lijst, id, Anna), "") << id;
    }
}

// ---- rows, empty tree, registry

TEST_F(Personenlijst, EmptyTreeShowsOneEmptyRow)
{
    // Opens and loads again without writing persons in between, which leaves a tree with nobody in
    // it.
    Open();
    Laad();
    TcmpPersonenlijst& lijst = Lijst();
    // One title row plus one blank row: the grid keeps a data row even without persons, so code
    // must not take the row count minus one as the number of persons.
    EXPECT_EQ(lijst.Grid->RowCount(), 2);
    for (int kolom = 0; kolom < TcmpPersonenlijst::Kolommen; ++kolom)
        EXPECT_EQ(lijst.Grid->DisplayText(kolom, 1), "") << kolom;
    EXPECT_EQ(lijst.Panelen[0]->text(), "Personen: 0");
    // Zero stands for no current person.
    EXPECT_EQ(lijst.HuidigePersoon(), 0u);
}

TEST_F(Personenlijst, RebuildMakesTheGivenPersonCurrent)
{
    // Five persons and the title row make six rows. Each rebuild must move the selection to the
    // given person instead of adding to it, so the selection count stays at 1.
    TcmpPersonenlijst& lijst = Lijst();
    EXPECT_EQ(lijst.Grid->RowCount(), 6);
    EXPECT_EQ(lijst.Panelen[0]->text(), "Personen: 5");
    for (std::uint32_t p : {Cor, Anna, Eva}) {
        const PERSOON_REC r = Rec(p);
        lijst.Vernieuw(&r);
        EXPECT_EQ(lijst.HuidigePersoon(), p);
        EXPECT_EQ(lijst.Grid->SelectedRowCount(), 1);
        EXPECT_EQ(lijst.Panelen[2]->text(), "Selectie: 1");
    }
    // Taking the tree away from the list empties the cells and drops the current person, although
    // the tree itself still exists.
    lijst.ZetStamboom(nullptr);
    EXPECT_EQ(lijst.HuidigePersoon(), 0u);
    EXPECT_EQ(lijst.Grid->DisplayText(1, 1), "");
}

TEST_F(Personenlijst, StatusPanelsTakeTheirTextWidthsAndStayApartInANarrowList)
{
    TcmpPersonenlijst& lijst = Lijst();
    // QRect::right() is the last pixel inside the panel, so being less than the x of the next
    // panel means that they share no pixel.
    const auto rechts = [](const QLabel* l) { return l->geometry().right(); };
    // Wide: every text whole, the panels side by side.
    for (int i = 0; i + 1 < 3; ++i)
        EXPECT_LT(rechts(lijst.Panelen[i]), lijst.Panelen[i + 1]->x()) << i;
    for (int i : {0, 2})
        EXPECT_GE(lijst.Panelen[i]->width(),
                  lijst.Panelen[i]->fontMetrics().horizontalAdvance(lijst.Panelen[i]->text()));
    // 185 pixels: the panels still do not overlap and none reaches past the list.
    lijst.resize(185, 500);
    // Resizing only requests a new layout; the geometry is read after the event loop has carried
    // it out.
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(rechts(lijst.Panelen[i]), lijst.Panelen[i + 1]->x()) << i;
        // Measures the edge just past the last pixel in list coordinates, which may therefore
        // equal 185 but not exceed it.
        EXPECT_LE(lijst.Panelen[i]->mapTo(&lijst, QPoint(lijst.Panelen[i]->width(), 0)).x(), 185) << i;
    }
}

TEST_F(Personenlijst, RegistryHoldsTheLiveLists)
{
    // A list enters the registry when constructed and leaves it when destroyed. The sets are
    // compared exactly, so a list surviving from another test would make this fail.
    TcmpPersonenlijst& a = Lijst();
    TcmpPersonenlijst& b = Lijst();
    EXPECT_EQ(TcmpPersonenlijst::Personenlijsten(), (std::set<TcmpPersonenlijst*>{&a, &b}));
    // Destroys the second list, so b must not be used from here on.
    lijsten.pop_back();
    EXPECT_EQ(TcmpPersonenlijst::Personenlijsten(), (std::set<TcmpPersonenlijst*>{&a}));
    lijsten.clear();
    EXPECT_TRUE(TcmpPersonenlijst::Personenlijsten().empty());
}

// ---- sorting

TEST_F(Personenlijst, HeaderClickSortsEveryListAndKeepsTheSelectedPerson)
{
    // Sorting belongs to the shared settings, so a click in one list reorders both. Eva is on row
    // 3 by surname and on row 5 by first name; the current person has to move along with her
    // record.
    TcmpPersonenlijst& a = Lijst();
    TcmpPersonenlijst& b = Lijst();
    // Default order: surname position 7, first names position 8.
    EXPECT_EQ(Kolom(a, 7), (QStringList{"Bakker", "Jansen", "Mulder", "Visser", "Zwart"}));
    const PERSOON_REC eva = Rec(Eva);
    a.Vernieuw(&eva);
    // Row 0 is the title row and position 8 holds the first name, id 2, so the first sort key
    // becomes 3. The earlier keys are replaced and not moved down.
    a.GridClickCell(0, 8);
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnSort[0], 3);
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnSort[1], 0);
    const QStringList opVoornaam = {"Anna", "Bart", "Cor", "Dirk", "Eva"};
    EXPECT_EQ(Kolom(a, 8), opVoornaam);
    EXPECT_EQ(Kolom(b, 8), opVoornaam);
    EXPECT_EQ(b.Grid->DisplayText(8, 0), "<b>Voornaam (1)</b>");
    EXPECT_EQ(a.HuidigePersoon(), Eva);

    // With sorting locked, the click gives a message through the same question hook and leaves the
    // order as it was.
    ProgramSettings.PersonsList.LockSort = true;
    vragen.clear();
    a.GridClickCell(0, 7);
    EXPECT_EQ(vragen, QStringList{"De sortering is vastgezet."});
    EXPECT_EQ(Kolom(b, 8), opVoornaam);
}

TEST_F(Personenlijst, AMovedColumnReachesTheOtherLists)
{
    TcmpPersonenlijst& a = Lijst();
    TcmpPersonenlijst& b = Lijst();
    // Width is stored by column id: id 2 is the first name, which the default layout shows at
    // position 8.
    ProgramSettings.PersonsList.Columns.ColumnVWidth[2] = 200;
    a.KolommenGewijzigd();
    EXPECT_EQ(b.Grid->ColWidths(8), 200);
    // The list that reports the change is not updated itself and keeps its width; only the other
    // one takes over the new setting.
    EXPECT_EQ(a.Grid->ColWidths(8), 125);
}

// ---- choosing a row

class Kiezen : public Personenlijst
{
protected:
    QPoint Midden(TcmpPersonenlijst& lijst, int positie, int rij, int regel = 0)
    {
        const int x = lijst.Grid->columnViewportPosition(positie) + 5;
        // The view numbers its rows without the title row, hence one less than the grid row.
        const int y = lijst.Grid->rowViewportPosition(rij - 1) + regel * lijst.Grid->DefaultRowHeight() + 3;
        return {x, y};
    }
    // Sends the sequence Qt produces for a real double click, with the first click complete before
    // the double-click event. The events go to the viewport, which is where a table view receives
    // its mouse input.
    void Dubbelklik(TcmpPersonenlijst& lijst, QPoint plek)
    {
        QWidget* vp = lijst.Grid->viewport();
        Muis(vp, QEvent::MouseButtonPress, plek);
        Muis(vp, QEvent::MouseButtonRelease, plek);
        Muis(vp, QEvent::MouseButtonDblClick, plek);
        Muis(vp, QEvent::MouseButtonRelease, plek);
        QApplication::processEvents();
    }
    int Rij(std::uint32_t p) { return RijVan(p); }
};

TEST_F(Kiezen, DoubleClickAndEnterShowThePerson)
{
    // A double click in the relation cell shows the partner on the clicked line; elsewhere in the
    // row, and with Enter, the person of the row is shown.
    AlleKolommen();
    ProgramSettings.PersonsList.Columns.ColumnVWidth[16] = 250;
    HUWELIJK h1(21), h2(22);
    h1.Persoon1 = h2.Persoon1 = Bart;
    h1.Persoon2 = Anna;
    h2.Persoon2 = Eva;
    ASSERT_TRUE(boom->HuwelijkSchrijven(h1));
    ASSERT_TRUE(boom->HuwelijkSchrijven(h2));
    Link(Bart, Anna, RelatiePartner, 0, 21);
    Link(Bart, Eva, RelatiePartner, 0, 22);
    Link(Dirk, Cor, RelatiePartner, 0, 23);
    TcmpPersonenlijst& lijst = Lijst();
    lijst.Grid->ZetLeftCol(0);
    // The relation column at the left, so its cells are on the screen.
    ProgramSettings.PersonsList.Columns.ColumnOrder[1] = 16;
    // The two entries are swapped, not overwritten, so each column still appears exactly once. The
    // surname column moves to position 16.
    ProgramSettings.PersonsList.Columns.ColumnOrder[16] = 1;
    lijst.Vernieuw(nullptr);
    QApplication::processEvents();

    struct Geval
    {
        const char* naam;
        std::uint32_t rijVan;
        int positie;
        int regel;
        std::uint32_t verwacht;
    };
    // The expected partners come from the tree itself, so the test does not assume in which order
    // it returns the two relations.
    PERSOON_RELATIE partners;
    boom->GetRelaties(Bart, RelatiePartner, false, partners);
    ASSERT_EQ(partners.size(), 2u);
    const std::vector<Geval> gevallen = {
        {"a name cell", Cor, 2, 0, Cor},
        {"the relation cell, one partner", Dirk, 1, 0, Cor},
        {"the relation cell, first line", Bart, 1, 0, partners[0].Persoon.Persoon.Nummer},
        {"the relation cell, second line", Bart, 1, 1, partners[1].Persoon.Persoon.Nummer},
        {"the relation cell of the other partner", Eva, 1, 0, Bart},
    };
    for (const Geval& g : gevallen) {
        getoond.clear();
        // Makes the row current and lets any scrolling finish before the click position is
        // calculated.
        lijst.Grid->ZetRow(Rij(g.rijVan));
        QApplication::processEvents();
        Dubbelklik(lijst, Midden(lijst, g.positie, Rij(g.rijVan), g.regel));
        EXPECT_EQ(getoond, std::vector<std::uint32_t>{g.verwacht}) << g.naam;
    }

    getoond.clear();
    // Enter takes the person of the current row, so Dirk himself is shown and not his partner.
    lijst.Grid->ZetRow(Rij(Dirk));
    lijst.Grid->setFocus();
    PressKey(lijst.Grid, Qt::Key_Return);
    EXPECT_EQ(getoond, std::vector<std::uint32_t>{Dirk});
    // Outside picking mode the callback for a choice is never used.
    EXPECT_EQ(gekozen, 0);
}

TEST_F(Kiezen, PickingModeChoosesForTheDialogOnly)
{
    // In picking mode a double click or KiesPersoon() reports a choice through the other callback,
    // and nothing is shown.
    TcmpPersonenlijst& lijst = Lijst(true);
    lijst.Grid->ZetRow(Rij(Cor));
    QApplication::processEvents();
    Dubbelklik(lijst, Midden(lijst, 8, Rij(Cor)));
    EXPECT_EQ(gekozen, 1);
    lijst.KiesPersoon();
    EXPECT_EQ(gekozen, 2);
    // Keys do nothing in picking mode.
    lijst.Grid->setFocus();
    PressKey(lijst.Grid, Qt::Key_Return);
    EXPECT_EQ(gekozen, 2);
    EXPECT_TRUE(getoond.empty());
    EXPECT_FALSE(lijst.ButLijst->isEnabled());
}

TEST_F(Kiezen, WithoutATreeNothingIsChosen)
{
    // The row is looked up in the tree first, and then the list loses its tree. A double click on
    // the blank first row and Enter must both pass without calling back.
    TcmpPersonenlijst& lijst = Lijst();
    lijst.Grid->ZetRow(Rij(Cor));
    lijst.ZetStamboom(nullptr);
    Dubbelklik(lijst, Midden(lijst, 8, 1));
    lijst.Grid->setFocus();
    PressKey(lijst.Grid, Qt::Key_Return);
    EXPECT_TRUE(getoond.empty());
}

// ---- the search boxes

// Return in a search box shows the person, and showing refreshes the list (as the
// main window's display does), which rebuilds the boxes while the box's own key
// event is still being delivered: the box must outlive it.
TEST_F(Kiezen, ReturnInASearchBoxWhoseShowingRefreshesTheListKeepsTheBox)
{
    TcmpPersonenlijst& lijst = Lijst();
    // Replaces the callback set by Lijst() with one that refreshes the list from inside the key
    // handling.
    lijst.Haak.Toon = [&](std::uint32_t p) {
        getoond.push_back(p);
        lijst.Vernieuw(nullptr);
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(lijst.Zoekvelden.isEmpty());
        // QPointer becomes null when the box is destroyed, so the checks below can notice that
        // without touching freed memory.
        QPointer<QLineEdit> box = lijst.Zoekvelden.first();
        box->setFocus();
        PressKey(box, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        PressKey(box, Qt::Key_End);
        PressKey(box, Qt::Key_Return);
        ASSERT_FALSE(box.isNull());
        // Runs deletions that were only scheduled with deleteLater(); without this a box about to
        // disappear would still pass the check that follows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(lijst.Zoekvelden.first(), box.data());
        EXPECT_TRUE(box->isVisible());
    }
    EXPECT_EQ(getoond.size(), 10u);
}

// Typing in a box positions the list once the pause after the last key is over,
// and the status bar counts the persons sharing the found surname.
TEST_F(Kiezen, TypingInASearchBoxPositionsAfterThePause)
{
    TcmpPersonenlijst& lijst = Lijst();
    ASSERT_FALSE(lijst.Zoekvelden.isEmpty());
    QLineEdit* box = lijst.Zoekvelden.first();
    box->setFocus();
    PressKey(box, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
    // Positioning waits for a timer, so the test polls until the counting text appears, for at
    // most 3000 ms. "Z" finds Zwart, a name that only Cor has.
    EXPECT_TRUE(WaitUntil([&] { return !lijst.Panelen[3]->text().isEmpty(); }, 3000));
    EXPECT_EQ(lijst.Panelen[3]->text(), QStringLiteral("Aantal met naam Zwart: 1"));
    EXPECT_EQ(lijst.HuidigePersoon(), Cor);
}

// ---- deleting

TEST_F(Kiezen, ShiftDeleteRemovesTheSelectedPersonsAfterYes)
{
    // The second list is there to show that a deletion started in one list also removes the rows
    // from the other.
    TcmpPersonenlijst& a = Lijst();
    TcmpPersonenlijst& b = Lijst();
    const std::vector<std::uint32_t> weg = {Bart, Dirk, Eva}; // rows 1, 2, 3 by surname
    // The slots are read before deleting, because afterwards the records can no longer be looked
    // up by person number.
    std::vector<std::int32_t> slots;
    for (std::uint32_t p : weg)
        slots.push_back(Rec(p).Persoon.Slot);
    struct Geval
    {
        const char* naam;
        bool alleenLezen;
        int antwoord;
        int vragen;
        int over;
    };
    // The order matters: the first two cases leave the five persons in place for the next one, and
    // only the last deletes three of them.
    const std::vector<Geval> gevallen = {
        {"read-only mode: no question, nothing deleted", true, 6, 0, 5},
        {"answered no", false, 7, 1, 5},
        {"answered yes", false, 6, 1, 2},
    };
    for (const Geval& g : gevallen) {
        nsStirwen::ReadOnlyMode = g.alleenLezen;
        antwoord = g.antwoord;
        vragen.clear();
        // The selection is made again for each case, so none depends on what the previous one left
        // selected.
        a.Grid->ZetRow(1);
        a.Grid->SelectRows(1, 3);
        a.Grid->setFocus();
        PressKey(a.Grid, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(vragen.size(), g.vragen) << g.naam;
        EXPECT_EQ(int(boom->Personenlijst().Count()), g.over) << g.naam;
        EXPECT_EQ(a.Grid->RowCount(), g.over + 1) << g.naam;
        EXPECT_EQ(b.Grid->RowCount(), g.over + 1) << g.naam;
    }
    // The questions are cleared for each case, so this holds only the one from the confirmed
    // deletion.
    ASSERT_EQ(vragen, QStringList{"Bent u zeker dat u de geselecteerde personen uit uw bestand wilt verwijderen? "
                                  "Dit kan niet ongedaan gemaakt worden."});
    EXPECT_EQ(Kolom(b, 7), (QStringList{"Visser", "Zwart"}));
    // Counted over both lists and the three cases: one report for the whole deletion, not one per
    // person or per list.
    EXPECT_EQ(naVerwijderen, 1);
    // Each slot is marked deleted in the person file; the others are in use.
    for (std::size_t i = 0; i < weg.size(); ++i) {
        // Read back from the data file by slot, which shows that the deletion reached the file and
        // not just the list in memory.
        PERSOON gelezen;
        EXPECT_EQ(boom->Personen.LeesRecordUitDataBestand(gelezen, static_cast<std::uint32_t>(slots[i])),
                  objDataFile::LeesVerwijderd)
            << weg[i];
    }
    // The counterpart of the check above: the records of the two remaining persons must still read
    // as valid at their slots.
    for (std::uint32_t p : {Anna, Cor}) {
        PERSOON gelezen;
        EXPECT_EQ(boom->Personen.LeesRecordUitDataBestand(gelezen, static_cast<std::uint32_t>(Rec(p).Persoon.Slot)),
                  objDataFile::LeesOk)
            << p;
    }
}

} // namespace
