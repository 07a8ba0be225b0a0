/*
 * Builds the text of a report description from the wizard's choices and a folder of template
 * parts. Maak writes the header and then has SchrijfDeel append the parts in a fixed order.
 * SchrijfDeel reads a part, lets Vervang put the values from Waarde in place of the wizard words,
 * and sets a frame around it when it is to become an output file. Uitkomst travels along and
 * collects the part names and error texts. NaamBezwaar and MapBezwaar are separate checks on user
 * input that Maak does not call.
 */
#include "reports/WizardBeschrijving.h"

#include "base/HtmlEncoding.h"

#include "base/Symbol.h"
#include "base/TextFile.h"
#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "platform/StwError.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace WizardBeschrijving {

namespace {

// The place of a word is its number, and Waarde switches on that number, so a word added or moved
// here needs the same change there. For example, _WIZFONT stands at 11 and case 11 gives the font
// name.
const char16_t* const kWoordTeksten[kWoorden] = {
    u"_WIZBEREIK",      u"_WIZSORT1",         u"_WIZSORT2",    u"_WIZSORT3",   u"_WIZKLEUR",
    u"_WIZ_LINK_KLEUR", u"_WIZ_VISIT_KLEUR",  u"_WIZ_HOVER_KLEUR", u"_WIZ_ACTIVE_KLEUR",
    u"_WIZBGKLEUR",     u"_WIZTBKLEUR",       u"_WIZFONT",     u"_WIZFONTSIZE", u"_WIZPAR1"};

// Counted in UTF-16 units with the extension included: 200 passes, 201 is refused.
constexpr qsizetype kMaxBestandsnaam = 200;

// Only ASCII letters and the underscore start a word; an accented letter ends one.
bool WoordBegin(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool WoordTeken(char16_t c)
{
    return WoordBegin(c) || (c >= u'0' && c <= u'9');
}

// The table of the wizard words, made fresh for each page part; the payload is
// the word's number.
class WizardTokens
{
public:
    WizardTokens() : m_tabel(kWoorden)
    {
        for (int i = 0; i < kWoorden; ++i) {
            SymbolEntry entry{kWoordTeksten[i], {i, 0, 0, 0}};
            m_tabel.Insert(&entry);
        }
    }
    // The number of the word, or -1.
    int Zoek(const QString& woord)
    {
        // Find gets no length, so it relies on the terminating zero that utf16() supplies.
        const std::int32_t plaats = m_tabel.Find(reinterpret_cast<const char16_t*>(woord.utf16()));
        return plaats < 0 ? -1 : static_cast<int>(m_tabel.At(plaats)->data[0]);
    }

private:
    Symbol m_tabel;
};

} // namespace

const char16_t* Woord(int nummer)
{
    // A number out of range gives an empty text, not null.
    return nummer >= 0 && nummer < kWoorden ? kWoordTeksten[nummer] : u"";
}

QString BereikExpressie(const WizardKeuzes& keuzes)
{
    switch (keuzes.bereik) {
    case WizardKeuzes::Bereik::Volledig: return QStringLiteral("_FAMIFILE");
    case WizardKeuzes::Bereik::Persoon: return QStringLiteral("_PERS");
    case WizardKeuzes::Bereik::Geen: return QString();
    case WizardKeuzes::Bereik::Deel: break;
    }
    // Only Deel gets here. The line restriction is appended whatever the base is: ancestors with
    // Mannen give "_ASCE,_MALE", and neither direction with Mannen gives "_PERS,_MALE".
    QString expressie;
    if (keuzes.voorgeslacht && keuzes.nageslacht)
        expressie = QStringLiteral("_FAMITREE");
    else if (keuzes.voorgeslacht)
        expressie = QStringLiteral("_ASCE");
    else if (keuzes.nageslacht)
        expressie = QStringLiteral("_DESC");
    else
        expressie = QStringLiteral("_PERS");
    if (keuzes.lijn == WizardKeuzes::Lijn::Mannen) expressie += QStringLiteral(",_MALE");
    if (keuzes.lijn == WizardKeuzes::Lijn::Vrouwen) expressie += QStringLiteral(",_FEMA");
    return expressie;
}

QString Kleur(TColor kleur)
{
    return ColorToHtml(static_cast<std::uint32_t>(ColorToRGB(kleur)) & 0xFFFFFFu);
}

QString Waarde(int woord, const WizardKeuzes& keuzes)
{
    switch (woord) {
    case 0: return BereikExpressie(keuzes);
    // The sort words are replaced by nothing and so vanish from the text, unlike unknown words,
    // which Vervang leaves standing.
    case 1:
    case 2:
    case 3: return QString();
    case 4: return Kleur(keuzes.letterKleur);
    case 5: return Kleur(keuzes.linkKleur);
    case 6: return Kleur(keuzes.bezochtKleur);
    case 7: return Kleur(keuzes.muisKleur);
    case 8: return Kleur(keuzes.bezochtKleur); // the active link has the visited colour
    case 9: return Kleur(keuzes.achtergrondKleur);
    case 10: return Kleur(keuzes.bladKleur);
    case 11: return StyleSheetFontName(keuzes.lettertype, u"de rapportagewizard"); // stands in quotes
    case 12: return QStringLiteral("%1pt").arg(keuzes.lettergrootte);
    case 13: return keuzes.extraHoofd ? keuzes.letters : QStringLiteral("0");
    default: return QString();
    }
}

// Makes one pass from left to right. Values go straight to the output and are not scanned again,
// so a wizard word inside a value stays as it is.
QString Vervang(const QString& deel, const WizardKeuzes& keuzes)
{
    WizardTokens tokens;
    QString uit;
    uit.reserve(deel.size());
    const qsizetype n = deel.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = deel[i].unicode();
        if (!WoordBegin(c)) {
            uit += deel[i];
            ++i;
            continue;
        }
        // Takes the longest run of word characters, so _WIZFONTSIZE is never read as _WIZFONT plus
        // SIZE, and x_WIZFONT is one unknown word that stays.
        qsizetype eind = i + 1;
        while (eind < n && WoordTeken(deel[eind].unicode()))
            ++eind;
        const QString woord = deel.mid(i, eind - i);
        const int nummer = tokens.Zoek(woord);
        uit += nummer < 0 ? woord : Waarde(nummer, keuzes);
        i = eind;
    }
    return uit;
}

