/*
 * Draws two menu bar items itself and leaves the rest to the base style. drawControl finds the
 * action under the item's rectangle and chooses by its object name; Teken then fills the box and
 * writes the text, placed by two small corrections that depend on the main font size.
 */
#include "mainwindow/MenuBalkStijl.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"

#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>

namespace {

// The colour of the donation item while it is highlighted.
const QColor kDonatieGroen(0xC0, 0xDC, 0xC0);

void Teken(QPainter& painter, QRect vak, const QColor& vulling, const QColor& tekstKleur, QFont letter,
           bool vet, const QString& tekst)
{
    const int grootte = nsStirwenSettings::PreferencesMain.FontSize;
    // At font size 15 a box with top 0 and height 20 grows to height 21, and its text rectangle
    // starts at -3.
    vak.setBottom(vak.bottom() + MenuExtraHoogte(grootte));
    painter.save();
    painter.fillRect(vak, vulling);
    letter.setBold(vet);
    painter.setFont(letter);
    painter.setPen(tekstKleur);
    painter.drawText(
        QRect(vak.left() + 1, vak.top() + MenuTekstOffset(grootte), vak.width() - 1, vak.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, tekst);
    painter.restore();
}

} // namespace

// Larger fonts need the text moved up: size 11 gives 3, 12 gives 1, 13 gives -1, and 15 or more
// gives -3.
int MenuTekstOffset(int fontSize)
{
    if (fontSize < 12) return 3;
    if (fontSize == 12) return 1;
    if (fontSize == 13) return -1;
    if (fontSize == 14) return -2;
    return -3;
}

int MenuExtraHoogte(int fontSize)
{
    return fontSize == 15 ? 1 : 0;
}

MenuBalkStijl::MenuBalkStijl(QStyle* basis) : QProxyStyle(basis) {}

void MenuBalkStijl::drawControl(ControlElement element, const QStyleOption* optie, QPainter* painter,
                                const QWidget* widget) const
{
    const auto* balk = qobject_cast<const QMenuBar*>(widget);
    // The action is found through the centre of the rectangle. A name therefore exists only when
    // widget is a menu bar, which is why the branches below can use widget->font() without a null
    // test.
    const QAction* item = element == CE_MenuBarItem && balk ? balk->actionAt(optie->rect.center()) : nullptr;
    const QString naam = item ? item->objectName() : QString();
    if (naam == QStringLiteral("MenuDoneer")) {
        const bool markering = nsStirwen::DonationHighlighted;
        Teken(*painter, optie->rect, markering ? kDonatieGroen : optie->palette.color(QPalette::Button),
              Qt::black, widget->font(), markering, Vertaal(QStringLiteral("€ Doneer!")));
        return;
    }
    if (naam == QStringLiteral("MenuVersieaanduiding")) {
        const bool test = nsStirwen::IsTestBuild;
        // Returns without calling the base style, so that nothing at all is painted for this item.
        if (!test && !nsStirwen::IsReleaseCandidate) return;
        Teken(*painter, optie->rect, Qt::white, test ? QColor(Qt::black) : QColor(0xFF, 0, 0), widget->font(),
              true, Vertaal(test ? QStringLiteral("Testversie") : QStringLiteral("RC-versie")));
        return;
    }
    QProxyStyle::drawControl(element, optie, painter, widget);
}
