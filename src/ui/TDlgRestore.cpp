/*
 * Asks where a new tree file and, if wanted, its material folder should go, and accepts the answer
 * only after checking it. The caller sets proposals and the layout first; showing the dialog
 * copies them into the edits and resets the boxes. OK checks the paths, makes missing folders,
 * refuses a tree that is in use and asks before replacing a file. Only then are the results stored
 * for the caller and the dialog closed with mrOk.
 */
#include "ui/TDlgRestore.h"

#include "base/FileOperations.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "platform/FileAttributes.h"
#include "platform/VclTypes.h"
#include "tree/Stamboom.h"
#include "tree/StamboomPaden.h"
#include "ui/TdlgQuestion.h"
#include "ui/WindowTools.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Replacements for the system choosers, shared by all dialogs; while one is empty, the real
// chooser is used.
TDlgRestore::BestandKiezer g_bestandKiezer;
TDlgRestore::MapKiezer g_mapKiezer;

// Returns an empty string when the user cancels, which butStamboomClick takes as "change nothing".
QString SysteemBestandKiezer(QWidget* eigenaar, const QString& map)
{
    QFileDialog dialoog(eigenaar, QStringLiteral("Geef locatie en naam van de nieuwe stamboom..."), map,
                        QStringLiteral("Stirwen (*.stwf)"));
    dialoog.setObjectName(QStringLiteral("DlgNew"));
    dialoog.setAcceptMode(QFileDialog::AcceptSave);
    dialoog.setDefaultSuffix(QStringLiteral("stw"));
    dialoog.selectFile(QStringLiteral("familie"));
    if (dialoog.exec() != QDialog::Accepted || dialoog.selectedFiles().isEmpty()) return {};
    return dialoog.selectedFiles().first();
}

// The path with its extension replaced by (or given) ".stwf".
QString MetStwf(const QString& pad)
{
    // A dot counts as the start of an extension only after the last separator. "map/familie.stw"
    // has its dot at 11 and its separator at 3 and becomes "map/familie.stwf"; in "a.b/familie"
    // the dot at 1 lies before the separator, so the suffix is simply added. With neither present
    // both are -1 and nothing is cut.
    const int scheiding = std::max(pad.lastIndexOf(QLatin1Char('/')), pad.lastIndexOf(QLatin1Char('\\')));
    const int punt = pad.lastIndexOf(QLatin1Char('.'));
    const QString zonder = punt > scheiding ? pad.left(punt) : pad;
    return zonder + QStringLiteral(".stwf");
}

QString ZonderScheidingAchter(QString pad)
{
    // Stops at one character, so that the root "/" is not reduced to nothing.
    while (pad.size() > 1 && (pad.endsWith(QLatin1Char('/')) || pad.endsWith(QLatin1Char('\\'))))
        pad.chop(1);
    return pad;
}

QString MetScheidingAchter(const QString& map)
{
    return map.endsWith(QLatin1Char('/')) || map.endsWith(QLatin1Char('\\')) ? map : map + QLatin1Char('/');
}

// The folder exists or is made with its parents.
bool MaakMap(const QString& map)
{
    // An empty path fails at once; an existing folder succeeds without anything being made.
    return !map.isEmpty() && (QFileInfo(map).isDir() || QDir().mkpath(map));
}

} // namespace

TDlgRestore::BestandKiezer TDlgRestore::ZetBestandKiezer(BestandKiezer kiezer)
{
    // Returning the former chooser lets the caller restore it afterwards.
    BestandKiezer vorige = std::move(g_bestandKiezer);
    g_bestandKiezer = std::move(kiezer);
    return vorige;
}

TDlgRestore::MapKiezer TDlgRestore::ZetMapKiezer(MapKiezer kiezer)
{
    MapKiezer vorige = std::move(g_mapKiezer);
    g_mapKiezer = std::move(kiezer);
    return vorige;
}

