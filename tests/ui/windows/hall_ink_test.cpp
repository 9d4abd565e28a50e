// The hall page's RGB565 subtraction and its composition.
#include "ui/windows/hall_ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ui/draw/subtract16.h"

namespace {

namespace s16 = ui::subtract16;
using ui::hall_ink::HallLine;
using ui::hall_ink::HallPage;

// The plain reference for the table-driven subtract. Each channel is cut out, subtracted as an int
// so that it may go below zero, clamped at 0 and shifted back. For 0x0020 less 0x0040, green is 1
// - 2, which gives 0.
std::uint16_t saturated(std::uint16_t d, std::uint16_t s) {
    auto ch = [&](int shift, int mask) {
        return std::max(0, ((d >> shift) & mask) - ((s >> shift) & mask)) << shift;
    };
    return static_cast<std::uint16_t>(ch(11, 0x1F) | ch(5, 0x3F) | ch(0, 0x1F));
}

TEST(Subtract16, ListedCasesAndRandomPairs) {
    // Channels 31, 63, 31 less 1, 1, 1 leave 30, 62, 30, which pack to 0xF7DE.
    EXPECT_EQ(s16::subtract(0xFFFF, 0x0821), 0xF7DE);
    EXPECT_EQ(s16::subtract(0x0020, 0x0040), 0x0000);
    // Red 1 less green 1 must not borrow across channels; plain integer subtraction would give
    // 0x07E0.
    EXPECT_EQ(s16::subtract(0x0800, 0x0020), 0x0800);
    EXPECT_EQ(s16::TABLES.slot().high.size(), 262148u);
    // The fixed seed repeats the same pairs on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 0xFFFF);
    for (int i = 0; i < 20000; ++i) {
        const auto d = static_cast<std::uint16_t>(value(random));
        const auto s = static_cast<std::uint16_t>(value(random));
        ASSERT_EQ(s16::subtract(d, s), saturated(d, s)) << std::hex << d << " " << s;
    }
}

TEST(Subtract16, Rgb565Forms) {
    EXPECT_EQ(s16::from_rgb8(255, 255, 255), 0xFFFF);
    // Red and blue lose their low 3 bits and green its low 2: 0x10 becomes 2, 0x08 becomes 2 and
    // 0x18 becomes 3.
    EXPECT_EQ(s16::from_rgb8(0x10, 0x08, 0x18), (0x10 << 8) | (2 << 5) | 3);
    std::uint8_t r, g, b;
    s16::to_rgb8(0x3186, r, g, b);
    // 0x3186 holds 6, 12, 6. Repeating the top bits below gives 48 + 1 = 49 for red and blue, and
    // 48 + 0 for green.
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{49, 48, 49}));
}

// A font of two 2 x 3 glyphs, "A" fully inked and the space.
ui::ka_font::BitmapFont tiny_font() {
    ui::ka_font::BitmapFont font;
    font.sheet_width = 4;
    font.coverage = std::vector<std::uint8_t>(4 * 3, 0);
    // Ink fills columns 0 and 1 of the 4-wide sheet; columns 2 and 3 stay empty for the space.
    for (int y = 0; y < 3; ++y) font.coverage[y * 4] = font.coverage[y * 4 + 1] = 255;
    font.glyphs[U'A'] = {0, 0, 2, 3};
    font.glyphs[U' '] = {2, 0, 2, 3};
    font.baseline = 3;
    font.cap_height = 3;
    return font;
}

ka::gfx::Image white(std::uint32_t w, std::uint32_t h) {
    ka::gfx::Image image = ka::gfx::Image::blank(w, h);
    std::fill(image.rgba.begin(), image.rgba.end(), std::uint8_t{255});
    return image;
}

// Drops alpha from the top byte. Red is the lowest byte and blue the highest of the three, so
// 0xFFFF00 is a pixel without red.
std::uint32_t rgb(const ka::gfx::Image& image, std::uint32_t x, std::uint32_t y) {
    return image.pixel(x, y) & 0xFFFFFFu;
}