QString Bestandsnaam(const QString& naam)
{
    QString basis = naam.trimmed();
    // Only the last extension is replaced: "boom.v2.html" becomes "boom.v2.qsj".
    const qsizetype punt = basis.lastIndexOf(u'.');
    if (punt >= 0) basis.truncate(punt);
    return basis + QStringLiteral(".qsj");
}

// An empty answer means no objection. A blank name gets one too, so the answer does not prove that
// there is a name.
QString NaamBezwaar(const QString& naam)
{
    const QString schoon = naam.trimmed();
    if (schoon.isEmpty()) return QString();
    // The category test adds the control characters U+0080 to U+009F to those caught by the number
    // tests.
    for (const QChar c : schoon)
        if (c == u'/' || c == u'\\' || c == u'"' || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c.category() == QChar::Other_Control)
            return Vertaal(QStringLiteral("Een naam mag geen / \\ \" of stuurtekens bevatten"));
    if (schoon.contains(QStringLiteral("..")))
        return Vertaal(QStringLiteral("Een naam mag geen .. bevatten"));
    const QString bestand = Bestandsnaam(schoon);
    // A name such as ".html" has nothing before its dot and leaves the bare extension.
    if (bestand == QStringLiteral(".qsj")) return Vertaal(QStringLiteral("Geef een naam voor de punt"));
    if (bestand.size() > kMaxBestandsnaam) return Vertaal(QStringLiteral("De naam is te lang"));
    return QString();
}

QString MapBezwaar(const QString& map)
{
    // Maak puts the folder between double quotes in _METAPATH; a quote inside it would end that
    // argument early.
    if (map.contains(u'"')) return Vertaal(QStringLiteral("Een map mag geen dubbel aanhalingsteken (\") bevatten"));
    for (const QChar c : map)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return Vertaal(QStringLiteral("Een map mag geen stuurtekens bevatten"));
    return QString();
}

QString MapInBeschrijving(QString map)
{
    // Slashes are turned first, so that a closing slash counts as the separator and is not
    // doubled. An empty folder becomes a single backslash.
    map.replace(u'/', u'\\');
    if (!map.endsWith(u'\\')) map += u'\\';
    return map;
}

