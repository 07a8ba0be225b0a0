#pragma once
// The online match data of the match benchmarks: a generated tree in direct
// mode whose first persons each have a match record and a few value-adds, put
// in through the bulk paths (a batch of a million would place each entry
// against all others of the batch), and what an edit wrote to an index file.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

inline MyHeritageValueAdd ValueAdd(std::int32_t persoon, std::int32_t type, std::int32_t categorie)
{
    MyHeritageValueAdd v;
    v.personNumber = persoon;
    v.kind = 1;
    v.matchType = type;
    v.category = categorie;
    v.isAddition = categorie % 2;
    return v;
}

// Persons 1..metMatch each get a match record (three matches) and perPersoon
// value-adds of alternating types.
inline bool MatchesEnValueAddsVullen(Stamboom& boom, std::uint32_t metMatch, std::int32_t perPersoon)
{
    std::vector<MyHeritageMatch> matches;
    matches.reserve(metMatch);
    for (std::uint32_t p = 1; p <= metMatch; ++p) {
        MyHeritageMatch m(std::int32_t(p), 1);
        m.ZetMatchCount(3);
        matches.push_back(m);
    }
    if (!boom.MatchIdx.Reserve(metMatch)) return false;
    for (std::uint32_t p = 1; p <= metMatch; ++p)
        if (!boom.MatchIdx.Append({p, 1, p - 1})) return false;
    if (!boom.Matches.AppendAll(matches.data(), std::uint32_t(matches.size()), true) ||
        !boom.MatchIdx.SortAndWrite())
        return false;

    std::vector<MyHeritageValueAdd> adds;
    adds.reserve(std::size_t{metMatch} * std::size_t(perPersoon));
    if (!boom.ValueAddIdx.Reserve(metMatch * std::uint32_t(perPersoon))) return false;
    for (std::uint32_t p = 1; p <= metMatch; ++p)
        for (std::int32_t i = 0; i < perPersoon; ++i) {
            const MyHeritageValueAdd v = ValueAdd(std::int32_t(p), 1 + i % 2, 1 + i);
            if (!boom.ValueAddIdx.Append({p, 1, v.matchType, std::uint32_t(adds.size())})) return false;
            adds.push_back(v);
        }
    return boom.ValueAdds.AppendAll(adds.data(), std::uint32_t(adds.size()), true) &&
           boom.ValueAddIdx.SortAndWrite();
}

// What an edit wrote to an index file since the last count: journal growth,
// or a whole rewrite (a new file put in place).
class IndexSchrijven
{
public:
    explicit IndexSchrijven(const QString& pad) : m_pad(pad) { Neem(m_inode, m_journaal); }
    void Tel(double& journaalBytes, double& herschreven)
    {
        ino_t inode = 0;
        qint64 journal = 0;
        Neem(inode, journal);
        if (inode != m_inode)
            ++herschreven;
        else
            journaalBytes += double(journal - m_journaal);
        m_inode = inode;
        m_journaal = journal;
    }

private:
    void Neem(ino_t& inode, qint64& journal) const
    {
        struct stat st
        {
        };
        inode = ::stat(m_pad.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
        journal = QFileInfo(objIndexFile::JournalPath(m_pad)).size();
    }
    QString m_pad;
    ino_t m_inode = 0;
    qint64 m_journaal = 0;
};
