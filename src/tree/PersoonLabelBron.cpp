/*
 * Builds the display labels of a listed set of persons in bulk, giving the text the tree itself
 * would give for one person at a time. The constructor does the gathering: it loads the name
 * texts, walks the relation index once alongside the list to collect partner links and count
 * children, and then fetches the event record of each distinct relation code. MakeBlock turns a
 * range of the list into labels from those tables, and reads only the person records through the
 * person list. The listed numbers must be strictly ascending, because the walk over the index
 * never steps back in the list. An index found out of order switches the labels to
 * Stamboom::PersoonLabel.
 */
#include "tree/PersoonLabelBron.h"

#include "person/Perel.h"
#include "store/TxtFile.h"
#include "tree/GebeurtenisLezer.h"
#include "tree/PersoonLabel.h"
#include "tree/BoomPerelBron.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <optional>

namespace {

const QString& GeenTekst()
{
    // Static, so that Tekst can return a reference to it that outlives the call.
    static const QString geen;
    return geen;
}

} // namespace

void PersoonLabelBron::NaamTeksten::Lees(TxtFile<char16_t>* bron, std::size_t personen)
{
    store = bron;
    if (!store) return;
    const std::uint32_t aantal = store->Count();
    // A store far larger than the list: its few texts are read one by one.
    if (aantal > 4 * personen + 4096) return;
    std::vector<std::pair<std::uint32_t, QString>> paren;
    paren.reserve(aantal);
    std::uint32_t hoogste = 0;
    for (std::uint32_t positie = 0; positie < aantal; ++positie) {
        std::uint32_t id = 0, alias = 0;
        QString tekst = store->TextAndAliasBySortedPosition(positie, id, alias);
        if (id == 0) continue;
        hoogste = std::max(hoogste, id);
        paren.emplace_back(id, std::move(tekst));
    }
    geheel = true;
    // Ids that lie close together get a table indexed by id, others a sorted list. With 1000 texts
    // a highest id of 3024 still gives a table of 3025 entries, and 3025 gives the list. An empty
    // store gets a table of one entry, so perId is not empty and each id finds no text.
    if (hoogste <= 2 * std::size_t(aantal) + 1024) {
        perId.resize(std::size_t(hoogste) + 1);
        for (auto& [id, tekst] : paren)
            perId[id] = std::move(tekst);
        return;
    }
    // The texts came in the store's sorted order, while Tekst searches by id.
    std::sort(paren.begin(), paren.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    gesorteerd = std::move(paren);
}

// The reference returned points into the tables or to buffer, so a caller that holds several texts
// at once needs a buffer for each.
const QString& PersoonLabelBron::NaamTeksten::Tekst(std::uint32_t id, QString& buffer) const
{
    if (id == 0) return GeenTekst();
    if (!geheel) {
        buffer = store ? store->Tekst(id) : QString();
        return buffer;
    }
    if (!perId.empty()) return id < perId.size() ? perId[id] : GeenTekst();
    const auto at = std::lower_bound(gesorteerd.begin(), gesorteerd.end(), id,
                                     [](const auto& paar, std::uint32_t waarde) { return paar.first < waarde; });
    return at != gesorteerd.end() && at->first == id ? at->second : GeenTekst();
}

PersoonLabelBron::PersoonLabelBron(const Stamboom& boom, std::span<const std::uint32_t> nummers)
    : m_boom(boom), m_nummers(nummers)
{
    const std::size_t n = nummers.size();
    m_achternamen.Lees(boom.Tekstbestand(stwf::Achternaam), n);
    m_tussenvoegsels.Lees(boom.Tekstbestand(stwf::Tussenvoegsel), n);
    m_voornamen.Lees(boom.Tekstbestand(stwf::Voornaam), n);
    m_afgeschermdeNaam = boom.Privacy().TextToPublish;

    // The links of the listed persons in one pass over the index, which holds
    // each person's links together in index order.
    m_partnersVan.assign(n + 1, 0);
    m_kinderen.assign(n, 0);
    // Partner links of list position j end up in m_partners from m_partnersVan[j] up to
    // m_partnersVan[j + 1]. The positions i and j start at zero in the callback, which relies on
    // getting the entire index in one call.
    boom.RelatieIdx.Doorloop([&](const RELATIE_IDX* e, std::uint32_t aantal) {
        std::size_t j = 0;
        std::uint32_t i = 0;
        while (i < aantal) {
            const std::uint32_t persoon = e[i].Persoon;
            std::uint32_t eind = i + 1;
            while (eind < aantal && e[eind].Persoon == persoon)
                ++eind;
            // Links of one person split by those of another must show a descent somewhere, so this
            // comparison also catches a person whose links are not together.
            if (eind < aantal && e[eind].Persoon < persoon) {
                // Out of order: every label is read from the tree itself.
                m_perPersoon = false;
                return;
            }
            // Listed persons without links get an empty range. For the list 3, 5, 9, with two
            // partner links for 5 and one for 9, m_partnersVan becomes 0, 0, 2, 3.
            while (j < n && nummers[j] < persoon)
                m_partnersVan[++j] = std::uint32_t(m_partners.size());
            if (j < n && nummers[j] == persoon) {
                for (std::uint32_t k = i; k < eind; ++k) {
                    if (e[k].Type == RelatiePartner) m_partners.push_back(e[k]);
                    if (e[k].Type == RelatieKind) ++m_kinderen[j];
                }
                m_partnersVan[++j] = std::uint32_t(m_partners.size());
            }
            i = eind;
        }
        // Persons listed after the last one with links need their end offset too.
        while (j < n)
            m_partnersVan[++j] = std::uint32_t(m_partners.size());
    });
    if (!m_perPersoon) {
        m_partners.clear();
        m_partners.shrink_to_fit();
        return;
    }

    // The relation-event record of every partner link: the index entry of its
    // code and the record it leads to, as Stamboom::LeesHuwelijk reads them.
    std::vector<std::uint32_t> codes;
    codes.reserve(m_partners.size());
    for (const RELATIE_IDX& e : m_partners)
        if (e.RelatieCode != 0) codes.push_back(e.RelatieCode);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    auto& self = const_cast<Stamboom&>(boom);
    GebeurtenisLezer::Tabel<HUWELIJK> tabel;
    // Loading the whole table pays only for many codes: 5000 codes load a table of up to 24096
    // records, while fewer than 4096 codes are read one by one.
    const bool geheel = codes.size() >= 4096 && self.Huwelijken.Count() <= 4 * codes.size() + 4096;
    if (geheel) tabel.Laad(self.Huwelijken);
    m_gebeurtenissen.reserve(codes.size());
    for (const std::uint32_t code : codes) {
        Gebeurtenis g;
        g.code = code;
        g.entry = self.HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
        // The entry counts only if it carries the code asked for.
        if (g.entry.RelatieCode == code) {
            const std::uint32_t slot = g.entry.Record;
            if (geheel && slot < tabel.records.size()) {
                g.gevonden = tabel.inGebruik[slot] != 0;
                if (g.gevonden) g.record = tabel.records[slot];
            } else {
                g.gevonden = self.Huwelijken.LeesRecordUitDataBestand(g.record, slot) == objDataFile::LeesOk;
            }
        }
        // Added even when no record was found, and in ascending order of code, which the binary
        // search in GebeurtenisVan needs.
        m_gebeurtenissen.push_back(g);
    }
}

const PersoonLabelBron::Gebeurtenis* PersoonLabelBron::GebeurtenisVan(std::uint32_t code) const
{
    const auto at = std::lower_bound(m_gebeurtenissen.begin(), m_gebeurtenissen.end(), code,
                                     [](const Gebeurtenis& g, std::uint32_t waarde) { return g.code < waarde; });
    return at != m_gebeurtenissen.end() && at->code == code ? &*at : nullptr;
}

// Position i of the list is written to labels and bestaat at i - van, so both need room for tot -
// van entries. The label of a person that does not exist is left untouched.
void PersoonLabelBron::MakeBlock(std::size_t van, std::size_t tot, bool achternaamEerst, QString* labels,
                                 std::uint8_t* bestaat) const
{
    const objPersonenLijst& lijst = m_boom.Personenlijst();
    std::vector<PERSOON_REC> personen;
    lijst.Blok(m_nummers.data() + van, tot - van, personen, true);
    if (!m_perPersoon) {
        for (std::size_t i = van; i < tot; ++i) {
            const PERSOON_REC& r = personen[i - van];
            bestaat[i - van] = r.Persoon.Nummer != 0;
            if (r.Persoon.Nummer != 0) labels[i - van] = m_boom.PersoonLabel(r, achternaamEerst);
        }
        return;
    }
    // The partners of the block, each decided as GeefPersoon decides it.
    std::vector<std::uint32_t> partnerNummers;
    partnerNummers.reserve(m_partnersVan[tot] - m_partnersVan[van]);
    for (std::uint32_t k = m_partnersVan[van]; k < m_partnersVan[tot]; ++k)
        partnerNummers.push_back(m_partners[k].AnderePersoon);
    std::vector<PERSOON_REC> partners;
    lijst.Blok(partnerNummers.data(), partnerNummers.size(), partners, true);

    PERSOON_RELATIE relaties;
    std::vector<LabelPartner> delen;
    QString b1, b2, b3, b4;
    for (std::size_t i = van; i < tot; ++i) {
        const PERSOON_REC& r = personen[i - van];
        const PERSOON& p = r.Persoon;
        if (p.Nummer == 0) {
            bestaat[i - van] = 0;
            continue;
        }
        // Stamboom::GetRelaties of the partner links, as PersoonLabel asks it.
        relaties.clear();
        for (std::uint32_t k = m_partnersVan[i]; k < m_partnersVan[i + 1]; ++k) {
            // partners starts at the block's first link: if that is link 40, link 42 is
            // partners[2]. Each link belongs to one list position, so its record can be moved out
            // below.
            PERSOON_REC& partner = partners[k - m_partnersVan[van]];
            if (partner.Persoon.Nummer == 0) continue;
            PEREL perel;
            perel.Relatie = m_partners[k];
            perel.Persoon = std::move(partner);
            HUWELIJK h;
            // Stays the relation form when the link has no event record; the partner is still
            // shown.
            h.Relatievorm = RelatievormOnbekend;
            if (const Gebeurtenis* g = GebeurtenisVan(perel.Relatie.RelatieCode); g && g->gevonden)
                HuwelijkNaPrivacy(m_boom, g->entry, g->record, h, true);
            perel.NeemRelatieOver(h);
            relaties.push_back(std::move(perel));
        }
        // Stable sorts keep partners that compare equal in index order.
        if (relaties.size() > 1) {
            if (p.Vlag(PersoonVlag::EigenVolgordePartners)) {
                std::stable_sort(relaties.begin(), relaties.end(), PerelVolgnummerLess);
            } else {
                const BoomPerelBron bron(m_boom);
                std::stable_sort(relaties.begin(), relaties.end(), PerelLess(&bron));
            }
        }
        delen.clear();
        for (const PEREL& perel : relaties)
            delen.push_back({perel.Relatievorm, perel.RelatieDatum, perel.EindDatum});

        // Stamboom::PersoonRegel, form 4: the first names, else the call name.
        const QString& voornamen = m_voornamen.Tekst(p.Voornamen, b1);
        const QString& roepnaam = m_voornamen.Tekst(p.Roepnaam, b2);
        const QString& tussenvoegsel = m_tussenvoegsels.Tekst(p.Tussenvoegsel, b3);
        // Tested before the cast, which would turn -1 into the text id 4294967295.
        const QString& achternaam = p.Achternaam == -1
                                        ? m_afgeschermdeNaam
                                        : m_achternamen.Tekst(static_cast<std::uint32_t>(p.Achternaam), b4);
        labels[i - van] =
            PersoonLabelTekst(PersoonRegelTekst(!voornamen.isEmpty() ? voornamen : roepnaam, tussenvoegsel,
                                                achternaam, achternaamEerst),
                              p, delen, m_kinderen[i]);
        bestaat[i - van] = 1;
    }
}
