/*
 * Lets the user type one fact and turns the typed texts into numbers of the tree's text stores and
 * back. The table kSoorten steers it: the position in the kind list is the index in the table, and
 * the row gives the page to show and the store of the main text. The tree has to be set first,
 * then Vul fills the controls, the dialog runs, and Bewaar reads the controls after a result that
 * is to be stored. Showing the dialog refills its translated lists, so FormShow has to keep what
 * Vul put there. While the dialog is open, text changes decide which buttons work, and Controleer
 * stands between those buttons and closing.
 */
#include "ui/aantekeningen/TDlgFeit.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "dates/objDate.h"
#include "platform/CodePage.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/VclColors.h"
#include "ui/aantekeningen/MemoRegels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

// The order is that of the kind list, so an index in this array and a position in CmbSoort are the
// same number: "Beroep" is 1 and "Overig" is 10. The third value indexes the page array in
// CmbSoortChange and picks the branch in Bewaar, so it has to stay 0, 1 or 2.
const std::array<TDlgFeit::Soort, 11> TDlgFeit::kSoorten = {{
    {"Adres", FeitAdres, 0, stwf::Straat},
    {"Beroep", FeitBeroep, 1, stwf::Beroep},
    {"Functie", FeitFunctie, 1, stwf::Functie},
    {"Heerlijkheid", FeitHeerlijkheid, 1, stwf::Heerlijkheid},
    {"Onderscheiding", FeitOnderscheiding, 1, stwf::Onderscheiding},
    {"Opleiding", FeitOpleiding, 1, stwf::Opleiding},
    {"Predikaat", FeitPredikaat, 1, stwf::Predikaat},
    {"Religie", FeitReligie, 1, stwf::Religie},
    {"Titel", FeitTitel, 1, stwf::Titel},
    {"Vermelding", FeitVermelding, 1, stwf::Vermeld},
    {"Overig", FeitEigen, 2, stwf::Categorie},
}};

namespace {

// Limits the field in characters and the stored postcode in bytes; the two agree because
// Windows-1252 uses one byte per character. Bewaar copies up to this many bytes into the record,
// so its Postcode array may not be smaller.
constexpr int kPostcodeLengte = 15;

// The completion tags of the input fields.
constexpr int kTagPlaats = 4;
constexpr int kTagLand = 5;
// The tag without a fixed store: StoreVanTag answers it with m_soortStore, which follows the
// chosen kind.
constexpr int kTagSoort = 7;
constexpr int kTagStraat = 8;
constexpr int kTagBron = 9;
constexpr int kTagCategorie = 10;

} // namespace

// A linear search, because the codes do not follow the list order. Whoever uses the result as an
// index must first rule out -1.
int TDlgFeit::Positie(std::int32_t code)
{
    for (int i = 0; i < int(kSoorten.size()); ++i)
        if (kSoorten[size_t(i)].code == code) return i;
    return -1;
}

// The controls have to exist before VulSoorten, which translates them and fills the kind list.
TDlgFeit::TDlgFeit(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgFeit"));
    setWindowTitle(QStringLiteral("Feit"));
    BorderStyle = bsDialog;
    ZetHelpContext(this, 11415000);
    MaakControls();
    // Creation: position 0 and the address page.
    VulSoorten();
    // VulSoorten puts back the position it found, which is -1 for a list that was still empty, so
    // the first kind is chosen here. Setting it in code does not run CmbSoortChange, hence the
    // page is set as well.
    CmbSoort->setCurrentIndex(0);
    PageControl1->setCurrentWidget(TabAdres);
    ZetClientSize(430, 420);
    StyleForm();
}

