// The individual records of the import: the person, its names, flags and
// stamps, and its life events (birth, baptism, death, disposal and the two
// registrations). A person is built in memory while its record is read and
// handed to the run at the record's end, with its birth and death records.

#include "base/nsStringTool.h"
#include "dates/objTime.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Pairs a tag with the person flag that the mere presence of its line sets.
struct VlagTag
{
    TagType tag;
    PersoonVlag vlag;
};

// ReadIndividual searches this table before its switch, so a tag listed here never reaches a case
// there. Two tags may share a flag: _PRIVATE and _OBJECTION both set NietPubliceren.
constexpr VlagTag kVlagTags[] = {
    {Tag_BOLD, PersoonVlag::Vet},
    {Tag_ITALIC, PersoonVlag::Cursief},
    {Tag_UNDERLINE, PersoonVlag::Onderstreept},
    {Tag_INQUBIRT, PersoonVlag::OnderzoekGeboorte},
    {Tag_INQURELA, PersoonVlag::OnderzoekRelaties},
    {Tag_INQUCHIL, PersoonVlag::OnderzoekKinderen},
    {Tag_INQUDEAT, PersoonVlag::OnderzoekOverlijden},
    {Tag_INQUVAR1, PersoonVlag::Onderzoek1},
    {Tag_INQUVAR2, PersoonVlag::Onderzoek2},
    {Tag_INQUVAR3, PersoonVlag::Onderzoek3},
    {Tag_PRIVATE, PersoonVlag::NietPubliceren},
    {Tag_OBJECTION, PersoonVlag::NietPubliceren},
    {Tag_NOCHILD, PersoonVlag::Kinderloos},
    {Tag_NOPARTNER, PersoonVlag::Ongehuwd},
    {Tag_SORTPARTNER, PersoonVlag::EigenVolgordePartners},
    {Tag_SORTCHILD, PersoonVlag::EigenVolgordeKinderen},
    {Tag_NOCHECK, PersoonVlag::UitsluitenControle},
    {Tag_PUBLISH, PersoonVlag::ToestemmingPublicatie},
};

// Lines of a family's events: they have handlers of the family records, which
// have no place for them in a person.
bool IsFamilyEvent(TagType tag)
{
    switch (tag) {
    case TagMARR:
    case TagMARB:
    case TagMARL:
    case TagDIV:
    case TagORDI:
    case Tag_LIV:
        return true;
    default:
        return false;
    }
}

// The whole value must equal one of the words, in any letter case: "Stillborn" counts, "stillborn
// child" does not.
bool IsStillbornWord(QStringView value)
{
    for (const char* word : {"stillborn", "stillbirth", "inanimate", "doodgeboren", "levenloos"})
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The cast is unchecked. Handlers set through ZetPersoonHandler may therefore be called with a
// GedcomPersoon or with null as their first argument, and with nothing else.
GedcomPersoon& Persoon(void* a)
{
    return *static_cast<GedcomPersoon*>(a);
}

} // namespace

// Wraps a member function that needs a person as a general tag handler. HandPersonLine supplies
// the person; when the tag turns up where no person is being read, the argument is null and the
// lines below are skipped. Both ways count as handled.
void ZetPersoonHandler(Gedcom& reader, TagType tag, void (Gedcom::*handler)(GedcomPersoon&))
{
    reader.ZetHandler(tag, [handler](Gedcom& g, void* a, void*, int) {
        if (a)
            (g.*handler)(Persoon(a));
        else
            g.SkipChildren();
        return true;
    });
}

