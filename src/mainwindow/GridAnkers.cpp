/*
 * Turns a grid link into a decision and leaves the opening to the caller. Beslis first tries the
 * text as a person number, then fills in the folder placeholders through Uitwerken and sorts the
 * result by its scheme: web address, local file or refusal. File names end at Media::TeOpenenIn,
 * which has the last word on them. Refusals are made by Weiger and carry a reason, and one call
 * leaves nothing behind for the next.
 */
#include "mainwindow/GridAnkers.h"

#include "base/PathTools.h"
#include "media/MateriaalKoppelen.h"
#include "ui/grid/AnkerNummer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace GridAnkers {

namespace {

Besluit Weiger(const QString& reden)
{
    Besluit b;
    b.reden = reden;
    return b;
}

// A scheme of two or more letters; one letter is a Windows drive.
QString Schema(const QString& tekst)
{
    static const QRegularExpression schema(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = schema.match(tekst);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

} // namespace

std::uint32_t PersoonNummer(const QString& anker)
{
    return AnkerPersoonNummer(anker);
}

QString Uitwerken(const QString& anker, const Mappen& mappen)
{
    QString tekst = anker;
    tekst.replace(QStringLiteral("$MATERIAAL"), mappen.materiaal, Qt::CaseInsensitive);
    for (int i = 0; i < 4; ++i)
        tekst.replace(QStringLiteral("$STIRWEN%1").arg(i + 1), mappen.alias[i], Qt::CaseInsensitive);
    return tekst;
}

Besluit Beslis(const QString& anker, const Mappen& mappen)
{
    // Digits win over a file name: "42" is person 42, while "0" yields 0 and goes on below as
    // text.
    if (const std::uint32_t nummer = PersoonNummer(anker)) {
        Besluit b;
        b.soort = Soort::Persoon;
        b.persoon = nummer;
        return b;
    }
    // Expanding comes before the scheme test, so a scheme that a folder value brings in is judged
    // too.
    QString tekst = Uitwerken(anker, mappen).trimmed();
    if (tekst.isEmpty()) return Weiger(QStringLiteral("lege koppeling"));
    const QString schema = Schema(tekst);
    if (schema == u"http" || schema == u"https") {
        const QUrl adres(tekst, QUrl::StrictMode);
        if (!adres.isValid() || adres.host().isEmpty()) return Weiger(QStringLiteral("ongeldig adres"));
        Besluit b;
        b.soort = Soort::Adres;
        b.doel = adres.toString(QUrl::FullyEncoded);
        return b;
    }
    if (schema == u"file") {
        const QUrl adres(tekst);
        if (!adres.isLocalFile()) return Weiger(QStringLiteral("geen lokaal bestand"));
        tekst = adres.toLocalFile();
    } else if (!schema.isEmpty()) {
        return Weiger(QStringLiteral("niet toegestaan: ") + schema + u':');
    }

    const QStringList mappenLijst{mappen.materiaal, mappen.alias[0], mappen.alias[1], mappen.alias[2],
                                  mappen.alias[3]};
    if (std::all_of(mappenLijst.begin(), mappenLijst.end(), [](const QString& m) { return m.trimmed().isEmpty(); }))
        return Weiger(QStringLiteral("de stamboom heeft geen mappen"));

    // Slashes come first, because the joining below works with them: with material folder
    // "D:/mat", the link "a\b.jpg" becomes "D:/mat/a/b.jpg".
    tekst = ToSlashes(tekst);
    if (!QDir::isAbsolutePath(tekst)) {
        if (mappen.materiaal.trimmed().isEmpty()) return Weiger(QStringLiteral("geen materiaalmap"));
        tekst = ToSlashes(mappen.materiaal) + u'/' + tekst;
    }
    // The one rule for opening a stored file name.
    QString reden;
    // cleanPath folds ".." steps before the folder check, so "D:/mat/../x.jpg" is judged as
    // "D:/x.jpg".
    const QString echt = Media::TeOpenenIn(mappenLijst, QDir::cleanPath(tekst), &reden);
    if (echt.isEmpty()) return Weiger(reden);
    Besluit b;
    b.soort = Soort::Bestand;
    b.doel = echt;
    return b;
}

} // namespace GridAnkers
