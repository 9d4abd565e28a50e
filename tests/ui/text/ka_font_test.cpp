// The older game's bitmap faces: sheets the tests draw, cut into fonts,
// split into pieces, scaled, drawn under the offscreen driver, and the
// face scopes with their metrics.
#include "ui/text/ka_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "support/support.h"
#include "ui/core/display.h"
#include "ui/draw/sharp_fixture.h"
#include "ui/text/font_slots.h"
#include "ui/text/fonts.h"
#include "ui/text/script_font.h"

namespace {

namespace kf = ui::ka_font;
using kf::BitmapFont;
using kf::CellPiece;
using kf::Face;

// A sheet of `frames` framed boxes, ten to a row, each 6 x 12 inside; the
// "H" box (the eighth) has a 9-row bar of ink from its row 2, and every
// other glyph a 2 x 2 dot. `lower` moves that box one pixel down.
constexpr std::uint32_t BOX_W = 6;
constexpr std::uint32_t BOX_H = 12;
// Across, 9 = 6 inside + 2 of frame + 1 clear column between boxes.
constexpr std::uint32_t STRIDE_X = BOX_W + 3;
// Down, 16 = 12 inside + 2 of frame + 2 clear rows. The second clear row leaves room for a box
// moved one pixel down: it then covers rows 1 to 14 of its stride and row 15 still parts it from
// the box below.
constexpr std::uint32_t STRIDE_Y = BOX_H + 4;

// Draws the sheet box by box, left to right and then down. 149 frames give 15 rows and an image of
// 91 x 241; the extra pixel each way leaves a clear edge.
ka::gfx::Image sheet(std::size_t frames, std::optional<std::size_t> lower = std::nullopt) {
    // Rounds up: 149 and 148 frames both need 15 rows, so a sheet that is one box short keeps its
    // size.
    const std::uint32_t rows = static_cast<std::uint32_t>((frames + 9) / 10);
    ka::gfx::Image image = ka::gfx::Image::blank(10 * STRIDE_X + 1, rows * STRIDE_Y + 1);
    auto set = [&](std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> c) {
        std::copy(c.begin(), c.end(), image.rgba.begin() + (y * image.width + x) * 4);
    };
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint32_t fx = static_cast<std::uint32_t>(i % 10) * STRIDE_X;
        // An optional without a value equals no index, so by default no box is moved.
        const std::uint32_t fy =
            static_cast<std::uint32_t>(i / 10) * STRIDE_Y + (lower == i ? 1u : 0u);
        // The frame's top and bottom lines, 8 pixels wide; the loop after this one draws its
        // sides, 14 pixels high.
        for (std::uint32_t x = 0; x < BOX_W + 2; ++x) {
            set(fx + x, fy, {20, 30, 200, 255});
            set(fx + x, fy + BOX_H + 1, {20, 30, 200, 255});
        }
        for (std::uint32_t y = 0; y < BOX_H + 2; ++y) {
            set(fx, fy + y, {20, 30, 200, 255});
            set(fx + BOX_W + 1, fy + y, {20, 30, 200, 255});
        }
        // The bar covers inside rows 2 to 10 in inside column 1. The tests' metrics come from it:
        // a cap height of 9 rows and a baseline at 11, the row below the ink.
        if (i == 7) {
            for (std::uint32_t y = 2; y < 11; ++y) set(fx + 2, fy + 1 + y, {200, 200, 200, 255});
        } else {
            // Columns 2 and 3, rows 4 and 5 of the inside. The dot is white with alpha 0, so a
            // reader that went by alpha would miss it.
            for (std::uint32_t y = 4; y < 6; ++y) {
                for (std::uint32_t x = 2; x < 4; ++x)
                    set(fx + 1 + x, fy + 1 + y, {255, 255, 255, 0});
            }
        }
    }
    return image;
}

