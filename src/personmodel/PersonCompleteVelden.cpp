// The assembled person's fields by field code: the text, number and flag
// properties. Where a field lives and how its change is written comes from the
// tables of PersoonVelden; the fields with rules of their own are below.

#include "personmodel/PersonComplete.h"
#include "personmodel/PersoonVelden.h"
#include "personmodel/PrivacySchakelaar.h"
#include "personmodel/RelatiePaar.h"

#include "base/Translate.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "person/Leeftijd.h"
#include "person/Privacy.h"
#include "platform/StwError.h"
#include "tags/TagTable.h"
#include "tree/Stamboom.h"
#include "store/TxtFile.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

namespace t = TagToken;

// Reads four bytes at a byte offset taken from the field table. Copying bytes avoids any demand on
// alignment or on the field's declared type, but the field must be four bytes wide.
std::uint32_t LeesWoord(const void* record, std::uint16_t offset)
{
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
    return v;
}

// Counterpart of LeesWoord: it overwrites exactly four bytes, so it must not be used for the
// one-byte fields.
void ZetWoord(void* record, std::uint16_t offset, std::uint32_t v)
{
    std::memcpy(static_cast<unsigned char*>(record) + offset, &v, sizeof v);
}

// A whole number as the person pages type it; the empty text is 0. Anything
// else is refused before a record is touched.
std::int32_t GeheelGetal(const QString& waarde)
{
    // Surrounding blanks are accepted: " 12 " gives 12 and blanks alone give 0. "12a" and numbers
    // beyond 32 bits throw, and the message quotes the text as typed.
    const QString tekst = waarde.trimmed();
    if (tekst.isEmpty()) return 0;
    bool ok = false;
    const std::int32_t v = tekst.toInt(&ok, 10);
    if (!ok) throw StwError(QStringLiteral("'%1' is geen geldig geheel getal").arg(waarde));
    return v;
}

// Flag bytes are numbered from 33, so byte 34 with bit 3 is bit 3 of Vlaggen[1]. A byte number
// below 33 would index before the array.
bool Bit(const PERSOON& p, std::uint8_t byte, std::uint8_t bit)
{
    return (p.Vlaggen[byte - 33] >> bit) & 1u;
}

// Changes one bit and leaves its neighbours: 0101 with bit 1 switched on becomes 0111.
void ZetBit(PERSOON& p, std::uint8_t byte, std::uint8_t bit, bool aan)
{
    std::uint8_t& b = p.Vlaggen[byte - 33];
    b = static_cast<std::uint8_t>(aan ? (b | (1u << bit)) : (b & ~(1u << bit)));
}

} // namespace

// ---- writes: the copy goes back when the tree refuses or cannot write

bool PersonComplete::PersoonSchrijven()
{
    // Hands over the last synchronised copy along with the working record. On refusal Werk is not
    // put back here, unlike in the three writers below; each caller restores it from its own copy.
    return m_boom->PersoonSchrijvenIndienGewijzigd(Gesynchroniseerd, Werk);
}

// The caller changes Geboorte first and passes the copy it made before that. After a refusal the
// member holds the old values again, so the caller has nothing left to undo.
bool PersonComplete::GeboorteSchrijven(const GEBOORTE& vorig)
{
    if (m_boom->GeboorteWijzigen(Geboorte)) return true;
    Geboorte = vorig;
    return false;
}

bool PersonComplete::OverlijdenSchrijven(const OVERLIJDEN& vorig)
{
    if (m_boom->OverlijdenWijzigen(Overlijden)) return true;
    Overlijden = vorig;
    return false;
}

bool PersonComplete::RelatieSchrijven(const HUWELIJK& vorig)
{
    // Works on the current relation, so m_relatieIndex must have been checked by the caller.
    HUWELIJK& r = Relaties[std::size_t(m_relatieIndex)].Huwelijk;
    if (m_boom->HuwelijkWijzigen(r)) return true;
    r = vorig;
    return false;
}

// ---- text properties

