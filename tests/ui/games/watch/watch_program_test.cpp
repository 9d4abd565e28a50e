// The watch screen in the real program: an offscreen window of 1280 × 800 on
// the fixed 1/60 s clock, a fresh save folder, clicks fed between frames. A
// replay recorded here plays on the watch screen; its battle is watched on
// the battle screen to its end, then, in a second watch, skipped; Escape
// leaves for the screen the watch came from. The running game's own record,
// opened as the summary opens it, on the program's built-in content; and
// watched from Load while it is still being written, its day track filled to
// its last day and a click on it seeking to the day under it. Under the
// battle's offer and the box of a record that diverges, the program's keys
// are held.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "rules/content/content.h"
#include "rules/day/wait.h"
#include "rules/recording/watch.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/battle/view.h"
#include "ui/core/clock.h"
#include "ui/core/screen.h"
#include "ui/draw/pan.h"
#include "ui/draw/render_cache.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/games/scenario_list.h"
#include "ui/games/watch/watch.h"
#include "ui/games/watch/watch_fixture.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace watch_program_tests {

namespace uw = ui::watch;
namespace rw = rules::recording::watch;
using testing_support::TempDir;
using watch_test::Recorded;

class WatchTask : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(gfx_test::open_test_window(1280, 800));
        sharp_test::reset_context();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::clock::fixed::FIXED.store(true);
        ui::clock::STEP.store(1.0 / 60);
        ui::text_probe::detail::FORCE_ON.slot() = true;
    }
    void TearDown() override {
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::clock::fixed::FIXED.store(false);
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        sharp_test::reset_context();
        chrome_test::reset_chrome();
        ui::menu_backdrop::STATE.slot() = ui::menu_backdrop::State{};
        *ui::render_cache::FILLING.slot().borrow() = std::nullopt;
        *ui::render_cache::BASE.slot().borrow() = std::nullopt;
        *ui::render_cache::SCREEN.slot().borrow() = std::nullopt;
        ui::render_cache::COPY.slot().reset();
        *ui::pan::PAN.slot().borrow() = ui::pan::Pan{};
        gfx::input_mut() = {};
        gfx::close_window();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        ui::battle_view::reap_workers(true);
    }

    static void frame(ui::Task& task) {
        ui::text_probe::LOG.slot().clear();
        ASSERT_TRUE(task.frame());
    }
    // A press and a release over (x, y), a frame each, after a frame of hover.
    static void click(ui::Task& task, gfx::Vec2 at) {
        gfx::input_mut().mouse = at;
        frame(task);
        gfx::input_mut().buttons_held = 1;
        gfx::input_mut().buttons_pressed = 1;
        frame(task);
        gfx::input_mut().buttons_held = 0;
        gfx::input_mut().buttons_released = 1;
        frame(task);
        gfx::input_mut().mouse = {5, 5};
    }
    static void key(ui::Task& task, gfx::Key k) {
        gfx::input_mut().held.push_back(k);
        gfx::input_mut().pressed.push_back(k);
        frame(task);
        std::erase(gfx::input_mut().held, k);
        gfx::input_mut().released.push_back(k);
    }
    // A point inside the text `text` drawn in the last frame.
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    static uw::WatchView* view(ui::Task& task) {
        auto* w = task.app().screen.get<ui::screens::Watch>();
        return w && w->view ? w->view.get() : nullptr;
    }
    static std::string drift_of(const uw::WatchView& v) {
        return v.drift ? rw::shown(*v.drift) : std::string();
    }
    // The task started on the fixed clock, `install` the install folder the
    // records name (its content not loaded); then New game, the demo's card
    // and the first class: the world map, recorded.
    static void play_the_demo(ui::Task& task, const TempDir& install) {
        task.startup();
        ui::clock::fixed::FIXED.store(true);
        frame(task);
        const auto& app = task.app();
        std::filesystem::create_directories(install.path() / "Maps_Rus");
        rules::save::set_install(install.path());
        const gfx::Rect oval = ui::main_menu::oval_rect(0);
        click(task, {oval.x + oval.w / 2, oval.y + oval.h / 2});
        const gfx::Rect card = ui::screens::card_rects(app.scenarios.size() + 1, 1280)[0];
        click(task, {card.x + card.w / 2, card.y + card.h / 2});
        click(task, {(1280 - 960) / 2.0f + 150, 300});
        ASSERT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
    }
    // The watch screen over the record, back to the main menu; played from
    // the bar's Play at 4× up to the battle's offer.
    void watch_to_offer(ui::Task& task) {
        const auto& app = task.app();
        auto opened = uw::WatchView::open(record.path, app.content ? app.content : app.builtin,
                                          std::nullopt, nullptr);
        ASSERT_TRUE(opened) << opened.error();
        task.app().screen =
            uw::screen(std::move(*opened), std::make_unique<ui::Screen>(ui::screens::MainMenu{}));
        frame(task);
        ASSERT_TRUE(view(task));
        ASSERT_EQ(view(task)->mode, uw::WatchMode::Map);
        const auto play = drawn(i18n::tr("Play"));
        ASSERT_TRUE(play);
        click(task, *play);
        ASSERT_TRUE(view(task)->playing);
        frame(task);
        const auto four = drawn("4×");
        ASSERT_TRUE(four);
        click(task, *four);
        EXPECT_EQ(view(task)->multiplier(), 4);
        for (int i = 0; i < 3000 && view(task)->mode == uw::WatchMode::Map; ++i) frame(task);
        ASSERT_EQ(view(task)->mode, uw::WatchMode::Offer) << drift_of(*view(task));
        frame(task);
    }
    // Frames until the record is over.
    static void to_the_end(ui::Task& task) {
        for (int i = 0; i < 20000 && view(task)->mode == uw::WatchMode::Map; ++i) frame(task);
        EXPECT_EQ(view(task)->mode, uw::WatchMode::Ended) << drift_of(*view(task));
    }

    TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    Recorded record{true};
};

