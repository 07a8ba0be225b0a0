#include "ui/TDlgSave.h"

#include "base/PathTools.h"
#include "base/Translate.h"
#include "ui/TdlgQuestion.h"
#include "tree/StamboomContainer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <memory>

TDlgSave::TDlgSave(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& bron,
                   const QString& baseName, const QString& doel, ContainerDirection direction)
    : StirwenForm(nullptr), m_record(record), m_aantalPersonen(aantalPersonen), m_bron(bron),
      m_baseName(baseName), m_doel(doel), m_direction(direction)
{
    setObjectName(QStringLiteral("DlgSave"));
    BorderStyle = bsToolWindow;
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Opslaan"));
    ZetClientSize(300, 62);

    lblBestand = new QLabel(QStringLiteral("Bestand"), this);
    lblBestand->setObjectName(QStringLiteral("lblBestand"));
    lblBestand->setGeometry(8, 8, 284, 16);

    pbBestand = new QProgressBar(this);
    pbBestand->setObjectName(QStringLiteral("pbBestand"));
    pbBestand->setTextVisible(false);
    pbBestand->setGeometry(8, 30, 284, 18);

    StyleForm();
}

void TDlgSave::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // One step for the record and one per member: with 51 members the bar is
    // full before the end, as users know it.
    pbBestand->setRange(0, StamboomContainer::VoortgangMaximum);
    pbBestand->setValue(0);
}

void TDlgSave::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TDlgSave::reject() {}

void TDlgSave::Stap()
{
    // A value beyond the maximum leaves the bar full.
    pbBestand->setValue(pbBestand->value() + 1);
    // Repainted at most every 20 ms: a repaint after each of the 41 steps was
    // about a tenth of the unpack of a small tree.
    if (m_herteken.isValid() && m_herteken.elapsed() < 20) return;
    m_herteken.start();
    QCoreApplication::processEvents();
}

bool TDlgSave::Uitvoeren()
{
    ContainerVoortgang voortgang;
    voortgang.Stap = [this] { Stap(); };
    // The unpack of an opening logs its reason, which names member files; the
    // opening shows the one message the user needs.
    if (m_direction == ContainerDirection::Pack) {
        voortgang.ToonFout = [](const QString& message) { ShowError(message); };
        setWindowTitle(m_baseName + QStringLiteral(".stwf ") + Vertaal(QStringLiteral("inpakken")));
        return StamboomContainer::Pack(m_record, m_aantalPersonen, m_bron, m_baseName, m_doel, voortgang);
    }
    setWindowTitle(m_baseName + FileExtension(m_bron) + u' ' + Vertaal(QStringLiteral("uitpakken")));
    // The unpack of an opening: its members reach the disk behind the opening.
    return StamboomContainer::UnPackVoorOpenen(m_record, m_bron, m_baseName, m_doel, voortgang);
}

namespace {

bool RunDialog(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& bron,
               const QString& baseName, const QString& doel, ContainerDirection direction)
{
    auto dialog = std::make_unique<TDlgSave>(record, aantalPersonen, bron, baseName, doel, direction);
    dialog->show();
    QCoreApplication::processEvents();
    return dialog->Uitvoeren();
}

} // namespace

bool PackTreeFile(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& werkmap,
                  const QString& baseName, const QString& containerPath)
{
    return RunDialog(record, aantalPersonen, werkmap, baseName, containerPath, ContainerDirection::Pack);
}

bool UnpackTreeFile(StamboomEigenschappen& record, const QString& containerPath, const QString& baseName,
                    const QString& werkmap)
{
    return RunDialog(record, 0, containerPath, baseName, werkmap, ContainerDirection::Unpack);
}