// The helper lambdas take the member pointer by reference, so making a control also fills its
// member. Ownership lies with Qt: the controls are children of the dialog or of a page and go with
// it.
void TDlgFeit::MaakControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* boven = new QFormLayout;
    // A length of 0 leaves Qt's own limit in place. The field is returned so that it can be made
    // inside the addRow call.
    const auto regel = [this](QLineEdit*& uit, const char* naam, int lengte = 0) {
        uit = new QLineEdit(this);
        uit->setObjectName(QString::fromLatin1(naam));
        if (lengte > 0) uit->setMaxLength(lengte);
        return uit;
    };
    CmbSoort = new QComboBox(this);
    CmbSoort->setObjectName(QStringLiteral("CmbSoort"));
    CmbSoort->setMaxVisibleItems(15);
    boven->addRow(QStringLiteral("Soort"), CmbSoort);
    boven->addRow(QStringLiteral("Begindatum"), regel(EdtVan, "EdtVan", 31));
    boven->addRow(QStringLiteral("Einddatum"), regel(EdtTot, "EdtTot", 31));
    boven->addRow(QStringLiteral("Bron"), regel(EdtBron, "EdtBron"));
    layout->addLayout(boven);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The order in which pages are added carries no meaning, since they are chosen by widget and
    // not by index.
    const auto pagina = [this](QWidget*& uit, const char* naam) {
        uit = new QWidget(PageControl1);
        uit->setObjectName(QString::fromLatin1(naam));
        ZetVclClassName(uit, QStringLiteral("TTabSheet"));
        PageControl1->addWidget(uit);
        return new QFormLayout(uit);
    };
    QFormLayout* adres = pagina(TabAdres, "TabAdres");
    adres->addRow(QStringLiteral("Straat"), regel(EdtStraat, "EdtStraat"));
    adres->addRow(QStringLiteral("Postcode"), regel(EdtPostcode, "EdtPostcode", kPostcodeLengte));
    adres->addRow(QStringLiteral("Plaats"), regel(EdtPlaats, "EdtPlaats"));
    adres->addRow(QStringLiteral("Land"), regel(EdtLand, "EdtLand"));
    adres->addRow(QStringLiteral("Notitie"), regel(EdtOpmAdres, "EdtOpmAdres"));
    // One page serves the nine kinds with a descriptive text; the caption and the completion store
    // change with the kind, the fields stay the same.
    QFormLayout* tekst = pagina(TabReligie, "TabReligie");
    LblReligie = new QLabel(TabReligie);
    LblReligie->setObjectName(QStringLiteral("LblReligie"));
    tekst->addRow(LblReligie, regel(EdtReligie, "EdtReligie"));
    EdtOpmReligie = new QPlainTextEdit(TabReligie);
    EdtOpmReligie->setObjectName(QStringLiteral("EdtOpmReligie"));
    tekst->addRow(QStringLiteral("Notitie"), EdtOpmReligie);
    QFormLayout* overig = pagina(TabSheet1, "TabSheet1");
    CmbCategorie = new QComboBox(TabSheet1);
    CmbCategorie->setObjectName(QStringLiteral("CmbCategorie"));
    CmbCategorie->setEditable(true);
    // Enter must not add the typed text to the list; Bewaar inserts a new category itself, at its
    // sorted place.
    CmbCategorie->setInsertPolicy(QComboBox::NoInsert);
    // Categories are never completed, not even from the list itself.
    CmbCategorie->setCompleter(nullptr);
    overig->addRow(QStringLiteral("Categorie"), CmbCategorie);
    EdtOv1 = new QPlainTextEdit(TabSheet1);
    EdtOv1->setObjectName(QStringLiteral("EdtOv1"));
    overig->addRow(QStringLiteral("Notitie"), EdtOv1);
    layout->addWidget(PageControl1, 1);

    LblToevoegen = new QLabel(QStringLiteral("Ook toevoegen bij:"), this);
    LblToevoegen->setObjectName(QStringLiteral("LblToevoegen"));
    layout->addWidget(LblToevoegen);
    auto* vakjes = new QHBoxLayout;
    const auto vakje = [&](QCheckBox*& uit, const char* naam, const char* tekstVakje) {
        uit = new QCheckBox(QString::fromUtf8(tekstVakje), this);
        uit->setObjectName(QString::fromLatin1(naam));
        vakjes->addWidget(uit);
    };
    vakje(ChkOuders, "ChkOuders", "Ouders");
    vakje(ChkGezin, "ChkGezin", "Broers/zusters");
    vakje(ChkPartner, "ChkPartner", "Partner");
    vakje(ChkKinderen, "ChkKinderen", "Kinderen");
    layout->addLayout(vakjes);

    auto* knoppen = new QHBoxLayout;
    const auto knop = [&](QPushButton*& uit, const char* naam, const char* tekstKnop) {
        uit = new QPushButton(QString::fromUtf8(tekstKnop), this);
        uit->setObjectName(QString::fromLatin1(naam));
        // Without this a button would become the default one as soon as it got the focus, and
        // Enter would no longer mean ButOK.
        uit->setAutoDefault(false);
        knoppen->addWidget(uit);
    };
    knoppen->addStretch(1);
    knop(ButVolgende, "ButVolgende", "Volgende toevoegen");
    knop(ButOK, "ButOK", "OK");
    knop(ButCancel, "ButCancel", "Annuleer");
    ButOK->setDefault(true);
    layout->addLayout(knoppen);

    // The tag ties a field to the store that completes it, see StoreVanTag.
    ZetTag(EdtPlaats, kTagPlaats);
    ZetTag(EdtLand, kTagLand);
    ZetTag(EdtReligie, kTagSoort);
    ZetTag(EdtStraat, kTagStraat);
    ZetTag(EdtBron, kTagBron);
    ZetTag(CmbCategorie, kTagCategorie);
    for (QWidget* veld :
         {static_cast<QWidget*>(EdtPlaats), static_cast<QWidget*>(EdtLand), static_cast<QWidget*>(EdtReligie),
          static_cast<QWidget*>(EdtStraat), static_cast<QWidget*>(EdtBron)})
        veld->installEventFilter(this);
    // Keys typed in an editable combo box arrive at its inner line edit, so the filter has to sit
    // there. That line edit has no tag of ours; eventFilter goes back to the combo box for it.
    CmbCategorie->lineEdit()->installEventFilter(this);

    for (QLineEdit* veld :
         {EdtVan, EdtTot, EdtBron, EdtStraat, EdtPostcode, EdtPlaats, EdtLand, EdtOpmAdres, EdtReligie})
        connect(veld, &QLineEdit::textChanged, this, [this] { EdtStraatChange(); });
    for (QPlainTextEdit* memo : {EdtOpmReligie, EdtOv1})
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { EdtStraatChange(); });
    // This signal comes for a choice by the user and not for setCurrentIndex, so code that sets
    // the kind has to call CmbSoortChange itself, as Vul and FormShow do.
    connect(CmbSoort, &QComboBox::activated, this, [this] { CmbSoortChange(); });
    connect(ButOK, &QPushButton::clicked, this, [this] { ButOKClick(); });
    connect(ButVolgende, &QPushButton::clicked, this, [this] { ButVolgendeClick(); });
    connect(ButCancel, &QPushButton::clicked, this, [this] { done(kAnnuleer); });
}

