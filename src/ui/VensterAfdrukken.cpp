#include "ui/VensterAfdrukken.h"

#include "base/Log.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace VensterAfdrukken {

namespace {

Dialoog g_dialoog;

} // namespace

Dialoog ZetDialoog(Dialoog dialoog)
{
    Dialoog vorige = std::move(g_dialoog);
    g_dialoog = std::move(dialoog);
    return vorige;
}

bool Afdrukken(QWidget& venster)
{
    // Taken before the dialog covers part of it; a window on paper has no
    // transparent parts.
    const QImage beeld = venster.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPrinter printer(QPrinter::HighResolution);
    if (g_dialoog) {
        const Antwoord antwoord = g_dialoog(&venster);
        if (!antwoord.afdrukken) return false;
        if (!antwoord.pdfBestand.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(antwoord.pdfBestand);
        }
    } else {
        QPrintDialog dialoog(&printer, &venster);
        if (dialoog.exec() != QDialog::Accepted) return false;
    }
    // Tested before the painter begins, so an empty image starts no print job.
    if (beeld.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        StwLog::Log(QStringLiteral("Venster afdrukken: de printer kon niet worden gestart"));
        return false;
    }
    const QRect pagina = painter.viewport();
    QSize maat = beeld.size();
    // The largest size of the image's proportions that fits the page: 800 x 600 on a page of 4000
    // x 6000 becomes 4000 x 3000. The window set below keeps drawing in image pixels.
    maat.scale(pagina.size(), Qt::KeepAspectRatio);
    painter.setViewport(pagina.x(), pagina.y(), maat.width(), maat.height());
    painter.setWindow(beeld.rect());
    painter.drawImage(0, 0, beeld);
    painter.end();
    return true;
}

} // namespace VensterAfdrukken
