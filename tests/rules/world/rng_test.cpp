/*
 * Pins down what Rng draws, the state it leaves behind and the log that records each draw with its
 * starting state, bound and source position. The plain generator is checked first, then jitter,
 * which reseeds from a layer of plants, and save_load_draws, which runs the same plant draws and
 * follows them with idle offsets and a music draw. plant_layer builds the cells that jitter reads,
 * so a change to the cell layout shows up in both groups of tests. The log belongs to a thread, so
 * a test that turns recording on has to turn it off again. tree_sway stands apart and takes no
 * generator.
 */
#include "rules/world/rng.h"

#include <gtest/gtest.h>

#include "ka/kam.h"

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using rules::rng::Rng;
namespace trace = rules::rng::trace;

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

// Recording on for the object's lifetime.
struct Recording {
    Recording() { trace::start(); }
    // Stopping in the destructor also covers an ASSERT that returns early from the test body, so
    // recording does not stay on for the next test on this thread.
    ~Recording() { trace::stop(); }
};

// The part of a trace::Draw that is easy to write as a literal; source positions are compared
// separately. state is the value before the step, so the first draw of Rng{1} is logged with 1.
struct Drawn {
    std::uint32_t state;
    std::int32_t n;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> states_and_bounds(const std::vector<trace::Draw>& draws) {
    std::vector<Drawn> out;
    for (const auto& d : draws) out.push_back({d.state, d.n});
    return out;
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Drawn. Without it a failed comparison would print raw bytes.
void PrintTo(const Drawn& d, std::ostream* os) {
    *os << "(" << d.state << ", " << d.n << ")";
}

// One step is state * 214013 + 2531011 modulo 2^32, and the number is the 15 bits from bit 16 up.
// From 1 the state becomes 2745024, and 2745024 / 65536 gives 41. The bound 32768 leaves such a
// number unchanged.
TEST(Rng, ReproducesTheCRuntime) {
    const std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> cases = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
    };
    for (const auto& [start, want] : cases) {
        Rng g{start};
        std::vector<std::int32_t> got;
        for (std::size_t i = 0; i < want.size(); ++i) got.push_back(g.random(32768));
        EXPECT_EQ(got, want) << start;
    }
    EXPECT_EQ(Rng{}.state, 1u);
}

TEST(Rng, Random) {
    struct Case {
        std::uint32_t state;
        std::int32_t n;
        std::int32_t want;
    };
    // The sign of the bound does not change the remainder: 41 % -7 is 6, like 41 % 7, and 41 %
    // I32_MIN stays 41. A bound of 0 cannot be divided by and gives 0.
    const std::vector<Case> cases = {
        {1, 7, 41 % 7}, {1, -7, 41 % 7}, {1, 1, 0},        {1, 0, 0},
        {1, 100, 41},   {2, 32768, 45},  {1, I32_MIN, 41},
    };
    for (const Case& k : cases) {
        Recording on;
        Rng g{k.state};
        EXPECT_EQ(g.random(k.n), k.want) << k.state << " " << k.n;
        // Every bound steps once and is recorded, 0 included.
        Rng stepped{k.state};
        stepped.random(32768);
        EXPECT_EQ(g, stepped);
        EXPECT_EQ(states_and_bounds(trace::take()),
                  (std::vector<Drawn>{{k.state, k.n}, {k.state, 32768}}));
    }
}

TEST(Rng, Range) {
    struct Case {
        std::int32_t lo, hi;
        std::int32_t want;
        std::int32_t span;
    };
    // The result is lo + 41 % span with span = hi - lo + 1: for -3..3 that is -3 + 41 % 7 = 3. A
    // span too large for 32 signed bits is cut to I32_MAX. When hi is below lo the span is 0 and
    // the result is lo, but the step is still spent.
    const std::vector<Case> cases = {
        {-3, 3, 3, 7},
        {5, 4, 5, 0},
        {10, 10, 10, 1},
        {0, 99, 41, 100},
        {I32_MIN, I32_MAX, I32_MIN + 41, I32_MAX},
        {0, I32_MAX, 41, I32_MAX},
        {I32_MAX - 10, I32_MAX, I32_MAX - 10 + 41 % 11, 11},
        {I32_MAX, I32_MIN, I32_MAX, 0},
        {1, 40000, 42, 40000},
    };
    for (const Case& k : cases) {
        Recording on;
        Rng g{1};
        EXPECT_EQ(g.range(k.lo, k.hi), k.want) << k.lo << ".." << k.hi;
        EXPECT_EQ(g.state, 2745024u);
        EXPECT_EQ(states_and_bounds(trace::take()), (std::vector<Drawn>{{1, k.span}}));
    }
    // A wide span reaches only its first 32768 numbers.
    Rng g{7};
    for (int i = 0; i < 2000; ++i) EXPECT_LT(g.range(0, 100000), 32768);
}

TEST(Rng, TraceIsPerThreadAndOffByDefault) {
    trace::stop();
    Rng g{1};
    g.random(5);
    EXPECT_TRUE(trace::take().empty());

    trace::start();
    // The two calls below must stay directly under this line and in this order, because their
    // logged positions are compared with line and line + 1.
    const std::uint_least32_t line = __LINE__ + 1;
    g.random(5);
    g.range(1, 2);
    std::thread([] {
        Rng other{1};
        other.random(9);  // recording is off on this thread
        EXPECT_TRUE(trace::take().empty());
    }).join();
    const auto first = trace::take();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].at.line(), line);
    EXPECT_EQ(first[1].at.line(), line + 1);
    EXPECT_STREQ(first[0].at.file_name(), __FILE__);
    // The unrecorded random(5) above had already moved the state from 1 to 2745024, which is where
    // the first logged draw starts.
    EXPECT_EQ(first[0].state, 2745024u);
    EXPECT_EQ(first[1].n, 2);

    // take leaves recording on with an empty log; start drops the old log.
    g.random(3);
    EXPECT_EQ(trace::take().size(), 1u);
    g.random(3);
    trace::start();
    EXPECT_TRUE(trace::take().empty());
    trace::stop();
    g.random(3);
    EXPECT_TRUE(trace::take().empty());
}

