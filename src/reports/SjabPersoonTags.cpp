// The person, life-event and relation tags of the executor, the loops over
// partners and witnesses, the person loop and the fill of person sets. Every
// person read goes through ReadPersonRecord.

#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"

#include "base/nsStringTool.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"
#include "person/Leeftijd.h"
#include "person/Perel.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "store/JoinFile.h"
#include "tags/TagTokenNumbers.h"
#include "tree/PublicatieBesluiten.h"
#include "tree/Stamboom.h"

#include <functional>
#include <queue>
#include <unordered_map>
#include <unordered_set>

using namespace TagToken;

namespace {

// The result becomes the element's GetuigeSoort in CollectPartners, and RunPersonElement passes
// that on as kindToken. So in a partner loop over a relation of form 0, the tag MARR answers 1 and
// REGI answers 0.
std::int32_t RelationTypeToken(std::int32_t type)
{
    switch (type) {
    case 0: return MARR;
    case 1: return REGI;
    case 2: return TOGE;
    case 3: return OTHE;
    case 4: return NORE;
    case 5: return UNRE;
    default: return 0;
    }
}

// The inverse of RelationTypeToken. A token that names no relation form gives -1, which
// CollectPartners takes as "no filter". The two switches must stay each other's mirror, or a
// filtered loop and the tags in its block would disagree.
std::int32_t RelationTypeFilter(std::int32_t token)
{
    switch (token) {
    case MARR: return 0;
    case REGI: return 1;
    case TOGE: return 2;
    case OTHE: return 3;
    case NORE: return 4;
    case UNRE: return 5;
    default: return -1;
    }
}

// Serves both directions of the family link: CollectChildren and CollectParents pass the subkind
// of the link, not a property of the person, so one person can be a biological child in one family
// and a foster child in another.
std::int32_t ChildKindToken(std::int32_t subKind)
{
    switch (subKind) {
    case SubsoortBiologisch: return BIOL;
    case SubsoortAdoptie: return ADOP;
    case SubsoortPleeg: return FOST;
    case SubsoortStief: return STEP;
    case SubsoortWettig: return LEGA;
    default: return 0;
    }
}

// Names the event a relation witness belongs to, from the subkind of the witness link;
// RelationEventFilter turns the same three tokens back into subkinds and gives -1 for any other.
std::int32_t RelationEventToken(std::int32_t subKind)
{
    switch (subKind) {
    case 0: return CIVI;
    case 1: return RELI;
    case 2: return MARL;
    default: return 0;
    }
}

std::int32_t RelationEventFilter(std::int32_t token)
{
    switch (token) {
    case CIVI: return 0;
    case RELI: return 1;
    case MARL: return 2;
    default: return -1;
    }
}

// The name a relation-event tag reports outside a partner loop; empty: the
// tag needs no relation.
QString NoRelationMessage(std::int32_t token)
{
    static const QString end = QStringLiteral("Relatietag zonder geldige relatie");
    const auto named = [](const char* name) { return QString::fromLatin1(name) + QStringLiteral(" zonder geldige relatie"); };
    // Several tags share one name: the registration tag RERE, for instance, reports as "_MARL".
    // The result is also used as a test: IsRelationToken treats a tag with a message as a relation
    // tag, so a relation-event tag added to RelationTag needs an entry here too. Without one
    // PersonTag would keep the tag and end in its default branch.
    switch (token) {
    case RELAINTE: return named("_RELAINT");
    case RELAPLAC: return named("_RELAPLAC");
    case RELASOUR: return named("_RELASOUR");
    case RELANOTE: return named("_RELANOTE");
    case RELANOTESECRET: return named("_RELANOTESECRET");
    case MARL: case RERE: return named("_MARL");
    case MARLDATE: case REREDATE: return named("_MARLDATE");
    case MARLPLAC: case REREPLAC: return named("_MARLPLAC");
    case MARLSOUR: case RERESOUR: return named("_MARLSOUR");
    case MARC: case RELACONT: return named("_MARC");
    case MARCDATE: case CONTDATE: return named("_MARCDATE");
    case MARCPLAC: case CONTPLAC: return named("_MARCPLAC");
    case MARCSOUR: case CONTSOUR: return named("_MARCSOUR");
    case DIV: return named("_DIV");
    case DIVSPOK: return named("_DIVSPOK");
    case DIVREG: return named("_DIVREG");
    case DIVDATE: case REDIDATE: case CODIDATE: case OTDIDATE:
    case DIVPLAC: case REDIPLAC: case CODIPLAC: case OTDIPLAC:
    case DIVREAS: case REDIREAS: case CODIREAS: case OTDIREAS:
    case DIVSOUR: case REDISOUR: case CODISOUR: case OTDISOUR: return end;
    default: return QString();
    }
}

// The tags PersonTag leaves to RelationTag: those of the selected relation.
bool IsRelationToken(std::int32_t t)
{
    return NoRelationMessage(t).size() || t == RELABEGI || t == RELA || t == RELAAMOU || t == INRELA || t == QUAY ||
           t == RELASTAR || t == MARWBEGI || t == MARW || t == MARWAMOU || t == RERWBEGI || t == RERW ||
           t == RERWAMOU || t == MARR || t == REGI || t == TOGE || t == OTHE || t == UNRE || t == NORE || t == CIVI;
}

// Covers the same five fields as CopyNumbering. A numbering field added to the record belongs in
// both, because TakeLinkedNumbering calls one or the other and an element must never mix numbers
// of two sets.
void ClearNumbering(PersoonData& p)
{
    p.Generatie = 0;
    p.NummerInGeneratie = 0;
    p.Volgnummer = 0;
    p.Pad.clear();
    for (QString& k : p.Kwartiernummers) k.clear();
}

void CopyNumbering(const PersoonData& from, PersoonData& to)
{
    to.Generatie = from.Generatie;
    to.NummerInGeneratie = from.NummerInGeneratie;
    to.Volgnummer = from.Volgnummer;
    to.Pad = from.Pad;
    to.Kwartiernummers = from.Kwartiernummers;
}

// A path shorter than the asked depth reads as 0. Branch numbers start at 1, so 0 can mean "no
// branch here", and DescendantNumberTag stops its text at it.
std::uint16_t PathAt(const PersoonData& p, std::int32_t i)
{
    return i >= 0 && std::size_t(i) < p.Pad.size() ? p.Pad[std::size_t(i)] : 0;
}

// Restores a value on every way out of a scope.
template <class T> class Restore
{
public:
    // Saves a copy now and writes it back in the destructor. It holds a reference, so the place
    // must outlive the guard; copying is deleted because a second guard would write the old value
    // back at another moment.
    explicit Restore(T& place) : m_place(place), m_saved(place) {}
    ~Restore() { m_place = m_saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& m_place;
    T m_saved;
};

// The deepest generation FillDescendants numbers. A person at depth 100 is neither added nor
// walked, which also ends the recursion for a family that loops back on itself.
std::int32_t MaxDepth() { return 99; }

} // namespace

// Counts whole years from birth, or else baptism, up to death, or else burial, or else today. It
// gives nothing without a start date, and nothing for a person marked deceased without an end
// date, because today would then be a false end. A caller may pass its own day as today; 0 takes
// the system's.
QString SjabExecutor::AgeText(const PERSOON& p, std::uint32_t today)
{
    const std::uint32_t start = p.GeboorteDatum ? p.GeboorteDatum : p.DoopDatum;
    if (start == 0) return QString();
    const bool deceased = p.Vlag(PersoonVlag::Overleden);
    std::uint32_t end = p.OverlijdensDatum ? p.OverlijdensDatum : p.BegraafDatum;
    if (end == 0) {
        if (deceased) return QString();
        end = today ? today : objDate::Today();
    }
    // A start date whose year field is 0 or above the maximum has no year to count from. The
    // difference is tested against the same maximum below before its year field is printed.
    if (objDate(start).YearField() == 0 || objDate(start).YearField() > objDate::MaxYear) return QString();
    const objDate diff(DateDifference(end, start));
    if (diff.YearField() > objDate::MaxYear) return QString();
    QString text;
    // The "~ " tells that a baptism or burial date stood in for a birth or death date. The sign of
    // the difference's own qualifier follows it, so baptised about 50 years before death reads "~
    // ± 50".
    if (p.GeboorteDatum == 0 || (p.OverlijdensDatum == 0 && p.BegraafDatum != 0)) text += QStringLiteral("~ ");
    switch (diff.Qualifier()) {
    case objDate::Before: text += QStringLiteral("< "); break;
    case objDate::About: text += QStringLiteral("± "); break;
    case objDate::After: text += QStringLiteral("> "); break;
    default: break;
    }
    return text + QString::number(diff.YearField());
}

// Unlike AgeText this does not fall back on the baptism date: without a birth date there is no
// age.
QString SjabExecutor::AgeAtDate(const PERSOON& p, std::uint32_t date)
{
    if (p.GeboorteDatum == 0 || date == 0) return QString();
    return LeeftijdTekst(p.GeboorteDatum, date);
}

// Fetches a text from the given store; number 0 means no text. A text that is not secret first has
// the files it refers to copied to the output folder, on the raw text, before any rewriting. A
// text with neither "$" nor "[*" is returned as stored and skips the output conversion.
QString SjabExecutor::StoredTextOf(Sjab& sjab, int store, std::uint32_t number, bool secret)
{
    if (!m_tree || number == 0) return QString();
    const QString raw = m_tree->TekstVan(static_cast<stwf>(store), number);
    if (raw.isEmpty()) return QString();
    if (!secret) CopyReferencedFiles(raw, sjab.OutputFolder());
    if (!raw.contains(u'$') && !raw.contains(QLatin1StringView("[*"))) return raw;
    // With showProtected off the mode is 0, also for a secret request. With it on, an ordinary
    // text gets 1 and a secret one 2.
    const int mode = m_settings.showProtected ? (secret ? 2 : 1) : 0;
    return m_tree->TekstVoorUitvoer(raw, mode, true);
}

// The link is stored twice: in the person record and in the element itself. RunPersonElement takes
// the relation and the certainty from the element's own copy. The record read may come back with
// number 0; callers that must not list such a person test Nummer after this call.
PersoonData SjabExecutor::Element(std::uint32_t number, const RELATIE_IDX& entry, std::int32_t kindToken)
{
    PersoonData d;
    d.Persoon = ReadPersonRecord(number);
    d.Persoon.Relatie = entry;
    d.Relatie = entry;
    d.GetuigeSoort = kindToken;
    d.Boom = m_tree;
    return d;
}

// Works in two ways. Without r it lists the current person's children from the decided relatives.
// With r it lists the children the two partners of that relation have in common and sorts out
// which of them belong to this relation when the couple has more than one. In both, the order flag
// is that of the current person, who is the partner when r is given. Elements are appended, so the
// caller must bring an empty list if it wants only these.
void SjabExecutor::CollectChildren(const PersoonData& person, const RELATIE_IDX* r, std::vector<PersoonData>& out,
                                   std::int32_t filter)
{
    if (!m_tree) return;
    const PERSOON& current = person.Persoon.Persoon;
    const bool own = current.Vlag(PersoonVlag::EigenVolgordeKinderen);
    if (!r) {
        PERSOON_RELATIE list;
        DecidedRelatives(current.Nummer, RelatieKind, own, list);
        for (const PEREL& c : list)
            if (filter == -1 || c.Relatie.Subsoort == filter)
                out.push_back(Element(c.Relatie.AnderePersoon, c.Relatie, ChildKindToken(c.Relatie.Subsoort)));
        return;
    }
    // The relation entry is seen from the loop's owner (A) to the partner (B);
    // inside the partner loop the current person is B.
    const std::uint32_t a = r->Persoon, b = r->AnderePersoon;
    // A relation with an unknown partner has no common children to compare.
    if (a == 0 || b == 0) return;
    PERSOON_RELATIE mine, theirs;
    m_tree->GemeenschappelijkeKinderenBeide(a, b, mine, theirs, own);
    // The code of the first relation between a and b. It is looked up at the first child that
    // needs it and then kept for the rest of the list, as it is the same for all of them.
    std::uint32_t pairCode = 0;
    bool pairKnown = false;
    for (const PEREL& c : mine) {
        // A child linked to another relation than r needs a choice; a 0 on either side says
        // nothing about the relation, and the child is taken. Say r has code 5 and the child's
        // link 8. If both parents' links have subkind 0, the child is left out here. Otherwise it
        // is listed only when 5 is the first relation found between a and b, so that a third
        // relation between the two does not list it as well.
        if (c.Relatie.RelatieCode != r->RelatieCode && c.Relatie.RelatieCode != 0 && r->RelatieCode != 0) {
            const PEREL* d = nullptr;
            // The same child seen from the other parent; no break, so the last matching link
            // counts.
            for (const PEREL& t : theirs)
                if (t.Relatie.AnderePersoon == c.Relatie.AnderePersoon) d = &t;
            if (d && c.Relatie.Subsoort == 0 && d->Relatie.Subsoort == 0) continue;
            if (!pairKnown) {
                PERSOON_RELATIE partners;
                m_tree->GetRelatiesVoorRapport(a, RelatiePartner, false, partners);
                for (const PEREL& p : partners)
                    if (p.Relatie.AnderePersoon == b) {
                        pairCode = p.Relatie.RelatieCode;
                        break;
                    }
                pairKnown = true;
            }
            if (pairCode != r->RelatieCode) continue;
        }
        if (filter != -1 && c.Relatie.Subsoort != filter) continue;
        PersoonData child = Element(c.Relatie.AnderePersoon, c.Relatie, ChildKindToken(c.Relatie.Subsoort));
        if (child.Persoon.Persoon.Nummer != 0) out.push_back(std::move(child));
    }
}

// Picks parents by link kind and by sex. The sex is tested on the person that came with the link,
// before Element reads the full record. More than one parent can pass, for instance two fathers
// with different link kinds when filter is -1.
void SjabExecutor::CollectParents(const PersoonData& person, std::vector<PersoonData>& out, std::int32_t filter,
                                  std::uint8_t sex)
{
    if (!m_tree) return;
    PERSOON_RELATIE list;
    DecidedRelatives(person.Persoon.Persoon.Nummer, RelatieOuder, false, list);
    for (const PEREL& p : list) {
        if (filter != -1 && p.Relatie.Subsoort != filter) continue;
        if (p.Persoon.Persoon.Geslacht != sex) continue;
        out.push_back(Element(p.Relatie.AnderePersoon, p.Relatie, ChildKindToken(p.Relatie.Subsoort)));
    }
}

// Fills a set instead of a list, so the set decides on order and on partners met twice. The
// person's own partner order is asked for only when the person carries that flag.
void SjabExecutor::CollectPartners(const PersoonData& person, USet& set, std::int32_t filter)
{
    if (!m_tree) return;
    const PERSOON& a = person.Persoon.Persoon;
    PERSOON_RELATIE list;
    m_tree->GetRelatiesVoorRapport(a.Nummer, RelatiePartner, a.Vlag(PersoonVlag::EigenVolgordePartners), list);
    for (const PEREL& p : list) {
        if (filter != -1 && p.Relatievorm != filter) continue;
        PersoonData d = Element(p.Relatie.AnderePersoon, p.Relatie, RelationTypeToken(p.Relatievorm));
        // The start date counts only when it comes from the civil event; a date from another
        // source is passed on as 0, and RELASTAR then gives no date.
        d.RelatieStart = p.DatumBron == DatumBronBurgerlijk ? p.RelatieDatum : 0;
        set.Add(d);
    }
}

// Lists the witnesses of the relation selected by the enclosing loop. It needs a loop owner and a
// relation with a code other than 0. The person must also have a partner link with that same code,
// so the tag yields nothing for, say, a child reached inside the partner's block. A relation whose
// stored record is empty has no witnesses either.
void SjabExecutor::CollectRelationWitnesses(const PersoonData& person, std::vector<PersoonData>& out,
                                            std::int16_t kind, std::int32_t filter, const environment& env)
{
    if (!m_tree || !env.loopOwner || !env.relation) return;
    const RELATIE_IDX& r = *env.relation;
    if (r.RelatieCode == 0) return;
    PERSOON_RELATIE partners;
    m_tree->GetRelatiesVoorRapport(person.Persoon.Persoon.Nummer, RelatiePartner, false, partners);
    bool found = false;
    for (const PEREL& p : partners) found = found || p.Relatie.RelatieCode == r.RelatieCode;
    if (!found) return;
    if (!RelationRecord(env)) return;
    // Created at first use and kept by the executor, so later witness tags share the decisions
    // already worked out.
    if (!m_decisions) m_decisions = std::make_unique<PublicatieBesluiten>(*m_tree);
    // The witnesses hang on the partners of the relation: both sides are read,
    // each witness link once.
    std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
    for (std::uint32_t side : {r.Persoon, r.AnderePersoon}) {
        PERSOON_RELATIE links;
        m_tree->GetRelatiesMetCode(side, kind, r.RelatieCode, links);
        for (const PEREL& w : links) {
            // The key holds the witness and the event. Witness 12 of the civil event, linked to
            // both partners, is listed once; if 12 also witnessed the religious event, that is a
            // second element.
            const std::pair<std::uint32_t, std::int32_t> key{w.Relatie.AnderePersoon, w.Relatie.Subsoort};
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            if (filter != -1 && w.Relatie.Subsoort != filter) continue;
            // Decision 0 leaves the witness out altogether.
            if (m_decisions->Besluit(w.Relatie.AnderePersoon) == 0) continue;
            out.push_back(Element(w.Relatie.AnderePersoon, w.Relatie, RelationEventToken(w.Relatie.Subsoort)));
        }
    }
}

// Lists the witnesses of a life event that belongs to one person. PersonTag passes subkind 0 for
// birth or death and 1 for baptism or burial. The elements carry kind token 0, since there is no
// relation event to name.
void SjabExecutor::CollectEventWitnesses(const PersoonData& person, std::vector<PersoonData>& out, std::int16_t kind,
                                         std::int32_t subKind)
{
    if (!m_tree || person.Persoon.Persoon.Nummer == 0) return;
    PERSOON_RELATIE links;
    m_tree->GetRelatiesMetSubsoort(person.Persoon.Persoon.Nummer, kind, subKind, links);
    if (links.empty()) return;
    if (!m_decisions) m_decisions = std::make_unique<PublicatieBesluiten>(*m_tree);
    for (const PEREL& w : links) {
        if (m_decisions->Besluit(w.Relatie.AnderePersoon) == 0) continue;
        out.push_back(Element(w.Relatie.AnderePersoon, w.Relatie, 0));
    }
}

// Reads the stored record of the selected relation and keeps it, so that a block with ten relation
// tags reads it once. The kept record is valid for one loop element and one state of the tree. The
// pointer refers to the executor's single record: the next call for another element overwrites it,
// so a caller must not hold it while a nested block runs.
const HUWELIJK* SjabExecutor::RelationRecord(const environment& env)
{
    if (!m_tree || !env.relation) return nullptr;
    const std::uint64_t changes = m_tree->Wijzigingsteller();
    // Widened through the unsigned 32-bit type: a word of -1 becomes 4294967295 and not the 64-bit
    // all-ones value that marks a record that may not be reused.
    const std::uint64_t serial = std::uint32_t(env.executorWord);
    if (serial != 0 && serial == m_recordSerial && changes == m_recordChanges && m_record)
        return m_recordEmpty ? nullptr : m_record.get();
    if (!m_record) m_record = std::make_unique<HUWELIJK>();
    *m_record = HUWELIJK();
    const RELATIE_IDX& r = *env.relation;
    m_tree->LeesHuwelijk(r.RelatieCode, r.Persoon, r.AnderePersoon, *m_record, true);
    // Remembered along with the record, so a relation without a record is not read again for every
    // tag in the block.
    m_recordEmpty = m_record->RelatieCode == 0 || r.RelatieCode == 0;
    // Serial 0 means that no person loop gave the environment a number, so nothing tells two such
    // calls apart. The value stored instead lies outside the 32-bit range and can match no later
    // serial.
    m_recordSerial = serial == 0 ? ~std::uint64_t(0) : serial;
    m_recordChanges = changes;
    return m_recordEmpty ? nullptr : m_record.get();
}

// The variable table must be the very one the name was linked in, because another table may hold a
// different set under the same name. The kind test comes before the cast, as a set of another kind
// does not hold persons.
USet* SjabExecutor::LinkedSet(const environment& env) const
{
    if (m_linkedName.isEmpty() || !env.variables || env.variables != m_linkedTable) return nullptr;
    BSet* set = env.variables->FindSet(m_linkedName);
    return set && set->Kind() == BSet::PersonSet ? static_cast<USet*>(set) : nullptr;
}

void SjabExecutor::TakeLinkedNumbering(const environment& env, PersoonData& element)
{
    // Looked up by the set's hash, never by walking the set.
    const PersoonData* same = nullptr;
    if (USet* linked = LinkedSet(env)) {
        // Only the person number is filled in; the lookup needs nothing more. A person who is not
        // in the linked set loses any numbering the element had.
        PersoonData probe;
        probe.Persoon.Persoon.Nummer = element.Persoon.Persoon.Nummer;
        same = static_cast<const PersoonData*>(linked->Stored(&probe));
    }
    if (same)
        CopyNumbering(*same, element);
    else
        ClearNumbering(element);
}

// Starts from a copy of the caller's environment, so variables, mode and the like carry on into
// the block, and then replaces the loop position. The old position flags are cleared first, or the
// "last" of an outer loop would still hold in an inner one.
environment SjabExecutor::ElementEnvironment(const Call& call, std::int32_t number, bool last,
                                             std::int32_t count)
{
    environment e = call.env;
    e.ClearPositionFlags();
    e.ZetFirst(number == 1);
    e.ZetLast(last);
    e.elementNumber = number;
    e.count = count;
    return e;
}

// Runs the block once for one element and tells whether the loop may go on. The false answers
// differ: a cancelled job or a stopped run ends everything, while a break ends just this loop.
bool SjabExecutor::RunElementBlock(Sjab& sjab, const Call& call, const StwMark& mark, PersoonData* person,
                                   const environment& e)
{
    // The block is read from the template again for every element, so the reader goes back to its
    // start first.
    call.in.GotoMark(mark);
    if (const ExportResultaten* job = sjab.Job(); job && job->cancel.load() == 1) {
        sjab.Stop();
        return false;
    }
    sjab.Interpret(call.in, call.out, person, e, false);
    if (sjab.Stopped()) return false;
    if (sjab.BreakFlag()) {
        // The flag is taken down here, so a break ends the innermost loop and the loops around it
        // go on.
        sjab.ZetBreakFlag(false);
        return false;
    }
    return true;
}

// Sets up the block's surroundings: the element becomes the current person and the caller's person
// becomes the loop owner. That is why CollectChildren finds the partner, not the owner, as its
// current person in a partner loop.
bool SjabExecutor::RunPersonElement(Sjab& sjab, const Call& call, PersoonData& element, std::int32_t number,
                                    bool last, std::int32_t count, const StwMark& mark)
{
    environment e = ElementEnvironment(call, number, last, count);
    e.loopOwner = call.person;
    e.swapPerson = call.person;
    // For anything but a partner link this is set to null, so that a witness loop inside a partner
    // loop does not pass the outer relation on to the relation tags in its block. The pointer
    // refers into element, which must stay in place until the block has run.
    e.relation =
        element.Relatie.Persoon != 0 && element.Relatie.Type == RelatiePartner ? &element.Relatie : nullptr;
    e.certainty = std::int32_t(element.Relatie.Zekerheid);
    e.kindToken = element.GetuigeSoort;
    // Gives the element a fresh serial for RelationRecord. The environment carries just 32 bits
    // and 0 means "no serial", so when the low half wraps round, 4294967295 is followed by 1.
    if (++m_elementSerial == 0 || std::uint32_t(m_elementSerial) == 0) m_elementSerial = 1;
    e.executorWord = std::int32_t(std::uint32_t(m_elementSerial));
    // The owner also gets the start date of the element at hand; RunElements puts the old date
    // back after the loop.
    if (call.person) call.person->RelatieStart = element.RelatieStart;
    return RunElementBlock(sjab, call, mark, &element, e);
}

// The common end of the person, partner and witness loops. With currentSet the elements keep the
// numbers of the set they came from; otherwise they take those of the linked set. A single of 0 or
// more runs just that element, and -1 runs all. An empty list is handed to RunLoop with count 0,
// as there is no element to set up.
int SjabExecutor::RunElements(Sjab& sjab, const Call& call, std::vector<PersoonData>& elements, bool currentSet,
                              std::int32_t single, bool partners)
{
    const std::int32_t count = std::int32_t(elements.size());
    if (count == 0) return RunLoop(sjab, call, 0, false, [](environment&, std::int32_t) {});
    // The numbering of the same person in the linked-persons set.
    if (!currentSet)
        for (PersoonData& e : elements)
            TakeLinkedNumbering(call.env, e);
    // Scoped: the relation depth and the current person's start date come back
    // on every way out (end, "_BRK", cancel, exception).
    Restore<std::int32_t> depth(m_relationDepth);
    // INRELA reports this depth, so a partner loop within a partner loop gives 2.
    if (partners) ++m_relationDepth;
    // Stands in as the place to save when there is no current person, so the guard below needs no
    // case of its own.
    std::uint32_t dummyStart = 0;
    Restore<std::uint32_t> start(call.person ? call.person->RelatieStart : dummyStart);
    StwMark mark;
    call.in.SetMark(mark);
    for (std::int32_t i = 0; i < count; ++i) {
        // Skipped elements still count: single = 2 in a list of five runs with number 3 of 5, and
        // "last" is false.
        if (single >= 0 && i != single) continue;
        if (!RunPersonElement(sjab, call, elements[std::size_t(i)], i + 1, i + 1 == count, count, mark))
            break;
    }
    return -1;
}

// Sorts the set and copies its persons before the first block runs. A block may therefore add to
// or remove from the same set without disturbing the loop, and what it changes in an element stays
// in the copy.
int SjabExecutor::RunPersonLoop(Sjab& sjab, const Call& call, USet& set, bool currentSet, std::int32_t single)
{
    set.Sort();
    std::vector<PersoonData> elements;
    elements.reserve(set.Count());
    for (std::int32_t i = 0; i < std::int32_t(set.Count()); ++i)
        if (const PersoonData* p = static_cast<const PersoonData*>(set.At(i))) elements.push_back(*p);
    return RunElements(sjab, call, elements, currentSet, single, false);
}

bool SjabExecutor::FillKeeps(const SetFill& fill, PersoonData& p)
{
    // A template function as a filter keeps a person when it writes anything
    // but blanks for that person.
    if (fill.function < 0) return true;
    QString text;
    {
        // The inner scope ends the writer's life before the text is judged, so nothing is still on
        // its way to the string.
        extendedFile writer(text, extendedFile::TextMode);
        writer.Open("wb");
        fill.sjab.CallFunction(fill.call.in, writer, fill.function, &p, fill.call.env);
    }
    return !text.trimmed().isEmpty();
}

bool SjabExecutor::InSet(USet& set, std::uint32_t number)
{
    PersoonData probe;
    probe.Persoon.Persoon.Nummer = number;
    return set.Stored(&probe) != nullptr; // by the set's hash: the arrangement is not put in order per add
}

// Handles the option that is a number instead of a tag. An error is reported but does not by
// itself stop the fill; what decides is whether a number above 0 was found. A number nobody has
// leads to a record with number 0, and the set stays as it was.
void SjabExecutor::FillByNumber(const SetFill& fill, const Parm& option, std::int32_t first)
{
    std::int32_t n = 0;
    bool found = false;
    const QString error = Sjab::NumericOperand(fill.call.parmCount - first, option, n, &found);
    if (!error.isEmpty()) fill.sjab.Message(error, 2, fill.call.in);
    if (found && n > 0) {
        PersoonData d = Element(std::uint32_t(n), RELATIE_IDX(), 0);
        if (d.Persoon.Persoon.Nummer != 0 && PassesPublicationRule(fill.sjab, d.Persoon.Persoon.Nummer)) fill.set.Add(d);
    }
}

// Walks down depth first and hands out the branch path, the generation and the number within the
// generation. A person who descends from the start person along two lines is numbered and walked
// once, under the line that comes first. The counters it uses are reset by FillPersonSet, so it
// must be called from there.
void SjabExecutor::FillDescendants(const SetFill& fill)
{
    // Depth at most 99: recursion is bounded.
    std::int32_t depth = 0;
    std::unordered_set<std::uint32_t> leftOut; // walked once, like a person in the set
    // Returns the branch number for the next sibling: the own number plus 1, or the own number
    // unchanged when this person was dropped and the number is still free. If children 1.1 and 1.2
    // are expected and the first fails the filter function, the second becomes 1.1. The depth is
    // shared by all levels, so each way out after the increment must lower it again.
    std::function<std::uint16_t(PersoonData&)> collect = [&](PersoonData& p) -> std::uint16_t {
        if (depth >= MaxDepth()) return PathAt(p, depth);
        const std::uint16_t noted = PathAt(p, depth);
        ++depth;
        if (!FillKeeps(fill, p)) {
            --depth;
            return noted;
        }
        const std::uint32_t number = p.Persoon.Persoon.Nummer;
        if (!InSet(fill.set, number) && !leftOut.contains(number)) {
            p.Generatie = depth;
            // The counter runs before the publication rule is asked, so a person left out of the
            // set still uses up a number in the generation.
            p.NummerInGeneratie = m_generations.Next(depth);
            // The publication rule of the report's privacy mode: a person it
            // leaves out is not added but still leads on to the descendants.
            if (PassesPublicationRule(fill.sjab, number))
                fill.set.Add(p);
            else
                leftOut.insert(number);
            std::vector<PersoonData> children;
            CollectChildren(p, nullptr, children, -1);
            std::uint16_t next = 1;
            for (PersoonData& c : children) {
                c.Pad = p.Pad;
                // The child's own place in the path is index depth, which the parent's path may
                // not reach yet. For the second child of the start person depth is 1, and {1}
                // becomes {1, 2}.
                if (c.Pad.size() < std::size_t(depth + 1)) c.Pad.resize(std::size_t(depth + 1), 0);
                c.Pad[std::size_t(depth)] = next;
                const PERSOON& cp = c.Persoon.Persoon;
                // A child dropped by these tests takes no branch number, and its descendants are
                // not walked. FAMI drops whoever is not a man and has a relation, so the lines go
                // on through men, while unattached daughters are still listed.
                if (fill.filter == FEMA && cp.Geslacht != GeslachtVrouw) continue;
                if (fill.filter == MALE && cp.Geslacht != GeslachtMan) continue;
                if (fill.filter == FAMI && cp.Geslacht != GeslachtMan && m_tree && m_tree->HeeftRelatie(cp.Nummer))
                    continue;
                next = collect(c);
            }
        }
        --depth;
        return std::uint16_t(noted + 1);
    };
    // A fresh element instead of the caller's own person, whose numbering must not change by
    // filling a set.
    PersoonData start = Element(fill.call.person->Persoon.Persoon.Nummer, RELATIE_IDX(), 0);
    ClearNumbering(start);
    start.Pad = {1};
    collect(start);
}

void SjabExecutor::FillAncestors(const SetFill& fill)
{
    // Iterative, lowest number first: every ancestor is reached first under
    // its lowest number, so nobody is renumbered and nothing is walked twice.
    struct Visit
    {
        std::uint32_t person;
        QString number;
        std::uint32_t child; // 0 for the start person
        bool father;
        std::int32_t generation;
    };
    // A priority queue puts the greatest on top, so the comparison is turned round to get the
    // lowest number first.
    const auto later = [](const Visit& a, const Visit& b) { return SjabNummer::CompareNumbers(a.number, b.number) > 0; };
    std::priority_queue<Visit, std::vector<Visit>, decltype(later)> queue(later);
    std::unordered_map<std::uint32_t, PersoonData> found;
    std::vector<std::uint32_t> order;
    queue.push({fill.call.person->Persoon.Persoon.Nummer, QStringLiteral("1"), 0, false, 1});
    while (!queue.empty()) {
        Visit v = queue.top();
        queue.pop();
        const auto known = found.find(v.person);
        // Example: a woman who is both 9 (mother of 4) and 13 (mother of 6) is stored as 9. When
        // 13 comes up, person 6 gets "9" in slot 1, the place for the mother; slot 2 is the
        // father's. These slots stay empty when the parent was first reached through this child,
        // because 2n and 2n + 1 then hold.
        if (known != found.end()) {
            // Reached again under a higher number: the child points there.
            if (auto child = found.find(v.child); child != found.end())
                child->second.Kwartiernummers[v.father ? 2 : 1] = known->second.Kwartiernummers[0];
            continue;
        }
        PersoonData p = Element(v.person, RELATIE_IDX(), 0);
        if (p.Persoon.Persoon.Nummer == 0) continue;
        // A person the filter function drops also ends the line: his parents are not queued. The
        // publication rule further down works differently and lets the walk go on.
        if (!FillKeeps(fill, p)) continue;
        ClearNumbering(p);
        p.Generatie = v.generation;
        p.Kwartiernummers[0] = v.number;
        std::vector<PersoonData> fathers, mothers;
        // Only biological parents count. FEMA follows mothers alone, MALE and FAMI fathers alone;
        // without a filter both are followed. Of several fathers or mothers the first in the list
        // is taken, since a number has room for one.
        if (fill.filter != FEMA) CollectParents(p, fathers, SubsoortBiologisch, GeslachtMan);
        if (fill.filter != MALE && fill.filter != FAMI) CollectParents(p, mothers, SubsoortBiologisch, GeslachtVrouw);
        if (!fathers.empty())
            queue.push({fathers.front().Persoon.Persoon.Nummer, SjabNummer::FatherNumber(v.number), v.person, true,
                        v.generation + 1});
        if (!mothers.empty())
            queue.push({mothers.front().Persoon.Persoon.Nummer, SjabNummer::MotherNumber(v.number), v.person, false,
                        v.generation + 1});
        // Persons come off the queue by rising number, so this order is also the order of the
        // ancestor numbers. The map has no order of its own.
        order.push_back(v.person);
        found.emplace(v.person, std::move(p));
    }
    // The publication rule of the report's privacy mode: a person it leaves
    // out is not added, though the walk went on through him.
    for (std::uint32_t n : order) {
        if (!PassesPublicationRule(fill.sjab, n)) continue;
        PersoonData& p = found[n];
        // A person already in the set is replaced, not kept, so that the ancestor numbering takes
        // the place of the old one.
        if (InSet(fill.set, n)) fill.set.Remove(p);
        fill.set.Add(p);
    }
}

// Goes through all persons in the sorted order of the tree's person list. This is the one fill
// that knows the SEXUN filter. The cheap tests come before FillKeeps, which runs a template
// function for each person left.
void SjabExecutor::FillFromFamilyFile(const SetFill& fill)
{
    if (!m_tree) return;
    const objPersonenLijst& list = m_tree->Personenlijst();
    for (std::uint32_t i = 0; i < list.SortedCount(); ++i) {
        PersoonData d = Element(list.SortedAt(i), RELATIE_IDX(), 0);
        const PERSOON& p = d.Persoon.Persoon;
        if (p.Nummer == 0) continue;
        if (fill.filter == FEMA && p.Geslacht != GeslachtVrouw) continue;
        if (fill.filter == MALE && p.Geslacht != GeslachtMan) continue;
        if (fill.filter == SEXUN && p.Geslacht != GeslachtOnbekend) continue;
        if (fill.filter == FAMI && p.Geslacht != GeslachtMan && m_tree->HeeftRelatie(p.Nummer)) continue;
        if (!FillKeeps(fill, d) || !PassesPublicationRule(fill.sjab, p.Nummer)) continue;
        fill.set.Add(d);
    }
}

void SjabExecutor::FillGroupMembers(const SetFill& fill, std::int32_t first)
{
    // The members of every group in use whose name is the text, case-sensitively.
    const Call& call = fill.call;
    // The name must be the parameter right after the option; without a text there the set stays as
    // it was.
    if (!m_tree || first + 1 >= call.parmCount || call.parms[std::size_t(first + 1)].type != Parm::Text) return;
    const QString& wanted = call.parms[std::size_t(first + 1)].text;
    if (!m_tree->HeeftTekstbestand(stwf::GroepTekst)) return;
    const Stamboom& tree = *m_tree;
    std::vector<std::uint32_t> groups;
    // Names are compared as text and not by their number, and all matching groups are collected,
    // so two groups with the same name are filled as one.
    static_cast<void>(tree.DoorloopGroepRecords([&](const GROEP& g) {
        if (g.Nummer() != 0 && tree.TekstVan(stwf::GroepTekst, g.Naam()) == wanted) groups.push_back(g.Nummer());
    }));
    std::vector<GROEP_KOPPELING> links;
    for (const std::uint32_t group : groups) {
        if (!tree.GroepKoppelingenVan(group, links)) continue;
        for (const GROEP_KOPPELING& link : links) {
            // The second end of a link is the member, and it counts only when it is a person.
            // Somebody in two matching groups is added once.
            if (link.Soort2 != LinkSoortPersoon || InSet(fill.set, link.Nummer2)) continue;
            PersoonData d = Element(link.Nummer2, RELATIE_IDX(), 0);
            if (d.Persoon.Persoon.Nummer != 0 && PassesPublicationRule(fill.sjab, link.Nummer2)) fill.set.Add(d);
        }
    }
}

// Chooses the fill by the parameter at index first: a tag selects one of the fills below, anything
// else is taken as a person number. The generation counters are reset before the checks, so after
// a fill without a usable option IsSingle no longer answers for the set before it. The set itself
// is not emptied here.
void SjabExecutor::FillPersonSet(Sjab& sjab, USet& set, const Call& call, std::int32_t first)
{
    m_generations.Reset();
    if (first >= call.parmCount || !call.person) return;
    SetFill fill{sjab, set, call};
    const Parm& option = call.parms[std::size_t(first)];
    if (option.type != Parm::Tag) {
        FillByNumber(fill, option, first);
        return;
    }
    // A second tag is the filter. For a template function the token just says that it is one, and
    // the function's number is in the value; fill.function then makes FillKeeps call it.
    if (first + 1 < call.parmCount && call.parms[std::size_t(first + 1)].type == Parm::Tag) {
        fill.filter = call.parms[std::size_t(first + 1)].token;
        if (fill.filter == kTokenFunction) fill.function = call.parms[std::size_t(first + 1)].value;
    }
    switch (option.token) {
    case DESC: FillDescendants(fill); break;
    case ASCE: FillAncestors(fill); break;
    // Descendants first, then ancestors. The start person is taken out in between and comes back
    // from FillAncestors with ancestor number 1.
    case FAMITREE: {
        FillDescendants(fill);
        PersoonData probe;
        probe.Persoon.Persoon.Nummer = call.person->Persoon.Persoon.Nummer;
        set.Remove(probe);
        FillAncestors(fill);
        break;
    }
    case PERS: {
        PersoonData d = Element(call.person->Persoon.Persoon.Nummer, RELATIE_IDX(), 0);
        if (d.Persoon.Persoon.Nummer != 0 && PassesPublicationRule(sjab, d.Persoon.Persoon.Nummer)) set.Add(d);
        break;
    }
    case FAMIFILE: FillFromFamilyFile(fill); break;
    case GROUP: FillGroupMembers(fill, first); break;
    default: break;
    }
    // Ancestors are arranged by generation whatever the settings say. For the other tag options
    // the settings choose generation before branch, and with neither the set's key is left alone.
    // The fill by number returned earlier and does not get here.
    const nsStirwenSettings::TPreferencesReportText& text = RunSettings().gebruiker.PreferencesReportText;
    if (option.token == ASCE || text.DescendentsGeneration)
        set.SetKey1(DESCGENE);
    else if (text.DescendentsBranch)
        set.SetKey1(DESCBRAN);
}

// Writes the current person's descendant number in one of three styles. The style may stand first
// as a tag; otherwise the run's settings choose it, with sub-numbering before consecutive numbers
// and Roman numerals as what remains.
int SjabExecutor::DescendantNumberTag(const Call& call)
{
    if (!call.person) return 0;
    TagValue& v = call.value;
    const nsStirwenSettings::TPreferencesReport& r = RunSettings().gebruiker.PreferencesReport;
    std::int32_t count = call.parmCount;
    std::int32_t style;
    const Parm* second = nullptr;
    if (count == 0 || call.parms[0].type != Parm::Tag) {
        style = r.NumberingSub ? DESCSUBN : (r.NumberingConsecutive ? DESCORDE : DESCROMA);
        // Counting the inserted style gives both ways of calling the same count, so a lone
        // separator text is seen as the second of two parameters.
        ++count; // the inserted style stands first
        second = call.parmCount > 0 ? &call.parms[0] : nullptr;
    } else {
        style = call.parms[0].token;
        second = call.parmCount > 1 ? &call.parms[1] : nullptr;
    }
    const PersoonData& d = *call.person;
    if (style == DESCSUBN) {
        QString s;
        // The path ends at the first 0, so {1, 2, 1, 0} gives "1.2.1".
        for (std::size_t i = 0; i < d.Pad.size() && i < 100 && d.Pad[i] != 0; ++i)
            s = i == 0 ? QString::number(d.Pad[i]) : s + u'.' + QString::number(d.Pad[i]);
        v.text = s;
    } else if (style == DESCORDE) {
        v.text = d.Volgnummer ? QString::number(std::uint32_t(d.Volgnummer)) : QString();
    } else {
        // One parameter after the style is taken as the separator whatever its type; with more
        // parameters it must be a text, else "-" is used. Generation 3 and member 2 give "III-b",
        // or just "III" when the last fill counted one person in that generation.
        const QString sep = second && (count == 2 || second->type == Parm::Text) ? second->text : QStringLiteral("-");
        v.text = SjabNummer::RomanNumeral(d.Generatie, d.NummerInGeneratie, sep, false,
                                          m_generations.IsSingle(d.Generatie));
    }
    return 0;
}

int SjabExecutor::AgeTag(Sjab& sjab, const Call& call, const PERSOON& p)
{
    TagValue& v = call.value;
    if (call.parmCount > 0 && call.parms[0].type == Parm::Tag) {
        // A tag as parameter is worked out first, and the age is taken at the date it gives. If it
        // yields anything but a date the text is empty, not the present age.
        const TagValue inner = ValueOfTag(sjab, call, call.parms[0], call.person, call.env);
        const PERSOON& again = ReadPerson(p.Nummer);
        v.type = TagValue::TextValue;
        v.text = inner.type == TagValue::DateValue ? AgeAtDate(again, inner.date) : QString();
        return 0;
    }
    v.text = AgeText(p);
    return 0;
}

int SjabExecutor::GroupsTag(const Call& call, const PERSOON& p)
{
    // The person's groups, only while the run shows the person's details.
    if (!DetailsShown(p)) return 0;
    Stamboom& tree = const_cast<Stamboom&>(*m_tree); // the group readers only read
    std::vector<GROEP> groups;
    tree.GetGroepen(p.Nummer, groups);
    // Without a group text file no group has a name to show, and the tag gives an empty text.
    // Groups without a name are passed over, so no empty places appear between the commas.
    const bool names = tree.HeeftTekstbestand(stwf::GroepTekst);
    QStringList texts;
    for (const GROEP& g : groups)
        if (names && g.Naam() != 0) texts << tree.TekstVan(stwf::GroepTekst, g.Naam());
    call.value.text = texts.join(QStringLiteral(", "));
    return 0;
}

int SjabExecutor::AllWitnessesTag(const Call& call)
{
    // The witnesses of the birth, the baptism, the death and the burial together.
    std::int32_t n = 0;
    if (call.person) {
        std::vector<PersoonData> list;
        for (const auto& [kind, sub] : {std::pair{RelatieGetuigeGeboorte, 0}, std::pair{RelatieGetuigeGeboorte, 1},
                                        std::pair{RelatieGetuigeOverlijden, 0}, std::pair{RelatieGetuigeOverlijden, 1}}) {
            // CollectEventWitnesses appends. Without clearing, 2 birth witnesses and 1 baptism
            // witness would count as 2 + 3. A person who witnessed two events is counted for both.
            list.clear();
            CollectEventWitnesses(*call.person, list, kind, sub);
            n += std::int32_t(list.size());
        }
    }
    call.value.type = TagValue::NumberValue;
    call.value.number = n;
    return 0;
}

// Answers the tags of the current person and leaves those of a relation to RelationTag. Plain
// values come from the person record. The further birth and death details are read from their own
// records only when a tag asks for them. An unknown tag leaves the value untouched.
int SjabExecutor::PersonTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    if (IsRelationToken(t)) return RelationTag(sjab, call);

