// The services the record handlers share (notes, sources, texts built line by
// line, unsupported tags, name case, surname prefixes), the header record, and
// the program's handler table.

#include "gedcom/GedcomHandlers.h"

#include "base/CharCase.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomImport.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

// The individual records and the handlers of their lines (GedcomPersonen.cpp).
void InstalleerPersoonHandlers(Gedcom& reader);
// The fact lines of individual records (GedcomFeiten.cpp).
void InstalleerFeitHandlers(Gedcom& reader);
// The family records and FAMC (GedcomGezinnen.cpp).
void InstalleerGezinHandlers(Gedcom& reader);
// ASSO and OBJE of individual records (GedcomKoppelingen.cpp).
void InstalleerKoppelingHandlers(Gedcom& reader);

// Fills the reader's handler table. HEAD is registered here because its handler is a method of the
// reader itself; the other records and their lines come from the four installers, each of which
// gets the same reader.
void InstalleerGedcomHandlers(Gedcom& reader)
{
    reader.ZetHandler(TagHEAD, [](Gedcom& g, void*, void*, int) { return g.ReadHead(); });
    InstalleerPersoonHandlers(reader);
    InstalleerFeitHandlers(reader);
    InstalleerGezinHandlers(reader);
    InstalleerKoppelingHandlers(reader);
}

// ---------------------------------------------------------------- conventions

bool Gedcom::NextSubLine(std::int32_t level)
{
    // Returns false without moving when the next line is not deeper than level, so that line stays
    // unread for the caller's own parent. With level 1, a following level 2 or 3 line is read and
    // a level 1 line ends the loop. Callers must save their level first, because current changes
    // with each line read.
    if (nextIndex >= lines.size() || LevelAt(nextIndex) <= level) return false;
    return NextLine();
}

// Lets _DATE win over DATE in whatever order they come: _DATE overwrites the date, while DATE
// fills it only when it is still 0. The end flag chooses the second date of a period instead of
// the first.
void Gedcom::TakeDate(std::uint32_t& date, bool end) const
{
    const std::uint32_t value = end ? current.date2 : current.date1;
    if (current.tag == Tag_DATE || (current.tag == TagDATE && date == 0)) date = value;
}

// Links the current line's value as an alias to the text textId. The alias needs a stored text to
// hang on, so a draft id is first turned into a stored one by StoredTextId.
void Gedcom::ReadAlias(stwf store, std::uint32_t textId, bool convert)
{
    GedcomImport* run = GedcomImport::Huidig();
    TxtFile<char16_t>* file = run ? run->Boom().Tekstbestand(store) : nullptr;
    const std::uint32_t real = StoredTextId(store, textId);
    // Without a running import, a text file, a main text or a value there is nothing to link, and
    // the line is passed over.
    if (!file || real == 0 || current.value.isEmpty()) {
        PassOver(curIndex);
        return;
    }
    const std::uint32_t alias =
        convert ? StoreText(store, ConvertNameCase(nsStringTool::Trim(current.value.toString())))
                : StoreText(store, current.value);
    // When the alias has the same id as the main text, for example because the value repeats it,
    // no link is made: a text must not become its own alias.
    if (alias && alias != real) file->SetAlias(real, alias, true);
}

// ---------------------------------------------------------------- texts

std::uint32_t Gedcom::StoreText(stwf store, QStringView text)
{
    // Id 0 stands for "no text" in all these methods, so an empty text gives 0 and takes no place
    // in the store.
    GedcomImport* run = GedcomImport::Huidig();
    if (!run || text.isEmpty()) return 0;
    return run->Tekst(store, text);
}

// Accepts both kinds of id: with the kDraftText bit set the rest is an index in m_drafts,
// otherwise it is an id in the import's store. Id 0 gives an empty text.
QString Gedcom::TextOf(stwf store, std::uint32_t id)
{
    if (id == 0) return {};
    if (id & kDraftText) {
        const std::uint32_t at = id & ~kDraftText;
        // A draft belongs to one store; asking for it under another store, or with an index past
        // the end, gives an empty text.
        return at < m_drafts.size() && m_drafts[at].store == store ? m_drafts[at].text : QString();
    }
    GedcomImport* run = GedcomImport::Huidig();
    return run ? run->TekstVan(store, id) : QString();
}

