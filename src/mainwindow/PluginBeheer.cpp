/*
 * Runs the plug-in scan, the check for a published version and the plug-in dialogs for the main
 * window. Their shared state sits in one Staat object, made at first use as a child of the window:
 * the list, the scan's controller, the check's thread and two dialogs. Scan and dialogs work on
 * that same list, so a running scan is stopped before another begins. Installeer hands the dialogs
 * to the services as callbacks.
 */
#include "mainwindow/PluginBeheer.h"

#include "base/Log.h"
#include "base/StwVersion.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/UpdateAanbod.h"
#include "plugins/objWWW.h"
#include "plugins/thrPlugin.h"
#include "settings/WebSite.h"
#include "settings/nsStirwenSettings.h"
#include "ui/StirwenHelp.h"
#include "ui/TdlgQuestion.h"
#include "ui/plugins/PluginOmgeving.h"
#include "ui/plugins/TDlgAutoUpdate.h"
#include "ui/plugins/TDlgPluginNieuw.h"
#include "ui/plugins/TDlgWaitForPlugin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>
#include <thread>

namespace PluginBeheer {

namespace {

// Destroyed with the window: the controller first (it stops a running worker),
// then the list the worker wrote into.
class Staat : public QObject
{
public:
    // The name is what StaatVan searches for.
    explicit Staat(QObject* venster) : QObject(venster) { setObjectName(QStringLiteral("PluginStaat")); }
    ~Staat() override
    {
        // The thread posts to this object, so it has to be finished first. The dialogs were given
        // the list and go before it; one that is already deleted reads as null here, and deleting
        // null does nothing.
        StopVersiecontrole();
        controller.reset();
        for (auto& d : dialogen)
            delete d.data();
    }

    // Cuts the published-version check short and waits for its thread.
    void StopVersiecontrole()
    {
        // Cancelling comes before the join, which could otherwise wait for the network. The
        // request object is released last, because the thread uses it through a plain pointer.
        if (versieWww) versieWww->Cancel();
        if (versieDraad.joinable()) versieDraad.join();
        versieWww.reset();
    }

