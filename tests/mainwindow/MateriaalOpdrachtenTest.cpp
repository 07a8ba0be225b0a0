// The material commands of the person page in the main window: linking files
// through the file dialog (the material folder's setting, the question for a
// file from outside), unlinking with its question, an order command from the
// picture popup, the publish box over two links, the full path on a
// Shift-click and the picture viewer on a double click.

#include "PersoonPaginasFixture.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"

#include "media/MateriaalKoppelen.h"
#include "platform/IdleSlot.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/nsStamboomSettings.h"
#include "ui/FotoVlak.h"
#include "ui/TFrmFotoViewer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/materiaal/TFrmMateriaal.h"
#include "ui/persoon/MateriaalPaneel.h"
#include "mainwindow/LijstPersoon.h"
#include "mainwindow/Programma.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Links, reorders, unlinks and publishes material through the main window's own commands and reads
// the result back from the model and the panel. OpenMetMap() must come first: it opens the pages,
// sets the material folder and installs a chooser that records its start folder and returns
// kiezen. Koppel() then fills kiezen and runs the link command, so each call acts as one visit to
// the file dialog. New links go in after the current item, which is why many tests first move the
// track bar and then check both order and index.
class MateriaalOpdrachtenTest : public PersoonPaginasTest
{
protected:
    // The window open with the material folder set; the dialog chooses kiezen.
    MateriaalPaneel& OpenMetMap()
    {
        TFrmPersoonPaginas& p = Open();
        nsStamboomSettings::Settings().Path = materiaal.Path() + u'/';
        // With no folder remembered, the first dialog starts in the material folder.
        Nsprogrammasettings::ProgramSettings.Path.Files.clear();
        // Reads kiezen when called, so one hook serves each later Koppel(). An empty list stands
        // for a cancelled dialog.
        m_hoofdvensterDiensten->KiesMateriaal = [this](const QString& start, const QString&) {
            gestart << start;
            return kiezen;
        };
        return *p.Materiaal();
    }
    QString Beeld(const QString& naam)
    {
        // A real PNG and not a dummy file, because some tests check that the panel or the viewer
        // has decoded a picture.
        QImage beeld(QSize(40, 30), QImage::Format_RGB32);
        beeld.fill(Qt::red);
        const QString pad = materiaal.FilePath(naam);
        EXPECT_TRUE(beeld.save(pad, "PNG"));
        return pad;
    }
    QStringList Paden()
    {
        QStringList uit;
        // The link holds a reference into the tree's text file, not the path itself, so each one
        // is looked up. The order is that of the shown person's links.
        for (const ARCHIVE& a : Model().Materiaal)
            uit << Venster().Boom()->Tekstbestand(stwf::MateriaalTekst)->Tekst(a.Pad);
        return uit;
    }
    void Koppel(const QStringList& bestanden)
    {
        kiezen = bestanden;
        Venster().MitMatToevoegenClick();
    }

    TempDir materiaal;
    TempDir buiten;
    QStringList kiezen;
    QStringList gestart;
};

TEST_F(MateriaalOpdrachtenTest, WithoutAMaterialFolderTheCommandOnlyInforms)
{
    OpenMetMap();
    // Undoes what OpenMetMap() has just set, after the window is already open.
    nsStamboomSettings::Settings().Path.clear();
    Koppel({Beeld("a.png")});
    // The command gives its message before it reaches the chooser, so no dialog appears.
    EXPECT_TRUE(gestart.isEmpty());
    ASSERT_FALSE(m_meldingen.isEmpty());
    // The message names the menu that holds the properties.
    EXPECT_EQ(m_meldingen.last(),
              QStringLiteral("Het pad naar de map met materiaal is niet bekend. Voer deze bij de "
                             "eigenschappen in (menu Bestand - Eigenschappen)."));
    EXPECT_TRUE(Model().Materiaal.empty());
}

