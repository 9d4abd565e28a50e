// The mist: its MORVEK_MIST words through the display follower, its colour,
// the value noise and the two baked textures, and the three looks drawn on
// the offscreen window over a fog texture and the terrain layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "gfx/texture_factory.h"
#include "support/support.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/display/display_follow.h"
#include "ui/display/map_anim.h"
#include "ui/display/neighbours_fake.h"
#include "ui/map/ground/square_map.h"
#include "ui/map/ground/terrain_layer.h"
#include "ui/map/sky/mist.h"

namespace mist_test {

namespace mist = ui::mist;
using mist::MistMode;

// Runs each word through both parse and parse_env, so the two cannot drift apart. An unknown word,
// such as "cloud" without its s, counts as Off and not as an error.
TEST(MistWords, TrimmedAnyCase) {
    struct Case {
        const char* text;
        MistMode mode;
    };
    for (const Case& c :
         {Case{"Simple", MistMode::Flat}, Case{" FLAT\t", MistMode::Flat},
          Case{"1", MistMode::Clouds}, Case{"clouds", MistMode::Clouds},
          Case{"Billow", MistMode::Billows}, Case{"billows\n", MistMode::Billows},
          Case{"0", MistMode::Off}, Case{"off", MistMode::Off}, Case{"", MistMode::Off},
          Case{"cloud", MistMode::Off}, Case{"2", MistMode::Off}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mist::parse(c.text), c.mode);
        EXPECT_EQ(mist::env_mode::parse_env(c.text), c.mode);
    }
    // An unset variable stays nullopt, while an empty one parses to Off. The follower needs that
    // difference to know when the setting may decide.
    EXPECT_EQ(mist::env_mode::parse_env(std::nullopt), std::nullopt);
}

// The follower takes the environment's word over the setting `map_mist`.
TEST(MistWords, TheFollowerTakesTheWordOverTheSetting) {
    namespace d = ui::display;
    // A copy by value, since map_switches() hands out the shared switches that follow_settings
    // writes. The last line of the test puts the copy back for the tests that follow.
    const d::MapSwitches switches = d::map_switches();
    display_test::FakeNeighbours near;
    ui::audio::Settings settings;
    // Clouds is a mode that none of the set words below gives, so a result of Clouds can only come
    // from the setting.
    settings.map_mist = MistMode::Clouds;
    struct Case {
        std::optional<const char*> word;
        MistMode mode;
    };
    for (const Case& c :
         {Case{"Simple", MistMode::Flat}, Case{"0", MistMode::Off}, Case{"off", MistMode::Off},
          Case{"", MistMode::Off}, Case{std::nullopt, MistMode::Clouds}}) {
        SCOPED_TRACE(c.word.value_or("unset"));
        // The view points at a string literal, which outlives the call. The unset case builds an
        // empty Raw, not an empty string.
        const ui::env::Raw raw = c.word ? ui::env::Raw{std::string_view(*c.word)} : ui::env::Raw{};
        near.mist = mist::env_mode::parse_env(raw);
        d::follow_settings(settings, near);
        EXPECT_EQ(d::map_switches().mist, c.mode);
    }
    d::map_switches() = switches;
}

// The base colour is scaled by the ground's luminance over the base's own luminance, then each
// channel is held to 0..1. Without a ground luminance the base colour comes back as it is.
TEST(MistColour, BaseColoursAndTheGroundsLuminance) {
    const auto near = [](gfx::Vec3 a, gfx::Vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
        EXPECT_NEAR(a.z, b.z, 1e-6);
    };
    EXPECT_EQ(mist::colour(MistMode::Flat, std::nullopt), (gfx::Vec3{0.74f, 0.77f, 0.82f}));
    EXPECT_EQ(mist::colour(MistMode::Billows, std::nullopt), (gfx::Vec3{0.74f, 0.77f, 0.82f}));
    EXPECT_EQ(mist::colour(MistMode::Clouds, std::nullopt), (gfx::Vec3{0.93f, 0.94f, 0.96f}));
    // Here the ground is as bright as the base colour itself, so the factor is 1 and the base
    // comes back.
    near(mist::colour(MistMode::Flat, 0.767232f), {0.74f, 0.77f, 0.82f});
    near(mist::colour(MistMode::Clouds, 0.93931794f), {0.93f, 0.94f, 0.96f});
    // Half the luminance, half as bright.
    const gfx::Vec3 half = mist::colour(MistMode::Flat, 0.3835f);
    // 0.3835 / 0.767232 is about 0.49985, so red is 0.74 * 0.49985 = 0.3699. The tolerance covers
    // the small distance from an exact half.
    EXPECT_NEAR(half.x, 0.37f, 0.0005f);
    EXPECT_NEAR(half.y, 0.385f, 0.0005f);
    EXPECT_NEAR(half.z, 0.41f, 0.0005f);
    // The luminance is held to 0..1, each channel too.
    near(mist::colour(MistMode::Flat, -2.0f), {0, 0, 0});
    // The luminance 5 is held to 1 first, giving a factor of about 1.3034. Red becomes 0.9645,
    // while green (1.0036) and blue (1.0688) are cut to 1.
    near(mist::colour(MistMode::Flat, 5.0f), {0.74f / 0.767232f, 1, 1});
    near(mist::colour(MistMode::Flat, NAN), {0, 0, 0});
    // The Rec. 709 weights give the base colours' own luminances.
    EXPECT_NEAR(0.2126f * 0.74f + 0.7152f * 0.77f + 0.0722f * 0.82f, mist::GREY_BLUE_LUMA, 1e-6);
    EXPECT_NEAR(0.2126f * 0.93f + 0.7152f * 0.94f + 0.0722f * 0.96f, mist::CLOUD_WHITE_LUMA, 1e-6);
}

// The time is cut down to whole milliseconds, not rounded, and wrapped into 0 up to but not
// including 6400 s. The shaders' movement has to repeat over that same span, which
// NoJumpWhereTheClockWraps checks.
TEST(MistClock, WholeMillisecondsModuloSixtyFourHundredSeconds) {
    EXPECT_EQ(mist::clock_of(0.0), 0.0f);
    EXPECT_EQ(mist::clock_of(1.2345678), 1.234f);
    EXPECT_EQ(mist::clock_of(6400.0), 0.0f);
    EXPECT_EQ(mist::clock_of(6400.0009), 0.0f);
    // Rounding would give 6400 here, a value outside the loop. Floats near 6400 lie about 0.0005
    // apart, so 6399.999 can still be told from 6400.
    EXPECT_EQ(mist::clock_of(6399.9999), 6399.999f);
    EXPECT_EQ(mist::clock_of(6400.0 * 1000 + 12.5), 12.5f);
    // A day of play and a month: still within the loop.
    EXPECT_EQ(mist::clock_of(86400.25), 3200.25f);
    // Time before zero wraps to the end of the loop. A plain fmod would keep the minus sign and
    // give -0.5.
    EXPECT_EQ(mist::clock_of(-0.5), 6399.5f);
    EXPECT_EQ(mist::clock_of(NAN), 0.0f);
    EXPECT_LT(mist::clock_of(1e300), 6400.0f);
}

TEST(ValueNoise, LatticeCornersRepeatEverySixtyFourPoints) {
    // 16777216 is 2^24, so a numerator below it divides exactly in a float and the corners can be
    // compared with EXPECT_EQ. A change to the hash or to the use of the seed shows up here.
    EXPECT_EQ(mist::value_noise(0, 0, 1), 4041541.0f / 16777216.0f);
    EXPECT_EQ(mist::value_noise(5, 3, 2), 15791912.0f / 16777216.0f);
    EXPECT_EQ(mist::value_noise(63, 0, 1), 9917189.0f / 16777216.0f);
    EXPECT_EQ(mist::value_noise(1, 1, 7), 12745260.0f / 16777216.0f);
    // 69 = 5 + 64 and 67 = 3 + 64, so this is the same lattice corner. The next line steps back by
    // 64 instead, which needs a wrap that also works for negative coordinates.
    EXPECT_EQ(mist::value_noise(69, 67, 2), mist::value_noise(5, 3, 2));
    EXPECT_EQ(mist::value_noise(-59, -61, 2), mist::value_noise(5, 3, 2));
    // 12.25 and 40.75 are exact in binary, so moving them by 64 or 128 leaves the fraction, and
    // with it the blend, bit for bit the same.
    EXPECT_EQ(mist::value_noise(12.25f + 64, 40.75f - 128, 1),
              mist::value_noise(12.25f, 40.75f, 1));
    // Seeds give other fields; between corners the blend stays within them.
    EXPECT_NE(mist::value_noise(5, 3, 1), mist::value_noise(5, 3, 2));
    const float a = mist::value_noise(5, 3, 2);
    const float b = mist::value_noise(6, 3, 2);
    const float mid = mist::value_noise(5.5f, 3, 2);
    // Halfway between two corners the weights are equal, so the result is their mean.
    EXPECT_FLOAT_EQ(mid, (a + b) / 2);
    // Saturating floors and NaN as 0.
    EXPECT_EQ(mist::value_noise(NAN, 0, 1), mist::value_noise(0, 0, 1) * 0.0f + 0.0f);
    // 3e9 is past the range of a 32-bit int, where a plain cast of the floor would be undefined.
    // Only the range of the result is checked, as the exact value has no meaning here.
    const float far = mist::value_noise(3e9f, -3e9f, 1);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, 1.0f);
}

