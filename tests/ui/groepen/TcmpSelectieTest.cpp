/*
 * Drives the rule editor frame and the dialog around it through their real widgets and compares
 * the results with expected rule records. A rule travels both ways: picks in the category, field
 * and operator lists plus the value box come out through GetConditie, and SetConditie puts a
 * stored rule back on screen. Picks must run from category to field to operator, since each list
 * depends on the one before. The fixtures add a shared OK button and a hook that collects message
 * texts, while a small log catcher collects developer log lines. The dialog tests then check when
 * a rule is taken over and when the old one stays.
 */
#include "ui/groepen/TcmpSelectie.h"
#include "ui/groepen/TDlgSelectie.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "platform/StwError.h"
#include "settings/SettingsFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "ui/TdlgQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Keeps the row order, so comparing the result with an expected list checks the order as well as
// the captions.
QStringList Items(const QComboBox* lijst)
{
    QStringList items;
    for (int i = 0; i < lijst->count(); ++i)
        items << lijst->itemText(i);
    return items;
}

// Chooses an entry as the user does.
void Kies(QComboBox* lijst, const char* caption)
{
    const int i = lijst->findText(QString::fromUtf8(caption));
    // findText gives -1 for a caption that is not in the list. A fatal assertion leaves only this
    // helper, so the calling test records the failure and runs on with the old choice.
    ASSERT_GE(i, 0) << caption;
    lijst->setCurrentIndex(i);
}

// Developer log lines as "label: text".
class DeveloperLogLijst
{
public:
    // The lambda holds the address of this object, so the catcher must stay where it was built.
    // Catchers may be nested if they end in reverse order, because each one puts back the writer
    // it found.
    DeveloperLogLijst()
    {
        m_vorige = ZetDeveloperLogWriter([this](const QString& label, const QString& tekst) {
            regels << label + QStringLiteral(": ") + tekst;
        });
    }
    ~DeveloperLogLijst() { ZetDeveloperLogWriter(m_vorige); }
    QStringList regels;

private:
    DeveloperLogWriter m_vorige;
};

// Gives each test a fresh frame with nothing chosen, built after the base fixture has set up the
// settings.
class TcmpSelectieTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        frame = std::make_unique<TcmpSelectie>(nullptr, &ok, nullptr);
        frame->resize(300, 150);
    }
    // Category, field and operator or value word, as the user picks them.
    void Kies3(const char* categorie, const char* veld, const char* operatorOfWoord = nullptr)
    {
        Kies(frame->CmbParent, categorie);
        Kies(frame->CmbToken, veld);
        if (operatorOfWoord) Kies(frame->CmbConditie, operatorOfWoord);
    }
    // The frame in this fixture is never shown, so isVisible() would be false for all its
    // controls. isHidden() tells whether a control itself was hidden, whatever the state of its
    // parent.
    bool Zichtbaar(const QWidget* w) const { return !w->isHidden(); }

    // Declared before the frame because members are destroyed in reverse order: the frame holds a
    // pointer to this button, and the button outlives it.
    QPushButton ok;
    std::unique_ptr<TcmpSelectie> frame;
};

// Index -1 means no category is preselected, and the field list stays empty until one is. OK is
// disabled from the constructor on, without waiting for a first change.
TEST_F(TcmpSelectieTest, StartsWithTheCategoriesAndOkDisabled)
{
    EXPECT_EQ(frame->CmbParent->count(), 28);
    EXPECT_EQ(frame->CmbParent->currentIndex(), -1);
    EXPECT_EQ(frame->CmbToken->count(), 0);
    EXPECT_FALSE(ok.isEnabled());
    EXPECT_EQ(frame->TxtWaarde->maxLength(), 63);
}

