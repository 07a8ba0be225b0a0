// The overview grids of the person window: the lists of the assembled person
// written as rows of grid markup.

#include "personmodel/OverzichtRooster.h"
#include "personmodel/PersonComplete.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "person/FeitBron.h"
#include "settings/nsStirwenSettings.h"
#include "tags/TagTokenNumbers.h"
#include "tree/Stamboom.h"

#include <algorithm>

namespace {

// n goes in as digits only, so this markup needs no escaping.
QString Plaatje(std::int64_t n)
{
    return QStringLiteral("<IMG src=\"idx:") + QString::number(n) + QStringLiteral("\">");
}

// A program word in a cell: translated, and escaped like data, since a
// translation table is a text of its own.
QString Woord(const char* woord)
{
    return HtmlEscape(Vertaal(QString::fromUtf8(woord)));
}

QString Haakwoord(const char* woord)
{
    return QStringLiteral("[") + Woord(woord) + QStringLiteral("] ");
}

// The grids keep at least one row: an empty list gives 1, a list of three gives 3. The fillers
// blank that remaining row separately, because no list entry overwrites it.
int Rijen(std::size_t n)
{
    return std::max(1, int(n));
}

// The word of a witness act: by the kind and sub-kind of the witness's entry;
// nullptr for none.
const char* GetuigenisWoord(const PEREL& p)
{
    // Kinds 15 and 17 share their words, and so do 16 and 18. Within each pair, sub-kind 0 is the
    // civil declaration and any other value the ceremony.
    const std::int32_t sub = p.Relatie.Subsoort;
    switch (p.Relatie.Type) {
    case 13:
        if (sub == SubsoortBurgerlijk) return "burgerlijk huwelijk";
        if (sub == SubsoortKerkelijk) return "kerkelijk huwelijk";
        if (sub == SubsoortOndertrouw) return "ondertrouw";
        return nullptr;
    case 14: return "geregistreerd partner";
    case 15:
    case 17: return sub == 0 ? "geboorte-aangifte" : "doop";
    case 16:
    case 18:
        if (sub == 0) return "overlijdensaangifte";
        // The manner of burial is read from the person in the row, since the event witnessed is
        // that person's. The DERW grid reads it from Werk instead, because there the rows are the
        // witnesses.
        return p.Persoon.Persoon.Begraafwijze != BegraafwijzeGecremeerd ? "begrafenis" : "crematie";
    default: return nullptr;
    }
}

} // namespace

QString PersonComplete::RowIcons(const PERSOON_REC& record, const RELATIE_IDX& entry) const
{
    const auto& scherm = nsStirwenSettings::PreferencesScreenMain;
    QString uit;
    if (scherm.ShowReliability) uit += Plaatje(entry.Zekerheid);
    // Rows of kind 13 and 14 get no gender mark, whatever the setting says. The reliability mark
    // above is independent of this and comes first.
    if (scherm.ShowGender && entry.Type != 13 && entry.Type != 14) {
        switch (record.Persoon.Geslacht) {
        case 0: uit += Plaatje(4) + QLatin1Char(' '); break;
        case 1: uit += Plaatje(5) + QLatin1Char(' '); break;
        case 2: uit += Plaatje(6) + QLatin1Char(' '); break;
        // Value 3 is drawn as a text character, not as an indexed image. A value outside 0 to 3
        // adds nothing, not even the space.
        case 3: uit += QString(QChar(0x26A5)) + QLatin1Char(' '); break;
        default: break;
        }
    }
    return uit;
}

// Builds the part of a row after its icons: optional image, coloured opening, wording or prefix,
// escaped name, closing tags and the person's own icons. A negative image means none. Parents and
// children get their link word here, while for other types the tree supplies the wording with the
// prefix worked into it.
QString PersonComplete::RelationHtml(const PERSOON_REC& record, const RELATIE_IDX& entry, std::int32_t type,
                                     const QString& prefix, std::int32_t image) const
{
    // Indexed by sub-kind. Entry 0 is a null pointer that must not reach Woord, so the range test
    // below starts at 1; sub-kind 2 gives "[pleeg] ".
    static const char* const kSubsoorten[] = {nullptr, "[adoptie]", "[pleeg]", "[stief]", "[wettig]"};
    QString uit;
    if (image >= 0) uit += Plaatje(image);
    bool eigenRij = false;
    if (type == RelatieOuder || type == RelatieKind) {
        uit += m_boom->PersoonKleurTag(record);
        if (entry.Subsoort >= 1 && entry.Subsoort <= 4) uit += Woord(kSubsoorten[entry.Subsoort]) + QLatin1Char(' ');
        uit += prefix;
    } else {
        const QString wording = m_boom->RelatieOmschrijving(record, Werk, std::int16_t(type), prefix, true, false);
        uit += wording;
        // A wording that contains a bracketed word needs a space before the name; one without gets
        // none.
        if (wording.contains(QLatin1Char('['))) uit += QLatin1Char(' ');
        // True when the row shows the person of this window, in which case the closing below also
        // ends an italic. The opening tags come from the tree's wording, so the two must stay in
        // step.
        eigenRij = record.Persoon.Nummer == m_nummer;
    }
    uit += HtmlEscape(m_boom->PersoonLabel(record, false));
    uit += eigenRij ? QStringLiteral("</i></font>") : QStringLiteral("</font>");
    uit += m_boom->PersoonIconen(record.Persoon.Nummer, true);
    return uit;
}