TEST(NoiseBake, SpansEveryByteAndTiles) {
    const std::vector<std::uint8_t> n = mist::bake_noise();
    // An ASSERT, because the reader below indexes the bytes without a bounds check.
    ASSERT_EQ(n.size(), 1024u * 1024 * 4);
    const auto at = [&](std::size_t x, std::size_t y, std::size_t c) {
        return int(n[(y * 1024 + x) * 4 + c]);
    };
    for (std::size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        int lo = 255;
        int hi = 0;
        int step = 0;  // the largest step between neighbours inside
        for (std::size_t y = 0; y < 1024; ++y)
            for (std::size_t x = 0; x < 1024; ++x) {
                lo = std::min(lo, at(x, y, c));
                hi = std::max(hi, at(x, y, c));
                if (x > 0) step = std::max(step, std::abs(at(x, y, c) - at(x - 1, y, c)));
                if (y > 0) step = std::max(step, std::abs(at(x, y, c) - at(x, y - 1, c)));
            }
        // Both ends of the byte range must be reached in each of the two channels.
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 255);
        // Column 1023 meets column 0 and row 1023 row 0 as neighbours do.
        int seam = 0;
        for (std::size_t i = 0; i < 1024; ++i) {
            seam = std::max(seam, std::abs(at(1023, i, c) - at(0, i, c)));
            seam = std::max(seam, std::abs(at(i, 1023, c) - at(i, 0, c)));
        }
        // The limit comes from the picture itself: the wrap may be no rougher than the roughest
        // step inside. The texture is sampled with Repeat, so a larger step would show as a line
        // in the mist.
        EXPECT_LE(seam, step);
    }
    // Red and green are independent fields; blue and alpha 255.
    int same = 0;
    for (std::size_t i = 0; i < 1024 * 1024; ++i) {
        same += n[i * 4] == n[i * 4 + 1];
        ASSERT_EQ(n[i * 4 + 2], 255);
        ASSERT_EQ(n[i * 4 + 3], 255);
    }
    // Two unrelated, evenly spread bytes would match about once in 256, or 4096 times here. The
    // limit of 52,428 leaves room for values that crowd together but still catches one field
    // copied into both channels.
    EXPECT_LT(same, 1024 * 1024 / 20);
    // A second bake must give the same bytes, so the noise may not depend on any state left by the
    // first.
    EXPECT_EQ(mist::bake_noise(), n);
}