// The choice is kept by position and not by text, because the texts may come back in another
// language.
void TDlgFeit::VulSoorten()
{
    const int positie = CmbSoort->currentIndex();
    TranslateControls(this);
    const QSignalBlocker stil(CmbSoort);
    CmbSoort->clear();
    for (const Soort& soort : kSoorten)
        CmbSoort->addItem(Vertaal(QString::fromLatin1(soort.tekst)));
    CmbSoort->setCurrentIndex(positie);
}

// Brings the page, the window title, the caption and the completion store in line with the chosen
// kind. Typed text is left alone: what was entered as "Beroep" is still there after switching to
// "Titel", and Bewaar then puts it in the store of titles.
void TDlgFeit::CmbSoortChange()
{
    const int positie = CmbSoort->currentIndex();
    // With nothing chosen the position is -1, which may not be used as an index.
    if (positie < 0) return;
    const Soort& soort = kSoorten[size_t(positie)];
    QWidget* paginas[] = {TabAdres, TabReligie, TabSheet1};
    PageControl1->setCurrentWidget(paginas[soort.pagina]);
    // The other pages do not show EdtReligie, the field completed from this store, so the last
    // value may stay.
    if (soort.pagina == 1) m_soortStore = soort.store;
    setWindowTitle(CmbSoort->itemText(positie));
    LblReligie->setText(CmbSoort->itemText(positie));
}

