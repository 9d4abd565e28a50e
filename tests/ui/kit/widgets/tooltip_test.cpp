// Hints and tooltips: the fade-in over the UI clock, the queue, the boxes'
// placement beside the pointer, and the corner art recolouring.
#include "ui/kit/widgets/tooltip.h"

#include <gtest/gtest.h>

#include "ui/kit/fake_text.h"

#include <memory>

#include "ui/core/scale.h"
#include "ui/input/input_fixture.h"
#include "ui/kit/paint.h"
#include "ui/text/ka_font.h"

namespace {

namespace w = ui::widgets;
using Painted = ui::paint::Kind;

constexpr float HINT = 160.0f / 255.0f;

class Tips : public ui_test::InputTest {
  protected:
    paint_test::FakeText fake_text;
    void SetUp() override {
        InputTest::SetUp();
        ui::clock::STEP.store(0.001);  // one frame a millisecond
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        w::LATER.slot().clear();
        w::HINT_SHOWN.slot().reset();
        ui::paint::LOG.slot().emplace();
    }
    void TearDown() override {
        w::LATER.slot().clear();
        w::HINT_SHOWN.slot().reset();
        ui::paint::LOG.slot().reset();
        scale.reset();
        InputTest::TearDown();
    }
    static void at_ms(std::uint64_t ms) { ui::clock::FRAMES.store(ms); }
    void pointer(float x, float y) {
        next();
        in().mouse = {x, y};
        ui::input::begin_frame({});
    }
    std::unique_ptr<ui::display::WindowScale> scale;
};

const w::TipLines ONE{{"Gold", {1, 1, 1, 1}}};
const w::TipLines OTHER{{"Mana", {1, 1, 1, 1}}};

TEST_F(Tips, FadeInOverThreeHundredMilliseconds) {
    at_ms(1000);
    EXPECT_FLOAT_EQ(w::hint_fade(ONE, 1.0f), 0.0f);
    at_ms(1150);
    EXPECT_FLOAT_EQ(w::hint_fade(ONE, 1.0f), 0.5f);
    at_ms(1300);
    EXPECT_FLOAT_EQ(w::hint_fade(ONE, HINT), HINT);
    at_ms(1700);  // a 400 ms gap keeps the fade
    EXPECT_FLOAT_EQ(w::hint_fade(ONE, 1.0f), 1.0f);
    at_ms(2300);  // a 600 ms gap starts it again
    EXPECT_FLOAT_EQ(w::hint_fade(ONE, 1.0f), 0.0f);
    // Two hints asked for in turn restart each other.
    at_ms(2400);
    EXPECT_FLOAT_EQ(w::hint_fade(OTHER, 1.0f), 0.0f);
    at_ms(2450);
    EXPECT_FLOAT_EQ(w::hint_fade(ONE, 1.0f), 0.0f);
    EXPECT_EQ(w::HINT_SHOWN.slot()->key, "Gold");
    // The key joins the lines' texts with line feeds.
    w::hint_fade({{"a", {}}, {"b", {}}}, 1.0f);
    EXPECT_EQ(w::HINT_SHOWN.slot()->key, "a\nb");
}

TEST_F(Tips, QueueIsDrawnInFaceZeroAndEmptied) {
    at_ms(0);
    w::info_later(ONE);
    at_ms(300);
    w::info_later(ONE);
    ASSERT_EQ(w::LATER.slot().size(), 2u);
    EXPECT_FLOAT_EQ(w::LATER.slot()[0].opacity, 0.0f);
    EXPECT_FLOAT_EQ(w::LATER.slot()[1].opacity, HINT);
    ui::ka_font::FACE.slot() = ui::ka_font::Face::Body;
    w::draw_later();
    EXPECT_TRUE(w::LATER.slot().empty());
    EXPECT_EQ(ui::ka_font::FACE.slot(), ui::ka_font::Face::Body);
    // Text at full alpha from opacity 160/255 on: the second entry's lines.
    std::vector<ui::paint::Shape> texts;
    for (const auto& s : *ui::paint::LOG.slot())
        if (s.kind == Painted::Text) texts.push_back(s);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_FLOAT_EQ(texts.back().color.a, 1.0f);
    EXPECT_FLOAT_EQ(texts[1].color.a, 0.0f);
    // An empty queue draws nothing.
    ui::paint::LOG.slot()->clear();
    w::draw_later();
    EXPECT_TRUE(ui::paint::LOG.slot()->empty());
    ui::ka_font::FACE.slot() = ui::ka_font::Face::Sans;
}

TEST_F(Tips, NoHintWhileAHoverMayNotShow) {
    ui::input::STATE.slot().touch_lifted = true;
    ui::input::STATE.slot().finger_down = false;
    w::info_later(ONE);
    EXPECT_TRUE(w::LATER.slot().empty());
}

TEST_F(Tips, TooltipKeptOnTheScreen) {
    pointer(100, 100);
    const gfx::Rect r = w::tooltip_rect(ONE);
    EXPECT_EQ(r.x, 118);
    EXPECT_EQ(r.y, 118);
    EXPECT_EQ(r.h, 21 + 14);
    pointer(W - 10, H - 5);
    const gfx::Rect edge = w::tooltip_rect(ONE);
    EXPECT_FLOAT_EQ(edge.x, W - edge.w - 4);
    EXPECT_FLOAT_EQ(edge.y, H - edge.h - 4);
    // A virtual pointer is followed instead of the mouse.
    w::POINTER.slot() = gfx::Vec2{10, 20};
    EXPECT_EQ(w::tooltip_rect(ONE).x, 28);
    w::POINTER.slot() = gfx::Vec2{std::nanf(""), 20};
    EXPECT_FLOAT_EQ(w::tooltip_rect(ONE).x, W - w::tooltip_rect(ONE).w - 4);
    w::POINTER.slot().reset();
    // The box: marble at the opacity, a dark wash and a 1.5 outline.
    ui::paint::LOG.slot()->clear();
    w::tooltip_content(ONE, 0.5f);
    const auto& log = *ui::paint::LOG.slot();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].kind, Painted::Surface);
    EXPECT_FLOAT_EQ(log[0].color.a, 0.5f);
    EXPECT_EQ(log[1].color, (gfx::Color{0.0f, 0.05f, 0.03f, 0.1f}));
    EXPECT_EQ(log[2].thickness, 1.5f);
    EXPECT_FLOAT_EQ(log.back().color.a, 0.5f / HINT);  // the text's share below 160/255
    ui::paint::LOG.slot()->clear();
    w::tooltip_content({}, 1.0f);
    EXPECT_TRUE(ui::paint::LOG.slot()->empty());
}