    PluginLijst lijst;
    std::unique_ptr<ThreadPlugin> controller = std::make_unique<ThreadPlugin>();
    std::unique_ptr<objWWW> versieWww;
    std::thread versieDraad;
    QPointer<TDlgPluginNieuw> dialogen[2];
};

// Staat declares no meta-object of its own, so the lookup rests on the object name: no other
// direct child of the window may carry it.
Staat& StaatVan(TFrmPersoon& venster)
{
    if (auto* s = venster.findChild<Staat*>(QStringLiteral("PluginStaat"), Qt::FindDirectChildrenOnly)) return *s;
    return *new Staat(&venster);
}

QPointer<TDlgPluginNieuw>& Dialoog(TFrmPersoon& venster, int modus)
{
    // Mode 1 has slot 0; every other mode shares slot 1.
    return StaatVan(venster).dialogen[modus == 1 ? 0 : 1];
}

TFrmPersoon* Hoofdvenster()
{
    return qobject_cast<TFrmPersoon*>(MainForm());
}

} // namespace

PluginLijst& Lijst(TFrmPersoon& venster)
{
    return StaatVan(venster).lijst;
}

ThreadPlugin& Controller(TFrmPersoon& venster)
{
    return *StaatVan(venster).controller;
}

std::vector<PluginVersies> Versies(const PluginLijst& lijst)
{
    std::vector<PluginVersies> versies;
    versies.reserve(std::size_t(lijst.size()));
    for (const Plugin& p : lijst)
        versies.push_back({p.Versie(), p.HuidigeVersie(), p.ProgrammaVersie()});
    return versies;
}

// Returns false without scanning when the setting is off, otherwise what the controller's Start
// reports.
bool StartScan(TFrmPersoon& venster)
{
    if (!nsStirwenSettings::PreferencesMain.CheckForUpdates) return false;
    Staat& staat = StaatVan(venster);
    staat.controller->Stop(false);
    // Guards the end handler: if the window is gone by then, the result is dropped.
    QPointer<TFrmPersoon> zelf(&venster);
    // The controller has done its normal stop when the end handler runs.
    return staat.controller->Start(
        staat.lijst, thrPlugin::ZoekAlles,
        [zelf] {
            if (zelf) zelf->UpdateControleKlaar(Versies(Lijst(*zelf)));
        },
        nullptr, nullptr, nullptr, PluginOmgeving::Huidige());
}

// Runs only in test builds and release candidates. True means that the check was started, not that
// a newer version exists.
bool StartVersiecontrole(TFrmPersoon& venster)
{
    const bool test = nsStirwen::IsTestBuild;
    if (!test && !nsStirwen::IsReleaseCandidate) return false;
    Staat& staat = StaatVan(venster);
    // Assigning to a thread that is still joinable would end the program, so an earlier check is
    // finished first.
    staat.StopVersiecontrole();
    const objWWW::Opties opties = PluginOmgeving::Huidige().web;
    staat.versieWww = std::make_unique<objWWW>(opties);
    objWWW* www = staat.versieWww.get();
    const StwVersion programma = StwVersion::RunningProgram();
    // The thread ends before the state object goes (its destructor joins it).
    Staat* ontvanger = &staat;
    // The site is asked off the main thread: start-up never waits for the network.
    staat.versieDraad = std::thread([www, programma, test, site = opties.site, ontvanger] {
        if (!CheckForNewVersion(*www, programma)) return;
        // Queued to the state object, so the message opens on that object's thread and not on the
        // worker. Qt drops the call if the object is destroyed before delivery.
        QMetaObject::invokeMethod(
            ontvanger,
            [test, site] {
                ShowInformation(Vertaal(test ? QStringLiteral("Van deze testversie is inmiddels een definitieve versie "
                                                              "uitgebracht.")
                                             : QStringLiteral("Van deze RC-versie is inmiddels een definitieve versie "
                                                              "uitgebracht.")) +
                                QStringLiteral(" Download de nieuwste versie van Stirwen van ") + site);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Joining only ensures that the message is queued; delivering this object's pending calls then
// shows it before the method returns.
void WachtOpVersiecontrole(TFrmPersoon& venster)
{
    Staat& staat = StaatVan(venster);
    if (staat.versieDraad.joinable()) staat.versieDraad.join();
    QCoreApplication::sendPostedEvents(&staat, QEvent::MetaCall);
}

void Installeer(HoofdvensterDiensten& diensten)
{
    OnlineDelen::Versiebeheer beheer;
    beheer.wachten = [](TFrmPersoon& venster, int modus) {
        Staat& staat = StaatVan(venster);
        // The start-up scan ends before the wait dialog scans the same list.
        staat.controller->Stop(false);
        TDlgWaitForPlugin wacht(&venster, staat.lijst, modus, *staat.controller);
        return wacht.exec() == QDialog::Accepted;
    };
    beheer.tonen = [](TFrmPersoon& venster, int modus) {
        QPointer<TDlgPluginNieuw>& d = Dialoog(venster, modus);
        // One dialog per mode is kept and shown again; a new one is made only when none exists or
        // the last was deleted.
        if (!d) {
            d = new TDlgPluginNieuw(&venster, StaatVan(venster).lijst, modus);
            d->setWindowModality(Qt::NonModal);
        }
        d->show();
        d->raise();
        d->activateWindow();
    };
    beheer.sluiten = [](int modus) {
        TFrmPersoon* venster = Hoofdvenster();
        if (!venster) return;
        QPointer<TDlgPluginNieuw>& d = Dialoog(*venster, modus);
        if (!d) return;
        d->close();
        // Clears the QPointer as well, so bestaat then answers false and tonen makes a new dialog.
        delete d.data();
    };
    beheer.bestaat = [](int modus) {
        TFrmPersoon* venster = Hoofdvenster();
        // Tells whether the dialog exists, which a hidden one also does.
        return venster && !Dialoog(*venster, modus).isNull();
    };
    diensten.Versiebeheer = std::move(beheer);

    // The language tables come and go with the plug-in "Bonus rapporten".
    PluginOmgeving::ZetTaalmenu([] {
        if (TFrmPersoon* venster = Hoofdvenster()) venster->MenuTaalClick();
    });
    // A help package replaces the file the help viewer shows.
    thrPlugin::ZetHelpSluiter([] { StirwenHelp::Release(); });

    diensten.UpdateDialoog = [](TFrmPersoon& venster) {
        TDlgAutoUpdate dialoog(&venster, false, StaatVan(venster).lijst);
        dialoog.ZetHaken({{}, {}, [&venster] { venster.WijzigingenOpslaan(false); }, {}, {}});
        dialoog.exec();
    };

    diensten.BiedBonusAan = [](QWidget* eigenaar, const HoofdvensterDelen::BonusPakket& pakket) {
        Plugin entry(pakket.naam, pakket.lokaleMap);
        entry.SetKind(pakket.soort);
        QString adres = pakket.adres;
        // An address without a scheme is taken as relative and put behind the site address; a full
        // one is used as it stands.
        if (!adres.contains(QLatin1String("://"))) adres = WebSite::Address() + adres;
        entry.SetDownload(adres);
        entry.ZetSha256(QString::fromLatin1(pakket.sha256.trimmed().toLower()));
        // A list of its own with this single entry, declared before the dialog so that it outlives
        // it; the window's list is not touched.
        PluginLijst lijst{entry};
        TDlgAutoUpdate dialoog(eigenaar, true, lijst);
        dialoog.exec();
    };
}

} // namespace PluginBeheer
