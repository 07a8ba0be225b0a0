#pragma once
// The person list frame: the persons of the open tree, one row per person in the
// tree's display order, on the generic grid frame. Every cell is made when the
// grid draws it, from the record at the row's position at that moment; nothing
// is stored per row. All person lists share the program-wide column layout and
// sort keys (ProgramSettings.PersonsList.Columns) and the one display order of
// the tree, and the registry of live lists carries a layout change to the others.
//
// What the frame cannot do itself reaches its host through the hooks: showing a
// person in the main window, picking the person for the relation dialog and the
// main window's update after persons were deleted.

#include "ui/grid/TFrmGenericStringGrid.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <set>

class PERSOON_REC;
class QLabel;
class QToolButton;

class TcmpPersonenlijst : public TFrmGenericStringGrid
{
    Q_OBJECT

public:
    static constexpr int Kolommen = 19;

    // The column ids.
    enum Kolom : int {
        KolTussenvoegsel = 0, KolAchternaam = 1, KolVoornaam = 2, KolRoepnaam = 3, KolGeboren = 4,
        KolGeboorteplaats = 5, KolLeeg6 = 6, KolOverleden = 7, KolOverlijdensplaats = 8, KolLeeg9 = 9,
        KolUitzoeken = 10, KolGeslacht = 11, KolCode = 12, KolSymbolen = 13, KolGewijzigd = 14,
        KolIntern = 15, KolRelatie = 16, KolGeneratie = 17, KolMatch = 18
    };

    struct Haken
    {
        // Shows the person in the main window and brings that window to the front.
        std::function<void(std::uint32_t persoon)> Toon;
        // Picking mode: the relation dialog's "Kies uit lijst".
        std::function<void()> KiesUitLijst;
        // After persons were deleted: the main window shows its person again or
        // another one.
        std::function<void()> NaVerwijderen;
    };

    TcmpPersonenlijst(QWidget* host, bool kiesModus, Stamboom* stamboom);
    ~TcmpPersonenlijst() override;

    QWidget* ControlBar1 = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* ButLijst = nullptr;
    QToolButton* ButLock = nullptr;
    QToolButton* ButFilter = nullptr;
    QToolButton* ButSaveAs = nullptr;
    QToolButton* ButGedcom = nullptr;
    QWidget* StatusBar = nullptr;
    QList<QLabel*> Panelen; // the four text panels of the status bar

    std::uint32_t BewaardePersoon = 0;
    std::int32_t BewaardeAfstand = 0;
    std::int32_t LijstFormaat = 10;
    bool VolledigMenu = false;
    bool KiesModus = false;
    Haken Haak;

    // The live person lists.
    static const std::set<TcmpPersonenlijst*>& Personenlijsten();
    // The untranslated title of a column id; empty for 6, 9 and ids outside 0..18.
    static QString Titel(int id);

    void ZetStamboom(Stamboom* stamboom);
    void ZetVolledigMenu(bool aan) { VolledigMenu = aan; }
    // Rebuilds the list and makes the person's row current (none: the current
    // row stays). Needs a tree.
    void Vernieuw(const PERSOON_REC* persoon);
    // The person of the current row; 0 without a tree or beyond the list.
    std::uint32_t HuidigePersoon() const;
    // The shared layout applied to every registered list except the one given.
    static void PasKolommenAan(TcmpPersonenlijst* behalve);
    // Deletes the selected persons after the question.
    void VerwijderPersonen();

    void CelTekst(int col, int row, QString& text);
    QString KolomTitels(int positie) const;
    // The partner's label in the Relatie column, escaped.
    QString PartnerNaam(const PERSOON_REC& partner) const;

    void KiesPersoon();
    void GridDblClick();
    void GridKeyDown(int& key, TShiftState shift);
    // Escape: the filter off, every person of the tree shown again.
    void MitFilterGeenClick();

    void BewaarPositie() override;
    void HerstelPositie() override;
    bool SorterenToegestaan() override;
    void KolommenGewijzigd() override;
    void ZoekToets(int key) override;
    int BijInactiviteit() override;
    void Sorteer() override;
    void ToonZoekresultaat(int positie, const QList<QLineEdit*>& zoekvelden) override;
    int ZoekPositie(const QList<QLineEdit*>& zoekvelden) override;
    void AutoAanvullen(QLineEdit* zoekveld, int kolom) override;
    bool WerkbalkZichtbaar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString DataCel(int id, const PERSOON_REC& p, int row);
    std::uint32_t PersoonOpRij(int row) const;
    void ToonSelectie();
    QPoint m_laatsteDubbelklik{-1, -1};
};
