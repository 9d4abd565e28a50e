// The studio screen without a window: build pacing and generations over a
// copy of the example package with an injected clock and watcher, the
// results taken in by generation, preselection's options and the commands'
// effects.
#include "ui/studio/screen.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gated_stages.h"
#include "gfx/gui.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "studio/build.h"
#include "studio/place.h"
#include "studio/worker.h"
#include "support/support.h"
#include "ui/studio/theme.h"

namespace {
namespace studio_screen_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ui::studio::Action;
using ui::studio::Clock;
using ui::studio::StudioScreen;
using ui::studio::map_tab::Tool;

// The watcher's reports, handed out one batch a frame.
struct Reports {
    std::mutex lock;
    std::deque<std::vector<std::string>> batches;
};

class FakeChanges : public ui::studio::Changes {
  public:
    explicit FakeChanges(std::shared_ptr<Reports> r) : reports_(std::move(r)) {}
    std::vector<std::string> changed() override {
        std::lock_guard hold(reports_->lock);
        if (reports_->batches.empty()) return {};
        auto out = std::move(reports_->batches.front());
        reports_->batches.pop_front();
        return out;
    }

  private:
    std::shared_ptr<Reports> reports_;
};

using gated_stages::Gate;
using gated_stages::GatedStages;

class StudioScreenModel : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", dir / "hello",
                 fs::copy_options::recursive);
        ui::studio::ScreenHooks hooks;
        hooks.now = [this] { return now; };
        hooks.watch = [this](const fs::path&)
            -> base::Result<std::unique_ptr<ui::studio::Changes>, std::string> {
            return std::unique_ptr<ui::studio::Changes>(new FakeChanges(reports));
        };
        hooks.stages = [this] { return std::make_unique<GatedStages>(gate); };
        auto opened = StudioScreen::open(dir / "hello", std::move(hooks));
        ASSERT_TRUE(opened) << opened.error();
        s = std::move(*opened);
    }
    // A frame's work before the window, at `now`.
    void frame() { s->before_show(nullptr); }
    // Frames (the clock standing) until every job sent has both results in.
    void settle() {
        for (int i = 0; i < 2000; ++i) {
            frame();
            if (!s->build_wanted && s->fast_gen == s->requested_gen &&
                s->slow_gen == s->requested_gen)
                return;
            std::this_thread::sleep_for(1ms);
        }
        FAIL() << "the build did not settle";
    }
    void report(std::vector<std::string> paths) {
        std::lock_guard hold(reports->lock);
        reports->batches.push_back(std::move(paths));
    }

    testing_support::TempDir dir;
    Clock::time_point now = Clock::time_point{} + 1000s;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::unique_ptr<StudioScreen> s;
    ui::audio::StudioPrefs prefs;
};

TEST_F(StudioScreenModel, TheFirstBuildThenTheMapItChose) {
    EXPECT_FALSE(s->map.shown());
    frame();
    EXPECT_EQ(s->requested_gen, 1u);
    settle();
    EXPECT_EQ(s->map.shown(), "meadow");
    EXPECT_EQ(s->requested_gen, 2u);
    EXPECT_TRUE(s->log.empty()) << s->log.front();
}

TEST_F(StudioScreenModel, OutsideChangesSettleBeforeTheyAreRead) {
    settle();
    ASSERT_TRUE(s->ws.open_doc("texts/en.toml"));
    const std::string path = (dir / "hello" / "texts" / "en.toml").string();
    testing_support::write_file(path, testing_support::read_file(path) + "x = \"X\"\n");
    // Two reports 200 ms apart: read once, 250 ms after the second.
    report({"texts/en.toml"});
    frame();
    now += 200ms;
    report({"texts/en.toml"});
    frame();
    now += 249ms;
    frame();
    EXPECT_TRUE(s->log.empty());
    now += 1ms;
    frame();
    ASSERT_EQ(s->log.size(), 1u);
    EXPECT_EQ(s->log[0],
              "texts/en.toml changed on disk: reloaded (Ctrl+Z takes the old text back)");
    // The reload's build waits for 300 ms of quiet; a second reload within
    // them moves it on.
    const std::uint64_t sent = s->requested_gen;
    now += 200ms;
    testing_support::write_file(path, testing_support::read_file(path) + "y = \"Y\"\n");
    report({"texts/en.toml"});
    frame();
    now += 250ms;
    frame();
    ASSERT_EQ(s->log.size(), 2u);
    EXPECT_EQ(s->requested_gen, sent);
    now += 299ms;
    frame();
    EXPECT_EQ(s->requested_gen, sent);
    now += 1ms;
    frame();
    EXPECT_EQ(s->requested_gen, sent + 1);
    // A lost track re-reads every open document: nothing changed, nothing said.
    report({""});
    frame();
    now += 250ms;
    frame();
    EXPECT_EQ(s->log.size(), 2u);
}

