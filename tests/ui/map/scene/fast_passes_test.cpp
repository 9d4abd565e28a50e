// The flat and depth fast passes: when a frame gets one, the size cut and
// fade, the copy level by zoom, the check's lines, the bounds of a projected
// quad, and over the demo and a 256 x 256 map that the fast quads are the
// ordinary path's: the check finds no difference and the pictures are equal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/map/camera/tilt_camera.h"
#include "ui/map/scene/depth_fast.h"
#include "ui/map/scene/flat_fast.h"
#include "ui/map/scene/object_frame.h"
#include "ui/map/scene/objects.h"
#include "ui/map/scene/standing.h"

namespace {
namespace fast_passes_tests {

namespace wv = ui::world_view;
namespace of = object_frame;
using ui::env::FastMode;

// Holds the fast passes against ordinary drawing at three levels: single quads and log lines taken
// from a pass, pictures read back from the window, and the passes' own check mode over the full
// scene in a child process. The fixture owns the demo game and its art; most tests find usable
// objects with built, then begin a pass of their own under a changed context or mode. That happens
// inside a sharp session, since begin gives no pass without one. The display scale, the record
// cache and the fixed clock are process-wide and are put back after use.
constexpr int W = 1280;
constexpr int H = 800;

// Gives the whole lines that contain part, in the order they were written and without their line
// ends.
std::vector<std::string> lines_with(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

class FastPasses : public chrome_test::WindowSuite<W, H> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        ui::display::SCALE.store(1.0f / 0.9375f);
        // Records kept from another test could describe another map or atlas, so the cache is
        // emptied before and after.
        wv::object_records::RECS.slot().reset();
    }
    void TearDown() override {
        ui::display::SCALE.store(0.0f);
        wv::object_records::RECS.slot().reset();
    }

    // The first objects whose quad the flat or depth pass builds, at most n.
    std::vector<std::uint32_t> built(const wv::Camera& cam, std::size_t n) const {
        // Indices come out in object order. If begin gives no pass, the loops end at once and the
        // list stays empty, which is why callers assert its size before using it.
        std::vector<std::uint32_t> out;
        ui::sharp::session([&] {
            const wv::FrameCtx ctx = wv::FrameCtx::of(cam);
            const auto& objects = game.world.map.objects;
            if (cam.tilt) {
                auto pass =
                    wv::depth_fast::Pass::begin(game.world.map, art.get(), cam, ctx, FastMode::On);
                for (std::uint32_t i = 0; pass && i < objects.size() && out.size() < n; ++i)
                    if (pass->build(i, wv::object_foot(objects[i], cam)).kind ==
                        wv::depth_fast::Kind::Built)
                        out.push_back(i);
            } else {
                auto pass =
                    wv::flat_fast::Pass::begin(game.world.map, art.get(), cam, ctx, FastMode::On);
                for (std::uint32_t i = 0; pass && i < objects.size() && out.size() < n; ++i)
                    if (pass->build(i) == wv::flat_fast::Built::Built) out.push_back(i);
            }
        });
        return out;
    }
    // The smaller side of object i's whole picture in drawing units.
    float smaller_side(std::uint32_t i) const {
        // The index must belong to an object that has a picture in the atlas, as those from built
        // do, because the slot is read without a test.
        const auto& o = game.world.map.objects[i];
        const auto* slot = wv::object_sprite(wv::atlas_of(art.get()), o);
        return std::min(slot->full_size[0], slot->full_size[1]);
    }