// Binds the record tag to ReadIndividual and the event and name tags to their readers. BAPM, CHR
// and CHRA share one reader, so a person with two of them has both read into the same baptism
// fields.
void InstalleerPersoonHandlers(Gedcom& reader)
{
    reader.ZetHandler(TagRecordIndi, [](Gedcom& g, void*, void*, int) { return g.ReadIndividual(); });
    const auto zet = [&reader](TagType tag, void (Gedcom::*handler)(GedcomPersoon&)) {
        ZetPersoonHandler(reader, tag, handler);
    };
    zet(TagNAME, &Gedcom::ReadName);
    zet(Tag_NEW, &Gedcom::ReadNew);
    zet(Tag_PRIVACY, &Gedcom::ReadPrivacy);
    zet(TagBIRT, &Gedcom::ReadBirth);
    zet(TagBAPM, &Gedcom::ReadBaptism);
    zet(TagCHR, &Gedcom::ReadBaptism);
    zet(TagCHRA, &Gedcom::ReadBaptism);
    zet(TagDEAT, &Gedcom::ReadDeath);
    zet(TagCREM, &Gedcom::ReadCremation);
    zet(Tag_STIRWEN_TBS, &Gedcom::ReadTbs);
    zet(Tag_STIRWEN_VRM, &Gedcom::ReadVrm);
    zet(Tag_STIRWEN_ONB, &Gedcom::ReadOnb);
    // A BURI line always takes kind 1, also nested below another event.
    reader.ZetHandler(TagBURI, [](Gedcom& g, void* a, void*, int) {
        if (a)
            g.ReadBurial(Persoon(a), BegraafwijzeBegraven);
        else
            g.SkipChildren();
        return true;
    });
}

// ---------------------------------------------------------------- helpers

bool Gedcom::HandPersonLine(GedcomPersoon& person)
{
    // Family events are tested before the handler lookup. They do have handlers, and one of those
    // would otherwise be called with a person as its argument. Their text goes to the person's
    // note and their sub-lines are passed over.
    if (IsFamilyEvent(current.tag)) {
        person.persoon.Notitie = ReportUnsupportedTag(stwf::Notitie, person.persoon.Notitie, TagINDI);
        PassOverSubLines();
        return true;
    }
    // False leaves the line to the caller: ReadIndividual and ReadName then put it in the person's
    // note, while ReadLifeEvent passes over it.
    if (!HasHandler(current.tag)) return false;
    CallHandler(&person, nullptr, 0);
    return true;
}

void Gedcom::PassOverSubLines()
{
    // The level is copied first because current moves along with each NextSubLine; the loop needs
    // the level of the line it started from.
    const std::int32_t level = current.level;
    while (NextSubLine(level))
        if (current.tag != TagCONC && current.tag != TagCONT) PassOver(curIndex);
}

bool Gedcom::WholeNumber(std::int64_t lowest, std::int64_t highest, std::int64_t& number)
{
    // The whole trimmed value must be a number. "12" passes, "12kg" fails because parsing stops
    // before the end, and "+5" fails because from_chars takes no plus sign. A minus sign is
    // accepted when the given range allows it.
    const QByteArray digits = nsStringTool::Trim(current.value.toString()).toLatin1();
    std::int64_t value = 0;
    const char* end = digits.constData() + digits.size();
    const auto [at, error] = std::from_chars(digits.constData(), end, value);
    if (!digits.isEmpty() && error == std::errc() && at == end && value >= lowest && value <= highest) {
        number = value;
        return true;
    }
    // On failure the caller's variable keeps its value, and the line is both reported with its
    // file line number and listed as skipped. Callers need only leave their field alone.
    Report(GedcomMessage::Handler, QString::number(FileLineNumber(curIndex)) +
                                       QStringLiteral(" GEDCOM-tag ") + current.tagText.toString() +
                                       QStringLiteral(": \"") + current.value.toString() +
                                       QStringLiteral("\" is geen geheel getal dat past; niet overgenomen"));
    SkipLine(curIndex, SkipReason::NotWholeNumber);
    return false;
}

std::uint32_t Gedcom::NameText(stwf store, QStringView value)
{
    // Trimming comes first, then the case conversion, so the stored text already has its final
    // form and the number returned belongs to that form.
    return StoreText(store, ConvertNameCase(nsStringTool::Trim(value.toString())));
}

