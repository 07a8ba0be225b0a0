/*
 * Turns a list choice into a fill of a fresh MemoList and hands it over behind the SjabMediaList
 * interface. The caller owns the result; nothing is kept here, so asking again fills a new list.
 */
#include "reports/SjabMemoBron.h"

#include "media/MemoList.h"
#include "store/StoredRecords.h"

namespace {

class MemoLijst : public SjabMediaList
{
public:
    explicit MemoLijst(const Stamboom* boom) : lijst(boom) {}
    std::int32_t Count() const override { return lijst.Count(); }
    Memo* Item(std::int32_t index) const override { return lijst.At(index); }

    MemoList lijst;
};

} // namespace

std::unique_ptr<SjabMediaList> SjabMemoBron::ListFor(const PERSOON& person, SjabMediaLijst soort)
{
    auto uit = std::make_unique<MemoLijst>(m_boom);
    const std::uint32_t nummer = person.Nummer;
    switch (soort) {
    case SjabMediaLijst::FotosGepubliceerd: uit->lijst.Vul(nummer, MediaAfbeelding, true); break;
    case SjabMediaLijst::FotosNietGepubliceerd: uit->lijst.Vul(nummer, MediaAfbeelding, false); break;
    // Material is filled without a media kind, where photos ask for MediaAfbeelding; the last
    // argument picks published or not.
    case SjabMediaLijst::MateriaalGepubliceerd: uit->lijst.VulMemo(nummer, MediaNietBepaald, true); break;
    case SjabMediaLijst::MateriaalNietGepubliceerd: uit->lijst.VulMemo(nummer, MediaNietBepaald, false); break;
    case SjabMediaLijst::AlleMateriaal: uit->lijst.VulAlles(nummer); break;
    }
    return uit;
}
