// Runs of the performance test on a fake clock over a fake app: the cells,
// the stages and their samples, the log lines, what a run puts aside and
// back, cancel, abort and Esc in every phase, the save rule and the
// automatic test's report; a staged run neither opens nor measures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/input.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "rules/world/world_helpers.h"
#include "runtime/frame_probe.h"
#include "support/support.h"
#include "ui/bench/run.h"
#include "ui/core/game_slot.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/view/view_state.h"

namespace {
namespace bench_run_tests {

namespace bench = ui::bench;
using namespace std::chrono_literals;

// The fake clock every test drives.
inline bench::Instant CLOCK_NOW{};
// A plain function, so that its address can go into the clock slot. Time moves only when a test
// changes CLOCK_NOW.
bench::Instant fake_now() {
    return CLOCK_NOW;
}

// Stands in for the app: it holds the state that a run puts aside and gives back, and records the
// calls a run makes to it.
struct FakeApp : bench::Port {
    FakeApp() {
        ui::ScenarioEntry entry;
        entry.name = "Valley";
        auto s = world_test::scenario(20, 20);
        // Every class gets the same start tile, so a game of any class begins at (6, 6) on the 20
        // by 20 map.
        for (auto& block : s.header.classes) {
            block.start_x = 6;
            block.start_y = 6;
        }
        entry.scenario = std::make_shared<const ka::kam::Scenario>(std::move(s));
        // The list takes a copy, so the same entry can be given a new name and scenario for the
        // second map. Valley stays first, and it is the map that runs without a named map measure
        // below.
        list.push_back(entry);
        // A map whose story opens a window at once.
        auto story = world_test::scenario(20, 20);
        story.header.clock_start = 1000;
        for (auto& block : story.header.classes) {
            block.start_x = 6;
            block.start_y = 6;
        }
        ka::kam::Event hello;
        hello.kind = 1;
        hello.message = "Hello";
        // The message event is what makes this map open a window as soon as its game starts.
        story.events = {hello};
        entry.name = "Story";
        entry.scenario = std::make_shared<const ka::kam::Scenario>(std::move(story));
        list.push_back(entry);
        content_ =
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    }
    bool install() const override { return has_install; }
    const std::vector<ui::ScenarioEntry>& scenarios() const override { return list; }
    std::shared_ptr<const rules::content::Content> content() const override { return content_; }
    ui::audio::Settings& settings() override { return settings_; }
    ui::GameSlot& game() override { return game_; }
    std::deque<ui::dialog::Dialog>& dialogs() override { return dialogs_; }
    std::optional<std::string>& notice() override { return notice_; }
    ui::Screen& screen() override { return screen_; }
    void open_map_view() override { opened += 1; }
    std::optional<bench::PanPath> pan_path() override { return path; }
    void pan_look(float x, float y) override { looks.push_back({x, y}); }
    std::string gpu() const override { return "Test GPU"; }
    // Fractional on purpose: the report must round them to 1280 and 800.
    std::array<float, 2> window_size() const override { return {1280.4f, 799.6f}; }
    std::vector<std::string> header_lines(const ui::audio::Settings&) const override {
        return {"MorvekProfile head"};
    }
    // Flattens both outcomes to text: the saved path, or the error behind "error: ".
    void from_file_finished(const ui::bench_autorun::Outcome& o) override {
        outcomes.push_back(o ? o->string() : "error: " + o.error());
    }

