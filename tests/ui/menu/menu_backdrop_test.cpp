// The menu picture's enlargement, its job state over a hand-driven channel,
// and the flame cells.
#include "ui/menu/menu_backdrop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/draw/pan.h"

namespace {

namespace mb = ui::menu_backdrop;
namespace mm = ui::main_menu;

TEST(MenuBackdrop, BlurTapsFromTheFormula) {
    const double expected[] = {0.000039, 0.000596, 0.00547,  0.030625, 0.104687, 0.218758, 0.279651,
                               0.218758, 0.104687, 0.030625, 0.00547,  0.000596, 0.000039};
    const std::array<double, 13> taps = mb::blur_taps_exact();
    double sum = 0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        // The expected taps are written to six decimals, so half a unit of the last one is the
        // widest rounding gap allowed.
        EXPECT_NEAR(taps[i], expected[i], 5e-7) << i;
        sum += taps[i];
    }
    // The sum is held far tighter than the single taps, because a blur whose weights miss one
    // would brighten or darken flat areas.
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(mb::tap_search(), 15u);
}

// Builds w x h tightly packed four-byte pixels, asking colour(x, y) for the first three bytes of
// each.
std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h, auto&& colour) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::array<std::uint8_t, 3> c = colour(x, y);
            std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            // A fourth byte of 7 is neither clear nor opaque, so the test that expects 255 in the
            // output proves the enlargement writes its own value there instead of carrying this
            // one over.
            p[3] = 7;
        }
    return px;
}

TEST(MenuBackdrop, UniformPictureIsUnchanged) {
    const auto px = picture(40, 30, [](auto, auto) {
        return std::array<std::uint8_t, 3>{200, 31, 0};
    });
    // The crop starts inside the picture and the scales are uneven (97 / 32 is about 3.03, 61 / 24
    // about 2.54), so the filter weights change from pixel to pixel. A flat colour survives that
    // only if each set of weights is normalised.
    const auto out = mb::enlarge(px, 40, mb::Key{4, 3, 32, 24, 97, 61});
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 97u * 61 * 4);
    for (std::size_t i = 0; i < out->size(); i += 4) {
        ASSERT_EQ((*out)[i], 200);
        ASSERT_EQ((*out)[i + 1], 31);
        ASSERT_EQ((*out)[i + 2], 0);
        ASSERT_EQ((*out)[i + 3], 255);
    }
}

TEST(MenuBackdrop, EdgesAreSharpenedNotBlurred) {
    // A vertical edge: the unsharp mask pushes each side away from the other.
    const auto px = picture(20, 4, [](std::uint32_t x, auto) {
        // The step lies between source columns 9 and 10; enlarged four times, it falls at output
        // column 40.
        const std::uint8_t v = x < 10 ? 60 : 180;
        return std::array<std::uint8_t, 3>{v, v, v};
    });
    const auto out = mb::enlarge(px, 20, mb::Key{0, 0, 20, 4, 80, 16});
    ASSERT_TRUE(out);
    // Reads the first colour byte in row 8, halfway down the 16 output rows.
    auto at = [&](std::uint32_t x) { return (*out)[(8u * 80 + x) * 4]; };
    // Columns 2 and 77 are far from the edge at 40, so the flat levels must come through exactly;
    // the overshoot may show only near the edge.
    EXPECT_EQ(at(2), 60);
    EXPECT_EQ(at(77), 180);
    std::uint8_t low = 255, high = 0;
    for (std::uint32_t x = 0; x < 80; ++x) {
        low = std::min(low, at(x));
        high = std::max(high, at(x));
    }
    EXPECT_LT(low, 55);    // an undershoot before the edge
    EXPECT_GT(high, 185);  // an overshoot after it
}

TEST(MenuBackdrop, EnlargeRefusals) {
    const auto px = picture(8, 8, [](auto, auto) { return std::array<std::uint8_t, 3>{1, 2, 3}; });
    // The first two refusals are a target width of zero and a crop width of zero.
    EXPECT_FALSE(mb::enlarge(px, 8, mb::Key{0, 0, 8, 8, 0, 10}));
    EXPECT_FALSE(mb::enlarge(px, 8, mb::Key{0, 0, 0, 8, 10, 10}));
    EXPECT_FALSE(mb::enlarge(px, 8, mb::Key{1, 0, 8, 8, 10, 10}));  // wider than the picture
    EXPECT_FALSE(mb::enlarge(px, 8, mb::Key{0, 1, 8, 8, 10, 10}));  // below its pixels
    // The full crop with a valid target passes, so the refusals above come from their keys and not
    // from the picture.
    EXPECT_TRUE(mb::enlarge(px, 8, mb::Key{0, 0, 8, 8, 10, 10}));
}

