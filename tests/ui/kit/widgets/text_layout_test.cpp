// Wrapping, fitting, ellipsis, marked-up rows and the chrome's text effects
// over a fixed-advance fake face: every character 10 wide, or size / 2 wide
// where the size matters, with every measure and draw recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "gfx/gfx.h"
#include "gfx/gl_fixture.h"
#include "ui/core/display.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/widgets/markup_rows.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace text_layout_test {

namespace w = ui::widgets;
namespace kf = ui::ka_font;

struct Drawn {
    std::string text;
    float x, y, size;
    gfx::Color colour;
};

std::size_t chars(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) base::unicode::next_lossy(text, pos);
    return n;
}

// The fake face: `advance` per character (0: size / 2), ascent 0.8 size.
class FakeFace : public ::testing::Test {
  protected:
    // The frames and marks are drawn for real.
    static void SetUpTestSuite() { ASSERT_TRUE(gfx_test::open_test_window(64, 48)); }
    static void TearDownTestSuite() { gfx::close_window(); }
    void SetUp() override {
        gfx::next_frame();
        seam.measure = [this](std::string_view text, float size) {
            ++measures;
            sizes.push_back(size);
            const float a = advance > 0.0f ? advance : size / 2.0f;
            return w::TextSize{a * static_cast<float>(chars(text)), size, 0.8f * size};
        };
        seam.draw = [this](std::string_view text, float x, float y, float size, gfx::Color c) {
            drawn.push_back(Drawn{std::string(text), x, y, size, c});
        };
        w::SEAM.slot() = &seam;
        kf::MODE.slot() = ui::ka_font::FontMode::Modern;
        kf::NATIVE_METRICS.slot() = false;
        kf::FACE.slot() = kf::Face::Sans;
        w::WRAPS.slot().clear();
        ui::display::TEXT_SIZE.store(1.0f);
    }
    void TearDown() override {
        w::SEAM.slot() = nullptr;
        w::WRAPS.slot().clear();
        ui::display::TEXT_SIZE.store(1.0f);
        ui::display::WINDOW_K.store(0.0f);
        ui::display::DP.store(0.0f);
        kf::MODE.slot() = ui::ka_font::FontMode::Original;
        kf::NATIVE_METRICS.slot() = false;
        ui::text_probe::detail::FORCE_ON.slot() = false;
        ui::text_probe::LOG.slot().clear();
    }

    float advance = 10.0f;
    int measures = 0;
    std::vector<float> sizes;
    std::vector<Drawn> drawn;
    w::TextSeam seam;
};

// --- fit_size, ellipsize ----------------------------------------------------------------

TEST_F(FakeFace, FitSizeStepsDownToTheFloor) {
    advance = 0.0f;  // width = chars x size / 2
    struct Case {
        float width, size, want;
        int measured;
    };
    // "abcdefghij" is 5 x size wide.
    const Case cases[] = {
        {1.0f, 20.0f, 14.0f, 6},       // never fits: 20..15 measured, 14 returned unmeasured
        {100.0f, 20.0f, 20.0f, 1},     // fits at once
        {80.0f, 20.0f, 16.0f, 5},      // 20, 19, 18, 17 too wide; 16 fits
        {1.0f, 12.5f, 9.0f, 4},        // floor 9: 12.5, 11.5, 10.5, 9.5 measured
        {1.0f, 15.0f, 10.5f, 5},       // floor 10.5 between steps: 15..11 measured, never 10
        {55.0f, 15.0f, 11.0f, 5},      // 11 fits before the floor
        {1.0f, 8.0f, 8.0f, 0},         // at or below 9: unchanged
        {0.0f, 20.0f, 14.0f, 6},       // no width: the floor size
        {1.0f, 1e9f, 0.7f * 1e9f, 0},  // steps of 1 change nothing: the floor, no hang
    };
    for (const Case& c : cases) {
        measures = 0;
        EXPECT_EQ(w::fit_size("abcdefghij", c.width, c.size), c.want) << c.width << " " << c.size;
        EXPECT_EQ(measures, c.measured) << c.width << " " << c.size;
    }
}

