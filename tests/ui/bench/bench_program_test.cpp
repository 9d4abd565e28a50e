// The performance test in the real program (the app's task with the
// program's seams in an offscreen window, over a fixture install of the
// older game's tables and two maps of the project's own making, the program
// folder and saves in folders of the test's own): run from the options as a
// player does and saved; a run on a map its own event wins at the start,
// which ends nothing; the middle and end pictures of an automated run;
// the menu's backdrop around the options from the main menu, after a scale
// change and after a run; and the window's three pages, staged, on a desktop
// and a touch screen in English and Russian.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "gfx/window.h"
#include "ka/kam.h"
#include "ka/text.h"
#include "rules/events/engine.h"
#include "rules/events/state.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "rules/world/world_helpers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/bench/bench_view.h"
#include "ui/bench/run.h"
#include "ui/core/display.h"
#include "ui/core/scale.h"
#include "ui/display/display_follow.h"
#include "ui/display/display_mode.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/menu/main_menu.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/menu/options/options_state.h"
#include "ui/shell/app/app.h"
#include "ui/shell/forget_window.h"
#include "ui/shell/task.h"
#include "ui/shell/task_fixture.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace bench_program_tests {

namespace fs = std::filesystem;
namespace bench = ui::bench;
namespace mm = ui::main_menu;
using testing_support::EnvVar;
using testing_support::TempDir;

// The older game's tables with three hero units, two maps and window art.
test_install::Install install() {
    test_install::Install in;
    // In each pair the first name is the one a report gives as the map's name, as the "Crown" test
    // below shows with two different names.
    in.maps = {{"Highlands", "Highlands"}, {"Valley", "Valley"}};
    in.map_width = 24;
    in.start = 8;
    return in;
}

// The test's fast clock: a quarter second a frame.
inline bench::Instant FAST_NOW{};
// Put into bench::CLOCK, this makes a run's time move only when a test adds to FAST_NOW before a
// frame. FAST_NOW is not set back between tests; each goes on from where the last one left it.
bench::Instant fast_now() {
    return FAST_NOW;
}

