#pragma once
// The assembled person: everything the person window shows about one person of
// the open tree, gathered in one object, and every field of it read and changed
// by its field code ("_SURN", "_BIRTDATE", "_MARR2" ...).
//
// Loading only reads the tree. A setter changes the working copy of the record
// concerned and stores it at once through the tree's record operations; when
// the tree refuses or cannot write, the copy is put back, so the instance never
// holds a change that is not stored. The owner reloads after every change.
//
// The instance belongs to the thread that made it (the main window's thread).
// The group persons list is the one part a worker computes: the worker hands its
// result to the owner's thread, which takes it over (GroepPersonenOvernemen).

#include "person/Levensloop.h"
#include "person/Perel.h"
#include "person/PersoonRec.h"
#include "store/JoinFile.h"
#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class OverzichtRooster;
class Stamboom;

// The stored online-match data of a person. Without another one installed the
// assembled person reads the tree's own match records and value-adds.
class OnlineMatchBron
{
public:
    virtual ~OnlineMatchBron() = default;
    // The person's match record of the match kind; false when there is none.
    virtual bool MatchVanPersoon(Stamboom& boom, std::uint32_t persoon, std::int32_t soort,
                                 MyHeritageMatch& uit) const = 0;
    // The value-adds of a match record of one match type (1 record matches,
    // 2 smart matches; 0 every type).
    virtual std::vector<MyHeritageValueAdd> ValueAddLijst(Stamboom& boom, const MyHeritageMatch& match,
                                                          std::int32_t matchType) const = 0;
};

// A partner relation: its relation-event record and the witnesses of its event.
struct Relatie
{
    HUWELIJK Huwelijk;
    PERSOON_RELATIE Getuigen;
};

class PersonComplete
{
public:
    // Loads at once when both boom and persoon are given.
    PersonComplete(Stamboom* boom, std::uint32_t persoon, bool levensloopWissen);
    PersonComplete(const PersonComplete&) = delete;
    PersonComplete& operator=(const PersonComplete&) = delete;

    // ---- loading

    void Load(bool levensloopWissen);
    void LoadMedia();
    void LoadMyHeritage();
    void LoadChildren();

    // ---- selection

    // From a grid row: "_CHIL" (children grid) or "_RELA" (partner grid); any
    // other token changes nothing and answers true.
    bool SelectRelation(std::int32_t token, std::int32_t reserve, std::int32_t rij);
    PEREL CurrentPartner() const;
    PERSOON_RELATIE CurrentRelationWitnesses() const;
    // The relation-event record of the selected relation; the default record
    // while none is selected.
    const HUWELIJK& CurrentRelation() const;
    // False without a selected relation; else true when it has witnesses or any
    // of the fourteen event fields of its record (banns, relation, church,
    // divorce and the note) is set.
    bool CurrentRelationHasData() const;
    // The relation form with date, place and divorce of the current partner;
    // without partners "Ongehuwd" or "Partner".
    QString CurrentRelationText() const;
    std::uint32_t MaterialCount() const { return std::uint32_t(Materiaal.size()); }
    ARCHIVE MediaAt(std::int32_t rij) const;
    ARCHIVE CurrentMedia() const;
    std::int32_t SelectMedia(std::int32_t rij);
    std::uint32_t CurrentMediaNumber() const;

    // ---- properties by field code (PersonCompleteVelden.cpp)

    QString TextProperty(bool zetten, const QString& veldcode, const QString& waarde);
    std::int32_t NumberProperty(bool zetten, const QString& veldcode, std::int32_t waarde);
    bool FlagProperty(bool zetten, const QString& veldcode, bool waarde);
    QString SetTextProperty(const QString& veldcode, const QString& waarde);
    std::int32_t SetNumberProperty(const QString& veldcode, std::int32_t waarde);
    bool SetFlagProperty(const QString& veldcode, bool waarde);
    bool GetFlag(const QString& veldcode, bool standaard) { return FlagProperty(false, veldcode, standaard); }

    // ---- overview grids (PersonCompleteOverzicht.cpp)
    //
    // Every data text in a cell (names, labels, places, sources, notes, group
    // names) is escaped with HtmlEscape before the cell's own markup is put
    // around it, and the finished cell is not escaped again, so a name shows as
    // it is written and only the program's own tags and anchors are markup.