TEST_F(FakeFace, EllipsizeCutsAtCharactersAndTrimsSpaces) {
    struct Case {
        std::string text;
        float width;
        std::string want;
    };
    const Case cases[] = {
        {"word  more", 100.0f, "word  more"},  // fits whole
        {"word  more", 70.0f, "word…"},        // "word  " + "…" fits; the spaces go
        {"word  more", 60.0f, "word…"},
        {"long text here", 10.0f, "…"},  // exactly the width of "…"
        {"long text here", 9.0f, ""},    // narrower than "…"
        {"long text here", 0.0f, ""},
        {"long text here", -5.0f, ""},
        {"щука и окунь", 40.0f, "щук…"},  // characters, never bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w::ellipsize(c.text, c.width, 12.0f), c.want) << c.text << " " << c.width;
    }
}

TEST_F(FakeFace, TextFitDrawsTheFittedCut) {
    advance = 0.0f;
    w::text_fit("abcdefghijklmnopqrst", 5.0f, 30.0f, 100.0f, 20.0f, gfx::WHITE);
    ASSERT_EQ(drawn.size(), 1u);
    // Fits at no size down to 14 (140 wide); cut to 14 characters at 7 each.
    EXPECT_EQ(drawn[0].size, 14.0f);
    EXPECT_EQ(drawn[0].text, "abcdefghijklm…");
    EXPECT_EQ(drawn[0].x, 5.0f);
}

// --- wrap ---------------------------------------------------------------------------------

TEST_F(FakeFace, WrapKeepsWholeWordsAndDropsBlankLines) {
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        float width;
        Lines want;
    };
    const Case cases[] = {
        {"alpha\n\nbeta", 100.0f, {"alpha", "beta"}},
        {"a verylongword b", 50.0f, {"a", "verylongword", "b"}},
        {"one two three four", 70.0f, {"one two", "three", "four"}},
        {"one   two\tthree", 200.0f, {"one two three"}},
        {"one\u00A0two\u3000three\u2028four", 200.0f, {"one two three four"}},
        {"", 100.0f, {}},
        {" \n \t \n", 100.0f, {}},
        {"one two", 0.0f, {"one", "two"}},
        {"x\u200By", 200.0f, {"x\u200By"}},  // a zero-width space is no white space
    };
    for (const Case& c : cases) EXPECT_EQ(w::wrap(c.text, c.width, 12.0f), c.want) << c.text;
}

TEST_F(FakeFace, WrapCacheEvictsTheOldestOf16) {
    const auto text = [](int i) { return "text " + std::to_string(i); };
    for (int i = 0; i < 17; ++i) w::wrap_cached(text(i), 100.0f, 12.0f);
    EXPECT_EQ(w::WRAPS.slot().size(), 16u);
    EXPECT_EQ(w::WRAPS.slot().front().text, text(1));
    measures = 0;
    EXPECT_EQ(w::wrap_cached(text(16), 100.0f, 12.0f), std::vector<std::string>{"text 16"});
    EXPECT_EQ(measures, 0);  // a hit
    EXPECT_EQ(w::wrap_cached(text(0), 100.0f, 12.0f), std::vector<std::string>{"text 0"});
    EXPECT_EQ(measures, 1);  // evicted: wrapped anew
    EXPECT_EQ(w::WRAPS.slot().front().text, text(2));
    // A width or size differing in its bits is another entry.
    w::wrap_cached(text(0), 100.0001f, 12.0f);
    w::wrap_cached(text(0), 100.0f, -0.0f);
    EXPECT_EQ(measures, 3);
}

TEST_F(FakeFace, WrapCacheKeysByFaceModeAndScale) {
    kf::MODE.slot() = ui::ka_font::FontMode::Original;
    kf::NATIVE_METRICS.slot() = true;
    ui::display::WINDOW_K.store(1.0f);
    w::wrap_cached("same text", 100.0f, 12.0f);
    w::wrap_cached("same text", 100.0f, 12.0f);
    EXPECT_EQ(w::WRAPS.slot().size(), 1u);
    kf::FACE.slot() = kf::Face::Caption;
    w::wrap_cached("same text", 100.0f, 12.0f);
    EXPECT_EQ(w::WRAPS.slot().size(), 2u);
    ui::display::WINDOW_K.store(1.5f);
    w::wrap_cached("same text", 100.0f, 12.0f);
    EXPECT_EQ(w::WRAPS.slot().size(), 3u);
    EXPECT_EQ(w::WRAPS.slot().back().scale, 1.5f);
    kf::MODE.slot() = ui::ka_font::FontMode::Modern;
    w::wrap_cached("same text", 100.0f, 12.0f);
    EXPECT_EQ(w::WRAPS.slot().size(), 4u);
    // Without bitmap metrics the scale is no part of the key.
    EXPECT_EQ(w::WRAPS.slot().back().scale, 0.0f);
    EXPECT_FALSE(w::WRAPS.slot().back().bitmap);
}

