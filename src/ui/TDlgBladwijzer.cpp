/*
 * Edits the text, colour and lock of a bookmark in a modal dialog. Toon fills the controls from a
 * bookmark, and MaakBladwijzer builds a new one from them afterwards. The chosen colour lives in
 * m_kleur, since the colour button only displays it; KleurTonen must follow each change of it.
 */
#include "ui/TDlgBladwijzer.h"

#include "tree/Stamboom.h"
#include "ui/TranslateWindow.h"
#include "ui/VclColors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TDlgBladwijzer::TDlgBladwijzer(QWidget* owner, Stamboom* boom) : StirwenForm(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("DlgBladwijzer"));
    // Must be set before StyleForm runs at the end of this constructor.
    BorderStyle = bsDialog;
    setWindowTitle(QStringLiteral("Bladwijzer"));
    // A dialog border without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    LblBeschrijving = new QLabel(QStringLiteral("Beschrijving"), this);
    LblBeschrijving->setObjectName(QStringLiteral("Label1"));
    EdtBeschrijving = new QLineEdit(this);
    EdtBeschrijving->setObjectName(QStringLiteral("EdtBeschrijving"));
    LblBeschrijving->setBuddy(EdtBeschrijving);
    ButColor = new QPushButton(QStringLiteral("kleur"), this);
    ButColor->setObjectName(QStringLiteral("ButColor"));
    // Without auto-default this button does not take over Enter when it has the focus, so Enter
    // stays with OK.
    ButColor->setAutoDefault(false);
    connect(ButColor, &QPushButton::clicked, this, [this] { ButColorClick(); });
    ChkNietVerwijderen = new QCheckBox(QStringLiteral("Niet verwijderen"), this);
    ChkNietVerwijderen->setObjectName(QStringLiteral("ChkNietVerwijderen"));
    ButOk = new QPushButton(QStringLiteral("OK"), this);
    ButOk->setObjectName(QStringLiteral("ButOk"));
    ButOk->setDefault(true);
    connect(ButOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    ButAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    ButAnnuleer->setAutoDefault(false);
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);

    auto* raster = new QGridLayout(this);
    raster->addWidget(LblBeschrijving, 0, 0);
    raster->addWidget(EdtBeschrijving, 0, 1, 1, 2);
    raster->addWidget(ButColor, 1, 1);
    raster->addWidget(ChkNietVerwijderen, 1, 2);
    auto* knoppen = new QHBoxLayout;
    knoppen->addStretch(1);
    knoppen->addWidget(ButOk);
    knoppen->addWidget(ButAnnuleer);
    raster->addLayout(knoppen, 2, 0, 1, 3);
    // Called once all controls exist, because styling walks over them.
    StyleForm();
    KleurTonen();
}

void TDlgBladwijzer::Toon(Bladwijzer& bladwijzer)
{
    // For a name line the caption is made anew from the person in the tree and also written into
    // the caller's bookmark, even if the dialog is then cancelled. Without a tree the stored
    // caption is shown.
    if (bladwijzer.IsNaamregel && m_boom)
        bladwijzer.Caption = m_boom->PersoonLabel(m_boom->GeefPersoon(static_cast<std::uint32_t>(bladwijzer.Id)), false);
    EdtBeschrijving->setText(bladwijzer.Caption);
    m_kleur = bladwijzer.Color;
    KleurTonen();
    ChkNietVerwijderen->setChecked(bladwijzer.Lock);
}

Bladwijzer TDlgBladwijzer::MaakBladwijzer() const
{
    // Reads the controls as they stand, whichever button closed the dialog, so the caller has to
    // check the result first.
    return Bladwijzer{0, EdtBeschrijving->text(), m_kleur, ChkNietVerwijderen->isChecked(), true};
}

void TDlgBladwijzer::ButColorClick()
{
    ColorDialog->setCurrentColor(TColorToQColor(m_kleur));
    // Cancelling the colour choice leaves m_kleur and the button as they were.
    if (ColorDialog->exec() != QDialog::Accepted) return;
    m_kleur = QColorToTColor(ColorDialog->currentColor());
    KleurTonen();
}

void TDlgBladwijzer::KleurTonen()
{
    QPalette palet = ButColor->palette();
    const QColor kleur = TColorToQColor(m_kleur);
    // The colour is shown in the button's text, not its background. An invalid colour leaves the
    // palette unchanged.
    if (kleur.isValid()) palet.setColor(QPalette::ButtonText, kleur);
    ButColor->setPalette(palet);
}

void TDlgBladwijzer::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    // Centring comes last, so it replaces the position that the base class's showing gave the
    // form.
    CenterOnMainForm();
}
