#pragma once
// The group definition dialog "Groepeigenschappen": the name of a new or
// existing group and the list of its conditions. A new group is always a rule
// group and gets field rules; in a kinship group the kinship selections can be
// changed and removed, none added. The dialog changes the caller's list of
// conditions in place and writes the group (and, when they changed, its
// conditions) on OK. An existing group whose name alone changed returns Cancel,
// its name written, so its members are not computed again.

#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class Stamboom;
class TAdvStringGrid;

class TDlgWijzigGroepnaam : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 40011000;

    // For an existing group its record and its conditions; for a new group an
    // empty list and no record.
    TDlgWijzigGroepnaam(QWidget* owner, std::vector<Conditie<char16_t>>& condities, const GROEP* groep,
                        Stamboom* boom);
    ~TDlgWijzigGroepnaam() override;

    // The dialog's group record; after OK on a new group it carries the number.
    const GROEP& Groep() const { return m_groep; }
    bool Gewijzigd() const { return m_gewijzigd; }

    // The text of a condition as the list shows it (plain text): for a kinship
    // selection the reference person's label and ": " first.
    QString ConditieTekst(const Conditie<char16_t>& conditie) const;
    // The cell of a data row (row 1 is the first condition).
    QString CelTekst(int row) const;

    void VulCondities();
    void ButOKClick();
    void ButToevoegenClick();
    void ButWijzigenClick();
    void ButVerwijderenClick();

    // The idle pass while the dialog is active: CONTROL over a condition shows its text.
    void IdleHandler(bool& done);
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    QLabel* LblGroep = nullptr;
    QLineEdit* EdtNaam = nullptr;
    QLabel* Label1 = nullptr;
    TAdvStringGrid* GrdConditie = nullptr;
    QPushButton* ButToevoegen = nullptr;
    QPushButton* ButWijzigen = nullptr;
    QPushButton* ButVerwijderen = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* ButAnnuleer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The condition of the selected row; none outside the list.
    Conditie<char16_t>* GekozenConditie();
    bool HeeftPersonen() const;

    Stamboom* m_boom = nullptr;
    std::optional<GROEP> m_bestaand;
    GROEP m_groep;
    std::vector<Conditie<char16_t>>* m_condities;
    bool m_gewijzigd = false;
    // The rule "Toevoegen" offers: at first any text field contains, then the last rule added.
    ConditieRegel m_regel;
    std::unique_ptr<ZweefVensters> m_zweef;
};
