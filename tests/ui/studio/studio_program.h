// What the studio's program tests share: the app's real task in an
// offscreen window over the fixture install, its install and config folders
// of the test's own, the studio started on a package from the main menu's
// Editor entry and its builds waited for, and keys and texts read back from
// the text probe.
#pragma once

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "../shell/task_fixture.h"
#include "../windows/town/town_program.h"
#include "support/support.h"
#include "ui/shell/window.h"
#include "ui/studio/screen.h"
#include "ui/text/text_probe.h"

namespace studio_program {

class StudioProgram : public ::testing::Test {
  protected:
    static constexpr int W = 1280;
    static constexpr int H = 800;

    void TearDown() override;
    ui::studio::StudioScreen& screen() { return *task->app().studio_state.screen; }
    void frames(int n);
    // Frames until the newest build's results are in.
    void settle();
    // The program started at W × H in `lang` with `package` as the studio's.
    void start(const std::filesystem::path& package, const std::string& lang);
    // The studio opened by a click on the main menu's Editor entry, its
    // build settled.
    void enter_studio();
    // The first text drawn that is `text`.
    static std::optional<ui::text_probe::Drawn> drawn(std::string_view text);
    // Keys pushed into SDL's queue: the modifiers held around the key.
    void chord(SDL_Keycode code, std::initializer_list<SDL_Keycode> mods);
    // A left click at `p` as SDL events: the mouse moved there a frame
    // before, pressed and released, then three frames.
    void click(gfx::Vec2 p);
    // A click just inside the first text drawn that is `text`.
    void click_text(std::string_view text);

    town_program::ProgramWindow window;
    // Where a test copies the package it opens.
    std::filesystem::path copy = window.dir / "pack";
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (window.dir / "Kovendar").string()};
    testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (window.dir / "config").string()};
    ui::GfxHost host;
    std::optional<ui::Task> task;
};

}  // namespace studio_program
