/*
 * Edits the name and the conditions of a group, new or existing, and stores both on OK. The
 * conditions live in the caller's vector, which the dialog changes in place; the grid holds no
 * copy and asks CelTekst for each cell. Every button that edits the list ends in VulCondities,
 * which sorts it, resizes the grid and sets the buttons. m_gewijzigd records whether a condition
 * changed and decides what ButOKClick writes and returns for an existing group. Apart from this,
 * an idle handler shows a hint for the condition under the mouse while the dialog is active.
 */
#include "ui/groepen/TDlgWijzigGroepnaam.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "groups/BoomZoeken.h"
#include "groups/ConditieTekst.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomCondities.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "ui/groepen/TDlgSelectie.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The hover state of the CONTROL hint, kept for the whole run.
Zweven& HintZweven()
{
    static Zweven zweven;
    return zweven;
}

} // namespace

// The vector is kept by pointer, so it must outlive the dialog. Annuleer does not undo edits made
// in it; a caller that needs the former conditions must keep its own copy. A null group means a
// new one. For an existing group m_groep starts as a full copy, so fields the dialog does not
// touch are written back unchanged.
TDlgWijzigGroepnaam::TDlgWijzigGroepnaam(QWidget* owner, std::vector<Conditie<char16_t>>& condities,
                                         const GROEP* groep, Stamboom* boom)
    : StirwenForm(owner), m_boom(boom), m_condities(&condities), m_regel(StandaardZoekRegel())
{
    if (groep) {
        m_bestaand = *groep;
        m_groep = *groep;
    }
    setObjectName(QStringLiteral("DlgWijzigGroepnaam"));
    BorderStyle = bsDialog;
    setWindowTitle(QStringLiteral("Groepeigenschappen"));
    setModal(true);
    ZetHelpContext(this, kHelpContext);

    LblGroep = new QLabel(QStringLiteral("Groepnaam"), this);
    LblGroep->setObjectName(QStringLiteral("LblGroep"));
    EdtNaam = new QLineEdit(this);
    EdtNaam->setObjectName(QStringLiteral("EdtNaam"));
    Label1 = new QLabel(QStringLiteral("Selectie"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    GrdConditie = new TAdvStringGrid(this);
    GrdConditie->setObjectName(QStringLiteral("GrdConditie"));
    GrdConditie->ZetColCount(1);
    // Row 0 carries no condition; condition i stands in row i + 1.
    GrdConditie->ZetRowCount(2);
    GrdConditie->horizontalHeader()->hide();
    GrdConditie->OnGetDisplText = [this](int col, int row, QString& tekst) {
        if (col == 0) tekst = CelTekst(row);
    };
    GrdConditie->OnDblClick = [this] { ButWijzigenClick(); };
    ButToevoegen = new QPushButton(QStringLiteral("Toevoegen"), this);
    ButToevoegen->setObjectName(QStringLiteral("ButToevoegen"));
    ButWijzigen = new QPushButton(QStringLiteral("Wijzigen"), this);
    ButWijzigen->setObjectName(QStringLiteral("ButWijzigen"));
    ButVerwijderen = new QPushButton(QStringLiteral("Verwijderen"), this);
    ButVerwijderen->setObjectName(QStringLiteral("ButVerwijderen"));
    ButOK = new QPushButton(QStringLiteral("OK"), this);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setDefault(true);
    // OK stays off until VulCondities finds a condition. For a new group showEvent does not call
    // it, so that first happens after one of the edit buttons.
    ButOK->setEnabled(false);
    ButAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    ButAnnuleer->setAutoDefault(false);
    for (QPushButton* knop : {ButToevoegen, ButWijzigen, ButVerwijderen})
        knop->setAutoDefault(false);

    auto* laag = new QGridLayout(this);
    laag->addWidget(LblGroep, 0, 0);
    laag->addWidget(EdtNaam, 0, 1);
    laag->addWidget(Label1, 1, 0, Qt::AlignTop);
    laag->addWidget(GrdConditie, 1, 1);
    auto* wijzig = new QVBoxLayout();
    wijzig->addWidget(ButToevoegen);
    wijzig->addWidget(ButWijzigen);
    wijzig->addWidget(ButVerwijderen);
    wijzig->addStretch(1);
    laag->addLayout(wijzig, 1, 2);
    auto* knoppen = new QHBoxLayout();
    knoppen->addStretch(1);
    knoppen->addWidget(ButOK);
    knoppen->addWidget(ButAnnuleer);
    laag->addLayout(knoppen, 2, 0, 1, 3);
    ZetClientSize(520, 260);

    connect(ButOK, &QPushButton::clicked, this, [this] { ButOKClick(); });
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ButToevoegen, &QPushButton::clicked, this, [this] { ButToevoegenClick(); });
    connect(ButWijzigen, &QPushButton::clicked, this, [this] { ButWijzigenClick(); });
    connect(ButVerwijderen, &QPushButton::clicked, this, [this] { ButVerwijderenClick(); });

    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHandler(done); }, this}, false);
    StyleForm();
}

