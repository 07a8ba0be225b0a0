// The facts of the import: one handler for the lines that make a fact from
// their value (occupation, religion, education, title, property, immigration,
// emigration, naturalisation, mention), driven by a table of those members;
// the residence with its address; the event of a person (with the hand-over of
// the two registrations) and of a family; the facts made from name parts.
//
// A fact is built in memory while its line is read. A person's facts go with
// the person to the run at the end of its record; the run stores them all in
// one write after the record pass (Stamboom::FeitenToevoegen).

#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <cstring>

// How a member takes a TYPE line below its own line.
enum class Gedcom::FactType
{
    Reported, // a tag the member does not take
    Alias,    // an alias of the main text, like the member's alias tag
    Lordship, // "heerlijkheid" makes a lordship; other values are passed over
    Text,     // the value is the main text
};

struct Gedcom::FactMember
{
    TagType tag;
    std::int32_t kind;
    stwf store;                 // the store of the main text
    std::uint32_t FEIT::*field; // where the main text goes
    const char16_t* category;   // a fixed category (kind other): the line's value is not kept
    bool cause;                 // CAUS goes into the notes; else it is reported
    const char* placeLabel;     // PLAC goes into the notes behind this label
    TagType aliasTag;           // TagUnknown: none
    FactType type;
};

