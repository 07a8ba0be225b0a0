// Name prefixes split off surnames, and the text numbers the tree's records
// use (what the removal of unused texts must keep).

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "tree/BoomVoortgang.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace {

// Longer and multi-word prefixes first, single letters last ("by" twice).
constexpr const char* kTussenvoegsels[] = {
    "de die le", "de van der", "uijt te de", "uit te de", "uyt te de", "aan den", "aan der", "aan de",
    "aan het", "aan t", "aan 't", "auf dem", "auf den", "auf der", "auf ter", "aus 'm", "aus dem", "aus den",
    "aus der", "aus m", "am de", "an de", "bij de", "bij den", "bij het", "bij t", "bij 't", "by 't", "by de",
    "by den", "by het", "by t", "boven d", "boven de", "boven d'", "de die", "de l'", "de l", "de las", "de la",
    "de les", "de le", "de los", "de ls", "die le", "door t", "door 't", "door het", "dr ht", "dr t", "in 't",
    "in den", "in der", "in de", "in dn", "in dr", "in het", "in ht", "in t", "met de", "onder 't", "onder den",
    "onder de", "onder het", "onder t", "op 't", "op den", "op de", "op dn", "op der", "op gen", "op het",
    "op ht", "op ten", "op t", "over 't", "over de", "over den", "over het", "over t", "tussen de", "tussen t",
    "tussen 't", "tussen het", "uijt 't", "uijt den", "uijt der", "uijt de", "uijt het", "uijt ten", "uijt t",
    "uit 't", "uit den", "uit der", "uit de", "uit het", "uit ten", "uit t", "ut de", "ut dn", "ut dr", "ut ht",
    "ut t", "uyt 't", "uyt den", "uyt der", "uyt de", "uyt het", "uyt t", "uyt ten", "van van de", "van den",
    "van der", "van gen", "van het", "van de l'", "van de l", "van de", "van 't", "van la", "van le", "van s",
    "van t", "van ter", "vn de", "vn dn", "vn dr", "vn ht", "vn la", "vn s", "vn t", "von 't", "von dem",
    "von den", "von der", "von t", "voor 't", "voor den", "voor der", "voor de", "voor in t", "voor in 't",
    "vor der", "a d", "a h", "a t", "b d", "b h", "b t", "d l", "i d", "i h", "i t", "o d", "o h", "o t", "u d",
    "u h", "u t", "v d", "v h", "v s", "v t", "'s", "'t", "aan", "ad", "af", "ah", "al", "am", "at", "auf",
    "aus", "au", "bd", "bel", "ben", "be", "bh", "bij", "bin", "by", "bt", "by", "d'", "dalla", "dal'", "dal",
    "da", "das", "ddl", "dc", "dd", "dds", "dh", "deca", "dedie", "degli", "dei", "della", "del", "den", "der",
    "des", "de", "di", "dl", "dn", "do", "don", "dos", "dr", "ds", "du", "dvd", "el", "het", "ht", "id", "ih",
    "im", "in", "it", "l'", "las", "la", "les", "le", "los", "lo", "ls", "mac", "mc", "od", "of", "og", "oh",
    "onder", "on", "op", "ot", "over", "ov", "s'", "ten", "ter", "te", "thoe", "tho", "thor", "to", "tn", "toe",
    "tot", "tr", "ud", "uh", "uijt", "uit", "unter", "un", "utd", "ut", "uyt", "vanden", "vander", "vande",
    "van", "vd", "vdl", "vdm", "ver", "vg", "vh", "vit", "vl", "vn", "vom", "von", "voor", "vor", "v", "vs",
    "vt", "vvd", "zum", "zur", "zua", "b", "d", "i", "l", "o", "s", "t", "u", "z",
};
// Pins the length of the table, the second "by" included, so an entry dropped or added by accident
// stops the build.
static_assert(std::size(kTussenvoegsels) == 298);

// Keeps the order of the table, because VoorvoegselSplitsing takes the first entry that fits: were
// "van" tried before "van den", "van den Berg" would split into "van" and "den Berg".
const std::vector<QString>& Tussenvoegsels()
{
    static const std::vector<QString> lijst = [] {
        std::vector<QString> uit;
        for (const char* t : kTussenvoegsels) uit.push_back(QString::fromUtf8(t));
        return uit;
    }();
    return lijst;
}

// The same entries for a lookup of a whole name, where order plays no part and the double "by"
// falls together.
const QSet<QString>& TussenvoegselSet()
{
    static const QSet<QString> set(Tussenvoegsels().begin(), Tussenvoegsels().end());
    return set;
}

// Lower case in the letters A to Z only, so positions stay those of the name.
QString KleineLetters(const QString& tekst)
{
    QString uit = tekst;
    // In ASCII the two cases lie 32 apart, so 'V' (86) becomes 'v' (118). One unit replaces one
    // unit, where a full Unicode lowering can change the length.
    for (QChar& c : uit)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return uit;
}

} // namespace

