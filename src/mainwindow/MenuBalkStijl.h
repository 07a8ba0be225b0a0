#pragma once
// The two items of the main menu bar that the program draws itself: the
// donation item ("€ Doneer!", light green and bold while it is highlighted)
// and the edition item ("Testversie" in black, "RC-versie" in red, bold on
// white; nothing in a release). Every other item is drawn by the style below.

#include <QProxyStyle>

// Pixels added to the item's top when its text is drawn, by main font size.
int MenuTekstOffset(int fontSize);
// Pixels added to the bottom of the item's rectangle before it is drawn.
int MenuExtraHoogte(int fontSize);

class MenuBalkStijl : public QProxyStyle
{
    Q_OBJECT

public:
    explicit MenuBalkStijl(QStyle* basis = nullptr);

    void drawControl(ControlElement element, const QStyleOption* optie, QPainter* painter,
                     const QWidget* widget) const override;
};
