/*
 * Turns a template's question set into a modal dialog and carries the answers back into the same
 * set. Toon refuses unknown kinds, then the constructor makes the frame of button panel, scroll
 * area and group box, and Bouw adds the item controls and works out the sizes. Control i in Items
 * belongs to item i of the set, and after OK BewaarAntwoorden copies the answers back by that
 * index. Measures are written for font size 10 and scaled by the current font size. Number edits
 * also pass their key presses through the event filter, which drops characters that cannot be part
 * of a number.
 */
#include "ui/rapporten/TSjabDialogForm.h"

#include "reports/TemplateSets.h"
#include "ui/WindowTools.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The designed sizes, at font size 10.
constexpr int kKlantBreedte = 234;
constexpr int kKlantHoogte = 69;
constexpr int kPaneelHoogte = 41;
constexpr int kGroepHoogte = 17;
constexpr int kKnopHoogte = 17;  // radio button, check box
constexpr int kEditHoogte = 21;  // edit of a labelled edit
constexpr int kLabelHoogte = 13; // its label
constexpr int kLabelRuimte = 3;  // between label and edit

// Rounds to the nearest pixel, halves away from zero: at font size 12 a 17 pixel measure gives
// 20.4 and so 20.
int Rond(double v)
{
    return int(std::lround(v));
}

// Answers the set's own element, not a copy, so a write through it changes the dialog's item. The
// index is not checked here; callers stay below Count().
SjabDialog& ItemVan(DSet& dialog, std::int32_t index)
{
    // The set owns its elements; At answers them read-only for the sets' own use.
    return *const_cast<SjabDialog*>(static_cast<const SjabDialog*>(dialog.At(index)));
}

// A text shown by a button or group box: "&" stands for itself, never a shortcut.
QString ZonderSneltoets(const QString& text)
{
    // Qt draws "&&" as one "&", so "Jan & Piet" becomes "Jan && Piet" and shows as written. The
    // edits' labels skip this step because a QLabel without a buddy shows "&" as it is.
    QString out = text;
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

// A font whose cell height is pointSize points on the widget's screen.
void ZetLettergrootte(QWidget* w, int pointSize)
{
    QFont font = w->font();
    // A point is 1/72 inch, so 10 points at 96 dpi give 960 / 72 = 13 pixels, cut to a whole
    // number. The minimum of 1 is there because Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, pointSize * w->logicalDpiY() / 72));
    w->setFont(font);
}

} // namespace

TSjabDialogForm::TSjabDialogForm(QWidget* owner, DSet& dialog) : StirwenForm(nullptr)
{
    setObjectName(QStringLiteral("TSjabDialogForm"));
    setWindowTitle(QStringLiteral("SjabDialogForm"));
    BorderStyle = bsSingle;
    // System menu only: no minimise, maximise or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    PnlBottom = new QWidget(this);
    PnlBottom->setObjectName(QStringLiteral("PnlBottom"));
    OkKnop = new QPushButton(QStringLiteral("OK"), PnlBottom);
    OkKnop->setObjectName(QStringLiteral("OkKnop"));
    OkKnop->setDefault(true);
    OkKnop->setAutoDefault(true);
    connect(OkKnop, &QPushButton::clicked, this, &QDialog::accept);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area leaves its content at the size it is given, so Bouw and FormResize have to
    // size the content widget themselves.
    ScrollBox1->setWidgetResizable(false);
    auto* inhoud = new QWidget;
    inhoud->setObjectName(QStringLiteral("ScrollBox1Inhoud"));
    GroupBox = new QGroupBox(inhoud);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    // The scroll area takes ownership of the content widget here, which is why that was made
    // without a parent.
    ScrollBox1->setWidget(inhoud);

    // Styled without an owner, so that the run dialog's own controls are left
    // alone; the form is the run dialog's window from here on.
    resize(kKlantBreedte, kKlantHoogte);
    StyleForm();
    // The flags are passed along because setParent with only a parent clears them, and the form
    // would then be embedded in its owner instead of being a window.
    if (owner) setParent(owner, windowFlags());
    Bouw(dialog);
}

TSjabDialogForm::~TSjabDialogForm() = default;

