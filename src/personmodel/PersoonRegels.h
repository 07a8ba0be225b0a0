#pragma once
// The rows of the text-maintenance window: for one text of a text store, each
// person and field that holds it (a place as the birth place of one person and
// the death place of another), with the line the window shows for the person.

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class PersoonRegel
{
public:
    // veldcode: the field code of the property holding the text (38 "_BIRTPLAC",
    // 77 "_DEATPLAC", 26 a person linked to a material item ...).
    PersoonRegel(std::int32_t persoon, std::int32_t veldcode, const QString& tekst)
        : m_persoon(persoon), m_veldcode(veldcode), m_tekst(tekst)
    {
    }
    std::int32_t Persoon() const { return m_persoon; }
    std::int32_t Veldcode() const { return m_veldcode; }
    const QString& Tekst() const { return m_tekst; }

private:
    std::int32_t m_persoon;
    std::int32_t m_veldcode;
    QString m_tekst;
};

// The rows in the order they were added, and a flag of the window.
class PersoonRegels
{
public:
    void Add(std::int32_t persoon, std::int32_t veldcode, const QString& tekst)
    {
        m_regels.emplace_back(persoon, veldcode, tekst);
    }
    std::size_t Count() const { return m_regels.size(); }
    bool empty() const { return m_regels.empty(); }
    const PersoonRegel& operator[](std::size_t i) const { return m_regels[i]; }
    void Clear() { m_regels.clear(); }
    // By the line, in code-unit order (capitals first, no locale).
    void SorteerOpTekst()
    {
        std::stable_sort(m_regels.begin(), m_regels.end(),
                         [](const PersoonRegel& a, const PersoonRegel& b) { return a.Tekst() < b.Tekst(); });
    }
    std::vector<PersoonRegel>::const_iterator begin() const { return m_regels.begin(); }
    std::vector<PersoonRegel>::const_iterator end() const { return m_regels.end(); }

    std::uint8_t Vlag = 0;

private:
    std::vector<PersoonRegel> m_regels;
};
