// What a save carries: a game saved and loaded between days plays on exactly
// like the unbroken game once what the load draws afresh or starts empty (the
// random state, the map-event seed, the armies' step kinds) is set back to the
// unbroken game's, also after another game on the thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "load_helpers.h"
#include "rules/ai/pool/flood_pool.h"
#include "rules/day/wait.h"
#include "rules/difftest/runner.h"
#include "rules/game/start.h"
#include "rules/recording/snapshot.h"
#include "rules/save/load.h"

namespace carry_test {

using namespace load_test;
using difftest::Runner;
namespace df = difftest;

constexpr std::uint32_t DAYS = 10;
constexpr std::uint32_t EVENT_SEED = 0x5eed;
const std::set<std::uint32_t> SAVED_AFTER = {1, 3, 7};

// The armies' step kinds, which a load starts empty.
void take_step_kinds(const rules::world::World& from, rules::world::World& to) {
    ASSERT_EQ(from.armies.size(), to.armies.size());
    ASSERT_EQ(from.inactive.size(), to.inactive.size());
    ASSERT_EQ(from.respawns.size(), to.respawns.size());
    for (std::size_t k = 0; k < from.armies.size(); ++k)
        to.armies[k].step_kinds = from.armies[k].step_kinds;
    for (std::size_t k = 0; k < from.inactive.size(); ++k)
        to.inactive[k].step_kinds = from.inactive[k].step_kinds;
    for (std::size_t k = 0; k < from.respawns.size(); ++k)
        to.respawns[k].army.step_kinds = from.respawns[k].army.step_kinds;
}

// Saves the game through a real file and loads it back. What the load draws
// afresh or starts empty by the rules is then set to the saved game's: the
// random state, the event seed and the armies' step kinds. The saved record
// has no key for the step kinds; on a square map the estimate of an army's
// last step reads the entry just past its plan, which only an earlier,
// longer plan wrote, so without them the loaded armies' moves part from the
// unbroken game's.
Game saved_and_loaded(const Game& game, const std::optional<save::LoadInstall>& install) {
    const testing_support::TempDir dir;
    const auto path = save::put(dir / "carry.mvsave", "carry", game);
    EXPECT_TRUE(path) << save::message(path.error());
    auto loaded = save::load(*path, demo_content(), install);
    EXPECT_TRUE(loaded) << save::message(loaded.error());
    if (!loaded) return game;
    loaded->rng = game.rng;
    loaded->event_rng = game.event_rng;
    take_step_kinds(game.world, loaded->world);
    return std::move(*loaded);
}

// --- The demo through the harness ---

// The player's moves of each day; the day ends with waiting to its midnight.
const std::vector<std::vector<df::Action>> DEMO_DAYS = {
    {df::ClickMap{20, 3}},  {df::ClickMap{24, 21}},
    {df::ClickMap{32, 33}}, {},
    {df::Wait{5}},          {},
    {df::Wait{3}},          {},
    {df::ClickMap{32, 34}}, {},
};

void play(Runner& r, const df::Action& a) {
    const auto done = r.apply(a);
    ASSERT_TRUE(done) << done.error();
    // Battles are fought by the AI, questions declined, windows closed.
    for (int k = 0; k < 100 && r.game && !r.screen.ended(); ++k) {
        df::Action next;
        if (r.screen.battle()) {
            next = df::BattleAuto{};
        } else if (!r.dialogs.empty()) {
            next = r.dialogs.front().question ? df::Action{df::Answer{false}} : df::Ok{};
        } else if (r.screen.building()) {
            next = df::Key{"Esc"};
        } else {
            return;
        }
        const auto more = r.apply(next);
        ASSERT_TRUE(more) << more.error();
    }
}

void end_day(Runner& r, std::uint32_t day) {
    const std::uint64_t midnight = *r.game->map_start + std::uint64_t{1440} * day;
    for (int k = 0; k < 48 && !r.screen.ended(); ++k) {
        const std::uint64_t now = r.game->clock.whole();
        if (now >= midnight) return;
        play(r, df::Wait{static_cast<std::uint32_t>((midnight - now + 59) / 60)});
    }
}

// The hash of the saved game record after each day; a save and load after
// the days of `saves`.
std::vector<std::uint64_t> demo_run(const std::set<std::uint32_t>& saves) {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    Runner r;
    play(r, df::NewGame{"demo", 3, std::nullopt});
    r.game->event_rng = EVENT_SEED;
    // The whole state at the start, the battle rules' counters of the thread
    // included: nothing of an earlier game reaches it.
    std::vector<std::uint64_t> hashes{rules::recording::snapshot::state_hash(*r.game)};
    for (std::uint32_t day = 1; day <= DAYS; ++day) {
        for (const auto& a : DEMO_DAYS[day - 1]) play(r, a);
        end_day(r, day);
        EXPECT_FALSE(r.screen.ended()) << "day " << day;
        if (r.screen.ended()) break;
        hashes.push_back(rules::recording::snapshot::saved_state_hash(*r.game));
        if (saves.contains(day)) {
            EXPECT_TRUE(r.screen.map() && r.dialogs.empty()) << "day " << day;
            r.game = saved_and_loaded(*r.game, std::nullopt);
        }
    }
    return hashes;
}

// --- A map of 200 by 200 cells with patrolling armies, waited through ---

ka::kam::Scenario big_map() {
    auto s = world_test::scenario(200, 200);
    for (auto& block : s.header.classes) {
        block.start_x = 100;
        block.start_y = 100;
    }
    for (std::uint8_t k = 0; k < 24; ++k) {
        auto a = world_test::army(static_cast<std::uint8_t>(k + 1),
                                  static_cast<std::uint16_t>(10 + (k % 6) * 36),
                                  static_cast<std::uint16_t>(12 + (k / 6) * 50));
        a.patrols = 1;
        a.radius = 12;
        a.speed = 6;
        a.troops[0] = ka::kam::TroopSlot{8, 0, static_cast<std::uint8_t>(1 + k % 3)};
        s.armies.push_back(a);
    }
    return s;
}

struct BigMap {
    testing_support::TempDir dir;
    Bytes map = bytes_of(big_map());

