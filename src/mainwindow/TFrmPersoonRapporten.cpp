// The report and template menus of the main window and the one way every
// report starts: the popup of the reports button (standard text reports,
// standard graphic reports, the plug-in folder's reports and the recent
// reports), the fixed menus of the five standard-report buttons, and
// TFrmPersoon::StartRapport, which hands the report to the report dialog
// installed through HoofdvensterDelen::Rapportstarter.

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/ReportFilePath.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TVoorkeuren.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using namespace RapportSoort;

namespace {

using Nsprogrammasettings::ProgramSettings;

// Taken from the settings unit, so the loops here keep to the size of its RecentReports array.
constexpr int kRecentAantal = Nsprogrammasettings::RecentCount;

// The preferences pages a SHIFT-click opens.
constexpr int kTabOverzichtGrafisch = 3;
constexpr int kTabOverzichtTekst = 4;

// A menu's tag is kept on its menuAction. VulRapportMenu uses this to pass the tag on to submenus
// and reports; no menu counts as 0.
int MenuTag(const QMenu* menu)
{
    return menu ? Tag(menu->menuAction()) : 0;
}

// A file or folder name shown as a menu caption: '&' would mark a mnemonic.
QString AlsOpschrift(const QString& naam)
{
    // Works on a copy, because replace changes the string in place. "Jan & Co" becomes "Jan &&
    // Co", which the menu shows with one '&'.
    return QString(naam).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The caption's text without mnemonic markers: a single '&' goes, "&&" is one '&'.
QString ZonderMnemonic(const QString& opschrift)
{
    QString tekst;
    for (qsizetype i = 0; i < opschrift.size(); ++i) {
        // "Jan && C&o" becomes "Jan & Co". The second '&' of a pair is skipped, or it would be
        // taken for the start of another marker; a lone '&' at the end disappears.
        if (opschrift[i] != QLatin1Char('&')) {
            tekst += opschrift[i];
        } else if (i + 1 < opschrift.size() && opschrift[i + 1] == QLatin1Char('&')) {
            tekst += QLatin1Char('&');
            ++i;
        }
    }
    return tekst;
}

// Undoes AlsOpschrift(Vertaal(name)) in reverse order: first the markers, then the translation.
// RapportPad depends on this round trip to get from a caption back to a file name.
QString Origineel(const QString& opschrift)
{
    return Translate::Instance().Backward(ZonderMnemonic(opschrift));
}

// The number of leading submenus of a menu.
qsizetype LeidendeSubmenus(const QMenu* menu)
{
    // The result is the border between the two sorted blocks of a report menu: submenus first,
    // reports after. With two submenus and five reports it is 2, the position of the first report.
    const QList<QAction*> items = menu->actions();
    qsizetype n = 0;
    while (n < items.size() && items[n]->menu())
        ++n;
    return n;
}

// Inserts the item among [van, tot) of the menu's items before the first whose
// lower-cased caption sorts after its own, else at tot.
void VoegGesorteerdIn(QMenu* menu, QAction* item, qsizetype van, qsizetype tot)
{
    const QList<QAction*> items = menu->actions();
    const QString eigen = item->text().toLower();
    // Starts as the item at tot, the place used if nothing in the range sorts later. At the end of
    // the menu it is null, and insertAction then appends.
    QAction* voor = tot < items.size() ? items[tot] : nullptr;
    for (qsizetype i = van; i < tot; ++i) {
        // Strictly greater, so an item lands after those with an equal caption. Among "a" and "c",
        // a new "B" compares as "b" and goes before "c".
        if (items[i]->text().toLower().compare(eigen) > 0) {
            voor = items[i];
            break;
        }
    }
    menu->insertAction(voor, item);
}

// Divides a folder's entries over the menus by parts of their names, with case counting.
// "CBG-rapporten" passes for StandaardTekst and fails for Overig. Other kinds, such as Dieper, let
// everything through, so the test works at the top level only.
bool NaamPastBij(const QString& naam, int soort)
{
    const auto bevat = [&naam](const char* deel) { return naam.contains(QLatin1String(deel)); };
    switch (soort) {
    case StandaardTekst:
        return bevat("Stirwen-rapporten") || bevat("CBG-rapporten");
    case StandaardGrafisch:
        return bevat("Grafische rapporten");
    case Overig:
        return !bevat("Stirwen-rapporten") && !bevat("Grafische rapporten") && !bevat("CBG-rapporten");
    default:
        return true;
    }
}

// Takes entry i out of the recent list; the later entries move up.
void VerwijderRecent(int i)
{
    QString* lijst = ProgramSettings.Path.RecentReports;
    // Taking out 1 from A, B, C, D gives A, C, D, D; clearing the last slot below removes the
    // double when the list is full. It also keeps an empty entry after the used ones, where
    // RapportMenuOpbouwen stops.
    for (int k = i; k + 1 < kRecentAantal; ++k)
        lijst[k] = lijst[k + 1];
    lijst[kRecentAantal - 1].clear();
}

QString ZonderExtensie(const QString& pad)
{
    const qsizetype punt = pad.lastIndexOf(QLatin1Char('.'));
    const qsizetype scheiding = pad.lastIndexOf(QLatin1Char('/'));
    // The dot must come after the last slash: "map/a.qsj" gives "map/a", but "map.v2/a" stays
    // whole. Without a dot the path is unchanged too.
    return punt > scheiding ? pad.left(punt) : pad;
}

// The fixed right-button menus of the standard-report buttons.
struct VasteGroep
{
    const char* map; // the submenu's caption, none for items directly in the menu
    std::initializer_list<const char*> items;
};
struct VastMenu
{
    const char* knop;
    const char* menu;
    const char* actie; // the action a click on the button runs
    int tag;
    std::initializer_list<VasteGroep> groepen;
};

// The captions are the untranslated names. They are translated when the menus are built and turned
// back by RapportPad, which makes a report path of them, so a changed text here also changes the
// report looked for.
const VastMenu kVasteMenus[] = {
    {"ButPrnKwartier",
     "PupVoorgeslacht",
     "ActOvzKSTekst",
     0,
     {{"Stirwen-rapporten",
       {"Afstammingsreeks", "Kwartierstaat", "Matrilineaire reeks", "Naamreeks", "Stamreeks"}},
      {"CBG-rapporten",
       {"Afstammingsreeks (CBG)", "Kwartierstaat (CBG)", "Kwartierstaat in stamreeksen (CBG)",
        "Matrilineaire reeks (CBG)", "Naamreeks (CBG)", "Stamreeks (CBG)"}}}},
    {"ButPrnPersoon",
     "PupPersoonskaart",
     "ActOvzPRS",
     0,
     {{"Stirwen-rapporten", {"Persoonskaart"}}, {"CBG-rapporten", {"Gezinsblad (CBG)"}}}},
    {"ButPreview",
     "PupNageslacht",
     "ActOvzGENTekst",
     0,
     {{"Stirwen-rapporten", {"Genealogie", "Naamgenealogie", "Nageslacht vrouwelijke lijn", "Parenteel"}},
      {"CBG-rapporten",
       {"Genealogie (CBG)", "Naamgenealogie (CBG)", "Nageslacht vrouwelijke lijn (CBG)",
        "Parenteel (CBG)"}}}},
    {"ButPrnGKwartier",
     "PupGrafischVoorgeslacht",
     "ActOvzKSGrafisch",
     1,
     {{nullptr,
       {"Afstammingsreeks (Grafisch)", "Kwartierstaat (Grafisch)", "Matrilineaire reeks (Grafisch)",
        "Naamreeks (Grafisch)", "Stamreeks (Grafisch)"}}}},
    {"ButPrnGGenealogie",
     "PupGrafischNageslacht",
     "ActOvzGENGrafisch",
     1,
     {{nullptr,
       {"Genealogie (Grafisch)", "Naamgenealogie (Grafisch)", "Nageslacht vrouwelijke lijn (Grafisch)",
        "Parenteel (Grafisch)"}}}},
};

// The four menus of the report popup: name, caption, tag.
struct PopupMenu
{
    const char* naam;
    const char* tekst;
    // Set on the menu's action and inherited by the reports under it; MenuRapportClick passes it
    // to ReportFilePath. 2 and 6 also get a separator above them in the popup.
    int tag;
};
const PopupMenu kPopupMenus[] = {
    {"MenuOverzichtenTekst", "Standaard tekstrapporten", 0},
    {"MenuOverzichtenGrafisch", "Standaard grafische rapporten", 1},
    {"MenuGebruiker", "Overige rapporten", 2},
    {"MenuRecenteRapporten", "Recente rapporten", 6},
};

} // namespace

// Builds the buttons and menus once. The fixed menus are complete after this, while the four
// submenus of the popup are refilled from the folders each time it opens. The actions named in
// kVasteMenus must exist already, or their buttons get no caption and no click.
void TFrmPersoon::MaakRapportMenus()
{
    const auto klik = [this](QAction* item) {
        connect(item, &QAction::triggered, this, [this, item] { MenuRapportClick(item); });
    };
    // May be null, in which case the buttons are still created and registered but not placed in a
    // tool bar.
    auto* balk = qobject_cast<QToolBar*>(Control(QStringLiteral("TBOverzicht")));

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PupRapport"));
    m_controls.insert(popup->objectName(), popup);
    for (const PopupMenu& m : kPopupMenus) {
        if (m.tag == 2 || m.tag == 6) popup->addSeparator();
        auto* menu = new QMenu(Vertaal(QString::fromUtf8(m.tekst)), popup);
        menu->setObjectName(QString::fromLatin1(m.naam));
        menu->menuAction()->setObjectName(menu->objectName());
        ZetTag(menu->menuAction(), m.tag);
        popup->addMenu(menu);
        m_controls.insert(menu->objectName(), menu);
    }
    connect(popup, &QMenu::aboutToShow, this, [this] { RapportMenuOpbouwen(); });

    auto* rapporten = new QToolButton(this);
    rapporten->setObjectName(QStringLiteral("ButRapporten"));
    rapporten->setToolTip(Vertaal(QStringLiteral("Rapporten...")));
    rapporten->setText(rapporten->toolTip());
    // This policy is what makes Qt emit customContextMenuRequested; the default would not.
    rapporten->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rapporten, &QToolButton::clicked, this, [this] { ButRapportenMouseDown(Qt::LeftButton); });
    connect(rapporten, &QWidget::customContextMenuRequested, this,
            [this] { ButRapportenMouseDown(Qt::RightButton); });
    if (balk) balk->addWidget(rapporten);
    m_controls.insert(rapporten->objectName(), rapporten);

