/*
 * Shows a short waiting text while a scan fills the caller's list. The first show posts Start to
 * the event loop, Start hands the controller a callback, and that callback closes the dialog
 * through ScanKlaar with a result read from m_ok. The cancel routes clear m_ok and stop the
 * controller if it still runs. List and controller are held by reference, so both must outlive the
 * dialog.
 */
#include "ui/plugins/TDlgWaitForPlugin.h"

#include "base/Log.h"
#include "platform/StwError.h"
#include "base/Translate.h"
#include "plugins/thrPlugin.h"
#include "ui/TranslateWindow.h"
#include "ui/plugins/PluginOmgeving.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

TDlgWaitForPlugin::TDlgWaitForPlugin(QWidget* owner, PluginLijst& lijst, std::int32_t modus,
                                     ThreadPlugin& controller)
    : StirwenForm(owner), m_lijst(lijst), m_modus(modus), m_controller(controller)
{
    setObjectName(QStringLiteral("DlgWaitForPlugin"));
    BorderStyle = bsDialog;
    // CustomizeWindowHint drops the default title bar buttons; only the title itself is asked for
    // again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Versiebeheer"));
    ZetClientSize(200, 136);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setGeometry(8, 8, 184, 88);
    ZetTag(Memo, 1); // its text is set when shown

    ButAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    ButAnnuleer->setGeometry(62, 104, 75, 25);
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { ButAnnuleerClick(); });

    StyleForm();
}

TDlgWaitForPlugin::~TDlgWaitForPlugin()
{
    // Never leaves a worker behind that writes into a list of a closed dialog.
    if (!m_controller.Gestopt()) m_controller.Stop(false);
}

void TDlgWaitForPlugin::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    ButAnnuleer->setFocus();
    Memo->setPlainText(Vertaal(QStringLiteral("Het venster voor versiebeheer")) + QLatin1Char('\n') +
                       Vertaal(QStringLiteral("samenstellen.")) + QStringLiteral("\n\n") +
                       Vertaal(QStringLiteral("Een ogenblik geduld")));
    for (QWidget* w : {static_cast<QWidget*>(Memo), static_cast<QWidget*>(ButAnnuleer)})
        w->setEnabled(true);
    // A dialog that is hidden and shown again gets another show event: its texts are set anew, but
    // the scan is started only once.
    if (m_gestart) return;
    m_gestart = true;
    // Started once the dialog stands, from its own event loop.
    QTimer::singleShot(0, this, [this] { Start(); });
}

void TDlgWaitForPlugin::Start()
{
    // Handles the events already waiting, such as the first paint, before the scan is set going.
    QCoreApplication::processEvents();
    try {
        // The callback can outlive the dialog; the guarded pointer turns null on destruction, so a
        // late call does nothing.
        QPointer<TDlgWaitForPlugin> zelf(this);
        const bool gestart = m_controller.Start(
            m_lijst, m_modus,
            [zelf] {
                if (zelf) zelf->ScanKlaar();
            },
            nullptr, nullptr, nullptr, PluginOmgeving::Huidige());
        // A refusal by the controller is turned into an exception, so that it is logged and clears
        // m_ok like the other failures.
        if (!gestart) throw StwError(QStringLiteral("de invoegtoepassingen worden al gelezen"));
    } catch (const StwError& e) {
        StwLog::Log(QStringLiteral("TDlgWaitForPlugin::FormShow: ") + e.Message());
        m_ok = false;
    } catch (const std::exception& e) {
        StwLog::Log(QStringLiteral("TDlgWaitForPlugin::FormShow: ") + QString::fromLocal8Bit(e.what()));
        m_ok = false;
    }
}

void TDlgWaitForPlugin::ScanKlaar()
{
    // The controller has done its normal stop before this runs.
    if (m_ok)
        done(QDialog::Accepted);
    else
        done(QDialog::Rejected);
}

void TDlgWaitForPlugin::ButAnnuleerClick()
{
    // Cleared before the stop, so that a completion callback that still comes in ends in Rejected
    // too.
    m_ok = false;
    if (!m_controller.Gestopt()) m_controller.Stop(false);
    done(QDialog::Rejected);
}

void TDlgWaitForPlugin::reject()
{
    // Escape and the window's close button cancel as "Annuleer" does.
    ButAnnuleerClick();
}

void TDlgWaitForPlugin::closeEvent(QCloseEvent* event)
{
    m_ok = false;
    // Another route may have stopped the controller already, hence the test before stopping.
    if (!m_controller.Gestopt()) m_controller.Stop(false);
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}
