/*
 * Builds a side window around one child frame: the window creates the frame, lets it fill the
 * client area and hands it the same tree pointer that it keeps itself.
 */
#include "ui/aantekeningen/TFrmFeiten.h"

#include <QVBoxLayout>

TCmpFeiten::TCmpFeiten(QWidget* owner, Stamboom* boom) : QWidget(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("CmpFeiten"));
    // The frame styles its own controls: the configured font, sizes from the
    // designed size 10.
    objStyle::ApplyFont(this);
    objStyle::ScaleControls(this, 10);
}

TFrmFeiten::TFrmFeiten(QWidget* owner, Stamboom* boom) : StirwenForm(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("FrmFeiten"));
    setWindowTitle(QStringLiteral("Feiten"));
    // Qt::Window keeps this a separate window even when it has an owner.
    setWindowFlags(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_kader = new TCmpFeiten(this, boom);
    layout->addWidget(m_kader);
    m_kader->show();
    ZetClientSize(635, 299);
    StyleForm();
}