void Gedcom::StoreSurname(GedcomPersoon& person, const QString& part)
{
    // Without prefix conversion the whole part becomes the surname and the prefix field is not
    // touched.
    if (!convertPrefix) {
        person.persoon.Achternaam = std::int32_t(NameText(stwf::Achternaam, part));
        return;
    }
    // The split is the same for every person with this surname part.
    auto at = m_prefixSplits.constFind(part);
    // The key is the part exactly as passed, so the same surname with other spacing gets an entry
    // of its own. The first member of the pair is the prefix, the second the rest of the name.
    if (at == m_prefixSplits.constEnd())
        at = m_prefixSplits.insert(part, Stamboom::VoorvoegselSplitsing(part));
    const auto& [prefix, rest] = *at;
    // The prefix is overwritten whatever the split gives, also by an empty one. That is why
    // ReadName remembers the earlier prefix before it comes here for a SURN line.
    person.persoon.Tussenvoegsel = StoreText(stwf::Tussenvoegsel, prefix);
    // The rest is converted before it is stored: a text this import adds has
    // its final spelling at once, and a text the tree had keeps its own.
    person.persoon.Achternaam = std::int32_t(NameText(stwf::Achternaam, rest));
}

// Must run after the last sub-line and before the person goes to the run. These are the fields
// that AppendTextById extends while the record is read, so their final number is asked for when
// nothing more can be added. The other event sources are set by ReadSource alone and are not in
// the list.
void Gedcom::StoreDrafts(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    for (std::uint32_t* note : {&p.Notitie, &p.GeboorteNotitie, &p.OverlijdensNotitie, &p.ToestemmingNotitie})
        *note = StoredTextId(stwf::Notitie, *note);
    person.geboorte.AangifteBron = StoredTextId(stwf::Bron, person.geboorte.AangifteBron);
    person.overlijden.AangifteBron = StoredTextId(stwf::Bron, person.overlijden.AangifteBron);
}

// ---------------------------------------------------------------- the record

bool Gedcom::ReadIndividual()
{
    const Xreference* own = RecordXref(curIndex);
    // A record without a cross-reference gets number 0. Its lines are still read, so that odd ones
    // are reported, but the person is not handed over at the end.
    GedcomPersoon person(own ? std::uint32_t(own->number) : 0);
    PERSOON& p = person.persoon;
    // This is the starting value; a TYPE line below _NEW replaces it in ReadNew.
    p.Herkomst = 2;
    GedcomImport* run = GedcomImport::Huidig();
    int media = 0;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        const TagType tag = current.tag;
        // The value of a flag line is not looked at: the line being there sets the flag.
        if (const auto vlag = std::find_if(std::begin(kVlagTags), std::end(kVlagTags),
                                           [tag](const VlagTag& v) { return v.tag == tag; });
            vlag != std::end(kVlagTags)) {
            p.ZetVlag(vlag->vlag, true);
            continue;
        }
        switch (tag) {
        case TagCHAN:
            ReadChange(p.WijzigDatum, p.WijzigTijd);
            break;
        // Known tags whose content the person does not take over. Without these cases they would
        // fall to the default branch and end up in the person's note.
        case TagFAMS:
        case TagPEDI:
        case TagRIN:
        case TagRFN:
            PassOver(curIndex);
            PassOverSubLines();
            break;
        case TagNOTE:
        case TagSOUR:
            // Notes and sources at person level share one text: each is appended to the person's
            // note in file order.
            p.Notitie = AppendTextById(stwf::Notitie, p.Notitie, ReadNote(), u"");
            break;
        case TagOBJE:
            // The media handler, once there is one, gets the order number.
            if (HasHandler(TagOBJE))
                CallHandler(&person, nullptr, media++);
            else
                p.Notitie = ReportUnsupportedTag(stwf::Notitie, p.Notitie, TagINDI);
            break;
        // A patronymic is added behind the given names read so far: "Ivan" and "Petrovich" give
        // "Ivan Petrovich". With no given names the joining space comes first, and the trim
        // removes it.
        case Tag_PATR: {
            QString first = TextOf(stwf::Voornaam, p.Voornamen);
            first += u' ';
            first += ConvertNameCase(current.value.toString());
            p.Voornamen = StoreText(stwf::Voornaam, nsStringTool::Trim(first));
            break;
        }
        case TagADDR:
            ReadPersonAddress(person);
            break;
        case TagREFN:
            p.Code = StoreText(stwf::Code, current.value);
            break;
        case Tag_REFNAS:
            ReadAlias(stwf::Code, p.Code);
            break;
        case TagSEX:
            // Only the first letter counts and it must be a capital: "M" and "Male" give a man,
            // while "m", "X" or an empty value give unknown.
            p.Geslacht = current.value.startsWith(u'M')   ? GeslachtMan
                         : current.value.startsWith(u'F') ? GeslachtVrouw
                                                          : GeslachtOnbekend;
            break;
        case Tag_INQUVAR1CAT:
        case Tag_INQUVAR2CAT:
        case Tag_INQUVAR3CAT:
            // The slot is the distance from the first of the three tags, so the third one fills
            // slot 2. This relies on the three lying side by side, in this order, in TagType.
            p.Onderzoek[tag - Tag_INQUVAR1CAT] = StoreText(stwf::Uitzoeken, current.value);
            break;
        case Tag_COLOR: {
            std::int64_t colour = 0;
            // An empty colour is ignored here, before WholeNumber would report it as no number.
            if (current.value.isEmpty()) break;
            if (WholeNumber(std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), colour)) {
                // Number and flag are set together, because the export writes the colour only for
                // a person with KleurGebruiken. A refused number sets neither.
                p.Kleur = std::int32_t(colour);
                p.ZetVlag(PersoonVlag::KleurGebruiken, true);
            }
            break;
        }
        case Tag_REFERENCE:
            if (run && p.Nummer) run->ReferentieVoorstellen(p.Nummer);
            break;
        default:
            if (!HandPersonLine(person)) p.Notitie = ReportUnsupportedTag(stwf::Notitie, p.Notitie, TagINDI);
            break;
        }
    }
    // From here on no line may be added to a note or a registration source of this person.
    StoreDrafts(person);
    // Nothing is handed over without a run or without a number. Birth and death records go along
    // only when some event line set their flag, so a person without events creates neither.
    if (run && p.Nummer) {
        if (person.heeftGeboorte) run->GeboorteToevoegen(person.geboorte);
        if (person.heeftOverlijden) run->OverlijdenToevoegen(person.overlijden);
        for (const FEIT& feit : person.feiten)
            run->FeitToevoegen(p.Nummer, feit);
        run->PersoonToevoegen(p);
    }
    return true;
}

