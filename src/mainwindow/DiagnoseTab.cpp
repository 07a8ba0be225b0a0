/*
 * Makes the debug memo on demand inside its tab and fills it with the diagnosis of the shown
 * person. Filling goes through DebugMemo, which makes the memo when it is not there yet and
 * otherwise finds it by its object name. No pointer is kept between calls, as the tab owns the
 * memo.
 */
#include "mainwindow/DiagnoseTab.h"

#include "base/nsStirwen.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "personmodel/PersoonDiagnose.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

QPlainTextEdit* DebugMemo(TFrmPersoon& venster)
{
    auto* tab = qobject_cast<QWidget*>(venster.Control(QStringLiteral("TabDebug")));
    if (!tab) return nullptr;
    if (auto* memo = tab->findChild<QPlainTextEdit*>(QStringLiteral("DebugMemo"))) return memo;
    auto* memo = new QPlainTextEdit(tab);
    memo->setObjectName(QStringLiteral("DebugMemo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Translation leaves the lines of a control with Tag 1 alone.
    memo->setProperty("Tag", 1);
    QFont font(QStringLiteral("Courier New"));
    // Where Courier New is missing, the hint asks for another fixed-width font.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    memo->setFont(font);
    QPalette kleuren = memo->palette();
    kleuren.setColor(QPalette::Base, Qt::black);
    kleuren.setColor(QPalette::Text, QColor(0x00, 0xFF, 0x00));
    memo->setPalette(kleuren);
    auto* rand = qobject_cast<QVBoxLayout*>(tab->layout());
    if (!rand) {
        rand = new QVBoxLayout(tab);
        rand->setContentsMargins(0, 0, 0, 0);
    }
    rand->addWidget(memo);
    return memo;
}

void VulDebugMemo(TFrmPersoon& venster)
{
    if (!nsStirwen::TestMode) return;
    const auto* persoon = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    Stamboom* boom = venster.Boom();
    QPlainTextEdit* memo = DebugMemo(venster);
    // A person that is not a PersoonCompleet counts as none here, and the memo then keeps its
    // earlier text.
    if (!persoon || !boom || !memo) return;
    // Repainting waits until the new text is in and the cursor is back at the top.
    memo->setUpdatesEnabled(false);
    memo->setPlainText(PersoonDiagnose::Lijst(persoon->Model(), *boom).join(QLatin1Char('\n')));
    memo->moveCursor(QTextCursor::Start);
    memo->setUpdatesEnabled(true);
}
