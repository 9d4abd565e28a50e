// The shadows of buildings, map objects and figures with the holder's test
// art on the offscreen driver: which figures cast, their grouping by sheet
// with one draw a group and sheet, the view's margin by the cast's length,
// and the meshes of pictures along their casts, none where the strength is 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "ka/cards.h"
#include "rules/world/world.h"
#include "support/support.h"
#include "ui/art/ka_art/art_fixture.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/draw/fog_shown.h"
#include "ui/draw/render_cache.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/scene/scene.h"
#include "ui/map/scene/scene_fixture.h"
#include "ui/map/scene/shadows.h"

namespace {
namespace figure_shadows_tests {

namespace wv = ui::world_view;
namespace fs = std::filesystem;

// Builds a small 40 by 40 world with two figure sheets and one object sheet in a temporary folder,
// then checks the shadow code by the meshes it returns and the draw calls it makes. The tests that
// need art load their own holder from those files and look through the same flat camera. Figures
// go from a list of casts to one group a sheet, while buildings and objects ask callbacks for the
// strength and the casts at a point. Draw calls are the difference of two batch marks, so pending
// geometry has to be flushed before the first one.
constexpr int W = 320;
constexpr int H = 200;
constexpr gfx::Rect VIEW{0, 0, W, H};
// Direction, length and strength. The direction is a unit vector (0.36 + 0.64 = 1), so it adds
// nothing to the length.
constexpr wv::Cast SUN{{0.6f, 0.8f}, 1.0f, 0.7f};

class FigureShadows : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        gfx::set_default_camera();
        root = tmp.path() / "Kovendar";
        // Both sheets have 16-pixel frames, the side that the groups report later. No other name
        // gets a file, so a figure such as Nobody has no sheet to cast from.
        put("Graphics/Units/Knight.ugs", art_test::figure_file(64, 16));
        put("Graphics/Units/Hero-Knight.ugs", art_test::figure_file(64, 16));
        // Two pictures, keyed by their first two numbers: 1, 1 is the map object's and 3, 1 the
        // town's in the tests below.
        put("Graphics/Objects/Objects.ugs",
            art_test::objects_file(
                {{1, 1, 40, 28, {2, 2, 38, 27}, 0, 4}, {3, 1, 60, 52, {4, 8, 56, 50}, 4, 9}}));
        install.root = root;
        game = scene_test::game_of(40, 40);
        scene_test::explore_all(game);
    }
    // The fog and idle slots outlive the fixture, and one test sets full fog, so both are emptied
    // here; otherwise a later test could start in the dark and build no shadows. The store is
    // waited for first, so its work is done before anything is cleared.
    void TearDown() override {
        store.wait_idle();
        ui::minimap::SHOWN.slot() = {};
        wv::IDLE.slot().clear();
    }

    void put(const std::string& relative, const art_test::enc::Bytes& bytes) const {
        const fs::path at = root / relative;
        fs::create_directories(at.parent_path());
        testing_support::write_file(at, std::string(bytes.begin(), bytes.end()));
    }
    // The ports keep a plain pointer to `store`, so a holder must not outlive the fixture; the
    // tests keep theirs as locals. `cards` is captured by value because the callback lives on
    // after this call.
    ui::ka_art::KaArt holder(bool cards = false) {
        ui::ka_art::Ports ports;
        ports.store = &store;
        ports.depth = std::make_shared<art_test::DepthFake>();
        ports.building_cards = [cards] { return cards; };
        return ui::ka_art::KaArt::load(install, ports);
    }
    static wv::FigureCast at(std::string_view name, float x, float y) {
        return {name, {x, y}, 0, std::nullopt};
    }
    static rules::world::Army army(std::uint8_t figure, float x, float y) {
        rules::world::Army a;
        a.figure = figure;
        a.pos = {x, y};
        return a;
    }

    rules::game::Game game;
    testing_support::TempDir tmp;
    testing_support::EnvVar no_cache{"MORVEK_NO_PICTURE_CACHE", "1"};
    fs::path root;
    ka::install::KaInstall install;
    // Declared last and so destroyed first, before the temporary folder and the environment
    // variable above go.
    ka::preload::Preloader store{std::make_shared<art_test::PlainSeam>(), false};
};

