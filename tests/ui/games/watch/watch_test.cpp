// The watch screen over replays recorded here from scripted demo games:
// opening and what it leaves behind, frame budgets, battle offers, watched
// battles with a cut action or a retreat, heal and drift lines, seeks, leaving;
// the bar's tables and the notices; the running game's record; and reviewed
// pictures of its frames, wide and narrow.
#include "ui/games/watch/watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "rules/battle/ai.h"
#include "rules/day/battle.h"
#include "rules/day/step.h"
#include "rules/day/wait.h"
#include "rules/game/routes.h"
#include "rules/recording/session.h"
#include "rules/recording/tape.h"
#include "rules/save/folders.h"
#include "rules/save/load_helpers.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "support/support.h"
#include "ui/art/assets.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/dialog.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/display/display_follow.h"
#include "ui/draw/pan_fake.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/watch/watch_fixture.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/map_state.h"
#include "ui/session/session_recording.h"
#include "ui/shell/forget_window.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {
namespace watch_tests {

namespace uw = ui::watch;
namespace rw = rules::recording::watch;
namespace rr = rules::recording;
using load_test::demo_content;
using testing_support::TempDir;
using watch_test::Recorded;

// The app's assets without the older game's art.
const ui::assets::Assets& no_art() {
    // Built on the first call and kept for the whole run, so the reference handed to each frame
    // stays valid and a default-made set of assets is shared by all tests.
    static const ui::assets::Assets assets;
    return assets;
}

std::unique_ptr<uw::WatchView> view_of(rr::file::ReplayFile f) {
    auto v = uw::WatchView::with_player(
        rw::ReplayPlayer(std::move(f), demo_content(), std::nullopt, nullptr));
    // An ASSERT needs a function that returns void, so a failed opening is only noted here and
    // null goes back. A caller that means to stop there must check the pointer itself, as most
    // tests do with ASSERT_TRUE(v).
    EXPECT_TRUE(v) << (v ? "" : v.error());
    return v ? std::move(*v) : nullptr;
}

// Ticks of 0.1 s until the mode is no longer `from` (at most n).
void tick_while(uw::WatchView& v, uw::WatchMode from, int n = 100000) {
    // The cap keeps a watch that never changes mode from hanging the run: the loop just ends, and
    // the caller's check of the mode then fails. The time goes straight to tick, so nothing is
    // drawn on the way.
    for (int i = 0; i < n && v.mode == from; ++i) v.tick(0.1f);
}

// A seek from the start to the record's last entry.
void seek_to_end(uw::WatchView& v) {
    // Needs at least one segment and at least one entry in the last one, since size() - 1 of an
    // empty list would wrap round to a huge index.
    const std::size_t last = v.player.segments.back().entries.size() - 1;
    // begin_seek_place gives back a drift if the seek cannot start and nothing otherwise.
    // begin_seek_or_stay turns that into the mode: Drifted for a drift, Seeking while there is
    // still way to go, and Map when the place is reached already.
    v.begin_seek_or_stay(v.player.begin_seek_place(v.player.segments.size() - 1, last));
}

// --- Drawing -----------------------------------------------------------------

class Watch : public ::testing::Test {
  protected:
    pan_test::Frame pan_frame;
    static constexpr int W = 1280;
    static constexpr int H = 800;
    // The window is opened once and serves the whole suite, so what one test leaves in the global
    // slots would reach the next. That is why SetUp and TearDown both reset them.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(W, H));
        sharp_test::reset_context();
    }
    static void TearDownTestSuite() {
        sharp_test::reset_context();
        gfx::close_window();
    }
    void SetUp() override {
        // Watched battles step by the clock's fixed step, the frames' 0.1 s.
        shot_ = ui::clock::SHOT.load();
        // SHOT and STEP are globals of the process. The old SHOT was kept in shot_ just above and
        // goes back in TearDown, while STEP goes back to a plain 1/60.
        ui::clock::SHOT.store(true);
        ui::clock::STEP.store(0.1);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        // The global slot now points into this fixture object, so TearDown has to clear it before
        // the object and its store are gone.
        ui::chrome::detail::PRELOADER.slot() = &store;
        ui::frame_state::SCREEN.slot() = {float(W), float(H), 1.0f};
        ui::display::DP.store(0.0f);
        // A fresh input state: a window size seen by an earlier suite would
        // start the virtual pointer in the middle of this one.
        ui::input::STATE.slot() = {};
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::OUTSIDE_TAP.slot() = false;
        // No pointer at an edge, no map camera to start the backdrops from,
        // and the map's switches of a new run.
        gfx::input_mut() = {};
        ui::world_view::LAST_CAM.slot().reset();
        // The exchange hands the current switches over for safekeeping and leaves default ones in
        // their place in one step. TearDown puts the kept ones back, so the tests neither depend
        // on the switches nor change them for later suites.
        switches_ = std::exchange(ui::display::map_switches(), {});
    }
    void TearDown() override {
        // The store is left to finish its work first, while the chrome and the slot that lead to
        // it are still in place. Only then is the slot set to null.
        store.wait_idle();
        chrome_test::reset_chrome();
        ui::chrome::detail::PRELOADER.slot() = nullptr;
        ui::frame_state::SCREEN.slot() = {};
        ui_test::forget_faces();
        ui::input::STATE.slot() = {};
        ui::widgets::BLOCKED.slot() = false;
        ui::widgets::SWALLOWED.slot() = false;
        ui::widgets::OUTSIDE_TAP.slot() = false;
        ui::display::DP.store(0.0f);
        // Opening a view and following a live game both work on this global hook. A fresh one
        // keeps a recording or a read-only count left by a failed test out of the next test.
        rr::hook::HOOK.slot() = rr::hook::Hook{};
        ui::clock::SHOT.store(shot_);
        ui::clock::STEP.store(1.0 / 60);
        gfx::input_mut() = {};
        ui::world_view::LAST_CAM.slot().reset();
        ui::display::map_switches() = switches_;
    }
    // One drawn frame of the view with no time passing.
    static std::pair<bool, gfx::Image> shot(uw::WatchView& v) {
        // The new frame and its input have to begin before the view draws, and the screen is read
        // back only after it has drawn. With a time of zero the watch does not move on, so a
        // picture shows the state just as the test set it. The flag returned is the view's wish to
        // leave.
        gfx::next_frame();
        ui::input::begin_frame({});
        const bool leave = v.frame(0.0f, no_art());
        return {leave, gfx::read_screen()};
    }
    static void same_as_reviewed(const gfx::Image& img, const std::string& name) {
        gfx_test::same_as_reviewed(img, "ui/games/watch/" + name);
    }

