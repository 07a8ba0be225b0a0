// "Importeer GEDCOM..." through the main window with the hook the program
// installs: a new tree is opened and shown, the open tree is closed first (and
// stays when its save question is cancelled), an import into the open tree
// numbers on from its highest person, and a failed import leaves every file as
// it was and the window usable.

#include "BoomVensterFixture.h"

#include "gedcom/GedcomImportFixture.h"
#include "support/TempDir.h"
#include "tree/TreeTestSupport.h"
#include "tree/nsStamboomSettings.h"
#include "ui/WhenModal.h"
#include "ui/gedcom/TDlgGedcom.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr QuestionAnswer kJa{6, false};
constexpr QuestionAnswer kAnnuleer{2, false};

const char* const kKlein = "0 HEAD\n1 CHAR UTF-8\n"
                           "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                           "0 @I1@ INDI\n1 NAME Jan /Bakker/\n1 SEX M\n"
                           "0 @I2@ INDI\n1 NAME Anna /Visser/\n1 SEX F\n"
                           "0 @I3@ INDI\n1 NAME Piet /Bakker/\n1 SEX M\n"
                           "0 TRLR\n";

// The bytes of every file below a folder, by relative path.
std::map<QString, QByteArray> Beeld(const QString& map)
{
    std::map<QString, QByteArray> uit;
    for (const QString& naam : AllFilesBelow(map))
        uit[naam] = ReadFileBytes(map + u'/' + naam);
    return uit;
}

class GedcomImportVensterTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        ASSERT_TRUE(m_programmaImport) << "Programma::InstalleerHooks installs the import";
        m_hoofdvensterDiensten->ImporteerGedcom = m_programmaImport;
        m_gedcom = m_dir.WriteText(QStringLiteral("Klein.ged"), QString::fromUtf8(kKlein));
        m_doelMap = m_dir.MakeDir(QStringLiteral("doel"));
    }
    void TearDown() override
    {
        BoomVensterFixture::TearDown();
        nsStamboomSettings::Reset();
    }

    // Opens a saved tree of n persons in the window.
    void Open(const QString& naam, std::uint32_t n)
    {
        m_pad = BewaardeBoom(naam, n);
        ASSERT_FALSE(m_pad.isEmpty());
        Venster().show();
        ASSERT_TRUE(Venster().OpenBestand(m_pad, false));
        ASSERT_NE(Venster().Boom(), nullptr);
        m_meldingen.clear();
    }

    // "Importeer GEDCOM..." with the dialog filled by vul; Import is clicked,
    // then the dialog is closed with its button.
    void Importeer(const std::function<void(TDlgGedcom&)>& vul)
    {
        WhenModal<TDlgGedcom>([&](TDlgGedcom& d) {
            InstalleerTestHandlers(d.Run(), m_tabel);
            d.Import->setText(m_gedcom);
            vul(d);
            d.ButImport->click();
            m_uitkomst = d.LaatsteUitkomst();
            d.butOK->click();
        });
        auto* actie = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActBestandGedcomImport")));
        ASSERT_NE(actie, nullptr);
        actie->trigger();
    }

    QString m_gedcom;
    QString m_doelMap;
    QString m_pad;
    TestHandlerTabel m_tabel;
    TDlgGedcom::Uitkomst m_uitkomst = TDlgGedcom::Uitkomst::Geen;
};

TEST_F(GedcomImportVensterTest, ANewTreeIsOpenedShownAndPutInFrontOfTheRecentFiles)
{
    Open(QStringLiteral("Oud.stwf"), 4);
    const QString doel = m_doelMap + QStringLiteral("/Nieuw.stwf");
    Importeer([&](TDlgGedcom& d) { d.Output->setText(doel); });
    EXPECT_EQ(m_uitkomst, TDlgGedcom::Uitkomst::Gereed);
    ASSERT_NE(Venster().Boom(), nullptr);
    Stamboom& boom = *Venster().Boom();
    EXPECT_TRUE(boom.IsOpen());
    EXPECT_EQ(boom.Paden().Container(), doel);
    EXPECT_EQ(boom.Personenlijst().Count(), 3u);
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Venster().Persoon()->Nummer(), boom.Personenlijst().SortedAt(0));
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Path.FileHistory[0], doel);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Main.Recent, doel);
    EXPECT_TRUE(Venster().isEnabled());
    // The unchanged old tree was closed without a question.
    EXPECT_FALSE(m_meldingen.contains(QStringLiteral("Wijzigingen opslaan?")));
}

