// The window check: every window and dialog of the program opened in turn at the
// font sizes 10, 12 and 16 on a laptop screen of 1366 x 768. Each must lie on the
// screen with every visible control inside it, every text whole, no letters cut at
// the bottom and no two labels over each other. The screen is the offscreen
// platform's, set up for a child run of this binary; the list of windows checked,
// with those still waiting for their layouts and those the main window's tests
// check, is compared with the forms the sources define.

#include "base/nsStirwen.h"
#include "settings/SettingsFixture.h"
#include "settings/nsStirwenSettings.h"
#include "support/BronMap.h"
#include "support/ChildRun.h"
#include "support/Passen.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TDlgTekstEdit.h"
#include "ui/TDlgVraag.h"
#include "ui/TFrmHint.h"
#include "ui/TFrmLog.h"
#include "ui/TDlgClose.h"
#include "ui/TFrmOver.h"
#include "ui/TFrmVensters.h"
#include "ui/TVoorkeuren.h"
#include "ui/checks/TFrmString.h"
#include "ui/materiaal/TFrmMateriaal.h"
#include "ui/personenlijst/TFrmPersonen.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "ui/gedcom/TDlgExport.h"
#include "ui/TDlgBladwijzer.h"
#include "ui/TDlgEigenschappen.h"
#include "ui/TDlgRestore.h"
#include "ui/aantekeningen/TDlgFeit.h"
#include "ui/aantekeningen/TFrmAantekening.h"
#include "ui/aantekeningen/TFrmFeiten.h"
#include "ui/aantekeningen/TdlgDateTime.h"
#include "ui/filemaint/TBestandNietInVoorkeur.h"
#include "ui/filemaint/TDlgConversie.h"
#include "ui/gedcom/TDlgGedcom.h"
#include "ui/groepen/TFrmGroep.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"
#include "ui/personenlijst/TFrmkalender.h"
#include "ui/rapporten/TFrmWizzard.h"
#include "ui/relatie/TDlgRelatie.h"
#include "ui/verwantschap/TfrmVerwantschap.h"
#include "checks/ControleRegel.h"
#include "groups/BoomZoeken.h"
#include "groups/Selectie.h"
#include "tree/StamboomEigenschappen.h"
#include "ui/TDlgSave.h"
#include "ui/checks/TdlgWizControle.h"
#include "ui/checks/TfrmControle.h"
#include "ui/filemaint/TBestandsherstel.h"
#include "ui/filemaint/TDlgBackup.h"
#include "ui/filemaint/TFrmZoeker.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "ui/groepen/TDlgSelectie.h"
#include "ui/groepen/TDlgSelectiePersoonBewaar.h"
#include "ui/groepen/TDlgWijzigGroepnaam.h"
#include "ui/rapporten/TRapport.h"
#include "plugins/thrPlugin.h"
#include "reports/TemplateSets.h"
#include "ui/ModaleVoortgang.h"
#include "ui/TFrmFotoViewer.h"
#include "ui/online/TFrmMyHeritageMonitor.h"
#include "ui/plugins/TDlgAutoUpdate.h"
#include "ui/plugins/TDlgPluginNieuw.h"
#include "ui/plugins/TDlgWaitForPlugin.h"
#include "ui/rapporten/TSjabDialogForm.h"
#include "ui/rapporten/TFrmRapporten.h"
#include "ui/rapporten/TFrmPreview.h"
#include "ui/bronnen/TDlgBronKoppelen.h"

#include <QApplication>
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

// The parent test sets this variable for its child process and Kind skips when it is empty, so an
// ordinary run of the binary does not measure windows on whatever screen it happens to have.
const char* const kVariabele = "STIRWEN_VENSTERKEURING";
// Used twice: to write the screen description for the child and, in the child, to assert that the
// primary screen really has this size.
constexpr QSize kLaptop(1366, 768);

