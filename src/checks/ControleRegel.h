#pragma once
// One finding of the data checks as the check list shows it, and the one place
// where every row text and its log line are built.
//
// A row text is a series of lines ended by CR LF: the label of Persoon1 when it
// is not 0, the label of Persoon2 when it is not 0, then the messages. The
// check list shows the label lines in bold.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct CONTROLE_REGEL
{
    std::int32_t Persoon1 = 0; // 0: the finding concerns no person
    std::int32_t Persoon2 = 0; // 0: the finding concerns one person
    std::int32_t Keuze = 0;    // selected person in the check list: 0 the first, 1 the second
    QString Tekst;

    CONTROLE_REGEL() = default;
    CONTROLE_REGEL(std::int32_t persoon1, std::int32_t persoon2, std::int32_t keuze, QString tekst)
        : Persoon1(persoon1), Persoon2(persoon2), Keuze(keuze), Tekst(std::move(tekst))
    {
    }
    friend bool operator==(const CONTROLE_REGEL&, const CONTROLE_REGEL&) = default;
};

// A row and the log line written just before it is appended. The line is made
// from the row when it is written, so a run of many findings keeps one text
// per finding.
struct ControleMelding
{
    enum class Soort : std::uint8_t
    {
        Persoon,        // "Controle persoon [n]: " and the row text
        Dubbel,         // "Controle persoon [a] en [b]: " and the row text
        OuderCodes,     // "Controle persoon [n] " and the row text
        RelatieCode,    // "Controle persoon [a] en [b]: relatiecode niet uniek"
        InternNummer    // "Controle persoon [n] en [n]: intern nummer niet uniek"
    };
    CONTROLE_REGEL Regel;
    Soort SoortRegel = Soort::Persoon;

    QString Logregel() const;
};

namespace ControleRegels {

// The findings text of the person rules (label first).
ControleMelding PersoonRegels(std::int32_t persoon, const QString& tekst);
// A possible duplicate: the text of the duplicate test (both labels first).
ControleMelding Dubbel(std::int32_t a, std::int32_t b, const QString& tekst);
// An inconsistency of a person's parent relation codes.
ControleMelding OuderCodes(std::int32_t persoon, const QString& label, const QString& melding);
// A relation code that two persons' entries share; one row of the two per
// clash. A person's line is its label, or "Persoon onbekend" and its number
// (PersoonOfOnbekend). In test mode the code follows the message.
ControleMelding RelatiecodeNietUniek(std::int32_t eerste, std::int32_t tweede, const QString& regelEerste,
                                     const QString& regelTweede, std::uint32_t code, bool testModus);
// A person number held by two records of the person file; in test mode the
// record positions of the earlier and the later follow.
ControleMelding InternNummerNietUniek(std::int32_t nummer, const QString& labelLater,
                                      const QString& labelEerder, std::uint32_t slotEerder,
                                      std::uint32_t slotLater, bool testModus);
// The line of a person in a relation-code row: the label, or "Persoon onbekend"
// and the number when no person has that number.
QString PersoonOfOnbekend(const std::optional<QString>& label, std::int32_t nummer);

// The log lines of a run of the check wizard.
QString Start();
QString Einde();
QString GeenBevindingen();
QString Onderbroken();

// Writes the log line, then appends the row.
void Meld(const ControleMelding& melding, std::vector<CONTROLE_REGEL>& rijen);

} // namespace ControleRegels
