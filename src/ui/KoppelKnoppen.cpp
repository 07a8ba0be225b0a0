/*
 * Builds two button rows shared by dialogs and returns pointers to the buttons, so that a dialog
 * can adjust them afterwards. The buttons are children of the dialog, which deletes them; the
 * returned structs own nothing. The clicks are connected with the dialog as context, so the
 * callbacks are dropped when it goes.
 */
#include "ui/KoppelKnoppen.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

KoppelKnoppen MaakKoppelKnoppen(QDialog* dialoog, QBoxLayout* hoofd,
                                std::function<void(int resultaat)> bevestig)
{
    KoppelKnoppen k;
    auto* knoppen = new QHBoxLayout();
    knoppen->addStretch();
    k.Volgende = new QPushButton(QStringLiteral("Volgende koppelen"), dialoog);
    k.Volgende->setObjectName(QStringLiteral("ButVolgende"));
    k.OK = new QPushButton(QStringLiteral("OK"), dialoog);
    k.OK->setObjectName(QStringLiteral("ButOK"));
    k.OK->setDefault(true);
    k.Annuleer = new QPushButton(QStringLiteral("Annuleer"), dialoog);
    k.Annuleer->setObjectName(QStringLiteral("CancelBtn"));
    knoppen->addWidget(k.Volgende);
    knoppen->addWidget(k.OK);
    knoppen->addWidget(k.Annuleer);
    hoofd->addLayout(knoppen);
    // Each lambda keeps its own copy of bevestig, which must not be empty. The click itself does
    // not close the dialog; that is left to the callback.
    QObject::connect(k.Volgende, &QPushButton::clicked, dialoog, [bevestig] { bevestig(4); });
    QObject::connect(k.OK, &QPushButton::clicked, dialoog, [bevestig] { bevestig(1); });
    // done(2) bypasses bevestig and gives a result distinct from the 0 of QDialog::reject.
    QObject::connect(k.Annuleer, &QPushButton::clicked, dialoog, [dialoog] { dialoog->done(2); });
    return k;
}

KeuzeKnoppen MaakKeuzeKnoppen(QWidget* dialoog, QBoxLayout* rij, const QString& kiesNaam,
                              std::function<void()> wis, std::function<void()> kies)
{
    KeuzeKnoppen k;
    k.WisInvoer = new QToolButton(dialoog);
    k.WisInvoer->setObjectName(QStringLiteral("ButWisInvoer"));
    k.WisInvoer->setText(QStringLiteral("Wis invoer"));
    k.KiesUitLijst = new QToolButton(dialoog);
    k.KiesUitLijst->setObjectName(kiesNaam);
    k.KiesUitLijst->setText(QStringLiteral("Kies uit lijst"));
    rij->addWidget(k.WisInvoer);
    rij->addWidget(k.KiesUitLijst);
    rij->addStretch();
    QObject::connect(k.WisInvoer, &QToolButton::clicked, dialoog, std::move(wis));
    QObject::connect(k.KiesUitLijst, &QToolButton::clicked, dialoog, std::move(kies));
    return k;
}
