// The story map pick in the app's real task in an offscreen window over the
// fixture install: the studio opened from the main menu's Editor entry on a
// copy of the example package, the Story workspace, "Outline an area" in a trigger's first If
// row, then drags on the Map tab's canvas driven by synthetic input: one
// released off the map leaves the request waiting, one from (5, 7) to
// (2, 3) writes [2, 3, 4, 5] as one "map pick" step, and a request whose
// row was deleted meanwhile gives its message. On a package with variables
// and raw older-game events: the Triggers list searched, and a variable's
// link showing its trigger in the Trigger tab on the next frame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "gfx/gl_fixture.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "studio/story_drafts.h"
#include "studio_start.h"
#include "support/support.h"
#include "ui/display/display_mode.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/studio/screen.h"
#include "ui/text/text_probe.h"

namespace {
namespace studio_story_pick_program_tests {

namespace fs = std::filesystem;
namespace story = ::studio::story;
namespace story_forms = ui::studio::story_forms;
namespace story_ws = ui::studio::story_ws;
using ui::ScreenId;
using ui::studio::StudioScreen;

constexpr int W = 1280;
constexpr int H = 800;

const char* const GATE =
    "\n[[trigger]]\nid = \"gate\"\nwhen = { event = \"game_start\" }\n"
    "if = [{ hero_at = [0, 0] }]\nthen = [{ give_gold = 5 }]\n";

// A trigger reading a variable, a variable no one uses, and the map's two
// raw older-game events (which only an imported package may carry).
const char* const GUARD =
    "\n[[trigger]]\nid = \"guard_wakes\"\nwhen = { event = \"game_start\" }\n"
    "if = [{ var = \"gold_found\", op = \">=\", value = 3 }]\nthen = [{ give_gold = 5 }]\n"
    "\n[vars]\ngold_found = 0\nspare = false\n";
const char* const RAW_EVENTS = "[[event]]\nkind = 1\n\n[[event]]\nkind = 2\n";

// A language of the run, with where its "Outline an area" button, its Map
// tab header and its Variables tab's link to guard_wakes are drawn.
struct Lang {
    const char* code;
    gfx::Vec2 outline, map_tab, link;
};

class StoryPickProgram : public ::testing::TestWithParam<Lang> {
  protected:
    void TearDown() override {
        task.reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        window.close();
    }
    StudioScreen* screen() { return task->app().studio_state.screen.get(); }
    // The studio opened from the main menu's Editor entry on a copy of the
    // example package with `triggers` added to its triggers file and each
    // of `more` added to its file, the build settled, the Story workspace
    // shown.
    StudioScreen& open_story(const std::string& triggers,
                             const std::vector<std::pair<std::string, std::string>>& more = {}) {
        const Lang& lang = GetParam();
        const fs::path copy = window.dir / "pick";
        fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
                 fs::copy_options::recursive);
        testing_support::write_file(
            copy / "triggers" / "story.toml",
            testing_support::read_file(copy / "triggers" / "story.toml") + triggers);
        for (const auto& [path, text] : more)
            testing_support::write_file(
                copy / path,
                (fs::exists(copy / path) ? testing_support::read_file(copy / path) : "") + text);
        EXPECT_TRUE(studio_start::start(window, host, task, copy, lang.code, W, H));

