// The set and variable tags of the executor: the named person and event sets
// of a run ("_SETDEF" to "_SETDATE", "_PERSBEGI") and the whole-number
// variables ("_VARDEF" to "_VARDEL").
//
// A set loop walks references to the set's elements in key order (slot and
// adding sequence), made when the loop starts: an element the block removes is
// skipped, a change of the set's keys puts the rest in the new order before the
// next element, elements the block adds do not run, and the loop ends when the
// block deletes the set. Each element runs on a copy, so nothing the block does
// to the set can pull the current element away.

#include "reports/SjabExecutor.h"

#include "tags/TagTokenNumbers.h"
#include "tree/Stamboom.h"

#include <unordered_set>

using namespace TagToken;

namespace {

constexpr std::int32_t kNoIndex = std::int32_t(0x80000000u);

QString NotDefined(const QString& name)
{
    return QStringLiteral("Set ") + name + QStringLiteral(" niet gedefinieerd");
}

QString TagName(Sjab& sjab, const SjabTagExecutor::Call& call)
{
    const TagTokens::Entry& entry = sjab.Tags().At(call.index);
    return QString::fromUtf16(entry.name, entry.nameLength);
}

bool NamedFirst(const SjabTagExecutor::Call& call)
{
    return call.parmCount >= 1 && call.parms[0].type == Parm::Text;
}

// The set of a kind under a name. A set of another kind is taken over only
// while it is empty (defined again with the wanted kind and its duplicates
// flag); otherwise, or when there is none, "Set … niet gedefinieerd" is
// reported (when report). Without a table there is no set and no message.
BSet* SetOfKind(Sjab& sjab, const SjabTagExecutor::Call& call, const QString& name, std::uint32_t kind,
                bool report = true)
{
    SetSymbol* table = call.env.variables;
    if (!table) return nullptr;
    BSet* set = table->FindSet(name);
    if (set && set->Kind() == kind) return set;
    if (set && set->Count() == 0) {
        const bool duplicates = set->DuplicatesAllowed();
        table->DeleteSet(name);
        bool made = false;
        if (kind == BSet::PersonSet) made = table->DefinePersonSet(name, duplicates);
        if (kind == BSet::TextSet) made = table->DefineTextSet(name, duplicates);
        if (kind == BSet::EventSet) made = table->DefineEventSet(name, duplicates);
        if (made) return table->FindSet(name);
    }
    if (report) sjab.Message(NotDefined(name), 2, call.in);
    return nullptr;
}

// An index among n elements: 1 to n that one, 0 and negative values above -n
// from the end (0 the last); 0 for any other value. In 64 bits.
std::int32_t PlaceOf(std::int64_t index, std::int64_t n)
{
    if (index >= 1 && index <= n) return std::int32_t(index);
    if (index <= 0 && index > -n) return std::int32_t(n + index);
    return 0;
}

// Walks a set for a loop (see the top of the file). each(element, number,
// last) runs one element; false ends the walk. single: the 1-based place of
// the one element to run, or 0 for all.
template <class Each>
void WalkSet(SetSymbol& table, const QString& name, BSet* set, std::int32_t single, Each each)
{
    const std::uint64_t serial = set->Serial();
    std::vector<BSet::SlotRef> refs = set->Snapshot();
    if (single > 0) {
        if (std::size_t(single) > refs.size()) return;
        const BSet::SlotRef one = refs[std::size_t(single - 1)];
        if (const void* element = set->Live(one)) each(element, single, std::size_t(single) == refs.size());
        return;
    }
    std::uint64_t keys = set->KeyVersion();
    const auto nextLive = [&](std::size_t from) {
        while (from < refs.size() && !set->Live(refs[from]))
            ++from;
        return from;
    };
    std::int32_t number = 0;
    for (std::size_t at = nextLive(0); at < refs.size();) {
        const std::size_t next = nextLive(at + 1);
        if (!each(set->Live(refs[at]), ++number, next >= refs.size())) return;
        // The block may have deleted the set (a later one may stand under its name).
        BSet* now = table.FindSet(name);
        if (!now || now->Serial() != serial) return;
        set = now;
        if (set->KeyVersion() != keys) {
            // The rest in the new order.
            keys = set->KeyVersion();
            std::unordered_set<std::uint64_t> rest;
            for (std::size_t j = at + 1; j < refs.size(); ++j)
                rest.insert(refs[j].Seq);
            std::vector<BSet::SlotRef> fresh;
            for (const BSet::SlotRef& ref : set->Snapshot())
                if (rest.count(ref.Seq)) fresh.push_back(ref);
            refs = std::move(fresh);
            at = nextLive(0);
            continue;
        }
        at = nextLive(at + 1);
    }
}

void AddEvents(BSet& set, const std::vector<StwEvent>& events)
{
    std::vector<const void*> batch;
    batch.reserve(events.size());
    for (const StwEvent& event : events)
        batch.push_back(&event);
    set.AddMany(batch);
}

} // namespace

