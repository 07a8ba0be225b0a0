// Texts the tree makes for output and grids: note texts prepared for output,
// the files notes name through folder macros, person cells (colour, status
// symbols, match cell) and the relationship wording between two persons.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/ExportBezig.h"
#include "base/HtmlEncoding.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomDiensten.h"
#include "tree/nsStamboomSettings.h"

#include <array>
#include <mutex>

namespace {

// One folder macro: the literal text looked for in a note and the folder that stands in for it.
struct Macro
{
    QString naam;
    QString map;
};

// The macros in the order they are handled, with their folders.
std::array<Macro, 5> Macros()
{
    // The settings are read again at each call, so a changed folder counts from the next text on.
    // The array order matters to TekstVoorUitvoer, which feeds the result of one macro into the
    // next.
    const nsStamboomSettings::TStamboomSettings& s = nsStamboomSettings::Settings();
    return {Macro{QStringLiteral("$MATERIAAL"), s.Path}, Macro{QStringLiteral("$STIRWEN1"), s.Alias[0]},
            Macro{QStringLiteral("$STIRWEN2"), s.Alias[1]}, Macro{QStringLiteral("$STIRWEN3"), s.Alias[2]},
            Macro{QStringLiteral("$STIRWEN4"), s.Alias[3]}};
}

// Every occurrence of naam by door, left to right; door itself is not searched.
QString VervangMacro(const QString& tekst, const QString& naam, const QString& door)
{
    // The text is rebuilt from slices instead of changed in place, so a door that holds naam
    // itself cannot loop. With "x$STIRWEN1y" the match is at 1: "x" and door are added, van
    // becomes 10, and the tail "y" follows after the loop. Without a match van stays 0 and the
    // tail is the whole text.
    QString uit;
    qsizetype van = 0;
    for (qsizetype at = tekst.indexOf(naam); at >= 0; at = tekst.indexOf(naam, van)) {
        uit += QStringView(tekst).mid(van, at - van);
        uit += door;
        van = at + naam.size();
    }
    uit += QStringView(tekst).mid(van);
    return uit;
}

// A name after a macro stays inside the macro's folder: no "..", no drive, no
// root of its own (a leading separator joins the folder).
bool BinnenMap(const QString& naam)
{
    // A colon at any position refuses the name, which covers a drive such as "C:".
    if (naam.contains(QLatin1Char(':'))) return false;
    // Both separators count, and whole parts are compared: "a\..\b" is refused, while "a..b"
    // passes. An empty name passes too and then stands for the folder itself.
    const QStringList delen = QString(naam).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& deel : delen)
        if (deel == QLatin1String("..")) return false;
    return true;
}

// Guards the function held by Wachtrij(). That returns a reference, so callers hold this lock for
// as long as they use it.
std::mutex g_wachtrijSlot;
Stamboom::ZoekwachtrijVraag& Wachtrij()
{
    static Stamboom::ZoekwachtrijVraag vraag;
    return vraag;
}

} // namespace

