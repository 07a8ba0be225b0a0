#pragma once
// The location dialog "Nieuw Stirwen-bestand": where a tree is about to be
// written into a new container (a new tree, save-as, a split-off group, a
// restored backup) and, optionally, a material folder for its media. The dialog
// only checks and returns the choice; the caller does the work. The checks of OK
// create missing folders, also when the dialog is cancelled afterwards.

#include "ui/StirwenForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Stamboom;

class TDlgRestore : public StirwenForm
{
    Q_OBJECT

public:
    // boom: the open tree, whose own file cannot be chosen; none when no tree is open.
    TDlgRestore(QWidget* owner, Stamboom* boom);

    QLabel* LblHeader = nullptr;
    QCheckBox* chkStamboom = nullptr;
    QLabel* LblStamboom = nullptr;
    QLineEdit* edtStamboom = nullptr;
    QPushButton* butStamboom = nullptr;
    QCheckBox* chkMateriaal = nullptr;
    QLabel* LblMateriaal = nullptr;
    QLineEdit* edtMateriaal = nullptr;
    QPushButton* butMateriaal = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Annuleer

    // The proposals, before the dialog is shown.
    void ZetStamboom(const QString& pad);
    void ZetMateriaalmap(const QString& map);
    // The tree file is optional (a backup restore: the tree box is offered).
    void ZetMetMateriaal(bool metMateriaal);
    // Tree-file-only mode (save-as): the material controls are hidden.
    void ZetAlleenStamboom(bool alleenStamboom);
    void ToonMateriaal();

    // After OK: the chosen tree file (absolute, ".stwf"); whether the tree file
    // was chosen (box ticked and a name given); whether a material folder was
    // chosen, and that folder with a trailing separator.
    QString Stamboom() const { return m_stamboom; }
    bool StamboomGekozen() const { return m_stamboomGekozen; }
    bool MateriaalGekozen() const { return m_materiaalGekozen; }
    QString Materiaalmap() const { return m_materiaalmap; }

    // The handlers of the controls.
    void edtStamboomChange();
    void chkStamboomClick();
    void chkMateriaalClick();
    void LblStamboomClick();
    void LblMateriaalClick();
    void butStamboomClick();
    void butMateriaalClick();
    void Button1Click();

    // The choosers of the two buttons (a test answers them): the tree file's save
    // dialog, given the folder it opens in, answers the chosen path or empty; the
    // folder chooser changes the folder and answers true on a choice. Each gives
    // back the one it replaces; empty restores the system's.
    using BestandKiezer = std::function<QString(QWidget* eigenaar, const QString& map)>;
    using MapKiezer = std::function<bool(QWidget* eigenaar, QString& map)>;
    static BestandKiezer ZetBestandKiezer(BestandKiezer kiezer);
    static MapKiezer ZetMapKiezer(MapKiezer kiezer);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();

    ::Stamboom* m_boom;
    QString m_stamboom;
    QString m_materiaalmap;
    bool m_metMateriaal = false;
    bool m_alleenStamboom = false;
    bool m_stamboomGekozen = false;
    bool m_materiaalGekozen = false;
};
