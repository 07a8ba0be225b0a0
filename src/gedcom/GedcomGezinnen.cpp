// The family records of the import: the partner and child entries of a couple,
// its relation record with banns, civil and church marriage and divorce, and
// the pedigree words of a person's FAMC lines. A family is read before any
// person; its entries go into the room the structure pass reserved, its
// relation record is handed to the run and stored with the others in one write.

#include "base/Translate.h"
#include "dates/objDate.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <functional>
#include <limits>
#include <unordered_set>

namespace {

// Precondition: b points to the GedcomGezin that HandFamilyLine passes as the second pointer of
// CallHandler. The cast checks nothing, so gezinHandler tests b for null before it comes here.
GedcomGezin& Gezin(void* b)
{
    return *static_cast<GedcomGezin*>(b);
}

// Compares the whole value without regard to case. Nothing is trimmed or matched in part, so
// "Adopted" equals "adopted" but "adopted child" does not.
bool Is(QStringView value, const char* word)
{
    return value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The sub-kind of a pedigree word; 0 for a word that gives none.
std::int32_t PedigreeKind(QStringView word)
{
    // Takes the four words PediRegel writes in the export (adopted, foster, steph, legal) beside
    // other spellings. A word such as "birth" falls through to 0, on which ReadFamilyChild leaves
    // the link's kind as it is.
    if (Is(word, "adopted") || Is(word, "adoptie")) return SubsoortAdoptie;
    if (Is(word, "foster") || Is(word, "pleeg")) return SubsoortPleeg;
    if (Is(word, "stief") || Is(word, "steph")) return SubsoortStief;
    if (Is(word, "sealing") || Is(word, "legal") || Is(word, "wettig")) return SubsoortWettig;
    return 0;
}

// Signed 64-bit, so that the largest std::uint32_t fits as an upper bound for WholeNumber. A
// number accepted within 0 and this bound can then be cast to std::uint32_t without loss.
constexpr std::int64_t kMaxCertainty = std::numeric_limits<std::uint32_t>::max();

} // namespace

void InstalleerGezinHandlers(Gedcom& reader)
{
    reader.ZetHandler(TagRecordFam, [](Gedcom& g, void*, void*, int) { return g.ReadFamily(); });
    // Wraps a member function in the general handler signature. The family comes in as the second
    // pointer; when it is null the tag was met outside a family, and the lines below it are
    // skipped, as there is no relation record to fill.
    const auto gezinHandler = [](void (Gedcom::*handler)(GedcomGezin&)) -> TagHandler {
        return [handler](Gedcom& g, void*, void* b, int) {
            if (b)
                (g.*handler)(Gezin(b));
            else
                g.SkipChildren();
            return true;
        };
    };
    reader.ZetHandler(TagMARR, gezinHandler(&Gedcom::ReadMarriage));
    reader.ZetHandler(TagMARB, gezinHandler(&Gedcom::ReadMarriageBann));
    reader.ZetHandler(TagMARL, gezinHandler(&Gedcom::ReadMarriageBann));
    reader.ZetHandler(TagDIV, gezinHandler(&Gedcom::ReadDivorce));
    reader.churchMarriageNote = gezinHandler(&Gedcom::ChurchMarriageNote);
    reader.cohabitationNote = gezinHandler(&Gedcom::CohabitationNote);
    ZetPersoonHandler(reader, TagFAMC, &Gedcom::ReadFamilyChild);
    ZetPersoonHandler(reader, TagADOP, &Gedcom::ReadAdoption);
}

// ---------------------------------------------------------------- helpers

bool Gedcom::HandFamilyLine(GedcomGezin& family)
{
    // The result tells the caller who deals with the line: true means a handler has taken it,
    // false leaves it to the caller to list or pass over. ReadFamilyEvent asks here as well, so an
    // event line found below another event still lands in the same family.
    switch (current.tag) {
    case TagMARR:
    case TagMARB:
    case TagMARL:
    case TagDIV:
    case TagORDI:
    case Tag_LIV:
        break;
    default:
        return false;
    }
    // ORDI and _LIV have a handler only in files of one program.
    if (!HasHandler(current.tag)) return false;
    CallHandler(nullptr, &family, 0);
    return true;
}

// Gives 0 when the pointer leads to no person. Both failing paths have then listed the line
// already, so callers need not report it, but they do have to pass over the lines below it
// themselves.
std::uint32_t Gedcom::PointedPerson()
{
    const Xreference* x = FindXref(current.pointer);
    if (!x) {
        // The structure pass has logged the identifier already.
        SkipLine(curIndex, SkipReason::Dangling);
        return 0;
    }
    if (x->kind != TagRecordIndi || x->number <= 0) {
        Report(GedcomMessage::Handler, QStringLiteral("Verwijzing ") + current.pointer.toString() +
                                           QStringLiteral(" op regel ") +
                                           QString::number(FileLineNumber(curIndex)) +
                                           QStringLiteral(" leidt niet naar een persoon"));
        SkipLine(curIndex, SkipReason::Dangling);
        return 0;
    }
    return std::uint32_t(x->number);
}

void Gedcom::TakeMarriageValue(std::uint32_t& field, std::uint32_t& setBy, std::uint32_t value,
                               std::uint32_t line)
{
    // An empty value keeps what an earlier line set; a replaced one is listed.
    if (value == 0) return;
    // Example: a first MARR sets the date from line index 40, a second one brings another date
    // from index 50. Index 40 is listed as not taken over, the field gets the later date and setBy
    // becomes 50. The same value given twice lists nothing, and setBy 0 means no line is known for
    // the old value.
    if (field != 0 && field != value && setBy) SkipLine(setBy, SkipReason::Unsupported);
    field = value;
    setBy = line;
}

// ---------------------------------------------------------------- the record

bool Gedcom::ReadFamily()
{
    // Kept because current and curIndex move with the walks: the second walk restarts just below
    // this line, and a family without partners is listed from here.
    const std::uint32_t recordLine = curIndex;
    const Xreference* own = RecordXref(curIndex);
    // Without a usable number the code is 0. Both walks still run, so lines are reported as usual,
    // but no entry and no relation record is handed to the run, since those are tied together by
    // this code.
    const std::uint32_t code = own && own->number > 0 ? std::uint32_t(own->number) : 0;
    GedcomImport* run = GedcomImport::Huidig();
    const std::int32_t level = current.level;
    auto report = [this](const QString& what) {
        Report(GedcomMessage::Handler, QString::number(FileLineNumber(curIndex)) +
                                           QStringLiteral(" GEDCOM-tag FAM::") + current.tagText.toString() +
                                           u' ' + current.pointer.toString() + QStringLiteral(": ") + what +
                                           QStringLiteral("; overgeslagen"));
        SkipLine(curIndex, SkipReason::Unsupported);
    };

    // First walk: the partners, and the certainty after the last partner line.
    std::uint32_t first = 0, second = 0, certainty = 0;
    // The partners need a walk of their own: CHIL and event lines may stand before HUSB or WIFE,
    // while a child's links and the check that a child is no partner need both numbers.
    while (NextSubLine(level)) {
        if ((current.tag != TagHUSB && current.tag != TagWIFE) || current.pointer.isEmpty()) continue;
        const std::uint32_t person = PointedPerson();
        if (person == 0) continue;
        // person is not 0 here, so an empty slot cannot match. One person named as both HUSB and
        // WIFE is taken once and the second line is reported.
        if (person == first || person == second) {
            report(QStringLiteral("al partner in dit gezin"));
            continue;
        }
        if (first && second) {
            report(QStringLiteral("derde partner"));
            continue;
        }
        // HUSB prefers the first place and WIFE the second, and each falls back to the other
        // place. Two HUSB lines for persons 3 and 7 give first 3 and second 7; two WIFE lines for
        // 3 and 7 give second 3 and first 7. The check above guarantees that one place is still
        // free.
        if (current.tag == TagHUSB)
            (first ? second : first) = person;
        else
            (second ? first : second) = person;
        // Overwritten at each accepted partner line, so the last one decides, also when it has no
        // certainty and gives 0. This fits SchrijfGezin, which writes one _QUAY after the partner
        // lines.
        certainty = ReadPartnerCertainty();
    }

    GedcomGezin family(code);
    HUWELIJK& h = family.huwelijk;
    family.beidePartners = first && second;
    if (family.beidePartners && run && code) {
        // The couple gets one entry here, made for the second partner with the first as the other
        // person. A family with one partner has no such entry and is found through its children or
        // its relation record.
        RELATIE_IDX partner(second);
        partner.AnderePersoon = first;
        partner.RelatieCode = code;
        partner.Type = RelatiePartner;
        partner.Zekerheid = certainty;
        partner.Volgnummer = run->RelatiePositie();
        run->RelatieToevoegen(partner);
    }
    // A family of one partner names that partner in its record: the export
    // finds it there when no child's entry leads to it.
    h.Persoon1 = std::int32_t(first);
    // With one partner, one of these two numbers stays 0. SchrijfGezin relies on that: it writes
    // the events of a family with one slot filled only when the record names that one partner and
    // nobody else.
    h.Persoon2 = std::int32_t(second);

    // Second walk: events, children, notes and the rest.
    nextIndex = recordLine + 1;
    std::unordered_set<std::uint32_t> children;
    std::vector<std::uint32_t> childOrder;
    // Whether a line gave the relation's form or an event of a marriage; a
    // family without one has a form the file did not give.
    bool formGiven = false;
    // Starts again at the line after the record line. This walk also meets lines deeper than the
    // family's own level, which is why a branch that refuses a line has to pass over its sub-lines
    // too.
    while (NextSubLine(level)) {
        // The form is noted before the line is handled, because the handlers below read on and
        // change current. A "DIV N" does not count, as it states no event; |= keeps what an
        // earlier line established.
        switch (current.tag) {
        case TagMARR:
        case TagMARB:
        case TagMARL:
        case TagORDI:
        case Tag_LIV:
        case TagTYPE:
            formGiven = true;
            break;
        case TagDIV:
            formGiven |= !Is(current.value, "N");
            break;
        default:
            break;
        }
        switch (current.tag) {
        case TagEVEN:
            // An event that ReadEventFact does not take for either partner is kept through the
            // family note; its sub-lines are then passed over so that they are not read as lines
            // of the family.
            if (!ReadEventFact(first, second)) {
                h.Notitie = ReportUnsupportedTag(stwf::Notitie, h.Notitie, TagFAM);
                PassOverSubLines();
            }
            break;
        case TagCHIL: {
            if (current.pointer.isEmpty()) {
                PassOver(curIndex);
                PassOverSubLines();
                break;
            }
            const std::uint32_t child = PointedPerson();
            if (child == 0) {
                PassOverSubLines();
            } else if (child == first || child == second) {
                report(QStringLiteral("kind is partner in dit gezin"));
                PassOverSubLines();
            } else if (!children.insert(child).second) {
                report(QStringLiteral("kind staat al in dit gezin"));
                PassOverSubLines();
            } else {
                // Both stay 0 when the child has no usable certainty line; ReadChildCertainty only
                // writes a value it could read.
                std::uint32_t toFirst = 0, toSecond = 0;
                ReadChildCertainty(toFirst, toSecond);
                childOrder.push_back(child);
                // One link per parent present, both with the same family code, by which the export
                // joins them again into one child. With partners 3 and 7, child 12 and "_QUAYHUSB
                // 2", the links are 3 to 12 with certainty 2 and 7 to 12 with certainty 0. A
                // missing partner is 0 and gets no link.
                for (const auto& [parent, sure] : {std::pair{first, toFirst}, std::pair{second, toSecond}}) {
                    if (!parent || !run || !code) continue;
                    RELATIE_IDX link(parent);
                    link.AnderePersoon = child;
                    link.RelatieCode = code;
                    link.Type = RelatieKind;
                    link.Zekerheid = sure;
                    // The order number is the child's own person number, not its place among the
                    // CHIL lines.
                    link.Volgnummer = child;
                    run->RelatieToevoegen(link);
                }
            }
            break;
        }
        case TagNOTE:
        case TagSOUR:
            // Kept also for a family with one partner: its partner's record or its children's entries reach
            // it.
            h.Notitie = AppendTextById(stwf::Notitie, h.Notitie, ReadNote(), u"");
            break;
        case TagWITN:
            if (current.value.isEmpty())
                PassOver(curIndex);
            else
                h.Notitie = AppendText(stwf::Notitie, h.Notitie, current.value, u"Getuige: ");
            break;
        case TagTYPE:
            // The result is not needed here: a church word directly under the family only sets the
            // form to marriage, as there is no event whose date or place could move to the church
            // fields.
            MarriageKind(family);
            break;
        case TagCHAN:
        case TagREFN:
        case TagRFN:
            PassOver(curIndex);
            PassOverSubLines();
            break;
        // Partner lines and their certainty were dealt with in the first walk. They come by again
        // here and must not end up in the note as unsupported.
        case TagHUSB:
        case TagWIFE:
        case Tag_STIRWEN_NOREL:
        case Tag_QUAY:
        case TagCONC:
        case TagCONT:
            break;
        default:
            // A line the family does not take goes with the lines below it.
            if (!HandFamilyLine(family)) {
                h.Notitie = ReportUnsupportedTag(stwf::Notitie, h.Notitie, TagFAM);
                PassOverSubLines();
            }
            break;
        }
    }

    if (!first && !second) {
        // No entry can reach a family without partners: its children's tie
        // as siblings and whatever else it holds have no place; the whole
        // record is listed.
        Report(GedcomMessage::Handler,
               QString::number(FileLineNumber(recordLine)) +
                   (childOrder.empty() ? QStringLiteral(" Gezin zonder partners en kinderen; niet opgenomen")
                                       : QStringLiteral(" Gezin zonder partners; niet opgenomen")));
        // The record line has the same level as the bound, so it needs its own condition to be
        // included; after it the loop runs to the next line of that level or higher. Continuation
        // lines are left out of the list.
        for (std::uint32_t i = recordLine; i < lines.size() && (i == recordLine || LevelAt(i) > level); ++i)
            if (lines[i].tag != TagCONC && lines[i].tag != TagCONT) SkipLine(i, SkipReason::Unsupported);
        return true;
    }
    // Set after the walk, when no line can give the form any more. A couple with only partner and
    // child lines so becomes "not given", for which the export writes no MARR unless there are
    // marriage data or a divorce.
    if (!formGiven) h.Relatievorm = RelatievormOnbekend;
    // Done once, after the last append: until here the note and the sources can still grow, and
    // each append may give another id.
    h.Notitie = StoredTextId(stwf::Notitie, h.Notitie);
    for (std::uint32_t* source : {&h.OndertrouwBron, &h.RelatieBron, &h.KerkBron, &h.ScheidingBron})
        *source = StoredTextId(stwf::Bron, *source);
    if (run && code) run->HuwelijkToevoegen(h, first);
    return true;
}

std::uint32_t Gedcom::ReadPartnerCertainty()
{
    // Looks ahead without moving. Only a _QUAY line with a value is consumed; any other line stays
    // where it is, so a CHIL or second partner line is still met by the walk in ReadFamily. Level
    // 0 is the start of the next record.
    if (nextIndex >= lines.size() || lines[nextIndex].level == 0 || lines[nextIndex].tag != Tag_QUAY ||
        !(lines[nextIndex].flags & GedcomLineEntry::HasValue))
        return 0;
    NextLine();
    std::int64_t number = 0;
    // A value that is no whole number or lies outside the range counts as not given, which is 0.
    return WholeNumber(0, kMaxCertainty, number) ? std::uint32_t(number) : 0;
}

void Gedcom::ReadChildCertainty(std::uint32_t& first, std::uint32_t& second)
{
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        std::int64_t number = 0;
        switch (current.tag) {
        case Tag_QUAYHUSB:
            if (WholeNumber(0, kMaxCertainty, number)) first = std::uint32_t(number);
            break;
        case Tag_QUAYWIFE:
            if (WholeNumber(0, kMaxCertainty, number)) second = std::uint32_t(number);
            break;
        case Tag_QUAY:
            // Both in the low byte: the high half for the first partner, the low half for the second.
            if (WholeNumber(0, kMaxCertainty, number)) {
                // In each half the lowest bit that is set gives the certainty by its position.
                // Value 36 is 0x24: the high half is 2, bit 1, so first becomes 1; the low half is
                // 4, bit 2, so second becomes 2. A half without bits leaves its value untouched.
                const auto bits = std::uint32_t(number) & 0xFFu;
                for (int at = 0; at < 4; ++at)
                    if (bits & (0x10u << at)) {
                        first = std::uint32_t(at);
                        break;
                    }
                for (int at = 0; at < 4; ++at)
                    if (bits & (0x01u << at)) {
                        second = std::uint32_t(at);
                        break;
                    }
            }
            break;
        case TagCONC:
        case TagCONT:
            break;
        default:
            PassOver(curIndex);
            break;
        }
    }
}

