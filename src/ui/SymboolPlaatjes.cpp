#include "ui/SymboolPlaatjes.h"

#include <QColor>
#include <QPainter>

namespace SymboolPlaatjes {

namespace {

// A round spot in one colour; a transparent colour gives the empty picture.
QPixmap Stip(const QColor& kleur)
{
    QPixmap pixmap(Maat, Maat);
    pixmap.fill(Qt::transparent);
    if (kleur.alpha() != 0) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kleur);
        painter.setPen(kleur.darker());
        painter.drawEllipse(QRectF(1.5, 1.5, 10, 10));
    }
    return pixmap;
}

QPixmap Leeg()
{
    return Stip(Qt::transparent);
}
QPixmap Man()
{
    return Stip(QColor(0x30, 0x60, 0xE0));
}
QPixmap Vrouw()
{
    return Stip(QColor(0xE0, 0x40, 0x90));
}
// A person whose sex is not known: a grey spot.
QPixmap Onbekend()
{
    return Stip(QColor(0x90, 0x90, 0x90));
}
QPixmap Uitgesloten()
{
    return Stip(QColor(0xC0, 0x20, 0x20));
}
QPixmap Toestemming()
{
    return Stip(QColor(0x20, 0xA0, 0x40));
}

} // namespace

QPixmap Symboolplaatje(Symbool symbool)
{
    switch (symbool) {
    case Symbool::Notitie:
        return Stip(QColor(0xF0, 0xD0, 0x40));
    case Symbool::Bestand:
        return Stip(QColor(0x40, 0x80, 0xC0));
    case Symbool::Feiten:
        return Stip(QColor(0x80, 0x50, 0xA0));
    case Symbool::Privacy:
        return Stip(QColor(0xE0, 0x90, 0x00));
    }
    return Leeg();
}

QPixmap Zekerheidsplaatje(int niveau)
{
    // Four bars rising to the right; as many stand filled as the level is sure:
    // all four for certain, one for unreliable.
    static const QColor kKleuren[4] = {QColor(0x20, 0x90, 0x30), QColor(0x80, 0xB0, 0x20),
                                       QColor(0xE0, 0x90, 0x00), QColor(0xC0, 0x20, 0x20)};
    if (niveau < 0 || niveau > 3) return Leeg();
    QPixmap pixmap(Maat, Maat);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int gevuld = 4 - niveau;
    for (int staaf = 0; staaf < 4; ++staaf) {
        const int hoogte = 4 + staaf * 3;
        const QRect rechthoek(staaf * 3 + 1, Maat - 1 - hoogte, 2, hoogte);
        if (staaf < gevuld)
            painter.fillRect(rechthoek, kKleuren[niveau]);
        else
            painter.fillRect(rechthoek, QColor(0xC8, 0xC8, 0xC8));
    }
    return pixmap;
}

QList<QPixmap> Personenlijstplaatjes()
{
    return {Symboolplaatje(Symbool::Privacy),
            Symboolplaatje(Symbool::Notitie),
            Symboolplaatje(Symbool::Bestand),
            Symboolplaatje(Symbool::Feiten),
            Leeg(),
            Man(),
            Vrouw(),
            Uitgesloten(),
            Toestemming()};
}

namespace {

QList<QPixmap> MaakRoosterplaatjes()
{
    QList<QPixmap> uit(18);
    for (int niveau = 0; niveau < 4; ++niveau)
        uit[niveau] = Zekerheidsplaatje(niveau);
    // By the stored sex byte plus 4: 0 woman, 1 man, 2 unknown.
    uit[4] = Vrouw();
    uit[5] = Man();
    uit[6] = Onbekend();
    uit[7] = Symboolplaatje(Symbool::Notitie);
    uit[8] = Symboolplaatje(Symbool::Bestand);
    uit[9] = Symboolplaatje(Symbool::Feiten);
    uit[10] = Symboolplaatje(Symbool::Privacy);
    uit[15] = Uitgesloten();
    uit[17] = Toestemming();
    return uit;
}

} // namespace

QList<QPixmap> Roosterplaatjes()
{
    // Painted once: every grid of the person pages asks for them while the
    // main window is made, and the pictures are shared between the copies.
    // Never freed: a static list would free its pictures after the
    // application has gone.
    static const QList<QPixmap>* const plaatjes = new QList<QPixmap>(MaakRoosterplaatjes());
    return *plaatjes;
}

} // namespace SymboolPlaatjes