    // Must stand before store, which is initialised from it: members are made in the order they
    // are declared and destroyed in reverse.
    std::shared_ptr<chrome_test::CountingSeam> seam = std::make_shared<chrome_test::CountingSeam>();
    ka::preload::Preloader store{seam, false};
    bool shot_ = false;
    ui::display::MapSwitches switches_;
};

TEST_F(Watch, OpensAtTheStartAndPutsEverythingBackWhenDropped) {
    Recorded r;
    r.walk_and_wait();
    r.finish();
    // Values unlike the ones set below while the view is open ({1, 1}, 1, 1, 1), so that a view
    // which forgot to put them back would show as a difference.
    const rules::battle::PatchGlobals mine{{9, 8}, 7, 6, 5};
    {
        // (A demo game is made on a fresh hook.)
        rules::game::Game live = load_test::demo_game();
        rules_test::TapeLog tape;
        // Set before the view opens, because what a view puts back on its end is what it found at
        // its opening.
        rules::battle::set_patch_globals(mine);
        {
            // The view lives only in this inner block. Its destruction at the closing brace is
            // what is under test: right after it the globals must be back and the hook's read-only
            // count at 0, while the live game and the tape live on.
            auto v = view_of(r.file());
            ASSERT_TRUE(v);
            EXPECT_EQ(v->mode, uw::WatchMode::Map);
            EXPECT_FALSE(v->playing);
            EXPECT_TRUE(v->follow);
            EXPECT_EQ(v->multiplier(), 1);
            EXPECT_TRUE(v->player.heal);
            EXPECT_EQ(v->player.pos, (rw::Place{0, 0}));
            // The depth is a count, raised by the open view. While it is above zero the hook takes
            // nothing down, which the empty tape below confirms for the live game's begin_wait.
            EXPECT_EQ(rr::hook::HOOK.slot().read_only_depth, 1u);
            v->playing = true;
            v->speed = 4;
            for (int i = 0; i < 30 && v->mode == uw::WatchMode::Map; ++i) v->frame(0.1f, no_art());
            rules::battle::set_patch_globals(rules::battle::PatchGlobals{{1, 1}, 1, 1, 1});
            // Nothing the live game does now is recorded.
            rules::game::begin_wait(live, 5);
            EXPECT_TRUE(tape.actions().empty());
        }
        EXPECT_EQ(rules::battle::patch_globals(), mine);
        EXPECT_EQ(rr::hook::HOOK.slot().read_only_depth, 0u);
        rules::game::begin_wait(live, 6);
        EXPECT_EQ(tape.actions().size(), 1u) << "the live game's next action is recorded";
    }
    // A missing file: the player's text, and nothing changed.
    rules::battle::set_patch_globals(mine);
    auto missing =
        uw::WatchView::open(r.dir / "none.mvreplay", demo_content(), std::nullopt, nullptr);
    // Failure comes back as a value and not as an exception, so the error's text can be read and
    // the globals checked straight after it.
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
    EXPECT_EQ(rules::battle::patch_globals(), mine);
    EXPECT_EQ(rr::hook::HOOK.slot().read_only_depth, 0u);
    // A record whose start does not restore fails with the drift's debug text.
    auto bad = r.file();
    bad.segments.at(0).snapshot = {'x'};
    // Keyframes are cleared along with the one-byte snapshot, so that the segment holds no other
    // state to start from.
    bad.segments.at(0).keyframes.clear();
    auto broken = uw::WatchView::with_player(
        rw::ReplayPlayer(std::move(bad), demo_content(), std::nullopt, nullptr));
    ASSERT_FALSE(broken);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with these words. The rest of it is left open.
    EXPECT_EQ(broken.error().rfind("Drift { day: ", 0), 0u) << broken.error();
    EXPECT_EQ(rules::battle::patch_globals(), mine);
    EXPECT_EQ(rr::hook::HOOK.slot().read_only_depth, 0u);
}

TEST_F(Watch, FramesAdvanceWithinTheirBudget) {
    Recorded r;
    r.walk_and_wait();
    r.finish();
    auto v = view_of(r.file());
    ASSERT_TRUE(v);
    v->playing = true;
    const auto ticks = [&] { return v->player.player->ticks; };
    for (const std::uint8_t speed : {0, 2, 4}) {
        v->speed = speed;
        const auto before = ticks();
        v->frame(5.0f, no_art());  // clamped to 0.1 s
        // The last tick may run past the budget.
        const double most = 0.1 * uw::SPEEDS[speed] / rr::play::TICK_SECONDS + 1.5;
        // A frame is worth 0.1 s times the speed's multiplier, divided by the length of a tick.
        // The added 1.5 allows for the one tick that crosses the limit and for rounding. Had the 5
        // s not been clamped, the count could be up to fifty times the budget.
        EXPECT_LE(double(ticks() - before), most) << int(uw::SPEEDS[speed]);
        EXPECT_GT(ticks(), before);
    }
    const auto before = ticks();
    v->frame(-1.0f, no_art());
    EXPECT_EQ(ticks(), before) << "a negative time is no time";
    // A seek runs at 60 per second whatever the speed and the pause.
    v->playing = false;
    v->speed = 0;
    const auto& entries = v->player.segments.at(0).entries;
    v->begin_seek_or_stay(v->player.begin_seek_place(0, entries.size() / 2));
    // The half-way entry is far enough from the current place that a seek is really under way.
    // Were the target reached at once, the mode would be Map and the budget below would measure
    // nothing.
    ASSERT_EQ(v->mode, uw::WatchMode::Seeking);
    const auto from = ticks();
    v->frame(1.0f, no_art());
    EXPECT_LE(double(ticks() - from), 0.1 * 60 / rr::play::TICK_SECONDS + 1.5);
    // The lower bound holds only if the seek is still going after the frame. One that got to its
    // target early has stopped short of its budget, and its tick count says nothing about the
    // rate.
    if (v->mode == uw::WatchMode::Seeking) {
        // More ticks than 16× would give in the same 0.1 s, although the view is paused at its
        // lowest speed: the seek has a rate of its own.
        EXPECT_GT(double(ticks() - from), 0.1 * 16 / rr::play::TICK_SECONDS);
    }
}

