// The terrain layer without a GPU: textures through the recording factory,
// shaders that succeed or fail on demand.
#include "ui/map/ground/terrain_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx/texture_factory.h"
#include "ui/core/clock.h"
#include "ui/map/sky/holiday.h"

namespace t = ui::terrain;

namespace {

// Tests the terrain layer by building it against a recording texture factory and then reading back
// the texels it uploaded. The fixture packs the factory and scripted shader callbacks into ports,
// and the layer tests cover the atlas, water frames, shader variants, and the reuse and patching
// of cell textures. A second fixture needs no layer: it feeds views one after another into a
// ground cache, and each plan depends on what the earlier ones left there. The last test checks
// the float clock on its own. The holiday flags and the draw frame counter are shared by the whole
// process, so tests advance or reset them explicitly.
ka::gfx::Image picture(std::uint32_t w, std::uint32_t h) {
    ka::gfx::Image p;
    p.width = w;
    p.height = h;
    p.rgba.resize(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* q = p.rgba.data() + (std::size_t{y} * w + x) * 4;
            q[0] = static_cast<std::uint8_t>(x);
            q[1] = static_cast<std::uint8_t>(y);
            q[2] = 7;
            q[3] = 10;  // the atlas makes it opaque
        }
    return p;
}

// The ports point at this fixture's factory and their callbacks capture the fixture itself, so a
// layer must not outlive the fixture that built it.
struct Fixture : ::testing::Test {
    // The side limit of 4096 is copied into the ports when they are made, so a test that wants a
    // smaller one sets it before calling ports().
    gfx::RecordingTextures textures{4096};
    int variant_calls = 0;
    std::set<std::uint16_t> failing;
    bool old_fails = false;

