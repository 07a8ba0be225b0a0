// Name prefixes split off surnames, the conversion of every surname, and the
// text numbers the tree's records use.

#include "KleineBoom.h"

#include "support/TempDir.h"
#include "tree/BoomVoortgang.h"
#include "tree/StamboomOpslag.h"

namespace {

// Each row goes through the static VoorvoegselSplitsing, which works on the text alone, so no tree
// is opened. Together the rows fix where a prefix counts: at the front when a blank or an
// apostrophe follows it, at the end when a blank precedes it, or as the whole name. In the middle
// of a name, as in "Jansen de Vries", it stays part of the surname.
TEST(StamboomVoorvoegsels, SplitExamples)
{
    struct Geval
    {
        const char* naam;
        const char* voorvoegsel;
        // The surname that remains, without outer blanks: " Jansen " gives "Jansen". It is empty
        // when the name is nothing but a prefix, so a caller can get a prefix with no surname.
        const char* rest;
    } gevallen[] = {
        {"van der Berg", "van der", "Berg"},
        {"Van Der Berg", "Van Der", "Berg"},   // the case of the name is kept
        {"d'Ancona", "d'", "Ancona"},
        {"'t Hart", "'t", "Hart"},
        {"Berg van", "van", "Berg"},           // at the end, after a blank
        {"Vandenberg", "", "Vandenberg"},      // no blank, no apostrophe
        {"de", "de", ""},                      // only a prefix
        {"van den Bosch", "van den", "Bosch"},
        {"de la Rue", "de la", "Rue"},
        {"von", "von", ""},
        {" Jansen ", "", "Jansen"},
        {"Jansen de Vries", "", "Jansen de Vries"}, // inside the name
        {"Berg v", "v", "Berg"},
        {"Tussenvoegsel Berg", "Tussenvoegsel", "Berg"},
    };
    for (const Geval& g : gevallen) {
        const auto [voorvoegsel, rest] = Stamboom::VoorvoegselSplitsing(QString::fromUtf8(g.naam));
        EXPECT_EQ(voorvoegsel, QString::fromUtf8(g.voorvoegsel)) << g.naam;
        EXPECT_EQ(rest, QString::fromUtf8(g.rest)) << g.naam;
    }
}

using StamboomTussenvoegsels = KleineBoom;

// The splitting call returns text numbers instead of texts, so each result is looked up in the
// store it belongs to: the surname number in one, the prefix number in the other.
TEST_F(StamboomTussenvoegsels, SplitGivesTheNumbersOfBothStores)
{
    std::uint32_t achternaam = 99, voorvoegsel = 99;
    boom->SplitsTussenvoegsel(QStringLiteral("van der Berg"), achternaam, voorvoegsel);
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(achternaam), "Berg");
    EXPECT_EQ(boom->Tekstbestand(stwf::Tussenvoegsel)->Tekst(voorvoegsel), "van der");
    boom->SplitsTussenvoegsel(QStringLiteral("Jansen"), achternaam, voorvoegsel);
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(achternaam), "Jansen");
    // The variable still held the number of "van der" from the first call. A 0 here shows that a
    // name without a prefix overwrites the old number rather than leaving it standing.
    EXPECT_EQ(voorvoegsel, 0u);
}

