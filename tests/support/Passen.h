#pragma once
// Checks of whether a shown window's controls fit their texts and label their
// fields, for the window tests. Each answers the offending controls as
// "object name: text", so a failure names them.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QApplication>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <functional>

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

// Whether w is one of the window's own controls (named by the program), not a
// part Qt makes inside its widgets.
inline bool EigenControl(const QWidget* w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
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
            // A button that shows only its picture needs the picture whole.
            if (knop->text().isEmpty() && !knop->icon().isNull() && EigenControl(w)) {
                if (knop->width() < knop->iconSize().width() || knop->height() < knop->iconSize().height())
                    uit.append(Naam(w, QStringLiteral("(plaatje)")));
                continue;
            }
            if (knop->width() < knop->sizeHint().width()) uit.append(Naam(w, knop->text()));
        }
    }
    return uit;
}

// The scroll area whose contents w is, if it is one.
inline const QScrollArea* RolVan(const QWidget* w)
{
    const QWidget* kijkvenster = w->parentWidget();
    const auto* rol = kijkvenster ? qobject_cast<const QScrollArea*>(kijkvenster->parentWidget()) : nullptr;
    return rol && rol->widget() == w ? rol : nullptr;
}

// Visible controls of the window that reach outside their parent (so the parent
// cuts them off) or outside the window. The contents of a scroll area may reach
// beyond its view along the directions it scrolls, and what lies in them is
// reached by scrolling: they are held to the contents' bounds instead.
inline QStringList Buiten(const QWidget& venster)
{
    QStringList uit;
    for (const QWidget* w : venster.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != venster.window() || !EigenControl(w)) continue;
        const QWidget* ouder = w->parentWidget();
        if (const QScrollArea* rol = RolVan(w)) {
            const QSize zicht = rol->viewport()->size();
            const bool breed = rol->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && w->width() > zicht.width();
            const bool hoog = rol->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && w->height() > zicht.height();
            if (breed || hoog)
                uit.append(Naam(w, QStringLiteral("%1x%2 in %3x%4 zonder schuifbalk")
                                       .arg(w->width())
                                       .arg(w->height())
                                       .arg(zicht.width())
                                       .arg(zicht.height())));
            continue;
        }
        const QWidget* bereik = &venster;
        for (const QWidget* o = ouder; o && o != &venster; o = o->parentWidget())
            if (RolVan(o)) {
                bereik = o;
                break;
            }
        const QRect inBereik(w->mapTo(bereik, QPoint(0, 0)), w->size());
        if (!bereik->rect().contains(inBereik) || (ouder && !ouder->rect().contains(w->geometry())))
            uit.append(Naam(w, QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                   .arg(inBereik.x())
                                   .arg(inBereik.y())
                                   .arg(w->width())
                                   .arg(w->height())
                                   .arg(ouder ? ouder->width() : venster.width())
                                   .arg(ouder ? ouder->height() : venster.height())));
    }
    return uit;
}

// Visible edits, combo boxes, labels, check boxes and radio buttons lower than
// their font needs, so that the letters are cut ("Jan" reads "Ian"); a box
// without a text lower than its mark.
inline QStringList TeLaag(const QWidget& venster)
{
    QStringList uit;
    for (const QWidget* w : venster.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != venster.window() || !EigenControl(w)) continue;
        int nodig = 0;
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w))
            nodig = w->minimumSizeHint().height();
        else if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
            nodig = label->fontMetrics().height();
        else if (const auto* knop = qobject_cast<const QAbstractButton*>(w);
                 knop && (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)))
            // A box without a text has no letters to cut: its mark needs to be whole.
            nodig = knop->text().isEmpty() ? knop->sizeHint().height() : knop->fontMetrics().height();
        if (w->height() < nodig)
            uit.append(Naam(w, QStringLiteral("hoogte %1, nodig %2").arg(w->height()).arg(nodig)));
    }
    return uit;
}

