#pragma once
// The persons-list window (window kind 2): a resizable window titled
// "Personenlijst" that the person-list frame fills, with its tool bar, search
// boxes, status bar and the full row popup. Its place and client size live in
// the program settings' "PersonsList" section. While it is the active window
// the tree's PersonenlijstActief flag is set, so that the main window leaves
// this list alone after showing a person and the online queue waits; the flag
// is cleared on deactivation and on hiding. Closing hides the window.

#include "ui/StirwenForm.h"

class PERSOON_REC;
class Stamboom;
class TcmpPersonenlijst;

class TFrmPersonen : public StirwenForm
{
    Q_OBJECT

public:
    TFrmPersonen(QWidget* owner, Stamboom* boom);
    ~TFrmPersonen() override;

    TcmpPersonenlijst* Lijst() const { return m_lijst; }
    Stamboom* Boom() const { return m_boom; }

    // Rebuilds the list and makes the person's row current (none: the row stays).
    void Vernieuw(const PERSOON_REC* persoon);
    // The search boxes go, the column widths go into the shared layout, the
    // place is stored and the tree's flag cleared.
    void BewaarLayout();

    // Panel 0 and panel 2 of the status bar: the persons of the tree and the
    // selected rows.
    void ApplyStyle() override;
    // The group and selection commands and the group button follow the
    // read-only mode; the search boxes only position the list and stay writable.
    void ApplyReadOnly(QObject* root) override;
    void ApplyEnabled() override;

protected:
    // The program (or its main window) is closing: activation does nothing.
    virtual bool Sluitend() const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();
    void FormDeactivate();
    void BewaarPlaats();
    void ZetActief(bool actief);

    Stamboom* m_boom = nullptr;
    TcmpPersonenlijst* m_lijst = nullptr;
    // Set from construction to the destructor's start: the tree is gone before
    // this window when the tree closes, so the destructor never reads it.
    bool m_levend = true;
    bool m_geplaatst = false;
};