TEST_F(FakeFace, WrapColouredKeepsEachWordsColour) {
    const gfx::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const auto lines = w::wrap_coloured({{"one two", red}, {" three ", blue}}, 70.0f, 12.0f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (w::ColouredLine{{"one", red}, {"two", red}}));
    EXPECT_EQ(lines[1], (w::ColouredLine{{"three", blue}}));
}

TEST_F(FakeFace, WrapWordsIsOneParagraph) {
    EXPECT_EQ(ui::chrome::wrap_words("one\ntwo\n\nthree", 70.0f, 12.0f),
              (std::vector<std::string>{"one two", "three"}));
}

// --- compact label and button labels --------------------------------------------------------

TEST_F(FakeFace, CompactLabelGrowsWithTheTextSize) {
    advance = 0.0f;
    // "ab" at size s is s wide; the box leaves 40.
    const gfx::Rect box{0, 0, 46, 60};
    EXPECT_EQ(w::compact_label_size("ab", box), 17.0f);
    ui::display::TEXT_SIZE.store(1.5f);
    EXPECT_EQ(w::compact_label_size("ab", box), 25.5f);  // fits at 1.5 x 17
    const gfx::Rect low{0, 0, 46, 24};
    EXPECT_EQ(w::compact_label_size("ab", low), 18.0f);  // no more than floor(24 x 0.75)
    // 20 left: 25.5 down by ones to 19.5, the first that fits.
    EXPECT_EQ(w::compact_label_size("ab", gfx::Rect{0, 0, 26, 60}), 19.5f);
    // 14 left: fitted at 14; the growth stops there.
    EXPECT_EQ(w::compact_label_size("ab", gfx::Rect{0, 0, 20, 60}), 14.0f);
    drawn.clear();
    w::compact_label("ab", gfx::Rect{10, 20, 46, 60}, 1, gfx::WHITE);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].size, 25.5f);
    EXPECT_FLOAT_EQ(drawn[0].x, 10.0f + (46.0f - 25.5f) / 2.0f);
    EXPECT_FLOAT_EQ(drawn[0].y, 20.0f + (60.0f + 0.8f * 25.5f) / 2.0f - 1.0f);
}

TEST_F(FakeFace, ButtonLabelGrowsByWholePixelsNeverBelowTheFit) {
    advance = 0.0f;
    // label_size(40, 1) at k 1 is round(min(22, 22.4)) = 22; fit to w - 10.
    ui::display::WINDOW_K.store(1.0f);
    EXPECT_EQ(ui::chrome::label_size(40.0f, 1.0f), 22.0f);
    const gfx::Rect wide{0, 0, 210, 40};
    EXPECT_EQ(ui::chrome::button_label_size(wide, "abcdef"), 22.0f);
    ui::display::TEXT_SIZE.store(1.5f);
    // Base is label_size(40 / 1.5) = 15; 1.5 x 15 = 22.5 fits 200 (67.5 wide).
    EXPECT_EQ(ui::chrome::button_label_size(wide, "abcdef"), 22.5f);
    // 60 left: 22.5 (67.5), 21.5 (64.5) too wide; 20.5 (61.5) too; 19.5 fits.
    EXPECT_EQ(ui::chrome::button_label_size(gfx::Rect{0, 0, 70, 40}, "abcdef"), 19.5f);
    // 40 left: fitted 13 (floor 10.5: 15 and 14 too wide); growth stops at it.
    EXPECT_EQ(ui::chrome::button_label_size(gfx::Rect{0, 0, 50, 40}, "abcdef"), 13.0f);
}