// Fields with a fixed set of answers show words in the operator list. Such a rule carries -2000 in
// the operator place and the answer in the number. The number is not the row: "Man" is row 0 but
// stores 1, "Vrouw" is row 1 but stores 0. The two must therefore be mapped in both directions,
// which the second frame checks.
TEST_F(TcmpSelectieTest, ValueWordsNeedNoValueBoxAndStoreTheirNumber)
{
    const struct
    {
        const char* categorie;
        const char* veld;
        const char* woord;
        ConditieRegel regel;
    } gevallen[] = {
        {"Persoon", "Geslacht", "Man", ConditieRegel::MetGetal(81, 46, -2000, 1, false, true)},
        {"Persoon", "Geslacht", "Vrouw", ConditieRegel::MetGetal(81, 46, -2000, 0, false, true)},
        {"Persoon", "Geslacht", "Onbekend", ConditieRegel::MetGetal(81, 46, -2000, 2, false, true)},
        {"Persoon", "Kinderloos", "Ja", ConditieRegel::MetGetal(81, 61, -2000, 1, false, true)},
        {"Overlijden", "Stoffelijk overschot", "Vermist",
         ConditieRegel::MetGetal(73, 6, -2000, 3, false, true)},
        {"Relatie", "Soort relatie", "Geen relatie", ConditieRegel::MetGetal(86, 95, -2000, 4, false, true)},
        {"Kinderen", "Zekerheid", "Onbetrouwbaar", ConditieRegel::MetGetal(49, -967, -2000, 3, false, true)},
        {"Ouders", "Soort", "Gewettigd", ConditieRegel::MetGetal(100, 54, -2000, 4, false, true)},
        {"Diversen", "Niet publiceren", "Nee", ConditieRegel::MetGetal(-974, 84, -2000, 0, false, true)},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.woord);
        Kies3(g.categorie, g.veld);
        // OK is already enabled before a word is picked, so choosing the field alone must leave a
        // complete rule.
        EXPECT_TRUE(ok.isEnabled());
        EXPECT_FALSE(Zichtbaar(frame->TxtWaarde));
        Kies(frame->CmbConditie, g.woord);
        EXPECT_EQ(frame->GetConditie(), g.regel);
        // And back: the stored rule shows its word.
        TcmpSelectie ander(nullptr, nullptr, nullptr);
        ander.SetConditie(g.regel);
        EXPECT_EQ(ander.CmbParent->currentText(), g.categorie);
        EXPECT_EQ(ander.CmbToken->currentText(), g.veld);
        EXPECT_EQ(ander.CmbConditie->currentText(), g.woord);
        EXPECT_EQ(ander.GetConditie(), g.regel);
    }
    Kies3("Persoon", "Geslacht");
    // Pins the display order, which differs from the order of the stored numbers 1, 0, 2.
    EXPECT_EQ(Items(frame->CmbConditie), QStringList({"Man", "Vrouw", "Onbekend"}));
}

// OK follows the need for a value: a comparison needs text in the box, while the two emptiness
// operators hide the box or ignore it. The kind of field still decides the form of the rule: a
// text field gives an empty text, a date field gives the number 0.
TEST_F(TcmpSelectieTest, IsLeegNeedsNoValue)
{
    Kies3("Persoon", "Achternaam", "is gelijk aan");
    EXPECT_FALSE(ok.isEnabled()); // a value is needed
    frame->TxtWaarde->setText("Jansen");
    EXPECT_TRUE(ok.isEnabled());
    frame->TxtWaarde->clear();
    EXPECT_FALSE(ok.isEnabled());
    Kies(frame->CmbConditie, "is leeg");
    EXPECT_FALSE(Zichtbaar(frame->TxtWaarde));
    EXPECT_TRUE(ok.isEnabled());
    EXPECT_EQ(frame->GetConditie(), ConditieRegel(81, 3, ConditieIsLeeg, QString(), false, false));
    // A date field with "is niet leeg" reads no date.
    Kies3("Geboorte", "Datum geboorte", "is niet leeg");
    EXPECT_EQ(frame->GetConditie(), ConditieRegel::MetGetal(-982, 35, ConditieIsNietLeeg, 0, false, true));
}

