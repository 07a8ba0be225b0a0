// A process killed while it appends to the queue's journal: the queue read back
// is the one after some whole batch, never a mix: the batch that was cut is
// wholly absent and everything before it is there with its order, collections,
// documents and ids. The test runs this binary again as the writer and kills
// it (SIGKILL) at a byte offset inside a chosen append, or after a random time.

#include "online/Zoekwachtrij.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>

namespace {

const char* const kPadVariable = "STW_ZW_CRASH_PAD";
const char* const kBatchVariable = "STW_ZW_CRASH_BATCH";
const char* const kOffsetVariable = "STW_ZW_CRASH_OFFSET";
constexpr int kOps = 150;

// Operation n of the writer, the same on every queue: a batch that replaces one
// person's entry and appends one to three entries with documents of varying
// length; every fifth operation starts the head, every seventh removes it.
// Each of the three is one journal record; na() is called after each.
void Operatie(Zoekwachtrij& rij, int n, const std::function<void()>& na = [] {})
{
    std::mt19937 rng(std::uint32_t(n) * 2654435761u);
    rij.BeginBundel();
    if (const QuarnEntry* oud = rij.Eerste(std::int32_t(1 + rng() % 40))) rij.Verwijder(oud->Volgnummer);
    const int nieuw = 1 + int(rng() % 3);
    for (int i = 0; i < nieuw; ++i) {
        QuarnEntry e;
        e.Person = std::int32_t(1 + rng() % 40);
        e.Relationship = std::int32_t(rng() % 4);
        e.Collection = n + 1;
        e.Reason = 2 + std::int32_t(rng() % 5);
        e.ExpectedNext = objDateTime(objDate(std::uint32_t(rng())), objTime(std::uint32_t(rng())));
        e.Label = QStringLiteral("Persoon %1 \u00eb").arg(e.Person);
        e.Json = QByteArray("{\"n\" : \"") + QByteArray::number(n) + "\",\"x\" : \"" +
                 QByteArray(int(rng() % 3000), char('a' + i)) + "\"}";
        e.RequestId = QByteArray::number(qulonglong(rng()) << 32 | rng(), 16).rightJustified(32, '0');
        rij.Voegtoe(e);
    }
    rij.EindBundel(std::uint32_t(n + 2));
    na();
    if (n % 5 == 4 && rij.Kop()) rij.Start(rij.Kop()->Volgnummer);
    na();
    if (n % 7 == 6 && rij.Kop()) rij.Verwijder(rij.Kop()->Volgnummer);
    na();
}

std::vector<QuarnEntry> Inhoud(const Zoekwachtrij& rij)
{
    std::vector<QuarnEntry> uit;
    for (const auto& [v, e] : rij.Rij()) {
        uit.push_back(e);
        uit.back().InProgress = false;
        // A document left in the journal by a replay is compared by its bytes.
        uit.back().Json = rij.Document(e);
        uit.back().JsonPlek = -1;
        uit.back().JsonLengte = 0;
        uit.back().JsonCrc = 0;
    }
    return uit;
}

TEST(ZoekwachtrijCrash, WriterChild)
{
    const QString pad = qEnvironmentVariable(kPadVariable);
    if (pad.isEmpty()) GTEST_SKIP() << "runs only as the child of the journal crash tests";
    const int batch = qEnvironmentVariableIsSet(kBatchVariable) ? qEnvironmentVariableIntValue(kBatchVariable) : -1;
    const int offset = qEnvironmentVariableIntValue(kOffsetVariable);
    Zoekwachtrij rij(pad);
    for (int n = 0; n < kOps; ++n) {
        if (n == batch) Zoekwachtrij::ZetTestFouten({offset, [] { std::raise(SIGKILL); }});
        Operatie(rij, n);
        Zoekwachtrij::ZetTestFouten({});
        if (n == 0) {
            QFile klaar(pad + QStringLiteral(".klaar"));
            ASSERT_TRUE(klaar.open(QIODevice::WriteOnly));
        }
    }
}

// The queue read back equals the one after some whole record: the first
// operation n whose batch, start or removal leaves it so (3n, 3n + 1, 3n + 2);
// -1 for an empty queue before anything, -2 for none.
int PassendeStap(const QString& pad, std::uint32_t& teller)
{
    Zoekwachtrij terug(pad);
    teller = terug.Herstel();
    const std::vector<QuarnEntry> gelezen = Inhoud(terug);
    Zoekwachtrij model;
    if (gelezen.empty() && teller == 0) return -1;
    int gevonden = -2;
    for (int n = 0; n < kOps && gevonden == -2; ++n) {
        int k = 0;
        Operatie(model, n, [&] {
            if (gevonden == -2 && Inhoud(model) == gelezen && (gelezen.empty() || teller == std::uint32_t(n + 2)))
                gevonden = 3 * n + k;
            ++k;
        });
    }
    return gevonden;
}

QProcess* Start(QProcess& kind, const QString& pad, int batch, int offset)
{
    QProcessEnvironment omgeving = QProcessEnvironment::systemEnvironment();
    omgeving.insert(kPadVariable, pad);
    if (batch >= 0) {
        omgeving.insert(kBatchVariable, QString::number(batch));
        omgeving.insert(kOffsetVariable, QString::number(offset));
    }
    kind.setProcessEnvironment(omgeving);
    kind.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ZoekwachtrijCrash.WriterChild"});
    return &kind;
}

TEST(ZoekwachtrijCrash, CutInsideAnAppendLeavesTheQueueBeforeThatBatch)
{
    TempDir dir;
    std::mt19937 rng(17);
    int gedood = 0;
    for (int ronde = 0; ronde < 12; ++ronde) {
        const QString pad = dir.FilePath(QStringLiteral("k%1_zw.jnl").arg(ronde));
        const int batch = 1 + int(rng() % 60);
        // Anywhere from the record's first byte to its last: its size is not
        // known here, so a large offset may let the batch through whole.
        const int offset = int(rng() % 4000);
        QProcess kind;
        Start(kind, pad, batch, offset);
        ASSERT_TRUE(kind.waitForStarted(10000));
        ASSERT_TRUE(kind.waitForFinished(60000));
        if (kind.exitStatus() == QProcess::CrashExit) {
            ++gedood;
            // Killed inside the append of operation `batch`: its batch record
            // is cut, everything before it is whole (the state after the last
            // record of the operation before, or an equal earlier one).
            Zoekwachtrij voor;
            for (int n = 0; n < batch; ++n)
                Operatie(voor, n);
            Zoekwachtrij terug(pad);
            const std::uint32_t gelezen = terug.Herstel();
            EXPECT_EQ(Inhoud(terug), Inhoud(voor)) << "ronde " << ronde << " batch " << batch << " offset " << offset;
            if (!voor.IsLeeg()) {
                EXPECT_EQ(gelezen, std::uint32_t(batch + 1)) << "ronde " << ronde;
            }
        } else {
            std::uint32_t teller = 0;
            EXPECT_GE(PassendeStap(pad, teller), 3 * (kOps - 1)) << "ronde " << ronde;
        }
    }
    // Most offsets fall inside the record.
    EXPECT_GE(gedood, 6);
}

// A batch large enough to go to the journal while it is made (its documents
// pass a write block), after a small one or into an empty queue. metVoorgaande:
// the small batch first.
const char* const kGrootVariable = "STW_ZW_CRASH_GROOT";

void KleineBundel(Zoekwachtrij& rij)
{
    Operatie(rij, 0);
}

void GroteBundel(Zoekwachtrij& rij)
{
    std::mt19937 rng(99);
    rij.BeginBundel();
    for (int i = 0; i < 500; ++i) {
        QuarnEntry e;
        e.Person = 100 + i;
        e.Relationship = 4;
        e.Collection = 7;
        e.Reason = 3;
        e.ExpectedNext = objDateTime(objDate(std::uint32_t(rng())), objTime(std::uint32_t(rng())));
        e.Label = QStringLiteral("Groot %1 \u00eb").arg(i);
        e.Json = QByteArray("{\"g\" : \"") + QByteArray::number(i) + "\",\"x\" : \"" +
                 QByteArray(int(1500 + rng() % 2000), char('a' + i % 26)) + "\"}";
        e.RequestId = QByteArray::number(qulonglong(rng()) << 32 | rng(), 16).rightJustified(32, '0');
        rij.Voegtoe(e);
    }
    rij.EindBundel(900);
}

TEST(ZoekwachtrijCrash, LargeBatchWriterChild)
{
    const QString pad = qEnvironmentVariable(kPadVariable);
    if (pad.isEmpty() || !qEnvironmentVariableIsSet(kGrootVariable))
        GTEST_SKIP() << "runs only as the child of the journal crash tests";
    Zoekwachtrij rij(pad);
    if (qEnvironmentVariableIntValue(kGrootVariable) == 1) KleineBundel(rij);
    Zoekwachtrij::ZetTestFouten({qEnvironmentVariableIntValue(kOffsetVariable), [] { std::raise(SIGKILL); }});
    GroteBundel(rij);
    Zoekwachtrij::ZetTestFouten({});
}

// Killed anywhere while the large batch goes to the journal: read back, the
// queue is the one before that batch (the small batch's, or none), or the one
// after it whole; never some of its entries without the others.
TEST(ZoekwachtrijCrash, CutInsideAStreamedBatchLeavesTheQueueBeforeIt)
{
    TempDir dir;
    std::mt19937 rng(23);
    int gedood = 0;
    for (int ronde = 0; ronde < 12; ++ronde) {
        const bool metVoorgaande = ronde % 2 == 0;
        const QString pad = dir.FilePath(QStringLiteral("g%1_zw.jnl").arg(ronde));
        // The batch's record is about 1.4 MB; a few offsets fall beyond it.
        const int offset = int(rng() % 1'500'000);
        QProcess kind;
        QProcessEnvironment omgeving = QProcessEnvironment::systemEnvironment();
        omgeving.insert(kPadVariable, pad);
        omgeving.insert(kGrootVariable, metVoorgaande ? QStringLiteral("1") : QStringLiteral("0"));
        omgeving.insert(kOffsetVariable, QString::number(offset));
        kind.setProcessEnvironment(omgeving);
        kind.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ZoekwachtrijCrash.LargeBatchWriterChild"});
        ASSERT_TRUE(kind.waitForStarted(10000));
        ASSERT_TRUE(kind.waitForFinished(60000));
        Zoekwachtrij voor, na;
        if (metVoorgaande) {
            KleineBundel(voor);
            KleineBundel(na);
        }
        GroteBundel(na);
        Zoekwachtrij terug(pad);
        const std::uint32_t teller = terug.Herstel();
        const std::vector<QuarnEntry> gelezen = Inhoud(terug);
        if (kind.exitStatus() == QProcess::CrashExit) {
            ++gedood;
            EXPECT_EQ(gelezen, Inhoud(voor)) << "ronde " << ronde << " offset " << offset;
            EXPECT_EQ(teller, metVoorgaande ? 2u : 0u) << "ronde " << ronde;
        } else {
            EXPECT_EQ(gelezen, Inhoud(na)) << "ronde " << ronde << " offset " << offset;
            EXPECT_EQ(teller, 900u) << "ronde " << ronde;
        }
        // Written on from there: a new entry follows whole records.
        terug.Voegtoe(Inhoud(na).front());
        Zoekwachtrij weer(pad);
        weer.Herstel();
        EXPECT_EQ(Inhoud(weer), Inhoud(terug)) << "ronde " << ronde;
    }
    EXPECT_GE(gedood, 8);
}

TEST(ZoekwachtrijCrash, KilledAtARandomMomentLeavesAWholeBatch)
{
    TempDir dir;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> wachten(0, 60);
    for (int ronde = 0; ronde < 8; ++ronde) {
        const QString pad = dir.FilePath(QStringLiteral("t%1_zw.jnl").arg(ronde));
        QProcess kind;
        Start(kind, pad, -1, 0);
        ASSERT_TRUE(kind.waitForStarted(10000));
        QElapsedTimer gewacht;
        gewacht.start();
        while (!QFileInfo::exists(pad + QStringLiteral(".klaar")) && gewacht.elapsed() < 20000)
            QThread::msleep(1);
        ASSERT_TRUE(QFileInfo::exists(pad + QStringLiteral(".klaar")));
        QThread::msleep(static_cast<unsigned long>(wachten(rng)));
        kind.kill();
        ASSERT_TRUE(kind.waitForFinished(10000));
        std::uint32_t teller = 0;
        const int m = PassendeStap(pad, teller);
        EXPECT_GE(m, 0) << "ronde " << ronde;
    }
}

} // namespace
