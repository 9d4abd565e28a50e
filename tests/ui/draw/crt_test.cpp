// The old-monitor effect: overrides, uniforms, the pointer, the shader's
// define, and screenshots of the screen pass at each quality.
#include "ui/draw/crt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/draw/render_cache.h"

namespace {

using ui::crt::Quality;
using ui::crt::Strength;

// Covers the old-monitor effect in two halves. The first needs no window: it checks how texts and
// settings combine into effective values, what numbers go to the shader, how the pointer is bent
// and where the quality define is inserted. The second shares one test window, draws a known
// frame, sends it through the pass and reads pixels back. The setting, the active flag and the
// frame target are shared slots, so tests that change them set them back, and each `frame_start`
// is paired with a `frame_end`.
TEST(CrtSwitch, EnvironmentTexts) {
    struct Case {
        ui::crt::Raw strength, quality, curve, passthrough;
        std::optional<Strength> want_strength;
        std::optional<Quality> want_quality;
        std::optional<bool> want_curve;
        bool want_passthrough;
    };
    // Surrounding spaces and letter case do not matter for the words. An unknown word leaves its
    // override unset, and "true" or "yes" do not count as "1".
    const Case cases[] = {
        {" Strong ", " HIGH", " 1 ", "1", Strength::Strong, Quality::High, true, true},
        {"strong2", "best", "true", "yes", std::nullopt, std::nullopt, std::nullopt, false},
        {"", "fast", "0", std::nullopt, std::nullopt, Quality::Fast, false, false},
        {"off", std::nullopt, std::nullopt, " 1", Strength::Off, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const ui::crt::Switch s =
            ui::crt::parse_switch(c.strength, c.quality, c.curve, c.passthrough);
        EXPECT_EQ(s.strength, c.want_strength) << c.strength.value_or("(unset)");
        EXPECT_EQ(s.quality, c.want_quality) << c.quality.value_or("(unset)");
        EXPECT_EQ(s.curve, c.want_curve) << c.curve.value_or("(unset)");
        EXPECT_EQ(s.passthrough, c.want_passthrough);
    }
}

TEST(CrtSwitch, EffectiveValues) {
    const ui::crt::Setting setting{true, Strength::Light, std::nullopt};
    // With no override set, every value comes from the setting, whose first field is the curve.
    ui::crt::Effective e = ui::crt::effective({}, setting);
    EXPECT_EQ(e.strength, Strength::Light);
    EXPECT_EQ(e.quality, Quality::Normal);  // no quality reads as Normal
    EXPECT_TRUE(e.curve);
    // Each override differs from the setting, so this shows that all of them win over it,
    // including a curve switched off.
    e = ui::crt::effective({Strength::Strong, Quality::Fast, false, true}, setting);
    EXPECT_EQ(e.strength, Strength::Strong);
    EXPECT_EQ(e.quality, Quality::Fast);
    EXPECT_FALSE(e.curve);
    EXPECT_TRUE(e.passthrough);
}

TEST(CrtUniforms, StrongHighCurvedAt2560x1440) {
    const ui::crt::Effective e{Strength::Strong, Quality::High, true, false};
    // The glow image has a quarter of each side: 2560 / 4 = 640 and 1440 / 4 = 360.
    const auto [gw, gh] = ui::crt::glow_size(2560, 1440);
    EXPECT_EQ(gw, 640u);
    EXPECT_EQ(gh, 360u);
    const ui::crt::Uniforms u = ui::crt::uniforms(e, 2560, 1440, 1.0f, 640, 360);
    // The scanline period grows with the height: 3 at 720 rows, 4 at 1440 and 6 at 2160.
    EXPECT_EQ(u.period, 4.0f);
    EXPECT_FLOAT_EQ(u.corner_px, 43.2f);
    EXPECT_FLOAT_EQ(u.mask, 0.25f);
    EXPECT_FLOAT_EQ(u.boost, 1.27f);
    EXPECT_FLOAT_EQ(u.scan, 0.55f);
    EXPECT_FLOAT_EQ(u.vignette, 0.28f);
    EXPECT_FLOAT_EQ(u.curve, 0.04f);
    EXPECT_FLOAT_EQ(u.glow_amt, 0.22f);
    EXPECT_FLOAT_EQ(u.conv_px, 1.0f);
    // The size of one texel in the glow image, not on the screen.
    EXPECT_FLOAT_EQ(u.glow_texel.x, 1.0f / 640);
    EXPECT_EQ(u.screen.x, 2560.0f);

    const ui::crt::Uniforms sharp = ui::crt::uniforms(e, 2560, 1440, 2.0f, 640, 360);
    EXPECT_EQ(sharp.mask, 0.0f);  // no mask at display scale 2
    // Dropping the mask also lowers the boost, from 1.27 to 1.22.
    EXPECT_FLOAT_EQ(sharp.boost, 1.22f);

    // The fast quality has no mask, glow or colour shift, and with the curve off there is no
    // rounded corner either.
    const ui::crt::Effective fast{Strength::Normal, Quality::Fast, false, false};
    const ui::crt::Uniforms f = ui::crt::uniforms(fast, 1280, 720, 1.0f, 1280, 720);
    EXPECT_EQ(f.period, 3.0f);
    EXPECT_EQ(f.mask, 0.0f);
    EXPECT_EQ(f.glow_amt, 0.0f);
    EXPECT_EQ(f.conv_px, 0.0f);
    EXPECT_EQ(f.corner_px, 0.0f);
    EXPECT_EQ(ui::crt::uniforms(fast, 3840, 2160, 1.0f, 1, 1).period, 6.0f);
    // A quarter of 1 or 3 would round down to 0, so each side is held at 1 or more.
    EXPECT_EQ(ui::crt::glow_size(1, 3), (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
}

TEST(CrtPointer, CurvatureMapping) {
    // The centre is the fixed point of the bend; other points move outwards from it.
    const gfx::Vec2 centre = ui::crt::curve_point(500, 300, 1000, 600);
    EXPECT_FLOAT_EQ(centre.x, 500.0f);
    EXPECT_FLOAT_EQ(centre.y, 300.0f);
    // The offset from the centre grows by 1.04, which puts x at -20 on a width of 1000, and the
    // clamp brings it back to 0.
    const gfx::Vec2 corner = ui::crt::curve_point(0, 0, 1000, 600);  // -0.02 w before the clamp
    EXPECT_EQ(corner.x, 0.0f);
    EXPECT_EQ(corner.y, 0.0f);
    const gfx::Vec2 inner = ui::crt::curve_point(250, 150, 1000, 600);
    // Halfway out, the offset of -0.5 grows by 1.01 to -0.505, so x moves from 250 to 247.5.
    EXPECT_FLOAT_EQ(inner.x, ((0.04f * 0.25f + 1.0f) * -0.5f * 0.5f + 0.5f) * 1000.0f);
    // Set here explicitly because the slot is shared; `pointer` bends its point only while the
    // effect is active.
    ui::crt::ACTIVE.slot() = false;
    const gfx::Vec2 off = ui::crt::pointer(12.5f, 7.25f);  // the effect off: unchanged
    EXPECT_EQ(off.x, 12.5f);
    EXPECT_EQ(off.y, 7.25f);
}

TEST(CrtShader, DefineInsertedOnce) {
    const std::string s =
        ui::crt::with_define("#version 100\n// #version 100\n#version 100\n", Quality::High);
    // The define goes after the first version line only, because GLSL wants `#version` ahead of
    // other directives. Later copies of the text, in a comment or not, are left alone.
    EXPECT_EQ(s, "#version 100\n#define QUALITY 2\n// #version 100\n#version 100\n");
    for (const Quality q : {Quality::Fast, Quality::Normal, Quality::High}) {
        const std::string f = ui::crt::fragment(q);
        const std::string define = "#define QUALITY " + std::to_string(static_cast<int>(q));
        EXPECT_EQ(f.find("#define QUALITY"), f.rfind("#define QUALITY"));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the source begins with these two lines.
        EXPECT_EQ(f.rfind("#version 100\n" + define + "\n", 0), 0u);
    }
}

TEST(CrtLabels, Texts) {
    EXPECT_EQ(ui::crt::label(Quality::Normal), "Normal quality");
    EXPECT_EQ(ui::crt::label(Strength::Strong), "Strong");
    EXPECT_EQ(ui::crt::name(Quality::High), "High");
}

class CrtWindow : public ::testing::Test {
  protected:
    static constexpr int W = 160;
    static constexpr int H = 120;
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(W, H));
        // Materials belong to the window they were made with.
        ui::render_cache::COPY.slot().reset();
    }
    // Everything made with this window is dropped while it is still open, and the redirect is
    // lifted so that no later drawing goes to a released target.
    static void TearDownTestSuite() {
        ui::crt::TARGET.slot().reset();
        ui::crt::GLOW.slot().reset();
        ui::crt::MATERIALS.slot() = {};
        ui::crt::DOWN.slot().reset();
        ui::render_cache::set_screen_target(std::nullopt);
        ui::render_cache::COPY.slot().reset();
        gfx::close_window();
    }

    // A frame of grey with a white square, drawn into a target of the window's size.
    static gfx::RenderTarget frame() {
        const auto target =
            gfx::RenderTarget::make(static_cast<std::uint32_t>(gfx::drawable_width()),
                                    static_cast<std::uint32_t>(gfx::drawable_height()));
        ui::render_cache::fill(target, [] {
            gfx::clear_background({0.6f, 0.6f, 0.6f, 1});
            gfx::draw_rectangle(60, 40, 40, 40, gfx::WHITE);
            gfx::draw_rectangle(0, 0, 20, 20, {1, 0, 0, 1});
        });
        return target;
    }

    static gfx::Image shoot(const ui::crt::Effective& e, const char* file) {
        gfx::next_frame();
        gfx::set_default_camera();
        // Blue appears in neither the frame nor the expected corners, so a pixel the pass failed
        // to cover would stand out.
        gfx::clear_background({0, 0, 1, 1});
        const gfx::RenderTarget target = frame();
        // Filling the target had its own drawing state, so the camera is set again for the pass to
        // the screen.
        gfx::set_default_camera();
        ui::crt::detail::present(target, e);
        gfx::Image shot = gfx::read_screen();
        // Pictures are written only when the variable names a directory; the checks do not depend
        // on them.
        if (const char* dir = std::getenv("MORVEK_TEST_SHOTS")) {
            (void)gfx::write_png(std::filesystem::path(dir) / file, shot);
        }
        return shot;
    }
};

// Pixels are packed with red in the top byte and alpha in the lowest. Alpha is left out of the
// average, so pure red, 0xff0000ff, gives 255 / 3 = 85.
std::uint32_t grey(const gfx::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t p = image.pixel(x, y);
    return ((p >> 24) + ((p >> 16) & 0xff) + ((p >> 8) & 0xff)) / 3;
}

TEST_F(CrtWindow, QualitiesAtCornersAndScanlines) {
    for (const Quality q : {Quality::Fast, Quality::Normal, Quality::High}) {
        SCOPED_TRACE(std::string(ui::crt::name(q)));
        // Stops here if the shader for this quality cannot be made, before any pixel is compared.
        ASSERT_TRUE(ui::crt::detail::material(q));
        const std::string file = "crt-" + std::string(ui::crt::name(q)) + ".png";
        const gfx::Image shot = shoot({Strength::Strong, q, true, false}, file.c_str());
        const std::uint32_t w = shot.width;
        const std::uint32_t h = shot.height;
        // Black outside the rounded corners, on all four.
        for (const auto& [x, y] : {std::pair{0u, 0u}, {w - 1, 0u}, {0u, h - 1}, {w - 1, h - 1}}) {
            // Shifting out the alpha byte leaves the three colours, which must all be zero.
            EXPECT_EQ(shot.pixel(x, y) >> 8, 0u) << x << ", " << y;
        }
        // Scanlines of period 3 (the target is under 1080 high): rows a period
        // apart alike, rows within one period not.
        const std::uint32_t x = w / 4;  // on the grey
        // At 160 x 120 this is column 40, row 60: between the red corner and the white square, so
        // only the scanlines vary the brightness.
        const std::uint32_t y = h / 2;
        // Starts at the opposite extremes, so the first row sets both.
        std::uint32_t lo = 255;
        std::uint32_t hi = 0;
        for (std::uint32_t r = y; r < y + 3; ++r) {
            EXPECT_NEAR(static_cast<int>(grey(shot, x, r)), static_cast<int>(grey(shot, x, r + 3)),
                        3)
                << r;
            lo = std::min(lo, grey(shot, x, r));
            hi = std::max(hi, grey(shot, x, r));
        }
        // Guards against a flat picture, which would pass the comparison of rows a period apart.
        EXPECT_GT(hi - lo, 10u);
    }
}

// Passthrough wins over the strongest settings. The same frame is drawn again into a new target
// and compared byte for byte with the screen, so both images must also agree in size and row
// order.
TEST_F(CrtWindow, PassthroughIsTheFrame) {
    const gfx::Image shot = shoot({Strength::Strong, Quality::High, true, true}, "crt-pass.png");
    gfx::next_frame();
    const gfx::RenderTarget target = frame();
    gfx::Image plain = target.read_pixels();
    ASSERT_EQ(plain.width, shot.width);
    ASSERT_EQ(plain.height, shot.height);
    EXPECT_TRUE(plain.bytes == shot.bytes);
}

TEST_F(CrtWindow, FrameStartAndEndWithTheEffectOff) {
    ui::crt::SETTING.slot() = {};
    ui::crt::frame_start();
    EXPECT_FALSE(ui::crt::ACTIVE.slot());
    // With the effect off there is no redirect: drawing goes straight to the screen and there is
    // no target image to read.
    EXPECT_FALSE(ui::render_cache::screen_target());
    EXPECT_FALSE(ui::crt::target_image());
    ui::crt::frame_end();
}

TEST_F(CrtWindow, FrameStartRedirectsAndTargetImageIsTopFirst) {
    ui::crt::SETTING.slot() = {false, Strength::Light, Quality::Fast};
    gfx::next_frame();
    ui::crt::frame_start();
    ASSERT_TRUE(ui::crt::ACTIVE.slot());
    ASSERT_TRUE(ui::render_cache::screen_target());
    const std::uint64_t first = ui::crt::TARGET.slot()->id();
    // Drawn with no target named, so the strip reaches the effect's target only through the
    // redirect.
    gfx::draw_rectangle(0, 0, W, 10, {1, 0, 0, 1});
    const auto image = ui::crt::target_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(2, 1), 0xff0000ffu);
    // The strip covers the top ten rows. If the image came bottom row first, the red and the black
    // would change places.
    EXPECT_EQ(image->pixel(2, image->height - 2), 0x000000ffu);
    ui::crt::frame_end();
    EXPECT_FALSE(ui::crt::ACTIVE.slot());
    EXPECT_FALSE(ui::render_cache::screen_target());
    ui::crt::frame_start();
    // The id tells whether the target was made anew; reusing it saves an allocation every frame.
    EXPECT_EQ(ui::crt::TARGET.slot()->id(), first);  // kept at the same size
    ui::crt::frame_end();
    ui::crt::SETTING.slot() = {};
}

}  // namespace