TEST_F(WatchTask, ABattleWatchedToItsEndThenSkipped) {
    record.fight();
    record.walk_and_wait();
    record.finish();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);

    // Watched: the battle screen plays the recorded acts one animation at a
    // time, at the watch's speed, and hands the battle back at its end.
    watch_to_offer(task);
    const auto watch = drawn(i18n::tr("Watch the battle"));
    ASSERT_TRUE(watch);
    click(task, *watch);
    ASSERT_EQ(view(task)->mode, uw::WatchMode::Watching);
    ASSERT_TRUE(view(task)->battle_view);
    int frames = 0;
    int animated = 0;
    for (; frames < 20000 && view(task)->mode == uw::WatchMode::Watching; ++frames) {
        frame(task);
        if (const auto& b = view(task)->battle_view) {
            EXPECT_EQ(b->speed, 4);
            animated += b->fx ? 1 : 0;
        }
    }
    EXPECT_EQ(view(task)->mode, uw::WatchMode::Map) << drift_of(*view(task));
    EXPECT_GT(animated, 10);
    EXPECT_FALSE(view(task)->player.player->game.foe) << "the battle resolved as recorded";
    to_the_end(task);
    key(task, gfx::Key::Escape);
    frame(task);
    EXPECT_EQ(task.app().screen.id(), ui::ScreenId::MainMenu);

    // Skipped: the recorded result at once, the map going on.
    watch_to_offer(task);
    const auto skip = drawn(i18n::tr("Skip the battle"));
    ASSERT_TRUE(skip);
    click(task, *skip);
    EXPECT_EQ(view(task)->mode, uw::WatchMode::Map) << drift_of(*view(task));
    EXPECT_FALSE(view(task)->battle_view);
    EXPECT_FALSE(view(task)->player.player->game.foe);
    to_the_end(task);
}

TEST_F(WatchTask, TheRunningGamesOwnRecordOnTheBuiltInContent) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    TempDir install;
    ASSERT_NO_FATAL_FAILURE(play_the_demo(task, install));
    auto& app = task.app();
    ASSERT_FALSE(app.content) << "the demo plays on the built-in content";
    for (int i = 0; i < 30; ++i) frame(task);
    // An install's content without the demo's units: the demo's record still
    // replays on the built-in content.
    app.content = std::make_shared<const rules::content::Content>();

    auto back = std::make_unique<ui::Screen>(std::exchange(app.screen, ui::Screen{}));
    auto opened = app.table.games.open_record(app, back);
    ASSERT_TRUE(opened) << opened.error();
    app.screen = std::move(*opened);
    frame(task);
    ASSERT_TRUE(view(task));
    EXPECT_EQ(view(task)->mode, uw::WatchMode::Map) << drift_of(*view(task));
    key(task, gfx::Key::Escape);
    frame(task);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::WorldMap);
    rules::save::clear_install();
    rules::save::forget_claims();
}

