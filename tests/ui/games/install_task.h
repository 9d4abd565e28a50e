// The app's real task in an offscreen window over the fixture install of
// test_install.h (its tables, maps of the project's own making and window
// art) with a fresh save folder, driven by pushed SDL events: what the
// program tests that start games from the main menu share.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "../shell/forget_window.h"
#include "../shell/sdl_events.h"
#include "../shell/task_fixture.h"
#include "ka/install/locate.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/games/new_game/state.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/shell/task.h"
#include "ui/text/font_slots.h"
#include "ui/text/language.h"
#include "ui/text/script_font.h"
#include "ui/text/text_probe.h"

namespace install_task {

class InstallTask : public ::testing::Test {
  public:
    // The fixture install, English settings, an offscreen 1280 × 800 window.
    void SetUp() override { set_up(test_install::with_tutorial()); }
    void set_up(const test_install::Install& install) {
        test_install::write(dir / "Kovendar", install);
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(1280, 800));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        ui::text_probe::detail::FORCE_ON.slot() = true;
        rules::save::clear_install();
        rules::save::forget_claims();
    }
    void TearDown() override {
        rules::save::finish_pending_writes();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::new_game::reset_for_tests();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        // The program's art, menu backdrop and draw caches go with the window.
        ui_test::forget_window();
        gfx::close_window();
        // The faces the program loaded go too, so a later test draws its
        // text in the faces it sets up itself.
        ui_test::forget_faces();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        // The program's start took the fixture install as the one in use.
        ka::install::clear_base_dir();
        i18n::set_lang(i18n::Lang::En);
    }
    // A frame of hover, a press and a release over the point.
    static void click(ui::Task& task, gfx::Vec2 at) {
        sdl_events::mouse(at, std::nullopt);
        ASSERT_TRUE(task.frame());
        sdl_events::mouse(at, true);
        ASSERT_TRUE(task.frame());
        sdl_events::mouse(at, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    static void tap(ui::Task& task, SDL_Keycode code) {
        sdl_events::key(code, true);
        ASSERT_TRUE(task.frame());
        sdl_events::key(code, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    // The middle of a text drawn in the last frame.
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }

    testing_support::TempDir dir;
    testing_support::EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    testing_support::EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    testing_support::EnvVar config{"MORVEK_CONFIG_DIR", (dir / "config").string()};
};

}  // namespace install_task