    bool has_install = true;
    std::vector<ui::ScenarioEntry> list;
    std::shared_ptr<const rules::content::Content> content_;
    ui::audio::Settings settings_;
    ui::GameSlot game_;
    std::deque<ui::dialog::Dialog> dialogs_;
    std::optional<std::string> notice_;
    ui::Screen screen_;
    // What the trigger file's writer was told.
    std::vector<std::string> outcomes;
    // Counts the map view's openings, one for each cell a run opens.
    int opened = 0;
    // Empty unless a test sets it, so just the panning test has a path to follow.
    std::optional<bench::PanPath> path;
    std::vector<std::array<float, 2>> looks;
};

// The run, its clock, its log and the camera switches are global. The fixture replaces or clears
// them before each test and resets them after it, so that tests do not depend on their order.
class BenchRun : public ::testing::Test {
  protected:
    void SetUp() override {
        bench::CLOCK.slot() = &fake_now;
        // Starts well away from the zero instant, so a stage whose start was never set would show
        // up as 1000 seconds old.
        CLOCK_NOW = bench::Instant{} + 1000s;
        bench::LOG.slot() = [this](std::string_view l) { lines.emplace_back(l); };
        ui::bench_autorun::FROM_FILE.slot() = false;
        // Drops a run that an earlier test may have left behind.
        bench::put_state(bench::State{bench::Idle{}});
        ui::world_view::LAST_CAM.slot().reset();
        ui::world_view::BENCH_FIT.store(false);
    }
    void TearDown() override {
        bench::put_state(bench::State{bench::Idle{}});
        bench::CLOCK.slot() = &bench::Clock::now;
        // The log function holds a pointer to this fixture, so it must be gone before the fixture
        // is destroyed.
        bench::LOG.slot() = {};
        ui::bench_autorun::FROM_FILE.slot() = false;
        ui::world_view::LAST_CAM.slot().reset();
        ui::world_view::BENCH_FIT.store(false);
        // Clears a pressed Escape, which the next test would otherwise see.
        gfx::input_mut() = {};
    }
    // One frame of `ms` milliseconds, the steps on either side of it.
    void frame(double ms = 16.7) {
        // The order matters: the step before the frame may open a cell, then the clock moves, then
        // the step after the frame sees the time that has passed.
        bench::before_frame(app);
        // The cast turns fractional milliseconds into whole clock ticks, which the conversion does
        // not do by itself.
        const auto d = std::chrono::duration_cast<bench::Clock::duration>(
            std::chrono::duration<double, std::milli>(ms));
        CLOCK_NOW += d;
        // The profiler is told of the frame before the run's own step, which may be the step that
        // finishes the cell.
        if (probe) frame_probe::end_frame(d / 2, d);
        bench::after_frame(app, d / 2, d);
    }
    // Frames until the run is no longer running (at most `limit`).
    void run_out(int limit = 100000) {
        // The limit keeps a run that never ends from hanging the test. At 16.7 ms a frame it
        // allows 1670 seconds, while ten cells of 3 s settling and 12 s measuring need about 150.
        for (int i = 0; i < limit && bench::running(); ++i) frame();
    }
    std::vector<std::string> with_prefix(std::string_view p) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.starts_with(p)) out.push_back(l);
        return out;
    }

    FakeApp app;
    bool probe = false;  // the frame profiler sees the frames
    std::vector<std::string> lines;
    // The reports waiting in the cloud folder for upload.
    static std::size_t handed() {
        // Read at the time of the call, so it follows a test that points the variable at a folder
        // of its own.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::size_t n = 0;
        // A missing folder sets the error code and the loop ends at once, which gives 0.
        for (std::filesystem::directory_iterator
                 it(std::filesystem::path(config) / "morvek" / "cloud" / "bench", ec),
             end;
             !ec && it != end; it.increment(ec))
            n += 1;
        return n;
    }
    // Declared before the variable that names it, so it is destroyed after that variable.
    testing_support::TempDir home;
    testing_support::EnvVar home_config{"XDG_CONFIG_HOME", home.path().string()};
    // Leaves the save switch unset, so a value in the developer's own environment cannot make
    // these runs write files.
    testing_support::EnvVar no_save{"MORVEK_BENCH_SAVE", std::nullopt};
};

// The first argument picks the presets instead of the player's settings, the second appends the
// two panning cells. Five presets with a near and a far cell make 10, and panning brings them to
// 12. Near cells have even indexes and far cells odd ones.
TEST(BenchCells, TablesGiveTheCellsInOrder) {
    const auto keys = [](const std::vector<bench::Slot>& cells) {
        std::vector<std::string> out;
        for (const auto& c : cells) out.push_back(c.cell_key());
        return out;
    };
    EXPECT_EQ(keys(bench::cells(false, false)),
              (std::vector<std::string>{"mine.near", "mine.far"}));
    EXPECT_EQ(keys(bench::cells(false, true)),
              (std::vector<std::string>{"mine.near", "mine.far", "original-25d.pan",
                                        "original-flat.pan"}));
    const auto all = keys(bench::cells(true, true));
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[0], "original-25d.near");
    EXPECT_EQ(all[1], "original-25d.far");
    EXPECT_EQ(all[9], "original-flat.far");
    EXPECT_EQ(all[11], "original-flat.pan");
    EXPECT_EQ(bench::cells(true, false).size(), 10u);
    EXPECT_EQ(bench::cells(false, false)[1].name(), "My settings · whole map");
}