// Returns a value, so it cannot use ASSERT; if the cut fails, the test is marked as failed and
// goes on with an empty font.
BitmapFont cut(std::size_t frames = 149) {
    ka::gfx::Image image = sheet(frames);
    auto font = BitmapFont::cut(image);
    EXPECT_TRUE(font);
    return font ? std::move(*font) : BitmapFont{};
}

TEST(KaFontSheet, BoxesMetricsAndCoverage) {
    const BitmapFont font = cut();
    ASSERT_EQ(font.glyphs.size(), 149u);
    EXPECT_EQ(font.glyphs.at(U'A'), (kf::Glyph{1, 1, BOX_W, BOX_H}));
    // "K" is character 10 counted from 0, the first box of the second row: x = 1, y = 1 + 16 = 17.
    // A glyph's place is the inside of its box, past the frame.
    EXPECT_EQ(font.glyphs.at(U'K'), (kf::Glyph{1, 1 + STRIDE_Y, BOX_W, BOX_H}));
    // The last box, number 148 from 0: column 8 and row 14, so x = 73 and y = 225.
    EXPECT_EQ(font.glyphs.at(U'@'), (kf::Glyph{8 * STRIDE_X + 1, 14 * STRIDE_Y + 1, BOX_W, BOX_H}));
    EXPECT_EQ(font.glyphs.at(U'\u0001').x, 1 * STRIDE_X + 1);  // character 82
    EXPECT_EQ(font.glyphs.at(U'Ь').x, 9 * STRIDE_X + 1);  // character 110, then Ы on the next row
    EXPECT_EQ(font.glyphs.at(U'Ы'), (kf::Glyph{1, 11 * STRIDE_Y + 1, BOX_W, BOX_H}));
    EXPECT_FLOAT_EQ(font.baseline, 11.0f);
    EXPECT_FLOAT_EQ(font.cap_height, 9.0f);
    EXPECT_EQ(font.tallest(), BOX_H);
    EXPECT_EQ(font.sheet_width, 10 * STRIDE_X + 1);
    // Frame pixels are clear; the "H" bar (grey 200) keeps its brightness.
    EXPECT_EQ(font.coverage[0], 0);
    const kf::Glyph h = font.glyphs.at(U'H');
    // Coverage holds one value for each sheet pixel, row after row. This is the top pixel of the
    // bar, inside row 2 and column 1.
    EXPECT_EQ(font.coverage[(h.y + 2) * font.sheet_width + h.x + 1], 200);
    // The dots were white with alpha 0: coverage looks at colour only.
    const kf::Glyph a = font.glyphs.at(U'A');
    EXPECT_EQ(font.coverage[(a.y + 4) * font.sheet_width + a.x + 2], 255);
}

TEST(KaFontSheet, GlyphOrder) {
    ASSERT_EQ(kf::GLYPH_ORDER.size(), 149u);
    EXPECT_EQ(kf::GLYPH_ORDER[61], U'0');
    EXPECT_EQ(kf::GLYPH_ORDER[80], U' ');
    EXPECT_EQ(kf::GLYPH_ORDER[81], U'\u0001');
    // These three stand in the reverse of their order in the alphabet. The order is that of the
    // sheet's boxes; sorting it would give the letters each other's pictures.
    EXPECT_EQ(kf::GLYPH_ORDER.substr(109, 3), std::u32string_view(U"ЬЫЪ"));
    EXPECT_EQ(kf::GLYPH_ORDER[148], U'@');
}

TEST(KaFontSheet, WrongCountLogsOnceAndGivesNone) {
    // One box too few: the letters could no longer be matched to boxes by their number, so the
    // whole sheet is refused.
    ka::gfx::Image image = sheet(148);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BitmapFont::cut(image));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Kovendar Ages font: 148 glyph boxes, expected 149\n"), std::string::npos)
        << err;
    // Searches again from just after the first match, so a second line would be found.
    EXPECT_EQ(err.find("Kovendar Ages font", err.find("Kovendar Ages font") + 1),
              std::string::npos);
}

