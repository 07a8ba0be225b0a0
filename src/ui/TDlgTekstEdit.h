#pragma once
// A small modal dialog in which the user edits a multi-line text. The opener sets
// the caption, the label and the text, shows it and reads the text back after OK.

#include "ui/StirwenForm.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TDlgTekstEdit : public StirwenForm
{
    Q_OBJECT

public:
    explicit TDlgTekstEdit(QWidget* owner = nullptr);

    QLabel* lblTekst = nullptr;
    QFrame* Bevel1 = nullptr;
    QPlainTextEdit* edtTekst = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void SetText(const QString& text);
    QString Text() const;

    // The layout for a font size, as the styling lays it out; public so that the
    // arithmetic can be checked for any size.
    void LayOut(int fontSize);

    void ApplyStyle() override;
    void ScaleClientSize() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
