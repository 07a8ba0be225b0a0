/*
 * Settles a save-as before anything is written. DoelPad turns the chosen name into a target path
 * or refuses it, BeoordeelRuimte weighs the tree's size against the free space, and the need it
 * returns is the figure both messages print.
 */
#include "mainwindow/Opslaan.h"

#include "base/Translate.h"

namespace Opslaan {

namespace {

constexpr std::int64_t kMinimum = 5242880;

QString Mb(std::int64_t bytes)
{
    // Rounds down: a need of 6,000,000 bytes prints as 5.
    return QString::number(bytes / 1048576);
}

QString T(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

} // namespace

std::optional<QString> DoelPad(const QString& gekozen)
{
    if (gekozen.endsWith(QStringLiteral(".sqlite3"))) return std::nullopt;
    if (gekozen.endsWith(QStringLiteral(".stwf"))) return gekozen;
    return gekozen + QStringLiteral(".stwf");
}

RuimteOordeel BeoordeelRuimte(std::int64_t grootte, std::int64_t vrij)
{
    RuimteOordeel uit;
    // Set before the early return, so the need is filled in even when the free space is unknown.
    uit.nodig = 2 * grootte > kMinimum ? 2 * grootte : kMinimum;
    if (vrij < 0) return uit;
    // Tested first, because a file larger than the free space would also pass the test for Krap.
    if (grootte > vrij)
        uit.oordeel = Ruimte::Onvoldoende;
    else if (vrij < 2 * grootte || vrij < kMinimum)
        uit.oordeel = Ruimte::Krap;
    return uit;
}

QString OnvoldoendeMelding(std::int64_t nodig)
{
    return T("Er is onvoldoende ruimte om de stamboom te bewaren.") +
           T(" Maak ruimte op de schijf of bewaar de stamboom op een schijf met minimaal ") + Mb(nodig) +
           T(" Mb beschikbare ruimte.");
}

QString KrapVraag(std::int64_t nodig)
{
    return T("Er is voldoende ruimte om de stamboom te bewaren, maar er is onvoldoende ruimte om de stamboom vanaf "
             "deze schijf te openen.") +
           QStringLiteral("\r\n") + T("Om het bestand te kunnen openen moet er namelijk minimaal ") + Mb(nodig) +
           T(" Mb beschikbare ruimte zijn.") + QStringLiteral("\r\n") + T("Het bestand toch bewaren?");
}

} // namespace Opslaan
