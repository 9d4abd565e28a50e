// Window surfaces: the pixel work by its tables, the surface cache on a
// temporary install and the filled backgrounds read back.
#include "ui/kit/chrome/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "gfx/window.h"
#include "ui/core/frame_state.h"
#include "ui/draw/render_cache.h"
#include "ui/kit/chrome/chrome_fixture.h"
#include "ui/kit/chrome/tiled.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using chrome_test::bmp;
using chrome_test::Px;
using chrome_test::screen_at;
using ka::gfx::Image;

// Checks surfaces from the bytes up: the pixel functions on small images against worked values,
// the texture cache by ids and decode counts, and finished surfaces read back from a window. The
// pixel tests need no window; they build an image, change it in place or derive a strip from it,
// and compare bytes. The Surfaces tests take their window, install and decode counter from
// ChromeWindow. The marble noise joins the two halves, as the drawn fallback is compared with
// noise computed afresh.
Image pixel(Px px) {
    Image img = Image::blank(1, 1);
    std::copy(px.begin(), px.end(), img.rgba.begin());
    return img;
}

Px first(const Image& img) {
    return {img.rgba[0], img.rgba[1], img.rgba[2], img.rgba[3]};
}

TEST(ChromeSurfacePixels, ToneCurves) {
    // The expected values fit gain x (v / 255) ^ exponent x 255, capped at 255 and cut to a whole
    // number. For 128 that is 1.007 x 0.4704 x 255 = 120.8, so 120; for 255 it is 256.8, so 255.
    const auto light = chrome::tone_curve(1.007f, 1.0f / 0.914f);
    EXPECT_EQ(light[255], 255);
    EXPECT_EQ(light[128], 120);
    EXPECT_EQ(light[0], 0);
    EXPECT_EQ(chrome::tone_curve(1.057f, 1.0f / 0.805f)[128], 114);
    EXPECT_EQ(chrome::tone_curve(1.07f, 1.0f / 1.167f)[128], 151);

    // With false the light curve applies, hence 120 as above. The odd alpha of 17 shows that alpha
    // passes through untouched.
    Image paper = pixel({128, 0, 255, 17});
    chrome::paper_pixels(paper, false);
    EXPECT_EQ(first(paper), (Px{120, 0, 255, 17}));
}

TEST(ChromeSurfacePixels, QuestBorderAlpha) {
    // The alphas fit the brightest channel over 22, capped: 11 gives 127.5, cut to 127, and 22 or
    // more gives 255. The source's own alpha has no say, as black with 255 ends at 0 and red with
    // 0 ends at 255.
    const std::vector<std::pair<Px, std::uint8_t>> cases{
        {{0, 0, 0, 255}, 0}, {{10, 11, 5, 255}, 127}, {{0, 22, 0, 9}, 255}, {{200, 0, 0, 0}, 255}};
    for (const auto& [in, alpha] : cases) {
        Image img = pixel(in);
        chrome::quest_border_pixels(img);
        EXPECT_EQ(img.rgba[3], alpha);
    }
    // The colour goes through the 1.07 curve, which takes 128 to 151, while the grey is bright
    // enough for full alpha.
    Image grey = pixel({128, 128, 128, 255});
    chrome::quest_border_pixels(grey);
    EXPECT_EQ(first(grey), (Px{151, 151, 151, 255}));
}

