/*
 * Exercises a queue shared between threads, and threads whose failures come back through join.
 * Senders hold their own copy of the channel handle while the test body receives, so the checks
 * depend on the order of send, close and join. Joins come before the counting and before shared
 * locals are read, which keeps the outcomes independent of scheduling.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "base/channel.h"
#include "base/panic.h"
#include "base/thread.h"

namespace {

TEST(Channel, ManyProducersThenClose) {
    auto ch = base::make_channel<int>();
    std::vector<base::Thread> senders;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier senders may still be
        // running.
        senders.push_back(base::spawn("sender", [ch, t] {
            for (int i = 0; i < 100; ++i) ch->send(t * 1000 + i);
        }));
    }
    // Joining before the close puts all 400 sends ahead of it. A send after the close returns
    // false and its value would be missing from the count.
    for (auto& s : senders) ASSERT_TRUE(s.join());
    ch->close();
    EXPECT_FALSE(ch->send(7));
    // recv hands out what was queued before the close, then comes back empty and ends the loop. On
    // an open channel the loop would block after the last value.
    int count = 0;
    while (auto v = ch->recv()) ++count;
    EXPECT_EQ(count, 400);
    EXPECT_FALSE(ch->try_recv());
}

TEST(Channel, TryRecvDoesNotBlockAndRecvWaits) {
    auto ch = base::make_channel<std::string>();
    EXPECT_FALSE(ch->try_recv());
    auto t = base::spawn("late", [ch] { ch->send("hello"); });
    auto got = ch->recv();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "hello");
    ASSERT_TRUE(t.join());
}

TEST(Channel, ReceiveWithALimit) {
    using namespace std::chrono_literals;
    auto ch = base::make_channel<int>();
    EXPECT_EQ(ch->recv_for(0s).error(), base::NoValue::TimedOut);
    // A negative limit counts as already elapsed.
    EXPECT_EQ(ch->recv_for(-5s).error(), base::NoValue::TimedOut);
    EXPECT_EQ(ch->recv_for(1ms).error(), base::NoValue::TimedOut);
    ch->send(1);
    // A value already queued is taken even with a zero limit; value_or(0) turns a failure into 0,
    // which differs from the 1 sent.
    EXPECT_EQ(ch->recv_for(0s).value_or(0), 1);

    // Limits past the clock's end wait for the value instead of giving up.
    for (const auto limit :
         {std::chrono::nanoseconds::max(), std::chrono::nanoseconds::max() / 2}) {
        auto late = base::spawn("late", [ch] { ch->send(2); });
        EXPECT_EQ(ch->recv_for(limit).value_or(0), 2);
        ASSERT_TRUE(late.join());
    }
    auto late = base::spawn("late", [ch] { ch->send(3); });
    // A count of hours this large can overflow in the conversion to nanoseconds, before any clock
    // reading is added.
    EXPECT_EQ(ch->recv_for(std::chrono::hours::max()).value_or(0), 3);
    ASSERT_TRUE(late.join());

    // A value sent before the close is still received; then the close shows.
    ch->send(4);
    ch->close();
    EXPECT_EQ(ch->recv_for(1h).value_or(0), 4);
    EXPECT_EQ(ch->recv_for(1h).error(), base::NoValue::Closed);
    EXPECT_EQ(ch->recv_for(std::chrono::hours::max()).error(), base::NoValue::Closed);
}

TEST(Thread, NamesItselfAndPanicEndsOnlyThatThread) {
    std::string seen;
    // The lambda writes the test's local by reference; seen is read only after join.
    auto t = base::spawn("worker-1", [&] {
        seen = base::thread_name().value_or("?");
        base::panic("broken invariant");
    });
    auto r = t.join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "broken invariant");
    EXPECT_EQ(seen, "worker-1");
}

TEST(Thread, ForeignExceptionIsReportedWithItsTextOrNoMessage) {
    auto a = base::spawn("a", [] { throw std::runtime_error("bad thing"); });
    EXPECT_EQ(a.join().error(), "bad thing");
    // An int has no what(), so join has no text to pass on.
    auto b = base::spawn("b", [] { throw 42; });
    EXPECT_EQ(b.join().error(), "(no message)");
}

TEST(Thread, UnnamedThreadHasNoName) {
    // Starts with a value so that the check fails unless the thread really assigns an empty name.
    std::optional<std::string> name = "x";
    std::thread([&] { name = base::thread_name(); }).join();
    EXPECT_FALSE(name);
}

}  // namespace