    // The order of these members matters: art is built from the address of game and the path of
    // dir, so both must exist before it and outlive it.
    rules::game::Game game = of::demo();
    testing_support::TempDir dir;
    of::Art art{{&game}, dir.path()};
};

// A case names only what departs from a plain frame, and flat and depth are the expected answers,
// false unless stated. Both passes are asked in each case, so it is also checked that the flat
// pass refuses a tilted camera and the depth pass a flat one.
TEST_F(FastPasses, BeginOnlyWhereThePassCanDraw) {
    struct Case {
        const char* name;
        bool tilted = false;
        bool session = true;
        bool with_art = true;
        bool sun = false;
        bool fog_cell = false;
        // Value 1 rules the depth pass out while 2 still allows it, so testing for any value other
        // than zero would be wrong.
        std::uint8_t pass = 0;
        bool eye = false;
        FastMode mode = FastMode::On;
        bool flat = false;
        bool depth = false;
    };
    const Case cases[] = {
        {.name = "flat", .flat = true},
        {.name = "flat, check", .mode = FastMode::Check, .flat = true},
        {.name = "flat, off", .mode = FastMode::Off},
        {.name = "flat, sun shadows", .sun = true},
        {.name = "flat, a fog cell in force", .fog_cell = true},
        {.name = "flat, no art", .with_art = false},
        {.name = "flat, no session", .session = false},
        {.name = "tilted", .tilted = true, .depth = true},
        {.name = "tilted, daylight form", .tilted = true, .sun = true},
        {.name = "tilted, bent picture pass", .tilted = true, .pass = 1},
        {.name = "tilted, bent cards", .tilted = true, .pass = 2, .depth = true},
        {.name = "tilted, eye", .tilted = true, .eye = true},
        {.name = "tilted, off", .tilted = true, .mode = FastMode::Off},
        {.name = "tilted, no session", .tilted = true, .session = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wv::Camera cam = of::camera(game, c.tilted);
        // Only a tilted camera has a tilt to change, so a case with eye must set tilted as well.
        if (c.eye) cam.tilt->kind = ui::view25::TiltKind::Eye;
        wv::FrameCtx ctx = wv::FrameCtx::of(cam);
        ctx.sun_on = c.sun;
        ctx.pass = c.pass;
        const ui::ka_art::KaArt* a = c.with_art ? art.get() : nullptr;
        // Kept as one function so that the same questions can be asked inside a session and
        // without one.
        const auto ask = [&] {
            const auto fog = c.fog_cell ? std::optional<ui::sharp::Size>{{0.5f, 0.5f}}
                                        : std::optional<ui::sharp::Size>{};
            ui::sharp::with_fog_cell(fog, 1.0f, [&] {
                EXPECT_EQ(
                    wv::flat_fast::Pass::begin(game.world.map, a, cam, ctx, c.mode).has_value(),
                    c.flat);
                EXPECT_EQ(
                    wv::depth_fast::Pass::begin(game.world.map, a, cam, ctx, c.mode).has_value(),
                    c.depth);
            });
        };
        if (c.session) {
            ui::sharp::session(ask);
        } else {
            ask();
        }
    }
}

// Below 2 screen pixels on the smaller side a picture is left out, from 2 to 3 it fades in, and
// from 3 it is solid. At 2.5 it is half way: 0.5 x 255 = 127.5, stored as 127. An alpha of -1 in
// the table means not drawn.
TEST_F(FastPasses, TinyPicturesAreSkippedOrFaded) {
    for (const bool tilted : {false, true}) {
        SCOPED_TRACE(tilted ? "tilted" : "flat");
        const wv::Camera cam = of::camera(game, tilted);
        const auto found = built(cam, 1);
        ASSERT_EQ(found.size(), 1u);
        const std::uint32_t i = found[0];
        const float side = cam.tile_px / 32.0f * smaller_side(i);
        for (const auto& [pixels, alpha] : {std::pair{1.9f, -1}, {2.5f, 127}, {3.0f, 255}}) {
            SCOPED_TRACE(pixels);
            wv::FrameCtx ctx = wv::FrameCtx::of(cam);
            // The dpi is solved backwards from the wanted size. A picture 20 units wide at 32
            // pixels a cell has side 20, and a dpi of 2.5 / 20 = 0.125 brings it to 2.5 pixels.
            ctx.dpi = pixels / side;
            ui::sharp::session([&] {
                const gfx::Mesh* mesh = nullptr;
                bool drawn = false;
                // Both passes are declared outside the branches because mesh points into one of
                // them and is read after the branch has ended.
                std::optional<wv::flat_fast::Pass> flat;
                std::optional<wv::depth_fast::Pass> depth;
                if (tilted) {
                    depth = wv::depth_fast::Pass::begin(game.world.map, art.get(), cam, ctx,
                                                        FastMode::On);
                    ASSERT_TRUE(depth);
                    drawn = depth->build(i, wv::object_foot(game.world.map.objects[i], cam)).kind ==
                            wv::depth_fast::Kind::Built;
                    mesh = &depth->mesh();
                } else {
                    flat = wv::flat_fast::Pass::begin(game.world.map, art.get(), cam, ctx,
                                                      FastMode::On);
                    ASSERT_TRUE(flat);
                    drawn = flat->build(i) == wv::flat_fast::Built::Built;
                    mesh = &flat->mesh();
                }
                EXPECT_EQ(drawn, alpha >= 0);
                if (drawn) {
                    ASSERT_EQ(mesh->vertices.size(), 4u);
                    EXPECT_EQ(mesh->vertices[0].color[3], alpha);
                }
            });
        }
    }
}

TEST_F(FastPasses, TheCopyLevelFollowsTheZoom) {
    const wv::Camera base = of::camera(game, false);
    const ui::ka_art::Atlas* atlas = wv::atlas_of(art.get());
    ASSERT_TRUE(atlas != nullptr && atlas->copies.has_value());
    struct Case {
        // The cases sit on both sides of the limits: below 6 pixels a cell the quarter copy is
        // used, below 12 the half, and exactly 6 or 12 already belongs to the larger picture.
        float tile_px;
        std::optional<std::int32_t> divisor;
        std::size_t level;
    };
    for (const Case& c :
         {Case{5.9f, 4, 2}, Case{6.0f, 2, 1}, Case{11.9f, 2, 1}, Case{12.0f, std::nullopt, 0}}) {
        SCOPED_TRACE(c.tile_px);
        wv::Camera cam = base;
        cam.tile_px = c.tile_px;
        wv::FrameCtx ctx = wv::FrameCtx::of(cam);
        ctx.dpi = 8.0f;  // nothing fades
        ui::sharp::session([&] {
            auto pass =
                wv::flat_fast::Pass::begin(game.world.map, art.get(), cam, ctx, FastMode::On);
            ASSERT_TRUE(pass);
            EXPECT_EQ(pass->divisor(), c.divisor);
            const ui::sharp::Size t = ui::sharp::texels(atlas->texture);
            const auto recs = wv::object_records::records(game.world.map, *atlas, cam, t[0], t[1]);
            std::size_t compared = 0;
            for (std::uint32_t i = 0; i < recs->size(); ++i) {
                const auto& rec = (*recs)[i];
                // Records of another kind are passed over; the comparison is with the copies of
                // plain ones.
                if (rec.kind != wv::object_records::Kind::Plain) continue;
                if (pass->build(i) != wv::flat_fast::Built::Built) continue;
                const auto& uv = rec.copies[c.level].opaque.uv;
                // Vertices 0 and 2 are read after each build as that object's corners, so build
                // has to replace the mesh and not add to it. Vertex 0 carries the left edge and
                // vertex 2 the bottom edge of the copy.
                EXPECT_EQ(pass->mesh().vertices[0].texcoord.x, uv[0]) << i;
                EXPECT_EQ(pass->mesh().vertices[2].texcoord.y, uv[3]) << i;
                if (c.level != 0) {
                    // If the smaller copy had the same data as the full picture, the comparison
                    // above could not tell which level was used.
                    EXPECT_NE(rec.copies[c.level], rec.copies[0]) << i;
                }
                ++compared;
            }
            // Guards against a loop that skipped every record and so compared nothing.
            EXPECT_GT(compared, 0u);
        });
    }
}

TEST_F(FastPasses, FourDifferencesLogThreeLinesAndCountAll) {
    for (const bool tilted : {false, true}) {
        SCOPED_TRACE(tilted ? "tilted" : "flat");
        const wv::Camera cam = of::camera(game, tilted);
        // These must be objects that the pass really builds: the log lines below expect four fast
        // vertices for each.
        const auto found = built(cam, 4);
        ASSERT_EQ(found.size(), 4u);
        const std::string name = tilted ? "depth" : "flat";
        testing::internal::CaptureStderr();
        // A failed assertion inside this function leaves only the function, so the captured text
        // is still collected afterwards.
        ui::sharp::session([&] {
            const wv::FrameCtx ctx = wv::FrameCtx::of(cam);
            if (tilted) {
                auto pass = wv::depth_fast::Pass::begin(game.world.map, art.get(), cam, ctx,
                                                        FastMode::Check);
                ASSERT_TRUE(pass);
                for (const std::uint32_t i : found)
                    pass->check(i, wv::object_foot(game.world.map.objects[i], cam), {}, {});
                pass->finish();
            } else {
                auto pass = wv::flat_fast::Pass::begin(game.world.map, art.get(), cam, ctx,
                                                       FastMode::Check);
                ASSERT_TRUE(pass);
                // An empty list stands for the ordinary path's pieces, so the four vertices of the
                // fast quad have nothing to match and the object is counted as different.
                for (const std::uint32_t i : found) pass->check(i, {});
                pass->finish();
            }
        });
        const std::string logged = testing::internal::GetCapturedStderr();
        const auto details = lines_with(logged, name + " fast check: object ");
        // Details stop after three objects to keep the log short, but the summary must still count
        // the fourth.
        ASSERT_EQ(details.size(), 3u) << logged;
        const std::string tail = tilted ? " differs (old pieces 0, matrices 0, fast 4)"
                                        : " differs (old pieces 0, fast 4)";
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NE(
                details[k].find(name + " fast check: object " + std::to_string(found[k]) + tail),
                std::string::npos)
                << details[k];
        const auto summary = lines_with(logged, name + " fast check: 4 sprites, 4 differ");
        ASSERT_EQ(summary.size(), 1u) << logged;
        const std::string flat_tail = " (zoom 1.0000, copy divisor None)";
        // The number of fog table uploads is left open, so the expected text ends just before it.
        // The flat line is given in full: at zoom 1 no smaller copy is in use.
        const std::string want =
            tilted ? ", 0 fogged, 0 hidden by fog, fog table uploads " : flat_tail;
        EXPECT_NE(summary[0].find(want), std::string::npos) << summary[0];
    }
    EXPECT_EQ(wv::flat_fast::divisor_text(2), "Some(2)");
    EXPECT_EQ(wv::flat_fast::divisor_text(std::nullopt), "None");
}

// The bounds are taken for x and y separately, so a point with one bad coordinate still counts
// with its other one. In the second quad x is left with 4 and 9 and y with 3 and 12, which gives
// {4, 3, 5, 9}. Only when an axis has no number at all does the result hold NaN there. A plain
// chain of std::min would depend on the argument order, as comparisons with NaN are false.
TEST(QuadBounds, NotANumberIsLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const gfx::Rect r = wv::quad_bounds({{{4, 2}, {10, 3}, {9, 12}, {3, 8}}});
    EXPECT_EQ(r, (gfx::Rect{3, 2, 7, 10}));
    const gfx::Rect n = wv::quad_bounds({{{4, nan}, {nan, 3}, {9, 12}, {nan, nan}}});
    EXPECT_EQ(n, (gfx::Rect{4, 3, 5, 9}));
    const gfx::Rect none = wv::quad_bounds({{{nan, 1}, {nan, 2}, {nan, 3}, {nan, 4}}});
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.w));
    EXPECT_EQ(none.y, 1.0f);
    EXPECT_EQ(none.h, 3.0f);
}

