#pragma once
// Merging the replies of the online worker into the open tree, on the main
// thread: a token reply into the token holder, a match list into the person's
// match record, value-adds and online marks. A reply comes from outside: one
// that names another tree or person, or carries another request id than the
// one sent, is logged and not merged; a match-page prefix is kept only when it
// passes the match page's address test. The records are written through one
// value-add replacement and one match write; a write that fails is logged and
// the person's marks then say "failed" rather than show half a result. In
// read-only mode nothing is merged.

#include "online/QuarnAntwoord.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

class QuarnGedeeld;
class Stamboom;

namespace MatchResultaten {

// Copies the token of a token reply into the holder; logs a missing reply or
// one with an error code and leaves the holder as it was.
void StoreAccessToken(const std::optional<MyHeritageMatchComplete>& reply, QuarnGedeeld& tokenHolder);

enum class Uitkomst
{
    Verwijderd,   // the person no longer exists; nothing done
    AlleenLezen,  // read-only mode; nothing done
    GeenResultaat,// no reply, or an error code other than 500: marked failed
    AnderVerzoek, // the reply names another tree, person or request; nothing done
    NietsNieuw,   // equal to what is stored; nothing written
    Opgeslagen,   // stored, marks written
    SchrijfFout,  // a write failed: marked failed
};

// Processes the match reply of the queue's head entry for the person (reason:
// 2 new, 3 changed, 4 expired, 5 settings, 6 forced; only 4 always stores).
// sentRequestId is the request id of the request that ran.
Uitkomst ProcessMatchResults(Stamboom& boom, const std::optional<MyHeritageMatchComplete>& reply,
                             std::int32_t persoon, std::int32_t reason, const QByteArray& sentRequestId);

// The records agree in person, kind, link text, request id, the fourteen
// counts and the three request settings (not the dates, not the reserved bits).
bool MatchesEqual(const MyHeritageMatch& a, const MyHeritageMatch& b);
// Person, kind, match type, category, addition and legacy value (not the flags).
bool ValueAddsEqual(const MyHeritageValueAdd& a, const MyHeritageValueAdd& b);
// Whether a value-add of a that counts (match type not 0; with photos present
// no photo category 9 or 10) has no equal in b.
bool ValueAddMissing(const std::vector<MyHeritageValueAdd>& a, const std::vector<MyHeritageValueAdd>& b,
                     bool photosPresent);
// Writes the person's online marks on the stored record (the privacy filter
// off for the read, so a reduced copy is never written back); the score keeps
// 255 at most. False when the person is gone or the write failed.
bool MarkPersonOnlineResult(Stamboom& boom, std::int32_t persoon, std::int32_t matchCount, std::int32_t score,
                            bool failed, bool serverError);

} // namespace MatchResultaten