// Answers the prefix and the rest of the surname, trimmed and in their own spelling: matching is
// done on a lowered copy, cutting on the original, so "Van Dijk" gives "Van" and "Dijk". The
// prefix is empty when none is found, the rest when the name is nothing but a prefix.
std::pair<QString, QString> Stamboom::VoorvoegselSplitsing(const QString& achternaam)
{
    const qsizetype woord = achternaam.indexOf(QStringLiteral("Tussenvoegsel"));
    if (woord >= 0) {
        // The prefix is as long as the text up to its first blank, from the
        // word on; the rest follows it.
        const qsizetype blank = achternaam.indexOf(QLatin1Char(' ')) + 1;
        // Without a blank the length is -1 + 1 = 0: the prefix stays empty and the text from the
        // word on is the surname. "Tussenvoegsel Jansen" has its blank at 13, so 14 characters go
        // to the prefix and "Jansen" remains.
        return {achternaam.mid(woord, blank).trimmed(), achternaam.mid(woord + blank).trimmed()};
    }
    const QString l = KleineLetters(achternaam);
    // Apart from a match of the whole name, the tests in the loop need a blank beside the prefix
    // or an apostrophe at its end. A name with neither can therefore do with one set lookup.
    if (!l.contains(QLatin1Char(' ')) && !l.contains(QLatin1Char('\''))) {
        // Only a name that is a prefix as a whole can match.
        if (TussenvoegselSet().contains(l)) return {achternaam.trimmed(), QString()};
        return {QString(), achternaam.trimmed()};
    }
    for (const QString& e : Tussenvoegsels()) {
        const qsizetype p = l.indexOf(e);
        if (p < 0) continue;
        const qsizetype n = e.size();
        // The test for equality comes first to keep l.at(n) inside the name: a name that starts
        // with the entry and differs from it is longer than n. The cut at n + 1 skips the blank.
        if (p == 0 && (l == e || l.at(n) == QLatin1Char(' ')))
            return {achternaam.left(n).trimmed(), achternaam.mid(n + 1).trimmed()};
        // A prefix ending in an apostrophe may stand directly against the name: "d'Hondt" has n =
        // 2 and gives "d'" and "Hondt".
        if (p == 0 && (l == e || e.endsWith(QLatin1Char('\''))))
            return {achternaam.left(n).trimmed(), achternaam.mid(n).trimmed()};
        // A prefix behind the name counts too: in "Berg van den" the entry "van den" has p = 5 and
        // n = 7, together the full length of 12, which gives "van den" and "Berg".
        if (p > 0 && l.at(p - 1) == QLatin1Char(' ') && p + n == l.size())
            return {achternaam.right(n).trimmed(), achternaam.left(p).trimmed()};
    }
    return {QString(), achternaam.trimmed()};
}

void Stamboom::SplitsTussenvoegsel(const QString& achternaam, std::uint32_t& achternaamNummer,
                                   std::uint32_t& tussenvoegselNummer)
{
    // Both numbers start at 0, so an empty prefix or an absent store leaves a 0, which
    // TussenvoegselsConverteren reads as no prefix.
    achternaamNummer = 0;
    tussenvoegselNummer = 0;
    const auto [voorvoegsel, rest] = VoorvoegselSplitsing(achternaam);
    if (!voorvoegsel.isEmpty()) {
        if (TxtFile<char16_t>* store = Tekstbestand(stwf::Tussenvoegsel)) tussenvoegselNummer = store->SetText(voorvoegsel, true);
    }
    if (TxtFile<char16_t>* store = Tekstbestand(stwf::Achternaam)) achternaamNummer = store->SetText(rest, true);
}

// Splits the surnames of persons that have no prefix yet, writes the changed records and refills
// the person list. A failed write ends the run at once, before the refill; a later run passes over
// the records already written, since their prefix is no longer 0.
bool Stamboom::TussenvoegselsConverteren(BoomVoortgang* balk)
{
    const auto stap = [balk] {
        if (balk) balk->Stap();
    };
    TxtFile<char16_t>* achternamen = Tekstbestand(stwf::Achternaam);
    if (achternamen == nullptr) return false;
    // One split per surname text, however many persons carry it.
    struct Splitsing
    {
        std::uint32_t achternaam = 0;
        std::uint32_t tussenvoegsel = 0;
    };
    std::unordered_map<std::uint32_t, Splitsing> gesplitst;
    const std::uint32_t aantal = m_personen.SortedCount();
    // One step for each person in the loop and one for each person after the refill, so 3 persons
    // give a maximum of 7. The sum is made in 64 bits and capped, because the bar takes an int.
    if (balk) balk->ZetMaximum(static_cast<int>(std::min<std::uint64_t>(2ull * aantal + 1, INT_MAX)));
    for (std::uint32_t i = 0; i < aantal; ++i) {
        stap();
        // The stored record, never the privacy-filtered copy: that would write a
        // hidden person's blanked fields back.
        std::optional<PERSOON_REC> persoon = m_personen.Find(m_personen.SortedAt(i));
        if (!persoon || persoon->Persoon.Tussenvoegsel != 0 || persoon->Persoon.Achternaam <= 0) continue;
        const auto nummer = static_cast<std::uint32_t>(persoon->Persoon.Achternaam);
        auto at = gesplitst.find(nummer);
        if (at == gesplitst.end()) {
            Splitsing s;
            const auto [voorvoegsel, rest] = VoorvoegselSplitsing(achternamen->Tekst(nummer));
            // The split is tried first without storing, so a surname without a prefix adds nothing
            // to the text stores. Its entry in the map keeps zeros, and the next person with that
            // surname is passed over without a new split.
            if (!voorvoegsel.isEmpty()) SplitsTussenvoegsel(achternamen->Tekst(nummer), s.achternaam, s.tussenvoegsel);
            at = gesplitst.emplace(nummer, s).first;
        }
        if (at->second.tussenvoegsel == 0) continue;
        PERSOON record = persoon->Persoon;
        record.Achternaam = static_cast<std::int32_t>(at->second.achternaam);
        record.Tussenvoegsel = at->second.tussenvoegsel;
        if (!Personen.Write(record, static_cast<std::uint32_t>(record.Slot), true)) return false;
    }
    // The loop walks the list by index, so the list is filled anew only after the last write.
    const bool gelezen = VulPersonenlijst();
    // The person file is read in one go: the bar moves on by the persons read.
    for (std::uint32_t i = 0; i < m_personen.Count(); ++i)
        stap();
    return gelezen;
}