TEST_F(Watch, OffersAreWatchedOrSkippedByTheSpeedAfterThreeSeconds) {
    Recorded r(true);
    r.fight();
    r.finish();
    const auto file = r.file();
    // The three speeds lie on both sides of the limit at 4×, where an unanswered offer turns from
    // watching into skipping. view_of takes the file by value, so every round plays its own copy.
    for (const std::uint8_t speed : {1, 2, 3}) {
        SCOPED_TRACE(int(uw::SPEEDS[speed]));
        auto v = view_of(file);
        ASSERT_TRUE(v);
        v->speed = speed;
        v->playing = true;
        tick_while(*v, uw::WatchMode::Map);
        ASSERT_EQ(v->mode, uw::WatchMode::Offer);
        ASSERT_TRUE(v->pending_battle);
        EXPECT_FLOAT_EQ(v->countdown, 3.0f);
        for (int i = 0; i < 29; ++i) v->tick(0.1f);
        EXPECT_EQ(v->mode, uw::WatchMode::Offer) << "2.9 s of clamped time";
        v->tick(0.1f);
        // Thirty steps of 0.1f need not add up to exactly 3, as 0.1 has no exact float. After the
        // thirtieth a tiny rest could remain, and the thirty-first tick gets past it without
        // doubt.
        v->tick(0.1f);
        EXPECT_FALSE(v->pending_battle);
        // Decided on the multiplier, not on the index in v->speed. A skipped battle leaves no
        // battle view and goes straight back to the map.
        if (uw::SPEEDS[speed] >= 4) {
            EXPECT_EQ(v->mode, uw::WatchMode::Map);
            EXPECT_FALSE(v->battle_view);
        } else {
            EXPECT_EQ(v->mode, uw::WatchMode::Watching);
            ASSERT_TRUE(v->battle_view);
            EXPECT_FALSE(v->battle_paused);
        }
    }
    {
        SCOPED_TRACE("watched to its end, the speed changed on the way");
        auto v = view_of(file);
        v->playing = true;
        tick_while(*v, uw::WatchMode::Map);
        // False means the battle is to be watched: the view goes from Offer to Watching without
        // waiting for the countdown.
        v->choose(false);
        ASSERT_EQ(v->mode, uw::WatchMode::Watching);
        // The battle's own keys are not the watcher's: Escape opens no exit
        // dialog, Q plays nothing out.
        ui::input::STATE.slot().injected_keys_last = {ui::widgets::keys::ESCAPE, 0x51};
        EXPECT_FALSE(v->frame(0.0f, no_art()));
        ui::input::STATE.slot().injected_keys_last.clear();
        ASSERT_TRUE(v->battle_view);
        EXPECT_FALSE(v->battle_view->exit_open);
        EXPECT_FALSE(v->battle_view->decided());
        EXPECT_FALSE(ui::widgets::BLOCKED.slot());
        EXPECT_EQ(v->battle_view->speed, 1);
        // speed is an index into SPEEDS and not the multiplier itself: index 3 stands for 8×. The
        // battle view gets the new speed only when the watch runs its next frame, so one is drawn,
        // with no time passing, before the check.
        v->speed = 3;
        shot(*v);
        EXPECT_EQ(v->battle_view->speed, 8);
        // Played step by step: each act is shown.
        int frames = 0;
        bool animated = false;
        for (; frames < 5000 && v->mode == uw::WatchMode::Watching; ++frames) {
            // Looked at before the frame is run, because the frame that ends the battle drops
            // battle_view, and with it fx. One frame with an animation is enough to show that the
            // acts were not just applied in a row.
            animated = animated || (v->battle_view && v->battle_view->fx);
            v->frame(0.1f, no_art());
        }
        EXPECT_TRUE(animated);
        EXPECT_GT(frames, 10);
        EXPECT_EQ(v->mode, uw::WatchMode::Map) << (v->drift ? rw::shown(*v->drift) : "");
        EXPECT_FALSE(v->player.player->game.foe) << "the battle resolved as recorded";
        EXPECT_EQ(v->speed, 3) << "the speed stays";
        tick_while(*v, uw::WatchMode::Map);
        // Reaching Ended with no drift shows that the record still fits the game after the watched
        // battle, so watching has left the same state that playing the record needs.
        EXPECT_EQ(v->mode, uw::WatchMode::Ended);
        EXPECT_FALSE(v->drift);
    }
    {
        SCOPED_TRACE("paused, then skipped");
        auto v = view_of(file);
        v->playing = true;
        tick_while(*v, uw::WatchMode::Map);
        v->choose(false);
        v->battle_paused = true;
        // battle_paused belongs to the watch. It takes a frame to reach the battle view's own
        // paused flag, which is why the flag is read only after this call.
        v->frame(0.1f, no_art());
        ASSERT_EQ(v->mode, uw::WatchMode::Watching);
        EXPECT_TRUE(v->battle_view->paused);
        v->skip_battle();
        EXPECT_FALSE(v->battle_view);
        EXPECT_EQ(v->mode, uw::WatchMode::Map) << (v->drift ? rw::shown(*v->drift) : "");
    }
}