// One window to check. Its maker is called once for each font size, so it must give a new window
// every time and may not use up anything it needs again.
struct Vorm
{
    // Must be spelled exactly as the class in its header, because
    // DeLijstNoemtElkVensterVanHetProgramma compares it with the names found there.
    const char* klasse;
    // The caller owns the window. The tree is lent by reference and outlives the window, as Kind
    // declares the tree before its loops.
    std::function<std::unique_ptr<QWidget>(Stamboom& boom)> maak;
};

// Turns the raw pointer to a form into a unique_ptr<QWidget>, so that lambdas making different
// classes all fit the one std::function type. Deleting through QWidget works because its
// destructor is virtual.
template <class F> std::unique_ptr<QWidget> Maak(F maak)
{
    return std::unique_ptr<QWidget>(maak());
}

// The windows the check opens, by class, each made as its command makes it.
const std::vector<Vorm>& Vormen()
{
    // Built on the first call and kept. The makers run again for every font size, so a static
    // local inside one of them is shared by the windows that maker gives.
    static const std::vector<Vorm> vormen{
        {"TDlgGedcom",
         [](Stamboom& boom) {
             // A form that gets the tree through a setter is first held as its own class, since
             // QWidget has no such setter; after that the ownership is handed over as a QWidget.
             auto d = std::make_unique<TDlgGedcom>();
             d->ZetBoom(&boom);
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TFrmAbout", [](Stamboom&) { return Maak([] { return new TFrmAbout(nullptr); }); }},
        {"TDlgVraag", [](Stamboom&) { return Maak([] { return new TDlgVraag(); }); }},
        {"TDlgTekstEdit", [](Stamboom&) { return Maak([] { return new TDlgTekstEdit(); }); }},
        {"TFrmLog", [](Stamboom&) { return Maak([] { return new TFrmLog(); }); }},
        {"TFrmHint", [](Stamboom&) { return Maak([] { return new TFrmHint(); }); }},
        {"TdlgQuestion", [](Stamboom&) { return Maak([] { return new TdlgQuestion(); }); }},
        {"TfrmProgressbar", [](Stamboom&) { return Maak([] { return new TfrmProgressbar(); }); }},
        {"TDlgPrivacyfilter", [](Stamboom&) { return Maak([] { return new TDlgPrivacyfilter(); }); }},
        {"TDlgExport", [](Stamboom&) { return Maak([] { return new TDlgExport(); }); }},
        {"TFrmWizzard", [](Stamboom&) { return Maak([] { return new TFrmWizzard(); }); }},
        {"TDlgConversie", [](Stamboom&) { return Maak([] { return new TDlgConversie(); }); }},
        {"TBestandNietInVoorkeur", [](Stamboom&) { return Maak([] { return new TBestandNietInVoorkeur(); }); }},
        {"TFrmSamenvatting", [](Stamboom&) { return Maak([] { return new TFrmSamenvatting(); }); }},
        {"TDlgRelatie", [](Stamboom&) { return Maak([] { return new TDlgRelatie(); }); }},
        {"TDlgFeit", [](Stamboom&) { return Maak([] { return new TDlgFeit(); }); }},
        {"TFrmAantekening",
         [](Stamboom& boom) {
             auto v = std::make_unique<TFrmAantekening>();
             v->ZetStamboom(&boom);
             return std::unique_ptr<QWidget>(std::move(v));
         }},
        {"TdlgDateTime",
         [](Stamboom&) {
             // The dialog is given the address of this date, so the date has to outlive it; a
             // plain local would be gone as soon as the maker returned.
             static QDate datum;
             return Maak([] { return new TdlgDateTime(nullptr, &datum); });
         }},
        {"TFrmGroep", [](Stamboom& boom) { return Maak([&] { return new TFrmGroep(nullptr, &boom); }); }},
        {"TFrmkalender", [](Stamboom& boom) { return Maak([&] { return new TFrmkalender(nullptr, &boom); }); }},
        {"TfrmVerwantschap",
         [](Stamboom& boom) { return Maak([&] { return new TfrmVerwantschap(nullptr, &boom); }); }},
        {"TDlgBladwijzer", [](Stamboom& boom) { return Maak([&] { return new TDlgBladwijzer(nullptr, &boom); }); }},
        {"TDlgEigenschappen",
         [](Stamboom& boom) { return Maak([&] { return new TDlgEigenschappen(nullptr, boom); }); }},
        {"TFrmZoekresultaat",
         [](Stamboom& boom) {
             return Maak([&] { return new TFrmZoekresultaat(nullptr, QStringLiteral("Zoekresultaat"), &boom); });
         }},
        {"TFrmFeiten", [](Stamboom& boom) { return Maak([&] { return new TFrmFeiten(nullptr, &boom); }); }},
        {"TDlgRestore", [](Stamboom& boom) { return Maak([&] { return new TDlgRestore(nullptr, &boom); }); }},
        {"TVoorkeuren", [](Stamboom&) { return Maak([] { return new TVoorkeuren(); }); }},
        {"TFrmMateriaal", [](Stamboom& boom) { return Maak([&] { return new TFrmMateriaal(nullptr, &boom); }); }},
        {"TFrmPersonen", [](Stamboom& boom) { return Maak([&] { return new TFrmPersonen(nullptr, &boom); }); }},
        {"TFrmString", [](Stamboom& boom) { return Maak([&] { return new TFrmString(nullptr, &boom); }); }},
        {"TDlgClose", [](Stamboom&) { return Maak([] { return new TDlgClose(QStringLiteral("Keuring.stwf")); }); }},
        {"TFrmVensters", [](Stamboom&) { return Maak([] { return new TFrmVensters(nullptr); }); }},
        {"TDlgSave",
         [](Stamboom&) {
             // Static, so that it outlives the dialog made from it; a static local can also be
             // named in the inner lambda without a capture.
             static StamboomEigenschappen eigenschappen{};
             return Maak([] {
                 return new TDlgSave(eigenschappen, 5, QStringLiteral("/tmp/_0x5C3E1350_Keuring"),
                                     QStringLiteral("Keuring"), QStringLiteral("/tmp/Keuring.stwf"),
                                     ContainerDirection::Pack);
             });
         }},
        {"TDlgSelectiePersoonBewaar",
         [](Stamboom& boom) {
             // The selection lives as long as the dialog that reads it.
             auto* selectie = new Selectie(boom);
             auto d = std::make_unique<TDlgSelectiePersoonBewaar>(nullptr, 1, *selectie, boom);
             // destroyed is emitted from the QObject destructor, after the destructors of the
             // dialog's own classes have run, so the selection is still there during those. The
             // pointer is captured by value, since the local variable is gone by then.
             QObject::connect(d.get(), &QObject::destroyed, [selectie] { delete selectie; });
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TDlgSelectie",
         [](Stamboom& boom) { return Maak([&] { return new TDlgSelectie(nullptr, StandaardZoekRegel(), &boom); }); }},
        {"TDlgWijzigGroepnaam",
         [](Stamboom& boom) {
             // Static for the same reason as the other arguments kept this way: the window is used
             // after the maker has returned.
             static std::vector<Conditie<char16_t>> condities;
             return Maak([&] { return new TDlgWijzigGroepnaam(nullptr, condities, nullptr, &boom); });
         }},
        {"TDlgGroepSelectie",
         [](Stamboom& boom) {
             return Maak([&] {
                 return new TDlgGroepSelectie(nullptr, QStringLiteral("Familie"), false, true, true, &boom);
             });
         }},
        {"TDlgBackup",
         [](Stamboom& boom) {
             return Maak([&] {
                 return new TDlgBackup(nullptr, false, boom, QStringLiteral("/tmp/Keuring.zip"), [](BackupAfloop) {});
             });
         }},
        {"TFrmZoeker",
         [](Stamboom&) {
             // More drives than places in every row, with paths as long as a
             // system's many mounted images have.
             std::vector<Schijf> schijven;
             // Adds aantal drives of one kind, with a number of two digits behind the path:
             // "/media/usb" with aantal 3 gives /media/usb01, /media/usb02 and /media/usb03.
             const auto voeg = [&](const char* map, SchijfSoort soort, int aantal) {
                 for (int i = 1; i <= aantal; ++i)
                     schijven.push_back(
                         {QLatin1String(map) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), soort});
             };
             // The 1 at the end is part of the path: with the number behind it the first drive
             // becomes /snap/gnome-42-2204/101.
             voeg("/snap/gnome-42-2204/1", SchijfSoort::Vast, TFrmZoeker::kPlaatsen[TFrmZoeker::Vast] + 1);
             voeg("/mnt/netwerk", SchijfSoort::Netwerk, TFrmZoeker::kPlaatsen[TFrmZoeker::Netwerk] + 1);
             voeg("/media/usb", SchijfSoort::Verwisselbaar, TFrmZoeker::kPlaatsen[TFrmZoeker::Verwisselbaar] + 1);
             voeg("/media/cdrom", SchijfSoort::Cdrom, TFrmZoeker::kPlaatsen[TFrmZoeker::Cdrom] + 1);
             return Maak([&] { return new TFrmZoeker(nullptr, schijven); });
         }},
        {"TBestandsherstel",
         [](Stamboom& boom) {
             auto d = std::make_unique<TBestandsherstel>(nullptr, false, boom, [](OnderhoudAfloop, bool) {});
             // The window holds the tree read-only for a run; none starts here.
             nsStirwen::ReadOnlyMode = false;
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TfrmControle",
         [](Stamboom& boom) {
             const QString crlf = QStringLiteral("\r\n");
             // The rows differ in height: the first has one name and a message, two lines in all,
             // the second two names and a message, three lines. The list is made anew on each
             // call, so it can be moved into the form.
             std::vector<CONTROLE_REGEL> rijen{
                 {1, 0, 0, QStringLiteral("Jan Smit") + crlf + QStringLiteral("Geen geboortedatum")},
                 {2, 3, 0,
                  QStringLiteral("Gerrit Smit") + crlf + QStringLiteral("Geertje Smit") + crlf +
                      QStringLiteral("Personen mogelijk gelijk.")},
             };
             return Maak([&] { return new TfrmControle(nullptr, boom, std::move(rijen), {}); });
         }},
        {"TdlgWizControle", [](Stamboom& boom) { return Maak([&] { return new TdlgWizControle(nullptr, boom); }); }},
        {"TRapport",
         [](Stamboom& boom) {
             auto d = std::make_unique<TRapport>(nullptr, false, 11, QString(), &boom);
             // As a run shows it: the details pane open, the template named.
             TRapport::ZetDetailsGetoond(true);
             d->ZetDetails();
             d->Naam->setText(QStringLiteral("Bezig met het genereren van rapport Kwartierstaat"));
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TSjabDialogForm",
         [](Stamboom&) {
             // A template's question with a text and answers of some length.
             static DSet& vraag = *[] {
                 auto* d = new DSet;
                 d->ItemSoort = kDialRadio;
                 d->Titel = QStringLiteral("Keuze voor het rapport");
                 d->Tekst = QStringLiteral("Welke personen komen in het rapport?");
                 d->Breedte = 170;
                 for (const char* antwoord : {"Alleen de hoofdpersoon", "De hoofdpersoon en de partners",
                                              "Iedereen in de stamboom"})
                     d->Add(SjabDialog{QString::fromUtf8(antwoord), QString(), kGeenNummer});
                 return d;
             }();
             return Maak([] { return new TSjabDialogForm(nullptr, vraag); });
         }},
        {"TFrmMyHeritageMonitor",
         [](Stamboom&) {
             // The monitor shows only where it is switched on.
             nsStirwen::MyHeritageMonitorOn = true;
             return Maak([] { return new TFrmMyHeritageMonitor(nullptr); });
         }},
        {"TFrmFotoViewer",
         [](Stamboom& boom) {
             // Larger than the laptop screen in both directions, 1600 against 1366 and 1200
             // against 768, so a viewer that simply took the size of its picture would not fit.
             QImage beeld(QSize(1600, 1200), QImage::Format_RGB32);
             beeld.fill(Qt::darkGreen);
             const QString pad = boom.Map() + QStringLiteral("keuring.png");
             beeld.save(pad, "PNG");
             return Maak([&] { return new TFrmFotoViewer(nullptr, pad); });
         }},
        {"ModaleVoortgang",
         [](Stamboom&) {
             return Maak([] {
                 return new ModaleVoortgang(nullptr, QStringLiteral("Personenlijst afdrukken"),
                                            QStringLiteral("Een ogenblik geduld"));
             });
         }},
        {"TDlgWaitForPlugin",
         [](Stamboom&) {
             // The list and the controller are made once and stay until the process ends, so they
             // are still there for as long as a window made here uses them.
             static PluginLijst lijst;
             static auto* controller = new ThreadPlugin;
             return Maak([] { return new TDlgWaitForPlugin(nullptr, lijst, thrPlugin::ZoekInvoeg, *controller); });
         }},
        {"TDlgAutoUpdate",
         [](Stamboom&) {
             static PluginLijst lijst;
             return Maak([] { return new TDlgAutoUpdate(nullptr, false, lijst); });
         }},
        {"TFrmRapporten", [](Stamboom&) { return Maak([] { return new TFrmRapporten(nullptr); }); }},
        {"TDlgPluginNieuw",
         [](Stamboom&) {
             static PluginLijst lijst;
             return Maak([] { return new TDlgPluginNieuw(nullptr, lijst, 2); });
         }},
        {"TDlgBronKoppelen",
         [](Stamboom& boom) {
             auto d = std::make_unique<TDlgBronKoppelen>();
             d->ZetStamboom(&boom);
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TFrmPreview",
         [](Stamboom& boom) {
             // A report page of some length.
             QFile pagina(boom.Map() + QStringLiteral("keuring.html"));
             if (pagina.open(QIODevice::WriteOnly))
                 pagina.write("<html><body><h1>Kwartierstaat</h1><p>Jan de Vries, geboren 1 januari 1900.</p>"
                              "</body></html>");
             // Closed before the preview opens it by name, so that the text has left the write
             // buffer and can be read from the disk.
             pagina.close();
             auto v = std::make_unique<TFrmPreview>(nullptr);
             v->ZetWindowKind(-1);
             v->OpenBestand(pagina.fileName(), QStringLiteral("html"), false, false, false);
             return std::unique_ptr<QWidget>(std::move(v));
         }},
    };
    return vormen;
}

// Forms whose layouts do not yet pass the check; each is to move into the list
// above once it does.
const QStringList& Wachtend()
{
    // Empty means that no form is waiting. A name put here counts as listed in
    // DeLijstNoemtElkVensterVanHetProgramma, but Kind does not open it, and it may not stand in
    // Vormen() as well.
    static const QStringList wachtend{};
    return wachtend;
}

// Forms checked by the window check of a layer above this one, which alone can
// make them: the form, the test source that checks it and the test's name.
struct EldersGekeurd
{
    const char* klasse;
    // The path counted from BronMap(). The source is opened and searched as text, so moving or
    // renaming it means changing this entry too.
    const char* bron;
    // The name as it stands in the test macro; the last test looks for it as a comma, a space, the
    // name and a closing bracket.
    const char* test;
};

const std::vector<EldersGekeurd>& Elders()
{
    static const std::vector<EldersGekeurd> elders{
        {"TFrmPersoon", "tests/mainwindow/HoofdvensterKeuringTest.cpp",
         "MetStamboomPastOpEenLaptopschermBijElkeLettergrootte"},
    };
    return elders;
}

// Starts each test from the default settings and has questions answered by a hook, so that a
// window can ask something while nobody is there to reply.
class Vensterkeuring : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini"))); // the defaults
        nsStirwen::ReadOnlyMode = false;
        // Every question gets the same answer at once. The hook that was there before is kept,
        // because TearDown has to put it back for the tests that follow.
        vorigeHaak = ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{7, false}; });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: first the hook, then the base fixture.
        ZetQuestionDialogHook(vorigeHaak);
        SettingsFixture::TearDown();
    }
    QuestionDialogHook vorigeHaak;
};

// The check itself, in a child whose screen is the laptop's.
TEST_F(Vensterkeuring, Kind)
{
    if (qEnvironmentVariableIsEmpty(kVariabele))
        GTEST_SKIP() << "runs only as the child of ElkVensterPastOpEenLaptopschermBijElkeLettergrootte";
    // Fatal, because on a screen of another size the measurements below would say nothing about
    // the laptop.
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), kLaptop);
    // One tree serves every window at every font size. It is declared outside the loops, so it is
    // destroyed after the last window that refers to it.
    auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Keuring.stwf")), 5);
    ASSERT_TRUE(boom);
    for (const int grootte : {10, 12, 16}) {
        // Set before the maker runs, so that the constructor of the window already finds this
        // size.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        for (const Vorm& vorm : Vormen()) {
            SCOPED_TRACE(testing::Message() << vorm.klasse << " bij lettergrootte " << grootte);
            std::unique_ptr<QWidget> venster = vorm.maak(*boom);
            // The unique_ptr owns the window. With this attribute on, a window that closed itself
            // would be deleted by Qt and then a second time by the unique_ptr.
            venster->setAttribute(Qt::WA_DeleteOnClose, false);
            venster->show();
            // Lets the events posted by showing and laying out run, so that the widgets have their
            // places before they are measured.
            QApplication::processEvents();
            EXPECT_TRUE(venster->isVisible());
            // Gebreken gives a list of the faults it finds, so a window that passes gives an empty
            // one. This first look is at the window as it opens; ElkePagina then has it repeated
            // per page, with the page named in the message.
            EXPECT_EQ(passen::Gebreken(*venster), QStringList());
            // Every page of its page controls (a wizard's steps, a dialog's tabs
            // and stacked pages).
            passen::ElkePagina(*venster, [&](const QString& pagina) {
                EXPECT_EQ(passen::Gebreken(*venster), QStringList()) << pagina.toStdString();
            });
            // Hiding sends no close event, so whatever a form does on being closed is not set off
            // here. The window is destroyed at the end of the loop body.
            venster->hide();
        }
    }
}

