/*
 * Shows one picture between a tool bar and a status bar, and can hand the file to its associated
 * program. The first show restores the stored window place and only then decodes the picture,
 * because the decoding depends on the room available. Hiding writes the place back to the shared
 * program settings, where the next viewer finds it. Failures to decode go to the developer log,
 * while a refused edit is also shown to the user.
 */
#include "ui/TFrmFotoViewer.h"

#include "base/DeveloperLog.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "media/MateriaalKoppelen.h"
#include "platform/ShellOpen.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/nsStamboomSettings.h"
#include "ui/FotoVlak.h"
#include "ui/TdlgQuestion.h"
#include "ui/WindowTools.h"

#include <QCloseEvent>
#include <QLayout>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmFotoViewer::TFrmFotoViewer(QWidget* owner, const QString& pad) : StirwenForm(owner), m_pad(pad)
{
    setObjectName(QStringLiteral("FrmFotoViewer"));
    setWindowTitle(QStringLiteral("Fotoviewer"));
    setWindowFlags(Qt::Window);
    // The window deletes itself on close, so it must be created with new, and a pointer to it must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(100, 100);
    WindowType = 6;
    auto* rand = new QVBoxLayout(this);
    rand->setContentsMargins(0, 0, 0, 0);
    rand->setSpacing(0);
    auto* balk = new QToolBar(this);
    balk->setObjectName(QStringLiteral("ToolBar1"));
    m_edit = new QToolButton(balk);
    m_edit->setObjectName(QStringLiteral("ButEdit"));
    m_edit->setToolTip(QStringLiteral("Bewerken..."));
    m_edit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    balk->addWidget(m_edit);
    connect(m_edit, &QToolButton::clicked, this, &TFrmFotoViewer::ButEditClick);
    rand->addWidget(balk);
    m_foto = new FotoVlak(this);
    m_foto->setObjectName(QStringLiteral("Foto"));
    m_foto->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Stretch 1 gives the picture all the height that the two bars leave over.
    rand->addWidget(m_foto, 1);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    rand->addWidget(status);
    StyleForm();
}

void TFrmFotoViewer::showEvent(QShowEvent* event)
{
    // Only the first show places the window and loads the picture; showing it again after a hide
    // keeps both as they are. The flag is set first, so a nested show event cannot start the
    // loading twice.
    if (!m_getoond) {
        m_getoond = true;
        FormShow();
    }
    StirwenForm::showEvent(event);
}

void TFrmFotoViewer::FormShow()
{
    const auto& plek = Nsprogrammasettings::ProgramSettings.ImageViewer;
    // A stored size of zero or less counts as not set, and each dimension falls back by itself: a
    // width of 0 with a height of 700 gives 600 by 700.
    const int breed = plek.ScreenWidth > 0 ? plek.ScreenWidth : 600;
    const int hoog = plek.ScreenHeight > 0 ? plek.ScreenHeight : 800;
    move(plek.ScreenLeft, plek.ScreenTop);
    resize(breed, hoog);
    KeepFormOnScreen(this);
    // The window still opens for a file that is no picture, but its picture area stays empty.
    if (!IsImageFile(m_pad)) return;
    QString reden;
    // Decoded for the picture's place in the window as it now stands (the
    // window shrinks it to fit, never enlarges it): the layout places it
    // between the tool bar and the status bar.
    if (layout()) layout()->activate();
    if (!m_foto->ToonBestand(m_pad, reden)) DeveloperLogLine(QStringLiteral("TFrmFotoViewer::FormShow"), reden);
}

// Closing a visible window hides it too, so the place is also kept on that path. All viewers share
// one entry: the last one hidden decides where the next opens.
void TFrmFotoViewer::hideEvent(QHideEvent* event)
{
    auto& plek = Nsprogrammasettings::ProgramSettings.ImageViewer;
    plek.ScreenTop = y();
    plek.ScreenLeft = x();
    plek.ScreenWidth = frameGeometry().width();
    plek.ScreenHeight = frameGeometry().height();
    StirwenForm::hideEvent(event);
}

void TFrmFotoViewer::closeEvent(QCloseEvent* event)
{
    StirwenForm::closeEvent(event);
}

void TFrmFotoViewer::ButEditClick()
{
    // An empty result means the file may not be opened. Otherwise the returned path is the one to
    // open, not m_pad.
    const QString echt = Media::TeOpenen(nsStamboomSettings::Settings().Path, m_pad);
    if (echt.isEmpty()) {
        DeveloperLogLine(QStringLiteral("TFrmFotoViewer::ButEditClick"), QStringLiteral("niet geopend: ") + m_pad);
        ShowError(QStringLiteral("Het bestand kan niet geopend worden."));
        return;
    }
    ShellOpen(echt);
}
