/*
 * Shows which updates are on offer, installs them on request, or postpones the offer to the next
 * day. Each show rebuilds the text and m_aangeboden together, through VulBonus or VulNormaal, and
 * ButBijwerkenClick later installs what that list holds. While a run is going m_bezig is set,
 * which turns the cancel button, reject and closing the window into a request to stop through
 * m_afbreker. The run is handled inside the click handler, which keeps the window alive by
 * processing events, so other handlers can be entered before it returns.
 */
#include "ui/plugins/TDlgAutoUpdate.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/WebSite.h"
#include "settings/nsStirwenFolder.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/plugins/PluginBalk.h"
#include "ui/plugins/PluginOmgeving.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <future>

TDlgAutoUpdate::TDlgAutoUpdate(QWidget* owner, bool bonusModus, PluginLijst& lijst)
    : StirwenForm(owner), m_lijst(lijst), m_bonus(bonusModus)
{
    setObjectName(QStringLiteral("DlgAutoUpdate"));
    BorderStyle = bsDialog;
    setWindowTitle(QStringLiteral("Automatische update"));
    ZetClientSize(477, 495);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setGeometry(8, 8, 461, 372);
    Memo = new QTextEdit(bevel);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setGeometry(8, 8, 445, 356);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setGeometry(8, 386, 461, 64);
    PanelBottom->hide();
    const auto label = [this](const char* tekst, int x, int y) {
        auto* l = new QLabel(QString::fromUtf8(tekst), PanelBottom);
        l->move(x, y);
    };
    label("Downloaden", 0, 0);
    label("Installeren", 232, 0);
    label("Totaal", 0, 32);
    ProgressDownload = new QProgressBar(PanelBottom);
    ProgressDownload->setObjectName(QStringLiteral("ProgressDownload"));
    ProgressDownload->setGeometry(0, 14, 226, 14);
    ProgressUnzip = new QProgressBar(PanelBottom);
    ProgressUnzip->setObjectName(QStringLiteral("ProgressUnzip"));
    ProgressUnzip->setGeometry(232, 14, 229, 14);
    ProgressTotal = new QProgressBar(PanelBottom);
    ProgressTotal->setObjectName(QStringLiteral("ProgressTotal"));
    ProgressTotal->setGeometry(0, 46, 461, 14);
    for (QProgressBar* b : {ProgressDownload, ProgressUnzip, ProgressTotal})
        b->setTextVisible(false);

    ButBijwerken = new QPushButton(QStringLiteral("Installeren"), this);
    ButBijwerken->setObjectName(QStringLiteral("ButBijwerken"));
    ButBijwerken->setDefault(true);
    ButBijwerken->setGeometry(306, 460, 80, 25);
    ButAnnuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    ButAnnuleer->setObjectName(QStringLiteral("ButAnnuleer"));
    ButAnnuleer->setGeometry(392, 460, 77, 25);
    connect(ButBijwerken, &QPushButton::clicked, this, [this] { ButBijwerkenClick(); });
    connect(ButAnnuleer, &QPushButton::clicked, this, [this] { ButAnnuleerClick(); });

    // Has to come before the height and the rectangles are recorded below: resizeEvent measures
    // against them, and they must describe the dialog as styled, not the plain numbers above.
    StyleForm();
    // A screen lower than the scaled dialog shrinks it (the font size 16 on a
    // laptop): the text gives up the height, the buttons stay in view.
    m_ontwerpHoogte = height();
    // The flag tells how a control takes a change of height: true lets it grow or shrink in place,
    // false moves it up or down at its own size.
    for (const auto& [control, groeit] : {std::pair<QWidget*, bool>{bevel, true}, {Memo, true},
                                          {PanelBottom, false}, {ButBijwerken, false}, {ButAnnuleer, false}})
        m_ankers.append({control, control->geometry(), groeit});
}

void TDlgAutoUpdate::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    // Resizing while the constructor is still at work finds no anchors yet and leaves the controls
    // alone.
    if (m_ankers.isEmpty()) return;
    // Negative when the window is lower than designed. With a design height of 495 and a window of
    // 445 it is -50: a text 356 high becomes 306, and a button at y 460 moves to 410.
    const int verschil = height() - m_ontwerpHoogte;
    for (const Anker& a : m_ankers) {
        // Each place is worked out from the recorded rectangle, not from the current one, so
        // repeated resizing does not add up. The height stops at 0 when the window loses more than
        // the control has.
        if (a.groeit)
            a.control->setGeometry(a.ontwerp.x(), a.ontwerp.y(), a.ontwerp.width(),
                                   std::max(0, a.ontwerp.height() + verschil));
        else
            a.control->setGeometry(a.ontwerp.translated(0, verschil));
    }
}