// The cameras both checks and pictures run over: flat at three zooms (the
// full picture, the half and the quarter copy), tilted at two.
std::vector<wv::Camera> cameras(const rules::game::Game& game) {
    // At 32 pixels a cell the zooms 1, 0.3 and 0.17 come to 32, 9.6 and 5.44 pixels, one in each
    // range between the limits of 12 and 6. The shifted cameras add views that do not start on
    // whole cells.
    return {of::camera(game, false),        of::camera(game, false, 0.3f),
            of::camera(game, false, 0.17f), of::camera(game, false, 1.0f, {3.5f, -2.25f}),
            of::camera(game, true),         of::camera(game, true, 0.5f, {2.0f, 1.0f})};
}

TEST_F(FastPasses, FastPicturesEqualTheOrdinaryOnes) {
    const rules::game::Game big = of::square_256();
    const of::Art big_art{{&big}, dir.path()};
    // The trees lean alike in both pictures: the clock stands still.
    ui::clock::fixed::FIXED.store(true);
    // A destructor releases the clock even when an assertion leaves the test early; otherwise
    // later tests would run with time standing still.
    struct Free {
        ~Free() { ui::clock::fixed::FIXED.store(false); }
    } free;
    using Pair = std::pair<const rules::game::Game*, const ui::ka_art::KaArt*>;
    for (const auto& [g, a] : {Pair{&game, art.get()}, Pair{&big, big_art.get()}}) {
        int n = 0;
        for (const wv::Camera& cam : cameras(*g)) {
            SCOPED_TRACE(n++);
            std::vector<gfx::Image> shots;
            for (const FastMode mode : {FastMode::On, FastMode::Off}) {
                gfx::next_frame();
                gfx::set_default_camera();
                // Both modes start from the same colour, so pixels that no object covers are equal
                // and a difference can only come from the objects.
                gfx::clear_background(gfx::Color{0.3f, 0.4f, 0.3f, 1.0f});
                of::draw_objects(*g, a, cam, {mode, mode});
                gfx::set_default_camera();
                // Queued quads have to be drawn before the screen is read, or the picture would
                // lack them.
                gfx::flush();
                shots.push_back(gfx::read_screen());
            }
            // The loop below indexes both pictures by the first one's size.
            ASSERT_EQ(shots[0].bytes.size(), shots[1].bytes.size());
            std::size_t off = 0, first = shots[0].bytes.size();
            for (std::size_t k = 0; k < shots[0].bytes.size(); ++k)
                if (shots[0].bytes[k] != shots[1].bytes[k]) {
                    ++off;
                    first = std::min(first, k);
                }
            // A pixel has four bytes and a row W pixels: byte 5124 is pixel 1281, so column 1 of
            // row 1. The position only means something when off is not zero.
            EXPECT_EQ(off, 0u) << "first at pixel " << first / 4 % W << ", " << first / 4 / W;
        }
    }
}

