// The language menu and the switch of the interface language, the support
// forum, the check of the shown person, the hidden command that opens an
// existing overview page and the end of the start-up update check.

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "mainwindow/UpdateAanbod.h"
#include "platform/IdleSlot.h"
#include "platform/ShellOpen.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "tree/Stamboom.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/plugins/PluginOmgeving.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QUrl>

namespace {

using Nsprogrammasettings::ProgramSettings;

// The property of a language item that holds its table's name as it stands.
constexpr const char* kTaalNaam = "TaalNaam";

// Reads the name from the property and not from the caption, because MenuTaalClick doubles the
// ampersands in the caption. A null item, or one without the property, gives an empty name.
QString TaalNaam(const QAction* item)
{
    return item ? item->property(kTaalNaam).toString() : QString();
}

} // namespace

// Makes the actions that go with the language menu and connects them. The language items
// themselves come from MenuTaalClick, which finds the separator made here by its object name.
void TFrmPersoon::MaakTaalOpdrachten()
{
    // The separator after "Taal" shows and hides with it.
    auto* scheiding = new QAction(this);
    scheiding->setSeparator(true);
    scheiding->setObjectName(QStringLiteral("MenuScheidingTaal"));
    if (auto* taal = qobject_cast<QMenu*>(Control(QStringLiteral("MenuTaal")))) {
        // Added at the end first, where it stays if "Taal" has no place of its own in the bar.
        Binnen->menuBar()->insertAction(nullptr, scheiding);
        // Directly after "Taal".
        const QList<QAction*> balk = Binnen->menuBar()->actions();
        // The list was taken with the separator already last, so a "Taal" that is found has a
        // neighbour at i + 1. With "Taal" at 1 and another menu at 2, the separator moves from 3
        // to just before that menu. The list is a copy, so removing the separator does not shift
        // its indexes.
        const qsizetype i = balk.indexOf(taal->menuAction());
        if (i >= 0 && i + 1 < balk.size()) {
            Binnen->menuBar()->removeAction(scheiding);
            Binnen->menuBar()->insertAction(balk[i + 1], scheiding);
        }
    }
    scheiding->setVisible(false);
    m_controls.insert(scheiding->objectName(), scheiding);

    QAction* support = NieuweActie("MenuHelpOnlineSupport", "Online Support...", "MenuHelp");
    support->setVisible(!ProgramSettings.Main.SupportForum.trimmed().isEmpty());
    connect(support, &QAction::triggered, this, &TFrmPersoon::MenuHelpOnlineSupportClick);
    // Judged again each time the Help menu opens, so that an address set or cleared while the
    // program runs counts without a restart. Blanks alone count as no address.
    if (auto* help = qobject_cast<QMenu*>(Control(QStringLiteral("MenuHelp"))))
        connect(help, &QMenu::aboutToShow, this, [support] {
            support->setVisible(!ProgramSettings.Main.SupportForum.trimmed().isEmpty());
        });

    // Hidden in the form; nothing shows it.
    QAction* overzicht = NieuweActie("Openbestaandoverzicht1", "Open bestaand overzicht...", "MenuVenster");
    overzicht->setVisible(false);
    connect(overzicht, &QAction::triggered, this, &TFrmPersoon::Openbestaandoverzicht1Click);

    if (auto* controle = qobject_cast<QAction*>(Control(QStringLiteral("MenuPersoonControleer"))))
        connect(controle, &QAction::triggered, this, &TFrmPersoon::MenuPersoonControleerClick);
}