bool TSjabDialogForm::BekendeSoort(std::int32_t kind)
{
    return kind == kDialRadio || kind == kDialCheck || kind == kDialEdit || kind == kDialNEdi;
}

// Works from the current size, so a second call scales again. At font size 12 the designed 234 by
// 69 becomes 280 by 82; multiplying before dividing keeps the whole-number arithmetic from losing
// the factor.
void TSjabDialogForm::ScaleClientSize()
{
    const int grootte = objStyle::FontSize();
    resize(width() * grootte / 10, height() * grootte / 10);
}

void TSjabDialogForm::Bouw(DSet& dialog)
{
    // Kept after the build because BewaarAntwoorden needs the kind to choose which field of an
    // item an edit fills.
    m_kind = dialog.ItemSoort;
    const int grootte = objStyle::FontSize();
    const double x = grootte * 0.1;
    const int r = Rond(20 * x);
    const std::int64_t n = dialog.Count();
    // The height of all rows, in 64 bits so that a large item count cannot overflow; it is capped
    // before it becomes an int. Three items at font size 10 give 3 * 20 = 60.
    const std::int64_t nr = n * r;
    int schermBreedte = 0;
    int schermHoogte = 0;
    ScreenSize(schermBreedte, schermHoogte);
    // Leaves 40 pixels of the screen free, but never goes below the designed height.
    const std::int64_t maxHoogte = std::max(kKlantHoogte, schermHoogte - 40);
    // The tags keep the width within 50 … 2000; a dialog from elsewhere is held to it too.
    const int breedte = std::clamp(dialog.Breedte, 50, 2000);

    // Height and fonts.
    std::int64_t hoogte = std::min<std::int64_t>(height() + nr, maxHoogte);
    const int groepLetter = grootte * 9 / 10;
    ZetLettergrootte(GroupBox, groepLetter);
    ZetLettergrootte(ScrollBox1, groepLetter);
    std::int64_t groepHoogte = Rond(kGroepHoogte * x) + nr;

    // Captions and widths.
    setWindowTitle(dialog.Titel);
    GroupBox->setTitle(ZonderSneltoets(dialog.Tekst));
    int klantBreedte = Rond((breedte + 30) * x);
    int groepBreedte = Rond(breedte * x);
    // What remains to the right of the group box, which starts at 8: at font size 10 and width 200
    // that is 230 - 8 - 200 = 22. FormResize uses it to keep this margin.
    m_groupMarge = klantBreedte - 8 - groepBreedte;

    const bool edits = m_kind == kDialEdit || m_kind == kDialNEdi;
    // An edit takes two rows, one for its label, so the row height is added a second time plus 10.
    // With three items at font size 10 the group box grows from 77 to 147.
    if (edits) {
        groepHoogte += nr + Rond(10 * x);
        hoogte = std::min<std::int64_t>(nr + Rond(10 * x) + hoogte, maxHoogte);
    }
    // The item controls share one layer over the group box, with their own font.
    auto* laag = new QWidget(GroupBox);
    laag->setObjectName(QStringLiteral("GroupBoxItems"));
    ZetLettergrootte(laag, grootte);
    // For an unknown kind the loop makes nothing and Items stays empty.
    for (std::int32_t i = 0; BekendeSoort(m_kind) && i < std::int32_t(n); ++i) {
        const SjabDialog& item = ItemVan(dialog, i);
        if (m_kind == kDialRadio || m_kind == kDialCheck) {
            QAbstractButton* knop = nullptr;
            if (m_kind == kDialRadio)
                knop = new QRadioButton(laag);
            else
                knop = new QCheckBox(laag);
            knop->setObjectName(QStringLiteral("Item%1").arg(i));
            knop->setText(ZonderSneltoets(item.Label));
            // Checked only when the item has a number and that number is not zero.
            knop->setChecked(item.Nummer != kGeenNummer && item.Nummer != 0);
            const int knopBreedte = m_kind == kDialRadio ? groepBreedte - 20 : breedte - 20;
            knop->setGeometry(12, Rond(17 * x) + i * r, knopBreedte, Rond(kKnopHoogte * x));
            Items.append(knop);
        } else {
            auto* edit = new QLineEdit(laag);
            edit->setObjectName(QStringLiteral("Item%1").arg(i));
            // Every edit is two rows below the previous one. At font size 10 the first edit is at
            // 37 with its label at 37 - 3 - 13 = 21, and the second edit is at 77 with its label
            // at 61.
            const int boven = Rond(37 * x) + 2 * r * i;
            const int editHoogte = Rond(kEditHoogte * x);
            edit->setGeometry(12, boven, groepBreedte - 20, editHoogte);
            auto* label = new QLabel(laag);
            label->setObjectName(QStringLiteral("Label%1").arg(i));
            // Without this QLabel guesses the format, and a label that looks like HTML would be
            // shown as markup.
            label->setTextFormat(Qt::PlainText);
            label->setText(item.Label);
            const int labelHoogte = Rond(kLabelHoogte * x);
            label->setGeometry(12, boven - Rond(kLabelRuimte * x) - labelHoogte, groepBreedte - 20,
                               labelHoogte);
            if (m_kind == kDialEdit) {
                edit->setText(item.Waarde);
            } else {
                edit->setText(QString::number(StartNummer(item)));
                // Only number edits are filtered; a text edit takes any character.
                edit->installEventFilter(this);
            }
            Items.append(edit);
            Labels.append(label);
        }
    }

    // A width from the template that cuts an answer, a caption or the group's
    // title is widened to show them whole, as far as the screen allows.
    QList<QWidget*> teksten = Items;
    // The labels go into a copy, so Items keeps exactly one control per item.
    for (QLabel* label : Labels)
        teksten.append(label);
    int nodig = std::max(groepBreedte, GroupBox->minimumSizeHint().width());
    for (const QWidget* w : teksten)
        nodig = std::max(nodig, w->x() + w->sizeHint().width() + 12);
    // The cap is never below the present width, so this step can widen the group box but not
    // narrow it. On a 1920 wide screen with a 230 client and a 200 group box the limit is 1920 -
    // 40 - 30 = 1850.
    nodig = std::min(nodig, std::max(groepBreedte, schermBreedte - 40 - (klantBreedte - groepBreedte)));
    if (nodig > groepBreedte) {
        const int extra = nodig - groepBreedte;
        for (QWidget* w : teksten) {
            // Controls as wide as the group grow with it; a check box to its text.
            const bool groepBreed = w->width() == groepBreedte - 20;
            const int breed = groepBreed ? w->width() + extra
                                         : std::max(w->width(), std::min(w->sizeHint().width(), nodig - w->x() - 12));
            w->resize(breed, w->height());
        }
        groepBreedte = nodig;
        klantBreedte += extra;
    }

    // Stays under Qt's largest widget size, with room for the 8 pixels added to the content's
    // height below.
    const int groepHoogteInt = int(std::min<std::int64_t>(groepHoogte, QWIDGETSIZE_MAX - 16));
    GroupBox->setGeometry(8, 8, groepBreedte, groepHoogteInt);
    laag->setGeometry(0, 0, groepBreedte, groepHoogteInt);
    // The content gets the full height of the group box while the window's height is capped to the
    // screen, so a long list gets a scroll bar.
    ScrollBox1->widget()->resize(8 + groepBreedte + m_groupMarge, 8 + groepHoogteInt);
    resize(klantBreedte, int(hoogte));
}

