#pragma once
// The version-management window, in one of two modes: the program's own
// packages (1) or the plug-ins (2). It lists the installed packages with their
// installed and newest versions, shows each package's information page, updates
// the selected package, removes plug-ins and installs a new plug-in from a web
// address or a file after the install checks. Every change is followed by a new
// scan under the wait dialog.
//
// The information pane shows https pages only, runs no script and downloads
// nothing; a clicked "[PLUGIN]" link only shows that description. A web
// description counts only when it is signed (objWWW::LeesOndertekend), so that
// its package's digest can be trusted; a package file from disk is named
// unsigned in the question before it is installed, and installs only as a
// plug-in.

#include "plugins/Plugin.h"
#include "plugins/UpdateRun.h"
#include "ui/StirwenForm.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class VeiligeWeergave;

class TDlgPluginNieuw : public StirwenForm
{
    Q_OBJECT

public:
    TDlgPluginNieuw(QWidget* owner, PluginLijst& lijst, int modus);
    ~TDlgPluginNieuw() override;

    int Modus() const { return m_modus; }

    // The pictures of the tree and the remove item, by number: 0 a plug-in
    // without automatic update checks, 1 one with them, 6 remove, 7 a newer
    // version available, 8 the program, 9 the help file, 10 the standard
    // reports. Other numbers have no picture.
    static QIcon Plaatje(int index);

    void BouwVersielijst();
    void Ververs();
    void VulBoom();
    Plugin PluginVanKnoop(const QTreeWidgetItem* knoop) const;
    // The description lines of a source (a file, a package, a signed web
    // description); none when there is no description to read.
    std::optional<QStringList> LeesBeschrijving(const QString& bron);
    bool ControleerPlugin(const QStringList& regels);
    bool VergelijkVersie(const Plugin& kandidaat);
    void ToonInformatie(const QString& bron);
    void Installeer(const QString& bron);
    void Verwijder();
    void Bijwerken();

    // A navigation of the information pane (the web engine's page calls it
    // before every navigation); true when it may go on.
    bool Navigeer(const QUrl& url, bool geklikt);

    // The address the pane was last pointed at ("about:blank" for none).
    QString BrowserAdres() const { return m_browserAdres; }
    QString HuidigAdres() const { return m_huidigAdres; }
    bool Toegestaan() const { return m_toegestaan; }
    bool Bezig() const { return m_bezig; }
    QWidget* BrowserWidget() const;

    QTreeWidget* Tree = nullptr;
    QLabel* LblLocatie = nullptr;
    QLabel* LblNaam = nullptr;
    QLabel* LblGeinstalleerd = nullptr;
    QLabel* LblNieuwsteVersie = nullptr;
    QLabel* LblNieuwsteKop = nullptr;
    QPushButton* ButBijwerken = nullptr;
    QToolButton* ButPluginDelete = nullptr;
    QWidget* PanelInstall = nullptr;
    QLineEdit* URL = nullptr;
    QToolButton* ButInformatie = nullptr;
    QToolButton* ButOpenDialoog = nullptr;
    QPushButton* ButToevoegen = nullptr;
    QProgressBar* ProgressDownload = nullptr;
    QProgressBar* ProgressUnzip = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MitBijwerken = nullptr;
    QAction* MitVerwijderen = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KnoopGekozen();
    void Browser(const QString& adres);
    void UrlGewijzigd();
    void BewaarPositie();
    QString LeesWeb(const QString& adres);
    void ZetBezig(bool bezig);
    void ZetSelectieKleuren();

    PluginLijst& m_lijst;
    int m_modus;
    QString m_huidigAdres;
    QString m_browserAdres = QStringLiteral("about:blank");
    bool m_toegestaan = false;
    bool m_bezig = false;
    UpdateRunAfbreker m_afbreker;
    bool m_vullen = false;
    bool m_kleurenZetten = false;
    std::unique_ptr<VeiligeWeergave> m_weergave;
    std::vector<QLabel*> m_labels;
};
