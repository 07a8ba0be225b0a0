/*
 * Wraps one rule editor in a modal dialog and hands the edited rule back to the caller. The
 * constructor copies the given rule into m_regel and loads it into the editor; ButOKClick reads
 * the editor back into m_regel and closes with mrOk. Nothing else writes m_regel, so after
 * Annuleer GetRegel still returns the rule the dialog was opened with. Callers run exec, test for
 * mrOk and then fetch the rule.
 */
#include "ui/groepen/TDlgSelectie.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "groups/SelectieRegel.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/groepen/TcmpSelectie.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TDlgSelectie::TDlgSelectie(QWidget* owner, const ConditieRegel& regel, Stamboom* boom)
    : StirwenForm(owner), m_boom(boom), m_regel(regel)
{
    setObjectName(QStringLiteral("DlgSelectie"));
    BorderStyle = bsDialog;
    setWindowTitle(QStringLiteral("Selectieregel"));
    setModal(true);
    ZetHelpContext(this, 11512000);

    LblTitel = new QLabel(QStringLiteral("Selecteer de personen waarvoor geldt dat:"), this);
    LblTitel->setObjectName(QStringLiteral("Label1"));
    QFont vet = LblTitel->font();
    vet.setBold(true);
    LblTitel->setFont(vet);
    pnlSelectie = new QWidget(this);
    pnlSelectie->setObjectName(QStringLiteral("pnlSelectie"));
    ButOK = new QPushButton(QStringLiteral("OK"), this);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setDefault(true);
    connect(ButOK, &QPushButton::clicked, this, [this] { ButOKClick(); });
    ButAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    // Without auto-default this button does not take the default role from OK when it gets the
    // focus.
    ButAnnuleer->setAutoDefault(false);
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { done(mrCancel); });

    Selectie = new TcmpSelectie(pnlSelectie, ButOK, m_boom);
    auto* paneel = new QVBoxLayout(pnlSelectie);
    paneel->setContentsMargins(0, 0, 0, 0);
    paneel->addWidget(Selectie);
    // The designed height at the font scale, or what the editor's controls need
    // at their font when that is more.
    const int hoogte = std::max(int(std::lround(objStyle::FontScale() * (4 * 21 + 2 * 17 + 25))),
                                Selectie->minimumSizeHint().height());
    // The sum in hoogte is 143 at scale 1; at scale 1.25 it gives 178.75, rounded to 179. The
    // editor's own size hint wins when it is larger, and the width never drops below 300.
    pnlSelectie->setMinimumSize(std::max(300, Selectie->minimumSizeHint().width()), hoogte);

    auto* raster = new QVBoxLayout(this);
    raster->addWidget(LblTitel);
    raster->addWidget(pnlSelectie, 1);
    auto* knoppen = new QHBoxLayout;
    knoppen->addStretch(1);
    knoppen->addWidget(ButOK);
    knoppen->addWidget(ButAnnuleer);
    raster->addLayout(knoppen);
    StyleForm();
    Selectie->SetConditie(m_regel);
}

TDlgSelectie::~TDlgSelectie()
{
    RestoreForm(this);
}

// The assignment to m_regel happens after GetConditie has returned, so an exception leaves the old
// rule whole. Both handlers return before done, which keeps the dialog open. No exception may
// leave this slot, since Qt does not support exceptions passing through its event loop.
void TDlgSelectie::ButOKClick()
{
    try {
        m_regel = Selectie->GetConditie();
    } catch (const StwError& fout) {
        // The rule stays as it was and the dialog open, so the user can mend the value.
        DeveloperLogException(QStringLiteral("TDlgSelectie::ButOKClick"), fout);
        ShowError(fout.Message());
        return;
    } catch (const std::exception& fout) {
        // Any other failure is told too: a dialog that only stays open looks
        // as if OK did nothing.
        DeveloperLogException(QStringLiteral("TDlgSelectie::ButOKClick"), fout);
        ShowError(Vertaal(QStringLiteral("De selectieregel kan niet worden gemaakt. Controleer de gekozen "
                                         "gegevens en de ingevulde waarde.")));
        return;
    }
    done(mrOk);
}

void TDlgSelectie::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    CenterOnMainForm();
    // With RubriekAlleGegevens the cursor goes straight to the value box, provided that box can
    // take input. isHidden tests the box's own hidden flag, so the answer does not depend on
    // whether its parents are on screen yet.
    if (m_regel.Rubriek() == RubriekAlleGegevens && !Selectie->TxtWaarde->isHidden() &&
        Selectie->TxtWaarde->isEnabled())
        Selectie->TxtWaarde->setFocus();
    else
        Selectie->setFocus();
}