// The tree may be null; Button1Click then skips the comparison with the open tree.
TDlgRestore::TDlgRestore(QWidget* owner, ::Stamboom* boom) : StirwenForm(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("DlgRestore"));
    setModal(true);
    BorderStyle = bsDialog;
    ZetHelpContext(this, 11114200);
    setWindowTitle(QStringLiteral("Nieuw Stirwen-bestand"));

    const auto label = [this](const char* naam, const char* tekst) {
        auto* l = new QLabel(QString::fromUtf8(tekst), this);
        l->setObjectName(QString::fromLatin1(naam));
        return l;
    };
    const auto knop = [this](const char* naam, const char* tekst) {
        auto* b = new QPushButton(QString::fromUtf8(tekst), this);
        b->setObjectName(QString::fromLatin1(naam));
        // Keeps Enter with Button1, also while another button has the focus.
        b->setAutoDefault(false);
        return b;
    };
    const auto edit = [this](const char* naam) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(naam));
        // A path is the user's own: it is never translated.
        ZetTag(e, 1);
        return e;
    };
    LblHeader = label("LblHeader", "Geef locatie voor de bestanden");
    QFont vet = LblHeader->font();
    vet.setBold(true);
    LblHeader->setFont(vet);
    chkStamboom = new QCheckBox(this);
    chkStamboom->setObjectName(QStringLiteral("chkStamboom"));
    chkStamboom->setChecked(true);
    LblStamboom = label("LblStamboom", "Stamboombestand");
    edtStamboom = edit("edtStamboom");
    butStamboom = knop("butStamboom", "...");
    chkMateriaal = new QCheckBox(this);
    chkMateriaal->setObjectName(QStringLiteral("chkMateriaal"));
    LblMateriaal = label("LblMateriaal", "Materiaal");
    edtMateriaal = edit("edtMateriaal");
    butMateriaal = knop("butMateriaal", "...");
    Button1 = knop("Button1", "OK");
    Button1->setDefault(true);
    Button2 = knop("Button2", "Annuleer");

    LblHeader->setGeometry(16, 8, 400, 16);
    chkStamboom->setGeometry(16, 34, 16, 16);
    // This is the label's place without a box beside it, the same x as chkStamboom; ToonMateriaal
    // moves it to 34 when the box is shown.
    LblStamboom->setGeometry(16, 34, 120, 16);
    edtStamboom->setGeometry(16, 54, 368, 22);
    butStamboom->setGeometry(390, 54, 26, 22);
    chkMateriaal->setGeometry(16, 86, 16, 16);
    LblMateriaal->setGeometry(34, 86, 120, 16);
    edtMateriaal->setGeometry(16, 106, 368, 22);
    butMateriaal->setGeometry(390, 106, 26, 22);
    Button1->setGeometry(260, 144, 75, 25);
    Button2->setGeometry(341, 144, 75, 25);
    ZetClientSize(432, 180);

    // textChanged also fires when the program sets the text, so the OK button follows proposals
    // and chosen files as well as typing.
    connect(edtStamboom, &QLineEdit::textChanged, this, [this] { edtStamboomChange(); });
    // clicked does not fire on setChecked; code that sets a box must update the dependent fields
    // itself.
    connect(chkStamboom, &QCheckBox::clicked, this, [this] { chkStamboomClick(); });
    connect(chkMateriaal, &QCheckBox::clicked, this, [this] { chkMateriaalClick(); });
    connect(butStamboom, &QPushButton::clicked, this, [this] { butStamboomClick(); });
    connect(butMateriaal, &QPushButton::clicked, this, [this] { butMateriaalClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Labels send no click signal, so eventFilter makes them act as the captions of the boxes.
    LblStamboom->installEventFilter(this);
    LblMateriaal->installEventFilter(this);
    ToonMateriaal();
    // The edit is still empty and has not signalled a change, so the OK button is disabled by hand
    // here.
    edtStamboomChange();
    StyleForm();
}

void TDlgRestore::ZetStamboom(const QString& pad)
{
    // Only stored: the edit takes it over at the next FormShow, so call this before showing the
    // dialog.
    m_stamboom = pad;
}

void TDlgRestore::ZetMateriaalmap(const QString& map)
{
    // An empty folder makes FormShow derive one from the tree's path.
    m_materiaalmap = map;
}

void TDlgRestore::ZetMetMateriaal(bool metMateriaal)
{
    m_metMateriaal = metMateriaal;
    // This also resets both boxes and their fields, so ticks made earlier are lost.
    ToonMateriaal();
}

void TDlgRestore::ZetAlleenStamboom(bool alleenStamboom)
{
    m_alleenStamboom = alleenStamboom;
    ToonMateriaal();
}

void TDlgRestore::ToonMateriaal()
{
    // Positions set here must be multiplied by the font scale themselves: at a scale of 1.5 the
    // label stands at 51 beside its box, or at 24 without it.
    const int schaal = static_cast<int>(34 * objStyle::FontScale());
    chkStamboom->setVisible(m_metMateriaal);
    // The tick is set even when the box is hidden, because Button1Click reads it to decide whether
    // a tree is wanted.
    chkStamboom->setChecked(true);
    LblStamboom->move(m_metMateriaal ? schaal : static_cast<int>(16 * objStyle::FontScale()), LblStamboom->y());
    edtStamboom->setEnabled(true);
    butStamboom->setEnabled(true);
    // Material starts unticked, and its edit and button are disabled to match.
    chkMateriaal->setChecked(false);
    edtMateriaal->setEnabled(false);
    butMateriaal->setEnabled(false);
    // The casts give the list one element type, which differing widget classes would not.
    for (QWidget* w : {static_cast<QWidget*>(chkMateriaal), static_cast<QWidget*>(LblMateriaal),
                       static_cast<QWidget*>(edtMateriaal), static_cast<QWidget*>(butMateriaal)})
        w->setVisible(!m_alleenStamboom);
    setWindowTitle(Vertaal(QStringLiteral("Nieuw Stirwen-bestand")));
    LblStamboom->setText(Vertaal(QStringLiteral("Stamboombestand")));
    LblMateriaal->setText(Vertaal(QStringLiteral("Materiaal")));
    LblHeader->setText(Vertaal(m_alleenStamboom ? QStringLiteral("Geef locatie voor bestand")
                                                : QStringLiteral("Geef locatie voor de bestanden")));
    Button2->setText(Vertaal(QStringLiteral("Annuleer")));
}

void TDlgRestore::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    FormShow();
    // Fitting comes last, when the translated texts are in place.
    FitTextToGeometry(this);
}

