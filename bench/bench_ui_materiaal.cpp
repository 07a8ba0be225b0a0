// The material commands of the person page on a tree of a million persons and
// a million material records: linking three files to a person with 2,000
// items, unlinking one, moving one to the front, the other persons of a file
// linked to 10,000 persons, and a 24-megapixel JPEG shown in the panel.
// The material window on a tree of 100,000 materials: a header click sorting
// by "Bestaand" and by "Koppelingen", a search jump, and the preview of a
// 50-megapixel JPEG.

#include "media/MateriaalKoppelen.h"
#include "media/MateriaalOrde.h"

#include "platform/Jpeg.h"
#include "store/JoinFile.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "settings/Nsprogrammasettings.h"
#include "ui/FotoVlak.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/materiaal/MateriaalRooster.h"
#include "ui/materiaal/TFrmMateriaal.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QLineEdit>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;
constexpr std::uint32_t kMaterialen = 1'000'000;
constexpr std::uint32_t kItems = 2000;        // material of person 1
constexpr std::uint32_t kGedeeld = 10'000;    // persons of material 1
constexpr std::uint32_t kPersoon = 1;

// The folder is made at the first call and deleted at program end. Boom's initializer calls this
// function, so the folder is complete before the tree and is destroyed after it.
QTemporaryDir& Map()
{
    static QTemporaryDir map;
    return map;
}

// The trailing slash belongs to the value: NieuweBestanden appends file names directly to it.
QString Materiaalmap()
{
    return Map().filePath(QStringLiteral("Materiaal/"));
}

// Material 1 is linked to persons 1 to 10,000; materials 2 to 2,000 are the
// rest of person 1's 2,000 items; every other material has one person.
Stamboom& Boom()
{
    // Built once, at the first call. A failed step yields a null pointer that stays in the static,
    // so later calls throw again instead of starting a second build.
    static std::unique_ptr<Stamboom> boom = [] {
        auto b = MaakGevuldeBoom(Map().filePath(QStringLiteral("Materiaal.stwf")), kPersonen, 3);
        if (!b || !b->ZetStatus(false, false)) return std::unique_ptr<Stamboom>();
        QDir().mkpath(Materiaalmap());
        // VensterBoom sets this same Path to its own folder, so the tree built last decides it.
        // The benchmarks on this tree are registered ahead of those on the window tree.
        nsStamboomSettings::Settings().Path = Materiaalmap();
        std::vector<QString> namen;
        namen.reserve(kMaterialen);
        for (std::uint32_t i = 1; i <= kMaterialen; ++i) namen.push_back(QStringLiteral("m\\Bestand %1.jpg").arg(i));
        const auto nummers = b->Tekstbestand(stwf::MateriaalTekst)->ZetTexts(namen, true);
        std::vector<ARCHIVE> records;
        std::vector<ARCHIVE_KOPPELING> links;
        records.reserve(kMaterialen);
        links.reserve(kMaterialen + kGedeeld);
        const auto link = [&](std::uint32_t persoon, std::uint32_t materiaal, std::int32_t volgorde) {
            ARCHIVE_KOPPELING l;
            l.Nummer1 = persoon;
            l.Soort1 = LinkSoortPersoon;
            l.Nummer2 = materiaal;
            l.Soort2 = LinkSoortMateriaal;
            l.Volgorde = volgorde;
            l.Vlaggen = 1;
            links.push_back(l);
        };
        for (std::uint32_t i = 1; i <= kMaterialen; ++i) {
            // The record is built with the text number of its path, not with i. Links must
            // therefore use a.Nummer, and a later lookup cannot assume that the first material has
            // number 1.
            ARCHIVE a{std::int32_t(nummers[i - 1])};
            a.Pad = nummers[i - 1];
            a.Mediasoort = MediaAfbeelding;
            // The zero-based place in records, which are appended below in this same order.
            a.Slot = std::int32_t(i - 1);
            a.ZetPubliceren(true);
            records.push_back(a);
            const auto nummer = static_cast<std::uint32_t>(a.Nummer);
            if (i == 1) {
                for (std::uint32_t p = 1; p <= kGedeeld; ++p) link(p, nummer, 0);
            } else if (i <= kItems) {
                // Places 1 to 1,999 follow the place 0 that material 1 received above, giving
                // person 1 a gapless order of 2,000 items.
                link(kPersoon, nummer, std::int32_t(i - 1));
            } else {
                // Starting at 2 keeps person 1 out, so the 2,000 items stay exact. Material 2,001
                // goes to person 2,003, material 999,999 to person 2 and material 1,000,000 to
                // person 3.
                link(2 + i % (kPersonen - 1), nummer, 0);
            }
        }
        // The order matters: records and links are stored before the material list is filled from
        // the tree. The chain stops at the first failure, so ZetStatus(true, true), the
        // counterpart of the ZetStatus(false, false) above, is reached only when everything was
        // stored.
        if (!b->MateriaalRecords.AppendAll(records.data(), std::uint32_t(records.size()), true) ||
            !b->MateriaalKoppelingen.AddAll(links) || !b->VulMateriaallijst() || !b->ZetStatus(true, true))
            return std::unique_ptr<Stamboom>();
        return b;
    }();
    if (!boom) throw std::runtime_error("tree not made");
    return *boom;
}

