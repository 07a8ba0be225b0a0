// The data-check commands of the main window as installed at start-up: the
// wizard opens from "Controleer gegevens...", the check of one person hands
// one row over and never marks, and the preparation of the markings saves
// and backs up first or lets nothing be written.

#include "BoomVensterFixture.h"

#include "checks/ControleRun.h"
#include "checks/Controlelijst.h"
#include "filemaint/RestoreBackup.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "mainwindow/TFrmPersoon.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "mainwindow/ControleOpdrachten.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/ModalAnswerer.h"
#include "tree/Stamboom.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using Nsprogrammasettings::ProgramSettings;

class ControleOpdrachtenTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_stappen = m_hoofdvensterDiensten->Controles;
        m_check = ProgramSettings.Check;
        m_backup = nsStirwenSettings::PreferencesBackup;
        ControleOpdrachten::Installeer(*m_hoofdvensterDiensten);
    }
    void TearDown() override
    {
        InstalleerControlelijst({});
        ProgramSettings.Check = m_check;
        nsStirwenSettings::PreferencesBackup = m_backup;
        BoomVensterFixture::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(Venster().OpenBestand(BewaardeBoom(QStringLiteral("controle.stwf"), 30), false));
    }
    // A living person born in 1900, saved: the age rule with limit 0 finds it.
    std::uint32_t Levend()
    {
        Stamboom& boom = *Venster().Boom();
        const std::uint32_t nummer = boom.Personenlijst().SortedAt(0);
        const PERSOON_REC oud = *boom.Personenlijst().Find(nummer);
        PERSOON_REC nieuw = oud;
        PERSOON& p = nieuw.Persoon;
        p.GeboorteDatum = objDate(1, 1, 1900).Value();
        p.OverlijdensDatum = p.BegraafDatum = 0;
        p.ZetVlag(PersoonVlag::Overleden, false);
        if (!boom.PersoonSchrijven(oud, nieuw, true) || !Venster().WijzigingenBewaren()) return 0;
        return nummer;
    }

    HoofdvensterDelen::ControleStappen m_stappen;
    Nsprogrammasettings::TCheck m_check;
    nsStirwenSettings::TPreferencesBackup m_backup;
};

// An archive holding the tree's container under its own name, as a backup
// holds it.
bool SchrijfArchief(const QString& archief, const QString& container)
{
    QDir().mkpath(QFileInfo(archief).path());
    try {
        ZipSchrijver zip(archief);
        zip.VoegToe(container, QFileInfo(container).fileName());
        zip.Sluit();
        return true;
    } catch (const StwError&) {
        return false;
    }
}

// Every person of the tree's list as stored, by number.
std::map<std::uint32_t, QByteArray> Personen(const Stamboom& boom)
{
    std::map<std::uint32_t, QByteArray> uit;
    const objPersonenLijst& lijst = boom.Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) {
        const std::uint32_t nummer = lijst.SortedAt(i);
        const PERSOON p = lijst.Find(nummer).value_or(PERSOON_REC()).Persoon;
        uit[nummer] = QByteArray(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return uit;
}

} // namespace

TEST_F(ControleOpdrachtenTest, TheWizardOpensFromItsCommandAndAnnuleerClosesIt)
{
    Open();
    const auto& stappen = m_hoofdvensterDiensten->Controles;
    EXPECT_TRUE(stappen.gegevens && stappen.persoon && stappen.bevindingen);
    // The entries installed before stay.
    EXPECT_EQ(static_cast<bool>(stappen.bestandsherstel), static_cast<bool>(m_stappen.bestandsherstel));
    auto* actie = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuStamboomControleer")));
    ASSERT_NE(actie, nullptr);
    ModalAnswerer antwoord(QStringLiteral("ButOK"));
    actie->trigger();
    ASSERT_TRUE(antwoord.AllAnswered());
    EXPECT_EQ(antwoord.Answers().value(0).dialogObjectName, QStringLiteral("dlgWizControle"));
    EXPECT_EQ(antwoord.Answers().value(0).title, QStringLiteral("Controleren gegevens"));
    EXPECT_TRUE(m_meldingen.isEmpty());
}

