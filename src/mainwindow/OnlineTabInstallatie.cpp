/*
 * Connects the monitor window to the main window, the worker's log lines and the tree services.
 * Installeer stores callbacks that look the monitor up through Instance() when they run, so they
 * can be installed before the window exists. Log lines go straight to the monitor, while the state
 * is gathered by Status on request and handed over as one struct.
 */
#include "mainwindow/OnlineTabInstallatie.h"

#include "base/nsStirwen.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "online/OnlineRedactie.h"
#include "online/Quarn.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/online/TFrmMyHeritageMonitor.h"

#include <QDateTime>

namespace OnlineTabInstallatie {

MonitorStatus Status(TFrmPersoon& venster)
{
    MonitorStatus s;
    const QuarnGedeeld& gedeeld = *venster.QuarnController().Gedeeld();
    s.windowSeconds = gedeeld.rateLimiting.windowSeconds;
    s.limit = gedeeld.rateLimiting.limit;
    s.remaining = gedeeld.rateLimiting.remaining;
    s.retryAfter = gedeeld.rateLimiting.retryAfter;
    s.serverStatus = nsStirwen::OnlineState;
    Stamboom* boom = venster.Boom();
    const bool open = boom && boom->IsOpen();
    s.onlineActief = open && boom->OnlineZoekenAan();
    s.tokenVerloopt = gedeeld.Token().expires;
    // The queue is asked for only with an open tree; without a tree or a queue the count becomes
    // 0.
    const Zoekwachtrij* rij = open ? OnlineZoeken::Van(*boom) : nullptr;
    s.inWachtrij = rij ? std::int32_t(rij->Aantal()) : 0;
    return s;
}

void Installeer(HoofdvensterDiensten& hoofd)
{
    hoofd.Vensters[QStringLiteral("TFrmMyHeritageMonitor")] = [](QWidget* eigenaar) -> QWidget* {
        return new TFrmMyHeritageMonitor(eigenaar);
    };

    OnlineDelen::Online& online = hoofd.Online;
    // Replaces the entries of the existing struct one by one, so those set elsewhere, such as
    // openMatch, stay in place.
    online.resultatenVullen = [](TFrmPersoon& venster) { venster.FillOnlineResults(0); };
    online.monitorTonen = [](Stamboom* boom) {
        if (!nsStirwen::MyHeritageMonitorOn) return;
        if (TFrmMyHeritageMonitor* monitor = TFrmMyHeritageMonitor::Instance()) {
            // A closed tree is passed on as null, and the tree is attached before the window is
            // shown.
            monitor->SetStamboom(boom && boom->IsOpen() ? boom : nullptr);
            monitor->Toon();
        }
    };

    hoofd.MonitorVernieuwing = [](TFrmPersoon& venster) {
        TFrmMyHeritageMonitor* monitor = TFrmMyHeritageMonitor::Instance();
        // These tests come before Status is called, so a hidden or switched-off monitor costs an
        // idle pass no gathering of data.
        if (!monitor || !monitor->isVisible() || !nsStirwen::MyHeritageMonitorOn) return;
        monitor->ZetStatus(Status(venster));
    };

    // Lines of the worker (already masked) and of the main thread: every line
    // passes the masking step before it reaches the window.
    ZetQuarnMonitorSink([](const QDateTime& tijd, const QString& regel) {
        // Lines that arrive while there is no monitor window are dropped, not kept for later.
        TFrmMyHeritageMonitor* monitor = TFrmMyHeritageMonitor::Instance();
        if (!monitor) return;
        // A line without a time stands unstamped.
        if (tijd.isValid())
            monitor->VoegRegelToe(OnlineRedactie::Maskeer(regel), tijd.time());
        else
            monitor->VoegRegelToe(OnlineRedactie::Maskeer(regel), false);
    });

    // The current services are read, one entry is changed and the whole set is put back. Starting
    // from an empty struct would lose the services installed earlier, and a later caller that does
    // so would lose this entry.
    StamboomDiensten diensten = HuidigeStamboomDiensten();
    diensten.OnlineMonitor = [](Stamboom* boom) {
        if (!nsStirwen::MyHeritageMonitorOn) return;
        if (TFrmMyHeritageMonitor* monitor = TFrmMyHeritageMonitor::Instance()) monitor->SetStamboom(boom);
    };
    ZetStamboomDiensten(std::move(diensten));
}

} // namespace OnlineTabInstallatie