TEST_F(Watch, ACutActionDriftsAndARecordedRetreatEndsTheBattle) {
    {
        Recorded r(true);
        r.fight();
        r.finish();
        auto f = r.file();
        auto& entries = f.segments.at(0).entries;
        // The player's last strike.
        const auto last = std::find_if(entries.rbegin(), entries.rend(), [](const auto& e) {
            // Entries are of several kinds. get_if gives null for the wrong one, so each step is
            // tried only if the one before it matched, and an entry that is no battle action falls
            // through to false.
            const auto* a = std::get_if<rr::stream::Action>(&e.item);
            const auto* b = a ? std::get_if<rr::actions::Battle>(&a->action) : nullptr;
            return b && std::holds_alternative<rr::actions::ActWith>(b->act);
        });
        ASSERT_NE(last, entries.rend());
        // A reverse iterator's base() is the element after the one it points at, so it is moved
        // one on first. With the strike at index 3, last.base() would be index 4 and
        // next(last).base() is index 3, the strike itself.
        entries.erase(std::next(last).base());
        auto v = view_of(std::move(f));
        v->playing = true;
        tick_while(*v, uw::WatchMode::Map);
        ASSERT_EQ(v->mode, uw::WatchMode::Offer);
        v->choose(false);
        for (int i = 0; i < 5000 && v->mode == uw::WatchMode::Watching; ++i)
            v->frame(0.1f, no_art());
        // With its action gone the battle has nothing to go on with. The watch must say so by a
        // drift, not wait forever, and the bound of 5000 frames makes a wait show up here as the
        // wrong mode.
        ASSERT_EQ(v->mode, uw::WatchMode::Drifted);
        ASSERT_TRUE(v->drift);
        EXPECT_EQ(v->drift->reason, "the battle waits for a recorded action it does not have");
        // The drift carries the player's present place and the version from the record's head, and
        // the battle view is given up with playing switched off.
        EXPECT_EQ(v->drift->at, v->player.pos);
        EXPECT_EQ(v->drift->version, v->player.head.morvek);
        EXPECT_FALSE(v->battle_view);
        EXPECT_FALSE(v->playing);
    }
    // A retreat can come before the battle has begun or after the enemy has moved, and both must
    // lead back to the map with no foe left. The record is then played on to its end to show that
    // the state after the retreat fits too.
    for (const bool arranging : {false, true}) {
        SCOPED_TRACE(arranging ? "left while arranging" : "left after the enemy's moves");
        Recorded r(true);
        r.retreat(arranging);
        r.finish();
        auto v = view_of(r.file());
        v->playing = true;
        tick_while(*v, uw::WatchMode::Map);
        ASSERT_EQ(v->mode, uw::WatchMode::Offer);
        v->choose(false);
        for (int i = 0; i < 5000 && v->mode == uw::WatchMode::Watching; ++i)
            v->frame(0.1f, no_art());
        EXPECT_EQ(v->mode, uw::WatchMode::Map) << (v->drift ? rw::shown(*v->drift) : "");
        EXPECT_FALSE(v->drift);
        EXPECT_FALSE(v->player.player->game.foe) << "the hero left the battle";
        tick_while(*v, uw::WatchMode::Map);
        EXPECT_EQ(v->mode, uw::WatchMode::Ended) << (v->drift ? rw::shown(*v->drift) : "");
    }
}

