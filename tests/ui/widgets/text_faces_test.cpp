// Text drawn and measured in the embedded faces (and DejaVu as a player's
// file) under the offscreen driver: run sizes, missing glyphs, the rendering
// choice of the Original mode, fallback-chain runs, the built-in font's
// transliteration and the baseline, read back from the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "gfx/ascii.h"
#include "gfx/gfx.h"
#include "ui/chrome/text_effects.h"
#include "ui/fonts.h"
#include "ui/ka_font.h"
#include "ui/script_font.h"
#include "ui/sharp_fixture.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/text.h"

namespace text_faces_test {

namespace w = ui::widgets;
namespace kf = ui::ka_font;

// A font file of the system and not of the repository, so the test that loads it first asserts
// that it exists.
constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Loads the fonts with their settings answered from the map. A name that is not in it reads as
// unset, so an empty map leaves the embedded faces; messages from the loader are dropped.
void load_fonts(std::map<std::string, std::string> vars) {
    ui::fonts::load(
        [&](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        },
        [](std::string_view) {});
}

// Empties the player's fonts and their data, the embedded faces and the single font slot, so that
// measuring and drawing fall back to the built-in font. The next load_fonts in SetUp fills them
// again for the following test.
void no_fonts() {
    for (auto& f : w::OWN_FONTS.slot()) f.reset();
    for (auto& d : w::OWN_DATA.slot()) d.reset();
    for (auto& f : w::FACE_FONTS.slot()) f.reset();
    w::FONT.slot().reset();
}

// The rows holding ink (any channel above 40) of the screen, top and bottom.
std::pair<int, int> inked_rows(const gfx::Image& screen) {
    // The pair stays at -1 when nothing was drawn, so a first value of at least 0 proves that
    // there is ink.
    int top = -1, bottom = -1;
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            // The top byte of a pixel is its red, which is enough for the white and grey ink used
            // here on black.
            if (((screen.pixel(x, y) >> 24) & 0xff) > 40) {
                if (top < 0) top = static_cast<int>(y);
                bottom = static_cast<int>(y);
                break;
            }
        }
    }
    return {top, bottom};
}

// One offscreen window serves the whole suite, while fonts, font mode and screen are set anew for
// each test, because tests change them freely.
class Faces : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gfx_test::open_test_window(240, 60));
        sharp_test::reset_context();
    }
    static void TearDownTestSuite() {
        // Fonts and the fallback chain are released while the window is still open; closing it
        // comes last.
        no_fonts();
        *ui::script_font::CHAIN.slot().borrow() = std::nullopt;
        sharp_test::reset_context();
        gfx::close_window();
    }
    void SetUp() override {
        gfx::next_frame();
        // A black screen means that the ink read back comes from the current test alone.
        gfx::clear_background(gfx::BLACK);
        load_fonts({});
        *ui::script_font::CHAIN.slot().borrow() = ui::script_font::Chain::make({}, nullptr);
        kf::MODE.slot() = ui::ka_font::FontMode::Modern;
        kf::NATIVE_METRICS.slot() = false;
        kf::FACE.slot() = kf::Face::Sans;
    }
    void TearDown() override { kf::MODE.slot() = ui::ka_font::FontMode::Original; }

    // Dereferences the slot without a check, so it needs a loaded face; load_fonts in SetUp
    // provides it.
    static const w::Font& face(std::size_t slot) { return *w::FACE_FONTS.slot()[slot]; }
};

TEST_F(Faces, RunSizes) {
    struct Case {
        float size;
        std::uint16_t run;
    };
    // Sizes are cut to a whole number, and from some point above 13 to an even one: 13.9 gives 13,
    // but 15.0 gives 14 and 17.9 gives 16. Anything below 1, and NaN, gives 1. A huge size stops
    // at 65534, the largest even number that fits 16 bits.
    const Case cases[] = {{15.0f, 14}, {16.5f, 16}, {13.9f, 13}, {0.2f, 1},     {14.7f, 14},
                          {16.0f, 16}, {17.9f, 16}, {-3.0f, 1},  {1e9f, 65534}, {NAN, 1}};
    for (const Case& c : cases) EXPECT_EQ(w::run_size(c.size), c.run) << c.size;
    ASSERT_TRUE(w::FACE_FONTS.slot()[0]);
    for (const Case& c : {Case{15.0f, 14}, Case{16.5f, 16}, Case{13.9f, 13}, Case{0.2f, 1}}) {
        // Text is measured at the run size and not at the size asked for, so 16.5 measures exactly
        // like 16.
        EXPECT_EQ(w::measure_ttf("Morvek", c.size),
                  gfx::measure_text(face(0), "Morvek", static_cast<float>(c.run)))
            << c.size;
    }
}

