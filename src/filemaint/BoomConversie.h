#pragma once
// The conversion run of a tree of the older layout: the tree file at path P is
// put into a backup archive beside it, its member files are converted into a new
// tree of the current layout (OudeBoomConversie), and that tree takes P's place.
// It runs without a window (tests, benchmarks) or behind the conversion window,
// which gets its progress and step texts through ConversieVoortgang.
//
// Files beside P (folder D, name N, P' = P without its extension):
//   P' + " conversie.log"                 the conversion log (UTF-16LE, cut when opened)
//   P' + " - voor conversie vs 7.qix"     the backup archive: the tree file as
//                                         N + " - voor conversie vs 7.stwf" and, when
//                                         the tree has a log, its log the same way
//   .stirwen-tmp.conversie.N.XXXXXX       the run's own folder (random name, made
//                                         exclusively): the old tree unpacked, the
//                                         intermediate tree, its working folder and
//                                         log. Removed whatever the outcome.
//
// P is never without a tree: the archive is whole (written beside its target,
// renamed at its close) before anything else happens, and the converted tree is
// packed beside P, synced and put in P's place in one rename. A failure at any
// step leaves P as it was, shows one message (logged with a stamp) and answers
// false; a run killed at any point leaves P as the old tree (converted again at
// its next opening) or as the new one. A folder of the run left by a killed run
// is removed by the next conversion of the same tree, unless another run holds it.

#include "filemaint/ConversieVoortgang.h"

#include <QString>

#include <functional>

namespace OudeBoom {

// The steps of the run, in order; the names of the faults a test can inject.
enum class ConversieStap
{
    Log,                  // 0: the conversion log is opened
    Openen,               // 1: the old tree is unpacked
    Eigenschappen,        // 2: the old tree record is read
    Veiligheidskopie,     // 3: the backup archive
    NieuweBoom,           // 4: the intermediate tree is made and opened
    EigenschappenBewaren, // 5: the tree properties carried over and saved
    Teksten,              // 6: the 26 text stores
    Databestanden,        // 7: the record files, notes, groups and bookmarks
    Wegschrijven,         // 8: the new tree written to its files
    Kopieren,             // 9: the three files of the same layout copied
    Afsluiten,            // 10: the converted tree takes P's place
};

// The steps that the total bar counts: the 26 text stores and ten conversions.
inline constexpr int kConversieTotaal = 36;

class BoomConversie
{
public:
    // voortgang may be null.
    explicit BoomConversie(ConversieVoortgang* voortgang);
    ~BoomConversie();
    BoomConversie(const BoomConversie&) = delete;
    BoomConversie& operator=(const BoomConversie&) = delete;

    // Converts the tree at pad; true only when the tree at that path has been
    // replaced by its converted form. Every failure was shown (through the
    // voortgang's ToonFout, else the store's error sink) and logged.
    [[nodiscard]] bool Voer(const QString& pad);
    // The message of the failure, empty after success.
    const QString& Melding() const { return m_melding; }

    static QString LogPad(const QString& pad);
    static QString ArchiefPad(const QString& pad);
    // The prefix of the run's own folder beside a tree of that name.
    static QString MapPrefix(const QString& naam);

    // Tests: asked at the main operation of each step; true makes that operation
    // fail as if the disk had refused it.
    using Storing = std::function<bool(ConversieStap stap)>;
    static Storing ZetStoring(Storing storing);

private:
    struct Run;
    QString m_melding;
    ConversieVoortgang* m_voortgang;
};

} // namespace OudeBoom
