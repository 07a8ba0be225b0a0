// The person checker: the rule groups of one person, the duplicate test of two.

#include "checks/afControle.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"
#include "person/RelatieIdx.h"
#include "tree/GewijzigdePersonen.h"
#include "tree/Stamboom.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace {

const QString kRegeleinde = QStringLiteral("\r\n");

QString V(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

QString Getal(std::uint64_t n)
{
    return QString::number(n);
}

// A finding with its number: tekst, a space, n, then tussen and na; made in one
// allocation, as nearly every finding of a run has a number.
QString MetNummer(const QString& tekst, std::uint64_t n, QStringView tussen = {}, QStringView na = {})
{
    // The largest 64-bit number has 20 digits, so to_chars cannot run out of room and its error
    // code needs no test.
    char cijfers[24];
    const auto eind = std::to_chars(cijfers, cijfers + sizeof cijfers, n).ptr;
    const auto lengte = static_cast<qsizetype>(eind - cijfers);
    QString uit;
    uit.reserve(tekst.size() + 1 + lengte + tussen.size() + na.size());
    uit += tekst;
    uit += QLatin1Char(' ');
    uit += QLatin1String(cijfers, lengte);
    uit += tussen;
    uit += na;
    return uit;
}

// A date rule: both dates set, and the order certain.
int ZekereVolgorde(std::uint32_t a, std::uint32_t b)
{
    // 0 means no date. It has to be caught before the comparison, or a missing date would be
    // ordered like a real one and give false findings.
    if (a == 0 || b == 0) return 0;
    bool zeker = true;
    const int r = objDate::Compare(objDate(a), objDate(b), &zeker);
    // An uncertain order answers 0, the same as equal dates, so a rule built on this reports
    // proven contradictions and keeps quiet about vague dates.
    return zeker ? r : 0;
}
// Strictly after: equal, missing and uncertain dates all give false. Negating it therefore does
// not mean "before or equal"; use Voor for the other direction.
bool Na(std::uint32_t a, std::uint32_t b)
{
    return ZekereVolgorde(a, b) > 0;
}
bool Voor(std::uint32_t a, std::uint32_t b)
{
    return ZekereVolgorde(a, b) < 0;
}

// A bound ("before", "after") becomes the nearest exact date; no date stays none.
std::uint32_t Exact(std::uint32_t datum)
{
    if (datum == 0) return 0;
    objDate d(datum);
    d.ResolveQualifier();
    return d.Value();
}

bool Eerder(std::uint32_t a, std::uint32_t b)
{
    return objDate::IsEarlier(objDate(a), objDate(b));
}
bool Later(std::uint32_t a, std::uint32_t b)
{
    return objDate::IsLater(objDate(a), objDate(b));
}

// Whether the dates prove a moment at which both persons were alive: none of
// the exceptions of the sibling rule holds (plain comparisons, no date earlier
// than any date).
bool TegelijkInLeven(std::uint32_t ps, std::uint32_t pe, std::uint32_t ss, std::uint32_t se)
{
    // From here to the sixth test every pair of missing dates is turned away: both dates of one
    // person, both starts, both ends, or the end of one with the start of the other. Past them at
    // most one of the four dates is missing, which the tests below rely on.
    if (!ps && !pe) return false;
    if (!ss && !se) return false;
    if (!ps && !ss) return false;
    if (!pe && !se) return false;
    if (!pe && !ss) return false;
    if (!ps && !se) return false;
    // Without an end date the person is only known to be alive at the start, so that moment must
    // not lie before the other's start. Starts of 1850 and 1852 with the first end missing prove
    // nothing, even if the second life ran to 1855.
    if (ps && !pe && Eerder(ps, ss)) return false;
    if (ss && !se && Eerder(ss, ps)) return false;
    // With all four dates known only this test and the next decide: neither life may start after
    // the other has ended.
    if (ps && se && Later(ps, se)) return false;
    if (ss && pe && Later(ss, pe)) return false;
    // With only an end date known, that end must fall strictly between the other's start and end
    // to prove a shared moment. The next line is the mirror image.
    if (pe && !ps && (!Later(pe, ss) || !Eerder(pe, se))) return false;
    if (se && !ss && (!Later(se, ps) || !Eerder(se, pe))) return false;
    return true;
}

// The dates a partner-relation rule compares.
enum class Veld
{
    Ondertrouw,
    Begin,
    Kerk,
    Einde,
    Levensbegin,
    Levenseinde
};

// One comparison of two dates. vorm is indexed by the relation form of the marriage record; a
// nullptr, or an entry left out of the initializer and so null, means that the rule does not apply
// to that form.
struct RelatieRegel
{
    Veld a;
    Veld b;
    bool na; // a after b; else a before b
    const char* vorm[6];
};

// The rules on a partner relation's dates, with the message per relation form.
constexpr RelatieRegel kRelatieRegels[] = {
    {Veld::Ondertrouw,
     Veld::Levensbegin,
     false,
     {"Datum ondertrouw voor datum geboorte", "Datum aangifte registratie partnerschap voor datum geboorte"}},
    {Veld::Ondertrouw,
     Veld::Levenseinde,
     true,
     {"Datum ondertrouw na datum overlijden", "Datum aangifte registratie partnerschap na datum overlijden"}},
    {Veld::Begin,
     Veld::Levensbegin,
     false,
     {"Datum burgerlijk huwelijk voor datum geboorte", "Datum registratie partnerschap voor datum geboorte",
      "Datum begin samenleven voor datum geboorte", "Datum begin relatie voor datum geboorte", nullptr,
      "Datum begin onbekende relatie voor datum geboorte"}},
    {Veld::Begin,
     Veld::Levenseinde,
     true,
     {"Datum burgerlijk huwelijk na datum overlijden", "Datum registratie partnerschap na datum overlijden",
      "Datum begin samenleven na datum overlijden", "Datum begin relatie na datum overlijden", nullptr,
      "Datum begin onbekende relatie na datum overlijden"}},
    {Veld::Kerk,
     Veld::Levensbegin,
     false,
     {"Datum kerkelijk huwelijk voor datum geboorte", nullptr,
      "Datum samenlevingscontract voor datum geboorte"}},
    {Veld::Kerk,
     Veld::Levenseinde,
     true,
     {"Datum kerkelijk huwelijk na datum overlijden", nullptr,
      "Datum samenlevingscontract na datum overlijden"}},
    {Veld::Einde,
     Veld::Levensbegin,
     false,
     {"Datum scheiding voor datum geboorte",
      "Datum ontbinding geregistreerd partnerschap voor datum geboorte",
      "Datum einde samenleven voor datum geboorte", "Datum einde relatie voor datum geboorte", nullptr,
      "Datum einde onbekende relatie voor datum geboorte"}},
    {Veld::Einde,
     Veld::Levenseinde,
     true,
     {"Datum scheiding na datum overlijden",
      "Datum ontbinding geregistreerd partnerschap na datum overlijden",
      "Datum einde samenleven na datum overlijden", "Datum einde relatie na datum overlijden", nullptr,
      "Datum einde onbekende relatie na datum overlijden"}},
    {Veld::Ondertrouw,
     Veld::Begin,
     true,
     {"Datum ondertrouw na datum burgerlijk huwelijk",
      "Datum aangifte geregistreerd partnerschap na datum registratie partnerschap"}},
    {Veld::Ondertrouw, Veld::Kerk, true, {"Datum ondertrouw na datum kerkelijk huwelijk"}},
    {Veld::Ondertrouw,
     Veld::Einde,
     true,
     {"Datum ondertrouw na datum scheiding",
      "Datum aangifte geregistreerd partnerschap na datum ontbintenis geregistreerd partnerschap"}},
    {Veld::Begin, Veld::Kerk, true, {"Datum huwelijk na datum kerkelijk huwelijk"}},
    {Veld::Begin,
     Veld::Einde,
     true,
     {"Datum huwelijk na datum scheiding",
      "Datum geregistreerd partnerschap na datum ontbintenis geregistreerd partnerschap",
      "Datum begin samenleven na datum einde samenleven", "Datum begin relatie na datum einde relatie",
      nullptr, "Datum begin onbekende relatie na datum einde onbekende relatie"}},
    {Veld::Kerk,
     Veld::Einde,
     true,
     {"Datum kerkelijk huwelijk na datum scheiding", nullptr,
      "Datum samenlevingscontract na datum einde samenleven"}},
};

// The two life dates come from the person and the other four from the relation, so a rule in the
// table can compare either kind without knowing where it is stored. A date that is not set comes
// back as 0, which makes the rule silent.
std::uint32_t DatumVan(Veld veld, const ControleHuwelijk& h, const ControlePersoon& p)
{
    switch (veld) {
    case Veld::Ondertrouw:
        return h.Ondertrouw;
    case Veld::Begin:
        return h.Begin;
    case Veld::Kerk:
        return h.Kerk;
    case Veld::Einde:
        return h.Einde;
    case Veld::Levensbegin:
        return p.Levensbegin();
    case Veld::Levenseinde:
        return p.Levenseinde();
    }
    return 0;
}

QString NietGevonden(const QString& begin)
{
    return begin + V(" niet gevonden: voer bestandscontrole en -reparatie uit");
}

// From this many children on a family is kept for the rest of the run.
constexpr std::size_t kGrootGezin = 32;

} // namespace