void TSjabDialogForm::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    const double x = objStyle::FontSize() * 0.1;
    const int paneel = Rond(kPaneelHoogte * x);
    PnlBottom->setGeometry(0, height() - paneel, width(), paneel);
    OkKnop->setGeometry(Rond(14 * x), Rond(10 * x), Rond(75 * x), Rond(25 * x));
    ScrollBox1->setGeometry(0, 0, width(), std::max(0, height() - paneel));
    // The sizes the form was built with hold until the window is resized.
    if (isVisible() && event->oldSize().isValid() && event->oldSize() != event->size()) FormResize();
}

void TSjabDialogForm::FormResize()
{
    // The group box keeps its right margin (anchored left, top and right).
    const int groepBreedte = std::max(0, width() - 8 - m_groupMarge);
    GroupBox->resize(groepBreedte, GroupBox->height());
    // The layer must follow the group box, since a child is clipped to its parent and widened
    // controls would be cut off.
    if (QWidget* laag =
            GroupBox->findChild<QWidget*>(QStringLiteral("GroupBoxItems"), Qt::FindDirectChildrenOnly))
        laag->resize(groepBreedte, laag->height());
    ScrollBox1->widget()->resize(width(), ScrollBox1->widget()->height());
    for (QWidget* w : GroupBox->findChildren<QWidget*>()) {
        // Skips the item layer, which findChildren also returns and which was sized above.
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QLabel*>(w))
            continue;
        w->resize(std::max(0, GroupBox->width() - w->x() - 12), w->height());
    }
}

