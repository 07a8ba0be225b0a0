#pragma once
// The companions of a pack: "<file>$$$", the packed copy, complete before the
// file is touched, and "<file>bak", the old file while the two are exchanged.
// They are made, renamed and removed relative to the file's folder held by one
// descriptor (GehoudenMap), never through the folder's path, so that a folder
// swapped for a link during a run can lead no write or delete out of it.
//
// A clean-up holds the working folder once for its whole run (PackMapHouder);
// the packs of the member files in that folder use that one descriptor. A pack
// outside such a run holds the file's folder for its own duration.

#include "platform/GehoudenMap.h"

#include <QString>

#include <optional>

class StwFileStream;

class PackWissel
{
public:
    // Holds the folder of bestand (a full path). Throws StwError when the
    // folder cannot be held.
    explicit PackWissel(const QString& bestand);
    PackWissel(const PackWissel&) = delete;
    PackWissel& operator=(const PackWissel&) = delete;

    const GehoudenMap& Map() const { return *m_map; }
    // The file's own name, and those of its companions.
    const QString& Naam() const { return m_naam; }
    QString Kopie() const { return m_naam + QStringLiteral("$$$"); }
    QString Bak() const { return m_naam + QStringLiteral("bak"); }

    // A "$$$" left by an earlier pack goes; throws StwError when it cannot.
    void RuimKopieOp() const;
    // Makes "$$$" exclusively and opens stream on it for writing.
    void MaakKopie(StwFileStream& stream) const;
    // Removes "$$$" (true when it is gone).
    bool VerwijderKopie() const;
    // The file moves to "bak"; a "bak" left by an earlier pack goes first.
    bool NaarBak() const;
    // "$$$" takes the file's name; the folder is synced, so that the exchange
    // is durable once this answers.
    bool KopieOpZijnPlaats() const;
    // "bak" takes the file's name again (the exchange undone).
    bool BakTerug() const;
    // Removes "bak" (true when it is gone).
    bool VerwijderBak() const;

private:
    std::optional<GehoudenMap> m_eigen;
    const GehoudenMap* m_map = nullptr;
    QString m_naam;
};

// Holds the folder pad for the packs of the member files in it while it lives.
// One at a time; the thread that runs the packs makes it.
class PackMapHouder
{
public:
    // Throws StwError when the folder cannot be held.
    explicit PackMapHouder(const QString& pad);
    ~PackMapHouder();
    PackMapHouder(const PackMapHouder&) = delete;
    PackMapHouder& operator=(const PackMapHouder&) = delete;

    const GehoudenMap& Map() const { return m_map; }

private:
    GehoudenMap m_map;
    QString m_schoon;
};
