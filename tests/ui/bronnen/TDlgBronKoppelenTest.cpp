// The source-linking dialog as an opener uses it: set the tree, hand it the link
// record, show it, read the record. Choosing from the list, clearing the input,
// the checks of OK before anything is stored, the results, the place kept in the
// settings, and what hiding leaves behind.

#include "ui/bronnen/TDlgBronKoppelen.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "support/KeyPress.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "ui/StirwenHelp.h"
#include "ui/bronnen/BronnenBoom.h"
#include "ui/bronnen/TCmpBronEdit.h"
#include "ui/bronnen/TCmpBronnen.h"
#include "ui/grid/TAdvStringGrid.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Shows the linking dialog the way an opener does and reads the link record back after it closes.
// Toon hands over the tree and the record and shows the dialog, KiesRij makes a source current in
// the embedded list, and the tests then press buttons or call their handlers. Hiding the dialog
// takes the tree away from it again, so Toon has to run before each showing. The tests look at the
// record, the result code, the messages and the number of texts in the note store.
class TDlgBronKoppelenTest : public BronnenBoom
{
protected:
    void SetUp() override
    {
        BronnenBoom::SetUp();
        // The last two numbers are the height and then the width: a later test finds the dialog
        // 560 wide and 540 high.
        ProgramSettings.Connect = {40, 50, 540, 560};
        dlg = std::make_unique<TDlgBronKoppelen>();
    }
    void TearDown() override
    {
        // The dialog goes before the fixture takes down the tree it may still point to.
        dlg.reset();
        BronnenBoom::TearDown();
    }
    // What an opener does before it shows the dialog.
    void Toon(std::int32_t gebeurtenis, std::uint8_t nieuw = 0, const BRON& bron = BRON(0))
    {
        BRON_INVOER invoer;
        invoer.Gebeurtenis = gebeurtenis;
        invoer.NieuweBron = nieuw;
        invoer.Bron = bron;
        // The tree comes first, because a dialog without one refuses to be shown. The record
        // follows before show, so that the title, the type and the fields are right when the
        // dialog appears.
        dlg->ZetStamboom(boom.get());
        dlg->ToonBron(invoer);
        dlg->show();
        QApplication::processEvents();
    }
    // Makes the list row of the source current.
    void KiesRij(std::int32_t nummer)
    {
        // The grid follows the order of the tree's list, with the header in row 0, so the source
        // at index i stands in row i + 1. For an unknown number the row stays where it was and the
        // check below fails.
        for (std::uint32_t i = 0; i < boom->Bronnen.Count(); ++i)
            if (boom->Bronnen[i]->Nummer == nummer) dlg->Bronnen->Grid->ZetRow(int(i) + 1);
        ASSERT_EQ(dlg->Bronnen->GeselecteerdeBron(), nummer);
    }
    QLineEdit* Archief() const { return dlg->BronEdit->EdtArchief; }
    QLineEdit* Akte() const { return dlg->BronEdit->EdtAkte; }

    std::unique_ptr<TDlgBronKoppelen> dlg;
};

TEST_F(TDlgBronKoppelenTest, AChoiceKeepsItsOwnTypeWhicheverWayItIsMade)
{
    const struct
    {
        const char* name;
        // Both ways of choosing are run through the same checks: the button by a click, the double
        // click by calling the grid's handler directly.
        std::function<void(TDlgBronKoppelen&)> kies;
    } manieren[] = {
        {"button", [](TDlgBronKoppelen& d) { d.ButKiesUItLijst->click(); }},
        {"double click", [](TDlgBronKoppelen& d) { d.Bronnen->Grid->OnDblClick(); }},
    };
    for (const auto& m : manieren) {
        SCOPED_TRACE(m.name);
        Toon(7);
        KiesRij(3);
        m.kies(*dlg);
        // A choice ends the input mode. The fields show the chosen source but are closed, since
        // they now belong to a source that already exists.
        EXPECT_FALSE(dlg->Invoermodus());
        EXPECT_EQ(dlg->Invoer().Bron.Nummer, 3);
        EXPECT_EQ(Archief()->text(), QStringLiteral("Gemeentearchief"));
        EXPECT_FALSE(Archief()->isEnabled());
        EXPECT_FALSE(Akte()->isEnabled());
        // The type list still shows the event's type; the chosen source keeps its own.
        EXPECT_EQ(dlg->CmbBrontype->currentIndex(), 7);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Overlijden"));
        // Counted before OK and compared afterwards: a chosen source refers to texts that are
        // already stored, so linking it must not add one.
        const std::uint32_t teksten = NotitieAantal();
        dlg->ButOK->click();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), TDlgBronKoppelen::kResultaatOK);
        // Type 2 is the source's own type, Doop. The type list still stands on 7, the event's
        // type, and OK must not copy that over a chosen source.
        EXPECT_EQ(dlg->Invoer().Bron.Type, 2);
        EXPECT_EQ(dlg->Invoer().Bron.Archief, boom->Bronnen.Get(3).Archief);
        EXPECT_EQ(dlg->Invoer().Bron.Notitie, boom->Bronnen.Get(3).Notitie);
        EXPECT_EQ(NotitieAantal(), teksten);
    }
}

