#pragma once
// The small window that shows the packing of a tree into its container, or the
// unpacking of a container into the working folder, with one bar. It is shown
// without being modal and cannot be closed by the user: the run ends it.

#include "ui/StirwenForm.h"

#include <QElapsedTimer>

#include <cstdint>

class QLabel;
class QProgressBar;
struct StamboomEigenschappen;

// Which way the window moves the tree.
enum class ContainerDirection
{
    Pack,   // the working folder into the container
    Unpack, // the container into the working folder
};

class TDlgSave : public StirwenForm
{
    Q_OBJECT

public:
    // bron: the working folder when packing, the container when unpacking; doel
    // the other one. baseName stands for "file" in the stored names.
    TDlgSave(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& bron,
             const QString& baseName, const QString& doel, ContainerDirection direction);

    QLabel* lblBestand = nullptr;
    QProgressBar* pbBestand = nullptr;

    // Packs or unpacks; true on success. A failed pack, and a damaged container
    // refused by the unpack, are shown to the user (see StamboomContainer).
    [[nodiscard]] bool Uitvoeren();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Stap();

    StamboomEigenschappen& m_record;
    std::uint32_t m_aantalPersonen;
    QString m_bron;
    QString m_baseName;
    QString m_doel;
    ContainerDirection m_direction;
    // Since the window was last repainted by a step.
    QElapsedTimer m_herteken;
};

// Shows the window, packs the working folder into the container and takes the
// window away again; true on success. Failures have been shown to the user.
[[nodiscard]] bool PackTreeFile(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& werkmap,
                  const QString& baseName, const QString& containerPath);
// The same for unpacking into the working folder to open the tree
// (StamboomContainer::UnPackVoorOpenen); a damaged container is refused before
// anything is written, with its reason shown.
[[nodiscard]] bool UnpackTreeFile(StamboomEigenschappen& record, const QString& containerPath, const QString& baseName,
                    const QString& werkmap);