TEST_F(Watch, HealAndDriftLinesSeeksAndLeaving) {
    Recorded r;
    r.walk_and_wait();
    r.finish();
    auto v = view_of(r.file());
    ASSERT_TRUE(v);
    v->player.notes.push_back(rw::Drift{3, "1.7.1", {0, 5}, "first"});
    v->player.notes.push_back(rw::Drift{4, "1.7.1", {0, 9}, "two\nlines"});
    testing::internal::CaptureStderr();
    v->tick(0.0f);
    // The second tick shows that a note is logged once only: the count of line ends below would be
    // 4 if the notes were written again.
    v->tick(0.0f);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("replay healed at Place { seg: 0, index: 5 }, day 3: first\n"),
              std::string::npos)
        << logged;
    // The line break inside the reason is written as a backslash and an n, so each note keeps to
    // one line of the log.
    EXPECT_NE(logged.find("replay healed at Place { seg: 0, index: 9 }, day 4: two\\nlines\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2) << logged;

    // A drift stops and opens the box; "Watch up to here" stands at the last
    // good place, paused.
    v->playing = true;
    for (int i = 0; i < 20; ++i) v->tick(0.1f);
    // Taken after two seconds of play, so that the place to come back to is one the player itself
    // reached.
    const rw::Place good = v->player.last_applied;
    testing::internal::CaptureStderr();
    v->stop_at_drift(rw::Drift{4, "1.7.1", good, "bad\nhash"});
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("\nhash"), std::string::npos);
    EXPECT_EQ(v->mode, uw::WatchMode::Drifted);
    EXPECT_FALSE(v->playing);
    v->toasts.push_back({"note", 5.0f});
    // Switched on again only to show that watch_up_to_here pauses by itself. stop_at_drift had
    // already turned it off.
    v->playing = true;
    v->watch_up_to_here();
    EXPECT_FALSE(v->playing);
    EXPECT_FALSE(v->drift);
    EXPECT_TRUE(v->toasts.empty());
    // Going back to the last good place is an ordinary seek, so it takes ticks. The place and the
    // mode are right only once it is over.
    tick_while(*v, uw::WatchMode::Seeking);
    EXPECT_EQ(v->player.pos, good);
    EXPECT_EQ(v->mode, uw::WatchMode::Map);

    // A seek reached at once still clears notices and the drift.
    v->toasts.push_back({"note", 5.0f});
    v->drift = rw::Drift{};
    v->mode = uw::WatchMode::Drifted;
    v->player.seek.reset();
    EXPECT_FALSE(v->player.begin_seek_place(0, 0));
    // No drift to report and no seek left to run means that the place has been reached. The view
    // then goes to Map, never through Seeking, but still has to do the clearing that a longer seek
    // does.
    v->begin_seek_or_stay(std::nullopt);
    EXPECT_EQ(v->mode, uw::WatchMode::Map);
    EXPECT_TRUE(v->toasts.empty());
    EXPECT_FALSE(v->drift);
    // A failed seek is a drift.
    v->begin_seek_or_stay(rw::Drift{0, "1.7.1", {}, "no checkpoint"});
    EXPECT_EQ(v->mode, uw::WatchMode::Drifted);

    // Escape leaves but in a watched battle or under a modal layer or a used key.
    struct Case {
        uw::WatchMode mode;
        bool blocked;
        bool swallowed;
        bool leaves;
    };
    for (const auto& c : {Case{uw::WatchMode::Map, false, false, true},
                          Case{uw::WatchMode::Ended, false, false, true},
                          Case{uw::WatchMode::Drifted, false, false, true},
                          Case{uw::WatchMode::Watching, false, false, false},
                          Case{uw::WatchMode::Map, true, false, false},
                          Case{uw::WatchMode::Map, false, true, false}}) {
        for (const auto key : {ui::widgets::keys::ESCAPE, ui::widgets::keys::BACK}) {
            // Set anew for each key, since the frame before may have changed the mode. The
            // Watching case has no battle view at all, and even so Escape must not leave.
            v->mode = c.mode;
            v->battle_view.reset();
            ui::input::STATE.slot().injected_keys_last = {key};
            ui::widgets::BLOCKED.slot() = c.blocked;
            // BLOCKED stands for a modal layer above the screen and SWALLOWED for a key already
            // used. Either one keeps the key from the watch, and both are cleared after each frame
            // so that no case colours the next.
            ui::widgets::SWALLOWED.slot() = c.swallowed;
            EXPECT_EQ(v->frame(0.0f, no_art()), c.leaves) << int(c.mode) << " " << key;
            ui::widgets::BLOCKED.slot() = false;
            ui::widgets::SWALLOWED.slot() = false;
            ui::input::STATE.slot().injected_keys_last.clear();
        }
    }
    v->mode = uw::WatchMode::Map;
    // The counterpart to the table: the same mode that leaves on Escape stays when no key is
    // pressed.
    EXPECT_FALSE(v->frame(0.0f, no_art()));
}

TEST_F(Watch, WithoutAGameTheScreenIsClearedAndBattlesGoBack) {
    Recorded r;
    r.walk_and_wait();
    r.finish();
    auto v = view_of(r.file());
    ASSERT_TRUE(v);
    // Only the game inside the player is taken away. The view stays, and has to draw and tick
    // without touching what is gone.
    v->player.player.reset();
    v->mode = uw::WatchMode::Ended;
    const auto [leave, img] = shot(*v);
    EXPECT_FALSE(leave);
    // The shift drops the lowest byte of the pixel and leaves its 24 bits of colour. The point is
    // in the middle of the width and a third of the way down, away from the bar at the bottom.
    EXPECT_EQ(img.pixel(W / 2, H / 3) >> 8, 0x0a0c0au);
    // A watched battle without a game is handed back at once.
    v->battle_view = std::make_unique<uw::BattleView>(uw::BattleView::replay({}, {}));
    v->mode = uw::WatchMode::Watching;
    // There is no game for the battle to be played in, so this one frame must drop the battle view
    // and leave the Watching mode.
    v->frame(0.1f, no_art());
    EXPECT_FALSE(v->battle_view);
    EXPECT_NE(v->mode, uw::WatchMode::Watching);
}

TEST_F(Watch, NoticesComeFromThePlayersEventsInOrder) {
    Recorded r;
    r.walk_and_wait();
    r.finish();
    auto v = view_of(r.file());
    ASSERT_TRUE(v);
    auto& game = v->player.player->game;
    ASSERT_GE(game.world.locations.size(), 2u);
    v->speed = 1;
    v->toasts.push_back({"older", 0.5f});
    // Told as the world map tells them; a capture the map tells nothing of.
    v->player.player->events = {rules::game::Encounter{999}, rules::game::Captured{0},
                                rules::game::Met{999}};
    // The events are taken out of the game and turned into notices behind the one already there.
    // Each new one gets 1.0 s, the life that toast_life gives at 2×, and the capture adds none.
    v->pump(0.0f);
    EXPECT_TRUE(v->player.player->events.empty());
    const std::string a = "An army attacks!";
    const std::string b = "A meeting on the road: An army lets you pass.";
    EXPECT_EQ(v->toasts, (std::vector<uw::Toast>{{"older", 0.5f}, {a, 1.0f}, {b, 1.0f}}));
    // tick takes the half second whole, without the clamp to 0.1 s that frame applies. The older
    // notice had just 0.5 s left and goes, and the two others drop from 1.0 to 0.5.
    v->tick(0.5f);
    EXPECT_EQ(v->toasts, (std::vector<uw::Toast>{{a, 0.5f}, {b, 0.5f}}));
}

// --- Tables --------------------------------------------------------------------