// Gives null as long as no tree is set; the callers test for that.
TxtFile<char16_t>* TDlgFeit::Store(stwf sleutel) const
{
    return m_boom ? m_boom->Tekstbestand(sleutel) : nullptr;
}

// Number 0 stands for "no text" and is not looked up; without a tree the answer is an empty text
// too.
QString TDlgFeit::Tekst(stwf sleutel, std::uint32_t nummer) const
{
    TxtFile<char16_t>* store = nummer != 0 ? Store(sleutel) : nullptr;
    return store ? store->Tekst(nummer) : QString();
}

// The reverse of Tekst. Without a tree the result is 0 for each text.
std::uint32_t TDlgFeit::Nummer(stwf sleutel, const QString& tekst) const
{
    TxtFile<char16_t>* store = Store(sleutel);
    // An emptied field gives 0; the text stays for the other records that name it.
    if (!store || tekst.isEmpty()) return 0;
    return store->SetText(QStringView(tekst), true);
}

// Rebuilds the list in the store's sorted order. This also wipes the text in the edit field, so
// the callers save that first and put it back.
void TDlgFeit::VulCategorieen()
{
    const QSignalBlocker stil(CmbCategorie);
    CmbCategorie->clear();
    TxtFile<char16_t>* store = Store(stwf::Categorie);
    if (!store) return;
    const std::uint32_t aantal = store->Count();
    for (std::uint32_t i = 0; i < aantal; ++i) {
        std::uint32_t id = 0;
        const QString tekst = store->TextBySortedPosition(i, id, false);
        // A position without a text is skipped, so positions in the list can differ from those in
        // the store: with a gap at 2, store position 3 becomes list position 2. CategoriePositie
        // counts in the list.
        if (!tekst.isNull()) CmbCategorie->addItem(tekst);
    }
}

