#pragma once
// Answers the modal dialogs that the code under test shows. Create it before the
// call that runs exec(); it watches for the active modal widget and clicks the
// named button, one dialog per answer, in order. A button is named by its
// objectName or by its visible text, with or without its '&' mnemonic marker.
//
// While a dialog has not come up yet it keeps looking; when one does not come up in
// time, or has no such button, the test fails with a message saying so, and a dialog
// that is up is rejected, so a test never hangs on a dialog. A dialog or button that
// is disabled fails the test the same way: a user could not press it.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAbstractButton;
class QWidget;

class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(const QString& button, int timeoutMs = 5000);
    explicit ModalAnswerer(const QStringList& buttons, int timeoutMs = 5000);
    ~ModalAnswerer() override;

    struct Answer
    {
        QString dialogObjectName;
        QString title; // window title of the dialog
        QString text;  // the message of a QMessageBox, else empty
        QString button;
    };
    QList<Answer> Answers() const { return m_answers; }
    bool AllAnswered() const { return m_next >= m_buttons.size(); }

    // The button of the dialog that the name selects, or none.
    static QAbstractButton* FindButton(QWidget* dialog, const QString& name);

private:
    void Tick();
    void GiveUp(QWidget* dialog, const QString& why);

    QStringList m_buttons;
    qsizetype m_next = 0;
    int m_timeoutMs;
    QTimer m_timer;
    QElapsedTimer m_sinceStep;
    bool m_clickPending = false;
    bool m_failed = false;
    QList<Answer> m_answers;
};
