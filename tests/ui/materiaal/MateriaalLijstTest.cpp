// The material list page: the selected rows only, the visible columns in their
// display order, every value escaped and numbers in the Dutch form.

#include "ui/materiaal/MateriaalLijst.h"

#include "ui/materiaal/MateriaalVensterBoom.h"

#include "ui/rapporten/RapportIntern.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Renders the list for a tree of three records and compares the HTML it writes. SetUp stores the
// records and sorts them, so the rows a test passes to Lijst are 1-based places in the sorted
// order, not material numbers. Lijst offers those rows to MateriaalLijst::Schrijf as a selection
// test and returns what was added to the page. The column layout is read from the global
// ProgramSettings, which the base fixture resets before each test and puts back afterwards, so a
// test may change it.
class MateriaalLijstTest : public MateriaalVensterBoom
{
protected:
    void SetUp() override
    {
        MateriaalVensterBoom::SetUp();
        // QLocale() takes the default of this moment, so it is saved before the Dutch one replaces
        // it. The default is shared by the whole process, hence the restore in TearDown.
        locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        Bestand(QStringLiteral("b.pdf"));
        Materiaal(1234, "b.pdf", 1, true, "<b>vet</b> & meer", {{1, true}, {2, true}});
        Materiaal(7, "sub\\a.jpg", 0, false, "", {{1, false}});
        Materiaal(9, "c.txt", 1, false, "Brief", {{3, false}});
        MateriaalOpnieuwOrdenen(*boom);
    }
    void TearDown() override
    {
        QLocale::setDefault(locale);
        MateriaalVensterBoom::TearDown();
    }
    // The page's body: what follows the title's heading paragraph.
    QString Lijst(std::initializer_list<int> rijen, int* stappen = nullptr)
    {
        RapportIntern pagina(QStringLiteral("Materiaallijst"));
        // The heading is measured before anything is written; mid() below then cuts exactly that
        // length off the front.
        const QString kop = pagina.Pagina();
        int geteld = 0;
        EXPECT_TRUE(MateriaalLijst::Schrijf(
            pagina, *boom, [rijen](int row) { return std::find(rijen.begin(), rijen.end(), row) != rijen.end(); },
            [&geteld](int, int) {
                ++geteld;
                return true;
            }));
        if (stappen) *stappen = geteld;
        return pagina.Pagina().mid(kop.size());
    }

    QLocale locale;
};

TEST_F(MateriaalLijstTest, TheDefaultColumnsLeaveTheNumberOutAndEscapeTheDescription)
{
    // Sorted by name: a.jpg (7), b.pdf (1234), c.txt (9).
    int stappen = 0;
    // Row 1 (material 7) is left out. Neither selected name has a folder part, so the path cells
    // stay empty.
    const QString html = Lijst({2, 3}, &stappen);
    const QString verwacht =
        QStringLiteral("<p><b>Materiaallijst Klein</b></p>\n<table><tr>"
                       "<td><i>Naam</i></td><td><i>Omschrijving</i></td><td><i>Pad</i></td><td><i>Type</i></td>"
                       "<td><i>Publiek</i></td><td><i>Bestaand</i></td><td><i>Koppelingen</i></td></tr>\n"
                       "<tr><td>b.pdf</td><td>&lt;b&gt;vet&lt;/b&gt; &amp; meer</td><td></td><td>.pdf</td>"
                       "<td>\u2713</td><td>\u2713</td><td>2</td></tr>\n"
                       "<tr><td>c.txt</td><td>Brief</td><td></td><td>.txt</td><td>-</td><td>-</td><td>1</td></tr>\n"
                       "</table>\n");
    EXPECT_EQ(html, verwacht);
    // Every material counts on the bar, selected or not.
    EXPECT_EQ(stappen, 3);
}

TEST_F(MateriaalLijstTest, HiddenColumnsGoAndTheOrderIsTheDisplayOrder)
{
    auto& t = ProgramSettings.MaterialList.Columns;
    // Display order: number, path, name; the rest hidden.
    const std::int32_t orde[] = {0, 2, 3, 1, 4, 5, 6, 7};
    // ColumnOrder goes by display position, ColumnVWidth by column number. Position 1 holds column
    // 2, for example, so its width is the 80 in ColumnVWidth[2]. Width 0 hides a column.
    for (int i = 0; i < 8; ++i) {
        t.ColumnOrder[i] = orde[i];
        t.ColumnVWidth[i] = 0;
    }
    t.ColumnVWidth[0] = 60;
    t.ColumnVWidth[2] = 80;
    t.ColumnVWidth[3] = 90;
    const QString html = Lijst({1, 2});
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td><i>Materiaal#</i></td><td><i>Pad</i></td><td><i>Naam</i></td></tr>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>7</td><td>sub\\</td><td>a.jpg</td></tr>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>1.234</td><td></td><td>b.pdf</td></tr>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("c.txt")));
}

TEST_F(MateriaalLijstTest, WithoutASelectionOnlyTheHeadingAndTheHeaderRow)
{
    const QString html = Lijst({});
    // An empty selection still gives a closed table, not an empty page.
    EXPECT_TRUE(html.endsWith(QStringLiteral("<td><i>Koppelingen</i></td></tr>\n</table>\n"))) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 1);
}

} // namespace
