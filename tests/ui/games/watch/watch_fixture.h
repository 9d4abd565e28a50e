// Replays for the watch screen's tests, recorded here through the recording
// session from scripted demo games: walking and waiting, a battle fought as
// the battle screen records it, and a battle left by a retreat.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "rules/battle/ai.h"
#include "rules/day/battle.h"
#include "rules/day/step.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/recording/session.h"
#include "rules/save/load_helpers.h"
#include "support/support.h"

namespace watch_test {

namespace rr = rules::recording;

// A demo game recorded through a session into a temporary folder.
struct Recorded {
    testing_support::TempDir dir;
    std::filesystem::path path;
    rules::game::Game game = load_test::demo_game();
    std::chrono::nanoseconds mono{0};
    std::optional<rr::session::Session> live;

    explicit Recorded(bool foe = false) {
        if (foe) {
            game.foe = rules::game::Army{0};
            game.back_to = game.world.map.tile_at(game.pos.first, game.pos.second);
        }
        auto s = rr::session::Session::start(
            dir.path(), game, rr::header::ReplayHeader::of(game, 7),
            rr::session::Clock{[this] { return mono; }, [] { return std::uint64_t{42}; }});
        EXPECT_TRUE(s) << s.error();
        live.emplace(std::move(*s));
        path = dir / "replay-42.mvreplay";
    }
    ~Recorded() { rr::hook::HOOK.slot() = rr::hook::Hook{}; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            (void)rules::game::tick_shown_within(game, rr::play::TICK_SECONDS, [] { return true; });
            mono += std::chrono::seconds(1);
            live->pump(game);
        }
    }
    void walk_and_wait() {
        const auto at = game.world.map.tile_at(game.pos.first, game.pos.second);
        bool set = false;
        for (int d = 3; d < 8 && !set; ++d)
            set = rules::game::set_destination(game, {at.x + d, at.y});
        ASSERT_TRUE(set);
        frames(200);
        rules::game::begin_wait(game, 30);
        frames(400);
    }
    rules::battle::Battle begin_battle() {
        rules::battle::Battle b = rules::game::start_battle(game);
        rules::game::battle_write_back(game, b);
        mono += std::chrono::seconds(1);
        live->pump(game);
        b.start_play();
        return b;
    }
    // The battle against the foe as the battle screen records it: the
    // player's fighters strike their first enemy target, or step by the
    // built-in AI when they have none; the enemy steps by the built-in AI.
    void fight() {
        using rules::battle::Team;
        rules::battle::Battle b = begin_battle();
        for (int i = 0; i < 2000 && b.active && b.outcome() == rules::battle::Outcome::Ongoing;
             ++i) {
            const std::size_t a = *b.active;
            bool struck = false;
            if (b.fighters[a].team == Team::Player) {
                for (const auto& [target, kind] : b.all_options(a)) {
                    if (b.fighters[target].team != Team::Enemy) continue;
                    struck = static_cast<bool>(b.act_with(target, kind));
                    break;
                }
            }
            if (!struck) (void)rules::battle::hero_auto_step(b);
        }
        ASSERT_NE(b.outcome(), rules::battle::Outcome::Ongoing);
        rules::game::battle_write_back(game, b);
        (void)rules::game::resolve_battle(game, b);
        frames(100);
    }
    // The battle begun, the enemy's first moves made, and left by a retreat;
    // with `arranging`, left before it began.
    void retreat(bool arranging = false) {
        if (arranging) {
            rules::battle::Battle b = rules::game::start_battle(game);
            rules::game::battle_write_back(game, b);
            mono += std::chrono::seconds(1);
            live->pump(game);
            ASSERT_TRUE(rules::game::can_retreat(game));
            ASSERT_TRUE(rules::game::retreat_battle(game));
            frames(100);
            return;
        }
        rules::battle::Battle b = begin_battle();
        for (int i = 0; i < 200 && b.active && b.outcome() == rules::battle::Outcome::Ongoing &&
                        b.fighters[*b.active].team == rules::battle::Team::Enemy;
             ++i)
            (void)rules::battle::hero_auto_step(b);
        rules::game::battle_write_back(game, b);
        ASSERT_TRUE(rules::game::can_retreat(game));
        ASSERT_TRUE(rules::game::retreat_battle(game));
        frames(100);
    }
    void finish() {
        live->close(&game);
        live.reset();
    }
    rr::file::ReplayFile file() const {
        auto f = rr::file::read(path);
        EXPECT_TRUE(f) << (f ? "" : f.error());
        return std::move(*f);
    }
};

}  // namespace watch_test
