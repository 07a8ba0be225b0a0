/*
 * Passes the progress of a conversion on to the ConversieVoortgang, if there is one, and thins out
 * only the positions; files, steps and log lines go through at once.
 */
#include "filemaint/ConversieVoortgang.h"

#include "store/StoreFileSupport.h"

#include <chrono>

void ConversieVoortgang::ToonFout(const QString& tekst)
{
    StoreSupport::ShowError(tekst);
}

ConversieMelder::ConversieMelder(ConversieVoortgang* voortgang, Klok klok)
    : m_voortgang(voortgang), m_klok(std::move(klok))
{
    if (!m_klok)
        m_klok = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
}

bool ConversieMelder::Mag()
{
    const std::int64_t nu = m_klok();
    // After a pass at 1000 ms, 1033 is dropped and 1034 passes. A dropped position is not kept for
    // later, so the last one of a file may never show.
    if (!m_eerste && nu - m_laatste < kInterval) return false;
    m_eerste = false;
    m_laatste = nu;
    return true;
}

void ConversieMelder::Bestand(const QString& label, std::uint64_t maximum)
{
    if (!m_voortgang) return;
    // A new file always shows; it counts as an update.
    m_eerste = false;
    m_laatste = m_klok();
    m_voortgang->Bestand(label, maximum);
}

void ConversieMelder::Positie(std::uint64_t positie)
{
    if (m_voortgang && Mag()) m_voortgang->Positie(positie);
}

void ConversieMelder::Totaal()
{
    if (m_voortgang) m_voortgang->Totaal();
}

void ConversieMelder::Log(const QString& tekst, bool stempel)
{
    if (m_voortgang) m_voortgang->Log(tekst, stempel);
}