        EXPECT_TRUE(task->frame());
        std::optional<gfx::Vec2> editor;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == i18n::tr("Editor"))
                editor = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        EXPECT_TRUE(editor);
        if (editor) town_program::click(*task, *editor);
        EXPECT_EQ(task->app().screen.id(), ScreenId::Studio);
        StudioScreen* s = screen();
        if (!s) throw std::runtime_error("the studio did not open");
        settle();
        key(gfx::Key(gfx::char_key('2')), {gfx::Key::LeftAlt});
        frames(2);
        return *s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
    }
    // Frames until the newest build's results are in.
    void settle() {
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task->frame());
            StudioScreen* s = screen();
            ASSERT_TRUE(s);
            if (s->map.shown() && !s->build_wanted && s->fast_gen == s->requested_gen &&
                s->slow_gen == s->requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not settle";
    }
    void key(gfx::Key k, std::vector<gfx::Key> mods = {}) {
        gfx::Input& in = gfx::input_mut();
        in.held = mods;
        in.held.push_back(k);
        in.pressed.push_back(k);
        ASSERT_TRUE(task->frame());
        in.held.clear();
        ASSERT_TRUE(task->frame());
    }
    // Where the centre of a map cell is on the screen, in points.
    gfx::Vec2 at_cell(float x, float y) {
        const auto& canvas = screen()->canvas;
        EXPECT_TRUE(canvas.cam);
        if (!canvas.cam) return {};
        const gfx::Vec2 p = canvas.cam->point_of({x + 0.5f, y + 0.5f});
        return {p.x / canvas.pixels_per_point, p.y / canvas.pixels_per_point};
    }
    // A press of the buttons (a bit each, the primary by default) at
    // `from`, moves over a few frames, a release at `to`.
    void drag(gfx::Vec2 from, gfx::Vec2 to, std::uint8_t buttons = 1) {
        gfx::Input& in = gfx::input_mut();
        in.mouse = from;
        ASSERT_TRUE(task->frame());
        in.buttons_held = buttons;
        in.buttons_pressed = buttons;
        ASSERT_TRUE(task->frame());
        for (int i = 1; i <= 4; ++i) {
            in.mouse = {from.x + (to.x - from.x) * float(i) / 4,
                        from.y + (to.y - from.y) * float(i) / 4};
            ASSERT_TRUE(task->frame());
        }
        in.buttons_held = 0;
        in.buttons_released = buttons;
        ASSERT_TRUE(task->frame());
        ASSERT_TRUE(task->frame());
    }
    void shot(const std::string& name, int settling = 3) {
        gfx::input_mut().mouse = {-50, -50};
        frames(settling);
        gfx_test::same_as_reviewed(gfx_test::screen_top_left(W, H), "ui/studio/" + name + ".png");
    }

    town_program::ProgramWindow window;
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (window.dir / "config").string()};
    ui::GfxHost host;
    std::optional<ui::Task> task;
};

TEST_P(StoryPickProgram, AnAreaOutlinedOnTheMap) {
    const Lang& lang = GetParam();
    StudioScreen& s = open_story(GATE);
    town_program::click(*task, {25, 288});  // the gate trigger in the list
    EXPECT_EQ(s.story_node, "t:gate");
    town_program::click(*task, lang.outline);  // "Outline an area" in If row 1
    ASSERT_TRUE(s.pick_request);
    const story_forms::PickRequest asked{story::Section::Condition, 0, "hero_at", true};
    EXPECT_EQ(s.pick_request->request, asked);
    shot("story_pick_form_" + std::string(lang.code));
    town_program::click(*task, lang.map_tab);  // beside Dialogs
    frames(3);

    const auto trigger_text = [&] {
        const auto t = s.ws.text_of("triggers/story.toml");
        return t ? *t : t.error();
    };
    const std::string before = trigger_text();
    const std::size_t steps = s.ws.history.undo.size();
    // Panning with the middle button brings the cells into view and
    // leaves the request waiting.
    drag({1010, 400}, {1260, 400}, 2);
    EXPECT_TRUE(s.pick_request);
    EXPECT_EQ(trigger_text(), before);
    // Released off the map: nothing is picked and the request waits.
    drag(at_cell(5, 7), at_cell(-3, -3));
    EXPECT_TRUE(s.pick_request);
    EXPECT_FALSE(s.canvas.pick_start);
    EXPECT_EQ(trigger_text(), before);
    // From (5, 7) up to (2, 3): the area between, as one "map pick" step.
    drag(at_cell(5, 7), at_cell(2, 3));
    EXPECT_FALSE(s.pick_request);
    EXPECT_NE(trigger_text().find("if = [{ hero_at = [2, 3, 4, 5] }]"), std::string::npos)
        << trigger_text();
    ASSERT_EQ(s.ws.history.undo.size(), steps + 1);
    EXPECT_EQ(s.ws.history.undo.back().label, "map pick");

    // A request whose row is deleted before the click: its message.
    s.pick_request = story_ws::PendingPick{asked, "triggers/story.toml", "gate"};
    ASSERT_TRUE(s.ws.apply_doc("triggers/story.toml", "trigger form",
                               story::set_trigger_list("gate", "if", {}, true)));
    const std::string emptied = trigger_text();
    town_program::click(*task, at_cell(4, 4));
    EXPECT_FALSE(s.pick_request);
    ASSERT_FALSE(s.log.empty());
    EXPECT_EQ(s.log.back(), i18n::tr("The pick lost its row."));
    EXPECT_EQ(trigger_text(), emptied);
}

