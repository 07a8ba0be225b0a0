// The INDI record of the GEDCOM export: the blocks of a person in their fixed
// order, each under its own condition and export option.

#include "gedcom/GedcomSchrijvers.h"

#include "dates/objDate.h"
#include "dates/objTime.h"
#include "gedcom/GedcomExportLezer.h"
#include "person/FeitBron.h"
#include "platform/CodePage.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace GedcomSchrijven {

namespace {

// The lines of one INDI record. The line text is built in one buffer that
// the record reuses.
class Indi
{
public:
    // One object serves one record, because the two note states start at 0 and are not reset. The
    // members are initialised in the order of their declaration, so m_lezer is bound before
    // m_regel takes its buffer.
    explicit Indi(GedcomExport& run)
        : m_run(run), m_lezer(run.Lezer()), v(run.voorkeuren), ext(run.voorkeuren.ExportNonStandardTags),
          m_regel(m_lezer.regel)
    {
    }

    void Schrijf(const PERSOON_REC& record);

private:
    // A fixed line.
    void Vast(int level, const char* tekst) { m_run.SchrijfRegel(level, tekst); }
    // The head and a value, doubled or not.
    void Regel(int level, const char* kop, QStringView waarde, bool verdubbel = true)
    {
        // The value may not be a view into m_regel itself, since this assignment overwrites the
        // buffer before the value is added.
        m_regel = QLatin1String(kop);
        m_regel += waarde;
        m_run.SchrijfRegel(level, m_regel, verdubbel);
    }
    void Getal(int level, const char* kop, qint64 waarde, bool verdubbel)
    {
        m_run.SchrijfRegel(level, Regeltekst().Tekst(kop).Getal(waarde).View(), verdubbel);
    }
    void Verwijzing(int level, const char* kop, std::uint32_t nummer)
    {
        m_run.SchrijfRegel(level, Regeltekst().Tekst(kop).Getal(nummer).Tekst("@").View(), false);
    }
    // Gives a reference to the text of the reader and no copy. Code that holds several of these at
    // once, as Naam does, relies on earlier ones staying valid while later ones are fetched.
    const QString& T(stwf store, std::uint32_t nummer) { return m_run.Tekst(store, nummer); }
    bool Aanwezig(stwf store, std::uint32_t nummer) { return !T(store, nummer).isEmpty(); }
    // The place line of an event with its alias.
    void Plaats(std::uint32_t plaats)
    {
        // No text, no line: the alias would otherwise hang under the line before it, as if it
        // belonged there.
        const QString& tekst = T(stwf::Plaats, plaats);
        if (tekst.isEmpty()) return;
        Regel(2, "2 PLAC ", tekst);
        m_run.SchrijfAlias(3, u"_PLAC", plaats, stwf::Plaats);
    }
    void Tijd(int level, const char* kop, std::uint32_t tijd, int precisie)
    {
        Regel(level, kop, objTime(tijd).Text(precisie), false);
    }

    void Naam(const PERSOON& p);
    void Geboorte(const PERSOON& p, const GEBOORTE& g);
    void Overlijden(const PERSOON& p, const OVERLIJDEN& o);
    void Feit(const FEIT& f);
    void LeesFeiten(std::uint32_t persoon, std::vector<FEIT>& feiten, std::vector<FEIT_KOPPELING>& links);
    void Materiaal(std::uint32_t persoon);
    void Kenmerken(const PERSOON& p);
    void Getuigen(std::uint32_t persoon);

