// The family tags of the executor: parents and children, the events the person
// witnessed, "_SWAPBEGI", the kinship between two persons, the facts of a
// person and the notes tree. Relatives come from the tree's raw relation
// entries with the run's one decision per person (ReadPersonRecord); the lists
// of one person are read once while the tree does not change.

#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"

#include "kinship/Relation.h"
#include "person/Perel.h"
#include "platform/CodePage.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "store/JoinFile.h"
#include "tags/TagTokenNumbers.h"
#include "tree/PublicatieBesluiten.h"
#include "tree/Stamboom.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <stop_token>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace TagToken;

namespace {

// FamilyTokens hands out this table, and FamilyTag answers for its entries. A token without a case
// in that switch falls through to FactTag, so a new fact token needs its handling there.
constexpr std::int32_t kFamilyTokens[] = {
    FATHBEGI,
    FATH,
    FATHAMOU,
    MOTHBEGI,
    MOTH,
    MOTHAMOU,
    CHILBEGI,
    CHIL,
    CHILAMOU,
    CHILTYPE,
    PARETYPE,
    ADOP,
    FOST,
    BIOL,
    STEP,
    LEGA,
    WITNBEGI,
    WITN,
    WITNAMOU,
    WITNTYPE,
    WITNBIRT,
    WITNBAPT,
    WITNCIVI,
    WITNRELI,
    WITNREGI,
    WITNDEAT,
    WITNBURI,
    WITNMARL,
    SWAPBEGI,
    KINCODE,
    KINSDEGRCIVI,
    KINSDEGRCANO,
    // Facts.
    FACTBEGI,
    FACT,
    FACTAMOU,
    FACTSTAR,
    FACTSTOP,
    FACTSOUR,
    FACTNOTE,
    FACTREMA,
    FACTDES1,
    FACTSTRE,
    FACTZIP,
    FACTCITY,
    FACTCOUN,
    FACTOCCU,
    FACTRELI,
    FACTTITL,
    FACTPROM,
    FACTPRED,
    FACTMENT,
    FACTEDUC,
    FACTSOCF,
    FACTESTA,
    FACTCAT,
    FACTDES2,
    FACTDES3,
    FACTDES4,
    ADDR,
    OCCU,
    RELI,
    MISC,
    SOCF,
    ESTA,
    PROM,
    EDUC,
    PRED,
    TITL,
    MENT,
    FACTNOTESECRET,
    // Notes tree.
    ANNOBEGI,
    ANNO,
    ANNOAMOU,
    ANNONAME,
    ANNONOTE,
};

// The values index m_family in FamilyList, one cache slot per kind, so they must stay consecutive
// from 0 and within the size of that array.
enum FamilyKind : int
{
    Fathers = 0,
    Mothers = 1,
    Children = 2,
    Witnessed = 3
};

// The sub-kind of a parent-child link a kind word asks for; -1 for any.
std::int32_t ChildKindFilter(std::int32_t token)
{
    // Token 0 (no kind word given) and a word that names no link kind both give -1, so an unknown
    // word does not narrow the list. FactKind's callers treat an unknown word the other way: there
    // it empties the list.
    switch (token) {
    case BIOL:
        return SubsoortBiologisch;
    case ADOP:
        return SubsoortAdoptie;
    case FOST:
        return SubsoortPleeg;
    case STEP:
        return SubsoortStief;
    case LEGA:
        return SubsoortWettig;
    default:
        return -1;
    }
}

// The witness roles in the order of their "_WITNTYPE" numbers (1 to 8).
constexpr std::int32_t kWitnessRoles[] = {WITNBIRT, WITNBAPT, WITNCIVI, WITNRELI,
                                          WITNREGI, WITNDEAT, WITNBURI, WITNMARL};

// The "_WITNTYPE" number of a role token; 0 for a token that is no role.
std::int32_t WitnessRoleNumber(std::int32_t token)
{
    // The number is the position in kWitnessRoles plus one: WITNCIVI stands at index 2 and gives
    // 3. The bound 8 is the length of that table and has to change with it.
    for (std::int32_t i = 0; i < 8; ++i)
        if (kWitnessRoles[i] == token) return i + 1;
    return 0;
}

// Rests on WitnessRoleNumber counting from 1, which leaves 0 free to mean "no role".
bool IsWitnessRole(std::int32_t token)
{
    return WitnessRoleNumber(token) != 0;
}

// The fact kind of a kind word; -1 for a word that names none.
std::int32_t FactKind(std::int32_t token)
{
    // FactTag uses this mapping twice: to turn the first parameter of a fact list into a filter,
    // and to let a kind word used as a tag test the current fact.
    switch (token) {
    case ADDR:
        return FeitAdres;
    case OCCU:
        return FeitBeroep;
    case RELI:
        return FeitReligie;
    case MISC:
        return FeitEigen;
    case SOCF:
        return FeitFunctie;
    case ESTA:
        return FeitHeerlijkheid;
    case PROM:
        return FeitOnderscheiding;
    case EDUC:
        return FeitOpleiding;
    case PRED:
        return FeitPredikaat;
    case TITL:
        return FeitTitel;
    case MENT:
        return FeitVermelding;
    default:
        return -1;
    }
}

// Surnames for the order of witness lists (PerelLess); relation-event records
// are not needed for links other than partners.
class SurnameSource final : public PerelBron
{
public:
    // Keeps a reference, so the tree must outlive this object.
    explicit SurnameSource(const Stamboom& tree) : m_tree(tree) {}
    std::optional<HUWELIJK> RelatieGebeurtenis(std::uint32_t) const override { return std::nullopt; }
    QString Achternaam(std::int32_t number) const override
    {
        // The sign is tested before the cast: a negative number turned unsigned would become a
        // huge text number. Zero and below give an empty surname.
        return number > 0 ? m_tree.Tekst(TekstBestand::Achternaam, std::uint32_t(number)) : QString();
    }

private:
    const Stamboom& m_tree;
};

} // namespace