TDlgWijzigGroepnaam::~TDlgWijzigGroepnaam()
{
    // The handler set in changeEvent captures this, so it has to be gone before the dialog is.
    ClearIdleHandler(this);
}

void TDlgWijzigGroepnaam::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    // Ownership passes to the dialog and the former object is destroyed. A null pointer is
    // allowed: IdleHandler then shows no hint.
    m_zweef = std::move(vensters);
}

bool TDlgWijzigGroepnaam::HeeftPersonen() const
{
    // Without a tree or without persons, a rule accepted in TDlgSelectie is dropped by both the
    // add and the change handler.
    return m_boom && m_boom->Personenlijst().Count() > 0;
}

// A kinship condition is prefixed with the label of its reference person, so that conditions of
// different persons can be told apart. The result serves as cell text and as sort key. The :: in
// the call is needed: without it the method would call itself without end.
QString TDlgWijzigGroepnaam::ConditieTekst(const Conditie<char16_t>& conditie) const
{
    QString tekst;
    if (conditie.Soort() == ConditieSoortVerwanten && m_boom)
        tekst = m_boom->PersoonLabel(m_boom->GeefPersoon(conditie.Persoon()), false) + QStringLiteral(": ");
    return tekst + ::ConditieTekst(conditie);
}

QString TDlgWijzigGroepnaam::CelTekst(int row) const
{
    // Row 1 gives index 0. Row 0 gives -1, and the spare row of an empty list gives 0 with size 0;
    // both yield an empty text. The size is cast to int because -1 compared with an unsigned size
    // would count as a huge number.
    const int index = row - 1;
    if (index < 0 || index >= int(m_condities->size())) return {};
    // The whole text is data: every markup character is written as an entity.
    return QStringLiteral("<FONT>") + HtmlEscape(ConditieTekst((*m_condities)[std::size_t(index)])) +
           QStringLiteral("</FONT>");
}

void TDlgWijzigGroepnaam::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Done at show time, when the layout has given the grid its width. A grid of 300 wide gets a
    // column of 295, and the column is never narrower than 20.
    GrdConditie->ZetColWidth(0, std::max(20, GrdConditie->width() - 5));
    GrdConditie->SelectionColor = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    GrdConditie->ZetGridLineColor(TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorFrame));
    if (m_bestaand) {
        // The stored name is loaded only into an empty box, so a later show event does not
        // overwrite what the user has typed.
        if (EdtNaam->text().isEmpty() && m_boom) {
            EdtNaam->setText(m_boom->TekstVan(stwf::GroepTekst, m_bestaand->Naam()));
        }
        VulCondities();
    } else {
        // The proposed name counts on from the existing groups: with four groups it ends in 5,
        // without a tree in 1. It is selected, so typing replaces it at once.
        const std::size_t groepen = m_boom ? m_boom->AlleGroepen().size() : 0;
        EdtNaam->setText(Vertaal(QStringLiteral("Groep")) + u' ' + QString::number(groepen + 1));
        EdtNaam->selectAll();
        EdtNaam->setFocus();
    }
}