// Persons 2 and 5 share the surname text "de Vries", but person 2 already has the prefix "ten".
// The expected result keeps "de Vries" whole for person 2 and splits it for person 5, so the split
// has to be made per person; changing the shared text itself would alter both.
TEST_F(StamboomTussenvoegsels, ConversionSplitsOnlyPersonsWithoutPrefix)
{
    const std::uint32_t vanDerBerg = Tekst(stwf::Achternaam, QStringLiteral("van der Berg"));
    const std::uint32_t deVries = Tekst(stwf::Achternaam, QStringLiteral("de Vries"));
    const std::uint32_t jansen = Tekst(stwf::Achternaam, QStringLiteral("Jansen"));
    const std::uint32_t ten = Tekst(stwf::Tussenvoegsel, QStringLiteral("ten"));
    Persoon(1, GeslachtMan, [&](PERSOON& p) { p.Achternaam = static_cast<std::int32_t>(vanDerBerg); });
    Persoon(2, GeslachtMan, [&](PERSOON& p) {
        p.Achternaam = static_cast<std::int32_t>(deVries);
        p.Tussenvoegsel = ten;
    });
    Persoon(3, GeslachtVrouw, [&](PERSOON& p) { p.Achternaam = static_cast<std::int32_t>(jansen); });
    Persoon(4, GeslachtVrouw, [&](PERSOON& p) {
        p.Achternaam = static_cast<std::int32_t>(vanDerBerg);
        p.Voornamen = 0;
    });
    Persoon(5, GeslachtVrouw, [&](PERSOON& p) { p.Achternaam = static_cast<std::int32_t>(deVries); });
    Laad();
    // The bar: a step per listed person, then one per person read back.
    struct Teller : BoomVoortgang
    {
        // A maximum of -1 cannot be mistaken for a value set by the conversion.
        int maximum = -1, stappen = 0;
        void ZetMaximum(int m) override { maximum = m; }
        void Stap() override { ++stappen; }
    } teller;
    ASSERT_TRUE(boom->TussenvoegselsConverteren(&teller));
    // For five persons the maximum is 11 while 10 steps are made, so the steps alone leave the bar
    // one short of its end.
    EXPECT_EQ(teller.maximum, 2 * 5 + 1);
    EXPECT_EQ(teller.stappen, 2 * 5);

    TxtFile<char16_t>& an = *boom->Tekstbestand(stwf::Achternaam);
    TxtFile<char16_t>& vv = *boom->Tekstbestand(stwf::Tussenvoegsel);
    // Keyed by person number, so the comparison does not depend on the order in which records are
    // read back. Slots not in use are passed to the callback too and have to be skipped there.
    std::map<std::uint32_t, std::pair<QString, QString>> namen;
    ASSERT_EQ(boom->Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
        if (inUse) namen[p.Nummer] = {vv.Tekst(p.Tussenvoegsel), an.Tekst(static_cast<std::uint32_t>(p.Achternaam))};
    }),
              objDataFile::LeesOk);
    const std::map<std::uint32_t, std::pair<QString, QString>> verwacht = {
        {1, {"van der", "Berg"}}, {2, {"ten", "de Vries"}}, {3, {"", "Jansen"}},
        {4, {"van der", "Berg"}}, {5, {"de", "Vries"}},
    };
    EXPECT_EQ(namen, verwacht);
    // Persons 1 and 4 must share one prefix number. Equality alone would also hold if both were
    // still 0, hence the next check.
    EXPECT_EQ(Rec(4).Persoon.Tussenvoegsel, Rec(1).Persoon.Tussenvoegsel) << "the list is loaded again";
    EXPECT_NE(Rec(4).Persoon.Tussenvoegsel, 0u);
    EXPECT_EQ(boom->Personenlijst().SortedCount(), 5u);
}

// Used texts must come from the stored records and not from the visible list: a text seen as
// unused because its person is filtered out could otherwise be dropped while a record still refers
// to it.
TEST_F(StamboomTussenvoegsels, UsedTextsCountPersonsTheListDoesNotShow)
{
    const std::uint32_t berg = Tekst(stwf::Achternaam, QStringLiteral("Berg"));
    const std::uint32_t dal = Tekst(stwf::Achternaam, QStringLiteral("Dal"));
    const std::uint32_t ongebruikt = Tekst(stwf::Achternaam, QStringLiteral("Niemand"));
    const std::uint32_t leiden = Tekst(stwf::Plaats, QStringLiteral("Leiden"));
    const std::uint32_t delft = Tekst(stwf::Plaats, QStringLiteral("Delft"));
    const std::uint32_t gouda = Tekst(stwf::Plaats, QStringLiteral("Gouda"));
    Persoon(1, GeslachtMan, [&](PERSOON& p) {
        p.Achternaam = static_cast<std::int32_t>(berg);
        p.DoopPlaats = leiden;
    });
    Persoon(2, GeslachtVrouw, [&](PERSOON& p) {
        p.Achternaam = static_cast<std::int32_t>(dal);
        p.BegraafPlaats = delft;
    });
    Laad();
    HUWELIJK h(700);
    h.Persoon1 = 1;
    h.Persoon2 = 2;
    // No person refers to Gouda, so it can turn up among the used places through this marriage
    // alone.
    h.KerkPlaats = gouda;
    ASSERT_TRUE(boom->HuwelijkSchrijven(h));

    // Person 2 is hidden from the list, as a narrowed view does.
    boom->Personenlijst().RemoveSorted(Rec(2));
    // Without this guard the test would also pass when person 2 was still listed, and would prove
    // nothing about hidden persons.
    ASSERT_FALSE(boom->Personenlijst().Bevat(2));

    using Set = std::set<std::uint32_t>;
    // Going through a set ignores order and duplicates; the test after this one checks those.
    const auto gebruikt = [&](std::int32_t soort) {
        const std::vector<std::uint32_t> v = boom->GebruikteTeksten(soort);
        return Set(v.begin(), v.end());
    };
    // "Dal" is used by the hidden person 2 alone, and "Niemand" is in the store without any record
    // using it.
    EXPECT_EQ(gebruikt(1), (Set{berg, dal}));
    EXPECT_FALSE(gebruikt(1).contains(ongebruikt));
    EXPECT_EQ(gebruikt(5), (Set{leiden, delft, gouda}));
    EXPECT_TRUE(gebruikt(25).empty());
    EXPECT_TRUE(gebruikt(22).empty()) << "the new tree's notes tree is empty";
    EXPECT_TRUE(gebruikt(2).empty());
}

