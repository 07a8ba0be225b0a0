/*
 * Tests the dialog that edits one fact, mostly without a user: Vul loads a FEIT_INVOER into the
 * widgets, a test changes them, and Bewaar writes them back into the same structure. Texts go to
 * the stores of the small tree and the fact keeps only their numbers, so the checks look the
 * numbers up again. The button tests show the dialog and click instead, and read the outcome from
 * result(), the visibility and the messages the base fixture records. Vul has to come before a
 * choice of kind, since it selects the kind of the fact it is given.
 */
#include "AantekeningBoomFixture.h"

#include "dates/objDate.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
#include "ui/aantekeningen/TDlgFeit.h"
#include "tree/StamboomOpslag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Each test gets its own dialog on a fresh small tree, so categories added by one test are not
// listed in the next.
class TDlgFeitTest : public AantekeningBoomFixture
{
protected:
    void SetUp() override
    {
        AantekeningBoomFixture::SetUp();
        // Stored out of order on purpose. The list shows them by title, Alpha, Beta, Gamma at
        // positions 0 to 2, and the category test counts on those positions.
        for (const char* c : {"Gamma", "Alpha", "Beta"})
            KleineBoom::Tekst(stwf::Categorie, QString::fromLatin1(c));
        dialoog = std::make_unique<TDlgFeit>(nullptr);
        dialoog->ZetStamboom(boom.get());
    }
    void TearDown() override
    {
        // The dialog holds the bare pointer of the tree, so it goes before the base fixture takes
        // its surroundings down.
        dialoog.reset();
        AantekeningBoomFixture::TearDown();
    }
    std::uint32_t Nr(stwf store, const char* tekst)
    {
        return KleineBoom::Tekst(store, QString::fromUtf8(tekst));
    }
    // Number 0 stands for no text and gives an empty string without asking the store.
    QString TekstIn(stwf store, std::uint32_t nummer) const
    {
        return nummer ? boom->Tekstbestand(store)->Tekst(nummer) : QString();
    }
    // Takes a position in the list, not a kind code. The handler is called by hand after the
    // selection, so the switch of kind does not hang on which signal of the combo box the dialog
    // listens to.
    void KiesSoort(int positie)
    {
        dialoog->CmbSoort->setCurrentIndex(positie);
        dialoog->CmbSoortChange();
    }
    bool Knoppen() const { return dialoog->ButOK->isEnabled(); }

    std::unique_ptr<TDlgFeit> dialoog;
};

TEST(TDlgFeitSoorten, ListPositionsDifferFromKindCodes)
{
    // The index is the position in the list and the value is the code kept in the fact. The two
    // part from position 2 on: position 2 holds code 4, code 2 sits at position 7 and code 3 comes
    // last at position 10.
    const std::int32_t codes[] = {0, 1, 4, 5, 6, 7, 8, 2, 9, 10, 3};
    for (int positie = 0; positie < 11; ++positie) {
        EXPECT_EQ(TDlgFeit::kSoorten[size_t(positie)].code, codes[positie]);
        EXPECT_EQ(TDlgFeit::Positie(codes[positie]), positie);
    }
    EXPECT_EQ(TDlgFeit::Positie(FeitReligie), 7);
    EXPECT_EQ(TDlgFeit::Positie(FeitEigen), 10);
    // Code 11 is the first one past the table, and an unknown code gives -1 instead of a position.
    EXPECT_EQ(TDlgFeit::Positie(11), -1);
}

