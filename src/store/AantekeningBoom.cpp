/*
 * Keeps a tree as a flat list in depth-first order: a node carries its level, and its parent is
 * the nearest earlier node one level up. Both ways of adding refuse positions that break this
 * order, which the child count relies on.
 */
#include "store/AantekeningBoom.h"

#include "platform/StwError.h"

std::int32_t AantekeningBoom::VoegToe(std::int32_t ouder, const QString& titel, std::int32_t tekstNr,
                                      bool uitgeklapt)
{
    if (ouder < -1 || ouder >= Aantal())
        throw StwError(QStringLiteral("Onjuiste positie in AantekeningBoom"));
    Knoop knoop{titel, tekstNr, uitgeklapt, 0};
    size_t at = m_knopen.size();
    if (ouder >= 0) {
        const std::int32_t niveau = m_knopen[static_cast<size_t>(ouder)].Niveau;
        knoop.Niveau = niveau + 1;
        at = static_cast<size_t>(ouder) + 1;
        // Skips the parent's whole subtree, making the new node its last child: with levels 0, 1,
        // 2, 1, 0 and parent 0 it lands at 4.
        while (at < m_knopen.size() && m_knopen[at].Niveau > niveau)
            ++at;
    }
    m_knopen.insert(m_knopen.begin() + static_cast<std::ptrdiff_t>(at), knoop);
    return static_cast<std::int32_t>(at);
}

void AantekeningBoom::VoegToeAanEinde(const Knoop& knoop)
{
    const std::int32_t hoogst = m_knopen.empty() ? 0 : m_knopen.back().Niveau + 1;
    if (knoop.Niveau < 0 || knoop.Niveau > hoogst)
        throw StwError(QStringLiteral("Onjuiste positie in AantekeningBoom"));
    m_knopen.push_back(knoop);
}

std::vector<std::int32_t> AantekeningBoom::AantallenKinderen() const
{
    std::vector<std::int32_t> aantallen(m_knopen.size(), 0);
    // The open ancestors of the current node, innermost last.
    std::vector<size_t> pad;
    for (size_t i = 0; i < m_knopen.size(); ++i) {
        const auto niveau = static_cast<size_t>(m_knopen[i].Niveau);
        // Drops finished branches, leaving the parent last: for levels 0, 1, 1 the third node
        // finds only node 0.
        pad.resize(niveau);
        if (niveau > 0) ++aantallen[pad.back()];
        pad.push_back(i);
    }
    return aantallen;
}