// With an empty extensie the part is added without a frame, and naam and modus are not used. On
// false, tekst may already hold the opening of a frame, so the caller must discard it.
bool SchrijfDeel(QString& tekst, const QString& extensie, const QString& naam, const QString& modus,
                 const QString& deel, const WizardKeuzes& keuzes, const QString& wizardMap, Uitkomst& uitkomst)
{
    if (!extensie.isEmpty()) {
        tekst += QStringLiteral("[?\n_FILEMODE( \"") + extensie + QStringLiteral("\", \"") + modus +
                 QStringLiteral("\" )\n");
        // A named part becomes one file. Without a name the frame loops over MOEDERSET and takes
        // each file name from _METALINK. Both openings leave a [? block open, in which the part's
        // text starts and must also end.
        if (!naam.isEmpty())
            tekst += QStringLiteral("_FILENAME( \"") + naam + QStringLiteral("\" )\n?]_FILENAME\n[?");
        else
            tekst += QStringLiteral("?]_SETBEGI( MOEDERSET ).[?\n_FILENAME( _METALINK )\n_WRITBEGI");
    }
    // Plain joining: wizardMap must end in a separator.
    const QString pad = wizardMap + deel;
    const QFileInfo info(pad);
    // exists() follows links, so a link to nothing counts as absent. The second test sends it on
    // to be reported as no regular file instead of missing.
    if (!info.exists() && !info.isSymLink()) {
        uitkomst.fouten << Vertaal(QStringLiteral("Rapportagewizard-bestand ")) + deel +
                               Vertaal(QStringLiteral(" ontbreekt"));
        return false;
    }
    // Noted before reading, so a part that exists but fails to read is listed as well.
    uitkomst.gelezen << deel;
    QString inhoud;
    QString reden;
    if (!info.isFile()) {
        reden = Vertaal(QStringLiteral("geen gewoon bestand"));
    } else {
        try {
            int codering = 0;
            std::optional<QString> gelezen = ReadTextFileInBuffer(pad, codering);
            if (gelezen) {
                inhoud = std::move(*gelezen);
            } else {
                // Nothing: an empty file, or one that cannot be opened.
                QFile f(pad);
                // Opening the file again tells the two apart: if it succeeds, reden stays empty
                // and the part counts as an empty text.
                if (!f.open(QIODevice::ReadOnly)) reden = f.errorString();
            }
        } catch (const StwError& e) {
            reden = e.Message();
        }
    }
    if (!reden.isEmpty()) {
        uitkomst.fouten << Vertaal(QStringLiteral("Rapportagewizard-bestand ")) + deel +
                               Vertaal(QStringLiteral(" kan niet gelezen worden")) + QStringLiteral(": ") + reden;
        return false;
    }
    tekst += Vervang(inhoud, keuzes);
    if (!extensie.isEmpty()) {
        // Closes the loop opened above for a part without a name; the two must stay in step.
        if (naam.isEmpty()) tekst += QStringLiteral("_WRITEND\n?]_SETEND[?\n");
        tekst += QStringLiteral("?]");
    }
    return true;
}

// Stops at the first part that fails, with the specific error followed by the general one. The
// text and gelukt are set only after the last part, so a half-built description is not handed out.
Uitkomst Maak(const WizardKeuzes& keuzes, const QString& wizardMap)
{
    Uitkomst uitkomst;
    QString tekst = QStringLiteral("[?\n_METAINFO\n_METAPATH( \"") + MapInBeschrijving(keuzes.map) + u'"';
    if (keuzes.genereer) tekst += QStringLiteral(", \"g\"");
    // The folder is the user's name for it, not template text: the run takes it as written.
    tekst += QStringLiteral(", \"letterlijk\" )\n\n?]");
    // This part belongs to the header and gets no frame, so the mode given here has no effect.
    if (!SchrijfDeel(tekst, QString(), QString(), QStringLiteral("ifNotExist"), QStringLiteral("sj7.dat"), keuzes,
                     wizardMap, uitkomst)) {
        uitkomst.fouten << Vertaal(QStringLiteral("Fouten tijdens genereren rapportbeschrijving"));
        return uitkomst;
    }
    struct Deel
    {
        const char* bestand;
        const char* modus;
        const char* naam;
    };
    const QString html = QStringLiteral(".html");
    // Each branch fills places 0, 2 and 3, and place 1 is filled after them; the loop needs all
    // four. Without extraNaam, extraHoofd does not affect the choice of parts, though it still
    // decides the value of _WIZPAR1.
    Deel delen[4];
    if (keuzes.extraNaam && keuzes.extraHoofd) {
        delen[0] = {"sj2.dat", "ifNewer", "naam.html"};
        delen[2] = {"sj4.dat", "ifNotExist", "start.html"};
        delen[3] = {"sj3.dat", "ifNewer", "index.html"};
    } else if (keuzes.extraNaam) {
        delen[0] = {"sj2.dat", "ifNewer", "naam.html"};
        delen[2] = {"sj4.dat", "ifNotExist", "start.html"};
        delen[3] = {"sj8.dat", "ifNewer", "index.html"};
    } else {
        delen[0] = {"sj5.dat", "ifNewer", "naam.html"};
        delen[2] = {"sj4.dat", "ifNewer", "start.html"};
        delen[3] = {"sj6.dat", "ifNotExist", "index.html"};
    }
    // The empty name selects the looping frame in SchrijfDeel.
    delen[1] = {"sj1.dat", "ifNewer", ""};
    for (const Deel& d : delen) {
        if (!SchrijfDeel(tekst, html, QString::fromLatin1(d.naam), QString::fromLatin1(d.modus),
                         QString::fromLatin1(d.bestand), keuzes, wizardMap, uitkomst)) {
            uitkomst.fouten << Vertaal(QStringLiteral("Fouten tijdens genereren rapportbeschrijving"));
            return uitkomst;
        }
    }
    tekst += QStringLiteral("_METAEND\n");
    uitkomst.tekst = std::move(tekst);
    uitkomst.gelukt = true;
    return uitkomst;
}

} // namespace WizardBeschrijving
