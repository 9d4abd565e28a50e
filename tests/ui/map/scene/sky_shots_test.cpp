// The sky layers over a square-row map drawn with its ground art: the war
// fog's looks in the tilted view (the billows with their raised sheets),
// the clouds look flat, and the weather's snow with and without the
// frame's light. Reviewed pictures, and read-back where the light shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "ka/atlas.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/draw/fog_shown.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/scene/fog.h"
#include "ui/map/scene/ground_draw.h"
#include "ui/map/scene/raised_mist.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/scene_weather.h"
#include "ui/map/scene/slots.h"
#include "ui/map/sky/mist.h"
#include "ui/map/sky/weather.h"

namespace {
namespace sky_shots_test {

namespace wv = ui::world_view;
using ui::mist::MistMode;

constexpr int W = 480;
constexpr int H = 300;
constexpr std::int32_t MW = 24;
constexpr std::int32_t MH = 18;
constexpr std::uint8_t SNOW = 14;

// 24 x 18 square rows of grass with a lake, a road and a snowfield; the
// upper left corner unexplored.
rules::game::Game snowy_game() {
    rules::game::Game g = scene_test::game_of(MW, MH);
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(MW * MH), 5);
    for (std::int32_t y = 0; y < MH; ++y) {
        for (std::int32_t x = 0; x < MW; ++x) {
            std::uint8_t& c = codes[static_cast<std::size_t>(y * MW + x)];
            const std::int32_t dx = x - 8, dy = y - 13;
            if (dx * dx + dy * dy < 8) c = dx * dx + dy * dy < 3 ? 2 : 1;
            if (x >= 13 && x <= 20 && y >= 3 && y <= 8) c = SNOW;
            if (y == 10) c = 4;
        }
    }
    g.world.map =
        rules::map::TileMap::from_codes(rules::map::Grid::Square, MW, MH, std::move(codes), {});
    for (std::int32_t y = 0; y < MH; ++y)
        for (std::int32_t x = 0; x < MW; ++x)
            if ((x >= 9 || y >= 8) && (x >= 12 || y >= 3)) g.fog.mark(x, y);
    g.fog.generation = rules::fog::FogGeneration::fresh();
    g.pos = {13.0f, 9.0f};
    return g;
}

class SkyShots : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        switches = ui::display::map_switches();
        ui::clock::SHOT = true;
        ui::clock::STEP = 100.0;
        ui::clock::FRAMES = 1;
        ui::map_anim::clock_state() = {};
        ui::minimap::SHOWN.slot() = {};
        ui::weather::SHOWN.slot().reset();
        ui::mist::GROUND_LUMA.slot().reset();
        wv::PASS.slot() = 0;
        art.emplace(load_art(tmp.path() / "Kovendar"));
        ASSERT_NE(ui::terrain::layer_of(*art), nullptr);
    }
    void TearDown() override {
        gfx::flush();
        ui::display::map_switches() = switches;
        ui::clock::SHOT = false;
        ui::clock::STEP = 1.0 / 60.0;
        ui::clock::FRAMES = 0;
        ui::map_anim::clock_state() = {};
        ui::minimap::SHOWN.slot() = {};
        ui::weather::SHOWN.slot().reset();
        art.reset();
    }
    static void put(const std::filesystem::path& root, const std::string& relative,
                    const art_test::enc::Bytes& bytes) {
        const std::filesystem::path at = root / relative;
        std::filesystem::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }
    // Each terrain's plain colour in a light check, and the water frames.
    static ui::ka_art::KaArt load_art(const std::filesystem::path& root) {
        for (std::size_t code = 0; code < 16; ++code) {
            put(root,
                std::string("Graphics/Textures/") + std::string(ka::atlas::TERRAIN_FILES[code]),
                art_test::bitmap(64, 44, [code](std::uint32_t x, std::uint32_t y) {
                    const std::uint32_t c = ui::terrain::FALLBACK_COLOURS[code];
                    const int d = static_cast<int>((x / 4 + y / 4) % 2) * 14 - 7;
                    // The snowfield in shade, for the flakes to show on it.
                    const float shade = code == SNOW ? 0.55f : 1.0f;
                    const auto ch = [&](int s) {
                        const float v = static_cast<float>((c >> s) & 0xff) * shade;
                        return static_cast<std::uint8_t>(
                            std::clamp(static_cast<int>(v) + d, 0, 255));
                    };
                    return std::array<std::uint8_t, 3>{ch(0), ch(8), ch(16)};
                }));
        }
        for (std::uint32_t i = 0; i < 32; ++i) {
            put(root, ka::atlas::water_frame_file(i),
                art_test::bitmap(16, 16, [i](std::uint32_t x, std::uint32_t y) {
                    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(40 + (x + i) % 20),
                                                       static_cast<std::uint8_t>(90 + y * 2), 190};
                }));
        }
        ka::install::KaInstall install;
        install.root = root;
        ui::ka_art::Ports ports;
        ports.textures = std::make_shared<gfx::GlTextures>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }
    // The ground alone, on magenta where there is none.
    void ground(const rules::game::Game& game, const wv::Camera& camera) {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(gfx::Color{1, 0, 1, 1});
        wv::draw_ground(game, &*art, camera, false);
    }
    // Cells 5 to 19 across, rows 1 to 14 down.
    static wv::Camera flat() { return scene_test::flat(W, H, {144.0f, 11.0f}); }
    static wv::Camera tilted(const rules::game::Game& game) {
        wv::Camera::Inputs in;
        in.tilt = true;
        return wv::Camera::looking_in(in, game, 2.0f, {13.0f, 8.0f}, {0, 0, W, H});
    }
    // A game day whose weather is snow alone, at its noon.
    static double snow_day(const rules::game::Game& game, const ui::ka_art::KaArt& art) {
        ui::display::map_switches().weather = true;
        rules::game::Game g = game;
        for (double day = 0.0; day < 5000.0; day += 1.0) {
            g.clock.minutes = day * 1440.0 + 720.0;
            ui::weather::SHOWN.slot().reset();
            const auto p = wv::weather_params(g, &art, flat(), {});
            if (p && p->levels == ui::weather::Levels{1, 0, 0, 0, 0}) return g.clock.minutes;
        }
        ADD_FAILURE() << "no day of snow alone";
        return 0.0;
    }

    testing_support::TempDir tmp;
    std::optional<ui::ka_art::KaArt> art;
    ui::display::MapSwitches switches;
};

