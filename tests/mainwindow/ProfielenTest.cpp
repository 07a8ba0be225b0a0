// Settings profiles on the real main window: the profile menu built from the
// program folder, switching and deleting a profile, the settings button's
// drop-down, the browser-emulation value, the restart after a font-size change
// and the value-list window chosen by kind.

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "settings/CurrentProfile.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "ui/StirwenForm.h"
#include "ui/TDlgVraag.h"
#include "ui/TVoorkeuren.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Windows reads the browser emulation per program from this key: the value name is the file name
// of the executable and the number selects the document mode.
const QString kEmulatie =
    QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION");

// Adds helpers that write profiles into the program folder, rebuild and read the profile menu and
// read back the registry value. The current profile and the settings are static, so the tests set
// those they depend on first.
class ProfielenTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // Counts restarts in place of carrying them out, so the test process keeps running and can
        // check the number.
        m_hoofdvensterDiensten->Herstart = [this] { ++m_herstarts; };
    }

    // The default contents carry compatibility mode 7, so a profile written with another number
    // shows which file was loaded.
    void Profiel(const QString& naam,
                 const QByteArray& inhoud = "[PreferencesReport]\r\nIECompatibilityMode=7\r\n")
    {
        m_dir.Write(QStringLiteral("program/") + naam, inhoud);
    }

    // Rebuilds the menu at every call, so the result follows the files and the current profile of
    // that moment. Actions obtained earlier should not be kept past another call.
    QMenu* ProfielMenu()
    {
        auto* menu = qobject_cast<QMenu*>(Venster().Control(QStringLiteral("PupIniFile")));
        Venster().ProfielMenuOpbouwen();
        return menu;
    }

    // The menu as text: "name*" for the checked item, "-" for a separator.
    QString Schets()
    {
        QStringList delen;
        for (const QAction* a : ProfielMenu()->actions())
            delen << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
        return delen.join(QLatin1Char(' '));
    }

    // Returns nullptr when no item has this text. Since the menu is rebuilt first, callers use the
    // action at once and fetch it again for the next step.
    QAction* Item(const QString& tekst)
    {
        for (QAction* a : ProfielMenu()->actions())
            if (a->text() == tekst) return a;
        return nullptr;
    }

    // An empty result means that the key or the value does not exist, which a test can thus tell
    // apart from any number that was written.
    static std::optional<int> Emulatie()
    {
        Registry r;
        if (!r.OpenKey(kEmulatie, false) || !r.ValueExists(QStringLiteral("Stirwen.exe")))
            return std::nullopt;
        return r.ReadInteger(QStringLiteral("Stirwen.exe"));
    }

    int m_herstarts = 0;
};

TEST_F(ProfielenTest, MenuListsTheProgramFolderProfiles)
{
    // The four files cover the selection: the extension may have capitals, a name that merely
    // contains ".ini" is left out, and so is a hidden file. Stirwen and Werk remain, shown without
    // extension.
    Profiel(QStringLiteral("Stirwen.ini"));
    Profiel(QStringLiteral("Werk.INI"));
    Profiel(QStringLiteral("oud.ini.bak"));
    Profiel(QStringLiteral("Verborgen.ini"));
    ASSERT_TRUE(WriteFileAttributes(Program(QStringLiteral("Verborgen.ini")), FILE_ATTRIBUTE_HIDDEN));
    struct Geval
    {
        const char* huidig;
        const char* menu;
    };
    // The separator and the delete item depend only on the current profile not being Stirwen.ini.
    // They therefore also appear in the last two cases, where no item is ticked.
    const Geval gevallen[] = {
        {"Stirwen.ini", "Stirwen* Werk"},
        // The caption plus ".ini" is compared, with the same capitals.
        {"Werk.ini", "Stirwen Werk* - Profiel verwijderen"},
        {"Werk.INI", "Stirwen Werk - Profiel verwijderen"},
        {"WERK.ini", "Stirwen Werk - Profiel verwijderen"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.huidig);
        ProgramSettings.Profile.Ini = QString::fromLatin1(g.huidig);
        EXPECT_EQ(Schets(), QString::fromLatin1(g.menu));
    }
}

