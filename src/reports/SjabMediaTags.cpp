// The photo and material values of reports. Both families work on a current
// media item: the item of the enclosing photo or material loop, else the
// current person's first photo (the published photos) or first material (all
// material). The lists come from the run's media source; a person whose details
// the run does not show has none. Sizes and exports are those of the media
// objects; a picture that cannot be read (missing, damaged, unsupported or too
// large) has size 0 and is not exported.

#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"
#include "reports/SjabInstellingen.h"

#include "base/SystemTools.h"
#include "media/Memo.h"
#include "tags/TagTokenNumbers.h"
#include "tree/PublicatieBesluiten.h"
#include "tree/Stamboom.h"

#include <algorithm>

using namespace TagToken;

namespace {

constexpr std::int32_t kMediaTokens[] = {
    PHOTBEGI, MATBEGI,  PHOTAMOU, MATAMOU,     PHOT,     MAT,      PHOTNOCY,     MATNOCY,  PHOTASISNOCY,
    MATASISNOCY, PHOTFOLDER, MATFOLDER, PHOTTITL, MATTITL, PHOTHEIG, PHOTWIDT, PHOTPRIV,
};

bool IsPicture(const Memo& item)
{
    const std::int32_t kind = AfbeeldingSoortVan(item.Bestandsnaam());
    return kind >= AfbeeldingBitmap && kind <= AfbeeldingAnder;
}

// Whether the item's picture could be read; loads it once (the object keeps
// its state, so a file that failed is not read again).
bool Readable(Memo& item)
{
    item.MateriaalLaden();
    return item.Geladen();
}

} // namespace

std::span<const std::int32_t> SjabExecutor::MediaTokens()
{
    return kMediaTokens;
}

std::shared_ptr<SjabMediaList> SjabExecutor::MediaListOf(const PERSOON& person, SjabMediaLijst which)
{
    if (!m_media || !m_tree || person.Nummer == 0) return nullptr;
    const std::uint64_t changes = m_tree->Wijzigingsteller();
    MediaCache& c = m_mediaCache;
    if (c.person != person.Nummer || c.changes != changes) {
        c = MediaCache{};
        c.person = person.Nummer;
        c.changes = changes;
        // A person the run does not show in full publishes no material.
        c.shown = Decisions().DetailsTonen(person.Nummer);
    }
    if (!c.shown) return nullptr;
    std::shared_ptr<SjabMediaList>& list = c.lists[static_cast<std::size_t>(which)];
    if (!list) list = m_media->ListFor(person, which);
    return list;
}