TEST(WatchTables, DialogTextAndToastLife) {
    struct Case {
        std::string title;
        std::vector<std::string> lines;
        std::string want;
    };
    // The colon stands only between a title and a text. If either is missing, the other appears
    // alone, and with neither the result is empty.
    for (const auto& c :
         {Case{"Gate", {"It opens.", "Slowly."}, "Gate: It opens. Slowly."},
          Case{"Gate", {}, "Gate"}, Case{"", {"It opens.", "Slowly."}, "It opens. Slowly."},
          Case{"", {}, ""}}) {
        ui::dialog::Dialog d;
        d.title = c.title;
        d.lines = c.lines;
        EXPECT_EQ(uw::dialog_text(d), c.want);
    }
    ui::dialog::Dialog marked;
    marked.title = "Old";
    marked.text = "*First line\r\nsecond";
    // The text may come as one string instead of lines. Its leading asterisk is dropped, and the
    // carriage return and line feed together become a single space.
    EXPECT_EQ(uw::dialog_text(marked), "Old: First line second");

    const std::vector<std::pair<std::uint8_t, float>> life = {
        {1, 2.0f}, {2, 1.0f}, {4, 0.6f}, {8, 0.6f}, {16, 0.6f}};
    // The values follow 2 s divided by the multiplier, but not below 0.6 s: 2 / 2 gives 1.0, while
    // 2 / 4 would be 0.5 and is raised to 0.6, so a notice can still be seen at high speed.
    for (const auto& [m, s] : life) EXPECT_FLOAT_EQ(uw::toast_life(m), s) << int(m);
}

TEST(WatchTables, BarLayouts) {
    const auto wide = uw::bar_layout(1280, 800, 0, 1);
    EXPECT_FALSE(wide.narrow);
    EXPECT_EQ(wide.bar, (gfx::Rect{0, 744, 1280, 56}));
    // The track takes what the fixed parts leave, with gaps of 4: the day label ends at 354 + 96 =
    // 450, so it starts at 454, and it ends at 926, 4 before the follow button at 930.
    EXPECT_EQ(wide.track, (gfx::Rect{454, 752, 472, 40}));
    EXPECT_EQ(wide.play, (gfx::Rect{6, 750, 84, 44}));
    EXPECT_EQ(wide.tabs[4], (gfx::Rect{302, 750, 48, 44}));
    EXPECT_EQ(wide.day, (gfx::Rect{354, 750, 96, 44}));
    EXPECT_EQ(wide.follow, (gfx::Rect{930, 750, 210, 44}));
    EXPECT_EQ(wide.exit, (gfx::Rect{1144, 750, 130, 44}));

    const auto tall = uw::bar_layout(900, 1600, 2, 1);
    EXPECT_TRUE(tall.narrow);
    EXPECT_TRUE(tall.touch);
    EXPECT_EQ(tall.u, 2);
    // With u = 2 three rows are stacked: margin 12, track 80, gap 16, buttons 88, gap 16, buttons
    // 88, margin 12. That makes 312, and 1600 - 312 = 1288 is the top.
    EXPECT_EQ(tall.bar, (gfx::Rect{0, 1288, 900, 312}));
    EXPECT_EQ(tall.track, (gfx::Rect{12, 1300, 876, 80}));
    EXPECT_EQ(tall.play, (gfx::Rect{12, 1396, 168, 88}));
    // 232 is the width the five tabs cannot have: margin 12, play button 168, a gap of 8 after it,
    // four gaps of 8 between the tabs, and margin 12. The other 668 make 133.6 for each tab.
    const float t = (900 - 232) / 5.0f;
    EXPECT_FLOAT_EQ(tall.tabs[0].w, t);
    EXPECT_FLOAT_EQ(tall.tabs[4].x + tall.tabs[4].w, 900 - 12);
    EXPECT_EQ(tall.day, (gfx::Rect{12, 1500, 300, 88}));
    EXPECT_EQ(tall.follow, (gfx::Rect{320, 1500, 360, 88}));
    EXPECT_EQ(tall.exit, (gfx::Rect{688, 1500, 200, 88}));
    EXPECT_TRUE(uw::bar_layout(990, 800, 0, 1).narrow) << "under 1000 u wide";
    // 1600 pixels at 1.5 to the unit are about 1067 units, over the limit of 1000. Touch alone
    // does not make the bar narrow.
    EXPECT_FALSE(uw::bar_layout(1600, 900, 1.5f, 1).narrow) << "a touch screen held sideways";
}

// Only the day and the entry's index differ between the marks of these tests. The place is in
// segment 0 throughout, and the names are fixed so that the lines of text can be compared.
rw::Mark battle(std::uint64_t day, std::size_t index) {
    return rw::Mark{
        rw::BattleMark{{"Knight"}, {"Orc", "Wolf"}, rules::battle::Team::Player}, day, {0, index}};
}