// Fills the controls from the record without changing it. The texts come from the stores, so
// ZetStamboom has to be called before this.
void TDlgFeit::Vul(const FEIT_INVOER& invoer)
{
    const FEIT& f = invoer.Feit;
    CmbSoort->setEnabled(true);
    // A code of -1 means that no kind is set and gives the first one. Another code without a row
    // in kSoorten leaves the kind as it was.
    if (f.Soort == -1)
        CmbSoort->setCurrentIndex(0);
    else if (const int positie = Positie(f.Soort); positie >= 0)
        CmbSoort->setCurrentIndex(positie);
    CmbSoortChange();

    const QString getypt = CmbCategorie->currentText();
    VulCategorieen();
    // Three cases: a position inside the list selects that category, -1 keeps the text saved
    // before the refill, and another position gives an empty field, such as 4 in a list of 4.
    if (invoer.CategoriePositie >= 0 && invoer.CategoriePositie < CmbCategorie->count())
        CmbCategorie->setCurrentIndex(invoer.CategoriePositie);
    else
        CmbCategorie->setEditText(invoer.CategoriePositie == -1 ? getypt : QString());

    // The fields of every page are emptied, also those the kind does not use; otherwise text of an
    // earlier fact would stay on a hidden page and count in EdtStraatChange.
    for (QLineEdit* veld : {EdtStraat, EdtPostcode, EdtPlaats, EdtLand, EdtOpmAdres, EdtReligie})
        veld->clear();
    EdtOpmReligie->clear();
    EdtOv1->clear();

    // Adding the fact to relatives belongs to a new fact. For an existing one the boxes are off
    // and unchecked, so Bewaar then writes zeros.
    const bool nieuw = invoer.Toevoegen != 0;
    const std::pair<QCheckBox*, std::uint8_t> vakjes[] = {{ChkOuders, invoer.OokOuders},
                                                          {ChkGezin, invoer.OokBroersZusters},
                                                          {ChkPartner, invoer.OokPartner},
                                                          {ChkKinderen, invoer.OokKinderen}};
    LblToevoegen->setEnabled(nieuw);
    for (const auto& [vakje, aan] : vakjes) {
        vakje->setEnabled(nieuw);
        vakje->setChecked(nieuw && aan != 0);
    }

    const QString notitie = MemoRegels::NaarMemo(Tekst(stwf::Notitie, f.Notitie));
    switch (f.Soort) {
    case FeitAdres:
        EdtStraat->setText(Tekst(stwf::Straat, f.Tekst));
        EdtPlaats->setText(Tekst(stwf::Plaats, f.Plaats));
        EdtLand->setText(Tekst(stwf::Land, f.Land));
        // A postcode that fills the whole array has no zero byte after it, so the length is
        // bounded by the array size.
        EdtPostcode->setText(
            CodePageToUnicode(QByteArrayView(f.Postcode, qsizetype(strnlen(f.Postcode, sizeof f.Postcode))),
                              CodePage::Windows1252));
        EdtOpmAdres->setText(notitie);
        break;
    // "Beroep" and "Religie" keep their text number in a record field of their own; the other
    // kinds on this page use Tekst. Bewaar makes the same split.
    case FeitBeroep:
        EdtReligie->setText(Tekst(stwf::Beroep, f.Beroep));
        break;
    case FeitReligie:
        EdtReligie->setText(Tekst(stwf::Religie, f.Religie));
        break;
    case FeitEigen:
        // For a new fact the category chosen above from CategoriePositie stays.
        if (!nieuw) CmbCategorie->setEditText(Tekst(stwf::Categorie, f.Tekst));
        EdtOv1->setPlainText(notitie);
        break;
    default:
        // Positie is used as an index without a test, so a code within this range needs its row in
        // kSoorten.
        if (f.Soort >= FeitFunctie && f.Soort <= FeitVermelding)
            EdtReligie->setText(Tekst(kSoorten[size_t(Positie(f.Soort))].store, f.Tekst));
        break;
    }
    if (f.Soort == FeitBeroep || f.Soort == FeitReligie ||
        (f.Soort >= FeitFunctie && f.Soort <= FeitVermelding))
        EdtOpmReligie->setPlainText(notitie);

    EdtBron->setText(Tekst(stwf::Bron, f.Bron));
    EdtVan->setText(objDate(f.BeginDatum).Text());
    EdtTot->setText(objDate(f.EindDatum).Text());
    ButVolgende->setVisible(nieuw);
    // Called directly, because setting a field to the text it already has sends no signal.
    EdtStraatChange();
}

void TDlgFeit::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window
    // returns. They must not refill the lists and move the focus while the user is at work.
    if (!event->spontaneous()) FormShow();
}

// Runs after Vul, at the moment the dialog appears.
void TDlgFeit::FormShow()
{
    VulSoorten();
    const int positie = CmbCategorie->currentIndex();
    const QString tekst = CmbCategorie->currentText();
    VulCategorieen();
    // First the position, then the text: choosing a position overwrites the edit field, and the
    // text may be one that is not in the list.
    if (positie >= 0 && positie < CmbCategorie->count()) CmbCategorie->setCurrentIndex(positie);
    CmbCategorie->setEditText(tekst);
    // Takes the title and the caption from the kind list that was just translated.
    CmbSoortChange();
    EdtVan->setFocus();
    EdtOpmReligie->setFixedHeight(111);
    EdtOv1->setFixedHeight(111);
    const QColor kleur = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorPrimary);
    // The search goes down through all levels, so it also finds the line edit inside CmbCategorie.
    // The palette is copied and put back with one colour changed, which keeps the rest.
    for (QWidget* veld : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(veld) && !qobject_cast<QPlainTextEdit*>(veld)) continue;
        QPalette palet = veld->palette();
        palet.setColor(QPalette::Base, kleur);
        veld->setPalette(palet);
    }
}

