#include "ui/rapporten/RapportIntern.h"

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
#include "ui/rapporten/TFrmPreview.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QFileInfo>
#include <QLocale>

#include <iterator>

namespace {

// Numbers tried for a fresh folder before giving up: each one taken by a folder,
// file or link of someone else is passed by.
constexpr int kPogingen = 100;

// While a page streams, its text goes to the file once this many characters wait.
constexpr qsizetype kBlok = 512 * 1024;

// Appends a data value with & < > " ' as entities (the forms HtmlEscape gives),
// the runs between them copied in one piece: no text of its own per value.
void VoegEscapedToe(QString& uit, QStringView tekst)
{
    const char16_t* p = tekst.utf16();
    const char16_t* const eind = p + tekst.size();
    const char16_t* run = p;
    for (; p != eind; ++p) {
        const char16_t c = *p;
        if (c > u'>') continue;
        QLatin1StringView entiteit;
        switch (c) {
        case u'&': entiteit = QLatin1StringView("&amp;"); break;
        case u'<': entiteit = QLatin1StringView("&lt;"); break;
        case u'>': entiteit = QLatin1StringView("&gt;"); break;
        case u'"': entiteit = QLatin1StringView("&quot;"); break;
        case u'\'': entiteit = QLatin1StringView("&#39;"); break;
        default: continue;
        }
        uit.append(QStringView(run, p));
        uit.append(entiteit);
        run = p + 1;
    }
    uit.append(QStringView(run, eind));
}

// Appends the decimal digits of n.
void VoegGetalToe(QString& uit, std::uint32_t n)
{
    char16_t cijfers[10];
    char16_t* at = std::end(cijfers);
    do {
        *--at = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n != 0);
    uit.append(QStringView(at, std::end(cijfers)));
}

// A new folder output + number that did not exist before; the number of a name
// already taken (also by a link) is passed by, never reused.
QString NieuweMap(const QString& output)
{
    QDir dir;
    if (!dir.mkpath(output))
        throw StwError(ExplainOpenError(output, QString(), QString()) + QLatin1Char(' ') +
                       Vertaal(QStringLiteral("De map kan niet gemaakt worden.")));
    for (int i = 0; i < kPogingen; ++i) {
        const QString map = output + QString::number(NewUniqueId());
        if (dir.mkdir(map)) return map;
        const QFileInfo bezet(map);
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
    // The setting is a name typed or stored elsewhere: only a plain name goes in, quoted.
    const QString font = StyleSheetFontName(rapport.Font, u"PreferencesReport Font");
    if (!font.isEmpty()) m_pagina += u'"' + font + QStringLiteral("\", ");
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

RapportIntern::~RapportIntern()
{
    // A streamed page that was not finished: its file is never committed and its folder goes.
    if (!m_stroom) return;
    m_stroom->cancelWriting();
    m_stroom.reset();
    QDir().rmdir(m_map);
}

void RapportIntern::AppendText(QStringView tekst)
{
    VoegEscapedToe(m_pagina, tekst);
    if (m_stroom) Spoel(false);
}

void RapportIntern::AppendHtml(QStringView html)
{
    m_pagina += html;
    if (m_stroom) Spoel(false);
}

void RapportIntern::JumpLink(std::uint32_t persoon, QStringView label)
{
    m_pagina.append(QLatin1StringView("<a href=\"[JUMP]"));
    VoegGetalToe(m_pagina, persoon);
    m_pagina.append(QLatin1StringView("\">"));
    VoegEscapedToe(m_pagina, label);
    m_pagina.append(QLatin1StringView("</a>"));
    if (m_stroom) Spoel(false);
}

void RapportIntern::JumpLink(std::uint32_t persoon)
{
    m_pagina.append(QLatin1StringView("<a href=\"[JUMP]"));
    VoegGetalToe(m_pagina, persoon);
    m_pagina.append(QLatin1StringView("\">"));
    VoegGetalToe(m_pagina, persoon);
    m_pagina.append(QLatin1StringView("</a>"));
    if (m_stroom) Spoel(false);
}

void RapportIntern::Stroom()
{
    if (m_stroom || m_voetGeschreven) return;
    m_map = NieuweMap(nsStirwenFolder::ReportOutputFolder());
    const QString bestand = m_map + QLatin1Char('/') + QLatin1String(kBestandsnaam);
    m_stroom = std::make_unique<QSaveFile>(bestand);
    if (!m_stroom->open(QIODevice::WriteOnly)) {
        const QString reden = m_stroom->errorString();
        m_stroom.reset();
        QDir().rmdir(m_map);
        throw StwError(ExplainOpenError(bestand, QString(), QString()) + QLatin1Char(' ') + reden);
    }
    m_pagina.reserve(kBlok + 4096);
    Spoel(true);
}

void RapportIntern::Spoel(bool altijd)
{
    if (!altijd && m_pagina.size() < kBlok) return;
    // A failed write is kept by the file and reported when it is committed.
    m_stroom->write(m_pagina.toUtf8());
    m_pagina.resize(0);
}

QString RapportIntern::Schrijf()
{
    if (!m_gestroomd.isEmpty()) return m_gestroomd;
    if (m_stroom) {
        Voet();
        Spoel(true);
        const QString bestand = m_stroom->fileName();
        const bool gelukt = m_stroom->commit();
        const QString reden = m_stroom->errorString();
        m_stroom.reset();
        if (!gelukt) {
            QDir().rmdir(m_map);
            throw StwError(ExplainOpenError(bestand, QString(), QString()) + QLatin1Char(' ') + reden);
        }
        m_gestroomd = bestand;
        return bestand;
    }
    Voet();
    const QString map = NieuweMap(nsStirwenFolder::ReportOutputFolder());
    const QString bestand = map + QLatin1Char('/') + QLatin1String(kBestandsnaam);
    try {
        WriteFileAtomic(bestand, m_pagina.toUtf8());
    } catch (const StwError& fout) {
        QDir().rmdir(map);
        throw StwError(ExplainOpenError(bestand, QString(), QString()) + QLatin1Char(' ') + fout.Message());
    }
    return bestand;
}

void RapportIntern::Voet()
{
    if (!m_voetGeschreven) {
        m_voetGeschreven = true;
        const QString versie = Vertaal(QStringLiteral("versie")) + QLatin1Char(' ') +
                               StwVersion::RunningProgram().Text(QStringLiteral("-"));
        nsStirwen::ZetVersionCaption(versie);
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
}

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
