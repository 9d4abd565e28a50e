// TrueType text and the built-in ASCII font of the platform layer: fonts
// from bytes, glyph lookups, measures, and texts drawn and read back under
// the offscreen driver with the faces the program embeds.
#include "gfx/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>

#include "gfx/ascii.h"
#include "gfx/gfx.h"
#include "gl_fixture.h"
#include "support/support.h"

namespace {

// Checks font loading, measuring and drawing by comparing the numbers the text code reports with
// each other and with pixels read back. The PT Sans bytes are read once, and each test that needs
// the face builds its own font from them through pt_sans. The TextFont and TextAscii tests open no
// window; the TextDraw suite opens one, draws, then reduces the screen to an ink box or hands it
// to compare_with_reference. Drawings add up on the screen, so a test that measures several in
// turn clears the background between them.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The static vector is filled on the first call and lives to the end of the program, so pt_sans
// can make fonts from it without passing an owner.
const std::vector<std::uint8_t>& pt_sans_bytes() {
    static const std::vector<std::uint8_t> bytes =
        read_bytes(std::string(MORVEK_PARATYPE_DIR) + "/PTS55F.ttf");
    return bytes;
}

gfx::Font pt_sans() {
    auto font = gfx::Font::from_bytes(pt_sans_bytes());
    EXPECT_TRUE(font) << font.error();
    return *font;
}

// The inked pixels' box (any channel above 64), as x0, y0, x1, y1 exclusive.
struct Ink {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t count = 0;
};

Ink ink(const gfx::Image& image) {
    // The box starts inside out, so the first inked pixel sets all four sides. A blank 240 by 64
    // image keeps 240, 64, 0, 0 with a count of 0.
    Ink out{static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height), 0, 0};
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            // The value tested is the top byte of the packed pixel, which is red. A level of 64 is
            // still background and 65 is ink; text drawn without red would give an empty box.
            if ((image.pixel(x, y) >> 24) <= 64) continue;
            ++out.count;
            out.x0 = std::min(out.x0, static_cast<std::int32_t>(x));
            out.y0 = std::min(out.y0, static_cast<std::int32_t>(y));
            out.x1 = std::max(out.x1, static_cast<std::int32_t>(x) + 1);
            out.y1 = std::max(out.y1, static_cast<std::int32_t>(y) + 1);
        }
    }
    return out;
}

// Compares with a stored picture within a small tolerance; writes it when
// missing. Also writes the shot into MORVEK_TEST_PNG_DIR when set.
void compare_with_reference(const gfx::Image& shot, const std::string& name) {
    if (const char* dir = std::getenv("MORVEK_TEST_PNG_DIR")) {
        ASSERT_TRUE(gfx::write_png(std::filesystem::path(dir) / name, shot));
    }
    const std::filesystem::path reference = testing_support::data_dir() / "gfx" / "text" / name;
    // A missing reference is written from the current shot and the test reports a skip, not a
    // pass, because nothing was compared. Removing the stored picture therefore renews it on the
    // next run.
    if (!std::filesystem::exists(reference)) {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(gfx::write_png(reference, shot));
        GTEST_SKIP() << "wrote " << reference;
    }
    auto stored = gfx::read_png(reference);
    ASSERT_TRUE(stored) << stored.error();
    // Equal sizes must hold before the loop, which indexes the stored bytes with offsets taken
    // from the shot.
    ASSERT_EQ(stored->width, shot.width);
    ASSERT_EQ(stored->height, shot.height);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shot.bytes.size(); i += 4) {
        // Red, green and blue are compared and alpha is left out. The break counts a pixel once
        // however many of its channels differ; a difference of 24 passes and 25 counts.
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int{shot.bytes[i + c]} - int{stored->bytes[i + c]}) > 24) {
                ++differ;
                break;
            }
        }
    }
    // One pixel in 200 may differ: a 240 by 64 shot has 15360 pixels, so 76 are accepted.
    EXPECT_LE(differ, shot.bytes.size() / 4 / 200) << "pixels differing from " << reference;
}