void TSjabDialogForm::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Centred on its owner.
    if (QWidget* eigenaar = parentWidget()) {
        const QRect o = eigenaar->frameGeometry();
        move(o.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

// Returning true swallows the key press; false lets the edit handle it.
bool TSjabDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress) return StirwenForm::eventFilter(watched, event);
    const auto* toets = static_cast<QKeyEvent*>(event);
    switch (toets->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false; // the dialog's and caret's keys, not typed characters
    default:
        break;
    }
    const QString tekst = toets->text();
    // From here only the first character counts, and Backspace is turned into character 8, the
    // form NummerToetsToegestaan tests for.
    if (tekst.isEmpty()) return false; // arrows, Home, End: no character
    QChar teken = tekst.front();
    if (toets->key() == Qt::Key_Backspace) teken = QChar(8);
    // A refused character is dropped without a sound.
    return !NummerToetsToegestaan(edit->text(), edit->cursorPosition(), edit->hasSelectedText(), teken);
}

// At the start of "-5" nothing is accepted, because a digit there would land before the sign. At
// the start of "5" a minus is accepted and gives "-5". With a selection a sign is refused, even
// when the whole text is selected.
bool TSjabDialogForm::NummerToetsToegestaan(const QString& text, int caret, bool selection, QChar typed)
{
    const bool aanBegin = caret == 0 && !selection;
    if (aanBegin && (text.startsWith(u'-') || text.startsWith(u'+'))) return false;
    if (aanBegin && (typed == u'+' || typed == u'-')) return true;
    return (typed >= u'0' && typed <= u'9') || typed == QChar(8);
}

// An empty text, a lone "-" and "3000000000", which exceeds 32 bits, all give 0.
std::int32_t TSjabDialogForm::TekstNummer(const QString& text)
{
    bool ok = false;
    const int getal = text.toInt(&ok);
    return ok ? getal : 0;
}

std::int32_t TSjabDialogForm::StartNummer(const SjabDialog& item)
{
    if (item.Nummer != kGeenNummer) return item.Nummer;
    const QString& waarde = item.Waarde;
    const auto cijfer = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype begin = 0;
    while (begin < waarde.size() && !cijfer(waarde[begin]))
        ++begin;
    qsizetype eind = begin;
    while (eind < waarde.size() && cijfer(waarde[eind]))
        ++eind;
    // "ca. 1850-1900" gives 1850. A sign is not part of the run, so "-5" gives 5; without digits
    // the run is empty and gives 0.
    return TekstNummer(waarde.mid(begin, eind - begin));
}

void TSjabDialogForm::BewaarAntwoorden(DSet& dialog) const
{
    // The lower of both counts, so a form without item controls writes nothing.
    const std::int32_t n = std::min<std::int32_t>(std::int32_t(dialog.Count()), std::int32_t(Items.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        SjabDialog& item = ItemVan(dialog, i);
        // Covers radio buttons and check boxes alike. Each item is written, so an unchecked one
        // that had no number gets 0.
        if (auto* knop = qobject_cast<QAbstractButton*>(Items[i])) {
            item.Nummer = knop->isChecked() ? 1 : 0;
        } else if (auto* edit = qobject_cast<QLineEdit*>(Items[i])) {
            if (m_kind == kDialEdit)
                item.Waarde = edit->text();
            else
                item.Nummer = TekstNummer(edit->text());
        }
    }
}

bool TSjabDialogForm::Toon(QWidget* owner, DSet& dialog)
{
    // Tested before the form is made, so an unknown kind shows no window.
    if (!BekendeSoort(dialog.ItemSoort)) return false;
    TSjabDialogForm form(owner, dialog);
    if (form.exec() != QDialog::Accepted) return false;
    form.BewaarAntwoorden(dialog);
    return true;
}