// Sets the form of the relation and returns 1 only for the words of a church marriage, which
// ReadMarriage uses to choose the fields. The words TypeRegel writes are read back here; "civil"
// has no branch and, like an unfamiliar or empty word, ends as a marriage in the last else.
int Gedcom::MarriageKind(GedcomGezin& family)
{
    const QStringView v = current.value;
    std::uint16_t& kind = family.huwelijk.Relatievorm;
    if (Is(v, "religious") || Is(v, "licence") || Is(v, "church marriage")) {
        kind = RelatievormHuwelijk;
        return 1;
    }
    if (Is(v, "registered") || Is(v, "partnership"))
        kind = RelatievormPartnerschap;
    else if (Is(v, "partners") || Is(v, "non-marrial"))
        kind = RelatievormSamenleven;
    else if (Is(v, "non-marital") || Is(v, "unknown"))
        kind = RelatievormOverig;
    else if (Is(v, "none"))
        kind = RelatievormGeen;
    else if (Is(v, "not given"))
        kind = RelatievormOnbekend;
    else
        kind = RelatievormHuwelijk;
    return 0;
}

// ---------------------------------------------------------------- the events

void Gedcom::ReadFamilyEvent(GedcomGezin& family, const FamilyEventFields& fields,
                             const std::function<bool()>& own)
{
    HUWELIJK& h = family.huwelijk;
    // Kept in a local because current changes with each line and HandFamilyLine can come back into
    // this function for a nested event.
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        // The caller's own function sees each line first. When it returns true the line is done;
        // when it returns false the common treatment follows, so a caller can note something about
        // a line and still have it stored here.
        if (own()) continue;
        switch (current.tag) {
        case TagDATE:
        case Tag_DATE:
            TakeDate(*fields.date);
            break;
        case TagPLAC:
            *fields.place = StoreText(stwf::Plaats, current.value);
            break;
        case Tag_PLACAS:
            ReadAlias(stwf::Plaats, *fields.place);
            break;
        case TagSOUR:
            *fields.source = AppendTextById(stwf::Bron, *fields.source, ReadSource(), u"");
            break;
        case TagNOTE:
            // Notes of an event go to the one note of the whole family, with the caller's prefix;
            // a relation record has no note per event.
            h.Notitie = AppendTextById(stwf::Notitie, h.Notitie, ReadNote(), fields.notePrefix);
            break;
        case TagCONC:
        case TagCONT:
            break;
        default:
            if (!HandFamilyLine(family)) PassOver(curIndex);
            break;
        }
    }
}