TEST(TextFont, FromBytes) {
    const gfx::Font font = pt_sans();
    EXPECT_EQ(font.family, "PT Sans");
    EXPECT_EQ(font.style, "Regular");
    EXPECT_GT(font.glyphs, 500);
    EXPECT_EQ(font.units_per_em(), 1000.0f);
    EXPECT_FALSE(gfx::Font::from_bytes({}));
    const std::vector<std::uint8_t> junk(300, 7);
    EXPECT_FALSE(gfx::Font::from_bytes(junk));
    // Owned bytes outlive the caller's copy.
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(pt_sans_bytes());
    // The second argument hands the font a share in the bytes. After the reset below, that share
    // is what keeps them alive for the measure that follows.
    auto kept = gfx::Font::from_bytes(*owned, owned);
    ASSERT_TRUE(kept);
    owned.reset();
    EXPECT_GT(gfx::measure_text(*kept, "Kept", 20).width, 10.0f);
}

TEST(TextFont, GlyphLookups) {
    const gfx::Font font = pt_sans();
    const auto noto_bytes = std::make_shared<const std::vector<std::uint8_t>>(
        read_bytes(std::string(MORVEK_NOTO_DIR) + "/NotoSansDevanagari-Regular.ttf"));
    const auto noto = gfx::Font::from_bytes(*noto_bytes, noto_bytes);
    ASSERT_TRUE(noto);
    struct Case {
        char32_t c;
        bool pt_sans;
    };
    // Latin, Cyrillic and both kinds of space are in PT Sans. Devanagari is not, nor is the emoji,
    // whose code point lies above U+FFFF.
    for (const Case& k : {Case{U'A', true}, Case{U'ж', true}, Case{U' ', true},
                          Case{U'\u00A0', true}, Case{U'क', false}, Case{U'\U0001F600', false}}) {
        EXPECT_EQ(gfx::has_glyph(font, k.c), k.pt_sans) << static_cast<std::uint32_t>(k.c);
    }
    EXPECT_TRUE(gfx::has_glyph(*noto, U'क'));
    // The walk over the subtables leaves drawing lookups intact.
    EXPECT_NE(gfx::glyph_index(font, U'A'), 0u);
    // Index 0 is the glyph TrueType keeps for missing characters, so a failed lookup still gives a
    // usable index and has_glyph is the way to ask for coverage.
    EXPECT_EQ(gfx::glyph_index(font, U'क'), 0u);
    const std::uint32_t h = gfx::glyph_index(font, U'H');
    const auto box = gfx::outline_box(font, h);
    ASSERT_TRUE(box);
    // Outline boxes are in font units with y growing upwards from the baseline. The capital H
    // stands on it and is about 700 of the 1000 units tall.
    EXPECT_EQ(box->y_min, 0.0f);
    EXPECT_GT(box->y_max, 650.0f);
    EXPECT_LT(box->y_max, 750.0f);
    // A space has a glyph but no outline, so the box is absent here and the bitmap is absent at
    // the end of the test.
    EXPECT_FALSE(gfx::outline_box(font, gfx::glyph_index(font, U' ')));
    const auto pixels = gfx::rasterize_glyph(font, h, 20.0f);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->alpha.size(), std::size_t{pixels->width} * pixels->height);
    // At 20 pixels an em of 1000 units scales by 0.02, and the top is rounded up to whole pixels:
    // a y_max of 700 would give 14.
    EXPECT_EQ(pixels->top, std::ceil(box->y_max * 0.02f));
    EXPECT_FALSE(gfx::rasterize_glyph(font, h, 5000.0f));  // above the side limit
    EXPECT_FALSE(gfx::rasterize_glyph(font, gfx::glyph_index(font, U' '), 20.0f));
}

