/*
 * Checks how a frame of decorations settles, is recorded into static geometry and is then replayed
 * in runs, all on the CPU. A fake target lends a real batcher and notes the uploads and releases,
 * while the fixture's frame helper opens a pass, offers it the objects in order and finishes it.
 * What one frame leaves for the next lies in the STORE slot, so the order of frames matters: with
 * an unchanged key the first settles, the second records and the third replays. The plan tests
 * skip all this and turn hand-made spans into steps directly.
 */
#include "ui/draw/static_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/lab.h"

namespace ui::static_draw {
namespace {

// A batcher driven on the CPU with uploads counted instead of made.
class FakeTarget final : public Target {
  public:
    gfx::Batcher& batcher() override { return batcher_; }
    gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                               std::span<const std::uint16_t> indices) override {
        uploads.emplace_back(vertices.size(), indices.size());
        // Braces evaluate left to right, so the first upload gets handles 1 and 2, the next 3 and
        // 4, and tests can tell geometries apart.
        return gfx::StaticGeometry{next_++, next_++, static_cast<std::uint32_t>(indices.size())};
    }
    void release(const gfx::StaticGeometry& geometry) override { released.push_back(geometry); }

    std::vector<std::pair<std::size_t, std::size_t>> uploads;
    std::vector<gfx::StaticGeometry> released;

  private:
    gfx::Batcher batcher_;
    std::uint32_t next_ = 1;
};

class StaticDrawTest : public ::testing::Test {
  protected:
    // Static drawing must be on and the replay floor off, since a pass is Off when both are on.
    // The store is emptied here and in TearDown so that no record passes from one test to the
    // next.
    void SetUp() override {
        saved_ = lab::current();
        lab::Flags flags = saved_;
        flags.static_draw = true;
        flags.replay_floor = false;
        lab::set(flags);
        STORE.slot() = Store{};
    }
    void TearDown() override {
        STORE.slot() = Store{};
        lab::set(saved_);
    }

    // A quad of the texture at x.
    std::function<void()> quad(gfx::TextureId texture, float x) {
        // The closure reaches the batcher through this, so it must not outlive the fixture. With x
        // = 20 the four vertices get x = 20, 21, 22 and 23.
        return [this, texture, x] {
            gfx::Vertex* v = target.batcher().quad(texture);
            for (int i = 0; i < 4; ++i) v[i].position = {x + static_cast<float>(i), 0.0f, 0.0f};
        };
    }

    // One frame over the objects: each draws its quad (texture 0: nothing).
    Pass frame(const std::vector<gfx::TextureId>& textures, std::uint64_t key = 7) {
        std::vector<Entry> list;
        for (std::uint32_t i = 0; i < textures.size(); ++i) list.push_back({true, i});
        const std::vector<std::uint64_t> keys{key};
        Pass pass = begin(std::span<const std::uint64_t>(keys), 1, list, false, target);
        for (std::uint32_t i = 0; i < textures.size(); ++i) {
            if (textures[i] == 0) {
                pass.object(i, true, i, [] {});
            } else {
                pass.object(i, true, i, quad(textures[i], static_cast<float>(i) * 10.0f));
            }
        }
        pass.finish(textures.size());
        return pass;
    }