    TagValue& v = call.value;
    const PERSOON_REC& rec = ReadPersonRecord(call.person ? call.person->Persoon.Persoon.Nummer : 0);
    // A copy, because the loops and inner tags started below read other persons, while the tests
    // here must go on about this one.
    const PERSOON p = rec.Persoon;
    const auto number = [&](std::int32_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    const auto date = [&](std::uint32_t d) {
        v.type = TagValue::DateValue;
        v.date = d;
        return 0;
    };
    const auto time = [&](std::uint32_t d) {
        v.type = TagValue::TimeMinutes;
        v.time = d;
        return 0;
    };
    const auto text = [&](int store, std::uint32_t n) {
        v.text = StoredTextOf(sjab, store, n, false);
        return 0;
    };
    const auto flag = [&](PersoonVlag f) { return number(p.Vlag(f) ? 1 : 0); };
    const bool deceased = p.Vlag(PersoonVlag::Overleden);
    // Reads the birth record anew for each tag that needs it. Without a tree or a person the
    // record made for number 0 is returned, so callers need no test of their own; death below
    // works alike.
    const auto birth = [&] {
        GEBOORTE g(0);
        if (m_tree && p.Nummer) m_tree->LeesGeboorte(p.Nummer, g);
        return g;
    };
    const auto death = [&] {
        OVERLIJDEN o(0);
        if (m_tree && p.Nummer) m_tree->LeesOverlijden(p.Nummer, o);
        return o;
    };
    // One routine for three tags of an event: what = 0 tells whether there are witnesses, 1 how
    // many, and 2 runs the block for each. All three use the same list, so the count agrees with
    // the passes of the loop.
    const auto witnessLoop = [&](std::int16_t kind, std::int32_t sub, int what) {
        std::vector<PersoonData> list;
        if (call.person) CollectEventWitnesses(*call.person, list, kind, sub);
        if (what == 0) return number(list.empty() ? 0 : 1);
        if (what == 1) return number(std::int32_t(list.size()));
        return RunElements(sjab, call, list, false, -1, false);
    };
    constexpr auto P = int(stwf::Plaats), B = int(stwf::Bron);
    switch (t) {
    case CODEINTE: v.text = p.Nummer ? QString::number(p.Nummer) : QString(); return 0;
    case NAMESORT: v.text = m_tree && p.Achternaam > 0 ? m_tree->SorteerTekst(TekstBestand::Achternaam, std::uint32_t(p.Achternaam)) : QString(); return 0;
    case NAMEFIRS: return text(int(stwf::Voornaam), p.Voornamen);
    case NAMENICK: return text(int(stwf::Voornaam), p.Roepnaam);
    case MALE: return number(p.Geslacht == GeslachtMan);
    case FEMA: return number(p.Geslacht == GeslachtVrouw);
    case SEXUN: return number(p.Geslacht == GeslachtOnbekend);
    case EXCLPUBL: return flag(PersoonVlag::NietPubliceren);
    case EXCLVERI: return flag(PersoonVlag::UitsluitenControle);
    case CHILLESS: return flag(PersoonVlag::Kinderloos);
    case RELALESS: return flag(PersoonVlag::Ongehuwd);
    case PERMCHCK: return flag(PersoonVlag::ToestemmingPublicatie);
    case HIDENOTE: return flag(PersoonVlag::NotitiesVerbergen);
    case INQU: {
        const PersoonVlag marks[] = {PersoonVlag::OnderzoekGeboorte, PersoonVlag::OnderzoekRelaties,
                                     PersoonVlag::OnderzoekKinderen, PersoonVlag::OnderzoekOverlijden,
                                     PersoonVlag::Onderzoek1, PersoonVlag::Onderzoek2, PersoonVlag::Onderzoek3};
        // True when any research category is filled in or any of the seven marks is set; a
        // category alone is enough, even without its mark.
        bool any = p.Onderzoek[0] || p.Onderzoek[1] || p.Onderzoek[2];
        for (PersoonVlag m : marks) any = any || p.Vlag(m);
        return number(any);
    }
    case INQUBIRT: return flag(PersoonVlag::OnderzoekGeboorte);
    case INQURELA: return flag(PersoonVlag::OnderzoekRelaties);
    case INQUCHIL: return flag(PersoonVlag::OnderzoekKinderen);
    case INQUDEAT: return flag(PersoonVlag::OnderzoekOverlijden);
    case INQUVAR1: return flag(PersoonVlag::Onderzoek1);
    case INQUVAR2: return flag(PersoonVlag::Onderzoek2);
    case INQUVAR3: return flag(PersoonVlag::Onderzoek3);
    case INQUVAR1CAT: return text(int(stwf::Uitzoeken), p.Onderzoek[0]);
    case INQUVAR2CAT: return text(int(stwf::Uitzoeken), p.Onderzoek[1]);
    case INQUVAR3CAT: return text(int(stwf::Uitzoeken), p.Onderzoek[2]);
    case CREADATE: return date(p.AanmaakDatum);
    case CREATIME: return time(p.AanmaakTijd);
    case MODIDATE: return date(p.WijzigDatum);
    case MODITIME: return time(p.WijzigTijd);
    case GENENUM: return number(call.person ? call.person->Generatie : 0);
    case ASCENUM: {
        if (!call.person) return 0;
        if (call.parmCount > 0 && call.parms[0].type != Parm::Tag) return 0;
        const std::int32_t which = TakeKindParameter(call);
        // FEMA asks for slot 1 and MALE for slot 2, the slots FillAncestors fills for a parent
        // already stored under a lower number. Without either the person's own number is given.
        v.text = call.person->Kwartiernummers[which == FEMA ? 1 : (which == MALE ? 2 : 0)];
        return 0;
    }
    case DESCNUM: return DescendantNumberTag(call);
    case AGE: return AgeTag(sjab, call, p);
    // Life events.
    case BIRTDATE: return date(p.GeboorteDatum);
    case BIRTPLAC: return text(P, p.GeboortePlaats);
    case BIRTTIME: return time(birth().GeboorteTijd);
    case BIRTWEIG: v.text = QString::number(birth().Gewicht); return 0;
    case BIRTLENG: v.text = QString::number(birth().Lengte); return 0;
    case BIRTSOUR: return text(B, birth().GeboorteBron);
    case BIRRDATE: return date(birth().AangifteDatum);
    case BIRRSOUR: return text(B, birth().AangifteBron);
    case STIL: return flag(PersoonVlag::Levenloos);
    // There is no baptism flag in use here: a date or a place is what makes a baptism. A source
    // alone does not.
    case BAPT: return number(p.DoopDatum != 0 || p.DoopPlaats != 0);
    case BAPTDATE: return date(p.DoopDatum);
    case BAPTPLAC: return text(P, p.DoopPlaats);
    case BAPTSOUR: return text(B, birth().DoopBron);
    case DEAT: return number(deceased);
    case DEATDATE: return date(p.OverlijdensDatum);
    case DEATPLAC: return text(P, p.OverlijdensPlaats);
    case DEATTIME: return time(death().OverlijdensTijd);
    case DEATCAUS: return text(int(stwf::OorzaakOverlijden), death().Doodsoorzaak);
    case DEATSOUR: return text(B, death().OverlijdensBron);
    case DEARDATE: return date(death().AangifteDatum);
    case DEARSOUR: return text(B, death().AangifteBron);
    // Raised by 1, so that 0 is free for a person who is not deceased: stored kind 0 comes out as
    // 1.
    case BURITYPE: return number(deceased ? p.Begraafwijze + 1 : 0);
    case BURI: return number(deceased && p.Begraafwijze == BegraafwijzeBegraven);
    case CREM: return number(deceased && p.Begraafwijze == BegraafwijzeGecremeerd);
    case SCIE: return number(deceased && p.Begraafwijze == BegraafwijzeWetenschap);
    case LOST: return number(deceased && p.Begraafwijze == BegraafwijzeVermist);
    case UNBU: return number(deceased && p.Begraafwijze == BegraafwijzeOnbekend);
    case BURIDATE: case CREMDATE: return date(p.BegraafDatum);
    case BURIPLAC: case CREMPLAC: return text(P, p.BegraafPlaats);
    case BURISOUR: case CREMSOUR: return text(B, death().BegraafBron);
    case BIRW: return witnessLoop(RelatieGetuigeGeboorte, 0, 0);
    case BIRWAMOU: return witnessLoop(RelatieGetuigeGeboorte, 0, 1);
    case BIRWBEGI: return witnessLoop(RelatieGetuigeGeboorte, 0, 2);
    case BAPW: return witnessLoop(RelatieGetuigeGeboorte, 1, 0);
    case BAPWAMOU: return witnessLoop(RelatieGetuigeGeboorte, 1, 1);
    case BAPWBEGI: return witnessLoop(RelatieGetuigeGeboorte, 1, 2);
    case DERW: return witnessLoop(RelatieGetuigeOverlijden, 0, 0);
    case DERWAMOU: return witnessLoop(RelatieGetuigeOverlijden, 0, 1);
    case DERWBEGI: return witnessLoop(RelatieGetuigeOverlijden, 0, 2);
    case BURW: return witnessLoop(RelatieGetuigeOverlijden, 1, 0);
    case BURWAMOU: return witnessLoop(RelatieGetuigeOverlijden, 1, 1);
    case BURWBEGI: return witnessLoop(RelatieGetuigeOverlijden, 1, 2);
    // Presentation and privacy fields of the person.
    case PERSBOLD: return flag(PersoonVlag::Vet);
    case PERSITAL: return flag(PersoonVlag::Cursief);
    case PERSUNDE: return flag(PersoonVlag::Onderstreept);
    case CHILSORT: return flag(PersoonVlag::EigenVolgordeKinderen);
    case RELASORT: return flag(PersoonVlag::EigenVolgordePartners);
    case PERSUSECOLO: return flag(PersoonVlag::KleurGebruiken);
    case PERSCOLO:
        // The stored colour counts only while its flag is on. It is converted to plain RGB first,
        // as a TColor may also name a system colour, which HTML cannot show.
        if (p.Nummer != 0 && p.Vlag(PersoonVlag::KleurGebruiken))
            v.text = ColorToHtml(std::uint32_t(ColorToRGB(TColor(p.Kleur))));
        return 0;
    case PRIVREAS:
        if (p.Nummer != 0) v.text = Decisions().Reden(p.Nummer);
        return 0;
    case GROU: return GroupsTag(call, p);
    case ALLWAMOU: return AllWitnessesTag(call);
    default: return 0;
    }
}

// Handles two groups of tags. The first switch answers loops, counts and tests, which work without
// a selected relation. What is left needs the relation of the enclosing partner loop and reads its
// stored record through RelationRecord; outside such a loop it reports a message and gives no
// value.
int SjabExecutor::RelationTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    TagValue& v = call.value;
    const auto number = [&](std::int32_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    const auto partnerElements = [&] {
        // Takes the kind parameter off the call, so this must run once per tag. The presence test,
        // the count and the loop build the same set, which keeps their answers in step.
        const std::int32_t filter = RelationTypeFilter(TakeKindParameter(call));
        RSet set(false);
        if (call.person) CollectPartners(*call.person, set, filter);
        std::vector<PersoonData> list;
        list.reserve(set.Count());
        for (std::int32_t i = 0; i < std::int32_t(set.Count()); ++i)
            if (const PersoonData* p = static_cast<const PersoonData*>(set.At(i))) list.push_back(*p);
        return list;
    };
    const auto witnesses = [&](std::int16_t kind, bool filtered) {
        std::int32_t filter = -1;
        if (filtered && call.parmCount > 0) {
            filter = call.parms[0].type == Parm::Tag ? RelationEventFilter(call.parms[0].token) : -1;
            // The parameter is dropped even when it was no event tag; the filter is then -1 and
            // witnesses of all events are listed.
            Sjab::DropParameter(call.parmCount, call.parms);
        }
        std::vector<PersoonData> list;
        if (call.person) CollectRelationWitnesses(*call.person, list, kind, filter, call.env);
        return list;
    };
    switch (t) {
    case RELABEGI: {
        std::vector<PersoonData> list = partnerElements();
        return RunElements(sjab, call, list, false, -1, true);
    }
    case RELA: return number(partnerElements().empty() ? 0 : 1);
    case RELAAMOU: return number(std::int32_t(partnerElements().size()));
    case INRELA: return number(m_relationDepth);
    case QUAY: {
        // Called without parameters and not as a test, the tag gets the four reliability texts of
        // the run's settings as its one parameter, in the form "a;b;c;d". In a test nothing is
        // added and the number stands alone.
        if (call.parmCount == 0 && call.env.mode != environment::Test && call.env.callType != environment::CallTest) {
            const QString* texts = RunSettings().gebruiker.PreferencesReport.ReliabilityText;
            call.parms[0].SetText(texts[0] + u';' + texts[1] + u';' + texts[2] + u';' + texts[3], 0);
            call.parmCount = 1;
        }
        return number(call.env.certainty);
    }
    case RELASTAR:
        v.type = TagValue::DateValue;
        v.date = call.person ? call.person->RelatieStart : 0;
        return 0;
    case MARR: case REGI: case TOGE: case OTHE: case UNRE: case NORE: case CIVI:
        // The kind token comes from the loop around the tag: a partner loop sets the form of the
        // relation, a relation-witness loop the event. So CIVI answers 1 for a civil witness, and
        // MARR for a partner in a relation of form 0.
        return number(call.env.kindToken == t ? 1 : 0);
    case MARWBEGI: case RERWBEGI: {
        std::vector<PersoonData> list =
            witnesses(t == MARWBEGI ? RelatieGetuigeHuwelijk : RelatieGetuigeRegistratie, true);
        return RunElements(sjab, call, list, false, -1, false);
    }
    case MARW: return number(witnesses(RelatieGetuigeHuwelijk, true).empty() ? 0 : 1);
    case MARWAMOU: return number(std::int32_t(witnesses(RelatieGetuigeHuwelijk, true).size()));
    case RERW: return number(witnesses(RelatieGetuigeRegistratie, false).empty() ? 0 : 1);
    case RERWAMOU: return number(std::int32_t(witnesses(RelatieGetuigeRegistratie, false).size()));
    default: break;
    }
    // The relation-event tags.
    if (!call.env.relation) {
        sjab.Message(NoRelationMessage(t), 2, call.in);
        return 0;
    }
    // Answered from the link itself, before the record is read, so it also works for a relation
    // whose record is empty.
    if (t == RELAINTE) return number(std::int32_t(call.env.relation->RelatieCode));
    const HUWELIJK* h = RelationRecord(call.env);
    if (!h) return 0;
    const auto date = [&](std::uint32_t d) {
        v.type = TagValue::DateValue;
        v.date = d;
        return 0;
    };
    const auto text = [&](stwf store, std::uint32_t n, bool secret = false) {
        v.text = StoredTextOf(sjab, int(store), n, secret);
        return 0;
    };
    switch (t) {
    // The marriage tag and its registration counterpart read the same fields, since one record
    // holds either form of relation; the same goes for the church and contract tags and for the
    // four sets of divorce tags.
    case MARL: case RERE: return number(h->OndertrouwDatum || h->OndertrouwPlaats || h->OndertrouwBron);
    case MARLDATE: case REREDATE: return date(h->OndertrouwDatum);
    case MARLPLAC: case REREPLAC: return text(stwf::Plaats, h->OndertrouwPlaats);
    case MARLSOUR: case RERESOUR: return text(stwf::Bron, h->OndertrouwBron);
    case RELAPLAC: return text(stwf::Plaats, h->RelatiePlaats);
    case RELASOUR: return text(stwf::Bron, h->RelatieBron);
    case MARC: case RELACONT: return number(h->KerkDatum || h->KerkPlaats || h->KerkBron);
    case MARCDATE: case CONTDATE: return date(h->KerkDatum);
    case MARCPLAC: case CONTPLAC: return text(stwf::Plaats, h->KerkPlaats);
    case MARCSOUR: case CONTSOUR: return text(stwf::Bron, h->KerkBron);
    // Any stored detail is enough for a divorce, even when its kind is 0. DIVSPOK and DIVREG look
    // at the kind alone, so both can be 0 while this is 1.
    case DIV:
        return number(h->ScheidingDatum || h->ScheidingPlaats || h->ScheidingBron || h->ScheidingReden ||
                      h->Scheiding() != 0);
    case DIVDATE: case REDIDATE: case CODIDATE: case OTDIDATE: return date(h->ScheidingDatum);
    case DIVPLAC: case REDIPLAC: case CODIPLAC: case OTDIPLAC: return text(stwf::Plaats, h->ScheidingPlaats);
    case DIVREAS: case REDIREAS: case CODIREAS: case OTDIREAS: return text(stwf::RedenScheiding, h->ScheidingReden);
    case DIVSOUR: case REDISOUR: case CODISOUR: case OTDISOUR: return text(stwf::Bron, h->ScheidingBron);
    case DIVSPOK: return number(h->Scheiding() == 1);
    case DIVREG: return number(h->Scheiding() == 2);
    case RELANOTE: return text(stwf::Notitie, h->Notitie);
    // The same note as RELANOTE, but asked for as secret: StoredTextOf then uses another output
    // mode and copies no referenced files.
    case RELANOTESECRET: return text(stwf::Notitie, h->Notitie, true);
    default: return 0;
    }
}
