// Replay and watch staging: action lists played through the harness's runner
// on a temporary install up to a step, and the watch screen driven by its
// steps over replays recorded here; the sample chronicle.
#include <gtest/gtest.h>

#include <algorithm>

#include "rules/economy/town.h"
#include "rules/game/routes.h"
#include "rules/recording/file.h"
#include "rules/save/load_helpers.h"
#include "ui/battle/view.h"
#include "ui/games/watch/watch.h"
#include "ui/games/watch/watch_fixture.h"
#include "ui/staging/scenes.h"
#include "ui/staging/staging_fixture.h"

namespace {
namespace staging_replay_tests {

namespace snap = ui::snapshot;
using testing_support::EnvVar;
using ui::ScreenId;

// Gives the replay tests their action lists. A test keeps the result of list in a local variable
// for as long as stage_replay is to find the list, and passes a step to stop early or none to play
// it all.
struct StagingReplay : staging_test::StagingApp {
    // An action list written under the temporary folder, named by MORVEK_REPLAY.
    std::optional<EnvVar> list(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        const auto path = dir / "actions.jsonl";
        testing_support::write_file(path, text);
        // Built in place inside the optional, so the EnvVar is neither copied nor moved on its way
        // to the caller.
        return std::optional<EnvVar>(std::in_place, "MORVEK_REPLAY", path.string());
    }
    static constexpr const char* NEW_GAME = R"({"op":"new_game","map":"Isles","hero":1})";
    static constexpr const char* WAIT = R"({"op":"wait","hours":1})";
};

TEST_F(StagingReplay, StepsCountActionsFromZero) {
    const auto replay = list({NEW_GAME, WAIT, WAIT, WAIT});
    // The clock right after new_game, which is action 0, is the base for the hours below. A lambda
    // returning a value cannot hold an ASSERT, hence the EXPECT inside it.
    const double start = [&] {
        EXPECT_TRUE(snap::stage_replay(*app, "0"));
        return app->game->clock.minutes;
    }();
    struct Case {
        std::optional<std::string> step;
        double hours;  // waited after the new game
    };
    // A step is the index of the last action played. The list has actions 0 to 3, so +2 plays the
    // new game and two waits, which is 120 minutes. 99 lies past the end and plays everything, as
    // does no step at all.
    for (const auto& c : std::vector<Case>{{"0", 0}, {"+2", 2}, {"99", 3}, {std::nullopt, 3}}) {
        ASSERT_TRUE(snap::stage_replay(*app, c.step)) << c.step.value_or("(none)");
        EXPECT_EQ(app->screen.id(), ScreenId::WorldMap);
        EXPECT_EQ(app->game->clock.minutes, start + 60 * c.hours) << c.step.value_or("(none)");
        EXPECT_EQ(app->content, app->game->content);
        EXPECT_EQ(app->screens_content, app->game->content);
    }
    const auto tile = rules::game::tile(*app->game);
    // The hero must stand on the exact centre of the tile, not merely somewhere within it.
    EXPECT_EQ(app->game->pos, app->game->world.map.center(tile.x, tile.y));
    // The step is not trimmed, and an empty text is an error, not the same as giving no step.
    EXPECT_EQ(snap::stage_replay(*app, " 2").error(), "bad step");
    EXPECT_EQ(snap::stage_replay(*app, "").error(), "bad step");
}

TEST_F(StagingReplay, ErrorsLeaveTheAppAsItWas) {
    // Has to run before the first list is made, while MORVEK_REPLAY is not yet set by this test.
    EXPECT_EQ(snap::stage_replay(*app, std::nullopt).error(), "MORVEK_REPLAY names no action list");
    {
        // A line starting with # holds no action, so the list counts as empty, whichever step is
        // asked for.
        const auto replay = list({"# no actions"});
        EXPECT_EQ(snap::stage_replay(*app, std::nullopt).error(), "the list has no new_game");
        EXPECT_EQ(snap::stage_replay(*app, "3").error(), "the list has no new_game");
    }
    {
        // The runner's own refusal, unchanged.
        const auto replay = list({WAIT, NEW_GAME});
        EXPECT_EQ(snap::stage_replay(*app, std::nullopt).error(),
                  "no game: the list must start with new_game");
    }
    {
        const auto replay = list({R"({"op":"new_game","map":"Atlantis","hero":1})"});
        EXPECT_EQ(snap::stage_replay(*app, std::nullopt).error(),
                  "map Atlantis: not in the install (or not one map)");
    }
    {
        const auto replay = list({"{not json"});
        // Just the refusal is checked, as the wording of the parse error is not fixed here.
        EXPECT_FALSE(snap::stage_replay(*app, std::nullopt));
    }
    {
        const auto replay = list({NEW_GAME});
        // Comes last because the app stays without its art from here on, and the blocks above need
        // it to get as far as their own errors.
        app->assets.art.reset();
        EXPECT_EQ(snap::stage_replay(*app, std::nullopt).error(), "no install");
    }
    EXPECT_FALSE(app->game);
    EXPECT_EQ(app->screen.id(), ScreenId::MainMenu);
}

TEST_F(StagingReplay, EndsInTheBuildingEntered) {
    const auto replay = list({NEW_GAME, R"({"op":"click_map","x":9,"y":6})"});
    ASSERT_TRUE(snap::stage_replay(*app, std::nullopt));
    ASSERT_EQ(app->screen.id(), ScreenId::Building);
    ASSERT_TRUE(app->game->location);
    // The expected tab is worked out from the location the hero is in, so the test does not depend
    // on which kind of building stands at 9, 6. The two tabs are compared as numbers.
    const auto tab = rules::town::first_tab(app->game->world.locations[*app->game->location],
                                            *app->game->content);
    ASSERT_TRUE(tab);
    EXPECT_EQ(static_cast<std::uint8_t>(app->screen.get<ui::screens::Building>()->view.tab),
              static_cast<std::uint8_t>(*tab));
}

TEST_F(StagingReplay, EndsInTheBattleMet) {
    const auto replay = list({NEW_GAME, R"({"op":"click_map","x":12,"y":9})"});
    // No step is given, so the click is the last action played and the app is left on the screen
    // it led to.
    ASSERT_TRUE(snap::stage_replay(*app, std::nullopt));
    ASSERT_EQ(app->screen.id(), ScreenId::Battle);
    const auto* battle = app->screen.get<ui::screens::Battle>();
    ASSERT_TRUE(battle->view);
    EXPECT_FALSE(battle->view->battle.fighters.empty());
}

// Watch staging over replays recorded here from scripted demo games.
struct StagingWatch : staging_test::StagingApp {
    void SetUp() override {
        // The base must run first, as it provides the app whose content is replaced on the next
        // line.
        StagingApp::SetUp();
        app->content = load_test::demo_content();
    }
    // Records a game and returns the path of its replay. The recording has to be finished before
    // the file is watched, and it stays in the member so that it outlives this call. Calling it
    // again replaces the earlier recording.
    std::string record(bool battle) {
        recorded.emplace(battle);
        recorded->walk_and_wait();
        if (battle) recorded->fight();
        recorded->finish();
        return recorded->path.string();
    }
    std::optional<watch_test::Recorded> recorded;
    // Looked up anew on each call, because staging can put a new screen in place. It may be called
    // just while the watch screen is showing, since neither pointer is checked.
    ui::watch::WatchView& view() { return *app->screen.get<ui::screens::Watch>()->view; }
};

TEST_F(StagingWatch, StepsSetTheViewInOrder) {
    EnvVar replay("MORVEK_WATCH", record(false));
    ASSERT_TRUE(snap::stage_watch(*app, "day=0"));
    ASSERT_EQ(app->screen.id(), ScreenId::Watch);
    EXPECT_EQ(view().player.pos.seg, 0u);
    EXPECT_EQ(app->screens_content, app->content);
    ASSERT_TRUE(snap::stage_watch(*app, "speed=9"));
    // 9 is above the highest speed and is brought down to 4.
    EXPECT_EQ(view().speed, 4);
    ASSERT_TRUE(snap::stage_watch(*app, "speed=+2"));
    EXPECT_EQ(view().speed, 2);
    // Empty entries between commas are skipped, so this is the same as play alone.
    ASSERT_TRUE(snap::stage_watch(*app, ",,play,"));
    EXPECT_TRUE(view().playing);
    ASSERT_TRUE(snap::stage_watch(*app, "drift"));
    EXPECT_EQ(view().mode, ui::watch::WatchMode::Ended);
    EXPECT_FALSE(view().playing);
    // A copy of the position, kept to compare with after the view has been staged again.
    const auto end = view().player.pos;
    // Back to the first day from the end.
    ASSERT_TRUE(snap::stage_watch(*app, "drift,day=0"));
    EXPECT_EQ(view().mode, ui::watch::WatchMode::Map);
    EXPECT_LT(view().player.pos.index, end.index);
    const auto screen = app->screen.id();
    // Numbers may not be negative or have a space in front, and names are matched by case. A day
    // without its equals sign is an unknown step, not a bad day, and a valid step before a wrong
    // one does not save the text.
    for (const auto& [steps, error] : std::vector<std::pair<std::string, std::string>>{
             {"speed=-1", "bad speed"},
             {"day= 1", "bad day"},
             {"Play", "unknown watch step Play"},
             {"play,day", "unknown watch step day"},
             {"pace=3", "unknown watch step pace=3"}}) {
        const auto staged = snap::stage_watch(*app, steps);
        ASSERT_FALSE(staged) << steps;
        EXPECT_EQ(staged.error(), error);
    }
    EXPECT_EQ(app->screen.id(), screen);
    app->content.reset();
    EXPECT_EQ(snap::stage_watch(*app, std::nullopt).error(), "no install");
}

TEST_F(StagingWatch, BattleStopsAtTheOffer) {
    EnvVar replay("MORVEK_WATCH", record(true));
    ASSERT_TRUE(snap::stage_watch(*app, "battle"));
    EXPECT_EQ(view().mode, ui::watch::WatchMode::Offer);
    // The drift step gets to the end here because skip-battle has first answered the offer at
    // which battle stops.
    ASSERT_TRUE(snap::stage_watch(*app, "battle,skip-battle,drift"));
    EXPECT_EQ(view().mode, ui::watch::WatchMode::Ended);
}

TEST_F(StagingWatch, CorruptStopsAtTheDivergence) {
    // The recording is made by hand instead of through record, because the checkpoint has to be
    // asked for between the two walks.
    recorded.emplace(false);
    recorded->walk_and_wait();
    rules::recording::hook::HOOK.slot().checkpoint_wanted = true;  // a keyframe mid-way
    recorded->frames(50);
    recorded->walk_and_wait();
    recorded->finish();
    const std::string path = recorded->path.string();
    const auto file = recorded->file();
    ASSERT_FALSE(file.segments.empty());
    // The corrupt step needs a second keyframe, so its absence should fail here and not further
    // down as a staging error.
    ASSERT_GE(file.segments.front().keyframes.size(), 2u) << "the recording has a second keyframe";
    EnvVar replay("MORVEK_WATCH", path);
    // The untouched file is played first. As it reaches its end, the drift found below can be put
    // down to the corrupt step.
    ASSERT_TRUE(snap::stage_watch(*app, "drift"));
    EXPECT_EQ(view().mode, ui::watch::WatchMode::Ended) << "the sound replay plays to its end";
    // The order matters: the damage must be in place before drift plays the replay.
    ASSERT_TRUE(snap::stage_watch(*app, "corrupt,drift"));
    EXPECT_EQ(view().mode, ui::watch::WatchMode::Drifted);
    EXPECT_TRUE(view().drift);
}

TEST_F(StagingWatch, CorruptNeedsASecondKeyframe) {
    recorded.emplace(false);
    // Two frames with no checkpoint asked for leave the first segment with fewer than two
    // keyframes.
    recorded->frames(2);
    recorded->finish();
    ASSERT_LT(recorded->file().segments.front().keyframes.size(), 2u);
    EnvVar replay("MORVEK_WATCH", recorded->path.string());
    EXPECT_EQ(snap::stage_watch(*app, "corrupt").error(), "no second keyframe");
    EXPECT_EQ(app->screen.id(), ScreenId::MainMenu);
    // Without the step the same replay opens.
    EXPECT_TRUE(snap::stage_watch(*app, std::nullopt));
}

TEST_F(StagingReplay, SampleRecordFillsFourDays) {
    auto g = snap::staged_game(*app, "Tale");
    ASSERT_TRUE(g);
    // With no army in the world the battles have no foe to name; the Isles game further down keeps
    // its armies and shows the other case.
    g->world.armies.clear();
    snap::sample_record(*g);
    ASSERT_EQ(g->chronicle.chapters.size(), 1u);
    const auto& chapter = g->chronicle.chapters.front();
    const std::uint64_t t0 = g->clock.whole();
    std::vector<std::uint64_t> battles, noons;
    for (const auto& e : chapter.entries) {
        if (const auto* b = std::get_if<rules::chronicle::Battle>(&e.kind)) {
            battles.push_back(e.at_minutes - t0);
            EXPECT_FALSE(b->foe) << "no army, no foe";
        }
        if (std::holds_alternative<rules::chronicle::Noon>(e.kind))
            noons.push_back(e.at_minutes - t0);
    }
    // One battle and one noon for each of four days, 1440 minutes apart: 500, 500 + 1440 = 1940,
    // and so on.
    EXPECT_EQ(battles, (std::vector<std::uint64_t>{500, 1940, 3380, 4820}));
    EXPECT_EQ(noons, (std::vector<std::uint64_t>{720, 2160, 3600, 5040}));
    EXPECT_EQ(chapter.route.size(), 160u);
    const auto hero = rules::game::tile(*g);
    EXPECT_TRUE(g->fog.explored(hero.x - 6, hero.y)) << "route cells are seen";
    // The map's one event text is noted on day 0, and again with its answer on day 1.
    std::size_t texts = 0;
    for (const auto& e : chapter.entries)
        if (const auto* t = std::get_if<rules::chronicle::Text>(&e.kind)) {
            ++texts;
            EXPECT_EQ(t->text, rules::chronicle::TextRef(std::uint16_t{1}));
        }
    EXPECT_GE(texts, 2u);
    // A map without event texts: number 1 is noted and answered on day 1 only.
    auto plain = snap::staged_game(*app, "Isles");
    ASSERT_TRUE(plain);
    snap::sample_record(*plain);
    std::vector<std::pair<std::uint64_t, std::optional<bool>>> notes;
    for (const auto& e : plain->chronicle.chapters.front().entries)
        if (const auto* t = std::get_if<rules::chronicle::Text>(&e.kind)) {
            EXPECT_EQ(t->text, rules::chronicle::TextRef(std::uint16_t{1}));
            notes.emplace_back(e.at_minutes - plain->clock.whole(), t->answer);
        }
    // 1760 is 1440 + 320, so the note falls on day 1. The single pair also shows that nothing was
    // noted on day 0, and true is the answer given.
    EXPECT_EQ(notes, (std::vector<std::pair<std::uint64_t, std::optional<bool>>>{{1760, true}}));
    bool foe = false;
    for (const auto& e : plain->chronicle.chapters.front().entries)
        if (const auto* b = std::get_if<rules::chronicle::Battle>(&e.kind))
            foe = b->foe.has_value();
    EXPECT_TRUE(foe) << "the world's first army is the foe";
}

}  // namespace staging_replay_tests
}  // namespace