// The span points at a table with static storage, so callers may keep it as long as the program
// runs.
std::span<const std::int32_t> SjabExecutor::FamilyTokens()
{
    return kFamilyTokens;
}

// Derives the role from the link's type and sub-kind. Type 13 splits three ways, with every
// sub-kind other than 0 and 1 giving WITNMARL; types 15 and 17 share their roles, as do 16 and 18.
// Type 17 with sub-kind 1 gives WITNBAPT. The result 0 for another type matches no role filter.
std::int32_t SjabExecutor::WitnessRoleToken(std::int16_t type, std::int16_t subKind)
{
    switch (type) {
    case 13:
        return subKind == 0 ? WITNCIVI : (subKind == 1 ? WITNRELI : WITNMARL);
    case 14:
        return WITNREGI;
    case 15:
    case 17:
        return subKind == 0 ? WITNBIRT : WITNBAPT;
    case 16:
    case 18:
        return subKind == 0 ? WITNDEAT : WITNBURI;
    default:
        return 0;
    }
}

// The order of the tests matters: Decisions() dereferences m_tree, so the tree must be known to
// exist before it is called.
bool SjabExecutor::DetailsShown(const PERSOON& p)
{
    return p.Nummer != 0 && m_tree && Decisions().DetailsTonen(p.Nummer);
}

// Built at the first call and reused afterwards, so one set of privacy values holds for all
// decisions made through it. The caller must have checked m_tree, which is dereferenced without a
// test here.
PublicatieBesluiten& SjabExecutor::Decisions()
{
    if (!m_decisions) {
        m_decisions = std::make_unique<PublicatieBesluiten>(*m_tree);
        // The run's copy of the privacy settings, not the values the user may change meanwhile.
        const nsStirwenSettings::TPreferencesPrivacy& p = RunSettings().gebruiker.PreferencesPrivacy;
        // Copied field by field, because PublicatieBesluiten takes its own settings type. A new
        // privacy preference has no effect on the decisions until it is copied here too.
        PrivacyInstellingen privacy;
        privacy.Active = p.Active;
        privacy.YearsAfterDeath = p.YearsAfterDeath;
        privacy.YearsAfterRelation = p.YearsAfterRelation;
        privacy.YearsAfterBirth = p.YearsAfterBirth;
        privacy.PublishNothing = p.PublishNothing;
        privacy.PublishName = p.PublishName;
        privacy.PublishText = p.PublishText;
        privacy.TextToPublish = p.TextToPublish;
        m_decisions->ZetInstellingen(privacy);
    }
    return *m_decisions;
}

