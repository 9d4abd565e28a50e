// The map canvas painted into a real window on the offscreen driver through
// the window's painter, without the older game's art: flat ground colours,
// the plain shapes of objects, the boxes and initials of buildings, the
// faction discs of armies, the hero's mark, the grid, the studio's
// selection, a marquee and the point tool's preview with its label, inside
// the canvas's scissor and beside the minimap; in English and Russian,
// compared with reviewed pictures.
#include <gtest/gtest.h>

#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "gfx/window.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/studio/map_tab/draw.h"
#include "ui/studio/map_tab/painter.h"

namespace {
namespace map_canvas_screen_test {

using namespace ui::studio::map_tab;

constexpr int W = 480;
constexpr int H = 300;

// No art but flat colours: the per-cell ground of the near path.
class FlatArt final : public MapArt {
  public:
    ui::terrain::TerrainLayer* ground() override { return nullptr; }
    std::optional<gfx::Texture> terrain(std::uint8_t) override { return std::nullopt; }
    std::optional<gfx::Texture> figure_sheet(std::string_view) override { return std::nullopt; }
    const ui::ka_art::Atlas* atlas() override { return nullptr; }
};

class MapCanvasScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ui::display::DP.store(0.0f);
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
    }
    void TearDown() override { i18n::OVERRIDE.slot() = std::nullopt; }
};

ka::kam::Scenario scenario() {
    ka::kam::Scenario s;
    s.header.width = 14;
    s.header.height = 11;
    s.terrain.assign(14 * 11, 6);
    for (std::size_t x = 0; x < 14; ++x) s.terrain[x] = x < 6 ? 2 : 1;
    for (std::size_t i = 40; i < 50; ++i) s.terrain[i] = 10;
    for (std::size_t i = 100; i < 106; ++i) s.terrain[i] = 8;
    s.terrain[80] = 3;
    const std::pair<std::uint16_t, std::uint8_t> objects[] = {{1, 9}, {2, 9},  {3, 11}, {4, 5},
                                                              {5, 8}, {6, 10}, {7, 7}};
    for (const auto& [x, kind] : objects) s.objects.push_back({x, 8, 0, kind});
    ka::kam::Building village;
    village.x = 10;
    village.y = 5;
    village.size_x = village.size_y = 2;
    village.kind = 2;
    s.buildings.push_back(village);
    ka::kam::Building odd = village;
    odd.x = 12;
    odd.y = 9;
    odd.kind = 16;
    s.buildings.push_back(odd);
    for (std::uint8_t f = 0; f < 5; ++f) {
        ka::kam::Army a;
        a.x = static_cast<std::uint16_t>(2 + 2 * f);
        a.y = 3;
        a.faction = f;
        a.inactive = f == 4;
        s.armies.push_back(a);
    }
    return s;
}

TEST_F(MapCanvasScreen, EntriesOverlaysAndASelectionAtZoom1) {
    studio::map::MapView view;
    view.show("m");
    studio::build::Compiled c;
    c.scenario = scenario();
    c.names.buildings = {{"village_1", 1}};
    view.install("m", std::move(c));
    pack::load::Package package;
    pack::map::MapEntry entry;
    entry.id = "m";
    entry.file.emplace();
    entry.file->hero.cell = {3, 6};
    package.maps["m"] = entry;
    const studio::map::Selection selected = studio::map::Building{"village_1"};

    Canvas canvas;
    // The canvas to the left, its map reaching past its right edge.
    canvas.cam = ui::studio::canvas::Cam{{8, 8}, {384, 284}, {6.5f, 5.5f}, 1.0f};
    canvas.rect = gfx::Rect{8, 8, 384, 284};
    canvas.minimap_rect = gfx::Rect{400, 8, 70, 55};
    canvas.show_grid = true;
    canvas.anchor = Cell32{1, 5};
    canvas.hover = Cell32{6, 6};
    canvas.tool = Tool::Point;
    gfx::GlTextures textures;
    FlatArt art;
    GfxPainter painter;
    for (const bool ru : {false, true}) {
        i18n::OVERRIDE.slot() = ru ? i18n::Lang::Ru : i18n::Lang::En;
        for (int i = 0; i < 2; ++i) {
            gfx::next_frame();
            gfx::clear_background(gfx::Color{0.1f, 0.1f, 0.12f, 1.0f});
            draw(canvas, view, &package, &selected, &art,
                 {painter, textures, std::chrono::steady_clock::now()});
        }
        gfx_test::same_as_reviewed(
            gfx_test::screen_top_left(W, H),
            std::string("ui/studio/map_canvas_") + (ru ? "ru" : "en") + ".png");
    }
}

}  // namespace map_canvas_screen_test
}  // namespace
