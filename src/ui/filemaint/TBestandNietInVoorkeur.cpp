/*
 * Builds a small fixed dialog that asks one question and offers three answers. The constructor
 * does all the work: it places the icon, the text and the buttons, and ties each button to a
 * result code that goes to done(), so the code the dialog ends with is the answer.
 */
#include "ui/filemaint/TBestandNietInVoorkeur.h"

#include "platform/VclTypes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TBestandNietInVoorkeur::TBestandNietInVoorkeur(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("BestandNietInVoorkeur"));
    setWindowTitle(QStringLiteral("Bestand niet in voorkeurslocatie"));
    BorderStyle = bsDialog;
    // CustomizeWindowHint with only the title hint leaves out the close button, so the title bar
    // offers no way past the three answers.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Image1->setGeometry(8, 8, 32, 32);

    Label1 = new QLabel(QStringLiteral("Het bestand staat niet op de locatie die is opgegeven bij de Eigenschappen."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(48, 8, 290, 40);

    // Each button is 90 wide and they start 96 apart, which leaves gaps of 6; the last ends at 248
    // + 90 = 338, 8 short of the client width of 346.
    const auto knop = [this](const char* naam, const char* tekst, int x, int uitkomst) {
        auto* b = new QPushButton(QString::fromUtf8(tekst), this);
        b->setObjectName(QString::fromLatin1(naam));
        b->setGeometry(x, 60, 90, 25);
        connect(b, &QPushButton::clicked, this, [this, uitkomst] { done(uitkomst); });
        return b;
    };
    ButKopie = knop("ButKopie", "Maak kopie", 56, mrOk);
    ButVerplaats = knop("ButVerplaats", "Verplaats", 152, mrRetry);
    ButAnnuleer = knop("ButAnnuleer", "Annuleer", 248, mrCancel);
    ButKopie->setDefault(true);

    ZetClientSize(346, 94);
    StyleForm();
}