TEST(KaFontSheet, LowerBoxSortsToItsRowsEnd) {
    // Boxes are ordered by their top and then by their left edge, so the moved box comes after the
    // other nine of its row. Each letter from "D" to "I" takes the box one further right, and "J"
    // gets the moved one.
    ka::gfx::Image image = sheet(149, 3);  // the "D" box, one pixel down
    auto font = BitmapFont::cut(image);
    // "H" now gets box 8, which holds a dot and no bar; that is still ink, so the cut succeeds.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs.at(U'D').x, 4 * STRIDE_X + 1);
    EXPECT_EQ(font->glyphs.at(U'I').x, 9 * STRIDE_X + 1);
    // Box 3 of the first row, x = 28, with y = 2 in place of 1 because of the shift.
    EXPECT_EQ(font->glyphs.at(U'J'), (kf::Glyph{3 * STRIDE_X + 1, 2, BOX_W, BOX_H}));
    // The next row is untouched: the disorder stays within one row.
    EXPECT_EQ(font->glyphs.at(U'K').x, 1u);
}

TEST(KaFontSheet, NoInkInHGivesNone) {
    ka::gfx::Image image = sheet(149);
    // The column of the bar: 7 * 9 = 63 is the left side of the frame, and the bar stands 2 to the
    // right of it.
    const std::uint32_t hx = 7 * STRIDE_X + 2;
    for (std::uint32_t y = 3; y < 12; ++y) {
        // Only the three colour bytes are changed, to grey 128. That no longer counts as ink,
        // while the grey 200 of the usual bar does.
        std::fill_n(image.rgba.begin() + (y * image.width + hx) * 4, 3, std::uint8_t{128});
    }
    EXPECT_FALSE(BitmapFont::cut(image));
    // Two pixels across cannot hold a framed box, so the count comes to 0.
    ka::gfx::Image tiny = ka::gfx::Image::blank(2, 50);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BitmapFont::cut(tiny));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("0 glyph boxes"), std::string::npos);
}

