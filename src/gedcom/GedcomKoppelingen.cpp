// Links of an individual record to something else: ASSO lines, by which a
// person was witness at an event of a family or of another person, and OBJE
// lines, which link the person to a material shared by its file name.

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/nsStringTool.h"

#include <limits>

namespace {

// The RELA words of a witness, with the kind of record they belong to.
struct GetuigeWoord
{
    // ReadAssociation lower-cases the RELA value and compares it whole with this word, so an entry
    // written with a capital here would never match.
    const char* woord;
    bool gezin; // TYPE FAM; else TYPE INDI
    std::int16_t type;
    std::int32_t subsoort;
};

// A row is chosen by its word alone, and only then is its record kind checked against TYPE. Each
// word therefore has to be unique: the search does not stop at a hit, so a later duplicate would
// win. For example, "baptize" with TYPE INDI gives RelatieGetuigeGeboorte with sub-kind 1.
constexpr GetuigeWoord kGetuigeWoorden[] = {
    {"civil", true, RelatieGetuigeHuwelijk, SubsoortBurgerlijk},
    {"religious", true, RelatieGetuigeHuwelijk, SubsoortKerkelijk},
    {"licence", true, RelatieGetuigeHuwelijk, SubsoortOndertrouw},
    {"registered", true, RelatieGetuigeRegistratie, 0},
    {"birth registration", false, RelatieGetuigeGeboorte, 0},
    {"baptize", false, RelatieGetuigeGeboorte, 1},
    {"death registration", false, RelatieGetuigeOverlijden, 0},
    {"burial", false, RelatieGetuigeOverlijden, 1},
};

// The kind of material a FORM value gives.
std::int32_t MediaKind(QStringView form)
{
    // The whole FORM value must equal the word, in either case: "JPG" is an image, but
    // "image/jpeg" matches nothing and ends as MediaNietBepaald.
    auto is = [form](const char* word) {
        return form.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    if (is("bmp") || is("jpg") || is("jpeg") || is("png")) return MediaAfbeelding;
    if (is("wav")) return MediaGeluid;
    if (is("avi") || is("mpe")) return MediaFilm;
    return MediaNietBepaald;
}

} // namespace

void InstalleerKoppelingHandlers(Gedcom& reader)
{
    ZetPersoonHandler(reader, TagASSO, &Gedcom::ReadAssociation);
    reader.ZetHandler(TagOBJE, [](Gedcom& g, void* a, void*, int order) {
        // Without a person there is nothing to link to, so the lines below OBJE are skipped as a
        // block.
        if (a)
            g.ReadMedia(*static_cast<GedcomPersoon*>(a), order);
        else
            g.SkipChildren();
        return true;
    });
}

void Gedcom::ReadAssociation(GedcomPersoon& person)
{
    // Reading the sub-lines moves the reader on, so the line index and the pointer text are kept
    // here for the messages and skip marks after the loop.
    const std::uint32_t assoLine = curIndex;
    if (current.pointer.isEmpty()) {
        PassOver(curIndex);
        PassOverSubLines();
        return;
    }
    const Xreference* target = FindXref(current.pointer);
    const QString pointer = current.pointer.toString();
    QString word;
    int kind = 0; // 1 INDI, 2 FAM
    std::uint32_t certainty = 0;
    const std::int32_t level = current.level;
    // The sub-lines are read even when the pointer has no target, because the lines that belong to
    // the person itself are still handled in the default branch.
    while (NextSubLine(level)) {
        std::int64_t number = 0;
        switch (current.tag) {
        case TagRELA:
            if (!current.value.isEmpty()) word = current.value.toString().toLower();
            break;
        case TagTYPE:
            if (current.value.compare(QLatin1String("INDI"), Qt::CaseInsensitive) == 0)
                kind = 1;
            else if (current.value.compare(QLatin1String("FAM"), Qt::CaseInsensitive) == 0)
                kind = 2;
            break;
        case Tag_QUAY:
            // A value that is empty or no whole number in the 32-bit range leaves the certainty at
            // 0.
            if (!current.value.isEmpty() && WholeNumber(0, std::numeric_limits<std::uint32_t>::max(), number))
                certainty = std::uint32_t(number);
            break;
        case TagCONC:
        case TagCONT:
            break;
        default:
            // Any other tag is offered to the person's own line handling first and passed over
            // only when that does not take it.
            if (!HandPersonLine(person)) PassOver(curIndex);
            break;
        }
    }
    if (!target) {
        // The structure pass has logged the identifier already.
        SkipLine(assoLine, SkipReason::Dangling);
        return;
    }
    auto refuse = [&](const QString& why) {
        Report(GedcomMessage::Handler, QString::number(FileLineNumber(assoLine)) +
                                           QStringLiteral(" GEDCOM-tag ASSO ") + pointer +
                                           QStringLiteral(": ") + why + QStringLiteral("; niet opgenomen"));
        SkipLine(assoLine, SkipReason::Unsupported);
    };
    const GetuigeWoord* row = nullptr;
    for (const GetuigeWoord& w : kGetuigeWoorden)
        if (word == QLatin1String(w.woord)) row = &w;
    if (kind == 0 || !row) {
        refuse(kind == 0 ? QStringLiteral("zonder TYPE INDI of FAM")
                         : QStringLiteral("onbekende RELA \"") + word + u'"');
        return;
    }
    // The word and TYPE must agree on the record kind: "civil" needs FAM and "burial" needs INDI,
    // and a mismatch is refused rather than guessed at.
    if (row->gezin != (kind == 2)) {
        refuse(QStringLiteral("RELA \"") + word + QStringLiteral("\" past niet bij TYPE ") +
               (kind == 2 ? QStringLiteral("FAM") : QStringLiteral("INDI")));
        return;
    }
    // The record pointed to must be of the kind TYPE named and must already have a number in the
    // tree.
    if (target->kind != (kind == 2 ? TagRecordFam : TagRecordIndi) || target->number <= 0) {
        Report(GedcomMessage::Handler,
               QStringLiteral("Verwijzing ") + pointer + QStringLiteral(" op regel ") +
                   QString::number(FileLineNumber(assoLine)) + QStringLiteral(" leidt niet naar een ") +
                   (kind == 2 ? QStringLiteral("gezin") : QStringLiteral("persoon")));
        SkipLine(assoLine, SkipReason::Dangling);
        return;
    }
    GedcomImport* run = GedcomImport::Huidig();
    if (!run || person.persoon.Nummer == 0) return;
    const auto number = std::uint32_t(target->number);
    // The entry hangs on the person whose event it was. A family is represented by its first
    // partner, known here because the families are read before the individuals; EerstePartner
    // gives 0 when there is none.
    RELATIE_IDX entry(kind == 2 ? run->EerstePartner(number) : number);
    if (entry.Persoon == 0) {
        refuse(QStringLiteral("gezin zonder eerste partner"));
        return;
    }
    if (entry.Persoon == person.persoon.Nummer) {
        refuse(QStringLiteral("getuige bij een eigen gebeurtenis"));
        return;
    }
    // The witness is the other person of the entry. If person 12 witnessed the wedding of family
    // 5, whose first partner is 3, the entry has Persoon 3, AnderePersoon 12 and RelatieCode 5; at
    // another person's event the code is 0.
    entry.AnderePersoon = person.persoon.Nummer;
    entry.RelatieCode = kind == 2 ? number : 0;
    entry.Type = row->type;
    entry.Subsoort = row->subsoort;
    entry.Zekerheid = certainty;
    run->RelatieToevoegen(entry);
}

// ---------------------------------------------------------------- media

std::uint32_t Gedcom::ReadMedia(GedcomPersoon& person, int order)
{
    // A pointer goes to ReadMediaRecord, which moves the reader to the record and calls this
    // method again, so both forms of OBJE share the loop below.
    if (!current.pointer.isEmpty()) return ReadMediaRecord(person, order);
    const std::uint32_t objeLine = curIndex;
    ARCHIVE material;
    material.ZetPubliceren(true);
    material.Mediasoort = MediaNietBepaald;
    ARCHIVE_KOPPELING link;
    // The caller's order stands unless a valid _ORDER line replaces it.
    link.Volgorde = order;
    link.Vlaggen = 1;
    const std::int32_t level = current.level;
    while (NextSubLine(level)) {
        bool used = true;
        std::int64_t number = 0;
        switch (current.tag) {
        case TagFILE: {
            // Stored as the tree keeps file names: a backslash between the folders.
            QString name = nsStringTool::Trim(current.value.toString());
            name.replace(u'/', u'\\');
            // The id of the stored file name doubles as the material's key. Persons naming the
            // same file thus share one material: "foto/jan.jpg" and "foto\jan.jpg" become the same
            // text and get the same id.
            material.Nummer = std::int32_t(StoreText(stwf::MateriaalTekst, name));
            material.Pad = std::uint32_t(material.Nummer);
            break;
        }
        case TagFORM:
            material.Mediasoort = MediaKind(current.value);
            break;
        case TagTITL:
            material.Titel = StoreText(stwf::MateriaalTekst, current.value);
            link.Omschrijving = material.Titel;
            break;
        case TagNOTE: {
            // The description starts from the title read so far: title "Trouwfoto" with note
            // "Delft" gives the two on separate lines, while without a title the note stands
            // alone.
            QString description = TextOf(stwf::MateriaalTekst, material.Titel);
            if (material.Titel) description += QStringLiteral("\r\n");
            description += TextOf(stwf::Notitie, ReadNote());
            link.Omschrijving = StoreText(stwf::MateriaalTekst, nsStringTool::Trim(description));
            break;
        }
        case Tag_TITLAS:
            ReadAlias(stwf::MateriaalTekst, material.Titel);
            break;
        case Tag_PRIVATE:
            material.ZetPubliceren(false);
            link.Vlaggen = 0;
            break;
        case Tag_ORDER:
            // A number that does not fit leaves the order unchanged and the line is not marked as
            // used.
            used = WholeNumber(std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max(), number);
            if (used) link.Volgorde = std::int32_t(number);
            break;
        case TagCONC:
        case TagCONT:
            break;
        default:
            used = false;
            PassOver(curIndex);
            break;
        }
        // A line of an OBJE record another person's pointer reads again.
        if (used && m_depth) SkipLine(curIndex, SkipReason::Used);
    }
    // Without a key from FILE there is nothing to share or link, so the whole OBJE is dropped and
    // 0 returned.
    if (material.Nummer <= 0) {
        Report(GedcomMessage::Handler, QString::number(FileLineNumber(objeLine)) +
                                           QStringLiteral(" GEDCOM-tag OBJE zonder FILE; overgeslagen"));
        SkipLine(objeLine, SkipReason::Unsupported);
        return 0;
    }
    GedcomImport* run = GedcomImport::Huidig();
    if (run && person.persoon.Nummer) run->MateriaalToevoegen(person.persoon.Nummer, material, link);
    return std::uint32_t(material.Nummer);
}

std::uint32_t Gedcom::ReadMediaRecord(GedcomPersoon& person, int order)
{
    const std::uint32_t pointerLine = curIndex;
    Xreference* x = FindXref(current.pointer);
    const QString pointer = current.pointer.toString();
    // The pointer's own sub-lines are passed before the return position is taken, so reading later
    // resumes behind them.
    PassOverSubLines();
    if (!x) {
        // The structure pass has logged the identifier already: no material, no link.
        SkipLine(pointerLine, SkipReason::Dangling);
        return 0;
    }
    if (x->kind != TagRecordObje) {
        Report(GedcomMessage::Handler, QStringLiteral("Verwijzing ") + pointer +
                                           QStringLiteral(" op regel ") +
                                           QString::number(FileLineNumber(pointerLine)) +
                                           QStringLiteral(" leidt niet naar materiaal"));
        SkipLine(pointerLine, SkipReason::Dangling);
        return 0;
    }
    // A record still being read is marked busy, which stops a record that points back to itself,
    // directly or through others. The depth limit bounds chains without a ring.
    if (x->busy || m_depth >= kMaxChain) {
        Report(GedcomMessage::Handler,
               QStringLiteral("Verwijzing ") + pointer + QStringLiteral(" op regel ") +
                   QString::number(FileLineNumber(pointerLine)) +
                   (x->busy ? QStringLiteral(" leidt terug naar een record dat al gelezen wordt")
                            : QStringLiteral(" gaat meer dan ") + QString::number(kMaxChain) +
                                  QStringLiteral(" records diep")) +
                   QStringLiteral("; overgeslagen"));
        SkipLine(pointerLine, SkipReason::Ring);
        return 0;
    }
    // The record is read again for every pointer: each person gets a link of its own.
    const std::uint32_t after = nextIndex;
    // From here to the restore there must be no early return: a busy mark left behind would make
    // every later pointer to this record look like a ring, and the reader would go on from the
    // wrong place.
    x->busy = true;
    ++m_depth;
    nextIndex = x->line;
    std::uint32_t key = 0;
    // NextLine makes the record's first line current, which ReadMedia expects; if it fails the key
    // stays 0 and the state is still restored.
    if (NextLine()) key = ReadMedia(person, order);
    --m_depth;
    x->busy = false;
    nextIndex = after;
    return key;
}