// The plant layer with one plant of code 2304 at index 0.
const std::vector<std::uint16_t> ONE_PLANT = [] {
    // A cell holds a kind times 256 plus a low byte, and kinds 9 to 11 are plants, so 2304 is kind
    // 9 with a low byte of 0. The 72 cells are the 12 by 6 that a 4 by 4 map has.
    std::vector<std::uint16_t> layer(72, 0);
    layer[0] = 2304;
    layer[5] = 8 << 8;   // not a plant
    layer[9] = 12 << 8;  // not a plant
    return layer;
}();

TEST(Rng, Jitter) {
    Recording on;
    Rng g{99};
    // A plant with value v at column c and row r seeds the generator with cos(600c + r) * 10000 +
    // sin(800r + c) * 1000000 + v, cut to an integer. Here that is 10000 + 0 + 2304 = 12304. The
    // state before the call plays no part: 99 here and 5 below end the same.
    EXPECT_TRUE(g.jitter(4, ONE_PLANT, true));
    EXPECT_EQ(g.state, 3082029477u);
    const auto draws = trace::take();
    EXPECT_EQ(states_and_bounds(draws),
              (std::vector<Drawn>{{12304, 16}, {2635746963u, 11}, {292536074, 1000}}));
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].at.line(), draws[2].at.line());
    EXPECT_EQ(draws[0].at.column(), draws[2].at.column());
    EXPECT_STRNE(draws[0].at.file_name(), __FILE__);

    // Unrecorded: the same state, nothing in the log.
    Rng quiet{5};
    EXPECT_TRUE(quiet.jitter(4, ONE_PLANT, false));
    EXPECT_EQ(quiet.state, 3082029477u);
    // The multiplier and the addend are three generator steps folded into one, so this is the seed
    // 12304 after its three draws.
    EXPECT_EQ(quiet.state, 12304u * 1170746341u + 3539360597u);
    EXPECT_TRUE(trace::take().empty());

    // No plant: unchanged.
    Rng none{5};
    // 2303 is the value just below the first plant, so this catches a lower limit that is off by
    // one.
    EXPECT_FALSE(none.jitter(4, std::vector<std::uint16_t>(50, 2303), true));
    EXPECT_FALSE(none.jitter(4, {}, true));
    EXPECT_EQ(none.state, 5u);
    EXPECT_TRUE(trace::take().empty());
}