// A fresh import remembers no person: the window opens on the first person
// with a name, not on a nameless one that sorts first.
TEST_F(GedcomImportVensterTest, AFreshImportOpensOnTheFirstPersonWithAName)
{
    m_gedcom = m_dir.WriteText(QStringLiteral("Naamloos.ged"),
                               QStringLiteral("0 HEAD\n1 CHAR UTF-8\n"
                                              "0 @I1@ INDI\n1 SEX M\n"
                                              "0 @I2@ INDI\n1 NAME Anna /Visser/\n1 SEX F\n"
                                              "0 @I3@ INDI\n1 NAME Piet /Bakker/\n1 SEX M\n"
                                              "0 TRLR\n"));
    const QString doel = m_doelMap + QStringLiteral("/Naamloos.stwf");
    Venster().show();
    Importeer([&](TDlgGedcom& d) { d.Output->setText(doel); });
    ASSERT_EQ(m_uitkomst, TDlgGedcom::Uitkomst::Gereed);
    ASSERT_NE(Venster().Boom(), nullptr);
    const objPersonenLijst& lijst = Venster().Boom()->Personenlijst();
    ASSERT_EQ(lijst.Count(), 3u);
    const std::optional<PERSOON_REC> eerste = lijst.Find(lijst.SortedAt(0));
    ASSERT_TRUE(eerste);
    ASSERT_EQ(eerste->Persoon.Voornamen, 0u) << "the nameless person sorts first";
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Venster().Persoon()->Nummer(), lijst.SortedAt(1));
    const std::optional<PERSOON_REC> getoond = lijst.Find(Venster().Persoon()->Nummer());
    ASSERT_TRUE(getoond);
    EXPECT_NE(getoond->Persoon.Voornamen, 0u);
}

TEST_F(GedcomImportVensterTest, AnnuleerToTheSaveQuestionLeavesTheOpenTreeAsItWas)
{
    const QString pad = m_dir.FilePath(QStringLiteral("Bladwijzers.stwf"));
    {
        auto boom = MaakGevuldeBoom(pad, 5);
        ASSERT_TRUE(boom);
        nsStamboomSettings::Settings().Path = m_dir.MakeDir(QStringLiteral("materiaal")) + u'/';
        for (const std::uint32_t positie : {1u, 3u}) {
            Bladwijzer b;
            b.Id = std::int32_t(boom->Personenlijst().SortedAt(positie));
            nsStamboomSettings::Settings().Bladwijzers.push_back(b);
        }
        ASSERT_TRUE(boom->BoomBewaren());
        ASSERT_TRUE(boom->SchrijfHeader());
    }
    Venster().show();
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    Stamboom* boom = Venster().Boom();
    ASSERT_NE(boom, nullptr);
    const QString materiaal = nsStamboomSettings::Settings().Path;
    const auto bladwijzers = nsStamboomSettings::Settings().Bladwijzers;
    ASSERT_EQ(bladwijzers.size(), 2u);
    nsStamboomSettings::BladwijzersGewijzigd = true; // a change still to be saved
    // The save question writes the tree record first (its build marks), as before any closing.
    ASSERT_TRUE(boom->SchrijfHeader());
    const QByteArray container = ReadFileBytes(pad);
    const auto werkmap = Beeld(boom->Werkmap());
    m_antwoorden[QStringLiteral("Wijzigingen opslaan?")] = kAnnuleer;
    m_meldingen.clear();

    const QString doel = m_doelMap + QStringLiteral("/Nieuw.stwf");
    Importeer([&](TDlgGedcom& d) { d.Output->setText(doel); });

    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("Wijzigingen opslaan?")));
    EXPECT_EQ(m_uitkomst, TDlgGedcom::Uitkomst::Geen);
    EXPECT_FALSE(QFileInfo::exists(doel));
    ASSERT_EQ(Venster().Boom(), boom);
    EXPECT_TRUE(boom->IsOpen());
    EXPECT_EQ(nsStamboomSettings::Settings().Path, materiaal);
    EXPECT_EQ(nsStamboomSettings::Settings().Bladwijzers, bladwijzers);
    EXPECT_TRUE(boom->HeeftWijzigingen());
    EXPECT_EQ(ReadFileBytes(pad), container);
    EXPECT_EQ(Beeld(boom->Werkmap()), werkmap);
    EXPECT_TRUE(Venster().isEnabled());
}