    for (const VastMenu& v : kVasteMenus) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(v.menu));
        ZetTag(menu->menuAction(), v.tag);
        for (const VasteGroep& g : v.groepen) {
            // A group without a caption puts its items directly in the menu.
            QMenu* ouder = menu;
            if (g.map) {
                ouder = new QMenu(Vertaal(QString::fromUtf8(g.map)), menu);
                ZetTag(ouder->menuAction(), v.tag);
                menu->addMenu(ouder);
            }
            for (const char* naam : g.items) {
                // The parent matters beyond ownership: RapportPad climbs through parent() to find
                // the folders of a report.
                auto* item = new QAction(Vertaal(QString::fromUtf8(naam)), ouder);
                ZetTag(item, v.tag);
                ouder->addAction(item);
                klik(item);
            }
        }
        m_controls.insert(menu->objectName(), menu);

        auto* knop = new QToolButton(this);
        knop->setObjectName(QString::fromLatin1(v.knop));
        if (auto* actie = qobject_cast<QAction*>(Control(QString::fromLatin1(v.actie)))) {
            connect(knop, &QToolButton::clicked, actie, &QAction::trigger);
            knop->setText(actie->text());
            // The button can do what its action can, no more.
            knop->setEnabled(actie->isEnabled());
            // setEnabled above copies the state of this moment; the connection keeps the button in
            // step with later changes.
            connect(actie, &QAction::enabledChanged, knop, &QWidget::setEnabled);
        }
        knop->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(knop, &QWidget::customContextMenuRequested, menu, [menu] { menu->popup(QCursor::pos()); });
        if (balk) balk->addWidget(knop);
        m_controls.insert(knop->objectName(), knop);
    }
}

