#include "BoomVensterFixture.h"

#include "person/RelatieIdx.h"
#include "platform/StwThread.h"
#include "ui/StirwenForm.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

// A menu as the user opens it: its items are made when it is about to show.
QMenu* Geopend(QMenu* menu)
{
    Q_EMIT menu->aboutToShow();
    return menu;
}

// A shown person with the relatives a test gives it.
struct Familieleden
{
    std::vector<Verwant> ouders, partners, kinderen, gezin;
};

class FamiliePersoon : public GetoondePersoon
{
public:
    FamiliePersoon(std::uint32_t nummer, Familieleden leden) : m_nummer(nummer), m_leden(std::move(leden)) {}
    std::uint32_t Nummer() const override { return m_nummer; }
    void Laad(bool) override {}
    void VulToestand(Scherm::PersoonToestand& t) const override
    {
        t.ouders = static_cast<int>(m_leden.ouders.size());
        t.partners = static_cast<int>(m_leden.partners.size());
        t.kinderen = static_cast<int>(m_leden.kinderen.size());
    }
    std::vector<Verwant> Ouders() const override { return m_leden.ouders; }
    std::vector<Verwant> Partners() const override { return m_leden.partners; }
    std::vector<Verwant> Kinderen() const override { return m_leden.kinderen; }
    std::vector<Verwant> Gezin() const override { return m_leden.gezin; }

private:
    std::uint32_t m_nummer;
    Familieleden m_leden;
};

std::vector<std::uint32_t> Stapel(std::stack<std::uint32_t> s)
{
    std::vector<std::uint32_t> uit; // top first
    for (; !s.empty(); s.pop())
        uit.push_back(s.top());
    return uit;
}

void Klik(QWidget* knop, Qt::MouseButton muis)
{
    QMouseEvent druk(QEvent::MouseButtonPress, QPointF(3, 3), knop->mapToGlobal(QPointF(3, 3)), muis, muis,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(knop, &druk);
}

// A worker that, when asked to stop, asks the main thread for something
// before it ends.
class VraagtBijStoppen : public StwThread
{
public:
    explicit VraagtBijStoppen(std::atomic<bool>& gevraagd) : m_gevraagd(gevraagd) {}
    ~VraagtBijStoppen() override
    {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        while (!Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Synchronize([this] { m_gevraagd = true; });
    }

private:
    std::atomic<bool>& m_gevraagd;
};

} // namespace

class NavigatieTest : public BoomVensterFixture
{
protected:
    // A tree of 6 persons opened in the window; m_p holds them in display order.
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_hoofdvensterDiensten->MaakPersoon = [this](Stamboom&, std::uint32_t nr) {
            return std::make_unique<FamiliePersoon>(nr, m_familie[nr]);
        };
        const QString pad = BewaardeBoom(QStringLiteral("Nav.stwf"), 6);
        ASSERT_TRUE(BestandOpenen::OpenBestand(Venster(), pad, true));
        for (std::uint32_t i = 0; i < 6; ++i)
            m_p.push_back(Venster().Boom()->Personenlijst().SortedAt(i));
        Venster().show();
    }

    std::uint32_t Getoond() { return Venster().Persoon() ? Venster().Persoon()->Nummer() : 0; }
    QAction* Actie(const char* naam)
    {
        return qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam)));
    }
    QWidget* Knop(const char* naam)
    {
        return qobject_cast<QWidget*>(Venster().Control(QString::fromLatin1(naam)));
    }

    std::map<std::uint32_t, Familieleden> m_familie;
    std::vector<std::uint32_t> m_p;
};

