#include "ui/WindowLayer.h"

#include "platform/ShellOpen.h"
#include "tree/Stamboom.h"
#include "ui/TDlgClose.h"
#include "ui/TFrmVensters.h"
#include "ui/VclColors.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

void InstallWindowLayer()
{
    SetShiftStateSource([]() -> TShiftState {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
        return ShiftStateFromQt(QGuiApplication::queryKeyboardModifiers());
    });
    SetSystemColorSource([](TColor color) { return QColorToTColor(TColorToQColor(color)); });
    SetDesktopOpener([](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); });
    // The tree closes behind its closing window; the window list turns over the
    // aliases of the open tree's member files at a language change.
    Stamboom::SetSluitVensterMaker(&MaakSluitVenster);
    TFrmVensters::SetOpenTreeFiles(&Stamboom::OpenBestanden);
}