TEST_F(FakeFace, ButtonLabelIsCentredOverItsShadow) {
    ui::display::WINDOW_K.store(1.0f);
    const gfx::Rect rect{10, 20, 200, 40};
    ui::chrome::button_label(rect, "abc", ui::chrome::LABEL_ENABLED);
    ASSERT_EQ(drawn.size(), 2u);
    const float h = 22.0f, d = 1.0f;
    EXPECT_EQ(drawn[0].size, h);
    EXPECT_FLOAT_EQ(drawn[1].x, 10.0f + (200.0f - 30.0f) / 2.0f);
    EXPECT_FLOAT_EQ(drawn[1].y, 20.0f + (40.0f + 0.8f * h) / 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(drawn[0].x, drawn[1].x + d);
    EXPECT_FLOAT_EQ(drawn[0].y, drawn[1].y + d);
    EXPECT_FLOAT_EQ(drawn[0].colour.a, 0.35f);
    EXPECT_EQ(drawn[1].colour, ui::chrome::LABEL_ENABLED);
}

TEST_F(FakeFace, WrappedLabelOfThreeLinesFallsBackToOne) {
    ui::display::WINDOW_K.store(1.0f);
    // m = max(round(min(0.4 x 60, 22)), 12) = 22; 40 left for "ab cd" (50).
    const gfx::Rect rect{0, 0, 50, 60};
    ui::chrome::marble_button_wrapped(rect, "ab cd", true, false);
    ASSERT_EQ(drawn.size(), 4u);  // two lines, each over its shadow
    EXPECT_EQ(drawn[1].text, "ab");
    EXPECT_EQ(drawn[3].text, "cd");
    const float lh = 1.25f * 22.0f;
    const float y0 = (60.0f - 2.0f * lh) / 2.0f;
    EXPECT_FLOAT_EQ(drawn[1].y, y0 + (lh + 0.8f * 22.0f) / 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(drawn[3].y, y0 + lh + (lh + 0.8f * 22.0f) / 2.0f - 1.0f);
    drawn.clear();
    ui::chrome::marble_button_wrapped(rect, "ab cd ef", true, false);
    ASSERT_EQ(drawn.size(), 2u);  // one line, fitted to its floor 15.4, ellipsized to 40
    EXPECT_EQ(drawn[1].text, "ab…");
    EXPECT_FLOAT_EQ(drawn[1].size, 0.7f * 22.0f);
}

// --- marked-up rows -------------------------------------------------------------------------

TEST_F(FakeFace, MarkupRowsCentredJustifiedAndRagged) {
    struct Piece {
        std::string text;
        float x;
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> pieces;
    const w::DrawPiece draw = [&](std::string_view t, float x, float) {
        pieces.push_back(Piece{std::string(t), x});
    };
    struct Case {
        w::MarkupRow row;
        float width;
        std::vector<Piece> want;
    };
    const Case cases[] = {
        // Two characters of 10 in 101: (101 - 20) / 2 = 40.5, truncated.
        {{"ab", false, false}, 101.0f, {{"ab", 40.0f}}},
        {{"", false, false}, 101.0f, {{"", 50.0f}}},
        {{"a_b", false, false}, 101.0f, {{"a b", 35.0f}}},
        // Glyphs 70 in 100 over two spaces: a gap of 15.
        {{"aaaa bb c", true, false}, 100.0f, {{"aaaa", 0.0f}, {"bb", 55.0f}, {"c", 90.0f}}},
        // A gap of 15.5: 55.5 rounds up (first decimal 5), 91.0 stays.
        {{"aaaa bb c", true, false}, 101.0f, {{"aaaa", 0.0f}, {"bb", 56.0f}, {"c", 91.0f}}},
        // A gap of 15.4: 55.4 rounds down; then 75.4 + 15.4 = 90.8 rounds up.
        {{"aaaa bb c", true, false}, 100.8f, {{"aaaa", 0.0f}, {"bb", 55.0f}, {"c", 91.0f}}},
        // Underscores only: nothing to justify; drawn whole with spaces.
        {{"one_two_three", true, false}, 300.0f, {{"one two three", 0.0f}}},
        {{"aaaa bb c", true, true}, 100.0f, {{"aaaa bb c", 0.0f}}},
        // An underscore is measured as a space and never stretched.
        {{"a_b c", true, false}, 100.0f, {{"a b", 0.0f}, {"c", 90.0f}}},
    };
    for (const Case& c : cases) {
        pieces.clear();
        w::draw_markup_row_in_face(c.row, 0.0f, 0.0f, c.width, 12.0f, draw);
        ASSERT_EQ(pieces.size(), c.want.size()) << c.row.text << " " << c.width;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].text, c.want[i].text) << c.row.text << " " << c.width;
            EXPECT_EQ(pieces[i].x, c.want[i].x) << c.row.text << " " << c.width << " " << i;
        }
    }
}

