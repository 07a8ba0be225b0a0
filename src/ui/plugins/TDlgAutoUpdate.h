#pragma once
// The automatic-update dialog: offers the updates that the start-up scan found
// and installs them with one click (the update run of plugins/UpdateRun.h); in
// its bonus mode it offers the current bonus-report plug-in in place of the
// outdated bonus reports. "Annuleer" keeps the offer away until tomorrow.

#include "plugins/Plugin.h"
#include "plugins/UpdateRun.h"
#include "ui/StirwenForm.h"

#include <QList>
#include <QRect>

class QLabel;
class QProgressBar;
class QResizeEvent;
class QPushButton;
class QTextEdit;
class QWidget;

class TDlgAutoUpdate : public StirwenForm
{
    Q_OBJECT

public:
    TDlgAutoUpdate(QWidget* owner, bool bonusModus, PluginLijst& lijst);
    ~TDlgAutoUpdate() override;

    // The questions, errors and the save routine of the update run; the dialog
    // fills what is left empty (ShowError, AskQuestion, quitting the program).
    void ZetHaken(UpdateRunHaken haken) { m_haken = std::move(haken); }

    QTextEdit* Memo = nullptr;
    QWidget* PanelBottom = nullptr;
    QProgressBar* ProgressDownload = nullptr;
    QProgressBar* ProgressUnzip = nullptr;
    QProgressBar* ProgressTotal = nullptr;
    QPushButton* ButBijwerken = nullptr;
    QPushButton* ButAnnuleer = nullptr;

    const PluginLijst& Aangeboden() const { return m_aangeboden; }
    // The last run's outcome (empty before "Installeren").
    const UpdateRunUitkomst& Uitkomst() const { return m_uitkomst; }

    // Whether an entry is offered: a newer version is published and the running
    // program can use it.
    static bool WordtAangeboden(const Plugin& entry, const StwVersion& programma);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void VulBonus();
    void VulNormaal();
    void Regel(const QString& tekst);
    void ButBijwerkenClick();
    void ButAnnuleerClick();

    // The scaled design: the text grows and shrinks with the window's height,
    // the progress panel and the buttons keep their distance to its bottom.
    struct Anker
    {
        QWidget* control;
        QRect ontwerp;
        bool groeit;
    };
    QList<Anker> m_ankers;
    int m_ontwerpHoogte = 0;

    PluginLijst& m_lijst;
    PluginLijst m_aangeboden;
    bool m_bonus;
    bool m_bezig = false;
    UpdateRunAfbreker m_afbreker;
    UpdateRunHaken m_haken;
    UpdateRunUitkomst m_uitkomst;
};