// Reads person 1's items anew on each call. The linking, unlinking and moving benchmarks change
// that list and pass positions in it, so each round needs the list as the previous round left it.
std::vector<ARCHIVE> Lijst()
{
    std::vector<ARCHIVE> lijst;
    Boom().GetMateriaal(kPersoon, LinkSoortPersoon, lijst);
    return lijst;
}

// Creates three empty files directly in the material folder and returns their full paths. The
// round number keeps the names apart: round 0 gives "nieuw 0-0.jpg" to "nieuw 0-2.jpg", round 1
// starts at "nieuw 1-0.jpg".
QStringList NieuweBestanden(int ronde)
{
    QStringList uit;
    for (int i = 0; i < 3; ++i) {
        const QString pad = Materiaalmap() + QStringLiteral("nieuw %1-%2.jpg").arg(ronde).arg(i);
        QFile f(pad);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("write");
        uit << pad;
    }
    return uit;
}

void BM_DrieBestandenKoppelen(benchmark::State& state)
{
    // The first call builds the whole tree, so it has to stay outside the measured loop.
    Stamboom& boom = Boom();
    int ronde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList bestanden = NieuweBestanden(ronde++);
        const std::vector<ARCHIVE> lijst = Lijst();
        state.ResumeTiming();
        // The files go in at the middle of the list: with 2,000 items that is position 1,000, and
        // after three more items position 1,001. About half of the items then come after the new
        // ones.
        const auto uit = Media::BestandenKoppelen(boom, kPersoon, Materiaalmap(), bestanden, Media::kKopie, lijst,
                                                  std::int32_t(lijst.size() / 2), {});
        if (uit.gekoppeld != 3 || !uit.hernummerd) state.SkipWithError("not linked");
    }
    state.counters["items"] = double(Lijst().size());
}
// The fixed count bounds the growth of person 1's list to 15 items. It also spares the repeated
// calls with which the library otherwise seeks a count; ronde restarts at 0 in each call and would
// give the same file names again.
BENCHMARK(BM_DrieBestandenKoppelen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Ontkoppelen(benchmark::State& state)
{
    Stamboom& boom = Boom();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<ARCHIVE> lijst = Lijst();
        state.ResumeTiming();
        // The middle item goes, so about half of the list follows the gap. The position is taken
        // from the list just read, because the list is one shorter after each round.
        const auto uit = Media::Ontkoppelen(boom, kPersoon, lijst, std::int32_t(lijst.size() / 2));
        if (!uit.gelukt || !uit.hernummerd) state.SkipWithError("not unlinked");
    }
    state.counters["items"] = double(Lijst().size());
}
BENCHMARK(BM_Ontkoppelen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Vooraan(benchmark::State& state)
{
    Stamboom& boom = Boom();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<ARCHIVE> lijst = Lijst();
        state.ResumeTiming();
        std::int32_t index = -1;
        // Taking the last item makes the move as long as the list allows. The list is read again
        // each round, so the position refers to the present order and not to the one before the
        // previous move.
        if (!Media::Verplaats(boom, kPersoon, lijst, std::int32_t(lijst.size()) - 1, Media::Verplaatsing::Vooraan,
                              index))
            state.SkipWithError("not moved");
    }
    state.counters["items"] = double(Lijst().size());
}
BENCHMARK(BM_Vooraan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GekoppeldePersonen(benchmark::State& state)
{
    Stamboom& boom = Boom();
    const auto eerste = static_cast<std::uint32_t>(Lijst().front().Nummer);
    std::uint32_t gedeeld = 0;
    {
        std::vector<ARCHIVE_KOPPELING> links;
        // The shared material is recognised by its 10,000 links, not by its place: BM_Vooraan puts
        // other items in front of it, and its number comes from the text store.
        for (const ARCHIVE& a : Lijst()) {
            boom.MateriaalKoppelingen.ZoekAlle(std::uint32_t(a.Nummer), LinkSoortMateriaal, links);
            if (links.size() == kGedeeld) gedeeld = std::uint32_t(a.Nummer);
        }
    }
    // Zero means that no item had exactly 10,000 links. The front item is then used, and the count
    // check in the loop decides whether it will do.
    if (gedeeld == 0) gedeeld = eerste;
    for (auto _ : state) {
        const auto anderen = Media::GekoppeldePersonen(boom, gedeeld, kPersoon);
        // One less than the number of linked persons, 9,999, because person 1, from whose page the
        // question is asked, is not among the others.
        if (anderen.size() != kGedeeld - 1) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(anderen.data());
    }
}
BENCHMARK(BM_GekoppeldePersonen)->Unit(benchmark::kMillisecond)->Iterations(20);

// A JPEG of 6000 x 4000.
const QString& GroteFoto()
{
    // Encoded once and reused by path. If encoding or writing throws, the static stays
    // uninitialised and the next call tries again.
    static const QString pad = [] {
        const int w = 6000, h = 4000;
        std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
                // The divisors keep both gradients within a byte: 5999 / 24 and 3999 / 16 are both
                // 249. The third channel is a fine pattern of 0 to 63, so the picture is not
                // smooth everywhere. Pixel (100, 50) becomes 4, 3, 22.
                p[0] = static_cast<unsigned char>(x / 24);
                p[1] = static_cast<unsigned char>(y / 16);
                p[2] = static_cast<unsigned char>((x ^ y) & 0x3F);
            }
        QByteArray jpg;
        QString fout;
        if (!Jpeg::Encode(rgb.data(), w, h, w * 3, 90, jpg, fout)) throw std::runtime_error("encode");
        const QString uit = Map().filePath(QStringLiteral("groot.jpg"));
        QFile f(uit);
        // A short write counts as a failure too. The file closes when the lambda ends, so its
        // content is complete before a caller gets the path.
        if (!f.open(QIODevice::WriteOnly) || f.write(jpg) != jpg.size()) throw std::runtime_error("write");
        return uit;
    }();
    return pad;
}

