// Text drawn and measured in the embedded faces (and DejaVu as a player's
// file) under the offscreen driver: run sizes, missing glyphs, the rendering
// choice of the Original mode, fallback-chain runs, the built-in font's
// transliteration and the baseline, read back from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "gfx/ascii.h"
#include "gfx/gfx.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/ka_font.h"
#include "ui/text/script_font.h"
#include "ui/text/text.h"

namespace text_faces_test {

namespace w = ui::widgets;
namespace kf = ui::ka_font;

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Loads the faces with vars standing in for the environment: a name not in the map reads as unset,
// so variables set on the machine cannot reach the tests through this lookup. The second callback
// drops the text it is given.
void load_fonts(std::map<std::string, std::string> vars) {
    ui::fonts::load(
        [&](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        },
        [](std::string_view) {});
}

// Empties every slot a TrueType font could be taken from, both the player's files and the embedded
// faces. It serves as clean-up and as the way to reach the built-in font; the load_fonts call in
// SetUp fills the slots again for the next test.
void no_fonts() {
    for (auto& f : w::OWN_FONTS.slot()) f.reset();
    for (auto& d : w::OWN_DATA.slot()) d.reset();
    for (auto& f : w::FACE_FONTS.slot()) f.reset();
    w::FONT.slot().reset();
}

// The rows holding ink (any channel above 40) of the screen, top and bottom.
std::pair<int, int> inked_rows(const gfx::Image& screen) {
    // Both stay -1 on a blank screen, so a test that first >= 0 shows that something was drawn.
    int top = -1, bottom = -1;
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            if (((screen.pixel(x, y) >> 24) & 0xff) > 40) {
                if (top < 0) top = static_cast<int>(y);
                bottom = static_cast<int>(y);
                break;
            }
        }
    }
    return {top, bottom};
}

// A sheet of 149 framed 6 x 12 boxes, ten to a row: the "H" box (the
// eighth) holds a 9-row bar of ink, every other glyph a 2 x 2 dot.
ka::gfx::Image sheet() {
    // A step is the box, its two frame lines and the gap: 6 + 2 + 1 = 9 across and 12 + 2 + 2 = 16
    // down. The image is thus 91 x 241, and the last of its 15 rows holds nine boxes.
    constexpr std::uint32_t BOX_W = 6, BOX_H = 12, SX = BOX_W + 3, SY = BOX_H + 4;
    ka::gfx::Image image = ka::gfx::Image::blank(10 * SX + 1, 15 * SY + 1);
    // Writes one RGBA pixel without a bounds check. The farthest frame corner, of box 148, is at
    // (88, 237), inside the image.
    auto set = [&](std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> c) {
        std::copy(c.begin(), c.end(), image.rgba.begin() + (y * image.width + x) * 4);
    };
    for (std::uint32_t i = 0; i < 149; ++i) {
        const std::uint32_t fx = i % 10 * SX, fy = i / 10 * SY;
        // The frame is 8 x 14 around the box, so the inside of the box starts one pixel right of
        // and below (fx, fy).
        for (std::uint32_t x = 0; x < BOX_W + 2; ++x) {
            set(fx + x, fy, {20, 30, 200, 255});
            set(fx + x, fy + BOX_H + 1, {20, 30, 200, 255});
        }
        for (std::uint32_t y = 0; y < BOX_H + 2; ++y) {
            set(fx, fy + y, {20, 30, 200, 255});
            set(fx + BOX_W + 1, fy + y, {20, 30, 200, 255});
        }
        if (i == 7) {
            // Rows 2 to 10 of the box's twelve, in its second column: two blank rows above the bar
            // and one below.
            for (std::uint32_t y = 2; y < 11; ++y) set(fx + 2, fy + 1 + y, {200, 200, 200, 255});
        } else {
            for (std::uint32_t y = 5; y < 7; ++y) {
                for (std::uint32_t x = 3; x < 5; ++x) set(fx + x, fy + y, {255, 255, 255, 0});
            }
        }
    }
    return image;
}

