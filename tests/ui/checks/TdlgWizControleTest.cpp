// The check wizard: which boxes enable "Volgende", the pages it skips, the
// SHIFT toggle, the options it stores; a run through it with its rows handed
// on, its stop, and the markings that are written only after "Ja" and a
// successful preparation.

#include "ui/checks/TdlgWizControle.h"

#include "checks/ControleRun.h"
#include "checks/Controlelijst.h"
#include "dates/objDate.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/Passen.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <chrono>
#include <thread>

namespace {

using Check = Nsprogrammasettings::TCheck;

class TdlgWizControleTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // Must come before the reset below, or TearDown would put back the blank options instead
        // of the ones found here.
        bewaard = Nsprogrammasettings::ProgramSettings.Check;
        Nsprogrammasettings::ProgramSettings.Check = Check();
        Nsprogrammasettings::ProgramSettings.Check.AgeLimit = 100;
        InstalleerControlelijst([this](Stamboom&, std::vector<CONTROLE_REGEL> r) { rijen = std::move(r); });
        // Plain messages pass through here as well as real questions: the "geen resultaat" text
        // and the worker's error also end up in vragen. The tests that compare its size or
        // contents therefore also prove that no other message appeared.
        vorigeHaak = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            vragen << vraag.text;
            return QuestionAnswer{antwoord, false};
        });
    }
    void TearDown() override
    {
        // Both lambdas capture this fixture, so they are taken out before it goes away.
        ZetQuestionDialogHook(vorigeHaak);
        InstalleerControlelijst({});
        Nsprogrammasettings::ProgramSettings.Check = bewaard;
        KleineBoom::TearDown();
    }

    // The boxes are filled here from ProgramSettings.Check. A test that presets options must do so
    // before this call; a later change to the settings does not reach the boxes.
    std::unique_ptr<TdlgWizControle> Wizard()
    {
        auto w = std::make_unique<TdlgWizControle>(nullptr, *boom);
        w->LeesOpties();
        return w;
    }
    // Shows the run page and waits for the run's end.
    void Draai(TdlgWizControle& w)
    {
        w.show();
        // Clicks from page 0 to 2 directly, or by way of page 1 when the age check is on. A
        // disabled button ends the loop too, so a wizard that refuses to go on fails at the
        // assertion below instead of looping for ever.
        while (w.ButVolgende->isEnabled() && w.Pagina() != 2)
            w.ButVolgendeClick();
        ASSERT_EQ(w.Pagina(), 2);
        ASSERT_TRUE(WaitUntil([&] { return w.Afloop() != ControleAfloop::Bezig; }, 20000));
    }
    QStringList Bestanden() const
    {
        // Gives one string per file, its path followed by the hash of its contents. Comparing a
        // list from before a run with one from after shows an added, removed or altered file
        // alike.
        QStringList uit;
        QDirIterator it(tmp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pad = it.next();
            // A log may grow during a run without the tree's data changing, so it must not count
            // as a difference.
            if (pad.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive)) continue;
            QFile f(pad);
            if (f.open(QIODevice::ReadOnly))
                uit << pad + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        // QDirIterator promises no order; without sorting, two equal directories could give
        // unequal lists.
        uit.sort();
        return uit;
    }
    // Persons 1 and 3 older than 90, 2 young.
    void Ouden()
    {
        // The dates lie far from the limit of 90: person 3 reached that age in 1991, while person
        // 2 does so in 2090.
        Persoon(1, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = objDate(1, 1, 1900).Value(); });
        Persoon(2, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = objDate(1, 1, 2000).Value(); });
        Persoon(3, GeslachtVrouw, [](PERSOON& p) { p.GeboorteDatum = objDate(1, 1, 1901).Value(); });
        Laad();
        auto& c = Nsprogrammasettings::ProgramSettings.Check;
        // Age makes the run look for old persons, Mark makes it propose marking them as deceased.
        // Both are set before Wizard() reads the options.
        c.Age = c.Mark = true;
        c.AgeLimit = 90;
    }
    bool Overleden(std::uint32_t n) const { return Rec(n).Persoon.Vlag(PersoonVlag::Overleden); }

    Check bewaard;
    QuestionDialogHook vorigeHaak;
    std::vector<CONTROLE_REGEL> rijen;
    QStringList vragen;
    // The default answer lets the marking go ahead; the refusal test sets 7 before its run.
    int antwoord = 6;
};

} // namespace