// Both name fields hold text, so switching between them changes only the field code, from 3 to
// 105. Going from a place to a date changes the value type and resets operator and text, even
// though dates offer "bevat" too.
TEST_F(TcmpSelectieTest, FieldOfTheSameValueTypeKeepsOperatorAndText)
{
    Kies3("Persoon", "Achternaam", "begint met");
    frame->TxtWaarde->setText("Jan");
    Kies(frame->CmbToken, "Voornaam");
    EXPECT_EQ(frame->CmbConditie->currentText(), "begint met");
    EXPECT_EQ(frame->TxtWaarde->text(), "Jan");
    EXPECT_EQ(frame->GetConditie(), ConditieRegel(81, 105, -1986, "Jan", false, false));

    Kies3("Geboorte", "Plaats geboorte", "bevat");
    frame->TxtWaarde->setText("Leiden");
    Kies(frame->CmbToken, "Datum geboorte");
    EXPECT_EQ(frame->CmbConditie->currentText(), "is gelijk aan");
    EXPECT_EQ(frame->TxtWaarde->text(), "");
    EXPECT_FALSE(ok.isEnabled());
}

// The case box belongs to comparisons of text, and the whole-word box only to those that look for
// a part of the text. Neither shows for dates or numbers, not even for a date with "bevat", nor
// for "is leeg".
TEST_F(TcmpSelectieTest, CheckBoxesPerOperator)
{
    const struct
    {
        const char* categorie;
        const char* veld;
        const char* op;
        bool hoofdletters;
        bool woorden;
    } gevallen[] = {
        {"Persoon", "Achternaam", "is gelijk aan", true, false},
        {"Persoon", "Achternaam", "is kleiner of gelijk aan", true, false},
        {"Persoon", "Achternaam", "bevat", true, true},
        {"Persoon", "Achternaam", "begint niet met", true, true},
        {"Persoon", "Achternaam", "bevat reeks", true, true},
        {"Persoon", "Achternaam", "bevat geen", true, true},
        {"Persoon", "Achternaam", "is leeg", false, false},
        {"Geboorte", "Datum geboorte", "bevat", false, false},
        {"Geboorte", "Datum geboorte", "is gelijk aan", false, false},
        {"Koppelingen", "Aantal kinderen", "is groter dan", false, false},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(std::string(g.veld) + " " + g.op);
        Kies3(g.categorie, g.veld, g.op);
        EXPECT_EQ(Zichtbaar(frame->ChkCase), g.hoofdletters);
        EXPECT_EQ(Zichtbaar(frame->ChkWord), g.woorden);
    }
    // A hidden box does not count.
    Kies3("Persoon", "Achternaam", "bevat");
    frame->TxtWaarde->setText("de");
    frame->ChkCase->setChecked(true);
    frame->ChkWord->setChecked(true);
    EXPECT_EQ(frame->GetConditie(), ConditieRegel(81, 3, -1991, "de", true, true));
    // Both boxes are still ticked and the text is still "de"; only the operator changes. The
    // whole-word flag must drop out of the rule because its box is now hidden, while the case flag
    // stays.
    Kies(frame->CmbConditie, "is gelijk aan");
    EXPECT_EQ(frame->GetConditie(), ConditieRegel(81, 3, -1997, "de", true, false));
}

// The same typed date is stored in one of two forms, depending on field and operator. "Datum
// geboorte" with "is groter dan" gives the packed number, but with "bevat" it keeps the text
// "1-2-1900", since that operator searches in text. The caption alone does not identify a field:
// "Datum aangifte" is code 2 under "Geboorte" and 114 under "Overlijden".
TEST_F(TcmpSelectieTest, DatesStoredPackedOrAsTyped)
{
    const std::uint32_t datum = objDate::Parse("1-2-1900");
    // The packed rows below are built from this number, and the way back is checked against it. A
    // date that could not be read would make those comparisons meaningless, so the test stops
    // here.
    ASSERT_NE(datum, 0u);
    const struct
    {
        const char* categorie;
        const char* veld;
        const char* op;
        ConditieRegel regel;
    } gevallen[] = {
        {"Geboorte", "Datum geboorte", "is groter dan",
         ConditieRegel::MetGetal(-982, 35, -1995, std::int32_t(datum), false, true)},
        {"Geboorte", "Datum geboorte", "bevat", ConditieRegel(-982, 35, -1991, "1-2-1900", false, false)},
        {"Geboorte", "Datum aangifte", "is gelijk aan",
         ConditieRegel::MetGetal(-982, 2, -1997, std::int32_t(datum), false, true)},
        {"Overlijden", "Datum aangifte", "is kleiner dan",
         ConditieRegel::MetGetal(73, 114, -1993, std::int32_t(datum), false, true)},
        // "Van" is a date with every operator.
        {"Beroep", "Van", "bevat",
         ConditieRegel::MetGetal(165, 141, -1991, std::int32_t(datum), false, true)},
        // The dates of "Alle gegevens" are read from the text.
        {"Alle gegevens", "Minimaal één van de datums", "is groter dan",
         ConditieRegel(-980, -976, -1995, "1-2-1900", false, false)},
        {"Relatie", "Datum begin relatie", "is gelijk aan",
         ConditieRegel::MetGetal(86, 89, -1997, std::int32_t(datum), false, true)},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(std::string(g.veld) + " " + g.op);
        Kies3(g.categorie, g.veld, g.op);
        frame->TxtWaarde->setText("1-2-1900");
        EXPECT_EQ(frame->GetConditie(), g.regel);
        // Shown again as the date it is.
        TcmpSelectie ander(nullptr, nullptr, nullptr);
        ander.SetConditie(g.regel);
        // Compares the parsed dates and not the texts, because a packed date may be shown in
        // another notation than the one typed.
        EXPECT_EQ(objDate::Parse(ander.TxtWaarde->text()), datum);
        EXPECT_EQ(ander.CmbConditie->currentText(), g.op);
    }
}

