// A fresh install: the program's folder cannot be written, so the per-user
// folder starts empty and is filled from the templates shipped beside the
// program (resources/Stirwen-sjablonen, read-only here); a new user's settings
// name the five standard reports. The reports window shows its groups and the
// information node, each report button of the main window runs its report
// through the report worker to a page, and an information page's "[REPORT]"
// link starts a report.

#include "BoomVensterFixture.h"

#include "reports/SjabExpSupport.h"

#include "base/nsStirwen.h"
#include "mainwindow/Programma.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "reports/Sjab.h"
#include "reports/SjabExp.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/BronMap.h"
#include "support/EventWait.h"
#include "ui/rapporten/TFrmRapporten.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString Geleverd()
{
    return BronMap() + QStringLiteral("/resources/Stirwen-sjablonen");
}

// Every file and folder below the folder made read-only, or writable again.
void ZetAlleenLezen(const QString& map, bool alleenLezen)
{
    QDirIterator it(map, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paden{map};
    while (it.hasNext()) paden << it.next();
    for (const QString& pad : paden) {
        const bool map = QFileInfo(pad).isDir();
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (map) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
        if (!alleenLezen) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
        QFile::setPermissions(pad, p);
    }
}

class StandaardRapportenInstallatieTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_gebruiker = nsStirwenSettings::UserSettings;
        // The shipped folder beside a program that cannot be written.
        m_programma = m_dir.MakeDir(QStringLiteral("programma/Stirwen-sjablonen"));
        QDirIterator it(Geleverd(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString bron = it.next();
            const QString doel = m_programma + u'/' + QDir(Geleverd()).relativeFilePath(bron);
            QDir().mkpath(QFileInfo(doel).absolutePath());
            ASSERT_TRUE(QFile::copy(bron, doel)) << doel.toStdString();
        }
        ZetAlleenLezen(m_programma, true);
        nsStirwenFolder::ZetShippedTemplatesFolder(m_programma);
        // The per-user program folder and documents start empty.
        m_eigen = m_dir.MakeDir(QStringLiteral("gebruiker")) + u'/';
        nsStirwen::ZetProgramFolder(m_eigen);
        nsStirwenFolder::ZetDocumentsFolder(m_dir.MakeDir(QStringLiteral("documenten")));
        // A new user's settings: every key its default.
        nsStirwenSettings::ReadUserSettings(m_dir.FilePath(QStringLiteral("bestaat-niet.ini")));
        // Without the privacy filter no question comes before a report starts.
        nsStirwenSettings::PreferencesPrivacy.Active = false;
        *m_hoofdvensterDiensten = Programma::InstalleerHooks();
    }
    void TearDown() override
    {
        m_venster.reset();
        nsStirwenSettings::UserSettings = m_gebruiker;
        nsStirwenFolder::ZetDocumentsFolder(QString());
        nsStirwen::ZetProgramFolder(QString());
        nsStirwenFolder::ZetShippedTemplatesFolder(QString());
        ZetAlleenLezen(m_programma, false);
        BoomVensterFixture::TearDown();
    }

    // The report start runs each report through the worker, headless; the
    // template, the status and the page it wrote are kept.
    void VangRapporten()
    {
        m_hoofdvensterDiensten->StartRapport = [this](TFrmPersoon&, const HoofdvensterDelen::RapportOpdracht& o) {
            Gestart g;
            g.pad = o.pad;
            ExportResultaten job;
            HeadlessRapport venster;
            job.Prepare(o.pad, nsStirwenFolder::ReportOutputFolder(), o.boom, *o.startPersoon, o.lib,
                        o.alt, &venster);
            SjabExp worker(job, &venster);
            nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), o.privacy);
            job.status = ExportResultaten::Gestart;
            worker.Start();
            worker.WaitFor();
            g.status = job.status.load();
            g.log = venster.lines.join(u'\n').trimmed();
            QFile pagina(job.outputFolder + job.resultFileName);
            if (pagina.open(QIODevice::ReadOnly)) g.pagina = QString::fromUtf8(pagina.readAll());
            m_gestart.push_back(g);
        };
    }

    struct Gestart
    {
        QString pad;
        std::int32_t status = -1;
        QString log;
        QString pagina;
    };
    std::vector<Gestart> m_gestart;
    QString m_programma;
    QString m_eigen;
    nsStirwenSettings::TUserSettings m_gebruiker;
};

QStringList Opschriften(const QTreeWidgetItem* node)
{
    QStringList lijst;
    for (int i = 0; i < node->childCount(); ++i) lijst << node->child(i)->text(0);
    return lijst;
}

