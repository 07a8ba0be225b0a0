#pragma once
// The two small list files of older trees, read from their bytes: the group
// lists "_gl" and the bookmarks "_tb". Neither reads further than the bytes go
// or allocates by a count the bytes do not hold.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace OudeBoom {

// The memberships of a group-list file "_gl": blocks of magic 0x0C4E7B12,
// group number, count and that many person numbers, to the end of the file.
// A block cut off by the end of the file gives the persons read in full and
// ends the list without an error; a wrong magic stops it with
// "Groepbestand corrupt" in fout (false), keeping what came before.
struct GroepLid
{
    std::uint32_t groep = 0;
    std::uint32_t persoon = 0;
    friend bool operator==(const GroepLid&, const GroepLid&) = default;
};
[[nodiscard]] bool LeesGroeplijsten(const QByteArray& bytes, std::vector<GroepLid>& leden, QString& fout);

// The person numbers of a bookmarks file "_tb": a count and that many
// numbers. A count beyond the file gives the numbers the file holds (false,
// with the reason in fout); a file shorter than its count word gives none.
[[nodiscard]] bool LeesBladwijzers(const QByteArray& bytes, std::vector<std::uint32_t>& personen,
                                   QString& fout);

} // namespace OudeBoom