// A settled change of any file of the package, open or not, builds after
// the reload's 300 ms of quiet; one the studio already holds, or one in a
// folder the package passes over, does not.
TEST_F(StudioScreenModel, OutsideChangesAreBuilt) {
    settle();
    ASSERT_TRUE(s->ws.open_doc("texts/en.toml"));
    const fs::path root = dir / "hello";
    struct Case {
        const char* path;
        bool builds;
    };
    const Case cases[] = {
        {"texts/ru.toml", true},         {"maps/meadow", true},    {"", true},
        {".editor/stamps/a.txt", false}, {"texts/en.toml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (std::string_view(c.path) == "texts/ru.toml")
            testing_support::write_file(root / c.path,
                                        testing_support::read_file(root / c.path) + "x = \"X\"\n");
        const std::uint64_t sent = s->requested_gen;
        report({c.path});
        frame();
        now += 250ms;
        frame();
        now += 299ms;
        frame();
        EXPECT_EQ(s->requested_gen, sent);
        now += 1ms;
        frame();
        EXPECT_EQ(s->requested_gen, sent + (c.builds ? 1 : 0));
        settle();
    }
    EXPECT_TRUE(s->log.empty()) << s->log.front();
}

// An open document's file that cannot be read is said in Output, and
// saving over it is refused for that until a text that can be read answers
// it; no change waits for an answer. A file gone is said, and the save
// makes it.
TEST_F(StudioScreenModel, AnUnreadableFileWaitsForAReadableOne) {
    settle();
    const auto doc = s->ws.open_doc("texts/en.toml");
    ASSERT_TRUE(doc);
    s->ws.docs[*doc].text += "mine = \"M\"\n";
    const fs::path path = dir / "hello" / "texts" / "en.toml";
    const std::string saved = s->ws.docs[*doc].saved;
    const auto changed = [&](const std::optional<std::string>& text) {
        if (text)
            testing_support::write_file(path, *text);
        else
            fs::remove(path);
        report({"texts/en.toml"});
        frame();
        now += 250ms;
        frame();
    };
    changed(saved + "bad = \"\xff\"\n");
    ASSERT_EQ(s->log.size(), 1u);
    EXPECT_EQ(s->log[0], "cannot read texts/en.toml: the text is not valid UTF-8");
    EXPECT_EQ(s->ws.save(*doc).error(),
              "cannot save texts/en.toml: it cannot be read on disk: the text is not valid "
              "UTF-8; your text is kept until it can");
    EXPECT_TRUE(s->conflicts.empty());
    EXPECT_TRUE(s->ws.unanswered.empty());
    changed(saved);
    EXPECT_TRUE(s->ws.unanswered.empty());
    EXPECT_EQ(s->log.size(), 1u);
    changed(std::nullopt);
    ASSERT_EQ(s->log.size(), 2u);
    EXPECT_EQ(s->log[1],
              "texts/en.toml was deleted on disk: its text is kept here; save to write it again");
    EXPECT_TRUE(s->ws.unanswered.empty());
    ASSERT_TRUE(s->ws.save(*doc));
    EXPECT_EQ(testing_support::read_file(path), saved + "mine = \"M\"\n");
}

TEST_F(StudioScreenModel, TwoChangesOfADirtyDocumentLeaveOneConflict) {
    settle();
    const auto doc = s->ws.open_doc("texts/en.toml");
    ASSERT_TRUE(doc);
    s->ws.docs[*doc].text += "mine = \"M\"\n";
    const std::string path = (dir / "hello" / "texts" / "en.toml").string();
    for (const char* added : {"a = \"A\"\n", "b = \"B\"\n"}) {
        testing_support::write_file(path, testing_support::read_file(path) + added);
        report({"texts/en.toml"});
        frame();
        now += 250ms;
        frame();
    }
    ASSERT_EQ(s->conflicts.size(), 1u);
    EXPECT_EQ(s->conflicts[0].disk, testing_support::read_file(path));
}

// A picture changed on disk while painted here waits as a conflict of its
// own kind; saving is refused until it is answered.
TEST_F(StudioScreenModel, APaintedPictureChangedOnDiskWaitsForAnAnswer) {
    settle();
    ASSERT_TRUE(
        s->ws.paint("meadow", std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}, 1));
    s->ws.paint_end();
    const fs::path file = dir / "hello" / "maps" / "meadow" / "terrain.png";
    const std::string before = testing_support::read_file(file);
    std::string changed = before;
    changed += std::string(1, '\0');  // a trailing byte: the same picture, other bytes
    testing_support::write_file(file, changed);
    report({"maps/meadow/terrain.png"});
    frame();
    now += 250ms;
    frame();
    ASSERT_EQ(s->conflicts.size(), 1u);
    EXPECT_EQ(s->conflicts[0].kind, ui::studio::Conflict::Kind::Picture);
    EXPECT_EQ(s->conflicts[0].path, "maps/meadow/terrain.png");
    EXPECT_FALSE(s->ws.save_all());
    EXPECT_EQ(testing_support::read_file(file), changed);
}

