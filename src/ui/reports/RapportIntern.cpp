/*
 * Builds one HTML page in a string, writes it to a folder of its own and shows it in a preview
 * window. The constructor writes the head and opens the body, the append methods add to the body
 * in call order, and Finish has Schrijf close the page and save it. Content must be added before
 * Finish, because the footer ends the document. Failures while saving travel as StwError up to
 * Finish, which reports them.
 */
#include "ui/reports/RapportIntern.h"

#include "base/FileOperations.h"
#include "base/HtmlEncoding.h"
#include "base/StwVersion.h"
#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/reports/TFrmPreview.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// Numbers tried for a fresh folder before giving up: each one taken by a folder,
// file or link of someone else is passed by.
constexpr int kPogingen = 100;

// A new folder output + number that did not exist before; the number of a name
// already taken (also by a link) is passed by, never reused.
QString NieuweMap(const QString& output)
{
    QDir dir;
    if (!dir.mkpath(output))
        throw StwError(ExplainOpenError(output, QString(), QString()) + QLatin1Char(' ') +
                       Vertaal(QStringLiteral("De map kan niet gemaakt worden.")));
    for (int i = 0; i < kPogingen; ++i) {
        // The number is glued straight to output, so output must end with a separator: "/uit/"
        // with 57 gives "/uit/57", but "/uit" would give "/uit57" beside the folder.
        const QString map = output + QString::number(NewUniqueId());
        if (dir.mkdir(map)) return map;
        const QFileInfo bezet(map);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to
        // count that name as taken too.
        if (!bezet.exists() && !bezet.isSymLink()) break; // not taken: the folder cannot be written
    }
    throw StwError(ExplainOpenError(output, QString(), QString()) + QLatin1Char(' ') +
                   Vertaal(QStringLiteral("De map kan niet gemaakt worden.")));
}

} // namespace

RapportIntern::RapportIntern(const QString& titel, int vensterSoort) : m_vensterSoort(vensterSoort)
{
    const auto& rapport = nsStirwenSettings::PreferencesReport;
    m_pagina.reserve(4096);
    m_pagina += QStringLiteral("<html><head>"
                               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
                               "<style type=text/css> body,td{ font-family: ");
    // The chosen font comes first and the fixed ones remain as fallback: "Arial" at size 10 gives
    // "font-family: Arial, Helvetica, sans-serif; font-size: 10pt;".
    if (!rapport.Font.isEmpty()) m_pagina += rapport.Font + QStringLiteral(", ");
    m_pagina += QStringLiteral("Helvetica, sans-serif; font-size: ") + QString::number(rapport.FontSize) +
                QStringLiteral("pt;}");
    m_pagina += QStringLiteral(".navul {color: #000000;text-decoration: underline;}"
                               "A.nav {color: #000000;text-decoration: none;}"
                               "A.link {color: #0000FF;text-decoration: none;}"
                               "A.hover {helvetica;text-decoration: underline;}"
                               "</style><title>");
    m_pagina += HtmlEscape(titel);
    m_pagina += QStringLiteral("</title></head><body>");
}

void RapportIntern::AppendText(QStringView tekst)
{
    m_pagina += HtmlEscape(tekst);
}

// Adds markup unescaped, so the caller must escape any plain text in it; AppendText does that
// itself.
void RapportIntern::AppendHtml(QStringView html)
{
    m_pagina += html;
}

// Person 42 gets the address "[JUMP]42"; only the label is escaped, as the number holds digits
// alone.
void RapportIntern::JumpLink(std::uint32_t persoon, QStringView label)
{
    m_pagina += QStringLiteral("<a href=\"[JUMP]") + QString::number(persoon) + QStringLiteral("\">");
    m_pagina += HtmlEscape(label);
    m_pagina += QStringLiteral("</a>");
}

QString RapportIntern::Schrijf()
{
    // A repeated call adds no second footer and keeps the first one's time, but still writes the
    // page to another new folder.
    if (!m_voetGeschreven) {
        m_voetGeschreven = true;
        const QString versie = Vertaal(QStringLiteral("versie")) + QLatin1Char(' ') +
                               StwVersion::RunningProgram().Text(QStringLiteral("-"));
        nsStirwen::SetVersionCaption(versie);
        m_pagina += QStringLiteral("<p><small>") + Vertaal(QStringLiteral("Gegenereerd met")) +
                    QStringLiteral(" Stirwen-") + versie;
        m_pagina +=
            QLatin1Char(' ') + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        const QString& naam = nsStirwenSettings::PreferencesUser.Name;
        if (!naam.isEmpty())
            m_pagina +=
                QLatin1Char(' ') + Vertaal(QStringLiteral("door")) + QLatin1Char(' ') + HtmlEscape(naam);
        m_pagina += QStringLiteral("</small></p></body></html>");
    }
    const QString map = NieuweMap(nsStirwenFolder::ReportOutputFolder());
    const QString bestand = map + QLatin1Char('/') + QLatin1String(kBestandsnaam);
    try {
        WriteFileAtomic(bestand, m_pagina.toUtf8());
    } catch (const StwError& fout) {
        // rmdir removes only an empty folder, so the one just made does not linger after a failed
        // write.
        QDir().rmdir(map);
        throw StwError(ExplainOpenError(bestand, QString(), QString()) + QLatin1Char(' ') + fout.Message());
    }
    return bestand;
}

// Returns null after showing the error when saving fails, so callers must check the result.
// Without an owner the main form takes that place.
TFrmPreview* RapportIntern::Finish(QWidget* owner)
{
    QString bestand;
    try {
        bestand = Schrijf();
    } catch (const StwError& fout) {
        ShowError(fout.Message());
        return nullptr;
    }
    return Preview::ShowListPage(owner ? owner : MainForm(), m_vensterSoort, bestand);
}