// Adds the reports of one folder to a menu and calls itself for subfolders. The kind filters the
// top level only, since the recursion passes Dieper. The menu may already hold items: new ones are
// sorted in among them.
void TFrmPersoon::VulRapportMenu(QMenu* ouder, const QString& map, int soort,
                                 const std::function<void(QAction*)>& klik)
{
    if (!ouder || map.isEmpty()) return;
    const QFileInfoList entries =
        QDir(map).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString naam = entry.fileName();
        // A leading '-' keeps a file or folder out of the menus, and so do the two library folders
        // tested next.
        if (naam.startsWith(QLatin1Char('-')) || IsPlatformHelperFileName(naam)) continue;
        if (naam.compare(QLatin1String("lib Stirwen"), Qt::CaseInsensitive) == 0 ||
            naam.compare(QLatin1String("lib User"), Qt::CaseInsensitive) == 0)
            continue;
        if (!NaamPastBij(naam, soort)) continue;
        if (entry.isDir()) {
            const QString sub = entry.filePath() + QLatin1Char('/');
            // Standard graphic reports get no submenu for their folder: its contents go straight
            // into the parent menu. RapportPad therefore gives a path without that folder's name.
            if (soort == StandaardGrafisch) {
                VulRapportMenu(ouder, sub, Dieper, klik);
                continue;
            }
            auto* menu = new QMenu(AlsOpschrift(Vertaal(naam)), ouder);
            ZetTag(menu->menuAction(), MenuTag(ouder));
            VulRapportMenu(menu, sub, Dieper, klik);
            // The submenu is filled before it is inserted, so a folder without usable reports, at
            // any depth, leaves no empty entry.
            if (menu->actions().isEmpty()) {
                delete menu;
                continue;
            }
            // Limiting the range to the leading submenus keeps them sorted together above the
            // reports.
            VoegGesorteerdIn(ouder, menu->menuAction(), 0, LeidendeSubmenus(ouder));
            continue;
        }
        const QString extensie = entry.suffix().toLower();
        // Reports carry the tag of their menu, while the two link types get their own, so
        // ReportFilePath can tell them apart. Files with other extensions are skipped.
        int tag = MenuTag(ouder);
        if (extensie == QLatin1String("lnk"))
            tag = Snelkoppeling;
        else if (extensie == QLatin1String("qlnk"))
            tag = Koppeling;
        else if (extensie != QLatin1String("qsj"))
            continue;
        auto* item = new QAction(AlsOpschrift(Vertaal(entry.completeBaseName())), ouder);
        ZetTag(item, tag);
        item->setStatusTip(QStringLiteral("2"));
        if (klik) klik(item);
        // The range starts after the submenus, so a report is never placed between them.
        VoegGesorteerdIn(ouder, item, LeidendeSubmenus(ouder), ouder->actions().size());
    }
}