// Adds a line to a text and returns the id that holds the result. That id can differ from the one
// passed in, so the caller must keep the returned one. Text "A" with prefix "P: " and text "B"
// becomes "A", a line break and "P: B".
std::uint32_t Gedcom::AppendText(stwf store, std::uint32_t id, QStringView text, QStringView prefix)
{
    QString joined = TextOf(store, id);
    if (id) joined += QStringLiteral("\r\n");
    joined += prefix;
    joined += text;
    joined = nsStringTool::Trim(joined);
    if (joined.isEmpty()) return 0;
    if (id & kDraftText) {
        const std::uint32_t at = id & ~kDraftText;
        // A draft is changed in place only while it has not been stored. After that StoredTextId
        // returns the saved id without looking at the text again, so an addition to the old draft
        // would be lost.
        if (at < m_drafts.size() && m_drafts[at].store == store && !m_drafts[at].stored) {
            m_drafts[at].text = std::move(joined);
            return id;
        }
    }
    // A stored text, or a draft that has been stored already, is left as it is; the longer text
    // becomes a new draft with its own id.
    return MakeDraft(store, std::move(joined));
}

std::uint32_t Gedcom::AppendTextById(stwf store, std::uint32_t id, std::uint32_t secondId, QStringView prefix)
{
    return AppendText(store, id, TextOf(store, secondId), prefix);
}

// Turns a draft id into a stored one, for places that need an id from the store itself. Ids
// without the draft bit come back unchanged; a draft of another store gives 0.
std::uint32_t Gedcom::StoredTextId(stwf store, std::uint32_t id)
{
    if (!(id & kDraftText)) return id;
    const std::uint32_t at = id & ~kDraftText;
    if (at >= m_drafts.size() || m_drafts[at].store != store) return 0;
    Draft& draft = m_drafts[at];
    // The stored id is kept in the draft, so a second request for the same draft returns the same
    // id and does not store the text twice.
    if (!draft.stored) draft.stored = StoreText(store, draft.text);
    return draft.stored;
}

std::uint32_t Gedcom::MakeDraft(stwf store, QString text)
{
    if (text.isEmpty()) return 0;
    m_drafts.push_back(Draft{store, std::move(text), 0});
    // The id is the position in m_drafts plus the draft bit: the third draft gets kDraftText | 2.
    // Entries must therefore keep their place as long as ids to them are in use.
    return kDraftText | std::uint32_t(m_drafts.size() - 1);
}

// ---------------------------------------------------------------- notes and sources

Xreference* Gedcom::PointedRecord()
{
    // Both failures below mark the pointer line as skipped before nullptr is returned, so callers
    // need not report anything themselves.
    Xreference* x = FindXref(current.pointer);
    if (!x) {
        // The structure pass has logged the identifier already.
        SkipLine(curIndex, SkipReason::Dangling);
        return nullptr;
    }
    // Note and source records are both accepted, whichever the pointing line asks for; the caller
    // decides how the record is read.
    if (x->kind != TagRecordNote && x->kind != TagRecordSour) {
        Report(GedcomMessage::Handler, QStringLiteral("Verwijzing ") + current.pointer.toString() +
                                           QStringLiteral(" op regel ") +
                                           QString::number(FileLineNumber(curIndex)) +
                                           QStringLiteral(" leidt niet naar een notitie of bron"));
        SkipLine(curIndex, SkipReason::Dangling);
        return nullptr;
    }
    return x;
}

