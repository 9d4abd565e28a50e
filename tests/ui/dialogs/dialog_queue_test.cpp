// The dialog queue in the frame: the interrupted-session offer, due and held
// dialogs, the first-showing cues, the answers and the trailer's answers.
#include "ui/dialogs/dialog_queue.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../shell/task_fixture.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/game/start.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "support/support.h"
#include "ui/audio/cue.h"
#include "ui/core/clock.h"
#include "ui/shell/app/app.h"
#include "ui/shell/exit.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"

namespace {

namespace fs = std::filesystem;
namespace dq = ui::dialog_queue;
using ui::Screen;
using ui::ScreenId;
using ui::audio::Cue;
namespace screens = ui::screens;
namespace dialog = ui::dialog;

// Replaces two hooks of the app's table so that the answers can be tested without reading a save:
// each load is recorded by its path, and the end of a defeat is fixed to the main menu. The tests
// then read `loads` to see which file an answer chose.
struct LoadingNewGame {
    std::vector<std::string> loads;
    // While set, each stood-in load reports this text through `app.load_error`. It stays set after
    // a load, so later loads fail as well.
    std::optional<std::string> fails_with;
    // Stands in for the load and the defeat's screen.
    void stand_in(ui::App& app) {
        // The hook captures `this`, so the object must stay at one address for as long as the app
        // may call it. The fixture keeps it on the heap for that.
        app.table.games.load_game = [this](ui::App& a, const std::string& path) {
            loads.push_back(path);
            if (fails_with) a.load_error = fails_with;
        };
        // The result does not depend on the game, so a next screen of MainMenu in a test shows
        // that the defeat's closing went through this hook.
        app.table.games.defeat_end = [](ui::App&) -> std::optional<Screen> {
            return Screen(screens::MainMenu{});
        };
    }
};

// Calls the queue's functions directly on a bare app, with no task or window, so a test decides
// the screen, the time and the moment of each call. The clock, the cue list and the save state are
// shared by the whole process, which is why both constructor and destructor reset them.
class DialogQueue : public ::testing::Test {
  protected:
    // The members are all built before the body runs, so MORVEK_SAVE_DIR already names the
    // temporary folder when the save state is reset.
    DialogQueue() : save_dir("MORVEK_SAVE_DIR", saves.path().string()) {
        rules::save::clear_install();
        rules::save::forget_claims();
        new_game_fake = std::make_unique<LoadingNewGame>();
        new_game = new_game_fake.get();
        new_game->stand_in(app);
        // With the clock fixed, time is the frame count times the step: 20 frames of 0.05 make 1.0
        // s. A test moves time by storing a frame count, never by waiting.
        ui::clock::fixed::FIXED.store(true);
        ui::clock::FRAMES.store(0);
        ui::clock::STEP.store(0.05);
        ui::audio::CUES.slot().clear();
    }
    // Puts back the running clock and its step of 1/60, so a later test in the same process does
    // not inherit fixed time. The body runs before the members go, while the save folder is still
    // in place.
    ~DialogQueue() override {
        ui::clock::fixed::FIXED.store(false);
        ui::clock::FRAMES.store(0);
        ui::clock::STEP.store(1.0 / 60.0);
        ui::audio::CUES.slot().clear();
        rules::save::forget_claims();
    }
    // Sets only `app.game`; the screen stays as it was, so a test that needs the world map must
    // choose it itself.
    void start_game() {
        app.game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
    }
    // A session save and its marker, as a cut-off session leaves them.
    void leave_session() {
        // The app's own game serves as the source of the save and is dropped at the end, so that
        // the offer is made to an app with no game, as at a start.
        start_game();
        auto made = rules::save::session_json(*app.game);
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with no session written and the game still set.
        ASSERT_TRUE(made);
        ASSERT_TRUE(rules::save::write_session(saves.path(), made->first, made->second));
        app.game.reset();
    }
    // Copies the kinds in the order they were sounded and leaves the list untouched, so counts add
    // up over a test until the slot is cleared.
    std::vector<Cue::Kind> cues() const {
        std::vector<Cue::Kind> out;
        for (const Cue& c : ui::audio::CUES.slot()) out.push_back(c.kind);
        return out;
    }

