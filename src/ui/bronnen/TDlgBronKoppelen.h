#pragma once
// The source-linking dialog ("Bron"): the user chooses an existing source of the
// tree from the source list or types a new one (type, archive, deed number), and
// the dialog hands the result back in its link record. It writes no record of the
// tree itself; only a typed archive goes into the tree's note store.
//
// One instance is made at start-up; no command of the program opens it. An
// opener sets the tree (ZetStamboom), hands it the link record (ToonBron), shows
// it modally and, after OK (1) or "Volgende" (4), reads the record (Invoer) and
// decides what to store or link; 2 means nothing was chosen. Showing it without
// a tree is refused (result 2). The tree reference lives only while the dialog is
// shown: hiding forgets it.

#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"

#include <QPointer>

#include <cstdint>

class QComboBox;
class QPushButton;
class QToolButton;
class Stamboom;
class TCmpBronEdit;
class TCmpBronnen;

// The link record the dialog and its opener exchange.
struct BRON_INVOER
{
    // The source type code of the event for which a source is wanted.
    std::int32_t Gebeurtenis = 0;
    // 1: a new source is added; 0: one is linked.
    std::uint8_t NieuweBron = 0;
    BRON Bron;
};

class TDlgBronKoppelen : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kResultaatOK = 1;
    static constexpr int kResultaatAnnuleer = 2;
    static constexpr int kResultaatVolgende = 4;

    explicit TDlgBronKoppelen(QWidget* owner = nullptr);
    ~TDlgBronKoppelen() override;
    // The application-wide instance, none while there is none.
    static TDlgBronKoppelen* Instance();

    void ZetStamboom(Stamboom* boom) { m_boom = boom; }
    Stamboom* Boom() const { return m_boom; }
    // Takes the record and shows it: caption and type list by its event type,
    // archive text and deed number of its source.
    void ToonBron(const BRON_INVOER& invoer);
    const BRON_INVOER& Invoer() const { return m_invoer; }
    // On: the typed fields make the source; off: a source was chosen from the list.
    bool Invoermodus() const { return m_invoermodus; }

    void ButKiesUItLijstClick();
    void ButWisInvoerClick();
    void OKBtnClick(int resultaat);

    int exec() override;
    void setVisible(bool visible) override;

    QComboBox* CmbBrontype = nullptr;
    QWidget* PnlBronEdit = nullptr;
    QToolButton* ButWisInvoer = nullptr;
    QToolButton* ButKiesUItLijst = nullptr;
    QWidget* PnlCenterCenter = nullptr;
    QPushButton* ButVolgende = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* CancelBtn = nullptr;
    TCmpBronnen* Bronnen = nullptr;
    TCmpBronEdit* BronEdit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MaakControls();
    void VeldenInschakelen(bool aan);
    void BewaarPlaats();
    bool Weiger();

    Stamboom* m_boom = nullptr;
    BRON_INVOER m_invoer;
    bool m_invoermodus = true;
};
