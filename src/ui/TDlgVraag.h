#pragma once
// A small modal dialog that asks for a one-line answer which may not be empty.

#include "ui/StirwenForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TDlgVraag : public StirwenForm
{
    Q_OBJECT

public:
    explicit TDlgVraag(QWidget* owner = nullptr);

    QLabel* Vraag = nullptr;
    QLineEdit* Antwoord = nullptr;
    QPushButton* butOK = nullptr;
    QPushButton* butCancel = nullptr;

    void reject() override;

private:
    void butOKClick();
};
