#include "PersoonPaginasFixture.h"

#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "ui/StirwenForm.h"
#include "ui/persoon/PersoonIndeling.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

class PaginaIndelingTest : public PersoonPaginasTest
{
protected:
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreenMain.ShowNote = m_notitie;
        nsStirwenSettings::PreferencesScreen.ShowTabNote = m_tabNotitie;
        PersoonPaginasTest::TearDown();
    }
    QWidget* W(const char* naam)
    {
        return qobject_cast<QWidget*>(Venster().Control(QString::fromLatin1(naam)));
    }

    bool m_notitie = nsStirwenSettings::PreferencesScreenMain.ShowNote;
    bool m_tabNotitie = nsStirwenSettings::PreferencesScreen.ShowTabNote;
};

std::optional<PersoonIndeling::Plek> PlekVan(const PersoonIndeling::Overlijden& indeling, const char* naam)
{
    for (const PersoonIndeling::Plek& plek : indeling.plekken)
        if (QLatin1String(plek.naam) == QLatin1String(naam)) return plek;
    return std::nullopt;
}

} // namespace

TEST_F(PaginaIndelingTest, DeathPageStandsWhereItsLayoutPutsIt)
{
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenWidth = 1000;
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    TFrmPersoonPaginas& p = Open();
    Venster().PageMain->setCurrentWidget(W("TabPersOverlijden"));
    Venster().StijlOverlijden();
    QWidget* boven = W("pnlOverlijdenTop");
    ASSERT_NE(boven, nullptr);
    const PersoonIndeling::Overlijden indeling =
        PersoonIndeling::OverlijdenIndeling(objStyle::FontScale(), boven->width());
    // Each control on its line's top and height, not left of its place, never
    // over the next one of its line, and a caption never cut.
    for (const PersoonIndeling::Plek& plek : indeling.plekken) {
        QWidget* w = W(plek.naam);
        ASSERT_NE(w, nullptr) << plek.naam;
        EXPECT_EQ(w->parentWidget(), boven) << plek.naam;
        EXPECT_EQ(w->y(), plek.boven) << plek.naam;
        EXPECT_EQ(w->height(), plek.hoogte) << plek.naam;
        EXPECT_GE(w->x(), plek.links) << plek.naam;
        if (qobject_cast<QLabel*>(w) && QLatin1String(plek.naam) != QLatin1String("imgBegrafenis"))
            EXPECT_GE(w->width(), w->sizeHint().width()) << plek.naam;
        for (const PersoonIndeling::Plek& ander : indeling.plekken)
            if (ander.boven == plek.boven && ander.links > plek.links &&
                QLatin1String(ander.naam) != QLatin1String("imgBegrafenis"))
                EXPECT_LE(w->x() + w->width(), W(ander.naam)->x()) << plek.naam << " and " << ander.naam;
    }
    // Where the captions fit, the fields stand exactly in their places.
    const std::optional<PersoonIndeling::Plek> bron = PlekVan(indeling, "_DEATSOUR");
    if (W("LblOvlBron")->sizeHint().width() <= PlekVan(indeling, "LblOvlBron")->breedte)
        EXPECT_EQ(W("_DEATSOUR")->geometry(), QRect(bron->links, bron->boven, bron->breedte, bron->hoogte));
    EXPECT_EQ(W("pnlOverlijdenGetuigen")->y(), indeling.getuigenBoven);
    EXPECT_EQ(W("pnlOverlijdenGetuigen")->width(), boven->width());
    // The fields are those of the person: the page fills them as before.
    EXPECT_NE(p.Control(QStringLiteral("GrdOvlGetuigen")), nullptr);
    EXPECT_EQ(W("GrdOvlGetuigen")->parentWidget(), W("pnlOverlijdenGetuigen"));
}