// A start returns its error text, or nothing when the run has begun. A refused start must leave no
// window open and log no START line.
TEST_F(BenchRun, StartFailsWithoutTheGameOrAMap) {
    app.has_install = false;
    EXPECT_EQ(bench::start_run(app, false, std::nullopt, false, false),
              "The test needs the game: the Kovendar Ages folder.");
    app.has_install = true;
    EXPECT_EQ(bench::start_run(app, false, std::string("Nowhere"), false, false),
              "no map Nowhere in the game");
    // An empty list differs from an unknown name: no map was asked for, so the message names none.
    app.list.clear();
    EXPECT_EQ(bench::start_run(app, false, std::nullopt, false, false),
              "No map of the game was found.");
    EXPECT_FALSE(bench::window_open());
    EXPECT_TRUE(lines.empty());
}

TEST_F(BenchRun, MySettingsMeasuresTwoCellsAndPutsEverythingBack) {
    app.game_ = rules::game::new_game(app.content_, 0);
    // This value marks the player's own game; it tells that game from the run's game when
    // everything is put back.
    const std::uint32_t player_clock = app.game_->event_rng;
    app.dialogs_.push_back(ui::dialog::Dialog::make("Hello"));
    app.notice_ = "a notice";
    app.settings_.map_tilt = true;
    // The cap and the recording are set to values the run has to change, so a missing restore
    // would show in the comparison at the end.
    app.settings_.frame_cap = 30;
    app.settings_.record_game = true;
    const ui::audio::Settings before = app.settings_;
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    EXPECT_EQ(ui::bench::PHASE.slot(), bench::Phase::Running);
    // The player's game, dialogs and notice are already put aside when the start returns, before
    // any frame.
    EXPECT_FALSE(app.game_);
    EXPECT_TRUE(app.dialogs_.empty());
    EXPECT_FALSE(app.notice_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MorvekBench START choice=mine cells=2 map=\"Valley\"");

    // The first frame opens the first cell: the look, a fresh knight game
    // with every tile seen, the map view, no cap.
    bench::before_frame(app);
    EXPECT_EQ(app.opened, 1);
    ASSERT_TRUE(app.game_);
    // The run's game starts from a fixed seed, so its events do not vary from run to run.
    EXPECT_EQ(app.game_->event_rng, 24301u);
    // The two opposite corners stand for the whole map being explored.
    EXPECT_TRUE(app.game_->fog.explored(19, 19));
    EXPECT_TRUE(app.game_->fog.explored(0, 0));
    EXPECT_TRUE(app.screen_.is<ui::screens::WorldMap>());
    // Zero means no cap. With the player's cap of 30 the test would measure the cap and not the
    // drawing.
    EXPECT_EQ(app.settings_.frame_cap, 0u);
    EXPECT_FALSE(app.settings_.record_game);
    EXPECT_TRUE(app.settings_.map_tilt);  // "My settings" keeps the look
    EXPECT_FALSE(ui::world_view::BENCH_FIT.load());
    // The cell was opened in the step before this frame, so these 40 ms are its load time, found
    // again as load_ms=40 in the result line.
    CLOCK_NOW += 40ms;
    bench::after_frame(app, 20ms, 40ms);
    const auto p = bench::progress();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->measuring);
    EXPECT_EQ(p->name, "My settings · near");

    // Settling, then twelve seconds of 16.7-ms frames.
    std::size_t frames = 0;
    // Whether the run is still on is checked first, because the progress is read without a check
    // of its own.
    while (bench::running() && bench::progress()->cell == 0) {
        frame();
        frames += 1;
    }
    // The cell number has moved on, but the second cell is opened by the step before the next
    // frame.
    bench::before_frame(app);
    EXPECT_EQ(app.opened, 2);  // the whole-map cell is open
    EXPECT_TRUE(ui::world_view::BENCH_FIT.load());
    run_out();
    EXPECT_EQ(ui::bench::PHASE.slot(), bench::Phase::Done);
    // The prefix includes "cell=", so the START and DONE lines are left out.
    const auto cells = with_prefix("MorvekBench cell=");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(
        cells[0].starts_with("MorvekBench cell=mine.near name=\"My settings · near\" "
                             "view=25d pos=near fps="))
        << cells[0];
    EXPECT_NE(cells[0].find(" load_ms=40 "), std::string::npos) << cells[0];
    EXPECT_NE(cells[0].find(" screen=1280x800 gpu=\"Test GPU\" "), std::string::npos);
    // Counters belong to the panning cells, so a near cell prints none.
    EXPECT_EQ(cells[0].find("fills="), std::string::npos);
    EXPECT_EQ(lines.back(), "MorvekBench DONE");
    // The run was started without the profile switch, so there are no stage lines.
    EXPECT_TRUE(with_prefix("MorvekBenchStages").empty());

    // Put back: the game, its dialogs and notice, the settings; the options.
    ASSERT_TRUE(app.game_);
    // The same value as before the start shows that the player's own game is back and not a fresh
    // one.
    EXPECT_EQ(app.game_->event_rng, player_clock);
    ASSERT_EQ(app.dialogs_.size(), 1u);
    EXPECT_EQ(app.notice_, "a notice");
    EXPECT_EQ(app.settings_, before);
    EXPECT_TRUE(app.screen_.is<ui::screens::Options>());
    EXPECT_FALSE(ui::world_view::BENCH_FIT.load());

    const auto report = bench::shown_report();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->results.size(), 2u);
    // 720 frames of 16.7 ms fit in 12 s, give or take the frame that ends it.
    for (const auto& r : report->results) {
        // 12 s / 16.7 ms is about 718.6, so the 719th frame ends the cell; the tolerance of 2
        // covers that.
        EXPECT_NEAR(double(r.stats.frames), 720.0, 2.0);
        EXPECT_NEAR(r.stats.frame_ms_med, 16.7f, 0.01f);
        // The fixture reports half of each frame as CPU time: 16.7 / 2.
        EXPECT_NEAR(r.stats.cpu_ms_med, 8.35f, 0.01f);
        // A cell ends on the first frame that reaches 12 seconds, so it may run over but not
        // under.
        EXPECT_GE(r.stats.secs, 12.0);
        EXPECT_EQ(r.view, "25d");
    }
    EXPECT_EQ(report->header_lines, std::vector<std::string>{"MorvekProfile head"});
    EXPECT_EQ(report->device.screen_w, 1280u);
    // Started from the window and without MORVEK_BENCH_SAVE: no file, nothing handed on.
    EXPECT_FALSE(report->saved_to);
    EXPECT_FALSE(report->save_error);
    EXPECT_EQ(handed(), 0u);
    EXPECT_TRUE(app.outcomes.empty());
}

