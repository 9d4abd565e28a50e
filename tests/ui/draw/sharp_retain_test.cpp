/*
 * Runs the retained passes against a fake GPU that only notes what it is asked, so no window is
 * needed. A first pass records its pieces, cut into segments by boundaries, and finish_pass
 * uploads them merged. A later pass with the same key and clip is compared piece by piece:
 * matching pieces wait until their boundary and then go out as one segment, while a difference
 * draws the waiting ones singly and drops the recording. The passes share the GPU, STATE and CLIP
 * slots, which the fixture sets before each test.
 */
#include "ui/draw/sharp_retain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/core/switches.h"

namespace ui::sharp::retain {
namespace {

// Records what the retained passes ask of the GPU.
class FakeGpu final : public Gpu {
  public:
    gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                               std::span<const std::uint16_t> indices) override {
        uploaded_vertices = vertices.size();
        merged.assign(indices.begin(), indices.end());
        // The two buffer ids are new on each upload, and a braced list is evaluated from left to
        // right, so the first upload gets 1 and 2.
        return gfx::StaticGeometry{++next, ++next, static_cast<std::uint32_t>(indices.size())};
    }
    void release(const gfx::StaticGeometry& buffers) override { released.push_back(buffers); }
    void draw_segment(const Retained&, const Seg& segment) override {
        log.push_back("segment " + segment.name);
    }
    void emit(const Retained&, std::uint32_t piece) override {
        log.push_back("piece " + std::to_string(piece));
    }

    std::size_t uploaded_vertices = 0;
    std::vector<std::uint16_t> merged;
    std::vector<gfx::StaticGeometry> released;
    std::vector<std::string> log;
    std::uint32_t next = 0;
};

// A piece of n vertices at x, as two triangles over its first three.
struct FakePiece {
    std::vector<gfx::Vertex> vertices;
    std::vector<std::uint16_t> indices{0, 1, 2};
};

FakePiece piece_at(float x, std::size_t n = 3) {
    FakePiece p;
    p.vertices.resize(n);
    // Vertices lie one unit apart from x on, so pieces at different x differ in their contents
    // while their counts agree.
    for (std::size_t i = 0; i < n; ++i) p.vertices[i].position = {x + static_cast<float>(i), 0, 0};
    return p;
}

class RetainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = GPU.slot();
        GPU.slot() = &gpu;
        *STATE.slot().borrow() = State{};
        CLIP.slot() = Clip{};
    }
    void TearDown() override {
        *STATE.slot().borrow() = State{};
        // The slot points at a member of this fixture and has to be put back before the fixture is
        // gone. The state is emptied first, so that nothing uploaded to the fake is left for the
        // real GPU.
        GPU.slot() = saved_;
    }

    // One pass: pieces at the given x, with a "clip" boundary before the
    // pieces from `cut` on. Answers how many were taken over by the replay.
    int pass(const std::vector<float>& xs, std::size_t cut, PassKey key = {}) {
        EXPECT_TRUE(begin_pass(key, Clip{}));
        int taken = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i == cut) mark_boundary(SEGMENT_CLIP, CLIP.slot());
            const FakePiece p = piece_at(xs[i]);
            // True means the replay has taken the piece and will draw it; on false the drawing is
            // left to the caller.
            taken += offer_piece(p.vertices, p.indices, gfx::Texture{}, {1.0f, 1.0f}) ? 1 : 0;
        }
        // A cut at or past the end never comes up in the loop, so the boundary follows the last
        // piece. Each pass thus marks "clip" exactly once.
        if (cut >= xs.size()) mark_boundary(SEGMENT_CLIP, CLIP.slot());
        finish_pass();
        return taken;
    }

    FakeGpu gpu;
    Gpu* saved_ = nullptr;
};

TEST_F(RetainTest, RecordsThenReplaysSegmentsInOrder) {
    // Nothing is taken while recording. The cut at 2 puts two pieces in "clip", 2 * 3 = 6 indices,
    // and one in "end".
    EXPECT_EQ(pass({0, 10, 20}, 2), 0);
    {
        auto state = STATE.slot().borrow();
        ASSERT_TRUE(state->retained);
        ASSERT_EQ(state->retained->segments.size(), 2u);
        // One texture: one group per segment; indices offset by each piece's first vertex.
        EXPECT_EQ(state->retained->segments[0].groups.size(), 1u);
        EXPECT_EQ(state->retained->segments[0].groups[0].count, 6u);
        EXPECT_EQ(state->retained->segments[1].name, "end");
    }
    EXPECT_EQ(gpu.merged, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(gpu.log.empty());

    EXPECT_EQ(pass({0, 10, 20}, 2), 3);
    EXPECT_EQ(gpu.log, (std::vector<std::string>{"segment clip", "segment end"}));
    EXPECT_TRUE(STATE.slot().borrow()->retained);
    EXPECT_TRUE(gpu.released.empty());
}

TEST_F(RetainTest, ADifferentPieceDrawsThePendingOnesAndDropsThePass) {
    pass({0, 10, 20}, 3);
    // The pieces at 0 and 10 match and are taken; 21 differs from 20, so those two are drawn
    // singly and the third is refused. No segment is logged, as the boundary was not reached in
    // step.
    EXPECT_EQ(pass({0, 10, 21}, 3), 2);
    EXPECT_EQ(gpu.log, (std::vector<std::string>{"piece 0", "piece 1"}));
    EXPECT_FALSE(STATE.slot().borrow()->retained);
    EXPECT_EQ(gpu.released.size(), 1u);
    // The next pass records anew.
    EXPECT_EQ(pass({0, 10, 21}, 3), 0);
    EXPECT_TRUE(STATE.slot().borrow()->retained);
}

TEST_F(RetainTest, APassEndingOnePieceEarlyDiverges) {
    pass({0, 10, 20}, 3);
    gpu.log.clear();
    // Two of three pieces, then the end: the segment's piece count differs.
    EXPECT_EQ(pass({0, 10}, 3), 2);
    EXPECT_EQ(gpu.log, (std::vector<std::string>{"piece 0", "piece 1"}));
    EXPECT_FALSE(STATE.slot().borrow()->retained);
}

TEST_F(RetainTest, TheKeyIsTheProjectionBitForBitAndTheFogUploads) {
    pass({0}, 1);
    PassKey nudged;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &nudged.projection[15], sizeof bits);
    // Changes the last projection value by the smallest possible step, which a comparison with a
    // tolerance would let through.
    ++bits;
    std::memcpy(&nudged.projection[15], &bits, sizeof bits);
    EXPECT_EQ(pass({0}, 1, nudged), 0);  // recorded anew under the nudged key
    EXPECT_EQ(pass({0}, 1, nudged), 1);
    PassKey uploaded = nudged;
    uploaded.fog_uploads = 1;
    // The projection is the same as before; the changed upload count alone prevents the replay.
    EXPECT_EQ(pass({0}, 1, uploaded), 0);
}