// Reads a record elsewhere in the file by jumping to it and back, and leaves the pointer line
// current as it was. The text is stored once per use: sourceNumber holds the id for a source and
// number the id for a note, since the two go to different stores.
std::uint32_t Gedcom::ReadNoteRecord(Xreference& x, bool asSource)
{
    std::int32_t& cached = asSource ? x.sourceNumber : x.number;
    if (cached) return std::uint32_t(cached);
    // Records may point to each other. The busy flag stops a ring such as A to B to A, and the
    // depth limit stops a long chain without a ring from recursing too far.
    if (x.busy || m_depth >= kMaxChain) {
        Report(GedcomMessage::Handler,
               QStringLiteral("Verwijzing ") + current.pointer.toString() + QStringLiteral(" op regel ") +
                   QString::number(FileLineNumber(curIndex)) +
                   (x.busy ? QStringLiteral(" leidt terug naar een record dat al gelezen wordt")
                           : QStringLiteral(" gaat meer dan ") + QString::number(kMaxChain) +
                                 QStringLiteral(" records diep")) +
                   QStringLiteral("; overgeslagen"));
        SkipLine(curIndex, SkipReason::Ring);
        return 0;
    }
    const std::uint32_t back = curIndex;
    x.busy = true;
    ++m_depth;
    // NextLine makes the line at nextIndex current, so setting it to the record's first line puts
    // the text readers on the record itself.
    nextIndex = x.line;
    QString text;
    if (NextLine()) text = asSource ? SourceText() : NoteText();
    --m_depth;
    x.busy = false;
    const std::uint32_t id = StoreText(asSource ? stwf::Bron : stwf::Notitie, text);
    cached = std::int32_t(id);
    // The pointer line is the current line again; its sub-lines come next.
    nextIndex = back;
    NextLine();
    return id;
}

// Gives the text of the record the current line points to, or an empty text when the pointer leads
// nowhere usable.
QString Gedcom::PointedText(bool asSource)
{
    Xreference* x = PointedRecord();
    if (!x) return {};
    return TextOf(asSource ? stwf::Bron : stwf::Notitie, ReadNoteRecord(*x, asSource));
}

// Builds a note from its own line and the NOTE and TEXT lines below it, joined without a
// separator. It reads to the end of the sub-lines, so the calling loop does not meet them again.
QString Gedcom::NoteText()
{
    QString text = current.pointer.isEmpty() ? current.value.toString() : PointedText(false);
    // Following a pointer above moves to another record and back, so current is the note's own
    // line again and this is its level.
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag == TagNOTE || current.tag == TagTEXT) {
            // m_depth is above 0 only while a pointed-to record is being read; the lines that went
            // into its text are then marked as used.
            if (m_depth) SkipLine(curIndex, SkipReason::Used);
            text += current.pointer.isEmpty() ? current.value.toString() : PointedText(false);
        } else {
            PassOver(curIndex);
        }
    }
    return text;
}

// Builds a source text from the line itself and the descriptive lines below it, in file order,
// with one blank between the parts. TITL "Register" followed by PAGE "12" gives "Register 12";
// empty parts add no blank.
QString Gedcom::SourceText()
{
    QString text;
    auto add = [&text](const QString& part) {
        if (part.isEmpty()) return;
        if (!text.isEmpty()) text += u' ';
        text += part;
    };
    add(current.pointer.isEmpty() ? current.value.toString() : PointedText(true));
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        switch (current.tag) {
        case TagABBR:
        case TagAUTH:
        case TagNAME:
        case TagPAGE:
        case TagPUBL:
        case TagREFN:
        case TagTEXT:
        case TagTITL:
            // Pointers are followed on NOTE lines, not on these tags, whose value is taken as
            // plain text.
            if (!current.pointer.isEmpty()) {
                PassOver(curIndex);
                break;
            }
            if (m_depth) SkipLine(curIndex, SkipReason::Used);
            add(current.value.toString());
            break;
        case TagNOTE:
            if (m_depth) SkipLine(curIndex, SkipReason::Used);
            // NoteText also reads the lines under the note, so this loop goes on at the first line
            // after them.
            add(current.pointer.isEmpty() ? NoteText() : PointedText(false));
            break;
        default:
            PassOver(curIndex);
            break;
        }
    }
    return nsStringTool::Trim(text);
}

std::uint32_t Gedcom::ReadNote()
{
    // A note written in place stays a draft, so that later lines can be added before it is stored.
    // A pointed-to note gets the stored id that other pointers to the same record share.
    if (current.pointer.isEmpty()) return MakeDraft(stwf::Notitie, NoteText());
    Xreference* x = PointedRecord();
    return x ? ReadNoteRecord(*x, false) : 0;
}