// Tells whether the children can be listed without relation numbers. With one partner, every child
// must have that partner as other parent and the same kind of link to both parents. A child with
// sub-kind 0 whose other parent's sub-kind is 1 makes it false; an empty child list makes it true.
bool PersonComplete::ChildrenOfOneRelation() const
{
    if (Partners.empty()) return true;
    if (Partners.size() >= 2) return false;
    const auto partner = std::int32_t(Partners.front().Relatie.AnderePersoon);
    return std::all_of(Kinderen.begin(), Kinderen.end(), [partner](const PEREL& kind) {
        return kind.AndereOuder == partner && kind.Relatie.Subsoort == kind.AndereOuderSubsoort;
    });
}

void PersonComplete::HuidigeRelatieGeldig()
{
    // Without partners the index stays as it was, so callers must still check Partners before
    // using it.
    if (Partners.empty()) return;
    // An index still in range is kept, so the user's chosen relation survives. Otherwise index and
    // code move to the first partner together, since both denote the same relation.
    if (m_relatieIndex < 0 || std::size_t(m_relatieIndex) >= Partners.size()) {
        m_relatieIndex = 0;
        m_relatieCode = Partners.front().Relatie.RelatieCode;
    }
}

// "(n) " for a child in the list of a person with several relations: n is the
// partner row of the child's relation code, else of its other parent (with the
// other parent's kind of link when it differs from the child's), 0 for none.
QString PersonComplete::KindPrefix(const PEREL& kind) const
{
    // Each word starts with a space because it is put directly behind the number: row 2 with kind
    // 1 gives "(2 adoptie) ".
    static const char* const kSoorten[] = {" biologisch", " adoptie", " pleeg", " stief", " wettig"};
    std::size_t rij = 0;
    QString woord;
    for (std::size_t j = 0; j < Partners.size() && rij == 0; ++j)
        if (Partners[j].Relatie.RelatieCode == kind.Relatie.RelatieCode) rij = j + 1;
    // Runs only when no relation code matched, as rij is then still 0. The first partner who is
    // the child's other parent wins, and the loop condition ends the search there.
    for (std::size_t j = 0; j < Partners.size() && rij == 0; ++j) {
        if (std::int32_t(Partners[j].Relatie.AnderePersoon) != kind.AndereOuder) continue;
        rij = j + 1;
        const std::int32_t s = kind.AndereOuderSubsoort;
        if (kind.Relatie.Subsoort != s && s >= 0 && s <= 4) woord = Woord(kSoorten[s]);
    }
    return QStringLiteral("(") + QString::number(rij) + woord + QStringLiteral(") ");
}

void PersonComplete::VulPersonen(OverzichtRooster& rooster, const PERSOON_RELATIE& lijst, std::int32_t type,
                                 const std::function<QString(std::size_t)>& prefix)
{
    // Old names and person numbers are wiped before the row count changes, so a shorter or empty
    // list leaves no earlier person behind. Column 2 carries the person number belonging to the
    // row, with 0 for nobody.
    for (int r = 0; r < rooster.RowCount(); ++r) {
        rooster.ZetCells(1, r, QString());
        rooster.ZetInts(2, r, 0);
    }
    rooster.ZetRowCount(Rijen(lijst.size()));
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        const PEREL& p = lijst[i];
        // The parent and sibling grids pass an empty function as prefix; calling that would throw,
        // hence the test.
        rooster.ZetCells(1, int(i),
                         RowIcons(p.Persoon, p.Relatie) +
                             RelationHtml(p.Persoon, p.Relatie, type, prefix ? prefix(i) : QString(), -1));
        rooster.ZetInts(2, int(i), int(p.Persoon.Persoon.Nummer));
    }
}