TEST_F(Faces, ArrowInTheSerifSlotsOnly) {
    // SetUp chose the Sans face, slot 0, which lacks the arrow; each one in the string is
    // replaced, not just the first.
    EXPECT_EQ(w::with_missing("a→b→"), "a->b->");
    EXPECT_EQ(w::measure_ttf("a→b", 16.0f), gfx::measure_text(face(0), "a->b", 16.0f));
    kf::FACE.slot() = kf::Face::SansBold;  // slot 1
    EXPECT_EQ(w::measure_ttf("a→b", 16.0f), gfx::measure_text(face(1), "a->b", 16.0f));
    kf::FACE.slot() = kf::Face::Caption;  // slot 2 draws the arrow itself
    EXPECT_EQ(w::with_missing("a→b"), "a→b");
    EXPECT_NE(w::measure_ttf("a→b", 16.0f), gfx::measure_text(face(2), "a->b", 16.0f));
    kf::FACE.slot() = kf::Face::Sans;
    kf::MODE.slot() = ui::ka_font::FontMode::Original;
    // The same face as in the first check, but in the Original mode the text is left as it is.
    EXPECT_EQ(w::with_missing("a→b"), "a→b");
}

TEST_F(Faces, OriginalModeWithATitleFile) {
    ASSERT_TRUE(std::filesystem::exists(DEJAVU));
    load_fonts({{"MORVEK_FONT_TITLE", DEJAVU}});
    kf::MODE.slot() = ui::ka_font::FontMode::Original;
    // Stops here if the title file did not load, since the next line dereferences the font.
    ASSERT_TRUE(w::face_font(2, true));
    EXPECT_EQ(w::face_font(2, true)->family, "DejaVu Sans");
    // One file fills one slot; the others have no font of their own and must not borrow the
    // title's.
    for (std::size_t slot : {0u, 1u, 3u}) EXPECT_FALSE(w::face_font(slot, true)) << slot;
    EXPECT_TRUE(kf::replaced(kf::Face::Caption));
    for (kf::Face f : {kf::Face::Sans, kf::Face::Body, kf::Face::SansBold}) {
        EXPECT_FALSE(kf::replaced(f));
    }
    kf::FACE.slot() = kf::Face::Caption;  // face 1 is slot 2
    // The measure must come from the player's file, not from the embedded face of the same slot.
    EXPECT_EQ(w::measure("Title", 20.0f),
              gfx::measure_text(*w::OWN_FONTS.slot()[2], "Title", 20.0f));
    w::text_exact("Title", 10.0f, 40.0f, 20.0f, gfx::WHITE);
    EXPECT_GE(inked_rows(gfx::read_screen()).first, 0);
    // In the Modern mode the other slots keep their embedded faces.
    EXPECT_EQ(w::face_font(0, false)->family, face(0).family);
}

TEST_F(Faces, ARunOfAnotherScriptIsMeasuredApart) {
    const std::string latin = "Om ";
    const std::string devanagari = "नमस्ते";
    const w::TextSize a = w::measure_ttf(latin, 16.0f);
    const w::TextSize b = w::measure_ttf(devanagari, 16.0f);
    const w::TextSize both = w::measure_ttf(latin + devanagari, 16.0f);
    EXPECT_GT(b.width, 0.0f);
    // The width is the sum of the two runs, each measured in its own face, with a small tolerance
    // for float addition. The ascent is the larger of the two, so the taller script is not cut.
    EXPECT_NEAR(both.width, a.width + b.width, 0.01f);
    EXPECT_FLOAT_EQ(both.ascent, std::max(a.ascent, b.ascent));
    // The primary face alone would not give that width.
    EXPECT_NE(both.width, gfx::measure_text(face(0), latin + devanagari, 16.0f).width);
}

