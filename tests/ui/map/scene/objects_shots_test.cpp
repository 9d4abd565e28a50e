// The demo game's map objects and buildings drawn flat in map order through
// their own drawing, without art (shapes and lettered placeholders, in
// English and Russian) and with test art made for every picture the demo
// map names; the whole picture by night at the opaque part's place; the
// sprite's daylight form by the hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "rules/content/content.h"
#include "rules/game/shown.h"
#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/display/display_follow.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/buildings.h"
#include "ui/map/scene/map_state.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/picture_form.h"
#include "ui/map/scene/sprite_vis.h"
#include "ui/map/sky/daylight.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"

namespace {
namespace objects_shots_tests {

namespace wv = ui::world_view;
namespace fs = std::filesystem;

// The window, the camera's view and the reviewed pictures share this size.
constexpr int W = 1280;
constexpr int H = 800;
constexpr gfx::Rect SCREEN{0, 0, W, H};
// Every frame starts from this one colour, so two frames of a test can be compared pixel by pixel.
constexpr gfx::Color GROUND{0.32f, 0.42f, 0.3f, 1.0f};

// SetUp makes the demo game, loads the fonts and starts a first frame on plain ground. A test that
// wants art calls write_art and then holder, as the holder reads the file written; a test that
// draws again calls frame first. The drawing functions read the hour, the lights and the switches
// from shared slots, so tests steer them by setting those slots, and TearDown puts them back.
class ObjectShots : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        // The placeholders carry letters, so the faces must be loaded before a test draws without
        // art.
        chrome_test::builtin_faces(ui::ka_font::FontMode::Modern);
        game = rules::game::new_game(
            std::make_shared<const rules::content::Content>(rules::content::Content::builtin()), 0);
        root = tmp.path() / "Kovendar";
        fs::create_directories(root / "Graphics");
        install.root = root;
        frame();
    }
    // The store is waited for before anything else, so that none of its work runs on while slots
    // are reset and members destroyed. The language is set back here and not in the test, so it is
    // restored even when an assertion ends the test early.
    void TearDown() override {
        store.wait_idle();
        i18n::set_lang(i18n::Lang::En);
        // The night test fills this slot by hand; left full, it would make later tests draw by
        // night.
        ui::lights::FRAME.slot().borrow()->reset();
        ui::daylight::LAST_HOUR.slot().reset();
        ui::display::map_switches().shadows = saved_shadows;
        ui::display::map_switches().living = saved_living;
        wv::SPRITE_VIS.slot() = 1.0f;
        // The faces the set-up loaded go, and the font mode is the default
        // again, for the tests after these.
        for (auto& f : ui::widgets::FACE_FONTS.slot()) f.reset();
        ui::widgets::FONT.slot().reset();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        ui::ka_font::MODE.slot() = ui::ka_font::FontMode::Original;
    }

    // Starts a new frame with the default camera and plain ground. Without the clearing, a second
    // drawing in the same test would lie over the first.
    static void frame() {
        gfx::next_frame();
        gfx::set_default_camera();
        gfx::clear_background(GROUND);
    }

    // The flat camera over the hero.
    wv::Camera camera() const {
        // Default inputs leave the tilt off. The game does not change within a test, so repeated
        // calls give the same view.
        const auto [x, y] = rules::game::hero_shown_point(game);
        return wv::Camera::looking_in(wv::Camera::Inputs{}, game, 1.0f, {x, y}, SCREEN);
    }

    // A picture for every object and place of the demo map: massifs wide,
    // trees tall, plants small, buildings by their footprint.
    void write_art() {
        // Objects that share a kind and number share a picture, and the sets keep one entry for
        // each pair.
        std::set<std::pair<std::uint32_t, std::uint32_t>> objects;
        for (const auto& o : game.world.map.objects) objects.insert({o.kind, o.number});
        std::set<std::pair<std::uint32_t, std::uint32_t>> pictures;
        for (const auto& l : game.world.locations)
            pictures.insert({l.picture.first, l.picture.second});
        std::vector<art_test::Object> list;
        for (const auto& [kind, number] : objects) {
            // Kind 5 gives 40 x 28, kind 9 gives 20 x 30 and kind 12 gives 12 x 10. The box leaves
            // a margin inside the picture, which the night test needs to tell the opaque part from
            // the whole.
            const std::uint16_t w = kind <= 8 ? 40 : kind <= 11 ? 20 : 12;
            const std::uint16_t h = kind <= 8 ? 28 : kind <= 11 ? 30 : 10;
            list.push_back({kind, number, w, h, {2, 2, w - 2u, h - 1u}, 0, 2 + kind});
        }
        for (const auto& [type, variant] : pictures) {
            // Places get 60 x 52 with the opaque box {4, 8, 56, 50}. The cloth test picks its
            // flag's box and its sampled pixel to fit these numbers.
            list.push_back({type, variant, 60, 52, {4, 8, 56, 50}, 4, 9 + type % 6});
        }
        const art_test::enc::Bytes bytes = art_test::objects_file(list);
        const fs::path at = root / "Graphics/Objects/Objects.ugs";
        fs::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }

    // The holder is given a pointer to the fixture's store and must not outlive it; the tests keep
    // it as a local.
    ui::ka_art::KaArt holder() {
        ui::ka_art::Ports ports;
        ports.store = &store;
        ports.depth = std::make_shared<art_test::DepthFake>();
        ports.building_cards = [] { return false; };
        return ui::ka_art::KaArt::load(install, ports);
    }

    // Objects and places row by row, the objects of a row first.
    void draw_map(const ui::ka_art::KaArt* art, const wv::Camera& cam) const {
        // Each entry is (row, 0 for an object or 1 for a place, index), and the tuples' own order
        // is the drawing order: an object of row 4, then a place anchored in row 4, then an object
        // of row 5. Later drawings cover earlier ones, so the order shows in the picture.
        std::vector<std::tuple<std::int32_t, int, std::size_t>> order;
        for (std::size_t i = 0; i < game.world.map.objects.size(); ++i)
            order.emplace_back(game.world.map.objects[i].y, 0, i);
        for (std::size_t i = 0; i < game.world.locations.size(); ++i)
            order.emplace_back(game.world.locations[i].anchor.second, 1, i);
        // The index makes every tuple different, so things of one row keep the order of their
        // list.
        std::stable_sort(order.begin(), order.end());
        const wv::FrameCtx ctx;
        for (const auto& [row, kind, i] : order) {
            if (kind == 0) {
                wv::draw_object(game.world.map.objects[i], art, cam, ctx);
            } else {
                wv::draw_building(game.world.locations[i], art, cam, false);
            }
        }
    }

    rules::game::Game game;
    testing_support::TempDir tmp;
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    fs::path root;
    ka::install::KaInstall install;
    ka::preload::Preloader store{std::make_shared<art_test::PlainSeam>(), false};
    // Both switches are copied while the fixture is built, before a test changes them.
    ui::daylight::ShadowMode saved_shadows = ui::display::map_switches().shadows;
    bool saved_living = ui::display::map_switches().living;
};

TEST_F(ObjectShots, TheDemoWithoutArtInEnglishAndRussian) {
    // A demo without objects or places would leave the reviewed pictures without the very things
    // they are for.
    ASSERT_FALSE(game.world.map.objects.empty());
    ASSERT_FALSE(game.world.locations.empty());
    draw_map(nullptr, camera());
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/objects_flat_en.png");
    // The language changes between two drawings of the same game and view, so the two reviewed
    // pictures differ only in what depends on the language.
    i18n::set_lang(i18n::Lang::Ru);
    frame();
    draw_map(nullptr, camera());
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/objects_flat_ru.png");
}

TEST_F(ObjectShots, TheDemoWithTestArt) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    // With no atlas the drawing would fall back to placeholders, and the comparison would fail for
    // a less obvious reason.
    ASSERT_NE(art.atlas(), nullptr);
    draw_map(&art, camera());
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/scene/objects_art.png");
}

// The window's pixels as bytes.
std::vector<std::uint8_t> shot() {
    return gfx::read_screen().bytes;
}