    t::LayerPorts ports(t::Options options = {}) {
        t::LayerPorts p;
        p.textures = &textures;
        p.limit = textures.limit;
        p.options = options;
        // The failing set is read at each call, not when the ports are built. A test can therefore
        // change it between calls on a layer that already exists.
        p.shaders.variant = [this](std::uint16_t key) -> t::MaterialResult {
            // Counted before the failure check, so failed compilations count too; the eviction
            // test relies on that to see that a failed key is not compiled again.
            ++variant_calls;
            if (failing.contains(key)) return base::err(std::string("no"));
            return gfx::Material();
        };
        p.shaders.old = [this]() -> t::MaterialResult {
            if (old_fails) return base::err(std::string("no"));
            return gfx::Material();
        };
        p.shaders.ground_copy = [] { return t::MaterialResult(gfx::Material()); };
        p.shaders.crossfade = [] { return t::MaterialResult(gfx::Material()); };
        return p;
    }
    // Builds with default options; tests that need other options call make themselves with
    // ports(options).
    std::unique_ptr<t::TerrainLayer> layer(t::Surfaces surfaces = one_surface(),
                                           std::vector<ka::gfx::Image> frames = {}) {
        return t::TerrainLayer::make(ports(), surfaces, t::FALLBACK_COLOURS, frames);
    }
    static t::Surfaces one_surface() {
        t::Surfaces s;
        // One picture is enough for a layer. Its 64 x 32 size also becomes the tile size that the
        // atlas test expects.
        s[5] = picture(64, 32);
        return s;
    }
    const gfx::RecordingTextures::Made& made(const gfx::Texture& texture) {
        const auto* m = textures.find(texture.id());
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Runs after a failed assertion too, so the holiday look cannot leak into the next test in the
    // same process.
    void TearDown() override {
        ui::holiday::ON.slot() = false;
        ui::holiday::MOD_RUNNING.slot() = false;
    }
};

// Reads one RGBA texel from rows stored without padding: texel (x, y) starts at byte (y * width +
// x) * 4.
std::array<std::uint8_t, 4> at(const gfx::RecordingTextures::Made& m, std::uint32_t x,
                               std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * m.width + x) * 4;
    return {m.rgba[i], m.rgba[i + 1], m.rgba[i + 2], m.rgba[i + 3]};
}

TEST_F(Fixture, NoSurfaceNoLayer) {
    // The fallback colours are passed here as well, so they alone do not make a layer: at least
    // one surface picture is needed.
    EXPECT_EQ(layer(t::Surfaces{}), nullptr);
}

TEST_F(Fixture, AtlasSlotsWrapTheirPicturesOrFallBack) {
    t::Surfaces s = one_surface();
    s[6] = picture(10, 6);  // another size repeats across its slot
    const auto l = layer(s);
    ASSERT_NE(l, nullptr);
    const auto& a = made(l->atlas());
    // Four slots a side, each the 64 x 32 tile with a border of 2 texels all round: 4 * (64 + 4) =
    // 272 and 4 * (32 + 4) = 144.
    EXPECT_EQ(a.width, 272u);
    EXPECT_EQ(a.height, 144u);
    EXPECT_EQ(l->tile().x, 64.0f);
    EXPECT_EQ(l->slot().y, 36.0f);
    // Code 5 sits in slot (1, 1): its picture at (2, 2), the border wrapped.
    const std::uint32_t ox = 68, oy = 36;
    EXPECT_EQ(at(a, ox + 2, oy + 2), (std::array<std::uint8_t, 4>{0, 0, 7, 255}));
    // The slot's first texel lies 2 before the picture on both axes, so it wraps to column 64 - 2
    // = 62 and row 32 - 2 = 30.
    EXPECT_EQ(at(a, ox + 0, oy + 0), (std::array<std::uint8_t, 4>{62, 30, 7, 255}));
    // The far corner lies past the picture: 67 - 2 = 65 wraps to column 1, and 35 - 2 = 33 wraps
    // to row 1.
    EXPECT_EQ(at(a, ox + 67, oy + 35), (std::array<std::uint8_t, 4>{1, 1, 7, 255}));
    // Code 6 in slot (2, 1): ((x + 62) mod 64) mod 10.
    EXPECT_EQ(at(a, 136 + 20, oy + 9), (std::array<std::uint8_t, 4>{8, 1, 7, 255}));
    // The others are their fallback colours.
    EXPECT_EQ(at(a, 5, 5), (std::array<std::uint8_t, 4>{120, 170, 200, 255}));
    EXPECT_EQ(at(a, 271, 143), (std::array<std::uint8_t, 4>{250, 250, 255, 255}));
    // The snow shares and the noise table.
    const auto& snow = made(l->snow_by_code());
    EXPECT_EQ(snow.width, 16u);
    EXPECT_EQ(at(snow, 8, 0)[0], 153);
    EXPECT_EQ(snow.filter, gfx::Filter::Nearest);
    EXPECT_EQ(l->noise().wrap(), gfx::Wrap::Repeat);
}

TEST_F(Fixture, WaterFramesAllOrNone) {
    // One frame short of the 32 the layer takes, so none are kept.
    std::vector<ka::gfx::Image> frames(31, picture(8, 8));
    EXPECT_TRUE(layer(one_surface(), frames)->water_frames().empty());
    // The count is now right, but the last frame has no width, and that one bad frame drops all
    // the others too.
    frames.push_back(picture(0, 8));
    EXPECT_TRUE(layer(one_surface(), frames)->water_frames().empty());
    frames.back() = picture(8, 8);
    const auto l = layer(one_surface(), frames);
    ASSERT_EQ(l->water_frames().size(), 32u);
    EXPECT_EQ(l->water_frames()[31].wrap(), gfx::Wrap::Repeat);
}

// Where only sides that are powers of two repeat, a frame of another size
// is stretched to them by whole texels (else it would seam at each repeat);
// elsewhere, and for frames already of such sides, it is made as it is.
TEST_F(Fixture, WaterFramesStretchToPowersOfTwoWhereOnlyThoseRepeat) {
    // The given frame size, then the size the texture must get. Each side is rounded up on its
    // own, so 16 x 3 becomes 16 x 4 and its width stays.
    struct Case {
        bool any_size_repeats;
        std::uint32_t w, h, made_w, made_h;
    };
    for (const Case& c : {Case{true, 12, 10, 12, 10}, Case{false, 12, 10, 16, 16},
                          Case{false, 8, 32, 8, 32}, Case{false, 16, 3, 16, 4}}) {
        SCOPED_TRACE(::testing::Message() << c.any_size_repeats << " " << c.w << "x" << c.h);
        textures.any_size_repeats = c.any_size_repeats;
        const auto l = layer(one_surface(), std::vector<ka::gfx::Image>(32, picture(c.w, c.h)));
        ASSERT_EQ(l->water_frames().size(), 32u);
        const auto& f = made(l->water_frames()[0]);
        EXPECT_EQ(f.width, c.made_w);
        EXPECT_EQ(f.height, c.made_h);
        EXPECT_EQ(l->water_frames()[0].wrap(), gfx::Wrap::Repeat);
        // Texel (x, y) is the picture's (x·w / W, y·h / H): the last column
        // and row are the picture's last, the first its first.
        for (const auto& [x, y] :
             {std::pair{0u, 0u}, {c.made_w - 1, c.made_h - 1}, {c.made_w / 2, 1u}}) {
            // Whole-number division picks the source texel: for 12 stretched to 16, column 15
            // reads 15 * 12 / 16 = 11, the last one, and column 8 reads 6.
            const std::uint32_t sx = x * c.w / c.made_w, sy = y * c.h / c.made_h;
            // Alpha is still the picture's 10: water frames keep it, whereas the atlas sets it to
            // 255.
            EXPECT_EQ(at(f, x, y),
                      (std::array<std::uint8_t, 4>{std::uint8_t(sx), std::uint8_t(sy), 7, 10}))
                << x << ", " << y;
        }
    }
}

TEST_F(Fixture, FailingShadersSwitchTheirFeaturesOff) {
    t::Options all;
    all.mediump = true;
    // Without the eager variant the new terrain cannot run, so everything built on it goes off as
    // well and the older shader takes over.
    failing = {t::key::EAGER};
    auto l = t::TerrainLayer::make(ports(all), one_surface(), t::FALLBACK_COLOURS, {});
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->options_in_force().new_terrain);
    EXPECT_FALSE(l->options_in_force().ground_cache);
    EXPECT_FALSE(l->options_in_force().mediump);
    EXPECT_TRUE(l->has_old_shader());
    EXPECT_FALSE(l->has_crossfade());