// Numbers may have spaces around them, so " 12 " stores 12. Times are stored packed: "14:05"
// becomes hour 14, minute 5 and zeros for the rest, and is shown again without those zeros.
TEST_F(TcmpSelectieTest, NumbersAndTimes)
{
    Kies3("Koppelingen", "Aantal kinderen", "is groter dan");
    frame->TxtWaarde->setText(" 12 ");
    EXPECT_EQ(frame->GetConditie(), ConditieRegel::MetGetal(127, 50, -1995, 12, false, true));
    Kies3("Geboorte", "Tijdstip geboorte", "is gelijk aan");
    frame->TxtWaarde->setText("14:05");
    const ConditieRegel tijd = frame->GetConditie();
    EXPECT_EQ(tijd.Getal(), std::int32_t(objTime::Pack(14, 5, 0, 0)));
    // Midnight is a time.
    frame->TxtWaarde->setText("00:00");
    EXPECT_EQ(frame->GetConditie().Getal(), std::int32_t(objTime::Parse("00:00")));
    TcmpSelectie ander(nullptr, nullptr, nullptr);
    ander.SetConditie(tijd);
    EXPECT_EQ(ander.TxtWaarde->text(), "14:05");
}

// A value that does not fit its field must raise StwError with the field's caption in the message,
// so the user knows what to mend. 99999999999 consists of digits only but exceeds 2147483647, the
// largest 32-bit signed number. "xyz" fails even with "bevat", because "Van" is read as a date
// under that operator.
TEST_F(TcmpSelectieTest, UnreadableValuesThrowNamingTheField)
{
    const struct
    {
        const char* categorie;
        const char* veld;
        const char* op;
        const char* tekst;
    } gevallen[] = {
        {"Koppelingen", "Aantal kinderen", "is groter dan", "veel"},
        {"Koppelingen", "Aantal kinderen", "is groter dan", "99999999999"},
        {"Geboorte", "Datum geboorte", "is gelijk aan", "gisteren"},
        {"Adres", "Van", "bevat", "xyz"},
        {"Geboorte", "Tijdstip geboorte", "is gelijk aan", "middag"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.tekst);
        Kies3(g.categorie, g.veld, g.op);
        frame->TxtWaarde->setText(QString::fromUtf8(g.tekst));
        try {
            frame->GetConditie();
            // Reached only when GetConditie returns normally. This failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const StwError& fout) {
            EXPECT_TRUE(fout.Message().contains(QString::fromUtf8(g.veld))) << fout.Message().toStdString();
        }
    }
}

