#pragma once
// While one lives on this thread, Stamboom::LeesHuwelijk reads each
// relation-event record of one tree (the first it reads from in the scope)
// from its file once, and hands out the record kept at later reads of the
// same code: for a batch of reads over a tree that does not change meanwhile
// (the online queue's batches of admissions read a couple's record for each
// partner's document, names and label). The privacy reduction is applied at
// each read, as without it; a read that fails is not kept. A scope made
// inside another one adds nothing.

#include <memory>

class HuwelijkenOnthouden
{
public:
    HuwelijkenOnthouden();
    ~HuwelijkenOnthouden();
    HuwelijkenOnthouden(const HuwelijkenOnthouden&) = delete;
    HuwelijkenOnthouden& operator=(const HuwelijkenOnthouden&) = delete;

    struct Gelezen;

private:
    std::unique_ptr<Gelezen> m_gelezen;
};