// Fills out with the relatives of one relation type whom the run may show. The list is cleared
// first, so without a tree or a person the caller gets an empty list and not the previous
// contents.
void SjabExecutor::DecidedRelatives(std::uint32_t person, std::int16_t type, bool ownOrder,
                                    PERSOON_RELATIE& out)
{
    out.clear();
    if (!m_tree || person == 0) return;
    // The witness links cover a range of types and not one: asking for RelatieAlsGetuigeHuwelijk
    // accepts that type and all higher ones, and WitnessRoleToken tells them apart later. Other
    // requests need an exact match.
    const bool witness = type == RelatieAlsGetuigeHuwelijk;
    for (const RELATIE_IDX& r : m_tree->RelatiesVan(person)) {
        if (witness ? r.Type < RelatieAlsGetuigeHuwelijk : r.Type != type) continue;
        PEREL p;
        p.Relatie = r;
        p.Persoon = ReadPersonRecord(r.AnderePersoon);
        if (p.Persoon.Persoon.Nummer == 0) continue; // not in the list, or not to be shown
        out.push_back(std::move(p));
    }
    if (ownOrder) {
        // A stable sort, so relatives with equal sequence numbers stay in the order in which the
        // tree returned them.
        std::stable_sort(out.begin(), out.end(), PerelVolgnummerLess);
        return;
    }
    // PerelLess receives the address of this object, so it has to live until the sort below has
    // finished.
    const SurnameSource surnames(*m_tree);
    std::stable_sort(out.begin(), out.end(), PerelLess(&surnames));
}

// Reads all witness links through DecidedRelatives and gives each its role. Filter 0 keeps them
// all, also a link whose role comes out as 0; another filter keeps the links with exactly that
// role.
void SjabExecutor::CollectWitnessEntries(const PersoonData& person, std::vector<PersoonData>& out,
                                         std::int32_t filter)
{
    PERSOON_RELATIE links;
    DecidedRelatives(person.Persoon.Persoon.Nummer, RelatieAlsGetuigeHuwelijk, false, links);
    for (const PEREL& w : links) {
        const std::int32_t role = WitnessRoleToken(w.Relatie.Type, std::int16_t(w.Relatie.Subsoort));
        if (filter != 0 && role != filter) continue;
        out.push_back(Element(w.Relatie.AnderePersoon, w.Relatie, role));
    }
}

// Returns a reference into the cache slot of this kind. The next call for the same kind with
// another person, relation or filter refills that slot, so a caller that runs template code while
// using the list must take a copy first.
const std::vector<PersoonData>& SjabExecutor::FamilyList(const Call& call, int kind, std::int32_t filter)
{
    FamilyCache& c = m_family[std::size_t(kind)];
    const std::uint32_t person = call.person ? call.person->Persoon.Persoon.Nummer : 0;
    // Only the list of children depends on the relation being walked. For the other kinds the
    // relation stays out of the key, so a changed relation does not cause them to be read again.
    const RELATIE_IDX* r = kind == Children ? call.env.relation : nullptr;
    const std::uint64_t changes = m_tree ? m_tree->Wijzigingsteller() : 0;
    const std::uint32_t code = r ? r->RelatieCode : 0, owner = r ? r->Persoon : 0,
                        partner = r ? r->AnderePersoon : 0;
    // All parts of the key must agree. The change counter is one of them, so any edit that moves
    // it makes the list be collected again, even for the same person and filter.
    if (c.valid && c.person == person && c.relationCode == code && c.relationOwner == owner &&
        c.relationPartner == partner && c.filter == filter && c.changes == changes)
        return c.list;
    c.list.clear();
    if (call.person && person != 0) {
        switch (kind) {
        case Fathers:
            CollectParents(*call.person, c.list, filter, GeslachtMan);
            break;
        case Mothers:
            CollectParents(*call.person, c.list, filter, GeslachtVrouw);
            break;
        case Children:
            CollectChildren(*call.person, r, c.list, filter);
            break;
        default:
            CollectWitnessEntries(*call.person, c.list, filter);
            break;
        }
    }
    // An empty result is stored as well, so asking again for a person without such relatives does
    // not read the tree a second time.
    c.valid = true;
    c.person = person;
    c.relationCode = code;
    c.relationOwner = owner;
    c.relationPartner = partner;
    c.filter = filter;
    c.changes = m_tree ? m_tree->Wijzigingsteller() : 0;
    return c.list;
}

