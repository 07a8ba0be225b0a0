#pragma once
// The arrangement of a tree's notes as the notes window shows it: titled nodes
// (categories and notes) in a tree, each with the number of its text in the notes
// text store and whether it was expanded. The nodes are kept as the tree view
// numbers them: in pre-order, each with its depth, so that a node's absolute
// index is its place in the notes-tree file and no depth of nesting costs stack.

#include <QString>

#include <cstdint>
#include <vector>

class AantekeningBoom
{
public:
    struct Knoop
    {
        QString Titel;
        std::int32_t TekstNr = 0; // 0: a category without text
        bool Uitgeklapt = false;
        std::int32_t Niveau = 0; // 0 for a top-level node

        friend bool operator==(const Knoop&, const Knoop&) = default;
    };

    // Adds a node as the last child of parent (-1: as the last top-level node) and
    // gives back its absolute index. Indices of later nodes move up by one.
    std::int32_t VoegToe(std::int32_t ouder, const QString& titel, std::int32_t tekstNr, bool uitgeklapt);
    // Appends a node at the end of the pre-order at the given depth, which may be
    // at most one deeper than the node before it; for readers of the file.
    void VoegToeAanEinde(const Knoop& knoop);

    std::int32_t Aantal() const { return static_cast<std::int32_t>(m_knopen.size()); }
    const Knoop& operator[](std::int32_t index) const { return m_knopen.at(static_cast<size_t>(index)); }
    Knoop& operator[](std::int32_t index) { return m_knopen.at(static_cast<size_t>(index)); }
    // The number of direct children of every node, by absolute index.
    std::vector<std::int32_t> AantallenKinderen() const;
    void Leeg() { m_knopen.clear(); }

    friend bool operator==(const AantekeningBoom&, const AantekeningBoom&) = default;

private:
    std::vector<Knoop> m_knopen;
};
