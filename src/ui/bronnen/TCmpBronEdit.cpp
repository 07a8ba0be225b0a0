/*
 * Lays out three text fields for a source and reports a field to the callback when its content
 * differs after editing. The event filter turns focus changes into VeldEnter, which remembers the
 * content, and VeldExit, which compares and reports. One remembered text and one remembered number
 * serve all fields, so each exit must follow the enter of that same field.
 */
#include "ui/bronnen/TCmpBronEdit.h"

#include "ui/StirwenForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// The designer kind by which a field is watched; a menu item is a QAction.
QString Kind(const QObject* veld)
{
    if (!veld) return {};
    const QString kind = VclClassName(veld);
    if (kind.isEmpty() && qobject_cast<const QAction*>(veld)) return QStringLiteral("TMenuItem");
    return kind;
}

QString Tekst(const QObject* veld)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(veld)) return edit->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(veld)) return memo->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(veld)) return label->text();
    return {};
}

bool Aangevinkt(const QObject* veld)
{
    if (auto* knop = qobject_cast<const QAbstractButton*>(veld)) return knop->isChecked();
    return false;
}

} // namespace

TCmpBronEdit::TCmpBronEdit(QWidget* owner, Melder melder) : QWidget(owner), m_melder(std::move(melder))
{
    ZetVclClassName(this, QStringLiteral("TFrame"));
    setObjectName(QStringLiteral("TCmpBronEdit"));
    auto* rooster = new QGridLayout(this);
    rooster->setContentsMargins(4, 4, 4, 4);
    Label2 = new QLabel(QStringLiteral("Hier komen de velden van de bron (archief, akte, ...?)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    rooster->addWidget(Label2, 0, 0, 1, 2);
    // Makes one row, a bold caption and a frameless edit, and stores the edit in the member passed
    // by reference. Installing the filter here is what makes the edit watched.
    const auto veld = [&](QLineEdit*& edit, const char* naam, const char* label, int rij) {
        auto* kop = new QLabel(QString::fromUtf8(label), this);
        QFont vet = kop->font();
        vet.setBold(true);
        kop->setFont(vet);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(naam));
        edit->setFrame(false);
        edit->installEventFilter(this);
        rooster->addWidget(kop, rij, 0);
        rooster->addWidget(edit, rij, 1);
    };
    veld(EdtArchief, "EdtArchief", "Archief", 1);
    veld(EdtAkte, "EdtAkte", "Akte", 2);
    veld(EdtVraagteken, "EdtVraagteken", "?", 3);
    // Digits only, but the star also admits an empty field: "12" and "" are accepted, "12a" is
    // not.
    EdtAkte->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtAkte));
    rooster->setRowStretch(4, 1);

    objStyle::ApplyFont(owner ? static_cast<QObject*>(owner) : this);
    // Scales from the size held in m_formaat, which takes the configured size only afterwards;
    // swapping the two lines would lose the size to scale from.
    objStyle::ScaleControls(this, m_formaat);
    m_formaat = objStyle::FontSize();
}

// Takes the starting value for the later comparison: text for edits, memos and labels, a number
// for the other kinds. An unknown kind leaves both values as they were.
void TCmpBronEdit::VeldEnter(QObject* veld)
{
    m_onbewaakt = false;
    const QString kind = Kind(veld);
    if (kind == QLatin1String("TEdit") || kind == QLatin1String("TMemo") || kind == QLatin1String("TLabel"))
        m_tekst = Tekst(veld);
    else if (kind == QLatin1String("TComboBox"))
        m_getal = static_cast<const QComboBox*>(veld)->currentIndex();
    else if (kind == QLatin1String("TCheckBox") || kind == QLatin1String("TRadioButton"))
        m_getal = Aangevinkt(veld) ? 1 : 0;
    else if (kind == QLatin1String("TMenuItem"))
        m_getal = 0;
}

// Compares by the same kinds as VeldEnter, so a kind added to one belongs in the other. With "12"
// remembered, " 12 " is no change in an edit but is one in a label, which is compared untrimmed.
bool TCmpBronEdit::VeldGewijzigd(QObject* veld) const
{
    const QString kind = Kind(veld);
    // Both sides trimmed: blanks around an untouched text are no change.
    if (kind == QLatin1String("TEdit") || kind == QLatin1String("TMemo"))
        return Tekst(veld).trimmed() != m_tekst.trimmed();
    if (kind == QLatin1String("TLabel")) return Tekst(veld) != m_tekst;
    if (kind == QLatin1String("TComboBox"))
        return static_cast<const QComboBox*>(veld)->currentIndex() != m_getal;
    if (kind == QLatin1String("TCheckBox") || kind == QLatin1String("TRadioButton"))
        return (Aangevinkt(veld) ? 1 : 0) != m_getal;
    // A menu item starts from 0, so any nonzero tag counts as a change.
    if (kind == QLatin1String("TMenuItem")) return Tag(veld) != m_getal;
    // An unknown kind, or a null field, is marked as unwatched and reported as unchanged; the next
    // VeldEnter clears the mark.
    m_onbewaakt = true;
    return false;
}

void TCmpBronEdit::VeldExit(QObject* veld)
{
    if (VeldGewijzigd(veld) && m_melder) m_melder(veld);
}

// Only observes: the event goes on to the base class, so the field still handles its own focus
// change.
bool TCmpBronEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        VeldEnter(watched);
    else if (event->type() == QEvent::FocusOut)
        VeldExit(watched);
    return QWidget::eventFilter(watched, event);
}