TEST_F(StudioScreenModel, TheRunningEditClosesAfterAPause) {
    settle();
    s->ws.begin_text_edit("texts/en.toml", "a");
    s->user_edit();
    now += 299ms;
    frame();
    EXPECT_TRUE(s->ws.typing);
    now += 1ms;
    frame();
    EXPECT_FALSE(s->ws.typing);
    EXPECT_FALSE(s->typing_at);
}

TEST_F(StudioScreenModel, ResultsOfJobsBeforeAnEditAreDropped) {
    settle();
    const std::uint64_t g = s->requested_gen;
    s->user_edit();
    EXPECT_EQ(s->discard_before, g + 1);
    const auto logged = s->log.size();
    EXPECT_FALSE(
        s->apply_done(::studio::worker::FastDone{g, pack::files::LoadError{"old job", ""}}));
    EXPECT_EQ(s->log.size(), logged);
    // The next frame sends at once.
    frame();
    EXPECT_EQ(s->requested_gen, g + 1);
    // A slow result whose fast one was never installed is not taken in, but
    // a requested check is still reported.
    settle();
    s->check_wanted = true;
    const std::uint64_t slow = s->slow_gen;
    EXPECT_TRUE(s->apply_done(::studio::worker::SlowDone{s->requested_gen + 1, {}}));
    EXPECT_EQ(s->slow_gen, slow);
    EXPECT_EQ(s->log.back(), "Check: 0 errors, 0 warnings");
}

