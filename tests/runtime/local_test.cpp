/*
 * Checks per-thread statics: a `Local` holds an initialiser, and `slot` builds a thread's own
 * value on that thread's first use. A static gets one number, shared by all threads, and that
 * number picks its place in the table of the calling thread. The tests cover stable addresses,
 * threads racing for the number, an initialiser that re-enters its own static, and the order of
 * destruction at thread end. Worker threads are joined before their results are read, which is why
 * plain variables can carry the results.
 */
#include "runtime/local.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/panic.h"

namespace {

struct Counted {
    int value = 0;
};

inline constinit local::Local<Counted> COUNTER{[] { return Counted{7}; }};

TEST(Local, EachThreadHasItsOwnValue) {
    COUNTER.slot().value = 99;
    int seen = 0;
    // The new thread runs the initialiser itself and sees 7, not the 99 stored by this thread.
    std::thread([&] { seen = COUNTER.slot().value; }).join();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(COUNTER.slot().value, 99);
    EXPECT_EQ(COUNTER.with([](Counted& c) { return c.value + 1; }), 100);
}

TEST(Local, AddressStaysFixedWhileTableGrows) {
    static constinit local::Local<int> A{[] { return 1; }};
    int* first = &A.slot();
    // Touch many more statics so the table grows past its first size.
    static constinit local::Local<int> MORE[] = {
        local::Local<int>{[] { return 0; }}, local::Local<int>{[] { return 0; }},
        local::Local<int>{[] { return 0; }}, local::Local<int>{[] { return 0; }}};
    for (auto& m : MORE) (void)m.slot();
    // Using up 300 numbers puts LATE far past the slots filled so far, so storing it has to
    // enlarge the table while A's value stays where it is.
    for (int i = 0; i < 300; ++i) local::NEXT_ID.fetch_add(1);
    static constinit local::Local<int> LATE{[] { return 5; }};
    EXPECT_EQ(LATE.slot(), 5);
    EXPECT_EQ(first, &A.slot());
}

TEST(Local, RacingThreadsShareOneNumber) {
    for (int round = 0; round < 20; ++round) {
        // There is one static per round because a number, once given, stays for the whole process.
        // Reusing a static would leave nothing to race for after the first round.
        static constinit local::Local<int> RACE_STATICS[20] = {
#define L                \
    local::Local<int> {  \
        [] { return 3; } \
    }
            L, L, L, L, L, L, L, L, L, L, L,
            L, L, L, L, L, L, L, L, L
#undef L
        };
        auto& s = RACE_STATICS[round];
        std::atomic<bool> go{false};
        std::latch done(4);
        std::vector<int*> addrs(4);
        std::vector<std::size_t> numbers(4);
        std::vector<std::thread> ts;
        for (int t = 0; t < 4; ++t) {
            ts.emplace_back([&, t] {
                // Spinning here lets the four threads reach `slot` at nearly the same moment,
                // before the static has a number.
                while (!go) {
                }
                addrs[t] = &s.slot();
                numbers[t] = s.index();
                *addrs[t] += t;
                done.arrive_and_wait();  // keep every value alive until all are compared
            });
        }
        go = true;
        for (auto& t : ts) t.join();
        EXPECT_NE(s.index(), 0u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(numbers[i], s.index());
            for (int j = i + 1; j < 4; ++j) EXPECT_NE(addrs[i], addrs[j]);
        }
    }
}

int REENTRANT_INITS = 0;
extern const local::Local<std::string> REENTRANT;
const local::Local<std::string> REENTRANT{[] {
    ++REENTRANT_INITS;
    // The count ends the recursion. Run 1 calls `slot` again, run 2 returns "inner", which is
    // stored and becomes "inner+inner". The "outer" returned by run 1 is then dropped because the
    // slot is already filled.
    if (REENTRANT_INITS == 1) {
        std::string& inner = REENTRANT.slot();  // builds and stores the inner value
        inner += "+inner";
        return std::string("outer");
    }
    return std::string("inner");
}};

TEST(Local, ReentrantInitKeepsTheInnerValue) {
    std::string got;
    int inits = 0;
    std::thread([&] {
        got = REENTRANT.slot();
        inits = REENTRANT_INITS;
    }).join();
    EXPECT_EQ(got, "inner+inner");
    EXPECT_EQ(inits, 2);
}

// Written by destructors on worker threads as well as on the main thread. There is no lock;
// joining the worker orders the accesses.
std::vector<int> DESTROYED;
struct Noisy {
    int id;
    ~Noisy() { DESTROYED.push_back(id); }
};
inline constinit local::Local<Noisy> NOISY_A{[] { return Noisy{1}; }};
inline constinit local::Local<Noisy> NOISY_B{[] { return Noisy{2}; }};

TEST(Local, ValuesDieInAscendingSlotOrderAtThreadEnd) {
    (void)NOISY_A.slot();  // numbers A before B
    (void)NOISY_B.slot();
    DESTROYED.clear();
    std::thread([] {
        (void)NOISY_B.slot();  // touched in the other order on this thread
        (void)NOISY_A.slot();
    }).join();
    // Temporaries of init destroyed too; keep only the final teardown pair.
    ASSERT_GE(DESTROYED.size(), 2u);
    // B was touched first on that thread, but A has the lower number, so the tail is 1, 2.
    std::vector<int> tail(DESTROYED.end() - 2, DESTROYED.end());
    EXPECT_EQ(tail, (std::vector<int>{1, 2}));
}

// Starts at -1 because an empty optional is the result under test and must differ from "not
// written yet".
std::optional<int> SEEN_IN_TEARDOWN = -1;
inline constinit local::Local<int> PLAIN{[] { return 4; }};
struct Probe {
    ~Probe() {
        SEEN_IN_TEARDOWN = PLAIN.try_with([](int& v) { return v; });
    }
};
inline constinit local::Local<Probe> PROBE{[] { return Probe{}; }};

TEST(Local, TryWithIsAbsentDuringTeardown) {
    std::thread([] {
        (void)PLAIN.slot();
        EXPECT_EQ(PLAIN.try_with([](int& v) { return v; }), std::optional<int>(4));
        (void)PROBE.slot();
        // From here on, the one write left is that of the stored Probe at thread end. PLAIN was
        // numbered before PROBE, so it is torn down first and `try_with` has to return nothing.
        SEEN_IN_TEARDOWN = -1;  // the temporary Probe of init already wrote
    }).join();
    EXPECT_EQ(SEEN_IN_TEARDOWN, std::nullopt);
}

}  // namespace