// Each look over the tilted ground, all the ground in view: the box with
// black margins, the edge cells stretched, the flat and cloud mists, and
// the billows raised in three sheets over the ground's own.
TEST_F(SkyShots, EachFogLookTilted) {
    const rules::game::Game game = snowy_game();
    const wv::Camera camera = tilted(game);
    ASSERT_TRUE(camera.tilt);
    struct Look {
        MistMode mode;
        bool extend;
        const char* name;
    };
    for (const Look& l : {Look{MistMode::Off, false, "fog-boxed-tilted"},
                          Look{MistMode::Off, true, "fog-extended-tilted"},
                          Look{MistMode::Flat, false, "fog-mist-flat-tilted"},
                          Look{MistMode::Clouds, false, "fog-clouds-tilted"},
                          Look{MistMode::Billows, false, "fog-billows-tilted"}}) {
        SCOPED_TRACE(l.name);
        ui::display::map_switches().mist = l.mode;
        ui::display::map_switches().extend_edge = l.extend;
        ground(game, camera);
        wv::draw_fog(camera, game, {}, 0.0);
        wv::draw_raised_mist(camera, game, {}, 0.0);
        gfx::flush();
        const gfx::Image shot = gfx::read_screen();
        // The far unexplored corner lies past the flat view's rectangle.
        if (l.mode == MistMode::Off) {
            const std::uint32_t far = shot.pixel(20, 5);
            EXPECT_LT((far >> 24) & 0xffu, 8u) << "dark far away too";
        }
        gfx_test::same_as_reviewed(shot, std::string("ui/map/scene/") + l.name + ".png");
    }
}

TEST_F(SkyShots, TheCloudsLookFlat) {
    const rules::game::Game game = snowy_game();
    ui::display::map_switches().mist = MistMode::Clouds;
    ui::display::map_switches().extend_edge = false;
    ground(game, flat());
    wv::draw_fog(flat(), game, {}, 0.0);
    gfx::flush();
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/fog-clouds-flat.png");
}

// Snow falls on the snowfield where it is explored; the frame's light
// tints it, and without a light it is drawn as it is.
TEST_F(SkyShots, SnowOnASquareRowMapAndItsTint) {
    rules::game::Game game = snowy_game();
    game.clock.minutes = snow_day(game, *art);
    ui::display::map_switches().mist = MistMode::Off;
    const wv::Camera camera = flat();
    const gfx::Vec3 dusk{1.0f, 0.45f, 0.3f};

    ui::weather::SHOWN.slot().reset();
    const auto untinted = wv::weather_params(game, &*art, camera, {});
    ASSERT_TRUE(untinted);
    EXPECT_EQ(untinted->tint, (gfx::Vec3{1.0f, 1.0f, 1.0f})) << "no light frame: untinted";
    ui::weather::SHOWN.slot().reset();
    const auto tinted = wv::weather_params(game, &*art, camera, {dusk});
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->tint, dusk);

    ground(game, camera);
    gfx::flush();
    const gfx::Image bare = gfx::read_screen();
    const auto shot = [&](const wv::FrameLight& light) {
        ground(game, camera);
        ui::weather::SHOWN.slot().reset();
        wv::draw_weather(game, &*art, camera, light);
        gfx::flush();
        return gfx::read_screen();
    };
    const gfx::Image white = shot({});
    gfx_test::same_as_reviewed(white, "ui/map/scene/snow-square-flat.png");
    const gfx::Image dim = shot({dusk});
    // Flakes only over the explored snowfield and its two-cell margin; the
    // dusk light takes blue out of them.
    int flakes = 0, bluer = 0, strays = 0;
    const auto blue = [](std::uint32_t px) { return (px >> 8) & 0xffu; };
    for (std::uint32_t y = 0; y < H; ++y) {
        for (std::uint32_t x = 0; x < W; ++x) {
            if (white.pixel(x, y) == bare.pixel(x, y)) continue;
            // The camera's cells are 32 x 22 pixels from cell (5, 1).
            const std::uint32_t cx = 5 + x / 32;
            const std::uint32_t cy = 1 + y / 22;
            if (cx < 11 || cy > 10) ++strays;
            ++flakes;
            if (blue(dim.pixel(x, y)) < blue(white.pixel(x, y))) ++bluer;
        }
    }
    EXPECT_GT(flakes, 200);
    EXPECT_EQ(strays, 0);
    EXPECT_GT(bluer, flakes / 2);
}

}  // namespace sky_shots_test
}  // namespace