int SjabExecutor::MediaTag(Sjab& sjab, const Call& call)
{
    TagValue& v = call.value;
    const auto number = [&](std::int32_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    const PERSOON& person = PersonOf(call);
    const std::int32_t token = call.token;
    const bool photo = token == PHOTBEGI || token == PHOTAMOU || token == PHOT || token == PHOTNOCY ||
                       token == PHOTASISNOCY || token == PHOTFOLDER || token == PHOTTITL || token == PHOTHEIG ||
                       token == PHOTWIDT || token == PHOTPRIV || token == PREFPHOTHEIG || token == PREFPHOTWIDT;

    // The loops and counts: published, or with "_PHOTNOPUB" / "_MATNOPUB" the
    // items not published; any other leading word gives the published list.
    if (token == PHOTBEGI || token == MATBEGI || token == PHOTAMOU || token == MATAMOU) {
        const std::int32_t kind = TakeKindParameter(call);
        const bool unpublished = kind == (photo ? PHOTNOPUB : MATNOPUB);
        const SjabMediaLijst which = photo ? (unpublished ? SjabMediaLijst::FotosNietGepubliceerd
                                                          : SjabMediaLijst::FotosGepubliceerd)
                                           : (unpublished ? SjabMediaLijst::MateriaalNietGepubliceerd
                                                          : SjabMediaLijst::MateriaalGepubliceerd);
        // The loop keeps its list, whatever its block asks of other persons.
        const std::shared_ptr<SjabMediaList> list = MediaListOf(person, which);
        const std::int32_t n = list ? list->Count() : 0;
        if (token == PHOTAMOU || token == MATAMOU) return number(n);
        return RunLoop(sjab, call, n, false, [&](environment& e, std::int32_t i) {
            e.media = list->Item(i);
            e.mediaPublished = !unpublished;
        });
    }

    // The current item: the loop's, else the person's first photo or material.
    Memo* item = call.env.media;
    bool published = call.env.mediaPublished;
    std::shared_ptr<SjabMediaList> first;
    if (!item) {
        first = MediaListOf(person, photo ? SjabMediaLijst::FotosGepubliceerd : SjabMediaLijst::AlleMateriaal);
        item = first && first->Count() > 0 ? first->Item(0) : nullptr;
        published = photo;
    }

    if (token == PREFPHOTHEIG || token == PREFPHOTWIDT) {
        const nsStirwenSettings::TPreferencesReportText& t = RunSettings().gebruiker.PreferencesReportText;
        std::int32_t width = t.ImageWidth, height = t.ImageHeight;
        if (item) {
            const bool readable = Readable(*item);
            const std::int32_t w = readable ? item->Breedte() : 0, h = readable ? item->Hoogte() : 0;
            FitInside(std::max(w, 0), std::max(h, 0), t.ImageWidth, t.ImageHeight, width, height);
        }
        return number(token == PREFPHOTHEIG ? height : width);
    }
    if (!item) return 0;

    switch (token) {
    case PHOT:
    case MAT: {
        if (m_headerPass) return 0;
        if (IsPicture(*item) && !Readable(*item)) return 0; // nothing of a picture that cannot be read
        // The run's output folder; without one the job's, without that the
        // report output folder (EnsureOutputFolder), which the job then keeps.
        if (ExportResultaten* job = sjab.Job(); sjab.OutputFolder().isEmpty() && job && !job->outputFolder.isEmpty())
            sjab.ZetOutputFolder(job->outputFolder);
        const QString folder = EnsureOutputFolder(sjab);
        if (folder.isEmpty()) {
            sjab.Message(QStringLiteral("Doelmap kan niet gemaakt worden"), 2, call.in);
            return 0;
        }
        const auto key = std::make_tuple(token, folder, item->Bron());
        if (!item->Bron().isEmpty()) {
            if (const auto done = m_exported.find(key); done != m_exported.end()) {
                v.text = done->second;
                return 0;
            }
        }
        // A job syncs the folder once at its end; a run without a worker's list
        // syncs each file as it is placed.
        SjabExpServices* worker = sjab.Worker();
        item->SyncUitstellen(worker && worker->SyncFolderAtEnd(folder));
        if (token == PHOT)
            item->exprt(folder);
        else
            item->MateriaalExporteren(folder);
        v.text = item->Exportnaam();
        if (!item->Bron().isEmpty() && !v.text.isEmpty()) m_exported.emplace(key, v.text);
        return 0;
    }
    case PHOTNOCY: item->Voorbereiden(); v.text = item->Exportnaam(); return 0;
    case PHOTASISNOCY: item->VoorbereidenOrigineel(); v.text = item->Exportnaam(); return 0;
    case MATNOCY: item->MateriaalVoorbereiden(); v.text = item->Exportnaam(); return 0;
    case MATASISNOCY: item->MateriaalVoorbereidenOrigineel(); v.text = item->Exportnaam(); return 0;
    case PHOTFOLDER:
    case MATFOLDER: v.text = item->Map(); return 0;
    case PHOTTITL:
    case MATTITL: v.text = PipelineText(sjab, item->Omschrijving(), false); return 0;
    case PHOTHEIG:
    case PHOTWIDT: {
        if (!Readable(*item)) return number(0);
        const std::int32_t n = token == PHOTHEIG ? item->Hoogte() : item->Breedte();
        return number(std::max(n, 0));
    }
    case PHOTPRIV: return number(published ? 1 : 0);
    default: return 0;
    }
}