void Gedcom::ReadMarriage(GedcomGezin& family)
{
    HUWELIJK& h = family.huwelijk;
    std::uint32_t date = 0, place = 0, source = 0;
    std::uint32_t dateLine = 0, placeLine = 0, sourceLine = 0, aliasLine = 0;
    bool church = false;
    // Date, place and source are gathered, and go to the civil or the church
    // marriage by the last TYPE line.
    const FamilyEventFields fields{&date, &place, &source, u""};
    ReadFamilyEvent(family, fields, [&] {
        // Remembered before anything is read, since reading a value may move curIndex. These
        // indexes later tell which line to list when a value is replaced.
        const std::uint32_t line = curIndex;
        switch (current.tag) {
        case TagDATE:
        case Tag_DATE: {
            const std::uint32_t before = date;
            TakeDate(date);
            // Only a DATE line that really changed the date counts as its origin.
            if (date != before) dateLine = line;
            return true;
        }
        // Returning false lets ReadFamilyEvent store the place. The last PLAC wins there, so its
        // line is the one to remember; sources are appended to each other, so for SOUR the first
        // line is kept.
        case TagPLAC:
            placeLine = line;
            return false;
        case Tag_PLACAS:
            // One alias is kept, the last; an earlier one is passed over. Reading it waits until
            // the place has its final field, which depends on a TYPE line that may still follow.
            if (aliasLine) PassOver(aliasLine);
            aliasLine = line;
            return true;
        case TagSOUR:
            if (!sourceLine) sourceLine = line;
            return false;
        case TagWITN:
            if (current.value.isEmpty())
                PassOver(line);
            else
                h.Notitie = AppendText(stwf::Notitie, h.Notitie, current.value, u"Getuige: ");
            return true;
        case TagTYPE:
            church = MarriageKind(family) == 1;
            return true;
        default:
            return false;
        }
    });
    // Date, place and source have entries 0, 1 and 2. The arrays belong to the family, so they
    // outlast this MARR line and a later one can list what it replaces. Civil and church have
    // separate arrays, so the two MARR events the export can write for one couple do not push each
    // other out.
    std::uint32_t* setBy = church ? family.kerkGezet : family.burgerlijkGezet;
    std::uint32_t& placeField = church ? h.KerkPlaats : h.RelatiePlaats;
    TakeMarriageValue(church ? h.KerkDatum : h.RelatieDatum, setBy[0], date, dateLine);
    TakeMarriageValue(placeField, setBy[1], place, placeLine);
    TakeMarriageValue(church ? h.KerkBron : h.RelatieBron, setBy[2], source, sourceLine);
    if (aliasLine) {
        // The alias of the place this marriage ends with.
        const std::uint32_t after = nextIndex;
        // Goes back to the alias line, makes it current and reads it against the chosen field,
        // then puts the position back so that the family's walk continues after this marriage. A
        // marriage without PLAC of its own uses the place an earlier one left in that field.
        nextIndex = aliasLine;
        NextLine();
        ReadAlias(stwf::Plaats, placeField);
        nextIndex = after;
    }
}

