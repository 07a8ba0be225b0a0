#include "ui/WindowTools.h"

#include "base/FileOperations.h"
#include "base/SystemTools.h"
#include "base/Translate.h"
#include "ui/StirwenForm.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

void KeepFormOnScreen(QWidget* form)
{
    if (!form) return;
    const QPoint at = form->pos();
    if (at.y() < 0 || at.x() < 0) form->move(std::max(0, at.x()), std::max(0, at.y()));
    if (form->width() < 150 || form->height() < 150)
        form->resize(std::max(150, form->width()), std::max(150, form->height()));

    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame around the client area (caption bar, borders) counts as part of the window.
    const QSize frame = form->frameGeometry().size() - form->size();
    QSize smallest = form->minimumSize();
    if (form->layout()) smallest = smallest.expandedTo(form->minimumSizeHint());
    // Larger than the screen: shrunk to it, but never below its minimum.
    const QSize fits(std::max(smallest.width(), std::min(form->width(), area.width() - frame.width())),
                     std::max(smallest.height(), std::min(form->height(), area.height() - frame.height())));
    if (fits != form->size()) form->resize(fits);
    // Over the right or bottom edge: moved back; a window still larger than the
    // screen keeps its top-left corner on it.
    const QSize outer = fits + frame;
    const int x =
        std::max(area.left(), std::min(form->pos().x(), area.left() + area.width() - outer.width()));
    const int y =
        std::max(area.top(), std::min(form->pos().y(), area.top() + area.height() - outer.height()));
    if (QPoint(x, y) != form->pos()) form->move(x, y);
}

FollowingScrollArea::FollowingScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

QSize FollowingScrollArea::ContentsMinimum() const
{
    const QWidget* contents = widget();
    return contents ? contents->minimumSizeHint().expandedTo(contents->minimumSize()) : QSize(0, 0);
}

bool FollowingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The layout around the area keeps the least size it asked before.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

bool FollowingScrollArea::viewportEvent(QEvent* event)
{
    // A least size set on contents without a layout of their own (a panel laid
    // out by hand) reaches the area only as a layout request to its view.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::viewportEvent(event);
}

void FollowingScrollArea::showEvent(QShowEvent* event)
{
    // Least sizes set on the contents while the area was hidden (on a page not
    // shown) asked nothing of the layout around it.
    updateGeometry();
    QScrollArea::showEvent(event);
}

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : FollowingScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize VerticalScrollArea::minimumSizeHint() const
{
    QSize size = QScrollArea::minimumSizeHint();
    if (widget())
        size.setWidth(ContentsMinimum().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
    return size;
}

void FitTextToGeometry(QWidget* form)
{
    if (!form) return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Only controls placed by hand: a layout sizes its own.
        if (!w->parentWidget() || w->parentWidget()->layout()) continue;
        auto* label = qobject_cast<QLabel*>(w);
        const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        if (!box && (!label || !label->pixmap().isNull())) continue;
        if (label && label->wordWrap()) {
            const int hoog = label->heightForWidth(label->width());
            if (hoog > label->height()) label->resize(label->width(), hoog);
            continue;
        }
        const QSize hint = w->sizeHint();
        if (hint.width() > w->width()) w->resize(hint.width(), std::max(w->height(), hint.height()));
    }
}

void ScreenSize(int& width, int& height)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    width = screen ? screen->geometry().width() : 0;
    height = screen ? screen->geometry().height() : 0;
}

bool CursorPosInWindow(const QWidget* window, QPoint& point)
{
    if (!window) return false;
    point = QCursor::pos();
    const QRect frame = window->frameGeometry();
    // Windows' rectangles reach up to their right and bottom edges.
    const QRect outer(frame.topLeft(), QSize(frame.width() + 1, frame.height() + 1));
    if (!PointInRect(point, outer)) return false;
    const int frameWidth = window->geometry().left() - frame.left();
    const int frameHeight = frame.bottom() - window->geometry().bottom();
    point -= QPoint(frame.left() + frameWidth, frame.top() + frameHeight);
    return true;
}

namespace {

// The controls a component owns directly: its own, through plain containers, but
// not those of a form or frame of the program placed inside it.
template <typename Apply> void OwnControls(QObject* component, const Apply& apply)
{
    for (QObject* child : component->children()) {
        if (!child->isWidgetType()) continue;
        auto* widget = static_cast<QWidget*>(child);
        const QString kind = VclClassName(widget);
        apply(widget, kind);
        const QString qtClass = QString::fromLatin1(widget->metaObject()->className());
        const bool plain = qtClass == QLatin1String("QWidget") || qtClass == QLatin1String("QFrame") ||
                           qtClass == QLatin1String("QGroupBox") || qtClass == QLatin1String("QTabWidget") ||
                           qtClass == QLatin1String("QStackedWidget") ||
                           qtClass == QLatin1String("QScrollArea") || qtClass == QLatin1String("QSplitter");
        if (plain) OwnControls(widget, apply);
    }
}

} // namespace

void ApplyBigEditFont(QObject* component, bool big)
{
    if (!big || !component) return;
    OwnControls(component, [](QWidget* widget, const QString& kind) {
        if (kind != QLatin1String("TEdit") && kind != QLatin1String("TMemo")) return;
        QFont font = widget->font();
        font.setPixelSize(14);
        widget->setFont(font);
        if (kind == QLatin1String("TEdit")) widget->resize(widget->width(), 16);
    });
}

bool SelectFolderDialog(QWidget* owner, QString& folder)
{
    if (OpenFolderWhenShift(folder)) return false;
    QFileDialog dialog(owner, Vertaal(QStringLiteral("Selecteer map")), folder);
    dialog.setObjectName(QStringLiteral("SelectFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, Vertaal(QStringLiteral("Selecteer of maak de gewenste map")));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) folder = chosen.first();
    return true;
}