// Draws one building and one object twice each and compares the vertices and the pixels. By day
// the quad covers the opaque part, by night the whole picture. The margin is clear, so the screen
// must come out the same to the byte; a difference means that the picture shifted or changed scale
// between the two forms.
TEST_F(ObjectShots, ByNightTheWholePictureAtTheOpaquePartsPlace) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    const ui::ka_art::Atlas* atlas = art.atlas();
    ASSERT_NE(atlas, nullptr);
    const rules::world::Location& place = game.world.locations.front();
    // Trees draw their whole picture at every hour; take another object.
    const auto& objects = game.world.map.objects;
    const auto found = std::find_if(objects.begin(), objects.end(),
                                    [](const rules::map::MapObject& o) { return o.kind != 9; });
    ASSERT_NE(found, objects.end());
    const rules::map::MapObject& object = *found;
    const wv::Camera cam = camera();
    for (const bool building : {true, false}) {
        const auto draw = [&](bool night) {
            frame();
            {
                // The borrow ends with this block, so the slot is not held while the drawing code
                // runs.
                auto lights = ui::lights::FRAME.slot().borrow();
                lights->reset();
                if (night) lights->emplace().night = 0.6f;
            }
            wv::FrameCtx ctx;
            // The night reaches the two drawings by different ways: draw_object is handed this
            // flag in its context, while draw_building takes no context and has only the shared
            // light frame to go by. Both are set, so one lambda serves both.
            ctx.whole_picture = night;
            // The marks enclose this one drawing, so the span holds its vertices alone. It is
            // taken before shot() reads the screen.
            const auto start = gfx::batch_mark();
            if (building) {
                wv::draw_building(place, &art, cam, false);
            } else {
                wv::draw_object(object, &art, cam, ctx);
            }
            const auto span = gfx::batch_span(start, gfx::batch_mark());
            EXPECT_TRUE(span && span->first.size() >= 4);
            // Starts from extremes so that the first vertex replaces them. With no span the box
            // stays out at 1e9 and the checks below fail as well.
            gfx::Rect box{1e9f, 1e9f, 0, 0};
            if (span) {
                float x1 = -1e9f, y1 = -1e9f;
                for (const auto& v : span->first) {
                    box.x = std::min(box.x, v.position.x);
                    box.y = std::min(box.y, v.position.y);
                    x1 = std::max(x1, v.position.x);
                    y1 = std::max(y1, v.position.y);
                }
                box.w = x1 - box.x;
                box.h = y1 - box.y;
            }
            return std::pair{box, shot()};
        };
        // Day comes before night; each call starts its own frame and sets or clears the light
        // frame itself, so neither sees the other's state.
        const auto [day_box, day] = draw(false);
        const auto [night_box, night] = draw(true);
        const gfx::Rect whole = building ? wv::building_picture(place, &art, cam)
                                         : wv::object_picture(object, &art, cam);
        EXPECT_NEAR(night_box.x, whole.x, 1e-3f) << building;
        EXPECT_NEAR(night_box.w, whole.w, 1e-3f) << building;
        EXPECT_NEAR(night_box.h, whole.h, 1e-3f) << building;
        EXPECT_GT(day_box.x, whole.x) << building;  // the opaque part only
        EXPECT_LT(day_box.w, whole.w) << building;
        EXPECT_TRUE(day == night) << "the picture moved, building " << building;
    }
}

// Reads the corner colours of the shade from FORM_MESH and not from the screen, so the test art's
// own colours play no part. The corners run top left, top right, bottom right, bottom left.
TEST_F(ObjectShots, TheSunShadesTheFarSideByTheHour) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    ui::display::map_switches().shadows = ui::daylight::ShadowMode::Sun;
    const rules::world::Location& place = game.world.locations.front();
    const wv::Camera cam = camera();
    const gfx::Rect whole = wv::building_picture(place, &art, cam);
    // The shares are divided by 0.52 because shade() takes 0.52 of the share from red. At noon 0.2
    // / 0.52 = 0.385 leaves red at 0.8, byte 204; at 06:00 0.4 * q6 / 0.52 = 0.199 leaves it at
    // 0.896.
    const float q6 = 0.2592593f;
    struct Case {
        float hour;
        bool on;
        float left;   // the shade's share at the top-left corner
        float right;  // at the top-right corner
    };
    // At 06:00 the sun stands to the right: the left corners shaded. At noon
    // it stands below: the top corners. Before dawn no form.
    for (const Case c : {Case{6.0f, true, 0.4f * q6 / 0.52f, 0.0f},
                         Case{12.0f, true, 0.2f / 0.52f, 0.2f / 0.52f}, Case{5.0f, false, 0, 0}}) {
        frame();
        ui::daylight::LAST_HOUR.slot() = c.hour;
        // Emptied before each drawing. The 05:00 case comes after noon and expects no mesh, so
        // noon's four vertices must not still be there.
        wv::FORM_MESH.slot() = {};
        wv::draw_building(place, &art, cam, false);
        const gfx::Mesh& mesh = wv::FORM_MESH.slot();
        if (!c.on) {
            EXPECT_TRUE(mesh.vertices.empty()) << c.hour;
            continue;
        }
        ASSERT_EQ(mesh.vertices.size(), 4u) << c.hour;
        EXPECT_NEAR(mesh.vertices[0].position.x, whole.x, 1e-3f);
        EXPECT_NEAR(mesh.vertices[2].position.y, whole.y + whole.h, 1e-3f);
        // Blends from white to (0.48, 0.5, 0.62) by the share `w`, so a share of 0 is plain white,
        // 255 in every channel.
        const auto shade = [](float w) {
            return gfx::color_bytes(
                {1.0f - w + w * 0.48f, 1.0f - w + w * 0.5f, 1.0f - w + w * 0.62f, 1.0f});
        };
        // Within one step of rounding.
        const auto same = [](std::array<std::uint8_t, 4> got, std::array<std::uint8_t, 4> want) {
            for (std::size_t i = 0; i < 4; ++i)
                if (std::abs(int(got[i]) - int(want[i])) > 1) return false;
            return true;
        };
        EXPECT_TRUE(same(mesh.vertices[0].color, shade(c.left))) << c.hour;
        EXPECT_TRUE(same(mesh.vertices[1].color, shade(c.right))) << c.hour;
        // The bottom right corner is unshaded in both cases, and white has no rounding to allow
        // for, so this one is compared exactly.
        EXPECT_EQ(mesh.vertices[2].color, shade(0.0f)) << c.hour;
        // The 9.0 only tells the two cases apart: at 06:00 the bottom left corner is as dark as
        // the top left, at noon it has no shade.
        EXPECT_TRUE(same(mesh.vertices[3].color, shade(c.hour < 9.0f ? c.left : 0.0f))) << c.hour;
    }
}