TEST(KaFontText, PiecesAndCovers) {
    const BitmapFont font = cut();
    using C = CellPiece::Cell;
    using M = CellPiece::Missing;
    struct Case {
        std::string_view text;
        std::vector<CellPiece> want;
    };
    // Neighbouring characters without a glyph are joined into one missing piece, so the fallback
    // font gets them as a run. A covered character between them, even a space, splits the run.
    const std::vector<Case> cases = {
        {"", {}},
        {"№«»", {{M{"№«»"}}}},
        {"№ «»", {{M{"№"}}, {C{U' '}}, {M{"«»"}}}},
        {"Ab—c", {{C{U'A'}}, {C{U'b'}}, {M{"—"}}, {C{U'c'}}}},
        {"Жё", {{C{U'Ж'}}, {C{U'ё'}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(font.pieces(c.text), c.want) << c.text;
    EXPECT_TRUE(font.covers(""));
    EXPECT_TRUE(font.covers("Привет, world!"));
    EXPECT_FALSE(font.covers("Ab—c"));
    const BitmapFont empty;
    // Empty text needs no glyph, so even a font without any covers it.
    EXPECT_TRUE(empty.covers(""));
    EXPECT_FALSE(empty.covers("A"));
    EXPECT_EQ(empty.pieces("Ab"), (std::vector<CellPiece>{{M{"Ab"}}}));
}

TEST(KaFontText, ScaleSnapsNearWholeNumbers) {
    struct Case {
        float s;
        float want;
    };
    // cap height 0.72: the scale is the size.
    for (const Case c : {Case{1.9f, 2.0f}, Case{0.9f, 1.0f}, Case{0.8f, 0.8f}, Case{2.5f, 2.5f},
                         Case{0.4f, 0.4f}, Case{3.0f, 3.0f}}) {
        // With false, a scale close to a whole number becomes that number: 1.9 gives 2 and 0.9
        // gives 1, while 0.8 is too far off and stays.
        EXPECT_FLOAT_EQ(kf::scale(c.s, 0.72f, false), c.want) << c.s;
        // With true, the scale is passed through as it is, 1.9 included.
        EXPECT_FLOAT_EQ(kf::scale(c.s, 0.72f, true), c.s) << c.s;
    }
}

TEST(KaFontText, MeasureAddsBoxesAndFallback) {
    const BitmapFont font = cut();
    std::vector<std::string> asked;
    // Stands in for the TrueType font: notes each run it is asked about and gives it a fixed
    // width.
    auto fallback = [&](std::string_view run) {
        asked.emplace_back(run);
        return 7.5f;
    };
    // size 12.5: s = 12.5 × 0.72 / 9 = 1 (whole).
    EXPECT_EQ(kf::measure(font, "A b—", 12.5f, false, fallback),
              (kf::Measured{3 * BOX_W + 7.5f, 12.5f, 9.0f}));
    EXPECT_EQ(asked, std::vector<std::string>{"—"});
    EXPECT_EQ(kf::measure(font, "", 12.5f, false, fallback), (kf::Measured{0.0f, 12.5f, 9.0f}));
}

TEST(KaFontScopes, NestAndRestore) {
    kf::MODE.slot() = kf::FontMode::Original;
    EXPECT_EQ(kf::FACE.slot(), Face::Sans);
    // The scope passes on what its function returns, here 5, and puts the former face back when
    // the function ends.
    const int got = kf::with_face(Face::Body, [] {
        EXPECT_EQ(kf::FACE.slot(), Face::Body);
        kf::with_face(Face::Caption, [] { EXPECT_EQ(kf::FACE.slot(), Face::Caption); });
        EXPECT_EQ(kf::FACE.slot(), Face::Body);
        return 5;
    });
    EXPECT_EQ(got, 5);
    EXPECT_EQ(kf::FACE.slot(), Face::Sans);

    kf::with_original_face(Face::SansBold, [] { EXPECT_EQ(kf::FACE.slot(), Face::SansBold); });
    kf::MODE.slot() = kf::FontMode::Modern;
    // In the modern mode this scope changes nothing, so the face from outside stays in force.
    kf::with_original_face(Face::SansBold, [] { EXPECT_EQ(kf::FACE.slot(), Face::Sans); });
    // The slot outlives the test, so the mode is put back by hand.
    kf::MODE.slot() = kf::FontMode::Original;

    kf::with_native_metrics([] {
        // With false the function runs under the metrics already in force; it does not turn the
        // native ones on or off.
        kf::legacy_metrics_if(false, [] { EXPECT_TRUE(kf::NATIVE_METRICS.slot()); });
        kf::legacy_metrics_if(true, [] { EXPECT_FALSE(kf::NATIVE_METRICS.slot()); });
        EXPECT_TRUE(kf::NATIVE_METRICS.slot());
        kf::with_legacy_metrics([] { EXPECT_FALSE(kf::NATIVE_METRICS.slot()); });
    });
    EXPECT_FALSE(kf::NATIVE_METRICS.slot());
}

TEST(KaFontScopes, FontModeFromText) {
    using kf::FontMode;
    struct Case {
        std::optional<std::string_view> value;
        std::optional<FontMode> want;
    };
    // Blanks around the word are dropped, but its case counts. Unknown, empty, missing and badly
    // encoded values all give no mode instead of a default.
    const std::vector<Case> cases = {
        {"  modern\t", FontMode::Modern}, {"original", FontMode::Original},
        {"Modern", std::nullopt},         {"", std::nullopt},
        {std::nullopt, std::nullopt},     {"mod\xff", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kf::font_mode_from(c.value), c.want);
    setenv("MORVEK_FONT_MODE", " modern ", 1);
    EXPECT_EQ(kf::font_mode_from_env(), FontMode::Modern);
    // Removed both to test the unset case and to keep the value from later tests in the process.
    unsetenv("MORVEK_FONT_MODE");
    EXPECT_EQ(kf::font_mode_from_env(), std::nullopt);
}

// --- drawn under the offscreen driver --------------------------------------------

class KaFontDraw : public sharp_test::SharpWindow {
  protected:
    // The base opens the window first. The caches are emptied before the source of sheets is set,
    // so that a face cut in an earlier test is not used in place of this one's.
    void SetUp() override {
        SharpWindow::SetUp();
        reset_faces();
        // The source holds a pointer to the fixture, so TearDown must clear it before the fixture
        // is gone. It reads the shadows flag at each call, which lets a test change it midway.
        kf::SHEETS.slot() = [this](std::string_view name) -> std::optional<ka::gfx::Image> {
            asked.emplace_back(name);
            if (name.find("Shadow") != std::string_view::npos && !shadows) return std::nullopt;
            return sheet(149);
        };
    }
    void TearDown() override {
        reset_faces();
        kf::SHEETS.slot() = {};
        SharpWindow::TearDown();
    }
    // Also usable within a test: after it, the next use of a face asks for its sheet again.
    static void reset_faces() {
        *kf::FONTS.slot().borrow() = {};
        *kf::SHADOWS.slot().borrow() = {};
        kf::MODE.slot() = kf::FontMode::Original;
        kf::FACE.slot() = Face::Sans;
        kf::NATIVE_METRICS.slot() = false;
        ui::widgets::FACE_FONTS.slot() = {};
        ui::widgets::OWN_FONTS.slot() = {};
    }
    std::vector<std::string> asked;
    bool shadows = true;
};

TEST_F(KaFontDraw, GlyphsBeforeFallbackAndPixelPlacement) {
    // size 12.5 → s = 1: "H" (x 0..5) then "b" (6..11) then the fallback.
    std::vector<std::uint32_t> lit_at_fallback;
    bool drawn = kf::with_current("Hb—c", 10.4f, 20.0f, 12.5f, gfx::WHITE,
                                  [&](std::string_view run, float x, float y) {
                                      EXPECT_EQ(run, "—");
                                      // The pen starts at 10, as 10.4 is snapped to a whole pixel,
                                      // and two boxes of 6 bring it to 22.
                                      EXPECT_FLOAT_EQ(x, 10.0f + 2 * BOX_W);
                                      EXPECT_FLOAT_EQ(y, 20.0f);
                                      // The screen is read inside the fallback to show that the
                                      // glyphs before the run are already drawn when it is called;
                                      // a fallback that draws would otherwise be out of order.
                                      const gfx::Image screen = gfx::read_screen();
                                      // The H bar: box column 1, rows 2..10 → y 11..19.
                                      lit_at_fallback.push_back(screen.pixel(11, 15) >> 24);
                                      // One row above the bar. The baseline 20 less 11 puts the
                                      // top of the box at 9, so the bar starts at 11 and this
                                      // pixel is clear.
                                      lit_at_fallback.push_back(screen.pixel(11, 10) >> 24);
                                      return 3.0f;
                                  });
    EXPECT_TRUE(drawn);
    ASSERT_EQ(lit_at_fallback.size(), 2u);
    EXPECT_GT(lit_at_fallback[0], 100u);  // grey 200 at alpha 200 over black
    EXPECT_EQ(lit_at_fallback[1], 0u);
    const gfx::Image screen = gfx::read_screen();
    // The "c" dot after the 3-unit fallback: pen 25, dot at columns 27, 28.
    EXPECT_EQ(screen.pixel(27, 13) >> 24, 255u);
    EXPECT_EQ(screen.pixel(26, 13) >> 24, 0u);
    EXPECT_EQ(asked, std::vector<std::string>{"Windows/SanSerif.lit"});
}

TEST_F(KaFontDraw, WrongSheetLeavesTheFaceToTrueType) {
    kf::SHEETS.slot() = [](std::string_view) -> std::optional<ka::gfx::Image> {
        return sheet(148);
    };
    testing::internal::CaptureStderr();
    // The refusal is remembered: this call and the two after it fail, yet the sheet's error is
    // logged a single time.
    EXPECT_FALSE(kf::with_current());
    EXPECT_FALSE(kf::with_current("AB", 12.5f));
    EXPECT_FALSE(kf::draw_shadow("AB", 0, 0, 12.5f, 1.0f));
    const std::string err = testing::internal::GetCapturedStderr();
    // The first and the last match being the same means at most one line. It also holds when there
    // is none, so the next check is needed as well.
    EXPECT_EQ(err.find("expected 149"), err.rfind("expected 149")) << err;
    EXPECT_NE(err.find("expected 149"), std::string::npos);
}

TEST_F(KaFontDraw, MissingSheetAskedOnce) {
    kf::SHEETS.slot() = [this](std::string_view name) -> std::optional<ka::gfx::Image> {
        asked.emplace_back(name);
        return std::nullopt;
    };
    EXPECT_FALSE(kf::with_current());
    // No fallback is needed here: without a sheet the call returns false before it would use one.
    EXPECT_FALSE(kf::with_current("A", 0, 0, 12, gfx::WHITE, nullptr));
    EXPECT_FALSE(kf::cell_baseline(12.5f));
    // A missing sheet is remembered like a loaded one, so later calls do not ask for it again.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(KaFontDraw, CaptionAndBodyAreTwoEntries) {
    kf::with_face(Face::Caption, [] { EXPECT_TRUE(kf::with_current()); });
    kf::with_face(Face::Body, [] { EXPECT_TRUE(kf::with_current()); });
    // Both faces use the same file, but each has its own place in the cache, so the name is asked
    // for twice.
    EXPECT_EQ(asked, (std::vector<std::string>{"Windows/Benguiat.lit", "Windows/Benguiat.lit"}));
}

TEST_F(KaFontDraw, NativeSizeAndLineHeight) {
    const ui::display::WindowScale scale(1.25f);
    EXPECT_FLOAT_EQ(kf::native_size(Face::Body, 14.0f), 14.0f);
    kf::with_native_metrics([] {
        // 12.5 is the size that draws a cap height of 9 at scale 1 (9 / 0.72); times the window's
        // 1.25 it is 15.625. The 14 that was asked for plays no part.
        EXPECT_FLOAT_EQ(kf::native_size(Face::Body, 14.0f), 15.625f);
        // The tallest box, 12, times 1.25 gives 15, whatever line height is passed in.
        EXPECT_FLOAT_EQ(kf::native_line_height(Face::Body, 20.0f), BOX_H * 1.25f);
        EXPECT_FLOAT_EQ(kf::scale(kf::native_size(Face::Body, 14.0f), 9.0f, true), 1.25f);
        kf::MODE.slot() = kf::FontMode::Modern;
        // The modern mode has no sheet to take a size from, so the asked size comes back even
        // under native metrics.
        EXPECT_FLOAT_EQ(kf::native_size(Face::Body, 14.0f), 14.0f);
    });
    EXPECT_EQ(kf::FACE.slot(), Face::Sans);
}

TEST_F(KaFontDraw, ShadowOnlyForBitmapFacesWithAShadowSheet) {
    EXPECT_TRUE(kf::draw_shadow("Hb", 4.0f, 20.0f, 12.5f, 1.0f));
    // Fills the TrueType slots with the embedded faces before the switch to the modern mode.
    ui::fonts::load([](const char*) { return std::nullopt; }, [](std::string_view) {});
    kf::MODE.slot() = kf::FontMode::Modern;
    EXPECT_FALSE(kf::draw_shadow("Hb", 4.0f, 20.0f, 12.5f, 1.0f));
    EXPECT_FALSE(kf::with_current());
    kf::MODE.slot() = kf::FontMode::Original;
    EXPECT_TRUE(kf::with_current());
    // The function's 0 is a result like any other; only a face without a sheet gives nullopt.
    EXPECT_FALSE(kf::with_sheet([](const BitmapFont&) { return 0; }) == std::nullopt);
    // The shadow sheet is already cached, so the changed flag would have no effect without this.
    reset_faces();
    shadows = false;
    EXPECT_FALSE(kf::draw_shadow("Hb", 4.0f, 20.0f, 12.5f, 1.0f));
}

TEST_F(KaFontDraw, MeasureInCurrentFace) {
    EXPECT_EQ(kf::with_current("AB", 12.5f), (kf::Measured{2 * BOX_W, 12.5f, 9.0f}));
    // The baseline at scale 1 is the sheet's own row 11.
    EXPECT_EQ(kf::cell_baseline(12.5f), 11.0f);
}

// One line in the synthetic bitmap face, one in PT Sans and one of mixed
// Latin and Devanagari, against the stored picture (written when missing).
TEST_F(KaFontDraw, ScreenshotOfThreeFaces) {
    namespace sf = ui::script_font;
    *sf::CHAIN.slot().borrow() = sf::Chain::make({}, nullptr);
    // Each line is drawn by another path at its own height. The sheet covers all of this text, so
    // the fallback is not used.
    kf::with_current("Hab cd", 2.0f, 14.0f, 12.5f, gfx::WHITE,
                     [](std::string_view, float, float) { return 0.0f; });
    sf::draw(0, "Ab Жж", 2.0f, 30.0f, 12, gfx::WHITE);
    std::vector<sf::ScriptRun> runs;
    std::size_t primary = 0;
    const std::string mixed = "Om नमस्ते";
    {
        // The borrow of the chain ends with this block, before the drawing below.
        auto chain = sf::CHAIN.slot().borrow();
        runs = sf::runs(**chain, ui::fonts::face(0), mixed);
        primary = *(*chain)->primary(ui::fonts::face(0));
    }
    // The Latin part with its space is one run and the Devanagari the other.
    ASSERT_EQ(runs.size(), 2u);
    float pen = 2.0f;
    for (const sf::ScriptRun& run : runs) {
        // A run without a font of its own takes the primary one. Its start and end are byte
        // offsets into the text, and draw returns the width by which the pen moves on.
        pen += sf::draw(run.font.value_or(primary),
                        std::string_view(mixed).substr(run.start, run.end - run.start), pen, 46.0f,
                        12, gfx::WHITE);
    }
    const gfx::Image screen = gfx::read_screen();
    *sf::CHAIN.slot().borrow() = std::nullopt;

    const std::filesystem::path reference =
        testing_support::data_dir() / "ui" / "text" / "faces" / "three_faces.png";
    // The first run on a new machine stores the picture and reports itself as skipped, not passed,
    // since nothing was compared.
    if (!std::filesystem::exists(reference)) {
        std::filesystem::create_directories(reference.parent_path());
        ASSERT_TRUE(gfx::write_png(reference, screen));
        GTEST_SKIP() << "wrote " << reference;
    }
    auto stored = gfx::read_png(reference);
    ASSERT_TRUE(stored) << stored.error();
    // Both sizes must agree before the loop, which uses one index for both pictures.
    ASSERT_EQ(stored->width, screen.width);
    ASSERT_EQ(stored->height, screen.height);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < screen.bytes.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            // A colour may differ by up to 24 steps, which allows for small differences in
            // smoothing. The break counts a pixel once however many of its colours differ; alpha
            // is not compared.
            if (std::abs(int{screen.bytes[i + c]} - int{stored->bytes[i + c]}) > 24) {
                ++differ;
                break;
            }
        }
    }
    // At most one pixel in a hundred may differ: four bytes make a pixel, so 160000 bytes are
    // 40000 pixels and allow 400.
    EXPECT_LE(differ, screen.bytes.size() / 4 / 100) << "pixels differing from " << reference;
}

}  // namespace
