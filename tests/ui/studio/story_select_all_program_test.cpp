// Ctrl+A in the Dialogs tab's fields, in the app's real task in an offscreen
// window over the fixture install, on a copy of the example package opened
// from the main menu's Editor entry, every key and click pushed into SDL's
// queue as a modder's come: one field edited, another clicked and Ctrl+A
// and a letter typed, with the click or a frame after it, with the
// package's build held back by the test and let go between the click and
// Ctrl+A, and with Ctrl down a frame before A and let go in A's frame, as
// a quick hand does on a slow frame. The clicked field holds the letter
// alone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "gated_stages.h"
#include "gfx/input.h"
#include "runtime/i18n.h"
#include "studio/build.h"
#include "studio_start.h"
#include "support/support.h"
#include "ui/shell/app/app.h"
#include "ui/shell/window.h"
#include "ui/studio/screen.h"
#include "ui/studio/story_dialogs.h"
#include "ui/text/text_probe.h"

namespace {
namespace studio_story_select_all_program_tests {

namespace fs = std::filesystem;
using ui::ScreenId;
using ui::studio::StudioScreen;

constexpr int W = 1280;
constexpr int H = 800;

using gated_stages::Gate;
using gated_stages::GatedStages;

// Fields of the example's dialog by the text they show.
enum Field : std::uint8_t { TITLE, YES };
constexpr const char* SHOWN[] = {"Welcome", "I will deal with them."};
constexpr const char* KEY[] = {"welcome.title", "welcome.yes"};

// One way to Ctrl+A: `edited` typed into, then `clicked` and Ctrl+A with a
// letter, pushed with the click or a frame after it. With `held`, the builds
// wait from before the first edit and are let go after the click, their
// package taken in before Ctrl+A; with `first`, `clicked` was edited before
// `edited`, so that package brings back the clicked field's own commit;
// with `rolled`, Ctrl goes down a frame before A and is let go in A's frame.
struct Row {
    const char* name;
    Field edited;
    Field clicked;
    bool next_frame;
    bool held;
    bool first;
    bool rolled = false;
};

class StorySelectAllProgram : public ::testing::TestWithParam<Row> {
  protected:
    void TearDown() override {
        task.reset();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        window.close();
    }
    StudioScreen& screen() { return *task->app().studio_state.screen; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(task->frame());
    }
    void settle() {
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task->frame());
            const StudioScreen& s = screen();
            if (s.map.shown() && !s.build_wanted && s.fast_gen == s.requested_gen &&
                s.slow_gen == s.requested_gen)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not settle";
    }
    // Just inside the start of the drawn text that begins with `text`.
    gfx::Vec2 at(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text.starts_with(text)) return {d.x + 2, d.y - d.ascent / 2};
        ADD_FAILURE() << "not drawn: " << text;
        return {};
    }
    void click(gfx::Vec2 p) {
        sdl_events::mouse(p, std::nullopt);
        sdl_events::mouse(p, true);
        sdl_events::mouse(p, false);
    }
    void letter(char c) {
        const auto code = SDL_Keycode(c);
        sdl_events::key(code, true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = c;
        sdl_events::push(e);
        sdl_events::key(code, false);
    }
    void select_all(bool rolled) {
        sdl_events::key(SDLK_LCTRL, true);
        for (int i = 0; rolled && !gfx::input().control(); ++i) {
            ASSERT_LT(i, 50) << "Ctrl is not seen";
            frames(1);
        }
        sdl_events::key(SDLK_a, true);
        if (rolled) sdl_events::key(SDLK_LCTRL, false);
        sdl_events::key(SDLK_a, false);
        if (!rolled) sdl_events::key(SDLK_LCTRL, false);
    }
    void hold_builds(bool closed) {
        std::lock_guard hold(gate->lock);
        gate->closed = closed;
        gate->moved.notify_all();
    }
    // Frames until the newest job's package is in, Ctrl+A not pressed yet.
    void let_builds_go() {
        hold_builds(false);
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(task->frame());
            const StudioScreen& s = screen();
            if (!s.build_wanted && s.fast_gen == s.requested_gen) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the build did not come";
    }
    void edit(gfx::Vec2 field, char c) {
        click(field);
        frames(3);
        letter(c);
        frames(3);
    }
    std::string stored(Field f) {
        return ui::studio::story_dialogs::text_or_key(*screen().ws.package, "en", KEY[f]);
    }

    town_program::ProgramWindow window;
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (window.dir / "config").string()};
    ui::GfxHost host;
    std::optional<ui::Task> task;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_P(StorySelectAllProgram, TheClickedFieldHoldsTheLetterAlone) {
    const Row row = GetParam();
    const fs::path copy = window.dir / "pack";
    fs::copy(testing_support::source_dir() / "examples/packs/hello-story", copy,
             fs::copy_options::recursive);
    ASSERT_TRUE(studio_start::start(window, host, task, copy, "en", W, H));
    task->app().studio_state.hooks.stages = [g = gate] { return std::make_unique<GatedStages>(g); };
    frames(1);
    town_program::click(*task, at(i18n::tr("Editor")));
    ASSERT_EQ(task->app().screen.id(), ScreenId::Studio);
    settle();
    sdl_events::chord(SDLK_2, {SDLK_LALT}, [&](int n) { frames(n); });
    town_program::click(*task, at(i18n::tr("Dialogs")));
    frames(3);

    // Where the fields are, before their texts change.
    const gfx::Vec2 edited = at(SHOWN[row.edited]);
    const gfx::Vec2 clicked = at(SHOWN[row.clicked]);
    if (row.held) hold_builds(true);
    if (row.first) edit(clicked, 'y');
    edit(edited, 'z');
    click(clicked);
    if (row.next_frame) frames(1);
    if (row.held) let_builds_go();
    select_all(row.rolled);
    letter('q');
    frames(8);
    click(at(i18n::tr("Speaker")));
    frames(2);
    settle();
    EXPECT_EQ(stored(row.clicked), "q");
    EXPECT_NE(stored(row.edited).find('z'), std::string::npos) << stored(row.edited);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StorySelectAllProgram,
    ::testing::Values(Row{"SameFrame", TITLE, YES, false, false, false},
                      Row{"NextFrame", TITLE, YES, true, false, false},
                      Row{"UpwardsSameFrame", YES, TITLE, false, false, false},
                      Row{"BuildBetween", TITLE, YES, true, true, false},
                      Row{"BuildBetweenBringsBackItsEdit", TITLE, YES, true, true, true},
                      Row{"CtrlLetGoWithA", TITLE, YES, false, false, false, true},
                      Row{"UpwardsCtrlLetGoWithA", YES, TITLE, true, false, false, true}),
    [](const auto& run) { return std::string(run.param.name); });

}  // namespace studio_story_select_all_program_tests
}  // namespace