    // Declared before `save_dir`, which is built from its path; members are built in this order
    // and destroyed in reverse, so the variable is put away before the folder.
    testing_support::TempDir saves;
    testing_support::EnvVar save_dir;
    ui::App app;
    std::unique_ptr<LoadingNewGame> new_game_fake;
    // Plain alias of the object owned by `new_game_fake`, for shorter access in the tests; it owns
    // nothing.
    LoadingNewGame* new_game = nullptr;
};

TEST_F(DialogQueue, ContinueOfferComesOncePerMarker) {
    leave_session();
    dq::offer_continue(app);
    ASSERT_EQ(app.dialogs.size(), 1u);
    const auto& d = app.dialogs.front();
    EXPECT_EQ(d.title, "Continue the game?");
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_TRUE(d.question);
    EXPECT_TRUE(d.continue_offer);
    // Making the offer uses up the marker but keeps the save, which the Yes answer still has to
    // load.
    EXPECT_FALSE(fs::exists(saves.path() / "session.live"));
    EXPECT_TRUE(fs::exists(saves.path() / "auto" / "session.mvsave"));
    // Once per install; and the next start finds no marker.
    dq::offer_continue(app);
    // Clearing the flag imitates a new start. The call before it was stopped with the flag set;
    // this next one can only be stopped by the missing marker, as the save file is still there.
    app.continue_checked = false;
    dq::offer_continue(app);
    EXPECT_EQ(app.dialogs.size(), 1u);
    EXPECT_TRUE(app.continue_checked);
}

TEST_F(DialogQueue, ContinueAnswersLoadTheSessionOrShowTheFailure) {
    leave_session();
    dq::offer_continue(app);
    // A copy, because clearing the queue destroys the dialog that `front()` refers to. The answer
    // function takes the dialog separately, so it need not be queued.
    dialog::Dialog offer = app.dialogs.front();
    app.dialogs.clear();
    std::optional<Screen> next;
    dq::answer(app, offer, dq::NO, next);
    EXPECT_TRUE(new_game->loads.empty());
    dq::answer(app, offer, dq::YES, next);
    ASSERT_EQ(new_game->loads.size(), 1u);
    EXPECT_EQ(fs::path(new_game->loads[0]), saves.path() / "auto" / "session.mvsave");
    EXPECT_TRUE(app.dialogs.empty());
    // The same offer answered Yes again, now with a failing load: the error text becomes the
    // single line of a new dialog under the offer's title, and `load_error` is emptied so that it
    // is not shown twice.
    new_game->fails_with = "Cannot load: damaged.";
    dq::answer(app, offer, dq::YES, next);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_EQ(app.dialogs.front().title, "Continue the game?");
    EXPECT_EQ(app.dialogs.front().lines, std::vector<std::string>{"Cannot load: damaged."});
    EXPECT_FALSE(app.load_error);
}

TEST_F(DialogQueue, FallenArmyDefeatIsDueAQuarterSecondLater) {
    start_game();
    app.screen = Screen(screens::WorldMap{});
    // The whole squad has to be down for the army to count as fallen; one game serves all the
    // calls below.
    for (auto& u : app.game->squad) u.hp = 0;
    ui::clock::FRAMES.store(20);  // 1.0 s
    dq::fallen_army(app, std::nullopt);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_TRUE(app.dialogs.front().defeat);
    // Queued at 1.0 s and due at 1.0 + 0.25 = 1.25 s. Until then the dialog sits in the queue, but
    // neither its cue nor its window may come.
    EXPECT_DOUBLE_EQ(*app.dialogs.front().not_before, 1.25);
    dq::first_cue(app);
    (void)dq::show_head(app);
    EXPECT_TRUE(cues().empty());
    EXPECT_FALSE(app.dialogs.front().announced);
    // 25 frames of 0.05 s make 1.25 s, exactly the due time, so the limit itself already counts as
    // due.
    ui::clock::FRAMES.store(25);
    dq::first_cue(app);
    EXPECT_EQ(cues().size(), 1u);
    EXPECT_TRUE(app.dialogs.front().announced);
    dq::first_cue(app);
    EXPECT_EQ(cues().size(), 1u) << "the cue sounds once";
    // Not on the battle screen, nor on the end screens the defeat's answer
    // leads to, nor with a next screen already chosen.
    app.dialogs.clear();
    app.screen = Screen(screens::Battle{});
    dq::fallen_army(app, std::nullopt);
    app.screen = Screen(screens::Summary{});
    dq::fallen_army(app, std::nullopt);
    app.screen = Screen(screens::Victory{});
    dq::fallen_army(app, std::nullopt);
    app.screen = Screen(screens::WorldMap{});
    // The squad is still fallen and the screen is the world map again, which queued a defeat
    // above; only the next screen passed in holds it back.
    dq::fallen_army(app, Screen(screens::Hero{}));
    EXPECT_TRUE(app.dialogs.empty());
}

// The defeat's Load follows the games folder: greyed with no save, offered
// once one is written, and its answer loads that save.
TEST_F(DialogQueue, DefeatOffersTheLastSaveOnceOneExists) {
    start_game();
    app.screen = Screen(screens::WorldMap{});
    for (auto& u : app.game->squad) u.hp = 0;
    dq::fallen_army(app, std::nullopt);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_FALSE(app.dialogs.front().can_load);
    // Emptied so that the single dialog counted below is the one made after the save was written.
    app.dialogs.clear();

    const auto games = rules::save::games_dir();
    ASSERT_TRUE(games);
    // The path returned by the write is kept, as the Load answer must hand this very file to the
    // load hook.
    const auto saved = rules::save::write(*games, false, "before the fall", *app.game);
    ASSERT_TRUE(saved);
    dq::fallen_army(app, std::nullopt);
    ASSERT_EQ(app.dialogs.size(), 1u);
    EXPECT_TRUE(app.dialogs.front().can_load);
    const dialog::Dialog defeat = app.dialogs.front();
    app.dialogs.clear();
    std::optional<Screen> next;
    dq::answer(app, defeat, dq::LOAD_LAST, next);
    ASSERT_EQ(new_game->loads.size(), 1u);
    EXPECT_EQ(fs::path(new_game->loads[0]), *saved);
    // Load leaves the next screen unset, unlike Close, which chooses one.
    EXPECT_FALSE(next);
}

TEST_F(DialogQueue, WorldMapHoldsTheQueueUntilItsShowsEnd) {
    app.screen = Screen(screens::WorldMap{});
    // The view glides back to the hero: its shows hold the dialogs.
    app.world_map->view.returning = ui::world_view::Glide{};
    app.dialogs.push_back(dialog::Dialog::make("Hello"));
    dq::first_cue(app);
    EXPECT_TRUE(cues().empty());
    EXPECT_TRUE(dq::held(app));
    // The glide is still set here, so it is the change of screen alone that releases the queue.
    app.screen = Screen(screens::Hero{});
    EXPECT_FALSE(dq::held(app)) << "other screens never hold";
    app.screen = Screen(screens::WorldMap{});
    app.world_map->view.returning.reset();
    // The dialog that was passed over in silence has kept its cue: it sounds at the first call
    // after the glide ends, not at the time of queueing.
    dq::first_cue(app);
    EXPECT_EQ(cues(), std::vector<Cue::Kind>{Cue::Kind::PanelDown});
}

TEST_F(DialogQueue, EventWindowsAndChimesSoundTheChord) {
    struct Case {
        const char* name;
        bool event;
        bool chime;
        Cue::Kind kind;
    };
    const Case cases[] = {
        {"event window", true, false, Cue::Kind::GlobalEvent},
        {"chime", false, true, Cue::Kind::GlobalEvent},
        {"panel", false, false, Cue::Kind::PanelDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::audio::CUES.slot().clear();
        app.dialogs.clear();
        auto d = dialog::Dialog::make("T");
        // Having an event number at all is what sets this case apart from the plain panel. The
        // chime case leaves it unset and reaches the same cue by its flag.
        if (c.event) d.event = 12;
        d.chime = c.chime;
        app.dialogs.push_back(d);
        dq::first_cue(app);
        ASSERT_EQ(ui::audio::CUES.slot().size(), 1u);
        EXPECT_EQ(ui::audio::CUES.slot()[0].kind, c.kind);
        EXPECT_EQ(ui::audio::CUES.slot()[0].value, 0) << "chord 0 without a game";
    }
}

TEST_F(DialogQueue, DefeatAnswers) {
    start_game();
    auto defeat = dialog::Dialog::defeat_dialog(true);
    // This waiting dialog shows what each answer does to the rest of the queue; the defeat itself
    // is passed by hand and never queued.
    app.dialogs.push_back(dialog::Dialog::make("later"));
    std::optional<Screen> next;
    dq::answer(app, defeat, dq::LOAD_LAST, next);
    EXPECT_FALSE(next);
    EXPECT_EQ(app.dialogs.size(), 1u) << "loading the last save keeps the queue";
    // Close ends the game's run of dialogs: whatever was waiting is dropped, and the screen from
    // the `defeat_end` hook becomes the next one.
    dq::answer(app, defeat, dq::CLOSE, next);
    EXPECT_TRUE(app.dialogs.empty());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id(), ScreenId::MainMenu);
    // An earlier next screen wins.
    std::optional<Screen> earlier = Screen(screens::Hero{});
    dq::answer(app, defeat, dq::CLOSE, earlier);
    EXPECT_EQ(earlier->id(), ScreenId::Hero);
}

// The trailer's answers, each event asked recorded.
struct AnsweringTrailer {
    std::vector<std::uint16_t> asked;
};

TEST_F(DialogQueue, TrailerAnswersWithoutShowing) {
    // Shared with the hook, which captures it by value: the hook lives in the fixture's app and so
    // outlasts this test's local variable.
    auto trailer = std::make_shared<AnsweringTrailer>();
    app.table.event_answer = [trailer](std::uint16_t event) {
        trailer->asked.push_back(event);
        // Refuses event 7 alone, so that both a yes and a no from the hook can be seen in the
        // answer.
        return event != 7;
    };
    ui::trailer::Config shot;
    shot.kind = ui::trailer::Kind::Shot;
    ui::trailer::Config fly;
    fly.kind = ui::trailer::Kind::Fly;
    auto notice = dialog::Dialog::make("Notice");
    EXPECT_EQ(dq::trailer_answer(app, notice, shot), dq::CLOSE);
    auto question = dialog::Dialog::make("Q");
    question.question = true;
    EXPECT_EQ(dq::trailer_answer(app, question, shot), dq::YES);
    EXPECT_TRUE(trailer->asked.empty()) << "only event windows are asked";
    // A copy of the question with an event number added, so any difference in the answer comes
    // from that number.
    auto event = question;
    event.event = 42;
    // A Fly trailer answers Yes without asking the hook, while the Shot after it asks about the
    // same event 42.
    EXPECT_EQ(dq::trailer_answer(app, event, fly), dq::YES);
    EXPECT_TRUE(trailer->asked.empty());
    EXPECT_EQ(dq::trailer_answer(app, event, shot), dq::YES);
    event.event = 7;
    EXPECT_EQ(dq::trailer_answer(app, event, shot), dq::NO);
    auto offer = dialog::Dialog::make("O");
    // The offer has no question flag, yet its event 3 is asked about just like the question's.
    offer.offer = true;
    offer.event = 3;
    EXPECT_EQ(dq::trailer_answer(app, offer, shot), dq::YES);
    EXPECT_EQ(trailer->asked, (std::vector<std::uint16_t>{42, 7, 3}));
}

TEST_F(DialogQueue, NoAnswerKeepsTheHeadQueued) {
    // Without a window the stand-in draws nothing and gives no answer.
    app.dialogs.push_back(dialog::Dialog::make("Stay"));
    EXPECT_FALSE(dq::show_head(app));
    EXPECT_EQ(app.dialogs.size(), 1u);
}

// The stand-in window in the running program: a queued question is drawn
// over the screen and waits for its answer.
class DialogQueueShown : public ::testing::Test {
  protected:
    // If this fails, the test body is skipped but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(ui_test::open_offscreen(800, 500)); }
    void TearDown() override { gfx::close_window(); }
    testing_support::TempDir tmp;
};

TEST_F(DialogQueueShown, HeadQuestionIsDrawnAndWaits) {
    // Set before the task is built and started, so that the start looks for saves in the temporary
    // folder and finds no interrupted session to offer.
    testing_support::EnvVar saves("MORVEK_SAVE_DIR", (tmp.path() / "saves").string());
    rules::save::clear_install();
    const ui::TaskHooks h = ui_test::quiet_hooks();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, h);
    task.startup();
    ASSERT_TRUE(task.frame());
    // The picture of the screen without a dialog, taken after one full frame, against which the
    // drawn question is measured.
    const ui::Picture before = host.read_back();
    auto d = dialog::Dialog::make("Continue the game?");
    d.lines = {"Demo kingdom", "Year 1, month 1, day 3"};
    d.question = true;
    task.app().dialogs.push_back(d);
    ASSERT_TRUE(task.frame());
    // A second frame with no input shows that being drawn does not count as being answered.
    ASSERT_TRUE(task.frame());
    EXPECT_EQ(task.app().dialogs.size(), 1u);
    EXPECT_TRUE(task.app().dialogs.front().announced);
    const ui::Picture p = host.read_back();
    // The start-up nudge may have grown the window by a pixel meanwhile:
    // compare the area both pictures cover.
    const std::uint32_t w = std::min(p.width, before.width);
    // Each picture is still indexed by its own width below; using one width for both would shift
    // the rows against each other if the window had grown.
    const std::uint32_t rows = std::min(p.height, before.height);
    std::size_t changed = 0;
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            changed += p.pixels[(std::size_t{y} * p.width + x) * 4] !=
                               before.pixels[(std::size_t{y} * before.width + x) * 4]
                           ? 1
                           : 0;
    // Only the first of a pixel's four bytes is compared, and more than a twentieth must differ:
    // at 800 by 500 that is over 20000 of 400000 pixels, far more than a small flicker.
    EXPECT_GT(changed, std::size_t{w} * rows / 20);
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)ui::write_png(p, fs::path(shots) / "dialog_standin.png");
}

}  // namespace
