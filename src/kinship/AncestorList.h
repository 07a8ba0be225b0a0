#pragma once
// Numbered ancestors. The person is 1, the father of n is 2n and the mother
// 2n + 1; read below its highest bit, a number spells the way up (0 father,
// 1 mother). Only biological parents of known sex are followed, and along a
// line the least reliable link met so far is carried up.
//
// Generations are capped at 63 everywhere (numbers stay below 2^63): a larger
// limit, or none, would let 2n overflow and give two ancestors one number, and
// a parent circle in a damaged index would never end.

#include "kinship/KeyTable.h"
#include "person/NummerTabel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <unordered_map>
#include <utility>
#include <vector>

class Stamboom;

namespace kinship {

// The most generations a list or line holds: the person and 62 above it.
inline constexpr int kMaxGenerations = 63;
// The steps a walk may take before it stops and says it was cut (a pedigree
// with many loops, all of whose paths are kept).
inline constexpr std::size_t kDefaultEntryCap = 3'000'000;

// A biological parent of known sex as the relation index and the person list
// give it.
struct Parent
{
    std::uint32_t Person = 0;
    std::uint8_t Sex = 0; // 0 woman, 1 man
    std::uint32_t Reliability = 0;
};

// Replaces parents with the biological parents of known sex of the person, in
// the order of the tree's relation index; entries is a buffer the caller reuses.
void BiologicalParents(const Stamboom& tree, std::uint32_t person, std::vector<Parent>& parents);

// The line that one ancestor number spells from a person: entry 0 is the person
// (number 1, reliability 0), each next entry the first parent of the needed sex.
// A missing parent ends the line early; a null tree gives no entries.
class AscentList
{
public:
    AscentList(const Stamboom* tree, std::uint32_t person, std::uint64_t number);

    std::size_t Count() const { return Persons.size(); }
    std::uint32_t PersonAt(std::size_t i) const { return Persons[i]; }
    std::uint64_t Code(std::size_t i) const { return Numbers[i]; }
    std::uint32_t Uncertainty(std::size_t i) const { return std::uint32_t(Reliabilities[i]); }

    const Stamboom* Tree;
    std::uint32_t Person;
    std::uint64_t Number;
    std::map<std::uint64_t, std::uint32_t> PersonByNumber;
    std::vector<std::uint32_t> Persons;
    std::vector<std::uint64_t> Numbers;
    std::vector<std::uint64_t> Reliabilities;
};

// An ancestor of an ancestor list: the person and the reliability of its line.
struct NumberedAncestor
{
    std::uint32_t Person = 0;
    std::uint32_t Reliability = 0;
};

// The numbered ancestors of a person, alone or against the list of a second
// person (then only the common ancestors are recorded).
//  - MaxGenerations: numbers of that generation or higher are not taken (1 keeps
//    only the person, below 1 nothing); 0 and anything above 63 mean 63.
//  - KeepAll off: a person keeps its lowest number and is walked once; against
//    another list the walk stops at each common ancestor. On: every number by
//    which a person is reached, and the walk goes on above common ancestors.
//  - entryCap: the steps the walk may take; Cut() tells that it stopped there.
//    Below it the list is as if there were no cap.
//  - stop: checked now and then; a stopped list is cut. stopVraag, a stop test
//    asked on the walking thread, likewise (at least every 10,000 steps).
// The walk is depth first, parents in the tree's order, on a stack of its own.
class AncestorList
{
public:
    AncestorList(const Stamboom* tree, std::uint32_t person, int maxGenerations, bool keepAll,
                 const AncestorList* other, std::size_t entryCap = kDefaultEntryCap,
                 std::stop_token stop = {}, std::function<bool()> stopVraag = {});

    // Every recorded number with its person and reliability, in ascending number
    // order, each number once (the reliability map and the person map in one:
    // they always hold the same numbers).
    const std::vector<std::pair<std::uint64_t, NumberedAncestor>>& PersonByNumber() const
    {
        return m_perNummer;
    }
    // The reliability recorded under a number; 0 when there is none.
    std::uint32_t ReliabilityByNumber(std::uint64_t number) const;
    // The number last recorded for a person (the lowest one with KeepAll off).
    const std::unordered_map<std::uint32_t, std::uint64_t>& NumberByPerson() const { return m_perPersoon; }
    bool Contains(std::uint32_t person) const { return m_perPersoon.count(person) != 0; }
    std::size_t Size() const { return m_perNummer.size(); }
    // The walk stopped at the entry cap or at the stop token.
    bool Cut() const { return m_cut; }

    const Stamboom* const Tree;
    const std::uint32_t Person;
    const int MaxGenerations;
    const bool KeepAll;
    const AncestorList* const Other;

private:
    void Compose(std::uint32_t person, std::uint64_t number, std::uint32_t reliabilitySoFar,
                 std::uint32_t linkReliability);
    // The parents of the person from the cache, into parents.
    void Parents(std::uint32_t person, std::vector<Parent>& parents);
    void Record(std::uint32_t person, std::uint64_t number, std::uint32_t reliability);

    // In walking order while the walk goes on, sorted by number when it ends;
    // m_plaats holds the place of each number until then.
    std::vector<std::pair<std::uint64_t, NumberedAncestor>> m_perNummer;
    KeyTable<std::uint64_t> m_plaats;
    // Whether m_plaats is kept. A number is pushed once by the walk of its child's
    // number, and that number is walked once, unless a person has two parents of
    // one sex; only then (or with KeepAll off, where a person's lowest number is
    // looked up) can a number come again, and the table is filled from then on.
    bool m_nummersBijhouden;
    // The biological parents of each person walked (places in m_ouders), so that
    // a person reached by many paths is looked up in the tree once.
    NummerTabel<std::pair<std::uint32_t, std::uint32_t>> m_ouderPlaats;
    std::vector<Parent> m_ouders;
    std::unordered_map<std::uint32_t, std::uint64_t> m_perPersoon;
    // Against another list: per person the lowest number from which its whole
    // walk recorded nothing. A later walk from that number or a higher one
    // (same or later generation, every number above it higher) records nothing
    // either, so it is not made again.
    std::unordered_map<std::uint32_t, std::uint64_t> m_leeg;
    std::size_t m_opnames = 0; // records made and numbers met again, to tell an empty walk
    std::size_t m_cap;
    std::stop_token m_stop;
    std::function<bool()> m_stopVraag;
    bool m_cut = false;
};

// The generation limit as the lists take it: 0 and anything above 63 become 63.
int CappedGenerations(int maxGenerations);

} // namespace kinship