// Builds the menu anew from the tables now in the language folder: the old items go, each table
// gets an item at its sorted place, and without tables the menu and its separator hide.
void TFrmPersoon::MenuTaalClick()
{
    auto* taal = qobject_cast<QMenu*>(Control(QStringLiteral("MenuTaal")));
    if (!taal) return;
    // No return may come between this and the matching call at the end, or the menu bar would stay
    // unpainted.
    Binnen->menuBar()->setUpdatesEnabled(false);
    // actions() gives a copy of the list, so deleting an item, which also takes it out of the
    // menu, does not disturb the loop.
    for (QAction* item : taal->actions())
        delete item;
    taal->clear();
    // Tables and folders named *.qtr alike, hidden ones left out; a folder
    // that is chosen cannot be read as a table and changes nothing.
    const QDir map(nsStirwenFolder::LanguageFolder());
    const QFileInfoList tabellen = map.entryInfoList(
        {QStringLiteral("*.qtr")}, QDir::Files | QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::Unsorted);
    // An empty setting stands for "nederlands", here and in MenuTaalNederlandsClick; both must
    // keep the same default or the wrong item gets the tick.
    const QString huidig = ProgramSettings.Main.Language.isEmpty() ? QStringLiteral("nederlands")
                                                                     : ProgramSettings.Main.Language;
    for (const QFileInfo& tabel : tabellen) {
        if (tabel.suffix().compare(QLatin1String("qtr"), Qt::CaseInsensitive) != 0) continue;
        // Only the last suffix is cut off: "a.b.qtr" gives "a.b".
        const QString naam = tabel.completeBaseName();
        // The name as plain text: an ampersand is no accelerator.
        auto* item = new QAction(QString(naam).replace(QLatin1Char('&'), QStringLiteral("&&")), taal);
        item->setProperty(kTaalNaam, naam);
        item->setCheckable(true);
        item->setChecked(naam == huidig);
        ZetTag(item, Tag(taal));
        // The connection ends when the item is deleted at the next rebuild, so the captured
        // pointer is not used after that.
        connect(item, &QAction::triggered, this, [this, item] { MenuTaalNederlandsClick(item); });
        // The folder is read unsorted, so the item goes before the first one whose lower-case name
        // is greater. With "deutsch" and "nederlands" present, "english" passes the first and
        // lands before the second; when none is greater, voor stays null and the item is appended.
        const QString sleutel = naam.toLower();
        QAction* voor = nullptr;
        for (QAction* ander : taal->actions())
            if (QString::compare(TaalNaam(ander).toLower(), sleutel, Qt::CaseSensitive) > 0) {
                voor = ander;
                break;
            }
        taal->insertAction(voor, item);
    }
    const bool zichtbaar = !taal->actions().isEmpty();
    taal->menuAction()->setVisible(zichtbaar);
    if (auto* scheiding = qobject_cast<QAction*>(Control(QStringLiteral("MenuScheidingTaal"))))
        scheiding->setVisible(zichtbaar);
    Binnen->menuBar()->setUpdatesEnabled(true);
}

// Handles a click on any language item, not just the Dutch one. The setting changes last, so each
// failure before it only has to put the tick back on the old language.
void TFrmPersoon::MenuTaalNederlandsClick(QAction* item)
{
    auto* taal = qobject_cast<QMenu*>(Control(QStringLiteral("MenuTaal")));
    if (!item || !taal) return;
    const QString naam = TaalNaam(item);
    const QString huidig = ProgramSettings.Main.Language.isEmpty() ? QStringLiteral("nederlands")
                                                                     : ProgramSettings.Main.Language;
    // The items show the language in use until the new one is in place.
    const auto vink = [taal](const QString& welke) {
        for (QAction* a : taal->actions())
            a->setChecked(TaalNaam(a) == welke);
    };
    // Qt has already toggled the clicked item by now; the empty name takes the ticks off until the
    // outcome is known.
    vink(QString());
    const QString programma = nsStirwenFolder::LanguageFolder() + naam + QStringLiteral(".qtr");
    const QString gebruiker = ProgramSettings.Path.Translation.isEmpty()
                                  ? QString()
                                  : ProgramSettings.Path.Translation + naam + QStringLiteral(".utr");
    // A table that cannot be read changes nothing: the language, the menus and
    // the captions stay as they are.
    const QString melding = Vertaal(QStringLiteral("De vertaaltabel %1 kan niet worden gelezen.")).arg(programma);
    // Opened only to see whether it can be read, before anything is replaced. A table that opens
    // but fails while loading ends in the catch below.
    QFile bestand(programma);
    if (!bestand.open(QIODevice::ReadOnly)) {
        vink(huidig);
        ShowError(melding);
        return;
    }
    bestand.close();
    try {
        if (TFrmVensters* lijst = TFrmVensters::Instance())
            lijst->TranslateAll(programma, gebruiker);
        else
            Translate::Instance().LoadTable(programma, gebruiker);
    } catch (const StwError& fout) {
        vink(huidig);
        ShowError(melding + QLatin1Char(' ') + fout.Message());
        return;
    }
    item->setChecked(true);
    // Shown again after the load, so that texts put together for the person come out in the new
    // language.
    if (m_boom && m_boom->IsOpen() && m_persoon) GaNaarPersoon(m_persoon->Nummer(), true);
    // Changes the setting in memory only; it is not written to disk here.
    ProgramSettings.Main.Language = naam;
}

