// The clean-up of an older installation at start-up: files replaced by newer
// ones are deleted, the old templates folder moves to the current layout, the
// stored paths of the standard reports follow, and an old bonus-reports folder
// leads to the offer of the bonus-reports package. Every step is silent and
// skips what is missing. A downloaded package is installed only when its
// SHA-256 matches the one published with it.

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "plugins/PakketInstallatie.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

void WisBestand(const QString& pad)
{
    if (!QFileInfo::exists(pad)) return;
    SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
    DeleteFileLogged(pad);
}

bool IsLeeg(const QString& map)
{
    return QDir(map)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        .isEmpty();
}

// A folder with everything in it.
void WisMap(const QString& map)
{
    if (!QFileInfo(map).isDir()) return;
    SetAttributesRecursive(map, FILE_ATTRIBUTE_NORMAL);
    DeleteFilesInFolder(map, nullptr, false);
}

// Replaces the folders `oud` (two folder names, "a/b") by `nieuw` wherever they
// stand as whole folder names in the path, whatever their case: the older
// releases ignored case in paths, so a stored path may spell them either way.
// The rest of the path keeps its spelling.
void VervangMap(QString& pad, QLatin1String oud, QLatin1String nieuw)
{
    QString vergelijk = pad;
    vergelijk.replace(u'\\', u'/');
    qsizetype van = 0;
    while ((van = vergelijk.indexOf(oud, van, Qt::CaseInsensitive)) >= 0) {
        const qsizetype eind = van + oud.size();
        const bool heel =
            (van == 0 || vergelijk[van - 1] == u'/') && (eind == vergelijk.size() || vergelijk[eind] == u'/');
        if (!heel) {
            ++van;
            continue;
        }
        pad.replace(van, oud.size(), nieuw);
        vergelijk.replace(van, oud.size(), nieuw);
        van += nieuw.size();
    }
}

} // namespace

void TFrmPersoon::OpruimenOudeInstallatie()
{
    const QString p = nsStirwen::ProgramFolder();
    const QString o = p + QStringLiteral("Stirwen Sjablonen/");
    const QString b = p + QStringLiteral("Stirwen bestanden");

    WisBestand(QCoreApplication::applicationFilePath() + QStringLiteral("old"));
    for (const char* oud :
         {"Standaard Stirwen rapporten/Nageslacht.qsj", "Standaard Stirwen rapporten/Persoonskaart.qsj",
          "Standaard Stirwen rapporten/Voorgeslacht.qsj", "Standaard CBG rapporten/Genealogie (CBG).qsj",
          "Standaard CBG rapporten/Nageslacht vrouwelijke lijn (CBG).qsj",
          "Standaard CBG rapporten/Parenteel (CBG).qsj"})
        WisBestand(o + QString::fromUtf8(oud));
    WisBestand(b + QStringLiteral("/categorie.dat"));
    for (const char* map : {"Standaard Stirwen rapporten", "Standaard CBG rapporten"}) {
        const QString pad = o + QString::fromUtf8(map);
        if (QFileInfo(pad).isDir() && IsLeeg(pad)) RemoveFolder(pad);
    }
    WisBestand(o + QStringLiteral("Stirwen rapporten/Nageslacht.qsj"));
    WisBestand(o + QStringLiteral("Stirwen rapporten/Voorgeslacht.qsj"));

    BonusRapportenOvernemen(this);

    if (QFileInfo(b).isDir()) {
        QStringList namen;
        for (int i = 0; i <= 19; ++i)
            namen << QStringLiteral("%1.bmp").arg(i);
        for (int j = 1; j <= 8; ++j)
            namen << QStringLiteral("sj%1.dat").arg(j);
        namen << QStringLiteral("foutbestand.bmp") << QStringLiteral("geenbestand.bmp")
              << QStringLiteral("noreportinfo.html");
        for (const QString& naam : namen)
            WisBestand(b + QLatin1Char('/') + naam);
        const QString rubriek = b + QStringLiteral("/rubriek.dat");
        if (QFileInfo::exists(rubriek)) {
            SetFileAttributesLogged(rubriek, FILE_ATTRIBUTE_NORMAL);
            if (!QFileInfo::exists(p + QStringLiteral("rubriek.dat")))
                CopyFileTo(rubriek, p + QStringLiteral("rubriek.dat"), true);
            DeleteFileLogged(rubriek);
        }
        if (IsLeeg(b)) {
            SetAttributesRecursive(b, FILE_ATTRIBUTE_NORMAL);
            RemoveFolder(b);
        }
    }

    if (!QFileInfo(p + QStringLiteral("Stirwen Sjablonen")).isDir()) return;
    SetAttributesRecursive(o, FILE_ATTRIBUTE_NORMAL);
    for (const char* map : {"Stirwen rapporten", "CBG rapporten", "Grafische rapporten", "Lib Stirwen"})
        WisMap(o + QString::fromUtf8(map));
    for (const char* naam : {"stirwen.css", "Grafische rapporten.html", "Grafischerapporten.png",
                             "Hooks.html", "Standaard rapporten.html", "Tekstrapporten.png"})
        WisBestand(o + QString::fromUtf8(naam));
    // The old folder goes only once everything in it stands in the new one.
    if (CopyFolderTree(p + QStringLiteral("Stirwen Sjablonen"), p + QStringLiteral("Stirwen-sjablonen")))
        WisMap(p + QStringLiteral("Stirwen Sjablonen"));

    auto& paden = nsStirwenSettings::PreferencesReportPath;
    for (QString* pad : {&paden.TextAncestor, &paden.TextTreeRoot, &paden.TextDecendant}) {
        VervangMap(*pad, QLatin1String("Stirwen Sjablonen/Stirwen rapporten"),
                   QLatin1String("Stirwen-sjablonen/Stirwen-rapporten"));
        VervangMap(*pad, QLatin1String("Stirwen Sjablonen/CBG rapporten"),
                   QLatin1String("Stirwen-sjablonen/CBG-rapporten"));
    }
    for (QString* pad : {&paden.GraphicAncestor, &paden.GraphicDecendant})
        VervangMap(*pad, QLatin1String("Stirwen Sjablonen/Grafische rapporten"),
                   QLatin1String("Stirwen-sjablonen/Grafische rapporten"));
    try {
        nsStirwenSettings::SaveUserSettings(nsStirwen::UserSettingsPath());
    } catch (const StwError& e) {
        StwLog::Log(QStringLiteral("TFrmPersoon::OpruimenOudeInstallatie: ") + e.Message());
    }
}

