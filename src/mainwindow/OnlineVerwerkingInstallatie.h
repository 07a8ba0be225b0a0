#pragma once
// Joins the processing of the online-search queue to the main window: the
// window's idle pass (and every other window's, through the tree's idle hook)
// takes the next request, and the completions refresh the window's online tab.

class OnlineVerwerking;
class TFrmPersoon;
struct HoofdvensterDiensten;

namespace OnlineVerwerkingInstallatie {

// Installs the main window's online step (HoofdvensterDiensten::OnlineStap).
void Installeer(HoofdvensterDiensten& diensten);
// The window's processing, made at first use with its controller; it lives
// as long as the window.
OnlineVerwerking& Van(TFrmPersoon& venster);

} // namespace OnlineVerwerkingInstallatie