TEST(WatchTables, MarksOnTheTrack) {
    const gfx::Rect track{100, 0, 400, 40};
    const float inset = 0.35f * 40;
    // A single day: every mark at the left end, a click seeks to that day.
    const std::vector<rw::Mark> one = {battle(5, 0), {rw::Victory{}, 5, {0, 1}}};
    // With the first day equal to the last there is no span to spread the marks over, so both
    // stand at the track's start plus the inset: 100 + 14 = 114.
    EXPECT_EQ(uw::mark_xs(one, 5, 5, track), (std::vector<float>{100 + inset, 100 + inset}));
    EXPECT_EQ(uw::day_at(450, track, 5, 5), 5u);
    EXPECT_EQ(uw::day_label(5, 5), "Day 1");
    // Days are counted from the record's first, which is day 1: 7 gives 7 - 5 + 1 = 3. A day
    // before the first is shown as day 1 too, where an unsigned subtraction would wrap.
    EXPECT_EQ(uw::day_label(3, 5), "Day 1");
    EXPECT_EQ(uw::day_label(7, 5), "Day 3");

    // Two a day make one tick of two; 5 u apart one tick, 7 u apart two.
    const std::vector<rw::Mark> marks = {battle(1, 0), battle(1, 1), battle(2, 2), battle(3, 3)};
    for (const float u : {1.0f, 2.0f}) {
        const std::vector<float> xs = {200, 200, 200 + 5 * u, 200 + 12 * u};
        const auto groups = uw::clusters(marks, xs, u);
        ASSERT_EQ(groups.size(), 2u) << u;
        EXPECT_EQ(groups[0].marks, (std::vector<std::size_t>{0, 1, 2}));
        // A cluster stands at the mean of its marks: (200 + 200 + 200 + 5u) / 3. The last mark is
        // 7u from its nearest neighbour and stays apart. The run with u = 2 shows that the joining
        // distance grows with the unit.
        EXPECT_FLOAT_EQ(groups[0].x, 200 + 5 * u / 3);
        EXPECT_EQ(groups[1].marks, (std::vector<std::size_t>{3}));
    }
    // Sorted by x, equal x in record order.
    const auto sorted = uw::clusters(marks, {300, 100, 300, 500}, 1);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].marks, (std::vector<std::size_t>{1}));
    // The two marks at 300 are not neighbours in the record, yet they join once sorted. The
    // cluster keeps their indices into the original list, so marks can still be looked up by them.
    EXPECT_EQ(sorted[1].marks, (std::vector<std::size_t>{0, 2}));

    // Twelve battles: ten day lines and "…".
    std::vector<rw::Mark> twelve;
    for (std::size_t i = 0; i < 12; ++i) twelve.push_back(battle(10 + i, i));
    const auto big = uw::clusters(twelve, std::vector<float>(12, 200), 1);
    ASSERT_EQ(big.size(), 1u);
    const auto lines = uw::cluster_lines(twelve, big[0], 10);
    // One heading, ten days and the closing dots. The heading counts all twelve battles, including
    // the two that get no line.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0].text, "Battles: 12");
    EXPECT_EQ(lines[1].text, "Day 1: Knight - Orc, Wolf");
    EXPECT_EQ(lines[10].text, "Day 10: Knight - Orc, Wolf");
    EXPECT_EQ(lines[11].text, "…");
    EXPECT_EQ(uw::mark_lines({rw::Taken{"Fort"}, 12, {}}, 10)[0].text, "Taken: Fort");
    EXPECT_EQ(uw::mark_lines({rw::HeroFell{}, 12, {}}, 10)[1].text, "Day 3");

    // An event mark within 9 pixels wins over a nearer cluster.
    const std::vector<rw::Mark> mixed = {
        battle(1, 0), {rw::Taken{"Fort"}, 1, {0, 1}}, {rw::Victory{}, 1, {0, 2}}};
    const std::vector<float> at = {200, 208, 208};
    const auto groups = uw::clusters(mixed, at, 1);
    auto hit = uw::pointed(mixed, at, groups, 200);
    // The pointer is right on the battle at 200, but the event marks at 208 are only 8 away and
    // come first. Both are equally near, so the one with the lower index is taken.
    EXPECT_EQ(hit.mark, std::optional<std::size_t>(1)) << "the earlier of a tie";
    EXPECT_FALSE(hit.cluster);
    hit = uw::pointed(mixed, at, groups, 191);
    EXPECT_FALSE(hit.mark);
    // At 191 the event marks are 17 away, out of their reach, so the cluster gets its turn. At
    // 180, below, neither is near enough.
    EXPECT_EQ(hit.cluster, std::optional<std::size_t>(0));
    hit = uw::pointed(mixed, at, groups, 180);
    EXPECT_FALSE(hit.mark || hit.cluster);

    // The day seek rounds halves away from zero.
    const gfx::Rect ten{0, 0, 100, 40};
    // The whole width of 100 stands for ten days: 24 is 2.4 and goes to 2, 25 is 2.5 and goes to
    // 3, 75 is 7.5 and goes to 8. Points outside the track are held to its ends, so -5 gives 0 and
    // 150 gives 10.
    for (const auto& [x, day] : std::vector<std::pair<float, std::uint64_t>>{
             {24, 2}, {25, 3}, {26, 3}, {75, 8}, {-5, 0}, {150, 10}})
        EXPECT_EQ(uw::day_at(x, ten, 0, 10), day) << x;
    // The days are unsigned, so the length of a reversed range would wrap to a huge number. The
    // answer is the first day, whatever the click.
    EXPECT_EQ(uw::day_at(50, ten, 9, 4), 9u) << "a last day before the first";
}

TEST(WatchTables, NoticeBoxes) {
    const auto l = uw::bar_layout(1280, 800, 0, 1);
    const auto boxes = uw::toast_boxes({100, 5000}, l);
    ASSERT_EQ(boxes.size(), 2u);
    // The box is the text's width of 100 plus 24 of padding, centred. A text of 5000 cannot fit
    // and its box is held to the window less 8 on each side.
    EXPECT_EQ(boxes[0], (gfx::Rect{(1280 - 124) / 2.0f, 8, 124, 1.8f * 16}));
    EXPECT_EQ(boxes[1].w, 1280 - 16);
    EXPECT_EQ(boxes[1].x, 8);
    EXPECT_FLOAT_EQ(boxes[1].y, 8 + 1.8f * 16 + 4);
    // A notice wrapped to three lines takes the width and grows by two
    // lines; the next one stands below it.
    const auto wrapped = uw::toast_boxes({900, 100}, l, {3, 1});
    ASSERT_EQ(wrapped.size(), 2u);
    // At 900 the text alone would not need the full width. It is the line count of 3 that widens
    // the box, and each line after the first adds one toast_step to its height.
    EXPECT_EQ(wrapped[0], (gfx::Rect{8, 8, 1280 - 16, 1.8f * 16 + 2 * uw::toast_step(l)}));
    EXPECT_FLOAT_EQ(wrapped[1].y, 8 + wrapped[0].h + 4);
    EXPECT_FLOAT_EQ(wrapped[1].h, 1.8f * 16);
}

// --- The running game's record ----------------------------------------------

