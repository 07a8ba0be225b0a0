/*
 * Lets the user build one search condition from three linked lists, a text field and two check
 * boxes. The row chosen in one list carries in VolgendeLijst the number of the list that fills the
 * next: category, field, operator, and then the kind of value. A change handler calls Onvertaald,
 * updates the chosen rows and the lists, and ends in PasBesturingAan, which sets what is visible
 * and closes with Vertaald. Between those calls m_bezig is true and further change signals are
 * ignored. SetConditie shows a stored rule and GetConditie makes a rule from the current choice,
 * so the two must stay each other's inverse.
 */
#include "ui/groepen/TcmpSelectie.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "groups/SelectieRegel.h"
#include "platform/StwError.h"
#include "ui/StirwenForm.h"
#include "ui/TranslateWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

namespace lijst = SelectieLijst;

bool In(std::int32_t code, std::initializer_list<std::int32_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Operators that look for a part of the text: a date field keeps the typed text.
bool ZoektDeel(std::int32_t op)
{
    // Codes -1982 and -1990 are absent because AangebodenOperator replaces them before SetConditie
    // looks up the operator row.
    return In(op, {-1991, -1986, -1985, -1984, -1983, -1981, -1980, -1979});
}

// Fields whose value is a whole number.
bool IsGetalVeld(std::int32_t veld)
{
    // Both ranges include their ends. With -985 and -984 from the list, the run -996 to -984 is
    // unbroken; -983 falls outside it and gets its own treatment in SetConditie.
    return In(veld, {27, 29, 32, 36, 37, 41, 50, 88, 101, 149, 266, 270, 288, 470, -985, -984, -975}) ||
           (veld >= 504 && veld <= 515) || (veld >= -996 && veld <= -986);
}

// Stored operator codes the lists do not offer, as the one they mean.
std::int32_t AangebodenOperator(std::int32_t op)
{
    if (op == -1982) return -1991;
    if (op == -1990) return -1981;
    return op;
}

// The message that names the field whose value cannot be read.
[[noreturn]] void Onleesbaar(const RegelRecord& veld, const char* soort)
{
    // The sentence is joined from separately translated pieces: a field with caption Leeftijd and
    // a bad number gives: De waarde van "Leeftijd" is geen geheel getal.
    throw StwError(Vertaal(QStringLiteral("De waarde van")) + QStringLiteral(" \"") + Vertaal(veld.Caption) +
                   QStringLiteral("\" ") + Vertaal(QString::fromUtf8(soort)));
}

std::int32_t LeesGetal(const RegelRecord& veld, const QString& tekst)
{
    // toInt also fails on empty text and on a number that does not fit an int, so both end in the
    // message instead of being stored as 0.
    bool goed = false;
    const int getal = tekst.trimmed().toInt(&goed);
    if (!goed) Onleesbaar(veld, "is geen geheel getal.");
    return getal;
}

std::int32_t LeesDatum(const RegelRecord& veld, const QString& tekst)
{
    const std::uint32_t datum = objDate::Parse(tekst);
    // Parse gives 0 for text it cannot read, so 0 is an error when something was typed. Blank text
    // passes and is stored as 0.
    if (datum == 0 && !tekst.trimmed().isEmpty()) Onleesbaar(veld, "is geen datum.");
    return static_cast<std::int32_t>(datum);
}

std::int32_t LeesTijd(const RegelRecord& veld, const QString& tekst)
{
    // Midnight reads as one hundredth: 0 is no time.
    const std::uint32_t tijd = objTime::Parse(tekst);
    // Unlike LeesDatum there is no exception for blank text: whatever Parse turns into 0 is
    // refused.
    if (tijd == 0) Onleesbaar(veld, "is geen tijd.");
    return static_cast<std::int32_t>(tijd);
}

} // namespace

