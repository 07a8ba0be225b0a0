/*
 * Words the kinship of two persons in Dutch from a pair of ancestor numbers, whose bits below the
 * leading 1 are the steps up to the common ancestor. MaakTabel runs once, when the single list is
 * first asked for, and has Naam and Pad compose a name and a path for each near pair. RelationText
 * answers from that sorted table; a generated ancestor name or a degree covers pairs outside it.
 * The table keeps the Dutch source words, and Vertaal is applied at each request.
 * InstalleerKinshipWording installs a forwarder, which leaves the table unmade until a wording is
 * wanted.
 */
#include "kinship/DescriptionList.h"

#include "base/Translate.h"
#include "person/KinPair.h"
#include "person/Woorden.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>

namespace kinship {

namespace {

using Woorden = std::array<const char*, 2>;     // by bit: 0 the father's side, 1 the mother's
using DrieWoorden = std::array<const char*, 3>; // by sex: 0 female, 1 male, 2 unknown

// The words of a path, by the bit of a step (0 father, 1 mother).
constexpr Woorden P{"vader", "moeder"};
constexpr Woorden Ps{"vaders", "moeders"};
constexpr Woorden Z{"zijn", "haar"};
// Indexed by path bit, so male comes first; T below is indexed by sex, where female comes first.
// Swapping the two indexes reverses the words.
constexpr Woorden C{"zoon", "dochter"};
constexpr Woorden S{"broer", "zus"};
constexpr Woorden Ss{"broers", "zusters"};
constexpr Woorden S2{"broer", "zuster"};
constexpr Woorden K{"vaderskant", "moederskant"};
// By the relative's sex.
constexpr DrieWoorden T{"dochter", "zoon", "kind"};
constexpr DrieWoorden S3{"zus", "broer", "broer of zus"};
constexpr DrieWoorden S3h{"halfzus", "halfbroer", "halfbroer of halfzus"};

// Female word, male word, and "male of female" for unknown sex.
QString Collateraal(const QString& vrouw, const QString& man, std::uint32_t sex)
{
    if (sex == 0) return vrouw;
    if (sex == 1) return man;
    return man + QStringLiteral(" of ") + vrouw;
}

// gA and gB must be the generations of a and of the relative's number. The prefix arrays are
// indexed without a check and just span the ranges MaakTabel loops over, so longer loops there
// need more prefixes here.
QString Naam(std::uint64_t a, int gA, int gB, std::uint32_t sex, bool full)
{
    if (gA == 0 && gB == 0) return QStringLiteral("proband");
    // The relative is the ancestor itself, so the low bit of a decides father or mother and sex is
    // not used: a = 8 has gA 3 and gives "overgrootvader".
    if (gB == 0) {
        static const char* const voor[] = {"", "groot", "overgroot", "betovergroot"};
        return QString::fromUtf8(voor[gA - 1]) + QString::fromUtf8(P[a & 1]);
    }
    if (gA == 0) {
        static const char* const voor[] = {"", "klein", "achterklein"};
        return QString::fromUtf8(voor[gB - 1]) + QString::fromUtf8(T[sex]);
    }
    if (gA == 1 && gB == 1) {
        if (full) return QString::fromUtf8(S3[sex]);
        static const char* const half[] = {"[half] zus", "[half] broer", "[half] broer of -zus"};
        return QString::fromUtf8(half[sex]);
    }
    if (gB == 1) {
        static const char* const voor[] = {"", "oud", "overoud"};
        // The parents' siblings (gA 2) take no prefix, hence the offset: a = 12 with gB 1 has gA 3
        // and gives "oudoom" or "oudtante".
        const QString v = QString::fromUtf8(voor[gA - 2]);
        return Collateraal(v + QStringLiteral("tante"), v + QStringLiteral("oom"), sex);
    }
    // One word pair serves both a sibling's child (gA 1) and a first cousin (gA 2).
    if (gB == 2 && gA <= 2) return Collateraal(QStringLiteral("nicht"), QStringLiteral("neef"), sex);
    return Collateraal(QStringLiteral("achternicht"), QStringLiteral("achterneef"), sex);
}

QString Pad(std::uint64_t a, std::uint64_t b, int gA, int gB, std::uint32_t sex, bool full)
{
    // a(i): the i-th step up from the proband; c(i): from the relative.
    const auto ai = [&](int i) { return int((a >> (gA - i)) & 1); };
    // Step 1 is the bit right under the leading 1: for b = 12 (1100) the steps are 1, 0, 0, so the
    // relative's mother, her father and his father.
    const auto ci = [&](int i) { return int((b >> (gB - i)) & 1); };
    const QString h = full ? QString() : QStringLiteral("half");
    const auto w = [](const char* s) { return QString::fromUtf8(s); };
    const QString t = w(T[sex]);
    const QString s3 = full ? w(S3[sex]) : w(S3h[sex]);
    QStringList d;
    // Both generations are single digits here, so the tens are the proband's steps and the units
    // the relative's: case 31 is three up and one down.
    switch (gA * 10 + gB) {
    case 20:
        d << w(Ps[ai(1)]) << w(P[ai(2)]);
        break;
    case 30:
        // The possessive follows the sex of the person just named, so it takes step 2, not step 3:
        // a = 9 gives "vaders vader zijn moeder".
        d << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)]) << w(P[ai(3)]);
        break;
    case 40:
        d << w(P[ai(4)]) << w("van") << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)]) << w(P[ai(3)]);
        break;
    case 2:
        d << t << w("van") << w(C[ci(1)]);
        break;
    case 3:
        // Step 2 is the proband's child and step 1 the grandchild, so they are spelled in reverse:
        // b = 12 gives "kind van zoons dochter" for unknown sex. The last step is the proband and
        // is left out.
        d << t << w("van") << w(C[ci(2)]) + QStringLiteral("s") << w(C[ci(1)]);
        break;
    case 11:
        // A full sibling keeps an empty path, as the name says it all; a half sibling gets the
        // side of the shared parent.
        if (!full) {
            static const char* const half[] = {"halfzus", "halfbroer", "halfbroer of -zus"};
            d << w(half[sex]) << w("van") << w(K[ai(1)]);
        }
        break;
    case 12:
        d << t << w("van") << h + w(S[ci(1)]);
        if (!full) d << w("van") << w(K[ai(1)]);
        break;
    case 13:
        d << t << w("van") << h + w(Ss[ci(2)]) << w(C[ci(1)]);
        break;
    case 21:
        d << w(Ps[ai(1)]) << s3;
        // The last step of a tells which grandparent is shared, which matters for half blood only:
        // a = 6 with a male relative gives "moeders halfbroer van vaderskant".
        if (!full) d << w("van") << w(K[ai(2)]);
        break;
    case 22:
        d << t << w("van") << w(Ps[ai(1)]) << h + w(S[ci(1)]);
        break;
    case 23:
        d << t << w("van") << w(Ps[ai(1)]) << h + w(S2[ci(2)]) << w(Z[ci(2)]) << w(C[ci(1)]);
        break;
    case 31:
        // The shared ancestor (step 3) is not spelled: a = 12 with a full-blood male relative
        // gives "moeders vader zijn broer".
        d << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)]) << s3;
        break;
    case 32:
        d << t << w("van") << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)]) << h + w(S[ci(1)]);
        break;
    case 33:
        d << t << w("van") << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)]) << h + w(Ss[ci(2)]) << w(C[ci(1)]);
        break;
    case 41:
        d << s3 << w("van") << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)]) << w(P[ai(3)]);
        break;
    case 42:
        d << t << w("van de") << h + w(S[ci(1)]) << w("van") << w(Ps[ai(1)]) << w(P[ai(2)]) << w(Z[ai(2)])
          << w(P[ai(3)]);
        break;
    default:
        break; // the proband, parents and children: no path
    }
    return d.join(QLatin1Char(' '));
}