TEST_F(RetainTest, AnEmptySegmentReplaysWithoutDrawing) {
    ASSERT_TRUE(begin_pass({}, Clip{}));
    const FakePiece p = piece_at(0);
    offer_piece(p.vertices, p.indices, gfx::Texture{}, {1.0f, 1.0f});
    mark_boundary(SEGMENT_CLIP, CLIP.slot());
    mark_boundary(SEGMENT_PLAIN, CLIP.slot());
    finish_pass();
    ASSERT_TRUE(begin_pass({}, Clip{}));
    EXPECT_TRUE(offer_piece(p.vertices, p.indices, gfx::Texture{}, {1.0f, 1.0f}));
    mark_boundary(SEGMENT_CLIP, CLIP.slot());
    mark_boundary(SEGMENT_PLAIN, CLIP.slot());
    finish_pass();
    // The "plain" and "end" segments hold no pieces.
    EXPECT_EQ(gpu.log, (std::vector<std::string>{"segment clip"}));
    EXPECT_TRUE(STATE.slot().borrow()->retained);
}

TEST_F(RetainTest, PassesTooLargeOrEmptyAreNotKept) {
    ASSERT_TRUE(begin_pass({}, Clip{}));
    finish_pass();
    EXPECT_FALSE(STATE.slot().borrow()->retained);
    ASSERT_TRUE(begin_pass({}, Clip{}));
    // One vertex too many: 65536 are not kept, while 65535, below, still are.
    const FakePiece big = piece_at(0, 65536);
    offer_piece(big.vertices, big.indices, gfx::Texture{}, {1.0f, 1.0f});
    finish_pass();
    EXPECT_FALSE(STATE.slot().borrow()->retained);
    ASSERT_TRUE(begin_pass({}, Clip{}));
    const FakePiece fits = piece_at(0, 65535);
    offer_piece(fits.vertices, fits.indices, gfx::Texture{}, {1.0f, 1.0f});
    finish_pass();
    EXPECT_TRUE(STATE.slot().borrow()->retained);
}

TEST_F(RetainTest, TheFirstSegmentsClipMustMatch) {
    pass({0}, 1);
    // The recording began under an empty clip, so this pass may start but has to record instead of
    // replaying.
    EXPECT_TRUE(begin_pass({}, Clip{true, 0, 0, 5, 5}));
    EXPECT_EQ(STATE.slot().borrow()->mode, Mode::Recording);
    finish_pass();
}

TEST(RetainSame, ComparesIdentityTexelsCountsAndContents) {
    Recording r;
    const FakePiece p = piece_at(0);
    r.vertices = p.vertices;
    r.indices = p.indices;
    // Texture 7, texel size 1 by 2, then the ranges of the vertices and the indices, each starting
    // at 0 with a count of 3.
    const PieceRecord rec{7, {}, {1.0f, 2.0f}, 0, 3, 0, 3};
    EXPECT_TRUE(same_as(r, rec, p.vertices, p.indices, 7, {1.0f, 2.0f}));
    EXPECT_FALSE(same_as(r, rec, p.vertices, p.indices, 8, {1.0f, 2.0f}));
    EXPECT_FALSE(same_as(r, rec, p.vertices, p.indices, 7, {1.0f, 1.0f}));
    EXPECT_FALSE(same_as(r, rec, std::span(p.vertices).first(2), p.indices, 7, {1.0f, 2.0f}));
    const FakePiece moved = piece_at(1);
    // The counts agree and only positions differ, so the answer depends on the NOCMP switch: when
    // it is on, contents are not compared and the piece passes as the same.
    EXPECT_EQ(same_as(r, rec, moved.vertices, p.indices, 7, {1.0f, 2.0f}), same::NOCMP.get());
}

}  // namespace
}  // namespace ui::sharp::retain
