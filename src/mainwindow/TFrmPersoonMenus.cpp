// The value-list and overview menus of the main window: the "Onderhoud" items
// that open the value-list window on a kind, the report wizard, and the
// standard overviews (ancestors, person card, descendants), which start their
// template from the settings with the keys held at that moment.

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "mainwindow/HuidigVeld.h"
#include "mainwindow/Zijvensters.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>

namespace {

using Nsprogrammasettings::ProgramSettings;

// The value lists by kind: menu item, caption, the window's label and the
// tree's text store.
struct WaardenlijstSoort
{
    // This is both the object name of the action and its key in m_controls, so other code can find
    // the menu item by it.
    const char* item;
    // The captions and labels are source texts: they go through Vertaal when the menu is built or
    // the window is filled.
    const char* tekst;
    const char* label;
    stwf lijst;
};

// The position in this table is the tag of the menu item and the number kept in Maintenance.Last.
// "Plaats1" is the seventh row, so its item carries tag 6 and choosing it stores 6. Inserting or
// moving a row makes a stored number open a different list; a new kind added at the end leaves the
// existing numbers valid.
constexpr WaardenlijstSoort kWaardenlijsten[] = {
    {"Code1", "Code...", "Code", stwf::Code},
    {"Voorenroepnaam1", "Voor- en roepnaam...", "Voor- of roepnaam", stwf::Voornaam},
    {"Tussenvoegsel1", "Tussenvoegsel...", "Tussenvoegsel", stwf::Tussenvoegsel},
    {"Achternaam1", "Achternaam...", "Achternaam", stwf::Achternaam},
    {"Vermeld1", "Vermeld...", "Vermelding", stwf::Vermeld},
    {"Straat1", "Straat...", "Straat", stwf::Straat},
    {"Plaats1", "Plaats...", "Plaats", stwf::Plaats},
    {"Land1", "Land...", "Land", stwf::Land},
    {"Heerlijkheid1", "Heerlijkheid...", "Heerlijkheid", stwf::Heerlijkheid},
    {"Onderscheiding1", "Onderscheiding...", "Onderscheiding", stwf::Onderscheiding},
    {"Predikaat1", "Predikaat...", "Predikaat", stwf::Predikaat},
    {"Title1", "Titel...", "Titel", stwf::Titel},
    {"Opleiding1", "Opleiding...", "Opleiding", stwf::Opleiding},
    {"Beroep1", "Beroep...", "Beroep", stwf::Beroep},
    {"mitFunctie", "Functie...", "Functie", stwf::Functie},
    {"Religie1", "Religie...", "Religie", stwf::Religie},
    {"Oorzaakoverlijden1", "Oorzaak overlijden...", "Oorzaak overlijden", stwf::OorzaakOverlijden},
    {"Redenscheiding1", "Reden scheiding...", "Reden scheiding", stwf::RedenScheiding},
    {"Uitzoeken4", "Uitzoeken...", "Uitzoeken", stwf::Uitzoeken},
    {"Bronnen1", "Bronnen...", "Bron", stwf::Bron},
    {"Notities1", "Notities...", "Notitie", stwf::Notitie},
    {"Categorie1", "Categorie...", "Categorie", stwf::Categorie},
    {"Diversen1", "Materiaal...", "Materiaal", stwf::MateriaalTekst},
    {"Groepen1", "Groepen...", "Groepen", stwf::GroepTekst},
};

// The key under which the shared value-list window is registered. The lookup and the registration
// have to use the same one, or a second window would be made at each click.
constexpr int kWaardenlijstVenster = 5;

struct Overzicht
{
    // The name by which the existing action is looked up; a name that is not found is skipped when
    // tags and shortcuts are set.
    const char* actie;
    int tag;
    // An empty sequence means that the action keeps whatever shortcut it already has.
    QKeySequence toets;
};

} // namespace