TEST_F(FakeFace, MarkupRowsFromOlderGameTexts) {
    const auto rows = w::markup_rows("^Title#\\Body text that wraps", 100.0f, 12.0f);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_FALSE(rows[0].left);
    EXPECT_EQ(rows[0].text, "Title");
    EXPECT_TRUE(rows[1].left);
    EXPECT_TRUE(rows.back().ragged);
}

TEST_F(FakeFace, PlainPiecesCutAtLineMarks) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(w::plain_pieces("a\r\nb#\\c"), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(w::plain_pieces("a#\\"), (Pieces{"a", ""}));
    EXPECT_EQ(w::plain_pieces("a\r\n"), (Pieces{"a", ""}));
    EXPECT_EQ(w::plain_pieces("no marks\n"), (Pieces{"no marks\n"}));
    EXPECT_EQ(w::plain_pieces(""), (Pieces{""}));
    EXPECT_EQ(w::plain_pieces("#\\#\\"), (Pieces{"", "", ""}));
}

TEST_F(FakeFace, TextMarkedIgnoresARangeCuttingACharacter) {
    const std::string text = "abжcd";
    struct Case {
        std::optional<w::Mark> mark;
        std::size_t draws;
    };
    const Case cases[] = {
        {std::nullopt, 1},  {w::Mark{2, 4}, 3},  // the whole "ж"
        {w::Mark{2, 3}, 1},                      // ends inside it
        {w::Mark{3, 5}, 1},                      // starts inside it
        {w::Mark{4, 2}, 1},                      // backwards
        {w::Mark{0, 7}, 1},                      // past the end
        {w::Mark{0, 6}, 3},
    };
    for (const Case& c : cases) {
        drawn.clear();
        w::text_marked(text, c.mark, 5.0f, 30.0f, 12.0f, gfx::WHITE, gfx::Color{1, 1, 0, 1});
        EXPECT_EQ(drawn.size(), c.draws);
    }
    drawn.clear();
    w::text_marked(text, w::Mark{2, 4}, 5.0f, 30.0f, 12.0f, gfx::WHITE, gfx::Color{1, 1, 0, 1});
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].text, "ж");
    EXPECT_EQ(drawn[1].x, 25.0f);
    EXPECT_EQ(drawn[1].colour, (gfx::Color{1, 1, 0, 1}));
    EXPECT_EQ(drawn[2].text, "cd");
    EXPECT_EQ(drawn[2].x, 35.0f);
}

TEST_F(FakeFace, ShadowColouredPlacesPiecesAsInTheJoinedLine) {
    const gfx::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    w::shadow_coloured({{"ab", red}, {"cde", blue}}, 100.0f, 30.0f, 12.0f, false);
    ASSERT_EQ(drawn.size(), 4u);  // each over its shadow
    EXPECT_EQ(drawn[1].x, 100.0f);
    EXPECT_EQ(drawn[3].x, 130.0f);  // after "ab "
    EXPECT_EQ(drawn[3].colour, blue);
    drawn.clear();
    w::shadow_coloured({{"abcd", red}}, 100.0f, 30.0f, 12.0f, true);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].x, 80.0f);
}

// --- chrome text effects ----------------------------------------------------------------------

TEST_F(FakeFace, ShadowTextOffsetsAndAlpha) {
    struct Case {
        float size, offset;
    };
    for (const Case c : {Case{14, 1}, Case{21, 1.5f}, Case{40, 2}, Case{7, 1}}) {
        drawn.clear();
        ui::chrome::shadow_text("x", 10.0f, 20.0f, c.size, gfx::Color{1, 1, 1, 0.4f});
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].x, 10.0f + c.offset) << c.size;
        EXPECT_EQ(drawn[0].y, 20.0f + c.offset) << c.size;
        EXPECT_FLOAT_EQ(drawn[0].colour.a, 0.3f);
        EXPECT_EQ(drawn[0].colour.r, 0.0f);
        EXPECT_EQ(drawn[1].x, 10.0f);
        EXPECT_EQ(drawn[1].colour.a, 0.4f);
    }
}