void BM_GroteFotoInPaneel(benchmark::State& state)
{
    // Fetched before the loop, so that making the JPEG is not measured.
    const QString pad = GroteFoto();
    FotoVlak vlak;
    // The same 3:2 shape as the photo, at a tenth of its width and height.
    vlak.resize(600, 400);
    for (auto _ : state) {
        QString reden;
        if (!vlak.ToonBestand(pad, reden)) state.SkipWithError("not shown");
        benchmark::DoNotOptimize(vlak.BeeldRect());
    }
}
BENCHMARK(BM_GroteFotoInPaneel)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- the material window

constexpr std::uint32_t kVensterMaterialen = 100'000;
constexpr std::uint32_t kVensterPersonen = 10'000;

QString VensterMap()
{
    return Map().filePath(QStringLiteral("Venster/Materiaal/"));
}

// 100,000 materials in 100 folders, every other file present, linked to one
// to three persons; material 1 is a 50-megapixel JPEG.
Stamboom& VensterBoom()
{
    static std::unique_ptr<Stamboom> boom = [] {
        // Called before the tree is made, and so well before VulMateriaallijst fills the list.
        InstalleerMateriaalOrde();
        QDir().mkpath(Map().filePath(QStringLiteral("Venster")));
        auto b = MaakGevuldeBoom(Map().filePath(QStringLiteral("Venster/Venster.stwf")), kVensterPersonen, 5);
        if (!b || !b->ZetStatus(false, false)) return std::unique_ptr<Stamboom>();
        // Opening a file for writing does not create its folder, so all 100 must exist before the
        // loop below. Their numbers, 0 to 99, match n % 100 in the names.
        for (int m = 0; m < 100; ++m) QDir().mkpath(VensterMap() + QStringLiteral("map %1").arg(m));
        nsStamboomSettings::Settings().Path = VensterMap();
        std::vector<QString> namen;
        namen.reserve(kVensterMaterialen);
        // Material 1 takes the first place, so that namen[i - 1] belongs to material i throughout.
        namen.push_back(QStringLiteral("groot.jpg"));
        for (std::uint32_t i = 2; i <= kVensterMaterialen; ++i) {
            // 7919 has no factor in common with 100,000, so each i gives a different n and no name
            // occurs twice, while the names come in no order. The product stays below 2^32.
            // Material 2 becomes "map 38\Bestand 15838.jpg" and material 5 "map 95\Bestand
            // 39595.pdf".
            const std::uint32_t n = (i * 7919u) % kVensterMaterialen;
            namen.push_back(QStringLiteral("map %1\\Bestand %2.%3").arg(n % 100).arg(n).arg(i % 5 ? "jpg" : "pdf"));
        }
        const auto nummers = b->Tekstbestand(stwf::MateriaalTekst)->ZetTexts(namen, true);
        std::vector<ARCHIVE> records;
        std::vector<ARCHIVE_KOPPELING> links;
        for (std::uint32_t i = 1; i <= kVensterMaterialen; ++i) {
            // Here the record number is i itself, unlike in Boom. The links below and
            // UpdateArchive(1) in the preview benchmark rely on that.
            ARCHIVE a{std::int32_t(i)};
            a.Pad = nummers[i - 1];
            // The same test on i as for the extension, so the media kind and the file name agree.
            a.Mediasoort = i % 5 ? MediaAfbeelding : 1;
            a.Slot = std::int32_t(i - 1);
            a.ZetPubliceren(i % 3 != 0);
            records.push_back(a);
            // One link when i is divisible by 3, otherwise two or three. The step of 331 keeps the
            // persons of one material distinct: material 2 goes to persons 3, 334 and 665.
            for (std::uint32_t k = 0; k < 1 + (i * 31u) % 3; ++k) {
                ARCHIVE_KOPPELING l;
                l.Nummer1 = 1 + (i + k * 331u) % kVensterPersonen;
                l.Soort1 = LinkSoortPersoon;
                l.Nummer2 = i;
                l.Soort2 = LinkSoortMateriaal;
                l.Volgorde = std::int32_t(i);
                l.Vlaggen = 1;
                links.push_back(l);
            }
            // The even materials get an empty file and the odd ones none, so the "Bestaand" column
            // has both outcomes to sort. Material 1 gets its file later, from MaakGrootsteFoto.
            if (i > 1 && i % 2 == 0) {
                // Stored names use a backslash, which Linux would take as part of the file name.
                // The replacement works on a copy, since replace changes the string it is called
                // on.
                QFile f(VensterMap() + QString(namen[i - 1]).replace(u'\\', u'/'));
                if (!f.open(QIODevice::WriteOnly)) return std::unique_ptr<Stamboom>();
            }
        }
        if (!b->MateriaalRecords.AppendAll(records.data(), std::uint32_t(records.size()), true) ||
            !b->MateriaalKoppelingen.AddAll(links) || !b->VulMateriaallijst() || !b->ZetStatus(true, true))
            return std::unique_ptr<Stamboom>();
        return b;
    }();
    if (!boom) throw std::runtime_error("tree not made");
    return *boom;
}