// Answers one family tag. Value tags fill call.value and return 0, loop tags return what their
// loop returns, and facts, notes and kinship go on to their own methods. Reading a kind word
// removes it from the call's parameters, so it can be read once per tag.
int SjabExecutor::FamilyTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    TagValue& v = call.value;
    const auto number = [&](std::int32_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    // The kind word of the parent, child and witness tags: a leading token is
    // dropped; dropAny: any leading parameter goes.
    const auto option = [&](bool dropAny) {
        // The token is copied out before the parameter is dropped, since dropping changes the list
        // it stands in. For "_CHILBEGI" with a text as first parameter, dropAny removes the text
        // and the token stays 0, which ChildKindFilter turns into -1: all children.
        std::int32_t token = 0;
        if (call.parmCount > 0 && call.parms[0].type == Parm::Tag) token = call.parms[0].token;
        if (call.parmCount > 0 && (dropAny || call.parms[0].type == Parm::Tag))
            Sjab::DropParameter(call.parmCount, call.parms);
        return token;
    };
    // Handled before the switch, which has no cases for the role tokens. The answer is 1 when the
    // current element carries exactly this role as its kind word.
    if (IsWitnessRole(t)) return number(call.env.kindToken == t ? 1 : 0);
    const auto loop = [&](int kind, std::int32_t filter) {
        // A copy on purpose: a tag inside the block may ask FamilyList for the same kind and so
        // clear and refill the slot while this loop is still walking.
        std::vector<PersoonData> list = FamilyList(call, kind, filter);
        return RunElements(sjab, call, list, false, -1, false);
    };
    switch (t) {
    case FATHBEGI:
    case MOTHBEGI:
        return loop(t == FATHBEGI ? Fathers : Mothers, ChildKindFilter(option(false)));
    case FATH:
    case FATHAMOU:
    case MOTH:
    case MOTHAMOU: {
        // The plain tags tell whether there is a match, the amount tags how many. With two fathers
        // on record, "_FATH" gives 1 and "_FATHAMOU" gives 2; with a kind word both look at links
        // of that kind only.
        const int kind = t == FATH || t == FATHAMOU ? Fathers : Mothers;
        const std::size_t n = FamilyList(call, kind, ChildKindFilter(option(false))).size();
        return number(t == FATH || t == MOTH ? (n ? 1 : 0) : std::int32_t(n));
    }
    case CHILBEGI:
        return loop(Children, ChildKindFilter(option(true)));
    case CHIL:
    case CHILAMOU: {
        const std::size_t n = FamilyList(call, Children, ChildKindFilter(option(false))).size();
        return number(t == CHIL ? (n ? 1 : 0) : std::int32_t(n));
    }
    case CHILTYPE:
    case PARETYPE:
        // BIOL has no number of its own: a biological link and an environment without a link kind
        // both give 0. The tag of the kind itself, below, tells these two apart.
        switch (call.env.kindToken) {
        case ADOP:
            return number(1);
        case FOST:
            return number(2);
        case STEP:
            return number(3);
        case LEGA:
            return number(4);
        default:
            return number(0);
        }
    case ADOP:
    case FOST:
    case BIOL:
    case STEP:
    case LEGA:
        return number(call.env.kindToken == t ? 1 : 0);
    case WITNBEGI: {
        // A word that is no witness role is dropped too, but gives filter 0, so the loop then runs
        // over all witness entries.
        const std::int32_t role = option(true);
        return loop(Witnessed, IsWitnessRole(role) ? role : 0);
    }
    case WITN:
    case WITNAMOU: {
        const std::int32_t role = option(false);
        const std::size_t n = FamilyList(call, Witnessed, IsWitnessRole(role) ? role : 0).size();
        return number(t == WITN ? (n ? 1 : 0) : std::int32_t(n));
    }
    case WITNTYPE:
        // Gives 0 when the current kind word is no witness role, for instance outside a witness
        // loop.
        return number(WitnessRoleNumber(call.env.kindToken));
    case SWAPBEGI: {
        // Without an enclosing person (the top level) there is nobody to swap
        // with: the block is read over.
        if (!call.env.swapPerson || !call.person)
            return RunLoop(sjab, call, 0, false, [](environment&, std::int32_t) {});
        // The two persons trade places: the block runs for the former swapPerson, and the current
        // person becomes the one to swap with. From A with B as swap person, the block sees B, and
        // a swap nested in it returns to A.
        environment e = call.env;
        e.swapPerson = call.person;
        e.loopOwner = call.person;
        StwMark mark;
        // The mark must be taken before the block runs, while the reader still stands at the
        // block's start.
        call.in.SetMark(mark);
        RunElementBlock(sjab, call, mark, call.env.swapPerson, e);
        return -1;
    }
    case KINCODE:
    case KINSDEGRCIVI:
    case KINSDEGRCANO:
        return KinshipTag(sjab, call);
    case ANNOBEGI:
    case ANNO:
    case ANNOAMOU:
    case ANNONAME:
    case ANNONOTE:
        return NotesTag(sjab, call);
    default:
        return FactTag(sjab, call);
    }
}