TEST_F(ProfielenTest, SwitchLoadsTheChosenProfileAndAppliesIt)
{
    Profiel(QStringLiteral("Stirwen.ini"));
    Profiel(QStringLiteral("Werk.ini"), "[PreferencesReport]\r\nIECompatibilityMode=8\r\n");
    ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
    // Loads mode 7 first, so that the 8 found after the switch can only come from the chosen
    // profile.
    nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini")));
    ASSERT_EQ(nsStirwenSettings::PreferencesReport.IECompatibilityMode, 7);

    QAction* werk = Item(QStringLiteral("Werk"));
    ASSERT_NE(werk, nullptr);
    werk->trigger();
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Werk.ini"));
    EXPECT_EQ(nsStirwenSettings::PreferencesReport.IECompatibilityMode, 8);
    // Mode 8 from the new profile corresponds to 11001 in the registry, so the switch not only
    // loads the settings but also applies them.
    EXPECT_EQ(Emulatie(), 11001);
    EXPECT_EQ(Schets(), QStringLiteral("Stirwen Werk* - Profiel verwijderen"));
    // Two profiles: the settings button drops the profile menu down.
    EXPECT_EQ(Venster().ButInstellingen->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(Venster().ButInstellingen->menu(), Venster().findChild<QMenu*>(QStringLiteral("PupIniFile")));
    // Both profiles leave the font size alone, so switching does not ask for a restart.
    EXPECT_EQ(m_herstarts, 0);
}

TEST_F(ProfielenTest, ClickingTheCurrentProfileDoesNothing)
{
    Profiel(QStringLiteral("Stirwen.ini"));
    Profiel(QStringLiteral("Werk.ini"));
    ProgramSettings.Profile.Ini = QStringLiteral("Werk.ini");
    const QByteArray voor = m_dir.Read(QStringLiteral("program/Werk.ini"));
    // The value in memory is set to 3 while the file says 7. Loading the profile again would bring
    // back 7, and saving it would change the bytes of the file; both would be noticed.
    nsStirwenSettings::PreferencesReport.IECompatibilityMode = 3;
    Item(QStringLiteral("Werk"))->trigger();
    EXPECT_EQ(m_dir.Read(QStringLiteral("program/Werk.ini")), voor);
    EXPECT_EQ(nsStirwenSettings::PreferencesReport.IECompatibilityMode, 3);
    // The program settings file and the registry value are absent too, so the click ended before
    // anything was stored or applied.
    EXPECT_FALSE(QFileInfo::exists(ProgramFile()));
    EXPECT_FALSE(Emulatie().has_value());
}

TEST_F(ProfielenTest, DeleteAsksAndFallsBackToTheDefaultProfile)
{
    Profiel(QStringLiteral("Stirwen.ini"));
    Profiel(QStringLiteral("Werk.ini"));
    ProgramSettings.Profile.Ini = QStringLiteral("Werk.ini");

    // No answer has been prepared for the question yet. It is asked, but the file and the current
    // profile have to stay as they were.
    Item(QStringLiteral("Profiel verwijderen"))->trigger();
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Profiel Werk verwijderen?")});
    EXPECT_TRUE(QFileInfo::exists(Program(QStringLiteral("Werk.ini"))));
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Werk.ini"));

    // With answer 6 the same command goes through: the file is removed and Stirwen.ini becomes the
    // current profile. The item is fetched again because the menu has been rebuilt.
    m_antwoorden.insert(QStringLiteral("Profiel Werk verwijderen?"), QuestionAnswer{6, false});
    Item(QStringLiteral("Profiel verwijderen"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(Program(QStringLiteral("Werk.ini"))));
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    EXPECT_EQ(Schets(), QStringLiteral("Stirwen*"));
    // One profile left: a plain settings button.
    EXPECT_EQ(Venster().ButInstellingen->menu(), nullptr);
    EXPECT_EQ(Venster().ButInstellingen->popupMode(), QToolButton::DelayedPopup);
}

// A question answered with "remember" is stored in the profile in use, whichever
// way it became the one in use; the profile left behind keeps its bytes and a
// deleted one is not made again.
TEST_F(ProfielenTest, RememberedAnswersGoToTheProfileInUse)
{
    Profiel(QStringLiteral("Stirwen.ini"));
    Profiel(QStringLiteral("Werk.ini"));
    Nsprogrammasettings::ZetCurrentProfile(QStringLiteral("Stirwen.ini"));
    nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini")));

    // Raised before each use, so the three rounds ask questions 71, 72 and 73. A fresh number
    // keeps an answer remembered in an earlier round from suppressing the dialog.
    int nummer = 70;
    // Asks a new remembered question, answered "Ja" with the box ticked; checks
    // that it is read back from `profiel` and that the `anderen` did not change.
    const auto onthoud = [&](const QString& profiel, const QStringList& anderen) {
        SCOPED_TRACE(profiel.toStdString());
        ++nummer;
        const QString tekst = QStringLiteral("Vraag %1?").arg(nummer);
        m_antwoorden.insert(tekst, QuestionAnswer{mrYes, true});
        // The exact bytes are kept from before the question, so even a rewrite with the same
        // settings in another layout would be noticed.
        QList<QByteArray> voor;
        for (const QString& ander : anderen)
            voor << m_dir.Read(QStringLiteral("program/") + ander);
        EXPECT_NE(AskQuestionRemembered(nummer, tekst), 0); // Ja
        // Read through a new IniFile, so from the file and not from settings in memory. The
        // default of -1 tells a missing entry from a stored answer.
        EXPECT_EQ(IniFile(Program(profiel))
                      .ReadInteger(QStringLiteral("DefaultAnswer"), QString::number(nummer), -1),
                  mrYes);
        for (int i = 0; i < anderen.size(); ++i)
            EXPECT_EQ(m_dir.Read(QStringLiteral("program/") + anderen[i]), voor[i])
                << anderen[i].toStdString();
        // Asked again: answered from the profile, without the dialog.
        const qsizetype getoond = m_meldingen.size();
        EXPECT_NE(AskQuestionRemembered(nummer, tekst), 0);
        EXPECT_EQ(m_meldingen.size(), getoond);
    };

    // A switch from the profile menu.
    Item(QStringLiteral("Werk"))->trigger();
    ASSERT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Werk.ini"));
    onthoud(QStringLiteral("Werk.ini"), {QStringLiteral("Stirwen.ini")});

    // "Opslaan als..." in the preferences.
    WhenModal<TVoorkeuren>([](TVoorkeuren& voorkeuren) {
        WhenModal<TDlgVraag>([](TDlgVraag& vraag) {
            vraag.Antwoord->setText(QStringLiteral("Familie"));
            vraag.butOK->click();
        });
        voorkeuren.butBewaarProfiel->click();
    });
    Venster().MitVoorkeurenClick();
    ASSERT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Familie.ini"));
    onthoud(QStringLiteral("Familie.ini"), {QStringLiteral("Stirwen.ini"), QStringLiteral("Werk.ini")});

    // Deleting the profile in use goes back to the default profile.
    m_antwoorden.insert(QStringLiteral("Profiel Familie verwijderen?"), QuestionAnswer{mrYes, false});
    Item(QStringLiteral("Profiel verwijderen"))->trigger();
    ASSERT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    onthoud(QStringLiteral("Stirwen.ini"), {QStringLiteral("Werk.ini")});
    // Checked after another answer has been remembered, because that write is what could have made
    // the deleted file again.
    EXPECT_FALSE(QFileInfo::exists(Program(QStringLiteral("Familie.ini"))));
}

TEST_F(ProfielenTest, BrowserEmulationValues)
{
    // Modes 2, 4, 7 and 8 each have their own value; 0, 9 and -1 give 7000, which shows that
    // numbers outside the known modes fall back as well.
    const std::pair<int, int> gevallen[] = {{0, 7000},  {2, 8888}, {4, 9999}, {7, 11000},
                                            {8, 11001}, {9, 7000}, {-1, 7000}};
    for (const auto& [modus, waarde] : gevallen) {
        SCOPED_TRACE(modus);
        // A static method that takes only the mode, so the mapping can be tested without opening
        // the window.
        TFrmPersoon::ZetBrowserEmulatie(modus);
        EXPECT_EQ(Emulatie(), waarde);
    }
}

TEST_F(ProfielenTest, FontSizeChangeRestartsAfterTheClosingQuestion)
{
    Profiel(QStringLiteral("Stirwen.ini"));
    const QString pad = BewaardeBoom(QStringLiteral("Font.stwf"), 3);
    Venster().show();
    ASSERT_TRUE(Venster().Opstarten(pad));
    // The new size is already in the preferences when the settings are applied; the first argument
    // below is the old one. From 8 to 10 is a change and restarts, from 10 to 10 is not.
    nsStirwenSettings::PreferencesMain.FontSize = 10;

    // Unchanged tree: no question about saving, a restart.
    Venster().InstellingenToepassen(8, false, false);
    EXPECT_EQ(m_herstarts, 1);
    EXPECT_FALSE(m_meldingen.contains(QStringLiteral("Wijzigingen opslaan?")));

    // Same size: nothing restarts.
    Venster().InstellingenToepassen(10, false, false);
    EXPECT_EQ(m_herstarts, 1);
}

TEST_F(ProfielenTest, FontSizeChangeWithChangesCancelledKeepsRunning)
{
    const QString pad = BewaardeBoom(QStringLiteral("Font.stwf"), 3);
    Venster().show();
    ASSERT_TRUE(Venster().Opstarten(pad));
    // Marks both the tree properties and its files as changed; the check that follows makes sure
    // that the tree really has something to save before the question is expected.
    Venster().Boom()->Eigenschappen.Gewijzigd = 1;
    Venster().Boom()->SetAllFilesDirty(true);
    ASSERT_TRUE(Venster().Boom()->HeeftWijzigingen());
    // Answer 2 cancels the closing, and with it the restart: the tree has to stay open although
    // the size went from 8 to 12.
    m_antwoorden.insert(QStringLiteral("Wijzigingen opslaan?"), QuestionAnswer{2, false});
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    Venster().InstellingenToepassen(8, false, false);
    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("Wijzigingen opslaan?")));
    EXPECT_EQ(m_herstarts, 0);
    ASSERT_NE(Venster().Boom(), nullptr);
    EXPECT_TRUE(Venster().Boom()->IsOpen());
}

