/*
 * Lets the GEDCOM import tests run with small record handlers whose results can be checked. Once
 * installed on the run's reader, the handlers for FAM and INDI walk the lines below their record,
 * turn pointers into record numbers and pass relations and persons to the run. Both count in the
 * same table, which also collects the sources and notes found. The environment object captures
 * messages and log lines around a run and puts the earlier sink and services back when it goes.
 */
#include "GedcomImportFixture.h"

#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

namespace {

// The number a pointer leads to when it names a record of the kind; 0 else.
std::uint32_t Nummer(Gedcom& g, TagType soort)
{
    const Xreference* x = g.current.pointer.isEmpty() ? nullptr : g.FindXref(g.current.pointer);
    return x && x->kind == soort ? std::uint32_t(x->number) : 0;
}

// Runs at the start of both handlers, so FAM and INDI records share one count. With gooiBijRecord
// at 3, the third record throws before any of its lines is read.
void Tel(TestHandlerTabel& tabel)
{
    if (++tabel.records == tabel.gooiBijRecord)
        throw StwError(QStringLiteral("Testfout in record ") + QString::number(tabel.records));
}

} // namespace

QString GedcomTestBestand(const QString& naam)
{
    QString bron = qEnvironmentVariable("STIRWEN_SOURCE_DIR");
    if (bron.isEmpty()) bron = QStringLiteral(STW_BRONMAP);
    return bron + QStringLiteral("/tests/gedcom/data/") + naam;
}