TEST_F(ControleOpdrachtenTest, ThePersonCheckHandsOverOneRowAndNeverMarks)
{
    Open();
    auto& c = ProgramSettings.Check;
    c = Nsprogrammasettings::TCheck();
    c.Age = c.Mark = true;
    c.AgeLimit = 0;
    const std::uint32_t nummer = Levend();
    ASSERT_NE(nummer, 0u);
    Stamboom& boom = *Venster().Boom();
    const auto& stappen = m_hoofdvensterDiensten->Controles;
    const QString tekst = stappen.persoon(boom, nummer);
    ASSERT_FALSE(tekst.isEmpty());
    EXPECT_TRUE(tekst.contains(QStringLiteral("(niet gemarkeerd als overleden)")));
    EXPECT_FALSE(boom.Personenlijst().Find(nummer)->Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_FALSE(boom.HeeftWijzigingen());

    // Without a check list the findings are shown as a message.
    InstalleerControlelijst({});
    stappen.bevindingen(Venster(), nummer, tekst);
    EXPECT_EQ(m_meldingen, QStringList{tekst});
    m_meldingen.clear();
    std::vector<CONTROLE_REGEL> rijen;
    InstalleerControlelijst([&](Stamboom& b, std::vector<CONTROLE_REGEL> r) {
        EXPECT_EQ(&b, &boom);
        rijen = std::move(r);
    });
    stappen.bevindingen(Venster(), nummer, tekst);
    ASSERT_EQ(rijen.size(), 1u);
    EXPECT_EQ(rijen[0], CONTROLE_REGEL(std::int32_t(nummer), 0, 0, tekst));
    EXPECT_TRUE(m_meldingen.isEmpty());
}

TEST_F(ControleOpdrachtenTest, MarkingsWaitForTheSaveAndTheBackup)
{
    Open();
    Stamboom& boom = *Venster().Boom();
    QStringList archieven;
    bool lukt = true;
    m_hoofdvensterDiensten->MaakKopie = [&](TFrmPersoon& venster, const QString& archief) {
        archieven << archief;
        if (!lukt) return false;
        return SchrijfArchief(archief, venster.Boom()->Paden().Container());
    };
    // Unsaved changes.
    const std::uint32_t nummer = Levend();
    ASSERT_NE(nummer, 0u);
    const PERSOON_REC oud = *boom.Personenlijst().Find(nummer);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::Levenloos, true);
    ASSERT_TRUE(boom.PersoonSchrijven(oud, nieuw, true));
    ASSERT_TRUE(boom.HeeftWijzigingen());

    // The save declined: no backup, nothing may be written.
    EXPECT_FALSE(ControleOpdrachten::KopieVoorMarkeren(Venster()));
    EXPECT_EQ(m_meldingen, QStringList{"Wijzigingen eerst opslaan?"});
    EXPECT_TRUE(archieven.isEmpty());
    EXPECT_TRUE(boom.HeeftWijzigingen());

    // Saved first, then the backup into the backup folder.
    m_antwoorden[QStringLiteral("Wijzigingen eerst opslaan?")] = QuestionAnswer{6, false};
    EXPECT_TRUE(ControleOpdrachten::KopieVoorMarkeren(Venster()));
    EXPECT_FALSE(boom.HeeftWijzigingen());
    ASSERT_EQ(archieven.size(), 1);
    EXPECT_TRUE(archieven[0].startsWith(nsStirwenFolder::BackupFolder()));

    // A backup that fails lets nothing be written.
    lukt = false;
    EXPECT_FALSE(ControleOpdrachten::KopieVoorMarkeren(Venster()));
    EXPECT_EQ(archieven.size(), 2);
}

// Backup names go by the minute: only an archive this run wrote and whose
// directory reads back with the tree in it lets the markings write.
TEST_F(ControleOpdrachtenTest, OnlyAVerifiedBackupOfThisRunLetsTheMarkingsWrite)
{
    Open();
    Stamboom& boom = *Venster().Boom();
    const QString container = boom.Paden().Container();
    enum class Maker
    {
        Niets,     // says it made one, writes nothing
        GeenZip,   // writes bytes that are no archive
        ZonderBoom, // an archive without the tree's container
        Goed,
    };
    Maker soort = Maker::Goed;
    QString gegeven;
    m_hoofdvensterDiensten->MaakKopie = [&](TFrmPersoon&, const QString& archief) {
        gegeven = archief;
        QDir().mkpath(QFileInfo(archief).path());
        switch (soort) {
        case Maker::Niets:
            return true;
        case Maker::GeenZip: {
            QFile f(archief);
            return f.open(QIODevice::WriteOnly) && f.write("kopie") == 5;
        }
        case Maker::ZonderBoom: {
            const QString los = QFileInfo(container).path() + QStringLiteral("/los.txt");
            QFile f(los);
            if (!f.open(QIODevice::WriteOnly) || f.write("los") != 3) return false;
            f.close();
            return SchrijfArchief(archief, los);
        }
        case Maker::Goed:
            return SchrijfArchief(archief, container);
        }
        return false;
    };

    // An earlier good backup of this very minute lies at the name: a backup that
    // then fails to write must not pass on its strength. The minute may turn
    // between the two; then the round is tried again.
    bool gezien = false;
    for (int poging = 0; poging < 3 && !gezien; ++poging) {
        const QString naam = TFrmPersoon::KopieNaamBijSluiten(boom.Naam(), objDate::Today(), objTime::Now());
        QFile::remove(naam);
        ASSERT_TRUE(SchrijfArchief(naam, container));
        soort = Maker::Niets;
        const bool gelukt = ControleOpdrachten::KopieVoorMarkeren(Venster());
        if (gegeven != naam) continue;
        gezien = true;
        EXPECT_FALSE(gelukt);
    }
    ASSERT_TRUE(gezien);

    for (const Maker m : {Maker::GeenZip, Maker::ZonderBoom}) {
        SCOPED_TRACE(static_cast<int>(m));
        soort = m;
        EXPECT_FALSE(ControleOpdrachten::KopieVoorMarkeren(Venster()));
    }
    soort = Maker::Goed;
    EXPECT_TRUE(ControleOpdrachten::KopieVoorMarkeren(Venster()));
}