TEST_F(PaginaIndelingTest, TopPanelStandsWhereItsLayoutPutsItForItsWidth)
{
    Open();
    for (const int breedte : {700, 300}) {
        Venster().resize(breedte + 250, 700);
        QApplication::processEvents();
        QWidget* paneel = W("PnlBoven");
        Venster().StijlBovenpaneel();
        auto* leeftijd = qobject_cast<QLabel*>(W("_AGE"));
        const std::vector<PersoonIndeling::Plek> plekken = PersoonIndeling::Bovenpaneel(
            objStyle::FontScale(), paneel->width(), static_cast<int>(leeftijd->text().size()),
            leeftijd->sizeHint().width());
        // The first row is then fitted to the surname box (no online-result button here).
        const auto plek = [&plekken](const char* naam) {
            for (const PersoonIndeling::Plek& p : plekken)
                if (QLatin1String(p.naam) == QLatin1String(naam)) return p;
            ADD_FAILURE() << naam;
            return PersoonIndeling::Plek{};
        };
        PersoonIndeling::EersteRijMaten m;
        m.paneelBreedte = paneel->width();
        m.codeLinks = plek("_CODE").links;
        m.boven = plek("_CODE").boven;
        m.hoogte = plek("_CODE").hoogte;
        m.geslacht = plek("_SEX").breedte;
        m.plaatje = plek("imgGeslacht").breedte;
        m.leeftijd = plek("_AGE").breedte;
        m.achternaam = plek("_SURN").breedte;
        m.voorvoegselRechts = plek("_NAMEPREF").links + plek("_NAMEPREF").breedte;
        std::vector<PersoonIndeling::Plek> verwacht = PersoonIndeling::EersteRij(m);
        for (const PersoonIndeling::Plek& p : plekken) {
            if (QLatin1String(p.naam).startsWith(QLatin1String("LblOvl")))
                break; // the lines below may move up
            if (p.boven != m.boven || QLatin1String(p.naam) == QLatin1String("LblCode"))
                verwacht.push_back(p);
        }
        for (const PersoonIndeling::Plek& p : verwacht) {
            QWidget* w = W(p.naam);
            ASSERT_NE(w, nullptr) << p.naam;
            EXPECT_EQ(w->geometry(), QRect(p.links, p.boven, p.breedte, p.hoogte))
                << p.naam << " at width " << paneel->width();
        }
        EXPECT_LE(W("_CODE")->geometry().right(), W("_SURN")->geometry().right());
    }
}

TEST_F(PaginaIndelingTest, FamilyPanelsStandStackedBesideThePagesAndKeepTheirLeastHeight)
{
    Open();
    Venster().resize(1200, 760);
    QApplication::processEvents();
    auto* stapel = qobject_cast<QSplitter*>(W("splitGezin"));
    ASSERT_NE(stapel, nullptr);
    // Partners, children, parents and family from the top, right of the pages.
    const char* const volgorde[] = {"PnlPartner", "PnlKinderen", "PnlOuder", "PnlGezin"};
    ASSERT_EQ(stapel->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stapel->widget(i), W(volgorde[i])) << volgorde[i];
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(W(volgorde[i])->mapTo(&Venster(), QPoint()).y(),
                  W(volgorde[i - 1])->mapTo(&Venster(), QPoint()).y());
    QWidget* familie = W("PnlFamilie");
    EXPECT_GE(familie->mapTo(&Venster(), QPoint()).x(),
              Venster().PageMain->mapTo(&Venster(), QPoint()).x() + Venster().PageMain->width());
    EXPECT_TRUE(familie->isVisible());
    ASSERT_GE(stapel->height(), 4 * 100);

    // The partners panel dragged to 20: 32, the children panel gives the 12.
    stapel->setSizes({100, 100, 100, stapel->height() - 300 - 3 * stapel->handleWidth()});
    QApplication::processEvents();
    const QList<int> start = stapel->sizes();
    stapel->setSizes({20, start[1] + start[0] - 20, start[2], start[3]});
    QApplication::processEvents();
    EXPECT_EQ(stapel->sizes(), (QList<int>{32, start[1] + start[0] - 32, start[2], start[3]}));

    // The family panel below 32 takes from the parents panel above it.
    stapel->setSizes({start[0], start[1], start[2] + start[3] - 10, 10});
    QApplication::processEvents();
    EXPECT_EQ(stapel->sizes(), (QList<int>{start[0], start[1], start[2] + start[3] - 32, 32}));

    // A lower window shrinks them, never one below 32 while there is room.
    Venster().resize(1200, 560);
    QApplication::processEvents();
    for (int h : stapel->sizes())
        EXPECT_GE(h, PersoonIndeling::kMinimumFamilie);
}

