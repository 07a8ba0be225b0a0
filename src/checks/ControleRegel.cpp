/*
 * Each builder function composes a complete row text, with CR LF between its lines, and tags it
 * with the kind of finding. The log sentence is not stored: Logregel derives it from row and tag
 * when it is written. Row messages built here go through the translation table, while the log
 * phrases are fixed Dutch. Meld handles one finding at a time; a caller with many findings can
 * call Logregel itself and write the lines in bulk, provided it does so before moving the row
 * away.
 */
#include "checks/ControleRegel.h"

#include "base/Log.h"
#include "base/Translate.h"

namespace {

const QString kRegeleinde = QStringLiteral("\r\n");

// The 64-bit parameter takes signed person numbers as well as unsigned codes and slots, so a code
// of 4000000000 prints as such and not as a negative number.
QString Nr(std::int64_t n)
{
    return QString::number(n);
}

// Ends at the bracket, because the separator differs per kind: a colon for the person rules, only
// a space for the parent codes.
QString Persoon(std::int32_t nummer)
{
    return QStringLiteral("Controle persoon [") + Nr(nummer) + QLatin1Char(']');
}

// Paar(12, 15) gives "Controle persoon [12] en [15]: ", separator included.
QString Paar(std::int32_t a, std::int32_t b)
{
    return Persoon(a) + QStringLiteral(" en [") + Nr(b) + QStringLiteral("]: ");
}

} // namespace

QString ControleMelding::Logregel() const
{
    switch (SoortRegel) {
    case Soort::Persoon:
        return Persoon(Regel.Persoon1) + QStringLiteral(": ") + Regel.Tekst;
    case Soort::Dubbel:
        return Paar(Regel.Persoon1, Regel.Persoon2) + Regel.Tekst;
    case Soort::OuderCodes:
        return Persoon(Regel.Persoon1) + QLatin1Char(' ') + Regel.Tekst;
    // The last two kinds log a fixed phrase and leave out the row text, so labels and test-mode
    // details appear only in the row.
    case Soort::RelatieCode:
        return Paar(Regel.Persoon1, Regel.Persoon2) + QStringLiteral("relatiecode niet uniek");
    case Soort::InternNummer:
        return Paar(Regel.Persoon1, Regel.Persoon2) + QStringLiteral("intern nummer niet uniek");
    }
    return QString();
}

namespace ControleRegels {

ControleMelding PersoonRegels(std::int32_t persoon, const QString& tekst)
{
    return {CONTROLE_REGEL(persoon, 0, 0, tekst), ControleMelding::Soort::Persoon};
}

ControleMelding Dubbel(std::int32_t a, std::int32_t b, const QString& tekst)
{
    return {CONTROLE_REGEL(a, b, 0, tekst), ControleMelding::Soort::Dubbel};
}

ControleMelding OuderCodes(std::int32_t persoon, const QString& label, const QString& melding)
{
    return {CONTROLE_REGEL(persoon, 0, 0, label + kRegeleinde + melding), ControleMelding::Soort::OuderCodes};
}

ControleMelding RelatiecodeNietUniek(std::int32_t eerste, std::int32_t tweede, const QString& regelEerste,
                                     const QString& regelTweede, std::uint32_t code, bool testModus)
{
    QString tekst = regelEerste + kRegeleinde + regelTweede + kRegeleinde +
                    Vertaal(QStringLiteral("Relatiecode niet uniek"));
    if (testModus) tekst += QStringLiteral(" (") + Nr(code) + QLatin1Char(')');
    return {CONTROLE_REGEL(eerste, tweede, 0, tekst), ControleMelding::Soort::RelatieCode};
}

// The number goes in as both persons, which matches the two label lines. The later record's label
// comes first, but the test-mode slots run from earlier to later.
ControleMelding InternNummerNietUniek(std::int32_t nummer, const QString& labelLater,
                                      const QString& labelEerder, std::uint32_t slotEerder,
                                      std::uint32_t slotLater, bool testModus)
{
    QString tekst = labelLater + kRegeleinde + labelEerder + kRegeleinde +
                    Vertaal(QStringLiteral("Intern nummer niet uniek")) + QStringLiteral(": ") + Nr(nummer);
    if (testModus)
        tekst += QStringLiteral(". Records# ") + Nr(slotEerder) + QStringLiteral(" en ") + Nr(slotLater);
    return {CONTROLE_REGEL(nummer, nummer, 0, tekst), ControleMelding::Soort::InternNummer};
}

// Only a missing label counts as unknown; a person whose label is empty gives an empty line.
QString PersoonOfOnbekend(const std::optional<QString>& label, std::int32_t nummer)
{
    if (label) return *label;
    return Vertaal(QStringLiteral("Persoon onbekend")) + QLatin1Char(' ') + Nr(nummer);
}

QString Start()
{
    return QStringLiteral("CONTROLEER ALLE PERSONEN: START");
}

QString Einde()
{
    return QStringLiteral("CONTROLEER ALLE PERSONEN: EINDE");
}

QString GeenBevindingen()
{
    return QStringLiteral("Controle personen: geen fouten of waarschuwingen");
}

QString Onderbroken()
{
    return QStringLiteral("Controle personen: onderbroken door gebruiker");
}

void Meld(const ControleMelding& melding, std::vector<CONTROLE_REGEL>& rijen)
{
    StwLog::Log(melding.Logregel());
    rijen.push_back(melding.Regel);
}

} // namespace ControleRegels