// Returns a stored id in both cases. For a pointer, the citation's own lines are added to the
// record's text.
std::uint32_t Gedcom::ReadSource()
{
    if (current.pointer.isEmpty()) return StoreText(stwf::Bron, SourceText());
    Xreference* x = PointedRecord();
    const std::uint32_t id = x ? ReadNoteRecord(*x, true) : 0;
    // A citation's own lines: page, text and notes follow the record's text.
    QString citation;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        // The pointer led nowhere, so the lines below it are lost as well and marked dangling,
        // with CONC and CONT left out of that marking.
        if (!x) {
            if (current.tag != TagCONC && current.tag != TagCONT) SkipLine(curIndex, SkipReason::Dangling);
            continue;
        }
        QString part;
        if ((current.tag == TagPAGE || current.tag == TagTEXT) && current.pointer.isEmpty())
            part = current.value.toString();
        else if (current.tag == TagNOTE)
            part = current.pointer.isEmpty() ? NoteText() : PointedText(false);
        else {
            PassOver(curIndex);
            continue;
        }
        if (part.isEmpty()) continue;
        if (!citation.isEmpty()) citation += u' ';
        citation += part;
    }
    // Without citation lines the record's own id is returned, so such citations share one text.
    if (citation.isEmpty()) return id;
    QString whole = TextOf(stwf::Bron, id);
    if (!whole.isEmpty()) whole += u' ';
    whole += citation;
    // Record text "Register A" with PAGE "12" is stored as "Register A 12". This is a separate
    // text; the record's own text stays the same for other citations.
    return StoreText(stwf::Bron, nsStringTool::Trim(whole));
}

// ---------------------------------------------------------------- unsupported tags

namespace {

// Names the parent in the message about an unsupported tag; for a parent not listed the tag stands
// there alone.
const char* ParentPrefix(TagType parent)
{
    switch (parent) {
    case TagADDR:
        return "ADDR::";
    case TagEDUC:
        return "EDUC::";
    case TagEMIG:
        return "EMIG::";
    case TagEVEN:
        return "EVEN::";
    case TagFAM:
        return "FAM::";
    case TagIMMI:
        return "IMMI::";
    case TagINDI:
        return "INDI::";
    case TagNATU:
        return "NATU::";
    case TagOCCU:
        return "OCCU::";
    case TagPROP:
        return "PROP::";
    case TagRELI:
        return "RELI::";
    case TagRESI:
        return "RESI::";
    case TagTITL:
        return "TITL::";
    case Tag_MENT:
        return "_MENT::";
    default:
        return "";
    }
}

} // namespace

// Marks every such line as skipped, but logs a message once per parent, level and tag. With
// unknownToNote set the line is also added to the note, and the returned id replaces noteId at the
// caller.
std::uint32_t Gedcom::ReportUnsupportedTag(stwf store, std::uint32_t noteId, TagType parent)
{
    const QString tag = current.tagText.toString();
    // The key uses the tag as written, because different unknown tags share the value TagUnknown.
    const QString key = QString::number(int(parent)) + QString::number(current.level) + tag;
    const std::int64_t fileLine = FileLineNumber(curIndex);
    if (m_reportedUnsupported.insert(key.toStdU16String()).second)
        Report(GedcomMessage::Handler, QString::number(fileLine) + QStringLiteral(" GEDCOM-tag ") +
                                           QLatin1String(ParentPrefix(parent)) + tag +
                                           QStringLiteral(" wordt niet ondersteund"));
    SkipLine(curIndex, current.tag == TagUnknown ? SkipReason::UnknownTag : SkipReason::Unsupported,
             unknownToNote);
    if (!unknownToNote) return noteId;
    // The note keeps the line as tag and content, for example "_XYZ abc"; a line with a pointer
    // shows the pointer instead of a value.
    QString line = tag + u' ' + (current.pointer.isEmpty() ? current.value : current.pointer).toString();
    if (nsStirwen::TestMode)
        line = QStringLiteral("GEDCOM-tag wordt niet ondersteund [regel ") + QString::number(fileLine) +
               QStringLiteral("] ") + line;
    return AppendText(store, noteId, line, u"");
}