// Drives the program the way a player does: frame() feeds it input and draws, the text probe's log
// tells what was drawn and where, and the click helpers aim by that log. Because the log holds one
// frame only, a helper can find just what the latest frame drew.
class BenchProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        test_install::write(dir / "Kovendar", install());
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        // Every helper that looks for text reads the probe's log, so the probe is forced on before
        // the first frame.
        ui::text_probe::detail::FORCE_ON.slot() = true;
        ui::language::reset_for_tests();
        mm::reset_options_state();
        ui::display::state() = {};
        rules::save::clear_install();
        rules::save::forget_claims();
        bench::MID_SHOT.slot() = false;
        bench::END_SHOT.slot() = false;
        // The run's state is shared by the process, so a run left over from another test would
        // otherwise still be under way here.
        bench::put_state(bench::State{bench::Idle{}});
    }
    void TearDown() override {
        // The task goes first, while the window, the input and the shared state it works with are
        // still there.
        task.reset();
        bench::put_state(bench::State{bench::Idle{}});
        // Back to the real clock: fast_now() stands still unless a test moves it, so a later test
        // that waits in real time would never see its run end.
        bench::CLOCK.slot() = &bench::Clock::now;
        bench::MID_SHOT.slot() = false;
        bench::END_SHOT.slot() = false;
        ui::bench_view::SCROLL.slot() = 0.0f;
        rules::save::finish_pending_writes();
        ui::display::DP.store(0.0f);
        ui::display::state() = {};
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
        ui::language::reset_for_tests();
        i18n::set_lang(i18n::Lang::En);
        mm::reset_options_state();
        rules::save::clear_install();
        rules::save::forget_claims();
        gfx::input_mut() = {};
        // The window's drawing state and the faces the program loaded go with it.
        ui_test::forget_window();
        ui_test::forget_faces();
        gfx::close_window();
    }

    // Opens the window, starts the task and draws one frame, so the log is filled when it returns.
    // `install` says whether the game's folder is expected to be found. When the program is asked
    // to exit, the hook notes the reason in `exits` and aborts the run. Tests that need the fast
    // clock set it after this call.
    void start(int w, int h, bool install = true) {
        ASSERT_TRUE(ui_test::open_offscreen(w, h));
        ui::TaskHooks hooks = ui_test::quiet_hooks([this](ui::App& app, std::string_view reason) {
            exits.emplace_back(reason);
            ui::bench::abort(*app.table.bench_port(app));
        });
        task =
            std::make_unique<ui::Task>(host, std::vector<std::string>{"morvek"}, std::move(hooks));
        task->startup();
        ui::display::state().nudges = 2;
        ASSERT_TRUE(task->frame());
        ASSERT_EQ(task->app().install_present(), install);
    }
    // Draws one frame with at most one button change, a press winning if both are given. Buttons
    // are cleared first, so a press lasts one frame, but the pointer stays where it was, and keys
    // and the wheel are left for the caller to clear. The log is emptied before drawing. The
    // result is false once the task is over.
    bool frame(std::optional<gfx::Vec2> press = {}, std::optional<gfx::Vec2> release = {}) {
        gfx::Input& in = gfx::input_mut();
        in.buttons_pressed = in.buttons_released = in.buttons_held = 0;
        if (press) {
            in.mouse = *press;
            in.buttons_pressed = in.buttons_held = 1;
        } else if (release) {
            in.mouse = *release;
            in.buttons_released = 1;
        }
        ui::text_probe::LOG.slot().clear();
        return task->frame();
    }
    // Press, release, then a plain frame: the third one redraws after whatever the release did, so
    // the log shows the new state to the caller's next lookup.
    void click(gfx::Vec2 at) {
        ASSERT_TRUE(frame(at));
        ASSERT_TRUE(frame({}, at));
        ASSERT_TRUE(frame());
    }
    // The middle of the first text equal to `text` in the latest frame. A text at x 100 and y 50,
    // 40 wide with an ascent of 12, gives (120, 44). Nullopt means it was not drawn.
    std::optional<gfx::Vec2> text_at(std::string_view text) const {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    bool drawn_starting(std::string_view text) const {
        for (const ui::text_probe::Drawn& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(text)) return true;
        return false;
    }
    ::testing::AssertionResult click_text(std::string_view text) {
        const auto at = text_at(text);
        if (!at) return ::testing::AssertionFailure() << "\"" << text << "\" not drawn";
        // A failed check inside click() returns only from click(), so this still reports success;
        // the failure itself is recorded against the test.
        click(*at);
        return ::testing::AssertionSuccess();
    }
    // The button right of a row's label on its line.
    ::testing::AssertionResult click_row(std::string_view label) {
        const ui::text_probe::Drawn* l = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == label) l = l ? l : &d;
        if (!l) return ::testing::AssertionFailure() << "\"" << label << "\" not drawn";
        const ui::text_probe::Drawn* v = nullptr;
        for (const auto& d : ui::text_probe::LOG.slot()) {
            // Keeps only texts that begin past the label's right end and lie within 14 scaled
            // units of its line; the leftmost of them is the button. At scale 1, a label at x 100,
            // 120 wide, on y 300 leaves texts from beyond x 220 with y from 286 to 314.
            if (d.x <= l->x + l->width || std::abs(d.y - l->y) > 14.0f * ui::chrome::k()) continue;
            if (!v || d.x < v->x) v = &d;
        }
        if (!v) return ::testing::AssertionFailure() << "no button beside \"" << label << "\"";
        click({v->x + v->width / 2, v->y - v->ascent / 2});
        return ::testing::AssertionSuccess();
    }
    // Options' Other tab, its "Performance test" row and "My settings": the
    // run under way.
    void run_my_settings() {
        // Expects the options to be on the screen in the latest frame. A failed check leaves only
        // this helper, so callers test HasFatalFailure() right after it before relying on a run.
        ASSERT_TRUE(click_text("Other"));
        ASSERT_TRUE(frame());
        ASSERT_TRUE(click_row("Performance test"));
        ASSERT_EQ(bench::PHASE.slot(), bench::Phase::Choosing);
        ASSERT_TRUE(frame());
        ASSERT_TRUE(click_text("My settings"));
        ASSERT_EQ(bench::PHASE.slot(), bench::Phase::Running);
    }
    std::vector<fs::path> reports() const {
        std::vector<fs::path> out;
        // With the error code, a program folder that does not exist yet gives an empty list
        // instead of an exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "config" / "morvek", ec))
            if (e.path().filename().string().starts_with("morvek-bench-")) out.push_back(e.path());
        return out;
    }

    // Declared first since the variables below take their paths from it; they are in place before
    // SetUp and before any task reads them.
    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    EnvVar xdg{"XDG_CONFIG_HOME", (dir / "config").string()};
    // These four are held unset, so that values in the environment the tests are started from
    // cannot make a run save or take pictures. A test that wants one sets it in its own body.
    EnvVar no_save{"MORVEK_BENCH_SAVE", std::nullopt};
    EnvVar no_mid{"MORVEK_BENCH_MID", std::nullopt};
    EnvVar no_mid_cell{"MORVEK_BENCH_MID_CELL", std::nullopt};
    EnvVar no_end{"MORVEK_BENCH_END", std::nullopt};
    // Stands before the task, which is built on it, so that the task is destroyed first.
    ui::GfxHost host;
    std::unique_ptr<ui::Task> task;
    std::vector<std::string> exits;
};