void TDlgRestore::FormShow()
{
    ToonMateriaal();
    edtStamboom->setText(m_stamboom);
    // With the tree "/data/familie.stwf" the proposal is "/data/Materiaal", the last part
    // translated. A folder that is already set is kept, including one derived at an earlier
    // showing.
    if (m_materiaalmap.isEmpty())
        m_materiaalmap = MetScheidingAchter(QFileInfo(m_stamboom).path()) + Vertaal(QStringLiteral("Materiaal"));
    edtMateriaal->setText(m_materiaalmap);
    edtStamboom->setFocus();
}

bool TDlgRestore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Without the material choice the tree's box is hidden, and a click on its label must not
        // untick it unseen.
        if (watched == LblStamboom && m_metMateriaal) LblStamboomClick();
        if (watched == LblMateriaal) LblMateriaalClick();
    }
    return StirwenForm::eventFilter(watched, event);
}

void TDlgRestore::edtStamboomChange()
{
    // Text of nothing but spaces counts as empty. This is only a first hurdle; the path itself is
    // judged in Button1Click.
    Button1->setEnabled(!edtStamboom->text().trimmed().isEmpty());
}

void TDlgRestore::chkStamboomClick()
{
    // The text stays in the disabled edit, so ticking the box again brings it back into use.
    edtStamboom->setEnabled(chkStamboom->isChecked());
    butStamboom->setEnabled(chkStamboom->isChecked());
}

void TDlgRestore::chkMateriaalClick()
{
    edtMateriaal->setEnabled(chkMateriaal->isChecked());
    butMateriaal->setEnabled(chkMateriaal->isChecked());
}

void TDlgRestore::LblStamboomClick()
{
    chkStamboom->setChecked(!chkStamboom->isChecked());
    // The box sends no clicked signal for the change above, so its handler is called directly.
    chkStamboomClick();
}

void TDlgRestore::LblMateriaalClick()
{
    chkMateriaal->setChecked(!chkMateriaal->isChecked());
    // Called directly for the same reason as in LblStamboomClick.
    chkMateriaalClick();
}

