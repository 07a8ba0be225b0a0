#include "mainwindow/Programma.h"
#include "mainwindow/PersoonPaginasKoppeling.h"

#include "base/DeveloperLog.h"
#include "base/DeveloperLogFile.h"
#include "base/Log.h"
#include "base/StwVersion.h"
#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "filemaint/Backup.h"
#include "filemaint/OpschoonStappen.h"
#include "gedcom/GedcomSchrijvers.h"
#include "groups/SelectieDiensten.h"
#include "groups/VerwantenBewaar.h"
#include "kinship/DescriptionList.h"
#include "mainwindow/AantekeningenZijvensters.h"
#include "mainwindow/ControleOpdrachten.h"
#include "mainwindow/ControlelijstInstallatie.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/HoofdvensterLijst.h"
#include "mainwindow/KalenderZijvenster.h"
#include "mainwindow/MateriaalZijvenster.h"
#include "mainwindow/PersonenZijvenster.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/OnlineTabInstallatie.h"
#include "mainwindow/OnlineVerwerkingInstallatie.h"
#include "mainwindow/Opslaan.h"
#include "mainwindow/TerugzetWeg.h"
#include "mainwindow/SamenvattingInstallatie.h"
#include "mainwindow/StartMelding.h"
#include "mainwindow/TekstOnderhoudInstallatie.h"
#include "mainwindow/PluginBeheer.h"
#include "mainwindow/TFrmPersoon.h"
#include "online/ThreadQuarn.h"
#include "mainwindow/GroepZijvenster.h"
#include "mainwindow/VerwantschapZijvenster.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "media/MateriaalOrde.h"
#include "online/Zoekwachtrij.h"
#include "personmodel/PersoonVelden.h"
#include "platform/CrashHandler.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "plugins/UpdateRun.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomResten.h"
#include "ui/InstellingenHaken.h"
#include "ui/ProgressBalk.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TDlgRestore.h"
#include "ui/TFrmLog.h"
#include "ui/TFrmVensters.h"
#include "ui/TVoorkeuren.h"
#include "ui/relatie/RelatiePersonenlijst.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "ui/WindowLayer.h"
#include "ui/bronnen/TDlgBronKoppelen.h"
#include "ui/filemaint/TBestandsherstel.h"
#include "ui/filemaint/TDlgConversie.h"
#include "ui/groepen/TDlgSelectiePersoonBewaar.h"
#include "ui/gedcom/GedcomExportOpdracht.h"
#include "ui/gedcom/GedcomImportOpdracht.h"
#include "ui/rapporten/TRapport.h"
#include "ui/rapporten/TSjabDialogForm.h"
#include "ui/rapporten/TFrmWizzard.h"
#include "ui/relatie/TDlgRelatie.h"
#include "ui/rapporten/TFrmPreview.h"
#include "ui/rapporten/TFrmRapporten.h"
#include "ui/rapporten/WebModule.h"

#include <QFileInfo>
#include <QMenu>
#include <QMetaObject>
#include <QProcess>
#include <QLocale>
#include <QThread>