bool PersonComplete::TekstVeld(std::int32_t token, bool zetten, const QString& waarde, QString& uit)
{
    // Reads or sets a field described by the field table. The result tells whether the code was
    // handled, not whether a write succeeded; false lets TextProperty try the special fields.
    const VeldTabelRij* rij = VeldRij(token);
    if (rij == nullptr) return false;
    void* record = nullptr;
    switch (rij->record) {
    case VeldRecord::Persoon: record = &Werk.Persoon; break;
    case VeldRecord::Geboorte: record = &Geboorte; break;
    case VeldRecord::Overlijden: record = &Overlijden; break;
    case VeldRecord::Relatie:
        // Without a current relation the field counts as handled and empty. A value being set is
        // then dropped.
        if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Relaties.size()) {
            uit.clear();
            return true;
        }
        record = &Relaties[std::size_t(m_relatieIndex)].Huwelijk;
        break;
    }
    // Only fields with a text store have one; for the others store stays null.
    TxtFile<char16_t>* store = rij->store ? m_boom->Tekstbestand(*rij->store) : nullptr;

    std::uint32_t v = 0;
    if (zetten) {
        switch (rij->waarde) {
        case VeldWaarde::Tekst:
            v = store != nullptr ? store->SetText(waarde, true) : 0;
            // A text the store refused (shown by the store) leaves the field as
            // it is stored: written as 0 it would erase the value.
            if (v == 0 && !waarde.isEmpty()) zetten = false;
            break;
        case VeldWaarde::Datum: v = objDate::Parse(waarde); break;
        case VeldWaarde::Tijd: v = objTime::Parse(waarde); break;
        case VeldWaarde::Geheel: v = std::uint32_t(GeheelGetal(waarde)); break;
        // Only the low eight bits are kept, so 300 is stored as 44.
        case VeldWaarde::Byte: v = std::uint32_t(GeheelGetal(waarde)) & 0xFFu; break;
        }
    }
    if (zetten) {
        // The copies are taken after parsing, which may throw, and before the first change, so
        // each write path below can go back to the state before the edit. The relation is copied
        // only when the field belongs to one, because only then has the index been checked.
        const PERSOON_REC vorigWerk = Werk;
        const GEBOORTE vorigGeboorte = Geboorte;
        const OVERLIJDEN vorigOverlijden = Overlijden;
        const HUWELIJK vorigRelatie = rij->record == VeldRecord::Relatie
                                          ? Relaties[std::size_t(m_relatieIndex)].Huwelijk
                                          : HUWELIJK();
        // A one-byte field is written alone; a four-byte write would also overwrite the three
        // bytes after it.
        if (rij->waarde == VeldWaarde::Byte)
            static_cast<unsigned char*>(record)[rij->offset] = static_cast<unsigned char>(v);
        else
            ZetWoord(record, rij->offset, v);
        bool geschreven = true;
        switch (rij->pad) {
        case VeldPad::Persoon: geschreven = PersoonSchrijven(); break;
        case VeldPad::Overleden:
            // Filling in such a field marks the person as deceased in the same write. Emptying it,
            // with v at 0, leaves the mark as it is.
            if (v != 0) Werk.Persoon.ZetVlag(PersoonVlag::Overleden, true);
            geschreven = PersoonSchrijven();
            break;
        // The result can be ignored: GeboorteSchrijven restores Geboorte itself, and Werk has not
        // been changed on this path.
        case VeldPad::Geboorte: GeboorteSchrijven(vorigGeboorte); break;
        case VeldPad::GeboorteEnPersoon:
            // The person record holds its own copy of the birth time. It is set only after the
            // birth record was accepted, so a refusal leaves Werk untouched.
            if (GeboorteSchrijven(vorigGeboorte)) {
                ZetWoord(&Werk.Persoon, kPersoonGeboorteTijd, v);
                geschreven = PersoonSchrijven();
            }
            break;
        case VeldPad::Overlijden:
            if (v != 0) Werk.Persoon.ZetVlag(PersoonVlag::Overleden, true);
            // The deceased mark was already set in Werk above, so a refused death record must also
            // take Werk back.
            if (OverlijdenSchrijven(vorigOverlijden))
                geschreven = PersoonSchrijven();
            else
                Werk = vorigWerk;
            break;
        case VeldPad::Relatie: RelatieSchrijven(vorigRelatie); break;
        }
        if (!geschreven) Werk = vorigWerk;
    }

    // The value is read back from the record instead of reusing v. After a refused write the
    // caller thus gets the restored value, and record still points at the right place because the
    // restores assign into the same members.
    v = rij->waarde == VeldWaarde::Byte ? static_cast<const unsigned char*>(record)[rij->offset]
                                        : LeesWoord(record, rij->offset);
    switch (rij->waarde) {
    case VeldWaarde::Tekst: uit = store != nullptr && v != 0 ? QString(store->Tekst(v)) : QString(); break;
    case VeldWaarde::Datum: uit = v != 0 ? objDate(v).Text() : QString(); break;
    case VeldWaarde::Tijd: uit = v != 0 ? objTime(v).Text(1) : QString(); break;
    case VeldWaarde::Geheel: uit = v != 0 ? QString::number(std::int32_t(v)) : QString(); break;
    case VeldWaarde::Byte: uit = waarde; break;
    }
    return true;
}