// The exclusion box and the data box are no check by themselves. Data needs at least one of its
// parts, and a part counts only while data is on, so each half is tried alone and then both
// together.
TEST_F(TdlgWizControleTest, VolgendeAlleenMetEenGekozenControle)
{
    struct Geval
    {
        const char* naam;
        std::vector<const char*> aan;
        bool volgende;
    };
    const Geval gevallen[] = {
        {"niets", {}, false},
        {"alleen uitgesloten", {"ChkUitgesloten"}, false},
        {"zonder relatie", {"ChkGR"}, true},
        {"dubbel", {"ChkDubbel"}, true},
        {"database", {"ChkInconsistentie"}, true},
        {"leeftijd", {"ChkLeeftijd"}, true},
        {"geslacht", {"ChkGeslacht"}, true},
        {"levenloos", {"ChkLevenloos"}, true},
        {"data zonder onderdeel", {"ChkData"}, false},
        {"onderdeel zonder data", {"ChkPersoon", "ChkFeit"}, false},
        {"data met feiten", {"ChkData", "ChkFeit"}, true},
        {"data met ouders", {"ChkData", "ChkOuders"}, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        auto w = Wizard();
        for (const char* naam : g.aan) {
            auto* box = w->findChild<QCheckBox*>(QString::fromUtf8(naam));
            ASSERT_TRUE(box);
            box->setChecked(true);
        }
        // setChecked does not emit clicked, so the handlers that work out the buttons are called
        // by hand.
        w->ChkDataClick();
        w->ChkLeeftijdClick();
        EXPECT_EQ(w->ButVolgende->isEnabled(), g.volgende);
        // Excluding persons means something only beside a chosen check, so this box is enabled in
        // exactly the same cases as "Volgende".
        EXPECT_EQ(w->ChkUitgesloten->isEnabled(), g.volgende);
    }
}

TEST_F(TdlgWizControleTest, DataUitZetOnderdelenUitEnBewaartZeAlsOnwaar)
{
    auto w = Wizard();
    for (QCheckBox* b : {w->ChkData, w->ChkPersoon, w->ChkPartner, w->ChkKinderen, w->ChkOuders, w->ChkFeit})
        b->setChecked(true);
    w->ChkDataClick();
    EXPECT_TRUE(w->ChkFeit->isEnabled());
    EXPECT_TRUE(w->ButVolgende->isEnabled());
    // Unlike setChecked, click runs the box's handler, so no call by hand is needed from here on.
    w->ChkData->click();
    for (QCheckBox* b : {w->ChkPersoon, w->ChkPartner, w->ChkKinderen, w->ChkOuders, w->ChkFeit}) {
        EXPECT_FALSE(b->isEnabled());
        // The parts keep their ticks while disabled. The stored options must come out false all
        // the same, so saving has to look at data as well as at each part.
        EXPECT_TRUE(b->isChecked());
    }
    EXPECT_FALSE(w->ButVolgende->isEnabled());
    w->BewaarOpties();
    const Check& c = Nsprogrammasettings::ProgramSettings.Check;
    EXPECT_FALSE(c.DateOrder);
    EXPECT_FALSE(c.Person || c.Partner || c.Child || c.Parent || c.Fact);

    // Turning data on again brings the kept ticks back into force: four parts are stored as true
    // without being ticked anew, and only the parents, unticked here, come out false. The
    // reference c sees this second save too.
    w->ChkData->click();
    w->ChkOuders->setChecked(false);
    w->BewaarOpties();
    EXPECT_TRUE(c.DateOrder && c.Person && c.Partner && c.Child && c.Fact);
    EXPECT_FALSE(c.Parent);
}

TEST_F(TdlgWizControleTest, OptiesHeenEnTerug)
{
    Check& c = Nsprogrammasettings::ProgramSettings.Check;
    c.NoRelation = c.Stillborn = c.Excluded = c.Mark = true;
    c.AgeLimit = 85;
    auto w = Wizard();
    EXPECT_TRUE(w->ChkGR->isChecked());
    EXPECT_TRUE(w->ChkLevenloos->isChecked());
    EXPECT_TRUE(w->ChkActieOverleden->isChecked());
    EXPECT_EQ(w->EdtLeeftijd->text(), QStringLiteral("85"));
    // Clears the settings through the reference, so the values found after saving can only come
    // from the wizard's controls.
    c = Check();
    w->BewaarOpties();
    // Mark and the limit of 85 survive although the age check itself is off: they are stored
    // independently of it.
    EXPECT_TRUE(c.NoRelation && c.Stillborn && c.Excluded && c.Mark);
    EXPECT_FALSE(c.Double || c.Database || c.Age || c.Gender);
    EXPECT_EQ(c.AgeLimit, 85);
}

// The pages have no tabs, so the window check sees only the first: each page
// is shown here in turn at every font size, every text whole and inside.
TEST_F(TdlgWizControleTest, ElkePaginaPastBijElkeLettergrootte)
{
    // The fixture keeps only the check options, so this test restores the font size itself.
    const int vorige = nsStirwenSettings::PreferencesMain.FontSize;
    for (const int grootte : {10, 12, 16}) {
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        // A new wizard for each size, made after the size is set, so that it is built with that
        // font.
        auto w = Wizard();
        w->show();
        for (int pagina = 0; pagina < w->PageControl->count(); ++pagina) {
            SCOPED_TRACE(testing::Message() << "lettergrootte " << grootte << ", pagina " << pagina);
            w->PageControl->setCurrentIndex(pagina);
            // Lets the pending layout and paint events of the new page run before its texts are
            // measured.
            QApplication::processEvents();
            // Comparing with an empty list, rather than testing for emptiness, makes a failure
            // print the defects found.
            EXPECT_EQ(passen::Gebreken(*w), QStringList());
        }
        w->hide();
    }
    nsStirwenSettings::PreferencesMain.FontSize = vorige;
}

TEST_F(TdlgWizControleTest, LeeftijdSlaatDeActiepaginaOverOfToontHem)
{
    Persoon(1, GeslachtMan);
    Laad();
    auto w = Wizard();
    w->ChkLeeftijd->click();
    w->show();
    EXPECT_EQ(w->Pagina(), 0);
    w->ButVolgendeClick();
    EXPECT_EQ(w->Pagina(), 1);
    EXPECT_TRUE(w->ButVorige->isEnabled());
    EXPECT_EQ(HelpContext(w.get()), TdlgWizControle::kHelpActie);
    // An age that is not a whole number from 0 to 999 starts nothing.
    for (const char* fout : {"", "abc", "-5", "1.5", "9 9"}) {
        // No handler is called here: changing the text must by itself bring the button up to date.
        w->EdtLeeftijd->setText(QString::fromUtf8(fout));
        EXPECT_FALSE(w->ButVolgende->isEnabled()) << fout;
    }
    w->EdtLeeftijd->setText(QStringLiteral("95"));
    EXPECT_TRUE(w->ButVolgende->isEnabled());
    w->ButVorigeClick();
    EXPECT_EQ(w->Pagina(), 0);
    EXPECT_FALSE(w->ButVorige->isEnabled());
    EXPECT_EQ(HelpContext(w.get()), TdlgWizControle::kHelpKeuze);
    // Without the age check "Volgende" goes straight to the run.
    w->ChkLeeftijd->click();
    w->ChkGeslacht->click();
    w->ButVolgendeClick();
    EXPECT_EQ(w->Pagina(), 2);
    EXPECT_FALSE(w->ButVolgende->isEnabled());
    EXPECT_EQ(w->ButOK->text(), QStringLiteral("OK"));
    ASSERT_TRUE(WaitUntil([&] { return w->Afloop() != ControleAfloop::Bezig; }));
    // Nothing here calls BewaarOpties, so starting the run has stored the options. The 95 typed on
    // the action page is kept even though the age check was switched off afterwards.
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Check.AgeLimit, 95);
}