// An edit while a build runs: the running job's results are dropped when
// they come in, and the job sent after the edit is the one installed.
TEST_F(StudioScreenModel, AnEditDuringABuildDropsItsResults) {
    settle();
    const std::uint64_t g = s->requested_gen;
    {
        std::lock_guard hold(gate->lock);
        gate->closed = true;
    }
    s->user_edit();
    frame();
    ASSERT_EQ(s->requested_gen, g + 1);
    {
        std::unique_lock hold(gate->lock);
        ASSERT_TRUE(gate->moved.wait_for(hold, 10s, [&] { return gate->entered > 0; }));
    }
    s->user_edit();  // while the job runs
    EXPECT_EQ(s->discard_before, g + 2);
    {
        std::unique_lock hold(gate->lock);
        gate->closed = false;
        gate->moved.notify_all();
        ASSERT_TRUE(gate->moved.wait_for(hold, 10s, [&] { return gate->finished > 0; }));
    }
    for (int i = 0; i < 2000 && s->fast_gen < g + 2; ++i) {
        frame();
        EXPECT_NE(s->fast_gen, g + 1) << "a result of the job before the edit was installed";
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(s->requested_gen, g + 2);
    settle();
    EXPECT_EQ(s->fast_gen, g + 2);
    EXPECT_EQ(s->slow_gen, g + 2);
}

TEST_F(StudioScreenModel, PreselectionOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"tool=brush"}, "unknown tool brush"},
        {{"brush=7"}, "bad brush 7"},
        {{"brush=0"}, "bad brush 0"},
        {{"brush=+9"}, ""},
        {{"brush=4", "tool=fill"}, ""},
        {{"ws=story"}, ""},
        {{"ws=maps"}, "unknown workspace maps"},
        {{"scale=x1"}, "bad scale x1"},
        {{"scale=+120"}, ""},
        {{"dialog=welcome", "trigger=intro", "drawer"}, ""},
        {{"drawers"}, "unknown studio option drawers"},
        {{"colour=red"}, "unknown studio option colour=red"},
        {{"brush=2", "nope", "brush=3"}, "unknown studio option nope"},
    };
    for (const Case& c : cases) {
        const auto r = s->preselect(std::nullopt, std::nullopt, c.args);
        EXPECT_EQ(r ? std::string() : r.error(), c.error) << c.args[0];
    }
    EXPECT_EQ(s->canvas.brush_size, 2u);  // what came before the error stays
    EXPECT_EQ(s->canvas.tool, Tool::Fill);
    EXPECT_EQ(s->switch_to, ui::studio::workspaces::Workspace::Story);
    EXPECT_EQ(s->ui_scale, 120u);
    EXPECT_EQ(s->dialog, "welcome");
    EXPECT_EQ(s->story_node, "t:intro");
    EXPECT_TRUE(s->drawer);
    EXPECT_TRUE(s->layouts.staged);
    EXPECT_TRUE(s->build_wait);
    const auto missing = s->preselect(std::string("north"), std::nullopt, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no map north in the package");
    ASSERT_TRUE(s->preselect(std::string("meadow"), std::nullopt, {}));
    EXPECT_EQ(s->map.shown(), "meadow");
    // The wait of the next frame takes the build's results in.
    frame();
    EXPECT_FALSE(s->build_wait);
    EXPECT_EQ(s->fast_gen, s->requested_gen);
}

TEST_F(StudioScreenModel, CommandEffects) {
    settle();
    const auto run = [&](std::string_view id) { return s->run_command(id, prefs); };
    // Brush and density bounds.
    s->canvas.brush_size = 1;
    run("brush-smaller");
    EXPECT_EQ(s->canvas.brush_size, 1u);
    s->canvas.brush_size = 15;
    run("brush-larger");
    EXPECT_EQ(s->canvas.brush_size, 15u);
    s->canvas.density = 95;
    run("density-more");
    EXPECT_EQ(s->canvas.density, 100u);
    s->canvas.density = 5;
    run("density-less");
    EXPECT_EQ(s->canvas.density, 0u);
    run("size-9");
    EXPECT_EQ(s->canvas.brush_size, 9u);
    // Cancel keeps Fill, and drops Army to Select.
    run("tool-fill");
    run("cancel");
    EXPECT_EQ(s->canvas.tool, Tool::Fill);
    run("tool-army");
    run("cancel");
    EXPECT_EQ(s->canvas.tool, Tool::Select);
    // Undo with nothing to undo says nothing; an unknown id and the trigger
    // zone tool do nothing.
    const auto logged = s->log.size();
    EXPECT_EQ(run("undo"), Action{});
    EXPECT_EQ(s->log.size(), logged);
    EXPECT_EQ(run("no-such-command"), std::nullopt);
    EXPECT_EQ(run("tool-trigger"), std::nullopt);
    // The stamp tool without a stamp.
    run("tool-stamp");
    EXPECT_EQ(s->canvas.tool, Tool::Stamp);
    EXPECT_EQ(s->log.back(), "Pick a stamp in the Stamps tab first");
    // Deleting the hero.
    s->selection = ::studio::map::Hero{};
    run("delete");
    EXPECT_EQ(s->log.back(), "The hero cannot be removed: every map has one");
    // A point added before the build finished cannot be found by its place.
    ASSERT_TRUE(s->ws.place("meadow", ::studio::place::Point{3, 3}));
    s->user_edit();
    s->selection = ::studio::map::Point{0};
    run("delete");
    EXPECT_EQ(s->log.back(),
              "The map changed since its last build: wait for the build, then delete");
    // After the build it is deleted, one more step to undo.
    settle();
    const auto steps = s->ws.history.undo.size();
    run("delete");
    EXPECT_EQ(s->ws.history.undo.size(), steps + 1);
    EXPECT_FALSE(s->selection);
    // Play needs a shown map, and plays the saved files.
    EXPECT_EQ(run("play"), (Action{Action::Kind::Play, dir / "hello", "meadow"}));
    EXPECT_EQ(s->log.back(), "Playing the saved files; unsaved edits are not in the game.");
    // Exit with an unsaved document asks first; Save all then leaves at once.
    EXPECT_EQ(run("exit"), Action{});
    EXPECT_TRUE(s->confirm_exit);
    run("save-all");
    EXPECT_EQ(s->log.back(), "All files saved.");
    EXPECT_EQ(run("exit"), (Action{Action::Kind::Exit, {}, {}}));
}