TEST_F(NavigatieTest, BackAndForwardWalkTheHistoryStacks)
{
    TFrmPersoon& w = Venster();
    const std::uint32_t a = m_p[0], b = m_p[1], c = m_p[2];
    w.GaNaarPersoon(a, false);
    w.Terug() = {};
    w.GaNaarPersoon(b, true);
    w.GaNaarPersoon(c, true);
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{b, a}));

    Actie("ActGotoVorige")->trigger();
    EXPECT_EQ(Getoond(), b);
    EXPECT_EQ(Stapel(w.Vooruit()), (std::vector<std::uint32_t>{c}));
    Actie("ActGotoVorige")->trigger();
    EXPECT_EQ(Getoond(), a);
    EXPECT_EQ(Stapel(w.Vooruit()), (std::vector<std::uint32_t>{b, c}));
    EXPECT_TRUE(w.Terug().empty());
    // Nothing left behind: the command is disabled and does nothing.
    EXPECT_FALSE(Actie("ActGotoVorige")->isEnabled());
    Actie("ActGotoVorige")->trigger();
    EXPECT_EQ(Getoond(), a);

    Actie("ActGotoVolgende")->trigger();
    EXPECT_EQ(Getoond(), b);
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{a}));
    EXPECT_EQ(Stapel(w.Vooruit()), (std::vector<std::uint32_t>{c}));

    // A new person after going back empties the forward stack.
    w.GaNaarPersoon(m_p[4], true);
    EXPECT_TRUE(w.Vooruit().empty());
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{b, a}));

    // The person already shown, with push: on top of the back stack once more.
    w.GaNaarPersoon(m_p[4], true);
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{m_p[4], b, a}));
    Actie("ActGotoVorige")->trigger();
    EXPECT_EQ(Getoond(), m_p[4]);
}

TEST_F(NavigatieTest, UnknownPersonIsShownEmptyAndNeverEntersTheHistory)
{
    TFrmPersoon& w = Venster();
    m_hoofdvensterDiensten->MaakPersoon = {}; // the person as the list knows it
    w.GaNaarPersoon(m_p[0], false);
    w.Terug() = {};
    w.GaNaarPersoon(987654, true);
    ASSERT_NE(w.Persoon(), nullptr);
    EXPECT_EQ(Getoond(), 0u);
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{m_p[0]}));
    w.GaNaarPersoon(m_p[1], true);
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{m_p[0]}));
}

TEST_F(NavigatieTest, FatherAndMotherFollowTheSexCodes)
{
    TFrmPersoon& w = Venster();
    struct Geval
    {
        const char* naam;
        std::vector<Verwant> ouders;
        std::uint32_t vader;  // after F2 (0: stays)
        std::uint32_t moeder; // after F3
        int vaderItems;
    };
    const std::uint32_t x = m_p[1], y = m_p[2];
    const Geval gevallen[] = {
        {"sex 2 and 0: no father", {{x, 2}, {y, 0}}, 0, y, 0},
        {"sex 2 before 1: F2 takes the first not female", {{x, 2}, {y, 1}}, x, 0, 1},
        {"1 and 0", {{x, 1}, {y, 0}}, x, y, 1},
        {"none", {}, 0, 0, 0},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_familie[m_p[0]] = {g.ouders, {}, {}, {}};
        for (const auto& [actie, doel] :
             {std::pair{"MenuVensterGanaarVader", g.vader}, std::pair{"MenuVensterGanaarMoeder", g.moeder}}) {
            w.GaNaarPersoon(m_p[0], false);
            EXPECT_EQ(w.FamilieAantal(TFrmPersoon::Familie::Vader), g.vaderItems);
            EXPECT_EQ(Geopend(w.FamilieMenu(TFrmPersoon::Familie::Vader))->actions().size(), g.vaderItems);
            Actie(actie)->trigger();
            EXPECT_EQ(Getoond(), doel ? doel : m_p[0]) << actie;
        }
        // The left button on the father button follows F2's rule.
        w.GaNaarPersoon(m_p[0], false);
        if (Knop("ButGotoVader")->isEnabled()) {
            Klik(Knop("ButGotoVader"), Qt::LeftButton);
            EXPECT_EQ(Getoond(), g.ouders.front().nummer);
        }
    }
}