TEST_F(Faces, WithoutFontsTextIsTransliterated) {
    struct Case {
        std::string text, ascii;
    };
    // A capital that becomes several letters keeps only the first one large, as in "Schuka" and
    // "yuYa". The hard and soft signs vanish, the middle dot becomes a hyphen, and a character
    // with no match, such as the euro sign, becomes a question mark.
    const Case cases[] = {
        {"Щука", "Schuka"}, {"объём", "obem"}, {"Ёж", "Ezh"},        {"Жизнь · мир", "Zhizn - mir"},
        {"5 €", "5 ?"},     {"ЪЬ", ""},        {"Morvek", "Morvek"}, {"юЯ", "yuYa"},
        {"Хц", "Khts"},
    };
    for (const Case& c : cases) EXPECT_EQ(w::transliterate(c.text), c.ascii) << c.text;

    // From here on no face is loaded, so both measuring and drawing must take the transliterated
    // path.
    no_fonts();
    EXPECT_EQ(w::measure_ttf("Щука", 16.0f), gfx::ascii::measure("Schuka", 16.0f));
    EXPECT_EQ(w::measure_ttf("Morvek", 16.0f), gfx::ascii::measure("Morvek", 16.0f));
    // Drawn as the transliteration in the built-in font, pixel for pixel.
    w::text_exact("Щука·€", 4.0f, 30.0f, 16.0f, gfx::WHITE);
    const gfx::Image drawn = gfx::read_screen();
    // The second drawing needs a cleared screen and the same position, or the byte comparison
    // would mean nothing.
    gfx::next_frame();
    gfx::clear_background(gfx::BLACK);
    gfx::ascii::draw("Schuka-?", 4.0f, 30.0f, 16.0f, gfx::WHITE);
    const gfx::Image want = gfx::read_screen();
    // Two blank screens would compare equal too, so this makes sure that something was drawn.
    EXPECT_GE(inked_rows(want).first, 0);
    EXPECT_EQ(drawn.bytes, want.bytes);
}

TEST_F(Faces, TextSitsOnItsBaseline) {
    const float baseline = 40.0f;
    const w::TextSize m = w::measure("H", 24.0f);
    w::text("H", 10.0f, baseline, 24.0f, gfx::WHITE);
    const auto [top, bottom] = inked_rows(gfx::read_screen());
    // The baseline is the lower edge of the letter, so with a baseline of 40 the last inked row is
    // 39. H is used because it has no part below the line.
    EXPECT_EQ(bottom, static_cast<int>(baseline) - 1);
    EXPECT_NEAR(static_cast<float>(top), baseline - m.ascent, 1.0f);
    // Keeps the check above from passing on a tiny letter: the ascent must exceed half of the size
    // 24.
    EXPECT_GT(m.ascent, 12.0f);
}

TEST_F(Faces, SubtractiveTextDarkensWhatLiesUnder) {
    // White has full red to take away; on the black of SetUp the effect could not be seen.
    gfx::draw_rectangle(0, 0, 240, 60, gfx::WHITE);
    ui::chrome::subtractive_text("HHHH", {0, 0, 120, 60}, 30.0f, 255, 0, 0);
    gfx::flush();
    const gfx::Image screen = gfx::read_screen();
    int cyan = 0, other = 0;
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            const std::uint32_t p = screen.pixel(x, y);
            const int r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
            // Counts pixels with nearly all red gone and the rest intact. Edge pixels that lose
            // only part of their red fall into neither count, while any loss of green or blue
            // counts as other.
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
    // Starts from the wrong ends, so the first inked pixel replaces both.
    int left = 240, right = -1;
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            if ((screen.pixel(x, y) >> 24) > 40) {
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0f, 120.0f, 2.0f);
}

}  // namespace text_faces_test
