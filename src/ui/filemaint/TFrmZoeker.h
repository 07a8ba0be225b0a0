#pragma once
// The tree finder window "Stamboomzoeker": the kinds of file and the drives to
// search, the found rows, sorting, opening a found tree or backup, deleting found
// files (Shift+Delete) and saving the list as text. The search is a ZoekHet
// worker of this window; the window takes its rows in batches from a timer, so
// several windows search at once and the window keeps repainting.
//
// The window opens trees only through the callback the main window gives it, and
// learns the open tree's path the same way.

#include "filemaint/ZoekHet.h"
#include "ui/StirwenForm.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmZoeker : public StirwenForm
{
    Q_OBJECT

public:
    // The drive groups, in the order of their rows.
    enum Groep
    {
        Vast,
        Netwerk,
        Verwisselbaar,
        Cdrom,
        AantalGroepen,
    };
    static constexpr int kPlaatsen[AantalGroepen] = {20, 20, 10, 10};

    explicit TFrmZoeker(QWidget* owner = nullptr, std::vector<Schijf> schijven = ZoekSchijven());
    ~TFrmZoeker() override;

    // Opens a tree or backup in the main window (mode 1 of its open command).
    void ZetOpenBestand(std::function<void(const QString&)> open) { m_open = std::move(open); }
    // The full path of the tree open in the main window; empty without one.
    void ZetOpenStamboom(std::function<QString()> pad) { m_openStamboom = std::move(pad); }

    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* Stambomen = nullptr;
    QCheckBox* Veiligkopie = nullptr;
    QCheckBox* Stirwen = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button1 = nullptr; // Zoek
    QPushButton* Button2 = nullptr; // Stop
    QPushButton* Button5 = nullptr; // Open stamboom
    QPushButton* Button3 = nullptr; // Bewaar resultaat
    QTreeWidget* ListView1 = nullptr;
    std::array<QLabel*, 3> Panels{};

    // The boxes of a group; each box stands for the drives in its list (the last
    // place of a full group, captioned "meer", for all further drives).
    const std::vector<QCheckBox*>& Vakjes(Groep g) const { return m_groepen[g].vakjes; }
    const std::vector<QStringList>& Paden(Groep g) const { return m_groepen[g].paden; }

    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button3Click();
    void ListView1ColumnClick(int column);
    // Negative, zero or positive, times the direction.
    int ListView1Compare(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;
    void ListView1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Writes the list in UTF-16LE without a byte-order mark, six tab-separated
    // texts a row, CR LF after each; false when the file cannot be made.
    bool SchrijfResultaat(const QString& pad) const;

    int SorteerKolom() const { return m_sorteerKolom; }
    int Richting() const { return m_richting; }
    bool Zoekt() const { return m_zoeker != nullptr && !m_klaarGemeld; }
    // Tests: the choices the next search gets.
    ZoekKeuze Keuze() const;
    // Tests: the folders searched instead of the ticked drives.
    void ZetMappenVoorTests(QStringList mappen) { m_testMappen = std::move(mappen); }
    // Tests: waits (running events) until the search has ended.
    void WachtOpEinde();
    void VoegRegelToe(const ZoekRegel& regel);
    // Tests: deleted files go to the trash (the default) or are removed at once.
    static void GebruikPrullenbak(bool aan);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct DrijfGroep
    {
        std::vector<QCheckBox*> vakjes;
        std::vector<QStringList> paden;
    };
    void ZetIdle();
    // Keeps the drive rows within the screen's width: when the window would be
    // wider, each row keeps fewer places and its last box, captioned "meer",
    // stands for the drives of the places taken away.
    void PlaatsSchijfvakjes();
    void HaalRegels();
    void ZoekenKlaar();
    void Sorteer();
    void ToonSorteerKolom();
    void SelectieGewijzigd();
    QString PadVanRij(const QTreeWidgetItem& item) const;
    void StopZoeker();
    void BewaarPositie();

    // Deleting (Shift+Delete).
    bool BevestigVerwijderStamboom(const QTreeWidgetItem& item);
    bool VerwijderStamboom(const QString& map, const QString& basis, int generatie);
    bool VerwijderMateriaal(const QString& map);
    bool VerwijderBestanden(const QString& map, const QString& basis, int generatie);
    bool VerwijderArchief(const QString& map);
    bool VerwijderVeiligheidskopie(const QTreeWidgetItem& item);
    bool LeegGedeeldeMap(const QString& map, const char* vraag);
    static bool VerwijderEnkel(const QString& pad);

    std::array<DrijfGroep, AantalGroepen> m_groepen;
    std::unique_ptr<ZoekHet> m_zoeker;
    bool m_klaarGemeld = true;
    int m_sorteerKolom = 5;
    int m_richting = 1;
    QTimer* m_timer = nullptr;
    QStringList m_testMappen;
    std::function<void(const QString&)> m_open;
    std::function<QString()> m_openStamboom;
};
