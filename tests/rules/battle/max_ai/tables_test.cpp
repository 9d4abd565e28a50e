#include "rules/battle/max_ai/tables.h"
#include "world.h"

#include <gtest/gtest.h>

#include <thread>

namespace max_test {
namespace {

using namespace rules::battle::max_ai;
using rules::battle::MaxMove;

TEST(MaxKey, HashOfOneZeroWord) {
    KeyHash h;
    h.word(0);
    EXPECT_EQ(h.x, 0x78ECE3537EFC4F7DULL);
    EXPECT_EQ(h.y, 0xDFF352065A63459DULL);
    const MaxKey k = h.finish();
    EXPECT_EQ(k.first, 0xAABAFE5399D03FA8ULL);
    EXPECT_EQ(k.second, 0x55F840EB1604673CULL);
}

TEST(MaxKey, BytesGoInAsLittleEndianWordsWithATail) {
    const unsigned char raw[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    KeyHash a;
    a.bytes(raw, sizeof raw);
    KeyHash b;
    b.word(0x0807060504030201ULL);
    b.word(0x0B0A09ULL | (3ULL << 56));
    EXPECT_EQ(a.finish(), b.finish());
    KeyHash t;
    t.text("ab");
    KeyHash u;
    u.word(0x6261ULL | (2ULL << 56));
    u.u8(255);
    EXPECT_EQ(t.finish(), u.finish());
}

Battle key_battle() {
    const World w = search_world();
    return fight(w, {{2, Row::Front, 2}, {5, Row::Back, 2}}, {{3, Row::Front, 2}});
}

TEST(MaxKey, WhatChangesTheKey) {
    const Battle b = key_battle();
    const MaxKey base = max_key(b, Team::Player);
    EXPECT_NE(base, max_key(b, Team::Enemy));

    Battle logged = b;
    logged.log.push_back("something happened");
    logged.max_count = 7;
    logged.fighters[0].name = "Renamed";
    EXPECT_EQ(base, max_key(logged, Team::Player));

    struct Change {
        const char* what;
        void (*apply)(Battle&);
    };
    const Change changes[] = {
        {"a fighter's hit points", [](Battle& x) { x.fighters[2].hp -= 1; }},
        {"the round", [](Battle& x) { x.round += 1; }},
        {"a buff", [](Battle& x) { x.fighters[1].buff.attack = 2; }},
        {"an ability",
         [](Battle& x) { x.fighters[0].stats.abilities.push_back(Bonus::other("Zap")); }},
        {"the active fighter", [](Battle& x) { x.active.reset(); }},
    };
    for (const Change& c : changes) {
        Battle x = b;
        c.apply(x);
        EXPECT_NE(base, max_key(x, Team::Player)) << c.what;
    }

    Battle limit = b;
    limit.end = 3;
    Battle surrender = b;
    surrender.end = 0;
    EXPECT_NE(max_key(limit, Team::Player), max_key(surrender, Team::Player));

    Battle down = b;
    down.fighters[2].hp = 0;
    Battle dying = down;
    dying.fighters[2].dying = true;
    EXPECT_NE(max_key(down, Team::Player), max_key(dying, Team::Player));
}

TEST(MaxKey, TakesTheThreadsPatchValues) {
    const Battle b = key_battle();
    const MaxKey here = max_key(b, Team::Player);
    MaxKey there;
    std::thread t([&] {
        PatchGlobals p;
        p.hunger_counter = 9;
        set_patch_globals(p);
        there = max_key(b, Team::Player);
    });
    t.join();
    EXPECT_NE(here, there);
}

MaxKey k(std::uint64_t i) {
    return {i, i};
}

TEST(MaxTables, GenerationTurnover) {
    Gen<int> g;
    for (std::uint64_t i = 0; i < GEN_LIMIT; ++i) g.insert(k(i), 1);
    // Replacing a value in a full generation keeps it.
    g.insert(k(5), 2);
    EXPECT_EQ(g.current.size(), GEN_LIMIT);
    EXPECT_TRUE(g.old.empty());

    g.insert(k(GEN_LIMIT), 3);
    EXPECT_EQ(g.current.size(), 1u);
    EXPECT_EQ(g.old.size(), GEN_LIMIT);
    EXPECT_EQ(g.get(k(5)), 2);  // moves back
    EXPECT_TRUE(g.current.contains(k(5)));
    EXPECT_FALSE(g.old.contains(k(5)));

    for (std::uint64_t i = GEN_LIMIT + 1; g.current.size() < GEN_LIMIT; ++i) g.insert(k(i), 4);
    g.insert(k(100'000), 5);  // a further turnover drops the old generation
    EXPECT_EQ(g.get(k(5)), 2);
    EXPECT_EQ(g.get(k(6)), std::nullopt);
}

TEST(MaxTables, BucketsMergeReplaceAndAnswer) {
    TtEntry e;
    merge_store(e, {.lower = 0, .upper = 50, .dtag = 2, .ptag = 255, .horizon = 0});
    merge_store(e, {.lower = 10, .upper = 80, .dtag = 2, .ptag = 255, .horizon = 1});
    EXPECT_EQ(e.buckets[0], (Bound{10, 50, 2, 255, 1}));
    EXPECT_EQ(e.buckets[1].horizon, 2);

    TtEntry full;
    full.buckets = {Bound{0, 0, 3, 255, 0}, Bound{0, 0, 1, 255, 0}, Bound{0, 0, 1, 9, 0}};
    merge_store(full, {.lower = 7, .upper = 7, .dtag = 4, .ptag = 255, .horizon = 0});
    EXPECT_EQ(full.buckets[1], (Bound{7, 7, 4, 255, 0}));

    struct Case {
        Bound bucket;
        std::uint8_t dtag;
        bool answers;
    };
    const Case cases[] = {
        {{0, 0, 2, 255, 0}, 5, true},   // a smaller exact search
        {{0, 0, 2, 255, 1}, 5, false},  // a smaller search that hit the horizon
        {{0, 0, 6, 255, 0}, 5, false},  // deeper never
        {{0, 0, 5, 255, 1}, 5, true},  {{0, 0, 5, 4, 0}, 5, false},  // another ply tag
    };
    for (const Case& c : cases) {
        TtEntry x;
        x.buckets[0] = c.bucket;
        EXPECT_EQ(x.answer(c.dtag, 255) != nullptr, c.answers)
            << int(c.bucket.depth) << "/" << int(c.bucket.horizon);
    }

    // The best move follows the deepest search that gave one.
    TtEntry m;
    merge_store(m, {.dtag = 3, .ptag = 255, .best = MaxMove::pass()});
    merge_store(m, {.dtag = 1, .ptag = 255, .best = MaxMove::wait()});
    EXPECT_EQ(m.best, MaxMove::pass());
    EXPECT_EQ(m.best_depth, 3);
}

TEST(MaxTables, SharedAcrossThreads) {
    MaxTables t;
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n) {
        threads.emplace_back([&t, n] {
            for (std::uint64_t i = 0; i < 2000; ++i) {
                const MaxKey key{i, i << 56};
                t.rollout_add(key, static_cast<std::int64_t>(i));
                (void)t.rollout_get(key);
                t.tt_store(key, {.lower = n, .upper = INF, .dtag = 1, .ptag = 255});
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(t.rollout_get({7, 7ULL << 56}), 7);
    const auto e = t.tt_get({7, 7ULL << 56});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->buckets[0].lower, 3);
}

}  // namespace
}  // namespace max_test