TEST_F(ControleOpdrachtenTest, TheBackupMadeBeforeTheMarkingsRestoresTheTreeAsSavedBeforeThem)
{
    nsStirwenSettings::PreferencesBackup.Files = false;
    nsStirwenSettings::PreferencesBackup.Reindex = false;
    Open();
    Stamboom& boom = *Venster().Boom();
    // The program's own backup: the worker that the close uses too.
    QStringList archieven;
    m_hoofdvensterDiensten->MaakKopie = [&](TFrmPersoon& venster, const QString& archief) {
        archieven << archief;
        return venster.VeiligheidskopieMaken(archief);
    };
    const std::uint32_t nummer = Levend();
    ASSERT_NE(nummer, 0u);
    // An unsaved change of another person: saved before the backup.
    const std::uint32_t ander = boom.Personenlijst().SortedAt(1);
    ASSERT_NE(ander, nummer);
    const PERSOON_REC oud = *boom.Personenlijst().Find(ander);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::Levenloos, true);
    ASSERT_TRUE(boom.PersoonSchrijven(oud, nieuw, true));
    ASSERT_TRUE(boom.HeeftWijzigingen());

    m_antwoorden[QStringLiteral("Wijzigingen eerst opslaan?")] = QuestionAnswer{6, false};
    ASSERT_TRUE(ControleOpdrachten::KopieVoorMarkeren(Venster())) << m_meldingen.join(u'|').toStdString();
    ASSERT_EQ(archieven.size(), 1);
    EXPECT_EQ(Venster().BackupVenster(), nullptr) << "the backup has ended before anything is written";
    ASSERT_TRUE(QFileInfo::exists(archieven[0]));
    EXPECT_FALSE(boom.HeeftWijzigingen());
    const std::map<std::uint32_t, QByteArray> voor = Personen(boom);

    // The markings, then the marked tree saved over the container.
    ControleOpties opties;
    opties.Check = Nsprogrammasettings::TCheck();
    opties.Check.Age = opties.Check.Mark = true;
    opties.Check.AgeLimit = 100;
    opties.Vandaag = objDate(15, 12, 2026).Value();
    ControleRun run(boom, opties, false);
    ControleVoortgang v;
    ASSERT_EQ(run.Voer(v), ControleAfloop::Klaar);
    ASSERT_GE(run.AantalVoorstellen(), 1u);
    EXPECT_EQ(run.MarkeerVoorstellen(boom), run.AantalVoorstellen());
    EXPECT_TRUE(boom.Personenlijst().Find(nummer)->Persoon.Vlag(PersoonVlag::Overleden));
    ASSERT_TRUE(Venster().WijzigingenBewaren());
    ASSERT_NE(Personen(boom), voor);

    // The backup restored beside it gives back every person as before.
    QTemporaryDir map;
    ASSERT_TRUE(map.isValid());
    const QString terug = map.filePath(QStringLiteral("Terug.stwf"));
    ASSERT_FALSE(Terugzetten::RestoreBackup(archieven[0], terug, QString(), true, false, TerugzetDiensten{}));
    Stamboom hersteld(nullptr, true);
    ASSERT_TRUE(hersteld.BoomOpenen(terug, false));
    EXPECT_EQ(Personen(hersteld), voor);
    EXPECT_FALSE(hersteld.Personenlijst().Find(nummer)->Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_TRUE(hersteld.Personenlijst().Find(ander)->Persoon.Vlag(PersoonVlag::Levenloos));
}
