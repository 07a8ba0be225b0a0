#pragma once
// The small wait dialog of the version management: runs the plug-in scan of a
// mode on the given list with the given controller while the user may cancel.
// Shown modally it ends with Accepted when the scan ran to its end, and with
// Rejected when the user cancelled (the scan is stopped, after the entry in
// hand) or the scan could not be started.

#include "plugins/Plugin.h"
#include "ui/StirwenForm.h"

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class ThreadPlugin;

class TDlgWaitForPlugin : public StirwenForm
{
    Q_OBJECT

public:
    TDlgWaitForPlugin(QWidget* owner, PluginLijst& lijst, std::int32_t modus, ThreadPlugin& controller);
    ~TDlgWaitForPlugin() override;

    QPlainTextEdit* Memo = nullptr;
    QPushButton* ButAnnuleer = nullptr;

    bool Ok() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Start();
    void ScanKlaar();
    void ButAnnuleerClick();

    PluginLijst& m_lijst;
    std::int32_t m_modus;
    ThreadPlugin& m_controller;
    bool m_ok = true;
    bool m_gestart = false;
};
