/*
 * Asks whether work done under an active privacy filter should respect that filter, and records
 * the answer for the calling thread. VraagPrivacyBijActiefFilter finds the registered dialog or
 * makes a temporary one, which fills in the thresholds, runs modally and turns the button pressed
 * into a result code. The settings can be changed while the question is open, and switching the
 * filter off there answers it. Showing and hiding the dialog restore and save its place on the
 * screen.
 */
#include "ui/TDlgPrivacyfilter.h"

#include "base/Translate.h"
#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "ui/InstellingenHaken.h"
#include "ui/TVoorkeuren.h"
#include "ui/WindowTools.h"

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Points to the registered dialog without owning it; the constructor sets it and the destructor
// clears it.
TDlgPrivacyfilter* g_instantie = nullptr;

// The preferences page of the privacy filter.
constexpr int kPrivacyPagina = 8;

QLabel* Label(QWidget* ouder, const char* naam, const QString& tekst, int x, int y, int w, int h)
{
    auto* label = new QLabel(tekst, ouder);
    label->setObjectName(QString::fromLatin1(naam));
    label->setGeometry(x, y, w, h);
    return label;
}

QPushButton* Knop(QWidget* ouder, const char* naam, const QString& tekst, int x, int y)
{
    auto* knop = new QPushButton(tekst, ouder);
    knop->setObjectName(QString::fromLatin1(naam));
    knop->setGeometry(x, y, 89, 25);
    return knop;
}

QFrame* Bevel(QWidget* ouder, const char* naam, int y)
{
    auto* lijn = new QFrame(ouder);
    lijn->setObjectName(QString::fromLatin1(naam));
    lijn->setFrameShape(QFrame::HLine);
    lijn->setFrameShadow(QFrame::Sunken);
    lijn->setGeometry(8, y, 524, 2);
    ZetVclClassName(lijn, QStringLiteral("TBevel"));
    return lijn;
}

} // namespace

