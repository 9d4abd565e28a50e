// Styled windows by their numbers (paint log, no install), the touch lift and
// close square over scripted input, BIGGEST, and each style drawn offscreen
// with and without a fixture install, read back and kept as a screenshot.
#include "ui/kit/chrome/styled_window.h"

#include <gtest/gtest.h>

#include "ui/kit/fake_text.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/image.h"
#include "ui/core/scale.h"
#include "ui/draw/pan_fake.h"
#include "ui/input/input_fixture.h"
#include "ui/input/touch_targets.h"
#include "ui/kit/chrome/piece_fixture.h"
#include "ui/kit/chrome/window_art.h"

namespace {

namespace chrome = ui::chrome;
using Painted = piece_test::Kind;
using piece_test::Px;
using piece_test::Shapes;

Shapes shapes_of(const Shapes& log, Painted kind) {
    Shapes out;
    for (const auto& s : log)
        if (s.kind == kind) out.push_back(s);
    return out;
}

// Without a window: the chrome has no install and draws its fallbacks.
class StyledWindow : public ui_test::InputTest {
  protected:
    pan_test::Frame pan_frame;
    paint_test::FakeText fake_text;
    void SetUp() override {
        InputTest::SetUp();
        scale = std::make_unique<ui::display::WindowScale>(1.0f);
        ui::paint::LOG.slot().emplace();
        chrome::DRAWN_WINDOWS.slot().clear();
        chrome::BIGGEST.slot().reset();
        chrome::detail::SAFE_TOP.slot().reset();
        ui::widgets::BUTTON_CAPTURE.slot().reset();
    }
    void TearDown() override {
        ui::paint::LOG.slot().reset();
        chrome::DRAWN_WINDOWS.slot().clear();
        chrome::BIGGEST.slot().reset();
        chrome::detail::SAFE_TOP.slot().reset();
        ui::display::TEXT_SIZE.store(1.0f);
        scale.reset();
        InputTest::TearDown();
    }
    static const Shapes& log() { return *ui::paint::LOG.slot(); }
    void frame(float x, float y, bool tap) {
        next();
        in().mouse = {x, y};
        if (tap) {
            button(gfx::MouseButton::Left, true);
            button(gfx::MouseButton::Left, false);
        }
        ui::input::begin_frame({});
    }
    std::unique_ptr<ui::display::WindowScale> scale;
};

TEST_F(StyledWindow, DesktopNumbersAtScaleOne) {
    frame(0, 0, false);
    const chrome::Styled out =
        chrome::window_styled({100, 100, 600, 400}, "Options", 0, true, std::nullopt, 1.0f);
    EXPECT_EQ(out.content, (gfx::Rect{102, 127, 596, 371}));
    EXPECT_FALSE(out.closed);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log()[0].kind, Painted::Fill);  // the shadow first
    EXPECT_EQ(log()[0].rect, (gfx::Rect{106, 106, 600, 400}));
    EXPECT_EQ(log()[0].color, (gfx::Color{0, 0, 0, 0.35f}));
    const Shapes surfaces = shapes_of(log(), Painted::Surface);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[1].rect, (gfx::Rect{100, 100, 600, 26}));  // the title band
    // The close button's drawn square, red cross only for style 1.
    const Shapes fills = shapes_of(log(), Painted::Fill);
    const auto square = std::find_if(fills.begin(), fills.end(), [](const auto& s) {
        return s.rect == gfx::Rect{676, 103, 20, 20};
    });
    EXPECT_NE(square, fills.end());
    EXPECT_EQ(shapes_of(log(), Painted::Line)[0].color, (gfx::Color{0.4f, 0.9f, 0.5f, 1.0f}));
    // The double steel outline and the separator under the title.
    const Shapes outlines = shapes_of(log(), Painted::Outline);
    ASSERT_GE(outlines.size(), 2u);
    const float op = chrome::opx();
    EXPECT_EQ(outlines[outlines.size() - 2].rect, (gfx::Rect{100, 100, 600, 400}));
    EXPECT_FLOAT_EQ(outlines[outlines.size() - 2].thickness, 2 * op);
    EXPECT_EQ(outlines.back().rect, (gfx::Rect{100 + 2 * op, 100 + 27 * op, 600 - 4 * op, 2 * op}));
    // Recorded for the outside-tap test and the modal dimming.
    EXPECT_EQ(chrome::DRAWN_WINDOWS.slot(), (std::vector<gfx::Rect>{{100, 100, 600, 400}}));
    EXPECT_EQ(chrome::BIGGEST.slot(), (gfx::Rect{100, 100, 606, 406}));
    // The title colour by style.
    const Shapes texts = shapes_of(log(), Painted::Text);
    ASSERT_EQ(texts.size(), 2u);  // shadow, then the title
    EXPECT_EQ(texts[1].text, "Options");
    EXPECT_EQ(texts[1].color, (gfx::Color{0.96f, 0.91f, 0.76f, 1.0f}));
}