// The used set is each number once, rising, 0 left out: numbers close
// together, numbers far beyond their count, and a spread between.
TEST_F(StamboomTussenvoegsels, UsedTextsComeOnceInRisingOrder)
{
    struct Geval
    {
        std::vector<std::uint32_t> achternamen;
        std::vector<std::uint32_t> gebruikt;
    };
    // The numbers need not exist in the store. In the second row 0xFFFFFFFF is stored in the
    // signed surname field as -1 and must come back unsigned, as the last number and not the
    // first. In the third, 2 lies far below 4194308 and 4194309.
    const Geval gevallen[] = {
        {{5, 3, 5, 1, 0}, {1, 3, 5}},
        {{7, 0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFFFu}, {7, 0xFFFFFFF0u, 0xFFFFFFFFu}},
        {{(1u << 22) + 5, 2, (1u << 22) + 5, (1u << 22) + 4}, {2, (1u << 22) + 4, (1u << 22) + 5}},
        {{0, 0}, {}},
    };
    std::uint32_t nummer = 1;
    for (const Geval& g : gevallen) {
        // Marks where this case's persons begin, so the loop at the end deletes from here on. If
        // they stayed, the 1, 3 and 5 of the first case would show up in the second.
        const std::uint32_t eersteSlot = boom->Personen.Count();
        for (const std::uint32_t naam : g.achternamen)
            Persoon(nummer++, GeslachtMan, [naam](PERSOON& p) { p.Achternaam = static_cast<std::int32_t>(naam); });
        // Starts as false, so the later check proves that the call set it.
        bool volledig = false;
        EXPECT_EQ(boom->GebruikteTeksten(1, &volledig), g.gebruikt);
        EXPECT_TRUE(volledig);
        // The case's persons go before the next one.
        for (std::uint32_t slot = eersteSlot; slot < boom->Personen.Count(); ++slot)
            ASSERT_TRUE(boom->Personen.Delete(slot, true));
    }
}