    // Fills the grid with the list of the field token: "_FATH" parents, "_FAMI"
    // siblings, "_RELA" partners, "_CHIL" children (text in column 1, the person
    // number in column 2's numbers), "_WITN" witness acts, "_BIRW", "_DERW" and
    // "_MARW" witnesses, "_GROU" groups and "_FACT" facts (column 0 on). Any
    // other token only clears cell (0,0). The grid's selection handler is
    // detached while it is filled.
    void FillOverviewGrid(std::int32_t token, OverzichtRooster& rooster);
    // One person row. type: 0 relation witnesses, 1 partners, 2 parents, 3
    // children, 6 siblings, 9 birth and 10 death witnesses. prefix is markup
    // (the caller's own text, escaped); image -1 for no picture in front.
    QString RelationHtml(const PERSOON_REC& record, const RELATIE_IDX& entry, std::int32_t type,
                         const QString& prefix, std::int32_t image) const;
    // The certainty and sex pictures in front of a row, by the settings.
    QString RowIcons(const PERSOON_REC& record, const RELATIE_IDX& entry) const;
    // The children can be listed without saying which partner they belong to.
    bool ChildrenOfOneRelation() const;

    // ---- manual order of children and partners (PersonCompleteVolgorde.cpp)
    //
    // Order numbers are rewritten in the relation index and written at once;
    // when the index refuses the write, or cannot write, every order number of
    // the call is put back in memory, so the lists and the file agree. Each
    // answers false then (and when nothing could be done).

    // Moves the child at the row one place down (+1) or up (-1) and mirrors the
    // new order to each child's other parent; the children are loaded again.
    bool MoveChild(std::int32_t rij, std::int32_t richting);
    // Sets the other parent's manual child order and copies the child's order
    // number into the other parent's entry for the child.
    bool MirrorChildOrder(std::int32_t rij);
    // Sets or clears the manual child order of the child's other parent.
    bool SetChildManualOrder(std::int32_t rij, bool vlag);
    // Manual order from now on; children start in the order of their person
    // numbers, partners in the order shown.
    bool SwitchChildrenToManualOrder();
    bool SwitchPartnersToManualOrder();
    // The other parent of the child at the row (the first parent of the child
    // entry's sub-kind of the sex opposite to the person's), 0 when none.
    std::uint32_t AndereOuder(std::int32_t rij) const;

    // ---- linking

    // Why the person kandidaat may not be linked as a child of this person: an
    // ancestor ("Voorouder van de persoon kan niet als kind gekoppeld worden") or
    // a descendant ("Nageslacht van de persoon kan niet als kind gekoppeld
    // worden"); empty when it may.
    QString KindKoppelingWeigering(std::uint32_t kandidaat) const;
    // The ancestors and descendants, collected when first asked after a load:
    // a person with a long line is shown without walking it.
    const std::map<std::uint32_t, PERSOON_REC>& Voorouders() const;
    const std::map<std::uint32_t, PERSOON_REC>& Nazaten() const;

    // ---- group persons

    // The load the persons of a group are asked for: a worker passes it back with
    // its result, so a result asked before a reload is not taken over.
    std::uint64_t GroepPersonenOpdracht() const { return m_laadTeller; }
    // Takes over the worker's result on the owner's thread; false for a result of
    // an earlier load. Called on any other thread it throws StwError.
    // The members are person numbers in display order: a group of a million
    // members is a few megabytes, where copies of their records would be hundreds.
    bool GroepPersonenOvernemen(std::uint64_t opdracht, std::vector<std::uint32_t> personen);
    const std::vector<std::uint32_t>& GroepPersonen() const { return m_groepPersonen; }

    // ---- hooks

    // Gives back the one it replaces; an empty one puts the tree's own back.
    static std::shared_ptr<const OnlineMatchBron> ZetOnlineMatchBron(std::shared_ptr<const OnlineMatchBron> bron);
    // Asked after a material title was changed: the material window, when it is
    // open, fills its grid again. Gives back the one it replaces.
    using MateriaalVensterVernieuwen = std::function<void()>;
    static MateriaalVensterVernieuwen ZetMateriaalVensterVernieuwen(MateriaalVensterVernieuwen vernieuwen);

    // ---- members, read by the person pages