void Gedcom::ReadMarriageBann(GedcomGezin& family)
{
    HUWELIJK& h = family.huwelijk;
    // Banns have one set of fields and no TYPE to wait for, so the values go straight into the
    // record.
    const FamilyEventFields fields{&h.OndertrouwDatum, &h.OndertrouwPlaats, &h.OndertrouwBron, u" "};
    ReadFamilyEvent(family, fields, [] { return false; });
}

void Gedcom::ReadDivorce(GedcomGezin& family)
{
    HUWELIJK& h = family.huwelijk;
    // "DIV N" says the couple was not divorced: nothing to store.
    if (Is(current.value, "N")) {
        SkipLine(curIndex, SkipReason::Unsupported);
        PassOverSubLines();
        return;
    }
    // No value counts as stating the divorce, just like "Y". Any other text leaves the kind to a
    // TYPE line below.
    const bool asserted = Is(current.value, "Y") || current.value.isEmpty();
    const auto stored = [&h] {
        return h.Scheiding() != 0 || h.ScheidingDatum != 0 || h.ScheidingPlaats != 0 ||
               h.ScheidingBron != 0 || h.ScheidingReden != 0;
    };
    // Taken before the sub-lines are read, so that a bare DIV after a detailed one does not set a
    // kind over the data already there. A DIV with only a date keeps kind 0, and the export still
    // writes it because of the date.
    const bool before = stored();
    const FamilyEventFields fields{&h.ScheidingDatum, &h.ScheidingPlaats, &h.ScheidingBron, u" "};
    ReadFamilyEvent(family, fields, [&] {
        switch (current.tag) {
        case TagCAUS:
            h.ScheidingReden = StoreText(stwf::RedenScheiding, current.value);
            return true;
        case TagTYPE:
            // The same two words the export writes for kinds 1 and 2.
            if (Is(current.value, "uitgesproken"))
                h.ZetScheiding(1);
            else if (Is(current.value, "geregistreerd"))
                h.ZetScheiding(2);
            return true;
        case Tag_CAUSAS:
            ReadAlias(stwf::RedenScheiding, h.ScheidingReden);
            return true;
        default:
            return false;
        }
    });
    // A divorce the file states without details ("DIV Y") is kept as a
    // pronounced divorce, the kind the export writes back for it.
    if (asserted && !before && !stored()) h.ZetScheiding(1);
}