// The children of a set of parents, each once in the order collected, with the
// positions of each first name among them.
struct afControle::Gezin
{
    // A child's index here is its position in the family; findings show it plus one.
    std::vector<std::uint32_t> kinderen;
    // Indexes into kinderen, not person numbers. Children without a first name have a position but
    // no entry here.
    QHash<QString, std::vector<std::uint32_t>> perNaam;
};

// Fixes the settings and today's date at one moment, so that everything checked with these options
// is measured against the same day, even when the work passes midnight.
ControleOpties ControleOpties::UitInstellingen()
{
    ControleOpties o;
    o.Check = Nsprogrammasettings::ProgramSettings.Check;
    o.Vandaag = objDate::Today();
    return o;
}

// Builds the text of a row only when it is wanted, because the ending of the age line depends on
// whether the marking was written. A result without findings gives an empty text, without even the
// label.
QString ControleUitkomst::Tekst(bool gemarkeerd) const
{
    if (Regels.isEmpty()) return QString();
    const QString merk = VoorstelRegel >= 0 ? (gemarkeerd ? V("(automatisch gemarkeerd als overleden)")
                                                          : V("(niet gemarkeerd als overleden)"))
                                            : QString();
    // The sum is the exact final length: the label, the mark if there is one, and each line with
    // its line end. Anything added to the text below belongs in this sum too.
    qsizetype lengte = Label.size() + kRegeleinde.size() + merk.size();
    for (const QString& regel : Regels)
        lengte += regel.size() + kRegeleinde.size();
    QString tekst;
    tekst.reserve(lengte);
    tekst += Label;
    tekst += kRegeleinde;
    for (int i = 0; i < Regels.size(); ++i) {
        tekst += Regels[i];
        // The age line was stored with a blank at its end, so the mark follows directly.
        if (i == VoorstelRegel) tekst += merk;
        tekst += kRegeleinde;
    }
    return tekst;
}

