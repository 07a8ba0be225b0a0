#pragma once
// How the conversion of an older tree reports while it works: the file it is
// at, how far it got in it, the steps of the whole run and the lines of its
// log. The conversion window implements it; tests and benchmarks run without
// one, or with one that records.

#include <QString>

#include <cstdint>
#include <functional>

class ConversieVoortgang
{
public:
    virtual ~ConversieVoortgang() = default;
    // A new file: its label name (before translation) and how many steps it takes.
    virtual void Bestand(const QString& label, std::uint64_t maximum) = 0;
    // How far the current file got.
    virtual void Positie(std::uint64_t positie) = 0;
    // One step of the whole run is done.
    virtual void Totaal() = 0;
    // A line of the conversion log; stempel: preceded by today's date and time.
    virtual void Log(const QString& tekst, bool stempel) = 0;
    // The conversion run: step stap (0 to 10) begins; tekst is its translated
    // text, empty for the steps that are not announced.
    virtual void Stap(int stap, const QString& tekst)
    {
        static_cast<void>(stap);
        static_cast<void>(tekst);
    }
    // The conversion run failed: shows the message to the user (by default
    // through the store's error sink).
    virtual void ToonFout(const QString& tekst);
};

// What the conversions report through: passes every file, step and log line
// on, and positions at most 30 times a second, so a loop over a million
// records costs a handful of repaints. Without a voortgang nothing is passed.
class ConversieMelder
{
public:
    // Milliseconds of a steady clock; tests hand in their own.
    using Klok = std::function<std::int64_t()>;
    // The least time between two passed updates: under 30 a second.
    static constexpr std::int64_t kInterval = 34;

    explicit ConversieMelder(ConversieVoortgang* voortgang, Klok klok = {});

    void Bestand(const QString& label, std::uint64_t maximum);
    void Positie(std::uint64_t positie);
    void Totaal();
    void Log(const QString& tekst, bool stempel = false);

private:
    // True when an update may pass now; it then counts as the last one.
    bool Mag();

    ConversieVoortgang* m_voortgang;
    Klok m_klok;
    std::int64_t m_laatste = 0;
    bool m_eerste = true;
};
