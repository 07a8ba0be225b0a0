/*
 * Draws one centred picture, or else an icon, and passes left clicks on to callbacks. Loading
 * clears the old content first, then keeps the decoded image beside its natural size; painting
 * fits that natural size into the widget, so a reduced decode still lands in the right place. The
 * kept path lets a resize fetch a sharper decode.
 */
#include "ui/FotoVlak.h"

#include "media/AfbeeldingLezer.h"

#include <QMouseEvent>
#include <QPainter>

FotoVlak::FotoVlak(QWidget* ouder) : QWidget(ouder)
{
    setObjectName(QStringLiteral("Foto"));
    setMinimumSize(50, 50);
}

QSize FotoVlak::PasIn(QSize beeld, QSize vak)
{
    if (beeld.isEmpty() || vak.isEmpty()) return {};
    if (beeld.width() <= vak.width() && beeld.height() <= vak.height()) return beeld;
    // 64-bit products avoid overflow. A 400x300 picture in a 100x100 area compares 40000 with
    // 30000, so the width limits and the result is 100x75. The minimum of 1 keeps a very thin
    // picture visible.
    const qint64 bw = beeld.width(), bh = beeld.height(), vw = vak.width(), vh = vak.height();
    // The side that limits decides; the other is truncated.
    if (bw * vh >= bh * vw) return QSize(int(vw), std::max<int>(1, int(bh * vw / bw)));
    return QSize(std::max<int>(1, int(bw * vh / bh)), int(vh));
}

bool FotoVlak::ToonBestand(const QString& pad, QString& reden)
{
    Wis();
    QSize maat;
    if (!Media::LeesMaat(pad, maat, reden)) return false;
    const QImage beeld = Media::LeesAfbeelding(pad, size().expandedTo(QSize(50, 50)), reden);
    if (beeld.isNull()) return false;
    // Stored only after a successful decode, since resizeEvent takes a path as permission to read
    // the file again.
    m_pad = pad;
    ToonBeeld(beeld, maat);
    return true;
}

void FotoVlak::ToonBeeld(const QImage& beeld, QSize natuurlijk)
{
    m_icoon = QIcon();
    m_beeld = beeld;
    m_natuurlijk = natuurlijk.isEmpty() ? beeld.size() : natuurlijk;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void FotoVlak::ToonIcoon(const QIcon& icoon)
{
    Wis();
    m_icoon = icoon;
    update();
}

void FotoVlak::Wis()
{
    m_beeld = QImage();
    m_natuurlijk = QSize();
    m_icoon = QIcon();
    m_pad.clear();
    update();
}

QRect FotoVlak::BeeldRect() const
{
    const QSize maat = PasIn(m_natuurlijk, size());
    if (maat.isEmpty()) return {};
    return QRect(QPoint((width() - maat.width()) / 2, (height() - maat.height()) / 2), maat);
}

void FotoVlak::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_beeld.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(BeeldRect(), m_beeld);
    } else if (!m_icoon.isNull()) {
        const QPixmap pm = m_icoon.pixmap(32, 32);
        p.drawPixmap((width() - pm.width()) / 2, (height() - pm.height()) / 2, pm);
    }
}

void FotoVlak::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Grown past the decoded picture while the file has more: decode again.
    if (m_pad.isEmpty() || m_beeld.isNull()) return;
    const QSize nodig = PasIn(m_natuurlijk, size());
    // The 10% margin avoids decoding at every small resize: an image decoded 100 wide is replaced
    // from 111 on.
    if (nodig.width() > m_beeld.width() * 11 / 10 || nodig.height() > m_beeld.height() * 11 / 10) {
        QString reden;
        const QImage beter = Media::LeesAfbeelding(m_pad, size(), reden);
        // A failed decode keeps the coarser picture.
        if (!beter.isNull()) m_beeld = beter;
    }
}

void FotoVlak::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Klik)
        Klik(event->modifiers());
    QWidget::mouseReleaseEvent(event);
}

void FotoVlak::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && Dubbelklik) Dubbelklik(event->modifiers());
    QWidget::mouseDoubleClickEvent(event);
}