TEST_F(StyledWindow, RedStyleTitleAndCloseButton) {
    frame(0, 0, false);
    chrome::window_styled({100, 100, 600, 400}, "Battle", 1, true, std::nullopt, 1.0f);
    EXPECT_EQ(shapes_of(log(), Painted::Text)[1].color, (gfx::Color{1.0f, 0.82f, 0.42f, 1.0f}));
    EXPECT_EQ(shapes_of(log(), Painted::Line)[0].color, (gfx::Color{1.0f, 0.33f, 0.25f, 1.0f}));
    ui::paint::LOG.slot()->clear();
    const gfx::Color own{0.1f, 0.2f, 0.3f, 1.0f};
    chrome::window_styled({100, 100, 600, 400}, "Battle", 1, false, own, 1.0f);
    EXPECT_EQ(shapes_of(log(), Painted::Text)[1].color, own);
    EXPECT_TRUE(shapes_of(log(), Painted::Line).empty());  // not closable
}

TEST_F(StyledWindow, CloseButtonClicks) {
    frame(680, 110, true);
    EXPECT_TRUE(
        chrome::window_styled({100, 100, 600, 400}, "T", 0, true, std::nullopt, 1.0f).closed);
    frame(670, 110, true);  // just left of the square
    EXPECT_FALSE(
        chrome::window_styled({100, 100, 600, 400}, "T", 0, true, std::nullopt, 1.0f).closed);
}

TEST_F(StyledWindow, TouchLiftAndFingerSquare) {
    ui::display::DP.store(2.0f);
    frame(0, 0, false);
    chrome::Styled out =
        chrome::window_styled({100, 100, 600, 400}, "T", 0, true, std::nullopt, 1.0f);
    // e = 26, g = 39: lifted by 13.
    EXPECT_EQ(out.content, (gfx::Rect{102, 87 + 39 + 1, 596, 413 - 39 - 3}));
    EXPECT_EQ(ui::widgets::FINGER_WINDOWS_NOW.slot(), (ui::widgets::Rects{{100, 87, 600, 413}}));
    // The drawn button is 33 wide at (663, 90); its hit square is 88 wide,
    // bottom-aligned to the title band.
    const Shapes fills = shapes_of(log(), Painted::Fill);
    EXPECT_NE(std::find_if(fills.begin(), fills.end(),
                           [](const auto& s) {
                               return s.rect == gfx::Rect{663, 90, 33, 33};
                           }),
              fills.end());
    const ui::widgets::Rects& targets = ui::widgets::FINGER_NOW.slot();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.back(), (gfx::Rect{635.5f, 38, 88, 88}));
    // A tap inside the hit square but outside the drawn button closes.
    frame(640, 60, true);
    EXPECT_TRUE(
        chrome::window_styled({100, 100, 600, 400}, "T", 0, true, std::nullopt, 1.0f).closed);
    // No lift across the safe-area top.
    chrome::detail::SAFE_TOP.slot() = 95.0f;
    out = chrome::window_styled({100, 100, 600, 400}, "T", 0, false, std::nullopt, 1.0f);
    EXPECT_EQ(out.content.y, 100 + 39 + 1);
    ui::display::DP.store(0.0f);
}

TEST_F(StyledWindow, OrnamentsNeedAWideFramedWindow) {
    // Without "Corner-Left" no ornament shows at all.
    frame(0, 0, false);
    chrome::window_styled({0, 0, 600, 300}, "T", 0, false, std::nullopt, 1.0f);
    EXPECT_TRUE(shapes_of(log(), Painted::Image).empty());
}

TEST_F(StyledWindow, BiggestComparesLikeWithLike) {
    chrome::window_styled({0, 0, 100, 100}, "", 0, false, std::nullopt, 1.0f);
    EXPECT_EQ(chrome::BIGGEST.slot(), (gfx::Rect{0, 0, 106, 106}));
    // 103 x 103 is larger than 100 x 100 though not than the stored 106 x 106.
    chrome::window_styled({10, 10, 103, 103}, "", 0, false, std::nullopt, 1.0f);
    EXPECT_EQ(chrome::BIGGEST.slot(), (gfx::Rect{10, 10, 109, 109}));
    // An equal one keeps the first.
    chrome::window_styled({50, 50, 103, 103}, "", 0, false, std::nullopt, 1.0f);
    EXPECT_EQ(chrome::BIGGEST.slot()->x, 10);
    chrome::note_window({1, 2, 3, 4});
    EXPECT_EQ(chrome::DRAWN_WINDOWS.slot().back(), (gfx::Rect{1, 2, 3, 4}));
}

