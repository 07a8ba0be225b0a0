// The family commands of the main window driven through the real relation
// dialog: the first persons of a new tree, partners, children and a parent
// entered through the dialogs make a family of three generations, which is
// saved, opened again and found equal.

#include "BoomVensterFixture.h"

#include "tree/Stamboom.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <functional>
#include <optional>
#include <tuple>
#include <cstring>
#include <set>

namespace {

// Counts the showings of a window.
class Toningen : public QObject
{
public:
    int aantal = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) ++aantal;
        return false;
    }
};

// One filling of the dialog: the sex button, the names and the button pressed.
struct Invoer
{
    const char* geslacht; // "RbMan", "RbVrouw", "RbMV" or nullptr (keep the preset)
    const char* achternaam; // nullptr: keep the preset
    const char* voornaam;
    const char* knop; // "ButOK" or "ButVolgende"
    std::uint32_t kies = 0; // a person taken with "Kies uit lijst" instead of the fields
};

class Verwanten : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // Every proposal to link the partner too is answered Ja.
        SetQuestionDialogHook([this](const QuestionRequest& r) {
            m_meldingen.append(r.text);
            return QuestionAnswer{r.text.startsWith(QStringLiteral("Ook koppelen aan ")) ? 6 : 7, false};
        });
        dlg = new TDlgRelatie(nullptr);
        pad = m_dir.FilePath(QStringLiteral("Familie.stwf"));
        {
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(pad, QString()));
        }
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
    }
    void TearDown() override
    {
        delete dlg;
        BoomVensterFixture::TearDown();
    }

    // Fills and closes the dialog once for each entry, each time it comes up
    // anew; the command runs while they are played.
    void Speel(std::vector<Invoer> invoer, const std::function<void()>& opdracht)
    {
        auto rest = std::make_shared<std::deque<Invoer>>(invoer.begin(), invoer.end());
        auto gedaan = std::make_shared<int>(0); // the showings acted on
        Toningen toningen;
        dlg->installEventFilter(&toningen);
        QTimer klok;
        klok.setInterval(10);
        QObject::connect(&klok, &QTimer::timeout, [this, rest, gedaan, &toningen] {
            const bool op = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
            if (!op || *gedaan == toningen.aantal) return;
            *gedaan = toningen.aantal;
            if (rest->empty()) {
                ADD_FAILURE() << "the dialog came up once more than expected";
                dlg->done(kResultaatAnnuleer);
                return;
            }
            const Invoer i = rest->front();
            rest->pop_front();
            if (i.kies) {
                dlg->Lijst()->Vernieuw(m_venster->Boom()->GeefPersoon(i.kies));
                dlg->ButKiesUitLijst->click();
            }
            if (i.geslacht) dlg->findChild<QRadioButton*>(QString::fromUtf8(i.geslacht))->click();
            if (i.achternaam) dlg->EdtNaam->setText(QString::fromUtf8(i.achternaam));
            if (i.voornaam) dlg->EdtVoornaam->setText(QString::fromUtf8(i.voornaam));
            dlg->findChild<QPushButton*>(QString::fromUtf8(i.knop))->click();
        });
        klok.start();
        opdracht();
        klok.stop();
        dlg->removeEventFilter(&toningen);
        EXPECT_TRUE(rest->empty()) << rest->size() << " fillings left";
    }

    std::uint32_t Nummer(const QString& voornaam) const
    {
        Stamboom* boom = m_venster->Boom();
        const auto& lijst = boom->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
            const PERSOON_REC p = boom->GeefPersoon(lijst.SortedAt(i));
            if (boom->Tekstbestand(stwf::Voornaam)->Tekst(p.Persoon.Voornamen) == voornaam) return p.Persoon.Nummer;
        }
        return 0;
    }

    using Persoonbeeld = std::tuple<std::uint32_t, int, QString, QString, QString, std::uint32_t>;
    using Relatiebeeld = std::tuple<std::uint32_t, std::uint32_t, int, std::uint32_t, int, std::uint32_t, std::uint32_t>;
    struct Beeld
    {
        std::vector<Persoonbeeld> personen;
        std::vector<Relatiebeeld> relaties;
        std::vector<std::tuple<int, int, int, int>> huwelijken;
        bool operator==(const Beeld&) const = default;
    };
    static Beeld Opname(Stamboom& boom)
    {
        Beeld b;
        const auto& lijst = boom.Personenlijst();
        const auto tekst = [&boom](stwf s, std::uint32_t n) {
            return n ? QString(boom.Tekstbestand(s)->Tekst(n)) : QString();
        };
        std::set<std::uint32_t> codes;
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
            const PERSOON p = boom.GeefPersoon(lijst.SortedAt(i)).Persoon;
            std::uint32_t vlaggen = 0;
            std::memcpy(&vlaggen, p.Vlaggen, 4);
            b.personen.emplace_back(p.Nummer, p.Geslacht, tekst(stwf::Voornaam, p.Voornamen),
                                    tekst(stwf::Achternaam, std::uint32_t(std::max(0, p.Achternaam))),
                                    tekst(stwf::Tussenvoegsel, p.Tussenvoegsel), vlaggen);
            for (const RELATIE_IDX& r : boom.RelatiesVan(p.Nummer)) {
                b.relaties.emplace_back(r.Persoon, r.AnderePersoon, r.Type, r.RelatieCode, r.Subsoort, r.Zekerheid,
                                        r.Volgnummer);
                if (r.Type == RelatiePartner) codes.insert(r.RelatieCode);
            }
        }
        std::sort(b.personen.begin(), b.personen.end());
        std::sort(b.relaties.begin(), b.relaties.end());
        for (std::uint32_t c : codes) {
            HUWELIJK h{std::int32_t(c)};
            boom.LeesHuwelijkRecord(h);
            b.huwelijken.emplace_back(h.RelatieCode, h.Persoon1, h.Persoon2, h.Relatievorm);
        }
        return b;
    }

    TDlgRelatie* dlg = nullptr;
    QString pad;
};

