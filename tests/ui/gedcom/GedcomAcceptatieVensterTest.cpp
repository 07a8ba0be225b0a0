// The committed GEDCOM files (and forms of the generated one in other sets)
// imported three ways: by the import run itself, by "stirwen-gedcom import"
// and through the import window. All three give the same tree, the same log
// lines and the same skip report. The tree is then written by
// "stirwen-gedcom export" and by the export dialog in each set: the same
// bytes but the HEAD's date and time.

#include "ui/gedcom/TDlgExport.h"
#include "ui/gedcom/TDlgGedcom.h"

#include "base/nsStirwen.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomImportFixture.h"
#include "gedcom/GedcomSchrijvers.h"
#include "gedcom/GedcomTelling.h"
#include "gedcom/GedcomWriter.h"
#include "platform/StwThread.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/SettingsFixture.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

QString DataPad(const QString& naam)
{
    return GedcomTestBestand(naam);
}

QString Tool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/stirwen-gedcom");
}

// The text in the bytes of an export set, with its mark where asked.
QByteArray Codeer(const QString& tekst, int set, bool bom)
{
    QByteArray uit;
    {
        GedcomWriter w(set, [&uit](const char* data, qsizetype n) {
            uit.append(data, n);
            return true;
        });
        if (bom) w.SchrijfBOM(set);
        w.Codeer(tekst);
    }
    return uit;
}

// An ASCII text in the bytes of a set.
QByteArray InSet(const char* tekst, int set)
{
    if (set != GedcomUtf16BE && set != GedcomUtf16LE) return QByteArray(tekst);
    QByteArray uit;
    for (const char* c = tekst; *c; ++c) {
        uit.append(set == GedcomUtf16BE ? '\0' : *c);
        uit.append(set == GedcomUtf16BE ? *c : '\0');
    }
    return uit;
}

// The bytes without the HEAD's date and time lines.
QByteArray ZonderMoment(QByteArray bytes, int set)
{
    for (const char* kop : {"\r\n1 DATE ", "\r\n2 TIME "}) {
        const qsizetype begin = bytes.indexOf(InSet(kop, set));
        const qsizetype eind = bytes.indexOf(InSet("\r\n", set), begin + 2);
        if (begin >= 0 && eind > begin) bytes.remove(begin, eind - begin);
    }
    return bytes;
}

struct Invoer
{
    const char* naam;
    const char* bestand; // below tests/gedcom/data
    int set = -1;        // -1: as committed; else re-encoded in this export set
    bool bom = false;
    const char* eol = "\r\n";
    bool notitie = false; // "Opnemen in notitie of opmerking"
    bool ok = true;       // the import ends stored
};

void PrintTo(const Invoer& i, std::ostream* os)
{
    *os << i.naam;
}

const Invoer kInvoer[] = {
    {"Gegenereerd", "gegenereerd-1500.ged"},
    {"GegenereerdAnsi", "gegenereerd-1500.ged", GedcomAnsi, false, "\n"},
    {"GegenereerdAnsel", "gegenereerd-1500.ged", GedcomAnsel, false, "\r"},
    {"GegenereerdUtf16Le", "gegenereerd-1500.ged", GedcomUtf16LE, true},
    {"GegenereerdUtf16BeZonderMerk", "gegenereerd-1500.ged", GedcomUtf16BE, false, "\n"},
    {"Vreemd551", "vreemd-551.ged"},
    {"Vreemd551InNotitie", "vreemd-551.ged", -1, false, "\r\n", true},
    {"OntbrekendeVerwijzingen", "ontbrekende-verwijzingen.ged"},
    {"Afgebroken", "vijandig/afgebroken.ged"},
    {"Binair", "vijandig/binair.ged"},
    {"Nul", "vijandig/nul.ged"},
    {"Kringen", "vijandig/kringen.ged"},
    {"Partners", "vijandig/partners.ged"},
    {"Getallen", "vijandig/getallen.ged"},
    {"Bestandsnamen", "vijandig/bestandsnamen.ged"},
    {"VerkeerdeSet", "vijandig/verkeerde-set.ged", -1, false, "\r\n", false, false},
};

