// A text store that is offered its bytes read ahead (store/TekstVooraf.h)
// loads from them exactly what it loads from its file: the same texts, ids,
// aliases, case rule and messages, and the next change gets the same id and
// leaves the same bytes in the file. It takes an offer only for itself, only
// at its file's length and only for the one load that follows.

#include "TxtFileTestSupport.h"

#include "base/DeveloperLog.h"
#include "store/TekstVooraf.h"

#include <QFile>

#include <algorithm>

#include <cstring>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

TekstVooraf::BeeldPtr BeeldVan(const QByteArray& bytes)
{
    return TekstVooraf::Maak(static_cast<std::uint32_t>(bytes.size()), sizeof(char16_t),
                              [bytes](char* naar, std::uint32_t n) {
                                  if (n != static_cast<std::uint32_t>(bytes.size())) return false;
                                  std::memcpy(naar, bytes.constData(), n);
                                  return true;
                              });
}

// What a loaded store shows, and what its first change does.
struct Staat
{
    bool geladen = false;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> rij; // text order: id, alias, text
    std::vector<std::uint32_t> aliasDoelen;
    bool hoofdletters = false;
    QStringList fouten;       // shown
    QStringList logregels;    // the developer log
    std::uint32_t nieuw = 0;  // the id of a new text
    QByteArray bestandNa;     // the file after it

    bool operator==(const Staat&) const = default;
};

class TxtFileVooraf : public TxtFileFixture
{
protected:
    // Loads a fresh store over the file at path, offered vooraf when given,
    // and takes what it shows; then appends a text.
    // zonderLezen: the store may not read its file while it loads.
    Staat LaadEnNeem(TekstVooraf::BeeldPtr vooraf, bool voegToe = true, bool zonderLezen = false)
    {
        Staat s;
        const qsizetype eerder = ShownErrors().size();
        QStringList regels;
        std::mutex slot;
        const DeveloperLogWriter vorig = ZetDeveloperLogWriter([&](const QString&, const QString& tekst) {
            std::lock_guard lock(slot);
            regels << tekst;
        });
        store.reset();
        store = std::make_unique<TxtFile<char16_t>>(path, QStringLiteral("Voornaam"), true);
        store->ZetRepairsCompanions(true);
        if (vooraf) {
            TekstVooraf::BiedAan(*store, std::move(vooraf));
            // A load that takes the offer reads nothing of its file: a read
            // would come up short.
            if (zonderLezen) store->ZetTestFaults(MemberFaults::Reads(0));
        }
        s.geladen = store->Init(3, false);
        store->ZetTestFaults({});
        for (std::uint32_t i = 0; i < store->Count(); ++i) {
            std::uint32_t id = 0, alias = 0;
            const QString tekst = store->TextAndAliasBySortedPosition(i, id, alias);
            s.rij.emplace_back(id, alias, tekst);
            if (store->IsAliasTarget(id)) s.aliasDoelen.push_back(id);
        }
        s.hoofdletters = store->IsCaseSensitive();
        if (voegToe) {
            s.nieuw = store->SetText(QStringLiteral("Zeger"), true);
            s.bestandNa = OnDisk();
        }
        ZetDeveloperLogWriter(vorig);
        s.logregels = regels;
        s.fouten = ShownErrors().mid(eerder);
        return s;
    }
};

struct Bestand
{
    const char* wat;
    QByteArray bytes;
    bool onjuistNummer = false; // loading logs a text with an id above the highest allowed
};

