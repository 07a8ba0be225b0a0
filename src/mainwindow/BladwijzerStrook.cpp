/*
 * Keeps the bookmark values in each tab's own data and turns mouse events into calls to handlers
 * set from outside. A press arms a drag, enough movement starts it and the release ends it, so the
 * three mouse methods share one small state. A handler that is not set is skipped, and without one
 * for drawing Qt paints the tabs.
 */
#include "mainwindow/BladwijzerStrook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantMap>

namespace {

const QString kTag = QStringLiteral("Tag");
const QString kKleur = QStringLiteral("Kleur");
const QString kBeeld = QStringLiteral("Beeld");

} // namespace

BladwijzerStrook::BladwijzerStrook(QWidget* ouder) : QTabBar(ouder)
{
    setMouseTracking(true);
    setDrawBase(false);
    setExpanding(false);
    // The strip moves tabs itself, through the drop; Qt's own moving is off.
    setMovable(false);
}

std::uint32_t BladwijzerStrook::Tag(int index) const
{
    return tabData(index).toMap().value(kTag).toUInt();
}

std::int32_t BladwijzerStrook::Kleur(int index) const
{
    return tabData(index).toMap().value(kKleur).toInt();
}

int BladwijzerStrook::Beeld(int index) const
{
    // A tab without stored data gives -1 here, since a plain toInt would give 0.
    return tabData(index).toMap().value(kBeeld, -1).toInt();
}

void BladwijzerStrook::ZetTab(int index, std::uint32_t tag, std::int32_t kleur, int beeld)
{
    setTabData(index, QVariantMap{{kTag, tag}, {kKleur, kleur}, {kBeeld, beeld}});
    update();
}

void BladwijzerStrook::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint plek = event->position().toPoint();
    if (OpBeweging) OpBeweging(plek);
    // With a drag distance of 10, a move of 6 across and 4 down already starts the drag.
    if (m_klaarOmTeSlepen && !m_slepen &&
        (plek - m_drukPlek).manhattanLength() >= QApplication::startDragDistance()) {
        m_slepen = true;
        setCursor(Qt::DragMoveCursor);
    }
}

void BladwijzerStrook::mousePressEvent(QMouseEvent* event)
{
    // The press is the window's affair: it picks the tab the pointer was last
    // over, so Qt's own selection on press stays out.
    const Qt::MouseButton knop = event->button();
    if (OpDruk) OpDruk(knop);
    if (knop != Qt::RightButton) {
        m_klaarOmTeSlepen = true;
        m_slepen = false;
        m_drukPlek = event->position().toPoint();
    }
    event->accept();
}

void BladwijzerStrook::mouseReleaseEvent(QMouseEvent* event)
{
    // The state is copied and cleared before the drop handler runs, so Slepen() is already false
    // inside it.
    const bool slepen = m_slepen;
    m_klaarOmTeSlepen = false;
    m_slepen = false;
    if (!slepen) return;
    unsetCursor();
    const QPoint plek = event->position().toPoint();
    // childAt expects window coordinates, while the handler still gets the place in the strip's
    // own.
    QWidget* doel = rect().contains(plek) ? this : window()->childAt(mapTo(window(), plek));
    if (OpLaten) OpLaten(doel, plek);
}

void BladwijzerStrook::paintEvent(QPaintEvent* event)
{
    if (!OpTekenTab) {
        QTabBar::paintEvent(event);
        return;
    }
    QPainter schilder(this);
    for (int i = 0; i < count(); ++i)
        OpTekenTab(schilder, i, tabRect(i), i == currentIndex());
}