class GedcomAcceptatieVenster : public SettingsFixture, public ::testing::WithParamInterface<Invoer>
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
        nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini"))); // the defaults
        nsStirwen::StoreThreadId = CurrentThreadId();
        vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen << m; });
        vorigeDiensten = ZetStamboomDiensten({});
        vorigeHaak = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            (vraag.kind == 0 ? vragen : getoond) << vraag.text;
            return QuestionAnswer{vraag.kind == 0 ? 6 : 7, false};
        });
        thread = CurrentThreadId();
        hadEntry = nsStirwen::HasPrivacyEntry(thread);
        vorigePrivacy = nsStirwen::PrivacyPerThread(thread);
        // As the tool: the privacy filter with its default settings.
        nsStirwen::ZetPrivacyForCurrentThread(true);
        // The program's record writers, as the program installs them at its start.
        vorigeSchrijvers = GedcomRecordSchrijversVanProgramma();
        GedcomSchrijven::InstalleerProgrammaSchrijvers();
    }
    void TearDown() override
    {
        ZetGedcomRecordSchrijvers(vorigeSchrijvers);
        if (hadEntry)
            nsStirwen::ZetPrivacyForCurrentThread(vorigePrivacy);
        else
            nsStirwen::RemovePrivacyEntry(thread);
        ZetQuestionDialogHook(vorigeHaak);
        ZetStamboomDiensten(vorigeDiensten);
        StoreSupport::ZetErrorSink(std::move(vorigeSink));
        SettingsFixture::TearDown();
    }

    QString GedcomBestand()
    {
        const Invoer& in = GetParam();
        const QString bron = DataPad(QLatin1String(in.bestand));
        if (in.set < 0) return bron;
        QString tekst = QString::fromUtf8(ReadFileBytes(bron));
        tekst.replace(QStringLiteral("1 CHAR UTF-8"), QStringLiteral("1 CHAR ") + GedcomWriter::CharacterSetWord(in.set));
        tekst.replace(QStringLiteral("\r\n"), QLatin1String(in.eol));
        return dir.Write(QStringLiteral("ged/invoer.ged"), Codeer(tekst, in.set, in.bom));
    }

    // The lines a process printed, the folder named "<map>".
    static QStringList Regels(const QByteArray& uit, const QString& map)
    {
        QStringList regels;
        for (const QString& regel : QString::fromUtf8(uit).split(u'\n', Qt::SkipEmptyParts))
            regels << QString(regel).replace(map, QStringLiteral("<map>"));
        return regels;
    }

    // Runs the tool; its standard output as lines, with the exit status.
    QStringList Voer(const QStringList& args, const QString& map, int& status)
    {
        QProcess p;
        p.start(Tool(), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        const QByteArray fout = p.readAllStandardError();
        EXPECT_TRUE(fout.isEmpty()) << fout.constData();
        return Regels(p.readAllStandardOutput(), map);
    }

    TempDir dir;
    QStringList meldingen;
    QStringList vragen;
    QStringList getoond;

private:
    StoreSupport::MessageSink vorigeSink;
    StamboomDiensten vorigeDiensten;
    QuestionDialogHook vorigeHaak;
    GedcomRecordSchrijvers vorigeSchrijvers;
    std::uint32_t thread = 0;
    bool hadEntry = false;
    bool vorigePrivacy = false;
};