TEST_F(TDlgBronKoppelenTest, ShowingWithATreeFillsTheListAndAChoiceOnTheHeaderChangesNothing)
{
    Toon(0);
    EXPECT_EQ(dlg->Bronnen->Grid->RowCount(), 13);
    // An invalid index leaves no data row current, which the list reports as source 0.
    dlg->Bronnen->Grid->setCurrentIndex(QModelIndex()); // the header row
    ASSERT_EQ(dlg->Bronnen->GeselecteerdeBron(), 0);
    // Typed text serves as the mark here: a choice that went through would replace it and close
    // the field.
    Archief()->setText(QStringLiteral("Getypt"));
    dlg->ButKiesUItLijstClick();
    dlg->Bronnen->Grid->OnDblClick();
    EXPECT_TRUE(dlg->Invoermodus());
    EXPECT_EQ(dlg->Invoer().Bron.Nummer, 0);
    EXPECT_EQ(Archief()->text(), QStringLiteral("Getypt"));
    EXPECT_TRUE(Archief()->isEnabled());
}

TEST_F(TDlgBronKoppelenTest, ClearingKeepsTheNewSourceFlagAndOpensTheFields)
{
    // Clearing empties the source in the record and opens the fields, but the flag that came from
    // the opener has to survive. It is therefore tried with both values.
    for (const std::uint8_t nieuw : {std::uint8_t(0), std::uint8_t(1)}) {
        SCOPED_TRACE(int(nieuw));
        Toon(9, nieuw);
        KiesRij(5);
        dlg->ButKiesUItLijstClick();
        ASSERT_FALSE(dlg->Invoermodus());
        dlg->ButWisInvoer->click();
        EXPECT_TRUE(dlg->Invoermodus());
        EXPECT_EQ(dlg->Invoer().NieuweBron, nieuw);
        EXPECT_EQ(dlg->Invoer().Bron.Nummer, 0);
        EXPECT_EQ(Archief()->text(), QString());
        EXPECT_EQ(Akte()->text(), QString());
        EXPECT_TRUE(Archief()->isEnabled());
        EXPECT_TRUE(Akte()->isEnabled());
        dlg->hide();
    }
}

TEST_F(TDlgBronKoppelenTest, OKStoresTheTypedSourceWithTheArchiveTrimmed)
{
    Toon(4);
    // The opener asked for type 4 and the user picks 5. For a typed source the record takes what
    // the list shows.
    dlg->CmbBrontype->setCurrentIndex(5);
    Archief()->setText(QStringLiteral("  Nieuw Archief  "));
    Akte()->setText(QStringLiteral("42"));
    dlg->ButOK->click();
    ASSERT_EQ(dlg->result(), TDlgBronKoppelen::kResultaatOK);
    const BRON& bron = dlg->Invoer().Bron;
    EXPECT_EQ(bron.Type, 5);
    EXPECT_EQ(bron.Akte, 42);
    // The record holds the archive as a number in the note store, so the text is read back from
    // there. The spaces around it are gone, while the one inside stays.
    EXPECT_EQ(QString(boom->Tekstbestand(stwf::Notitie)->Tekst(bron.Archief)),
              QStringLiteral("Nieuw Archief"));
    EXPECT_TRUE(meldingen.isEmpty());
}