std::vector<Bestand> Bestanden()
{
    const QByteArray a = WideRec(kIgnoreCase, 1, 0, "Anna");
    const QByteArray b = WideRec(kNext, 2, 0, "Bert");
    const QByteArray c = WideRec(kNext, 3, 1, "Cor");
    QByteArray veel = WideRec(kCaseSensitive, 1, 0, "begin");
    // Enough records for the id order to grow several times, ids not in file order.
    for (std::uint32_t i = 0; i < 6000; ++i)
        veel += WideRec(kNext, 2 + (i * 7919) % 6000, (i % 13 == 0) ? 1 : 0, QStringLiteral("t%1").arg(i * 31 % 997));
    return {
        {"intact records with an alias", a + b + c},
        {"stray bytes between records", a + HexBytes("01 02 03") + b + HexBytes("FF") + c},
        {"an id above the highest allowed", a + WideRec(kNext, 0x80000002u, 0, "Te hoog") + b, true},
        {"a record start that runs past the end", a + b + TxtHeader(kNext, 9, 0, 0x7FFFFFF0)},
        {"a header cut off by the end", a + b + c.left(10)},
        {"two records with one id", a + WideRec(kNext, 2, 0, "Oud") + WideRec(kNext, 2, 0, "Nieuw")},
        {"a released record keeps its id counted", a + WideRec(kNext, 0, 40, "Weg") + b},
        {"case-sensitive first record", WideRec(kCaseSensitive, 1, 0, "anna") + WideRec(kNext, 2, 0, "Anna")},
        {"many records", veel},
    };
}

TEST_F(TxtFileVooraf, LoadsFromTheBytesReadAheadWhatTheFileGives)
{
    for (const Bestand& bestand : Bestanden()) {
        store.reset();
        path = PutFile(QStringLiteral("t_vn.qdt"), bestand.bytes);
        const Staat uitBestand = LaadEnNeem(nullptr);
        ASSERT_TRUE(uitBestand.geladen) << bestand.wat;
        ASSERT_NE(uitBestand.nieuw, 0u) << bestand.wat;
        store.reset();
        path = PutFile(QStringLiteral("t_vn.qdt"), bestand.bytes);
        const Staat vooraf = LaadEnNeem(BeeldVan(bestand.bytes), true, true);
        EXPECT_TRUE(vooraf == uitBestand) << bestand.wat;
        EXPECT_EQ(vooraf.rij, uitBestand.rij) << bestand.wat;
        EXPECT_EQ(vooraf.logregels, uitBestand.logregels) << bestand.wat;
        EXPECT_EQ(vooraf.nieuw, uitBestand.nieuw) << bestand.wat;
        EXPECT_EQ(vooraf.bestandNa, uitBestand.bestandNa) << bestand.wat;
        // The damage that loading reports is reported alike.
        const bool meldt = std::any_of(vooraf.logregels.begin(), vooraf.logregels.end(), [](const QString& r) {
            return r.contains(QStringLiteral("met een onjuist nummer"));
        });
        EXPECT_EQ(meldt, bestand.onjuistNummer) << bestand.wat;
    }
}

// The bytes offered stand for the file only at its length: bytes of the same
// length are taken as they are (the store reads nothing), any other length
// leaves the store to its file.
TEST_F(TxtFileVooraf, TakesAnOfferOnlyAtTheFileLength)
{
    const QByteArray inBestand = WideRec(kIgnoreCase, 1, 0, "Anna") + WideRec(kNext, 2, 0, "Bert");
    const QByteArray zelfdeLengte = WideRec(kIgnoreCase, 1, 0, "Jans") + WideRec(kNext, 5, 0, "Piet");
    const QByteArray langer = zelfdeLengte + WideRec(kNext, 6, 0, "Kees");
    ASSERT_EQ(inBestand.size(), zelfdeLengte.size());
    path = PutFile(QStringLiteral("t_vn.qdt"), inBestand);

    const Staat genomen = LaadEnNeem(BeeldVan(zelfdeLengte), false);
    ASSERT_TRUE(genomen.geladen);
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> verwachtGenomen = {
        {1, 0, QStringLiteral("Jans")}, {5, 0, QStringLiteral("Piet")}};
    EXPECT_EQ(genomen.rij, verwachtGenomen);

    const Staat anders = LaadEnNeem(BeeldVan(langer), false);
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> verwachtBestand = {
        {1, 0, QStringLiteral("Anna")}, {2, 0, QStringLiteral("Bert")}};
    EXPECT_EQ(anders.rij, verwachtBestand);
}