    GedcomExport& m_run;
    GedcomExportLezer& m_lezer;
    const nsStirwenSettings::TPreferencesGedcom& v;
    const bool ext;
    // The line being built (the reader's, so that its room is kept).
    QString& m_regel;
    // 0, 1 or 2: which event carries the birth note; which the death note.
    int m_geboorteStaat = 0;
    // 0: neither death nor disposal data; 1: there is death data and DEAT carries the note; 2:
    // there is disposal data alone and that event carries it.
    int m_overlijdenStaat = 0;
};

void Indi::Naam(const PERSOON& p)
{
    if (p.Achternaam == -1) {
        // Reduced by the privacy decision: the replacement text as the surname.
        Regel(1, "1 NAME /", nsStirwenSettings::PreferencesPrivacy.TextToPublish + u'/');
    } else {
        const auto achternaam = std::uint32_t(p.Achternaam);
        const QString& voornamen = T(stwf::Voornaam, p.Voornamen);
        const QString& voorvoegsel = T(stwf::Tussenvoegsel, p.Tussenvoegsel);
        const QString& naam = T(stwf::Achternaam, achternaam);
        m_regel = QLatin1String("1 NAME ");
        m_regel += voornamen;
        m_regel += u'/';
        if (!voorvoegsel.isEmpty()) {
            m_regel += voorvoegsel;
            // A prefix ending in an apostrophe is joined directly: "d'" and "Artagnan" give
            // "/d'Artagnan/", while "van" and "Dijk" give "/van Dijk/".
            if (!voorvoegsel.endsWith(u'\'')) m_regel += u' ';
        }
        m_regel += naam;
        m_regel += u'/';
        m_run.SchrijfRegel(1, m_regel, true);
        // The aliases are at level 2 and must follow the NAME line directly, before SPFX or NICK
        // opens another line at that level.
        if (!naam.isEmpty()) m_run.SchrijfAlias(2, u"_SURN", achternaam, stwf::Achternaam);
        if (!voornamen.isEmpty()) m_run.SchrijfAlias(2, u"_NAMEFIRS", p.Voornamen, stwf::Voornaam);
        // The alias of the prefix goes out once: under NAME when there is no SPFX line, and
        // otherwise below that line at level 3.
        if (!v.UseSpfx && !voorvoegsel.isEmpty())
            m_run.SchrijfAlias(2, u"_NAMEPREF", p.Tussenvoegsel, stwf::Tussenvoegsel);
    }
    if (v.UseSpfx && Aanwezig(stwf::Tussenvoegsel, p.Tussenvoegsel)) {
        Regel(2, "2 SPFX ", T(stwf::Tussenvoegsel, p.Tussenvoegsel));
        m_run.SchrijfAlias(3, u"_SPFX", p.Tussenvoegsel, stwf::Tussenvoegsel);
    }
    if (Aanwezig(stwf::Voornaam, p.Roepnaam)) {
        Regel(2, "2 NICK ", T(stwf::Voornaam, p.Roepnaam));
        m_run.SchrijfAlias(3, u"_NICK", p.Roepnaam, stwf::Voornaam);
    }
}

void Indi::Geboorte(const PERSOON& p, const GEBOORTE& g)
{
    const bool levenloos = p.Vlag(PersoonVlag::Levenloos);
    // A date, a place or a source makes a baptism. The note does not count, because birth and
    // baptism share one note field and it cannot tell which of them is meant.
    const bool doop =
        p.DoopDatum != 0 || Aanwezig(stwf::Plaats, p.DoopPlaats) || BronAanwezig(m_run, g.DoopBron);
    // Birth data goes before baptism data, so the shared note is written once. A baptism date
    // alone gives 2 and puts the note under CHR; with a birth place added it is 1 and the note
    // goes under BIRT.
    if (g.GeboorteTijd != 0 || g.Gewicht != 0 || g.Lengte != 0 || p.GeboorteDatum != 0 || levenloos ||
        BronAanwezig(m_run, g.GeboorteBron) || Aanwezig(stwf::Plaats, p.GeboortePlaats))
        m_geboorteStaat = 1;
    else if (doop)
        m_geboorteStaat = 2;

    if (m_geboorteStaat == 1) {
        Vast(1, "1 BIRT ");
        if (levenloos) Vast(2, "2 TYPE stillborn");
        m_run.SchrijfDatum(2, p.GeboorteDatum);
        Plaats(p.GeboortePlaats);
        if (ext) {
            if (g.Gewicht != 0) Getal(2, "2 _WEIGHT ", g.Gewicht, true);
            if (g.Lengte != 0) Getal(2, "2 _LENGTH ", g.Lengte, true);
            if (g.GeboorteTijd != 0) Tijd(2, "2 _STIRWEN_TIME ", g.GeboorteTijd, 1);
        }
        SchrijfBronVerwijzing(m_run, g.GeboorteBron);
        if (v.ExportNoteBirth) SchrijfNotitieVerwijzing(m_run, 2, p.GeboorteNotitie);
    } else if (m_geboorteStaat == 0 && v.ExportNoteBirth && NotitieAanwezig(m_run, p.GeboorteNotitie)) {
        // There is a note but no data for either event: the BIRT line is written just to carry it,
        // so that the note is not lost.
        Vast(1, "1 BIRT ");
        SchrijfNotitieVerwijzing(m_run, 2, p.GeboorteNotitie);
    }

    // The registration is an event of its own at level 1, recognised by its TYPE text, and does
    // not depend on a BIRT line having been written.
    if (g.AangifteDatum != 0 || BronAanwezig(m_run, g.AangifteBron)) {
        Vast(1, "1 EVEN");
        Vast(2, "2 TYPE birth registration");
        m_run.SchrijfDatum(2, g.AangifteDatum);
        SchrijfBronVerwijzing(m_run, g.AangifteBron);
    }

    if (doop) {
        Vast(1, "1 CHR ");
        m_run.SchrijfDatum(2, p.DoopDatum);
        Plaats(p.DoopPlaats);
        SchrijfBronVerwijzing(m_run, g.DoopBron);
        if (m_geboorteStaat == 2 && v.ExportNoteBirth) SchrijfNotitieVerwijzing(m_run, 2, p.GeboorteNotitie);
    }
}

void Indi::Overlijden(const PERSOON& p, const OVERLIJDEN& o)
{
    const bool begrafenis =
        p.BegraafDatum != 0 || Aanwezig(stwf::Plaats, p.BegraafPlaats) || BronAanwezig(m_run, o.BegraafBron);
    // The registration counts as death data because its lines are written inside the block below.
    // A person with just a registration date must get into that block.
    if (p.OverlijdensDatum != 0 || o.AangifteDatum != 0 || Aanwezig(stwf::Plaats, p.OverlijdensPlaats) ||
        BronAanwezig(m_run, o.OverlijdensBron) || Aanwezig(stwf::OorzaakOverlijden, o.Doodsoorzaak) ||
        BronAanwezig(m_run, o.AangifteBron))
        m_overlijdenStaat = 1;
    else if (begrafenis)
        m_overlijdenStaat = 2;

    // Death data is written also without the deceased flag, so that nothing
    // of it is lost; reading the file back sets the flag.
    if (p.Vlag(PersoonVlag::Overleden) || m_overlijdenStaat == 1) {
        Vast(1, "1 DEAT ");
        m_run.SchrijfDatum(2, p.OverlijdensDatum);
        Plaats(p.OverlijdensPlaats);
        // State 0 also writes the note here, for a person who has the flag but no data. With the
        // flag and just a burial date the state is 2: DEAT goes out without the note, and the
        // disposal event carries it.
        if (m_overlijdenStaat != 2 && v.ExportNoteDeath)
            SchrijfNotitieVerwijzing(m_run, 2, p.OverlijdensNotitie);
        const QString& oorzaak = T(stwf::OorzaakOverlijden, o.Doodsoorzaak);
        if (!oorzaak.isEmpty()) {
            Regel(2, "2 CAUS ", oorzaak);
            m_run.SchrijfAlias(3, u"_CAUS", o.Doodsoorzaak, stwf::OorzaakOverlijden);
        }
        if (ext && o.OverlijdensTijd != 0) Tijd(2, "2 _STIRWEN_TIME ", o.OverlijdensTijd, 1);
        SchrijfBronVerwijzing(m_run, o.OverlijdensBron);
        // The level 1 line closes the DEAT event, so everything that belongs under DEAT has to be
        // written before this point.
        if (o.AangifteDatum != 0 || BronAanwezig(m_run, o.AangifteBron)) {
            Vast(1, "1 EVEN");
            Vast(2, "2 TYPE death registration");
            m_run.SchrijfDatum(2, o.AangifteDatum);
            SchrijfBronVerwijzing(m_run, o.AangifteBron);
        }
    }

    if (!begrafenis) return;
    // A kind outside 0 to 4 counts as unknown (4). Without extension tags the
    // kinds 2 to 4 have no event tag: an event with the kind's word carries
    // their lines, which never go under the event before.
    const std::uint8_t wijze = std::min(p.Begraafwijze, BegraafwijzeOnbekend);
    // Both tables start at kind 2, so the index is the kind minus BegraafwijzeWetenschap: kind 4
    // takes the last entry, 2. The limit set on wijze keeps a stored 7 inside them.
    static constexpr const char* kEigen[] = {"1 _STIRWEN_TBS ", "1 _STIRWEN_VRM ", "1 _STIRWEN_ONB "};
    static constexpr const char* kWoord[] = {"2 TYPE ter beschikking aan de wetenschap gesteld",
                                             "2 TYPE vermist", "2 TYPE onbekend"};
    if (wijze == BegraafwijzeBegraven) {
        Vast(1, "1 BURI ");
    } else if (wijze == BegraafwijzeGecremeerd) {
        Vast(1, "1 CREM ");
    } else if (ext) {
        Vast(1, kEigen[wijze - BegraafwijzeWetenschap]);
    } else {
        Vast(1, "1 EVEN");
        Vast(2, kWoord[wijze - BegraafwijzeWetenschap]);
    }
    // These lines hang under whichever head was written just above; each of the four branches
    // writes one, so none of them ends up under the death registration.
    m_run.SchrijfDatum(2, p.BegraafDatum);
    Plaats(p.BegraafPlaats);
    SchrijfBronVerwijzing(m_run, o.BegraafBron);
    if (m_overlijdenStaat == 2 && v.ExportNoteDeath) SchrijfNotitieVerwijzing(m_run, 2, p.OverlijdensNotitie);
}

// A fact kind: its option, its lines and the store of its value.
struct FeitSoort
{
    // A pointer to the option's member, so that one table can name a setting per kind; Feit reads
    // it from the preferences of the run.
    bool nsStirwenSettings::TPreferencesGedcom::*optie;
    const char* regel; // the event line, its value after it unless leeg
    const char* type;  // the TYPE line after it, or none
    const char16_t* alias;
    // The level just below the line with the value or its TYPE: 2 after a value line alone, 3 when
    // a TYPE line follows. The address row has 0, since Feit writes its aliases itself.
    int aliasLevel;
    stwf store;
};

using G = nsStirwenSettings::TPreferencesGedcom;
// The row number is the fact's Soort, so the order must stay that of the kinds. A row put in
// between would give all later kinds the wrong option, tag and store.
const std::array<FeitSoort, 11> kFeitSoorten = {{
    {&G::ExportFactAddress, "1 RESI ", nullptr, u"_ADDR", 0, stwf::Straat},
    {&G::ExportFactOccupation, "1 OCCU ", nullptr, u"_OCCU", 2, stwf::Beroep},
    {&G::ExportFactReligion, "1 RELI ", nullptr, u"_RELI", 2, stwf::Religie},
    {&G::ExportFactAdditional, "1 EVEN", "2 TYPE ", u"_EVEN", 3, stwf::Categorie},
    {&G::ExportFactFunction, "1 EVEN ", "2 TYPE functie", u"_EVEN", 3, stwf::Functie},
    {&G::ExportFactLordship, "1 PROP ", "2 TYPE heerlijkheid", u"_PROP", 3, stwf::Heerlijkheid},
    {&G::ExportFactDecoration, "1 EVEN ", "2 TYPE onderscheiding", u"_EVEN", 3, stwf::Onderscheiding},
    {&G::ExportFactEducation, "1 EDUC ", nullptr, u"_EDUC", 2, stwf::Opleiding},
    {&G::ExportFactPredicate, "1 EVEN ", "2 TYPE predikaat", u"_EVEN", 3, stwf::Predikaat},
    {&G::ExportFactTitle, "1 TITL ", nullptr, u"_TITL", 2, stwf::Titel},
    {&G::ExportFactMention, "1 EVEN ", "2 TYPE vermelding", u"_EVEN", 3, stwf::Vermeld},
}};

void Indi::Feit(const FEIT& f)
{
    // A kind outside the table is left out of the file. The negative test has to come before the
    // cast to an unsigned index.
    if (f.Soort < 0 || f.Soort >= std::int32_t(kFeitSoorten.size())) return;
    const FeitSoort& soort = kFeitSoorten[std::size_t(f.Soort)];
    if (!(v.*soort.optie)) return;
    if (f.Soort == FeitAdres) {
        Vast(1, "1 RESI ");
        const QString& straat = T(stwf::Straat, f.Tekst);
        // Written also when the street is empty, because the level 3 lines for postal code, town
        // and country need an ADDR line above them.
        Regel(2, "2 ADDR ", straat);
        const QString& plaats = T(stwf::Plaats, f.Plaats);
        // The postal code is a fixed array that may be filled to the end without a closing zero,
        // so the length is limited to the array's size.
        const QString postcode =
            CodePageToUnicode(QByteArrayView(f.Postcode, qsizetype(strnlen(f.Postcode, sizeof f.Postcode))),
                              CodePage::Windows1252);
        if (!postcode.isEmpty()) {
            // Postal code "1234 AB" and town "Utrecht" give one CONT line "1234 AB Utrecht" for
            // readers that show the address as text, and the separate POST and CITY lines follow
            // with the same data.
            Regel(3, "3 CONT ", plaats.isEmpty() ? postcode : postcode + u' ' + plaats);
            // The street's alias is one level deeper than the line before it: 4 behind the CONT
            // line, and 3 in the other branch, where it follows ADDR directly.
            if (!straat.isEmpty()) m_run.SchrijfAlias(4, u"_ADDR", f.Tekst, stwf::Straat);
            Regel(3, "3 POST ", postcode);
        } else if (!straat.isEmpty()) {
            m_run.SchrijfAlias(3, u"_ADDR", f.Tekst, stwf::Straat);
        }
        if (!plaats.isEmpty()) {
            Regel(3, "3 CITY ", plaats);
            m_run.SchrijfAlias(4, u"_PLAC", f.Plaats, stwf::Plaats);
        }
        const QString& land = T(stwf::Land, f.Land);
        if (!land.isEmpty()) {
            Regel(3, "3 CTRY ", land);
            m_run.SchrijfAlias(4, u"_CTRY", f.Land, stwf::Land);
        }
    } else {
        // Occupation and religion have their number in a field of their own; the other kinds use
        // Tekst. The store comes from the table row, so field and store must belong to the same
        // kind.
        const std::uint32_t nummer = f.Soort == FeitBeroep    ? f.Beroep
                                     : f.Soort == FeitReligie ? f.Religie
                                                              : f.Tekst;
        const QString& waarde = T(soort.store, nummer);
        if (f.Soort == FeitEigen) {
            Vast(1, soort.regel);
            // For the user's own kind the value is the TYPE text and EVEN stays bare. The other
            // kinds have the value on the event line and, where the table gives one, a fixed TYPE
            // below it.
            Regel(2, soort.type, waarde);
        } else {
            Regel(1, soort.regel, waarde);
            if (soort.type) Vast(2, soort.type);
        }
        if (!waarde.isEmpty()) m_run.SchrijfAlias(soort.aliasLevel, soort.alias, nummer, soort.store);
    }
    // These three are at level 2 and come after the deeper address and alias lines, so they belong
    // to the fact itself and not to one of its parts.
    SchrijfNotitieVerwijzing(m_run, 2, f.Notitie);
    m_run.SchrijfPeriode(2, f.BeginDatum, f.EindDatum);
    SchrijfBronVerwijzing(m_run, f.Bron);
}

void Indi::LeesFeiten(std::uint32_t persoon, std::vector<FEIT>& feiten, std::vector<FEIT_KOPPELING>& links)
{
    // Stamboom::GetFeiten of every kind in its order (FeitLess), without its
    // privacy question: the person's details were found to be shown.
    Stamboom& boom = *m_run.Boom();
    m_lezer.FeitenVan(persoon, links, feiten);
    // Nothing to order with fewer than two facts; most of the work below is then saved.
    if (feiten.size() < 2) return;
    FeitContext context;
    context.Bron = &boom;
    context.SlotBeslist = true;
    context.Vandaag = m_lezer.vandaag;
    std::sort(feiten.begin(), feiten.end(), [&context](const FEIT& a, const FEIT& b) { return FeitLess(context, a, b); });
}

void Indi::Materiaal(std::uint32_t persoon)
{
    // Stamboom::GetMateriaal without its privacy question: the person's
    // details were found to be shown. Most persons have no media at all.
    std::vector<ARCHIVE_KOPPELING>& links = m_lezer.materiaalLinks;
    std::vector<ARCHIVE>& items = m_lezer.materiaal;
    m_lezer.MateriaalVan(persoon, links, items);
    if (links.empty()) return;
    // The link at an index belongs to the item at the same index. Its data must therefore be
    // copied before the sort below, which moves the items but not the links.
    for (std::size_t i = 0; i < items.size(); ++i) {
        ARCHIVE& item = items[i];
        // Order, title and the permission to publish come from the link and not from the item, so
        // one picture can have another title and place with each person. Bit 0 of the link's flags
        // is the permission.
        item.Volgorde = links[i].Volgorde;
        item.Titel = links[i].Omschrijving;
        item.ZetPubliceren(links[i].Vlaggen & 1u);
    }
    // The stable sort keeps items with an equal order number in the order of their links.
    // Comparing without sign puts negative numbers last: -1 counts as 4294967295.
    std::stable_sort(items.begin(), items.end(), [](const ARCHIVE& a, const ARCHIVE& b) {
        return static_cast<std::uint32_t>(a.Volgorde) < static_cast<std::uint32_t>(b.Volgorde);
    });
    for (const ARCHIVE& item : items) {
        if (v.ImagePublic && !item.Publiceren()) continue;
        if (v.ImageOne && item.Mediasoort != MediaAfbeelding) continue;
        SchrijfMateriaal(m_run, item);
        // With ImageOne the first picture that passed both tests ends the loop. Items skipped
        // above do not use up that one place.
        if (v.ImageOne) break;
    }
}

void Indi::Kenmerken(const PERSOON& p)
{
    if (p.Vlag(PersoonVlag::Kinderloos)) Vast(1, "1 _NOCHILD");
    if (p.Vlag(PersoonVlag::Ongehuwd)) Vast(1, "1 _NOPARTNER");
    if (p.Vlag(PersoonVlag::EigenVolgordeKinderen)) Vast(1, "1 _SORTCHILD");
    if (p.Vlag(PersoonVlag::EigenVolgordePartners)) Vast(1, "1 _SORTPARTNER");
    // A reference of 0 means that none is set. The comparison is with the number in the tree, not
    // with the export number.
    if (nsStamboomSettings::Settings().Reference != 0 &&
        std::uint32_t(nsStamboomSettings::Settings().Reference) == p.Nummer)
        Vast(1, "1 _REFERENCE");

    static constexpr PersoonVlag kMarkeringen[] = {PersoonVlag::Onderzoek1, PersoonVlag::Onderzoek2,
                                                   PersoonVlag::Onderzoek3};
    static constexpr const char* kMarkering[] = {"1 _INQUVAR1", "1 _INQUVAR2", "1 _INQUVAR3"};
    static constexpr const char* kCategorie[] = {"1 _INQUVAR1CAT ", "1 _INQUVAR2CAT ", "1 _INQUVAR3CAT "};
    // The three tables and p.Onderzoek run in step. For n = 1 the lines are _INQUVAR2, if its flag
    // is set, and then _INQUVAR2CAT with the category; a slot without category text writes
    // neither.
    for (int n = 0; n < 3; ++n) {
        const QString& categorie = T(stwf::Uitzoeken, p.Onderzoek[n]);
        if (categorie.isEmpty()) continue;
        if (p.Vlag(kMarkeringen[n])) Vast(1, kMarkering[n]);
        Regel(1, kCategorie[n], categorie);
    }

    if (p.Vlag(PersoonVlag::Vet)) Vast(1, "1 _BOLD");
    if (p.Vlag(PersoonVlag::Cursief)) Vast(1, "1 _ITALIC");
    if (p.Vlag(PersoonVlag::Onderstreept)) Vast(1, "1 _UNDERLINE");
    // The colour goes out with the flag and not by its value, so 0 is also written as a colour
    // that was chosen.
    if (p.Vlag(PersoonVlag::KleurGebruiken)) Getal(1, "1 _COLOR ", p.Kleur, false);

    if (p.Vlag(PersoonVlag::OnderzoekGeboorte)) Vast(1, "1 _INQUBIRT");
    if (p.Vlag(PersoonVlag::OnderzoekRelaties)) Vast(1, "1 _INQURELA");
    if (p.Vlag(PersoonVlag::OnderzoekKinderen)) Vast(1, "1 _INQUCHIL");
    if (p.Vlag(PersoonVlag::OnderzoekOverlijden)) Vast(1, "1 _INQUDEAT");
    if (p.Vlag(PersoonVlag::UitsluitenControle)) Vast(1, "1 _NOCHECK");

    const bool toestemming = p.Vlag(PersoonVlag::ToestemmingPublicatie);
    const bool uitgesloten = p.Vlag(PersoonVlag::NietPubliceren);
    // The head line is written only when something will stand below it. A note counts just when
    // its option is on, otherwise it would leave an empty _PRIVACY.
    if (toestemming || uitgesloten || (v.ExportNotePublish && NotitieAanwezig(m_run, p.ToestemmingNotitie))) {
        Vast(1, "1 _PRIVACY");
        if (toestemming) Vast(2, "2 _PUBLISH");
        if (uitgesloten) Vast(2, "2 _OBJECTION");
        if (v.ExportNotePublish) SchrijfNotitieVerwijzing(m_run, 2, p.ToestemmingNotitie);
    }
}

void Indi::Getuigen(std::uint32_t persoon)
{
    Stamboom& boom = *m_run.Boom();
    // Most persons witnessed nothing: their entries say so without a list.
    const std::vector<RELATIE_IDX>& alle = m_lezer.Relaties(persoon);
    // A cheap look at the relation entries first; the list from GetGetuigen is built only when one
    // of the witness types 13 to 16 is present.
    if (std::none_of(alle.begin(), alle.end(), [](const RELATIE_IDX& r) { return r.Type >= 13 && r.Type <= 16; }))
        return;
    PERSOON_RELATIE getuigen;
    boom.GetGetuigen(persoon, getuigen);
    for (const PEREL& getuige : getuigen) {
        const RELATIE_IDX& r = getuige.Relatie;
        // Types 13 and 14 witness an event of a couple and point to a family record; 15 and 16
        // witness a birth or death event of one person and point to that person.
        const bool gezin = r.Type == 13 || r.Type == 14;
        if (!gezin && r.Type != 15 && r.Type != 16) continue;
        // Only a link to a record the file holds: the principal (and for a
        // relation event the partner as well) is exported.
        if (!boom.RelatieZichtbaar(getuige)) continue;
        // A person pointer takes ExportNummer, as the head of the INDI record does, so the two
        // agree; a family pointer takes the code of the relation.
        if (gezin)
            Verwijzing(1, "1 ASSO @F", r.RelatieCode);
        else
            Verwijzing(1, "1 ASSO @I", Stamboom::ExportNummer(r.AnderePersoon));
        if (ext && r.Zekerheid != 0) Getal(2, "2 _QUAY ", r.Zekerheid, false);
        Vast(2, gezin ? "2 TYPE FAM" : "2 TYPE INDI");
        const char* rela = "2 RELA ";
        switch (r.Type) {
        case 13:
            rela = r.Subsoort == SubsoortBurgerlijk   ? "2 RELA civil"
                   : r.Subsoort == SubsoortKerkelijk  ? "2 RELA religious"
                   : r.Subsoort == SubsoortOndertrouw ? "2 RELA licence"
                                                      : "2 RELA ";
            break;
        case 14:
            rela = "2 RELA registered";
            break;
        case 15:
            // For types 15 and 16 the subkind tells the two events apart: 0 is the registration,
            // any other value the baptism or the burial.
            rela = r.Subsoort != 0 ? "2 RELA baptize" : "2 RELA birth registration";
            break;
        default:
            rela = r.Subsoort != 0 ? "2 RELA burial" : "2 RELA death registration";
            break;
        }
        Vast(2, rela);
    }
}

void Indi::Schrijf(const PERSOON_REC& record)
{
    const PERSOON& p = record.Persoon;
    // A copy the privacy decision reduced has no details; they are not read.
    const bool details = !record.Verkleind();

    m_run.SchrijfRegel(0, Regeltekst().Tekst("0 @I").Getal(Stamboom::ExportNummer(p.Nummer)).Tekst("@ INDI").View(),
                       false);
    m_run.recordSoort = 'I';
    m_run.recordNummer = Stamboom::ExportNummer(p.Nummer);
    // RIN holds the number the person has in the tree, while the record head and the pointers use
    // the export number.
    Getal(1, "1 RIN ", p.Nummer, true);
    if (v.ExportCode && Aanwezig(stwf::Code, p.Code)) {
        Regel(1, "1 REFN ", T(stwf::Code, p.Code));
        m_run.SchrijfAlias(2, u"_REFN", p.Code, stwf::Code);
    }
    Naam(p);
    // An unknown sex writes no line at all; any value other than unknown and woman is written as
    // M.
    if (p.Geslacht == GeslachtVrouw)
        Vast(1, "1 SEX F");
    else if (p.Geslacht != GeslachtOnbekend)
        Vast(1, "1 SEX M");

    // For a reduced copy these two stay as constructed, so the steps below see only what the copy
    // of the person itself still holds.
    GEBOORTE geboorte(std::int32_t(p.Nummer));
    OVERLIJDEN overlijden(std::int32_t(p.Nummer));
    if (details) {
        m_lezer.LeesGeboorte(p.Nummer, geboorte);
        m_lezer.LeesOverlijden(p.Nummer, overlijden);
    }
    Geboorte(p, geboorte);
    Overlijden(p, overlijden);

    if (details) {
        // The vectors belong to the reader and are used again for each person, which keeps their
        // room; their content is valid until the next person is read.
        std::vector<FEIT>& feiten = m_lezer.feiten;
        LeesFeiten(p.Nummer, feiten, m_lezer.feitLinks);
        for (const FEIT& f : feiten)
            Feit(f);
        if (v.ExportImage) Materiaal(p.Nummer);
    }
    if (ext) Kenmerken(p);
    if (v.ExportNotePerson) SchrijfNotitieVerwijzing(m_run, 1, p.Notitie);
    if (details && v.ExportWitness) Getuigen(p.Nummer);
    // The family links come from a slot that may be empty; the record is then written without
    // them.
    if (m_run.schrijvers.persoonGezinnen) m_run.schrijvers.persoonGezinnen(m_run, record);

    if (ext) {
        // Three cases: without any stamp a _NEW of type 3 goes out with no date; with a creation
        // date it carries the origin, date and time; with just a change date there is no _NEW and
        // the CHAN below tells it.
        if (p.AanmaakDatum == 0 && p.WijzigDatum == 0) {
            Vast(1, "1 _NEW");
            Vast(2, "2 TYPE 3");
        } else if (p.AanmaakDatum != 0) {
            Vast(1, "1 _NEW");
            Getal(2, "2 TYPE ", p.Herkomst, false);
            m_run.SchrijfDatum(2, p.AanmaakDatum);
            Tijd(3, "3 TIME ", p.AanmaakTijd, 2);
        }
    }
    // CHAN is a standard tag and does not depend on the option for extension tags.
    if (p.WijzigDatum != 0) {
        Vast(1, "1 CHAN");
        m_run.SchrijfDatum(2, p.WijzigDatum);
        Tijd(3, "3 TIME ", p.WijzigTijd, 2);
    }
}

} // namespace

void SchrijfPersoon(GedcomExport& run, std::uint32_t positie)
{
    Stamboom& boom = *run.Boom();
    const PERSOON_REC* gevonden = run.Lezer().PersoonOp(positie);
    // A position without a record, or with number 0, holds no person and is passed over.
    if (!gevonden || gevonden->Persoon.Nummer == 0) return;
    // The number is taken before the decision, because that may leave the copy with number 0, as
    // the test further down shows.
    const std::uint32_t nummer = gevonden->Persoon.Nummer;
    // The decision works on a copy: it may reduce the record, and the reader's own one must keep
    // its data.
    PERSOON_REC record = *gevonden;
    const int besluit = boom.MagPubliceren(record, true);
    // The copy GeefPersoon gives: the family step of later persons asks for it.
    run.Lezer().Beslist(nummer, record);
    // Tested after the decision has been handed to the reader, so a person who stays out of the
    // file is on record there as well.
    if (besluit == 0 || record.Persoon.Nummer == 0) return;
    Indi(run).Schrijf(record);
}

} // namespace GedcomSchrijven