// Undoing the placing of the selected army leaves nothing selected (the
// Inspector shows "Nothing selected", not the army's empty fields); a
// selection whose entry stays keeps through undo and redo.
TEST_F(StudioScreenModel, AnUndoneEntryIsNoLongerSelected) {
    settle();
    const auto run = [&](std::string_view id) { return s->run_command(id, prefs); };
    const auto placed = s->ws.place("meadow", ::studio::place::Army{5, 5, "feudal"});
    ASSERT_TRUE(placed && *placed) << (placed ? "no id" : placed.error());
    s->user_edit();
    settle();
    s->selection = ::studio::map::Army{**placed};
    run("undo");
    EXPECT_FALSE(s->selection);
    run("redo");
    EXPECT_FALSE(s->selection) << "redo does not pick for the user";
    s->selection = ::studio::map::Army{**placed};
    ASSERT_TRUE(s->ws.place("meadow", ::studio::place::Point{3, 3}));
    run("undo");
    EXPECT_EQ(s->selection, ::studio::map::Selection(::studio::map::Army{**placed}));
    s->selection = ::studio::map::Hero{};
    run("undo");
    run("redo");
    EXPECT_EQ(s->selection, ::studio::map::Selection(::studio::map::Hero{}));
}

// No default layout holds the Script tab: asking for it adds it beside the
// map and shows the Map workspace; a tab a layout holds comes to the front.
TEST_F(StudioScreenModel, TheScriptTabIsAddedWhenAskedFor) {
    using ui::studio::Tab;
    using ui::studio::workspaces::Workspace;
    s->layouts.current = Workspace::Story;
    ASSERT_FALSE(s->layouts.docks[0].find_tab(Tab::Script));
    ASSERT_FALSE(s->layouts.docks[1].find_tab(Tab::Script));
    s->bring_to_front(Tab::Script);
    EXPECT_EQ(s->layouts.current, Workspace::Map);
    const auto at = s->layouts.docks[0].find_tab(Tab::Script);
    ASSERT_TRUE(at);
    const auto& leaf = s->layouts.docks[0].surfaces[at->surface].tree.nodes[at->node];
    EXPECT_EQ(leaf.tabs[leaf.active], Tab::Script);
    EXPECT_TRUE(s->layouts.docks[0].find_tab(Tab::Map));
    // A tab of the Story layout brings that workspace back.
    s->bring_to_front(Tab::Variables);
    EXPECT_EQ(s->layouts.current, Workspace::Story);
    // Resetting the Map layout takes the Script split away again.
    s->layouts.current = Workspace::Map;
    s->reset_layout(prefs);
    EXPECT_FALSE(s->layouts.docks[0].find_tab(Tab::Script));
}

// A staged layout (one a preselection set up) is never stored; once it is
// not staged, a layout that differs from the default is.
TEST_F(StudioScreenModel, AStagedLayoutIsNotStored) {
    settle();
    gfx::gui::set_headless_size({1280.0f, 800.0f});
    (void)s->show(prefs);
    ASSERT_TRUE(s->layouts.layouts_loaded);
    s->bring_to_front(ui::studio::Tab::Script);  // the Map layout now differs
    s->layouts.staged = true;
    (void)s->show(prefs);
    EXPECT_TRUE(prefs.layouts.empty());
    s->layouts.staged = false;
    (void)s->show(prefs);
    EXPECT_EQ(prefs.layouts.size(), 1u);
}

