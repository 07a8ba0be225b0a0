// A write cut short while a field of the person page is stored: the message is
// shown, the program goes on, the page shows the stored value and the next edit
// after the fault is written.

#include "PersoonPaginasFixture.h"

#include "mainwindow/LijstPersoon.h"
#include "store/DataFile.h"
#include "store/TxtFile.h"
#include "ui/persoon/TFrmPersoonPaginas.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// One case of the parameterised test: which store fails and what the user must then be told.
struct Afkapping
{
    // Becomes the suffix of the test name, so it must be unique and limited to letters and digits.
    const char* naam;
    bool achternamen; // the surname store, else the person file
    // Compared with whole messages, so spacing counts, including the double space in the person
    // file's text.
    const char* melding;
};

class SchrijffoutOpPagina : public PersoonPaginasTest, public ::testing::WithParamInterface<Afkapping>
{
protected:
    // Sends the focus loss straight to the field, so the test does not depend on which widget
    // really has focus. The events posted in response are handled before it returns.
    void Verlaat(QLineEdit* veld)
    {
        QFocusEvent uit(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(veld, &uit);
        QApplication::processEvents();
    }

    // Also takes a fault away again, when called with an empty MemberFaults.
    void ZetFout(Stamboom& boom, MemberFaults fout)
    {
        if (GetParam().achternamen)
            boom.Tekstbestand(stwf::Achternaam)->ZetTestFaults(std::move(fout));
        else
            boom.Personen.ZetTestFaults(std::move(fout));
    }
};

TEST_P(SchrijffoutOpPagina, SurnameIsRefusedWithItsMessageAndTheNextEditIsWritten)
{
    TFrmPersoonPaginas& p = Open();
    TFrmPersoon& w = Venster();
    Stamboom& boom = *w.Boom();
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    const QString getoond = achternaam->text();
    const QString naam = PersoonNaam(boom, m_start);
    // A copy from before the edit, kept to compare with the file after the failed write.
    const std::optional<PERSOON_REC> opgeslagen = boom.Personenlijst().Find(m_start);
    ASSERT_TRUE(opgeslagen);
    const std::uint32_t slot = std::uint32_t(opgeslagen->Persoon.Slot);

    // The record's status and part of its bytes reach the file; the disk takes
    // the old bytes back.
    MemberFaults fout = MemberFaults::Writes(GetParam().achternamen ? 10 : 60);
    fout.transient = true;
    ZetFout(boom, fout);
    // Drops earlier messages, so that one found below belongs to this edit.
    m_meldingen.clear();
    p.VeldEnter(achternaam);
    achternaam->setText(QStringLiteral("Schrijffout"));
    Verlaat(achternaam);
    // The fault must be gone before the second edit, which has to reach the file.
    ZetFout(boom, {});

    EXPECT_TRUE(m_meldingen.contains(QString::fromUtf8(GetParam().melding)))
        << m_meldingen.join(u'|').toStdString();
    // Stops the test here on failure, because boom refers to this tree and is used below.
    ASSERT_EQ(w.Boom(), &boom) << "the tree stays open";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(achternaam->text(), getoond);
    EXPECT_EQ(PersoonNaam(boom, m_start), naam);
    PERSOON inBestand;
    ASSERT_EQ(boom.Personen.LeesRecordUitDataBestand(inBestand, slot), objDataFile::LeesOk);
    // Comparing every byte also catches a half-written record whose damage lies outside the name.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&inBestand), sizeof inBestand),
              QByteArray(reinterpret_cast<const char*>(&opgeslagen->Persoon), sizeof inBestand));

    p.VeldEnter(achternaam);
    achternaam->setText(QStringLiteral("Hersteld"));
    Verlaat(achternaam);
    EXPECT_EQ(achternaam->text(), QStringLiteral("Hersteld"));
    EXPECT_TRUE(PersoonNaam(boom, m_start).endsWith(QStringLiteral(" Hersteld")));
    // Saving, closing and opening again shows that the new surname is in the file and not just in
    // memory. The tree is fetched anew, as boom referred to the closed one.
    ASSERT_TRUE(w.WijzigingenBewaren());
    w.SluitStamboom();
    ASSERT_TRUE(w.OpenBestand(m_pad, false));
    EXPECT_TRUE(PersoonNaam(*w.Boom(), m_start).endsWith(QStringLiteral(" Hersteld")));
}

// The same steps run once for each store, with a cut after 60 for the person file and after 10 for
// the surname store.
INSTANTIATE_TEST_SUITE_P(
    Bestanden, SchrijffoutOpPagina,
    ::testing::Values(Afkapping{"PersonFile", false, "Kan record niet schrijven naar  Persoon"},
                      Afkapping{"SurnameStore", true, "Kan recordinformatie niet schrijven naar Achternaam"}),
    [](const auto& info) { return std::string(info.param.naam); });

} // namespace