// A JPEG of 8660 x 5774 (50 megapixels).
void MaakGrootsteFoto(const QString& uit)
{
    const int w = 8660, h = 5774;
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            // Again the gradients fit a byte: 8659 / 34 is 254 and 5773 / 23 is 251. The raw
            // picture takes about 150 MB, which is released when the function returns.
            p[0] = static_cast<unsigned char>(x / 34);
            p[1] = static_cast<unsigned char>(y / 23);
            p[2] = static_cast<unsigned char>((x ^ y) & 0x3F);
        }
    QByteArray jpg;
    QString fout;
    if (!Jpeg::Encode(rgb.data(), w, h, w * 3, 90, jpg, fout)) throw std::runtime_error("encode");
    QFile f(uit);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpg) != jpg.size()) throw std::runtime_error("write");
}

// The window's owner sits in a function of its own so that the exit routine, a lambda without
// captures, can reach it.
std::unique_ptr<TFrmMateriaal>& VensterHouder()
{
    static std::unique_ptr<TFrmMateriaal> venster;
    return venster;
}

// The window benchmarks share this one window, and with it the sort columns and the grid. A
// benchmark that depends on the order must set it first.
TFrmMateriaal& Venster()
{
    std::unique_ptr<TFrmMateriaal>& venster = VensterHouder();
    if (venster) return *venster;
    venster = [] {
        Stamboom& boom = VensterBoom();
        // Comes after VensterBoom, which creates the folder this file is written to.
        MaakGrootsteFoto(VensterMap() + QStringLiteral("groot.jpg"));
        Nsprogrammasettings::ResetMaterialListColumns();
        Nsprogrammasettings::ProgramSettings.MaterialList.SortLock = false;
        // The generated files are empty: the pane's "Fout bij openen bestand"
        // is answered here instead of waiting for a click.
        ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{1, false}; });
        auto v = std::make_unique<TFrmMateriaal>(nullptr, &boom);
        v->resize(1000, 700);
        v->FormShow();
        QApplication::processEvents();
        return v;
    }();
    // The window goes while the application still stands.
    qAddPostRoutine([] { VensterHouder().reset(); });
    return *venster;
}

