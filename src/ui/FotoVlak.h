#pragma once
// A picture area: shows a picture centred, shrunk to fit with its proportions
// kept and never enlarged, or the icon of a file that is no picture. Used by the
// material panel of the person page and by the picture viewer.

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class FotoVlak : public QWidget
{
    Q_OBJECT

public:
    explicit FotoVlak(QWidget* ouder = nullptr);

    // The size a picture is shown at in an area: shrunk to fit (each side
    // truncated), never enlarged; an empty size for an empty picture or area.
    static QSize PasIn(QSize beeld, QSize vak);

    // Shows the picture of the file, decoded at the area's size (bounded, see
    // media/AfbeeldingLezer.h). False with the reason when it cannot be read;
    // the area is then empty.
    bool ToonBestand(const QString& pad, QString& reden);
    void ToonBeeld(const QImage& beeld, QSize natuurlijk);
    void ToonIcoon(const QIcon& icoon);
    void Wis();

    // The natural size of the picture shown (empty when none) and the place it
    // takes in the area now.
    QSize NatuurlijkeMaat() const { return m_natuurlijk; }
    QRect BeeldRect() const;
    bool HeeftBeeld() const { return !m_beeld.isNull(); }
    bool HeeftIcoon() const { return !m_icoon.isNull(); }

    // Mouse events: a click and a double click with the keys held.
    std::function<void(Qt::KeyboardModifiers)> Klik;
    std::function<void(Qt::KeyboardModifiers)> Dubbelklik;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_beeld;
    QSize m_natuurlijk;
    QIcon m_icoon;
    QString m_pad; // decoded again at a larger size when the area grows
};
