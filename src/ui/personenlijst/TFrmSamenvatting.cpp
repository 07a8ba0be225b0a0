/*
 * Turns the summary lines of one person into a drawn window, either as the one shared popup or as
 * a separate tool window. BouwSamenvatting is the way in: it registers with the tree as a reader,
 * fetches the lines, measures them, then places and shows the window; painting, hit testing and
 * copying afterwards work on the stored lines without asking the tree. Drawing and clicking share
 * one line height, set by ApplyStyle, so their arithmetic must stay in step. When the tree goes,
 * LaatBoomLos drops everything taken from it. SamenvattingZweef connects this to the hover of
 * another window.
 */
#include "ui/personenlijst/TFrmSamenvatting.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TFrmHint.h"
#include "ui/TFrmVensters.h"
#include "ui/relatie/TDlgRelatie.h"
#include "ui/rapporten/RapportIntern.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// A QPointer, so it turns null by itself when the popup is destroyed and Gedeeld() then returns
// none.
QPointer<TFrmSamenvatting> g_gedeeld;
TFrmSamenvatting::GaNaar g_gaNaar;

// The canvas font: Tahoma, the configured size in pixels of the screen.
QFont TekenFont(const QWidget* op)
{
    QFont font(QStringLiteral("Tahoma"));
    // Points become pixels at 72 points to the inch: size 9 on a 96 dpi screen gives 9 * 96 / 72 =
    // 12. The floor of 1 is there because Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, objStyle::FontSize() * op->logicalDpiY() / 72));
    return font;
}

} // namespace

// The drawing surface: paints the lines, takes the double click and the pop-up menu.
class SamenvattingTekening : public QWidget
{
public:
    explicit SamenvattingTekening(TFrmSamenvatting* venster) : QWidget(venster), m_venster(venster) {}

protected:
    void paintEvent(QPaintEvent*) override { m_venster->Teken(this); }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_venster->RegelDubbelklik(event->position().toPoint().y());
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        m_venster->PopupMenu1->popup(event->globalPos());
    }

private:
    TFrmSamenvatting* m_venster;
};

TFrmSamenvatting::TFrmSamenvatting(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmSamenvatting"));
    BorderStyle = bsNone;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The popup appears while the user is hovering in another window, which has to keep the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    Maak();
    QPalette kleuren = palette();
    kleuren.setColor(QPalette::Window, kleuren.color(QPalette::ToolTipBase));
    setPalette(kleuren);
    setAutoFillBackground(true);
    Controlbar->setVisible(false);
    StyleForm();
    // The first popup made becomes the shared one; a later one does not displace it while the
    // first lives.
    if (!g_gedeeld) g_gedeeld = this;
}

TFrmSamenvatting::TFrmSamenvatting(QWidget* owner, bool toolWindow) : StirwenForm(nullptr)
{
    setObjectName(QStringLiteral("FrmSamenvatting"));
    m_toolWindow = toolWindow;
    Maak();
    QPalette kleuren = palette();
    kleuren.setColor(QPalette::Window, kleuren.color(QPalette::Button));
    setPalette(kleuren);
    setAutoFillBackground(true);
    if (toolWindow) {
        BorderStyle = bsSizeToolWin;
        WindowType = 3;
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // Only close() triggers this deletion. A window that is merely hidden, or was never shown,
        // needs a deleteLater of its own, as in LaatBoomLos and NieuweSamenvatting.
        setAttribute(Qt::WA_DeleteOnClose);
        Controlbar->setVisible(true);
    } else {
        BorderStyle = bsNone;
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        Controlbar->setVisible(false);
    }
    StyleForm();
    // Owned, not styled with the owner: styling walks a form's parent.
    if (owner) setParent(owner, windowFlags());
}

TFrmSamenvatting::~TFrmSamenvatting() = default;

