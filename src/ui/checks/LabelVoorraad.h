#pragma once
// The labels of the persons a page names: each person's label made once,
// however many lines name the person, and a long list made on several threads.
// Every thread decides under the privacy entry of the thread that asks, so a
// label is exactly what Stamboom::PersoonLabel of GeefPersoon gives there, and
// a person gone or hidden has none.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class Stamboom;

class LabelVoorraad
{
public:
    // From this many persons on, the labels are made on several threads.
    static constexpr std::size_t kParallelVanaf = 8192;

    // The labels of the numbers (any order, repeats allowed). verder is asked on
    // the calling thread after each block of 1,024 labels it made but the last
    // (so a progress window keeps answering; never for a list of one block);
    // false from it stops, and Vul answers false. An exception of another
    // thread is thrown here.
    bool Vul(const Stamboom& boom, std::vector<std::uint32_t> nummers, bool achternaamEerst,
             const std::function<bool()>& verder);
    // The label of a person of the list; null when gone, hidden or not listed.
    const QString* Van(std::uint32_t persoon) const;

    // The order of the labels made, for lines sorted by label: after Ordenen,
    // Rang(a) < Rang(b) exactly when *a < *b, and equal labels have equal
    // ranks. The labels are sorted once (on several threads for a long list).
    void Ordenen();
    // The rank of a label Van answered.
    std::uint32_t Rang(const QString* label) const { return m_rang[std::size_t(label - m_labels.data())]; }

private:
    std::vector<std::uint32_t> m_nummers; // ascending, each once
    std::vector<QString> m_labels;
    std::vector<std::uint8_t> m_bestaat;
    // Person number -> place in m_nummers + 1 (0: not listed), when the
    // numbers are dense enough for a table; else Van searches m_nummers.
    std::vector<std::uint32_t> m_plek;
    std::vector<std::uint32_t> m_rang;
};
