#pragma once
// The kinship selection dialog "Groep": which relatives of a person make up a
// kinship selection. One main choice (the person alone, an ancestor line or
// ancestry, descendants in several forms, or the relatives to a degree) and the
// relatives every person found brings along. For a new group the dialog asks
// its name too and makes the group (a kinship group) on OK.
//
// The choices of the last use are remembered in the program settings
// (GroupSelection) at every close, OK or not, and offered again.

#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class Stamboom;

class TDlgGroepSelectie : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpNieuweGroep = 11417100;
    static constexpr int kHelpBestaandeGroep = 11417200;
    static constexpr int kOntwerpBreedte = 480;
    static constexpr int kOntwerpHoogte = 470;
    // The degree of "Verwanten": its relatives walk one generation more, which
    // stays within the 63 generations of an ancestor number.
    static constexpr int kMinGraad = 1;
    static constexpr int kMaxGraad = 62;

    // A new selection: the proposed name goes into the name box (shown only for
    // a new group); the remembered choices are offered when asked; the main
    // choices shown when asked.
    TDlgGroepSelectie(QWidget* owner, const QString& groepnaam, bool bewaardeKeuzes, bool nieuweGroep,
                      bool hoofdkeuzes, Stamboom* boom);
    // Changing a selection: no name panel, the main choices shown, the given
    // options loaded, nothing remembered offered.
    TDlgGroepSelectie(QWidget* owner, const VerwantenKeuze& opties, Stamboom* boom);
    ~TDlgGroepSelectie() override;

    // The options of the controls.
    VerwantenKeuze LeesOpties() const;
    // The group OK made for a new group; number 0 when none was made.
    const GROEP& Groep() const { return m_groep; }

    void ButOKClick();
    void ChkOudersClick(QCheckBox* sender);
    void RadVerwantenClick();
    void FormClose();

    QWidget* PnlTop = nullptr;
    QLabel* LblGroepnaam = nullptr;
    QLineEdit* EdtGroepnaam = nullptr;
    QWidget* PnlBottomLeft = nullptr;
    QRadioButton* RadPersoon = nullptr;
    QRadioButton* RadVoorgeslacht = nullptr;
    QRadioButton* RadStamreeks = nullptr;
    QRadioButton* RadMatrilineaireReeks = nullptr;
    QRadioButton* RadVoorEnNageslacht = nullptr;
    QRadioButton* RadNageslacht = nullptr;
    QRadioButton* RadGenealogie = nullptr;
    QRadioButton* RadNageslachtVrouwelijkeLijn = nullptr;
    QRadioButton* RadVerwanten = nullptr;
    QLabel* LblGraad = nullptr;
    QLineEdit* EdtGraad = nullptr;
    QCheckBox* ChkOuders = nullptr;
    QCheckBox* ChkBroersEnZusters = nullptr;
    QCheckBox* ChkPartnersBroersEnZusters = nullptr;
    QCheckBox* ChkOudersPartnersBroersEnZusters = nullptr;
    QCheckBox* ChkPartners = nullptr;
    QCheckBox* ChkOudersPartners = nullptr;
    QCheckBox* ChkKinderen = nullptr;
    QCheckBox* ChkPartnersKinderen = nullptr;
    QCheckBox* ChkOudersPartnersKinderen = nullptr;
    QCheckBox* ChkGetuigen = nullptr;
    QCheckBox* ChkKoppelingenInclusief = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* ButAnnuleer = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Bouw();
    void ZetOpties(const VerwantenKeuze& opties);
    void LeesBewaard();
    // Enables the dependent boxes from their main boxes, and the degree.
    void ZetAfhankelijk();
    int Graad() const;

    Stamboom* m_boom = nullptr;
    bool m_nieuweGroep = false;
    bool m_bewaardeKeuzes = false;
    bool m_hoofdkeuzes = true;
    bool m_laden = false;
    GROEP m_groep;
    // Bits of the loaded options that no control shows, carried along.
    std::uint32_t m_overigeBits = 0;
    bool m_gesloten = false;
};
