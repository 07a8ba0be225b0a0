/*
 * Asks one question and keeps the dialog open until an answer is given or the user cancels. The
 * opener fills Vraag, and reads Antwoord after mrOk. OK goes through a check that refuses an empty
 * answer, while cancelling ends the dialog directly.
 */
#include "ui/TDlgVraag.h"

#include "platform/VclTypes.h"
#include "ui/TdlgQuestion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TDlgVraag::TDlgVraag(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgVraag"));
    setWindowTitle(QStringLiteral("Vraag"));
    BorderStyle = bsDialog;
    // No border icons: the dialog ends only through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    Vraag = new QLabel(this);
    Vraag->setObjectName(QStringLiteral("Vraag"));
    QFont bold = Vraag->font();
    bold.setBold(true);
    Vraag->setFont(bold);
    Vraag->setGeometry(8, 8, 371, 17);

    Antwoord = new QLineEdit(this);
    Antwoord->setObjectName(QStringLiteral("Antwoord"));
    Antwoord->setGeometry(8, 40, 371, 21);

    butOK = new QPushButton(QStringLiteral("OK"), this);
    butOK->setObjectName(QStringLiteral("butOK"));
    // As the default button, OK also answers Enter typed in the answer field, so that path passes
    // the same check.
    butOK->setDefault(true);
    butOK->setGeometry(224, 104, 75, 25);
    connect(butOK, &QPushButton::clicked, this, &TDlgVraag::butOKClick);

    butCancel = new QPushButton(QStringLiteral("Annuleer"), this);
    butCancel->setObjectName(QStringLiteral("butCancel"));
    butCancel->setAutoDefault(false);
    // The right edge, 304 + 75 = 379, lines up with that of the answer field (8 + 371) and leaves
    // a margin of 8 in the client width of 387.
    butCancel->setGeometry(304, 104, 75, 25);
    connect(butCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ZetClientSize(387, 142);
    StyleForm();
}

void TDlgVraag::reject()
{
    // Esc does nothing; "Annuleer" calls done() itself.
}

void TDlgVraag::butOKClick()
{
    // Blanks alone count as an answer: what to trim is the opener's rule.
    if (Antwoord->text().isEmpty()) {
        // Returning without done() leaves the dialog open, so the user can still type an answer.
        ShowError(QStringLiteral("Geen antwoord ingevoerd"));
        return;
    }
    done(mrOk);
}