namespace Programma {

QString Staart(const QStringList& arguments)
{
    if (arguments.size() < 2) return QString();
    return arguments.mid(1).join(QLatin1Char(' '));
}

QString StartBestand(const QString& staart, bool controlIngedrukt, const QString& laatste)
{
    if (controlIngedrukt) return QString();
    if (!staart.isEmpty() && QFileInfo(staart).isFile()) return staart;
    if (!laatste.isEmpty() && QFileInfo(laatste).isFile()) return laatste;
    return QString();
}

std::vector<int> HeropenSoorten(const Nsprogrammasettings::TProgramSettings& s)
{
    const std::pair<bool, int> volgorde[] = {
        {s.PersonsList.Visible, 2}, {s.Calendar.Visible, 4},  {s.ReportScreen.Visible, 15},
        {s.Group.Visible, 14},      {s.MaterialList.Visible, 19}, {s.Note.Visible, 10},
        {s.Maintenance.Visible, 5}, {s.Relationship.Visible, 13}};
    std::vector<int> soorten;
    for (const auto& [zichtbaar, soort] : volgorde)
        if (zichtbaar) soorten.push_back(soort);
    return soorten;
}

QString ProgramFilesMelding(const QString& mapErboven)
{
    return QStringLiteral("Stirwen is in de map %1 geïnstalleerd. Voor een correcte werking dient Stirwen in "
                          "een andere map geïnstalleerd te worden.")
        .arg(mapErboven);
}

HoofdvensterDiensten InstalleerHooks()
{
    HoofdvensterDiensten hoofd;
    InstalleerWindowLayer();
    // ShowError hands a worker's message to the main thread and waits there.
    StoreSupport::ZetErrorSink([](const QString& message) { ::ShowError(message); });
    hoofd.OpenBestand = &BestandOpenen::OpenBestand;
    // An opening shows its steps on the program-wide progress window.
    hoofd.MaakVoortgang = [](const QString& titel) -> std::unique_ptr<BoomVoortgang> {
        return std::make_unique<ProgressBalk>(titel, QStringLiteral("Bestand"));
    };
    hoofd.MaakKader = &HoofdvensterLijst::Maak;
    // Version management, the update offer and the bonus-report offer.
    PluginBeheer::Installeer(hoofd);
    HoofdvensterLijst::InstalleerDiensten();
    hoofd.Terugzetten = TerugzetWeg::Maak();
    // The record writers of the GEDCOM export.
    GedcomSchrijven::InstalleerProgrammaSchrijvers();
    // "GEDCOM...": the privacy question and the export dialog for the open tree.
    hoofd.ExporteerGedcom = [](TFrmPersoon& venster) { ExporteerGedcom(&venster, venster.Boom()); };
    // "Importeer GEDCOM...": a new tree closes the open one first and is opened once imported.
    hoofd.ImporteerGedcom = [](TFrmPersoon& venster) {
        return ImporteerGedcom(
            &venster, venster.Boom(), [&venster] { return venster.WijzigingenOpslaan(true); },
            [&venster](const QString& pad) { return venster.OpenBestand(pad, false); });
    };
    // Save-as asks for its target with the location dialog, tree part only.
    hoofd.VraagLocatie = [](TFrmPersoon& venster,
                            const Opslaan::Voorstel& v) -> std::optional<Opslaan::Locatie> {
        TDlgRestore dialoog(&venster, venster.Boom());
        dialoog.ZetStamboom(v.Stamboom);
        dialoog.ZetMateriaalmap(v.Materiaalmap);
        dialoog.ZetMetMateriaal(v.MetMateriaal);
        dialoog.ZetAlleenStamboom(v.AlleenStamboom);
        if (dialoog.exec() != QDialog::Accepted) return std::nullopt;
        return Opslaan::Locatie{dialoog.Stamboom(), dialoog.StamboomGekozen(), dialoog.MateriaalGekozen(),
                                dialoog.Materiaalmap()};
    };
    // A change of the font size needs a new instance of the program.
    hoofd.Herstart = [] {
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        QCoreApplication::quit();
    };
    // The backup offered when a tree closes, and the pruning of the older ones.
    hoofd.MaakKopie = [](TFrmPersoon& venster, const QString& archief) {
        return venster.VeiligheidskopieMaken(archief);
    };
    hoofd.RuimKopieenOp = &PruneBackups;
    // The clean-up of the tree (mode 1) and its check and repair (mode 0).
    HoofdvensterDelen::ControleStappen& controle = hoofd.Controles;
    controle.bestandsherstel = [](TFrmPersoon& venster, bool opschonen, bool metVeiligheidskopie,
                                  TBestandsherstel::EindeAanroep gereed) -> QWidget* {
        if (!venster.Boom()) return nullptr;
        auto* dialoog = new TBestandsherstel(&venster, metVeiligheidskopie, opschonen ? 1 : 0, *venster.Boom(),
                                             std::move(gereed));
        dialoog->show();
        dialoog->Start();
        return dialoog;
    };
    controle.beschikbaar = {};
    // "Controleer gegevens...": the check wizard, and the check of one person.
    ControleOpdrachten::Installeer(hoofd);
    // The check list that shows their findings, and the overviews of the texts.
    InstalleerControlelijstEnTekstRapporten();
    // Its steps of the link files and the text stores.
    OpschoonStappen::Installeer();
    // Closing a tree cuts the online worker off (the main window's controller).
    hoofd.BreekOnlineAf = [] {
        if (auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm())) hoofdvenster->QuarnController().Abort();
    };
    hoofd.ToonOverzicht = [](TFrmPersoon& venster, const QString& pad) { Preview::ShowExistingPage(&venster, pad); };
    // A "[JUMP]" link of a page shows the person with a step in the history.
    TFrmPreview::ZetShowPerson([](std::uint32_t nummer) {
        if (auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm())) hoofdvenster->GaNaarPersoon(nummer, true);
    });
    // The side windows of a kind, also those reopened at start-up.
    // A kind whose window is not built is passed by without a message at start-up.
    hoofd.OpenZijvenster = [](TFrmPersoon& venster, int soort) {
        if (!Zijvensters::Zoek(static_cast<std::uint32_t>(soort)) && !venster.Diensten().MaakZijvenster(soort)) {
            StwLog::Log(QStringLiteral("Zijvenster %1 niet geopend (niet beschikbaar)").arg(soort));
            return;
        }
        venster.ToonZijvenster(soort);
    };
    // "Rapportage Wizard...": the wizard, made per use and freed when it closes.
    hoofd.RapportWizard = [](TFrmPersoon& venster) {
        auto* wizard = new TFrmWizzard(&venster);
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        wizard->exec();
    };
    // "Rapporten...": the reports window starts its reports as the main window's menus do.
    hoofd.ZijvensterMakers[Zijvensters::kRapporten] = [](TFrmPersoon& venster, Stamboom*) -> StirwenForm* {
        return new TFrmRapporten(&venster, [&venster](const QString& pad, bool ctrl, bool shift, bool alt) {
            venster.StartRapport(pad, ctrl, shift, alt);
        });
    };
    // "Aantekeningen..." and "Feiten...": the notes and facts windows.
    AantekeningenZijvensters::Installeer(hoofd);
    // "Kalender...": the calendar window.
    KalenderZijvensters::Installeer(hoofd);
    // "Personenlijst...": the persons-list window.
    PersonenZijvensters::Installeer(hoofd);
    // "Verwantschap...": the kinship window.
    VerwantschapZijvenster::Installeer(hoofd);
    // "Groepen...": the groups window.
    GroepZijvenster::Installeer(hoofd);
    // "Onderhoud" and "Huidige veld...": the text-maintenance window.
    InstalleerTekstOnderhoud(hoofd);
    // "Materiaal...": the material window, and its refresh after a title changed.
    MateriaalZijvenster::Installeer(hoofd);
    // The change history names fields by the tag table's captions.
    InstalleerVeldOpschriften();
    // Person lists and pages word the kinship of their persons.
    kinship::InstalleerKinshipWording();
    // Rule groups follow every person write through the selection engine.
    InstalleerSelectie();
    InstalleerVerwantenBewaar();
    // Kinship selections are stored as members inside their progress dialog.
    TDlgSelectiePersoonBewaar::Installeer();
    TDlgSelectiePersoonBewaar::ZetHuidigeBoom([]() -> const Stamboom* {
        auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm());
        return hoofdvenster ? hoofdvenster->Boom() : nullptr;
    });
    // The assembled person and the person pages of the main window.
    InstalleerPersoonPaginas(hoofd);
    // The hint window, the shared summary, the hover popups and the search results.
    InstalleerSamenvatting(hoofd);
    // The online commands that read and wipe the tree's match records.
    OnlineDelen::InstalleerMatchOpslag(hoofd.Online);
    // The online-search queue of the open tree: made at opening, offered to by
    // the tree's operations, advanced by the idle passes through the main
    // window's online step, shown in the status bar; an opened match page puts
    // its person back on it (reason 3, relationship 4).
    OnlineZoeken::Installeer();
    OnlineZoeken::ZetStap([](Stamboom& boom) {
        auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm());
        if (!hoofdvenster || hoofdvenster->Boom() != &boom) return;
        if (const auto& stap = hoofdvenster->Diensten().OnlineStap) stap(*hoofdvenster);
    });
    hoofd.WachtrijVol = [](const Stamboom& boom) {
        const Zoekwachtrij* rij = OnlineZoeken::Van(boom);
        return rij && !rij->IsLeeg();
    };
    hoofd.Herzoeken = [](Stamboom& boom, const std::vector<std::uint32_t>& personen) {
        OnlineZoeken::ZoekOpdrachtenToevoegen(boom, personen, 3, 4, false);
    };
    // The online tab of the main window and the connection monitor.
    OnlineTabInstallatie::Installeer(hoofd);
    // The queue's requests, one at a time, on the main window's idle pass.
    OnlineVerwerkingInstallatie::Installeer(hoofd);
    // The relation dialog, made once at start-up; the first persons of a new tree go through it.
    // Its list is the person-list frame in picking mode.
    hoofd.Vensters[QStringLiteral("TDlgRelatie")] = [](QWidget* eigenaar) -> QWidget* {
        return new TDlgRelatie(eigenaar, &RelatiePersonenlijst::Maak);
    };
    // The source-linking dialog, made once at start-up; no command opens it yet.
    hoofd.Vensters[QStringLiteral("TDlgBronKoppelen")] = [](QWidget* eigenaar) -> QWidget* {
        return new TDlgBronKoppelen(eigenaar);
    };
    hoofd.EerstePersonen = [](TFrmPersoon& venster) { venster.EerstePersoonInvoeren(); };
    // The main window forgets a person its tree deletes (another tree object,
    // a copy or an import, is none of its business); a delete off the main
    // thread is forgotten there afterwards.
    StamboomDiensten diensten = HuidigeStamboomDiensten();
    diensten.PersoonVergeten = [](Stamboom& boom, std::uint32_t persoon) {
        auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm());
        if (!hoofdvenster || hoofdvenster->Boom() != &boom) return;
        if (QThread::currentThread() == hoofdvenster->thread())
            hoofdvenster->PersoonVergeten(persoon);
        else
            QMetaObject::invokeMethod(hoofdvenster,
                                      [hoofdvenster, persoon] { hoofdvenster->PersoonVergeten(persoon); });
    };
    // A tree of the older layout is converted behind the conversion window.
    diensten.Conversie = [](const QString& pad) { return TDlgConversie::Converteer(pad); };
    ZetStamboomDiensten(std::move(diensten));
    // The tree keeps its material in the material window's order.
    InstalleerMateriaalOrde();
    // The preferences' openers reach the main window's profile menu and its applying of the settings.
    InstellingenHaken::ZetProfielMenu([]() -> QMenu* {
        auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm());
        return hoofdvenster ? qobject_cast<QMenu*>(hoofdvenster->Control(QStringLiteral("PupIniFile"))) : nullptr;
    });
    InstellingenHaken::ZetToepassen([](const PreferencesOutcome& uitkomst) {
        if (auto* hoofdvenster = dynamic_cast<TFrmPersoon*>(MainForm()))
            hoofdvenster->InstellingenToepassen(uitkomst.previousFontSize, uitkomst.compatibilityModeChanged, false);
    });
    // A report runs in the report dialog, owned by the application.
    hoofd.StartRapport = [](TFrmPersoon&, const HoofdvensterDelen::RapportOpdracht& o) {
        if (!o.startPersoon) return;
        TRapport dialoog(nullptr, o.privacy, o.waarde, o.lib, o.boom);
        dialoog.Start(*o.startPersoon, o.alt, o.ctrl, o.pad);
    };
    // The question forms of report templates.
    TRapport::ZetVraagformulier(&TSjabDialogForm::Toon);
    return hoofd;
}

