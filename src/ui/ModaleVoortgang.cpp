/*
 * Shows a progress dialog whose work loop runs in the caller, which must call Stap regularly and
 * end its work when that returns false. Stopping only sets a flag; the clicks that set it are
 * handled in the event rounds Stap makes.
 */
#include "ui/ModaleVoortgang.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qint64 kTekenAfstandMs = 50;

} // namespace

ModaleVoortgang::ModaleVoortgang(QWidget* owner, const QString& titel, const QString& label)
    : StirwenForm(owner)
{
    setObjectName(QStringLiteral("ModaleVoortgang"));
    BorderStyle = bsDialog;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    auto* laag = new QVBoxLayout(this);
    Label = new QLabel(label, this);
    Label->setObjectName(QStringLiteral("Label"));
    laag->addWidget(Label);
    Balk = new QProgressBar(this);
    Balk->setObjectName(QStringLiteral("pbTotaal"));
    Balk->setTextVisible(false);
    laag->addWidget(Balk);
    ButAnnuleer = new QPushButton(QStringLiteral("Annuleren"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    laag->addWidget(ButAnnuleer, 0, Qt::AlignRight);
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { m_gestopt = true; });
    ZetClientSize(260, 100);
    setWindowTitle(titel);
    StyleForm();
    show();
    // Lets the window paint before the caller's work occupies the thread.
    QApplication::processEvents();
    m_klok.start();
}

ModaleVoortgang::~ModaleVoortgang()
{
    // Hidden here because the base destructors would no longer reach StirwenForm::hideEvent.
    hide();
}

bool ModaleVoortgang::Stap(int positie, int aantal)
{
    if (m_klok.elapsed() >= kTekenAfstandMs || positie >= aantal) {
        // At least 1, since a range of 0 to 0 turns the bar into a busy indicator.
        Balk->setMaximum(std::max(aantal, 1));
        Balk->setValue(std::min(positie, aantal));
        ++m_getekend;
        QApplication::processEvents();
        m_klok.restart();
    }
    return !m_gestopt;
}

void ModaleVoortgang::reject()
{
    m_gestopt = true;
}

void ModaleVoortgang::closeEvent(QCloseEvent* event)
{
    m_gestopt = true;
    // The window stays until its owner destroys it.
    event->ignore();
}