afControle::afControle(const ControleOpties& opties) : m_opties(opties)
{
    // Without a day of today the tests for dates in the future would all stay silent, as a
    // comparison with 0 never reports.
    if (m_opties.Vandaag == 0) m_opties.Vandaag = objDate::Today();
}

afControle::~afControle() = default;

// Translates a text at its first use and answers the stored translation after that, as the same
// messages recur for very many persons. Even the const rule groups write to this store, so one
// checker must not be used by two threads at once.
const QString& afControle::V(const char* tekst) const
{
    const auto [it, nieuw] = m_vertaald.try_emplace(tekst);
    if (nieuw) it->second = ::V(tekst);
    return it->second;
}

// The source is kept as a pointer and not owned, so it must outlive its use here. The kept
// families are dropped because their keys are person numbers, which mean something else in another
// source.
afControle& afControle::SetDataFile(const ControleBron* bron)
{
    m_bron = bron;
    m_gezinnen.clear();
    return *this;
}

// Runs the rule groups that the options switch on; their order here is the order of the lines in
// the result. No source, an unknown number or a skipped person gives an empty result, and only the
// unknown number is logged.
ControleUitkomst afControle::Controleer(std::int32_t nummer)
{
    ControleUitkomst u;
    if (!m_bron) return u;
    ControlePersoon p;
    // The sign is tested before the cast: a negative number would otherwise turn into a large
    // valid-looking person number.
    if (nummer <= 0 || !m_bron->Persoon(static_cast<std::uint32_t>(nummer), p)) {
        StwLog::Log(QStringLiteral("Controle personen: persoon ") + Getal(std::uint32_t(nummer)) +
                    QStringLiteral(" niet gevonden") + kRegeleinde);
        return u;
    }
    const Nsprogrammasettings::TCheck& o = m_opties.Check;
    if (p.Uitgesloten && !o.Excluded) return u;
    if (o.Gender) Geslacht(p, u);
    if (o.Age) Leeftijd(p, u);
    if (o.Stillborn && p.Levenloos) Levenloos(p, u);
    if (o.DateOrder && o.Person) {
        EigenDatums(p, u);
        Broers(p, u);
    }
    // The partner pass also holds the same-gender rule, so it must run when only the gender option
    // is on; it then leaves out its date rules itself.
    if ((o.DateOrder && o.Partner) || o.Gender) Partners(p, u);
    if (o.DateOrder && o.Child) Kinderen(p, u);
    if (o.DateOrder && o.Parent) Ouders(p, u);
    if (o.DateOrder && o.Fact) Feiten(p, u);
    if (o.NoRelation && !m_bron->HeeftRelatie(p.Nummer))
        u.Regels.push_back(V("Geen relatie met een ander persoon"));
    if (o.Database) BiologischeOuders(p, u);
    // The label is fetched last and only for a person with findings, which saves the lookup for
    // everyone else.
    if (!u.Regels.isEmpty()) u.Label = m_bron->Label(p.Nummer);
    return u;
}

void afControle::Geslacht(const ControlePersoon& p, ControleUitkomst& u) const
{
    if (p.Geslacht == GeslachtOnbekend) u.Regels.push_back(V("Geslacht niet bekend"));
}