bool PersonComplete::BijzonderTekstVeld(std::int32_t token, bool zetten, const QString& waarde, QString& uit)
{
    PERSOON& p = Werk.Persoon;
    switch (token) {
    // The number and the age are read only: a value passed in for setting is ignored.
    case t::CODEINTE: uit = QString::number(m_nummer); return true;
    case t::AGE: uit = LeeftijdTekstPersoon(p); return true;
    case t::SEX:
        if (zetten) {
            const PERSOON_REC vorig = Werk;
            // The typed word is compared in the program's current language. Anything other than
            // the two translated words, the "M/V" shown below included, sets the gender to
            // unknown.
            if (waarde == Vertaal(QStringLiteral("Vrouw")))
                p.Geslacht = GeslachtVrouw;
            else if (waarde == Vertaal(QStringLiteral("Man")))
                p.Geslacht = GeslachtMan;
            else
                p.Geslacht = GeslachtOnbekend;
            if (!PersoonSchrijven()) Werk = vorig;
        }
        uit = Vertaal(p.Geslacht == GeslachtOnbekend ? QStringLiteral("M/V")
                      : p.Geslacht == GeslachtMan     ? QStringLiteral("Man")
                                                      : QStringLiteral("Vrouw"));
        return true;
    case t::PRIVREAS: {
        PrivacySchakelaar filter(true);
        // Called for what it leaves behind in Werk: the answer is dropped and the reason is read
        // from the record afterwards. The switch object must therefore exist before this call and
        // lasts until the end of the case.
        m_boom->MagPubliceren(Werk, false);
        uit = Werk.PrivacyReden;
        return true;
    }
    case t::PHOTTITL: uit = MateriaalTitel(zetten, waarde); return true;
    default: return false;
    }
}