TagValue SjabExecutor::ValueOfTag(Sjab& sjab, const Call& call, const Parm& tag, PersoonData* person,
                                  environment& env)
{
    TagValue inner;
    if (tag.type != Parm::Tag) return inner;
    const std::int32_t kind = sjab.Tags().At(tag.value).kind;
    if (kind == TagKind::BlockOpen || kind == TagKind::LoopOpen)
        return inner; // would read the template as its block
    ParmArray none;
    std::int32_t zero = 0;
    ExecuteTag(sjab, {call.in, call.out, inner, tag.token, tag.value, person, env, zero, none, call.nesting,
                      call.tagLine});
    return inner;
}

int SjabExecutor::ZetTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    SetSymbol* table = call.env.variables;
    switch (t) {
    case SETDEF:
        if (call.parmCount < 1 || call.parmCount > 2 || call.parms[0].type != Parm::Text ||
            (call.parmCount == 2 && (call.parms[1].type != Parm::Tag || call.parms[1].token != SETDUPL))) {
            sjab.Message(QStringLiteral("Foutieve parameter bij _SETDEF"), 2, call.in);
            return 0;
        }
        if (table) table->DefinePersonSet(call.parms[0].text, call.parmCount == 2);
        return 0;
    case SETDEL:
    case SETCLR: {
        if (!NamedFirst(call) || !table) return 0;
        const QString name = call.parms[0].text;
        BSet* set = table->FindSet(name);
        if (!set) {
            sjab.Message(NotDefined(name), 2, call.in);
            return 0;
        }
        if (t == SETCLR) {
            set->Clear();
            return 0;
        }
        if (set == LinkedSet(call.env)) {
            m_linkedName.clear();
            m_linkedTable = nullptr;
        }
        table->DeleteSet(name);
        return 0;
    }
    case SETSORT:
    case SETREVSORT: {
        if (call.parmCount < 2 || call.parms[0].type != Parm::Text || call.parms[1].type != Parm::Tag)
            return 0;
        BSet* set = table ? table->FindSet(call.parms[0].text) : nullptr;
        if (!set) {
            sjab.Message(NotDefined(call.parms[0].text), 2, call.in);
            return 0;
        }
        std::array<std::int32_t, 3> keys = {call.parms[1].token, 0, 0};
        std::uint16_t bits = t == SETSORT ? 0 : 7;
        std::int32_t i = 2;
        for (std::size_t key = 0; key < 3; ++key) {
            if (key > 0) {
                if (i >= call.parmCount || call.parms[std::size_t(i)].type != Parm::Tag) break;
                keys[key] = call.parms[std::size_t(i++)].token;
            }
            if (i < call.parmCount && call.parms[std::size_t(i)].type == Parm::Number) {
                const std::uint16_t bit = std::uint16_t(1u << key);
                bits = call.parms[std::size_t(i++)].value != 0 ? (bits | bit) : (bits & ~bit);
            }
        }
        set->SetKey1(keys[0]);
        set->SetKey2(keys[1]);
        set->SetKey3(keys[2]);
        set->SetDescending(bits);
        return 0;
    }
    case SETFILL:
    case SETSPLICE:
        return FillTag(sjab, call);
    case SETBEGI: {
        if (!NamedFirst(call)) return RunLoop(sjab, call, 0, false, [](environment&, std::int32_t) {});
        const QString name = call.parms[0].text;
        return ZetLoop(sjab, call, name, true);
    }
    case PERSBEGI:
        return ZetLoop(sjab, call, QStringLiteral("Stirwen"), false);
    case SETSTRI:
        // Escaped like any value: an element may hold a tag's raw value (a name
        // split into pieces, a text added from a tag) as well as the template's
        // own words; markup meant to stay stands in a raw region ("<NT>…</NT>").
        call.value.text = call.env.text;
        call.value.escape = true;
        return 0;
    case SETDATE:
        call.value.type = TagValue::DateValue;
        call.value.date = call.env.elementDate;
        return 0;
    default:
        break;
    }
    const int r = SetValue(sjab, call);
    // The parameters are the tag's own: none is left for the number's formatting
    // (the set name would be read as a list of texts).
    call.parmCount = 0;
    return r;
}