// Reports a person with a start of life, no end and no deceased flag whose age is above the limit.
// With the mark option on it adds a proposal instead of writing anything; MarkeerOverleden does
// the writing later.
void afControle::Leeftijd(const ControlePersoon& p, ControleUitkomst& u) const
{
    const std::uint32_t begin = p.Levensbegin();
    if (begin == 0 || p.Levenseinde() != 0 || p.Overleden) return;
    // The period is the same whichever date comes first, so a life that starts
    // after today would be aged too.
    if (objDate::Compare(objDate(begin), objDate(m_opties.Vandaag)) > 0) return;
    const objDate leeftijd(DateDifference(begin, m_opties.Vandaag));
    if (leeftijd.IsBC()) return;
    const std::uint32_t jaren = leeftijd.YearField();
    if (jaren >= objDate::MaxYear) return;
    // The age must exceed the limit: with a limit of 110, someone of 110 passes and someone of 111
    // is reported.
    if (jaren <= static_cast<std::uint32_t>(m_opties.Check.AgeLimit)) return;
    const QString regel = V("Leeftijd") + QLatin1Char(' ') + Getal(jaren) + QLatin1Char(' ');
    if (m_opties.Check.Mark) {
        // Taken before the line is added, so the size is the index the line is about to get: with
        // one earlier finding it is 1. Tekst uses this index to place the mark, so lines may be
        // added after it but not before it.
        u.VoorstelRegel = static_cast<int>(u.Regels.size());
        u.Voorstel = OverlijdensVoorstel{p.Nummer, jaren};
        u.Regels.push_back(regel);
    } else {
        u.Regels.push_back(regel + V("(niet gemarkeerd als overleden)"));
    }
}

void afControle::Levenloos(const ControlePersoon& p, ControleUitkomst& u)
{
    // Any certain difference counts here, in either direction, while the baptism below is reported
    // only when it falls after the death.
    if (ZekereVolgorde(p.Geboorte, p.Overlijden) != 0)
        u.Regels.push_back(V("Levenloos geboren, maar geboorte- en overlijdensdatum verschillen"));
    if (Na(p.Doop, p.Overlijden))
        u.Regels.push_back(V("Levenloos geboren, maar doop- en overlijdensdatum verschillen"));
    // m_lijst is a buffer shared by several rule groups and refilled by each query. The partners
    // must be judged before the children are fetched into it, and no group may expect it to
    // survive a call to another.
    m_bron->Relaties(p.Nummer, RelatiePartner, p.EigenVolgordePartners, m_lijst);
    if (m_lijst.size() == 1)
        u.Regels.push_back(V("Levenloos geboren, maar er is wel een partner ingevoerd"));
    else if (m_lijst.size() > 1)
        u.Regels.push_back(V("Levenloos geboren, maar er zijn wel partners ingevoerd"));
    m_bron->Relaties(p.Nummer, RelatieKind, p.EigenVolgordeKinderen, m_lijst);
    if (m_lijst.size() == 1)
        u.Regels.push_back(V("Levenloos geboren, maar er is wel een kind ingevoerd"));
    else if (m_lijst.size() > 1)
        u.Regels.push_back(V("Levenloos geboren, maar er zijn wel kinderen ingevoerd"));
}

// Compares the person's own dates with today, with each other and with the two registration dates.
// Every test goes through Na or Voor, so missing and uncertain dates need no handling of their
// own.
void afControle::EigenDatums(const ControlePersoon& p, ControleUitkomst& u) const
{
    const std::uint32_t vandaag = m_opties.Vandaag;
    const auto meld = [&](const char* tekst) { u.Regels.push_back(V(tekst)); };
    // The baptism is tested only when the birth gave no finding, so one mistyped year does not
    // produce two lines; death and burial below work the same way.
    if (Na(p.Geboorte, vandaag))
        meld("Datum geboorte na vandaag");
    else if (Na(p.Doop, vandaag))
        meld("Datum doop na vandaag");
    if (Na(p.Overlijden, vandaag))
        meld("Datum overlijden na vandaag");
    else if (Na(p.Begrafenis, vandaag))
        meld("Datum begrafenis na vandaag");

    if (Na(p.Geboorte, p.Doop)) meld("Datum geboorte na datum doop");
    if (Na(p.Geboorte, p.Overlijden)) meld("Datum geboorte na datum overlijden");
    if (Na(p.Geboorte, p.Begrafenis)) meld("Datum geboorte na datum begrafenis");
    if (Na(p.Doop, p.Overlijden)) meld("Datum doop na datum overlijden");
    if (Na(p.Doop, p.Begrafenis)) meld("Datum doop na datum begrafenis");
    if (Na(p.Overlijden, p.Begrafenis)) meld("Datum overlijden na datum begrafenis");

    // The registration date is a separate query to the source, made only if the person has a date
    // that it could contradict. A registration that is not set gives 0 and no finding.
    if (p.Geboorte != 0 || p.Levenseinde() != 0) {
        const std::uint32_t aangifte = m_bron->AangifteGeboorte(p.Nummer);
        if (Na(p.Geboorte, aangifte)) meld("Datum geboorte na datum aangifte geboorte");
        // The burial is the fallback for the death: it is reported only when the death date itself
        // shows no contradiction.
        if (Voor(p.Overlijden, aangifte))
            meld("Datum overlijden voor datum aangifte geboorte");
        else if (Voor(p.Begrafenis, aangifte))
            meld("Datum begrafenis voor datum aangifte geboorte");
    }
    if (p.Levensbegin() != 0 || p.Overlijden != 0) {
        const std::uint32_t aangifte = m_bron->AangifteOverlijden(p.Nummer);
        if (Na(p.Geboorte, aangifte))
            meld("Datum geboorte na datum aangifte overlijden");
        else if (Na(p.Doop, aangifte))
            meld("Datum doop na datum aangifte overlijden");
        if (Na(p.Overlijden, aangifte)) meld("Datum overlijden na datum aangifte overlijden");
    }
}