// ---------------------------------------------------------------- names and stamps

void Gedcom::ReadName(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    // The test is on the surname. After a first NAME that gave just a given name, a second NAME is
    // still read as the person's name.
    if (p.Achternaam > 0) {
        // A second name has no place in the person.
        p.Notitie = ReportUnsupportedTag(stwf::Notitie, p.Notitie, TagINDI);
        PassOverSubLines();
        return;
    }
    // Kept because curIndex moves on with the sub-lines, while the reports about the surname and
    // the suffix must point at the NAME line itself.
    const std::uint32_t nameLine = curIndex;
    QString value = current.value.toString();
    // Tildes and underscores are taken as spaces, so "Anna_Maria" becomes "Anna Maria" before the
    // slashes are looked for.
    value.replace(u'~', u' ').replace(u'_', u' ');
    // The surname part between the slashes, and the text after the second
    // slash ("John /Adams/ Jr."), which is a suffix as NSFX gives one.
    QString slashPart, suffix;
    bool haveSlashPart = false;
    if (!value.isEmpty()) {
        const qsizetype first = value.indexOf(u'/');
        const qsizetype second = first < 0 ? -1 : value.indexOf(u'/', first + 1);
        // Worked out for "John /Adams/ Jr.": the slashes are at 5 and 11, the given names are the
        // first 5 characters trimmed, the surname part is the 5 characters from 6, and the suffix
        // is what follows position 11.
        if (second >= 0) {
            p.Voornamen = NameText(stwf::Voornaam, QStringView(value).first(first));
            slashPart = nsStringTool::Trim(value.mid(first + 1, second - first - 1));
            // Stays false for an empty pair of slashes, so that a SURN line is then simply taken,
            // without being compared with nothing or reported as a replacement.
            haveSlashPart = !slashPart.isEmpty();
            StoreSurname(person, value.mid(first + 1, second - first - 1));
            suffix = nsStringTool::Trim(value.sliced(second + 1));
        } else if (first == 0) {
            // One slash at the start: "/Adams" gives the surname "Adams" without a prefix split.
            // haveSlashPart stays false, so a SURN line replaces this surname without a report.
            p.Achternaam = std::int32_t(NameText(stwf::Achternaam, QStringView(value).sliced(1)));
        } else if (first > 0) {
            p.Voornamen = NameText(stwf::Voornaam, QStringView(value).first(first));
        } else {
            // No slash: the whole value is the surname.
            slashPart = nsStringTool::Trim(value);
            haveSlashPart = !slashPart.isEmpty();
            StoreSurname(person, value);
        }
    }
    // Whether a SURN value names the surname the slash part gave: the whole
    // part, the part without its prefix, or the part with the SPFX prefix.
    const auto sameText = [](const QString& a, const QString& b) {
        // Runs of white space and letter case do not count as a difference: "VAN  Dijk" equals
        // "van Dijk".
        return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
    };
    // Uses the prefix the person has at this moment, whether the split or an SPFX line gave it.
    // The prefix is tried with and without a space: "van" and "Dijk" match "van Dijk", and "d'"
    // and "Artagnan" match "d'Artagnan".
    const auto agrees = [&](const QString& surn) {
        if (sameText(slashPart, surn)) return true;
        if (convertPrefix && sameText(Stamboom::VoorvoegselSplitsing(slashPart).second, surn)) return true;
        const QString prefix = TextOf(stwf::Tussenvoegsel, p.Tussenvoegsel);
        return !prefix.isEmpty() &&
               (sameText(prefix + u' ' + surn, slashPart) || sameText(prefix + surn, slashPart));
    };
    QStringList suffixes; // the values of the NSFX lines
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        switch (current.tag) {
        case TagGIVN: {
            // GEDCOM separates given names with commas ("Joseph, Patrick").
            QString given = current.value.toString();
            given.replace(u',', u' ');
            // Replaces the given names taken from the NAME value. "Joseph, Patrick" first becomes
            // two words with a double space, which simplified() brings back to one.
            p.Voornamen = NameText(stwf::Voornaam, given.simplified());
            break;
        }
        case TagNICK:
        // NICK and FORE fill the same field, so the later of the two stays. The text lives in the
        // store of given names, as the export expects when it writes NICK.
        case TagFORE:
            p.Roepnaam = NameText(stwf::Voornaam, current.value);
            break;
        case TagSURN: {
            const QString surn = nsStringTool::Trim(current.value.toString());
            // An empty SURN must not wipe the surname that the slash part gave.
            if (surn.isEmpty()) {
                PassOver(curIndex);
                break;
            }
            // When both name the same surname, the form stored from the slash part stays,
            // including its split prefix.
            if (haveSlashPart && agrees(surn)) break;
            if (haveSlashPart) {
                // The SURN line wins; the slash text it replaces is listed.
                Report(GedcomMessage::Handler, QString::number(FileLineNumber(nameLine)) +
                                                   QStringLiteral(" GEDCOM-tag NAME: achternaam \"") +
                                                   slashPart + QStringLiteral("\" vervangen door SURN \"") +
                                                   surn + u'"');
                SkipLine(nameLine, SkipReason::Unsupported);
            }
            // Through the same prefix split as the slash part; a prefix an
            // SPFX line gave stays when the SURN value holds none.
            const std::uint32_t prefixBefore = p.Tussenvoegsel;
            StoreSurname(person, surn);
            // With an SPFX "van" read earlier and a SURN "Dijk", the split can leave the prefix at
            // 0; the remembered "van" then comes back. A prefix found in the SURN value itself
            // wins over the earlier one.
            if (p.Tussenvoegsel == 0) p.Tussenvoegsel = prefixBefore;
            // The SPFX case ends with the same call, so it runs on the final pair whichever of the
            // two lines comes last.
            RemovePrefixFromSurname(p);
            // The slash part has been replaced, so a further SURN line is not compared with it or
            // reported as replacing it.
            haveSlashPart = false;
            break;
        }
        case TagSPFX:
            p.Tussenvoegsel = NameText(stwf::Tussenvoegsel, current.value);
            RemovePrefixFromSurname(p);
            break;
        case Tag_SURNAS:
            // The surname number is signed. A negative one becomes 0 here instead of a huge
            // unsigned number.
            ReadAlias(stwf::Achternaam, std::uint32_t(std::max(p.Achternaam, 0)), true);
            break;
        case Tag_NAMEFIRSAS:
            ReadAlias(stwf::Voornaam, p.Voornamen, true);
            break;
        case Tag_NAMEPREFAS:
        case Tag_SPFXAS:
            ReadAlias(stwf::Tussenvoegsel, p.Tussenvoegsel, true);
            break;
        case Tag_NICKAS:
            ReadAlias(stwf::Voornaam, p.Roepnaam, true);
            break;
        case TagNSFX:
            // The value becomes a fact in ReadNamePartFact and is also remembered, because the
            // suffix after the second slash is judged when all sub-lines are known.
            suffixes.append(nsStringTool::Trim(current.value.toString()));
            ReadNamePartFact(person);
            break;
        case TagNPFX:
        case TagALIA:
            ReadNamePartFact(person);
            break;
        default:
            if (!HandPersonLine(person)) p.Notitie = ReportUnsupportedTag(stwf::Notitie, p.Notitie, TagINDI);
            break;
        }
    }
    // Decided after the loop, since an NSFX line may come anywhere below NAME. With "Jr." after
    // the slash and no NSFX, a title fact is made; with NSFX "jr." nothing more is needed; with
    // NSFX "Sr." alone, the NAME line is listed.
    if (!suffix.isEmpty()) {
        if (suffixes.isEmpty()) {
            FEIT fact;
            fact.Soort = FeitTitel;
            fact.Tekst = StoreText(stwf::Titel, suffix);
            AddFact(person, fact);
        } else if (std::none_of(suffixes.begin(), suffixes.end(),
                                [&](const QString& s) { return sameText(s, suffix); })) {
            // An NSFX line gives the suffix; a different one after the slash is listed.
            SkipLine(nameLine, SkipReason::Unsupported);
        }
    }
}