TEST_F(TDlgBronKoppelenTest, OKChecksEverythingBeforeItStoresTheArchive)
{
    // The cases with a wrong deed or without a type carry a good archive, so an archive stored too
    // early would show up in the store. Spaces count as empty, and 2147483648 is one more than a
    // signed 32-bit number can hold.
    const struct
    {
        const char* name;
        const char* archief;
        const char* akte;
        int type;
        bool alleenLezen;
        QString melding;
    } cases[] = {
        {"both empty", "  ", " ", 0, false, "Voer minimaal een van de velden in."},
        {"pasted deed", "Nieuw Archief", "12a", 0, false, "'12a' is geen geldig geheel getal."},
        {"deed too large", "Nieuw Archief", "2147483648", 0, false,
         "'2147483648' is geen geldig geheel getal."},
        {"negative deed", "Nieuw Archief", "-3", 0, false, "'-3' is geen geldig geheel getal."},
        {"no type", "Nieuw Archief", "5", -1, false, "Kies het type van de bron."},
        {"read-only", "Nieuw Archief", "5", 0, true, "Het archief kan niet worden opgeslagen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        meldingen.clear();
        Toon(0);
        dlg->CmbBrontype->setCurrentIndex(c.type);
        Archief()->setText(QString::fromUtf8(c.archief));
        Akte()->setText(QString::fromUtf8(c.akte));
        const std::uint32_t teksten = NotitieAantal();
        // Read-only, and this thread is not the store's owner.
        nsStirwen::ReadOnlyMode = c.alleenLezen;
        if (c.alleenLezen) nsStirwen::StoreThreadId = 0;
        dlg->OKBtnClick(TDlgBronKoppelen::kResultaatOK);
        // Put back before the checks, because a failed ASSERT leaves the test at once and would
        // otherwise leave the read-only state behind for later tests.
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        // A refusal keeps the dialog open, so that the user can correct the input.
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_FALSE(meldingen.isEmpty());
        EXPECT_EQ(meldingen.last(), c.melding);
        EXPECT_EQ(NotitieAantal(), teksten);
        // 0 is the answer for a text that is not in the store. Together with the unchanged count,
        // it shows that neither this archive nor another text was added.
        EXPECT_EQ(boom->Tekstbestand(stwf::Notitie)->FindText(u"Nieuw Archief"), 0u);
        EXPECT_EQ(dlg->Invoer().Bron.Archief, 0u);
        dlg->hide();
    }
}

TEST_F(TDlgBronKoppelenTest, NextAndCancelGiveTheirResultsAndThePlaceIsKept)
{
    Toon(2);
    EXPECT_EQ(dlg->ButVolgende->text(), QStringLiteral("Volgende koppelen"));
    EXPECT_TRUE(dlg->ButKiesUItLijst->isVisible());
    EXPECT_EQ(dlg->width(), 560);
    EXPECT_EQ(dlg->height(), 540);
    dlg->move(60, 70);
    dlg->resize(580, 550);
    // The archive stays empty here: one filled field is enough for a source.
    Akte()->setText(QStringLiteral("8"));
    dlg->ButVolgende->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), TDlgBronKoppelen::kResultaatVolgende);
    EXPECT_EQ(dlg->Invoer().Bron.Akte, 8);
    EXPECT_EQ(dlg->Invoer().Bron.Type, 2);
    const auto& plek = ProgramSettings.Connect;
    // Hiding has written the place to the settings. The position is compared with what the dialog
    // itself reports, the size with the numbers set above.
    EXPECT_EQ(plek.ScreenLeft, dlg->x());
    EXPECT_EQ(plek.ScreenTop, dlg->y());
    EXPECT_EQ(plek.ScreenWidth, 580);
    EXPECT_EQ(plek.ScreenHeight, 550);

    // With the flag for a new source set, the button gets another caption and choosing from the
    // list is not offered.
    Toon(2, 1);
    EXPECT_EQ(dlg->ButVolgende->text(), QStringLiteral("Volgende toevoegen"));
    EXPECT_FALSE(dlg->ButKiesUItLijst->isVisible());
    Akte()->setText(QStringLiteral("9"));
    dlg->CancelBtn->click();
    EXPECT_EQ(dlg->result(), TDlgBronKoppelen::kResultaatAnnuleer);
    // Cancel does not read the fields, so the typed 9 does not reach the record.
    EXPECT_EQ(dlg->Invoer().Bron.Akte, 0);
}