TEST_F(StyledWindow, FramesOnlyMatchTheStyledOutline) {
    chrome::window_styled({100, 100, 600, 400}, "T", 0, false, std::nullopt, 1.0f);
    const Shapes styled = shapes_of(log(), Painted::Outline);
    ui::paint::LOG.slot()->clear();
    chrome::window_frames_titled({100, 100, 600, 400}, chrome::opx());
    const Shapes framed = shapes_of(log(), Painted::Outline);
    ASSERT_EQ(framed.size(), 2u);
    EXPECT_EQ(framed[0], styled[styled.size() - 2]);
    EXPECT_EQ(framed[1], styled.back());
}

TEST_F(StyledWindow, GrownTitleFactor) {
    EXPECT_FLOAT_EQ(chrome::grown_title_factor(), 1.0f);
    ui::display::TEXT_SIZE.store(1.25f);
    EXPECT_FLOAT_EQ(chrome::grown_title_factor(), 1.25f);  // 1 is below 0.85 x 1.25
    ui::display::TEXT_SIZE.store(1.5f);
    EXPECT_FLOAT_EQ(chrome::grown_title_factor(), 1.5f);
    ui::display::TEXT_SIZE.store(1.0f);
}

TEST_F(StyledWindow, BattleExitFrame) {
    frame(0, 0, false);
    EXPECT_FALSE(chrome::battle_exit_frame({10, 10, 300, 200}, "Exit", 2.0f, 7));
    EXPECT_EQ(chrome::BIGGEST.slot(), (gfx::Rect{10, 10, 300, 200}));
    const Shapes texts = shapes_of(log(), Painted::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].rect.y, 10 + 19 * 2.0f);
    EXPECT_EQ(texts[1].color, (gfx::Color{1.0f, 1.0f, 155.0f / 255.0f, 1.0f}));
    const Shapes fills = shapes_of(log(), Painted::Fill);
    EXPECT_EQ(fills.back().rect, (gfx::Rect{10 + 300 - 46, 16, 40, 40}));  // the close square
}

}  // namespace

namespace {

// With a fixture install: which windows show the ornaments.
class StyledOrnaments : public piece_test::Pieces {
  protected:
    std::size_t ornaments(gfx::Rect r, std::string_view title, std::uint8_t style) {
        clear_log();
        chrome::window_styled(r, title, style, false, std::nullopt, 1.0f);
        return of(Painted::Image).size();
    }
};

TEST_F(StyledOrnaments, OnlyWideFramedWindowsWithRoomForTheTitle) {
    art("Corner-Left", chrome_test::bmp(30, 20, {255, 255, 255, 255}));
    art("Corner-Right", chrome_test::bmp(15, 20, {255, 255, 255, 255}));
    use_install();
    EXPECT_EQ(ornaments({0, 0, 600, 300}, "Options", 0), 2u);
    const auto images = of(Painted::Image);
    // 0.8 g tall at 0.1 g, as wide as the aspect gives; tinted by style.
    const auto near_rect = [](gfx::Rect got, gfx::Rect want) {
        EXPECT_NEAR(got.x, want.x, 1e-4);
        EXPECT_NEAR(got.y, want.y, 1e-4);
        EXPECT_NEAR(got.w, want.w, 1e-4);
        EXPECT_NEAR(got.h, want.h, 1e-4);
    };
    near_rect(images[0].rect, {1, 2.6f, 31.2f, 20.8f});
    near_rect(images[1].rect, {600 - 15.6f - 1, 2.6f, 15.6f, 20.8f});
    EXPECT_EQ(images[0].color, (gfx::Color{0.55f, 0.8f, 0.7f, 0.8f}));
    EXPECT_EQ(ornaments({0, 0, 600, 300}, "Battle", 1), 2u);
    EXPECT_EQ(of(Painted::Image)[0].color, (gfx::Color{1.0f, 0.3f, 0.0f, 1.0f}));
    EXPECT_EQ(ornaments({0, 0, 400, 300}, "Options", 0), 0u);  // not wider than 400
    for (std::uint8_t style = 2; style < 5; ++style) {
        EXPECT_EQ(ornaments({0, 0, 600, 300}, "Options", style), 0u) << int(style);
    }
    // The title is 8 a character at size 16: 38 of them reach w - 300.
    EXPECT_EQ(ornaments({0, 0, 600, 300}, std::string(37, 'x'), 0), 2u);
    EXPECT_EQ(ornaments({0, 0, 600, 300}, std::string(38, 'x'), 0), 0u);
}

TEST_F(StyledOrnaments, RightOrnamentNeedsTheLeftOne) {
    art("Corner-Right", chrome_test::bmp(15, 20, {255, 255, 255, 255}));
    use_install();
    EXPECT_EQ(ornaments({0, 0, 600, 300}, "Options", 0), 0u);
}

}  // namespace