// Looks up a large family that MaakGezin kept earlier; null means that the caller has to collect
// it. Nothing is reused from a source that can change, since the stored children could be out of
// date.
std::shared_ptr<const afControle::Gezin> afControle::BewaardGezin(const std::vector<ControleRelatie>& ouders)
{
    if (m_gezinnen.empty() || !m_bron->Onveranderlijk()) return nullptr;
    // The key is the parents' numbers in the order listed and must be built just as MaakGezin
    // builds it, or a kept family is not found again. The member buffer saves an allocation per
    // person.
    m_sleutel.clear();
    for (const ControleRelatie& o : ouders)
        m_sleutel.push_back(o.AnderePersoon);
    const auto it = m_gezinnen.find(m_sleutel);
    return it == m_gezinnen.end() ? nullptr : it->second;
}

// Collects the children of all the parents given, so half-siblings are included, and indexes them
// by first name. The result is always usable, but it is stored only for an unchanging source and
// from kGrootGezin different children on.
std::shared_ptr<const afControle::Gezin> afControle::MaakGezin(const std::vector<ControleRelatie>& ouders)
{
    std::vector<std::uint32_t> sleutel;
    sleutel.reserve(ouders.size());
    for (const ControleRelatie& o : ouders)
        sleutel.push_back(o.AnderePersoon);
    const bool bewaren = m_bron->Onveranderlijk();
    auto gezin = std::make_shared<Gezin>();
    std::unordered_set<std::uint32_t> gezien;
    std::vector<ControleRelatie> kinderen;
    ControlePersoon kind;
    for (const std::uint32_t ouder : sleutel) {
        m_bron->Relaties(ouder, RelatieKind, false, kinderen);
        for (const ControleRelatie& k : kinderen) {
            // A child whose record is missing is no sibling: it has no name or dates.
            if (!gezien.insert(k.AnderePersoon).second || !m_bron->Persoon(k.AnderePersoon, kind)) continue;
            const QString naam = m_bron->Voornaam(kind);
            // An unnamed child is left out of the index but still gets its position below, so the
            // numbers in the findings match the whole family.
            if (!naam.isEmpty())
                gezin->perNaam[naam].push_back(static_cast<std::uint32_t>(gezin->kinderen.size()));
            gezin->kinderen.push_back(k.AnderePersoon);
        }
    }
    // The map and the caller share the same family. The key is moved away here, so it must not be
    // used after this line.
    if (bewaren && gezin->kinderen.size() >= kGrootGezin) m_gezinnen.emplace(std::move(sleutel), gezin);
    return gezin;
}

// Reports each sibling with the same first name whose life provably overlapped this one. Kept
// families, newly met large ones and small ones take different routes, but all three must number
// the children alike, so that a finding does not depend on the route.
void afControle::Broers(const ControlePersoon& p, ControleUitkomst& u)
{
    const QString naam = m_bron->Voornaam(p);
    // Bounds are resolved to exact dates first because TegelijkInLeven uses plain comparisons that
    // do not weigh uncertainty.
    const std::uint32_t begin = Exact(p.Levensbegin());
    const std::uint32_t einde = Exact(p.Levenseinde());
    if (naam.isEmpty() || (begin == 0 && einde == 0)) return;
    m_bron->Relaties(p.Nummer, RelatieOuder, false, m_ouders);
    if (m_ouders.empty()) return;
    const auto meld = [&](std::uint32_t plaats, const ControlePersoon& broer) {
        // The position counts from 0 and the message from 1: position 2 is reported as number 3.
        if (TegelijkInLeven(begin, einde, Exact(broer.Levensbegin()), Exact(broer.Levenseinde())))
            u.Regels.push_back(
                MetNummer(V("Broer of zus met dezelfde voornaam tegelijkertijd in leven"), plaats + 1));
    };
    ControlePersoon broer;

    // Only the children of the same name in a large family are compared: a
    // parent with very many children costs one pass, not one per pair.
    const auto groot = [&](const Gezin& gezin) {
        const auto it = gezin.perNaam.constFind(naam);
        if (it == gezin.perNaam.constEnd()) return;
        for (const std::uint32_t plaats : it.value()) {
            const std::uint32_t nummer = gezin.kinderen[plaats];
            // The person is in the family too and is skipped here, not removed, as removal would
            // shift the positions of the children after it.
            if (nummer == p.Nummer || !m_bron->Persoon(nummer, broer)) continue;
            meld(plaats, broer);
        }
    };
    if (const std::shared_ptr<const Gezin> bewaard = BewaardGezin(m_ouders)) {
        groot(*bewaard);
        return;
    }

    // A small family is walked as collected, each child once (its first entry),
    // a child without record not counted: the positions are those of the
    // collected family.
    m_gezinKinderen.clear();
    for (const ControleRelatie& o : m_ouders) {
        m_bron->Relaties(o.AnderePersoon, RelatieKind, false, m_kinderen);
        for (const ControleRelatie& k : m_kinderen)
            m_gezinKinderen.push_back(k.AnderePersoon);
        // This counts entries, not different children: 16 children listed under both parents make
        // 32 and lead to MaakGezin, which finds 16 and does not keep them. The finding is the
        // same, only the route differs.
        if (m_gezinKinderen.size() >= kGrootGezin) {
            // The pointer MaakGezin returns lives until the end of this statement, which covers
            // the whole call. The return must follow, or the walk below would report the same
            // siblings again.
            groot(*MaakGezin(m_ouders));
            return;
        }
    }
    std::uint32_t plaats = 0;
    for (auto it = m_gezinKinderen.begin(); it != m_gezinKinderen.end(); ++it) {
        // Searching only the entries before this one shows whether it is the first of its number.
        // With entries 5, 7, 5, 9 and no record for 7, child 5 gets position 0 and child 9
        // position 1.
        if (std::find(m_gezinKinderen.begin(), it, *it) != it || !m_bron->Persoon(*it, broer)) continue;
        // The position is used up before the name is compared, so children with other names, and
        // the person too, are counted.
        const std::uint32_t hier = plaats++;
        if (*it != p.Nummer && m_bron->Voornaam(broer) == naam) meld(hier, broer);
    }
}