// Adds six rows per pair, each sex in full and half blood, also where blood makes no difference,
// so that a lookup finds its exact row.
void Rijen(std::vector<KinTerm>& tabel, std::uint64_t a, std::uint64_t b)
{
    const int gA = Generatie(a), gB = Generatie(b);
    for (std::uint32_t sex = 0; sex < 3; ++sex)
        for (std::uint32_t full : {1u, 0u})
            tabel.push_back(
                {a, b, sex, full, Naam(a, gA, gB, sex, full != 0), Pad(a, b, gA, gB, sex, full != 0)});
}

std::vector<KinTerm> MaakTabel()
{
    std::vector<KinTerm> tabel;
    // 31 rows for the proband and ancestors, then six for each of 14 descendant, 98 and 48
    // collateral pairs: 31 + 6 * 160 = 991.
    tabel.reserve(991);
    // The proband and its ancestors up to the 4th generation: one row, whatever the sex.
    for (std::uint64_t a = 1; a <= 31; ++a)
        tabel.push_back({a, 1, 0, 1, Naam(a, Generatie(a), 0, 0, true), Pad(a, 1, Generatie(a), 0, 0, true)});
    for (std::uint64_t b = 2; b <= 15; ++b)
        Rijen(tabel, 1, b);
    // b starts at the parity of a and goes up by 2, because the low bit on both sides names the
    // same common ancestor: even a man, odd a woman.
    for (std::uint64_t a = 2; a <= 15; ++a)
        for (std::uint64_t b = 2 + (a & 1); b <= 15; b += 2)
            Rijen(tabel, a, b);
    for (std::uint64_t a = 16; a <= 31; ++a)
        for (std::uint64_t b = 2 + (a & 1); b <= 7; b += 2)
            Rijen(tabel, a, b);
    // The loops do not add the rows in key order, and the binary search in RelationText needs them
    // sorted by A and B.
    std::sort(tabel.begin(), tabel.end(), [](const KinTerm& x, const KinTerm& y) {
        return std::tie(x.A, x.B, x.Sex, x.FullBlood) < std::tie(y.A, y.B, y.Sex, y.FullBlood);
    });
    return tabel;
}

} // namespace

