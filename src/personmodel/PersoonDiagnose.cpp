/*
 * Turns an assembled person and its tree into a plain list of text lines, built anew on each call
 * with no state kept between calls. Lijst writes the media block and the status lines, then walks
 * the person's relation entries. KorteDump runs once for the shown person and again for the person
 * at the other end of each entry, so both sides of a link can be compared. TypeLabel and
 * Achtervoegsel form the start and the end of an entry's line.
 */
#include "personmodel/PersoonDiagnose.h"

#include "base/nsStirwen.h"
#include "person/Perel.h"
#include "person/RelatieIdx.h"
#include "personmodel/PersonComplete.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"

namespace PersoonDiagnose {

namespace {

const QString kIsGelijk = QString(80, QLatin1Char('='));
const QString kStreep = QString(80, QLatin1Char('-'));

QString Getal(std::int64_t n) { return QString::number(n); }

} // namespace

QString TypeLabel(std::int16_t type)
{
    const QString naam = RelatieTypeNaam(type);
    if (naam.isEmpty()) return {};
    // leftJustified pads but does not cut, so a type name longer than 20 characters stays whole
    // and pushes the number after it to the right.
    return naam.leftJustified(20, QLatin1Char(' '));
}

QString Achtervoegsel(const RELATIE_IDX& entry, bool metPartner)
{
    static const char* const kPartner[] = {", HUWELIJK", ", GEREGISTREERD", ", SAMENWONEN", ", OVERIG", ", GEEN"};
    static const char* const kOuderKind[] = {", BIOLOGISCH", ", ADOPTIE", ", PLEEG", ", STIEF", ", WETTIG"};
    static const char* const kGetuige[] = {", BURGERLIJK", ", KERKELIJK"};
    // The bounds in the cases below follow the array lengths and must change with them: a sub-kind
    // outside them gives no suffix instead of a read past the array. For RelatieKind, 1 gives ",
    // ADOPTIE" and 5 gives nothing.
    const std::int32_t sub = entry.Subsoort;
    switch (entry.Type) {
    case RelatiePartner:
        if (metPartner && sub >= 0 && sub < 5) return QString::fromLatin1(kPartner[sub]);
        return {};
    case RelatieOuder:
    case RelatieKind:
        if (sub >= 0 && sub < 5) return QString::fromLatin1(kOuderKind[sub]);
        return {};
    case RelatieGetuigeHuwelijk:
    case RelatieAlsGetuigeHuwelijk:
        if (sub >= 0 && sub < 2) return QString::fromLatin1(kGetuige[sub]);
        return {};
    default: return {};
    }
}

QStringList KorteDump(const Stamboom& boom, std::uint32_t persoon)
{
    QStringList regels;
    regels << QStringLiteral("PERSOON             ") + Getal(persoon);
    PERSOON_RELATIE lijst;
    boom.GetAlleRelaties(persoon, lijst);
    for (const PEREL& p : lijst)
        regels << TypeLabel(p.Relatie.Type) + Getal(p.Relatie.AnderePersoon) + QStringLiteral(", RELATIE ID ") +
                      Getal(p.Relatie.RelatieCode) + Achtervoegsel(p.Relatie, false);
    return regels;
}

QStringList Lijst(const PersonComplete& persoon, const Stamboom& boom)
{
    QStringList regels;
    regels << QStringLiteral("Materiaal") << QStringLiteral("---------")
           << QStringLiteral("Huidige: ") + Getal(persoon.HuidigeMediaIndex());
    const auto tekst = [&boom](std::uint32_t nummer) { return boom.TekstVan(stwf::MateriaalTekst, nummer); };
    for (const ARCHIVE& item : persoon.Materiaal) {
        regels << QStringLiteral("Volgorde: ") + Getal(item.Volgorde);
        regels << QStringLiteral("Path: [") + Getal(item.Pad) + QStringLiteral("] ") + tekst(item.Pad);
        regels << QStringLiteral("Omschrijving: [") + Getal(item.Titel) + QStringLiteral("] ") + tekst(item.Titel);
    }
    regels << QString() << QString() << kIsGelijk;
    const std::uint32_t nummer = persoon.Nummer();
    regels << QStringLiteral("KOPPELINGEN         ") + Getal(nummer) + QStringLiteral(" (") +
                  boom.PersoonRegel(persoon.Werk, false) + QStringLiteral(")");
    regels << QStringLiteral("record              ") + Getal(persoon.Werk.Persoon.Slot);
    // Declared outside the block, since the answer is needed after the filter has ended with it.
    bool publiceren = false;
    {
        // The filter is on for this thread alone while the question is asked.
        const nsStirwen::PrivacyScope filter(true);
        // The question is put to a copy, so the assembled person's own record stays as it was
        // whatever the call does with its argument.
        PERSOON_REC kopie = persoon.Werk;
        publiceren = boom.MagPubliceren(kopie, false) != 0;
    }
    regels << (publiceren ? QStringLiteral("Niet privacygevoelig") : QStringLiteral("Privacygevoelig"));
    regels << kStreep;
    regels << KorteDump(boom, nummer);
    PERSOON_RELATIE lijst;
    boom.GetAlleRelaties(nummer, lijst);
    for (const PEREL& p : lijst) {
        const std::uint32_t ander = p.Relatie.AnderePersoon;
        regels << QString() << kIsGelijk;
        // An entry can name a number without a person record. It is still listed, as "niet
        // gevonden", and its KorteDump still follows, so entries kept under that number show up
        // too.
        const std::optional<PERSOON_REC> gevonden = boom.Personenlijst().Find(ander);
        regels << TypeLabel(p.Relatie.Type) + Getal(ander) + QStringLiteral(" (") +
                      (gevonden ? boom.PersoonRegel(*gevonden, false) + QStringLiteral(")")
                                : QStringLiteral("niet gevonden)")) +
                      QStringLiteral(", RELATIE ID ") + Getal(p.Relatie.RelatieCode) + Achtervoegsel(p.Relatie, true);
        regels << kStreep;
        regels << KorteDump(boom, ander);
    }
    return regels;
}

} // namespace PersoonDiagnose
