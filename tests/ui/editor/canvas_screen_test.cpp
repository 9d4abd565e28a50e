// The editor's canvas and side column drawn by their own functions in a real
// offscreen window with the built-in faces, over a map with every terrain
// code, each object class, buildings with a bridge, armies of every faction,
// lanterns, event points and starts: at zoom 0.75 with the grid, hill cover
// and patrols on, after Home, with the fixture install's art, and each
// section of the palette; read back and compared with reviewed pictures.
// Also the overview picture's rebuilds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/doc.h"
#include "editor/palette.h"
#include "editor/tools.h"
#include "gfx/gl_fixture.h"
#include "gfx/image.h"
#include "ka/atlas.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/editor/canvas.h"
#include "ui/editor/palette_panel.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/widgets/popup.h"
#include "ui/text/ka_font.h"

namespace {

namespace canvas = ui::editor::canvas;
namespace pp = ui::editor::palette_panel;
namespace fs = std::filesystem;

constexpr int SW = 1280;
constexpr int SH = 800;
constexpr float TOOLBAR = 40;
// With these sizes the minimap starts at (986, 46), and the column below it at (980, 222) with a
// height of 552, which leaves 26 pixels at the bottom of the window.
constexpr gfx::Rect MINIMAP{SW - 294.0f, TOOLBAR + 6, 288, 170};
constexpr gfx::Rect COLUMN{SW - 300.0f, MINIMAP.y + MINIMAP.h + 6, 300,
                           SH - (MINIMAP.y + MINIMAP.h + 6) - 26};

// Every code in bands, a road across, objects of each class, three
// buildings and a bridge on the road, an army of each faction, two
// lanterns, two event points and the three starts.
editor::doc::EditorDoc fixture_map() {
    editor::doc::EditorDoc doc = editor::doc::EditorDoc::new_map({40, 30, 6});
    ka::kam::Scenario& s = doc.scenario;
    for (std::uint32_t y = 0; y < 30; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) {
            // Bands are 3 cells wide and move on by one code every 8 rows: cell (10, 20) gets 3 +
            // 2 = 5. Row 0 reaches codes 0 to 13 and row 16 reaches 15, so the four row groups
            // together cover all 16.
            s.terrain[y * 40 + x] = static_cast<std::uint8_t>(y == 15 ? 4 : (x / 3 + y / 8) % 16);
        }
    }
    // Columns 8 to 30, two apart. Each class stands twice with a different picture number, so
    // art_holder gets two distinct pictures for it.
    for (std::uint8_t c = 1; c <= 12; ++c) {
        s.objects.push_back({std::uint16_t(6 + 2 * c), 9, std::uint8_t(c <= 8 ? 10 : 0), c});
        s.objects.push_back({std::uint16_t(6 + 2 * c), 11, std::uint8_t(c <= 8 ? 20 : 1), c});
    }
    // A class beyond the 1 to 12 of the loop above.
    s.objects.push_back({30, 12, 3, 20});
    const auto building = [&](std::uint16_t x, std::uint16_t y, std::uint8_t kind, std::uint8_t w,
                              std::uint8_t h, std::uint8_t faction) {
        ka::kam::Building b;
        b.x = x;
        b.y = y;
        b.kind = kind;
        // The picture number follows the kind, and art_holder makes its building pictures from
        // this number and the variant.
        b.picture_type = kind;
        b.size_x = w;
        b.size_y = h;
        b.faction = faction;
        s.buildings.push_back(b);
    };
    building(14, 18, 3, 3, 3, 4);
    building(22, 19, 2, 3, 2, 1);
    building(20, 15, 13, 2, 1, 0);  // on the road, one row below the village's top
    for (std::uint8_t f = 0; f <= 4; ++f) {
        ka::kam::Army a;
        a.x = std::uint16_t(12 + 3 * f);
        a.y = 21;
        a.model = std::uint8_t(1 + f);
        a.faction = f;
        a.patrols = 1;
        // All five armies have the patrol flag, but a ring also needs a radius above 0, so just
        // faction 2 shows one.
        a.radius = f == 2 ? 3 : 0;
        a.inactive = f == 4 ? 1 : 0;
        s.armies.push_back(a);
    }
    const auto point = [&](std::uint16_t x, std::uint16_t y, std::uint8_t kind, std::uint8_t active,
                           std::uint8_t radius) {
        ka::kam::Point p;
        p.x = x;
        p.y = y;
        p.kind = kind;
        p.active = active;
        p.radius = radius;
        s.points.push_back(p);
    };
    // The first lantern is active with radius 2 and so has a ring; the second is inactive, which
    // draws its disc half transparent.
    point(10, 24, ka::kam::LANTERN, 1, 2);
    point(14, 25, ka::kam::LANTERN, 0, 0);
    point(18, 24, ka::kam::EVENT_POINT, 0, 0);
    point(21, 25, ka::kam::EVENT_POINT, 0, 0);
    s.header.classes[0].start_x = 8;
    s.header.classes[0].start_y = 18;
    s.header.classes[1].start_x = 26;
    s.header.classes[1].start_y = 22;
    // A start on cell (0, 0) is still drawn, so the third one shows in the map's corner.
    s.header.classes[2].start_x = 0;
    s.header.classes[2].start_y = 0;
    return doc;
}