    FakeTarget target;
    lab::Flags saved_;
};

TEST_F(StaticDrawTest, SettlesRecordsThenReplaysRuns) {
    // Object 1 draws nothing: it must neither count as a decoration nor cut the run between its
    // neighbours. The other three give 3 x 4 = 12 vertices and 3 x 6 = 18 indices.
    const std::vector<gfx::TextureId> objects{5, 0, 5, 5};
    testing::internal::CaptureStderr();
    Pass first = frame(objects);
    EXPECT_TRUE(std::holds_alternative<mode::Off>(first.mode()) ||
                std::holds_alternative<mode::Settling>(first.mode()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    target.batcher().flush();

    testing::internal::CaptureStderr();
    frame(objects);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "static draw: recorded decorations=3 states=1 chunks=1 vertices=12 indices=18\n");
    ASSERT_EQ(target.uploads.size(), 1U);
    // A copy, since the flush empties the batch. It shows that the recording frame still draws all
    // 12 vertices live.
    const std::vector<gfx::Vertex> live(target.batcher().vertices().begin(),
                                        target.batcher().vertices().end());
    target.batcher().flush();

    Pass third = frame(objects);
    ASSERT_FALSE(third.broken_run());
    // The first member is drawn live, the rest by one static segment.
    ASSERT_EQ(target.batcher().draw_call_count(), 2U);
    EXPECT_EQ(target.batcher().vertices().size(), 4U);
    const gfx::DrawCall& segment = target.batcher().calls()[1];
    ASSERT_TRUE(segment.static_segment);
    // Indices 0 to 5 belong to object 0, which was drawn live; the 12 after them are objects 2 and
    // 3.
    EXPECT_EQ(segment.static_segment->first_index, 6U);
    EXPECT_EQ(segment.static_segment->index_count, 12U);
    EXPECT_EQ(segment.texture, 5U);
    EXPECT_EQ(live.size(), 12U);
}

TEST_F(StaticDrawTest, ARunBrokenAtItsBeginDrawsEveryMember) {
    frame({5, 5, 5});
    target.batcher().flush();
    frame({5, 5, 5});
    target.batcher().flush();
    // The recorded run starts with texture 5, but object 0 now draws texture 6. The mismatch shows
    // at the run's live first member, so the other two are drawn live as well: 3 x 4 = 12 vertices
    // and no static segment.
    Pass broken = frame({6, 5, 5});
    EXPECT_EQ(broken.broken_run(), std::optional<std::uint32_t>(0));
    EXPECT_EQ(target.batcher().vertices().size(), 12U);
    for (const gfx::DrawCall& call : target.batcher().calls()) EXPECT_FALSE(call.static_segment);
}

TEST_F(StaticDrawTest, AReplayKeepsItsStepsUntilTheListChanges) {
    const std::vector<std::uint64_t> keys{7};
    const std::vector<Entry> list{{true, 0}, {true, 1}, {true, 2}};
    frame({5, 5, 5});
    frame({5, 5, 5});
    target.batcher().flush();
    // Opens a pass without drawing and returns the steps it would follow, or null when it is not
    // replaying.
    const auto steps = [&](std::span<const Entry> entries) {
        Pass pass = begin(std::span<const std::uint64_t>(keys), 1, entries, false, target);
        const auto* replaying = std::get_if<mode::Replaying>(&pass.mode());
        return replaying ? replaying->steps : nullptr;
    };
    const auto first = steps(list);
    ASSERT_TRUE(first);
    // This compares pointers: an unchanged list gets the very same steps, not an equal new plan.
    EXPECT_EQ(steps(list), first);
    // A figure drawn between two decorations splits the run.
    const std::vector<Entry> split{{true, 0}, {true, 1}, {false, 1}, {true, 2}};
    const auto second = steps(split);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, plan(STORE.slot().record->spans, split));
    EXPECT_NE(*second, *first);
}

TEST_F(StaticDrawTest, ANewKeyRetiresTheRecordUntilALaterFlush) {
    frame({5, 5});
    frame({5, 5});
    ASSERT_EQ(target.uploads.size(), 1U);
    frame({5, 5}, 8);  // a new key: settling, the record retired
    // Retired is not yet released. Calls waiting in a batch can draw from static geometry, so the
    // old one is let go only after a flush and a further frame.
    EXPECT_TRUE(target.released.empty());
    target.batcher().flush();
    frame({5, 5}, 8);
    EXPECT_EQ(target.released.size(), 1U);
}

TEST_F(StaticDrawTest, NothingIsRecordedWhenSwitchedOff) {
    for (bool floor : {false, true}) {
        lab::Flags flags = lab::current();
        flags.static_draw = floor;  // off, or on beside the replay floor
        flags.replay_floor = floor;
        lab::set(flags);
        testing::internal::CaptureStderr();
        // Three frames would be enough to settle, record and replay if the switches allowed it.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::holds_alternative<mode::Off>(frame({5, 5}).mode()));
            target.batcher().flush();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(target.uploads.empty());
    }
}

TEST_F(StaticDrawTest, RecordingRefusesFlushesAndSeveralCalls) {
    const std::vector<std::uint64_t> keys{1};
    const std::vector<Entry> list{{true, 0}, {true, 1}, {true, 2}};
    // The first round settles and the second records, so only the second one's output is checked.
    for (int f = 0; f < 2; ++f) {
        Pass pass = begin(std::span<const std::uint64_t>(keys), 0, list, false, target);
        pass.object(0, true, 0, [&] { target.batcher().flush(); });
        pass.object(1, true, 1, [&] {
            std::vector<gfx::Vertex> v(9000);
            std::vector<std::uint16_t> i{0, 1, 2};
            target.batcher().geometry(v, i, 5);
        });
        pass.object(2, true, 2, [&] {
            target.batcher().quad(5);
            target.batcher().quad(6);
        });
        testing::internal::CaptureStderr();
        pass.finish(3);
        const std::string err = testing::internal::GetCapturedStderr();
        if (f == 1) {
            EXPECT_EQ(err,
                      "static draw: recorded decorations=1 states=1 chunks=1 vertices=9000 "
                      "indices=3\n");
        }
    }
    ASSERT_TRUE(STORE.slot().record);
    const auto& spans = STORE.slot().record->spans;
    // Object 0 flushed while drawing and object 2 used two textures, so neither is held as one
    // piece. Object 1 made a single call and is kept: state 0, chunk 0, three indices from 0.
    EXPECT_TRUE(std::holds_alternative<span::Refused>(spans[0]));
    EXPECT_EQ(spans[1], Span(span::Piece{0, 0, 0, 3}));
    EXPECT_TRUE(std::holds_alternative<span::Refused>(spans[2]));
}

// Builds a capture of the given vertex count with one triangle, so it adds three indices whatever
// its size.
Capture taken(std::size_t vertices) {
    auto piece = std::make_unique<Captured>();
    piece->vertices.resize(vertices);
    piece->indices = {0, 1, 2};
    return capture::Taken{std::move(piece)};
}

TEST_F(StaticDrawTest, ChunksHoldAtMost65536Vertices) {
    // A ready-made recording goes straight into a pass, with no settling frame. 30000 + 35536 =
    // 65536 fills the first chunk exactly, the next single vertex opens a second chunk, and 65537
    // fits in none and is refused. A 16-bit index reaches vertices 0 to 65535.
    mode::Recording recording{Key{{3}, 0}, {}};
    recording.captures.emplace_back(0, taken(30000));
    recording.captures.emplace_back(1, taken(35536));
    recording.captures.emplace_back(2, taken(1));
    recording.captures.emplace_back(3, taken(65537));
    recording.captures.emplace_back(4, taken(2));  // beyond the object count
    Pass pass(std::move(recording), target);
    testing::internal::CaptureStderr();
    pass.finish(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "static draw: recorded decorations=3 states=1 chunks=2 vertices=65537 indices=9\n");
    const auto& spans = STORE.slot().record->spans;
    ASSERT_EQ(spans.size(), 4U);
    EXPECT_EQ(spans[1], Span(span::Piece{0, 0, 3, 3}));
    EXPECT_EQ(spans[2], Span(span::Piece{0, 1, 0, 3}));
    EXPECT_TRUE(std::holds_alternative<span::Refused>(spans[3]));
    EXPECT_EQ(target.uploads,
              (std::vector<std::pair<std::size_t, std::size_t>>{{65536, 6}, {1, 3}}));
}

Span piece(std::uint32_t state, std::uint32_t chunk, std::uint32_t first, std::uint32_t count) {
    return span::Piece{state, chunk, first, count};
}

TEST(StaticDrawPlan, RunsOverContiguousPiecesOfOneStateAndChunk) {
    const std::vector<Span> spans{piece(0, 0, 0, 6),  span::Empty{},      piece(0, 0, 6, 6),
                                  piece(0, 0, 12, 6), piece(1, 0, 18, 6), piece(1, 1, 0, 6),
                                  span::Refused{},    piece(0, 1, 6, 6)};
    std::vector<Entry> list;
    for (std::uint32_t i = 0; i < spans.size(); ++i) list.push_back({true, i});
    list.push_back({false, 7});
    const std::vector<Step> steps = plan(spans, list);
    // Entries 0 to 3 form the one run: indices 0 to 17 without a gap, the empty object inside it.
    // End holds where the static part starts and stops, 6 up to 18, as the first member is drawn
    // live. The piece at 18 follows on but has state 1, and a piece with no partner stays live,
    // like refused objects and figures.
    const std::vector<Step> want{step::Begin{0, 0},      step::Inside{0}, step::Inside{0},
                                 step::End{0, 0, 6, 18}, step::Live{},    step::Live{},
                                 step::Live{},           step::Live{},    step::Live{}};
    EXPECT_EQ(steps, want);
}

TEST(StaticDrawPlan, ChunksAndStatesEndRuns) {
    // A new chunk starts at 65536 vertices, so a run never spans two.
    const std::vector<Span> spans{piece(0, 0, 0, 6), piece(0, 0, 6, 6), piece(0, 1, 0, 6),
                                  piece(0, 1, 6, 6), span::Empty{}};
    const std::vector<Entry> list{{true, 0}, {true, 1}, {true, 2}, {true, 3}, {true, 4}};
    // The chunk changes at entry 2, which closes run 0 and begins run 1. Run 1 takes in the empty
    // entry 4, so its End falls there and its last piece, entry 3, is Inside.
    const std::vector<Step> want{step::Begin{0, 0}, step::End{0, 0, 6, 12}, step::Begin{1, 0},
                                 step::Inside{1}, step::End{1, 1, 6, 12}};
    EXPECT_EQ(plan(spans, list), want);
}

}  // namespace
}  // namespace ui::static_draw
