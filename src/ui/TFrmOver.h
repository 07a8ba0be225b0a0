#pragma once
// The About box ("Informatie..."): the program's version, the version of the
// standard-reports package, the line of years, the makers in another order at
// every showing, further contributors and the credits for outside work, each
// with its link. Borderless and modal; it frees itself when it closes.

#include "ui/StirwenForm.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmAbout : public StirwenForm
{
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* owner);

    // The five makers, in the table's order.
    static QStringList Makers();
    // The line of years, ending in the given year.
    static QString Jaren(int huidigJaar);

    QWidget* Panel3 = nullptr;
    QLabel* lblVersieNummer = nullptr;
    QLabel* lblRapportModule = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblDodidezovStirwen = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LblDank = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* LblAuteursrechten = nullptr;
    QLabel* LblKnotSystem = nullptr;
    QLabel* LblKnotSystemURL = nullptr;
    QLabel* LblInfoMH = nullptr;
    QLabel* LblInfoMHURL = nullptr;
    QLabel* LblUTF8 = nullptr;
    QLabel* LblUTF8URL = nullptr;
    QLabel* LblMadExcept = nullptr;
    QLabel* LblMadExceptURL = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* ButOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void PlaatsKoppelingen();
};