    BigMap() { write_bytes(dir / "Maps_Rus/Big.KAm", map); }
    save::LoadInstall install() const { return save::LoadInstall{dir.path(), demo_content(), {}}; }

    std::vector<std::uint64_t> run(const std::set<std::uint32_t>& saves) const {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        Game g = rules::game::from_scenario(demo_content(), big_map(), 0).value();
        rules::game::set_map(g, save::MapRef{"Big", save::fnv1a(map)},
                             std::make_shared<const Bytes>(map));
        g.event_rng = EVENT_SEED;
        std::vector<std::uint64_t> hashes;
        for (std::uint32_t day = 1; day <= DAYS; ++day) {
            rules::game::wait(g, 24);
            EXPECT_FALSE(g.foe) << "day " << day;
            hashes.push_back(rules::recording::snapshot::saved_state_hash(g));
            if (saves.contains(day)) g = saved_and_loaded(g, install());
        }
        return hashes;
    }
};

// An unrelated game on the thread first: the demo with a camp fought.
void other_game() {
    rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
    Runner r;
    play(r, df::NewGame{"demo", 1, std::nullopt});
    play(r, df::ClickMap{8, 24});
    play(r, df::Wait{30});
}

TEST(SaveCarry, TheDemoPlaysOnAfterSavesAsUnbroken) {
    const auto unbroken = demo_run({});
    ASSERT_EQ(unbroken.size(), DAYS + 1);
    EXPECT_EQ(demo_run(SAVED_AFTER), unbroken) << "saved and loaded";
    other_game();
    EXPECT_EQ(demo_run({}), unbroken) << "after another game";
    other_game();
    EXPECT_EQ(demo_run(SAVED_AFTER), unbroken) << "saved and loaded after another game";
}

TEST(SaveCarry, ABigMapPlaysOnAfterSavesAsUnbrokenAtEveryPlannerCount) {
    const BigMap big;
    ASSERT_GE(big_map().terrain.size(), rules::ai::flood_pool::POOL_TILES);
    rules::ai::flood_pool::fix_slice_request(0);
    const auto unbroken = big.run({});
    for (const std::uint32_t workers : {0u, 1u, 4u}) {
        SCOPED_TRACE(workers);
        rules::ai::flood_pool::fix_slice_request(workers);
        EXPECT_EQ(big.run({}), unbroken) << "unbroken";
        EXPECT_EQ(big.run(SAVED_AFTER), unbroken) << "saved and loaded";
        other_game();
        EXPECT_EQ(big.run(SAVED_AFTER), unbroken) << "saved and loaded after another game";
    }
    rules::ai::flood_pool::fix_slice_request(std::nullopt);
}

}  // namespace carry_test