namespace {

using FactType = Gedcom::FactType;

// The members: their line's value (or a fixed category) is the main text.
const Gedcom::FactMember kFactMembers[] = {
    {TagOCCU, FeitBeroep, stwf::Beroep, &FEIT::Beroep, nullptr, true, "Plaats", Tag_OCCUAS,
     FactType::Reported},
    {TagRELI, FeitReligie, stwf::Religie, &FEIT::Religie, nullptr, true, "Plaats", Tag_RELIAS,
     FactType::Reported},
    {TagEDUC, FeitOpleiding, stwf::Opleiding, &FEIT::Tekst, nullptr, true, "Plaats", Tag_EDUCAS,
     FactType::Reported},
    // TITL stands for _TITL2 and _TITL3 as well (one tag type).
    {TagTITL, FeitTitel, stwf::Titel, &FEIT::Tekst, nullptr, true, "Plaats", Tag_TITLAS, FactType::Alias},
    {TagPROP, FeitHeerlijkheid, stwf::Heerlijkheid, &FEIT::Tekst, nullptr, true, "Plaats", Tag_PROPAS,
     FactType::Lordship},
    {TagIMMI, FeitEigen, stwf::Categorie, &FEIT::Tekst, u"Immigratie", false, "Aankomstplaats", TagUnknown,
     FactType::Reported},
    {TagEMIG, FeitEigen, stwf::Categorie, &FEIT::Tekst, u"Emigratie", false, "Vertrekplaats", TagUnknown,
     FactType::Reported},
    {TagNATU, FeitEigen, stwf::Categorie, &FEIT::Tekst, u"Naturalisatie", false, "Plaats", TagUnknown,
     FactType::Reported},
    {Tag_MENT, FeitVermelding, stwf::Vermeld, &FEIT::Tekst, nullptr, true, "Plaats", Tag_EVENAS,
     FactType::Text},
};

// The event, by its TYPE word: kind and store of the EVEN's value.
struct EventWord
{
    const char* word;
    std::int32_t kind;
    stwf store;
};

constexpr EventWord kEventWords[] = {
    {"functie", FeitFunctie, stwf::Functie},
    {"onderscheiding", FeitOnderscheiding, stwf::Onderscheiding},
    {"titel", FeitTitel, stwf::Titel},
    {"predikaat", FeitPredikaat, stwf::Predikaat},
    {"vermelding", FeitVermelding, stwf::Vermeld},
};

// Kinds whose text is the EVEN's value, and their store; none for other kinds.
const EventWord* EventWordOfKind(std::int32_t kind)
{
    for (const EventWord& w : kEventWords)
        if (w.kind == kind) return &w;
    return nullptr;
}

bool Equal(QStringView a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void InstalleerFeitHandlers(Gedcom& reader)
{
    for (const Gedcom::FactMember& member : kFactMembers)
        ZetPersoonHandler(reader, member.tag, &Gedcom::ReadFact);
    ZetPersoonHandler(reader, TagRESI, &Gedcom::ReadResidence);
    ZetPersoonHandler(reader, TagEVEN, &Gedcom::ReadEvent);
}

// ---------------------------------------------------------------- helpers

QString Gedcom::LineValue(std::uint32_t index)
{
    const std::uint32_t back = nextIndex;
    const std::uint32_t own = curIndex;
    nextIndex = index;
    QString value;
    if (NextLine()) value = current.value.toString();
    nextIndex = own;
    NextLine();
    nextIndex = back;
    return value;
}

std::uint32_t Gedcom::FindTypeLine(const char* const* words, std::size_t count, std::size_t& which)
{
    const std::int32_t level = current.level;
    for (std::uint32_t i = nextIndex; i < lines.size() && LevelAt(i) > level; ++i) {
        if (lines[i].tag != TagTYPE) continue;
        const QString value = LineValue(i);
        for (std::size_t w = 0; w < count; ++w)
            if (Equal(value, words[w])) {
                which = w;
                return i;
            }
    }
    return 0;
}

std::uint32_t Gedcom::AppendLabelled(std::uint32_t notes, const char* label)
{
    return AppendText(stwf::Notitie, notes, current.value,
                      Vertaal(QString::fromLatin1(label)) + QStringLiteral(": "));
}

void Gedcom::ZetPostalCode(FEIT& fact, QStringView value)
{
    // One byte per character in Windows-1252 ("?" for what it lacks, a
    // surrogate pair one "?"), so 15 bytes are 15 whole characters.
    const QByteArray all = ToAnsiString(value);
    const QByteArray bytes = all.left(sizeof fact.Postcode - 1);
    std::memset(fact.Postcode, 0, sizeof fact.Postcode);
    std::memcpy(fact.Postcode, bytes.constData(), std::size_t(bytes.size()));
    // A longer code does not fit the field: whole in the notes.
    if (all.size() > bytes.size())
        fact.Notitie = AppendText(stwf::Notitie, fact.Notitie, nsStringTool::Trim(value.toString()),
                                  Vertaal(QStringLiteral("Postcode")) + QStringLiteral(": "));
}

void Gedcom::ZetFactPlace(FEIT& fact, QStringView place)
{
    const std::uint32_t id = StoreText(stwf::Plaats, place);
    if (id == 0) return;
    if (fact.Plaats != 0 && fact.Plaats != id)
        fact.Notitie = AppendText(stwf::Notitie, fact.Notitie, TextOf(stwf::Plaats, fact.Plaats),
                                  Vertaal(QStringLiteral("Plaats")) + QStringLiteral(": "));
    fact.Plaats = id;
}

bool Gedcom::ReadFactLine(FEIT& fact, TagType parent, bool cause, const char* placeLabel)
{
    switch (current.tag) {
    case TagCONC:
    case TagCONT:
        return true;
    case TagDATE:
    case Tag_DATE:
        TakeDate(fact.BeginDatum);
        TakeDate(fact.EindDatum, true);
        return true;
    case TagNOTE:
        fact.Notitie = AppendTextById(stwf::Notitie, fact.Notitie, ReadNote(), u"");
        return true;
    case TagSOUR:
        fact.Bron = AppendTextById(stwf::Bron, fact.Bron, ReadSource(), u"");
        return true;
    case TagCAUS:
        if (!cause) break;
        fact.Notitie = AppendLabelled(fact.Notitie, "Aanleiding");
        return true;
    case TagPLAC:
        if (!placeLabel) return false;
        fact.Notitie = AppendLabelled(fact.Notitie, placeLabel);
        return true;
    default:
        return false;
    }
    fact.Notitie = ReportUnsupportedTag(stwf::Notitie, fact.Notitie, parent);
    return true;
}

void Gedcom::FinishFact(FEIT& fact)
{
    fact.Notitie = StoredTextId(stwf::Notitie, fact.Notitie);
    fact.Bron = StoredTextId(stwf::Bron, fact.Bron);
}

void Gedcom::AddFact(GedcomPersoon& person, FEIT& fact)
{
    FinishFact(fact);
    person.feiten.push_back(fact);
}

// ---------------------------------------------------------------- the members

void Gedcom::ReadFact(GedcomPersoon& person)
{
    const TagType tag = current.tag;
    const auto member = std::find_if(std::begin(kFactMembers), std::end(kFactMembers),
                                     [tag](const FactMember& m) { return m.tag == tag; });
    if (member == std::end(kFactMembers)) {
        PassOverSubLines();
        return;
    }
    const FactMember& m = *member;
    FEIT fact;
    fact.Soort = m.kind;
    const QString value = current.value.toString();
    bool ownText = m.category == nullptr; // the main text comes from this line
    if (m.type == FactType::Lordship) {
        // Only a TYPE "heerlijkheid" makes a lordship; otherwise the value is
        // not kept and the fact is a property of kind other.
        static const char* const kLordship[] = {"heerlijkheid"};
        std::size_t which = 0;
        if (!FindTypeLine(kLordship, 1, which)) {
            fact.Soort = FeitEigen;
            fact.Tekst = StoreText(stwf::Categorie, u"Bezit");
            ownText = false;
        }
    }
    if (m.category)
        fact.Tekst = StoreText(stwf::Categorie, QStringView(m.category));
    else if (ownText && m.type != FactType::Text)
        fact.*m.field = StoreText(m.store, value);
    // A value that is no main text ("1 IMMI per schip", a property without
    // lordship) is kept in the notes.
    if (!ownText && !nsStringTool::Trim(value).isEmpty())
        fact.Notitie = AppendText(stwf::Notitie, fact.Notitie, nsStringTool::Trim(value), u"");
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (ReadFactLine(fact, m.tag, m.cause, m.placeLabel)) continue;
        if (m.aliasTag != TagUnknown && current.tag == m.aliasTag) {
            if (ownText)
                ReadAlias(m.store, fact.*m.field);
            else
                PassOver(curIndex);
            continue;
        }
        if (current.tag != TagTYPE) {
            fact.Notitie = ReportUnsupportedTag(stwf::Notitie, fact.Notitie, m.tag);
            continue;
        }
        switch (m.type) {
        case FactType::Reported:
            fact.Notitie = ReportUnsupportedTag(stwf::Notitie, fact.Notitie, m.tag);
            break;
        case FactType::Alias:
            ReadAlias(m.store, fact.*m.field);
            break;
        case FactType::Lordship:
            if (!Equal(current.value, "heerlijkheid")) PassOver(curIndex);
            break;
        case FactType::Text:
            if (const std::uint32_t text = StoreText(m.store, current.value)) fact.*m.field = text;
            break;
        }
    }
    if (m.type == FactType::Text) {
        // A mention's own value is its text when no TYPE line gave one, and
        // goes into its notes otherwise.
        if (fact.*m.field == 0)
            fact.*m.field = StoreText(m.store, value);
        else
            fact.Notitie = AppendText(stwf::Notitie, fact.Notitie, value, u"");
    }
    AddFact(person, fact);
}

// ---------------------------------------------------------------- residence and address

void Gedcom::ReadResidence(GedcomPersoon& person)
{
    FEIT fact;
    fact.Soort = FeitAdres;
    fact.Tekst = StoreText(stwf::Straat, current.value);
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag != TagPLAC && ReadFactLine(fact, TagRESI, false, nullptr)) continue;
        switch (current.tag) {
        case TagADDR:
            ReadAddress(fact);
            break;
        case TagCITY:
            ZetFactPlace(fact, current.value);
            break;
        case TagPLAC:
            if (fact.Plaats == 0) {
                fact.Plaats = StoreText(stwf::Plaats, current.value);
            } else if (const QString place = nsStringTool::Trim(current.value.toString());
                       !place.isEmpty() && place != TextOf(stwf::Plaats, fact.Plaats)) {
                // The address's city stays the place; this one is kept in the notes.
                fact.Notitie = AppendLabelled(fact.Notitie, "Plaats");
            }
            break;
        case TagCTRY:
            fact.Land = StoreText(stwf::Land, current.value);
            break;
        case TagPOST:
            ZetPostalCode(fact, current.value);
            break;
        case TagPHON:
            fact.Notitie = AppendText(
                stwf::Notitie, fact.Notitie,
                Vertaal(QStringLiteral("telefoon")) + QStringLiteral(": ") + current.value.toString(), u"");
            break;
        default:
            fact.Notitie = ReportUnsupportedTag(stwf::Notitie, fact.Notitie, TagRESI);
            break;
        }
    }
    AddFact(person, fact);
}

