/*
 * Pins the exact wording that condition records get as text. Single field rules go through
 * ConditieRegelTekst, kinship choices through ConditieSelectieTekst, and ConditieTekst picks
 * between the two by the kind held in the record. Two of the tests are tables of rows that pair an
 * input with its full expected string, so a changed blank or comma fails. The translation test
 * loads a word table into the shared Translate instance and clears it at its end, since the other
 * tests expect the Dutch words.
 */
#include "groups/ConditieTekst.h"

#include "base/Translate.h"
#include "dates/objDate.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

namespace k = VerwantenKeuzeDelen;

// Builds a rule with a text value; both option flags are off unless a case asks for them. Rules
// with a number value come from ConditieRegel::MetGetal, and their text shows the number without
// quotes.
ConditieRegel Tekstregel(std::int32_t rubriek, std::int32_t veld, std::int16_t op, const QString& tekst,
                         bool hlg = false, bool hw = false)
{
    return ConditieRegel(rubriek, veld, op, tekst, hlg, hw);
}

// A quoted value is followed by a blank and then the option words, so without options the text
// ends in that blank, while a plain number ends at its last digit. An unknown category or field
// prints as 0, and an unknown operator prints nothing: operator 12345 with value 7 gives "geslacht
// 7".
TEST(ConditieTekstTest, FieldRuleTexts)
{
    // For yes/no fields operator -2000 lets the number decide (0 gives nee), while -1998 and -1999
    // fix the answer themselves: -1998 with 0 reads ja and -1999 with 1 reads nee. The empty
    // operators drop both the value and the option words, even with both flags on.
    const struct
    {
        ConditieRegel regel;
        const char* tekst;
    } gevallen[] = {
        // Shared field codes are captioned by the rule's own category.
        {Tekstregel(81, 69, -1991, "x"), "Persoon: notitie bevat \"x\" "},
        {ConditieRegel::MetGetal(73, 73, -2000, 1, false, true), "Overlijden: overleden ja"},
        {Tekstregel(176, 144, -1997, "y"), "Overige feiten: omschrijving = \"y\" "},
        {Tekstregel(168, 144, -1997, "y"), "Adres: notitie = \"y\" "},
        // Yes/no rules by number and by operator.
        {ConditieRegel::MetGetal(81, 61, -2000, 0, false, true), "Persoon: kinderloos nee"},
        {ConditieRegel::MetGetal(81, 61, -1998, 0, false, false), "Persoon: kinderloos ja "},
        {ConditieRegel::MetGetal(81, 61, -1999, 1, false, false), "Persoon: kinderloos nee "},
        // Empty and not empty end after their words.
        {Tekstregel(81, 3, ConditieIsLeeg, "Jansen", true, true), "Persoon: achternaam leeg "},
        {Tekstregel(81, 3, ConditieIsNietLeeg, "Jansen"), "Persoon: achternaam niet leeg "},
        // Symbols and words of every operator.
        {Tekstregel(81, 3, -1996, "a"), "Persoon: achternaam <> \"a\" "},
        {Tekstregel(81, 3, -1995, "a"), "Persoon: achternaam > \"a\" "},
        {Tekstregel(81, 3, -1994, "a"), "Persoon: achternaam >= \"a\" "},
        {Tekstregel(81, 3, -1993, "a"), "Persoon: achternaam < \"a\" "},
        {Tekstregel(81, 3, -1992, "a"), "Persoon: achternaam <= \"a\" "},
        {Tekstregel(81, 3, -1982, "a"), "Persoon: achternaam bevat \"a\" "},
        {Tekstregel(81, 3, -1990, "a"), "Persoon: achternaam bevat geen \"a\" "},
        {Tekstregel(81, 3, -1981, "a"), "Persoon: achternaam bevat geen \"a\" "},
        {Tekstregel(81, 3, -1986, "a"), "Persoon: achternaam begint met \"a\" "},
        {Tekstregel(81, 3, -1985, "a"), "Persoon: achternaam begint niet met \"a\" "},
        {Tekstregel(81, 3, -1984, "a"), "Persoon: achternaam eindigt op \"a\" "},
        {Tekstregel(81, 3, -1983, "a"), "Persoon: achternaam eindigt niet op \"a\" "},
        {Tekstregel(81, 3, -1980, "a"), "Persoon: achternaam bevat alle \"a\" "},
        {Tekstregel(81, 3, -1979, "a"), "Persoon: achternaam bevat reeks \"a\" "},
        {Tekstregel(81, 3, -2000, "a"), "Persoon: achternaam \"a\" "},
        // The option words.
        {Tekstregel(81, 3, -1991, "de", true, true), "Persoon: achternaam bevat \"de\" [hlg, hw]"},
        {Tekstregel(81, 3, -1991, "de", true, false), "Persoon: achternaam bevat \"de\" [hlg]"},
        {Tekstregel(81, 3, -1991, "de", false, true), "Persoon: achternaam bevat \"de\" [hw]"},
        // Coded values and numbers.
        {ConditieRegel::MetGetal(81, 46, -2000, 1, false, true), "Persoon: geslacht man"},
        {ConditieRegel::MetGetal(86, 95, -2000, 3, false, true), "Relatie: soort relatie overig"},
        {ConditieRegel::MetGetal(127, 50, -1995, 3, false, true), "Koppelingen: aantal kinderen > 3"},
        // Codes the table does not know.
        {Tekstregel(999, 3, -1997, "a"), "0: achternaam = \"a\" "},
        {Tekstregel(81, 99999, -1997, "a"), "Persoon: 0 = \"a\" "},
        {ConditieRegel::MetGetal(81, 46, 12345, 7, false, false), "Persoon: geslacht 7"},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(ConditieRegelTekst(g.regel), QString::fromUtf8(g.tekst));
}

TEST(ConditieTekstTest, DateValuesShowAsDates)
{
    const std::uint32_t datum = objDate(1, 2, 1900).Value();
    // The expected date comes from objDate::Text on the same number, so the test does not depend
    // on how that class lays out a date.
    EXPECT_EQ(ConditieRegelTekst(ConditieRegel::MetGetal(-982, 35, -1995, std::int32_t(datum), false, true)),
              "Geboorte: datum geboorte > " + objDate(datum).Text());
    EXPECT_EQ(ConditieRegelTekst(ConditieRegel::MetGetal(73, 114, -1997, std::int32_t(datum), false, true)),
              "Overlijden: datum aangifte = " + objDate(datum).Text());
}

TEST(ConditieTekstTest, EmptyTextAndCutToSixtyFourCharacters)
{
    // The value is dropped when the rule is built, not just left out of its text, so Waarde() is
    // already empty.
    const ConditieRegel leeg = Tekstregel(81, 3, ConditieIsLeeg, "niet bewaard");
    EXPECT_TRUE(leeg.Waarde().isEmpty());
    // Six characters over the limit: 70 go in and the first 64 remain, both in the stored value
    // and between the quotes.
    const QString lang(70, u'x');
    const ConditieRegel regel = Tekstregel(81, 3, -1997, lang);
    EXPECT_EQ(regel.Waarde(), lang.left(64));
    EXPECT_EQ(ConditieRegelTekst(regel), "Persoon: achternaam = \"" + lang.left(64) + "\" ");
}

TEST(ConditieTekstTest, KinshipChoiceTexts)
{
    // The degree defaults to 3 in these choices, yet it is shown only in the text for Verwanten,
    // so the other rows also check that it stays out.
    const auto keuze = [](std::uint32_t bits, std::uint32_t graad = 3) {
        VerwantenKeuze v;
        v.keuzes = bits;
        v.graad = graad;
        return v;
    };
    // One main group opens the text; with VoorEnNageslacht and Verwanten both set, just the first
    // is named and no degree follows. Relatives are joined by commas, and "en" joins the
    // koppelingen phrase to those before it, so partners and kinderen alone read "partners,
    // kinderen". A plus bit puts its words in brackets behind its own relative.
    const struct
    {
        VerwantenKeuze keuze;
        const char* tekst;
    } gevallen[] = {
        {keuze(k::Nageslacht), "nageslacht"},
        {keuze(k::Nageslacht | k::Partners | k::Kinderen), "nageslacht inclusief partners, kinderen"},
        {keuze(k::Persoon | k::BroersZusters | k::BroersZustersPlusPartners |
               k::BroersZustersOudersVanPartners),
         "persoon inclusief broers en zusters (plus partners en ouders van partners)"},
        {keuze(k::Persoon | k::BroersZusters | k::BroersZustersOudersVanPartners),
         "persoon inclusief broers en zusters (plus ouders van partners)"},
        {keuze(k::Voorgeslacht | k::Kinderen | k::KinderenPlusPartners),
         "voorgeslacht inclusief kinderen (plus partners)"},
        {keuze(k::Voorgeslacht | k::Partners | k::PartnersPlusOuders),
         "voorgeslacht inclusief partners (plus ouders)"},
        {keuze(k::Verwanten, 4), "verwanten graad 4"},
        {keuze(k::Stamreeks | k::Ouders | k::Getuigen | k::KoppelingenGekoppelden),
         "stamreeks inclusief ouders, getuigen en koppelingen van gekoppelde personen"},
        {keuze(k::Genealogie | k::KoppelingenGekoppelden),
         "genealogie inclusief koppelingen van gekoppelde personen"},
        {keuze(k::MatrilineaireReeks), "matrilineaire reeks"},
        {keuze(k::NageslachtVrouwelijk), "nageslacht vrouwelijke lijn"},
        {keuze(k::VoorEnNageslacht | k::Verwanten), "voor- en nageslacht"},
        // The plus bits count only with their relative.
        {keuze(k::Nageslacht | k::KinderenPlusPartners), "nageslacht"},
        {keuze(0), ""},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(ConditieSelectieTekst(g.keuze), QString::fromUtf8(g.tekst));
}

TEST(ConditieTekstTest, ConditionTextByKind)
{
    Conditie<char16_t> c(4, 0);
    EXPECT_EQ(ConditieTekst(c), "Onbekend");
    c.soort = 7;
    EXPECT_EQ(ConditieTekst(c), "Onbekend");
    // Nothing assigns soort after this point: SetRegel and SetVerwantenKeuze set the kind along
    // with the content, so the text changes from the fallback word to the rule and then to the
    // choice.
    c.SetRegel(ConditieRegel::MetGetal(81, 46, -2000, 0, false, true));
    EXPECT_EQ(ConditieTekst(c), "Persoon: geslacht vrouw");
    VerwantenKeuze v;
    v.keuzes = k::Nageslacht;
    c.SetVerwantenKeuze(v);
    EXPECT_EQ(ConditieTekst(c), "nageslacht");
}

// Every word is translated on its own; the symbols, the quoted value and
// "Onbekend" are not.
TEST(ConditieTekstTest, WordsPassThroughTheTranslation)
{
    TempDir dir;
    const QString pad = dir.FilePath("english.qtr");
    {
        // The inner block ends the life of the QFile, which closes it and writes out its buffer
        // before LoadTable opens the same path.
        QFile bestand(pad);
        ASSERT_TRUE(bestand.open(QIODevice::WriteOnly));
        // The pairs are keyed with a capital, as in "Achternaam" to "Surname", yet the texts below
        // show "surname": the small letter is made after the lookup.
        for (const char* paar :
             {"\"Persoon\" \"Person\"", "\"Achternaam\" \"Surname\"", "\"bevat\" \"contains\"",
              "\"hlg\" \"cs\"", "\"hw\" \"ww\"", "\"Geslacht\" \"Sex\"", "\"man\" \"male\"",
              "\"nageslacht\" \"descendants\"", "\"inclusief\" \"including\"", "\"partners\" \"partners\"",
              "\"en\" \"and\"", "\"getuigen\" \"witnesses\"",
              "\"koppelingen van gekoppelde personen\" \"links\"", "\"verwanten\" \"relatives\"",
              "\"Onbekend\" \"Unknown\""})
            bestand.write(QByteArray(paar) + "\r\n");
    }
    ASSERT_TRUE(Translate::Instance().LoadTable(pad, QString()));
    // The value "bevat" is also a word of the table, so this shows the quoted text skipping the
    // lookup while the operator becomes "contains".
    EXPECT_EQ(ConditieRegelTekst(Tekstregel(81, 3, -1991, "bevat", true, true)),
              "Person: surname contains \"bevat\" [cs, ww]");
    EXPECT_EQ(ConditieRegelTekst(Tekstregel(81, 3, -1994, "a")), "Person: surname >= \"a\" ");
    EXPECT_EQ(ConditieRegelTekst(ConditieRegel::MetGetal(81, 46, -2000, 1, false, true)), "Person: sex male");
    VerwantenKeuze v;
    v.keuzes = k::Nageslacht | k::Partners | k::Getuigen | k::KoppelingenGekoppelden;
    EXPECT_EQ(ConditieSelectieTekst(v), "descendants including partners, witnesses and links");
    v.keuzes = k::Verwanten;
    v.graad = 2;
    // The table has no pair for "graad", so that word stays Dutch beside the translated one.
    EXPECT_EQ(ConditieSelectieTekst(v), "relatives graad 2");
    // The table does hold a pair for this word, so the unchanged result shows that it is not
    // looked up.
    EXPECT_EQ(ConditieTekst(Conditie<char16_t>()), "Onbekend");
    // The table is shared by the whole process, so it must go before another test runs. The checks
    // since the load are EXPECTs, because a failed ASSERT would return early and leave the English
    // words behind.
    Translate::Instance().Clear();
}

// Damaged or foreign condition records: every byte pattern gives a text.
TEST(ConditieTekstTest, RandomRecordsNeverThrow)
{
    // A fixed seed repeats the same records on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 random(78);
    // The type is int because the standard does not allow a character type here; the result is
    // narrowed below.
    std::uniform_int_distribution<int> byte(0, 255);
    const std::int32_t codes[] = {-980, 81, 73, 3, 46, 35, 95, 6, -969, 144, 0, -1, 999999};
    for (int i = 0; i < 20000; ++i) {
        Conditie<char16_t> c;
        // Writing through unsigned char reaches every byte of the record, padding included, and
        // bypasses its setters.
        auto* bytes = reinterpret_cast<unsigned char*>(&c);
        for (std::size_t b = 0; b < sizeof c; ++b)
            bytes[b] = static_cast<unsigned char>(byte(random));
        // Odd rounds keep the raw bytes as drawn; even rounds overwrite four fields and leave the
        // rest random.
        if (i % 2 == 0) {
            // Mostly known codes, so that the table paths are taken too.
            c.soort = static_cast<std::uint8_t>(random() % 3);
            c.regel.rubriek = codes[random() % std::size(codes)];
            c.regel.token = codes[random() % std::size(codes)];
            // Gives -2000 to -1977, a range that holds the negative operators written as numbers
            // in FieldRuleTexts. The generator's result is unsigned, so the cast to int keeps the
            // sum signed.
            c.regel.conditie = static_cast<std::int16_t>(-2000 + int(random() % 24));
        }
        // Only a throw fails here; the text itself is dropped.
        EXPECT_NO_THROW(ConditieTekst(c));
    }
}

} // namespace
