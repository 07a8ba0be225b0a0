#pragma once
// Tree files of the older layout, written byte by byte: the 1956-byte tree
// record with the older magic and the fields the conversion carries over, then
// one entry per member file with its name stored one byte per character. The
// members are those of MaakOudeBoom, with the group file, the group index and
// the three files that both layouts share (relation index, online matches and
// their index) taken from a tree of the current layout with three groups, its
// relation index built from the old tree's own couples.
//
// Usable from every test folder (stw_testsupport_filemaint) and from benchmarks.

#include "OudeBoomFixture.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace oude_fixture {

inline constexpr std::uint32_t kOudeMagic = 0x5C3E16FF;

// The fields of the old tree record that the conversion reads.
struct OudRecord
{
    std::uint32_t magic = kOudeMagic;
    std::uint32_t huidigePersoon = 0; // at 4
    std::uint32_t maxGraad = 0;       // at 136
    std::uint32_t maxGeneraties = 0;  // at 140
    QByteArray alias1;                // at 396, 8-bit
    std::uint32_t referentie = 0;     // at 912
    QByteArray materiaalMap;          // at 924, 8-bit
    std::uint32_t aantalPersonen = 0; // at 1180
    QByteArray alias2, alias3, alias4; // at 1188, 1444, 1700
};
QByteArray OudStamboomRecord(const OudRecord& r); // 1956 bytes

// A container: the record, then per member (name → bytes, the name with "file"
// in place of the tree's name, as "file_sp.qdt") the 8-bit entry.
QByteArray OudeContainer(const OudRecord& r, const std::map<QByteArray, QByteArray>& leden);

// The group file, group index, relation index and online match files of a tree
// of the current layout with three groups, by member suffix ("_gr.qdt", ...).
// The relation index links each couple as partners through its relation code,
// both ways, as the tree's own writer stores them.
std::map<QByteArray, QByteArray> GedeeldeBestanden(const std::vector<OudHuwelijk>& paren = {});

// The members of an old tree of aantalPersonen persons (MaakOudeBoom with that
// seed) and the shared files, by stored name.
bool OudeLeden(std::uint32_t aantalPersonen, std::uint32_t zaad, std::map<QByteArray, QByteArray>& leden,
               OudeBoomInhoud* inhoud = nullptr);

// Writes an old tree file at pad from the members; false when it cannot.
bool MaakOudeContainer(const QString& pad, const OudRecord& r, const std::map<QByteArray, QByteArray>& leden);

// The same written member by member from a temporary folder, never holding the
// whole tree in memory: for trees of a million persons.
bool MaakOudeBoombestand(const QString& pad, const OudRecord& r, std::uint32_t aantalPersonen, std::uint32_t zaad,
                         OudeBoomInhoud* inhoud = nullptr);

} // namespace oude_fixture