// Checks each partner against the person, then the dates of their relation against each other and
// against the person's life. It runs for the date rules, the gender rule or both.
void afControle::Partners(const ControlePersoon& p, ControleUitkomst& u)
{
    const bool datums = m_opties.Check.DateOrder && m_opties.Check.Partner;
    std::vector<ControleRelatie>& partners = m_partners;
    m_bron->Relaties(p.Nummer, RelatiePartner, p.EigenVolgordePartners, partners);
    const bool meer = partners.size() >= 2;
    ControlePersoon partner;
    for (std::size_t i = 0; i < partners.size(); ++i) {
        // The suffixes are made only for a finding.
        const auto kort = [&](const QString& tekst) -> QString {
            // A sole partner gets no number. With more, the second gives "Van hetzelfde geslacht
            // als partner 2".
            return meer ? MetNummer(tekst, i + 1) : tekst;
        };
        const auto lang = [&](const QString& tekst) -> QString {
            // For messages that do not end in the word partner: the second of several adds "
            // (partner 2)" before translation.
            return meer ? MetNummer(tekst + QStringLiteral(" (") + V("partner"), i + 1, u")") : tekst;
        };
        // A missing record is itself a finding. The rest must be skipped, because partner then
        // holds no data of this partner.
        if (!m_bron->Persoon(partners[i].AnderePersoon, partner)) {
            u.Regels.push_back(NietGevonden(kort(V("Controle personen: partner"))));
            continue;
        }
        if (datums) {
            if (Na(partner.Levensbegin(), p.Levenseinde()))
                u.Regels.push_back(kort(V("Datum overlijden voor datum geboorte van partner")));
            if (Voor(partner.Levenseinde(), p.Levensbegin()))
                u.Regels.push_back(kort(V("Datum geboorte na datum overlijden van partner")));
        }
        // Two unknown genders are not a match: the partner's must be known, and equality then
        // means that the person's is known too.
        if (m_opties.Check.Gender && partner.Geslacht != GeslachtOnbekend && partner.Geslacht == p.Geslacht)
            u.Regels.push_back(kort(V("Van hetzelfde geslacht als partner")));
        if (!datums) continue;
        const ControleHuwelijk h = m_bron->Huwelijk(partners[i].RelatieCode);
        // The form is an index into the six messages of each rule, so this test must come before
        // the table is read.
        if (h.Relatievorm >= 6) continue;
        for (const RelatieRegel& regel : kRelatieRegels) {
            const char* bericht = regel.vorm[h.Relatievorm];
            if (!bericht) continue;
            // The life dates are those of p, not of the partner; the partner's own life is
            // compared with this relation when the partner is checked.
            const std::uint32_t a = DatumVan(regel.a, h, p);
            const std::uint32_t b = DatumVan(regel.b, h, p);
            // For form 2 with a Begin after the end of life, the table gives "Datum begin
            // samenleven na datum overlijden". Rules are independent, so one relation can add
            // several lines.
            if (regel.na ? Na(a, b) : Voor(a, b)) u.Regels.push_back(lang(V(bericht)));
        }
    }
}