// Three days of a recorded game, quick-saved, then Load from the main menu
// and the save's Record while the game's record is still open: the record
// is watched up to today, so the track fills as it plays and ends full, and
// a click at its middle seeks to the middle day.
TEST_F(WatchTask, ARecordStillBeingWrittenIsWatchedToItsLastDay) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    TempDir install;
    ASSERT_NO_FATAL_FAILURE(play_the_demo(task, install));
    auto& app = task.app();
    for (int i = 0; i < 10; ++i) frame(task);
    ASSERT_TRUE(app.game->session) << "the game is recorded";

    // Two days waited on the map, then a quick save on the third.
    const std::uint64_t first = rw::day_of(*app.game);
    // The day's report closed as it comes; the wait taken up again.
    for (int i = 0; i < 6000 && rw::day_of(*app.game) < first + 2; ++i) {
        if (!app.dialogs.empty()) {
            key(task, gfx::Key::Escape);
            continue;
        }
        if (!app.game->endless_wait) rules::game::begin_endless_wait(*app.game);
        frame(task);
    }
    ASSERT_EQ(rw::day_of(*app.game), first + 2);
    rules::game::end_endless_wait(*app.game);
    for (int i = 0; i < 10; ++i) frame(task);
    key(task, gfx::Key::F5);
    frame(task);
    rules::save::finish_pending_writes();

    // Load from the main menu, the quick save's Record.
    app.screen = ui::Screen(ui::screens::Load{false});
    std::optional<gfx::Vec2> record;
    for (int i = 0; i < 60 && !record; ++i) {
        rules::save::wait_for_meta_readers();
        frame(task);
        record = drawn(i18n::tr("Record"));
    }
    ASSERT_TRUE(record) << "the quick save's Record";
    click(task, *record);
    for (int i = 0; i < 10 && app.screen.id() != ui::ScreenId::Watch; ++i) frame(task);
    ASSERT_EQ(app.screen.id(), ui::ScreenId::Watch) << app.load_error.value_or("");
    ASSERT_TRUE(view(task));
    frame(task);
    ASSERT_EQ(view(task)->mode, uw::WatchMode::Map) << drift_of(*view(task));

    // Played at 16× to its end: the label at the third day, the track full.
    const auto play = drawn(i18n::tr("Play"));
    ASSERT_TRUE(play);
    click(task, *play);
    const auto sixteen = drawn("16×");
    ASSERT_TRUE(sixteen);
    click(task, *sixteen);
    to_the_end(task);
    frame(task);
    EXPECT_TRUE(drawn("Day 3")) << drift_of(*view(task));
    const uw::BarLayout l = uw::bar_layout(1280, 800, 0.0f, ui::chrome::k());
    const gfx::Image shot = gfx::read_screen();
    if (const char* shots = std::getenv("MORVEK_TEST_SHOTS"))
        (void)gfx::write_png(std::filesystem::path(shots) / "watch_record_end.png", shot);
    const auto rgb = [&](float x, float y) {
        const std::uint8_t* px = &shot.bytes[(std::size_t(y) * shot.width + std::size_t(x)) * 4];
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    const float middle_y = l.track.y + l.track.h / 2;
    for (const float f : {0.25f, 0.5f, 0.75f, 0.97f}) {
        const auto c = rgb(l.track.x + f * l.track.w, middle_y);
        EXPECT_NEAR(c[0], 120, 8) << f;
        EXPECT_NEAR(c[1], 92, 8) << f;
        EXPECT_NEAR(c[2], 40, 8) << f;
    }

    // A click at the track's middle: the second day.
    click(task, {l.track.x + l.track.w / 2, middle_y});
    for (int i = 0; i < 2000 && view(task)->mode == uw::WatchMode::Seeking; ++i) frame(task);
    frame(task);
    EXPECT_TRUE(drawn("Day 2")) << drift_of(*view(task));
    EXPECT_EQ(rw::day_of(view(task)->player.player->game), first + 1);
    rules::save::clear_install();
    rules::save::forget_claims();
}

// The watch's boxes hold the program's keys: under the battle's offer and
// under the box of a record that diverges, the Music key (N) leaves the
// music as it was and F1 opens no keys list; the box's own buttons answer.
TEST_F(WatchTask, ItsBoxesHoldTheProgramsKeys) {
    record.fight();
    record.walk_and_wait();
    record.finish();
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    task.startup();
    ui::clock::fixed::FIXED.store(true);  // the start-up reads it from the environment
    frame(task);
    ui::App& app = task.app();
    const auto held = [&](std::string_view box) {
        SCOPED_TRACE(box);
        const bool muted = app.settings.music_muted;
        for (const gfx::Key k : {gfx::Key(gfx::char_key('N')), gfx::Key::F1}) {
            key(task, k);
            frame(task);
            frame(task);
        }
        EXPECT_EQ(app.settings.music_muted, muted) << "the music";
        EXPECT_FALSE(app.help_open) << "the keys list";
        app.help_open = false;
        app.settings.music_muted = muted;
        frame(task);
        EXPECT_TRUE(drawn(box)) << "the box as it was";
    };

    watch_to_offer(task);
    held(i18n::tr("Skip the battle"));
    const auto skip = drawn(i18n::tr("Skip the battle"));
    ASSERT_TRUE(skip);
    click(task, *skip);
    EXPECT_NE(view(task)->mode, uw::WatchMode::Offer);

    auto opened = uw::WatchView::open(record.path, app.content ? app.content : app.builtin,
                                      std::nullopt, nullptr);
    ASSERT_TRUE(opened) << opened.error();
    app.screen =
        uw::screen(std::move(*opened), std::make_unique<ui::Screen>(ui::screens::MainMenu{}));
    frame(task);
    ASSERT_TRUE(view(task));
    view(task)->stop_at_drift(rw::Drift{1, "0.1", {}, "a diverging act"});
    frame(task);
    held(i18n::tr("Watch up to here"));
    const auto exit = drawn(i18n::tr("Exit"));
    ASSERT_TRUE(exit);
    click(task, *exit);
    EXPECT_EQ(app.screen.id(), ui::ScreenId::MainMenu);
}

}  // namespace watch_program_tests
}  // namespace