// The window is shared, but SetUp puts back the embedded faces, a chain without system files, the
// Modern mode, plain metrics and the Sans face. A test may therefore change any of these slots and
// leave them changed.
class Faces : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(240, 60));
        sharp_test::reset_context();
    }
    static void TearDownTestSuite() {
        // The fonts and the chain go before the window closes: the chain makes glyph textures as
        // it draws, and these belong to the window's context.
        no_fonts();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        sharp_test::reset_context();
        gfx::close_window();
    }
    void SetUp() override {
        gfx::next_frame();
        gfx::clear_background(gfx::BLACK);
        load_fonts({});
        *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
        kf::MODE.slot() = ui::ka_font::FontMode::Modern;
        kf::NATIVE_METRICS.slot() = false;
        kf::FACE.slot() = kf::Face::Sans;
    }
    void TearDown() override { kf::MODE.slot() = ui::ka_font::FontMode::Original; }

    // The slot must be loaded, since it is dereferenced unchecked: not for use after no_fonts().
    static const w::Font& face(std::size_t slot) { return *w::FACE_FONTS.slot()[slot]; }
};

TEST_F(Faces, RunSizes) {
    struct Case {
        float size;
        std::uint16_t run;
    };
    // Sizes are cut down, not rounded: 13.9 gives 13. The larger ones also go down to an even
    // number, so 15 gives 14 and 17.9 gives 16. Anything below 1, and NaN, gives 1, and a huge
    // size stops at 65534, the largest even number in 16 bits.
    const Case cases[] = {{15.0f, 14}, {16.5f, 16}, {13.9f, 13}, {0.2f, 1},     {14.7f, 14},
                          {16.0f, 16}, {17.9f, 16}, {-3.0f, 1},  {1e9f, 65534}, {NAN, 1}};
    for (const Case& c : cases) EXPECT_EQ(w::run_size(c.size), c.run) << c.size;
    ASSERT_TRUE(w::FACE_FONTS.slot()[0]);
    // The measure is that of the run size itself, not scaled back to the size asked for: 15
    // measures exactly as 14 does.
    for (const Case& c : {Case{15.0f, 14}, Case{16.5f, 16}, Case{13.9f, 13}, Case{0.2f, 1}}) {
        EXPECT_EQ(w::measure_ttf("Morvek", c.size),
                  gfx::measure_text(face(0), "Morvek", static_cast<float>(c.run)))
            << c.size;
    }
}