TEST_F(BenchProgram, MySettingsFromTheOptionsRunsShowsAndSaves) {
    start(1280, 800);
    ui::App& app = task->app();
    // A copy, compared after the run to show that measuring leaves the player's settings as they
    // were.
    const ui::audio::Settings before = app.settings;
    // The third entry of the menu, counted from zero, is the one that opens the options.
    const gfx::Rect item = mm::oval_rect(2);
    click({item.x + item.w / 2, item.y + item.h / 2});
    ASSERT_TRUE(app.screen.is<ui::screens::Options>());
    run_my_settings();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(app.screen.is<ui::screens::WorldMap>());
    EXPECT_TRUE(drawn_starting("Cell 1 of 2"));

    // About 30 seconds on the real clock.
    const auto began = std::chrono::steady_clock::now();
    // This test keeps the real clock, so the loop is limited by time and not by a number of
    // frames; a run that never ends fails after 120 seconds.
    while (bench::running()) {
        ASSERT_TRUE(frame());
        ASSERT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(120));
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GT(took, 30.0);
    EXPECT_LT(took, 60.0);
    ASSERT_EQ(bench::PHASE.slot(), bench::Phase::Done);
    EXPECT_TRUE(app.screen.is<ui::screens::Options>());
    EXPECT_FALSE(app.game);
    EXPECT_EQ(app.settings, before);
    // The run ended inside the last frame, so one more is drawn to get the results page into the
    // log.
    ASSERT_TRUE(frame());
    EXPECT_TRUE(text_at("My settings · near"));
    EXPECT_TRUE(text_at("My settings · whole map"));
    const auto report = bench::shown_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->map_name, "Highlands");
    // "My settings" measures two cells, near and whole map, matching the "Cell 1 of 2" seen at the
    // start.
    ASSERT_EQ(report->results.size(), 2u);
    EXPECT_GT(report->results[0].stats.frames, 0u);
    // Nothing is written until the player presses Save, which the checks below then find as
    // exactly one file.
    EXPECT_TRUE(reports().empty());

    // Save: the file in the program folder, the page says where.
    ASSERT_TRUE(click_text("Save"));
    ASSERT_TRUE(frame());
    const auto files = reports();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().ends_with(".txt"));
    const std::string text = testing_support::read_file(files[0]);
    EXPECT_TRUE(
        text.starts_with("Morvek: performance test\nChoice: my settings\nMap: Highlands\n"));
    EXPECT_TRUE(text.ends_with("MorvekBench DONE\n"));
    EXPECT_TRUE(drawn_starting("Saved: "));
    // Save also puts the report on the clipboard, the same text as in the file.
    EXPECT_EQ(gfx::clipboard_text(), text);

    // Close: the options again, the window gone.
    ASSERT_TRUE(click_text("Close"));
    EXPECT_FALSE(bench::window_open());
    EXPECT_TRUE(app.screen.is<ui::screens::Options>());
}

