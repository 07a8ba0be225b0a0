#pragma once
// The connection monitor of test builds: the state of the matching service and
// of the broker, the rate-limit figures, the access token's lifetime, whether
// the online queue is open and how many requests wait, and a running text of
// the traffic. Made once at start-up, kept until exit; shown only while the
// monitor is enabled (a test build with the monitor preference on). Its lines
// are plain text; the memo keeps the last MaxRegels of them.

#include "dates/objTime.h"
#include "ui/StirwenForm.h"

#include <QTime>

#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class Stamboom;

// The state the person window hands the monitor on each idle pass.
struct MonitorStatus
{
    // The rate-limit state of the online controller.
    std::int32_t windowSeconds = 0;
    std::int32_t limit = 0;
    std::int32_t remaining = 0;
    std::int32_t retryAfter = 0;
    std::int32_t serverStatus = 0; // 0-6
    bool onlineActief = false;     // the open tree's queue accepts requests
    objDateTime tokenVerloopt{objDate(0), objTime(0)};
    std::int32_t inWachtrij = 0;
};

class TFrmMyHeritageMonitor : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int MaxRegels = 5000;
    static constexpr int Venstersoort = 18;

    explicit TFrmMyHeritageMonitor(QWidget* owner = nullptr);
    ~TFrmMyHeritageMonitor() override;

    // The one monitor of the run, none before it is made.
    static TFrmMyHeritageMonitor* Instance();

    void SetStamboom(Stamboom* boom);
    Stamboom* Boom() const { return m_boom; }
    // Appends one line; an empty text adds nothing. With time the line starts
    // with the time of day "hh:mm:ss:cc -> ".
    void VoegRegelToe(const QString& tekst, bool metTijd);
    void VoegRegelToe(const QString& tekst, const QTime& tijd);
    void ZetStatus(const MonitorStatus& status);
    // Shows the window when the monitor is enabled; nothing otherwise.
    void Toon();

    void setVisible(bool visible) override;

    QLabel* LblStatus = nullptr;
    QLabel* LblWindowsSeconds = nullptr;
    QLabel* LblMaxPerWindow = nullptr;
    QLabel* LblLeftWindow = nullptr;
    QLabel* LblStatusQuarn = nullptr;
    QLabel* LblAccessToken = nullptr;
    QLabel* LblStatusRequestQueue = nullptr;
    QLabel* LblQueued = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QMenu* EditMenu = nullptr;
    QAction* MitKnippen = nullptr;
    QAction* MitKopieren = nullptr;
    QAction* MitPlakken = nullptr;
    QAction* MitVerwijderen = nullptr;
    QAction* MitSelecteren = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormActivate();
    void FormDeactivate();
    void IdleStap();

    Stamboom* m_boom = nullptr;
};
