#pragma once
// The person summary: a few drawn lines with the essentials of one person. One
// shared popup, made at start-up, follows the mouse while CONTROL is held over a
// person row; summary windows (sizeable tool windows, window kind 3) are made
// per request, jump to a listed person on a double click and write an overview
// page. Both copy their text with "Kopie" (Ctrl+C).

#include "tree/BoomLezers.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"
#include "ui/personenlijst/Samenvatting.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class Stamboom;

class TFrmSamenvatting : public StirwenForm
{
    Q_OBJECT

public:
    // The shared popup.
    explicit TFrmSamenvatting(QWidget* owner = nullptr);
    // A summary window when toolWindow is true.
    TFrmSamenvatting(QWidget* owner, bool toolWindow);
    ~TFrmSamenvatting() override;

    // The shared popup of the run; none before start-up made it.
    static TFrmSamenvatting* Gedeeld();

    // Where a double click on a line goes: the main window shows the person.
    using GaNaar = std::function<void(std::uint32_t persoon)>;
    static void ZetGaNaar(GaNaar gaNaar);

    // Fills the lines for the person and shows the window at the screen
    // position; hides it when the tree gives no such person.
    void BouwSamenvatting(int left, int top, std::uint32_t persoon, bool volgen, const ZweefIdle& idle,
                          Stamboom& boom);
    // BouwSamenvatting with keep-following on (the shared popup).
    void ToonSamenvatting(int left, int top, std::uint32_t persoon, const ZweefIdle& idle, Stamboom& boom);

    // The width of a line's text as the window counts it: text width + 65,
    // scaled from the built font size to the configured one, plus one line
    // height for each of the six display settings that is on.
    int RegelBreedte(const QString& tekst) const;

    // Keep-following: a shown popup that does not follow is left alone by the hover.
    bool Volgen() const { return m_volgen; }
    bool IsVenster() const { return m_toolWindow; }
    const std::vector<Regel>& Regels() const { return m_regels; }
    int RegelHoogte() const { return m_regelHoogte; }
    int Breedste() const { return m_breedste; }
    std::uint32_t Persoon() const { return m_persoon; }
    std::uint32_t GeklikteRegelPersoon() const { return m_geklikt; }
    // The x where the text of a line of that kind starts.
    int TekstX(std::int32_t soort) const;
    // The line under a y of the drawing surface; -1 above the first or below the last.
    int RegelOp(int y) const;

    void ApplyStyle() override;
    void ScaleClientSize() override;

    // "Kopie": the lines to the clipboard.
    void Action1Execute();
    // "Overzicht...": the overview page, under the privacy answer.
    void ButLijstClick();
    // A double click on the drawing surface at y.
    void RegelDubbelklik(int y);

    QWidget* PaintBox = nullptr;
    QToolBar* Controlbar = nullptr;
    QToolButton* ButLijst = nullptr;
    QAction* Action1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class SamenvattingTekening;
    void Maak();
    void Plaats();
    void Teken(QWidget* doel);
    int BalkHoogte() const;

    // The tree is let go before it goes (see BoomLezers.h).
    void LaatBoomLos();

    Stamboom* m_boom = nullptr;
    BoomLezers::Inschrijving m_lezer;
    std::vector<Regel> m_regels;
    int m_breedste = 0;
    int m_left = 0;
    int m_top = 0;
    bool m_volgen = true;
    std::uint32_t m_persoon = 0;
    std::uint32_t m_geklikt = 0;
    int m_regelHoogte = 16;
    bool m_toolWindow = false;
    ZweefIdle m_idle;
};

// The popups of a window's hover: the shared summary, new summary windows owned
// by the window, and the hint window. The tree is asked at each use.
class SamenvattingZweef : public ZweefVensters
{
public:
    // hintVerbergen: hiding also hides the hint window (the main window's rule).
    SamenvattingZweef(QWidget* venster, std::function<Stamboom*()> boom, ZweefIdle idle, bool hintVerbergen);

    bool SamenvattingAlsVenster() const override;
    void ToonSamenvatting(QPoint plek, std::uint32_t persoon) override;
    void NieuweSamenvatting(QPoint plek, std::uint32_t persoon) override;
    void ToonHint(QPoint plek, const QString& tekst) override;
    void Verberg() override;

private:
    QPointer<QWidget> m_venster;
    std::function<Stamboom*()> m_boom;
    ZweefIdle m_idle;
    bool m_hintVerbergen;
};