// A run on a map whose victory event fires at the start: the map is what
// is measured, the game's end is not taken (no Summary over the map, no end
// screen), and nothing marks the map completed.
TEST_F(BenchProgram, AMapsOwnVictoryDoesNotEndTheRunsGame) {
    test_install::Install in = install();
    // Changes the scenario before it is written. The victory event's number is taken after the
    // push, so it counts from one: on an empty list the new event is number 1, where 0 would be
    // its index.
    in.maps = {{"Crown", "The Crown", [](ka::kam::Scenario& s) {
                    s.header.clock_start = 1000;  // past the hour an event waits
                    ka::kam::Event e;
                    e.kind = 1;
                    e.title = "Crown taken";
                    e.message = "The crown is yours.";
                    s.events.push_back(e);
                    s.header.victory_event = static_cast<std::uint16_t>(s.events.size());
                }}};
    // SetUp has already written the usual install there; it is removed so that Crown is the only
    // map.
    fs::remove_all(dir / "Kovendar");
    test_install::write(dir / "Kovendar", in);
    // Replaces the empty file from SetUp and turns the chronicle's summary on, so that its absence
    // over the map below is down to the run and not to the setting. It must be written before
    // start(), which loads the settings.
    testing_support::write_file(dir / "saves" / "audio.json", R"({"chronicle_summary":true})");
    start(1280, 800);
    ui::App& app = task->app();
    bench::CLOCK.slot() = &fast_now;
    const gfx::Rect item = mm::oval_rect(2);
    click({item.x + item.w / 2, item.y + item.h / 2});
    run_my_settings();
    ASSERT_FALSE(HasFatalFailure());
    int frames = 0;
    // The frame at which the map's events ended in its victory.
    std::optional<int> won_at;
    while (bench::running()) {
        FAST_NOW += std::chrono::milliseconds(250);
        ASSERT_TRUE(frame());
        // At a quarter second a frame, 400 frames are 100 seconds of the run's time, a bound
        // against a run that never ends.
        ASSERT_LT(++frames, 400);
        // The frame that ends the run also leaves the map and drops the game, so the checks below
        // hold only while it is still going.
        if (!bench::running()) break;
        ASSERT_TRUE(app.screen.is<ui::screens::WorldMap>()) << app.screen.label();
        ASSERT_TRUE(app.game);
        ASSERT_TRUE(app.game->script);
        const auto& ended = (*app.game->script)->saved.ended;
        // Notes only the first frame with a victory; the loop goes on, so the checks for end
        // screens cover the frames after it too.
        if (!won_at && ended && std::holds_alternative<rules::events::Victory>(*ended))
            won_at = frames;
        ASSERT_FALSE(text_at("Summary")) << "frame " << frames;
        ASSERT_FALSE(text_at("Totals")) << "frame " << frames;
        ASSERT_FALSE(text_at(i18n::tr("Victory!"))) << "frame " << frames;
    }
    // The victory fired while the run still went on, and nothing followed it.
    ASSERT_TRUE(won_at) << "the map's victory event did not fire in " << frames << " frames";
    ASSERT_EQ(bench::PHASE.slot(), bench::Phase::Done);
    EXPECT_TRUE(app.screen.is<ui::screens::Options>());
    EXPECT_FALSE(app.game);
    const auto report = bench::shown_report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->map_name, "Crown");
    // Without this, a mark still waiting to be written would not be on disk yet and the checks
    // below would pass for the wrong reason.
    rules::save::finish_pending_writes();
    const fs::path marks = dir / "saves" / "marks.json";
    EXPECT_FALSE(fs::exists(marks)) << testing_support::read_file(marks);
    const std::string settings = testing_support::read_file(dir / "saves" / "settings.json");
    EXPECT_EQ(settings.find("Crown"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("completed"), std::string::npos) << settings;
}