// The bottom panel is 24 points high closed and 0.22 of the height, at most
// 186 points, open, above the 24-point status bar; the palette window is 564 × 314
// points, centred 60 points from the top.
TEST_F(StudioScreenModel, ThePanelAndPaletteSizes) {
    settle();
    struct Case {
        float height;
        bool open;
        float panel;
    };
    for (const Case& c : {Case{700, true, 154}, Case{1000, true, 186}, Case{1000, false, 24}}) {
        SCOPED_TRACE(c.height);
        gfx::gui::set_headless_size({1280.0f, c.height});
        s->drawer = c.open;
        s->palette.open = true;
        (void)s->show(prefs);
        (void)s->show(prefs);
        const float z = ui::studio::theme::current_zoom();
        const ImGuiWindow* panel = ImGui::FindWindowByName("##studio-drawer");
        ASSERT_TRUE(panel);
        // Its top, where the dock area ends; the status bar below is drawn
        // over whatever the toolkit's least window height adds to it.
        EXPECT_FLOAT_EQ(panel->Pos.y, c.height - 24 * z - c.panel * z);
        const ImGuiWindow* palette = ImGui::FindWindowByName("##studio-palette");
        ASSERT_TRUE(palette);
        EXPECT_FLOAT_EQ(palette->Size.x, 564 * z);
        EXPECT_FLOAT_EQ(palette->Size.y, 314 * z);
        EXPECT_FLOAT_EQ(palette->Pos.x + palette->Size.x / 2, 640.0f);
        EXPECT_FLOAT_EQ(palette->Pos.y, 60 * z);
    }
}

// The window without a window: new errors open the bottom panel on Problems
// once, and only on a screen at least 600 points high.
TEST_F(StudioScreenModel, NewErrorsOpenTheBottomPanelOnce) {
    settle();
    const auto error = [](std::string message) {
        pack::diag::Diagnostic d;
        d.file = "maps/meadow/map.toml";
        d.message = std::move(message);
        return d;
    };
    for (const float height : {599.0f, 600.0f}) {
        SCOPED_TRACE(height);
        const bool tall = height >= 600.0f;
        gfx::gui::set_headless_size({1280.0f, height});
        s->drawer = false;
        s->drawer_flag = true;
        s->errors_seen = 0;
        s->ws.diagnostics = {error("one")};
        (void)s->show(prefs);
        EXPECT_EQ(s->drawer, tall);
        EXPECT_FALSE(s->drawer_flag);
        EXPECT_EQ(s->errors_seen, 1u);
        // Closed, it stays closed while the count stays or falls.
        s->drawer = false;
        (void)s->show(prefs);
        EXPECT_FALSE(s->drawer);
        // A warning does not count; one more error opens it again.
        pack::diag::Diagnostic warning = error("w");
        warning.severity = pack::diag::Severity::Warning;
        s->ws.diagnostics.push_back(warning);
        (void)s->show(prefs);
        EXPECT_FALSE(s->drawer);
        s->ws.diagnostics.push_back(error("two"));
        (void)s->show(prefs);
        EXPECT_EQ(s->drawer, tall);
    }
}

// The leave question without a window: Save all leaves only when every
// changed file was written; a file that cannot be written keeps the studio
// open with the change kept.
TEST_F(StudioScreenModel, SaveAllLeavesOnlyWhenEverythingWasSaved) {
    settle();
    gfx::gui::set_headless_size({1280.0f, 800.0f});
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a save fails" : "every save works");
        const auto doc = s->ws.open_doc("texts/en.toml");
        ASSERT_TRUE(doc);
        s->ws.docs[*doc].text += "extra = \"Extra\"\n";
        s->user_edit();
        if (fails) {
            // Its folder a link now, which the studio never writes through.
            const fs::path texts = dir / "hello" / "texts";
            fs::rename(texts, dir / "texts");
            fs::create_directory_symlink(dir / "texts", texts);
        }
        s->confirm_exit = true;
        std::vector<Action::Kind> answers;
        const auto show = [&](std::uint8_t pressed, std::uint8_t released) {
            gfx::Input& in = gfx::input_mut();
            in = gfx::Input{};
            if (s->drawn.contains("save-all")) {
                const auto [x, y] = s->drawn.at("save-all");
                in.mouse = {x, y};
            }
            in.buttons_pressed = pressed;
            in.buttons_held = pressed;
            in.buttons_released = released;
            answers.push_back(s->show(prefs).kind);
        };
        show(0, 0);
        ASSERT_TRUE(s->drawn.contains("save-all"));
        show(0, 0);
        show(1, 0);
        show(0, 1);
        EXPECT_FALSE(s->confirm_exit) << "the question closes either way";
        const bool left =
            std::find(answers.begin(), answers.end(), Action::Kind::Exit) != answers.end();
        EXPECT_EQ(left, !fails);
        EXPECT_EQ(s->ws.any_dirty(), fails);
    }
}