TEST_F(TDlgFeitTest, FillingSelectsTheKindsPositionPageAndCaption)
{
    // All cases go through one dialog, so each also checks the change from the kind before it.
    // Code -1, a fact without a kind, falls back to position 0, the address. The occupation must
    // stay the last case, because the check after the loop expects its position 1 to be still
    // selected.
    const struct
    {
        std::int32_t code;
        int positie;
        const char* pagina;
        const char* titel;
    } gevallen[] = {{-1, 0, "TabAdres", "Adres"},
                    {FeitReligie, 7, "TabReligie", "Religie"},
                    {FeitEigen, 10, "TabSheet1", "Overig"},
                    {FeitVermelding, 9, "TabReligie", "Vermelding"},
                    {FeitBeroep, 1, "TabReligie", "Beroep"}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.titel);
        FEIT_INVOER invoer;
        invoer.Feit.Soort = g.code;
        dialoog->Vul(invoer);
        EXPECT_EQ(dialoog->CmbSoort->currentIndex(), g.positie);
        EXPECT_EQ(dialoog->PageControl1->currentWidget()->objectName(), QString::fromLatin1(g.pagina));
        EXPECT_EQ(dialoog->windowTitle(), QString::fromLatin1(g.titel));
    }
    // A code outside -1 to 10 keeps the position.
    FEIT_INVOER vreemd;
    // Code 42 has no position, so the dialog stays on position 1, left there by the occupation
    // case.
    vreemd.Feit.Soort = 42;
    dialoog->Vul(vreemd);
    EXPECT_EQ(dialoog->CmbSoort->currentIndex(), 1);
}

TEST_F(TDlgFeitTest, OkAndVolgendeNeedTextInAFieldOtherThanTheCategory)
{
    FEIT_INVOER invoer;
    // The kind stays FeitEigen for the whole test, so every field in the list below enables the
    // buttons even though that kind is selected throughout.
    invoer.Feit.Soort = FeitEigen;
    dialoog->Vul(invoer);
    EXPECT_FALSE(dialoog->ButOK->isEnabled());
    EXPECT_FALSE(dialoog->ButVolgende->isEnabled());
    dialoog->CmbCategorie->setEditText(QStringLiteral("Alpha"));
    EXPECT_FALSE(Knoppen()) << "the category takes no part";

    // Each entry fills exactly one field, and its name goes into the trace so that a failure tells
    // which field was not counted.
    const std::vector<std::pair<const char*, std::function<void(TDlgFeit&)>>> velden = {
        {"EdtVan", [](TDlgFeit& d) { d.EdtVan->setText(QStringLiteral("1900")); }},
        {"EdtTot", [](TDlgFeit& d) { d.EdtTot->setText(QStringLiteral("1901")); }},
        {"EdtBron", [](TDlgFeit& d) { d.EdtBron->setText(QStringLiteral("akte")); }},
        {"EdtStraat", [](TDlgFeit& d) { d.EdtStraat->setText(QStringLiteral("Dorpsstraat")); }},
        {"EdtPostcode", [](TDlgFeit& d) { d.EdtPostcode->setText(QStringLiteral("1234 AB")); }},
        {"EdtPlaats", [](TDlgFeit& d) { d.EdtPlaats->setText(QStringLiteral("Delft")); }},
        {"EdtLand", [](TDlgFeit& d) { d.EdtLand->setText(QStringLiteral("NL")); }},
        {"EdtOpmAdres", [](TDlgFeit& d) { d.EdtOpmAdres->setText(QStringLiteral("n")); }},
        {"EdtReligie", [](TDlgFeit& d) { d.EdtReligie->setText(QStringLiteral("RK")); }},
        {"EdtOpmReligie", [](TDlgFeit& d) { d.EdtOpmReligie->setPlainText(QStringLiteral("n")); }},
        {"EdtOv1", [](TDlgFeit& d) { d.EdtOv1->setPlainText(QStringLiteral("n")); }},
    };
    for (const auto& [naam, vul] : velden) {
        SCOPED_TRACE(naam);
        // Filling again from the same empty fact starts each case without the text of the one
        // before. A leftover would enable the buttons and hide a field that is not counted.
        dialoog->Vul(invoer);
        dialoog->CmbCategorie->setEditText(QStringLiteral("Alpha"));
        vul(*dialoog);
        EXPECT_TRUE(dialoog->ButOK->isEnabled());
        EXPECT_TRUE(dialoog->ButVolgende->isEnabled());
    }
}