// Both the waving cloth and the sun's shade are switched on at noon, when the sun test shows that
// a building does get a picture form. The cloth must win while the cleared picture is there, and
// the form must come back once it is gone.
TEST_F(ObjectShots, WavingClothOverTheClearedPictureElseThePictureForm) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    auto& switches = ui::display::map_switches();
    switches.living = true;
    switches.shadows = ui::daylight::ShadowMode::Sun;
    ui::daylight::LAST_HOUR.slot() = 12.0f;
    const rules::world::Location& place = game.world.locations.front();
    ASSERT_NE(place.kind, rules::world::LocationKind::StoneBridge);
    const wv::Camera cam = camera();
    // Screen pixels for each picture pixel, since the art is drawn at 32 pixels a cell; picture
    // positions below are multiplied by it.
    const float s = cam.tile_px / 32.0f;
    // Places are filed under 1 as the first key number, followed by the two numbers of their
    // picture. The result is dereferenced at once, so write_art must have made a picture for this
    // place.
    const ui::ka_art::Slot& sprite =
        *art.atlas()->rects.get({1, place.picture.first, place.picture.second});
    // The atlas as the art layer leaves it for a picture with one flag; the
    // cleared picture is solid magenta over the opaque part.
    ui::ka_art::Living living;
    living.cloth.push_back(ui::ka_art::cloth_of(0, {40, 10, 50, 20}, 60));
    // The cleared picture has the size of the opaque part, not of the whole 60 x 52, because its
    // quad is laid at the opaque part's offset.
    living.cleared = ka::gfx::Image::blank(static_cast<std::uint32_t>(sprite.size[0]),
                                           static_cast<std::uint32_t>(sprite.size[1]));
    // Steps one pixel of four bytes at a time and sets red, blue and alpha; green stays as the
    // blank image has it. Test art drawn normally does not give this magenta, so finding it on
    // screen proves that the cleared picture was used.
    for (std::size_t i = 0; i < living.cleared->rgba.size(); i += 4) {
        living.cleared->rgba[i] = 255;
        living.cleared->rgba[i + 2] = 255;
        living.cleared->rgba[i + 3] = 255;
    }
    // The record must go into the very atlas that draw_building reads through the holder, and the
    // holder lends it only as const.
    auto& records = const_cast<ui::ka_art::Atlas*>(art.atlas())->living;
    records[{1, place.picture.first, place.picture.second}] = living;

    const gfx::Rect rect = wv::building_picture(place, &art, cam);
    frame();
    // Emptied so that the check for no picture form below speaks of this drawing and not of an
    // earlier one.
    wv::FORM_MESH.slot() = {};
    const auto start = gfx::batch_mark();
    wv::draw_building(place, &art, cam, false);
    const auto span = gfx::batch_span(start, gfx::batch_mark());
    ASSERT_TRUE(span);
    // The cleared picture's quad over the opaque part, then the cloth's strip.
    ASSERT_GT(span->first.size(), 4u);
    EXPECT_NEAR(span->first[0].position.x, rect.x + s * sprite.offset[0], 1e-3f);
    EXPECT_NEAR(span->first[0].position.y, rect.y + s * sprite.offset[1], 1e-3f);
    EXPECT_NEAR(span->first[2].position.x, rect.x + s * (sprite.offset[0] + sprite.size[0]), 1e-3f);
    EXPECT_TRUE(wv::FORM_MESH.slot().vertices.empty());  // no picture form under the cloth
    // The pixel (10, 30) of the picture lies inside the opaque box {4, 8, 56, 50} and well clear
    // of the flag's box {40, 10, 50, 20}, so the cloth does not hide the cleared picture there.
    const auto at = chrome_test::screen_at(static_cast<std::uint32_t>(rect.x + s * 10),
                                           static_cast<std::uint32_t>(rect.y + s * 30));
    EXPECT_TRUE(chrome_test::near(at, {255, 0, 255, 255}));

    // Without its cleared picture the building takes the picture form, still.
    records[{1, place.picture.first, place.picture.second}].cleared.reset();
    frame();
    wv::draw_building(place, &art, cam, false);
    // The mesh was found empty just above, so these four vertices come from this drawing.
    EXPECT_EQ(wv::FORM_MESH.slot().vertices.size(), 4u);
    EXPECT_FALSE(
        chrome_test::near(chrome_test::screen_at(static_cast<std::uint32_t>(rect.x + s * 10),
                                                 static_cast<std::uint32_t>(rect.y + s * 30)),
                          {255, 0, 255, 255}));
}

