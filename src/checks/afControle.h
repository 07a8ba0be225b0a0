#pragma once
// The person checker: tests one person against the consistency rules (groups 1
// to 10) and two persons for being one person entered twice. It reads through a
// ControleBron (the check image of a run, or the open tree for one person) and
// never writes: the age rule's marking as deceased comes back as a proposal
// that the caller confirms and applies (MarkeerOverleden).
//
// The options and today's date come in as values when the checker is made, so
// a check on a worker never reads settings the window thread writes, and a
// test fixes the date.

#include "checks/ControleBron.h"
#include "settings/Nsprogrammasettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Stamboom;

struct ControleOpties
{
    Nsprogrammasettings::TCheck Check; // the switches and the age limit
    std::uint32_t Vandaag = 0;         // today as a packed date

    // The options as last stored in the program settings, and today's date.
    static ControleOpties UitInstellingen();
};

// The age rule's proposal to mark a living person deceased.
struct OverlijdensVoorstel
{
    std::uint32_t Persoon = 0;
    std::uint32_t Jaren = 0;
};

// The findings of one person: the label and one line per finding.
struct ControleUitkomst
{
    QString Label;
    QStringList Regels; // without line ends
    // The age finding waiting for the outcome of the marking, and its proposal.
    int VoorstelRegel = -1;
    std::optional<OverlijdensVoorstel> Voorstel;

    bool Leeg() const { return Regels.isEmpty(); }
    // The findings text: empty without findings, else the label and every
    // finding, each line ended by CR LF. The age finding says the person was
    // marked deceased only when gemarkeerd (the marking was written).
    QString Tekst(bool gemarkeerd = false) const;
};

class afControle
{
public:
    explicit afControle(const ControleOpties& opties);
    ~afControle();

    // Attaches the source the rules read (not owned) and answers the checker.
    afControle& SetDataFile(const ControleBron* bron);

    // Runs the rule groups for the person. Writes "niet gevonden" to the log for
    // an unknown number.
    ControleUitkomst Controleer(std::int32_t nummer);
    // The findings text of Controleer; an age finding reads "(niet gemarkeerd
    // als overleden)", as the checker writes nothing.
    QString CheckPerson(std::int32_t nummer) { return Controleer(nummer).Tekst(false); }

    // Empty, or the labels of A and B and "Personen mogelijk gelijk.".
    QString CheckDuplicate(std::int32_t a, std::int32_t b);
    // Whether the two persons' relations of a link type agree; the same answer
    // whichever person is A.
    bool SameRelations(const ControlePersoon& a, const ControlePersoon& b, std::int16_t soort, bool volgordeA,
                       bool volgordeB) const;

    // Applies a proposal: sets the deceased flag on the person list's record and
    // writes it (stamped), then logs the marking. False when the person is gone
    // or the write failed; the caller then keeps "(niet gemarkeerd als overleden)".
    static bool MarkeerOverleden(Stamboom& boom, const OverlijdensVoorstel& voorstel);

private:
    struct Gezin;
    // The translation of a finding text, looked up once per checker: a run
    // translates with the table it started with.
    const QString& V(const char* tekst) const;
    void Geslacht(const ControlePersoon& p, ControleUitkomst& u) const;
    void Leeftijd(const ControlePersoon& p, ControleUitkomst& u) const;
    void Levenloos(const ControlePersoon& p, ControleUitkomst& u);
    void EigenDatums(const ControlePersoon& p, ControleUitkomst& u) const;
    void Broers(const ControlePersoon& p, ControleUitkomst& u);
    void Partners(const ControlePersoon& p, ControleUitkomst& u);
    void Kinderen(const ControlePersoon& p, ControleUitkomst& u);
    void Ouders(const ControlePersoon& p, ControleUitkomst& u);
    void Feiten(const ControlePersoon& p, ControleUitkomst& u);
    void BiologischeOuders(const ControlePersoon& p, ControleUitkomst& u);
    // The kept family of these parents, if any.
    std::shared_ptr<const Gezin> BewaardGezin(const std::vector<ControleRelatie>& ouders);
    // Collects the family of these parents (kept when it is large).
    std::shared_ptr<const Gezin> MaakGezin(const std::vector<ControleRelatie>& ouders);

    ControleOpties m_opties;
    const ControleBron* m_bron = nullptr;
    // Families of many children, kept while the source cannot change, so that
    // the children of one parent are collected once, not once per child.
    std::map<std::vector<std::uint32_t>, std::shared_ptr<const Gezin>> m_gezinnen;
    // Buffers reused from person to person.
    std::vector<ControleRelatie> m_lijst;
    std::vector<ControleRelatie> m_partners;
    std::vector<ControleRelatie> m_ouders;
    std::vector<ControleRelatie> m_kinderen;
    std::vector<std::uint32_t> m_gezinKinderen;
    std::vector<std::uint32_t> m_sleutel;
    std::vector<ControleFeit> m_feiten;
    mutable std::unordered_map<const char*, QString> m_vertaald;
};