QString PersonComplete::MateriaalTitel(bool zetten, const QString& waarde)
{
    // Without a current media item there is no title to read or to change.
    if (Materiaal.empty() || m_mediaIndex < 0) return {};
    const ARCHIVE item = CurrentMedia();
    TxtFile<char16_t>* titels = m_boom->Tekstbestand(stwf::MateriaalTekst);
    if (titels == nullptr) return {};
    const std::uint32_t materiaal = std::uint32_t(item.Nummer);
    // A title the store refused (shown by the store) leaves the stored one.
    const std::uint32_t titel = zetten ? titels->SetText(waarde, true) : 0;
    // An empty value gives titel 0 on purpose and clears the title; a 0 for a non-empty value
    // means the store refused it, and the link is then left alone.
    if (zetten && (titel != 0 || waarde.isEmpty())) {
        ARCHIVE_KOPPELING link;
        // The link is identified by both its ends: the person with kind 1 and the material with
        // kind 5. Order and lowest flag bit are taken over from the current item, so that changing
        // the title does not reset them.
        link.Nummer1 = m_nummer;
        link.Soort1 = 1;
        link.Nummer2 = materiaal;
        link.Soort2 = 5;
        link.Volgorde = item.Volgorde;
        link.Omschrijving = titel;
        link.Vlaggen = item.Vlaggen & 1u;
        if (m_boom->MateriaalKoppelingWijzigen(link)) {
            // The title belongs to the link between person and material. It is copied to the
            // material itself only when this is its sole link, as otherwise the other links'
            // material would be renamed too.
            if (m_boom->MateriaalKoppelingenVan(materiaal).size() == 1) {
                ARCHIVE record = m_boom->ZoekMateriaal(materiaal).value_or(item);
                record.Titel = link.Omschrijving;
                if (m_boom->MateriaalWijzigen(record) == 2) {
                    // The refresh function may be unset, so it is tested before the call. It runs
                    // only when the material change returned 2.
                    if (const MateriaalVensterVernieuwen vernieuwen = HuidigVernieuwen()) vernieuwen();
                }
            }
        }
    }
    // The title is looked up again in the tree, for reading and setting alike, so the result is
    // what is stored even when a step above was refused.
    ARCHIVE_KOPPELING gevonden;
    if (!m_boom->ZoekMateriaalKoppeling(materiaal, m_nummer, gevonden) || gevonden.Omschrijving == 0)
        return {};
    return titels->Tekst(gevonden.Omschrijving);
}

QString PersonComplete::TextProperty(bool zetten, const QString& veldcode, const QString& waarde)
{
    // The table fields are tried first, then those with rules of their own. An unknown code gives
    // the caller's value back unchanged.
    const std::int32_t token = TagTokenByName(veldcode);
    if (token == 0) return waarde;
    QString uit;
    if (TekstVeld(token, zetten, waarde, uit)) return uit;
    if (BijzonderTekstVeld(token, zetten, waarde, uit)) return uit;
    return waarde;
}

// ---- number properties

std::int32_t PersonComplete::NumberProperty(bool zetten, const QString& veldcode, std::int32_t waarde)
{
    const std::int32_t token = TagTokenByName(veldcode);
    // Points into Werk, so the code below serves both fields.
    std::int32_t* veld = nullptr;
    if (token == t::PERSCOLO)
        veld = &Werk.Persoon.Kleur;
    else if (token == t::MHALL)
        veld = &Werk.Persoon.AantalMatches;
    else
        return waarde;
    if (zetten) {
        const PERSOON_REC vorig = Werk;
        *veld = waarde;
        if (!PersoonSchrijven()) {
            // Restoring the whole record also restores the field, and the old number is what the
            // caller gets back.
            Werk = vorig;
            return token == t::PERSCOLO ? Werk.Persoon.Kleur : Werk.Persoon.AantalMatches;
        }
    }
    return *veld;
}

// ---- flag properties

bool PersonComplete::OverlijdenGegevensAanwezig() const
{
    // True when anything recorded about death or burial, the stillborn mark included, implies that
    // the person is deceased. The DEAT flag uses it to refuse being switched off while such data
    // exists.
    const PERSOON& p = Werk.Persoon;
    const OVERLIJDEN& o = Overlijden;
    return p.OverlijdensDatum != 0 || p.OverlijdensPlaats != 0 || p.BegraafDatum != 0 || p.BegraafPlaats != 0 ||
           p.OverlijdensNotitie != 0 || p.Vlag(PersoonVlag::Levenloos) || o.OverlijdensTijd != 0 ||
           o.Doodsoorzaak != 0 || o.OverlijdensBron != 0 || o.AangifteDatum != 0 || o.AangifteBron != 0 ||
           o.BegraafBron != 0;
}