TDlgAutoUpdate::~TDlgAutoUpdate() = default;

// VulNormaal asks this both when it counts and when it lists, so the singular or plural wording
// agrees with the number of entries shown.
bool TDlgAutoUpdate::WordtAangeboden(const Plugin& entry, const StwVersion& programma)
{
    return entry.HuidigeVersie().IsNewerThan(entry.Versie()) && entry.GeschiktVoor(programma);
}

// Adds one paragraph at the end as plain text. A new block is started only when something is there
// already, so the first line does not leave a blank one above it. Setting the cursor afterwards
// brings the new line into view.
void TDlgAutoUpdate::Regel(const QString& tekst)
{
    QTextCursor cursor(Memo->document());
    cursor.movePosition(QTextCursor::End);
    if (!Memo->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(tekst);
    Memo->setTextCursor(cursor);
}

void TDlgAutoUpdate::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    // Text and list are emptied together, since the fill methods only append; a second show would
    // otherwise offer every entry twice.
    Memo->clear();
    m_aangeboden.clear();
    if (m_bonus)
        VulBonus();
    else
        VulNormaal();
    // A fresh cursor stands at the start of the document, so a text longer than the memo opens at
    // its heading.
    QTextCursor begin(Memo->document());
    Memo->setTextCursor(begin);
    ButBijwerken->setFocus();
}

namespace {

// Sets the format for the paragraphs appended next; what is already there keeps its own. All three
// properties are set on every call, so nothing of the previous style lingers, but a caller has to
// set the normal style again after a heading.
void ZetOpmaak(QTextEdit* memo, bool vet, bool onderstreept, const QColor& kleur)
{
    memo->setFontWeight(vet ? QFont::Bold : QFont::Normal);
    memo->setFontUnderline(onderstreept);
    memo->setTextColor(kleur);
}

} // namespace

void TDlgAutoUpdate::VulBonus()
{
    // Only the first entry is offered, without a comparison of versions. With an empty list the
    // warning text still appears, but m_aangeboden stays empty.
    if (!m_lijst.isEmpty()) m_aangeboden.append(m_lijst.first());
    const QColor tekst = palette().color(QPalette::Text);
    const auto regel = [this, &tekst](const char* t, bool vet) {
        ZetOpmaak(Memo, vet, false, tekst);
        if (*t) Memo->append(Vertaal(QString::fromUtf8(t)));
        else Memo->append(QString());
    };
    regel("LET OP!", true);
    regel("", false);
    regel("De geïnstalleerde bonusrapporten zijn verouderd en kunnen niet meer worden gebruikt.", false);
    regel("", false);
    regel("De nieuwe bonusrapporten kunnen automatisch ingevoegd worden door onderaan dit venster op de knop "
          "'Installeren' te klikken.",
          false);
    regel("De map met de oude bonusrapporten wordt tijdens de installatie van de nieuwe bonusrapporten automatisch "
          "verwijderd.",
          false);
    regel("", false);
    regel("Na installatie zijn de nieuwe bonusrapporten te vinden onder de rubriek 'Overige rapporten'", true);
}