void Gedcom::ReadNew(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        std::int64_t kind = 0;
        if (current.tag == TagDATE || current.tag == Tag_DATE)
            TakeDate(p.AanmaakDatum);
        else if (current.tag == TagTIME)
            p.AanmaakTijd = objTime::Parse(current.value.toString());
        else if (current.tag == TagTYPE && !current.value.isEmpty()) {
            // The range is that of the byte it is stored in: 3 is taken, 300 is reported and the
            // earlier value stays. An empty TYPE does not get here and is passed over by the last
            // branch.
            if (WholeNumber(0, 255, kind)) p.Herkomst = std::uint8_t(kind);
        } else if (current.tag != TagCONC && current.tag != TagCONT)
            PassOver(curIndex);
    }
}

void Gedcom::ReadChange(std::uint32_t& date, std::uint32_t& time)
{
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        // Works on two references instead of a person, so the caller chooses which stamps are
        // filled. A later DATE or TIME line replaces an earlier one.
        if (current.tag == TagDATE || current.tag == Tag_DATE)
            date = current.date1;
        else if (current.tag == TagTIME)
            time = objTime::Parse(current.value.toString());
        else if (current.tag != TagCONC && current.tag != TagCONT)
            PassOver(curIndex);
    }
}

// Reads back the block that the export writes under _PRIVACY: consent, objection and a note. The
// note has its own field and does not join the person's note.
void Gedcom::ReadPrivacy(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag == TagNOTE)
            p.ToestemmingNotitie = AppendTextById(stwf::Notitie, p.ToestemmingNotitie, ReadNote(), u"");
        else if (current.tag == Tag_PUBLISH)
            p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
        else if (current.tag == Tag_PRIVATE || current.tag == Tag_OBJECTION)
            p.ZetVlag(PersoonVlag::NietPubliceren, true);
        else if (current.tag != TagCONC && current.tag != TagCONT)
            PassOver(curIndex);
    }
}

