/*
 * Decides by plain functions on strings, addresses and folders what the page preview may do.
 * BeslisNavigatie starts from a refusal and only turns it into a step for the cases it recognises,
 * using SpringPersoon for person links. The folder functions compare canonical paths, and
 * RuimRunMapOp deletes nothing until IsRunMap has accepted the folder. Failures of clearing and
 * copying come back as a result, not as an exception from a failed folder handle.
 */
#include "ui/rapporten/PreviewRegels.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace PreviewRegels {

namespace {

// Matched with case and with literal brackets, so an address has to be percent-decoded before the
// search.
const QString kSpring = QStringLiteral("[JUMP]");

bool IsWebSchema(const QString& schema)
{
    return schema == QLatin1String("http") || schema == QLatin1String("https");
}

// Empty for a path that does not exist. Callers test for that before comparing, since two missing
// folders would otherwise count as equal.
QString Canoniek(const QString& map)
{
    return QFileInfo(map).canonicalFilePath();
}

// The regular files directly in the folder (no links, no helper files of the
// platform), by name.
QStringList GewoneBestanden(const QString& map)
{
    QStringList namen;
    // Hidden files are asked for as well, so a copy of the page folder includes them.
    const QFileInfoList items =
        QDir(map).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        // isFile follows a link to its target, so links need their own test.
        if (item.isSymLink() || !item.isFile() || IsPlatformHelperFileName(item.fileName())) continue;
        namen << item.fileName();
    }
    return namen;
}

} // namespace

// Example: ".PDF" gives "PDF (*.pdf )|*.pdf|Alle bestanden (*.*)|*.*". The HTML extensions share
// one filter, without the entry for all files.
QString OpslaanFilter(const QString& extensie)
{
    QString e = extensie;
    if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    if (e.isEmpty()) return QStringLiteral("Alle bestanden (*.*)|*.*");
    const QString klein = e.toLower();
    if (klein == QLatin1String("html") || klein == QLatin1String("htm") || klein == QLatin1String("shtml") ||
        klein == QLatin1String("shtm"))
        return QStringLiteral("HTML (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml");
    return e.toUpper() + QStringLiteral(" (*.") + klein + QStringLiteral(" )|*.") + klein +
           QStringLiteral("|Alle bestanden (*.*)|*.*");
}

QString QtFilter(const QString& filter)
{
    const QStringList delen = filter.split(QLatin1Char('|'));
    QStringList uit;
    // Takes the parts two at a time; a last name without patterns is dropped.
    for (qsizetype i = 0; i + 1 < delen.size(); i += 2) {
        QString naam = delen[i];
        // The patterns in the name are cut off because they are added again in Qt's form: "HTML
        // (*.htm;*.html)" with "*.htm;*.html" becomes "HTML (*.htm *.html)".
        const qsizetype haakje = naam.indexOf(QLatin1String(" ("));
        if (haakje >= 0) naam.truncate(haakje);
        QString patronen = delen[i + 1];
        patronen.replace(QLatin1Char(';'), QLatin1Char(' '));
        uit << naam.trimmed() + QStringLiteral(" (") + patronen + QLatin1Char(')');
    }
    return uit.join(QStringLiteral(";;"));
}

// Example: "[JUMP] +42x" gives 42, while "[JUMP]-5" and "[JUMP]4294967296" give 0.
std::uint32_t SpringPersoon(const QString& tekst)
{
    const qsizetype begin = tekst.indexOf(kSpring);
    if (begin < 0) return 0;
    qsizetype i = begin + kSpring.size();
    while (i < tekst.size() && tekst[i].isSpace()) ++i;
    bool negatief = false;
    if (i < tekst.size() && (tekst[i] == QLatin1Char('+') || tekst[i] == QLatin1Char('-'))) {
        negatief = tekst[i] == QLatin1Char('-');
        ++i;
    }
    constexpr std::uint64_t grootste = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t waarde = 0;
    bool teGroot = false;
    for (; i < tekst.size() && tekst[i] >= QLatin1Char('0') && tekst[i] <= QLatin1Char('9'); ++i) {
        // Cannot overflow: the value is at most 4294967295 before this step, and ten times that
        // plus 9 fits easily in 64 bits.
        waarde = waarde * 10 + static_cast<std::uint64_t>(tekst[i].unicode() - u'0');
        if (waarde > grootste) {
            teGroot = true;
            waarde = grootste; // keeps the sum small while the digits run on
        }
    }
    // The flag is needed because the capped value by itself looks like a valid largest number.
    if (teGroot || (negatief && waarde != 0)) return 0;
    return static_cast<std::uint32_t>(waarde);
}