void TDlgAutoUpdate::VulNormaal()
{
    const StwVersion programma = StwVersion::RunningProgram();
    int eerste = 0;
    int daarna = 0;
    // Counts before anything is written, because the heading and the introduction depend on the
    // number. Offers at positions 0 and 4 give eerste 1 and daarna 1, so aantal is 2 and the
    // plural is used.
    for (qsizetype i = 0; i < m_lijst.size(); ++i) {
        if (!WordtAangeboden(m_lijst[i], programma)) continue;
        (i < 3 ? eerste : daarna) += 1;
    }
    const int aantal = eerste + daarna;
    const QColor tekst = palette().color(QPalette::Text);
    const auto zet = [this](const QString& t) { Memo->append(t); };

    ZetOpmaak(Memo, true, false, tekst);
    zet(Vertaal(aantal < 2 ? QStringLiteral("Nieuwe versie beschikbaar") : QStringLiteral("Nieuwe versies beschikbaar")));
    ZetOpmaak(Memo, false, false, tekst);
    zet(QString());
    zet(Vertaal(aantal < 2
                    ? QStringLiteral("Van het onderstaande onderdeel is een nieuwe versie beschikbaar. Klik op de knop "
                                     "'Installeren' om de nieuwe versie te installeren.")
                    : QStringLiteral("Van de onderstaande onderdelen is een nieuwe versie beschikbaar. Klik op de knop "
                                     "'Installeren' om de nieuwe versies te installeren.")));
    zet(Vertaal(QStringLiteral("De installatie kan eventueel ook via menu Help - Versiebeheer uitgevoerd worden.")));
    zet(QString());

    for (const Plugin& p : m_lijst) {
        if (p.Name() != QLatin1String("Stirwen") || !p.HuidigeVersie().IsNewerThan(p.Versie())) continue;
        zet(QString());
        ZetOpmaak(Memo, true, false, Qt::red);
        zet(Vertaal(QStringLiteral("LET OP!")));
        // The address stands between two separately translated pieces, so the texts to translate
        // do not change with it.
        zet(Vertaal(QStringLiteral("De automatische installatie van de nieuwe versie van Stirwen is afhankelijk van de "
                                   "ingestelde gebruikersrechten op uw computer. Als de automatische installatie niet "
                                   "lukt, kan de nieuwe versie via")) +
            QLatin1Char(' ') + WebSite::Address() + Vertaal(QStringLiteral(" gedownload en geïnstalleerd worden.")));
        zet(QString());
        ZetOpmaak(Memo, false, false, Qt::red);
        zet(QString());
        ZetOpmaak(Memo, false, false, tekst);
        break;
    }

    bool kopEerste = false;
    bool kopDaarna = false;
    // The position in the list, not the number of offers, decides the heading: positions 0 to 2
    // fall under the first, the rest under the second. Each heading is written just before its
    // first entry, so a group without offers gets none. Offers at 1 and 5 give the first heading,
    // a bullet, a blank line, the second heading and a bullet.
    for (qsizetype i = 0; i < m_lijst.size(); ++i) {
        const Plugin& p = m_lijst[i];
        if (!WordtAangeboden(p, programma)) continue;
        if (i < 3 && !kopEerste) {
            kopEerste = true;
            ZetOpmaak(Memo, false, true, tekst);
            zet(Vertaal(QStringLiteral("Nieuwe versie Stirwen:")));
            ZetOpmaak(Memo, false, false, tekst);
        } else if (i >= 3 && !kopDaarna) {
            kopDaarna = true;
            if (kopEerste) zet(QString());
            ZetOpmaak(Memo, false, true, tekst);
            zet(Vertaal(QStringLiteral("Nieuwe versie invoegtoepassing:")));
            ZetOpmaak(Memo, false, false, tekst);
        }
        zet(QStringLiteral("\u2022 ") + p.Name() + QStringLiteral(": ") + p.HuidigeVersie().ShortText());
        m_aangeboden.append(p);
    }
    // The heading and introduction were already written by now; without an offer they would
    // announce nothing, so the memo is emptied again.
    if (m_aangeboden.isEmpty()) Memo->clear();
}