// One filled field is enough, on whichever page it is. The category and the check boxes do not
// count: "Overig" with a category alone leaves the buttons off.
void TDlgFeit::EdtStraatChange()
{
    bool iets = false;
    for (const QLineEdit* veld :
         {EdtVan, EdtTot, EdtBron, EdtStraat, EdtPostcode, EdtPlaats, EdtLand, EdtOpmAdres, EdtReligie})
        iets = iets || !veld->text().isEmpty();
    iets = iets || !EdtOpmReligie->toPlainText().isEmpty() || !EdtOv1->toPlainText().isEmpty();
    ButOK->setEnabled(iets);
    // Read-only: a next fact could not be stored.
    ButVolgende->setEnabled(iets && !nsStirwen::ReadOnlyMode);
}

// Null for a tag without a store or without a tree, which means no completion.
TxtFile<char16_t>* TDlgFeit::StoreVanTag(int tag) const
{
    switch (tag) {
    case kTagPlaats:
        return Store(stwf::Plaats);
    case kTagLand:
        return Store(stwf::Land);
    case kTagSoort:
        return Store(m_soortStore);
    case kTagStraat:
        return Store(stwf::Straat);
    case kTagBron:
        return Store(stwf::Bron);
    case kTagCategorie:
        return Store(stwf::Categorie);
    default:
        return nullptr;
    }
}

bool TDlgFeit::eventFilter(QObject* object, QEvent* event)
{
    // On release of the key the field already holds the typed character, so the completion works
    // on the new text.
    if (event->type() == QEvent::KeyRelease) {
        const int toets = static_cast<QKeyEvent*>(event)->key();
        // After Backspace, Clear or Delete a completion would put back what was just removed.
        if (toets != Qt::Key_Backspace && toets != Qt::Key_Clear && toets != Qt::Key_Delete &&
            toets != Qt::Key_End) {
            auto* veld = qobject_cast<QWidget*>(object);
            if (veld == CmbCategorie->lineEdit()) veld = CmbCategorie;
            // The store's own switch decides whether it completes.
            if (TxtFile<char16_t>* store = StoreVanTag(Tag(veld)); store && store->IsAutoComplete())
                AutoComplete(*store, veld);
        }
    }
    return StirwenForm::eventFilter(object, event);
}

// Stops at the first problem and puts the focus on its field, so one message is shown at a time.
// Bewaar relies on these checks and does not repeat them.
bool TDlgFeit::Controleer()
{
    if (CmbSoort->currentIndex() == Positie(FeitEigen) && CmbCategorie->currentText().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Er is geen categorie opgegeven"));
        CmbCategorie->setFocus();
        return false;
    }
    for (QLineEdit* veld : {EdtVan, EdtTot}) {
        const QString tekst = veld->text().trimmed();
        // An empty date is allowed; the parser's 0 counts as unreadable only when something was
        // typed.
        if (!tekst.isEmpty() && objDate::Parse(tekst) == 0) {
            ShowError(Vertaal(QStringLiteral("Deze datum is niet te lezen:")) + QLatin1Char(' ') + tekst);
            veld->setFocus();
            return false;
        }
    }
    // Bewaar writes the postcode for an address and for no other kind, so a hidden one is not
    // checked.
    if (CmbSoort->currentIndex() == Positie(FeitAdres) &&
        !CodePageCanHold(EdtPostcode->text().trimmed(), CodePage::Windows1252)) {
        ShowError(Vertaal(QStringLiteral("De postcode bevat een teken dat niet kan worden opgeslagen:")) +
                  QLatin1Char(' ') + EdtPostcode->text().trimmed());
        EdtPostcode->setFocus();
        return false;
    }
    return true;
}

void TDlgFeit::ButOKClick()
{
    // The check comes before the read-only test, so a wrong date is reported in read-only mode as
    // well.
    if (!Controleer()) return;
    done(nsStirwen::ReadOnlyMode ? kAnnuleer : kOK);
}

void TDlgFeit::ButVolgendeClick()
{
    if (nsStirwen::ReadOnlyMode) return;
    if (!Controleer()) return;
    done(kVolgende);
}