// Pixels of the last frame outside the main-menu options window that differ
// from the menu's backdrop drawn alone; the two pictures are kept under
// `name` when any do.
std::size_t off_the_backdrop(const std::string& name) {
    // The finished frame must be read before draw_backdrop() paints over it. The backdrop is left
    // on the screen, so callers draw a new frame before looking at the window again.
    const gfx::Image shown = gfx::read_screen();
    ui::main_menu::draw_backdrop();
    const gfx::Image backdrop = gfx::read_screen();
    const float k = ui::chrome::k();
    const float sw = float(shown.width), sh = float(shown.height);
    // The options window is worked out afresh here, so these numbers must follow its layout. At
    // scale 1 on 1280 by 800 it is 774 by 516 from x 253, and its top is at most 284, so that it
    // fits above the lower edge. The margin of 8 leaves out what is drawn just around it.
    const float w = 774 * k, h = (484 + 32) * k, margin = 8 * k;
    const float x = (sw - w) / 2, y = std::min(ui::chrome::canvas_top() + 190 * k, sh - h);
    std::size_t off = 0;
    for (std::uint32_t py = 0; py < shown.height; ++py)
        for (std::uint32_t px = 0; px < shown.width; ++px) {
            if (px > x - margin && px < x + w + margin && py > y - margin && py < y + h + margin)
                continue;
            // Four bytes a pixel, row after row; only the first three are compared. The cast comes
            // first so that the product is not worked out in 32 bits.
            const std::size_t i = (std::size_t{py} * shown.width + px) * 4;
            // A pixel counts once, at its first channel that differs by more than 8: 120 against
            // 128 passes, 120 against 129 is off.
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(shown.bytes[i + c]) - int(backdrop.bytes[i + c])) > 8) {
                    ++off;
                    break;
                }
        }
    // The variable keeps both pictures even when they agree, for looking at them by eye.
    if (off > 0 || std::getenv("MORVEK_TEST_SHOTS")) {
        (void)gfx::write_png(testing_support::kept_dir() / (name + ".png"), shown);
        (void)gfx::write_png(testing_support::kept_dir() / (name + "-backdrop.png"), backdrop);
    }
    return off;
}

// The main menu's options stand over the menu's backdrop alone: nothing of
// the menu, of the window before a scale change, or of a performance test's
// map and results window shows around them.
TEST_F(BenchProgram, TheMenusOptionsStandOverItsBackdrop) {
    start(1280, 800);
    ui::App& app = task->app();
    bench::CLOCK.slot() = &fast_now;
    // The pointer rests on the window's title, where nothing answers it.
    const auto settle = [&] {
        // The scale is read on each call because the test changes it, and the title moves with it.
        // The height is the same sum as in off_the_backdrop(), 516 being 484 + 32, plus 8 units to
        // land on the title.
        const float k = ui::chrome::k();
        gfx::input_mut().mouse = {
            640, std::min(ui::chrome::canvas_top() + 190 * k, 800 - 516 * k) + 8 * k};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame());
    };
    const gfx::Rect item = mm::oval_rect(2);
    click({item.x + item.w / 2, item.y + item.h / 2});
    ASSERT_TRUE(app.screen.is<ui::screens::Options>());
    settle();
    EXPECT_EQ(off_the_backdrop("options-opened"), 0u) << "the menu shows around the window";

    // Automatic (1.11 here) to 1: a smaller window.
    ASSERT_TRUE(click_text("Screen"));
    ASSERT_TRUE(frame());
    // One click on the row's button takes the setting from automatic to 1, which the next check
    // pins down.
    ASSERT_TRUE(click_row("Interface scale"));
    ASSERT_EQ(app.settings.ui_scale, 1.0f);
    settle();
    EXPECT_EQ(off_the_backdrop("options-scaled"), 0u) << "the larger window shows behind";

    run_my_settings();
    ASSERT_FALSE(HasFatalFailure());
    for (int frames = 0; bench::running(); ++frames) {
        FAST_NOW += std::chrono::milliseconds(250);
        ASSERT_TRUE(frame());
        ASSERT_LT(frames, 400);
    }
    // Draws the results page, whose Close button the click then looks up in the log.
    ASSERT_TRUE(frame());
    ASSERT_TRUE(click_text("Close"));
    ASSERT_FALSE(bench::window_open());
    ASSERT_TRUE(app.screen.is<ui::screens::Options>());
    settle();
    EXPECT_EQ(off_the_backdrop("options-after-run"), 0u)
        << "the map or the results window shows behind";
}