// "_SETADD" … "_SETORDESORT", "_SETAMOU" and "_SETEXP".
int SjabExecutor::SetValue(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    SetSymbol* table = call.env.variables;
    if (t == SETAMOU) {
        if (!NamedFirst(call)) return 0;
        BSet* set = table ? table->FindSet(call.parms[0].text) : nullptr;
        if (!set) {
            sjab.Message(NotDefined(call.parms[0].text), 2, call.in);
            return 0;
        }
        call.value.type = TagValue::NumberValue;
        call.value.number = set->Count();
        return 0;
    }
    if (t == SETEXP) {
        if (!NamedFirst(call)) {
            sjab.Message(QStringLiteral("Dialoog/setaanroep met onjuiste of geen parameters"), 2, call.in);
            return 0;
        }
        const QString& name = call.parms[0].text;
        BSet* set = table ? table->FindSet(name) : nullptr;
        if (!set) {
            sjab.Message(QStringLiteral("Dialoog/set ") + name + QStringLiteral(" niet gedefinieerd"), 2,
                         call.in);
            return 0;
        }
        if (set->Count() == 0) return 0;
        std::int32_t index = 0;
        bool found = false;
        const QString error = Sjab::NumericOperand(call.parmCount - 1, call.parms[1], index, &found);
        if (!error.isEmpty()) {
            sjab.Message(error, 2, call.in);
            return 0;
        }
        const std::int32_t place = found ? PlaceOf(index, set->Count()) : 0;
        if (place == 0 || call.parmCount < 3 || call.parms[2].type != Parm::Tag) return 0;
        set->Sort(); // nothing to do when the set is in its key order
        const void* element = set->At(place - 1);
        if (!element) return 0;
        environment env = call.env;
        if (set->Kind() == BSet::PersonSet) {
            PersoonData person = *static_cast<const PersoonData*>(element);
            call.value = ValueOfTag(sjab, call, call.parms[2], &person, env);
            return 0;
        }
        env.elementValue = place;
        env.elementNumber = place;
        env.executorByte = 0;
        if (set->Kind() == BSet::EventSet) {
            const StwEvent& event = *static_cast<const StwEvent*>(element);
            env.text = event.Tekst;
            env.elementDate = event.Datum;
        } else if (set->Kind() == BSet::TextSet) {
            env.text = *static_cast<const QString*>(element);
            env.elementDate = 0;
        }
        call.value = ValueOfTag(sjab, call, call.parms[2], call.person, env);
        return 0;
    }

    // The element forms: (name) the current person; (name, text) an event
    // without a date; (name, text, tag) an event dated by the tag's value.
    if (!NamedFirst(call)) return 0;
    const QString& name = call.parms[0].text;
    PersoonData person;
    StwEvent event;
    BSet* set = nullptr;
    const void* element = nullptr;
    if (call.parmCount == 1) {
        set = SetOfKind(sjab, call, name, BSet::PersonSet);
        if (!call.person) return 0;
        person = *call.person;
        element = &person;
    } else {
        const Parm& text = call.parms[1];
        if (text.type == Parm::Text)
            event.Tekst = text.text;
        else if (text.type == Parm::Number)
            event.Tekst = QString::number(text.value);
        else
            return 0;
        if (call.parmCount >= 3) {
            const TagValue date = ValueOfTag(sjab, call, call.parms[2], call.person, call.env);
            if (date.type == TagValue::DateValue) event.Datum = date.date;
        }
        set = SetOfKind(sjab, call, name, BSet::EventSet);
        element = &event;
    }
    if (!set) return 0;
    switch (t) {
    case SETADD:
        set->Add(element);
        return 0;
    case SETSUB:
        set->Remove(element);
        return 0;
    case SETTRUNPREV:
        set->Sort();
        set->TruncateBefore(element);
        return 0;
    case SETTRUNNEXT:
        set->Sort();
        set->TruncateAfter(element);
        return 0;
    case SETORDE:
        call.value.type = TagValue::NumberValue;
        call.value.number = std::int32_t(set->OrderNumberOf(element));
        return 0;
    case SETORDESORT:
        call.value.type = TagValue::NumberValue;
        call.value.number = set->Position(element);
        return 0;
    default:
        return 0;
    }
}