TEST_P(GedcomAcceptatieVenster, RunToolAndWindowGiveOneTreeAndToolAndDialogOneFile)
{
    ASSERT_TRUE(QFileInfo(Tool()).isExecutable()) << Tool().toStdString();
    const Invoer& in = GetParam();
    const QString ged = GedcomBestand();
    const QString runMap = dir.MakeDir(QStringLiteral("run"));
    const QString cliMap = dir.MakeDir(QStringLiteral("cli"));
    const QString uiMap = dir.MakeDir(QStringLiteral("venster"));
    const QString naam = QStringLiteral("/Familie.stwf");
    const QString rapport = QStringLiteral("/Familie-gedcom-overgeslagen.txt");

    // The run itself, with the program's handlers.
    QStringList runLog;
    {
        Gedcom reader;
        InstalleerGedcomHandlers(reader);
        GedcomImport run(reader);
        run.onLog = [&runLog, &runMap](const QString& regel, int soort) {
            QString r = (soort ? QStringLiteral("FOUT: ") : QString()) + regel;
            runLog << r.replace(runMap, QStringLiteral("<map>"));
        };
        GedcomImportOpties opties;
        opties.gedcomPad = ged;
        opties.boomPad = runMap + naam;
        opties.unknownToNote = in.notitie;
        ASSERT_EQ(run.Run(opties), in.ok) << runLog.join(u'\n').toStdString();
    }

    // The tool.
    int status = -1;
    QStringList cliArgs{QStringLiteral("import"), ged, cliMap + naam};
    if (in.notitie) cliArgs << QStringLiteral("--unknown-to-note");
    const QStringList cliLog = Voer(cliArgs, cliMap, status);
    ASSERT_EQ(status, in.ok ? 0 : 1) << cliLog.join(u'\n').toStdString();

    // The window.
    LogCapture log;
    TDlgGedcom dialoog;
    WhenModal<TDlgGedcom>([&](TDlgGedcom& d) {
        d.Import->setText(ged);
        d.Output->setText(uiMap + naam);
        // The tool's defaults, and the note option of the case.
        d.ChkNotitie->setChecked(in.notitie);
        d.ChkTussenvoegsel->setChecked(true);
        d.ChkNaamconversie->setChecked(false);
        d.ButImport->click();
        if (d.isVisible()) d.butOKClick();
    });
    dialoog.exec();
    ASSERT_EQ(dialoog.LaatsteUitkomst(), in.ok ? TDlgGedcom::Uitkomst::Gereed : TDlgGedcom::Uitkomst::Mislukt);
    QStringList uiLog;
    for (const QString& regel : log.Lines()) {
        const qsizetype at = regel.indexOf(QStringLiteral("]  -> GEDCOM-import: "));
        if (at < 0) continue;
        QString r = regel.mid(at + 21);
        if (r.startsWith(QStringLiteral("[FOUT] "))) r = QStringLiteral("FOUT: ") + r.mid(7);
        uiLog << r.replace(uiMap, QStringLiteral("<map>"));
    }

    EXPECT_EQ(cliLog, runLog);
    EXPECT_EQ(uiLog, runLog);
    EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'\n').toStdString();
    // The skip report (none when the structure pass did not run), the same from all three.
    const bool heeftRapport = QFileInfo::exists(runMap + rapport);
    const QByteArray runRapport = heeftRapport ? ReadFileBytes(runMap + rapport) : QByteArray();
    for (const QString& map : {cliMap, uiMap}) {
        ASSERT_EQ(QFileInfo::exists(map + rapport), heeftRapport) << map.toStdString();
        if (heeftRapport) {
            EXPECT_EQ(ReadFileBytes(map + rapport), runRapport) << map.toStdString();
        }
    }
    if (!in.ok) {
        // A failed import makes no tree, by any of the three.
        for (const QString& map : {runMap, cliMap, uiMap})
            EXPECT_FALSE(QFileInfo::exists(map + naam)) << map.toStdString();
        EXPECT_FALSE(runLog.filter(QStringLiteral("FOUT: ")).isEmpty());
        return;
    }
    // No error box for a file that imports.
    EXPECT_TRUE(getoond.isEmpty()) << getoond.join(u'\n').toStdString();
    EXPECT_FALSE(runRapport.isEmpty());

    // The same tree: the same counts in each, as "--tel" prints them.
    QStringList telling;
    for (const QString& map : {runMap, cliMap, uiMap}) {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(map + naam, false));
        const QStringList regels = TellingRegels(TelBoom(boom));
        if (telling.isEmpty())
            telling = regels;
        else
            EXPECT_EQ(regels, telling) << map.toStdString();
    }
    QStringList telArgs{QStringLiteral("import"), ged, dir.FilePath(QStringLiteral("tel/T.stwf")), QStringLiteral("--tel")};
    if (in.notitie) telArgs << QStringLiteral("--unknown-to-note");
    const QStringList tel = Voer(telArgs, dir.FilePath(QStringLiteral("tel")), status);
    ASSERT_GE(tel.size(), telling.size());
    EXPECT_EQ(tel.mid(tel.size() - telling.size()), telling);

    // Out again in every set, by the tool and by the dialog.
    const QString uitMap = dir.MakeDir(QStringLiteral("uit"));
    for (int set = 0; set <= 6; ++set) {
        SCOPED_TRACE(testing::Message() << "set " << set);
        QByteArray eerste;
        for (const QString& map : {runMap, cliMap, uiMap}) {
            const QString doel = map + QStringLiteral("/export.ged");
            const QStringList uit = Voer({QStringLiteral("export"), map + naam, doel, QStringLiteral("--set"),
                                          QString::number(set)},
                                         map, status);
            ASSERT_EQ(status, 0) << uit.join(u'\n').toStdString();
            const QByteArray bytes = ZonderMoment(ReadFileBytes(doel), set);
            ASSERT_FALSE(bytes.isEmpty());
            if (eerste.isEmpty())
                eerste = bytes;
            else
                EXPECT_TRUE(bytes == eerste) << map.toStdString();
        }
        // The export dialog, on the run's tree, into a file of the same name.
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(runMap + naam, false));
        nsStirwenSettings::PreferencesGedcom.CharacterSet = set;
        const QString doel = uitMap + QStringLiteral("/export.ged");
        TDlgExport export_;
        export_.ZetBoom(&boom);
        WhenModal<TDlgExport>([&](TDlgExport& d) {
            d.Edit->setText(doel);
            d.ButExport->click();
            d.done(mrCancel);
        });
        export_.exec();
        ASSERT_EQ(export_.LaatsteUitkomst(), GedcomExport::Uitkomst::Gereed) << getoond.join(u'\n').toStdString();
        EXPECT_TRUE(ZonderMoment(ReadFileBytes(doel), set) == eerste);
    }
}

INSTANTIATE_TEST_SUITE_P(Bestanden, GedcomAcceptatieVenster, ::testing::ValuesIn(kInvoer),
                         [](const auto& info) { return std::string(info.param.naam); });

} // namespace
