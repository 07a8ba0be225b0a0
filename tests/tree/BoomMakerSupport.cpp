/*
 * Builds small tree containers for tests out of a list of persons. The tree is first written as
 * loose store files in a folder, then packed into one container, after which the folder is
 * emptied; MaakContainer does both in that order. The steps share nothing but the folder and the
 * tree name, from which the file paths are formed. Failures are reported through gtest assertions,
 * which leave only the helper they stand in, so a caller carries on after a failed step.
 */
#include "BoomMakerSupport.h"

#include "base/FileOperations.h"
#include "platform/FileAttributes.h"
#include "store/DataFile.h"
#include "store/IndexFile.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomEigenschappen.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates one record file without records; the record type fixes its layout, so it must match the
// type used to open the file later.
template <class T> void Data(const QString& pad)
{
    DataFile<T> file(true);
    ASSERT_TRUE(file.Create(pad)) << pad.toStdString();
}

} // namespace

// Writes the files in order of dependence: empty stores first, then the names, whose ids the
// person records need, then the relations. With an empty list only the empty stores are made.
void MaakBoomMap(const QString& folder, const QString& naam, const std::vector<TestPersoon>& personen)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString prefix = folder + QLatin1Char('/') + naam;
    const auto pad = [&](const char* suffix) { return prefix + QLatin1String(suffix) + QStringLiteral(".qdt"); };
    Data<PERSOON>(pad("_sp"));
    Data<GEBOORTE>(pad("_sr"));
    Data<HUWELIJK>(pad("_sh"));
    Data<OVERLIJDEN>(pad("_so"));
    Data<BRON>(pad("_bn"));
    Data<FEIT>(pad("_sf"));
    Data<ARCHIVE>(pad("_ma"));
    Data<GROEP>(pad("_gr"));
    Data<Conditie<char16_t>>(pad("_ci"));
    Data<MyHeritageMatch>(pad("_mm"));
    Data<MyHeritageValueAdd>(pad("_mv"));
    // Everything else starts empty.
    for (const QString& suffix : TreeFileSuffixes()) {
        const QString p = prefix + suffix;
        // Opening with WriteOnly truncates, so without this skip the record files created above
        // would be wiped.
        if (QFile::exists(p)) continue;
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    }
    if (personen.empty()) return;

    std::vector<std::uint32_t> anIds, vnIds;
    {
        TxtFile<char16_t> achternamen(pad("_an"), QStringLiteral("Achternaam"), true);
        TxtFile<char16_t> voornamen(pad("_vn"), QStringLiteral("Voornaam"), true);
        ASSERT_TRUE(achternamen.Init(1, false));
        ASSERT_TRUE(voornamen.Init(3, false));
        std::vector<QString> an, vn;
        for (const TestPersoon& p : personen) {
            an.push_back(p.achternaam);
            vn.push_back(p.voornaam);
        }
        // One text per person goes in, repeated names included, so that the id at position i
        // belongs to person i.
        anIds = achternamen.ZetTexts(an, false);
        vnIds = voornamen.ZetTexts(vn, false);
        achternamen.CloseStore();
        voornamen.CloseStore();
    }

    {
        DataFile<PERSOON> data(true);
        ASSERT_TRUE(data.Init(pad("_sp"), QStringLiteral("Persoon")));
        std::vector<PERSOON> records;
        for (std::size_t i = 0; i < personen.size(); ++i) {
            PERSOON r(personen[i].nummer);
            r.Achternaam = static_cast<std::int32_t>(anIds[i]);
            r.Voornamen = vnIds[i];
            records.push_back(r);
        }
        ASSERT_TRUE(data.AppendAll(records.data(), std::uint32_t(records.size()), false));
        for (std::size_t i = 0; i < personen.size(); ++i)
            if (personen[i].verwijderd) {
                // Delete takes the position in the file, not the person's number; the positions
                // match the list because the file was empty before the append.
                ASSERT_TRUE(data.Delete(std::uint32_t(i), false));
            }
        data.Close();
    }

    Stamboom orde(nullptr, true); // for the relation order only
    ASSERT_TRUE(orde.RelatieIdx.Init(pad("_kp"), QStringLiteral("Koppelingen index")));
    ASSERT_TRUE(orde.RelatieIdx.Read());
    // Links each person to the one before in the list, deleted ones too: numbers 1, 2, 3 give 2 to
    // 1 and 3 to 2, each with its mirror, so four entries. A single person gives none.
    for (std::size_t i = 1; i < personen.size(); ++i) {
        RELATIE_IDX e(personen[i].nummer);
        e.AnderePersoon = personen[i - 1].nummer;
        e.Type = 2;
        ASSERT_TRUE(orde.RelatieIdx.Append(e));
        ASSERT_TRUE(orde.RelatieIdx.Append(e.Spiegel()));
    }
    // The entries were appended in list order; sorting once at the end puts them in the index's
    // order and writes them.
    ASSERT_TRUE(orde.RelatieIdx.SortAndWrite());
    orde.RelatieIdx.Close();
}

// Empties the folder only after packing succeeded; a failed pack returns early and leaves the
// loose files in place.
void PakBoomIn(const QString& folder, const QString& naam, const QString& container)
{
    StamboomEigenschappen record{};
    record.InitNieuw(1, 1);
    ASSERT_TRUE(StamboomContainer::Pack(record, 0, folder, naam, container));
    // Clears attributes such as read-only first, which could keep a file from being deleted.
    SetAttributesRecursive(folder, FILE_ATTRIBUTE_NORMAL);
    DeleteFilesInFolder(folder, nullptr, false);
}

// Answers the container's path even when a step failed. The same map and naam lead to the same
// build folder and container.
QString MaakContainer(const QString& map, const QString& naam, const std::vector<TestPersoon>& personen)
{
    const QString folder = map + QStringLiteral("/bouw-") + naam;
    MaakBoomMap(folder, naam, personen);
    const QString container = map + QLatin1Char('/') + naam + QStringLiteral(".stwf");
    PakBoomIn(folder, naam, container);
    return container;
}