void Gedcom::ReadAddress(FEIT& fact)
{
    // The value's first line is the street; the lines after it are kept below
    // it (with ADR1 and ADR2) unless they only repeat the postal code and
    // place, or the country, that this address gives in its own lines.
    // CONT lines are joined into the value with a line break.
    QStringList more = current.value.toString().split(u'\n');
    for (QString& line : more)
        line = nsStringTool::Trim(line); // also the CR of a CR LF
    QString street = more.takeFirst();
    QStringList addressLines;
    QString post;
    QString city;
    QString country;
    QString streetAlias;
    std::uint32_t streetAliasLine = 0;
    bool haveStreetAlias = false;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        switch (current.tag) {
        case TagCONC:
        case TagCONT:
            break;
        case TagADR1:
        case TagADR2:
            addressLines.append(current.value.toString());
            break;
        case TagCITY:
            city = nsStringTool::Trim(current.value.toString());
            ZetFactPlace(fact, current.value);
            break;
        case TagCTRY:
            country = nsStringTool::Trim(current.value.toString());
            fact.Land = StoreText(stwf::Land, current.value);
            break;
        case TagPOST:
            post = nsStringTool::Trim(current.value.toString());
            ZetPostalCode(fact, current.value);
            break;
        case TagNOTE:
            fact.Notitie = AppendTextById(stwf::Notitie, fact.Notitie, ReadNote(), u"");
            break;
        case TagSOUR:
            fact.Bron = AppendTextById(stwf::Bron, fact.Bron, ReadSource(), u"");
            break;
        case Tag_PLACAS:
            ReadAlias(stwf::Plaats, fact.Plaats);
            break;
        case Tag_CTRYAS:
            ReadAlias(stwf::Land, fact.Land);
            break;
        case Tag_ADDRAS:
            // The street is whole only at the end.
            if (haveStreetAlias) PassOver(streetAliasLine);
            streetAlias = current.value.toString();
            streetAliasLine = curIndex;
            haveStreetAlias = true;
            break;
        default:
            fact.Notitie = ReportUnsupportedTag(stwf::Notitie, fact.Notitie, TagADDR);
            break;
        }
    }
    QString placeLine = post;
    if (!city.isEmpty()) placeLine += (placeLine.isEmpty() ? QString() : QStringLiteral(" ")) + city;
    QStringList kept;
    for (const QString& line : std::as_const(more))
        if (!line.isEmpty() && line != placeLine && line != country) kept.append(line);
    kept += addressLines;
    for (const QString& line : std::as_const(kept)) {
        if (!street.isEmpty()) street += QStringLiteral("\r\n");
        street += line;
    }
    street = nsStringTool::Trim(street);
    if (const std::uint32_t id = StoreText(stwf::Straat, street)) fact.Tekst = id;
    if (haveStreetAlias) {
        const std::uint32_t back = nextIndex;
        const std::uint32_t own = curIndex;
        nextIndex = streetAliasLine;
        NextLine();
        ReadAlias(stwf::Straat, fact.Tekst);
        nextIndex = own;
        NextLine();
        nextIndex = back;
    }
}

