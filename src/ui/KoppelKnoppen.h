#pragma once
// The button row of the dialogs that link or add a record (the relation dialog,
// the source-linking dialog): "Volgende koppelen", "OK" (the default) and
// "Annuleer", at the right below the dialog's content. "Volgende" and "OK" call
// the dialog's confirm step with the results 4 and 1; "Annuleer" closes it
// with 2.

#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;
class QToolButton;
class QWidget;

struct KoppelKnoppen
{
    QPushButton* Volgende = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Annuleer = nullptr;
};

KoppelKnoppen MaakKoppelKnoppen(QDialog* dialoog, QBoxLayout* hoofd,
                                std::function<void(int resultaat)> bevestig);

// "Wis invoer" and "Kies uit lijst" (named kiesNaam) added to the row, followed
// by a stretch, each calling its step when clicked.
struct KeuzeKnoppen
{
    QToolButton* WisInvoer = nullptr;
    QToolButton* KiesUitLijst = nullptr;
};

KeuzeKnoppen MaakKeuzeKnoppen(QWidget* dialoog, QBoxLayout* rij, const QString& kiesNaam,
                              std::function<void()> wis, std::function<void()> kies);
