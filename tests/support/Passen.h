#pragma once
// Checks of whether a shown window's controls fit their texts and label their
// fields, for the window tests. Each answers the offending controls as
// "object name: text", so a failure names them.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace passen {

// The smallest screen the windows are made for.
inline constexpr QSize kScherm(1366, 768);

// The size a window needs: its layout's minimum, or, with its controls placed by
// hand, its own size.
inline QSize Nodig(const QWidget& venster)
{
    return venster.layout() ? venster.minimumSizeHint() : venster.size();
}

inline bool PastOp(const QWidget& venster)
{
    const QSize nodig = Nodig(venster);
    return nodig.width() <= kScherm.width() && nodig.height() <= kScherm.height();
}

inline QString Naam(const QWidget* w, const QString& tekst)
{
    return w->objectName() + QStringLiteral(": ") + tekst;
}

// Visible labels, check boxes, radio buttons and buttons narrower than their
// text needs; word-wrapped labels lower than their text needs at their width.
// A push button needs its text inside its frame (the style's minimum width of
// a button is no part of its text).
inline QStringList Afgesneden(const QWidget& venster)
{
    QStringList uit;
    for (const QWidget* w : venster.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != venster.window()) continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            const bool kort = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                                : label->width() < label->sizeHint().width();
            if (kort) uit.append(Naam(w, label->text()));
        } else if (const auto* knop = qobject_cast<const QPushButton*>(w)) {
            QString tekst = knop->text();
            tekst.remove(QLatin1Char('&'));
            // The style draws the text inside the frame (and the default button's indicator).
            int rand = knop->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, knop);
            if (knop->autoDefault())
                rand += knop->style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, knop);
            int nodig = knop->fontMetrics().horizontalAdvance(tekst) + 2 * rand;
            if (!knop->icon().isNull()) nodig += knop->iconSize().width();
            if (knop->width() < nodig) uit.append(Naam(w, knop->text()));
        } else if (const auto* knop = qobject_cast<const QAbstractButton*>(w)) {
            // A tool button that only shows an arrow (a tab bar's scroll buttons) has no text to cut.
            const auto* pijl = qobject_cast<const QToolButton*>(w);
            if (pijl && pijl->arrowType() != Qt::NoArrow && knop->text().isEmpty()) continue;
            if (knop->width() < knop->sizeHint().width()) uit.append(Naam(w, knop->text()));
        }
    }
    return uit;
}

// Visible tool buttons without a text and without an icon.
inline QStringList KaleKnoppen(const QWidget& venster)
{
    QStringList uit;
    for (const QToolButton* k : venster.findChildren<QToolButton*>())
        if (k->isVisible() && k->text().isEmpty() && k->icon().isNull() && k->arrowType() == Qt::NoArrow)
            uit.append(Naam(k, QString()));
    return uit;
}

// Visible labels, check boxes and radio buttons whose text is a field code,
// visible check boxes and radio buttons without text, and form rows whose label
// is empty beside a visible field.
inline QStringList Codes(const QWidget& venster)
{
    static const QRegularExpression kCode(QStringLiteral("^_?[A-Z0-9]{5,}$"));
    QStringList uit;
    for (const QWidget* w : venster.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString tekst;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            tekst = label->text();
        else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            tekst = static_cast<const QAbstractButton*>(w)->text();
            if (tekst.isEmpty()) uit.append(Naam(w, QStringLiteral("(geen tekst)")));
        }
        if (kCode.match(tekst).hasMatch()) uit.append(Naam(w, tekst));
    }
    for (const QFormLayout* vorm : venster.findChildren<QFormLayout*>()) {
        for (int rij = 0; rij < vorm->rowCount(); ++rij) {
            if (vorm->itemAt(rij, QFormLayout::SpanningRole)) continue;
            const QLayoutItem* veld = vorm->itemAt(rij, QFormLayout::FieldRole);
            if (!veld || !veld->widget() || !veld->widget()->isVisible()) continue;
            const QLayoutItem* kop = vorm->itemAt(rij, QFormLayout::LabelRole);
            const auto* label = kop ? qobject_cast<const QLabel*>(kop->widget()) : nullptr;
            if (!label || (label->text().isEmpty() && label->pixmap().isNull()))
                uit.append(Naam(veld->widget(), QStringLiteral("(leeg label)")));
        }
    }
    return uit;
}

} // namespace passen
