// Settings profiles and the applying of changed preferences: the settings
// command, the profile menu of the settings button (switch, delete), the one
// operation every changer of the preferences ends with
// (TFrmPersoon::InstellingenToepassen) and the browser-emulation value.

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"

#include "base/DeveloperLogFile.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "mainwindow/Zijvensters.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TVoorkeuren.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

using Nsprogrammasettings::ProgramSettings;
using nsStirwenSettings::PreferencesMain;
using nsStirwenSettings::PreferencesReport;

// The name is compared exactly with ProgramSettings.Profile.Ini. While this profile is active the
// menu has no delete item, and pupIniFileVerwijderenClick returns before asking, so it can't be
// deleted from here.
const QString kStandaardProfiel = QStringLiteral("Stirwen.ini");

// The value the browser emulation gets for a compatibility-mode setting.
int BrowserWaarde(int modus)
{
    // The setting is an index into this table: 2 gives 8888 and 5 gives 10000. Anything outside 0
    // to 8 gives 7000, so a bad value from a profile can't read past the array.
    constexpr int waarden[] = {7000, 8000, 8888, 9000, 9999, 10000, 10001, 11000, 11001};
    return modus >= 0 && modus < static_cast<int>(std::size(waarden)) ? waarden[modus] : 7000;
}

// Called after a profile is switched or deleted, because the settings behind an open dialog have
// then been replaced. Without a dialog, or with a hidden one, nothing happens.
void VerversPrivacySamenvatting()
{
    if (TDlgPrivacyfilter* dialoog = TDlgPrivacyfilter::Instance(); dialoog && dialoog->isVisible())
        dialoog->ToonInstellingen();
}

// The report menu items captioned after their template settings.
struct RapportItem
{
    // Doubles as the object name of the menu action, so InstellingenToepassen can find the action
    // by it.
    const char* naam;
    // A pointer to the member, not its value: the template path is read from the current
    // preferences at each use and follows a profile switch.
    QString nsStirwenSettings::TPreferencesReportPath::*sjabloon;
};
constexpr RapportItem kRapportItems[] = {
    {"Voorgeslacht1", &nsStirwenSettings::TPreferencesReportPath::TextAncestor},
    {"Persoonskaart1", &nsStirwenSettings::TPreferencesReportPath::TextTreeRoot},
    {"Nageslacht1", &nsStirwenSettings::TPreferencesReportPath::TextDecendant},
    {"Voorgeslacht2", &nsStirwenSettings::TPreferencesReportPath::GraphicAncestor},
    {"Nageslachtgrafisch1", &nsStirwenSettings::TPreferencesReportPath::GraphicDecendant},
};

// A standard report's item reads its template's name, without folder and extension.
QString RapportOpschrift(const char* naam)
{
    // The names are compared by content, because callers may pass a different literal than the one
    // in the table. Only the last extension is dropped from the template: "Stam.oud.qsj" becomes
    // "Stam.oud".
    for (const RapportItem& r : kRapportItems)
        if (qstrcmp(r.naam, naam) == 0)
            return Vertaal(
                QFileInfo(nsStirwenSettings::PreferencesReportPath.*r.sjabloon).completeBaseName());
    // A name outside the table yields a null string, hence an empty caption.
    return {};
}

} // namespace

// Creates the menus and their connections once. The profile menu stays empty here:
// ProfielMenuOpbouwen fills it whenever it is about to show, and InstellingenToepassen decides
// whether the button gets it at all.
void TFrmPersoon::MaakProfielMenu()
{
    m_pupIniFile = new QMenu(this);
    m_pupIniFile->setObjectName(QStringLiteral("PupIniFile"));
    m_controls.insert(m_pupIniFile->objectName(), m_pupIniFile);
    connect(m_pupIniFile, &QMenu::aboutToShow, this, [this] { ProfielMenuOpbouwen(); });
    if (auto* instellingen = qobject_cast<QAction*>(Control(QStringLiteral("ActBestandInstellingen"))))
        connect(instellingen, &QAction::triggered, this, [this] { MitVoorkeurenClick(); });

    // The five standard reports in the menu, captioned after their templates
    // each time the preferences are applied.
    auto* menu = new QMenu(Vertaal(QStringLiteral("Overzichten")), this);
    menu->setObjectName(QStringLiteral("MenuOverzichten"));
    menu->menuAction()->setObjectName(menu->objectName());
    Binnen->menuBar()->addMenu(menu);
    m_controls.insert(menu->objectName(), menu);
    // The last two entries run the same commands as the first and third, but with argument 1
    // instead of 0, through Voorgeslacht3Click and Nageslacht2Click.
    const std::pair<const char*, std::function<void()>> items[] = {
        {"Voorgeslacht1", [this] { Kwartierstaat1Click(0); }},
        {"Persoonskaart1", [this] { MenuOverzichtenTekstPersoonskaartClick(); }},
        {"Nageslacht1", [this] { MenuOverzichtenTekstGenealogieClick(0); }},
        {"Voorgeslacht2", [this] { Voorgeslacht3Click(); }},
        {"Nageslachtgrafisch1", [this] { Nageslacht2Click(); }},
    };
    // connect stores its own copy of the function, so the handlers outlive this local array. The
    // names must match those in kRapportItems, or the caption comes out empty.
    for (const auto& [naam, klik] : items) {
        auto* item = menu->addAction(RapportOpschrift(naam));
        item->setObjectName(QString::fromLatin1(naam));
        connect(item, &QAction::triggered, this, klik);
        m_controls.insert(item->objectName(), item);
    }
}