// Meant for after Controleer has passed. It sets the record fields of the chosen kind; fields that
// belong to other kinds keep their value. New texts reach the stores here, not while typing.
void TDlgFeit::Bewaar(FEIT_INVOER& invoer)
{
    FEIT& f = invoer.Feit;
    const int positie = std::max(CmbSoort->currentIndex(), 0);
    const Soort& soort = kSoorten[size_t(positie)];
    // The value for the kinds without a category; the last branch below replaces it.
    invoer.CategoriePositie = 0;
    f.Soort = soort.code;
    // An empty field becomes 0, the same value the parser gives for an unreadable text, which
    // Controleer has already stopped.
    const auto datum = [](const QLineEdit* veld) {
        const QString tekst = veld->text().trimmed();
        return tekst.isEmpty() ? 0u : objDate::Parse(tekst);
    };
    f.BeginDatum = datum(EdtVan);
    f.EindDatum = datum(EdtTot);
    // The source as typed.
    f.Bron = Nummer(stwf::Bron, EdtBron->text());
    invoer.OokOuders = ChkOuders->isChecked() ? 1 : 0;
    invoer.OokBroersZusters = ChkGezin->isChecked() ? 1 : 0;
    invoer.OokPartner = ChkPartner->isChecked() ? 1 : 0;
    invoer.OokKinderen = ChkKinderen->isChecked() ? 1 : 0;

    const auto getrimd = [](const QString& tekst) { return tekst.trimmed(); };
    switch (soort.pagina) {
    case 0: {
        f.Tekst = Nummer(stwf::Straat, getrimd(EdtStraat->text()));
        const QByteArray postcode =
            UnicodeToCodePage(getrimd(EdtPostcode->text()), CodePage::Windows1252).left(kPostcodeLengte);
        // Zeroes first, so that a short postcode leaves no tail of the previous one: "1234 AB"
        // fills 7 bytes and the rest is 0.
        std::memset(f.Postcode, 0, sizeof f.Postcode);
        std::memcpy(f.Postcode, postcode.constData(), size_t(postcode.size()));
        f.Plaats = Nummer(stwf::Plaats, getrimd(EdtPlaats->text()));
        f.Land = Nummer(stwf::Land, getrimd(EdtLand->text()));
        f.Notitie = Nummer(stwf::Notitie, getrimd(EdtOpmAdres->text()));
        break;
    }
    case 1: {
        const std::uint32_t nummer = Nummer(soort.store, getrimd(EdtReligie->text()));
        if (soort.code == FeitBeroep)
            f.Beroep = nummer;
        else if (soort.code == FeitReligie)
            f.Religie = nummer;
        else
            f.Tekst = nummer;
        f.Notitie = Nummer(stwf::Notitie, MemoRegels::NaarOpslag(getrimd(EdtOpmReligie->toPlainText())));
        break;
    }
    default: {
        const QString getypt = CmbCategorie->currentText();
        f.Tekst = Nummer(stwf::Categorie, getrimd(getypt));
        f.Notitie = Nummer(stwf::Notitie, MemoRegels::NaarOpslag(getrimd(EdtOv1->toPlainText())));
        int gevonden = -1;
        // Case is ignored, so typing "huis" finds "Huis" and adds no second line.
        for (int i = 0; i < CmbCategorie->count() && gevonden < 0; ++i)
            if (QString::compare(CmbCategorie->itemText(i), getypt, Qt::CaseInsensitive) == 0) gevonden = i;
        if (gevonden < 0) {
            // Into the sorted list at its place.
            gevonden = 0;
            // Moves past the entries that sort before the typed text or equal to it. With Auto,
            // Boot and Huis in the list, "Dier" passes the first two and lands at position 2.
            while (gevonden < CmbCategorie->count() &&
                   nsStringTool::CompareText(CmbCategorie->itemText(gevonden), getypt,
                                             nsStringTool::CompareIgnoreCase) <= 0)
                ++gevonden;
            const QSignalBlocker stil(CmbCategorie);
            CmbCategorie->insertItem(gevonden, getypt);
        }
        // Handing the record to Vul again for a next new fact selects the same category by this
        // position.
        invoer.CategoriePositie = gevonden;
        break;
    }
    }
}