// Draws the same building unpicked and picked on equal ground and looks at the pixels that differ,
// so neither the ground nor the picture itself needs to be known.
TEST_F(ObjectShots, APickedBuildingIsOutlined) {
    write_art();
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.atlas(), nullptr);
    const rules::world::Location& place = game.world.locations.front();
    const wv::Camera cam = camera();
    const float s = cam.tile_px / 32.0f;
    const ui::ka_art::Slot& sprite =
        *art.atlas()->rects.get({1, place.picture.first, place.picture.second});
    const gfx::Rect rect = wv::building_picture(place, &art, cam);
    // The opaque part in screen pixels: the picture's corner plus the scaled offset, with the
    // scaled size.
    const gfx::Rect opaque{rect.x + s * sprite.offset[0], rect.y + s * sprite.offset[1],
                           s * sprite.size[0], s * sprite.size[1]};
    frame();
    wv::draw_building(place, &art, cam, false);
    const gfx::Image plain = gfx::read_screen();
    frame();
    wv::draw_building(place, &art, cam, true);
    const gfx::Image picked = gfx::read_screen();
    // Only a gold rim round the opaque part changes, within the outline's
    // width (the opaque part keeps a clear pixel round the picture's box,
    // and its edges blend across one screen pixel).
    int rim = 0;
    for (std::uint32_t y = 0; y < picked.height; ++y) {
        for (std::uint32_t x = 0; x < picked.width; ++x) {
            if (picked.pixel(x, y) == plain.pixel(x, y)) continue;
            ++rim;
            // The pixel's centre is tested, half a pixel in from its corner, because the box's
            // edges need not fall on whole pixels.
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            // A changed pixel may lie up to 2 pixels inside an edge and less than 3 outside it.
            // Anything deeper would mean that the outline covers the picture, anything further out
            // that it is too wide.
            const bool inside = cx > opaque.x + 2 && cx < opaque.x + opaque.w - 2 &&
                                cy > opaque.y + 2 && cy < opaque.y + opaque.h - 2;
            const bool near_edge = cx > opaque.x - 3 && cx < opaque.x + opaque.w + 3 &&
                                   cy > opaque.y - 3 && cy < opaque.y + opaque.h + 3;
            EXPECT_TRUE(!inside && near_edge) << x << ", " << y;
            // The pixel is packed with red in the top byte and blue in the third, so gold is taken
            // as red more than 60 above blue.
            const std::uint32_t v = picked.pixel(x, y);
            EXPECT_GT(int(v >> 24), int((v >> 8) & 0xff) + 60) << x << ", " << y;  // gold
        }
    }
    // If picking changed nothing, the loop would check nothing and pass; this count makes sure
    // that there is a rim at all.
    EXPECT_GT(rim, 100);
}

}  // namespace objects_shots_tests
}  // namespace
