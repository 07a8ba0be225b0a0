// The text-maintenance window as the main window opens it: the "Onderhoud"
// items reuse the one registered window, "Huidige veld..." opens one more on
// the field's text, and a found use shows its person on the page of its field.

#include "PersoonPaginasFixture.h"

#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/TekstOnderhoudInstallatie.h"
#include "mainwindow/Zijvensters.h"
#include "store/TxtFile.h"
#include "ui/checks/TFrmString.h"
#include "ui/grid/TAdvStringGrid.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Adds the text-maintenance services to the main window of the person-page tests, so that the menu
// items open real windows on a real tree.
class TekstOnderhoudVenster : public PersoonPaginasTest
{
protected:
    void SetUp() override
    {
        PersoonPaginasTest::SetUp();
        // Comes after the base SetUp, which must have made the services object that is extended
        // here.
        InstalleerTekstOnderhoud(*m_hoofdvensterDiensten);
    }
    void TearDown() override
    {
        // These services belong to the class and not to one window, so they are emptied before the
        // base fixture takes down what they work on.
        TFrmString::ZetDiensten({});
        PersoonPaginasTest::TearDown();
    }
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    QAction* Item(const char* naam)
    {
        auto* item = qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
        EXPECT_NE(item, nullptr) << naam;
        return item;
    }
    // Starts at 1 because row 0 is the heading; -1 when the text is not in the list.
    int RijVan(TFrmString& v, std::uint32_t nummer)
    {
        for (int row = 1; row < v.GrdLijst->RowCount(); ++row)
            if (v.NummerOpRij(row) == nummer) return row;
        return -1;
    }
};

} // namespace

TEST_F(TekstOnderhoudVenster, TheMaintenanceItemsReuseTheOneRegisteredWindow)
{
    Open();
    Item("Plaats1")->trigger();
    // 5 is the key in the register of side windows, not the table: for places Tabel() gives 6.
    auto* v = dynamic_cast<TFrmString*>(Zijvensters::Zoek(5));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->Tabel(), 6);
    EXPECT_EQ(v->Store(), Venster().Boom()->Tekstbestand(stwf::Plaats));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Onderhoud Plaats"));
    Item("Achternaam1")->trigger();
    // The same object must come back, switched from table 6 to 3 together with its store and
    // title.
    EXPECT_EQ(Zijvensters::Zoek(5), v);
    EXPECT_EQ(v->Tabel(), 3);
    EXPECT_EQ(v->Store(), Venster().Boom()->Tekstbestand(stwf::Achternaam));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Onderhoud Achternaam"));
}

TEST_F(TekstOnderhoudVenster, CurrentFieldOpensANewWindowOnTheFieldsText)
{
    TFrmPersoonPaginas& p = Open();
    TxtFile<char16_t>* plaatsen = Venster().Boom()->Tekstbestand(stwf::Plaats);
    for (const char* t : {"Aalst", "Tiel", "Zwolle"})
        plaatsen->SetText(QString::fromUtf8(t), true);
    // Looked up after all three texts are stored, to compare with the number on the selected row.
    const std::uint32_t tiel = plaatsen->FindText(QStringLiteral("Tiel"));
    p.KiesPagina("TabPersGeboorte");
    auto* plaats = Veld<QLineEdit>(p, "_BAPTPLAC2");
    ASSERT_NE(plaats, nullptr);
    // The command works on the field that has the focus, so this comes before the trigger.
    plaats->setFocus();
    plaats->setText(QStringLiteral("Tiel"));
    Item("MitHuidigVeld")->trigger();
    TFrmString* v = nullptr;
    // The registered window is left out, so what remains is the extra one that this command made.
    for (TFrmString* w : Venster().findChildren<TFrmString*>())
        if (w->isVisible() && w != Zijvensters::Zoek(5)) v = w;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Tabel(), 6);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Onderhoud Plaats"));
    EXPECT_EQ(v->EdtZoek->text(), QStringLiteral("Tiel"));
    EXPECT_EQ(v->NummerOpRij(v->GrdLijst->Row()), tiel);
    v->close();
}

TEST_F(TekstOnderhoudVenster, AFoundUseShowsItsPersonOnThePageOfItsField)
{
    Open();
    Stamboom& boom = *Venster().Boom();
    // Kept unchanged beside the new record, because writing a person takes both.
    const PERSOON_REC oud = boom.GeefPersoon(m_start);
    ASSERT_NE(oud.Persoon.Nummer, 0u);
    // A text stored for this test, so that the search can find exactly one use: the place of death
    // set below.
    const std::uint32_t tiel = boom.Tekstbestand(stwf::Plaats)->SetText(QStringLiteral("Tielerwaard"), true);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.OverlijdensPlaats = tiel;
    ASSERT_TRUE(boom.PersoonSchrijven(oud, nieuw, false));
    // Starts on the first page, so that the jump to another page can be seen.
    Venster().PageMain->setCurrentIndex(0);

    Item("Plaats1")->trigger();
    auto* v = dynamic_cast<TFrmString*>(Zijvensters::Zoek(5));
    ASSERT_NE(v, nullptr);
    v->GrdLijst->ZetRow(RijVan(*v, tiel));
    v->butZoekClick();
    ASSERT_EQ(v->Gevonden().Count(), 1u);
    EXPECT_EQ(v->Gevonden()[0].Veldcode(), 77);
    // Row 1 is the first result, Gevonden()[0], below the heading. Its field code 77 is the place
    // of death, so the page shown must be TabPersOverlijden.
    v->grdResultaat->ZetRow(1);
    v->ToonPersoon(false);
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Venster().Persoon()->Nummer(), m_start);
    auto* paginas = Venster().findChild<TFrmPersoonPaginas*>();
    EXPECT_EQ(Venster().PageMain->currentWidget(), paginas->Control(QStringLiteral("TabPersOverlijden")));
}