// Works out one kinship value for two persons. On an early return the degree tags give the number
// 0 set here at the start, while "_KINCODE" leaves the value as it came in.
int SjabExecutor::KinshipTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    TagValue& v = call.value;
    if (t != KINCODE) {
        v.type = TagValue::NumberValue;
        v.number = 0;
    }
    if (call.parmCount == 0 || !m_tree) return 0; // no second person
    // Person numbers: with two parameters A and B, with one the current person
    // and B. The used parameters are dropped.
    const bool two = call.parmCount >= 2;
    std::int32_t numbers[2] = {0, 0};
    bool found[2] = {false, false};
    const std::int32_t given = two ? 2 : 1;
    for (std::int32_t i = 0; i < given; ++i) {
        // The operand is read from position 0 in both rounds, because the used one is dropped
        // right after. It is dropped before the error is looked at, so a faulty operand does not
        // stay behind in the list.
        const QString error = Sjab::NumericOperand(call.parmCount, call.parms[0], numbers[i], &found[i]);
        Sjab::DropParameter(call.parmCount, call.parms);
        if (!error.isEmpty()) {
            sjab.Message(error, 2, call.in);
            return 0;
        }
    }
    std::uint32_t a = 0, b = 0;
    if (two) {
        if (!found[0] || !found[1]) return 0;
        a = std::uint32_t(numbers[0]);
        b = std::uint32_t(numbers[1]);
    } else {
        if (!found[0] || !call.person) return 0;
        a = call.person->Persoon.Persoon.Nummer;
        b = std::uint32_t(numbers[0]);
    }
    // The signs are tested on the original numbers: -5 cast to unsigned is 4294967291, which would
    // pass the test for zero as an existing-looking person number.
    if (a == 0 || b == 0 || numbers[0] < 0 || (two && numbers[1] < 0)) return 0;
    // Only persons the run may show take part.
    if (ReadPersonRecord(a).Persoon.Nummer == 0 || ReadPersonRecord(b).Persoon.Nummer == 0) return 0;
    const kinship::Relation relation(m_tree, a, b, 6, true, KinshipStop(sjab));
    // A stopped computation gives nothing: the run ends at its next tag.
    if (relation.Stopped() || !relation.HasKinship()) return 0;
    // The results hold the first relation found, index 0, for the code as well as for both
    // degrees; further relations between the two persons are not reported by these tags.
    if (t == KINCODE)
        v.text = Sjab::KinCodeNotation(relation.Codes().front(), relation.PartnerFollows(0));
    else
        v.number = t == KINSDEGRCIVI ? relation.CivilDegree(0) : relation.CanonicalDegree(0);
    return 0;
}