// The OK button belongs to the surrounding dialog and may be null; PasBesturingAan then skips it.
// The signals can be connected before the first list is filled because Vul blocks them.
TcmpSelectie::TcmpSelectie(QWidget* parent, QPushButton* ok, Stamboom* boom)
    : QFrame(parent), m_ok(ok), m_boom(boom)
{
    setObjectName(QStringLiteral("cmpSelectie"));
    const auto maakLijst = [this](const char* naam) {
        auto* lijst = new QComboBox(this);
        lijst->setObjectName(QString::fromLatin1(naam));
        lijst->setEditable(false);
        return lijst;
    };
    CmbParent = maakLijst("CmbParent");
    CmbToken = maakLijst("CmbToken");
    CmbConditie = maakLijst("CmbConditie");
    TxtWaarde = new QLineEdit(this);
    TxtWaarde->setObjectName(QStringLiteral("TxtWaarde"));
    // The limit also holds for setText, so a longer stored value is cut to 63 characters when
    // SetConditie shows it.
    TxtWaarde->setMaxLength(63);
    ChkCase = new QCheckBox(QStringLiteral("Hoofdlettergevoelig"), this);
    ChkCase->setObjectName(QStringLiteral("ChkCase"));
    ChkWord = new QCheckBox(QStringLiteral("Hele woorden"), this);
    ChkWord->setObjectName(QStringLiteral("ChkWord"));

    connect(CmbParent, &QComboBox::currentIndexChanged, this,
            [this] { Veilig("TcmpSelectie::CmbParentChange", [this] { CmbParentChange(); }); });
    connect(CmbToken, &QComboBox::currentIndexChanged, this,
            [this] { Veilig("TcmpSelectie::CmbTokenChange", [this] { CmbTokenChange(); }); });
    connect(CmbConditie, &QComboBox::currentIndexChanged, this,
            [this] { Veilig("TcmpSelectie::CmbConditieChange", [this] { CmbConditieChange(); }); });
    connect(TxtWaarde, &QLineEdit::textChanged, this,
            [this] { Veilig("TcmpSelectie::TxtWaardeChange", [this] { TxtWaardeChange(); }); });

    // The font comes before FrameResize, since Afmetingen measures the controls' size hints and
    // those depend on the font.
    objStyle::ApplyFont(this);
    FrameResize();
    // Position -1 leaves the category open. The field and operator lists stay empty until
    // CmbParentChange fills them.
    Vul(CmbParent, lijst::Categorieen, -1);
    PasBesturingAan();
}

void TcmpSelectie::Veilig(const char* label, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& fout) {
        // No error of a change may reach the event loop; the frame stays usable.
        DeveloperLogException(QString::fromLatin1(label), fout);
        // A handler that failed after Onvertaald has left m_bezig true. Without this call the
        // change handlers would return at once from then on.
        Vertaald();
    }
}

void TcmpSelectie::Vul(QComboBox* lijst, int tabelLijst, int positie)
{
    // Clearing and filling a combo box moves its current index, and each move would run a change
    // handler halfway through. As no handler runs, the caller has to set m_categorie, m_veld and
    // the operator itself.
    const QSignalBlocker stil(lijst);
    lijst->clear();
    lijst->addItems(SelectieRegel::Instance().Captions(tabelLijst));
    lijst->setCurrentIndex(positie);
}

// Must be followed by Vertaald, directly or through PasBesturingAan, or the frame stops reacting
// to changes.
void TcmpSelectie::Onvertaald()
{
    m_bezig = true;
    RestoreForm(this);
}

void TcmpSelectie::Vertaald()
{
    TranslateControls(this);
    m_bezig = false;
}

// Sets the operator together with its value kind, which is the first row of the list the operator
// points to. The two belong together, so m_operator should not be assigned elsewhere. No operator,
// or an empty list, leaves the kind null, and GetConditie then refuses to make a rule.
void TcmpSelectie::KiesOperator(const RegelRecord* operatorRij)
{
    const SelectieRegel& tabel = SelectieRegel::Instance();
    m_operator = operatorRij;
    m_waardeSoort = operatorRij && tabel.Aantal(operatorRij->VolgendeLijst) > 0
                        ? &tabel.Row(operatorRij->VolgendeLijst, 0)
                        : nullptr;
}

