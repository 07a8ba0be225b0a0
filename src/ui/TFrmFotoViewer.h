#pragma once
// The picture viewer ("Fotoviewer"): one picture file in a window of its own,
// centred and shrunk to fit, never enlarged. Each opening makes a new viewer;
// it enters the window list as kind 6, remembers its place in the program
// settings section "ImageViewer" when hidden and frees itself when closed.

#include "ui/StirwenForm.h"

#include <QString>

class FotoVlak;
class QToolButton;

class TFrmFotoViewer : public StirwenForm
{
    Q_OBJECT

public:
    TFrmFotoViewer(QWidget* owner, const QString& pad);

    // "Bewerken...": the file opens with its associated program, only when it
    // lies in the tree's material folder and is no program or link.
    void ButEditClick();
    FotoVlak* Foto() const { return m_foto; }
    QString Pad() const { return m_pad; }
    // Nothing: the window keeps the size it is given.
    void ScaleClientSize() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();

    QString m_pad;
    FotoVlak* m_foto = nullptr;
    QToolButton* m_edit = nullptr;
    bool m_getoond = false;
};