// Reorders the caller's vector itself and not just the view, so grid rows, vector indexes and the
// order of storing stay the same. A pointer from GekozenConditie may refer to another condition
// afterwards.
void TDlgWijzigGroepnaam::VulCondities()
{
    // 1. By display text, case ignored; equal texts keep their order.
    std::vector<std::pair<QString, Conditie<char16_t>>> gesorteerd;
    // Each text is made once and kept beside its condition, so the sort does not build texts,
    // person labels included, at every comparison.
    gesorteerd.reserve(m_condities->size());
    for (const Conditie<char16_t>& c : *m_condities)
        gesorteerd.emplace_back(ConditieTekst(c), c);
    std::stable_sort(gesorteerd.begin(), gesorteerd.end(), [](const auto& a, const auto& b) {
        return nsStringTool::CompareText(a.first, b.first, nsStringTool::CompareIgnoreCase) < 0;
    });
    for (std::size_t i = 0; i < gesorteerd.size(); ++i)
        (*m_condities)[i] = gesorteerd[i].second;
    // 2.
    GrdConditie->ZetRowCount(1 + std::max<int>(int(m_condities->size()), 1));
    // The cells take their text from the vector when they are painted, so a changed vector needs a
    // repaint even if the row count stays equal.
    GrdConditie->viewport()->update();
    // 3.
    ButOK->setEnabled(!m_condities->empty());
    // Rules can be added to a new group or to an existing one of kind GroepSoortRegels. Removing
    // needs at least two conditions, so that one is left.
    ButToevoegen->setEnabled(!m_bestaand || m_bestaand->Soort() == GroepSoortRegels);
    ButVerwijderen->setEnabled(m_condities->size() > 1);
}

// Returns a pointer into the vector, or null when the current row has no condition. Adding or
// erasing can make it dangle and sorting can put another condition under it, so fetch it again
// after anything that may change the list.
Conditie<char16_t>* TDlgWijzigGroepnaam::GekozenConditie()
{
    const int index = GrdConditie->Row() - 1;
    if (index < 0 || index >= int(m_condities->size())) return nullptr;
    return &(*m_condities)[std::size_t(index)];
}

void TDlgWijzigGroepnaam::ButToevoegenClick()
{
    // The same test as for the button's state in VulCondities, repeated because the method is also
    // reachable without the button.
    if (m_bestaand && m_bestaand->Soort() != GroepSoortRegels) return;
    TDlgSelectie dialoog(this, m_regel, m_boom);
    if (dialoog.exec() == mrOk && HeeftPersonen()) {
        // A new group has no number yet, so its conditions carry 0 until the group is stored.
        Conditie<char16_t> conditie(m_bestaand ? m_bestaand->Nummer() : 0, 0);
        conditie.SetRegel(dialoog.GetRegel());
        m_condities->push_back(conditie);
        m_gewijzigd = true;
        // The accepted rule becomes the starting point of the next Toevoegen, which helps when
        // several similar rules are entered in a row.
        m_regel = dialoog.GetRegel();
    }
    VulCondities();
}

// The kind of the condition picks the dialog: a field rule opens TDlgSelectie, anything else is
// treated as a kinship selection and opens TDlgGroepSelectie. The change is written into the
// caller's vector and reaches the tree only on OK. The row is also the target of a double click in
// the grid.
void TDlgWijzigGroepnaam::ButWijzigenClick()
{
    Conditie<char16_t>* gekozen = GekozenConditie();
    if (!gekozen) return;
    if (gekozen->Soort() == ConditieSoortRegel) {
        TDlgSelectie dialoog(this, gekozen->GetRegel(), m_boom);
        if (dialoog.exec() == mrOk && HeeftPersonen()) {
            // The dialog's own loop may have run: find the row again.
            if ((gekozen = GekozenConditie())) {
                gekozen->SetRegel(dialoog.GetRegel());
                m_gewijzigd = true;
            }
        }
    } else {
        TDlgGroepSelectie dialoog(this, gekozen->GetVerwantenKeuze(), m_boom);
        if (m_boom)
            dialoog.setWindowTitle(m_boom->PersoonLabel(m_boom->GeefPersoon(gekozen->Persoon()), false));
        if (dialoog.exec() == mrOk) {
            if ((gekozen = GekozenConditie())) {
                gekozen->SetVerwantenKeuze(dialoog.LeesOpties());
                m_gewijzigd = true;
            }
        }
    }
    // Runs after a cancel too. After a change the text differs, so the condition may move to
    // another row.
    VulCondities();
}

