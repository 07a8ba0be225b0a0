#include "ui/ProgressBalk.h"

#include "ui/TfrmProgressbar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

ProgressBalk::ProgressBalk(const QString& titel, const QString& label)
{
    TfrmProgressbar& venster = ProgressWindow();
    venster.setWindowTitle(titel);
    venster.Label->setText(label);
    venster.pbTotaal->setRange(0, 100);
    venster.pbTotaal->setValue(0);
    venster.show();
    QCoreApplication::processEvents();
}

ProgressBalk::~ProgressBalk()
{
    ProgressWindow().hide();
}

void ProgressBalk::ZetMaximum(int maximum)
{
    QProgressBar& balk = *ProgressWindow().pbTotaal;
    balk.setRange(0, std::max(maximum, 0));
    balk.setValue(0);
    m_waarde = 0;
    m_getekend = 0;
}

void ProgressBalk::Stap()
{
    QProgressBar& balk = *ProgressWindow().pbTotaal;
    ++m_waarde;
    // About two hundred rounds over the whole bar at most: the bar takes the
    // value only then (setting it asks the style where the bar ends, which a
    // step per person of a million cannot afford), and at its end.
    const int stap = std::max(1, balk.maximum() / 200);
    if (m_waarde - m_getekend >= stap || m_waarde >= balk.maximum()) {
        m_getekend = m_waarde;
        balk.setValue(std::min(m_waarde, balk.maximum()));
        QCoreApplication::processEvents();
    }
}
