// The map's toasts: five at most, five seconds each with a fade over the last
// 0.6 s, stacked upwards from the newest, centred and never wider than the
// screen.
#include "ui/map/view/toasts.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/kit/fake_text.h"
#include "ui/kit/paint.h"

namespace {

namespace wv = ui::world_view;
using Painted = ui::paint::Kind;

TEST(Toasts, AtMostFiveTheOldestDroppedFirst) {
    wv::Toasts toasts;
    for (int i = 0; i < 6; ++i) wv::push_toast(toasts, "t" + std::to_string(i), i);
    ASSERT_EQ(toasts.size(), 5u);
    EXPECT_EQ(toasts.front().text, "t1");
    EXPECT_EQ(toasts.back().text, "t5");
}

TEST(Toasts, OpaqueUntilFourPointFourSecondsThenFading) {
    const wv::Toast t{"x", 10.0};
    EXPECT_FLOAT_EQ(wv::toast_alpha(t, 10.0), 1.0f);
    EXPECT_FLOAT_EQ(wv::toast_alpha(t, 14.4), 1.0f);
    EXPECT_NEAR(wv::toast_alpha(t, 14.7), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(wv::toast_alpha(t, 15.0), 0.0f);
}

class ToastsDrawn : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::frame_state::SCREEN.slot() = {1280, 800, 1};
        ui::paint::LOG.slot().emplace();
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        ui::frame_state::SCREEN.slot() = {};
    }
    std::vector<ui::paint::Shape> shapes(Painted kind) const {
        std::vector<ui::paint::Shape> out;
        for (const auto& s : *ui::paint::LOG.slot())
            if (s.kind == kind) out.push_back(s);
        return out;
    }
    paint_test::FakeText fake_text;
    ui::display::WindowScale scale{1.0f};
};

TEST_F(ToastsDrawn, NewestLowestAndExpiredOnesGone) {
    wv::Toasts toasts{{"gone", 10.0}, {"older", 10.3}, {"newest", 12.0}};
    wv::draw_toasts(toasts, 15.0, 700.0f, false, 0.0f);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts.front().text, "older");

    const auto boxes = shapes(Painted::Fill);
    const auto texts = shapes(Painted::Text);
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(texts.size(), 2u);
    // Height 30, gap 6, font 18; the newest first.
    EXPECT_EQ(texts[0].text, "newest");
    EXPECT_FLOAT_EQ(boxes[0].rect.y, 670.0f);
    EXPECT_FLOAT_EQ(boxes[0].rect.h, 30.0f);
    EXPECT_FLOAT_EQ(boxes[1].rect.y, 634.0f);
    const float w = paint_test::fake_measure("newest", 18.0f).width;
    EXPECT_FLOAT_EQ(boxes[0].rect.w, w + 40.0f);
    EXPECT_FLOAT_EQ(boxes[0].rect.x, 640.0f - (w + 40.0f) / 2);
    EXPECT_FLOAT_EQ(texts[0].rect.x, 640.0f - w / 2);
    // The newest opaque, the older one half faded.
    EXPECT_FLOAT_EQ(boxes[0].color.a, 0.92f);
    EXPECT_FLOAT_EQ(texts[0].color.a, 1.0f);
    EXPECT_NEAR(boxes[1].color.a, 0.92f * 0.5f, 1e-4);
    EXPECT_NEAR(texts[1].color.a, 0.5f, 1e-4);
    EXPECT_NEAR(shapes(Painted::Outline)[1].color.a, 0.25f, 1e-4);
}

// A text wider than the screen wraps at its words (a word wider than the
// screen in pieces): every character is drawn, each line inside the screen,
// in a box the screen's width less 16 that grows by its lines.
TEST_F(ToastsDrawn, ALongTextWrapsWithinTheScreenAndIsNotCut) {
    std::string sentence;
    for (int i = 0; i < 60; ++i)
        sentence += (i ? " " : "") + std::string("word") + char('a' + i % 26);
    for (const std::string& text : {std::string(400, 'w'), sentence}) {
        SCOPED_TRACE(text.substr(0, 12));
        ui::paint::LOG.slot().emplace();
        wv::Toasts toasts{{text, 1.0}};
        wv::draw_toasts(toasts, 1.0, 700.0f, true, 20.0f);
        const auto boxes = shapes(Painted::Fill);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FLOAT_EQ(boxes[0].rect.w, 1280.0f - 16.0f);
        EXPECT_FLOAT_EQ(boxes[0].rect.x, 8.0f);
        const auto lines = shapes(Painted::Text);
        ASSERT_GE(lines.size(), 2u);
        // 1.6 x 20 for the first line, 1.3 x 20 for each further one; the
        // lower edge stays on the bottom line.
        EXPECT_FLOAT_EQ(boxes[0].rect.h, 32.0f + float(lines.size() - 1) * 26.0f);
        EXPECT_FLOAT_EQ(boxes[0].rect.y + boxes[0].rect.h, 700.0f);
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& l = lines[i];
            const float w = paint_test::fake_measure(l.text, 20.0f).width;
            EXPECT_GE(l.rect.x, 8.0f) << l.text;
            EXPECT_LE(l.rect.x + w, 1272.0f) << l.text;
            EXPECT_FLOAT_EQ(l.rect.x, 640.0f - w / 2) << l.text;
            if (i > 0) {
                EXPECT_FLOAT_EQ(l.rect.y - lines[i - 1].rect.y, 26.0f);
            }
            joined += (joined.empty() || text == std::string(400, 'w') ? "" : " ") + l.text;
        }
        EXPECT_EQ(joined, text);
    }
}

}  // namespace
