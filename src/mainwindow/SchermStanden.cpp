/*
 * Turns a snapshot of the program's state into a map from control name to enabled, visible and
 * checked values, without touching a control. VerversSchermStanden picks one of two columns, with
 * or without persons, and with persons lays the states of the shown person over it. A control or
 * field that no rule mentions is missing from the answer and keeps the state it had on screen. A
 * rule that switches something on therefore needs a counterpart that switches it off.
 */
#include "mainwindow/SchermStanden.h"

#include <initializer_list>

namespace Scherm {

namespace {

// Writes into a map owned by the caller, which must outlive it. A later call for the same name and
// field replaces the earlier value, while the other two fields of that control stay as they were.
class Bouwer
{
public:
    explicit Bouwer(Standen& standen) : m_standen(standen) {}

    void Aan(std::initializer_list<const char*> namen, bool aan)
    {
        // Indexing makes an empty entry for a new name, so one call is enough to bring a control
        // into the answer. The names must match the object names exactly, as PasStandenToe skips a
        // name it cannot find.
        for (const char* naam : namen)
            m_standen[QString::fromLatin1(naam)].enabled = aan;
    }
    void Zichtbaar(std::initializer_list<const char*> namen, bool zichtbaar)
    {
        for (const char* naam : namen)
            m_standen[QString::fromLatin1(naam)].visible = zichtbaar;
    }
    // ZetStand makes an action checkable as soon as it receives a checked value, also when that
    // value is false.
    void Vinkje(const char* naam, bool aan) { m_standen[QString::fromLatin1(naam)].checked = aan; }

private:
    Standen& m_standen;
};

// The commands that follow the person: enabled by the person-dependent half
// with persons, disabled without.
constexpr std::initializer_list<const char*> kPersoonCommandos = {
    "ActPersoonVerwijder", "ActPersoonFeitNieuw", "ActPersoonFeitWijzig", "ActPersoonFeitVerwijder",
    "ActPersoonReferentieSet", "ActPersoonMateriaalToevoegen", "ActPersoonMateriaalVerwijderen",
    "MenuPersoonControleer", "MenuPersoonMaakTab", "MenuPersoonVerwijderTab", "MenuPersoonVerwijderTabNiet",
    "MenuPersoonBewerkTab", "MenuPersoonVerwijder", "Rapporten2", "Gezin1", "Feit1", "Bestand1", "Groep1",
    "Referentiepersoon2", "Bladwijzer1", "MitPersoonGroep", "ActGotoReferentie", "ActGotoVorige",
    "ActGotoVolgende", "ActGotoVorigePersoon", "ActGotoVolgendePersoon", "ButGotoVader", "ButGotoMoeder",
    "ButGotoGezin", "ButGotoPartner", "ButGotoKind"};

// Both columns use this one list, on with persons and off without, so an item added here is
// switched in both directions.
constexpr std::initializer_list<const char*> kVensterCommandos = {
    "MenuVensterSamenvatting", "ActVensterSamenvatting", "ActVensterPersonenlijst", "Rapporten1",
    "ActVensterRapporten", "MitGroepen", "ActVensterGroep", "MitVerwantschap", "ActVensterVerwantschap",
    "ActVensterKalender", "ActVensterStandaardInstelling", "Venster1", "ActVensterVenster", "SjabloonWizard1",
    "MitToonLeeftijdoverzicht", "MitToonMateriaal", "MitToonNotitie", "ActOvzKSTekst", "ActOvzKSGrafisch",
    "ActOvzGENTekst", "ActOvzGENGrafisch", "ActOvzPRS", "MitPrivacyFilter", "MitPrivacyFilterMH",
    "mitAutoComplete",
    // The reports of the person shown: the menu "Overzichten" with its five
    // items, and the tool button "Rapporten...".
    "MenuOverzichten", "Voorgeslacht1", "Persoonskaart1", "Nageslacht1", "Voorgeslacht2", "Nageslachtgrafisch1",
    "ButRapporten"};

void AltijdAan(Bouwer& b)
{
    b.Aan({"MenuBestand", "ActBestandOpen", "ActBestandAfsluiten", "MenuTaal", "MenuHelp",
           "ActBestandInstellingen"},
          true);
}

// Covers what depends on the tree and the program. The commands of the shown person are left to
// PersoonStanden, so with persons but nobody shown those keep their last state.
void MetPersonenKolom(const Toestand& t, Bouwer& b)
{
    const bool ro = t.readOnly;
    AltijdAan(b);
    b.Aan({"ActBestandNieuw", "ActBestandGedcomImport"}, !ro);
    // Saving needs both write access and something to save; a tree without changes leaves the
    // command grey.
    b.Aan({"ActBestandSave"}, !ro && t.wijzigingen);
    b.Aan({"menuBestandSluiten", "MitOpslaanAls", "ActBestandVeiligheidskopie", "Eigenschappen1", "MenuVenster",
           "MenuExtraNotities"},
          true);
    b.Aan({"ActBestandGedcomExport", "ActBestandSjabloonExport", "MenuBestandExportGedcom", "MenuBewerken",
           "MenuStamboomZoek", "ActStamboomZoeken"},
          true);
    b.Aan({"MitMateriaal"}, true);
    b.Aan({"MenuStamboomControleer", "MenuStamboomIntegriteit", "MenuStamboomReparatie",
           "MenuSTamboomTussenvoegselsConverteren", "ActBestandscontrole", "Onderhoud1"},
          !ro);
    b.Aan({"MenuPersoon"}, true);
    b.Aan({"ButNieuwPersoon", "ActPersoonNieuw", "ButVerwijderPersoon"}, !ro);
    b.Aan({"Alletabsverwijderen1"}, !ro && t.bladwijzerTabs);
    // Going somewhere starts from a shown person, so persons in the tree alone do not open this
    // menu.
    b.Aan({"MenuVensterGanaar"}, t.persoon.has_value());
    b.Aan({"ActReferentieOpheffen"}, !ro && t.referentie);
    b.Aan(kVensterCommandos, true);
    const bool online = t.onlineStatus != OnlineUit;
    b.Zichtbaar({"MitPrivacyFilterMH"}, online);
    b.Zichtbaar({"MenuPersoonOnlineZoekresultaat"}, online && t.onlineResultaat);
    // Visible and enabled are separate answers here: with online matching on, a result to show and
    // 0 matches, the item is visible but grey. The test on the person comes first because matches
    // can only be read when there is one.
    b.Aan({"MenuPersoonOnlineZoekresultaat"}, t.persoon && t.persoon->matches > 0);
    b.Zichtbaar({"MitMyHeritageMonitor"}, t.monitorAan);
    b.Aan({"mitReadOnly"}, true);
    b.Vinkje("mitReadOnly", ro);
    b.Zichtbaar({"menuStirwen", "mitLog", "TabDebug"}, t.testMode);
    b.Aan({"MenuItem4", "GetuigeGNieuw", "Feittoevoegen1"}, !ro);
}

// Applies without a tree and with a tree that has no persons yet. It names the person commands
// explicitly, because a control left out would stay enabled from the person shown before.
void ZonderPersonenKolom(const Toestand& t, Bouwer& b)
{
    const bool ro = t.readOnly;
    // An existing tree is not necessarily an open one. Adding the first person needs an open tree,
    // while closing and the properties below need only the tree object.
    const bool boomOpen = t.boom && t.open;
    AltijdAan(b);
    b.Aan({"ActBestandNieuw", "ActBestandGedcomImport"}, !ro);
    b.Aan({"ActBestandSave"}, false);
    b.Aan({"menuBestandSluiten", "MitOpslaanAls", "ActBestandVeiligheidskopie", "Eigenschappen1", "MenuVenster",
           "MenuExtraNotities"},
          t.boom);
    b.Aan({"ActBestandGedcomExport", "ActBestandSjabloonExport", "MenuBestandExportGedcom", "MenuBewerken",
           "MenuStamboomZoek", "ActStamboomZoeken"},
          false);
    b.Aan({"MenuStamboomControleer", "MenuStamboomIntegriteit", "MenuStamboomReparatie",
           "MenuSTamboomTussenvoegselsConverteren", "ActBestandscontrole", "Onderhoud1"},
          false);
    b.Aan({"MenuPersoon"}, boomOpen);
    b.Aan({"ButNieuwPersoon", "ActPersoonNieuw"}, boomOpen && !ro);
    b.Aan({"ButVerwijderPersoon", "Alletabsverwijderen1", "MenuVensterGanaar", "ActReferentieOpheffen"}, false);
    b.Aan(kVensterCommandos, false);
    const bool online = t.onlineStatus != OnlineUit;
    b.Zichtbaar({"MitPrivacyFilterMH"}, online);
    b.Zichtbaar({"MenuPersoonOnlineZoekresultaat"}, online);
    b.Aan({"MenuPersoonOnlineZoekresultaat"}, false);
    b.Zichtbaar({"MitMyHeritageMonitor"}, t.monitorAan);
    b.Aan({"mitReadOnly"}, true);
    b.Vinkje("mitReadOnly", ro);
    b.Zichtbaar({"menuStirwen", "mitLog", "TabDebug"}, false);
    b.Aan({"MitBronnen", "MitFeiten"}, false);
    b.Zichtbaar({"MitBronnen", "MitFeiten"}, false);
    b.Aan({"ActEditUndo", "ActEditCut", "ActEditPaste", "ActEditCopy", "ActEditDelete", "ActEditSelectAll"},
          false);
    b.Aan(kPersoonCommandos, false);
    b.Aan({"ActVensterMateriaal", "ActGotoVader", "ActGotoMoeder"}, false);
}

} // namespace

// Looks at the tree object and its count, not at the open flag, which PanelenVan does require.
bool MetPersonen(const Toestand& t)
{
    return t.boom && t.personen > 0;
}

// Exactly one of leeg and rechts is true, and links is only true together with rechts. An open
// tree with 0 persons gives the empty panel but keeps the idle handler.
Panelen PanelenVan(const Toestand& t)
{
    Panelen p;
    if (t.boom && t.open) {
        const bool personen = t.personen > 0;
        p.leeg = !personen;
        p.links = personen && t.toonPersonen;
        p.rechts = personen;
        return p;
    }
    p.leeg = true;
    p.links = false;
    p.rechts = false;
    // VerversScherm removes the idle handler on this flag, and this is the one branch that sets
    // it.
    p.idleWeg = true;
    return p;
}

Standen PersoonStanden(const Toestand& t)
{
    Standen standen;
    // The empty map means "change nothing", not "disable everything".
    if (!t.persoon) return standen;
    const PersoonToestand& p = *t.persoon;
    const bool ro = t.readOnly;
    Bouwer b(standen);
    b.Aan({"imgGeslacht", "imgBegrafenis", "ActPersoonVerwijder", "MenuPersoonVerwijder", "ActPersoonFeitNieuw",
           "Feittoevoegen1", "ActPersoonReferentieSet", "ActPersoonMateriaalToevoegen",
           "MitSelectieAanNieuweGroep", "GezinToevoegenOuder", "Vader1", "Moeder1", "Ouderkoppelen1",
           "Vaderkoppelen1", "Moederkoppelen1", "Ouderverwijderen1",
           "OuderZeker", "OuderWaarschijnlijk", "OuderTwijfelachtig", "OuderOnbetrouwbaar"},
          !ro);
    b.Aan({"Rapporten2", "Gezin1", "Feit1", "Bestand1", "Groep1", "Referentiepersoon2", "Bladwijzer1",
           "MenuVensterSamenvatting", "MitPersoonGroep"},
          true);
    b.Aan({"ActGotoReferentie"}, t.referentie);
    b.Aan({"MenuPersoonControleer"}, !ro && !p.uitgeslotenVanControle);
    b.Aan({"MenuPersoonMaakTab"}, !ro && !p.heeftBladwijzer);
    // Removal looks at the keep flag of the person's own bookmark, whereas the tick below follows
    // the bookmark at the active tab. A kept bookmark has to lose its flag before it can be
    // removed.
    b.Aan({"MenuPersoonVerwijderTab"}, !ro && p.heeftBladwijzer && !p.bladwijzerBehouden);
    b.Aan({"MenuPersoonVerwijderTabNiet", "MenuPersoonBewerkTab"}, !ro && p.heeftBladwijzer);
    b.Vinkje("MenuPersoonVerwijderTabNiet", p.heeftBladwijzer && p.actieveBladwijzerBehouden);
    const bool feiten = p.feiten > 0;
    b.Aan({"FeitVerwijderen"}, !ro && feiten);
    b.Aan({"ActPersoonFeitWijzig"}, p.feitPaginaActief && feiten);
    b.Aan({"ActPersoonFeitVerwijder"}, !ro && p.feitPaginaActief && feiten);
    // Removing media needs the person page in front, just as the fact commands above need the fact
    // page.
    b.Aan({"ActPersoonMateriaalVerwijderen"}, !ro && p.persoonPaginaActief && p.media > 0);
    // With no media both items stay enabled, as the first and last tests say.
    const bool eerste = p.media > 0 && p.mediaIndex == 0;
    // The index counts from 0: with 3 media, index 2 gives 2 + 1 == 3, so "next" is disabled, and
    // index 0 disables "previous".
    const bool laatste = p.media > 0 && p.mediaIndex + 1 == p.media;
    b.Aan({"ToonVorigGekoppeldBestand"}, !eerste);
    b.Aan({"ToonVolgendGekoppeldBestand"}, !laatste);
    b.Aan({"MenuGezinVerwijderenOuder"}, !ro && p.ouders > 0);
    b.Aan({"MenuGezinVerwijderenPartner", "RelatieVerwijderen"}, !ro && p.partners > 0);
    b.Aan({"MenuGezinVerwijderenKind"}, !ro && p.kinderen > 0);
    b.Aan({"ButGotoVader", "MenuVensterGanaarVader"}, p.vaderItems > 0);
    b.Aan({"ButGotoMoeder", "MenuVensterGanaarMoeder"}, p.moederItems > 0);
    // Childless and having children exclude each other. While the mark is set no child can be
    // added, and with 2 children the mark itself is disabled below.
    b.Aan({"KindNieuw", "Zoontoevoegen1", "Dochter1", "KindVerwijderen", "MenuGezinToevoegenKind", "Zoon1",
           "Dochter2"},
          !ro && !p.kinderloos);
    b.Aan({"_CHILLESS"}, !ro && p.kinderen == 0);
    b.Vinkje("_CHILLESS", !ro && p.kinderloos);
    b.Aan({"ButGotoKind", "PupGotoKind2"}, p.kinderen > 0);
    b.Aan({"KindZeker", "KindWaarschijnlijk", "KindTwijfelachtig", "KindOnbetrouwbaar"}, !ro && p.kinderen > 0);
    // The same exclusion for relations: the mark can be changed only with 0 partners, and while it
    // is set no partner can be added.
    b.Aan({"_RELALESS"}, !ro && p.partners == 0);
    b.Vinkje("_RELALESS", !ro && p.ongehuwd);
    b.Aan({"RelatieNieuw", "MenuGezinToevoegenPartner"}, !ro && !p.ongehuwd);
    b.Aan({"ButGotoPartner", "PupGotoPartner2"}, p.partners > 0);
    b.Aan({"_MARR", "_REGI", "_TOGE", "_OTHE", "_UNRE", "_NORE", "_MARR2", "_REGI2", "_TOGE2", "_OTHE2", "_UNRE2",
           "_NORE2", "PartnerZeker", "PartnerWaarschijnlijk", "PartnerTwijfelachtig", "PartnerOnbetrouwbaar"},
          !ro && p.partners > 0);
    // Witnesses of a relation only for a marriage (0) or a registered partnership (1).
    b.Aan({"GetuigeHNieuw"}, !ro && (p.relatievorm == 0 || p.relatievorm == 1));
    // One entry is not enough here, unlike for the father and mother buttons, which are enabled
    // from the first.
    b.Aan({"ButGotoGezin"}, p.gezinPopupItems > 1);
    b.Aan({"PupGotoGezin2"}, p.gezinMenuItems > 1);
    // Sex 0 enables the female-line reports and 1 the genealogies; for 2, not stated, both groups
    // are disabled.
    b.Aan({"Nageslachtvrouwelijkelijn1", "Nageslachtvrouwelijkelijn2", "NageslachtvrouwelijkelijnGrafisch1"},
          p.geslacht == 0);
    b.Aan({"Genealogie1", "GenealogieCBG1", "GenealogieGrafisch1"}, p.geslacht == 1);
    b.Aan({"ActGotoVolgende"}, p.vooruitStapel);
    b.Aan({"ActGotoVorige"}, p.terugStapel);
    b.Aan({"ActGotoVorigePersoon"}, p.positie != 0);
    // With 5 persons the last position is 4: 4 + 1 < 5 fails, so there is no next person. Position
    // 0 likewise has no previous one.
    b.Aan({"ActGotoVolgendePersoon"}, p.positie + 1 < p.aantalInVolgorde);
    b.Aan({"_INQUVAR1CAT"}, p.inquVar1);
    b.Aan({"_INQUVAR2CAT"}, p.inquVar2);
    b.Aan({"_INQUVAR3CAT"}, p.inquVar3);
    b.Aan({"ButKleur"}, p.persKleur);
    return standen;
}

Standen VerversSchermStanden(const Toestand& t)
{
    Standen standen;
    Bouwer b(standen);
    // Returns before the person's states are added, so these cannot enable again what this column
    // disabled.
    if (!MetPersonen(t)) {
        ZonderPersonenKolom(t, b);
        return standen;
    }
    MetPersonenKolom(t, b);
    for (auto& [naam, stand] : PersoonStanden(t)) {
        Stand& doel = standen[naam];
        // Tests whether the field holds a value, not whether that value is true, so a false from
        // the person's states is copied too. Empty fields keep what the column decided.
        if (stand.enabled) doel.enabled = stand.enabled;
        if (stand.visible) doel.visible = stand.visible;
        if (stand.checked) doel.checked = stand.checked;
    }
    return standen;
}

} // namespace Scherm