TEST(ChromeSurfacePixels, BoxPaperAndStrips) {
    Image box = pixel({200, 150, 160, 99});
    chrome::box_paper_pixels(box);
    EXPECT_EQ(first(box), (Px{49, 12, 0, 99}));

    // A 200-wide source whose red is the column: the named strip starts at
    // x = 20 (220 mod 200) and wraps at the right edge.
    Image src = Image::blank(200, 80);
    for (std::uint32_t y = 0; y < 80; ++y) {
        for (std::uint32_t x = 0; x < 200; ++x) {
            std::uint8_t* p = src.rgba.data() + (y * 200 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = 255;
        }
    }
    const Image named = chrome::strip_pixels(src, 2);
    ASSERT_EQ(named.width, 94u);
    ASSERT_EQ(named.height, 39u);
    // The expected pixel takes the steps in order: quantise the source, apply the integer
    // formulas, quantise again. Rounding happens at both ends, so leaving out either quantising
    // could shift the result.
    Image expect = pixel({20, 255, 0, 255});
    ka::gfx::quantize_565(expect);
    const std::int32_t c1 = expect.rgba[0];
    const std::int32_t c2 = expect.rgba[1];
    // The source's red feeds the blue output and its green stays green. Red 20 quantises to 16,
    // and 16 x 2790 / 1024 = 43 less 517 is negative, so max holds it at 0 before the cast to a
    // byte could wrap it.
    Image named0 = pixel({0, static_cast<std::uint8_t>(std::max(c2 * 1394 / 1024 - 196, 0)),
                          static_cast<std::uint8_t>(std::max(c1 * 2790 / 1024 - 517, 0)), 255});
    ka::gfx::quantize_565(named0);
    EXPECT_EQ(named.pixel(0, 0), named0.pixel(0, 0));
    // The dark strip starts at column 20 too; the red ones come out of it.
    const Image dark = chrome::strip_pixels(src, 0);
    Image dark0 = pixel({20, 255, 0, 255});
    ka::gfx::quantize_565(dark0);
    dark0.rgba[0] = 0;
    // Green starts from a quantised 255, so taking 132 away cannot go below 0.
    dark0.rgba[1] = static_cast<std::uint8_t>(dark0.rgba[1] - 132);
    ka::gfx::quantize_565(dark0);
    EXPECT_EQ(dark.pixel(0, 0), dark0.pixel(0, 0));
    // (93, 38) is the last pixel of the 94 x 39 strip. Alpha is the top byte here and blue the one
    // below it, so red is the lowest.
    EXPECT_EQ(dark.pixel(93, 38) >> 24, 255u);  // opaque
    const Image hero = chrome::strip_pixels(src, 1);
    EXPECT_EQ((hero.pixel(0, 0) >> 16) & 0xff, 0u);  // blue cleared
    // A column past the wrap: x = 93 reads source column (93 + 220) mod 200.
    const Image wrap = chrome::strip_pixels(src, 2);
    Image w = pixel({113, 255, 0, 255});
    ka::gfx::quantize_565(w);
    EXPECT_EQ(wrap.pixel(93, 0) & 0xff0000u,
              static_cast<std::uint32_t>(std::max(w.rgba[0] * 2790 / 1024 - 517, 0) & 0xf8) << 16);
}

TEST(ChromeSurfacePixels, MarbleNoise) {
    const std::vector<std::uint8_t> small = chrome::marble_noise(4);
    EXPECT_EQ(small.size(), 16u);
    constexpr std::uint32_t N = 64;
    const std::vector<std::uint8_t> noise = chrome::marble_noise(N);
    ASSERT_EQ(noise.size(), N * N);
    EXPECT_GE(*std::min_element(noise.begin(), noise.end()), 150);
    EXPECT_LE(*std::max_element(noise.begin(), noise.end()), 255);
    // A flat tile would pass the range checks and the wrap check below; the spread rules it out.
    EXPECT_GT(*std::max_element(noise.begin(), noise.end()) -
                  *std::min_element(noise.begin(), noise.end()),
              10);
    // Tiling: across the wrap the step is no larger than the largest step
    // between neighbours inside the tile.
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return int(noise[y * N + x]); };
    // The largest step along rows and, with the arguments swapped, along columns. It is the
    // measure for the wrap, so the test needs no fixed limit.
    int inner = 0;
    for (std::uint32_t y = 0; y < N; ++y) {
        for (std::uint32_t x = 0; x + 1 < N; ++x) {
            inner = std::max(inner, std::abs(at(x, y) - at(x + 1, y)));
            inner = std::max(inner, std::abs(at(y, x) - at(y, x + 1)));
        }
    }
    for (std::uint32_t i = 0; i < N; ++i) {
        EXPECT_LE(std::abs(at(0, i) - at(N - 1, i)), inner);
        EXPECT_LE(std::abs(at(i, 0) - at(i, N - 1)), inner);
    }
    // The same size has to give the same bytes: the fallback test computes the noise again to know
    // what was drawn.
    EXPECT_EQ(chrome::marble_noise(N), noise);
}

class Surfaces : public chrome_test::ChromeWindow {};

TEST_F(Surfaces, DerivedTexturesAreCachedByKeyAndParameters) {
    // This miss comes before the install is set and must not stick, since the same texture has to
    // build once set_install has run.
    EXPECT_FALSE(chrome::paper_texture(false));
    put(install.path(), "Windows/Win-paper.lit", bmp(4, 4, {128, 128, 128, 255}));
    chrome::set_install(install.path());
    const auto brown = chrome::paper_texture(true);
    const auto light = chrome::paper_texture(false);
    ASSERT_TRUE(brown && light);
    EXPECT_NE(brown->id(), light->id());
    EXPECT_EQ(chrome::paper_texture(true)->id(), brown->id());
    EXPECT_EQ(chrome::paper_texture(false)->id(), light->id());
    EXPECT_EQ(chrome_test::texel(*light, 0, 0), (Px{120, 120, 120, 255}));
    EXPECT_EQ(chrome_test::texel(*brown, 0, 0), (Px{114, 114, 114, 255}));
    // One decode serves both tones and the repeated calls: the two textures differ in their curve,
    // not in their source.
    EXPECT_EQ(seam->decodes("Win-paper.lit"), 1);
    const auto strip = chrome::strip_texture(1);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width(), 94u);
    // Other parameters under a key build again.
    {
        // The braces end the borrow of the chrome state before paper_texture is called again.
        auto c = chrome::CHROME.slot().borrow();
        (*c)->surfaces.at("light-paper").params[0] = 2.0f;
    }
    EXPECT_NE(chrome::paper_texture(false)->id(), light->id());
    // A missing source is remembered as absent.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(chrome::quest_border_texture());
    EXPECT_FALSE(chrome::quest_border_texture());
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "Kovendar Ages art: Windows/QuestBorder.lit: ";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and last places of the line agree, so two failed lookups wrote it once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