TEST_P(StoryPickProgram, AVariablesLinkShowsItsTrigger) {
    const Lang& lang = GetParam();
    StudioScreen& s = open_story(GUARD, {{"maps/meadow/events.kam.toml", RAW_EVENTS},
                                         {"package.toml", "imported_from = \"meadow.kam\"\n"}});
    // The list searched: "GUARD" finds guard_wakes alone, the raw events
    // below. The search box is emptied first: its text outlives the studio
    // within one process.
    town_program::click(*task, {179, 201});
    town_program::click(*task, {93, 201});
    frames(2);
    gfx::input_mut().chars = U"GUARD";
    frames(1);
    gfx::input_mut().chars.clear();
    frames(1);
    EXPECT_FALSE(s.story_node);
    shot("story_search_" + std::string(lang.code));
    // The link in the Variables tab: the trigger is chosen by the frame of
    // the click and shown in the Trigger tab on the next.
    gfx::Input& in = gfx::input_mut();
    in.mouse = lang.link;
    frames(1);
    in.buttons_held = 1;
    in.buttons_pressed = 1;
    frames(1);
    in.buttons_held = 0;
    in.buttons_released = 1;
    frames(1);
    EXPECT_EQ(s.story_node, "t:guard_wakes");
    shot("story_vars_link_" + std::string(lang.code));
    // Emptied again for the tests after.
    town_program::click(*task, {179, 201});
    frames(2);
}

// Each Story tab's edit is built at once, as the Map workspace's are: the
// trigger "+ New trigger" makes is in the list the next build gives, and a
// variable "+ New variable" declares is in its tab.
TEST_P(StoryPickProgram, AStoryEditIsBuiltAndListed) {
    StudioScreen& s = open_story("");
    const auto click_text = [&](const std::string& text) {
        std::optional<gfx::Vec2> at;
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) at = gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        ASSERT_TRUE(at) << text;
        town_program::click(*task, *at);
    };
    const auto listed = [&](const std::string& text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return true;
        return false;
    };
    click_text("+ " + std::string(i18n::tr("New trigger")));
    settle();
    frames(2);
    ASSERT_TRUE(s.ws.package);
    EXPECT_TRUE(listed("trigger_1"));
    EXPECT_EQ(s.story_node, "t:trigger_1");
    click_text("+ " + std::string(i18n::tr("New variable")));
    settle();
    frames(2);
    EXPECT_TRUE(listed("new_var"));
}

INSTANTIATE_TEST_SUITE_P(Languages, StoryPickProgram,
                         ::testing::Values(Lang{"en", {830, 291}, {1061, 49}, {537, 657}},
                                           Lang{"ru", {840, 291}, {1070, 49}, {539, 657}}),
                         [](const auto& run) { return std::string(run.param.code); });

}  // namespace studio_story_pick_program_tests
}  // namespace