// A plain header click on the column: the list sorted anew, the grid refilled
// and the selected material found again.
void BM_VensterSorteren(benchmark::State& state)
{
    // Building the tree, the large JPEG and the window happens here at first use, ahead of the
    // timing.
    TFrmMateriaal& venster = Venster();
    const auto kolom = std::int32_t(state.range(0));
    const auto& tabel = Nsprogrammasettings::ProgramSettings.MaterialList.Columns;
    // ColumnOrder gives the column at each position, while the click needs the position of a
    // column, so the table is searched in reverse.
    int positie = 0;
    while (positie < AantalMateriaalKolommen && tabel.ColumnOrder[positie] != kolom) ++positie;
    for (auto _ : state) {
        state.PauseTiming();
        // Sorted by name between rounds, so that each click sorts anew.
        Nsprogrammasettings::ResetMaterialListColumns();
        MateriaalOpnieuwOrdenen(VensterBoom());
        state.ResumeTiming();
        venster.Rooster->GridClickCell(0, positie);
    }
    state.counters["materialen"] = double(VensterBoom().Materiaal.Count());
}
BENCHMARK(BM_VensterSorteren)->Arg(KolomBestaand)->Arg(KolomKoppelingen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing in the name box: the search record, its place and the row shown.
void BM_VensterZoeken(benchmark::State& state)
{
    TFrmMateriaal& venster = Venster();
    // The sorting benchmark leaves the list ordered by the column it clicked last. Columns, list
    // and grid are therefore put back first, in that order, so the search starts from the default
    // order.
    Nsprogrammasettings::ResetMaterialListColumns();
    MateriaalOpnieuwOrdenen(VensterBoom());
    venster.VulGrid();
    const QStringList teksten{QStringLiteral("Bestand 5"), QStringLiteral("Bestand 9999"), QStringLiteral("Bestand 42"),
                              QStringLiteral("Bestand 77777")};
    int i = 0;
    for (auto _ : state) {
        venster.Rooster->Zoekvelden[0]->setText(teksten[i++ % teksten.size()]);
        // Called directly in place of waiting for the search box's pause to run out, so the wait
        // is not measured.
        venster.Rooster->TimerTimer();
    }
    // The row belongs to the last text searched: after 20 rounds over four texts that is "Bestand
    // 77777".
    state.counters["rij"] = venster.GridMateriaal->Row();
}
BENCHMARK(BM_VensterZoeken)->Unit(benchmark::kMillisecond)->Iterations(20);

// The preview of the 50-megapixel JPEG in the item pane.
void BM_VensterVoorbeeld(benchmark::State& state)
{
    TFrmMateriaal& venster = Venster();
    for (auto _ : state) {
        venster.UpdateArchive(1);
        // A question about a file that will not open is answered by the hook set in Venster, so
        // without this check a failed preview would be timed as if it had been shown.
        if (!venster.Foto->HeeftBeeld()) state.SkipWithError("no picture");
    }
    state.counters["breedte"] = venster.Foto->width();
    state.counters["hoogte"] = venster.Foto->height();
}
BENCHMARK(BM_VensterVoorbeeld)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