// Pairs of visible labels with a text in one parent that overlap.
inline QStringList Overlappend(const QWidget& venster)
{
    QStringList uit;
    QList<const QLabel*> labels;
    for (const QLabel* l : venster.findChildren<QLabel*>())
        if (l->isVisible() && l->window() == venster.window() && EigenControl(l) && !l->text().isEmpty())
            labels.append(l);
    for (qsizetype i = 0; i < labels.size(); ++i)
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            if (labels[i]->parentWidget() == labels[j]->parentWidget() &&
                labels[i]->geometry().intersects(labels[j]->geometry()))
                uit.append(labels[i]->objectName() + QStringLiteral(" / ") + labels[j]->objectName());
    return uit;
}

// Everything the window check finds wrong in a shown window: cut texts, controls
// outside their parent, letters cut at the bottom, overlapping labels, and the
// window outside the screen's available area.
inline QStringList Gebreken(const QWidget& venster)
{
    QStringList uit = Afgesneden(venster) + Buiten(venster) + TeLaag(venster) + Overlappend(venster);
    if (const QScreen* scherm = venster.screen())
        if (!scherm->availableGeometry().contains(venster.frameGeometry()))
            uit.append(Naam(&venster, QStringLiteral("buiten het scherm")));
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

// The page controls of the window a user can switch: visible tab widgets and
// stacked widgets (the stack inside a tab widget is its tab widget's).
inline bool IsPaginas(const QWidget* w)
{
    if (qobject_cast<const QTabWidget*>(w)) return true;
    return qobject_cast<const QStackedWidget*>(w) && !qobject_cast<const QTabWidget*>(w->parentWidget());
}

// The page controls inside binnen that lie in no other page control inside it.
inline QList<QWidget*> BovenstePaginas(QWidget& binnen)
{
    QList<QWidget*> uit;
    for (QWidget* w : binnen.findChildren<QWidget*>()) {
        if (!IsPaginas(w) || !w->isVisible()) continue;
        bool genest = false;
        for (QWidget* o = w->parentWidget(); o && o != &binnen && !genest; o = o->parentWidget())
            genest = IsPaginas(o);
        if (!genest) uit.append(w);
    }
    return uit;
}

// Shows every page of every visible page control inside binnen in turn, the
// pages of the page controls on those pages included, and calls keur with the
// page's name after each; each control gets its page back afterwards. Tabs the
// window hides are no page a user can reach.
inline void ElkePagina(QWidget& binnen, const std::function<void(const QString& pagina)>& keur)
{
    for (QWidget* paginas : BovenstePaginas(binnen)) {
        auto* tabs = qobject_cast<QTabWidget*>(paginas);
        auto* stapel = qobject_cast<QStackedWidget*>(paginas);
        const int aantal = tabs ? tabs->count() : stapel->count();
        const int was = tabs ? tabs->currentIndex() : stapel->currentIndex();
        for (int i = 0; i < aantal; ++i) {
            if (tabs && !tabs->isTabVisible(i)) continue;
            if (tabs) tabs->setCurrentIndex(i);
            else stapel->setCurrentIndex(i);
            // The layouts settle over a few rounds of the event loop (a page's
            // least size goes up to its window, which then grows).
            for (int ronde = 0; ronde < 5; ++ronde)
                QApplication::processEvents();
            QWidget* pagina = tabs ? tabs->widget(i) : stapel->widget(i);
            keur(paginas->objectName() + QStringLiteral(" pagina ") + QString::number(i) +
                 (pagina && !pagina->objectName().isEmpty() ? QStringLiteral(" (") + pagina->objectName() +
                                                                   QLatin1Char(')')
                                                             : QString()));
            if (pagina) ElkePagina(*pagina, keur);
        }
        if (tabs) tabs->setCurrentIndex(was);
        else stapel->setCurrentIndex(was);
        QApplication::processEvents();
    }
}

} // namespace passen