TEST(TextFont, MeasuresWithoutAWindow) {
    const gfx::Font font = pt_sans();
    const gfx::TextSize h = gfx::measure_text(font, "H", 20);
    EXPECT_NEAR(h.ascent, 14.0f, 0.5f);  // cap height 0.7 em
    EXPECT_EQ(h.height, h.ascent);       // nothing below the baseline
    const gfx::TextSize g = gfx::measure_text(font, "Hg", 20);
    EXPECT_EQ(g.ascent, h.ascent);
    EXPECT_GT(g.height, g.ascent + 3.0f);
    const float ab = gfx::measure_text(font, "AB", 20).width;
    // The width of a text is the sum of its characters' widths, with no kerning between the pair.
    EXPECT_FLOAT_EQ(
        ab, gfx::measure_text(font, "A", 20).width + gfx::measure_text(font, "B", 20).width);
    EXPECT_EQ(gfx::measure_text(font, "A\nB\x7f", 20).width, ab);  // controls take no room
    // The last argument scales the size: 10 at a scale of 2 measures like 20, and the width comes
    // back in the scaled pixels.
    EXPECT_EQ(gfx::measure_text(font, "AB", 10, 2.0f).width, ab);
    EXPECT_EQ(gfx::measure_text(font, "AB", 40).width, 2.0f * ab);
    EXPECT_EQ(gfx::measure_text(font, "", 20), gfx::TextSize{});
    // Spaces advance the pen but have no ink, so the width grows while ascent and height stay
    // zero.
    const gfx::TextSize space = gfx::measure_text(font, "  ", 20);
    EXPECT_GT(space.width, 5.0f);
    EXPECT_EQ(space.ascent, 0.0f);
    EXPECT_EQ(space.height, 0.0f);
    // A fractional size is rasterised at the next whole pixel size.
    EXPECT_EQ(gfx::measure_text(font, "AB", 19.2f).width, ab);
    // A default font, made from no bytes, measures as zero instead of failing.
    EXPECT_EQ(gfx::measure_text(gfx::Font{}, "AB", 20), gfx::TextSize{});
}

TEST(TextAscii, GlyphRowsAndMeasures) {
    const auto h = gfx::ascii::rows(U'H');
    // The highest of the five bits is the left column. Rows 0 to 6 stand above the baseline, and
    // rows 7 and 8 hold descenders, which is why the H is blank at row 7.
    EXPECT_EQ(h[0], 0b10001);
    EXPECT_EQ(h[3], 0b11111);
    EXPECT_EQ(h[7], 0);
    EXPECT_EQ(gfx::ascii::rows(U'g')[8], 0b01110);  // the descender
    // A character the font does not have borrows the rows of the question mark.
    EXPECT_EQ(gfx::ascii::rows(U'Ж'), gfx::ascii::rows(U'?'));
    EXPECT_EQ(gfx::ascii::rows(U' '), (std::array<std::uint8_t, 9>{}));
    for (char32_t c = U'!'; c < 0x7F; ++c) {
        const auto r = gfx::ascii::rows(c);
        bool inked = false;
        for (std::uint8_t row : r) inked = inked || row != 0;
        EXPECT_TRUE(inked) << static_cast<char>(c);
    }
    EXPECT_EQ(gfx::ascii::unit(10.0f), 1.0f);
    EXPECT_EQ(gfx::ascii::unit(14.9f), 1.0f);
    // The unit is the side of one font pixel on the screen. It follows size / 10 rounded to a
    // whole number, so 14.9 gives 1 and 15 gives 2, and it does not fall below 1.
    EXPECT_EQ(gfx::ascii::unit(15.0f), 2.0f);
    EXPECT_EQ(gfx::ascii::unit(2.0f), 1.0f);
    // At size 20 the unit is 2, and a character takes six columns, five of them drawn: 4 * 6 * 2 =
    // 48 wide, 9 * 2 = 18 high, 7 * 2 = 14 of ascent.
    EXPECT_EQ(gfx::ascii::measure("Sch?", 20.0f), (gfx::TextSize{48.0f, 18.0f, 14.0f}));
    EXPECT_EQ(gfx::ascii::measure("a\tb", 10.0f).width, 12.0f);
    EXPECT_EQ(gfx::ascii::measure("Ж€", 10.0f).width, 12.0f);  // one "?" a character
    EXPECT_EQ(gfx::ascii::measure("", 10.0f), gfx::TextSize{});
}

