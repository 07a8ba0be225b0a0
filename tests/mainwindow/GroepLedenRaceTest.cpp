// The members of a group collected by the window's worker while the user
// switches groups and persons many times: no crash, and once the last
// collection has ended the list and the grid hold the last group's members.
// Also built under ThreadSanitizer (tsan_boomlezers).

#include "PersoonPaginasFixture.h"

#include "store/TxtFile.h"
#include "ui/grid/TAdvStringGrid.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace {

class GroepLedenRaceTest : public PersoonPaginasTest
{
};

TEST_F(GroepLedenRaceTest, SwitchingGroupsAndPersonsShowsTheLastGroupsMembers)
{
    TFrmPersoonPaginas& p = Open(120);
    TFrmPersoon& v = Venster();
    Stamboom& boom = *v.Boom();
    const objPersonenLijst& lijst = boom.Personenlijst();
    // Three groups: every person in one of them by display position, and
    // the third also holding the first ten.
    std::vector<std::uint32_t> groepen;
    std::vector<std::vector<std::uint32_t>> leden(3);
    for (int g = 0; g < 3; ++g) {
        GROEP groep;
        groep.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QStringLiteral("Groep %1").arg(g), true));
        ASSERT_TRUE(boom.GroepToevoegen(groep));
        groepen.push_back(groep.Nummer());
    }
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::uint32_t nummer = lijst.SortedAt(i);
        const std::size_t g = i % 3;
        ASSERT_TRUE(boom.GroepKoppelingToevoegen(nummer, 1, groepen[g]));
        leden[g].push_back(nummer);
        if (i < 10 && g != 2) {
            ASSERT_TRUE(boom.GroepKoppelingToevoegen(nummer, 1, groepen[2]));
            leden[2].push_back(nummer);
        }
    }
    p.KiesPagina("TabGroepen");
    std::mt19937 toeval(92);
    std::uint32_t laatste = 0;
    for (int stap = 0; stap < 300; ++stap) {
        if (stap % 7 == 0) v.GaNaarPersoon(lijst.SortedAt(toeval() % lijst.SortedCount()), true);
        laatste = groepen[toeval() % groepen.size()];
        v.GroepPersonenTonen(laatste);
        if (stap % 3 == 0) QApplication::processEvents();
        // A hand-over of an earlier collection never takes the list.
        QString tekst;
        if (!v.GroepLedenKlaar()) {
            v.GrdGroepPersonenGetDisplText(0, 0, tekst);
            EXPECT_TRUE(tekst.isEmpty());
        }
    }
    // The last collection ends by itself; a loaded machine may take its time.
    QElapsedTimer klok;
    klok.start();
    while (!v.GroepLedenKlaar() && klok.elapsed() < 60'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(v.GroepLedenKlaar());
    EXPECT_EQ(v.GetoondeGroep(), laatste);
    std::vector<std::uint32_t> verwacht = leden[std::size_t(std::find(groepen.begin(), groepen.end(), laatste) -
                                                          groepen.begin())];
    std::vector<std::uint32_t> getoond = Model().GroepPersonen();
    std::sort(verwacht.begin(), verwacht.end());
    std::sort(getoond.begin(), getoond.end());
    EXPECT_EQ(getoond, verwacht);
    EXPECT_EQ(p.Grid(QStringLiteral("GrdGroepPersonen"))->RowCount(), static_cast<int>(verwacht.size()));
}

} // namespace