// Modus decides what happens to passages between "[*" and "*]": 0 leaves them out, 1 keeps their
// content without the marks, 2 keeps the text untouched, and another value gives an empty text.
// Macros are handled afterwards in each of the three modes.
QString Stamboom::TekstVoorUitvoer(const QString& tekst, int modus, bool zonderMappen) const
{
    if (tekst.isEmpty()) return {};
    QString uit;
    if (modus == 0) {
        // Counts open "[*" marks so that passages can nest: "a[*b[*c*]d*]e" becomes "ae". A
        // passage that is not closed hides the rest of the text.
        int diepte = 0;
        uit.reserve(tekst.size());
        for (qsizetype i = 0; i < tekst.size(); ++i) {
            const bool volgt = i + 1 < tekst.size();
            if (volgt && tekst[i] == QLatin1Char('[') && tekst[i + 1] == QLatin1Char('*')) {
                ++diepte;
                // Steps over the second character of the mark; otherwise the "*" could be read
                // again as the start of "*]".
                ++i;
            } else if (volgt && tekst[i] == QLatin1Char('*') && tekst[i + 1] == QLatin1Char(']')) {
                // A "*]" without an opening mark is dropped from the output but may not push the
                // depth below zero, or the text after it would be hidden.
                if (diepte > 0) --diepte;
                ++i;
            } else if (diepte == 0) {
                uit += tekst[i];
            }
        }
    } else if (modus == 1) {
        uit = tekst;
        // Each search starts at the front again because a removal can join characters into a new
        // mark: "[[**" first becomes "[*", which the next round removes.
        for (qsizetype at; (at = uit.indexOf(QStringLiteral("[*"))) >= 0;) uit.remove(at, 2);
        for (qsizetype at; (at = uit.indexOf(QStringLiteral("*]"))) >= 0;) uit.remove(at, 2);
    } else if (modus == 2) {
        uit = tekst;
    } else {
        return {};
    }
    // Done last, so macros in hidden passages are gone already and a folder name is not searched
    // for note marks. With zonderMappen the macro is replaced by nothing, which leaves the bare
    // name: "$MATERIAALa.jpg" becomes "a.jpg".
    for (const Macro& m : Macros()) uit = VervangMacro(uit, m.naam, zonderMappen ? QString() : m.map);
    return uit;
}

// Lists the files a text names, each read from the end of a macro up to the next double quote. The
// result follows the macro order, not the order in the text, and a file named twice is listed
// twice.
QStringList Stamboom::MacrosInvoegen(const QString& tekst) const
{
    QStringList uit;
    if (tekst.isEmpty()) return uit;
    for (const Macro& m : Macros()) {
        // A folder that is not set would put the names at the root.
        if (m.map.trimmed().isEmpty()) continue;
        QString map = m.map;
        // With folder "C:\M", the text "$MATERIAALa.jpg" followed by a quote gives "C:\M\a.jpg";
        // without the separator it would give "C:\Ma.jpg".
        if (!map.endsWith(QLatin1Char('\\')) && !map.endsWith(QLatin1Char('/'))) map += QLatin1Char('\\');
        for (qsizetype at = tekst.indexOf(m.naam); at >= 0; at = tekst.indexOf(m.naam, at + m.naam.size())) {
            const qsizetype begin = at + m.naam.size();
            const qsizetype quote = tekst.indexOf(QLatin1Char('"'), begin);
            // A name without a closing quote has no known end, so it is left out.
            if (quote < 0) continue;
            const QString naam = tekst.mid(begin, quote - begin);
            if (!BinnenMap(naam)) continue;
            uit.push_back(map + naam);
        }
    }
    return uit;
}

// Estimates the lines a cell needs, with breedte measuring each piece between "<br />" tags.
// celBreedte must be above zero, as it is the divisor for wider pieces.
int Stamboom::AantalRegels(const std::function<int(const QString&)>& breedte, int celBreedte, const QString& tekst)
{
    int regels = 0;
    for (const QString& stuk : tekst.split(QStringLiteral("<br />"))) {
        const int b = breedte(stuk);
        // At a cell width of 100, a piece of 99 takes 1 line, one of 100 takes 2 and one of 250
        // takes 3. An empty piece of width 0 still takes a line.
        regels += b < celBreedte ? 1 : b / celBreedte + 1;
    }
    return regels;
}

