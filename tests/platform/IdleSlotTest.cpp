#include "platform/IdleSlot.h"

#include "support/EventWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Every test leaves the slot empty for the next one.
class IdleSlotTest : public ::testing::Test
{
protected:
    void TearDown() override { ZetIdleHandler({}); }
};

TEST_F(IdleSlotTest, AQuietEventLoopCallsTheHandlerAFewTimesNotContinuously)
{
    int calls = 0;
    ZetIdleHandler([&](bool&) { ++calls; });
    RunEventLoopFor(300);
    // Once when installed and once per wake-up of the loop; a handler called in a
    // loop would count in the thousands.
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 10);
}

TEST_F(IdleSlotTest, AHandlerWithMoreWorkIsCalledAgainUntilItIsDone)
{
    int calls = 0;
    ZetIdleHandler([&](bool& done) {
        ++calls;
        done = calls >= 8;
    });
    RunEventLoopFor(300);
    EXPECT_GE(calls, 8);
    EXPECT_LE(calls, 12); // after done, only wake-ups call it
}

TEST_F(IdleSlotTest, AHandlerThatCausesEventsEachTimeDoesNotSpin)
{
    // Each call posts an event, so the queue keeps waking up because of the handler
    // itself.
    QObject target;
    int calls = 0;
    ZetIdleHandler([&](bool&) {
        ++calls;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    });
    RunEventLoopFor(300);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 100);
}

TEST_F(IdleSlotTest, InstallingReplacesAndReturnsThePreviousHandler)
{
    int first = 0, second = 0;
    EXPECT_FALSE(ZetIdleHandler([&](bool&) { ++first; }));
    IdleHandler previous = ZetIdleHandler([&](bool&) { ++second; });
    ASSERT_TRUE(previous);
    RunEventLoopFor(50);
    EXPECT_EQ(first, 0);
    EXPECT_GE(second, 1);

    bool done = true;
    previous(done);
    EXPECT_EQ(first, 1) << "the returned handler is the one installed before";

    EXPECT_TRUE(ZetIdleHandler({}));
    EXPECT_FALSE(HasIdleHandler());
    const int before = second;
    RunEventLoopFor(50);
    EXPECT_EQ(second, before);
}

TEST_F(IdleSlotTest, OnlyTheOwnerClearsItsHandler)
{
    int windowA = 0, windowB = 0;
    ZetIdleHandler([](bool&) {}, &windowA);
    EXPECT_EQ(IdleHandlerOwner(), &windowA);

    // B deactivates after A has taken the slot over: A's handler must stay.
    EXPECT_FALSE(ClearIdleHandler(&windowB));
    EXPECT_TRUE(HasIdleHandler());
    EXPECT_TRUE(ClearIdleHandler(&windowA));
    EXPECT_FALSE(HasIdleHandler());
    EXPECT_EQ(IdleHandlerOwner(), nullptr);
}

TEST_F(IdleSlotTest, AThrowingHandlerDoesNotBreakTheEventLoop)
{
    int calls = 0;
    ZetIdleHandler([&](bool&) {
        ++calls;
        throw std::runtime_error("idle failure");
    });
    bool timerFired = false;
    QTimer::singleShot(20, [&] { timerFired = true; });
    // Waits for the second call rather than for a fixed time, so a busy machine
    // that wakes the loop late does not fail the test; WaitUntil's own checks
    // wake it as well.
    EXPECT_TRUE(WaitUntil([&] { return timerFired && calls >= 2; }))
        << "the handler stays installed and is called on the next wake-up (calls: " << calls << ")";
    EXPECT_TRUE(timerFired);
}

TEST_F(IdleSlotTest, AHandlerThatRunsANestedEventLoopIsNotReentered)
{
    int depth = 0, deepest = 0, calls = 0;
    ZetIdleHandler([&](bool&) {
        ++calls;
        ++depth;
        deepest = std::max(deepest, depth);
        if (calls == 1) RunEventLoopFor(60); // as a modal dialog would
        --depth;
    });
    RunEventLoopFor(200);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(deepest, 1);
}

TEST_F(IdleSlotTest, AHandlerMayReplaceItselfWhileRunning)
{
    int first = 0, second = 0;
    ZetIdleHandler([&](bool&) {
        ++first;
        ZetIdleHandler([&](bool&) { ++second; });
    });
    RunEventLoopFor(100);
    EXPECT_EQ(first, 1);
    EXPECT_GE(second, 1);
}

} // namespace