TEST(HallInk, RimOfANarrowPageIsTheOuterRingTwice) {
    HallPage page;
    page.paper = white(2, 2);
    page.width = 3;
    page.height = 5;
    const auto out = ui::hall_ink::draw(page, tiny_font());
    // Two subtractions of 6, 12, 6 from white leave 19, 39, 19.
    const std::uint16_t twice = s16::subtract(s16::subtract(0xFFFF, 0x3186), 0x3186);
    std::uint8_t r, g, b;
    s16::to_rgb8(twice, r, g, b);
    EXPECT_EQ(rgb(out, 0, 0), (std::uint32_t{b} << 16) | (std::uint32_t{g} << 8) | r);
    EXPECT_EQ(rgb(out, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(rgb(out, 1, 4), rgb(out, 0, 0));
    EXPECT_EQ(out.pixel(1, 1) >> 24, 255u);
}

TEST(HallInk, BandClampedAtTheTop) {
    HallPage page;
    page.paper = ka::gfx::Image::blank(1, 1);
    page.width = 40;
    page.height = 30;
    page.text_width = 30.0f;
    // The empty text draws no glyphs, so whatever shows on the page is the band.
    page.lines.push_back(HallLine{"", 0, 0, 0, -5.0f, 1});
    const auto out = ui::hall_ink::draw(page, tiny_font());
    // Black paper becomes the tint (62, 6, 3) narrowed to RGB565 and back.
    const auto tint = rgb(out, 10, 10);
    // Without this check an untouched black page would pass the equalities below.
    EXPECT_NE(tint, 0u);
    EXPECT_EQ(rgb(out, 10, 19), tint);
    EXPECT_EQ(rgb(out, 10, 20), 0u);
    // The band's last column is 29, as text_width is 30.
    EXPECT_EQ(rgb(out, 29, 10), tint);
    EXPECT_EQ(rgb(out, 30, 10), 0u);
}

TEST(HallInk, LinesCentredByTheCharactersTheFontHas) {
    HallPage page;
    page.paper = white(1, 1);
    page.width = 40;
    page.height = 40;
    page.text_width = 20.0f;
    // "A—A": the dash is passed over; width 4, pen at 8; glyph top row
    // round(10 + 15.76 − 3) = 23.
    page.lines.push_back(HallLine{"A—A", 0, 0, 0, 10.0f, 0});
    // Three glyphs of 2 are 6 wide, so the pen starts at (20 - 6) / 2 = 7, and the top row is
    // round(0 + 15.76 - 3) = 13.
    page.lines.push_back(HallLine{"A A", 0, 255, 255, 0.0f, 0});
    const auto out = ui::hall_ink::draw(page, tiny_font());
    for (std::uint32_t x : {8u, 9u, 10u, 11u}) EXPECT_EQ(rgb(out, x, 23), 0u) << x;
    EXPECT_EQ(rgb(out, 7, 23), 0xFFFFFFu);
    EXPECT_EQ(rgb(out, 12, 23), 0xFFFFFFu);
    EXPECT_EQ(rgb(out, 8, 22), 0xFFFFFFu);
    // Thresholds 255 on green and blue keep them: red ink only. Width 6, pen 7.
    EXPECT_EQ(rgb(out, 7, 13), 0xFFFF00u);
    EXPECT_EQ(rgb(out, 9, 13), 0xFFFFFFu);  // the space
    EXPECT_EQ(rgb(out, 11, 13), 0xFFFF00u);
}

TEST(HallInk, NoLinesGivesPaperStripsAndRim) {
    HallPage page;
    page.paper = white(3, 3);
    page.width = 30;
    page.height = 10;
    ka::gfx::Image strip = ka::gfx::Image::blank(2, 4);
    for (std::size_t i = 0; i < strip.rgba.size(); i += 4) strip.rgba[i] = 255;  // red
    page.strips = std::make_pair(strip, strip);
    const auto out = ui::hall_ink::draw(page, tiny_font());
    EXPECT_EQ(rgb(out, 10, 5), 0xFFFFFFu);
    EXPECT_EQ(rgb(out, 4, 5), 0xFFFF00u);    // left strip from x = 4
    // Row 9 is past the strip's 4 rows and on the page's edge, where the rim darkens too, so just
    // the red byte is compared.
    EXPECT_EQ(rgb(out, 24, 9) & 0xFFu, 0u);  // right strip at 30 − 2 − 4, repeated
    EXPECT_EQ(rgb(out, 6, 5), 0xFFFFFFu);
}

}  // namespace