TEST_F(BenchRun, PresetCellsSetTheirLookAndTheWholeMapFit) {
    // On at the start, so that the presets have to switch it off and the end of the run has to
    // switch it on again.
    app.settings_.map_first_person = true;
    probe = true;
    // The fourth argument asks for the profile, which shows as the last word of the START line.
    ASSERT_EQ(bench::start_run(app, true, std::nullopt, true, false), std::nullopt);
    EXPECT_EQ(lines[0], "MorvekBench START choice=all cells=10 map=\"Valley\" profile");
    struct Want {
        std::size_t cell;
        bool tilt;
        bool first_person;
        bool fit;
    };
    // Cell 8 "Original, flat" near: tilt off, the other view switches as cell 7 left them.
    for (const Want& w : {Want{0, true, false, false}, Want{7, true, false, true},
                          Want{8, false, false, false}, Want{9, false, false, true}}) {
        while (bench::progress()->cell < w.cell) frame();
        // This step opens the cell and applies its look, so the settings can be read before a
        // frame is measured.
        bench::before_frame(app);
        EXPECT_EQ(app.settings_.map_tilt, w.tilt) << w.cell;
        EXPECT_EQ(app.settings_.map_first_person, w.first_person) << w.cell;
        // The whole-map fit is on in the far cells, the odd indexes, and off again in the near
        // cell that follows.
        EXPECT_EQ(ui::world_view::BENCH_FIT.load(), w.fit) << w.cell;
    }
    run_out();
    const auto report = bench::shown_report();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->results.size(), 10u);
    EXPECT_EQ(report->results[0].view, "25d");
    EXPECT_EQ(report->results[9].view, "flat");
    EXPECT_TRUE(report->all);
    // Profiled cells: a stages line after each result line, kept in the result.
    const auto stages = with_prefix("MorvekBenchStages ");
    ASSERT_EQ(stages.size(), 10u);
    EXPECT_TRUE(stages[0].starts_with("MorvekBenchStages cell=original-25d.near frames="))
        << stages[0];
    ASSERT_TRUE(report->results[0].stages);
    // The result keeps the line without its prefix, which the log and the report each put in
    // front.
    EXPECT_EQ("MorvekBenchStages " + *report->results[0].stages, stages[0]);
    // The player's first-person view is back.
    EXPECT_TRUE(app.settings_.map_first_person);
}