TEST(MenuBackdrop, ConvolveAndResample) {
    // One row of three pixels, black, white, black, with three 16-bit values each.
    mb::Image16 img{3, 1, {0, 0, 0, 65535, 65535, 65535, 0, 0, 0}};
    const std::array<float, 3> box{0.25f, 0.5f, 0.25f};
    const mb::Image16 c = mb::convolve(img, box, mb::Axis::Horizontal);
    EXPECT_EQ(c.px[0], 16384);  // 0.25 x 65535 + edge repeat of 0
    // The centre weight alone meets the white pixel: 0.5 x 65535 = 32767.5, which rounds up.
    EXPECT_EQ(c.px[3], 32768);
    // An empty kernel adds nothing up, so the result is all zeros and not a copy of the input.
    EXPECT_EQ(mb::convolve(img, {}, mb::Axis::Horizontal).px, std::vector<std::uint16_t>(9, 0));
    const mb::Image16 r = mb::resample(img, 7, mb::Axis::Vertical);
    EXPECT_EQ(r.w, 3u);
    EXPECT_EQ(r.h, 7u);
    // A row holds 3 x 3 = 9 values, so offset 3 is the white pixel. With a single source row, each
    // tap reads that same row, and the result must stay at full white without losing a unit.
    for (std::uint32_t y = 0; y < 7; ++y) EXPECT_EQ(r.px[y * 9 + 3], 65535) << y;
}

TEST(MenuBackdrop, Crops) {
    // Cropped on a wide window: 15/112 of the cut height above.
    auto r = ui::pan::backdrop_source(800, 600, 1600, 600, true);
    ASSERT_TRUE(r);
    // The window is 1600 : 600, so the full 800 pixels of width need 800 x 600 / 1600 = 300 rows.
    EXPECT_EQ(r->h, 300);
    // 300 x 0.13392857 is about 40.18, so the cut starts at row 40.
    EXPECT_EQ(r->y, std::round(300 * 0.13392857f));
    // Stretched: a tall window far from the picture's aspect crops centred.
    r = ui::pan::backdrop_source(800, 600, 600, 1200, false);
    ASSERT_TRUE(r);
    // The window's aspect is 0.5, so 600 rows take 300 columns, and (800 - 300) / 2 leaves 250 on
    // either side.
    EXPECT_EQ(r->w, 300);
    EXPECT_EQ(r->x, 250);
    // A wide window with the same flag gets no crop at all, though its aspect is twice the
    // picture's.
    EXPECT_FALSE(ui::pan::backdrop_source(800, 600, 1600, 600, false));
}

TEST(MenuBackdrop, TargetSizes) {
    // The limit of 8192 applies after the scale: 4097 at scale 2 would be 8194 and is refused.
    EXPECT_TRUE(mb::target_size({0, 0, 8192, 100}, 1.0f));
    EXPECT_FALSE(mb::target_size({0, 0, 8193, 100}, 1.0f));
    EXPECT_FALSE(mb::target_size({0, 0, 4097, 100}, 2.0f));
    EXPECT_FALSE(mb::target_size({0, 0, 0, 100}, 1.0f));
    // The source's negative left edge is raised to 0 and 2.9 loses its fraction, while the target
    // is multiplied by the scale: 1280 x 2 by 800 x 2.
    const auto key = mb::request({-3, 2.9f, 640, 480}, {0, 0, 1280, 800}, 2.0f);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, (mb::Key{0, 2, 640, 480, 2560, 1600}));
}

// A job whose answer the test sends by hand.
class Jobs : public ::testing::Test {
  protected:
    // Starts no work: it notes the key and keeps the channel that the job also holds, so a send or
    // close through channels[i] is the answer to started[i].
    std::optional<mb::Job> starter(const mb::Key& key) {
        started.push_back(key);
        auto ch = base::make_channel<mb::Sent>();
        channels.push_back(ch);
        return mb::Job{key, ch};
    }
    // Plays one frame: advance gets the wanted key and may take an answer, make a texture or start
    // a job. The result tells whether a texture for that very key can be shown.
    bool step(const mb::Key& key, std::uint64_t generation = 1) {
        return mb::advance(
            state, key, generation, [this](const mb::Key& k) { return starter(k); },
            [this](std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t>) {
                ++made;
                return gfx::Texture::unbacked(w, h);
            });
    }
    mb::State state;
    std::vector<mb::Key> started;
    std::vector<mb::Receiver> channels;
    int made = 0;
};

const mb::Key SMALL{0, 0, 640, 480, 800, 600};
const mb::Key LARGE{0, 0, 640, 480, 1600, 1200};

TEST_F(Jobs, ResizeDuringAJobShowsNoStaleTexture) {
    EXPECT_FALSE(step(SMALL));
    ASSERT_EQ(started.size(), 1u);
    // The window grows while the job runs: nothing new starts, nothing shows.
    EXPECT_FALSE(step(LARGE));
    EXPECT_EQ(started.size(), 1u);
    channels[0]->send(std::make_shared<const mb::Pixels>(800 * 600 * 4, 9));
    // The old answer is taken but does not match; the new job starts at once.
    EXPECT_FALSE(step(LARGE));
    // The late answer was still turned into a texture, but its key is SMALL, so step gave false
    // for LARGE.
    EXPECT_EQ(made, 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], LARGE);
    channels[1]->send(std::make_shared<const mb::Pixels>(1600 * 1200 * 4, 9));
    EXPECT_TRUE(step(LARGE));
    EXPECT_EQ(state.texture.width(), 1600u);
    // Asking again for the key already held starts no further job.
    EXPECT_TRUE(step(LARGE));
    EXPECT_EQ(started.size(), 2u);
}