TEST_F(Surfaces, FallbackIsTheNoiseInTheKindsColour) {
    // No install: the noise at scale 2 tinted with the fallback colour.
    chrome::surface_alpha({0, 0, 64, 48}, chrome::SurfaceKind::LightPaper, 1.0f);
    gfx::flush();
    const std::vector<std::uint8_t> noise = chrome::marble_noise(128);
    const Px got = screen_at(5, 3);
    // At scale 2, screen pixel (5, 3) shows noise column 2 of row 1. A noise value of 200 would
    // come out as about 200, 170, 112.
    const int v = noise[1 * 128 + 2];
    EXPECT_NEAR(got[0], v, 1);  // red 1.075 capped at 1.0
    EXPECT_NEAR(got[1], int(v * 0.85f), 1);
    EXPECT_NEAR(got[2], int(v * 0.5625f), 1);
    EXPECT_TRUE(chrome::NOISE.slot());
}

TEST_F(Surfaces, InstalledSurfacesTile) {
    put(install.path(), "Windows/Win-red.lit", bmp(8, 8, {120, 140, 200, 255}));
    chrome::set_install(install.path());
    auto& screen = ui::frame_state::SCREEN.slot();
    // A copy, because screen is a reference into the shared slot and is overwritten on the next
    // line; it is put back after the draw.
    const ui::frame_state::Screen saved = screen;
    screen = {960.0f, 720.0f, 1.0f};
    chrome::surface_alpha({0, 0, 64, 48}, chrome::SurfaceKind::Red, 1.0f);
    gfx::flush();
    screen = saved;
    EXPECT_EQ(screen_at(30, 30), (Px{100, 100, 100, 255}));
}

// An opaque surface drawn again where it was is copied back from the
// pixels it gave: the same pixels as drawn, over any background, also with
// a later opaque rectangle over part of it; one drawn under a clip is
// always drawn.
TEST_F(Surfaces, AKeptSurfaceGivesThePixelsItWasDrawnWith) {
    const gfx::Rect rect{3.25f, 2.75f, 50.3f, 40.6f};
    // Returns the frame's pixels and whether the surface came from a copy. The half-clear white
    // square makes the background uneven beneath one corner of the surface.
    const auto frame = [&](gfx::Color under, bool clipped) {
        gfx::clear_background(under);
        gfx::draw_rectangle(0, 0, 20, 20, gfx::Color{1, 1, 1, 0.5f});
        // The clip spans the whole window, so it cuts nothing from the picture but still forces
        // the surface to be drawn, which gives the reference for the unclipped frame.
        if (clipped) gfx::set_scissor(gfx::IRect{0, 0, W, H});
        chrome::surface_alpha(rect, chrome::SurfaceKind::Marble, 1.0f);
        // Asked directly after the surface, while its call is still the last one; the rectangle
        // below would add its own. The count guards back() on an empty list.
        const bool blit =
            gfx::batcher().draw_call_count() > 0 && gfx::batcher().calls().back().blit.has_value();
        if (clipped) gfx::set_scissor(std::nullopt);
        gfx::set_opaque(true);
        gfx::draw_rectangle(30, 20, 10, 30, gfx::Color{0, 0.5f, 1, 1});
        gfx::set_opaque(false);
        const gfx::Image shot = gfx::read_screen();
        gfx::next_frame();
        return std::pair{shot, blit};
    };
    const gfx::Color unders[] = {gfx::BLACK, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    int blits = 0;
    for (const gfx::Color& under : unders) {
        const auto [drawn, drawn_blit] = frame(under, true);
        EXPECT_FALSE(drawn_blit);
        const auto [kept, kept_blit] = frame(under, false);
        EXPECT_EQ(kept.bytes, drawn.bytes);
        blits += kept_blit ? 1 : 0;
    }
    // Of the four unclipped draws the first two are drawn and the last two copied. The clipped
    // draws in between do not count towards this, or there would be three.
    EXPECT_EQ(blits, 2) << "copied back from the third draw on";
    // The same from the copy kept the other way up.
    ui::render_cache::ROWS_DOWN_COPIES.slot() = false;
    const auto [drawn, drawn_blit] = frame(gfx::BLACK, true);
    const auto [kept, kept_blit] = frame(gfx::BLACK, false);
    // The switch is shared, so it goes back to true before the checks.
    ui::render_cache::ROWS_DOWN_COPIES.slot() = true;
    EXPECT_TRUE(kept_blit);
    EXPECT_EQ(kept.bytes, drawn.bytes);
}

}  // namespace