    // Only the reduced-precision variant fails now, so the layer falls back to the plain eager one
    // and keeps the new terrain.
    failing = {t::key::EAGER_MEDIUMP};
    l = t::TerrainLayer::make(ports(all), one_surface(), t::FALLBACK_COLOURS, {});
    EXPECT_TRUE(l->options_in_force().new_terrain);
    EXPECT_FALSE(l->options_in_force().mediump);
    EXPECT_EQ(l->variant_keys(), std::vector<std::uint16_t>{t::key::EAGER});
    EXPECT_TRUE(l->has_ground_copy());

    // The older shader in use and failing: no layer.
    failing = {t::key::EAGER};
    old_fails = true;
    EXPECT_EQ(t::TerrainLayer::make(ports(all), one_surface(), t::FALLBACK_COLOURS, {}), nullptr);
}

TEST_F(Fixture, VariantsAreEvictedOldestFirstButFailuresNeverRetried) {
    const auto l = layer();
    const std::uint16_t keys[] = {1, 2, 3, 4, 5, 6};
    failing = {3};
    for (std::uint16_t k : keys) {
        // Every use gets a frame number of its own; otherwise several variants would share one and
        // the oldest would not be well defined.
        ui::clock::DRAW_FRAME.fetch_add(1);
        l->variant(k);
    }
    // 798 was made first and goes first; then 1.
    EXPECT_EQ(l->variant_keys(), (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6}));
    ui::clock::DRAW_FRAME.fetch_add(1);
    l->variant(2);  // used again: the oldest is now 1
    ui::clock::DRAW_FRAME.fetch_add(1);
    l->variant(7);
    EXPECT_EQ(l->variant_keys(), (std::vector<std::uint16_t>{2, 3, 4, 5, 6, 7}));
    // Evict the failed 3 as well; asking for it again compiles nothing.
    for (std::uint16_t k : {8, 9}) {
        ui::clock::DRAW_FRAME.fetch_add(1);
        l->variant(k);
    }
    // Taken after 8 and 9 have pushed older entries out, so the check below covers only the
    // request for 3.
    const int calls = variant_calls;
    EXPECT_FALSE(l->variant(3));
    EXPECT_EQ(variant_calls, calls);
}