TEST_F(FigureShadows, ArmiesOnLandThenTheHeroUnlessSeenThroughHisEyes) {
    // The two armies with figure 6 on land give the two knights. Figure 13 adds no name and the
    // fourth army drops out by its ship, so the Hero-Knight at the end of the list is the hero
    // himself.
    game.world.armies = {army(6, 3, 2), army(6, 5, 2), army(13, 7, 2), army(6, 9, 2)};
    game.world.armies[3].ship = 2;  // at sea: its wake, no figure shadow
    const auto names = [](const std::vector<wv::FigureCast>& list) {
        std::vector<std::string_view> out;
        for (const auto& c : list) out.push_back(c.name);
        return out;
    };
    using Names = std::vector<std::string_view>;
    EXPECT_EQ(names(wv::figure_casts_list(game, false)),
              (Names{"Knight", "Knight", "Hero-Knight"}));
    EXPECT_EQ(names(wv::figure_casts_list(game, true)), (Names{"Knight", "Knight"}));
    // Aboard a ship the hero casts nothing, even when he is not the one looking.
    game.ship = rules::ships::Ship{{1, 1}, true};
    EXPECT_EQ(names(wv::figure_casts_list(game, false)), (Names{"Knight", "Knight"}));
}

TEST_F(FigureShadows, OneGroupASheetInFirstSeenOrderAndOneDrawAGroupAndSheet) {
    const ui::ka_art::KaArt art = holder();
    const wv::Camera cam = scene_test::flat(W, H);
    // Knight comes back after another name, which would give three groups if only neighbours were
    // joined. Nobody is left out without an error.
    const std::vector<wv::FigureCast> figures{at("Knight", 3, 2), at("Hero-Knight", 5, 2),
                                              at("Knight", 7, 2), at("Nobody", 4, 3)};
    std::vector<wv::FigureGroup> groups =
        wv::figure_groups(art, cam, cam, figures, SUN, VIEW, game);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "Knight");
    EXPECT_EQ(groups[1].name, "Hero-Knight");
    EXPECT_FLOAT_EQ(groups[0].side, 16.0f);
    ASSERT_EQ(groups[0].first.chunks.size(), 1u);
    EXPECT_EQ(groups[0].first.chunks[0].vertices.size(), 8u);  // both knights in one mesh list
    EXPECT_EQ(groups[0].second.chunks[0].vertices.size(), 8u);
    // Four vertices a figure, so the lone hero has half of the knights' eight.
    EXPECT_EQ(groups[1].first.chunks[0].vertices.size(), 4u);
    // Geometry left from before would otherwise be drawn, and counted, between the two marks.
    gfx::flush();
    const gfx::BatchMark before = gfx::batch_mark();
    for (wv::FigureGroup& g : groups) {
        g.first.draw(g.sharp);
        g.second.draw(g.soft);
    }
    // Two groups by two sheets, sharp and soft, make 4; the second knight adds no call.
    EXPECT_EQ(gfx::batch_mark().draw_calls - before.draw_calls, 4u);
    gfx::flush();

    // Nothing is built at strength 0: a dark cast, or a figure under full fog.
    EXPECT_TRUE(
        wv::figure_groups(art, cam, cam, figures, {SUN.dir, SUN.length, 0.0f}, VIEW, game).empty());
    ui::minimap::FogShown& shown = ui::minimap::SHOWN.slot();
    shown.width = shown.height = 40;
    // One value a cell, 40 x 40 = 1600, each at full darkness.
    shown.darkness.assign(1600, 255);
    const gfx::BatchMark dark = gfx::batch_mark();
    EXPECT_TRUE(wv::figure_groups(art, cam, cam, figures, SUN, VIEW, game).empty());
    // The empty list alone would not show this: the equal marks prove that nothing was drawn on
    // the way either.
    EXPECT_EQ(gfx::batch_mark(), dark);
}

TEST_F(FigureShadows, IntoACachedTargetTheFiguresAreDrawnDirectly) {
    const ui::ka_art::KaArt art = holder();
    game.world.armies = {army(6, 3, 2), army(6, 5, 2)};
    // The hero makes the second group beside the knights; without him the count would fall to 2.
    game.pos = {7.0f, 2.0f};
    const wv::Camera cam = scene_test::flat(W, H);
    const wv::SceneArgs args;
    const wv::FrameCtx ctx;
    const wv::Layer layer{game, &art, cam, args, ctx};
    const std::array<wv::Cast, 2> casts{SUN, wv::Cast{{0.8f, 0.6f}, 1.0f, 0.0f}};
    const gfx::RenderTarget target = gfx::RenderTarget::make(W, H);
    // Stays 0 if the callback is not run, which fails the count at the end.
    std::size_t calls = 0;
    ui::render_cache::fill_space(target, VIEW, [&] {
        // Both marks are taken inside the callback, so whatever fill_space draws around it is not
        // counted.
        gfx::flush();
        const gfx::BatchMark before = gfx::batch_mark();
        wv::layers::sun_shadows(layer, casts);
        calls = gfx::batch_mark().draw_calls - before.draw_calls;
    });
    ui::render_cache::back_to_2d();
    // Two sheets of the sun's two groups; the dark moon nothing.
    EXPECT_EQ(calls, 4u);
}