// Fixed texels pin the hash, among them the far corner (63, 63). In each of them blue is 0 and
// alpha 255, so only red and green carry the value.
TEST(LatticeBake, TheSineHashSplitInTwoBytes) {
    const std::vector<std::uint8_t> l = mist::bake_lattice();
    ASSERT_EQ(l.size(), 64u * 64 * 4);
    const auto texel = [&](std::size_t x, std::size_t y) {
        const std::uint8_t* p = &l[(y * 64 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(texel(0, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(texel(1, 0), (std::array<int, 4>{82, 0, 0, 255}));
    EXPECT_EQ(texel(0, 1), (std::array<int, 4>{103, 128, 0, 255}));
    EXPECT_EQ(texel(5, 7), (std::array<int, 4>{184, 128, 0, 255}));
    EXPECT_EQ(texel(63, 63), (std::array<int, 4>{111, 0, 0, 255}));
}

// --- on the offscreen window ----------------------------------------------

constexpr int W = 320;
// With a map 20 cells wide, the 320 pixels of the window give 16 pixels to a cell, which is handy
// for working out the pixels probed below.
constexpr int H = 240;
constexpr std::uint32_t MW = terrain_test::SquareMap::W;
constexpr std::uint32_t MH = terrain_test::SquareMap::H;

namespace t = ui::terrain;

// The fog of a map explored in the middle: a lit oval fading out to the
// unexplored rim.
std::vector<std::uint8_t> explored_fog() {
    std::vector<std::uint8_t> fog(MW * MH * 4, 0);
    for (std::uint32_t y = 0; y < MH; ++y)
        for (std::uint32_t x = 0; x < MW; ++x) {
            // Measured from the cell's centre, in units of the oval's half width 7 and half height
            // 5. Cell (0, 0) gives -9.5 / 7 and -7 / 5, so r is about 1.95 and the corner is fully
            // dark.
            const float dx = (static_cast<float>(x) + 0.5f - 10.0f) / 7.0f;
            const float dy = (static_cast<float>(y) + 0.5f - 7.5f) / 5.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Lit up to r = 0.7, dark from r = 1.2, and a straight ramp between: r = 1.0 gives 0.6
            // and so an alpha of 153.
            const float d = std::clamp((r - 0.7f) / 0.5f, 0.0f, 1.0f);
            fog[(y * MW + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(d * 255.0f));
        }
    return fog;
}

// A fog of one darkness everywhere.
std::vector<std::uint8_t> even_fog(std::uint8_t alpha) {
    std::vector<std::uint8_t> fog(MW * MH * 4, 0);
    // Starts at 3 and steps by 4 to touch alpha alone. The colour stays black, which is what shows
    // when the fog is drawn bare.
    for (std::size_t i = 3; i < fog.size(); i += 4) fog[i] = alpha;
    return fog;
}

// The largest difference in a colour channel, with alpha left out. Both images must have the same
// size, since b is indexed by a's length.
int most_apart(const gfx::Image& a, const gfx::Image& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        if (i % 4 != 3) most = std::max(most, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
    return most;
}

const MistMode LOOKS[] = {MistMode::Flat, MistMode::Clouds, MistMode::Billows};

// The names also form the file names of the reviewed pictures, so changing one changes which
// picture a look is compared with.
const char* name_of(MistMode m) {
    switch (m) {
        case MistMode::Flat:
            return "flat";
        case MistMode::Clouds:
            return "clouds";
        case MistMode::Billows:
            return "billows";
        case MistMode::Off:
            break;
    }
    return "off";
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The fragment shader uses an undeclared name and cannot compile, so this stands in for a loader
// whose shader fails.
mist::MaterialResult broken() {
    return gfx::load_material("#version 100\nvoid main() { gl_Position = vec4(0.0); }\n",
                              "#version 100\nvoid main() { gl_FragColor = nothing; }\n", {});
}

// One window serves the whole suite, while the switches, the clock and the mist's slots are
// process-wide. SetUp and TearDown therefore bring them back to a known state around each test; a
// new test that changes another shared value must restore it there too.
class MistDraw : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        ASSERT_TRUE(gfx::window_open());
        gfx::next_frame();
        switches = ui::display::map_switches();
        // The clock stands still at a chosen time, which the tests set through STEP. Two draws at
        // the same time can then be compared pixel by pixel.
        ui::clock::SHOT = true;
        ui::clock::FRAMES = 1;
        ui::map_anim::clock_state() = {};
        // The base colours: no ground luminance left from a map drawn before.
        mist::GROUND_LUMA.slot().reset();
        at(100.0);
    }
    // The loaders are put back and the three material slots emptied together. Otherwise a failed
    // load from one test would stay in its slot and the next test would draw without its shader.
    void TearDown() override {
        ui::display::map_switches() = switches;
        ui::clock::SHOT = false;
        ui::clock::STEP = 1.0 / 60.0;
        ui::clock::FRAMES = 0;
        ui::map_anim::clock_state() = {};
        mist::GROUND_LUMA.slot().reset();
        mist::LOADERS.slot() = {};
        mist::PLAIN.slot().reset();
        mist::CLOUD.slot().reset();
        mist::BILLOWS.slot().reset();
        ui::display::DP.store(0.0f);
    }
    // The map animation clock at `seconds`.
    static void at(double seconds) { ui::clock::STEP = seconds; }

    // mist::draw takes no look as an argument, so the switch has to be set before the call. It
    // stays set afterwards, until the next draw or TearDown.
    gfx::Image drawn(MistMode look, const gfx::Texture& fog, gfx::Color under,
                     std::optional<gfx::Rect> source = std::nullopt, gfx::Vec3 light = {1, 1, 1}) {
        ui::display::map_switches().mist = look;
        gfx::clear_background(under);
        mist::draw(fog, {0, 0, float(W), float(H)}, source, light);
        return gfx::read_screen();
    }

    ui::display::MapSwitches switches;
};

TEST_F(MistDraw, TheBakedTexturesOnceAWindow) {
    const gfx::Texture noise = mist::noise();
    EXPECT_EQ(mist::noise(), noise);
    EXPECT_EQ(noise.width(), 1024u);
    EXPECT_EQ(noise.height(), 1024u);
    // Repeat relies on the baked noise meeting itself at its edges, as SpansEveryByteAndTiles
    // checks.
    EXPECT_EQ(noise.wrap(), gfx::Wrap::Repeat);
    EXPECT_EQ(noise.filter(), gfx::Filter::Linear);
    EXPECT_TRUE(noise.mipmapped());
    EXPECT_TRUE(noise.current());
    const gfx::Texture lattice = mist::lattice();
    EXPECT_EQ(mist::lattice(), lattice);
    EXPECT_EQ(lattice.width(), 64u);
    // The lattice holds one value split over two bytes. Linear filtering would blend each byte on
    // its own and give values that belong to no texel.
    EXPECT_EQ(lattice.filter(), gfx::Filter::Nearest);
    EXPECT_EQ(lattice.read().bytes, mist::bake_lattice());
}

TEST_F(MistDraw, OffDrawsNothingAndLitLandStaysAsItWas) {
    // Alpha 0 is fully explored land. The magenta ground, 0xff00ffff as red, green, blue and
    // alpha, is far from the mist's colours, so a stray touch is easy to see.
    const gfx::Texture lit = gfx::Texture::make(MW, MH, even_fog(0));
    const gfx::Image off =
        drawn(MistMode::Off, gfx::Texture::make(MW, MH, even_fog(255)), gfx::Color{1, 0, 1, 1});
    EXPECT_EQ(off.pixel(10, 10), 0xff00ffffu);
    for (MistMode look : LOOKS) {
        SCOPED_TRACE(name_of(look));
        const gfx::Image image = drawn(look, lit, gfx::Color{1, 0, 1, 1});
        int touched = 0;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) touched += image.pixel(x, y) != 0xff00ffffu;
        EXPECT_EQ(touched, 0);
    }
}

TEST_F(MistDraw, DarknessFromNinetyNineAndAHalfIsOpaqueInEveryLook) {
    // 254 / 255 = 0.996: the background must not show through.
    const gfx::Texture dark = gfx::Texture::make(MW, MH, even_fog(254));
    for (MistMode look : LOOKS) {
        SCOPED_TRACE(name_of(look));
        // The same frame over black and over white: whatever shines through makes the two differ.
        // One step is allowed for rounding.
        const gfx::Image on_black = drawn(look, dark, gfx::BLACK);
        const gfx::Image on_white = drawn(look, dark, gfx::WHITE);
        EXPECT_LE(most_apart(on_black, on_white), 1);
        if (look == MistMode::Flat) {
            // 0.74 * 255 = 188.7 rounds to 0xbd, 0.77 * 255 = 196.35 to 0xc4 and 0.82 * 255 =
            // 209.1 to 0xd1.
            EXPECT_EQ(on_black.pixel(50, 50), 0xbdc4d1ffu);  // (0.74, 0.77, 0.82)
        }
    }
    // Below it the plain look lets the land show.
    const gfx::Texture half = gfx::Texture::make(MW, MH, even_fog(128));
    EXPECT_GT(most_apart(drawn(MistMode::Flat, half, gfx::BLACK),
                         drawn(MistMode::Flat, half, gfx::WHITE)),
              100);
}

TEST_F(MistDraw, ASourcePastTheFogIsDarkThere) {
    const gfx::Texture lit = gfx::Texture::make(MW, MH, even_fog(0));
    for (MistMode look : LOOKS) {
        SCOPED_TRACE(name_of(look));
        // Two cells past each side: the outer band is unexplored land.
        const gfx::Image open =
            drawn(look, lit, gfx::Color{1, 0, 1, 1}, gfx::Rect{-2, -2, MW + 4.0f, MH + 4.0f});
        // 24 cells now span 320 pixels, about 13.3 each, so pixel 3 lies near cell -1.7, outside
        // the fog. The window's middle still falls on cell 10, which is lit.
        EXPECT_NE(open.pixel(3, 3), 0xff00ffffu);
        EXPECT_NE(open.pixel(W - 3, H - 3), 0xff00ffffu);
        EXPECT_EQ(open.pixel(W / 2, H / 2), 0xff00ffffu);
        // Inside the texture: its edge texels, lit.
        const gfx::Image inside =
            drawn(look, lit, gfx::Color{1, 0, 1, 1}, gfx::Rect{0, 0, float(MW), float(MH)});
        EXPECT_EQ(inside.pixel(3, 3), 0xff00ffffu);
    }
    // open_of tells whether the source reaches past the fog: 1 if it does on some side, 0 if not.
    // No source means the whole texture, and a source that ends exactly on the edge still counts
    // as inside.
    EXPECT_EQ(mist::open_of(lit, std::nullopt), 0.0f);
    EXPECT_EQ(mist::open_of(lit, gfx::Rect{0, 0, 20, 15}), 0.0f);
    EXPECT_EQ(mist::open_of(lit, gfx::Rect{0, 0, 20.5f, 15}), 1.0f);
    EXPECT_EQ(mist::open_of(lit, gfx::Rect{0, -0.1f, 10, 10}), 1.0f);
}

TEST_F(MistDraw, NoJumpWhereTheClockWraps) {
    const gfx::Texture fog = gfx::Texture::make(MW, MH, even_fog(200));
    for (MistMode look : {MistMode::Clouds, MistMode::Billows}) {
        SCOPED_TRACE(name_of(look));
        // One frame before the wrap against the wrap: no more apart than two
        // frames far from it.
        at(6400.0 - 1.0 / 60.0);
        const gfx::Image before = drawn(look, fog, gfx::BLACK);
        at(6400.0);
        const gfx::Image wrapped = drawn(look, fog, gfx::BLACK);
        at(0.0);
        const gfx::Image start = drawn(look, fog, gfx::BLACK);
        at(3000.0);
        const gfx::Image a = drawn(look, fog, gfx::BLACK);
        at(3000.0 + 1.0 / 60.0);
        const gfx::Image b = drawn(look, fog, gfx::BLACK);
        // 6400 and 0 are the same clock value, so the pictures must be identical.
        EXPECT_EQ(most_apart(wrapped, start), 0);
        // The normal movement between two frames, taken at 3000 s, sets the limit, with 2 steps to
        // spare. A pattern that does not close over 6400 s would jump by more.
        EXPECT_LE(most_apart(before, wrapped), most_apart(a, b) + 2);
        // Without this a mist that stands still would pass the two checks above.
        EXPECT_GT(most_apart(a, start), 2);  // it does move
    }
}

TEST_F(MistDraw, AShaderThatFailsIsLoggedOnceAndTheFogStillDraws) {
    const gfx::Texture fog = gfx::Texture::make(MW, MH, even_fog(255));
    struct Case {
        MistMode look;
        const char* line;
    };
    // The material slots are still empty here, as TearDown resets them after each test, so the
    // first draw of each look calls its broken loader.
    mist::LOADERS.slot() = {broken, broken, broken};
    for (const Case& c : {Case{MistMode::Flat, "mist: the plain shader does not load: "},
                          Case{MistMode::Clouds, "mist: the cloud shader does not load: "},
                          Case{MistMode::Billows, "mist: the billows shader does not load: "}}) {
        SCOPED_TRACE(name_of(c.look));
        testing::internal::CaptureStderr();
        const gfx::Image one = drawn(c.look, fog, gfx::WHITE);
        const gfx::Image two = drawn(c.look, fog, gfx::WHITE);
        const std::string log = testing::internal::GetCapturedStderr();
        // Two draws but one line: the failure must be remembered, or the log would grow with each
        // frame.
        EXPECT_EQ(count_of(log, c.line), 1) << log;
        // The bare fog: black where unexplored.
        EXPECT_EQ(one.pixel(40, 40), 0x000000ffu);
        EXPECT_EQ(two, one);
    }
}

TEST_F(MistDraw, BillowsTakeTwoSheetsOnASmallDisplay) {
    const gfx::Texture fog = gfx::Texture::make(MW, MH, even_fog(255));
    const gfx::Image three = drawn(MistMode::Billows, fog, gfx::BLACK);
    // SetUp leaves the display scale alone and TearDown stores 0, so the picture above was drawn
    // without this value. Storing 1 must switch the look to fewer sheets.
    ui::display::DP.store(1.0f);
    const gfx::Image two = drawn(MistMode::Billows, fog, gfx::BLACK);
    gfx::clear_background(gfx::BLACK);
    // Draws with the sheet count given outright, at the same clock, so the picture must match the
    // one chosen through the display scale exactly.
    mist::draw_billows(fog, {0, 0, float(W), float(H)}, std::nullopt, 2.0f, {1, 1, 1});
    EXPECT_EQ(gfx::read_screen(), two);
    EXPECT_GT(most_apart(two, three), 2);
}

// Each look over the terrain layer's map with a lit middle, at noon and
// with an evening light over a dark ground's colour.
TEST_F(MistDraw, LooksOverTheGroundToReview) {
    // Declared before the layer, which is given a pointer to it. Locals are destroyed in reverse
    // order, so the layer goes first.
    gfx::GlTextures textures;
    t::Surfaces s;
    for (std::uint8_t k = 0; k < 16; ++k) s[k] = terrain_test::checker_surface(k, 18);
    t::LayerPorts ports;
    ports.textures = &textures;
    ports.limit = textures.max_texture_size();
    ports.options = t::Options{};
    auto layer = t::TerrainLayer::make(std::move(ports), s, t::FALLBACK_COLOURS, {});
    ASSERT_NE(layer, nullptr);
    const std::vector<std::uint8_t> cells = terrain_test::SquareMap().cells;
    t::DrawView v;
    v.dest = {0, 0, float(W), float(H)};
    v.view = {0.0f, 0.0f, float(MW), float(MH)};
    v.cell_px = {32.0f, 22.0f};
    v.time_ms = 1234;
    const gfx::Texture fog = gfx::Texture::make(MW, MH, explored_fog());
    at(1234.5);
    for (MistMode look : LOOKS) {
        SCOPED_TRACE(name_of(look));
        ui::display::map_switches().mist = look;
        gfx::clear_background(gfx::BLACK);
        layer->draw(cells, MW, MH, v, t::TerrainPass::Full, {});
        mist::draw(fog, {0, 0, float(W), float(H)}, std::nullopt, {1, 1, 1});
        const gfx::Image shot = gfx::read_screen();
        gfx_test::same_as_reviewed(shot, std::string("ui/map/sky/mist_") + name_of(look) + ".png");
        // The lit middle shows the ground; the rim is all mist.
        EXPECT_EQ(shot.pixel(W / 2 + 8, H / 2 + 8), [&] {
            // Draws the ground alone to get the expected pixel, which wipes the window; the shot
            // was read before that. Pixel (168, 128) is at cell (10.5, 8), well inside the lit
            // part of the oval.
            gfx::clear_background(gfx::BLACK);
            layer->draw(cells, MW, MH, v, t::TerrainPass::Full, {});
            return gfx::read_screen().pixel(W / 2 + 8, H / 2 + 8);
        }());
    }
    // Evening light over a dark ground: the mist follows both.
    mist::GROUND_LUMA.slot() = 0.3f;
    // The ground's luminance of 0.3 scales the cloud white by 0.3 / 0.939318, about 0.32, to
    // roughly (0.297, 0.300, 0.307) before the light is applied. TearDown clears it again.
    ui::display::map_switches().mist = MistMode::Clouds;
    gfx::clear_background(gfx::BLACK);
    layer->draw(cells, MW, MH, v, t::TerrainPass::Full, {});
    mist::draw(fog, {0, 0, float(W), float(H)}, std::nullopt, {1.0f, 0.72f, 0.5f});
    gfx_test::same_as_reviewed(gfx::read_screen(), "ui/map/sky/mist_clouds_evening.png");
}

}  // namespace mist_test