// The handlers hold run and tabel by reference, so both must still exist whenever the reader calls
// a handler.
void InstalleerTestHandlers(GedcomImport& run, TestHandlerTabel& tabel)
{
    Gedcom& reader = run.Reader();
    reader.ZetHandler(TagRecordFam, [&run, &tabel](Gedcom& g, void*, void*, int) {
        Tel(tabel);
        const Xreference* eigen = g.RecordXref(g.curIndex);
        const std::uint32_t code = eigen ? std::uint32_t(eigen->number) : 0;
        const std::int32_t niveau = g.current.level;
        std::uint32_t man = 0, vrouw = 0;
        std::vector<std::uint32_t> kinderen;
        // Looks at the next line's level before moving to it, so the line that starts the
        // following record is left unread.
        while (g.nextIndex < g.lines.size() && g.lines[g.nextIndex].level > niveau) {
            g.NextLine();
            if (g.current.level != niveau + 1) continue;
            // The first HUSB that leads to a person wins; one that yields 0 leaves room for a
            // later one.
            if (g.current.tag == TagHUSB && !man)
                man = Nummer(g, TagRecordIndi);
            else if (g.current.tag == TagWIFE && !vrouw)
                vrouw = Nummer(g, TagRecordIndi);
            else if (g.current.tag == TagCHIL) {
                if (const std::uint32_t kind = Nummer(g, TagRecordIndi)) kinderen.push_back(kind);
            }
        }
        // One entry is made per couple, from man to vrouw, carrying the family's number as its
        // code.
        if (man && vrouw && man != vrouw) {
            RELATIE_IDX partner(man);
            partner.AnderePersoon = vrouw;
            partner.RelatieCode = code;
            partner.Type = RelatiePartner;
            run.RelatieToevoegen(partner);
        }
        std::uint32_t volgnummer = 0;
        for (const std::uint32_t kind : kinderen) {
            // Counts per child, not per entry: a first child with two known parents gets two
            // entries, both with 1. Pointers to nobody were dropped earlier and use up no number.
            ++volgnummer;
            for (const std::uint32_t ouder : {man, vrouw}) {
                if (!ouder || ouder == kind) continue;
                RELATIE_IDX e(kind);
                e.AnderePersoon = ouder;
                e.RelatieCode = code;
                e.Type = RelatieOuder;
                e.Volgnummer = volgnummer;
                run.RelatieToevoegen(e);
            }
        }
        return true;
    });
    reader.ZetHandler(TagRecordIndi, [&run, &tabel](Gedcom& g, void*, void*, int) {
        Tel(tabel);
        const Xreference* eigen = g.RecordXref(g.curIndex);
        PERSOON p(eigen ? std::uint32_t(eigen->number) : 0);
        p.Herkomst = 2;
        const std::int32_t niveau = g.current.level;
        bool naam = false;
        while (g.nextIndex < g.lines.size() && g.lines[g.nextIndex].level > niveau) {
            g.NextLine();
            // Tested before the level check below, so sources at any depth under the person are
            // collected.
            if (g.current.tag == TagSOUR) {
                tabel.bronnen.emplace_back(p.Nummer, g.ReadSource());
                continue;
            }
            if (g.current.tag == TagNOTE) {
                // Notes of the person's own; a deeper one is read and let go.
                const bool eigen = g.current.level == niveau + 1;
                // The level was compared above, before this call, so the outcome doesn't depend on
                // where the reader stands afterwards.
                const std::uint32_t notitie = g.ReadNote();
                if (eigen) p.Notitie = g.AppendTextById(stwf::Notitie, p.Notitie, notitie, u"");
                continue;
            }
            if (g.current.level != niveau + 1) continue;
            if (g.current.tag == TagUnknown) {
                p.Notitie = g.ReportUnsupportedTag(stwf::Notitie, p.Notitie, TagINDI);
                continue;
            }
            if (g.current.tag == TagSEX && !g.current.value.isEmpty()) {
                const QChar c = g.current.value[0];
                p.Geslacht = c == u'M' ? GeslachtMan : c == u'F' ? GeslachtVrouw : p.Geslacht;
            } else if (g.current.tag == TagNAME && !naam) {
                naam = true;
                const QStringView v = g.current.value;
                // For "Jan /Bakker/" open is 4 and dicht 11, giving "Jan" and the 6 characters
                // "Bakker". Without a closing slash the surname runs to the end; without any slash
                // everything is first name.
                const qsizetype open = v.indexOf(u'/');
                const qsizetype dicht = open < 0 ? -1 : v.indexOf(u'/', open + 1);
                const QStringView voornamen = (open < 0 ? v : v.first(open)).trimmed();
                const QStringView achternaam =
                    open < 0 ? QStringView()
                             : v.sliced(open + 1, (dicht < 0 ? v.size() : dicht) - open - 1).trimmed();
                p.Voornamen = run.Tekst(stwf::Voornaam, voornamen);
                p.Achternaam = std::int32_t(run.Tekst(stwf::Achternaam, achternaam));
            }
        }
        // Must come before the person is added, so that the record and the table carry the same
        // stored id.
        p.Notitie = g.StoredTextId(stwf::Notitie, p.Notitie);
        if (p.Notitie) tabel.notities.emplace_back(p.Nummer, p.Notitie);
        // A record without a number of its own is still read to its end, but adds no person.
        if (p.Nummer) run.PersoonToevoegen(p);
        return true;
    });
}

QStringList OverslagRegels(const GedcomImportOpties& opties)
{
    QFile f(GedcomImport::OverslagPad(opties));
    // A file that can't be opened gives this one marker line, which keeps it distinct from an
    // empty overview.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<geen overzicht>")};
    QStringList regels = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Empty lines are already gone, so this drops the first line that has text.
    if (!regels.isEmpty()) regels.removeFirst();
    return regels;
}

ImportTestOmgeving::ImportTestOmgeving(GedcomImport& run)
{
    m_vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen.append(m); });
    m_vorigeDiensten = ZetStamboomDiensten({});
    nsStirwen::StoreThreadId = CurrentThreadId();
    // The callback holds this object's address, so the run must not log after the object is
    // destroyed.
    run.onLog = [this](const QString& regel, int soort) {
        log.append((soort ? QStringLiteral("E: ") : QStringLiteral("I: ")) + regel);
    };
}

ImportTestOmgeving::~ImportTestOmgeving()
{
    StoreSupport::ZetErrorSink(std::move(m_vorigeSink));
    ZetStamboomDiensten(m_vorigeDiensten);
}