// ---------------------------------------------------------------- names

namespace {

// Particles that names write in small letters ("Jan van der Berg", "Anne of
// Cleves"); written so in the file they stay so.
bool IsSmallParticle(const QString& word)
{
    // The comparison is case-sensitive: "van" is found, "VAN" and "Van" are not. A name wholly in
    // capitals thus has no kept particles. The set is built once, at the first call.
    static const QSet<QString> particles = [] {
        QSet<QString> set;
        for (const char* p : {"van", "von", "de", "der", "den", "het", "ten", "ter", "te", "'t", "'s", "in", "op",
                              "aan", "bij", "uit", "voor", "onder", "over", "tot", "of", "and", "la", "le", "les",
                              "du", "des", "da", "das", "do", "dos", "di", "del", "della", "y", "zu", "zum", "zur",
                              "vom", "am", "im", "auf", "aus", "d'", "l'"})
            set.insert(QString::fromLatin1(p));
        return set;
    }();
    return particles.contains(word);
}

// A number in capital Roman numerals after a name ("Elizabeth II", "Lodewijk
// XIV"): I to XXXIX, the numbers of rulers and popes. L, C, D and M are left
// out, so that a name such as "LI" or "DI" is not taken for one.
bool IsRomanNumber(const QString& word)
{
    // Tens first, then the units: "XIV" is X with IV, "XXXIX" is XXX with IX. The pattern also
    // matches an empty word, hence the separate test below.
    static const QRegularExpression roman(QStringLiteral("^X{0,3}(IX|IV|V?I{0,3})$"));
    return !word.isEmpty() && roman.match(word).hasMatch();
}

// Per character: whether it belongs to a word the case conversion keeps as
// written (a small particle anywhere, a Roman number after the first word).
std::vector<bool> KeptWords(const std::vector<char32_t>& characters)
{
    std::vector<bool> keep(characters.size(), false);
    // The apostrophe is not a separator, so particles such as "'t" and "'s" are compared as one
    // word.
    auto separator = [](char32_t c) { return c == U' ' || c == U'(' || c == U')' || c == U'-' || c == U','; };
    bool first = true;
    std::size_t i = 0;
    while (i < characters.size()) {
        if (separator(characters[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        QString word;
        while (end < characters.size() && !separator(characters[end])) {
            const char32_t c = characters[end];
            if (QChar::requiresSurrogates(c)) {
                word += QChar(QChar::highSurrogate(c));
                word += QChar(QChar::lowSurrogate(c));
            } else {
                word += QChar(char16_t(c));
            }
            ++end;
        }
        // The first word is not tested as a number: in "VI JANSEN" it becomes "Vi", while the "VI"
        // in "KAREL VI" stays.
        if (IsSmallParticle(word) || (!first && IsRomanNumber(word)))
            std::fill(keep.begin() + std::ptrdiff_t(i), keep.begin() + std::ptrdiff_t(end), true);
        first = false;
        i = end;
    }
    return keep;
}

} // namespace

// Gives each word a capital and small letters after it, unless nameCase is off. "jan van der berg"
// becomes "Jan van der Berg", but "JAN VAN DER BERG" becomes "Jan Van Der Berg", because capital
// particles are not kept.
QString Gedcom::ConvertNameCase(const QString& name) const
{
    if (!nameCase || name.isEmpty()) return name;
    // By character: a surrogate pair is one; a lone surrogate stays as it is.
    std::vector<char32_t> characters;
    characters.reserve(std::size_t(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name[i + 1].unicode())) {
            characters.push_back(QChar::surrogateToUcs4(c, name[i + 1].unicode()));
            ++i;
        } else {
            characters.push_back(c);
        }
    }
    const std::vector<bool> keep = KeptWords(characters);
    auto isI = [](char32_t c) { return c == U'i' || c == U'I'; };
    auto isJ = [](char32_t c) { return c == U'j' || c == U'J'; };
    QString out;
    out.reserve(name.size());
    bool lower = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        char32_t written;
        // The order of these tests matters. Kept words come first; then IJ at the start of the
        // whole name gets two capitals ("IJSBRAND" becomes "IJsbrand"); then a letter before an
        // apostrophe is made small ("D'ARTAGNAN" becomes "d'Artagnan"); the rest follows the lower
        // flag.
        if (keep[i])
            written = c;
        else if (i == 1 && isI(characters[0]) && isJ(c))
            written = UpperCharacter(c);
        else if (i + 1 < characters.size() && characters[i + 1] == U'\'')
            written = LowerCharacter(c);
        else
            written = lower ? LowerCharacter(c) : UpperCharacter(c);
        if (QChar::requiresSurrogates(written)) {
            out += QChar(QChar::highSurrogate(written));
            out += QChar(QChar::lowSurrogate(written));
        } else {
            out += QChar(char16_t(written));
        }
        // Runs for kept characters too, so the word after a particle starts with a capital. A
        // blank, opening bracket, apostrophe or hyphen makes the next letter a capital:
        // "ANNA-MARIA" becomes "Anna-Maria".
        lower = !(c == U' ' || c == U'(' || c == U'\'' || c == U'-');
    }
    return out;
}

// Takes the person's prefix out of the surname when it is written there as well: surname "van der
// Berg" with prefix "van der" becomes "Berg". Capitals must agree, and one occurrence is removed.
void Gedcom::RemovePrefixFromSurname(PERSOON& person)
{
    if (person.Achternaam <= 0 || person.Tussenvoegsel == 0) return;
    const QString surname = TextOf(stwf::Achternaam, std::uint32_t(person.Achternaam));
    const QString prefix = TextOf(stwf::Tussenvoegsel, person.Tussenvoegsel);
    if (surname.isEmpty() || prefix.isEmpty()) return;
    // The blank at the end keeps prefix "van" from matching the start of "vanden Berg".
    const QString part = prefix + u' ';
    // Only a whole word: at the start of the surname or after a blank.
    qsizetype at = surname.indexOf(part);
    // In "Evan van Berg" with prefix "van" the first hit is at 1, inside "Evan"; the search goes
    // on and stops at 5, after a blank.
    while (at > 0 && surname[at - 1] != u' ')
        at = surname.indexOf(part, at + 1);
    if (at < 0) return;
    const QString rest = QString(surname).remove(at, part.size());
    // The shortened name is stored as a text of its own and only this person's id changes.
    person.Achternaam = std::int32_t(StoreText(stwf::Achternaam, rest));
}

// ---------------------------------------------------------------- the header

bool Gedcom::ReadHead()
{
    // Saved before the loop, since each line read replaces current.
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        // SourceProgram and ReadGedcomVersion each read their own sub-lines, which keeps the VERS
        // of the program apart from the VERS of the GEDCOM format.
        if (current.tag == TagSOUR)
            SourceProgram();
        else if (current.tag == TagGEDC)
            ReadGedcomVersion();
    }
    return true;
}

void Gedcom::SourceProgram()
{
    // An empty value gets a readable name, so the log message is complete.
    sourceProgram = current.value.isEmpty() ? QStringLiteral("onbekend programma") : current.value.toString();
    QString message = QStringLiteral("GEDCOM gemaakt met ") + sourceProgram;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag == TagVERS) message += u' ' + current.value.toString();
    }
    Log(message, 0);
    // The comparison ignores case. The handlers are set while the header is being read, so they
    // apply to ORDI and _LIV lines that come after it.
    if (sourceProgram.toUpper() == QLatin1String("PRO-GEN")) {
        AssignHandler(TagORDI, churchMarriageNote);
        AssignHandler(Tag_LIV, cohabitationNote);
    }
}

// Puts the version in the log; nothing in the reader is set from it here.
void Gedcom::ReadGedcomVersion()
{
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        if (current.tag == TagVERS) Log(QStringLiteral("GEDCOM-versie ") + current.value.toString(), 0);
    }
}