// Unlike VulPersonen this calls the prefix without testing it, so callers must pass a real
// function. It clears nothing itself: for an empty list it relies on FillOverviewGrid having
// blanked cell (0, 0).
void PersonComplete::VulGetuigen(OverzichtRooster& rooster, const PERSOON_RELATIE& lijst, std::int32_t type,
                                 const std::function<QString(const PEREL&)>& prefix)
{
    rooster.ZetRowCount(Rijen(lijst.size()));
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        const PEREL& p = lijst[i];
        rooster.ZetCells(0, int(i), RowIcons(p.Persoon, p.Relatie) + RelationHtml(p.Persoon, p.Relatie, type, prefix(p), -1));
    }
}

void PersonComplete::VulGetuigenissen(OverzichtRooster& rooster)
{
    rooster.ZetRowCount(Rijen(Getuigenissen.size()));
    for (std::size_t i = 0; i < Getuigenissen.size(); ++i) {
        const PEREL& p = Getuigenissen[i];
        QString rij = RowIcons(p.Persoon, p.Relatie);
        // An entry without a known word is still listed, only without the bracketed part.
        if (const char* woord = GetuigenisWoord(p)) rij += Haakwoord(woord);
        rij += m_boom->PersoonHtml(p.Persoon, p.Relatie.Type, p.Relatie.Subsoort, p.Relatie.RelatieCode);
        rij += m_boom->PersoonIconen(p.Persoon.Persoon.Nummer, true);
        rooster.ZetCells(0, int(i), rij);
    }
}

void PersonComplete::VulGroepen(OverzichtRooster& rooster)
{
    rooster.ZetRowCount(Rijen(Groepen.size()));
    for (std::size_t i = 0; i < Groepen.size(); ++i) {
        const GROEP& g = Groepen[i];
        QString rij = QStringLiteral("<FONT>");
        if (g.Soort() == GroepSoortRegels) rij += Plaatje(18);
        // The group name is user data and is escaped; the member count is asked of the tree at
        // every fill.
        rij += HtmlEscape(m_boom->TekstVan(stwf::GroepTekst, g.Naam()));
        rij += QStringLiteral(" (") +
               QString::number(m_boom->AantalGroepsleden(g.Nummer())) +
               QStringLiteral(")</FONT>");
        rooster.ZetCells(0, int(i), rij);
    }
}

namespace {

// The line feeds of a cell text as the cell's line breaks.
QString Regels(QString tekst)
{
    // Carriage returns go first, so that "a\r\nb" becomes "a<br />b" with nothing stray left in
    // the cell.
    tekst.remove(QLatin1Char('\r'));
    tekst.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    return tekst;
}

} // namespace

void PersonComplete::VulFeiten(OverzichtRooster& rooster)
{
    static const char* const kKoppen[] = {"Feit", "Periode", "Bron", "Inhoud", "Notitie"};
    const auto font = [](const QString& tekst) { return QStringLiteral("<FONT>") + tekst + QStringLiteral("</FONT>"); };
    // Sets the five headings and blanks the first row, which is what remains visible when there
    // are no facts.
    for (int k = 0; k < 5; ++k) {
        rooster.ZetKop(k, font(Woord(kKoppen[k])));
        rooster.ZetCells(k, 0, QString());
    }
    rooster.ZetRowCount(Rijen(Feiten.size()));
    for (std::size_t i = 0; i < Feiten.size(); ++i) {
        const FEIT& f = Feiten[i];
        // Only the first row of a run of equal facts shows the type name. Kind 3 also compares the
        // text: kinds 2, 2, 3 with text 7 and 3 with text 9 give headings on rows 0, 2 and 3.
        // Equal facts must therefore be adjacent in Feiten to share a heading.
        const bool nieuweKop = i == 0 || f.Soort != Feiten[i - 1].Soort ||
                               (f.Soort == 3 && f.Tekst != Feiten[i - 1].Tekst);
        const int rij = int(i);
        rooster.ZetCells(0, rij,
                         nieuweKop ? QStringLiteral("<FONT><b>") + HtmlEscape(FeitTypeNaam(f, m_boom)) +
                                         QStringLiteral("</b></FONT>")
                                   : QString());
        rooster.ZetCells(1, rij, HtmlEscape(FeitPeriodeTekst(f)));
        rooster.ZetCells(2, rij, font(FeitBronTekst(f, m_boom)));
        // The content and the note escaped as every data text, with their line
        // feeds as line breaks of the cell.
        QString inhoud = Regels(FeitTekst(f, m_boom));
        // The entity is put in after the text is complete; escaping the cell afterwards would turn
        // its ampersand into visible text.
        inhoud.replace(QChar(0x00A9), QStringLiteral("&copy;"));
        rooster.ZetCells(3, rij, font(inhoud));
        rooster.ZetCells(4, rij, font(Regels(FeitNotitieTekst(f, m_boom))));
        // Comes last because the row is fitted to cells that must already be filled.
        rooster.RijNaarInhoud(rij, 100);
    }
}