TEST_F(Jobs, HangUpAndEmptyAnswersGiveNone) {
    EXPECT_FALSE(step(SMALL));
    channels[0]->close();  // the worker went without an answer
    EXPECT_FALSE(step(SMALL));
    EXPECT_EQ(state.made, mb::State::Made::None);
    EXPECT_EQ(state.key, SMALL);
    EXPECT_EQ(started.size(), 1u);  // none answers the same key: no retry
    EXPECT_FALSE(step(LARGE));
    ASSERT_EQ(started.size(), 2u);
    // A null answer counts as finished without pixels, so it ends in None like a closed channel,
    // and no texture is asked for.
    channels[1]->send(nullptr);
    EXPECT_FALSE(step(LARGE));
    EXPECT_EQ(state.made, mb::State::Made::None);
    EXPECT_EQ(made, 0);
}

TEST_F(Jobs, NewInstallDropsTheTexture) {
    step(SMALL);
    channels[0]->send(std::make_shared<const mb::Pixels>(800 * 600 * 4, 1));
    EXPECT_TRUE(step(SMALL));
    // A new generation forgets the texture and its key's outcome, so the same key starts a second
    // job.
    state.for_install(2);
    EXPECT_EQ(state.made, mb::State::Made::Empty);
    EXPECT_FALSE(state.texture);
    EXPECT_FALSE(step(SMALL, 2));
    EXPECT_EQ(started.size(), 2u);
}

TEST(MenuBackdrop, SynchronousJobAnswersAtOnce) {
    auto px = std::make_shared<const std::vector<std::uint8_t>>(picture(16, 12, [](auto, auto) {
        return std::array<std::uint8_t, 3>{5, 5, 5};
    }));
    mb::Job job = mb::start_with(mb::Key{0, 0, 16, 12, 32, 24}, px, 16, true);
    // With the last argument true the answer must be waiting when start_with returns, so a
    // non-blocking read is enough; the second job needs recv, which waits.
    auto got = job.receiver->try_recv();
    // Two checks: that an answer came, and that it holds pixels.
    ASSERT_TRUE(got && *got);
    EXPECT_EQ((*got)->size(), 32u * 24 * 4);
    mb::Job worker = mb::start_with(mb::Key{0, 0, 16, 12, 32, 24}, px, 16, false);
    auto later = worker.receiver->recv();
    ASSERT_TRUE(later && *later);
}

TEST(MenuFlame, CellsAtTimes) {
    // 0 ms: cell 0 fully, cell 1 not at all.
    mm::FlameCells c = mm::flame_cells(0);
    EXPECT_EQ(c.a, 0u);
    EXPECT_EQ(c.b, 1u);
    const float x0 = 128.0f / 255.0f;
    // 2x - x² equals 1 - (1 - x)², the cover of two layers of opacity x. Here x is about 0.502,
    // giving about 0.752.
    EXPECT_FLOAT_EQ(c.alpha_a, 2 * x0 - x0 * x0);
    EXPECT_FLOAT_EQ(c.alpha_b, 0.0f);
    // 150 ms: halfway from 1 to 2 (G = 64).
    c = mm::flame_cells(150);
    EXPECT_EQ(c.a, 1u);
    EXPECT_EQ(c.b, 2u);
    const float h = 64.0f / 255.0f;
    EXPECT_FLOAT_EQ(c.alpha_a, 2 * h - h * h);
    EXPECT_FLOAT_EQ(c.alpha_b, 2 * h - h * h);
    // 1650 ms: cell 16 wraps to 0, the next is 1.
    c = mm::flame_cells(1650);
    // At 100 ms a cell, 1650 ms is position 16.5, and 16 modulo 16 is 0.
    EXPECT_EQ(c.a, 0u);
    EXPECT_EQ(c.b, 1u);
    // The sheet is filled column by column.
    EXPECT_EQ(mm::flame_source(1).x, 0.0f);
    EXPECT_EQ(mm::flame_source(1).y, 128.0f);
    // Four cells of 128 fill a column, so cell 5 is the second cell of the second column.
    EXPECT_EQ(mm::flame_source(5).x, 128.0f);
    EXPECT_EQ(mm::flame_source(5).y, 128.0f);
    // The title's nine cells at ten a second.
    const mm::TitleCells t = mm::title_cells(1.25);
    // 1.25 s x 10 is 12.5: cell 12 modulo 9 is 3, halfway on to 4.
    EXPECT_EQ(t.a, 3u);
    EXPECT_EQ(t.b, 4u);
    EXPECT_NEAR(t.mix, 0.5f, 1e-5f);
    // At 8.5 the cell is the last one, 8, so the next wraps to 0.
    EXPECT_EQ(mm::title_cells(0.85).b, 0u);
}

}  // namespace