void TcmpSelectie::CmbParentChange()
{
    if (m_bezig || CmbParent->currentIndex() < 0) return;
    Onvertaald();
    const SelectieRegel& tabel = SelectieRegel::Instance();
    {
        const QSignalBlocker stil(TxtWaarde);
        TxtWaarde->clear();
    }
    // The position in the combo box is the row number in the table list, so the entries must keep
    // the order in which Captions gave them.
    m_categorie = &tabel.Row(lijst::Categorieen, CmbParent->currentIndex());
    // A new category starts on its first field and that field's first operator, matching position
    // 0 given to both lists below.
    m_veld = &tabel.Row(m_categorie->VolgendeLijst, 0);
    KiesOperator(&tabel.Row(m_veld->VolgendeLijst, 0));
    Vul(CmbToken, m_categorie->VolgendeLijst, 0);
    Vul(CmbConditie, m_veld->VolgendeLijst, 0);
    PasBesturingAan();
}

void TcmpSelectie::CmbTokenChange()
{
    if (m_bezig || !m_categorie || CmbToken->currentIndex() < 0) return;
    Onvertaald();
    const SelectieRegel& tabel = SelectieRegel::Instance();
    m_veld = &tabel.Row(m_categorie->VolgendeLijst, CmbToken->currentIndex());
    // A field of the same value type keeps the operator and the typed value.
    if (!m_operator || m_veld->VolgendeLijst != m_operator->TypeRubriek) {
        const QSignalBlocker stil(TxtWaarde);
        TxtWaarde->clear();
        KiesOperator(&tabel.Row(m_veld->VolgendeLijst, 0));
        Vul(CmbConditie, m_veld->VolgendeLijst, 0);
    }
    PasBesturingAan();
}

// The typed text is kept, even when the new operator takes no value and the field is hidden.
// Switching back shows it again.
void TcmpSelectie::CmbConditieChange()
{
    if (m_bezig || !m_veld || CmbConditie->currentIndex() < 0) return;
    Onvertaald();
    KiesOperator(&SelectieRegel::Instance().Row(m_veld->VolgendeLijst, CmbConditie->currentIndex()));
    PasBesturingAan();
}

// Needed for the OK button, which depends on whether the text is empty.
void TcmpSelectie::TxtWaardeChange()
{
    if (m_bezig) return;
    Onvertaald();
    PasBesturingAan();
}

// Gives -1 while no value kind is known, as at the start when no category has been chosen.
int TcmpSelectie::WaardeSoort() const
{
    return m_waardeSoort ? m_waardeSoort->TypeRubriek : -1;
}

// Brings the OK button, the value field and the check boxes in line with the chosen operator. It
// sets m_bezig itself because the constructor calls it without Onvertaald.
void TcmpSelectie::PasBesturingAan()
{
    m_bezig = true;
    const int soort = WaardeSoort();
    // Blanks count as typed text here. Whether the text can be read as a number, date or time is
    // tested later, in GetConditie.
    if (m_ok)
        m_ok->setEnabled(soort == lijst::GeenWaarde || soort == lijst::IsWaarde ||
                         (soort == lijst::WaardeGetypt && !TxtWaarde->text().isEmpty()));
    TxtWaarde->setVisible(soort == lijst::WaardeGetypt);
    bool hoofdletters = false, woorden = false;
    if (m_operator && m_operator->TypeRubriek == lijst::TekstOperatoren) {
        const std::int32_t op = m_operator->Code;
        // Whole words makes sense just for a part search, while case also matters for -1997 to
        // -1992. Operator -1995 shows the case box alone; -1991 shows both.
        hoofdletters = (op >= -1997 && op <= -1992) || ZoektDeel(op);
        woorden = ZoektDeel(op);
    }
    ChkCase->setVisible(hoofdletters);
    ChkWord->setVisible(woorden);
    Vertaald();
}