// ---------------------------------------------------------------- birth and baptism

bool Gedcom::ListBareEvent()
{
    // A birth or baptism line with nothing below it ("1 BIRT Y") leaves the
    // person nothing to keep: it is listed.
    if (nextIndex < lines.size() && LevelAt(nextIndex) > current.level) return false;
    // Reached when the file ends here or the next line is not deeper than this one. True tells the
    // caller to stop before it marks the person as having a birth record.
    SkipLine(curIndex, SkipReason::Unsupported);
    return true;
}

void Gedcom::ReadBirth(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    GEBOORTE& g = person.geboorte;
    if (ListBareEvent()) return;
    // Set as soon as there is one sub-line, whatever it holds; it makes ReadIndividual hand the
    // birth record to the run.
    person.heeftGeboorte = true;
    // The null entries say that a birth's date and place have no second copy, and the final false
    // that a witness line is passed over instead of joining the notes.
    const EventFields fields{&p.GeboorteDatum,   nullptr, &p.GeboortePlaats, nullptr, &g.GeboorteBron,
                             &p.GeboorteNotitie, false};
    // The function given here sees each line before the common ones do. Returning true ends the
    // treatment of that line, also when its value was refused or not recognised.
    ReadLifeEvent(person, fields, [&] {
        std::int64_t number = 0;
        switch (current.tag) {
        case TagTYPE:
            if (IsStillbornWord(current.value)) p.ZetVlag(PersoonVlag::Levenloos, true);
            return true;
        case Tag_STIRWEN_TIME:
            // The time is kept in the person and in the birth record, so both are set in one
            // statement to stay equal.
            g.GeboorteTijd = p.GeboorteTijd = objTime::Parse(current.value.toString());
            return true;
        case Tag_WEIGHT:
        case Tag_LENGTH:
            // Any 32-bit number passes, negative ones too. A value that is no number is reported
            // by WholeNumber and leaves the field as it was.
            if (WholeNumber(std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), number))
                (current.tag == Tag_WEIGHT ? g.Gewicht : g.Lengte) = std::int32_t(number);
            return true;
        default:
            return false;
        }
    });
}