TEST_F(Fixture, CellsReuseRules) {
    const auto l = layer();
    std::vector<std::uint8_t> cells(12, 6);
    cells[0] = 17;
    const auto a = l->cells(cells, 4, 3, {});
    ASSERT_TRUE(a);
    EXPECT_EQ(l->builds(), 1u);
    EXPECT_EQ(l->cells(cells, 4, 3, {})->cells, a->cells);
    EXPECT_EQ(l->builds(), 1u);
    // The red channel holds the raw code, even one above 15 such as 17.
    EXPECT_EQ(at(made(a->cells), 0, 0), (std::array<std::uint8_t, 4>{17, 0, 0, 255}));
    // The neighbours texture is two texels wider than the map: 4 + 2 = 6.
    EXPECT_EQ(made(a->neighbours).width, 6u);
    EXPECT_EQ(at(made(a->flow), 0, 0)[3], 0);
    EXPECT_TRUE(a->path_bake);
    // Paths are baked at 8 texels a cell: 4 * 8 = 32.
    EXPECT_EQ(made(a->paths).width, 32u);

    cells[5] = 4;
    const auto b = l->cells(cells, 4, 3, {});
    EXPECT_EQ(l->builds(), 2u);
    EXPECT_NE(b->cells, a->cells);

    // A key ignores the bytes.
    const t::MapExtras keyed{{}, 9};
    const auto k1 = l->cells(cells, 4, 3, keyed);
    cells[6] = 2;
    const auto k2 = l->cells(cells, 4, 3, keyed);
    // One build for both keyed calls: the changed cells[6] goes unnoticed, so a caller with a key
    // must change the key whenever the codes change.
    EXPECT_EQ(l->builds(), 3u);
    EXPECT_EQ(k1->cells, k2->cells);
    EXPECT_TRUE(l->cached_cells().empty());
    EXPECT_FALSE(l->cached_size()) << "a keyed entry has no code copy";

    // A NaN in the flow never matches.
    std::vector<rules::flow::Dir> flow(12);
    // NaN compares unequal even to itself, so comparing the flow by value can never find the
    // cached entry, and both calls below build.
    flow[3].x = std::numeric_limits<float>::quiet_NaN();
    l->cells(cells, 4, 3, {flow, std::nullopt});
    l->cells(cells, 4, 3, {flow, std::nullopt});
    EXPECT_EQ(l->builds(), 5u);

    // The holiday look rebuilds.
    l->cells(cells, 4, 3, {});
    // Read after a call without flow, so that the next build can only come from the holiday flags.
    const auto before = l->builds();
    ui::holiday::ON.slot() = true;
    ui::holiday::MOD_RUNNING.slot() = true;
    const auto snowy = l->cells(cells, 4, 3, {});
    EXPECT_EQ(l->builds(), before + 1);
    EXPECT_EQ(at(made(snowy->weather), 1, 1)[0], 255);

    // Bytes that are not w x h build nothing.
    EXPECT_FALSE(l->cells(std::span(cells).first(11), 4, 3, {}));
    EXPECT_FALSE(l->weather_masks(std::span(cells).first(11), 4, 3, {}));
}

