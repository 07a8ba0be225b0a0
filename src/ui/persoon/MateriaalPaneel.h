#pragma once
// The material panel of the person page ("pnlMateriaal"): the picture of the
// current item (or the icon of a file that is no picture, or the notice "Kan
// bestand niet tonen:"), the description memo "_PHOTTITL", and the button row
// with the browse buttons, the publish box "_PHOTPRIV", the track bar, the
// position label and the icon of the other persons linked to the file. The
// panel shows what the main window gives it; every command goes back through
// the callbacks.

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class FotoVlak;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QToolButton;

class MateriaalPaneel : public QFrame
{
    Q_OBJECT

public:
    // The memo and the box are field controls of the person pages; the panel
    // places them.
    MateriaalPaneel(QWidget* ouder, QPlainTextEdit* titel, QCheckBox* publiceer);

    struct Stand
    {
        int aantal = 0;          // items of the person
        int index = -1;          // the current item
        QString opgeslagen;      // its stored path
        QString volledig;        // its full name when it may be opened, else empty
        QString weergave;        // the full name as shown in messages
        int anderen = 0;         // other persons linked to the file
        bool publiceren = false; // the link's publish flag
        QColor kleur;            // the memo's colour with material
    };
    // The refresh of the panel: notice hidden, memo and box, menu items, track
    // bar, picture, buttons, position label, links icon, button row.
    void Ververs(const Stand& stand);
    const Stand& Huidig() const { return m_stand; }

    // The current item's file: a picture by its extension is decoded, another
    // existing file shows its icon, a missing file or one that cannot be
    // decoded shows the notice (and the log line). Empty: nothing shown.
    void ShowFoto();
    // The notice over the picture; the log text goes to the log.
    void ToonMelding(const QString& logTekst, const QString& volledigeNaam);
    void ZetMateriaalKnoppen();
    void PnlKnoppenResize();
    // The publish box without its click handler.
    void ZetPubliceerVinkje(bool aan);
    bool MeldingGetoond() const;

    // A control of the panel by its name (buttons, labels, menu items).
    QObject* Control(const QString& naam) const;
    FotoVlak* Foto() const { return m_foto; }
    QMenu* PupFoto() const { return m_pupFoto; }

    // ---- commands, connected by the main window
    std::function<void()> Toevoegen;
    std::function<void()> Verwijderen;
    // 0 "Vooraan", 1 "Naar voren", 2 "Naar achteren", 3 "Achteraan".
    std::function<void(int zet)> Verplaats;
    // Make the item current (buttons and track bar).
    std::function<void(int index)> Naar;
    std::function<void(Qt::KeyboardModifiers)> FotoKlik;
    std::function<void(Qt::KeyboardModifiers)> FotoDubbelklik;
    // A mouse press on the links icon (global position).
    std::function<void(QPoint plek)> Koppelingen;
    // The picture popup opens: the field being edited is committed.
    std::function<void()> PupFotoPopup;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* Knop(const char* naam, const char* hint, int icoon);
    void Stap(int doel);

    Stand m_stand;
    QPlainTextEdit* m_titel;
    QCheckBox* m_publiceer;
    FotoVlak* m_foto = nullptr;
    QLabel* m_melding = nullptr;
    QFrame* m_knoppen = nullptr;
    QToolButton* m_start = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_end = nullptr;
    QSlider* m_track = nullptr;
    QLabel* m_positie = nullptr;
    QLabel* m_koppelingen = nullptr;
    QLabel* m_koppelingenUit = nullptr;
    QLabel* m_aantal = nullptr;
    QMenu* m_pupFoto = nullptr;
    bool m_dubbelklik = true;
};
