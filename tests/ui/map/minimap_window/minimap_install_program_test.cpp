// The minimap over a fixture install in the real program: its frame picture
// in eight pieces and the places and marks from the install's icon sheet, in
// each corner, in the flat and the tilted view; a game started from the main
// menu on one of the install's maps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../shell/sdl_events.h"
#include "../../shell/task_fixture.h"
#include "gfx/gl_fixture.h"
#include "ka/gfx/encoders.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/core/scale.h"
#include "ui/core/screen.h"
#include "ui/display/display_mode.h"
#include "ui/games/new_game/state.h"
#include "ui/games/test_install.h"
#include "ui/install/game_import.h"
#include "ui/map/minimap_window/window.h"
#include "ui/map/screen/screen.h"
#include "ui/menu/main_menu.h"
#include "ui/shell/app/app.h"
#include "ui/shell/task.h"
#include "ui/shell/window.h"
#include "ui/text/language.h"
#include "ui/text/text_probe.h"

namespace {
namespace minimap_install_tests {

namespace mm = ui::minimap;
using sdl_events::key;
using sdl_events::mouse;
using testing_support::EnvVar;
using testing_support::TempDir;
using ui::ScreenId;

// An icon sheet of the three tiers' cells, a grey still (grey and level
// bytes, the first pixel's level clear): every cell a filled disc, the mark's
// cell a square, the rest clear.
std::string icon_sheet() {
    constexpr std::uint16_t W = 112, H = 128;
    gfx_encoders::Bytes pixels(std::size_t{W} * H * 2, 0);
    const auto white = [&](int x, int y) {
        const auto i = static_cast<std::size_t>(y * W + x) * 2;
        pixels[i] = pixels[i + 1] = 255;
    };
    const auto disc = [&](int x0, int y0, int side) {
        const float c = static_cast<float>(side) / 2.0f, r = c - 1.0f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - c;
                const float dy = static_cast<float>(y) + 0.5f - c;
                if (dx * dx + dy * dy <= r * r) white(x0 + x, y0 + y);
            }
    };
    for (const auto& [side, offset] : {std::pair{12, 0}, {18, 24}, {24, 60}})
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 2; ++col) disc(offset + col * side, row * side, side);
    for (int y = 61; y < 70; ++y)
        for (int x = 1; x < 10; ++x) white(x, y);
    const gfx_encoders::Bytes b = gfx_encoders::ugs_still(W, H, pixels);
    return {b.begin(), b.end()};
}

class MinimapInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        test_install::Install install = test_install::with_tutorial();
        test_install::write(dir / "Kovendar", install);
        // A frame picture: a light rim round a dark middle.
        testing_support::write_file(dir / "Kovendar/Graphics/Windows/MiniMap_Frame_400x400.lit",
                                    chrome_test::bmp(400, 400, {150, 130, 90, 255}));
        testing_support::write_file(dir / "Kovendar/Graphics/Windows/MM_Icons.ugs", icon_sheet());
        testing_support::write_file(dir / "saves" / "settings.json", R"({"language":"en"})");
        testing_support::write_file(dir / "saves" / "audio.json", "{}");
        ASSERT_TRUE(ui_test::open_offscreen(1280, 800));
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Decided;
        ui::language::reset_for_tests();
        ui::new_game::reset_for_tests();
        ui::text_probe::detail::FORCE_ON.slot() = true;
        rules::save::clear_install();
        rules::save::forget_claims();
        mm::reset();
        mm::house_visible_area::COUNTED.slot() = {};
    }
    void TearDown() override {
        rules::save::finish_pending_writes();
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::new_game::reset_for_tests();
        ui::game_import::AUTO.slot() = ui::game_import::Auto::Undecided;
        gfx::close_window();
        ui::language::reset_for_tests();
        rules::save::clear_install();
        rules::save::forget_claims();
        i18n::set_lang(i18n::Lang::En);
        mm::reset();
        mm::MINI_TEX.slot().reset();
        mm::house_visible_area::COUNTED.slot() = {};
    }
    static void click(ui::Task& task, gfx::Vec2 at) {
        mouse(at, std::nullopt);
        ASSERT_TRUE(task.frame());
        mouse(at, true);
        ASSERT_TRUE(task.frame());
        mouse(at, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    static void tap(ui::Task& task, SDL_Keycode code) {
        key(code, true);
        ASSERT_TRUE(task.frame());
        key(code, false);
        ASSERT_TRUE(task.frame());
        ASSERT_TRUE(task.frame());
    }
    static std::optional<gfx::Vec2> drawn(std::string_view text) {
        for (const auto& d : ui::text_probe::LOG.slot())
            if (d.text == text) return gfx::Vec2{d.x + d.width / 2, d.y - d.ascent / 2};
        return std::nullopt;
    }
    // From the main menu to the world map of the Valley.
    static void start_valley(ui::Task& task) {
        task.startup();
        ui::App& app = task.app();
        ASSERT_TRUE(app.install_present());
        ASSERT_TRUE(task.frame());
        const gfx::Rect r = ui::main_menu::oval_rect(0);
        click(task, {r.x + r.w / 2, r.y + r.h / 2});
        ASSERT_EQ(app.screen.id(), ScreenId::TutorialOffer);
        tap(task, SDLK_n);
        ASSERT_EQ(app.screen.id(), ScreenId::ScenarioSelect);
        ASSERT_TRUE(task.frame());
        const auto row = drawn("The Valley");
        ASSERT_TRUE(row);
        click(task, *row);
        click(task, *row);
        ASSERT_EQ(app.screen.id(), ScreenId::ClassSelect);
        ASSERT_TRUE(task.frame());
        const auto start = drawn("Start");
        ASSERT_TRUE(start);
        const float k = ui::chrome::k();
        click(task, {start->x - 156.0f * k, start->y - 365.0f * k});
        click(task, *start);
        ASSERT_EQ(app.screen.id(), ScreenId::WorldMap);
        ASSERT_TRUE(app.game);
    }
    static gfx::Image shot(ui::Task& task) {
        // The window is a pixel wider between the start-up nudges, which
        // come at times of the UI clock, however quick the frames were; the
        // pointer comes after them, so the last resize does not drop its
        // hover.
        for (int i = 0; i < 6000 && ui::display::state().nudges < 2; ++i) EXPECT_TRUE(task.frame());
        mouse({640, 300}, std::nullopt);
        for (int i = 0; i < 150; ++i) EXPECT_TRUE(task.frame());
        return gfx::read_screen();
    }

    TempDir dir;
    EnvVar saves{"MORVEK_SAVE_DIR", (dir / "saves").string()};
    EnvVar ka{"MORVEK_KA_DIR", (dir / "Kovendar").string()};
    EnvVar config{"MORVEK_CONFIG_DIR", (dir / "config").string()};
};

TEST_F(MinimapInstall, TheFrameAndIconsInEachCornerFlatAndTilted) {
    ui::GfxHost host;
    ui::Task task(host, {"morvek"}, ui_test::quiet_hooks());
    start_valley(task);
    ASSERT_FALSE(HasFatalFailure());
    ui::App& app = task.app();
    ui::map_screen::State* map = app.world_map.get();
    ASSERT_NE(map, nullptr);
    map->view.minimap_open = true;
    app.game->fog.enabled = false;
    struct Corner {
        mm::Corner corner;
        const char* name;
    };
    for (const Corner& c :
         {Corner{mm::Corner::TopRight, "top-right"}, Corner{mm::Corner::TopLeft, "top-left"},
          Corner{mm::Corner::BottomLeft, "bottom-left"},
          Corner{mm::Corner::BottomRight, "bottom-right"}}) {
        SCOPED_TRACE(c.name);
        mm::CORNER.slot() = c.corner;
        gfx_test::same_as_reviewed(shot(task),
                                   std::string("ui/map/minimap-install-") + c.name + ".png");
    }
    // The tilted view; a map this small is seen whole, its centre off the
    // picture, so no arrow.
    app.settings.map_tilt = true;
    mm::CORNER.slot() = mm::Corner::TopRight;
    gfx_test::same_as_reviewed(shot(task), "ui/map/minimap-install-tilted.png");
    // The arrow's house area is counted once from the install's sheet: the
    // opaque pixels of the 24-pixel disc, not its clear corners.
    EXPECT_EQ(mm::house_area(app.game->world.map.width), 384.0f);
    EXPECT_EQ(mm::house_visible_area::COUNTED.slot()[2], 384.0f);
}

}  // namespace minimap_install_tests
}  // namespace
