/*
 * Walks a window's object tree and swaps each text for what the translation table gives in the
 * chosen direction. WalkTree hands every object to Walker::Control, which treats actions and the
 * texts common to all widgets, then ByKind picks the texts that belong to the control's type. All
 * of them pass through Replace, the one place where a lookup is followed by a write. Restoring is
 * the same walk with the direction reversed.
 */
#include "ui/TranslateWindow.h"

#include "ui/StirwenForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Carries the table and direction through the recursion. It keeps no record of what it changed, so
// going back depends entirely on looking the shown text up again.
class Walker
{
public:
    Walker(const Translate& table, TranslateDirection direction) : m_table(table), m_direction(direction) {}

    QString Text(const QString& text) const { return m_table.Lookup(text, m_direction); }

    // Replaces a text through its getter and setter when it is not empty.
    template <typename Get, typename Set> void Replace(const Get& get, const Set& set) const
    {
        const QString text = get();
        if (!text.isEmpty()) {
            const QString translated = Text(text);
            // An unchanged text is not written back, which avoids needless change signals and, in
            // a memo, a reset of the caret and undo history.
            if (translated != text) set(translated);
        }
    }

    void Control(QObject* object) const
    {
        // A QAction is not a widget, so it has to be handled before the widget test below. Other
        // non-widgets, such as layouts, have no text here, though WalkTree still visits their
        // children.
        if (auto* action = qobject_cast<QAction*>(object)) {
            Action(action);
            return;
        }
        if (!object->isWidgetType()) return;
        auto* widget = static_cast<QWidget*>(object);
        if (widget->isWindow())
            Replace([&] { return widget->windowTitle(); },
                    [&](const QString& t) { widget->setWindowTitle(t); });
        Replace([&] { return widget->toolTip(); }, [&](const QString& t) { widget->setToolTip(t); });
        Replace([&] { return widget->statusTip(); }, [&](const QString& t) { widget->setStatusTip(t); });
        // A widget without this property yields an empty string, which Replace skips, so the
        // property is not created by accident.
        Replace([&] { return widget->property("Filter").toString(); },
                [&](const QString& t) { widget->setProperty("Filter", t); });
        ByKind(widget);
    }

private:
    void Action(QAction* action) const
    {
        if (action->isSeparator()) return;
        Replace([&] { return action->text(); }, [&](const QString& t) { action->setText(t); });
        Replace([&] { return action->statusTip(); },
                [&](const QString& t) {
                    // The tool tip follows the status tip. An action without a status tip keeps
                    // the tool tip it has.
                    action->setStatusTip(t);
                    action->setToolTip(t);
                });
    }

    // The order of the tests matters: the memo test goes by the VCL class name, and a tree widget
    // named TListView must be caught before the general tree branch, which would translate its
    // rows.
    void ByKind(QWidget* widget) const
    {
        const QString kind = VclClassName(widget);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            const int index = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i)
                Replace([&] { return combo->itemText(i); },
                        [&](const QString& t) { combo->setItemText(i, t); });
            if (combo->isEditable())
                Replace([&] { return combo->currentText(); },
                        [&](const QString& t) { combo->setEditText(t); });
            combo->setCurrentIndex(index);
        } else if (kind.compare(QLatin1String("TMemo"), Qt::CaseInsensitive) == 0) {
            // A non-zero Tag keeps the memo's content out of translation; its hints were already
            // handled in Control.
            if (Tag(widget) != 0) return;
            if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
                Replace([&] { return memo->toPlainText(); },
                        [&](const QString& t) { memo->setPlainText(t); });
            else if (auto* rich = qobject_cast<QTextEdit*>(widget))
                Replace([&] { return rich->toPlainText(); },
                        [&](const QString& t) { rich->setPlainText(t); });
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label that shows a picture has an empty text and is left alone by Replace.
            Replace([&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // The common base class covers push buttons, check boxes, radio buttons and tool
            // buttons at once.
            Replace([&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            Replace([&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            // The captions belong to the tab widget. The controls on the pages are reached later
            // as its descendants.
            for (int i = 0; i < tabs->count(); ++i) {
                Replace([&] { return tabs->tabText(i); }, [&](const QString& t) { tabs->setTabText(i, t); });
                Replace([&] { return tabs->tabToolTip(i); },
                        [&](const QString& t) { tabs->setTabToolTip(i, t); });
            }
        } else if (auto* list = qobject_cast<QTreeWidget*>(widget);
                   list && kind.compare(QLatin1String("TListView"), Qt::CaseInsensitive) == 0) {
            // A list in report view: its column captions; its rows are data.
            QTreeWidgetItem* header = list->headerItem();
            for (int c = 0; c < list->columnCount(); ++c)
                Replace([&] { return header->text(c); }, [&](const QString& t) { header->setText(c, t); });
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            // Sorting would move the nodes while their texts change under it.
            const bool sorting = tree->isSortingEnabled();
            tree->setSortingEnabled(false);
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                Node(tree->topLevelItem(i));
            // Switching sorting on again makes Qt sort at once, now by the new texts.
            tree->setSortingEnabled(sorting);
        } else if (auto* list = qobject_cast<QTableWidget*>(widget)) {
            // A column without a header item of its own returns null and is skipped.
            for (int c = 0; c < list->columnCount(); ++c)
                if (QTableWidgetItem* header = list->horizontalHeaderItem(c))
                    Replace([&] { return header->text(); }, [&](const QString& t) { header->setText(t); });
        }
    }

    // Translates all columns of the node, then goes down into its children, so collapsed branches
    // are included.
    void Node(QTreeWidgetItem* item) const
    {
        for (int c = 0; c < item->columnCount(); ++c)
            Replace([&] { return item->text(c); }, [&](const QString& t) { item->setText(c, t); });
        for (int i = 0; i < item->childCount(); ++i)
            Node(item->child(i));
    }

    const Translate& m_table;
    TranslateDirection m_direction;
};

void WalkTree(const Walker& walker, QObject* object)
{
    walker.Control(object);
    // The inner parts of Qt's composite controls (a combo box's list, a spin box's
    // edit) are not texts of the window.
    if (qobject_cast<QComboBox*>(object)) return;
    // Dialogs and menus owned by the window are children too, so they are translated along with
    // it. An action is found through the object that owns it, not through the menus that display
    // it.
    for (QObject* child : object->children())
        WalkTree(walker, child);
}

} // namespace

void TranslateControls(QObject* window, TranslateDirection direction)
{
    const Translate& table = Translate::Instance();
    if (!window || !table.Active()) return;
    // The temporary Walker lives until this call returns, so the reference passed down the
    // recursion stays valid.
    WalkTree(Walker(table, direction), window);
}

void RestoreForm(QObject* window)
{
    TranslateControls(window, TranslateDirection::Backward);
}