// Gives the kinship computation a token that follows the job's cancel flag. The flag is a plain
// atomic that cannot notify, so a small thread polls it and passes the cancellation on. Without a
// job the token is empty and can never ask for a stop.
std::stop_token SjabExecutor::KinshipStop(Sjab& sjab)
{
    const ExportResultaten* job = sjab.Job();
    if (!job) return {};
    // Tested here as well, so a job already cancelled stops the computation at once instead of
    // after the watcher's next look.
    if (job->cancel.load()) m_kinshipStop.request_stop();
    // One watcher serves all kinship tags of a job; it is started again only when the job differs,
    // and not when a stop has already been requested.
    if (m_watchedJob != job && !m_kinshipStop.stop_requested()) {
        // The previous watcher reads the previous job through a raw pointer, so it is stopped and
        // joined before another takes its place.
        if (m_cancelWatch.joinable()) {
            m_cancelWatch.request_stop();
            m_cancelWatch.join();
        }
        m_watchedJob = job;
        // The copied stop source shares its state with m_kinshipStop, so a request made in the
        // thread reaches the tokens given out below. The job is held by pointer and must outlive
        // the thread.
        m_cancelWatch = std::jthread([job, stop = m_kinshipStop](std::stop_token own) mutable {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            while (!own.stop_requested()) {
                if (job->cancel.load()) {
                    stop.request_stop();
                    return;
                }
                // The predicate is never true, so this is a sleep of up to 20 ms between looks at
                // the flag. A stop request on the thread's own token ends it early, which keeps
                // the join short. The local mutex guards no data; the wait needs a lock.
                wake.wait_for(lock, own, std::chrono::milliseconds(20), [] { return false; });
            }
        });
    }
    return m_kinshipStop.get_token();
}

// Keeps the facts of the last person asked for, keyed by person and change counter. The list is
// shared and a new one is made on a miss, so whoever still holds the former list keeps it
// unchanged. A person whose details are not shown gets an empty list, never null.
std::shared_ptr<const std::vector<FEIT>> SjabExecutor::FactsOf(std::uint32_t person)
{
    const std::uint64_t changes = m_tree ? m_tree->Wijzigingsteller() : 0;
    if (m_facts && m_factsPerson == person && m_factsChanges == changes) return m_facts;
    auto facts = std::make_shared<std::vector<FEIT>>();
    // Facts come only when the run shows the person's details.
    if (m_tree && person != 0 && Decisions().DetailsTonen(person))
        m_tree->GetFeiten(person, LinkSoortPersoon, *facts, -1, true);
    m_facts = std::move(facts);
    m_factsPerson = person;
    m_factsChanges = changes;
    return m_facts;
}

// Finds the fact by its number in the lists of the running loops, innermost first. The pointer
// leads into one of those lists, so it is valid only as long as that loop's list stays in
// m_factLoops.
const FEIT* SjabExecutor::CurrentFact(const environment& env) const
{
    if (env.fact == 0) return nullptr;
    for (auto list = m_factLoops.rbegin(); list != m_factLoops.rend(); ++list)
        for (const FEIT& f : **list)
            if (f.Nummer == env.fact) return &f;
    return nullptr;
}