void Gedcom::ReadBaptism(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    GEBOORTE& g = person.geboorte;
    if (ListBareEvent()) return;
    // A baptism lives in the birth record, so it sets the same flag as a birth. A person with just
    // a baptism therefore also gets a birth record.
    person.heeftGeboorte = true;
    // Date and place go to the person and to the birth record. The notes join those of the birth,
    // since the two events share one note field, and witnesses are added there as well.
    const EventFields fields{&p.DoopDatum, &g.DoopDatum,       &p.DoopPlaats, &g.DoopPlaats,
                             &g.DoopBron,  &p.GeboorteNotitie, true};
    // The TYPE line of a baptism says nothing the person keeps.
    ReadLifeEvent(person, fields, [this] { return current.tag == TagTYPE; });
}

// ---------------------------------------------------------------- death and disposal

void Gedcom::ReadDeath(GedcomPersoon& person)
{
    PERSOON& p = person.persoon;
    OVERLIJDEN& o = person.overlijden;
    // There is no ListBareEvent here: a line "1 DEAT Y" with nothing below it does carry
    // something, namely that the person has died.
    p.ZetVlag(PersoonVlag::Overleden, true);
    person.heeftOverlijden = true;
    const EventFields fields{
        &p.OverlijdensDatum,   nullptr, &p.OverlijdensPlaats, nullptr, &o.OverlijdensBron,
        &p.OverlijdensNotitie, false};
    ReadLifeEvent(person, fields, [&] {
        switch (current.tag) {
        case TagCAUS:
            // The cause must be stored before a _CAUSAS line is read, since that alias is attached
            // to the number held here.
            o.Doodsoorzaak = StoreText(stwf::OorzaakOverlijden, current.value);
            return true;
        case Tag_CAUSAS:
            ReadAlias(stwf::OorzaakOverlijden, o.Doodsoorzaak);
            return true;
        case Tag_STIRWEN_TIME:
            o.OverlijdensTijd = objTime::Parse(current.value.toString());
            return true;
        default:
            return false;
        }
    });
}