// The list starts as Alpha, Beta, Gamma. Typing BETA finds position 1 and adds nothing. Delta is
// new and sorts in at 2, which moves Gamma to 3, and Zulu then comes last at 4. The order of the
// cases matters, since the expected place of Zulu includes the added Delta.
TEST_F(TDlgFeitTest, ACategoryTakesThePositionOfItsEntryWhateverItsCapitals)
{
    // Each case stores its category, so an added one is listed for the next.
    const struct
    {
        const char* getypt;
        int positie;
        bool nieuw;
    } gevallen[] = {
        {"BETA", 1, false}, {"alpha", 0, false}, {"Gamma", 2, false}, {"Delta", 2, true}, {"Zulu", 4, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.getypt);
        FEIT_INVOER invoer;
        invoer.Feit.Soort = FeitEigen;
        dialoog->Vul(invoer);
        // Counted after Vul and before Bewaar, so the difference is just what storing adds to the
        // list: 3 to 4 entries for Delta, 4 to 5 for Zulu.
        const int voor = dialoog->CmbCategorie->count();
        EXPECT_EQ(dialoog->CmbCategorie->itemText(0), QStringLiteral("Alpha"));
        dialoog->CmbCategorie->setEditText(QString::fromLatin1(g.getypt));
        dialoog->EdtVan->setText(QStringLiteral("1900"));
        // Bewaar has three effects that are checked below: the position goes into the structure, a
        // new category joins the list, and its text number goes into Feit.Tekst.
        dialoog->Bewaar(invoer);
        EXPECT_EQ(invoer.CategoriePositie, g.positie);
        EXPECT_EQ(dialoog->CmbCategorie->count(), voor + (g.nieuw ? 1 : 0));
        EXPECT_EQ(dialoog->CmbCategorie->itemText(g.positie).compare(QString::fromLatin1(g.getypt),
                                                                     Qt::CaseInsensitive),
                  0);
        // Capitals are ignored here, so for BETA the test accepts a number that leads to the text
        // Beta.
        EXPECT_EQ(TekstIn(stwf::Categorie, invoer.Feit.Tekst)
                      .compare(QString::fromLatin1(g.getypt), Qt::CaseInsensitive),
                  0);
    }
}

// An address and an occupation use different fields of the fact: the street number sits in Tekst,
// the occupation in Beroep. Storing the occupation must leave street, place, country and postcode
// as they were, so that going back to an address loses nothing.
TEST_F(TDlgFeitTest, ChangingAnAddressIntoAnOccupationKeepsTheAddressNumbers)
{
    FEIT_INVOER invoer;
    // Zero means that an existing fact is edited, not that a new one is added.
    invoer.Toevoegen = 0;
    // A reference, because Bewaar writes into invoer and the checks below have to see the new
    // values. The copy named voor keeps the old ones.
    FEIT& f = invoer.Feit;
    f.Soort = FeitAdres;
    f.Tekst = Nr(stwf::Straat, "Dorpsstraat 1");
    f.Plaats = Nr(stwf::Plaats, "Delft");
    f.Land = Nr(stwf::Land, "Nederland");
    std::strcpy(f.Postcode, "2611 AB");
    f.Notitie = Nr(stwf::Notitie, "bij de kerk");
    f.BeginDatum = objDate::Parse(QStringLiteral("1-2-1900"));
    const FEIT voor = f;
    dialoog->Vul(invoer);
    EXPECT_EQ(dialoog->EdtStraat->text(), QStringLiteral("Dorpsstraat 1"));
    EXPECT_EQ(dialoog->EdtPostcode->text(), QStringLiteral("2611 AB"));
    EXPECT_EQ(dialoog->EdtOpmAdres->text(), QStringLiteral("bij de kerk"));
    // Position 1 is the occupation. The switch comes after Vul, so the dialog still knows the
    // address it was filled with.
    KiesSoort(1);
    dialoog->EdtReligie->setText(QStringLiteral("  Bakker "));
    dialoog->Bewaar(invoer);
    EXPECT_EQ(f.Soort, FeitBeroep);
    EXPECT_EQ(TekstIn(stwf::Beroep, f.Beroep), QStringLiteral("Bakker"));
    EXPECT_EQ(f.Tekst, voor.Tekst);
    EXPECT_EQ(f.Plaats, voor.Plaats);
    EXPECT_EQ(f.Land, voor.Land);
    // Compares the whole array, so the bytes after the closing zero have to stay the same as well.
    EXPECT_EQ(std::memcmp(f.Postcode, voor.Postcode, sizeof f.Postcode), 0);
    EXPECT_EQ(f.BeginDatum, voor.BeginDatum);
    // The note is not among the fields that are kept. Both kinds write Notitie, each from the note
    // field of its own page, so the empty one of the text page replaces the number of the address
    // note.
    EXPECT_EQ(f.Notitie, 0u) << "the text page's note was empty";
}