void TDlgWijzigGroepnaam::ButVerwijderenClick()
{
    if (AskQuestion(QStringLiteral("Selectieregel verwijderen?")) == 0) return;
    // The last condition stays: a group without conditions has no definition.
    const Conditie<char16_t>* gekozen = GekozenConditie();
    if (m_condities->size() < 2 || !gekozen) return;
    // Removes the first condition equal to the chosen one. With duplicates that may be another
    // row, but one with equal content, so the remaining list is the same.
    const auto gevonden = std::find(m_condities->begin(), m_condities->end(), *gekozen);
    if (gevonden == m_condities->end()) return;
    m_condities->erase(gevonden);
    m_gewijzigd = true;
    VulCondities();
}

// Saves in a fixed order: the name text, then for an existing group the conditions and the group
// record, for a new group the record and then the conditions. Without a tree or a group text file
// nothing happens and the dialog stays open.
void TDlgWijzigGroepnaam::ButOKClick()
{
    if (!m_boom) return;
    TxtFile<char16_t>* namen = m_boom->Tekstbestand(stwf::GroepTekst);
    if (!namen) return;
    // The group record does not hold the name itself but the number SetText returns for it, so the
    // text has to be stored first.
    const std::uint32_t naam = namen->SetText(EdtNaam->text(), true);
    // Each step the tree refuses keeps the dialog open with the message.
    const auto geweigerd = [] { ShowError(Vertaal(QStringLiteral("De groep kan niet worden opgeslagen."))); };
    m_groep.SetNaam(naam);
    if (m_bestaand) {
        m_groep.ZetNummer(m_bestaand->Nummer());
        // The conditions first and whole: a refused write leaves the group's
        // former definition, never a part of either.
        if (m_gewijzigd && !ConditiesVervangen(*m_boom, m_groep.Nummer(), *m_condities)) return geweigerd();
        // The result tells whether the members must be computed again, not whether anything was
        // saved. With only the name changed the record is written and the caller still gets
        // mrCancel.
        if (!m_boom->GroepSchrijven(m_groep)) return geweigerd();
        // The name alone: nothing to compute again.
        done(m_gewijzigd ? mrOk : mrCancel);
        return;
    }
    m_groep.SetSoort(GroepSoortRegels);
    // The group goes in before its conditions because they are stored under m_groep.Nummer(),
    // which is read after this call. On refusal m_groep is emptied, so a next OK starts from a
    // blank record.
    if (!m_boom->GroepToevoegen(m_groep)) {
        m_groep = GROEP();
        return geweigerd();
    }
    // The conditions in the list's order; a new group whose conditions cannot
    // be stored is not kept, so no group without a definition is left.
    if (!ConditiesVervangen(*m_boom, m_groep.Nummer(), *m_condities)) {
        // Takes the group just added out again. If that is refused as well, the log names the
        // group left behind, while the user sees the same message as for other refusals.
        if (!m_boom->GroepVerwijderen(m_groep.Nummer()))
            Stamboom::LogRegel(QStringLiteral("Groep ") + QString::number(m_groep.Nummer()) +
                               QStringLiteral(" zonder condities blijft staan"));
        m_groep = GROEP();
        return geweigerd();
    }
    done(mrOk);
}

// ---- the CONTROL hint

void TDlgWijzigGroepnaam::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // Activation sets the handler and deactivation clears it, so a dialog opened on top of this
    // one does not run with this one's hint.
    if (event->type() != QEvent::ActivationChange) return;
    // Deactivated, the dialog leaves the application without an idle handler.
    if (isActiveWindow())
        ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
    else
        ZetIdleHandler({});
}

void TDlgWijzigGroepnaam::IdleHandler(bool&)
{
    if (m_zweef) HintZweven().Pas(*m_zweef, true, [this](QPoint cursor) { return DoelOnder(cursor); });
}

std::optional<ZweefDoel> TDlgWijzigGroepnaam::DoelOnder(QPoint cursor) const
{
    // widgetAt returns the topmost widget at that screen position, so a grid covered by another
    // window gives no target. CellAt expects viewport coordinates, hence the mapping.
    QWidget* vlak = GrdConditie->viewport();
    if (QApplication::widgetAt(cursor) != vlak) return std::nullopt;
    const auto [col, row] = GrdConditie->CellAt(vlak->mapFromGlobal(cursor));
    const int index = row - 1;
    if (col < 0 || index < 0 || index >= int(m_condities->size())) return std::nullopt;
    // Uses the free ConditieTekst, so unlike the cell the hint leaves out the person's label.
    return ZweefDoel{0, ::ConditieTekst((*m_condities)[std::size_t(index)])};
}
