#pragma once
// "Rapportage wizard": six steps that describe a web publication of the open
// tree (target folder, range, name indexes, colours and font, name). Confirming
// the last step writes a report description into the plug-in folder, where the
// reports window offers it under "Overige rapporten". Created per use and shown
// modally by the main window's "Rapportage Wizard...".

#include "ui/StirwenForm.h"
#include "reports/WizardBeschrijving.h"

#include <QFont>

class QCheckBox;
class QColorDialog;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QWidget;

class TFrmWizzard : public StirwenForm
{
    Q_OBJECT

public:
    explicit TFrmWizzard(QWidget* owner = nullptr);

    // The step shown, 1 to 6.
    int StepNumber = 1;
    // Stored colour values, red in the lowest byte.
    TColor TextColour = 0x000000;
    TColor HoverColour = 0x0000FF;
    TColor LinkColour = 0xFF0000;
    TColor VisitedColour = 0x990000;
    TColor BackgroundColour = 0xCCFFFF;
    TColor PageColour = 0x99FFFF;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet[6] = {};
    QGroupBox* StapGroep[6] = {};
    QPlainTextEdit* StapMemo[6] = {};
    QPushButton* WizzardPrevious = nullptr;
    QPushButton* WizzardVolgend = nullptr;
    QPushButton* WizzardStop = nullptr;

    // Step 1
    QGroupBox* SoortRapport = nullptr;
    QRadioButton* SoortWeb = nullptr;
    // Step 2
    QLabel* PlaatsLabel = nullptr;
    QLineEdit* PlaatsMap = nullptr;
    QPushButton* PlaatsMapKnop = nullptr;
    QCheckBox* PlaatsGenereer = nullptr;
    QLabel* PlaatsMelding = nullptr;
    // Step 3
    QGroupBox* BereikGroep = nullptr;
    QRadioButton* BereikVolledig = nullptr;
    QRadioButton* BereikDeel = nullptr;
    QRadioButton* BereikPersoon = nullptr;
    QCheckBox* BereikVoor = nullptr;
    QCheckBox* BereikNa = nullptr;
    QWidget* BereikLijnen = nullptr;
    QRadioButton* BereikMan = nullptr;
    QRadioButton* BereikVrouw = nullptr;
    QRadioButton* BereikBeide = nullptr;
    // Step 4
    QGroupBox* ExtraGroep = nullptr;
    QCheckBox* ExtraNaam = nullptr;
    QCheckBox* ExtraHoofd = nullptr;
    QLabel* ExtraMet = nullptr;
    QSpinBox* ExtraLetters = nullptr;
    QLabel* ExtraLettersLabel = nullptr;
    // Step 5
    QGroupBox* StijlGroep = nullptr;
    QTextEdit* demotekst = nullptr;
    QTextEdit* Demoblad = nullptr;
    QPushButton* StijlTekst = nullptr;
    QPushButton* StijlLink = nullptr;
    QPushButton* StijlVisited = nullptr;
    QPushButton* StijlHover = nullptr;
    QPushButton* StijlAchtergrond = nullptr;
    QPushButton* StijlAchtergrond2 = nullptr;
    // Step 6
    QLabel* NaamLabel = nullptr;
    QLineEdit* NaamMenuNaam = nullptr;
    QLabel* NaamMelding = nullptr;

    QColorDialog* ColorDialog1 = nullptr;
    QFontDialog* FontDialog2 = nullptr;

    // The font of the publication and its colour (a system colour until chosen).
    QFont PublicatieFont() const { return m_font; }
    TColor FontColour = clWindowText;

    void FormCreate();
    void FormShow();
    void WizzardVolgendClick();
    void WizzardPreviousClick();
    void SoortWebClick();
    void PlaatsMapChange();
    void PlaatsMapKnopClick();
    void PlaatsGenereerClick();
    void BereikVolledigClick();
    void BereikDeelClick();
    void BereikPersoonClick();
    void ExtraNaamClick();
    void ExtraHoofdClick();
    void StijlTekstClick();
    void StijlLinkClick();
    void StijlVisitedClick();
    void StijlHoverClick();
    void StijlAchtergrondClick();
    void StijlAchtergrond2Click();
    void NaamMenuNaamChange();

    void CheckStap();
    void ToonStijl();
    void StapHelp();
    // The choices as the description writer takes them.
    WizardKeuzes Keuzes() const;
    void SchrijfBeschrijving();
    bool SchrijfDeel(QString& tekst, const QString& extensie, const QString& naam, const QString& modus,
                     const QString& deel);

    void ApplyReadOnly(QObject* root) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ToonStap();
    QString MapBezwaarTekst() const;
    bool KiesKleur(TColor& kleur);
    QFont m_font;
    bool m_getoond = false;
};