TEST_F(FigureShadows, TheViewIsWidenedByTheCastsLength) {
    const ui::ka_art::KaArt art = holder();
    const wv::Camera cam = scene_test::flat(W, H);
    // A 16-pixel figure at x = 11 cells starts 1.5 sides right of the view,
    // at 12 cells 2.5 sides.
    struct Case {
        float x, length;
        bool casts;
    };
    // Length 1 misses the figure at 11 cells and length 2 reaches it, yet 2 still misses the one
    // at 12, so a fixed margin could not pass. The first case has no length at all and casts
    // because it stands in the view.
    for (const Case& c : {Case{9, 0.0f, true}, Case{11, 1.0f, false}, Case{11, 2.0f, true},
                          Case{12, 2.0f, false}}) {
        const std::vector<wv::FigureCast> one{at("Knight", c.x, 2)};
        // Full strength, so only the view can leave the list empty.
        const auto groups =
            wv::figure_groups(art, cam, cam, one, {SUN.dir, c.length, 1.0f}, VIEW, game);
        EXPECT_EQ(groups.size(), c.casts ? 1u : 0u) << c.x << " " << c.length;
    }
}

TEST_F(FigureShadows, PicturesAlongEveryCastAtTheirFootsStrength) {
    const ui::ka_art::KaArt art = holder();
    ASSERT_NE(art.shadow_atlas(), nullptr);
    game.world.map.objects = {scene_test::object(4, 4, 1, 1)};
    rules::world::Location town;
    town.kind = rules::world::LocationKind::Town;
    town.anchor = {8, 6};
    town.picture = {3, 1};
    game.world.locations = {town};
    // Indexes into the lists of the world: the call below takes the locations first and the
    // objects second, entry 0 of each.
    const std::vector<std::uint32_t> one{0};
    const wv::Camera cam = scene_test::flat(W, H);
    struct Asked {
        bool skip_own;
        std::uint64_t caster;
        bool operator==(const Asked&) const = default;
    };
    std::vector<Asked> asked;
    // Notes each request and answers with two casts, so every picture has to come out twice.
    const wv::CastsAt two = [&](gfx::Vec2, bool skip_own, std::uint64_t caster) {
        asked.push_back({skip_own, caster});
        return std::vector<wv::Cast>{SUN, {{-0.6f, 0.8f}, 1.2f, 0.5f}};
    };
    // Captured by reference below: the test changes this one number and builds again.
    float ground = 1.0f;
    const wv::StrengthAt strength = [&](gfx::Vec2) { return ground; };
    const auto batches = [&] {
        return wv::cast_shadows(art, cam, game, {one, one}, strength, two, std::nullopt);
    };
    wv::ShadowBatches full = batches();
    // The building asks without its own lights, the object with all.
    EXPECT_EQ(asked, (std::vector<Asked>{{true, 0}, {false, 0}}));
    // A single chunk means that the town and the object share one mesh.
    ASSERT_EQ(full.first.chunks.size(), 1u);
    ASSERT_EQ(full.second.chunks.size(), 1u);
    EXPECT_EQ(full.first.chunks[0].vertices.size(), 16u);  // two pictures, two casts
    EXPECT_EQ(full.second.chunks[0].vertices.size(), 16u);
    ground = 0.5f;  // water
    const wv::ShadowBatches half = batches();
    ASSERT_EQ(half.first.chunks.size(), 1u);
    // Compared vertex by vertex, which relies on both builds giving the same order. The tolerance
    // of 1 leaves room for rounding the halved alpha.
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(half.first.chunks[0].vertices[i].color[3],
                    full.first.chunks[0].vertices[i].color[3] * 0.5f, 1.0f)
            << i;
    }
    // Under full fog: no mesh, nothing to draw.
    ground = 0.0f;
    // The earlier builds have filled the list. Cleared, it shows that at strength 0 the casts are
    // not even asked for.
    asked.clear();
    wv::ShadowBatches none = batches();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(none.first.chunks.empty() && none.second.chunks.empty());
    gfx::flush();
    const gfx::BatchMark before = gfx::batch_mark();
    none.first.draw(art.shadow_atlas()->sharp);
    none.second.draw(art.shadow_atlas()->soft);
    EXPECT_EQ(gfx::batch_mark(), before);
}