TEST_F(Verwanten, AFamilyOfThreeGenerationsEnteredThroughTheDialogSurvivesSavingAndOpening)
{
    TFrmPersoon& v = Venster();
    // The first persons of the new tree: Jan, then Anna; the last one is shown.
    Speel({{"RbMan", "Smit", "Jan", "ButVolgende"}, {"RbVrouw", "Bos", "Anna", "ButOK"}},
          [&] { v.EerstePersoonInvoeren(); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    const std::uint32_t anna = Nummer(QStringLiteral("Anna"));
    ASSERT_EQ(jan, 1u);
    ASSERT_EQ(anna, 2u);
    EXPECT_EQ(v.Persoon()->Nummer(), anna);

    // Anna's partner: Jan, chosen from the list (the dialog presets a man).
    v.GaNaarPersoon(jan, true);
    Speel({{nullptr, nullptr, nullptr, "ButOK", anna}}, [&] { v.RelatieNieuwClick(); });
    Stamboom* boom = v.Boom();
    const RELATIE_IDX paar = boom->ZoekRelatie(jan, anna, RelatiePartner);
    ASSERT_EQ(paar.Persoon, jan);
    EXPECT_EQ(Opname(*boom).personen.size(), 2u) << "choosing adds nobody";
    const std::uint32_t code = paar.RelatieCode;
    EXPECT_EQ(code, 1u) << "the tree's first relation";

    // Two children of Jan, proposed to Anna as well (answered Ja).
    Speel({{"RbMan", nullptr, "Piet", "ButVolgende"}, {"RbVrouw", nullptr, "Marie", "ButOK"}},
          [&] { v.KindNieuwClick(2, 0); });
    const std::uint32_t piet = Nummer(QStringLiteral("Piet"));
    const std::uint32_t marie = Nummer(QStringLiteral("Marie"));
    ASSERT_NE(piet, 0u);
    ASSERT_NE(marie, 0u);
    for (std::uint32_t kind : {piet, marie}) {
        EXPECT_EQ(boom->GetVader(kind), jan);
        EXPECT_EQ(boom->GetMoeder(kind), anna);
        EXPECT_EQ(boom->ZoekRelatie(kind, jan, RelatieOuder).RelatieCode, code);
        EXPECT_EQ(boom->ZoekRelatie(kind, anna, RelatieOuder).RelatieCode, code);
    }
    EXPECT_EQ(Opname(*boom).personen.size(), 4u);
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(boom->GeefPersoon(marie).Persoon.Achternaam)),
              QStringLiteral("Smit"))
        << "a child of a man gets his surname as preset";

    // Anna's father enters through "Vader..." (the surname is not preset for her).
    v.GaNaarPersoon(anna, true);
    Speel({{nullptr, "Bos", "Hendrik", "ButOK"}}, [&] { v.Oudertoevoegen1Click(GeslachtMan); });
    const std::uint32_t hendrik = Nummer(QStringLiteral("Hendrik"));
    EXPECT_EQ(boom->GetVader(anna), hendrik);

    // Piet's wife Els and their son Tom, who gets Piet's surname.
    v.GaNaarPersoon(piet, true);
    Speel({{nullptr, "Wit", "Els", "ButOK"}}, [&] { v.RelatieNieuwClick(); });
    const std::uint32_t els = Nummer(QStringLiteral("Els"));
    ASSERT_NE(els, 0u);
    EXPECT_EQ(boom->GeefPersoon(els).Persoon.Geslacht, GeslachtVrouw) << "preset opposite to Piet";
    Speel({{"RbMan", nullptr, "Tom", "ButOK"}}, [&] { v.KindNieuwClick(2, 0); });
    const std::uint32_t tom = Nummer(QStringLiteral("Tom"));
    ASSERT_NE(tom, 0u);
    EXPECT_EQ(boom->GetVader(tom), piet);
    EXPECT_EQ(boom->GetMoeder(tom), els);
    EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(boom->GeefPersoon(tom).Persoon.Achternaam)),
              QStringLiteral("Smit"));

    const Beeld voor = Opname(*boom);
    EXPECT_EQ(voor.personen.size(), 7u);
    EXPECT_EQ(voor.huwelijken.size(), 2u);
    ASSERT_TRUE(v.WijzigingenBewaren());
    v.SluitStamboom();
    ASSERT_FALSE(v.Boom());

    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(pad, false));
    EXPECT_EQ(Opname(weer), voor);
}