// Returns only the opening FONT tag; whoever uses it has to close it.
QString Stamboom::PersoonKleurTag(const PERSOON_REC& persoon) const
{
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    std::int32_t kleur = scherm.ColorStandard;
    switch (persoon.Soort()) {
    case PersoonSoortReferentie: kleur = scherm.ColorTreeRoot; break;
    case PersoonSoortVoorouder: kleur = scherm.ColorAncestors; break;
    case PersoonSoortNazaat: kleur = scherm.ColorDescendants; break;
    default:
        // A person's own colour counts only outside the three roles above, and only when its flag
        // is set; otherwise the standard colour stays.
        if (persoon.Persoon.Vlag(PersoonVlag::KleurGebruiken)) kleur = persoon.Persoon.Kleur;
        break;
    }
    return QStringLiteral("<FONT color=\"") + ColorToHtml(static_cast<std::uint32_t>(kleur)) + QStringLiteral("\">");
}

QString Stamboom::PersoonAchtergrond(const PERSOON_REC& persoon) const
{
    if (persoon.Persoon.Nummer == 0) return QStringLiteral("FFFFFF");
    // Tested before the matches, so a queued person keeps this colour even when matches are
    // already known.
    if (InZoekwachtrij(persoon.Persoon.Nummer)) return QStringLiteral("#C0DCC0");
    return persoon.Persoon.AantalMatches != 0 ? QStringLiteral("#00CF00") : QStringLiteral("#C0DCC0");
}

// Installs a new question and hands back the former one, so a caller can restore it later. An
// empty function means that nobody is in the queue.
Stamboom::ZoekwachtrijVraag Stamboom::ZetZoekwachtrijVraag(ZoekwachtrijVraag vraag)
{
    std::lock_guard lock(g_wachtrijSlot);
    std::swap(Wachtrij(), vraag);
    return vraag;
}

bool Stamboom::InZoekwachtrij(std::uint32_t persoon) const
{
    // The question is copied under the lock and called after its release, so it may itself use the
    // queue functions without a deadlock. A question replaced in the meantime can therefore still
    // run once more.
    ZoekwachtrijVraag vraag;
    {
        std::lock_guard lock(g_wachtrijSlot);
        vraag = Wachtrij();
    }
    return vraag && vraag(*this, persoon);
}

void Stamboom::VerwerkZoekwachtrij()
{
    // The persons-list window holds the queue while it is the active window.
    if (PersonenlijstActief) return;
    // A split or export of the groups window has the shown list restricted.
    if (nsStirwen::ExportBezig.load()) return;
    // The step is optional: when the services supply none, the queue stays as it is.
    if (const auto stap = HuidigeStamboomDiensten().ZoekwachtrijStap) stap(*this);
}

bool Stamboom::HeeftFeiten(std::uint32_t persoon) const
{
    // Through the fact list, so a person the privacy filter hides has none.
    return GetFeitenLijst(persoon);
}

// True when at least one of the research flags is set; an unknown person has none.
bool Stamboom::HeeftMarkering(std::uint32_t persoon) const
{
    const std::optional<PERSOON_REC> r = m_personen.Find(persoon);
    if (!r) return false;
    for (PersoonVlag v : {PersoonVlag::OnderzoekGeboorte, PersoonVlag::OnderzoekRelaties, PersoonVlag::OnderzoekKinderen,
                          PersoonVlag::OnderzoekOverlijden, PersoonVlag::Onderzoek1, PersoonVlag::Onderzoek2,
                          PersoonVlag::Onderzoek3})
        if (r->Persoon.Vlag(v)) return true;
    return false;
}

// Looks for a note in three places and stops at the first: the person's own record, the partner
// relations, then the linked facts. The checks that need no further lists come first.
bool Stamboom::HeeftExtraGegevens(std::uint32_t persoon) const
{
    const std::optional<PERSOON_REC> r = m_personen.Find(persoon);
    if (!r) return false;
    const PERSOON& p = r->Persoon;
    if (p.Notitie != 0 || p.GeboorteNotitie != 0 || p.OverlijdensNotitie != 0 || p.ToestemmingNotitie != 0)
        return true;
    PERSOON_RELATIE partners;
    GetRelaties(persoon, RelatiePartner, p.Vlag(PersoonVlag::EigenVolgordePartners), partners);
    for (const PEREL& relatie : partners)
        if (relatie.RelatieNotitie != 0) return true;
    std::vector<std::uint32_t> feiten;
    const_cast<Stamboom*>(this)->FeitKoppelingen.GetLinked(persoon, LinkSoortPersoon, feiten);
    // A link whose fact is not in the list is skipped.
    for (std::uint32_t f : feiten)
        if (const FEIT* feit = FeitenLijst.Find(f); feit != nullptr && feit->Notitie != 0) return true;
    return false;
}

