#pragma once
// The window of the conversion of an older tree: two bars (the current file and
// the whole run, up to 36 steps), the label of the file and the bold label of
// the step. It has no buttons and no close icon: the run cannot be interrupted.
// It is application-modal while the run works, so no open, save or close can
// reach the tree meanwhile; the run (filemaint/BoomConversie.h) works on this
// thread and lets the window repaint as its bars move, without user input.

#include "filemaint/ConversieVoortgang.h"
#include "ui/StirwenForm.h"

class QFrame;
class QLabel;
class QProgressBar;

class TDlgConversie : public StirwenForm, public ConversieVoortgang
{
    Q_OBJECT

public:
    explicit TDlgConversie(QWidget* owner = nullptr);
    ~TDlgConversie() override;

    // Runs the whole conversion of the tree at pad; true only when the tree at
    // that path has been replaced by its converted form. Every failure has been
    // shown when it answers false.
    [[nodiscard]] bool Execute(const QString& pad);

    // The conversion of StamboomDiensten: shows the window, runs Execute,
    // closes and destroys it.
    static bool Converteer(const QString& pad);

    QFrame* Bevel1 = nullptr;
    QLabel* lblBestand = nullptr;
    QProgressBar* ProgressBestand = nullptr;
    QLabel* lblTotaal = nullptr;
    QProgressBar* ProgressTotaal = nullptr;
    QLabel* LblLog = nullptr;

    // ConversieVoortgang
    void Bestand(const QString& label, std::uint64_t maximum) override;
    void Positie(std::uint64_t positie) override;
    void Totaal() override;
    void Log(const QString& tekst, bool stempel) override;
    void Stap(int stap, const QString& tekst) override;
    void ToonFout(const QString& tekst) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lets the window repaint; no user input is taken meanwhile.
    void Bijwerken();
    bool m_bezig = false;
};
