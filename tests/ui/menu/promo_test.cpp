// The promotion's placements on the four menu shapes, its bottom limit and
// its text choice, measured with the fake text face.
#include "ui/menu/promo.h"

#include <gtest/gtest.h>

#include "../kit/fake_text.h"
#include "ui/core/display.h"

namespace {
namespace menu_promo_tests {

namespace mm = ui::main_menu;

// The default dp of 0 makes a desktop frame; the phone frames below pass 2.75. The two scales are
// independent: k multiplies the menu's own distances and dp the phone's, so a limit on a phone can
// mix both.
mm::Frame frame_of(float w, float h, float k, float dp = 0, bool side = false) {
    mm::Frame f;
    f.w = w;
    f.h = h;
    f.k = k;
    f.dp = dp;
    f.side_tiles = side;
    return f;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from x 0
// to 10 and one starting at x 10 are clear of each other.
bool overlaps(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The slack of 0.01 takes up float rounding in the sums of position and size. An inner rectangle
// equal to the outer one counts as held.
bool holds(const gfx::Rect& outer, const gfx::Rect& inner) {
    constexpr float E = 0.01f;
    return inner.x >= outer.x - E && inner.y >= outer.y - E &&
           inner.x + inner.w <= outer.x + outer.w + E && inner.y + inner.h <= outer.y + outer.h + E;
}

TEST(MenuPromoText, TheInterfaceLanguageOrTheOther) {
    const mm::PromoView both{"https://a", "t", "Зима", "Winter", {}};
    EXPECT_EQ(mm::promo_text(both, true), "Зима");
    EXPECT_EQ(mm::promo_text(both, false), "Winter");
    // An empty string means there is no text in that language, so the other one is given even
    // though the flag asks for the missing one.
    const mm::PromoView english{"https://a", "t", "", "Winter", {}};
    EXPECT_EQ(mm::promo_text(english, true), "Winter");
    const mm::PromoView russian{"https://a", "t", "Зима", "", {}};
    EXPECT_EQ(mm::promo_text(russian, false), "Зима");
}

TEST(MenuPromoBottom, AboveTheVersionAndClearOfAWaitingUpdate) {
    // At k = 1 the first limit is 790 - 18 = 772. A waiting update puts its own limit at 800 - 66
    // = 734, and the higher place on the screen, the smaller y, wins. From 600 the version's limit
    // is 582, already above 734, so the update changes nothing.
    const mm::Frame desk = frame_of(1280, 800, 1.0f);
    // Version text 12 k, 6 k above it.
    EXPECT_FLOAT_EQ(mm::promo_bottom(desk, 790, false, std::nullopt), 790 - 12 - 6);
    // The update line at h - 44 k: 22 k clear above it.
    EXPECT_FLOAT_EQ(mm::promo_bottom(desk, 790, true, std::nullopt), 800 - 44 - 22);
    // Already higher: unchanged.
    EXPECT_FLOAT_EQ(mm::promo_bottom(desk, 600, true, std::nullopt), 600 - 18);
    // On a phone the version text is 13 dp high and the gap stays 6 k: 1900 - 35.75 - 12 =
    // 1852.25. With an update waiting, the limit is counted from the layout's block_bottom instead
    // of the frame's height, 1700 - 96 - 44 = 1560, where 44 is again 22 k at k = 2.
    const mm::Frame phone = frame_of(1080, 1920, 2.0f, 2.75f);
    mm::UprightMenu layout;
    layout.block_bottom = 1700;
    EXPECT_FLOAT_EQ(mm::promo_bottom(phone, 1900, false, layout), 1900 - 13 * 2.75f - 12);
    EXPECT_FLOAT_EQ(mm::promo_bottom(phone, 1900, true, layout), 1700 - 96 - 44);
}

TEST(MenuPromoPlacement, TheDesktopBlockStandsRightAboveTheVersion) {
    paint_test::FakeText text;  // 8 pixels a character at 16
    // The text size is shared by the whole program, so it is set here before anything is measured;
    // another value left by an earlier test would change the widths worked out below.
    ui::display::TEXT_SIZE.store(1.0f);
    const mm::Frame f = frame_of(1280, 800, 1.0f);
    const float v = 762;
    const mm::PromoPlacement p = mm::desktop_promo(f, v, "Winter sale", 0.5f);
    EXPECT_EQ(p.place, "game-desktop");
    // The right edge stands 16 k inside the frame, at 1264, so the picture starts at 1033. The
    // last argument, 0.5, is height over width: 231 wide gives 115.5 high, and the top is 762 -
    // 115.5 = 646.5.
    EXPECT_FLOAT_EQ(p.picture.x, 1280 - 16 - 231);
    EXPECT_FLOAT_EQ(p.picture.w, 231);
    EXPECT_FLOAT_EQ(p.picture.h, 115.5f);
    EXPECT_FLOAT_EQ(p.picture.y + p.picture.h, v);
    ASSERT_EQ(p.lines.size(), 1u);
    // "Winter sale" has 11 characters, 88 pixels in the fake face, so the line ends at 1264 like
    // the picture.
    EXPECT_FLOAT_EQ(p.lines[0].x, 1264 - 88);
    EXPECT_FLOAT_EQ(p.lines[0].baseline, p.picture.y - 6);
    EXPECT_FLOAT_EQ(p.button.x, p.picture.x);
    // The button covers the text as well as the picture: it starts one 20 k line above the
    // baseline, at 646.5 - 26 = 620.5, and ends at v.
    EXPECT_FLOAT_EQ(p.button.y, p.picture.y - 6 - 20);
    EXPECT_FLOAT_EQ(p.button.y + p.button.h, v);

    // A text wider than the room right of the ovals wraps; its lines step
    // 20 k, the last one 6 k above the picture, and the button takes the
    // widest line.
    const std::string long_text(30, 'x');
    // The text is 65 characters, 520 pixels on one line, and a single long word is already 240,
    // wider than the picture's 231.
    const mm::PromoPlacement w =
        mm::desktop_promo(f, v, long_text + " " + long_text + " end", 0.5f);
    ASSERT_GE(w.lines.size(), 2u);
    const std::size_t n = w.lines.size();
    float widest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float lw = paint_test::fake_measure(w.lines[i].text, 16).width;
        widest = std::max(widest, lw);
        // The room for text runs from 12 k right of the last oval to the common right edge at
        // 1264.
        EXPECT_LE(lw, 1264 - (mm::oval_rect_of(f, 4).x + mm::oval_rect_of(f, 4).w + 12));
        EXPECT_FLOAT_EQ(w.lines[i].x + lw, 1264);
        // Lines are placed upwards from the picture. With two lines, the first has its baseline 26
        // above the picture's top and the last 6 above it.
        EXPECT_FLOAT_EQ(w.lines[i].baseline,
                        w.picture.y - 6 - 20.0f * static_cast<float>(n - 1 - i));
    }
    EXPECT_FLOAT_EQ(w.button.w, std::max(231.0f, widest));
    EXPECT_FLOAT_EQ(w.button.y, w.picture.y - 6 - 20.0f * static_cast<float>(n));
}

TEST(MenuPromoPlacement, EveryShapeKeepsClearOfTheOvals) {
    paint_test::FakeText text;
    ui::display::TEXT_SIZE.store(1.0f);
    struct Case {
        const char* name;
        mm::Frame f;
        float row_y;
        std::string_view place;
        bool beside = false;
    };
    const mm::Frame desk = frame_of(1280, 800, 1.0f);
    const mm::Frame upright = frame_of(1080, 1920, 1.0f, 2.75f);
    const mm::Frame tall = frame_of(1080, 2800, 1.0f, 2.75f);
    const mm::Frame sideways = frame_of(1920, 1080, 2.0f, 2.75f);
    const mm::Frame tiles = frame_of(1920, 1080, 2.0f, 2.75f, true);
    // Undoes what promo_bottom takes off for the version text, 13 dp + 6 k, or 41.75 in the
    // upright frame. The limit then falls exactly on the last oval's bottom edge, so there is no
    // band below the ovals and the promotion has to stand beside them.
    const auto oval_bottom = [](const mm::Frame& f) {
        const gfx::Rect r = mm::oval_rect_of(f, 4);
        return r.y + r.h + 13 * f.dp + 6 * f.k;
    };
    const Case cases[] = {
        {"desktop", desk, 790, "game-desktop"},
        {"upright, the ovals in the bottom band", upright, oval_bottom(upright),
         "game-phone-upright", true},
        {"upright, the band below the ovals", tall, 2780, "game-phone-upright"},
        {"sideways", sideways, 1060, "game-phone-sideways"},
        {"sideways with side tiles", tiles, 1060, "game-phone-sideways"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float v = mm::promo_bottom(c.f, c.row_y, false, mm::upright_menu_of(c.f));
        const auto p = mm::place_promo(c.f, v, "A winter sale of maps and mods", 0.5f);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->place, c.place);
        for (std::uint32_t i = 0; i < 5; ++i)
            EXPECT_FALSE(overlaps(p->button, mm::oval_rect_of(c.f, i))) << i;
        EXPECT_TRUE(holds(p->button, p->picture));
        EXPECT_TRUE(holds({0, 0, c.f.w, c.f.h}, p->button));
        EXPECT_FALSE(p->lines.empty());
        for (const mm::PromoLine& line : p->lines) {
            EXPECT_GE(line.x, p->button.x - 0.01f);
            EXPECT_LE(line.baseline, p->button.y + p->button.h);
            EXPECT_GE(line.baseline, p->button.y);
        }
        // Only the upright phone shape is held to these checks: the desktop frame has dp 0 and the
        // sideways ones are wider than high.
        if (c.f.dp > 0 && c.f.w < c.f.h) {
            EXPECT_LE(p->button.y + p->button.h, v + 0.01f);
            const gfx::Rect last = mm::oval_rect_of(c.f, 4);
            EXPECT_EQ(p->picture.x >= last.x + last.w, c.beside);
            // Beside the ovals the text wraps to the picture's width.
            if (c.beside) {
                EXPECT_FLOAT_EQ(p->picture.w, p->button.w);
            }
        }
    }
}

TEST(MenuPromoPlacement, TooLittleRoomSkipsTheFrame) {
    paint_test::FakeText text;
    ui::display::TEXT_SIZE.store(1.0f);
    // Sideways: the ovals' right edge leaves no width.
    mm::Frame narrow = frame_of(260, 200, 1.0f, 2.75f);
    EXPECT_FALSE(mm::sideways_promo(narrow, 180, "Sale", 0.5f));
    // Only the width changes, by 40 pixels, so the refusal above is due to the width and not to
    // the height of 200.
    narrow.w = 300;
    EXPECT_TRUE(mm::sideways_promo(narrow, 180, "Sale", 0.5f));
    // Beside: the larger ovals leave less than 60 DP on their right.
    const mm::Frame big = frame_of(1080, 1920, 2.0f, 2.75f);
    const gfx::Rect last = mm::oval_rect_of(big, 4);
    // Makes sure the frame really is the case meant: the room ends 12 dp, 33 pixels, before the
    // right edge, and must be under 60 dp, 165 pixels. If the ovals' sizes change, this fails
    // first instead of leaving the next check without a point.
    ASSERT_LT(1080 - 12 * 2.75f - (last.x + last.w), 60 * 2.75f);
    EXPECT_FALSE(mm::upright_beside(big, 1800, "Sale", 0.5f));
    EXPECT_TRUE(mm::upright_beside(frame_of(1080, 1920, 1.0f, 2.75f), 1800, "Sale", 0.5f));
}

}  // namespace menu_promo_tests
}  // namespace