TEST_F(BenchRun, PanningCellsCountTheCameraAndTheGround) {
    // From column 2 to column 12 along row 5, with 8 cells in view. The speed in the log line
    // below follows from the view: 19.2 is 2.4 times 8.
    app.path = bench::PanPath{2.0f, 12.0f, 5.0f, 8.0f};
    ASSERT_EQ(bench::start_run(app, false, std::string("Valley"), false, true), std::nullopt);
    // The two panning cells come after the player's two, so they are cells 2 and 3.
    EXPECT_EQ(lines[0], "MorvekBench START choice=mine cells=4 map=\"Valley\" pan");
    while (bench::progress()->cell < 2) frame();
    // In the pan cell the camera moves every frame; LAST_CAM follows it as
    // the map frame would, and one frame loses it.
    int n = 0;
    // The steps are written out instead of calling frame(), because the camera and the ground
    // fills have to change between them.
    while (bench::running()) {
        bench::before_frame(app);
        if (!app.looks.empty()) {
            // The looks are never cleared, so after the first one the camera is set in every
            // frame; during a hold it gets the same place again and does not count as moved.
            auto& cam = ui::world_view::LAST_CAM.slot();
            if (++n == 100) {
                cam.reset();
            } else {
                cam = ui::world_view::LastCam{1.0f, gfx::Vec2{app.looks.back()[0], 5.0f}};
            }
        }
        // One fill a frame makes the expected number of fills equal to the number of measured
        // frames, about 719.
        ui::terrain::GROUND_FILLS.fetch_add(1);
        CLOCK_NOW += 16700us;
        bench::after_frame(app, 8ms, 16700us);
    }
    const auto pans = with_prefix("bench pan: ");
    ASSERT_EQ(pans.size(), 2u);
    EXPECT_EQ(pans[0],
              "bench pan: cell=original-25d.pan from=2.00 to=12.00 row=5.00 view_cells=8.00 "
              "speed=19.2 cells/s move=3s hold=0.5s");
    const auto report = bench::shown_report();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->results.size(), 4u);
    // The far cell has no counters at all, which is not the same as counters of zero.
    EXPECT_FALSE(report->results[1].counters);
    const auto& pan = report->results[2];
    ASSERT_TRUE(pan.counters);
    EXPECT_NEAR(double(pan.counters->fills), 720.0, 2.0);
    EXPECT_EQ(pan.counters->moving, 0u);
    // Nearly every measured frame moved; the lost and found camera count too.
    EXPECT_GT(pan.counters->cam_moves, 600u);
    EXPECT_NE(with_prefix("MorvekBench cell=original-25d.pan")[0].find(" fills="),
              std::string::npos);
    // Folding the offset at the ends keeps the camera on the path, and the row never changes.
    for (const auto& look : app.looks) {
        EXPECT_GE(look[0], 2.0f);
        EXPECT_LE(look[0], 12.0f);
        EXPECT_EQ(look[1], 5.0f);
    }
}

TEST_F(BenchRun, WaitsWithoutAnInstallAndKeepsDialogsAway) {
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    // The game folder goes away after the start. The run must then wait on its first cell, neither
    // opening it nor failing, and go on by itself once the folder is back.
    app.has_install = false;
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(app.opened, 0);
    EXPECT_EQ(bench::progress()->cell, 0u);
    app.has_install = true;
    frame();
    EXPECT_EQ(app.opened, 1);
    // A dialog that appears during a run would cover the map being measured, so the next frame
    // must remove it.
    app.dialogs_.push_back(ui::dialog::Dialog::make("Story"));
    frame();
    EXPECT_TRUE(app.dialogs_.empty());
}

