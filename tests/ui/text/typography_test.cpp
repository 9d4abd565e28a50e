// Text roles and their faces, the older game's palette of the standard text
// colours, and where a popup goes on a handheld screen.
#include "ui/text/typography.h"

#include <gtest/gtest.h>

#include "ui/input/popup_place.h"

namespace typography_test {

namespace kf = ui::ka_font;
namespace ty = ui::typography;
using ui::ka_font::FontMode;

gfx::Color bytes(float r, float g, float b, float a) {
    return gfx::Color{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

class Palette : public ::testing::Test {
  protected:
    void SetUp() override {
        kf::MODE.slot() = FontMode::Original;
        kf::NATIVE_METRICS.slot() = true;
        kf::FACE.slot() = kf::Face::Sans;
    }
    void TearDown() override {
        kf::MODE.slot() = FontMode::Original;
        kf::NATIVE_METRICS.slot() = false;
        kf::FACE.slot() = kf::Face::Sans;
    }
};

TEST_F(Palette, StandardColoursBecomeTheOlderGames) {
    struct Case {
        gfx::Color in;
        kf::Face face;
        gfx::Color want;
    };
    const Case cases[] = {
        {{0.96f, 0.91f, 0.76f, 0.5f}, kf::Face::Sans, bytes(255, 255, 255, 0.5f)},
        {{0.93f, 0.90f, 0.82f, 1.0f}, kf::Face::Body, bytes(255, 255, 255, 1.0f)},
        {{1.0f, 0.82f, 0.42f, 1.0f}, kf::Face::Caption, bytes(255, 255, 155, 1.0f)},
        {{0.95f, 0.78f, 0.30f, 0.2f}, kf::Face::Sans, bytes(255, 255, 155, 0.2f)},
        {{0.45f, 0.70f, 1.0f, 1.0f}, kf::Face::Sans, bytes(75, 185, 255, 1.0f)},
        {{0.45f, 0.70f, 1.0f, 1.0f}, kf::Face::SansBold, bytes(75, 185, 255, 1.0f)},
        {{0.45f, 0.70f, 1.0f, 1.0f}, kf::Face::Caption, bytes(55, 180, 255, 1.0f)},
        {{1.0f, 0.33f, 0.25f, 1.0f}, kf::Face::Body, bytes(255, 103, 96, 1.0f)},
        {{1.0f, 0.70f, 0.25f, 1.0f}, kf::Face::SansBold, bytes(235, 165, 75, 1.0f)},
        {{1.0f, 0.70f, 0.25f, 1.0f}, kf::Face::Body, bytes(255, 175, 85, 1.0f)},
        {{0.65f, 0.62f, 0.55f, 0.7f}, kf::Face::Sans, bytes(155, 155, 155, 0.7f)},
        // Exact matches only.
        {{0.961f, 0.91f, 0.76f, 1.0f}, kf::Face::Sans, {0.961f, 0.91f, 0.76f, 1.0f}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, kf::Face::Sans, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        kf::FACE.slot() = c.face;
        EXPECT_EQ(ty::color(c.in), c.want) << c.in.r << " " << c.in.g << " " << c.in.b;
    }
}

TEST_F(Palette, OnlyWithTheOlderFontsAndNativeMetrics) {
    const gfx::Color gold{1.0f, 0.82f, 0.42f, 1.0f};
    kf::MODE.slot() = FontMode::Modern;
    EXPECT_EQ(ty::color(gold), gold);
    kf::MODE.slot() = FontMode::Original;
    kf::NATIVE_METRICS.slot() = false;
    EXPECT_EQ(ty::color(gold), gold);
}

TEST(TextRoles, FacesAndScope) {
    const kf::Face want[] = {kf::Face::Sans, kf::Face::SansBold, kf::Face::Caption,
                             kf::Face::Body, kf::Face::Body,     kf::Face::Sans};
    kf::FACE.slot() = kf::Face::SansBold;
    for (std::uint8_t role = 0; role < 6; ++role) {
        const kf::Face seen = ty::Role{role}.with([] { return kf::FACE.slot(); });
        EXPECT_EQ(seen, want[role]) << int(role);
        EXPECT_EQ(kf::FACE.slot(), kf::Face::SansBold);
    }
    EXPECT_EQ(ty::HINT.face(), kf::Face::Sans);
    kf::FACE.slot() = kf::Face::Sans;
}

TEST(PopupPlacement, ClearOfTheFinger) {
    namespace pp = ui::popup;
    const gfx::Rect def{10, 20, 200, 100};
    struct Case {
        pp::Screen screen;
        gfx::Vec2 anchor;
        gfx::Rect want;
    };
    const Case cases[] = {
        // A desktop: the default rectangle.
        {{800, 600, 0, 1}, {100, 10}, def},
        // Room above the finger (96 clear at DP 2): centred on it, clamped to 4.
        {{800, 600, 2, 1}, {100, 400}, {4, 204, 200, 100}},
        {{800, 600, 2, 1}, {400, 400}, {300, 204, 200, 100}},
        // A touch at the very top: beside it, at least 4 from the top.
        {{800, 600, 2, 1}, {100, 10}, {196, 4, 200, 100}},
        // No room on the right: on the left.
        {{800, 600, 2, 1}, {700, 10}, {404, 4, 200, 100}},
        // Neither side has room: the wider side (right), clamped to the screen.
        {{300, 600, 2, 1}, {100, 10}, {96, 4, 200, 100}},
        {{300, 600, 2, 1}, {200, 10}, {4, 4, 200, 100}},
        // Low on the screen: above the bar (80 at bar scale 1).
        {{800, 150, 2, 1}, {100, 140}, {196, 4, 200, 100}},
        {{800, 300, 2, 1}, {100, 190}, {196, 116, 200, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pp::placed_on(c.screen, def, c.anchor, 200, 100), c.want)
            << c.anchor.x << " " << c.anchor.y << " in " << c.screen.width << "x"
            << c.screen.height;
    }
}

}  // namespace typography_test
