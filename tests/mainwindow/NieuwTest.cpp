// The New command with its real location dialog: the proposals and the
// remembered folder, the free-space floor, the new tree made and opened, and
// the first persons' entry after it.

#include "BoomVensterFixture.h"
#include "DialoogBesturing.h"

#include "settings/nsStirwenFolder.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using Nsprogrammasettings::ProgramSettings;

namespace {

class NieuwTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_hoofdvensterDiensten->EerstePersonen = [this](TFrmPersoon& venster) {
            m_eerste << (venster.Boom() ? venster.Boom()->Paden().Container() : QString());
        };
    }

    // Runs the command; the dialog shows the proposals it was given and takes
    // the tree file (and material folder) chosen, or is cancelled.
    void Nieuw(const QString& boom, const QString& media = {}, bool annuleer = false)
    {
        BijLocatieDialoog([=, this](TDlgRestore& d) {
            m_voorstel = d.edtStamboom->text();
            m_materiaalVoorstel = d.edtMateriaal->text();
            m_boomVakje = d.chkStamboom->isVisible();
            if (annuleer) {
                d.Button2->click();
                return;
            }
            d.edtStamboom->setText(boom);
            if (!media.isEmpty()) {
                d.chkMateriaal->click();
                d.edtMateriaal->setText(media);
            }
            d.Button1->click();
        });
        Venster().MenuBestandNieuwClick();
    }

    QStringList m_eerste;
    QString m_voorstel, m_materiaalVoorstel;
    bool m_boomVakje = true;
};

const QString kTeWeinig = QStringLiteral(
    "Er is onvoldoende ruimte om een nieuwe stamboom te maken. Maak ruimte op de schijf of maak de nieuwe stamboom "
    "op een schijf met minimaal 5 Mb beschikbare ruimte.");

TEST_F(NieuwTest, FreeSpaceFloorDecidesWhetherTheTreeIsMade)
{
    struct Case
    {
        const char* wat;
        qint64 vrij;
        bool gemaakt;
    };
    const Case cases[] = {
        {"exactly 5 MiB", 5242880, true},
        {"one byte less", 5242879, false},
        {"not known", -1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wat);
        QStringList gevraagd;
        m_hoofdvensterDiensten->VrijeRuimteNieuw = [&](const QString& pad) {
            gevraagd << pad;
            return c.vrij;
        };
        m_meldingen.clear();
        m_eerste.clear();
        const QString pad = m_dir.FilePath(QStringLiteral("bomen/Nieuw%1.stwf").arg(n++));
        Nieuw(pad);
        EXPECT_EQ(gevraagd, QStringList{pad});
        // The chosen folder is remembered before the test of the space.
        EXPECT_EQ(ProgramSettings.Path.FileNew, m_dir.FilePath(QStringLiteral("bomen")) + QLatin1Char('/'));
        EXPECT_EQ(QFileInfo::exists(pad), c.gemaakt);
        EXPECT_EQ(m_meldingen, c.gemaakt ? QStringList{} : QStringList{kTeWeinig});
        TFrmPersoon& w = Venster();
        if (c.gemaakt) {
            ASSERT_NE(w.Boom(), nullptr);
            EXPECT_EQ(w.Boom()->Paden().Container(), pad);
            EXPECT_EQ(w.Boom()->Personenlijst().Count(), 0u);
            EXPECT_EQ(m_eerste, QStringList{pad});
        } else {
            EXPECT_TRUE(m_eerste.isEmpty());
        }
    }
}