TEST(Rng, JitterVisitsEveryPlant) {
    // Only the last plant's seed decides; every plant is drawn for.
    std::vector<std::uint16_t> layer(30, 0);
    layer[3] = 2600;   // row 0, column 3
    layer[17] = 3071;  // row 1, column 5 with a stride of 12
    Recording on;
    Rng g{0};
    ASSERT_TRUE(g.jitter(4, layer, true));
    const auto draws = trace::take();
    // Three draws for each of the two plants, in cell order, so those of the last plant begin at
    // index 3.
    ASSERT_EQ(draws.size(), 6u);
    const double x = std::cos(5 * 600.0 + 1) * 10000 + std::sin(1 * 800.0 + 5) * 1000000 + 3071;
    // The cast goes through int64 because turning a negative double straight into an unsigned type
    // is undefined. From int64 the value wraps modulo 2^32.
    const auto seed = static_cast<std::uint32_t>(static_cast<std::int64_t>(x));
    EXPECT_EQ(draws[3].state, seed);
    EXPECT_EQ(g.state, seed * 1170746341u + 3539360597u);
    const double x0 = std::cos(3 * 600.0) * 10000 + std::sin(3.0) * 1000000 + 2600;
    EXPECT_EQ(draws[0].state, static_cast<std::uint32_t>(static_cast<std::int64_t>(x0)));
}

TEST(Rng, SaveLoadDraws) {
    struct Case {
        const std::vector<std::uint16_t>* layer;
        std::size_t count;
        std::vector<std::int32_t> offsets;
        std::int32_t music;
        std::uint32_t state;
    };
    const std::vector<std::uint16_t> none(40, 0);
    // Without a plant the generator starts at 0 and yields 38, 7719 and 21238. The offsets are 38
    // % 3000 = 38 and 7719 % 3000 = 1719, and the music is 21238 % 90000 = 21238. With a count of
    // 0 the music takes the first number, 38.
    const std::vector<Case> cases = {
        {&ONE_PLANT, 2, {569, 2914}, 26249, 1720300270},
        {&none, 2, {38, 1719}, 21238, 3539360597u},
        {&none, 0, {}, 38, 2531011},
    };
    for (const Case& k : cases) {
        Recording on;
        const auto out = Rng::save_load_draws(4, *k.layer, k.count);
        EXPECT_EQ(out.offsets, k.offsets);
        EXPECT_EQ(out.music, k.music);
        EXPECT_EQ(out.rng.state, k.state);
        const auto draws = trace::take();
        const bool plant = k.layer == &ONE_PLANT;
        // The order is three draws for the plant, one for each offset, then the music, which is
        // why the checks below index from the back.
        ASSERT_EQ(draws.size(), (plant ? 3u : 0u) + k.count + 1);
        const auto& music = draws.back();
        EXPECT_EQ(music.n, 90000);
        EXPECT_STRNE(music.at.file_name(), __FILE__);
        if (k.count == 2) {
            const auto& a = draws[draws.size() - 3];
            const auto& b = draws[draws.size() - 2];
            EXPECT_EQ(a.n, 3000);
            EXPECT_EQ(a.at.line(), b.at.line());
            EXPECT_NE(a.at.line(), music.at.line());
            if (plant) {
                EXPECT_NE(a.at.line(), draws[0].at.line());
            }
        }
        // A new game spends the same draws unrecorded.
        EXPECT_EQ(Rng::map_load_idle_offsets(4, *k.layer, k.count), k.offsets);
        EXPECT_TRUE(trace::take().empty());
    }
}