// SetConditie must accept a rule as a whole or not at all. Each bad rule breaks at a different
// point, some after a valid category and field, and the frame must still return the earlier rule
// in full.
TEST_F(TcmpSelectieTest, UnknownCodesAreLoggedAndChangeNothing)
{
    const ConditieRegel goed(81, 3, -1991, "de", true, true);
    frame->SetConditie(goed);
    const ConditieRegel slecht[] = {
        ConditieRegel(999, 3, -1991, "x", false, false),         // category
        ConditieRegel(81, 35, -1991, "x", false, false),         // field of another category
        ConditieRegel(81, 3, -1234, "x", false, false),          // operator
        ConditieRegel::MetGetal(81, 46, -2000, 9, false, true),  // a number without value word
        ConditieRegel::MetGetal(81, 3, -2000, 0, false, true),   // no operator on a text field
        ConditieRegel::MetGetal(127, 50, -1991, 2, false, true), // a text operator on a number
    };
    for (const ConditieRegel& r : slecht) {
        // A new catcher for each rule, so the count of 1 below means one log line per refused
        // rule.
        DeveloperLogLijst log;
        frame->SetConditie(r);
        ASSERT_EQ(log.regels.size(), 1);
        EXPECT_TRUE(log.regels[0].startsWith("TcmpSelectie::SetConditie: Unknow "))
            << log.regels[0].toStdString();
        EXPECT_EQ(frame->GetConditie(), goed);
        EXPECT_EQ(frame->CmbToken->currentText(), "Achternaam");
    }
    // The operators stored for "bevat" and "bevat geen" under older codes show as those.
    frame->SetConditie(ConditieRegel(81, 3, -1982, "a", false, false));
    EXPECT_EQ(frame->CmbConditie->currentText(), "bevat");
    frame->SetConditie(ConditieRegel(81, 3, -1990, "a", false, false));
    EXPECT_EQ(frame->CmbConditie->currentText(), "bevat geen");
}

// The scale s is the font size divided by 10. At size 15 the design gives 31.5, 25.5 and 217.5,
// rounded to 32, 26 and 218; at size 12 the row height 25.2 becomes 25.
TEST_F(TcmpSelectieTest, LayoutFollowsTheFontScale)
{
    // The designed row height a = 21s, box height b = 17s and box width c = 145s,
    // each at least what its controls need at their font: a lower list cuts the
    // letters' feet, a narrower box its caption.
    struct Geval
    {
        int grootte;
        int a, b, c; // the design at the scale, rounded
    };
    for (const Geval g : {Geval{10, 21, 17, 145}, Geval{12, 25, 20, 174}, Geval{15, 32, 26, 218},
                          Geval{16, 34, 27, 232}}) {
        SCOPED_TRACE(g.grootte);
        // Set before the frame is built, so that the frame is constructed at this scale.
        nsStirwenSettings::PreferencesMain.FontSize = g.grootte;
        TcmpSelectie f(nullptr, nullptr, nullptr);
        f.resize(400, 200);
        f.show();
        int a = g.a;
        // The casts give the list elements one common type, without which the loop could not
        // deduce it. The tallest need of the four controls sets the height for all rows, so they
        // stay equal.
        for (const QWidget* veld : {static_cast<const QWidget*>(f.CmbParent), static_cast<const QWidget*>(f.CmbToken),
                                    static_cast<const QWidget*>(f.CmbConditie),
                                    static_cast<const QWidget*>(f.TxtWaarde)})
            a = std::max(a, veld->minimumSizeHint().height());
        const int b = std::max({g.b, f.ChkCase->sizeHint().height(), f.ChkWord->sizeHint().height()});
        const int c = std::max({g.c, f.ChkCase->sizeHint().width(), f.ChkWord->sizeHint().width()});
        EXPECT_EQ(f.CmbParent->geometry(), QRect(0, 0, 400, a));
        EXPECT_EQ(f.CmbToken->geometry(), QRect(0, a, 400, a));
        EXPECT_EQ(f.TxtWaarde->geometry(), QRect(0, 3 * a, 400, a));
        EXPECT_EQ(f.ChkCase->geometry(), QRect(8, 4 * a + 10, c, b));
        // The second box sits 5 pixels below the first: 10 + b + 5 under the four rows. With a =
        // 21 and b = 17 the boxes start at 94 and 116.
        EXPECT_EQ(f.ChkWord->geometry(), QRect(8, 4 * a + b + 15, c, b));
        // Every letter whole, every caption whole, and the frame asks room for all.
        EXPECT_GE(f.CmbConditie->height(), f.CmbConditie->minimumSizeHint().height());
        EXPECT_GE(f.TxtWaarde->height(), f.TxtWaarde->minimumSizeHint().height());
        EXPECT_GE(f.ChkCase->width(), f.ChkCase->sizeHint().width());
        // QRect::bottom() is the last row inside the rectangle, so the height needed is one more.
        EXPECT_GE(f.minimumSizeHint().height(), f.ChkWord->geometry().bottom() + 1);
    }
}