class TextDraw : public gfx_test::GlTest {
  protected:
    static constexpr int W = 240;
    static constexpr int H = 64;
    // GoogleTest calls this once before the first test of the suite, so the tests share one
    // window.
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(W, H)); }
};

TEST_F(TextDraw, GlyphsLandOnTheBaseline) {
    const gfx::Font font = pt_sans();
    gfx::draw_text(font, "H", 10.3f, 30.0f, {.size = 20.0f});
    const Ink box = ink(gfx::read_screen());
    const gfx::TextSize size = gfx::measure_text(font, "H", 20);
    EXPECT_EQ(box.y1, 30);  // the last inked row sits on the baseline
    // The ascent of about 14 rounds to whole pixels, which puts the first inked row at 16.
    EXPECT_EQ(box.y0, 30 - static_cast<std::int32_t>(std::round(size.ascent)));
    EXPECT_GE(box.x0, 10);
    EXPECT_LE(box.x1, static_cast<std::int32_t>(std::ceil(10.3f + size.width)) + 1);
}

TEST_F(TextDraw, OneAtlasPageAndOneCall) {
    const gfx::Font font = pt_sans();
    // Pending draws are sent before the counters are reset, so the single call counted below
    // belongs to this text alone.
    gfx::flush();
    gfx::reset_counters();
    gfx::draw_text(font, "Hello, мир", 2.0f, 20.0f, {.size = 16.0f});
    gfx::flush();
    EXPECT_EQ(gfx::take_counters().draw_calls, 1u);
    EXPECT_EQ(gfx::atlas_pages(font), 1u);
    const std::size_t textures = gfx::live_textures();
    // The same text at the same size reuses its glyphs, and the 24 pixel ones still fit the first
    // page, so the texture count must not move.
    gfx::draw_text(font, "Hello, мир", 2.0f, 40.0f, {.size = 16.0f});
    gfx::draw_text(font, "Hello", 2.0f, 40.0f, {.size = 24.0f});
    EXPECT_EQ(gfx::live_textures(), textures);
    EXPECT_EQ(gfx::atlas_pages(font), 1u);
    // A glyph wider than a page gets one of its own.
    gfx::draw_text(font, "W", 0.0f, 0.0f, {.size = 900.0f});
    EXPECT_EQ(gfx::atlas_pages(font), 2u);
    // Many large sizes start the atlas again rather than grow it.
    std::size_t most = 0;
    for (int i = 0; i < 20; ++i) {
        gfx::draw_text(font, "W", 0.0f, 0.0f, {.size = 600.0f + static_cast<float>(i)});
        most = std::max(most, gfx::atlas_pages(font));
    }
    EXPECT_LE(most, 17u);
    // Ending below the peak limit shows that pages were dropped along the way, not merely that
    // growth stopped at 17.
    EXPECT_LT(gfx::atlas_pages(font), 17u);
}