TEST_F(MateriaalOpdrachtenTest, ThreeFilesAfterTheSecondOfFiveAndThePanelFollows)
{
    MateriaalPaneel& paneel = OpenMetMap();
    // Linking one by one keeps the order 1 to 5, because each new item becomes the current one and
    // the next goes in behind it.
    for (const char* naam : {"1.png", "2.png", "3.png", "4.png", "5.png"}) Koppel({Beeld(naam)});
    ASSERT_EQ(Paden(), (QStringList{"1.png", "2.png", "3.png", "4.png", "5.png"}));
    // The position counts from zero, so this is 2.png.
    Venster().TrackBarFotoChange(1);
    Koppel({Beeld("x.png"), Beeld("y.png"), Beeld("z.png")});
    EXPECT_EQ(Paden(), (QStringList{"1.png", "2.png", "x.png", "y.png", "z.png", "3.png", "4.png", "5.png"}));
    // The first of the new files becomes current. It stands at index 2, which the panel shows as
    // 3:8 because it counts from one.
    EXPECT_EQ(Model().HuidigeMediaIndex(), 2);
    EXPECT_EQ(qobject_cast<QLabel*>(paneel.Control(QStringLiteral("LblMateriaal")))->text(), QStringLiteral("3:8"));
    EXPECT_TRUE(paneel.Foto()->HeeftBeeld());
    // The dialog opened in the material folder, then in the folder of the last first file.
    EXPECT_EQ(gestart.first(), nsStamboomSettings::Settings().Path);
}

TEST_F(MateriaalOpdrachtenTest, UnlinkingTheLastItemMakesTheNewLastCurrent)
{
    OpenMetMap();
    for (const char* naam : {"1.png", "2.png", "3.png"}) Koppel({Beeld(naam)});
    // Index 2 is the last of the three items, so there is no next one to move on to after
    // unlinking.
    Venster().TrackBarFotoChange(2);
    m_antwoorden.insert(QStringLiteral("Bestand ontkoppelen?"), QuestionAnswer{6, false});
    Venster().MitMatVerwijderenClick();
    EXPECT_EQ(Paden(), (QStringList{"1.png", "2.png"}));
    // Index 2 no longer exists with two items left, so the current one moves back to 1.
    EXPECT_EQ(Model().HuidigeMediaIndex(), 1);
    // No: nothing goes.
    m_antwoorden.insert(QStringLiteral("Bestand ontkoppelen?"), QuestionAnswer{7, false});
    Venster().MitMatVerwijderenClick();
    EXPECT_EQ(Paden(), (QStringList{"1.png", "2.png"}));
}

TEST_F(MateriaalOpdrachtenTest, TheFrontItemOfThePopupMovesTheCurrentItemFirst)
{
    MateriaalPaneel& paneel = OpenMetMap();
    for (const char* naam : {"1.png", "2.png", "3.png"}) Koppel({Beeld(naam)});
    Venster().TrackBarFotoChange(2);
    // Goes through the popup's own action, so its connection to the command is tested too.
    qobject_cast<QAction*>(paneel.Control(QStringLiteral("MitMatVooraan")))->trigger();
    EXPECT_EQ(Paden(), (QStringList{"3.png", "1.png", "2.png"}));
    // The current item stays 3.png; its index goes from 2 to 0 along with it.
    EXPECT_EQ(Model().HuidigeMediaIndex(), 0);
}

TEST_F(MateriaalOpdrachtenTest, AFileFromOutsideAsksOnceAndCancelLinksNothing)
{
    OpenMetMap();
    // Not a picture, which is enough here: only the file's place matters.
    const QString bron = buiten.Write(QStringLiteral("b.png"), QByteArray("png"));
    {
        // Must exist before Koppel(), which blocks in the modal question until a button is
        // pressed. The scope ends it before the next answer is set up.
        ModalAnswerer antwoord(QStringLiteral("ButAnnuleer"));
        Koppel({bron});
        EXPECT_TRUE(antwoord.AllAnswered());
    }
    EXPECT_TRUE(Model().Materiaal.empty());
    EXPECT_FALSE(materiaal.Exists(QStringLiteral("b.png")));
    {
        ModalAnswerer antwoord(QStringLiteral("ButVerplaats"));
        Koppel({bron});
        EXPECT_TRUE(antwoord.AllAnswered());
    }
    // The link holds the name relative to the material folder, not the place the file came from.
    EXPECT_EQ(Paden(), QStringList{"b.png"});
    EXPECT_TRUE(materiaal.Exists(QStringLiteral("b.png")));
    // The source is gone, so the file was moved and not copied.
    EXPECT_FALSE(QFileInfo::exists(bron));
}

