#pragma once
// The person list in the main window's left panel: the list frame that is also
// the main window's PersonenlijstKader. A chosen person is shown in the main
// window, which comes to the front; after a delete the main window shows its
// person again, or the first person of the list when its own is gone.

#include "mainwindow/HoofdvensterDelen.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

class HoofdvensterLijst : public TcmpPersonenlijst, public PersonenlijstKader
{
    Q_OBJECT

public:
    explicit HoofdvensterLijst(QWidget* eigenaar);

    void ZetStamboom(Stamboom* boom) override;
    void Vernieuw(std::uint32_t persoon) override;
    // The list's own least size, and the width of its tool bar, which is
    // placed by hand above the grid.
    QSize minimumSizeHint() const override;
    // As wide as the texts of its status bar need, at the least.
    QSize sizeHint() const override;

    // The maker installed by Programma::InstalleerHooks.
    static QWidget* Maak(QWidget* eigenaar);
    // The services of the main window that every person list uses: the person
    // shown again, the groups window, the online match pages and hints, the
    // default layout.
    static void InstalleerDiensten();
    // Shows the person in the main window from a person list: the persons-list
    // window is left out of the main window's refresh meanwhile and repainted
    // afterwards.
    static void ToonVanuitLijst(TFrmPersoon& venster, std::uint32_t persoon);
    // After a list deleted persons: the main window shows its person again, or
    // the first person of the list when its own is gone.
    static void NaVerwijderen(TFrmPersoon& venster);

private:
    TFrmPersoon* Venster() const;
};