void TDlgRestore::butStamboomClick()
{
    // The save dialog opens in the proposed tree's folder, not in the typed one.
    const QString map = QFileInfo(m_stamboom).path();
    const QString gekozen = g_bestandKiezer ? g_bestandKiezer(this, map) : SysteemBestandKiezer(this, map);
    if (gekozen.isEmpty()) return;
    const QString extensie = FileExtension(gekozen);
    // Only the extension goes to lower case, the name keeps its capitals: "Familie.STWF" becomes
    // "Familie.stwf".
    edtStamboom->setText(gekozen.left(gekozen.size() - extensie.size()) + extensie.toLower());
}

void TDlgRestore::butMateriaalClick()
{
    // The chooser starts from the stored folder, not from text typed into the edit, and its result
    // replaces both.
    QString map = m_materiaalmap;
    const bool gekozen = g_mapKiezer ? g_mapKiezer(this, map) : SelectFolderDialog(this, map);
    if (gekozen) {
        m_materiaalmap = map;
        edtMateriaal->setText(map);
    }
    // Brings the dialog back to the front after the chooser, whether or not a folder was chosen.
    raise();
    activateWindow();
}

// The checks run from cheap to final, and each failure returns with the dialog still open so that
// the user can correct the input. A path is checked only while its box is ticked.
void TDlgRestore::Button1Click()
{
    QString pad = edtStamboom->text();
    const QString materiaal = edtMateriaal->text();
    const bool boomAan = chkStamboom->isChecked();
    if (boomAan && !IsValidPath(pad)) {
        ShowError(QStringLiteral("Bestandsnaam ontbreekt of is onjuist"));
        return;
    }
    // Length and emptiness are tested before MaakMap, so no folder is made for a path that they
    // reject.
    if (boomAan && !(IsTreePathShortEnough(pad) && !pad.isEmpty() && MaakMap(QFileInfo(pad).path()))) {
        ShowError(QStringLiteral("Padnaam stamboombestand te lang of onjuist"));
        return;
    }
    if (chkMateriaal->isChecked() && !(IsTreePathShortEnough(materiaal) && !materiaal.isEmpty() && MaakMap(materiaal))) {
        ShowError(QStringLiteral("Padnaam materiaal te lang of onjuist"));
        return;
    }
    // The path is made absolute and given its final extension before the comparison below, which
    // is with the open tree's full name. A relative or differently ended spelling of the same file
    // would not match.
    pad = MetStwf(MakeAbsolutePath(pad));
    edtStamboom->setText(pad);
    // This run's open tree, and a tree that another run holds, are never replaced.
    if (m_boom && pad == m_boom->Map() + m_boom->Naam() + m_boom->Extensie()) {
        ShowError(pad + Vertaal(QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")));
        return;
    }
    if (boomAan) {
        // The returned text is both test and message: empty means that the tree is free.
        if (const QString bezet = BezetteContainerMelding(pad); !bezet.isEmpty()) {
            ShowError(bezet);
            return;
        }
    }
    // Dropping the last letter gives the sister name: "familie.stwf" becomes "familie.stw". Such a
    // file is also asked about when no ".stwf" exists.
    const QString stw = pad.left(pad.size() - 1);
    QString vraag;
    if (QFileInfo::exists(pad))
        vraag = pad + Vertaal(QStringLiteral(" bestaat al.")) + QStringLiteral("\r\n\r\n") +
                Vertaal(QStringLiteral("Wilt u het vervangen?"));
    else if (QFileInfo::exists(stw))
        vraag = stw + Vertaal(QStringLiteral(" bestaat al en wordt overschreven door ")) + pad + QStringLiteral(". ") +
                QStringLiteral("\r\n\r\n") + Vertaal(QStringLiteral("Wilt u doorgaan?"));
    // The question stays empty when neither file exists, and the dialog then goes on without
    // asking.
    if (!vraag.isEmpty()) {
        // Any other answer returns to the open dialog before the results are stored.
        if (AskQuestion(vraag) != 6) return;
        SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
    }
    m_stamboom = ZonderScheidingAchter(pad);
    // The folder is stored with a separator at its end, unlike the tree's path.
    m_materiaalmap = MetScheidingAchter(materiaal);
    // The caller must look at this flag before using the folder, since the path is stored even
    // when the box is not ticked.
    m_materiaalGekozen = chkMateriaal->isChecked();
    m_stamboomGekozen = !m_stamboom.isEmpty() && boomAan;
    done(mrOk);
}