TEST_F(TDlgBronKoppelenTest, WithoutAStoredSizeTheDialogGetsItsStandardClientSize)
{
    // A stored size of zero means that there is none yet, and the dialog falls back on its own
    // size.
    ProgramSettings.Connect = {40, 50, 0, 0};
    Toon(0);
    EXPECT_EQ(dlg->width(), 484);
    // The dialog is never lower than its minimum of 500.
    EXPECT_EQ(dlg->height(), 500);
}

TEST_F(TDlgBronKoppelenTest, TheTypeListAndTheRecordAsShown)
{
    QStringList typen;
    // The place of a name in the list is the type number that goes into the record, so the order
    // of these twelve must stay as it is.
    for (int i = 0; i < dlg->CmbBrontype->count(); ++i)
        typen << dlg->CmbBrontype->itemText(i);
    EXPECT_EQ(typen, (QStringList{"Geboorte", "Geboorteaangifte", "Doop", "Ondertrouw", "Huwelijk",
                                  "KerkelijkHuwelijk", "Scheiding", "Overlijden", "Overlijdenaangifte",
                                  "Begrafenis", "Feit", "Overig"}));
    BRON bron = *boom->Bronnen.Find(4);
    // The event number decides the title and the selected type, while the record fills the archive
    // and the deed.
    Toon(11, 0, bron);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Overig"));
    EXPECT_EQ(dlg->CmbBrontype->currentIndex(), 11);
    EXPECT_EQ(Archief()->text(), QStringLiteral("Noord-Hollands Archief"));
    EXPECT_EQ(Akte()->text(), QStringLiteral("200"));
    EXPECT_EQ(dlg->focusWidget(), Archief());
    dlg->hide();
    // "Alle" is no type of a source: nothing is selected and OK refuses.
    Toon(12);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Alle"));
    EXPECT_EQ(dlg->CmbBrontype->currentIndex(), -1);
}

TEST_F(TDlgBronKoppelenTest, HidingClearsTheFlagTheIdleHandlerTheTreeAndRestoresThePersonList)
{
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtVrouw);
    Laad();
    // A narrowed list, as the relation dialog leaves it while it shows.
    boom->Personenlijst().Remove(Rec(1));
    ASSERT_EQ(boom->Personenlijst().SortedCount(), 1u);
    Toon(0);
    // While the dialog shows, it holds the tree's dialog flag and the idle handler. Hiding has to
    // give up both, or the application would go on as if the dialog were still open.
    EXPECT_EQ(boom->DialoogVlag, 1);
    EXPECT_EQ(IdleHandlerOwner(), dlg.get());
    dlg->CancelBtn->click();
    EXPECT_EQ(boom->DialoogVlag, 0);
    EXPECT_NE(IdleHandlerOwner(), dlg.get());
    // Person 1 is back: hiding rebuilds the full list, whatever part of it was left out while the
    // dialog was open.
    EXPECT_EQ(boom->Personenlijst().SortedCount(), 2u);
    EXPECT_EQ(dlg->Boom(), nullptr);
    EXPECT_EQ(dlg->Bronnen->GeefStamboom(), nullptr);
    EXPECT_EQ(dlg->Bronnen->Grid->RowCount(), 1);
}

TEST_F(TDlgBronKoppelenTest, ShowingWithoutATreeIsRefused)
{
    LogCapture log;
    // exec returns at once with the cancel result instead of waiting for a dialog that is not
    // there. Each of the two attempts, exec and show, writes its own line in the log.
    EXPECT_EQ(dlg->exec(), TDlgBronKoppelen::kResultaatAnnuleer);
    dlg->show();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), TDlgBronKoppelen::kResultaatAnnuleer);
    EXPECT_EQ(log.Count(QStringLiteral("tonen zonder stamboom geweigerd")), 2);
    EXPECT_EQ(boom->DialoogVlag, 0);
}

TEST_F(TDlgBronKoppelenTest, F1AsksForHelp)
{
    Toon(0);
    // The key goes to a field inside the dialog and not to the dialog itself, so the request for
    // help has to work from where the user is typing.
    Archief()->setFocus();
    PressKey(Archief(), Qt::Key_F1);
    EXPECT_EQ(StirwenHelp::Instance().LastContext(), 0);
    ASSERT_FALSE(meldingen.isEmpty());
    EXPECT_TRUE(meldingen.last().startsWith(QStringLiteral("Het helpbestand")));
}

} // namespace
