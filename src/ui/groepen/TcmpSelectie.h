#pragma once
// The editor of one field rule of a rule group: three dependent lists (category,
// field, then an operator for the field's value type or the field's value word)
// and a value box, with the boxes for case-sensitive and whole-word comparison
// where the operator uses them. Everything it offers comes from the selection
// table. A frame, placed in any panel; TDlgSelectie hosts it alone.

#include "store/StoredRecords.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class Stamboom;
struct RegelRecord;

class TcmpSelectie : public QFrame
{
    Q_OBJECT

public:
    // Lays the controls out, disables the OK button (when there is one) and
    // offers the categories.
    TcmpSelectie(QWidget* parent, QPushButton* ok, Stamboom* boom);

    QComboBox* CmbParent = nullptr;
    QComboBox* CmbToken = nullptr;
    QComboBox* CmbConditie = nullptr;
    QLineEdit* TxtWaarde = nullptr;
    QCheckBox* ChkCase = nullptr;
    QCheckBox* ChkWord = nullptr;

    // Shows a rule. A rule with codes the table does not know is logged under
    // "TcmpSelectie::SetConditie" and changes nothing: the frame keeps what it
    // showed and stays usable.
    void SetConditie(const ConditieRegel& regel);
    // The rule of the controls. StwError with a message for the user when the
    // value cannot be read (a number, date or time that does not parse) or when
    // no field is chosen.
    ConditieRegel GetConditie() const;
    // Brings the value box, the check boxes and the OK button in line with the
    // choices.
    void PasBesturingAan();

    // The user's choices.
    void CmbParentChange();
    void CmbTokenChange();
    void CmbConditieChange();
    void TxtWaardeChange();
    void FrameResize();

    // The designed rows and boxes at the font scale, each at least as large as
    // its controls need at their font: the room the frame asks of its panel.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The value entry kind of the chosen operator or value word (0 typed, 1 none,
    // 2 the word itself); -1 while nothing is chosen.
    int WaardeSoort() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Row height a, check-box height b and check-box width c of the layout.
    struct Maten
    {
        int a, b, c;
    };
    Maten Afmetingen() const;
    // Runs a change handler; an error is logged under the label, never passed on.
    void Veilig(const char* label, const std::function<void()>& handler);
    // Fills a list with the captions of a table list, on the given entry, without
    // running its change handler.
    void Vul(QComboBox* lijst, int tabelLijst, int positie);
    void KiesOperator(const RegelRecord* operatorRij);
    // The table's captions back before a change, the translation after it.
    void Onvertaald();
    void Vertaald();

    QPushButton* m_ok = nullptr;
    Stamboom* m_boom = nullptr;
    const RegelRecord* m_categorie = nullptr;
    const RegelRecord* m_veld = nullptr;
    const RegelRecord* m_operator = nullptr;
    const RegelRecord* m_waardeSoort = nullptr;
    bool m_bezig = false;
};
