#pragma once
// The fact dialog "Feit": one fact of a person, its kind, begin and end date,
// source, the fields of its kind (an address; a descriptive text such as an
// occupation; or a category) and a note. It works on the caller's edit record:
// Vul fills the dialog from it, Bewaar writes the typed values back, turning
// texts into numbers of the tree's text stores. It never writes a fact record;
// the caller does, after result 1 ("OK") or 4 ("Volgende toevoegen"); 2 means
// cancelled, also for "OK" while the program is read-only.
//
// The kind list shows the kinds in a fixed order that is not their code order.
// Before it closes the dialog checks what it cannot store: a missing category
// for "Overig", a date the parser cannot read, a postcode with a character that
// Windows-1252 cannot hold. Each keeps it open with a message.

#include "store/StoredRecords.h"
#include "tree/StamboomSleutels.h"
#include "ui/StirwenForm.h"

#include <array>
#include <cstdint>

class QCheckBox;
class Stamboom;
template <class T> class TxtFile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The record exchanged with the fact dialog: the fact and the dialog's own fields.
struct FEIT_INVOER
{
    FEIT Feit;
    // Position of the category in the dialog's category list; 0 for kinds other
    // than "Overig"; -1 keeps the category text the dialog shows.
    std::int32_t CategoriePositie = 0;
    // The fact is being added (1) or an existing one changed (0).
    std::uint8_t Toevoegen = 1;
    // "Ook toevoegen bij:" "Ouders", "Broers/zusters", "Partner", "Kinderen".
    std::uint8_t OokOuders = 0;
    std::uint8_t OokBroersZusters = 0;
    std::uint8_t OokPartner = 0;
    std::uint8_t OokKinderen = 0;
};

class TDlgFeit : public StirwenForm
{
    Q_OBJECT

public:
    // One kind of the list: its text, code, page (0 address, 1 text, 2 other)
    // and the store of its main text.
    struct Soort
    {
        const char* tekst;
        std::int32_t code;
        int pagina;
        stwf store;
    };
    static const std::array<Soort, 11> kSoorten;
    // The list position of a kind code; -1 for a code that has none.
    static int Positie(std::int32_t code);

    // Modal results.
    static constexpr int kOK = 1;
    static constexpr int kAnnuleer = 2;
    static constexpr int kVolgende = 4;

    explicit TDlgFeit(QWidget* owner = nullptr);

    void ZetStamboom(Stamboom* boom) { m_boom = boom; }
    void Vul(const FEIT_INVOER& invoer);
    void Bewaar(FEIT_INVOER& invoer);

    void VulSoorten();
    void CmbSoortChange();
    void FormShow();
    // Whether "OK" and "Volgende toevoegen" may be pressed.
    void EdtStraatChange();
    void ButOKClick();
    void ButVolgendeClick();

    QComboBox* CmbSoort = nullptr;
    QLineEdit* EdtVan = nullptr;
    QLineEdit* EdtTot = nullptr;
    QLineEdit* EdtBron = nullptr;
    QLabel* LblToevoegen = nullptr;
    QCheckBox* ChkOuders = nullptr;
    QCheckBox* ChkGezin = nullptr;
    QCheckBox* ChkPartner = nullptr;
    QCheckBox* ChkKinderen = nullptr;
    QPushButton* ButVolgende = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* ButCancel = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabAdres = nullptr;
    QWidget* TabReligie = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLineEdit* EdtStraat = nullptr;
    QLineEdit* EdtPostcode = nullptr;
    QLineEdit* EdtPlaats = nullptr;
    QLineEdit* EdtLand = nullptr;
    QLineEdit* EdtOpmAdres = nullptr;
    QLabel* LblReligie = nullptr;
    QLineEdit* EdtReligie = nullptr;
    QPlainTextEdit* EdtOpmReligie = nullptr;
    QComboBox* CmbCategorie = nullptr;
    QPlainTextEdit* EdtOv1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void MaakControls();
    void VulCategorieen();
    bool Controleer();
    TxtFile<char16_t>* Store(stwf sleutel) const;
    QString Tekst(stwf sleutel, std::uint32_t nummer) const;
    std::uint32_t Nummer(stwf sleutel, const QString& tekst) const;
    TxtFile<char16_t>* StoreVanTag(int tag) const;

    Stamboom* m_boom = nullptr;
    stwf m_soortStore = stwf::Beroep;
};
