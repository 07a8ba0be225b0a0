/*
 * Builds texts for the shown person and answers what a field code means, from the arguments alone
 * and without reading a window. Outside the window caption the fixed words pass through Vertaal,
 * and names, counts and punctuation are added around them. The code rules build on each other:
 * DatumVeld extends HerbouwVeld and IsDatumTweeling asks Tweeling, so a code added to a lower list
 * changes the answers above it as well.
 */
#include "ui/persoon/PersoonPaginaTeksten.h"

#include "base/Translate.h"
#include "dates/DateInput.h"

#include <QStringList>

#include <array>

QString PersoonVensterTitel(const TitelDelen& d)
{
    QString titel;
    // The profile is shown only when there are at least two and it is not the one named here;
    // toLower makes that test ignore case.
    if (d.profielen >= 2 && d.profiel.toLower() != QStringLiteral("stirwen"))
        titel += QLatin1Char('[') + d.profiel + QStringLiteral("] ");
    titel += d.map + d.naam;
    titel += QStringLiteral(" (") + QString::number(d.aantal) +
             (d.aantal == 1 ? QStringLiteral(" persoon) - ") : QStringLiteral(" personen) - "));
    titel += d.voornamen;
    // The prefix brings its own blank, so without one the first names and the surname stay a
    // single blank apart.
    if (!d.tussenvoegsel.isEmpty()) titel += QLatin1Char(' ') + d.tussenvoegsel;
    titel += QLatin1Char(' ') + d.achternaam;
    // Numbers from -1 down to -1073741822 show their magnitude, so -5 gives [5]; anything lower
    // gives [...]. A negative number goes before the reference mark, which therefore shows only at
    // 0 or above.
    constexpr std::int64_t kGrens = 1073741823;
    if (d.nummering < 0) {
        // The magnitude of the smallest value does not fit; it is above the limit anyway.
        const bool klein = d.nummering > -kGrens;
        titel += klein ? QStringLiteral(" [") + QString::number(-d.nummering) + QLatin1Char(']')
                       : QStringLiteral(" [...]");
    } else if (d.referentie) {
        titel += QStringLiteral(" [1]");
    }
    return titel;
}

std::optional<BegrafenisTekst> BegrafenisTeksten(int soort)
{
    struct Rij
    {
        const char* labelHint;
        const char* datumHint;
        const char* label;
        const char* plaatsHint;
        const char* groep;
    };
    // The position in the table is the burial kind, so the rows must keep their order; a new kind
    // goes at the end with the array size raised.
    static constexpr std::array<Rij, 5> kRijen = {{
        {"Gecremeerd", "Datum crematie", "Crm", "Plaats crematie", "Crematie"},
        {"Begraven", "Datum begrafenis", "Bgr", "Plaats begrafenis", "Begrafenis"},
        {"Ter beschikking gesteld aan de medische wetenschap",
         "Datum ter beschikking stelling aan de medische wetenschap", "Wtn", "Plaats ter beschikking stelling",
         "Wetenschap"},
        {"Vermist", "Datum vermist", "Vrm", "Plaats vermist", "Vermist"},
        {"Onbekend", "Datum", "Onb", "Plaats", "Onbekend"},
    }};
    // The negative test must come before the cast to std::size_t, which would turn -1 into a huge
    // index.
    if (soort < 0 || soort >= int(kRijen.size())) return std::nullopt;
    const Rij& r = kRijen[std::size_t(soort)];
    // The table holds untranslated texts, and the translation is looked up at each call. The
    // result is filled by position, so it relies on BegrafenisTekst keeping its member order.
    const auto v = [](const char* t) { return Vertaal(QString::fromUtf8(t)); };
    return BegrafenisTekst{v(r.labelHint), v(r.datumHint), v(r.label), v(r.plaatsHint), v(r.groep)};
}

QString KinderenTitel(bool kinderloos, int aantal)
{
    QString tekst = Vertaal(kinderloos ? QStringLiteral("Kinderloos") : QStringLiteral("Kinderen"));
    // The count looks at aantal alone, so kinderloos with 2 gives "Kinderloos (2)" before
    // translation; zero or less adds nothing.
    if (aantal > 0) tekst += QStringLiteral(" (") + QString::number(aantal) + QLatin1Char(')');
    return tekst;
}