// Refilling a list brings back source captions, so a translation done once would be lost at the
// next choice. Rules hold codes and not captions, so choosing "Given name" still stores field 105.
TEST_F(TcmpSelectieTest, TranslatedAgainAfterEveryChange)
{
    TempDir dir;
    const QString pad = dir.FilePath("english.qtr");
    {
        // The inner block closes the file before LoadTable reads it, so the buffered text is on
        // disk by then.
        QFile bestand(pad);
        ASSERT_TRUE(bestand.open(QIODevice::WriteOnly));
        bestand.write(
            "\"Persoon\" \"Person\"\r\n\"Achternaam\" \"Surname\"\r\n\"Voornaam\" \"Given name\"\r\n"
            "\"bevat\" \"contains\"\r\n\"Hele woorden\" \"Whole words\"\r\n");
    }
    ASSERT_TRUE(Translate::Instance().LoadTable(pad, QString()));
    TcmpSelectie f(nullptr, nullptr, nullptr);
    f.SetConditie(ConditieRegel(81, 3, -1991, "x", false, false));
    EXPECT_EQ(f.CmbParent->currentText(), "Person");
    EXPECT_EQ(f.CmbToken->currentText(), "Surname");
    EXPECT_EQ(f.CmbConditie->currentText(), "contains");
    EXPECT_EQ(f.ChkWord->text(), "Whole words");
    f.CmbToken->setCurrentIndex(f.CmbToken->findText("Given name"));
    EXPECT_EQ(f.CmbToken->currentText(), "Given name");
    EXPECT_EQ(f.CmbParent->currentText(), "Person");
    EXPECT_EQ(f.CmbConditie->currentText(), "contains");
    EXPECT_EQ(f.GetConditie(), ConditieRegel(81, 105, -1991, "x", false, false));
    // The table is shared by the whole process. Left loaded, it would make later tests miss
    // captions such as "Persoon".
    Translate::Instance().Clear();
}

// Damaged or foreign rules: whatever the record holds, nothing escapes and the
// frame still gives a rule or a clear error.
TEST_F(TcmpSelectieTest, RandomRulesNeverThrow)
{
    DeveloperLogLijst log;
    // The fixed seed repeats the same 3000 rules in each run, so a failure can be reproduced.
    std::mt19937 random(110);
    const std::int32_t codes[] = {-980, 81, -982, 73,  86, 127, 3, 46,    35,
                                  95,   6,  -969, 141, 39, 50,  0, 999999};
    for (int i = 0; i < 3000; ++i) {
        ConditieRegel r;
        // Overwriting the raw bytes works only while ConditieRegel holds plain data. A member that
        // owns memory would be left with a random pointer.
        auto* bytes = reinterpret_cast<unsigned char*>(&r);
        for (std::size_t b = 0; b < sizeof r; ++b)
            bytes[b] = static_cast<unsigned char>(random());
        // Pure noise seldom gets past the category lookup. Even rounds therefore use codes from
        // the table, an operator from -2000 to -1977 and a number from 0 to 5, which reach the
        // deeper branches. The other bytes stay random.
        if (i % 2 == 0) {
            r.rubriek = codes[random() % std::size(codes)];
            r.token = codes[random() % std::size(codes)];
            r.conditie = static_cast<std::int16_t>(-2000 + int(random() % 24));
            r.getal = static_cast<std::int32_t>(random() % 6);
        }
        EXPECT_NO_THROW(frame->SetConditie(r));
        // StwError is an accepted outcome for a value that cannot be read. Any other exception
        // passes this handler and fails the test.
        try {
            frame->GetConditie();
        } catch (const StwError&) {
        }
    }
}