// Builds the symbols in a fixed order, each group under its own display setting, and adds the
// match cell at the end when metMatch asks for it.
QString Stamboom::PersoonIconen(std::uint32_t persoon, bool metMatch) const
{
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    QString uit;
    const PERSOON_REC gefilterd = m_personen.GetPersoon(persoon);
    if (scherm.ShowPersonTodo) {
        if (gefilterd.Persoon.Vlag(PersoonVlag::NietPubliceren)) uit += QStringLiteral("<IMG src=\"idx:15\">");
        if (gefilterd.Persoon.Vlag(PersoonVlag::ToestemmingPublicatie)) uit += QStringLiteral("<IMG src=\"idx:17\">");
        if (HeeftMarkering(persoon)) uit += QStringLiteral("<IMG src=\"idx:10\">");
    }
    if (scherm.ShowPersonNote && HeeftExtraGegevens(persoon)) uit += QStringLiteral("<IMG src=\"idx:7\">");
    if (scherm.ShowPersonFact && HeeftFeiten(persoon)) uit += QStringLiteral("<IMG src=\"idx:9\">");
    if (scherm.ShowPersonFile && HeeftMateriaal(persoon)) uit += QStringLiteral("<IMG src=\"idx:8\">");

    // In online state 3 the cell shows no match information, only the symbols.
    if (!metMatch || nsStirwen::OnlineState.load() == 3) return uit;
    const PERSOON_REC r = GeefPersoon(persoon);
    if (r.Persoon.Nummer == 0) return uit;
    // Nine tenths of the main font: size 10 gives 9.
    const QString grootte = QString::number(nsStirwenSettings::PreferencesMain.FontSize * 9 / 10);
    const QString achtergrond = PersoonAchtergrond(r);
    // Ends inside the bgcolor value on purpose: each branch below begins with the quote that
    // closes it.
    const QString font = QStringLiteral("<FONT size=\"") + grootte + QStringLiteral("\" bgcolor=\"") + achtergrond;
    if (InZoekwachtrij(persoon)) {
        // The marker opens with a blank like the other match cells (no stray
        // ">" shown before it) and closes its blink.
        uit += QStringLiteral("&nbsp;") + font +
               QStringLiteral("\" color=\"#000000\"><BLINK>&nbsp;?&nbsp;</BLINK></FONT>");
    } else if (r.Persoon.Vlag(PersoonVlag::OnlineGezocht) && r.Persoon.AantalMatches != 0) {
        // The link target is the person's number, while the visible text is the number of matches.
        uit += QStringLiteral("&nbsp;") + font + QStringLiteral("\" color=\"#000000\">&nbsp;<a href=\"") +
               QString::number(r.Persoon.Nummer) + QStringLiteral("\">") + QString::number(r.Persoon.AantalMatches) +
               QStringLiteral("</a>&nbsp;</FONT>");
    } else if (r.Persoon.Vlag(PersoonVlag::OnlineGezocht)) {
        // Searched without result shows a grey 0. A person neither queued nor searched gets no
        // cell, which keeps "not searched" apart from "nothing found".
        uit += QStringLiteral("&nbsp;") + font + QStringLiteral("\" color=\"#999999\">&nbsp;0&nbsp;</FONT>");
    }
    return uit;
}

