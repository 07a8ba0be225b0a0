#pragma once
// The relation dialog: the one window through which the user enters a new
// person or chooses an existing one for a role relative to the shown person (a
// person on its own, a partner, a parent, a child, a witness). A caller fills it
// for the role (VulSoorten), shows it modally and, after OK (1) or "Volgende"
// (4), reads the person and the relation kind back (Controleer). A person typed
// into the dialog is added to the tree by the dialog when OK or "Volgende" is
// pressed; when the tree refuses it the dialog stays open. Linking is the
// caller's work.
//
// The lower half holds a person list in picking mode that follows what is
// typed (it positions, it never filters); a double click or "Kies uit lijst"
// takes the person of the current row. The list comes from the list maker the
// dialog is made with; without one a plain list of the tree's display order.
// Both show the tree's display order, so persons left out of it (ZonderPersonen)
// are left out of either list.

#include "person/PersoonRec.h"
#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class Stamboom;

// What a caller and the dialog exchange. After construction every field is zero,
// the person's sex too (it reads as "Vrouw" until the caller sets it).
struct NieuwPersoon
{
    NieuwPersoon();
    std::int16_t Rol = 0;
    // On entry the position in the kind list; on return the relation kind code.
    std::int32_t Soort = 0;
    bool Overleden = false;
    bool Levenloos = false;
    bool AlleenToevoegen = false;
    PERSOON_REC Persoon;
    GEBOORTE Geboorte;
    OVERLIJDEN Overlijden;
};

// Roles of the dialog.
inline constexpr std::int16_t RolPersoon = -1;
inline constexpr std::int16_t RolPartner = 1;
inline constexpr std::int16_t RolOuder = 2;
inline constexpr std::int16_t RolKind = 3;
inline constexpr std::int16_t RolHuwelijksgetuige = 7;
inline constexpr std::int16_t RolRelatiegetuige = 8;
inline constexpr std::int16_t RolGeboortegetuige = 9;
inline constexpr std::int16_t RolOverlijdensgetuige = 10;
// Sex inside the dialog: none of the three buttons chosen.
inline constexpr std::uint8_t GeslachtGeenKeuze = 4;
// Modal results.
inline constexpr int kResultaatOK = 1;
inline constexpr int kResultaatAnnuleer = 2;
inline constexpr int kResultaatVolgende = 4;

// The person list the dialog hosts (a widget that is also a RelatieLijst).
class RelatieLijst
{
public:
    virtual ~RelatieLijst() = default;
    virtual void ZetStamboom(Stamboom* boom) = 0;
    // Rebuilds the list and selects the row where a person like the probe
    // stands or would stand in the list's order.
    virtual void Vernieuw(const PERSOON_REC& probe) = 0;
    // The person of the current row, 0 when the row holds none.
    virtual std::uint32_t HuidigePersoon() const = 0;
    virtual void WisSelectie() = 0;
    // A double click on a person row calls this.
    std::function<void()> BijKiezen;
};

class TDlgRelatie : public StirwenForm
{
    Q_OBJECT

public:
    // The person list hosted in the dialog; none: the plain list.
    using LijstMaker = std::function<QWidget*(QWidget* eigenaar)>;

    explicit TDlgRelatie(QWidget* owner = nullptr, const LijstMaker& lijst = {});
    ~TDlgRelatie() override;
    // The application-wide instance (the last one made), none while there is none.
    static TDlgRelatie* Instance();

    Stamboom* Boom = nullptr;

    // While one lives, the tree's display order and so the dialog's list leave
    // out the persons of both sets (the shown person's ancestors and
    // descendants, by person number); every reset of the list during a show
    // keeps them out. When it ends, also through an exception, the dialog
    // forgets them and the display order holds every person again.
    class ZonderPersonen
    {
    public:
        using Personen = std::map<std::uint32_t, PERSOON_REC>;
        ZonderPersonen(TDlgRelatie& dlg, Personen eerste, Personen tweede);
        ~ZonderPersonen();
        ZonderPersonen(const ZonderPersonen&) = delete;
        ZonderPersonen& operator=(const ZonderPersonen&) = delete;

    private:
        QPointer<TDlgRelatie> m_dlg;
    };

    void VulSoorten(const NieuwPersoon& persoon, bool onthoud);
    [[nodiscard]] bool Controleer(NieuwPersoon& uit);
    void ButKiesUitLijstClick();
    void ButWisInvoerClick();
    void OKBtnClick(int resultaat);
    // Positions the list for the field values.
    void VulPersoon();

    const NieuwPersoon& Invoer() const { return m_invoer; }
    bool NieuwIngevoerd() const { return m_nieuwIngevoerd; }
    // The sex of the buttons (GeslachtGeenKeuze when none is checked).
    std::uint8_t GekozenGeslacht() const;
    RelatieLijst* Lijst() const;

    QComboBox* CmbSoort = nullptr;
    QFrame* PnlGeslacht = nullptr;
    QRadioButton* RbMan = nullptr;
    QRadioButton* RbVrouw = nullptr;
    QRadioButton* RbMV = nullptr;
    QLineEdit* EdtCode = nullptr;
    QLineEdit* EdtNaam = nullptr;
    QLineEdit* EdtTussenvoegsel = nullptr;
    QLineEdit* EdtVoornaam = nullptr;
    QLineEdit* EdtRoepnaam = nullptr;
    QLineEdit* EdtGeborenDatum = nullptr;
    QLineEdit* EdtGeborenPlaats = nullptr;
    QCheckBox* ChkLevenloos = nullptr;
    QLineEdit* EdtDoopDatum = nullptr;
    QLineEdit* EdtDoopPlaats = nullptr;
    QCheckBox* ChkOvl = nullptr;
    QLineEdit* EdtOverlijdenDatum = nullptr;
    QLineEdit* EdtOverlijdenPlaats = nullptr;
    QLineEdit* EdtBegravenDatum = nullptr;
    QLineEdit* EdtBegravenPlaats = nullptr;
    QToolButton* ButWisInvoer = nullptr;
    QToolButton* ButKiesUitLijst = nullptr;
    QPushButton* ButVolgende = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyEnabled() override;

private:
    struct Voorinstelling
    {
        std::uint8_t geslacht = GeslachtGeenKeuze;
        std::int32_t achternaam = 0;
        std::uint32_t tussenvoegsel = 0;
    };
    static Voorinstelling s_voorinstelling;

    void MaakControls(const LijstMaker& lijst);
    void ZetGeslacht(std::uint8_t geslacht);
    void GeslachtGeklikt(QRadioButton* knop);
    void CmbSoortChange(int positie);
    void VeldenInschakelen(bool aan);
    void HerstelLijst();
    QString Tekst(int store, std::uint32_t nummer) const;
    std::uint32_t Dichtstbij(int store, const QString& tekst) const;
    std::uint32_t Bewaar(int store, const QString& tekst) const;
    QList<QLineEdit*> PersoonVelden() const;

    NieuwPersoon m_invoer;
    // The persons a living ZonderPersonen leaves out of the list.
    bool m_zonder = false;
    ZonderPersonen::Personen m_zonderEerste;
    ZonderPersonen::Personen m_zonderTweede;
    bool m_nieuwIngevoerd = true;
    bool m_getypt = false;
    bool m_vullen = false;
    QPointer<QWidget> m_lijst;
};
