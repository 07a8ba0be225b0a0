/*
 * Shows how far the conversion of an older tree has come while that conversion runs on the same
 * thread. Converteer shows a window and calls Execute, which hands the window itself to
 * BoomConversie; the run then reports back through the ConversieVoortgang methods. No event loop
 * turns during the run, so a reported change of a bar or label is followed by Bijwerken, which
 * lets Qt repaint. m_bezig holds for the length of the run and makes closeEvent refuse to close.
 */
#include "ui/filemaint/TDlgConversie.h"

#include "base/Translate.h"
#include "filemaint/BoomConversie.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QFont>
#include <QProgressBar>

#include <algorithm>

namespace {

// Both bars in one plain colour at every level.
const char* const kBalkStijl = "QProgressBar { border: 1px solid gray; border-radius: 0px; background: white; }"
                               "QProgressBar::chunk { background-color: rgb(6, 176, 37); }";

// QProgressBar counts in int while the sizes come in 64 bits: 5000000000 becomes 2147483647
// instead of wrapping to some other number.
int Begrensd(std::uint64_t waarde)
{
    return static_cast<int>(std::min<std::uint64_t>(waarde, 0x7FFFFFFF));
}

} // namespace

TDlgConversie::TDlgConversie(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgConversie"));
    BorderStyle = bsDialog;
    // No border icons: the user cannot close the window while it works.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Qt applies a change of modality only when the window is next shown, so it is set here,
    // before Converteer calls show.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Conversie"));
    ZetClientSize(268, 177);
    QFont lettertype(QStringLiteral("Tahoma"));
    lettertype.setPointSize(8);
    setFont(lettertype);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 252, 120);

    lblBestand = new QLabel(QStringLiteral("Bestand"), this);
    lblBestand->setObjectName(QStringLiteral("lblBestand"));
    lblBestand->setGeometry(16, 16, 236, 16);
    ProgressBestand = new QProgressBar(this);
    ProgressBestand->setObjectName(QStringLiteral("ProgressBestand"));
    ProgressBestand->setTextVisible(false);
    ProgressBestand->setStyleSheet(QString::fromLatin1(kBalkStijl));
    ProgressBestand->setGeometry(16, 36, 236, 18);

    lblTotaal = new QLabel(QStringLiteral("Totaal"), this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));
    lblTotaal->setGeometry(16, 70, 236, 16);
    ProgressTotaal = new QProgressBar(this);
    ProgressTotaal->setObjectName(QStringLiteral("ProgressTotaal"));
    ProgressTotaal->setTextVisible(false);
    ProgressTotaal->setStyleSheet(QString::fromLatin1(kBalkStijl));
    ProgressTotaal->setRange(0, OudeBoom::kConversieTotaal);
    ProgressTotaal->setGeometry(16, 90, 236, 18);

    LblLog = new QLabel(QString(), this);
    LblLog->setObjectName(QStringLiteral("LblLog"));
    QFont vet = LblLog->font();
    vet.setBold(true);
    LblLog->setFont(vet);
    LblLog->setGeometry(8, 140, 252, 24);

    StyleForm();
}

TDlgConversie::~TDlgConversie() = default;

void TDlgConversie::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    CenterOnMainForm();
}

void TDlgConversie::closeEvent(QCloseEvent* event)
{
    // Only the end of the run closes the window.
    if (m_bezig) {
        event->ignore();
        return;
    }
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}

void TDlgConversie::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) return;
    StirwenForm::keyPressEvent(event);
}

bool TDlgConversie::Execute(const QString& pad)
{
    // Set before the first Bijwerken, so that a close event delivered there is already refused;
    // cleared only after Voer returns, which lets the close in Converteer through.
    m_bezig = true;
    ProgressTotaal->setValue(0);
    Bijwerken();
    OudeBoom::BoomConversie run(this);
    const bool ok = run.Voer(pad);
    m_bezig = false;
    return ok;
}

bool TDlgConversie::Converteer(const QString& pad)
{
    TDlgConversie venster(nullptr);
    venster.show();
    const bool ok = venster.Execute(pad);
    venster.close();
    return ok;
}

void TDlgConversie::Bijwerken()
{
    // Without a visible window nothing is processed, so Execute on a hidden window runs straight
    // through.
    if (isVisible()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDlgConversie::Bestand(const QString& label, std::uint64_t maximum)
{
    lblBestand->setText(Vertaal(QStringLiteral("Bestand")) + QStringLiteral(": ") + Vertaal(label));
    // The range goes first, because QProgressBar ignores a value outside its range; a maximum of 0
    // makes Qt show a busy bar.
    ProgressBestand->setRange(0, Begrensd(maximum));
    ProgressBestand->setValue(0);
    Bijwerken();
}

void TDlgConversie::Positie(std::uint64_t positie)
{
    // A position past the end is held at the end, as the bar would ignore it: with a maximum of
    // 100, position 120 is shown as 100.
    ProgressBestand->setValue(std::min(Begrensd(positie), ProgressBestand->maximum()));
    Bijwerken();
}

void TDlgConversie::Totaal()
{
    ProgressTotaal->setValue(std::min(ProgressTotaal->value() + 1, ProgressTotaal->maximum()));
    Bijwerken();
}

void TDlgConversie::Log(const QString& tekst, bool stempel)
{
    // The run writes its log itself.
    static_cast<void>(tekst);
    static_cast<void>(stempel);
}

void TDlgConversie::Stap(int stap, const QString& tekst)
{
    static_cast<void>(stap);
    // An empty text leaves the label of the previous step standing.
    if (!tekst.isEmpty()) LblLog->setText(tekst);
    Bijwerken();
}

void TDlgConversie::ToonFout(const QString& tekst)
{
    ShowError(tekst);
}