TEST_F(TDlgFeitTest, AnExistingFactHidesVolgendeAndClearsTheBoxes)
{
    // The same boxes are asked for in both rounds. A new fact takes them over, while an existing
    // one shows them cleared and disabled although OokOuders and OokKinderen are 1.
    for (const std::uint8_t nieuw : {std::uint8_t(1), std::uint8_t(0)}) {
        SCOPED_TRACE(int(nieuw));
        FEIT_INVOER invoer;
        invoer.Toevoegen = nieuw;
        invoer.OokOuders = 1;
        invoer.OokKinderen = 1;
        invoer.Feit.Soort = FeitBeroep;
        dialoog->Vul(invoer);
        // isVisible() is false for every child of a hidden dialog, so the button can be judged
        // only while the dialog is shown.
        dialoog->show();
        EXPECT_EQ(dialoog->ButVolgende->isVisible(), nieuw == 1);
        for (QCheckBox* vakje :
             {dialoog->ChkOuders, dialoog->ChkGezin, dialoog->ChkPartner, dialoog->ChkKinderen})
            EXPECT_EQ(vakje->isEnabled(), nieuw == 1);
        EXPECT_EQ(dialoog->ChkOuders->isChecked(), nieuw == 1);
        EXPECT_EQ(dialoog->ChkKinderen->isChecked(), nieuw == 1);
        EXPECT_FALSE(dialoog->ChkGezin->isChecked());
        dialoog->hide();
    }
}

// Result 0 means that the click on OK was refused: the dialog stays up and exactly one message
// appears. Result 1 means that it closed without a message. Of the postcodes, Łódź is refused
// because Ł and ź have no place in Windows-1252, while Ç and é have one.
TEST_F(TDlgFeitTest, WhatCannotBeStoredKeepsTheDialogOpenWithAMessage)
{
    const struct
    {
        const char* naam;
        int soort;
        std::function<void(TDlgFeit&)> vul;
        const char* melding;
        int resultaat;
    } gevallen[] = {
        {"unreadable begin date", 0, [](TDlgFeit& d) { d.EdtVan->setText(QStringLiteral("gisteren")); },
         "Deze datum is niet te lezen: gisteren", 0},
        {"unreadable end date", 1, [](TDlgFeit& d) { d.EdtTot->setText(QStringLiteral("xyz")); },
         "Deze datum is niet te lezen: xyz", 0},
        {"postcode outside Windows-1252", 0,
         [](TDlgFeit& d) { d.EdtPostcode->setText(QStringLiteral("Łódź 1")); },
         "De postcode bevat een teken dat niet kan worden opgeslagen: Łódź 1", 0},
        {"Overig without category", 10,
         [](TDlgFeit& d) {
             // Two spaces count as no category, so the check looks at the trimmed text.
             d.CmbCategorie->setEditText(QStringLiteral("  "));
             // The category alone does not enable OK. The date does, so that the click gets as far
             // as the check on the category.
             d.EdtVan->setText(QStringLiteral("1900"));
         },
         "Er is geen categorie opgegeven", 0},
        {"a readable date", 0, [](TDlgFeit& d) { d.EdtVan->setText(QStringLiteral("1900")); }, "", 1},
        {"postcode in Windows-1252", 0, [](TDlgFeit& d) { d.EdtPostcode->setText(QStringLiteral("Çé 12")); },
         "", 1},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        FEIT_INVOER invoer;
        dialoog->Vul(invoer);
        // Comes after Vul, which would otherwise put the kind back to that of the empty fact, and
        // before the field is filled on the page of that kind.
        KiesSoort(g.soort);
        g.vul(*dialoog);
        meldingen.clear();
        // The dialog is reused, and result() would still hold the 1 of an accepted case when the
        // next one is refused.
        dialoog->setResult(0);
        dialoog->show();
        MouseClick(dialoog->ButOK);
        EXPECT_EQ(dialoog->isVisible(), g.resultaat == 0);
        EXPECT_EQ(dialoog->result(), g.resultaat);
        // An empty text in the table means that no message at all may appear, not an empty one.
        EXPECT_EQ(meldingen, *g.melding ? QStringList{QString::fromUtf8(g.melding)} : QStringList());
        dialoog->hide();
    }
}