// ---------------------------------------------------------------- events

void Gedcom::ReadEventLines(FEIT& fact, const QString& value)
{
    fact.Soort = FeitEigen;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (ReadFactLine(fact, TagEVEN, true, "Plaats")) continue;
        switch (current.tag) {
        case TagTYPE: {
            const EventWord* word = nullptr;
            for (const EventWord& w : kEventWords)
                if (Equal(current.value, w.word)) word = &w;
            if (word) {
                fact.Soort = word->kind;
                fact.Tekst = StoreText(word->store, value);
            } else {
                fact.Soort = FeitEigen;
                fact.Tekst = StoreText(stwf::Categorie, current.value);
            }
            break;
        }
        case Tag_EVENAS:
            if (const EventWord* word = EventWordOfKind(fact.Soort); word && word->kind != FeitTitel)
                ReadAlias(word->store, fact.Tekst);
            else
                PassOver(curIndex);
            break;
        case Tag_TITLAS:
            // Only a title's text is in the titles store.
            if (fact.Soort == FeitTitel)
                ReadAlias(stwf::Titel, fact.Tekst);
            else
                PassOver(curIndex);
            break;
        default:
            fact.Notitie = ReportUnsupportedTag(stwf::Notitie, fact.Notitie, TagEVEN);
            break;
        }
    }
}

void Gedcom::ReadEvent(GedcomPersoon& person)
{
    static const char* const kRegistrations[] = {"birth registration", "death registration"};
    std::size_t which = 0;
    if (FindTypeLine(kRegistrations, 2, which)) {
        // The registration reads every line of the EVEN, those before its TYPE too.
        if (which == 0)
            ReadBirthRegistration(person);
        else
            ReadDeathRegistration(person);
        return;
    }
    FEIT fact;
    ReadEventLines(fact, current.value.toString());
    AddFact(person, fact);
}

bool Gedcom::ReadEventFact(std::uint32_t first, std::uint32_t second)
{
    if (first == 0 && second == 0) return false;
    FEIT fact;
    ReadEventLines(fact, current.value.toString());
    FinishFact(fact);
    if (GedcomImport* run = GedcomImport::Huidig()) {
        if (first) run->FeitToevoegen(first, fact);
        if (second) run->FeitToevoegen(second, fact);
    }
    return true;
}

// ---------------------------------------------------------------- facts of a person's own lines

void Gedcom::ReadPersonAddress(GedcomPersoon& person)
{
    FEIT fact;
    fact.Soort = FeitAdres;
    ReadAddress(fact);
    AddFact(person, fact);
}

void Gedcom::ReadNamePartFact(GedcomPersoon& person)
{
    FEIT fact;
    const QString value = nsStringTool::Trim(current.value.toString());
    switch (current.tag) {
    case TagNPFX:
        fact.Soort = FeitPredikaat;
        fact.Tekst = StoreText(stwf::Predikaat, value);
        break;
    case TagNSFX:
        fact.Soort = FeitTitel;
        fact.Tekst = StoreText(stwf::Titel, value);
        break;
    default: // ALIA, _ALIA
        fact.Soort = FeitEigen;
        fact.Tekst = StoreText(stwf::Categorie, u"Alias");
        fact.Notitie = AppendText(stwf::Notitie, 0, value, u"");
        break;
    }
    AddFact(person, fact);
}