// Compares all biological parent links of both persons, without looking at the parent's sex or
// record. It can thus find a shared parent that OuderUit, which returns one parent per sex, does
// not report.
bool Stamboom::GemeenschappelijkeRelatie(const PERSOON_REC& p, const PERSOON_REC& q) const
{
    std::vector<RELATIE_IDX> vanP, vanQ;
    Relaties(p.Persoon.Nummer, vanP);
    Relaties(q.Persoon.Nummer, vanQ);
    for (const RELATIE_IDX& a : vanP) {
        if (a.Type != RelatieOuder || a.Subsoort != SubsoortBiologisch) continue;
        for (const RELATIE_IDX& b : vanQ)
            if (b.Type == RelatieOuder && b.Subsoort == SubsoortBiologisch && b.AnderePersoon == a.AnderePersoon)
                return true;
    }
    return false;
}

namespace {

// Stamboom::GetOuder over the relations of a person read once: a person with
// a thousand children is worded against many relatives, and its relations
// would otherwise be copied for each of the twenty parent look-ups.
std::uint32_t OuderUit(const Stamboom& boom, const std::vector<RELATIE_IDX>& relaties, std::int32_t subsoort,
                       std::uint8_t geslacht, std::uint32_t kandidaat)
{
    for (const RELATIE_IDX& r : relaties) {
        if (r.Type != RelatieOuder || r.Subsoort != subsoort) continue;
        if (kandidaat != 0 && r.AnderePersoon != kandidaat) continue;
        const PERSOON_REC ouder = boom.GeefPersoon(r.AnderePersoon);
        if (ouder.Persoon.Nummer != 0 && ouder.Persoon.Geslacht == geslacht) return r.AnderePersoon;
    }
    return 0;
}

} // namespace