void TDlgAutoUpdate::ButBijwerkenClick()
{
    // Events are processed during the run, so this handler could be entered again before the first
    // call has returned.
    if (m_bezig) return;
    m_bezig = true;
    ButBijwerken->setEnabled(false);
    // "Annuleer" stays live: it stops the run.
    PanelBottom->show();
    // Lets the progress panel appear before the work starts.
    QCoreApplication::processEvents();

    thrPlugin::Omgeving omgeving = PluginOmgeving::Huidige();
    if (m_bonus) {
        // The bonus package installs only with the digest of its signed
        // description beside it (".txt" in place of ".zip"); read off the main
        // thread, so that the window keeps answering during the time-out.
        for (Plugin& p : m_aangeboden) {
            // A SHA-256 digest written in hexadecimal has 64 characters; an entry that already has
            // one needs no fetch.
            if (p.Sha256().size() == 64) continue;
            QString adres = p.Download();
            // The extension is matched in any case: "rapporten.ZIP" loses its last 4 characters
            // and becomes "rapporten.txt". An address without it just gets ".txt" added.
            if (adres.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) adres.chop(4);
            adres += QStringLiteral(".txt");
            // The options and the address are copied into the task and the reader is created
            // there, so the thread uses no members of the dialog.
            auto lezen = std::async(std::launch::async, [opties = omgeving.web, adres] {
                objWWW web(opties);
                return web.LeesOndertekend(adres);
            });
            // Looks every 20 ms whether the text is in. The window is repainted meanwhile, but
            // clicks and keys are held back, so "Annuleer" is only noticed after the read.
            while (lezen.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const QString tekst = lezen.get();
            Plugin beschrijving{QString(), QString()};
            // A description that is rejected or throws while being parsed leaves the entry's
            // digest as it was, and the loop goes on with the next entry.
            try {
                if (beschrijving.Parse(tekst.split(QLatin1Char('\n')))) p.ZetSha256(beschrijving.Sha256());
            } catch (const std::exception&) {
            }
        }
    }

    // Works on a copy, so the defaults fill only the hooks that were left empty and m_haken itself
    // stays unchanged. The stop flag is always the dialog's own, since ButAnnuleerClick and
    // closeEvent signal through it.
    UpdateRunHaken haken = m_haken;
    if (!haken.toonFout) haken.toonFout = [](const QString& t) { ShowError(t); };
    if (!haken.vraag) haken.vraag = [](const QString& v) { return AskQuestion(v) == 6; };
    if (!haken.einde) haken.einde = [] { QCoreApplication::exit(0); };
    haken.afbreker = &m_afbreker;
    PluginBalk download(ProgressDownload), uitpakken(ProgressUnzip), totaal(ProgressTotal);
    m_uitkomst = VoerUpdateUit(m_aangeboden, UpdateDialoog::AutomatischBijwerken, haken, &download, &uitpakken,
                               &totaal, omgeving);

    // Removing the old folder cannot be undone, so a successful run is not enough: the entry must
    // not have failed and its new folder must really exist.
    if (m_bonus && m_uitkomst.geinstalleerd && !m_aangeboden.isEmpty() && !m_aangeboden.first().Failed() &&
        QFileInfo(m_aangeboden.first().Folder()).isDir()) {
        // The outdated reports go once the new ones stand in their place.
        QDir oud(nsStirwenFolder::TemplatesFolder() + QStringLiteral("-Oude bonus rapporten"));
        // A symbolic link in this place is left alone, so the removal does not start in a folder
        // elsewhere.
        if (oud.exists() && !QFileInfo(oud.path()).isSymLink()) oud.removeRecursively();
    }
    // Cleared before done, so that from here on reject and closeEvent no longer take the dialog
    // for one with a run going.
    m_bezig = false;
    PanelBottom->hide();
    // When a restart is due the dialog does not close itself here. Otherwise only a stopped run
    // counts as rejected; what was really installed is told by m_uitkomst.
    if (!m_uitkomst.herstart) done(m_uitkomst.afgebroken ? QDialog::Rejected : QDialog::Accepted);
}

// Has two roles: during a run it only asks for a stop and leaves the closing to ButBijwerkenClick;
// otherwise it stores tomorrow in ShowAutoUpdate and closes.
void TDlgAutoUpdate::ButAnnuleerClick()
{
    if (m_bezig) {
        // Stops the run; the dialog closes when it has ended.
        m_afbreker.BreekAf();
        return;
    }
    // Tomorrow, as a packed date; a today that is no date postpones nothing.
    const objDate vandaag(PluginOmgeving::Vandaag());
    // The packed date is taken apart and counted on as a QDate, which carries over month and year:
    // 31 December 2023 becomes 1 January 2024. When the fields form no valid date, waarde stays 0.
    const QDate d(int(vandaag.Year()), int(vandaag.MonthField()), int(vandaag.DayField()));
    std::int32_t waarde = 0;
    if (d.isValid()) {
        const QDate morgen = d.addDays(1);
        waarde = static_cast<std::int32_t>(objDate::Pack(std::uint32_t(morgen.year()), std::uint32_t(morgen.month()),
                                                         std::uint32_t(morgen.day()), 0, false));
    }
    Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate = waarde;
    done(QDialog::Rejected);
}

// Escape arrives here too, and so does the same as the cancel button. That handler must end with
// done, because a call of reject would come back here.
void TDlgAutoUpdate::reject()
{
    ButAnnuleerClick();
}

void TDlgAutoUpdate::closeEvent(QCloseEvent* event)
{
    // The click handler is still running and uses the dialog and its bars, so the window may not
    // close yet. The request becomes a stop, and the handler closes the dialog once the run has
    // ended.
    if (m_bezig) {
        m_afbreker.BreekAf();
        event->ignore();
        return;
    }
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}