TEST_F(TdlgWizControleTest, ShiftKlikGeeftAlleVakjesDezelfdeStand)
{
    auto w = Wizard();
    // A click runs the box's own handler; the SHIFT toggle follows it.
    w->ChkGR->click();
    // The click has already ticked this box, and the toggle copies that new state to the others.
    // Called before the click it would spread the old state.
    w->ChkGRMouseUp(w->ChkGR, true);
    for (QCheckBox* b : w->Panel1->findChildren<QCheckBox*>()) {
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    // The age box is now on, so the next page is the action page. Once the toggle has cleared it,
    // the expected page becomes 2.
    EXPECT_EQ(w->VolgendePagina, 1);
    EXPECT_TRUE(w->ButVolgende->isEnabled());
    w->ChkData->click();
    w->ChkGRMouseUp(w->ChkData, true);
    for (QCheckBox* b : w->Panel1->findChildren<QCheckBox*>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // Clearing the boxes must also update what depends on them: with data off its parts are
    // disabled again.
    EXPECT_FALSE(w->ChkFeit->isEnabled());
    EXPECT_EQ(w->VolgendePagina, 2);
    EXPECT_FALSE(w->ButVolgende->isEnabled());
    // Without SHIFT only the box itself changes.
    w->ChkGR->click();
    w->ChkGRMouseUp(w->ChkGR, false);
    EXPECT_FALSE(w->ChkDubbel->isChecked());
}

TEST_F(TdlgWizControleTest, EenRunGeeftDeRijenAanDeControlelijst)
{
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtOnbekend);
    Laad();
    Nsprogrammasettings::ProgramSettings.Check.Gender = true;
    auto w = Wizard();
    Draai(*w);
    EXPECT_EQ(w->Afloop(), ControleAfloop::Klaar);
    ASSERT_EQ(rijen.size(), 1u);
    // Only person 2, whose sex is unknown, gives a row.
    EXPECT_EQ(rijen[0].Persoon1, 2);
    EXPECT_FALSE(w->isVisible());
    // The wizard closes itself after the run; 1 is QDialog::Accepted.
    EXPECT_EQ(w->result(), 1);
    EXPECT_TRUE(vragen.isEmpty());
}

TEST_F(TdlgWizControleTest, ZonderBevindingenDeMeldingGeenResultaat)
{
    Persoon(1, GeslachtMan);
    Laad();
    Nsprogrammasettings::ProgramSettings.Check.Gender = true;
    auto w = Wizard();
    Draai(*w);
    EXPECT_TRUE(rijen.empty());
    EXPECT_EQ(vragen, QStringList({QStringLiteral("Er is geen resultaat gevonden.")}));
}

TEST_F(TdlgWizControleTest, AnnuleerTijdensDeRunStoptDeWerker)
{
    // Far more persons than the ten at which the worker is held, so a stop that went unnoticed
    // would show as a higher count.
    for (std::uint32_t n = 1; n <= 50; ++n)
        Persoon(n, GeslachtOnbekend);
    Laad();
    Nsprogrammasettings::ProgramSettings.Check.Gender = true;
    // Taken after Laad, so that files written while loading do not count as changes by the run.
    const QStringList voor = Bestanden();
    auto w = Wizard();
    // Counted in the worker's thread and read in the test's, hence atomic.
    std::atomic<int> personen{0};
    TdlgWizControle* wiz = w.get();
    // The worker waits in its tenth person until the stop request comes.
    w->FaseHaak = [&](int fase) {
        // The count goes up only at the end of a person, because || skips the increment for other
        // phases. Persons 1 to 9 return at once; the tenth falls through to the waiting loop.
        if (fase != ControleRun::NaPersoon || ++personen != 10) return;
        while (!wiz->Draad()->Voortgang().afbreken.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    w->show();
    w->ButVolgendeClick();
    // Makes sure that the worker is held in the hook, so the click below always lands in the
    // middle of a run.
    ASSERT_TRUE(WaitUntil([&] { return personen.load() >= 10; }));
    EXPECT_TRUE(w->Bezig());
    w->ButOK->click();
    // Checked without waiting: the click must not return before the worker has ended and the
    // outcome is set.
    EXPECT_EQ(w->Afloop(), ControleAfloop::Onderbroken);
    // Still 10: the worker notices the request before it finishes another person.
    EXPECT_EQ(personen.load(), 10);
    EXPECT_TRUE(rijen.empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Bestanden(), voor);
}

TEST_F(TdlgWizControleTest, MarkerenNaNeeSchrijftNiets)
{
    Ouden();
    const QStringList voor = Bestanden();
    antwoord = 7;
    bool voorbereid = false;
    auto w = Wizard();
    // Assigns and returns true, so the flag tells whether the preparation was called, and it would
    // have succeeded.
    w->ZetVoorbereiding([&] { return voorbereid = true; });
    Draai(*w);
    ASSERT_EQ(vragen.size(), 1);
    EXPECT_TRUE(vragen[0].contains(QStringLiteral("personen van 90 jaar en ouder")));
    EXPECT_TRUE(vragen[0].endsWith(QStringLiteral("Aantal personen: 2")));
    EXPECT_FALSE(voorbereid);
    EXPECT_FALSE(Overleden(1) || Overleden(3));
    EXPECT_EQ(Bestanden(), voor);
    // Refusing the marking does not discard the findings: both rows still reach the list, and
    // their text says that nothing was marked.
    ASSERT_EQ(rijen.size(), 2u);
    EXPECT_TRUE(rijen[0].Tekst.endsWith(QStringLiteral("(niet gemarkeerd als overleden)\r\n")));
}

TEST_F(TdlgWizControleTest, MarkerenZonderGeslaagdeKopieSchrijftNiets)
{
    Ouden();
    const QStringList voor = Bestanden();
    auto w = Wizard();
    // The question is answered with "Ja" here, so the failed preparation alone must hold back the
    // marking.
    w->ZetVoorbereiding([] { return false; });
    Draai(*w);
    EXPECT_EQ(vragen.size(), 1);
    EXPECT_FALSE(Overleden(1) || Overleden(3));
    EXPECT_EQ(Bestanden(), voor);
}

TEST_F(TdlgWizControleTest, MarkerenNaJaEnKopieSchrijftAlleenDeVoorgesteldePersonen)
{
    Ouden();
    auto w = Wizard();
    bool voorbereid = false;
    w->ZetVoorbereiding([&] {
        voorbereid = true;
        return true;
    });
    Draai(*w);
    EXPECT_EQ(vragen.size(), 1);
    EXPECT_TRUE(voorbereid);
    EXPECT_TRUE(Overleden(1));
    EXPECT_TRUE(Overleden(3));
    EXPECT_FALSE(Overleden(2));
    // Persons 1 and 3 each give a row; person 2, below the limit, gives none and stays unmarked.
    ASSERT_EQ(rijen.size(), 2u);
    for (const CONTROLE_REGEL& r : rijen)
        EXPECT_TRUE(r.Tekst.endsWith(QStringLiteral("(automatisch gemarkeerd als overleden)\r\n")));
}

TEST_F(TdlgWizControleTest, OuderRelatiecodesViaDeWizard)
{
    EXPECT_EQ(TdlgWizControle::RelatiecodeTekst(1), QStringLiteral("Relatiecodes met ouders inconsistent"));
    EXPECT_EQ(TdlgWizControle::RelatiecodeTekst(2), QStringLiteral("Relatiecode tussen de ouders inconsistent"));
    // A code without a text gives an empty string.
    EXPECT_TRUE(TdlgWizControle::RelatiecodeTekst(0).isEmpty());
}

TEST_F(TdlgWizControleTest, EenFoutInDeWerkerWordtGetoondEnLaatNietsAchter)
{
    Ouden();
    const QStringList voor = Bestanden();
    auto w = Wizard();
    w->FaseHaak = [](int fase) {
        // Thrown inside the worker, so it has to be caught there and carried to the wizard, which
        // shows the text and reports Mislukt.
        if (fase == 3) throw StwError(QStringLiteral("Het relatiebestand kan niet gelezen worden"));
    };
    bool voorbereid = false;
    w->ZetVoorbereiding([&] { return voorbereid = true; });
    Draai(*w);
    EXPECT_EQ(w->Afloop(), ControleAfloop::Mislukt);
    // The exact list shows that the error is the only message: neither the marking question nor
    // "geen resultaat" follows a failed run, although Ouden() switched marking on.
    EXPECT_EQ(vragen, QStringList{QStringLiteral("Het relatiebestand kan niet gelezen worden")});
    EXPECT_TRUE(rijen.empty());
    EXPECT_FALSE(voorbereid);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Bestanden(), voor);
}