// Rebuilds a relative path without extension from the captions. "Kwartierstaat" in the submenu
// "Stirwen-rapporten" gives "Stirwen-rapporten/Kwartierstaat".
QString TFrmPersoon::RapportPad(const QAction* item)
{
    if (!item) return {};
    QString pad = Origineel(item->text());
    const QString tekst = Vertaal(QStringLiteral("tekst")).toLower();
    for (auto* p = qobject_cast<const QMenu*>(item->parent()); p;
         p = qobject_cast<const QMenu*>(p->parent())) {
        const QString naam = p->objectName().toLower();
        // The climb ends at a menu that doesn't stand for a folder: one without a title, like the
        // fixed menus and the popup, one titled with the word for text, or one of the three named
        // main menus.
        if (p->title().isEmpty() || p->title().toLower() == tekst ||
            naam == QLatin1String("menuoverzichtentekst") ||
            naam == QLatin1String("menuoverzichtengrafisch") || naam == QLatin1String("menugebruiker"))
            break;
        pad = Origineel(p->title()) + QLatin1Char('/') + pad;
    }
    return pad;
}

void TFrmPersoon::RapportMenuOpbouwen()
{
    const auto menu = [this](const char* naam) {
        return qobject_cast<QMenu*>(Control(QString::fromLatin1(naam)));
    };
    QMenu* gebruiker = menu("MenuGebruiker");
    QMenu* tekst = menu("MenuOverzichtenTekst");
    QMenu* grafisch = menu("MenuOverzichtenGrafisch");
    QMenu* recent = menu("MenuRecenteRapporten");
    for (QMenu* m : {gebruiker, tekst, grafisch, recent}) {
        // clear() doesn't delete submenus, because a submenu's action belongs to the submenu
        // itself. Without this loop every rebuild would leave the old ones behind as children;
        // deeper levels go with their parent.
        for (QMenu* sub : m->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            delete sub;
        m->clear();
    }
    const auto klik = [this](QAction* item) {
        connect(item, &QAction::triggered, this, [this, item] { MenuRapportClick(item); });
    };
    VulRapportMenu(gebruiker, nsStirwenFolder::PluginFolder(), Overig, klik);
    // Both standard menus read the same folder; NaamPastBij decides which entries go where.
    VulRapportMenu(tekst, nsStirwenFolder::TemplatesFolder(), StandaardTekst, klik);
    VulRapportMenu(grafisch, nsStirwenFolder::TemplatesFolder(), StandaardGrafisch, klik);

    QString* lijst = ProgramSettings.Path.RecentReports;
    const QString plugin = nsStirwenFolder::PluginFolder();
    const QString sjablonen = nsStirwenFolder::TemplatesFolder();
    // i moves on only when an entry is kept. After a removal the next entry has moved into place i
    // and is examined in the same position.
    for (int i = 0; i < kRecentAantal && !lijst[i].isEmpty();) {
        // A copy, since removing entries changes the list while this path is still needed.
        const QString entry = lijst[i];
        // With A, B, A the entry at 2 equals an earlier one and goes. Removing it by index leaves
        // the first, most forward one in place.
        if (std::find(lijst, lijst + i, entry) != lijst + i) {
            VerwijderRecent(i);
            continue;
        }
        QString getoond = ZonderExtensie(entry);
        if (const qsizetype p = getoond.indexOf(plugin); p >= 0) {
            // For a plug-in folder "D:/P/", the entry "D:/P/-Alle sjablonen/Jan/Lijst.qsj" is
            // shown as "Jan > Lijst".
            getoond = getoond.mid(p + plugin.size()).remove(QStringLiteral("-Alle sjablonen/"));
        } else if (const qsizetype s = getoond.indexOf(sjablonen); s >= 0) {
            getoond = getoond.mid(s + sjablonen.size());
        } else {
            // A report outside both folders is dropped from the list. The loop relies on this call
            // really taking the entry out, as i stays the same.
            Nsprogrammasettings::RemoveRecentReport(entry);
            continue;
        }
        getoond.replace(QLatin1Char('/'), QStringLiteral(" > "));
        // The part after the tab stands in the menu's second column.
        auto* item = new QAction(AlsOpschrift(Vertaal(QFileInfo(entry).completeBaseName())) +
                                     QLatin1Char('\t') + AlsOpschrift(getoond),
                                 recent);
        item->setToolTip(entry);
        item->setStatusTip(entry);
        ZetTag(item, Recent);
        // The position in the recent list, by which MenuRapportClick lets ReportFilePath find the
        // full path. It holds because removals happen before the entry at i is numbered, and the
        // menu is rebuilt before it is shown again.
        ZetHelpContext(item, i);
        klik(item);
        recent->addAction(item);
        ++i;
    }
    gebruiker->menuAction()->setEnabled(!gebruiker->actions().isEmpty());
    tekst->menuAction()->setEnabled(!tekst->actions().isEmpty());
}

void TFrmPersoon::MenuRapportClick(QAction* item)
{
    if (!item) return;
    // Read before anything else, so the keys are those held at the click.
    const TShiftState toetsen = CurrentShiftState();
    const QString pad = ReportFilePath(RapportPad(item), Tag(item), HelpContext(item));
    StartRapport(pad, (toetsen & ssCtrl) != 0, (toetsen & ssShift) != 0, (toetsen & ssAlt) != 0);
}

void TFrmPersoon::ButRapportenMouseDown(Qt::MouseButton knop)
{
    if (knop == Qt::LeftButton) {
        if (auto* actie = qobject_cast<QAction*>(Control(QStringLiteral("Rapporten1")))) actie->trigger();
        return;
    }
    RapportMenuOpbouwen();
    if (auto* popup = qobject_cast<QMenu*>(Control(QStringLiteral("PupRapport"))))
        popup->popup(QCursor::pos());
}

// Ctrl and Shift together open the report file itself, Shift alone shows the preferences first,
// and Ctrl or Alt without Shift is passed on to the report dialog. A path that isn't an existing
// file ends with an error message.
void TFrmPersoon::StartRapport(const QString& pad, bool ctrl, bool shift, bool alt)
{
    // The focused field is offered first, before a dialog can take the focus away, so an edit in
    // progress is dealt with before the report reads the tree.
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    if (pad.isEmpty() || !QFileInfo(pad).isFile()) {
        ShowError(Vertaal(QStringLiteral("Rapport niet gevonden")) + QStringLiteral(": ") + pad);
        return;
    }
    if (shift && !ctrl) {
        // The whole path is searched, regardless of case: a report in "Grafische rapporten" opens
        // page 3, one in "Stirwen-rapporten" page 4.
        const int pagina =
            pad.toUpper().contains(QLatin1String("GRAFISCH")) ? kTabOverzichtGrafisch : kTabOverzichtTekst;
        const PreferencesOutcome uitkomst = ShowPreferences(this, pagina);
        if (!uitkomst.accepted) return;
        // After accepting, the changes are applied and the report still starts; cancelling the
        // preferences cancels the report as well.
        InstellingenToepassen(uitkomst.previousFontSize, uitkomst.compatibilityModeChanged, true);
    } else if (ctrl && shift) {
        ShellOpen(pad);
        return;
    }
    const auto& starter = m_diensten->StartRapport;
    if (!starter) {
        HoofdvensterDelen::NietBeschikbaar(QFileInfo(pad).completeBaseName());
        return;
    }
    if (!m_boom || !m_boom->IsOpen()) return;
    // Answer 1 stops the report. The question must precede the reading of the privacy state for
    // the order below.
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    // Without a current person number 0 is asked for. The order holds a pointer to this local
    // record and a plain pointer to the tree, so the starter may use them during the call but must
    // not keep them.
    const PERSOON_REC start = m_boom->GeefPersoon(m_persoon ? m_persoon->Nummer() : 0);
    HoofdvensterDelen::RapportOpdracht opdracht;
    opdracht.boom = m_boom.get();
    opdracht.lib = PluginLibMap(pad);
    opdracht.privacy = nsStirwen::PrivacyForCurrentThread();
    opdracht.startPersoon = &start;
    opdracht.pad = pad;
    opdracht.ctrl = ctrl;
    opdracht.alt = alt;
    starter(*this, opdracht);
    // Turns privacy off for this thread again, so the choice for this report doesn't carry over to
    // what follows, such as the overviews filled below.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    // Reached only after the starter has returned, so a cancelled or unavailable report doesn't
    // enter the recent list.
    Nsprogrammasettings::AddRecentReport(pad);
    if (m_paginas && m_persoon) m_paginas->VulOverzichten(*m_persoon);
}

void TFrmPersoon::Nageslacht2Click()
{
    MenuOverzichtenTekstGenealogieClick(1);
}

void TFrmPersoon::Voorgeslacht3Click()
{
    Kwartierstaat1Click(1);
}

// Climbs from the report's folder to the nearest one holding a .qplg entry. With "a.qplg" in
// "Jan", the report "Jan/Sub/x.qsj" gets the path of "Jan" plus "/Lib"; whether that folder exists
// is not checked.
QString TFrmPersoon::PluginLibMap(const QString& pad)
{
    // Both sides are cleaned, so a trailing slash or ".." can't make equal folders differ.
    const QString plugin = QDir::cleanPath(nsStirwenFolder::PluginFolder());
    QDir map = QFileInfo(pad).absoluteDir();
    for (;;) {
        const QString d = QDir::cleanPath(map.absolutePath());
        // Tested before the entries are read: a .qplg directly in the plug-in folder doesn't
        // count, and the result is empty.
        if (d == plugin) return {};
        const QStringList entries = map.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& naam : entries)
            if (naam.toLower().endsWith(QLatin1String(".qplg"))) return d + QStringLiteral("/Lib");
        // A report outside the plug-in folder, such as a standard template, never meets the test
        // above; the climb then ends at the root with an empty result.
        if (map.isRoot() || !map.cdUp()) return {};
    }
}