// Each test gets a fresh map, camera, tool state and overview cache, but the faces, screen size,
// pointer and popup are global slots that SetUp fills and TearDown puts back. Tests change the
// members and then call shot, which draws from them.
class CanvasScreen : public chrome_test::WindowSuite<SW, SH> {
  protected:
    void SetUp() override {
        chrome_test::builtin_faces(ui::ka_font::FontMode::Original);
        chrome_test::reset_chrome();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::frame_state::SCREEN.slot() = {float(SW), float(SH), 1.0f};
        // Outside the window, so no control is drawn as hovered; the hovered map cell comes from
        // the hover member instead.
        ui::widgets::POINTER.slot() = gfx::Vec2{-100, -100};
        ui::widgets::POPUP.slot().reset();
        cam = canvas::Cam::centred(40, 30);
        cam.origin = {0, TOOLBAR};
        // The canvas is 980 × 734: the window without the side column, the toolbar and the 26
        // pixels at the bottom.
        cam.size = {SW - 300.0f, SH - TOOLBAR - 26};
        palette_state.fit(pal);
    }
    void TearDown() override {
        // Comes first, so that work still running in the store ends before the state around it is
        // taken down.
        store.wait_idle();
        ui::widgets::POINTER.slot().reset();
        chrome_test::reset_chrome();
        ui::frame_state::SCREEN.slot() = {};
        scale.reset();
    }

    // One frame of the canvas and its column, in the screen's order.
    gfx::Image shot(const ui::ka_art::KaArt* art) {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background({0.08f, 0.08f, 0.08f, 1});
        // Empty input means no button is down, which is why the minimap below must report no
        // position.
        ui::input::begin_frame({});
        // Fetched once per frame because the map and the minimap draw the same picture.
        const std::optional<gfx::Texture> picture = overview.texture(doc);
        canvas::draw_map(doc, art, cam, picture);
        canvas::draw_overlays(doc, tools, pal, art, cam, hover, switches);
        EXPECT_FALSE(canvas::minimap(doc, picture, cam, MINIMAP));
        pp::tool_panel(palette_state, tools, pal, art, COLUMN);
        // Drawing is gathered up until the flush; reading the screen before it could miss shapes.
        gfx::flush();
        return gfx::read_screen();
    }
    static void same_as_reviewed(const gfx::Image& image, const std::string& name) {
        gfx_test::same_as_reviewed(image, "ui/editor/" + name);
    }

    // The fixture install: a picture for every object and building of the
    // map, the surfaces and the knight's figures.
    ui::ka_art::KaArt art_holder() {
        // Writes a small install into the temporary directory and loads it through the ordinary
        // loader. It reads the map's records, so the map must be complete before the call.
        const fs::path root = tmp.path() / "Kovendar";
        std::vector<art_test::Object> list;
        for (const auto& o : doc.scenario.objects) {
            const std::uint16_t w = o.object_class <= 8 ? 40 : 20;
            const std::uint16_t h = o.object_class <= 8 ? 28 : 30;
            // Classes up to 8 get a 40 × 28 picture with the inner box (2, 2, 38, 27), the others
            // 20 × 30 with (2, 2, 18, 29). The last value runs from 2 to 11 with the class, so
            // neighbouring classes differ.
            list.push_back({o.object_class,
                            o.picture,
                            w,
                            h,
                            {2, 2, w - 2u, h - 1u},
                            0,
                            2u + o.object_class % 10});
        }
        for (const auto& b : doc.scenario.buildings) {
            // The last value differs for the three picture types of the map: 12 for type 3, 11 for
            // type 2 and 10 for type 13.
            list.push_back(
                {b.picture_type, b.variant, 60, 52, {4, 8, 56, 50}, 4, 9u + b.picture_type % 6});
        }
        // Makes the missing parent directories first, since writing a file does not create them.
        const auto put = [&](const std::string& relative, const art_test::enc::Bytes& bytes) {
            const fs::path at = root / relative;
            fs::create_directories(at.parent_path());
            testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
        };
        put("Graphics/Objects/Objects.ugs", art_test::objects_file(list));
        for (std::size_t code = 0; code < 16; ++code) {
            put(std::string("Graphics/Textures/") + std::string(ka::atlas::TERRAIN_FILES[code]),
                art_test::bitmap(16, 8, [code](std::uint32_t x, std::uint32_t y) {
                    // Tells the codes apart by the first channel and shows position within the
                    // tile by the other two. The largest values are 40 + 12 * 15 = 220, 90 + 4 *
                    // 15 = 150 and 60 + 8 * 7 = 116, so none wraps in 8 bits.
                    return std::array<std::uint8_t, 3>{std::uint8_t(40 + 12 * code),
                                                       std::uint8_t(90 + 4 * x),
                                                       std::uint8_t(60 + 8 * y)};
                }));
        }
        put("Graphics/Units/Knight.ugs", art_test::figure_file(64, 8));
        ka::install::KaInstall install;
        install.root = root;
        ui::ka_art::Ports ports;
        // A plain pointer to the member: the returned art must not outlive the fixture.
        ports.store = &store;
        ports.depth = std::make_shared<art_test::DepthFake>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }

    editor::doc::EditorDoc doc = fixture_map();
    editor::palette::Palette pal = editor::palette::Palette::fallback();
    editor::tools::ToolState tools;
    pp::PaletteState palette_state;
    canvas::Cam cam;
    canvas::Overview overview;
    canvas::Switches switches{true, true, true};
    // A cell of open map between the objects and the buildings, shown as hovered until a test
    // resets it.
    std::optional<std::array<std::int32_t, 2>> hover = std::array<std::int32_t, 2>{16, 12};
    testing_support::TempDir tmp;
    // Declared after the temporary directory and so destroyed before it, which keeps the files in
    // place for as long as the store exists.
    ka::preload::Preloader store{std::make_shared<art_test::PlainSeam>(), false};
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(CanvasScreen, WithoutArtAtTheStartAndAfterHome) {
    // Selection numbers count from 1, so this is the first building, the one at (14, 18).
    tools.selection = editor::doc::placed::Building{1};
    same_as_reviewed(shot(nullptr), "canvas_plain.png");
    cam.home(40, 30);
    switches = {};
    hover.reset();
    same_as_reviewed(shot(nullptr), "canvas_home.png");
}

TEST_F(CanvasScreen, WithTheFixtureArt) {
    // Local to the test body, so it is gone before TearDown waits for the store it points to.
    const ui::ka_art::KaArt art = art_holder();
    // With the building tool chosen, the hovered cell shows the footprint preview, so the picture
    // covers that as well as the art.
    pp::choose(palette_state, tools, pp::Family::Building);
    same_as_reviewed(shot(&art), "canvas_art.png");
}

TEST_F(CanvasScreen, EachPaletteSection) {
    switches = {};
    const struct {
        pp::Family family;
        const char* name;
    } sections[] = {{pp::Family::Terrain, "palette_terrain.png"},
                    {pp::Family::Objects, "palette_objects.png"},
                    {pp::Family::Erase, "palette_erase.png"},
                    {pp::Family::Building, "palette_building.png"},
                    {pp::Family::Army, "palette_army.png"},
                    {pp::Family::Point, "palette_point.png"}};
    for (const auto& s : sections) {
        // The palette and tool states carry over from one section to the next, so the order of the
        // table can matter to the pictures. The hover stays set too, and its overlay is part of
        // each one.
        pp::choose(palette_state, tools, s.family);
        same_as_reviewed(shot(nullptr), s.name);
    }
}

TEST_F(CanvasScreen, TheOverviewIsMadeAgainOnlyWhenTheTerrainMayHaveChanged) {
    const std::optional<gfx::Texture> first = overview.texture(doc);
    ASSERT_TRUE(first);
    // One pixel for each cell, so the texture is as wide as the map.
    EXPECT_EQ(first->width(), 40u);
    EXPECT_EQ(overview.texture(doc), first);
    // The revision alone triggers the rebuild; the terrain itself is unchanged here.
    ++doc.revision;
    const std::optional<gfx::Texture> second = overview.texture(doc);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(overview.texture(doc), second);
    // A terrain of another length makes none and keeps the cache for later.
    doc.scenario.terrain.pop_back();
    // The terrain now has 1199 codes for 40 × 30 = 1200 cells.
    EXPECT_FALSE(overview.texture(doc));
    EXPECT_EQ(overview.image, second);
    // The same length and revision again: the cached picture.
    doc.scenario.terrain.push_back(6);
    // The last cell held code 0, since (39 / 3 + 29 / 8) % 16 is 0, and now holds 6. The old
    // picture still comes back, because the cache goes by length and revision and not by the
    // codes, so an edit must raise the revision to be seen.
    EXPECT_EQ(overview.texture(doc), second);
    doc.scenario.header.width = 0;
    // Raised so that the cached picture cannot answer, and the empty width is what gives no
    // texture.
    ++doc.revision;
    EXPECT_FALSE(overview.texture(doc));
}

}  // namespace
