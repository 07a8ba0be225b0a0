#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// "&Ja" and "Ja" name one button; "&&" is a literal '&'.
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

QStringList ButtonNames(QWidget* dialog)
{
    QStringList names;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible())
            names << QStringLiteral("%1 \"%2\"").arg(button->objectName(), button->text());
    return names;
}

} // namespace

ModalAnswerer::ModalAnswerer(const QString& button, int timeoutMs)
    : ModalAnswerer(QStringList{button}, timeoutMs)
{
}

ModalAnswerer::ModalAnswerer(const QStringList& buttons, int timeoutMs)
    : m_buttons(buttons), m_timeoutMs(timeoutMs)
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer.start(15);
    m_sinceStep.start();
}

ModalAnswerer::~ModalAnswerer()
{
    if (!m_failed && !AllAnswered())
        ADD_FAILURE() << "no modal dialog came up to press \"" << m_buttons[m_next].toStdString() << "\"";
}

QAbstractButton* ModalAnswerer::FindButton(QWidget* dialog, const QString& name)
{
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons)
        if (button->isVisible() && button->objectName() == name) return button;
    // The name may be the caption as written ("&Ja", "Dit && dat") or as shown
    // ("Ja", "Dit & dat").
    const QString plain = WithoutMnemonic(name);
    for (QAbstractButton* button : buttons) {
        if (!button->isVisible()) continue;
        const QString shown = WithoutMnemonic(button->text());
        if (button->text() == name || shown == name || shown == plain) return button;
    }
    return nullptr;
}

void ModalAnswerer::Tick()
{
    if (m_failed || AllAnswered()) {
        m_timer.stop();
        return;
    }
    if (m_clickPending) return;

    const QString& wanted = m_buttons[m_next];
    QWidget* dialog = QApplication::activeModalWidget();
    const bool late = m_sinceStep.elapsed() > m_timeoutMs;
    if (!dialog || !dialog->isVisible()) {
        if (late) GiveUp(nullptr, QStringLiteral("no modal dialog came up to press \"%1\"").arg(wanted));
        return;
    }
    QAbstractButton* button = FindButton(dialog, wanted);
    if (!button) {
        if (late)
            GiveUp(dialog,
                   QStringLiteral("the dialog \"%1\" has no button \"%2\"; it has: %3")
                       .arg(dialog->windowTitle(), wanted, ButtonNames(dialog).join(QStringLiteral(", "))));
        return;
    }

    // A user cannot press a greyed button or anything in a greyed dialog (a
    // disabled owner greys its child windows): the test must not do it for him.
    if (!dialog->isEnabled() || !button->isEnabled()) {
        GiveUp(dialog, QStringLiteral("the %1 of the dialog \"%2\" is disabled: \"%3\" cannot be pressed")
                           .arg(dialog->isEnabled() ? QStringLiteral("button") : QStringLiteral("window"),
                                dialog->windowTitle(), wanted));
        return;
    }

    Answer answer{dialog->objectName(), dialog->windowTitle(), QString(), wanted};
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) answer.text = box->text();
    m_answers.append(answer);
    ++m_next;
    m_sinceStep.restart();

    // Clicked from a fresh call, not from inside this timer, so that a dialog the
    // click opens in turn can be answered by this timer in its nested loop.
    m_clickPending = true;
    QPointer<QAbstractButton> target(button);
    QTimer::singleShot(0, this, [this, target] {
        m_clickPending = false;
        if (target) target->click();
    });
}

void ModalAnswerer::GiveUp(QWidget* dialog, const QString& why)
{
    m_failed = true;
    m_timer.stop();
    ADD_FAILURE() << why.toStdString();
    // Ended, not rejected: a dialog whose Escape presses nothing (or that is
    // disabled) must not hang the test either.
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->done(QDialog::Rejected);
    else if (dialog)
        dialog->close();
}