    Stamboom* Boom() const { return m_boom; }
    std::uint32_t Nummer() const { return m_nummer; }
    std::uint32_t HuidigeRelatieCode() const { return m_relatieCode; }
    std::int32_t HuidigeRelatieIndex() const { return m_relatieIndex; }
    std::int32_t HuidigeMediaIndex() const { return m_mediaIndex; }

    std::uint8_t Vlag = 0;
    PERSOON_REC Gesynchroniseerd;
    std::vector<ARCHIVE> Materiaal;
    PERSOON_REC Werk;
    GEBOORTE Geboorte;
    OVERLIJDEN Overlijden;
    std::vector<Relatie> Relaties;
    std::vector<FEIT> Feiten;
    std::vector<GROEP> Groepen;
    std::vector<BRON_KOPPELING> BronKoppelingen;
    std::vector<Levensloop> LevensloopLijst;
    PERSOON_RELATIE Ouders;
    PERSOON_RELATIE Partners;
    PERSOON_RELATIE Kinderen;
    PERSOON_RELATIE BroersZussen;
    PERSOON_RELATIE GeboorteGetuigen;
    PERSOON_RELATIE OverlijdenGetuigen;
    PERSOON_RELATIE Getuigenissen;
    MyHeritageMatch Match{};
    std::vector<MyHeritageValueAdd> ValueAdds1;
    std::vector<MyHeritageValueAdd> ValueAdds2;

private:
    static MateriaalVensterVernieuwen HuidigVernieuwen();
    // Collects both, once per load.
    void VulEigenLijn() const;
    void VulLijn(std::int16_t type, std::map<std::uint32_t, PERSOON_REC>& lijn) const;
    // Person write of the working record over the synchronised one; on failure
    // the working record is put back.
    bool PersoonSchrijven();
    bool GeboorteSchrijven(const GEBOORTE& vorig);
    bool OverlijdenSchrijven(const OVERLIJDEN& vorig);
    bool RelatieSchrijven(const HUWELIJK& vorig);

    // The tables' text, date, time and whole-number fields.
    bool TekstVeld(std::int32_t token, bool zetten, const QString& waarde, QString& uit);
    bool BijzonderTekstVeld(std::int32_t token, bool zetten, const QString& waarde, QString& uit);
    bool RelatieVlag(std::int32_t token, bool zetten, bool waarde, bool& uit);
    bool PersoonVlagMetRegel(std::int32_t token, bool zetten, bool waarde, bool& uit);
    QString MateriaalTitel(bool zetten, const QString& waarde);
    bool OverlijdenGegevensAanwezig() const;

    // Overview grids.
    void VulPersonen(OverzichtRooster& rooster, const PERSOON_RELATIE& lijst, std::int32_t type,
                     const std::function<QString(std::size_t)>& prefix);
    void VulGetuigen(OverzichtRooster& rooster, const PERSOON_RELATIE& lijst, std::int32_t type,
                     const std::function<QString(const PEREL&)>& prefix);
    void VulGetuigenissen(OverzichtRooster& rooster);
    void VulGroepen(OverzichtRooster& rooster);
    void VulFeiten(OverzichtRooster& rooster);
    QString KindPrefix(const PEREL& kind) const;
    void HuidigeRelatieGeldig();

    // Ordering: writes the other parent with the manual child order set or
    // cleared; false when that write failed.
    bool AndereOuderVlag(std::uint32_t ouder, bool vlag);
    // The other parent's entry for the child at the row with the child entry's
    // order number, when it exists.
    std::optional<RELATIE_IDX> GespiegeldeVolgorde(std::int32_t rij) const;

    Stamboom* m_boom = nullptr;
    std::uint32_t m_nummer = 0;
    std::uint32_t m_relatieCode = 0;
    std::int32_t m_relatieIndex = -1;
    std::int32_t m_mediaIndex = -1;
    std::uint64_t m_laadTeller = 0;
    std::uint32_t m_eigenaarThread = 0;
    const ARCHIVE m_leegMateriaal{};
    const HUWELIJK m_leegHuwelijk{};
    const PEREL m_leegePartner{};
    const PERSOON_RELATIE m_legeRelaties{};
    std::vector<std::uint32_t> m_groepPersonen;
    mutable bool m_eigenLijnGevuld = false;
    mutable std::map<std::uint32_t, PERSOON_REC> m_voorouders;
    mutable std::map<std::uint32_t, PERSOON_REC> m_nazaten;
};
