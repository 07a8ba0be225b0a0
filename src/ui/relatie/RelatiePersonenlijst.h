#pragma once
// The person list of the relation dialog: the person-list frame in picking
// mode. The dialog's typed names and dates position it (the probe's place in the
// display order), a double click or Enter picks the row's person, and showing
// the dialog clears the selection.

#include "ui/personenlijst/TcmpPersonenlijst.h"
#include "ui/relatie/TDlgRelatie.h"

class RelatiePersonenlijst : public TcmpPersonenlijst, public RelatieLijst
{
    Q_OBJECT

public:
    explicit RelatiePersonenlijst(QWidget* eigenaar);

    void ZetStamboom(Stamboom* boom) override;
    void Vernieuw(const PERSOON_REC& probe) override;
    std::uint32_t HuidigePersoon() const override;
    void WisSelectie() override;

    // The list maker a TDlgRelatie is made with.
    static QWidget* Maak(QWidget* eigenaar);
};