void Gedcom::ChurchMarriageNote(GedcomGezin& family)
{
    HUWELIJK& h = family.huwelijk;
    const FamilyEventFields fields{&h.KerkDatum, &h.KerkPlaats, &h.KerkBron, u" "};
    ReadFamilyEvent(family, fields, [&] {
        // The witness and church lines have no field in the relation record and go to the note,
        // each with its own lead text. Everything else gets the common treatment, with date, place
        // and source going to the church fields.
        if (current.tag != TagWITN && current.tag != Tag_CHUR) return false;
        if (current.value.isEmpty())
            PassOver(curIndex);
        else
            h.Notitie = AppendText(stwf::Notitie, h.Notitie, current.value,
                                   current.tag == TagWITN ? u"Kerkelijk huwelijk (getuige): "
                                                          : u"Kerkelijk huwelijk (kerk): ");
        return true;
    });
}

void Gedcom::CohabitationNote(GedcomGezin& family)
{
    HUWELIJK& h = family.huwelijk;
    // One message per reader, however many families have such lines.
    if (!cohabitationNoted) {
        cohabitationNoted = true;
        Log(Vertaal(QStringLiteral(
                "Er zijn gegevens over samenleven in de notities van het huwelijk opgenomen.")),
            0);
    }
    // Everything goes into the notes.
    std::uint32_t unused = 0;
    // The three pointers must be valid, but the function below takes the date, place, source and
    // alias lines itself, so nothing is written through them.
    const FamilyEventFields fields{&unused, &unused, &unused, u""};
    ReadFamilyEvent(family, fields, [&] {
        switch (current.tag) {
        case TagDATE:
        case Tag_DATE:
            h.Notitie =
                AppendText(stwf::Notitie, h.Notitie, objDate(current.date1).Text(), u"Samenleven (datum): ");
            return true;
        case TagPLAC:
            h.Notitie = AppendText(stwf::Notitie, h.Notitie, current.value, u"Samenleven (plaats): ");
            return true;
        case TagNOTE:
            h.Notitie = AppendTextById(stwf::Notitie, h.Notitie, ReadNote(), u"Samenleven (notitie): ");
            return true;
        // Read with ReadNote, because the text is appended in the note store; the id ReadSource
        // gives belongs to the source store.
        case TagSOUR:
            h.Notitie = AppendTextById(stwf::Notitie, h.Notitie, ReadNote(), u"Samenleven (bron): ");
            return true;
        case Tag_PLACAS:
            PassOver(curIndex);
            return true;
        default:
            return false;
        }
    });
}