TEST_F(BenchProgram, AnAutomatedRunTakesTheMiddleAndEndPicturesAndEnds) {
    // The blanks around the 1 must not keep the cell from being recognised; if they did, mid.png
    // would be absent at the end. These variables are set before start() and go out of scope
    // before TearDown.
    EnvVar mid_cell{"MORVEK_BENCH_MID_CELL", " 1 "};
    EnvVar mid{"MORVEK_BENCH_MID", (dir / "mid.png").string()};
    EnvVar end{"MORVEK_BENCH_END", (dir / "end.png").string()};
    start(960, 640);
    bench::CLOCK.slot() = &fast_now;
    const auto port = task->app().table.bench_port(task->app());
    // Starts the run directly, without the options. Nullopt means it started; otherwise the value
    // would be the reason it did not.
    ASSERT_EQ(bench::start_run(*port, false, std::string("Valley"), false, false), std::nullopt);
    bool running = true;
    // Here the whole program ends, not just the run: frame() turns false after the end picture
    // asks for the exit.
    for (int i = 0; i < 400 && running; ++i) {
        FAST_NOW += std::chrono::milliseconds(250);
        running = frame();
    }
    EXPECT_FALSE(running);
    // Comparing the whole list shows that the exit was asked for once, and for this reason alone.
    EXPECT_EQ(exits, std::vector<std::string>{"performance test: end picture (MORVEK_BENCH_END)"});
    EXPECT_TRUE(fs::exists(dir / "mid.png"));
    EXPECT_TRUE(fs::exists(dir / "end.png"));
    const auto end_shot = gfx::read_png(dir / "end.png");
    ASSERT_TRUE(end_shot);
    EXPECT_EQ(end_shot->width, 960u);
}

TEST_F(BenchProgram, AFailedStartStaysOnTheFirstPageWithItsReason) {
    // Removes what SetUp wrote before the program looks for it, hence the false passed to start().
    fs::remove_all(dir / "Kovendar");
    start(1280, 800, false);
    ui::App& app = task->app();
    app.screen = ui::Screen(ui::screens::Options{});
    bench::open_choosing();
    ASSERT_TRUE(frame());
    ASSERT_TRUE(click_text("My settings"));
    EXPECT_EQ(bench::PHASE.slot(), bench::Phase::Choosing);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(text_at("The test needs the game: the Kovendar Ages folder."));
    // Esc closes the page; the options stay.
    gfx::input_mut().pressed.push_back(gfx::Key::Escape);
    ASSERT_TRUE(task->frame());
    // Clears the key, which frame() would leave in place for a following frame to see again.
    gfx::input_mut() = {};
    EXPECT_FALSE(bench::window_open());
    EXPECT_TRUE(app.screen.is<ui::screens::Options>());
}