bool PersonComplete::PersoonVlagMetRegel(std::int32_t token, bool zetten, bool waarde, bool& uit)
{
    PERSOON& p = Werk.Persoon;
    // Taken before any case touches p. The helpers below capture by reference, so schrijf can undo
    // whatever combination of fields a case has changed.
    const PERSOON_REC vorig = Werk;
    const auto schrijf = [&] {
        if (!PersoonSchrijven()) Werk = vorig;
    };
    // Acts as one button of a group: setting chooses this gender and does not look at waarde.
    // Reading tells whether it is the chosen one. The manner of burial below works the same way.
    const auto geslacht = [&](std::uint8_t g) {
        if (zetten) {
            p.Geslacht = g;
            schrijf();
        }
        uit = p.Geslacht == g;
    };
    const auto begraafwijze = [&](std::uint8_t w) {
        if (zetten) {
            p.Begraafwijze = w;
            schrijf();
        }
        uit = p.Begraafwijze == w;
    };
    switch (token) {
    case t::DEAT:
        if (zetten) {
            // Switching on is always allowed, switching off only without death data. A refused
            // switch is not an error: uit simply reports that the mark is still set.
            if (waarde || !OverlijdenGegevensAanwezig()) {
                p.ZetVlag(PersoonVlag::Overleden, waarde);
                schrijf();
            }
        }
        uit = p.Vlag(PersoonVlag::Overleden);
        return true;
    case t::STIL:
        if (zetten) {
            p.ZetVlag(PersoonVlag::Levenloos, waarde);
            // A stillborn person is also deceased, so both marks go out in one write. Taking the
            // stillborn mark away does not take the other with it.
            if (waarde) p.ZetVlag(PersoonVlag::Overleden, true);
            schrijf();
        }
        uit = p.Vlag(PersoonVlag::Levenloos);
        return true;
    case t::CHILLESS:
    case t::RELALESS: {
        const PersoonVlag vlag = token == t::CHILLESS ? PersoonVlag::Kinderloos : PersoonVlag::Ongehuwd;
        if (zetten) {
            // Setting flips the stored mark and ignores waarde, so two calls in a row bring back
            // the starting state.
            p.ZetVlag(vlag, !p.Vlag(vlag));
            schrijf();
        }
        uit = p.Vlag(vlag);
        return true;
    }
    case t::FEMA: geslacht(GeslachtVrouw); return true;
    case t::MALE: geslacht(GeslachtMan); return true;
    case t::SEXUN: geslacht(GeslachtOnbekend); return true;
    case t::CREM: begraafwijze(BegraafwijzeGecremeerd); return true;
    case t::BURI: begraafwijze(BegraafwijzeBegraven); return true;
    case t::SCIE: begraafwijze(BegraafwijzeWetenschap); return true;
    case t::LOST: begraafwijze(BegraafwijzeVermist); return true;
    case t::UNBU: begraafwijze(BegraafwijzeOnbekend); return true;
    case t::MHSRCH:
    case t::MHSRCHERR: {
        // Only the working record: the bit reaches the file with the next write.
        const PersoonVlag vlag = token == t::MHSRCH ? PersoonVlag::OnlineGezocht : PersoonVlag::OnlineFout;
        if (zetten) p.ZetVlag(vlag, waarde);
        uit = p.Vlag(vlag);
        return true;
    }
    default: return false;
    }
}