TDlgPrivacyfilter::TDlgPrivacyfilter(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgPrivacyfilter"));
    BorderStyle = bsDialog;
    // The hints leave a title bar without a close button, so the mouse can answer only through the
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Privacyfilter"));
    ZetClientSize(540, 241);

    Image1 = Label(this, "Image1", QString(), 12, 12, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    Memo->setGeometry(56, 8, 476, 64);
    // The message is translated when it is set; the form's translation leaves it.
    ZetTag(Memo, 1);
    Bevel1 = Bevel(this, "Bevel1", 80);

    Label54 = Label(this, "Label54", QStringLiteral("Publiceer een persoon:"), 56, 92, 300, 17);
    QFont vet = Label54->font();
    vet.setBold(true);
    Label54->setFont(vet);
    // The three threshold lines start empty; ToonInstellingen writes them before each question.
    LblGeboorte = Label(this, "LblGeboorte", QString(), 72, 114, 300, 17);
    LblRelatie = Label(this, "LblRelatie", QString(), 72, 134, 300, 17);
    LblOverlijden = Label(this, "LblOverlijden", QString(), 72, 154, 300, 17);
    ButInstellingen = Knop(this, "ButInstellingen", QStringLiteral("Instellingen"), 443, 92);
    imgIniFiles = Label(this, "imgIniFiles", QString(), 419, 96, 16, 16);
    imgIniFiles->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    imgIniFiles->setVisible(false);
    // A label has no click signal, so its mouse events are caught in eventFilter.
    imgIniFiles->installEventFilter(this);
    Bevel2 = Bevel(this, "Bevel2", 188);

    BtnJa = Knop(this, "BtnJa", QStringLiteral("Ja"), 249, 204);
    BtnJa->setDefault(true);
    BtnNee = Knop(this, "BtnNee", QStringLiteral("Nee"), 345, 204);
    BtnAnnuleer = Knop(this, "BtnAnnuleer", QStringLiteral("Annuleer"), 441, 204);
    connect(BtnJa, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BtnNee, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(BtnAnnuleer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ButInstellingen, &QPushButton::clicked, this, [this] { ButInstellingenClick(); });

    StyleForm();
    // The first dialog made stays the registered one; a later one does not displace it, and the
    // destructor checks for the same reason.
    if (!g_instantie) g_instantie = this;
}

TDlgPrivacyfilter::~TDlgPrivacyfilter()
{
    if (g_instantie == this) g_instantie = nullptr;
}

TDlgPrivacyfilter* TDlgPrivacyfilter::Instance() { return g_instantie; }

// Ja and Nee both return 0, "go on"; which of the two it was is found only in the thread's privacy
// entry. A result of 1 means the caller should stop.
int TDlgPrivacyfilter::VraagBijActiefFilter(const QString& tekst)
{
    if (!nsStirwenSettings::PreferencesPrivacy.Active) return 0;
    ToonInstellingen();
    Memo->setPlainText(Vertaal(tekst));
    const int antwoord = exec();
    // Everything except the two answers counts as a cancel, Escape included, and leaves the
    // thread's entry as it was.
    if (antwoord != mrYes && antwoord != mrNo) return 1;
    nsStirwen::ZetPrivacyForCurrentThread(antwoord == mrYes);
    return 0;
}

void TDlgPrivacyfilter::ToonInstellingen()
{
    const auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    // The first two lines end in the word for "or", as the conditions are alternatives. A
    // threshold of 100 reads "100 jaar na geboorte of" before translation; the last line has no
    // such ending.
    const QString of = u' ' + Vertaal(QStringLiteral("of"));
    LblGeboorte->setText(QString::number(privacy.YearsAfterBirth) + u' ' +
                         Vertaal(QStringLiteral("jaar na geboorte")) + of);
    LblRelatie->setText(QString::number(privacy.YearsAfterRelation) + u' ' +
                        Vertaal(QStringLiteral("jaar na relatie")) + of);
    LblOverlijden->setText(QString::number(privacy.YearsAfterDeath) + u' ' +
                           Vertaal(QStringLiteral("jaar na overlijden")));
    imgIniFiles->setVisible(CountSettingsProfiles() > 1);
}

void TDlgPrivacyfilter::FormShow()
{
    const auto& plek = Nsprogrammasettings::ProgramSettings.PrivacyFilterDialog;
    move(plek.ScreenLeft, plek.ScreenTop);
    // The remembered place may lie outside the present screens, for instance after a monitor was
    // removed, so it is corrected after the move.
    KeepFormOnScreen(this);
    m_profielen = CountSettingsProfiles() > 1;
    imgIniFiles->setVisible(m_profielen);
}

// Called from hideEvent, so the place is kept whichever way the dialog ends. FormShow reads it
// back at the next showing.
void TDlgPrivacyfilter::FormClose()
{
    auto& plek = Nsprogrammasettings::ProgramSettings.PrivacyFilterDialog;
    plek.ScreenTop = y();
    plek.ScreenLeft = x();
}

void TDlgPrivacyfilter::ButInstellingenClick()
{
    const PreferencesOutcome uitkomst = ShowPreferences(this, kPrivacyPagina);
    // Accepted preferences are applied before the summary is rebuilt, so that the lines below show
    // the new thresholds.
    if (uitkomst.accepted) InstellingenHaken::PasVoorkeurenToe(uitkomst);
    // If the filter is now off, the dialog ends as if Nee was pressed: VraagBijActiefFilter then
    // stores false for the thread and returns 0. The visibility test matters because this method
    // is public and can be called while no question is open.
    ToonInstellingen();
    // With the filter switched off there is nothing left to ask: the work runs
    // without it.
    if (!nsStirwenSettings::PreferencesPrivacy.Active && isVisible()) done(mrNo);
}

void TDlgPrivacyfilter::imgIniFilesClick() { InstellingenHaken::ToonProfielMenu(); }

void TDlgPrivacyfilter::showEvent(QShowEvent* event)
{
    // The base translates the form; the remembered place is taken after it.
    StirwenForm::showEvent(event);
    FormShow();
}

void TDlgPrivacyfilter::hideEvent(QHideEvent* event)
{
    FormClose();
    StirwenForm::hideEvent(event);
}

bool TDlgPrivacyfilter::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of any mouse button over the picture and consumes the event; all other
    // events go on to the base.
    if (watched == imgIniFiles && event->type() == QEvent::MouseButtonRelease) {
        imgIniFilesClick();
        return true;
    }
    return StirwenForm::eventFilter(watched, event);
}

int VraagPrivacyBijActiefFilter(const QString& tekst)
{
    if (TDlgPrivacyfilter* dialoog = TDlgPrivacyfilter::Instance()) return dialoog->VraagBijActiefFilter(tekst);
    // With no registered dialog this local one registers itself while it lives, and its destructor
    // clears the registration on return.
    TDlgPrivacyfilter dialoog(MainForm());
    return dialoog.VraagBijActiefFilter(tekst);
}
