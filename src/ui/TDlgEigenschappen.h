#pragma once
// The tree properties dialog: the material folder, the four folders behind the
// macros "$STIRWEN1" to "$STIRWEN4", the maximum kinship degree and whether the
// prefixes, surnames and codes of the tree are compared with regard to letter
// case. The folders and the degree are only shown and edited: the caller reads
// the edits after OK and stores what changed. The three case boxes act on the
// text stores at once; the caller notes the stores' rules before showing the
// dialog and gives them back after a cancel.

#include "ui/StirwenForm.h"

#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Stamboom;
template <class T> class TxtFile;

class TDlgEigenschappen : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 11515000;

    TDlgEigenschappen(QWidget* owner, Stamboom& boom);

    QGroupBox* GrpMappen = nullptr;
    QLabel* LblMateriaal = nullptr;
    QLineEdit* EdtMapMateriaal = nullptr;
    QPushButton* ButMapMateriaal = nullptr;
    QGroupBox* GrpVerwantschap = nullptr;
    QLabel* LblVerwantschap = nullptr;
    QLineEdit* edtVerwantschapGeneraties = nullptr;
    QGroupBox* GrpVerwijzingen = nullptr;
    std::array<QLabel*, 4> LblStirwen{};
    std::array<QLineEdit*, 4> EdtStirwen{};
    std::array<QPushButton*, 4> ButMapSTIRWEN{};
    QGroupBox* GrpHoofdletters = nullptr;
    QCheckBox* chkTussenvoegsel = nullptr;
    QCheckBox* chkAchternaam = nullptr;
    QCheckBox* chkCode = nullptr;
    QPushButton* butOK = nullptr;
    QPushButton* Button2 = nullptr;

    // Fills the caption, the edits and the boxes from the tree and its
    // settings; showing the dialog does it.
    void FormShow();
    // The material folder's chooser starts at the stored material folder, not
    // at the edit's text; an alias folder's chooser starts at its edit's text.
    // A chosen folder goes into the edit.
    void ButMapMateriaalClick();
    void ButMapStirwenClick(int index);
    // A case box clicked by the user: ticked makes the store case-sensitive;
    // cleared makes it case-insensitive unless two of its texts differ only in
    // case, which is told and keeps the store and the box case-sensitive.
    void chkTussenvoegselClick() { HoofdletterKlik(chkTussenvoegsel); }
    void chkAchternaamClick() { HoofdletterKlik(chkAchternaam); }
    void chkCodeClick() { HoofdletterKlik(chkCode); }

    // The folder chooser (SelectFolderDialog); replaceable for tests. Gives back
    // the chooser it replaces; an empty one restores the real chooser.
    using MapKiezer = std::function<bool(QWidget* owner, QString& map)>;
    static MapKiezer ZetMapKiezer(MapKiezer kiezer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void HoofdletterKlik(QCheckBox* box);
    TxtFile<char16_t>* StoreVan(const QCheckBox* box) const;
    bool KiesMap(QString& map);

    Stamboom& m_boom;
};