TEST_F(TextDraw, ColourScaleAndRotation) {
    const gfx::Font font = pt_sans();
    // A stem wide enough to cover whole pixels shows the colour unblended.
    gfx::draw_text(font, "I", 20.0f, 50.0f,
                   {.size = 40.0f, .color = gfx::Color{1.0f, 0.0f, 0.0f, 1.0f}});
    const gfx::Image shot = gfx::read_screen();
    const Ink bar = ink(shot);
    std::uint32_t red = 0;
    for (std::uint32_t x = 0; x < W; ++x) {
        // Five rows below the top of the bar the sample lies well inside the stem, clear of its
        // blended upper edge.
        const std::uint32_t px = shot.pixel(x, static_cast<std::uint32_t>(bar.y0 + 5));
        EXPECT_EQ(px >> 16 & 0xff, 0u);  // no green
        red = std::max(red, px >> 24);
    }
    EXPECT_EQ(red, 255u);
    gfx::clear_background(gfx::BLACK);
    gfx::draw_text(font, "I", 20.0f, 40.0f, {.size = 20.0f});
    const Ink upright = ink(gfx::read_screen());
    gfx::clear_background(gfx::BLACK);
    // Turned a quarter about the baseline's start: the bar lies to the right.
    gfx::draw_text(font, "I", 20.0f, 20.0f,
                   {.size = 20.0f, .rotation = std::numbers::pi_v<float> / 2.0f});
    const Ink turned = ink(gfx::read_screen());
    // The upright bar rises from the start point, so a positive quarter turn, clockwise on the
    // screen, lays it down wider than tall.
    EXPECT_GT(turned.x1 - turned.x0, turned.y1 - turned.y0);
    EXPECT_GE(turned.x0, 20 - 1);
    gfx::clear_background(gfx::BLACK);
    gfx::draw_text(font, "I", 20.0f, 40.0f, {.size = 20.0f, .aspect = 3.0f});
    const Ink wide = ink(gfx::read_screen());
    // The aspect stretches x alone. One pixel of slack allows for edges that blend differently
    // once widened, while the height must match exactly.
    EXPECT_GE(wide.x1 - wide.x0, 3 * (upright.x1 - upright.x0) - 1);
    EXPECT_EQ(wide.y1 - wide.y0, upright.y1 - upright.y0);
}

TEST_F(TextDraw, AsciiFontDrawsItsOwnPixels) {
    gfx::ascii::draw("Hi", 3.0f, 20.0f, 10.0f, gfx::WHITE);
    const gfx::Image shot = gfx::read_screen();
    // Every pixel of the two glyphs as their rows give them.
    for (std::uint32_t g = 0; g < 2; ++g) {
        const auto rows = gfx::ascii::rows(g == 0 ? U'H' : U'i');
        for (std::uint32_t row = 0; row < 9; ++row) {
            for (std::uint32_t col = 0; col < 5; ++col) {
                // Column 0 is bit 4, so the H row 0b10001 is lit at columns 0 and 4.
                const bool on = rows[row] >> (4 - col) & 1;
                // The second glyph starts six pixels after the first. Row 0 lies seven rows above
                // the baseline at 20, hence 13.
                const std::uint32_t p = shot.pixel(3 + g * 6 + col, 13 + row);
                EXPECT_EQ((p >> 24) > 128, on) << g << " " << row << " " << col;
            }
        }
    }
    gfx::clear_background(gfx::BLACK);
    gfx::ascii::draw("H", 3.0f, 30.0f, 20.0f, gfx::WHITE);
    const Ink doubled = ink(gfx::read_screen());
    EXPECT_EQ(doubled.x0, 3);
    // With a unit of 2 the five columns cover 10 pixels from x = 3, and the seven rows above the
    // baseline cover 14, from 16 up to 30.
    EXPECT_EQ(doubled.x1, 13);
    EXPECT_EQ(doubled.y0, 16);
    EXPECT_EQ(doubled.y1, 30);
}

TEST_F(TextDraw, Screenshot) {
    const gfx::Font font = pt_sans();
    gfx::draw_text(font, "Morvek: Привет, мир! (g, j, y)", 4.0f, 16.0f, {.size = 16.0f});
    gfx::draw_text(font, "Kovendar Ages 1.2", 4.0f, 38.0f,
                   {.size = 20.0f, .color = gfx::Color{1.0f, 0.8f, 0.3f, 1.0f}});
    gfx::ascii::draw("Privet, mir! Sch? 0-9 {gjpqy}", 4.0f, 56.0f, 10.0f,
                     gfx::Color{0.5f, 1.0f, 0.5f, 1.0f});
    compare_with_reference(gfx::read_screen(), "pt_sans_line.png");
}

}  // namespace