TEST_F(NavigatieTest, FamilyButtonsGoToTheFirstOrTheNextSibling)
{
    TFrmPersoon& w = Venster();
    const std::uint32_t a = m_p[0], b = m_p[1], c = m_p[2];
    m_familie[a] = {{}, {{m_p[3], 0}, {m_p[4], 0}}, {{m_p[5], 1}, {b, 1}}, {{b, 1}, {c, 0}, {a, 1}}};
    m_familie[b] = {{}, {}, {}, {{b, 1}, {c, 0}, {a, 1}}};
    m_familie[m_p[3]] = {{}, {}, {}, {}};
    w.GaNaarPersoon(a, false);
    Klik(Knop("ButGotoPartner"), Qt::LeftButton);
    EXPECT_EQ(Getoond(), m_p[3]);
    w.GaNaarPersoon(a, false);
    Klik(Knop("ButGotoKind"), Qt::LeftButton);
    EXPECT_EQ(Getoond(), m_p[5]);
    // The last of the siblings goes round to the first.
    w.GaNaarPersoon(a, false);
    Klik(Knop("ButGotoGezin"), Qt::LeftButton);
    EXPECT_EQ(Getoond(), b);
    Klik(Knop("ButGotoGezin"), Qt::LeftButton);
    EXPECT_EQ(Getoond(), c) << "from the first to the second";
    // A menu item goes to the person at its index of the list.
    w.GaNaarPersoon(a, false);
    QMenu* kinderen = Geopend(w.FamilieMenu(TFrmPersoon::Familie::Kind));
    ASSERT_EQ(kinderen->actions().size(), 2);
    kinderen->actions().at(1)->trigger();
    EXPECT_EQ(Getoond(), b);
    // A person without relatives: the buttons do nothing.
    w.GaNaarPersoon(m_p[3], false);
    for (const char* knop : {"ButGotoPartner", "ButGotoKind", "ButGotoGezin", "ButGotoVader"}) {
        Klik(Knop(knop), Qt::LeftButton);
        EXPECT_EQ(Getoond(), m_p[3]) << knop;
    }
}

// ---- the wording of the go-to menus