// Linking a person of one's own line as a child is refused with its message and
// changes nothing: Piet's father and his son cannot become Piet's children.
TEST_F(Verwanten, AnAncestorOrADescendantChosenAsChildIsRefused)
{
    TFrmPersoon& v = Venster();
    Speel({{"RbMan", "Smit", "Jan", "ButOK"}}, [&] { v.EerstePersoonInvoeren(); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    ASSERT_NE(jan, 0u);
    v.GaNaarPersoon(jan, true);
    Speel({{"RbMan", nullptr, "Piet", "ButOK"}}, [&] { v.KindNieuwClick(2, -1); });
    const std::uint32_t piet = Nummer(QStringLiteral("Piet"));
    ASSERT_NE(piet, 0u);
    v.GaNaarPersoon(piet, true);
    Speel({{"RbMan", nullptr, "Tom", "ButOK"}}, [&] { v.KindNieuwClick(2, -1); });
    const std::uint32_t tom = Nummer(QStringLiteral("Tom"));
    ASSERT_NE(tom, 0u);
    Stamboom* boom = v.Boom();
    ASSERT_EQ(boom->GetVader(piet), jan);
    ASSERT_EQ(boom->GetVader(tom), piet);

    struct Geval
    {
        std::uint32_t getoond;
        std::uint32_t gekozen;
        const char* melding;
    };
    const Geval gevallen[] = {
        {piet, jan, "Voorouder van de persoon kan niet als kind gekoppeld worden"},
        {tom, jan, "Voorouder van de persoon kan niet als kind gekoppeld worden"},
        {jan, tom, "Nageslacht van de persoon kan niet als kind gekoppeld worden"},
    };
    const Beeld voor = Opname(*boom);
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.melding);
        v.GaNaarPersoon(g.getoond, true);
        m_meldingen.clear();
        Speel({{nullptr, nullptr, nullptr, "ButOK", g.gekozen}}, [&] { v.KindNieuwClick(2, -1); });
        EXPECT_TRUE(m_meldingen.contains(QString::fromUtf8(g.melding))) << m_meldingen.join(u'|').toStdString();
        EXPECT_EQ(Opname(*boom), voor);
    }
}