Vensters::~Vensters()
{
    // An online worker cut off at the last tree close ends before any window goes.
    if (!alle.empty())
        if (auto* venster = dynamic_cast<TFrmPersoon*>(alle.front().data())) venster->QuarnController().WachtOpWerkers();
    for (auto it = alle.rbegin(); it != alle.rend(); ++it)
        delete it->data();
}

void MaakVensters(Vensters& v, std::shared_ptr<const HoofdvensterDiensten> diensten)
{
    if (!diensten) diensten = std::make_shared<const HoofdvensterDiensten>();
    const auto bewaar = [&v](QWidget* venster) {
        if (venster) v.alle.emplace_back(venster);
    };
    const auto maak = [&](const char* klasse) {
        if (const auto maker = diensten->Venster(QString::fromLatin1(klasse))) bewaar(maker(nullptr));
    };
    v.hoofdvenster = new TFrmPersoon(diensten, nullptr);
    bewaar(v.hoofdvenster);
    StartMelding::Volg(*v.hoofdvenster);
    v.hoofdvenster->show();
    bewaar(new TDlgPrivacyfilter(nullptr));
    bewaar(new TfrmProgressbar(nullptr));
    maak("TFrmHint");
    // The main window's constructor made the log window; it stays the one.
    if (!TFrmLog::Instance()) new TFrmLog(nullptr);
    bewaar(TFrmLog::Instance());
    maak("TFrmMyHeritageMonitor");
    if (!TFrmVensters::Instance()) bewaar(new TFrmVensters(nullptr));
    maak("TFrmSamenvatting");
    maak("TDlgRelatie");
    maak("TDlgBronKoppelen");
}