TEST_F(MateriaalOpdrachtenTest, ThePublishBoxSetsTheLinkAndTheRecordFollowsAllLinks)
{
    OpenMetMap();
    Koppel({Beeld("p.png")});
    const std::uint32_t eerste = Model().Nummer();
    // The number of the material record. The links of both persons lead to this one record, whose
    // own publish state is checked below.
    const auto nummer = std::uint32_t(Model().Materiaal.at(0).Nummer);
    Stamboom& boom = *Venster().Boom();
    // A second person shows the same file.
    const std::uint32_t tweede = boom.Personenlijst().SortedAt(0) == eerste ? boom.Personenlijst().SortedAt(1)
                                                                            : boom.Personenlijst().SortedAt(0);
    // The first person's link is published before the second one exists; the test does not touch
    // it again.
    ASSERT_TRUE(Media::PubliceerMateriaal(boom, eerste, nummer, true));
    Venster().GaNaarPersoon(tweede, false);
    Koppel({materiaal.FilePath(QStringLiteral("p.png"))});
    // Guards the checks that follow: the second person must have exactly this one link.
    ASSERT_EQ(Model().Materiaal.size(), 1u);
    auto* box = Veld<QCheckBox>(*Venster().findChild<TFrmPersoonPaginas*>(), "_PHOTPRIV");
    ASSERT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    box->click(); // private for the second person
    EXPECT_FALSE(box->isChecked());
    // The first person's link is still published, yet the record is not: one private link is
    // enough to hold it back.
    EXPECT_FALSE(boom.Materiaal.Get(nummer).Publiceren());
    box->click();
    EXPECT_TRUE(boom.Materiaal.Get(nummer).Publiceren());
    // Lists the others who show the same file, so the second person, who is on the page, is not in
    // it.
    EXPECT_EQ(Venster().GekoppeldePersonen, std::vector<std::uint32_t>{eerste});
}

TEST_F(MateriaalOpdrachtenTest, ShiftClickShowsThePathAndADoubleClickOpensTheViewer)
{
    MateriaalPaneel& paneel = OpenMetMap();
    Koppel({Beeld("v.png")});
    // Linking may have left messages, and the count below must be that of the Shift-click alone.
    m_meldingen.clear();
    Venster().FotoClick(Qt::ShiftModifier);
    ASSERT_EQ(m_meldingen.size(), 1);
    EXPECT_TRUE(m_meldingen[0].endsWith(QStringLiteral("v.png")));
    // With Shift held the double click opens nothing, so the viewer found later comes from the
    // plain one.
    Venster().FotoDblClick(Qt::ShiftModifier);
    EXPECT_TRUE(Venster().findChildren<TFrmFotoViewer*>().isEmpty());
    Venster().FotoDblClick(Qt::NoModifier);
    const auto viewers = Venster().findChildren<TFrmFotoViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_TRUE(viewers[0]->Foto()->HeeftBeeld());
    EXPECT_TRUE(viewers[0]->windowTitle().endsWith(QStringLiteral("v.png")));
    viewers[0]->close();
    (void)paneel;
}

// Making a person the reference person sets the browse buttons of the material
// panel again from the shown item, through the step the window installs with
// its pages.
TEST_F(MateriaalOpdrachtenTest, MakingTheReferenceSetsTheMaterialButtonsAgain)
{
    MateriaalPaneel& paneel = OpenMetMap();
    for (const char* naam : {"1.png", "2.png", "3.png"}) Koppel({Beeld(naam)});
    Venster().TrackBarFotoChange(1);
    const char* const knoppen[] = {"ButFotoStart", "ButFotoPrev", "ButMediaPlay", "ButFotoNext", "ButFotoEnd"};
    for (const char* naam : knoppen) {
        auto* knop = qobject_cast<QWidget*>(paneel.Control(QString::fromLatin1(naam)));
        ASSERT_NE(knop, nullptr) << naam;
        EXPECT_TRUE(knop->isEnabled()) << naam << ": the middle of three items";
        // Switched off by hand, so that finding it enabled later proves that the buttons were set
        // again.
        knop->setEnabled(false);
    }
    // ZetReferentiepersoon takes a whole record, so it is looked up by the shown person's number
    // first.
    const std::optional<PERSOON_REC> persoon = Venster().Boom()->ZoekPersoonRec(Model().Nummer());
    ASSERT_TRUE(persoon);
    Venster().ZetReferentiepersoon(*persoon);
    for (const char* naam : knoppen)
        EXPECT_TRUE(qobject_cast<QWidget*>(paneel.Control(QString::fromLatin1(naam)))->isEnabled()) << naam;
    // At the last item the buttons forward stay off.
    Venster().TrackBarFotoChange(2);
    // Enabled by hand this time, against what the last item calls for, so buttons that are off
    // afterwards were switched off by the next call.
    for (const char* naam : knoppen)
        qobject_cast<QWidget*>(paneel.Control(QString::fromLatin1(naam)))->setEnabled(true);
    Venster().ZetReferentiepersoon(*persoon);
    EXPECT_FALSE(qobject_cast<QWidget*>(paneel.Control(QStringLiteral("ButFotoNext")))->isEnabled());
    EXPECT_FALSE(qobject_cast<QWidget*>(paneel.Control(QStringLiteral("ButFotoEnd")))->isEnabled());
    EXPECT_TRUE(qobject_cast<QWidget*>(paneel.Control(QStringLiteral("ButFotoPrev")))->isEnabled());
}