// The cut as it was made one character at a time from the end, measuring
// each shorter prefix with the ellipsis.
std::string ellipsize_by_scan(std::string_view text, float width, float size) {
    const std::string_view dots = "\u2026";
    // Written as a negation so that a NaN width also gives the empty string.
    if (!(width > 0.0f)) return {};
    if (w::measure(text, size).width <= width) return std::string(text);
    // From here on the ellipsis alone is known to fit, so the loop below may end with an empty
    // prefix and still return something that fits.
    if (w::measure(dots, size).width > width) return {};
    // Gives the byte where the last character starts, stepping back over UTF-8 continuation bytes:
    // in "aЖ", bytes 61 D0 96, it goes from 2 to 1. The text must not be empty, or size() - 1
    // wraps round. A stray byte such as FF counts as a character of its own.
    const auto last_char = [](std::string_view t) {
        std::size_t at = t.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    std::string_view prefix = text;
    // A character is dropped before the first measure because the whole text is already known not
    // to fit. Prefix and ellipsis are measured as one string, so any kerning between them counts.
    while (!prefix.empty()) {
        prefix = prefix.substr(0, last_char(prefix));
        if (prefix.empty()) break;
        if (w::measure(std::string(prefix) + std::string(dots), size).width <= width) break;
    }
    // White space left at the cut is taken off, so a cut after "Ford  " gives "Ford" and the
    // ellipsis. The cut is made at the start of the space, kept in at apart from the position
    // handed to next_lossy.
    while (!prefix.empty()) {
        const std::size_t at = last_char(prefix);
        std::size_t pos = at;
        if (!w::wrap_space(base::unicode::next_lossy(prefix, pos))) break;
        prefix = prefix.substr(0, at);
    }
    return std::string(prefix) + std::string(dots);
}

// Mixed-width text in each face and mode, kerned pairs, other scripts,
// spaces at the cut and broken bytes: the cut is the one the scan made, at
// every width.
TEST_F(Faces, EllipsizeCutsAsTheScanDid) {
    const std::vector<std::string> texts = {"AVAVAWAY To iiiiWWWW  mmm...lll",
                                            "Щука и окунь: ЖЖЖ ііі",
                                            "W i W i W i W i W",
                                            "Ford  of   the  Old    King",
                                            "日本語のテキスト and Latin",
                                            "ab\xff\xfe cd \xc3 ef",
                                            "x",
                                            "\u2026\u2026 ..."};
    for (const auto mode : {kf::FontMode::Modern, kf::FontMode::Original}) {
        kf::MODE.slot() = mode;
        for (const auto f : {kf::Face::Sans, kf::Face::SansBold, kf::Face::Body}) {
            kf::FACE.slot() = f;
            for (const std::string& text : texts)
                for (const float size : {11.0f, 16.0f, 23.5f}) {
                    const float whole = w::measure(text, size).width;
                    // From a negative width, where nothing is returned, to past the whole width,
                    // where the text comes back uncut, so that both ends of the range are compared
                    // as well.
                    for (float width = -1.0f; width <= whole + 2.0f; width += 1.5f)
                        ASSERT_EQ(w::ellipsize(text, width, size),
                                  ellipsize_by_scan(text, width, size))
                            << text << " at " << width << ", size " << size << ", face "
                            << static_cast<int>(f) << ", mode " << static_cast<int>(mode);
                }
        }
    }
    kf::FACE.slot() = kf::Face::Sans;
}

// The replacement depends on the slot of the current face: slots 0 and 1 get "->" in place of the
// arrow, slot 2 keeps it. The measure has to follow the same choice, or text would be laid out at
// another width than it is drawn.
TEST_F(Faces, ArrowInTheSerifSlotsOnly) {
    EXPECT_EQ(w::with_missing("a→b→"), "a->b->");
    EXPECT_EQ(w::measure_ttf("a→b", 16.0f), gfx::measure_text(face(0), "a->b", 16.0f));
    kf::FACE.slot() = kf::Face::SansBold;  // slot 1
    EXPECT_EQ(w::measure_ttf("a→b", 16.0f), gfx::measure_text(face(1), "a->b", 16.0f));
    kf::FACE.slot() = kf::Face::Caption;  // slot 2 draws the arrow itself
    EXPECT_EQ(w::with_missing("a→b"), "a→b");
    EXPECT_NE(w::measure_ttf("a→b", 16.0f), gfx::measure_text(face(2), "a->b", 16.0f));
    // Back to slot 0, which did replace the arrow above, so that the unchanged text can only come
    // from the mode.
    kf::FACE.slot() = kf::Face::Sans;
    kf::MODE.slot() = ui::ka_font::FontMode::Original;
    EXPECT_EQ(w::with_missing("a→b"), "a→b");
}

TEST_F(Faces, OriginalModeWithATitleFile) {
    ASSERT_TRUE(std::filesystem::exists(DEJAVU));
    load_fonts({{"MORVEK_FONT_TITLE", DEJAVU}});
    kf::MODE.slot() = ui::ka_font::FontMode::Original;
    // With true, as in the Original mode, a slot gives a font only if the player supplied a file
    // for it. Here that is slot 2 alone, and the family name shows that the file was taken and not
    // the embedded face.
    ASSERT_TRUE(w::face_font(2, true));
    EXPECT_EQ(w::face_font(2, true)->family, "DejaVu Sans");
    for (std::size_t slot : {0u, 1u, 3u}) EXPECT_FALSE(w::face_font(slot, true)) << slot;
    EXPECT_TRUE(kf::replaced(kf::Face::Caption));
    for (kf::Face f : {kf::Face::Sans, kf::Face::Body, kf::Face::SansBold}) {
        EXPECT_FALSE(kf::replaced(f));
    }
    kf::FACE.slot() = kf::Face::Caption;  // face 1 is slot 2
    EXPECT_EQ(w::measure("Title", 20.0f),
              gfx::measure_text(*w::OWN_FONTS.slot()[2], "Title", 20.0f));
    w::text_exact("Title", 10.0f, 40.0f, 20.0f, gfx::WHITE);
    EXPECT_GE(inked_rows(gfx::read_screen()).first, 0);
    // In the Modern mode the other slots keep their embedded faces.
    EXPECT_EQ(w::face_font(0, false)->family, face(0).family);
}

// The text is split where the script changes, each part is measured in its own face, the widths
// are added and the larger ascent is kept. The space belongs to the Latin part, so the two
// separate measures cover the same runs as the joined text.
TEST_F(Faces, ARunOfAnotherScriptIsMeasuredApart) {
    const std::string latin = "Om ";
    const std::string devanagari = "नमस्ते";
    const w::TextSize a = w::measure_ttf(latin, 16.0f);
    const w::TextSize b = w::measure_ttf(devanagari, 16.0f);
    const w::TextSize both = w::measure_ttf(latin + devanagari, 16.0f);
    EXPECT_GT(b.width, 0.0f);
    EXPECT_NEAR(both.width, a.width + b.width, 0.01f);
    EXPECT_FLOAT_EQ(both.ascent, std::max(a.ascent, b.ascent));
    // The primary face alone would not give that width.
    EXPECT_NE(both.width, gfx::measure_text(face(0), latin + devanagari, 16.0f).width);
}

TEST_F(Faces, WithoutFontsTextIsTransliterated) {
    struct Case {
        std::string text, ascii;
    };
    // One letter may become several, with only the first a capital: "Щ" gives "Sch". The hard and
    // soft signs vanish, so "ЪЬ" gives an empty string; the middle dot becomes "-", a character
    // without a counterpart "?", and ASCII stays as it is.
    const Case cases[] = {
        {"Щука", "Schuka"}, {"объём", "obem"}, {"Ёж", "Ezh"},        {"Жизнь · мир", "Zhizn - mir"},
        {"5 €", "5 ?"},     {"ЪЬ", ""},        {"Morvek", "Morvek"}, {"юЯ", "yuYa"},
        {"Хц", "Khts"},
    };
    for (const Case& c : cases) EXPECT_EQ(w::transliterate(c.text), c.ascii) << c.text;

    no_fonts();
    EXPECT_EQ(w::measure_ttf("Щука", 16.0f), gfx::ascii::measure("Schuka", 16.0f));
    EXPECT_EQ(w::measure_ttf("Morvek", 16.0f), gfx::ascii::measure("Morvek", 16.0f));
    // Drawn as the transliteration in the built-in font, pixel for pixel.
    w::text_exact("Щука·€", 4.0f, 30.0f, 16.0f, gfx::WHITE);
    // Read back before the frame is cleared, since the second drawing goes to the same place on
    // the same screen.
    const gfx::Image drawn = gfx::read_screen();
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    gfx::ascii::draw("Schuka-?", 4.0f, 30.0f, 16.0f, gfx::WHITE);
    const gfx::Image want = gfx::read_screen();
    // Two blank screens would also be equal, so the wanted one must hold ink.
    EXPECT_GE(inked_rows(want).first, 0);
    EXPECT_EQ(drawn.bytes, want.bytes);
}

TEST_F(Faces, TextSitsOnItsBaseline) {
    const float baseline = 40.0f;
    const w::TextSize m = w::measure("H", 24.0f);
    w::text("H", 10.0f, baseline, 24.0f, gfx::WHITE);
    const auto [top, bottom] = inked_rows(gfx::read_screen());
    // The baseline y = 40 is the edge between rows 39 and 40, so a letter standing on it has its
    // last ink in row 39.
    EXPECT_EQ(bottom, static_cast<int>(baseline) - 1);
    // Ties the measure to the pixels: the ascent reported for "H" must be the height at which its
    // ink starts, within one row.
    EXPECT_NEAR(static_cast<float>(top), baseline - m.ascent, 1.0f);
    EXPECT_GT(m.ascent, 12.0f);
}

TEST_F(Faces, OriginalModeDrawsTheSheetsAndTheTitleFile) {
    load_fonts({{"MORVEK_FONT_TITLE", DEJAVU}});
    std::vector<std::string> asked;
    // Every name gets the same sheet and is noted in asked, which shows which sheets were wanted
    // and how often.
    kf::SHEETS.slot() = [&](std::string_view name) -> std::optional<ka::gfx::Image> {
        asked.emplace_back(name);
        return sheet();
    };
    *kf::FONTS.slot().borrow() = {};
    *kf::SHADOWS.slot().borrow() = {};
    kf::MODE.slot() = kf::FontMode::Original;
    // Face 0 from its sheet: the bitmap measure, "—" it lacks by the
    // default face's TrueType measure.
    const auto bitmap = kf::with_current("HH", 20.0f);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(w::measure("HH", 20.0f).width, bitmap->width);
    EXPECT_GT(w::measure("HH—", 20.0f).width, bitmap->width);
    // One request for all the measures above: the sheet is kept once loaded.
    EXPECT_EQ(asked, std::vector<std::string>{"Windows/SanSerif.lit"});
    // Face 1 from the title file, never its sheet.
    kf::FACE.slot() = kf::Face::Caption;
    EXPECT_EQ(w::measure("HH", 20.0f), gfx::measure_text(*w::OWN_FONTS.slot()[2], "HH", 20.0f));
    EXPECT_EQ(asked.size(), 1u);
    // Bitmap faces are never shrunk to fit with native metrics on.
    kf::FACE.slot() = kf::Face::Sans;
    kf::NATIVE_METRICS.slot() = true;
    // Eight letters cannot fit a width of 1, yet the size returned is the native one.
    EXPECT_EQ(w::fit_size("HHHHHHHH", 1.0f, 20.0f), kf::native_size(kf::Face::Sans, 20.0f));
    // Drawn from the sheet: the H bars on the baseline.
    kf::NATIVE_METRICS.slot() = false;
    w::text_exact("HH", 10.0f, 40.0f, 20.0f, gfx::WHITE);
    const auto [top, bottom] = inked_rows(gfx::read_screen());
    EXPECT_GE(top, 0);
    // One row of slack: ink down to row 40 is accepted, where a letter ending exactly on the
    // baseline would stop at row 39.
    EXPECT_LE(bottom, 40);
    // The loader refers to the local asked and must not outlive this test. The two caches are
    // emptied as well, so that no later test draws from the made-up sheet.
    kf::SHEETS.slot() = {};
    *kf::FONTS.slot().borrow() = {};
    *kf::SHADOWS.slot().borrow() = {};
}

TEST_F(Faces, SubtractiveTextDarkensWhatLiesUnder) {
    // SetUp leaves the screen black, where there is nothing to take away. On white, taking 255
    // from red leaves (0, 255, 255), which is cyan.
    gfx::draw_rectangle(0, 0, 240, 60, gfx::WHITE);
    ui::chrome::subtractive_text("HHHH", {0, 0, 120, 60}, 30.0f, 255, 0, 0);
    gfx::flush();
    const gfx::Image screen = gfx::read_screen();
    int cyan = 0, other = 0;
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            const std::uint32_t p = screen.pixel(x, y);
            const int r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
            // Edge pixels that are only partly covered keep more red and are not counted. The
            // second test covers the whole screen, since green and blue must stay full everywhere.
            if (r < 64 && g > 250 && b > 250) ++cyan;
            if (g < 250 || b < 250) ++other;
        }
    }
    EXPECT_GT(cyan, 40);  // red taken away under the strokes only
    EXPECT_EQ(other, 0);
}

TEST_F(Faces, EngravedTitleIsCentred) {
    ui::chrome::engraved_centered("MORVEK", 120.0f, 30.0f, 16.0f, 200.0f, 1.5f, 1.0f, gfx::WHITE,
                                  gfx::Color{0.3f, 0.3f, 0.3f, 1.0f});
    gfx::flush();
    const gfx::Image screen = gfx::read_screen();
    const auto [top, bottom] = inked_rows(screen);
    // A capital 16 high centred on 30, the engraving 1.5 around it.
    EXPECT_NEAR(top, 22.0f - 1.5f, 2.0f);
    EXPECT_NEAR(bottom, 38.0f + 1.5f, 2.0f);
    // Started beyond both edges, so the first inked pixel sets left and right alike.
    int left = 240, right = -1;
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            // The engraving's 0.3 comes to about 76 of 255, above the limit of 40, so it counts as
            // ink together with the white letters.
            if ((screen.pixel(x, y) >> 24) > 40) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0f, 120.0f, 2.0f);
}

}  // namespace text_faces_test