TEST_F(BenchProgram, TheWheelScrollsLongResultsInSteps) {
    start(1000, 700);
    // Set after the start, this scales the page by 1.25, and the scroll step with it: 20 units
    // become 25.
    ui::display::DP.store(1.25f);
    task->app().screen = ui::Screen(ui::screens::Options{});
    // Puts the page up with prepared results, enough of them to be longer than the window, so no
    // run is needed.
    bench::snapshot_stage("results");
    ASSERT_TRUE(frame());
    const auto row = text_at("Low, 2.5D · near");
    ASSERT_TRUE(row);
    const auto notch = [&](float y) {
        // The pointer stays where the first row was before any scrolling, so the wheel keeps
        // acting on the list even when that row has moved away.
        gfx::input_mut().mouse = *row;
        gfx::input_mut().wheel = {0.0f, y};
        ASSERT_TRUE(frame());
        // frame() does not clear the wheel, so a notch left here would scroll again on the next
        // frame.
        gfx::input_mut().wheel = {};
    };
    const float step = 20.0f * 1.25f;
    notch(-1.0f);
    EXPECT_FLOAT_EQ(ui::bench_view::SCROLL.slot(), step);
    notch(1.0f);
    EXPECT_FLOAT_EQ(ui::bench_view::SCROLL.slot(), 0.0f);
    // Already at the top, a further notch up must stay at 0 and not go negative.
    notch(1.0f);
    EXPECT_FLOAT_EQ(ui::bench_view::SCROLL.slot(), 0.0f);
    // Forty notches of 25 would reach 1000; ending below that shows the scrolling stops at the end
    // of the list, and above 25 that there was more than one step to go.
    for (int i = 0; i < 40; ++i) notch(-1.0f);
    const float end = ui::bench_view::SCROLL.slot();
    EXPECT_GT(end, step);
    EXPECT_LT(end, 40 * step);
    ASSERT_TRUE(frame());
    // At the far end the last row is in view, so the limit is not set too short.
    EXPECT_TRUE(text_at("Original, flat · whole map"));
}

// The first bool picks Russian, the second the touch layout.
class BenchPages : public BenchProgram,
                   public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(BenchPages, StagedPagesLookReviewed) {
    const auto [russian, touch] = GetParam();
    const int w = touch ? 1200 : 960;
    const int h = touch ? 960 : 720;
    start(w, h);
    ui::App& app = task->app();
    // The settings file says English and is read at startup, so the language is changed
    // afterwards, both in the text tables and in the app's own copy.
    if (russian) {
        i18n::set_lang(i18n::Lang::Ru);
        app.lang = i18n::Lang::Ru;
    }
    if (touch) ui::display::DP.store(1.25f);
    app.screen = ui::Screen(ui::screens::Options{});
    // The pointer waits in the corner, so that no button is drawn as pointed at in the pictures.
    gfx::input_mut().mouse = {2, 2};
    for (const char* page : {"choice", "running", "results"}) {
        bench::snapshot_stage(page);
        // Three frames let the page settle before its picture is taken.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame());
        ASSERT_TRUE(bench::window_open());
        // For the running page on a touch screen in Russian this gives
        // "ui/bench/running-touch-ru.png"; English and desktop add nothing to the name.
        const std::string name = std::string("ui/bench/") + page + (touch ? "-touch" : "") +
                                 (russian ? "-ru" : "") + ".png";
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(std::uint32_t(w), std::uint32_t(h)),
                                   name);
    }
}

// Makes the readable end of a test's name: (true, false) becomes "RussianDesktop". GoogleTest
// needs these names to be distinct and without blanks or dashes.
std::string language_and_layout(const ::testing::TestParamInfo<std::tuple<bool, bool>>& p) {
    return std::string(std::get<0>(p.param) ? "Russian" : "English") +
           (std::get<1>(p.param) ? "Touch" : "Desktop");
}

// Two languages by two layouts make four tests, and with three pages each they compare twelve
// pictures.
INSTANTIATE_TEST_SUITE_P(LanguagesAndLayouts, BenchPages,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         language_and_layout);

}  // namespace bench_program_tests
}  // namespace