// ---------------------------------------------------------------- a person's FAMC

void Gedcom::ReadFamilyChild(GedcomPersoon& person)
{
    // This function makes no parent link. The CHIL lines of the family, read before the persons,
    // made the links; a FAMC line only gives them a kind. A pointer that leads to a record other
    // than a family is listed as dangling.
    const Xreference* x = current.pointer.isEmpty() ? nullptr : FindXref(current.pointer);
    if (!x || x->kind != TagRecordFam || x->number <= 0) {
        if (current.pointer.isEmpty() || !x)
            PassOver(curIndex);
        else
            SkipLine(curIndex, SkipReason::Dangling);
        PassOverSubLines();
        return;
    }
    const auto code = std::uint32_t(x->number);
    GedcomImport* run = GedcomImport::Huidig();
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag == TagPEDI) {
            const std::int32_t kind = PedigreeKind(current.value);
            if (kind && run) run->OuderSoortWijzigen(person.persoon.Nummer, code, kind);
        } else if (current.tag != TagCONC && current.tag != TagCONT && !HandPersonLine(person)) {
            PassOver(curIndex);
        }
    }
}

void Gedcom::ReadAdoption(GedcomPersoon& person)
{
    // Kept for the end, when current has moved on and the ADOP line itself may have to be listed.
    const std::uint32_t adoptionLine = curIndex;
    GedcomImport* run = GedcomImport::Huidig();
    bool stored = false;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag == TagCONC || current.tag == TagCONT) continue;
        const Xreference* x =
            current.tag == TagFAMC && !current.pointer.isEmpty() ? FindXref(current.pointer) : nullptr;
        // The first usable FAMC decides; a later one is passed over with its sub-lines.
        if (!x || x->kind != TagRecordFam || x->number <= 0 || stored) {
            PassOver(curIndex);
            PassOverSubLines();
            continue;
        }
        const auto code = std::uint32_t(x->number);
        // 0 stands for both parents or no side named, 1 for HUSB, 2 for WIFE. "3 ADOP HUSB" below
        // the FAMC line, as the export writes it, gives 1; "BOTH" is accepted and changes nothing.
        int side = 0;
        const std::int32_t famcLevel = current.level;
        while (NextSubLine(famcLevel)) {
            if (current.tag == TagADOP && Is(current.value, "HUSB"))
                side = 1;
            else if (current.tag == TagADOP && Is(current.value, "WIFE"))
                side = 2;
            else if (current.tag != TagADOP || !Is(current.value, "BOTH"))
                PassOver(curIndex);
        }
        if (run) run->OuderSoortWijzigen(person.persoon.Nummer, code, SubsoortAdoptie, side);
        stored = true;
    }
    // An adoption that names no family has no place in the tree.
    if (!stored) SkipLine(adoptionLine, SkipReason::Unsupported);
}
