/*
 * Fills a menu with edit actions that work directly on one memo and opens that menu on a right
 * click. The menu owns the actions, and the returned pointers let the caller reach them. Menu and
 * memo must both exist at the call; each connection ends when either side is destroyed.
 */
#include "ui/MemoBewerkMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>

MemoBewerkActies VulMemoBewerkMenu(QMenu* menu, QPlainTextEdit* memo)
{
    const auto item = [menu](const char* name, const char* caption, const QKeySequence& keys) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        return action;
    };
    MemoBewerkActies a;
    a.knippen = item("MitKnippen", "Knippen", QKeySequence(Qt::CTRL | Qt::Key_X));
    a.kopieren = item("MitKopieren", "Kopiëren", QKeySequence(Qt::CTRL | Qt::Key_C));
    a.plakken = item("MitPlakken", "Plakken", QKeySequence(Qt::CTRL | Qt::Key_V));
    // An empty sequence gives this item no shortcut, so the Delete key stays with the memo's own
    // key handling.
    a.verwijderen = item("MitVerwijderen", "Verwijderen", QKeySequence());
    menu->addSeparator();
    a.selecteren = item("MitSelecteren", "Alles selecteren", QKeySequence(Qt::CTRL | Qt::Key_A));
    QObject::connect(a.knippen, &QAction::triggered, memo, &QPlainTextEdit::cut);
    QObject::connect(a.kopieren, &QAction::triggered, memo, &QPlainTextEdit::copy);
    QObject::connect(a.plakken, &QAction::triggered, memo, &QPlainTextEdit::paste);
    // textCursor() returns a copy, but removing through it edits the memo's document; without a
    // selection nothing happens.
    QObject::connect(a.verwijderen, &QAction::triggered, memo, [memo] { memo->textCursor().removeSelectedText(); });
    QObject::connect(a.selecteren, &QAction::triggered, memo, &QPlainTextEdit::selectAll);
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(memo, &QWidget::customContextMenuRequested, menu,
                     [menu, memo](const QPoint& at) { menu->popup(memo->mapToGlobal(at)); });
    return a;
}