TEST_F(NieuwTest, ProposalsFollowTheLastFolderAndCancelChangesNothing)
{
    const QString open = BewaardeBoom(QStringLiteral("Open.stwf"), 3);
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, open, true));
    const QString materiaal = nsStamboomSettings::Settings().Path;
    m_hoofdvensterDiensten->VrijeRuimteNieuw = [](const QString&) { return qint64(1) << 40; };

    Nieuw({}, {}, true);
    EXPECT_EQ(m_voorstel, nsStirwenFolder::TreesFolder() + QStringLiteral("stamboom.stwf"));
    EXPECT_FALSE(m_boomVakje);
    EXPECT_EQ(m_materiaalVoorstel,
              materiaal.isEmpty() ? nsStirwenFolder::TreesFolder() + QStringLiteral("Materiaal") : materiaal);
    EXPECT_TRUE(ProgramSettings.Path.FileNew.isEmpty());
    EXPECT_EQ(w.Boom()->Paden().Container(), open);
    EXPECT_TRUE(m_eerste.isEmpty());

    const QString media = m_dir.FilePath(QStringLiteral("media"));
    const QString pad = m_dir.FilePath(QStringLiteral("elders/Smit"));
    Nieuw(pad, media);
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), pad + QStringLiteral(".stwf"));
    EXPECT_EQ(nsStamboomSettings::Settings().Path, media + QLatin1Char('/'));
    EXPECT_EQ(m_eerste, QStringList{pad + QStringLiteral(".stwf")});

    Nieuw({}, {}, true);
    EXPECT_EQ(m_voorstel, m_dir.FilePath(QStringLiteral("elders/stamboom.stwf")));
}

// The open tree stays open while the new one is made, and its close saves it
// when the user agrees: that save writes the open tree's own settings and
// bookmarks, not the new tree's material folder and an empty list.
TEST_F(NieuwTest, TheOpenTreeSavedOnTheWayKeepsItsOwnSettingsAndBookmarks)
{
    const QString open = BewaardeBoom(QStringLiteral("Open.stwf"), 3);
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, open, true));
    m_hoofdvensterDiensten->VrijeRuimteNieuw = [](const QString&) { return qint64(1) << 40; };
    // A bookmark added and a material folder chosen in this run, not yet saved.
    nsStamboomSettings::Settings().Path = m_dir.FilePath(QStringLiteral("smit-beelden")) + QLatin1Char('/');
    Bladwijzer bladwijzer;
    bladwijzer.Id = 1;
    bladwijzer.Caption = QStringLiteral("stamvader");
    bladwijzer.IsNaamregel = false;
    nsStamboomSettings::Settings().Bladwijzers = {bladwijzer};
    nsStamboomSettings::BladwijzersGewijzigd = true;
    const nsStamboomSettings::TStamboomSettings eigen = nsStamboomSettings::Settings();
    m_antwoorden.insert(QStringLiteral("Wijzigingen opslaan?"), QuestionAnswer{6, false});

    const QString pad = m_dir.FilePath(QStringLiteral("elders/Jansen"));
    Nieuw(pad, m_dir.FilePath(QStringLiteral("jansen-beelden")));
    ASSERT_NE(w.Boom(), nullptr);
    ASSERT_EQ(w.Boom()->Paden().Container(), pad + QStringLiteral(".stwf"));
    EXPECT_EQ(nsStamboomSettings::Settings().Path, m_dir.FilePath(QStringLiteral("jansen-beelden")) + QLatin1Char('/'));
    EXPECT_TRUE(nsStamboomSettings::Settings().Bladwijzers.empty()) << "the new tree has no bookmarks";

    // The saved tree, read as an opening reads it.
    Stamboom oud(nullptr, true);
    ASSERT_TRUE(oud.BoomOpenen(open, false));
    nsStamboomSettings::Reset();
    nsStamboomSettings::Read(oud.InstellingenBestand());
    EXPECT_EQ(nsStamboomSettings::Settings().Path, eigen.Path);
    EXPECT_EQ(nsStamboomSettings::Settings().Bladwijzers, eigen.Bladwijzers);
}

TEST_F(NieuwTest, ATreeThatCannotBeMadeKeepsTheOpenTree)
{
    const QString open = BewaardeBoom(QStringLiteral("Open.stwf"), 3);
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, open, true));
    m_hoofdvensterDiensten->VrijeRuimteNieuw = [](const QString&) { return qint64(1) << 40; };
    // A folder stands where the tree file would go; the user agrees to replace it.
    const QString pad = m_dir.MakeDir(QStringLiteral("bomen/Lang.stwf"));
    const QString vraag = pad + QStringLiteral(" bestaat al.\r\n\r\nWilt u het vervangen?");
    m_antwoorden.insert(vraag, QuestionAnswer{6, false});
    m_meldingen.clear();
    Nieuw(pad);
    EXPECT_TRUE(QFileInfo(pad).isDir());
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), open);
    EXPECT_TRUE(m_eerste.isEmpty());
    ASSERT_GE(m_meldingen.size(), 2);
    EXPECT_EQ(m_meldingen.first(), vraag);
}

} // namespace
