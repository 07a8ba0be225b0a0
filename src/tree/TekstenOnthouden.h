#pragma once
// While one lives on this thread, Stamboom::Tekst reads each text of one tree
// (the first it reads from in the scope) from its text store once, and hands
// out the text kept at later reads of the same store and number (sharing its
// characters): for a batch of reads over a tree that does not change
// meanwhile (the online queue's large admissions read the same first names,
// surnames and places for many documents, on several threads, and the store's
// lock and search then cost more than the text). Once any member file counted
// a change (MemberFile::Wijzigingen) the kept texts are dropped and read
// again. A text that is not there (a null text) is not kept. A scope made
// inside another one adds nothing.

#include <QString>

#include <cstdint>
#include <memory>

class Stamboom;

class TekstenOnthouden
{
public:
    TekstenOnthouden();
    ~TekstenOnthouden();
    TekstenOnthouden(const TekstenOnthouden&) = delete;
    TekstenOnthouden& operator=(const TekstenOnthouden&) = delete;

    // For Stamboom::Tekst: the place of the text of store bestand and number
    // in this thread's scope (a null text there: not read yet), or none
    // outside a scope or for another tree.
    static QString* Plek(const Stamboom& boom, std::uint32_t bestand, std::uint32_t nummer);

    struct Gelezen;

private:
    std::unique_ptr<Gelezen> m_gelezen;
};