TEST_F(FigureShadows, BuildingsCastByTheirStandingCards) {
    const ui::ka_art::KaArt art = holder(true);
    const ui::ka_art::Atlas* atlas = art.atlas();
    ASSERT_NE(atlas, nullptr);
    // A rectangle 40 wide and 38 high, cut into two triangles, with its foot in the middle of the
    // lower edge.
    ka::cards::Card wall;
    wall.verts = {{10, 10}, {50, 10}, {50, 48}, {10, 48}};
    wall.tris = {0, 1, 2, 0, 2, 3};
    wall.foot = {30, 48};
    ka::cards::Card yard = wall;
    yard.ground = true;  // lies on the ground: no shadow
    // The last two numbers of the key are the picture's, 3, 1, the pair that the town names below.
    // Putting the cards in by hand keeps the test free of how they are made.
    atlas->overlay.insert({1, 3, 1}, {wall, yard});
    ASSERT_NE(atlas->building_cards(3, 1), nullptr);
    rules::world::Location town;
    town.kind = rules::world::LocationKind::Town;
    town.anchor = {8, 6};
    town.picture = {3, 1};
    game.world.locations = {town};
    const std::vector<std::uint32_t> one{0};
    const wv::Camera cam = scene_test::flat(W, H);
    std::vector<gfx::Vec2> feet;
    // Called once for each standing card and cast point, so `feet` counts them; a shadow for the
    // yard would make it two.
    const wv::CastsAt casts = [&](gfx::Vec2 p, bool skip_own, std::uint64_t) {
        EXPECT_TRUE(skip_own);
        feet.push_back(p);
        return std::vector<wv::Cast>{SUN};
    };
    const wv::StrengthAt strength = [](gfx::Vec2) { return 1.0f; };
    const auto shadows = [&](std::optional<std::array<float, 2>> lean) {
        return wv::cast_shadows(art, cam, game, {one, {}}, strength, casts, lean);
    };
    const wv::ShadowBatches upright = shadows(std::nullopt);
    // Checked before the leant build, which adds a foot of its own to the same list.
    ASSERT_EQ(feet.size(), 1u) << "one standing card";
    ASSERT_EQ(upright.first.chunks.size(), 1u);
    EXPECT_EQ(upright.first.chunks[0].vertices.size(), 4u);
    EXPECT_EQ(upright.second.chunks[0].vertices.size(), 4u);
    const wv::ShadowBatches leant = shadows(std::array<float, 2>{30.0f, 0.0f});
    // The top edge 38 texels over the foot moves up by half of it; the foot stays.
    const auto& a = upright.first.chunks[0].vertices;
    // The vertices keep the card's order: 0 is the corner 10, 10 on the top edge, 2 is 50, 48,
    // level with the foot.
    const auto& b = leant.first.chunks[0].vertices;
    EXPECT_NE(a[0].texcoord, b[0].texcoord);
    EXPECT_EQ(a[2].texcoord, b[2].texcoord);
}

// A point's height is its distance over the foot's line at y = 50, and both shifts grow with it.
// Pitch 30 lifts a point 10 high by 5, from 40 to 35. Yaw 90 moves the same point left by 0.08 x
// 10 = 0.8, to 4.2. At height 100 a yaw of -90 would give 8 to the right, but the cap leaves 4, so
// x ends at 9.
TEST(Lean, SidewaysByTheYawUpByThePitch) {
    struct Case {
        gfx::Vec2 point;
        float pitch, yaw;
        gfx::Vec2 want;
    };
    const Case cases[] = {
        {{5, 50}, 30, 90, {5, 50}},     // at the foot
        {{5, 40}, 90, 0, {5, 40}},      // straight down: nothing
        {{5, 40}, 30, 0, {5, 35}},      // half the height higher
        {{5, 40}, 90, 90, {4.2f, 40}},  // 0.08 of the height aside
        {{5, -50}, 90, -90, {9, -50}},  // at most 4
    };
    for (const Case& c : cases) {
        const gfx::Vec2 got = wv::leaned(c.point, 50.0f, {c.pitch, c.yaw});
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.point.y << " " << c.yaw;
        EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.point.y << " " << c.pitch;
    }
}

}  // namespace figure_shadows_tests
}  // namespace
