// Static map geometry, retained passes and shadow materials on the GPU
// (Mesa's software renderer), read back against live drawing.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/gfx.h"
#include "runtime/lab.h"
#include "ui/draw/shadow.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/draw/sharp_retain.h"
#include "ui/draw/sprite_fog.h"
#include "ui/draw/static_draw.h"

namespace {

namespace retain = ui::sharp::retain;
namespace static_draw = ui::static_draw;

class RetainReadBack : public sharp_test::SharpWindow {};

// A 2 x 2 texture of four colours.
gfx::Texture tiles() {
    // Red and green on the upper row, blue and yellow on the lower. Nearest filtering keeps them
    // unmixed when enlarged, so a pixel near a sprite's top left corner reads as exact red.
    const std::vector<std::uint8_t> bytes{255, 0, 0,   255, 0,   255, 0, 255,
                                          0,   0, 255, 255, 255, 255, 0, 255};
    return gfx::Texture::make(2, 2, bytes, gfx::Filter::Nearest);
}

// The corners run round from the top left and double as texture coordinates, so the whole texture
// fills the square. The two triangles share the diagonal from corner 0 to corner 2.
gfx::Mesh quad_mesh(const gfx::Texture& texture, float x, float y, float size) {
    gfx::Mesh mesh;
    const std::array<gfx::Vec2, 4> corners{gfx::Vec2{0, 0}, gfx::Vec2{1, 0}, gfx::Vec2{1, 1},
                                           gfx::Vec2{0, 1}};
    for (const gfx::Vec2& c : corners) {
        gfx::Vertex v;
        v.position = {x + c.x * size, y + c.y * size, 0.0f};
        v.texcoord = c;
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.texture = texture;
    return mesh;
}

TEST_F(RetainReadBack, AStaticRunDrawsTheLivePicture) {
    const lab::Flags saved = lab::current();
    lab::Flags flags = saved;
    flags.static_draw = true;
    flags.replay_floor = false;
    lab::set(flags);
    // An empty store makes the first frame start with nothing kept, whatever ran before.
    static_draw::STORE.slot() = static_draw::Store{};
    const gfx::Texture texture = tiles();
    const std::vector<static_draw::Entry> list{{true, 0}, {true, 1}, {true, 2}};
    // The key is the same in all three frames; that is what lets the pass settle into replaying by
    // the third.
    const std::vector<std::uint64_t> key{1};
    std::vector<gfx::Image> frames;
    testing::internal::CaptureStderr();
    for (int f = 0; f < 3; ++f) {
        gfx::clear_background(gfx::BLACK);
        static_draw::Pass pass =
            static_draw::begin(std::span<const std::uint64_t>(key), 0, list, false);
        for (std::uint32_t i = 0; i < 3; ++i) {
            pass.object(i, true, i, [&] {
                gfx::draw_texture_ex(texture, 4.0f + 16.0f * static_cast<float>(i), 8.0f,
                                     gfx::WHITE, {.dest_size = gfx::Vec2{12, 12}});
            });
        }
        pass.finish(3);
        // Only the third frame has to be a replay. Without this check the pictures could match
        // simply because each frame was drawn live.
        if (f == 2) {
            ASSERT_TRUE(std::holds_alternative<static_draw::mode::Replaying>(pass.mode()));
            EXPECT_FALSE(pass.broken_run());
        }
        // The picture is read before next_frame, while this frame's drawing is still there to
        // read.
        frames.push_back(gfx::read_screen());
        gfx::next_frame();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames[2], frames[1]);
    // Rules out two equally black frames. The first sprite starts at (4, 8) and each texel covers
    // 6 x 6 pixels, so (5, 9) lies in the red one.
    EXPECT_EQ(frames[1].pixel(5, 9) >> 8, 0xff0000U);
    static_draw::STORE.slot() = static_draw::Store{};
    lab::set(saved);
}

TEST_F(RetainReadBack, AReplayedPassDrawsTheLivePicture) {
    *retain::STATE.slot().borrow() = retain::State{};
    const gfx::Texture texture = tiles();
    std::vector<gfx::Image> frames;
    for (int f = 0; f < 2; ++f) {
        gfx::clear_background(gfx::BLACK);
        ASSERT_TRUE(retain::begin_pass({}, {}));
        int taken = 0;
        for (int i = 0; i < 3; ++i) {
            // The boundary falls before the third quad, so the replay has to carry on across two
            // segments.
            if (i == 2) retain::mark_boundary(retain::SEGMENT_CLIP, retain::CLIP.slot());
            const gfx::Mesh mesh = quad_mesh(texture, 4.0f + 16.0f * i, 20.0f, 12.0f);
            // False means the piece was not taken from the kept pass and the caller has to draw
            // it. That happens for all three quads in the first frame and for none in the second.
            if (retain::offer_piece(mesh.vertices, mesh.indices, texture, {2.0f, 2.0f})) {
                ++taken;
            } else {
                gfx::draw_mesh(mesh);
            }
        }
        retain::finish_pass();
        EXPECT_EQ(taken, f == 0 ? 0 : 3);
        frames.push_back(gfx::read_screen());
        gfx::next_frame();
    }
    EXPECT_TRUE(retain::STATE.slot().borrow()->retained);
    EXPECT_EQ(frames[1], frames[0]);
    // The third quad starts at (36, 20), so this red pixel comes from the piece after the
    // boundary.
    EXPECT_EQ(frames[0].pixel(37, 21) >> 8, 0xff0000U);
    *retain::STATE.slot().borrow() = retain::State{};
}

TEST_F(RetainReadBack, AReplayedSegmentKeepsItsClip) {
    *retain::STATE.slot().borrow() = retain::State{};
    const gfx::Texture texture = tiles();
    const retain::Clip clip{true, 0, 0, 10, 48};
    std::vector<gfx::Image> frames;
    for (int f = 0; f < 2; ++f) {
        gfx::clear_background(gfx::BLACK);
        // The clip is set twice on purpose: the slot tells the retained pass about it, and the
        // scissor limits the live drawing.
        retain::CLIP.slot() = clip;
        gfx::set_scissor(gfx::IRect{0, 0, 10, 48});
        ASSERT_TRUE(retain::begin_pass({}, clip));
        const gfx::Mesh mesh = quad_mesh(texture, 4.0f, 4.0f, 12.0f);
        if (!retain::offer_piece(mesh.vertices, mesh.indices, texture, {2.0f, 2.0f})) {
            gfx::draw_mesh(mesh);
        }
        // The clip is lifted before the boundary is marked.
        retain::CLIP.slot() = retain::Clip{};
        gfx::set_scissor(std::nullopt);
        // By now both the slot and the scissor are clear, so the segment that ends here has to be
        // replayed under the clip it began with, not the one in force at its end.
        retain::mark_boundary(retain::SEGMENT_CLIP, retain::CLIP.slot());
        retain::finish_pass();
        frames.push_back(gfx::read_screen());
        gfx::next_frame();
    }
    EXPECT_TRUE(retain::STATE.slot().borrow()->retained);
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[1].pixel(5, 5) >> 8, 0xff0000U);
    // The quad spans x 4 to 16, so without the clip this pixel would show the green texel, which
    // starts at x 10.
    EXPECT_EQ(frames[1].pixel(12, 5) >> 8, 0U);  // beyond the clip
    retain::CLIP.slot() = retain::Clip{};
    *retain::STATE.slot().borrow() = retain::State{};
}

// One unlit sprite pass of the sharp session as the world scene draws it:
// two textures, a plain rectangle between, the first texture again.
gfx::Image sharp_pass(const gfx::Texture& a, const gfx::Texture& b) {
    gfx::clear_background(gfx::BLACK);
    ui::sharp::session([&] {
        // The key holds what the kept geometry depends on besides the pieces: the projection and
        // the fog uploads. Both are unchanged between calls, so a later call can replay an earlier
        // one.
        const retain::PassKey key{gfx::current_projection(), ui::sprite_fog::UPLOADS.slot()};
        EXPECT_TRUE(retain::begin_pass(key, retain::CLIP.slot()));
        ui::sharp::draw(a, 2.0f, 2.0f, gfx::WHITE, {.dest_size = gfx::Vec2{12, 12}});
        // Half clear and overlapping the first sprite, so a replay that drew the two in another
        // order would give a different picture.
        ui::sharp::draw(a, 10.0f, 6.0f, gfx::Color{1, 1, 1, 0.5f},
                        {.dest_size = gfx::Vec2{12, 12}});
        ui::sharp::draw(b, 24.0f, 2.0f, gfx::WHITE, {.dest_size = gfx::Vec2{9, 18}});
        // Announces a draw outside the sharp material. The rectangle must stay between the sprites
        // before and after it, which is why the pass splits into two segments here.
        ui::sharp::plain_draw();
        gfx::draw_rectangle(20.0f, 20.0f, 10.0f, 10.0f, gfx::Color{0, 0, 1, 0.5f});
        ui::sharp::draw(a, 26.0f, 24.0f, gfx::WHITE, {.dest_size = gfx::Vec2{16, 16}});
        retain::finish_pass();
    });
    const gfx::Image image = gfx::read_screen();
    gfx::next_frame();
    return image;
}

TEST_F(RetainReadBack, SegmentsDrawnByTheLowLevelPassMatchTheSession) {
    *retain::STATE.slot().borrow() = retain::State{};
    // Without a pipeline at the start, the test can tell which pass creates it.
    retain::PIPELINE.slot().reset();
    const gfx::Texture a = tiles();
    const gfx::Texture b = sharp_test::solid(3, 2, {200, 100, 50, 255}, gfx::Filter::Nearest);
    const gfx::Image live = sharp_pass(a, b);
    ASSERT_EQ(live.pixel(4, 4) >> 8, 0xff0000U);
    {
        auto state = retain::STATE.slot().borrow();
        ASSERT_TRUE(state->retained);
        ASSERT_EQ(state->retained->segments.size(), 2U);
        // Two groups for three sprites: the two draws of the first texture share one, and the
        // other texture has its own.
        EXPECT_EQ(state->retained->segments[0].groups.size(), 2U);
    }
    // The live pass only records; the pipeline appears with the first replay.
    EXPECT_FALSE(retain::PIPELINE.slot());
    EXPECT_EQ(sharp_pass(a, b), live);
    // Replayed whole, by the segment pipeline.
    EXPECT_TRUE(retain::STATE.slot().borrow()->retained);
    ASSERT_TRUE(retain::PIPELINE.slot());
    EXPECT_TRUE(gfx::low::pipeline_live(*retain::PIPELINE.slot()));
    // A third pass checks the pipeline once it already exists, not just on the frame that built
    // it.
    EXPECT_EQ(sharp_pass(a, b), live);
    EXPECT_TRUE(gfx::gl_errors().empty());
    *retain::STATE.slot().borrow() = retain::State{};
}

TEST_F(RetainReadBack, WithoutTheSegmentShaderSegmentsAreDrawnPieceByPiece) {
    *retain::STATE.slot().borrow() = retain::State{};
    retain::PIPELINE.slot().reset();
    // The sharp draw material is built while the sources are still whole, so the break below
    // reaches only the segment pipeline.
    ASSERT_TRUE(ui::sharp::draw_material());
    const gfx::Texture a = tiles();
    const gfx::Texture b = sharp_test::solid(3, 2, {200, 100, 50, 255}, gfx::Filter::Nearest);
    const gfx::Image live = sharp_pass(a, b);
    // The switch is global, so it is on for the replayed pass alone and goes off before any check.
    ui::sharp::detail::BREAK_SOURCES = true;
    const gfx::Image replayed = sharp_pass(a, b);
    ui::sharp::detail::BREAK_SOURCES = false;
    EXPECT_EQ(replayed, live);
    EXPECT_FALSE(retain::PIPELINE.slot());
    // A failed pipeline must not cost the kept pass: it stays retained, and its pieces give the
    // same picture.
    EXPECT_TRUE(retain::STATE.slot().borrow()->retained);
    *retain::STATE.slot().borrow() = retain::State{};
}

TEST_F(RetainReadBack, ShadowMaterialsCompileAndMultiplyTheGround) {
    // Emptied first, so both materials have to compile here instead of being found ready.
    ui::shadow::COVERAGE_MATERIAL.slot().reset();
    ui::shadow::MULTIPLY_MATERIAL.slot().reset();
    EXPECT_TRUE(ui::shadow::coverage_material());
    ASSERT_TRUE(ui::shadow::multiply_material());
    const std::vector<std::uint8_t> white(4, 255);
    const gfx::Texture texture = gfx::Texture::make(1, 1, white, gfx::Filter::Nearest);
    gfx::clear_background(gfx::WHITE);
    gfx::Mesh mesh = quad_mesh(texture, 0.0f, 0.0f, 16.0f);
    // Texture and ground are both white, so the product is the vertex colour itself, and the
    // expected pixel can be read straight from these numbers.
    for (gfx::Vertex& v : mesh.vertices) v.color = {122, 127, 158, 255};
    ui::shadow::draw_multiply(mesh);
    const gfx::Image image = gfx::read_screen();
    EXPECT_EQ(image.pixel(8, 8) >> 8, 0x7a7f9eU);  // (122, 127, 158)
    // Outside the 16 x 16 quad the ground keeps its white.
    EXPECT_EQ(image.pixel(40, 40) >> 8, 0xffffffU);
    ui::shadow::COVERAGE_MATERIAL.slot().reset();
    ui::shadow::MULTIPLY_MATERIAL.slot().reset();
}

}  // namespace