// A write cut short while a new partner is entered: the store shows why, the
// dialog stays open with nothing stored, and OK pressed again once the fault
// is gone stores the partner and links the relation.
TEST_F(Verwanten, AWriteCutShortKeepsTheDialogOpenAndTheRetryIsStored)
{
    TFrmPersoon& v = Venster();
    Speel({{"RbMan", "Smit", "Jan", "ButOK"}}, [&] { v.EerstePersoonInvoeren(); });
    const std::uint32_t jan = Nummer(QStringLiteral("Jan"));
    ASSERT_NE(jan, 0u);
    Stamboom* boom = v.Boom();
    struct Geval
    {
        const char* naam;
        std::function<void(MemberFaults)> zet;
        const char* achternaam;
        const char* voornaam;
        const char* melding;
    };
    const Geval gevallen[] = {
        {"person file", [&](MemberFaults f) { boom->Personen.SetTestFaults(std::move(f)); }, "Bos", "Anna",
         "Kan record niet toevoegen aan Persoon"},
        {"surname store",
         [&](MemberFaults f) { boom->Tekstbestand(stwf::Achternaam)->SetTestFaults(std::move(f)); }, "Wit",
         "Els", "Kan recordinformatie niet schrijven naar Achternaam"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        v.GaNaarPersoon(jan, true);
        const Beeld voor = Opname(*boom);
        m_meldingen.clear();
        g.zet(MemberFaults::Writes(10));
        bool geweigerd = false;
        std::optional<Beeld> naWeigering;
        QTimer klok;
        klok.setInterval(10);
        QObject::connect(&klok, &QTimer::timeout, [&] {
            if (!dlg->isVisible() || QApplication::activeModalWidget() != dlg || naWeigering) return;
            dlg->RbVrouw->click();
            dlg->EdtNaam->setText(QString::fromUtf8(g.achternaam));
            dlg->EdtVoornaam->setText(QString::fromUtf8(g.voornaam));
            dlg->ButOK->click();
            geweigerd = dlg->isVisible();
            naWeigering = Opname(*boom);
            g.zet({});
            dlg->ButOK->click();
        });
        klok.start();
        v.RelatieNieuwClick();
        klok.stop();
        EXPECT_TRUE(geweigerd) << "the dialog stays open";
        EXPECT_TRUE(m_meldingen.contains(QString::fromUtf8(g.melding)))
            << m_meldingen.join(u'|').toStdString();
        ASSERT_TRUE(naWeigering);
        EXPECT_EQ(*naWeigering, voor) << "nothing stored";
        ASSERT_EQ(v.Boom(), boom) << "the tree stays open";
        const std::uint32_t partner = Nummer(QString::fromUtf8(g.voornaam));
        ASSERT_NE(partner, 0u);
        EXPECT_EQ(boom->Tekstbestand(stwf::Achternaam)
                      ->Tekst(std::uint32_t(boom->GeefPersoon(partner).Persoon.Achternaam)),
                  QString::fromUtf8(g.achternaam));
        EXPECT_NE(boom->ZoekRelatie(jan, partner, RelatiePartner).Persoon, 0u);
    }
    const Beeld na = Opname(*boom);
    ASSERT_TRUE(v.WijzigingenBewaren());
    v.SluitStamboom();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(pad, false));
    EXPECT_EQ(Opname(weer), na);
}

} // namespace