namespace {

// Sets the crash report folder with the program's version and build kind, and
// names in the program log the reports a crash left since the last start.
void MeldCrashrapporten(const StwVersion& versie)
{
    const QString map = nsStirwen::ProgramFolder() + QStringLiteral("Crashrapporten");
    const QString soort = nsStirwen::IsTestBuild          ? QStringLiteral("testbuild")
                          : nsStirwen::IsReleaseCandidate ? QStringLiteral("release candidate")
                                                          : QStringLiteral("release");
    if (!CrashHandler::ZetReportFolder(
            map, QStringLiteral("Stirwen %1 (%2)").arg(versie.Text(QStringLiteral("?")), soort)))
        StwLog::Log(QStringLiteral("Map voor crashrapporten niet beschikbaar: ") + map);
    for (const QString& rapport : CrashHandler::ReportsSinceLastStart(map))
        StwLog::Log(QStringLiteral("Crashrapport: ") + rapport);
}

} // namespace

std::optional<int> VangFout(const QString& label, const std::function<void()>& call)
{
    QString melding;
    try {
        call();
        return std::nullopt;
    } catch (const StwError& e) {
        DeveloperLogException(label, e);
        melding = e.Message();
    } catch (const std::exception& e) {
        DeveloperLogException(label, e);
        melding = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // A thrown value that is no exception counts as one without a message.
        DeveloperLogException(label, std::runtime_error(""));
    }
    StwLog::Log(label + QStringLiteral(": ") + melding);
    try {
        ::ShowError(melding);
    } catch (...) {
        // Showing must not throw the program out past its report.
    }
    return kFout;
}