// Builds the value-list submenu and wires the overview actions. The actions are found by name, so
// they have to be registered before this runs; without "Onderhoud1" or "SjabloonWizard1" that part
// is left out.
void TFrmPersoon::MaakWaardenlijstMenus()
{
    if (auto* onderhoud = qobject_cast<QAction*>(Control(QStringLiteral("Onderhoud1")))) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("MenuOnderhoud"));
        onderhoud->setMenu(menu);
        // The list of the field that has the focus, on its text.
        auto* huidig = menu->addAction(Vertaal(QStringLiteral("Huidige veld...")));
        huidig->setObjectName(QStringLiteral("MitHuidigVeld"));
        connect(huidig, &QAction::triggered, this, [this] { Onderhoud1Click(); });
        m_controls.insert(huidig->objectName(), huidig);
        menu->addSeparator();
        for (std::size_t soort = 0; soort < std::size(kWaardenlijsten); ++soort) {
            const WaardenlijstSoort& w = kWaardenlijsten[soort];
            auto* item = menu->addAction(Vertaal(QString::fromUtf8(w.tekst)));
            item->setObjectName(QString::fromLatin1(w.item));
            // The table position travels with the item, so one handler serves all the kinds and
            // reads the tag back on the click.
            ZetTag(item, static_cast<int>(soort));
            connect(item, &QAction::triggered, this, [this, item] { Voorenroepnaam1Click(item); });
            m_controls.insert(item->objectName(), item);
        }
    }
    const auto actie = [this](const char* naam) {
        return qobject_cast<QAction*>(Control(QString::fromLatin1(naam)));
    };
    if (QAction* wizard = actie("SjabloonWizard1")) {
        wizard->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
        connect(wizard, &QAction::triggered, this, [this] { SjabloonWizard1Click(); });
    }
    // Tag 0 stands for the text form and tag 1 for the graphic form of an overview.
    const Overzicht overzichten[] = {
        {"ActOvzKSTekst", 0, QKeySequence(Qt::ALT | Qt::Key_F1)},
        {"ActOvzKSGrafisch", 1, QKeySequence()},
        {"ActOvzPRS", 0, QKeySequence(Qt::ALT | Qt::Key_F2)},
        {"ActOvzGENTekst", 0, QKeySequence(Qt::ALT | Qt::Key_F3)},
        {"ActOvzGENGrafisch", 1, QKeySequence()},
    };
    for (const Overzicht& o : overzichten) {
        QAction* a = actie(o.actie);
        if (!a) continue;
        ZetTag(a, o.tag);
        if (!o.toets.isEmpty()) a->setShortcut(o.toets);
    }
    // The handlers get their form as a literal, not from the action's tag, so these numbers must
    // stay in step with the table above.
    connect(actie("ActOvzKSTekst"), &QAction::triggered, this, [this] { Kwartierstaat1Click(0); });
    connect(actie("ActOvzKSGrafisch"), &QAction::triggered, this, [this] { Kwartierstaat1Click(1); });
    connect(actie("ActOvzPRS"), &QAction::triggered, this,
            [this] { MenuOverzichtenTekstPersoonskaartClick(); });
    connect(actie("ActOvzGENTekst"), &QAction::triggered, this,
            [this] { MenuOverzichtenTekstGenealogieClick(0); });
    connect(actie("ActOvzGENGrafisch"), &QAction::triggered, this,
            [this] { MenuOverzichtenTekstGenealogieClick(1); });
}

// Shows the one shared value-list window on the kind of the clicked item. A null item opens the
// kind used last. An existing window is given the new list instead of a second one being made.
void TFrmPersoon::Voorenroepnaam1Click(QAction* item)
{
    if (!m_boom || !m_boom->IsOpen()) return;
    StirwenForm* venster = Zijvensters::Zoek(kWaardenlijstVenster);
    if (!venster) {
        const auto& maker = m_diensten->MaakWaardenlijst;
        if (!maker) {
            HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Onderhoud"));
            return;
        }
        venster = maker(*this, *m_boom);
        if (!venster) return;
        // From here on Zoek finds this window, so the next kind chosen reuses it.
        Zijvensters::Voegtoe(kWaardenlijstVenster, venster);
    }
    auto* lijst = dynamic_cast<Waardenlijst*>(venster);
    if (!lijst) return;
    venster->setWindowTitle(Vertaal(QStringLiteral("Onderhoud")) + QLatin1Char(' '));
    int soort = ProgramSettings.Maintenance.Last;
    if (item) {
        soort = Tag(item);
        // Remembered for a later call without an item.
        ProgramSettings.Maintenance.Last = soort;
    }
    // A remembered number comes from the settings and need not fit the table. With 24 rows, 0 to
    // 23 are accepted; -1 or 24 leaves the window on the list it had.
    if (soort >= 0 && soort < static_cast<int>(std::size(kWaardenlijsten))) {
        const WaardenlijstSoort& w = kWaardenlijsten[soort];
        lijst->ZetLijst(m_boom->Tekstbestand(w.lijst), Vertaal(QString::fromUtf8(w.label)), soort);
    }
    // The label is read back from the window, so the title also fits when the range check kept the
    // old list.
    venster->setWindowTitle(Vertaal(QStringLiteral("Onderhoud")) + QLatin1Char(' ') + lijst->Label());
    venster->show();
}