Besluit BeslisNavigatie(const QUrl& url, bool geklikt, const QString& paginaMap)
{
    Besluit besluit;
    // The brackets may arrive as %5B and %5D; decoding makes both spellings match.
    const QString gedecodeerd = QUrl::fromPercentEncoding(url.toEncoded());
    // Comes before the test for local files: a relative "[JUMP]12" resolves against the page's
    // folder to a file address and would otherwise be loaded.
    if (gedecodeerd.contains(kSpring)) {
        if (geklikt) {
            besluit.stap = Stap::Springen;
            besluit.persoon = SpringPersoon(gedecodeerd);
        }
        return besluit;
    }
    const QString schema = url.scheme().toLower();
    if (url.isLocalFile()) {
        const QString pad = url.toLocalFile();
        QString relatief;
        if (!paginaMap.isEmpty()) relatief = QDir(paginaMap).relativeFilePath(pad);
        if (!relatief.isEmpty() && relatief.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
            if (geklikt) {
                besluit.stap = Stap::Browser;
                besluit.adres = QStringLiteral("http://") + relatief;
                // toLocalFile leaves out query and fragment, so they are put back here, still
                // encoded.
                if (url.hasQuery()) besluit.adres += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
                if (url.hasFragment()) besluit.adres += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
            }
            return besluit;
        }
        besluit.stap = Stap::Laden;
        return besluit;
    }
    if (IsWebSchema(schema) && geklikt) {
        besluit.stap = Stap::Browser;
        besluit.adres = url.toString(QUrl::FullyEncoded);
    }
    return besluit;
}

bool MagBronLaden(const QUrl& url)
{
    return url.isLocalFile();
}

bool IsRunMap(const QString& map, const QString& uitvoerMap)
{
    // Also removes a trailing slash, which would leave fileName empty and the number test without
    // a name.
    const QString schoon = QDir::cleanPath(map);
    const QFileInfo info(schoon);
    if (schoon.isEmpty() || info.isSymLink() || !info.isDir()) return false;
    const QString naam = info.fileName();
    if (naam.isEmpty()) return false;
    // Compares with 0 to 9 itself, as QChar::isDigit would also accept the digits of other
    // scripts.
    for (const QChar c : naam)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // Both sides are resolved, so an output folder reached through a link still matches its real
    // path.
    const QString ouder = Canoniek(info.absolutePath());
    const QString uitvoer = Canoniek(QDir::cleanPath(uitvoerMap));
    if (ouder.isEmpty() || uitvoer.isEmpty() || ouder != uitvoer) return false;
    // The folder itself resolves to a name directly in the output folder.
    return Canoniek(schoon) == uitvoer + QLatin1Char('/') + naam;
}

bool RuimRunMapOp(const QString& map, const QString& uitvoerMap)
{
    if (!IsRunMap(map, uitvoerMap)) return false;
    const QString schoon = QDir::cleanPath(map);
    // The run folder is taken once and emptied through that handle: a folder
    // swapped for a link meanwhile leads no delete out of it.
    try {
        const QFileInfo info(schoon);
        const GehoudenMap uitvoer(info.absolutePath(), true);
        const GehoudenMap run = uitvoer.Sub(info.fileName(), false);
        // A file that cannot be deleted is logged and the rest still go; the answer depends on the
        // removal of the folder afterwards.
        for (const QString& naam : run.Bestanden())
            if (!run.Verwijder(naam))
                StwLog::Log(QStringLiteral("FOUT: Verwijderen bestand ") + run.PadVan(naam) +
                            QStringLiteral(" is niet gelukt"));
        return uitvoer.VerwijderMap(info.fileName());
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("FOUT: Opruimen map ") + schoon + QStringLiteral(": ") + fout.Message());
        return false;
    }
}

bool ZelfdeMap(const QString& a, const QString& b)
{
    const QString ca = Canoniek(QDir::cleanPath(a));
    return !ca.isEmpty() && ca == Canoniek(QDir::cleanPath(b));
}

QStringList KopieerPaginaMap(const QString& bron, const QString& doel, const QString& paginaBestand,
                             bool paginaMee, const std::function<bool(const QStringList&)>& vervangen)
{
    QStringList mislukt;
    // The empty list means that nothing failed, not that something was copied.
    if (ZelfdeMap(bron, doel)) return mislukt;
    const QString van = QDir::cleanPath(bron);
    const QString naar = QDir::cleanPath(doel);
    QStringList namen = GewoneBestanden(van);
    if (!paginaMee) namen.removeAll(paginaBestand);
    QStringList bestaand;
    // exists follows links and answers false for a broken one; the second test makes such a name
    // count as taken too.
    for (const QString& naam : namen)
        if (QFileInfo::exists(naar + QLatin1Char('/') + naam) || QFileInfo(naar + QLatin1Char('/') + naam).isSymLink())
            bestaand << naam;
    // Without a vervangen function existing files stay, as on a refusal. Names skipped here are
    // not reported as failed.
    if (!bestaand.isEmpty() && !(vervangen && vervangen(bestaand)))
        for (const QString& naam : bestaand) namen.removeAll(naam);
    for (const QString& naam : namen)
        // CopyFileTo gives an existing target the normal attributes; the copy is
        // written beside it and renamed into place.
        if (!CopyFileTo(van + QLatin1Char('/') + naam, naar + QLatin1Char('/') + naam, false)) mislukt << naam;
    return mislukt;
}

} // namespace PreviewRegels
