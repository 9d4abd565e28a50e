// Wounds, badges, the unit panel fade and frame-by-frame effects.
#include "ui/kit/chrome/card_overlays.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/chrome/piece_fixture.h"

namespace {

namespace chrome = ui::chrome;
using Painted = piece_test::Kind;

class Overlays : public piece_test::Pieces {};

TEST_F(Overlays, WoundsFillTheLostShareFromTheBottom) {
    // With 30 of 40 left, a quarter is lost: 120 x 10 / 40 = 30 pixels, starting at 10 + 120 - 30
    // = 100. Health below zero fills the whole card and no more. Health above the maximum, or a
    // maximum of 0, draws nothing.
    const struct {
        std::int32_t hp;
        std::int32_t max;
        std::optional<gfx::Rect> fill;
    } cases[] = {
        {30, 40, gfx::Rect{5, 100, 80, 30}}, {40, 40, std::nullopt}, {10, 0, std::nullopt},
        {-5, 40, gfx::Rect{5, 10, 80, 120}}, {50, 40, std::nullopt},
    };
    for (const auto& c : cases) {
        clear_log();
        chrome::wounds({5, 10, 80, 120}, c.hp, c.max);
        const auto fills = of(Painted::Fill);
        if (!c.fill) {
            EXPECT_TRUE(fills.empty()) << c.hp << "/" << c.max;
            continue;
        }
        ASSERT_EQ(fills.size(), 1u) << c.hp;
        EXPECT_EQ(fills[0].rect, *c.fill) << c.hp;
        EXPECT_EQ(fills[0].color, (gfx::Color{0.66f, 0.13f, 0.08f, 1.0f}));
    }
}

TEST_F(Overlays, BadgeFallbackCircles) {
    chrome::badge("sign-payment", 50, 60, 20, {0.2f, 0.8f, 0.2f, 1.0f});
    // Without a picture the badge is two circles, the dark one first so that the coloured one lies
    // on top. For a size of 20 the logged widths are 0.42 and 0.34 of it.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].kind, Painted::Circle);
    EXPECT_FLOAT_EQ(log()[0].rect.w, 8.4f);
    EXPECT_EQ(log()[0].color, (gfx::Color{0, 0, 0, 0.6f}));
    EXPECT_FLOAT_EQ(log()[1].rect.w, 6.8f);
    EXPECT_EQ(log()[1].color, (gfx::Color{0.2f, 0.8f, 0.2f, 1.0f}));
    art("sign-payment", chrome_test::bmp(8, 8, {255, 255, 255, 255}));
    // Once the picture is in the install it takes the place of both circles, as a square centred
    // on the point: 50 - 10 = 40 and 60 - 10 = 50.
    use_install();
    clear_log();
    chrome::badge("sign-payment", 50, 60, 20, {});
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rect, (gfx::Rect{40, 50, 20, 20}));
}

TEST(UnitPanelFade, WhiteToBrown) {
    const ka::gfx::Image img = chrome::unit_panel_fade_pixels();
    ASSERT_EQ(img.width, 1u);
    ASSERT_EQ(img.height, 128u);
    // The first four bytes are the top pixel and the last four the bottom one.
    EXPECT_EQ(std::vector<std::uint8_t>(img.rgba.begin(), img.rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(img.rgba.end() - 4, img.rgba.end()),
              (std::vector<std::uint8_t>{128, 89, 0, 255}));
}

TEST(EffectFrames, ProgressPicksTheFrame) {
    // Progress times the count picks the frame, so 0.5 of 10 is frame 5. A progress of 1 would
    // give 10, one past the end, and is held at 9. Negative progress and NaN both give frame 0.
    EXPECT_EQ(chrome::effect_frame(10, 1.0f), 9u);
    EXPECT_EQ(chrome::effect_frame(10, -1.0f), 0u);
    EXPECT_EQ(chrome::effect_frame(10, 0.5f), 5u);
    EXPECT_EQ(chrome::effect_frame(10, std::nanf("")), 0u);
    EXPECT_EQ(chrome::effect_frame(1, 0.7f), 0u);
}

TEST_F(Overlays, EffectCentredAtItsWidth) {
    put(install.path(), "Effects/Boom.bmp", chrome_test::bmp(20, 10, {255, 0, 0, 255}));
    put(install.path(), "Windows/Win-paper.lit", chrome_test::bmp(4, 4, {255, 0, 0, 255}));
    use_install();
    chrome::effect("Effects/Boom.bmp", 50, 50, 40, 1.0f, gfx::WHITE);
    ASSERT_EQ(log().size(), 1u);
    // The 20 x 10 picture is scaled to the width of 40, which makes it 20 high, and is then
    // centred on (50, 50).
    EXPECT_EQ(log()[0].rect, (gfx::Rect{30, 40, 40, 20}));
    ASSERT_TRUE(chrome::effect_frames("Effects/Boom.bmp"));
    // Drawing the effect and asking for its frames share one decode.
    EXPECT_EQ(seam->decodes("Boom.bmp"), 1);
    // A missing file is remembered; a path out of Graphics is never tried.
    clear_log();
    testing::internal::CaptureStderr();
    chrome::effect("Effects/None.bmp", 0, 0, 10, 0.0f, gfx::WHITE);
    chrome::effect("Effects/None.bmp", 0, 0, 10, 0.0f, gfx::WHITE);
    // The first and fourth paths lead to a picture that does exist in the install, so they are
    // refused for their form and not for a missing file.
    for (const char* bad : {"../Graphics/Windows/Win-paper.lit", "/etc/hosts", "Windows/../../x",
                            "Windows//Win-paper.lit", ""}) {
        EXPECT_FALSE(chrome::effect_frames(bad)) << bad;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "Kovendar Ages art: Effects/None.bmp: ";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // The first and the last match are the same place, so two draws logged the missing file once.
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
    EXPECT_EQ(err.find("Win-paper"), std::string::npos) << err;
    EXPECT_TRUE(log().empty());
}

}  // namespace
