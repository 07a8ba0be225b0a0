/*
 * Shows log lines in a green-on-black memo and gives the rest of the program one entry to the log
 * functions. The window registers itself as the sink of StwLog; lines arriving there are appended
 * on the main thread, whichever thread logged them. The calls that write, open, close, clear or
 * reopen logs are passed straight to StwLog, so they do not touch the memo themselves.
 */
#include "ui/TFrmLog.h"

#include "base/Log.h"
#include "ui/MemoBewerkMenu.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The window whose sink is installed: set by the constructor and cleared by the destructor. It
// does not own the window.
TFrmLog* g_frmLog = nullptr;
}

TFrmLog::TFrmLog(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmLog"));
    setWindowTitle(QStringLiteral("Log"));
    WindowType = 7;
    setModal(false);
    ZetClientSize(631, 573);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Made without a parent because addTab puts the page under the tab widget, which then deletes
    // it.
    TabLog = new QWidget;
    TabLog->setObjectName(QStringLiteral("TabLog"));
    ZetVclClassName(TabLog, QStringLiteral("TTabSheet"));
    PageControl1->addTab(TabLog, QStringLiteral("Log"));
    layout->addWidget(PageControl1);

    auto* tabLayout = new QVBoxLayout(TabLog);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    MemoLog = new QPlainTextEdit(TabLog);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    // Tag 1: the log's lines are never translated.
    ZetTag(MemoLog, 1);
    MemoLog->setFrameShape(QFrame::NoFrame);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = MemoLog->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0, 255, 0));
    MemoLog->setPalette(palette);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    MemoLog->setFont(font);
    tabLayout->addWidget(MemoLog);

    EditMenu = new QMenu(this);
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    const MemoBewerkActies acties = VulMemoBewerkMenu(EditMenu, MemoLog);
    MitKnippen = acties.knippen;
    MitKopieren = acties.kopieren;
    MitPlakken = acties.plakken;
    MitVerwijderen = acties.verwijderen;
    MitSelecteren = acties.selecteren;

    StyleForm();

    StwLog::SluitStamboomLog();
    g_frmLog = this;
    // A QPointer becomes null when the window is destroyed, so a line that arrives later is
    // dropped instead of reaching a dead object.
    QPointer<TFrmLog> self(this);
    StwLog::ZetWindowSink([self](const QString& text) {
        // The memo belongs to the main thread; a worker hands the line over.
        if (IsMainThread()) {
            if (self) self->AppendLine(text);
            return;
        }
        // The text is captured by value, since the reference may be gone by the time the main
        // thread runs this. The window is tested again there because it can disappear while the
        // line waits.
        StwThread::Queue([self, text] {
            if (self) self->AppendLine(text);
        });
    });
}

TFrmLog::~TFrmLog()
{
    // If a newer window has taken over the sink, destroying this older one must leave that
    // registration alone.
    if (g_frmLog == this) {
        StwLog::ZetWindowSink(LogWindowSink());
        g_frmLog = nullptr;
    }
}

TFrmLog* TFrmLog::Instance()
{
    return g_frmLog;
}

// Must run on the main thread, as it changes a widget; the sink sees to that for logged lines.
void TFrmLog::AppendLine(const QString& text)
{
    MemoLog->appendPlainText(text);
}

// The text is not appended here: the memo gets its lines through the sink, and appending as well
// would show them twice.
void TFrmLog::Log(const QString& text)
{
    StwLog::Log(text);
}

void TFrmLog::OpenStamboomLog(const QString& path)
{
    StwLog::OpenStamboomLog(path);
}

void TFrmLog::OpenProgrammaLog()
{
    // The name is joined without a separator, so this relies on ProgramFolder() ending in one.
    StwLog::OpenProgrammaLog(nsStirwen::ProgramFolder() + QStringLiteral("Stirwen.log"));
}

void TFrmLog::SluitStamboomLog()
{
    StwLog::SluitStamboomLog();
}

void TFrmLog::WisStamboomLog()
{
    StwLog::WisStamboomLog();
}

void TFrmLog::HeropenLogs()
{
    StwLog::HeropenLogs();
}

void TFrmLog::ShowLog()
{
    show();
    // A log window that is already open may lie behind others, and show() alone would leave it
    // there.
    raise();
}
