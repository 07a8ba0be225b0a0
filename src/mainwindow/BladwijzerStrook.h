#pragma once
// The strip of bookmark tabs along the bottom of the main window. It draws its
// tabs itself and hands pointer movement, presses and the drag of a tab to the
// main window, which owns the bookmarks. A drag starts on a left or middle press
// once the pointer has moved the system's drag distance, and ends with a drop
// where the button is released.

#include <QPoint>
#include <QTabBar>

#include <cstdint>
#include <functional>

class QPainter;

class BladwijzerStrook : public QTabBar
{
    Q_OBJECT

public:
    explicit BladwijzerStrook(QWidget* ouder);

    // The person number a tab carries as its tag, its colour (a program colour
    // number) and its image (-1 for none).
    std::uint32_t Tag(int index) const;
    std::int32_t Kleur(int index) const;
    int Beeld(int index) const;
    void ZetTab(int index, std::uint32_t tag, std::int32_t kleur, int beeld);

    std::function<void(QPoint plek)> OpBeweging;
    std::function<void(Qt::MouseButton knop)> OpDruk;
    // Where a dragged tab is released: the widget under the pointer (none
    // outside this window) and the place in the strip's coordinates.
    std::function<void(QWidget* doel, QPoint plek)> OpLaten;
    std::function<void(QPainter& schilder, int index, const QRect& vak, bool actief)> OpTekenTab;

    bool Slepen() const { return m_slepen; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_klaarOmTeSlepen = false;
    bool m_slepen = false;
    QPoint m_drukPlek;
};