TEST_F(FakeFace, HintTextStartsFromFaceZerosNativeSize) {
    // A row 20 high: base round(12.4) = 12; 60 of the width is not for text.
    drawn.clear();
    ui::chrome::hint_text_in_face(gfx::Rect{0, 0, 100, 20}, "abcd", gfx::WHITE);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].size, 12.0f);
    EXPECT_EQ(drawn[1].x, 50.0f - 20.0f);
    drawn.clear();
    ui::chrome::hint_text_in_face(gfx::Rect{0, 0, 100, 20}, "abcdefgh", gfx::WHITE);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].text, "abc…");  // 40 left
}

TEST_F(FakeFace, LabelSizeAndTitleGrow) {
    ui::display::WINDOW_K.store(0.5f);
    EXPECT_EQ(ui::chrome::label_size(10.0f, 1.0f), 12.0f);
    ui::display::WINDOW_K.store(1.0f);
    EXPECT_EQ(ui::chrome::label_size(30.0f, 1.0f), 17.0f);  // round(0.56 x 30)
    EXPECT_EQ(ui::chrome::label_size(100.0f, 1.0f), 22.0f);
    EXPECT_EQ(ui::chrome::label_size(100.0f, 0.5f), 12.0f);
    // The Original mode caps the size at face 2's cells (11 without a sheet).
    kf::MODE.slot() = ui::ka_font::FontMode::Original;
    EXPECT_FLOAT_EQ(ui::chrome::label_size(36.0f, 1.0f), std::min(20.0f, 11.0f / 0.72f));
    kf::MODE.slot() = ui::ka_font::FontMode::Modern;
    EXPECT_EQ(ui::chrome::title_grow(), 0.0f);
    ui::display::TEXT_SIZE.store(1.5f);
    EXPECT_EQ(ui::chrome::title_grow(), 13.0f);  // 26 x 1.5 - 26
    ui::display::TEXT_SIZE.store(1.25f);
    EXPECT_EQ(ui::chrome::title_grow(), 7.0f);  // 1.25 is too far from 1 to snap
    ui::display::TEXT_SIZE.store(1.1f);
    EXPECT_EQ(ui::chrome::title_grow(), 0.0f);  // 1.1 snaps to 1
}

TEST_F(FakeFace, LabelPlacements) {
    advance = 0.0f;  // "ab" is s wide
    ui::display::WINDOW_K.store(1.0f);
    // round(30 x 0.62) = 19, at most 18 k.
    EXPECT_EQ(ui::chrome::pill_label_size("ab", {0, 0, 58, 30}), (std::pair{18.0f, false}));
    ui::display::TEXT_SIZE.store(1.5f);
    // round(20 x 0.62) = 12, grown by ones up to 1.5 x 12 while it fits.
    EXPECT_EQ(ui::chrome::pill_label_size("ab", {0, 0, 58, 30}), (std::pair{18.0f, true}));
    EXPECT_EQ(ui::chrome::pill_label_size("ab", {0, 0, 24, 30}), (std::pair{16.0f, true}));
    ui::display::TEXT_SIZE.store(1.0f);
    ui::chrome::pill_label("ab", {10, 20, 58, 30}, false);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].x, 10.0f + (58.0f - 18.0f) / 2.0f);
    EXPECT_FLOAT_EQ(drawn[1].y, 20.0f + (30.0f + 0.8f * 18.0f) / 2.0f - 1.0f);
    EXPECT_EQ(drawn[1].colour, (gfx::Color{0.8f, 0.8f, 0.8f, 1.0f}));
    drawn.clear();
    ui::chrome::title_label("abcd", {0, 0, 200, 30}, 100.0f, 20.0f, gfx::WHITE);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].x, 80.0f);
    EXPECT_FLOAT_EQ(drawn[1].y, 15.0f + 0.36f * 20.0f);
    drawn.clear();
    ui::chrome::exit_frame_label("abcd", {0, 0, 200, 30}, 20.0f, 2.0f, gfx::WHITE);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].y, 38.0f);
}

