#pragma once
// The question form of a report template: a dialog that a template defines and
// fills with "_DIALDEF"/"_DIALADD" and asks with "_DIALEXP". One group box holds
// one control per item: all radio buttons, all check boxes, all text edits or all
// number edits, by the dialog's kind. OK writes the answers back into the items,
// where the template reads them; any other ending answers false and changes no
// item. Every dialog is a fresh window owned by the run dialog.
//
// Captions, labels and texts are plain text: never markup, and "&" shows as
// written (no shortcut marks).

#include "ui/StirwenForm.h"

#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

class DSet;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;
struct SjabDialog;

class TSjabDialogForm : public StirwenForm
{
    Q_OBJECT

public:
    // Builds the form for the dialog (its items' controls included); owner: the
    // run dialog. A dialog of an unknown kind gets no item controls.
    TSjabDialogForm(QWidget* owner, DSet& dialog);
    ~TSjabDialogForm() override;

    // The main-thread part of a template question: shows the form modally and,
    // on OK, writes the answers into the items. False, without a window, for an
    // unknown kind; false, items unchanged, for any ending but OK.
    static bool Toon(QWidget* owner, DSet& dialog);

    // Writes the controls' answers into the dialog's items (OK).
    void BewaarAntwoorden(DSet& dialog) const;

    // Every item control gets the group box's width minus its own left minus 12.
    void FormResize();
    void ScaleClientSize() override;
    void ApplyStyle() override {}

    // The number a number edit starts with: the item's number when given, else
    // the first run of digits in its value, else 0 (also when the digits do not
    // fit in 32 bits).
    static std::int32_t StartNummer(const SjabDialog& item);
    // The number an edit's text stands for: 0 when it is not a 32-bit integer.
    static std::int32_t TekstNummer(const QString& text);
    // Whether a number edit takes the typed character: a sign only with the caret
    // at the start, nothing selected and no sign there yet; else digits and
    // backspace only. A refused character is dropped.
    static bool NummerToetsToegestaan(const QString& text, int caret, bool selection, QChar typed);

    // The item kinds of a dialog.
    static bool BekendeSoort(std::int32_t kind);

    QWidget* PnlBottom = nullptr;
    QPushButton* OkKnop = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QGroupBox* GroupBox = nullptr;
    // One control per item, in the items' order: QRadioButton, QCheckBox or
    // QLineEdit; the labels of the edits.
    QList<QWidget*> Items;
    QList<QLabel*> Labels;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Bouw(DSet& dialog);

    std::int32_t m_kind = 0;
    int m_groupMarge = 0; // client width minus the group box's right edge
};