// Replaces the question dialog by a hook that notes the text and answers at once, so a test does
// not wait for a click. The hook refers to this object and must be put back before the fixture
// goes.
class TDlgSelectieTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_vorige = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            meldingen << vraag.text;
            return QuestionAnswer{7, false};
        });
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(m_vorige);
        SettingsFixture::TearDown();
    }
    QStringList meldingen;

private:
    QuestionDialogHook m_vorige;
};

// OK is enabled as soon as there is text; whether it can be read is found out only on the click.
// On failure the dialog shows one message, logs one line and keeps both its open state and its old
// rule.
TEST_F(TDlgSelectieTest, BadValuesKeepTheDialogOpenWithAMessage)
{
    const ConditieRegel oud = ConditieRegel::MetGetal(127, 50, -1995, 2, false, true);
    const struct
    {
        ConditieRegel start;
        const char* tekst;
        const char* veld;
    } gevallen[] = {
        {oud, "twee", "Aantal kinderen"},
        {ConditieRegel::MetGetal(-982, 35, -1995, std::int32_t(objDate::Parse("1-1-1900")), false, true),
         "ooit", "Datum geboorte"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.tekst);
        meldingen.clear();
        DeveloperLogLijst log;
        TDlgSelectie dlg(nullptr, g.start, nullptr);
        dlg.show();
        dlg.Selectie->TxtWaarde->setText(QString::fromUtf8(g.tekst));
        ASSERT_TRUE(dlg.ButOK->isEnabled());
        dlg.ButOK->click();
        EXPECT_TRUE(dlg.isVisible());
        // The result stays 0 while the dialog is open; accepting sets it to 1.
        EXPECT_EQ(dlg.result(), 0);
        ASSERT_EQ(meldingen.size(), 1);
        EXPECT_TRUE(meldingen[0].contains(QString::fromUtf8(g.veld))) << meldingen[0].toStdString();
        EXPECT_EQ(dlg.GetRegel(), g.start);
        ASSERT_EQ(log.regels.size(), 1);
        EXPECT_TRUE(log.regels[0].startsWith("TDlgSelectie::ButOKClick: "));

        // Mended, OK takes the rule and closes.
        dlg.Selectie->TxtWaarde->setText(g.start.Token() == 50 ? "3" : "2-2-1902");
        dlg.ButOK->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 1);
        EXPECT_NE(dlg.GetRegel(), g.start);
        EXPECT_EQ(dlg.GetRegel().Token(), g.start.Token());
    }
}

// A rule the editor cannot show (a field no row has) leaves nothing chosen: OK
// says in words what to choose and the dialog stays open and usable.
TEST_F(TDlgSelectieTest, OkWithoutAChoiceSaysWhatToChooseAndStaysOpen)
{
    const ConditieRegel onbekend(99999, 99999, -1991, "x", true, true);
    DeveloperLogLijst log;
    TDlgSelectie dlg(nullptr, onbekend, nullptr);
    dlg.show();
    meldingen.clear();
    // Calls the handler directly, because click() does nothing on a disabled button and OK is
    // disabled while nothing is chosen.
    dlg.ButOKClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    // Compares the whole list, so a second message would fail as well.
    EXPECT_EQ(meldingen, QStringList{QStringLiteral("Kies een rubriek, een gegeven en een vergelijking.")});
    EXPECT_EQ(dlg.GetRegel(), onbekend);
    // Usable: a category chosen, OK takes the rule.
    dlg.Selectie->CmbParent->setCurrentIndex(0);
    meldingen.clear();
    dlg.ButOKClick();
    EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'|').toStdString();
    EXPECT_EQ(dlg.result(), 1);
}

// Changes in the editor stay there until OK copies them into the dialog's rule. Cancel gives 2 and
// not 0, which sets it apart from a dialog that has not been closed yet.
TEST_F(TDlgSelectieTest, CancelKeepsTheRule)
{
    const ConditieRegel regel(81, 3, -1991, "de", true, true);
    TDlgSelectie dlg(nullptr, regel, nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Selectieregel");
    dlg.show();
    Kies(dlg.Selectie->CmbToken, "Voornaam");
    dlg.ButAnnuleer->click();
    EXPECT_EQ(dlg.GetRegel(), regel);
    EXPECT_EQ(dlg.result(), 2);
}

} // namespace
