#pragma once
// The dialog of one field rule ("Selectieregel"): the rule editor alone with OK
// and Annuleer. The group definition dialog adds and changes rules with it, the
// main window's search searches the tree with one rule. OK checks the rule
// first: a value that cannot be read is named in a message and the dialog stays
// open.

#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"

class QLabel;
class QPushButton;
class QWidget;
class Stamboom;
class TcmpSelectie;

class TDlgSelectie : public StirwenForm
{
    Q_OBJECT

public:
    TDlgSelectie(QWidget* owner, const ConditieRegel& regel, Stamboom* boom);
    ~TDlgSelectie() override;

    QLabel* LblTitel = nullptr;
    QWidget* pnlSelectie = nullptr;
    TcmpSelectie* Selectie = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* ButAnnuleer = nullptr;

    // The rule after OK; the rule given at construction otherwise.
    ConditieRegel GetRegel() const { return m_regel; }

    // Takes the rule of the editor and closes with OK; a rule that cannot be
    // built shows its message and keeps the dialog open.
    void ButOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Stamboom* m_boom = nullptr;
    ConditieRegel m_regel;
};