QString OntkoppelTekst(int rol, int geslacht, const QString& naam)
{
    QString woord;
    // The partner test comes first because that word does not depend on the sex. After it, role 0
    // is a parent and any other role counts as a child; a sex other than 0 or 1 leaves woord
    // empty.
    if (rol == 1)
        woord = QStringLiteral("Partner");
    else if (geslacht == 1)
        woord = rol == 0 ? QStringLiteral("Vader") : QStringLiteral("Zoon");
    else if (geslacht == 0)
        woord = rol == 0 ? QStringLiteral("Moeder") : QStringLiteral("Dochter");
    // The blank belongs to the role word, so without one the caption starts with the name.
    QString tekst = woord.isEmpty() ? QString() : Vertaal(woord) + QLatin1Char(' ');
    return tekst + naam + QLatin1Char(' ') + Vertaal(QStringLiteral("ontkoppelen")) + QStringLiteral("...");
}

QString PaneelTekst(const QString& tekst)
{
    // QString::replace changes the string it is called on, so it works on a copy of the const
    // argument.
    QString uit = tekst;
    return uit.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

bool HerbouwVeld(const QString& code)
{
    // The match is exact and case-sensitive. Both twins of a mirrored date are listed, so either
    // code gives the same answer.
    static const QStringList kCodes = {"_BIRTDATE", "_BAPTDATE", "_BAPTDATE2", "_DEATDATE", "_BURIDATE",
                                       "_BURIDATE2", "_RELASTAR", "_MARLDATE", "_MARCDATE", "_DIVDATE"};
    return kCodes.contains(code);
}

bool ZoekVeld(const QString& code)
{
    static const QStringList kCodes = {"_SURN",      "_NAMEPREF",  "_NAMEFIRS", "_NAMENICK", "_BIRTDATE",
                                       "_BAPTDATE",  "_BAPTDATE2", "_DEATDATE", "_BURIDATE", "_BURIDATE2",
                                       "_BIRTPLAC",  "_BAPTPLAC",  "_BAPTPLAC2", "_DEATPLAC", "_BURIPLAC",
                                       "_BURIPLAC2"};
    return kCodes.contains(code);
}

QString Tweeling(const QString& code)
{
    // Only the codes without the 2 are listed; the way back drops the last character and looks
    // again. That second look keeps out _INQUVAR2, for example: _INQUVAR is not in the list, so
    // the answer is empty.
    static const QStringList kBasis = {"_BAPTDATE", "_BAPTPLAC", "_BURIDATE", "_BURIPLAC"};
    if (kBasis.contains(code)) return code + QLatin1Char('2');
    if (code.endsWith(QLatin1Char('2')) && kBasis.contains(code.chopped(1))) return code.chopped(1);
    return {};
}

bool IsDatumTweeling(const QString& code)
{
    // Both tests are needed: _BAPTPLAC2 has a twin but is no date, and _BIRTDATE is a date without
    // a twin.
    return !Tweeling(code).isEmpty() && code.contains(QStringLiteral("DATE"));
}

bool DatumVeld(const QString& code)
{
    return HerbouwVeld(code) || code == QLatin1String("_BIRRDATE") || code == QLatin1String("_DEARDATE");
}

QString DatumWeigering(const QString& tekst)
{
    // Any other outcome of ExamineDate falls under default and lets the text through, so a further
    // kind of refusal needs its own case.
    switch (ExamineDate(tekst)) {
    case DateInput::Impossible:
        return Vertaal(QStringLiteral("Deze datum bestaat niet")) + QStringLiteral(" (") + tekst +
               QLatin1Char(')');
    case DateInput::Unreadable:
        return Vertaal(QStringLiteral("Geen datum:")) + QLatin1Char(' ') + tekst;
    default:
        return {};
    }
}

QString VeldTrim(const QString& tekst)
{
    // Characters up to 0x20 are cut, so a no-break space stays, unlike with QString::trimmed. In a
    // text of blanks only, begin runs up to eind, the second loop does nothing and the result is
    // empty.
    qsizetype begin = 0;
    qsizetype eind = tekst.size();
    while (begin < eind && tekst[begin].unicode() <= 0x20) ++begin;
    while (eind > begin && tekst[eind - 1].unicode() <= 0x20) --eind;
    return tekst.mid(begin, eind - begin);
}