// The three ways out have their own codes: 1 for OK, 4 for storing and going on with a next fact,
// and 2 for OK in read-only mode, by which a caller can tell it from a real OK.
TEST_F(TDlgFeitTest, ResultsOfTheButtonsAndReadOnly)
{
    const struct
    {
        const char* naam;
        bool alleenLezen;
        bool volgende;
        int resultaat;
    } gevallen[] = {
        {"OK", false, false, 1}, {"Volgende toevoegen", false, true, 4}, {"OK read-only", true, false, 2}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Set before the dialog is filled and shown, so that both steps meet the mode. The base
        // fixture sets it back to false.
        nsStirwen::ReadOnlyMode = g.alleenLezen;
        FEIT_INVOER invoer;
        invoer.Feit.Soort = FeitBeroep;
        dialoog->Vul(invoer);
        dialoog->EdtReligie->setText(QStringLiteral("Smid"));
        dialoog->setResult(0);
        dialoog->show();
        EXPECT_EQ(dialoog->ButVolgende->isEnabled(), !g.alleenLezen);
        MouseClick(g.volgende ? dialoog->ButVolgende : dialoog->ButOK);
        EXPECT_EQ(dialoog->result(), g.resultaat);
        EXPECT_FALSE(dialoog->isVisible());
    }
}

// The first half stores an address, the second changes the same structure into a title. No Vul
// comes between them, so the second Bewaar works on what the first one left.
TEST_F(TDlgFeitTest, StoringAKindWritesItsFieldsAsTrimmedTextNumbers)
{
    FEIT_INVOER invoer;
    dialoog->Vul(invoer);
    dialoog->EdtVan->setText(QStringLiteral(" 3-4-1901 "));
    dialoog->EdtBron->setText(QStringLiteral("akte 12 "));
    dialoog->EdtStraat->setText(QStringLiteral(" Markt 5"));
    dialoog->EdtPostcode->setText(QStringLiteral(" 2611 Çé "));
    dialoog->EdtPlaats->setText(QStringLiteral("Delft"));
    dialoog->ChkPartner->setChecked(true);
    dialoog->Bewaar(invoer);
    const FEIT& f = invoer.Feit;
    EXPECT_EQ(f.Soort, FeitAdres);
    EXPECT_EQ(f.BeginDatum, objDate::Parse(QStringLiteral("3-4-1901")));
    // A date field left empty gives 0, just as an empty text field gives text number 0 for the
    // country below.
    EXPECT_EQ(f.EindDatum, 0u);
    EXPECT_EQ(TekstIn(stwf::Bron, f.Bron), QStringLiteral("akte 12 ")) << "the source is taken as typed";
    EXPECT_EQ(TekstIn(stwf::Straat, f.Tekst), QStringLiteral("Markt 5"));
    // The postcode is the one text kept in the fact itself, as Windows-1252 bytes: Ç becomes C7
    // and é becomes E9, one byte each, with the outer spaces gone.
    EXPECT_EQ(QByteArray(f.Postcode), QByteArray("2611 \xC7\xE9"));
    EXPECT_EQ(TekstIn(stwf::Plaats, f.Plaats), QStringLiteral("Delft"));
    EXPECT_EQ(f.Land, 0u);
    EXPECT_EQ(invoer.OokPartner, 1);
    EXPECT_EQ(invoer.OokOuders, 0);

    // Kinds 4 to 10 write the main text into their own store.
    KiesSoort(TDlgFeit::Positie(FeitTitel));
    dialoog->EdtReligie->setText(QStringLiteral("Jonkheer"));
    dialoog->EdtOpmReligie->setPlainText(QStringLiteral("een\ntwee"));
    dialoog->Bewaar(invoer);
    EXPECT_EQ(f.Soort, FeitTitel);
    // Unlike an occupation, a title goes into Tekst. That field held the number of the street
    // until now and is overwritten.
    EXPECT_EQ(TekstIn(stwf::Titel, f.Tekst), QStringLiteral("Jonkheer"));
    EXPECT_EQ(TekstIn(stwf::Notitie, f.Notitie), QStringLiteral("een\r\ntwee"));
}

} // namespace