void TcmpSelectie::SetConditie(const ConditieRegel& regel)
{
    try {
        // The rows are looked up and the value text is made before a control changes, so a code
        // whose lookup throws leaves the previous condition on screen.
        const RegelRecord& categorie = SelectieRegel::RowOf(lijst::Categorieen, regel.Rubriek());
        const RegelRecord& veld = SelectieRegel::RowOf(categorie.VolgendeLijst, regel.Token());
        const RegelRecord& operatorRij =
            regel.Operator() == ConditieGeenOperator
                ? SelectieRegel::RowOf(veld.VolgendeLijst,
                                       SelectieRegel::WordOfValue(regel.Token(), regel.Getal()))
                : SelectieRegel::OperatorRow(veld.VolgendeLijst, AangebodenOperator(regel.Operator()));
        const std::int32_t token = regel.Token();
        QString waarde = regel.Waarde();
        // A rule without text gets it from its number, in the form GetConditie can read back: a
        // date, a time, or plain digits such as 12. Token -983 stays empty.
        if (waarde.isEmpty()) {
            if (SelectieRegel::IsDatumVeld(token))
                waarde = objDate(static_cast<std::uint32_t>(regel.Getal())).Text().trimmed();
            else if (SelectieRegel::IsTijdVeld(token))
                waarde = objTime(static_cast<std::uint32_t>(regel.Getal())).Text(1);
            else if (token != -983)
                waarde = QString::number(regel.Getal());
        }

        // Everything is known: show it.
        Onvertaald();
        m_categorie = &categorie;
        m_veld = &veld;
        KiesOperator(&operatorRij);
        // Each list on the entry with the row's caption.
        const auto positie = [](std::int32_t lijstNummer, const RegelRecord& rij) {
            return SelectieRegel::FieldIndex(lijstNummer, rij.Caption);
        };
        Vul(CmbParent, lijst::Categorieen, positie(lijst::Categorieen, categorie));
        Vul(CmbToken, categorie.VolgendeLijst, positie(categorie.VolgendeLijst, veld));
        Vul(CmbConditie, veld.VolgendeLijst, positie(veld.VolgendeLijst, operatorRij));
        {
            const QSignalBlocker stil(TxtWaarde);
            TxtWaarde->setText(waarde);
        }
        // The boxes are set even if the operator hides them; PasBesturingAan decides on showing
        // them and GetConditie ignores a hidden one.
        ChkCase->setChecked(regel.Hoofdlettergevoelig());
        ChkWord->setChecked(regel.HeleWoorden());
        PasBesturingAan();
    } catch (const std::exception& fout) {
        DeveloperLogException(QStringLiteral("TcmpSelectie::SetConditie"), fout);
    }
}

