#include "ui/WindowLayer.h"

#include "platform/ShellOpen.h"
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
}