namespace {

QString Opschrift(QString tekst)
{
    return tekst.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QStringList Teksten(const QMenu* menu)
{
    QStringList uit;
    for (const QAction* a : menu->actions())
        uit.append(a->text());
    return uit;
}

} // namespace

TEST_F(NavigatieTest, TwoFathersGiveTwoItemsTheAdoptiveOneWithItsQualifier)
{
    TFrmPersoon& w = Venster();
    Stamboom& b = *w.Boom();
    // New persons, linked to nothing yet.
    const auto nieuw = [&b](std::uint8_t geslacht) {
        PERSOON_REC r(0);
        r.Persoon.Geslacht = geslacht;
        return b.PersoonToevoegen(r, true);
    };
    const std::uint32_t kind = nieuw(1), vader = nieuw(1), adoptief = nieuw(1), onbepaald = nieuw(2);
    ASSERT_TRUE(kind && vader && adoptief && onbepaald);
    for (const auto& [ouder, soort] :
         {std::pair{vader, SubsoortBiologisch}, std::pair{adoptief, SubsoortAdoptie}}) {
        RELATIE_IDX e(kind);
        e.AnderePersoon = ouder;
        e.Type = RelatieOuder;
        e.Subsoort = soort;
        ASSERT_TRUE(b.RelatieToevoegen(e, false));
    }
    const auto label = [&b](std::uint32_t n) { return Opschrift(b.PersoonLabel(b.GeefPersoon(n), false)); };
    m_familie[kind] = {{{vader, 1}, {onbepaald, 2}, {adoptief, 1}}, {}, {}, {}};
    w.GaNaarPersoon(kind, false);

    QMenu* vaders = Geopend(w.FamilieMenu(TFrmPersoon::Familie::Vader));
    EXPECT_EQ(Teksten(vaders), (QStringList{label(vader), QStringLiteral("[adoptie] ") + label(adoptief)}));
    // The Tag is the position in the person's list: the one of sex 2 is passed by.
    EXPECT_EQ(Tag(vaders->actions().at(0)), 0);
    EXPECT_EQ(Tag(vaders->actions().at(1)), 2);
    EXPECT_TRUE(Geopend(w.FamilieMenu(TFrmPersoon::Familie::Moeder))->actions().isEmpty());
    vaders->actions().at(1)->trigger();
    EXPECT_EQ(Getoond(), adoptief);
}

TEST_F(NavigatieTest, GoToSubmenusListPartnersChildrenAndFamilyAndShowAnAmpersand)
{
    TFrmPersoon& w = Venster();
    Stamboom& b = *w.Boom();
    const std::uint32_t a = m_p[0], partner = m_p[3];
    const PERSOON_REC oud = b.GeefPersoon(partner);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.Voornamen = b.Tekstbestand(stwf::Voornaam)->SetText(QStringLiteral("Jan & Piet"), true);
    ASSERT_TRUE(b.PersoonSchrijven(oud, nieuw, false));
    const QString naam = b.PersoonLabel(b.GeefPersoon(partner), false);
    ASSERT_TRUE(naam.contains(QStringLiteral("Jan & Piet")));

    m_familie[a] = {{}, {{partner, 0}}, {{m_p[4], 1}, {m_p[5], 0}}, {{a, 1}, {m_p[1], 0}}};
    w.GaNaarPersoon(a, false);
    const auto menu = [&w](const char* n) { return qobject_cast<QMenu*>(w.Control(QString::fromLatin1(n))); };
    for (const char* n : {"PupGotoPartner2", "PupGotoKind2", "PupGotoGezin2"})
        ASSERT_NE(menu(n), nullptr) << n;
    // Opening a submenu fills its popup too: both hold the same items.
    for (const char* n : {"PupGotoPartner2", "PupGotoKind2", "PupGotoGezin2"})
        Geopend(menu(n));
    // The "Ga naar" submenus hold what the buttons' popups hold.
    EXPECT_EQ(Teksten(menu("PupGotoPartner2")), Teksten(w.FamilieMenu(TFrmPersoon::Familie::Partner)));
    EXPECT_EQ(Teksten(menu("PupGotoKind2")), Teksten(w.FamilieMenu(TFrmPersoon::Familie::Kind)));
    EXPECT_EQ(Teksten(menu("PupGotoGezin2")), Teksten(w.FamilieMenu(TFrmPersoon::Familie::Gezin)));
    EXPECT_EQ(menu("PupGotoKind2")->actions().size(), 2);
    EXPECT_EQ(menu("PupGotoGezin2")->actions().size(), 2);
    // The "&" is doubled, so that the menu shows it instead of making a mnemonic.
    ASSERT_EQ(menu("PupGotoPartner2")->actions().size(), 1);
    EXPECT_TRUE(menu("PupGotoPartner2")->actions().at(0)->text().endsWith(Opschrift(naam)));
    EXPECT_TRUE(menu("PupGotoPartner2")->actions().at(0)->text().contains(QStringLiteral("Jan && Piet")));
    menu("PupGotoKind2")->actions().at(1)->trigger();
    EXPECT_EQ(Getoond(), m_p[5]);
    // Without relatives the menus are empty again.
    w.GaNaarPersoon(m_p[2], false);
    for (const char* n : {"PupGotoPartner2", "PupGotoKind2", "PupGotoGezin2"})
        EXPECT_TRUE(Geopend(menu(n))->actions().isEmpty()) << n;
}

TEST_F(NavigatieTest, GoToMenusAreFilledWhenOpenedForThePersonShownThen)
{
    TFrmPersoon& w = Venster();
    Stamboom& b = *w.Boom();
    const auto label = [&b](std::uint32_t n) { return Opschrift(b.PersoonLabel(b.GeefPersoon(n), false)); };
    const auto menu = [&w](const char* n) { return qobject_cast<QMenu*>(w.Control(QString::fromLatin1(n))); };
    const std::uint32_t a = m_p[0], c = m_p[2];
    m_familie[a] = {{}, {}, {{m_p[4], 1}, {m_p[5], 0}}, {}};
    m_familie[c] = {{}, {}, {{m_p[3], 0}}, {}};
    w.GaNaarPersoon(a, false);
    // Before opening, the enabling already sees the children.
    EXPECT_EQ(w.FamilieAantal(TFrmPersoon::Familie::Kind), 2);
    EXPECT_TRUE(menu("PupGotoKind2")->menuAction()->isEnabled());
    QMenu* kinderen = w.FamilieMenu(TFrmPersoon::Familie::Kind);
    Geopend(kinderen);
    ASSERT_EQ(kinderen->actions().size(), 2);
    EXPECT_TRUE(kinderen->actions().at(1)->text().endsWith(label(m_p[5])));
    // Opening again adds nothing.
    Geopend(kinderen);
    Geopend(menu("PupGotoKind2"));
    EXPECT_EQ(kinderen->actions().size(), 2);
    EXPECT_EQ(menu("PupGotoKind2")->actions().size(), 2);
    // Another person shown: the menus opened next show that person's children only.
    w.GaNaarPersoon(c, false);
    ASSERT_EQ(Geopend(menu("PupGotoKind2"))->actions().size(), 1);
    EXPECT_TRUE(menu("PupGotoKind2")->actions().at(0)->text().endsWith(label(m_p[3])));
    EXPECT_EQ(Teksten(kinderen), Teksten(menu("PupGotoKind2")));
    menu("PupGotoKind2")->actions().at(0)->trigger();
    EXPECT_EQ(Getoond(), m_p[3]);
}

TEST_F(NavigatieTest, ControlUpAndDownFollowTheDisplayOrderWithinItsEnds)
{
    TFrmPersoon& w = Venster();
    EXPECT_EQ(Actie("ActGotoVolgendePersoon")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    EXPECT_EQ(Actie("ActGotoVorigePersoon")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
    w.GaNaarPersoon(m_p[4], false);
    w.Terug() = {};
    w.GaNaarBuur(1);
    EXPECT_EQ(Getoond(), m_p[5]);
    EXPECT_EQ(Stapel(w.Terug()), (std::vector<std::uint32_t>{m_p[4]}));
    // The last of the display order: Down does nothing.
    w.GaNaarBuur(1);
    EXPECT_EQ(Getoond(), m_p[5]);
    EXPECT_EQ(w.Terug().size(), 1u);
    w.GaNaarPersoon(m_p[0], false);
    w.GaNaarBuur(-1);
    EXPECT_EQ(Getoond(), m_p[0]);
    Actie("ActGotoVolgendePersoon")->trigger();
    EXPECT_EQ(Getoond(), m_p[1]);
    Actie("ActGotoVorigePersoon")->trigger();
    EXPECT_EQ(Getoond(), m_p[0]);
}

// The previous and next items follow the shown person's place in the display
// order at every refresh, also when the order changed around the person
// without the person being shown again.
TEST_F(NavigatieTest, PreviousAndNextFollowThePlaceAfterTheOrderChanged)
{
    TFrmPersoon& w = Venster();
    objPersonenLijst& lijst = w.Boom()->Personenlijst();
    const auto weg = [&](std::uint32_t nummer) {
        return [&lijst, nummer] { lijst.Remove(*lijst.Find(nummer)); };
    };
    struct Geval
    {
        const char* naam;
        int getoond; // index into m_p
        std::function<void()> wijziging;
        bool vorige, volgende;
    };
    const Geval gevallen[] = {
        {"the first taken out of the order: the second is first", 1, weg(m_p[0]), false, true},
        {"the last taken out of the order: the one before it is last", 4, weg(m_p[5]), true, false},
        {"one before and one after taken out: the place moved down", 3,
         [&] {
             weg(m_p[0])();
             weg(m_p[5])();
         },
         true, true},
        {"the person itself taken out of the order", 2, weg(m_p[2]), true, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        lijst.HerstelVolledigeLijst();
        w.GaNaarPersoon(m_p[std::size_t(g.getoond)], false);
        ASSERT_TRUE(Actie("ActGotoVorigePersoon")->isEnabled());
        ASSERT_TRUE(Actie("ActGotoVolgendePersoon")->isEnabled());
        g.wijziging();
        w.VerversScherm();
        EXPECT_EQ(Actie("ActGotoVorigePersoon")->isEnabled(), g.vorige);
        EXPECT_EQ(Actie("ActGotoVolgendePersoon")->isEnabled(), g.volgende);
    }
    lijst.HerstelVolledigeLijst();
}

TEST_F(NavigatieTest, GoingToAPersonStopsTheWorkersAndServesTheirCallsWhileWaiting)
{
    TFrmPersoon& w = Venster();
    std::atomic<bool> eerste{false}, tweede{false};
    for (auto [soort, vlag] : {std::pair{TFrmPersoon::Werker::Verwanten, &eerste},
                               std::pair{TFrmPersoon::Werker::PersonenInGroep, &tweede}}) {
        auto werker = std::make_unique<VraagtBijStoppen>(*vlag);
        werker->Start();
        w.ZetWerker(soort, std::move(werker));
        EXPECT_TRUE(w.HeeftWerker(soort));
    }
    w.GaNaarPersoon(m_p[2], true);
    // Each worker ended after its call to the main thread was served; the
    // relatives worker held now is the new person's own.
    EXPECT_TRUE(eerste);
    EXPECT_TRUE(tweede);
    // (By kind, not by address: the new worker may be made where the stopped one stood.)
    EXPECT_EQ(dynamic_cast<const VraagtBijStoppen*>(w.HuidigeWerker(TFrmPersoon::Werker::Verwanten)), nullptr);
    EXPECT_FALSE(w.HeeftWerker(TFrmPersoon::Werker::PersonenInGroep));
    EXPECT_EQ(Getoond(), m_p[2]);
}