// Words the relationship in two parts, a marker such as "[half]" and a word such as "broer".
// Parents of subsoort 0 are compared first, then those of the subsoorten 1 to 4, and the first
// match decides.
QString Stamboom::RelatieOmschrijving(const PERSOON_REC& p, const PERSOON_REC& q, std::int16_t soort, const QString& t,
                                      bool html, bool woord) const
{
    const std::uint32_t P = p.Persoon.Nummer, Q = q.Persoon.Nummer;
    // The same person gets no wording; in html the colour tag and the "<i>" are left open for the
    // caller to close.
    if (P == Q) return html ? PersoonKleurTag(p) + QStringLiteral("<i>") : QString();

    // The values are row numbers in kWoorden, so both must keep the same order.
    enum Groep { Geen, Kind, Ouder, Broer, Half };
    const bool ouders = soort == RelatieOuder;
    const bool oudersOfKinderen = soort == RelatieOuder || soort == RelatieKind;
    const std::vector<RELATIE_IDX> vanP = RelatiesVan(P), vanQ = RelatiesVan(Q);
    const auto ouderVan = [this, &vanP, &vanQ, P](std::uint32_t wie, std::int32_t subsoort,
                                                  std::uint8_t geslacht, std::uint32_t kandidaat) {
        return OuderUit(*this, wie == P ? vanP : vanQ, subsoort, geslacht, kandidaat);
    };
    // In FP, MP, FQ and MQ sex code 1 is the father and 0 the mother; 0 as result means none
    // found. For a parent relation the other person is the only candidate, so a second recorded
    // father or mother is not missed behind the first.
    const std::uint32_t FP = ouderVan(P, 0, 1, ouders ? Q : 0), MP = ouderVan(P, 0, 0, ouders ? Q : 0);
    const std::uint32_t FQ = ouderVan(Q, 0, 1, ouders ? P : 0), MQ = ouderVan(Q, 0, 0, ouders ? P : 0);
    static const char* const kSubsoorten[] = {"", "adoptie", "pleeg", "stief", "wettig"};

    QString marker;
    Groep groep = Geen;
    // The tests on subsoort 0 do not depend on s and so are settled in the first round, which puts
    // them before every marked kind. After that a lower s wins: "adoptie" before "pleeg".
    for (std::int32_t s = 1; s <= 4 && groep == Geen; ++s) {
        marker = QString::fromLatin1(kSubsoorten[s]);
        const std::uint32_t FPs = ouderVan(P, s, 1, oudersOfKinderen ? Q : 0);
        const std::uint32_t MPs = ouderVan(P, s, 0, oudersOfKinderen ? Q : 0);
        const std::uint32_t FQs = ouderVan(Q, s, 1, oudersOfKinderen ? P : 0);
        const std::uint32_t MQs = ouderVan(Q, s, 0, oudersOfKinderen ? P : 0);
        if (Q == FP || Q == MP) {
            marker.clear();
            groep = Kind;
        } else if (P == FQ || P == MQ) {
            marker.clear();
            groep = Ouder;
        } else if ((FP != 0 || FQ != 0 || MP != 0 || MQ != 0) && FP == FQ && MP == MQ) {
            // Parents missing on both sides count as equal: FP = FQ = 5 with both mothers 0 still
            // makes full siblings. At least one parent must be known, or two persons without
            // parents would match.
            marker.clear();
            groep = Broer;
        } else if ((FP != 0 && FQ != 0 && FP == FQ && MP != MQ) || (MP != 0 && MQ != 0 && MP == MQ && FP != FQ)) {
            // One shared parent and a difference in the other. An unknown parent on one side is a
            // difference too: FP = FQ = 5, MP = 7 and MQ = 0 gives half.
            marker = QStringLiteral("half");
            groep = Half;
        } else if ((FPs != 0 && Q == FPs) || (MPs != 0 && Q == MPs)) {
            // The marker keeps the name of the current kind here, unlike in the branches above.
            groep = Kind;
        } else if ((FQs != 0 && P == FQs) || (MQs != 0 && P == MQs) || (FPs != 0 && P == FPs) ||
                   (MPs != 0 && P == MPs)) {
            groep = Ouder;
        } else if ((FPs != 0 && FPs == FQ) || (FQs != 0 && FQs == FP) || (MPs != 0 && MPs == MQ) ||
                   (MQs != 0 && MQs == MP)) {
            // A parent of this kind on one side is the subsoort 0 parent of the same sex on the
            // other.
            groep = Broer;
        } else if (s == 4) {
            // Nothing matched in four rounds. The marker still holds "wettig" from this round and
            // must be replaced, or unrelated persons would be shown with it.
            marker = GemeenschappelijkeRelatie(p, q) ? QStringLiteral("...") : QString();
        }
    }

    static const char* const kWoorden[][3] = {{"", "", ""},
                                              {"dochter", "zoon", "kind"},
                                              {"moeder", "vader", "ouder"},
                                              {"zus", "broer", "broer of zus"},
                                              {"zus", "broer", "broer of -zus"}};
    QString woordTekst;
    const std::uint8_t geslacht = q.Persoon.Geslacht;
    // Sex codes 0, 1 and 2 pick the column; the limit keeps a higher code from reading past the
    // row.
    if (woord && groep != Geen && geslacht <= 2) woordTekst = Vertaal(QString::fromLatin1(kWoorden[groep][geslacht]));
    const QString markerTekst =
        marker.isEmpty() ? QString() : Vertaal(QStringLiteral("[") + marker + QStringLiteral("]"));

    if (!html) return markerTekst.isEmpty() ? woordTekst : markerTekst + QLatin1Char(' ') + woordTekst;
    // The marker and the word are texts of the translation table: markup there
    // shows as written, never as markup of the cell.
    const QString tag = PersoonKleurTag(p);
    // The first colour tag is closed before t, so t keeps the colour of its surroundings. The
    // second stays open for the caller to close.
    return tag + HtmlEscape(markerTekst) + QStringLiteral("</font>") + t + tag + HtmlEscape(woordTekst);
}
