#pragma once
// Joins the online tab and the connection monitor to the program: the monitor
// window made at start-up, the monitor lines of the online matching (masked),
// the tree attached at opening, the monitor's state on each idle pass of the
// main window, and the online entries that fill the tab and show the monitor.

class TFrmPersoon;
struct HoofdvensterDiensten;
struct MonitorStatus;

namespace OnlineTabInstallatie {

// The monitor window's maker and the monitor refresh go into the main window's services.
void Installeer(HoofdvensterDiensten& hoofd);
// The state the main window hands the monitor: the controller's rate-limit
// state, the server state, OnlineActief of the open tree, the token's expiry
// and the number of queued requests (0 without a tree).
MonitorStatus Status(TFrmPersoon& venster);

} // namespace OnlineTabInstallatie