TEST_F(PaginaIndelingTest, DeathNotePanelFollowsTheSettingAndComesBackAtTwoThirds)
{
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight = 450;
    TFrmPersoonPaginas& p = Open();
    Venster().PageMain->setCurrentWidget(W("TabPersOverlijden"));
    // Room for both panels, whatever the screen.
    Venster().resize(1000, 1100);
    QApplication::processEvents();
    auto* splitter = qobject_cast<QSplitter*>(W("splitOverlijden"));
    QWidget* notitie = W("pnlOverlijdenNotitie");
    ASSERT_TRUE(splitter && notitie);

    nsStirwenSettings::PreferencesScreenMain.ShowNote = false;
    p.VerversOverlijden();
    EXPECT_TRUE(notitie->isHidden());
    EXPECT_EQ(splitter->sizes().at(1), 0);

    nsStirwenSettings::PreferencesScreenMain.ShowNote = true;
    p.VerversOverlijden();
    QApplication::processEvents();
    EXPECT_FALSE(notitie->isHidden());
    const int verwacht = PersoonIndeling::OverlijdenBovenHoogte(450, W("pnlOverlijdenTop")->minimumHeight());
    ASSERT_GT(splitter->height(), verwacht + notitie->minimumSizeHint().height());
    EXPECT_EQ(splitter->sizes().at(0), verwacht);
    // Bold captions of the witness and note panels.
    EXPECT_TRUE(qobject_cast<QLabel*>(W("pnlOverlijdenNotitieKop"))->font().bold());
    EXPECT_TRUE(qobject_cast<QLabel*>(W("pnlOverlijdenGetuigenKop"))->font().bold());
}

TEST_F(PaginaIndelingTest, DeathTabShowsItsImageOnlyForANoteWithTheSettingOn)
{
    TFrmPersoonPaginas& p = Open();
    QWidget* pagina = W("TabPersOverlijden");
    auto* memo = qobject_cast<QPlainTextEdit*>(W("_DEATNOTE"));
    ASSERT_TRUE(pagina && memo);
    struct Geval
    {
        const char* notitie;
        bool instelling;
        int beeld;
    } gevallen[] = {{"", true, -1}, {"ziekte", true, 1}, {"ziekte", false, -1}, {"", false, -1}};
    for (const Geval& g : gevallen) {
        memo->setPlainText(QString::fromUtf8(g.notitie));
        nsStirwenSettings::PreferencesScreen.ShowTabNote = g.instelling;
        p.VerversOverlijden();
        EXPECT_EQ(pagina->property("ImageIndex").toInt(), g.beeld) << g.notitie << " " << g.instelling;
        EXPECT_EQ(Venster().PageMain->tabIcon(Venster().PageMain->indexOf(pagina)).isNull(), g.beeld < 0);
    }
}

TEST_F(PaginaIndelingTest, PagesStandInTheirOrderAndAChosenPageIsRemembered)
{
    Open();
    QTabWidget* pages = Venster().PageMain;
    EXPECT_EQ(pages->indexOf(W("TabPersOverlijden")), 3);
    EXPECT_EQ(pages->indexOf(W("TabDiversen")), 7);
    EXPECT_EQ(pages->indexOf(W("TabDebug")), 8);
    EXPECT_EQ(pages->indexOf(W("TabOnlineInformatie")), 9);
    SetHelpContext(W("TabPersOverlijden"), 4711);
    pages->setCurrentIndex(3);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabCurrent, 3);
    EXPECT_EQ(HelpContext(pages), 4711);
    pages->setCurrentIndex(0);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabCurrent, 0);
}

TEST_F(PaginaIndelingTest, PageChosenWithoutATreeIsRemembered)
{
    TFrmPersoon& w = Venster();
    ASSERT_EQ(w.Boom(), nullptr);
    const int index = w.PageMain->indexOf(W("TabPersOverlijden"));
    ASSERT_GE(index, 0);
    w.PageMain->setCurrentIndex(index);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabCurrent, index);
    EXPECT_EQ(w.Boom(), nullptr);
}

TEST(WisVelden, EmptiesTheFieldsOfTheOwnerButNotThoseOfAFrameInIt)
{
    QWidget venster;
    auto* direct = new QLineEdit(QStringLiteral("a"), &venster);
    auto* paneel = new QWidget(&venster);
    auto* genest = new QLineEdit(QStringLiteral("b"), paneel);
    auto* memo = new QPlainTextEdit(QStringLiteral("c"), paneel);
    auto* kader = new QWidget(&venster);
    SetVclClassName(kader, QStringLiteral("TFrame"));
    auto* inKader = new QLineEdit(QStringLiteral("d"), kader);
    auto* label = new QLabel(QStringLiteral("e"), &venster);
    TFrmPersoon::WisVelden(&venster);
    EXPECT_TRUE(direct->text().isEmpty());
    EXPECT_TRUE(genest->text().isEmpty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(inKader->text(), QStringLiteral("d"));
    EXPECT_EQ(label->text(), QStringLiteral("e"));
}

TEST_F(PaginaIndelingTest, ClosingTheTreeEmptiesTheFields)
{
    TFrmPersoonPaginas& p = Open();
    auto* naam = Veld<QLineEdit>(p, "_SURN");
    ASSERT_FALSE(naam->text().isEmpty());
    Venster().SluitStamboom();
    EXPECT_TRUE(naam->text().isEmpty());
}