void TFrmPersoon::MenuHelpOnlineSupportClick()
{
    const QString adres = ProgramSettings.Main.SupportForum.trimmed();
    const QUrl url(adres, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // Only a web address with a host goes to the shell, so a file path or another scheme in the
    // setting starts nothing. An address typed without its scheme is refused too.
    if (!url.isValid() || url.host().isEmpty() || (schema != QLatin1String("http") && schema != QLatin1String("https"))) {
        StwLog::Log(QStringLiteral("Online Support: geen geldig webadres ingesteld"));
        return;
    }
    ShellOpen(url.toString());
}

// Runs the check on the shown person, logs what it finds and shows the person again.
void TFrmPersoon::MenuPersoonControleerClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    // Stores the field being edited first, so that the check reads what the user just typed.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    const HoofdvensterDelen::ControleStappen& stappen = m_diensten->Controles;
    if (!stappen.persoon) {
        HoofdvensterDelen::NietBeschikbaar(QStringLiteral("Controleer gegevens"));
        return;
    }
    const std::uint32_t nummer = m_persoon->Nummer();
    const QString bevindingen = stappen.persoon(*m_boom, nummer);
    if (bevindingen.isEmpty()) {
        ShowInformation(Vertaal(QStringLiteral("Er zijn geen fouten gevonden.")));
    } else {
        StwLog::Log(QStringLiteral("Controle persoon [") + QString::number(nummer) + QStringLiteral("]: ") + bevindingen);
        // Without a step of its own for the findings, they appear as a plain message.
        if (stappen.bevindingen)
            stappen.bevindingen(*this, nummer, bevindingen);
        else
            ShowInformation(bevindingen);
    }
    // Tested again, because the dialogs and steps above may have left no person shown.
    if (m_persoon) ToonPersoon(false, false, true);
}

void TFrmPersoon::Openbestaandoverzicht1Click()
{
    const QString pad = QFileDialog::getOpenFileName(
        this, Vertaal(QStringLiteral("Open bestaand overzicht")), nsStirwenFolder::ReportOutputFolder(),
        Vertaal(QStringLiteral("HTML bestand")) + QStringLiteral(" (*.htm *.html *.shtm *.shtml)"));
    if (!pad.isEmpty()) ToonBestaandOverzicht(pad);
}

// Does nothing, and gives no message, when the path is empty or no step to show the page is set.
void TFrmPersoon::ToonBestaandOverzicht(const QString& pad)
{
    if (pad.isEmpty()) return;
    if (const auto& tonen = m_diensten->ToonOverzicht) tonen(*this, pad);
}

// Turns the result of the update check into a possible offer. The judged ShowAutoUpdate value is
// stored even when there is no offer.
void TFrmPersoon::UpdateControleKlaar(const std::vector<PluginVersies>& plugins)
{
    // The caller stopped the worker's controller as ended normally.
    UpdateKlaar = false;
    const UpdateAanbod::Uitkomst uitkomst = UpdateAanbod::Beoordeel(
        ProgramSettings.Main.ShowAutoUpdate, PluginOmgeving::Vandaag(), StwVersion::RunningProgram(), plugins);
    ProgramSettings.Main.ShowAutoUpdate = uitkomst.showAutoUpdate;
    if (!uitkomst.aanbod) return;
    // The offer is not made here but left to AppIdle, once the event loop is idle.
    // WijzigingenOpslaan clears this window's idle handler when it closes an open tree.
    UpdateKlaar = true;
    ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
}