TEST_F(BenchRun, AStoryWindowAtTheStartIsClosedTheNextFrame) {
    ASSERT_EQ(bench::start_run(app, false, std::string("Story"), false, false), std::nullopt);
    bench::before_frame(app);
    // Guards the two dereferences below: there must be a game, and it must have a script.
    ASSERT_TRUE(app.game_ && app.game_->script);
    // The window is still open right after the step that opened the cell. Closing it is the work
    // of the next frame's first step, so a whole frame has to pass in between.
    ASSERT_TRUE((*app.game_->script)->saved.window);
    ASSERT_FALSE(app.game_->pending.empty());
    CLOCK_NOW += 20ms;
    bench::after_frame(app, 10ms, 20ms);
    bench::before_frame(app);
    EXPECT_FALSE((*app.game_->script)->saved.window);
    // The waiting events must go as well as the window.
    EXPECT_TRUE(app.game_->pending.empty());
    EXPECT_TRUE(app.dialogs_.empty());
}

TEST_F(BenchRun, CancelAbortAndEscInEveryPhase) {
    // Replaces the whole input, so Escape is the one key pressed. It stays pressed until the input
    // is cleared, and later calls in the test use the same press.
    const auto press_esc = [] {
        gfx::input_mut() = {};
        gfx::input_mut().pressed.push_back(gfx::Key::Escape);
    };
    // Closed: Esc is not the test's.
    press_esc();
    // False leaves the key to the rest of the program.
    EXPECT_FALSE(bench::handle_escape(app));
    // The first page closes.
    bench::open_choosing();
    EXPECT_EQ(ui::bench::PHASE.slot(), bench::Phase::Choosing);
    EXPECT_TRUE(bench::handle_escape(app));
    EXPECT_FALSE(bench::window_open());
    // A run is cancelled and everything put back.
    gfx::input_mut() = {};
    app.game_ = rules::game::new_game(app.content_, 1);
    // The hero's definition marks the player's game, so that its return can be told after both the
    // cancel and the abort.
    const auto hero_code = app.game_->squad[0].def;
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    // Ten frames are 167 ms, so the cancel comes while the first cell is still settling.
    for (int i = 0; i < 10; ++i) frame();
    press_esc();
    EXPECT_TRUE(bench::handle_escape(app));
    EXPECT_FALSE(bench::window_open());
    EXPECT_EQ(lines.back(), "MorvekBench CANCELLED");
    ASSERT_TRUE(app.game_);
    EXPECT_EQ(app.game_->squad[0].def, hero_code);
    EXPECT_TRUE(app.screen_.is<ui::screens::Options>());
    EXPECT_TRUE(app.outcomes.empty());  // not started from the trigger file
    // The results close.
    bench::snapshot_stage("results");
    // The Escape pressed for the cancelled run is still in the input and closes the results too.
    EXPECT_TRUE(bench::handle_escape(app));
    EXPECT_FALSE(bench::window_open());
    gfx::input_mut() = {};
    // cancel with nothing running still closes the window.
    bench::open_choosing();
    bench::cancel(app);
    EXPECT_FALSE(bench::window_open());
    // abort at exit: everything back, nothing logged.
    const std::size_t logged = lines.size();
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    // 300 frames are about 5 seconds, past the 3 seconds of settling, so the abort comes in the
    // middle of measuring.
    for (int i = 0; i < 300; ++i) frame();
    bench::abort(app);
    EXPECT_FALSE(bench::window_open());
    // A cancel logs a line of its own, an abort does not.
    EXPECT_EQ(lines.size(), logged + 1);  // the START line alone
    ASSERT_TRUE(app.game_);
    EXPECT_EQ(app.game_->squad[0].def, hero_code);
}

