#pragma once
// The bookmark dialog: the description of a bookmark tab, its text colour and
// whether "Alle bladwijzers verwijderen" passes it by. The caller fills it from a
// bookmark (Toon), shows it modally and after OK takes the new values over from
// MaakBladwijzer.

#include "platform/VclTypes.h"
#include "tree/nsStamboomSettings.h"
#include "ui/StirwenForm.h"

class QCheckBox;
class QColorDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class Stamboom;

class TDlgBladwijzer : public StirwenForm
{
    Q_OBJECT

public:
    TDlgBladwijzer(QWidget* owner, Stamboom* boom);

    QLabel* LblBeschrijving = nullptr;
    QLineEdit* EdtBeschrijving = nullptr;
    QPushButton* ButColor = nullptr;
    QCheckBox* ChkNietVerwijderen = nullptr;
    QPushButton* ButOk = nullptr;
    QPushButton* ButAnnuleer = nullptr;
    QColorDialog* ColorDialog = nullptr;

    // Fills the dialog from the bookmark. A bookmark that follows its person
    // first takes the person's current label as its description (in place).
    void Toon(Bladwijzer& bladwijzer);
    // A bookmark of the dialog's values: person 0, follows its person.
    Bladwijzer MaakBladwijzer() const;
    TColor Kleur() const { return m_kleur; }

    // Opens the colour dialog on the chosen colour; OK takes its colour.
    void ButColorClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void KleurTonen();

    Stamboom* m_boom = nullptr;
    TColor m_kleur = clWindowText;
};
