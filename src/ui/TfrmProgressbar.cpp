#include "ui/TfrmProgressbar.h"

#include "ui/DialogOwner.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

TfrmProgressbar::TfrmProgressbar(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("frmProgressbar"));
    BorderStyle = bsDialog;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ZetClientSize(228, 66);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    ZetVclClassName(Bevel1, QStringLiteral("TBevel"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(4, 4, 220, 58);

    Label = new QLabel(QStringLiteral("Bestand"), this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(12, 10, 204, 16);

    pbTotaal = new QProgressBar(this);
    pbTotaal->setObjectName(QStringLiteral("pbTotaal"));
    pbTotaal->setTextVisible(false);
    pbTotaal->setGeometry(12, 32, 204, 18);

    StyleForm();
}

void TfrmProgressbar::reject() {}

void TfrmProgressbar::setVisible(bool visible)
{
    if (visible) TakeDialogOwner(this);
    StirwenForm::setVisible(visible);
    // Hidden, it belongs to the main window again and goes with it.
    if (!visible && !parentWidget() && MainForm() && MainForm() != this) setParent(MainForm(), windowFlags());
}

void TfrmProgressbar::closeEvent(QCloseEvent* event)
{
    // Only the operation that showed the window takes it away, by hiding it.
    event->ignore();
}

TfrmProgressbar& ProgressWindow()
{
    static QPointer<TfrmProgressbar> window;
    if (!window)
        window = new TfrmProgressbar(MainForm());
    else if (!window->isVisible() && !window->parentWidget() && MainForm())
        // Between uses it belongs to the main window again and goes with it.
        window->setParent(MainForm(), window->windowFlags());
    return *window;
}