TEST_F(BenchRun, TheTriggerFileAndTheSaveSwitchWriteTheReport) {
    testing_support::TempDir config;
    // Takes the place of the fixture's folder, so the count of copies handed on starts at zero
    // here too.
    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", config.path().string()};
    // Started from the trigger file: saved and reported.
    ui::bench_autorun::FROM_FILE.slot() = true;
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    run_out();
    auto report = bench::shown_report();
    ASSERT_TRUE(report && report->saved_to);
    EXPECT_TRUE(std::filesystem::exists(*report->saved_to));
    // The report itself lies directly in the program's folder; the copy for upload goes to a
    // folder below it.
    EXPECT_EQ(report->saved_to->parent_path(), config.path() / "morvek");
    EXPECT_EQ(handed(), 1u);
    ASSERT_EQ(app.outcomes.size(), 1u);
    EXPECT_EQ(app.outcomes[0], report->saved_to->string());
    // A cancelled run from the file says so (the finished run's report ended
    // the file's claim).
    ui::bench_autorun::FROM_FILE.slot() = true;
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    // Cancelled before its first frame: the trigger file still has to get an answer.
    bench::cancel(app);
    EXPECT_EQ(app.outcomes.back(), "error: the run was cancelled");
    // From the window with MORVEK_BENCH_SAVE set: saved, nothing reported.
    ui::bench_autorun::FROM_FILE.slot() = false;
    // Taken before the run, so that the comparison at the end shows nothing was added.
    const std::size_t told = app.outcomes.size();
    // The switch asks for the file but not for an answer, since no trigger file is waiting for
    // one.
    testing_support::EnvVar save{"MORVEK_BENCH_SAVE", "1"};
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    run_out();
    report = bench::shown_report();
    ASSERT_TRUE(report && report->saved_to);
    EXPECT_EQ(app.outcomes.size(), told);
}

TEST_F(BenchRun, NotSavedIsReportedToTheTrigger) {
    // The run starts with a usable folder, and the variable changes before it ends. The failure
    // therefore also shows that the folder is looked up when saving and not at the start.
    ui::bench_autorun::FROM_FILE.slot() = true;
    ASSERT_EQ(bench::start_run(app, false, std::nullopt, false, false), std::nullopt);
    // Saving fails: the program folder is a file.
    testing_support::TempDir config;
    testing_support::write_file(config.path() / "morvek", "not a folder");
    testing_support::EnvVar xdg{"XDG_CONFIG_HOME", config.path().string()};
    run_out();
    const auto report = bench::shown_report();
    ASSERT_TRUE(report && report->save_error);
    EXPECT_FALSE(report->saved_to);
    ASSERT_EQ(app.outcomes.size(), 1u);
    // The trigger file gets the same error text that the report shows.
    EXPECT_EQ(app.outcomes[0], "error: " + *report->save_error);
    // A report that could not be saved is not handed on for upload either.
    EXPECT_EQ(handed(), 0u);
}

TEST_F(BenchRun, AStagedRunNeitherOpensNorMeasures) {
    bench::snapshot_stage("running");
    // 1000 frames are 16.7 seconds, more than the 15 that a real cell takes to settle and measure,
    // so a run that was moving would have left its cell.
    for (int i = 0; i < 1000; ++i) frame();
    EXPECT_EQ(app.opened, 0);
    const auto p = bench::progress();
    ASSERT_TRUE(p);
    // Index 3 is the fourth of the ten preset cells, the far one of the second preset.
    EXPECT_EQ(p->cell, 3u);
    EXPECT_EQ(p->cells, 10u);
    EXPECT_FALSE(p->measuring);
    EXPECT_EQ(p->seconds, 0.0);
    EXPECT_EQ(p->name, "Low, 2.5D · whole map");
    EXPECT_TRUE(lines.empty());
    bench::snapshot_stage("choice");
    EXPECT_EQ(ui::bench::PHASE.slot(), bench::Phase::Choosing);
    EXPECT_EQ(bench::choosing_message(), std::nullopt);
}

TEST_F(BenchRun, AFailedStartMessageStaysOnlyOnTheFirstPage) {
    // No page is open to show the message, so it must be dropped and must not appear once the
    // window opens.
    bench::put_choosing_message(std::string("lost"));
    EXPECT_FALSE(bench::window_open());
    bench::open_choosing();
    // With the first page open the same call keeps its text.
    bench::put_choosing_message(std::string("No map of the game was found."));
    EXPECT_EQ(bench::choosing_message(), "No map of the game was found.");
}

}  // namespace bench_run_tests
}  // namespace
