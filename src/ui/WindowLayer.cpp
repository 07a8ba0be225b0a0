#include "ui/WindowLayer.h"

#include "base/Log.h"
#include "platform/ShellOpen.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/TDlgClose.h"
#include "ui/TDlgSave.h"
#include "ui/TdlgQuestion.h"
#include "ui/TFrmVensters.h"
#include "ui/VclColors.h"
#include "ui/aantekeningen/TFrmAantekening.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QUrl>

void InstalleerWindowLayer()
{
    ZetShiftStateSource([]() -> TShiftState {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
        return ShiftStateFromQt(QGuiApplication::queryKeyboardModifiers());
    });
    ZetSystemColorSource([](TColor color) { return QColorToTColor(TColorToQColor(color)); });
    ZetDesktopOpener([](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); });
    // The window list turns over the aliases of the open tree's member files at
    // a language change.
    TFrmVensters::ZetOpenTreeFiles(&Stamboom::OpenBestanden);
    // Opening a tree speaks through the shared message dialogs and unpacks
    // behind the packing window; the tree closes behind its closing window, and
    // its change marks include the notes window's; the later services keep
    // what is installed.
    StamboomDiensten diensten = HuidigeStamboomDiensten();
    diensten.SluitVenster = &MaakSluitVenster;
    diensten.Aantekeningen = &TFrmAantekening::HuidigVan;
    diensten.Fout = [](const QString& tekst) { ShowError(tekst); };
    diensten.Informatie = [](const QString& tekst) { ShowInformation(tekst); };
    diensten.Vraag = [](const QString& vraag) { return AskQuestion(vraag) != 0; };
    diensten.Uitpakken = [](StamboomEigenschappen& record, const QString& container, const QString& naam,
                            const QString& werkmap) { return UnpackTreeFile(record, container, naam, werkmap); };
    ZetStamboomDiensten(std::move(diensten));
}

bool LoadQtTranslations(const QString& folder)
{
    static QPointer<QTranslator> geladen;
    if (geladen) {
        QCoreApplication::removeTranslator(geladen);
        delete geladen;
    }
    auto* vertaler = new QTranslator(QCoreApplication::instance());
    const QString naam = QStringLiteral("qtbase_nl");
    if (!vertaler->load(naam, folder)) {
        StwLog::Log(QStringLiteral("Vertaling van Qt niet gevonden: ") + naam + QStringLiteral(" in ") +
                    folder);
        delete vertaler;
        return false;
    }
    QCoreApplication::installTranslator(vertaler);
    geladen = vertaler;
    return true;
}

bool LoadQtTranslations()
{
    return LoadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
