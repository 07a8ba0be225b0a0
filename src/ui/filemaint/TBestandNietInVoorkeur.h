#pragma once
// "Bestand niet in voorkeurslocatie": asked when a file chosen for linking as
// material lies outside the tree's material folder. "Maak kopie" closes with
// 1 (copy into the folder), "Verplaats" with 4 (copy, then delete the file at
// its old place), "Annuleer" with 2 (link nothing).

#include "ui/StirwenForm.h"

class QLabel;
class QPushButton;

class TBestandNietInVoorkeur : public StirwenForm
{
    Q_OBJECT

public:
    explicit TBestandNietInVoorkeur(QWidget* owner = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ButKopie = nullptr;
    QPushButton* ButVerplaats = nullptr;
    QPushButton* ButAnnuleer = nullptr;
};
