// State and screen view of games on install maps: the scenario's army
// records, the map events that have run and the script windows, over a
// temporary install holding the demo's tables and a map of the project's own
// map writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ka/install.h"
#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/difftest/replay.h"
#include "rules/difftest/runner.h"
#include "rules/hook/hook.h"
#include "rules/world/world_helpers.h"
#include "support/support.h"

namespace state_install_test {

using difftest::Runner;

constexpr std::uint8_t SPEARMAN = 4;

class StateInstall : public testing::Test {
  protected:
    void SetUp() override {
        rules::recording::hook::HOOK.slot() = rules::recording::hook::Hook{};
        const auto c = rules::content::Content::builtin();
        install.root = dir.path();
        install.units = c.units();
        install.artefacts = c.items();
        install.spells = c.spells();
        install.options = c.globals();
        auto s = world_test::scenario(20, 20);
        s.header.clock_start = 1000;
        for (auto& block : s.header.classes) {
            block.start_x = 6;
            block.start_y = 6;
        }
        for (const auto& [id, x, y, inactive] :
             std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t, bool>>{
                 {3, 15, 15, false}, {1, 16, 3, false}, {2, 3, 16, true}, {5, 17, 17, false}}) {
            auto a = world_test::army(id, x, y);
            a.troops[0] = {SPEARMAN, 1, 2};
            a.inactive = inactive ? 1 : 0;
            s.armies.push_back(a);
        }
        ka::kam::Event e;
        e.kind = 1;
        e.title = "Start";
        e.message = "The road begins.";
        s.events = {e};
        const auto bytes = s.to_payload();
        ASSERT_TRUE(bytes);
        testing_support::write_file(dir / "Tale.KAm", std::string(bytes->begin(), bytes->end()));
        install.maps.push_back(ka::install::MapEntry{"Tale", dir / "Tale.KAm"});
    }

    testing_support::TempDir dir;
    ka::install::KaInstall install;
};

TEST_F(StateInstall, ScenarioArmiesEventsAndWindows) {
    Runner r(&install);
    ASSERT_TRUE(r.apply(difftest::NewGame{"Tale", 1, std::nullopt}));
    rules::game::Game& g = *r.game;
    auto s = r.state(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->map, "Tale.KAm");
    // One entry per army record, in the records' order.
    std::vector<std::int32_t> ids;
    for (const auto& a : s->armies) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 1, 2, 5}));
    EXPECT_EQ(s->armies[0].active, true);
    EXPECT_EQ(s->armies[2].active, false);  // inactive from the start
    EXPECT_TRUE(s->armies[2].alive);
    ASSERT_TRUE(s->armies[2].units);
    EXPECT_EQ((*s->armies[2].units)[0].level, 1);  // written less 1
    // The first map event's window is in front; the event counts as run
    // once its window is closed.
    EXPECT_TRUE(s->events_done.empty());
    const auto look = r.look();
    EXPECT_EQ(*look.find("screen")->as_string(), "dialog");
    EXPECT_EQ(look.find("event")->as_i64(), 1);
    ASSERT_TRUE(r.apply(difftest::Ok{}));
    EXPECT_EQ(r.state(0)->events_done, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(r.look().find("event"));

    // Army 5 waits to respawn, army 1 has left the world; an army spawned in
    // play is not listed.
    const auto take = [&](std::uint8_t id) {
        const auto it = std::find_if(g.world.armies.begin(), g.world.armies.end(),
                                     [id](const auto& a) { return a.id == id; });
        EXPECT_NE(it, g.world.armies.end());
        rules::world::Army a = *it;
        g.world.armies.erase(it);
        return a;
    };
    rules::world::Army five = take(5);
    g.world.respawns.push_back(rules::ai::Respawn{5000.0, five});
    rules::world::Army one = take(1);
    one.id = 9;
    g.world.armies.push_back(one);
    s = r.state(1);
    ASSERT_EQ(s->armies.size(), 4u);
    EXPECT_EQ(s->armies[3].alive, false);
    EXPECT_EQ(s->armies[3].active, false);
    EXPECT_TRUE(s->armies[3].units);
    EXPECT_EQ(s->armies[3].gold, five.gold);
    EXPECT_EQ(s->armies[1], (difftest::ArmyState{1, std::nullopt, std::nullopt, std::nullopt, false,
                                                 std::nullopt, std::nullopt}));
}

TEST_F(StateInstall, TracedRunAgreesWithItself) {
    const std::vector<difftest::Action> list = {difftest::NewGame{"Tale", 1, std::nullopt},
                                                difftest::Ok{}, difftest::Wait{2},
                                                difftest::Snapshot{}, difftest::Wait{3}};
    const auto first = difftest::replay_traced(&install, list, std::nullopt);
    ASSERT_TRUE(first) << first.error();
    difftest::Trace trace;
    for (const auto& s : first->states) trace.push_back(s.rng);
    const auto second = difftest::replay_traced(&install, list, trace);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(difftest::state_lines(*second, true), difftest::state_lines(*first, true));
    EXPECT_EQ(difftest::run_lines(*second), difftest::run_lines(*first));
}

}  // namespace state_install_test