namespace {

// What killed runs left in the folders this program knows: beside the recent
// trees, in their working folders that no run holds, in the backup folder, and
// in the trees folder, where a restore or an import into a new tree makes its
// tree by default (killed before its tree was in place, it is in no list).
void RuimTijdelijkeOp()
{
    const Nsprogrammasettings::TProgramSettings& s = Nsprogrammasettings::ProgramSettings;
    QStringList stambomen{s.Main.Recent};
    for (const QString& pad : s.Path.FileHistory) stambomen << pad;
    stambomen.removeAll(QString());
    (void)StamboomResten::RuimBijStart(stambomen, {nsStirwenFolder::BackupFolder(), nsStirwenFolder::TreesFolder()});
}

} // namespace

int Start(int argc, char** argv)
{
    StartMelding::Markeer("main");
    WebLader::VoorDeApplicatie();
    StwApplication app(argc, argv);
    StartMelding::Markeer("applicatie");
    QLocale::setDefault(QLocale::system());
    const QStringList argumenten = QCoreApplication::arguments();
    const bool testSchakelaar = nsStirwen::HasTestSwitch(argumenten);
    nsStirwen::DonationHighlighted = false;
    nsStirwen::ZetPrivacyForCurrentThread(false);
    QThread::currentThread()->setObjectName(QStringLiteral("Stirwen - main"));
    StwThread::NameThreadForDebugging(QStringLiteral("Stirwen - main"));
    // The version block compiled in is the one the executable file holds:
    // taken from memory, not by reading the whole file.
    const StwVersion versie = StwVersion::RunningProgram();
    nsStirwen::ZetBuildKind(testSchakelaar, versie);
    nsStirwen::NaturalTextCompare = IsWindows7OrLater();

    int uitkomst = 0;
    Vensters vensters;
    const std::optional<int> fout = VangFout(QStringLiteral("WINAPI _tWinMain"), [&] {
        // The application's title "Stirwen - Gratis stamboomprogramma" has no
        // place here: Qt's display name would be added to every caption, and
        // the application name names the per-user program folder.
        const auto diensten = std::make_shared<const HoofdvensterDiensten>(InstalleerHooks());
        StartMelding::Markeer("haken");
        Nsprogrammasettings::LoadSettingsAtStartup();
        StartMelding::Markeer("instellingen");
        StwLog::OpenProgrammaLog(nsStirwen::ProgramFolder() + QStringLiteral("Stirwen.log"));
        MeldCrashrapporten(versie);
        RuimTijdelijkeOp();
        // The executable an update replaced is no longer needed once the new one runs.
        RuimOudUitvoerbaarOp(QCoreApplication::applicationFilePath());
        // A program package whose install was cut short is finished (or, not
        // yet committed, removed) before its files are used.
        RondPakketInstallatieAf(QCoreApplication::applicationFilePath());
        const auto& test = nsStirwenSettings::PreferencesTest;
        nsStirwen::ApplyTestSettings(test.SimulatieProduction, test.MyHeritageMonitor, test.SimulateXP);
        DeveloperLogFile::Apply(test.CodeSite);
        LoadQtTranslations();
        StartMelding::Markeer("opruimen");
        MaakVensters(vensters, diensten);
        StartMelding::Markeer("vensters");
        if (!vensters.hoofdvenster->Opstarten(Staart(argumenten))) {
            uitkomst = kGeweigerd;
            return;
        }
        StartMelding::Markeer("opgestart");
        uitkomst = QApplication::exec();
    });
    StwLog::SluitProgrammaLog();
    return fout ? *fout : uitkomst;
}

} // namespace Programma

StwApplication::StwApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool StwApplication::notify(QObject* receiver, QEvent* event)
{
    bool afgehandeld = false;
    const std::optional<int> fout = Programma::VangFout(QStringLiteral("WINAPI _tWinMain"), [&] {
        afgehandeld = QApplication::notify(receiver, event);
    });
    if (fout) QCoreApplication::exit(*fout);
    return afgehandeld;
}
