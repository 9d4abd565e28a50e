// The batcher's CPU side: when calls open, limits, epochs, counters and the
// record/replay operations. No GPU is needed.
#include "gfx/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/panic.h"

namespace {

using gfx::Batcher;
using gfx::Vertex;

Vertex at(float x, float y, float z = 0.0f) {
    Vertex v;
    v.position = {x, y, z};
    return v;
}

// A quad adds four vertices and six indices, so n quads in one call add 4n and 6n.
void quads(Batcher& b, int n, gfx::TextureId texture = 1) {
    for (int i = 0; i < n; ++i) b.quad(texture);
}

TEST(Batcher, TextureChangesOpenCallsAndEqualStateExtendsThem) {
    Batcher b;
    quads(b, 2, 7);
    quads(b, 1, 8);
    // These three join the quad before them, giving that call 16 vertices. The next quad goes back
    // to texture 7 but opens a third call, since only the latest call can be extended.
    quads(b, 3, 8);
    quads(b, 1, 7);
    ASSERT_EQ(b.draw_call_count(), 3u);
    const auto calls = b.calls();
    EXPECT_EQ(calls[0].texture, 7u);
    EXPECT_EQ(calls[0].vertex_count, 8u);
    EXPECT_EQ(calls[0].index_count, 12u);
    EXPECT_EQ(calls[1].texture, 8u);
    EXPECT_EQ(calls[1].first_vertex, 8u);
    EXPECT_EQ(calls[1].first_index, 12u);
    EXPECT_EQ(calls[1].vertex_count, 16u);
    EXPECT_EQ(calls[2].texture, 7u);
    // Indices are relative to their call's first vertex.
    const auto idx = b.indices();
    // The second call's indices start at 12 and count from 0 again; quad k uses 4k plus 0, 1, 2,
    // 0, 2, 3, so its second quad ends in 4, 6, 7.
    EXPECT_EQ(std::vector<std::uint16_t>(idx.begin() + 12, idx.begin() + 24),
              (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(Batcher, StateChangesOpenCallsOnlyWhenTheStateDiffers) {
    Batcher b;
    quads(b, 1);
    b.set_clip(std::nullopt);  // same as before
    b.set_projection(gfx::IDENTITY);
    quads(b, 1);
    EXPECT_EQ(b.draw_call_count(), 1u);
    // From here each change stays in force while the next is added, so each new call differs from
    // the one before it in a single piece of state.
    b.set_clip(gfx::IRect{0, 0, 4, 4});
    quads(b, 1);
    b.set_render_pass(9);
    quads(b, 1);
    b.push_model_matrix(gfx::translation(1, 0, 0));
    quads(b, 1);
    b.set_projection(gfx::scaling(2, 2, 1));
    quads(b, 1);
    ASSERT_EQ(b.draw_call_count(), 5u);
    EXPECT_EQ(b.calls()[1].clip, (gfx::IRect{0, 0, 4, 4}));
    EXPECT_EQ(b.calls()[2].render_pass, 9u);
    EXPECT_EQ(b.calls()[3].model, gfx::translation(1, 0, 0));
    EXPECT_EQ(b.calls()[4].projection, gfx::scaling(2, 2, 1));
}

TEST(Batcher, UniformChangesOpenCallsAndTheBytesAreCopiedWhenACallOpens) {
    Batcher b;
    // The leading BUILTIN_UNIFORM_BYTES are filled in by the batcher; the material's own uniforms
    // follow. The pipeline is set once and later edits to this vector are still seen, so the
    // vector must outlive its use by the batcher.
    std::vector<std::uint8_t> block(gfx::BUILTIN_UNIFORM_BYTES + 8, 0);
    b.set_pipeline(5, block, {});
    b.set_projection(gfx::scaling(3, 3, 1));
    quads(b, 1);
    block[gfx::BUILTIN_UNIFORM_BYTES] = 1;  // the material's own uniform changes
    // Writing into the vector makes no call on the batcher, so touch announces the edit before the
    // next quad is compared with the open call.
    b.touch();
    quads(b, 1);
    quads(b, 1);  // unchanged: extends
    block[gfx::BUILTIN_UNIFORM_BYTES] = 2;
    b.touch();
    quads(b, 1);
    ASSERT_EQ(b.draw_call_count(), 3u);
    const auto calls = b.calls();
    EXPECT_EQ(calls[0].uniforms[gfx::BUILTIN_UNIFORM_BYTES], 0);
    EXPECT_EQ(calls[1].uniforms[gfx::BUILTIN_UNIFORM_BYTES], 1);
    EXPECT_EQ(calls[1].vertex_count, 8u);
    EXPECT_EQ(calls[2].uniforms[gfx::BUILTIN_UNIFORM_BYTES], 2);
    // The projection and model go into the copied block.
    gfx::Mat4 projection;
    // The projection takes the first 64 bytes, sixteen floats. Copying them out avoids reading a
    // byte buffer through a float pointer.
    std::memcpy(projection.data(), calls[0].uniforms.data(), 64);
    EXPECT_EQ(projection, gfx::scaling(3, 3, 1));
    EXPECT_EQ(calls[0].pipeline, 5u);
    EXPECT_TRUE(calls[0].has_uniforms);
}

TEST(Batcher, SamplerTexturesArePartOfTheState) {
    Batcher b;
    std::vector<std::uint8_t> block(gfx::BUILTIN_UNIFORM_BYTES, 0);
    std::vector<gfx::TextureId> samplers{3};
    b.set_pipeline(5, block, samplers);
    quads(b, 1);
    samplers[0] = 4;
    b.touch();
    quads(b, 1);
    ASSERT_EQ(b.draw_call_count(), 2u);
    // The first call keeps its own list, so changing the caller's vector afterwards leaves it at
    // 3.
    EXPECT_EQ(b.calls()[0].samplers, std::vector<gfx::TextureId>{3});
    EXPECT_EQ(b.calls()[1].samplers, std::vector<gfx::TextureId>{4});
}

TEST(Batcher, TheBreakFlagOpensOneNewCallAndIsClearedByIt) {
    Batcher b;
    quads(b, 1);
    b.set_break();
    EXPECT_TRUE(b.break_flag());
    // The state is unchanged, so without the flag all three quads would share one call. The first
    // quad here uses up the flag and the second extends the new call.
    quads(b, 2);
    EXPECT_FALSE(b.break_flag());
    EXPECT_EQ(b.draw_call_count(), 2u);
    EXPECT_EQ(b.calls()[1].vertex_count, 8u);
}

TEST(Batcher, CallsSplitAtTenThousandVerticesAndFiveThousandIndices) {
    {
        Batcher b;
        quads(b, 1000);  // 833 quads use 4998 indices; the 834th opens a call
        ASSERT_EQ(b.draw_call_count(), 2u);
        EXPECT_EQ(b.calls()[0].index_count, 4998u);
        // Of 1000 quads, 167 are left for the second call. The index limit decides here: 834 quads
        // would need 5004 indices but only 3336 vertices.
        EXPECT_EQ(b.calls()[1].index_count, 6u * 167u);
        EXPECT_EQ(b.calls()[1].first_vertex, 833u * 4u);
    }
    {
        Batcher b;
        const std::vector<Vertex> hundred(100);
        const std::uint16_t one[] = {0};
        // One index per submission keeps the index limit out of reach. A hundred submissions fill
        // the call to exactly 10000 vertices, and the last one opens another.
        for (int i = 0; i < 101; ++i) b.geometry(hundred, one, 1);
        ASSERT_EQ(b.draw_call_count(), 2u);
        EXPECT_EQ(b.calls()[0].vertex_count, 10000u);
        EXPECT_EQ(b.calls()[1].vertex_count, 100u);
    }
    {
        Batcher b;
        const std::vector<Vertex> too_many(10001);
        const std::vector<std::uint16_t> indices(5001);
        // A submission over either limit by itself fits in no call, so it is dropped whole and
        // counted, and no call opens. The first breaks the vertex limit, the second the index
        // limit.
        b.geometry(too_many, std::span(indices).first(3), 1);
        b.geometry(std::span(too_many).first(3), indices, 1);
        EXPECT_EQ(b.draw_call_count(), 0u);
        EXPECT_EQ(b.dropped(), 2u);
        const std::vector<Vertex> exactly(10000);
        // Both limits are inclusive: exactly 10000 vertices with 5000 indices still fit one call.
        b.geometry(exactly, std::span(indices).first(5000), 1);
        EXPECT_EQ(b.draw_call_count(), 1u);
    }
}

TEST(Batcher, EachFlushRaisesTheEpochAndSubmitsTheLiveCallsInOrder) {
    Batcher b;
    // A flush with nothing drawn still raises the epoch.
    b.flush();
    EXPECT_EQ(b.epoch(), 1u);
    quads(b, 1, 1);
    quads(b, 1, 2);
    std::vector<gfx::TextureId> seen;
    // The callback sees the calls before they are cleared, so whatever is needed after the flush
    // must be copied out here.
    b.flush([&](const Batcher& live) {
        EXPECT_EQ(live.epoch(), 2u);  // raised at the start of the flush
        for (const auto& call : live.calls()) seen.push_back(call.texture);
    });
    EXPECT_EQ(seen, (std::vector<gfx::TextureId>{1, 2}));
    EXPECT_EQ(b.epoch(), 2u);
    EXPECT_EQ(b.draw_call_count(), 0u);
    EXPECT_TRUE(b.vertices().empty());
    // Records are reused: the next frame's first call starts afresh.
    quads(b, 1, 3);
    ASSERT_EQ(b.draw_call_count(), 1u);
    EXPECT_EQ(b.calls()[0].vertex_count, 4u);
    EXPECT_EQ(b.calls()[0].first_vertex, 0u);
}

TEST(Batcher, CountersAreReadAndReset) {
    Batcher b;
    b.counters().draw_calls += 3;
    b.counters().bytes += 100;
    b.counters().seconds += 0.5;
    EXPECT_EQ(b.take_counters(), (gfx::Counters{3, 100, 0.5}));
    EXPECT_EQ(b.counters(), gfx::Counters{});
}

TEST(BatchRecord, SpansBetweenMarks) {
    Batcher b;
    quads(b, 1);
    const auto start = b.mark();
    // The mark holds the counts of calls, vertices and indices so far, then the epoch: one quad
    // gives 1, 4, 6 in epoch 0.
    EXPECT_EQ(start, (gfx::BatchMark{1, 4, 6, 0}));
    // Equal marks give an empty span, which is a valid result and differs from the missing one
    // returned for bad marks.
    const auto same = b.batch_span(start, start);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->first.empty());
    EXPECT_TRUE(same->second.empty());
    // These quads extend the call that was open at the mark, yet the span holds only their 8
    // vertices and 12 indices, because it is cut by geometry and not by call.
    quads(b, 2);
    const auto end = b.mark();
    const auto span = b.batch_span(start, end);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first.size(), 8u);
    EXPECT_EQ(span->second.size(), 12u);
    EXPECT_FALSE(b.batch_span(end, start));  // reversed
    b.flush();
    // The mark was taken in epoch 0 and the flush moved the batcher to 1, so even an empty span is
    // refused.
    EXPECT_FALSE(b.batch_span(start, start));  // a stale epoch
    EXPECT_FALSE(b.batch_save(start));
}

TEST(BatchRecord, ReplayRebasesEachCopyAndSetsTheBreakFlag) {
    Batcher b;
    quads(b, 1, 1);
    // The break puts a call boundary at the mark, so the saved calls hold nothing drawn before it,
    // even if the state had stayed equal.
    b.set_break();
    const auto start = b.mark();
    quads(b, 2, 2);
    quads(b, 1, 3);
    const auto saved = b.batch_save(start);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->calls.size(), 2u);
    // The bases are where the record began; replay needs them to turn the saved absolute positions
    // into offsets.
    EXPECT_EQ(saved->vertex_base, 4u);
    EXPECT_EQ(saved->index_base, 6u);
    b.flush();

    quads(b, 1, 9);
    b.batch_replay(*saved);
    // The saved calls begin at vertices 4 and 12, offsets 0 and 8 from the base. With 4 vertices
    // already live, the first copy lands at 4 and 12; it adds 12 vertices and 18 indices, so the
    // second lands at 16 and 24, with indices from 24.
    b.batch_replay(*saved);
    EXPECT_TRUE(b.break_flag());
    ASSERT_EQ(b.draw_call_count(), 5u);
    const auto calls = b.calls();
    EXPECT_EQ(calls[1].texture, 2u);
    EXPECT_EQ(calls[1].first_vertex, 4u);
    EXPECT_EQ(calls[1].first_index, 6u);
    EXPECT_EQ(calls[2].first_vertex, 12u);
    EXPECT_EQ(calls[3].first_vertex, 16u);
    EXPECT_EQ(calls[3].first_index, 24u);
    EXPECT_EQ(calls[4].first_vertex, 24u);
    EXPECT_EQ(b.vertices().size(), 4u + 2 * 12u);

    Batcher empty;
    quads(empty, 1);
    const auto nothing = empty.batch_save(empty.mark());
    ASSERT_TRUE(nothing);
    // Replaying an empty record adds no calls but still sets the break flag, so the next quad
    // opens a second call despite equal state.
    empty.batch_replay(*nothing);
    EXPECT_TRUE(empty.break_flag());
    quads(empty, 1);
    EXPECT_EQ(empty.draw_call_count(), 2u);
}

TEST(BatchRecord, DrawStatesMaskThePerFrameUniforms) {
    Batcher b;
    std::vector<std::uint8_t> block(gfx::BUILTIN_UNIFORM_BYTES + 4, 0);
    block.back() = 7;
    b.set_pipeline(5, block, {});
    quads(b, 1);
    b.set_projection(gfx::scaling(2, 2, 1));
    b.set_time(3.0f);
    quads(b, 1);
    ASSERT_EQ(b.draw_call_count(), 2u);
    EXPECT_NE(b.calls()[0].uniforms, b.calls()[1].uniforms);
    const auto first = b.draw_state(0);
    const auto second = b.draw_state(1);
    ASSERT_TRUE(first && second);
    // Projection and time differ between the two calls, but draw_state masks them, so the states
    // match although the raw uniforms do not.
    EXPECT_EQ(*first, *second);
    // The material's own byte lies past the built-in block and survives the masking.
    EXPECT_EQ(first->uniforms->back(), 7);
    EXPECT_FALSE(b.draw_state(2));

    b.push_model_matrix(gfx::translation(1, 0, 0));
    quads(b, 1);
    // The model matrix is not masked, so moving an object changes its draw state.
    EXPECT_NE(*b.draw_state(2), *first);

    gfx::Mat4 nan = gfx::IDENTITY;
    nan[0] = std::numeric_limits<float>::quiet_NaN();
    b.push_model_matrix(nan);
    quads(b, 1);
    const auto with_nan = b.draw_state(3);
    // NaN is unequal to itself, so a draw state containing one does not even match itself.
    EXPECT_NE(*with_nan, *with_nan);
}

TEST(BatchRecord, StaticSegmentsTakeTheirOwnCall) {
    Batcher b;
    const gfx::StaticGeometry g{1, 2, 12};
    quads(b, 1);
    // An empty range, start equal to end, draws nothing and opens no call.
    b.draw_static(g, 3, 3);
    EXPECT_EQ(b.draw_call_count(), 1u);
    b.draw_static(g, 0, 6, 4);
    ASSERT_EQ(b.draw_call_count(), 2u);
    EXPECT_EQ(b.calls()[1].static_segment, (gfx::StaticSegment{g, 0, 6}));
    EXPECT_EQ(b.calls()[1].texture, 4u);
    quads(b, 1);
    EXPECT_EQ(b.draw_call_count(), 3u);
    EXPECT_THROW(b.draw_static(g, 4, 3), base::Panic);
    // The segment may end at 12, the last number in g, but not beyond it; a start after the end
    // panics too.
    EXPECT_THROW(b.draw_static(g, 0, 13), base::Panic);
    // Sixteen-bit indices reach 65536 vertices, 0 to 65535, so this is one too many.
    const std::vector<Vertex> too_many(65537);
    const std::uint16_t one[] = {0};
    EXPECT_THROW(gfx::StaticGeometry::make(too_many, one), base::Panic);
    EXPECT_THROW(gfx::StaticGeometry::make(std::span(too_many).first(3), {}), base::Panic);
}

TEST(BatchRecord, TheCpuModelStackMovesPositionsOnly) {
    Batcher b;
    Vertex v = at(1, 2, 3);
    v.texcoord = {0.5f, 0.25f};
    v.color = {1, 2, 3, 4};
    v.normal = {5, 6, 7, 8};
    const std::uint16_t one[] = {0};
    b.geometry(std::span(&v, 1), one, 1);
    EXPECT_EQ(b.vertices()[0], v);
    b.push_cpu_model_matrix(gfx::translation(10, 0, 0));
    // The translation is applied to the position as the vertex is copied in, so x goes from 1 to
    // 11 while texcoord, color and normal stay as given.
    b.geometry(std::span(&v, 1), one, 1);
    EXPECT_EQ(b.draw_call_count(), 1u);  // no new draw state
    Vertex moved = v;
    moved.position = {11, 2, 3};
    EXPECT_EQ(b.vertices()[1], moved);
    b.pop_cpu_model_matrix();
    b.pop_cpu_model_matrix();  // the identity stays
    b.geometry(std::span(&v, 1), one, 1);
    EXPECT_EQ(b.vertices()[2], v);
    EXPECT_TRUE(b.cpu_identity());
}

}  // namespace