// Handles the fact loop and its counts first, then the tags that test the current fact, and last
// those that write one of its fields.
int SjabExecutor::FactTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    TagValue& v = call.value;
    const auto number = [&](std::int32_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    if (t == FACTBEGI || t == FACT || t == FACTAMOU) {
        // The first parameter: a fact kind word keeps that kind, any other word
        // empties the list (both dropped); a text stays and keeps all.
        std::int32_t kind = -1;
        // Needed beside kind because -1 would otherwise mean "all kinds". With OCCU as parameter,
        // kind becomes FeitBeroep and the facts of that kind stay; with FATH, none becomes true
        // and "_FACTAMOU" gives 0.
        bool none = false;
        if (call.parmCount > 0 && call.parms[0].type == Parm::Tag) {
            kind = FactKind(call.parms[0].token);
            none = kind == -1;
            Sjab::DropParameter(call.parmCount, call.parms);
        }
        std::shared_ptr<const std::vector<FEIT>> all =
            none ? nullptr : FactsOf(call.person ? call.person->Persoon.Persoon.Nummer : 0);
        auto facts = std::make_shared<std::vector<FEIT>>();
        if (all)
            for (const FEIT& f : *all)
                if (kind == -1 || f.Soort == kind) facts->push_back(f);
        const std::int32_t n = std::int32_t(facts->size());
        if (t == FACT) return number(n ? 1 : 0);
        if (t == FACTAMOU) return number(n);
        // The list stays known while its loop runs, so the fact tags of nested
        // levels find the current fact.
        m_factLoops.push_back(facts);
        // Removes the list again on leaving, also when the loop throws; an entry left behind would
        // let CurrentFact find facts of a loop that has ended. The return value is computed before
        // this destructor runs, so the list is there for the whole loop.
        struct Pop
        {
            std::vector<std::shared_ptr<const std::vector<FEIT>>>& loops;
            ~Pop() { loops.pop_back(); }
        } pop{m_factLoops};
        return RunLoop(sjab, call, n, false,
                       [&](environment& e, std::int32_t i) { e.fact = (*facts)[std::size_t(i)].Nummer; });
    }
    const FEIT* f = CurrentFact(call.env);
    // RELI is both a fact kind and a possible kind word of the environment. With a current fact
    // the fact decides; without one the environment's kind word does.
    if (t == RELI) return number(f ? (f->Soort == FeitReligie) : (call.env.kindToken == RELI));
    // Stands before the test for a missing fact, so a kind tag outside a fact loop gives the
    // number 0 instead of leaving the value untouched.
    if (const std::int32_t kind = FactKind(t); kind != -1) return number(f && f->Soort == kind ? 1 : 0);
    if (!f) return 0;
    const auto date = [&](std::uint32_t d) {
        v.type = TagValue::DateValue;
        v.date = d;
        return 0;
    };
    // The number n has a meaning only within its store. Many cases below pass the same field Tekst
    // with different stores, so the store named in the case decides which text is found.
    const auto text = [&](stwf store, std::uint32_t n, bool secret = false) {
        v.text = StoredTextOf(sjab, int(store), n, secret);
        return 0;
    };
    switch (t) {
    case FACTSTAR:
        return date(f->BeginDatum);
    case FACTSTOP:
        return date(f->EindDatum);
    case FACTSOUR:
        return text(stwf::Bron, f->Bron);
    case FACTNOTE:
    case FACTDES1:
        // "_FACTDES1" is a second name for the note. The secret variant below reads the same note
        // number and differs only in the flag it passes to StoredTextOf.
        return text(stwf::Notitie, f->Notitie);
    case FACTNOTESECRET:
        return text(stwf::Notitie, f->Notitie, true);
    case FACTSTRE:
        return text(stwf::Straat, f->Tekst);
    case FACTCITY:
        return text(stwf::Plaats, f->Plaats);
    case FACTCOUN:
        return text(stwf::Land, f->Land);
    case FACTOCCU:
        return text(stwf::Beroep, f->Beroep);
    case FACTRELI:
        return text(stwf::Religie, f->Religie);
    case FACTTITL:
        return text(stwf::Titel, f->Tekst);
    case FACTPROM:
        return text(stwf::Onderscheiding, f->Tekst);
    case FACTPRED:
        return text(stwf::Predikaat, f->Tekst);
    case FACTMENT:
        return text(stwf::Vermeld, f->Tekst);
    case FACTEDUC:
        return text(stwf::Opleiding, f->Tekst);
    case FACTSOCF:
        return text(stwf::Functie, f->Tekst);
    case FACTESTA:
        return text(stwf::Heerlijkheid, f->Tekst);
    case FACTCAT:
        return text(stwf::Categorie, f->Tekst);
    case FACTZIP: {
        // Held in the fact itself: Windows-1252 up to the first zero byte.
        const QString raw = CodePageToUnicode(
            QByteArrayView(f->Postcode, qsizetype(strnlen(f->Postcode, sizeof f->Postcode))),
            CodePage::Windows1252);
        // Only a text containing "[*" or a dollar sign goes through the tree's output processing;
        // other postcodes are written as stored.
        if (raw.contains(QLatin1StringView("[*")) || raw.contains(u'$'))
            v.text = m_tree->TekstVoorUitvoer(raw, m_settings.showProtected ? 1 : 0, true);
        else
            v.text = raw;
        return 0;
    }
    default:
        return 0; // "_FACTDES2" to "_FACTDES4" write nothing
    }
}

