#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/channel.h"
#include "base/panic.h"
#include "base/thread.h"

namespace {

TEST(Channel, ManyProducersThenClose) {
    auto ch = base::make_channel<int>();
    std::vector<base::Thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.push_back(base::spawn("sender", [ch, t] {
            for (int i = 0; i < 100; ++i) ch->send(t * 1000 + i);
        }));
    }
    for (auto& s : senders) ASSERT_TRUE(s.join());
    ch->close();
    EXPECT_FALSE(ch->send(7));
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

TEST(Thread, NamesItselfAndPanicEndsOnlyThatThread) {
    std::string seen;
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
    auto b = base::spawn("b", [] { throw 42; });
    EXPECT_EQ(b.join().error(), "(no message)");
}

TEST(Thread, UnnamedThreadHasNoName) {
    std::optional<std::string> name = "x";
    std::thread([&] { name = base::thread_name(); }).join();
    EXPECT_FALSE(name);
}

}  // namespace