// Compares the person's life with that of each child. The number in a message is the place in the
// list as requested here, in the person's own order if that is set, and a child without a record
// uses up its number.
void afControle::Kinderen(const ControlePersoon& p, ControleUitkomst& u)
{
    m_bron->Relaties(p.Nummer, RelatieKind, p.EigenVolgordeKinderen, m_lijst);
    ControlePersoon kind;
    for (std::size_t i = 0; i < m_lijst.size(); ++i) {
        if (!m_bron->Persoon(m_lijst[i].AnderePersoon, kind)) {
            u.Regels.push_back(NietGevonden(MetNummer(V("Controle personen: kind"), i + 1)));
            continue;
        }
        if (Na(p.Levensbegin(), kind.Levensbegin()))
            u.Regels.push_back(MetNummer(V("Datum geboorte na datum geboorte van kind"), i + 1));
        if (Na(kind.Levensbegin(), p.Levenseinde()))
            u.Regels.push_back(MetNummer(V("Datum overlijden voor datum geboorte van kind"), i + 1));
        if (Voor(kind.Levenseinde(), p.Levensbegin()))
            u.Regels.push_back(MetNummer(V("Datum geboorte na datum overlijden van kind"), i + 1));
    }
}

// The counterpart of Kinderen seen from the child, so one contradiction can show up in the rows of
// both persons. The parent list is asked for without an own order, and the numbers follow it.
void afControle::Ouders(const ControlePersoon& p, ControleUitkomst& u)
{
    m_bron->Relaties(p.Nummer, RelatieOuder, false, m_lijst);
    ControlePersoon ouder;
    for (std::size_t i = 0; i < m_lijst.size(); ++i) {
        if (!m_bron->Persoon(m_lijst[i].AnderePersoon, ouder)) {
            u.Regels.push_back(NietGevonden(MetNummer(V("Controle personen: ouder"), i + 1)));
            continue;
        }
        if (Na(ouder.Levensbegin(), p.Levensbegin()))
            u.Regels.push_back(MetNummer(V("Datum geboorte voor datum geboorte van ouder"), i + 1));
        if (Na(ouder.Levensbegin(), p.Levenseinde()))
            u.Regels.push_back(MetNummer(V("Datum overlijden voor datum geboorte van ouder"), i + 1));
        if (Voor(ouder.Levenseinde(), p.Levensbegin()))
            u.Regels.push_back(MetNummer(V("Datum geboorte na datum overlijden van ouder"), i + 1));
    }
}

// Five independent tests per fact, so one wrong year can give several lines. The numbers follow
// the order in which the source lists the facts.
void afControle::Feiten(const ControlePersoon& p, ControleUitkomst& u)
{
    m_bron->Feiten(p.Nummer, m_feiten);
    for (std::size_t i = 0; i < m_feiten.size(); ++i) {
        const ControleFeit& f = m_feiten[i];
        if (Na(p.Levensbegin(), f.Begin))
            u.Regels.push_back(MetNummer(V("Datum geboorte na datum begin feit"), i + 1));
        if (Na(p.Levensbegin(), f.Einde))
            u.Regels.push_back(MetNummer(V("Datum geboorte na datum einde feit"), i + 1));
        if (Voor(p.Levenseinde(), f.Begin))
            u.Regels.push_back(MetNummer(V("Datum overlijden voor datum begin feit"), i + 1));
        if (Voor(p.Levenseinde(), f.Einde))
            u.Regels.push_back(MetNummer(V("Datum overlijden voor datum einde feit"), i + 1));
        // The number stands inside the sentence here: the third fact gives "Datum begin feit 3 na
        // datum eind feit".
        if (Na(f.Begin, f.Einde))
            u.Regels.push_back(MetNummer(V("Datum begin feit"), i + 1, u" ", V("na datum eind feit")));
    }
}

void afControle::BiologischeOuders(const ControlePersoon& p, ControleUitkomst& u)
{
    m_bron->Relaties(p.Nummer, RelatieOuder, false, m_lijst);
    std::uint32_t a = 0, b = 0;
    int aantal = 0;
    for (const ControleRelatie& r : m_lijst) {
        if (r.Subsoort != SubsoortBiologisch) continue;
        ++aantal;
        if (a == 0)
            a = r.AnderePersoon;
        else if (b == 0)
            b = r.AnderePersoon;
        if (a != 0 && b != 0 && a == b) {
            u.Regels.push_back(V("Beide biologische ouders zijn dezelfde persoon"));
            // Cleared so that the same pair is not reported again at the next parent. For parents
            // 8, 8, 9 this gives one line for the double 8, and the count of 3 then adds the
            // second message.
            a = b = 0;
        }
    }
    if (aantal > 2) u.Regels.push_back(V("Meer dan 2 biologische ouders"));
}