int SjabExecutor::FillTag(Sjab& sjab, const Call& call)
{
    if (call.parmCount < 2 || call.parms[0].type != Parm::Text) return 0;
    const bool splice = call.token == SETSPLICE;
    const QString name = call.parms[0].text;
    const Parm& form = call.parms[1];
    const auto numeric = [](const QString& text) {
        return !text.isEmpty() && (text[0].isDigit() || text[0] == u'-' || text[0] == u'+');
    };

    // Split form: a text followed by more parameters.
    if (form.type == Parm::Text && call.parmCount > 2) {
        std::int32_t minimum = 1, maximum = 0;
        bool bounded = false;
        QString separators;
        std::int32_t i = 2;
        // A number here is a minimum (then a maximum); a text is the separators,
        // unless more parameters follow it (a numeric text or a variable).
        const auto isNumber = [&](std::int32_t k) {
            const Parm& p = call.parms[std::size_t(k)];
            return p.type == Parm::Number || (p.type == Parm::Text && k + 1 < call.parmCount);
        };
        const auto operand = [&](std::int32_t k, std::int32_t& value) {
            bool found = false;
            const QString error =
                Sjab::NumericOperand(call.parmCount - k, call.parms[std::size_t(k)], value, &found);
            if (!error.isEmpty()) sjab.Message(error, 2, call.in);
            return error.isEmpty();
        };
        if (i < call.parmCount && isNumber(i)) {
            if (!operand(i++, minimum)) return 0;
            if (i < call.parmCount && isNumber(i)) {
                if (!operand(i++, maximum)) return 0;
                bounded = true;
            }
        }
        if (i < call.parmCount && call.parms[std::size_t(i)].type == Parm::Text)
            separators = call.parms[std::size_t(i)].text;
        minimum = std::max(minimum, 1);
        if (bounded && maximum < minimum) {
            sjab.Message(QStringLiteral("Foutieve parameter bij ") + TagName(sjab, call), 2, call.in);
            return 0;
        }
        BSet* set = SetOfKind(sjab, call, name, BSet::EventSet);
        if (!set) return 0;
        set->Clear();
        // Gathered first: the set takes the pieces as one batch. At most one piece
        // per separator (and one more), and per minimum length.
        std::vector<StwEvent> events;
        std::size_t most = std::size_t(form.text.size()) / std::size_t(minimum) + 1;
        if (!separators.isEmpty()) {
            std::size_t ends = 1;
            for (const QChar c : form.text)
                ends += separators.contains(c) ? 1 : 0;
            most = std::min(most, ends);
        }
        events.reserve(most);
        Sjab::SplitText(form.text, minimum, bounded ? maximum : 0, separators, !splice,
                        [&](QStringView piece) {
                            events.push_back({0, piece.toString(), false});
                        });
        AddEvents(*set, events);
        return 0;
    }

    // Group-name form: one event per group record in use, in record order.
    if (!splice && form.type == Parm::Tag && form.token == GROUPNAMES) {
        BSet* set = SetOfKind(sjab, call, name, BSet::EventSet);
        if (!set) return 0;
        set->Clear();
        if (!m_tree || !m_tree->HeeftTekstbestand(stwf::GroepTekst)) return 0;
        std::vector<StwEvent> events;
        static_cast<void>(m_tree->DoorloopGroepRecords([&](const GROEP& g) {
            if (g.Nummer() != 0) events.push_back({0, m_tree->TekstVan(stwf::GroepTekst, g.Naam()), true});
        }));
        AddEvents(*set, events);
        return 0;
    }

    // Copy form: the name of another set, looked up as an event set, else as a person set.
    if (!splice && form.type == Parm::Text && !numeric(form.text)) {
        SetSymbol* table = call.env.variables;
        BSet* target = table ? table->FindSet(name) : nullptr;
        if (!target) {
            if (table) sjab.Message(NotDefined(name), 2, call.in);
            return 0;
        }
        BSet* other = SetOfKind(sjab, call, form.text, BSet::EventSet, false);
        if (!other) other = SetOfKind(sjab, call, form.text, BSet::PersonSet, false);
        if (!other) {
            sjab.Message(NotDefined(form.text), 2, call.in);
            return 0;
        }
        if (other == target) return 0;
        target->Clear();
        target = SetOfKind(sjab, call, name, other->Kind());
        if (target) target->Assign(*other);
        return 0;
    }

    // Person form: the set becomes the linked-persons set.
    BSet* set = SetOfKind(sjab, call, name, BSet::PersonSet);
    if (!set) return 0;
    m_linkedName = name;
    m_linkedTable = call.env.variables;
    set->Clear();
    FillPersonSet(sjab, static_cast<USet&>(*set), call, 1);
    return 0;
}