// A value-list window as the maintenance window answers it.
class ProefLijst : public StirwenForm, public Waardenlijst
{
public:
    // Only keeps what it is given, so a test can see which list, label and kind the main window
    // chose.
    void ZetLijst(TxtFile<char16_t>* lijst, const QString& label, int soort) override
    {
        m_lijst = lijst;
        m_label = label;
        m_soort = soort;
    }
    QString Label() const override { return m_label; }
    void ZetZoektekst(const QString& tekst) override { m_zoek = tekst; }
    // Points to a text file of the open tree and is not owned here.
    TxtFile<char16_t>* m_lijst = nullptr;
    QString m_zoek;
    QString m_label;
    // Starts at -1, so a window that was never given a list is recognisable.
    int m_soort = -1;
};

TEST_F(ProfielenTest, ValueListWindowIsReusedAndSwitchesKind)
{
    const QString pad = BewaardeBoom(QStringLiteral("Lijst.stwf"), 3);
    Venster().show();
    ASSERT_TRUE(Venster().Opstarten(pad));
    int gemaakt = 0;
    // Replaces the factory with one that counts its calls, which shows whether the main window
    // makes a second window or uses the first again.
    m_hoofdvensterDiensten->MaakWaardenlijst = [&gemaakt](TFrmPersoon&, Stamboom&) -> StirwenForm* {
        ++gemaakt;
        return new ProefLijst;
    };
    // Triggers a menu item as a user would and returns side window 5, or nullptr if that is absent
    // or of another type.
    const auto kies = [this](const char* item) {
        qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(item)))->trigger();
        return dynamic_cast<ProefLijst*>(Zijvensters::Zoek(5));
    };
    ProefLijst* lijst = kies("Achternaam1");
    ASSERT_NE(lijst, nullptr);
    EXPECT_EQ(lijst->m_lijst, Venster().Boom()->Tekstbestand(stwf::Achternaam));
    EXPECT_EQ(lijst->windowTitle(), QStringLiteral("Onderhoud Achternaam"));
    // The chosen kind is remembered in the program settings; the calls without a menu item further
    // on depend on it.
    EXPECT_EQ(ProgramSettings.Maintenance.Last, 3);

    // The same pointer and a count of 1 together show reuse; the list, kind and title have to
    // change with the new item all the same.
    EXPECT_EQ(kies("Plaats1"), lijst);
    EXPECT_EQ(gemaakt, 1);
    EXPECT_EQ(lijst->m_lijst, Venster().Boom()->Tekstbestand(stwf::Plaats));
    EXPECT_EQ(lijst->m_soort, 6);
    EXPECT_EQ(lijst->windowTitle(), QStringLiteral("Onderhoud Plaats"));
    EXPECT_TRUE(lijst->isVisible());

    // Without an item the remembered kind; one outside the table keeps the list shown.
    ProgramSettings.Maintenance.Last = 19;
    Venster().Voorenroepnaam1Click(nullptr);
    EXPECT_EQ(lijst->m_lijst, Venster().Boom()->Tekstbestand(stwf::Bron));
    EXPECT_EQ(lijst->windowTitle(), QStringLiteral("Onderhoud Bron"));
    // 24 is not a known kind, so the call changes nothing: kind 19 and the title of the previous
    // call remain.
    ProgramSettings.Maintenance.Last = 24;
    Venster().Voorenroepnaam1Click(nullptr);
    EXPECT_EQ(lijst->m_soort, 19);
    EXPECT_EQ(lijst->windowTitle(), QStringLiteral("Onderhoud Bron"));
}

TEST_F(ProfielenTest, ValueListWithoutItsWindowSaysSo)
{
    // The program installs the window; without it the command says so.
    m_hoofdvensterDiensten->MaakWaardenlijst = {};
    const QString pad = BewaardeBoom(QStringLiteral("Lijst.stwf"), 3);
    Venster().show();
    ASSERT_TRUE(Venster().Opstarten(pad));
    // Messages from opening the tree are dropped, so the comparison below can demand exactly one.
    m_meldingen.clear();
    qobject_cast<QAction*>(Venster().Control(QStringLiteral("Plaats1")))->trigger();
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Onderhoud: deze functie is niet beschikbaar.")});
    // Besides giving the message, the command must not leave a side window registered.
    EXPECT_EQ(Zijvensters::Zoek(5), nullptr);
}

} // namespace
