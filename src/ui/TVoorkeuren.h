#pragma once
// The preferences dialog "Instellingen": the one place where the user edits the
// settings of the current profile. The opener fills it (LeesInstellingen), shows
// it and, after OK, stores it (BewaarInstellingen) and has the settings written;
// ShowPreferences does all of that.

#include "ui/StirwenForm.h"

#include <QHash>
#include <QString>

#include <cstdint>

class QAbstractButton;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Voorkeuren {
struct Control;
}

class TVoorkeuren : public StirwenForm
{
    Q_OBJECT

public:
    explicit TVoorkeuren(QWidget* owner = nullptr);
    ~TVoorkeuren() override;

    // Fills every control from the settings.
    bool LeesInstellingen();
    // Copies every control into the settings in memory, all of them or, when a
    // value cannot be converted or a folder cannot be made, none; then it throws
    // StwError with the message for the user. Writes no file.
    bool BewaarInstellingen();
    // Selects the first tree entry, in tree order, of the page; none: no change.
    void SelecteerMenuItem(int page);

    // The page shown, or -1 for none.
    int ActivePage() const;

    // Whether every field can be stored; at the first that cannot, tells the user
    // which field it is, shows its page and gives it the focus. "Opslaan" and
    // "Opslaan als..." close the dialog only when this holds.
    bool CheckFields();
    // The file name of the profile chosen with "Opslaan als..."; empty otherwise.
    QString NewProfile() const { return m_newProfile; }

    // A click on a box or radio button as the user makes it, with or without SHIFT.
    void ClickControl(QAbstractButton* control, bool shiftHeld);

    QTreeWidget* TreeViewMenu = nullptr;
    QStackedWidget* PageMain = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* butBewaarProfiel = nullptr;
    QPushButton* ButCancel = nullptr;
    QPushButton* butToonDialogen = nullptr;
    QPushButton* ButStandaard = nullptr;
    QPushButton* ButPFStandaard = nullptr;
    QPushButton* ButQuarnDefault = nullptr;
    QSpinBox* UpDownLettergrootte = nullptr;
    QComboBox* CmbFont = nullptr;
    QComboBox* CmbFontSize = nullptr;
    QComboBox* CmbMatchtype = nullptr;
    QSlider* TBMinimalmatchconfidence = nullptr;
    QLabel* LblMinimaleBetrouwbaarheid = nullptr;
    QLabel* LblLearnAboutMH = nullptr;
    QCheckBox* ChkCodeSite = nullptr;
    QCheckBox* ChkBestandOCR = nullptr;
    QColorDialog* ColorDialog = nullptr;

    // The colour working set, shared by every showing of the dialog in this run.
    static int32_t WorkingColour(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void BuildPages();
    void BuildSpecialControls();
    void ShowPage(int page);
    void TreeViewMenuChange(QTreeWidgetItem* item);
    void HandleClick(QAbstractButton* control, bool shiftHeld);
    void RadioToggled(QAbstractButton* control, bool checked);
    void RefreshDependentStates();
    void RefreshOnlineStates();
    void RefreshHintCursors();
    void RebuildMatchTypes();
    void ChooseColour(const Voorkeuren::Control& control);
    void PaintColourButton(const Voorkeuren::Control& control);
    void ChooseFolder(QLineEdit* field);
    void ChooseTemplate(QLineEdit* field);
    void butToonDialogenClick();
    void butBewaarProfielClick();
    void ButStandaardClick();
    void ButPFStandaardClick();
    void ButQuarnDefaultClick();
    void LblLearnAboutMHClick();
    // The privacy link works only with the service configured; otherwise it is
    // disabled and its hint says so.
    void RefreshPrivacyLink();
    void NumberEnter(QLineEdit* field);
    void NumberChange(QLineEdit* field);
    void NumberExit(QLineEdit* field);
    bool IsDigitsField(const QObject* field) const;
    void RefuseField(QWidget* field, int page, const QString& message);
    static QString FontSizeMessage();

    template <class T> T* Find(const char* name) const;

    QHash<QString, QWidget*> m_controls;
    QWidget* m_noPage = nullptr;
    // The text a numeric field had when it received the focus.
    QString m_entryText;
    bool m_pageChangeDetached = false;
    QString m_newProfile;
};

// What the opener needs to apply the settings after the dialog closed.
struct PreferencesOutcome
{
    bool accepted = false; // stored and written
    int32_t previousFontSize = 0;
    bool compatibilityModeChanged = false;
};

// The whole protocol of opening the dialog: note the font size and compatibility
// mode, fill, show, and on OK store and write both settings files. firstPage -1
// opens on the page last shown. A failed store is shown to the user and nothing
// is written. A profile chosen with "Opslaan als..." becomes the one in use only
// after its file was written.
PreferencesOutcome ShowPreferences(QWidget* owner, int firstPage = -1);