TEST_F(FakeFace, EngravedTitleIsTwelveDrawings) {
    advance = 0.0f;
    ui::text_probe::detail::FORCE_ON.slot() = true;
    ui::chrome::engraved_centered("ab", 100.0f, 50.0f, 16.0f, 1000.0f, 1.5f, 1.0f, gfx::WHITE,
                                  gfx::BLACK);
    ASSERT_EQ(drawn.size(), 12u);
    // H is 100 high at 100: cap height 1, size 16, "ab" 16 wide.
    EXPECT_EQ(drawn[11].size, 16.0f);
    EXPECT_EQ(drawn[10].x, std::round(100.0f - 17.0f / 2.0f));
    EXPECT_EQ(drawn[10].y, 58.0f);
    EXPECT_EQ(drawn[11].x, drawn[10].x + 1.0f);
    EXPECT_EQ(drawn[0].x, drawn[10].x - 1.5f);
    EXPECT_EQ(drawn[9].y, drawn[10].y + 1.5f);
    EXPECT_EQ(drawn[0].colour, gfx::BLACK);
    ASSERT_EQ(ui::text_probe::LOG.slot().size(), 1u);
    EXPECT_EQ(ui::text_probe::LOG.slot()[0].size, 16.0f);
    // The widest it may be bounds the size.
    drawn.clear();
    ui::chrome::engraved_centered("abcdefghij", 100.0f, 50.0f, 16.0f, 41.0f, 1.5f, 1.0f, gfx::WHITE,
                                  gfx::BLACK);
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawn[0].size, 8.0f);  // (41 - 1) / (500 / 100)
    drawn.clear();
    ui::text_probe::LOG.slot().clear();
    ui::chrome::engraved_centered("", 100.0f, 50.0f, 16.0f, 81.0f, 1.5f, 1.0f, gfx::WHITE,
                                  gfx::BLACK);
    EXPECT_TRUE(ui::text_probe::LOG.slot().empty());
}

TEST_F(FakeFace, TextProbeRecordsAndMasksSecrets) {
    ui::text_probe::detail::FORCE_ON.slot() = true;
    w::text_exact("Пароль", 1.0f, 2.0f, 12.0f, gfx::WHITE);
    w::text_exact("   ", 1.0f, 2.0f, 12.0f, gfx::WHITE);
    {
        ui::text_probe::secret scope;
        w::text_exact("word list", 3.0f, 4.0f, 12.0f, gfx::WHITE);
    }
    w::text_exact("after", 5.0f, 6.0f, 12.0f, gfx::WHITE);
    const auto& log = ui::text_probe::LOG.slot();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], (ui::text_probe::Drawn{"Пароль", 1.0f, 2.0f, 60.0f, 12.0f, 0.8f * 12.0f}));
    EXPECT_EQ(log[1], (ui::text_probe::Drawn{"*********", 3.0f, 4.0f, 90.0f, 12.0f, 0.8f * 12.0f}));
    EXPECT_EQ(log[2].text, "after");
    // What is drawn is not masked.
    EXPECT_EQ(drawn[2].text, "word list");
}

// A dash is boxed at the height it is drawn at, a text that rises above the
// capital at the capital's.
TEST_F(FakeFace, TextProbeBoxesATextAsItsInkRisesUpToTheCapital) {
    seam.measure = [](std::string_view text, float size) {
        const float ink = text == "-" ? 0.3f : text == "Йод" ? 1.0f : 0.8f;
        return w::TextSize{5.0f, ink * size, ink * size};
    };
    ui::text_probe::detail::FORCE_ON.slot() = true;
    for (const char* text : {"-", "Йод", "Нет"})
        w::text_exact(text, 1.0f, 20.0f, 10.0f, gfx::WHITE);
    const auto& log = ui::text_probe::LOG.slot();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FLOAT_EQ(log[0].ascent, 3.0f);
    EXPECT_FLOAT_EQ(log[1].ascent, 8.0f);
    EXPECT_FLOAT_EQ(log[2].ascent, 8.0f);
}

TEST_F(FakeFace, CentredAndEmptyTexts) {
    w::text_centered("abcd", 100.0f, 10.0f, 12.0f, gfx::WHITE);
    w::text_centered("", 100.0f, 10.0f, 12.0f, gfx::WHITE);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 80.0f);
    EXPECT_EQ(w::glyph_width(U'_', 12.0f), w::glyph_width(U' ', 12.0f));
}

}  // namespace text_layout_test
