#pragma once
// The privacy question: before a report, an overview page, a GEDCOM export or
// a split-off tree is made while the privacy filter is on, the user chooses
// whether the work respects it. The dialog shows the caller's message and the
// filter's thresholds, lets the user change the privacy settings on the spot
// and records the answer in the calling thread's privacy entry. One instance
// lives for the whole run of the program, made at start-up after the main window.

#include "ui/StirwenForm.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TDlgPrivacyfilter : public StirwenForm
{
    Q_OBJECT

public:
    explicit TDlgPrivacyfilter(QWidget* owner = nullptr);
    ~TDlgPrivacyfilter() override;

    // The instance of the run; none before start-up made it or after it went.
    static TDlgPrivacyfilter* Instance();

    // With the filter off: nothing shown, the privacy table untouched, 0.
    // Otherwise the message (untranslated) is shown with the summary; Annuleer
    // (or closing the dialog) gives 1, Ja and Nee set the calling thread's entry
    // to true and false and give 0.
    int VraagBijActiefFilter(const QString& tekst);
    // The three summary lines from the current settings, and the profile picture
    // with more than one settings profile.
    void ToonInstellingen();

    void FormShow();
    void FormClose();
    // The preferences at their privacy page; the summary follows what was stored.
    void ButInstellingenClick();
    void imgIniFilesClick();

    // Whether the profile picture was shown at the last showing.
    bool ProfielenGetoond() const { return m_profielen; }

    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label54 = nullptr;
    QLabel* LblGeboorte = nullptr;
    QLabel* LblRelatie = nullptr;
    QLabel* LblOverlijden = nullptr;
    QPushButton* ButInstellingen = nullptr;
    QLabel* imgIniFiles = nullptr;
    QFrame* Bevel2 = nullptr;
    QPushButton* BtnJa = nullptr;
    QPushButton* BtnNee = nullptr;
    QPushButton* BtnAnnuleer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_profielen = false;
};

// The question before a report or overview page about persons.
inline constexpr const char* kRapportPrivacyVraag =
    "Het privacyfilter is actief. Daardoor worden mogelijk niet alle gegevens in het rapport opgenomen. Moet bij "
    "het maken van het rapport rekening gehouden worden met het privacyfilter?";

// Asks through the instance of the run, or through a dialog of its own while
// there is none; the answer as VraagBijActiefFilter gives it.
int VraagPrivacyBijActiefFilter(const QString& tekst);