// Runs Kind in a process of its own, because Qt picks the platform and its screens when the
// application object is made, which in this process has already happened.
TEST_F(Vensterkeuring, ElkVensterPastOpEenLaptopschermBijElkeLettergrootte)
{
    TempDir dir;
    // %1 and %2 become 1366 and 768. With 96 dots per inch and a pixel ratio of 1 written down,
    // sizes do not depend on the display of the machine. The child reads this description at its
    // start, so dir has to stay in scope until the run is over.
    const QString scherm = dir.WriteText(
        QStringLiteral("laptop.json"),
        QStringLiteral("{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                       " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
            .arg(kLaptop.width())
            .arg(kLaptop.height()));
    const ChildRunResult run =
        RunTestChild(QStringLiteral("Vensterkeuring.Kind"),
                     {{QString::fromLatin1(kVariabele), QStringLiteral("1")},
                      {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + scherm},
                      // The report and plug-in windows start the web engine, whose
                      // sandbox refuses to start as root (a test machine's user)
                      // and ends the child; the pages shown are the check's own.
                      {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1")}});
    EXPECT_TRUE(run.normalExit) << run.output.toStdString();
    // An exit code of 0 is not enough by itself: GoogleTest also gives it when the test was
    // skipped or when the filter matched no test. The two checks on the output below rule that
    // out.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The child ran the check, not skipped it.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("SKIPPED"))) << run.output.toStdString();
}

// Every form class the sources define is either checked or named as waiting.
TEST_F(Vensterkeuring, DeLijstNoemtElkVensterVanHetProgramma)
{
    // Captures the name in a text such as "class TDlgClose : public StirwenForm", with or without
    // final. Only a class that names StirwenForm directly as its first, public base is found; one
    // that inherits through another form is not, and would be reported as superfluous if it were
    // listed.
    static const QRegularExpression afgeleid(QStringLiteral("class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+StirwenForm\\b"));
    QSet<QString> bron;
    QDirIterator it(BronMap() + QStringLiteral("/src"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Fatal, since a header that cannot be read could hide a form and the comparison would
        // then be incomplete.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString tekst = QString::fromUtf8(f.readAll());
        for (const auto& m : afgeleid.globalMatch(tekst)) bron.insert(m.captured(1));
    }
    // Stops here when the folder is wrong or the pattern matches nothing, instead of reporting
    // every listed form as superfluous further on.
    ASSERT_FALSE(bron.isEmpty());
    // Both iterators belong to the same list because Wachtend() returns a reference to its static
    // one.
    QSet<QString> lijst(Wachtend().begin(), Wachtend().end());
    for (const Vorm& vorm : Vormen()) {
        // Tested before the insert, as a set would silently swallow a second entry. This catches a
        // form left in the waiting list after it moved to Vormen(), and one entered twice.
        EXPECT_FALSE(lijst.contains(QString::fromLatin1(vorm.klasse))) << vorm.klasse << " staat twee keer";
        lijst.insert(QString::fromLatin1(vorm.klasse));
    }
    // A form checked elsewhere is made there, in the test that names it.
    for (const EldersGekeurd& elders : Elders()) {
        EXPECT_FALSE(lijst.contains(QString::fromLatin1(elders.klasse))) << elders.klasse << " staat twee keer";
        lijst.insert(QString::fromLatin1(elders.klasse));
        // Within this loop bron is the test source and hides the set of class names; after the
        // loop the name means the set again.
        QFile bron(BronMap() + QLatin1Char('/') + QString::fromLatin1(elders.bron));
        ASSERT_TRUE(bron.open(QIODevice::ReadOnly)) << elders.bron;
        const QString tekst = QString::fromUtf8(bron.readAll());
        // Finds the end of a line such as "TEST_F(Fixture, Name)". It is a comparison of text, so
        // it shows that the test is written there, not that it ran.
        EXPECT_TRUE(tekst.contains(QStringLiteral(", ") + QString::fromLatin1(elders.test) + QLatin1Char(')')))
            << elders.bron << " " << elders.test;
        EXPECT_TRUE(tekst.contains(QString::fromLatin1(elders.klasse))) << elders.bron << " " << elders.klasse;
    }
    // The difference is taken both ways: ontbreekt gets forms that nobody checks, overbodig gets
    // listed names without a class. A form renamed in its header alone turns up in both, under its
    // new and its old name.
    QStringList ontbreekt, overbodig;
    for (const QString& k : bron)
        if (!lijst.contains(k)) ontbreekt << k;
    for (const QString& k : lijst)
        if (!bron.contains(k)) overbodig << k;
    // The order of a QSet is not fixed, so the names are sorted to give the same report on every
    // run.
    ontbreekt.sort();
    overbodig.sort();
    EXPECT_EQ(ontbreekt, QStringList());
    EXPECT_EQ(overbodig, QStringList());
}

} // namespace
