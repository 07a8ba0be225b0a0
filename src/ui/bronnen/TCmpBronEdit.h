#pragma once
// The source edit frame: the typed fields of one source (archive, deed number
// and a third field the owner does not read). The frame knows nothing of
// sources: it remembers the value of a field when the field is entered and,
// when the field is left with another value, calls the owner's change notifier.
//
// Fields are watched by their designer kind: edits and memos by their trimmed
// text, labels by their text, combo boxes by their selected position, check and
// radio boxes by their tick, menu items by their tag. A control of any other
// kind is never changed; entering one sets the unwatched flag.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

class TCmpBronEdit : public QWidget
{
    Q_OBJECT

public:
    // The owner's change notifier, given the field that was left changed.
    using Melder = std::function<void(QObject* veld)>;

    TCmpBronEdit(QWidget* owner, Melder melder);

    QLabel* Label2 = nullptr;
    QLineEdit* EdtArchief = nullptr;
    QLineEdit* EdtAkte = nullptr; // digits only
    QLineEdit* EdtVraagteken = nullptr;

    // Remembers the value of the field at entry.
    void VeldEnter(QObject* veld);
    // Calls the notifier when the field was changed since its entry.
    void VeldExit(QObject* veld);
    // True when the field's value differs from the value at entry.
    bool VeldGewijzigd(QObject* veld) const;
    // The field entered last is of a kind the frame does not watch.
    bool Onbewaakt() const { return m_onbewaakt; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Melder m_melder;
    QString m_tekst;
    int m_getal = 0;
    mutable bool m_onbewaakt = false;
    int m_formaat = 10;
};