// Reads the notes tree once and links it into m_notes, whose first element is the root. Null means
// that there is no notes tree or that it could not be read.
const Aantekening* SjabExecutor::LoadNotes(Sjab& sjab, const extendedFile& in)
{
    if (m_notesLoaded) return m_notes.empty() ? nullptr : &m_notes.front();
    // Set before anything can fail, so a failed read is not tried again and its message appears
    // once; later calls then find m_notes empty and give null.
    m_notesLoaded = true;
    if (!m_tree) return nullptr;
    AantekeningFile file = m_tree->AantekeningBestand();
    const QFileInfo info(file.FileName());
    // A link whose target is gone does not count as existing, yet it goes on to the reader, so its
    // failure is reported instead of passing for "no notes tree".
    if (!info.exists() && !info.isSymLink()) return nullptr; // no notes tree
    AantekeningBoom tree;
    QString error;
    if (!file.LeesBoom(tree, error)) {
        sjab.Message(QStringLiteral("Aantekeningenbestand ") + file.FileName() +
                         QStringLiteral(" niet gelezen: ") + error,
                     1, in);
        return nullptr;
    }
    // Element 0 is the root; the nodes come in pre-order with their depths, so
    // the parent of a node at depth d is the last node seen at depth d - 1.
    m_notes.assign(std::size_t(tree.Aantal()) + 1, Aantekening());
    std::vector<std::size_t> parentAt{0};         // by depth: the parent's element
    std::vector<Aantekening*> lastChild{nullptr}; // by depth: the parent's last child so far
    for (std::int32_t i = 0; i < tree.Aantal(); ++i) {
        const AantekeningBoom::Knoop& k = tree[i];
        const std::size_t depth = std::size_t(std::max(0, k.Niveau));
        if (depth >= parentAt.size()) break; // the reader never gives a node this deep
        // Cuts both stacks back to this depth, which closes the deeper branches. For depths 0, 1,
        // 1, 0 the second node becomes the first child of the first, the third follows the second
        // as its sibling, and the fourth cuts back to depth 0 and follows the first.
        parentAt.resize(depth + 1);
        lastChild.resize(depth + 1);
        Aantekening& node = m_notes[std::size_t(i) + 1];
        node.Titel = k.Titel;
        node.TekstNr = k.TekstNr;
        if (lastChild[depth])
            lastChild[depth]->Volgende = &node;
        else
            m_notes[parentAt[depth]].EersteKind = &node;
        lastChild[depth] = &node;
        // This node may be the parent of the next one, at depth + 1, where no child has been seen
        // yet.
        parentAt.push_back(std::size_t(i) + 1);
        lastChild.push_back(nullptr);
    }
    return &m_notes.front();
}

// Starts from the note of the enclosing notes loop, or from the root when there is none, so a
// nested "_ANNOBEGI" walks the children of the current note.
int SjabExecutor::NotesTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    TagValue& v = call.value;
    const Aantekening* node = call.env.annotation ? call.env.annotation : LoadNotes(sjab, call.in);
    // The linked siblings are gathered into a vector because the loop needs their count beforehand
    // and picks them by index.
    std::vector<const Aantekening*> children;
    if (node && (t == ANNOBEGI || t == ANNO || t == ANNOAMOU))
        for (const Aantekening* c = node->EersteKind; c; c = c->Volgende)
            children.push_back(c);
    switch (t) {
    case ANNOBEGI:
        return RunLoop(sjab, call, std::int32_t(children.size()), true,
                       [&](environment& e, std::int32_t i) { e.annotation = children[std::size_t(i)]; });
    case ANNO:
    case ANNOAMOU:
        v.type = TagValue::NumberValue;
        v.number = t == ANNO ? (children.empty() ? 0 : 1) : std::int32_t(children.size());
        return 0;
    case ANNONAME:
        v.text = node ? node->Titel : QString();
        return 0; // as stored: no text pipeline
    case ANNONOTE:
        v.text = node ? StoredTextOf(sjab, int(stwf::Aantekening), std::uint32_t(node->TekstNr), false)
                      : QString();
        return 0;
    default:
        return 0;
    }
}