void Gedcom::ReadBurial(GedcomPersoon& person, int kind)
{
    PERSOON& p = person.persoon;
    OVERLIJDEN& o = person.overlijden;
    // The kind is kept in both the person and the death record. Any form of disposal also marks
    // the person as deceased, so a file with a burial but no DEAT line still gives a dead person.
    p.Begraafwijze = std::uint8_t(kind);
    p.ZetVlag(PersoonVlag::Overleden, true);
    o.Begraafwijze = std::uint8_t(kind);
    person.heeftOverlijden = true;
    // Both copies of date and place are filled. The notes share the field of the death, so texts
    // from both events follow each other in file order.
    const EventFields fields{&p.BegraafDatum,
                             &o.BegraafDatum,
                             &p.BegraafPlaats,
                             &o.BegraafPlaats,
                             &o.BegraafBron,
                             &p.OverlijdensNotitie,
                             true};
    ReadLifeEvent(person, fields, [] { return false; });
}

// The common reader of birth, baptism, death and disposal. The caller's pointers for date, place,
// source and notes must be set, as they are followed without a test; the two copy pointers may be
// null.
void Gedcom::ReadLifeEvent(GedcomPersoon& person, const EventFields& fields, const std::function<bool()>& own)
{
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        // Asked first, so an event can claim a tag that would otherwise be listed or handed on,
        // such as the TYPE line of a baptism.
        if (own()) continue;
        switch (current.tag) {
        case TagDATE:
        case Tag_DATE:
            TakeDate(*fields.date);
            // Copied after TakeDate has run, so the second field gets whatever the first one holds
            // then, also when the date was not taken.
            if (fields.dateCopy) *fields.dateCopy = *fields.date;
            break;
        case TagPLAC:
            *fields.place = StoreText(stwf::Plaats, current.value);
            if (fields.placeCopy) *fields.placeCopy = *fields.place;
            break;
        case Tag_PLACAS:
            // The alias belongs to the place number held at this moment, so it works on the PLAC
            // line read before it.
            ReadAlias(stwf::Plaats, *fields.place);
            break;
        case TagSOUR:
            // A later source replaces an earlier one.
            *fields.source = ReadSource();
            break;
        case TagNOTE:
            *fields.notes = AppendTextById(stwf::Notitie, *fields.notes, ReadNote(), u"");
            break;
        case TagWITN:
            // Witnesses have no field of their own: their text joins the notes behind the words
            // "Getuige: ". Birth and death pass false and have the line listed instead.
            if (fields.witnesses)
                *fields.notes = AppendTextById(stwf::Notitie, *fields.notes, ReadNote(), u"Getuige: ");
            else
                PassOver(curIndex);
            break;
        case TagCONC:
        case TagCONT:
            break;
        default:
            // A tag unknown to the event may still be a person tag. A BURI nested below DEAT thus
            // reaches its own handler and fills the disposal fields; what no handler takes is
            // passed over.
            if (!HandPersonLine(person)) PassOver(curIndex);
            break;
        }
    }
}

// ---------------------------------------------------------------- registrations

void Gedcom::ReadBirthRegistration(GedcomPersoon& person)
{
    // A registration alone is enough for a birth record, otherwise its date and source would not
    // reach the run.
    person.heeftGeboorte = true;
    ReadRegistration(person.geboorte.AangifteDatum, person.geboorte.AangifteBron);
}

void Gedcom::ReadDeathRegistration(GedcomPersoon& person)
{
    // Creates the death record but leaves the flag Overleden as it is, unlike ReadDeath and
    // ReadBurial.
    person.heeftOverlijden = true;
    ReadRegistration(person.overlijden.AangifteDatum, person.overlijden.AangifteBron);
}

void Gedcom::ReadRegistration(std::uint32_t& date, std::uint32_t& source)
{
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        // Sources add up here, where ReadLifeEvent keeps the last one. That is why StoreDrafts
        // lists the two registration sources. A TYPE line is accepted without being listed.
        if (current.tag == TagDATE || current.tag == Tag_DATE)
            TakeDate(date);
        else if (current.tag == TagSOUR)
            source = AppendTextById(stwf::Bron, source, ReadSource(), u"");
        else if (current.tag != TagTYPE && current.tag != TagCONC && current.tag != TagCONT)
            PassOver(curIndex);
    }
}
