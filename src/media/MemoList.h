#pragma once
// The media objects of one person for one report run, in the order the tree
// gives the person's material (the person's own order), filtered by kind and
// by the publish flag of the person's link. The list owns its objects.
//
// A stored file name must lead to a file inside the tree's material folder: an
// absolute name, a name that climbs out with "..", or one that leads through a
// link out of the folder gives no object, only a line in the developer log.

#include "media/Memo.h"

#include <cstdint>
#include <memory>
#include <vector>

class Stamboom;
struct ARCHIVE;

class MemoList
{
public:
    explicit MemoList(const Stamboom* boom) : m_boom(boom) {}
    ~MemoList();
    MemoList(const MemoList&) = delete;
    MemoList& operator=(const MemoList&) = delete;

    // The person's material of the kind (0 photo, 1 text, 2 film, 3 sound, 4
    // every kind) whose publish bit equals the flag: a photo, text, film or
    // sound object by the material's kind.
    void Vul(std::uint32_t persoon, std::int32_t soort, bool publiceren);
    // The same selection, each as a plain media object.
    void VulMemo(std::uint32_t persoon, std::int32_t soort, bool publiceren);
    // Every material of kind 0 to 3, published or not, as plain media objects.
    void VulAlles(std::uint32_t persoon);
    // Appends the object; the list owns it from here.
    void Toevoegen(Memo* memo);
    void Wis();

    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    Memo* At(std::int32_t index) const { return m_items[static_cast<std::size_t>(index)].get(); }
    Memo* Eerste() const { return m_items.empty() ? nullptr : m_items.front().get(); }

    // The full path of a stored name in the material folder ('/' separated);
    // empty (and logged) when the name does not lead inside the folder.
    static QString VolledigPad(const QString& materiaalmap, const QString& naam);

private:
    enum class Vorm { Eigen, Gewoon };
    void Vullen(std::uint32_t persoon, std::int32_t soort, bool publiceren, bool filter, Vorm vorm);

    const Stamboom* m_boom;
    std::vector<std::unique_ptr<Memo>> m_items;
};