// In a child, both passes in check mode over the demo and the 256 x 256 map
// through the whole scene: every summary line finds no difference.
int check_child(const rules::game::Game& demo, const ui::ka_art::KaArt* demo_art,
                const std::filesystem::path& under) {
    ::setenv("MORVEK_FLAT_FAST", "check", 1);
    ::setenv("MORVEK_DEPTH_FAST", "check", 1);
    // Built after the two switches are set, so nothing this function draws can come before them.
    // It returns 0 if all is equal, 3 if a line reports a difference and 4 if too few summaries
    // came; 4 wins over 3.
    const rules::game::Game big = of::square_256();
    const of::Art big_art{{&big}, under};
    wv::SceneArgs args;
    args.live = true;
    testing::internal::CaptureStderr();
    using Pair = std::pair<const rules::game::Game*, const ui::ka_art::KaArt*>;
    for (const auto& [g, a] : {Pair{&demo, demo_art}, Pair{&big, big_art.get()}}) {
        for (const wv::Camera& cam : cameras(*g)) {
            for (int frame = 0; frame < 2; ++frame) {
                gfx::next_frame();
                gfx::set_default_camera();
                wv::draw_world(*g, a, cam, args);
                gfx::set_default_camera();
                gfx::flush();
            }
        }
    }
    // The capture ends here, so the messages printed below reach the real error stream.
    const std::string logged = testing::internal::GetCapturedStderr();
    const auto flat = lines_with(logged, "flat fast check: ");
    const auto depth = lines_with(logged, "depth fast check: ");
    std::size_t flat_summaries = 0, depth_summaries = 0;
    int result = 0;
    for (const auto* list : {&flat, &depth}) {
        for (const std::string& line : *list) {
            const bool summary = line.find(" sprites, ") != std::string::npos;
            // A line that is not a summary is a detail line and thus a difference in itself. The
            // space before the 0 matters: without it "10 differ" would count as none.
            if (!summary || line.find(" 0 differ") == std::string::npos) {
                std::fprintf(stderr, "differs: %s\n", line.c_str());
                result = 3;
            }
            // Summaries over no sprites prove nothing and are left out of the counts.
            if (summary && line.find(" 0 sprites, ") == std::string::npos)
                ++(list == &flat ? flat_summaries : depth_summaries);
        }
    }
    // Two games with four flat and two tilted cameras make 8 and 4 views. Fewer summaries with
    // sprites than that would mean the passes hardly ran, and finding no difference would then say
    // little.
    if (flat_summaries < 8 || depth_summaries < 4) {
        std::fprintf(stderr, "summaries with sprites: flat %zu, depth %zu\n%s", flat_summaries,
                     depth_summaries, logged.c_str());
        return 4;
    }
    return result;
}

TEST_F(FastPasses, CheckModeFindsNoDifference) {
    // A fresh process: this one may have read the switches already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code alone decides, as the empty pattern accepts any output.
    EXPECT_EXIT(std::exit(check_child(game, art.get(), dir.path())), ::testing::ExitedWithCode(0),
                "");
}

}  // namespace fast_passes_tests
}  // namespace