TEST_F(Watch, TheRunningGamesRecordUpToNow) {
    TempDir saves;
    TempDir install;
    testing_support::EnvVar save_dir("MORVEK_SAVE_DIR", saves.path().string());
    rules::save::forget_claims();
    std::filesystem::create_directories(install.path() / "Maps_Rus");
    rules::save::set_install(install.path());
    std::unique_ptr<ui::Screen> back = std::make_unique<ui::Screen>(ui::screens::Hero{});
    {
        // back is passed by reference and belongs to the caller until the opening succeeds. On
        // failure it must still hold the Hero screen, so the player can stay there; on success,
        // below, it is moved into the watch's next.
        auto none = uw::open_record(demo_content(), nullptr, back);
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error(), "this game keeps no record");
        ASSERT_TRUE(back && back->is<ui::screens::Hero>());
    }
    std::optional<rules::game::Game> game = load_test::demo_game();
    ui::audio::Settings settings;
    settings.record_game = true;
    ui::recording::follow(game, settings);
    const auto at = game->world.map.tile_at(game->pos.first, game->pos.second);
    // The second tile is tried only if no way to the first is found. One of them has to work, or
    // the hero would stand still and the record would hold no walk.
    ASSERT_TRUE(rules::game::set_destination(*game, {at.x + 3, at.y}) ||
                rules::game::set_destination(*game, {at.x + 4, at.y}));
    for (int i = 0; i < 100; ++i) {
        (void)rules::game::tick_shown_within(*game, rr::play::TICK_SECONDS, [] { return true; });
        // Followed again after every tick, as a running program would do between frames, so that
        // the session keeps up with the game it records.
        ui::recording::follow(game, settings);
    }
    // The game is still running and its recording has not been quit, so this opens a record that
    // is not finished. It must play to what has happened so far and then count as ended.
    auto opened = uw::open_record(demo_content(), nullptr, back);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_FALSE(back);
    auto* w = opened->get<ui::screens::Watch>();
    ASSERT_TRUE(w && w->view && w->next);
    EXPECT_TRUE(w->next->is<ui::screens::Hero>());
    auto& v = *w->view;
    v.playing = true;
    v.speed = 4;
    tick_while(v, uw::WatchMode::Map);
    EXPECT_EQ(v.mode, uw::WatchMode::Ended) << (v.drift ? rw::shown(*v.drift) : "");
    ui::input::STATE.slot().injected_keys_last = {ui::widgets::keys::ESCAPE};
    EXPECT_TRUE(v.frame(0.0f, no_art()));
    ui::input::STATE.slot().injected_keys_last.clear();
    // Overwriting the result destroys the watch screen and its view, which holds the hook
    // read-only while it lives. That has to happen before the recording is quit, and v must not be
    // used from here on.
    opened = base::err(std::string());
    ui::recording::quit(game);
    rules::save::clear_install();
    rules::save::forget_claims();
}

// --- Pictures -----------------------------------------------------------------

// The frames of one record in every state worth a look.
void pictures(uw::WatchView& v, const std::string& size,
              const std::function<std::pair<bool, gfx::Image>(uw::WatchView&)>& shot,
              const std::function<void(const gfx::Image&, const std::string&)>& check) {
    // The states build on one another: the offer leads to the battle, skipping it to the map, and
    // from there come the seek and the drift. A failed ASSERT ends only this function, so later
    // pictures are not taken from the wrong state.
    v.playing = true;
    tick_while(v, uw::WatchMode::Map);
    ASSERT_EQ(v.mode, uw::WatchMode::Offer);
    // Written by hand so that the picture shows two notices whatever the game has told by then.
    // They are cleared after the shot to keep them out of the next ones.
    v.toasts = {{"Taken: Fort Orlow", 2.0f}, {"Old Gate: The gate opens before you.", 2.0f}};
    check(shot(v).second, "offer-" + size + ".png");
    v.toasts.clear();
    v.choose(false);
    // One step of time lets the battle begin, so the picture is of a battle under way.
    v.frame(0.1f, no_art());
    ASSERT_EQ(v.mode, uw::WatchMode::Watching);
    check(shot(v).second, "battle-" + size + ".png");
    v.skip_battle();
    ASSERT_EQ(v.mode, uw::WatchMode::Map);
    v.playing = false;
    check(shot(v).second, "map-" + size + ".png");
    seek_to_end(v);
    ASSERT_EQ(v.mode, uw::WatchMode::Seeking);
    // shot passes no time, so the seek does not run on to its end while it is drawn.
    check(shot(v).second, "seeking-" + size + ".png");
    v.stop_at_drift(rw::Drift{1, "1.7.1", v.player.pos, "the state hashes differ"});
    check(shot(v).second, "drift-" + size + ".png");
}

TEST_F(Watch, PicturesWide) {
    Recorded r(true);
    r.fight();
    // Recorded after the fight, so that there are entries left beyond the battle and the seek to
    // the last one does not end at once.
    r.walk_and_wait();
    r.finish();
    auto v = view_of(r.file());
    ASSERT_TRUE(v);
    pictures(*v, "wide", shot, same_as_reviewed);
}

class WatchNarrow : public Watch {
  protected:
    // Hides the base's function of the same name, so this suite opens a window of 450 × 800
    // instead. The closing is inherited from Watch.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(450, 800));
        sharp_test::reset_context();
    }
    void SetUp() override {
        // The base goes first: it sets the screen to 1280 × 800 and DP to 0, and would overwrite
        // the two values below if it ran after them.
        Watch::SetUp();
        ui::frame_state::SCREEN.slot() = {450.0f, 800.0f, 1.0f};
        ui::display::DP.store(1.0f);
    }
};

TEST_F(WatchNarrow, PicturesNarrow) {
    Recorded r(true);
    r.fight();
    r.walk_and_wait();
    r.finish();
    auto v = view_of(r.file());
    ASSERT_TRUE(v);
    // Checked before the pictures, so that a change of the layout's limit shows as such and not
    // just as five pictures that differ.
    const auto l = uw::bar_layout(450, 800, 1, 1);
    EXPECT_TRUE(l.narrow);
    pictures(*v, "narrow", shot, same_as_reviewed);
}

}  // namespace watch_tests
}  // namespace