TEST_F(GedcomImportVensterTest, IntoTheOpenTreeTheNewPersonsAreNumberedFromTheHighestOn)
{
    Open(QStringLiteral("Huidig.stwf"), 6);
    Stamboom* boom = Venster().Boom();
    std::uint32_t hoogste = 0;
    for (std::uint32_t i = 0; i < boom->Personenlijst().SortedCount(); ++i)
        hoogste = std::max(hoogste, boom->Personenlijst().SortedAt(i));
    Importeer([&](TDlgGedcom& d) { d.ChkHuidig->setChecked(true); });
    EXPECT_EQ(m_uitkomst, TDlgGedcom::Uitkomst::Gereed);
    ASSERT_EQ(Venster().Boom(), boom);
    EXPECT_EQ(boom->Personenlijst().Count(), 9u);
    for (std::uint32_t n = hoogste + 1; n <= hoogste + 3; ++n)
        EXPECT_TRUE(boom->Personenlijst().Find(n).has_value()) << n;
    EXPECT_FALSE(boom->Personenlijst().Find(hoogste + 4).has_value());
    // The import is a change still to be saved.
    EXPECT_TRUE(boom->HeeftWijzigingen());
    EXPECT_EQ(boom->Eigenschappen.Versie, nsStirwen::ProgramVersionNumber.load());
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_TRUE(Venster().isEnabled());
}

struct MisluktGeval
{
    const char* naam;
    bool huidig;  // into the open tree
    bool bestaat; // the new target stands already (overwritten: yes)
};

TEST_F(GedcomImportVensterTest, AFailedImportLeavesEveryFileAsItWasAndTheWindowUsable)
{
    const MisluktGeval gevallen[] = {
        {"new target", false, false}, {"old target", false, true}, {"open tree", true, false}};
    int nummer = 0;
    for (const MisluktGeval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_venster.reset();
        Open(QStringLiteral("Fout%1.stwf").arg(++nummer), 4);
        Stamboom* boom = Venster().Boom();
        const QByteArray container = ReadFileBytes(m_pad);
        const auto werkmap = Beeld(boom->Werkmap());
        const QString doel = m_doelMap + QStringLiteral("/Doel%1.stwf").arg(nummer);
        const QByteArray oud("oude inhoud");
        if (g.bestaat) WriteFileBytes(doel, oud);
        m_antwoorden[doel + QStringLiteral(" bestaat al. Overschrijven?")] = kJa;
        m_tabel = {};
        m_tabel.gooiBijRecord = 3; // a handler throws in the record pass

        Importeer([&](TDlgGedcom& d) {
            if (g.huidig)
                d.ChkHuidig->setChecked(true);
            else
                d.Output->setText(doel);
        });

        EXPECT_EQ(m_uitkomst, TDlgGedcom::Uitkomst::Mislukt);
        if (g.bestaat) {
            EXPECT_EQ(ReadFileBytes(doel), oud);
        } else {
            EXPECT_FALSE(QFileInfo::exists(doel));
        }
        EXPECT_EQ(ReadFileBytes(m_pad), container);
        EXPECT_TRUE(Venster().isEnabled());
        if (g.huidig) {
            ASSERT_EQ(Venster().Boom(), boom);
            EXPECT_EQ(Beeld(boom->Werkmap()), werkmap);
            EXPECT_EQ(boom->Personenlijst().Count(), 4u);
            // Still usable: the next person of the display order is shown.
            ASSERT_NE(Venster().Persoon(), nullptr);
            const std::uint32_t voor = Venster().Persoon()->Nummer();
            Venster().GaNaarBuur(voor == boom->Personenlijst().SortedAt(0) ? 1 : -1);
            ASSERT_NE(Venster().Persoon(), nullptr);
            EXPECT_NE(Venster().Persoon()->Nummer(), voor);
        } else {
            // The open tree went before the new one was made; another opens.
            EXPECT_EQ(Venster().Boom(), nullptr);
            EXPECT_TRUE(Venster().OpenBestand(m_pad, false));
        }
    }
}

} // namespace