DescriptionList::DescriptionList() : m_table(MaakTabel()) {}

const DescriptionList& DescriptionList::Instance()
{
    static const DescriptionList lijst;
    return lijst;
}

QString DescriptionList::RelationText(std::uint64_t a, std::uint64_t b, std::uint32_t sex, bool fullBlood,
                                      int form, bool collateralDegree) const
{
    if (form < 0 || form > 2) return QString();
    const int gA = Generatie(a);
    // A direct ancestor from the 5th generation on: the generated name, by sex.
    if (b == 1 && a >= 32 && gA + 1 <= 65) {
        // Here the sex argument picks the word, whereas the table's ancestor rows take it from the
        // low bit of a.
        const char* ouder = sex == 0 ? "moeder" : sex == 1 ? "vader" : "ouder";
        return GeneratieNaam(gA + 1) + Vertaal(QString::fromUtf8(ouder));
    }
    const auto eerste =
        std::lower_bound(m_table.begin(), m_table.end(), std::pair(a, b),
                         [](const KinTerm& r, const std::pair<std::uint64_t, std::uint64_t>& k) {
                             return std::tie(r.A, r.B) < std::tie(k.first, k.second);
                         });
    if (eerste != m_table.end() && eerste->A == a && eerste->B == b) {
        // The first row of the key stands in when none matches sex and blood. Ancestors rely on
        // this: their single row is stored as sex 0, full blood, and must answer for a man too.
        auto rij = eerste;
        for (auto it = eerste; it != m_table.end() && it->A == a && it->B == b; ++it)
            if (it->Sex == sex && it->FullBlood == (fullBlood ? 1u : 0u)) {
                rij = it;
                break;
            }
        if (form == 0) return Vertaal(rij->Name);
        if (form == 1) return Vertaal(rij->Path);
        QString tekst = Vertaal(rij->Name);
        // Gives for example "grootvader (vaders vader)" for a = 4; without a path the name stands
        // alone, with no empty parentheses.
        if (!rij->Path.isEmpty()) tekst += QStringLiteral(" (") + Vertaal(rij->Path) + QStringLiteral(")");
        return tekst;
    }
    // The degree: the generations on both sides together.
    if (!(a == 1 || b == 1 || (collateralDegree && ((a ^ b) & 1) == 0))) return QString();
    // With both numbers above 1, the pair gets here only if the caller allows degrees and the low
    // bits agree. For 16 and 8 the degree is 4 + 3 = 7: "7de gr." for form 0, else "verwant in 7de
    // graad".
    const int n = gA + Generatie(b);
    QString tekst;
    if (form != 0) tekst = Vertaal(QStringLiteral("verwant in")) + QLatin1Char(' ');
    tekst += QString::number(n);
    // Dutch ordinals: 1ste, 8ste and 20ste, but 2de, 7de and 19de.
    tekst += Vertaal(n == 1 || n == 8 || n > 19 ? QStringLiteral("ste") : QStringLiteral("de"));
    tekst += QLatin1Char(' ');
    tekst += Vertaal(form == 0 ? QStringLiteral("gr.") : QStringLiteral("graad"));
    return tekst;
}

namespace {

// The table is made and sorted at the first wording asked, not when the
// program installs its services at start-up: a start with no tree words no
// kinship before its window is up.
class WordingOnFirstUse final : public VerwantschapBenaming
{
public:
    QString RelationName(std::uint64_t a, std::uint64_t b, std::uint8_t sex, bool fullBlood,
                         int degree) const override
    {
        // The list is fetched at each call and not kept as a member, since holding it would make
        // the table when this object is constructed.
        return DescriptionList::Instance().RelationName(a, b, sex, fullBlood, degree);
    }
    QString RelationNameWithPath(std::uint64_t a, std::uint64_t b, std::uint8_t sex, bool fullBlood,
                                 int degree) const override
    {
        return DescriptionList::Instance().RelationNameWithPath(a, b, sex, fullBlood, degree);
    }
};

} // namespace

void InstalleerKinshipWording()
{
    InstalleerVerwantschapBenaming(std::make_shared<const WordingOnFirstUse>());
}

} // namespace kinship