TEST_F(StandaardRapportenInstallatieTest, TheShippedReportsWorkFromAnEmptyUserFolder)
{
    // The settings name the shipped reports, copied into the user's folder.
    const auto& paden = nsStirwenSettings::PreferencesReportPath;
    const QString sjablonen = m_eigen + QStringLiteral("Stirwen-sjablonen/");
    EXPECT_EQ(paden.TextAncestor, sjablonen + QStringLiteral("Stirwen-rapporten/Kwartierstaat.qsj"));
    EXPECT_EQ(paden.GraphicDecendant, sjablonen + QStringLiteral("Grafische rapporten/Parenteel (Grafisch).qsj"));
    for (const QString* pad : {&paden.TextAncestor, &paden.TextTreeRoot, &paden.TextDecendant,
                               &paden.GraphicAncestor, &paden.GraphicDecendant})
        EXPECT_GT(QFileInfo(*pad).size(), 0) << pad->toStdString();
    EXPECT_TRUE(QFileInfo(sjablonen + QStringLiteral("lib Stirwen/stirwen.css")).isFile());

    const QString boom = BewaardeBoom(QStringLiteral("installatie.stwf"), 6);
    ASSERT_FALSE(boom.isEmpty());
    ASSERT_TRUE(Venster().OpenBestand(boom, false));
    VangRapporten();

    // Each of the five report commands of the main window runs its report.
    struct Knop
    {
        const char* actie;
        const QString* pad;
        const char* titel;
    };
    const Knop knoppen[] = {{"ActOvzKSTekst", &paden.TextAncestor, "<title>Kwartierstaat van "},
                            {"ActOvzPRS", &paden.TextTreeRoot, "<title>Persoonskaart van "},
                            {"ActOvzGENTekst", &paden.TextDecendant, "<title>Parenteel van "},
                            {"ActOvzKSGrafisch", &paden.GraphicAncestor, "<title>Kwartierstaat van "},
                            {"ActOvzGENGrafisch", &paden.GraphicDecendant, "<title>Parenteel van "}};
    for (const Knop& k : knoppen) {
        SCOPED_TRACE(k.actie);
        m_gestart.clear();
        m_meldingen.clear();
        qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(k.actie)))->trigger();
        ASSERT_EQ(m_gestart.size(), 1u);
        EXPECT_EQ(m_gestart[0].pad, *k.pad);
        EXPECT_EQ(m_gestart[0].status, ExportResultaten::Klaar) << m_gestart[0].log.toStdString();
        EXPECT_TRUE(m_gestart[0].log.isEmpty()) << m_gestart[0].log.toStdString();
        EXPECT_TRUE(m_gestart[0].pagina.contains(QString::fromUtf8(k.titel)));
        EXPECT_TRUE(m_meldingen.isEmpty());
    }

    // The reports window: the two groups of standard reports and the information node.
    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("Rapporten1")));
    ASSERT_NE(opdracht, nullptr);
    opdracht->trigger();
    auto* venster = dynamic_cast<TFrmRapporten*>(Zijvensters::Zoek(Zijvensters::kRapporten));
    ASSERT_NE(venster, nullptr);
    QTreeWidget* tree = venster->TreeViewRapporten;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Standaard tekstrapporten..."));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Standaard grafische rapporten..."));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Informatie"));
    QTreeWidgetItem* tekst = tree->topLevelItem(0);
    ASSERT_EQ(Opschriften(tekst), QStringList{QStringLiteral("Stirwen-rapporten...")});
    EXPECT_EQ(Opschriften(tekst->child(0)),
              (QStringList{QStringLiteral("Kwartierstaat"), QStringLiteral("Parenteel"),
                           QStringLiteral("Persoonskaart")}));
    EXPECT_EQ(Opschriften(tree->topLevelItem(1)),
              (QStringList{QStringLiteral("Kwartierstaat (Grafisch)"), QStringLiteral("Parenteel (Grafisch)")}));

    // The information page of a report and its "[REPORT]" link.
    const int geladen = venster->LoadsFinished();
    tree->setCurrentItem(tekst->child(0)->child(0));
    ASSERT_TRUE(WaitUntil([&] { return venster->LoadsFinished() > geladen; }, 30000));
    EXPECT_EQ(venster->PageUrl().toLocalFile(), sjablonen + QStringLiteral("Stirwen-rapporten/Kwartierstaat.html"));
    EXPECT_EQ(venster->PageTitle(), QStringLiteral("Kwartierstaat"));
    m_gestart.clear();
    EXPECT_FALSE(venster->BrowserBeforeNavigate2(
        venster->PageUrl().resolved(QUrl(QStringLiteral("[REPORT]Kwartierstaat.qsj"))), true));
    ASSERT_TRUE(WaitUntil([&] { return !m_gestart.empty(); }, 10000));
    EXPECT_EQ(m_gestart[0].pad, paden.TextAncestor);
    EXPECT_EQ(m_gestart[0].status, ExportResultaten::Klaar);

    // A graphic report's link with an escaped blank, from its group page.
    tree->setCurrentItem(tree->topLevelItem(1));
    m_gestart.clear();
    EXPECT_FALSE(venster->BrowserBeforeNavigate2(
        QUrl::fromLocalFile(sjablonen).resolved(
            QUrl(QStringLiteral("[REPORT]Grafische%20rapporten/Parenteel%20(Grafisch).qsj"))),
        true));
    ASSERT_TRUE(WaitUntil([&] { return !m_gestart.empty(); }, 10000));
    EXPECT_EQ(m_gestart[0].pad, paden.GraphicDecendant);
    EXPECT_EQ(m_gestart[0].status, ExportResultaten::Klaar);
    venster->hide();
}

} // namespace