// Save with a file picked saves that file; with none, every changed file,
// each named; with none and nothing changed, nothing. A refused write
// (the texts folder a link, which the studio never writes through) of
// Save or Save all is told in Output, the bottom panel opened on it.
TEST_F(StudioScreenModel, WhatTheSavesWriteAndTell) {
    settle();
    const auto run = [&](std::string_view id) { return s->run_command(id, prefs); };
    const fs::path texts = dir / "hello" / "texts";
    struct Case {
        const char* command;
        bool picked, changed, refused;
        std::vector<std::string> said;  // "?" for an error text
    };
    const std::vector<Case> cases = {
        {"save", false, false, false, {}},
        {"save", false, true, false, {"Saved texts/en.toml", "Saved texts/ru.toml"}},
        {"save", true, true, false, {"Saved texts/en.toml"}},
        {"save", true, true, true, {"?"}},
        {"save", false, true, true, {"?"}},
        {"save-all", false, true, true, {"?"}},
    };
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(row);
        s->drawer = false;
        s->drawer_flag = false;
        s->script_doc.reset();
        if (c.picked) {
            const auto doc = s->ws.open_doc("texts/en.toml");
            ASSERT_TRUE(doc);
            s->script_doc = *doc;
        }
        if (c.changed) {
            for (const char* path : {"texts/en.toml", "texts/ru.toml"}) {
                const auto doc = s->ws.open_doc(path);
                ASSERT_TRUE(doc);
                s->ws.docs[*doc].text += "# row " + std::to_string(row) + "\n";
            }
            s->user_edit();
        }
        if (c.refused) {
            fs::rename(texts, dir / "texts");
            fs::create_directory_symlink(dir / "texts", texts);
        }
        const std::size_t logged = s->log.size();
        run(c.command);
        if (c.refused) {
            fs::remove(texts);
            fs::rename(dir / "texts", texts);
        }
        std::vector<std::string> said(s->log.begin() + std::ptrdiff_t(logged), s->log.end());
        for (std::string& line : said)
            if (!line.starts_with("Saved ")) line = "?";
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(s->drawer, c.refused);
        EXPECT_EQ(s->drawer_flag, c.refused);
    }
}