int SjabExecutor::ZetLoop(Sjab& sjab, const Call& call, const QString& name, bool indexed)
{
    const auto skip = [&] { return RunLoop(sjab, call, 0, false, [](environment&, std::int32_t) {}); };
    SetSymbol* table = call.env.variables;
    BSet* set = table ? table->FindSet(name) : nullptr;
    if (!set) {
        sjab.Message(NotDefined(name), 2, call.in);
        return skip();
    }
    const std::int32_t count = std::int32_t(std::min<std::uint32_t>(set->Count(), INT32_MAX));
    if (count == 0 || set->Kind() > BSet::EventSet) return skip();
    std::int32_t single = 0;
    if (indexed && call.parmCount > 1) {
        ParmArray index;
        index[0] = call.parms[1];
        const std::int32_t place = Sjab::NormalisePosition(1, index, count);
        if (place != kNoIndex) single = place;
    }
    StwMark mark;
    call.in.SetMark(mark);
    // The element count is the set's count while the element runs.
    const auto liveCount = [&] {
        const BSet* now = table->FindSet(name);
        return now ? std::int32_t(std::min<std::uint32_t>(now->Count(), INT32_MAX)) : 0;
    };

    if (set->Kind() == BSet::PersonSet) {
        const bool linked = set == LinkedSet(call.env);
        if (linked) {
            // The members of the linked-persons set take their places as sequence numbers.
            std::int32_t place = 0;
            for (const BSet::SlotRef& ref : set->Snapshot())
                if (const void* element = set->Live(ref))
                    const_cast<PersoonData*>(static_cast<const PersoonData*>(element))->Volgnummer = ++place;
        }
        std::uint32_t dummyStart = 0;
        PersoonData* owner = call.person;
        const std::uint32_t savedStart = owner ? owner->RelatieStart : dummyStart;
        struct Back
        {
            PersoonData* owner;
            std::uint32_t start;
            ~Back()
            {
                if (owner) owner->RelatieStart = start;
            }
        } back{owner, savedStart};
        WalkSet(*table, name, set, single, [&](const void* element, std::int32_t number, bool last) {
            PersoonData copy = *static_cast<const PersoonData*>(element);
            if (!linked) TakeLinkedNumbering(call.env, copy);
            return RunPersonElement(sjab, call, copy, number, last, liveCount(), mark);
        });
        return -1;
    }

    const bool events = set->Kind() == BSet::EventSet;
    WalkSet(*table, name, set, single, [&](const void* element, std::int32_t number, bool last) {
        environment e = ElementEnvironment(call, number, last, liveCount());
        e.elementValue = number;
        e.executorByte = 0;
        if (events) {
            const StwEvent& event = *static_cast<const StwEvent*>(element);
            e.text = event.Tekst;
            e.elementDate = event.Datum;
        } else {
            e.text = *static_cast<const QString*>(element);
            e.elementDate = 0;
        }
        return RunElementBlock(sjab, call, mark, call.person, e);
    });
    return -1;
}

