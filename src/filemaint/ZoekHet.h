#pragma once
// The tree finder's search: walks folders for the program's files (trees,
// backup archives, the program's executable, help, settings and installation
// files) and describes each one it recognises in a row of six texts.
//
// The walk never enters or reads through a symbolic link, never enters a hidden
// folder (a name beginning with '.') nor /proc, /sys or /dev, and changes
// nothing it finds. A backup archive is never unpacked: the first tree entry is
// read into memory (at most the head of the tree record). A folder or file that
// cannot be read is skipped with a line in the developer log; the search goes
// on. The worker reads only the choices copied when it starts, and hands its rows
// over in batches that the window takes at its own pace.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct ZoekRegel
{
    QString naam;     // Naam: the file name
    QString soort;    // Soort, translated
    QString versie;   // Versie
    QString personen; // #Personen, decimal or "-"
    QString datum;    // Datum, "yyyy-MM-dd hh:mm"
    QString map;      // Map
    friend bool operator==(const ZoekRegel&, const ZoekRegel&) = default;
};

// A searchable mount point and its kind.
enum class SchijfSoort
{
    Vast,
    Verwisselbaar,
    Netwerk,
    Cdrom,
};

struct Schijf
{
    QString pad; // mount point
    SchijfSoort soort = SchijfSoort::Vast;
};

// The mount points of the real file systems, each with its kind: network and
// CD file systems by their type, removable ones by /sys/block/<disk>/removable,
// the rest fixed.
std::vector<Schijf> ZoekSchijven();

struct ZoekKeuze
{
    bool stambomen = true;   // tree files
    bool veiligkopie = true; // backup archives
    bool stirwen = true;     // the program's own files
    QStringList mappen;      // the folders to walk, in order
};

class ZoekHet
{
public:
    explicit ZoekHet(ZoekKeuze keuze);
    // Asks a running search to stop and waits for it.
    ~ZoekHet();
    ZoekHet(const ZoekHet&) = delete;
    ZoekHet& operator=(const ZoekHet&) = delete;

    // Runs the search on a thread of its own; once per worker.
    void Start();
    // Runs the whole search on the calling thread.
    void Voeruit();
    // Asks the walk to end; it does so before the next entry it looks at.
    void Stop() { m_stop.store(true); }
    bool Gestopt() const { return m_stop.load(); }
    // The walk has ended (after a stop too).
    bool Klaar() const { return m_klaar.load(); }
    // Waits for the thread to end.
    void Wacht();

    // The rows found since the last call, in the order found.
    std::vector<ZoekRegel> NeemRegels();
    // The folder being searched.
    QString HuidigeMap() const;

    // Tests: called in the worker before each folder is listed.
    void ZetMapHaak(std::function<void(const QString&)> haak) { m_mapHaak = std::move(haak); }

    // "6.3" -> "6.3.", "633" -> "6.3.3.": a dot after every digit, dots of the text dropped.
    static QString VersieMetPunten(const QString& tekst);
    // The last-write time in local time, "yyyy-MM-dd hh:mm"; 1899-12-30 00:00 when unknown.
    static QString Bestandsdatum(const QString& pad);
    static QString Datumtekst(const QDateTime& tijd);
    // The kind and version text of a program file by its name (empty kind: no row).
    // The version of "stirwen.exe" and "stirwen" comes from the file.
    struct Programmasoort
    {
        QString soort;
        QString versie;
    };
    static Programmasoort AnaliseerProgramma(const QString& naam, const QString& map);

private:
    void ZoekMap(int dirFd, const QString& map);
    void LeesStamboom(int dirFd, const QString& naam, const QString& map);
    void AnaliseerVk(const QString& naam, const QString& map);
    void Programma(const QString& naam, const QString& map);
    void VoegRegelToe(ZoekRegel regel);
    void ZetMap(const QString& map);

    ZoekKeuze m_keuze;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_klaar{false};
    mutable std::mutex m_mutex;
    std::vector<ZoekRegel> m_regels; // under m_mutex
    QString m_map;                   // under m_mutex
    std::function<void(const QString&)> m_mapHaak;
    std::thread m_thread;
};