TEST_F(Fixture, TexturesPastTheLimit) {
    // Must come before ports(), which copies the limit.
    textures.limit = 40;
    const auto l = t::TerrainLayer::make(ports(), one_surface(), t::FALLBACK_COLOURS, {});
    ASSERT_NE(l, nullptr);
    // 10 x 10 cells bake at 80 x 80: no bake, the rest built.
    std::vector<std::uint8_t> cells(100, 4);
    const auto small = l->cells(cells, 10, 10, {});
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->path_bake);
    // The bake is replaced by a single opaque black texel, so there is still a paths texture to
    // use.
    EXPECT_EQ(made(small->paths).width, 1u);
    EXPECT_EQ(at(made(small->paths), 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    // Neighbours of 39 x 39 cells would be 41 wide: nothing.
    const std::size_t count = textures.made.size();
    // 39 fits within the limit of 40, but the neighbours need 39 + 2 = 41. The unchanged count
    // shows that the refusal comes before any texture is made.
    EXPECT_FALSE(l->cells(std::vector<std::uint8_t>(39 * 39, 6), 39, 39, {}));
    EXPECT_EQ(textures.made.size(), count);
}

TEST_F(Fixture, PatchesUploadTheRectanglesAroundTheirCells) {
    const auto l = layer();
    std::vector<std::uint8_t> cells(100, 6);
    const auto tex = l->cells(cells, 10, 10, {});
    // Both rectangles hold their first and last texel, inclusive.
    struct Case {
        std::int32_t x, y;
        t::TexelRect cells, neighbours;
    };
    // Cells are sent from one before the changed cell to one after, neighbours from one before to
    // two after, both clamped to their texture. For cell 9 that is 8 to 9 of 10 cells, and 8 to 11
    // of 12 neighbour texels.
    const Case cases[] = {{0, 0, {0, 0, 1, 1}, {0, 0, 2, 2}}, {9, 9, {8, 8, 9, 9}, {8, 8, 11, 11}}};
    for (const Case& c : cases) {
        textures.parts.clear();
        cells[static_cast<std::size_t>(c.y * 10 + c.x)] = 10;
        const std::array<std::int32_t, 2> changed[] = {{c.x, c.y}};
        ASSERT_TRUE(l->patch_codes(cells, 10, 10, changed));
        ASSERT_EQ(textures.parts.size(), 2u);
        const auto& p0 = textures.parts[0];
        EXPECT_EQ(p0.id, tex->cells.id());
        // The upload gives a start and a size, so the inclusive end is start + size - 1.
        EXPECT_EQ((t::TexelRect{p0.x, p0.y, p0.x + p0.w - 1, p0.y + p0.h - 1}), c.cells);
        const auto& p1 = textures.parts[1];
        EXPECT_EQ(p1.id, tex->neighbours.id());
        EXPECT_EQ((t::TexelRect{p1.x, p1.y, p1.x + p1.w - 1, p1.y + p1.h - 1}), c.neighbours);
        EXPECT_EQ(p1.rgba.size(), static_cast<std::size_t>(p1.w * p1.h * 4));
    }
    // The part starts at texel (8, 8) and is 4 wide, so local (1, 1) is texel (9, 9). Its alpha of
    // 170 is 17 times the new code 10.
    EXPECT_EQ(textures.parts[1].rgba[(1 * 4 + 1) * 4 + 3], 170);  // texel (9, 9): cell (9, 9)
    // The patched entry is reused as it is, until invalidated.
    EXPECT_EQ(l->cached_cells(), cells);
    EXPECT_EQ(l->cached_size(), (std::array<std::uint32_t, 2>{10, 10}));
    const auto builds = l->builds();
    EXPECT_EQ(l->cells(cells, 10, 10, {})->cells, tex->cells);
    EXPECT_EQ(l->builds(), builds);
    // Only cells outside: true, nothing sent.
    textures.parts.clear();
    // Computed blindly as y * 10 + x, these would land on cells 29 and 10, which are inside the
    // map; the coordinates have to be checked before the index is formed.
    const std::array<std::int32_t, 2> outside[] = {{-1, 3}, {10, 0}};
    EXPECT_TRUE(l->patch_codes(cells, 10, 10, outside));
    EXPECT_TRUE(textures.parts.empty());
    // Another size, or short bytes: refused.
    EXPECT_FALSE(l->patch_codes(std::span(cells).first(99), 10, 10, outside));
    // 90 bytes do match 10 x 9, so this is refused because the cached entry is 10 x 10.
    EXPECT_FALSE(l->patch_codes(std::span(cells).first(90), 10, 9, outside));
    l->invalidate_cells();
    EXPECT_FALSE(l->cached_size());
    // With nothing cached the answer is false even for cells outside the map, which gave true
    // above.
    EXPECT_FALSE(l->patch_codes(cells, 10, 10, outside));
    l->cells(cells, 10, 10, {});
    EXPECT_EQ(l->builds(), builds + 1);
    // A keyed entry is never patched.
    l->cells(cells, 10, 10, {{}, 4});
    EXPECT_FALSE(l->patch_codes(cells, 10, 10, outside));
}

TEST_F(Fixture, ShortDataDrawsNothing) {
    const auto l = layer();
    const std::vector<std::uint8_t> cells(11, 6);
    t::DrawView view;
    view.dest = {0, 0, 100, 100};
    view.view = {0, 0, 4, 3};
    for (auto pass : {t::TerrainPass::Full, t::TerrainPass::Ground, t::TerrainPass::Overlay}) {
        // 11 bytes where 4 x 3 needs 12.
        l->draw(cells, 4, 3, view, pass, {});
        l->draw({}, 0, 3, view, pass, {});
        // The byte count matches here, but the neighbours would be 65536 wide, far past the limit
        // of 4096.
        l->draw(std::vector<std::uint8_t>(65534, 6), 65534, 1, view, pass, {});
    }
    EXPECT_EQ(l->builds(), 0u);
}

// The ground cache's plans on a 200 x 100 screen.
struct Plans : ::testing::Test {
    // Carried from one plan() call to the next within a test, so the order of the calls is part of
    // each expectation.
    t::GroundCache cache;
    t::GroundLook look;
    t::PlanKind plan(std::uint64_t key, std::optional<t::Scroll> scroll, bool baked = false,
                     std::uint32_t frame = 0) {
        // Takes the plan without checking that there is one, so sizes that give none must call
        // plan_ground directly.
        last = *t::plan_ground(cache, 200, 100, look, key, scroll, baked, frame);
        return last.kind;
    }
    t::PlanStep last;
};

TEST_F(Plans, StillViewMovesThenFillsThenCopies) {
    using K = t::PlanKind;
    EXPECT_EQ(plan(1, t::Scroll{0, 0}), K::Moving);
    EXPECT_TRUE(last.new_pair);
    // The view has to be seen unchanged a second time before the cache is filled; only from the
    // third time on is it copied.
    EXPECT_EQ(plan(1, t::Scroll{0, 0}), K::Fill);
    EXPECT_EQ(plan(1, t::Scroll{0, 0}), K::Copy);
    EXPECT_EQ(plan(2, t::Scroll{0, 0}), K::Moving);
    EXPECT_EQ(plan(2, t::Scroll{0, 0}), K::Fill);
    // An absent scroll is (0, 0) to the picture.
    EXPECT_EQ(plan(2, std::nullopt), K::Copy);
    // A scroll appearing under another key counts as a move.
    EXPECT_EQ(plan(3, t::Scroll{0, 0}), K::Moving);
    // An empty width or a height of 8193 gives no plan at all.
    EXPECT_FALSE(t::plan_ground(cache, 0, 100, look, 2, std::nullopt, false, 0));
    EXPECT_FALSE(t::plan_ground(cache, 200, 8193, look, 2, std::nullopt, false, 0));
}

TEST_F(Plans, WholePixelScrollsRedrawStrips) {
    using K = t::PlanKind;
    // These two calls move and then fill, because a scroll can only reuse a picture that has been
    // filled.
    plan(1, t::Scroll{0, 0});
    plan(1, t::Scroll{0, 0});
    EXPECT_EQ(plan(1, t::Scroll{10, 0}), K::Scroll);
    // Scrolling right by 10 moves the old picture left by 10, which bares the columns 190 to 199
    // at the right edge.
    EXPECT_EQ(last.shift, (std::array<std::int32_t, 2>{-10, 0}));
    EXPECT_FALSE(last.strips[0]);
    EXPECT_EQ(last.strips[1], (t::Strip{190, 0, 10, 100}));
    EXPECT_FALSE(last.strips[2]);
    EXPECT_FALSE(last.strips[3]);
    // The shifted picture is drawn into the other texture of the pair, which then becomes the
    // current one.
    EXPECT_EQ(cache.current, 1u);
    EXPECT_EQ(plan(1, t::Scroll{4, 7}), K::Scroll);
    EXPECT_EQ(last.strips[0], (t::Strip{0, 0, 6, 100}));
    EXPECT_FALSE(last.strips[1]);
    EXPECT_FALSE(last.strips[2]);
    // The view went 6 left and 7 down. The bottom strip starts at x = 6 because the left strip
    // already covers the corner, leaving 200 - 6 = 194 columns.
    EXPECT_EQ(last.strips[3], (t::Strip{6, 93, 194, 7}));
    // A jump of the whole width.
    EXPECT_EQ(plan(1, t::Scroll{204, 7}), K::Moving);
    EXPECT_EQ(plan(1, t::Scroll{204, 7}), K::Fill);
    EXPECT_EQ(plan(1, t::Scroll{204, 7}), K::Copy);
}

TEST_F(Plans, BakedWaterRefreshesOnANewFrameAndALookChangeRefills) {
    using K = t::PlanKind;
    plan(1, t::Scroll{0, 0}, true, 3);
    EXPECT_EQ(plan(1, t::Scroll{0, 0}, true, 3), K::Fill);
    EXPECT_EQ(plan(1, t::Scroll{0, 0}, true, 3), K::Copy);
    // Only the water frame changed, from 3 to 4, so the baked picture is refreshed once and copied
    // again afterwards.
    EXPECT_EQ(plan(1, t::Scroll{0, 0}, true, 4), K::Refresh);
    EXPECT_EQ(plan(1, t::Scroll{0, 0}, true, 4), K::Copy);
    EXPECT_EQ(plan(1, t::Scroll{1, 0}, true, 5), K::Scroll);
    // The scroll and the new water frame arrive together; the flag carries the refresh, since the
    // plan has only one kind.
    EXPECT_TRUE(last.refresh);
    EXPECT_EQ(plan(1, t::Scroll{1, 0}, false, 5), K::Copy);
    look.holiday = true;
    // A change of look under a still view fills at once, with no moving step first.
    EXPECT_EQ(plan(1, t::Scroll{1, 0}), K::Fill);
    EXPECT_TRUE(last.look_changed);
    look.tune.nat_s = 0.5f;
    EXPECT_EQ(plan(1, t::Scroll{1, 0}), K::Fill);
    EXPECT_TRUE(last.look_changed);
    EXPECT_EQ(plan(1, t::Scroll{1, 0}), K::Copy);
    EXPECT_FALSE(last.look_changed);
}

TEST(TerrainClock, BelowAPeriodAsWrittenAndNeverStuttering) {
    for (std::int64_t ms : {0LL, 1LL, 999LL, 123456LL, 6'399'999LL}) {
        // Compared exactly, so the float operations must run in this order. These times are below
        // 2^24 ms, so each converts to float without loss.
        EXPECT_EQ(t::clock_value(ms, false),
                  std::fmod(static_cast<float>(ms) / 1000.0f * 1.0f, 6400.0f));
        EXPECT_EQ(t::clock_value(ms, true),
                  std::fmod(static_cast<float>(ms) / 1000.0f * 0.25f, 6400.0f));
    }
    EXPECT_EQ(t::clock_value(6'400'000, false), 0.0f);
    // The holiday clock runs at a quarter of the speed, so it wraps after 25600 s: 25600 * 0.25 =
    // 6400.
    EXPECT_EQ(t::clock_value(25'600'000, true), 0.0f);
    // Frame by frame at 60 Hz, late in a long session: every step is a frame's
    // worth (or a wrap), never a stall or a jump.
    for (std::int64_t start : {std::int64_t{1} << 24, std::int64_t{5} * 3600 * 1000,
                               std::int64_t{37} * 3600 * 1000, std::int64_t{400} * 3600 * 1000}) {
        for (bool holiday : {false, true}) {
            const float k = holiday ? 0.25f : 1.0f;
            for (std::int64_t ms = start; ms < start + 2000; ms += 16) {
                float d = t::clock_value(ms + 16, holiday) - t::clock_value(ms, holiday);
                // A step across the wrap comes out near -6400; adding the period gives the real
                // step back.
                if (d < -3000.0f) d += 6400.0f;
                // The tolerance leaves room for float rounding near 6400, where values are about
                // 0.0005 apart, yet a stall still fails on the holiday clock, whose step is 0.004.
                EXPECT_NEAR(d, 0.016f * k, 0.002f) << ms;
            }
        }
    }
}

}  // namespace
