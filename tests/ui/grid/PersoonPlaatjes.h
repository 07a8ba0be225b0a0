#pragma once
// What the person pictures of a grid must be: the numbers a cell of the tree's
// person pictures carries (Stamboom::PersoonIconen) against the picture each
// stands for, and the pictures a cell draws, by number.

#include "ui/SymboolPlaatjes.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QImage>
#include <QRegularExpression>
#include <QStringList>

namespace persoonplaatjes {

// Whether two pictures show the same pixels (a missing picture is empty).
inline bool Zelfde(const QPixmap& a, const QPixmap& b)
{
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The numbers of the tree's person pictures and what they show: the person list's
// pictures of the same meaning, the symbols otherwise.
struct Verwacht
{
    int nummer;
    const char* betekenis;
    QPixmap plaatje;
};

inline std::vector<Verwacht> PersoonIconen()
{
    using namespace SymboolPlaatjes;
    const QList<QPixmap> lijst = Personenlijstplaatjes();
    return {{7, "notitie", Symboolplaatje(Symbool::Notitie)},
            {8, "materiaal", Symboolplaatje(Symbool::Bestand)},
            {9, "feiten", Symboolplaatje(Symbool::Feiten)},
            {10, "onderzoek", Symboolplaatje(Symbool::Privacy)},
            {15, "niet publiceren", lijst.value(7)},
            {17, "toestemming", lijst.value(8)}};
}

// The meanings whose picture the grid draws wrongly for their number.
inline QStringList VerkeerdePlaatjes(const TAdvStringGrid& grid)
{
    QStringList uit;
    for (const Verwacht& v : PersoonIconen())
        if (!Zelfde(grid.GridImages().value(v.nummer), v.plaatje) || v.plaatje.isNull())
            uit << QString::fromLatin1(v.betekenis);
    return uit;
}

// The picture numbers in a cell's text, in order.
inline QList<int> Nummers(const QString& cel)
{
    static const QRegularExpression idx(QStringLiteral("idx:(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    QList<int> uit;
    for (const auto& m : idx.globalMatch(cel)) uit << m.captured(1).toInt();
    return uit;
}

} // namespace persoonplaatjes
