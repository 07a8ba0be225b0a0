// stirwen-gedcom: the GEDCOM import and export without windows, for tests and
// for trying files. It runs the import with the program's record handlers and
// the export with the program's record writers, prints every log line and
// reads no settings file: the export takes the defaults of the export options.
//
//   stirwen-gedcom import <file.ged> <tree.stwf> [options]
//     --existing         import into the existing tree <tree.stwf>
//     --no-prefix        keep surname prefixes in the surname
//     --name-case        names in upper and lower case
//     --unknown-to-note  unsupported tags into the notes
//     --tel              after the import, print the counts of the tree
//
//   stirwen-gedcom export <tree.stwf> <file.ged> [options]
//     --set N            character set 0 to 6 (default 3, UTF-8 with mark)
//     --no-extensions    no extension tags, _DATE lines or alias lines
//     --no-privacy       leave the privacy filter out (by default it applies,
//                        with its default settings)
//   An existing file is replaced.
//
// Exit status: 0 imported, 1 failed, 2 wrong use.

#include "base/nsStirwen.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomSchrijvers.h"
#include "gedcom/GedcomTelling.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "tree/Stamboom.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

void Print(const QString& line, FILE* to)
{
    // Whole, also when a line holds a zero character (a tag read from a damaged file).
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

int Usage()
{
    Print(QStringLiteral(
              "Gebruik: stirwen-gedcom import <bestand.ged> <stamboom.stwf> [--existing] [--no-prefix] "
              "[--name-case] [--unknown-to-note] [--tel]\n"
              "         stirwen-gedcom export <stamboom.stwf> <bestand.ged> [--set 0-6] [--no-extensions] "
              "[--no-privacy]"),
          stderr);
    return 2;
}

int Export(const QStringList& args)
{
    // The settings' defaults: every export option as a new profile has it.
    nsStirwenSettings::ReadUserSettings(QString());
    nsStirwenSettings::TPreferencesGedcom& opties = nsStirwenSettings::PreferencesGedcom;
    // Privacy fails closed: the filter applies unless it is left out on purpose.
    bool privacy = true;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--set") && i + 1 < args.size()) {
            bool ok = false;
            opties.CharacterSet = args[++i].toInt(&ok);
            if (!ok || opties.CharacterSet < 0 || opties.CharacterSet > 6) return Usage();
        } else if (a == QLatin1String("--no-extensions")) {
            opties.ExportNonStandardTags = false;
        } else if (a == QLatin1String("--no-privacy")) {
            privacy = false;
        } else {
            return Usage();
        }
    }

    nsStirwen::StoreThreadId = CurrentThreadId();
    StoreSupport::ZetErrorSink([](const QString& message) { Print(message, stderr); });
    nsStirwen::PrivacyScope scope(privacy);
    Stamboom boom(nullptr, true);
    if (!boom.BoomOpenen(args[1], false)) {
        Print(QStringLiteral("Stamboom ") + args[1] + QStringLiteral(" kan niet geopend worden."), stderr);
        return 1;
    }
    GedcomSchrijven::InstalleerProgrammaSchrijvers();
    GedcomExport run(&boom);
    run.onFout = [](const QString& melding) { Print(QStringLiteral("FOUT: ") + melding, stderr); };
    run.onLog = [](const QString& regel) { Print(regel, stdout); };
    run.onVraag = [](const QString&, int) { return true; };
    const GedcomExport::Uitkomst uitkomst = run.SchrijfBestand(args[2]);
    if (uitkomst != GedcomExport::Uitkomst::Gereed) return 1;
    Print(QStringLiteral("GEDCOM-export gereed: ") + run.Pad(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.size() >= 3 && args[0] == QLatin1String("export")) return Export(args);
    if (args.size() < 3 || args[0] != QLatin1String("import")) return Usage();

    GedcomImportOpties opties;
    opties.gedcomPad = args[1];
    bool existing = false;
    bool tel = false;
    for (qsizetype i = 3; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--existing"))
            existing = true;
        else if (a == QLatin1String("--no-prefix"))
            opties.convertPrefix = false;
        else if (a == QLatin1String("--name-case"))
            opties.nameCase = true;
        else if (a == QLatin1String("--unknown-to-note"))
            opties.unknownToNote = true;
        else if (a == QLatin1String("--tel"))
            tel = true;
        else
            return Usage();
    }

    nsStirwen::StoreThreadId = CurrentThreadId();
    // Messages the tree would show in a dialog are printed.
    StoreSupport::ZetErrorSink([](const QString& message) { Print(message, stderr); });

    std::unique_ptr<Stamboom> boom;
    if (existing) {
        boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomOpenen(args[2], false)) {
            Print(QStringLiteral("Stamboom ") + args[2] + QStringLiteral(" kan niet geopend worden."),
                  stderr);
            return 1;
        }
        opties.boom = boom.get();
    } else {
        opties.boomPad = args[2];
    }

    Gedcom reader;
    InstalleerGedcomHandlers(reader);
    GedcomImport run(reader);
    run.onLog = [](const QString& line, int kind) {
        Print((kind ? QStringLiteral("FOUT: ") : QString()) + line, stdout);
    };
    bool ok = run.Run(opties);
    if (ok && boom && !boom->BoomBewaren()) {
        Print(QStringLiteral("Stamboom ") + args[2] + QStringLiteral(" kan niet bewaard worden."), stderr);
        ok = false;
    }
    if (ok && tel) {
        // The tree as stored: a new one is opened for the count.
        std::unique_ptr<Stamboom> geteld;
        if (!boom) {
            geteld = std::make_unique<Stamboom>(nullptr, true);
            if (!geteld->BoomOpenen(args[2], false)) {
                Print(QStringLiteral("Stamboom ") + args[2] + QStringLiteral(" kan niet geopend worden."),
                      stderr);
                return 1;
            }
        }
        try {
            for (const QString& regel : TellingRegels(TelBoom(boom ? *boom : *geteld)))
                Print(regel, stdout);
        } catch (const StwError& fout) {
            Print(fout.Message(), stderr);
            return 1;
        }
    }
    return ok ? 0 : 1;
}
