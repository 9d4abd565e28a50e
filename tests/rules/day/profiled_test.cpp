#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "rules/day/step.h"
#include "rules/game/timeflow_fixture.h"
#include "rules/recording/record.h"
#include "runtime/diag.h"
#include "runtime/frame_probe.h"

namespace rules::game {
namespace {

using namespace timeflow_test;

// A walk of three cells and a wait over a noon, shown as the world map shows
// it; the game's text afterwards and the profiler's stage times of the frame.
struct ProfiledPlay {
    std::string text;
    std::array<frame_probe::Duration, frame_probe::STAGES> stages{};
};

ProfiledPlay play(bool profiled) {
    ProfiledPlay out;
    std::thread([&] {
        diag::set_debug(profiled);
        Game g = small_game({1, 1}, 2110);
        g.noon_from = 1;
        g.squad.push_back(member(g, MERCENARY, content::WageKind::Mercenary, 1));
        g.gold = 500;
        g.path = {{2, 1}, {3, 1}, {4, 1}};
        for (int i = 0; i < 6; ++i) tick_shown_within(g, 0.15f, [] { return true; });
        g.wait_ticks = 4;
        for (int i = 0; i < 6; ++i) tick_shown_within(g, 0.15f, [] { return true; });
        serialize(g, out.text);
        out.stages = frame_probe::STATE.slot().stage_times;
        diag::set_debug(false);
    }).join();
    return out;
}

TEST(Profiled, TheRulesOnlyMeasure) {
    ProfiledPlay plain = play(false);
    ProfiledPlay profiled = play(true);
    EXPECT_EQ(plain.text, profiled.text);
    using frame_probe::Stage;
    for (auto& d : plain.stages) EXPECT_EQ(d.count(), 0);
    for (Stage s : {Stage::Tick, Stage::Route, Stage::Look, Stage::Armies, Stage::Script,
                    Stage::Day, Stage::Snap}) {
        EXPECT_GT(profiled.stages[static_cast<std::size_t>(s)].count(), 0) << frame_probe::name(s);
    }
    // Stages nest inside the tick.
    EXPECT_GE(profiled.stages[0], profiled.stages[static_cast<std::size_t>(Stage::Armies)]);
}

}  // namespace
}  // namespace rules::game