bool PersonComplete::RelatieVlag(std::int32_t token, bool zetten, bool waarde, bool& uit)
{
    // Stays -1 for the two divorce codes, which is how the code below tells them from the relation
    // forms, whose result is decided first.
    std::int32_t vorm = -1;
    switch (token) {
    case t::MARR: vorm = RelatievormHuwelijk; break;
    case t::REGI: vorm = RelatievormPartnerschap; break;
    case t::TOGE: vorm = RelatievormSamenleven; break;
    case t::OTHE: vorm = RelatievormOverig; break;
    case t::NORE: vorm = RelatievormGeen; break;
    case t::UNRE: vorm = RelatievormOnbekend; break;
    case t::DIVSPOK:
    case t::DIVREG: break;
    default: return false;
    }
    // Without a current relation these codes are still handled, and they read as false.
    uit = false;
    if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Relaties.size()) return true;
    HUWELIJK& r = Relaties[std::size_t(m_relatieIndex)].Huwelijk;
    PEREL& partner = Partners[std::size_t(m_relatieIndex)];
    if (vorm >= 0) {
        if (zetten) {
            const HUWELIJK vorig = r;
            const std::int32_t vorigeVorm = partner.Relatievorm;
            // Worked out before the relation and its partner entry are changed, from the state as
            // it was.
            const std::int32_t eerste = HuwelijkEerstePersoon(*this);
            r.Relatievorm = std::uint16_t(vorm);
            partner.Relatievorm = vorm;
            if (vorm == RelatievormHuwelijk) {
                r.RelatieCode = std::int32_t(partner.Relatie.RelatieCode);
                const auto ik = std::int32_t(m_nummer);
                const auto ander = std::int32_t(partner.Relatie.AnderePersoon);
                // A marriage gets its code and both persons filled in, in a fixed order. For
                // person 12 with partner 7 and eerste 7, Persoon1 becomes 7 and Persoon2 becomes
                // 12.
                r.Persoon1 = eerste;
                r.Persoon2 = eerste == ik ? ander : ik;
            } else if (vorm == RelatievormGeen) {
                // The relation's event data goes: divorce kind, childless bit and
                // the banns, relation, church and divorce fields; the note stays.
                r.Vlaggen = std::uint16_t(r.Vlaggen & ~7u);
                // The erased range runs from OndertrouwDatum up to but not including Notitie. It
                // depends on the order of the fields in HUWELIJK: a field placed between those two
                // is erased as well.
                constexpr std::size_t van = offsetof(HUWELIJK, OndertrouwDatum);
                constexpr std::size_t tot = offsetof(HUWELIJK, Notitie);
                std::memset(reinterpret_cast<unsigned char*>(&r) + van, 0, tot - van);
            }
            // RelatieSchrijven puts back only the relation record. The form is also kept in the
            // partner entry, which has to be restored here or the two would disagree.
            if (!RelatieSchrijven(vorig)) partner.Relatievorm = vorigeVorm;
        }
        uit = r.Relatievorm == vorm;
        return true;
    }
    // The two kinds of divorce share one stored number, so at most one of them reads as true.
    const std::uint16_t soort = token == t::DIVSPOK ? 1 : 2;
    if (zetten) {
        const HUWELIJK vorig = r;
        r.ZetScheiding(waarde ? soort : 0);
        RelatieSchrijven(vorig);
    }
    uit = r.Scheiding() == soort;
    return true;
}

bool PersonComplete::FlagProperty(bool zetten, const QString& veldcode, bool waarde)
{
    const std::int32_t token = TagTokenByName(veldcode);
    if (token == 0) return waarde;
    // A plain flag is only a byte and bit from the table. Codes with side effects or other storage
    // go on to the person rules and then the relation rules, and an unknown code returns waarde.
    if (const VlagTabelRij* rij = VlagRij(token)) {
        if (zetten) {
            const PERSOON_REC vorig = Werk;
            ZetBit(Werk.Persoon, rij->byte, rij->bit, waarde);
            if (!PersoonSchrijven()) Werk = vorig;
        }
        // Read from the record after the write, so a refused change returns the old flag.
        return Bit(Werk.Persoon, rij->byte, rij->bit);
    }
    bool uit = waarde;
    if (PersoonVlagMetRegel(token, zetten, waarde, uit)) return uit;
    if (RelatieVlag(token, zetten, waarde, uit)) return uit;
    return waarde;
}

// ---- the setters of the person pages

QString PersonComplete::SetTextProperty(const QString& veldcode, const QString& waarde)
{
    QString uit = TextProperty(true, veldcode, waarde);
    // Must follow the write, which needs the old copy to compare with Werk. If parsing a number
    // throws, this line is skipped, and Werk has not been changed by then either.
    Gesynchroniseerd = Werk;
    return uit;
}

std::int32_t PersonComplete::SetNumberProperty(const QString& veldcode, std::int32_t waarde)
{
    const std::int32_t uit = NumberProperty(true, veldcode, waarde);
    // Werk is either written or restored at this point, so the copy again matches it for the next
    // write.
    Gesynchroniseerd = Werk;
    return uit;
}

bool PersonComplete::SetFlagProperty(const QString& veldcode, bool waarde)
{
    const bool uit = FlagProperty(true, veldcode, waarde);
    Gesynchroniseerd = Werk;
    return uit;
}