int SjabExecutor::VariableTag(Sjab& sjab, const Call& call)
{
    const std::int32_t t = call.token;
    const auto report = [&](const QString& text) {
        sjab.Message(text, 2, call.in);
        return 0;
    };
    const auto wrong = [&](const char* tag) {
        return report(QStringLiteral("Foutieve parameter bij ") + QLatin1StringView(tag));
    };
    AllVariables& variables = AllVariables::Instance();
    const std::int32_t n = call.parmCount;
    const bool named = NamedFirst(call);
    if (t == VARDEF) {
        if (n != 1 || !named) return wrong("_VARDEF");
        if (!variables.Define(call.parms[0].text))
            return report(QStringLiteral("Variabele '") + call.parms[0].text +
                          QStringLiteral("' kan niet worden gecre\u00EBerd"));
        return 0;
    }
    if (t == VARDEL) {
        if (named) variables.Remove(call.parms[0].text);
        return 0;
    }
    if (t == VARABS) {
        if ((n != 1 && n != 2) || !named) return wrong("_VARABS");
    } else if (t == VAROUT) {
        if ((n != 1 && n != 2) || !named) return wrong("_VARADD");
    } else if (t == VARIN) {
        if (n != 2 || !named) return wrong("_VARADD");
    } else if ((n != 2 && n != 3) || !named) {
        return wrong("_VARADD");
    }
    const QString name = call.parms[0].text;
    AllVariables::Row* row = variables.Find(name);
    if (!row) return report(QStringLiteral("Variabele '") + name + QStringLiteral("' onbekend."));
    if (t == VAROUT) {
        call.value.type = TagValue::NumberValue;
        call.value.number = row->Value;
        Sjab::DropParameter(call.parmCount, call.parms); // a formatting parameter stays
        return 0;
    }
    // Operands; one that gives no number was reported and changes nothing.
    bool ok = true;
    const auto operand = [&](std::int32_t k) -> std::int64_t {
        bool read = false;
        const std::int64_t v = sjab.NumericParameter64(call.parms[std::size_t(k)], call.in, &read);
        ok = ok && read;
        return v;
    };
    const std::int64_t a = (n == 3 || (t == VARABS && n == 2)) ? operand(1) : row->Value;
    const std::int64_t b = (t == VARABS) ? 0 : operand(n - 1);
    if (!ok) return 0;
    // In 64 bits: a result beyond them is reported and keeps the old value.
    std::int64_t r = 0;
    bool beyond = false;
    switch (t) {
    case VARIN:
        r = b;
        break;
    case VARADD:
        beyond = __builtin_add_overflow(a, b, &r);
        break;
    case VARSUB:
        beyond = __builtin_sub_overflow(a, b, &r);
        break;
    case VARMUL:
        beyond = __builtin_mul_overflow(a, b, &r);
        break;
    case VARDIV:
    case VARMOD:
        if (b == 0) return report(QStringLiteral("Delen door 0"));
        if (a == INT64_MIN && b == -1) {
            beyond = t == VARDIV; // the remainder is 0
            r = 0;
        } else {
            r = t == VARDIV ? a / b : a % b;
        }
        break;
    case VARMIN:
        r = std::min(a, b);
        break;
    case VARMAX:
        r = std::max(a, b);
        break;
    case VARABS:
        beyond = a == INT64_MIN;
        r = a < 0 ? -a : a;
        break;
    default:
        return 0;
    }
    if (beyond) return report(QStringLiteral("Getal te groot bij ") + TagName(sjab, call));
    row->Value = r;
    return 0;
}