TEST_F(Tips, HintBoxOpensAwayFromTheCorner) {
    pointer(100, 100);
    EXPECT_EQ(w::hint_box_rect(ONE, 200), (gfx::Rect{121, 137, 200, 14 + 21}));
    // Near the bottom right corner it opens above and to the left.
    pointer(W - 20, H - 20);
    EXPECT_EQ(w::hint_box_rect(ONE, 200),
              (gfx::Rect{W - 20 - 21 - 200, H - 20 - 37 - 35, 200, 35}));
    // Never past the top left corner, never wider than the screen less 8.
    pointer(1, 1);
    EXPECT_EQ(w::hint_box_rect(ONE, 2000), (gfx::Rect{4, 38, W - 8, 35}));
}

TEST(TipCorners, RecolouredByStyle) {
    const auto one = [](std::array<std::uint8_t, 4> px, std::uint8_t style) {
        ui::chrome::tip_corner_image(px, style);
        return px;
    };
    using P = std::array<std::uint8_t, 4>;
    EXPECT_EQ(one({200, 150, 255, 128}, ui::chrome::TIP_NORMAL), (P{8, 0, 95, 128}));
    EXPECT_EQ(one({200, 150, 255, 128}, ui::chrome::TIP_HOSTILE), (P{72, 0, 5, 128}));
    EXPECT_EQ(one({10, 200, 255, 7}, ui::chrome::TIP_NEUTRAL), (P{40, 26, 17, 7}));
    EXPECT_EQ(one({10, 100, 255, 7}, ui::chrome::TIP_NEUTRAL), (P{0, 0, 0, 7}));
    // Only whole pixels change.
    std::array<std::uint8_t, 6> tail{255, 255, 255, 255, 255, 255};
    ui::chrome::tip_corner_image(tail, ui::chrome::TIP_NORMAL);
    EXPECT_EQ(tail[4], 255);
    EXPECT_EQ(tail[0], 63);
}

}  // namespace