// Opens a new value-list window on the list that belongs to the focused field, with the field's
// text as the search text where HuidigVeld asks for it. It neither reads nor changes
// Maintenance.Last.
void TFrmPersoon::Onderhoud1Click()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    const auto& maker = m_diensten->MaakWaardenlijst;
    if (!maker) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Huidige veld..."));
        return;
    }
    // Each use opens a window of its own, not the registered value-list window.
    StirwenForm* venster = maker(*this, *m_boom);
    auto* lijst = dynamic_cast<Waardenlijst*>(venster);
    if (!lijst) {
        // Reached both when the maker returned null, where delete does nothing, and when it made a
        // window that is no Waardenlijst, which would otherwise stay behind unused.
        delete venster;
        return;
    }
    // The window is in no register, so it has to free itself when the user closes it.
    venster->setAttribute(Qt::WA_DeleteOnClose);
    venster->setWindowTitle(Vertaal(QStringLiteral("Onderhoud")) + QLatin1Char(' '));
    // This asks the main window for its own focus child. It can be null; HuidigVeld then gets an
    // empty name and still gives a choice.
    QWidget* veld = focusWidget();
    const HuidigVeld::Keuze keuze = HuidigVeld::VoorVeld(veld ? veld->objectName() : QString());
    const QString woord = Vertaal(QString::fromUtf8(keuze.woord));
    lijst->ZetLijst(m_boom->Tekstbestand(keuze.lijst), woord, keuze.index);
    if (keuze.zoeken) {
        QString tekst;
        // A field that is neither a line edit nor a memo gives an empty search text.
        if (auto* edit = qobject_cast<QLineEdit*>(veld))
            tekst = edit->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(veld))
            tekst = memo->toPlainText();
        lijst->ZetZoektekst(tekst);
    }
    venster->setWindowTitle(Vertaal(QStringLiteral("Onderhoud")) + QLatin1Char(' ') + woord);
    venster->show();
}

void TFrmPersoon::SjabloonWizard1Click()
{
    const auto& wizard = m_diensten->RapportWizard;
    if (!wizard) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Rapportage Wizard..."));
        return;
    }
    wizard(*this);
}

void TFrmPersoon::MenuOverzichtenTekstPersoonskaartClick()
{
    // Read once, so that the three flags describe the same moment. An overview started with Alt+F2
    // can still find Alt held down, and the last argument is then true.
    const TShiftState t = CurrentShiftState();
    StartRapport(nsStirwenSettings::PreferencesReportPath.TextTreeRoot, (t & ssCtrl) != 0, (t & ssShift) != 0,
                 (t & ssAlt) != 0);
}

// Tag 1 takes the graphic descendants template; another value takes the text one.
void TFrmPersoon::MenuOverzichtenTekstGenealogieClick(int tag)
{
    const TShiftState t = CurrentShiftState();
    const auto& paden = nsStirwenSettings::PreferencesReportPath;
    StartRapport(tag == 1 ? paden.GraphicDecendant : paden.TextDecendant, (t & ssCtrl) != 0,
                 (t & ssShift) != 0, (t & ssAlt) != 0);
}

// The ancestors' counterpart of MenuOverzichtenTekstGenealogieClick, with the same meaning of the
// tag.
void TFrmPersoon::Kwartierstaat1Click(int tag)
{
    const TShiftState t = CurrentShiftState();
    const auto& paden = nsStirwenSettings::PreferencesReportPath;
    StartRapport(tag == 1 ? paden.GraphicAncestor : paden.TextAncestor, (t & ssCtrl) != 0, (t & ssShift) != 0,
                 (t & ssAlt) != 0);
}