void TFrmPersoon::BonusRapportenOvernemen(QWidget* eigenaar)
{
    const QString p = nsStirwen::ProgramFolder();
    const QString t = nsStirwenFolder::TemplatesFolder();
    const QString taal = p + QStringLiteral("Stirwen bestanden/Language Stirwen");
    if (QFileInfo(taal).isDir()) {
        // Moved as a copy and a removal, so that it also crosses drives.
        if (CopyFolderTree(taal, nsStirwenFolder::LanguageFolder())) WisMap(taal);
    }
    const QString oud = t + QStringLiteral("-Oude bonus rapporten");
    if (!QFileInfo(oud).isDir()) {
        if (!QFileInfo(t + QStringLiteral("Bonus rapporten/Lib Bonus")).isDir()) return;
        if (QFileInfo::exists(t + QStringLiteral("Bonus rapporten/bonus.qplg"))) return;
        if (!RenameFileTo(t + QStringLiteral("Bonus rapporten"), oud)) return;
    }
    const auto& aanbod = m_diensten->BiedBonusAan;
    if (!aanbod) {
        StwLog::Log(QStringLiteral("Bonus rapporten niet aangeboden (niet beschikbaar)"));
        return;
    }
    HoofdvensterDelen::BonusPakket pakket;
    pakket.naam = QStringLiteral("Bonus rapporten");
    pakket.adres = QStringLiteral("/site/files/downloads/bonus.zip");
    pakket.lokaleMap = nsStirwenFolder::PluginFolder() + QStringLiteral("Bonus rapporten/");
    pakket.soort = 3;
    aanbod(eigenaar, pakket);
}

bool HoofdvensterDelen::InstalleerBonusPakket(const QString& zip, const BonusPakket& pakket)
{
    if (pakket.sha256.isEmpty() || pakket.lokaleMap.isEmpty()) return false;
    // The check and the unpacking read one private copy, which nobody can
    // replace in between.
    const QString map = NewPrivateTempFolder(QStringLiteral("pakket"));
    if (map.isEmpty()) return false;
    const QString kopie = map + QStringLiteral("/pakket.zip");
    const auto opruimen = qScopeGuard([&map] { QDir(map).removeRecursively(); });
    if (!CopyFileTo(zip, kopie, true)) return false;
    QFile bestand(kopie);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!bestand.open(QIODevice::ReadOnly) || !hash.addData(&bestand)) return false;
    bestand.close();
    if (hash.result().toHex() != pakket.sha256.trimmed().toLower()) {
        StwLog::Log(QStringLiteral("Pakket niet geïnstalleerd (controlegetal klopt niet): ") + zip);
        return false;
    }
    // The one install road of packages: checked entries, a staging folder, a swap.
    try {
        PakketInstallatie::InstalleerInvoeg(kopie, pakket.lokaleMap, nsStirwenFolder::PluginFolder());
    } catch (const StwError& e) {
        StwLog::Log(QStringLiteral("Pakket niet geïnstalleerd: ") + e.Message());
        return false;
    }
    return true;
}