// The previous font size has to come from the dialog's outcome, since PreferencesMain already
// holds the new one when it is compared. Cancelling applies nothing.
void TFrmPersoon::MitVoorkeurenClick()
{
    const PreferencesOutcome uitkomst = ShowPreferences(this);
    if (!uitkomst.accepted) return;
    InstellingenToepassen(uitkomst.previousFontSize, uitkomst.compatibilityModeChanged, true);
}

// Expects the new preferences to be in place already; the caller passes what it remembered from
// before. Each step works from the current settings rather than from a difference, except the font
// size and the browser value.
void TFrmPersoon::InstellingenToepassen(int oudeLettergrootte, bool browserGewijzigd, bool opnieuwTonen)
{
    // The size is tested first, so an unchanged size never triggers the saving. If saving returns
    // false there is no restart, but the other steps below still run.
    if (PreferencesMain.FontSize != oudeLettergrootte && WijzigingenOpslaan(true)) {
        // The new size needs a new instance; this one ends after the steps below.
        StwLog::Log(QStringLiteral("Lettergrootte gewijzigd: Stirwen wordt opnieuw gestart"));
        if (const auto& herstart = Diensten().Herstart) herstart();
    }
    // The online service state and endpoint are chosen anew.
    QuarnServer();

    for (const RapportItem& r : kRapportItems)
        if (auto* item = qobject_cast<QAction*>(Control(QString::fromLatin1(r.naam))))
            item->setText(RapportOpschrift(r.naam));

    // Both the preference and the test switch are needed. Setting the visibility either way also
    // hides the tab again when the service is turned off.
    if (auto* online = qobject_cast<QWidget*>(Control(QStringLiteral("TabOnlineInformatie"))))
        PageMain->setTabVisible(PageMain->indexOf(online),
                                nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices &&
                                    nsStirwen::TestSwitchGiven);

    if (Zijvensters::Zoek(2) && m_boom && m_boom->IsOpen()) {
        bool kolom17 = false;
        const auto& kolommen = ProgramSettings.PersonsList.Columns;
        // The column list ends at its first 0, or after Count or 19 entries. With 3, 17, 0 the
        // list is sorted again; with 3, 0, 17 it is not, because the loop stops before reaching
        // 17.
        for (int i = 0; i < std::min(19, kolommen.Count); ++i) {
            const int kolom = kolommen.ColumnSort[i];
            if (kolom == 0) break;
            kolom17 = kolom17 || kolom == 17;
        }
        if (kolom17) m_boom->Personenlijst().Sort(false);
    }

    if (nsStirwen::IsTestBuild) {
        const auto& test = nsStirwenSettings::PreferencesTest;
        nsStirwen::ApplyTestSettings(test.SimulatieProduction, test.MyHeritageMonitor, test.SimulateXP);
        DeveloperLogFile::Apply(test.CodeSite);
        VerversScherm();
    }
    if (m_boom && m_boom->IsOpen()) m_boom->PrivacyGroepen();
    ZetVeldKleuren();

    // With fewer than two profiles there is nothing to switch to, so the button loses its arrow.
    // setMenu doesn't take ownership: the menu stays with the window and can be attached again
    // later.
    const bool profielen = CountSettingsProfiles() >= 2;
    ButInstellingen->setMenu(profielen ? m_pupIniFile : nullptr);
    ButInstellingen->setPopupMode(profielen ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    // The arrow changes the button's width; its tool bar lays it out again.
    ButInstellingen->updateGeometry();

    // The language folder may have changed with the preferences.
    MenuTaalClick();
    if (browserGewijzigd) ZetBrowserEmulatie(PreferencesReport.IECompatibilityMode);
    // The person is shown last, so that the colours, privacy groups and language set above are
    // already in effect.
    if (opnieuwTonen) ToonPersoon(true, true, true);
}

void TFrmPersoon::ProfielMenuOpbouwen()
{
    // actions() returns a copy of the list, so deleting an action, which also removes it from the
    // menu, doesn't disturb the loop.
    for (QAction* item : m_pupIniFile->actions())
        delete item;
    m_pupIniFile->clear();
    const QFileInfoList entries =
        QDir(nsStirwen::ProgramFolder()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString naam = entry.fileName();
        if (IsPlatformHelperFileName(naam) || entry.suffix().toLower() != QLatin1String("ini")) continue;
        // Hidden and system files stay out of the menu, as do files whose attributes can't be
        // read.
        const std::uint32_t attributen = ReadFileAttributes(entry.filePath());
        if (attributen == INVALID_FILE_ATTRIBUTES ||
            (attributen & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            continue;
        const QString opschrift = entry.completeBaseName();
        auto* item = new QAction(opschrift, m_pupIniFile);
        // pupIniFileClick rebuilds the file name from this property, so it doesn't depend on the
        // caption.
        item->setProperty("Profiel", opschrift);
        item->setCheckable(true);
        // Clicking toggles the check mark by itself, even if the switch then fails. The rebuild at
        // the next opening sets it right from the active profile.
        item->setChecked(opschrift + QStringLiteral(".ini") == ProgramSettings.Profile.Ini);
        connect(item, &QAction::triggered, this, [this, item] { pupIniFileClick(item); });
        m_pupIniFile->addAction(item);
    }
    // The delete item concerns the active profile, not one picked from the list.
    if (ProgramSettings.Profile.Ini != kStandaardProfiel) {
        m_pupIniFile->addSeparator();
        auto* verwijderen = new QAction(Vertaal(QStringLiteral("Profiel verwijderen")), m_pupIniFile);
        verwijderen->setObjectName(QStringLiteral("pupIniFileVerwijderen"));
        connect(verwijderen, &QAction::triggered, this, [this] { pupIniFileVerwijderenClick(); });
        m_pupIniFile->addAction(verwijderen);
    }
}

void TFrmPersoon::pupIniFileClick(QAction* item)
{
    if (!item) return;
    const QString bestand = item->property("Profiel").toString() + QStringLiteral(".ini");
    if (bestand == ProgramSettings.Profile.Ini) return;
    // Both values must be saved before SwitchProfile replaces the settings; afterwards the old
    // ones are gone and no change could be detected.
    const int browser = PreferencesReport.IECompatibilityMode;
    const int lettergrootte = PreferencesMain.FontSize;
    try {
        // When the switch returns false or throws, the method ends here and nothing is applied.
        if (!Nsprogrammasettings::SwitchProfile(bestand)) return;
    } catch (const StwError& e) {
        StwLog::Log(QStringLiteral("TFrmPersoon::pupIniFileClick: ") + e.Message());
        ShowError(e.Message());
        return;
    }
    VerversPrivacySamenvatting();
    InstellingenToepassen(lettergrootte, PreferencesReport.IECompatibilityMode != browser, true);
}

void TFrmPersoon::pupIniFileVerwijderenClick()
{
    const int browser = PreferencesReport.IECompatibilityMode;
    const int lettergrootte = PreferencesMain.FontSize;
    const QString huidig = ProgramSettings.Profile.Ini;
    // The folder and name are joined without a separator, so ProgramFolder() has to end in one.
    if (huidig == kStandaardProfiel || !QFileInfo(nsStirwen::ProgramFolder() + huidig).isFile()) return;
    const QString naam = QFileInfo(huidig).completeBaseName();
    // Only answer 6 goes on to delete; any other leaves the profile as it is.
    if (AskQuestion(Vertaal(QStringLiteral("Profiel")) + QLatin1Char(' ') + naam + QLatin1Char(' ') +
                    Vertaal(QStringLiteral("verwijderen?"))) != 6)
        return;
    try {
        Nsprogrammasettings::DeleteCurrentProfile();
    } catch (const StwError& e) {
        StwLog::Log(QStringLiteral("TFrmPersoon::pupIniFileVerwijderenClick: ") + e.Message());
        ShowError(e.Message());
        return;
    }
    // Deleting may leave other settings in force, so the same steps follow as after a switch, with
    // the values saved at the start for comparison.
    VerversPrivacySamenvatting();
    InstellingenToepassen(lettergrootte, PreferencesReport.IECompatibilityMode != browser, true);
}

void TFrmPersoon::ZetBrowserEmulatie(int modus)
{
    const QString sleutel = QStringLiteral(
        "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION");
    try {
        Registry register_;
        if (!register_.OpenKey(sleutel, true)) return;
        // Internet Explorer's feature control looks values up by executable name, so this has an
        // effect only for a program running as Stirwen.exe.
        register_.WriteInteger(QStringLiteral("Stirwen.exe"), BrowserWaarde(modus));
    } catch (const StwError& e) {
        // Registry failures are not reported to the user.
        StwLog::Log(QStringLiteral("TFrmPersoon::ZetBrowserEmulatie: ") + e.Message());
    }
}