void TFrmSamenvatting::Maak()
{
    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    laag->setSpacing(0);
    // The window takes the size its lines ask for, however small.
    laag->setSizeConstraint(QLayout::SetNoConstraint);
    Controlbar = new QToolBar(this);
    Controlbar->setObjectName(QStringLiteral("Controlbar"));
    ButLijst = new QToolButton(Controlbar);
    ButLijst->setObjectName(QStringLiteral("ButLijst"));
    ButLijst->setText(QStringLiteral("Overzicht..."));
    ButLijst->setToolTip(QStringLiteral("Overzicht..."));
    ZetVclClassName(ButLijst, QStringLiteral("TToolButton"));
    Controlbar->addWidget(ButLijst);
    connect(ButLijst, &QToolButton::clicked, this, [this] { ButLijstClick(); });
    laag->addWidget(Controlbar);

    PaintBox = new SamenvattingTekening(this);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    // The program's pointing cursor.
    PaintBox->setCursor(Qt::PointingHandCursor);
    laag->addWidget(PaintBox, 1);

    Action1 = new QAction(QStringLiteral("Kopie"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Action1->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget, so the action is added to the
    // window as well as to the menu; Ctrl+C then works with the menu closed.
    addAction(Action1);
    connect(Action1, &QAction::triggered, this, [this] { Action1Execute(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Action1);
    TFrmVensters::InstalleerListKey(this);
}

TFrmSamenvatting* TFrmSamenvatting::Gedeeld()
{
    return g_gedeeld;
}

void TFrmSamenvatting::ZetGaNaar(GaNaar gaNaar)
{
    g_gaNaar = std::move(gaNaar);
}

void TFrmSamenvatting::ApplyStyle()
{
    StirwenForm::ApplyStyle();
    m_regelHoogte = objStyle::FontSize() + 4;
}

int TFrmSamenvatting::BalkHoogte() const
{
    // The size hint is used because the bar may not have been laid out yet when the window is
    // first sized.
    return m_toolWindow && Controlbar ? Controlbar->sizeHint().height() : 0;
}

void TFrmSamenvatting::ScaleClientSize()
{
    int breedte = m_breedste;
    // At most half the main window's width; longer texts are cut off at the right edge.
    if (const QWidget* hoofd = MainForm(); hoofd && hoofd != this)
        breedte = std::min(breedte, hoofd->width() / 2);
    // Ten lines of 13 pixels without a tool bar give 10 * 13 + 0 + 4 = 134.
    const int hoogte = static_cast<int>(m_regels.size()) * m_regelHoogte + BalkHoogte() + 4;
    resize(std::max(breedte, 1), hoogte);
}

int TFrmSamenvatting::RegelBreedte(const QString& tekst) const
{
    const QFontMetrics maat(TekenFont(PaintBox));
    // No recorded layout size means no scaling: both sizes are then equal and the factor is 1.
    const int gebouwd = LayoutFontSize == 0 ? objStyle::FontSize() : LayoutFontSize;
    // Multiplied before dividing to keep precision: a text of 200 pixels, built at size 8 and
    // shown at 10, gives 265 * 10 / 8 = 331. With two of the settings below on and a line height
    // of 14 the result is 359.
    int breedte = (maat.horizontalAdvance(tekst) + 65) * objStyle::FontSize() / gebouwd;
    const auto& hoofd = nsStirwenSettings::PreferencesScreenMain;
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    for (const bool aan : {hoofd.ShowReliability, hoofd.ShowGender, scherm.ShowPersonNote,
                           scherm.ShowPersonFile, scherm.ShowPersonFact, scherm.ShowPersonTodo})
        if (aan) breedte += m_regelHoogte;
    return breedte;
}

int TFrmSamenvatting::TekstX(std::int32_t soort) const
{
    int x = 4;
    // Only person lines leave room for the two symbol columns. At a line height of 13 with both
    // settings on their text starts at 4 + 13 + 13 = 30, while a header stays at 4.
    if (soort == Regel::Persoon || soort == Regel::Verwant) {
        const auto& hoofd = nsStirwenSettings::PreferencesScreenMain;
        if (hoofd.ShowReliability) x += m_regelHoogte;
        if (hoofd.ShowGender) x += m_regelHoogte;
    }
    return x;
}

int TFrmSamenvatting::RegelOp(int y) const
{
    if (y < 2 || m_regelHoogte <= 0) return -1;
    const auto index = static_cast<std::size_t>((y - 2) / m_regelHoogte);
    return index < m_regels.size() ? static_cast<int>(index) : -1;
}

void TFrmSamenvatting::BouwSamenvatting(int left, int top, std::uint32_t persoon, bool volgen,
                                        const ZweefIdle& idle, Stamboom& boom)
{
    // A new registration is made only for another tree or after the old one was let go; repeated
    // hovering over the same tree keeps the existing one.
    if (m_boom != &boom || !m_lezer.Actief())
        m_lezer = BoomLezers::Inschrijving(boom, BoomLezers::Soort::Venster, [this] { LaatBoomLos(); });
    m_boom = &boom;
    m_regels.clear();
    m_idle = idle;
    m_breedste = 0;
    m_left = left;
    m_top = top;
    m_geklikt = 0;
    QString naam;
    std::vector<Regel> regels = SamenvattingRegels(boom, persoon, &naam);
    // No lines means there is no such person. The old lines are already gone by now, so the window
    // must not stay visible.
    if (regels.empty()) {
        m_persoon = 0;
        if (isVisible()) hide();
        return;
    }
    m_persoon = persoon;
    if (m_toolWindow) setWindowTitle(Vertaal(QStringLiteral("Samenvatting van")) + u' ' + naam);
    m_regels = std::move(regels);
    for (const Regel& r : m_regels)
        if (r.soort != Regel::Streep && r.soort != Regel::Dubbel)
            m_breedste = std::max(m_breedste, RegelBreedte(r.tekst));
    m_volgen = volgen;
    // Needed besides the call in showEvent: show() on a window that is already visible sends no
    // show event, and the popup would keep its old size and place.
    Plaats();
    show();
    // A next person with equally many and equally wide lines changes no size, so the repaint has
    // to be asked for.
    PaintBox->update();
}

void TFrmSamenvatting::LaatBoomLos()
{
    // Called before the tree goes: nothing of it is shown or read any more; a
    // summary window goes with its tree, the shared popup stays empty.
    m_lezer.Los();
    m_boom = nullptr;
    m_persoon = 0;
    m_geklikt = 0;
    m_regels.clear();
    if (isVisible()) hide();
    // Deferred, because this runs in a callback on the window itself; hide() does not set off the
    // deletion on close.
    if (m_toolWindow) deleteLater();
}

void TFrmSamenvatting::ToonSamenvatting(int left, int top, std::uint32_t persoon, const ZweefIdle& idle,
                                        Stamboom& boom)
{
    BouwSamenvatting(left, top, persoon, true, idle, boom);
}

void TFrmSamenvatting::Plaats()
{
    // Size first, since the corrections below use the new width and height.
    ScaleClientSize();
    int left = m_left;
    int top = m_top;
    if (const QWidget* hoofd = MainForm(); hoofd && hoofd != this) {
        const QRect h = hoofd->frameGeometry();
        // A popup 200 high at top 900, in a main window from 0 to 1000, would end at 1100 and
        // moves to 1000 - 200 - 3 = 797. Only the bottom and right edges are corrected.
        if (top + height() > h.top() + h.height()) top = h.top() + h.height() - height() - 3;
        if (left + width() > h.left() + h.width()) left = h.left() + h.width() - width() - 3;
    }
    move(left, top);
}

void TFrmSamenvatting::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    Plaats();
}

void TFrmSamenvatting::Teken(QWidget* doel)
{
    QPainter schilder(doel);
    schilder.setFont(TekenFont(doel));
    schilder.setPen(Qt::black);
    const int breedte = width();
    for (std::size_t i = 0; i < m_regels.size(); ++i) {
        const Regel& r = m_regels[i];
        const int y = static_cast<int>(i) * m_regelHoogte;
        switch (r.soort) {
        case Regel::Streep:
            schilder.drawLine(4, y + 8, breedte - 4, y + 8);
            break;
        case Regel::Dubbel:
            schilder.drawLine(4, y + 7, breedte - 4, y + 7);
            schilder.drawLine(4, y + 9, breedte - 4, y + 9);
            break;
        default: {
            QFont font = schilder.font();
            // Set for each text line, off as well as on, since the painter keeps its font and the
            // lines after a header would otherwise stay bold.
            font.setBold(r.soort == Regel::Kop);
            schilder.setFont(font);
            const int x = TekstX(r.soort);
            schilder.drawText(QRect(x, y + 2, std::max(0, breedte - x), m_regelHoogte),
                              Qt::AlignLeft | Qt::AlignTop, r.tekst);
            break;
        }
        }
    }
    if (!m_toolWindow) {
        schilder.setBrush(Qt::NoBrush);
        // With a one pixel pen the outline reaches one pixel past the given width and height,
        // hence the - 1 to keep the right and bottom edges visible.
        schilder.drawRect(0, 0, doel->width() - 1, doel->height() - 1);
    }
}

void TFrmSamenvatting::RegelDubbelklik(int y)
{
    if (!m_toolWindow) return;
    if (TDlgRelatie* relatie = TDlgRelatie::Instance(); relatie && relatie->isVisible()) return;
    const int index = RegelOp(y);
    if (index < 0) return;
    // The person is remembered before the jump; a line with person 0, such as a rule, is recorded
    // but leads nowhere.
    m_geklikt = m_regels[static_cast<std::size_t>(index)].persoon;
    if (m_geklikt != 0 && g_gaNaar) g_gaNaar(m_geklikt);
    m_volgen = true;
}

void TFrmSamenvatting::Action1Execute()
{
    try {
        // An exception may not leave a slot called by Qt, so a failing copy is logged and the
        // window carries on.
        QApplication::clipboard()->setText(SamenvattingTekst(m_regels));
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmSamenvatting::Action1Execute"), e);
    }
}

void TFrmSamenvatting::ButLijstClick()
{
    if (!m_boom || !m_boom->IsOpen() || m_persoon == 0) return;
    // The lines of the page are read under the answer, which holds for this
    // thread until the page is written, whatever way the command ends.
    nsStirwen::PrivacyScope privacy(false);
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    // Read afresh instead of taken from m_regels, which was filled before the privacy question was
    // answered.
    const std::vector<Regel> regels = SamenvattingRegels(*m_boom, m_persoon);
    const QString titel = Vertaal(QStringLiteral("Samenvatting"));
    RapportIntern pagina(titel);
    pagina.AppendHtml(u"<p><b>");
    // The title goes in as text, while the lines below arrive already escaped from
    // SamenvattingHtml.
    pagina.AppendText(titel);
    pagina.AppendHtml(u" </b></p>");
    pagina.AppendHtml(SamenvattingHtml(regels));
    pagina.Finish(this);
}

void TFrmSamenvatting::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (m_toolWindow)
        ZetIdleHandler({});
    else
        m_idle.Installeer();
}

void TFrmSamenvatting::closeEvent(QCloseEvent* event)
{
    // The shared popup is only hidden; a summary window goes (WA_DeleteOnClose).
    StirwenForm::closeEvent(event);
}

// ---- the popups of a window's hover

SamenvattingZweef::SamenvattingZweef(QWidget* venster, std::function<Stamboom*()> boom, ZweefIdle idle,
                                     bool hintVerbergen)
    : m_venster(venster), m_boom(std::move(boom)), m_idle(std::move(idle)), m_hintVerbergen(hintVerbergen)
{
}

bool SamenvattingZweef::SamenvattingAlsVenster() const
{
    const TFrmSamenvatting* gedeeld = TFrmSamenvatting::Gedeeld();
    return gedeeld && gedeeld->isVisible() && !gedeeld->Volgen();
}

void SamenvattingZweef::ToonSamenvatting(QPoint plek, std::uint32_t persoon)
{
    // The tree is fetched per call and may be null, in which case nothing is shown.
    Stamboom* boom = m_boom ? m_boom() : nullptr;
    if (TFrmSamenvatting* gedeeld = TFrmSamenvatting::Gedeeld(); gedeeld && boom)
        gedeeld->ToonSamenvatting(plek.x(), plek.y(), persoon, m_idle, *boom);
}

void SamenvattingZweef::NieuweSamenvatting(QPoint plek, std::uint32_t persoon)
{
    Stamboom* boom = m_boom ? m_boom() : nullptr;
    if (!boom || !m_venster) return;
    auto* venster = new TFrmSamenvatting(m_venster, true);
    venster->BouwSamenvatting(plek.x(), plek.y(), persoon, true, m_idle, *boom);
    // BouwSamenvatting shows nothing for an unknown person, and a window that was never shown
    // would otherwise linger until its owner goes.
    if (!venster->isVisible()) venster->deleteLater();
    if (TFrmSamenvatting* gedeeld = TFrmSamenvatting::Gedeeld(); gedeeld && gedeeld->isVisible())
        gedeeld->hide();
}

void SamenvattingZweef::ToonHint(QPoint plek, const QString& tekst)
{
    if (TFrmHint* hint = TFrmHint::Instance()) hint->ToonHint(plek.x(), plek.y(), m_idle, tekst);
}

void SamenvattingZweef::Verberg()
{
    if (TFrmSamenvatting* gedeeld = TFrmSamenvatting::Gedeeld(); gedeeld && gedeeld->isVisible())
        gedeeld->hide();
    // The hint window is shared with other windows, so it is hidden only when the constructor was
    // told to.
    if (!m_hintVerbergen) return;
    if (TFrmHint* hint = TFrmHint::Instance(); hint && hint->isVisible()) hint->hide();
}