// A group name counts when the group has an index entry and that entry's record is in use. "Weg"
// loses both, "Leeg" loses just its record, and "Nooit gebruikt" never had a group.
TEST_F(StamboomTussenvoegsels, UsedTextsOfGroupNamesAndOfMaterialLinkDescriptions)
{
    const auto groepNaam = [&](const char* naam) { return Tekst(stwf::GroepTekst, QString::fromUtf8(naam)); };
    const std::uint32_t familie = groepNaam("Familie"), buren = groepNaam("Buren"), weg = groepNaam("Weg"),
                        leeg = groepNaam("Leeg");
    (void)groepNaam("Nooit gebruikt");
    Persoon(1, GeslachtMan, [](PERSOON&) {});
    Persoon(2, GeslachtVrouw, [](PERSOON&) {});
    Laad();
    std::vector<std::uint32_t> groepen;
    for (const std::uint32_t naam : {familie, buren, weg, leeg}) {
        GROEP g;
        g.SetNaam(naam);
        ASSERT_TRUE(boom->GroepToevoegen(g));
        groepen.push_back(g.Nummer());
    }
    ASSERT_TRUE(boom->GroepVerwijderen(groepen[2])); // "Weg" is gone with its entry
    // An entry whose slot is no longer in use names nothing.
    std::optional<std::uint32_t> leegSlot;
    // Delete takes a slot, not a group number, so the slot is looked up through the index entry.
    for (std::uint32_t i = 0; i < boom->GroepIdx.Count(); ++i)
        if (boom->GroepIdx[i].Groep == groepen[3]) leegSlot = boom->GroepIdx[i].Record;
    ASSERT_TRUE(leegSlot.has_value());
    // Deleting the record directly, instead of through GroepVerwijderen, leaves the index entry
    // pointing at a slot that is no longer in use.
    ASSERT_TRUE(boom->Groepen.Delete(*leegSlot, true));
    EXPECT_EQ(boom->GebruikteTeksten(23), (std::vector<std::uint32_t>{familie, buren}));

    // Materials: path and title of each item, and the description each link
    // shows for its item.
    const auto tekst = [&](const char* t) { return Tekst(stwf::MateriaalTekst, QString::fromUtf8(t)); };
    const std::uint32_t pad = tekst("foto.jpg"), titel = tekst("Trouwfoto"), bijJan = tekst("Jan op de trouwfoto"),
                        bijMarie = tekst("Marie op de trouwfoto"), pad2 = tekst("akte.pdf");
    (void)tekst("los");
    ARCHIVE foto(10);
    foto.Pad = pad;
    foto.Titel = titel;
    ARCHIVE akte(11);
    akte.Pad = pad2;
    const auto link = [](std::uint32_t omschrijving) {
        ARCHIVE_KOPPELING k;
        k.Omschrijving = omschrijving;
        return k;
    };
    // The same photo is linked to both persons with a different description each time, and both
    // descriptions must count. The link to the deed has description 0, which adds nothing to the
    // used numbers.
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, foto, link(bijJan)));
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, foto, link(bijMarie)));
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, akte, link(0)));
    const std::vector<std::uint32_t> materiaal = boom->GebruikteTeksten(14);
    EXPECT_EQ(std::set<std::uint32_t>(materiaal.begin(), materiaal.end()),
              (std::set<std::uint32_t>{pad, titel, bijJan, bijMarie, pad2}));
}

// MaakHoofdletterongevoelig returns true when it found texts that differ only in case; it then
// names them in uit and leaves the store as it was. False means that there was no clash and the
// store is case-insensitive afterwards.
TEST_F(StamboomTussenvoegsels, TextsEqualButForCaseAreFoundBeforeTheSwitch)
{
    TxtFile<char16_t>& store = *boom->Tekstbestand(stwf::Tussenvoegsel);
    ASSERT_TRUE(store.IsCaseSensitive());
    // "ten" is added between "Van" and "van", so the clashing texts are not neighbours in the
    // file.
    const std::uint32_t groot = Tekst(stwf::Tussenvoegsel, QStringLiteral("Van"));
    Tekst(stwf::Tussenvoegsel, QStringLiteral("ten"));
    Tekst(stwf::Tussenvoegsel, QStringLiteral("van"));
    // QByteArray copies the bytes here, so a later change to the store's buffer cannot alter what
    // the file is compared with.
    const QByteArray voor(store.Buffer(), store.BufferSize());
    QString uit;
    ASSERT_TRUE(boom->MaakHoofdletterongevoelig(store, uit));
    EXPECT_EQ(uit, "Van en van") << "equal texts keep their file order";
    EXPECT_TRUE(store.IsCaseSensitive()) << "never switched";
    EXPECT_EQ(ReadFileBytes(store.GetFileName()), voor) << "the file is not written";

    // Once one of them is renamed the switch goes through.
    const std::uint32_t vander = Tekst(stwf::Tussenvoegsel, QStringLiteral("Vander"));
    // Replaces the number of "Van" by that of "Vander". "van" then has no counterpart that differs
    // only in case, and the same call as before can switch the store.
    ASSERT_TRUE(boom->BestandenAanpassen(2, groot, vander).volledig);
    // uit still holds "Van en van"; without clearing it, the check that it is empty would say
    // nothing about the second call.
    uit.clear();
    EXPECT_FALSE(boom->MaakHoofdletterongevoelig(store, uit));
    EXPECT_TRUE(uit.isEmpty());
    EXPECT_FALSE(store.IsCaseSensitive());

    TxtFile<char16_t>& plaatsen = *boom->Tekstbestand(stwf::Plaats);
    Tekst(stwf::Plaats, QStringLiteral("Leiden"));
    Tekst(stwf::Plaats, QStringLiteral("Delft"));
    uit.clear();
    EXPECT_FALSE(boom->MaakHoofdletterongevoelig(plaatsen, uit));
    EXPECT_TRUE(uit.isEmpty());
    EXPECT_FALSE(plaatsen.IsCaseSensitive()) << "stays case-insensitive";
}

} // namespace