namespace {

// Two letters are set as text and the third is typed as a key, since completion answers to typing.
// Street and source both start from Do but must end as Dorpsstraat and Doopboek, and Ba becomes
// Bakker or Baron by the selected kind. In a field without completion just the typed letter is
// added, so De becomes Del.
TEST_F(TDlgFeitTest, FieldsAreCompletedFromTheStoreOfTheirTag)
{
    boom->ZetTekstbestandenVlag(true);
    Nr(stwf::Plaats, "Delft");
    Nr(stwf::Straat, "Dorpsstraat");
    Nr(stwf::Beroep, "Bakker");
    Nr(stwf::Titel, "Baron");
    Nr(stwf::Bron, "Doopboek");
    const struct
    {
        const char* naam;
        int soort;
        std::function<QLineEdit*(TDlgFeit&)> veld;
        const char* getypt;
        const char* wordt;
    } gevallen[] = {
        {"place", 0, [](TDlgFeit& d) { return d.EdtPlaats; }, "De", "Delft"},
        {"street", 0, [](TDlgFeit& d) { return d.EdtStraat; }, "Do", "Dorpsstraat"},
        {"source", 0, [](TDlgFeit& d) { return d.EdtBron; }, "Do", "Doopboek"},
        {"occupation: the kind's store", 1, [](TDlgFeit& d) { return d.EdtReligie; }, "Ba", "Bakker"},
        {"title: the kind's store", 8, [](TDlgFeit& d) { return d.EdtReligie; }, "Ba", "Baron"},
        {"postcode has no store", 0, [](TDlgFeit& d) { return d.EdtPostcode; }, "De", "Del"},
        {"the category store keeps completion off", 10,
         [](TDlgFeit& d) { return d.CmbCategorie->lineEdit(); }, "Al", "Alp"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        FEIT_INVOER invoer;
        dialoog->Vul(invoer);
        KiesSoort(g.soort);
        dialoog->show();
        QLineEdit* veld = g.veld(*dialoog);
        veld->setText(QString::fromLatin1(g.getypt));
        // The letter to type is the third of the expected text: l for Delft, and also for the
        // postcode that must stop at Del.
        const QChar volgende = QString::fromLatin1(g.wordt).at(2);
        // Qt numbers its letter keys in a row from Key_A, so l gives L minus A, which is 11, and
        // so Key_L. This works for the letters A to Z only, which limits what a case can expect as
        // its third letter.
        PressKey(veld, Qt::Key_A + (volgende.toUpper().unicode() - 'A'), Qt::NoModifier, QString(volgende));
        EXPECT_EQ(veld->text(), QString::fromLatin1(g.wordt));
        dialoog->hide();
    }
}

} // namespace
