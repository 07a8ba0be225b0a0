/*
 * Serialises in-memory records into little-endian binary files and generates a complete
 * family-tree data set from a person count and a seed. Small append and overwrite helpers build
 * single records, the file builders add counts, magics and deletion flags, and one writer puts the
 * bytes on disk. The generator creates the text stores first, because persons, events and notes
 * refer to texts by the ids those stores hand out. While writing, it notes the live records in an
 * optional result structure, so a caller can compare what a reader finds with what was stored.
 */
#include "OudeBoomFixture.h"

#include <QFile>

#include <algorithm>
#include <random>

namespace oude_fixture {

// Appends the low byte first by shifting, so the result does not depend on the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void Put32(QByteArray& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Put16(QByteArray& bytes, std::uint16_t value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}

// Overwrites four bytes in place rather than appending. The record must already reach offset + 4,
// which is why the record builders start from a zero-filled array of full size.
void Zet32(QByteArray& record, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

namespace {

void Zet16(QByteArray& record, int offset, std::uint16_t value)
{
    record[offset] = static_cast<char>(value & 0xFF);
    record[offset + 1] = static_cast<char>(value >> 8);
}

// Copies at most ruimte bytes, so a long value cannot run into the next field. A shorter value
// leaves the zeros already in the record as padding; a value that fills the space has no
// terminator.
void ZetBytes(QByteArray& record, int offset, const QByteArray& bytes, int ruimte)
{
    for (int i = 0; i < std::min<int>(static_cast<int>(bytes.size()), ruimte); ++i)
        record[offset + i] = bytes[i];
}

// Writes a node before its children, depth first. The child count goes ahead of the subtree, which
// lets a reader rebuild the nesting without end markers.
void PutKnoop(QByteArray& bytes, const OudeKnoop& k)
{
    // The title is length-prefixed without a terminating zero, unlike the texts in TekstRecord; an
    // empty title is just a zero length.
    Put32(bytes, static_cast<std::uint32_t>(k.titel.size()));
    bytes.append(k.titel);
    Put32(bytes, k.tekst);
    Put32(bytes, static_cast<std::uint32_t>(k.kinderen.size()));
    bytes.append(k.uitgeklapt ? '\1' : '\0');
    for (const OudeKnoop& kind : k.kinderen)
        PutKnoop(bytes, kind);
}

// Counts nodes at every depth, not just the top level: each node adds one plus the count of its
// own subtree. An empty list gives 0 and ends the recursion.
std::uint32_t Tel(const std::vector<OudeKnoop>& knopen)
{
    std::uint32_t n = 0;
    for (const OudeKnoop& k : knopen)
        n += 1 + Tel(k.kinderen);
    return n;
}

} // namespace

QByteArray TekstRecord(std::uint32_t magic, const OudeTekst& tekst)
{
    QByteArray r;
    Put32(r, magic);
    Put32(r, tekst.id);
    Put32(r, tekst.alias);
    // The stored length includes the terminating zero appended below, so an empty text has length
    // 1 and its record takes 17 bytes.
    Put32(r, static_cast<std::uint32_t>(tekst.tekst.size() + 1));
    r.append(tekst.tekst);
    r.append('\0');
    return r;
}

QByteArray Tekstbestand(bool hoofdlettergevoelig, const std::vector<OudeTekst>& teksten)
{
    QByteArray bytes;
    for (std::size_t i = 0; i < teksten.size(); ++i) {
        // Only the first record's magic tells whether the store is case sensitive; later records
        // carry the same follow-up magic. An empty list therefore yields an empty file without
        // that setting.
        const std::uint32_t magic =
            i > 0 ? kMagicVolgende
                  : (hoofdlettergevoelig ? kMagicHoofdletterGevoelig : kMagicHoofdletterOngevoelig);
        bytes.append(TekstRecord(magic, teksten[i]));
    }
    return bytes;
}

QByteArray DataBestand(std::uint32_t recordGrootte, const std::vector<OudSlot>& slots)
{
    // The header is 20 bytes: 16 zeros and then the number of deleted slots. That number precedes
    // the slots, hence the separate counting pass.
    QByteArray bytes(16, '\0');
    std::uint32_t verwijderd = 0;
    for (const OudSlot& s : slots)
        verwijderd += s.verwijderd ? 1 : 0;
    Put32(bytes, verwijderd);
    bytes.reserve(20 + static_cast<qsizetype>(slots.size()) * (recordGrootte + 4));
    for (const OudSlot& s : slots) {
        // The deletion flag sits in front of the record and is not part of recordGrootte. Slot i
        // thus starts at 20 + i * (recordGrootte + 4); with 40-byte records slot 2 starts at 108.
        Put32(bytes, s.verwijderd ? 1 : 0);
        QByteArray record = s.record;
        // Pads or cuts the copy to the fixed size, since one record of another length would shift
        // the slots after it.
        record.resize(recordGrootte, '\0');
        bytes.append(record);
    }
    return bytes;
}

QByteArray PersoonRecord(const OudPersoon& p)
{
    // Offsets that are not set below stay zero. The size here must match the one given to
    // DataBestand, which would otherwise pad or cut the record without an error.
    QByteArray r(144, '\0');
    Zet32(r, 0, p.nummer);
    Zet32(r, 4, p.aanmaakDatum);
    Zet32(r, 8, p.aanmaakMs);
    Zet32(r, 12, p.wijzigDatum);
    Zet32(r, 16, p.wijzigMs);
    Zet32(r, 24, p.geboorteDatum);
    r[32] = static_cast<char>(p.geslacht);
    Zet32(r, 80, p.achternaam);
    Zet32(r, 88, p.voornamen);
    Zet32(r, 100, p.geboortePlaats);
    return r;
}

QByteArray GeboorteRecord(const OudeGeboorte& g)
{
    QByteArray r(40, '\0');
    Zet32(r, 0, g.persoon);
    Zet32(r, 4, g.aangifteDatum);
    Zet32(r, 20, g.tijdMs);
    Zet32(r, 24, g.doopPlaats);
    return r;
}

QByteArray OverlijdenRecord(const OudOverlijden& o)
{
    // The time comes before the declaration date here, the reverse of GeboorteRecord, although
    // both records are 40 bytes.
    QByteArray r(40, '\0');
    Zet32(r, 0, o.persoon);
    Zet32(r, 4, o.tijdMs);
    Zet32(r, 12, o.aangifteDatum);
    r[16] = static_cast<char>(o.begraafwijze);
    Zet32(r, 20, o.doodsoorzaak);
    return r;
}

QByteArray HuwelijkRecord(const OudHuwelijk& h)
{
    QByteArray r(72, '\0');
    Zet32(r, 0, h.persoon1);
    Zet32(r, 4, h.persoon2);
    Zet32(r, 8, h.code);
    Zet16(r, 12, h.vorm);
    Zet32(r, 28, h.relatieDatum);
    Zet32(r, 32, h.relatiePlaats);
    return r;
}

QByteArray FeitRecord(const OudFeit& f)
{
    QByteArray r(64, '\0');
    Zet32(r, 0, f.eigenaar);
    Zet32(r, 4, f.soort);
    Zet32(r, 8, f.beginDatum);
    // The postcode occupies bytes 12 to 27 and the nine words follow directly at 28, the last one
    // ending at byte 63, the end of the record.
    ZetBytes(r, 12, f.postcode, 16);
    for (int i = 0; i < 9; ++i)
        Zet32(r, 28 + 4 * i, f.woorden[i]);
    return r;
}

QByteArray MateriaalRecord(const OudMateriaalRecord& m)
{
    QByteArray r(28, '\0');
    Zet32(r, 0, m.persoon);
    Zet32(r, 4, m.bestandsnaam);
    Zet32(r, 8, m.woord8);
    r[12] = static_cast<char>(m.vlaggen);
    Zet32(r, 16, m.soort);
    Zet32(r, 20, m.volgorde);
    Zet32(r, 24, m.record);
    return r;
}

QByteArray ConditieRecord(const OudeConditie& c)
{
    QByteArray r(108, '\0');
    Zet32(r, 0, c.groep);
    Zet32(r, 4, c.tweede);
    Zet32(r, 8, c.derde);
    r[12] = static_cast<char>(c.soort);
    Zet32(r, 16, c.rubriek);
    Zet32(r, 20, c.veld);
    Zet16(r, 24, c.operator_);
    // The value has 66 bytes, 26 to 91, right up to the number at 92. A 65-character value still
    // leaves one zero byte behind it.
    ZetBytes(r, 26, c.waarde, 66);
    Zet32(r, 92, c.getal);
    Zet32(r, 96, c.vlaggen);
    Zet32(r, 100, c.keuzes);
    Zet32(r, 104, c.graad);
    return r;
}

QByteArray ValueAddRecord(const OudeValueAdd& v)
{
    QByteArray r(16, '\0');
    Zet32(r, 0, v.persoon);
    r[4] = static_cast<char>(v.soort);
    r[5] = static_cast<char>(v.matchType);
    r[6] = static_cast<char>(v.categorie);
    r[7] = static_cast<char>(v.toevoeging);
    Zet32(r, 8, v.waarde);
    Zet32(r, 12, v.vlaggen);
    return r;
}

// There is no file header or block count: blocks simply follow each other, each taking 12 bytes
// plus 4 per person, so a reader continues until the data ends.
QByteArray Groeplijst(const std::vector<OudGroepBlok>& blokken)
{
    QByteArray bytes;
    for (const OudGroepBlok& b : blokken) {
        Put32(bytes, b.magic);
        Put32(bytes, b.groep);
        Put32(bytes, static_cast<std::uint32_t>(b.personen.size()));
        for (const std::uint32_t p : b.personen)
            Put32(bytes, p);
    }
    return bytes;
}

QByteArray Bladwijzers(const std::vector<std::uint32_t>& personen)
{
    QByteArray bytes;
    Put32(bytes, static_cast<std::uint32_t>(personen.size()));
    for (const std::uint32_t p : personen)
        Put32(bytes, p);
    return bytes;
}

QByteArray Aantekeningen(const std::vector<OudeKnoop>& knopen)
{
    QByteArray bytes;
    // The total covers nested nodes too, while the number of top-level nodes is not stored. A
    // reader knows it is done when it has read this many nodes.
    Put32(bytes, Tel(knopen));
    for (const OudeKnoop& k : knopen)
        PutKnoop(bytes, k);
    return bytes;
}

// Replaces an existing file and reports failure if opening fails or fewer bytes are accepted than
// offered. The directory must exist, as QFile does not create it.
bool SchrijfBestand(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

namespace {

// The order matters: MaakOudeBoom makes a store case sensitive when its index modulo 5 is 2, so
// moving a code changes that setting. The length 26 is repeated in the loops there.
constexpr const char* kCodes[26] = {"aa", "an", "bp", "br", "cd", "ct", "fu", "gt", "hh",
                                    "ld", "mt", "mu", "nt", "ol", "op", "os", "oz", "pk",
                                    "pl", "rd", "rl", "st", "ti", "uz", "vn", "vv"};

// Texts of a store: numbered from 1 with every seventh number left out (an
// earlier release), every 25th record released in the file, an alias now
// and then, and the letter e with diaeresis (0xEB) in some.
std::vector<OudeTekst> MaakTeksten(const char* code, std::uint32_t aantal)
{
    std::vector<OudeTekst> teksten;
    teksten.reserve(aantal + aantal / 25 + 1);
    std::uint32_t id = 0;
    for (std::uint32_t i = 0; i < aantal; ++i) {
        ++id;
        // One extra step is enough, as the number after a multiple of seven is never one itself:
        // the ids run 5, 6, 8, 9.
        if (id % 7 == 0) ++id;
        OudeTekst t;
        t.id = id;
        t.tekst =
            QByteArray(code) + (i % 3 == 0 ? QByteArray("\xEB") : QByteArray("e")) + QByteArray::number(i);
        // The first alias comes at i = 5, where id 6 points to id 1. Its own text is still stored,
        // so a reader meets both.
        if (i % 11 == 5 && !teksten.empty()) t.alias = teksten.front().id;
        teksten.push_back(t);
        // Released records have id 0 and do not use up a number. The first one needs 25 texts, so
        // smaller stores contain none.
        if (i % 25 == 24) teksten.push_back({0, 0, QByteArray("vrijgegeven ") + QByteArray::number(i)});
    }
    return teksten;
}

// The minimum of 5 keeps the scaled stores filled for small trees: 100 persons give 10 texts for
// "an" but 5 for "vn", where 100 / 50 would be 2. The smallest stores never reach the alias or
// released cases in MaakTeksten.
std::uint32_t TekstAantal(const char* code, std::uint32_t personen)
{
    const QByteArray c(code);
    if (c == "an") return std::max<std::uint32_t>(personen / 10, 5);
    if (c == "vn") return std::max<std::uint32_t>(personen / 50, 5);
    if (c == "pl") return std::max<std::uint32_t>(personen / 20, 5);
    if (c == "aa") return std::max<std::uint32_t>(personen / 10, 5);
    if (c == "op") return std::max<std::uint32_t>(personen / 20, 5);
    if (c == "gt") return 3;
    return 4;
}

} // namespace

// Returns false at the first file that cannot be written, leaving earlier files on disk and inhoud
// partly filled. The same count and seed give the same bytes.
bool MaakOudeBoom(const QString& basis, std::uint32_t aantalPersonen, std::uint32_t zaad,
                  OudeBoomInhoud* inhoud)
{
    // Values are taken from the generator with a modulo instead of a standard distribution, whose
    // results may differ between libraries. Adding, removing or reordering a draw changes the
    // random values after it.
    std::mt19937 rng(zaad);
    OudeBoomInhoud eigen;
    // Without a result structure the bookkeeping goes to a local one, so the code below needs no
    // null checks. A passed structure is cleared first and can be reused.
    OudeBoomInhoud& in = inhoud ? *inhoud : eigen;
    in = OudeBoomInhoud();
    // The code is the only part of the name that varies, so the data files below must not reuse a
    // code from kCodes or they would overwrite a text store.
    const auto bestand = [&](const char* code) {
        return basis + QLatin1Char('_') + QLatin1String(code) + ".qdt";
    };

    // Text stores.
    std::vector<std::uint32_t> ids[26];
    for (int s = 0; s < 26; ++s) {
        std::vector<OudeTekst> teksten = MaakTeksten(kCodes[s], TekstAantal(kCodes[s], aantalPersonen));
        // Released texts are skipped, so later references never point to id 0 by way of this list.
        for (const OudeTekst& t : teksten)
            if (t.id != 0) ids[s].push_back(t.id);
        if (!SchrijfBestand(bestand(kCodes[s]), Tekstbestand(s % 5 == 2, teksten))) return false;
        in.teksten.emplace_back(QByteArray(kCodes[s]), std::move(teksten));
    }
    // Wraps the index around the live ids, so a caller may pass any number. With 100 persons "an"
    // holds ids 1 to 6 and 8 to 11, and index 17 becomes 7, giving id 9. An unknown code gives 0.
    const auto tekstVan = [&](const char* code, std::uint32_t i) -> std::uint32_t {
        for (int s = 0; s < 26; ++s)
            if (QByteArray(kCodes[s]) == code) return ids[s].empty() ? 0 : ids[s][i % ids[s].size()];
        return 0;
    };

    // Persons, with a deleted slot before every tenth one.
    std::vector<OudSlot> slots;
    slots.reserve(aantalPersonen + aantalPersonen / 10 + 1);
    for (std::uint32_t n = 1; n <= aantalPersonen; ++n) {
        OudPersoon p;
        p.nummer = n;
        p.aanmaakDatum = OudeDatum(2000, 1, 1 + n % 28);
        p.aanmaakMs = n % 5 == 0 ? 0 : static_cast<std::uint32_t>(rng() % 86400000u);
        p.wijzigDatum = OudeDatum(2010, 1, 1 + n % 28);
        // Times range up to 40 hours, so some exceed the 86400000 ms of a day, while each seventh
        // person gets a value below 10.
        p.wijzigMs = n % 7 == 0 ? n % 10 : static_cast<std::uint32_t>(rng() % (40u * 3600000u));
        p.geboorteDatum = OudeDatum(1800 + n % 100, 1 + n % 12, 1 + n % 28);
        p.geslacht = static_cast<std::uint8_t>(n % 2);
        p.achternaam = tekstVan("an", n);
        p.voornamen = tekstVan("vn", n * 3);
        p.geboortePlaats = tekstVan("pl", n * 7);
        // The deleted copy shifts later positions: person 10 is in slot 10 counted from zero,
        // person 9 in slot 8. A reader cannot derive the number from the position.
        if (n % 10 == 0) {
            OudPersoon weg = p;
            weg.nummer = aantalPersonen + n; // never seen again
            slots.push_back({PersoonRecord(weg), true});
            ++in.verwijderdePersonen;
        }
        slots.push_back({PersoonRecord(p), false});
        in.personen.push_back(p);
    }
    if (!SchrijfBestand(bestand("sp"), DataBestand(144, slots))) return false;

    std::vector<OudSlot> geboortes, overlijdens, huwelijken, feiten, materiaal;
    for (std::uint32_t n = 1; n <= aantalPersonen; ++n) {
        if (n % 4 != 0) {
            OudeGeboorte g{n, OudeDatum(1800 + n % 100, 1 + (n + 1) % 12, 1 + n % 28), static_cast<std::uint32_t>(rng() % 86400000u),
                           tekstVan("pl", n)};
            geboortes.push_back({GeboorteRecord(g), false});
            in.geboortes.push_back(g);
        }
        if (n % 3 == 0) {
            OudOverlijden o{n, n % 9 == 0 ? 0u : static_cast<std::uint32_t>(rng() % 86400000u),
                            OudeDatum(1870 + n % 100, 1 + n % 12, 1 + (n + 3) % 28), static_cast<std::uint8_t>(n % 3), tekstVan("oz", n)};
            // Persons 3, 33, 63 and so on get a death record flagged as deleted. It is written to
            // the file but kept out of the expected contents.
            overlijdens.push_back({OverlijdenRecord(o), n % 30 == 3});
            if (n % 30 != 3) in.overlijdens.push_back(o);
        }
        // Pairs each chosen person with the next one, giving 1 with 2 and 7 with 8. The second
        // test drops the pair if the partner would lie beyond the last person.
        if (n % 6 == 1 && n + 1 <= aantalPersonen) {
            OudHuwelijk h{
                n, n + 1, n, static_cast<std::uint16_t>(n % 4), OudeDatum(1825 + n % 100, 1 + n % 12, 1 + n % 28), tekstVan("pl", n * 3)};
            huwelijken.push_back({HuwelijkRecord(h), false});
            in.huwelijken.push_back(h);
        }
        if (n % 2 == 0) {
            OudFeit f;
            f.eigenaar = n;
            f.soort = n % 11;
            f.beginDatum = OudeDatum(1900 + n % 100, 1 + n % 12, 1 + n % 28);
            // Each eighth person gets 16 characters, which fill the field without a terminating
            // zero; the others leave padding.
            f.postcode = n % 8 == 0 ? QByteArray("ABCDEFGHIJKLMNOP") : QByteArray("1234 AB");
            // The nine words differ from each other and between persons, 20 to 28 for person 2 and
            // 40 to 48 for person 4, so a mixed-up offset shows.
            for (int i = 0; i < 9; ++i)
                f.woorden[i] = n * 10 + static_cast<std::uint32_t>(i);
            feiten.push_back({FeitRecord(f), false});
            in.feiten.push_back(f);
        }
        if (n % 5 == 0) {
            // One to three items per person, order numbers with gaps; file names
            // shared between persons.
            const std::uint32_t items = 1 + n % 3;
            for (std::uint32_t k = 0; k < items; ++k) {
                OudMateriaalRecord m;
                m.persoon = n;
                m.bestandsnaam = tekstVan("op", n / 5 + k * 7);
                m.woord8 = tekstVan("op", n + k);
                m.vlaggen = static_cast<std::uint8_t>((n + k) % 2);
                m.soort = k % 4;
                // Orders descend 9, 6, 3, opposite to file order. With at most three items the
                // unsigned subtraction stays above zero.
                m.volgorde = 9 - 3 * k;
                // Taken before the push, so this is the zero-based slot of the record itself in
                // the file.
                m.record = static_cast<std::uint32_t>(materiaal.size());
                materiaal.push_back({MateriaalRecord(m), false});
                in.materiaal.push_back(m);
            }
        }
    }
    // Each size must equal the array length in the matching record builder. Writing stops at the
    // first failure.
    if (!SchrijfBestand(bestand("sr"), DataBestand(40, geboortes)) ||
        !SchrijfBestand(bestand("so"), DataBestand(40, overlijdens)) ||
        !SchrijfBestand(bestand("sh"), DataBestand(72, huwelijken)) ||
        !SchrijfBestand(bestand("sf"), DataBestand(64, feiten)) ||
        !SchrijfBestand(bestand("ma"), DataBestand(28, materiaal)))
        return false;

    // Three groups: a field rule with 8-bit text, a kinship selection, a rule
    // whose value fills all 65 characters.
    OudeConditie regel;
    regel.groep = 1;
    regel.soort = 1;
    regel.rubriek = 2;
    regel.veld = 5;
    regel.operator_ = 3;
    // The escape ends at EB because k is not a hexadecimal digit, so the value is four bytes.
    regel.waarde = QByteArray("Ho\xEBk");
    regel.getal = 17;
    regel.vlaggen = 3;
    OudeConditie verwanten;
    verwanten.groep = 2;
    verwanten.tweede = 1;
    verwanten.soort = 2;
    verwanten.keuzes = 0x1A;
    verwanten.graad = 4;
    OudeConditie lang;
    lang.groep = 3;
    lang.soort = 1;
    lang.waarde = QByteArray(65, 'x');
    in.condities = {regel, verwanten, lang};
    std::vector<OudSlot> condities;
    for (const OudeConditie& c : in.condities)
        condities.push_back({ConditieRecord(c), false});
    if (!SchrijfBestand(bestand("ci"), DataBestand(108, condities))) return false;

    std::vector<OudSlot> valueAdds;
    for (std::uint32_t n = 1; n <= aantalPersonen; n += 100) {
        OudeValueAdd v{n, 1,        static_cast<std::uint8_t>(n % 3), static_cast<std::uint8_t>(n % 5), 0xFF,
                       n, n * 2 + 1};
        valueAdds.push_back({ValueAddRecord(v), false});
        in.valueAdds.push_back(v);
    }
    if (!SchrijfBestand(bestand("mv"), DataBestand(16, valueAdds))) return false;

    OudGroepBlok eerste{kMagicVolgende, 1, {}};
    for (std::uint32_t n = 1; n <= std::min<std::uint32_t>(aantalPersonen, 50); ++n)
        eerste.personen.push_back(n);
    // From ten persons on, this is the number of the first deleted slot, so the list refers to a
    // person present only as deleted.
    eerste.personen.push_back(aantalPersonen + 10); // no such person
    OudGroepBlok tweede{kMagicVolgende, 2, {}};
    for (std::uint32_t n = 1; n <= aantalPersonen; n += 1000)
        tweede.personen.push_back(n);
    OudGroepBlok onbekend{kMagicVolgende, 99, {1, 2}}; // no such group
    // Group 3 has conditions but no list, and group 99 a list but no conditions, so neither file
    // can be assumed to cover the other.
    in.groeplijsten = {eerste, tweede, onbekend};
    if (!SchrijfBestand(bestand("gl"), Groeplijst(in.groeplijsten))) return false;

    // The middle bookmark matches neither a live nor a deleted person, as deleted numbers lie a
    // multiple of ten above the count. The last is at least 1, even for a tiny tree.
    in.bladwijzers = {1, aantalPersonen + 5, std::max<std::uint32_t>(aantalPersonen / 2, 1)};
    if (!SchrijfBestand(bestand("tb"), Bladwijzers(in.bladwijzers))) return false;

    // Five nodes in two top-level branches, three levels deep, including one with an empty title.
    // The tree is fixed apart from its text ids and is not recorded in inhoud.
    OudeKnoop categorie{QByteArray("Categorie \xEB"), 0, true, {}};
    categorie.kinderen.push_back({QByteArray("Notitie"), tekstVan("aa", 0), false, {}});
    categorie.kinderen.push_back(
        {QByteArray(), tekstVan("aa", 1), true, {{QByteArray("Dieper"), 0, false, {}}}});
    const std::vector<OudeKnoop> knopen = {categorie, {QByteArray("Los"), tekstVan("aa", 2), false, {}}};
    return SchrijfBestand(bestand("at"), Aantekeningen(knopen));
}

} // namespace oude_fixture