// Throws StwError when the choice is incomplete or the typed value cannot be read, so the caller
// must be ready to show the message.
ConditieRegel TcmpSelectie::GetConditie() const
{
    // The dialog shows this message: it names what the user still has to choose.
    if (!m_categorie || !m_veld || !m_operator || !m_waardeSoort)
        throw StwError(Vertaal(QStringLiteral("Kies een rubriek, een gegeven en een vergelijking.")));
    const std::int32_t rubriek = m_categorie->Code;
    const std::int32_t token = m_veld->Code;
    const std::int16_t op = static_cast<std::int16_t>(m_operator->Code);
    const auto getal = [&](std::int16_t metOperator, std::int32_t waarde) {
        return ConditieRegel::MetGetal(rubriek, token, metOperator, waarde, false, true);
    };
    const int soort = m_waardeSoort->TypeRubriek;
    // Here the chosen entry of the operator list is itself the value. The rule is stored without
    // an operator, and SetConditie finds the entry again from the number through WordOfValue.
    if (soort == lijst::IsWaarde) {
        const std::int32_t code = m_operator->Code;
        return getal(ConditieGeenOperator,
                     SelectieRegel::IsCodeVeld(token) ? SelectieRegel::ValueOfWord(code) : code);
    }
    // Without a value ("is leeg", "is niet leeg") the box is not read.
    const QString tekst = soort == lijst::GeenWaarde ? QString() : TxtWaarde->text();
    const bool geenWaarde = soort == lijst::GeenWaarde;
    const bool datumMetDeel =
        In(token, {2, 9, 12, 17, 35, 75, 89, 114, 131, 274, 283, 291, 299, -1000, -997});
    // This test has to come before LeesDatum, which would refuse a fragment that does not parse as
    // a date.
    if (datumMetDeel && ZoektDeel(op)) return ConditieRegel(rubriek, token, op, tekst, false, false);
    // Tokens 141 and 142 are read as a date under a part-search operator too.
    if (datumMetDeel || token == 141 || token == 142)
        return getal(op, geenWaarde ? 0 : LeesDatum(*m_veld, tekst));
    // The test on geenWaarde keeps the empty text away from LeesGetal, which would throw on it.
    if (IsGetalVeld(token)) return getal(op, geenWaarde ? 0 : LeesGetal(*m_veld, tekst));
    if (SelectieRegel::IsTijdVeld(token)) return getal(op, geenWaarde ? 0 : LeesTijd(*m_veld, tekst));
    // A hidden box keeps its check mark, so it must not count. isHidden is used because isVisible
    // is also false while the surrounding dialog is not shown, which would lose both settings.
    return ConditieRegel(rubriek, token, op, tekst, !ChkCase->isHidden() && ChkCase->isChecked(),
                         !ChkWord->isHidden() && ChkWord->isChecked());
}

// Gives the height of a list or text row, the height of a check box and the width of a check box.
// At scale 1.5 the design gives 32, 26 and 218, each raised where a control needs more.
TcmpSelectie::Maten TcmpSelectie::Afmetingen() const
{
    const double s = objStyle::FontScale();
    // The designed sizes at the font scale; a font whose line is taller than the
    // scaled design would cut the letters' feet, a wider caption its end.
    int a = int(std::lround(21 * s));
    for (const QWidget* veld : {static_cast<const QWidget*>(CmbParent), static_cast<const QWidget*>(CmbToken),
                                static_cast<const QWidget*>(CmbConditie), static_cast<const QWidget*>(TxtWaarde)})
        a = std::max(a, veld->minimumSizeHint().height());
    int b = int(std::lround(17 * s));
    int c = int(std::lround(145 * s));
    for (const QCheckBox* vak : {ChkCase, ChkWord}) {
        b = std::max(b, vak->sizeHint().height());
        c = std::max(c, vak->sizeHint().width());
    }
    return {a, b, c};
}

QSize TcmpSelectie::minimumSizeHint() const
{
    // The check boxes' bottom and the designed margin under them.
    const auto [a, b, c] = Afmetingen();
    // The 25 is the 15 pixels of gaps above the second box plus a margin of 10. With 21, 17 and
    // 145 this gives 153 wide and 143 high. It must change along with the positions in
    // FrameResize.
    return {8 + c, 4 * a + 2 * b + 25};
}

QSize TcmpSelectie::sizeHint() const
{
    return minimumSizeHint();
}

// Places the children by hand, as the frame has no layout. With a row height of 21 and a box
// height of 17 the rows start at 0, 21, 42 and 63 and the boxes at 94 and 116. Hidden controls
// keep their place, so nothing shifts when the operator changes.
void TcmpSelectie::FrameResize()
{
    const auto [a, b, c] = Afmetingen();
    const int breedte = width();
    objStyle::SetBounds(CmbParent, 0, 0, a, breedte);
    objStyle::SetBounds(CmbToken, 0, a, a, breedte);
    objStyle::SetBounds(CmbConditie, 0, 2 * a, a, breedte);
    objStyle::SetBounds(TxtWaarde, 0, 3 * a, a, breedte);
    objStyle::SetBounds(ChkCase, 8, 4 * a + 10, b, c);
    objStyle::SetBounds(ChkWord, 8, 4 * a + b + 15, b, c);
}

void TcmpSelectie::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}