// Answers the text for two persons who may be the same, or an empty text when they differ or
// cannot be compared. Nothing is changed or merged.
QString afControle::CheckDuplicate(std::int32_t a, std::int32_t b)
{
    if (!m_bron) return QString();
    ControlePersoon pa, pb;
    for (const auto& [nummer, uit] : {std::pair{a, &pa}, std::pair{b, &pb}})
        if (nummer <= 0 || !m_bron->Persoon(static_cast<std::uint32_t>(nummer), *uit)) {
            StwLog::Log(QStringLiteral("Controle personen: [FOUT] persoon ") + Getal(std::uint32_t(nummer)) +
                        QStringLiteral(" niet gevonden") + kRegeleinde);
            return QString();
        }
    // One excluded person is enough to skip the pair, unless the options include excluded persons.
    if ((pa.Uitgesloten || pb.Uitgesloten) && !m_opties.Check.Excluded) return QString();
    if (pa.Nummer == pb.Nummer) {
        StwLog::Log(QStringLiteral("Controle personen: [FOUT] voer bestandscontrole en -reparatie uit!"));
        return QString();
    }
    // A missing date or parent contradicts nothing: a birth in 1850 matches an unknown one but not
    // 1851. Names and gender get no such leeway and must be equal, even when both are empty.
    const auto gelijkOfOnbekend = [](std::uint32_t x, std::uint32_t y) { return x == y || x == 0 || y == 0; };
    // The fields already loaded come first and the queries to the source last. As && stops at the
    // first difference, most of the cost is avoided for pairs with different names.
    const bool gelijk =
        pa.Achternaam == pb.Achternaam && pa.Voornamen == pb.Voornamen && pa.Roepnaam == pb.Roepnaam &&
        pa.Tussenvoegsel == pb.Tussenvoegsel && pa.Geslacht == pb.Geslacht &&
        gelijkOfOnbekend(pa.Levensbegin(), pb.Levensbegin()) &&
        gelijkOfOnbekend(pa.Levenseinde(), pb.Levenseinde()) &&
        gelijkOfOnbekend(m_bron->Vader(pa.Nummer), m_bron->Vader(pb.Nummer)) &&
        gelijkOfOnbekend(m_bron->Moeder(pa.Nummer), m_bron->Moeder(pb.Nummer)) &&
        SameRelations(pa, pb, RelatiePartner, pa.EigenVolgordePartners, pb.EigenVolgordePartners) &&
        SameRelations(pa, pb, RelatieKind, pa.EigenVolgordeKinderen, pb.EigenVolgordeKinderen) &&
        SameRelations(pa, pb, RelatieGetuigeGeboorte, false, false) &&
        SameRelations(pa, pb, RelatieGetuigeOverlijden, false, false) &&
        SameRelations(pa, pb, RelatieGetuigeHuwelijk, false, false);
    if (!gelijk) return QString();
    return m_bron->Label(pa.Nummer) + kRegeleinde + m_bron->Label(pb.Nummer) + kRegeleinde +
           V("Personen mogelijk gelijk.");
}

bool afControle::SameRelations(const ControlePersoon& a, const ControlePersoon& b, std::int16_t soort,
                               bool volgordeA, bool volgordeB) const
{
    // True means "no contradiction", not "proven equal"; the caller combines it with the other
    // tests.
    if (!m_bron) return true;
    std::vector<ControleRelatie> la, lb;
    m_bron->Relaties(a.Nummer, soort, volgordeA, la);
    m_bron->Relaties(b.Nummer, soort, volgordeB, lb);
    // A list that says nothing contradicts nothing; otherwise the same related
    // persons, whatever their order.
    if (la.empty() || lb.empty()) return true;
    if (la.size() != lb.size()) return false;
    std::vector<std::uint32_t> na, nb;
    for (const ControleRelatie& r : la)
        na.push_back(r.AnderePersoon);
    for (const ControleRelatie& r : lb)
        nb.push_back(r.AnderePersoon);
    // Sorting removes the order of the lists, so the two order flags do not affect the answer.
    // Repeats still count: 4, 4, 7 and 4, 7, 7 are equally long but differ.
    std::sort(na.begin(), na.end());
    std::sort(nb.begin(), nb.end());
    return na == nb;
}

// Carries out one age proposal. It changes the tree, unlike the checks above, and answers true
// only when the record was written.
bool afControle::MarkeerOverleden(Stamboom& boom, const OverlijdensVoorstel& voorstel)
{
    // The record is read again now rather than taken from the check, so that changes made since
    // then are kept and only the flag is added. A person no longer found is not marked.
    const std::optional<PERSOON_REC> oud = boom.Personenlijst().Find(voorstel.Persoon);
    if (!oud) return false;
    PERSOON_REC nieuw = *oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::Overleden, true);
    // The write gets both the old and the new record. Registering the change and logging it come
    // after it, so a failed write leaves neither behind.
    if (!boom.PersoonSchrijven(*oud, nieuw, true)) return false;
    // Offered for a new online search when the person window comes back.
    GewijzigdePersonen::Voeg(boom, voorstel.Persoon);
    StwLog::Log(QStringLiteral("Controle personen: leeftijd ") + Getal(voorstel.Jaren) +
                QStringLiteral(" jaar (automatisch gemarkeerd als overleden)") + kRegeleinde);
    return true;
}