TEST_F(StudioScreenModel, WhatTheTabsAskForAfterTheDockArea) {
    settle();
    struct Case {
        const char* name;
        void (*ask)(ui::studio::Viewer&);
        bool waits;        // the build waits for 300 ms of quiet
        bool drops_older;  // results of builds sent before are dropped
        bool marks;        // the marks are recomputed
        bool typing;       // the running text edit is held open
    };
    const Case cases[] = {
        {"typed", [](ui::studio::Viewer& v) { v.typed = true; }, true, false, false, true},
        {"edited", [](ui::studio::Viewer& v) { v.edited = true; }, false, true, false, true},
        {"changed on the map", [](ui::studio::Viewer& v) { v.changed = true; }, false, false, true,
         false},
        {"another map shown", [](ui::studio::Viewer& v) { v.map_switched = true; }, false, false,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now += 1s;  // past the wait of an earlier case
        settle();
        s->marks_wanted = false;
        s->typing_at.reset();
        const auto discard = s->discard_before;
        ui::studio::Viewer v = s->viewer(prefs);
        c.ask(v);
        s->after_tabs(v);
        EXPECT_TRUE(s->build_wanted);
        EXPECT_EQ(s->build_due, c.waits ? std::optional(now) : std::nullopt);
        EXPECT_EQ(s->discard_before, c.drops_older ? s->requested_gen + 1 : discard);
        EXPECT_EQ(s->marks_wanted, c.marks);
        EXPECT_EQ(s->typing_at.has_value(), c.typing);
    }
    // A file asked for opens in the Script tab; a map's file shows its map.
    now += 1s;
    settle();
    s->focus_tab.reset();
    ui::studio::Viewer open = s->viewer(prefs);
    open.open_request = "maps/meadow/map.toml";
    s->after_tabs(open);
    ASSERT_TRUE(s->script_doc);
    EXPECT_EQ(s->ws.docs[*s->script_doc].path, "maps/meadow/map.toml");
    EXPECT_EQ(s->edited_file, "maps/meadow/map.toml");
    EXPECT_EQ(s->focus_tab, ui::studio::Tab::Script);
    EXPECT_EQ(s->map.shown(), "meadow");
    EXPECT_TRUE(s->marks_wanted);
    // One that cannot be read says why and changes nothing else.
    s->focus_tab.reset();
    const auto logged = s->log.size();
    ui::studio::Viewer missing = s->viewer(prefs);
    missing.open_request = "texts/none.toml";
    s->after_tabs(missing);
    EXPECT_EQ(s->log.size(), logged + 1);
    EXPECT_FALSE(s->focus_tab);
}

TEST_F(StudioScreenModel, EscapeDropsAWaitingMapPick) {
    settle();
    gfx::gui::set_headless_size({1280.0f, 800.0f});
    for (const bool shift : {true, false}) {
        SCOPED_TRACE(shift);
        s->pick_request = ui::studio::story_ws::PendingPick{{}, "triggers/story.toml", "intro"};
        s->canvas.pick_start = ui::studio::map_tab::Cell64{2, 2};
        gfx::Input& in = gfx::input_mut();
        in = gfx::Input{};
        if (shift) in.held.push_back(gfx::Key::LeftShift);
        in.held.push_back(gfx::Key::Escape);
        in.pressed.push_back(gfx::Key::Escape);
        (void)s->show(prefs);
        EXPECT_EQ(s->pick_request.has_value(), shift) << "only a plain Escape cancels";
        EXPECT_EQ(s->canvas.pick_start.has_value(), shift);
        in = gfx::Input{};
    }
}

// With the real stages the background check has the program's own faces, as
// F5's check has: a text they cannot draw is a finding of the Problems tab.
TEST(StudioScreenChecks, TheBackgroundCheckKnowsTheOwnFaces) {
    testing_support::TempDir dir;
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", dir / "hello",
             fs::copy_options::recursive);
    testing_support::write_file(
        dir / "hello/texts/en.toml",
        testing_support::read_file(dir / "hello/texts/en.toml") + "\n[extra]\nhan = \"\u6f22\"\n");
    auto reports = std::make_shared<Reports>();
    ui::studio::ScreenHooks hooks;
    hooks.now = [] { return Clock::time_point{} + 1000s; };
    hooks.watch =
        [reports](
            const fs::path&) -> base::Result<std::unique_ptr<ui::studio::Changes>, std::string> {
        return std::unique_ptr<ui::studio::Changes>(new FakeChanges(reports));
    };
    auto opened = StudioScreen::open(dir / "hello", std::move(hooks));
    ASSERT_TRUE(opened) << opened.error();
    StudioScreen& s = **opened;
    for (int i = 0; i < 5000 && (s.build_wanted || s.slow_gen != s.requested_gen); ++i) {
        s.before_show(nullptr);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(s.slow_gen, s.requested_gen) << "the build did not settle";
    const auto found = std::find_if(s.ws.diagnostics.begin(), s.ws.diagnostics.end(),
                                    [](const pack::diag::Diagnostic& d) {
                                        return d.message.find("extra.han") != std::string::npos;
                                    });
    ASSERT_NE(found, s.ws.diagnostics.end());
    EXPECT_EQ(found->severity, pack::diag::Severity::Warning);
    EXPECT_EQ(found->file, "texts/en.toml");
    EXPECT_EQ(found->message,
              "text \"extra.han\" uses characters Morvek's own fonts lack (\u6f22): they need a "
              "system font and may not show on every device");
}

}  // namespace studio_screen_test
}  // namespace