// An offer serves the one load of its own store that follows, whatever that
// load does: another store over the same file, a second load of the store,
// and a load after one that failed all read the file.
TEST_F(TxtFileVooraf, AnOfferServesOnlyTheNextLoadOfItsStore)
{
    const QByteArray inBestand = WideRec(kIgnoreCase, 1, 0, "Anna") + WideRec(kNext, 2, 0, "Bert");
    const QByteArray ander = WideRec(kIgnoreCase, 1, 0, "Jans") + WideRec(kNext, 5, 0, "Piet");
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> uitBestand = {
        {1, 0, QStringLiteral("Anna")}, {2, 0, QStringLiteral("Bert")}};
    const auto rij = [](TxtFile<char16_t>& s) {
        std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> r;
        for (std::uint32_t i = 0; i < s.Count(); ++i) {
            std::uint32_t id = 0, alias = 0;
            const QString tekst = s.TextAndAliasBySortedPosition(i, id, alias);
            r.emplace_back(id, alias, tekst);
        }
        return r;
    };
    path = PutFile(QStringLiteral("t_vn.qdt"), inBestand);

    // Offered to another store.
    TxtFile<char16_t> een(path, QStringLiteral("Voornaam"), true);
    TxtFile<char16_t> twee(path, QStringLiteral("Voornaam"), true);
    TekstVooraf::BiedAan(een, BeeldVan(ander));
    ASSERT_TRUE(twee.Init(3, false));
    EXPECT_EQ(rij(twee), uitBestand);
    // The own store takes it once; its next load reads the file.
    ASSERT_TRUE(een.Init(3, false));
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, QString>> uitAanbod = {
        {1, 0, QStringLiteral("Jans")}, {5, 0, QStringLiteral("Piet")}};
    EXPECT_EQ(rij(een), uitAanbod);
    ASSERT_TRUE(een.Init(3, false));
    EXPECT_EQ(rij(een), uitBestand);

    // A load that fails (no file) uses the offer up as well.
    const QString ontbreekt = WorkPath(QStringLiteral("t_an.qdt"));
    TxtFile<char16_t> drie(ontbreekt, QStringLiteral("Achternaam"), true);
    TekstVooraf::BiedAan(drie, BeeldVan(ander));
    EXPECT_FALSE(drie.Init(1, false));
    EXPECT_FALSE(ShownErrors().isEmpty());
    PutFile(QStringLiteral("t_an.qdt"), inBestand);
    ASSERT_TRUE(drie.Init(1, false));
    EXPECT_EQ(rij(drie), uitBestand);

    // An offer dropped unused is gone.
    TekstVooraf::BiedAan(een, BeeldVan(ander));
    TekstVooraf::Vergeet(een);
    ASSERT_TRUE(een.Init(3, false));
    EXPECT_EQ(rij(een), uitBestand);
}

// Bytes that cannot be read whole give no image: the store reads its file.
TEST_F(TxtFileVooraf, AReadThatFailsGivesNothing)
{
    EXPECT_FALSE(TekstVooraf::Maak(32, sizeof(char16_t), [](char*, std::uint32_t) { return false; }));
    EXPECT_FALSE(TekstVooraf::Maak(0, sizeof(char16_t), [](char*, std::uint32_t) { return true; }));
    const QByteArray bytes = WideRec(kIgnoreCase, 1, 0, "Anna");
    const TekstVooraf::BeeldPtr beeld = BeeldVan(bytes);
    ASSERT_TRUE(beeld);
    EXPECT_EQ(QByteArray(TekstVooraf::Bytes(*beeld), static_cast<qsizetype>(TekstVooraf::Grootte(*beeld))),
              bytes);
}

} // namespace