void PersonComplete::FillOverviewGrid(std::int32_t token, OverzichtRooster& rooster)
{
    // A local object that lives until the function returns, so it spans every change of rows and
    // current row below.
    SelectieStil stil(rooster);
    rooster.ZetCells(0, 0, QString());
    switch (token) {
    case TagToken::FATH: VulPersonen(rooster, Ouders, RelatieOuder, {}); break;
    case TagToken::FAMI: VulPersonen(rooster, BroersZussen, RelatieGezin, {}); break;
    case TagToken::RELA: {
        HuidigeRelatieGeldig();
        // Partners are numbered only when the children need to refer to them. The number is index
        // plus one, the same count KindPrefix uses, so "(2) " means the same partner in both
        // grids.
        const bool genummerd = !Kinderen.empty() && !ChildrenOfOneRelation();
        VulPersonen(rooster, Partners, RelatiePartner, [genummerd](std::size_t i) {
            return genummerd ? QStringLiteral("(") + QString::number(i + 1) + QStringLiteral(") ") : QString();
        });
        if (!Partners.empty()) rooster.ZetRow(m_relatieIndex);
        break;
    }
    case TagToken::CHIL: {
        const bool eenRelatie = ChildrenOfOneRelation();
        VulPersonen(rooster, Kinderen, RelatieKind, [this, eenRelatie](std::size_t i) {
            return eenRelatie ? QString() : KindPrefix(Kinderen[i]);
        });
        // Puts the cursor on the first child of the current relation. The index is checked here
        // because this branch does not call HuidigeRelatieGeldig; if no child has the code, the
        // current row is left alone.
        if (!eenRelatie && m_relatieIndex >= 0 && std::size_t(m_relatieIndex) < Partners.size()) {
            const std::uint32_t code = Partners[std::size_t(m_relatieIndex)].Relatie.RelatieCode;
            for (std::size_t i = 0; i < Kinderen.size(); ++i)
                if (Kinderen[i].Relatie.RelatieCode == code) {
                    rooster.ZetRow(int(i));
                    break;
                }
        }
        break;
    }
    case TagToken::WITN: VulGetuigenissen(rooster); break;
    case TagToken::BIRW:
        VulGetuigen(rooster, GeboorteGetuigen, RelatieGetuigeGeboorte,
                    [](const PEREL& p) { return Haakwoord(p.Relatie.Subsoort != 0 ? "doop" : "aangifte"); });
        break;
    case TagToken::DERW: {
        const bool begraven = Werk.Persoon.Begraafwijze != BegraafwijzeGecremeerd;
        VulGetuigen(rooster, OverlijdenGetuigen, RelatieGetuigeOverlijden, [begraven](const PEREL& p) {
            if (p.Relatie.Subsoort == 0) return Haakwoord("aangifte");
            return Haakwoord(begraven ? "begrafenis" : "crematie");
        });
        break;
    }
    case TagToken::MARW: {
        // Relaties is read with an index into Partners, so the two lists must be equally long. If
        // they are not, or there is no partner, one blank row is shown.
        if (Partners.empty() || Relaties.size() != Partners.size()) {
            rooster.ZetRowCount(1);
            break;
        }
        HuidigeRelatieGeldig();
        const Relatie& relatie = Relaties[std::size_t(m_relatieIndex)];
        const bool partnerschap = relatie.Huwelijk.Relatievorm == RelatievormPartnerschap;
        VulGetuigen(rooster, relatie.Getuigen, 0, [partnerschap](const PEREL& p) {
            switch (p.Relatie.Subsoort) {
            // In a registered partnership the civil witnesses get no word, since "burgerlijk"
            // tells the civil from the church marriage.
            case SubsoortBurgerlijk: return partnerschap ? QString() : Haakwoord("burgerlijk");
            case SubsoortKerkelijk: return Haakwoord("kerkelijk");
            case SubsoortOndertrouw: return Haakwoord("ondertrouw");
            default: return QString();
            }
        });
        break;
    }
    case TagToken::GROU: VulGroepen(rooster); break;
    case TagToken::FACT: VulFeiten(rooster); break;
    default: break;
    }
}
