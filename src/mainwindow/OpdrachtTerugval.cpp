#include "mainwindow/OpdrachtTerugval.h"

#include "mainwindow/HoofdvensterDelen.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace OpdrachtTerugval {

namespace {

// The items that show a state and run nothing: the edition item.
constexpr const char* kIndicatoren[] = {"MenuVersieaanduiding"};

// The property that marks an item on which the fallback is installed.
constexpr const char* kTerugval = "stwTerugval";

// The number of connections to a signal of an object. QObject keeps the count
// to itself and its subclasses; the member reached through this class applies
// to any object.
class Signalen : public QObject
{
public:
    static int Ontvangers(const QObject* object, const char* signaal)
    {
        const auto ontvangers = &Signalen::receivers;
        return (object->*ontvangers)(signaal);
    }
};

// The widgets that show an item connect to its triggered signal themselves:
// menus, menu bars and tool buttons, once each.
int EigenVerbindingen(const QAction* item)
{
    int aantal = 0;
    for (const QObject* o : item->associatedObjects())
        if (qobject_cast<const QMenu*>(o) || qobject_cast<const QMenuBar*>(o) ||
            qobject_cast<const QToolButton*>(o))
            ++aantal;
    if (item->actionGroup()) ++aantal;
    return aantal;
}

// True when a menu that shows the item, or a menu or menu bar above it, hands
// its triggered items to a handler.
bool MenuHandelt(const QAction* item, int diepte = 0)
{
    if (diepte > 16) return false;
    for (const QObject* o : item->associatedObjects()) {
        if (auto* balk = qobject_cast<const QMenuBar*>(o)) {
            if (Signalen::Ontvangers(balk, SIGNAL(triggered(QAction*))) > 0) return true;
        } else if (auto* menu = qobject_cast<const QMenu*>(o)) {
            if (Signalen::Ontvangers(menu, SIGNAL(triggered(QAction*))) > 0) return true;
            if (MenuHandelt(menu->menuAction(), diepte + 1)) return true;
        }
    }
    return false;
}

void Verzamel(const QList<QAction*>& acties, QList<QAction*>& uit)
{
    for (QAction* item : acties) {
        if (item->isSeparator()) continue;
        if (QMenu* menu = item->menu()) {
            Verzamel(menu->actions(), uit);
            continue;
        }
        if (auto* widget = qobject_cast<QWidgetAction*>(item)) {
            // A tool button placed on a bar stands for its action; a button
            // without one is a control with handlers of its own.
            auto* knop = qobject_cast<QToolButton*>(widget->defaultWidget());
            if (!knop || !knop->defaultAction()) continue;
            item = knop->defaultAction();
        }
        if (IsIndicator(item) || uit.contains(item)) continue;
        uit.append(item);
    }
}

} // namespace

bool IsIndicator(const QAction* item)
{
    for (const char* naam : kIndicatoren)
        if (item->objectName() == QLatin1String(naam)) return true;
    return false;
}

QList<QAction*> Items(const QMainWindow& venster)
{
    QList<QAction*> uit;
    if (QMenuBar* balk = venster.menuBar()) Verzamel(balk->actions(), uit);
    for (QToolBar* balk : venster.findChildren<QToolBar*>())
        Verzamel(balk->actions(), uit);
    return uit;
}

bool HeeftHandler(const QAction* item)
{
    int eigen = Signalen::Ontvangers(item, SIGNAL(triggered(bool))) - EigenVerbindingen(item);
    if (item->property(kTerugval).toBool()) --eigen;
    if (eigen > 0 || Signalen::Ontvangers(item, SIGNAL(toggled(bool))) > 0) return true;
    if (const QActionGroup* groep = item->actionGroup())
        if (Signalen::Ontvangers(groep, SIGNAL(triggered(QAction*))) > 0) return true;
    return MenuHandelt(item);
}

bool IsOnbebouwd(const QAction* item)
{
    return item->property(kTerugval).toBool() && !HeeftHandler(item);
}

QString Opschrift(const QAction* item)
{
    QString tekst = item->text();
    // "&&" is a literal ampersand, a single "&" marks the accelerator.
    tekst.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    tekst.remove(QLatin1Char('&'));
    tekst.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    tekst = tekst.trimmed();
    return tekst.isEmpty() ? item->objectName() : tekst;
}

void Installeer(QMainWindow& venster)
{
    for (QAction* item : Items(venster)) {
        if (HeeftHandler(item) || item->property(kTerugval).toBool()) continue;
        item->setProperty(kTerugval, true);
        QObject::connect(item, &QAction::triggered, item, [item] {
            // A handler connected since then answers the item itself.
            if (HeeftHandler(item)) return;
            HoofdvensterDelen::NietBeschikbaar(Opschrift(item));
        });
    }
}

} // namespace OpdrachtTerugval
