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

    // The maker installed by Programma::InstalleerHooks.
    static QWidget* Maak(QWidget* eigenaar);

private:
    TFrmPersoon* Venster() const;
    void NaVerwijderen();
};