TEST(PlantLayer, Cells) {
    using ka::kam::Object;
    // The fields are column, row, low byte and kind. The index is row * 12 + column, and that
    // index is what must stay below 72: {0, 5} lands on 60, while {0, 6} gives 72 and is dropped.
    const std::vector<Object> objects = {
        {0, 0, 7, 9},    // a plant
        {1, 0, 3, 1},    // kinds 1 to 8 never reach the layer
        {2, 0, 3, 8},    //
        {3, 0, 5, 0},    // kind 0 does
        {4, 0, 1, 200},  // a negative kind, read as 200
        {5, 0, 2, 10},   // a plant, then written over by a later object
        {5, 0, 4, 12},   //
        {11, 0, 6, 11},  // column width + 7: the row's extra cells
        {12, 0, 6, 11},  // column width + 8: the next row's first cell
        {0, 5, 6, 11},   // last row
        {0, 6, 6, 11},   // past the end
        {65535, 65535, 1, 9},
    };
    const auto layer = rules::rng::plant_layer(4, 4, objects);
    ASSERT_EQ(layer.size(), 12u * 6u);
    std::vector<std::uint16_t> want(72, 0);
    want[0] = 9 * 256 + 7;
    want[3] = 5;
    want[4] = 200 * 256 + 1;
    want[5] = 12 * 256 + 4;
    want[11] = 11 * 256 + 6;
    want[12] = 11 * 256 + 6;
    want[60] = 11 * 256 + 6;
    EXPECT_EQ(layer, want);

    // A plant written over by a later non-plant is no plant.
    const std::vector<Object> covered = {{2, 1, 0, 9}, {2, 1, 0, 13}};
    Rng g{77};
    EXPECT_FALSE(g.jitter(4, rules::rng::plant_layer(4, 4, covered), false));
    EXPECT_EQ(g.state, 77u);
}

TEST(PlantLayer, MapsWithoutCellsHaveNone) {
    const std::vector<ka::kam::Object> one = {{0, 0, 0, 9}};
    // The layer is width + 8 by height + 2, so -8 and -2 are the sides at which the padded size
    // would reach 0. 65536 by 1025 is refused although both sides are positive. The smallest map,
    // 1 by 1, has 9 * 3 = 27 cells.
    const std::vector<std::pair<std::int32_t, std::int32_t>> sizes = {
        {0, 4},        {4, 0},       {-8, 4},      {4, -2},
        {-100, -100},  {I32_MAX, 0}, {0, I32_MAX}, {I32_MAX, I32_MAX},
        {65536, 1025},
    };
    for (const auto& [w, h] : sizes) {
        EXPECT_TRUE(rules::rng::plant_layer(w, h, one).empty()) << w << "x" << h;
    }
    EXPECT_EQ(rules::rng::plant_layer(1, 1, one).size(), 27u);
}

TEST(PlantLayer, LoadDraws) {
    // The one-plant layer, built from a map's objects.
    const std::vector<ka::kam::Object> objects = {{0, 0, 0, 9}, {3, 2, 0, 4}};
    const auto layer = rules::rng::plant_layer(4, 4, objects);
    const auto out = Rng::save_load_draws(4, layer, 2);
    EXPECT_EQ(out.offsets, (std::vector<std::int32_t>{569, 2914}));
    EXPECT_EQ(out.music, 26249);
    EXPECT_EQ(out.rng.state, 1720300270u);
}

TEST(TreeSway, TriangleWave) {
    struct Case {
        std::int64_t time_ms;
        std::int32_t phase;
        float sway;
    };
    // The step a is (floor(time_ms / 70) + phase) mod 51, kept in 0 to 50. The sway climbs by 0.2
    // a step from -2.5 at 0 to 2.5 at 25, then falls back to -2.5 at 50. For -71 ms the floor is
    // -2, so a is 49 and the sway is 2.5 - 24 * 0.2 = -2.3.
    const Case cases[] = {
        {0, 0, -2.5f},
        {25 * 70, 0, 2.5f},
        {24 * 70, 0, 2.3f},
        {51 * 70, 0, -2.5f},  // one period on
        {69, 0, -2.5f},       // within the first step
        {-70, 0, -2.5f},      // a = 50
        {-1, 0, -2.5f},       // floor, not toward 0: a = 50
        {-71, 0, -2.3f},      // a = 49
        {0, -1, -2.5f},       // a negative phase wraps up
        {0, 12, -0.1f},
        {0, 1000 * 51 + 25, 2.5f},
        {std::numeric_limits<std::int64_t>::min(), I32_MIN, 0.0f},
    };
    for (const Case& c : cases) {
        const float got = rules::rng::tree_sway(c.time_ms, c.phase);
        // For the smallest time and phase only the range is checked; the 0.0f in the table is not
        // compared.
        if (c.time_ms == std::numeric_limits<std::int64_t>::min()) {
            EXPECT_GE(got, -2.5f);
            EXPECT_LE(got, 2.5f);
        } else {
            EXPECT_NEAR(got, c.sway, 1e-5f) << c.time_ms << " " << c.phase;
        }
    }
}

}  // namespace