TEST_F(MateriaalOpdrachtenTest, TheMaterialCommandOpensTheWindowOnceAndItFollowsThePage)
{
    *m_hoofdvensterDiensten = Programma::InstalleerHooks();
    OpenMetMap();
    Koppel({Beeld("m1.png"), Beeld("m2.png")});
    Venster().MitMateriaalClick();
    auto* venster = dynamic_cast<TFrmMateriaal*>(Zijvensters::Zoek(Zijvensters::kMateriaal));
    ASSERT_NE(venster, nullptr);
    EXPECT_TRUE(venster->isVisible());
    // One header row and the two linked items.
    EXPECT_EQ(venster->GridMateriaal->RowCount(), 3);
    // The window shows the page's current material.
    EXPECT_EQ(std::uint32_t(venster->HuidigMateriaal().Nummer), Venster().HuidigMateriaalNummer());
    Venster().MitMateriaalClick();
    // The same object as before: the second command brings up the open window and makes no new
    // one.
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kMateriaal), venster);
    // Another item on the page: the window follows it.
    Venster().TrackBarFotoChange(1);
    EXPECT_EQ(std::uint32_t(venster->HuidigMateriaal().Nummer), Venster().HuidigMateriaalNummer());
    venster->close();
}

TEST_F(MateriaalOpdrachtenTest, AFieldCommittedByALinkStoresItsNextChangeAndIdleWorkWaitsForTheDialog)
{
    OpenMetMap();
    TFrmPersoon& w = Venster();
    TFrmPersoonPaginas& p = *w.findChild<TFrmPersoonPaginas*>();
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    // Keyboard focus needs an active window, and the events must be processed before focusWidget()
    // reports the field.
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    achternaam->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // The commit before linking depends on the focus, so without it the rest would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), achternaam);
    ASSERT_EQ(IdleHandlerOwner(), static_cast<const void*>(&w));
    // Starts as true, so false afterwards proves both that the chooser ran and that the idle
    // handler was off at that moment.
    bool idleTijdensKiezen = true;
    // Replaces the chooser of OpenMetMap(), so start folders are no longer recorded here.
    m_hoofdvensterDiensten->KiesMateriaal = [&](const QString&, const QString&) {
        idleTijdensKiezen = HasIdleHandler();
        return kiezen;
    };
    // The link command commits the field first.
    achternaam->setText(QStringLiteral("Eerst"));
    Koppel({Beeld("a.png")});
    EXPECT_FALSE(idleTijdensKiezen);
    // After a completed link the window has its idle handler again, unlike after the cancelled one
    // further down.
    EXPECT_EQ(IdleHandlerOwner(), static_cast<const void*>(&w));
    EXPECT_TRUE(PersoonNaam(*w.Boom(), m_start).endsWith(QStringLiteral(" Eerst")));
    // Typing on in the same field and leaving it stores the new text.
    achternaam->setText(QStringLiteral("Daarna"));
    // The focus has not left the field since the commit, so leaving it must compare with "Eerst"
    // and not with the name it had on entry.
    p.VeldExit(achternaam);
    EXPECT_TRUE(PersoonNaam(*w.Boom(), m_start).endsWith(QStringLiteral(" Daarna")));
    // A cancelled dialog leaves the handler off until the next rebuild.
    Koppel({});
    EXPECT_FALSE(HasIdleHandler());
    // Showing the person again puts the handler back, with the same owner as at the start.
    w.ToonPersoon(false, true, true);
    EXPECT_EQ(IdleHandlerOwner(), static_cast<const void*>(&w));
}

} // namespace
